// MWinTabPanel.cpp - the table widget's data, layout, selection, sort state, scrolling and input.
//
// Index:
//   1. Construction and creation     4. Sort and scrolling
//   2. Set-up and contents           5. Layout (rows per page, rows area, scroll bar, column widths)
//   3. Selection and queries         6. Input
#include "MWinTabPanel.h"

#include "EngMain.h"
#include "EngResModes.h"
#include "EngWindow.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinDraw.h"
#include "MWinGroup.h"
#include "MWinVertScrollbar.h"
#include "MWinWindow.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
// Every panel gives its bar this same id; a panel reaches its own bar through the scrollbar
// pointer, not by looking the id up.
constexpr const char* kScrollbarId = "MWIN_TP_VS_ID";
// Row height of the automatic page modes per layout (Normal, phone portrait and landscape, tablet
// portrait and landscape).
constexpr float kLayoutRowHeight[] = {20, 32, 44, 18, 26};
}  // namespace

// ================================================================================================
// 1. Construction and creation
// ================================================================================================
MWinTabPanel* MWinAddTabPanel(MWinWindow* window, const char* id, const char* texButId, float x, float y, float w,
                              float h)
{
  // A null window leaves group null, so both failures end in the same NSTP branch below, before
  // anything is allocated.
  MWinGroup* group = window ? window->GetCurrentGroup() : nullptr;
  float rect[4] = {x, y, w, h};
  if (!group || !group->PreAddButton(id, MWIN_BUTTON_TABPANEL, rect))
  {
    DebugErrorCode(ENG_FN, NSTP);
    return nullptr;
  }
  auto* panel = new (std::nothrow) MWinTabPanel(window->GetMWin(), id, group, texButId, x, y, w, h);
  group->CompleteAddButton(panel);
  return panel;
}

MWinTabPanel::MWinTabPanel(MWin* mwin_, const char* id_, MWinGroup* group_, const char* texButId_, float x, float y,
                           float w, float h)
  : MWinButton(mwin_, id_, group_, MWIN_BUTTON_TABPANEL, texButId_, "", x, y, w, h)
{
  active = 1;
  const char* defaults = mwin->GetGeneralSettings().tabPanelDefaults;
  rowsSelectable = defaults[0];
  equalWidths = defaults[1];
  dividedRows = defaults[2];
  alternateRows = defaults[3];
  // Without layout settings these members keep their header initialisers, so the heading height
  // and divider sizes stay 0.
  if (const _MWinLayoutSettings* layout = GetLayoutSettings())
  {
    headingHeight = layout->tabPanel42;
    dividerWidth = layout->tabPanel43;
    dividerTopInset = layout->tabPanel44;
    dividerBottomInset = layout->tabPanel45;
  }
  if (mwin->GetTextures())
    scrollbar = MakeScrollbar();
  if (scrollbar)
    scrollbar->Hide();
  UpdateRowsArea();
}

MWinTabPanel::~MWinTabPanel() { DeleteScrollbar(); }

// Builds the bar at a provisional place along the right edge with a placeholder range of 0 to 1.
// UpdateRowsArea, which knows the margins and row counts, sets the real position and range. The
// height is held at 1 or more in case the heading is taller than the panel.
MWinVertScrollbar* MWinTabPanel::MakeScrollbar()
{
  const float sbw = ScrollbarWidth();
  auto* bar = new (std::nothrow) MWinVertScrollbar(mwin, kScrollbarId, group, MWIN_TEXBUT_DEFAULT, "",
                                                   layoutRect.x + layoutRect.width - sbw,
                                                   layoutRect.y + headingHeight, sbw,
                                                   std::max(1.0f, layoutRect.height - headingHeight));
  if (!bar)
  {
    DebugErrorCode(ENG_FN, OMEM);
    return nullptr;
  }
  bar->SetRangeDouble(0, 1, 0.1, 0.01);
  bar->SetPosDouble(0, 0, 1, 0);
  return bar;
}

void MWinTabPanel::DeleteScrollbar()
{
  if (!scrollbar)
    return;
  // Retire may leave the bar alive for a while, so its callbacks and its pointer to scroll are cut
  // first; otherwise it could still report or write into a panel that no longer owns it.
  scrollbar->ClearCallbacks();
  scrollbar->RegisterFloatVariable(nullptr, 1, 0);
  // The bar may be the one reporting right now (a screen that changes the row count from the bar's
  // own report): it goes once the outermost dispatch has ended, like every other widget.
  mwin->Retire(scrollbar);
  // The null makes a second call harmless and lets UpdateRowsArea build a new bar when the rows
  // overflow again.
  scrollbar = nullptr;
}

