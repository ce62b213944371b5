// SinglesCollectionController.h - the layout "Singles" (screen 'SING'): 37 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class SinglesW : int
{
  SelectOpponentFrame, SelectOpponentText, SetText, OpponentSetChoice, LevelText, OpponentLevelChoice, PlayersText,
  OpponentNamePanel, OpponentName, OpponentFrame, StatisticsText, StatsSpeedText, StatsSpeedFrame, StatsSpeed,
  StatsReactionText, StatsReactionFrame, StatsReaction, StatsAccuracyText, StatsAccuracyFrame, StatsAccuracy,
  StatsSpinText, StatsSpinFrame, StatsSpin, BatFrame, OpponentCountryFrame, OpponentCountryName, OpponentCountryFlag,
  RoomFrame, RoomText, RoomList, GameSpeedFrame, GameSpeedText, GameSpeed, BestOfFrame, BestOfText, BestOfChoice,
  BestOfGamesText, Count,
};

// Widget members; the hand-written controller derives from this class and defines the four slots.
class SinglesCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(Singles, 37)
};
