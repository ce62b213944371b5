// MainRoadTest.cpp - end to end under a display: the game started in a fresh home with a script of
// player actions reaches the start screen, goes to the one-player screen, starts a match against the
// computer and plays it; the order of screens and states is read from the log and a screenshot of each
// step is checked (not one colour).
#include "GameProcess.h"
#include "ScriptedInput.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace
{
// The number of different colours of a PNG (0 when it cannot be read), counted up to limit.
size_t CountColours(const std::string& file, size_t limit = 64)
{
  unsigned char* rgba = nullptr;
  unsigned w = 0, h = 0;
  if (lodepng_decode32_file(&rgba, &w, &h, file.c_str()) != 0)
    return 0;
  std::set<unsigned> colours;
  for (size_t i = 0; i < size_t(w) * h && colours.size() < limit; i += 7)
    colours.insert(rgba[i * 4] << 16 | rgba[i * 4 + 1] << 8 | rgba[i * 4 + 2]);
  free(rgba);
  return colours.size();
}

// Every line in order in the log (each after the previous one).
void ExpectInOrder(const std::string& log, const std::vector<std::string>& lines)
{
  size_t at = 0;
  for (const std::string& line : lines)
  {
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing after position " << at << ": " << line;
    at = found + line.size();
  }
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

TEST(MainRoad, FromTheStartScreenIntoAMatchAgainstTheComputer)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  const std::string home = TestMakeTempDir("mainroad");
  const std::string folder = home + "/data/Korrin/ZorvikLite";
  const std::string shots = home + "/shots";
  std::filesystem::create_directories(folder);
  std::filesystem::create_directories(shots);
  // A first start makes the player; the next one continues as that player (Continue at 320, 447).
  TestWriteFile(home + "/script.txt", GameNewPlayerScript("Tester") + "quit\n");
  ASSERT_EQ(GameProcess().Run(home, "", {"ZORVIK_SCRIPT=" + home + "/script.txt", "ZORVIK_STARTUP_DIALOG=auto",
                                         "SDL_AUDIODRIVER=dummy"}),
            0);
  // One Player (555, 73) on the start screen, Start (320, 451) of the menu frame.
  TestWriteFile(home + "/script.txt", "screen uUSR\nclick 320 447\nscreen STAR\nwait 0.5\nshot start\n"
                                      "click 555 73\nscreen SING\nwait 0.5\nshot singles\n"
                                      "click 320 451\nstate 2\nwait 2\nshot match\nquit\n");
  ASSERT_EQ(GameProcess().Run(home, "", {"ZORVIK_SCRIPT=" + home + "/script.txt", "ZORVIK_SCRIPT_SHOTS=" + shots,
                                         "ZORVIK_STARTUP_DIALOG=auto", "SDL_AUDIODRIVER=dummy"}),
            0);

  const std::string log = TestReadFile(folder + "/LogFile.txt");
  EXPECT_EQ(log.find("Script> timed out"), std::string::npos) << log;
  ExpectInOrder(log, {"Intro start 0: screen uUSR", "Script> screen STAR", "Script> click 555 73",
                      "Script> screen SING", "Script> click 320 451", "Intro end 1: game state 2, game type 0",
                      "Script> state 2", "Script> shot match", "Game Exited Ok"});
  for (const char* name : {"start", "singles", "match"})
    EXPECT_GT(CountColours(shots + "/" + name + ".png"), 4u) << name;
}
