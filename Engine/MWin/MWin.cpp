// MWin.cpp - the root of the interface toolkit (see the index in MWin.h).
#include "MWin.h"

#include "EngBlend.h"
#include "EngControllers.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngFont.h"
#include "EngMain.h"
#include "EngProgram.h"
#include "EngTexture.h"
#include "EngWindow.h"
#include "MWinButton.h"
#include "MWinCollection.h"
#include "MWinDesktop.h"
#include "MWinDraw.h"
#include "MWinFonts.h"
#include "MWinScreens.h"
#include "MWinTextures.h"
#include "MWinWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// ================================================================================================
// 1. Sound and scale helpers
// ================================================================================================
namespace
{
MWinSoundCallback g_soundCallback = nullptr;
void* g_soundUser = nullptr;
int g_hoverCounter = 0;  // event 3's argument, 0..4 round
}  // namespace

// Replacing one callback with a different one is reported but still takes effect. Setting null
// first changes it without the report.
void MWinSetSoundPlayCallback(MWinSoundCallback callback, void* user)
{
  if (g_soundCallback && callback && callback != g_soundCallback)
    DebugError(ENG_FN, "Sound callback was already set.");
  g_soundCallback = callback;
  g_soundUser = user;
}

void MWinPlaySound(_MWinSoundEvent event)
{
  if (!g_soundCallback)
    return;
  int argument = 0;
  // Only focus events read and advance the counter; the others pass 0. Six focus sounds in a row
  // get 0, 1, 2, 3, 4, 0.
  if (event == MWIN_SOUND_FOCUS)
  {
    argument = g_hoverCounter;
    g_hoverCounter = (g_hoverCounter + 1) % 5;
  }
  g_soundCallback(event, argument, g_soundUser);
}

// Shifts a position so that an item grown by the interface scale keeps its centre. With scale 1.5,
// an item at 200 of size 100 moves to 200 + (100 - 150) * 0.5 = 175; its scaled width of 150 is
// then still centred on 250.
float MWinScaleCentreOffsetX(float pos, float size)
{
  return EngInterfaceScaleX == 1.0f ? pos : pos + (size - EngInterfaceScaleX * size) * 0.5f;
}

float MWinScaleCentreOffsetY(float pos, float size)
{
  return EngInterfaceScaleY == 1.0f ? pos : pos + (size - EngInterfaceScaleY * size) * 0.5f;
}

// ================================================================================================
// 2. Construction and life cycle
// ================================================================================================
namespace
{
// Layout defaults by field for the five layouts (Normal, iPhone portrait and landscape, iPad portrait
// and landscape). Fields 6 (a byte) and 59, 60 (ints) are stored by their kind.
const float kLayoutDefaults[67][MWIN_NUM_LAYOUTS] = {
  {30, 50, 55, 35, 40}, {7, 7, 7, 7, 7},       {50, 140, 100, 90, 80}, {22, 36, 50, 28, 33}, {5, 6, 4, 7, 6},
  {0, 0, 0, 0, 0},      {0, 0, 0, 0, 0},       {60, 100, 60, 60, 60},  {20, 45, 65, 25, 35}, {3, 3, 3, 3, 3},
  {3, 6, 6, 3, 3},      {30, 20, 14, 4, 4},    {28, 20, 14, 4, 4},     {30, 20, 14, 4, 4},   {28, 20, 14, 4, 4},
  {0, 0, 0, 0, 0},      {0, 0, 0, 0, 0},       {3, 3, 3, 3, 3},        {0, 0, 0, 0, 0},      {10, 10, 10, 10, 10},
  {3, 7, 4, 7, 6},      {12, 12, 12, 12, 12},  {12, 12, 12, 12, 12},   {3, 3, 3, 3, 3},      {12, 12, 12, 12, 12},
  {24, 24, 24, 24, 24}, {12, 12, 12, 12, 12},  {24, 24, 24, 24, 24},   {15, 15, 15, 15, 15}, {3, 3, 3, 3, 3},
  {3, 3, 3, 3, 3},      {3, 3, 3, 3, 3},       {12, 12, 12, 12, 12},   {12, 12, 12, 12, 12}, {3, 3, 3, 3, 3},
  {12, 12, 12, 12, 12}, {12, 12, 12, 12, 12},  {3, 3, 3, 3, 3},        {3, 3, 3, 3, 3},      {3, 6, 3, 6, 3},
  {5, 12, 8, 8, 5},     {5, 8, 5, 5, 5},       {20, 22, 36, 25, 25},   {2, 2, 2, 2, 2},      {1, 1, 1, 1, 1},
  {0, 0, 0, 0, 0},      {0, 0, 0, 0, 0},       {0.05f, 0.05f, 0.05f, 0.05f, 0.05f},          {0, 0, 0, 0, 0},
  {4, 4, 4, 4, 4},      {2, 2, 2, 2, 2},       {2, 2, 2, 2, 2},        {8, 8, 8, 8, 8},      {8, 8, 8, 8, 8},
  {8, 8, 8, 8, 8},      {24, 24, 24, 24, 24},  {0, 0, 0, 0, 0},        {0, 0, 0, 0, 0},      {1, 1, 1, 1, 1},
  {2, 2, 2, 2, 2},      {2, 2, 2, 2, 2},       {12, 12, 12, 12, 12},   {4, 4, 4, 4, 4},      {30, 30, 45, 25, 30},
  {30, 30, 60, 25, 40}, {3, 0, 4, 0, 0},       {5, 0, 5, 0, 0},
};
// Fields multiplied by the horizontal interface scale (59 is an int, rounded).
const int kScaledFields[] = {1, 4, 11, 12, 17, 20, 21, 23, 26, 28, 32, 34, 35, 37, 38,
                             39, 40, 43, 49, 50, 51, 53, 54, 55, 56, 58, 59, 61, 64, 65};
// These fields must not be written as floats. IsIntField and both loops over the fields depend on
// the numbers matching the record's real members.
constexpr int kByteField = 6, kIntFields[] = {59, 60};

bool IsIntField(int field) { return field == kIntFields[0] || field == kIntFields[1]; }

// Field n of a layout record as 4 bytes.
unsigned char* FieldBytes(_MWinLayoutSettings* record, int field)
{
  // Treats the record as a row of 4-byte slots, so the byte field still takes a whole slot and
  // field 7 starts at byte 28. Adding or reordering members in _MWinLayoutSettings shifts the
  // numbers used by both tables above.
  return reinterpret_cast<unsigned char*>(record) + size_t(field) * 4;
}

bool HookIsOn(MWin* mwin) { return mwin && mwin->IsOn(); }
void HookInput(MWin* mwin, int type, char pressed, char repeat)
{
  const _MWinControllerInputData data = {type, pressed, repeat};
  mwin->ProcessControllerInput(&data);
}
void HookSticks(MWin* mwin, const _Vector2d* left, const _Vector2d* right, float speed)
{
  mwin->ProcessControllerSticks(left, right, speed);
}
}  // namespace

