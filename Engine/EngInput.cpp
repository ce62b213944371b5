// EngInput.cpp - the input devices' front end: the table, set-up, acquiring, polling and the queries.
//
//   1. State and the back end
//   2. Tables: control type names, key names, button families
//   3. Set-up, device creation, hot-plug and shut-down
//   4. Acquiring
//   5. Polling, events and the keyboard ring
//   6. Device and element queries
//   7. Axis settings
//
// The platform is reached only through EngInputBackend (SDL in EngInput_PC.cpp). Conversions that a
// DirectInput driver used to do (dead zone, -3000..3000 scale, hat angle to direction) happen here, so
// every back end, the fake of the tests included, behaves the same.
#include "EngInput.h"

#include "EngDebug.h"
#include "EngInputBackend.h"
#include "EngMemory.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>

// ================================================================================================
// 1. State and the back end
// ================================================================================================
namespace
{
// Keeps a table of input devices and turns the back end's raw reports into events for each
// device's callback. The usual order is EngInputInit, EngInputSetup, which lists devices without
// opening them, EngInputCreateAllDevices, a callback, EngInputAcquireDevice, then polling. Opening
// a device fills its element list and the maps from data position to element number, and polling
// uses those maps to find the element a report belongs to. The keyboard takes a separate path: the
// window hook fills a queue that polling empties. All of it works on g_input, and device numbers
// are indexes into its table.
constexpr int kNoValue = INT_MIN;  // an element's last value before its first event

// One key press or release, waiting in the queue between the window's hook and the next keyboard
// poll.
struct KeyEntry
{
  int key;
  char down;
};

// The whole state of the input code, held in the single object g_input. The use flags are touched
// by neither EngInputInit nor EngInputExit, so a choice of devices outlasts both.
struct InputState
{
  // EngInputSetup tells -1 from 0 to log a forgotten init; EngInputExit goes back to 0, so a later
  // set-up needs no new init.
  signed char state = -1;  // -1 never initialised, 0 not set up, 1 set up
  char useMice = 1, useKeyboard = 1, useControllers = 1, useOthers = 1;
  int numDevices = 0;
  // Entries ever handed to a device: those past it were never written. The table is 1.1 MB, nearly all
  // of it element lists no device fills, so clearing it whole would make every page of it resident.
  int handedOut = 0;
  _EngInputDevice devices[ENG_INPUT_MAX_DEVICES];
  KeyEntry keyRing[ENG_INPUT_KEY_RING_SIZE];
  // Entries in use, oldest at index 0: taking one shifts the rest down, so there is no separate
  // read position.
  int keyRingCount = 0;
  // Holds the answer of EngInputGetKeyName for keys without a listed name.
  char keyNameBuffer[2] = {0, 0};
  // Kept apart from state, so EngInputExit stops the platform whenever start succeeded.
  char backendStarted = 0;
};

InputState g_input;
const EngInputBackend* g_backend = nullptr;

// A back end set by hand takes precedence; otherwise the platform's own is asked for at each call.
const EngInputBackend& Backend() { return g_backend ? *g_backend : *EngInputGetPlatformBackend(); }

// The maps hold element numbers, and 0 is a valid one, so after the clearing to zero they are
// filled with -1 for "no element here".
void ResetDevice(_EngInputDevice& d)
{
  std::memset(&d, 0, sizeof d);
  std::fill(std::begin(d.mouseAxisMap), std::end(d.mouseAxisMap), -1);
  std::fill(std::begin(d.mouseButtonMap), std::end(d.mouseButtonMap), -1);
  std::fill(std::begin(d.keyMap), std::end(d.keyMap), -1);
  std::fill(std::begin(d.axisMap), std::end(d.axisMap), -1);
  std::fill(std::begin(d.buttonMap), std::end(d.buttonMap), -1);
  d.povMap = -1;
}

// The entry for the next device, cleared; entries are read only below numDevices.
_EngInputDevice& HandOutDevice()
{
  // There is no bounds check here: callers make sure that numDevices is below
  // ENG_INPUT_MAX_DEVICES.
  _EngInputDevice& d = g_input.devices[g_input.numDevices++];
  // A high-water mark: numDevices may shrink again, yet the entries used so far must still be
  // cleared later.
  g_input.handedOut = std::max(g_input.handedOut, g_input.numDevices);
  ResetDevice(d);
  return d;
}

void ResetHandedOutDevices()
{
  g_input.numDevices = 0;
  for (int i = 0; i < g_input.handedOut; ++i)
    ResetDevice(g_input.devices[i]);
  g_input.handedOut = 0;
}

// Clears what belongs to one attachment of a device (elements, maps, created, acquired) and keeps
// what belongs to the device number: identity, name, type, handle, callback and axis inversion.
// The kept values are copied out first because ResetDevice wipes the whole entry.
void ResetElementMaps(_EngInputDevice& d)
{
  _EngInputID id = d.id;
  char name[sizeof d.name];
  std::memcpy(name, d.name, sizeof name);
  int type = d.type;
  EngUInt64 handle = d.handle;
  EngInputDeviceCallback callback = d.callback;
  void* callbackData = d.callbackData;
  signed char invert[sizeof d.axisInvert];
  std::memcpy(invert, d.axisInvert, sizeof invert);
  ResetDevice(d);
  d.id = id;
  std::memcpy(d.name, name, sizeof name);
  d.type = type;
  d.handle = handle;
  d.callback = callback;
  d.callbackData = callbackData;
  std::memcpy(d.axisInvert, invert, sizeof invert);
}

bool ValidDevice(int device) { return device >= 0 && device < g_input.numDevices; }

// Gives null unless the input is set up, the number is in range and the type matches, so the typed
// queries below need a single test.
_EngInputDevice* DeviceOfType(int device, int type)
{
  if (g_input.state != 1 || !ValidDevice(device) || g_input.devices[device].type != type)
    return nullptr;
  return &g_input.devices[device];
}

// Takes a null device and the -1 of an empty map position alike, which lets callers pass a map
// lookup straight in.
const char* ElementNameOrEmpty(const _EngInputDevice* d, int element)
{
  return d && element >= 0 && element < d->numElements ? d->elements[element].name : "";
}

// The window hands keys with an int third argument; the input callback takes a char.
void KeyboardHook(int key, char down, int extra) { EngInputKeyboardInputCB(key, down, char(extra != 0)); }
}  // namespace

// The pointer is kept, not the table behind it, so the table must outlive its use. Changing it
// between set-up and exit would send close and stop to a back end that never opened the devices.
void EngInputSetBackend(const EngInputBackend* backend) { g_backend = backend; }

