// MWinHorzScrollbarTest.cpp - the horizontal scroll bar: ranges and steps, the pointer (arrows, track,
// thumb drag with its final report), keys, wheel, controller, bound variables and the value text.
#include "MWinButtonTestSupport.h"

#include "MWinHorzScrollbar.h"

namespace
{
class MWinScrollbarTest : public MWinButtonTest
{
protected:
  void SetUp() override
  {
    MWinButtonTest::SetUp();
    // 0..100 over 200 units at (100, 100): thumb 24 wide, track from 103 and 170 long.
    bar = window->AddHorzScrollbar("Bar", MWIN_TEXBUT_DEFAULT, "", 100, 100, 200, 20);
    ASSERT_TRUE(bar);
    Listen(bar);
  }
  MWinHorzScrollbar* bar = nullptr;
};
}  // namespace

TEST_F(MWinScrollbarTest, StepsMoveOnlyWhereAWholeStepFits)
{
  EXPECT_EQ(bar->GetType(), MWIN_BUTTON_HORZ_SCROLLBAR);
  bar->SetRangeDouble(0, 100, 0, 0);
  EXPECT_DOUBLE_EQ(bar->GetBigStep(), 10);
  EXPECT_DOUBLE_EQ(bar->GetSmallStep(), 1);
  bar->SetPosDouble(99.5, 0, 0, 0);
  bar->StepSmall(1);
  EXPECT_DOUBLE_EQ(bar->GetPosDouble(), 99.5);  // no snapping to the end
  bar->StepBig(1);
  EXPECT_DOUBLE_EQ(bar->GetPosDouble(), 100);
  bar->SetPosDouble(250, 0, 0, 0);
  EXPECT_DOUBLE_EQ(bar->GetPosDouble(), 100);

  // Whole-number steps of a range under 100: a small step of 0 never moves.
  bar->SetRangeIntSteps(0, 50, 0, 0);
  EXPECT_DOUBLE_EQ(bar->GetBigStep(), 5);
  EXPECT_DOUBLE_EQ(bar->GetSmallStep(), 0);
  bar->StepSmall(1);
  EXPECT_DOUBLE_EQ(bar->GetPosDouble(), 0);
  bar->SetRangeDouble(10, 5, 1, 1);  // min above max: nothing
  EXPECT_DOUBLE_EQ(bar->GetMax(), 50);
}

TEST_F(MWinScrollbarTest, DraggingReportsEveryMoveAndOnceMoreWhenItEnds)
{
  bar->SetRangeDouble(0, 100, 10, 1);
  const MWinHorzScrollbar::Geometry g = bar->GetGeometry();
  EXPECT_FLOAT_EQ(g.trackStart, 103.0f);
  EXPECT_FLOAT_EQ(g.trackLength, 200.0f - 24.0f - 6.0f);
  const float thumbCentre = g.thumbX + g.thumbWidth / 2;
  MoveTo(thumbCentre, 110);
  Press();
  EXPECT_TRUE(bar->IsDragging());
  EXPECT_TRUE(bar->IsCapturingInput());
  MoveTo(thumbCentre + 17, 110);
  MoveTo(thumbCentre + 85, 140);  // off the bar vertically: the drag goes on
  ASSERT_EQ(infos.size(), 2u);
  EXPECT_TRUE(infos[0].dragging);
  EXPECT_DOUBLE_EQ(infos[0].scrollPos, 10);
  EXPECT_DOUBLE_EQ(infos[1].scrollPos, 50);
  Release();
  ASSERT_EQ(infos.size(), 3u);
  EXPECT_FALSE(infos[2].dragging);
  EXPECT_DOUBLE_EQ(infos[2].scrollPos, 50);
  EXPECT_FALSE(bar->IsDragging());

  // The track: a big step toward the pointer.
  infos.clear();
  ClickAt(280, 110);
  EXPECT_DOUBLE_EQ(bar->GetPosDouble(), 60);
  ClickAt(110, 110);
  EXPECT_DOUBLE_EQ(bar->GetPosDouble(), 50);
  // Arrows when shown: small steps.
  bar->SetArrows(1, 1);
  ClickAt(105, 110);
  EXPECT_DOUBLE_EQ(bar->GetPosDouble(), 49);
  ClickAt(295, 110);
  ClickAt(295, 110);
  EXPECT_DOUBLE_EQ(bar->GetPosDouble(), 51);
  EXPECT_EQ(infos.size(), 5u);

  // The same value with call set still reports; without call nothing.
  infos.clear();
  bar->SetPosDouble(51, 0, 0, 1);
  bar->SetPosDouble(51, 0, 0, 0);
  EXPECT_EQ(infos.size(), 1u);
}

