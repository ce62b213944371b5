// HelpAndModeScreensRunTest.cpp - end to end under a display: from the start screen to the shot
// examples, where the shot is launched a second after the screen comes and the scene is drawn inside the
// picture frame; and to the control-mode screen, whose
// tutorial button opens the tutorial.
#include "GameProcess.h"
#include "Screenshots.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

namespace
{
// A first start makes the player; the script's run continues as that player.
std::string RunScript(const std::string& name, const std::string& script, std::string* shots)
{
  const std::string home = TestMakeTempDir(name.c_str());
  *shots = home + "/shots";
  GameRunScriptOffline(home, GameNewPlayerScript("Tester") + "quit\n");
  return GameRunScriptOffline(home, GameContinueAsPlayerScript() + script);
}
}  // namespace

TEST(HelpScreensRun, TheShotExamplesLaunchTheShotAndDrawTheSceneInsideTheFrame)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  std::string shots;
  // Help (516, 451) of the menu frame, then Shot Examples (320, 138).
  const std::string log = RunScript("helpshots",
                                    "screen STAR\nwait 0.5\nclick 516 451\nscreen HELP\nwait 0.3\n"
                                    "click 320 138\nscreen HSHT\nwait 2\nshot flight1\nwait 0.15\nshot flight2\n"
                                    "click 556 451\nscreen HELP\nquit\n",
                                    &shots);
  EXPECT_EQ(log.find("Script> timed out"), std::string::npos) << log;
  EXPECT_NE(log.find("Script> screen HSHT"), std::string::npos) << log;
  ShotPng a, b;
  ASSERT_TRUE(a.Load(shots + "/flight1.png"));
  ASSERT_TRUE(b.Load(shots + "/flight2.png"));
  // The shot was launched one second after the screen came, and the scene is drawn inside the frame
  // while the list of shots at the left stays still.
  EXPECT_NE(log.find("Shot example 0 launched"), std::string::npos) << log;
  EXPECT_LT(log.find("Script> screen HSHT"), log.find("Shot example 0 launched"));
  EXPECT_GT(a.Colours(235, 100, 620, 375), 8u) << shots;
  EXPECT_EQ(ShotPng::Differences(a, b, 15, 150, 215, 300), 0) << shots;
}

TEST(ModeScreenRun, ListsTheControlModesAndOpensTheTutorial)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  std::string shots;
  // The start screen's control-mode button (130, 451), then the tutorial button (320, 338).
  const std::string log = RunScript("modescreen",
                                    "screen STAR\nwait 0.5\nclick 130 451\nscreen MODE\nwait 0.3\nshot mode\n"
                                    "click 320 338\nscreen MTUT\nwait 0.5\nshot tutorial\nquit\n",
                                    &shots);
  EXPECT_EQ(log.find("Script> timed out"), std::string::npos) << log;
  EXPECT_NE(log.find("Script> screen MTUT"), std::string::npos) << log;
  ShotPng mode, tutorial;
  ASSERT_TRUE(mode.Load(shots + "/mode.png"));
  ASSERT_TRUE(tutorial.Load(shots + "/tutorial.png"));
  EXPECT_GT(mode.Colours(146, 103, 495, 378), 4u);
  EXPECT_GT(tutorial.Colours(455, 56, 610, 300), 4u);
}

