// UserNewCollectionController.h - the layout "UserNew" (screen 'uNEW'): 7 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class UserNewW : int
{
  Name, Back, NameText, Country, CountryText, Continue, GameTitlePic, Count,
};

// Widget members; the hand-written controller derives from this class and defines the four slots.
class UserNewCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(UserNew, 7)
};
