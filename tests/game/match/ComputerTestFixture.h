// ComputerTestFixture.h - the generated computer data loaded once per test program, and a match of
// two players with the computer opponent wired in (ComputerServices), ready to step.
#pragma once

#include "ComputerBat.h"
#include "ComputerData.h"
#include "ComputerPowerSearch.h"
#include "ComputerServices.h"
#include "ComputerShots.h"
#include "EngMain.h"
#include "EngRandom.h"
#include "MatchStep.h"
#include "Play.h"
#include "SimulatedMatch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

// Every instruction-set path of the computer's choice the processor has (ComputerShots.h), the plain
// loops first; the paths compared are printed, so a run shows what its machine could check.
inline std::vector<int> ComputerTestPaths()
{
  std::vector<int> paths;
  std::string names;
  for (int path = COMPUTER_PATH_PLAIN; path <= ComputerCpuPathBest(); ++path)
  {
    paths.push_back(path);
    names += std::string(names.empty() ? "" : ", ") + ComputerCpuPathName(path);
  }
  printf("[ paths    ] compared: %s%s\n", names.c_str(),
         ComputerCpuPathBest() < COMPUTER_NUM_PATHS - 1 ? " (the processor has no wider one)" : "");
  return paths;
}

// Runs a test's body on one path, the path in use restored after it.
struct ComputerTestOnPath
{
  int before;
  explicit ComputerTestOnPath(int path) : before(ComputerSetCpuPath(path)) {}
  ~ComputerTestOnPath() { ComputerSetCpuPath(before); }
  ComputerTestOnPath(const ComputerTestOnPath&) = delete;
  ComputerTestOnPath& operator=(const ComputerTestOnPath&) = delete;
};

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
