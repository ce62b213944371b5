// MWinTabPanelDraw.cpp - how the tab panel draws itself: button background, heading with its sort arrow,
// row backgrounds, column dividers, cell texts, the extra drawing and the scroll bar.
#include "MWinTabPanel.h"

#include "EngFont.h"
#include "MWin.h"
#include "MWinDraw.h"
#include "MWinTextures.h"
#include "MWinVertScrollbar.h"
#include "MWinWindow.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Paints the panel from back to front under a crop that TurnOnCrop sets up and TurnOffCrop ends.
// RenderBack lays down the heading, rows and dividers, then RenderText asks the callbacks for the
// texts that go over them. Both place row r at (r - scroll) * rowHeight below the top of rowsArea,
// so a change to that formula has to be made in the two together. Code that narrows the crop sets
// it back to drawRect afterwards, because the next step relies on it.
void MWinTabPanel::Render()
{
  if (!onScreen || !visible || (multiplierMode && multiplier.alpha == 0.0f))
    return;
  // When this fails the method leaves without calling TurnOffCrop; past this point each path has
  // to reach the call at the end.
  if (!TurnOnCrop())
    return;
  const int state = GetTextureState();
  if (drawButtonBack)
    DrawBack(state, &screenRect);
  RenderBack(state);
  RenderText(state);
  if (extraRender)
    extraRender(this, &screenRect, state, extraRenderValue, extraRenderContext);
  if (scrollbar)
  {
    // The bar gets the window's dimension as its crop instead of the panel's, so a bar lying
    // outside drawRect is not cut off with the rows.
    if (mwin->IsCropOn())
      MWinCropOn(*window->GetDimensionP());
    scrollbar->Render();
    if (mwin->IsCropOn())
      MWinCropOff();
  }
  TurnOffCrop();
}

