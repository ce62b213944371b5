// TutorialTest.cpp - the control-mode tutorial's state machine over scripted ball and bat states: a
// success and a failure per control mode, the power and release rules of mode 3, the shot-type rules,
// the first-time course, and the options put back on leaving with only the tutorial speed kept.
#include "ModeTutorial.h"

#include "../match/ComputerTestFixture.h"
#include "BallCollisions.h"
#include "BatControl.h"
#include "MatchContext.h"
#include "PlayerOptions.h"
#include "Practice.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr float kHalf = TABLE_HALF_LENGTH;

struct ScriptedWorld : ModeTutWorld
{
  MatchContext match;
  PracticeSettings machine;
  double now = 10;
  bool launching = false;
  bool autoDone = false;
  std::vector<int> sounds;
  bool holdDown = false;
  int completes = 0, stops = 0, nextType = -1;
  int shotTypeAtStop = -1;  // the shot type the stop's checklist is drawn for
  MatchContext& Match() override { return match; }
  double Now() override { return now; }
  bool PracticeIsLaunching() override { return launching; }
  PracticeSettings* MachineSettings() override { return &machine; }
  bool AutoMoveUpdate(char, float) override { return autoDone; }
  void PlaySound(int slot) override { sounds.push_back(slot); }
  int Random() override { return 0; }
  void ShowHoldDown(bool shown) override { holdDown = shown; }
  void Stop() override
  {
    ++stops;
    shotTypeAtStop = ModeTutGetState().shotType;
  }
  void CourseComplete() override { ++completes; }
  void TryNextShotType(int type) override { nextType = type; }
};

class TutorialTest : public testing::Test
{
protected:
  void SetUp() override { ModeTutResetState(); }
  void TearDown() override { ModeTutResetState(); }

  Object& Ball() { return world.match.objects[OBJECT_BALL]; }
  Object& Bat() { return world.match.objects[OBJECT_BAT_0]; }
  void Step(int mode, char stage = 0) { ModeTutStepWith(world, mode, 2, stage); }
  int StepNo() { return ModeTutGetState().step; }

  // From a fresh start to a ball that comes down the table and has passed three quarters of the half.
  void LaunchBall(int mode)
  {
    Step(mode);
    ASSERT_EQ(StepNo(), MODE_TUT_STEP_WAIT_LAUNCH);
    world.launching = true;
    Step(mode);
    ASSERT_EQ(StepNo(), MODE_TUT_STEP_LAUNCHED);
    Ball().position = EngVector{0, kHalf, 0.3f};
    Ball().velocity = EngVector{0, -5, 0};
    Step(mode);
    ASSERT_EQ(StepNo(), MODE_TUT_STEP_LAUNCHED);
    Ball().position = EngVector{0, 0.5f, 0.3f};
    Step(mode);
  }
  // The ball comes back from the player's bat with the power of the hit recorded.
  void ReturnBall(float power)
  {
    world.match.vars.hitInput[0] = EngVector{power, power, 0};
    Ball().velocity = EngVector{0, 5, 1};
  }
  void ReachTarget(int mode)
  {
    const EngVector t = ModeTutGetState().target;
    Bat().position = EngVector{t.x, t.y, 0};
    Step(mode);
  }

  ScriptedWorld world;
};
}  // namespace

