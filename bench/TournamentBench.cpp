// TournamentBench.cpp - one first round of a tournament: the computer persons' matches (best of 5)
// simulated side by side on worker threads when the first is due (SimulateComputerGames), then shown
// game by game as the bracket screen's ticks play them, the player's own match counted as won. Wall
// time: the player waits for the round.
// A 16-player round is 7 computer matches, a 32-player round 15. Run from the build folder: the
// generated data is read from Data/Main.
#include "BenchMatch.h"
#include "ComputerData.h"
#include "ComputerPowerSearch.h"
#include "ComputerServices.h"
#include "EngRandom.h"
#include "Play.h"
#include "SimulatedMatch.h"
#include "Tournament.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace
{
// The whole process's CPU time so far (every thread's), in seconds.
double ProcessCpuSeconds()
{
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

bool LoadData()
{
  return BenchLoadComputerData();
}

// The round's gate, counting the games played and their points (the ones played ahead of their turn
// and then dropped too). Called under the workers' gate lock, one at a time.
struct CountingGate : SimulatedGamesGate
{
  SimulatedGamesGate* round = nullptr;
  const SimulatedGame* games = nullptr;
  long long played = 0, points = 0;

  bool Wanted(int n) override { return round->Wanted(n); }
  void Played(int n) override
  {
    ++played;
    points += games[n].pointsA + games[n].pointsB;
    round->Played(n);
  }
};

// The tournament's host on a match context of its own: the games are the real simulation.
struct BenchHost : TournamentHost, BenchMatch
{
  CountingGate counted;

  const char* UserName() override { return "Bench"; }
  int threads = 0;  // 0: one a core
  void SimulateGames(SimulatedGame* games, int count, SimulatedGamesGate* gate) override
  {
    counted.round = gate;
    counted.games = games;
    SimulateComputerGames(&game, games, count, threads, &counted);
  }
  void SaveMatchState(SavedMatchState*) override {}
  bool RestoreMatchState(const SavedMatchState&) override { return true; }
  bool MatchPaused() override { return false; }
  void SetMatchPaused(bool) override {}
  int GameState() override { return GAME_STATE_NONE; }
  int GameType() override { return GAME_TYPE_TOURNAMENT; }
  void SetGameType(int) override {}
  void ApplyGameSpeed() override {}
  void ReplayInitForNewMatch() override {}
  EngUInt32 CurrentScreen() override { return 0; }
  void GoToScreen(EngUInt32) override {}
};

void BM_TournamentRound(benchmark::State& state)
{
  if (!LoadData())
  {
    state.SkipWithError("no computer data (run from the build folder)");
    return;
  }
  BenchHost host;
  host.threads = int(state.range(1));
  TournamentSetHost(&host);
  EngMiscSeedRand(5);
  ComputerPowerSearchReset();
  TournamentData& r = TournamentRecord();
  int rounds = 0;
  double cpu = 0.0;
  for (auto _ : state)
  {
    state.PauseTiming();
    TournamentReset();
    r.gamesPerMatch = 5;
    TournamentSetupNew();
    r.playersOption = static_cast<EngUInt8>(state.range(0));
    TournamentSetupSize();
    r.viewTop = r.viewPositions - 1;
    r.currentLevel = r.levels - 1;
    const double cpuBefore = ProcessCpuSeconds();
    state.ResumeTiming();
    const int level = r.currentLevel;
    while (r.currentLevel == level)
    {
      if (TournamentCanStartMatch())
      {
        // The player's match: three games won, then settled as the match screen does.
        for (int game = 0; game < 3; ++game)
        {
          TournamentGamesStart();
          TournamentGameOver(0, false);
        }
        TournamentGameOver(0, true);
      }
      else
        TournamentGamesTick();
    }
    state.PauseTiming();
    cpu += ProcessCpuSeconds() - cpuBefore;
    state.ResumeTiming();
    ++rounds;
  }
  state.counters["points/round"] = double(host.counted.points) / double(rounds);
  state.counters["games/round"] = double(host.counted.played) / double(rounds);
  BenchLabelComputerPath(state);
  // Every thread's CPU a round: on a machine whose cores are busy with other work the wall time shows
  // the machine; this shows the round's own work (over n free cores its wall time is at least this / n).
  state.counters["CPU ms/round"] = cpu * 1000.0 / double(rounds);
  TournamentSetHost(nullptr);
  TournamentReset();
}
// Arguments: the players option (0: 16 players, 2: 32) and the worker threads (0: one a core).
BENCHMARK(BM_TournamentRound)
  ->Args({0, 0})
  ->Args({2, 0})
  ->Args({0, 1})
  ->Args({0, 4})
  ->Args({2, 4})
  ->Unit(benchmark::kMillisecond)
  ->UseRealTime();
}  // namespace
