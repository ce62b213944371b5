// OptionScreensRunTest.cpp - the option screens and the designers in the game itself, driven by a script
// of clicks in a fresh home: the game length chosen on the settings screen is in the options file once
// the options menu is left, the menu's Language button opens the language choice, both designers show
// their 3-D view in its frame and save and repaint a changed colour, and the serves screen demonstrates
// the edited serve with its spin. Screenshots are kept in the build folder (TestShots/Options).
#include "../program/GameProcess.h"
#include "BatSet.h"
#include "ComputerData.h"
#include "DesignTestFixture.h"
#include "EngEncryption.h"
#include "MatchRecords.h"
#include "PlayerOptions.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// Where the script clicks (the interface's 640 by 480 space).
constexpr const char* kOptions = "click 594 451\n";  // the menu frame's Options
constexpr const char* kBack = "click 556 451\n";     // the menu frame's Back
constexpr const char* kToSettings = "click 320 103\nscreen SETT\nwait 0.5\n";
constexpr const char* kToServes = "click 320 134\nscreen SRVS\nwait 0.5\n";
constexpr const char* kToTables = "click 320 164\nscreen TBLS\nwait 1\n";
constexpr const char* kToBats = "click 320 195\nscreen BATS\nwait 1\n";

// A picture of the game's window and the part of it inside a frame of the interface's space.
struct Shot
{
  explicit Shot(const std::string& file)
  {
    unsigned char* data = nullptr;
    if (lodepng_decode32_file(&data, &width, &height, file.c_str()) == 0)
      rgba.assign(data, data + size_t(width) * height * 4);
    free(data);
  }
  std::array<int, 3> At(unsigned x, unsigned y) const
  {
    const size_t i = (size_t(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
  // The window's pixels of the frame given in the 640 by 480 space (left, top, right, bottom), every
  // third one.
  template <class F>
  void ForEachIn(float left, float top, float right, float bottom, F f) const
  {
    if (rgba.empty())
      return;
    for (unsigned y = unsigned(PixelY(top)); y < unsigned(PixelY(bottom)); y += 3)
      for (unsigned x = unsigned(PixelX(left)); x < unsigned(PixelX(right)); x += 3)
        f(At(x, y));
  }
  // The interface is the largest 4:3 rectangle centred in the window.
  float Scale() const { return std::min(float(width) / 640, float(height) / 480); }
  float PixelX(float x) const { return (float(width) - 640 * Scale()) / 2 + x * Scale(); }
  float PixelY(float y) const { return (float(height) - 480 * Scale()) / 2 + y * Scale(); }
  size_t ColoursIn(float left, float top, float right, float bottom) const
  {
    std::set<int> colours;
    ForEachIn(left, top, right, bottom, [&](const std::array<int, 3>& c) { colours.insert(c[0] << 16 | c[1] << 8 | c[2]); });
    return colours.size();
  }
  unsigned width = 0, height = 0;
  std::vector<unsigned char> rgba;
};

// How many sampled places of the frame differ clearly between two pictures, compared at the same places
// of the 640 by 480 space (the window of one run can be of another size than the other's).
size_t Differences(const Shot& a, const Shot& b, float left, float top, float right, float bottom)
{
  if (a.rgba.empty() || b.rgba.empty())
    return 0;
  auto at = [](const Shot& s, float x, float y) {
    return s.At(std::min(s.width - 1, unsigned(s.PixelX(x))), std::min(s.height - 1, unsigned(s.PixelY(y))));
  };
  size_t n = 0;
  for (float y = top; y < bottom; y += 1.5f)
    for (float x = left; x < right; x += 1.5f)
    {
      const std::array<int, 3> p = at(a, x, y), q = at(b, x, y);
      n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30;
    }
  return n;
}


bool Finished(const std::string& log)
{
  return log.find("Script> timed out") == std::string::npos && log.find("Game Exited Ok") != std::string::npos;
}

// The game's options file, decrypted (null when it cannot be read).
std::unique_ptr<OptionsRecord> ReadOptions(const GameRun& run)
{
  auto record = std::make_unique<OptionsRecord>();
  if (!GameFileEncryptionInit() ||
      !EngEncryptionReadFromFileAndDecrypt((run.folder + "/Settings.dat").c_str(), record.get(), sizeof(OptionsRecord)))
    return nullptr;
  return record;
}

Shot Picture(const GameRun& run, const char* name) { return Shot(run.shots + "/" + name + ".png"); }
}  // namespace

TEST(OptionScreensRun, GameLengthChosenOnTheSettingsScreenIsInTheOptionsFileAfterTheMenuAndLanguageOpensItsChoice)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  OfflineGameRun run("options_run_settings");
  // "GameLength" offers "21" (left half) and "11" (right half); each run chooses one and leaves through
  // the options menu, which saves the options.
  struct Pass
  {
    const char* click;
    int points;
  };
  int pass = 0;
  for (const Pass& p : {Pass{"click 270 114\n", 11}, Pass{"click 200 114\n", 21}})
  {
    const std::string script = std::string(kOptions) + "screen OPTS\nwait 0.5\nshot menu\n" + kToSettings + p.click +
                               "wait 0.3\nshot settings\n" + kBack + "screen OPTS\nwait 0.3\n" +
                               "click 320 378\nwait 0.5\nshot language\nkey Escape\nwait 0.3\n" + kBack +
                               "screen STAR\nquit\n";
    ASSERT_EQ(run.Play(script, ++pass), 0);
    EXPECT_TRUE(Finished(run.log)) << run.log;
    const std::unique_ptr<OptionsRecord> options = ReadOptions(run);
    ASSERT_TRUE(options) << "the options file is written when the menu is left";
    EXPECT_EQ(options->Options.Settings.GameLength, p.points);
  }
  // The language choice opens over the menu.
  EXPECT_GT(Differences(Picture(run, "menu"), Picture(run, "language"), 160, 100, 480, 400), 200u);
  run.KeepShots("Options");
}

TEST(OptionScreensRun, DesignersShowTheirDesignInTheFrameAndSaveAndRepaintAChangedColour)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  OfflineGameRun run("options_run_designers");
  // A first visit paints the table and the bat as they come.
  ASSERT_EQ(run.Play(std::string(kOptions) + "screen OPTS\n" + kToTables + "shot tables\n" + kBack + "screen OPTS\n" +
                       kToBats + "shot bats\n" + kBack + "screen OPTS\n" + kBack + "screen STAR\nquit\n",
                     1),
            0);
  ASSERT_TRUE(Finished(run.log)) << run.log;
  const std::string tableTexture = run.folder + "/TexOut/Tester_Table_01_n.tga";
  const std::string batTexture = run.folder + "/TexOut/Tester_LoadedUserBat0.tga";
  const _BatPartRect& face = g_batPartRects[0];
  const float faceX = (face.x + face.width / 2.0f) / BAT_TEXTURE_SIZE, faceY = (face.y + face.height / 2.0f) / BAT_TEXTURE_SIZE;
  const std::array<int, 3> tableBefore = TgaPixel(tableTexture, 0.25f, 0.375f);
  const std::array<int, 3> batBefore = TgaPixel(batTexture, faceX, faceY);
  ASSERT_NE(tableBefore[0], -1);
  ASSERT_NE(batBefore[0], -1);