float MWinTabPanel::ScrollbarWidth() const
{
  const _MWinLayoutSettings* layout = GetLayoutSettings();
  return layout ? layout->vScrollWidth : 0.0f;
}

// ================================================================================================
// 2. Set-up and contents
// ================================================================================================
char MWinTabPanel::SetEntryCallback(int rows, int columns_, int rowsPerPage_, MWinTabPanelTextCallback callback)
{
  // Runs before the argument checks, so a rejected call still leaves the table without rows.
  RemoveAllRows();
  if (columns_ < 1)
  {
    DebugError(ENG_FN, "invalid num cols %d (ID: %s)", columns_, id);
    return 0;
  }
  if (rows < 0)
  {
    DebugError(ENG_FN, "invalid num rows %d (ID: %s)", rows, id);
    return 0;
  }
  if (!callback && !textCallback)
  {
    DebugError(ENG_FN, "Null callback entry (ID: %s)", id);
    return 0;
  }
  // Every column starts again from its defaults. Percentages, alignment, styles and hidden flags
  // are lost, so callers must set them after this call.
  columns.assign(size_t(columns_), _MWinTabPanelColumn());
  numColumns = columns_;
  setUp = 1;  // SetNumRows needs it; a failure below leaves the panel set up with no rows
  // This lays out with the old page mode still in force; the Relayout at the end repeats the work
  // with the new mode and a scroll of 0.
  SetNumRows(rows);
  if (rowsPerPage_ == -2)
    rowsPerPageMode = 2;
  else if (rowsPerPage_ == -3)
    rowsPerPageMode = 3;
  else if (rowsPerPage_ > 0)
  {
    rowsPerPageMode = 0;
    rowsPerPage = rowsPerPage_;
  }
  else
    rowsPerPageMode = 1;
  if (callback)
    textCallback = callback;
  SetTextLanguageToken(nullptr);
  // The layout pass does not limit scroll to the new row count, so the old position is dropped
  // here.
  scroll = 0;
  Relayout();
  return 1;
}

char MWinTabPanel::SetNumRows(int rows)
{
  if (!setUp)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return 0;
  }
  RemoveAllRows();
  // All rows start deselected and a negative count becomes 0. numRows always equals the size of
  // selected, which is what lets a check against numRows guard every index into it.
  selected.assign(size_t(std::max(rows, 0)), 0);
  numRows = int(selected.size());
  Relayout();
  return 1;
}

// Does not run a layout pass itself: scroll, the scrolling flag and the bar stay as they were
// until Relayout or UpdateRowsArea next runs.
void MWinTabPanel::RemoveAllRows()
{
  selected.clear();
  numRows = 0;
  RequestRender();
}

void MWinTabPanel::RemoveAllColumns()
{
  columns.clear();
  numColumns = 0;
  selected.clear();
  numRows = 0;
}

// Returns the panel to its state before SetEntryCallback: SetNumRows fails and key input is
// ignored until that is called again. Preferences and the scroll position are kept.
void MWinTabPanel::Clear()
{
  textCallback = nullptr;
  colourCallback = nullptr;
  scaleCallback = nullptr;
  RemoveAllColumns();
  setUp = 0;
  Relayout();
}

void MWinTabPanel::SetColumnWidthPercentage(int column, int percentage)
{
  if (column < 0 || column >= numColumns)
  {
    DebugError(ENG_FN, "Column does not exist [%d]", column);
    return;
  }
  if (percentage < 0 || percentage > 100)
  {
    DebugError(ENG_FN, "Invalid percentage: [%d]", percentage);
    return;
  }
  columns[column].percentage = (unsigned char)percentage;
  // Percentages only count while equalWidths is off. ComputeColumnWidths switches it on again if
  // the visible percentages add up to 0, so setting the only percentage back to 0 restores equal
  // widths.
  equalWidths = 0;
  ComputeColumnWidths();
}

void MWinTabPanel::SetColumnTextAlign(int column, int align)
{
  if (column < 0 || column >= numColumns)
  {
    DebugError(ENG_FN, "Column does not exist [%d]", column);
    return;
  }
  columns[column].align = align;
}

