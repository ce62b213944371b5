// CameraCollectionController.cpp - the widget table of the layout "Camera".
#include "CameraCollectionController.h"

namespace
{
using namespace LayoutStyles;

// clang-format off
const LayoutRow rows[] = {
  {"WhichText", LABEL, "MWIN_TEXBUT_NONE", "Cameras For", 4, 51, 95, 16, T3, "CAMERAS_FOR"},
  {"WhichList", LIST, "MWIN_TEXBUT_DEFAULT", "Row 1", 99, 49, 130, 20, T1, nullptr, nullptr, READ},
  {"KeyText", LABEL, "MWIN_TEXBUT_NONE", "Camera", 44, 77, 55, 20, T3, "CAMERA"},
  {"KeyList", LIST, "MWIN_TEXBUT_DEFAULT", "Row 1", 99, 78, 130, 20, T1, nullptr, nullptr, READ},
  {"Default", PUSH, "MWIN_TEXBUT_DEFAULT", "Default", 123, 101, 81, 15, T1, "Cameras_Restore", nullptr, READ},
  {"TypeText", LABEL, "MWIN_TEXBUT_NONE", "Type", 54, 120, 46, 20, T3, "TYPE"},
  {"TypeList", LIST, "MWIN_TEXBUT_DEFAULT", "Row 1", 99, 122, 130, 20, T1, nullptr, nullptr, READ},
  {"FvHorzPos", SCROLL, "MWIN_TEXBUT_DEFAULT", "Horizontal Pos", 17, 167, 200, 16, T1, nullptr, nullptr, READ},
  {"FvVertPos", SCROLL, "MWIN_TEXBUT_DEFAULT", "Vertical Pos", 17, 187, 200, 16, T1, nullptr, nullptr, READ},
  {"FvDistance", SCROLL, "MWIN_TEXBUT_DEFAULT", "Distance", 17, 214, 200, 16, T1, "Cameras_Distance", nullptr, READ},
  {"FvHeight", SCROLL, "MWIN_TEXBUT_DEFAULT", "Height", 17, 234, 200, 16, T1, "HEIGHT", nullptr, READ},
  {"FvSide", SCROLL, "MWIN_TEXBUT_DEFAULT", "Side", 17, 261, 200, 16, T1, "SIDE", nullptr, READ},
  {"FvSideCenter", PUSH, "MWIN_TEXBUT_DEFAULT", "0", 221, 261, 12, 16, T1, nullptr, nullptr, READ},
  {"FvSkew", SCROLL, "MWIN_TEXBUT_DEFAULT", "Skew", 17, 281, 200, 16, T1, nullptr, nullptr, READ},
  {"FvSkewCenter", PUSH, "MWIN_TEXBUT_DEFAULT", "0", 221, 281, 12, 16, T1, nullptr, nullptr, READ},
  {"BvHeight", SCROLL, "MWIN_TEXBUT_DEFAULT", "Height Over Bat", 321, 171, 60, 16, T1, "HEIGHT_OVER_BAT", nullptr, READ},
  {"BvDistance", SCROLL, "MWIN_TEXBUT_DEFAULT", "Distance Behind Bat", 321, 197, 60, 16, T1, "DISTANCE_BEHIND_BAT", nullptr, READ},
  {"BvCatchup", SCROLL, "MWIN_TEXBUT_DEFAULT", "Camera Catchup Rate", 321, 223, 60, 16, T1, "CAMERA_CATCHUP_RATE", nullptr, READ},
  {"BvElevation", SCROLL, "MWIN_TEXBUT_DEFAULT", "Elevation", 321, 249, 60, 16, T1, "ELEVATION", nullptr, READ},
  {"BvFollowOpp", CHECKBOX, "MWIN_TEXBUT_DEFAULT", "Follow Opponent", 321, 275, 60, 16, T1, "FOLLOW_OPPONENT", nullptr, READ},
  {"SvBaseline", SCROLL, "MWIN_TEXBUT_DEFAULT", "Baseline", 392, 171, 60, 14, T1, "BASELINE", nullptr, READ},
  {"SvHeightTo", SCROLL, "MWIN_TEXBUT_DEFAULT", "Height 1", 392, 188, 60, 14, T1, "HEIGHT_1", nullptr, READ},
  {"SvHeightFrom", SCROLL, "MWIN_TEXBUT_DEFAULT", "Height 2", 392, 205, 60, 14, T1, "HEIGHT_2", nullptr, READ},
  {"SvLength", SCROLL, "MWIN_TEXBUT_DEFAULT", "Length", 392, 222, 60, 14, T1, "LENGTH", nullptr, READ},
  {"SvXDistance", SCROLL, "MWIN_TEXBUT_DEFAULT", "X Border", 392, 239, 60, 14, T1, "X_BORDER", nullptr, READ},
  {"SvYDistance", SCROLL, "MWIN_TEXBUT_DEFAULT", "Y Border", 392, 256, 60, 14, T1, "Y_BORDER", nullptr, READ},
  {"SvSmoothness", SCROLL, "MWIN_TEXBUT_DEFAULT", "Smoothness", 392, 273, 60, 14, T1, "SMOOTHNESS", nullptr, READ},
  {"SvFollowOpp", CHECKBOX, "MWIN_TEXBUT_DEFAULT", "Follow Opponent", 392, 290, 60, 14, T1, "FOLLOW_OPPONENT", nullptr, READ},
  {"SvSlide", CHECKBOX, "MWIN_TEXBUT_DEFAULT", "Slide", 392, 307, 60, 14, T1, "SLIDE", nullptr, READ},
  {"RvHeight", SCROLL, "MWIN_TEXBUT_DEFAULT", "Height Over Table", 252, 171, 60, 16, T1, "HEIGHT_OVER_TABLE", nullptr, READ},
  {"RvRadius", SCROLL, "MWIN_TEXBUT_DEFAULT", "Circle Size", 252, 197, 60, 16, T1, "CIRCLE_SIZE", nullptr, READ},
  {"RvSpeed", SCROLL, "MWIN_TEXBUT_DEFAULT", "Speed", 252, 223, 60, 16, T1, "SPEED", nullptr, READ},
  {"FBvBehindBall", CHECKBOX, "MWIN_TEXBUT_DEFAULT", "From Behind Ball", 466, 171, 60, 14, T1, "FROM_BEHIND_BALL", nullptr, READ},
  {"FBvHeight", SCROLL, "MWIN_TEXBUT_DEFAULT", "Height Over Ball", 466, 188, 60, 14, T1, "HEIGHT_OVER_BALL", nullptr, READ},
  {"FBvDistance", SCROLL, "MWIN_TEXBUT_DEFAULT", "Distance Behind Ball", 466, 205, 60, 14, T1, "DISTANCE_BEHIND_BALL", nullptr, READ},
  {"FBvElevation", SCROLL, "MWIN_TEXBUT_DEFAULT", "Elevation", 466, 222, 60, 14, T1, "ELEVATION", nullptr, READ},
  {"FBvStaySide", PUSH, "MWIN_TEXBUT_DEFAULT", "Stay On One Side", 466, 239, 60, 14, T1, "STAY_ON_ONE_SIDE", nullptr, READ},
  {"FBvFromXPos", SCROLL, "MWIN_TEXBUT_DEFAULT", "From X Pos", 466, 256, 60, 14, T1, "FROM_X_POS", nullptr, READ},
  {"FBvFromYPos", SCROLL, "MWIN_TEXBUT_DEFAULT", "From Y Pos", 466, 273, 60, 14, T1, "FROM_Y_POS", nullptr, READ},
  {"FBvFromZPos", SCROLL, "MWIN_TEXBUT_DEFAULT", "From Z Pos", 466, 290, 60, 14, T1, "FROM_Z_POS", nullptr, READ},
  {"FBvCatchup", SCROLL, "MWIN_TEXBUT_DEFAULT", "Camera Catchup Rate", 466, 307, 60, 14, T1, "CAMERA_CATCHUP_RATE", nullptr, READ},
  {"RVvTime", SCROLL, "MWIN_TEXBUT_DEFAULT", "Time Between Changes", 545, 172, 60, 16, T1, "TIME_BETWEEN_CHANGES", nullptr, READ},
  {"RVvCatchup", SCROLL, "MWIN_TEXBUT_DEFAULT", "Camera Catchup Rate", 545, 198, 60, 16, T1, "CAMERA_CATCHUP_RATE", nullptr, READ},
  {"Field", SCROLL, "MWIN_TEXBUT_DEFAULT", "Field of View", 17, 346, 200, 18, T1, "FIELD_OF_VIEW", nullptr, READ},
  {"Aspect", SCROLL, "MWIN_TEXBUT_DEFAULT", "Aspect", 17, 367, 200, 18, T1, "ASPECT", nullptr, READ},
  {"TestBatSpeed", SCROLL, "MWIN_TEXBUT_DEFAULT", "Test Bat Speed", 17, 394, 200, 16, T1, "TEST_BAT_SPEED", nullptr, READ},
  {"TvTop", LABEL, "LineHorz", "", 242, 79, 390, 5, T2, nullptr, nullptr, READ},
  {"TvBottom", LABEL, "LineHorz", "", 242, 377, 390, 5, T2, nullptr, nullptr, READ},
  {"TvLeft", LABEL, "LineVert", "", 241, 81, 5, 299, T2, nullptr, nullptr, READ},
  {"TvRight", LABEL, "LineVert", "", 629, 80, 5, 300, T2, nullptr, nullptr, READ},
  {"FastInfo", LABEL, "Back3", "", 241, 46, 392, 31, T2, nullptr, "Note: Only Stationary cameras available as the graphics mode is set to Fast.", READ},
};
// clang-format on
}  // namespace

// Row order must match the CameraW enumerators in the header: WhichText is row 0 and FastInfo is
// row 50, so Count comes to 51, the number also passed to the class body macro. A widget added in
// just one of these places puts the names after it out of step. With a new row after TypeList, for
// example, FvHorzPos would keep the value 7 while its row moved to 8. The table sits in an unnamed
// namespace, so other layouts can call theirs rows too, and it has to stand above the macro that
// takes it by name.
ZORVIK_LAYOUT_SPEC(Camera, rows)
ZORVIK_LAYOUT_CREATE(Camera)
ZORVIK_LAYOUT_REMOVE_VARS(Camera)
