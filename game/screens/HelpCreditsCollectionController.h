// HelpCreditsCollectionController.h - the layout "HelpCredits" (screen 'HCRE'): 6 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class HelpCreditsW : int
{
  Box1, GameName, Version, CreatedBy, Author, Version2, Count,
};

class HelpCreditsCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(HelpCredits, 6)
  ZORVIK_LAYOUT_SINGLETON(HelpCredits)
  ZORVIK_LAYOUT_SLOTS
};

void CreateHelpCreditsCollectionController(MWin* mwin, char keep);
void HelpCreditsCollectionControllerRemoveVars();
