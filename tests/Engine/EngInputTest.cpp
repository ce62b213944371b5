// Input devices on the fake back end: tables, set-up, the keyboard ring, element events, dead zones,
// hats, losing and re-attaching devices.
#include "EngInput.h"
#include "EngInputFake.h"

#include "EngDebug.h"
#include "EngPlatform.h"
#include "EngWindow.h"
#include "TestSupport.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Checks input from outside. Fixture tests add made-up devices to the fake, set input up, register
// Recorder::CB through Listen, queue raw changes and poll, then compare the Received rows that the
// callback stored. Order matters: set-up comes before Listen, and changes are queued after it,
// because the fake empties a device's queue when it is acquired. In the fixture tests the keyboard
// takes entry 0, so the first device added is entry 1. The table tests need no device, and the
// last two tests use the platform's mouse and a window's key events instead of the fake.
struct Received
{
  int device, element, controlType;
  // Axes run from -3000 to 3000, buttons give 128 or 0, and keys leave it at 0.
  float value;
  int pov, pressed;
};

// Keeps what the callback delivers, in order of arrival, so a test can check both the number of
// events and their sequence.
struct Recorder
{
  std::vector<Received> events;
  // The callback is a plain function pointer, so the recorder travels through the data argument
  // that was registered with it. The fields are copied out of the event, so nothing here depends
  // on the event outliving the call.
  static void CB(int device, int element, const _EngInputEvent* e, void* data)
  {
    static_cast<Recorder*>(data)->events.push_back(
      {device, element, e->controlType, e->value, e->povDirection, e->pressed});
  }
};

// Building the fixture installs a new fake and initialises input without setting it up. Tests add
// their devices first and then call Setup, since set-up is what lists them. Destroying the fixture
// ends input and puts the platform's back end back.
class EngInputTest : public testing::Test
{
protected:
  // Runs after the fake has been constructed, so log lines written while input was initialised do
  // not count in a test.
  void SetUp() override { TestClearLog(); }
  // Events of the device go to rec from now on.
  void Listen(int device)
  {
    ASSERT_TRUE(EngInputSetDeviceDataCallback(device, Recorder::CB, &rec));
    // Acquiring discards changes queued earlier in the fake, so push events after this call. A
    // failed ASSERT leaves only this helper; the test itself goes on.
    ASSERT_TRUE(EngInputAcquireDevice(device));
  }
  FakeInput fake;
  Recorder rec;
};
}  // namespace

// ---- Tables --------------------------------------------------------------------------------------

TEST(EngInputTables, ControlTypeNamesAndKeyNames)
{
  struct
  {
    int type;
    // Matters for type 0 here: 0 gives "Unknown" and 1 gives an empty string. Numbers outside the
    // table, such as 34 and -1, give "?".
    char empty;
    const char* text;
  } types[] = {{0, 0, "Unknown"}, {0, 1, ""},       {1, 0, "X Axis"},   {6, 0, "RZ Axis"}, {9, 0, "Button A"},
               {18, 0, "Right Stick Button"}, {21, 0, "Home"}, {26, 0, "Extra 1"}, {33, 0, "Extra 8"},
               {34, 0, "?"},      {50, 0, "Pov"},   {70, 0, "Key"},     {-1, 0, "?"}};
  for (const auto& t : types)
    EXPECT_STREQ(EngInputGetControlTypeAsString(t.type, t.empty), t.text) << t.type;

  // Names are not unique: codes 220 and 226 both read as a backslash, so a name cannot be turned
  // back into one certain code.
  struct
  {
    int code;
    const char* name;
  } keys[] = {{65, "A"},         {227, "Help"},   {228, "00"},     {8, "Backspace"}, {13, "Return"},
              {37, "Left Arrow"}, {96, "Numpad 0"}, {111, "Numpad /"}, {126, "F15"},  {186, ";"},
              {192, "`"},        {220, "\\"},     {226, "\\"},     {222, "'"},        {49, "1"}};
  for (const auto& k : keys)
    EXPECT_STREQ(EngInputGetKeyName(k.code), k.name) << k.code;
}

