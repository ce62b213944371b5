// ServesCollectionController.cpp - the widget table of the layout "Serves".
#include "ServesCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"ServesOnText", LABEL, "MWIN_TEXBUT_NONE", "Advanced Serves", 54, 105, 238, 14, T11, "ADVANCED_SERVES"},
  {"ServesOn", CHOICE, "Option", "Unset", 54, 122, 238, 26, T2, nullptr, nullptr, READ},
  {"ShotText", LABEL, "MWIN_TEXBUT_NONE", "Shot Type", 54, 165, 238, 14, T11, "SHOT_TYPE", nullptr, READ},
  {"ShotChoice", CHOICE, "Option", "Unset", 54, 182, 238, 26, T2, nullptr, nullptr, READ},
  {"Angle", SCROLL, "Option", "Shot Angle", 54, 227, 238, 21, T2, "SHOT_ANGLE", nullptr, READ},
  {"Height", SCROLL, "Option", "Height", 54, 255, 238, 21, T2, "HEIGHT", nullptr, READ},
  {"Power", SCROLL, "Option", "Default Power", 54, 283, 238, 21, T2, "DEFAULT_POWER", nullptr, READ},
  {"YSpin", SCROLL, "Option", "Default Top/Back Spin", 54, 311, 238, 21, T2, "DEFAULT_TOP_BACK_SPIN", nullptr, READ},
  {"B2Top", LABEL, "LineHorz", "", 324, 106, 300, 5, T2, nullptr, nullptr, READ},
  {"B2Left", LABEL, "LineVert", "", 324, 110, 5, 220, T2, nullptr, nullptr, READ},
  {"B2Right", LABEL, "LineVert", "", 620, 109, 5, 220, T2, nullptr, nullptr, READ},
  {"B2Bottom", LABEL, "LineHorz", "", 324, 329, 300, 5, T2, nullptr, nullptr, READ},
  {"DemoDistance", SCROLL, "Option", "Demonstration Distance", 382, 339, 200, 18, T2, "DEMONSTRATION_DISTANCE", nullptr, READ},
};
// clang-format on
}  // namespace

// Ties the table above to the layout, so it has to follow rows. The rows stand in the order of
// ServesW, and its Count comes to 13, the number given to ZORVIK_LAYOUT_BODY: adding, removing or
// moving a row means changing the header to match. The four numbers of a row are left, top, width
// and height. The B2 frame is four separate strips, so moving it means editing four rows: B2Left
// runs from 110 to 330, just over B2Bottom's top at 329.
ZORVIK_LAYOUT_SPEC(Serves, rows)
ZORVIK_LAYOUT_CREATE(Serves)
ZORVIK_LAYOUT_REMOVE_VARS(Serves)
