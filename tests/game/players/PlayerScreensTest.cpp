// PlayerScreensTest.cpp - the player screens end to end under a display: the game started in a fresh
// home leads to the new-player screen, a typed name and Continue make the player file and reach the
// start screen (by way of the country screen and its flags); the next start offers that player.
#include "../program/GameProcess.h"
#include "Screenshots.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <filesystem>
#include <unistd.h>
#include <set>

namespace
{
// Runs the game to its end, but no longer than limit seconds (then it is stopped and -3 returned).
int RunWithin(const std::string& home, const std::vector<std::string>& env, int limit = 180)
{
  GameProcess game;
  if (!game.Start(home, "", env))
    return -2;
  for (int tenth = 0; tenth < limit * 10; ++tenth)
  {
    int status = 0;
    if (waitpid(game.pid, &status, WNOHANG) == game.pid)
    {
      game.pid = 0;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    usleep(100000);
  }
  return -3;  // the destructor stops it
}

std::vector<std::string> Env(const std::string& home, const std::string& shots)
{
  return {"ZORVIK_SCRIPT=" + home + "/script.txt", "ZORVIK_SCRIPT_SHOTS=" + shots, "ZORVIK_STARTUP_DIALOG=auto",
          "SDL_AUDIODRIVER=dummy"};
}
}  // namespace

TEST(PlayerScreens, FirstStartMakesAPlayerAndTheNextStartOffersIt)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  // The game takes the test's environment: its locale names the local country (England).
  struct Locale
  {
    Locale() : saved(getenv("LANG") ? getenv("LANG") : "") { setenv("LANG", "en_GB.UTF-8", 1); }
    ~Locale() { setenv("LANG", saved.c_str(), 1); }
    std::string saved;
  } locale;
  const char* lcAll = getenv("LC_ALL");
  if (lcAll && *lcAll)
    GTEST_SKIP() << "LC_ALL decides the locale";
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
  ASSERT_EQ(RunWithin(home, Env(home, shots)), 0) << TestReadFile(folder + "/LogFile.txt");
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
  ASSERT_EQ(RunWithin(home, Env(home, shots)), 0) << TestReadFile(folder + "/LogFile.txt");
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
