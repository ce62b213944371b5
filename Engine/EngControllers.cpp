// EngControllers.cpp - controller buttons to actions with auto-repeat, stick positions, and the
// hand-over to the interface.
//
//   1. The interface hooks and the hand-over
//   2. Construction, settings and rescans
//   3. Device events: sticks, buttons, hat
//   4. Auto-repeat and sending actions
#include "EngControllers.h"

#include "EngDebug.h"
#include "EngMain.h"

#include <initializer_list>
#include <iterator>

// ================================================================================================
// 1. The interface hooks and the hand-over
// ================================================================================================
namespace
{
// Shared by both hand-over paths, the actions and the sticks. Every hook starts out null, so each
// is tested before it is called.
EngControllersMWinHooks g_mwinHooks = {};

// The table below is read by action number, so its order must follow the action enum. Action 2
// finds type 1, action 18 finds type 13 without repeats, and actions 12 to 17 find -1.
struct ToolkitType
{
  int type;          // -1: not passed
  bool repeatable;   // false: only presses and releases are passed
};
// Indexed by action number 0..19.
const ToolkitType kToolkitTypes[] = {
  {0, true},   {2, true},   {1, true},   {3, true},  {8, true},  {10, true}, {9, true},
  {11, true},  {4, true},   {5, true},   {6, true},  {7, true},  {-1, false}, {-1, false},
  {-1, false}, {-1, false}, {-1, false}, {-1, false}, {13, false}, {12, false},
};
}  // namespace

void EngControllersSetMWinHooks(const EngControllersMWinHooks* hooks)
{
  g_mwinHooks = hooks ? *hooks : EngControllersMWinHooks{};
}

void EngControllers_PassActionToMWin(EngControllersAction* action, MWin* mwin)
{
  if (!action || !mwin)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  // A missing isOn hook is treated like an interface that is off: the action is logged and
  // dropped.
  if (!g_mwinHooks.isOn || !g_mwinHooks.isOn(mwin))
  {
    DebugError(ENG_FN, "MWin is not on.");
    return;
  }
  // Keeps the table index in range; an unknown action number is ignored without a log line.
  if (action->action < 0 || action->action >= int(std::size(kToolkitTypes)))
    return;
  const ToolkitType& t = kToolkitTypes[action->action];
  if (t.type < 0 || (!t.repeatable && action->state == ENG_ACTION_REPEAT))
    return;
  // A repeatable action counts as pressed until its release, so a repeat passes pressed 1 and
  // repeat 1, and a release passes 0 and 0. One-shot actions are pressed only in the pressed
  // state.
  char pressed = t.repeatable ? action->state != ENG_ACTION_RELEASED : action->state == ENG_ACTION_PRESSED;
  char repeat = t.repeatable && action->state == ENG_ACTION_REPEAT;
  if (g_mwinHooks.processControllerInput)
    g_mwinHooks.processControllerInput(mwin, t.type, pressed, repeat);
}

// ================================================================================================
// 2. Construction, settings and rescans
// ================================================================================================
EngControllers::EngControllers(bool initInput, EngControllersActionCallback callback_, void* data,
                               EngControllersSettings* givenSettings, bool makeCursor, bool)
  : callback(callback_), callbackData(data)
{
  // The settings still hold their defaults here. The cursor has to exist before SetSettings runs,
  // because that call overwrites these values with the given ones.
  if (makeCursor)
  {
    cursor = new EngControllersCursor{settings.cursorShown, settings.cursorFlag2, settings.cursorScale,
                                      settings.cursorFlag3, nullptr,
                                      {"System", "Arrow 1", "Arrow 2", "Hand 1", "Hand 2"}};
  }
  if (givenSettings)
    SetSettings(givenSettings);
  // Slots have no initial values of their own. Slot number and action number must stay equal,
  // since the hat code picks its slots by action number.
  for (int i = 0; i < NUM_REPEATABLE; ++i)
    slots[i] = {0.0, 0, i};
  if (initInput)
  {
    if (EngInputIsSetup(0))
      DebugError(ENG_FN, "EngInput is already setup.");
    else
    {
      // Ownership is recorded only when the set-up was done here, so the destructor leaves input
      // that someone else set up running.
      EngInputInit();
      ownsInput = 1;
    }
  }
}

