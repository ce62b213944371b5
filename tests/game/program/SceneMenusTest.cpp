// SceneMenusTest.cpp - end to end under a display: the 3-D scene the game shows behind its menus and in
// a two-player match, judged by regions of the screenshots (kept in the build folder, MenuShots/): the
// start screen's medallion fills the left of the screen with its table, and each half of a split
// screen looks from its own player's end. The one-player screen's shot is kept for review.
#include "GameProcess.h"
#include "Screenshots.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdlib>
#include <filesystem>

namespace
{
struct Shot
{
  unsigned width = 0, height = 0;
  std::vector<unsigned char> rgba;
  bool Load(const std::string& file)
  {
    unsigned char* data = nullptr;
    if (lodepng_decode32_file(&data, &width, &height, file.c_str()) != 0)
      return false;
    rgba.assign(data, data + size_t(width) * height * 4);
    free(data);
    return true;
  }
  // Counts over a rectangle given in fractions of the picture: pixels for which the test holds.
  template <class Test>
  double Share(double left, double top, double right, double bottom, Test test) const
  {
    size_t all = 0, hits = 0;
    for (unsigned y = unsigned(top * height); y < unsigned(bottom * height); y += 2)
      for (unsigned x = unsigned(left * width); x < unsigned(right * width); x += 2)
      {
        const unsigned char* p = &rgba[(size_t(y) * width + x) * 4];
        ++all;
        hits += test(int(p[0]), int(p[1]), int(p[2]));
      }
    return all ? double(hits) / double(all) : 0.0;
  }
};

bool TableBlue(int r, int g, int b) { return TableBluePixel(r, g, b); }
bool NearBlack(int r, int g, int b) { return r + g + b < 45; }

// Runs the game in home with a script, keeping its screenshots in the build folder's MenuShots/ too.
std::string RunScript(const std::string& home, const std::string& script)
{
  const std::string log = GameRunScript(home, script);
  const std::string kept = std::string(ZORVIK_BUILD_DIR) + "/MenuShots";
  std::filesystem::create_directories(kept);
  for (const auto& entry : std::filesystem::directory_iterator(home + "/shots"))
    std::filesystem::copy_file(entry.path(), kept + "/" + entry.path().filename().string(),
                               std::filesystem::copy_options::overwrite_existing);
  return log;
}
}  // namespace

TEST(SceneMenus, StartScreenOnePlayerScreenAndTheSplitScreenShowTheirScenes)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  const std::string home = TestMakeTempDir("scenemenus");
  // One room and one pair of bats, whatever the machine: the figures below depend on what is drawn (a
  // symmetric room's two halves differ less, a black rubber is near black).
  struct Seed
  {
    Seed() { setenv("ZORVIK_RANDOM_SEED", "12", 1); }
    ~Seed() { unsetenv("ZORVIK_RANDOM_SEED"); }
  } seed;
  RunScript(home, GameNewPlayerScript("Tester") + "option TableSet 0\nquit\n");  // the blue table
  // Continue (320, 447); One Player (555, 73) and back with Main Menu (85, 451); Two Players (555, 100),
  // views over and under (320, 345), Start (320, 451), and a click that ends the players' names over the
  // table (they stay for 3.5 s of the match's ticks, which a slow machine stretches).
  const std::string log = RunScript(home, "timeout 60\nscreen uUSR\nclick 320 447\nscreen STAR\nwait 0.3\nshot menu_start\n"
                                          "click 555 73\nscreen SING\nwait 0.5\nshot menu_singles\n"
                                          "click 85 451\nscreen STAR\nclick 555 100\nscreen TWOP\nwait 0.3\nclick 320 345\n"
                                          "wait 0.3\nclick 320 451\nstate 2\nwait 0.5\nclick 320 240\nwait 1\n"
                                          "shot menu_split\nquit\n");
  EXPECT_EQ(log.find("Script> timed out"), std::string::npos) << log;
  const std::string shots = home + "/shots/";

  // The start screen: left of the buttons, the lit medallion with its blue table, not a dark screen.
  Shot start;
  ASSERT_TRUE(start.Load(shots + "menu_start.png"));
  EXPECT_LT(start.Share(0.05, 0.15, 0.7, 0.85, NearBlack), 0.3);
  EXPECT_GT(start.Share(0.05, 0.15, 0.7, 0.85, TableBlue), 0.03);

  // The split screen: each half shows the table, and from its own end: the two halves differ, and the
  // near bat of each half (its own player's, at the bottom of the half) is painted, not black.
  Shot split;
  ASSERT_TRUE(split.Load(shots + "menu_split.png"));
  EXPECT_GT(split.Share(0.0, 0.0, 1.0, 0.5, TableBlue), 0.05);
  EXPECT_GT(split.Share(0.0, 0.5, 1.0, 1.0, TableBlue), 0.05);
  size_t differ = 0, all = 0;
  for (unsigned y = 0; y < split.height / 2; y += 3)
    for (unsigned x = 0; x < split.width; x += 3)
    {
      const unsigned char* a = &split.rgba[(size_t(y) * split.width + x) * 4];
      const unsigned char* b = &split.rgba[(size_t(y + split.height / 2) * split.width + x) * 4];
      ++all;
      differ += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60;
    }
  EXPECT_GT(double(differ) / double(all), 0.1);
  EXPECT_LT(split.Share(0.35, 0.5, 0.65, 0.85, NearBlack), 0.1);
}
