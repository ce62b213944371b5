// EngWindow.h - the one main window: its creation, modes, events and the screen metrics.
//
// The data and device handling are platform-independent; EngWindow_PC.cpp is the only file that knows
// SDL. Every window event becomes a program callback (input, activation, minimise, size changes).
#pragma once

#include "EngTypes.h"

class EngProgram;
class EngDevice;
class EngTexture;
class EngWindow;

// The window request (the game keeps its own copy filled from its resolution settings).
struct _EngCreateWindowParms
{
  int x = -1, y = -1;  // -1: centred in the desktop work area
  int width = 1024, height = 768;
  int bitsPerPixel = 32;
  char windowed = 1;
  int refreshRate = 60;
  int reserved = 0;
  int antiAliasingType = 0;
  int antiAliasingQuality = 0;
  char doubleClicks = 0;
  int presentationChoice = 0;
  int cursorResource = 0;
  char className[256] = "EngineClass";
};

struct _EngWindowResChangeSettings
{
  char valid;
  char windowed;
  int width, height, bitsPerPixel, x, y, refreshRate, reserved, antiAliasingType, antiAliasingQuality;
};

enum _EngOrientation
{
  ENG_ORIENTATION_PORTRAIT = 0,
  ENG_ORIENTATION_PORTRAIT_UPSIDE_DOWN = 1,
  ENG_ORIENTATION_LANDSCAPE = 2,
  ENG_ORIENTATION_LANDSCAPE_RIGHT = 3,
};

// ---- Screen metrics (main thread) ---------------------------------------------------------------
extern char EngScreenWindowed;
extern int EngScreenWidth, EngScreenHeight;  // pixels, at least 1
extern int EngScreenBits, EngScreenRefresh;
// The 2-D interface is laid out in 640 by 480 units and keeps those proportions at every window size:
// it is the largest 4:3 rectangle centred in the window (the sides, or the top and bottom, are left to
// the frame's fill), so a letter is as wide at 1920 x 1080 as at 1280 x 1024. The 3-D scene still fills
// the whole window. Units become pixels only through EngInterfaceToPixel* and back through
// EngPixelToInterface*.
extern float EngScreenRatioX, EngScreenRatioY;        // pixels per unit, the same both ways
extern float EngScreenInvRatioX, EngScreenInvRatioY;  // units per pixel
extern float EngInterfaceOffsetX, EngInterfaceOffsetY;  // pixels from the window's corner to the interface's
extern float EngInterfaceScaleX;  // a widget's own horizontal scale: 1, the interface keeps its proportions
extern float EngInterfaceScaleY;  // the same, vertically
// The share of the window's width the interface covers (1 at 4:3 and narrower, 0.75 at 16:9): the x
// positions and widths of 3-D things that sit at a place of the interface are multiplied by it, since the
// scene's projection spans the whole window.
extern float EngScreenWidthFactor;
extern int EngMainAntiAliasingType, EngMainAntiAliasingQuality;
// Indexed by Windows virtual-key code: 2 down, 0 up. Mouse buttons: 1 left, 2 right, 4 middle.
extern unsigned char EngKeyStates[256];
// The window's key events set EngKeyStates through this (the mouse buttons are set directly: the
// interface follows them by their events): a key that goes down and up again
// before the next tick has seen it stays down until that tick is done, so a tap shorter than a frame is
// never lost between two frames. The program calls EngKeyTickDone after each tick.
void EngKeySetState(int key, bool down);
void EngKeyTickDone();

int EngMainGetOrientation();
void EngMainSetOrientation(int orientation);
bool EngMainIsPortrait();
bool EngMainChangeScreenPosTo640x480(float x, float y, float* outX, float* outY);
// Recomputes ratios, interface scales and orientation from a size (what EngWindow::SetMode does).
void EngMainComputeScreenMetrics(int width, int height);
// Where the interface lies in a window of width by height pixels: its corner and its pixels per unit.
struct EngInterfaceFrame
{
  float offsetX, offsetY, scale;
};
EngInterfaceFrame EngInterfaceFrameFor(int width, int height);
// Interface units to pixels of the window and back, for the current window.
inline float EngInterfaceToPixelX(float x) { return EngInterfaceOffsetX + x * EngScreenRatioX; }
inline float EngInterfaceToPixelY(float y) { return EngInterfaceOffsetY + y * EngScreenRatioY; }
inline float EngPixelToInterfaceX(float x) { return (x - EngInterfaceOffsetX) * EngScreenInvRatioX; }
inline float EngPixelToInterfaceY(float y) { return (y - EngInterfaceOffsetY) * EngScreenInvRatioY; }
EngWindow* EngMainGetMainWindow();
const char* EngUtilsGetPlatformName();
bool EngUtilsIsDesktop();
bool EngUtilsIsMobileDevice();

class EngWindow
{
public:
  EngWindow(EngProgram* owner, const char* title);
  ~EngWindow();