TEST(TutorialRules, ChecklistsPicturesAndTarget)
{
  EXPECT_EQ(ModeTutItemCount(0), 2);
  EXPECT_EQ(ModeTutItemCount(2), 3);
  EXPECT_EQ(ModeTutItemCount(3), 5);
  EXPECT_EQ(ModeTutGetItem(3, 2).picture, 8);
  EXPECT_EQ(ModeTutGetItem(3, 3).action, 4);
  EXPECT_EQ(ModeTutPictureFor(5, MODE_TUT_SMASH), 7);
  EXPECT_EQ(ModeTutPictureFor(8, MODE_TUT_FAST), 9);
  EXPECT_EQ(ModeTutPictureFor(1, MODE_TUT_SMASH), 1);
  EXPECT_EQ(ModeTutActionEntry(4, MODE_TUT_SMASH), 5);
  EXPECT_EQ(ModeTutActionEntry(4, MODE_TUT_LOB), 4);
  EXPECT_EQ(ModeTutExpectedSelection(MODE_TUT_LOB), SHOT_TYPE_LOB);
  EXPECT_EQ(ModeTutExpectedSelection(MODE_TUT_SMASH), SHOT_TYPE_SMASH);

  // A ball flying straight down the table: the target lies 1.4 half lengths behind the net.
  const float a = ModeTutFlightAngle(0, -5);
  const EngVector t = ModeTutCalcTarget(EngVector{0.2f, 1.0f, 0.3f}, a, kHalf);
  EXPECT_NEAR(t.x, 0.2f, 1e-5);
  EXPECT_NEAR(t.y, -1.4f * kHalf, 1e-5);
  EXPECT_FLOAT_EQ(t.z, 0.075f);
  // Flying to the player's right the target moves right too.
  const float b = ModeTutFlightAngle(0.5f, -5);
  EXPECT_GT(ModeTutCalcTarget(EngVector{0, 1.0f, 0.3f}, b, kHalf).x, 0.0f);

  PracticeSettings s;
  ModeTutAimBallMachine(&s, false, 3);
  EXPECT_LT(s.targetMaxX, 0);
  EXPECT_FLOAT_EQ(s.targetMinY, 0.75f * kHalf);
  ModeTutAimBallMachine(&s, true, 4);
  EXPECT_GT(s.targetMinX, 0);
  EXPECT_FLOAT_EQ(s.targetMaxY, 0.5f * kHalf);
}

TEST(TutorialRules, BallLost)
{
  MatchContext m;
  m.objects[OBJECT_BAT_0].position = EngVector{0, -1.6f, 0};
  m.objects[OBJECT_BALL].position = EngVector{0, 0, 0.2f};
  EXPECT_FALSE(ModeTutIsBallLost(m));
  m.vars.bounceCounter = 2;
  EXPECT_TRUE(ModeTutIsBallLost(m));
  m.vars.bounceCounter = 1;
  m.objects[OBJECT_BALL].position.y = -1.7f;  // behind the bat
  EXPECT_TRUE(ModeTutIsBallLost(m));
  m.objects[OBJECT_BALL].position = EngVector{0, 0, -0.2f};
  EXPECT_TRUE(ModeTutIsBallLost(m));
  m.objects[OBJECT_BALL].position.z = 0.2f;
  m.vars.pointEnd = POINT_END_OUT;
  EXPECT_TRUE(ModeTutIsBallLost(m));
}

TEST_F(TutorialTest, ModeZeroTheGameMovesAndStrikesAndTheReturnSucceeds)
{
  LaunchBall(0);
  EXPECT_EQ(StepNo(), MODE_TUT_STEP_AUTO_MOVE);
  EXPECT_NEAR(ModeTutGetState().speedMultiplier, (2 * 0.3f + 0.4f) * 0.2f * 1.2f, 1e-6);
  world.autoDone = true;
  Step(0);
  EXPECT_EQ(StepNo(), MODE_TUT_STEP_RETURN);
  EXPECT_EQ(ModeTutGetState().current, 1);
  ReturnBall(0.01f);
  Step(0);
  EXPECT_EQ(StepNo(), MODE_TUT_STEP_SUCCEEDED);
  EXPECT_EQ(ModeTutGetState().passPos, 1);  // both items passed
  Step(0);
  EXPECT_EQ(world.sounds.back(), 26);
  // One second after the ball's next bounce the next ball comes.
  world.match.vars.bounceCounter = 1;
  Step(0);
  EXPECT_EQ(StepNo(), MODE_TUT_STEP_NEXT_BALL);
  world.now += 0.9;
  Step(0);
  EXPECT_EQ(StepNo(), MODE_TUT_STEP_NEXT_BALL);
  world.now += 0.2;
  Step(0);
  EXPECT_EQ(StepNo(), MODE_TUT_STEP_WAIT_LAUNCH);
  EXPECT_EQ(ModeTutGetState().passPos, -1);
  EXPECT_FLOAT_EQ(Bat().position.y, -1.2f * kHalf);
}

TEST_F(TutorialTest, AReturnWithoutPowerFails)
{
  LaunchBall(2);
  ASSERT_EQ(StepNo(), MODE_TUT_STEP_TARGET);
  ReachTarget(2);
  ASSERT_EQ(StepNo(), MODE_TUT_STEP_SHOT_TYPE);
  world.match.vars.shotType[0] = SHOT_TYPE_LOB;
  Step(2);
  ASSERT_EQ(StepNo(), MODE_TUT_STEP_RETURN);
  ReturnBall(0);
  Step(2);
  EXPECT_EQ(StepNo(), MODE_TUT_STEP_FAILED);
  Step(2);
  EXPECT_EQ(world.sounds.back(), 27);
  EXPECT_EQ(ModeTutGetState().failPos, 2);  // on the item after the last passed one
  // The next ball after two seconds.
  world.now += 2.1;
  Step(2);
  EXPECT_EQ(StepNo(), MODE_TUT_STEP_WAIT_LAUNCH);
}

