// AroundTheMatchRunTest.cpp - end to end, the game itself in a fresh home driven by a script of clicks
// and keys (screenshots kept in the build folder's TestShots/AroundTheMatch): the replay of the game just
// played outlives the idle demo on the game-over screen; Main Menu from a paused league match asks
// before it drops the match; the box after the tutorial stays above the menu frame's bar; the delete
// question names the player.
#include "GameProcess.h"
#include "Screenshots.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace
{
ShotPng Load(const GameRun& run, const char* name)
{
  ShotPng shot;
  EXPECT_TRUE(shot.Load(run.shots + "/" + name + ".png")) << name;
  return shot;
}

}  // namespace

// A game of one point against the computer ends on the game-over screen; the idle demo starts there (as
// after 40 s without the player) and plays its own match; the player's click ends it, and View Replay
// (320, 308) still plays the game just played (the demo's match recorded over it and greyed the button).
TEST(AroundTheMatch, TheGamesReplayOutlivesTheIdleDemoOnTheGameOverScreen)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  OfflineGameRun run("govr_demo");
  ASSERT_EQ(run.Play("option ControlMode 0\noption GameSpeed 9\noption PointsPerGame 1\noption InstantReplay 0\n"
                     "click 555 73\nscreen SING\nwait 0.5\nclick 320 451\nstate 2\ntimeout 300\nplay GOVR\n"
                     "timeout 60\nwait 1\nshot gameover\ndemo\nstate 7\nwait 2\nshot demo\n"
                     "click 320 308\nstate 6\nwait 1\nshot gameover_after_demo\n"
                     "click 320 308\nstate 4\nwait 1\nshot replay\nquit\n",
                     1),
            0);
  run.KeepShots("AroundTheMatch");
  run.ExpectLog({"Intro start 5: screen GOVR", "Script> demo", "Script> state 7", "Script> state 6",
                 "Script> click 320 308", "Script> state 4", "Game Exited Ok"});
  run.ExpectShots({"gameover", "demo", "gameover_after_demo", "replay"});
}

// A league of the player and two computer persons: the player's match starts (Start Game, 320, 451), a
// point is played, Escape pauses it back to the League Match screen, whose Main Menu (85, 451) now asks
// first, saying the match is abandoned. Escape on the question keeps the match (the screen offers to
// resume); Main Menu again and Return go home.
TEST(AroundTheMatch, MainMenuFromAPausedLeagueMatchSaysItAbandonsTheMatch)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  OfflineGameRun run("league_leave");
  // No instant replay after the point: Escape during one ends the replay, not the match.
  ASSERT_EQ(run.Play("option ControlMode 0\noption GameSpeed 9\noption InstantReplay 0\n"
                     "click 555 151\nscreen lSEL\nclick 91 155\nscreen lPLR\nwait 0.3\n"
                     "click 320 181\nclick 320 202\nclick 320 223\nwait 0.3\n"
                     "click 320 451\nscreen lNEW\nwait 0.3\nclick 320 451\nscreen lSCH\nwait 0.5\n"
                     "click 320 451\nscreen lUGM\nwait 0.5\nclick 320 451\nstate 2\ntimeout 180\nplay point\ntimeout 60\nwait 1\n"
                     "key Escape\nscreen lUGM\nwait 1\nclick 85 451\ntext popup MSG abandons it\nwait 0.5\n"
                     "shot league_question\nkey Escape\nwait 1\nshot league_kept\n"
                     "click 85 451\ntext popup MSG abandons it\nkey Return\nscreen STAR\nwait 0.5\nquit\n",
                     1),
            0);
  run.KeepShots("AroundTheMatch");
  run.ExpectLog({"Script> screen lUGM", "Script> key Escape", "League: main menu asked with a match in progress",
                 "Script> text popup MSG abandons it", "Script> shot league_kept",
                 "League: main menu asked with a match in progress", "Script> screen STAR", "Game Exited Ok"});
  // Kept: after the first question the start screen came only with the second one's answer.
  const size_t asked = run.log.find("Script> text popup MSG"), kept = run.log.find("Script> shot league_kept");
  ASSERT_NE(kept, std::string::npos);
  EXPECT_EQ(run.log.find("Script> screen STAR", asked), run.log.find("Script> screen STAR", kept));
  run.ExpectShots({"league_question", "league_kept"});
}

