// EngScrollerTest.cpp - drags and taps of the scroller, on the fake engine clock.
#include "EngDebug.h"
#include "EngMain.h"
#include "EngScroller.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Tap
{
  int count;
  float x, y;
};

class EngScrollerTest : public testing::Test
{
protected:
  void SetUp() override
  {
    TestClearLog();
    EngMainFrameTime = 1.0f / 60.0f;
    scroller.SetTapCallback([](char, int count, float x, float y, void* taps) {
      static_cast<std::vector<Tap>*>(taps)->push_back({count, x, y});
    },
                            &taps);
  }
  // Horizontal only: position 50 in 0..100, a full-width drag moves it by scale.
  void TurnOnX(float scale, char unclamped = 0, char oneAxis = 0, char yEnabled = 0)
  {
    scroller.TurnOn(nullptr, oneAxis, 1, 50, 0, 100, scale, -1, unclamped, yEnabled, 50, 0, 100, scale, -1, 0, 0.1f);
  }
  void Drag(std::initializer_list<float> xs, float y = 100)
  {
    auto it = xs.begin();
    scroller.PointerEvent(0, 1, *it, y, 0, 1);
    for (; it != xs.end(); ++it)
      scroller.PointerMove(*it, y, 0);
  }
  TestFakeClock clock;
  EngScroller scroller;
  std::vector<Tap> taps;
};
}  // namespace

TEST_F(EngScrollerTest, ShortPressesAreTapsReportedAfterAPause)
{
  TurnOnX(100);
  scroller.PointerEvent(0, 1, 20, 30, 0, 1);
  clock.Advance(0.1);
  EXPECT_TRUE(scroller.PointerEvent(0, 0, 20, 30, 0, 1));
  clock.Advance(0.2);
  EXPECT_TRUE(scroller.Tick());
  EXPECT_TRUE(taps.empty());
  clock.Advance(0.11);
  EXPECT_TRUE(scroller.Tick());
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_EQ(taps[0].count, 1);
  EXPECT_FLOAT_EQ(taps[0].x, 20.0f);

  // Two clicks 0.25 s apart: one report counting both.
  taps.clear();
  EXPECT_TRUE(scroller.ClickAt(0, 10, 10));
  clock.Advance(0.25);
  scroller.Tick();
  EXPECT_TRUE(scroller.ClickAt(0, 12, 10));
  clock.Advance(0.31);
  scroller.Tick();
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_EQ(taps[0].count, 2);

  // A press held too long is no tap; without tap detection a quick release is left alone.
  taps.clear();
  scroller.PointerEvent(0, 1, 20, 30, 0, 1);
  clock.Advance(0.3);
  scroller.PointerEvent(0, 0, 20, 30, 0, 1);
  clock.Advance(1);
  scroller.Tick();
  EXPECT_TRUE(taps.empty());
  scroller.PointerEvent(0, 1, 20, 30, 0, 0);
  EXPECT_FALSE(scroller.PointerEvent(0, 0, 20, 30, 0, 0));
}

TEST_F(EngScrollerTest, DragsPassTheThresholdAndMoveByTheScale)
{
  TurnOnX(640);  // one unit of travel moves the position by one
  Drag({100, 100, 102});
  EXPECT_EQ(scroller.GetState(0), 3);  // 2 units: still held
  scroller.PointerMove(104, 100, 0);
  EXPECT_EQ(scroller.GetState(0), 4);
  scroller.PointerMove(104, 100, 0);
  EXPECT_FLOAT_EQ(scroller.GetPosX(), 46.0f);
  scroller.PointerEvent(0, 0, 104, 100, 0, 1);

  // A drag across the whole width with scale 100 lowers the position by 100 (here limited to 0).
  TurnOnX(100);
  Drag({0, 0, 10, 640});
  EXPECT_FLOAT_EQ(scroller.GetPosX(), 0.0f);
  scroller.PointerEvent(0, 0, 640, 100, 0, 1);
  TurnOnX(100);
  Drag({320, 320, 330, 160});  // a quarter of the width to the left raises it by 25
  EXPECT_FLOAT_EQ(scroller.GetPosX(), 75.0f);
  EXPECT_FALSE(scroller.PointerMove(1, 1, 1));  // ignored
}

TEST_F(EngScrollerTest, UnclampedDragsArePulledBackAfterTheRelease)
{
  TurnOnX(640, 1);
  Drag({300, 300, 310, 200});  // 100 units to the left: 150, beyond the maximum
  EXPECT_FLOAT_EQ(scroller.GetPosX(), 150.0f);
  scroller.PointerEvent(0, 0, 200, 100, 0, 1);
  float last = scroller.GetPosX();
  int ticks = 0;
  while (scroller.Tick() && ticks < 100)
  {
    EXPECT_LT(scroller.GetPosX(), last);
    last = scroller.GetPosX();
    ++ticks;
  }
  EXPECT_FLOAT_EQ(scroller.GetPosX(), 100.0f);
  EXPECT_GT(ticks, 1);
  EXPECT_LT(ticks, 100);
}

TEST_F(EngScrollerTest, OneAxisAtATimeAndBadAreas)
{
  TurnOnX(640, 0, 1, 1);
  scroller.PointerEvent(0, 1, 300, 300, 0, 1);
  scroller.PointerMove(290, 302, 0);  // mostly horizontal: only x is held
  EXPECT_EQ(scroller.GetState(0), 3);
  EXPECT_EQ(scroller.GetState(1), 2);
  scroller.PointerMove(280, 304, 0);
  scroller.PointerMove(270, 320, 0);
  EXPECT_EQ(scroller.GetState(0), 4);
  EXPECT_FLOAT_EQ(scroller.GetPosY(), 50.0f);
  EXPECT_FLOAT_EQ(scroller.GetPosX(), 70.0f);

  const _Dimension empty = {0, 0, 0, 10};
  scroller.TurnOn(&empty, 0, 1, 0, 0, 1, 1, 3, 0, 0, 0, 0, 1, 1, 3, 0, 1);
  EXPECT_TRUE(TestLogContains("Invalid Dimension"));
  EXPECT_FALSE(scroller.IsOn());
  EXPECT_FALSE(scroller.PointerEvent(0, 1, 5, 5, 0, 1));
  EXPECT_FALSE(scroller.Tick());
}
