// ComputerPowerSearchTest.cpp - the launch-velocity search: returns and serves found by it land where
// they were aimed when the match simulates them, and the refusals and fallbacks of its edge cases.
#include "ComputerPowerSearch.h"
#include "EngRandom.h"
#include "MatchTestFixture.h"
#include "TestSupport.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
float Uniform(float lo, float hi) { return lo + (hi - lo) * float(EngMiscRand()) / float(RAND_MAX); }

struct PowerSearchFixture : MatchFixture
{
  PowerSearchFixture()
  {
    ComputerPowerSearchReset();
    EngMiscSeedRand(2024);
  }

  // A search from `from` to `to`; the result in velocity.
  char Search(char serve, char kind, float zdir, EngVector from, EngVector to, EngVector spins = {})
  {
    spinsUsed = spins;
    return ComputerCalcShotPowerUsingZdir(&game, serve, kind, zdir, &from, &to, &spinsUsed, &velocity, &endVelocity,
                                          &endSpins, &peak, 0);
  }

  // The match's own path of that ball, struck by the player at from's end.
  void Play(char serve, EngVector from)
  {
    Object ball = MakeBall(from, velocity);
    const EngVector spinInput{spinsUsed.x, 0.0f, spinsUsed.z};
    SetBallSpin(&ball, &spinInput, velocity.y, 0, 0);
    Shoot(ball, serve ? BALL_PATH_SERVE : BALL_PATH_RALLY, from.y < 0.0f ? 0 : 1);
  }

  EngVector spinsUsed{}, velocity{}, endVelocity{}, endSpins{};
  float peak = 0.0f;
};

TEST_F(PowerSearchFixture, RandomReturnsLandOnTheirTargets)
{
  // 300 returns found (some random ones are refused: a flat or back-spun ball from far behind that
  // cannot clear the net), each played by the match's own flight.
  int found = 0, attempts = 0, worst = -1, byKind[4] = {}, foundByKind[4] = {};
  float worstMiss = 0.0f;
  while (found < 300 && attempts < 600)
  {
    const int n = attempts++;
    const char kind = char(1 + n % 3);
    const float side = n % 2 ? 1.0f : -1.0f;  // both ends
    const EngVector from{Uniform(-0.8f, 0.8f), side * Uniform(1.45f, 2.4f), Uniform(0.13f, 0.35f)};
    const EngVector to{Uniform(-0.65f, 0.65f), -side * Uniform(0.35f, 1.25f), BALL_RADIUS};
    const EngVector spins{Uniform(-0.04f, 0.04f), 0.0f, Uniform(-0.05f, 0.05f)};
    ++byKind[int(kind)];
    if (!Search(0, kind, 0.0f, from, to, spins))
      continue;
    ++found;
    ++foundByKind[int(kind)];
    Play(0, from);
    ASSERT_GE(+Header().bounceFrame[0], 0) << "return " << n << " never bounced";
    EXPECT_TRUE(Header().bounceGood[0]) << "return " << n;
    EXPECT_TRUE(Header().netFrame < 0 || Header().netResult != NET_RESULT_BODY) << "return " << n;
    const EngVector bounce = Header().firstBouncePosition;
    const float miss = std::hypot(bounce.x - to.x, bounce.y - to.y);
    if (miss > worstMiss)
    {
      worstMiss = miss;
      worst = n;
    }
  }
  EXPECT_EQ(found, 300);
  EXPECT_LT(worstMiss, 0.05f) << "worst return " << worst;
  // The lifted kinds find most random returns; the flat kind 1 far fewer.
  EXPECT_GT(foundByKind[2] + foundByKind[3], (byKind[2] + byKind[3]) * 8 / 10);
  EXPECT_GT(foundByKind[1], 0);
}