TEST(EngInputTables, ButtonFamilies)
{
  // Fills in vendor and product alone and leaves the rest of the identity zero, which is enough to
  // choose a button table.
  auto id = [](EngUInt16 vendor, EngUInt16 product) {
    _EngInputID i = {};
    i.vendorId = vendor;
    i.productId = product;
    return i;
  };
  // The same button number means different things by family: button 0 is X for the first pad but A
  // in the generic table. A number the chosen table lacks gives type 0 and a log line naming the
  // family.
  struct
  {
    _EngInputID id;
    int button;
    int type;
    const char* log;
  } cases[] = {
    {id(0x054C, 0x05C4), 0, ENG_CONTROL_BUTTON_X, nullptr},
    {id(0x054C, 0x09CC), 13, ENG_CONTROL_SELECT, nullptr},
    {id(0x054C, 0x05C4), 8, 0, "PS4 controller button 8 not found."},
    {id(0x054C, 0x0268), 14, ENG_CONTROL_BUTTON_A, nullptr},
    {id(0x8888, 0x0308), 16, ENG_CONTROL_HOME, nullptr},
    {id(0x0925, 0x0005), 5, 0, "PS3 controller button 5 not found."},
    {id(0x045E, 0x028E), 6, ENG_CONTROL_SELECT, nullptr},
    {id(0x045E, 0x02FF), 11, 0, "Xbox controller button 11 not found."},
    // A Sony pad outside the lists takes the generic table.
    {id(0x054C, 0x1234), 0, ENG_CONTROL_BUTTON_A, nullptr},
    {id(0, 0), 11, ENG_CONTROL_EXTRA_1, nullptr},
    {id(0, 0), 18, ENG_CONTROL_EXTRA_8, nullptr},
    {id(0, 0), 19, 0, "Controller button 19 not found."},
  };
  for (const auto& c : cases)
  {
    // Cleared for each row, so that a count of zero messages speaks for that row alone.
    TestClearLog();
    EXPECT_EQ(EngInputGetControlTypeForButtonNumber(&c.id, c.button, 1), c.type) << c.button;
    if (c.log)
      EXPECT_TRUE(TestLogContains(c.log)) << c.log;
    else
      EXPECT_EQ(DebugGetNumMessages(), 0);
  }
  TestClearLog();
  _EngInputID sony = id(0x054C, 0x05C4);
  // The last argument switches the log line: button 8 is as unknown here as in the table above,
  // but with 0 the miss is silent.
  EXPECT_EQ(EngInputGetControlTypeForButtonNumber(&sony, 8, 0), 0);
  EXPECT_EQ(DebugGetNumMessages(), 0);
}

TEST(EngInputTables, HatAngles)
{
  // Angles are hundredths of a degree, clockwise from up, so 13500 is 135 degrees, down and right.
  // -1 means the hat is at rest. An angle between the eight steps, such as 1000, is not rounded to
  // the nearest one but gives NONE.
  struct
  {
    int angle, direction;
  } cases[] = {{0, ENG_POV_UP},          {4500, ENG_POV_UP_RIGHT}, {9000, ENG_POV_RIGHT},  {13500, ENG_POV_DOWN_RIGHT},
               {18000, ENG_POV_DOWN},    {22500, ENG_POV_DOWN_LEFT}, {27000, ENG_POV_LEFT}, {31500, ENG_POV_UP_LEFT},
               {-1, ENG_POV_CENTRE},     {1000, ENG_POV_NONE}};
  for (const auto& c : cases)
    EXPECT_EQ(EngInputTranslatePovData(c.angle), c.direction) << c.angle;
}

// ---- Set-up ----------------------------------------------------------------------------------------

TEST_F(EngInputTest, SetupListsKeyboardFirstAndOnlyWantedDevices)
{
  // The fake's constructor has only initialised input, which does not count as set up. The name
  // query answers "-" in this state, while a bad entry after set-up answers "XXX".
  EXPECT_FALSE(EngInputIsSetup(1));
  EXPECT_TRUE(TestLogContains("Not setup."));
  EXPECT_STREQ(EngInputGetDeviceName(0), "-");

  fake.AddDevice("USB Mouse", ENG_INPUT_DEVICE_MOUSE);
  fake.AddJoystick("Pad", 2, 4, true);
  fake.AddDevice("Gaming Keyboard Extra Keys", ENG_INPUT_DEVICE_CONTROLLER);  // a keyboard posing as a pad
  fake.AddDevice("Dance Mat", ENG_INPUT_DEVICE_OTHER);
  // The last flag is off, which keeps the dance mat out of the table.
  EngInputSetDevicesToUse(1, 1, 1, 0);
  ASSERT_TRUE(EngInputSetup());
  EXPECT_TRUE(EngInputIsSetup(0));
  // Keyboard, mouse and pad. The keyboard comes first although the fake never listed one, and the
  // device posing as a pad is dropped because of its name.
  ASSERT_EQ(EngInputGetNumDevices(), 3);
  EXPECT_STREQ(EngInputGetDeviceName(0), "Keyboard");
  EXPECT_EQ(EngInputGetDeviceType(0), ENG_INPUT_DEVICE_KEYBOARD);
  EXPECT_EQ(EngInputGetDeviceType(1), ENG_INPUT_DEVICE_MOUSE);
  EXPECT_EQ(EngInputGetDeviceType(2), ENG_INPUT_DEVICE_CONTROLLER);
  EXPECT_STREQ(EngInputGetDeviceName(3), "XXX");
  EXPECT_EQ(EngInputGetDeviceType(3), 0);

  TestClearLog();
  // A second set-up succeeds with a warning and does not count as an error.
  EXPECT_TRUE(EngInputSetup());
  EXPECT_TRUE(TestLogContains("Warning: Already setup"));

  // The fixture's destructor calls this again, so ending input twice has to work.
  EngInputExit();
  EXPECT_FALSE(EngInputIsSetup(0));
  EXPECT_EQ(EngInputGetNumDevices(), 0);
}