EngControllers::~EngControllers()
{
  // The devices must not call back into a layer that is gone (a rescan that acquired nothing leaves
  // its callbacks installed).
  RemoveOwnCallbacks();
  // Comes after the callbacks are removed, because that step still walks the input devices.
  if (ownsInput)
    EngInputExit();
  delete cursor;
}

void EngControllers::SetSettings(const EngControllersSettings* s)
{
  if (!s)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  settings = *s;
  // The cursor record keeps copies, not references, so it must be refreshed with each change. Its
  // texture and names are left as they are.
  if (cursor)
  {
    cursor->shown = settings.cursorShown;
    cursor->flag2 = settings.cursorFlag2;
    cursor->scale = settings.cursorScale;
    cursor->flag3 = settings.cursorFlag3;
  }
}

// Forgets held buttons without sending releases: a program that saw the press gets no matching
// release. The stick positions are not touched.
void EngControllers::ResetSlots()
{
  for (Slot& s : slots)
  {
    s.nextRepeat = 0.0;
    s.repeating = 0;
  }
  anyHeld = 0;
}

void EngControllers::RemoveOwnCallbacks()
{
  for (int d = 0; d < EngInputGetNumDevices(); ++d)
  {
    const _EngInputDevice* device = EngInputGetDevice(d);
    // Both the function and the data pointer must match, so callbacks installed by other code, or
    // by another object of this class, stay in place.
    if (device && device->callback == DeviceCB && device->callbackData == this)
      EngInputSetDeviceDataCallback(d, nullptr, nullptr);
  }
}

bool EngControllers::RescanControllers()
{
  // Releases first, because the loop below acquires and counts only controllers that nobody holds.
  // Those still held from the last scan would otherwise be left out of the count.
  if (numAttached > 0)
    UnacquireControllers(1);
  ResetSlots();
  EngInputUpdateAttachedDevices();
  // Read after the update, so that newly found devices are included in both loops.
  int n = EngInputGetNumDevices();
  for (int d = 0; d < n; ++d)
    if (EngInputGetDeviceType(d) == ENG_INPUT_DEVICE_CONTROLLER)
      EngInputSetDeviceDataCallback(d, DeviceCB, this);
  numAttached = 0;
  for (int d = 0; d < n; ++d)
    if (EngInputGetDeviceType(d) == ENG_INPUT_DEVICE_CONTROLLER && !EngInputIsDeviceAcquired(d, 0) &&
        EngInputAcquireDevice(d))
      numAttached++;
  // Set even when nothing was acquired, so Tick keeps looking for a controller plugged in later.
  holdingControllers = 1;
  return numAttached > 0;
}

void EngControllers::UnacquireControllers(char quiet)
{
  // Cleared before the early return, so that Tick's hot-plug rescans stop even when no controller
  // was attached.
  holdingControllers = 0;
  if (numAttached == 0)
    return;
  int n = EngInputGetNumDevices();
  // Callbacks go before the devices are released, so an event raised by the release could not mark
  // a slot as held again.
  for (int d = 0; d < n; ++d)
    EngInputSetDeviceDataCallback(d, nullptr, nullptr);
  ResetSlots();
  for (int d = 0; d < n; ++d)
    // Lost ones too (released for the time being), so a rescan acquires and counts them when back.
    if (EngInputGetDeviceType(d) == ENG_INPUT_DEVICE_CONTROLLER && EngInputIsDeviceAcquired(d, 1))
      EngInputUnacquireDevice(d, quiet);
  numAttached = 0;
}

bool EngControllers::Tick()
{
  // Hot-plug. While the game holds the controllers for a match a new one only joins the device table:
  // the game's own release rescans.
  if (holdingControllers && EngInputUpdateAttachedDevices())
    RescanControllers();
  if (numAttached == 0)
    return false;
  // anyHeld is tested again before each slot because a repeat runs the program's callback, which
  // may rescan or unacquire; the reset then ends the loop.
  for (int i = 0; i < NUM_REPEATABLE && anyHeld; ++i)
    CheckForRepeatableButtonRepeat(i);
  return true;
}

