// ObjectTest.cpp - the object helpers and putting a whole match aside and back.
#include "MatchTestFixture.h"
#include "SavedMatchState.h"
#include "TestSupport.h"

#include <cmath>

namespace
{
TEST(Object, StartsStillWithAnIdentityMatrix)
{
  // A const object without an initializer compiles only while Object gives its own members
  // defaults, so the declaration itself is part of the test.
  const Object object;
  EXPECT_EQ(object.position.x, 0.0f);
  EXPECT_EQ(object.spinAngles.z, 0.0f);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(object.matrix.m[r][c], r == c ? 1.0f : 0.0f);
}

// Three routes to a rotation are checked for wrapping: adding to it, setting it, and turning by a
// rate over one tick.
TEST(Object, RotationsStayWithinOneTurn)
{
  struct AddCase
  {
    float angle, delta, result;
  };
  const AddCase adds[] = {
    // Past a full turn the angle wraps to a small one (6.35 - 2 pi), below zero to just under 2 pi.
    {0.0f, -0.1f, 6.1832f}, {6.25f, 0.1f, 0.0668f}, {1.0f, 0.5f, 1.5f},
    {7.0f, 0.0f, 7.0f},  // a zero delta leaves the angle as it is
  };
  for (const AddCase& c : adds)
  {
    Object object;
    object.rotation = {c.angle, c.angle, c.angle};
    // One delta goes to all three axes. The tolerance is 1e-4 because the expected angles in the
    // table are rounded to four decimals.
    ObjectAddRotation(&object, c.delta, c.delta, c.delta);
    EXPECT_NEAR(object.rotation.x, c.result, 1e-4f) << c.angle << " " << c.delta;
    EXPECT_NEAR(object.rotation.z, c.result, 1e-4f) << c.angle << " " << c.delta;
  }

  Object object;
  // Setting wraps each axis on its own: -1 gains a turn, 7 loses one (about 0.717) and 2 stays.
  // The zero delta above, by contrast, leaves a 7 untouched.
  ObjectSetRotation(&object, -1.0f, 7.0f, 2.0f);
  EXPECT_FLOAT_EQ(object.rotation.x, ENG_MATH_TWO_PI - 1.0f);
  EXPECT_FLOAT_EQ(object.rotation.y, 7.0f - ENG_MATH_TWO_PI);
  EXPECT_FLOAT_EQ(object.rotation.z, 2.0f);

  MatchContext game;
  // Rates are multiplied by the tick time: 1.0 * 0.5 adds 0.5, and -1.0 * 0.5 falls below zero and
  // wraps to 2 pi - 0.5.
  game.tickTime = 0.5f;
  ObjectRotateByRatesByIndex(&game, OBJECT_BAT_1, 1.0f, 0.0f, -1.0f);
  EXPECT_FLOAT_EQ(game.objects[OBJECT_BAT_1].rotation.x, 0.5f);
  EXPECT_FLOAT_EQ(game.objects[OBJECT_BAT_1].rotation.z, ENG_MATH_TWO_PI - 0.5f);
  TestClearLog();
  // NUM_OBJECTS is one past the last valid index, so the call has to be refused with a log line.
  // The log is cleared first so that the message can only come from here.
  ObjectSetRotationByIndex(&game, NUM_OBJECTS, 1.0f, 1.0f, 1.0f);
  EXPECT_TRUE(TestLogContains("Bad parameters."));
}

TEST(Object, BallSpinFromAShotsSpinInput)
{
  Object ball;
  const EngVector input{0.04f, 0.0f, 0.05f};
  // With the fourth argument 0 the spin is 500 times the input: 0.04 gives 20 and 0.05 gives 25.
  // The y spin takes the size of the z spin.
  SetBallSpin(&ball, &input, -3.0f, 0, 1);
  EXPECT_FLOAT_EQ(ball.spin.x, 20.0f);
  EXPECT_FLOAT_EQ(ball.spin.y, -25.0f);  // against the lift for a negative y power
  EXPECT_FLOAT_EQ(ball.spin.z, 25.0f);
  // With the fourth argument 1 the factor is 1000 and there is no y spin. The same ball is used
  // again, so this also shows that the old spin is replaced, not added to: x is 40, not 60.
  SetBallSpin(&ball, &input, 3.0f, 1, 1);
  EXPECT_FLOAT_EQ(ball.spin.x, 40.0f);
  EXPECT_FLOAT_EQ(ball.spin.y, 0.0f);
  EXPECT_FLOAT_EQ(ball.spin.z, 50.0f);

  TestClearLog();
  const EngVector withY{0.0f, 1.0f, 0.0f};
  // Both faults are put into one call, and both messages are expected, so the first complaint must
  // not end the checks.
  SetBallSpin(&ball, &withY, 0.0f, 0, 1);
  EXPECT_TRUE(TestLogContains("Expected a zero Y Spin value"));
  EXPECT_TRUE(TestLogContains("Zero Y power"));
}

TEST(Object, BallIsPlacedInFrontOfTheServersBat)
{
  Object bat, ball;
  bat.position = {0.1f, -1.57f, 0.225f};
  // The ball goes 0.019 from the bat towards y = 0, whichever end the bat is at: -1.57 becomes
  // -1.551 and, below, 1.57 becomes 1.551.
  ObjectPlaceForServe(&ball, &bat);
  EXPECT_FLOAT_EQ(ball.position.y, -1.551f);
  EXPECT_FLOAT_EQ(ball.position.z, 0.225f + 0.113f);
  bat.position.y = 1.57f;
  ObjectPlaceForServe(&ball, &bat);
  EXPECT_FLOAT_EQ(ball.position.y, 1.551f);
  // The nudge leaves the ball the same 0.019 from the bat but on its other side: 1.57 + 0.019 =
  // 1.589. The bat is the first argument here and the second in ObjectPlaceForServe.
  ObjectNudgeY(&bat, &ball);
  EXPECT_FLOAT_EQ(ball.position.y, 1.589f);

  MatchContext game;
  game.tickTime = 0.1f;
  game.serveHoverAngle = ENG_MATH_HALF_PI;
  ball.velocity = {1.0f, 1.0f, 1.0f};
  // The hover is measured from the serve spot, 1.551, not from the 1.589 the ball was left at. The
  // angle moves on by 1.2 in a tick of 0.1, which is 12 radians a second.
  ObjectHoverBeforeServe(&game, &ball, &bat);
  EXPECT_EQ(ball.velocity.z, 0.0f);
  EXPECT_NEAR(ball.position.x, 0.1f, 1e-6f);
  EXPECT_FLOAT_EQ(ball.position.y, 1.551f + 0.045f);
  EXPECT_FLOAT_EQ(game.serveHoverAngle, ENG_MATH_HALF_PI + 1.2f);
}

TEST(Object, LineMeetsPlane)
{
  const EngVector dir{0.0f, 0.0f, -1.0f}, point{1.0f, 2.0f, 3.0f}, normal{0.0f, 0.0f, 1.0f}, plane{0.0f, 0.0f, 1.0f};
  EngVector out;
  float t = 0.0f;
  // The hit lies two units ahead along dir, yet t is -2. The point is therefore point - t * dir,
  // in z 3 - (-2)(-1) = 1.
  EXPECT_TRUE(LinePlaneIntersect(&out, &dir, &point, &normal, &plane, &t));
  EXPECT_FLOAT_EQ(t, -2.0f);
  EXPECT_FLOAT_EQ(out.z, 1.0f);
  EXPECT_FLOAT_EQ(out.x, 1.0f);
  const EngVector along{1.0f, 0.0f, 0.0f};
  // A line parallel to the plane has no single meeting point. The call returns false but still
  // writes out: its z goes from the earlier 1 back to the 3 of the starting point.
  EXPECT_FALSE(LinePlaneIntersect(&out, &along, &point, &normal, &plane, &t));
  EXPECT_EQ(out.z, 3.0f);
}

TEST_F(MatchFixture, SavedMatchResumesInAFreshGame)
{
  MatchStateRecord computer;
  computer.predictionState = 7;  // the first and the last byte of the record
  computer.reserved[sizeof computer.reserved - 1] = 9;
  game.computer = &computer;
  game.vars.points[0] = 7;
  game.vars.points[1] = 9;
  game.vars.server = 1;
  game.vars.phase = MATCH_PHASE_RALLY;
  // Reserved and rarely used fields get values too, so that the byte comparison below notices a
  // save that skips them.
  game.vars.reserved[1] = EngVector{1.0f, 2.0f, 3.0f};
  game.vars.ffTime[1] = 0xDEADBEEF;
  game.shot.hitCooldown[1] = 12;
  game.info.inProgress = 1;
  for (int i = 0; i < NUM_OBJECTS; ++i)
    game.objects[i].position = {float(i), 0.5f, 0.25f};
  Shoot(MakeBall({0.1f, 1.58f, 0.3f}, {0.2f, -6.0f, 1.4f}, {-2.0f, 3.0f, 5.0f}), BALL_PATH_RALLY, 1);
  // Twenty steps put the match in the middle of a flight, which the path tick of 20 at the end
  // relies on.
  for (int t = 0; t < 20; ++t)
    play.BallPathSetCurrentFrame(0, 1);

  SavedMatchRecord record;
  game.SaveMatchState(&record.state);

  MatchContext fresh;
  MatchStateRecord freshComputer;
  Play freshPlay(&fresh);
  // The play and computer pointers must be set before the restore, which writes the path and the
  // computer's record through them.
  fresh.play = &freshPlay;
  fresh.computer = &freshComputer;
  fresh.objects[5].position = {5.0f, 5.0f, 5.0f};
  fresh.RestoreMatchState(record.state);

  EXPECT_EQ(std::memcmp(&fresh.vars, &game.vars, sizeof(GameVariables)), 0);
  EXPECT_EQ(std::memcmp(&freshComputer, &computer, sizeof(MatchStateRecord)), 0);
  EXPECT_EQ(std::memcmp(&fresh.shot, &game.shot, sizeof(ShotState)), 0);
  EXPECT_EQ(fresh.info.inProgress, 1);
  // Only the first four objects are saved. Object 4 had x = 4 in the old match but keeps the fresh
  // 0 here, and object 5 keeps its own 5.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(std::memcmp(&fresh.objects[i], &game.objects[i], sizeof(Object)), 0) << i;
  EXPECT_EQ(fresh.objects[5].position.x, 5.0f);  // props are not part of a saved match
  EXPECT_EQ(fresh.objects[4].position.x, 0.0f);

  const int count = Header().frameCount;
  // An assert, because SameFrames then compares that many frames in both paths. The unary plus
  // hands the macro a copy of the value instead of a reference to the member.
  ASSERT_EQ(+freshPlay.path->header.frameCount, count);
  EXPECT_EQ(std::memcmp(&freshPlay.path->header, &Header(), sizeof(BallPathHeader)), 0);
  EXPECT_TRUE(SameFrames(play.path, freshPlay.path, count));
  EXPECT_EQ(freshPlay.bpi, play.bpi);
  EXPECT_EQ(freshPlay.bpni, play.bpni);
  EXPECT_EQ(+fresh.vars.pathTick, 20);

  TestClearLog();
  game.SaveMatchState(nullptr);
  EXPECT_TRUE(TestLogContains("Bad parameters."));
}
}  // namespace