TEST_F(EngInputTest, AtMostTwentyFiveDevices)
{
  // The keyboard takes entry 0, which leaves 24 of the 25 places: "Pad 0" to "Pad 23" land in
  // entries 1 to 24 and the other six are left out.
  for (int i = 0; i < 30; ++i)
    fake.AddJoystick(("Pad " + std::to_string(i)).c_str(), 2, 2, false);
  ASSERT_TRUE(fake.Setup());
  EXPECT_EQ(EngInputGetNumDevices(), ENG_INPUT_MAX_DEVICES);
  EXPECT_STREQ(EngInputGetDeviceName(24), "Pad 23");
  EXPECT_TRUE(TestLogContains("Not all controller devices used (MAX=25)"));
}

TEST_F(EngInputTest, MouseTest)
{
  fake.AddDevice("Logitech USB Mouse", ENG_INPUT_DEVICE_MOUSE);
  fake.AddDevice("Media Remote", ENG_INPUT_DEVICE_MOUSE);
  fake.AddDevice("RF Receiver", ENG_INPUT_DEVICE_MOUSE);
  fake.AddDevice("", ENG_INPUT_DEVICE_MOUSE);
  ASSERT_TRUE(fake.Setup());
  EXPECT_FALSE(EngInputIsDeviceAMouse(0, 1));
  EXPECT_TRUE(EngInputIsDeviceAMouse(1, 0));
  // With 0 as the second argument the name counts too, so "Media Remote" is refused although it is
  // listed as a mouse. With 1 the same entry passes.
  EXPECT_FALSE(EngInputIsDeviceAMouse(2, 0));
  EXPECT_TRUE(EngInputIsDeviceAMouse(2, 1));
  EXPECT_FALSE(EngInputIsDeviceAMouse(3, 0));
  // A mouse without a name still passes the name test, but leaves a log line.
  EXPECT_TRUE(EngInputIsDeviceAMouse(4, 0));
  EXPECT_TRUE(TestLogContains("Device has no name."));
  EXPECT_FALSE(EngInputIsDeviceAMouse(9, 1));
  EXPECT_TRUE(TestLogContains("Bad device 9."));
}

// ---- Keyboard ------------------------------------------------------------------------------------

TEST_F(EngInputTest, KeyboardRingHandsOneKeyPerPollAndDropsPastThirtyTwo)
{
  ASSERT_TRUE(fake.Setup());
  EXPECT_STREQ(EngInputGetKeyboardKeyElementName(0, 65), "A");
  EXPECT_STREQ(EngInputGetKeyboardKeyElementName(0, 256), "");
  // For the keyboard the element number is the key code itself, so Escape is element 27.
  EXPECT_EQ(EngInputGetElementNumFromName(0, "Escape"), 27);

  ASSERT_TRUE(EngInputSetDeviceDataCallback(0, Recorder::CB, &rec));
  EXPECT_FALSE(EngInputPollDevice(0, ENG_INPUT_ELEMENT_ANY));
  EXPECT_TRUE(TestLogContains("Keyboard device not acquired"));
  ASSERT_TRUE(EngInputAcquireDevice(0));
  EXPECT_FALSE(EngInputAcquireDevice(0));
  EXPECT_TRUE(TestLogContains("Device already acquired"));

  // The ring holds 32 keys, so the 33rd is dropped. Key still returns true for it, because the
  // fake reports only that a hook was installed. The codes run from A to Z and start again: i = 26
  // sends 65 once more.
  for (int i = 0; i < 33; ++i)
    ASSERT_TRUE(fake.Key(65 + i % 26, i % 2 == 0));
  EXPECT_TRUE(TestLogContains("Buffer overflow"));
  // One poll hands out one key, so emptying the ring takes 32 calls and the next one returns
  // false.
  for (int i = 0; i < 32; ++i)
    EXPECT_TRUE(EngInputPollDevice(0, ENG_INPUT_ELEMENT_ANY));
  EXPECT_FALSE(EngInputPollDevice(0, ENG_INPUT_ELEMENT_ANY));
  ASSERT_EQ(rec.events.size(), 32u);
  // The first 32 keys arrive oldest first, which shows that an overflow loses the newest key and
  // not the ones already waiting.
  for (int i = 0; i < 32; ++i)
  {
    EXPECT_EQ(rec.events[i].element, 65 + i % 26);
    EXPECT_EQ(rec.events[i].controlType, ENG_CONTROL_KEY);
    EXPECT_EQ(rec.events[i].pressed, i % 2 == 0 ? 1 : 0);
    EXPECT_EQ(rec.events[i].value, 0.0f);
  }

  // Releasing gives the keys back to the window's program callback.
  EXPECT_TRUE(EngInputUnacquireDevice(0, 0));
  EXPECT_EQ(fake.keyboardHook, nullptr);
}

