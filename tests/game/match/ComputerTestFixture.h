// ComputerTestFixture.h - the generated computer data loaded once per test program, and a match of
// two players with the computer opponent wired in (ComputerServices), ready to step.
#pragma once

#include "ComputerBat.h"
#include "ComputerData.h"
#include "ComputerPowerSearch.h"
#include "ComputerServices.h"
#include "EngMain.h"
#include "EngRandom.h"
#include "MatchStep.h"
#include "Play.h"
#include "SimulatedMatch.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Loads the build's generated data (Data/Main/1220..1222.dat, the tests run in the build folder);
// again when reload is set.
inline void ComputerTestLoadData(bool reload = false)
{
  static bool loaded = false;
  if (loaded && !reload)
    return;
  ASSERT_TRUE(GameFileEncryptionInit());
  ASSERT_TRUE(ComputerDataInit()) << "run from the build folder after the data generator";
  loaded = true;
}

// A match in state 2 between bats 0 and 1 at 60 ticks a second and game speed 1, persons set by the
// test (kind >= 2 a computer person), every random draw seeded.
struct ComputerMatchFixture : testing::Test
{
  MatchContext game;
  MatchStateRecord computer;
  ComputerServices services;
  Play play{&game};

  ComputerMatchFixture()
  {
    ComputerTestLoadData();
    game.play = &play;
    game.computer = &computer;
    services.Install(&game);
    game.gameState = GAME_STATE_MATCH;
    game.gameType = GAME_TYPE_DEMO;
    EngMainFrameTime = 1.0f / 60.0f;
    SimulateResetPlayMults();
    ComputerPowerSearchReset();
    EngMiscSeedRand(11);
  }

  // Persons of both bats, a new match set up and ready.
  void StartMatch(int person0, int person1)
  {
    game.objects[OBJECT_BAT_0].kind = person0;
    game.objects[OBJECT_BAT_1].kind = person1;
    GameSetupNewMatch(&game);
    game.info.ready = 1;
  }

  GameVariables& Vars() { return game.vars; }
  const BallPathHeader& Header() const { return play.path->header; }
};