void EngControllers::ControlMWinWithSticks(MWin* mwin)
{
  if (!mwin)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  if (numAttached < 1 || !g_mwinHooks.processControllerSticks)
    return;
  // These are the positions from the last axis events. They do not fade or reset by themselves.
  _Vector2d left = {leftX, leftY}, right = {rightX, rightY};
  g_mwinHooks.processControllerSticks(mwin, &left, &right, settings.stickPointerSpeed);
}

// ================================================================================================
// 3. Device events
// ================================================================================================
void EngControllers::DeviceCB(int device, int element, const _EngInputEvent* event, void* data)
{
  if (data && event)
    static_cast<EngControllers*>(data)->DeviceEvent(device, element, event);
}

void EngControllers::DeviceEvent(int device, int element, const _EngInputEvent* event)
{
  int type = event->controlType;
  bool pressed = event->pressed > 0;
  int oneShotState = pressed ? ENG_ACTION_PRESSED : ENG_ACTION_RELEASED;
  switch (type)
  {
  case ENG_CONTROL_X_AXIS:
  case ENG_CONTROL_Y_AXIS:
  case ENG_CONTROL_RX_AXIS:
  case ENG_CONTROL_RY_AXIS:
  {
    const _EngInputDevice* d = EngInputGetDevice(device);
    // The element index is checked before use, and only absolute axes set a position. Movement of
    // a relative axis leaves the sticks alone but still counts for the hint.
    if (d && element >= 0 && element < d->numElements && d->elements[element].axisKind == ENG_INPUT_AXIS_ABSOLUTE)
    {
      // Scales to the stick's unit range: a value of half ENG_INPUT_AXIS_RANGE gives 0.5.
      float v = event->value / float(ENG_INPUT_AXIS_RANGE);
      // Indexed by distance from the X axis type: 0 and 1 are the left stick, 3 and 4 the right.
      // The null at 2 is a filler that none of the case labels may reach, so this depends on the
      // numbering of the control types.
      float* stick[] = {&leftX, &leftY, nullptr, &rightX, &rightY};
      *stick[type - ENG_CONTROL_X_AXIS] = v;
    }
    HintStep(false);
    break;
  }
  case ENG_CONTROL_BUTTON_A:
  case ENG_CONTROL_BUTTON_B:
  case ENG_CONTROL_BUTTON_X:
  case ENG_CONTROL_BUTTON_Y:
  case ENG_CONTROL_LEFT_SHOULDER:
  case ENG_CONTROL_RIGHT_SHOULDER:
  case ENG_CONTROL_LEFT_TRIGGER:
  case ENG_CONTROL_RIGHT_TRIGGER:
  {
    // Control types Button A .. Right Trigger -> slots (the actions put each shoulder before its trigger).
    static const int kSlot[] = {ENG_ACTION_A,             ENG_ACTION_B,            ENG_ACTION_X,
                                ENG_ACTION_Y,             ENG_ACTION_LEFT_SHOULDER, ENG_ACTION_RIGHT_SHOULDER,
                                ENG_ACTION_LEFT_TRIGGER,  ENG_ACTION_RIGHT_TRIGGER};
    // The right shoulder, at offset 5, goes to slot 6, and the left trigger, at offset 6, to slot
    // 5. The control types must stay consecutive for this lookup.
    RepeatableButtonStateChanged(kSlot[type - ENG_CONTROL_BUTTON_A], pressed);
    break;
  }
  // One-shot buttons: no repeats.
  case ENG_CONTROL_LEFT_STICK_BUTTON: SendAction(ENG_ACTION_LEFT_STICK_BUTTON, oneShotState); break;
  case ENG_CONTROL_RIGHT_STICK_BUTTON: SendAction(ENG_ACTION_RIGHT_STICK_BUTTON, oneShotState); break;
  case ENG_CONTROL_START: SendAction(ENG_ACTION_START, oneShotState); break;
  case ENG_CONTROL_SELECT:
  case ENG_CONTROL_HOME: SendAction(ENG_ACTION_SELECT, oneShotState); break;
  // D-pad buttons are treated as hat directions. Letting go of one reports the hat as centred,
  // which releases every direction still held.
  case ENG_CONTROL_UP: HatChanged(pressed ? ENG_POV_UP : ENG_POV_CENTRE); break;
  case ENG_CONTROL_DOWN: HatChanged(pressed ? ENG_POV_DOWN : ENG_POV_CENTRE); break;
  case ENG_CONTROL_LEFT: HatChanged(pressed ? ENG_POV_LEFT : ENG_POV_CENTRE); break;
  case ENG_CONTROL_RIGHT: HatChanged(pressed ? ENG_POV_RIGHT : ENG_POV_CENTRE); break;
  case ENG_CONTROL_POV:
    HatChanged(event->povDirection);
    HintStep(true);
    break;
  default: break;
  }
}

