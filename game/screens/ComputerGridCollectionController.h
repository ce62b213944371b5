// ComputerGridCollectionController.h - the layout "ComputerGrid" (screen 'cGRD'): 3 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class ComputerGridW : int
{
  Progress, Pic, Perc, Count,
};

class ComputerGridCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(ComputerGrid, 3)
  ZORVIK_LAYOUT_SINGLETON(ComputerGrid)
  ZORVIK_LAYOUT_SLOTS
};

void CreateComputerGridCollectionController(MWin* mwin, char keep);
void ComputerGridCollectionControllerRemoveVars();
