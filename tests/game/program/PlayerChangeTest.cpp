// PlayerChangeTest.cpp - end to end under a display: a finished game shows its winner and counts in the
// player's statistics, which reach the player's file; changing player lets go of the first player's
// scene and the next match is played with the next player's bat.
#include "GameProcess.h"
#include "Screenshots.h"

#include <lodepng.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
struct Share
{
  double red = 0, green = 0, blue = 0;
};

// The shares of strongly red, green and blue pixels in a part of a screenshot (fractions of its size).
Share ColourShares(const std::string& file, double left, double top, double right, double bottom)
{
  Share share;
  unsigned char* rgba = nullptr;
  unsigned w = 0, h = 0;
  if (lodepng_decode32_file(&rgba, &w, &h, file.c_str()) != 0)
    return {-1, -1, -1};
  size_t all = 0, red = 0, green = 0, blue = 0;
  for (unsigned y = unsigned(top * h); y < unsigned(bottom * h); y += 2)
    for (unsigned x = unsigned(left * w); x < unsigned(right * w); x += 2)
    {
      const int r = rgba[(size_t(y) * w + x) * 4], g = rgba[(size_t(y) * w + x) * 4 + 1],
                b = rgba[(size_t(y) * w + x) * 4 + 2];
      ++all;
      red += r > 80 && r > g + 60 && r > b + 50;
      green += g > 80 && g > r + 50 && g > b + 20;
      blue += b > 100 && b > r + 60 && b > g + 30;
    }
  free(rgba);
  if (all)
    share = {double(red) / double(all), double(green) / double(all), double(blue) / double(all)};
  return share;
}

// Where the first player's bat waits in the match's first camera: below the middle of the near end of
// the table, to serve, or lower down when the opponent serves first.
Share BatShares(const std::string& file) { return ColourShares(file, 0.44, 0.47, 0.56, 0.76); }
}  // namespace

