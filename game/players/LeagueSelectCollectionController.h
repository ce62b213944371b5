// LeagueSelectCollectionController.h - the layout "LeagueSelect" (screen 'lSEL'): 12 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class LeagueSelectW : int
{
  Load1, Load2, Load3, Load4, Load5, Load6, Erase1, Erase2, Erase3, Erase4, Erase5, Erase6, Count,
};

class LeagueSelectCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(LeagueSelect, 12)
  ZORVIK_LAYOUT_SINGLETON(LeagueSelect)
  ZORVIK_LAYOUT_SLOTS
};

void CreateLeagueSelectCollectionController(MWin* mwin, char keep);
void LeagueSelectCollectionControllerRemoveVars();
