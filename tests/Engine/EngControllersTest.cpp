// The game-controller layer: auto-repeat against the engine clock, hats, one-shot buttons, sticks,
// the hand-over to the interface, hot-plug; and, on the platform's own back end, an SDL virtual
// controller whose button press arrives as an action.
#include "EngControllers.h"
#include "EngInputFake.h"

#include "EngDebug.h"
#include "EngMain.h"
#include "TestSupport.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// One callback as it arrived, stamped with the engine time so that the tests can measure the gaps
// between repeats.
struct Sent
{
  int action, state;
  double time;
};

struct ActionLog
{
  std::vector<Sent> sent;
  // Static, because the layer takes a plain function pointer; the log itself comes in through
  // data.
  static void CB(EngControllersAction* a, void* data)
  {
    static_cast<ActionLog*>(data)->sent.push_back({a->action, a->state, EngMainTime});
  }
  // Counts the entries that match both values. The comparison gives 0 or 1, which is added
  // directly.
  int Count(int action, int state) const
  {
    int n = 0;
    for (const Sent& s : sent)
      n += s.action == action && s.state == state;
    return n;
  }
};

// The toolkit's side, recorded.
struct ToolkitLog
{
  struct Input
  {
    int type;
    char pressed, repeat;
  };
  // These are static because the hooks get no pointer to a log. They outlive each test, so
  // Install() has to reset them.
  static inline bool on = true;
  static inline std::vector<Input> inputs;
  static inline std::vector<_Vector2d> sticks;
  static bool IsOn(MWin*) { return on; }
  static void Process(MWin*, int type, char pressed, char repeat) { inputs.push_back({type, pressed, repeat}); }
  // One call adds three entries: the left stick, the right stick, and the speed in the x of the
  // third. A single call therefore leaves three entries, with the speed at index 2.
  static void Sticks(MWin*, const _Vector2d* left, const _Vector2d* right, float speed)
  {
    sticks.push_back(*left);
    sticks.push_back(*right);
    sticks.push_back({speed, 0});
  }
  static void Install()
  {
    on = true;
    inputs.clear();
    sticks.clear();
    // Static so that the table still exists after Install() returns, as the layer is handed its
    // address.
    static const EngControllersMWinHooks hooks = {IsOn, Process, Sticks};
    EngControllersSetMWinHooks(&hooks);
  }
};
MWin* const kSomeMWin = reinterpret_cast<MWin*>(0x1000);  // never dereferenced: the hooks are ours

// Gives each test a fake clock, a fake input back end with one pad, and a log. The EngControllers
// object is local to the test body, so it is destroyed before TearDown() and while these members
// still exist.
class EngControllersTest : public testing::Test
{
protected:
  void SetUp() override
  {
    TestClearLog();
    EngMainUpdateTime();
    // The pad is added before Setup() so that it is there from the start. Its device index can
    // only be looked up afterwards.
    pad = fake.AddJoystick("Pad", 4, 12, true);
    ASSERT_TRUE(fake.Setup());
    device = FakeInput::DeviceOf(pad);
  }
  void TearDown() override
  {
    // The hooks are global, so a table left installed would carry over into the next test.
    EngControllersSetMWinHooks(nullptr);
    EngMainTime = 0.0;  // as the other tests of this program expect to find it
  }

  // Runs the engine clock on to ms milliseconds in 1 ms ticks, polling and ticking the controllers as
  // the program does once a frame. Times are whole milliseconds (k / 1000.0), so they do not drift.
  void RunUntil(EngControllers& c, int ms)
  {
    while (nowMs < ms)
    {
      // The order matters: the fake clock moves first, EngMainUpdateTime() carries it over to
      // EngMainTime, polling delivers input with that time, and the tick then judges the repeats.
      // If ms has already been reached, nothing runs.
      clock.Set(++nowMs / 1000.0);
      EngMainUpdateTime();
      EngInputPollAllDevices();
      c.Tick();
    }
  }
  // Jumps to a time without polling or ticking, and may go backwards. The repeat test needs that
  // to start each case at 0 after the last one ended at 2 s.
  void SetTime(int ms)
  {
    nowMs = ms;
    clock.Set(ms / 1000.0);
    EngMainUpdateTime();
  }
  // Delivers the queued events without moving the clock or ticking, so the tests see the direct
  // effect of an event with no repeats mixed in.
  void Poll()
  {
    EngMainUpdateTime();
    EngInputPollAllDevices();
  }

