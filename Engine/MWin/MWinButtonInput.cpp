// MWinButtonInput.cpp - how a button tells the program that it was used, and how pointer, key and
// controller input reach the kinds.
//
// A press goes to the ButtonsCallback of the window's screen controller when the window has one (a part
// of a colour chooser then also runs its own change handler), otherwise to the one callback installed
// on the button. A callback may remove the screen and with it the button: every delivery remembers the
// button by ids, keeps the toolkit dispatching (so removed objects stay in memory until it returns) and
// checks afterwards that the ids still lead to this button before touching it again.
//
//   1. Callbacks and still-exists records
//   2. The press path
//   3. Pointer and keys
//   4. Controller actions and the right stick
#include "MWinButton.h"

#include "EngMain.h"
#include "MWin.h"
#include "MWinCollection.h"
#include "MWinCollectionController.h"
#include "MWinWindow.h"

#include <cmath>
#include <cstring>

namespace
{
// The slots of FillStillExistsCheckInfo (0 keys, 1 panel keys, 2 presses, 3 free).
struct StillExistsSlot
{
  char collectionId[MWIN_ID_SIZE];
  char windowId[MWIN_ID_SIZE];
  char buttonId[MWIN_ID_SIZE];
  MWin* mwin;
};
StillExistsSlot g_stillExists[4];

// When the right stick may take its next step (shared by every button; 0: at once).
double g_stickNextStep = 0.0;

bool PushKind(int type) { return type == MWIN_BUTTON_PUSH || type == MWIN_BUTTON_TITLEBAR; }

// Kinds whose own classes must take the controller operations.
bool OwnControllerKind(int type)
{
  return type == MWIN_BUTTON_HORZ_SCROLLBAR || type == MWIN_BUTTON_VERT_SCROLLBAR || type == MWIN_BUTTON_SCRIPT ||
         type == MWIN_BUTTON_TABPANEL;
}
}  // namespace

// ================================================================================================
// 1. Callbacks and still-exists records
// ================================================================================================
char MWinButton::SetCallback(MWinButtonCallback callback, int a, int b, char check)
{
  if (check && callback && window && window->GetController(0))
  {
    DebugError(ENG_FN, "Use controller");
    return 0;
  }
  ClearCallbacks();
  callbackA = callback;
  callbackArgA = a;
  callbackArgB = b;
  callbackSet = 1;
  return 1;
}

char MWinButton::SetCallback(MWinButtonCallbackB callback, int a, int b, void* data, char check)
{
  if (check && callback && window && window->GetController(0))
  {
    DebugError(ENG_FN, "Use controller");
    return 0;
  }
  ClearCallbacks();
  callbackB = callback;
  callbackArgA = a;
  callbackArgB = b;
  callbackData = data;
  callbackSet = 1;
  return 1;
}

char MWinButton::SetPlainCallback(MWinPlainDataCallback callback, void* data)
{
  if (callback && window && window->GetController(0))
  {
    DebugError(ENG_FN, "Use controller");
    return 0;
  }
  ClearCallbacks();
  callbackPlainData = callback;
  callbackData = data;
  callbackSet = 1;
  return 1;
}

char MWinButton::SetPlainCallback(MWinPlainCallback callback)
{
  if (callback && window && window->GetController(0))
  {
    DebugError(ENG_FN, "Use controller");
    return 0;
  }
  ClearCallbacks();
  callbackPlain = callback;
  callbackSet = 1;
  return 1;
}

void MWinButton::ClearCallbacks()
{
  callbackA = nullptr;
  callbackPlain = nullptr;
  callbackPlainData = nullptr;
  callbackB = nullptr;
  callbackData = nullptr;
  callbackArgA = callbackArgB = 0;
  callbackSet = 0;
}

void MWinButton::SetExtraRenderCallback(MWinExtraRenderCallback callback, int value, void* context)
{
  extraRender = callback;
  extraRenderValue = value;
  extraRenderContext = context;
  RequestRender();
}

