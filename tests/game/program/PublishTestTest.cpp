// End to end: the game started with "Publish_Test" under a display runs, saves a screenshot of its
// first screen into its user-data folder and exits with 100.
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

namespace
{
// Runs a game program with one argument in a private home; returns its exit status (-1: killed).
int RunGame(const std::string& home, const char* argument, std::string exe = std::string(ZORVIK_BUILD_DIR) + "/Zorvik",
            bool withDisplay = true)
{
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
  {
    std::string v = *e;
    if (v.rfind("HOME=", 0) == 0 || v.rfind("XDG_", 0) == 0 || v.rfind("ASAN_OPTIONS=", 0) == 0 ||
        (!withDisplay && v.rfind("DISPLAY=", 0) == 0))
      continue;
    env.push_back(v);
  }
  env.push_back("HOME=" + home);
  env.push_back("XDG_DATA_HOME=" + home + "/data");
  env.push_back("XDG_CONFIG_HOME=" + home + "/config");
  // Leak reports of the display drivers at exit are not the game's: keep them out of its exit code.
  env.push_back("ASAN_OPTIONS=detect_leaks=0");
  std::vector<char*> envp;
  for (std::string& v : env)
    envp.push_back(v.data());
  envp.push_back(nullptr);
  char* argv[] = {exe.data(), const_cast<char*>(argument), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
    return -2;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

TEST(PublishTest, SavesScreenshotAndExitsWith100)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  std::string home = TestMakeTempDir("publish");
  ASSERT_EQ(RunGame(home, "Publish_Test"), 100);

  std::string folder = home + "/data/Korrin/ZorvikLite";
  unsigned char* rgba = nullptr;
  unsigned w = 0, h = 0;
  ASSERT_EQ(lodepng_decode32_file(&rgba, &w, &h, (folder + "/Projects/Publish_ScreenShot.png").c_str()), 0u);
  ASSERT_GT(w, 0u);
  const unsigned char* centre = rgba + (size_t(h / 2) * w + w / 2) * 4;
  // The default clear colour: red 0.2, green 0.4, blue 0.3.
  EXPECT_NEAR(centre[0], 51, 2);
  EXPECT_NEAR(centre[1], 102, 2);
  EXPECT_NEAR(centre[2], 76, 2);
  free(rgba);

  std::string log = TestReadFile(folder + "/LogFile.txt");
  EXPECT_NE(log.find(" :  PUBLISH TEST"), std::string::npos);
  EXPECT_NE(log.find(" :  PublishTest> Saving screenshot..."), std::string::npos);
  EXPECT_NE(log.find(" :  PublishTest> Exiting program"), std::string::npos);
}

TEST(GameStart, RefusesToStartWithoutTheComputerPlayersData)
{
  // The game reads Data/ beside itself: a copy of it in an empty folder has none. Without a display
  // the error box goes to the log and the terminal instead of waiting for a click.
  std::string home = TestMakeTempDir("nodata");
  std::string exe = home + "/Zorvik";
  std::filesystem::copy_file(std::string(ZORVIK_BUILD_DIR) + "/Zorvik", exe);
  EXPECT_EQ(RunGame(home, "", exe, false), 255);
  std::string log = TestReadFile(home + "/data/Korrin/ZorvikLite/LogFile.txt");
  EXPECT_NE(log.find("Internal Error loading computer players"), std::string::npos);
  EXPECT_NE(log.find("Init Failed"), std::string::npos);
}
