// The blocks wall with a seeded random source: level table and layout, hit search, awards with the
// run bonus and the force field, the block types, clearing a wall, lost balls and the specials.
#include <gtest/gtest.h>

#include "BlocksWall.h"
#include "EngRandom.h"

namespace
{
// A wall of the given level with every cell plain.
BlocksWall PlainWall(int level)
{
  BlocksWall wall;
  EngMiscSeedRand(1234);
  wall.Reset();
  wall.GoToLevel(level);
  for (int i = 0; i < wall.GetRows(); i++)
    for (int j = 0; j < wall.GetColumns(); j++)
      wall.Cell(i, j).type = BLOCKS_TYPE_PLAIN;
  wall.SetScore(0);
  return wall;
}
}  // namespace

TEST(BlocksWall, LevelTableAndLayout)
{
  const struct
  {
    int level, rows, columns;
  } cases[] = {{0, 2, 2}, {1, 1, 4}, {13, 2, 10}, {39, 5, 20}, {40, 6, 20}, {75, 6, 20}};
  for (const auto& c : cases)
  {
    int r, col;
    BlocksWall::GetLevelSize(c.level, &r, &col);
    EXPECT_EQ(r, c.rows) << c.level;
    EXPECT_EQ(col, c.columns) << c.level;
  }
  BlocksWall wall;
  EngMiscSeedRand(7);
  wall.Reset();
  EXPECT_EQ(wall.GetLives(), 3);
  ASSERT_EQ(wall.GetRows(), 2);
  EXPECT_FLOAT_EQ(wall.GetHalfWidth(), 0.7625f / 2);
  EXPECT_FLOAT_EQ(wall.GetHalfHeight(), 1.37f * 0.16f / 2);
  EXPECT_FLOAT_EQ(wall.Cell(0, 0).x, -0.38125f);
  EXPECT_FLOAT_EQ(wall.Cell(1, 1).x, 0.38125f);
  EXPECT_FLOAT_EQ(wall.Cell(1, 1).z, 4 * wall.GetHalfHeight());
  EXPECT_EQ(wall.GetNumPresent(), 4);
  // n / 3 cells take two hits, then n / 6 take three (6 x 20: 40 and 20).
  for (unsigned seed = 1; seed <= 3; seed++)
  {
    EngMiscSeedRand(seed);
    BlocksWall w;
    w.GoToLevel(40);
    int counts[BLOCKS_NUM_TYPES] = {};
    for (int i = 0; i < w.GetRows(); i++)
      for (int j = 0; j < w.GetColumns(); j++)
        counts[int(w.Cell(i, j).type)]++;
    EXPECT_EQ(counts[BLOCKS_TYPE_TWO_HITS], 40);
    EXPECT_EQ(counts[BLOCKS_TYPE_THREE_HITS], 20);
    EXPECT_EQ(counts[BLOCKS_TYPE_PLAIN], 60);
  }
}

TEST(BlocksWall, HitSearchUsesHalfOpenCells)
{
  BlocksWall wall = PlainWall(0);
  const float hw = wall.GetHalfWidth(), hh = wall.GetHalfHeight();
  int r, c;
  // The left edge of a cell belongs to it, its right edge to its neighbour.
  ASSERT_TRUE(wall.FindHitCell(0.0f, hh * 2, &r, &c));
  EXPECT_EQ(c, 1);
  ASSERT_TRUE(wall.FindHitCell(-0.7625f, hh * 2 - hh, &r, &c));
  EXPECT_EQ(r, 0);
  EXPECT_EQ(c, 0);
  EXPECT_FALSE(wall.FindHitCell(0.7625f, hh * 2, &r, &c));
  EXPECT_FALSE(wall.FindHitCell(0.1f, hh * 5, &r, &c));  // above the wall
  wall.Cell(0, 1).present = 0;
  EXPECT_FALSE(wall.FindHitCell(hw, hh * 2, &r, &c));
}

TEST(BlocksWall, AwardsRunBonusAndMisses)
{
  BlocksWall wall = PlainWall(1);  // one row of four
  ASSERT_EQ(wall.GetRows(), 1);
  wall.Cell(0, 3).type = BLOCKS_TYPE_THREE_HITS;
  wall.BallHitsWall(wall.Cell(0, 0).x, wall.Cell(0, 0).z, 0, 0);  // 50 + 0
  wall.BallHitsWall(wall.Cell(0, 1).x, wall.Cell(0, 1).z, 0, 0);  // 50 + 25
  wall.BallHitsWall(wall.Cell(0, 2).x, wall.Cell(0, 2).z, 0, 0);  // 50 + 50
  EXPECT_EQ(wall.GetScore(), 225);
  EXPECT_EQ(wall.GetRunBonus(), 75);
  // A miss resets the run bonus and costs 75, never below 0.
  wall.BallHitsWall(0.0f, 5.0f, 0, 0);
  EXPECT_EQ(wall.GetScore(), 150);
  EXPECT_EQ(wall.GetRunBonus(), 0);
  // A three-hit block: 25, 25, then 50 as a plain block; the last one clears the wall for 1000 more.
  const float x = wall.Cell(0, 3).x, z = wall.Cell(0, 3).z;
  wall.BallHitsWall(x, z, 0, 0);
  wall.BallHitsWall(x, z, 0, 0);
  EXPECT_EQ(wall.GetScore(), 150 + 25 + 50);
  EXPECT_EQ(wall.GetLevel(), 1);
  const BlocksHitResult last = wall.BallHitsWall(x, z, 0, 0);
  EXPECT_TRUE(last.cleared);
  EXPECT_EQ(wall.GetScore(), 225 + 50 + 50 + 1000);
  EXPECT_EQ(wall.GetLevel(), 2);
  EXPECT_EQ(wall.GetWallHitCountdown(), 12);
  EXPECT_EQ(wall.GetRunBonus(), 0);
  EXPECT_EQ(wall.GetNumPresent(), 6);
  wall.SetScore(30);
  wall.BallHitsWall(0.0f, 5.0f, 0, 0);
  EXPECT_EQ(wall.GetScore(), 0);
}

