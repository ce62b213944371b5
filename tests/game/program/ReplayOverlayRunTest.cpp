// ReplayOverlayRunTest.cpp - end to end, the game itself driven by a script (screenshots kept in the build
// folder's TestShots/ReplayOverlay and TestShots/InstantReplay): the replay overlay of a paused match,
// before and after a replay is saved from it, wherever the pointer rests; the score box when an instant
// replay of the last shot ends.
#include "GameProcess.h"
#include "Screenshots.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace
{
// The score box's right edge in units: the box is opaque black from (10, 10), and its first line's
// text starts lower than y 12.
float ScoreBoxRight(const ShotPng& shot)
{
  float x = 11.0f;
  for (; x < 600.0f; x += 0.5f)
  {
    const unsigned char* p = shot.At(x, 12.0f);
    if (p[0] + p[1] + p[2] > 30)
      break;
  }
  return x;
}

// The badge's rim and letters are a neutral near-white (its channels within 11 of each other); a room's
// light walls and frames are tinted (a beige wall is some 222, 205, 190, a pale green one 219, 230,
// 212), so only the badge's own pixels count, whatever the replay's camera shows behind the box.
int BadgeWhitePixels(const ShotPng& shot, float x, float y, float width, float height)
{
  int n = 0;
  for (unsigned py = unsigned(shot.PixelY(y)); py < unsigned(shot.PixelY(y + height)) && py < shot.h; py++)
    for (unsigned px = unsigned(shot.PixelX(x)); px < unsigned(shot.PixelX(x + width)) && px < shot.w; px++)
    {
      const unsigned char* p = &shot.rgba[(size_t(py) * shot.w + px) * 4];
      const int lo = std::min({p[0], p[1], p[2]}), hi = std::max({p[0], p[1], p[2]});
      n += lo > 200 && hi - lo < 12;
    }
  return n;
}

}  // namespace

// The blinking replay indicator is drawn under the score box's corner: the box over it left only its
// light rim showing, a stray outline left of and behind the box (shown two thirds of the time). It
// stands right of the box, whole, before and after a save and with the pointer anywhere: nothing light
// shows left of the box in any picture, and the indicator shows beside it in some (it blinks).
TEST(ReplayOverlayRun, TheReplayIndicatorStandsBesideTheScoreBoxNotUnderIt)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  OfflineGameRun run("replay_overlay");
  // One Player (555, 73), Start (320, 451); a point, then Escape and the pause screen's Replay (320, 237).
  // In the overlay: Save (37, 460), a name typed, Ok (285, 211) pointed at, then pressed, as a hand
  // does (a click that jumps there ends the typing first). Pictures with the pointer over the scene,
  // over Done (560, 460) and in the corner.
  std::string pictures[2];
  for (const char* when : {"before", "after"})
  {
    std::string& p = pictures[std::string(when) == "after"];
    for (int i = 0; i < 6; ++i)
    {
      const char* at[] = {"320 300", "560 460", "5 5"};
      p += "pointer " + std::string(at[i / 2]) + "\nwait 0.25\nshot " + when + std::to_string(i) + "\n";
    }
  }
  ASSERT_EQ(run.Play("option ControlMode 0\noption GameSpeed 9\noption InstantReplay 0\noption RoomChoice 11\n"
                     "click 555 73\nscreen SING\nwait 0.5\nclick 320 451\nstate 2\nplay rally\nplay point\nwait 1\n"
                     "key Escape\nscreen PAUS\nwait 0.5\nclick 320 237\nstate 4\nwait 1\n" +
                       pictures[0] + "click 37 460\nwait 0.5\ntype Kept\npointer 285 211\nwait 0.3\nclick 285 211\nwait 0.5\n" + pictures[1] +
                       "quit\n",
                     1),
            0);
  run.KeepShots("ReplayOverlay");
  run.ExpectLog({"Script> screen PAUS", "Script> state 4", "Script> shot before5", "Script> click 285 211",
                 "Script> shot after5", "Game Exited Ok"});
  EXPECT_TRUE(std::filesystem::exists(run.folder + "/Replays/Kept.rep"));
  for (const char* when : {"before", "after"})
  {
    int indicator = 0;
    for (int i = 0; i < 6; ++i)
    {
      const std::string name = when + std::to_string(i);
      ShotPng shot;
      ASSERT_TRUE(shot.Load(run.shots + "/" + name + ".png")) << name;
      // Left of the box (from x 10): the rim's left edge stood at x 6 to 9.5 from y 9 to 31.
      EXPECT_LT(BadgeWhitePixels(shot, 2, 4, 7.5f, 40), 5) << name;
      const float right = ScoreBoxRight(shot);
      ASSERT_GT(right, 100.0f) << name << ": no score box";
      indicator = std::max(indicator, BadgeWhitePixels(shot, right + 2, 8, 52, 36));
    }
    // The rim and "REPLAY" in white: some 600 pixels at 1280 by 1024 when it shows.
    EXPECT_GT(indicator, 300) << when;
  }
}

// An instant replay of the last shot (Space at the next serve) hides the score box while it plays; when
// it has ended by itself the match goes on with the box showing again (it stayed away for the whole next
// point, until the score changed).
TEST(ReplayOverlayRun, TheScoreBoxShowsAgainWhenAnInstantReplayEnds)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  OfflineGameRun run("instant_replay");
  // One Player (555, 73), Start (320, 451); a rally and its point, then Space at the serve that follows.
  ASSERT_EQ(run.Play("option ControlMode 0\noption GameSpeed 9\noption InstantReplay 0\noption RoomChoice 11\n"
                     "click 555 73\nscreen SING\nwait 0.5\nclick 320 451\nstate 2\nplay rally\nplay point\nwait 0.5\n"
                     "shot before\nkey Space\nstate 5\nwait 0.3\nshot during\nstate 2\nwait 1\nshot after\nquit\n",
                     1),
            0);
  run.KeepShots("InstantReplay");
  run.ExpectLog({"Script> key Space", "Script> state 5", "Script> state 2", "Script> shot after", "Game Exited Ok"});
  for (const char* name : {"before", "after"})
  {
    ShotPng shot;
    ASSERT_TRUE(shot.Load(run.shots + "/" + std::string(name) + ".png")) << name;
    EXPECT_GT(ScoreBoxRight(shot), 100.0f) << name << ": no score box";
  }
}
