// DemoCollectionController.cpp - the widget table of the layout "Demo".
#include "DemoCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"Player1Box", LABEL, "BackTransparent", "", 6.23f, 57, 627.53f, 156, T4},
  {"Player1SelectFrame", LABEL, "BackTransparent", "", 25, 66, 180, 140, T4},
  {"Player1SetText", LABEL, "MWIN_TEXBUT_NONE", "Set", 25, 73, 180, 20, T9, "SET"},
  {"Player1SetChoice", CHOICE, "Option", "unset", 35, 95, 160, 20, T2},
  {"Player1NameText", LABEL, "MWIN_TEXBUT_NONE", "Name", 25, 146, 180, 20, T9, "NAME"},
  {"Player1NameList", LIST, "Option", "Row 1", 35, 167, 160, 20, T2},
  {"Player1StatsFrame", LABEL, "BackTransparent", "", 215, 65, 209, 140, T4},
  {"Player1BatFrame", LABEL, "BackTransparent", "", 434, 66, 180, 102, T4},
  {"Player1Level", LABEL, "MWIN_TEXBUT_NONE", "Level: Unset", 434, 71, 180, 10, T9},
  {"VsText", LABEL, "MWIN_TEXBUT_NONE", "vs", 231, 219, 180, 20, T9, "VS"},
  {"Player2Box", LABEL, "BackTransparent", "", 6.23f, 243, 627.53f, 156, T4},
  {"Player2SelectFrame", LABEL, "BackTransparent", "", 26, 252, 180, 140, T4},
  {"Player2SetText", LABEL, "MWIN_TEXBUT_NONE", "Set", 26, 259, 180, 20, T9, "SET"},
  {"Player2SetChoice", CHOICE, "Option", "unset", 36, 281, 160, 20, T2},
  {"Player2NameText", LABEL, "MWIN_TEXBUT_NONE", "Name", 26, 332, 180, 20, T9, "NAME"},
  {"Player2NameList", LIST, "Option", "Row 1", 36, 353, 160, 20, T2},
  {"Player2StatsFrame", LABEL, "BackTransparent", "", 215, 251, 209, 140, T4},
  {"Player2BatFrame", LABEL, "BackTransparent", "", 435, 251, 180, 102, T4},
  {"Player2Level", LABEL, "MWIN_TEXBUT_NONE", "Level: Unset", 435, 257, 180, 10, T9},
  {"StatsSpeedText", LABEL, "MWIN_TEXBUT_NONE", "Speed", 223, 73, 80, 24, T7, "SPEED"},
  {"Player1StatsSpeedFrame", LABEL, "Back2", "", 305, 73, 110, 24, T4},
  {"Player1StatsSpeed", LABEL, "White", "", 310, 80, 100, 10, T4},
  {"Player1StatsReactionText", LABEL, "MWIN_TEXBUT_NONE", "Reaction", 223, 106, 80, 24, T7, "REACTION"},
  {"Player1StatsReactionFrame", LABEL, "Back2", "", 305, 106, 110, 24, T4},
  {"Player1StatsReaction", LABEL, "White", "", 310, 113, 100, 10, T4},
  {"Player1StatsAccuracyText", LABEL, "MWIN_TEXBUT_NONE", "Accuracy", 223, 139, 80, 24, T7, "ACCURACY"},
  {"Player1StatsAccuracyFrame", LABEL, "Back2", "", 305, 139, 110, 24, T4},
  {"Player1StatsAccuracy", LABEL, "White", "", 310, 146, 100, 10, T4},
  {"Player1StatsSpinText", LABEL, "MWIN_TEXBUT_NONE", "Spin", 223, 172, 80, 24, T7, "SPIN"},
  {"Player1StatsSpinFrame", LABEL, "Back2", "", 305, 172, 110, 24, T4},
  {"Player1StatsSpin", LABEL, "White", "", 310, 179, 100, 10, T4},
  {"Player2StatsSpeedText", LABEL, "MWIN_TEXBUT_NONE", "Speed", 223, 260, 80, 24, T7, "SPEED"},
  {"Player2StatsSpeedFrame", LABEL, "Back2", "", 305, 260, 110, 24, T4},
  {"Player2StatsSpeed", LABEL, "White", "", 310, 267, 100, 10, T4},
  {"Player2StatsReactionText", LABEL, "MWIN_TEXBUT_NONE", "Reaction", 223, 293, 80, 24, T7, "REACTION"},
  {"Player2StatsReactionFrame", LABEL, "Back2", "", 305, 293, 110, 24, T4},
  {"Player2StatsReaction", LABEL, "White", "", 310, 300, 100, 10, T4},
  {"Player2StatsAccuracyText", LABEL, "MWIN_TEXBUT_NONE", "Accuracy", 223, 326, 80, 24, T7, "ACCURACY"},
  {"Player2StatsAccuracyFrame", LABEL, "Back2", "", 305, 326, 110, 24, T4},
  {"Player2StatsAccuracy", LABEL, "White", "", 310, 333, 100, 10, T4},
  {"Player2StatsSpinText", LABEL, "MWIN_TEXBUT_NONE", "Spin", 223, 359, 80, 24, T7, "SPIN"},
  {"Player2StatsSpinFrame", LABEL, "Back2", "", 305, 359, 110, 24, T4},
  {"Player2StatsSpin", LABEL, "White", "", 310, 366, 100, 10, T4},
  {"RoomText", LABEL, "MWIN_TEXBUT_NONE", "Room:", 10, 218, 60, 21, T11, "ROOM_"},
  {"RoomList", LIST, "Option", "Row 1", 65, 218, 113, 21, T2},
  {"GameSpeedText", LABEL, "MWIN_TEXBUT_NONE", "Demo Game Speed:", 380, 218, 144, 21, T7},
  {"GameSpeed", SCROLL, "Option", "unset", 524, 218, 110, 21, T2},
  {"Player1CountryFrame", LABEL, "Back2", "", 434, 171.74f, 180, 33, T14},
  {"Player1CountryName", LABEL, "MWIN_TEXBUT_NONE", "Saudi Arabia", 438.7f, 177.74f, 116, 22, T14},
  {"Player1CountryFlag", LABEL, "Back", "", 557.47f, 173.74f, 52.53f, 31, T15},
  {"Player2CountryFrame", LABEL, "Back2", "", 435, 357.74f, 180, 33, T14},
  {"Player2CountryName", LABEL, "MWIN_TEXBUT_NONE", "Saudi Arabia", 439.7f, 363.74f, 116, 22, T14},
  {"Player2CountryFlag", LABEL, "Back", "", 558.47f, 359.74f, 52.53f, 31, T15},
};
// clang-format on
}  // namespace

// The two players' halves are near copies, but the shift between them isn't uniform, so moving a
// widget means working out its partner separately. Boxes, select frames, stats frames and country
// rows go down by 186 (Player1Box 57, Player2Box 243), the speed, reaction, accuracy and spin rows
// by 187 (73 to 260), and the bat frame by 185 (66 to 251). The select, bat and country groups
// also move right by 1, while the stats keep their x. StatsSpeedText has no player prefix, yet it
// belongs to the first player's half; its partner is Player2StatsSpeedText.
ZORVIK_LAYOUT_SPEC(Demo, rows)
