// ComputerGridCollectionController.cpp - the widget table of the layout "ComputerGrid".
#include "ComputerGridCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"Progress", PUSH, "Back1", "Pass X of X", 4, 460, 632, 15, S(1, 0.6f, 0.2f, 1, 1, 1, ALIGN_C)},
  {"Pic", PUSH, "MWIN_TEXBUT_NONE", "", 189, 3, 262, 35, S(0.7f, 0.6f, 0, 1, 1, 1, ALIGN_C)},
  {"Perc", PUSH, "Green", "", 530.62f, 461.63f, 101.5f, 12.21f, S(1, 0.6f, 0.2f, 1, 1, 1, ALIGN_C)},
};
// clang-format on
}  // namespace

ZORVIK_LAYOUT_SPEC(ComputerGrid, rows)
ZORVIK_LAYOUT_CREATE(ComputerGrid)
ZORVIK_LAYOUT_REMOVE_VARS(ComputerGrid)

// The screen has no behaviour of its own.
ZORVIK_LAYOUT_EMPTY_SLOTS(ComputerGrid)
