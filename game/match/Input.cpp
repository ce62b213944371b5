// Input.cpp - the controller configuration: default bindings per device kind, the controller file,
// applying and storing the bindings, handing the devices to a match and back, and the routing of
// device events to the bat controls.
//
// Sections
//   1. Tables and small helpers
//   2. Construction and users
//   3. The controller file
//   4. Defaults
//   5. Applying and storing
//   6. Devices for play
//   7. Events
//   8. Queries
#include "Input.h"

#include "EngControllers.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngMemory.h"
#include "EngPrefFolder.h"
#include "EngWindow.h"
#include "MatchServices.h"
#include "Play.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

// ================================================================================================
// 1. Tables and small helpers
// ================================================================================================

namespace
{
constexpr int ACTION_KINDS[INPUT_NUM_ACTIONS] = {2, 2, 3, 1, 1, 1, 1, 2, 2, 3, 1, 1, 1, 1,
                                                 2, 2, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// The Play key of each of the four key actions of a block (left, right, forward, back). The spin
// controls read key 1 as their forward key.
constexpr char MOVE_KEYS[4] = {PLAY_KEY_LEFT, PLAY_KEY_RIGHT, PLAY_KEY_FORWARD, PLAY_KEY_BACK};
constexpr char SPIN_KEYS[4] = {PLAY_KEY_LEFT, PLAY_KEY_RIGHT, PLAY_KEY_SPIN_FORWARD, PLAY_KEY_BACK};

// Shot types of the three shot actions: lob, fast, smash.
constexpr char SHOT_TYPES[3] = {SHOT_TYPE_LOB, SHOT_TYPE_FAST, SHOT_TYPE_SMASH};

// Default keyboard bindings by virtual-key code.
constexpr unsigned KEY_LEFT = 37, KEY_UP = 38, KEY_RIGHT = 39, KEY_DOWN = 40;
constexpr unsigned DEFAULT_KEYBOARD_SHOTS[5] = {'Q', 'W', 'E', 27, 32};  // actions 21..25

// Keyboard elements (virtual-key codes) of the fixed keyboard actions, and the engine key each sets.
struct FixedKey
{
  int element;
  int action;
  int keyState;
};
constexpr FixedKey FIXED_KEYS[] = {
  {112, 50, 112}, {113, 51, 113}, {114, 52, 114}, {115, 53, 115}, {116, 54, 116}, {117, 55, 117},
  {118, 56, 118}, {119, 57, 119}, {120, 58, 120}, {121, 59, 121}, {122, 60, 122}, {123, 61, 123},
  // The left Shift and Control keys set the engine's Shift (16) and Control (17) states, which the
  // game keys read.
  {160, 62, 16},  {8, 63, 8},     {162, 64, 17},  {45, 65, 45},
};
constexpr int KEY_STATE_ESCAPE = 27;
constexpr int KEY_STATE_SPACE = 32;

bool SameId(const _EngInputID& a, const _EngInputID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

int NumDevices() { return std::min(EngInputGetNumDevices(), INPUT_MAX_DEVICES); }

bool IsMouseKind(int device) { return EngInputGetDeviceType(device) == ENG_INPUT_DEVICE_MOUSE; }

// Devices without an identity of their own (the system keyboard and mouse share the empty one) are
// told apart by their place in the controls record, which is the order of the devices it was made from.
bool SharesIdentity(int device, int n)
{
  const _EngInputDevice* self = EngInputGetDevice(device);
  for (int o = 0; o < n && self; ++o)
    if (const _EngInputDevice* other = EngInputGetDevice(o); o != device && other && SameId(other->id, self->id))
      return true;
  return false;
}
// A mouse that is not a remote control.
bool IsRealMouse(int device) { return IsMouseKind(device) && EngInputIsDeviceAMouse(device, 0); }

void SetName(InputDeviceEntry* entry, int action, const char* name)
{
  EngSafeStrcpy(entry->elementNames[action], name ? name : "", INPUT_ELEMENT_NAME_SIZE);
}

// The default bindings of a device, unused.
void BuildDefaultEntry(int device, InputDeviceEntry* e)
{
  *e = InputDeviceEntry{};
  if (const _EngInputDevice* d = EngInputGetDevice(device))
    e->id = d->id;
  for (int a = 0; a < INPUT_NUM_ACTIONS; ++a)
    e->deadZone[a] = -1.0f;
  for (int s = 0; s < INPUT_NUM_SETTINGS; ++s)
    e->settings[s] = INPUT_DEFAULT_SETTINGS[s];

  switch (EngInputGetDeviceType(device))
  {
    case ENG_INPUT_DEVICE_MOUSE:
      SetName(e, INPUT_ACTION_MOVE_X, EngInputGetMouseAxisElementName(device, 0));
      SetName(e, INPUT_ACTION_MOVE_Y, EngInputGetMouseAxisElementName(device, 1));
      for (int b = 0; b < 3; ++b)
        SetName(e, INPUT_ACTION_SHOT_LOB + b, EngInputGetMouseButtonElementName(device, b));
      break;
    case ENG_INPUT_DEVICE_KEYBOARD:
    {
      const unsigned moves[4] = {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN};
      for (int k = 0; k < 4; ++k)
        SetName(e, INPUT_ACTION_MOVE_LEFT + k, EngInputGetKeyboardKeyElementName(device, moves[k]));
      for (int k = 0; k < 5; ++k)
        SetName(e, INPUT_ACTION_SHOT_LOB + k, EngInputGetKeyboardKeyElementName(device, DEFAULT_KEYBOARD_SHOTS[k]));
      break;
    }
    case ENG_INPUT_DEVICE_CONTROLLER:
    {
      SetName(e, INPUT_ACTION_MOVE_X, EngInputGetJoystickAxisElementName(device, 0));
      SetName(e, INPUT_ACTION_MOVE_Y, EngInputGetJoystickAxisElementName(device, 1));
      SetName(e, INPUT_ACTION_MOVE_PAD, EngInputGetJoystickPovElementName(device));
      const _EngInputControlType pad[4] = {ENG_CONTROL_LEFT, ENG_CONTROL_RIGHT, ENG_CONTROL_UP, ENG_CONTROL_DOWN};
      for (int k = 0; k < 4; ++k)
        SetName(e, INPUT_ACTION_MOVE_LEFT + k, EngInputGetJoystickButtonElementNameForControlType(device, pad[k]));
      SetName(e, INPUT_ACTION_POWER_X, EngInputGetFirstControlTypeElementName(device, ENG_CONTROL_RX_AXIS));
      SetName(e, INPUT_ACTION_POWER_Y, EngInputGetFirstControlTypeElementName(device, ENG_CONTROL_RY_AXIS));
      const _EngInputControlType buttons[5] = {ENG_CONTROL_BUTTON_A, ENG_CONTROL_BUTTON_B, ENG_CONTROL_BUTTON_X,
                                               ENG_CONTROL_START, ENG_CONTROL_SELECT};
      for (int k = 0; k < 5; ++k)
        SetName(e, INPUT_ACTION_SHOT_LOB + k, EngInputGetJoystickButtonElementNameForControlType(device, buttons[k]));
      break;
    }
    default:
      break;
  }
}

bool ValidPlayer(int player) { return player == 0 || player == 1; }

bool NoBindings(const InputDeviceEntry& e)
{
  for (int a = 0; a < INPUT_NUM_ACTIONS; ++a)
    if (e.elementNames[a][0])
      return false;
  return true;
}
}  // namespace

// ================================================================================================
// 2. Construction and users
// ================================================================================================

Input::Input(MatchContext* owner) : game(owner)
{
  std::memset(fileNames, 0, sizeof fileNames);
  std::memset(autoAssigned, 0, sizeof autoAssigned);
  std::memset(saved, 0, sizeof saved);
  std::memset(play, 0, sizeof play);
  std::memset(option1InUse, 0, sizeof option1InUse);
  std::memset(option2InUse, 0, sizeof option2InUse);
  std::memset(handlers, 0, sizeof handlers);
  std::copy(std::begin(ACTION_KINDS), std::end(ACTION_KINDS), actionKinds);
  std::fill(&actionTable[0][0][0], &actionTable[0][0][0] + sizeof actionTable / sizeof(int), INPUT_ACTION_NONE);
}

Input::~Input()
{
  // No device may keep calling into a deleted object.
  for (int d = 0; d < NumDevices(); ++d)
    if (handlers[d])
      EngInputSetDeviceDataCallback(d, nullptr, nullptr);
}

bool Input::NewUsers(char users, char unused)
{
  if (users == -1)
    users = char(numUsers > 0 ? numUsers : 1);
  if (users != 1 && users != 2)
  {
    DebugError(ENG_FN, "Invalid num users %d", users);
    return false;
  }
  numUsers = users;
  for (char p = 0; p < users; ++p)
  {
    if (!Load(p))
    {
      SetDefaultConfig(p);
      // An unreadable file is the player's and stays: the defaults play without being saved over it.
      if (EngFileGetState(GetFileName(p)) != ENG_FILE_UNREADABLE)
        Save(p);
    }
    ApplyConfig(p);
  }
  return true;
}

// ================================================================================================
// 3. The controller file
// ================================================================================================

char* Input::GetFileName(char player)
{
  if (!ValidPlayer(player))
  {
    DebugErrorCode(ENG_FN, BAPA);
    return fileNames[0];
  }
  char* out = fileNames[int(player)];
  out[0] = 0;
  char name[128] = "";
  // No player loaded yet: nothing is kept under the stand-in name.
  if (!MatchServicesOf(game)->options->UserNameIsKnown(player))
    return out;
  MatchServicesOf(game)->options->GetUserFileName(player, name, int(sizeof name));
  if (!name[0])
    return out;
  // The player's name becomes part of a path: it must stay a plain file name inside the users folder.
  if (!EngFileIsNameSafe(name))
  {
    DebugError(ENG_FN, "Player name cannot be used in a file name");
    return out;
  }
  const char* folder = PrefFolderGetSubFolder("Users", 1);
  const int n = snprintf(out, sizeof fileNames[0], "%s%s%s_Controllers.csc", folder, "/", name);
  if (n < 0 || n >= int(sizeof fileNames[0]))
  {
    DebugError(ENG_FN, "Controller file name too long");
    out[0] = 0;
  }
  return out;
}

namespace
{
// The controller files found unreadable this run: each is told once (the controls are loaded at every
// new player and every match set-up).
std::set<std::string> g_unreadableLogged;
}  // namespace

bool Input::Load(char player)
{
  if (!ValidPlayer(player))
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  const char* path = GetFileName(player);
  if (!path[0])
    return false;
  const EngFileState state = EngFileGetState(path);
  if (state == ENG_FILE_MISSING)
    return false;
  if (state == ENG_FILE_UNREADABLE)
  {
    if (g_unreadableLogged.insert(path).second)
      DebugError(ENG_FN, "Controller file <%s> cannot be read: the default controls are used, the file is kept and "
                 "nothing is saved over it", path);
    return false;
  }
  const unsigned size = EngFileGetFileSize(path, 0);
  if (size != sizeof(ControllerFileRecord))
  {
    const std::string why = "Controller file of the wrong size (" + std::to_string(size) + " bytes): the default controls are used";
    EngFileSetAside(path, why.c_str());
    return false;
  }
  // Read into a scratch record: a refused file leaves the player's bindings alone.
  ControllerFileRecord* record = static_cast<ControllerFileRecord*>(EngMalloc(sizeof *record, "Input::Load", 0));
  if (!record)
    return false;
  bool ok = EngFileOpenReadAndClose(path, 0, record, sizeof *record);
  char why[128] = "";
  if (ok && record->version != INPUT_FILE_VERSION)
    snprintf(why, sizeof why, "Controller file of version %g, not %g", double(record->version), double(INPUT_FILE_VERSION));
  else if (ok && (record->numEntries < 0 || record->numEntries > INPUT_MAX_DEVICES))
    snprintf(why, sizeof why, "Controller file with %d devices", int(record->numEntries));
  if (why[0])
  {
    EngFileSetAside(path, (std::string(why) + ": the default controls are used").c_str());
    ok = false;
  }
  if (ok)
  {
    // Names end inside their fields; floats that are not numbers fall back to their defaults.
    for (InputDeviceEntry& e : record->entries)
    {
      for (int a = 0; a < INPUT_NUM_ACTIONS; ++a)
      {
        e.elementNames[a][INPUT_ELEMENT_NAME_SIZE - 1] = 0;
        if (!std::isfinite(e.deadZone[a]) || e.deadZone[a] >= 1.0f)
          e.deadZone[a] = -1.0f;
      }
      for (int s = 0; s < INPUT_NUM_SETTINGS; ++s)
        if (!std::isfinite(e.settings[s]))
          e.settings[s] = INPUT_DEFAULT_SETTINGS[s];
    }
    saved[int(player)] = *record;
  }
  EngFree(record, 0, "Input::Load");
  return ok;
}

bool Input::Save(char player)
{
  if (!ValidPlayer(player))
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  const char* path = GetFileName(player);
  if (!path[0])
    return false;
  saved[int(player)].version = INPUT_FILE_VERSION;
  return EngFileSaveAtomically(path, &saved[int(player)], sizeof(ControllerFileRecord));
}

// ================================================================================================
// 4. Defaults
// ================================================================================================

void Input::SetDefaultConfig(char player)
{
  if (!ValidPlayer(player))
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  ControllerFileRecord& r = saved[int(player)];
  std::memset(&r, 0, sizeof r);
  // An identity no device has: the active device is chosen afresh.
  r.lastDevice.guid[8] = 63;
  r.version = INPUT_FILE_VERSION;
  const int n = NumDevices();
  if (n == 0)
  {
    DebugError(ENG_FN, "No devices");
    return;
  }
  int mouse = -1;
  for (int d = 0; d < n; ++d)
  {
    BuildDefaultEntry(d, &r.entries[d]);
    if (!IsMouseKind(d))
      continue;
    // The first mouse plays, unless a later one is a real mouse and the first is not.
    if (mouse < 0 || (IsRealMouse(d) && !IsRealMouse(mouse)))
    {
      if (mouse >= 0)
        r.entries[mouse].used = 0;
      mouse = d;
      r.entries[d].used = 1;
    }
  }
  r.numEntries = n;
}

void Input::SetDefaultConfigAndSave(char player)
{
  SetDefaultConfig(player);
  Save(player);
  ApplyConfig(player);
  MatchServicesOf(game)->options->ClearControlsChanged(player);
}

// ================================================================================================
// 5. Applying and storing
// ================================================================================================

void Input::ApplyConfig(char player)
{
  if (!ValidPlayer(player))
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  const ControllerFileRecord& r = saved[int(player)];
  InputPlayTable& t = play[int(player)];
  std::memset(&t, 0, sizeof t);
  t.controlsSetting = r.controlsSetting;
  const int n = NumDevices();
  const int entries = std::clamp(int(r.numEntries), 0, INPUT_MAX_DEVICES);

  for (int d = 0; d < n; ++d)
  {
    const _EngInputDevice* device = EngInputGetDevice(d);
    if (!device)
      continue;
    const bool shared = SharesIdentity(d, n);
    const InputDeviceEntry* entry = nullptr;
    for (int i = 0; i < entries && !entry; ++i)
      if (r.entries[i].used && SameId(r.entries[i].id, device->id) && (!shared || i == d))
        entry = &r.entries[i];
    InputDeviceEntry fallback;
    if (!entry)
    {
      BuildDefaultEntry(d, &fallback);
      entry = &fallback;
    }
    else if (EngInputGetDeviceType(d) == ENG_INPUT_DEVICE_KEYBOARD && NoBindings(*entry))
    {
      // A keyboard record without a single key (one made before the keyboard's key names were known)
      // would leave its player without keys, not even Escape to pause: it plays with the default keys.
      BuildDefaultEntry(d, &fallback);
      fallback.used = entry->used;
      fallback.option1 = entry->option1;
      fallback.option2 = entry->option2;
      entry = &fallback;
    }

    InputPlayEntry& pe = t.devices[d];
    pe.used = entry->used;
    pe.option1 = entry->option1;
    pe.option2 = entry->option2;
    std::copy(std::begin(entry->settings), std::end(entry->settings), pe.settings);
    std::copy(std::begin(entry->deadZone), std::end(entry->deadZone), pe.deadZone);
    std::copy(std::begin(entry->invert), std::end(entry->invert), pe.invert);
    for (int a = 0; a < INPUT_NUM_ACTIONS; ++a)
    {
      // An element the device no longer has is unbound for play; the record keeps its name.
      const int element = entry->elementNames[a][0] ? EngInputGetElementNumFromName(d, entry->elementNames[a]) : -1;
      pe.elements[a] = element >= 0 && element < INPUT_MAX_ELEMENTS ? element : -1;
      if (pe.elements[a] < 0)
        continue;
      const _EngInputElement& el = device->elements[pe.elements[a]];
      if (el.elementType != ENG_INPUT_ELEMENT_AXIS)
        continue;
      const auto type = _EngInputControlType(el.controlType);
      if (el.axisKind == ENG_INPUT_AXIS_ABSOLUTE)
        EngInputSetElementsAxisDeadzone(d, type, pe.deadZone[a] < 0.0f ? INPUT_DEFAULT_DEAD_ZONE : pe.deadZone[a]);
      if (type >= ENG_CONTROL_X_AXIS && type <= ENG_CONTROL_RZ_AXIS)
        EngInputSetElementAxisInvertValue(d, type, static_cast<signed char>(pe.invert[a]));
    }
  }

  // The active device: the one used last, else a used (real) mouse, else any used device, else a
  // mouse (which becomes used), else the first device. Of devices that share their identity the one
  // used last is the used one (the Controls screen leaves only the chosen device used).
  int active = -1;
  for (int d = 0; d < n && active < 0; ++d)
    if (const _EngInputDevice* device = EngInputGetDevice(d);
        device && SameId(device->id, r.lastDevice) && (t.devices[d].used || !SharesIdentity(d, n)))
      active = d;
  for (int d = 0; d < n && active < 0; ++d)
    if (t.devices[d].used && IsRealMouse(d))
      active = d;
  for (int d = 0; d < n && active < 0; ++d)
    if (t.devices[d].used && IsMouseKind(d))
      active = d;
  for (int d = 0; d < n && active < 0; ++d)
    if (t.devices[d].used)
      active = d;
  for (int d = 0; d < n && active < 0; ++d)
    if (IsRealMouse(d))
      active = d;
  for (int d = 0; d < n && active < 0; ++d)
    if (IsMouseKind(d))
      active = d;
  if (active >= 0 && IsMouseKind(active))
    t.devices[active].used = 1;
  t.activeDevice = active >= 0 ? active : 0;
}

void Input::StoreConfig(char player)
{
  if (!ValidPlayer(player))
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  ControllerFileRecord& r = saved[int(player)];
  const InputPlayTable& t = play[int(player)];
  r.controlsSetting = t.controlsSetting;
  r.numEntries = std::clamp(int(r.numEntries), 0, INPUT_MAX_DEVICES);
  const int n = NumDevices();

  auto present = [n](const _EngInputID& id) {
    for (int d = 0; d < n; ++d)
      if (const _EngInputDevice* device = EngInputGetDevice(d); device && SameId(device->id, id))
        return true;
    return false;
  };

  for (int d = 0; d < n; ++d)
  {
    const _EngInputDevice* device = EngInputGetDevice(d);
    if (!device)
      continue;
    // A device sharing its identity keeps the entry at its own place (where ApplyConfig looks for it):
    // by identity alone the keyboard and the mouse would both be written into the first such entry.
    int slot = -1;
    if (SharesIdentity(d, n))
    {
      slot = d;
      r.numEntries = std::max(int(r.numEntries), d + 1);
    }
    for (int i = 0; i < r.numEntries && slot < 0; ++i)
      if (SameId(r.entries[i].id, device->id))
        slot = i;
    if (slot < 0 && r.numEntries < INPUT_MAX_DEVICES)
      slot = r.numEntries++;
    // A full file gives up the entry of a device that is not connected, else the last entry.
    for (int i = 0; i < r.numEntries && slot < 0; ++i)
      if (!present(r.entries[i].id))
        slot = i;
    if (slot < 0)
      slot = INPUT_MAX_DEVICES - 1;

    const InputPlayEntry& pe = t.devices[d];
    InputDeviceEntry& e = r.entries[slot];
    e = InputDeviceEntry{};
    e.used = pe.used;
    e.id = device->id;
    for (int a = 0; a < INPUT_NUM_ACTIONS; ++a)
      SetName(&e, a, pe.elements[a] >= 0 ? EngInputGetElementName(d, pe.elements[a]) : "");
    std::copy(std::begin(pe.deadZone), std::end(pe.deadZone), e.deadZone);
    std::copy(std::begin(pe.invert), std::end(pe.invert), e.invert);
    e.option1 = pe.option1;
    e.option2 = pe.option2;
    std::copy(std::begin(pe.settings), std::end(pe.settings), e.settings);
  }
  if (const _EngInputDevice* active = EngInputGetDevice(t.activeDevice))
    r.lastDevice = active->id;
}

// ================================================================================================
// 6. Devices for play
// ================================================================================================

bool Input::PlayerUsesDevice(int player, int device) const
{
  return player < numUsers && (play[player].devices[device].used || autoAssigned[device][player]);
}

void Input::SetupDevicesForPlay()
{
  if (EngControllers* menus = MatchServicesOf(game)->input->MenuControllers())
    menus->UnacquireControllers(0);
  const int n = NumDevices();
  const int players = std::clamp(numUsers, 0, 2);

  for (int d = 0; d < n; ++d)
  {
    if (EngInputGetDeviceType(d) == ENG_INPUT_DEVICE_CONTROLLER && !PlayerUsesDevice(0, d) && !PlayerUsesDevice(1, d))
    {
      // Nobody bound this controller: player 0 takes it, or player 1 when player 0 already got one.
      bool firstHasOne = false;
      for (int k = 0; k < n; ++k)
        firstHasOne = firstHasOne || autoAssigned[k][0];
      autoAssigned[d][players == 2 && firstHasOne ? 1 : 0] = 1;
    }
    handlers[d] = EngUInt8((PlayerUsesDevice(0, d) ? 1 : 0) | (PlayerUsesDevice(1, d) ? 2 : 0));
    EngInputSetDeviceDataCallback(d, handlers[d] ? DeviceDataCB : nullptr, handlers[d] ? this : nullptr);
  }

  std::fill(&actionTable[0][0][0], &actionTable[0][0][0] + sizeof actionTable / sizeof(int), INPUT_ACTION_NONE);
  for (int p = 0; p < players; ++p)
    for (int d = 0; d < n; ++d)
    {
      if (!PlayerUsesDevice(p, d))
        continue;
      const InputPlayEntry& pe = play[p].devices[d];
      for (int a = 0; a < INPUT_NUM_ACTIONS; ++a)
        if (pe.elements[a] >= 0 && pe.elements[a] < INPUT_MAX_ELEMENTS)
          actionTable[p][d][pe.elements[a]] = a;
      if (EngInputGetDeviceType(d) == ENG_INPUT_DEVICE_KEYBOARD)
        for (const FixedKey& k : FIXED_KEYS)
          actionTable[p][d][k.element] = k.action;
    }
  RecomputeOptionFlags();

  for (int d = 0; d < n; ++d)
    if ((handlers[d] || EngInputGetDeviceType(d) == ENG_INPUT_DEVICE_CONTROLLER) && !EngInputIsDeviceAcquired(d, 0))
      EngInputAcquireDevice(d);
}

void Input::ReleaseDevices()
{
  const int n = NumDevices();
  for (int d = 0; d < n; ++d)
  {
    EngInputSetDeviceDataCallback(d, nullptr, nullptr);
    handlers[d] = 0;
  }
  std::fill(&actionTable[0][0][0], &actionTable[0][0][0] + sizeof actionTable / sizeof(int), INPUT_ACTION_NONE);
  EngInputUnacquireAllDevices(0);
  // The menus take every controller again.
  if (EngControllers* menus = MatchServicesOf(game)->input->MenuControllers())
    menus->RescanControllers();
}

// ================================================================================================
// 7. Events
// ================================================================================================

void Input::DeviceDataCB(int device, int element, const _EngInputEvent* event, void* data)
{
  Input* input = static_cast<Input*>(data);
  if (!input || device < 0 || device >= INPUT_MAX_DEVICES)
    return;
  // A device both players use goes through player 0's mapping, then player 1's.
  const EngUInt8 h = input->handlers[device];
  if (h & 1)
    input->UserDeviceDataCB(0, device, element, event);
  if (h & 2)
    input->UserDeviceDataCB(1, device, element, event);
}

void Input::UserDeviceDataCB(int player, int device, int element, const _DeviceDataInfo* data)
{
  if (!ValidPlayer(player) || device < 0 || device >= INPUT_MAX_DEVICES || element < 0 ||
      element >= INPUT_MAX_ELEMENTS || !data)
  {
    DebugError(ENG_FN, "Bad event (player %d, device %d, element %d)", player, device, element);
    return;
  }
  const int action = actionTable[player][device][element];
  if (action == INPUT_ACTION_NONE)
    return;
  Play* p = game ? game->play : nullptr;
  const char who = char(player);
  const char pressed = data->pressed ? 1 : 0;

  switch (action)
  {
    case INPUT_ACTION_MOVE_X:
    case INPUT_ACTION_MOVE_Y:
    case INPUT_ACTION_POWER_X:
    case INPUT_ACTION_POWER_Y:
    case INPUT_ACTION_SPIN_X:
    case INPUT_ACTION_SPIN_Y:
    {
      if (!p)
        return;
      // Mouse motion (and any relative axis) is a movement; other axes report a position.
      const _EngInputDevice* d = EngInputGetDevice(device);
      const bool relative = IsMouseKind(device) ||
                            (d && element < d->numElements && d->elements[element].axisKind == ENG_INPUT_AXIS_RELATIVE);
      const char invert = GetAxisInvertValue(device, _EngInputControlType(data->controlType));
      const char axis = char((action == INPUT_ACTION_MOVE_Y || action == INPUT_ACTION_POWER_Y ||
                              action == INPUT_ACTION_SPIN_Y) ? 1 : 0);
      const char absolute = relative ? 0 : 1;
      if (action <= INPUT_ACTION_MOVE_Y)
        p->MoveAxisFloat(who, axis, data->value, invert, absolute);
      else if (action <= INPUT_ACTION_POWER_Y)
        p->PowerAxisFloat(who, axis, data->value, invert, absolute);
      else
        p->SpinAxisFloat(who, axis, data->value, invert, absolute);
      return;
    }
    case INPUT_ACTION_MOVE_PAD:
    case INPUT_ACTION_POWER_PAD:
    case INPUT_ACTION_SPIN_PAD:
    {
      if (!p)
        return;
      // The engine's centred hat (and an angle it cannot name) is no direction.
      const char direction = char(data->povDirection <= PLAY_DIRECTION_BACK_RIGHT ? data->povDirection : 0);
      if (action == INPUT_ACTION_MOVE_PAD)
        p->SetMoveDirection(who, direction);
      else if (action == INPUT_ACTION_POWER_PAD)
        p->SetPowerDirection(who, direction);
      else
        p->SetSpinDirection(who, direction);
      return;
    }
    case INPUT_ACTION_ESCAPE:
      EngKeyStates[KEY_STATE_ESCAPE] = EngUInt8(pressed * 2);
      return;
    case INPUT_ACTION_SPACE:
      EngKeyStates[KEY_STATE_SPACE] = EngUInt8(pressed * 2);
      return;
    default:
      break;
  }

  if (action >= INPUT_ACTION_MOVE_LEFT && action < INPUT_ACTION_MOVE_LEFT + 4)
  {
    if (p)
      p->SetMoveKey(who, MOVE_KEYS[action - INPUT_ACTION_MOVE_LEFT], pressed);
  }
  else if (action >= INPUT_ACTION_POWER_LEFT && action < INPUT_ACTION_POWER_LEFT + 4)
  {
    if (p)
      p->SetPowerKey(who, MOVE_KEYS[action - INPUT_ACTION_POWER_LEFT], pressed);
  }
  else if (action >= INPUT_ACTION_SPIN_LEFT && action < INPUT_ACTION_SPIN_LEFT + 4)
  {
    if (p)
      p->SetSpinKey(who, SPIN_KEYS[action - INPUT_ACTION_SPIN_LEFT], pressed);
  }
  else if (action >= INPUT_ACTION_SHOT_LOB && action <= INPUT_ACTION_SHOT_SMASH)
  {
    if (p)
      p->ShotButton(who, SHOT_TYPES[action - INPUT_ACTION_SHOT_LOB], pressed, SHOT_SOURCE_INPUT);
  }
  else
  {
    for (const FixedKey& k : FIXED_KEYS)
      if (k.action == action)
      {
        EngKeyStates[k.keyState] = EngUInt8(pressed * 2);
        return;
      }
    DebugError(ENG_FN, "Undefined element / action : %d / %d", element, action);
  }
}

// ================================================================================================
// 8. Queries
// ================================================================================================

char Input::GetAxisInvertValue(int device, _EngInputControlType type)
{
  if (type >= ENG_CONTROL_X_AXIS && type <= ENG_CONTROL_RZ_AXIS)
  {
    signed char value = 0;
    return EngInputGetElementAxisInvertValue(device, type, &value) ? char(value) : 0;
  }
  if (type == ENG_CONTROL_UNKNOWN)
  {
    // A device can send many such events; the log keeps only the first few.
    static int noted = 0;
    if (noted < 25)
    {
      ++noted;
      DebugNoteFn(0, ENG_FN, "[%d] Unknown control type.", device);
    }
    return 0;
  }
  DebugError(ENG_FN, "Not supported for control type: %s", EngInputGetControlTypeAsString(type, 0));
  return 0;
}

bool Input::GetActiveControllerKinds(char* mouseUsed, char* controllerPresent, char* spare1, char* spare2)
{
  if (!EngInputIsSetup(0))
    return false;
  const int n = NumDevices();
  char mouse = 0, controller = 0;
  for (int d = 0; d < n; ++d)
  {
    if (IsMouseKind(d) && play[0].devices[d].used)
      mouse = 1;
    if (EngInputGetDeviceType(d) == ENG_INPUT_DEVICE_CONTROLLER)
      controller = 1;
  }
  if (mouseUsed)
    *mouseUsed = mouse;
  if (controllerPresent)
    *controllerPresent = controller;
  if (spare1)
    *spare1 = 0;
  if (spare2)
    *spare2 = 0;
  return true;
}

void Input::RecomputeOptionFlags()
{
  const int n = NumDevices();
  for (int p = 0; p < 2; ++p)
  {
    option1InUse[p] = option2InUse[p] = 0;
    for (int d = 0; d < n; ++d)
    {
      if (!play[p].devices[d].used && !autoAssigned[d][p])
        continue;
      if (play[p].devices[d].option1)
        option1InUse[p] = 1;
      if (play[p].devices[d].option2)
        option2InUse[p] = 1;
    }
  }
}

EngUInt8 Input::GetOption1InUse(char player)
{
  RecomputeOptionFlags();
  return ValidPlayer(player) ? option1InUse[int(player)] : 0;
}

EngUInt8 Input::GetOption2InUse(char player)
{
  RecomputeOptionFlags();
  return ValidPlayer(player) ? option2InUse[int(player)] : 0;
}

float Input::Sensitivity(int player, int which) const
{
  // The device settings hold Overall first, then the sensitivities in SENSITIVITY_* order.
  const int setting = which + 1;
  if (setting < 1 || setting >= INPUT_NUM_SETTINGS)
    return 1.0f;
  const int device = ValidPlayer(player) && player < numUsers ? play[player].activeDevice : -1;
  const float* settings = device >= 0 && device < INPUT_MAX_DEVICES ? play[player].devices[device].settings : nullptr;
  // Before the player's controls are applied (or from a record without them) the defaults serve: every
  // slider gives a value above 0.
  if (!settings || !(settings[0] > 0.0f) || !(settings[setting] > 0.0f))
    return INPUT_DEFAULT_SETTINGS[setting] * INPUT_DEFAULT_SETTINGS[0];
  return settings[setting] * settings[0];
}

void Input::Poll() { EngInputPollAllDevices(); }

void Input::Activate(bool active)
{
  if (active)
    EngInputReacquireDevices();
  else
    EngInputTemporarilyUnacquireDevices();
}

int Input::GetAction(int player, int device, int element) const
{
  if (!ValidPlayer(player) || device < 0 || device >= INPUT_MAX_DEVICES || element < 0 || element >= INPUT_MAX_ELEMENTS)
    return INPUT_ACTION_NONE;
  return actionTable[player][device][element];
}
