// MainRoadTest.cpp - end to end under a display: the game started in a fresh home with a script of
// player actions reaches the start screen, goes to the one-player screen, plays a whole match against
// the computer and comes back, starts a two-player match on a split screen, or changes player and takes
// another stored player as player 2; the order of screens and states is read from the log and a
// screenshot of each step is checked (not one colour).
#include "GameProcess.h"
#include "ScriptedInput.h"
#include "Screenshots.h"
#include "TestSupport.h"
#include "TestTimeScale.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

namespace
{
// Runs the game in a fresh home with a script; the log of the run (empty when the program failed).

// Hue in degrees (0..360) of a colour; -1 for a grey.
double Hue(int r, int g, int b)
{
  const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
  if (hi == lo)
    return -1;
  const double d = hi - lo;
  double h = hi == r ? (g - b) / d : hi == g ? 2 + (b - r) / d : 4 + (r - g) / d;
  h *= 60;
  return h < 0 ? h + 360 : h;
}

// The share of the pixels inside a box of 640 by 480 units that show a bat of the given rubber colour:
// a lit or shaded pixel of clearly that hue (the frame's tint and the light keep the hue, not the level).
double BatColourShare(const ShotPng& shot, float x0, float y0, float x1, float y1, const int rubber[3])
{
  const double want = Hue(rubber[0], rubber[1], rubber[2]);
  size_t all = 0, hits = 0;
  for (float y = y0; y < y1; y += 1)
    for (float x = x0; x < x1; x += 1)
    {
      const unsigned char* p = shot.At(x, y);
      const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
      ++all;
      if (hi < 45 || hi - lo < 0.45 * hi)
        continue;
      const double off = std::fabs(Hue(p[0], p[1], p[2]) - want);
      hits += std::min(off, 360 - off) < 20;
    }
  return all ? double(hits) / double(all) : 0.0;
}

// A computer person's rubber colour as the data generator's table of persons gives it.
bool PersonRubber(int person, int out[3])
{
  std::istringstream lines(TestReadFile(std::string(ZORVIK_SOURCE_DIR) + "/tools/datagen/computer_persons.txt"));
  for (std::string line; std::getline(lines, line);)
  {
    if (line.empty() || line[0] == '#' || std::atoi(line.c_str()) != person)
      continue;
    return std::sscanf(line.c_str() + line.rfind('|') + 1, "%d,%d,%d", &out[0], &out[1], &out[2]) == 3;
  }
  return false;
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
  // A wider window holds the interface in its middle, 4:3 and as high as the window.
  ScriptedInput::VirtualToWindow(0, 480, 1920, 1080, &x, &y);
  EXPECT_EQ(x, 240);
  EXPECT_EQ(y, 1080);
}

// The scale is the chosen factor (never below 1) times the load per core when the machine has more work
// than cores; a script's step limits (the 60 s of a step without one first) grow by it, its waits stay.
TEST(GameProcess, TimeLimitsStretchWithTheChosenScaleAndTheMachinesLoad)
{
  const char* kept = std::getenv("ZORVIK_TEST_TIME_SCALE");
  const std::string before = kept ? kept : "";
  const double cores = std::max(1u, std::thread::hardware_concurrency());
  struct Case
  {
    const char* chosen;  // nullptr: not set
    double loadPerCore;
    double scale;
  } cases[] = {{nullptr, 0.2, 1}, {nullptr, 1.0, 1}, {nullptr, 3.0, 3}, {"2", 0.5, 2}, {"2", 3.0, 6}, {"0.5", 0.1, 1}};
  for (const Case& c : cases)
  {
    if (c.chosen)
      setenv("ZORVIK_TEST_TIME_SCALE", c.chosen, 1);
    else
      unsetenv("ZORVIK_TEST_TIME_SCALE");
    const std::string loadavg = std::to_string(c.loadPerCore * cores) + " 1.00 1.00 2/300 1234";
    EXPECT_NEAR(TestTimeScale(loadavg.c_str()), c.scale, 1e-6) << (c.chosen ? c.chosen : "-") << " " << c.loadPerCore;
  }
  if (kept)
    setenv("ZORVIK_TEST_TIME_SCALE", before.c_str(), 1);
  else
    unsetenv("ZORVIK_TEST_TIME_SCALE");

  const std::string script = "timeout 120\nwait 0.5\nscreen uNEW\n";
  EXPECT_EQ(GameScaleScriptLimits(script, 1.0), script);
  EXPECT_EQ(GameScaleScriptLimits(script, 2.5), "timeout 150\ntimeout 300\nwait 0.5\nscreen uNEW\n");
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
  GameRunScriptOffline(home, GameNewPlayerScript("Tester") + "quit\n");
  // Nothing is kept under a stand-in name before the player is known.
  const std::string users = home + "/data/Korrin/ZorvikLite/Users/";
  ASSERT_TRUE(std::filesystem::exists(users + "Tester.usr"));
  EXPECT_FALSE(std::filesystem::exists(users + "Player1_Controllers.csc"));
  const std::string log = GameRunScriptOffline(home, GameContinueAsPlayerScript() + "option RoomChoice 11\noption ControlMode 0\noption GameSpeed 9\noption PointsPerGame 2\n"
                                          "wait 0.5\nshot start\n"
                                          "click 555 73\nscreen SING\nwait 0.5\nshot singles\n"
                                          "click 320 451\nstate 2\nwait 0.5\nshot intro\n"
                                          "play rally\nwait 0.3\nshot rally\nplay point\nwait 1.5\n"
                                          "key Escape\nscreen PAUS\nwait 0.5\nshot pause\n"
                                          "click 320 177\nstate 2\ntimeout 300\nplay GOVR\nwait 1\nshot gameover\n"
                                          "timeout 60\nclick 534 455\nscreen SING\nclick 85 451\nscreen STAR\nwait 0.5\n"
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
// (320, 345) starts a match in the living room whose two halves both show the table; Escape and End
// Game lead back.
TEST(MainRoad, TwoPlayersOnASplitScreen)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  const std::string home = TestMakeTempDir("twoplayers");
  const std::string shots = home + "/shots";
  GameRunScriptOffline(home, GameNewPlayerScript("Tester") + "quit\n");
  const std::string log = GameRunScriptOffline(home, GameContinueAsPlayerScript() + "option RoomChoice 11\nclick 555 100\nscreen TWOP\nwait 0.3\nclick 320 345\nwait 0.3\n"
                                          "shot twoplayers\nclick 320 451\nstate 2\nwait 3\nshot split\n"
                                          "key Escape\nscreen PAUS\nwait 0.3\nclick 321 297\nscreen TWOP\nwait 0.5\nquit\n");
  EXPECT_EQ(log.find("Script> timed out"), std::string::npos) << log;
  // End Game on the pause screen (321, 297) goes straight back to the two-player screen.
  ExpectInOrder(log, {"Script> screen TWOP", "Intro end 2: game state 2, game type 2", "Script> shot split",
                      "Intro start 1: screen PAUS", "Game abandoned: back to TWOP", "Script> screen TWOP"});
  EXPECT_EQ(log.find("Intro start 20"), std::string::npos) << log;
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
  GameRunScriptOffline(home, GameNewPlayerScript("Tester") + "quit\n");
  GameRunScriptOffline(other, GameNewPlayerScript("Second") + "quit\n");
  const std::string users = "/data/Korrin/ZorvikLite/Users/";
  ASSERT_TRUE(std::filesystem::exists(other + users + "Second.usr"));
  std::filesystem::copy_file(other + users + "Second.usr", home + users + "Second.usr");

  const std::string log = GameRunScriptOffline(home, GameContinueAsPlayerScript() + "wait 0.3\nclick 555 359\nwait 0.5\n"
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

// The bats of the match screens turn in their frames, each in its own colour: on the one-player screen
// the chosen opponent's (the default, Otto Fennick, person 4), on the two-player screen the first
// player's own bat (Classic Red) and the second player's (Blue Spin, given to a second player without a
// bat of their own), and on the Demo screen the two computer players' once each has been moved to the
// Champions set (Champions at (155, 105) and (156, 291): persons 7 and 11 become 22 and 26). A bat turns
// once in about 3.5 s: of four shots 0.9 s apart one shows its face.
TEST(MainRoad, TheMatchScreensShowTheirPlayersBatsInTheirFrames)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  auto shots = [](const char* name) {
    std::string s;
    for (int i = 1; i <= 4; ++i)
      s += "wait 0.9\nshot " + std::string(name) + std::to_string(i) + "\n";
    return s;
  };
  OfflineGameRun run("previewbats");
  ASSERT_EQ(run.Play("click 555 73\nscreen SING\n" + shots("singles") + "click 85 451\nscreen STAR\n"
                     "click 555 100\nscreen TWOP\n" + shots("twoplayers") + "click 85 451\nscreen STAR\n"
                     "click 555 307\nscreen CPLY\nwait 0.3\nclick 155 105\nwait 0.2\nclick 156 291\n" +
                     shots("demo") + "quit\n", 1),
            0);
  run.KeepShots("PreviewBats");
  EXPECT_EQ(run.log.find("Script> timed out"), std::string::npos) << run.log;

  int opponent[3], demo1[3], demo2[3];
  ASSERT_TRUE(PersonRubber(4, opponent));
  ASSERT_TRUE(PersonRubber(22, demo1));
  ASSERT_TRUE(PersonRubber(26, demo2));
  const int classicRed[3] = {199, 15, 13}, blueSpin[3] = {20, 64, 191};
  const struct
  {
    const char* shot;
    float x0, y0, x1, y1;  // the frame, without its heading and the country strip at its foot
    const int* rubber;
  } frames[] = {
    {"singles", 438, 142, 622, 300, opponent},   {"twoplayers", 69, 131, 249, 261, classicRed},
    {"twoplayers", 391, 131, 571, 261, blueSpin}, {"demo", 434, 82, 614, 168, demo1},
    {"demo", 435, 267, 615, 353, demo2},
  };
  for (const auto& f : frames)
  {
    double best = 0;
    for (int i = 1; i <= 4; ++i)
    {
      ShotPng shot;
      ASSERT_TRUE(shot.Load(run.shots + "/" + f.shot + std::to_string(i) + ".png")) << f.shot << i;
      best = std::max(best, BatColourShare(shot, f.x0, f.y0, f.x1, f.y1, f.rubber));
    }
    EXPECT_GT(best, 0.02) << f.shot << " frame at " << f.x0 << ", " << f.y0;
  }
}
