// PlayerScreensTest.cpp - the player screens end to end under a display: the game started in a fresh
// home leads to the new-player screen, a typed name and Continue make the player file and reach the
// start screen (by way of the country screen and its flags); the next start offers that player. The
// game's locale names the local country (England).
#include "../program/GameProcess.h"
#include "Screenshots.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(PlayerScreens, FirstStartMakesAPlayerAndTheNextStartOffersIt)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  GameRun run("playerscreens");
  const std::string player = run.folder + "/Users/Quinn.usr";

  // First start: the new-player screen; the country screen (Country at 320, 292; its Continue at 320,
  // 442 goes back); then the name and Continue.
  ASSERT_EQ(run.Run("screen uNEW\nwait 0.5\nshot new\nclick 320 292\nscreen mCTY\nwait 0.5\nshot country\n"
                    "click 320 442\n" +
                      GameNewPlayerScript("Quinn") + "wait 0.3\nshot start\nquit\n",
                    "1"),
            0)
    << run.log;
  run.ExpectLog({"Intro start 0: screen uNEW", "Script> screen mCTY", "Script> type Quinn", "Script> screen STAR",
                 "Game Exited Ok"});
  EXPECT_EQ(std::filesystem::file_size(player), 785904u + 16u);
  // The country list shows its flags: far more colours than the plain list would have.
  run.ExpectShots({"country"}, 40);
  run.ExpectShots({"new"});

  // Next start: the players screen offers Quinn; Continue (320, 447) loads the player.
  ASSERT_EQ(run.Run("screen uUSR\nwait 0.5\nshot players\nclick 320 447\nscreen STAR\nquit\n", "2"), 0) << run.log;
  run.ExpectLog({"Intro start 0: screen uUSR", "Script> click 320 447", "Script> screen STAR", "Game Exited Ok"});
  EXPECT_EQ(run.log.find("User file does not exist"), std::string::npos);
  EXPECT_EQ(std::filesystem::file_size(player), 785904u + 16u);
  run.KeepShots("PlayerScreens");
}
