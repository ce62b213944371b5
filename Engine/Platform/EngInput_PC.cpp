// EngInput_PC.cpp - the input devices' platform back end on SDL2: the mouse and the game controllers.
//
//   1. Per-device state
//   2. Listing devices
//   3. Elements of mapped controllers, plain joysticks and the mouse
//   4. Acquiring and polling
//   5. The back end table
//
// Game controllers that SDL has a controller layout for (SDL_GameController) are read through that
// layout: whatever the pad and its Linux driver, its buttons arrive as A, B, X, Y, shoulders, sticks,
// Start, Back, Guide and d-pad. The per-vendor button numbers of the Windows drivers cannot be had here,
// so a mapped controller's buttons carry their control types directly. Joysticks without a layout are
// read as plain joysticks, their buttons numbered as SDL numbers them and typed by the generic table.
//
// Data positions of a mapped controller: axes 0 X and 1 Y (left stick), 3 RX and 4 RY (right stick),
// 2 Z and 5 RZ (left and right trigger); buttons 0..20 in SDL's button order; the triggers also act as
// buttons 21 and 22 ("Left Trigger", "Right Trigger"), pressed past 40 % of their travel, released
// under 30 %, so every pad has the trigger actions.
//
// SDL's joystick and controller events are switched off: states are compared at each poll with the
// state last reported, so a flood of axis motion never reaches the window's event queue. The mouse
// wheel has no state in SDL; an event watch adds its notches up between polls.
#include "EngInputBackend.h"

#include "EngCharset.h"
#include "EngDebug.h"
#include "EngMemory.h"
#include "EngWindow.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <cstring>
#include <iterator>
#include <vector>

// ================================================================================================
// 1. Per-device state
// ================================================================================================
namespace
{
constexpr EngUInt64 kMouseHandle = EngUInt64(1) << 40;  // joystick handles are instance ids + 1
constexpr int kTriggerPress = ENG_INPUT_RAW_FULL_SCALE * 4 / 10;
constexpr int kTriggerRelease = ENG_INPUT_RAW_FULL_SCALE * 3 / 10;
constexpr int kWheelUnitsPerNotch = 120;

enum SourceKind : char
{
  SRC_CONTROLLER_AXIS,
  SRC_CONTROLLER_BUTTON,
  SRC_TRIGGER_BUTTON,  // index: the trigger's SDL axis
  SRC_JOYSTICK_AXIS,
  SRC_JOYSTICK_BUTTON,
  SRC_JOYSTICK_HAT,
  SRC_MOUSE_X,
  SRC_MOUSE_Y,
  SRC_MOUSE_WHEEL,
  SRC_MOUSE_BUTTON,  // index: SDL's button number
};

struct Source
{
  SourceKind kind;
  int index;
  char slotKind;
  int slot;
};

struct PcDevice
{
  SDL_GameController* controller = nullptr;
  SDL_Joystick* joystick = nullptr;  // the controller's own joystick when mapped
  bool mouse = false;
  std::vector<Source> sources;  // one per element, in element order
  std::vector<int> last;        // the value last reported per element
};

PcDevice g_devices[ENG_INPUT_MAX_DEVICES];
std::atomic<int> g_wheelNotches{0};

bool ValidDevice(int device) { return device >= 0 && device < ENG_INPUT_MAX_DEVICES; }

int WheelWatch(void*, SDL_Event* e)
{
  if (e->type == SDL_MOUSEWHEEL)
    g_wheelNotches += e->wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e->wheel.y : e->wheel.y;
  return 1;
}

int JoystickIndexOf(SDL_JoystickID instance)
{
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == instance)
      return i;
  return -1;
}

// ================================================================================================
// 2. Listing devices
// ================================================================================================
// Wheels, flight sticks and pads count as game controllers; dance mats, guitars and drums as others.
int DeviceTypeOf(SDL_JoystickType type)
{
  switch (type)
  {
  case SDL_JOYSTICK_TYPE_DANCE_PAD:
  case SDL_JOYSTICK_TYPE_GUITAR:
  case SDL_JOYSTICK_TYPE_DRUM_KIT:
  case SDL_JOYSTICK_TYPE_ARCADE_PAD: return ENG_INPUT_DEVICE_OTHER;
  default: return ENG_INPUT_DEVICE_CONTROLLER;
  }
}