// ================================================================================================
// 2. Tables
// ================================================================================================
namespace
{
// Indexed by the control type's value, so the order here must follow the order of the type
// constants.
const char* const kControlTypeNames[] = {
  "Unknown",        "X Axis",         "Y Axis",        "Z Axis",         "RX Axis",           "RY Axis",
  "RZ Axis",        "Slider 1",       "Slider 2",      "Button A",       "Button B",          "Button X",
  "Button Y",       "Left Shoulder",  "Right Shoulder", "Left Trigger",  "Right Trigger",     "Left Stick Button",
  "Right Stick Button", "Start",      "Select",        "Home",           "Up",                "Down",
  "Left",           "Right",          "Extra 1",       "Extra 2",        "Extra 3",           "Extra 4",
  "Extra 5",        "Extra 6",        "Extra 7",       "Extra 8",
};
// Catches a missing or surplus name when compiling; it cannot notice two names that are swapped.
static_assert(std::size(kControlTypeNames) == ENG_CONTROL_EXTRA_8 + 1);

struct KeyName
{
  int code;
  const char* name;
};
// Letters and digits are left out because their codes equal their characters: EngInputGetKeyName
// turns 65 into "A" by itself.
const KeyName kKeyNames[] = {
  {8, "Backspace"},     {9, "Tab"},            {13, "Return"},         {16, "Shift"},         {17, "Control"},
  {20, "Caps Lock"},    {27, "Escape"},        {32, "Space"},          {33, "Page Up"},       {34, "Page Down"},
  {35, "End"},          {36, "Home"},          {37, "Left Arrow"},     {38, "Up Arrow"},      {39, "Right Arrow"},
  {40, "Down Arrow"},   {45, "Insert"},        {46, "Delete"},         {91, "Left Win"},      {92, "Right Win"},
  {96, "Numpad 0"},     {97, "Numpad 1"},      {98, "Numpad 2"},       {99, "Numpad 3"},      {100, "Numpad 4"},
  {101, "Numpad 5"},    {102, "Numpad 6"},     {103, "Numpad 7"},      {104, "Numpad 8"},     {105, "Numpad 9"},
  {106, "Numpad *"},    {107, "Numpad +"},     {109, "Numpad -"},      {110, "Numpad ."},     {111, "Numpad /"},
  {112, "F1"},          {113, "F2"},           {114, "F3"},            {115, "F4"},           {116, "F5"},
  {117, "F6"},          {118, "F7"},           {119, "F8"},            {120, "F9"},           {121, "F10"},
  {122, "F11"},         {123, "F12"},          {124, "F13"},           {125, "F14"},          {126, "F15"},
  {160, "Left Shift"},  {161, "Right Shift"},  {162, "Left Control"},  {163, "Right Control"}, {164, "Left Menu"},
  {165, "Right Menu"},  {186, ";"},            {187, "+"},             {188, ","},            {189, "-"},
  {190, "."},           {191, "/"},            {192, "`"},             {219, "Left Bracket"}, {220, "\\"},
  {221, "Right Bracket"}, {222, "'"},          {226, "\\"},            {227, "Help"},         {228, "00"},
};

// Button number -> control type of one controller family; 0 = not in the family's table.
struct ButtonFamily
{
  const char* notFound;  // the log line for a button outside the table
  // The position is the button number. Entries after the last one given are zero, so they count as
  // not found.
  int types[19];
};
// Read by position: button 9 is Start, while button 8 holds 0 and is reported as not found.
const ButtonFamily kPs4 = {"PS4 controller button %d not found.",
                           {ENG_CONTROL_BUTTON_X, ENG_CONTROL_BUTTON_A, ENG_CONTROL_BUTTON_B, ENG_CONTROL_BUTTON_Y,
                            ENG_CONTROL_LEFT_SHOULDER, ENG_CONTROL_RIGHT_SHOULDER, ENG_CONTROL_LEFT_TRIGGER,
                            ENG_CONTROL_RIGHT_TRIGGER, 0, ENG_CONTROL_START, ENG_CONTROL_LEFT_STICK_BUTTON,
                            ENG_CONTROL_RIGHT_STICK_BUTTON, ENG_CONTROL_HOME, ENG_CONTROL_SELECT}};
// Buttons 4 to 7 hold 0 and are reported as not found; the triggers follow at 8 and 9.
const ButtonFamily kPs3 = {"PS3 controller button %d not found.",
                           {ENG_CONTROL_SELECT, ENG_CONTROL_LEFT_STICK_BUTTON, ENG_CONTROL_RIGHT_STICK_BUTTON,
                            ENG_CONTROL_START, 0, 0, 0, 0, ENG_CONTROL_LEFT_TRIGGER, ENG_CONTROL_RIGHT_TRIGGER,
                            ENG_CONTROL_LEFT_SHOULDER, ENG_CONTROL_RIGHT_SHOULDER, ENG_CONTROL_BUTTON_Y,
                            ENG_CONTROL_BUTTON_B, ENG_CONTROL_BUTTON_A, ENG_CONTROL_BUTTON_X, ENG_CONTROL_HOME}};
const ButtonFamily kXbox = {"Xbox controller button %d not found.",
                            {ENG_CONTROL_BUTTON_A, ENG_CONTROL_BUTTON_B, ENG_CONTROL_BUTTON_X, ENG_CONTROL_BUTTON_Y,
                             ENG_CONTROL_LEFT_SHOULDER, ENG_CONTROL_RIGHT_SHOULDER, ENG_CONTROL_SELECT,
                             ENG_CONTROL_START, ENG_CONTROL_LEFT_STICK_BUTTON, ENG_CONTROL_RIGHT_STICK_BUTTON,
                             ENG_CONTROL_HOME}};
// The generic joystick table: every controller outside the three families, and every joystick the
// platform has no controller layout for.
const ButtonFamily kGeneric = {
  "Controller button %d not found.",
  {ENG_CONTROL_BUTTON_A, ENG_CONTROL_BUTTON_B, ENG_CONTROL_BUTTON_X, ENG_CONTROL_BUTTON_Y, ENG_CONTROL_LEFT_SHOULDER,
   ENG_CONTROL_RIGHT_SHOULDER, ENG_CONTROL_LEFT_STICK_BUTTON, ENG_CONTROL_RIGHT_STICK_BUTTON, ENG_CONTROL_START,
   ENG_CONTROL_SELECT, ENG_CONTROL_HOME, ENG_CONTROL_EXTRA_1, ENG_CONTROL_EXTRA_1 + 1, ENG_CONTROL_EXTRA_1 + 2,
   ENG_CONTROL_EXTRA_1 + 3, ENG_CONTROL_EXTRA_1 + 4, ENG_CONTROL_EXTRA_1 + 5, ENG_CONTROL_EXTRA_1 + 6,
   ENG_CONTROL_EXTRA_8}};

struct FamilyDevice
{
  EngUInt16 vendor, product;
  const ButtonFamily* family;
};
// Matched on vendor and product together; an unlisted pair falls through to kGeneric.
const FamilyDevice kFamilyDevices[] = {
  {0x054C, 0x05C4, &kPs4},  {0x054C, 0x09CC, &kPs4},  {0x054C, 0x0268, &kPs3},  {0x0925, 0x0005, &kPs3},
  {0x8888, 0x0308, &kPs3},  {0x045E, 0x028E, &kXbox}, {0x045E, 0x028F, &kXbox}, {0x045E, 0x02A1, &kXbox},
  {0x045E, 0x02D1, &kXbox}, {0x045E, 0x02DD, &kXbox}, {0x045E, 0x02E0, &kXbox}, {0x045E, 0x02EA, &kXbox},
  {0x045E, 0x02FD, &kXbox}, {0x045E, 0x02FF, &kXbox},
};

// The range test comes before the lookup, so any button number may be passed. Out of range and an
// entry of 0 give the same result: 0, with a log line if report is set. The log names the public
// function, not this helper.
_EngInputControlType FamilyButton(const ButtonFamily& family, int button, char report)
{
  int type = button >= 0 && button < int(std::size(family.types)) ? family.types[button] : 0;
  if (!type && report)
    DebugError("EngInputGetControlTypeForButtonNumber", family.notFound, button);
  return _EngInputControlType(type);
}
}  // namespace