  char Create(_EngCreateWindowParms* parms);
  void SetMode(char windowed, int width, int height, int bits, int refresh);
  bool CreateGraphicsDevice();
  bool DoCreateGraphicsDevice(char newDevice);
  void DoDestroyGraphicsDevice(char releaseDevice);
  void DestroyGraphicsDevice();
  // Device, then platform window.
  void Destroy();
  void DestroyPlatformWindow();
  bool ChangeDeviceResolutionOnNextTick(const _EngWindowResChangeSettings* settings, void (*done)(void*), void* data);
  bool DoChangeResolution();
  bool ToggleFullscreenMode(char forceWindowed);
  void SetModeSwitchSizes(int ww, int wh, int wbits, int wrefresh, int wx, int wy, int fw, int fh, int fbits,
                          int frefresh);
  void RequestDeviceRecreate() { recreateRequested = 1; }
  bool RecreateDevice();
  bool DoRecreateDevice(_EngDeviceType type);
  void SetActive(char active);
  void Minimize(char minimise);
  void ShowWindow(char show);
  void GetMousePosPixels(int* x, int* y);
  void GetMousePos(float* x, float* y);
  void SetMousePos(float x, float y);
  void SetCursorPosWasSetCallback(void (*callback)(char before, void* data), void* data);
  char GetWindowPos(int* x, int* y);
  void HideCursor();
  void ShowCursor();
  char SetupTextureCursor_PC(const char* fileName, signed char dataType, char alphaType, int width, int height,
                             char interfaceScaled, int hotX, int hotY);
  void RenderTextureCursor();
  // -1 quit message, 0 none pending, 1 one dispatched.
  char ProcessOneMessage();
  void PollPointer();
  void SizeChanged(int width, int height);
  void CheckClientSize(bool force);
  // Installed by the input devices: key events go to it instead of InputCB.
  void SetKeyboardCallback(void (*callback)(int key, char down, int extra)) { keyboardCallback = callback; }

  bool IsActive() const { return active != 0; }
  bool IsMinimised() const { return minimised != 0; }
  bool IsChangingMode() const { return changingMode != 0; }
  bool IsRecreateRequested() const { return recreateRequested != 0; }
  void ClearRecreateRequest() { recreateRequested = 0; }
  bool IsResChangeRequested() const { return resChangeRequested != 0; }
  void CallResChangeDone();
  EngDevice* GetDevice() const { return device; }
  const _EngCreateWindowParms& GetParms() const { return parms; }
  EngProgram* GetOwner() const { return owner; }
  const char* GetTitle() const { return title; }
  bool PlatformWindowExists() const { return platformWindowExists != 0; }
  // The SDL window (SDL_Window*), for the platform back ends of the device and the input only.
  void* GetPlatformHandle() const { return platformHandle; }
  // Feeds one platform event (an SDL_Event*) through the window procedure.
  void HandlePlatformEvent(const void* event);

private:
  char Create_PC();
  bool PrepareMode();
  bool ApplyModeList(_EngCreateWindowParms* p, bool windowed);
  bool RecreateInMode(_EngCreateWindowParms* p);
  void SaveWindowRect();
  void LoadTextureCursor();

  EngProgram* owner;
  char title[255];
  char active = 1, recreatingDevice = 0, recreateRequested = 0, changingMode = 0;
  int switchSizes[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  char cursorShown = 1, windowCreated = 0;
  _EngWindowResChangeSettings resChange = {};
  char resChangeRequested = 0;
  void (*resChangeDone)(void*) = nullptr;
  void* resChangeData = nullptr;
  void (*cursorSetCallback)(char, void*) = nullptr;
  void* cursorSetData = nullptr;
  EngDevice* device = nullptr;

  // Platform part.
  void* platformHandle = nullptr;
  char maximisedState = 0;
  char mouseOutside = 1;
  int lastPointerX = 0, lastPointerY = 0;
  int pointerX = 0, pointerY = 0;  // the pointer in client pixels, as the last move event said
  char leftHeldWhenLeaving = 0, releasedOutside = 0;
  char savedRectValid = 0;
  int savedRect[4] = {0, 0, 0, 0};
  void (*keyboardCallback)(int, char, int) = nullptr;
  double lastDoubleClickTime = -1;
  char minimised = 0, platformWindowExists = 0;
  _EngCreateWindowParms parms;

  // Texture cursor.
  char textureCursorOn = 0;
  char cursorFile[256] = "";  // SetupTextureCursor_PC takes names of up to 255 characters
  signed char cursorDataType = 0;
  char cursorAlphaType = 0;
  int cursorWidth = 0, cursorHeight = 0;
  char cursorInterfaceScaled = 0;
  int cursorPixelW = 0, cursorPixelH = 0;
  char cursorPointerOutside = 0;
  int cursorHotX = 0, cursorHotY = 0, cursorHotPixelX = 0, cursorHotPixelY = 0;
  EngTexture* cursorTexture = nullptr;
};
