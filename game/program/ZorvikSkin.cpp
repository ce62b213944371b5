// ZorvikSkin.cpp - the interface skin: texture-button table, layout metrics, interface font and the
// skin's application before the device starts.
//
// Index
//   1. The texture-button table (own buttons, then the standard numbers)
//   2. The layout metrics table
//   3. ZorvikMWinSetupTexturesAndTexButs
//   4. ZorvikMWinSetupSkinMetrics
//   5. ZorvikMWinCreateFontApart
//   6. ZorvikSkinApply
#include "ZorvikSkin.h"

#include "EngDebug.h"
#include "EngFont.h"
#include "EngMain.h"
#include "EngProgram.h"
#include "EngWindow.h"
#include "MWin.h"
#include "MWinFonts.h"
#include "MWinTextures.h"

#include <cstring>

// ================================================================================================
// 1. The texture-button table
// ================================================================================================
// The atlas is a grid of 8 by 8 cells of 0.125: column 0 holds the push-button states top to bottom
// (normal, over, pressed, disabled), column 1 the Stop states, column 2 the Start states, column 3 the
// Option and text-edit states; the big arrows lie in the top row's right half, the window backs in row
// 4, the menu bars and the maker's logo in rows 6 and 7.
namespace
{
// An unset image keeps its place in a row's four states. StateTexture turns the false flag into an
// empty texture id, while the four zeros are still handed on as the rectangle.
constexpr ZorvikSkinImage kNone = {false, 0, 0, 0, 0};
// An unset colour makes the colour loop in ZorvikMWinSetupTexturesAndTexButs skip that state, so
// no colour call is made and the zeros here never reach the toolkit as black.
constexpr ZorvikSkinColour kNoColour = {false, 0, 0, 0, 0};

// Edges are given as fractions of the whole atlas, left and top before right and bottom. One cell
// is 0.125, so Img(0.126f, 0.5005f, 0.25f, 0.624f) covers column 1, row 4. The rectangles are
// mostly pulled in slightly from the cell borders.
constexpr ZorvikSkinImage Img(float l, float t, float r, float b) { return {true, l, t, r, b}; }
// One level for red, green and blue with alpha 1, so a state can be dimmed without tinting it or
// making it transparent. Grey(0.71f) gives 0.71, 0.71, 0.71, 1.
constexpr ZorvikSkinColour Grey(float v) { return {true, v, v, v, 1}; }

// The push button's four states (Go and Main share them).
#define PUSH_STATES                                                                                      \
  {Img(0, 0.002f, 0.1245f, 0.123f), Img(0, 0.127f, 0.124f, 0.248f), Img(0, 0.252f, 0.121f, 0.373f),     \
   Img(0.0005f, 0.3755f, 0.1215f, 0.4995f)}
// The text edit's four states (also the standard choice and panel).
#define EDIT_STATES                                                                                      \
  {Img(0.376f, 0.001f, 0.498f, 0.122f), Img(0.376f, 0.127f, 0.497f, 0.248f),                             \
   Img(0.376f, 0.252f, 0.498f, 0.373f), Img(0.377f, 0.377f, 0.498f, 0.498f)}
// Only state 0 gets an image here. A button that needs its own look when over, pressed or disabled
// must spell out its images instead, as Back3 does for state 3.
#define ONE(l, t, r, b) {Img(l, t, r, b), kNone, kNone, kNone}
// Repeats one rectangle in all four states, for buttons whose states differ by colour alone. A
// changed coordinate then applies to every state at once.
#define ALL(l, t, r, b) {Img(l, t, r, b), Img(l, t, r, b), Img(l, t, r, b), Img(l, t, r, b)}
// For rows whose states need no multiplier: all four entries are unset, so the colour loop makes
// no call for the button.
#define NO_COLOURS {kNoColour, kNoColour, kNoColour, kNoColour}
// A big arrow: one image in every state, told apart by the multipliers (none when the pointer is over).
#define ARROW_COLOURS(n, p, d) {Grey(n), kNoColour, Grey(p), Grey(d)}

// Rows are filled by position: number (-1 for the game's own), name, constant name, four images,
// horizontal then vertical mode, cap and size, three draw extras, four colours. Swapped numbers
// still compile, so check the position when editing. StdOutline is the one row with non-zero
// extras (5, 4.3, 3.4). The constant name may be null only where the number is negative, since it
// is printed for standard rows.
const ZorvikSkinTexBut kTexButs[] = {
  // ---- The game's own texture buttons ----
  {-1, "Back", nullptr, ONE(0.002f, 0.502f, 0.123f, 0.623f), 2, 0.165f, 5.1f, 2, 0.12f, 2.9f, 0, 0, 0, NO_COLOURS},
  {-1, "Back1", nullptr, ONE(0.002f, 0.501f, 0.123f, 0.623f), 2, 0.141f, 4.8f, 2, 0.134f, 3.2f, 0, 0, 0, NO_COLOURS},
  {-1, "Back2", nullptr, ONE(0.126f, 0.5005f, 0.25f, 0.624f), 2, 0.25f, 10, 2, 0.062f, 2.1f, 0, 0, 0, NO_COLOURS},
  {-1, "Back3", nullptr, {Img(0.25f, 0.5f, 0.375f, 0.625f), kNone, kNone, Img(0.3804f, 0.3811f, 0.4925f, 0.4923f)},
   2, 0.057f, 3.6f, 2, 0.043f, 2.3f, 0, 0, 0, NO_COLOURS},
  {-1, "BackTransparent", nullptr, ONE(0.126f, 0.375f, 0.251f, 0.499f), 2, 0.093f, 4.8f, 2, 0.082f, 3.3f, 0, 0, 0,
   NO_COLOURS},
  {-1, "BigArrowDown", nullptr, ALL(0.8757f, 0.002f, 0.9995f, 0.1218f), 0, 0, 0, 0, 0, 0, 0, 0, 0,
   ARROW_COLOURS(0.862f, 0.767f, 0.276f)},
  {-1, "BigArrowDownLeft", nullptr, ALL(0.8742f, 0.1234f, 0.9995f, 0.2475f), 0, 0, 0, 0, 0, 0, 0, 0, 0,
   ARROW_COLOURS(0.877f, 0.726f, 0.295f)},
  {-1, "BigArrowDownRight", nullptr, ALL(0.8742f, 0.2476f, 0.9995f, 0.3738f), 0, 0, 0, 0, 0, 0, 0, 0, 0,
   ARROW_COLOURS(0.859f, 0.729f, 0.282f)},
  {-1, "BigArrowLeft", nullptr, ALL(0.5019f, 0.0005f, 0.6206f, 0.1233f), 0, 0, 0, 0, 0, 0, 0, 0, 0,
   ARROW_COLOURS(0.862f, 0.729f, 0.292f)},
  {-1, "BigArrowRight", nullptr, ALL(0.6274f, 0.0005f, 0.7451f, 0.1233f), 0, 0, 0, 0, 0, 0, 0, 0, 0,
   ARROW_COLOURS(0.856f, 0.742f, 0.286f)},
  {-1, "BigArrowUp", nullptr, ALL(0.7516f, 0.002f, 0.8744f, 0.1218f), 0, 0, 0, 0, 0, 0, 0, 0, 0,
   ARROW_COLOURS(0.83f, 0.751f, 0.273f)},
  {-1, "Black", nullptr, ONE(0.0346f, 0.3965f, 0.0936f, 0.4842f), 2, 0.25f, 10, 2, 0.25f, 10, 0, 0, 0, NO_COLOURS},
  // The lobby's news line lies on this plain black.
  {-1, "Black2", nullptr, ONE(0.0346f, 0.3965f, 0.0936f, 0.4842f), 2, 0.25f, 10, 2, 0.25f, 10, 0, 0, 0, NO_COLOURS},
  {-1, "Go", nullptr, PUSH_STATES, 2, 0.25f, 10, 2, 0.25f, 10, 0, 0, 0, NO_COLOURS},
  {-1, "Green", nullptr, ONE(0.415f, 0.293f, 0.467f, 0.325f), 0, 0, 0, 0, 0, 0, 0, 0, 0, NO_COLOURS},
  {-1, "Hbar2End", nullptr, ONE(0.5913f, 0.4394f, 0.6213f, 0.498f), 0, 0, 0, 0, 0, 0, 0, 0, 0, NO_COLOURS},
  {-1, "Hbar2End2", nullptr, ONE(0.5007f, 0.4394f, 0.5337f, 0.498f), 0, 0, 0, 0, 0, 0, 0, 0, 0, NO_COLOURS},
  {-1, "Hbar2Main", nullptr, ONE(0.5378f, 0.4394f, 0.5872f, 0.498f), 0, 0, 0, 0, 0, 0, 0, 0, 0, NO_COLOURS},
  {-1, "HbarEnd", nullptr, ONE(0.5913f, 0.375f, 0.6213f, 0.4376f), 0, 0, 0, 0, 0, 0, 0, 0, 0, NO_COLOURS},
  {-1, "HbarEnd2", nullptr, ONE(0.5025f, 0.375f, 0.5327f, 0.4376f), 0, 0, 0, 0, 0, 0, 0, 0, 0, NO_COLOURS},
  {-1, "HbarMain", nullptr, ONE(0.5409f, 0.375f, 0.5935f, 0.4376f), 0, 0, 0, 0, 0, 0, 0, 0, 0, NO_COLOURS},
  // The dividers of the network options screen.
  {-1, "HorzLine", nullptr, ONE(0.8735f, 0.876f, 0.9995f, 0.906f), 2, 0.106f, 6.2f, 1, 0.16f, 4, 0, 0, 0, NO_COLOURS},
  {-1, "LineHorz", nullptr, ONE(0.8735f, 0.876f, 0.9995f, 0.906f), 2, 0.106f, 6.2f, 1, 0.16f, 4, 0, 0, 0, NO_COLOURS},
  {-1, "LineVert", nullptr, ONE(0.9695f, 0.7518f, 0.999f, 0.8755f), 1, 0.04f, 5, 2, 0.055f, 2.3f, 0, 0, 0, NO_COLOURS},
  {-1, "Main", nullptr, PUSH_STATES, 2, 0.151f, 4.5f, 2, 0.176f, 3.5f, 0, 0, 0, NO_COLOURS},
  {-1, "MenuBottomStripe", nullptr, ONE(0.753f, 0.94f, 0.997f, 0.998f), 2, 0.151f, 4.1f, 0, 0, 0, 0, 0, 0, NO_COLOURS},
  {-1, "MenuTopBar", nullptr, ONE(0.503f, 0.75f, 0.747f, 0.997f), 2, 0.151f, 4.1f, 1, 0.25f, 0, 0, 0, 0, NO_COLOURS},
  {-1, "MenuTopKrLogo", nullptr, {Img(0.002f, 0.752f, 0.498f, 0.873f), Img(0.002f, 0.877f, 0.498f, 0.998f), kNone, kNone},
   0, 0, 0, 0, 0, 0, 0, 0, 0, NO_COLOURS},
  {-1, "Option", nullptr,
   {Img(0.376f, 0.0005f, 0.4979f, 0.1215f), Img(0.376f, 0.127f, 0.4973f, 0.248f), Img(0.3757f, 0.252f, 0.4979f, 0.373f),
    Img(0.3765f, 0.377f, 0.498f, 0.498f)},
   2, 0.145f, 4.6f, 2, 0.128f, 3.7f, 0, 0, 0, NO_COLOURS},
  {-1, "Start", nullptr,
   {Img(0.252f, 0.001f, 0.373f, 0.124f), Img(0.252f, 0.126f, 0.373f, 0.249f), Img(0.252f, 0.251f, 0.373f, 0.374f),
    Img(0.0005f, 0.3755f, 0.1215f, 0.499f)},
   2, 0.25f, 10, 2, 0.3f, 10, 0, 0, 0, NO_COLOURS},
  {-1, "Stop", nullptr,
   {Img(0.127f, 0.0015f, 0.2485f, 0.124f), Img(0.127f, 0.1255f, 0.2485f, 0.2485f),
    Img(0.127f, 0.2505f, 0.2485f, 0.3735f), Img(0.0005f, 0.3755f, 0.1215f, 0.498f)},
   2, 0.25f, 10, 2, 0.301f, 10, 0, 0, 0, NO_COLOURS},
  {-1, "TutArrow", nullptr,
   {Img(0.256f, 0.381f, 0.372f, 0.497f), kNone, Img(0.25f, 0.381f, 0.372f, 0.497f), Img(0.252f, 0.377f, 0.373f, 0.498f)},
   0, 0, 0, 0, 0, 0, 0, 0, 0, NO_COLOURS},
  {-1, "White", nullptr, ONE(0.776f, 0.9625f, 0.971f, 0.9735f), 0, 0, 0, 0, 0, 0, 0, 0, 0, NO_COLOURS},
  {-1, "Z_FixMWinProb", nullptr, {kNone, kNone, kNone, kNone}, 0, 0, 0, 0, 0, 0, 0, 0, 0, NO_COLOURS},

  // ---- The toolkit's standard texture buttons, by number ----
  {0, "StdWinBack", "MWIN_STD_TEX_WIN_BACK", ONE(0.126f, 0.499f, 0.25f, 0.624f), 2, 0.25f, 10, 2, 0.25f, 10, 0, 0, 0,
   NO_COLOURS},
  {1, "StdWinTitle", "MWIN_STD_TEX_WIN_TITLE", ONE(0.126f, 0.499f, 0.25f, 0.624f), 2, 0.25f, 10, 2, 0.25f, 10, 0, 0, 0,
   NO_COLOURS},
  {2, "StdButtonHide", "MWIN_STD_TEX_BUTTON_HIDE", ONE(0.394f, 0.5f, 0.734f, 0.623f), 2, 0.222f, 7.6f, 0, 0, 0, 0, 0, 0,
   NO_COLOURS},
  {3, "StdButtonBack", "MWIN_STD_TEX_BUTTON_BACK", ONE(0.126f, 0.501f, 0.25f, 0.624f), 2, 0.25f, 10, 2, 0.25f, 10, 0, 0,
   0, NO_COLOURS},
  {4, "StdButtonBack2", "MWIN_STD_TEX_BUTTON_BACK2", ONE(0.25f, 0.5f, 0.375f, 0.625f), 2, 0.25f, 10, 2, 0.25f, 10, 0, 0,
   0, NO_COLOURS},
  {5, "StdLeftArrow", "MWIN_STD_TEX_LEFT_ARROW", ONE(0.503f, 0.255f, 0.619f, 0.371f), 1, 0.179f, 3.8f, 1, 0.083f, 1.2f,
   0, 0, 0, NO_COLOURS},
  {6, "StdRightArrow", "MWIN_STD_TEX_RIGHT_ARROW", ONE(0.629f, 0.253f, 0.747f, 0.369f), 1, 0.179f, 3.8f, 1, 0.083f, 1.2f,
   0, 0, 0, NO_COLOURS},
  {7, "StdUpArrow", "MWIN_STD_TEX_UP_ARROW", ONE(0.75f, 0.129f, 0.868f, 0.243f), 1, 0.179f, 3.8f, 1, 0.083f, 1.2f, 0, 0,
   0, NO_COLOURS},
  {8, "StdDownArrow", "MWIN_STD_TEX_DOWN_ARROW", ONE(0.75f, 0.256f, 0.868f, 0.374f), 1, 0.179f, 3.8f, 1, 0.083f, 1.2f,
   0, 0, 0, NO_COLOURS},
  {9, "StdScrollButton", "MWIN_STD_TEX_SCROLL_BUTTON", ONE(0.749f, 0.395f, 0.874f, 0.482f), 2, 0.246f, 6.6f, 0, 0, 0,
   0, 0, 0, NO_COLOURS},
  {10, "StdScrollBack", "MWIN_STD_TEX_SCROLL_BACK", ONE(0.376f, 0.002f, 0.498f, 0.122f), 2, 0.088f, 2.6f, 2, 0.074f,
   1.8f, 0, 0, 0, NO_COLOURS},
  {11, "StdVScrollButton", "MWIN_STD_TEX_VSCROLL_BUTTON", ONE(0.891f, 0.376f, 0.979f, 0.499f), 1, 0.25f, 10, 2, 0.327f,
   3.5f, 0, 0, 0, NO_COLOURS},
  {12, "StdVScrollBack", "MWIN_STD_TEX_VSCROLL_BACK", ONE(0.759f, 0.503f, 0.869f, 0.62f), 1, 0.097f, 4, 2, 0.1f, 1.9f,
   0, 0, 0, NO_COLOURS},
  {13, "StdListOpenMain", "MWIN_STD_TEX_LIST_OPEN_MAIN", ONE(0.001f, 0.023f, 0.122f, 0.104f), 2, 0.179f, 3.8f, 1,
   0.083f, 1.2f, 0, 0, 0, NO_COLOURS},
  {14, "StdListOpenTop", "MWIN_STD_TEX_LIST_OPEN_TOP", ONE(0.001f, 0.008f, 0.122f, 0.023f), 2, 0.179f, 3.8f, 2, 0.083f,
   1.2f, 0, 0, 0, NO_COLOURS},
  {15, "StdListOpenBot", "MWIN_STD_TEX_LIST_OPEN_BOT", ONE(0.001f, 0.104f, 0.122f, 0.121f), 2, 0.179f, 3.8f, 2, 0.083f,
   1.2f, 0, 0, 0, NO_COLOURS},
  {16, "StdListOpenSel", "MWIN_STD_TEX_LIST_OPEN_SEL", ONE(0.001f, 0.275f, 0.122f, 0.351f), 2, 0.179f, 3.8f, 1, 0.083f,
   1.2f, 0, 0, 0, NO_COLOURS},
  {17, "StdCheckButton", "MWIN_STD_TEX_CHECK_BUTTON", ONE(0.001f, 0.252f, 0.122f, 0.373f), 0, 0, 0, 0, 0, 0, 0, 0, 0,
   NO_COLOURS},
  {18, "StdUnCheckButton", "MWIN_STD_TEX_UNCHECK_BUTTON", ONE(0.002f, 0.002f, 0.123f, 0.123f), 0, 0, 0, 0, 0, 0, 0, 0,
   0, {Grey(0.71f), kNoColour, kNoColour, kNoColour}},
  {19, "StdTabPanelHeading", "MWIN_STD_TEX_TABPANEL_HEADING", ONE(0.517f, 0.756f, 0.735f, 0.974f), 2, 0.189f, 3.9f, 0,
   0, 0, 0, 0, 0, NO_COLOURS},
  {20, "StdTabPanelVertDiv", "MWIN_STD_TEX_TABPANEL_VERT_DIV", ONE(0.97f, 0.751f, 0.999f, 0.874f), 1, 0.04f, 5, 1,
   0.22f, 13, 0, 0, 0, NO_COLOURS},
  {21, "StdTabPanelRowBack1", "MWIN_STD_TEX_TABPANEL_ROW_BACK1", ONE(0.381f, 0.124f, 0.495f, 0.251f), 2, 0.063f, 3.1f,
   2, 0.083f, 1.2f, 0, 0, 0, NO_COLOURS},
  {22, "StdTabPanelRowBack2", "MWIN_STD_TEX_TABPANEL_ROW_BACK2", ONE(0.381f, 0.251f, 0.495f, 0.376f), 2, 0.063f, 3.1f,
   2, 0.083f, 1.2f, 0, 0, 0, NO_COLOURS},
  {23, "StdTabPanelRowSel", "MWIN_STD_TEX_TABPANEL_ROW_SEL", ONE(0.018f, 0.261f, 0.104f, 0.37f), 2, 0.25f, 10, 2, 0.25f,
   10, 0, 0, 0, NO_COLOURS},
  {24, "StdTabPanelRowEmpty", "MWIN_STD_TEX_TABPANEL_ROW_EMPTY", {kNone, kNone, kNone, kNone}, 2, 0.25f, 10, 2, 0.25f,
   10, 0, 0, 0, NO_COLOURS},
  {25, "StdBackHeading", "MWIN_STD_TEX_BACK_HEADING", ONE(0.506f, 0.756f, 0.744f, 0.974f), 2, 0.189f, 3.9f, 0, 0, 0, 0,
   0, 0, NO_COLOURS},
  {26, "StdBackMain", "MWIN_STD_TEX_BACK_MAIN", ONE(0.506f, 0.777f, 0.744f, 0.995f), 2, 0.189f, 3.9f, 2, 0.185f, 3.3f, 0,
   0, 0, NO_COLOURS},
  {27, "StdPushButton", "MWIN_STD_TEX_PUSH_BUTTON",
   {Img(0, 0.002f, 0.124f, 0.123f), Img(0, 0.127f, 0.124f, 0.248f), Img(0, 0.252f, 0.121f, 0.373f),
    Img(0.001f, 0.375f, 0.122f, 0.5f)},
   2, 0.151f, 4.5f, 2, 0.176f, 3.5f, 0, 0, 0, NO_COLOURS},
  {28, "StdTextEdit", "MWIN_STD_TEX_TEXT_EDIT", EDIT_STATES, 2, 0.145f, 4.6f, 2, 0.128f, 3.7f, 0, 0, 0, NO_COLOURS},
  {29, "StdChoice", "MWIN_STD_TEX_CHOICE", EDIT_STATES, 2, 0.145f, 4.6f, 2, 0.128f, 3.7f, 0, 0, 0, NO_COLOURS},
  {30, "StdPanel", "MWIN_STD_TEX_PANEL", EDIT_STATES, 2, 0.145f, 4.6f, 2, 0.128f, 3.7f, 0, 0, 0, NO_COLOURS},
  {31, "StdBlack", "MWIN_STD_TEX_BLACK", ONE(0.502f, 0.127f, 0.623f, 0.249f), 2, 0.254f, 7.5f, 2, 0.248f, 4.9f, 0, 0, 0,
   NO_COLOURS},
  {32, "StdWhite", "MWIN_STD_TEX_WHITE", ONE(0.624f, 0.127f, 0.749f, 0.249f), 2, 0.254f, 7.5f, 2, 0.248f, 4.9f, 0, 0, 0,
   NO_COLOURS},
  {33, "StdProgress", "MWIN_STD_TEX_PROGRESS", ONE(0.749f, 0.395f, 0.874f, 0.482f), 2, 0.246f, 6.6f, 0, 0, 0, 0, 0, 0,
   NO_COLOURS},
  {34, "StdOutline", "MWIN_STD_TEX_OUTLINE", ONE(0.126f, 0.375f, 0.251f, 0.499f), 2, 0.093f, 4.8f, 2, 0.082f, 3.3f, 5,
   4.3f, 3.4f, {{true, 0, 1, 0.81f, 1}, kNoColour, kNoColour, kNoColour}},
};

#undef PUSH_STATES
#undef EDIT_STATES
#undef ONE
#undef ALL
#undef NO_COLOURS
#undef ARROW_COLOURS

// ================================================================================================
// 2. The layout metrics table (Normal is the one a desktop uses)
// ================================================================================================
const ZorvikSkinLayoutMetrics kMetrics[MWIN_NUM_LAYOUTS] = {
  // Normal
  {60, 20, 3, 3, 0, 0, 4.5f, 0, 7.1f, 12, 12, 3, 14, 27.1f, 12.3f, 24.8f, 13.7f, 17, 3, 3, 12, 15.6f, 3, 12, 12, 1, 3},
  // IPhonePortrait
  {60, 45, 3, 6, 2.5f, 1.5f, 10, 0, 2, 30, 30, 3, 27.1f, 75, 40, 30.1f, 42.1f, 30.2f, 3, 3, 23.2f, 25.5f, 5.8f, 25.3f,
   13.5f, 5.7f, 5.2f},
  // IPhoneLandscape
  {60, 50, 3, 6, 1.7f, 1.8f, 5, 0, 6, 30, 30, 3, 35, 45.1f, 40, 40.9f, 42.2f, 49.8f, 3, 3, 16.7f, 32.1f, 3, 18.3f, 14.3f,
   3.6f, 5},
  // IPadPortrait
  {60, 30, 3, 3, 1.6f, 1, 7, 0, 6.6f, 25, 20, 3, 20, 44.3f, 28.9f, 40.1f, 30.1f, 20.7f, 3, 3, 20.6f, 16.1f, 5, 17.3f,
   9.8f, 4.1f, 5.7f},
  // IPadLandscape
  {60, 35, 3, 3, 1.4f, 1.5f, 5, 0, 6, 20, 20, 3, 25, 45.1f, 20, 30.2f, 22, 30.1f, 3, 3, 16, 32.5f, 3, 13.6f, 11.2f, 3.3f,
   5.1f},
};

// The id returned for a set image must be the one ZorvikMWinSetupTexturesAndTexButs passes to
// AddTexture, which is why both use the same constant.
const char* StateTexture(const ZorvikSkinImage& image) { return image.set ? ZORVIK_SKIN_TEXTURE_ID : ""; }

// Adds the button with its four state images (AddStandardTextureButton when it has a number).
bool AddButton(MWinTextures* t, const ZorvikSkinTexBut& b)
{
  // The index is the button state in the order normal, over, pressed, disabled, the same order the
  // colours use. The calls below write out states 0 to 3 by hand, so a further state would need
  // its arguments added in both.
  const ZorvikSkinImage* s = b.images;
  // The test is for a negative number because 0 is a real standard number (StdWinBack). This call
  // reports success by a non-null result, which the comparison turns into the bool that the caller
  // expects.
  if (b.standard < 0)
    return t->AddTextureButton(b.name, StateTexture(s[0]), s[0].left, s[0].top, s[0].right, s[0].bottom,
                               StateTexture(s[1]), s[1].left, s[1].top, s[1].right, s[1].bottom, StateTexture(s[2]),
                               s[2].left, s[2].top, s[2].right, s[2].bottom, StateTexture(s[3]), s[3].left, s[3].top,
                               s[3].right, s[3].bottom) != nullptr;
  // The standard call takes the slot number as well as the name. Both matter later: draw style and
  // extras are set by name, colours of standard buttons by number.
  return t->AddStandardTextureButton(b.standard, b.name, StateTexture(s[0]), s[0].left, s[0].top, s[0].right,
                                     s[0].bottom, StateTexture(s[1]), s[1].left, s[1].top, s[1].right, s[1].bottom,
                                     StateTexture(s[2]), s[2].left, s[2].top, s[2].right, s[2].bottom,
                                     StateTexture(s[3]), s[3].left, s[3].top, s[3].right, s[3].bottom) != 0;
}
}  // namespace

