// MWinTypes.h - the plain records, numbers and id helpers the whole interface toolkit shares.
//
// Interface coordinates are 640 by 480 units whatever the window size. Collections, windows and buttons
// are found by ids of at most 31 characters (32-byte fields); work deferred past a callback keeps ids
// and looks the object up again before use.
#pragma once

#include "EngTypes.h"

#include <cstddef>

class MWin;
class MWinButton;
class MWinCollection;
class MWinCollectionController;
class MWinDesktop;
class MWinGroup;
class MWinScreens;
class MWinWindow;
class EngTexture;
class Game;

constexpr int MWIN_ID_SIZE = 32;
constexpr int MWIN_NUM_LAYOUTS = 5;
constexpr float MWIN_VIRTUAL_WIDTH = 640.0f;
constexpr float MWIN_VIRTUAL_HEIGHT = 480.0f;

// Texture-button and font ids with a fixed meaning (never stored in the texture store or font table).
#define MWIN_TEXBUT_DEFAULT "MWIN_TEXBUT_DEFAULT"
#define MWIN_TEXBUT_NONE "MWIN_TEXBUT_NONE"
#define MWIN_FONT_DEFAULT "MWIN_FONT_DEFAULT"
#define MWIN_FONT_NONE "MWIN_FONT_NONE"

// Windows virtual-key codes the toolkit acts on (the platform layer delivers these codes).
enum _MWinKey
{
  MWIN_KEY_BACKSPACE = 8,
  MWIN_KEY_TAB = 9,
  MWIN_KEY_ENTER = 13,
  MWIN_KEY_SHIFT = 16,
  MWIN_KEY_CONTROL = 17,
  MWIN_KEY_ALT = 18,
  MWIN_KEY_ESCAPE = 27,
  MWIN_KEY_SPACE = 32,
};

enum _MWinButtonType
{
  MWIN_BUTTON_TITLEBAR = 0,  // a window's own hide and extra buttons
  MWIN_BUTTON_PUSH = 1,
  MWIN_BUTTON_LABEL = 2,
  MWIN_BUTTON_TEXTEDIT = 3,
  MWIN_BUTTON_HORZ_SCROLLBAR = 4,
  MWIN_BUTTON_VERT_SCROLLBAR = 5,
  MWIN_BUTTON_PLAIN6 = 6,
  MWIN_BUTTON_LIST = 7,
  MWIN_BUTTON_CHECKBOX = 8,
  MWIN_BUTTON_CHOICE = 9,
  MWIN_BUTTON_PANEL = 10,
  MWIN_BUTTON_COLOUR = 11,
  MWIN_BUTTON_PICTURE = 12,
  MWIN_BUTTON_UNUSED13 = 13,
  MWIN_BUTTON_SCRIPT = 14,
  MWIN_BUTTON_TABPANEL = 15,
  MWIN_BUTTON_RANGE_SLIDER = 16,
  MWIN_BUTTON_FRAME = 17,
};

enum _MWinTextureState
{
  MWIN_TEXSTATE_NORMAL = 0,
  MWIN_TEXSTATE_MOUSE_OVER = 1,
  MWIN_TEXSTATE_PRESSED = 2,
  MWIN_TEXSTATE_DISABLED = 3,
};
constexpr int MWIN_NUM_TEXTURE_STATES = 4;

enum _MWinTextAlign
{
  MWIN_ALIGN_LEFT = 0,
  MWIN_ALIGN_CENTRE = 1,
  MWIN_ALIGN_RIGHT = 2,
};

// What the sound callback is told.
enum _MWinSoundEvent
{
  MWIN_SOUND_PRESS = 0,
  MWIN_SOUND_KEY = 1,      // a key typed or a scroll step made
  MWIN_SOUND_SELECT = 2,   // a selection changed
  MWIN_SOUND_FOCUS = 3,    // the pointer moved onto a button; the argument counts 0..4 round
};

enum _MWinMessageNum
{
  MWIN_MSG_CALL_CALLBACKS = 0,
};

enum _MWinLayout
{
  MWIN_LAYOUT_NORMAL = 0,
  MWIN_LAYOUT_IPHONE_PORTRAIT = 1,
  MWIN_LAYOUT_IPHONE_LANDSCAPE = 2,
  MWIN_LAYOUT_IPAD_PORTRAIT = 3,
  MWIN_LAYOUT_IPAD_LANDSCAPE = 4,
};