TEST_F(PowerSearchFixture, ServesFoundBounceOnTheServersHalfFirst)
{
  int served = 0;
  for (int n = 0; n < 100; ++n)
  {
    const float side = n % 2 ? 1.0f : -1.0f;
    const EngVector from{Uniform(-0.5f, 0.5f), side * Uniform(1.45f, 1.9f), Uniform(0.13f, 0.35f)};
    const EngVector to{Uniform(-0.6f, 0.6f), -side * Uniform(0.5f, 1.25f), BALL_RADIUS};
    const EngVector spins{Uniform(-0.04f, 0.04f), 0.0f, 0.0f};
    if (!Search(1, -1, Uniform(-2.0f, 0.0f), from, to, spins))
      continue;
    ++served;
    Play(1, from);
    EXPECT_TRUE(Header().serveBounceGood) << "serve " << n;
    EXPECT_GT(Header().serveBouncePosition.y * from.y, 0.0f) << "serve " << n;
    EXPECT_GT(peak, BALL_RADIUS) << "serve " << n;
    EXPECT_TRUE(Header().bounceGood[0]) << "serve " << n;
    const EngVector bounce = Header().firstBouncePosition;
    EXPECT_LT(std::hypot(bounce.x - to.x, bounce.y - to.y), 0.06f) << "serve " << n;
  }
  EXPECT_GT(served, 60);
}

TEST_F(PowerSearchFixture, EdgeCases)
{
  // Zero side distance without side spin: side speed 0 at once.
  EXPECT_TRUE(Search(0, 3, 0.0f, {0.3f, 1.8f, 0.25f}, {0.3f, -0.8f, BALL_RADIUS}));
  EXPECT_EQ(velocity.x, 0.0f);

  // Flying away from the net always fails, with the forward speed turned towards the net.
  EXPECT_FALSE(Search(0, 3, 0.0f, {0.0f, 1.8f, 0.25f}, {0.0f, 2.6f, BALL_RADIUS}));
  EXPECT_LT(velocity.y, 0.0f);

  // Far beyond reach: more than 15 m/s is needed; the failure leaves 7..10 m/s towards the target.
  EXPECT_FALSE(Search(0, 1, 0.0f, {0.0f, 3.0f, 0.05f}, {0.0f, -1.3f, BALL_RADIUS}));
  EXPECT_GE(velocity.y, -10.0f);
  EXPECT_LE(velocity.y, -7.0f);

  // Flat and falling below the net top at the net: refused, unless it passes outside a net post.
  EXPECT_FALSE(Search(0, 1, 0.0f, {0.0f, 3.0f, 0.35f}, {0.0f, -0.4f, BALL_RADIUS}));
  EXPECT_TRUE(Search(0, 1, 0.0f, {3.0f, 3.0f, 0.35f}, {0.75f, -0.4f, BALL_RADIUS}));

  // A serve whose bounce falls on the receiver's half, or within r of the server's end line, is refused.
  EXPECT_FALSE(Search(1, -1, 0.5f, {0.0f, 1.5f, 0.3f}, {0.0f, -1.3f, BALL_RADIUS}));
  EXPECT_FALSE(Search(1, -1, -0.05f, {0.0f, 3.5f, 0.3f}, {0.0f, -0.5f, BALL_RADIUS}));

  // A kind with a zdir passed as well is reported.
  TestClearLog();
  Search(0, 2, 1.0f, {0.0f, 1.8f, 0.25f}, {0.0f, -0.8f, BALL_RADIUS});
  EXPECT_TRUE(TestLogContains("zdir_in will be overwritten."));
}

TEST_F(PowerSearchFixture, TimeBaseIsRestoredAndTheSearchIsReproducible)
{
  game.tickRate = 60.0f;
  game.tickTime = 1.0f / 60.0f;
  game.gameSpeed = 0.57f;
  game.scaledTickDt = game.tickTime * 0.57f;
  game.holdTickRate = 0;
  const int before = Header().frameCount;
  EXPECT_TRUE(Search(0, 2, 0.0f, {0.2f, 1.9f, 0.2f}, {-0.4f, -1.0f, BALL_RADIUS}, {0.02f, 0.0f, 0.03f}));
  const EngVector first = velocity;
  EXPECT_EQ(game.tickRate, 60.0f);
  EXPECT_EQ(game.tickTime, 1.0f / 60.0f);
  EXPECT_EQ(game.gameSpeed, 0.57f);
  EXPECT_EQ(game.scaledTickDt, (1.0f / 60.0f) * 0.57f);
  EXPECT_EQ(game.holdTickRate, 0);
  EXPECT_EQ(Header().frameCount, before);  // the match's path is not touched

  ComputerPowerSearchReset();
  EXPECT_TRUE(Search(0, 2, 0.0f, {0.2f, 1.9f, 0.2f}, {-0.4f, -1.0f, BALL_RADIUS}, {0.02f, 0.0f, 0.03f}));
  EXPECT_EQ(velocity.x, first.x);
  EXPECT_EQ(velocity.y, first.y);
}
}  // namespace

