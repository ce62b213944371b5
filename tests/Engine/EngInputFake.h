// EngInputFake.h - a fake input back end for the input and controller tests: devices are made up by
// the test, element changes are queued by it, and unplugging is a flag.
//
// Construct one FakeInput per test: it installs itself as the back end and sets input up; its
// destructor ends input and restores the platform's back end.
#pragma once

#include "EngInput.h"
#include "EngInputBackend.h"

#include <cstring>
#include <deque>
#include <string>
#include <vector>

class FakeInput
{
public:
  struct Device
  {
    _EngInputBackendDevice listed = {};
    std::vector<_EngInputBackendElement> elements;
    std::deque<_EngInputRawEvent> pending;
    bool attached = true;
    bool acquireFails = false;
    bool acquired = false;
  };

  FakeInput()
  {
    Current() = this;
    EngInputSetBackend(&kBackend);
    EngInputInit();
  }
  ~FakeInput()
  {
    EngInputExit();
    EngInputSetBackend(nullptr);
    Current() = nullptr;
  }

  // Lists input devices the way the program does: all kinds, then creates them.
  bool Setup()
  {
    EngInputSetDevicesToUse(1, 1, 1, 1);
    return EngInputSetup() && EngInputCreateAllDevices();
  }

  static _EngInputBackendElement Element(const char* name, char elementType, char axisKind, char slotKind, int slot,
                                         int controlType = -1)
  {
    _EngInputBackendElement e = {};
    std::strncpy(e.name, name, sizeof e.name - 1);
    e.elementType = elementType;
    e.axisKind = axisKind;
    e.slotKind = slotKind;
    e.slot = slot;
    e.controlType = controlType;
    return e;
  }

  // A device with no elements yet; returns its handle.
  EngUInt64 AddDevice(const char* name, int type, EngUInt16 vendor = 0, EngUInt16 product = 0)
  {
    Device d;
    std::strncpy(d.listed.name, name, sizeof d.listed.name - 1);
    d.listed.type = type;
    d.listed.id.vendorId = vendor;
    d.listed.id.productId = product;
    d.listed.id.guid[0] = EngUInt8(devices.size() + 1);
    d.listed.handle = nextHandle++;
    devices.push_back(d);
    return d.listed.handle;
  }

  // A plain joystick: axes X, Y (and more), an optional hat, buttons "Button n" at positions n.
  EngUInt64 AddJoystick(const char* name, int axes, int buttons, bool hat, EngUInt16 vendor = 0, EngUInt16 product = 0)
  {
    static const char* const kAxes[] = {"X Axis", "Y Axis", "Z Axis", "X Rotation", "Y Rotation", "Z Rotation",
                                        "Slider", "Slider 2"};
    EngUInt64 h = AddDevice(name, ENG_INPUT_DEVICE_CONTROLLER, vendor, product);
    Device& d = devices.back();
    for (int a = 0; a < axes; ++a)
      d.elements.push_back(Element(kAxes[a], ENG_INPUT_ELEMENT_AXIS, ENG_INPUT_AXIS_ABSOLUTE, ENG_INPUT_SLOT_AXIS, a));
    if (hat)
      d.elements.push_back(Element("Hat Switch", ENG_INPUT_ELEMENT_POV, ENG_INPUT_AXIS_NONE, ENG_INPUT_SLOT_POV, 0));
    for (int b = 0; b < buttons; ++b)
    {
      std::string n = "Button " + std::to_string(b);
      d.elements.push_back(Element(n.c_str(), ENG_INPUT_ELEMENT_BUTTON, ENG_INPUT_AXIS_NONE, ENG_INPUT_SLOT_BUTTON, b));
    }
    return h;
  }

  // A controller as the platform's controller layout gives it: buttons with their control types at
  // the layout's positions (A 0, Up 11, Left 13, the left trigger as a button 21).
  EngUInt64 AddMappedPad(const char* name)
  {
    EngUInt64 h = AddDevice(name, ENG_INPUT_DEVICE_CONTROLLER);
    auto& el = devices.back().elements;
    el.push_back(Element("Button A", ENG_INPUT_ELEMENT_BUTTON, 0, ENG_INPUT_SLOT_BUTTON, 0, ENG_CONTROL_BUTTON_A));
    el.push_back(Element("Up", ENG_INPUT_ELEMENT_BUTTON, 0, ENG_INPUT_SLOT_BUTTON, 11, ENG_CONTROL_UP));
    el.push_back(Element("Left", ENG_INPUT_ELEMENT_BUTTON, 0, ENG_INPUT_SLOT_BUTTON, 13, ENG_CONTROL_LEFT));
    el.push_back(
      Element("Left Trigger", ENG_INPUT_ELEMENT_BUTTON, 0, ENG_INPUT_SLOT_BUTTON, 21, ENG_CONTROL_LEFT_TRIGGER));
    return h;
  }