void MWinButton::FillCallbackInfo(_MWinButtonCallbackInfo* info) const
{
  if (!info)
    return;
  memset(info, 0, sizeof(*info));
  MWinCopyID(info->buttonId, id);
  if (window)
    MWinCopyID(info->windowId, window->GetID());
  info->button = const_cast<MWinButton*>(this);
}

char MWinButton::HasCallback() const
{
  return (window && window->GetController(0)) || callbackA || callbackPlain || callbackPlainData || callbackB;
}

void MWinButton::FillStillExistsCheckInfo(int slot)
{
  if (slot < 0 || slot > 3)
  {
    DebugErrorCode(ENG_FN, IERR);
    return;
  }
  IdRecord record;
  CaptureIds(&record);
  StillExistsSlot& s = g_stillExists[slot];
  memcpy(s.collectionId, record.collectionId, MWIN_ID_SIZE);
  memcpy(s.windowId, record.windowId, MWIN_ID_SIZE);
  memcpy(s.buttonId, record.buttonId, MWIN_ID_SIZE);
  s.mwin = record.mwin;
}

char MWinButton::DoWeStillExist(int slot)
{
  if (slot < 0 || slot > 3)
  {
    DebugErrorCode(ENG_FN, IERR);
    return 0;
  }
  const StillExistsSlot& s = g_stillExists[slot];
  if (!s.mwin || MWinIsIDEmpty(s.collectionId) || MWinIsIDEmpty(s.windowId) || MWinIsIDEmpty(s.buttonId))
  {
    DebugErrorCode(ENG_FN, NSTP);
    return 0;
  }
  IdRecord record;
  memcpy(record.collectionId, s.collectionId, MWIN_ID_SIZE);
  memcpy(record.windowId, s.windowId, MWIN_ID_SIZE);
  memcpy(record.buttonId, s.buttonId, MWIN_ID_SIZE);
  record.mwin = s.mwin;
  return StillExists(record);
}

// ================================================================================================
// 2. The press path
// ================================================================================================
char MWinButton::CallCallbacks(_MWinButtonCallbackInfo* info)
{
  // The callback may remove this button's screen: the guard keeps it in memory until the outermost
  // dispatch ends, and the ids remembered here tell whether it still exists afterwards.
  MWin::DispatchGuard guard(mwin);
  const int kind = type;
  _MWinButtonCallbackInfo local;
  if (!info)
  {
    FillCallbackInfo(&local);
    info = &local;
  }
  IdRecord record;
  CaptureIds(&record);
  bool callOwn = true;
  if (MWinCollectionController* controller = window ? window->GetController(0) : nullptr)
  {
    if (controller->ButtonsCallback(this, info) && kind == MWIN_BUTTON_PUSH)
      MWinPlaySound(MWIN_SOUND_PRESS);
    // A colour chooser's bar also runs its own change handler, so the chooser follows its bars.
    callOwn = parent != nullptr;
    if (callOwn && !StillExists(record))
      return 0;
  }
  if (callOwn)
  {
    if (callbackA)
      callbackA(mwin, info, callbackArgA, callbackArgB);
    else if (callbackPlain)
      callbackPlain();
    else if (callbackPlainData)
      callbackPlainData(callbackData);
    else if (callbackB)
      callbackB(mwin, info, callbackArgA, callbackArgB, callbackData);
    else
      return 0;
    if (kind == MWIN_BUTTON_PUSH)
      MWinPlaySound(MWIN_SOUND_PRESS);
  }
  if (!StillExists(record))
    return 0;
  RequestRender();
  return 1;
}

// ================================================================================================
// 3. Pointer and keys
// ================================================================================================
char MWinButton::HandleMouseButton(int button, char down, int)
{
  if (!active)
    return 0;
  if (!focused || !enabled || !visible)
  {
    pressed = 0;
    captureState = 0;
    return 0;
  }
  if (button != 0)
    return 0;
  RequestRender();
  switch (type)
  {
  case MWIN_BUTTON_LIST: ListHandleMouseButton(down); return 1;
  case MWIN_BUTTON_CHECKBOX: CheckboxHandleMouseButton(down); return 1;
  case MWIN_BUTTON_CHOICE: return ChoiceHandleMouseButton(down);
  case MWIN_BUTTON_PANEL: PanelHandleMouseButton(down); return 1;
  default: break;
  }
  if (captureState && !down)
  {
    captureState = 0;
    return 0;
  }
  if (down)
  {
    pressed = 1;
    if (pressOnDown)
    {
      // The press is delivered once: its release delivers nothing more.
      pressed = 0;
      CallCallbacks(nullptr);
    }
    return 1;
  }
  if (pressed)
  {
    pressed = 0;
    if (type == MWIN_BUTTON_TEXTEDIT)
      TextEditHandleMousePress();
    else
      CallCallbacks(nullptr);
  }
  return 1;
}

