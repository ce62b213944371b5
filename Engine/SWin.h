// SWin.h - a small window of the desktop's own (not drawn by the game's renderer) with a few standard
// controls and its own message pump.
//
// The version check uses it while the game's interface is not available: a text, a multi-line text
// and push buttons, pumped by the caller with ProcessAnyWindowsMessages until that returns 0. One
// main window at a time per object. Sizes and positions are desktop pixels at 96 dots per inch and
// are scaled by the desktop's resolution. Texts are the engine's narrow text (Windows-1252).
// SWin_GTK.cpp is the back end (GTK 3); without a display no window can be created (logged).
// Main thread only.
#pragma once

#include <vector>

class SWin;

// The window request. The layout is fixed (byte offsets asserted in SWin.cpp).
struct SWinCreateInfo
{
  unsigned char unused[2];  // not read
  char title[258];          // zero-terminated, up to 256 characters shown
  int x, y;                 // desktop pixels; negative: centred on the desktop
  int width, height;
  float red, green, blue;  // background colour, 0 to 1
};

// Kinds of control. 5 and values above 7 are refused.
enum SWinButtonType
{
  SWIN_BUTTON_GROUP_BOX = 0,
  SWIN_BUTTON_TEXT = 1,        // a label, its text centred vertically
  SWIN_BUTTON_PUSH = 2,
  SWIN_BUTTON_EDIT = 3,        // multi-line text field with scroll bars
  SWIN_BUTTON_PLACEHOLDER = 4, // a record without a control
  SWIN_BUTTON_DROP_DOWN = 6,   // drop-down list
  SWIN_BUTTON_PICTURE = 7,     // the picture file named by the text, at its own size, never moved or scaled
};

enum SWinTextAlign
{
  SWIN_ALIGN_AS_CREATED = 0,
  SWIN_ALIGN_CENTRE = 1,
  SWIN_ALIGN_RIGHT = 2,
};

// A push button's press: the window and a pointer that is null.
typedef void (*SWinPushButtonCB)(SWin* window, void* data);

class SWin
{
public:
  SWin();
  // Destroys a window that still exists.
  ~SWin();
  SWin(const SWin&) = delete;
  SWin& operator=(const SWin&) = delete;

  // Opens the window, visible, placed by PlaceWindow on the desktop with the desktop's scale. False
  // for a null info ("No info specified"), while a window exists ("Window already created") or when
  // the window cannot be made ("CreateWindow() Failed": no display, among others).
  bool CreateMainWindow(SWinCreateInfo* info);
  // Destroys the window ("No window" and false when there is none).
  bool DestroyMainWindow();
  // Adds a control placed by PlaceControl in the client area; its index (creation order), or -1.
  int AddButtonToWindow(SWinButtonType type, int x, int y, int width, int height, const char* text);
  // A push button whose press calls callback; its index, or -1.
  int AddPushButton(int x, int y, int width, int height, const char* text, SWinPushButtonCB callback);
  // False for another kind of control ("Not a push button").
  bool PushButtonSetCallback(int index, SWinPushButtonCB callback);
  bool SetButtonText(int index, const char* text);
  // The control's text cut to size - 1 characters (a drop-down list: its selected entry).
  bool GetButtonText(int index, char* buffer, int size);
  // Centres or right-aligns the control's text; 0 leaves it; other values false.
  bool SetButtonTextAlign(int index, int align);
  // Handles at most one waiting event: 0 when the window is gone ("No window") or its loop was ended
  // (QuitWindowLoop, window destroyed), 2 when an event was handled, 1 when none was waiting.
  int ProcessAnyWindowsMessages();
  // Ends the window's loop: the next ProcessAnyWindowsMessages returns 0.
  bool QuitWindowLoop();
  // Every operation that needs the window logs "No window" and fails without one; an index outside
  // the controls fails without a message.

  bool IsCreated() const { return created != 0; }
  int GetNumControls() const { return numControls; }
  // The client area: 0, 0 and the window's size in desktop pixels.
  void GetClientArea(int* x, int* y, int* width, int* height) const;
  float GetDisplayScale() const { return displayScale; }
  // "SWinClass%d": the count of main windows created before this one in the program.
  const char* GetClassName() const { return className; }
  // The drop-down list's selected entry (-1 none); -1 for another control.
  int GetDropDownSelection(int index) const;
  // The platform's window and a control's widget (GtkWidget*), for the back end and tests; null when
  // there is none.
  void* GetWindowHandle() const { return window; }
  void* GetControlHandle(int index) const;

  // Placement, in desktop pixels. The window: at most the desktop's size; a negative x or y centres
  // it; kept inside the desktop; then, with a scale above 1, its size is scaled and its place moved
  // away from the desktop's centre by the scale, and it is kept inside again. rect: x, y, w, h.
  static void PlaceWindow(const SWinCreateInfo& info, int desktopWidth, int desktopHeight, float scale, int rect[4]);
  // A control inside a client area that is already scaled: placed as the window is within the desktop
  // (in unscaled units: the client area divided by the scale), then every value scaled.
  static void PlaceControl(int x, int y, int width, int height, int clientWidth, int clientHeight, float scale,
                           int rect[4]);

  // Called by the back end: the window was destroyed (by DestroyMainWindow, Escape or the desktop).
  void WindowDestroyed();
  // Called by the back end: the control was pressed (a push button) or changed its selection.
  void ControlActivated(int index, int selection);

private:
  struct Control
  {
    SWinButtonType type;
    int x, y, width, height;  // desktop pixels, scaled
    SWinPushButtonCB callback;
    int selection;            // drop-down lists
    void* handle;             // the widget; null for a placeholder
  };

  bool ValidIndex(int index) const { return index >= 0 && index < numControls; }
  bool HaveWindow(const char* fn) const;

  // Back end (SWin_GTK.cpp).
  static bool StartPlatform_PC();
  static void GetDesktop_PC(int* width, int* height, float* scale);
  // The window with the class name and background colour set; false on failure (logged).
  bool CreateWindow_PC(const char* title, const int rect[4]);
  void DestroyWindow_PC();
  void* CreateControl_PC(SWinButtonType type, const int rect[4], const char* text, int index);
  bool SetText_PC(const Control& control, const char* text);
  bool GetText_PC(const Control& control, char* buffer, int size);
  void SetAlign_PC(const Control& control, int align);
  int PumpOne_PC();

  char created = 0;
  int clientX = 0, clientY = 0, clientWidth = 0, clientHeight = 0;
  float displayScale = 1;
  char quit = 0;
  int numControls = 0;
  std::vector<Control> controls;
  char className[32] = "";
  void* window = nullptr;       // GtkWidget*
  void* background = nullptr;   // the window's style provider (GtkCssProvider*)
  unsigned backgroundColour = 0;  // 0x00BBGGRR
  void* fixed = nullptr;        // the client area's container (GtkWidget*)
};
