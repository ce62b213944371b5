// MainRoadTest.cpp - end to end under a display: the game started in a fresh home with a script of
// player actions reaches the start screen, goes to the one-player screen, plays a whole match against
// the computer and comes back, starts a two-player match on a split screen, or changes player and takes
// another stored player as player 2; the order of screens and states is read from the log and a
// screenshot of each step is checked (not one colour).
#include "GameProcess.h"
#include "ScriptedInput.h"
#include "Screenshots.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace
{
// Runs the game in a fresh home with a script; the log of the run (empty when the program failed).
std::string RunScript(const std::string& home, const std::string& script) { return GameRunScript(home, script); }

// The share of a PNG's pixels inside a rectangle (fractions of the picture) that are the default table's
// blue; -1 when the file cannot be read.
double TableShare(const std::string& file, double left, double top, double right, double bottom)
{
  unsigned char* rgba = nullptr;
  unsigned w = 0, h = 0;
  if (lodepng_decode32_file(&rgba, &w, &h, file.c_str()) != 0)
    return -1;
  size_t all = 0, blue = 0;
  for (unsigned y = unsigned(top * h); y < unsigned(bottom * h); y += 3)
    for (unsigned x = unsigned(left * w); x < unsigned(right * w); x += 3)
    {
      const unsigned char* p = rgba + (size_t(y) * w + x) * 4;
      ++all;
      blue += p[2] > 100 && p[2] > p[0] + 60 && p[2] > p[1] + 30;
    }
  free(rgba);
  return all ? double(blue) / double(all) : 0.0;
}
}  // namespace

TEST(ScriptedInput, VirtualPositionsScaleToTheWindow)
{
  int x = 0, y = 0;
  ScriptedInput::VirtualToWindow(320, 240, 1280, 960, &x, &y);
  EXPECT_EQ(x, 640);
  EXPECT_EQ(y, 480);
  ScriptedInput::VirtualToWindow(640, 480, 800, 600, &x, &y);
  EXPECT_EQ(x, 800);
  EXPECT_EQ(y, 600);
}

// A whole match of one short game against the computer, from the start screen and back: the player's
// default profile is made, One Player (555, 73) leads to the opponent choice, Start (320, 451) to the
// match; the player's bat is moved and strikes by itself (control mode 0) and the script serves for
// the player. Escape pauses, Return To Game (320, 177) resumes, the game is played out to the game-over
// screen and Done (534, 455) goes back to the one-player screen, whose Main Menu (85, 451) leads home.
TEST(MainRoad, AWholeMatchAgainstTheComputerFromTheStartScreenAndBack)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  const std::string home = TestMakeTempDir("mainroad");
  const std::string shots = home + "/shots";
  // A first start makes the player; the next one continues as that player (Continue at 320, 447).
  RunScript(home, GameNewPlayerScript("Tester") + "quit\n");
  // Nothing is kept under a stand-in name before the player is known.
  const std::string users = home + "/data/Korrin/ZorvikLite/Users/";
  ASSERT_TRUE(std::filesystem::exists(users + "Tester.usr"));
  EXPECT_FALSE(std::filesystem::exists(users + "Player1_Controllers.csc"));
  const std::string log = RunScript(home, GameContinueAsPlayerScript() + "option ControlMode 0\noption GameSpeed 9\noption PointsPerGame 2\n"
                                          "wait 0.5\nshot start\n"
                                          "click 555 73\nscreen SING\nwait 0.5\nshot singles\n"
                                          "click 320 451\nstate 2\nwait 0.5\nshot intro\n"
                                          "play rally\nwait 0.3\nshot rally\nplay point\nwait 1.5\n"
                                          "key Escape\nscreen PAUS\nwait 0.5\nshot pause\n"
                                          "click 320 177\nstate 2\ntimeout 150\nplay GOVR\nwait 1\nshot gameover\n"
                                          "timeout 20\nclick 534 455\nscreen SING\nclick 85 451\nscreen STAR\nwait 0.5\n"
                                          "shot back\nquit\n");

  EXPECT_EQ(log.find("Script> timed out"), std::string::npos) << log;
  ExpectInOrder(log, {"Intro start 0: screen uUSR", "Script> screen STAR", "Script> click 555 73",
                      "Script> screen SING", "Script> click 320 451", "Intro end 1: game state 2, game type 0",
                      "Script> play rally", "Script> play point", "Intro start 1: screen PAUS", "Script> screen PAUS",
                      "Intro end 11: game state 2, game type 0", "Intro start 5: screen GOVR", "Script> play GOVR",
                      "Script> screen SING", "Script> screen STAR", "Game Exited Ok"});
  // The player's controls are kept under their own name.
  EXPECT_TRUE(std::filesystem::exists(users + "Tester_Controllers.csc"));
  EXPECT_FALSE(std::filesystem::exists(users + "Player1_Controllers.csc"));
  // The won sequence has its own camera: no lens of zero size on the way.
  EXPECT_EQ(log.find("Bad field val"), std::string::npos);
  for (const char* name : {"start", "singles", "intro", "rally", "pause", "gameover", "back"})
    EXPECT_GT(CountColours(shots + "/" + name + ".png"), 4u) << name;
  // The match shows the table (the bats and the ball lie on it).
  EXPECT_GT(TableShare(shots + "/rally.png", 0.3, 0.2, 0.7, 0.55), 0.3);
}

