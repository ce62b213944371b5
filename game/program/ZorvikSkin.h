// ZorvikSkin.h - the interface skin: everything the toolkit is given so that its windows and buttons
// look like this game.
//
// One texture atlas ("ZorvikButtons", Data/Main/1210.dat, an 8 by 8 grid of cells made by the data
// generator), the sixty-seven texture buttons drawn from it (thirty-two of the game's own, looked up by
// name from the layouts, and the toolkit's thirty-five standard ones, looked up by number), the
// interface font, and the size metrics of the five base layouts. The toolkit has no look of its own:
// until ZorvikMWinSetupTexturesAndTexButs has run, no texture and no standard texture button exists.
//
// The tables are data: one row per texture button, in definition order (own buttons first, then the
// standard numbers 0..34). Tests compare them with the skin's definition and with the atlas pixels.
#pragma once

#include "EngTypes.h"

#include <span>

class EngFont;
class MWin;

// The atlas every texture button of the skin is drawn from.
constexpr const char* ZORVIK_SKIN_TEXTURE_ID = "ZorvikButtons";
constexpr const char* ZORVIK_SKIN_ATLAS_FILE = "Data/Main/1210.dat";
// The pointer picture (drawn 14 by 20 interface units, hot spot at its top left).
constexpr const char* ZORVIK_SKIN_CURSOR_FILE = "Data/Main/1245.tga";
// The interface font and the id the layouts name it by.
constexpr const char* ZORVIK_SKIN_FONT_FILE = "Data/Main/VeraBd.ttf";
constexpr const char* ZORVIK_SKIN_FONT_ID = "Main";

// One state image of a texture button: a rectangle of the atlas (left, top, right, bottom, fractions of
// its size, (0, 0) top left); absent states are drawn with the normal image.
struct ZorvikSkinImage
{
  bool set;
  float left, top, right, bottom;
};

// A colour multiplier of one state (absent: the image unchanged).
struct ZorvikSkinColour
{
  bool set;
  float red, green, blue, alpha;
};

// One texture button of the skin.
struct ZorvikSkinTexBut
{
  int standard;             // standard number 0..34, -1 for the game's own buttons
  const char* name;         // the id layouts and the toolkit find it by
  const char* constantName; // the standard number's constant, named in the colour failure message
  ZorvikSkinImage images[4];  // normal, mouse over, pressed, disabled
  int horzMode;             // 2: ends of horzCap fraction drawn horzSize units long, middle stretched
  float horzCap, horzSize;
  int vertMode;
  float vertCap, vertSize;
  float extraWidth, extraUp, extraDown;  // the drawn rectangle grows by these
  ZorvikSkinColour colours[4];
};

// The skin's values of one base layout record (640 by 480 units where they are lengths).
struct ZorvikSkinLayoutMetrics
{
  float defaultButtonWidth, defaultButtonHeight;
  float afterDefaultHeight1, afterDefaultHeight2;
  float fontScaleX, fontScaleY;
  float textEditInset, afterTextEditInset;
  float tabPanelMetric;
  float arrowSize, arrowHeight, arrowMargin;
  float barThickness, hScrollThumb;
  float vScrollWidth, vScrollThumb;
  float scrollStripWidth, afterScrollStrip;
  float hTrackMargin, vTrackMargin;
  float listArrowWidth, listArrowHeight, listArrowMargin;
  float checkboxWidth, checkboxHeight, checkboxGap, checkboxMargin;
};

// The texture buttons in definition order: the 32 own ones, then standard numbers 0..34.
std::span<const ZorvikSkinTexBut> ZorvikSkinTexButs();
// The metrics of the five base layouts (Normal, IPhonePortrait, IPhoneLandscape, IPadPortrait,
// IPadLandscape).
std::span<const ZorvikSkinLayoutMetrics> ZorvikSkinMetrics();

// Registers the atlas and defines every texture button of the skin. A null toolkit ("No mwinp") or one
// without its texture store ("No mwin textures") fails at once; any other failing step is logged and
// clears the result, and the remaining steps still run. Standard slots are cleared before they are
// defined, so running the set-up again redefines them.
char ZorvikMWinSetupTexturesAndTexButs(MWin* mwin);
// Writes the game's general flags and the metrics table into the toolkit's settings block; 0 for a null
// toolkit.
char ZorvikMWinSetupSkinMetrics(MWin* mwin);
// Creates the interface font (font number 0 only) from a TrueType file; extraSpacing adds to the line
// offset. False without a message for a null font or file name.
char ZorvikMWinCreateFontApart(int fontNumber, const char* fontFile, EngFont* font, float extraSpacing);

// The skin as the game applies it before the device starts: the texture pointer (when useTextureCursor
// and the window exists), the texture buttons, the interface font under "Main" (when font is given),
// the metrics, the game's changes to the toolkit's general settings, and the popups' looks. False when
// a step failed (each failure is logged; the steps after it still run).
char ZorvikSkinApply(MWin* mwin, EngFont* font, char useTextureCursor);