// POV and key types are not in the name table and have branches of their own; a negative or
// unknown value gives "?", never null.
const char* EngInputGetControlTypeAsString(int type, char emptyForUnknown)
{
  if (type == ENG_CONTROL_UNKNOWN)
    return emptyForUnknown ? "" : kControlTypeNames[0];
  if (type > 0 && type <= ENG_CONTROL_EXTRA_8)
    return kControlTypeNames[type];
  if (type == ENG_CONTROL_POV)
    return "Pov";
  if (type == ENG_CONTROL_KEY)
    return "Key";
  return "?";
}

// Searches the list from the top, then falls back to the code taken as a character. That fallback
// lives in one shared buffer, so the next unlisted key overwrites it: copy the text if it must
// last. Code 0 gives an empty name.
const char* EngInputGetKeyName(int virtualKey)
{
  for (const KeyName& k : kKeyNames)
    if (k.code == virtualKey)
      return k.name;
  g_input.keyNameBuffer[0] = char(virtualKey);
  g_input.keyNameBuffer[1] = 0;
  return g_input.keyNameBuffer;
}

// Looks up the family by the device's identity and reads its table. BuildMaps does not come
// through here: it takes the back end's own control type or the generic table.
_EngInputControlType EngInputGetControlTypeForButtonNumber(const _EngInputID* id, int button, char report)
{
  if (!id)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return ENG_CONTROL_UNKNOWN;
  }
  for (const FamilyDevice& f : kFamilyDevices)
    if (f.vendor == id->vendorId && f.product == id->productId)
      return FamilyButton(*f.family, button, report);
  return FamilyButton(kGeneric, button, report);
}

// Angles are in hundredths of a degree, clockwise from up: 4500 is up-right, 9000 is right. The
// match is exact, so a value in between, such as 2250, is logged and gives ENG_POV_NONE.
int EngInputTranslatePovData(int angle)
{
  static const struct
  {
    int angle, direction;
  } kAngles[] = {{0, ENG_POV_UP},         {4500, ENG_POV_UP_RIGHT},   {9000, ENG_POV_RIGHT},
                 {13500, ENG_POV_DOWN_RIGHT}, {18000, ENG_POV_DOWN}, {22500, ENG_POV_DOWN_LEFT},
                 {27000, ENG_POV_LEFT},   {31500, ENG_POV_UP_LEFT},   {ENG_INPUT_POV_CENTRED, ENG_POV_CENTRE}};
  for (const auto& a : kAngles)
    if (a.angle == angle)
      return a.direction;
  // The cast to long matches the %ld of the format.
  DebugError(ENG_FN, "Unrecognised data: %ld", long(angle));
  return ENG_POV_NONE;
}

// ================================================================================================
// 3. Set-up, device creation, hot-plug and shut-down
// ================================================================================================
namespace
{
// The table entry kind a listed device takes, or 0 when it is not wanted.
int WantedType(const _EngInputBackendDevice& listed)
{
  // Some keyboards announce themselves as game devices too; the window's keyboard is the only one.
  if (EngStrIStr(listed.name, "keyboard", 0))
    return 0;
  switch (listed.type)
  {
  case ENG_INPUT_DEVICE_MOUSE: return g_input.useMice ? ENG_INPUT_DEVICE_MOUSE : 0;
  // The keyboard entry is made by EngInputSetup itself, so a listed one would be a duplicate.
  case ENG_INPUT_DEVICE_KEYBOARD: return 0;
  case ENG_INPUT_DEVICE_CONTROLLER: return g_input.useControllers ? ENG_INPUT_DEVICE_CONTROLLER : 0;
  default: return g_input.useOthers ? ENG_INPUT_DEVICE_OTHER : 0;
  }
}

// Only records the device; nothing is opened until EngInputCreateAndSetupDevice runs for its
// number. The caller has checked that there is room in the table.
void AddListedDevice(const _EngInputBackendDevice& listed, int type)
{
  _EngInputDevice& d = HandOutDevice();
  d.id = listed.id;
  EngSafeStrcpy(d.name, listed.name, sizeof d.name);
  d.type = type;
  d.handle = listed.handle;
}

// Logs under EngInputSetup's name, the function whose loop gives up when the table is full.
void WarnTableFull()
{
  DebugWarningFn("EngInputSetup", "Not all controller devices used (MAX=%d)", ENG_INPUT_MAX_DEVICES);
}

// Room for more devices than the table might take, since unwanted ones are sorted out after
// listing.
constexpr int kMaxListed = 64;

// Builds the 256 elements so that an element's number equals its virtual key code; PollKeyboard
// relies on this when it passes the key as the element. The back end is not involved and created
// stays 0, so close is never called for a keyboard.
void CreateKeyboard(_EngInputDevice& d)
{
  d.numElements = 256;
  for (int k = 0; k < 256; ++k)
  {
    _EngInputElement& e = d.elements[k];
    EngSafeStrcpy(e.name, EngInputGetKeyName(k), sizeof e.name);
    e.elementType = ENG_INPUT_ELEMENT_BUTTON;
    e.controlType = ENG_CONTROL_KEY;
    e.lastValue = kNoValue;
    d.keyMap[k] = k;
  }
}

// Gives every element with a data position its control type and enters it in the maps (the first
// element at a position wins).
void BuildMaps(_EngInputDevice& d, const _EngInputBackendElement* listed)
{
  // Enters the element if the position is free and tells whether it did. An element that comes
  // second keeps ENG_CONTROL_UNKNOWN and gets no reports.
  auto claim = [](int& entry, int element) {
    if (entry >= 0)
      return false;
    entry = element;
    return true;
  };
  for (int i = 0; i < d.numElements; ++i)
  {
    const _EngInputBackendElement& b = listed[i];
    _EngInputElement& e = d.elements[i];
    if (d.type == ENG_INPUT_DEVICE_MOUSE)
    {
      // The slot is tested against the map's size before claim touches the map; the order of the
      // conditions matters.
      if (b.slotKind == ENG_INPUT_SLOT_AXIS && b.slot >= 0 && b.slot < 3 && claim(d.mouseAxisMap[b.slot], i))
        e.controlType = ENG_CONTROL_X_AXIS + b.slot;
      else if (b.slotKind == ENG_INPUT_SLOT_BUTTON && b.slot >= 0 && b.slot < 8 && claim(d.mouseButtonMap[b.slot], i))
        e.controlType = ENG_CONTROL_BUTTON_A + b.slot;
    }
    else if (d.type == ENG_INPUT_DEVICE_CONTROLLER)
    {
      // Eight axis positions, with the control type counted up from the X axis by position.
      if (b.slotKind == ENG_INPUT_SLOT_AXIS && b.slot >= 0 && b.slot < 8 && claim(d.axisMap[b.slot], i))
        e.controlType = ENG_CONTROL_X_AXIS + b.slot;
      else if (b.slotKind == ENG_INPUT_SLOT_POV && b.slot == 0 && claim(d.povMap, i))
        e.controlType = ENG_CONTROL_POV;
      // The 32nd button keeps no data position (the data format's 32 buttons are looked up 0..30).
      else if (b.slotKind == ENG_INPUT_SLOT_BUTTON && b.slot >= 0 && b.slot < 31 && claim(d.buttonMap[b.slot], i))
      {
        // A control type from the back end wins; a negative one means it has none, and the generic
        // table decides. That table has 19 entries, so buttons 19 to 30 are logged and get type 0.
        e.controlType = b.controlType >= 0 ? b.controlType : FamilyButton(kGeneric, b.slot, 1);
        // Counts only buttons that received a data position, not every button the device lists.
        d.numButtons++;
      }
    }
  }
}
}  // namespace

