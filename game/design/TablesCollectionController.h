// TablesCollectionController.h - the layout "Tables" (screen 'TBLS'): 31 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class TablesW : int
{
  TvTop, TvLeft, TvRight, TvBottom, MainDiv, EditTableText, Table, ActiveText, Active, ActiveInfo, NameText, Name,
  SettingsForText, SettingsFor, AdjustText, Adjust, BlendTypeText, BlendType, ModelText, Model, RoomText, Room,
  RandomTableText, RandomTable, RandomRoomText, RandomRoom, RoomShow, Revert, Copy, Paste, CopyInfo, Count,
};

class TablesCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(Tables, 31)
  ZORVIK_LAYOUT_SINGLETON(Tables)
  ZORVIK_LAYOUT_SLOTS
};

void CreateTablesCollectionController(MWin* mwin, char keep);
void TablesCollectionControllerRemoveVars();
