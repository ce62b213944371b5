// UserLoadCollectionController.h - the layout "UserLoad" (screen 'uLOD'): 7 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class UserLoadW : int
{
  Panel, Load, Back, GameTitlePic, LoadProgress, Settings, Delete, Count,
};

// Widget members; the hand-written controller derives from this class and defines the four slots.
class UserLoadCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(UserLoad, 7)
};