namespace
{
TEST_F(PowerSearchFixture, ANaNStartOrAnAbsurdTargetLeavesLaterSearchesWorking)
{
  const EngVector from{0.1f, -1.8f, 0.25f}, to{0.2f, 0.9f, BALL_RADIUS};
  ASSERT_TRUE(Search(0, 3, 0.0f, from, to));
  const EngVector good = velocity;

  const float nan = std::nanf("");
  struct Case
  {
    EngVector from, to;
  } poison[] = {{{nan, -1.8f, 0.25f}, to}, {{0.1f, nan, 0.25f}, to}, {from, {0.0f, 1e30f, BALL_RADIUS}},
                {from, {-1e30f, 0.9f, BALL_RADIUS}}};
  for (const Case& c : poison)
  {
    EXPECT_FALSE(Search(0, 3, 0.0f, c.from, c.to));
    // The next search finds the same ball as before the poisoned one.
    ComputerPowerSearchReset();
    ASSERT_TRUE(Search(0, 3, 0.0f, from, to));
    Search(0, 3, 0.0f, c.from, c.to);
    ASSERT_TRUE(Search(0, 3, 0.0f, from, to));
    EXPECT_TRUE(std::isfinite(velocity.x) && std::isfinite(velocity.y) && std::isfinite(velocity.z));
    EXPECT_NEAR(velocity.y, good.y, 0.05f);
    EXPECT_NEAR(velocity.x, good.x, 0.05f);
  }
}
}  // namespace

namespace
{
TEST_F(PowerSearchFixture, PlannedFlightsGiveTheSameSearchesAsUnplanned)
{
  // A shot's searches (spun, then plain, then the next kind), each from the same height: the flights
  // planned side by side first, or each simulated when its search asks.
  const EngVector from{0.25f, 1.9f, 0.18f};
  struct Return
  {
    char kind;
    EngVector to, spins;
  } returns[] = {{2, {-0.4f, -1.0f, BALL_RADIUS}, {0.02f, 0.0f, 0.04f}},
                 {2, {-0.35f, -1.1f, BALL_RADIUS}, {}},
                 {3, {-0.35f, -1.1f, BALL_RADIUS}, {}},
                 {1, {0.5f, -0.6f, BALL_RADIUS}, {0.0f, 0.0f, -0.03f}}};
  auto searches = [&](bool planned) {
    ComputerPowerSearchReset();
    EngMiscSeedRand(7);  // a failed search draws a fallback speed
    if (planned)
    {
      float speeds[4], topSpins[4];
      for (int n = 0; n < 4; ++n)
      {
        speeds[n] = game.physics.shotVerticalSpeed[int(returns[n].kind)];
        topSpins[n] = returns[n].spins.z;
      }
      ComputerPlanReturnFlights(&game, from.z, speeds, topSpins, 4);
    }
    std::vector<float> got;
    for (const Return& r : returns)
    {
      got.push_back(float(Search(0, r.kind, 0.0f, from, r.to, r.spins)));
      for (const EngVector& v : {velocity, endVelocity, endSpins})
        got.insert(got.end(), {v.x, v.y, v.z});
    }
    return got;
  };
  const std::vector<float> unplanned = searches(false);
  EXPECT_EQ(searches(true), unplanned);
  // A flight kept under one spin keep is not the flight under another.
  int bounce = -1, before, after;
  float endVz = 0.0f, peakAt = 0.0f;
  ComputerTimeBase timeBase(&game, true);
  before = ComputerFlightToTable(&game, 0, 1.9f, 0.18f, 0.2f, &bounce, &endVz, &peakAt);
  const float keep = game.physics.spinKeep;
  game.physics.spinKeep = keep * 0.5f;
  after = ComputerFlightToTable(&game, 0, 1.9f, 0.18f, 0.2f, &bounce, &endVz, &peakAt);
  game.physics.spinKeep = keep;
  EXPECT_NE(before, after);
  EXPECT_EQ(ComputerFlightToTable(&game, 0, 1.9f, 0.18f, 0.2f, &bounce, &endVz, &peakAt), before);
  EXPECT_EQ(bounce, -1);  // a return does not bounce
  EXPECT_EQ(peakAt, 0.0f);
}
}  // namespace
