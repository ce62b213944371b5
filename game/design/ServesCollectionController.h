// ServesCollectionController.h - the layout "Serves" (screen 'SRVS'): 13 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class ServesW : int
{
  ServesOnText, ServesOn, ShotText, ShotChoice, Angle, Height, Power, YSpin, B2Top, B2Left, B2Right, B2Bottom,
  DemoDistance, Count,
};

class ServesCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(Serves, 13)
  ZORVIK_LAYOUT_SINGLETON(Serves)
  ZORVIK_LAYOUT_SLOTS
};

void CreateServesCollectionController(MWin* mwin, char keep);
void ServesCollectionControllerRemoveVars();
