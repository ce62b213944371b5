// CountryCollectionController.h - the layout "Country" (screen 'mCTY'): 4 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class CountryW : int
{
  Title, Continue, Country, Note, Count,
};

// Widget members; the hand-written controller derives from this class and defines the four slots.
class CountryCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(Country, 4)
};
