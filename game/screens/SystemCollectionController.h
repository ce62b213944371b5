// SystemCollectionController.h - the layout "System" (screen 'mSYS'): 11 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class SystemW : int
{
  Bg, ModeText, Mode, Res, FreqText, Freq, AaText, Aa, AaInfo, Change, Back, Count,
};

// Widget members; the hand-written controller derives from this class and defines the four slots.
class SystemCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(System, 11)
};