TEST_F(EngInputTest, KeyboardNeedsTheMainWindow)
{
  ASSERT_TRUE(fake.Setup());
  // Makes the fake refuse the keyboard hook, as happens when there is no window to take keys from.
  fake.haveWindow = false;
  EXPECT_FALSE(EngInputAcquireDevice(0));
  EXPECT_TRUE(TestLogContains("No main window"));
  // With 1 a device waiting to be taken back would count as acquired as well, so false shows that
  // the failed attempt left no such mark.
  EXPECT_FALSE(EngInputIsDeviceAcquired(0, 1));
}

// ---- Controllers ---------------------------------------------------------------------------------

TEST_F(EngInputTest, GenericJoystickElementsAndMaps)
{
  fake.AddJoystick("Generic Pad", 4, 32, true);
  ASSERT_TRUE(fake.Setup());
  const _EngInputDevice* d = EngInputGetDevice(1);
  ASSERT_NE(d, nullptr);
  // Elements are numbered in the order they were added: axes 0 to 3, the hat 4, buttons 5 to 36.
  // That is why element 37 has no name further down.
  EXPECT_EQ(d->numElements, 4 + 1 + 32);
  EXPECT_EQ(d->numButtons, 31);  // the 32nd button has no data position
  EXPECT_STREQ(EngInputGetJoystickAxisElementName(1, 3), "X Rotation");
  EXPECT_EQ(EngInputGetJoystickAxisElementNum(1, 4), -1);
  EXPECT_STREQ(EngInputGetJoystickPovElementName(1), "Hat Switch");
  EXPECT_STREQ(EngInputGetJoystickButtonElementName(1, 30), "Button 30");
  EXPECT_STREQ(EngInputGetJoystickButtonElementName(1, 31), "");
  // No control types were given for these buttons, so they come from the generic table, where 8 is
  // Start and 9 is Select. That table has no Up, hence the -1 below.
  EXPECT_EQ(EngInputGetJoystickButtonNumForControlType(1, ENG_CONTROL_START), 8);
  EXPECT_STREQ(EngInputGetJoystickButtonElementNameForControlType(1, ENG_CONTROL_SELECT), "Button 9");
  EXPECT_EQ(EngInputGetJoystickButtonNumForControlType(1, ENG_CONTROL_UP), -1);
  EXPECT_STREQ(EngInputGetFirstControlTypeElementName(1, ENG_CONTROL_RX_AXIS), "X Rotation");
  EXPECT_STREQ(EngInputGetFirstControlTypeElementName(1, ENG_CONTROL_UNKNOWN), "");
  EXPECT_TRUE(TestLogContains("Bad parameters."));
  EXPECT_EQ(EngInputGetElementNumFromName(1, "Hat Switch"), 4);
  EXPECT_EQ(EngInputGetElementNumFromName(1, ""), -1);
  EXPECT_EQ(EngInputGetElementNumFromName(1, "Button 99"), -1);
  // Queries of another kind answer empty.
  EXPECT_STREQ(EngInputGetMouseButtonElementName(1, 0), "");
  EXPECT_STREQ(EngInputGetJoystickPovElementName(0), "");
  EXPECT_STREQ(EngInputGetElementName(1, 37), "");
}

TEST_F(EngInputTest, ButtonsAndTheThirtySecondButton)
{
  EngUInt64 pad = fake.AddJoystick("Pad", 2, 32, false);
  ASSERT_TRUE(fake.Setup());
  Listen(1);
  // Three changes go in and two events come out: button 31, the 32nd, has no data position and is
  // dropped without disturbing its neighbours.
  fake.PushButton(pad, 0, true);
  fake.PushButton(pad, 31, true);
  fake.PushButton(pad, 0, false);
  EXPECT_TRUE(EngInputPollDevice(1, ENG_INPUT_ELEMENT_ANY));
  ASSERT_EQ(rec.events.size(), 2u);
  // Events carry the element number, not the button number: two axes come first, so button 0 is
  // element 2.
  EXPECT_EQ(rec.events[0].element, 2);
  EXPECT_EQ(rec.events[0].controlType, ENG_CONTROL_BUTTON_A);
  EXPECT_EQ(rec.events[0].value, 128.0f);
  EXPECT_EQ(rec.events[0].pressed, 1);
  EXPECT_EQ(rec.events[1].pressed, 0);
  EXPECT_EQ(rec.events[1].value, 0.0f);
}

