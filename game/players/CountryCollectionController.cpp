// CountryCollectionController.cpp - the widget table of the layout "Country".
#include "CountryCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"Title", LABEL, "MWIN_TEXBUT_NONE", "SELECT YOUR COUNTRY", 189, 18, 262, 18, S(1, 1, 1, 0.8f, 1.3f, 1.3f, ALIGN_C), "Country_Title"},
  {"Continue", PUSH, "MWIN_TEXBUT_DEFAULT", "Continue", 250, 425, 140, 35, T2, "Common_ButtonContinue"},
  {"Country", PANEL, "MWIN_TEXBUT_DEFAULT", " unset", 169.5f, 50, 301, 323, T2},
  {"Note", LABEL, "MWIN_TEXBUT_NONE", "Your country is used for the game's online features.", 40, 380, 560, 33, T2, "Country_Note"},
};
// clang-format on
}  // namespace

ZORVIK_LAYOUT_SPEC(Country, rows)