MWin::MWin(Game* game_) : game(game_)
{
  for (auto& v : virtualSizes)
    v = {MWIN_VIRTUAL_WIDTH, MWIN_VIRTUAL_HEIGHT};
  // Settings and scaled layouts are filled before the desktop, textures and fonts are made,
  // because those receive this object in their constructors.
  ApplyDefaultSettings();
  ScaleLayouts();
  // The nothrow form reports a failed allocation as null, which the assert can then name, instead
  // of throwing.
  desktop.reset(new (std::nothrow) MWinDesktop(this));
  DebugAssert(desktop != nullptr, ENG_FN, "Could not create desktop");
  textures.reset(new (std::nothrow) MWinTextures(this));
  DebugAssert(textures != nullptr, ENG_FN, "Could not create textures");
  fonts.reset(new (std::nothrow) MWinFonts(this));
  DebugAssert(fonts != nullptr, ENG_FN, "Could not create fonts");
  // Static, so the table stays valid after the constructor returns, however long the controller
  // code holds the pointer.
  static const EngControllersMWinHooks hooks = {HookIsOn, HookInput, HookSticks};
  EngControllersSetMWinHooks(&hooks);
}

// Shutdown runs while desktop, textures and fonts all still exist. Anything still waiting for
// deletion goes next, then the desktop, and the textures and fonts after it. The screens object is
// not owned and is only forgotten.
MWin::~MWin()
{
  if (on)
    Shutdown();
  FlushRetired();
  desktop.reset();
  screens = nullptr;
  textures.reset();
  fonts.reset();
  bgTexture.reset();
  EngControllersSetMWinHooks(nullptr);
}

// Zeroes the general settings and then sets those that do not start at zero, and fills the five
// layout records from kLayoutDefaults. It changes the unscaled settings only; ScaleLayouts has to
// run afterwards for the scaled copies to follow.
void MWin::ApplyDefaultSettings()
{
  _MWinGeneralSettings& g = settings.general;
  memset(&g, 0, sizeof(g));
  memset(g.flags, 1, sizeof(g.flags));
  g.collectionUnderPointer = 1;
  g.windowUnderPointer = 1;
  g.disabledTextAlpha = 1.0f;
  g.shrinkToFit = 1;
  g.choiceHighlight = EngUtilsIsDesktop() ? 2 : 0;
  memset(g.tabPanelDefaults, 1, sizeof(g.tabPanelDefaults));
  memset(g.moreFlags, 1, sizeof(g.moreFlags));
  g.flag255 = 255;
  const float a[3] = {0.8f, 0.3984f, 0.3984f}, b[3] = {0.3984f, 0.8f, 0.3984f};
  memcpy(g.colourA, a, sizeof(a));
  memcpy(g.colourB, b, sizeof(b));
  std::fill(std::begin(g.sixes), std::end(g.sixes), 0.6f);
  std::fill(std::begin(g.ones), std::end(g.ones), 1.0f);
  g.bytes[1] = g.bytes[2] = 1;
  for (int l = 0; l < MWIN_NUM_LAYOUTS; ++l)
  {
    _MWinLayoutSettings* record = &settings.layouts[l];
    memset(record, 0, sizeof(*record));
    for (int f = 0; f < 67; ++f)
    {
      unsigned char* bytes = FieldBytes(record, f);
      // Only the first byte of the slot is written; the other three stay zero from the memset.
      if (f == kByteField)
        bytes[0] = (unsigned char)kLayoutDefaults[f][l];
      else if (IsIntField(f))
      {
        // The table holds floats, so an int field is converted before its bytes are copied.
        // Copying 2.0f directly would read back as 1073741824.
        int v = int(kLayoutDefaults[f][l]);
        memcpy(bytes, &v, 4);
      }
      else
        memcpy(bytes, &kLayoutDefaults[f][l], 4);
    }
  }
}

char MWin::Startup()
{
  if (on)
    DebugError(ENG_FN, "MWin already on");
  // Set before the graphics are made, because CreateGraphicsObjects does nothing while the
  // interface is off.
  on = 1;
  inputAllowed = 1;
  // Without a draw device the interface still starts, just without graphics. A failure here is
  // reported and does not change the return value.
  if (MWinGetDrawDevice() && !CreateGraphicsObjects())
    DebugError(ENG_FN, "Could not create graphics objects");
  SelectScreenLayout();
  PopupRegisterWithEngine(1);
  return 1;
}

