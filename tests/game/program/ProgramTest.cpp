// The program object and the start-up: its facts, the command line, the older version's files, the
// dialog at start and the dialog-free start of a scripted run.
#include "StartupFixture.h"

#include "ComputerData.h"
#include "EngDate.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "EngMiscSystem.h"
#include "EngWindow.h"
#include "Game.h"
#include "GameProcess.h"
#include "Program.h"
#include "StartupDialog.h"
#include "StartupDialogView.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

TEST(ProgramFacts, VersionsCommandLineAndCallbacks)
{
  EXPECT_TRUE(MainIsVersionSupported(3.0f));
  EXPECT_TRUE(MainIsVersionSupported(2.3f));
  EXPECT_FALSE(MainIsVersionSupported(2.5f));
  EXPECT_FALSE(MainIsVersionSupported(0.0f));

  struct Line
  {
    const char* text;
    bool forces;
  };
  for (Line l : {Line{"CONFIGURATION", true}, Line{"configuration", false}, Line{"CONFIGURATION now", false},
                 Line{" CONFIGURATION", false}, Line{"", false}, Line{"Publish_Test", false}})
    EXPECT_EQ(ProgramIsConfigurationCommand(l.text), l.forces) << l.text;

  EXPECT_STREQ(MainGetTitle(), "Zorvik Lite");
  EXPECT_EQ(MainGetVersion(), 3.0f);
  const _EngCreateWindowParms* p = MainGetCreateWindowParms();
  EXPECT_GT(p->width, 0);
  EXPECT_EQ(MainGetWebPageAddress(0), nullptr);
  EXPECT_EQ(MainGetWebPageAddress(3), nullptr);
  ASSERT_NE(MainGetWebPageAddress(1), nullptr);
  EXPECT_EQ(std::string(MainGetWebPageAddress(1)).rfind("https://", 0), 0u);
  EXPECT_STREQ(Program_GetModulesItemFilenameCB(0), "Data/Main/1247.jpg");
  EXPECT_STREQ(Program_GetModulesItemFilenameCB(1), "");
  char out[16];
  EXPECT_EQ(Program_SetEngPictureTextureFileOverwriteCB("a", "b.png", out, sizeof(out)), 0);
}

using ProgramStart = StartupFixture;

TEST_F(ProgramStart, TheOlderVersionsPlayerAndReplayFilesAreCopied)
{
  std::string programs = TestMakeTempDir("programs");
  std::string old = programs + "/Zorvik V2 Lite";
  fs::create_directories(old + "/Users");
  fs::create_directories(old + "/Replays");
  TestWriteFile(old + "/Users/Anna.usr", "anna");
  TestWriteFile(old + "/Users/notes.txt", "not a player");
  TestWriteFile(old + "/Replays/final.rep", "replay");
  MainCopyOlderUserFiles(programs.c_str());
  std::string folder = home + "/Korrin/ZorvikLite";
  EXPECT_EQ(TestReadFile(folder + "/Users/Anna.usr"), "anna");
  EXPECT_FALSE(fs::exists(folder + "/Users/notes.txt"));
  EXPECT_EQ(TestReadFile(folder + "/Replays/final.rep"), "replay");
  EXPECT_TRUE(TestLogContains("Checking for older user files..."));
  // No older folder: nothing to copy, nothing made.
  fs::remove_all(folder);
  MainCopyOlderUserFiles(TestMakeTempDir("empty").c_str());
  EXPECT_FALSE(fs::exists(folder + "/Users"));
}

namespace
{
int g_dialogsShown = 0;
void CloseDialog(void*)
{
  ++g_dialogsShown;
  StartupDialogViewClose();
}
int g_boxes = 0;
int CountBox(int, const char*, const char*)
{
  ++g_boxes;
  return 0;
}
}  // namespace

TEST_F(ProgramStart, ConfigurationShowsTheDialogAndClosingItEndsQuietly)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  unsetenv(STARTUP_DIALOG_ENV);
  // Settings that would skip the dialog: only the command line asks for it.
  ResolutionSetDefaults();
  ResolutionSettings* r = ResolutionGetSettings();
  r->showDialog = 0;
  r->windowed = 1;
  EngMiscGetTodaysDate(&r->lastCheckDate);  // the weekly version check is not due
  ResolutionSaveSettings();
  g_dialogsShown = g_boxes = 0;
  StartupDialogSetShownHook(CloseDialog, nullptr);
  EngMiscSetMessageBoxHandler(CountBox);
  EngMainSetGame(&MainGetEngGame());
  EXPECT_EQ(EngWinMain("CONFIGURATION"), 0);
  StartupDialogSetShownHook(nullptr, nullptr);
  EngMiscSetMessageBoxHandler(nullptr);
  EXPECT_EQ(g_dialogsShown, 1);
  EXPECT_EQ(g_boxes, 0);  // a quiet stop: no error box
  EXPECT_EQ(EngMainGetProgram(), nullptr);
  std::string log = TestReadFile(home + "/Korrin/ZorvikLite/LogFile.txt");
  EXPECT_NE(log.find("Start-up settings closed"), std::string::npos) << log;
  EXPECT_EQ(log.find("Init Failed"), std::string::npos);
}