bool Start()
{
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0)
  {
    DebugError(ENG_FN, "SDL_InitSubSystem - %s", SDL_GetError());
    return false;
  }
  SDL_JoystickEventState(SDL_IGNORE);
  SDL_GameControllerEventState(SDL_IGNORE);
  g_wheelNotches = 0;
  SDL_AddEventWatch(WheelWatch, nullptr);
  return true;
}

void Stop()
{
  SDL_DelEventWatch(WheelWatch, nullptr);
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
}

int ListDevices(_EngInputBackendDevice* out, int max)
{
  int n = 0;
  // The mouse exists with the window (the video side of SDL).
  if (SDL_WasInit(SDL_INIT_VIDEO) && n < max)
  {
    _EngInputBackendDevice& m = out[n++];
    std::memset(&m, 0, sizeof m);
    EngSafeStrcpy(m.name, "Mouse", sizeof m.name);
    m.type = ENG_INPUT_DEVICE_MOUSE;
    m.handle = kMouseHandle;
  }
  // Finds joysticks plugged in since the last look (SDL does this in its event pump only while
  // joystick events are on).
  SDL_JoystickUpdate();
  for (int i = 0; i < SDL_NumJoysticks() && n < max; ++i)
  {
    SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(i);
    if (instance < 0)
      continue;
    _EngInputBackendDevice& d = out[n++];
    std::memset(&d, 0, sizeof d);
    SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(i);
    static_assert(sizeof guid.data == sizeof d.id.guid);
    std::memcpy(d.id.guid, guid.data, sizeof d.id.guid);
    d.id.vendorId = SDL_JoystickGetDeviceVendor(i);
    d.id.productId = SDL_JoystickGetDeviceProduct(i);
    const char* name = SDL_IsGameController(i) ? SDL_GameControllerNameForIndex(i) : SDL_JoystickNameForIndex(i);
    EngSafeStrcpy(d.name, EngCharsetUtf8ToCp1252(name ? name : "").c_str(), sizeof d.name);
    d.type = DeviceTypeOf(SDL_JoystickGetDeviceType(i));
    d.handle = EngUInt64(instance) + 1;
  }
  return n;
}

// ================================================================================================
// 3. Elements
// ================================================================================================
struct ElementList
{
  _EngInputBackendElement* out;
  int max;
  int count = 0;
  PcDevice* device;

  void Add(const char* name, char elementType, char axisKind, char slotKind, int slot, int controlType,
           SourceKind kind, int index)
  {
    device->sources.push_back({kind, index, slotKind, slot});
    if (count < max)
    {
      _EngInputBackendElement& e = out[count];
      std::memset(&e, 0, sizeof e);
      EngSafeStrcpy(e.name, name, sizeof e.name);
      e.elementType = elementType;
      e.axisKind = axisKind;
      e.slotKind = slotKind;
      e.slot = slot;
      e.controlType = controlType;
    }
    count++;
  }
};

struct MappedAxis
{
  SDL_GameControllerAxis axis;
  int slot;
  const char* name;
};
const MappedAxis kMappedAxes[] = {
  {SDL_CONTROLLER_AXIS_LEFTX, 0, "Left Stick X"},          {SDL_CONTROLLER_AXIS_LEFTY, 1, "Left Stick Y"},
  {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 2, "Left Trigger Axis"}, {SDL_CONTROLLER_AXIS_RIGHTX, 3, "Right Stick X"},
  {SDL_CONTROLLER_AXIS_RIGHTY, 4, "Right Stick Y"},        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 5, "Right Trigger Axis"},
};