TEST_F(EngInputTest, MappedControllerButtonsKeepTheirTypes)
{
  EngUInt64 pad = fake.AddMappedPad("Mapped Pad");
  ASSERT_TRUE(fake.Setup());
  // The answer is the button's position in the layout, not its place among the pad's four
  // elements. The type supplied by the back end wins: by number alone, button 11 of a generic pad
  // would be Extra 1.
  EXPECT_EQ(EngInputGetJoystickButtonNumForControlType(1, ENG_CONTROL_UP), 11);
  EXPECT_EQ(EngInputGetJoystickButtonNumForControlType(1, ENG_CONTROL_LEFT_TRIGGER), 21);
  Listen(1);
  fake.PushButton(pad, 11, true);
  EngInputPollDevice(1, ENG_INPUT_ELEMENT_ANY);
  ASSERT_EQ(rec.events.size(), 1u);
  EXPECT_EQ(rec.events[0].controlType, ENG_CONTROL_UP);
}

TEST_F(EngInputTest, AxisScaleAndDeadZones)
{
  EngUInt64 pad = fake.AddJoystick("Pad", 2, 0, false);
  ASSERT_TRUE(fake.Setup());
  Listen(1);
  // Starts at a value no dead zone can have, so a query that wrote nothing would show up.
  float zone = -1;
  ASSERT_TRUE(EngInputGetElementsAxisDeadzone(1, ENG_CONTROL_X_AXIS, &zone));
  EXPECT_FLOAT_EQ(zone, 0.05f);

  // The part beyond the dead zone is stretched over the full range: 16384 is about 0.5, and (0.5 -
  // 0.05) / 0.95 * 3000 gives 1421. With a zone of 0.5, 24576 is about 0.75 and gives 1500. Raw
  // values past 32767 are held at 3000. Rows depend on the one before, since an unchanged result
  // sends no event: 1600 follows a 0 and stays silent.
  struct
  {
    float zone;  // < 0: leave as it is
    int raw;
    int value;   // -1000000: no event (unchanged)
  } cases[] = {
    {-1, 32767, 3000},    {-1, -32767, -3000},  {-1, 1000, 0},        {-1, 1600, -1000000}, // 4.9 %: still 0
    {-1, 16384, 1421},    {-1, -16384, -1421},  {-1, 40000, 3000},    {0.0f, 16384, 1500},
    {0.0f, 1000, 92},     {0.5f, 16000, 0},     {0.5f, 24576, 1500},  {0.5f, -32767, -3000},
  };
  for (const auto& c : cases)
  {
    if (c.zone >= 0)
    {
      ASSERT_TRUE(EngInputSetElementsAxisDeadzone(1, ENG_CONTROL_X_AXIS, c.zone));
    }
    // Leaves only the current row's event to be counted; the axis value and the dead zone carry
    // over from row to row.
    rec.events.clear();
    fake.PushAxis(pad, 0, c.raw);
    EngInputPollDevice(1, ENG_INPUT_ELEMENT_ANY);
    if (c.value == -1000000)
    {
      EXPECT_TRUE(rec.events.empty()) << c.raw;
      continue;
    }
    ASSERT_EQ(rec.events.size(), 1u) << c.raw;
    EXPECT_EQ(rec.events[0].value, float(c.value)) << c.raw << " zone " << c.zone;
    EXPECT_EQ(rec.events[0].controlType, ENG_CONTROL_X_AXIS);
    EXPECT_EQ(rec.events[0].pressed, c.value != 0);
  }
  // The Y axis kept its own default.
  ASSERT_TRUE(EngInputGetElementsAxisDeadzone(1, ENG_CONTROL_Y_AXIS, &zone));
  EXPECT_FLOAT_EQ(zone, 0.05f);

  TestClearLog();
  // A zone must be at least 0 and below 1: at 1 no travel would be left to scale.
  EXPECT_FALSE(EngInputSetElementsAxisDeadzone(1, ENG_CONTROL_X_AXIS, 1.0f));
  EXPECT_FALSE(EngInputSetElementsAxisDeadzone(1, ENG_CONTROL_X_AXIS, -0.1f));
  EXPECT_FALSE(EngInputSetElementsAxisDeadzone(1, ENG_CONTROL_UNKNOWN, 0.1f));
  EXPECT_TRUE(TestLogContains("Bad parameters."));
  EXPECT_FALSE(EngInputSetElementsAxisDeadzone(7, ENG_CONTROL_X_AXIS, 0.1f));
  EXPECT_TRUE(TestLogContains("Bad device num: 7"));
  // A type that is not an axis addresses the first axis, with a log line.
  EXPECT_TRUE(EngInputSetElementsAxisDeadzone(1, ENG_CONTROL_BUTTON_A, 0.25f));
  EXPECT_TRUE(TestLogContains("Not supported for control type: Button A"));
  // The button type was accepted above and changed the X axis, the first one, so its zone now
  // reads 0.25.
  ASSERT_TRUE(EngInputGetElementsAxisDeadzone(1, ENG_CONTROL_X_AXIS, &zone));
  EXPECT_FLOAT_EQ(zone, 0.25f);
  // No Z axis on this pad; the keyboard has no device behind it.
  EXPECT_FALSE(EngInputSetElementsAxisDeadzone(1, ENG_CONTROL_Z_AXIS, 0.1f));
  EXPECT_FALSE(EngInputSetElementsAxisDeadzone(0, ENG_CONTROL_X_AXIS, 0.1f));
  EXPECT_TRUE(TestLogContains("Does not exist."));
}

