// CommonCollectionController.h - the layout "Common" (menu frame of every screen): 10 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class CommonW : int
{
  MenuTopBar, MenuTopKrLogo, MenuBottomStripe, Debug, Title, Start, Help, Options, Back, MainMenu, Count,
};

// Widget members; the hand-written controller derives from this class and defines the four slots.
class CommonCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(Common, 10)
};
