// TUserStatsCollectionController.h - the layout "TUserStats" (screen 'tUST'): 8 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class TUserStatsW : int
{
  GameType, ForGameTypeText, Note, GameSpeed, ForGameSpeedText, MenuLine, StatsTypeInfo, Table, Count,
};

class TUserStatsCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(TUserStats, 8)
  ZORVIK_LAYOUT_SINGLETON(TUserStats)
  ZORVIK_LAYOUT_SLOTS
};

void CreateTUserStatsCollectionController(MWin* mwin, char keep);
void TUserStatsCollectionControllerRemoveVars();
