// LauncherTest.cpp - the launcher program itself, run under the test display beside a stand-in game,
// started from another folder; and its desktop entry.
#include "EngDataFolder_PC.h"
#include "Launcher.h"
#include "TestSpawn.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
namespace fs = std::filesystem;

// A stand-in program that records its working folder and its number of arguments in the file that
// the variable names.
std::string Recorder(const char* variable)
{
  return std::string("#!/bin/sh\n{ pwd; echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"$") + variable + "\"\n";
}

void WriteProgram(const std::string& path, const std::string& text)
{
  TestWriteFile(path, text);
  fs::permissions(path, fs::perms::owner_all);
}

struct LauncherRun
{
  int exitCode = -1;
  std::string errors;  // the launcher's standard error
};

// A game folder holding a copy of the launcher, the game's Data/ folder and (unless left out) a stand-in
// game; a folder elsewhere to start from, holding a decoy game of the same name; a folder of stand-in
// desktop tools put first on the search path, so no test ever opens a real browser.
struct LauncherFixture : testing::Test
{
  void SetUp() override
  {
    if (!TestHaveDisplay())
      GTEST_SKIP() << "no display";
    root = TestMakeTempDir("launcher");
    game = root + "/game";
    fs::create_directories(root + "/elsewhere");
    fs::create_directories(root + "/bin");
    PlacePrograms(root + "/game");
    fs::create_directories(game + "/Data");
    WriteProgram(root + "/elsewhere/" + LAUNCHER_GAME_PROGRAM, Recorder("LAUNCHER_TEST_DECOY"));
    WriteProgram(root + "/bin/xdg-open", Recorder("LAUNCHER_TEST_OPENER"));
  }

  // Puts a copy of the launcher and the stand-in game into folder, which becomes the game folder.
  void PlacePrograms(const std::string& folder)
  {
    game = folder;
    fs::create_directories(game);
    fs::copy_file(std::string(ZORVIK_BUILD_DIR) + "/ZorvikLauncher", game + "/ZorvikLauncher");
    WriteProgram(game + "/" + LAUNCHER_GAME_PROGRAM, Recorder("LAUNCHER_TEST_GAME"));
  }

  // Runs the launcher from the folder elsewhere with extra variables ("NAME=value") and waits for it.
  LauncherRun Run(const std::vector<std::string>& extraEnv)
  {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
    {
      const std::string v = *e;
      if (v.rfind("PATH=", 0) != 0 && v.rfind("ASAN_OPTIONS=", 0) != 0 && v.rfind("ZORVIK_LAUNCHER_", 0) != 0)
        env.push_back(v);
    }
    const char* path = getenv("PATH");
    env.push_back("PATH=" + root + "/bin:" + (path ? path : "/usr/bin:/bin"));
    // Leak reports of the display drivers at exit are not the launcher's: keep them out of its exit code.
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    env.push_back("LAUNCHER_TEST_GAME=" + root + "/game-ran");
    env.push_back("LAUNCHER_TEST_DECOY=" + root + "/decoy-ran");
    env.push_back("LAUNCHER_TEST_OPENER=" + root + "/opener-ran");
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (std::string& v : env)
      envp.push_back(v.data());
    envp.push_back(nullptr);

    const std::string errors = root + "/launcher-errors.txt";
    TestSpawnOptions how;
    how.folder = root + "/elsewhere";
    how.errorsPath = errors;
    LauncherRun run;
    const pid_t pid = TestSpawn({game + "/ZorvikLauncher"}, how, envp.data());
    EXPECT_GT(pid, 0) << strerror(errno);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
      run.exitCode = WEXITSTATUS(status);
    run.errors = TestReadFile(errors);
    return run;
  }

  // What a stand-in recorded, once it has written it (the launcher does not wait for what it starts);
  // empty when nothing appeared within wait.
  std::string Recorded(const char* name, std::chrono::milliseconds wait)
  {
    const std::string file = root + "/" + name;
    const auto end = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < end)
    {
      if (fs::exists(file))
      {
        const std::string text = TestReadFile(file);
        if (!text.empty() && text.back() == '\n')
          return text;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "";
  }

  std::string root, game;
};

constexpr std::chrono::seconds kStarts{20};           // a program that must start
constexpr std::chrono::milliseconds kStaysOff{500};   // a program that must not (it would by now)

const char* const kNoDriver = "SDL_OPENGL_LIBRARY=/nonexistent/libGL.so.1";
const char* const kNeeded = "OpenGL version 3.3 or later is needed to run Zorvik";
}  // namespace

// The graphics check passes on the test display: the game beside the launcher runs in its own folder
// without arguments, the decoy in the starting folder does not, no box is shown, and the exit code says
// the game was started directly.
TEST_F(LauncherFixture, StartsTheGameBesideItFromAnotherFolder)
{
  const LauncherRun run = Run({"ZORVIK_LAUNCHER_ANSWER=ok"});
  EXPECT_EQ(run.exitCode, LAUNCHER_EXIT_STARTED) << run.errors;
  EXPECT_EQ(Recorded("game-ran", kStarts), fs::canonical(game).string() + "\n0\n");
  EXPECT_EQ(Recorded("decoy-ran", kStaysOff), "");
  EXPECT_EQ(run.errors.find(kNeeded), std::string::npos) << run.errors;
}

// The launcher finds the game's data as the game does: in an installed layout the installed data
// folder first, then the folder beside the programs; it starts the game there and says which. Without
// data anywhere it says where it looked and starts nothing.
TEST_F(LauncherFixture, StartsTheGameInItsDataFolderInstalledFirst)
{
  const std::string prefix = fs::canonical(root).string() + "/prefix";
  PlacePrograms(prefix + "/" ENG_INSTALL_PROGRAM_DIR);
  const std::string installed = prefix + "/" ENG_INSTALL_DATA_DIR;
  struct Case
  {
    const char* name;
    bool installedData, besideData;
    std::string runsIn;  // "" when the game must not start
    std::string said;
  };
  const Case cases[] = {
    {"both", true, true, installed, "game data: installed, " + installed},
    {"beside only", false, true, game, "game data: beside the program, " + game},
    {"none", false, false, "",
     "Could not start the game: its data was not found: neither " + installed + " nor " + game + " holds Data/"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    fs::remove_all(installed);
    fs::remove_all(game + "/Data");
    if (c.installedData)
      fs::create_directories(installed + "/Data");
    if (c.besideData)
      fs::create_directories(game + "/Data");
    fs::remove(root + "/game-ran");
    const LauncherRun run = Run({"ZORVIK_LAUNCHER_ANSWER=ok"});
    EXPECT_EQ(run.exitCode, c.runsIn.empty() ? LAUNCHER_EXIT_DIALOG : LAUNCHER_EXIT_STARTED) << run.errors;
    EXPECT_NE(run.errors.find(c.said), std::string::npos) << run.errors;
    EXPECT_EQ(Recorded("game-ran", c.runsIn.empty() ? kStaysOff : kStarts),
              c.runsIn.empty() ? "" : fs::canonical(c.runsIn).string() + "\n0\n");
  }
  EXPECT_EQ(Recorded("decoy-ran", kStaysOff), "");
}

// A failed check shows the box; only "Ignore ..." starts the game, "Get drivers ..." opens the drivers
// page (one argument of the opener), and the exit code is the box's in every case. The check fails both
// without a driver library and with a driver of too old a version.
TEST_F(LauncherFixture, FailedCheckShowsTheBoxAndFollowsTheAnswer)
{
  struct Case
  {
    const char* failure;
    const char* answer;
    bool gameRuns;
    bool pageOpened;
  };
  const Case cases[] = {
    {kNoDriver, "ignore", true, false},
    {kNoDriver, "ok", false, false},
    {kNoDriver, "drivers", false, true},
    {"MESA_GL_VERSION_OVERRIDE=3.1", "ok", false, false},
    {"MESA_GL_VERSION_OVERRIDE=3.1", "ignore", true, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.failure) + ", " + c.answer);
    fs::remove(root + "/game-ran");
    fs::remove(root + "/opener-ran");
    const LauncherRun run = Run({c.failure, std::string("ZORVIK_LAUNCHER_ANSWER=") + c.answer});
    EXPECT_EQ(run.exitCode, LAUNCHER_EXIT_DIALOG) << run.errors;
    EXPECT_NE(run.errors.find(kNeeded), std::string::npos) << run.errors;
    const std::string ran = Recorded("game-ran", c.gameRuns ? kStarts : kStaysOff);
    EXPECT_EQ(ran, c.gameRuns ? fs::canonical(game).string() + "\n0\n" : "");
    const std::string opened = Recorded("opener-ran", c.pageOpened ? kStarts : kStaysOff);
    EXPECT_EQ(opened.substr(opened.find('\n') + 1), c.pageOpened ? std::string("1\n") + LAUNCHER_DRIVERS_PAGE + "\n" : "");
  }
  EXPECT_EQ(Recorded("decoy-ran", kStaysOff), "");
}

// Without a game beside it the launcher says so with the reason, runs nothing else of that name, and
// ends with the box's exit code (it did not start the game).
TEST_F(LauncherFixture, MissingGameShowsTheError)
{
  fs::remove(game + "/" + LAUNCHER_GAME_PROGRAM);
  for (const bool checkFails : {false, true})
  {
    SCOPED_TRACE(checkFails ? "check fails, ignore" : "check passes");
    std::vector<std::string> env = {"ZORVIK_LAUNCHER_ANSWER=ignore"};
    if (checkFails)
      env.push_back(kNoDriver);
    const LauncherRun run = Run(env);
    EXPECT_EQ(run.exitCode, LAUNCHER_EXIT_DIALOG) << run.errors;
    EXPECT_NE(run.errors.find("Could not start the game: " + fs::canonical(game).string() + "/" +
                              LAUNCHER_GAME_PROGRAM + ": No such file or directory"),
              std::string::npos)
      << run.errors;
  }
  EXPECT_EQ(Recorded("decoy-ran", kStaysOff), "");
}

// The desktop entry is valid as committed and as the README installs it (with the launcher's path).
TEST(LauncherDesktopEntry, ValidatesAsCommittedAndInstalled)
{
  const std::string entry = TestSourceDir() + "/launcher/zorvik.desktop";
  ASSERT_EQ(std::system(("desktop-file-validate '" + entry + "'").c_str()), 0);
  const std::string dir = TestMakeTempDir("applications");
  const std::string install = "desktop-file-install --dir='" + dir + "' --set-key=Exec --set-value='" +
                              std::string(ZORVIK_BUILD_DIR) + "/ZorvikLauncher' '" + entry + "'";
  ASSERT_EQ(std::system(install.c_str()), 0);
  ASSERT_EQ(std::system(("desktop-file-validate '" + dir + "/zorvik.desktop'").c_str()), 0);
  EXPECT_NE(TestReadFile(dir + "/zorvik.desktop").find("Exec=" + std::string(ZORVIK_BUILD_DIR) + "/ZorvikLauncher\n"),
            std::string::npos);
  EXPECT_TRUE(fs::exists(TestSourceDir() + "/launcher/zorvik.svg"));
}