  TestFakeClock clock;
  int nowMs = 0;
  FakeInput fake;
  EngUInt64 pad = 0;
  int device = -1;
  ActionLog log;
};
}  // namespace

// ---- Auto-repeat ---------------------------------------------------------------------------------

TEST_F(EngControllersTest, HeldButtonRepeatsAtTheRate)
{
  // Held from 0 to 1 s: a press, the first repeat at 0.5 s, then one every 0.1 / rate s. Repeats are
  // looked for once a tick (1 ms here), so a gap may be one tick longer: at rate 1 that is "five or six
  // repeats".
  struct
  {
    float rate;
    double gap;
  } cases[] = {{1.0f, 0.1}, {2.0f, 0.05}, {0.5f, 0.2}};
  // kEps takes up rounding in the floating-point times; kTick is the one tick by which a repeat
  // may come late.
  constexpr double kTick = 0.001, kEps = 1e-9;
  for (const auto& c : cases)
  {
    EngControllersSettings s;
    s.autoRepeatRate = c.rate;
    EngControllers controllers(false, ActionLog::CB, &log, &s, true, false);
    ASSERT_TRUE(controllers.RescanControllers());
    // The log is shared by all the cases and must start empty, since the checks rely on positions
    // in it.
    log.sent.clear();
    SetTime(0);
    fake.PushButton(pad, 0, true);
    Poll();
    RunUntil(controllers, 1000);
    fake.PushButton(pad, 0, false);
    Poll();
    // Guards what follows: with fewer than three entries, sent[1] might not exist and the
    // subtraction of two could wrap around.
    ASSERT_GE(log.sent.size(), 3u);
    EXPECT_EQ(log.sent.front().action, ENG_ACTION_A);
    EXPECT_EQ(log.sent.front().state, ENG_ACTION_PRESSED);
    EXPECT_EQ(log.sent.back().state, ENG_ACTION_RELEASED);
    // All but the press at the front and the release at the back.
    size_t repeats = log.sent.size() - 2;
    // At rate 1 the half second after the first repeat holds at least 0.5 / 0.101, cut to 4, and
    // at most 0.5 / 0.1 = 5 further repeats. With the first one that makes 5 to 6. At rate 2 it is
    // 10 to 11.
    EXPECT_GE(repeats, size_t(0.5 / (c.gap + kTick)) + 1) << "rate " << c.rate;
    EXPECT_LE(repeats, size_t(0.5 / c.gap + kEps) + 1) << "rate " << c.rate;
    EXPECT_NEAR(log.sent[1].time, 0.5, kTick + kEps);
    for (size_t i = 1; i <= repeats; ++i)
    {
      EXPECT_EQ(log.sent[i].state, ENG_ACTION_REPEAT);
      // The first repeat follows the half-second delay and not the repeat gap, so gaps are
      // measured from the second one on.
      if (i > 1)
      {
        double gap = log.sent[i].time - log.sent[i - 1].time;
        EXPECT_GE(gap, c.gap - kEps) << "rate " << c.rate << " repeat " << i;
        EXPECT_LE(gap, c.gap + kTick + kEps) << "rate " << c.rate << " repeat " << i;
      }
    }
    // Released: no more repeats.
    size_t n = log.sent.size();
    // Runs another second, long enough for several repeats at each of the three rates if the
    // button still counted as held.
    RunUntil(controllers, 2000);
    EXPECT_EQ(log.sent.size(), n);
    controllers.UnacquireControllers(1);
  }
}

TEST_F(EngControllersTest, RateZeroIsRepairedToOne)
{
  EngControllersSettings s;
  // The gap is 0.1 / rate, so a rate of zero would give no usable interval.
  s.autoRepeatRate = 0.0f;
  EngControllers controllers(false, ActionLog::CB, &log, &s, false, false);
  controllers.RescanControllers();
  SetTime(0);
  fake.PushButton(pad, 4, true);  // Left Shoulder
  Poll();
  // Stops midway between the repeats due at 0.7 and 0.8 s, so a few ticks of lateness can't change
  // the count.
  RunUntil(controllers, 750);
  EXPECT_TRUE(TestLogContains("Internal error."));
  EXPECT_FLOAT_EQ(controllers.GetSettings().autoRepeatRate, 1.0f);
  EXPECT_EQ(log.Count(ENG_ACTION_LEFT_SHOULDER, ENG_ACTION_REPEAT), 3);  // 0.5, 0.6, 0.7
}

