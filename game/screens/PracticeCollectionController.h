// PracticeCollectionController.h - the layout "Practice" (screen 'PRAC'): 26 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class PracticeW : int
{
  Shot, ShotXMin, ShotXMax, ShotXReset, ShotYMin, ShotYMax, RobotZPosMin, RobotZPosMax, ShotTBSpinMin, ShotTBSpinMax,
  ShotTBSpinReset, ShotLRSpinMin, ShotLRSpinMax, ShotLRSpinReset, RobotXPosMin, RobotXPosMax, RobotXPosCentre,
  RobotYPosMin, RobotYPosMax, ShotSmash, ShotFast, ShotLob, RobotSpeed, GameSpeed, Div3, Solo, Count,
};

class PracticeCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(Practice, 26)
  ZORVIK_LAYOUT_SINGLETON(Practice)
  ZORVIK_LAYOUT_SLOTS
};

void CreatePracticeCollectionController(MWin* mwin, char keep);
void PracticeCollectionControllerRemoveVars();