  Device* Find(EngUInt64 handle)
  {
    for (Device& d : devices)
      if (d.listed.handle == handle)
        return &d;
    return nullptr;
  }

  void Push(EngUInt64 handle, char slotKind, int slot, int value)
  {
    Find(handle)->pending.push_back({slotKind, slot, value});
  }
  void PushButton(EngUInt64 handle, int slot, bool down) { Push(handle, ENG_INPUT_SLOT_BUTTON, slot, down ? 128 : 0); }
  void PushAxis(EngUInt64 handle, int slot, int raw) { Push(handle, ENG_INPUT_SLOT_AXIS, slot, raw); }
  void PushHat(EngUInt64 handle, int angle) { Push(handle, ENG_INPUT_SLOT_POV, 0, angle); }

  // Unplugs a device; plugging it in again makes a new attachment (a new handle, the same identity).
  void Unplug(EngUInt64 handle) { Find(handle)->attached = false; }
  EngUInt64 Replug(EngUInt64 handle)
  {
    Device copy = *Find(handle);
    copy.listed.handle = nextHandle++;
    copy.attached = true;
    copy.acquired = false;
    copy.pending.clear();
    devices.push_back(copy);
    return copy.listed.handle;
  }

  // The table entry of a handle, -1 when none.
  static int DeviceOf(EngUInt64 handle)
  {
    for (int i = 0; i < EngInputGetNumDevices(); ++i)
      if (EngInputGetDevice(i)->handle == handle)
        return i;
    return -1;
  }

  // Types a key as the window would while the keyboard is acquired.
  bool Key(int vk, bool down)
  {
    if (!keyboardHook)
      return false;
    keyboardHook(vk, down ? 1 : 0, 0);
    return true;
  }

  std::vector<Device> devices;
  EngUInt64 nextHandle = 100;
  bool haveWindow = true;
  void (*keyboardHook)(int, char, int) = nullptr;
  std::vector<int> opened;  // table entry -> index in devices (-1: none)

private:
  static FakeInput*& Current()
  {
    static FakeInput* current = nullptr;
    return current;
  }
  Device* Opened(int device)
  {
    return device >= 0 && device < int(opened.size()) && opened[device] >= 0 ? &devices[opened[device]] : nullptr;
  }

  static bool Start() { return true; }
  static void Stop() {}
  static int List(_EngInputBackendDevice* out, int max)
  {
    int n = 0;
    for (const Device& d : Current()->devices)
      if (d.attached && n < max)
        out[n++] = d.listed;
    return n;
  }
  static int Open(int device, EngUInt64 handle, _EngInputBackendElement* out, int max)
  {
    FakeInput& f = *Current();
    for (size_t i = 0; i < f.devices.size(); ++i)
      if (f.devices[i].listed.handle == handle && f.devices[i].attached)
      {
        if (int(f.opened.size()) <= device)
          f.opened.resize(device + 1, -1);
        f.opened[device] = int(i);
        const auto& e = f.devices[i].elements;
        for (int k = 0; k < int(e.size()) && k < max; ++k)
          out[k] = e[k];
        return int(e.size()) < max ? int(e.size()) : max;
      }
    return -1;
  }
  static void Close(int device)
  {
    FakeInput& f = *Current();
    if (device < int(f.opened.size()))
      f.opened[device] = -1;
  }
  static bool Acquire(int device)
  {
    Device* d = Current()->Opened(device);
    if (!d || !d->attached || d->acquireFails)
      return false;
    d->acquired = true;
    d->pending.clear();  // what happened before acquiring is not reported
    return true;
  }
  static void Unacquire(int device)
  {
    if (Device* d = Current()->Opened(device))
      d->acquired = false;
  }
  static int Poll(int device, _EngInputRawEvent* out, int max)
  {
    Device* d = Current()->Opened(device);
    if (!d || !d->attached)
      return -1;
    int n = 0;
    while (n < max && !d->pending.empty())
    {
      out[n++] = d->pending.front();
      d->pending.pop_front();
    }
    return n;
  }
  static bool HookKeyboard(void (*callback)(int, char, int))
  {
    FakeInput& f = *Current();
    if (!f.haveWindow)
      return false;
    f.keyboardHook = callback;
    return true;
  }

  static inline const EngInputBackend kBackend = {Start,   Stop,      List, Open,        Close,
                                                  Acquire, Unacquire, Poll, HookKeyboard};
};
