// HelpShotsCollectionController.cpp - the widget table of the layout "HelpShots".
#include "HelpShotsCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"Box", LABEL, "Back2", "", 10, 140, 210, 182, T13},
  {"SelectShotText", LABEL, "MWIN_TEXBUT_NONE", "Shot", 50, 145, 135, 23, T11},
  {"TvTop", LABEL, "LineHorz", "", 228, 90, 399, 5, T13, nullptr, nullptr, READ},
  {"TvLeft", LABEL, "LineVert", "", 225, 90, 5, 295, T13, nullptr, nullptr, READ},
  {"TvRight", LABEL, "LineVert", "", 625, 90, 5, 295, T13, nullptr, nullptr, READ},
  {"TvBottom", LABEL, "LineHorz", "", 228, 380, 399, 5, T13, nullptr, nullptr, READ},
  {"Shot", LIST, "Option", "Row 1", 15, 170, 200, 23, T2, nullptr, nullptr, READ},
  {"ShotPrev", PUSH, "MWIN_TEXBUT_DEFAULT", "<", 15, 145, 25, 23, T2, nullptr, nullptr, READ},
  {"ShotNext", PUSH, "MWIN_TEXBUT_DEFAULT", ">", 190, 145, 25, 23, T2, nullptr, nullptr, READ},
  {"ControlModeText", LABEL, "MWIN_TEXBUT_NONE", "Minimum Control Mode", 15, 220, 200, 13, T18},
  {"ControlMode", LABEL, "MWIN_TEXBUT_NONE", "Beginner", 15, 238, 200, 15, S(0.36f, 0.74f, 1, 0.8f, 1.15f, 1.15f, ALIGN_C), nullptr, nullptr, READ},
  {"DiffText", LABEL, "MWIN_TEXBUT_NONE", "Difficulty", 15, 276, 200, 13, T18},
  {"Diff", LABEL, "MWIN_TEXBUT_NONE", "Easy", 15, 294, 200, 13, S(0.36f, 0.74f, 1, 0.8f, 1.15f, 1.15f, ALIGN_C), nullptr, nullptr, READ},
};
// clang-format on
}  // namespace

// The rows follow the order of HelpShotsW, so both change together. The four Tv strips are
// separate widgets, 5 units thick, that frame one opening: x from 225 + 5 = 230 to 625 and y from
// 90 + 5 = 95 to 380, which makes 395 by 285. Moving or resizing the frame means changing all
// four. ShotPrev and ShotNext stand either side of SelectShotText, with the Shot list below them
// inside Box.
ZORVIK_LAYOUT_SPEC(HelpShots, rows)
ZORVIK_LAYOUT_CREATE(HelpShots)
ZORVIK_LAYOUT_REMOVE_VARS(HelpShots)
