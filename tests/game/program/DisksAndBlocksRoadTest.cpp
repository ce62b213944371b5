// DisksAndBlocksRoadTest.cpp - end to end under a display, as a new player: from the start screen to the
// Disks screen, whose local table shows the scores of a local score file, back to the start screen, then
// to the Blocks screen and into a Blocks game with its wall, which Escape ends (back on the Blocks screen,
// as its rules have it: a Blocks run has no pause); in a second start, into a Disks game with its
// disk; neither screen shows the developer's Delete button. Screenshots of each step are kept in the test's home and copied to the build folder
// (TestShots/MiniGameRoad).
#include "GameProcess.h"
#include "Screenshots.h"
#include "Scores.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>

TEST(DisksAndBlocksRoad, TheDisksTableShowsTheLocalFileAndABlocksGameStarts)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  OfflineGameRun run("minigames");
  std::filesystem::create_directories(run.folder + "/Scores");
  // A local list of three scores, in place for every score set the Disks screen can show.
  const std::string sample = run.home + "/sample.sco";
  {
    ScoresLocal list;
    ASSERT_TRUE(list.Setup(300, 1, 1000, 1551, SCORES_RANGE_ALL, sample.c_str()));
    ASSERT_TRUE(list.SetUsersDetails("Anna", 7, "DE", ""));
    ASSERT_GE(list.AddScore(1200, 0, 0, 0, 0), 0);
    ASSERT_GE(list.AddScore(845, 0, 0, 0, 0), 0);
    ASSERT_TRUE(list.SetUsersDetails("Bo", 9, "SE", ""));
    ASSERT_GE(list.AddScore(2310, 0, 0, 0, 0), 0);
  }
  for (int base : {1000, 1500, 2000})
    for (int option = 0; option < 4; option++)
      for (int speed = 0; speed < 10; speed++)
        std::filesystem::copy_file(sample, run.folder + "/Scores/LocalScores_" +
                                             std::to_string(base + 50 * option + speed) + ".sco");
  // Disks (555, 203) and Blocks (555, 229) on the start screen; the frame's Start (320, 451) and Main
  // Menu (89, 451).
  ASSERT_EQ(run.Play("click 555 203\nscreen DISK\nwait 1\nshot disks\n"
                     "click 89 451\nscreen STAR\nwait 0.5\nclick 555 229\nscreen BLSC\nwait 0.5\n"
                     "shot blocks_screen\nclick 320 451\nstate 8\nwait 3\nshot blocks_game\n"
                     // Escape ends the run (its score kept) and goes back to the Blocks screen.
                     "key Escape\nscreen BLSC\nquit\n",
                     1),
            0);
  run.ExpectLog({"Intro end 18: game state 8, game type 6", "Script> key Escape", "Script> screen BLSC"});
  EXPECT_EQ(run.log.find("NUM PER PAGE"), std::string::npos);
  // The second start plays Disks.
  ASSERT_EQ(run.Play("option RoomChoice 11\nclick 555 203\nscreen DISK\nwait 0.5\nclick 320 451\nstate 2\nwait 3\nshot disks_game\nquit\n",
                     2),
            0);
  run.ExpectLog({"Intro end 4: game state 2, game type 5"});
  run.KeepShots("MiniGameRoad");

  // The Disks table: its three rows carry text (the table's rows start under its heading at y 180).
  ShotPng disks;
  ASSERT_TRUE(disks.Load(run.shots + "/disks.png"));
  EXPECT_GT(disks.LightPixels(50, 180, 540, 60), 200);
  // Below the third row the table is empty.
  EXPECT_LT(disks.LightPixels(50, 260, 540, 100), 20);
  run.ExpectShots({"blocks_game"}, 8);
  // The developer's Delete button is never shown: its place on the Disks screen (500, 385, 25 by 15) is
  // the black behind the panel, on the Blocks screen (470, 370) the panel's plain blue as 60 units higher.
  ShotPng blocks;
  ASSERT_TRUE(blocks.Load(run.shots + "/blocks_screen.png"));
  int disksDelete = 0, blocksDelete = 0;
  for (float y = 0; y < 15; y += 0.5f)
    for (float x = 0; x < 25; x += 0.5f)
    {
      const unsigned char* d = disks.At(500 + x, 385 + y);
      disksDelete += d[0] > 40 || d[1] > 40 || d[2] > 40;
      const unsigned char *b = blocks.At(470 + x, 370 + y), *plain = blocks.At(470 + x, 310 + y);
      blocksDelete += std::abs(b[0] - plain[0]) + std::abs(b[1] - plain[1]) + std::abs(b[2] - plain[2]) > 24;
    }
  EXPECT_EQ(disksDelete, 0);
  EXPECT_EQ(blocksDelete, 0);
  // The Disks game shows its light blue target disk on the far half from the start.
  ShotPng game;
  ASSERT_TRUE(game.Load(run.shots + "/disks_game.png"));
  int disk = 0;
  // Anywhere on the far half (the disk lands at random), light blue in every room's light: blue and
  // green high, red well below blue (the table's white lines are grey, not light blue).
  for (float y = 80; y < 130; y += 1)
    for (float x = 160; x < 480; x += 1)
    {
      const unsigned char* p = game.At(x, y);
      disk += p[2] > 180 && p[1] > 150 && p[2] > p[0] + 30;
    }
  EXPECT_GT(disk, 100);
}
