// LeagueScreensTest.cpp - the league screens end to end: the game itself, in a fresh home, driven by a
// script of clicks. A league of three computer persons is simulated on the fixture list to its end
// while the window keeps drawing; a league with the player, left during the player's match, reopens on
// the match screen offering to resume it.
#include "../program/GameProcess.h"
#include "ComputerData.h"
#include "DesignServices.h"
#include "EngEncryption.h"
#include "EngPrefFolder.h"
#include "League.h"
#include "Screenshots.h"
#include "TestSupport.h"
#include "User.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <unistd.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// Where the script clicks (the interface's 640 by 480 space).
constexpr const char* kFrameStart = "click 320 451\n";  // the menu frame's Start (OK, Start League, Play)

// From the start screen by its League button (555, 151) to the league slots, a screenshot of them (named
// slotsShot, none when empty), and on to slot 1 (91, 155).
std::string ToSlot1(const std::string& slotsShot)
{
  return "screen STAR\nclick 555 151\nscreen lSEL\n" + (slotsShot.empty() ? "" : "wait 0.3\nshot " + slotsShot + "\n") +
         "click 91 155\n";
}
}  // namespace

TEST(LeagueScreens, ComputerLeagueIsPlayedToItsEndOnTheFixtureList)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  GameRun run("league_computers");
  // Slot 1 (empty) -> players: none, then computer persons 2, 3 and 4 -> OK -> Start League.
  const std::string script = ToSlot1("slots") + "screen lPLR\nclick 554 264\nwait 0.2\n" +
                             "click 320 118\nclick 320 139\nclick 320 160\nwait 0.3\nshot players\n" + kFrameStart +
                             "screen lNEW\nwait 0.3\nshot settings\n" + kFrameStart +
                             "screen lSCH\nwait 0.2\nshot fixtures\nwait 6\nshot finished\nquit\n";
  ASSERT_EQ(run.Play(script, 1), 0);
  run.ExpectLog({"Script> screen lSEL", "Script> screen lPLR", "Script> screen lNEW", "Script> screen lSCH",
                 "League finished: 3 matches played, the player did not win", "Game Exited Ok"});
  run.ExpectShots({"slots", "players", "settings", "fixtures", "finished"});
  run.KeepShots("League");
}

// The league file holds all six slots: a damaged one is set aside, and the league screen tells the
// player so rather than showing six empty slots with no word.
TEST(LeagueScreens, ADamagedLeagueFileIsToldOnTheLeagueScreen)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  GameRun run("league_damaged");
  ASSERT_EQ(run.MakePlayer(), 0);
  const std::string file = run.folder + "/Users/" + GameRun::kPlayer + "_League.dat";
  TestWriteFile(file, "not a league file");
  ASSERT_EQ(run.Play("screen STAR\nclick 555 151\nscreen lSEL\nwait 0.5\nshot told\nquit\n", 1), 0);
  run.ExpectLog({"set aside as", "Damaged league file: told the player", "Script> screen lSEL"});
  EXPECT_EQ(TestReadFile(file + ".bad"), "not a league file");
  run.KeepShots("League");
}

// A league just drawn up and the game calls the player home from its fixture list (as a network
// invitation does): the league goes home the way of the screen's own Main Menu, saved, and slot 1 opens
// on its fixture list the next time.
TEST(LeagueScreens, ALeagueJustStartedIsSavedWhenThePlayerIsCalledHome)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  GameRun run("league_called_home");
  const std::string first = ToSlot1("") + "screen lPLR\nwait 0.2\n" + kFrameStart + "screen lNEW\nwait 0.2\n" +
                            kFrameStart + "screen lSCH\nwait 0.3\nmainmenu\nscreen STAR\nwait 0.3\nquit\n";
  ASSERT_EQ(run.Play(first, 1), 0);
  // (a step's line is logged once it has run)
  run.ExpectLog({"Script> screen lSCH", "Script> wait 0.3", "League file saved", "Script> mainmenu", "Script> screen STAR",
                 "Game Exited Ok"});
  EXPECT_EQ(run.log.find("ReturnToMainScreenCB"), std::string::npos) << run.log;
  EXPECT_TRUE(std::filesystem::exists(run.folder + "/Users/" + GameRun::kPlayer + "_League.dat"));

  ASSERT_EQ(run.Play(ToSlot1("") + "screen lSCH\nwait 0.3\nquit\n", 2), 0);
  run.ExpectLog({"Script> click 91 155", "Script> screen lSCH", "Game Exited Ok"});
}

