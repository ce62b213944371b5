// EngInputBackend.h - what the input devices need of a platform: the attached devices, their elements,
// and the changes of those elements since the last poll.
//
// The front end (EngInput.cpp) keeps the device table, names, maps, dead zones and events; a back end
// only talks to the platform. The platform's back end is SDL (EngInput_PC.cpp); tests install a fake one
// with EngInputSetBackend so device logic runs without devices. All calls come from the main thread.
#pragma once

#include "EngInput.h"

// One attached device as the platform lists it. Keyboards are never listed (device 0 is the window's).
struct _EngInputBackendDevice
{
  _EngInputID id;
  char name[128];
  int type;          // _EngInputDeviceType: mouse, game controller or other
  EngUInt64 handle;  // the platform's key for this attachment of the device; never 0, never reused
};

// Where an element's data lands in the device's maps (the data positions of the standard keyboard, mouse and joystick formats).
enum _EngInputSlotKind
{
  ENG_INPUT_SLOT_NONE = 0,    // an element with no data position (a ninth axis): named, never reported
  ENG_INPUT_SLOT_AXIS = 1,    // mouse 0..2 (x, y, wheel); controller 0..7 (X, Y, Z, RX, RY, RZ, sliders)
  ENG_INPUT_SLOT_POV = 2,     // the controller's first hat (slot 0)
  ENG_INPUT_SLOT_BUTTON = 3,  // mouse 0..7; controller 0..31
};

struct _EngInputBackendElement
{
  char name[24];
  char elementType;  // _EngInputElementType
  char axisKind;     // _EngInputAxisKind
  char slotKind;     // _EngInputSlotKind
  int slot;
  // Controller buttons: the control type the platform's controller layout gives (mapped controllers),
  // or -1 for the generic joystick table. Ignored for everything else.
  int controlType;
};

// One change of an element. Values: absolute axes -32767..32767 (the platform's full range; the front
// end applies dead zone and scale), relative axes in motion units (wheel: 120 a notch), buttons 0 or 128,
// the hat its angle in hundredths of a degree clockwise from up, -1 when centred.
struct _EngInputRawEvent
{
  char slotKind;
  int slot;
  int value;
};

constexpr int ENG_INPUT_RAW_FULL_SCALE = 32767;
constexpr int ENG_INPUT_POV_CENTRED = -1;

struct EngInputBackend
{
  // Starts and stops the platform's device services (EngInputSetup and EngInputExit).
  bool (*start)();
  void (*stop)();
  // Fills at most max attached devices in the platform's order; returns how many.
  int (*listDevices)(_EngInputBackendDevice* out, int max);
  // Opens the attachment handle as table entry device and lists its elements (at most max); the
  // number of elements, or -1 when the device cannot be opened (the reason is logged).
  int (*open)(int device, EngUInt64 handle, _EngInputBackendElement* out, int max);
  void (*close)(int device);
  // Starts reporting changes from now on (the present state is the baseline, not an event). False when
  // the device is gone.
  bool (*acquire)(int device);
  void (*unacquire)(int device);
  // Changes since the last poll in the order they happened, at most max (the rest wait for the next
  // poll). -1 when the device was lost (unplugged).
  int (*poll)(int device, _EngInputRawEvent* out, int max);
  // Sends the main window's key events to callback (null: back to the program). False without a window.
  bool (*hookKeyboard)(void (*callback)(int key, char down, int extra));
};

// The platform's back end (EngInput_PC.cpp).
const EngInputBackend* EngInputGetPlatformBackend();
// Null restores the platform's. Change it only while input is not set up.
void EngInputSetBackend(const EngInputBackend* backend);