// ---- Buttons, hat, sticks ------------------------------------------------------------------------

TEST_F(EngControllersTest, ButtonsBecomeTheirActions)
{
  EngControllers controllers(false, ActionLog::CB, &log, nullptr, false, false);
  controllers.RescanControllers();
  // Generic table: 0 A, 1 B, 2 X, 3 Y, 4 LS, 5 RS, 6 LSB, 7 RSB, 8 Start, 9 Select, 10 Home.
  struct
  {
    int button, action;
  } cases[] = {{0, ENG_ACTION_A},
               {1, ENG_ACTION_B},
               {2, ENG_ACTION_X},
               {3, ENG_ACTION_Y},
               {4, ENG_ACTION_LEFT_SHOULDER},
               {5, ENG_ACTION_RIGHT_SHOULDER},
               {6, ENG_ACTION_LEFT_STICK_BUTTON},
               {7, ENG_ACTION_RIGHT_STICK_BUTTON},
               {8, ENG_ACTION_START},
               {9, ENG_ACTION_SELECT},
               {10, ENG_ACTION_SELECT}};
  for (const auto& c : cases)
  {
    log.sent.clear();
    fake.PushButton(pad, c.button, true);
    Poll();
    // 700 ms is past the half-second delay, so a button that repeats has done so by then. Counting
    // from nowMs lets the cases run one after another on the same clock.
    RunUntil(controllers, nowMs + 700);
    fake.PushButton(pad, c.button, false);
    Poll();
    // The action number decides: those below 12 repeat while held, and those from 12 up are sent
    // once for the press and once for the release.
    bool repeats = c.action < 12;
    ASSERT_GE(log.sent.size(), 2u) << c.button;
    EXPECT_EQ(log.sent.front().action, c.action);
    EXPECT_EQ(log.Count(c.action, ENG_ACTION_PRESSED), 1) << c.button;
    EXPECT_EQ(log.Count(c.action, ENG_ACTION_RELEASED), 1) << c.button;
    EXPECT_EQ(log.Count(c.action, ENG_ACTION_REPEAT) > 0, repeats) << c.button;
  }
}

TEST_F(EngControllersTest, HatDiagonalChangesNothing)
{
  EngControllers controllers(false, ActionLog::CB, &log, nullptr, true, false);
  controllers.RescanControllers();
  fake.PushHat(pad, 0);      // up
  fake.PushHat(pad, 4500);   // up-right
  fake.PushHat(pad, -1);     // centre
  // All three hat positions are waiting when this single poll runs, so they must be handled one by
  // one. Looking at the final position alone would show nothing.
  Poll();
  // The hat gives hundredths of a degree clockwise from up, so 4500 is 45 degrees. The diagonal
  // neither presses right nor releases up, which leaves just the press and release of up.
  ASSERT_EQ(log.sent.size(), 2u);
  EXPECT_EQ(log.sent[0].action, ENG_ACTION_DPAD_UP);
  EXPECT_EQ(log.sent[0].state, ENG_ACTION_PRESSED);
  EXPECT_EQ(log.sent[1].action, ENG_ACTION_DPAD_UP);
  EXPECT_EQ(log.sent[1].state, ENG_ACTION_RELEASED);
  // The first hat event ends the hint at once.
  EXPECT_FALSE(controllers.IsHintOn());

  // Left then right without centring: both held, both released by the centre.
  log.sent.clear();
  // 27000 is left and 9000 is right. Moving straight across presses right without releasing left,
  // so the centre has two releases to send: four entries in all.
  fake.PushHat(pad, 27000);
  fake.PushHat(pad, 9000);
  fake.PushHat(pad, -1);
  Poll();
  ASSERT_EQ(log.sent.size(), 4u);
  EXPECT_EQ(log.Count(ENG_ACTION_DPAD_LEFT, ENG_ACTION_RELEASED), 1);
  EXPECT_EQ(log.Count(ENG_ACTION_DPAD_RIGHT, ENG_ACTION_RELEASED), 1);
}

