// EngWindow.cpp - the main window's platform-independent half: screen metrics, device creation and
// destruction, resolution changes, full-screen switches, activation.
//
//   1. Screen metrics
//   2. Construction and creation
//   3. Device creation and destruction
//   4. Mode changes
//   5. Activation and size changes
#include "EngWindow.h"

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngMain.h"
#include "EngMiscSystem.h"
#include "EngProgram.h"
#include "EngResModes.h"
#include "EngTexture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// ================================================================================================
// 1. Screen metrics
// ================================================================================================
char EngScreenWindowed = 1;
int EngScreenWidth = 640, EngScreenHeight = 480;
int EngScreenBits = 32, EngScreenRefresh = 60;
// Screen pixels per interface unit, on the 640 by 480 interface; the inverse pair below turns
// pixels back into units. EngMainComputeScreenMetrics sets them together, so they must not be
// changed singly.
float EngScreenRatioX = 1, EngScreenRatioY = 1;
float EngScreenInvRatioX = 1, EngScreenInvRatioY = 1;
float EngInterfaceOffsetX = 0, EngInterfaceOffsetY = 0;
float EngInterfaceScaleX = 1, EngInterfaceScaleY = 1;
float EngScreenWidthFactor = 1;
int EngMainAntiAliasingType = 0, EngMainAntiAliasingQuality = 0;
// Indexed by key code. 0 is up and EngKeySetState stores 2 for down.
unsigned char EngKeyStates[256];

namespace
{
int g_orientation = ENG_ORIENTATION_LANDSCAPE;
EngWindow* g_mainWindow = nullptr;
// Keys that went down since the last tick, and those of them that already came up again: a tap shorter
// than a frame stays down for one tick, so the tick sees it.
unsigned char g_downSinceTick[256];
unsigned char g_upAfterTick[256];
}  // namespace

// A press and release within one tick leave the state at 2 and only mark the release, which
// EngKeyTickDone then carries out. A release in a later tick clears the state at once, and a new
// press in the same tick cancels a marked release.
void EngKeySetState(int key, bool down)
{
  if (key < 0 || key > 255)
    return;
  if (down)
  {
    EngKeyStates[key] = 2;
    g_downSinceTick[key] = 1;
    g_upAfterTick[key] = 0;
  }
  else if (g_downSinceTick[key] && EngKeyStates[key] > 1)
    g_upAfterTick[key] = 1;
  else
    EngKeyStates[key] = 0;
}

// Has to run after the tick has read the keys; run before, it would wipe out the short taps that
// the marks are there to keep.
void EngKeyTickDone()
{
  for (int key = 0; key < 256; ++key)
  {
    if (g_upAfterTick[key])
      EngKeyStates[key] = 0;
    g_upAfterTick[key] = g_downSinceTick[key] = 0;
  }
}

int EngMainGetOrientation() { return g_orientation; }
void EngMainSetOrientation(int orientation) { g_orientation = orientation; }
// Relies on the order of the orientation constants: every value below ENG_ORIENTATION_LANDSCAPE
// counts as portrait.
bool EngMainIsPortrait() { return g_orientation < ENG_ORIENTATION_LANDSCAPE; }
// Null until a window has been created, and again between Destroy and the next successful Create,
// as during a mode change.
EngWindow* EngMainGetMainWindow() { return g_mainWindow; }
const char* EngUtilsGetPlatformName() { return "Linux"; }
bool EngUtilsIsDesktop() { return true; }
bool EngUtilsIsMobileDevice() { return false; }

// Fits the 640 by 480 interface into the window at one scale for both axes and centres it. For
// 1920 by 1080 the scale is min(3, 2.25) = 2.25, so the interface is 1440 pixels wide with offsets
// of 240 and 0. Sizes below 1 count as 1, which keeps the scale above zero for the division in
// EngMainComputeScreenMetrics.
EngInterfaceFrame EngInterfaceFrameFor(int width, int height)
{
  const float w = float(std::max(1, width)), h = float(std::max(1, height));
  const float scale = std::min(w / 640.0f, h / 480.0f);
  return {(w - 640.0f * scale) * 0.5f, (h - 480.0f * scale) * 0.5f, scale};
}