TEST_F(TutorialTest, HoldingTheButtonBeforeTheTargetFails)
{
  LaunchBall(2);
  world.match.shot.pressed[0] = SHOT_TYPE_LOB;
  Step(2);
  EXPECT_EQ(StepNo(), MODE_TUT_STEP_FAILED);
}

TEST_F(TutorialTest, ModeThreeReleasingBeforeAnyPowerFailsWithTheHoldDownWarning)
{
  LaunchBall(3);
  ReachTarget(3);
  world.match.vars.shotType[0] = SHOT_TYPE_LOB;
  Step(3);
  ASSERT_EQ(StepNo(), MODE_TUT_STEP_POWER);
  world.match.shot.pressed[0] = 0;
  Step(3);
  EXPECT_EQ(StepNo(), MODE_TUT_STEP_FAILED);
  EXPECT_TRUE(world.holdDown);
}

TEST_F(TutorialTest, ModeThreePowerReleaseAndSpinSucceed)
{
  LaunchBall(3);
  ReachTarget(3);
  world.match.vars.shotType[0] = SHOT_TYPE_LOB;
  world.match.shot.pressed[0] = SHOT_TYPE_LOB;
  Step(3);
  Step(3);
  ASSERT_EQ(StepNo(), MODE_TUT_STEP_POWER);
  world.match.vars.shotInput[0] = EngVector{0, 0.01f, 0};
  Step(3);
  ASSERT_EQ(StepNo(), MODE_TUT_STEP_RELEASE);
  world.match.shot.pressed[0] = 0;
  Step(3);
  ASSERT_EQ(StepNo(), MODE_TUT_STEP_SPIN);
  world.match.vars.spinInput[0] = EngVector{0.001f, 0, 0};
  Step(3);
  ASSERT_EQ(StepNo(), MODE_TUT_STEP_SPIN_RETURN);
  EXPECT_EQ(ModeTutGetState().passPos, 4);
  ReturnBall(0.01f);
  Step(3);
  EXPECT_EQ(StepNo(), MODE_TUT_STEP_SUCCEEDED);
}

TEST_F(TutorialTest, AnotherShotTypeFailsUnlessASmashIsExpected)
{
  LaunchBall(1);
  world.autoDone = true;
  Step(1);
  ASSERT_EQ(StepNo(), MODE_TUT_STEP_SHOT_TYPE);
  world.match.vars.shotType[0] = SHOT_TYPE_FAST;  // lob expected
  Step(1);
  EXPECT_EQ(StepNo(), MODE_TUT_STEP_FAILED);

  ModeTutResetState();
  ModeTutGetState().shotType = MODE_TUT_SMASH;
  world.match.vars.shotType[0] = SHOT_TYPE_NORMAL;
  world.launching = false;
  LaunchBall(1);
  Step(1);
  ASSERT_EQ(StepNo(), MODE_TUT_STEP_SHOT_TYPE);
  world.match.vars.shotType[0] = SHOT_TYPE_FAST;
  Step(1);
  EXPECT_EQ(StepNo(), MODE_TUT_STEP_SHOT_TYPE);  // may go on selecting on the same ball
  world.match.vars.shotType[0] = SHOT_TYPE_SMASH;
  Step(1);
  EXPECT_EQ(StepNo(), MODE_TUT_STEP_RETURN);
}

