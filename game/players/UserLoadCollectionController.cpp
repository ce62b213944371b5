// UserLoadCollectionController.cpp - the widget table of the layout "UserLoad".
#include "UserLoadCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"Panel", PANEL, "MWIN_TEXBUT_DEFAULT", "", 200, 145, 240, 230, T2},
  {"Load", PUSH, "MWIN_TEXBUT_DEFAULT", "Load Player", 455, 145, 100, 35, T2, "UserLoad_Load"},
  {"Back", PUSH, "MWIN_TEXBUT_DEFAULT", "Back", 535, 430, 90, 35, T2, "Common_ButtonGoBack"},
  {"GameTitlePic", LABEL, "MWIN_TEXBUT_NONE", "", 170, 10, 300, 90, T2},
  {"LoadProgress", LABEL, "Back1", "Loading: 0%", 200, 430, 240, 35, T2},
  {"Settings", PUSH, "MWIN_TEXBUT_DEFAULT", "Settings", 30, 340, 100, 35, T1, "UserLoad_Settings"},
  {"Delete", PUSH, "MWIN_TEXBUT_DEFAULT", "Delete Player", 100, 145, 85, 30, T1, "UserLoad_Delete"},
};
// clang-format on
}  // namespace

// Row i describes the widget whose UserLoadW value is i: Panel is row 0, Delete row 6. Adding or
// moving a row means changing the enum and the count in the header too. UserLoadCC::StartingCB
// hides Settings and LoadProgress.
ZORVIK_LAYOUT_SPEC(UserLoad, rows)
