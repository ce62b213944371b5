// WaysOutRunTest.cpp - end to end under a display: the ways a player leaves screens, menus and the game
// itself. The return to the main menu from wherever the player is runs each screen's own way out (the
// camera options put back the ball path they saved, the pause and match screens end their match); the
// options are saved however the program is closed; and the road of a new player, from an empty home
// through the tutorial, a match with its replays, the controls' Controller list and the network-games
// button, ends with no ERROR line in the log.
#include "GameProcess.h"
#include "ComputerData.h"
#include "MatchRecords.h"
#include "PlayerOptions.h"
#include "EngEncryption.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{
// Where the scripts click (the interface's 640 by 480 space).
constexpr const char* kOptionsButton = "click 594 451\nscreen OPTS\nwait 0.5\n";  // the menu frame's Options
constexpr const char* kBackButton = "click 556 451\n";                            // the menu frame's Back
constexpr const char* kMainMenu = "click 85 451\n";                         // the menu frame's Main Menu

// The game's options file, decrypted (null when it cannot be read).
std::unique_ptr<OptionsRecord> ReadOptions(const GameRun& run)
{
  auto record = std::make_unique<OptionsRecord>();
  if (!GameFileEncryptionInit() ||
      !EngEncryptionReadFromFileAndDecrypt((run.folder + "/Settings.dat").c_str(), record.get(), sizeof(OptionsRecord)))
    return nullptr;
  return record;
}

}  // namespace

// The options chosen on a screen are in the options file after the program is closed right there (the
// window's close button and the menu logo close it the same way), without the options menu's Back.
TEST(WaysOutRun, TheOptionsAreSavedWhenTheProgramIsClosedFromAnOptionsScreen)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  OfflineGameRun run("waysout_close");
  // "GameLength" offers 21 in its left half (200, 114).
  ASSERT_EQ(run.Play(std::string(kOptionsButton) + "click 320 103\nscreen SETT\nwait 0.5\nclick 200 114\nwait 0.3\nquit\n", 1), 0);
  run.ExpectLog({"Script> screen SETT", "Script> click 200 114", "Game Exited Ok"});
  const std::unique_ptr<OptionsRecord> options = ReadOptions(run);
  ASSERT_TRUE(options);
  EXPECT_EQ(options->Options.Settings.GameLength, 21);
}

// Called home from wherever the player is (as a network invitation calls), each screen is left by its own
// way out and the start screen shows: the one-player and practice screens, the pause screen of a match,
// the options menu with the camera options over it (which put back the ball path they saved: entering
// them again saves it again without a complaint).
TEST(WaysOutRun, TheReturnToTheMainMenuLeavesEachScreenByItsOwnWay)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  OfflineGameRun run("waysout_mainmenu");
  const std::string script = std::string("click 555 73\nscreen SING\nwait 0.3\nmainmenu\nscreen STAR\nwait 0.3\n") +
                             "click 555 255\nscreen PRAC\nwait 0.3\nmainmenu\nscreen STAR\nwait 0.3\n" + kOptionsButton +
                             "click 320 225\nscreen CAMS\nwait 1\nmainmenu\nscreen STAR\nwait 0.3\n" + kOptionsButton +
                             "click 320 225\nscreen CAMS\nwait 1\n" + kBackButton + "screen OPTS\n" + kBackButton +
                             "screen STAR\nwait 0.3\n"
                             "click 555 73\nscreen SING\nwait 0.3\nclick 320 451\nstate 2\nwait 1\nkey Escape\n"
                             "screen PAUS\nwait 0.3\nmainmenu\nscreen STAR\nwait 0.5\nquit\n";
  ASSERT_EQ(run.Play(script, 1), 0);
  run.ExpectLog({"Script> screen SING", "Script> mainmenu", "Script> screen STAR", "Script> screen PRAC",
                 "Script> mainmenu", "Script> screen STAR", "Script> screen CAMS", "Script> mainmenu",
                 "Script> screen STAR", "Script> screen CAMS", "Script> screen OPTS", "Script> screen PAUS",
                 "Script> mainmenu", "Script> screen STAR", "Game Exited Ok"});
  EXPECT_EQ(run.log.find("Already a ball path saved"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("ReturnToMainScreenCB"), std::string::npos) << run.log;
}

