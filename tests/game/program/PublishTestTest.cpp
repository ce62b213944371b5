// End to end: the game started with "Publish_Test" under a display runs, saves a screenshot of its
// first screen into its user-data folder and exits with 100; without its data it refuses to start.
#include "GameProcess.h"
#include "StartupFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

TEST(PublishTest, SavesScreenshotAndExitsWith100)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  std::string home = TestMakeTempDir("publish");
  std::string folder = home + "/data/Korrin/ZorvikLite";
  // Settings that ask for an 800 x 600 window: the test display is shared with other tests, and a
  // full-screen game gives its device up whenever another window takes the focus.
  ResolutionSetup(startup_test::GameSetup());
  ResolutionSetDefaults();
  ResolutionSettings settings = *ResolutionGetSettings();
  settings.windowed = 1;
  settings.windowWidth = 800;
  settings.windowHeight = 600;
  std::filesystem::create_directories(folder);
  TestWriteFile(folder + "/Resolution.dat", std::string(reinterpret_cast<const char*>(&settings), sizeof(settings)));

  // A run's random draws repeat with the seed it is given (and the log names the seed of every run).
  ASSERT_EQ(GameProcess().Run(home, "Publish_Test", {"ZORVIK_RANDOM_SEED=777"}), 100);
  // The test mode starts without the dialog, with the settings it finds, and the window it opens is
  // the one they ask for.
  unsigned char* rgba = nullptr;
  unsigned w = 0, h = 0;
  ASSERT_EQ(lodepng_decode32_file(&rgba, &w, &h, (folder + "/Projects/Publish_ScreenShot.png").c_str()), 0u);
  free(rgba);
  EXPECT_EQ(w, 800u);
  EXPECT_EQ(h, 600u);
  EXPECT_EQ(TestReadFile(folder + "/Resolution.dat").size(), 424u);

  std::string log = TestReadFile(folder + "/LogFile.txt");
  EXPECT_NE(log.find(" :  PUBLISH TEST"), std::string::npos);
  EXPECT_NE(log.find(" :  PublishTest> Saving screenshot..."), std::string::npos);
  EXPECT_NE(log.find(" :  PublishTest> Exiting program"), std::string::npos);
  EXPECT_NE(log.find("Game Exited Ok"), std::string::npos);
  EXPECT_NE(log.find(" :  Random seed 777\n"), std::string::npos) << log;
}

TEST(GameStart, RefusesToStartWithoutItsData)
{
  // The game reads Data/ beside itself: a copy of it in a folder of its own finds only what is copied
  // there. Without a display the error box goes to the log and the terminal instead of waiting for a
  // click, and the start-up settings are taken as stored.
  struct Case
  {
    const char* name;
    std::vector<const char*> folders;  // copied from the build's Data
    const char* logged;
  };
  const Case cases[] = {
    {"no language files", {}, "Could not load the language files"},
    {"no computer players", {"Texts", "Common"}, "Internal Error loading computer players"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::string home = TestMakeTempDir("nodata");
    std::string exe = home + "/Zorvik";
    std::filesystem::copy_file(std::string(ZORVIK_BUILD_DIR) + "/Zorvik", exe);
    std::filesystem::create_directories(home + "/Data");
    for (const char* folder : c.folders)
      std::filesystem::copy(TestDataDir() + "/" + folder, home + "/Data/" + folder,
                            std::filesystem::copy_options::recursive);
    EXPECT_EQ(GameProcess().Run(home, "", {}, false, exe), 255);
    std::string log = TestReadFile(home + "/data/Korrin/ZorvikLite/LogFile.txt");
    EXPECT_NE(log.find(c.logged), std::string::npos);
    EXPECT_NE(log.find("Init Failed"), std::string::npos);
  }
}
