// EngInput.h - the input devices: the keyboard, mice and game controllers, their elements (keys, buttons,
// axes, hats), and the events their changes become.
//
// One table of at most 25 devices, main thread only. The keyboard is always device 0, fed by the main
// window's key events through a ring of 32 keys; the other devices come from the platform back end
// (EngInputBackend.h). Polling a device hands every change of one of its elements to the device's
// callback as one _EngInputEvent. Absolute axes read -3000..3000 after their dead zone; buttons 0 or 128.
// Failures are logged under the function's name and answered with false, -1, 0 or an empty text.
#pragma once

#include "EngTypes.h"

constexpr int ENG_INPUT_MAX_DEVICES = 25;
constexpr int ENG_INPUT_MAX_ELEMENTS = 1000;
constexpr int ENG_INPUT_KEY_RING_SIZE = 32;
constexpr int ENG_INPUT_MAX_BUFFERED_EVENTS = 32;  // per device and poll
constexpr int ENG_INPUT_AXIS_RANGE = 3000;         // absolute axes read -3000..3000
constexpr int ENG_INPUT_DEFAULT_DEAD_ZONE = 500;   // 1/10,000 of the half range: 5 %
constexpr int ENG_INPUT_BUTTON_DOWN = 128;

enum _EngInputDeviceType
{
  ENG_INPUT_DEVICE_NONE = 0,
  ENG_INPUT_DEVICE_MOUSE = 1,
  ENG_INPUT_DEVICE_KEYBOARD = 2,
  ENG_INPUT_DEVICE_CONTROLLER = 3,
  ENG_INPUT_DEVICE_OTHER = 4,
};

enum _EngInputElementType
{
  ENG_INPUT_ELEMENT_ANY = 0,  // the poll filter for "every kind"
  ENG_INPUT_ELEMENT_BUTTON = 1,
  ENG_INPUT_ELEMENT_AXIS = 2,
  ENG_INPUT_ELEMENT_POV = 3,
};

enum _EngInputAxisKind
{
  ENG_INPUT_AXIS_NONE = 0,
  ENG_INPUT_AXIS_ABSOLUTE = 1,
  ENG_INPUT_AXIS_RELATIVE = 2,
};

enum _EngInputControlType
{
  ENG_CONTROL_UNKNOWN = 0,
  ENG_CONTROL_X_AXIS = 1,
  ENG_CONTROL_Y_AXIS = 2,
  ENG_CONTROL_Z_AXIS = 3,
  ENG_CONTROL_RX_AXIS = 4,
  ENG_CONTROL_RY_AXIS = 5,
  ENG_CONTROL_RZ_AXIS = 6,
  ENG_CONTROL_SLIDER_1 = 7,
  ENG_CONTROL_SLIDER_2 = 8,
  ENG_CONTROL_BUTTON_A = 9,
  ENG_CONTROL_BUTTON_B = 10,
  ENG_CONTROL_BUTTON_X = 11,
  ENG_CONTROL_BUTTON_Y = 12,
  ENG_CONTROL_LEFT_SHOULDER = 13,
  ENG_CONTROL_RIGHT_SHOULDER = 14,
  ENG_CONTROL_LEFT_TRIGGER = 15,
  ENG_CONTROL_RIGHT_TRIGGER = 16,
  ENG_CONTROL_LEFT_STICK_BUTTON = 17,
  ENG_CONTROL_RIGHT_STICK_BUTTON = 18,
  ENG_CONTROL_START = 19,
  ENG_CONTROL_SELECT = 20,
  ENG_CONTROL_HOME = 21,
  ENG_CONTROL_UP = 22,
  ENG_CONTROL_DOWN = 23,
  ENG_CONTROL_LEFT = 24,
  ENG_CONTROL_RIGHT = 25,
  ENG_CONTROL_EXTRA_1 = 26,  // .. ENG_CONTROL_EXTRA_1 + 7 = "Extra 8"
  ENG_CONTROL_EXTRA_8 = 33,
  ENG_CONTROL_POV = 50,
  ENG_CONTROL_KEY = 70,
};