TEST(ModeScreenRun, TheTutorialPlaysAndTheProgramEndsCleanlyDuringPlay)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  std::string shots;
  // Control mode, tutorial, Lob (260, 255) in the shot-type question, Start (367, 392); the program is
  // closed while the balls come (its exit ends the play and puts the saved options back).
  const std::string log = RunScript("tutorial",
                                    "screen STAR\nwait 0.5\nclick 130 451\nscreen MODE\nwait 0.3\n"
                                    "click 320 338\nscreen MTUT\nwait 0.5\nclick 260 255\nwait 0.3\n"
                                    "click 367 392\nstate 10\nwait 3\nshot play\nquit\n",
                                    &shots);
  EXPECT_EQ(log.find("Script> timed out"), std::string::npos) << log;
  EXPECT_NE(log.find("Script> state 10"), std::string::npos) << log;
  EXPECT_NE(log.find("Game Exited Ok", log.find("Script> shot play")), std::string::npos) << log;
  EXPECT_EQ(log.find("ModeTutRestoreState"), std::string::npos) << log;  // saved and put back once
  ShotPng play;
  ASSERT_TRUE(play.Load(shots + "/play.png"));
  EXPECT_GT(play.Colours(60, 96, 410, 362), 4u);
}

TEST(ModeScreenRun, EscapeStopsTheTutorialsBallsAndBackRestoresTheOptions)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  std::string shots;
  // The tutorial as above; Escape during the play brings back its waiting form (game state 6 on 'MTUT'),
  // Begin (320, 392) plays again, a second Escape stops again, and Back (556, 451) leaves for the
  // control-mode screen with the options as they were.
  const std::string log = RunScript("tutorialescape",
                                    "screen STAR\nwait 0.5\noption GameSpeed 2\nclick 130 451\nscreen MODE\n"
                                    "wait 0.3\nclick 320 338\nscreen MTUT\nwait 0.5\nclick 260 255\nwait 0.3\n"
                                    "click 367 392\nstate 10\nwait 1.5\nkey Escape\nscreen MTUT\nwait 0.5\n"
                                    "shot stopped\nclick 367 392\nstate 10\nwait 1\nkey Escape\nscreen MTUT\n"
                                    "wait 0.5\nclick 556 451\nscreen MODE\nexpect GameSpeed 2\nquit\n",
                                    &shots);
  EXPECT_EQ(log.find("Script> timed out"), std::string::npos) << log;
  EXPECT_EQ(log.find("Script> expected"), std::string::npos) << log;
  const size_t firstEscape = log.find("Script> key Escape");
  ASSERT_NE(firstEscape, std::string::npos) << log;
  EXPECT_NE(log.find("Script> screen MTUT", firstEscape), std::string::npos) << log;
  EXPECT_NE(log.find("Script> screen MODE"), std::string::npos) << log;
  // The options were saved once and put back once.
  EXPECT_EQ(log.find("ModeTutSaveState"), std::string::npos) << log;
  EXPECT_EQ(log.find("ModeTutRestoreState"), std::string::npos) << log;
  // The waiting form is back: its green Start button where the play had hidden it.
  ShotPng stopped;
  ASSERT_TRUE(stopped.Load(shots + "/stopped.png"));
  const unsigned char* start = stopped.At(367, 392);
  EXPECT_GT(start[1], start[0] + 40) << shots;
  EXPECT_GT(start[1], start[2] + 40) << shots;
}

TEST(DemoScreenRun, PausingADemoMatchAndLeavingForTheMainMenuGivesTheGameSpeedBack)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  std::string shots;
  // Demo (555, 307) on the start screen, Start (320, 451) of the frame; Escape pauses the demo
  // match back to the Demo screen, Main Menu goes to the start screen: the player's own speed is back.
  const std::string log = RunScript("demopause",
                                    "screen STAR\nwait 0.5\noption GameSpeed 1\nclick 555 307\nscreen CPLY\n"
                                    "wait 0.3\nclick 320 451\nstate 2\nwait 1\nkey Escape\nscreen CPLY\n"
                                    "expect GameSpeed 1\nwait 0.3\nclick 85 451\nscreen STAR\n"
                                    "expect GameSpeed 1\nquit\n",
                                    &shots);
  EXPECT_EQ(log.find("Script> timed out"), std::string::npos) << log;
  EXPECT_EQ(log.find("Script> expected"), std::string::npos) << log;
  EXPECT_NE(log.find("Script> state 2"), std::string::npos) << log;
}
