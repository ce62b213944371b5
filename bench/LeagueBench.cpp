// LeagueBench.cpp - one round of a league of six computer persons: the three matches (best of 3) in
// which every person plays once, each game played off screen by the computer opponent as the fixture
// list plays them (LeagueTick), with the results, table order and fixture list kept up to date. Run from
// the build folder: the generated data is read from Data/Main.
#include "BenchMatch.h"
#include "ComputerData.h"
#include "ComputerPowerSearch.h"
#include "ComputerServices.h"
#include "EngRandom.h"
#include "League.h"
#include "Play.h"
#include "SimulatedMatch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>

namespace
{
// A game context with the computer wired in, for the simulated games.
using LeagueMatchContext = BenchMatch;

LeagueMatchContext* g_context = nullptr;

void SimulateOnContext(SimulatedGame* games, int count, SimulatedGamesGate* gate)
{
  SimulateComputerGames(&g_context->game, games, count, 0, gate);
}

void BM_LeagueRound(benchmark::State& state)
{
  if (!BenchLoadComputerData())
  {
    state.SkipWithError("no computer data (run from the build folder)");
    return;
  }
  LeagueMatchContext context;
  g_context = &context;
  LeagueSetSimulator(&SimulateOnContext);
  EngMiscSeedRand(7);
  ComputerPowerSearchReset();
  int games = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    LeagueResetVariables();
    LeagueHeader& h = League().header;
    std::fill(std::begin(h.candidates), std::end(h.candidates), EngUInt8(0));
    for (int c = 1; c <= 6; ++c)
      h.candidates[c] = 1;
    h.legs = 1;
    h.gamesPerMatch = 3;
    LeagueInitLeague();
    state.ResumeTiming();
    while (h.currentMatch < 3)
    {
      LeagueTick();
      ++games;
    }
  }
  state.counters["ticks"] = double(games) / double(state.iterations());
  BenchLabelComputerPath(state);
  LeagueSetSimulator(nullptr);
  g_context = nullptr;
}
BENCHMARK(BM_LeagueRound)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