TEST_F(TutorialTest, FirstTimeCourseInModeZeroEndsAfterThreeGoodBalls)
{
  for (int ball = 0; ball < 3; ++ball)
  {
    world.launching = false;
    world.autoDone = false;
    world.match.vars.bounceCounter = 0;
    if (StepNo() != MODE_TUT_STEP_PREPARE)
      ASSERT_EQ(StepNo(), MODE_TUT_STEP_WAIT_LAUNCH);
    else
      Step(0, 2);
    world.launching = true;
    Step(0, 2);
    Ball().position = EngVector{0, 0.5f, 0.3f};
    Ball().velocity = EngVector{0, -5, 0};
    Step(0, 2);
    world.autoDone = true;
    Step(0, 2);
    ReturnBall(0.02f);
    Step(0, 2);
    Step(0, 2);  // success
    EXPECT_EQ(ModeTutGetState().progress, ball + 1);
    if (ball < 2)
    {
      world.match.vars.bounceCounter = 1;
      Step(0, 2);
      world.now += 1.5;
      Step(0, 2);
    }
  }
  ASSERT_EQ(StepNo(), MODE_TUT_STEP_CHANGE_TYPE);
  world.now += 2.5;
  Step(0, 2);
  EXPECT_EQ(world.completes, 1);
  EXPECT_EQ(world.stops, 1);
  EXPECT_EQ(ModeTutGetState().progress, 10);
  EXPECT_EQ(ModeTutGetState().shotType, MODE_TUT_SMASH);
  // The checklist the stop redraws (behind "Well done!") shows the smash's pictures, not the lob's.
  EXPECT_EQ(world.shotTypeAtStop, MODE_TUT_SMASH);
}

TEST(TutorialState, BackKeepsTheTutorialSpeedAndRestoresTheRest)
{
  auto options = std::make_unique<PlayerOptions>();
  std::memset(options.get(), 0, sizeof(PlayerOptions));
  options->ModeSettings.ControlMode = 2;
  options->ModeSettings.Level[2] = 1;
  options->Settings.Room = 3;
  options->Settings.GameSpeed = 6;
  auto before = std::make_unique<PlayerOptions>();
  std::memcpy(before.get(), options.get(), sizeof(PlayerOptions));
  MatchContext match;
  match.vars.points[0] = 7;
  match.gameState = 10;
  match.room = 5;  // a random pick of the last match, not the options' room

  ASSERT_TRUE(ModeTutSaveState(options.get(), &match, 12));
  EXPECT_EQ(options->Settings.Room, 11);  // the black room, shown
  EXPECT_EQ(match.room, 11);
  EXPECT_EQ(match.vars.phase, MATCH_PHASE_RALLY);
  TestClearLog();
  EXPECT_FALSE(ModeTutSaveState(options.get(), &match, 12));
  EXPECT_TRUE(TestLogContains("State already saved"));

  options->ModeSettings.Level[2] = 3;
  options->Settings.GameSpeed = 1;
  match.vars.points[0] = 0;
  ASSERT_TRUE(ModeTutRestoreState(options.get(), &match));
  EXPECT_EQ(options->ModeSettings.Level[2], 3);
  options->ModeSettings.Level[2] = 1;
  EXPECT_EQ(std::memcmp(options.get(), before.get(), sizeof(PlayerOptions)), 0);
  EXPECT_EQ(match.vars.points[0], 7);
  EXPECT_EQ(match.room, 5);
  EXPECT_EQ(match.gameState, 6);
  EXPECT_EQ(match.gameType, 0);

  TestClearLog();
  EXPECT_FALSE(ModeTutRestoreState(options.get(), &match));
  EXPECT_TRUE(TestLogContains("State not saved"));
}

namespace
{
// The tutorial over the real ball machine: a ball that is due waits for the tutorial to want one.
struct MachineWorld : ComputerMatchFixture, ModeTutWorld
{
  double now = 10;
  bool gated = true;  // the machine asks the tutorial before it launches, as the game's world does
  int launches = 0;

  MachineWorld()
  {
    ModeTutResetState();
    game.gameState = GAME_STATE_TUTORIAL;
    game.gameSpeed = 1.0f;
    EngMainTime = 100.0;
    EngMainFrameTime = 10.0f;  // the machine turns and slides in one tick
    PracticeGetSettings() = PracticeSettings{};
    PracticeGetSettings().launchDelay = 0.0f;
  }
  ~MachineWorld() override
  {
    PracticeEnd();
    ModeTutResetState();
  }
  void TestBody() override {}

  MatchContext& Match() override { return game; }
  double Now() override { return now; }
  void PracticeSetup() override { ::PracticeSetup(&game); }
  void PracticeTick() override
  {
    const bool launch = PracticeGetMachine().state == MACHINE_LAUNCH;
    ::PracticeTick(&game, gated ? &ModeTutIsWaitingForBall : nullptr);
    launches += launch;
  }
  bool PracticeIsLaunching() override { return ::PracticeIsLaunching(); }
  void PracticeChooseNextBall() override { ::PracticeChooseNextBall(&game); }
  PracticeSettings* MachineSettings() override { return &PracticeGetSettings(); }
  bool AutoMoveUpdate(char, float) override { return false; }
  void StopBallPath() override { play.BallPathStop(); }
  int Random() override { return 0; }