TEST(GameStartWithoutDialog, WritesItsSettingsAndClosesWithZeroWhenAsked)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  std::string home = TestMakeTempDir("scripted");
  std::string folder = home + "/data/Korrin/ZorvikLite";
  GameProcess game;
  ASSERT_TRUE(game.Start(home, "", {"ZORVIK_STARTUP_DIALOG=auto"}));
  // Running means the graphics device is up (the log names it): the start-up is over by then and a
  // request to close goes through the game's own shut-down.
  bool running = false;
  for (int i = 0; i < 900 && !running; ++i)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::string log = TestReadFile(folder + "/LogFile.txt");
    running = log.find("answered automatically") != std::string::npos &&
              log.find("OpenGL device:") != std::string::npos;
    if (waitpid(game.pid, nullptr, WNOHANG) != 0)
    {
      game.pid = 0;
      break;
    }
  }
  ASSERT_TRUE(running) << TestReadFile(folder + "/LogFile.txt");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  kill(game.pid, SIGTERM);
  EXPECT_EQ(game.Wait(), 0) << TestReadFile(folder + "/LogFile.txt");
  std::string settings = TestReadFile(folder + "/Resolution.dat");
  ASSERT_EQ(settings.size(), 424u);
  EXPECT_EQ(settings[8], 1);  // kept set until the game saves its settings
  std::string log = TestReadFile(folder + "/LogFile.txt");
  EXPECT_NE(log.find("Game Exited Ok"), std::string::npos);
  // Nobody is there to answer the update offer or the internet test's boxes.
  EXPECT_NE(log.find("Unattended start: no version check or internet test"), std::string::npos) << log;
  EXPECT_EQ(settings[312], char(255));  // still to be done at the next attended start
}

TEST_F(ProgramStart, TheDialogIsShownWhenTheSettingsAskForIt)
{
  // The automatic answer stands in for the player; its log line tells that the dialog was due.
  setenv(STARTUP_DIALOG_ENV, "auto", 1);
  ASSERT_TRUE(GameFileEncryptionInit());  // the game's entry sets the files' key before the program starts
  ASSERT_TRUE(EngLanguagesInit("Data/Texts", "English", 0));  // the program's own start-up replaces these
  EngLanguagesExit();
  struct Case
  {
    const char* name;
    bool file;
    uint8_t showDialog;
    float programVersion;
    const char* commandLine;
    bool shown;
  };
  const Case cases[] = {
    {"no settings yet", false, 0, 3.0f, "", true},
    {"settings of this version", true, 0, 3.0f, "", false},
    {"the show-dialog flag", true, 1, 3.0f, "", true},
    {"settings of another version", true, 0, 2.3f, "", true},
    {"CONFIGURATION", true, 0, 3.0f, "CONFIGURATION", true},
    {"configuration in lower case", true, 0, 3.0f, "configuration", false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::remove(ResolutionFile().c_str());
    if (c.file)
    {
      ResolutionSetDefaults();
      ResolutionSettings r = *ResolutionGetSettings();
      r.showDialog = c.showDialog;
      r.programVersion = c.programVersion;
      r.windowed = 1;
      ResolutionGetFileName();
      TestWriteFile(ResolutionFile(), std::string(reinterpret_cast<const char*>(&r), sizeof(r)));
    }
    TestClearLog();
    Program program;
    char line[64];
    snprintf(line, sizeof(line), "%s", c.commandLine);
    ASSERT_EQ(program.InitCB(line), 1);
    EXPECT_EQ(TestLogContains("answered automatically"), c.shown);
    // The game exists from here on, and the settings file keeps the show-dialog flag set until the
    // game saves its settings.
    EXPECT_NE(program.GetGame(), nullptr);
    EXPECT_EQ(main_game, program.GetGame());
    std::string file = TestReadFile(ResolutionFile());
    ASSERT_EQ(file.size(), 424u);
    EXPECT_EQ(file[8], 1);
    EXPECT_EQ(ResolutionGetSettings()->showDialog, c.file ? c.showDialog : 1);  // in memory: as stored
    program.Shutdown();
    EXPECT_EQ(main_game, nullptr);
    EXPECT_EQ(TestReadFile(home + "/Korrin/ZorvikLite/Config.dat").size(), 312u);
  }
  unsetenv(STARTUP_DIALOG_ENV);
}

// The end-to-end tests' runs of the game: a run that lost its X server (the game's error output says
// so) is run again, up to GameProcess::kRuns runs in all; a run that failed otherwise is not. A script
// stands in for the game: it counts its runs in its home and loses the server on the first ones.
TEST(GameProcessRuns, OnlyRunsThatLostTheirXServerAreRunAgainAndAtMostKRunsInAll)
{
  struct Case
  {
    int losses;        // runs that lose the server before one succeeds (all of them: never succeeds)
    bool ownFailure;   // the run fails on its own instead
    int status, runs;  // what Run gives, and how many runs there were
  };
  const int all = GameProcess::kRuns;
  for (const Case c : {Case{0, false, 0, 1}, Case{3, false, 0, 4}, Case{all + 1, false, 1, all}, Case{0, true, 3, 1}})
  {
    const std::string home = TestMakeTempDir("gameruns");
    const std::string game = home + "/game.sh";
    TestWriteFile(game, "#!/bin/sh\nn=$(($(cat \"$HOME/runs\" 2>/dev/null || echo 0) + 1))\necho $n >\"$HOME/runs\"\n" +
                            std::string(c.ownFailure ? "exit 3\n" : "") + "if [ $n -le " + std::to_string(c.losses) +
                            " ]; then echo 'X connection to :9 broken (explicit kill or server shutdown).' >&2; exit 1; fi\n");
    fs::permissions(game, fs::perms::owner_all);
    GameProcess process;
    process.lossPause = 0;
    EXPECT_EQ(process.Run(home, "", {}, false, game), c.status) << c.losses;
    EXPECT_EQ(std::atoi(TestReadFile(home + "/runs").c_str()), c.runs) << c.losses;
  }
}
