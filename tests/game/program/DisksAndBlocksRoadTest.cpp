// DisksAndBlocksRoadTest.cpp - end to end under a display, as a new player: from the start screen to the
// Disks screen, whose local table shows the scores of a local score file, back to the start screen, then
// to the Blocks screen and into a Blocks game with its wall; in a second start, into a Disks game with its
// disk. Screenshots of each step are kept in the test's home and copied to the build folder
// (MiniGameShots/).
#include "GameProcess.h"
#include "Screenshots.h"
#include "Scores.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <filesystem>
#include <set>

namespace
{
struct Png : ShotPng
{
  // Light (text) pixels inside a rectangle of 640 by 480 units.
  int LightPixels(float x, float y, float width, float height) const
  {
    int n = 0;
    for (unsigned py = unsigned(y * h / 480); py < unsigned((y + height) * h / 480) && py < h; py++)
      for (unsigned px = unsigned(x * w / 640); px < unsigned((x + width) * w / 640) && px < w; px++)
      {
        const unsigned char* p = &rgba[(size_t(py) * w + px) * 4];
        n += p[0] > 170 && p[1] > 170 && p[2] > 170;
      }
    return n;
  }
  size_t Colours() const
  {
    std::set<unsigned> colours;
    for (size_t i = 0; i < size_t(w) * h && colours.size() < 64; i += 7)
      colours.insert(rgba[i * 4] << 16 | rgba[i * 4 + 1] << 8 | rgba[i * 4 + 2]);
    return colours.size();
  }
};
}  // namespace

TEST(DisksAndBlocksRoad, TheDisksTableShowsTheLocalFileAndABlocksGameStarts)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  const std::string home = TestMakeTempDir("minigames");
  const std::string folder = home + "/data/Korrin/ZorvikLite";
  const std::string shots = home + "/shots";
  std::filesystem::create_directories(folder + "/Scores");
  std::filesystem::create_directories(shots);
  // A local list of three scores, in place for every score set the Disks screen can show.
  const std::string sample = home + "/sample.sco";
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
        std::filesystem::copy_file(sample, folder + "/Scores/LocalScores_" + std::to_string(base + 50 * option + speed) +
                                             ".sco");
  // Disks (555, 203) and Blocks (555, 229) on the start screen; the frame's Start (320, 451) and Main
  // Menu (89, 451).
  // A first start makes the player; the next ones continue as that player (Continue at 320, 447).
  TestWriteFile(home + "/script.txt", GameNewPlayerScript("Tester") + "quit\n");
  ASSERT_EQ(GameProcess().Run(home, "", {"ZORVIK_SCRIPT=" + home + "/script.txt", "ZORVIK_STARTUP_DIALOG=auto",
                                         "SDL_AUDIODRIVER=dummy"}),
            0);
  TestWriteFile(home + "/script.txt", GameContinueAsPlayerScript() +
                                      "wait 0.5\nclick 555 203\nscreen DISK\nwait 1\nshot disks\n"
                                      "click 89 451\nscreen STAR\nwait 0.5\nclick 555 229\nscreen BLSC\nwait 0.5\n"
                                      "shot blocks_screen\nclick 320 451\nstate 8\nwait 3\nshot blocks_game\nquit\n");
  ASSERT_EQ(GameProcess().Run(home, "", {"ZORVIK_SCRIPT=" + home + "/script.txt", "ZORVIK_SCRIPT_SHOTS=" + shots,
                                         "ZORVIK_STARTUP_DIALOG=auto", "SDL_AUDIODRIVER=dummy"}),
            0);
  const std::string log = TestReadFile(folder + "/LogFile.txt");
  EXPECT_EQ(log.find("Script> timed out"), std::string::npos) << log;
  EXPECT_NE(log.find("Intro end 18: game state 8, game type 6"), std::string::npos);
  EXPECT_EQ(log.find("NUM PER PAGE"), std::string::npos);
  const std::string kept = std::string(ZORVIK_BUILD_DIR) + "/MiniGameShots";
  std::filesystem::create_directories(kept);
  // The third start plays Disks.
  TestWriteFile(home + "/script.txt", GameContinueAsPlayerScript() + "wait 0.5\nclick 555 203\n"
                                      "screen DISK\nwait 0.5\nclick 320 451\nstate 2\nwait 3\nshot disks_game\nquit\n");
  ASSERT_EQ(GameProcess().Run(home, "", {"ZORVIK_SCRIPT=" + home + "/script.txt", "ZORVIK_SCRIPT_SHOTS=" + shots,
                                         "ZORVIK_STARTUP_DIALOG=auto", "SDL_AUDIODRIVER=dummy"}),
            0);
  const std::string second = TestReadFile(folder + "/LogFile.txt");
  EXPECT_EQ(second.find("Script> timed out"), std::string::npos) << second;
  EXPECT_NE(second.find("Intro end 4: game state 2, game type 5"), std::string::npos);
  for (const char* name : {"disks", "blocks_screen", "blocks_game", "disks_game"})
    std::filesystem::copy_file(shots + "/" + name + ".png", kept + "/road_" + std::string(name) + ".png",
                               std::filesystem::copy_options::overwrite_existing);

  // The Disks table: its three rows carry text (the table's rows start under its heading at y 180).
  Png disks;
  ASSERT_TRUE(disks.Load(shots + "/disks.png"));
  EXPECT_GT(disks.LightPixels(50, 180, 540, 60), 200);
  // Below the third row the table is empty.
  EXPECT_LT(disks.LightPixels(50, 260, 540, 100), 20);
  Png game;
  ASSERT_TRUE(game.Load(shots + "/blocks_game.png"));
  EXPECT_GT(game.Colours(), 8u);
}