// SDL's buttons in SDL's order: the data position is the SDL button number.
const _EngInputControlType kMappedButtons[] = {
  ENG_CONTROL_BUTTON_A,          ENG_CONTROL_BUTTON_B,          ENG_CONTROL_BUTTON_X,
  ENG_CONTROL_BUTTON_Y,          ENG_CONTROL_SELECT,            ENG_CONTROL_HOME,
  ENG_CONTROL_START,             ENG_CONTROL_LEFT_STICK_BUTTON, ENG_CONTROL_RIGHT_STICK_BUTTON,
  ENG_CONTROL_LEFT_SHOULDER,     ENG_CONTROL_RIGHT_SHOULDER,    ENG_CONTROL_UP,
  ENG_CONTROL_DOWN,              ENG_CONTROL_LEFT,              ENG_CONTROL_RIGHT,
  _EngInputControlType(ENG_CONTROL_EXTRA_1),     _EngInputControlType(ENG_CONTROL_EXTRA_1 + 1),
  _EngInputControlType(ENG_CONTROL_EXTRA_1 + 2), _EngInputControlType(ENG_CONTROL_EXTRA_1 + 3),
  _EngInputControlType(ENG_CONTROL_EXTRA_1 + 4), _EngInputControlType(ENG_CONTROL_EXTRA_1 + 5),
};
static_assert(std::size(kMappedButtons) == SDL_CONTROLLER_BUTTON_MAX);
constexpr int kLeftTriggerButtonSlot = SDL_CONTROLLER_BUTTON_MAX;
constexpr int kRightTriggerButtonSlot = SDL_CONTROLLER_BUTTON_MAX + 1;
static_assert(kRightTriggerButtonSlot < 31, "every button must have a data position");

void ListMappedElements(ElementList& list, SDL_GameController* c)
{
  for (const MappedAxis& a : kMappedAxes)
    if (SDL_GameControllerHasAxis(c, a.axis))
      list.Add(a.name, ENG_INPUT_ELEMENT_AXIS, ENG_INPUT_AXIS_ABSOLUTE, ENG_INPUT_SLOT_AXIS, a.slot, -1,
               SRC_CONTROLLER_AXIS, a.axis);
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
    if (SDL_GameControllerHasButton(c, SDL_GameControllerButton(b)))
      list.Add(EngInputGetControlTypeAsString(kMappedButtons[b], 0), ENG_INPUT_ELEMENT_BUTTON, ENG_INPUT_AXIS_NONE,
               ENG_INPUT_SLOT_BUTTON, b, kMappedButtons[b], SRC_CONTROLLER_BUTTON, b);
  if (SDL_GameControllerHasAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT))
    list.Add("Left Trigger", ENG_INPUT_ELEMENT_BUTTON, ENG_INPUT_AXIS_NONE, ENG_INPUT_SLOT_BUTTON,
             kLeftTriggerButtonSlot, ENG_CONTROL_LEFT_TRIGGER, SRC_TRIGGER_BUTTON, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
  if (SDL_GameControllerHasAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT))
    list.Add("Right Trigger", ENG_INPUT_ELEMENT_BUTTON, ENG_INPUT_AXIS_NONE, ENG_INPUT_SLOT_BUTTON,
             kRightTriggerButtonSlot, ENG_CONTROL_RIGHT_TRIGGER, SRC_TRIGGER_BUTTON, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
}

// Names in the style of the Windows drivers, as the game's controls screens show them.
void ListJoystickElements(ElementList& list, SDL_Joystick* j)
{
  static const char* const kAxisNames[] = {"X Axis",     "Y Axis",     "Z Axis", "X Rotation",
                                           "Y Rotation", "Z Rotation", "Slider", "Slider 2"};
  char name[24];
  int axes = SDL_JoystickNumAxes(j);
  for (int a = 0; a < axes; ++a)
  {
    bool positioned = a < 8;
    if (!positioned)
      SDL_snprintf(name, sizeof name, "Axis %d", a);
    list.Add(positioned ? kAxisNames[a] : name, ENG_INPUT_ELEMENT_AXIS, ENG_INPUT_AXIS_ABSOLUTE,
             positioned ? ENG_INPUT_SLOT_AXIS : ENG_INPUT_SLOT_NONE, a, -1, SRC_JOYSTICK_AXIS, a);
  }
  int hats = SDL_JoystickNumHats(j);
  for (int h = 0; h < hats; ++h)
  {
    if (h == 0)
      EngSafeStrcpy(name, "Hat Switch", sizeof name);
    else
      SDL_snprintf(name, sizeof name, "Hat Switch %d", h + 1);
    list.Add(name, ENG_INPUT_ELEMENT_POV, ENG_INPUT_AXIS_NONE, h == 0 ? ENG_INPUT_SLOT_POV : ENG_INPUT_SLOT_NONE, 0,
             -1, SRC_JOYSTICK_HAT, h);
  }
  int buttons = SDL_JoystickNumButtons(j);
  for (int b = 0; b < buttons; ++b)
  {
    SDL_snprintf(name, sizeof name, "Button %d", b);
    list.Add(name, ENG_INPUT_ELEMENT_BUTTON, ENG_INPUT_AXIS_NONE, b < 32 ? ENG_INPUT_SLOT_BUTTON : ENG_INPUT_SLOT_NONE,
             b, -1, SRC_JOYSTICK_BUTTON, b);
  }
}