void MWinTabPanel::RenderBack(int)
{
  MWinTextures* textures = mwin->GetTextures();
  auto drawStd = [&](int standard, int state, float x, float y, float w, float h, const _ColourRGBA* colour) {
    // A negative index means that no texture button is assigned to this standard number; the piece
    // is then left out without an error.
    const int index = textures->GetStandardTexButNum(standard);
    if (index >= 0)
      textures->DrawTexBut(index, state, x, y, w, h, colour);
  };
  const float bx = screenRect.x, by = screenRect.y, bw = screenRect.width, bh = screenRect.height;

  // Heading.
  if (headingShown)
  {
    CropToTableRowsArea(1);
    if (drawHeadingBack)
    {
      const _ColourRGBA colour = {1, 1, 1, headingBackAlpha};
      drawStd(MWIN_STD_TEX_TABPANEL_HEADING, enabled ? MWIN_TEXSTATE_NORMAL : MWIN_TEXSTATE_DISABLED, bx + margin,
              by + headingTop, bw - 2.0f * margin, headingHeight, &colour);
    }
    if (sort.column >= 0 && sort.column < numColumns)
    {
      // The arrow is a square a third of the heading's height, ending at the sorted column's right
      // edge. With bx 100, margin 4, widths 50 and 70, column 1 sorted and a heading height of 24,
      // right is 224 and the arrow covers x 216 to 224.
      const float s = headingHeight / 3.0f;
      float right = bx + margin;
      for (int c = 0; c <= sort.column; ++c)
        right += columns[c].width;
      drawStd(sort.direction == 0 ? MWIN_STD_TEX_DOWN_ARROW : MWIN_STD_TEX_UP_ARROW, MWIN_TEXSTATE_NORMAL, right - s,
              by + headingTop + headingHeight * 0.5f - s * 0.5f, s, s, nullptr);
    }
    if (mwin->IsCropOn())
      MWinCropOn(drawRect);
  }
  if (rowsPerPage <= 0)
  {
    DebugError(ENG_FN, "%s: NUM PER PAGE <= 0", id);
    return;
  }

  // Row backgrounds: one pass over the whole rows area, or one per column.
  if (rowHeight > 0.0f)
  {
    CropToTableRowsArea(0);
    const _ColourRGBA colour = {1, 1, 1, rowBackAlpha};
    // Only an alpha from 0 up to just below 1 tints the rows; 1, or a negative value, passes no
    // colour at all.
    const _ColourRGBA* tint = rowBackAlpha >= 0.0f && rowBackAlpha < 1.0f ? &colour : nullptr;
    // Without columns there must still be one pass, or the loop below would draw no row
    // backgrounds.
    const bool onePass = dividedRows || numColumns == 0;
    const int passes = onePass ? 1 : numColumns;
    float x = bx + margin;
    const int first = GetFirstDisplayedRow();
    for (int p = 0; p < passes; ++p)
    {
      const float w = onePass ? rowsArea.width : columns[p].width;
      if (w <= 0.0f)
        continue;
      // The <= takes one row more than a page, for the row that scrolling brings partly into view:
      // with first 3 and 10 per page, rows 3 to 13.
      for (int r = first; r <= first + rowsPerPage; ++r)
      {
        // scroll counts rows, not screen units. With scroll 2.5 and a row height of 20, row 2
        // starts 10 above rowsArea and row 3 starts 10 below its top.
        const float y = (float(r) - scroll) * rowHeight + rowsArea.y;
        const bool inside = r < numRows;
        if (!inside && !fillEmptyRows)
          continue;
        // r may lie past the last row here, so inside has to be tested before selected is indexed.
        if (inside && selected[r])
          drawStd(MWIN_STD_TEX_TABPANEL_ROW_SEL, MWIN_TEXSTATE_NORMAL, x, y, w, rowHeight, tint);
        else if (drawRowBacks)
          drawStd(!inside                     ? MWIN_STD_TEX_TABPANEL_ROW_EMPTY
                  : (alternateRows && (r & 1)) ? MWIN_STD_TEX_TABPANEL_ROW_BACK2
                                               : MWIN_STD_TEX_TABPANEL_ROW_BACK1,
                  MWIN_TEXSTATE_NORMAL, x, y, w, rowHeight, tint);
      }
      x += w;
    }
    if (mwin->IsCropOn())
      MWinCropOn(drawRect);
  }

  // Column dividers.
  if (drawColumnDividers && dividedRows && numColumns >= 2 && dividerWidth > 0.0f)
  {
    const _ColourRGBA colour = {1, 1, 1, 0.5f};
    float y, h;
    if (fillEmptyRows)
    {
      // One divider runs through heading and rows. With bh 200, headingTop 4, verticalMargin 6 and
      // insets 2 and 3, the steps below give y = by + 6 and h = 185, ending 9 above the panel's
      // bottom.
      y = by + dividerTopInset;
      h = bh;
    }
    else
    {
      // The heading piece, not cropped.
      const float hh = headingHeight - dividerTopInset + dividerBottomInset;
      float x = bx + margin;
      for (int c = 0; c + 1 < numColumns && hh > 0.0f; ++c)
      {
        x += columns[c].width;
        if (columns[c].width > 0.0f)
          drawStd(MWIN_STD_TEX_TABPANEL_VERT_DIV, MWIN_TEXSTATE_NORMAL, x, by + dividerTopInset, dividerWidth, hh,
                  &colour);
      }
      // This piece moves with the rows and is as long as the rows together, so it does not run on
      // through empty space below the last one.
      y = by + headingHeight - scroll * rowHeight;
      h = float(numRows) * rowHeight;
    }
    if (headingShown)
    {
      y += headingTop;
      h -= headingTop + verticalMargin;
    }
    else
    {
      y += verticalMargin;
      h -= 2.0f * verticalMargin;
    }
    h -= dividerTopInset + dividerBottomInset;
    CropToTableRowsArea(fillEmptyRows ? 1 : 0);
    float x = bx + margin;
    for (int c = 0; c + 1 < numColumns && h > 0.0f; ++c)
    {
      x += columns[c].width;
      if (columns[c].width > 0.0f)
        drawStd(MWIN_STD_TEX_TABPANEL_VERT_DIV, MWIN_TEXSTATE_NORMAL, x, y, dividerWidth, h, &colour);
    }
    if (mwin->IsCropOn())
      MWinCropOn(drawRect);
  }
}

