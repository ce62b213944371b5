// The scores' one rank order (EngScoreOrder.h) on its table of cases (ScoreOrderCases.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "EngScoreOrder.h"
#include "ScoreOrderCases.h"

TEST(EngScoreOrder, RanksTheTableInItsOrder)
{
  std::vector<EngScoreRank> ranks;
  for (const ScoreOrderCase& c : kScoreOrderCases)
    ranks.push_back({c.v1, c.v2, c.v3, c.v4, c.name});
  const std::vector<EngScoreRank> expected = ranks;
  for (size_t i = 0; i < ranks.size(); i++)
  {
    EXPECT_FALSE(EngScoreRanksBefore(ranks[i], ranks[i])) << i;
    for (size_t j = i + 1; j < ranks.size(); j++)
    {
      EXPECT_TRUE(EngScoreRanksBefore(ranks[i], ranks[j])) << i << " before " << j;
      EXPECT_FALSE(EngScoreRanksBefore(ranks[j], ranks[i])) << j << " after " << i;
    }
  }
  std::reverse(ranks.begin(), ranks.end());
  std::sort(ranks.begin(), ranks.end(), EngScoreRanksBefore);
  for (size_t i = 0; i < ranks.size(); i++)
    EXPECT_EQ(ranks[i].name, expected[i].name) << i;

  // The values alone: the name never decides, and equal values compare equal.
  EXPECT_EQ(EngScoreCompareValues({500, 2, 1, 3, "Al"}, {500, 2, 1, 3, "bob"}), 0);
  EXPECT_LT(EngScoreCompareValues({500, 1, 0, 0, "Zoe"}, {500, 2, 9, 9, "Al"}), 0);
  EXPECT_GT(EngScoreCompareValues({500, 2, 1, 2, "Al"}, {500, 2, 1, 3, "Zoe"}), 0);
}