char MWin::Shutdown()
{
  // Objects retired during the shutdown stay allocated at least until this method returns, and
  // longer when it was called from inside another dispatch.
  DispatchGuard guard(this);
  highlightButton = nullptr;
  // The window holds a pointer to this object for its callback, so it is unhooked before the
  // interface goes down.
  if (cursorCallbackRegistered)
  {
    if (EngWindow* window = EngMainGetMainWindow())
      window->SetCursorPosWasSetCallback(nullptr, nullptr);
    cursorCallbackRegistered = 0;
  }
  PopupCloseIfOn();
  PopupRegisterWithEngine(0);
  desktop->RemoveAllCollections();
  if (!on)
    DebugError(ENG_FN, "MWin not on");
  DestroyGraphicsObjects();
  on = 0;
  // A message still waiting names a button on a screen that has just been removed, so it is
  // dropped and cannot reach a later screen with the same ids.
  messageCount = 0;
  pointerX = pointerY = -1;
  RequestRender();
  return 1;
}

// Anything other than 0 or 1 is taken as a damaged value: it is reported and read as off.
char MWin::IsOn() const
{
  if (on != 0 && on != 1)
  {
    DebugError(ENG_FN, "m_is_on = %d.", on);
    return 0;
  }
  return on;
}

// Does nothing and reports success while the interface is off, since Startup will create the
// graphics. Each step is tried even when an earlier one failed, so one call reports the separate
// failures and returns 0 if there were any.
char MWin::CreateGraphicsObjects()
{
  if (!on)
    return 1;
  char ok = 1;
  if (!textures->CreateTextures())
  {
    DebugError(ENG_FN, "Could not load textures");
    ok = 0;
  }
  if (!fonts->CreateFonts())
  {
    DebugError(ENG_FN, "Could not load fonts");
    ok = 0;
  }
  if (!desktop->CreateGraphics())
    ok = 0;
  if (!CreateBgClearImage())
    ok = 0;
  ColourCreateGraphics();
  ButtonsChanged();
  return ok;
}

// Tests textures and fonts first, so it can follow a creation that only partly succeeded.
void MWin::DestroyGraphicsObjects()
{
  if (textures->AreTexturesLoaded())
    textures->DestroyTextures();
  if (fonts->AreFontsLoaded())
    fonts->DestroyFonts();
  desktop->DestroyGraphics();
  ColourDestroyGraphics();
  bgTexture.reset();
}

// Only background mode 3 without an external texture needs an image of its own. In the other cases
// the old image is released and the call succeeds.
char MWin::CreateBgClearImage()
{
  _MWinGeneralSettings& g = settings.general;
  if (g.backgroundMode != 3 || g.externalBackground)
  {
    bgTexture.reset();
    return 1;
  }
  bgTexture = std::make_unique<EngTexture>();
  const _EngTextureFileExt kind = EngTexture_GetFileTypeFromExtension(g.backgroundFile, ENG_IMAGE_TGA);
  if (!g.backgroundFile[0] || kind == 0 || !bgTexture->LoadFromFileUsingExt(g.backgroundFile, 0, 9, ENG_IMAGE_TGA, 0))
  {
    DebugError(ENG_FN, "Could not load background image <%s>", g.backgroundFile);
    bgTexture.reset();
    // Falls back to the mode in which RenderMain clears the target. The setting itself is changed,
    // so later calls take the early exit above and do not try the file again.
    g.backgroundMode = 1;
    return 0;
  }
  bgTexture->PositionRatioed(0.0f, 0.0f, MWIN_VIRTUAL_WIDTH, MWIN_VIRTUAL_HEIGHT);
  return 1;
}

// A second object is not expected while one is set; ForgetScreens has to clear the pointer first.
void MWin::SetScreens(MWinScreens* screens_)
{
  DebugAssert(screens == nullptr, ENG_FN, "Screens already set");
  screens = screens_;
}

void MWin::ForgetScreens(MWinScreens* gone)
{
  // Compared first, so an old object that goes late does not wipe out its successor.
  if (screens == gone)
    screens = nullptr;
}

MWinScreens* MWin::GetScreens() const
{
  if (!screens)
    DebugError(ENG_FN, "No screens");
  return screens;
}

// Having no screens is a normal state here and gives 0. GetScreens would report it as an error.
EngUInt32 MWin::GetCurrentScreenNum() const { return screens ? screens->GetCurrentScreen() : 0; }
EngUInt32 MWin::GetPreviousScreenNum() const { return screens ? screens->GetPreviousScreen() : 0; }

// The pointer is returned as it is either way; allowNull only decides whether a missing game is
// asserted.
Game* MWin::GetGame(char allowNull) const
{
  if (!allowNull)
    DebugAssert(game != nullptr, ENG_FN, "No game");
  return game;
}

// ================================================================================================
// 3. Deferred removal
// ================================================================================================
MWin::DispatchGuard::DispatchGuard(MWin* mwin_) : mwin(mwin_) { ++mwin->dispatchDepth; }

// Guards nest: ProcessInput holds one while MouseMove takes another. Going from 2 to 1 deletes
// nothing; only the outermost guard, going from 1 to 0, flushes the queue.
MWin::DispatchGuard::~DispatchGuard()
{
  if (--mwin->dispatchDepth == 0)
    mwin->FlushRetired();
}

// Takes over ownership of a button that is being removed. Inside a dispatch one of its own methods
// may still be on the call stack, so deletion waits for the outermost guard; otherwise it happens
// at once. The two overloads below work the same way.
void MWin::Retire(MWinButton* button)
{
  if (dispatchDepth > 0)
    retired.push_back({button, nullptr, nullptr});
  else
    delete button;
}

void MWin::Retire(MWinWindow* window)
{
  if (dispatchDepth > 0)
    retired.push_back({nullptr, window, nullptr});
  else
    delete window;
}

void MWin::Retire(MWinCollection* collection)
{
  if (dispatchDepth > 0)
    retired.push_back({nullptr, nullptr, collection});
  else
    delete collection;
}