void EngMainComputeScreenMetrics(int width, int height)
{
  EngScreenWidth = std::max(1, width);
  EngScreenHeight = std::max(1, height);
  const EngInterfaceFrame frame = EngInterfaceFrameFor(EngScreenWidth, EngScreenHeight);
  EngScreenRatioX = EngScreenRatioY = frame.scale;
  EngScreenInvRatioX = EngScreenInvRatioY = 1.0f / frame.scale;
  EngInterfaceOffsetX = frame.offsetX;
  EngInterfaceOffsetY = frame.offsetY;
  EngInterfaceScaleX = EngInterfaceScaleY = 1.0f;
  // The share of the window's width that the interface covers: 1440 / 1920 = 0.75 for a 1920 by
  // 1080 window.
  EngScreenWidthFactor = 640.0f * frame.scale / float(EngScreenWidth);
  // A square window counts as landscape.
  g_orientation = EngScreenWidth < EngScreenHeight ? ENG_ORIENTATION_PORTRAIT : ENG_ORIENTATION_LANDSCAPE;
}

bool EngMainChangeScreenPosTo640x480(float x, float y, float* outX, float* outY)
{
  if (EngScreenWidth <= 0 || EngScreenHeight <= 0 || !outX || !outY)
    return false;
  *outX = EngPixelToInterfaceX(x);
  *outY = EngPixelToInterfaceY(y);
  return true;
}

// ================================================================================================
// 2. Construction and creation
// ================================================================================================
EngWindow::EngWindow(EngProgram* owner, const char* title) : owner(owner)
{
  snprintf(this->title, sizeof(this->title), "%s", title ? title : "");
  memset(EngKeyStates, 0, sizeof(EngKeyStates));
  EngKeyTickDone();
}

EngWindow::~EngWindow()
{
  Destroy();
  // Destroy leaves the cursor texture alone, so it survives mode changes and is released only with
  // the window object.
  delete cursorTexture;
}

// Returns 1 on success and 0 on failure. A callback result below 1 is passed on as it is, and a
// negative one stops the creation without an error in the log.
char EngWindow::Create(_EngCreateWindowParms* p)
{
  if (!owner || !p)
    return 0;
  char r = owner->PreCreateWindowCB(this, p);
  if (r < 1)
  {
    if (r == 0)
      DebugError(ENG_FN, "PreCreateWindowCB() failed");
    return r;
  }
  // Copied after the callback, so that any change it made to the parameters is kept. Later mode
  // changes start from this copy.
  parms = *p;
  if (!Create_PC())
    return 0;
  windowCreated = 1;
  EngMainAntiAliasingType = parms.antiAliasingType;
  EngMainAntiAliasingQuality = parms.antiAliasingQuality;
  g_mainWindow = this;
  return 1;
}

// Values that are out of range mean "leave as it is": 2 for windowed, -1 for the numbers. The
// metrics are computed again in any case, so SetMode(2, -1, -1, -1, -1) just refreshes them and
// tells the device.
void EngWindow::SetMode(char windowed, int width, int height, int bits, int refresh)
{
  if (windowed <= 1)
    EngScreenWindowed = windowed;
  if (bits > 0)
    EngScreenBits = bits;
  if (refresh > 0)
    EngScreenRefresh = refresh;
  EngMainComputeScreenMetrics(width > 0 ? width : EngScreenWidth, height > 0 ? height : EngScreenHeight);
  if (device)
    device->UpdateScreenSize();
}

// The device goes before the window it was made for. This is also the first half of a mode change,
// so the object must stay usable for another Create.
void EngWindow::Destroy()
{
  if (device)
    DestroyGraphicsDevice();
  DestroyPlatformWindow();
  if (g_mainWindow == this)
    g_mainWindow = nullptr;
}