// The mouse's buttons in the order of the Windows mouse format: left, right, middle, then the sides.
void ListMouseElements(ElementList& list)
{
  list.Add("X Axis", ENG_INPUT_ELEMENT_AXIS, ENG_INPUT_AXIS_RELATIVE, ENG_INPUT_SLOT_AXIS, 0, -1, SRC_MOUSE_X, 0);
  list.Add("Y Axis", ENG_INPUT_ELEMENT_AXIS, ENG_INPUT_AXIS_RELATIVE, ENG_INPUT_SLOT_AXIS, 1, -1, SRC_MOUSE_Y, 0);
  list.Add("Wheel", ENG_INPUT_ELEMENT_AXIS, ENG_INPUT_AXIS_RELATIVE, ENG_INPUT_SLOT_AXIS, 2, -1, SRC_MOUSE_WHEEL, 0);
  static const int kSdlButtons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1, SDL_BUTTON_X2};
  char name[24];
  for (int b = 0; b < int(std::size(kSdlButtons)); ++b)
  {
    SDL_snprintf(name, sizeof name, "Button %d", b);
    list.Add(name, ENG_INPUT_ELEMENT_BUTTON, ENG_INPUT_AXIS_NONE, ENG_INPUT_SLOT_BUTTON, b, -1, SRC_MOUSE_BUTTON,
             kSdlButtons[b]);
  }
}

void Close(int device)
{
  if (!ValidDevice(device))
    return;
  PcDevice& d = g_devices[device];
  if (d.controller)
    SDL_GameControllerClose(d.controller);
  else if (d.joystick)
    SDL_JoystickClose(d.joystick);
  d = PcDevice();
}

int Open(int device, EngUInt64 handle, _EngInputBackendElement* out, int max)
{
  if (!ValidDevice(device))
    return -1;
  Close(device);
  PcDevice& d = g_devices[device];
  ElementList list{out, max, 0, &d};
  if (handle == kMouseHandle)
  {
    d.mouse = true;
    ListMouseElements(list);
  }
  else
  {
    int index = JoystickIndexOf(SDL_JoystickID(handle - 1));
    if (index < 0)
    {
      DebugError(ENG_FN, "Device is no longer attached");
      return -1;
    }
    if (SDL_IsGameController(index))
    {
      d.controller = SDL_GameControllerOpen(index);
      d.joystick = d.controller ? SDL_GameControllerGetJoystick(d.controller) : nullptr;
    }
    // A layout SDL cannot apply leaves a plain joystick.
    if (!d.joystick)
      d.joystick = SDL_JoystickOpen(index);
    if (!d.joystick)
    {
      DebugError(ENG_FN, "SDL_JoystickOpen - %s", SDL_GetError());
      Close(device);
      return -1;
    }
    if (d.controller)
      ListMappedElements(list, d.controller);
    else
      ListJoystickElements(list, d.joystick);
  }
  d.last.assign(d.sources.size(), 0);
  return list.count;
}

// ================================================================================================
// 4. Acquiring and polling
// ================================================================================================
int HatAngle(Uint8 hat)
{
  switch (hat)
  {
  case SDL_HAT_UP: return 0;
  case SDL_HAT_RIGHTUP: return 4500;
  case SDL_HAT_RIGHT: return 9000;
  case SDL_HAT_RIGHTDOWN: return 13500;
  case SDL_HAT_DOWN: return 18000;
  case SDL_HAT_LEFTDOWN: return 22500;
  case SDL_HAT_LEFT: return 27000;
  case SDL_HAT_LEFTUP: return 31500;
  default: return ENG_INPUT_POV_CENTRED;  // centred, or opposite directions at once
  }
}

// SDL's -32768 has no partner on the positive side.
int RawAxis(Sint16 v) { return v < -ENG_INPUT_RAW_FULL_SCALE ? -ENG_INPUT_RAW_FULL_SCALE : v; }

