// LeagueStandingsCollectionController.cpp - the widget table of the layout "LeagueStandings".
#include "LeagueStandingsCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"Status", LABEL, "Back3", " ", 9, 122, 85, 30, T1, nullptr, nullptr, READ},
  {"Schedule", PUSH, "Go", "Schedule", 9, 276, 85, 37, T2, "SCHEDULE", nullptr, READ},
  {"Table", TAB, "MWIN_TEXBUT_DEFAULT", nullptr, 123, 45, 446, 365, S(1, 1, 1, 0.8f, 1, 1, ALIGN_L), nullptr, nullptr, READ},
};
// clang-format on
}  // namespace

ZORVIK_LAYOUT_SPEC(LeagueStandings, rows)
ZORVIK_LAYOUT_CREATE(LeagueStandings)
ZORVIK_LAYOUT_REMOVE_VARS(LeagueStandings)
