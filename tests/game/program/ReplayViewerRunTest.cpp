// ReplayViewerRunTest.cpp - end to end under a display: the replay viewer of a player without replays
// says so and its Start does nothing; a replay written into the player's replay folder is listed, Start
// plays it over the scene, and Done comes back to the viewer.
#include "GameProcess.h"
#include "ReplayFile.h"
#include "Screenshots.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace
{
// A 64 by 64 bat face as a painted player's texture file is kept: an uncompressed 32-bit TGA, top row
// first, in the player's colour with a white rim.
std::vector<EngUInt8> BatTexture(EngUInt8 r, EngUInt8 g, EngUInt8 b)
{
  const int size = 64;
  std::vector<EngUInt8> tga(18, 0);
  tga[2] = 2;
  tga[12] = size, tga[14] = size;
  tga[16] = 32;
  tga[17] = 0x28;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
    {
      const int dx = x - size / 2, dy = y - size / 2;
      const bool rim = dx * dx + dy * dy > 26 * 26;
      const EngUInt8 pixel[4] = {rim ? EngUInt8(255) : b, rim ? EngUInt8(255) : g, rim ? EngUInt8(255) : r, 255};
      tga.insert(tga.end(), pixel, pixel + 4);
    }
  return tga;
}

// A rally of six shots between Ann (near end) and Bob (far end): each a flight across the net that
// lands on the other half, the bats following the ball sideways.
ReplayContents Rally()
{
  ReplayContents c;
  c.info.gameType = 2;
  c.info.batOwner[0] = 0;
  c.info.batOwner[1] = 1;
  std::strcpy(c.info.name[0], "Ann");
  std::strcpy(c.info.name[1], "Bob");
  c.info.gameSpeed = 1.0f;
  const EngUInt8 colours[2][3] = {{200, 30, 30}, {30, 60, 200}};
  for (int b = 0; b < 2; ++b)
  {
    c.texture[b] = BatTexture(colours[b][0], colours[b][1], colours[b][2]);
    float design[13] = {};  // model 0, upright, surface 0; model, shine and light colours
    design[3] = design[4] = design[5] = 0.6f;
    design[9] = colours[b][0] / 255.0f, design[10] = colours[b][1] / 255.0f, design[11] = colours[b][2] / 255.0f;
    std::memcpy(c.batDesign[b], design, REPLAY_BAT_DESIGN_SIZE);
  }
  const float across[6] = {0.2f, -0.3f, 0.1f, 0.35f, -0.2f, 0.0f};
  for (int i = 0; i < 6; ++i)
  {
    ReplayShot shot;
    const float dir = i % 2 == 0 ? 1.0f : -1.0f;  // Ann hits towards +y
    const float x = i == 0 ? 0.0f : across[i - 1] * 0.5f;
    shot.header.kind = 0;
    shot.header.hitter = EngUInt8(i % 2);
    shot.header.startPosition[0] = x;
    shot.header.startPosition[1] = -1.45f * dir;
    shot.header.startPosition[2] = 0.22f;
    shot.header.startVelocity[0] = (across[i] * 0.5f - x) / 0.45f;
    shot.header.startVelocity[1] = 6.5f * dir;
    shot.header.startVelocity[2] = 1.4f;
    shot.header.length = 240;
    for (int f = 0; f <= 240; f += 20)
    {
      ReplaySample s{};
      s.time = f;
      const float t = float(f) / 240.0f;
      const float near = i % 2 == 0 ? x : x + (across[i] * 0.5f - x) * t;
      const float far = i % 2 == 1 ? x : x + (across[i] * 0.5f - x) * t;
      s.bat0[0] = near, s.bat0[1] = -1.5f, s.bat0[2] = 0.2f;
      s.bat1[0] = far, s.bat1[1] = 1.5f, s.bat1[2] = 0.2f;
      shot.samples.push_back(s);
    }
    c.shots.push_back(shot);
  }
  return c;
}

}  // namespace

