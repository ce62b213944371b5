// Tab panel: column widths, selection with Ctrl and Shift, sort flips, scrolling, keys and drawing.
#include "MWinTabPanel.h"
#include "MWinTestSupport.h"
#include "MWinVertScrollbar.h"

namespace
{
const char* CellText(int row, int column, MWinTabPanel*)
{
  static char buffer[32];
  snprintf(buffer, sizeof(buffer), row < 0 ? "H%d" : "R%dC%d", row < 0 ? column : row, column);
  return buffer;
}

class MWinTabPanelTest : public MWinStartedTest
{
protected:
  void SetUp() override
  {
    MWinStartedTest::SetUp();
    window = AddWindow(collection, "W", 0, 0, 640, 480);
    // 200 high: 10 automatic rows of 20 units on the normal layout.
    panel = window->AddTabPanel("Table", MWIN_TEXBUT_NONE, 20, 20, 400, 200);
    ASSERT_NE(panel, nullptr);
    panel->SetCallback(
      [](MWin*, _MWinButtonCallbackInfo* info, int, int, void* self) {
        // The press report itself carries the panel's fields.
        static_cast<MWinTabPanelTest*>(self)->events.push_back(
          {info->tabPanelRow, info->tabPanelSelected, info->tabPanelHeadingClicked, info->tabPanelCause});
      },
      0, 0, this, 0);
  }
  // The pointer at a row's middle (rows area coordinates).
  void PointAtRow(int row)
  {
    const _Dimension& area = panel->GetRowsArea();
    MoveTo(area.x + 5, area.y + (float(row) - panel->GetScrollPos() + 0.5f) * panel->GetRowHeight());
  }
  void ClickRow(int row)
  {
    PointAtRow(row);
    panel->HandleMouseButton(0, 1, 0);
    panel->HandleMouseButton(0, 0, 0);
  }
  std::vector<int> Selected() const
  {
    std::vector<int> rows;
    for (int n = 0; panel->GetNthSelectedRow(n) >= 0; ++n)
      rows.push_back(panel->GetNthSelectedRow(n));
    return rows;
  }
  MWinWindow* window = nullptr;
  MWinTabPanel* panel = nullptr;
  struct Event
  {
    int row;
    char selected, headingClicked, cause;
  };
  std::vector<Event> events;
};
}  // namespace

TEST_F(MWinTabPanelTest, SetUpChecksItsArguments)
{
  EXPECT_FALSE(panel->SetNumRows(3));
  EXPECT_TRUE(TestLogContains("Not setup."));
  EXPECT_FALSE(panel->SetEntryCallback(3, 0, 0, CellText));
  EXPECT_TRUE(TestLogContains("invalid num cols 0 (ID: Table)"));
  EXPECT_FALSE(panel->SetEntryCallback(-1, 2, 0, CellText));
  EXPECT_TRUE(TestLogContains("invalid num rows -1 (ID: Table)"));
  EXPECT_FALSE(panel->SetEntryCallback(3, 2, 0, nullptr));
  EXPECT_TRUE(TestLogContains("Null callback entry (ID: Table)"));
  ASSERT_TRUE(panel->SetEntryCallback(3, 2, 0, CellText));
  EXPECT_EQ(panel->GetRowsPerPage(), 10);
  EXPECT_TRUE(panel->SetEntryCallback(4, 2, 5, nullptr));  // keeps the previous callback
  EXPECT_EQ(panel->GetRowsPerPage(), 5);
}

