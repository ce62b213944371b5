// SinglesCollectionController.cpp - the widget table of the layout "Singles".
#include "SinglesCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"SelectOpponentFrame", LABEL, "Back2", "", 17, 76, 218, 265, T4, nullptr, " "},
  {"SelectOpponentText", LABEL, "MWIN_TEXBUT_NONE", "Select Opponent", 20, 80, 212, 25, T9, "SELECT_OPPONENT"},
  {"SetText", LABEL, "MWIN_TEXBUT_NONE", "Set", 94, 114, 63, 14, T11, "SET"},
  {"OpponentSetChoice", CHOICE, "Option", "unset", 26, 130, 198, 20, T2},
  {"LevelText", LABEL, "MWIN_TEXBUT_NONE", "Level", 20, 160, 212, 14, T11, "LEVEL"},
  {"OpponentLevelChoice", CHOICE, "Option", "Unset", 26, 176, 198, 20, T2},
  {"PlayersText", LABEL, "MWIN_TEXBUT_NONE", "Players", 20, 205, 212, 14, T11, "PLAYERS"},
  {"OpponentNamePanel", PANEL, "Option", "Taloric Benwade", 27, 221, 196, 114, T2},
  {"OpponentName", LABEL, "Back2", "The Name is not Set", 248, 76, 374, 62, S(0.35f, 1, 0.43f, 0.8f, 1.85f, 1.85f, ALIGN_C)},
  {"OpponentFrame", LABEL, "Back2", "", 248, 142, 184, 199, T4, nullptr, " "},
  {"StatisticsText", LABEL, "MWIN_TEXBUT_NONE", "Statistics", 248, 146, 184, 17, T11, "STATISTICS"},
  {"StatsSpeedText", LABEL, "MWIN_TEXBUT_NONE", "Speed", 256.87f, 179, 63.6f, 20, T17, "SPEED"},
  {"StatsSpeedFrame", LABEL, "Back2", "", 320, 180, 105, 18, T4},
  {"StatsSpeed", LABEL, "White", "", 327, 185, 91, 9, T4},
  {"StatsReactionText", LABEL, "MWIN_TEXBUT_NONE", "Reaction", 256.87f, 221, 63.6f, 20, T17, "REACTION"},
  {"StatsReactionFrame", LABEL, "Back2", "", 320, 222, 105, 18, T4},
  {"StatsReaction", LABEL, "White", "", 327, 227, 91, 9, T4},
  {"StatsAccuracyText", LABEL, "MWIN_TEXBUT_NONE", "Accuracy", 256.87f, 263, 63.6f, 20, T17, "ACCURACY"},
  {"StatsAccuracyFrame", LABEL, "Back2", "", 320, 264, 105, 18, T4},
  {"StatsAccuracy", LABEL, "White", "", 327, 269, 91, 9, T4},
  {"StatsSpinText", LABEL, "MWIN_TEXBUT_NONE", "Spin", 256.87f, 305, 63.6f, 20, T17, "SPIN"},
  {"StatsSpinFrame", LABEL, "Back2", "", 320, 306, 105, 18, T4},
  {"StatsSpin", LABEL, "White", "", 327, 311, 91, 9, T4},
  {"BatFrame", LABEL, "BackTransparent", "", 438, 142, 184, 199, T4},
  {"OpponentCountryFrame", LABEL, "Back3", "", 440, 312, 180, 27, T14},
  {"OpponentCountryName", LABEL, "MWIN_TEXBUT_NONE", "Saudi Arabia", 443.08f, 315, 124, 22, T14},
  {"OpponentCountryFlag", LABEL, "Back", "", 569.47f, 314, 47.53f, 24, T15},
  {"RoomFrame", LABEL, "Back2", "", 18, 365, 175, 33, T11},
  {"RoomText", LABEL, "MWIN_TEXBUT_NONE", "Room", 21, 375, 50, 14, T3, "ROOM"},
  {"RoomList", LIST, "Option", "Row 1", 72, 372, 115, 20, T1},
  {"GameSpeedFrame", LABEL, "Back2", "", 202, 365, 196, 33, T4},
  {"GameSpeedText", LABEL, "MWIN_TEXBUT_NONE", "Game Speed", 207, 375, 85, 14, T3, "GAME_SPEED"},
  {"GameSpeed", SCROLL, "Option", "Unset", 295, 372, 95, 20, T1},
  {"BestOfFrame", LABEL, "Back2", "", 409, 365, 213, 33, T4},
  {"BestOfText", LABEL, "MWIN_TEXBUT_NONE", "Best Of", 414, 375, 54, 14, S(0.99f, 0.93f, 0.21f, 0.8f, 0.9f, 0.9f, ALIGN_C), "BEST_OF"},
  {"BestOfChoice", CHOICE, "Option", "Unset", 468, 372, 108, 20, T1},
  {"BestOfGamesText", LABEL, "MWIN_TEXBUT_NONE", "Games", 577, 375, 39, 14, S(0.99f, 0.93f, 0.21f, 0.8f, 0.9f, 0.9f, ALIGN_C), "GAMES"},
};
// clang-format on
}  // namespace

// Lays out a singles setup screen in three blocks: opponent choices on the left, the chosen
// opponent's name, statistics and country on the right, and a strip of game settings at y 365.
// Rows must stay in the order of SinglesW, because both list the 37 widgets in creation order. A
// frame's row comes before the widgets lying inside it. The four statistics repeat every 42 units,
// and each bar sits 7 in and 5 down from its frame: the speed frame at 320, 180 is 105 wide, so
// its bar starts at 327, 185 and is 105 - 14 = 91 wide. Resize a frame and its bar together.
ZORVIK_LAYOUT_SPEC(Singles, rows)
