// DisksCollectionController.h - the layout "Disks" (screen 'DISK'): 16 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class DisksW : int
{
  SelectFrame, GameSpeedText, GameSpeed, DifficultyTitle, Difficulty, OpponentSetText, OpponentSet, Scores, Which,
  Range, Submit, Update, Reset, Info, ScoresInfo, DbgDelete, Count,
};

class DisksCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(Disks, 16)
  ZORVIK_LAYOUT_SINGLETON(Disks)
  ZORVIK_LAYOUT_SLOTS
};

void CreateDisksCollectionController(MWin* mwin, char keep);
void DisksCollectionControllerRemoveVars();
