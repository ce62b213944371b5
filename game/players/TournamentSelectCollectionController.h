// TournamentSelectCollectionController.h - the layout "TournamentSelect" (screen 'tSEL'): 12 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class TournamentSelectW : int
{
  Load1, Load2, Load3, Load4, Load5, Load6, Erase1, Erase2, Erase3, Erase4, Erase5, Erase6, Count,
};

class TournamentSelectCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(TournamentSelect, 12)
  ZORVIK_LAYOUT_SINGLETON(TournamentSelect)
  ZORVIK_LAYOUT_SLOTS
};

void CreateTournamentSelectCollectionController(MWin* mwin, char keep);
void TournamentSelectCollectionControllerRemoveVars();