  // Game ticks of a tenth of a second.
  void Ticks(int n)
  {
    for (int i = 0; i < n; ++i)
    {
      EngMainTime += 0.1;
      ModeTutStepWith(*this, 0, 2, 0);
    }
  }
};
}  // namespace

TEST(TutorialMachine, ABallIsLaunchedOnlyWhileTheTutorialWaitsForOne)
{
  for (bool gated : {true, false})
  {
    MachineWorld w;
    w.gated = gated;
    w.Ticks(1);
    ASSERT_TRUE(ModeTutIsWaitingForBall());
    w.Ticks(10);
    ASSERT_EQ(w.launches, 1);
    ASSERT_FALSE(ModeTutIsWaitingForBall());
    // The tutorial holds the next ball back (say, two seconds after a failure) while the machine, ready
    // again, would launch as soon as the ball has gone.
    ModeTutGetState().step = MODE_TUT_STEP_NEXT_BALL;
    ModeTutGetState().nextAttempt = w.now + 2;
    w.play.BallPathStop();
    w.Ticks(30);
    EXPECT_EQ(w.launches, gated ? 1 : 2) << gated;
    if (!gated)
      continue;
    EXPECT_EQ(PracticeGetMachine().state, MACHINE_WAITING);
    // Its time come, the tutorial asks for the next ball and the machine launches it.
    w.now += 2.1;
    w.Ticks(1);
    EXPECT_TRUE(ModeTutIsWaitingForBall());
    w.Ticks(10);
    EXPECT_EQ(w.launches, 2);
    EXPECT_EQ(ModeTutGetState().step, MODE_TUT_STEP_LAUNCHED);
  }
}

namespace
{
// One ball through a control mode's whole checklist, done well or with the power left out (in mode 3,
// where the power is built while the button is held, by letting go before any power is added).
class TutorialEveryModeTest : public TutorialTest
{
protected:
  int PlayBall(int mode, bool good)
  {
    LaunchBall(mode);
    if (mode <= 1)
    {
      world.autoDone = true;
      Step(mode);
    }
    else
      ReachTarget(mode);
    if (mode >= 1)
    {
      EXPECT_EQ(StepNo(), MODE_TUT_STEP_SHOT_TYPE) << mode;
      world.match.vars.shotType[0] = SHOT_TYPE_LOB;
      world.match.shot.pressed[0] = mode == 3 ? SHOT_TYPE_LOB : 0;
      Step(mode);
    }
    if (mode == 3)
    {
      EXPECT_EQ(StepNo(), MODE_TUT_STEP_POWER);
      if (good)
        world.match.vars.shotInput[0] = EngVector{0, 0.01f, 0};
      else
        world.match.shot.pressed[0] = 0;
      Step(3);
      if (!good)
        return StepNo();
      world.match.shot.pressed[0] = 0;
      Step(3);
      world.match.vars.spinInput[0] = EngVector{0, 0, 0.001f};
      Step(3);
    }
    ReturnBall(good ? 0.02f : 0.0f);
    Step(mode);
    return StepNo();
  }
};
}  // namespace

TEST_F(TutorialEveryModeTest, EachModesBallSucceedsWhenDoneAndFailsWithoutPower)
{
  for (int mode = 0; mode < 4; ++mode)
    for (bool good : {true, false})
    {
      SCOPED_TRACE(testing::Message() << "mode " << mode << (good ? " done" : " without power"));
      ModeTutResetState();
      world = ScriptedWorld();
      EXPECT_EQ(PlayBall(mode, good), good ? MODE_TUT_STEP_SUCCEEDED : MODE_TUT_STEP_FAILED);
      Step(mode);
      EXPECT_EQ(world.sounds.back(), good ? 26 : 27);
      // Passed: every item of the mode; failed: the mark on the item after the last passed one.
      if (good)
        EXPECT_EQ(ModeTutGetState().passPos, ModeTutItemCount(mode) - 1);
      else
        EXPECT_EQ(ModeTutGetState().failPos, ModeTutGetState().passPos + 1);
      EXPECT_EQ(world.holdDown, mode == 3 && !good);
    }
}
