// SeededRunTest.cpp - end to end under a display: two runs of the game with the same ZORVIK_RANDOM_SEED
// make the same match draws (the idle demo's persons and game speed, the table, the room, the computer's
// first serve) although one of them sat on the start screen, drawing its animations, many frames longer.
#include "GameProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
// The "Script> draws: ..." line of a run's log (empty when there is none).
std::string DrawsLine(const std::string& log)
{
  const size_t at = log.find("Script> draws: ");
  return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
}

TEST(SeededRun, TheSameSeedMakesTheSameMatchDrawsWhateverTheFramesBefore)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  OfflineGameRun run("seededrun");
  setenv("ZORVIK_RANDOM_SEED", "4711", 1);
  std::string draws[2];
  const char* waits[2] = {"0.1", "4"};
  for (int pass = 0; pass < 2; ++pass)
  {
    const std::string script = std::string("wait ") + waits[pass] + "\ndemo\ndraws\nquit\n";
    ASSERT_EQ(run.Play(script, pass), 0) << run.log;
    run.ExpectLog({" :  Random seed 4711\n", "Script> demo", "Script> draws: room "});
    draws[pass] = DrawsLine(run.log);
  }
  unsetenv("ZORVIK_RANDOM_SEED");
  // Every draw was made (a computer served: its serve-grid entry is there).
  EXPECT_FALSE(draws[0].empty());
  EXPECT_EQ(draws[0].find("-1"), std::string::npos) << draws[0];
  EXPECT_EQ(draws[0], draws[1]);
}
}  // namespace
