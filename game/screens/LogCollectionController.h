// LogCollectionController.h - the layout "Log" (screen 'mLOG'): 5 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class LogW : int
{
  CopySel, Log, CopyAll, Help, Clear, Count,
};

// Widget members; the hand-written controller derives from this class and defines the four slots.
class LogCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(Log, 5)
};