// Two players on one computer: the two-player screen (555, 100) with the view split top and bottom
// (320, 345) starts a match whose two halves both show the table.
TEST(MainRoad, TwoPlayersOnASplitScreen)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  const std::string home = TestMakeTempDir("twoplayers");
  const std::string shots = home + "/shots";
  RunScript(home, GameNewPlayerScript("Tester") + "quit\n");
  const std::string log = RunScript(home, GameContinueAsPlayerScript() + "click 555 100\nscreen TWOP\nwait 0.3\nclick 320 345\nwait 0.3\n"
                                          "shot twoplayers\nclick 320 451\nstate 2\nwait 3\nshot split\nquit\n");
  EXPECT_EQ(log.find("Script> timed out"), std::string::npos) << log;
  ExpectInOrder(log, {"Script> screen TWOP", "Intro end 2: game state 2, game type 2", "Script> shot split"});
  EXPECT_GT(CountColours(shots + "/twoplayers.png"), 4u);
  EXPECT_GT(TableShare(shots + "/split.png", 0.0, 0.0, 1.0, 0.5), 0.05);
  EXPECT_GT(TableShare(shots + "/split.png", 0.0, 0.5, 1.0, 1.0), 0.05);
}

// Another player from the start screen, and a stored player as player 2. A second player is made in a
// home of its own and its profile put among the first home's players. Player (555, 359) asks which way;
// Change Player (the popup's first button) leads to the player screens, where Continue (320, 447) takes
// the first player again. The two-player screen (555, 100) then offers the other stored player as
// player 2, whose profile plays the second bat.
TEST(MainRoad, ChangingPlayerAndAStoredPlayerAsPlayer2)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  const std::string home = TestMakeTempDir("changeplayer");
  const std::string other = TestMakeTempDir("secondplayer");
  const std::string shots = home + "/shots";
  RunScript(home, GameNewPlayerScript("Tester") + "quit\n");
  RunScript(other, GameNewPlayerScript("Second") + "quit\n");
  const std::string users = "/data/Korrin/ZorvikLite/Users/";
  ASSERT_TRUE(std::filesystem::exists(other + users + "Second.usr"));
  std::filesystem::copy_file(other + users + "Second.usr", home + users + "Second.usr");

  const std::string log = RunScript(home, GameContinueAsPlayerScript() + "wait 0.3\nclick 555 359\nwait 0.5\n"
                                          "shot playerpopup\nclick 252 262\nscreen uUSR\nwait 0.5\nshot players\n"
                                          "click 320 447\nscreen STAR\nclick 555 100\nscreen TWOP\nwait 0.5\nshot player2\n"
                                          "click 320 451\nstate 2\nwait 1\nshot player2match\nquit\n");
  EXPECT_EQ(log.find("Script> timed out"), std::string::npos) << log;
  ExpectInOrder(log, {"Script> click 555 359", "Script> shot playerpopup", "Script> screen uUSR", "Script> click 320 447",
                      "Script> screen STAR", "Script> click 555 100", "Player 2: Second", "Script> screen TWOP",
                      "Intro end 2: game state 2, game type 2", "Game Exited Ok"});
  for (const char* name : {"playerpopup", "players", "player2", "player2match"})
    EXPECT_GT(CountColours(shots + "/" + name + ".png"), 4u) << name;
}
