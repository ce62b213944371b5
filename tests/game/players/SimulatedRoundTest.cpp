// SimulatedRoundTest.cpp - a round's computer matches simulated ahead in one batch: exactly the games that
// decide each match, each from a seed of its own match and number, found again by the score before it,
// whether the simulator plays every game, one at a time as the gate asks, or some ahead of their turn.
#include "SimulatedRound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace
{
// The winner of a fake game follows from its seed alone.
char SeedWinner(unsigned seed) { return char((seed >> 7) & 1); }

void PlayFake(SimulatedGame& g)
{
  g.bWon = SeedWinner(g.seed);
  g.pointsA = g.bWon ? 6 : 11;
  g.pointsB = g.bWon ? 11 : 6;
}

// How the fake simulator takes the games.
enum class Taking
{
  Everything,  // every game played, the gate ignored
  OneWorker,   // in order, each asked for and reported, as a single worker does
  FirstHeld,   // the first four taken at once and still running while the others are taken in order
};

struct FakeSimulator
{
  Taking taking = Taking::OneWorker;
  int calls = 0;
  std::vector<unsigned> order;  // the seeds handed over, in their order
  std::set<unsigned> played;

  void operator()(SimulatedGame* games, int count, SimulatedGamesGate* gate)
  {
    ++calls;
    for (int n = 0; n < count; ++n)
      order.push_back(games[n].seed);
    const int held = taking == Taking::FirstHeld ? std::min(4, count) : 0;
    for (int n = 0; n < held; ++n)
      EXPECT_TRUE(gate->Wanted(n)) << "nothing played yet: game " << n;
    for (int n = held; n < count; ++n)
    {
      if (taking != Taking::Everything && !gate->Wanted(n))
        continue;
      Play(games, n, gate);
    }
    for (int n = 0; n < held; ++n)
      Play(games, n, gate);
  }
  void Play(SimulatedGame* games, int n, SimulatedGamesGate* gate)
  {
    EXPECT_TRUE(played.insert(games[n].seed).second) << "a game played twice";
    PlayFake(games[n]);
    if (taking != Taking::Everything)
      gate->Played(n);
  }
};
}  // namespace