// A bar with a text keeps the whole track for its thumb (the same as without a text); the text takes the
// free part beside the thumb, on the thumb's far side from the middle, and never meets it.
TEST_F(MWinScrollbarTest, ATextLeavesTheThumbTheWholeTrackAndKeepsClearOfIt)
{
  bar->SetText("Horizontal Pos");
  bar->SetRangeDouble(0, 100, 10, 1);
  for (const bool arrows : {false, true})
  {
    bar->SetArrows(arrows, arrows);
    const float arrow = arrows ? bar->GetGeometry().arrowWidth : 0.0f;
    for (const double value : {0.0, 25.0, 50.0, 50.5, 75.0, 100.0})
    {
      SCOPED_TRACE(testing::Message() << "arrows " << arrows << " value " << value);
      bar->SetPosDouble(value, 0, 0, 0);
      const MWinHorzScrollbar::Geometry g = bar->GetGeometry();
      EXPECT_FLOAT_EQ(g.trackStart, 103.0f + arrow);
      EXPECT_FLOAT_EQ(g.trackLength, 200.0f - 24.0f - 6.0f - 2.0f * arrow);
      const _Dimension text = bar->GetTextArea();
      EXPECT_GE(text.x, g.trackStart);
      EXPECT_LE(text.x + text.width, g.trackStart + g.trackLength + g.thumbWidth + 0.01f);
      EXPECT_TRUE(text.x + text.width <= g.thumbX || text.x >= g.thumbX + g.thumbWidth);
      // At least half the track's free length, less the gap to the thumb.
      EXPECT_GE(text.width, g.trackLength / 2 - 2.01f);
    }
  }
  bar->SetText("");
  EXPECT_FLOAT_EQ(bar->GetTextArea().width, 0.0f);
}

TEST_F(MWinScrollbarTest, KeysWheelAndControllerStep)
{
  bar->SetRangeDouble(0, 100, 10, 1);
  bar->SetPosDouble(50, 0, 0, 0);
  Hover(bar);
  struct Case
  {
    std::function<char()> input;
    double expected;
  } cases[] = {
    {[&] { return Key(MWinButton::kKeyPageUp); }, 40},
    {[&] { return Key(MWinButton::kKeyDown); }, 50},
    {[&] { return Key(MWinButton::kKeyLeft); }, 49},
    {[&] { return Key(MWinButton::kKeyRight); }, 50},
    {[&] { return Wheel(2); }, 48},
    {[&] { return Wheel(-3); }, 51},
    {[&] {
       const _MWinControllerInputData a = {MWIN_CI_A, 1, 0};
       return bar->ProcessControllerInput(&a);
     }, 52},
    {[&] {
       const _MWinControllerInputData shoulder = {MWIN_CI_LEFT_SHOULDER, 1, 0};
       return bar->ProcessControllerInput(&shoulder);
     }, 42},
  };
  for (const Case& c : cases)
  {
    EXPECT_TRUE(c.input());
    EXPECT_DOUBLE_EQ(bar->GetPosDouble(), c.expected);
  }
  // Directions are left to the window (focus moves).
  const _MWinControllerInputData up = {MWIN_CI_UP, 1, 0};
  EXPECT_FALSE(bar->ProcessControllerInput(&up));
  // Full right stick crosses the range in a second.
  EngMainFrameTime = 0.25f;
  const _Vector2d stick = {1.0f, 0.0f};
  EXPECT_TRUE(bar->HandleControllerRightStickInput(&stick));
  EXPECT_DOUBLE_EQ(bar->GetPosDouble(), 67);
  EngMainFrameTime = 1.0f / 60.0f;
}

TEST_F(MWinScrollbarTest, BoundVariablesAndTheValueText)
{
  char small = 0;
  bar->SetRangeDouble(0, 300, 0, 0);
  bar->RegisterCharVariable(&small, 0);
  bar->SetPosDouble(200, 0, 0, 0);
  EXPECT_EQ(small, 127);  // limited to a char's range
  int percent = 4;
  bar->RegisterIntVariable(&percent, 10, 0);
  EXPECT_DOUBLE_EQ(bar->GetPosDouble(), 40);
  bar->SetPosDouble(76, 0, 0, 0);
  EXPECT_EQ(percent, 8);  // back in the variable's own units, rounded
  float volume = 0.5f;
  bar->RegisterFloatVariable(&volume, 100.0f, 0);
  EXPECT_DOUBLE_EQ(bar->GetPosDouble(), 50);
  bar->SetPosDouble(25, 0, 0, 0);
  EXPECT_FLOAT_EQ(volume, 0.25f);
  volume = 0.9f;
  bar->UpdateFromVariable(0);
  EXPECT_NEAR(bar->GetPosDouble(), 90, 1e-4);

  bar->SetText("Volume");
  bar->SetAutoTextFloat(1, 1, 1, 0.01f, 1);
  EXPECT_STREQ(bar->GetShownText(0), "Volume [0.9]");
  bar->SetAutoTextFloat(1, 0, 0, 0, 0);
  EXPECT_STREQ(bar->GetShownText(0), "90");
  bar->SetAutoTextFloat(1, 5, 0, 0, 0);
  EXPECT_TRUE(TestLogContains("Decimal places=5 not supported"));
}
