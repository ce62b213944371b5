// SystemCollectionController.cpp - the widget table of the layout "System".
#include "SystemCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"Bg", LABEL, "Back2", "", 145, 130, 350, 220, T2},
  {"ModeText", LABEL, "MWIN_TEXBUT_NONE", "Display Mode", 150, 148, 135, 24, S(1, 0.68f, 0.24f, 0.8f, 1, 1, ALIGN_R), "Startup_DisplayMode"},
  {"Mode", CHOICE, "MWIN_TEXBUT_DEFAULT", " ", 290, 148, 198.57f, 24, T2, nullptr, nullptr, READ},
  {"Res", LIST, "MWIN_TEXBUT_DEFAULT", "Row 1", 290, 184.33f, 198.57f, 24, T2, nullptr, nullptr, READ},
  {"FreqText", LABEL, "MWIN_TEXBUT_NONE", "Frequency", 150, 220.67f, 135, 24, S(1, 0.68f, 0.24f, 0.8f, 1, 1, ALIGN_R), "Startup_Frequency"},
  {"Freq", LIST, "MWIN_TEXBUT_DEFAULT", "Row 1", 290, 220.67f, 85.07f, 24, T2, nullptr, nullptr, READ},
  {"AaText", LABEL, "MWIN_TEXBUT_NONE", "Anti-Aliasing", 150, 257, 135, 24, S(1, 0.68f, 0.24f, 0.8f, 1, 1, ALIGN_R), "Startup_Antialiasing"},
  {"Aa", LIST, "MWIN_TEXBUT_DEFAULT", "Row 1", 290, 257, 160, 24, T2, nullptr, nullptr, READ},
  {"AaInfo", PUSH, "MWIN_TEXBUT_DEFAULT", "?", 455, 257, 29.46f, 24, T2, nullptr, nullptr, READ},
  {"Change", PUSH, "MWIN_TEXBUT_DEFAULT", "Change", 268.9f, 310.27f, 102.19f, 23.6f, T2, "System_Change", nullptr, READ},
  {"Back", PUSH, "MWIN_TEXBUT_DEFAULT", "Back", 519.58f, 434.54f, 72.21f, 31.6f, T2, "BACK", nullptr, READ},
};
// clang-format on
}  // namespace

// Lays out the display settings as four lines about 36.33 apart inside the box "Bg", with "Back"
// outside it at the lower right. SystemCC looks these widgets up by SystemW, so the rows must keep
// that order. Labels end at 150 + 135 = 285, 5 short of the values at 290. SystemCC hides "Freq"
// and "FreqText", so the line at 220.67 stays empty on the running screen.
ZORVIK_LAYOUT_SPEC(System, rows)
