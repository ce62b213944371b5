// ModeTutCollectionController.h - the layout "ModeTut" (screen 'MTUT'): 42 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class ModeTutW : int
{
  Begin, LineLeft, LineRight, LineTop, LineBot, Pic1, Pic2, Pic3, Pic4, Pic5, Text1, Text2, Text3, Text4, Text5,
  Info1, Info2, Info3, Info4, Info5, StopText, ShotType, SpeedText, Speed, ShotTypeText, Passed1, Passed2, Passed3,
  Passed4, Passed5, HoldDownButton, NewUserMsg3, NewUserProgressBg, NewUserProgress1, NewUserProgress2,
  NewUserProgress3, TutArrow3, Key1, Key2, Key3, Key4, Key5, Count,
};

class ModeTutCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(ModeTut, 42)
  ZORVIK_LAYOUT_SINGLETON(ModeTut)
  ZORVIK_LAYOUT_SLOTS
};

void CreateModeTutCollectionController(MWin* mwin, char keep);
void ModeTutCollectionControllerRemoveVars();