// Every match at every open score, for best of 1, 3 and 5, and one decided match: each match keeps the
// games it plays at its turn up to the deciding one, whatever the simulator played ahead; one worker
// plays no game past a match's deciding one.
TEST(SimulatedRound, KeepsTheGamesThatDecideEachMatchFromOneBatch)
{
  for (int gamesToWin : {1, 2, 3})
    for (Taking taking : {Taking::Everything, Taking::OneWorker, Taking::FirstHeld})
      for (unsigned roundSeed : {1234u, 98765u})
      {
        SCOPED_TRACE(testing::Message() << "best of " << 2 * gamesToWin - 1 << ", taking " << int(taking)
                                        << ", seed " << roundSeed);
        std::vector<RoundMatch> matches;
        for (int a = 0; a < gamesToWin; ++a)
          for (int b = 0; b < gamesToWin; ++b)
            matches.push_back({10 * int(matches.size()), char(2 + matches.size()), char(20 + matches.size()), a, b});
        matches.push_back({999, 3, 4, 0, gamesToWin});
        // Where each game of the batch stands: its match and number.
        std::map<unsigned, std::pair<size_t, int>> place;
        int possible = 0, sure = 0;
        for (size_t m = 0; m + 1 < matches.size(); ++m)
        {
          const int played = matches[m].gamesA + matches[m].gamesB;
          for (int number = played; number < 2 * gamesToWin - 1; ++number)
            place[SimulateGameSeed(roundSeed, matches[m].key, number)] = {m, number};
          possible += 2 * gamesToWin - 1 - played;
          sure += gamesToWin - std::max(matches[m].gamesA, matches[m].gamesB);
        }

        FakeSimulator fake;
        fake.taking = taking;
        SimulatedRound round;
        round.Plan(matches, gamesToWin, roundSeed, [&](SimulatedGame* g, int n, SimulatedGamesGate* gate) {
          fake(g, n, gate);
        });
        ASSERT_EQ(fake.calls, 1);
        // Every game a match may still need, once: the sure ones first, then the others by number.
        ASSERT_EQ(int(fake.order.size()), possible);
        std::set<unsigned> handed;
        int lastNumber = 0;
        for (int n = 0; n < possible; ++n)
        {
          ASSERT_TRUE(place.count(fake.order[size_t(n)])) << "game " << n << " is no game of the round";
          EXPECT_TRUE(handed.insert(fake.order[size_t(n)]).second) << "game " << n << " handed over twice";
          const auto [m, number] = place[fake.order[size_t(n)]];
          const int surely = matches[m].gamesA + matches[m].gamesB + gamesToWin -
                             std::max(matches[m].gamesA, matches[m].gamesB);
          EXPECT_EQ(number < surely, n < sure) << "game " << n;
          if (n >= sure)
          {
            EXPECT_GE(number, lastNumber) << "game " << n;
            lastNumber = number;
          }
        }

        // The games each match plays at its turn, found by the score before them.
        int decisive = 0;
        for (const RoundMatch& m : matches)
        {
          int a = m.gamesA, b = m.gamesB;
          while (a < gamesToWin && b < gamesToWin)
          {
            const SimulatedGame* g = round.Find(m.key, m.personA, m.personB, a, b);
            ASSERT_NE(g, nullptr) << "match " << m.key << " at " << a << "-" << b;
            EXPECT_EQ(g->seed, SimulateGameSeed(roundSeed, m.key, a + b));
            EXPECT_TRUE(fake.played.count(g->seed));
            EXPECT_EQ(g->bWon, SeedWinner(g->seed));
            ++(g->bWon ? b : a);
            ++decisive;
          }
          // Nothing kept past the decision, nor for another pair of persons at the same place.
          EXPECT_EQ(round.Find(m.key, m.personA, m.personB, a, b), nullptr);
          EXPECT_EQ(round.Find(m.key, m.personB, m.personA, m.gamesA, m.gamesB), nullptr);
        }
        EXPECT_EQ(round.Kept(), decisive);
        if (taking == Taking::OneWorker)
          EXPECT_EQ(int(fake.played.size()), decisive) << "a game past a match's deciding one was played";
        else
          EXPECT_GE(int(fake.played.size()), decisive);
        round.Clear();
        EXPECT_EQ(round.Kept(), 0);
      }
}

// A game is not wanted once the games of its match played before it give one side the match, even while
// an earlier one is still running: A's wins in games 2 to 4 end a best of 5 at 3-0 or 3-1.
TEST(SimulatedRound, AGameDecidedByTheGamesPlayedBeforeItIsSkipped)
{
  // Seeds whose fake winner is A for games 2 to 4 of match 0.
  unsigned roundSeed = 0;
  while (SeedWinner(SimulateGameSeed(roundSeed, 0, 1)) || SeedWinner(SimulateGameSeed(roundSeed, 0, 2)) ||
         SeedWinner(SimulateGameSeed(roundSeed, 0, 3)))
    ++roundSeed;
  std::vector<bool> wanted;
  SimulatedRound round;
  round.Plan({{0, 2, 3, 0, 0}}, 3, roundSeed, [&](SimulatedGame* g, int n, SimulatedGamesGate* gate) {
    ASSERT_EQ(n, 5);
    // The first game still running while the others are taken.
    EXPECT_TRUE(gate->Wanted(0));
    for (int i = 1; i < n; ++i)
    {
      wanted.push_back(gate->Wanted(i));
      if (wanted.back())
      {
        PlayFake(g[i]);
        gate->Played(i);
      }
    }
    PlayFake(g[0]);
    gate->Played(0);
  });
  EXPECT_EQ(wanted, (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(round.Kept(), SeedWinner(SimulateGameSeed(roundSeed, 0, 0)) ? 4 : 3);
}
