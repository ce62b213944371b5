// TournamentNewCollectionController.cpp - the widget table of the layout "TournamentNew".
#include "TournamentNewCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"Border", LABEL, "Back", "", 147.5f, 125, 345, 215, T16},
  {"SettingsText", LABEL, "MWIN_TEXBUT_NONE", "Settings", 254.5f, 130, 131, 20, T9, "SETTINGS"},
  {"PlayersSetText", LABEL, "MWIN_TEXBUT_NONE", "Players", 170, 160, 174, 23, T7},
  {"PlayersSet", LIST, "Option", "Row 1", 355, 160, 120, 23, T2, nullptr, nullptr, READ},
  {"NumberGameText", LABEL, "MWIN_TEXBUT_NONE", "Number of Games Per Match", 170.5f, 195, 174, 23, T7, "NUMBER_OF_GAMES_PER_MATCH"},
  {"NumberGames", LIST, "Option", "Row 1", 355, 195, 120, 23, T2, nullptr, nullptr, READ},
  {"DifficultyText", LABEL, "MWIN_TEXBUT_NONE", "Difficulty Level", 170.5f, 230, 174, 23, T7, "DIFFICULTY_LEVEL"},
  {"Difficulty", LIST, "Option", "Row 1", 355, 230, 120, 23, T2, nullptr, nullptr, READ},
  {"GameSpeedText", LABEL, "MWIN_TEXBUT_NONE", "Game Speed", 170.5f, 265, 174, 23, T7, "GAME_SPEED"},
  {"GameSpeed", SCROLL, "Option", "Unset", 355, 265, 120, 23, T2, nullptr, nullptr, READ},
  {"GameLengthText", LABEL, "MWIN_TEXBUT_NONE", "Game Length", 170.5f, 305, 174, 23, T7, "GAME_LENGTH"},
  {"GameLength", LIST, "Option", "Row 1", 355, 300, 120, 23, T2, nullptr, nullptr, READ},
};
// clang-format on
}  // namespace

// Lays out the form on which a new tournament is set up: a frame and a heading, then five
// settings, each with a label beside its list or slider. The twelve rows stand in the order of
// TournamentNewW, so a row added, removed or moved needs the same change in that enum and in the
// count given to ZORVIK_LAYOUT_BODY. The list entries, the slider range and the starting positions
// are set by StartingCB in TournamentScreens.cpp.
ZORVIK_LAYOUT_SPEC(TournamentNew, rows)
ZORVIK_LAYOUT_CREATE(TournamentNew)
ZORVIK_LAYOUT_REMOVE_VARS(TournamentNew)
