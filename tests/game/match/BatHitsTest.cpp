// BatHitsTest.cpp - the bat's reach with and without the force field, force-field and edge amounts,
// the hit cooldown, no volleys, touches that only make a last hitter, and the human shot builder.
#include "MatchPlayFake.h"
#include "TestSupport.h"

#include <cmath>

namespace
{
// The fixture leaves a state in which player 0 may legally strike: a rally, player 1 as last
// hitter, one bounce counted and no countdown running. Each test then spoils one of these
// conditions or moves the ball, so a refusal can be traced to that one change.
struct BatHits : PlayFixture
{
  BatHits()
  {
    play.ResetForMatch();
    Vars().phase = MATCH_PHASE_RALLY;
    GameSetHitter(&game, 1);  // player 1 struck; the ball bounced on player 0's side
    Vars().bounceCounter = 1;
    Vars().countdown = 0;
    Bat(0).position = {0.0f, -1.57f, 0.2f};
  }

  // The ball crosses player 0's bat plane this tick at dx to the side of the bat's centre.
  void BallPassingAt(float dx, float dz = 0.0f)
  {
    // A positive previous distance puts the ball in front of the bat on the last tick, and the
    // position 0.001 behind the bat's plane puts it past now. The collision needs this change of
    // side, so both values must be set together.
    game.shot.previousBatDistance[0] = 0.01f;
    Ball().position = {Bat(0).position.x + dx, Bat(0).position.y - 0.001f, Bat(0).position.z + dz};
    Ball().velocity = {0.0f, -5.0f, -0.5f};
    // The old path is stopped and its hitter cleared so that Struck() can only be satisfied by a
    // path the next collision call sets.
    play.BallPathStop();
    play.pathHitter = -1;
  }

