// ModeCollectionController.h - the layout "Mode" (screen 'MODE'): 17 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class ModeW : int
{
  LocationBorder, ModeText, Mode, Test, ModeDetailsTitle, BatMovementText, ShotSelectText, PowerText, SpinText,
  BatMovement, ShotSelect, ShotPower, ShotSpin, TrackPadInfo, NewUserMsg2, NewUserMsg4, TutArrow2, Count,
};

class ModeCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(Mode, 17)
  ZORVIK_LAYOUT_SINGLETON(Mode)
  ZORVIK_LAYOUT_SLOTS
};

void CreateModeCollectionController(MWin* mwin, char keep);
void ModeCollectionControllerRemoveVars();
