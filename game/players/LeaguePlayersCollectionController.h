// LeaguePlayersCollectionController.h - the layout "LeaguePlayers" (screen 'lPLR'): 5 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class LeaguePlayersW : int
{
  NumPlayers, Multisel, Multisel2, SelectAll, SelectNone, Count,
};

class LeaguePlayersCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(LeaguePlayers, 5)
  ZORVIK_LAYOUT_SINGLETON(LeaguePlayers)
  ZORVIK_LAYOUT_SLOTS
};

void CreateLeaguePlayersCollectionController(MWin* mwin, char keep);
void LeaguePlayersCollectionControllerRemoveVars();