void MWin::FlushRetired()
{
  // Deleting may retire more (a window's buttons); with no dispatch running those go at once, but the
  // loop also catches anything appended meanwhile. Oldest first: a button goes before the window it was
  // removed from, a window before its collection.
  while (!retired.empty())
  {
    // The entries are swapped out before deletion, so anything appended meanwhile lands in the
    // emptied vector and does not disturb the loop over this batch.
    std::vector<Retired> batch;
    batch.swap(retired);
    for (const Retired& r : batch)
    {
      // One of the three pointers is set in each entry. Deleting the null ones has no effect.
      delete r.button;
      delete r.window;
      delete r.collection;
    }
  }
}

// ================================================================================================
// 4. Pointer and input routing
// ================================================================================================
char MWin::ProcessInput(unsigned kind, float a, float b)
{
  // Blocks everything that arrives through here. Key events have to pass a second switch,
  // keyInputAllowed, in the key methods below.
  if (!IsOn() || !inputAllowed)
    return 0;
  DispatchGuard guard(this);
  switch (kind)
  {
  case ENG_INPUT_POINTER_MOVE:
    // In controller mode a small nudge of the mouse must not end the mode. The first move sets the
    // anchor, and the mode ends once the pointer is more than 20 units from it. From an anchor at
    // (100, 100), (112, 116) gives 144 + 256 = 400 and stays; (113, 116) gives 425 and leaves.
    if (controllerMode)
    {
      if (anchor.x == -1.0f && anchor.y == -1.0f)
        anchor = {a, b};
      else if ((a - anchor.x) * (a - anchor.x) + (b - anchor.y) * (b - anchor.y) > 400.0f)
      {
        controllerMode = 0;
        controllerInUse = 0;
      }
    }
    return MouseMove(a, b);
  case ENG_INPUT_BUTTON: return ButtonPressed(int(a), int(b), 0);
  case ENG_INPUT_DOUBLE_CLICK: return ButtonDoubleClicked(int(a));
  case ENG_INPUT_WHEEL: return MouseWheelMoved(int(a));
  case ENG_INPUT_KEY_DOWN: return KeyDown(int(a));
  case ENG_INPUT_KEY_UP: return KeyUp(int(a));
  case ENG_INPUT_CHARACTER: return KeyDownChar(int(a));
  default: return 0;
  }
}

// When the position cannot be converted, the last known pointer is kept, but the desktop is still
// told to look again.
char MWin::MouseMove(float x, float y)
{
  DispatchGuard guard(this);
  float ux = 0, uy = 0;
  if (EngMainChangeScreenPosTo640x480(x, y, &ux, &uy))
  {
    pointerX = ux;
    pointerY = uy;
  }
  return desktop->MouseMove();
}

char MWin::ButtonPressed(int button, int pressed, int flag)
{
  DispatchGuard guard(this);
  return desktop->ButtonPressed(button, pressed, flag);
}

char MWin::ButtonDoubleClicked(int button)
{
  DispatchGuard guard(this);
  return desktop->ButtonDoubleClicked(button);
}

char MWin::MouseWheelMoved(int amount)
{
  DispatchGuard guard(this);
  return desktop->MouseWheelMoved(amount);
}

// Key input has its own switch beside inputAllowed, so a screen such as the file chooser can turn
// off keys and keep the pointer working.
char MWin::KeyDown(int key)
{
  if (!keyInputAllowed)
    return 0;
  DispatchGuard guard(this);
  return desktop->KeyDown(key);
}

char MWin::KeyDownChar(int ch)
{
  if (!keyInputAllowed)
    return 0;
  DispatchGuard guard(this);
  return desktop->KeyDownChar(ch);
}

char MWin::KeyUp(int key)
{
  if (!keyInputAllowed)
    return 0;
  DispatchGuard guard(this);
  return desktop->KeyUp(key);
}

// A plain switch, not a counter: one call that allows input undoes any number that disallowed it.
// Disallowing twice is reported because the first caller to allow again would also end the other's
// block.
void MWin::AllowInput(char allow)
{
  if (!allow && !inputAllowed)
    DebugError(ENG_FN, "Already disallowed.");
  inputAllowed = allow;
}

// A host callback takes precedence over the main window. The stored pointerX and pointerY are not
// changed here; they follow with the next MouseMove or ButtonsChanged.
void MWin::MovePointerTo(float x, float y)
{
  if (pointerSet)
  {
    pointerSet(x, y, pointerSetUser);
    CursorWasSet();
  }
  else if (EngWindow* window = EngMainGetMainWindow())
  {
    window->SetMousePos(x, y);
    // The window reports the move to a registered callback itself.
    if (!cursorCallbackRegistered)
      CursorWasSet();
  }
}

void MWin::SetPointerPositionCallback(PointerGetCallback callback, void* user1, void* user2)
{
  pointerGet = callback;
  pointerGetUser1 = user1;
  pointerGetUser2 = user2;
}

void MWin::SetPointerMoveCallback(PointerSetCallback callback, void* user)
{
  pointerSet = callback;
  pointerSetUser = user;
}

// A move made by the program must not count as the user reaching for the mouse. Clearing the
// anchor makes the next pointer event the new starting point, so a jump of 300 units does not end
// controller mode.
void MWin::CursorWasSet()
{
  if (controllerMode)
    anchor = {-1, -1};
}

void MWin::CursorWasSet_Static(char before, void* data)
{
  // Calls with before set are ignored, so the anchor is cleared once the cursor has been set.
  if (!before && data)
    static_cast<MWin*>(data)->CursorWasSet();
}

// To be called after widgets appear, go or move. It refreshes the scaled layouts and the pointer
// position, then has the desktop work out afresh what lies under the pointer.
void MWin::ButtonsChanged()
{
  if (!desktop)
  {
    DebugError(ENG_FN, "No desktop");
    return;
  }
  DispatchGuard guard(this);
  ScaleLayouts();
  // Headless programs (no main window, no callback) keep the pointer they were last told.
  if (pointerGet)
    pointerGet(&pointerX, &pointerY, pointerGetUser1, pointerGetUser2);
  else if (EngWindow* window = EngMainGetMainWindow(); window && window->PlatformWindowExists())
    window->GetMousePos(&pointerX, &pointerY);
  desktop->MouseMove();
  desktop->DeactivateAll();
  // DeactivateAll has just cleared the state the first move led to, so the desktop is given the
  // pointer a second time.
  desktop->MouseMove();
  RequestRender();
}

