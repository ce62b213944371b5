// DemoCollectionController.h - the layout "Demo" (screen 'CPLY'): 53 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class DemoW : int
{
  Player1Box, Player1SelectFrame, Player1SetText, Player1SetChoice, Player1NameText, Player1NameList,
  Player1StatsFrame, Player1BatFrame, Player1Level, VsText, Player2Box, Player2SelectFrame, Player2SetText,
  Player2SetChoice, Player2NameText, Player2NameList, Player2StatsFrame, Player2BatFrame, Player2Level,
  StatsSpeedText, Player1StatsSpeedFrame, Player1StatsSpeed, Player1StatsReactionText, Player1StatsReactionFrame,
  Player1StatsReaction, Player1StatsAccuracyText, Player1StatsAccuracyFrame, Player1StatsAccuracy,
  Player1StatsSpinText, Player1StatsSpinFrame, Player1StatsSpin, Player2StatsSpeedText, Player2StatsSpeedFrame,
  Player2StatsSpeed, Player2StatsReactionText, Player2StatsReactionFrame, Player2StatsReaction,
  Player2StatsAccuracyText, Player2StatsAccuracyFrame, Player2StatsAccuracy, Player2StatsSpinText,
  Player2StatsSpinFrame, Player2StatsSpin, RoomText, RoomList, GameSpeedText, GameSpeed, Player1CountryFrame,
  Player1CountryName, Player1CountryFlag, Player2CountryFrame, Player2CountryName, Player2CountryFlag, Count,
};

// Widget members; the hand-written controller derives from this class and defines the four slots.
class DemoCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(Demo, 53)
};
