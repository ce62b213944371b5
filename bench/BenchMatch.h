// BenchMatch.h - what the match-level benchmarks share: the computer players' generated data (read
// once, from the build folder's Data/Main) and a match context with the computer wired in.
#pragma once

#include "ComputerData.h"
#include "ComputerServices.h"
#include "MatchServices.h"
#include "Play.h"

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