// Hat directions as events carry them.
enum _EngInputPovDirection
{
  ENG_POV_NONE = 0,  // an angle the hat cannot report
  ENG_POV_UP = 1,
  ENG_POV_DOWN = 2,
  ENG_POV_LEFT = 3,
  ENG_POV_RIGHT = 4,
  ENG_POV_UP_LEFT = 5,
  ENG_POV_UP_RIGHT = 6,
  ENG_POV_DOWN_LEFT = 7,
  ENG_POV_DOWN_RIGHT = 8,
  ENG_POV_CENTRE = 9,
};

// A device's identity: the platform's 16-byte id of the model and port (SDL's joystick GUID), then the
// USB vendor and product ids (0 when unknown). Stored by the game with its controls.
struct _EngInputID
{
  EngUInt8 guid[16];
  EngUInt16 vendorId;
  EngUInt16 productId;
};

struct _EngInputElement
{
  char name[24];     // at most 23 characters; keyboard keys carry their key names
  char elementType;  // _EngInputElementType
  int controlType;   // _EngInputControlType
  char axisKind;     // _EngInputAxisKind
  int deadZone;      // absolute axes: 1/10,000 of the half range (default 500)
  int lastValue;     // the value of the last event handed out (repeats of it are not events)
};

// One element change, handed to a device callback by pointer and valid only during the call.
struct _EngInputEvent
{
  int controlType;         // the element's control type (ENG_CONTROL_KEY for keyboard keys)
  float value;             // absolute axis -3000..3000, relative motion, button 0/128, hat angle (-1 centred)
  EngUInt8 povDirection;   // _EngInputPovDirection for the hat, else 0
  EngUInt8 pressed;        // 1 for a non-zero value, an off-centre hat, or a key going down
};
// The game's name for the same record.
typedef _EngInputEvent _DeviceDataInfo;

typedef void (*EngInputDeviceCallback)(int device, int element, const _EngInputEvent* event, void* data);

struct _EngInputDevice
{
  _EngInputID id;
  char name[128];
  int type;  // _EngInputDeviceType
  int numElements;
  _EngInputElement elements[ENG_INPUT_MAX_ELEMENTS];
  int numButtons;  // controller buttons that received a data position at set-up
  signed char axisInvert[7];  // per control type 0..6; kept for the game, never applied here
  EngInputDeviceCallback callback;
  void* callbackData;
  signed char acquired;  // 0 no, 1 yes, -1 released for the time being (to be acquired again)
  char created;          // the back end opened it (the keyboard never is)
  EngUInt64 handle;      // the back end's key for the attachment behind this entry
  // Data position -> element index, -1 for none.
  int mouseAxisMap[3];
  int mouseButtonMap[8];
  int keyMap[256];
  int axisMap[8];
  int povMap;
  int buttonMap[32];
};

// ---- Set-up and shut-down ------------------------------------------------------------------------
// Empties the table (state 0).
void EngInputInit();
// Which kinds EngInputSetup takes; the game passes all four as true.
void EngInputSetDevicesToUse(char mice, char keyboard, char controllers, char others);
// Runs EngInputInit when it never ran; lists the keyboard (device 0) and the attached devices. True
// once set up (also when already set up).
char EngInputSetup();
// Creates every device (all are attempted); true only when all succeeded.
char EngInputCreateAllDevices();
// Builds the device's elements and maps (nothing when it was created before).
char EngInputCreateAndSetupDevice(int device);
// Releases every device and empties the table (state 0).
void EngInputExit();
// True only after a successful EngInputSetup (not before EngInputInit ever ran). With report a false
// answer is logged (NSTP).
char EngInputIsSetup(char report);
// Takes devices attached since set-up into the table and re-binds a re-attached device to its old entry
// (re-acquired when it was lost while acquired). True when an entry was added or re-bound, so the
// controllers should rescan. Entries of unplugged devices stay (device numbers never shift).
bool EngInputUpdateAttachedDevices();

