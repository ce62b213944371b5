// ControlModesTest.cpp - the control modes and the automatic movement of a human bat: hand-moved modes
// are left alone, the retreat after the own shot, the target from the look-ahead, and the automatic
// stroke (never in mode 1).
#include "ComputerTestFixture.h"
#include "ControlModes.h"

#include <cmath>

namespace
{
// Stands in for the player's options so a test can switch modes mid-run: whatever it writes to
// mode is what the next ControlMode query returns. Both bats start in mode 0.
struct ModeOptions : MatchOptions
{
  int mode[2] = {0, 0};
  // The player number indexes the array unchecked, so only 0 and 1 are valid.
  int ControlMode(char player) override { return mode[int(player)]; }
};

struct ControlModeFixture : ComputerMatchFixture
{
  ModeOptions modes;

  ControlModeFixture()
  {
    // Installed here because modes does not exist yet while the base constructor runs; the match
    // keeps a pointer to it, so both must live in the same fixture.
    MatchServicesInstall(&game, {.options = &modes});
    StartMatch(0, 16);  // a human at bat 0
    EngMainFrameTime = 1.0f / 60.0f;
  }

  Object& Bat() { return game.objects[OBJECT_BAT_0]; }

  // Bat 1 has just struck a ball towards bat 0, which now starts its movement.
  void IncomingBall()
  {
    Vars().phase = MATCH_PHASE_RALLY;
    GameSetHitter(&game, 1);
    Vars().bounceCounter = 0;
    // A local copy: only the path is computed from these values, the match's own ball is not
    // written here. At 6.5 a second towards negative y, the ball needs about 0.55 s from y = 1.7
    // to a bat at -1.9.
    Object ball = *game.Ball();
    ball.position = {0.2f, 1.7f, 0.25f};
    ball.velocity = {-0.3f, -6.5f, 1.3f};
    ball.spin = {};
    play.BallPathSet(&ball, BALL_PATH_RALLY, 1);
    play.BallPathSetCurrentFrame(0, 0);
  }
};

TEST_F(ControlModeFixture, ModeFlags)
{
  const bool userMoved[NUM_CONTROL_MODES] = {false, false, true, true};
  for (int m = 0; m < NUM_CONTROL_MODES; ++m)
  {
    modes.mode[0] = m;
    EXPECT_EQ(ControlModeIsUserMoved(&game, 0), userMoved[m]) << m;
    // The service the computer code calls must agree with the free function.
    EXPECT_EQ(services.ControlModeIsUserMoved(0), userMoved[m]) << m;
  }
  modes.mode[0] = 9;  // out of range: as mode 2
  EXPECT_TRUE(ControlModeIsUserMoved(&game, 0));
}

TEST_F(ControlModeFixture, HandMovedModesAreLeftAlone)
{
  for (int m : {2, 3})
  {
    modes.mode[0] = m;
    Bat().position = {0.3f, -2.0f, 0.2f};
    ControlModeAutoMoveResetAll(&game);
    ControlModeAutoMoveToReadyPos(&game, 0);
    IncomingBall();
    ControlModeAutoMoveStart(&game);
    // True on the very first call means there is nothing left to move, so a caller does not wait
    // for a hand-moved bat.
    EXPECT_TRUE(ControlModeAutoMoveUpdate(&game, 0, 1, 1.0f));
    EXPECT_EQ(Bat().position.x, 0.3f);
    EXPECT_EQ(Bat().position.y, -2.0f);
    EXPECT_EQ(game.shot.pressed[0], 0);
  }
}

TEST_F(ControlModeFixture, ReadyPointAtOneMetreASecond)
{
  Bat().position = {0.5f, -2.0f, 0.3f};
  ControlModeAutoMoveResetAll(&game);
  int ticks = 0;
  // The cap keeps a bat that never arrives from hanging the test. The 0.5 sideways alone takes 30
  // ticks at 1/60 a tick, well inside 200.
  while (!ControlModeIsAtReadyPos(&game, 0) && ticks < 200)
  {
    const EngVector before = Bat().position;
    ControlModeAutoMoveToReadyPos(&game, 0);
    // The speed limit is checked per axis, so a diagonal step may be longer than one tick's
    // distance.
    const float moved = std::max(std::fabs(Bat().position.x - before.x), std::fabs(Bat().position.y - before.y));
    EXPECT_LE(moved, EngMainFrameTime + 1e-6f);
    EXPECT_EQ(Bat().position.z, 0.3f);  // the height is not walked
    ++ticks;
  }
  EXPECT_TRUE(ControlModeIsAtReadyPos(&game, 0));
  EXPECT_FLOAT_EQ(Bat().position.y, -1.2f * TABLE_HALF_LENGTH);
  EXPECT_FLOAT_EQ(Bat().position.x, 0.0f);
}

// The last hitter decides what the start chooses: with bat 0 itself as hitter it retreats, while
// after IncomingBall it goes to the ball.
TEST_F(ControlModeFixture, RetreatAfterTheOwnShot)
{
  GameSetHitter(&game, 0);
  Vars().phase = MATCH_PHASE_RALLY;
  Bat().position = {0.4f, -1.5f, 0.25f};
  ControlModeAutoMoveStart(&game);
  EXPECT_EQ(computer.autoMoveState[0], AUTO_MOVE_RETREAT);
  // Each update must return false, including the one that reaches the retreat point and changes
  // the state.
  for (int t = 0; t < 200 && computer.autoMoveState[0] == AUTO_MOVE_RETREAT; ++t)
    EXPECT_FALSE(ControlModeAutoMoveUpdate(&game, 0, 1, 1.0f));
  EXPECT_EQ(computer.autoMoveState[0], AUTO_MOVE_WAITING);  // the other player hits next
  EXPECT_FLOAT_EQ(Bat().position.y, -1.4f * TABLE_HALF_LENGTH);
  EXPECT_FLOAT_EQ(Bat().position.x, 0.0f);
  EXPECT_FLOAT_EQ(Bat().position.z, 0.25f);
}

TEST_F(ControlModeFixture, ToTheBallThenTheStrokeExceptInModeOne)
{
  for (int m : {0, 1})
  {
    modes.mode[0] = m;
    // The mode 0 pass leaves a lob pressed and the bat at its target, so both are put back before
    // mode 1 runs.
    game.shot.pressed[0] = 0;
    Bat().position = {0.0f, -1.9f, 0.2f};
    IncomingBall();
    ControlModeAutoMoveStart(&game);
    ASSERT_EQ(computer.autoMoveState[0], AUTO_MOVE_TO_BALL) << m;
    const EngVector target = computer.autoMoveTarget[0];
    EXPECT_LT(target.y, -TABLE_HALF_LENGTH + 1e-5f);
    bool finished = false;
    // 300 ticks are 5 s of play, far longer than the ball's flight.
    for (int t = 0; t < 300 && !finished; ++t)
      finished = ControlModeAutoMoveUpdate(&game, 0, 1, 1.0f);
    EXPECT_TRUE(finished);
    EXPECT_EQ(computer.autoMoveState[0], AUTO_MOVE_DONE);
    EXPECT_FLOAT_EQ(Bat().position.y, target.y);
    // Both modes walk to the target; only mode 0 also presses the shot.
    EXPECT_EQ(game.shot.pressed[0], m == 0 ? SHOT_TYPE_LOB : 0) << m;
  }
}

TEST_F(ControlModeFixture, ABallShortOfTheEndLineKeepsThePreviousTarget)
{
  Bat().position = {0.0f, -1.9f, 0.2f};
  IncomingBall();
  ASSERT_TRUE(ControlModeAutoMoveCalcTarget(&game, 0));
  const EngVector kept = computer.autoMoveTarget[0];
  // Every class of the look-ahead over the table, the nearest not far behind: the target stays.
  computer.predictionState = COMPUTER_PREDICTION_READY;
  computer.hitPositionsReady[0] = 0;
  // This ball rises at 1 and is back at its starting height after about 0.2 s, only 0.1 further on
  // at y = -0.4, so it comes down over the table.
  computer.preparedPosition = {0.0f, -0.3f, BALL_RADIUS};
  computer.preparedVelocity = {0.0f, -0.5f, 1.0f};
  computer.preparedSpin = {};
  // Still true although no new target was found: the caller carries on with the kept one.
  ASSERT_TRUE(ControlModeAutoMoveCalcTarget(&game, 0));
  EXPECT_EQ(computer.autoMoveTarget[0].x, kept.x);
  EXPECT_EQ(computer.autoMoveTarget[0].y, kept.y);
  EXPECT_EQ(computer.autoMoveState[0], AUTO_MOVE_TO_BALL);
}
}  // namespace