// Both spans look at constant arrays that live as long as the program, so a caller may keep them.
// Their length comes from the array, so a new button row is included without a count to update.
std::span<const ZorvikSkinTexBut> ZorvikSkinTexButs() { return kTexButs; }
std::span<const ZorvikSkinLayoutMetrics> ZorvikSkinMetrics() { return kMetrics; }

// ================================================================================================
// 3. ZorvikMWinSetupTexturesAndTexButs
// ================================================================================================
char ZorvikMWinSetupTexturesAndTexButs(MWin* mwin)
{
  if (!mwin)
  {
    DebugError(ENG_FN, "No mwinp");
    return 0;
  }
  // The texture store is fetched once and used for the atlas and for all rows. Without it nothing
  // can be registered, so this is the second and last early return; later failures are only
  // recorded.
  MWinTextures* t = mwin->GetTextures();
  if (!t)
  {
    DebugError(ENG_FN, "No mwin textures");
    return 0;
  }
  // Failures below clear this flag and write to the log, but the work goes on, so one bad button
  // does not cost the interface the remaining ones. Nothing sets the flag back to 1.
  char ok = 1;
  // The atlas is registered before the buttons because their images refer to it by id. If it
  // fails, the loop still runs and the function ends with 0.
  if (!t->AddTexture(ZORVIK_SKIN_TEXTURE_ID, ZORVIK_SKIN_ATLAS_FILE, 1, 2))
  {
    DebugError(ENG_FN, "Could not load texture <%s>", ZORVIK_SKIN_ATLAS_FILE);
    ok = 0;
  }
  // The steps of a row depend on their order: a standard slot is cleared, the button is added, and
  // only then are style, extras and colours set on it. When adding fails, the later calls are
  // still made for that name, so a single bad row can leave several lines in the log.
  for (const ZorvikSkinTexBut& b : kTexButs)
  {
    // Decides three things for the row: whether an old slot is removed first, which colour call is
    // used, and how most of the log lines are worded.
    const bool standard = b.standard >= 0;
    if (standard)
      t->RemoveStandardTextureButton(b.standard);  // an empty slot is fine: nothing to redefine
    if (!AddButton(t, b))
    {
      DebugError(ENG_FN, standard ? "Could not load standard texbut <%s>" : "Could not load texbut <%s>", b.name);
      ok = 0;
    }
    // Standard buttons are addressed by name here too, so the name must be exactly the one
    // AddButton registered. Two rows sharing a name would both aim their style at that same name.
    if (!t->SetTexButDrawStyle(b.name, b.horzMode, b.horzCap, b.horzSize, b.vertMode, b.vertCap, b.vertSize))
    {
      DebugError(ENG_FN, standard ? "Could not set standard texbut draw style <%s>" : "Could not set texbut draw style <%s>",
                 b.name);
      ok = 0;
    }
    // Called for rows with zero extras as well, so the table states the extras of each button
    // rather than leaving them to the toolkit.
    if (!t->SetTexButDrawExtra(b.name, b.extraWidth, b.extraUp, b.extraDown))
    {
      DebugError(ENG_FN, "Could not set texbut draw extra <%s>", b.name);
      ok = 0;
    }
    // Colours follow the state order of the images. For BigArrowDown, state 0 gets grey 0.862,
    // state 1 is skipped, state 2 gets 0.767 and state 3 gets 0.276.
    for (int state = 0; state < MWIN_NUM_TEXTURE_STATES; ++state)
    {
      const ZorvikSkinColour& c = b.colours[state];
      // Skipping leaves the state with whatever colour it had after the button was added, and it
      // does not count as a failure.
      if (!c.set)
        continue;
      const char done = standard ? t->SetStandardTexButStateColour(b.standard, state, c.red, c.green, c.blue, c.alpha)
                                 : t->SetTexButStateColour(b.name, state, c.red, c.green, c.blue, c.alpha);
      if (!done)
      {
        // The constant name is null in the game's own rows, so it may be printed only in the
        // standard branch; the other branch uses the button name, which each row has.
        if (standard)
          DebugError(ENG_FN, "Could not set standard texbut colour <%s>", b.constantName);
        else
          DebugError(ENG_FN, "Could not set colour <%s>", b.name);
        ok = 0;
      }
    }
  }
  // The result is 1 only when the atlas and each step of each row succeeded. A 0 therefore means
  // that something is missing, not that nothing was set up.
  return ok;
}

