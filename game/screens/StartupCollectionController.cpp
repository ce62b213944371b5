// StartupCollectionController.cpp - the widget table of the layout "Startup".
#include "StartupCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"OnePlayer", PUSH, "MWIN_TEXBUT_DEFAULT", "One Player", 480, 62, 150, 22, T2, "ONE_PLAYER"},
  {"TwoPlayers", PUSH, "MWIN_TEXBUT_DEFAULT", "Two Players", 480, 88, 150, 22, T2, "TWO_PLAYERS"},
  {"Multiplayer", PUSH, "MWIN_TEXBUT_DEFAULT", "Network Game", 480, 114, 150, 22, T2, "Network_NetworkGame"},
  {"League", PUSH, "MWIN_TEXBUT_DEFAULT", "League", 480, 140, 150, 22, T2, "LEAGUE"},
  {"Tournament", PUSH, "MWIN_TEXBUT_DEFAULT", "Tournament", 480, 166, 150, 22, T2, "TOURNAMENT"},
  {"Disks", PUSH, "MWIN_TEXBUT_DEFAULT", "Disks", 480, 192, 150, 22, T2, "DISKS"},
  {"Blocks", PUSH, "MWIN_TEXBUT_DEFAULT", "Blocks", 480, 218, 150, 22, T2, "BLOCKS"},
  {"Practice", PUSH, "MWIN_TEXBUT_DEFAULT", "Practice", 480, 244, 150, 22, T2, "PRACTICE"},
  {"ReplayView", PUSH, "MWIN_TEXBUT_DEFAULT", "Replays", 480, 270, 150, 22, T2, "REPLAYS"},
  {"Demo", PUSH, "MWIN_TEXBUT_DEFAULT", "Demo", 480, 296, 150, 22, T2, "DEMO"},
  {"Stats", PUSH, "MWIN_TEXBUT_DEFAULT", "Statistics", 480, 322, 150, 22, T2, "STATISTICS"},
  {"Player", PUSH, "MWIN_TEXBUT_DEFAULT", "Player", 480, 348, 150, 22, T2, "PLAYER"},
  {"ExitGame", PUSH, "MWIN_TEXBUT_DEFAULT", "Exit", 480, 374, 150, 22, T2, "EXIT"},
  {"Mode", PUSH, "MWIN_TEXBUT_DEFAULT", "Beginner Mode", 10, 435, 240, 32, T2},
  {"NewUserMsg1", SCRIPT, "Back2", "<1>WELCOME TO ZORVIK V3.\n\n\nThere are 4 different control modes in the game.\n\nThese control how easy it is to play the game, and how much control the user has over each shot.\n\nClick the control mode button below to continue.", 10, 40, 450, 150, T2, "Startup_ControlModesMessage"},
  {"TutArrow1", LABEL, "TutArrow", "", 230, 415, 35, 37, T2},
  {"ControlWarning", PUSH, "Stop", "!", 253, 435, 36, 32, T2, nullptr, nullptr, 0, Tint(1, 0, 0, 1)},
};
// clang-format on
}  // namespace

// Lays out the start menu: a column of 13 buttons on the right, and the control mode button with
// its message, arrow and warning on the left. The rows follow the order of StartupW, so a new
// button needs an entry at the same place in both and a higher count in the header. The column
// steps by 26, a height of 22 plus a gap of 4: the thirteenth button, "ExitGame", is at 62 + 12 *
// 26 = 374. "ControlWarning" starts at 253, just past the right edge of "Mode" (10 + 240), and
// spells out the unused fields to reach its red tint.
ZORVIK_LAYOUT_SPEC(Startup, rows)
