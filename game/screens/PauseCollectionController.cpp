// PauseCollectionController.cpp - the widget table of the layout "Pause".
#include "PauseCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"Resume", PUSH, "Start", "Return To Game", 209, 162, 221, 30, T2, "RETURN_TO_GAME"},
  {"Replay", PUSH, "Go", "Replay", 210, 222, 221, 30, T2, "REPLAY"},
  {"EndGame", PUSH, "Stop", "End Game", 211, 282, 221, 30, T2, "END_GAME"},
};
// clang-format on
}  // namespace

ZORVIK_LAYOUT_SPEC(Pause, rows)