  // The 3-D view fills the frame (the room, the table and the turning bat, not an empty frame).
  EXPECT_GT(Picture(run, "tables").ColoursIn(336, 142, 620, 376), 40u);
  size_t batPixels = 0;
  Picture(run, "bats").ForEachIn(336, 142, 620, 376, [&](const std::array<int, 3>& c) { batPixels += c[0] > 60; });
  EXPECT_GT(batPixels, 300u) << "the red bat shows in the frame";

  // The main colour's hue bar of the top and of the face is clicked away from its thumb (the pointer
  // comes to the colour control first, then to its bar).
  ASSERT_EQ(run.Play(std::string(kOptions) + "screen OPTS\n" + kToTables + "click 290 150\nwait 0.2\nclick 290 150\nwait 0.5\nshot tables_changed\n" +
                       kBack + "screen OPTS\n" + kToBats + "click 150 148\nwait 0.2\nclick 150 148\nwait 0.5\nshot bats_changed\n" + kBack +
                       "screen OPTS\n" + kBack + "screen STAR\nquit\n",
                     2),
            0);
  ASSERT_TRUE(Finished(run.log)) << run.log;
  EXPECT_NE(TestReadFile(run.folder + "/Tables/Tester_Table_01.ttt").find("TopMainCol:"), std::string::npos);
  EXPECT_NE(TestReadFile(run.folder + "/Bats/Tester_Bat_01.ttb").find("FaceCol:"), std::string::npos);
  EXPECT_NE(TgaPixel(tableTexture, 0.25f, 0.375f), tableBefore);
  EXPECT_NE(TgaPixel(batTexture, faceX, faceY), batBefore);
  EXPECT_GT(Differences(Picture(run, "bats"), Picture(run, "bats_changed"), 336, 142, 620, 376), 100u)
    << "the bat in the frame took the new colour";
  run.KeepShots("Options");
}

TEST(OptionScreensRun, ServesScreenDemonstratesTheEditedServeWithItsSpin)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  OfflineGameRun run("options_run_serves");
  // With spin controls (control mode 3): advanced serves on and the spin slider stepped three times
  // towards its top-spin end;
  // the screen opened again serves the edited serve at once.
  const std::string script = std::string("option ControlMode 3\n") + kOptions + "screen OPTS\n" + kToServes +
                             "click 232 135\nwait 0.3\nclick 280 321\nwait 0.1\nclick 280 321\nwait 0.1\nclick 280 321\nwait 0.3\n" + kBack + "screen OPTS\n" +
                             kToServes + "wait 0.2\nshot serve1\nwait 0.25\nshot serve2\n" + kBack + "screen OPTS\n" +
                             kBack + "screen STAR\nquit\n";
  ASSERT_EQ(run.Play(script, 1), 0);
  ASSERT_TRUE(Finished(run.log)) << run.log;
  // Every serve of the demonstration logs its top spin: half the slider's share of the top-spin limit.
  const PhysicsSettings physics;
  const size_t last = run.log.rfind("Serve demonstration:");
  ASSERT_NE(last, std::string::npos) << run.log;
  const size_t at = run.log.find("top spin ", last);
  ASSERT_NE(at, std::string::npos);
  const float spin = std::strtof(run.log.c_str() + at + 9, nullptr);
  // Three steps of a tenth of the slider's range (-1 to 1) make 0.6 of full top spin; half of that is served.
  EXPECT_NEAR(spin, 0.5f * 0.6f * physics.shotInputLimitYPositive, 1e-4f) << run.log;
  // The ball flies: the frame changes between two moments of the flight.
  EXPECT_GT(Differences(Picture(run, "serve1"), Picture(run, "serve2"), 330, 112, 619, 328), 3u);
  run.KeepShots("Options");
}