// A hidden column keeps its index and settings but gets width 0, so callbacks and setters still
// use the same column numbers while the visible columns share the space.
void MWinTabPanel::HideColumn(int column, char hide)
{
  if (column < 0 || column >= numColumns)
  {
    DebugError(ENG_FN, "Column does not exist [%d]", column);
    return;
  }
  columns[column].hidden = hide;
  ComputeColumnWidths();
}

void MWinTabPanel::SetColumnTextStyle(int column, const _Vector2d* scale, const _ColourRGBA* colour)
{
  if (column < 0 || column >= numColumns)
  {
    DebugError(ENG_FN, "Column does not exist [%d]", column);
    return;
  }
  _MWinTabPanelColumn& c = columns[column];
  c.scaleX = scale ? scale->x : 1.0f;
  c.scaleY = scale ? scale->y : 1.0f;
  // A style of all ones clears the flag, so passing null for both scale and colour removes the
  // column's own style.
  c.hasScale = c.scaleX != 1.0f || c.scaleY != 1.0f;
  c.red = colour ? colour->red : 1.0f;
  c.green = colour ? colour->green : 1.0f;
  c.blue = colour ? colour->blue : 1.0f;
  c.alpha = colour ? colour->alpha : 1.0f;
  c.hasColour = c.red != 1.0f || c.green != 1.0f || c.blue != 1.0f || c.alpha != 1.0f;
  RequestRender();
}

void MWinTabPanel::SetColumnTextStyleValues(int column, float scaleX, float scaleY, float red, float green, float blue,
                                            float alpha)
{
  const _Vector2d scale = {scaleX, scaleY};
  const _ColourRGBA colour = {red, green, blue, alpha};
  SetColumnTextStyle(column, &scale, &colour);
}

void MWinTabPanel::SetPreferences(const _MWinTabPanelPreferences* prefs)
{
  if (!prefs)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  SetPreferencesValues(prefs->headingShown, prefs->alternateRows, prefs->fillEmptyRows, prefs->rowsSelectable,
                       prefs->selectionMode, prefs->sortByHeading, prefs->headingHeight);
}

void MWinTabPanel::SetPreferencesValues(char headingShown_, char alternateRows_, char fillEmptyRows_,
                                        char rowsSelectable_, char selectionMode_, char sortByHeading_,
                                        float headingHeight_)
{
  headingShown = headingShown_;
  alternateRows = alternateRows_;
  fillEmptyRows = fillEmptyRows_;
  rowsSelectable = rowsSelectable_;
  // Stored directly: unlike SetSelectionMode, a mode change made here keeps the rows that are
  // selected.
  selectionMode = selectionMode_;
  sortByHeading = sortByHeading_;
  if (headingHeight_ > 0.0f)
    headingHeight = headingHeight_;
  // Hiding the heading discards its height, so showing it again needs a positive headingHeight;
  // passing 0 then would keep the 0 stored here.
  if (!headingShown)
    headingHeight = 0;
  Relayout();
}

void MWinTabPanel::SetRenderPreferences(const _MWinTabPanelRenderPreferences2* p)
{
  if (!p)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  SetRenderPreferencesValues(p->drawButtonBack, p->margin, p->verticalMargin, p->headingTop, p->textIndent,
                             p->drawColumnDividers, p->dividerTopInset, p->dividerBottomInset, p->drawRowBacks,
                             p->rowBackAlpha, p->drawHeadingBack, p->headingBackAlpha);
}

// Only stores the values. rowsArea and the column widths take up changed margins at the next
// layout pass, such as the one in SetNumRows.
void MWinTabPanel::SetRenderPreferencesValues(char drawButtonBack_, float margin_, float verticalMargin_,
                                              float headingTop_, float textIndent_, char drawColumnDividers_,
                                              float dividerTopInset_, float dividerBottomInset_, char drawRowBacks_,
                                              float rowBackAlpha_, char drawHeadingBack_, float headingBackAlpha_)
{
  auto keep = [](auto& field, auto value) {
    if (value >= 0)
      field = value;
  };
  keep(drawButtonBack, drawButtonBack_);
  keep(margin, margin_);
  keep(verticalMargin, verticalMargin_);
  keep(headingTop, headingTop_);
  keep(textIndent, textIndent_);
  keep(drawColumnDividers, drawColumnDividers_);
  keep(dividerTopInset, dividerTopInset_);
  keep(dividerBottomInset, dividerBottomInset_);
  keep(drawRowBacks, drawRowBacks_);
  keep(rowBackAlpha, rowBackAlpha_);
  keep(drawHeadingBack, drawHeadingBack_);
  keep(headingBackAlpha, headingBackAlpha_);
}