// Picks a target for the pointer in controller mode: the focus button, then the default button,
// then the escape button, then the hide button. The default and escape buttons must be able to
// take focus, and the hide button must be visible and enabled. Without a target the pointer stays
// where it is.
void MWin::MoveMouseToFocusButton()
{
  if (!controllerMode || !desktop)
    return;
  MWinCollection* collection = desktop->GetActiveCollection();
  MWinWindow* window = collection ? collection->GetCurrentOrOnlyWindow() : nullptr;
  if (!window)
    return;
  MWinButton* target = window->GetFocusButton();
  if (!target && window->GetDefaultButton() && window->GetDefaultButton()->CanTakeFocus())
    target = window->GetDefaultButton();
  if (!target && window->GetEscapeButton() && window->GetEscapeButton()->CanTakeFocus())
    target = window->GetEscapeButton();
  MWinButton* hide = window->GetHideButton();
  if (!target && hide && hide->IsVisible() && hide->IsEnabled())
    target = hide;
  if (target)
    window->MoveMouseToButton(target);
}

// Looks through the shown windows of the active collections and stops at the first active button
// that is capturing input.
char MWin::IsTextEditActive() const
{
  for (MWinCollection* c : desktop->GetCollections())
  {
    if (!c->IsActive())
      continue;
    for (MWinWindow* w : c->GetWindows())
    {
      MWinButton* b = w->IsShown() ? w->GetActiveButton(0) : nullptr;
      if (b && b->IsCapturingInput())
        return 1;
    }
  }
  return 0;
}

// ================================================================================================
// 5. Controller input and highlight
// ================================================================================================
void MWin::EnterControllerMode()
{
  if (controllerMode)
    return;
  controllerMode = 1;
  controllerInUse = 1;
  // The values -1, -1 mean no anchor yet; the next pointer move supplies one.
  anchor = {-1, -1};
  // The callback stays registered when controller mode ends and is removed in Shutdown, so
  // entering the mode again must not register it twice.
  if (cursorCallbackRegistered)
    return;
  if (EngWindow* window = EngMainGetMainWindow())
  {
    window->SetCursorPosWasSetCallback(CursorWasSet_Static, this);
    cursorCallbackRegistered = 1;
  }
  else
    DebugError(ENG_FN, "No main window.");
}

char MWin::ProcessControllerInput(const _MWinControllerInputData* data)
{
  if (!data)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  DispatchGuard guard(this);
  insideControllerDispatch = 1;
  // Relies on the direction kinds being consecutive in the enum, from MWIN_CI_LEFT to
  // MWIN_CI_DOWN. Another kind placed between them would also switch controller mode on.
  const bool direction = data->kind >= MWIN_CI_LEFT && data->kind <= MWIN_CI_DOWN;
  if (direction)
    EnterControllerMode();
  char result = 0;
  // Outside controller mode the pointer is in charge, so A acts as mouse button 0 and X as mouse
  // button 1 at its position. Other kinds go to the desktop in either mode.
  if (!controllerMode && (data->kind == MWIN_CI_A || data->kind == MWIN_CI_X))
    result = ButtonPressed(data->kind == MWIN_CI_A ? 0 : 1, data->pressed, 0);
  else
    result = desktop->ProcessControllerInput(data);
  insideControllerDispatch = 0;
  return result;
}

void MWin::ProcessControllerSticks(const _Vector2d* left, const _Vector2d* right, float speed)
{
  DispatchGuard guard(this);
  if (left && (left->x != 0.0f || left->y != 0.0f))
  {
    const float dx = left->x * speed, dy = left->y * speed;
    // Moves the pointer only when the step is at least one unit after the screen ratio on some
    // axis. With speed 2 and ratio 1.5, a stick at 0.3 gives 0.9 and is ignored, while 0.4 gives
    // 1.2 and moves.
    if (std::fabs(dx) * EngScreenRatioX >= 1.0f || std::fabs(dy) * EngScreenRatioY >= 1.0f)
    {
      // Starts from the real cursor where one can be asked, since the stored position may be
      // behind it. The stored one serves when there is neither a callback nor a platform window.
      float x = pointerX, y = pointerY;
      if (pointerGet)
        pointerGet(&x, &y, pointerGetUser1, pointerGetUser2);
      else if (EngWindow* window = EngMainGetMainWindow(); window && window->PlatformWindowExists())
        window->GetMousePos(&x, &y);
      MovePointerTo(x + dx, y + dy);
      // Cleared after the move, because CursorWasSet drops the anchor only while controller mode
      // is still on. A stick-driven pointer counts as pointer use, yet controllerInUse stays set
      // because the controller is what moves it.
      controllerMode = 0;
      controllerInUse = 1;
    }
  }
  if (right && (right->x != 0.0f || right->y != 0.0f))
    desktop->RightStickInput(right);
}

// Asks for the highlight for one frame. Tick clears the request, so it must be repeated every
// frame to stay visible; when several buttons ask in the same frame, the last one wins.
void MWin::SetControllerHighlight(MWinButton* button, const _Dimension* area)
{
  if (!controllerMode || !button || !area)
    return;
  MWinWindow* window = button->GetWindow();
  if (!window || !window->IsShown())
    return;
  // Tick updates the alpha only while the highlight is active, so the first frame has to compute
  // it here.
  if (!highlightActive)
  {
    highlightActive = 1;
    highlightColour.alpha = 0.8f + 0.2f * EngMiscThrobUpdate(&throbAngle, 3.0f * EngMainFrameTime, nullptr);
  }
  highlightArea = *area;
  highlightButton = button;
  highlightRequested = 1;
}

