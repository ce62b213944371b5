// PracticeTest.cpp - the ball machine's cycle: the wait after a return, the pause that follows the game
// speed, launching while earlier balls fly (a fourth drops the oldest), and the shot types it may use.
#include "ComputerTestFixture.h"
#include "BallCollisions.h"
#include "EngMain.h"
#include "PlayerOptions.h"
#include "Practice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
struct PracticeFixture : ComputerMatchFixture
{
  std::vector<EngVector> launched;  // the launch points, in order

  PracticeFixture()
  {
    game.gameState = GAME_STATE_PRACTICE;
    game.gameSpeed = 1.01f;
    EngMainTime = 100.0;
    EngMainFrameTime = 10.0f;  // the machine turns and slides in one tick
    PracticeGetSettings() = PracticeSettings{};
    PracticeGetSettings().launchDelay = 0.0f;
    PracticeSetup(&game);
  }
  ~PracticeFixture() override { PracticeEnd(); }

  int State() const { return PracticeGetMachine().state; }

  // Ticks until the machine launches, the returned ball pretending to fly away from player 0.
  void LaunchOnce()
  {
    for (int i = 0; i < 20 && State() != MACHINE_LAUNCH; ++i)
    {
      game.Ball()->velocity.y = 1.0f;
      EngMainTime += 0.3;
      PracticeTick(&game);
    }
    ASSERT_EQ(State(), MACHINE_LAUNCH);
    launched.push_back(PracticeGetMachine().launchPoint);
    PracticeTick(&game);
    ASSERT_EQ(State(), MACHINE_PAUSE);
  }
};

TEST_F(PracticeFixture, TheMachineWaitsAtLeastATenthAfterTheReturnThenPausesByTheGameSpeed)
{
  PracticeTick(&game);
  ASSERT_EQ(State(), MACHINE_WAITING);
  PracticeTick(&game);  // no path runs: the wait is decided now
  EXPECT_DOUBLE_EQ(PracticeGetMachine().launchTime, EngMainTime + 0.1);
  EngMainTime += 0.099;
  PracticeTick(&game);
  EXPECT_EQ(State(), MACHINE_WAITING);
  EngMainTime += 0.002;
  PracticeTick(&game);
  EXPECT_EQ(State(), MACHINE_LAUNCH);

  for (float speed : {0.24f, 1.23f})  // the options 0 and 9
  {
    game.gameSpeed = speed;
    LaunchOnce();
    EXPECT_DOUBLE_EQ(PracticeGetMachine().pauseEnd, EngMainTime + double(speed));
    EXPECT_TRUE(play.IsBallPathActive());
    EXPECT_EQ(game.vars.nextHitter, 0);
    EngMainTime += double(speed) - 0.01;
    PracticeTick(&game);
    EXPECT_EQ(State(), MACHINE_PAUSE) << speed;
    EngMainTime += 0.02;
    PracticeTick(&game);
    PracticeTick(&game);
    EXPECT_EQ(State(), MACHINE_TURNING) << speed;
  }
}

TEST_F(PracticeFixture, AFourthFlyingBallDropsTheOldest)
{
  for (int i = 0; i < 5; ++i)
    LaunchOnce();
  ASSERT_EQ(PracticeGetMachine().storedBalls, PRACTICE_STORED_BALLS);
  // Stored 0 is the ball launched just before the last one; ball 0 was dropped.
  for (int i = 0; i < PRACTICE_STORED_BALLS; ++i)
  {
    const EngVector start = PracticeGetStoredBall(i).path.header.startPosition;
    EXPECT_EQ(start.y, launched[size_t(3 - i)].y) << i;
    EXPECT_EQ(start.x, launched[size_t(3 - i)].x) << i;
  }
  // A stored ball follows its own path.
  const StoredBall& newest = PracticeGetStoredBall(0);
  EXPECT_GT(newest.ticks, 0);
}

