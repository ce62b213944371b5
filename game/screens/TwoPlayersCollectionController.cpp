// TwoPlayersCollectionController.cpp - the widget table of the layout "TwoPlayers".
#include "TwoPlayersCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"BackFrame1", LABEL, "BackTransparent", "", 54, 66, 210, 240, T16},
  {"BackFrame2", LABEL, "BackTransparent", "", 376, 66, 210, 240, T16},
  {"Player1Text", LABEL, "MWIN_TEXBUT_NONE", "Player 1", 69, 73, 180, 20, T9, "PLAYER_1"},
  {"Player1Name", LABEL, "Back3", "unset", 69, 101, 180, 22, T2, nullptr, nullptr, READ},
  {"Player1Frame", PUSH, "BackTransparent", "", 69, 131, 180, 130, T16},
  {"Player1Controls", PUSH, "MWIN_TEXBUT_DEFAULT", "Controls", 69, 270, 180, 20, T2, "CONTROLS", nullptr, READ},
  {"Player2Text", LABEL, "MWIN_TEXBUT_NONE", "Player 2", 391, 73, 180, 20, T9, "PLAYER_2"},
  {"Player2List", LIST, "Option", "Row 1", 391, 101, 180, 22, T2, nullptr, nullptr, READ},
  {"Player2Frame", PUSH, "BackTransparent", "", 391, 131, 180, 130, T16},
  {"Player2Controls", PUSH, "MWIN_TEXBUT_DEFAULT", "Controls", 391, 270, 180, 20, T2, "CONTROLS", nullptr, READ},
  {"Settings", PUSH, "MWIN_TEXBUT_DEFAULT", "Settings", 274, 243, 93, 20, T2, "SETTINGS", nullptr, READ},
  {"ViewChoice", CHOICE, "Option", "unset", 120, 334, 400, 23, T2, nullptr, nullptr, READ},
  {"ViewText", LABEL, "MWIN_TEXBUT_NONE", "View", 278, 317, 84, 13, T11, "VIEW"},
  {"NewUser", PUSH, "MWIN_TEXBUT_DEFAULT", "New", 515, 68, 56, 30, S(1, 1, 1, 0.8f, 0.8f, 0.8f, ALIGN_C), "TwoPlayers_NewUser", "User", READ | TEXT2_FIRST},
  {"BestOfFrame", PUSH, "Back2", "", 188, 368, 264, 33, T6},
  {"BestOfText", LABEL, "MWIN_TEXBUT_NONE", "Best Of", 198, 375, 60, 20, T11, "BEST_OF"},
  {"BestOfChoice", CHOICE, "Option", "Unset", 264, 375, 126, 20, T2, nullptr, nullptr, READ},
  {"BestOfGamesText", LABEL, "MWIN_TEXBUT_NONE", "Games", 397, 375, 43, 20, T11, "GAMES"},
};
// clang-format on
}  // namespace

// Lays out the two-player setup: one panel per player, and the view and match length below. The
// second panel is the first moved right by 322 (54 to 376, 69 to 391), so a change to one side
// needs the same change on the other. "NewUser" ends at 515 + 56 = 571, level with the right edge
// of the player list beneath it, and its box overlaps that of "Player2Text". Rows follow the order
// of TwoPlayersW. This layout also declares a create and a remove function in its header, which
// the two macros after this one provide.
ZORVIK_LAYOUT_SPEC(TwoPlayers, rows)
ZORVIK_LAYOUT_CREATE(TwoPlayers)
ZORVIK_LAYOUT_REMOVE_VARS(TwoPlayers)