// ================================================================================================
// 4. ZorvikMWinSetupSkinMetrics
// ================================================================================================
char ZorvikMWinSetupSkinMetrics(MWin* mwin)
{
  if (!mwin)
  {
    DebugError(ENG_FN, "No mwinp");
    return 0;
  }
  // The settings are read, changed in a local copy and written back whole. Reading first matters:
  // fields not assigned below, such as choiceTextMargin, go back with the values they had.
  _MWinSettings settings;
  mwin->GetSettings(&settings);
  // Every new button shrinks its text to fit; segmented buttons highlight the segment under the pointer.
  settings.general.shrinkToFit = 1;
  settings.general.choiceHighlight = 0;
  // The loop index serves both arrays, so the rows of kMetrics must stand in the toolkit's layout
  // numbering. The table is sized by MWIN_NUM_LAYOUTS: a surplus row would not compile, but a
  // missing one would be filled with zeros and copied without any complaint.
  for (int i = 0; i < MWIN_NUM_LAYOUTS; ++i)
  {
    // The copy goes field by field because the two structures name things differently;
    // barThickness, for instance, becomes hScrollHeight. A field added to the metrics needs a
    // value at the same position in all five rows and an assignment here, otherwise it has no
    // effect.
    const ZorvikSkinLayoutMetrics& m = kMetrics[i];
    _MWinLayoutSettings& l = settings.layouts[i];
    l.defaultButtonWidth = m.defaultButtonWidth;
    l.defaultButtonHeight = m.defaultButtonHeight;
    l.field9 = m.afterDefaultHeight1;
    l.field10 = m.afterDefaultHeight2;
    l.fontScaleX = m.fontScaleX;
    l.fontScaleY = m.fontScaleY;
    // The skin's text edit inset is stored in the toolkit's list text margin, so look for its
    // effect under that name when changing the number.
    l.listTextMargin = m.textEditInset;
    l.field18 = m.afterTextEditInset;
    l.panelTextMargin = m.tabPanelMetric;
    l.arrowWidth = m.arrowSize;
    l.arrowHeight = m.arrowHeight;
    l.arrowInset = m.arrowMargin;
    l.hScrollHeight = m.barThickness;
    l.hScrollThumbWidth = m.hScrollThumb;
    l.vScrollWidth = m.vScrollWidth;
    l.vScrollThumbLength = m.vScrollThumb;
    l.panelScrollWidth = m.scrollStripWidth;
    l.panelScrollMinThumb = m.afterScrollStrip;
    l.hScrollTrackInset = m.hTrackMargin;
    l.vScrollTrackInset = m.vTrackMargin;
    l.listArrowWidth = m.listArrowWidth;
    l.listArrowHeight = m.listArrowHeight;
    l.listArrowMargin = m.listArrowMargin;
    l.checkboxWidth = m.checkboxWidth;
    l.checkboxHeight = m.checkboxHeight;
    l.checkboxGap = m.checkboxGap;
    l.checkboxMargin = m.checkboxMargin;
  }
  // The changes take effect only through this call, since everything above worked on the local
  // copy. Its outcome is not examined: once there is a manager, the function returns 1.
  mwin->SetSettings(&settings);
  return 1;
}

