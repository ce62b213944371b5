// TournamentScreensTest.cpp - end to end under a display: the game started in a fresh home with a script
// of player actions opens the tournament from the start screen, starts a new one, shows the bracket
// with its boxes and flags while the computer persons' games are simulated, and keeps it in the
// player's tournament file when the program ends. The screenshots stay in the build folder
// (ScreenShots/Tournament*.png).
#include "../program/GameProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace
{
// The number of different colours of a PNG (0 when it cannot be read), counted up to limit.
size_t CountColours(const std::string& file, size_t limit = 256)
{
  unsigned char* rgba = nullptr;
  unsigned w = 0, h = 0;
  if (lodepng_decode32_file(&rgba, &w, &h, file.c_str()) != 0)
    return 0;
  std::set<unsigned> colours;
  for (size_t i = 0; i < size_t(w) * h && colours.size() < limit; i += 3)
    colours.insert(rgba[i * 4] << 16 | rgba[i * 4 + 1] << 8 | rgba[i * 4 + 2]);
  free(rgba);
  return colours.size();
}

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

size_t Count(const std::string& text, const std::string& what)
{
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}
}  // namespace

TEST(TournamentScreens, NewTournamentShowsTheBracketAndIsKeptAtExit)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  const std::string home = TestMakeTempDir("tournament");
  const std::string folder = home + "/data/Korrin/ZorvikLite";
  const std::string shots = home + "/shots";
  std::filesystem::create_directories(folder);
  std::filesystem::create_directories(shots);
  // Tournament (555, 177) in the start screen's column, slot 1 (91, 151), the frame's Start (320, 451).
  TestWriteFile(home + "/script.txt", "screen STAR\nwait 0.5\nclick 555 177\nscreen tSEL\nwait 0.5\nshot slots\n"
                                      "click 91 151\nscreen tNEW\nwait 0.5\nshot new\n"
                                      "click 320 451\nscreen tMAN\nwait 0.3\nshot bracket\nwait 3\nshot bracket2\n"
                                      "quit\n");
  ASSERT_EQ(GameProcess().Run(home, "", {"ZORVIK_SCRIPT=" + home + "/script.txt", "ZORVIK_SCRIPT_SHOTS=" + shots,
                                         "ZORVIK_STARTUP_DIALOG=auto", "SDL_AUDIODRIVER=dummy"}),
            0);

  const std::string log = TestReadFile(folder + "/LogFile.txt");
  EXPECT_EQ(log.find("Script> timed out"), std::string::npos) << log;
  ExpectInOrder(log, {"Script> screen tSEL", "Script> screen tNEW", "Script> screen tMAN", "Script> shot bracket2",
                      "Game Exited Ok"});
  EXPECT_EQ(log.find("Invalid level"), std::string::npos);
  EXPECT_EQ(log.find("Tournament is not setup"), std::string::npos);
  // The computer persons' games went on while the bracket was up, and the program kept the tournament.
  EXPECT_GT(Count(log, "Simulated game"), 0u) << log;
  bool kept = false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    kept = kept || entry.path().filename().string().find("_Tournament.dat") != std::string::npos;
  EXPECT_TRUE(kept);

  const std::filesystem::path keep = std::filesystem::path(ZORVIK_BUILD_DIR) / "ScreenShots";
  std::filesystem::create_directories(keep);
  for (const char* name : {"slots", "new", "bracket", "bracket2"})
  {
    const std::string shot = shots + "/" + name + ".png";
    EXPECT_GT(CountColours(shot), 8u) << name;
    std::filesystem::copy_file(shot, keep / (std::string("Tournament_") + name + ".png"),
                               std::filesystem::copy_options::overwrite_existing);
  }
}