TEST(LeagueScreens, LeagueLeftDuringThePlayersMatchReopensOnItsMatchScreenToResume)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  GameRun run("league_resume");
  // A league of the player and five computer persons (every entry chosen at first); the computer
  // persons' matches before the player's are played on the fixture list, then Play Game, Start, a
  // moment of play, and the program closes in the middle of the match.
  const std::string first = ToSlot1("") + "screen lPLR\nwait 0.2\n" + kFrameStart + "screen lNEW\nwait 0.2\n" +
                            kFrameStart + "screen lSCH\nwait 8\n" + kFrameStart +
                            "screen lUGM\nwait 0.3\nshot match_screen\n" + kFrameStart + "state 2\nwait 1.5\nshot playing\nquit\n";
  ASSERT_EQ(run.Play(first, 1), 0);
  run.ExpectLog({"Script> screen lSCH", "League match of the player:", "Script> screen lUGM",
                 "Intro end 5: game state 2, game type 3", "Script> state 2", "Script> quit",
                 "League file saved", "Game Exited Ok"});

  // Opened again: slot 1 goes straight to the player's match screen, which offers to resume, and the
  // match goes on.
  const std::string second = ToSlot1("saved_slots") + "screen lUGM\nwait 0.3\nshot resume\n" + kFrameStart +
                             "state 2\nwait 0.5\nshot resumed\nquit\n";
  ASSERT_EQ(run.Play(second, 2), 0);
  EXPECT_EQ(run.log.find("Saved match refused"), std::string::npos) << run.log;
  run.ExpectLog({"Script> screen lSEL", "Script> click 91 155", "League match of the player:", ", resume",
                 "Script> screen lUGM", "Intro end 6: game state 2, game type 3", "Script> state 2", "Game Exited Ok"});
  run.ExpectShots({"match_screen", "playing", "saved_slots", "resume", "resumed"});
  // The opponent's bat turns in its place beside the statistics (the screen's background is black).
  ShotPng shot;
  ASSERT_TRUE(shot.Load(run.shots + "/match_screen.png"));
  EXPECT_GT(shot.Colours(390, 220, 470, 370), 20u);
  run.KeepShots("League");
}

TEST(LeagueScreens, WonLeagueShowsTheTrophyWithItsCupEffect)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  GameRun run("league_won");
  // A finished league won by the player, saved in slot 1 of the game's file (the game's own key).
  ASSERT_TRUE(GameFileEncryptionInit());
  ASSERT_TRUE(ComputerDataInit());
  PrefFolderSetFolderName("LeagueScreensWon");
  auto options = std::make_unique<PlayerOptions>();
  memset(options.get(), 0, sizeof(PlayerOptions));
  options->Settings.GameLength = 11;
  Design().options[0] = options.get();
  snprintf(Design().playerName, sizeof Design().playerName, "%s", LEAGUE_NO_PROFILE_NAME);
  LeagueResetVariables();
  LeagueHeader& h = League().header;
  std::fill(std::begin(h.candidates), std::end(h.candidates), EngUInt8(0));
  h.candidates[0] = h.candidates[1] = h.candidates[2] = 1;
  LeagueInitLeague();
  for (int i = 0; i < h.matches; ++i)
  {
    const LeagueMatch& m = League().matches[i];
    const int a = League().players[m.a].person, b = League().players[m.b].person;
    LeagueGameOver(a == 0 || b == 0 ? 0 : std::min(a, b), 11, 4);
    if (a == 0 || b == 0)
      ++h.currentMatch;
  }
  ASSERT_TRUE(LeagueIsFinished());
  League().currentSlot = 0;
  LeagueSave();
  const std::string users = run.folder + "/Users";
  std::filesystem::create_directories(users);
  std::filesystem::copy_file(LeagueGetFileName(), users + "/" + GameRun::kPlayer + "_League.dat");
  Design().options[0] = nullptr;
  Design().playerName[0] = 0;

  const std::string script = ToSlot1("won_slots") + "screen lSTN\nwait 1.5\nshot trophy\nclick 51 294\n" +
                             "screen lSCH\nwait 1\nshot trophy_fixtures\nquit\n";
  ASSERT_EQ(run.Play(script, 1), 0);
  run.ExpectLog({"Script> screen lSEL", "Script> click 91 155", "League trophy: the cup effect runs",
                 "League finished: 3 matches played, won by the player", "Game Exited Ok"});
  run.ExpectShots({"won_slots", "trophy", "trophy_fixtures"});
  run.KeepShots("League");
}
