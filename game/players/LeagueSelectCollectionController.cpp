// LeagueSelectCollectionController.cpp - the widget table of the layout "LeagueSelect".
#include "LeagueSelectCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"Load1", PUSH, "Go", "unset", 5, 130, 173, 50, T2, nullptr, "Slot 1", READ},
  {"Load2", PUSH, "Go", "unset", 240, 130, 173, 50, T2, nullptr, "Slot 2", READ},
  {"Load3", PUSH, "Go", "unset", 461, 131, 173, 50, T2, nullptr, "Slot 3", READ},
  {"Load4", PUSH, "Go", "unset", 5, 291, 173, 50, T2, nullptr, "Slot 4", READ},
  {"Load5", PUSH, "Go", "unset", 240, 291, 173, 50, T2, nullptr, "Slot 5", READ},
  {"Load6", PUSH, "Go", "unset", 461, 292, 173, 50, T2, nullptr, "Slot 6", READ},
  {"Erase1", PUSH, "Stop", "ERASE", 5, 98, 50, 20, T1, "ERASE", nullptr, READ},
  {"Erase2", PUSH, "Stop", "ERASE", 240, 98, 50, 20, T1, "ERASE", nullptr, READ},
  {"Erase3", PUSH, "Stop", "ERASE", 461, 99, 50, 20, T1, "ERASE", nullptr, READ},
  {"Erase4", PUSH, "Stop", "ERASE", 5, 260, 50, 20, T1, "ERASE", nullptr, READ},
  {"Erase5", PUSH, "Stop", "ERASE", 240, 260, 50, 20, T1, "ERASE", nullptr, READ},
  {"Erase6", PUSH, "Stop", "ERASE", 462, 261, 50, 20, T1, "ERASE", nullptr, READ},
};
// clang-format on
}  // namespace

// The rows stand in the order of LeagueSelectW, so an entry's enum value is also its row index:
// Load1 is 0, Erase1 is 6, and Count comes to 12, the number given to ZORVIK_LAYOUT_BODY. Adding,
// removing or moving a row means changing the enum and that number with it. The erase button of a
// slot comes six rows after its load button.
ZORVIK_LAYOUT_SPEC(LeagueSelect, rows)
ZORVIK_LAYOUT_CREATE(LeagueSelect)
ZORVIK_LAYOUT_REMOVE_VARS(LeagueSelect)
