// PracticeTest.cpp - the ball machine's cycle: the wait after a return, the pause that follows the game
// speed, launching while earlier balls fly (a fourth drops the oldest), and the shot types it may use.
#include "ComputerTestFixture.h"
#include "EngMain.h"
#include "Practice.h"

#include <algorithm>
#include <cmath>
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
