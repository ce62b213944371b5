// MWinListTest.cpp - the drop-down list: the open column's geometry, the highlight and its reports,
// keys with type-ahead, the wheel, and the auto-scroll on the arrow rows timed by a test clock.
#include "MWinButtonTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Entries "E0".."E99".
const char* Numbered(int entry, MWinButton*, void*)
{
  static std::string text;
  text = "E" + std::to_string(entry);
  return text.c_str();
}
}  // namespace

TEST_F(MWinButtonTest, AnOpenListShowsTheRowsThatFitWithArrowRowsForTheHiddenOnes)
{
  MWinButton* list = Add(MWIN_BUTTON_LIST, "L", 100, 200, 150, 20);
  list->ListSetStringsCallback(30, Numbered, nullptr);
  EXPECT_STREQ(list->GetShownText(0), "E0");
  list->ListSetPosNoCallback(15);
  EXPECT_STREQ(list->GetShownText(0), "E15");
  list->ListOpen();
  ASSERT_TRUE(list->ListIsOpen());
  const _MWinListGeometry& g = list->ListGetGeometry();
  // Rows for entries 5..28 fit above and below the button's row; the outer ones become arrow rows.
  EXPECT_EQ(g.firstShown, 6);
  EXPECT_EQ(g.endShown, 28);
  EXPECT_TRUE(g.moreAbove);
  EXPECT_TRUE(g.moreBelow);
  EXPECT_FLOAT_EQ(g.upRowY, 0.0f);
  EXPECT_FLOAT_EQ(g.columnTop, 20.0f);
  EXPECT_FLOAT_EQ(g.columnHeight, 440.0f);
  EXPECT_FLOAT_EQ(g.downRowY, 460.0f);
  EXPECT_FLOAT_EQ(g.highlightY, 200.0f);
  EXPECT_FLOAT_EQ(g.topCapY, -1.0f);

  // Drawn after everything: the column, the arrow rows, the highlight and one text per listed entry.
  recorder.Reset();
  mwin->RenderMain();
  ASSERT_EQ(recorder.texts.size(), 22u);
  EXPECT_EQ(recorder.texts.front().text, "E6");
  EXPECT_FLOAT_EQ(recorder.texts.front().area.y, 20.0f);
  EXPECT_EQ(recorder.texts.back().text, "E27");

  // A short list near the bottom: everything shown, with caps over both ends.
  MWinButton* small = Add(MWIN_BUTTON_LIST, "S", 300, 400, 150, 20);
  static const char* kTwo[] = {"One", "Two"};
  small->ListSetStrings(2, kTwo);
  small->ListSetPosNoCallback(1);
  small->ListOpen();
  const _MWinListGeometry& s = small->ListGetGeometry();
  EXPECT_EQ(s.firstShown, 0);
  EXPECT_EQ(s.endShown, 2);
  EXPECT_FLOAT_EQ(s.columnTop, 380.0f);
  EXPECT_FLOAT_EQ(s.topCapY, 375.0f);
  EXPECT_FLOAT_EQ(s.bottomCapY, 415.0f);
}

