// MWinTabPanel.h - the table widget (button kind 15): rows of cells in columns, an optional heading
// with a sort arrow, selectable rows and its own vertical scroll bar when the rows do not fit.
//
// The panel holds no cell data: a text callback supplies every cell (row -1 = the heading), two more may
// give a cell's colour and scale. The panel never sorts either: it keeps the sort state the heading
// clicks change, and the screen orders its rows by it. Drawing is in MWinTabPanelDraw.cpp.
//
// Sections: set-up and contents, selection and queries, sort and scrolling, layout, input, drawing.
#pragma once

#include "MWinButton.h"

#include <vector>

class MWinTabPanel;
class MWinVertScrollbar;

typedef const char* (*MWinTabPanelTextCallback)(int row, int column, MWinTabPanel* panel);
typedef const _ColourRGBA* (*MWinTabPanelColourCallback)(int row, int column, MWinTabPanel* panel);
// Two floats x, y; null = scale 1.
typedef const float* (*MWinTabPanelScaleCallback)(int row, int column, MWinTabPanel* panel);

struct _MWinTabPanelPreferences
{
  char headingShown, alternateRows, fillEmptyRows, rowsSelectable, selectionMode, sortByHeading;
  float headingHeight;
};

// Negative fields leave their setting unchanged.
struct _MWinTabPanelRenderPreferences2
{
  char drawButtonBack;
  float margin, verticalMargin, headingTop, textIndent;
  char drawColumnDividers;
  float dividerTopInset, dividerBottomInset;
  char drawRowBacks;
  float rowBackAlpha;
  char drawHeadingBack;
  float headingBackAlpha;
};

struct _MWinTabPanelColumn
{
  unsigned char percentage = 0;  // 0 = share the rest
  float width = 0;               // computed, 640 by 480 units
  float x = 0;                   // computed, from the table's left edge
  int align = -1;                // -1 = the button's alignment
  char hasScale = 0;
  float scaleX = 1, scaleY = 1;
  char hasColour = 0;
  float red = 1, green = 1, blue = 1, alpha = 1;
  char hidden = 0;
};

// The sort state GetSortInfo points at.
struct _MWinTabPanelSortInfo
{
  int column = -1;
  char direction = 0;
  int previousColumn = -1;
  char previousDirection = 0;
};

class MWinTabPanel : public MWinButton
{
public:
  // Kind 15 with an empty text and the defaults; the scroll bar is made when the root has textures.
  MWinTabPanel(MWin* mwin, const char* id, MWinGroup* group, const char* texButId, float x, float y, float w, float h);
  ~MWinTabPanel() override;

  // ---- Set-up and contents ---------------------------------------------------------------------------
  // rowsPerPage: above 0 fixed, -2 compact, -3 very compact, else automatic. A null callback keeps the
  // previous one.
  char SetEntryCallback(int rows, int columns, int rowsPerPage, MWinTabPanelTextCallback callback);
  // Only after SetEntryCallback (NSTP). Keeps the scroll position.
  char SetNumRows(int rows);
  void RemoveAllRows();
  void RemoveAllColumns();
  void Clear();
  void SetColumnWidthPercentage(int column, int percentage);
  void SetColumnTextAlign(int column, int align);
  void HideColumn(int column, char hide);
  void SetColumnTextStyle(int column, const _Vector2d* scale, const _ColourRGBA* colour);
  void SetColumnTextStyleValues(int column, float scaleX, float scaleY, float red, float green, float blue,
                                float alpha);
  void SetCellColourCallback(MWinTabPanelColourCallback callback) { colourCallback = callback; }
  void SetCellFormatCallback(MWinTabPanelScaleCallback callback) { scaleCallback = callback; }
  void SetPreferences(const _MWinTabPanelPreferences* prefs);
  void SetPreferencesValues(char headingShown, char alternateRows, char fillEmptyRows, char rowsSelectable,
                            char selectionMode, char sortByHeading, float headingHeight);
  void SetRenderPreferences(const _MWinTabPanelRenderPreferences2* prefs);
  void SetRenderPreferencesValues(char drawButtonBack, float margin, float verticalMargin, float headingTop,
                                  float textIndent, char drawColumnDividers, float dividerTopInset,
                                  float dividerBottomInset, char drawRowBacks, float rowBackAlpha,
                                  char drawHeadingBack, float headingBackAlpha);
  // Negative values keep their component (red, green, blue keep together).
  void SetDefaultTextStyle(float scaleX, float scaleY, float red, float green, float blue, float alpha);
  void SetRowsSelectable(char on) { rowsSelectable = on; }
  // A change deselects every row.
  void SetSelectionMode(char mode);