void MWinTabPanel::SetDefaultTextStyle(float scaleX, float scaleY, float red, float green, float blue, float alpha)
{
  if (scaleX >= 0.0f)
    headingScaleX = scaleX;
  if (scaleY >= 0.0f)
    headingScaleY = scaleY;
  if (red >= 0.0f && green >= 0.0f && blue >= 0.0f)
    headingColour = {red, green, blue, headingColour.alpha};
  if (alpha >= 0.0f)
    headingColour.alpha = alpha;
  RequestRender();
}

void MWinTabPanel::SetSelectionMode(char mode)
{
  if (mode != selectionMode)
    DeselectAllRows();
  selectionMode = mode;
}

// ================================================================================================
// 3. Selection and queries
// ================================================================================================
void MWinTabPanel::Report(int row, char headingClicked, char cause)
{
  if (!HasCallback())
    return;
  _MWinButtonCallbackInfo info;
  FillCallbackInfo(&info);
  info.tabPanelRow = row;
  // Heading clicks pass row -1; IsRowSelected rejects it before indexing, so they report as not
  // selected.
  info.tabPanelSelected = IsRowSelected(row) ? 1 : 0;
  info.tabPanelHeadingClicked = headingClicked;
  // Within this class 0 comes from keys, controller and wheel, 1 from a click and 2 from a double
  // click. SelectRow passes on whatever its caller gives.
  info.tabPanelCause = cause;
  Notify(&info);
}

// Changes this one row and leaves the others alone. Single selection is therefore kept by the
// callers, which deselect the old row first, as MoveBy and HandleMouseButton do.
char MWinTabPanel::SelectRow(int row, char select, char call, char cause)
{
  if (type != MWIN_BUTTON_TABPANEL)
  {
    DebugError(ENG_FN, "Button is not a panel");
    return 0;
  }
  if (numRows <= 0)
  {
    DebugError(ENG_FN, "No rows");
    return 0;
  }
  if (row < 0 || row >= numRows)
  {
    DebugError(ENG_FN, "Bad row number [%d]", row);
    return 0;
  }
  selected[row] = select > 0 ? 1 : select == 0 ? 0 : !selected[row];
  // Scrolls by the least amount that shows the row. With 10 rows per page and scroll 0, row 12
  // gives scroll 12 - 10 + 1 = 3, so rows 3 to 12 are shown.
  if (row < GetFirstDisplayedRow())
    scroll = float(row);
  else if (row >= GetFirstDisplayedRow() + rowsPerPage)
    scroll = float(row - rowsPerPage + 1);
  UpdateRowsArea();
  // The linked variable receives the row number even when the row is being deselected, so in a
  // deselect and select pair the second call decides its final value.
  if (variable.kind == MWIN_VAR_INT && variable.intVar)
    *variable.intVar = row;
  else if (variable.kind == MWIN_VAR_CHAR && variable.charVar)
    *variable.charVar = char(row);
  // Reported last, once selection, scroll and variable are up to date. The callback may change the
  // panel's rows, so nothing after it may rely on row still being valid.
  if (call)
    Report(row, 0, cause);
  RequestRender();
  return 1;
}

void MWinTabPanel::DeselectAllRows()
{
  std::fill(selected.begin(), selected.end(), 0);
  RequestRender();
}

int MWinTabPanel::GetFirstSelectedRow() const { return GetNthSelectedRow(0); }

// n counts down on selected rows only, since the && skips the decrement for the others. With rows
// 2, 5 and 9 selected, n = 1 passes row 2 and returns 5. Too few selected rows give -1.
int MWinTabPanel::GetNthSelectedRow(int n) const
{
  for (int r = 0; r < numRows; ++r)
    if (selected[r] && n-- == 0)
      return r;
  return -1;
}

int MWinTabPanel::GetNumSelectedRows() const { return int(std::count(selected.begin(), selected.end(), 1)); }

// scroll can hold a fraction while the bar moves. Truncating it gives the top row even when that
// row is partly scrolled out: 2.5 gives row 2.
int MWinTabPanel::GetFirstDisplayedRow() const { return std::max(0, int(scroll)); }

int MWinTabPanel::GetLastDisplayedRow() const { return std::min(rowsPerPage + int(scroll) - 1, numRows - 1); }

int MWinTabPanel::GetNumDisplayedRows() const
{
  // With no rows the last displayed row is -1, so the difference is zero or less and the result is
  // 0.
  return std::max(0, GetLastDisplayedRow() - GetFirstDisplayedRow() + 1);
}

