// InputTest.cpp - the controller configuration: default bindings from a fake device list, the
// controller file (round trip, refused files, names that could leave the users folder), applying and
// storing bindings, events routed to the bat controls, and, with a display, a real left-arrow key.
#include "../../Engine/EngInputFake.h"
#include "EngFile.h"
#include "EngMemory.h"
#include "EngProgram.h"
#include "EngWindow.h"
#include "Input.h"
#include "MatchPlayFake.h"
#include "TestSupport.h"

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

namespace
{
constexpr int KEYBOARD = 0, MOUSE = 1, PAD = 2;

struct InputFixture : PlayFixture
{
  FakeInput fake;
  EngUInt64 mouse = 0, pad = 0;
  std::unique_ptr<Input> input;

  InputFixture()
  {
    mouse = fake.AddDevice("Mouse", ENG_INPUT_DEVICE_MOUSE);
    auto& m = fake.devices.back().elements;
    m.push_back(FakeInput::Element("X Axis", ENG_INPUT_ELEMENT_AXIS, ENG_INPUT_AXIS_RELATIVE, ENG_INPUT_SLOT_AXIS, 0));
    m.push_back(FakeInput::Element("Y Axis", ENG_INPUT_ELEMENT_AXIS, ENG_INPUT_AXIS_RELATIVE, ENG_INPUT_SLOT_AXIS, 1));
    for (int b = 0; b < 3; ++b)
    {
      const std::string name = "Button " + std::to_string(b);
      m.push_back(FakeInput::Element(name.c_str(), ENG_INPUT_ELEMENT_BUTTON, ENG_INPUT_AXIS_NONE, ENG_INPUT_SLOT_BUTTON, b));
    }
    pad = AddPad("Pad");
    EXPECT_TRUE(fake.Setup());
    input = std::make_unique<Input>(&game);
    play.ResetForMatch();
  }

  // A mapped game controller: sticks, a hat and the named buttons.
  EngUInt64 AddPad(const char* name)
  {
    const EngUInt64 handle = fake.AddDevice(name, ENG_INPUT_DEVICE_CONTROLLER);
    auto& e = fake.devices.back().elements;
    const char* axes[] = {"Left X", "Left Y", "", "Right X", "Right Y"};
    for (int a : {0, 1, 3, 4})
      e.push_back(FakeInput::Element(axes[a], ENG_INPUT_ELEMENT_AXIS, ENG_INPUT_AXIS_ABSOLUTE, ENG_INPUT_SLOT_AXIS, a));
    e.push_back(FakeInput::Element("D-Pad", ENG_INPUT_ELEMENT_POV, ENG_INPUT_AXIS_NONE, ENG_INPUT_SLOT_POV, 0));
    const struct
    {
      const char* name;
      int type;
    } buttons[] = {{"A", ENG_CONTROL_BUTTON_A},  {"B", ENG_CONTROL_BUTTON_B},  {"X", ENG_CONTROL_BUTTON_X},
                   {"Start", ENG_CONTROL_START}, {"Back", ENG_CONTROL_SELECT}, {"Up", ENG_CONTROL_UP},
                   {"Down", ENG_CONTROL_DOWN},   {"Left", ENG_CONTROL_LEFT},   {"Right", ENG_CONTROL_RIGHT}};
    int slot = 0;
    for (const auto& b : buttons)
      e.push_back(FakeInput::Element(b.name, ENG_INPUT_ELEMENT_BUTTON, ENG_INPUT_AXIS_NONE, ENG_INPUT_SLOT_BUTTON, slot++,
                                     b.type));
    return handle;
  }

  const InputDeviceEntry& Entry(int player, int i) const { return input->saved[player].entries[i]; }
  std::string FileOf(char player) { return input->GetFileName(player); }

