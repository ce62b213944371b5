// MWinPanelTest.cpp - the panel: rows and scroll bar, selection by pointer (with Shift ranges and Ctrl
// toggles), keys and type-ahead, activation, and the thumb drag that selects nothing.
#include "MWinButtonTestSupport.h"

#include <string>

namespace
{
const char* Names(int entry, MWinButton*, void*)
{
  static const char* kNames[] = {"Anna", "bert", "Carl", "Dora", "Emil", "Anton", "Fritz", "Gina", "Hans", "Ida"};
  return entry >= 0 && entry < 10 ? kNames[entry] : nullptr;
}

const char* NumberedRows(int entry, MWinButton*, void*)
{
  static std::string text;
  text = "Row " + std::to_string(entry);
  return text.c_str();
}

class MWinPanelTest : public MWinButtonTest
{
protected:
  // A panel of 200 x 100 units at (100, 100) with 5 rows of 20.
  MWinButton* MakePanel(int entries, MWinFillCallback fill)
  {
    MWinButton* panel = Add(MWIN_BUTTON_PANEL, "P", 100, 100, 200, 100);
    panel->PanelSetStringsCallback(entries, 5, fill, nullptr);
    Listen(panel);
    return panel;
  }
  void ClickRow(MWinButton* panel, int row)
  {
    MoveTo(150, 100 + 20.0f * float(row) + 10);
    Press();
    Release();
  }
  std::vector<int> Selected(MWinButton* panel)
  {
    std::vector<int> rows;
    for (int n = 0; panel->PanelGetNthSelected(n) >= 0; ++n)
      rows.push_back(panel->PanelGetNthSelected(n));
    return rows;
  }
  void TearDown() override
  {
    EngKeyStates[MWIN_KEY_SHIFT] = EngKeyStates[MWIN_KEY_CONTROL] = 0;
    MWinButtonTest::TearDown();
  }
};
}  // namespace

TEST_F(MWinPanelTest, FewEntriesNeedNoScrollBarAndEmptyRowsAreNotDrawn)
{
  MWinButton* panel = MakePanel(3, Names);
  EXPECT_EQ(panel->PanelGetEntriesPerPage(), 5);
  EXPECT_FALSE(panel->PanelGetGeometry().hasScrollBar);
  EXPECT_FLOAT_EQ(panel->PanelGetGeometry().textWidth, 200.0f);
  recorder.Reset();
  mwin->RenderMain();
  ASSERT_EQ(recorder.texts.size(), 3u);
  EXPECT_EQ(recorder.texts[2].text, "Carl");
  EXPECT_FLOAT_EQ(recorder.texts[2].area.y, 140.0f);

  // Rows per page from the default button height (20) when none are given; a panel lower than one row
  // still shows one.
  MWinButton* fit = Add(MWIN_BUTTON_PANEL, "Fit", 100, 300, 200, 90);
  fit->PanelSetStringsCallback(10, -1, Names, nullptr);
  EXPECT_EQ(fit->PanelGetEntriesPerPage(), 4);
  MWinButton* tiny = Add(MWIN_BUTTON_PANEL, "Tiny", 100, 420, 200, 10);
  tiny->PanelSetStringsCallback(10, -1, Names, nullptr);
  EXPECT_EQ(tiny->PanelGetEntriesPerPage(), 1);
}

TEST_F(MWinPanelTest, ClicksSelectAndTheThumbScrollsWithoutSelecting)
{
  MWinButton* panel = MakePanel(20, NumberedRows);
  int chosen = -1;
  panel->PanelRegisterIntVariable(&chosen, 0);
  EXPECT_EQ(chosen, 0);
  const _MWinPanelGeometry& g = panel->PanelGetGeometry();
  ASSERT_TRUE(g.hasScrollBar);
  EXPECT_FLOAT_EQ(g.barX, 300.0f - 15.0f);
  EXPECT_FLOAT_EQ(g.textWidth, 185.0f);

  ClickRow(panel, 2);
  EXPECT_EQ(panel->PanelGetPos(), 2);
  EXPECT_EQ(chosen, 2);
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos.back().panelEvent, 0);
  EXPECT_EQ(infos.back().panelHow, 1);

  // The track below the thumb scrolls a page, never past count - rows.
  for (int i = 0; i < 5; ++i)
    ClickAt(292, 195);
  EXPECT_FLOAT_EQ(panel->PanelGetScroll(), 15.0f);
  ClickAt(292, 104);
  EXPECT_FLOAT_EQ(panel->PanelGetScroll(), 10.0f);

  // A thumb drag scrolls; its release over a row selects nothing.
  const float thumbMiddle = g.thumbY + g.thumbLength / 2;
  MoveTo(292, thumbMiddle);
  Press();
  EXPECT_TRUE(panel->IsCapturingInput());
  MoveTo(200, thumbMiddle - 30);
  EXPECT_LT(panel->PanelGetScroll(), 10.0f);
  const size_t before = infos.size();
  Release();
  EXPECT_FALSE(panel->IsCapturingInput());
  EXPECT_EQ(infos.size(), before);
  EXPECT_EQ(panel->PanelGetPos(), 2);

  // The wheel scrolls, limited to the entries.
  Hover(panel);
  Wheel(100);
  EXPECT_FLOAT_EQ(panel->PanelGetScroll(), 0.0f);
}

