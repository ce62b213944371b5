// EngControllers.h - the menus' game-controller layer: controller buttons become actions with
// auto-repeat, the sticks' positions are kept, and both can be handed to the interface.
//
// One per program, main thread only. It installs its device callback on every game controller of the
// input devices (EngInput.h) and acquires them; each element change then becomes an action given to the
// program's callback. Held face buttons, shoulders, triggers and d-pad directions repeat: first after
// 0.5 s, then every 0.1 / rate s of engine time (EngMainTime), tested once a Tick. The interface side of
// the hand-over is a set of hooks the toolkit fills in (EngControllersSetMWinHooks).
#pragma once

#include "EngInput.h"

class MWin;
class EngTexture;

// Action numbers.
enum _EngControllersActionNum
{
  ENG_ACTION_A = 0,
  ENG_ACTION_B = 1,
  ENG_ACTION_X = 2,
  ENG_ACTION_Y = 3,
  ENG_ACTION_LEFT_SHOULDER = 4,
  ENG_ACTION_LEFT_TRIGGER = 5,
  ENG_ACTION_RIGHT_SHOULDER = 6,
  ENG_ACTION_RIGHT_TRIGGER = 7,
  ENG_ACTION_DPAD_LEFT = 8,
  ENG_ACTION_DPAD_RIGHT = 9,
  ENG_ACTION_DPAD_UP = 10,
  ENG_ACTION_DPAD_DOWN = 11,
  ENG_ACTION_LEFT_STICK_BUTTON = 16,
  ENG_ACTION_RIGHT_STICK_BUTTON = 17,
  ENG_ACTION_SELECT = 18,  // Select and Home
  ENG_ACTION_START = 19,
};

enum _EngControllersActionState
{
  ENG_ACTION_PRESSED = 0,
  ENG_ACTION_REPEAT = 1,
  ENG_ACTION_RELEASED = 2,
};

// Given to the action callback; valid only during the call.
struct EngControllersAction
{
  int action;  // _EngControllersActionNum
  int state;   // _EngControllersActionState
  int value;   // always 0
};

typedef void (*EngControllersActionCallback)(EngControllersAction* action, void* data);

struct EngControllersSettings
{
  float programValue = 1.0f;  // this and the two flags are kept for the program, not read here
  char programFlag1 = 1;
  char programFlag2 = 1;
  float stickPointerSpeed = 4.0f;  // handed to the interface with the stick positions
  float autoRepeatRate = 1.0f;     // a held button repeats every 0.1 / rate seconds
  char cursorShown = 1;
  char hintOff = 0;
  char cursorFlag2 = 1;
  float cursorScale = 0.7f;
  char cursorFlag3 = 0;
};

// The interface pointer's record; its flags and scale copy the settings. The texture is loaded and
// released by whoever draws the cursor.
struct EngControllersCursor
{
  char shown;
  char flag2;
  float scale;
  char flag3;
  EngTexture* texture;
  const char* names[5];  // "System", "Arrow 1", "Arrow 2", "Hand 1", "Hand 2"
};

// The toolkit's side of the hand-over, filled in by the toolkit. Without hooks the interface counts
// as off.
struct EngControllersMWinHooks
{
  bool (*isOn)(MWin* mwin);
  // type: the toolkit's controller input type (see EngControllers_PassActionToMWin).
  void (*processControllerInput)(MWin* mwin, int type, char pressed, char repeat);
  // Stick positions -1..1 and the pointer speed of the settings.
  void (*processControllerSticks)(MWin* mwin, const _Vector2d* left, const _Vector2d* right, float speed);
};
// Null removes them. The hooks are copied.
void EngControllersSetMWinHooks(const EngControllersMWinHooks* hooks);

// Hands an action to the interface: actions 0..11 as types 0, 2, 1, 3, 8, 10, 9, 11, 4, 5, 6, 7
// (pressed while held, repeat for repeats); 18 as 13 and 19 as 12 without repeats; 16 and 17 not at all.
void EngControllers_PassActionToMWin(EngControllersAction* action, MWin* mwin);

class EngControllers
{
public:
  enum _RepeatableButton
  {
    REPEATABLE_A = 0,
    REPEATABLE_DPAD_DOWN = 11,
    NUM_REPEATABLE = 12,  // slot n sends action n
  };

  // settings: copied when given, else the defaults. initInput: EngInputInit is run here (refused when
  // input is already set up) and EngInputExit at destruction. The last argument is not read.
  EngControllers(bool initInput, EngControllersActionCallback callback, void* data, EngControllersSettings* settings,
                 bool makeCursor, bool spare);
  ~EngControllers();
  EngControllers(const EngControllers&) = delete;
  EngControllers& operator=(const EngControllers&) = delete;

  // Releases the controllers held, takes controllers plugged in since set-up into the device table,
  // then installs the device callback on every game controller and acquires each one nobody holds.
  // True when at least one is attached.
  bool RescanControllers();
  // Removes the device callbacks, forgets held buttons and releases the acquired controllers.
  void UnacquireControllers(char quiet);
  // Takes controllers plugged in since the last tick (while this layer holds the controllers), then
  // sends the repeats that are due. False when no controller is attached.
  bool Tick();
  // Null logs BAPA. The record is copied; the cursor record follows its values.
  void SetSettings(const EngControllersSettings* settings);
  const EngControllersSettings& GetSettings() const { return settings; }
  // Gives the stick positions to the interface while a controller is attached.
  void ControlMWinWithSticks(MWin* mwin);

  int GetNumAttached() const { return numAttached; }
  _Vector2d GetLeftStick() const { return {leftX, leftY}; }
  _Vector2d GetRightStick() const { return {rightX, rightY}; }
  bool IsHintOn() const { return hint != 0; }
  int GetHintCountdown() const { return hintCountdown; }
  const EngControllersCursor* GetCursor() const { return cursor; }

private:
  struct Slot
  {
    double nextRepeat;  // engine time of the next repeat; 0 = not held
    char repeating;
    int action;
  };

  static void DeviceCB(int device, int element, const _EngInputEvent* event, void* data);
  void DeviceEvent(int device, int element, const _EngInputEvent* event);
  void HatChanged(int direction);
  void RepeatableButtonStateChanged(int slot, bool pressed);
  void CheckForRepeatableButtonRepeat(int slot);
  void HintStep(bool forced);
  void SendAction(int action, int state);
  void ResetSlots();
  void RemoveOwnCallbacks();

  EngControllersActionCallback callback;
  void* callbackData;
  Slot slots[NUM_REPEATABLE];
  char anyHeld = 0;
  EngControllersSettings settings;
  EngControllersCursor* cursor = nullptr;
  char ownsInput = 0;
  char hint = 1;
  int hintCountdown = 20;
  float leftX = 0, leftY = 0, rightX = 0, rightY = 0;
  int numAttached = 0;
  char holdingControllers = 0;  // between a rescan and an unacquire: this layer owns the controllers
};
