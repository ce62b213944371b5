// WideScreenRunTest.cpp - end to end under a display: at 1920 x 1080 the menus keep the proportions
// of their 640 by 480 layout (centred, the sides filled), so a button is as wide against its height as
// at 1280 x 1024; a click at the place where a button is drawn presses it.
#include "GameProcess.h"
#include "Screenshots.h"
#include "ResolutionRecord.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{
// The player's windowed size in the start-up settings the run's first start kept (they also name the
// player to continue as).
void AskForWindow(const GameRun& run, int width, int height)
{
  const std::string file = run.folder + "/Resolution.dat";
  std::string bytes = TestReadFile(file);
  ResolutionSettings settings{};
  ASSERT_EQ(bytes.size(), sizeof settings) << file;
  memcpy(&settings, bytes.data(), sizeof settings);
  settings.windowed = 1;
  settings.windowWidth = width;
  settings.windowHeight = height;
  TestWriteFile(file, std::string(reinterpret_cast<const char*>(&settings), sizeof settings));
}

// A run that has made its player, with the window asked for.
struct SizedRun : OfflineGameRun
{
  SizedRun(const char* name, int width, int height) : OfflineGameRun(name)
  {
    if (MakePlayer() == 0)
      AskForWindow(*this, width, height);
  }
};

// Far from the dark of the menus' background: a button's lit frame or its letters.
bool Bright(const unsigned char* p) { return p[0] + p[1] + p[2] > 330; }

// The bright pixels' extent, in pixels of the picture, inside a box of units: the leftmost and
// rightmost column, the top and bottom row (all -1 when there are none).
struct Extent
{
  int left = -1, right = -1, top = -1, bottom = -1;
  int Width() const { return left < 0 ? 0 : right - left + 1; }
  int Height() const { return top < 0 ? 0 : bottom - top + 1; }
};
Extent BrightExtent(const ShotPng& shot, float x0, float y0, float x1, float y1)
{
  Extent e;
  for (int py = int(shot.PixelY(y0)); py < int(shot.PixelY(y1)) && py < int(shot.h); ++py)
    for (int px = int(shot.PixelX(x0)); px < int(shot.PixelX(x1)) && px < int(shot.w); ++px)
      if (Bright(&shot.rgba[(size_t(py) * shot.w + size_t(px)) * 4]))
      {
        e.left = e.left < 0 ? px : std::min(e.left, px);
        e.right = std::max(e.right, px);
        e.top = e.top < 0 ? py : std::min(e.top, py);
        e.bottom = std::max(e.bottom, py);
      }
  return e;
}

// The start screen's One Player button and, on the list of players, the list's first row (the player's
// name): boxes of units around them, with a margin of background.
struct Box
{
  const char* shot;
  float x0, y0, x1, y1;
};
const Box kMeasured[] = {{"menu", 470, 55, 640, 92}, {"list", 188, 135, 452, 190}};

// The menu and the list of players at a window size; the run's screenshots.
std::string ShootMenuAndList(int width, int height)
{
  const std::string name = "wide" + std::to_string(width);
  GameDisplayScreen screen("1920x1080x24");
  SizedRun run(name.c_str(), width, height);
  EXPECT_EQ(run.Play("screen STAR\nwait 0.5\nshot menu\ngoto uLOD\nscreen uLOD\nwait 0.5\nshot list\nquit\n", 1), 0);
  run.ExpectLog({"Script> screen STAR", "Script> screen uLOD", "Game Exited Ok"});
  run.KeepShots(name.c_str());
  return run.shots;
}
}  // namespace

// At 1920 x 1080 a button and a list's row are drawn with the proportions they have at 1280 x 1024:
// their width over their height agrees within a pixel or two of the larger picture. The interface
// stretched to the wide window's width made them a third wider.
TEST(WideScreen, MenusAndListsKeepTheirProportions)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  const std::string square = ShootMenuAndList(1280, 1024), wide = ShootMenuAndList(1920, 1080);
  for (const Box& box : kMeasured)
  {
    ShotPng a, b;
    ASSERT_TRUE(a.Load(square + "/" + box.shot + ".png")) << box.shot;
    ASSERT_TRUE(b.Load(wide + "/" + box.shot + ".png")) << box.shot;
    ASSERT_EQ(b.w, 1920u);
    ASSERT_EQ(b.h, 1080u);
    const Extent ea = BrightExtent(a, box.x0, box.y0, box.x1, box.y1);
    const Extent eb = BrightExtent(b, box.x0, box.y0, box.x1, box.y1);
    ASSERT_GT(ea.Width(), 20) << box.shot;
    ASSERT_GT(eb.Width(), 20) << box.shot;
    // The wide picture's width, were it drawn at the other picture's height of the interface.
    const double scaled = eb.Width() * double(a.Scale()) / double(b.Scale());
    EXPECT_NEAR(scaled, ea.Width(), 2.0) << box.shot << ": " << eb.Width() << " pixels wide at 1920 x 1080, "
                                         << ea.Width() << " at 1280 x 1024";
    EXPECT_NEAR(eb.Height() * double(a.Scale()) / double(b.Scale()), ea.Height(), 2.0) << box.shot;
    // The interface lies in the middle of the wide window: the button's centre is where its units say.
    EXPECT_NEAR((eb.left + eb.right) / 2.0, (b.PixelX(box.x0) + b.PixelX(box.x1)) / 2, 0.1 * eb.Width() + 40)
      << box.shot;
  }
}

// A click at the pixel where One Player is drawn at 1920 x 1080 (the window's middle 1440 pixels hold
// the interface, 2.25 pixels a unit) opens the one-player screen: the pointer's place is read back
// through the same rectangle the interface is drawn in. The click is near the button's left end (480
// units), where a pointer read over the whole window's width would miss it.
TEST(WideScreen, AClickWhereAButtonIsDrawnPressesIt)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  GameDisplayScreen screen("1920x1080x24");
  SizedRun run("wideclick", 1920, 1080);
  // (490, 73) in units, inside One Player.
  const int px = int(240 + 490 * 2.25), py = int(73 * 2.25);
  ASSERT_EQ(run.Play("screen STAR\nwait 0.5\nshot before\ntimeout 15\nclickpixel " + std::to_string(px) + " " +
                       std::to_string(py) + "\nscreen SING\nquit\n",
                     1),
            0);
  run.ExpectLog({"Script> screen STAR", "Script> screen SING", "Game Exited Ok"});
  // The button is drawn there: bright pixels around the clicked place.
  ShotPng before;
  ASSERT_TRUE(before.Load(run.shots + "/before.png"));
  const Extent e = BrightExtent(before, 470, 60, 540, 86);
  EXPECT_LE(e.left, px);
  EXPECT_GE(e.right, px);
}
