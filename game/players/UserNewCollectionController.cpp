// UserNewCollectionController.cpp - the widget table of the layout "UserNew".
#include "UserNewCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"Name", PUSH, "MWIN_TEXBUT_DEFAULT", "", 210, 200, 220, 35, T2},
  {"Back", PUSH, "MWIN_TEXBUT_DEFAULT", "Back", 535, 430, 90, 35, T2, "Common_ButtonGoBack"},
  {"NameText", LABEL, "MWIN_TEXBUT_NONE", "Player Name", 90, 200, 113, 35, T17, "UserNew_NameText"},
  {"Country", PUSH, "MWIN_TEXBUT_DEFAULT", "", 210, 275, 220, 35, T2},
  {"CountryText", LABEL, "MWIN_TEXBUT_NONE", "Country", 90, 275, 113, 35, T17, "UserNew_CountryText"},
  {"Continue", PUSH, "MWIN_TEXBUT_DEFAULT", "Continue", 245, 430, 150, 35, T2, "UserNew_Continue"},
  {"GameTitlePic", LABEL, "MWIN_TEXBUT_NONE", "", 170, 10, 300, 90, S(0, 0, 0, 0.7f, 0.7f, 1, ALIGN_C)},
};
// clang-format on
}  // namespace

// The rows stand in the order of UserNewW, from Name at 0 to GameTitlePic at 6, so the enum and
// the header's count must change with them. Name and Country have no text here because
// UserNewCC::StartingCB fills them in.
ZORVIK_LAYOUT_SPEC(UserNew, rows)