TEST_F(EngControllersTest, DpadButtonsActAsTheHat)
{
  EngUInt64 mapped = fake.AddMappedPad("Mapped");
  EngControllers controllers(false, ActionLog::CB, &log, nullptr, false, false);
  // This pad was added after set-up, so the device list must be brought up to date before the
  // rescan can find it.
  ASSERT_TRUE(EngInputUpdateAttachedDevices());
  controllers.RescanControllers();
  EXPECT_EQ(controllers.GetNumAttached(), 2);
  // Button 11 is D-pad up in SDL's controller layout. It must give the same action as the hat's up
  // position.
  fake.PushButton(mapped, 11, true);
  fake.PushButton(mapped, 11, false);
  // On a mapped pad the left trigger arrives as a button, number 21 here.
  fake.PushButton(mapped, 21, true);
  Poll();
  ASSERT_EQ(log.sent.size(), 3u);
  EXPECT_EQ(log.sent[0].action, ENG_ACTION_DPAD_UP);
  EXPECT_EQ(log.sent[1].state, ENG_ACTION_RELEASED);
  EXPECT_EQ(log.sent[2].action, ENG_ACTION_LEFT_TRIGGER);
}

TEST_F(EngControllersTest, SticksAndHint)
{
  ToolkitLog::Install();
  EngControllers controllers(false, ActionLog::CB, &log, nullptr, true, false);
  controllers.RescanControllers();
  fake.PushAxis(pad, 0, -32767);
  fake.PushAxis(pad, 1, 32767);
  fake.PushAxis(pad, 3, 16384);  // RX
  Poll();
  // Full travel either way gives exactly -1 or 1.
  EXPECT_FLOAT_EQ(controllers.GetLeftStick().x, -1.0f);
  EXPECT_FLOAT_EQ(controllers.GetLeftStick().y, 1.0f);
  // Half travel reads about 0.474 and not 0.5, so the scale is more than a division by the full
  // range. Keep that in mind when changing the stick conversion.
  EXPECT_FLOAT_EQ(controllers.GetRightStick().x, 1421.0f / 3000.0f);
  // Three movements have arrived and the hint is still on.
  EXPECT_TRUE(controllers.IsHintOn());
  EXPECT_EQ(controllers.GetHintCountdown(), 5);
  fake.PushAxis(pad, 0, 0);  // the fourth stick movement ends the hint
  Poll();
  EXPECT_FALSE(controllers.IsHintOn());
  // Stick movement is kept as state to be read and sends no actions.
  EXPECT_TRUE(log.sent.empty());

  controllers.ControlMWinWithSticks(kSomeMWin);
  ASSERT_EQ(ToolkitLog::sticks.size(), 3u);
  // The left x went back to 0 with the last movement while y kept its value: each axis is stored
  // on its own.
  EXPECT_FLOAT_EQ(ToolkitLog::sticks[0].x, 0.0f);
  EXPECT_FLOAT_EQ(ToolkitLog::sticks[0].y, 1.0f);
  EXPECT_FLOAT_EQ(ToolkitLog::sticks[2].x, 4.0f);
  // Without a window the call logs and doesn't reach the hook.
  controllers.ControlMWinWithSticks(nullptr);
  EXPECT_TRUE(TestLogContains("Bad parameters."));
}

TEST_F(EngControllersTest, NoControllerNoTickNoSticks)
{
  ToolkitLog::Install();
  // The pad is still listed as a device but can't be acquired, so the rescan ends with no
  // controller. Tick() then reports false and the sticks aren't passed on.
  fake.Find(pad)->acquireFails = true;
  EngControllers controllers(false, ActionLog::CB, &log, nullptr, false, false);
  EXPECT_FALSE(controllers.RescanControllers());
  EXPECT_FALSE(controllers.Tick());
  controllers.ControlMWinWithSticks(kSomeMWin);
  EXPECT_TRUE(ToolkitLog::sticks.empty());
}

TEST_F(EngControllersTest, DestroyedLayerLeavesNoCallbackBehind)
{
  fake.Find(pad)->acquireFails = true;  // installed, but nothing acquired: the count stays 0
  {
    // The inner scope makes the destructor run before the final check.
    EngControllers controllers(false, ActionLog::CB, &log, nullptr, false, false);
    controllers.RescanControllers();
    // The callback is installed even though acquiring failed. Clean-up therefore can't depend on
    // the number of acquired controllers, or the device would go on pointing at a destroyed
    // object.
    EXPECT_NE(EngInputGetDevice(device)->callback, nullptr);
  }
  EXPECT_EQ(EngInputGetDevice(device)->callback, nullptr);
}

