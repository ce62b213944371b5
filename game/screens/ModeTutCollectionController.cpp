// ModeTutCollectionController.cpp - the widget table of the layout "ModeTut".
#include "ModeTutCollectionController.h"

namespace
{
using namespace LayoutStyles;

// The step captions lie over the grey step pictures and are dimmed with every step but the current one:
// pale yellow at full strength stays readable on both.
constexpr LayoutStyle kCaption = S(1, 0.95f, 0.7f, 1, 1, 1, ALIGN_C);

// clang-format off
const LayoutRow rows[] = {
  {"Begin", PUSH, "Start", "Start", 320, 376, 95, 33, T2, "START", nullptr, READ},
  {"LineLeft", LABEL, "LineVert", "", 55, 91, 5, 275, T6, nullptr, nullptr, READ},
  {"LineRight", LABEL, "LineVert", "", 410, 91, 5, 275, T6, nullptr, nullptr, READ},
  {"LineTop", LABEL, "LineHorz", "", 55, 91, 360, 5, T6, nullptr, nullptr, READ},
  {"LineBot", LABEL, "LineHorz", "", 55, 362, 360, 5, T6, nullptr, nullptr, READ},
  {"Pic1", LABEL, "MWIN_TEXBUT_NONE", "", 495, 56, 110, 65, T6, nullptr, nullptr, READ},
  {"Pic2", LABEL, "MWIN_TEXBUT_NONE", "", 495, 125, 110, 65, T6},
  {"Pic3", LABEL, "MWIN_TEXBUT_NONE", "", 495, 195, 110, 65, T6},
  {"Pic4", LABEL, "MWIN_TEXBUT_NONE", "", 495, 265, 110, 65, T6},
  {"Pic5", LABEL, "MWIN_TEXBUT_NONE", "", 495, 335, 110, 65, T6, nullptr, nullptr, READ},
  {"Text1", LABEL, "MWIN_TEXBUT_NONE", "1.", 460, 56, 32, 65, T8, nullptr, nullptr, READ},
  {"Text2", LABEL, "MWIN_TEXBUT_NONE", "2.", 460, 125, 32, 65, T8},
  {"Text3", LABEL, "MWIN_TEXBUT_NONE", "3.", 460, 195, 32, 65, T8},
  {"Text4", LABEL, "MWIN_TEXBUT_NONE", "4.", 460, 265, 32, 65, T8},
  {"Text5", LABEL, "MWIN_TEXBUT_NONE", "5.", 460, 335, 32, 65, T8},
  {"Info1", LABEL, "MWIN_TEXBUT_NONE", "Info 1", 500, 104, 100, 10, kCaption, nullptr, nullptr, READ},
  {"Info2", LABEL, "MWIN_TEXBUT_NONE", "Info 2", 500, 174, 100, 10, kCaption},
  {"Info3", LABEL, "MWIN_TEXBUT_NONE", "Info 3", 500, 244, 100, 10, kCaption},
  {"Info4", LABEL, "MWIN_TEXBUT_NONE", "Info 4", 500, 314, 100, 10, kCaption},
  {"Info5", LABEL, "MWIN_TEXBUT_NONE", "Info 5", 500, 384, 100, 10, kCaption},
  {"StopText", LABEL, "MWIN_TEXBUT_NONE", "Press Escape to Stop", 60, 380, 350, 24, S(0.8f, 0.3f, 0.3f, 1, 1, 1, ALIGN_C), "ModeTut_PressEscapeToStop", nullptr, READ},
  {"ShotType", CHOICE, "Option", "unset", 55, 53, 360, 24, T2, nullptr, nullptr, READ},
  {"SpeedText", LABEL, "MWIN_TEXBUT_NONE", "Speed", 55, 380, 60, 24, T7, "SPEED", nullptr, READ},
  {"Speed", LIST, "Option", "Row 1", 115, 380, 85, 24, T2, nullptr, nullptr, READ},
  {"ShotTypeText", PUSH, "MWIN_TEXBUT_NONE", "SHOT TYPE: UNSET", 55, 53, 360, 24, S(0.99f, 0.93f, 0.21f, 0.8f, 1.3f, 1.3f, ALIGN_C), nullptr, nullptr, READ},
  {"Passed1", LABEL, "MWIN_TEXBUT_NONE", "", 435, 56, 20, 65, T8, nullptr, nullptr, READ},
  {"Passed2", LABEL, "MWIN_TEXBUT_NONE", "", 435, 125, 20, 65, T8},
  {"Passed3", LABEL, "MWIN_TEXBUT_NONE", "", 435, 195, 20, 65, T8},
  {"Passed4", LABEL, "MWIN_TEXBUT_NONE", "", 435, 265, 20, 65, T8},
  {"Passed5", LABEL, "MWIN_TEXBUT_NONE", "", 435, 335, 20, 65, T8},
  {"HoldDownButton", LABEL, "MWIN_TEXBUT_NONE", "Hold down the button(s) !", 77, 335, 315, 24, S(1, 0, 0, 1, 1, 1, ALIGN_C), "ModeTut_HoldDownButton", nullptr, READ},
  {"NewUserMsg3", SCRIPT, "Back2", "Control mode instructions are shown here.\n\n\nThey can have two or three lines.\n\n\nPress the \"Start\" button to begin.", 65, 185, 340, 110, T2, nullptr, nullptr, READ},
  {"NewUserProgressBg", LABEL, "Back3", "", 495, 240, 115, 52, T2, nullptr, nullptr, READ},
  {"NewUserProgress1", LABEL, "Start", "", 500, 250, 30, 35, T2, nullptr, nullptr, READ},
  {"NewUserProgress2", LABEL, "Start", "", 535, 250, 30, 35, T2, nullptr, nullptr, READ},
  {"NewUserProgress3", LABEL, "Stop", "", 570, 250, 30, 35, T2, nullptr, nullptr, READ},
  {"TutArrow3", PUSH, "TutArrow", "", 405, 352, 33, 41, S(1, 1, 1, 0.86f, 1, 1, ALIGN_C), nullptr, nullptr, READ},
  {"Key1", LABEL, "Back3", "Q", 575, 58, 26, 24, T12, nullptr, nullptr, READ},
  {"Key2", LABEL, "Back3", "Q", 575, 128, 26, 24, T12},
  {"Key3", LABEL, "Back3", "Q", 575, 198, 26, 24, T12},
  {"Key4", LABEL, "Back3", "Q", 575, 268, 26, 24, T12},
  {"Key5", LABEL, "Back3", "Q", 575, 338, 26, 24, T12},
};
// clang-format on
}  // namespace

// Row order must follow ModeTutW: "Pic1" is row 5, "ShotTypeText" row 24 and "Key5" row 41, so
// Count is 42, the number in ZORVIK_LAYOUT_BODY. The five steps are runs of five consecutive rows
// (Pic, Text, Info, Passed, Key), so a step's widget is the run's first index plus step - 1; step
// 3's picture is 5 + 2 = 7. Keep each run whole and in step order. Some rectangles coincide:
// "ShotType" and "ShotTypeText" both fill 360 x 24 at (55, 53), and "StopText" crosses
// "SpeedText", "Speed" and "Begin", so they cover one another if shown together.
ZORVIK_LAYOUT_SPEC(ModeTut, rows)
ZORVIK_LAYOUT_CREATE(ModeTut)
ZORVIK_LAYOUT_REMOVE_VARS(ModeTut)