// Brings the input back to an empty table, ready for EngInputSetup. The use flags and the chosen
// back end are left as they are.
void EngInputInit()
{
  // A second init while set up would drop open devices on the floor.
  if (g_input.state == 1)
    EngInputExit();
  g_input.state = 0;
  ResetHandedOutDevices();
  g_input.keyRingCount = 0;
}

// Takes effect at the next set-up. The flags for mice, controllers and others are also read when
// newly attached devices are looked for; entries already in the table are not removed by a change.
void EngInputSetDevicesToUse(char mice, char keyboard, char controllers, char others)
{
  g_input.useMice = mice;
  g_input.useKeyboard = keyboard;
  g_input.useControllers = controllers;
  g_input.useOthers = others;
}

// Fills the table with the keyboard, if wanted, and the devices the platform lists, without
// opening any. Returns 1 when already set up, leaving the table alone. After a failure the state
// is still 0, so it can be called again.
char EngInputSetup()
{
  if (g_input.state == -1)
  {
    DebugWarningFn(ENG_FN, "Warning: init not called - calling now");
    EngInputInit();
  }
  else if (g_input.state == 1)
  {
    DebugWarningFn(ENG_FN, "Warning: Already setup");
    return 1;
  }
  g_input.numDevices = 0;
  if (g_input.useKeyboard)
  {
    // Handed out before anything else, so a keyboard in use is device 0.
    _EngInputDevice& k = HandOutDevice();
    k.type = ENG_INPUT_DEVICE_KEYBOARD;
    EngSafeStrcpy(k.name, "Keyboard", sizeof k.name);
  }
  // The platform's services stay started even when only the keyboard was found: a controller plugged
  // in later is taken by EngInputUpdateAttachedDevices.
  if (!Backend().start())
  {
    DebugError(ENG_FN, "Could not start the input devices of the platform");
    // Drops the keyboard entry as well: a failed set-up leaves no devices behind.
    g_input.numDevices = 0;
    return 0;
  }
  g_input.backendStarted = 1;
  static _EngInputBackendDevice listed[kMaxListed];
  int n = Backend().listDevices(listed, kMaxListed);
  for (int i = 0; i < n; ++i)
  {
    if (g_input.numDevices >= ENG_INPUT_MAX_DEVICES)
    {
      WarnTableFull();
      break;
    }
    if (int type = WantedType(listed[i]))
      AddListedDevice(listed[i], type);
  }
  // Set last, because the queries and EngInputCreateAndSetupDevice refuse to work until it is 1.
  g_input.state = 1;
  return 1;
}

// Opens one device and fills its elements and maps. Repeating the call for an open device does
// nothing and returns 1. When the back end cannot open it, 0 comes back and created stays 0, so
// acquiring is refused too.
char EngInputCreateAndSetupDevice(int device)
{
  if (g_input.state != 1 || !ValidDevice(device))
  {
    DebugError(ENG_FN, "Bad device num: %d", device);
    return 0;
  }
  _EngInputDevice& d = g_input.devices[device];
  if (d.type == ENG_INPUT_DEVICE_KEYBOARD)
  {
    CreateKeyboard(d);
    return 1;
  }
  if (d.created)
    return 1;
  // One element more than the table holds tells that the device has too many.
  static _EngInputBackendElement listed[ENG_INPUT_MAX_ELEMENTS + 1];
  // The device number is what the back end is given in later calls for this device; the handle is
  // needed only here.
  int n = Backend().open(device, d.handle, listed, ENG_INPUT_MAX_ELEMENTS + 1);
  if (n < 0)
    return 0;
  if (n > ENG_INPUT_MAX_ELEMENTS)
  {
    DebugWarningFn(ENG_FN, "Warning: Device <%s> has too many elements", d.name);
    // The surplus elements are cut off, so the loop below stays inside the elements array.
    n = ENG_INPUT_MAX_ELEMENTS;
  }
  d.numElements = n;
  for (int i = 0; i < n; ++i)
  {
    _EngInputElement& e = d.elements[i];
    EngSafeStrcpy(e.name, listed[i].name, sizeof e.name);
    e.elementType = listed[i].elementType;
    e.axisKind = listed[i].axisKind;
    e.controlType = ENG_CONTROL_UNKNOWN;
    // Only absolute axes are scaled in polling, so only they start with a dead zone.
    e.deadZone = e.axisKind == ENG_INPUT_AXIS_ABSOLUTE ? ENG_INPUT_DEFAULT_DEAD_ZONE : 0;
    // No report equals this mark, so the first one after opening counts as a change.
    e.lastValue = kNoValue;
  }
  // Devices of the type "other" get no maps: their elements can be asked for by name, but their
  // reports find no element and are dropped.
  if (d.type == ENG_INPUT_DEVICE_MOUSE || d.type == ENG_INPUT_DEVICE_CONTROLLER)
    BuildMaps(d, listed);
  d.created = 1;
  return 1;
}

// One failure does not stop the rest: every device is tried, and 0 means that at least one failed.
char EngInputCreateAllDevices()
{
  char all = 1;
  for (int i = 0; i < g_input.numDevices; ++i)
    if (!EngInputCreateAndSetupDevice(i))
      all = 0;
  return all;
}