// After the tutorial (a new player's stage 2) the Mode screen's closing box stands between the title
// bar and the mode panel (it ran down under the menu frame's bar, from y 419, and the Back button, which
// hid its last words): its text is there, and nothing of it shows below the bar's line.
TEST(AroundTheMatch, TheBoxAfterTheTutorialStaysAboveTheMenuBar)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  OfflineGameRun run("after_tutorial");
  ASSERT_EQ(run.Play("option SetupStage 2\nclick 130 451\nscreen MODE\nwait 0.5\nshot mode_done\nquit\n", 1), 0);
  run.KeepShots("AroundTheMatch");
  run.ExpectLog({"Script> option SetupStage 2", "Script> screen MODE", "Game Exited Ok"});
  const ShotPng mode = Load(run, "mode_done");
  EXPECT_GT(mode.LightPixels(90, 40, 460, 60), 300);  // the box's text
  EXPECT_LT(mode.LightPixels(90, 422, 400, 20), 10);  // nothing of it on the bar, left of Back
}

// The players' load screen (75, 400 on the players screen): the player's row (320, 155) and Delete
// Player (142, 160) ask a question that names the player to be deleted; Escape answers no.
TEST(AroundTheMatch, TheDeleteQuestionNamesThePlayer)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  OfflineGameRun run("delete_named");
  ASSERT_EQ(run.MakePlayer(), 0);
  ASSERT_EQ(run.Run("screen uUSR\nclick 75 400\nscreen uLOD\nwait 0.5\nclick 320 155\nwait 0.3\nclick 142 160\n"
                    "timeout 15\ntext popup MSG Tester\nwait 0.3\nshot delete_question\nkey Escape\nwait 0.5\nquit\n",
                    "1"),
            0);
  run.KeepShots("AroundTheMatch");
  run.ExpectLog({"Script> screen uLOD", "Script> text popup MSG Tester", "Game Exited Ok"});
  EXPECT_TRUE(std::filesystem::exists(run.folder + "/Users/" + GameRun::kPlayer + ".usr"));
}

// Blocks (555, 229) with the World list (its choice's right half, 200, 112) offline: the sentence that
// says why the list could not be read is drawn at full strength in the Info line (85, 345, 470 by 16),
// not dim like a disabled label.
TEST(AroundTheMatch, TheWorldListsFailureSentenceIsReadable)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  // The world list is asked of the score server, which cannot be reached here: the two lines that say so
  // are the run's only errors.
  GameRun run("world_failed");
  ASSERT_EQ(run.Play("click 555 229\nscreen BLSC\nwait 0.5\nclick 200 112\ntimeout 90\n"
                     "text Blocks Info The world scores could not be read: the score server could not be reached.\n"
                     "wait 0.5\nshot world_failed\nquit\n",
                     1),
            0);
  run.KeepShots("AroundTheMatch");
  run.ExpectLog({"Script> screen BLSC", "Script> text Blocks Info", "Game Exited Ok"});
  std::istringstream errors(GameLogErrorLines(run.log));
  for (std::string line; std::getline(errors, line);)
    EXPECT_TRUE(line.find("( InternetReadFile )") != std::string::npos ||
                line.find("( ScoresMain::IsUpdateFinished )") != std::string::npos)
        << line;
  const ShotPng shot = Load(run, "world_failed");
  int bright = 0;
  for (float y = 345; y < 361; y += 0.5f)
    for (float x = 85; x < 555; x += 0.5f)
    {
      const unsigned char* p = shot.At(x, y);
      bright += (30 * p[0] + 59 * p[1] + 11 * p[2]) / 100 > 120;
    }
  EXPECT_GT(bright, 300);
}
