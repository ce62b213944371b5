// LogCollectionController.cpp - the widget table of the layout "Log".
#include "LogCollectionController.h"

// The lines fill the space between the menu frame's top bar and its bottom stripe, the copy buttons
// stand above the stripe (the frame gives the title and Back).
namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"CopySel", PUSH, "MWIN_TEXBUT_DEFAULT", "Copy selected line(s)", 20, 372, 190, 35, T2, "Logs_CopySel", nullptr, READ},
  {"Log", PANEL, "MWIN_TEXBUT_DEFAULT", " ", 10, 45, 620, 320, S(1, 1, 1, 0.7f, 0.8f, 0.8f, ALIGN_L), nullptr, nullptr, READ},
  {"CopyAll", PUSH, "MWIN_TEXBUT_DEFAULT", "Copy all lines", 225, 372, 135, 35, T2, "Logs_CopyAll", nullptr, READ},
  {"Help", PUSH, "MWIN_TEXBUT_DEFAULT", "?", 375, 372, 30, 35, T2, nullptr, nullptr, READ},
  {"Clear", PUSH, "MWIN_TEXBUT_DEFAULT", "Clear", 560, 372, 60, 35, T2, "Logs_Clear", nullptr, READ},
};
// clang-format on
}  // namespace

ZORVIK_LAYOUT_SPEC(Log, rows)