// Compares a fresh list with the table by handle and takes in what is new. An unplugged device
// keeps its entry, and its removal alone does not count as a change. True means that at least one
// device was attached or came back.
bool EngInputUpdateAttachedDevices()
{
  if (g_input.state != 1)
    return false;
  static _EngInputBackendDevice listed[kMaxListed];
  int n = Backend().listDevices(listed, kMaxListed);
  auto isListed = [&](EngUInt64 handle) {
    for (int i = 0; i < n; ++i)
      if (listed[i].handle == handle)
        return true;
    return false;
  };
  bool changed = false;
  for (int i = 0; i < n; ++i)
  {
    const _EngInputBackendDevice& l = listed[i];
    int type = WantedType(l);
    if (!type)
      continue;
    bool known = false;
    // A handle already in the table is the same attachment as before, so nothing is done for it.
    for (int d = 0; d < g_input.numDevices && !known; ++d)
      known = g_input.devices[d].handle == l.handle;
    if (known)
      continue;
    // A device plugged in again takes back the entry it had, so device numbers, callbacks, settings
    // and the acquired state survive.
    int entry = -1;
    for (int d = 0; d < g_input.numDevices && entry < 0; ++d)
    {
      const _EngInputDevice& old = g_input.devices[d];
      // The old handle must be gone from the list. With two identical controllers and one plugged
      // in again, the one still attached is listed and therefore cannot lose its entry to the
      // other.
      if (old.type == type && old.handle && !isListed(old.handle) && !std::memcmp(&old.id, &l.id, sizeof l.id))
        entry = d;
    }
    if (entry >= 0)
    {
      _EngInputDevice& d = g_input.devices[entry];
      // Read before the entry is reset. It includes -1, the mark polling leaves on a device that
      // was lost.
      bool wasAcquired = d.acquired != 0;
      int deadZones[8];
      // Saved by axis position rather than element number, since the elements are listed anew; -1
      // marks a position without an axis.
      for (int a = 0; a < 8; ++a)
        deadZones[a] = d.axisMap[a] >= 0 ? d.elements[d.axisMap[a]].deadZone : -1;
      // Must come before ResetElementMaps, which clears created, and before the new open, which
      // uses the same device number.
      if (d.created)
        Backend().close(entry);
      ResetElementMaps(d);
      // The new handle has to be in place before the device is opened through it.
      d.handle = l.handle;
      if (!EngInputCreateAndSetupDevice(entry))
        continue;
      // Opening has put the defaults back; the saved zone returns wherever the position had an
      // axis before and has one now.
      for (int a = 0; a < 8; ++a)
        if (d.axisMap[a] >= 0 && deadZones[a] >= 0)
          d.elements[d.axisMap[a]].deadZone = deadZones[a];
      // Comes after opening, since acquiring refuses a device that is not created.
      if (wasAcquired)
        EngInputAcquireDevice(entry);
      DebugInfoFn(ENG_FN, "Device %d <%s> attached again", entry, d.name);
      changed = true;
    }
    else if (g_input.numDevices < ENG_INPUT_MAX_DEVICES)
    {
      // The entry just added is the last one, hence numDevices - 1 as its number.
      AddListedDevice(l, type);
      int device = g_input.numDevices - 1;
      if (!EngInputCreateAndSetupDevice(device))
      {
        // Forget it: the attachment may be half gone; the next update sees it again if it is there.
        ResetDevice(g_input.devices[--g_input.numDevices]);
        continue;
      }
      DebugInfoFn(ENG_FN, "Device %d <%s> attached", device, l.name);
      changed = true;
    }
  }
  return changed;
}

// Releases in the reverse order of set-up: acquired devices first, then open ones, then the
// platform. Callbacks and axis settings go with the cleared entries and must be set again after
// the next set-up.
void EngInputExit()
{
  if (g_input.state == 1)
  {
    EngInputUnacquireAllDevices(1);
    for (int i = 0; i < g_input.numDevices; ++i)
      if (g_input.devices[i].created)
        Backend().close(i);
  }
  if (g_input.backendStarted)
    Backend().stop();
  g_input.backendStarted = 0;
  g_input.state = 0;
  ResetHandedOutDevices();
  g_input.keyRingCount = 0;
}

// Both -1 and 0 count as not set up; report decides whether that is logged.
char EngInputIsSetup(char report)
{
  if (g_input.state == 1)
    return 1;
  if (report)
    DebugErrorCode(ENG_FN, NSTP);
  return 0;
}

// ================================================================================================
// 4. Acquiring
// ================================================================================================
char EngInputAcquireDevice(int device)
{
  // A bad number or a missing set-up gives 0 without a log line, unlike in EngInputPollDevice.
  if (g_input.state != 1 || !ValidDevice(device))
    return 0;
  _EngInputDevice& d = g_input.devices[device];
  // Only 1 is refused. A device at -1, released for a while or lost, may be acquired again through
  // here.
  if (d.acquired == 1)
  {
    DebugError(ENG_FN, "Device already acquired");
    return 0;
  }
  if (d.type == ENG_INPUT_DEVICE_KEYBOARD)
  {
    // The keyboard needs no created flag, since its keys come through the window's hook.
    if (!Backend().hookKeyboard(KeyboardHook))
    {
      DebugError(ENG_FN, "No main window");
      return 0;
    }
    // Keys queued before this moment are dropped rather than delivered late.
    g_input.keyRingCount = 0;
    d.acquired = 1;
    return 1;
  }
  if (!d.created)
  {
    DebugError(ENG_FN, "No Device");
    return 0;
  }
  // On failure acquired is left as it was, so a device at -1 stays marked for
  // EngInputReacquireDevices.
  if (!Backend().acquire(device))
  {
    DebugWarningFn(ENG_FN, "Could not acquire the device.");
    return 0;
  }
  // Forgets the old values, so the first report is passed on even if the control has not moved
  // since.
  for (int i = 0; i < d.numElements; ++i)
    d.elements[i].lastValue = kNoValue;
  d.acquired = 1;
  return 1;
}

// Gives a device back to the platform and clears its mark. The quiet flag silences only the "No
// Device" line.
char EngInputUnacquireDevice(int device, char quiet)
{
  if (g_input.state != 1 || !ValidDevice(device))
    return 0;
  _EngInputDevice& d = g_input.devices[device];
  if (d.acquired == 0)
    DebugError(ENG_FN, "Device not acquired");
  signed char was = d.acquired;
  d.acquired = 0;
  // A device at -1 has already been released or lost, so clearing the mark is all there is to do;
  // the result is 0.
  if (was == -1)
    return 0;
  if (d.type == ENG_INPUT_DEVICE_KEYBOARD)
  {
    if (!Backend().hookKeyboard(nullptr))
      DebugError(ENG_FN, "No main window");
    return 1;
  }
  if (!d.created)
  {
    if (!quiet)
      DebugError(ENG_FN, "No Device");
    return 0;
  }
  Backend().unacquire(device);
  return 1;
}

