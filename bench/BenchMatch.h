// BenchMatch.h - what the match-level benchmarks share: the computer players' generated data (read
// once, from the build folder's Data/Main) and a match context with the computer wired in.
#pragma once

#include "ComputerData.h"
#include "ComputerServices.h"
#include "ComputerShots.h"
#include "MatchServices.h"
#include "Play.h"

#include <benchmark/benchmark.h>

#include <string>

// Names the instruction-set path the computer's choices ran on in a benchmark's row ("path avx2");
// ZORVIK_CPU_PATH=plain|sse4|avx2|avx512 runs a lower one than the processor's best.
inline void BenchLabelComputerPath(benchmark::State& state)
{
  state.SetLabel(std::string("path ") + ComputerCpuPathName(ComputerCpuPathInUse()));
}

inline bool BenchLoadComputerData()
{
  static const bool loaded = GameFileEncryptionInit() && ComputerDataInit();
  return loaded;
}

struct BenchMatch
{
  MatchContext game;
  MatchStateRecord computer;
  ComputerServices services;
  Play play{&game};

  BenchMatch()
  {
    game.play = &play;
    game.computer = &computer;
    services.Install(&game);
    game.gameState = GAME_STATE_MATCH;
    game.gameSpeed = 0.57f;
    game.scaledTickDt = game.tickTime * game.gameSpeed;
  }
};
