// ReplayCollectionController.h - the layout "Replay" (no screen id): 17 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class ReplayW : int
{
  Edit, Save, Scroll, Pause, Speed, SpeedDecrease, SpeedIncrease, Done, Hide, SaveNameText, SaveName, SaveNameOk,
  SaveNameCancel, Status, DelAfter, DelThis, DelBefore, Count,
};

class ReplayCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(Replay, 17)
  ZORVIK_LAYOUT_SINGLETON(Replay)
  ZORVIK_LAYOUT_SLOTS
};

void CreateReplayCollectionController(MWin* mwin, char keep);
void ReplayCollectionControllerRemoveVars();
char ReplayCollectionControllerCreateCollection(MWin* mwin);
