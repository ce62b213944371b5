// LeagueStandingsCollectionController.h - the layout "LeagueStandings" (screen 'lSTN'): 3 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class LeagueStandingsW : int
{
  Status, Schedule, Table, Count,
};

class LeagueStandingsCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(LeagueStandings, 3)
  ZORVIK_LAYOUT_SINGLETON(LeagueStandings)
  ZORVIK_LAYOUT_SLOTS
};

void CreateLeagueStandingsCollectionController(MWin* mwin, char keep);
void LeagueStandingsCollectionControllerRemoveVars();