  // ---- Selection and queries ---------------------------------------------------------------------------
  // select > 0 selects, 0 deselects, < 0 toggles; scrolls the row into view; reports when call is set.
  char SelectRow(int row, char select, char call, char cause);
  void DeselectAllRows();
  bool IsRowSelected(int row) const { return row >= 0 && row < numRows && selected[row] != 0; }
  int GetFirstSelectedRow() const;
  int GetNthSelectedRow(int n) const;
  int GetNumSelectedRows() const;
  int GetNumRows() const { return numRows; }
  int GetNumColumns() const { return numColumns; }
  int GetRowsPerPage() const { return rowsPerPage; }
  int GetFirstDisplayedRow() const;
  int GetLastDisplayedRow() const;
  int GetNumDisplayedRows() const;
  int GetNthDisplayedRow(int n) const { return GetFirstDisplayedRow() + n; }
  char GetRowDimension(int row, int column, _Dimension* out) const;
  char GetNthDisplayedRowDimensionForColumn(int n, int column, _Dimension* out) const;
  const _MWinTabPanelColumn* GetColumn(int column) const
  {
    return column >= 0 && column < numColumns ? &columns[column] : nullptr;
  }
  const _Dimension& GetRowsArea() const { return rowsArea; }
  float GetRowHeight() const { return rowHeight; }
  float GetHeadingHeight() const { return headingHeight; }
  bool IsSetUp() const { return setUp != 0; }

  // ---- Sort and scrolling ----------------------------------------------------------------------------
  _MWinTabPanelSortInfo* GetSortInfo() { return &sort; }
  // A negative column clears the sort; remember keeps the old column as the second key.
  void SetSortInfo(int column, char direction, char remember);
  void ScrollToRow(int row);
  void SetFirstDisplayedRow(int row);
  void ScrollToEnd();
  float GetScrollPos() const { return scroll; }
  void CropToTableRowsArea(char withHeading);
  char HasScrollbar(char vertical) const { return vertical == 1 && scrollbar != nullptr; }
  MWinVertScrollbar* GetScrollbar() const { return scrollbar; }
  bool IsScrolling() const { return scrolling != 0; }

  // ---- Drawing (MWinTabPanelDraw.cpp) ------------------------------------------------------------------
  void RenderBack(int state);
  void RenderText(int state);

  // ---- Virtual operations ------------------------------------------------------------------------------
  char CreateGraphics() override;
  void DimensionChanged() override;
  void Render() override;
  char HandleMouseButton(int button, char down, int unused) override;
  char HandleDoubleClick(int button) override;
  void CancelPress() override;
  char HandleMouseMove() override;
  char HandleMouseWheel(int steps) override;
  char HandleKeyDown(int key) override;
  char ProcessControllerInput(const _MWinControllerInputData* data) override;
  char HandleControllerRightStickInput(const _Vector2d* stick) override;
  char IsCapturingInput() override;
  void GainFocus() override;
  void LoseFocus() override;

private:
  void ComputeRowsPerPage();
  void UpdateRowsArea();
  void ComputeColumnWidths();
  void Relayout();
  float ScrollbarWidth() const;
  MWinVertScrollbar* MakeScrollbar();
  void DeleteScrollbar();
  void Report(int row, char headingClicked, char cause);
  // Moves the single selection by delta rows (mode 0), or scrolls when scrolling.
  void MoveBy(int delta);
  void ScrollBy(int delta);

  std::vector<_MWinTabPanelColumn> columns;
  std::vector<unsigned char> selected;
  int numColumns = 0, numRows = 0, rowsPerPage = 0;
  char rowsPerPageMode = 1;
  char headingShown = 0;
  float headingScaleX = 1, headingScaleY = 1;
  _ColourRGBA headingColour = {1, 1, 1, 1};
  char rowsSelectable = 1, selectionMode = 0, sortByHeading = 1, equalWidths = 1, dividedRows = 1,
       alternateRows = 1, fillEmptyRows = 1, drawButtonBack = 1;
  float margin = 2, verticalMargin = 2, headingTop = 0, textIndent = 2;
  char drawHeadingBack = 1;
  float headingBackAlpha = 1;
  char drawRowBacks = 1;
  char drawColumnDividers = 1;
  float dividerTopInset = 0, dividerBottomInset = 0, dividerWidth = 0;
  float rowBackAlpha = 0.75f;
  _MWinTabPanelSortInfo sort;
  MWinTabPanelTextCallback textCallback = nullptr;
  MWinTabPanelColourCallback colourCallback = nullptr;
  MWinTabPanelScaleCallback scaleCallback = nullptr;
  float scroll = 0;
  float rowHeight = 0, headingHeight = 0;
  _Dimension rowsArea = {0, 0, 0, 0};
  char scrolling = 0;
  char setUp = 0;
  MWinVertScrollbar* scrollbar = nullptr;
};

// Makes a tab panel in the window's current group (the window's AddTabPanel). Null on failure.
MWinTabPanel* MWinAddTabPanel(MWinWindow* window, const char* id, const char* texButId, float x, float y, float w,
                              float h);