  // Player 0 plays with the keyboard too (as the controls screen would set), and play starts.
  void StartPlay(int users = 1)
  {
    ASSERT_TRUE(input->NewUsers(char(users), 0));
    for (int p = 0; p < users; ++p)
      input->play[p].devices[KEYBOARD].used = 1;
    input->SetupDevicesForPlay();
  }
};

// ---- Defaults --------------------------------------------------------------------------------------

TEST_F(InputFixture, DefaultsFromTheDeviceList)
{
  input->SetDefaultConfig(0);
  const ControllerFileRecord& r = input->saved[0];
  EXPECT_EQ(r.version, 1.0f);
  EXPECT_EQ(r.numEntries, 3);
  EXPECT_EQ(r.lastDevice.guid[8], 63);

  struct Case
  {
    int device, action;
    const char* name;
  } cases[] = {
    {MOUSE, INPUT_ACTION_MOVE_X, "X Axis"},        {MOUSE, INPUT_ACTION_MOVE_Y, "Y Axis"},
    {MOUSE, INPUT_ACTION_SHOT_LOB, "Button 0"},    {MOUSE, INPUT_ACTION_SHOT_SMASH, "Button 2"},
    {MOUSE, INPUT_ACTION_ESCAPE, ""},              {PAD, INPUT_ACTION_MOVE_X, "Left X"},
    {PAD, INPUT_ACTION_MOVE_Y, "Left Y"},          {PAD, INPUT_ACTION_MOVE_PAD, "D-Pad"},
    {PAD, INPUT_ACTION_MOVE_LEFT, "Left"},         {PAD, INPUT_ACTION_MOVE_LEFT + 3, "Down"},
    {PAD, INPUT_ACTION_POWER_X, "Right X"},        {PAD, INPUT_ACTION_POWER_Y, "Right Y"},
    {PAD, INPUT_ACTION_SHOT_LOB, "A"},             {PAD, INPUT_ACTION_SPACE, "Back"},
    {PAD, INPUT_ACTION_SPIN_X, ""},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(Entry(0, c.device).elementNames[c.action], c.name) << c.device << " " << c.action;
  // The keyboard's: the arrows, Q, W, E, Escape and Space, by the engine's key names.
  const unsigned keys[] = {37, 39, 38, 40};
  for (int k = 0; k < 4; ++k)
    EXPECT_STREQ(Entry(0, KEYBOARD).elementNames[INPUT_ACTION_MOVE_LEFT + k], EngInputGetKeyName(int(keys[k])));
  EXPECT_STREQ(Entry(0, KEYBOARD).elementNames[INPUT_ACTION_SHOT_LOB], EngInputGetKeyName('Q'));
  EXPECT_STREQ(Entry(0, KEYBOARD).elementNames[INPUT_ACTION_SPACE], EngInputGetKeyName(32));

  // Only the mouse plays by default; every entry has unset dead zones and the default settings.
  EXPECT_EQ(+Entry(0, MOUSE).used, 1);
  EXPECT_EQ(+Entry(0, KEYBOARD).used, 0);
  EXPECT_EQ(+Entry(0, PAD).used, 0);
  EXPECT_EQ(Entry(0, PAD).deadZone[0], -1.0f);
  EXPECT_EQ(Entry(0, PAD).settings[1], 6.0f);
  EXPECT_EQ(std::memcmp(&Entry(0, PAD).id, &EngInputGetDevice(PAD)->id, sizeof(_EngInputID)), 0);

  input->ApplyConfig(0);
  EXPECT_EQ(input->play[0].activeDevice, MOUSE);
  EXPECT_EQ(input->play[0].devices[PAD].elements[INPUT_ACTION_MOVE_PAD], 4);
}

TEST_F(InputFixture, NoDevicesLeaveAnEmptyRecord)
{
  EngInputExit();
  EngInputInit();
  TestClearLog();
  input->SetDefaultConfig(0);
  EXPECT_TRUE(TestLogContains("No devices"));
  EXPECT_EQ(input->saved[0].numEntries, 0);
}

// ---- The controller file --------------------------------------------------------------------------

TEST_F(InputFixture, ControllerFileRoundTrip)
{
  ASSERT_TRUE(input->NewUsers(1, 0));  // no file yet: defaults, saved
  const std::string path = FileOf(0);
  EXPECT_NE(path.find("/Users/Alice_Controllers.csc"), std::string::npos);
  EXPECT_EQ(EngFileGetFileSize(path.c_str(), 0), 20132u);

  input->saved[0].entries[PAD].invert[INPUT_ACTION_MOVE_Y] = 1;
  input->saved[0].controlsSetting = 3;
  ASSERT_TRUE(input->Save(0));
  Input other(&game);
  ASSERT_TRUE(other.Load(0));
  EXPECT_EQ(std::memcmp(&other.saved[0], &input->saved[0], sizeof(ControllerFileRecord)), 0);
}

TEST_F(InputFixture, BadControllerFilesAreRefused)
{
  input->SetDefaultConfig(0);
  ASSERT_TRUE(input->Save(0));
  const std::string path = FileOf(0);
  const std::string good = TestReadFile(path);
  ASSERT_EQ(good.size(), sizeof(ControllerFileRecord));

  struct Case
  {
    const char* name;
    void (*spoil)(std::string&);
  } cases[] = {
    {"short", [](std::string& b) { b.pop_back(); }},
    {"long", [](std::string& b) { b.push_back('x'); }},
    {"version 2.0",
     [](std::string& b) {
       const float v = 2.0f;
       std::memcpy(&b[0], &v, 4);
     }},
    {"26 devices",
     [](std::string& b) {
       const EngInt32 n = 26;
       std::memcpy(&b[offsetof(ControllerFileRecord, numEntries)], &n, 4);
     }},
    {"negative count",
     [](std::string& b) {
       const EngInt32 n = -1;
       std::memcpy(&b[offsetof(ControllerFileRecord, numEntries)], &n, 4);
     }},
  };
  for (const Case& c : cases)
  {
    std::string bytes = good;
    c.spoil(bytes);
    TestWriteFile(path, bytes);
    TestClearLog();
    input->saved[0].controlsSetting = 9;  // a mark the refused file must not overwrite
    EXPECT_FALSE(input->Load(0)) << c.name;
    EXPECT_EQ(+input->saved[0].controlsSetting, 9) << c.name;
    // The refused file is kept aside as it was, with one line saying why and what was done.
    EXPECT_FALSE(std::filesystem::exists(path)) << c.name;
    EXPECT_EQ(TestReadFile(path + ".bad"), bytes) << c.name;
    EXPECT_TRUE(TestLogContains(("the default controls are used: <" + path + "> set aside as <" + path + ".bad>").c_str()))
      << c.name;
    std::filesystem::remove(path + ".bad");
  }
  // NewUsers falls back to the defaults and saves them in a new file.
  TestWriteFile(path, good.substr(1));
  ASSERT_TRUE(input->NewUsers(1, 0));
  EXPECT_EQ(TestReadFile(path).size(), sizeof(ControllerFileRecord));
  EXPECT_EQ(TestReadFile(path + ".bad"), good.substr(1));
  std::filesystem::remove(path + ".bad");

  // A folder in its place: one clear line however often the controls are loaded, and nothing saved.
  std::filesystem::remove(path);
  std::filesystem::create_directories(path);
  TestClearLog();
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(input->NewUsers(1, 0));
  EXPECT_TRUE(std::filesystem::is_directory(path));
  int lines = 0;
  for (const std::string& line : TestLogLines())
    lines += line.find(path) != std::string::npos;
  EXPECT_EQ(lines, 1);
  EXPECT_TRUE(TestLogContains(("Controller file <" + path + "> cannot be read").c_str()));
  std::filesystem::remove(path);
}

TEST_F(InputFixture, FileNamesAndFloatsAreRepairedOnLoad)
{
  input->SetDefaultConfig(0);
  InputDeviceEntry& e = input->saved[0].entries[PAD];
  std::memset(e.elementNames[INPUT_ACTION_SPIN_X], 'A', INPUT_ELEMENT_NAME_SIZE);  // no terminator
  e.deadZone[0] = std::numeric_limits<float>::quiet_NaN();
  e.settings[2] = std::numeric_limits<float>::infinity();
  ASSERT_TRUE(input->Save(0));
  ASSERT_TRUE(input->Load(0));
  EXPECT_EQ(std::strlen(e.elementNames[INPUT_ACTION_SPIN_X]), size_t(INPUT_ELEMENT_NAME_SIZE - 1));
  EXPECT_EQ(e.deadZone[0], -1.0f);
  EXPECT_EQ(e.settings[2], 1.0f);
}

TEST_F(InputFixture, PlayerNamesCannotLeaveTheUsersFolder)
{
  for (const char* name : {"../escape", "a/b", "..", "x\\y"})
  {
    options.userNames[0] = name;
    TestClearLog();
    EXPECT_EQ(FileOf(0), "") << name;
    EXPECT_FALSE(input->Save(0)) << name;
  }
  options.userNames[0] = "";  // no profile: no file, quietly
  EXPECT_EQ(FileOf(0), "");
  EXPECT_FALSE(input->Load(0));
}

// ---- Applying and storing ---------------------------------------------------------------------

TEST_F(InputFixture, FileBindingsComeBackByNameAndMissingElementsAreUnbound)
{
  input->SetDefaultConfig(0);
  InputDeviceEntry& keyboard = input->saved[0].entries[KEYBOARD];
  keyboard.used = 1;
  EngSafeStrcpy(keyboard.elementNames[INPUT_ACTION_MOVE_LEFT], EngInputGetKeyName('Z'), INPUT_ELEMENT_NAME_SIZE);
  InputDeviceEntry& padEntry = input->saved[0].entries[PAD];
  padEntry.used = 1;
  EngSafeStrcpy(padEntry.elementNames[INPUT_ACTION_MOVE_X], "Gone Axis", INPUT_ELEMENT_NAME_SIZE);
  padEntry.deadZone[INPUT_ACTION_MOVE_Y] = 0.2f;
  // A device that is not connected keeps its entry.
  InputDeviceEntry& absent = input->saved[0].entries[3];
  absent = padEntry;
  absent.id.guid[0] = 99;
  input->saved[0].numEntries = 4;

  input->ApplyConfig(0);
  EXPECT_EQ(input->play[0].devices[KEYBOARD].elements[INPUT_ACTION_MOVE_LEFT], 'Z');
  EXPECT_EQ(input->play[0].devices[PAD].elements[INPUT_ACTION_MOVE_X], -1);
  EXPECT_STREQ(padEntry.elementNames[INPUT_ACTION_MOVE_X], "Gone Axis");
  EXPECT_EQ(input->saved[0].numEntries, 4);
  float zone = 0.0f;
  ASSERT_TRUE(EngInputGetElementsAxisDeadzone(PAD, ENG_CONTROL_Y_AXIS, &zone));
  EXPECT_FLOAT_EQ(zone, 0.2f);
  // The mouse, used by the defaults, is the active device.
  EXPECT_EQ(input->play[0].activeDevice, MOUSE);
}

TEST_F(InputFixture, StoringReplacesAnAbsentDevicesEntryElseTheLast)
{
  input->SetDefaultConfig(0);
  input->ApplyConfig(0);
  ControllerFileRecord& r = input->saved[0];

  // A full file of devices that are not connected: the present ones take the first entries.
  r.numEntries = INPUT_MAX_DEVICES;
  for (int i = 0; i < INPUT_MAX_DEVICES; ++i)
  {
    r.entries[i] = InputDeviceEntry{};
    r.entries[i].id.guid[0] = EngUInt8(200 + i);
  }
  input->StoreConfig(0);
  for (int d = 0; d < 3; ++d)
    EXPECT_EQ(std::memcmp(&r.entries[d].id, &EngInputGetDevice(d)->id, sizeof(_EngInputID)), 0) << d;
  EXPECT_EQ(r.entries[3].id.guid[0], 203);
  EXPECT_EQ(r.numEntries, INPUT_MAX_DEVICES);
  EXPECT_STREQ(r.entries[MOUSE].elementNames[INPUT_ACTION_MOVE_X], "X Axis");
  EXPECT_EQ(std::memcmp(&r.lastDevice, &EngInputGetDevice(MOUSE)->id, sizeof(_EngInputID)), 0);

  // A full file of present devices: a device without an entry takes the last one.
  for (int i = 0; i < INPUT_MAX_DEVICES; ++i)
    r.entries[i].id = EngInputGetDevice(KEYBOARD)->id;
  input->StoreConfig(0);
  EXPECT_EQ(std::memcmp(&r.entries[INPUT_MAX_DEVICES - 1].id, &EngInputGetDevice(PAD)->id, sizeof(_EngInputID)), 0);

  // Room left: a new device's entry is added.
  input->SetDefaultConfig(0);
  r.numEntries = 1;
  input->StoreConfig(0);
  EXPECT_EQ(r.numEntries, 3);
}

// ---- Events ----------------------------------------------------------------------------------------

TEST_F(InputFixture, EventsReachTheBatControls)
{
  StartPlay();
  // The pad nobody bound plays for player 0.
  EXPECT_EQ(+input->autoAssigned[PAD][0], 1);
  EXPECT_TRUE(EngInputIsDeviceAcquired(PAD, 0));

  ASSERT_TRUE(fake.Key(37, true));  // left arrow
  input->Poll();
  EXPECT_EQ(+play.inputMove.keys[0][PLAY_KEY_LEFT], 1);
  fake.Key(37, false);
  input->Poll();
  EXPECT_EQ(+play.inputMove.keys[0][PLAY_KEY_LEFT], 0);

  // Mouse motion moves the bat at once (a relative axis).
  const float x = Bat(0).position.x;
  fake.PushAxis(mouse, 0, 50);
  input->Poll();
  EXPECT_FLOAT_EQ(Bat(0).position.x, x + 0.05f * 6.0f);

  // The left mouse button is the lob button.
  fake.PushButton(mouse, 0, true);
  input->Poll();
  EXPECT_EQ(+Vars().shotType[0], SHOT_TYPE_LOB);
  EXPECT_EQ(+game.shot.pressed[0], SHOT_TYPE_LOB);

  // The pad: its hat (centred is no direction) and its stick's position.
  fake.PushHat(pad, 0);  // up
  input->Poll();
  EXPECT_EQ(+play.inputMove.direction[0], PLAY_DIRECTION_FORWARD);
  fake.PushHat(pad, -1);
  input->Poll();
  EXPECT_EQ(+play.inputMove.direction[0], PLAY_DIRECTION_NONE);
  fake.PushAxis(pad, 0, 32767);
  input->Poll();
  EXPECT_FLOAT_EQ(play.inputMove.analogX[0], 0.5f);

  // Keys that set the engine's key states: Escape, F1 and the left Shift key (as Shift).
  EngKeyStates[27] = EngKeyStates[112] = EngKeyStates[16] = 0;
  for (int key : {27, 112, 160})
    fake.Key(key, true);
  for (int i = 0; i < 3; ++i)
    input->Poll();
  EXPECT_EQ(EngKeyStates[27], 2);
  EXPECT_EQ(EngKeyStates[112], 2);
  EXPECT_EQ(EngKeyStates[16], 2);
  EngKeyStates[27] = EngKeyStates[112] = EngKeyStates[16] = 0;

  // Back to the menus: no handler, no actions.
  input->ReleaseDevices();
  EXPECT_EQ(input->GetAction(0, KEYBOARD, 37), INPUT_ACTION_NONE);
  EXPECT_FALSE(EngInputIsDeviceAcquired(PAD, 0));
}

// A keyboard record without a single key (as one saved before the keyboard's key names were known)
// plays with the default keys: the arrows move the bat and Escape pauses.
TEST_F(InputFixture, AKeyboardRecordWithoutKeysPlaysWithTheDefaultKeys)
{
  ASSERT_TRUE(input->NewUsers(1, 0));
  InputDeviceEntry& keyboard = input->saved[0].entries[KEYBOARD];
  for (auto& name : keyboard.elementNames)
    name[0] = 0;
  keyboard.used = 1;
  input->ApplyConfig(0);
  input->SetupDevicesForPlay();
  fake.Key(37, true);
  input->Poll();
  EXPECT_EQ(+play.inputMove.keys[0][PLAY_KEY_LEFT], 1);
  fake.Key(37, false);
  EngKeyStates[27] = 0;
  fake.Key(27, true);
  for (int i = 0; i < 3; ++i)
    input->Poll();
  EXPECT_EQ(EngKeyStates[27], 2);
  EngKeyStates[27] = 0;
  input->ReleaseDevices();
}

TEST_F(InputFixture, SharedKeyboardGoesThroughBothPlayersInOrder)
{
  StartPlay(2);
  EXPECT_EQ(+input->handlers[KEYBOARD], 3);
  fake.Key('Q', true);
  input->Poll();
  EXPECT_EQ(+game.shot.pressed[0], SHOT_TYPE_LOB);
  EXPECT_EQ(+game.shot.pressed[1], SHOT_TYPE_LOB);
}

TEST_F(InputFixture, UnboundControllersGoToPlayerZeroThenPlayerOne)
{
  fake.AddJoystick("Second pad", 2, 4, false);
  EngInputUpdateAttachedDevices();
  EngInputCreateAllDevices();
  ASSERT_EQ(EngInputGetNumDevices(), 4);
  StartPlay(2);
  EXPECT_EQ(+input->autoAssigned[PAD][0], 1);
  EXPECT_EQ(+input->autoAssigned[3][1], 1);
  EXPECT_EQ(+input->handlers[3], 2);
}

TEST_F(InputFixture, RefusedEventsAndQueries)
{
  StartPlay();
  _DeviceDataInfo data{};
  TestClearLog();
  input->UserDeviceDataCB(0, 0, 1000, &data);
  input->UserDeviceDataCB(2, 0, 5, &data);
  input->UserDeviceDataCB(0, 25, 5, &data);
  EXPECT_TRUE(TestLogContains("Bad event"));
  // An element without an action does nothing.
  input->UserDeviceDataCB(0, KEYBOARD, 'Z', &data);

  char mouseUsed = 0, controller = 0, a = 5, b = 5;
  EXPECT_TRUE(input->GetActiveControllerKinds(&mouseUsed, &controller, &a, &b));
  EXPECT_EQ(mouseUsed, 1);
  EXPECT_EQ(controller, 1);
  EXPECT_EQ(a, 0);

  input->play[0].devices[MOUSE].option1 = 1;
  EXPECT_EQ(input->GetOption1InUse(0), 1);
  EXPECT_EQ(input->GetOption1InUse(1), 0);
  EXPECT_EQ(input->GetOption2InUse(0), 0);

  EXPECT_EQ(input->GetAxisInvertValue(PAD, ENG_CONTROL_UNKNOWN), 0);
  TestClearLog();
  EXPECT_EQ(input->GetAxisInvertValue(PAD, ENG_CONTROL_BUTTON_A), 0);
  EXPECT_TRUE(TestLogContains("Not supported for control type: Button A"));
  EXPECT_FALSE(input->NewUsers(3, 0));
}

// ---- A real key under a display --------------------------------------------------------------------

TEST_F(PlayFixture, LeftArrowFromTheWindowReachesTheBatsMoveInput)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  EngProgram program;
  EngWindow window(&program, "Input test");
  _EngCreateWindowParms parms;
  parms.width = 320;
  parms.height = 240;
  ASSERT_EQ(window.Create(&parms), 1);

  EngInputInit();
  EngInputSetDevicesToUse(0, 1, 0, 0);
  ASSERT_TRUE(EngInputSetup());
  ASSERT_TRUE(EngInputCreateAllDevices());
  {
    Input input(&game);
    ASSERT_TRUE(input.NewUsers(1, 0));
    input.play[0].devices[KEYBOARD].used = 1;
    input.SetupDevicesForPlay();
    ASSERT_TRUE(EngInputIsDeviceAcquired(KEYBOARD, 0));

    for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)})
    {
      SDL_Event e{};
      e.type = type;
      e.key.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window.GetPlatformHandle()));
      e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.sym = SDLK_LEFT;
      e.key.keysym.scancode = SDL_SCANCODE_LEFT;
      ASSERT_EQ(SDL_PushEvent(&e), 1);
      while (window.ProcessOneMessage() > 0)
      {
      }
      input.Poll();
      EXPECT_EQ(+play.inputMove.keys[0][PLAY_KEY_LEFT], type == SDL_KEYDOWN ? 1 : 0);
    }
    input.ReleaseDevices();
  }
  EngInputExit();
  EngInputSetDevicesToUse(1, 1, 1, 1);
  window.Destroy();
}
}  // namespace