TEST_F(PracticeFixture, ShotTypesComeFromTheAllowedOnesOrAnyWhenNoneIs)
{
  PracticeSettings& s = PracticeGetSettings();
  s.allowType[0] = s.allowType[2] = 0;
  for (int i = 0; i < 20; ++i)
  {
    PracticeChooseNextBall(&game);
    EXPECT_EQ(PracticeGetMachine().shotType, 2);
    EXPECT_LT(PracticeGetMachine().launchVelocity.y, 0.0f) << "towards player 0";
  }
  s.allowType[1] = 0;
  bool seen[4] = {};
  for (int i = 0; i < 60; ++i)
  {
    PracticeChooseNextBall(&game);
    seen[PracticeGetMachine().shotType] = true;
  }
  EXPECT_TRUE(seen[1] && seen[2] && seen[3]);
}
}  // namespace

TEST_F(PracticeFixture, TheLampsThrobAtTwoRates)
{
  EngMainFrameTime = 1.0f / 60.0f;
  float low[2] = {1, 1}, high[2] = {0, 0};
  for (int i = 0; i < 60 * 12; ++i)
  {
    PracticeTick(&game);
    for (int k = 0; k < 2; ++k)
    {
      const float v = PracticeGetMachine().lights[k];
      ASSERT_GE(v, 0.0f);
      ASSERT_LE(v, 1.0f);
      low[k] = std::min(low[k], v), high[k] = std::max(high[k], v);
    }
  }
  // Over twelve seconds each lamp goes from dark to full and back; the two drift apart.
  for (int k = 0; k < 2; ++k)
  {
    EXPECT_LT(low[k], 0.05f);
    EXPECT_GT(high[k], 0.95f);
  }
  EXPECT_GT(std::abs(PracticeGetMachine().lights[0] - PracticeGetMachine().lights[1]), 0.01f);
}

namespace
{
// A player's options with the practice screen's defaults (the options block is large: on the heap).
std::unique_ptr<PlayerOptions> PracticeOptions()
{
  auto o = std::make_unique<PlayerOptions>();
  std::memset(o.get(), 0, sizeof(PlayerOptions));
  _ShotPracticeSettings& p = o->ShotPracticeSettings;
  p.MinLength = p.MaxLength = 0.9f;
  p.RobotSpeed = 0.75f;
  p.Fast = 1;
  o->RobotPosMin[2] = o->RobotPosMax[2] = 0.1f;
  return o;
}
}  // namespace

