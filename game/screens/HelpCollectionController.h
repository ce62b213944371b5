// HelpCollectionController.h - the layout "Help" (screen 'HELP'): 5 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class HelpW : int
{
  Shots, Credits, HomePage, Forums, Logs, Count,
};

class HelpCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(Help, 5)
  ZORVIK_LAYOUT_SINGLETON(Help)
  ZORVIK_LAYOUT_SLOTS
};

void CreateHelpCollectionController(MWin* mwin, char keep);
void HelpCollectionControllerRemoveVars();
