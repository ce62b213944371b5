// LeagueNewCollectionController.cpp - the widget table of the layout "LeagueNew".
#include "LeagueNewCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"Border", LABEL, "Back", "", 151.5f, 127.5f, 337, 225, T16},
  {"SettingsText", LABEL, "MWIN_TEXBUT_NONE", "Settings", 259.5f, 144.5f, 125, 11, T9, "SETTINGS"},
  {"NumberMatchesText", LABEL, "MWIN_TEXBUT_NONE", "Number of Matches Per Player", 167.5f, 170.5f, 202, 23, T7, "NUMBER_OF_MATCHES_PER_PLAYER"},
  {"NumberMatches", LIST, "Option", "Row 1", 374.5f, 169.5f, 94, 23, T2, nullptr, nullptr, READ},
  {"NumberGamesText", LABEL, "MWIN_TEXBUT_NONE", "Number of Games Per Match", 167.5f, 206.5f, 202, 23, T7, "NUMBER_OF_GAMES_PER_MATCH"},
  {"NumberGames", LIST, "Option", "Row 1", 373.5f, 205.5f, 94, 23, T2, nullptr, nullptr, READ},
  {"DifficultyText", LABEL, "MWIN_TEXBUT_NONE", "Difficulty Level", 167.5f, 242.5f, 202, 23, T7, "DIFFICULTY_LEVEL"},
  {"Difficulty", LIST, "Option", "Row 1", 373.5f, 241.5f, 94, 23, T2, nullptr, nullptr, READ},
  {"GameSpeedText", LABEL, "MWIN_TEXBUT_NONE", "Game Speed", 167.5f, 278.5f, 202, 23, T7, "GAME_SPEED"},
  {"GameSpeed", SCROLL, "Option", "Unset", 373.5f, 277.5f, 94, 23, T2, nullptr, nullptr, READ},
  {"GameLengthText", LABEL, "MWIN_TEXBUT_NONE", "Game Length", 167.5f, 314.5f, 202, 23, T7, "GAME_LENGTH"},
  {"GameLength", LIST, "Option", "Row 1", 373.5f, 313.5f, 94, 23, T2, nullptr, nullptr, READ},
};
// clang-format on
}  // namespace

// The 12 rows above stand in the order of LeagueNewW, and LeagueScreens.cpp fetches each widget by
// its enumerator, so a row added, removed or moved needs the same change in the enum and in the
// count given to ZORVIK_LAYOUT_BODY. The form of a row matters too: StoreNew reads GameSpeed as an
// MWinHorzScrollbar and the other four settings by their list position, so a SCROLL row cannot
// simply become a LIST row.
ZORVIK_LAYOUT_SPEC(LeagueNew, rows)
ZORVIK_LAYOUT_CREATE(LeagueNew)
ZORVIK_LAYOUT_REMOVE_VARS(LeagueNew)
