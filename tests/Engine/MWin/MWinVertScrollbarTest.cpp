// Vertical scroll bar: steps, snapping, range rules, reports and dragging.
#include "MWinTestSupport.h"
#include "MWinVertScrollbar.h"

namespace
{
// Drives one vertical scroll bar directly, by its position calls and by mouse, key, wheel and
// controller input, and reads back the resulting position. The bar spans x 600 to 620 and y 0 to
// 200 in a window covering the screen. Its callback appends to the fixture's report list, from
// which the tests check how often and with what state the bar reports. Range and steps are set
// first in each test, because the expected positions follow from them.
class MWinVertScrollbarTest : public MWinStartedTest
{
protected:
  void SetUp() override
  {
    MWinStartedTest::SetUp();
    window = AddWindow(collection, "W", 0, 0, 640, 480);
    bar = std::make_unique<MWinVertScrollbar>(mwin.get(), "VS", window->GetCurrentGroup(), MWIN_TEXBUT_DEFAULT, "",
                                              600, 0, 20, 200);
    bar->Relayout();
    bar->SetCallback(
      [](MWin*, _MWinButtonCallbackInfo* info, int, int, void* self) {
        // The callback is a captureless lambda, so the fixture comes in through the user pointer
        // given to SetCallback below.
        static_cast<MWinVertScrollbarTest*>(self)->reports.push_back({info->dragging, info->scrollPos});
      },
      0, 0, this, 0);
  }
  void TearDown() override
  {
    // The bar was built on the raw mwin pointer, so it is destroyed before the base fixture takes
    // down its own state.
    bar.reset();
    MWinStartedTest::TearDown();
  }
  MWinWindow* window = nullptr;
  std::unique_ptr<MWinVertScrollbar> bar;
  // Each entry holds the dragging flag and the position at the time of the report.
  std::vector<std::pair<char, double>> reports;
};
}  // namespace

TEST_F(MWinVertScrollbarTest, StepsStayInsideTheRange)
{
  // The arguments are minimum, maximum, big step and small step.
  bar->SetRangeDouble(0, 10, 3, 1);
  const struct
  {
    double start;
    void (MWinVertScrollbar::*step)();
    double expected;
  } cases[] = {
    {0.5, &MWinVertScrollbar::SmallStepUp, 0.5},  // a step that would pass the minimum does not move
    {1.5, &MWinVertScrollbar::SmallStepUp, 0.5},
    {9.5, &MWinVertScrollbar::SmallStepDown, 9.5},
    {9.0, &MWinVertScrollbar::SmallStepDown, 10.0},
  };
  // A small step is refused whole if it would pass an end: 9.5 + 1 = 10.5 stays at 9.5, while 9 +
  // 1 lands exactly on 10 and is allowed.
  for (const auto& c : cases)
  {
    bar->SetPosDouble(c.start, 0, 1, 0);
    (bar.get()->*c.step)();
    EXPECT_DOUBLE_EQ(bar->GetPosDouble(), c.expected) << c.start;
  }
  bar->SetPosDouble(1, 0, 1, 0);
  // Unlike a small step, a big one that would pass the end goes to the end: 1 - 3 = -2 becomes 0.
  bar->BigStep(0);
  EXPECT_DOUBLE_EQ(bar->GetPosDouble(), 0);  // clamped
  bar->BigStep(1);
  EXPECT_DOUBLE_EQ(bar->GetPosDouble(), 3);
  // The amount is a fraction of the range, not a distance: 0.5 x 10 = 5, so 3 becomes 8.
  bar->MoveBy(0.5, 1);
  EXPECT_DOUBLE_EQ(bar->GetPosDouble(), 8);
}

TEST_F(MWinVertScrollbarTest, RangeRulesAndDefaultSteps)
{
  // Steps of 0 ask for defaults, a tenth and a hundredth of the range: 5 and 0.5 for 50.
  bar->SetRangeDouble(0, 50, 0, 0);
  EXPECT_DOUBLE_EQ(bar->GetBigStep(), 5);
  EXPECT_DOUBLE_EQ(bar->GetSmallStep(), 0.5);
  bar->SetPosDouble(20, 0, 0, 0);
  bar->SetRangeDouble(5, 2, 1, 1);  // ignored
  EXPECT_DOUBLE_EQ(bar->GetMax(), 50);
  EXPECT_DOUBLE_EQ(bar->GetPosDouble(), 20);
  bar->SetRangeDouble(2, 5, 1, 1);  // the position goes to the minimum
  // The old position 20 lies above the new range, yet it goes to 2 and not to the nearer end, 5.
  // Setting a position past the maximum, as below, does stop at 5.
  EXPECT_DOUBLE_EQ(bar->GetPosDouble(), 2);
  bar->SetPosDouble(99, 0, 0, 0);
  EXPECT_DOUBLE_EQ(bar->GetPosDouble(), 5);
}

TEST_F(MWinVertScrollbarTest, SnapRoundsToItsDecimals)
{
  bar->SetRangeDouble(0, 10, 1, 1);
  const struct
  {
    float snap;
    double in, out;
  } cases[] = {{0, 1.2345, 1.2345}, {1, 1.6, 2}, {0.1f, 1.26, 1.3}, {0.01f, 1.234, 1.23}, {0.001f, 1.2346, 1.235}};
  for (const auto& c : cases)
  {
    bar->SetSnap(c.snap);
    bar->SetPosDouble(c.in, 0, 1, 0);
    // The tolerance is finer than float precision: 13 x 0.1f is already off by about 2e-8, so the
    // rounding must not simply multiply by the float snap.
    EXPECT_NEAR(bar->GetPosDouble(), c.out, 1e-9) << c.snap;
  }
  bar->SetSnap(0.5f);
  // An unsupported snap leaves the value unrounded.
  EXPECT_DOUBLE_EQ(bar->ApplySnap(1.26), 1.26);
  EXPECT_TRUE(TestLogContains("Unsupported snap value 0.500000"));
  EXPECT_DOUBLE_EQ(bar->ApplySnap(1.26), 1.26);  // snapping is off now
}