struct MouseSample
{
  int dx, dy, wheel;
  Uint32 buttons;
};

int Read(const PcDevice& d, const Source& s, int last, const MouseSample& m)
{
  switch (s.kind)
  {
  case SRC_CONTROLLER_AXIS: return RawAxis(SDL_GameControllerGetAxis(d.controller, SDL_GameControllerAxis(s.index)));
  case SRC_CONTROLLER_BUTTON:
    return SDL_GameControllerGetButton(d.controller, SDL_GameControllerButton(s.index)) ? ENG_INPUT_BUTTON_DOWN : 0;
  case SRC_TRIGGER_BUTTON:
  {
    int v = SDL_GameControllerGetAxis(d.controller, SDL_GameControllerAxis(s.index));
    bool down = last ? v > kTriggerRelease : v >= kTriggerPress;
    return down ? ENG_INPUT_BUTTON_DOWN : 0;
  }
  case SRC_JOYSTICK_AXIS: return RawAxis(SDL_JoystickGetAxis(d.joystick, s.index));
  case SRC_JOYSTICK_BUTTON: return SDL_JoystickGetButton(d.joystick, s.index) ? ENG_INPUT_BUTTON_DOWN : 0;
  case SRC_JOYSTICK_HAT: return HatAngle(SDL_JoystickGetHat(d.joystick, s.index));
  case SRC_MOUSE_X: return m.dx;
  case SRC_MOUSE_Y: return m.dy;
  case SRC_MOUSE_WHEEL: return m.wheel * kWheelUnitsPerNotch;
  case SRC_MOUSE_BUTTON: return (m.buttons & SDL_BUTTON(s.index)) ? ENG_INPUT_BUTTON_DOWN : 0;
  }
  return 0;
}

bool IsRelative(SourceKind k) { return k == SRC_MOUSE_X || k == SRC_MOUSE_Y || k == SRC_MOUSE_WHEEL; }

MouseSample SampleMouse()
{
  MouseSample m = {};
  SDL_GetRelativeMouseState(&m.dx, &m.dy);
  m.wheel = g_wheelNotches.exchange(0);
  m.buttons = SDL_GetMouseState(nullptr, nullptr);
  return m;
}

bool Acquire(int device)
{
  if (!ValidDevice(device))
    return false;
  PcDevice& d = g_devices[device];
  if (!d.mouse)
  {
    SDL_JoystickUpdate();
    if (!d.joystick || !SDL_JoystickGetAttached(d.joystick))
      return false;
  }
  // What is held now is the baseline: only later changes are reported. Motion so far is dropped.
  MouseSample m = d.mouse ? SampleMouse() : MouseSample{};
  for (size_t i = 0; i < d.sources.size(); ++i)
    d.last[i] = IsRelative(d.sources[i].kind) ? 0 : Read(d, d.sources[i], d.last[i], m);
  return true;
}

void Unacquire(int) {}

int Poll(int device, _EngInputRawEvent* out, int max)
{
  if (!ValidDevice(device))
    return -1;
  PcDevice& d = g_devices[device];
  MouseSample m = {};
  if (d.mouse)
    m = SampleMouse();
  else
  {
    SDL_JoystickUpdate();
    if (!d.joystick || !SDL_JoystickGetAttached(d.joystick))
      return -1;
  }
  int n = 0;
  for (size_t i = 0; i < d.sources.size() && n < max; ++i)
  {
    const Source& s = d.sources[i];
    if (s.slotKind == ENG_INPUT_SLOT_NONE)
      continue;
    int v = Read(d, s, d.last[i], m);
    if (IsRelative(s.kind) ? v == 0 : v == d.last[i])
      continue;
    if (!IsRelative(s.kind))
      d.last[i] = v;
    out[n++] = {s.slotKind, s.slot, v};
  }
  return n;
}

bool HookKeyboard(void (*callback)(int, char, int))
{
  EngWindow* window = EngMainGetMainWindow();
  if (!window)
    return false;
  window->SetKeyboardCallback(callback);
  return true;
}

// ================================================================================================
// 5. The back end table
// ================================================================================================
const EngInputBackend kSdlBackend = {Start, Stop, ListDevices, Open, Close, Acquire, Unacquire, Poll, HookKeyboard};
}  // namespace

const EngInputBackend* EngInputGetPlatformBackend() { return &kSdlBackend; }