// Tester plays the green bat set (the fourth default set), Second the first one, which is red; neither
// shows a force field over the bat. Tester plays a short game to its end on control mode 2 (the mode whose
// games are counted), sees the winner shown over the table, goes on to the game-over screen, changes player from the start screen (Player at 555, 359, then Change Player at
// 252, 262) and loads Second (Load Player at 75, 400; Second is the first row of the list, Load at 505,
// 162), who starts a match of their own (options are each player's: the room is chosen again). A last start loads Tester again (second row at 320, 194), whose
// file holds the counted game.
TEST(PlayerChange, TheNextPlayerPlaysTheirOwnBatAndTheFirstKeepsTheCountedGame)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  GameRun run("playerchange");
  const std::string other = TestMakeTempDir("playerchange-second");
  const std::string users = "/data/Korrin/ZorvikLite/Users/";
  ASSERT_EQ(run.Run(GameNewPlayerScript("Tester") + "option BatSet 3\noption TableSet 0\noption ForceField 0\nquit\n", "made"), 0);
  GameRunScript(other, GameNewPlayerScript("Second") + "option BatSet 0\noption TableSet 0\noption ForceField 0\nquit\n");
  ASSERT_TRUE(std::filesystem::exists(other + users + "Second.usr"));
  std::filesystem::copy_file(other + users + "Second.usr", run.home + users + "Second.usr");

  const int status =
    run.Run(GameContinueAsPlayerScript() +
              "wait 0.5\noption RoomChoice 7\noption ControlMode 2\noption GameSpeed 9\noption PointsPerGame 2\n"
              "click 555 73\nscreen SING\nclick 320 451\nstate 2\nwait 4.5\nshot tester\n"
              "timeout 300\nplay winner\ntimeout 60\nwait 1.5\nshot winner\nkey Escape\nscreen GOVR\nwait 0.5\n"
              "shot gameover\n"
              "click 534 455\nscreen SING\nclick 85 451\nscreen STAR\nwait 0.5\n"
              "click 555 359\nwait 0.5\nclick 252 262\nscreen uUSR\nwait 0.5\nshot players\n"
              "click 75 400\nscreen uLOD\nwait 0.5\nclick 505 162\nscreen STAR\nwait 0.5\n"
              "expect GamesPlayed 0\noption RoomChoice 7\nclick 555 73\nscreen SING\nclick 320 451\nstate 2\nwait 4.5\nshot second\nquit\n",
            "play");
  run.KeepShots("PlayerChange");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(run.log.find("Script> timed out"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("Script> expected"), std::string::npos) << run.log;
  ExpectInOrder(run.log, {"Intro end 1: game state 2, game type 0", "Script> shot tester", "Game counted in the statistics",
                          "Script> shot winner", "Intro start 5: screen GOVR", "Script> screen uUSR", "Script> screen uLOD", "Script> screen STAR",
                          "Intro end 1: game state 2, game type 0", "Script> shot second", "Game Exited Ok"});

  const Share tester = BatShares(run.shots + "/tester.png");
  const Share second = BatShares(run.shots + "/second.png");
  EXPECT_GT(tester.green, 0.04);
  EXPECT_LT(tester.red, 0.01);
  EXPECT_GT(second.red, 0.04);
  EXPECT_LT(second.green, 0.01);
  // The player screens stand on their own background: the first player's table is not left behind them.
  EXPECT_LT(ColourShares(run.shots + "/players.png", 0.2, 0.3, 0.8, 0.7).blue, 0.02);
  // The won game shows its winner over the table before the game-over screen (Escape ends the display).
  EXPECT_GT(TableShare(run.shots + "/winner.png", 0.1, 0.3, 0.9, 0.9), 0.3);
  EXPECT_GT(CountColours(run.shots + "/gameover.png"), 4u);
  // The name and score boxes of both sides stand on one line: the first row of each box's light border,
  // below its name's middle (140 units left, 500 right), is the same pixel row.
  {
    ShotPng over;
    ASSERT_TRUE(over.Load(run.shots + "/gameover.png"));
    const auto topEdge = [&](float x) {
      const unsigned px = unsigned(over.PixelX(x));
      for (unsigned py = unsigned(over.PixelY(185.0f)); py < unsigned(over.PixelY(205.0f)); py++)
        if (over.rgba[(size_t(py) * over.w + px) * 4 + 2] > 150)
          return int(py);
      return -1;
    };
    EXPECT_NE(topEdge(140), -1);
    EXPECT_EQ(topEdge(140), topEdge(500));
  }

  // The counted game is in Tester's file (at the game speed it was played at); Second has none.
  const int last = run.Run("screen uUSR\nclick 75 400\nscreen uLOD\nwait 0.5\nclick 320 194\nwait 0.3\n"
                           "click 505 162\nscreen STAR\nwait 0.5\nexpect GameSpeed 9\nexpect GamesPlayed 1\nquit\n",
                           "reload");
  EXPECT_EQ(last, 0);
  EXPECT_NE(run.log.find("Script> expect GamesPlayed 1"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("Script> expected"), std::string::npos) << run.log;
}

// Network Game (555, 125) with no server set says where to set one; the Server field of Options (594,
// 451), Network Games (320, 317) takes one (clicked at 327, 392, typed, Return) and Back (29, 15, then the
// frame's 556, 451) keeps it. Network Game again without an online account, OK to connecting one
// (Return, the popup's default), then Back (580, 447) on the account choice: the players screen offers
// the player again, and Continue (320, 447) loads them with their scene made once, not loaded over what
// was made before.
TEST(PlayerChange, ContinueAfterTheAccountScreensMakesThePlayersSceneOnce)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  GameRun run("continue_after_account");
  ASSERT_EQ(run.Play("click 555 125\ntext popup MSG Options > Network Games > Server\nwait 0.3\nshot noserver\n"
                     "key Return\nwait 0.3\nclick 594 451\nscreen OPTS\nwait 0.5\nclick 320 317\nscreen mpOL\nwait 0.5\n"
                     "click 327 392\nwait 0.3\ntype play.example.org\nkey Return\nwait 0.3\nshot server\n"
                     "click 29 15\nscreen OPTS\nwait 0.3\nclick 556 451\nscreen STAR\nwait 0.3\n"
                     "click 555 125\nwait 0.5\nkey Return\nscreen aNSL\nwait 0.5\nclick 580 447\nscreen uUSR\nwait 0.3\n"
                     "click 320 447\nscreen STAR\nwait 0.5\nshot start\nquit\n",
                     1),
            0);
  run.ExpectLog({"Script> text popup MSG", "Script> screen mpOL", "Script> screen aNSL", "Script> screen uUSR",
                 "Script> screen STAR", "Game Exited Ok"});
  // The Server is the game's own option, kept in Config.dat.
  EXPECT_NE(TestReadFile(run.folder + "/Config.dat").find("play.example.org"), std::string::npos);
  EXPECT_EQ(run.log.find("already exists"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("ERROR"), std::string::npos) << run.log;
  run.ExpectShots({"noserver", "server", "start"});
}