// ================================================================================================
// 3. Device creation and destruction
// ================================================================================================
bool EngWindow::CreateGraphicsDevice()
{
  if (!owner)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return false;
  }
  // The owner's callbacks before and after device creation are skipped in a mode change, because
  // for the program the device never went away. The callbacks for the graphics objects still run,
  // since those objects are lost with the old device.
  if (!changingMode && owner->PreDeviceInitCB() == 0)
  {
    DebugError(ENG_FN, "PreDeviceInitCB() failed");
    return false;
  }
  if (!device)
    device = new EngDevice(this);
  if (!DoCreateGraphicsDevice(1))
  {
    DebugError(ENG_FN, "DoCreateGraphicsDevice() failed");
    return false;
  }
  if (!changingMode)
  {
    char r = owner->PostDeviceInitCB();
    // Zero and negative results both fail, but only zero is logged.
    if (r <= 0)
    {
      if (r == 0)
        DebugError(ENG_FN, "PostDeviceInitCB() failed");
      return false;
    }
  }
  return true;
}

// With newDevice the device is created first and then the owner's graphics objects, which depend
// on it; without it only the objects are made. CallDisplayChanged comes last, when everything is
// in place.
bool EngWindow::DoCreateGraphicsDevice(char newDevice)
{
  if (!device)
  {
    DebugError(ENG_FN, "No device");
    return false;
  }
  if (newDevice)
  {
    if (device->IsCreated())
    {
      DebugError(ENG_FN, "Device already created");
      return true;
    }
    if (!device->Create(EngScreenWindowed, EngScreenWidth, EngScreenHeight, EngScreenBits, EngScreenRefresh))
      return false;
    LoadTextureCursor();
  }
  if (!owner->CreateGraphicsObjectsCB())
  {
    DebugError(ENG_FN, "CreateGraphicsObjectsCB() failed");
    return false;
  }
  owner->CallDisplayChanged();
  return true;
}

// Reverse order of creation: the graphics objects are released while their device still exists.
void EngWindow::DoDestroyGraphicsDevice(char releaseDevice)
{
  if (owner)
    owner->DestroyGraphicsObjectsCB();
  if (releaseDevice && device)
    device->Destroy();
}

// PreDestroyDeviceCB runs first, with the device and its objects still intact, and is left out in
// a mode change just like the callbacks in CreateGraphicsDevice.
void EngWindow::DestroyGraphicsDevice()
{
  if (!device)
    return;
  if (!changingMode && owner)
    owner->PreDestroyDeviceCB();
  DoDestroyGraphicsDevice(1);
  delete device;
  device = nullptr;
  mouseOutside = 1;
}

// ================================================================================================
// 4. Mode changes
// ================================================================================================
bool EngWindow::ChangeDeviceResolutionOnNextTick(const _EngWindowResChangeSettings* settings, void (*done)(void*),
                                                 void* data)
{
  if (!settings || !settings->valid)
  {
    DebugError(ENG_FN, "Invalid parameter");
    return false;
  }
  // The settings are copied, so the caller's may go away, but data is kept as a plain pointer and
  // must live until the callback has run. A second request before the change replaces the first,
  // callback included.
  resChange = *settings;
  resChangeRequested = 1;
  resChangeDone = done;
  resChangeData = data;
  return true;
}

void EngWindow::CallResChangeDone()
{
  if (!resChangeDone)
    return;
  // Cleared before the call, so the callback runs once and may itself request another change with
  // a new callback.
  void (*done)(void*) = resChangeDone;
  resChangeDone = nullptr;
  done(resChangeData);
}

// Takes the desktop's mode for a window or the closest full-screen mode the display offers.
bool EngWindow::ApplyModeList(_EngCreateWindowParms* p, bool windowed)
{
  EngResModes modes;
  if (!modes.IsSetup())
  {
    DebugError(ENG_FN, "No modes.");
    return false;
  }
  int fourth = 0;
  if (windowed)
  {
    // Width and height go into locals that are then dropped: a window keeps the size it asked for
    // and takes only the colour depth from the mode list. For full screen all three are replaced.
    int w = p->width, h = p->height, bits = p->bitsPerPixel;
    modes.GetWindowedModeDetails(&w, &h, &bits, &fourth);
    p->bitsPerPixel = bits;
  }
  else
    modes.GetClosestFullScreenModeToMode(&p->width, &p->height, &p->bitsPerPixel, &fourth);
  return true;
}

