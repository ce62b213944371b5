// GraphicsCollectionController.cpp - the widget table of the layout "Graphics".
#include "GraphicsCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"ScoreFrame", LABEL, "BackTransparent", "", 90, 305, 469, 90, T8, nullptr, " "},
  {"ScoreTitle", LABEL, "MWIN_TEXBUT_NONE", "Score Display", 140, 310, 367, 17, T9},
  {"ScoreWidthText", LABEL, "MWIN_TEXBUT_NONE", "Width:", 100, 335, 65, 18, T7},
  {"ScoreWidth", SCROLL, "Option", "", 170, 335, 108, 18, S(1, 1, 1, 0.79f, 1, 1, ALIGN_C), nullptr, nullptr, READ},
  {"ScoreHeightText", LABEL, "MWIN_TEXBUT_NONE", "Height:", 100, 365, 65, 18, T7},
  {"ScoreHeight", SCROLL, "Option", "", 170, 365, 108, 18, S(1, 1, 1, 0.79f, 1, 1, ALIGN_C), nullptr, nullptr, READ},
  {"ScoreShow", PUSH, "MWIN_TEXBUT_NONE", "", 290, 335, 255, 45, T8},
  {"GTestsFrame", LABEL, "BackTransparent", "", 365, 5, 233, 78, T8, nullptr, " ", READ},
  {"GTestsTitle", LABEL, "MWIN_TEXBUT_NONE", "Graphics Tests", 350, 10, 259, 17, T9, nullptr, nullptr, READ},
  {"GTests", PUSH, "Main", "Run Graphics Tests", 395, 45, 166, 22, T2, "RUN_GRAPHICS_TESTS", nullptr, READ},
  {"HutBorder", LABEL, "Back2", "", 169, 235, 302, 60, T15},
  {"HutTitle", LABEL, "MWIN_TEXBUT_NONE", "Room Effects", 169, 240, 302, 17, T9},
  {"HutSnowOnText", LABEL, "MWIN_TEXBUT_NONE", "Back Room Snow Effect:", 184, 265, 179, 20, T7},
  {"HutSnowOn", CHOICE, "Option", "Unset", 364, 265, 96, 20, T2, nullptr, nullptr, READ},
  {"LocationBorder", LABEL, "Back2", "", 169, 92, 302, 135, T8},
  {"LocationOptionsText", LABEL, "MWIN_TEXBUT_NONE", "View Settings", 169, 97, 302, 15, T12, "VIEW_SETTINGS"},
  {"RoomTypeText", LABEL, "MWIN_TEXBUT_NONE", "Room:", 180, 122, 95, 20, T3, "ROOM_"},
  {"BallColourText", LABEL, "MWIN_TEXBUT_NONE", "Ball Colour:", 180, 147, 95, 20, T3, "BALL_COLOUR_"},
  {"BallShadowText", LABEL, "MWIN_TEXBUT_NONE", "Ball Shadow:", 180, 172, 95, 20, T3, "BALL_SHADOW_"},
  {"RoomType", LIST, "MWIN_TEXBUT_DEFAULT", "Row 1", 280, 122, 181, 20, T1, nullptr, nullptr, READ},
  {"BallColour", LIST, "MWIN_TEXBUT_DEFAULT", "Row 1", 280, 147, 181, 20, T1, nullptr, nullptr, READ},
  {"BallShadow", CHOICE, "MWIN_TEXBUT_DEFAULT", "Unset", 280, 172, 181, 20, T1, nullptr, nullptr, READ},
  {"BallTrailText", LABEL, "MWIN_TEXBUT_NONE", "Ball Trail:", 180, 197, 95, 20, T3},
  {"BallTrail", SCROLL, "MWIN_TEXBUT_DEFAULT", "", 280, 197, 181, 20, T1, nullptr, nullptr, READ},
};
// clang-format on
}  // namespace

// Binds the rows above to the controller. They stand in the same order as GraphicsW: ScoreWidth is
// the fourth row and has the value 3, and BallTrail is the last with 23. A row that is added,
// moved or removed needs the same change in the enum, and the 24 in the header must follow the
// number of rows. The four numbers after the text are left, top, width and height: ScoreFrame runs
// from 90 to 559 across and from 305 to 395 down. ScoreShow has no text because its place is where
// RenderCB draws the score preview.
ZORVIK_LAYOUT_SPEC(Graphics, rows)
ZORVIK_LAYOUT_CREATE(Graphics)
ZORVIK_LAYOUT_REMOVE_VARS(Graphics)