// ---- Devices without an identity of their own ------------------------------------------------------

// The system keyboard and mouse both have the empty identity: the record's entries are theirs by place.
struct SharedIdentityFixture : PlayFixture
{
  FakeInput fake;
  std::unique_ptr<Input> input;

  SharedIdentityFixture()
  {
    fake.AddDevice("Mouse", ENG_INPUT_DEVICE_MOUSE);
    fake.devices.back().listed.id = _EngInputID{};
    auto& m = fake.devices.back().elements;
    m.push_back(FakeInput::Element("X Axis", ENG_INPUT_ELEMENT_AXIS, ENG_INPUT_AXIS_RELATIVE, ENG_INPUT_SLOT_AXIS, 0));
    m.push_back(FakeInput::Element("Button 0", ENG_INPUT_ELEMENT_BUTTON, ENG_INPUT_AXIS_NONE, ENG_INPUT_SLOT_BUTTON, 0));
    EXPECT_TRUE(fake.Setup());
    input = std::make_unique<Input>(&game);
    play.ResetForMatch();
  }
};

TEST_F(SharedIdentityFixture, KeyboardAndMouseKeepTheirOwnBindings)
{
  ASSERT_EQ(std::memcmp(&EngInputGetDevice(KEYBOARD)->id, &EngInputGetDevice(MOUSE)->id, sizeof(_EngInputID)), 0);
  input->numUsers = 1;
  input->SetDefaultConfig(0);
  input->ApplyConfig(0);
  const InputPlayEntry& keyboard = input->play[0].devices[KEYBOARD];
  const InputPlayEntry& mouse = input->play[0].devices[MOUSE];
  // The mouse plays; the keyboard keeps Escape and is not taken for play, so the menus' keys stay the
  // window's.
  EXPECT_EQ(+mouse.used, 1);
  EXPECT_EQ(mouse.elements[INPUT_ACTION_MOVE_X], 0);
  EXPECT_EQ(+keyboard.used, 0);
  EXPECT_EQ(keyboard.elements[INPUT_ACTION_ESCAPE], 27);
  input->SetupDevicesForPlay();
  EXPECT_EQ(+input->handlers[KEYBOARD], 0);
  EXPECT_EQ(+input->handlers[MOUSE], 1);

  // A keyboard the player chose on the controls screen plays with its own keys.
  input->saved[0].entries[KEYBOARD].used = 1;
  input->ApplyConfig(0);
  input->SetupDevicesForPlay();
  EXPECT_EQ(input->GetAction(0, KEYBOARD, 27), INPUT_ACTION_ESCAPE);
  EXPECT_EQ(input->GetAction(0, MOUSE, 1), INPUT_ACTION_SHOT_LOB);
  input->ReleaseDevices();
}