// One controller action for the interface (built from an EngControllers action).
enum _MWinControllerKind
{
  MWIN_CI_A = 0,
  MWIN_CI_X = 1,
  MWIN_CI_B = 2,
  MWIN_CI_Y = 3,
  MWIN_CI_LEFT = 4,
  MWIN_CI_RIGHT = 5,
  MWIN_CI_UP = 6,
  MWIN_CI_DOWN = 7,
  MWIN_CI_LEFT_SHOULDER = 8,
  MWIN_CI_RIGHT_SHOULDER = 9,
  MWIN_CI_LEFT_TRIGGER = 10,
  MWIN_CI_RIGHT_TRIGGER = 11,
  MWIN_CI_START = 12,
  MWIN_CI_SELECT = 13,
};
struct _MWinControllerInputData
{
  int kind;        // _MWinControllerKind
  char pressed;    // 1 pressed or repeating, 0 released
  char repeated;   // 1 for an auto-repeat
};

// The default metrics of windows and buttons for one layout: 67 four-byte fields in this order (the
// skin's numbering). Floats unless said; "S" fields are multiplied by the horizontal interface scale in
// the scaled copies the toolkit lays out with.
struct _MWinLayoutSettings
{
  float titleHeight;            // 0  window title-bar height
  float titleTextValue;         // 1  S  title text margin
  float stdButtonWidth;         // 2  title-bar hide and extra buttons
  float stdButtonHeight;        // 3
  float stdButtonMargin;        // 4  S  inset from the window sides
  float stdButtonOffsetY;       // 5
  char stdButtonSide;           // 6  (a byte in its word) 0: hide left, extra right; 1 the other way
  char pad6[3];
  float defaultButtonWidth;     // 7  taken by a negative width
  float defaultButtonHeight;    // 8
  float field9, field10;        // 9, 10
  float windowVScrollWidth;     // 11 S
  float windowVScrollThumb;     // 12 S
  float windowHScrollHeight;    // 13
  float windowHScrollThumb;     // 14
  float fontScaleX, fontScaleY; // 15, 16 (used only when both are above 0)
  float listTextMargin;         // 17 S
  float field18;                // 18
  float twoLineOffset;          // 19
  float panelTextMargin;        // 20 S
  float arrowWidth;             // 21 S
  float arrowHeight;            // 22
  float arrowInset;             // 23 S
  float hScrollHeight;          // 24
  float hScrollThumbWidth;      // 25
  float vScrollWidth;           // 26 S
  float vScrollThumbLength;     // 27
  float panelScrollWidth;       // 28 S
  float panelScrollMinThumb;    // 29
  float hScrollTrackInset;      // 30
  float vScrollTrackInset;      // 31
  float listArrowWidth;         // 32 S
  float listArrowHeight;        // 33
  float listArrowMargin;        // 34 S
  float checkboxWidth;          // 35 S
  float checkboxHeight;         // 36
  float checkboxGap;            // 37 S
  float checkboxMargin;         // 38 S
  float choiceTextMargin;       // 39 S
  float scriptMarginX;          // 40 S
  float scriptMarginY;          // 41
  float tabPanel42;             // 42
  float tabPanel43;             // 43 S
  float tabPanel44, tabPanel45; // 44, 45
  float textInset;              // 46 left/right text margin of buttons
  float textInsetFactor;        // 47 share of the width added to it for textured push buttons and labels
  float field48;                // 48
  float field49, field50, field51;  // 49..51 S
  float field52;                // 52
  float field53, field54, field55, field56;  // 53..56 S
  float field57;                // 57
  float field58;                // 58 S
  int colourBorderColumns;      // 59 S (rounded)
  int colourBorderRows;         // 60
  float field61;                // 61 S
  float field62;                // 62
  float frameHeadingHeight;     // 63
  float field64, field65;       // 64, 65 S
  float field66;                // 66
};
static_assert(sizeof(_MWinLayoutSettings) == 67 * 4, "the layout record is 67 four-byte fields");
static_assert(offsetof(_MWinLayoutSettings, defaultButtonWidth) == 7 * 4 &&
                offsetof(_MWinLayoutSettings, choiceTextMargin) == 39 * 4 &&
                offsetof(_MWinLayoutSettings, colourBorderColumns) == 59 * 4 &&
                offsetof(_MWinLayoutSettings, field66) == 66 * 4,
              "fields keep their numbers");

// The general interface settings at the head of the settings block (the skin edits them by name).
struct _MWinGeneralSettings
{
  char flags[4];                  // 1, kept for the skin
  char collectionUnderPointer;    // 1: a pointer move first activates the collection under the pointer
  char windowUnderPointer;        // 1: collections make the shown window under the pointer current
  int backgroundMode;             // 0 nothing, 1 clear colour, 2 clear colour and depth, 3 background image
  char backgroundFile[256];
  EngTexture* externalBackground; // drawn in mode 3 instead of the own image when set (not owned)
  char panelState, panelBackground, panelHover;
  float disabledTextAlpha;        // a disabled button's text alpha is multiplied by it
  char shrinkToFit;               // copied into every new button
  char choiceHighlight;           // 2 on a desktop
  char tabPanelDefaults[4];       // copied by the tab panel's constructor
  char moreFlags[3];
  unsigned char flag255;
  float colourA[3], colourB[3];
  float zeros[3];
  float sixes[6];
  float ones[3];
  char bytes[3];
  float unread[3];
  float colourBorder[3];          // colour chooser picture border
};