// A new player's road from an empty home: the first start makes the player and opens the tutorial; a
// one-player match is paused, its replay watched and left, the match resumed and played to its end, and
// the whole game's replay viewed on the game-over screen; the Controls screen's Controller list opens
// and closes; Network Games on the options menu (a screen this game does not have yet) leaves the menu
// working; a second match is left through the pause screen's Main Menu. Nothing of it logs an error.
TEST(WaysOutRun, ANewPlayersRoadLogsNoError)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  OfflineGameRun run("waysout_road");
  // The first start: the player, then the control-mode screen (130, 451), the tutorial (320, 338), Lob
  // (260, 255) and Start (367, 392); balls come; Escape stops them, Back (556, 451) twice leads home.
  ASSERT_EQ(run.Run(GameNewPlayerScript(GameRun::kPlayer) +
                      "wait 0.5\nclick 130 451\nscreen MODE\nwait 0.3\nclick 320 338\nscreen MTUT\nwait 0.5\n"
                      "click 260 255\nwait 0.3\nclick 367 392\nstate 10\nwait 2\nkey Escape\nscreen MTUT\nwait 0.3\n"
                      "click 556 451\nscreen MODE\nwait 0.3\nclick 556 451\nscreen STAR\nwait 0.3\nquit\n",
                    "first"),
            0);
  run.havePlayer = true;
  run.ExpectLog({"Script> screen uNEW", "Script> screen STAR", "Script> screen MTUT", "Script> state 10",
                 "Script> screen MODE", "Script> screen STAR", "Game Exited Ok"});

  // One Player (555, 73), Start (320, 451): a short game played by the control mode. Escape, Replay
  // (320, 237) on the pause screen, Done (560, 460) of the replay; Escape and Return To Game (320, 177);
  // the game to its end; View Replay (320, 308) on the game-over screen, Done, and Done (534, 455).
  const std::string match =
    "option ControlMode 0\noption GameSpeed 9\noption PointsPerGame 2\n"
    "click 555 73\nscreen SING\nwait 0.3\nclick 320 451\nstate 2\nplay rally\nwait 0.5\n"
    "key Escape\nscreen PAUS\nwait 0.3\nclick 320 237\nstate 4\nwait 1.5\nshot pausereplay\nclick 560 460\nstate 2\n"
    "wait 0.5\nkey Escape\nscreen PAUS\nwait 0.3\nclick 320 177\nstate 2\n"
    "timeout 300\nplay GOVR\ntimeout 60\nwait 1\nclick 320 308\nstate 4\nwait 1.5\nshot govrreplay\n"
    "click 560 460\nscreen GOVR\nwait 0.5\nclick 534 455\nscreen SING\nwait 0.3\n" +
    std::string(kMainMenu) + "screen STAR\nwait 0.3\n";
  // Options, Controls (320, 256): the Controller list (217, 80) opens over the screen and its current
  // entry is chosen again; Back; Network Games (320, 317) opens the network options, whose own Back
  // (29, 15) returns to the menu; Back leaves the menu for the start screen.
  const std::string options = std::string(kOptionsButton) +
                              "click 320 256\nscreen CTRL\nwait 0.5\nclick 217 80\nwait 0.5\nshot controllers\n"
                              "click 217 80\nwait 0.3\n" + kBackButton + "screen OPTS\nwait 0.3\n"
                              "click 320 317\nscreen mpOL\nwait 0.5\nshot networkgames\nclick 29 15\nscreen OPTS\n"
                              "wait 0.3\n" + kBackButton + "screen STAR\nwait 0.3\n";
  // A second match left through the pause screen's Main Menu.
  const std::string leave = "click 555 73\nscreen SING\nwait 0.3\nclick 320 451\nstate 2\nwait 1\nkey Escape\n"
                            "screen PAUS\nwait 0.3\n" + std::string(kMainMenu) + "screen STAR\nwait 0.5\nquit\n";
  ASSERT_EQ(run.Play(match + options + leave, 1), 0);
  run.ExpectLog({"Script> click 320 237", "Script> state 4", "Script> click 560 460", "Script> click 320 177",
                 "Intro start 5: screen GOVR", "Script> click 320 308", "Script> state 4", "Script> screen GOVR",
                 "Script> screen CTRL", "Script> shot controllers", "Script> screen OPTS", "Script> click 320 317",
                 "Script> screen mpOL", "Script> screen OPTS", "Script> screen STAR", "Script> screen PAUS", "Script> screen STAR", "Game Exited Ok"});
  run.ExpectShots({"pausereplay", "govrreplay", "controllers", "networkgames"});
  run.KeepShots("WaysOut");
}

// Leaving to go online: the menu frame's logo and Help's Home Page (320, 233) ask the same question, and
// OK (the popup's default, Return) saves the options, closes the program and hands the home page of the
// web-site setting to the desktop's opener (here a stand-in that notes what it is given).
TEST(WaysOutRun, TheMenuLogoAndHelpsHomePageLeaveForTheWebSiteSettingsHomePage)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  OfflineGameRun run("waysout_online");
  const std::string bin = run.home + "/bin", opened = run.home + "/opened.txt", settings = run.home + "/Zorvik.cfg";
  std::filesystem::create_directories(bin);
  TestWriteFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened + "'\n");
  std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
  TestWriteFile(settings, "WebSiteAddress=http://127.0.0.1:9/zorvik\n");
  const std::string path = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (bin + ":" + path).c_str(), 1);
  setenv("ZORVIK_SETTINGS", settings.c_str(), 1);
  const int logo = run.Play("click 555 20\nwait 0.5\nkey Return\nwait 10\n", 1);
  const std::string logoLog = run.log;
  const int help = run.Play("click 516 451\nscreen HELP\nwait 0.3\nclick 320 233\nwait 0.5\nkey Return\nwait 10\n", 2);
  setenv("PATH", path.c_str(), 1);
  unsetenv("ZORVIK_SETTINGS");
  EXPECT_EQ(logo, 0);
  EXPECT_EQ(help, 0);
  EXPECT_EQ(logoLog.find("Script> wait 10"), std::string::npos) << logoLog;  // closed before the wait ended
  EXPECT_TRUE(std::filesystem::exists(run.folder + "/Settings.dat"));
  // The opener runs on its own: wait for its two lines.
  std::string text;
  for (int i = 0; i < 200 && std::count(text.begin(), text.end(), '\n') < 2; ++i)
  {
    usleep(50000);
    text = std::filesystem::exists(opened) ? TestReadFile(opened) : "";
  }
  EXPECT_EQ(text, "http://127.0.0.1:9/zorvik/\nhttp://127.0.0.1:9/zorvik/\n");
}
