// TwoPlayersCollectionController.h - the layout "TwoPlayers" (screen 'TWOP'): 18 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class TwoPlayersW : int
{
  BackFrame1, BackFrame2, Player1Text, Player1Name, Player1Frame, Player1Controls, Player2Text, Player2List,
  Player2Frame, Player2Controls, Settings, ViewChoice, ViewText, NewUser, BestOfFrame, BestOfText, BestOfChoice,
  BestOfGamesText, Count,
};

class TwoPlayersCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(TwoPlayers, 18)
  ZORVIK_LAYOUT_SINGLETON(TwoPlayers)
  ZORVIK_LAYOUT_SLOTS
};

void CreateTwoPlayersCollectionController(MWin* mwin, char keep);
void TwoPlayersCollectionControllerRemoveVars();