TEST_F(MWinTabPanelTest, ColumnWidthsShareTheTable)
{
  ASSERT_TRUE(panel->SetEntryCallback(3, 3, 0, CellText));
  const float w = panel->GetRowsArea().width - 4;  // two margins of 2
  const struct
  {
    std::vector<int> percentages;
    std::vector<int> hidden;
    std::vector<float> shares;
  } cases[] = {
    {{50, 0, 0}, {}, {0.5f, 0.25f, 0.25f}},
    {{60, 60, 0}, {2}, {0.5f, 0.5f, 0}},  // above 100 in all: scaled down
    {{20, 30, 0}, {2}, {0.4f, 0.6f, 0}},  // below 100 without a sharing column: stretched
    {{10, 20, 30}, {}, {1 / 6.0f, 2 / 6.0f, 3 / 6.0f}},
  };
  for (const auto& c : cases)
  {
    for (int col = 0; col < 3; ++col)
    {
      panel->HideColumn(col, 0);
      panel->SetColumnWidthPercentage(col, c.percentages[size_t(col)]);
    }
    for (int col : c.hidden)
      panel->HideColumn(col, 1);
    float x = 0;
    for (int col = 0; col < 3; ++col)
    {
      EXPECT_NEAR(panel->GetColumn(col)->width, w * c.shares[size_t(col)], 1e-3f) << col;
      EXPECT_FLOAT_EQ(panel->GetColumn(col)->x, x);
      x += panel->GetColumn(col)->width;
    }
  }
  // All zero: equal widths from now on, until a percentage is set again.
  for (int col = 0; col < 3; ++col)
  {
    panel->HideColumn(col, 0);
    panel->SetColumnWidthPercentage(col, 0);
  }
  EXPECT_NEAR(panel->GetColumn(0)->width, w / 3, 1e-3f);
  panel->SetColumnWidthPercentage(0, 101);
  EXPECT_TRUE(TestLogContains("Invalid percentage: [101]"));
  panel->SetColumnWidthPercentage(3, 10);
  EXPECT_TRUE(TestLogContains("Column does not exist [3]"));
}

TEST_F(MWinTabPanelTest, ScrollBarAppearsWhenRowsDoNotFit)
{
  ASSERT_TRUE(panel->SetEntryCallback(10, 2, 0, CellText));
  EXPECT_FALSE(panel->HasScrollbar(1));
  ASSERT_TRUE(panel->SetNumRows(11));
  ASSERT_TRUE(panel->HasScrollbar(1));
  MWinVertScrollbar* bar = panel->GetScrollbar();
  EXPECT_DOUBLE_EQ(bar->GetMin(), 0);
  EXPECT_DOUBLE_EQ(bar->GetMax(), 1);
  EXPECT_DOUBLE_EQ(bar->GetBigStep(), 10);
  // Moving the bar scrolls the table through the bound position.
  bar->SetPosDouble(1, 0, 0, 0);
  EXPECT_FLOAT_EQ(panel->GetScrollPos(), 1);
  EXPECT_EQ(panel->GetFirstDisplayedRow(), 1);
  EXPECT_EQ(panel->GetLastDisplayedRow(), 10);
  ASSERT_TRUE(panel->SetNumRows(4));
  EXPECT_FALSE(panel->HasScrollbar(1));
}

// A screen that changes the row count from the scroll bar's own report (a refresh on any press) takes
// the bar away while it is still reporting: it must stay alive until the report has ended.
TEST_F(MWinTabPanelTest, RowCountChangedFromTheScrollBarsReport)
{
  std::vector<std::string> log;
  TestController screen("C", &log);
  window->SetController(&screen);
  int reports = 0;
  screen.onPress = [&](MWinButton* button, _MWinButtonCallbackInfo*) {
    if (button == panel->GetScrollbar())
    {
      ++reports;
      panel->SetNumRows(panel->GetNumRows() == 30 ? 4 : 30);
    }
    return char(1);
  };
  ASSERT_TRUE(panel->SetEntryCallback(30, 2, 0, CellText));
  ASSERT_TRUE(panel->HasScrollbar(1));
  const _Dimension bar = *panel->GetScrollbar()->GetScreenDimensionP();
  MoveTo(bar.x + bar.width / 2, bar.y + bar.height / 2);
  mwin->MouseWheelMoved(-1);
  EXPECT_EQ(reports, 1);
  EXPECT_FALSE(panel->HasScrollbar(1));
  // A drag on a new bar, whose report takes it away again.
  ASSERT_TRUE(panel->SetNumRows(30));
  const _Dimension again = *panel->GetScrollbar()->GetScreenDimensionP();
  MoveTo(again.x + again.width / 2, again.y + again.height - 2);
  Press();
  MoveTo(again.x + again.width / 2, again.y + again.height / 2);
  Release();
  EXPECT_GE(reports, 2);
}