TEST_F(EngInputTest, HatDirectionsAndFilter)
{
  EngUInt64 pad = fake.AddJoystick("Pad", 2, 2, true);
  ASSERT_TRUE(fake.Setup());
  Listen(1);
  for (int angle : {0, 4500, 9000, -1})
    fake.PushHat(pad, angle);
  EngInputPollDevice(1, ENG_INPUT_ELEMENT_ANY);
  ASSERT_EQ(rec.events.size(), 4u);
  // Pairs of direction and pressed. Centring the hat is reported as an event too, as the only one
  // here with pressed 0.
  int expected[][2] = {{ENG_POV_UP, 1}, {ENG_POV_UP_RIGHT, 1}, {ENG_POV_RIGHT, 1}, {ENG_POV_CENTRE, 0}};
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(rec.events[i].controlType, ENG_CONTROL_POV);
    EXPECT_EQ(rec.events[i].pov, expected[i][0]);
    EXPECT_EQ(rec.events[i].pressed, expected[i][1]);
  }

  // A filter passes only its kind; the others are used up.
  rec.events.clear();
  fake.PushAxis(pad, 0, 32767);
  fake.PushButton(pad, 1, true);
  fake.PushHat(pad, 18000);
  EngInputPollDevice(1, ENG_INPUT_ELEMENT_BUTTON);
  ASSERT_EQ(rec.events.size(), 1u);
  EXPECT_EQ(rec.events[0].controlType, ENG_CONTROL_BUTTON_B);
  // The axis and hat changes were taken out by the filtered poll, so polling again without a
  // filter finds nothing and the count stays at 1.
  EngInputPollDevice(1, ENG_INPUT_ELEMENT_ANY);
  EXPECT_EQ(rec.events.size(), 1u);
}

TEST_F(EngInputTest, AtMostThirtyTwoEventsAPoll)
{
  EngUInt64 pad = fake.AddJoystick("Pad", 1, 0, false);
  ASSERT_TRUE(fake.Setup());
  Listen(1);
  // Alternating between the two ends makes each push a change; repeating one value would yield a
  // single event.
  for (int i = 0; i < 40; ++i)
    fake.PushAxis(pad, 0, (i % 2 ? 1 : -1) * 32767);
  EngInputPollDevice(1, ENG_INPUT_ELEMENT_ANY);
  EXPECT_EQ(rec.events.size(), 32u);
  // The 8 changes beyond the limit of 32 stay queued for the next poll, unlike keys, which are
  // lost when the ring is full.
  EngInputPollAllDevices();
  EXPECT_EQ(rec.events.size(), 40u);
}

// ---- Acquiring, losing and re-attaching ------------------------------------------------------------

TEST_F(EngInputTest, TemporaryReleaseAndReacquire)
{
  fake.AddJoystick("Pad A", 2, 2, false);
  fake.AddJoystick("Pad B", 2, 2, false);
  ASSERT_TRUE(fake.Setup());
  ASSERT_TRUE(EngInputAcquireDevice(0));
  ASSERT_TRUE(EngInputAcquireDevice(1));
  EngInputTemporarilyUnacquireDevices();
  // The second argument decides what a temporary release means: 0 asks whether the device is held
  // now, 1 also accepts one that is waiting to be taken back.
  EXPECT_FALSE(EngInputIsDeviceAcquired(1, 0));
  EXPECT_TRUE(EngInputIsDeviceAcquired(1, 1));
  EXPECT_FALSE(EngInputIsDeviceAcquired(2, 1));
  EXPECT_EQ(fake.keyboardHook, nullptr);
  EXPECT_TRUE(EngInputReacquireDevices());
  EXPECT_TRUE(EngInputIsDeviceAcquired(0, 0));
  EXPECT_TRUE(EngInputIsDeviceAcquired(1, 0));
  // Only devices held before the temporary release are taken back; entry 2 was not acquired and
  // stays that way.
  EXPECT_FALSE(EngInputIsDeviceAcquired(2, 1));

  TestClearLog();
  // Releasing a device that is not held succeeds and is merely logged.
  EXPECT_TRUE(EngInputUnacquireDevice(2, 0));
  EXPECT_TRUE(TestLogContains("Device not acquired"));
  EngInputTemporarilyUnacquireDevices();
  // Returns false, yet it cancels the pending return: the next check is false even with 1, so a
  // later reacquire would pass this device by.
  EXPECT_FALSE(EngInputUnacquireDevice(1, 0));  // already released for the time being
  EXPECT_FALSE(EngInputIsDeviceAcquired(1, 1));
}

