// UsersCollectionController.cpp - the widget table of the layout "Users".
#include "UsersCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"Continue", PUSH, "MWIN_TEXBUT_DEFAULT", "Continue", 215, 430, 210, 35, T2, "Common_ButtonContinue"},
  {"New", PUSH, "MWIN_TEXBUT_DEFAULT", "New Player", 15, 430, 120, 35, T2, "Users_New"},
  {"Import", PUSH, "MWIN_TEXBUT_DEFAULT", "Import Player", 15, 340, 120, 35, T2, "Users_ImportPlayer"},
  {"Manage", PUSH, "MWIN_TEXBUT_DEFAULT", "Load Player", 15, 385, 120, 35, T2, "Users_Load"},
  {"Device", PUSH, "MWIN_TEXBUT_DEFAULT", "Device", 505, 385, 120, 35, T2, "Users_Device"},
  {"Exit", PUSH, "MWIN_TEXBUT_DEFAULT", "Exit Game", 505, 430, 120, 35, T2, "Users_Exit"},
  {"TitlePic", LABEL, "MWIN_TEXBUT_NONE", "", 170, 10, 300, 90, S(0, 0, 0, 0.7f, 0.7f, 1, ALIGN_C)},
  {"LoadProgress", LABEL, "Black", "Loading...", 375, 445, 75, 30, T2, "Common_Loading"},
  {"AlwaysLoad", CHECKBOX, "MWIN_TEXBUT_NONE", "Always load this player:", 215, 410, 210, 15, S(1, 1, 1, 0.7f, 0.9f, 0.9f, ALIGN_C), "Users_AlwaysLoad", nullptr, READ, Tint(1, 1, 1, 0.898f)},
  {"LangFlag", PUSH, "Main", "", 595, 5, 40, 35, T17},
};
// clang-format on
}  // namespace

// Describes the layout "Users" as a table and hands it to the macro that connects it with the
// layout. Rows follow UsersW, from Continue at 0 to LangFlag at 9, so a reordered row needs the
// same move in the enum. Rows that stop early leave the later fields at their defaults; AlwaysLoad
// is the one that goes on to a tint.
ZORVIK_LAYOUT_SPEC(Users, rows)
