// ZorvikMpPreGameCollectionController.h - the layout "ZorvikMpPreGame" (screen 'tmPG', the network
// pre-game): 63 widgets, the local player's column on the left and the opponent's on the right.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class ZorvikMpPreGameW : int
{
  You, Bat1Frame, Bat2Frame, Player1Box,
  Name1Text, Name1, Level1Text, Level1, MpLevel1Text, MpLevel1, Controller1Text, Controller1, GameSpeed1Text,
  GameSpeed1, GameLength1Text, GameLength1, InstantReplay1Text, InstantReplay1, ForceField1Text, ForceField1,
  ControlMethod1Text, ControlMethod1, IndicatorsText1, Indicators1,
  VsText, OpponentText, Player2Box,
  Name2Text, Name2, Level2Text, Level2, MpLevel2Text, MpLevel2, Controller2Text, Controller2, GameSpeed2Text,
  GameSpeed2, GameLength2Text, GameLength2, InstantReplay2Text, InstantReplay2, ForceField2Text, ForceField2,
  ControlMethod2Text, ControlMethod2, IndicatorsText2, Indicators2,
  ControllerInfo, MessagingBox, MessagingText, MessagingLowText, MessagingHighText, Messaging, MessagingInfo,
  ChatInfo, Status, RoundTripTime, Status2, Country1, Country2, Platform1, Platform2, ReportOpp, Count,
};

// Widget members; the hand-written controller derives from this class and defines the four slots.
class ZorvikMpPreGameCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(ZorvikMpPreGame, 63)
};
