// PauseCollectionController.h - the layout "Pause" (screen 'PAUS'): 3 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class PauseW : int
{
  Resume, Replay, EndGame, Count,
};

// Widget members; the hand-written controller derives from this class and defines the four slots.
class PauseCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(Pause, 3)
};
