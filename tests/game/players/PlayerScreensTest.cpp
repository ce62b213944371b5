// PlayerScreensTest.cpp - the player screens end to end under a display: the game started in a fresh
// home leads to the new-player screen, a typed name and Continue make the player file and reach the
// start screen (by way of the country screen and its flags); the next start offers that player.
#include "../program/GameProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <filesystem>
#include <set>

namespace
{
size_t CountColours(const std::string& file)
{
  unsigned char* rgba = nullptr;
  unsigned w = 0, h = 0;
  if (lodepng_decode32_file(&rgba, &w, &h, file.c_str()) != 0)
    return 0;
  std::set<unsigned> colours;
  for (size_t i = 0; i < size_t(w) * h && colours.size() < 256; i += 5)
    colours.insert(rgba[i * 4] << 16 | rgba[i * 4 + 1] << 8 | rgba[i * 4 + 2]);
  free(rgba);
  return colours.size();
}

void ExpectInOrder(const std::string& log, const std::vector<std::string>& lines)
{
  size_t at = 0;
  for (const std::string& line : lines)
  {
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing after position " << at << ": " << line << "\n" << log;
    at = found + line.size();
  }
}

std::vector<std::string> Env(const std::string& home, const std::string& shots)
{
  return {"ZORVIK_SCRIPT=" + home + "/script.txt", "ZORVIK_SCRIPT_SHOTS=" + shots, "ZORVIK_STARTUP_DIALOG=auto",
          "SDL_AUDIODRIVER=dummy", "LANG=en_GB.UTF-8", "LC_ALL=", "LC_MESSAGES="};
}
}  // namespace

TEST(PlayerScreens, FirstStartMakesAPlayerAndTheNextStartOffersIt)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  const std::string home = TestMakeTempDir("playerscreens");
  const std::string folder = home + "/data/Korrin/ZorvikLite";
  const std::string shots = home + "/shots";
  std::filesystem::create_directories(folder);
  std::filesystem::create_directories(shots);

  // First start: the new-player screen; the country screen (Country at 320, 292; its Continue at 320,
  // 442 goes back); then the name and Continue.
  TestWriteFile(home + "/script.txt", "screen uNEW\nwait 0.5\nshot new\nclick 320 292\nscreen mCTY\nwait 0.5\n"
                                      "shot country\nclick 320 442\n" +
                                        GameNewPlayerScript("Quinn") + "wait 0.3\nshot start\nquit\n");
  ASSERT_EQ(GameProcess().Run(home, "", Env(home, shots)), 0);
  std::string log = TestReadFile(folder + "/LogFile.txt");
  EXPECT_EQ(log.find("Script> timed out"), std::string::npos) << log;
  ExpectInOrder(log, {"Intro start 0: screen uNEW", "Script> screen mCTY", "Script> type Quinn",
                      "Script> screen STAR", "Game Exited Ok"});
  EXPECT_EQ(std::filesystem::file_size(folder + "/Users/Quinn.usr"), 785904u + 16u);
  // The country list shows its flags: far more colours than the plain list would have.
  EXPECT_GT(CountColours(shots + "/country.png"), 40u);
  EXPECT_GT(CountColours(shots + "/new.png"), 4u);

  // Next start: the players screen offers Quinn; Continue (320, 447) loads the player.
  TestWriteFile(home + "/script.txt", "screen uUSR\nwait 0.5\nshot players\nclick 320 447\nscreen STAR\nquit\n");
  ASSERT_EQ(GameProcess().Run(home, "", Env(home, shots)), 0);
  log = TestReadFile(folder + "/LogFile.txt");
  EXPECT_EQ(log.find("Script> timed out"), std::string::npos) << log;
  ExpectInOrder(log, {"Intro start 0: screen uUSR", "Script> click 320 447", "Script> screen STAR", "Game Exited Ok"});
  EXPECT_EQ(log.find("User file does not exist"), std::string::npos);
  EXPECT_EQ(std::filesystem::file_size(folder + "/Users/Quinn.usr"), 785904u + 16u);

  // The screenshots stay beside the build for a look (the temporary home goes).
  const std::string kept = std::string(ZORVIK_BUILD_DIR) + "/TestShots";
  std::filesystem::create_directories(kept);
  for (const char* name : {"new", "country", "start", "players"})
    std::filesystem::copy_file(shots + "/" + name + ".png", kept + "/PlayerScreens_" + name + ".png",
                               std::filesystem::copy_options::overwrite_existing);
}