TEST_F(MWinButtonTest, AListChoosesByPointerAndReportsEveryStep)
{
  MWinButton* list = Add(MWIN_BUTTON_LIST, "L", 100, 200, 150, 20);
  list->ListSetStringsCallback(30, Numbered, nullptr);
  int chosen = 0;
  list->ListRegisterIntVariable(&chosen);
  Listen(list);
  Hover(list);
  Press();
  Release();
  ASSERT_TRUE(list->ListIsOpen());
  EXPECT_TRUE(infos.empty());
  // Row under the pointer: two rows down is entry 2 (the list opened at 0).
  MoveTo(150, 250);
  EXPECT_EQ(list->ListGetHighlighted(), 2);
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos.back().listEvent, 0);
  ClickAt(150, 250);
  EXPECT_FALSE(list->ListIsOpen());
  EXPECT_EQ(list->ListGetPos(), 2);
  EXPECT_EQ(chosen, 2);
  EXPECT_EQ(infos.back().listEvent, 1);
  EXPECT_EQ(infos.back().listPos, 2);

  // Moving out sideways closes without choosing, reporting the other highlight.
  Hover(list);
  Press();
  MoveTo(150, 270);
  const size_t before = infos.size();
  MoveTo(400, 270);
  EXPECT_FALSE(list->ListIsOpen());
  EXPECT_EQ(list->ListGetPos(), 2);
  ASSERT_EQ(infos.size(), before + 1);
  EXPECT_EQ(infos.back().listEvent, 2);

  // Losing the focus closes it too.
  Hover(list);
  Press();
  ASSERT_TRUE(list->ListIsOpen());
  list->LoseFocus();
  EXPECT_FALSE(list->ListIsOpen());
  EXPECT_EQ(list->ListGetHighlighted(), -1);

  list->ListSetPos(30, 1);
  EXPECT_TRUE(TestLogContains("invalid pos : 30 (id: L, entries = 30)"));
  EXPECT_EQ(list->ListGetStringAtPos(-1), nullptr);
  EXPECT_TRUE(TestLogContains("Bad pos -1 (30)"));
  EXPECT_STREQ(list->ListGetStringAtPos(29), "E29");
}

TEST_F(MWinButtonTest, ListKeysStepOpenAndTypeAhead)
{
  static const char* kFruit[] = {"apple", "Banana", "cherry", "avocado", "Apricot"};
  MWinButton* list = Add(MWIN_BUTTON_LIST, "L", 100, 200, 150, 20);
  list->ListSetStrings(5, kFruit);
  list->ListSetPosNoCallback(0);
  Listen(list);
  Hover(list);
  // Closed: a step key changes the value at once and reports it.
  EXPECT_TRUE(Key(MWinButton::kKeyDown));
  EXPECT_FALSE(list->ListIsOpen());
  EXPECT_EQ(list->ListGetPos(), 1);
  ASSERT_FALSE(infos.empty());
  EXPECT_EQ(infos.back().listEvent, 1);
  // At the last entry Down changes nothing and reports nothing.
  list->ListSetPosNoCallback(4);
  infos.clear();
  EXPECT_TRUE(Key(MWinButton::kKeyDown));
  EXPECT_EQ(list->ListGetPos(), 4);
  EXPECT_TRUE(infos.empty());
  EXPECT_FALSE(Key('Q'));  // closed: other keys are not taken

  // Open: letters find the next entry beginning with them, without case.
  list->ListSetPosNoCallback(0);
  EXPECT_TRUE(Key(MWIN_KEY_ENTER));
  ASSERT_TRUE(list->ListIsOpen());
  EXPECT_TRUE(Key('A'));
  EXPECT_EQ(list->ListGetHighlighted(), 3);
  EXPECT_TRUE(Key('A'));
  EXPECT_EQ(list->ListGetHighlighted(), 4);
  EXPECT_TRUE(Key('A'));
  EXPECT_EQ(list->ListGetHighlighted(), 0);
  EXPECT_TRUE(Key('C'));
  EXPECT_EQ(list->ListGetHighlighted(), 2);
  EXPECT_FALSE(Key('Z'));
  EXPECT_EQ(list->ListGetHighlighted(), 2);
  EXPECT_TRUE(Key(MWinButton::kKeyUp));
  EXPECT_EQ(list->ListGetHighlighted(), 1);
  EXPECT_TRUE(Key(MWIN_KEY_ESCAPE));
  EXPECT_FALSE(list->ListIsOpen());
  EXPECT_EQ(list->ListGetPos(), 0);

  // The wheel steps a closed list as one open-move-choose.
  EXPECT_TRUE(Wheel(-1));
  EXPECT_EQ(list->ListGetPos(), 1);
  EXPECT_TRUE(Wheel(1));
  EXPECT_EQ(list->ListGetPos(), 0);
  EXPECT_TRUE(Wheel(1));  // at the first: taken, nothing moves
  EXPECT_EQ(list->ListGetPos(), 0);
}

