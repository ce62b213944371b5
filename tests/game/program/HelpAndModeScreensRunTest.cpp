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
std::string RunScript(const std::string& name, const std::string& script, std::string* shots)
{
  const std::string home = TestMakeTempDir(name.c_str());
  const std::string folder = home + "/data/Korrin/ZorvikLite";
  *shots = home + "/shots";
  std::filesystem::create_directories(folder);
  std::filesystem::create_directories(*shots);
  const std::vector<std::string> env = {"ZORVIK_SCRIPT=" + home + "/script.txt", "ZORVIK_SCRIPT_SHOTS=" + *shots,
                                        "ZORVIK_STARTUP_DIALOG=auto", "SDL_AUDIODRIVER=dummy"};
  // A first start makes the player; the script's run continues as that player (Continue at 320, 447).
  TestWriteFile(home + "/script.txt", GameNewPlayerScript("Tester") + "quit\n");
  EXPECT_EQ(GameProcess().Run(home, "", env), 0);
  TestWriteFile(home + "/script.txt", GameContinueAsPlayerScript() + script);
  EXPECT_EQ(GameProcess().Run(home, "", env), 0);
  return TestReadFile(folder + "/LogFile.txt");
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