TEST_F(EngControllersTest, InitInputRefusedWhenInputIsSetUp)
{
  { EngControllers controllers(true, nullptr, nullptr, nullptr, false, false); }
  // The first constructor argument asks the layer to set up the input itself. The fixture has
  // already done so, so the request is refused and logged.
  EXPECT_TRUE(TestLogContains("EngInput is already setup."));
  EXPECT_TRUE(EngInputIsSetup(0));  // and it did not end the input it does not own
  // With the input ended, the same construction is free to do the set-up, and the message must not
  // appear.
  EngInputExit();
  TestClearLog();
  {
    EngControllers controllers(true, nullptr, nullptr, nullptr, false, false);
    EXPECT_FALSE(TestLogContains("EngInput is already setup."));
  }
}

// ---- Hand-over to the interface ----------------------------------------------------------------------

TEST_F(EngControllersTest, PassActionToMWinTable)
{
  ToolkitLog::Install();
  struct
  {
    // State 0 is a press, 1 a repeat and 2 a release. A repeat goes on with both flags set, a
    // release with neither.
    int action, state;
    // The type numbers don't follow the action numbers: action 1 becomes type 2 and action 2
    // becomes type 1. Action 18 passes its press and release, but its repeat is dropped.
    int type;  // -1: nothing passed
    char pressed, repeat;
  } cases[] = {
    {0, 0, 0, 1, 0},   {0, 1, 0, 1, 1},   {0, 2, 0, 0, 0},   {1, 0, 2, 1, 0},   {2, 0, 1, 1, 0},
    {3, 1, 3, 1, 1},   {4, 0, 8, 1, 0},   {5, 0, 10, 1, 0},  {6, 0, 9, 1, 0},   {7, 2, 11, 0, 0},
    {8, 0, 4, 1, 0},   {9, 0, 5, 1, 0},   {10, 1, 6, 1, 1},  {11, 0, 7, 1, 0},  {18, 0, 13, 1, 0},
    {18, 2, 13, 0, 0}, {18, 1, -1, 0, 0}, {19, 0, 12, 1, 0}, {19, 2, 12, 0, 0}, {16, 0, -1, 0, 0},
    {17, 0, -1, 0, 0}, {12, 0, -1, 0, 0}, {25, 0, -1, 0, 0},
  };
  for (const auto& c : cases)
  {
    // Emptied for each row, so at most the one input of this row can be in it.
    ToolkitLog::inputs.clear();
    EngControllersAction a = {c.action, c.state, 0};
    EngControllers_PassActionToMWin(&a, kSomeMWin);
    if (c.type < 0)
    {
      EXPECT_TRUE(ToolkitLog::inputs.empty()) << c.action << "/" << c.state;
      // Nothing was recorded, so the checks on inputs[0] below must be skipped.
      continue;
    }
    ASSERT_EQ(ToolkitLog::inputs.size(), 1u) << c.action << "/" << c.state;
    EXPECT_EQ(ToolkitLog::inputs[0].type, c.type) << c.action;
    EXPECT_EQ(ToolkitLog::inputs[0].pressed, c.pressed) << c.action << "/" << c.state;
    EXPECT_EQ(ToolkitLog::inputs[0].repeat, c.repeat) << c.action << "/" << c.state;
  }

  EngControllersAction a = {0, 0, 0};
  // With the interface off the action is dropped and logged; the Process hook isn't called.
  ToolkitLog::on = false;
  ToolkitLog::inputs.clear();
  EngControllers_PassActionToMWin(&a, kSomeMWin);
  EXPECT_TRUE(ToolkitLog::inputs.empty());
  EXPECT_TRUE(TestLogContains("MWin is not on."));
  EngControllers_PassActionToMWin(nullptr, kSomeMWin);
  EXPECT_TRUE(TestLogContains("Bad parameters."));
  // Before the toolkit fills in its hooks the interface counts as off.
  EngControllersSetMWinHooks(nullptr);
  TestClearLog();
  EngControllers_PassActionToMWin(&a, kSomeMWin);
  EXPECT_TRUE(TestLogContains("MWin is not on."));
}

// ---- Hot-plug ----------------------------------------------------------------------------------------