// ================================================================================================
// 5. ZorvikMWinCreateFontApart
// ================================================================================================
char ZorvikMWinCreateFontApart(int fontNumber, const char* fontFile, EngFont* font, float extraSpacing)
{
  // A missing font object, or a null or empty file name, gives 0 without a log line, unlike the
  // failures below. The pointer is tested before its first character is read.
  if (!font || !fontFile || !fontFile[0])
    return 0;
  // Font 0 is the only one this skin can make. Any other number is logged and refused before the
  // font object is touched.
  if (fontNumber != 0)
  {
    DebugError(ENG_FN, "Bad font number %d", fontNumber);
    return 0;
  }
  // A soft shadow below and to the right of every glyph keeps texts readable over the 3-D scene.
  _EngFontGlyphEffects effects;
  // Clearing the structure first means that effects not named below are zero rather than leftover
  // stack contents. This relies on it staying a plain structure without members that need
  // construction.
  memset(&effects, 0, sizeof(effects));
  effects.margin = 2;
  effects.shadowOffsetX = 7;
  effects.shadowOffsetY = 6;
  effects.shadowColour = 0;
  effects.shadowAlpha = 0.766f;
  effects.blurPassesColour = 3;
  effects.blurPassesAlpha = 2;
  // Set before CreateFromFontFile so that the effects are already in place when the font is
  // created. If creation then fails, the font object has still been given these effects.
  font->SetGlyphEffects(&effects);
  // The caller's extra spacing is added to the base of 1.702: 0 keeps the base, 0.5 gives 2.202,
  // and a negative value brings it below the base.
  if (!font->CreateFromFontFile(fontFile, 1, 144, 32, 32, 254, nullptr, 0, 0.16f, 0.205f, 1.702f + extraSpacing, 6.747f,
                                0, 0, 0, 0, 1))
  {
    DebugError(ENG_FN, "EngFont::Create failed <Main>");
    return 0;
  }
  return 1;
}

