// UserSelectCollectionController.h - the layout "UserSelect" (screen 'uSEL'): 10 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class UserSelectW : int
{
  New, TitlePic, SelText, Panel, Delete, Exit, LangFlag, AlwaysLoad, Device, Import, Count,
};

// Widget members; the hand-written controller derives from this class and defines the four slots.
class UserSelectCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(UserSelect, 10)
};
