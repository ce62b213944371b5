// PracticeCollectionController.cpp - the widget table of the layout "Practice".
#include "PracticeCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"Shot", PUSH, "Start", "Shot Practice", 215, 280, 213, 31, T2, "SHOT_PRACTICE", nullptr, READ},
  {"ShotXMin", SCROLL, "MWIN_TEXBUT_DEFAULT", "Min. Width", 50.09f, 65, 178, 20, T1, "MIN__WIDTH", nullptr, READ},
  {"ShotXMax", SCROLL, "MWIN_TEXBUT_DEFAULT", "Max. Width", 50.09f, 85, 178, 20, T1, "MAX__WIDTH", nullptr, READ},
  {"ShotXReset", PUSH, "MWIN_TEXBUT_DEFAULT", "0", 228.22f, 65, 27, 41.34f, T1, nullptr, nullptr, READ},
  {"ShotYMin", SCROLL, "MWIN_TEXBUT_DEFAULT", "Min. Length", 50.09f, 115, 178, 20, T1, "MIN__LENGTH", nullptr, READ},
  {"ShotYMax", SCROLL, "MWIN_TEXBUT_DEFAULT", "Max. Length", 50.09f, 135, 178, 20, T1, "MAX__LENGTH", nullptr, READ},
  {"RobotZPosMin", SCROLL, "MWIN_TEXBUT_DEFAULT", "Min. Robot Height", 280.09f, 165, 178, 20, T1, "Practice_RobotZPosMin", nullptr, READ},
  {"RobotZPosMax", SCROLL, "MWIN_TEXBUT_DEFAULT", "Max. Robot Height", 280.09f, 185, 178, 20, T1, "Practice_RobotZPosMax", nullptr, READ},
  {"ShotTBSpinMin", SCROLL, "MWIN_TEXBUT_DEFAULT", "Min. Top/Back Spin", 50.09f, 215, 178, 20, T1, "MIN__TOP_BACK_SPIN", nullptr, READ},
  {"ShotTBSpinMax", SCROLL, "MWIN_TEXBUT_DEFAULT", "Max. Top/Back Spin", 50.09f, 240, 178, 20, T1, "MAX__TOP_BACK_SPIN", nullptr, READ},
  {"ShotTBSpinReset", PUSH, "MWIN_TEXBUT_DEFAULT", "0", 228.22f, 215, 27, 41.34f, T1, nullptr, nullptr, READ},
  {"ShotLRSpinMin", SCROLL, "MWIN_TEXBUT_DEFAULT", "Min. Left/Right Spin", 50.09f, 165, 178, 20, T1, "MIN__LEFT_RIGHT_SPIN", nullptr, READ},
  {"ShotLRSpinMax", SCROLL, "MWIN_TEXBUT_DEFAULT", "Max. Left/Right Spin", 50.09f, 185, 178, 20, T1, "MAX__LEFT_RIGHT_SPIN", nullptr, READ},
  {"ShotLRSpinReset", PUSH, "MWIN_TEXBUT_DEFAULT", "0", 228.22f, 165, 27, 41.34f, T1, nullptr, nullptr, READ},
  {"RobotXPosMin", SCROLL, "MWIN_TEXBUT_DEFAULT", "Min. Robot X Pos", 280.09f, 65, 178, 20, T1, "Practice_RobotXPosMin", nullptr, READ},
  {"RobotXPosMax", SCROLL, "MWIN_TEXBUT_DEFAULT", "Max. Robot X Pos", 280.09f, 85, 178, 20, T1, "Practice_RobotXPosMax", nullptr, READ},
  {"RobotXPosCentre", PUSH, "MWIN_TEXBUT_DEFAULT", "0", 459.01f, 65, 27, 41.34f, T1, nullptr, nullptr, READ},
  {"RobotYPosMin", SCROLL, "MWIN_TEXBUT_DEFAULT", "Min. Robot Y Pos", 280.09f, 115, 178, 20, T1, "Practice_RobotYPosMin", nullptr, READ},
  {"RobotYPosMax", SCROLL, "MWIN_TEXBUT_DEFAULT", "Max. Robot Y Pos", 280.09f, 135, 178, 20, T1, "Practice_RobotYPosMax", nullptr, READ},
  {"ShotSmash", CHECKBOX, "MWIN_TEXBUT_DEFAULT", "Smash", 510.28f, 65, 79.63f, 20, S(1, 1, 1, 0.7f, 0.9f, 0.9f, ALIGN_L), "SMASH", nullptr, READ},
  {"ShotFast", CHECKBOX, "MWIN_TEXBUT_DEFAULT", "Fast", 510.28f, 85, 79.63f, 20, S(1, 1, 1, 0.7f, 0.9f, 0.9f, ALIGN_L), "FAST", nullptr, READ},
  {"ShotLob", CHECKBOX, "MWIN_TEXBUT_DEFAULT", "Lob", 510.28f, 105, 79.63f, 20, S(1, 1, 1, 0.7f, 0.9f, 0.9f, ALIGN_L), "LOB", nullptr, READ},
  {"RobotSpeed", SCROLL, "MWIN_TEXBUT_DEFAULT", "Robot Speed", 280.09f, 215, 178, 20, T1, "Practice_RobotSpeed", nullptr, READ},
  {"GameSpeed", SCROLL, "MWIN_TEXBUT_DEFAULT", "Game Speed", 280.09f, 240, 178, 20, T1, "GAME_SPEED", nullptr, READ},
  {"Div3", LABEL, "MenuBottomStripe", " ", 4, 332, 634, 6, T2},
  {"Solo", PUSH, "Start", "Solo Play", 213.5f, 360, 213, 31, T2, "SOLO_PLAY", nullptr, READ},
};
// clang-format on
}  // namespace

// Ties the table to the controller. The rows stand in the order of PracticeW and number 26, as the
// header states; a widget added, removed or moved has to change in the table, the enum and that
// count together. The numbers in a row are x, y, width and height. Each "0" button stands beside a
// pair of sliders and spans both: the one at y 65 is 41.34 high and ends at 106.34, while its
// sliders start at 65 and 85 and end at 105. Moving a pair therefore means moving its button too.
ZORVIK_LAYOUT_SPEC(Practice, rows)
ZORVIK_LAYOUT_CREATE(Practice)
ZORVIK_LAYOUT_REMOVE_VARS(Practice)
