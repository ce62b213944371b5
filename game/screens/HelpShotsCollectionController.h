// HelpShotsCollectionController.h - the layout "HelpShots" (screen 'HSHT'): 13 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class HelpShotsW : int
{
  Box, SelectShotText, TvTop, TvLeft, TvRight, TvBottom, Shot, ShotPrev, ShotNext, ControlModeText, ControlMode,
  DiffText, Diff, Count,
};

class HelpShotsCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(HelpShots, 13)
  ZORVIK_LAYOUT_SINGLETON(HelpShots)
  ZORVIK_LAYOUT_SLOTS
};

void CreateHelpShotsCollectionController(MWin* mwin, char keep);
void HelpShotsCollectionControllerRemoveVars();
