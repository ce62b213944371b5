// BallPathBench.cpp - how long a struck ball's whole flight takes to simulate (the host's BallPathSet)
// and to rebuild from its header (a network guest). A hit simulates its path inside one game tick;
// the aim is under 7 microseconds for a rally shot of about 900 frames (each frame's step waits on the
// last: its speed goes through a subtraction, a multiplication and a subtraction in turn, about 12
// processor cycles a frame whatever else the frame does).
#include "BallPathFromPeer.h"
#include "Play.h"

#include <benchmark/benchmark.h>

namespace
{
// A topspin return from player 0 that lands deep on player 1's half and runs out to the floor.
Object RallyShot()
{
  Object start;
  start.position = {0.15f, -1.6f, 0.25f};
  start.velocity = {-0.3f, 6.0f, 1.2f};
  start.spin = {2.0f, -5.0f, -10.0f};
  return start;
}

void BM_BallPathSetRallyShot(benchmark::State& state)
{
  MatchContext game;
  Play play(&game);
  game.play = &play;
  game.gameState = GAME_STATE_MATCH;
  const Object start = RallyShot();
  for (auto _ : state)
  {
    play.BallPathSet(&start, BALL_PATH_RALLY, 0);
    benchmark::DoNotOptimize(play.path->header.frameCount);
    benchmark::ClobberMemory();
  }
  state.counters["frames"] = double(play.path->header.frameCount);
}
BENCHMARK(BM_BallPathSetRallyShot)->Unit(benchmark::kMicrosecond);

void BM_BallPathSetFromHeader(benchmark::State& state)
{
  MatchContext host, guest;
  Play hostPlay(&host), guestPlay(&guest);
  host.play = &hostPlay;
  guest.play = &guestPlay;
  const Object start = RallyShot();
  hostPlay.BallPathSet(&start, BALL_PATH_RALLY, 0);
  const BallPathHeader header = hostPlay.path->header;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(BallPathSetFromHeader(guestPlay, &header));
    benchmark::ClobberMemory();
  }
  state.counters["frames"] = double(header.frameCount);
}
BENCHMARK(BM_BallPathSetFromHeader)->Unit(benchmark::kMicrosecond);
}  // namespace
