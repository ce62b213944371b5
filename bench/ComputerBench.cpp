// ComputerBench.cpp - the computer opponent's costs: one simulated 11-point game between two computer
// persons on one core (leagues and tournaments simulate many, side by side on the cores; the aim is under
// 10 ms between middle persons, 9 and 9, and under 60 ms between the two best, 17 and 32), one shot decision (choosing a return from the grid and
// computing its velocities: inside one game tick; the aim is under 20 microseconds) for a ball met at
// a usual height and for a low one that is lifted, and one serve choice. Run from the build folder:
// the generated data is read from Data/Main.
#include "BenchMatch.h"
#include "ComputerBat.h"
#include "ComputerData.h"
#include "ComputerPowerSearch.h"
#include "ComputerServices.h"
#include "ComputerShots.h"
#include "EngRandom.h"
#include "MatchStep.h"
#include "Play.h"
#include "SimulatedMatch.h"

#include <benchmark/benchmark.h>


namespace
{
bool LoadData() { return BenchLoadComputerData(); }

using Match = BenchMatch;

void BM_SimulatedGame(benchmark::State& state)
{
  if (!LoadData())
  {
    state.SkipWithError("no computer data (run from the build folder)");
    return;
  }
  BenchLabelComputerPath(state);
  Match m;
  // The game's own generator and the search's remembered speeds: each run starts from the same state.
  EngMiscSeedRand(5);
  ComputerPowerSearchReset();
  const char a = char(state.range(0)), b = char(state.range(1));
  int points = 0, games = 0;
  for (auto _ : state)
  {
    int pa = 0, pb = 0;
    char bWon = 0;
    SimulateComputerMatch(&m.game, a, b, &pa, &pb, &bWon, nullptr);
    points += pa + pb;
    ++games;
  }
  state.counters["points"] = double(points) / double(games);
}
BENCHMARK(BM_SimulatedGame)->Args({2, 16})->Args({9, 9})->Args({17, 32})->Unit(benchmark::kMillisecond);

void BM_ShotDecision(benchmark::State& state)
{
  if (!LoadData())
  {
    state.SkipWithError("no computer data (run from the build folder)");
    return;
  }
  BenchLabelComputerPath(state);
  Match m;
  m.game.objects[OBJECT_BAT_0].kind = 9;
  m.game.objects[OBJECT_BAT_1].kind = 16;
  m.game.objects[OBJECT_BAT_0].position = {0.2f, -1.8f, 0.2f};
  m.game.objects[OBJECT_BAT_1].position = {-0.1f, 1.9f, 0.2f};
  m.game.vars.computer[0] = m.game.vars.computer[1] = 1;
  // The game's own generator and the search's remembered speeds: each run starts from the same state.
  EngMiscSeedRand(5);
  ComputerPowerSearchReset();
  ComputerResetForPoint(&m.game, 0);
  // The ball is met at this height (cm): a low one is lifted over the net.
  const float z = float(state.range(0)) * 0.01f;
  for (auto _ : state)
  {
    m.computer.playType[1] = 0;
    m.computer.classPosition[1][0] = {-0.3f, 1.9f, z};
    m.computer.classVelocity[1][0] = {0.4f, 5.5f, -0.5f};
    m.computer.classHeight[1][0] = z;
    ComputerGPlayGetShotToPlay(&m.game, 1);
    ComputerCalcShot(&m.game, 1);
    benchmark::DoNotOptimize(m.computer.shot[1].shotVelocity);
  }
}
BENCHMARK(BM_ShotDecision)->Arg(24)->Arg(-5)->Unit(benchmark::kMicrosecond);

void BM_ServeChoice(benchmark::State& state)
{
  if (!LoadData())
  {
    state.SkipWithError("no computer data (run from the build folder)");
    return;
  }
  BenchLabelComputerPath(state);
  Match m;
  m.game.objects[OBJECT_BAT_1].kind = 20;
  m.game.objects[OBJECT_BAT_1].position = {0.0f, 1.6f, 0.2f};
  // The game's own generator and the search's remembered speeds: each run starts from the same state.
  EngMiscSeedRand(5);
  ComputerPowerSearchReset();
  for (auto _ : state)
  {
    ComputerChooseServe(&m.game, 1);
    ComputerCalcServe(&m.game, 1);
    benchmark::DoNotOptimize(m.computer.shot[1].shotVelocity);
  }
}
BENCHMARK(BM_ServeChoice)->Unit(benchmark::kMicrosecond);
}  // namespace