  // Both parts matter: a touch may turn the ball or change the last hitter without starting a new
  // path for player 0.
  bool Struck() const { return play.IsBallPathActive() && play.pathHitter == 0; }
};

// ---- Reach, force field and rim ----------------------------------------------------------------

TEST_F(BatHits, ReachForceFieldAndEdgeAmounts)
{
  // In each setting the rim is the last 0.019 of the reach: 0.095 to 0.114 with the field off,
  // 0.145 to 0.164 small, 0.215 to 0.234 big, 0.075 to 0.094 for a computer. The field amount runs
  // from 0 at 0.094 to 1 at the outer limit. At 0.16 in the small field that gives 0.066 / 0.07 =
  // 0.943, with an edge amount of 0.015 / 0.019 = 0.789.
  struct Case
  {
    const char* name;
    int forceField;
    bool computer;
    float d;
    bool hit;
    float ff, edge;
  } cases[] = {
    {"off: centre", 0, false, 0.05f, true, 0, 0},
    {"off: the ring of 0.02 reaches, with no amount", 0, false, 0.1f, true, 0, (0.1f - 0.095f) / 0.019f},
    {"off: just inside 0.114", 0, false, 0.1139f, true, 0, (0.1139f - 0.095f) / 0.019f},
    {"off: just outside 0.114", 0, false, 0.1141f, false, 0, 0},
    {"small: inside the field", 1, false, 0.16f, true, (0.16f - 0.094f) / 0.07f, (0.16f - 0.145f) / 0.019f},
    {"big: inside the field, short of the rim", 2, false, 0.2f, true, (0.2f - 0.094f) / 0.14f, 0},
    {"big: on the rim", 2, false, 0.22f, true, (0.22f - 0.094f) / 0.14f, (0.22f - 0.215f) / 0.019f},
    {"big: just inside 0.234", 2, false, 0.2339f, true, (0.2339f - 0.094f) / 0.14f, (0.2339f - 0.215f) / 0.019f},
    {"big: just outside 0.234", 2, false, 0.2341f, false, 0, 0},
    {"big: inside the bat's own reach", 2, false, 0.09f, true, 0, 0},
    {"computer: no field", 2, true, 0.09f, true, 0, (0.09f - 0.075f) / 0.019f},
    {"computer: beyond 0.094", 0, true, 0.095f, false, 0, 0},
  };
  // Cleared once before the loop, so the log checks at the end cover the touches of all the cases.
  TestClearLog();
  for (const Case& c : cases)
  {
    options.forceField[0] = c.forceField;
    log.calls.clear();
    Vars().computer[0] = c.computer;
    // A hit makes player 0 the last hitter, zeroes the bounce count and starts the cooldown. All
    // three are put back here, or the case after a hit would be refused whatever its distance.
    GameSetHitter(&game, 1);
    Vars().bounceCounter = 1;
    game.shot.hitCooldown[0] = 0;
    BallPassingAt(c.d);
    play.BallBatCollision(0);
    // A computer's hit shows as a logged call to ComputerTakeShot, a human's as a new ball path.
    const bool hit = c.computer ? log.Count("ComputerTakeShot(0)") == 1 : Struck();
    EXPECT_EQ(hit, c.hit) << c.name;
    // Misses are checked too: the case just outside 0.234 follows one with an amount near 1, so a
    // miss must not leave the old amounts behind.
    EXPECT_NEAR(+Vars().ffAmount[0], c.ff, 1e-4f) << c.name;
    EXPECT_EQ(+Vars().ffUsed[0], c.ff > 0.0f ? 1 : 0) << c.name;
    EXPECT_NEAR(+Vars().edgeAmount[0], c.edge, 1e-4f) << c.name;
    if (c.hit)
    {
      EXPECT_EQ(+Vars().lastHitter, 0) << c.name;
      EXPECT_EQ(+Vars().nextHitter, 1) << c.name;
      EXPECT_EQ(+Vars().bounceCounter, 0) << c.name;
      EXPECT_EQ(game.shot.hitCooldown[0], 20) << c.name;
    }
  }
  // The amounts stay in the match's variables: the player's log gets no line for each touch.
  EXPECT_FALSE(TestLogContains("EDGE ("));
  EXPECT_FALSE(TestLogContains("FF AMT ("));
}

TEST_F(BatHits, ForceFieldHitPlaysItsSoundOutsideTheServe)
{
  options.forceField[0] = 2;
  // At 0.2 the ball is beyond the plain reach of 0.114 but within the big field's 0.234, so only
  // the field can make this hit.
  BallPassingAt(0.2f);
  sounds.played.clear();
  play.BallBatCollision(0);
  ASSERT_TRUE(Struck());
  EXPECT_EQ(sounds.played.front(), 20);
}

TEST_F(BatHits, CooldownIgnoresTheBatForTwentyTicks)
{
  BallPassingAt(0.0f);
  play.BallBatCollision(0);
  ASSERT_TRUE(Struck());
  for (int tick = 0; tick < 20; ++tick)
  {
    // The first strike changed the hitter and the bounce count; restoring them leaves the cooldown
    // as the only reason to refuse. The collision call itself must count it down, as nothing else
    // here advances a tick: 20 calls are ignored and the 21st strikes.
    GameSetHitter(&game, 1);
    Vars().bounceCounter = 1;
    BallPassingAt(0.0f);
    play.BallBatCollision(0);
    EXPECT_FALSE(Struck()) << tick;
  }
  BallPassingAt(0.0f);
  play.BallBatCollision(0);
  EXPECT_TRUE(Struck());
}

TEST_F(BatHits, NoHitBeforeTheBounceOrBeforeTheBallPassesTheBat)
{
  Vars().bounceCounter = 0;  // a volley
  BallPassingAt(0.0f);
  play.BallBatCollision(0);
  EXPECT_FALSE(Struck());

  Vars().bounceCounter = 1;
  BallPassingAt(0.0f);
  // This must follow BallPassingAt, which sets the distance to 0.01 and would overwrite it.
  game.shot.previousBatDistance[0] = -0.01f;  // already behind on the last tick
  play.BallBatCollision(0);
  EXPECT_FALSE(Struck());

  Vars().countdown = 5;  // between points
  BallPassingAt(0.0f);
  play.BallBatCollision(0);
  EXPECT_FALSE(Struck());
}

TEST_F(BatHits, TouchAfterASecondBounceOnlyMakesTheLastHitter)
{
  // With two bounces the return is too late: no shot is built, yet the touch still counts for the
  // hitter and restarts the bounce count.
  Vars().bounceCounter = 2;
  BallPassingAt(0.0f);
  play.BallBatCollision(0);
  EXPECT_FALSE(Struck());
  EXPECT_EQ(+Vars().lastHitter, 0);
  EXPECT_EQ(+Vars().bounceCounter, 0);
  EXPECT_GT(Ball().velocity.y, 0.0f);  // turned back
}

TEST_F(BatHits, TouchAfterThePointEndedOnlyTurnsTheBall)
{
  // Unlike a touch after a second bounce, this one leaves player 1 as the last hitter, because the
  // point is already decided.
  Vars().pointEnd = POINT_END_OUT;
  BallPassingAt(0.0f);
  play.BallBatCollision(0);
  EXPECT_FALSE(Struck());
  EXPECT_EQ(+Vars().lastHitter, 1);
  EXPECT_GT(Ball().velocity.y, 0.0f);
}

// ---- The shot builder ----------------------------------------------------------------------------

TEST_F(BatHits, RallyShotFromShotInput)
{
  // Normal: 0.002 x 300 = 0.6, so vy is 0.5 + 0.6 + 5.089231 = 6.189231. Backward power of -0.6
  // counts only as -0.45. The lob on surface 1 keeps 1.5 of the incoming 5 and takes 0.7 of its
  // base speed, about 5.06 in all.
  struct Case
  {
    const char* name;
    char type;
    EngVector input;
    int surface;
    EngVector expected;
  } cases[] = {
    // vx = -aim x 300; vy = kept incoming speed + power x 300 + base; vz by shot type.
    {"normal", SHOT_TYPE_NORMAL, {0.001f, 0.002f, 0}, 0, {-0.3f, 0.5f + 0.6f + 5.089231f, 1.9f}},
    {"smash", SHOT_TYPE_SMASH, {0, 0, 0}, 0, {0.0f, 0.5f + 10.246015f, 0.0f}},
    {"power backwards is weakened", SHOT_TYPE_FAST, {0, -0.002f, 0}, 0, {0.0f, 0.5f - 0.45f + 6.581612f, 1.3f}},
    {"slow surface", SHOT_TYPE_LOB, {0, 0, 0}, 1, {0.0f, 1.5f + 5.086236f * 0.7f, 1.9f}},
  };
  for (const Case& c : cases)
  {
    options.surface = c.surface;
    Vars().shotType[0] = c.type;
    Vars().shotInput[0] = c.input;
    Ball().position = {0.0f, -1.571f, 0.2f};
    Ball().velocity = {0.0f, 5.0f, -1.0f};  // already turned by the bat
    Ball().spin = {};
    play.HitBall(0, 0, 0.0f);
    const Object start = Header().start;
    EXPECT_NEAR(start.velocity.x, c.expected.x, 1e-4f) << c.name;
    EXPECT_NEAR(start.velocity.y, c.expected.y, 1e-4f) << c.name;
    EXPECT_NEAR(start.velocity.z, c.expected.z, 1e-5f) << c.name;
    // The path starts one ball radius in front of the bat's plane, not at the ball's own y of
    // -1.571.
    EXPECT_FLOAT_EQ(start.position.y, -1.57f + BALL_RADIUS) << c.name;
    EXPECT_EQ(+Header().kind, BALL_PATH_RALLY) << c.name;
    // The shot input is spent; the hit's input is kept.
    EXPECT_EQ(+Vars().shotInput[0].y, 0.0f) << c.name;
    EXPECT_EQ(+Vars().hitInput[0].y, c.input.y) << c.name;
    EXPECT_EQ(+Vars().lastShotTypeOf[0], c.type) << c.name;
  }
}

TEST_F(BatHits, SpinInputIsUsedOnlyInTheTutorial)
{
  for (int state : {GAME_STATE_MATCH, GAME_STATE_TUTORIAL})
  {
    game.gameState = state;
    Vars().spinInput[0] = EngVector{0.0001f, 0.0f, 0.001f};
    Ball().velocity = {0.0f, 5.0f, -1.0f};
    Ball().spin = {};
    play.HitBall(0, 0, 0.0f);
    const Object start = Header().start;
    if (state == GAME_STATE_TUTORIAL)
    {
      // x 300, then clamped to 0.04 / 0.05, then x 500 onto the ball.
      EXPECT_FLOAT_EQ(start.spin.x, 0.03f * 500.0f);
      // 0.0001 x 300 = 0.03 stays under its limit and gives 15 on the ball; 0.001 x 300 = 0.3 is
      // cut to 0.05 and gives 25.
      EXPECT_FLOAT_EQ(start.spin.z, 0.05f * 500.0f);
      EXPECT_FLOAT_EQ(+Vars().hitSpin.z, 0.05f);
    }
    else
    {
      EXPECT_EQ(start.spin.x, 0.0f);
      EXPECT_EQ(start.spin.z, 0.0f);
    }
  }
}

TEST_F(BatHits, ServeIsStruckDownwardsWithHalfTheSpin)
{
  game.gameState = GAME_STATE_TUTORIAL;
  Vars().spinInput[0] = EngVector{0.0f, 0.0f, 0.001f};
  Bat(0).position = {0.0f, -1.57f, BAT_SERVE_HEIGHT};
  for (char type = 0; type < NUM_SHOT_TYPES; ++type)
  {
    Vars().shotType[0] = type;
    // The ball has no speed of its own here, so the downward velocity must come from the serve
    // branch, for every shot type.
    Ball().velocity = {};
    play.HitBall(0, 1, 0.0f);
    EXPECT_LT(Start().velocity.z, 0.0f) << int(type);
    // One lower than the 0 a rally hit leaves, since a serve first bounces on the server's own
    // side.
    EXPECT_EQ(+Vars().bounceCounter, -1);
  }
  // The input of 0.3 is cut to 0.05 and then halved.
  EXPECT_FLOAT_EQ(+Vars().hitSpin.z, 0.025f);
}

TEST_F(BatHits, RimHitDeflectsAndSlowsTheBall)
{
  Object bat, ball;
  ball.position = {0.08f, 0.0f, 0.0f};  // straight out to the side: the angle is 0
  for (float edge : {0.0f, 1.0f})
  {
    EngVector v = {0.0f, 10.0f, 0.0f};
    Play::DeflectBallOffBatEdge(&bat, &ball, &v, edge);
    // Even edge 0 costs speed: k = 1 - 0.3 x 0.6 = 0.82, so y falls from 10 to 8.2 and x gains
    // 0.18 x 10 x 0.8 = 1.44. At edge 1, k is 0.4, giving 4 and 4.8.
    const float k = 1.0f - (edge * 0.7f + 0.3f) * 0.6f;
    EXPECT_FLOAT_EQ(v.y, 10.0f * k);
    EXPECT_FLOAT_EQ(v.x, (1.0f - k) * 10.0f * 0.8f);
    EXPECT_NEAR(v.z, 0.0f, 1e-6f);
  }
  EngVector spin = {1.0f, 2.0f, 3.0f};
  Play::ReduceSpinForBatEdge(&spin, 0.5f);
  EXPECT_FLOAT_EQ(spin.z, 3.0f * 0.7f);
}

TEST_F(BatHits, AimFollowsTheCamera)
{
  float x = 0.3f, y = 5.0f;
  play.AlignToCamera(&x, &y);
  EXPECT_EQ(x, 0.3f);  // behind the table: unchanged
  EXPECT_EQ(y, 5.0f);

  scene.cameraEye = {1.0f, -3.0f, 1.0f};
  // The plain quotient is used, so an eye at negative y and positive x gives a negative angle,
  // about -0.32. The aligned pair is then about -1.30 and 4.65.
  const float a = atanf(1.0f / -3.0f);
  EXPECT_FLOAT_EQ(play.GetCameraAngle(), a);
  x = 0.3f;
  y = 5.0f;
  play.AlignToCamera(&x, &y);
  // Both sine terms are added: not a rotation.
  EXPECT_FLOAT_EQ(x, cosf(a) * 0.3f + sinf(a) * 5.0f);
  EXPECT_FLOAT_EQ(y, sinf(a) * 0.3f + cosf(a) * 5.0f);

  scene.cameraEye = {1.0f, 0.0f, 1.0f};  // level with the target along y
  // The quotient would divide by zero here, so a fixed quarter turn is expected.
  EXPECT_FLOAT_EQ(play.GetCameraAngle(), ENG_MATH_HALF_PI);
}
}  // namespace
