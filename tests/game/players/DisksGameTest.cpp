// The disks game in a running Game (headless, seeded): bounces on and off the disk, the ends of points,
// the timer that costs a life only once the ball is lost or bounced, clearing the last opponent, and the
// timed end of a run.
#include "../program/GameTestFixture.h"

#include "ComputerData.h"
#include "Disks.h"
#include "TestSupport.h"
#include "GameVariables.h"
#include "PlayerOptions.h"

namespace
{
struct DisksGameTest : GameFixture
{
  Disks* disks = nullptr;
  DisksGameTest()
  {
    StartMatch(0, 2);
    // The easiest disks option: no factor of its own in the awards below.
    if (PlayerOptions* o = game->GetPlayer1Options())
      o->DisksDifficulty = 0;
    game->SetGameType(GAME_TYPE_DISKS);
    disks = game->GetDisks();
    disks->StartNewMatch();
    Vars().lastHitter = 0;
    Vars().nextHitter = 1;
    Vars().lastShotType = 0;
    Vars().ffAmount[0] = 0.0f;
    Vars().hitPosition[0] = EngVector{0.0f, -1.2f, 0.3f};
    disks->SetDiskPosition(0.1f, 0.9f);
    TestClearLog();
  }
  // The factors of an award besides the hit's: the opponent's difficulty and the player's disk option.
  float Factors(int person)
  {
    return (1.0f + 1.5f * PeopleGetDifficulty(char(person))) * DisksGetOption(disks->GetOption()).pointsFactor;
  }
};
}  // namespace

TEST_F(DisksGameTest, RimAndCentreHitsAndMisses)
{
  ASSERT_NE(disks, nullptr);
  EXPECT_EQ(disks->GetLives(), 3);
  EXPECT_EQ(disks->GetScore(), 0);
  const float r = disks->GetRadius();
  const float f = Factors(2);
  // A miss takes 10 but the score stays at 0.
  EXPECT_TRUE(MatchServicesOf(&Match())->competitions->DisksCheckBounce(0.1f + r + 0.05f, 0.9f));
  EXPECT_EQ(disks->GetScore(), 0);
  EXPECT_EQ(disks->GetHits(), 0);
  // On the rim: 50 x factors, to a multiple of 5.
  EXPECT_TRUE(disks->BallBounce(0.1f + r, 0.9f));
  const int rim = 5 * int(std::lround(50.0f * f / 5.0f));
  EXPECT_EQ(disks->GetScore(), rim);
  EXPECT_EQ(disks->GetHits(), 1);
  // In the centre: the second hit clears the disk (75 x factors) and a new disk comes.
  const EngVector centre = disks->GetDisk().position;
  EXPECT_TRUE(disks->BallBounce(centre.x, centre.y));
  EXPECT_EQ(disks->GetScore(), rim + 5 * int(std::lround(75.0f * f / 5.0f)));
  EXPECT_EQ(disks->GetDisksCleared(), 1);
  EXPECT_EQ(disks->GetHits(), 0);
  // The new disk lies on the far half of the computer's side.
  EXPECT_GT(disks->GetDisk().position.y, 0.0f);
  EXPECT_LT(std::fabs(disks->GetDisk().position.x), 0.7625f);
}

TEST_F(DisksGameTest, TheComputersBallIsNotScored)
{
  Vars().lastHitter = 1;
  EXPECT_TRUE(disks->BallBounce(0.1f, 0.9f));
  EXPECT_EQ(disks->GetHits(), 0);
  EXPECT_EQ(disks->GetScore(), 0);
}

TEST_F(DisksGameTest, EndsOfPoints)
{
  const struct
  {
    char lastHitter, pointEnd, bounces;
    int points;
  } cases[] = {
    {0, POINT_END_OUT, 0, 0},     // the player hit out: -50, kept at 0
    {1, POINT_END_OUT, 0, 50},    // the computer hit out
    {0, POINT_END_NONE, 1, 50},   // the player's ball was not returned
    {1, POINT_END_NONE, 1, -50},  // the player did not return the computer's ball
  };
  int expected = 0;
  for (const auto& c : cases)
  {
    Vars().lastHitter = c.lastHitter;
    Vars().pointEnd = c.pointEnd;
    Vars().bounceCounter = c.bounces;
    disks->PointOver();
    expected = std::max(0, expected + c.points);
    EXPECT_EQ(disks->GetScore(), expected) << int(c.lastHitter) << " " << int(c.pointEnd);
  }
  // The computer serves every point.
  EXPECT_EQ(Vars().server, 1);
}

TEST_F(DisksGameTest, TheTimerCostsALifeOnlyOnceTheBallIsLostOrBounced)
{
  Vars().phase = MATCH_PHASE_RALLY;
  disks->SetTimerAngle(DISKS_TIMER_LIMIT);
  // The player's return is still in the air.
  Vars().lastHitter = 0;
  Vars().nextHitter = 1;
  Vars().bounceCounter = 0;
  Match().objects[OBJECT_BALL].position = EngVector{0.0f, 0.3f, 0.4f};
  disks->Tick();
  EXPECT_EQ(disks->GetLives(), 3);
  // Now it bounced on the computer's side.
  Vars().bounceCounter = 1;
  disks->Tick();
  EXPECT_EQ(disks->GetLives(), 2);
  EXPECT_FLOAT_EQ(disks->GetTimerAngle(), 0.0f);  // a new disk with a new timer
  EXPECT_NE(disks->GetBanner().find("2"), std::string::npos);
}

TEST_F(DisksGameTest, ClearingTheLastOpponentWinsWithLivesLeftThenTheSceneReturns)
{
  Match().objects[OBJECT_BAT_1].kind = 16;
  disks->NewDisk(false);
  const int needed = disks->GetDisksForOpponent();
  for (int d = 0; d < needed; d++)
  {
    const EngVector c = disks->GetDisk().position;
    EXPECT_TRUE(disks->BallBounce(c.x, c.y));
    const bool last = d == needed - 1;
    EXPECT_EQ(disks->BallBounce(c.x, c.y), !last) << d;
  }
  EXPECT_TRUE(disks->HasWon());
  EXPECT_TRUE(disks->IsGameOverWaiting());
  EXPECT_EQ(disks->GetLives(), 3);
  EXPECT_EQ(Match().info.winner, 0);  // "game completed"
  // The wait runs on the game's ticks.
  const int state = game->GetGameState();
  disks->Tick();
  EXPECT_EQ(game->GetGameState(), state);
  g_fakeNow += DISKS_GAME_OVER_SECONDS + 0.1;
  disks->Tick();
  EXPECT_TRUE(IntroShows(SCREEN_DISK));  // the intro scene back on the Disks screen
  EXPECT_FALSE(disks->IsGameOverWaiting());
}

TEST_F(DisksGameTest, TheNextOpponentComesAfterHisDisks)
{
  const int needed = disks->GetDisksForOpponent();
  ASSERT_GE(needed, 3);
  for (int d = 0; d < needed; d++)
  {
    const EngVector c = disks->GetDisk().position;
    disks->BallBounce(c.x, c.y);
    disks->BallBounce(c.x, c.y);
  }
  EXPECT_EQ(Match().objects[OBJECT_BAT_1].kind, 3);
  EXPECT_EQ(disks->GetDisksCleared(), 0);
  EXPECT_FALSE(disks->IsGameOverWaiting());
}