void MWin::RenderControllerHighlight()
{
  if (!highlightActive)
    return;
  // Nobody has asked since the last Tick, so the highlight ends here.
  if (!highlightRequested)
  {
    highlightActive = 0;
    return;
  }
  if (highlightButton && highlightButton->IsVisible())
    DrawOutline(&highlightArea, &highlightColour);
}

// ================================================================================================
// 6. Queued message and look-ups
// ================================================================================================
char MWin::AddMessageToQueue(const char* collectionId, const char* windowId, const char* buttonId, int message)
{
  if (MWinIsIDEmpty(collectionId) || MWinIsIDEmpty(windowId) || MWinIsIDEmpty(buttonId))
  {
    DebugError(ENG_FN, "ID(s) invalid");
    return 0;
  }
  // The queue holds a single message. It stores ids and not pointers, so a button removed before
  // delivery is found missing by the look-up instead of being called after its deletion.
  if (messageCount != 0)
  {
    DebugError(ENG_FN, "Queue not empty");
    return 0;
  }
  if (!MWinCopyID(queuedCollection, collectionId) || !MWinCopyID(queuedWindow, windowId) ||
      !MWinCopyID(queuedButton, buttonId))
    return 0;
  queuedMessage = message;
  // Set last, so ids that were only partly copied are not delivered.
  messageCount = 1;
  return 1;
}

// Delivers the waiting message, if there is one. Returns 1 after a delivery, and Tick then skips
// the desktop for that frame.
char MWin::ProcessQueueMessages()
{
  if (messageCount == 0)
    return 0;
  if (messageCount != 1)
  {
    DebugError(ENG_FN, "Num messages != 1");
    messageCount = 1;
  }
  DispatchGuard guard(this);
  // The look-up is told not to report, because the error below names all three ids together.
  MWinButton* button = GetButtonFromIDs(queuedCollection, queuedWindow, queuedButton, 0);
  if (!button)
  {
    DebugError(ENG_FN, "mwinp->GetButtonFromIDs() failed [%s, %s, %s]", queuedCollection, queuedWindow,
               queuedButton);
    messageCount = 0;
    return 0;
  }
  // Emptied before the press is delivered, so the callback itself may queue the next one.
  messageCount = 0;
  if (queuedMessage == MWIN_MSG_CALL_CALLBACKS)
    button->CallCallbacks(nullptr);
  return 1;
}

// Drops the waiting message when it is aimed at this button. The ids are looked up again because
// they may by now lead to a different button.
void MWin::RemoveAnyQueuedMessagesForButton(MWinButton* button, MWinWindow* window, MWinCollection* collection)
{
  if (!button || !window || !collection)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  MWinButton* found = GetButtonFromIDs(collection->GetID(), window->GetID(), button->GetID(), 0);
  if (!found)
    return;
  if (found == button)
  {
    // Compares the button the message resolves to, so a message for another button stays queued.
    if (messageCount && GetButtonFromIDs(queuedCollection, queuedWindow, queuedButton, 0) == button)
      messageCount = 0;
    return;
  }
  // A retired button (its collection, window or itself already unlinked) is deleted after its
  // successor with the same ids exists: a popup opened from a popup's done callback, a screen that
  // reloads itself from a press. Finding the successor is no fault then.
  const auto& collections = desktop->GetCollections();
  const auto& windows = collection->GetWindows();
  // Membership is tested by address and not by id, since a successor carries the same ids as the
  // object it replaced.
  bool linked = std::find(collections.begin(), collections.end(), collection) != collections.end() &&
                std::find(windows.begin(), windows.end(), window) != windows.end();
  // Leaves the loop at the first match. With three buttons and no match, index 2 is the last one
  // and clears linked.
  for (int i = 0; linked && i < window->GetNumButtons(); ++i)
    if (window->GetNthButton(i) == button)
      break;
    else if (i == window->GetNumButtons() - 1)
      linked = false;
  if (!linked || window->GetNumButtons() == 0)
    return;
  // Getting here means the button is still in place and yet its ids lead to another one, so two
  // live widgets share the same ids. Listing the window's buttons helps to find the pair.
  for (int i = 0; i < window->GetNumButtons(); ++i)
    if (MWinButton* b = window->GetNthButton(i))
      DebugError(ENG_FN, "(%s) [w:%s] [b:%s]", collection->GetID(), window->GetID(), b->GetID());
  DebugNoteFn(0, ENG_FN, "%s", DebugGetErrorString(IERR));
}

// The report flag covers an id that is not found. A missing desktop is reported regardless.
MWinCollection* MWin::GetCollectionFromID(const char* id, char report) const
{
  if (!desktop)
  {
    DebugError(ENG_FN, "No desktop");
    return nullptr;
  }
  return desktop->GetCollectionFromID(id, report);
}

MWinWindow* MWin::GetWindowFromIDs(const char* collectionId, const char* windowId, char report) const
{
  if (MWinIsIDEmpty(windowId))
  {
    if (report)
      DebugError(ENG_FN, "No Window ID");
    return nullptr;
  }
  MWinCollection* c = GetCollectionFromID(collectionId, report);
  return c ? c->GetWindowFromID(windowId, report) : nullptr;
}

// Resolves the window first, which resolves the collection in turn, and stops with null at the
// first step that fails. An empty button id is refused before any search.
MWinButton* MWin::GetButtonFromIDs(const char* collectionId, const char* windowId, const char* buttonId,
                                   char report) const
{
  if (MWinIsIDEmpty(buttonId))
  {
    if (report)
      DebugError(ENG_FN, "No Button ID");
    return nullptr;
  }
  MWinWindow* w = GetWindowFromIDs(collectionId, windowId, report);
  return w ? w->GetButtonFromID(buttonId, report) : nullptr;
}

