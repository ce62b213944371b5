// UserSelectCollectionController.cpp - the widget table of the layout "UserSelect".
#include "UserSelectCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"New", PUSH, "MWIN_TEXBUT_DEFAULT", "Setup Player", 489.34f, 345, 140.66f, 20, T2, "Users_SetupPlayer"},
  {"TitlePic", LABEL, "MWIN_TEXBUT_NONE", "", 120, 5, 400, 90, S(0, 0, 0, 0.8f, 1, 1.3f, ALIGN_C)},
  {"SelText", PUSH, "MWIN_TEXBUT_NONE", "Select Player", 10.29f, 302.06f, 139.25f, 18.08f, T2, "Users_SelectPlayer"},
  {"Panel", PANEL, "MWIN_TEXBUT_DEFAULT", "", 10.29f, 324.74f, 139.25f, 105, T2},
  {"Delete", PUSH, "MWIN_TEXBUT_DEFAULT", "Delete...", 489.34f, 375.04f, 140.66f, 20, T2, "Users_DeleteShort"},
  {"Exit", PUSH, "MWIN_TEXBUT_DEFAULT", "Exit", 489.34f, 438.73f, 140.66f, 20, T2, "Common_ButtonExit"},
  {"LangFlag", PUSH, "Main", "", 590, 5, 45, 35, T17},
  {"AlwaysLoad", CHECKBOX, "Box", "Always load this player:", 10, 438.73f, 140, 25.48f, T2, "Users_AlwaysLoad"},
  {"Device", PUSH, "MWIN_TEXBUT_DEFAULT", "Device", 490, 407, 140.66f, 20, T2, "Users_Device"},
  {"Import", PUSH, "MWIN_TEXBUT_DEFAULT", "Import Player", 489.34f, 315, 140.66f, 20, T2, "Users_ImportPlayer"},
};
// clang-format on
}  // namespace

// Defines the layout "UserSelect" purely as data, and the macro ties that data to the layout. Each
// row gives a widget's name, kind, look, caption, rectangle and style, with a key where it has
// one. Row order must match UserSelectW, from New at 0 to Import at 9, so adding a widget changes
// the row table, the enum and the count of 10 together.
ZORVIK_LAYOUT_SPEC(UserSelect, rows)
