// CommonCollectionController.cpp - the widget table of the layout "Common".
#include "CommonCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"MenuTopBar", LABEL, "MenuTopBar", "", 0, 0, 640, 40, T13},
  {"MenuTopKrLogo", PUSH, "MenuTopKrLogo", "", 480, 6, 150, 28, T13},
  {"MenuBottomStripe", LABEL, "MenuBottomStripe", "", 0, 415, 640, 8, T13},
  {"Debug", PUSH, "Go", "Debug", 409.93f, 439, 52.95f, 22, T2, nullptr, nullptr, 0, Tint(1, 1, 1, 0.235f)},
  {"Title", LABEL, "MWIN_TEXBUT_NONE", "UNSET TITLE", 3, 9, 415, 23, T14},
  {"Start", PUSH, "Start", "Start Game", 245, 435, 150, 32, T2, "START_GAME"},
  {"Help", PUSH, "MWIN_TEXBUT_DEFAULT", "Help", 480, 435, 72, 32, T2, "HELP"},
  {"Options", PUSH, "MWIN_TEXBUT_DEFAULT", "Options", 558, 435, 72, 32, T2, "OPTIONS"},
  {"Back", PUSH, "MWIN_TEXBUT_DEFAULT", "Back", 520, 435, 72, 32, T2, "BACK"},
  {"MainMenu", PUSH, "MWIN_TEXBUT_DEFAULT", "Main Menu", 10, 435, 150, 32, T2, "MAIN_MENU"},
};
// clang-format on
}  // namespace

// The check compares only the number of rows with CommonW::Count, not their order.
// Get(CommonW::Start) simply reads row 5, and a plain MWinButton pointer passes the kind check for
// any row, so a row moved without its enum entry silently gives another widget.
ZORVIK_LAYOUT_SPEC(Common, rows)