TEST_F(MWinButtonTest, HoldingTheDownArrowRowScrollsFasterAndFaster)
{
  TestFakeClock clock;
  const double start = 5000.0;  // after any step of another list (the step time is shared)
  At(clock, start);
  MWinButton* list = Add(MWIN_BUTTON_LIST, "L", 100, 200, 150, 20);
  list->ListSetStringsCallback(100, Numbered, nullptr);
  list->ListSetPosNoCallback(15);
  Hover(list);
  Press();
  ASSERT_TRUE(list->ListIsOpen());
  MoveTo(150, 470);  // the down arrow row
  ASSERT_EQ(list->ListGetHighlighted(), list->ListGetGeometry().endShown);
  std::vector<double> steps;
  int scroll = 0;
  for (int tick = 0; tick <= 200; ++tick)
  {
    At(clock, start + tick * 0.01);
    mwin->Tick();
    if (list->ListGetGeometry().scroll != scroll)
    {
      scroll = list->ListGetGeometry().scroll;
      steps.push_back(tick * 0.01);
    }
  }
  // The first step after 0.4 s, then 70 ms quicker each step, down to every tick.
  ASSERT_GE(steps.size(), 8u);
  EXPECT_NEAR(steps[0], 0.40, 0.011);
  const double gaps[] = {0.33, 0.26, 0.19, 0.12, 0.05, 0.01};
  for (size_t i = 0; i < 6; ++i)
    EXPECT_NEAR(steps[i + 1] - steps[i], gaps[i], 0.011) << i;
  // At the end of the entries the arrow row has gone: the last entry stays highlighted.
  EXPECT_EQ(list->ListGetHighlighted(), 99);
  EXPECT_FALSE(list->ListGetGeometry().moreBelow);

  // Off the arrow row the scrolling stops.
  MoveTo(150, 300);
  const int stopped = list->ListGetGeometry().scroll;
  for (int tick = 1; tick <= 100; ++tick)
  {
    At(clock, start + 3.0 + tick * 0.01);
    mwin->Tick();
  }
  EXPECT_EQ(list->ListGetGeometry().scroll, stopped);
}

// A list, choice or panel keeps its own copies of the texts it is handed: callers fill them from
// temporaries (a vector of device or picture names) that are gone before the list is opened and drawn.
TEST_F(MWinButtonTest, ListsChoicesAndPanelsKeepTheirOwnCopiesOfTheirTexts)
{
  MWinButton* list = Add(MWIN_BUTTON_LIST, "L", 100, 200, 150, 20);
  MWinButton* choice = Add(MWIN_BUTTON_CHOICE, "C", 100, 300, 150, 20);
  MWinButton* panel = Add(MWIN_BUTTON_PANEL, "P", 300, 100, 150, 200);
  {
    std::vector<std::string> names = {"Mouse", "Keyboard", "Pad"};
    std::vector<const char*> texts;
    for (const std::string& n : names)
      texts.push_back(n.c_str());
    list->ListSetStrings(3, texts.data());
    choice->ChoiceSetStrings(3, texts.data());
    panel->PanelSetStrings(3, 0, texts.data());
    for (std::string& n : names)
      n.assign(n.size(), '#');
  }
  list->ListSetPosNoCallback(1);
  EXPECT_STREQ(list->GetShownText(0), "Keyboard");
  EXPECT_STREQ(list->ListGetStringAtPos(2), "Pad");
  EXPECT_STREQ(choice->ChoiceGetEntryText(0), "Mouse");
  EXPECT_STREQ(panel->PanelGetEntryText(2), "Pad");
  list->ListOpen();
  ASSERT_TRUE(list->ListIsOpen());
  recorder.Reset();
  mwin->RenderMain();
  std::vector<std::string> drawn;
  for (const auto& t : recorder.texts)
    drawn.push_back(t.text);
  for (const char* name : {"Mouse", "Keyboard", "Pad"})
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), name), drawn.end()) << name;
  // Set again from its own entries, a list keeps them.
  const char* own[] = {list->ListGetStringAtPos(2), list->ListGetStringAtPos(0)};
  list->ListSetStrings(2, own);
  EXPECT_STREQ(list->ListGetStringAtPos(0), "Pad");
  EXPECT_STREQ(list->ListGetStringAtPos(1), "Mouse");
}