// Diagonals change nothing: a direction stays held until the hat is centred again.
void EngControllers::HatChanged(int direction)
{
  if (!callback)
    return;
  static const int kSlotOfDirection[] = {-1, ENG_ACTION_DPAD_UP, ENG_ACTION_DPAD_DOWN, ENG_ACTION_DPAD_LEFT,
                                         ENG_ACTION_DPAD_RIGHT};
  // A direction reported again while held sends another press and restarts its delay. Centring
  // releases only slots with a repeat time set, so directions that were not held send nothing.
  if (direction >= ENG_POV_UP && direction <= ENG_POV_RIGHT)
    RepeatableButtonStateChanged(kSlotOfDirection[direction], true);
  else if (direction == ENG_POV_CENTRE)
    for (int slot : {ENG_ACTION_DPAD_UP, ENG_ACTION_DPAD_DOWN, ENG_ACTION_DPAD_LEFT, ENG_ACTION_DPAD_RIGHT})
      if (slots[slot].nextRepeat > 0.0)
        RepeatableButtonStateChanged(slot, false);
}

// Counts down to switching the hint off. From 20, in steps of 5, the fourth axis event reaches 0;
// a hat event does it at once. Nothing counts without a cursor, or while the settings hide the
// cursor or the hint.
void EngControllers::HintStep(bool forced)
{
  if (!cursor || !settings.cursorShown || hintCountdown <= 0 || settings.hintOff)
    return;
  hintCountdown -= 5;
  if (forced || hintCountdown <= 0)
  {
    hintCountdown = 0;
    hint = 0;
  }
}

// ================================================================================================
// 4. Auto-repeat and sending actions
// ================================================================================================
namespace
{
constexpr double kFirstRepeatDelay = 0.5;     // seconds
constexpr double kRepeatInterval = 0.1;       // seconds at rate 1
}  // namespace

// A non-zero nextRepeat is what marks a slot as held. A press at time 10.0 is due to repeat at
// 10.5, and later repeats are spaced by the rate.
void EngControllers::RepeatableButtonStateChanged(int slot, bool pressed)
{
  Slot& s = slots[slot];
  s.repeating = 0;
  if (pressed)
  {
    s.nextRepeat = EngMainTime + kFirstRepeatDelay;
    SendAction(s.action, ENG_ACTION_PRESSED);
    anyHeld = 1;
    return;
  }
  s.nextRepeat = 0.0;
  SendAction(s.action, ENG_ACTION_RELEASED);
  // Worked out afresh from the slots, since other buttons may still be held when this one is
  // released.
  anyHeld = 0;
  for (const Slot& other : slots)
    if (other.nextRepeat > 0.0)
      anyHeld = 1;
}

// The next repeat is counted from the current time, not from the missed due time, so a slow frame
// gives one repeat and no burst. At rate 1, a repeat due at 10.5 but reached at 10.9 is followed
// by one at 11.0.
void EngControllers::CheckForRepeatableButtonRepeat(int slot)
{
  Slot& s = slots[slot];
  if (s.nextRepeat == 0.0 || s.nextRepeat > EngMainTime)
    return;
  s.repeating = 1;
  // A zero rate would divide by zero and a negative one would set times in the past. The stored
  // setting itself is corrected, so the error is not logged again at each repeat.
  if (settings.autoRepeatRate <= 0.0f)
  {
    DebugErrorCode(ENG_FN, IERR);
    settings.autoRepeatRate = 1.0f;
  }
  // Set before sending: the program's handling of the action may rescan and so free the slot.
  s.nextRepeat = EngMainTime + kRepeatInterval / settings.autoRepeatRate;
  SendAction(s.action, ENG_ACTION_REPEAT);
}

void EngControllers::SendAction(int action, int state)
{
  if (!callback)
    return;
  // Lives on the stack, so a callback that wants to keep the action must copy it.
  EngControllersAction a = {action, state, 0};
  callback(&a, callbackData);
}