TEST(PracticeOptions, TheMachineTakesThePlayersPracticeSettingsHeldToTheScreensRanges)
{
  const struct
  {
    const char* what;
    void (*set)(PlayerOptions*);
    bool (*check)(const PracticeSettings&);
  } cases[] = {
    {"values in range pass unchanged",
     [](PlayerOptions* o) {
       _ShotPracticeSettings& p = o->ShotPracticeSettings;
       p.MinWidth = -0.5f, p.MaxWidth = 0.4f, p.MinLength = 0.5f, p.MaxLength = 1.2f;
       p.MinTopSpin = -0.8f, p.MaxTopSpin = 0.3f, p.MinSideSpin = -0.2f, p.MaxSideSpin = 0.6f;
       p.RobotSpeed = 1.2f;
       o->RobotPosMin[0] = -0.4f, o->RobotPosMin[1] = -1.0f, o->RobotPosMin[2] = 0.05f;
       o->RobotPosMax[0] = 0.3f, o->RobotPosMax[1] = 0.5f, o->RobotPosMax[2] = 0.15f;
     },
     [](const PracticeSettings& s) {
       return s.targetMinX == -0.5f && s.targetMaxX == 0.4f && s.targetMinY == 0.5f && s.targetMaxY == 1.2f &&
              s.spinMin == -0.8f && s.spinMax == 0.3f && s.sideMin == -0.2f && s.sideMax == 0.6f &&
              s.launchDelay == 1.2f && s.placeMin.x == -0.4f && s.placeMin.y == -1.0f && s.placeMin.z == 0.05f &&
              s.placeMax.x == 0.3f && s.placeMax.y == 0.5f && s.placeMax.z == 0.15f;
     }},
    {"values past the ranges are held at their ends",
     [](PlayerOptions* o) {
       _ShotPracticeSettings& p = o->ShotPracticeSettings;
       p.MinWidth = -9.0f, p.MaxWidth = 9.0f, p.MinLength = 0.0f, p.MaxLength = 5.0f;
       p.MinTopSpin = -3.0f, p.MaxSideSpin = 3.0f, p.RobotSpeed = 40.0f;
       o->RobotPosMin[1] = -9.0f, o->RobotPosMax[1] = 9.0f, o->RobotPosMin[2] = 0.0f, o->RobotPosMax[0] = 2.0f;
     },
     [](const PracticeSettings& s) {
       return s.targetMinX == -TABLE_HALF_WIDTH && s.targetMaxX == TABLE_HALF_WIDTH &&
              s.targetMinY == TABLE_HALF_LENGTH / 3.0f && s.targetMaxY == TABLE_HALF_LENGTH && s.spinMin == -1.0f &&
              s.sideMax == 1.0f && s.launchDelay == 1.5f && s.placeMin.y == -TABLE_HALF_LENGTH &&
              std::abs(s.placeMax.y - (TABLE_HALF_LENGTH - 3 * 0.1096f)) < 1e-6f &&
              std::abs(s.placeMin.z - 0.16775f / 5) < 1e-6f && std::abs(s.placeMax.x - (0.7625f - 0.114375f)) < 1e-6f;
     }},
    {"damaged numbers take the defaults",
     [](PlayerOptions* o) {
       _ShotPracticeSettings& p = o->ShotPracticeSettings;
       p.MinWidth = p.MinLength = p.MinTopSpin = p.RobotSpeed = std::nanf("");
       o->RobotPosMin[1] = o->RobotPosMax[2] = std::nanf("");
     },
     [](const PracticeSettings& s) {
       return s.targetMinX == 0.0f && std::abs(s.targetMinY - 0.666666f * TABLE_HALF_LENGTH) < 1e-6f &&
              s.spinMin == 0.0f && s.launchDelay == 0.75f && s.placeMin.y == 0.0f &&
              std::abs(s.placeMax.z - 0.6f * 0.16775f) < 1e-6f;
     }},
    {"the shot kinds allowed follow the three flags",
     [](PlayerOptions* o) {
       o->ShotPracticeSettings.Smash = 1, o->ShotPracticeSettings.Fast = 0, o->ShotPracticeSettings.Lob = 7;
     },
     [](const PracticeSettings& s) { return s.allowType[0] == 1 && s.allowType[1] == 0 && s.allowType[2] == 1; }},
    {"no kind allowed stays so (the machine then plays any)",
     [](PlayerOptions* o) { o->ShotPracticeSettings.Fast = 0; },
     [](const PracticeSettings& s) { return !s.allowType[0] && !s.allowType[1] && !s.allowType[2]; }},
  };
  for (const auto& c : cases)
  {
    auto o = PracticeOptions();
    c.set(o.get());
    EXPECT_TRUE(c.check(PracticeSettingsFromOptions(*o))) << c.what;
  }
}

TEST_F(PracticeFixture, TheRobotBoxPlacesTheMachineAndItsSpeedIsTheWait)
{
  // The robot at rest (offset 0) stands just behind the far end line; the box moves it back (negative y)
  // or towards the net, and up.
  const struct
  {
    float x, y, z;
  } places[] = {{0.0f, 0.0f, 0.05f}, {0.3f, -1.0f, 0.16775f}, {-0.2f, 0.9f, 0.1f}};
  for (const auto& p : places)
  {
    auto o = PracticeOptions();
    o->RobotPosMin[0] = o->RobotPosMax[0] = p.x;
    o->RobotPosMin[1] = o->RobotPosMax[1] = p.y;
    o->RobotPosMin[2] = o->RobotPosMax[2] = p.z;
    o->ShotPracticeSettings.RobotSpeed = 0.4f;
    PracticeGetSettings() = PracticeSettingsFromOptions(*o);
    PracticeChooseNextBall(&game);
    const EngVector at = PracticeGetMachine().launchPoint;
    EXPECT_FLOAT_EQ(at.x, p.x);
    EXPECT_FLOAT_EQ(at.y, TABLE_HALF_LENGTH + 0.1096f - p.y);
    EXPECT_FLOAT_EQ(at.z, 0.16775f + p.z);
  }
  // The robot speed is the launch delay: the machine waits 0.1 s and twice the delay after a return.
  PracticeTick(&game);
  ASSERT_EQ(State(), MACHINE_WAITING);
  PracticeTick(&game);
  EXPECT_DOUBLE_EQ(PracticeGetMachine().launchTime, EngMainTime + 0.1 + 2 * double(0.4f));
}