void MWinTabPanel::RenderText(int)
{
  EngFont* font = GetFont();
  const _MWinLayoutSettings* layout = GetLayoutSettings();
  if (!font || !layout)
    return;
  if (rowsPerPage < 1)
  {
    DebugError(ENG_FN, "%s: NUM PER PAGE <= 0", id);
    return;
  }
  if ((numColumns == 0 && numRows == 0 && !headingShown) || rowHeight <= 0.0f || !textCallback)
    return;
  // Cells change the font's scale and colour, so both are kept here and put back at the end for
  // whoever uses the font next.
  _Vector2d savedScale;
  _ColourRGBA savedColour;
  font->GetScale(&savedScale);
  font->GetColour(&savedColour);
  PrepareFont(font);
  _Vector2d baseScale;
  _ColourRGBA baseColour;
  font->GetScale(&baseScale);
  font->GetColour(&baseColour);
  const float inset = textIndent + layout->panelTextMargin;

  auto drawCell = [&](int row, int c, const _Dimension& cell, float sx, float sy, const _ColourRGBA& colour) {
    // Row -1 asks for a heading text. An empty answer leaves before the font or the crop is
    // touched.
    const char* text = textCallback(row, c, this);
    if (!text || !text[0])
      return;
    font->SetScale(sx, sy);
    font->SetColour(&colour);
    if (mwin->IsCropOn())
      MWinCropOn(cell);
    const int align = columns[c].align >= 0 ? columns[c].align : textAlign;
    if (!strchr(text, '\n'))
    {
      mwin->DrawTextInArea(fontNum, align, inset, cell.x, cell.y, cell.width, cell.height, nullptr, text, 0, 0,
                           shrinkToFit);
      return;
    }
    // A text of several lines ("\n" between them) shares the cell's height, one line under the other.
    std::vector<std::string> lines;
    // Empty lines count too: "A\n\nB" gives three, so a cell 30 high is split into lines of 10.
    // There is at least one line, which the division below needs.
    for (const char* start = text;;)
    {
      const char* end = strchr(start, '\n');
      lines.emplace_back(start, end ? size_t(end - start) : strlen(start));
      if (!end)
        break;
      start = end + 1;
    }
    const float lineHeight = cell.height / float(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
      mwin->DrawTextInArea(fontNum, align, inset, cell.x, cell.y + lineHeight * float(i), cell.width, lineHeight,
                           nullptr, lines[i].c_str(), 0, 0, shrinkToFit);
  };

  // Heading texts.
  if (headingShown)
  {
    for (int c = 0; c < numColumns; ++c)
    {
      const _MWinTabPanelColumn& col = columns[c];
      if (col.width <= 0.0f)
        continue;
      float sx = baseScale.x, sy = baseScale.y;
      if (scaleCallback)
        if (const float* s = scaleCallback(-1, c, this))
        {
          sx *= s[0];
          sy *= s[1];
        }
      sx *= headingScaleX;
      sy *= headingScaleY;
      _ColourRGBA colour = {headingColour.red * baseColour.red, headingColour.green * baseColour.green,
                            headingColour.blue * baseColour.blue, headingColour.alpha * baseColour.alpha};
      // A colour from the callback replaces the heading colour outright; in the rows below it
      // replaces only the base colour and is still multiplied by the column's.
      if (colourCallback)
        if (const _ColourRGBA* own = colourCallback(-1, c, this))
          colour = *own;
      // The sorted column's heading keeps clear of its arrow at the right-hand end.
      const float arrow = c == sort.column ? headingHeight / 3.0f : 0.0f;
      drawCell(-1, c, {screenRect.x + margin + col.x, screenRect.y + headingTop, col.width - arrow, headingHeight}, sx,
               sy, colour);
    }
  }

  // Row texts: one page plus the partly scrolled row.
  const int first = GetFirstDisplayedRow(), last = GetLastDisplayedRow() + 1;
  for (int c = 0; c < numColumns && numRows > 0; ++c)
  {
    const _MWinTabPanelColumn& col = columns[c];
    if (col.width <= 0.0f)
      continue;
    for (int r = first; r <= last; ++r)
    {
      const float y = (float(r) - scroll) * rowHeight + rowsArea.y;
      // Rows starting above 0 or not ending before 640 are skipped whole, before their callbacks
      // are asked. The last test is needed because the loop runs one row past the page.
      if (y < 0.0f || y >= 640.0f - rowHeight || r >= numRows)
        continue;
      float sx = baseScale.x, sy = baseScale.y;
      if (scaleCallback)
        if (const float* s = scaleCallback(r, c, this))
        {
          sx *= s[0];
          sy *= s[1];
        }
      if (col.hasScale)
      {
        sx *= col.scaleX;
        sy *= col.scaleY;
      }
      const _ColourRGBA* own = colourCallback ? colourCallback(r, c, this) : nullptr;
      _ColourRGBA colour = own ? *own : baseColour;
      if (col.hasColour)
        colour = {colour.red * col.red, colour.green * col.green, colour.blue * col.blue, colour.alpha * col.alpha};
      // drawCell crops to the cell it is given, which replaces the rows area's crop, so the cell
      // is cut to its visible part here. With rowsArea from 100 to 300 and rows of 20, a row at 90
      // becomes a cell at 100 of height 10, and one at 290 keeps its top and also gets height 10.
      const float top = std::max(y, rowsArea.y);
      const float below = std::max(0.0f, y + rowHeight - (rowsArea.y + rowsArea.height));
      drawCell(r, c, {screenRect.x + margin + col.x, top, col.width, rowHeight - below - (top - y)}, sx, sy, colour);
    }
  }
  if (mwin->IsCropOn())
    MWinCropOn(drawRect);
  font->SetScale(&savedScale);
  font->SetColour(&savedColour);
}