TEST_F(MWinTabPanelTest, ClicksSelectWithCtrlAndShiftAndToggleInModeTwo)
{
  ASSERT_TRUE(panel->SetEntryCallback(6, 2, 0, CellText));
  ClickRow(1);
  ClickRow(3);
  EXPECT_EQ(Selected(), (std::vector<int>{3}));  // a plain click replaces the selection
  EngKeyStates[MWIN_KEY_CONTROL] = 0x80;
  ClickRow(5);
  EXPECT_EQ(Selected(), (std::vector<int>{3, 5}));
  EngKeyStates[MWIN_KEY_CONTROL] = 0;
  EngKeyStates[MWIN_KEY_SHIFT] = 0x80;
  ClickRow(0);
  EXPECT_EQ(Selected(), (std::vector<int>{0, 3, 5}));
  EngKeyStates[MWIN_KEY_SHIFT] = 0;
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().row, 0);
  EXPECT_EQ(events.back().selected, 1);
  EXPECT_EQ(events.back().cause, 1);

  panel->SetSelectionMode(2);
  EXPECT_TRUE(Selected().empty());  // a change of mode deselects
  ClickRow(2);
  ClickRow(4);
  ClickRow(2);
  EXPECT_EQ(Selected(), (std::vector<int>{4}));
  EXPECT_EQ(events.back().selected, 0);

  // A row beyond the last is no row.
  panel->SetSelectionMode(0);
  PointAtRow(8);
  panel->HandleMouseButton(0, 1, 0);
  EXPECT_FALSE(panel->HandleMouseButton(0, 0, 0));
  EXPECT_TRUE(Selected().empty());
}

TEST_F(MWinTabPanelTest, HeadingClicksFlipAndRememberTheSort)
{
  ASSERT_TRUE(panel->SetEntryCallback(6, 3, 0, CellText));
  panel->SetPreferencesValues(1, 1, 1, 1, 0, 1, 18);
  const float x0 = panel->GetScreenDimensionP()->x + 2;
  auto clickHeading = [&](int column) {
    MoveTo(x0 + panel->GetColumn(column)->x + 3, panel->GetScreenDimensionP()->y + 5);
    EXPECT_TRUE(panel->HandleMouseButton(0, 1, 0));
    EXPECT_TRUE(panel->HandleMouseButton(0, 0, 0));
    return *panel->GetSortInfo();
  };
  _MWinTabPanelSortInfo s = clickHeading(1);
  EXPECT_EQ(s.column, 1);
  EXPECT_EQ(s.direction, 0);
  EXPECT_EQ(clickHeading(1).direction, 1);
  EXPECT_EQ(clickHeading(1).direction, 0);
  clickHeading(1);
  s = clickHeading(2);
  EXPECT_EQ(s.column, 2);
  EXPECT_EQ(s.direction, 0);
  EXPECT_EQ(s.previousColumn, 1);
  EXPECT_EQ(s.previousDirection, 1);
  EXPECT_EQ(events.back().headingClicked, 1);
  // A hidden column takes no heading click.
  panel->HideColumn(0, 1);
  EXPECT_FLOAT_EQ(panel->GetColumn(0)->width, 0);
  panel->SetSortInfo(-1, 0, 0);
  EXPECT_EQ(panel->GetSortInfo()->previousColumn, -1);
}

