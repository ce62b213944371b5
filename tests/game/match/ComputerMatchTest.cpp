// ComputerMatchTest.cpp - computer against computer through the real match step: serves and returns
// of a weak and a strong person over many seeded rallies, and the bat's movement rules on the way.
#include "ComputerShots.h"
#include "ComputerTestFixture.h"
#include "TestSupport.h"

#include <cmath>
#include <cstdio>

namespace
{
struct RallyCount
{
  int serves = 0, legalServes = 0;
  int returns[2] = {}, landed[2] = {};
  int lowReturns = 0, lowLanded = 0;  // struck below the lift height (either bat)
  int points = 0;
};

struct ComputerRallyFixture : ComputerMatchFixture
{
  // After each tick: a path set this tick is a new shot (its header is complete).
  void NoteShot(RallyCount* count)
  {
    if (Vars().pathTick != 0 || !play.IsBallPathActive())
      return;
    const BallPathHeader& h = Header();
    if (h.kind == BALL_PATH_SERVE)
    {
      ++count->serves;
      const bool fault = h.endFound && (h.endReason == END_REASON_SERVE_MISSED ||
                                        h.endReason == END_REASON_SERVE_WRONG_SIDE ||
                                        h.endReason == END_REASON_SERVE_NET || h.endReason == END_REASON_MISSED);
      // A let (the net cord, then a good bounce) is no fault.
      count->legalServes += !fault && h.serveBounceGood && h.bounceGood[0];
    }
    else if (h.kind == BALL_PATH_RALLY)
    {
      const int hitter = h.hitter;
      ++count->returns[hitter];
      const bool landed = h.bounceFrame[0] >= 0 && h.bounceGood[0] && h.bounceRegion[0] != TABLE_REGION_MISSED;
      count->landed[hitter] += landed;
      if (Object(h.start).position.z < COMPUTER_LIFT_BELOW)
      {
        ++count->lowReturns;
        count->lowLanded += landed;
      }
    }
  }

  // Plays until `points` points have been played (games restart as they end).
  RallyCount PlayPoints(int person0, int person1, int points)
  {
    RallyCount count;
    StartMatch(person0, person1);
    int ticks = 0;
    while (count.points < points && ticks < points * 5000)
    {
      const int before = Vars().points[0] + Vars().points[1];
      GameMatchStep(&game);
      ++ticks;
      NoteShot(&count);
      const int after = Vars().points[0] + Vars().points[1];
      if (after != before)
        ++count.points;
      // The bat never dips into the table.
      for (int b = 0; b < 2; ++b)
      {
        const EngVector p = game.objects[b].position;
        const bool overTable = std::fabs(p.x) < TABLE_HALF_WIDTH && std::fabs(p.y) < TABLE_HALF_LENGTH;
        EXPECT_TRUE(!overTable || p.z >= BAT_PLAY_HEIGHT - 1e-5f) << "bat " << b << " tick " << ticks;
      }
      // A game won: the next one (the rules leave the restart to the game's won sequence).
      if (Vars().points[0] >= 11 || Vars().points[1] >= 11)
        if (std::abs(Vars().points[0] - Vars().points[1]) >= 2)
        {
          GameSetupNewMatch(&game);
          game.info.ready = 1;
        }
    }
    EXPECT_EQ(count.points, points) << "stuck after " << ticks << " ticks";
    return count;
  }
};

TEST_F(ComputerRallyFixture, WeakAgainstStrongServesLegallyAndReturnsLand)
{
  const RallyCount c = PlayPoints(2, 16, 200);
  printf("serves %d legal %d; returns weak %d/%d strong %d/%d, from low balls %d/%d\n", c.serves, c.legalServes,
         c.landed[0], c.returns[0], c.landed[1], c.returns[1], c.lowLanded, c.lowReturns);
  EXPECT_EQ(c.legalServes, c.serves);
  const int returns = c.returns[0] + c.returns[1], landed = c.landed[0] + c.landed[1];
  ASSERT_GT(returns, 100);
  EXPECT_GE(landed * 100, returns * 80);
  EXPECT_GE(c.landed[1] * c.returns[0], c.landed[0] * c.returns[1]);  // the strong one lands more
  // Balls met low are lifted over the net and land about as often as the others.
  ASSERT_GT(c.lowReturns, 50);
  EXPECT_GE(c.lowLanded * 100, c.lowReturns * 75);
}
}  // namespace
