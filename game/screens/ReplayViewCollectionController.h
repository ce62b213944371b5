// ReplayViewCollectionController.h - the layout "ReplayView" (screen 'REPL'): 4 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class ReplayViewW : int
{
  FileList, Info, Delete, OldVersion, Count,
};

class ReplayViewCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(ReplayView, 4)
  ZORVIK_LAYOUT_SINGLETON(ReplayView)
  ZORVIK_LAYOUT_SLOTS
};

void CreateReplayViewCollectionController(MWin* mwin, char keep);
void ReplayViewCollectionControllerRemoveVars();
