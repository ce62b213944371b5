// LogCollectionController.cpp - the widget table of the layout "Log".
#include "LogCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"CopySel", PUSH, "MWIN_TEXBUT_DEFAULT", "Copy selected line(s)", 20, 405, 190, 35, T2, "Logs_CopySel", nullptr, READ},
  {"Log", PANEL, "MWIN_TEXBUT_DEFAULT", " ", 10, 5, 620, 390, S(1, 1, 1, 0.7f, 0.8f, 0.8f, ALIGN_L), nullptr, nullptr, READ},
  {"CopyAll", PUSH, "MWIN_TEXBUT_DEFAULT", "Copy all lines", 225, 405, 135, 35, T2, "Logs_CopyAll", nullptr, READ},
  {"Help", PUSH, "MWIN_TEXBUT_DEFAULT", "?", 375, 405, 30, 35, T2, nullptr, nullptr, READ},
  {"Clear", PUSH, "MWIN_TEXBUT_DEFAULT", "Clear", 560, 405, 60, 35, T2, "Logs_Clear", nullptr, READ},
};
// clang-format on
}  // namespace

ZORVIK_LAYOUT_SPEC(Log, rows)