TEST_F(EngInputTest, LostControllerIsTakenBackWhenPluggedInAgain)
{
  EngUInt64 pad = fake.AddJoystick("Pad", 2, 4, false);
  ASSERT_TRUE(fake.Setup());
  Listen(1);
  ASSERT_TRUE(EngInputSetElementsAxisDeadzone(1, ENG_CONTROL_Y_AXIS, 0.2f));
  EXPECT_FALSE(EngInputUpdateAttachedDevices());

  fake.Unplug(pad);
  // The fake's poll reports -1 for an unplugged device. Input then marks the entry as lost, but
  // remembers that it was acquired.
  EXPECT_FALSE(EngInputPollDevice(1, ENG_INPUT_ELEMENT_ANY));
  EXPECT_FALSE(EngInputIsDeviceAcquired(1, 0));
  EXPECT_TRUE(EngInputIsDeviceAcquired(1, 1));
  // True means that the table changed, and with nothing plugged in there is nothing to take back.
  EXPECT_FALSE(EngInputUpdateAttachedDevices());

  // Plugged in again: the same entry, acquired again, callback and settings kept.
  EngUInt64 again = fake.Replug(pad);
  EXPECT_TRUE(EngInputUpdateAttachedDevices());
  EXPECT_EQ(EngInputGetNumDevices(), 2);
  // The new attachment has a new handle but the same identity, and that identity leads it back to
  // entry 1.
  EXPECT_EQ(FakeInput::DeviceOf(again), 1);
  EXPECT_TRUE(EngInputIsDeviceAcquired(1, 0));
  float zone = 0;
  EngInputGetElementsAxisDeadzone(1, ENG_CONTROL_Y_AXIS, &zone);
  EXPECT_FLOAT_EQ(zone, 0.2f);
  // Pushed to the new handle after the update, since acquiring again empties the queue. The event
  // reaches rec without another Listen, so the callback survived.
  fake.PushButton(again, 3, true);
  EngInputPollAllDevices();
  ASSERT_EQ(rec.events.size(), 1u);
  EXPECT_EQ(rec.events[0].controlType, ENG_CONTROL_BUTTON_Y);

  // A new controller joins at the end of the table.
  EngUInt64 second = fake.AddJoystick("Second Pad", 2, 2, false);
  EXPECT_TRUE(EngInputUpdateAttachedDevices());
  EXPECT_EQ(FakeInput::DeviceOf(second), 2);
  EXPECT_STREQ(EngInputGetDeviceName(2), "Second Pad");
  // A newcomer is listed but not acquired, in contrast to a returning device that was held before.
  EXPECT_FALSE(EngInputIsDeviceAcquired(2, 1));
  EXPECT_FALSE(EngInputUpdateAttachedDevices());
}

TEST_F(EngInputTest, AxisInvertValues)
{
  fake.AddJoystick("Pad", 2, 2, false);
  ASSERT_TRUE(fake.Setup());
  signed char v = 0;
  // The pad has just two axes, so the value is kept by control type and needs no matching element.
  // It is stored as given: 3 comes back as 3 and is not reduced to 0 or 1.
  EXPECT_TRUE(EngInputSetElementAxisInvertValue(1, ENG_CONTROL_RY_AXIS, 3));
  EXPECT_TRUE(EngInputGetElementAxisInvertValue(1, ENG_CONTROL_RY_AXIS, &v));
  EXPECT_EQ(v, 3);
  EXPECT_FALSE(EngInputSetElementAxisInvertValue(1, ENG_CONTROL_SLIDER_1, 1));
  EXPECT_TRUE(TestLogContains("Bad control type: 7"));
  EXPECT_FALSE(EngInputSetElementAxisInvertValue(5, ENG_CONTROL_X_AXIS, 1));
  EXPECT_TRUE(TestLogContains("Bad device num: 5"));
  EXPECT_FALSE(EngInputGetElementAxisInvertValue(1, ENG_CONTROL_X_AXIS, nullptr));
  EngInputExit();
  EXPECT_FALSE(EngInputSetElementAxisInvertValue(1, ENG_CONTROL_X_AXIS, 1));
}