TEST(ReplayViewerRun, ShowsNoReplaysThenListsAndPlaysASavedOne)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  const std::string home = TestMakeTempDir("replayviewer");
  const std::string shots = home + "/shots";
  std::filesystem::create_directories(home + "/data/Korrin/ZorvikLite");
  std::filesystem::create_directories(shots);
  // The first start only makes the player; later starts continue as that player to the start screen's
  // Replays (555, 281). Then the menu frame's Start (320, 451) with nothing to start.
  GameRunScriptOffline(home, GameNewPlayerScript("Tester") + "quit\n");
  const std::string toViewer = GameContinueAsPlayerScript() + "wait 0.5\nclick 555 281\nscreen REPL\n";
  std::string log = GameRunScriptOffline(home, toViewer + "wait 0.5\nshot empty\nclick 320 451\nwait 0.5\nscreen REPL\nquit\n");
  EXPECT_EQ(log.find("Script> timed out"), std::string::npos) << log;
  EXPECT_NE(log.find("Replay viewer: 0 replays"), std::string::npos) << log;
  EXPECT_EQ(log.find("Intro end 14"), std::string::npos) << "Start is disabled without a replay\n" << log;

  const std::string folder = home + "/data/Korrin/ZorvikLite/Replays";
  std::filesystem::create_directories(folder);
  const std::vector<EngUInt8> bytes = ReplayFileBytes(Rally());
  TestWriteFile(folder + "/Ann v Bob.rep", std::string(bytes.begin(), bytes.end()));

  // Start plays it (game state 4) over the scene once the frame rate has settled; Done (560, 460) of the
  // overlay goes back to the viewer.
  // Under load the settling takes longer: five pictures a second apart, of which two in a row must differ.
  log = GameRunScriptOffline(home, toViewer + "wait 0.5\nshot listed\nclick 320 451\nstate 4\nwait 3\nshot playing1\n"
                                 "wait 1\nshot playing2\nwait 1\nshot playing3\nwait 1\nshot playing4\n"
                                 "wait 1\nshot playing5\nclick 560 460\nscreen REPL\nwait 0.3\nshot back\nquit\n");
  EXPECT_EQ(log.find("Script> timed out"), std::string::npos) << log;
  ExpectInOrder(log, {"Replay viewer: 1 replays", "Intro end 14: game state 2, game type 8", "Script> state 4",
                      "Replay viewer: 1 replays", "Intro start 13: screen REPL", "Game Exited Ok"});

  ShotPng empty, listed, playing[5];
  ASSERT_TRUE(empty.Load(shots + "/empty.png"));
  ASSERT_TRUE(listed.Load(shots + "/listed.png"));
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(playing[i].Load(shots + "/playing" + std::to_string(i + 1) + ".png"));
  // The list and the info box change with the file; while it plays the ball and the bats move (over the
  // scene above the overlay's controls).
  EXPECT_GT(ShotPng::Differences(empty, listed, 22, 51, 430, 120), 20) << shots;
  EXPECT_GT(ShotPng::Differences(empty, listed, 447, 200, 625, 280), 20) << shots;
  // The info fits its box (446.66, 200.5, 179 by 79): under its heading, the names on one line and the
  // size on the next, nothing drawn beyond the box's right edge.
  const auto greenText = [&listed](float x0, float y0, float x1, float y1) {
    int n = 0;
    for (float y = y0; y < y1; y += 0.5f)
      for (float x = x0; x < x1; x += 0.5f)
        n += listed.At(x, y)[1] > 200 && listed.At(x, y)[0] > 90;
    return n;
  };
  EXPECT_GT(greenText(450, 236, 623, 250), 40) << shots;
  EXPECT_GT(greenText(450, 251, 623, 265), 40) << shots;
  EXPECT_EQ(greenText(627, 200, 640, 280), 0) << shots;
  const std::filesystem::path kept = std::filesystem::path(ZORVIK_BUILD_DIR) / "TestShots" / "ReplayViewer";
  std::filesystem::create_directories(kept);
  std::filesystem::copy_file(shots + "/listed.png", kept / "listed.png", std::filesystem::copy_options::overwrite_existing);
  int moved = 0;
  for (int i = 0; i + 1 < 5; ++i)
    moved = std::max(moved, ShotPng::Differences(playing[i], playing[i + 1], 0, 30, 640, 440));
  EXPECT_GT(moved, 20) << shots;
}
