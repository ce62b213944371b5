// LeaguePlayersCollectionController.cpp - the widget table of the layout "LeaguePlayers".
#include "LeaguePlayersCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"NumPlayers", LABEL, "Back", "unset", 198, 59, 243, 23, S(0.5f, 1, 0.5f, 1, 1, 1, ALIGN_C), nullptr, nullptr, READ},
  {"Multisel", PANEL, "Option", "unset", 198, 86, 243, 316, T2, nullptr, nullptr, READ},
  {"Multisel2", PANEL, "Option", "unset", 10, 86, 243, 316, T2, nullptr, nullptr, READ},
  {"SelectAll", PUSH, "Go", "Select All", 499, 231, 111, 20, T2, nullptr, nullptr, READ},
  {"SelectNone", PUSH, "Go", "Select None", 499, 254, 111, 20, T2, nullptr, nullptr, READ},
};
// clang-format on
}  // namespace

// Multisel2 keeps its row although PlayersRefresh disables and hides it: the rows match
// LeaguePlayersW one for one, five of each, and dropping one here alone would shift SelectAll and
// SelectNone against their enumerators.
ZORVIK_LAYOUT_SPEC(LeaguePlayers, rows)
ZORVIK_LAYOUT_CREATE(LeaguePlayers)
ZORVIK_LAYOUT_REMOVE_VARS(LeaguePlayers)