TEST_F(EngInputTest, CallbackNeedsSetupAndAGoodDevice)
{
  EXPECT_FALSE(EngInputSetDeviceDataCallback(0, nullptr, nullptr));
  EXPECT_TRUE(TestLogContains("Not Setup"));
  ASSERT_TRUE(fake.Setup());
  // The table holds only the keyboard, entry 0, so 3 is out of range.
  EXPECT_FALSE(EngInputSetDeviceDataCallback(3, nullptr, nullptr));
  EXPECT_TRUE(TestLogContains("Bad Device Num 3 (1)"));
}

// ---- The platform's back end: the mouse -----------------------------------------------------------

TEST(EngInputSdl, MouseWheelNotchesArriveAsRelativeMotion)
{
  // No fake is installed here, so the platform's own back end does the work and needs a display.
  if (!TestHaveDisplay() || !EngPlatformInitVideo())
    GTEST_SKIP() << "needs a display";
  TestClearLog();
  EngInputInit();
  EngInputSetDevicesToUse(1, 0, 0, 0);  // the mouse alone: it becomes device 0
  ASSERT_TRUE(EngInputSetup());
  ASSERT_TRUE(EngInputCreateAllDevices());
  ASSERT_EQ(EngInputGetNumDevices(), 1);
  EXPECT_EQ(EngInputGetDeviceType(0), ENG_INPUT_DEVICE_MOUSE);
  EXPECT_STREQ(EngInputGetMouseAxisElementName(0, 2), "Wheel");
  EXPECT_STREQ(EngInputGetMouseButtonElementName(0, 1), "Button 1");
  EXPECT_EQ(EngInputGetDevice(0)->elements[0].axisKind, ENG_INPUT_AXIS_RELATIVE);

  Recorder rec;
  ASSERT_TRUE(EngInputSetDeviceDataCallback(0, Recorder::CB, &rec));
  ASSERT_TRUE(EngInputAcquireDevice(0));
  SDL_Event e = {};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = -2;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  // Two wheel events wait for a single poll. Relative motion is added up in between: -2 and -2
  // make -4 notches, and at 120 a notch that is one event of -480.
  SDL_PushEvent(&e);
  SDL_PushEvent(&e);
  EXPECT_TRUE(EngInputPollDevice(0, ENG_INPUT_ELEMENT_ANY));
  // Removes wheel events still in SDL's queue, so that they do not reach a later test.
  SDL_FlushEvent(SDL_MOUSEWHEEL);
  // Counts wheel events alone, because other mouse motion may be recorded as well.
  int wheelEvents = 0;
  for (const Received& r : rec.events)
    if (r.controlType == ENG_CONTROL_Z_AXIS)
    {
      wheelEvents++;
      EXPECT_EQ(r.value, -480.0f);
    }
  EXPECT_EQ(wheelEvents, 1);
  EngInputExit();
  // The choice of devices outlasts the end of input, so all kinds are switched on again for the
  // tests that follow.
  EngInputSetDevicesToUse(1, 1, 1, 1);
}

// A key tap shorter than a frame: its down and up events both arrive before the next tick (a 12 ms tap
// on a machine that draws 10 to 20 frames a second). The key reads as down for that tick and is up once
// the tick is done; a key held over ticks stays down until its up event, which then counts at once.
TEST(EngKeys, ATapShorterThanAFrameIsSeenByTheNextTick)
{
  EngWindow window(nullptr, "keys");
  // Feeds a key event straight to the window without going through SDL's queue. Escape is kept
  // under code 27 in EngKeyStates.
  auto key = [&](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = SDLK_ESCAPE;
    window.HandlePlatformEvent(&e);
  };
  key(SDL_KEYDOWN);
  key(SDL_KEYUP);
  // The up event has already come, but the key still reads 2, which means down. The release is
  // held back until EngKeyTickDone.
  EXPECT_EQ(EngKeyStates[27], 2);
  EngKeyTickDone();
  EXPECT_EQ(EngKeyStates[27], 0);

  key(SDL_KEYDOWN);
  // This tick has seen the key, so the up event that follows needs no delay and clears the state
  // immediately.
  EngKeyTickDone();
  EXPECT_EQ(EngKeyStates[27], 2);
  key(SDL_KEYUP);
  EXPECT_EQ(EngKeyStates[27], 0);

  // Down, up and down again before the tick: still down after it.
  key(SDL_KEYDOWN);
  key(SDL_KEYUP);
  // Pressing again cancels the release held back by the up event before it; otherwise the end of
  // the tick would clear a key that is still down.
  key(SDL_KEYDOWN);
  EngKeyTickDone();
  EXPECT_EQ(EngKeyStates[27], 2);
  key(SDL_KEYUP);
  // The tick above already saw the key down, so the release has taken effect by now and the end of
  // this tick leaves it at 0.
  EngKeyTickDone();
  EXPECT_EQ(EngKeyStates[27], 0);
}