bool EngWindow::DoChangeResolution()
{
  if (!device || !device->IsCreated())
  {
    DebugError(ENG_FN, "Device not created");
    resChangeRequested = 0;
    return false;
  }
  if (!resChangeRequested)
  {
    DebugErrorCode(ENG_FN, IERR);
    return false;
  }
  // Set before Destroy, so that the device callbacks are skipped and SetActive ignores activation
  // changes while the window is replaced. RecreateInMode clears it.
  changingMode = 1;
  Destroy();
  // A quit flag raised while the old window was torn down must not carry over to the new one.
  owner->ClearQuitFlag();
  _EngCreateWindowParms p = parms;
  p.windowed = resChange.windowed;
  p.width = resChange.width;
  p.height = resChange.height;
  p.bitsPerPixel = resChange.bitsPerPixel;
  p.x = resChange.x;
  p.y = resChange.y;
  p.refreshRate = resChange.refreshRate;
  p.reserved = resChange.reserved;
  p.antiAliasingType = resChange.antiAliasingType;
  p.antiAliasingQuality = resChange.antiAliasingQuality;
  // Cleared before the attempt, so a change that fails is not tried again by itself.
  resChangeRequested = 0;
  bool ok = RecreateInMode(&p);
  if (ok)
    SetMode(2, -1, -1, -1, -1);
  return ok;
}

// The second half of every mode change: the window (already destroyed) and its device made again in the
// mode p asks for, adjusted to what the display offers. Clears the changing-mode flag in every case.
bool EngWindow::RecreateInMode(_EngCreateWindowParms* p)
{
  bool ok = ApplyModeList(p, p->windowed != 0);
  // Each step runs only if the one before it worked. A negative result of Create, which is quiet
  // there, counts as a failure here.
  if (ok && Create(p) <= 0)
  {
    DebugError(ENG_FN, "Could not re-create window");
    ok = false;
  }
  if (ok && !CreateGraphicsDevice())
  {
    DebugError(ENG_FN, "Could not re-create graphics device and/or objects");
    ok = false;
  }
  changingMode = 0;
  return ok;
}

// Ten values in a fixed order: width, height, bits, refresh, x and y for the window, then width,
// height, bits and refresh for full screen. ToggleFullscreenMode reads them by index, so the order
// must stay the same in both places.
void EngWindow::SetModeSwitchSizes(int ww, int wh, int wbits, int wrefresh, int wx, int wy, int fw, int fh,
                                   int fbits, int frefresh)
{
  int v[10] = {ww, wh, wbits, wrefresh, wx, wy, fw, fh, fbits, frefresh};
  memcpy(switchSizes, v, sizeof(v));
}