// ---- Acquiring -----------------------------------------------------------------------------------
// Devices report changes only while acquired. The keyboard needs the main window.
char EngInputAcquireDevice(int device);
char EngInputUnacquireDevice(int device, char quiet);
void EngInputUnacquireAllDevices(char quiet);
// Releases every acquired device and marks it to be acquired again by EngInputReacquireDevices.
void EngInputTemporarilyUnacquireDevices();
// True only when every marked device was acquired again.
char EngInputReacquireDevices();
char EngInputIsDeviceAcquired(int device, char includeTemporary);

// ---- Polling and events --------------------------------------------------------------------------
// A null callback removes it.
char EngInputSetDeviceDataCallback(int device, EngInputDeviceCallback callback, void* data);
// Hands the device's changes to its callback: the keyboard one key per call (false when none was
// queued); other devices at most 32 changes, only elements of type filter unless it is ANY.
char EngInputPollDevice(int device, _EngInputElementType filter);
// Polls every acquired device; false when input is not set up.
bool EngInputPollAllDevices();
// The main window's key callback while the keyboard is acquired: queues the key (down 1 or 0).
void EngInputKeyboardInputCB(int key, char down, char error);
// Hat angle in hundredths of a degree (-1 centred) -> direction; other angles log and give ENG_POV_NONE.
int EngInputTranslatePovData(int angle);

// ---- Device and element queries ------------------------------------------------------------------
int EngInputGetNumDevices();
// The device's record (read only), null for a bad index.
const _EngInputDevice* EngInputGetDevice(int device);
// "-" when not set up, "XXX" for a bad index.
const char* EngInputGetDeviceName(int device);
int EngInputGetDeviceType(int device);
// Unless anyMouse, a mouse named with "RF " or "Remote" does not count.
char EngInputIsDeviceAMouse(int device, char anyMouse);
const char* EngInputGetElementName(int device, int element);
// The first element named exactly name; -1 for none or an empty name.
int EngInputGetElementNumFromName(int device, const char* name);
const char* EngInputGetFirstControlTypeElementName(int device, _EngInputControlType type);
int EngInputGetMouseAxisElementNum(int device, int axis);
const char* EngInputGetMouseAxisElementName(int device, int axis);
const char* EngInputGetMouseButtonElementName(int device, int button);
const char* EngInputGetKeyboardKeyElementName(int device, unsigned virtualKey);
// Names by Windows virtual-key code; an unnamed code gives its own character in a static buffer that
// the next such call overwrites.
const char* EngInputGetKeyName(int virtualKey);
int EngInputGetJoystickAxisElementNum(int device, int axis);
const char* EngInputGetJoystickAxisElementName(int device, int axis);
const char* EngInputGetJoystickPovElementName(int device);
const char* EngInputGetJoystickButtonElementName(int device, int button);
// The first mapped button of that control type, -1 for none.
int EngInputGetJoystickButtonNumForControlType(int device, _EngInputControlType type);
const char* EngInputGetJoystickButtonElementNameForControlType(int device, _EngInputControlType type);
// The USB button tables by vendor and product (PS4, PS3, Xbox, any other); 0 for a button outside
// the family's table (logged with report).
_EngInputControlType EngInputGetControlTypeForButtonNumber(const _EngInputID* id, int button, char report);
// "Unknown" (empty with emptyForUnknown) for 0, "?" for a value outside the list.
const char* EngInputGetControlTypeAsString(int type, char emptyForUnknown);

// ---- Axis settings (control types X Axis..RZ Axis) -----------------------------------------------
char EngInputSetElementAxisInvertValue(int device, _EngInputControlType type, signed char value);
char EngInputGetElementAxisInvertValue(int device, _EngInputControlType type, signed char* value);
// The dead zone as a fraction of the half range, 0 <= zone < 1.
char EngInputSetElementsAxisDeadzone(int device, _EngInputControlType type, float zone);
char EngInputGetElementsAxisDeadzone(int device, _EngInputControlType type, float* zone);
