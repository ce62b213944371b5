// ReplayViewCollectionController.cpp - the widget table of the layout "ReplayView".
#include "ReplayViewCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"FileList", PANEL, "Option", "unset", 22, 51, 408, 351, T2, nullptr, nullptr, READ},
  {"Info", FRAME, "MWIN_TEXBUT_DEFAULT", "Replay Info", 446.66f, 200.5f, 179, 79, S(0.5f, 1, 0.5f, 1, 1, 1, ALIGN_C), "REPLAY_INFO", nullptr, READ},
  {"Delete", PUSH, "Stop", "Delete Replay", 473, 72, 142, 34, T2, "DELETE_REPLAY", nullptr, READ},
  {"OldVersion", PUSH, "MWIN_TEXBUT_DEFAULT", "Older Version Note", 446.66f, 282, 179, 25, T2, nullptr, nullptr, READ},
};
// clang-format on
}  // namespace

// The four rows follow the order of ReplayViewW's layout table and are placed by x, y, width and
// height. The info frame ends at 279.5, so the note button at 282 sits just below it; a taller
// frame would cover it.
ZORVIK_LAYOUT_SPEC(ReplayView, rows)
ZORVIK_LAYOUT_CREATE(ReplayView)
ZORVIK_LAYOUT_REMOVE_VARS(ReplayView)