// Covers devices at -1 too, so none of them comes back at the next EngInputReacquireDevices.
void EngInputUnacquireAllDevices(char quiet)
{
  for (int i = 0; i < g_input.numDevices; ++i)
    if (g_input.devices[i].acquired != 0)
      EngInputUnacquireDevice(i, quiet);
}

// Releases every acquired device and marks it for EngInputReacquireDevices. Devices that were not
// acquired stay at 0 and are not picked up later.
void EngInputTemporarilyUnacquireDevices()
{
  for (int i = 0; i < g_input.numDevices; ++i)
    if (g_input.devices[i].acquired == 1)
    {
      EngInputUnacquireDevice(i, 1);
      // Set after the release, because EngInputUnacquireDevice writes 0.
      g_input.devices[i].acquired = -1;
    }
}

// Tries every device marked -1, even after a failure; those that fail keep the mark for the next
// call. With none marked, the result is 1.
char EngInputReacquireDevices()
{
  char all = 1;
  for (int i = 0; i < g_input.numDevices; ++i)
    if (g_input.devices[i].acquired == -1 && !EngInputAcquireDevice(i))
      all = 0;
  return all;
}

// A device at -1 counts as acquired only when includeTemporary is set.
char EngInputIsDeviceAcquired(int device, char includeTemporary)
{
  if (g_input.state != 1 || !ValidDevice(device))
    return 0;
  signed char a = g_input.devices[device].acquired;
  return a == 1 || (a == -1 && includeTemporary);
}

// ================================================================================================
// 5. Polling, events and the keyboard ring
// ================================================================================================
namespace
{
// Cuts out the dead zone and stretches the rest, so the output starts from 0 at its edge and still
// reaches the full range. With deadZone 2000 the zone is 0.2; a stick at -60 % gives (0.6 - 0.2) /
// 0.8 = 0.5, so minus half of ENG_INPUT_AXIS_RANGE.
int ScaleAbsoluteAxis(int raw, int deadZone)
{
  // A raw value beyond full scale is held at the end of the range.
  double v = std::clamp(raw / double(ENG_INPUT_RAW_FULL_SCALE), -1.0, 1.0);
  double zone = deadZone / 10000.0;
  double magnitude = std::fabs(v);
  if (magnitude <= zone)
    return 0;
  return int(std::lround(std::copysign((magnitude - zone) / (1.0 - zone) * ENG_INPUT_AXIS_RANGE, v)));
}

// Finds the element a raw report belongs to, or -1 for a position that is out of range or that no
// element claimed. The bounds match the map sizes.
int ElementAtSlot(const _EngInputDevice& d, const _EngInputRawEvent& r)
{
  if (d.type == ENG_INPUT_DEVICE_MOUSE)
  {
    if (r.slotKind == ENG_INPUT_SLOT_AXIS && r.slot >= 0 && r.slot < 3)
      return d.mouseAxisMap[r.slot];
    if (r.slotKind == ENG_INPUT_SLOT_BUTTON && r.slot >= 0 && r.slot < 8)
      return d.mouseButtonMap[r.slot];
    return -1;
  }
  if (r.slotKind == ENG_INPUT_SLOT_AXIS && r.slot >= 0 && r.slot < 8)
    return d.axisMap[r.slot];
  if (r.slotKind == ENG_INPUT_SLOT_POV && r.slot == 0)
    return d.povMap;
  // Position 31 is inside the map but is left at -1 by BuildMaps, so its reports are dropped.
  if (r.slotKind == ENG_INPUT_SLOT_BUTTON && r.slot >= 0 && r.slot < 32)
    return d.buttonMap[r.slot];
  return -1;
}

// Delivers one key per call, oldest first. It returns 1 when a key was taken and 0 when the queue
// is empty, so a caller can repeat the call until it gets 0.
char PollKeyboard(int device, _EngInputDevice& d)
{
  if (d.acquired != 1)
  {
    DebugError("EngInputPollDevice", "Keyboard device not acquired");
    return 0;
  }
  if (g_input.keyRingCount == 0)
    return 0;
  // Copied and removed before the callback runs, so a callback that polls again does not meet the
  // same key twice.
  KeyEntry k = g_input.keyRing[0];
  std::memmove(g_input.keyRing, g_input.keyRing + 1, (g_input.keyRingCount - 1) * sizeof(KeyEntry));
  g_input.keyRingCount--;
  // A key outside 0 to 255 has no element; it is dropped, yet the call still returns 1 because an
  // entry was used up.
  if (k.key >= 0 && k.key < 256 && d.callback)
  {
    _EngInputEvent event = {ENG_CONTROL_KEY, 0.0f, 0, EngUInt8(k.down ? 1 : 0)};
    d.callback(device, k.key, &event, d.callbackData);
  }
  return 1;
}

// Fetches one batch of raw reports and passes on those that match the filter and change something.
// If the device had to be acquired first, the call delivers nothing and returns the result of
// acquiring.
char PollBackendDevice(int device, _EngInputDevice& d, _EngInputElementType filter)
{
  if (!d.created)
  {
    DebugError("EngInputPollDevice", "No Device");
    return 0;
  }
  // A device that is not acquired (or was lost) is acquired again at once, as the platform's
  // not-acquired answer asks.
  if (d.acquired != 1)
  {
    // If acquiring fails, the mark -1 remains; EngInputPollAllDevices then passes the device over
    // until EngInputReacquireDevices succeeds.
    d.acquired = -1;
    return EngInputAcquireDevice(device);
  }
  _EngInputRawEvent raw[ENG_INPUT_MAX_BUFFERED_EVENTS];
  int n = Backend().poll(device, raw, ENG_INPUT_MAX_BUFFERED_EVENTS);
  // A negative count says that the device was lost, not that there are no reports, which is 0.
  if (n < 0)
  {
    d.acquired = -1;
    return EngInputAcquireDevice(device);
  }
  // A callback may release the device; testing acquired on each pass then drops the rest of the
  // batch.
  for (int i = 0; i < n && d.acquired == 1; ++i)
  {
    int element = ElementAtSlot(d, raw[i]);
    if (element < 0)
      continue;
    _EngInputElement& e = d.elements[element];
    // A report filtered out has already been taken from the back end and is not kept; lastValue
    // stays untouched.
    if (filter != ENG_INPUT_ELEMENT_ANY && e.elementType != filter)
      continue;
    _EngInputEvent event = {e.controlType, 0.0f, 0, 0};
    int value = raw[i].value;
    if (e.elementType == ENG_INPUT_ELEMENT_POV)
    {
      event.povDirection = EngUInt8(EngInputTranslatePovData(value));
      // Off-centre means pressed (a hat pointing straight up reads angle 0).
      event.pressed = event.povDirection != ENG_POV_CENTRE && event.povDirection != ENG_POV_NONE;
    }
    else
    {
      // Scaled before the comparison below, so jitter inside the dead zone becomes a run of zeros,
      // of which only the first is passed on.
      if (e.axisKind == ENG_INPUT_AXIS_ABSOLUTE)
        value = ScaleAbsoluteAxis(value, e.deadZone);
      // For an axis this means outside the dead zone, for a button held down.
      event.pressed = value != 0;
    }
    // Only changes are events (relative axes report motion, every report is one).
    if (e.axisKind != ENG_INPUT_AXIS_RELATIVE)
    {
      // A hat is compared by its angle, since value still holds the raw angle there.
      if (value == e.lastValue)
        continue;
      e.lastValue = value;
    }
    // The scaled position of an absolute axis, the raw motion of a relative one, or the angle of a
    // hat.
    event.value = float(value);
    if (d.callback)
      d.callback(device, element, &event, d.callbackData);
  }
  return 1;
}
}  // namespace

