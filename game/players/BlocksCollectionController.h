// BlocksCollectionController.h - the layout "Blocks" (screen 'BLSC'): 15 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class BlocksW : int
{
  Bg, GameSpeedFrame, GameSpeedText, GameSpeed, GameSpeedInfo, Scores, Which, Range, Submit, Update, Reset, Info,
  DbgDelete, RoomText, RoomList, Count,
};

class BlocksCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(Blocks, 15)
  ZORVIK_LAYOUT_SINGLETON(Blocks)
  ZORVIK_LAYOUT_SLOTS
};

void CreateBlocksCollectionController(MWin* mwin, char keep);
void BlocksCollectionControllerRemoveVars();