// Accepts a row just outside the page as well, for rows that are partly visible. With 8 rows per
// page and scroll 2.5, rows 1 to 10 pass. The row is not checked against numRows, so empty places
// below the last row also get a rectangle.
char MWinTabPanel::GetRowDimension(int row, int column, _Dimension* out) const
{
  if (!out || row < 0 || row < int(scroll - 1.0f) || row >= rowsPerPage + int(scroll + 1.0f) || column < 0 ||
      column >= numColumns || rowsPerPage <= 0)
    return 0;
  // The fraction in scroll shifts every row: with h = 30, the rows area at y 100 and scroll 2.5,
  // row 3 starts at 100 + 0.5 * 30 = 115.
  const float h = rowsArea.height / float(rowsPerPage);
  *out = {screenRect.x + margin + columns[column].x, (float(row) - scroll) * h + rowsArea.y, columns[column].width,
          h};
  return 1;
}

// n counts from the first displayed row and is not range checked. With a fractional scroll, n = 0
// starts above the rows area, so drawing there needs the crop from CropToTableRowsArea.
char MWinTabPanel::GetNthDisplayedRowDimensionForColumn(int n, int column, _Dimension* out) const
{
  if (!out)
    return 0;
  if (column < 0 || column >= numColumns)
  {
    DebugError(ENG_FN, "Column does not exist");
    return 0;
  }
  if (rowsPerPage <= 0)
  {
    DebugError(ENG_FN, "%s: NUM PER PAGE <= 0", id);
    return 0;
  }
  float x = screenRect.x + margin;
  for (int c = 0; c < column; ++c)
    x += columns[c].width;
  *out = {x, (float(GetFirstDisplayedRow() + n) - scroll) * rowHeight + rowsArea.y, columns[column].width,
          rowHeight};
  return 1;
}

// ================================================================================================
// 4. Sort and scrolling
// ================================================================================================
void MWinTabPanel::SetSortInfo(int column, char direction, char remember)
{
  if (column < 0)
  {
    sort = _MWinTabPanelSortInfo();
    RequestRender();
    return;
  }
  // Moves the old key down only when the column really changes. Sorted by column 2 with direction
  // 1, a call with (4, 0, 1) makes column 4 the first key and keeps column 2, direction 1, as the
  // second.
  if (remember && sort.column != column)
  {
    sort.previousColumn = sort.column;
    sort.previousDirection = sort.direction;
  }
  sort.column = column;
  if (direction >= 0)
    sort.direction = direction;
  RequestRender();
}

void MWinTabPanel::ScrollToRow(int row)
{
  if (row < 0 || row >= numRows)
    return;
  // Puts the row near the middle but never scrolls past the last full page. With 100 rows and 10
  // per page, row 50 gives top 45, while row 98 would give 93 and is held at 90.
  int top = std::clamp(row - rowsPerPage / 2, 0, std::max(0, numRows - rowsPerPage));
  scroll = float(std::max(top, 0));
  UpdateRowsArea();
  RequestRender();
}

// Places the row exactly at the top. Unlike ScrollToRow, it does not hold the position at the last
// full page.
void MWinTabPanel::SetFirstDisplayedRow(int row)
{
  if (row < 0 || row >= numRows)
    return;
  scroll = float(row);
  UpdateRowsArea();
}

void MWinTabPanel::ScrollToEnd()
{
  if (numRows <= 0 || numRows < rowsPerPage)
    return;
  const float target = float(numRows - rowsPerPage);
  if (target == scroll)
    return;
  scroll = target;
  UpdateRowsArea();
  RequestRender();
}

void MWinTabPanel::CropToTableRowsArea(char withHeading)
{
  if (!mwin)
  {
    DebugError(ENG_FN, "No mwin.");
    return;
  }
  // Only replaces the rectangle while cropping is already on; switching it on is left to the
  // caller.
  if (!mwin->IsCropOn())
    return;
  if (withHeading && headingShown)
  {
    // The height is worked out from the panel's bottom edge less the margin, which is also where
    // rowsArea ends, so heading and rows share one rectangle.
    const float top = screenRect.y + headingTop;
    MWinCropOn({rowsArea.x, top, rowsArea.width, screenRect.y + screenRect.height - verticalMargin - top});
  }
  else
    MWinCropOn(rowsArea);
}