TEST_F(MWinPanelTest, MultipleSelectionByShiftRangesCtrlTogglesAndKeys)
{
  MWinButton* panel = MakePanel(10, Names);
  panel->PanelSetMultiSelection(1, 0);
  ClickRow(panel, 3);
  EXPECT_EQ(Selected(panel), (std::vector<int>{3}));
  // Shift: the range from the last selection, replacing the rest.
  panel->PanelSetScroll(0);
  EngKeyStates[MWIN_KEY_SHIFT] = 2;
  panel->PanelSetPos(7, 1, 1);
  EXPECT_EQ(Selected(panel), (std::vector<int>{3, 4, 5, 6, 7}));
  EngKeyStates[MWIN_KEY_SHIFT] = 0;
  // Ctrl toggles one entry.
  EngKeyStates[MWIN_KEY_CONTROL] = 2;
  panel->PanelSetPos(5, 1, 1);
  EXPECT_EQ(Selected(panel), (std::vector<int>{3, 4, 6, 7}));
  EngKeyStates[MWIN_KEY_CONTROL] = 0;
  // A plain click selects only the one.
  panel->PanelSetPos(1, 1, 1);
  EXPECT_EQ(Selected(panel), (std::vector<int>{1}));
  // Keys with Shift extend the range without clearing.
  Hover(panel);
  EngKeyStates[MWIN_KEY_SHIFT] = 2;
  Key(MWinButton::kKeyDown);
  Key(MWinButton::kKeyDown);
  EXPECT_EQ(Selected(panel), (std::vector<int>{1, 2, 3}));
  EngKeyStates[MWIN_KEY_SHIFT] = 0;
  // Toggle mode toggles without Ctrl.
  panel->PanelSetMultiSelection(1, 1);
  panel->PanelSetPos(4, 1, 1);
  panel->PanelSetPos(6, 1, 1);
  panel->PanelSetPos(4, 1, 1);
  EXPECT_EQ(Selected(panel), (std::vector<int>{6}));
  EXPECT_FALSE(panel->PanelIsSelected(42));
}

TEST_F(MWinPanelTest, KeysStepPageTypeAheadAndActivate)
{
  MWinButton* panel = MakePanel(10, Names);
  Hover(panel);
  struct Case
  {
    int key;
    char handled;
    int selected;
  } cases[] = {
    {MWinButton::kKeyDown, 1, 1}, {MWinButton::kKeyUp, 1, 0}, {MWinButton::kKeyUp, 1, 0}, {MWinButton::kKeyPageDown, 1, 5}, {MWinButton::kKeyPageDown, 1, 9}, {MWinButton::kKeyPageUp, 1, 4},
    {'A', 1, 5},   // "Anton": the next entry after the selected one beginning with A
    {'A', 1, 0},   // round to "Anna"
    {'B', 1, 1},   // "bert": letters without case
    {'Z', 0, 1},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(Key(c.key), c.handled) << c.key;
    EXPECT_EQ(panel->PanelGetPos(), c.selected) << c.key;
  }
  EXPECT_EQ(infos.back().panelHow, 0);  // type-ahead selects as the program does
  // Enter and a double click activate the selection.
  infos.clear();
  Key(MWIN_KEY_ENTER);
  DoubleClick();
  ASSERT_EQ(infos.size(), 2u);
  EXPECT_EQ(infos[0].panelEvent, 1);
  EXPECT_EQ(infos[1].panelEvent, 1);
  EXPECT_EQ(infos[1].panelEntry, 1);
}

TEST_F(MWinPanelTest, SelectionArgumentsAreChecked)
{
  MWinButton* panel = MakePanel(10, Names);
  panel->PanelSetPos(42, 0, 0);
  EXPECT_EQ(panel->PanelGetPos(), 9);
  EXPECT_FLOAT_EQ(panel->PanelGetScroll(), 5.0f);  // scrolled to show it
  panel->PanelSetPos(-5, 0, 0);
  EXPECT_EQ(panel->PanelGetPos(), 0);
  panel->PanelAllowNoSelection();
  panel->PanelSetPos(-5, 0, 0);
  EXPECT_EQ(panel->PanelGetPos(), -1);
  _ColourRGBA red = {1, 0, 0, -1};
  panel->PanelSetEntryColour(10, &red);
  EXPECT_TRUE(TestLogContains("Invalid entry num 10 (10)"));
  panel->PanelSetEntryColour(2, &red);
  panel->PanelSetStringsCallback(-1, 5, Names, nullptr);
  EXPECT_TRUE(TestLogContains("invalid num entries -1 (ID: P)"));
  _Dimension row;
  EXPECT_FALSE(panel->PanelGetEntryDimension(9, &row));
  EXPECT_TRUE(panel->PanelGetEntryDimension(0, &row));
  EXPECT_FLOAT_EQ(row.y, 100.0f);
}