// The keyboard chosen on the controls screen (the only used device, the active one) survives storing
// and applying: stored by identity alone, the mouse's entry overwrote the keyboard's, so the player went
// into the match on the mouse (a second player then shared the first one's mouse) with the keyboard idle.
TEST_F(SharedIdentityFixture, AChosenKeyboardIsStillTheDeviceAfterStoringAndApplying)
{
  input->numUsers = 2;
  for (char p = 0; p < 2; ++p)
  {
    input->SetDefaultConfig(p);
    input->ApplyConfig(p);
  }
  InputPlayTable& second = input->play[1];
  second.activeDevice = KEYBOARD;
  second.devices[KEYBOARD].used = 1;
  second.devices[MOUSE].used = 0;
  input->StoreConfig(1);
  input->ApplyConfig(1);

  EXPECT_EQ(input->play[1].activeDevice, KEYBOARD);
  EXPECT_EQ(+input->play[1].devices[KEYBOARD].used, 1);
  EXPECT_EQ(+input->play[1].devices[MOUSE].used, 0);
  EXPECT_EQ(input->play[0].activeDevice, MOUSE);
  input->SetupDevicesForPlay();
  EXPECT_EQ(+input->handlers[KEYBOARD], 2);
  EXPECT_EQ(+input->handlers[MOUSE], 1);
  EXPECT_EQ(input->GetAction(1, KEYBOARD, 'Q'), INPUT_ACTION_SHOT_LOB);
  input->ReleaseDevices();
}
