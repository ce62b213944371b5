// BlocksCollectionController.cpp - the widget table of the layout "Blocks".
#include "BlocksCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"Bg", LABEL, "Back2", "", 70, 50, 500, 350, T2},
  {"GameSpeedFrame", PUSH, "Back2", "", 80.26f, 61.99f, 479.48f, 31, T2},
  {"GameSpeedText", LABEL, "MWIN_TEXBUT_NONE", "Game Speed", 84.92f, 70.99f, 105, 14, S(1, 0.68f, 0.24f, 0.8f, 1, 1, ALIGN_R), "GAME_SPEED"},
  {"GameSpeed", CHOICE, "MWIN_TEXBUT_DEFAULT", "Row 1", 190, 67.99f, 334.33f, 20, T2, nullptr, nullptr, READ},
  {"GameSpeedInfo", PUSH, "MWIN_TEXBUT_DEFAULT", "?", 530.59f, 67.99f, 23, 20, T2, nullptr, nullptr, READ},
  {"Scores", TAB, "MWIN_TEXBUT_NONE", nullptr, 80.26f, 130, 479.48f, 230, T2, nullptr, nullptr, READ},
  {"Which", CHOICE, "MWIN_TEXBUT_DEFAULT", "", 80.26f, 100, 160.15f, 25, T2, nullptr, nullptr, READ},
  {"Range", CHOICE, "MWIN_TEXBUT_DEFAULT", "", 319.5f, 100, 240.24f, 25, T2, nullptr, nullptr, READ},
  {"Submit", PUSH, "MWIN_TEXBUT_DEFAULT", "Submit", 80.26f, 365, 85, 25, T2, "Scores_Submit", nullptr, READ},
  {"Update", PUSH, "MWIN_TEXBUT_DEFAULT", "Update", 175, 365, 85, 25, T2, "Scores_Update", nullptr, READ},
  {"Reset", PUSH, "MWIN_TEXBUT_DEFAULT", "Reset", 500, 365, 60, 25, T2, "Scores_Reset", nullptr, READ},
  {"Info", LABEL, "MWIN_TEXBUT_NONE", "Info", 85, 345, 470, 16, T18, nullptr, nullptr, READ},
  {"DbgDelete", PUSH, "MWIN_TEXBUT_DEFAULT", "Delete", 470, 370, 25, 15, T1, nullptr, nullptr, READ, Tint(1, 1, 1, 0.3f)},
  {"RoomText", LABEL, "MWIN_TEXBUT_NONE", "Room", 265, 365, 65, 25, S(1, 0.68f, 0.24f, 0.8f, 1, 1, ALIGN_R), "ROOM"},
  {"RoomList", LIST, "MWIN_TEXBUT_DEFAULT", "Row 1", 332.12f, 365, 133, 25, T2, nullptr, nullptr, READ},
};
// clang-format on
}  // namespace

// The rows must stay in the order of BlocksW, since the header defines that as the creation order:
// Bg is 0, RoomList is 14 and Count is 15. A new widget therefore needs a row here, an enumerator
// at the same place before Count, and the number in ZORVIK_LAYOUT_BODY raised. The numbers in a
// row are left, top, width and height. Frames share a right edge, to be kept when moving things:
// 80.26 + 479.48 and 319.5 + 240.24 both give 559.74.
ZORVIK_LAYOUT_SPEC(Blocks, rows)
ZORVIK_LAYOUT_CREATE(Blocks)
ZORVIK_LAYOUT_REMOVE_VARS(Blocks)