bool EngWindow::ToggleFullscreenMode(char forceWindowed)
{
  if (!device || !device->IsCreated())
  {
    DebugError(ENG_FN, "Device not created");
    return false;
  }
  // Read before the switch, because SetMode works out the orientation anew and the old value is
  // needed for the comparison at the end.
  int oldOrientation = EngMainGetOrientation();
  // With forceWindowed the result is a window even when there is one already; it is then simply
  // made again.
  bool toWindowed = forceWindowed || !EngScreenWindowed;
  changingMode = 1;
  Destroy();
  owner->ClearQuitFlag();

  _EngCreateWindowParms p = parms;
  p.windowed = toWindowed ? 1 : 0;
  // Remembered sizes of the target mode win over the current ones: windowed 0..5, full screen 6..9.
  const int* s = toWindowed ? switchSizes : switchSizes + 6;
  // The first four values of both groups are in the same order, so one pointer serves both: s[2]
  // is entry 2 for a window and entry 8 for full screen. A refresh rate of 0 is accepted as a
  // remembered value, unlike a size of 0.
  p.width = s[0] >= 1 ? s[0] : EngScreenWidth;
  p.height = s[1] >= 1 ? s[1] : EngScreenHeight;
  p.bitsPerPixel = s[2] >= 1 ? s[2] : EngScreenBits;
  p.refreshRate = s[3] >= 0 ? s[3] : EngScreenRefresh;
  if (toWindowed)
  {
    p.x = switchSizes[4] >= 1 ? switchSizes[4] : 0;
    p.y = switchSizes[5] >= 1 ? switchSizes[5] : 0;
  }
  // The sizes serve one switch only, while the window position in entries 4 and 5 is kept for
  // later ones.
  for (int i = 0; i < 10; ++i)
    if (i != 4 && i != 5)
      switchSizes[i] = -1;

  if (!RecreateInMode(&p))
    return false;
  SetMode(2, -1, -1, -1, -1);
  owner->CallDisplayChanged();
  if (EngMainGetOrientation() != oldOrientation)
    owner->OrientationChangedCB(EngMainGetOrientation());
  return true;
}

bool EngWindow::RecreateDevice() { return DoRecreateDevice(EngMainGetDeviceType()); }

// Unlike a mode change, this keeps the window and the EngDevice object and only destroys and
// creates what the device holds.
bool EngWindow::DoRecreateDevice(_EngDeviceType type)
{
  if (!device)
  {
    DebugError(ENG_FN, "No device");
    return false;
  }
  if (device->IsCreated())
  {
    // Makes SetActive return at once, so an activation change caused by the Minimize below cannot
    // create or destroy the device a second time. Every way out has to clear it again.
    recreatingDevice = 1;
    DoDestroyGraphicsDevice(1);
    if (!EngScreenWindowed)
      Minimize(1);
  }
  // The type changes between destruction and creation, so the old device is released under its own
  // type and the new one is made with the new type.
  EngProgram::SetMainDeviceType(type);
  if (!PrepareMode())
  {
    DebugError(ENG_FN, "Could not prepare mode");
    recreatingDevice = 0;
    return false;
  }
  if (!DoCreateGraphicsDevice(1))
  {
    DebugError(ENG_FN, "Could not re-create graphics device and/or objects");
    recreatingDevice = 0;
    return false;
  }
  recreatingDevice = 0;
  SetMode(2, -1, -1, -1, -1);
  return true;
}

// ================================================================================================
// 5. Activation and size changes
// ================================================================================================
void EngWindow::SetActive(char value)
{
  // An unchanged value is ignored too, so CallActivated reports real changes only.
  if (!owner || owner->IsQuitting() || recreatingDevice || changingMode || active == value)
    return;
  active = value;
  if (value)
  {
    // These keys may have been released while another window had the input; without this they
    // would still count as held.
    EngKeyStates[18] = EngKeyStates[121] = EngKeyStates[122] = EngKeyStates[123] = 0;  // Alt, F10, F11, F12
    // The counterpart of the branch below: a full-screen device is given up on deactivation and
    // made again here. There is no way to go on without it, so a failure ends the program.
    if (!EngScreenWindowed && device && !device->IsCreated())
    {
      if (!PrepareMode())
      {
        EngMainForceExitNow("ERROR", "Could not prepare for fullscreen mode");
        EngMainCallExit(-1);
      }
      if (!DoCreateGraphicsDevice(1))
      {
        EngMainForceExitNow("ERROR", "Could not re-create graphics device and/or objects");
        EngMainCallExit(-1);
      }
    }
  }
  else if (!EngScreenWindowed && device && device->IsCreated())
  {
    DoDestroyGraphicsDevice(1);
    Minimize(1);
  }
  owner->CallActivated(value != 0);
}

void EngWindow::SizeChanged(int width, int height)
{
  int oldOrientation = EngMainGetOrientation();
  // Only the size changes here; the ratios, offsets and orientation follow from it before the
  // device and the owner are told.
  SetMode(2, width, height, -1, -1);
  if (device)
    EngDeviceWindowSizeChanged();
  if (owner)
  {
    owner->CallDisplayChanged();
    if (EngMainGetOrientation() != oldOrientation)
      owner->OrientationChangedCB(EngMainGetOrientation());
  }
}