// ================================================================================================
// 5. Layout
// ================================================================================================
void MWinTabPanel::Relayout()
{
  // The order matters: the rows per page decide whether a bar is needed, the bar narrows the rows
  // area, and the column widths are shares of that narrowed width.
  ComputeRowsPerPage();
  UpdateRowsArea();
  ComputeColumnWidths();
  RequestRender();
}

char MWinTabPanel::CreateGraphics()
{
  MWinButton::CreateGraphics();
  Relayout();
  return 1;
}

void MWinTabPanel::DimensionChanged()
{
  if (aliveMarker)  // not during the base's construction
    Relayout();
  MWinButton::DimensionChanged();
}

void MWinTabPanel::ComputeRowsPerPage()
{
  if (rowsPerPageMode == 0)
    return;
  // The clamp keeps the index inside the five entries of kLayoutRowHeight.
  const int layout = std::clamp(EngLayoutGetLayoutNum(), 0, 4);
  static const float kModeFactor[] = {1.0f, 1.0f, 0.66f, 0.4f};
  // Uses the full panel height, heading included, so this is a count and not the final row height,
  // which UpdateRowsArea derives from it. At height 400 in layout 0, mode 1 gives 400 / 20 = 20
  // rows, mode 2 gives 30 and mode 3 gives 50.
  rowsPerPage = int(screenRect.height / (kLayoutRowHeight[layout] * kModeFactor[int(rowsPerPageMode)]));
}

// Recomputes the rows area from the panel's rectangle on every call, so repeated calls do not
// shrink it further. It also creates, places or removes the bar, which is why it follows changes
// to scroll or to the row count.
void MWinTabPanel::UpdateRowsArea()
{
  const float topOffset = headingShown ? headingTop : verticalMargin;
  rowsArea.x = screenRect.x + margin;
  rowsArea.width = screenRect.width - 2.0f * margin;
  // For a panel 200 high with headingTop 0, a heading of 20 and a vertical margin of 2, the rows
  // get 200 - 0 - 20 - 2 = 178.
  rowsArea.height = screenRect.height - topOffset - headingHeight - verticalMargin;
  rowsArea.y = screenRect.y + topOffset + headingHeight;
  // Before a page size is known the whole area counts as one row, which avoids dividing by zero.
  rowHeight = rowsPerPage >= 1 ? rowsArea.height / float(rowsPerPage) : rowsArea.height;
  if (rowsPerPage >= numRows)
  {
    scrolling = 0;
    DeleteScrollbar();
    return;
  }
  if (!scrollbar)
    scrollbar = MakeScrollbar();
  if (!scrollbar)
    return;
  const float sbw = ScrollbarWidth();
  // Window coordinates: the bar is laid out like any button of the window.
  const float lTop = headingShown ? headingTop : verticalMargin;
  // rowsArea is in screen coordinates but the bar is placed from layoutRect, so the same offsets
  // are applied a second time here.
  scrollbar->SetDimension(layoutRect.x + layoutRect.width - margin - sbw, layoutRect.y + lTop + headingHeight, sbw,
                          layoutRect.height - lTop - verticalMargin - headingHeight);
  scrollbar->Show();
  // The upper limit is the scroll that shows the last full page: 30 rows with 10 per page give a
  // range of 0 to 20.
  scrollbar->SetRangeInt(0, numRows - rowsPerPage, rowsPerPage, 1);
  // The bar works on scroll itself, with no copy in between, so the input handlers only need to
  // refresh the layout after passing it an event.
  scrollbar->RegisterFloatVariable(&scroll, 1, 0);
  // Taken off after SetDimension, because the bar's screen width is needed here and not its layout
  // width.
  rowsArea.width -= scrollbar->GetScreenDimensionP()->width;
  // A bar made while the panel already has focus has missed GainFocus, so the focus is passed on
  // here.
  if (focused)
    scrollbar->GainFocus();
  scrolling = 1;
}