TEST_F(EngControllersTest, PluggedControllerJoinsWhileTheMenusHoldTheControllers)
{
  EngControllers controllers(false, ActionLog::CB, &log, nullptr, false, false);
  controllers.RescanControllers();
  EXPECT_EQ(controllers.GetNumAttached(), 1);
  EngUInt64 second = fake.AddJoystick("Second", 2, 4, false);
  // The tick itself notices the new pad and acquires it, with no rescan from the caller.
  EXPECT_TRUE(controllers.Tick());
  EXPECT_EQ(controllers.GetNumAttached(), 2);
  // The event comes from the second pad, which shows that the tick also installed the callback on
  // it.
  fake.PushButton(second, 1, true);
  Poll();
  ASSERT_EQ(log.sent.size(), 1u);
  EXPECT_EQ(log.sent[0].action, ENG_ACTION_B);

  // While the game holds the controllers (a match) a new one waits for the game's release, whose
  // rescan takes it.
  controllers.UnacquireControllers(1);
  fake.AddJoystick("Third", 2, 4, false);
  EXPECT_FALSE(controllers.Tick());
  EXPECT_EQ(controllers.GetNumAttached(), 0);
  // Still three: the two pads already known and one device that isn't a controller. The third pad
  // isn't even listed until the rescan, which brings the list to four and the attached pads to
  // three.
  EXPECT_EQ(EngInputGetNumDevices(), 3);
  controllers.RescanControllers();
  EXPECT_EQ(EngInputGetNumDevices(), 4);
  EXPECT_EQ(controllers.GetNumAttached(), 3);
}

// ---- The platform's back end: an SDL virtual controller ------------------------------------------------

namespace
{
// Gives the index of the first device with this name, or -1. The test calls it after the tick,
// because the virtual devices join the list only then.
int FindDeviceNamed(const char* name)
{
  for (int i = 0; i < EngInputGetNumDevices(); ++i)
    if (!std::strcmp(EngInputGetDeviceName(i), name))
      return i;
  return -1;
}
}  // namespace

