// SimulatedRoundTest.cpp - a round's computer matches simulated ahead in waves: exactly the games that
// decide each match, each from a seed of its own match and number, found again by the score before it.
#include "SimulatedRound.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace
{
// A fake game whose winner follows from its seed alone.
struct SeedDecides
{
  std::vector<int> waves;  // the games of each call
  std::set<unsigned> seeds;
  void operator()(SimulatedGame* games, int count)
  {
    waves.push_back(count);
    for (int n = 0; n < count; ++n)
    {
      SimulatedGame& g = games[n];
      EXPECT_TRUE(seeds.insert(g.seed).second) << "a seed used twice";
      g.bWon = char((g.seed >> 7) & 1);
      g.pointsA = g.bWon ? 6 : 11;
      g.pointsB = g.bWon ? 11 : 6;
    }
  }
};
}  // namespace

TEST(SimulatedRound, EachMatchGetsTheGamesThatDecideItAndNoMore)
{
  const std::vector<RoundMatch> matches = {{0, 2, 3, 0, 0}, {2, 4, 5, 1, 0}, {4, 6, 7, 2, 2}, {6, 8, 9, 0, 3},
                                           {8, 10, 11, 0, 0}, {10, 12, 13, 0, 0}, {12, 14, 15, 0, 0}};
  SeedDecides fake;
  SimulatedRound round;
  round.Plan(matches, 3, 1234, [&](SimulatedGame* g, int n) { fake(g, n); });
  // The first wave: what each open match surely needs (3 + 2 + 1 + 3 x 3; the decided one none).
  ASSERT_FALSE(fake.waves.empty());
  EXPECT_EQ(fake.waves[0], 3 + 2 + 1 + 3 * 3);
  int games = 0;
  for (const RoundMatch& m : matches)
  {
    int a = m.gamesA, b = m.gamesB;
    while (a < 3 && b < 3)
    {
      const SimulatedGame* g = round.Find(m.key, m.personA, m.personB, a, b);
      ASSERT_NE(g, nullptr) << "match " << m.key << " at " << a << "-" << b;
      EXPECT_EQ(g->seed, SimulateGameSeed(1234, m.key, a + b));
      ++(g->bWon ? b : a);
      ++games;
    }
    // Nothing kept past the decision, nor for another pair of persons at the same place.
    EXPECT_EQ(round.Find(m.key, m.personA, m.personB, a, b), nullptr);
    EXPECT_EQ(round.Find(m.key, m.personB, m.personA, m.gamesA, m.gamesB), nullptr);
  }
  EXPECT_EQ(round.Kept(), games);
  int simulated = 0;
  for (int w : fake.waves)
    simulated += w;
  EXPECT_EQ(simulated, games);

  // The same round planned again with the same seed keeps the same games; another seed other ones.
  SimulatedRound same, other;
  SeedDecides fakeSame, fakeOther;
  same.Plan(matches, 3, 1234, [&](SimulatedGame* g, int n) { fakeSame(g, n); });
  other.Plan(matches, 3, 4321, [&](SimulatedGame* g, int n) { fakeOther(g, n); });
  EXPECT_EQ(fakeSame.seeds, fake.seeds);
  EXPECT_NE(fakeOther.seeds, fake.seeds);
  round.Clear();
  EXPECT_EQ(round.Kept(), 0);
}