TEST(BlocksWall, ForceFieldTakesOffPoints)
{
  const struct
  {
    float value;
    int option;
    int points;
  } cases[] = {{0.0f, 0, 50}, {1.0f, 1, 44}, {1.0f, 2, 38}, {4.0f, 2, 38}, {0.4f, 2, 45}};
  for (const auto& c : cases)
  {
    BlocksWall wall = PlainWall(0);
    wall.AddPoints(50, c.value, c.option);
    EXPECT_EQ(wall.GetScore(), c.points) << c.value << " " << c.option;
  }
}

TEST(BlocksWall, SpecialBlocksAndLostBalls)
{
  BlocksWall wall = PlainWall(1);
  wall.Cell(0, 0).type = BLOCKS_TYPE_BONUS;
  wall.Cell(0, 1).type = BLOCKS_TYPE_LIFE;
  wall.Cell(0, 2).type = BLOCKS_TYPE_STOPPER;
  wall.TakeSounds();
  wall.BallHitsWall(wall.Cell(0, 0).x, wall.Cell(0, 0).z, 0, 0);
  EXPECT_EQ(wall.GetScore(), 2000);
  wall.BallHitsWall(wall.Cell(0, 1).x, wall.Cell(0, 1).z, 0, 0);
  EXPECT_EQ(wall.GetLives(), 4);
  const BlocksHitResult stop = wall.BallHitsWall(wall.Cell(0, 2).x, wall.Cell(0, 2).z, 0, 0);
  EXPECT_TRUE(stop.stopper);
  EXPECT_FALSE(wall.Cell(0, 2).present);
  EXPECT_EQ(wall.TakeSounds(), (std::vector<int>{BLOCKS_SOUND_BONUS, BLOCKS_SOUND_EXTRA_LIFE, BLOCKS_SOUND_STOPPER}));
  // A score crossing 10000 gives one life.
  wall.SetScore(9990);
  const BlocksHitResult life = wall.BallHitsWall(wall.Cell(0, 3).x, wall.Cell(0, 3).z, 0, 0);
  EXPECT_TRUE(life.extraLife);
  EXPECT_EQ(wall.GetLives(), 5);
  // A lost ball turns stoppers plain and costs a life; the last life ends the run.
  wall.Cell(1 - 1, 0).type = BLOCKS_TYPE_STOPPER;
  wall.Cell(0, 0).present = 1;
  EXPECT_FALSE(wall.BallLost());
  EXPECT_EQ(wall.Cell(0, 0).type, BLOCKS_TYPE_PLAIN);
  wall.SetLives(1);
  EXPECT_TRUE(wall.BallLost());
  EXPECT_EQ(wall.GetLives(), 0);
}

TEST(BlocksWall, SpecialsStepTurnsBlocksAndCountsDown)
{
  BlocksWall wall = PlainWall(40);  // 6 x 20
  ASSERT_EQ(wall.GetRows() * wall.GetColumns(), 120);
  EngMiscSeedRand(99);
  // Outside a rally nothing turns special.
  wall.SpecialsStep(false, true, 0.0f);
  int specials = 0;
  for (int step = 0; step < 30; step++)
  {
    wall.SpecialsStep(true, true, 0.0f);
    int stoppersNow = 0;
    for (int i = 0; i < 6; i++)
      for (int j = 0; j < 20; j++)
      {
        const BlocksCell& c = wall.Cell(i, j);
        if (c.type >= BLOCKS_TYPE_STOPPER)
        {
          specials++;
          EXPECT_GT(c.specialTimer, 0);
          EXPECT_LE(c.specialTimer, 14);
        }
        stoppersNow += c.type == BLOCKS_TYPE_STOPPER;
      }
    EXPECT_LE(stoppersNow, 2 * 6);  // at most two new a step, each living at most 6 steps
  }
  EXPECT_GT(specials, 0);
  // With the ball past half way into the player's half no stopper appears.
  BlocksWall calm = PlainWall(40);
  for (int step = 0; step < 20; step++)
    calm.SpecialsStep(true, true, -0.9f);
  for (int i = 0; i < 6; i++)
    for (int j = 0; j < 20; j++)
      EXPECT_NE(calm.Cell(i, j).type, BLOCKS_TYPE_STOPPER);
}

TEST(BlocksWall, BlocksSlideIntoGaps)
{
  BlocksWall wall = PlainWall(1);  // one row of four, touching
  wall.SlideBlocks(0.1f);
  for (int j = 0; j < 4; j++)
    EXPECT_EQ(wall.Cell(0, j).slide, 0);  // no room anywhere
  wall.Cell(0, 1).present = 0;
  const float x0 = wall.Cell(0, 0).x, x2 = wall.Cell(0, 2).x;
  wall.SlideBlocks(0.1f);
  EXPECT_EQ(wall.Cell(0, 0).slide, 1);
  EXPECT_FLOAT_EQ(wall.Cell(0, 0).x, x0 + 0.02f);
  EXPECT_EQ(wall.Cell(0, 2).slide, 255);
  EXPECT_FLOAT_EQ(wall.Cell(0, 2).x, x2 - 0.02f);
  // Sliding into each other turns them back.
  for (int k = 0; k < 40; k++)
    wall.SlideBlocks(0.1f);
  EXPECT_LT(wall.Cell(0, 0).x + wall.GetHalfWidth(), wall.Cell(0, 2).x - wall.GetHalfWidth() + 1e-4f);
}
