// BatsCollectionController.h - the layout "Bats" (screen 'BATS'): 22 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class BatsW : int
{
  TvTop, TvLeft, TvRight, TvBottom, MainDiv, EditBatText, Bat, ActiveText, Active, ActiveInfo, NameText, Name,
  SettingsForText, SettingsFor, AdjustText, Adjust, RandomBatText, RandomBat, Revert, Copy, Paste, CopyInfo, Count,
};

class BatsCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(Bats, 22)
  ZORVIK_LAYOUT_SINGLETON(Bats)
  ZORVIK_LAYOUT_SLOTS
};

void CreateBatsCollectionController(MWin* mwin, char keep);
void BatsCollectionControllerRemoveVars();
