// SimulatedMatchTest.cpp - games between computer persons played off screen: legal scores, the stronger
// person winning most, the live match untouched, the tick cap, the play multipliers, and a round's games
// on worker threads (the same for any number, a gate skipping games).
#include "ComputerTestFixture.h"
#include "EngRandom.h"
#include "SavedMatchState.h"
#include "TestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>
#include <string>
#include <thread>
#include <vector>

namespace
{
bool LegalGameScore(int a, int b)
{
  const int winner = std::max(a, b), loser = std::min(a, b);
  return (winner == 11 && loser <= 9) || (loser >= 10 && winner == loser + 2);
}

struct ProgressServices : ComputerServices
{
  std::vector<std::string> shown;
  void ShowSimulationProgress(MWinButton*, const char* first, const char* second) override
  {
    shown.push_back(std::string(first) + " | " + second);
  }
};

struct SimulationFixture : ComputerMatchFixture
{
  ProgressServices progress;

  SimulationFixture()
  {
    progress.Install(&game);
    game.tickRate = 60.0f;
    game.tickTime = 1.0f / 60.0f;
    game.gameSpeed = 0.57f;
    game.scaledTickDt = game.tickTime * game.gameSpeed;
  }

  // A live match of two humans in the middle of a rally, as a league match paused by the player.
  void LiveMatch()
  {
    StartMatch(0, 1);
    Vars().points[0] = 4;
    Vars().points[1] = 7;
    Vars().phase = MATCH_PHASE_RALLY;
    Object ball = *game.Ball();
    ball.position = {0.1f, -1.6f, 0.25f};
    ball.velocity = {0.3f, 6.0f, 1.5f};
    play.BallPathSet(&ball, BALL_PATH_RALLY, 0);
    for (int t = 0; t < 12; ++t)
      play.BallPathSetCurrentFrame(0, 1);
    computer.readyPosition[1] = {0.3f, 1.9f, 0.2f};
  }
};

TEST_F(SimulationFixture, GamesEndWithLegalScoresAndTheStrongerWinsMost)
{
  struct
  {
    int a, b;
    bool bStronger;
  } pairs[] = {{2, 16, true}, {16, 2, false}, {17, 32, true}};
  SimulateSetRandomPlayMults();
  TestClearLog();
  for (const auto& pair : pairs)
  {
    int strongerWins = 0;
    for (int n = 0; n < 50; ++n)
    {
      int a = -1, b = -1;
      char bWon = 0;
      SimulateComputerMatch(&game, char(pair.a), char(pair.b), &a, &b, &bWon, nullptr);
      EXPECT_TRUE(LegalGameScore(a, b)) << pair.a << " vs " << pair.b << ": " << a << "-" << b;
      EXPECT_EQ(bWon, b >= a);
      strongerWins += (bWon != 0) == pair.bStronger;
    }
    EXPECT_GT(strongerWins, 35) << pair.a << " vs " << pair.b;
  }
  // Every shot was chosen from a play type the look-ahead set, even for a ball the bat could not reach.
  EXPECT_FALSE(TestLogContains("Play Type not setup"));
}

TEST_F(SimulationFixture, TheLiveMatchIsRestoredExactly)
{
  LiveMatch();
  SavedMatchState before{}, after{};
  game.SaveMatchState(&before);
  const Object ball = *game.Ball();
  const MatchInfo info = game.info;
  const int frames = Header().frameCount;
  const float rate = game.tickRate, dt = game.scaledTickDt;

  int a, b;
  char bWon;
  SimulateComputerMatch(&game, 5, 9, &a, &b, &bWon, nullptr);

  game.SaveMatchState(&after);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_EQ(std::memcmp(game.Ball(), &ball, sizeof ball), 0);
  EXPECT_STREQ(game.info.player1Name, info.player1Name);
  EXPECT_EQ(Header().frameCount, frames);
  EXPECT_EQ(game.tickRate, rate);
  EXPECT_EQ(game.scaledTickDt, dt);
  EXPECT_EQ(game.gameType, GAME_TYPE_DEMO);
  EXPECT_EQ(game.simulating, 0);
  EXPECT_EQ(game.objects[OBJECT_BAT_1].kind, 1);
}

TEST_F(SimulationFixture, ProgressIsShownAfterEveryPoint)
{
  int a, b;
  char bWon;
  SimulateComputerMatch(&game, 3, 4, &a, &b, &bWon, reinterpret_cast<MWinButton*>(&progress));
  ASSERT_EQ(int(progress.shown.size()), a + b);
  char last[128];
  snprintf(last, sizeof last, "%.15s %02d | %.15s %02d", PeopleGet(3).name, a, PeopleGet(4).name, b);
  EXPECT_EQ(progress.shown.back(), last);

  // Without a progress button nothing is shown.
  progress.shown.clear();
  SimulateComputerMatch(&game, 3, 4, &a, &b, &bWon, nullptr);
  EXPECT_TRUE(progress.shown.empty());
}

// A server whose serve never comes: the game cannot end by itself.
struct StuckServices : ComputerServices
{
  char ComputerServeTick(char) override { return 0; }
};

TEST_F(SimulationFixture, TheTickCapOrAStopEndsAStuckGame)
{
  StuckServices stuck;
  stuck.Install(&game);
  int a = -1, b = -1;
  char bWon = 0;
  TestClearLog();
  SimulateComputerMatch(&game, 2, 3, &a, &b, &bWon, nullptr, 5000);
  EXPECT_TRUE(TestLogContains("Simulated match stopped after 5000 ticks at 0 - 0"));
  // A game stopped from outside ends at its next tick, with nothing logged.
  const std::atomic<bool> stop{true};
  a = b = -1;
  TestClearLog();
  SimulateComputerMatch(&game, 2, 3, &a, &b, &bWon, nullptr, 5000, &stop);
  EXPECT_EQ(a + b, 0);
  EXPECT_FALSE(TestLogContains("Simulated match stopped"));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(bWon, 1);  // equal points give B the game
  EXPECT_EQ(game.simulating, 0);
}

// The live game's answers that reach a simulated game: here a game of 5 points.
struct ShortGameOptions : MatchOptions
{
  int PointsPerGame() override { return 5; }
};

TEST_F(SimulationFixture, ARoundsGamesAreTheSameWhateverTheNumberOfThreads)
{
  ShortGameOptions shortGames;
  MatchServicesInstall(&game, {.options = &shortGames});
  LiveMatch();
  SavedMatchState before{}, after{};
  game.SaveMatchState(&before);
  const std::pair<int, int> pairs[] = {{2, 16}, {16, 2}, {5, 9}, {17, 32}, {9, 9}, {3, 4}, {20, 21}, {31, 32}, {9, 9}};
  std::vector<SimulatedGame> round;
  for (int n = 0; n < int(std::size(pairs)); ++n)
  {
    SimulatedGame g;
    g.personA = char(pairs[n].first);
    g.personB = char(pairs[n].second);
    g.seed = SimulateGameSeed(77, n, 0);
    round.push_back(g);
  }
  EngMiscSeedRand(5);
  const int expectedDraw = EngMiscRand();
  std::vector<SimulatedGame> first;
  for (int threads : {1, 2, 8})
  {
    std::vector<SimulatedGame> games = round;
    EngMiscSeedRand(5);
    SimulateComputerGames(&game, games.data(), int(games.size()), threads);
    EXPECT_EQ(EngMiscRand(), expectedDraw) << "the caller's random numbers are its own";
    for (const SimulatedGame& g : games)
    {
      const int winner = std::max(g.pointsA, g.pointsB), loser = std::min(g.pointsA, g.pointsB);
      EXPECT_TRUE((winner == 5 && loser <= 3) || (loser >= 4 && winner == loser + 2))
        << int(g.personA) << " vs " << int(g.personB) << ": " << g.pointsA << "-" << g.pointsB;
      EXPECT_EQ(g.bWon, g.pointsB >= g.pointsA);
    }
    if (first.empty())
      first = games;
    for (size_t n = 0; n < games.size(); ++n)
      EXPECT_TRUE(games[n].pointsA == first[n].pointsA && games[n].pointsB == first[n].pointsB &&
                  games[n].bWon == first[n].bWon)
        << threads << " threads, game " << n << ": " << games[n].pointsA << "-" << games[n].pointsB << " against "
        << first[n].pointsA << "-" << first[n].pointsB;
  }
  // The same pair with other seeds plays other games: the two games of 9 against 9 differ in their seeds
  // alone, so all their points being equal in every game would say the seed is not used.
  std::vector<SimulatedGame> again = round;
  for (SimulatedGame& g : again)
    g.seed = SimulateGameSeed(78, 0, 0) + unsigned(&g - again.data());
  SimulateComputerGames(&game, again.data(), int(again.size()), 4);
  int same = 0;
  for (size_t n = 0; n < again.size(); ++n)
    same += again[n].pointsA == first[n].pointsA && again[n].pointsB == first[n].pointsB;
  EXPECT_LT(same, int(again.size()));

  // With a gate: the games it refuses are left as they were, the others play as without it, each
  // reported once with its results filled in, and never two workers in the gate at once.
  struct EvenGamesGate : SimulatedGamesGate
  {
    const SimulatedGame* games = nullptr;
    std::atomic<int> inside{0};
    bool overlapped = false;
    std::vector<int> played;
    void Enter()
    {
      overlapped |= inside++ != 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    bool Wanted(int n) override
    {
      Enter();
      --inside;
      return n % 2 == 0;
    }
    void Played(int n) override
    {
      Enter();
      EXPECT_GT(games[n].pointsA + games[n].pointsB, 0) << "game " << n << " reported before its results";
      played.push_back(n);
      --inside;
    }
  };
  std::vector<SimulatedGame> gated = round;
  EvenGamesGate gate;
  gate.games = gated.data();
  SimulateComputerGames(&game, gated.data(), int(gated.size()), 4, &gate);
  EXPECT_FALSE(gate.overlapped);
  std::sort(gate.played.begin(), gate.played.end());
  EXPECT_EQ(gate.played, (std::vector<int>{0, 2, 4, 6, 8}));
  for (size_t n = 0; n < gated.size(); ++n)
    if (n % 2)
      EXPECT_TRUE(gated[n].pointsA == 0 && gated[n].pointsB == 0 && gated[n].bWon == 0) << "game " << n;
    else
      EXPECT_TRUE(gated[n].pointsA == first[n].pointsA && gated[n].pointsB == first[n].pointsB) << "game " << n;

  // A gate that wants no game once one is played: the first to end is kept, the others running then are
  // stopped and the rest skipped, all left as they were.
  struct FirstOnlyGate : SimulatedGamesGate
  {
    std::vector<int> played;
    bool Wanted(int) override { return played.empty(); }
    void Played(int n) override { played.push_back(n); }
  };
  std::vector<SimulatedGame> firstOnly = round;
  FirstOnlyGate onlyOne;
  SimulateComputerGames(&game, firstOnly.data(), int(firstOnly.size()), 4, &onlyOne);
  ASSERT_EQ(onlyOne.played.size(), 1u);
  for (size_t n = 0; n < firstOnly.size(); ++n)
    if (int(n) == onlyOne.played[0])
      EXPECT_TRUE(firstOnly[n].pointsA == first[n].pointsA && firstOnly[n].pointsB == first[n].pointsB);
    else
      EXPECT_TRUE(firstOnly[n].pointsA == 0 && firstOnly[n].pointsB == 0 && firstOnly[n].bWon == 0) << "game " << n;
  game.SaveMatchState(&after);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

// A round's workers: one a CPU the process may run on (a taskset or a container's cpuset, not the
// machine's cores), or the count the environment names; one CPU gives one worker.
TEST(SimulateThreadCount, FollowsTheAllowedCpusOrTheEnvironment)
{
  const TestKeptCpusAndVariable kept("ZORVIK_SIMULATION_THREADS");
  ASSERT_FALSE(kept.Cpus().empty());
  unsetenv("ZORVIK_SIMULATION_THREADS");
  EXPECT_EQ(SimulateThreadCount(), std::min(int(kept.Cpus().size()), 64));
  ASSERT_TRUE(kept.LimitTo(1));
  EXPECT_EQ(SimulateThreadCount(), 1);
  setenv("ZORVIK_SIMULATION_THREADS", "3", 1);
  EXPECT_EQ(SimulateThreadCount(), 3);
}

TEST_F(SimulationFixture, PlayMultipliers)
{
  float v = 0.8f;
  SimulateSetRandomPlayMults();
  SimulateGetCompPlayMult(&game, 0, &v);
  EXPECT_EQ(v, 0.8f);  // not simulating: unchanged

  game.simulating = 1;
  SimulateResetPlayMults();
  SimulateGetCompPlayMult(&game, 1, &v);
  EXPECT_EQ(v, 0.8f);  // multiplier 1: unchanged
  float speed = 0.02f;
  SimulateApplySpeedMult(&game, 1, &speed);
  EXPECT_EQ(speed, 0.02f);

  EngMiscSeedRand(3);
  for (int n = 0; n < 50; ++n)
  {
    SimulateSetRandomPlayMults();
    float value = 0.9f, s = 1.0f;
    SimulateGetCompPlayMult(&game, 0, &value);
    SimulateApplySpeedMult(&game, 1, &s);
    EXPECT_GE(value, 0.9f * 0.666f - 1e-5f);
    EXPECT_LE(value, 1.0f);
    EXPECT_GE(s, 0.75f);
    EXPECT_LE(s, 1.333f);
  }
  TestClearLog();
  float outside = 1.5f;
  SimulateGetCompPlayMult(&game, 0, &outside);
  EXPECT_EQ(outside, 1.5f);
  EXPECT_TRUE(TestLogContains("Incoming value not in range 0 to 1"));
  game.simulating = 0;
  SimulateResetPlayMults();
}
}  // namespace