char MWinButton::HandleKeyDown(int key)
{
  if (!active || !focused || !visible)
    return 0;
  IdRecord record;
  CaptureIds(&record);
  MWin::DispatchGuard guard(mwin);
  char handled = 0;
  switch (type)
  {
  case MWIN_BUTTON_TEXTEDIT: handled = TextEditHandleKeyDown(key); break;
  case MWIN_BUTTON_LIST: handled = ListHandleKeyDown(key); break;
  case MWIN_BUTTON_CHECKBOX: handled = CheckboxHandleKeyDown(key); break;
  case MWIN_BUTTON_CHOICE: handled = ChoiceHandleKeyDown(key); break;
  case MWIN_BUTTON_PANEL: handled = PanelHandleKeyDown(key); break;
  default:
    if (PushKind(type) && (key == MWIN_KEY_ENTER || key == MWIN_KEY_SPACE))
    {
      _MWinButtonCallbackInfo info;
      FillCallbackInfo(&info);
      handled = CallCallbacks(&info);
    }
    break;
  }
  if (!StillExists(record))
    return handled;
  if (handled)
    return 1;
  return keyCallback ? keyCallback(key, this) : 0;
}

// ================================================================================================
// 4. Controller actions and the right stick
// ================================================================================================
char MWinButton::ProcessControllerInput(const _MWinControllerInputData* data)
{
  if (!data || !active || !focused || !visible)
    return 0;
  if (OwnControllerKind(type))
  {
    DebugErrorCode(ENG_FN, IERR);
    return 0;
  }
  if (PushKind(type))
  {
    const bool press = data->kind == MWIN_CI_A || data->kind == MWIN_CI_X;
    if (data->pressed)
    {
      if (data->repeated)
        return data->kind == MWIN_CI_Y;
      if (press)
        return HandleKeyDown(MWIN_KEY_ENTER);
      if (data->kind == MWIN_CI_Y)
        return HandleKeyDown(MWIN_KEY_ESCAPE);
      return 0;
    }
    if (press)
      return HandleKeyUp(MWIN_KEY_ENTER);
    if (data->kind == MWIN_CI_Y)
      return HandleKeyUp(MWIN_KEY_ESCAPE);
    return 0;
  }
  return ControllerToKey(data);
}