TEST_F(MWinVertScrollbarTest, SamePositionStillReportsAndTheVariableFollows)
{
  float bound = 0;
  bar->SetRangeDouble(0, 10, 2, 1);
  bar->RegisterFloatVariable(&bound, 2, 0);
  bar->SetPosDouble(4, 0, 0, 1);
  EXPECT_FLOAT_EQ(bound, 2);  // position / multiplier
  bar->SetPosDouble(4, 0, 0, 1);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1], (std::pair<char, double>{0, 4}));
  bound = 3;
  // Reading goes the other way, variable times multiplier: 3 x 2 = 6.
  bar->UpdateFromVariable(0);
  EXPECT_DOUBLE_EQ(bar->GetPosDouble(), 6);
}

// An int variable goes back in its own units, as the horizontal bar writes it: a read and a write
// leave it as it was.
TEST_F(MWinVertScrollbarTest, AnIntVariableKeepsItsUnits)
{
  bar->SetRangeDouble(0, 100, 10, 1);
  int percent = 4;
  ASSERT_TRUE(bar->RegisterIntVariable(&percent, 10));
  bar->UpdateFromVariable(0);
  EXPECT_DOUBLE_EQ(bar->GetPosDouble(), 40);
  bar->SetPosDouble(40, 0, 0, 0);
  EXPECT_EQ(percent, 4);
  bar->SetPosDouble(76, 0, 0, 0);
  // 76 / 10 = 7.6 is rounded to the nearest whole number; cutting it off would give 7.
  EXPECT_EQ(percent, 8);
}

TEST_F(MWinVertScrollbarTest, DragReportsWhileMovingThenOnceMoreAtTheEnd)
{
  bar->SetRangeDouble(0, 100, 10, 1);
  const float thumbMid = bar->GetThumbTop() + bar->GetThumbHeight() * 0.5f;
  // HandleMouseButton is given no coordinates, so the pointer must be put on the thumb before the
  // press.
  MoveTo(610, thumbMid);
  EXPECT_TRUE(bar->HandleMouseButton(0, 1, 0));
  EXPECT_TRUE(bar->IsCapturingInput());
  MoveTo(610, thumbMid + 40);
  EXPECT_TRUE(bar->HandleMouseMove());
  const double dragged = bar->GetPosDouble();
  EXPECT_GT(dragged, 0);
  EXPECT_TRUE(bar->HandleMouseButton(0, 0, 0));
  ASSERT_EQ(reports.size(), 2u);
  // The release repeats the last dragged position with the flag at 0, which lets a listener tell
  // the final value from those on the way.
  EXPECT_EQ(reports[0], (std::pair<char, double>{1, dragged}));
  EXPECT_EQ(reports[1], (std::pair<char, double>{0, dragged}));
  EXPECT_FALSE(bar->IsDragging());

  // A press on the track below the thumb makes one big step down.
  MoveTo(610, 195);
  // Position 0 puts the thumb at the top, so that the pointer at y 195 is below it.
  bar->SetPosDouble(0, 0, 1, 0);
  EXPECT_TRUE(bar->HandleMouseButton(0, 1, 0));
  EXPECT_DOUBLE_EQ(bar->GetPosDouble(), 10);
}

TEST_F(MWinVertScrollbarTest, KeysWheelAndController)
{
  bar->SetRangeDouble(0, 100, 10, 1);
  bar->SetPosDouble(50, 0, 1, 0);
  const struct
  {
    int key;
    double expected;
  } keys[] = {{MWIN_KEY_PAGE_UP, 40}, {MWIN_KEY_LEFT, 30}, {MWIN_KEY_PAGE_DOWN, 40}, {MWIN_KEY_RIGHT, 50},
              {MWIN_KEY_UP, 49},      {MWIN_KEY_DOWN, 50}};
  // The cases form a chain, each starting where the last one ended: 50, 40, 30, 40, 50, 49, 50.
  // Left and Right make big steps like the page keys, Up and Down small ones.
  for (const auto& k : keys)
  {
    EXPECT_TRUE(bar->HandleKeyDown(k.key));
    EXPECT_DOUBLE_EQ(bar->GetPosDouble(), k.expected) << k.key;
  }
  // Each wheel unit is worth one small step, and positive units go towards the minimum: 50 - 3 =
  // 47.
  EXPECT_TRUE(bar->HandleMouseWheel(3));
  EXPECT_DOUBLE_EQ(bar->GetPosDouble(), 47);
  EXPECT_TRUE(bar->HandleMouseWheel(-2));
  EXPECT_DOUBLE_EQ(bar->GetPosDouble(), 49);
  _MWinControllerInputData data = {9, 1, 0};
  EXPECT_TRUE(bar->ProcessControllerInput(&data));
  // This input acts as a big step down, 49 + 10 = 59.
  EXPECT_DOUBLE_EQ(bar->GetPosDouble(), 59);
  data.pressed = 0;
  EXPECT_FALSE(bar->ProcessControllerInput(&data));
  // A false result means that the bar has no use for this input, even when it is pressed.
  data = {5, 1, 0};
  EXPECT_FALSE(bar->ProcessControllerInput(&data));
}
