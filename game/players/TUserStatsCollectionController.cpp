// TUserStatsCollectionController.cpp - the widget table of the layout "TUserStats".
#include "TUserStatsCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"GameType", CHOICE, "MWIN_TEXBUT_DEFAULT", "Unset", 435, 45, 105, 23, T1, nullptr, nullptr, READ},
  {"ForGameTypeText", LABEL, "MWIN_TEXBUT_NONE", "Game Type:", 340, 45, 90, 23, T3, "TUserStats_ForGameTypeText", nullptr, READ},
  {"Note", LABEL, "MWIN_TEXBUT_NONE", "Note: Games won using the Junior or Beginner Control Mode are not counted", 13, 441, 418, 19, S(1, 0, 0, 1, 1, 1, ALIGN_R), "TUserInfo_Note", nullptr, READ},
  {"GameSpeed", CHOICE, "MWIN_TEXBUT_DEFAULT", "Row 1", 90, 45, 220, 23, T1, nullptr, nullptr, READ},
  {"ForGameSpeedText", LABEL, "MWIN_TEXBUT_NONE", "Game Speed:", 0, 45, 85, 23, T3, "GAME_SPEED_"},
  {"MenuLine", LABEL, "MenuBottomStripe", "", 0, 72, 640, 5, T6},
  {"StatsTypeInfo", PUSH, "MWIN_TEXBUT_DEFAULT", "Info.", 580, 45, 57, 23, T1, "Common_InfoShort", nullptr, READ},
  {"Table", TAB, "MWIN_TEXBUT_DEFAULT", nullptr, 10, 85, 620, 324, T1, nullptr, nullptr, READ},
};
// clang-format on
}  // namespace

// The eight rows follow TUserStatsW from GameType to Table, and the header gives the same count to
// ZORVIK_LAYOUT_BODY, so the table, enum and count change together. The choices and the Info
// button end at y = 68, above the stripe at 72; the table fills 85 to 409 and leaves the note at
// 441 free.
ZORVIK_LAYOUT_SPEC(TUserStats, rows)
ZORVIK_LAYOUT_CREATE(TUserStats)
ZORVIK_LAYOUT_REMOVE_VARS(TUserStats)