// ================================================================================================
// 7. Layouts and settings
// ================================================================================================
const _MWinLayoutSettings* MWin::GetScreenLayout(int index) const
{
  // An index outside the range, such as -1, selects the current layout. The result points at the
  // scaled copy, whose values change with the next ScaleLayouts.
  return &scaledLayouts[index >= 0 && index < MWIN_NUM_LAYOUTS ? index : layoutIndex];
}

// Chooses between the desktop layout and the two iPad ones. The iPhone layouts are reached only by
// calling SetScreenLayout with their index.
void MWin::SelectScreenLayout()
{
  int layout = MWIN_LAYOUT_NORMAL;
  if (!EngUtilsIsDesktop())
    layout = EngMainIsPortrait() ? MWIN_LAYOUT_IPAD_PORTRAIT : MWIN_LAYOUT_IPAD_LANDSCAPE;
  SetScreenLayout(layout);
}

void MWin::SetScreenLayout(int index)
{
  if (index < 0 || index >= MWIN_NUM_LAYOUTS)
  {
    DebugError(ENG_FN, "Invalid screen layout %d", index);
    index = 0;
  }
  ScaleLayouts();
  // The active collection is switched off before the layout changes and on again afterwards, so it
  // does not stay active across the change of metrics.
  MWinCollection* active = desktop->GetActiveCollection();
  if (active)
    active->Deactivate();
  layoutIndex = index;
  for (MWinCollection* c : desktop->GetCollections())
    c->WindowsChanged();
  // WindowsChanged may have led to the collection's removal, so it is activated again only if the
  // desktop still holds it.
  if (active && desktop->Contains(active))
    active->Activate();
}

// Starts from the unscaled settings on each run, so repeated calls do not add up: two runs at
// scale 1.5 give 1.5 and not 2.25. The listed fields use the horizontal scale only, and the rest
// are copied unchanged.
void MWin::ScaleLayouts()
{
  const float s = EngInterfaceScaleX;
  for (int l = 0; l < MWIN_NUM_LAYOUTS; ++l)
  {
    scaledLayouts[l] = settings.layouts[l];
    if (!scaleLayouts || s == 1.0f)
      continue;
    for (int f : kScaledFields)
    {
      unsigned char* bytes = FieldBytes(&scaledLayouts[l], f);
      if (IsIntField(f))
      {
        int v;
        memcpy(&v, bytes, 4);
        // Rounded to the nearest whole number, halves away from zero: 2 at scale 1.25 is 2.5 and
        // becomes 3.
        v = int(std::lround(float(v) * s));
        memcpy(bytes, &v, 4);
      }
      else
      {
        float v;
        memcpy(&v, bytes, 4);
        v *= s;
        memcpy(bytes, &v, 4);
      }
    }
  }
}

void MWin::GetSettings(_MWinSettings* out) const
{
  if (out)
    *out = settings;
}

// Replaces the unscaled settings only. The layouts returned by GetScreenLayout follow when
// ScaleLayouts next runs, for instance through ButtonsChanged or SetScreenLayout.
void MWin::SetSettings(const _MWinSettings* in)
{
  if (in)
    settings = *in;
}

void MWin::GetVirtualSize(float* width, float* height) const
{
  if (width)
    *width = virtualSizes[layoutIndex].x;
  if (height)
    *height = virtualSizes[layoutIndex].y;
}

void MWin::AllWindowsChanged()
{
  if (on)
    desktop->AllWindowsChanged();
}

// Covers every window the desktop holds, active or not, so a hidden screen does not come back in
// the old language.
void MWin::ReloadLanguageTexts()
{
  for (MWinCollection* c : desktop->GetCollections())
    for (MWinWindow* w : c->GetWindows())
      w->ReloadLanguageTexts();
}

// ================================================================================================
// 8. Tick, rendering and text
// ================================================================================================
char MWin::Tick()
{
  DispatchGuard guard(this);
  if (highlightActive)
    highlightColour.alpha = 0.8f + 0.2f * EngMiscThrobUpdate(&throbAngle, 3.0f * EngMainFrameTime, nullptr);
  // Each frame starts without a request. If no button asks again before RenderControllerHighlight,
  // the outline disappears.
  highlightRequested = 0;
  PopupCheckAutoClose();
  // The queued press runs before the desktop's own tick. Its callback may have replaced whole
  // screens, so the desktop waits for the next frame.
  if (ProcessQueueMessages())
    return 1;
  if (!desktop)
  {
    DebugError(ENG_FN, "No desktop");
    return 0;
  }
  return desktop->Tick();
}

char MWin::RenderMain()
{
  if (!MWinCanDraw() || !IsOn() || !renderEnabled)
    return 0;
  if (!desktop)
  {
    DebugError(ENG_FN, "No desktop");
    return 0;
  }
  DispatchGuard guard(this);
  MWinDrawState state;
  const _MWinGeneralSettings& g = settings.general;
  MWinDrawRecorder* recorder = MWinGetDrawRecorder();
  EngDevice* device = MWinGetDrawDevice();
  if (g.backgroundMode == 1 || g.backgroundMode == 2)
  {
    // A recorder takes the place of the device and is tested first. The device calls below rely on
    // MWinCanDraw having found one of the two.
    if (recorder)
      recorder->Clear(g.backgroundMode);
    else if (g.backgroundMode == 1)
      device->ClearTarget();
    else
      device->ClearScreen();
  }
  else if (g.backgroundMode == 3 && device)
  {
    // An external texture takes precedence over the image loaded by CreateBgClearImage. Without a
    // created texture nothing is drawn behind the desktop.
    EngTexture* bg = g.externalBackground ? g.externalBackground : bgTexture.get();
    if (bg && bg->IsCreated())
    {
      bg->PositionRatioed(0.0f, 0.0f, MWIN_VIRTUAL_WIDTH, MWIN_VIRTUAL_HEIGHT);
      bg->Draw();
    }
  }
  desktop->Render();
  return 1;
}

