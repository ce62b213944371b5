// The disks game's rules: options and score sets, the hit factor, awards with their rounding and
// bonuses, and lives.
#include <gtest/gtest.h>

#include "DisksRules.h"

TEST(DisksRules, OptionsSetsAndDisksPerOpponent)
{
  EXPECT_FLOAT_EQ(DisksGetOption(3).radius, 0.16f);
  EXPECT_FLOAT_EQ(DisksGetOption(9).radius, 0.25f);
  EXPECT_EQ(DisksGetScoreSet(0, 0, 0), 1000u);
  EXPECT_EQ(DisksGetScoreSet(1, 2, 5), 1605u);
  EXPECT_EQ(DisksGetScoreSet(3, 3, 9), 2159u);
  EXPECT_EQ(DisksPerOpponent(0.66f), 5);
  EXPECT_EQ(DisksPerOpponent(0.5f), 4);
  EXPECT_EQ(DisksPerOpponent(0.32f), 3);
}

TEST(DisksRules, HitFactor)
{
  EXPECT_FLOAT_EQ(DisksHitFactor(0.25f, 0.25f, 0.0f), 1.0f);
  EXPECT_FLOAT_EQ(DisksHitFactor(0.0f, 0.25f, 0.0f), 1.5f);
  EXPECT_FLOAT_EQ(DisksHitFactor(0.0f, 0.25f, 1.37f + 2.74f), 1.5f * 1.5f);
  EXPECT_FLOAT_EQ(DisksHitFactor(0.0f, 0.25f, 20.0f), 3.0f);  // capped at twice
}

TEST(DisksRules, AwardPoints)
{
  const auto award = [](int points, float m, bool shot, int type, float ff, int ffOpt, int person, float diff,
                        int option) {
    DisksAward a;
    a.points = points;
    a.multiplier = m;
    a.shotBonus = shot;
    a.lastShotType = type;
    a.forceFieldValue = ff;
    a.forceFieldOption = ffOpt;
    a.opponentPerson = person;
    a.opponentDifficulty = diff;
    a.diskOption = option;
    return DisksAwardPoints(a);
  };
  EXPECT_EQ(award(50, 1.0f, true, 0, 0, 0, 40, 0, 0), 50);        // rim
  EXPECT_EQ(award(50, 1.5f, true, 0, 0, 0, 40, 0, 0), 75);        // centre
  EXPECT_EQ(award(50, 1.5f, true, 1, 0, 0, 40, 0, 0), 115);       // 75 x 1.5 = 112.5 -> 115
  EXPECT_EQ(award(50, 1.0f, true, 2, 0, 0, 40, 0, 1), 70);        // 60 x 1.2 = 72 -> 70
  EXPECT_EQ(award(50, 1.0f, true, 0, 0.5f, 2, 40, 0, 0), 25);     // 50 - 25
  EXPECT_EQ(award(50, 1.0f, true, 0, 0.5f, 1, 40, 0, 0), 40);     // 50 - 12.5 = 37.5 -> 40
  EXPECT_EQ(award(50, 1.0f, false, 1, 0.5f, 1, 40, 0, 0), 50);    // no shot bonus: type and field ignored
  EXPECT_EQ(award(250, 1.0f, false, 0, 0, 0, 16, 0.5f, 3), 700);  // 250 x 1.75 x 1.6
  EXPECT_EQ(award(-50, 0.0f, false, 0, 0, 0, 40, 0, 0), -50);
  EXPECT_EQ(award(-10, 1.0f, false, 0, 0, 0, 5, 0.2f, 2), -20);   // -10 x 1.3 x 1.4 = -18.2
}

TEST(DisksRules, ScoreAndExtraLives)
{
  DisksScore s;
  s.Add(-50);
  EXPECT_EQ(s.score, 0);
  // Two marks crossed by one award give one life; the next award brings the second.
  EXPECT_TRUE(s.Add(20500));
  EXPECT_EQ(s.lives, 4);
  EXPECT_EQ(s.extraLifeMark, 10000);
  EXPECT_TRUE(s.Add(5));
  EXPECT_EQ(s.lives, 5);
  EXPECT_FALSE(s.Add(5));
}