void MWinTabPanel::ComputeColumnWidths()
{
  const float available = rowsArea.width - 2.0f * margin;
  int visible = 0, zeroCount = 0, sum = 0;
  for (const auto& c : columns)
    if (!c.hidden)
    {
      // Hidden columns stay out of all three totals, so their share goes to the visible ones.
      ++visible;
      sum += c.percentage;
      zeroCount += c.percentage == 0;
    }
  if (!equalWidths && sum == 0)
    equalWidths = 1;  // nothing set: the panel keeps equal widths until a percentage is given
  for (auto& c : columns)
  {
    // With 300 available, 50, 0, 0 gives 150, 75, 75: the zero columns split the remaining 50
    // percent. If the sum reaches 100 or no column is zero, everything is scaled to fill the
    // width, so 60, 60 and 20, 20 both give 150 each. A zero column beside a sum of 100 or more
    // gets no width.
    if (c.hidden || visible == 0)
      c.width = 0;
    else if (equalWidths)
      c.width = available / float(visible);
    else if (sum >= 100 || zeroCount == 0)
      c.width = (100.0f / float(sum)) * available * float(c.percentage) / 100.0f;
    else if (c.percentage > 0)
      c.width = available * float(c.percentage) / 100.0f;
    else
      c.width = available * (float(100 - sum) / float(zeroCount)) / 100.0f;
  }
  float x = 0;
  for (auto& c : columns)
  {
    c.x = x;
    x += c.width;
  }
  RequestRender();
}

// ================================================================================================
// 6. Input
// ================================================================================================
char MWinTabPanel::HandleMouseButton(int button, char down, int unused)
{
  // A bar being dragged gets the event even when the pointer has left it, so that it sees the
  // release.
  if (scrollbar && (scrollbar->IsDragging() || scrollbar->IsPointerOver()))
  {
    const char handled = scrollbar->HandleMouseButton(button, down, unused);
    UpdateRowsArea();
    return handled;
  }
  if (button != 0 || !visible || !enabled || !IsPointerOver())
  {
    // Releasing outside the panel drops the press, so dragging off a row cancels the click.
    pressed = 0;
    return 0;
  }
  if (numColumns <= 0)
    return 0;
  const float px = mwin->GetPointerX(), py = mwin->GetPointerY();
  if (py < rowsArea.y)
  {
    if (!headingShown || py < screenRect.y + headingTop)
      return down ? 1 : 0;
    if (!down && sortByHeading)
    {
      const float x0 = screenRect.x + margin;
      for (int c = 0; c < numColumns; ++c)
      {
        const _MWinTabPanelColumn& col = columns[c];
        if (col.width <= 0.0f || px < x0 + col.x || px >= x0 + col.x + col.width)
          continue;
        // Clicking the sorted column flips its direction between 0 and 1. Another column starts at
        // 0 and the old one is remembered as the second key.
        if (sort.column == c)
          SetSortInfo(c, char(1 - sort.direction), 0);
        else
          SetSortInfo(c, 0, 1);
        // Sent after the sort state has changed, so the callback can read the new order from
        // GetSortInfo and rearrange its rows.
        Report(-1, 1, 1);
        break;
      }
    }
    return 1;
  }
  if (py < rowsArea.y + rowsArea.height && rowsPerPage > 0)
  {
    if (down)
    {
      pressed = 1;
      return 1;
    }
    // The press is cleared before anything else can return, and a release with no press armed in
    // the rows area selects nothing.
    const bool wasPressed = pressed != 0;
    pressed = 0;
    if (!wasPressed || !rowsSelectable)
      return 1;
    // With rowHeight 20, the rows area at y 100 and scroll 2.5, a pointer at y 150 gives 2.5 + 2.5
    // = row 5. The range test above makes the area's height positive, so rowHeight is not zero
    // here.
    const int row = int((py - rowsArea.y) / rowHeight + scroll);
    if (row < 0 || row >= numRows)
      return 0;
    // Outside mode 2 a plain click replaces the selection, while Shift or Control adds the one
    // clicked row to it. Mode 2 toggles the clicked row and leaves the rest.
    if (selectionMode != 2 && !MWinButton::IsKeyHeld(MWIN_KEY_SHIFT) && !MWinButton::IsKeyHeld(MWIN_KEY_CONTROL))
      DeselectAllRows();
    SelectRow(row, selectionMode == 2 ? -1 : 1, 1, 1);
    return 0;
  }
  return down ? 1 : 0;
}

char MWinTabPanel::HandleDoubleClick(int)
{
  if (!rowsSelectable || selectionMode != 0)
    return 0;
  // Reports the selected row again with cause 2. With nothing selected, SelectRow refuses the -1
  // and no report is sent.
  SelectRow(GetFirstSelectedRow(), 1, 1, 2);
  return 1;
}

void MWinTabPanel::CancelPress()
{
  pressed = 0;
  if (scrollbar)
    scrollbar->CancelPress();
}

char MWinTabPanel::HandleMouseMove()
{
  if (!scrollbar || !scrollbar->IsDragging())
    return 0;
  const char handled = scrollbar->HandleMouseMove();
  UpdateRowsArea();
  return handled;
}