char MWinButton::ControllerToKey(const _MWinControllerInputData* data)
{
  const int k = data->kind;
  const bool down = data->pressed != 0;
  switch (type)
  {
  case MWIN_BUTTON_CHECKBOX:
    if (down && (k == MWIN_CI_A || k == MWIN_CI_X || k == MWIN_CI_B))
    {
      CheckboxSet(char(1 - checkbox.state), 1);
      return 1;
    }
    return 0;
  case MWIN_BUTTON_CHOICE:
  {
    if (!down)
      return 0;
    static const int kKeys[12] = {MWIN_KEY_ENTER, kKeyLeft, kKeyLeft, 0, 0, 0, 0, 0,
                                  kKeyLeft,       kKeyRight, kKeyLeft, kKeyRight};
    return k >= 0 && k < 12 && kKeys[k] ? HandleKeyDown(kKeys[k]) : 0;
  }
  case MWIN_BUTTON_LIST:
  {
    const bool open = listOpen != 0;
    switch (k)
    {
    case MWIN_CI_A: return down ? 0 : HandleKeyDown(MWIN_KEY_ENTER);
    case MWIN_CI_X: return down ? 0 : HandleKeyDown(kKeyDown);
    case MWIN_CI_B: return down ? 0 : HandleKeyDown(kKeyUp);
    case MWIN_CI_Y:
      if (!open)
        return 0;
      if (down)
        ListClose(0, 1);
      return 1;
    case MWIN_CI_LEFT:
    case MWIN_CI_RIGHT: return open ? 1 : 0;
    case MWIN_CI_UP: return open && down ? HandleKeyDown(kKeyUp) : 0;
    case MWIN_CI_DOWN: return open && down ? HandleKeyDown(kKeyDown) : 0;
    case MWIN_CI_LEFT_SHOULDER:
    case MWIN_CI_LEFT_TRIGGER: return down ? HandleKeyDown(kKeyUp) : 0;
    case MWIN_CI_RIGHT_SHOULDER:
    case MWIN_CI_RIGHT_TRIGGER: return down ? HandleKeyDown(kKeyDown) : 0;
    default: return 0;
    }
  }
  case MWIN_BUTTON_PANEL:
  {
    if (!down)
      return 0;
    static const int kKeys[12] = {kKeyDown, kKeyUp, kKeyUp, 0, 0, 0, 0, 0, kKeyUp, kKeyDown, kKeyPageUp, kKeyPageDown};
    return k >= 0 && k < 12 && kKeys[k] ? HandleKeyDown(kKeys[k]) : 0;
  }
  case MWIN_BUTTON_TEXTEDIT:
  {
    static const int kMoves[4] = {kKeyLeft, kKeyRight, kKeyHome, kKeyEnd};
    switch (k)
    {
    case MWIN_CI_A:
      if (down)
        return 0;
      if (textEditing)
        return HandleKeyDown(MWIN_KEY_ENTER);
      TextEditHandleMousePress();
      return 1;
    case MWIN_CI_X:
    case MWIN_CI_B: return 1;
    case MWIN_CI_Y: return !down && textEditing ? HandleKeyDown(MWIN_KEY_ESCAPE) : 0;
    case MWIN_CI_LEFT:
    case MWIN_CI_RIGHT:
    case MWIN_CI_UP:
    case MWIN_CI_DOWN: return down && textEditing ? HandleKeyDown(kMoves[k - MWIN_CI_LEFT]) : 0;
    case MWIN_CI_LEFT_SHOULDER:
    case MWIN_CI_RIGHT_SHOULDER:
    case MWIN_CI_LEFT_TRIGGER:
    case MWIN_CI_RIGHT_TRIGGER: return down ? HandleKeyDown(kMoves[k - MWIN_CI_LEFT_SHOULDER]) : 0;
    default: return 0;
    }
  }
  default: return 0;
  }
}

char MWinButton::StickStep(int key, float component, double interval)
{
  if (component == 0.0f || std::fabs(component) < 0.1f)
    return 0;
  if (std::fabs(component) > 0.5f && (g_stickNextStep == 0.0 || EngMainTime >= g_stickNextStep))
  {
    g_stickNextStep = EngMainTime + interval;
    HandleKeyDown(key);
  }
  // Once the stick counts, the input is taken even when the interval refuses the step.
  return 1;
}

char MWinButton::HandleControllerRightStickInput(const _Vector2d* stick)
{
  if (!stick || !active || !focused || !visible)
    return 0;
  if (OwnControllerKind(type))
  {
    DebugErrorCode(ENG_FN, IERR);
    return 0;
  }
  switch (type)
  {
  case MWIN_BUTTON_TEXTEDIT:
    return textEditing ? StickStep(stick->x < 0.0f ? kKeyLeft : kKeyRight, stick->x, 0.2) : 0;
  case MWIN_BUTTON_LIST: return listOpen ? StickStep(stick->y < 0.0f ? kKeyUp : kKeyDown, stick->y, 0.2) : 0;
  case MWIN_BUTTON_CHOICE: return StickStep(stick->x < 0.0f ? kKeyLeft : kKeyRight, stick->x, 0.4);
  case MWIN_BUTTON_PANEL: return StickStep(stick->y < 0.0f ? kKeyUp : kKeyDown, stick->y, 0.2);
  default: return 0;
  }
}