// A null callback is allowed: polling still takes the reports but hands them to nobody. The
// setting stays with the device number when the device is unplugged and attached again.
char EngInputSetDeviceDataCallback(int device, EngInputDeviceCallback callback, void* data)
{
  if (g_input.state != 1)
  {
    DebugError(ENG_FN, "Not Setup");
    return 0;
  }
  if (!ValidDevice(device))
  {
    DebugError(ENG_FN, "Bad Device Num %d (%d)", device, g_input.numDevices);
    return 0;
  }
  g_input.devices[device].callback = callback;
  g_input.devices[device].callbackData = data;
  return 1;
}

// Checks the number and sends the call to the keyboard's or the back end's path; the filter has no
// effect on a keyboard.
char EngInputPollDevice(int device, _EngInputElementType filter)
{
  if (!EngInputIsSetup(1))
    return 0;
  if (!ValidDevice(device))
  {
    DebugError(ENG_FN, "Bad device num: %d", device);
    return 0;
  }
  _EngInputDevice& d = g_input.devices[device];
  if (d.type == ENG_INPUT_DEVICE_KEYBOARD)
    return PollKeyboard(device, d);
  return PollBackendDevice(device, d, filter);
}

// Polls each acquired device once, which means at most one key per keyboard and call. Results of
// single polls are ignored: true says only that the input is set up.
bool EngInputPollAllDevices()
{
  if (g_input.state != 1)
    return false;
  for (int i = 0; i < g_input.numDevices; ++i)
    if (g_input.devices[i].acquired == 1)
      EngInputPollDevice(i, ENG_INPUT_ELEMENT_ANY);
  return true;
}

// Puts a key at the end of the queue. An error flag is logged, but the key still goes in. When the
// queue is full, the new key is lost and the older ones stay.
void EngInputKeyboardInputCB(int key, char down, char error)
{
  if (error)
    DebugErrorCode(ENG_FN, IERR);
  if (g_input.keyRingCount >= ENG_INPUT_KEY_RING_SIZE)
  {
    DebugError(ENG_FN, "Buffer overflow");
    return;
  }
  g_input.keyRing[g_input.keyRingCount++] = {key, down};
}

// ================================================================================================
// 6. Device and element queries
// ================================================================================================
int EngInputGetNumDevices() { return g_input.state == 1 ? g_input.numDevices : 0; }

// The pointer leads into the table itself, so what it shows changes when the device is attached
// again or the input is shut down.
const _EngInputDevice* EngInputGetDevice(int device)
{
  return g_input.state == 1 && ValidDevice(device) ? &g_input.devices[device] : nullptr;
}

// Never null: "-" means not set up and "XXX" a number out of range.
const char* EngInputGetDeviceName(int device)
{
  if (g_input.state != 1)
    return "-";
  return ValidDevice(device) ? g_input.devices[device].name : "XXX";
}

int EngInputGetDeviceType(int device)
{
  return g_input.state == 1 && ValidDevice(device) ? g_input.devices[device].type : ENG_INPUT_DEVICE_NONE;
}

// With anyMouse the type alone decides; otherwise the name is looked at too. A mouse without a
// name is logged and accepted.
char EngInputIsDeviceAMouse(int device, char anyMouse)
{
  if (g_input.state != 1)
    return 0;
  if (!ValidDevice(device))
  {
    DebugError(ENG_FN, "Bad device %d.", device);
    return 0;
  }
  const _EngInputDevice& d = g_input.devices[device];
  if (d.type != ENG_INPUT_DEVICE_MOUSE)
    return 0;
  if (anyMouse)
    return 1;
  if (!d.name[0])
  {
    DebugError(ENG_FN, "Device has no name.");
    return 1;
  }
  // Remote controls and RF receivers announce a mouse that nobody moves.
  return !std::strstr(d.name, "RF ") && !std::strstr(d.name, "Remote");
}

const char* EngInputGetElementName(int device, int element)
{
  return ElementNameOrEmpty(EngInputGetDevice(device), element);
}

// The name must match exactly, case included, and the first match wins. On a keyboard the codes
// 220 and 226 share the name "\", so asking for it gives 220. Returns -1 when nothing matches.
int EngInputGetElementNumFromName(int device, const char* name)
{
  const _EngInputDevice* d = EngInputGetDevice(device);
  if (!d || !name || !name[0])
    return -1;
  for (int i = 0; i < d->numElements; ++i)
    if (!std::strcmp(d->elements[i].name, name))
      return i;
  return -1;
}

// Searches in element order. An unknown type is refused, because every element without a position
// carries it and the answer would mean nothing.
const char* EngInputGetFirstControlTypeElementName(int device, _EngInputControlType type)
{
  if (type == ENG_CONTROL_UNKNOWN)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return "";
  }
  const _EngInputDevice* d = EngInputGetDevice(device);
  if (!d)
    return "";
  for (int i = 0; i < d->numElements; ++i)
    if (d->elements[i].controlType == type)
      return d->elements[i].name;
  return "";
}

// Gives -1 for a device that is not a mouse, an axis outside 0 to 2, or a position no element
// claimed.
int EngInputGetMouseAxisElementNum(int device, int axis)
{
  const _EngInputDevice* d = DeviceOfType(device, ENG_INPUT_DEVICE_MOUSE);
  return d && axis >= 0 && axis < 3 ? d->mouseAxisMap[axis] : -1;
}

// Needs no checks of its own: a bad device or axis arrives at ElementNameOrEmpty as null or -1 and
// gives "".
const char* EngInputGetMouseAxisElementName(int device, int axis)
{
  return ElementNameOrEmpty(EngInputGetDevice(device), EngInputGetMouseAxisElementNum(device, axis));
}

const char* EngInputGetMouseButtonElementName(int device, int button)
{
  const _EngInputDevice* d = DeviceOfType(device, ENG_INPUT_DEVICE_MOUSE);
  return d && button >= 0 && button < 8 ? ElementNameOrEmpty(d, d->mouseButtonMap[button]) : "";
}

