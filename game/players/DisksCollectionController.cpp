// DisksCollectionController.cpp - the widget table of the layout "Disks".
#include "DisksCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"SelectFrame", LABEL, "BackTransparent", "", 50, 50, 540, 65, T16},
  {"GameSpeedText", LABEL, "MWIN_TEXBUT_NONE", "Game Speed", 60, 60, 146, 20, S(1, 0.68f, 0.24f, 0.8f, 1, 1, ALIGN_L), "GAME_SPEED"},
  {"GameSpeed", CHOICE, "Option", "Unset", 60, 80, 230, 25, T2, nullptr, nullptr, READ},
  {"DifficultyTitle", LABEL, "MWIN_TEXBUT_NONE", "Difficulty", 305, 60, 90, 20, S(1, 0.68f, 0.24f, 0.8f, 1, 1, ALIGN_L), "Disks_DifficultyTitle"},
  {"Difficulty", LIST, "MWIN_TEXBUT_DEFAULT", "Row 1", 305, 80, 110, 25, T2, nullptr, nullptr, READ},
  {"OpponentSetText", LABEL, "MWIN_TEXBUT_NONE", "Opponents", 430, 60, 120, 20, S(1, 0.68f, 0.24f, 0.8f, 1, 1, ALIGN_L)},
  {"OpponentSet", CHOICE, "Option", "Unset", 430, 80, 150, 25, T2, nullptr, nullptr, READ},
  {"Scores", TAB, "Back1", nullptr, 50, 155, 540, 220, T2, nullptr, nullptr, READ},
  {"Which", CHOICE, "MWIN_TEXBUT_DEFAULT", "", 50, 127, 160.15f, 25, T2, nullptr, nullptr, READ},
  {"Range", CHOICE, "MWIN_TEXBUT_DEFAULT", "", 349.76f, 127, 240.24f, 25, T2, nullptr, nullptr, READ},
  {"Submit", PUSH, "MWIN_TEXBUT_DEFAULT", "Submit", 50, 380, 85, 25, T2, "Scores_Submit", nullptr, READ},
  {"Update", PUSH, "MWIN_TEXBUT_DEFAULT", "Update", 145, 380, 85, 25, T2, "Scores_Update", nullptr, READ},
  {"Reset", PUSH, "MWIN_TEXBUT_DEFAULT", "Reset", 530, 380, 60, 25, T2, "Scores_Reset", nullptr, READ},
  {"Info", LABEL, "MWIN_TEXBUT_NONE", "Info", 300, 380, 225, 25, T18, nullptr, nullptr, READ},
  {"ScoresInfo", PUSH, "MWIN_TEXBUT_DEFAULT", "Info.", 240, 380, 55, 25, T2, "Common_InfoShort", nullptr, READ},
  {"DbgDelete", PUSH, "MWIN_TEXBUT_DEFAULT", "Delete", 500, 385, 25, 15, T1, nullptr, nullptr, READ, Tint(1, 1, 1, 0.3f)},
};
// clang-format on
}  // namespace

// These macros build the layout "Disks" from the rows above. The rows stand in the same order as
// the names in DisksW, and their number matches the 16 in the class body, so adding, removing or
// moving a widget means changing all three together. Columns are x, y, width and height, and the
// edges are meant to line up: Range starts at 349.76 and is 240.24 wide, ending at 590 like the
// Scores frame (50 + 540). DbgDelete lies over the right end of Info, both ending at 525.
ZORVIK_LAYOUT_SPEC(Disks, rows)
ZORVIK_LAYOUT_CREATE(Disks)
ZORVIK_LAYOUT_REMOVE_VARS(Disks)