TEST_F(MWinTabPanelTest, KeysMoveTheSelectionOrScroll)
{
  ASSERT_TRUE(panel->SetEntryCallback(6, 2, 0, CellText));
  panel->GainFocus();
  EXPECT_TRUE(panel->HandleKeyDown(MWIN_KEY_DOWN));
  EXPECT_EQ(panel->GetFirstSelectedRow(), 0);  // nothing selected: row 0
  EXPECT_TRUE(panel->HandleKeyDown(MWIN_KEY_PAGE_DOWN));
  EXPECT_EQ(panel->GetFirstSelectedRow(), 5);
  EXPECT_TRUE(panel->HandleKeyDown(MWIN_KEY_UP));
  EXPECT_EQ(Selected(), (std::vector<int>{4}));
  EXPECT_TRUE(panel->HandleMouseWheel(1));
  EXPECT_EQ(Selected(), (std::vector<int>{3}));

  // Scrolling: Up and Down move the page, not the selection.
  ASSERT_TRUE(panel->SetNumRows(30));
  ASSERT_TRUE(panel->SelectRow(2, 1, 0, 0));
  EXPECT_TRUE(panel->HandleKeyDown(MWIN_KEY_DOWN));
  EXPECT_FLOAT_EQ(panel->GetScrollPos(), 1);
  EXPECT_EQ(Selected(), (std::vector<int>{2}));
  EXPECT_TRUE(panel->HandleKeyDown(MWIN_KEY_PAGE_DOWN));
  EXPECT_TRUE(panel->HandleKeyDown(MWIN_KEY_PAGE_DOWN));
  EXPECT_TRUE(panel->HandleKeyDown(MWIN_KEY_PAGE_DOWN));
  EXPECT_FLOAT_EQ(panel->GetScrollPos(), 20);  // clamped to rows - rows per page
  EXPECT_DOUBLE_EQ(panel->GetScrollbar()->GetPosDouble(), 20);
  // Selecting a row off the page scrolls it into view.
  ASSERT_TRUE(panel->SelectRow(3, 1, 0, 0));
  EXPECT_FLOAT_EQ(panel->GetScrollPos(), 3);
  panel->ScrollToRow(29);
  EXPECT_FLOAT_EQ(panel->GetScrollPos(), 20);
  EXPECT_FALSE(panel->SelectRow(30, 1, 0, 0));
  EXPECT_TRUE(TestLogContains("Bad row number [30]"));
}

TEST_F(MWinTabPanelTest, DrawsOnePagePlusOneRowOfTexts)
{
  EngFont font;  // never created: the recorder takes the text
  mwin->GetFonts()->AddFontPointer(nullptr, &font);
  panel->SetFont(MWIN_FONT_DEFAULT);
  ASSERT_TRUE(panel->SetEntryCallback(15, 3, 0, CellText));
  panel->SetPreferencesValues(1, 1, 1, 1, 0, 1, 18);
  recorder.Reset();
  mwin->RenderMain();
  std::vector<std::string> texts;
  for (const auto& t : recorder.texts)
    texts.push_back(t.text);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "H0"), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "R0C2"), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "R14C0"), 0);  // beyond the page
  EXPECT_TRUE(panel->HasScrollbar(1));
  const int rowsPerPage = panel->GetRowsPerPage();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "R" + std::to_string(rowsPerPage) + "C0"), 1);
}

class MWinTabPanelGL : public MWinGL
{
};

TEST_F(MWinTabPanelGL, ThreeColumnsOfFifteenRowsDrawWithTheirScrollBar)
{
  RegisterAtlas();
  ASSERT_TRUE(mwin->Startup());
  MWinCollection* collection = mwin->GetDesktop()->AddCollection("C");
  _MWinWindowCreateInfo info = WindowInfo(0, 0, 640, 480);
  MWinWindow* window = collection->AddWindow("W", &info);
  MWinTabPanel* panel = window->AddTabPanel("Table", "Blue", 40, 40, 400, 200);
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->SetEntryCallback(15, 3, 0, CellText));
  ASSERT_TRUE(panel->HasScrollbar(1));
  panel->GetScrollbar()->SetBackTexButToTexBut("Yellow");
  RenderFrame();
  const auto frame = Frame();
  // The panel's blue background, and the yellow scroll bar at its right edge (pixels are half units).
  const auto back = Pixel(frame, 60, 60);
  EXPECT_GT(back[2], 100);
  const _Dimension* bar = panel->GetScrollbar()->GetScreenDimensionP();
  const auto barPixel = Pixel(frame, int((bar->x + bar->width / 2) / 2), int((bar->y + bar->height - 4) / 2));
  EXPECT_GT(barPixel[0], 100);
  EXPECT_GT(barPixel[1], 100);
}