// ================================================================================================
// 6. ZorvikSkinApply
// ================================================================================================
char ZorvikSkinApply(MWin* mwin, EngFont* font, char useTextureCursor)
{
  if (!mwin)
  {
    DebugError(ENG_FN, "No mwinp");
    return 0;
  }
  // Each step is joined with &=, which always evaluates its right side, so later steps run even
  // after an earlier one failed. The operands must be exactly 0 or 1: a success value of 2 would
  // turn 1 & 2 into 0, hence the "? 1 : 0" on the toolkit calls.
  char ok = 1;
  // The program or its main window may be absent. The window pointer is then null and the cursor
  // step is left out without making the result 0.
  EngProgram* program = EngMainGetProgram();
  EngWindow* window = program ? program->GetMainWindow() : nullptr;
  if (window && useTextureCursor)
    ok &= window->SetupTextureCursor_PC(ZORVIK_SKIN_CURSOR_FILE, 2, 2, 14, 20, 1, 0, 0) ? 1 : 0;
  // This comes before the popup style at the end, which refers to the buttons Back2 and Main that
  // are registered here.
  ok &= ZorvikMWinSetupTexturesAndTexButs(mwin);
  // Without a font, or without the manager's font store, the step is skipped and still counts as
  // success. The call returns a number where 0 is valid and only a negative one means failure, so
  // it must not be tested as true or false.
  if (font && mwin->GetFonts())
    ok &= mwin->GetFonts()->AddUserFontPointer(ZORVIK_SKIN_FONT_ID, font) >= 0 ? 1 : 0;
  ok &= ZorvikMWinSetupSkinMetrics(mwin);

  // The game's own interface habits: a pointer move alone changes neither the active collection nor
  // the current window, disabled texts are faint, and choices keep a wider text margin.
  _MWinSettings settings;
  // Read again here because ZorvikMWinSetupSkinMetrics has just written its own values. A copy
  // taken before that call would undo the metrics when written back.
  mwin->GetSettings(&settings);
  settings.general.collectionUnderPointer = 0;
  settings.general.windowUnderPointer = 0;
  settings.general.disabledTextAlpha = 0.3f;
  // Only layout 0, the Normal one, gets this margin; the other layouts keep theirs. The value is
  // set here because the metrics table has no field for it.
  settings.layouts[0].choiceTextMargin = 7;
  mwin->SetSettings(&settings);

  // The names must match rows of kTexButs, so renaming Back2 or Main there means changing them
  // here as well. Nothing from this call enters the result.
  mwin->PopupSetStyle("Back2", "Back2", "Main", "Main", "Main", 1, 1, 1, 0.7f, 1.2f, 1.2f, 1, 1, 1, 0.7f, 1.3f, 1.3f, 1);
  // A 1 means that no attempted step failed; it does not show whether the cursor or the font step
  // was skipped.
  return ok;
}
