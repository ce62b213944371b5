// MWinCollectionController.cpp - the screen controller's link to the screen manager.
#include "MWinCollectionController.h"

#include "EngDebug.h"
#include "MWin.h"
#include "MWinScreens.h"

void MWinCollectionController::SetScreens(MWinScreens* screens_)
{
  screens = screens_;
  mwin = screens ? screens->GetMWin() : nullptr;
  DebugAssert(mwin != nullptr, ENG_FN, "No mwin in screens");
  game = mwin->GetGame(1);
}
