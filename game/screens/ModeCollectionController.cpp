// ModeCollectionController.cpp - the widget table of the layout "Mode".
#include "ModeCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"LocationBorder", LABEL, "Back2", "", 146, 103, 349, 275, T6},
  {"ModeText", LABEL, "MWIN_TEXBUT_NONE", "Control Mode:", 155, 129, 162, 20, T7, nullptr, nullptr, READ},
  {"Mode", LIST, "Option", "Row 1", 323, 129, 160, 20, T2, nullptr, nullptr, READ},
  {"Test", PUSH, "Start", "Do Unset Mode Test", 187, 325, 266, 27, T2, nullptr, nullptr, READ},
  {"ModeDetailsTitle", LABEL, "MWIN_TEXBUT_NONE", "Unset Control Mode Settings", 146, 170, 349, 25, T15, nullptr, nullptr, READ},
  {"BatMovementText", LABEL, "MWIN_TEXBUT_NONE", "Bat Movement:", 155, 209, 184, 20, T7, "Mode_BatMovement"},
  {"ShotSelectText", LABEL, "MWIN_TEXBUT_NONE", "Shot Type Selection:", 155, 231, 184, 20, T7, "Mode_ShotTypeSelection"},
  {"PowerText", LABEL, "MWIN_TEXBUT_NONE", "Shot Direction:", 155, 253, 184, 20, T7, "Mode_ShotDirection"},
  {"SpinText", LABEL, "MWIN_TEXBUT_NONE", "Shot Spin:", 155, 279, 184, 20, T7, "Mode_ShotSpin"},
  {"BatMovement", LABEL, "MWIN_TEXBUT_NONE", "Unset", 348, 209, 136, 20, T17, nullptr, nullptr, READ},
  {"ShotSelect", LABEL, "MWIN_TEXBUT_NONE", "Unset", 348, 231, 136, 20, T17, nullptr, nullptr, READ},
  {"ShotPower", LABEL, "MWIN_TEXBUT_NONE", "Unset", 348, 253, 136, 20, T17, nullptr, nullptr, READ},
  {"ShotSpin", LABEL, "MWIN_TEXBUT_NONE", "Unset", 348, 279, 136, 20, T17, nullptr, nullptr, READ},
  {"TrackPadInfo", PUSH, "MWIN_TEXBUT_DEFAULT", "Trackpad Information", 220, 440, 200, 22, T2, "Mode_TrackPadInfo", nullptr, READ},
  {"NewUserMsg2", SCRIPT, "Back2", "You start off with the \"Beginner\" control mode.\n\nPress the tutorial button to continue.", 146, 50, 349, 50, T2, "Mode_StartBeginnerControlModeMessage", nullptr, READ},
  {"NewUserMsg4", SCRIPT, "Back2", "The other control modes are a lot more difficult, and should only be tried after you have mastered the beginner control mode.\n\nPress \"Back\" to return to the main menu and start playing the game.", 90, 38, 460, 64, T2, "Mode_OtherControlModesMessage", nullptr, READ},
  {"TutArrow2", LABEL, "TutArrow", "", 440, 301, 33, 41, T2, nullptr, nullptr, READ},
};
// clang-format on
}  // namespace

// The table and the enum ModeW are tied together by position alone, so a row inserted, removed or
// moved here needs the same change there and, if the number of rows changes, in the 17 given to
// ZORVIK_LAYOUT_BODY. Counting from 0, "Test" is row 3 and ModeW::Test is 3; "TutArrow2" is row
// 16, which makes Count 17. A swap of two rows would still compile, but the enum names would then
// stand for the wrong widgets. Each setting has a caption and a value label with the same y: the
// captions end at 155 + 184 = 339 and the values begin at 348.
ZORVIK_LAYOUT_SPEC(Mode, rows)
ZORVIK_LAYOUT_CREATE(Mode)
ZORVIK_LAYOUT_REMOVE_VARS(Mode)