// The block MWin::GetSettings / SetSettings copy whole: general settings and the five unscaled layouts.
struct _MWinSettings
{
  _MWinGeneralSettings general;
  _MWinLayoutSettings layouts[MWIN_NUM_LAYOUTS];
};

// Handed to press callbacks and ButtonsCallback; zero-filled before each use.
struct _MWinButtonCallbackInfo
{
  char buttonId[MWIN_ID_SIZE];
  char windowId[MWIN_ID_SIZE];  // empty without a window
  MWinButton* button;
  unsigned char textEditEvent;  // 255 text changed; else how editing ended (0 plain, 1 Enter, 2 popup)
  unsigned char listEvent;      // 0 highlight moved, 1 closed choosing, 2 closed without choosing
  int listPos;
  char checkboxState;
  int choiceEntry;
  char choiceEvent;
  int panelEvent;               // 0 selected, 1 activated
  int panelEntry;
  char panelHow;                // 0 program or Enter, 1 pointer, 2 key or controller
  double scrollPos;             // scroll bars: the new position
  char dragging;                // scroll bars and colour choosers: a thumb is being dragged
  int tabPanelRow;              // tab panels: the row reported (-1 none)
  char tabPanelSelected;        // the row's new selected flag
  char tabPanelHeadingClicked;  // 1 when the press was a click on a heading
  char tabPanelCause;           // 0 program, key, wheel or controller; 1 click; 2 double click
};

// Press callbacks (at most one is set): A, plain, plain with data, B.
typedef void (*MWinButtonCallback)(MWin* mwin, _MWinButtonCallbackInfo* info, int a, int b);
typedef void (*MWinPlainCallback)();
typedef void (*MWinPlainDataCallback)(void* data);
typedef void (*MWinButtonCallbackB)(MWin* mwin, _MWinButtonCallbackInfo* info, int a, int b, void* data);
// The text of an entry of a list, choice or panel (null: no text); user is the button's fill data.
typedef const char* (*MWinFillCallback)(int entry, MWinButton* button, void* user);
// Keys the button's kind did not take.
typedef char (*MWinButtonKeyCallback)(int key, MWinButton* button);
typedef char (*MWinWheelCallback)(int steps);
// Drawn after the button's text: the button, its screen rectangle, its texture state, an int, a context.
typedef void (*MWinExtraRenderCallback)(MWinButton* button, const _Dimension* rect, int state, int value,
                                        void* context);

// The description given to MWinCollection::AddWindow (copied whole into the window).
struct _MWinWindowCreateInfo
{
  int userValue;
  float x, y, width, height;  // x or y of -9999 centres; a negative size becomes 100
  int dragMode;               // 0 none, 1 by the title bar, 2 anywhere
  char hasHideButton;
  char hasExtraButton;        // 0 or 1
  char hasTitleBar;
  char title[256];
  char titleTexBut[MWIN_ID_SIZE];
  char backTexBut[MWIN_ID_SIZE];
  char font[MWIN_ID_SIZE];
  char hideText[64];
  char hideTexBut[MWIN_ID_SIZE];
  char extraText[64];
  char extraTexBut[MWIN_ID_SIZE];
  char titleToken[64];
  char hideToken[64];
  char extraToken[64];
};
constexpr float MWIN_CENTRE = -9999.0f;
// Window kinds (the first int of the description is the user value; kind 1 marks a modal window).
constexpr int MWIN_WINDOW_MODAL = 1;

// ---- Id and area helpers ---------------------------------------------------------------------------
// Copies an id of under 32 characters into a 32-byte field; false (logged) for a null argument or a
// longer id ("No Dest ID", "No Source ID", "Source string Too Long <%s>").
char MWinCopyID(char* destination, const char* source);
// True only when both ids are non-null, non-empty and equal (case-sensitive).
char MWinCompareID(const char* a, const char* b);
inline char MWinCompareIDs(const char* a, const char* b) { return MWinCompareID(a, b); }
// True for a null or empty id.
char MWinIsIDEmpty(const char* id);
// Copy / fill a rectangle; a null pointer logs "Parameter Error" and gives null.
_Dimension* MWinCopyArea(_Dimension* destination, const _Dimension* source);
_Dimension* MWinSetArea(_Dimension* area, float x, float y, float w, float h);
// True when (x, y) lies inside (left and top edges inside, right and bottom outside).
bool MWinPointInArea(const _Dimension& area, float x, float y);
