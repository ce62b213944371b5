// Input.h - the controller configuration: which input device (mouse, keyboard, game controller) each of
// the one or two local players uses, which element of it drives which play action, each player's
// controller file, and, during play, every device event turned into a bat-control call of Play or a key
// state of the engine.
//
// A device can be used by player 0, player 1, both or nobody; each of its elements (axis, hat, button,
// key) can drive one of 26 play actions, with a dead zone and an invert flag per action. The bindings
// are kept by element name, so a device keeps them across runs and sessions; the names become element
// numbers (ApplyConfig) while the records hold names. A game controller that nobody bound still plays.
//
// The controller file "<users folder>/<player name>_Controllers.csc" is the raw ControllerFileRecord
// (20,132 bytes, little-endian). It is outside input: its count, names and floats are checked when read.
// One Input, owned by the game; main thread only.
#pragma once

#include "EngInput.h"
#include "MatchContext.h"

#include <bit>
#include <cstddef>

static_assert(std::endian::native == std::endian::little, "the controller file is written raw, little-endian");

// ---- Play actions ---------------------------------------------------------------------------------
constexpr int INPUT_NUM_ACTIONS = 26;  // the configurable ones
enum
{
  INPUT_ACTION_MOVE_X = 0,
  INPUT_ACTION_MOVE_Y = 1,
  INPUT_ACTION_MOVE_PAD = 2,
  INPUT_ACTION_MOVE_LEFT = 3,  // .. 6: left, right, forward, back
  INPUT_ACTION_POWER_X = 7,
  INPUT_ACTION_POWER_Y = 8,
  INPUT_ACTION_POWER_PAD = 9,
  INPUT_ACTION_POWER_LEFT = 10,  // .. 13
  INPUT_ACTION_SPIN_X = 14,
  INPUT_ACTION_SPIN_Y = 15,
  INPUT_ACTION_SPIN_PAD = 16,
  INPUT_ACTION_SPIN_LEFT = 17,  // .. 20
  INPUT_ACTION_SHOT_LOB = 21,
  INPUT_ACTION_SHOT_FAST = 22,
  INPUT_ACTION_SHOT_SMASH = 23,
  INPUT_ACTION_ESCAPE = 24,
  INPUT_ACTION_SPACE = 25,
  // Keyboard only, not configurable: F1..F12, Shift, Backspace, Control, Insert set the engine's keys.
  INPUT_ACTION_F1 = 50,  // .. 61 F12
  INPUT_ACTION_SHIFT = 62,
  INPUT_ACTION_BACKSPACE = 63,
  INPUT_ACTION_CONTROL = 64,
  INPUT_ACTION_INSERT = 65,
  INPUT_ACTION_NONE = 99,
};

// Kinds of the configurable actions.
enum
{
  INPUT_KIND_BUTTON = 1,
  INPUT_KIND_AXIS = 2,
  INPUT_KIND_HAT = 3,
};

constexpr int INPUT_MAX_DEVICES = 25;
constexpr int INPUT_MAX_ELEMENTS = 1000;
constexpr int INPUT_ELEMENT_NAME_SIZE = 24;
constexpr int INPUT_NUM_SETTINGS = 6;
constexpr float INPUT_FILE_VERSION = 1.0f;
// The device settings' defaults (Overall, Move, ShotPower, ShotSide, SpinY, SpinX sensitivities).
constexpr float INPUT_DEFAULT_SETTINGS[INPUT_NUM_SETTINGS] = {1.0f, 6.0f, 1.0f, 1.0f, 1.0f, 1.0f};
// An axis whose dead zone is not set gets this one (a fraction of the half range).
constexpr float INPUT_DEFAULT_DEAD_ZONE = 0.05f;

// ---- The controller file ----------------------------------------------------------------------------
// One device's bindings as a player keeps them (804 bytes).
struct InputDeviceEntry
{
  EngUInt8 used;                                                   // the player uses this device
  EngUInt8 gap[3];
  _EngInputID id;                                                  // the device's identity
  char elementNames[INPUT_NUM_ACTIONS][INPUT_ELEMENT_NAME_SIZE];  // per action, "" = unbound
  float deadZone[INPUT_NUM_ACTIONS];                               // -1 = not set
  EngUInt8 invert[INPUT_NUM_ACTIONS];
  EngUInt8 option1;                                                // separate power controls
  EngUInt8 option2;                                                // separate spin controls
  float settings[INPUT_NUM_SETTINGS];                              // INPUT_DEFAULT_SETTINGS by default
};
static_assert(sizeof(_EngInputID) == 20, "a device identity is 20 bytes");
static_assert(sizeof(InputDeviceEntry) == 804, "a device entry is 804 bytes");
static_assert(offsetof(InputDeviceEntry, id) == 4 && offsetof(InputDeviceEntry, elementNames) == 24 &&
                offsetof(InputDeviceEntry, deadZone) == 648 && offsetof(InputDeviceEntry, invert) == 752 &&
                offsetof(InputDeviceEntry, option1) == 778 && offsetof(InputDeviceEntry, option2) == 779 &&
                offsetof(InputDeviceEntry, settings) == 780,
              "device entry offsets are a format");

