// TournamentSelectCollectionController.cpp - the widget table of the layout "TournamentSelect".
#include "TournamentSelectCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"Load1", PUSH, "Go", "unset", 5, 126, 173, 50, T2, nullptr, "Slot 1", READ},
  {"Load2", PUSH, "Go", "unset", 240, 126, 173, 50, T2, nullptr, "Slot 2", READ},
  {"Load3", PUSH, "Go", "unset", 461, 127, 173, 50, T2, nullptr, "Slot 3", READ},
  {"Load4", PUSH, "Go", "unset", 5, 287, 173, 50, T2, nullptr, "Slot 4", READ},
  {"Load5", PUSH, "Go", "unset", 240, 287, 173, 50, T2, nullptr, "Slot 5", READ},
  {"Load6", PUSH, "Go", "unset", 461, 288, 173, 50, T2, nullptr, "Slot 6", READ},
  {"Erase1", PUSH, "Stop", "ERASE", 5, 94, 50, 20, T1, "ERASE", nullptr, READ},
  {"Erase2", PUSH, "Stop", "ERASE", 240, 94, 50, 20, T1, "ERASE", nullptr, READ},
  {"Erase3", PUSH, "Stop", "ERASE", 461, 95, 50, 20, T1, "ERASE", nullptr, READ},
  {"Erase4", PUSH, "Stop", "ERASE", 5, 256, 50, 20, T1, "ERASE", nullptr, READ},
  {"Erase5", PUSH, "Stop", "ERASE", 240, 256, 50, 20, T1, "ERASE", nullptr, READ},
  {"Erase6", PUSH, "Stop", "ERASE", 462, 257, 50, 20, T1, "ERASE", nullptr, READ},
};
// clang-format on
}  // namespace

// The rows follow the order of TournamentSelectW, six Load rows and then six Erase rows, so a
// row's index equals its enum value: Load3 is 2 and Erase3 is 8, six further on. Adding, removing
// or moving a row needs the same change in the enum and in the 12 of the class body. Each Erase
// button sits just above its slot: Erase1 ends at 94 + 20 = 114, Load1 starts at 126.
ZORVIK_LAYOUT_SPEC(TournamentSelect, rows)
ZORVIK_LAYOUT_CREATE(TournamentSelect)
ZORVIK_LAYOUT_REMOVE_VARS(TournamentSelect)