void MWinTabPanel::ScrollBy(int delta)
{
  const float target = std::clamp(scroll + float(delta), 0.0f, float(std::max(0, numRows - rowsPerPage)));
  if (target == scroll)
    return;
  scroll = target;
  // scroll was changed without the bar's part, so the bar has to be told to follow it.
  if (scrollbar)
    scrollbar->UpdateFromVariable(0);
  UpdateRowsArea();
  RequestRender();
}

void MWinTabPanel::MoveBy(int delta)
{
  // When the rows overflow the page, movement scrolls the view and leaves the selection alone.
  if (scrolling)
  {
    ScrollBy(delta);
    return;
  }
  if (!rowsSelectable || selectionMode != 0 || numRows <= 0)
    return;
  const int current = GetFirstSelectedRow();
  // With nothing selected, the first move picks row 0 whatever its direction.
  if (current < 0)
  {
    SelectRow(0, 1, 1, 0);
    return;
  }
  const int target = std::clamp(current + delta, 0, numRows - 1);
  if (target == current)
    return;
  // The old row is deselected without a report, so the screen gets a single callback, for the new
  // row. A move that is clamped back to the same row has already returned and reports nothing.
  SelectRow(current, 0, 0, 0);
  SelectRow(target, 1, 1, 0);
}

char MWinTabPanel::HandleKeyDown(int key)
{
  if (!setUp || !visible || !focused)
    return 0;
  switch (key)
  {
  case MWIN_KEY_PAGE_UP: MoveBy(-rowsPerPage); return 1;
  case MWIN_KEY_PAGE_DOWN: MoveBy(rowsPerPage); return 1;
  case MWIN_KEY_UP: MoveBy(-1); return 1;
  case MWIN_KEY_DOWN: MoveBy(1); return 1;
  default: return keyCallback ? keyCallback(key, this) : 0;
  }
}

char MWinTabPanel::HandleMouseWheel(int steps)
{
  if (scrollbar && scrollbar->HandleMouseWheel(steps))
  {
    UpdateRowsArea();
    return 1;
  }
  // Only the sign of steps counts here, so a larger step still moves one row, upwards when
  // positive. Unlike MoveBy, the wheel does not start a selection when there is none.
  if (!scrolling && rowsSelectable && selectionMode == 0 && GetFirstSelectedRow() >= 0 && steps != 0)
  {
    const int current = GetFirstSelectedRow();
    const int target = std::clamp(current + (steps > 0 ? -1 : 1), 0, numRows - 1);
    if (target != current)
    {
      SelectRow(current, 0, 0, 0);
      SelectRow(target, 1, 1, 0);
    }
  }
  return 1;
}

char MWinTabPanel::ProcessControllerInput(const _MWinControllerInputData* data)
{
  if (!data || !data->pressed)
    return 0;
  static const struct
  {
    int kind, key;
  } kMap[] = {{0, MWIN_KEY_DOWN}, {1, MWIN_KEY_UP},       {2, MWIN_KEY_UP},         {8, MWIN_KEY_UP},
              {9, MWIN_KEY_DOWN}, {10, MWIN_KEY_PAGE_UP}, {11, MWIN_KEY_PAGE_DOWN}};
  for (const auto& m : kMap)
    if (m.kind == data->kind)
    {
      // Controller input shares the key path. A mapped kind counts as handled even when
      // HandleKeyDown declines it, for instance because the panel has no focus.
      HandleKeyDown(m.key);
      return 1;
    }
  return 0;
}

char MWinTabPanel::HandleControllerRightStickInput(const _Vector2d* stick)
{
  if (!scrollbar || !stick || std::fabs(stick->y) < 0.1f)
    return 0;
  // Stick deflections under 0.1 are ignored above. The rest is scaled by the frame time so that
  // scrolling speed does not depend on the frame rate.
  scrollbar->MoveBy(double(stick->y) * EngMainFrameTime, 1);
  UpdateRowsArea();
  return 1;
}

char MWinTabPanel::IsCapturingInput() { return scrollbar ? scrollbar->IsCapturingInput() : 0; }

void MWinTabPanel::GainFocus()
{
  MWinButton::GainFocus();
  if (scrollbar)
    scrollbar->GainFocus();
}

void MWinTabPanel::LoseFocus()
{
  MWinButton::LoseFocus();
  if (scrollbar)
    scrollbar->LoseFocus();
}