// A separate pass, so the caller decides what is drawn between the main screens and the popup.
char MWin::RenderPopups()
{
  if (!MWinCanDraw() || !IsOn() || !renderEnabled || !popupOn)
    return 0;
  DispatchGuard guard(this);
  MWinDrawState state;
  return desktop->RenderPopupCollection();
}

char MWin::DrawOutline(const _Dimension* area, const _ColourRGBA* colour)
{
  if (!area || !MWinCanDraw())
    return 0;
  MWinDrawState state;
  return textures->DrawTexButArea(textures->GetStandardTexButNum(MWIN_STD_TEX_OUTLINE), 0, area, colour);
}

char MWin::DrawOutlineXYWH(float x, float y, float w, float h, const _ColourRGBA* colour)
{
  const _Dimension area = {x, y, w, h};
  return DrawOutline(&area, colour);
}

// A font number below -1 means no font, and the text methods then draw nothing; -1 itself is still
// passed on to GetFont.
EngFont* MWin::FontForText(int font) const { return font < -1 ? nullptr : fonts->GetFont(font); }

// Draws one line of text, centred vertically in the area. With a recorder active the request is
// noted, offset included, and nothing is measured or drawn.
void MWin::DrawTextInArea(int font, int align, float margin, float x, float y, float w, float h, const float* offset,
                          const char* text, int extra, char pure2d, char fit)
{
  EngFont* f = FontForText(font);
  if (!f || !text || !text[0])
    return;
  if (offset)
  {
    x += offset[0];
    y += offset[1];
  }
  margin *= EngInterfaceScaleX;
  if (MWinDrawRecorder* recorder = MWinGetDrawRecorder())
  {
    recorder->Text(font, align, {x, y, w, h}, text);
    return;
  }
  if (!MWinGetDrawDevice())
    return;
  float scaleX = 1, scaleY = 1;
  f->GetScale(&scaleX, &scaleY);
  bool rescaled = false;
  if (fit)
  {
    // Centred text keeps a margin on both sides, left and right aligned text only on the side it
    // starts from.
    const float available = w - (align == MWIN_ALIGN_CENTRE ? 2.0f * margin : margin);
    const float width = f->GetStringWidth(text);
    if (available > 0.0f && width >= available)
    {
      // Narrows the text horizontally and leaves its height alone. With 90 units available, a text
      // 120 wide at scale 1 gets a scale of 0.75.
      f->SetScale(scaleX * available / width, scaleY);
      rescaled = true;
    }
  }
  // The anchor point depends on the alignment. For x 100, width 200 and margin 10 it is 110 for
  // left, 200 for centre and 290 for right.
  const float ax = align == MWIN_ALIGN_LEFT ? x + margin : align == MWIN_ALIGN_CENTRE ? x + w * 0.5f : x + w - margin;
  const float ay = y + h * 0.5f;
  if (pure2d)
    EngFontPrepareForDrawingPure2();
  f->DrawAligned(ax, ay, char(align), 1, text, 0, 0.0f, pure2d ? 0 : 1);
  if (pure2d)
    EngFontRestoreAfterDrawing();
  // The font object is shared with other text, so the old scale must come back or whatever is
  // drawn next would be narrowed too.
  if (rescaled)
    f->SetScale(scaleX, scaleY);
}

void MWin::DrawTextInDimension(int font, int align, float margin, const _Dimension* area, const float* offset,
                               const char* text, int extra, char pure2d, char fit)
{
  if (area)
    DrawTextInArea(font, align, margin, area->x, area->y, area->width, area->height, offset, text, extra, pure2d, fit);
}

void MWin::DrawTextInXYWH(int font, int align, float margin, float x, float y, float w, float h, const char* text)
{
  DrawTextInArea(font, align, margin, x, y, w, h, nullptr, text, 0, 0, 0);
}

// Draws text over several lines from the top of the area, unlike the single-line version, which
// centres it vertically. There is no shrinking to fit.
void MWin::DrawMultilineTextInArea(int font, int align, float margin, const _Dimension* area, const float* offset,
                                   const char* text, char pure2d)
{
  EngFont* f = FontForText(font);
  if (!f || !area || !text || !text[0])
    return;
  _Dimension a = *area;
  if (offset)
  {
    a.x += offset[0];
    a.y += offset[1];
  }
  margin *= EngInterfaceScaleX;
  if (MWinDrawRecorder* recorder = MWinGetDrawRecorder())
  {
    recorder->Text(font, align, a, text);
    return;
  }
  if (!MWinGetDrawDevice())
    return;
  const float ax = align == MWIN_ALIGN_LEFT ? a.x + margin : align == MWIN_ALIGN_CENTRE ? a.x + a.width * 0.5f
                                                                                         : a.x + a.width - margin;
  // Both branches prepare the font state, so the restore at the end runs without a condition.
  if (pure2d)
    EngFontPrepareForDrawingPure2();
  else
    EngFontPrepareForDrawing(1);
  // The width passed on leaves out a margin on both sides whatever the alignment. An area 200 wide
  // with margin 10 leaves 180 for the text.
  f->DrawMultilineText(ax, a.y, a.width - 2.0f * margin, a.height, char(align), 0, text, 1, 0, nullptr, nullptr,
                       nullptr, nullptr);
  EngFontRestoreAfterDrawing();
}

// Tests the stored pointer against a copy of the area, so the caller's area is not moved by the
// offset. A null area counts as not hit.
char MWin::IsPointerInArea(const _Dimension* area, const float* offset) const
{
  if (!area)
    return 0;
  _Dimension a = *area;
  if (offset)
  {
    a.x += offset[0];
    a.y += offset[1];
  }
  return MWinPointInArea(a, pointerX, pointerY);
}

// Without a program object there is nobody to ask, and the request is dropped silently.
void MWin::RequestRender() const
{
  if (EngProgram* program = EngMainGetProgram())
    program->RequestRender();
}
