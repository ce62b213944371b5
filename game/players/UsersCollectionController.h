// UsersCollectionController.h - the layout "Users" (screen 'uUSR'): 10 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class UsersW : int
{
  Continue, New, Import, Manage, Device, Exit, TitlePic, LoadProgress, AlwaysLoad, LangFlag, Count,
};

// Widget members; the hand-written controller derives from this class and defines the four slots.
class UsersCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(Users, 10)
};