// The key is unsigned, so one comparison covers both ends of the range. Until the keyboard has
// been created its map holds -1 and the answer is "".
const char* EngInputGetKeyboardKeyElementName(int device, unsigned virtualKey)
{
  const _EngInputDevice* d = DeviceOfType(device, ENG_INPUT_DEVICE_KEYBOARD);
  return d && virtualKey < 256 ? ElementNameOrEmpty(d, d->keyMap[virtualKey]) : "";
}

// Works for controllers only, with eight positions; -1 stands for everything that has no axis.
int EngInputGetJoystickAxisElementNum(int device, int axis)
{
  const _EngInputDevice* d = DeviceOfType(device, ENG_INPUT_DEVICE_CONTROLLER);
  return d && axis >= 0 && axis < 8 ? d->axisMap[axis] : -1;
}

const char* EngInputGetJoystickAxisElementName(int device, int axis)
{
  return ElementNameOrEmpty(EngInputGetDevice(device), EngInputGetJoystickAxisElementNum(device, axis));
}

const char* EngInputGetJoystickPovElementName(int device)
{
  const _EngInputDevice* d = DeviceOfType(device, ENG_INPUT_DEVICE_CONTROLLER);
  return d ? ElementNameOrEmpty(d, d->povMap) : "";
}

// Takes the button's data position, not its element number; 31 is accepted but has no element, so
// it gives "".
const char* EngInputGetJoystickButtonElementName(int device, int button)
{
  const _EngInputDevice* d = DeviceOfType(device, ENG_INPUT_DEVICE_CONTROLLER);
  return d && button >= 0 && button < 32 ? ElementNameOrEmpty(d, d->buttonMap[button]) : "";
}

// The reverse of the button map: gives the lowest data position whose element has this control
// type, or -1.
int EngInputGetJoystickButtonNumForControlType(int device, _EngInputControlType type)
{
  const _EngInputDevice* d = DeviceOfType(device, ENG_INPUT_DEVICE_CONTROLLER);
  if (!d)
    return -1;
  // Every data position is looked at: a controller layout may leave positions free between buttons.
  for (int b = 0; b < 32; ++b)
    if (d->buttonMap[b] >= 0 && d->elements[d->buttonMap[b]].controlType == type)
      return b;
  return -1;
}

// Two steps, from type to position and from position to name, with "" when no button has the type.
const char* EngInputGetJoystickButtonElementNameForControlType(int device, _EngInputControlType type)
{
  int button = EngInputGetJoystickButtonNumForControlType(device, type);
  return button >= 0 ? EngInputGetJoystickButtonElementName(device, button) : "";
}

// ================================================================================================
// 7. Axis settings
// ================================================================================================
namespace
{
// Shared by the setter and getter of axis inversion; fn is the caller's name for the log.
bool CheckAxisSetting(const char* fn, int device, int type)
{
  if (!EngInputIsSetup(1))
    return false;
  if (!ValidDevice(device))
  {
    DebugError(fn, "Bad device num: %d", device);
    return false;
  }
  // The type is used directly as an index into axisInvert, so this range check must come first.
  // Sliders and buttons lie outside it.
  if (type < 0 || type > ENG_CONTROL_RZ_AXIS)
  {
    DebugError(fn, "Bad control type: %d", type);
    return false;
  }
  return true;
}

// The axis element a dead zone addresses: the data position of the control type (X..RZ), else the
// first axis.
_EngInputElement* DeadZoneElement(const char* fn, int device, int type)
{
  // Returns null, after a log line, for a bad number, a device that is not open or a position
  // without an axis; callers then simply return 0.
  if (g_input.state != 1 || !ValidDevice(device))
  {
    DebugError(fn, "Bad device num: %d", device);
    return nullptr;
  }
  _EngInputDevice& d = g_input.devices[device];
  if (!d.created)
  {
    DebugErrorCode(fn, DNEX);
    return nullptr;
  }
  int axis = type - ENG_CONTROL_X_AXIS;
  // A type outside X to RZ is logged, then treated as the first axis instead of being refused.
  if (type < ENG_CONTROL_X_AXIS || type > ENG_CONTROL_RZ_AXIS)
  {
    DebugError(fn, "Not supported for control type: %s", EngInputGetControlTypeAsString(type, 0));
    axis = 0;
  }
  // The mouse map has three entries, so the rotation axes must not be looked up there and give -1.
  int element = d.type == ENG_INPUT_DEVICE_MOUSE ? (axis < 3 ? d.mouseAxisMap[axis] : -1) : d.axisMap[axis];
  if (element < 0)
  {
    DebugError(fn, "No axis for control type: %s", EngInputGetControlTypeAsString(axis + 1, 0));
    return nullptr;
  }
  return &d.elements[element];
}
}  // namespace

// Only stores the value: PollBackendDevice does not apply it, so whoever reads the events has to
// ask for it. It can be set before the device is opened.
char EngInputSetElementAxisInvertValue(int device, _EngInputControlType type, signed char value)
{
  if (!CheckAxisSetting(ENG_FN, device, type))
    return 0;
  g_input.devices[device].axisInvert[type] = value;
  return 1;
}

// The output is written only on success, so the caller's variable keeps its value when 0 is
// returned.
char EngInputGetElementAxisInvertValue(int device, _EngInputControlType type, signed char* value)
{
  if (!value)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  if (!CheckAxisSetting(ENG_FN, device, type))
    return 0;
  *value = g_input.devices[device].axisInvert[type];
  return 1;
}

// The zone is a fraction of the full deflection, from 0 up to but not including 1; at 1 nothing
// would be left to scale. The device must have been opened, because the zone is kept in its
// element.
char EngInputSetElementsAxisDeadzone(int device, _EngInputControlType type, float zone)
{
  // Written as a negated range, so NaN, for which every comparison is false, is refused as well.
  if (type == ENG_CONTROL_UNKNOWN || !(zone >= 0.0f && zone < 1.0f))
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  _EngInputElement* e = DeadZoneElement(ENG_FN, device, type);
  if (!e)
    return 0;
  // Stored in ten-thousandths, with the remainder cut off: 0.25 becomes 2500.
  e->deadZone = int(unsigned(zone * 10000.0f));
  // The old value was scaled with the old zone; forgetting it lets the next report through.
  e->lastValue = kNoValue;
  return 1;
}

// Turns the stored ten-thousandths back into a fraction, so 2500 reads as 0.25. An unsupported
// type reads the first axis, just as the setter writes it.
char EngInputGetElementsAxisDeadzone(int device, _EngInputControlType type, float* zone)
{
  if (!zone || type == ENG_CONTROL_UNKNOWN)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  _EngInputElement* e = DeadZoneElement(ENG_FN, device, type);
  if (!e)
    return 0;
  *zone = e->deadZone / 10000.0f;
  return 1;
}