// The whole controller file of a player (20,132 bytes).
struct ControllerFileRecord
{
  float version;                                // INPUT_FILE_VERSION
  InputDeviceEntry entries[INPUT_MAX_DEVICES];
  EngInt32 numEntries;                          // entries in use, at most 25
  EngUInt8 controlsSetting;                     // the controls screen's setting byte
  EngUInt8 gap[3];
  _EngInputID lastDevice;                       // the device the player used last
};
static_assert(sizeof(ControllerFileRecord) == 20132, "the controller file is 20,132 bytes");
static_assert(offsetof(ControllerFileRecord, entries) == 4 && offsetof(ControllerFileRecord, numEntries) == 20104 &&
                offsetof(ControllerFileRecord, controlsSetting) == 20108 &&
                offsetof(ControllerFileRecord, lastDevice) == 20112,
              "controller file offsets are a format");

// ---- Bindings in play -------------------------------------------------------------------------------
// One device's bindings with element numbers (264 bytes, memory only).
struct InputPlayEntry
{
  EngUInt8 used;
  int elements[INPUT_NUM_ACTIONS];  // element numbers, -1 = unbound
  float deadZone[INPUT_NUM_ACTIONS];
  EngUInt8 invert[INPUT_NUM_ACTIONS];
  EngUInt8 option1;
  EngUInt8 option2;
  float settings[INPUT_NUM_SETTINGS];
};

struct InputPlayTable
{
  EngUInt8 controlsSetting;
  int activeDevice;  // the device the player plays with (its settings are the player's)
  InputPlayEntry devices[INPUT_MAX_DEVICES];
};

class Input
{
public:
  // Clears the names, users, auto-assigned and option flags; sets the action kinds.
  explicit Input(MatchContext* game);
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // Loads (else makes and saves the defaults of) and applies the bindings of 1 or 2 players; -1 means
  // the number used the last time (1 when none). Other numbers are refused ("Invalid num users %d").
  bool NewUsers(char users, char unused);
  // "<users folder>/<name>_Controllers.csc" in the player's buffer; "" for a player without a name, not
  // loaded yet, or with a name that could leave the users folder.
  char* GetFileName(char player);
  // Reads the player's file: exactly 20,132 bytes, version 1.0, its count and names sound (names are
  // terminated, floats repaired). A refused file leaves the record as it was.
  bool Load(char player);
  // Writes the player's record (version 1.0) atomically; false without a file name.
  bool Save(char player);
  // The record from the devices present: every device's default bindings, only the first (real) mouse used.
  void SetDefaultConfig(char player);
  // Defaults, save, apply, and the player's controls no longer count as changed.
  void SetDefaultConfigAndSave(char player);
  // The player's play table from the record (names to element numbers; dead zones and inverts to the
  // engine) and the active device.
  void ApplyConfig(char player);
  // The play table back into the record (the controls screen before it saves).
  void StoreConfig(char player);

  // Takes the devices from the menus for a match: event handlers, action tables, acquiring.
  void SetupDevicesForPlay();
  // Gives the devices back to the menus.
  void ReleaseDevices();
  // One device event for a player: the action bound to the element, as a Play call or a key state.
  void UserDeviceDataCB(int player, int device, int element, const _DeviceDataInfo* data);

  // The device's invert setting of an axis type (X..RZ Axis); 0 otherwise (logged).
  char GetAxisInvertValue(int device, _EngInputControlType type);
  // False when input is not set up; else whether player 0 uses a mouse and whether a game controller
  // exists (the last two flags are set to 0).
  bool GetActiveControllerKinds(char* mouseUsed, char* controllerPresent, char* spare1, char* spare2);
  // Recomputed: whether a device the player uses (or was given) has option 1 (2) set.
  EngUInt8 GetOption1InUse(char player);
  EngUInt8 GetOption2InUse(char player);
  // A sensitivity of the device the player plays with (SENSITIVITY_*, MatchServices.h), times its
  // Overall one; the defaults before the player's controls are applied.
  float Sensitivity(int player, int which) const;
  // Polls the devices; every event reaches UserDeviceDataCB.
  void Poll();
  // Activation gives the devices back (true) or releases them for the time being (false).
  void Activate(bool active);

  // The action of a player's device element (INPUT_ACTION_NONE outside play or out of range).
  int GetAction(int player, int device, int element) const;

  MatchContext* game;
  char fileNames[2][1024];
  int numUsers = 0;
  EngUInt8 autoAssigned[INPUT_MAX_DEVICES][2];  // a controller nobody bound was given to the player
  ControllerFileRecord saved[2];
  InputPlayTable play[2];
  int actionKinds[INPUT_NUM_ACTIONS];
  int actionTable[2][INPUT_MAX_DEVICES][INPUT_MAX_ELEMENTS];  // INPUT_ACTION_*
  EngUInt8 option1InUse[2];
  EngUInt8 option2InUse[2];
  EngUInt8 handlers[INPUT_MAX_DEVICES];  // per device during play: bit 0 player 0, bit 1 player 1

private:
  static void DeviceDataCB(int device, int element, const _EngInputEvent* event, void* data);
  void RecomputeOptionFlags();
  bool PlayerUsesDevice(int player, int device) const;
};