// Passing a null callback removes the current one without a warning.
void EngWindow::SetCursorPosWasSetCallback(void (*callback)(char before, void* data), void* data)
{
  if (cursorSetCallback && callback)
    DebugWarningFn(ENG_FN, "Already set. Overwriting...");
  cursorSetCallback = callback;
  cursorSetData = data;
}

void EngWindow::GetMousePos(float* x, float* y)
{
  int px = 0, py = 0;
  GetMousePosPixels(&px, &py);
  if (x)
    *x = EngPixelToInterfaceX(float(px));
  if (y)
    *y = EngPixelToInterfaceY(float(py));
}

// ---- Texture cursor --------------------------------------------------------------------------------
// Loaded when a device is made (the pixels are kept in memory, so a re-created device draws it again).
void EngWindow::LoadTextureCursor()
{
  // A texture that is already loaded is kept. After a failed load the pointer is null, so the next
  // device creation tries again.
  if (!textureCursorOn || cursorTexture)
    return;
  cursorTexture = new EngTexture();
  if (!cursorTexture->LoadFromFileUsingExt(cursorFile, 1, cursorAlphaType, cursorDataType, 0))
  {
    DebugError(ENG_FN, "Could not load cursor <%s>", cursorFile);
    delete cursorTexture;
    cursorTexture = nullptr;
  }
}

void EngWindow::RenderTextureCursor()
{
  if (!device || !textureCursorOn || !cursorTexture || !cursorTexture->IsCreated() || !cursorShown ||
      cursorPointerOutside)
    return;
  // The size and hot spot are in 640 by 480 units, optionally kept to the interface's proportions.
  float sx = cursorInterfaceScaled ? EngInterfaceScaleX : 1.0f;
  float sy = cursorInterfaceScaled ? EngInterfaceScaleY : 1.0f;
  // Adding 0.5 rounds to the nearest pixel: a width of 15 at a ratio of 2.25 is 33.75 and becomes
  // 34.
  cursorPixelW = int(float(cursorWidth) * sx * EngScreenRatioX + 0.5f);
  cursorPixelH = int(float(cursorHeight) * sy * EngScreenRatioY + 0.5f);
  cursorHotPixelX = int(float(cursorHotX) * sx * EngScreenRatioX + 0.5f);
  cursorHotPixelY = int(float(cursorHotY) * sy * EngScreenRatioY + 0.5f);

  bool began = device->BeginRenderingIfNotStarted();
  bool entered2D = device->PrepareFor2DIfNotPrepared(false);
  char blendOn = 0;
  int source = 0, destination = 0;
  // Read before the cursor's own blending is turned on, as the restore below needs the former
  // state.
  device->GetBlendingState(&blendOn, &source, &destination);
  bool zWasOn = device->TurnOffZBufferIfOn();
  bool lightWasOn = device->TurnOffLightingIfOn();
  device->EnableBlendingType(3);
  // Position and size go back from whole pixels to interface units, so the drawn cursor keeps the
  // rounded pixel size.
  cursorTexture->DrawRatioed(EngPixelToInterfaceX(float(pointerX - cursorHotPixelX)),
                              EngPixelToInterfaceY(float(pointerY - cursorHotPixelY)),
                              float(cursorPixelW) * EngScreenInvRatioX, float(cursorPixelH) * EngScreenInvRatioY);
  if (blendOn)
    device->SetAlphaBlending(true, source, destination);
  else
    device->DisableBlending();
  if (zWasOn)
    device->TurnOnZBuffer();
  if (lightWasOn)
    device->TurnOnLighting();
  // The flags tell what this call itself switched, so a cursor drawn in the middle of a 2D pass or
  // a frame leaves both open for the code around it.
  if (entered2D)
    device->RestoreAfter2D();
  if (began)
    device->EndRendering();
}