// Uses plain TEST, since the fixture would put the fake back end in place. Set-up and clean-up are
// therefore done by hand here.
TEST(EngControllersSdl, VirtualControllerButtonArrivesAsAction)
{
  TestClearLog();
  TestFakeClock clock;
  EngMainUpdateTime();
  ToolkitLog::Install();
  EngInputInit();
  EngInputSetDevicesToUse(1, 1, 1, 1);
  ASSERT_TRUE(EngInputSetup());
  ASSERT_TRUE(EngInputCreateAllDevices());
  // Plugged in after set-up: taken by the controllers' tick.
  int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  // Two axes, three buttons and one hat, with a type that isn't a game controller, so that this
  // device takes the generic path.
  int plain = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 3, 1);
  ASSERT_GE(plain, 0) << SDL_GetError();

  ActionLog log;
  // Does both jobs in one callback: it logs the action and passes it on to the interface. The
  // layer's data pointer is the Program, so the log has to be taken out of it first.
  struct Program
  {
    ActionLog* log;
    static void CB(EngControllersAction* a, void* data)
    {
      ActionLog::CB(a, static_cast<Program*>(data)->log);
      EngControllers_PassActionToMWin(a, kSomeMWin);
    }
  } program{&log};
  {
    // This scope ends the controller layer before the devices are detached and the input is shut
    // down below.
    EngControllers controllers(false, Program::CB, &program, nullptr, true, false);
    controllers.RescanControllers();
    EXPECT_TRUE(controllers.Tick());
    EXPECT_EQ(controllers.GetNumAttached(), 2);
    int pad = FindDeviceNamed("Virtual Controller");
    int stick = FindDeviceNamed("Virtual Joystick");
    ASSERT_GE(pad, 0);
    ASSERT_GE(stick, 0);
    EXPECT_EQ(EngInputGetDeviceType(pad), ENG_INPUT_DEVICE_CONTROLLER);
    // The mapped controller is read through SDL's layout; the plain joystick through the generic table.
    EXPECT_STREQ(EngInputGetJoystickButtonElementNameForControlType(pad, ENG_CONTROL_BUTTON_A), "Button A");
    EXPECT_STREQ(EngInputGetJoystickAxisElementName(pad, 3), "Right Stick X");
    // Start has SDL's own number on the mapped pad, unlike the 8 it has in the generic table.
    EXPECT_EQ(EngInputGetJoystickButtonNumForControlType(pad, ENG_CONTROL_START), int(SDL_CONTROLLER_BUTTON_START));
    EXPECT_STREQ(EngInputGetJoystickButtonElementName(stick, 2), "Button 2");
    EXPECT_STREQ(EngInputGetJoystickPovElementName(stick), "Hat Switch");
    EXPECT_EQ(EngInputGetJoystickButtonNumForControlType(stick, ENG_CONTROL_BUTTON_X), 2);

    // SDL finds a joystick by instance ID only while it is open, so a pointer that isn't null
    // shows that the input layer opened the device. The pointer is borrowed and isn't closed here.
    SDL_Joystick* js = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    SDL_Joystick* plainJs = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(plain));
    ASSERT_NE(js, nullptr);
    ASSERT_NE(plainJs, nullptr);
    SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_A, 1);
    // SDL only stores the virtual value at first; it becomes an event when the joysticks are
    // updated, here through the poll.
    EngInputPollAllDevices();
    ASSERT_EQ(log.sent.size(), 1u);
    EXPECT_EQ(log.sent[0].action, ENG_ACTION_A);
    EXPECT_EQ(log.sent[0].state, ENG_ACTION_PRESSED);
    ASSERT_EQ(ToolkitLog::inputs.size(), 1u);
    // Type 0 is what the hand-over table above gives for action 0, so the press went all the way
    // from SDL to the interface.
    EXPECT_EQ(ToolkitLog::inputs[0].type, 0);
    EXPECT_EQ(ToolkitLog::inputs[0].pressed, 1);
    SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_A, 0);
    EngInputPollAllDevices();
    EXPECT_EQ(log.Count(ENG_ACTION_A, ENG_ACTION_RELEASED), 1);

    // The trigger pulled past 40 % is the trigger button; the stick scales to -1..1. (SDL turns the
    // virtual axis' -32768..32767 into the trigger's 0..32767.)
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);  // 50 %
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    EngInputPollAllDevices();
    EXPECT_EQ(log.Count(ENG_ACTION_RIGHT_TRIGGER, ENG_ACTION_PRESSED), 1);
    // The negative end is one step longer than the positive one, 32768 against 32767, yet the
    // result stays at -1.
    EXPECT_FLOAT_EQ(controllers.GetLeftStick().x, -1.0f);
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -10000);  // 35 %: still held
    EngInputPollAllDevices();
    // The press and release points differ: 35 % is too little to press the trigger but enough to
    // keep it held. Values wavering around 40 % therefore don't send a run of presses and
    // releases.
    EXPECT_EQ(log.Count(ENG_ACTION_RIGHT_TRIGGER, ENG_ACTION_RELEASED), 0);
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    EngInputPollAllDevices();
    EXPECT_EQ(log.Count(ENG_ACTION_RIGHT_TRIGGER, ENG_ACTION_RELEASED), 1);

    // The plain joystick: hat and generic buttons.
    SDL_JoystickSetVirtualHat(plainJs, 0, SDL_HAT_LEFT);
    SDL_JoystickSetVirtualButton(plainJs, 1, 1);
    // The hat and the button change in the same poll, and both must come through.
    EngInputPollAllDevices();
    EXPECT_EQ(log.Count(ENG_ACTION_DPAD_LEFT, ENG_ACTION_PRESSED), 1);
    EXPECT_EQ(log.Count(ENG_ACTION_B, ENG_ACTION_PRESSED), 1);

    // Unplugged: polling finds it lost.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == SDL_JoystickInstanceID(js))
        SDL_JoystickDetachVirtual(i);
    // The failed poll also marks the device as no longer acquired, which the next check relies on.
    // Releasing the controllers afterwards must cope with the lost device.
    EXPECT_FALSE(EngInputPollDevice(pad, ENG_INPUT_ELEMENT_ANY));
    EXPECT_FALSE(EngInputIsDeviceAcquired(pad, 0));
    controllers.UnacquireControllers(1);
  }
  // Runs backwards because detaching a device moves the later ones down by one index; counting up
  // would skip some.
  for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
    if (SDL_JoystickIsVirtual(i))
      SDL_JoystickDetachVirtual(i);
  EngInputExit();
  // The hooks and the engine time are global and no fixture resets them here, so both are put back
  // for the tests that follow.
  EngControllersSetMWinHooks(nullptr);
  EngMainTime = 0.0;
}
