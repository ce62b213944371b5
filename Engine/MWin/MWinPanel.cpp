// MWinPanel.cpp - the panel: a rectangle showing a page of entry rows with a vertical scroll bar on the
// right when there are more entries than rows. One entry is selected (or several in multi-selection,
// by Shift ranges and Ctrl toggles); a click releases onto a row to select it, Enter or a double click
// activates it, and typing a letter jumps to the next entry beginning with it.
//
//   1. Entries, rows and geometry
//   2. Selection
//   3. Input
//   4. Drawing
#include "MWinButton.h"

#include "EngFont.h"
#include "EngWindow.h"
#include "MWin.h"
#include "MWinDraw.h"
#include "MWinTextures.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace
{
constexpr int kKeepMode = -99;  // PanelUpdateNumPerPageVar: keep the rows-per-page mode
}  // namespace

// ================================================================================================
// 1. Entries, rows and geometry
// ================================================================================================
const char* MWinButton::PanelGetEntryText(int entry)
{
  return EntryText(entry, panel.count, panel.fill, panel.texts, 0);
}

// Exactly one of fill and texts_ is given by the two callers below. The selection and scroll start
// over, since both are entry numbers that mean nothing in the new list.
void MWinButton::PanelSetSource(int count, int perPage, MWinFillCallback fill, const char** texts_)
{
  panel.selected = panel.allowNoSelection ? -1 : 0;
  panel.rangeAnchor = 0;
  panel.count = count;
  // This already runs PanelRecalc, but with the scroll of the old entries. The thumb position
  // depends on the scroll, so PanelRecalc runs again below once the scroll is 0.
  PanelUpdateNumPerPageVar(perPage);
  panel.texts = panel.ownTexts.Copy(count, texts_);
  panel.fill = fill;
  if (panel.multi)
    panel.flags.assign(size_t(count), 0);
  SetTextLanguageToken(nullptr);
  panel.scroll = 0;
  PanelRecalc();
  active = 1;
  RequestRender();
}

void MWinButton::PanelSetStrings(int count, int perPage, const char** texts_)
{
  // Flags and colours are matched to entries by index, so those of the old list must not carry
  // over to the new one.
  panel.flags.clear();
  panel.colours.clear();
  if (!EntrySourceOk(ENG_FN, count, 0, true, texts_ != nullptr, "strings"))
    return;
  PanelSetSource(count, perPage, nullptr, texts_);
}

void MWinButton::PanelSetStringsCallback(int count, int perPage, MWinFillCallback fill, void* user)
{
  panel.flags.clear();
  panel.colours.clear();
  // A null user keeps the fill data set earlier.
  if (user)
    fillData = user;
  if (!EntrySourceOk(ENG_FN, count, 0, true, fill != nullptr, "callback entry"))
    return;
  PanelSetSource(count, perPage, fill, nullptr);
}

void MWinButton::PanelClear()
{
  panel.flags.clear();
  panel.colours.clear();
  // Selection 0 with a count of 0 still reads as nothing selected, because PanelGetNumSelected and
  // PanelGetNthSelected compare it with the count.
  panel.selected = panel.rangeAnchor = 0;
  panel.count = 0;
  panel.texts = nullptr;
  panel.fill = nullptr;
  PanelRecalc();
  RequestRender();
}

// A perPage of 1 or more fixes the number of rows. Zero or a negative value derives it from the
// panel's height, with -perPage kept as the mode so that kKeepMode can derive it again after a
// resize. With a height of 200 and a default button height of 20, -1 gives 10 rows, while -2 uses
// rows of 13.2 and gives 15.
void MWinButton::PanelUpdateNumPerPageVar(int perPage)
{
  const _MWinLayoutSettings* layout = GetLayoutSettings();
  if (!layout)
    return;
  // A fixed row count does not depend on the height, so just the geometry follows the new
  // rectangle.
  if (perPage == kKeepMode && panel.perPageMode == 0)
  {
    PanelRecalc();
    return;
  }
  if (perPage >= 1)
  {
    panel.perPage = perPage;
    panel.perPageMode = 0;
  }
  else
  {
    const float rowHeight = layout->defaultButtonHeight;
    if (rowHeight <= 0.0f)
    {
      DebugError(ENG_FN, "No default button height");
      return;
    }
    if (perPage != kKeepMode)
      panel.perPageMode = char(-perPage);
    const float height = panel.perPageMode == 2 ? rowHeight * 0.66f : rowHeight;
    // A panel lower than one row still shows one (no page of nothing).
    panel.perPage = std::max(1, int(screenRect.height / height));
  }
  PanelRecalc();
}

// Derives the geometry from the rectangle, rows per page, entry count and scroll, so it must run
// after a change to any of them. Without a scroll bar the bar, thumb and track fields keep their
// old values: test hasScrollBar before reading them.
void MWinButton::PanelRecalc()
{
  _MWinPanelGeometry& g = panel.geometry;
  const _MWinLayoutSettings* layout = GetLayoutSettings();
  const _Dimension& r = screenRect;
  const int n = panel.perPage, c = panel.count;
  // The rows share the height exactly, so a derived row count stretches them a little: 15 rows in
  // a height of 200 are 13.33 high each.
  g.rowHeight = n <= 0 ? r.height : r.height / float(n);
  if (layout && n < c && c > 1)
  {
    g.barWidth = layout->panelScrollWidth;
    g.barX = r.x + r.width - g.barWidth;
    g.barY = r.y;
    g.barHeight = r.height;
    g.textWidth = r.width - g.barWidth;
    g.thumbWidth = layout->vScrollWidth;
    g.thumbX = g.barX + (g.barWidth - g.thumbWidth) * 0.5f;
    g.trackTop = r.y + layout->vScrollTrackInset;
    g.trackBottom = r.y + r.height - layout->vScrollTrackInset;
    g.trackLength = g.trackBottom - g.trackTop;
    // The thumb takes the share of the track that a page takes of the entries. With a track of 180
    // and 10 rows of 40 entries it is 45 long; at the last scroll position, 30, it starts 135 down
    // the track and ends at its bottom.
    g.naturalThumbLength = g.trackLength * float(n) / float(c);
    g.thumbLength = std::max(g.naturalThumbLength, layout->panelScrollMinThumb);
    const float excess = layout->panelScrollMinThumb > g.naturalThumbLength
                           ? layout->panelScrollMinThumb - g.naturalThumbLength
                           : 0.0f;
    // The clamp is for the thumb alone; panel.scroll itself stays as it is.
    const float shown = std::min(std::max(panel.scroll, 0.0f), float(c - n));
    g.thumbY = shown * (g.trackLength - excess) / float(c) + g.trackTop;
    g.hasScrollBar = 1;
  }
  else
  {
    g.textWidth = r.width;
    g.hasScrollBar = 0;
  }
}

// Gives a half-open range, first to end - 1, of one page counted from the whole part of the
// scroll. At scroll 2.5 with 10 rows of 40 entries it is 2 to 11; entry 12, half in view at the
// bottom, is left out although it is drawn. Without rows it returns 0 and leaves the outputs
// untouched.
char MWinButton::PanelGetVisibleRange(int* first, int* end) const
{
  if (panel.perPage < 1)
    return 0;
  const int top = int(panel.scroll);
  const int f = std::max(0, std::min(top, panel.count));
  const int e = std::min(panel.count, std::max(0, panel.perPage + top));
  if (first)
    *first = f;
  if (end)
    *end = e;
  return 1;
}

int MWinButton::PanelGetNumVisible() const
{
  int first = 0, end = 0;
  return PanelGetVisibleRange(&first, &end) ? std::max(0, end - first) : 0;
}

// The row is counted from the first one in view, not from entry 0. A row equal to perPage is
// accepted, because a fractional scroll brings one more row partly into view. At scroll 2.5 and a
// row height of 20, row 0 starts 10 above the panel.
char MWinButton::PanelGetRowDimension(int row, _Dimension* out) const
{
  if (!out || row < 0 || row > panel.perPage)
    return 0;
  const _MWinPanelGeometry& g = panel.geometry;
  const float fraction = panel.scroll - std::floor(panel.scroll);
  *out = {screenRect.x, (float(row) - fraction) * g.rowHeight + screenRect.y, g.textWidth, g.rowHeight};
  return 1;
}

char MWinButton::PanelGetEntryDimension(int entry, _Dimension* out) const
{
  int first = 0, end = 0;
  if (!PanelGetVisibleRange(&first, &end) || entry < first || entry >= end)
    return 0;
  return PanelGetRowDimension(entry - int(panel.scroll), out);
}

// A scroll outside the entries is ignored, while one inside them but past the last page is pulled
// back: with 10 rows of 40 entries, 35 becomes 30 and 40 does nothing. The outer max gives 0 when
// there are fewer entries than rows.
void MWinButton::PanelSetScroll(float scroll)
{
  if (scroll < 0.0f || scroll >= float(panel.count))
    return;
  panel.scroll = std::max(0.0f, std::min(scroll, float(panel.count - panel.perPage)));
  PanelRecalc();
  RequestRender();
}

void MWinButton::PanelScrollToSelected()
{
  // Puts the selected entry in the middle of the page where the ends allow it: entry 20 with 10
  // rows of 40 scrolls to 15, entry 2 to 0.
  panel.scroll = float(std::max(0, std::min(panel.selected - panel.perPage / 2, panel.count - panel.perPage)));
  PanelRecalc();
  RequestRender();
}

// A negative component leaves that part of the entry's colour unchanged.
void MWinButton::PanelSetEntryColour(int entry, const _ColourRGBA* colour)
{
  if (entry < 0 || entry >= panel.count)
  {
    DebugError(ENG_FN, "Invalid entry num %d (%d)", entry, panel.count);
    return;
  }
  if (!colour)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  // The array is made on first use, filled with the text colour of that moment. From then on
  // PanelRenderText takes the colour of every entry from it, so a later change of the button's
  // text colour does not show.
  if (panel.colours.size() != size_t(panel.count))
    panel.colours.assign(size_t(panel.count), textColour);
  _ColourRGBA& c = panel.colours[size_t(entry)];
  if (colour->red >= 0.0f)
    c.red = colour->red;
  if (colour->green >= 0.0f)
    c.green = colour->green;
  if (colour->blue >= 0.0f)
    c.blue = colour->blue;
  if (colour->alpha >= 0.0f)
    c.alpha = colour->alpha;
  RequestRender();
}

void MWinButton::PanelSetExtraRenderCallback(MWinPanelRowCallback callback, void* context)
{
  panel.rowCallback = callback;
  panel.rowContext = context;
  RequestRender();
}

// ================================================================================================
// 2. Selection
// ================================================================================================
void MWinButton::PanelSetMultiSelection(char multi, char toggleMode)
{
  panel.multi = multi;
  panel.toggleMode = toggleMode;
  // Changing the mode drops earlier flags, but panel.selected stays.
  panel.flags.assign(multi ? size_t(panel.count) : 0, 0);
  RequestRender();
}

char MWinButton::PanelIsSelected(int entry) const
{
  // In single selection this is 0 even for the selected entry, so callers must compare with
  // panel.selected instead, as PanelRenderBack does.
  if (!panel.multi || entry < 0 || entry >= int(panel.flags.size()))
    return 0;
  return panel.flags[size_t(entry)];
}

void MWinButton::PanelSetSelected(int entry, char on)
{
  if (!panel.multi || entry < 0 || entry >= int(panel.flags.size()))
    return;
  // Flags hold exactly 0 or 1, since PanelGetNumSelected counts the ones. This changes the flag
  // alone: no scrolling, no callback, and the range anchor stays.
  panel.flags[size_t(entry)] = on ? 1 : 0;
  RequestRender();
}

int MWinButton::PanelGetNumSelected() const
{
  if (!panel.multi)
    return panel.selected >= 0 && panel.selected < panel.count ? 1 : 0;
  return int(std::count(panel.flags.begin(), panel.flags.end(), 1));
}

int MWinButton::PanelGetNthSelected(int n) const
{
  if (!panel.multi)
    return n == 0 && panel.selected >= 0 && panel.selected < panel.count ? panel.selected : -1;
  // n counts down on set flags only, as the decrement is skipped for clear ones. With flags 0 1 0
  // 1 and n = 1 the result is entry 3.
  for (size_t i = 0; i < panel.flags.size(); ++i)
    if (panel.flags[i] && n-- == 0)
      return int(i);
  return -1;
}

// Pointer, keys, type-ahead and a registered variable all select through here. A notify of 0 is
// silent, 1 reports a selection (panelEvent 0) and 2 an activation (panelEvent 1). A how of 2
// means arrow and page keys or a double click, 1 a pointer release, 0 the rest. The callback runs
// last and may remove this button, so callers must check that it still exists before touching it.
void MWinButton::PanelSetPos(int entry, char notify, char how)
{
  if (type != MWIN_BUTTON_PANEL)
  {
    DebugError(ENG_FN, "Button is not a panel");
    return;
  }
  const int c = panel.count, n = panel.perPage;
  if (c <= 0)
    return;
  if (!panel.allowNoSelection)
    entry = std::max(0, std::min(entry, c - 1));
  else if (entry < 0)
    entry = -1;
  else if (entry >= c)
    entry = c - 1;
  panel.selected = entry;
  if (panel.multi && panel.flags.size() == size_t(c) && entry >= 0)
  {
    const bool shift = IsKeyHeld(MWIN_KEY_SHIFT), ctrl = IsKeyHeld(MWIN_KEY_CONTROL);
    enum
    {
      kOnly,
      kToggle,
      kRange
    } action;
    // With how 2, Ctrl and the toggle mode are ignored, so moving by keys never toggles entries on
    // the way. Otherwise toggling wins over Shift.
    if (how == 2)
      action = shift ? kRange : kOnly;
    else if (ctrl || panel.toggleMode)
      action = kToggle;
    else
      action = shift ? kRange : kOnly;
    if (action == kOnly)
    {
      std::fill(panel.flags.begin(), panel.flags.end(), 0);
      panel.flags[size_t(entry)] = 1;
    }
    else if (action == kToggle)
      panel.flags[size_t(entry)] = !panel.flags[size_t(entry)];
    else if (entry != panel.rangeAnchor)
    {
      // A pointer range replaces the selection; a key range extends it.
      if (how != 2)
        std::fill(panel.flags.begin(), panel.flags.end(), 0);
      // The anchor is -1 after a move to no selection; the range then starts at entry 0.
      const int anchor = std::max(0, std::min(panel.rangeAnchor, c - 1));
      for (int i = std::min(entry, anchor); i <= std::max(entry, anchor); ++i)
        panel.flags[size_t(i)] = 1;
    }
  }
  // The anchor moves with every call, so the next range starts here. Shift+Down from 3 flags 3 and
  // 4, then 4 and 5; this is why a key range must add to the flags rather than replace them.
  panel.rangeAnchor = entry;
  // Scrolls no further than needed: entry 12 with 10 rows at scroll 0 gives scroll 3, which makes
  // it the last row. The comparison below uses the fractional scroll, so a first row that is
  // partly cut off is brought fully into view.
  if (entry >= 0 && entry >= int(panel.scroll) + n)
    panel.scroll = float(entry - n + 1);
  if (entry < panel.scroll)
    panel.scroll = float(std::max(entry, 0));
  PanelRecalc();
  WriteChoiceVariable(entry);
  RequestRender();
  if (notify == 0 || !HasCallback())
    return;
  _MWinButtonCallbackInfo info;
  FillCallbackInfo(&info);
  info.panelEvent = notify - 1;
  info.panelEntry = entry;
  info.panelHow = how;
  Notify(&info);
}

void MWinButton::PanelRegisterIntVariable(int* var, char notify)
{
  if (type != MWIN_BUTTON_PANEL)
  {
    DebugError(ENG_FN, "Button is not a panel");
    return;
  }
  RegisterIntVariable(var, 1);
  // The variable's present value becomes the selection. PanelSetPos does nothing on an empty panel
  // and setting the entries resets the selection, so the entries must be set before the variable
  // is registered.
  if (var)
    PanelSetPos(*var, notify, 0);
}

// ================================================================================================
// 3. Input
// ================================================================================================
char MWinButton::PanelHandleMouseButton(char down)
{
  const _MWinPanelGeometry& g = panel.geometry;
  const _Dimension& r = screenRect;
  const float px = mwin->GetPointerX(), py = mwin->GetPointerY();
  const int c = panel.count, n = panel.perPage;
  const bool inside = px >= r.x && px <= r.x + r.width && py >= r.y && py <= r.y + r.height;
  if (g.hasScrollBar && px >= g.barX && inside)
  {
    // The bar acts on the press; a release over it just ends a drag.
    if (!down)
    {
      captureState = 0;
      return 1;
    }
    if (py >= g.thumbY && py <= g.thumbY + g.thumbLength)
    {
      const float shown = std::min(std::max(panel.scroll, 0.0f), float(c - n));
      // PanelHandleMouseMove turns the pointer back into a scroll with the inverse of this
      // formula. Both must use the same scale, c - n + 1 steps over the free track, or the panel
      // would jump at the first move of a drag.
      const float thumbPos = shown * (g.trackLength - g.thumbLength) / float(c - n + 1) + g.trackTop;
      captureState = 1;
      dragAnchor = py - thumbPos - g.thumbLength * 0.5f;
      MWinPlaySound(MWIN_SOUND_SELECT);
      return 1;
    }
    // The track scrolls by a page toward the pointer.
    const float page = py < g.thumbY ? -float(n) : float(n);
    panel.scroll = std::max(0.0f, std::min(panel.scroll + page, float(c - n)));
    MWinPlaySound(MWIN_SOUND_SELECT);
    PanelRecalc();
    RequestRender();
    return 1;
  }
  if (down)
    return 1;
  // The release that ends a thumb drag selects nothing.
  if (captureState)
  {
    captureState = 0;
    return 1;
  }
  if (g.rowHeight <= 0.0f)
    return 1;
  // The fraction of the scroll is added before rounding down, to match the rows as drawn. At
  // scroll 2.5 and a row height of 20, a release 35 below the top gives 1.75 + 2.5 = 4.25, entry
  // 4. A release below the last entry selects nothing.
  const int row = int((py - r.y) / g.rowHeight + panel.scroll);
  if (row >= 0 && row < c)
  {
    MWinPlaySound(MWIN_SOUND_SELECT);
    PanelSetPos(row, 1, 1);
  }
  return 1;
}

char MWinButton::PanelHandleMouseMove()
{
  if (captureState != 1)
    return 0;
  const _MWinPanelGeometry& g = panel.geometry;
  // The entries may change during a drag so that the bar goes away; its geometry is then out of
  // date and the drag ends.
  if (!g.hasScrollBar)
  {
    captureState = 0;
    return 0;
  }
  const int c = panel.count, n = panel.perPage;
  const float room = g.trackLength - g.thumbLength;
  float scroll = 0.0f;
  // With a track of 180, a thumb of 45 and 10 rows of 40 entries, moving 13.5 down scrolls by 13.5
  // * 31 / 135 = 3.1 entries. A thumb that fills the track leaves no room to divide by and gives
  // 0.
  if (room > 0.0f)
    scroll = ((mwin->GetPointerY() - dragAnchor) - g.thumbLength * 0.5f - g.trackTop) * float(c - n + 1) / room;
  panel.scroll = std::max(0.0f, std::min(scroll, float(c - n)));
  PanelRecalc();
  RequestRender();
  return 1;
}

char MWinButton::PanelHandleWheel(int steps)
{
  // A positive step moves one entry toward the top. The outer max comes last, so a panel with
  // fewer entries than rows stays at 0.
  panel.scroll = std::max(0.0f, std::min(panel.scroll - float(steps), float(panel.count - panel.perPage)));
  PanelRecalc();
  RequestRender();
  return 1;
}

char MWinButton::PanelHandleDoubleClick()
{
  PanelRecalc();
  // The callback may close the window that holds this panel, as the popup list does on an
  // activation. The ids are therefore recorded before PanelSetPos and checked after it.
  IdRecord record;
  CaptureIds(&record);
  MWin::DispatchGuard guard(mwin);
  // Passing how 2 keeps a held Ctrl or the toggle mode from toggling the entry again.
  PanelSetPos(panel.selected, 2, 2);
  if (StillExists(record))
    MWinPlaySound(MWIN_SOUND_SELECT);
  return 1;
}

char MWinButton::PanelHandleKeyDown(int key)
{
  FillStillExistsCheckInfo(1);
  IdRecord record;
  CaptureIds(&record);
  MWin::DispatchGuard guard(mwin);
  const int sel = panel.selected, c = panel.count, n = panel.perPage;
  switch (key)
  {
  case MWIN_KEY_ENTER: PanelSetPos(sel, 2, 0); break;
  case kKeyPageUp:
    if (sel > 0)
      PanelSetPos(sel - n, 1, 2);
    break;
  case kKeyPageDown:
    // Paging past the end is left to PanelSetPos: from 35 of 40 entries with 10 rows, 45 becomes
    // 39. On the last entry nothing moves, yet the key still counts as handled.
    if (sel < c - 1)
      PanelSetPos(sel + n, 1, 2);
    break;
  case kKeyUp:
    if (sel > 0)
      PanelSetPos(sel - 1, 1, 2);
    break;
  case kKeyDown:
    if (sel < c - 1)
      PanelSetPos(sel + 1, 1, 2);
    break;
  default:
  {
    // Returning 0 reports the key as not handled.
    if (panel.multi || c <= 0)
      return 0;
    // Type-ahead: the next entry after the selected one beginning with the key's character (letters
    // without case: key codes of letters are the capitals).
    int hit = -1;
    // Starts after the selected entry, wraps around and stops before reaching it again: with 5
    // entries and 3 selected it tries 4, 0, 1, 2. With no selection it tries all of them from 0,
    // hence the extra step.
    for (int step = 1; step < c + (sel < 0 ? 1 : 0) && hit < 0; ++step)
    {
      const int entry = ((sel < 0 ? -1 : sel) + step) % c;
      // An empty text gives a zero first character and never matches.
      const unsigned char first = (unsigned char)PanelGetEntryText(entry)[0];
      if (first && (first == key || (std::isalpha(first) && std::toupper(first) == key)))
        hit = entry;
    }
    if (hit < 0)
      return 0;
    PanelSetPos(hit, 1, 0);
    if (StillExists(record))
      PanelScrollToSelected();
    break;
  }
  }
  if (StillExists(record))
    MWinPlaySound(MWIN_SOUND_SELECT);
  return 1;
}

// ================================================================================================
// 4. Drawing
// ================================================================================================
void MWinButton::PanelRenderBack(int state)
{
  const _MWinGeneralSettings& s = mwin->GetGeneralSettings();
  if (s.panelBackground)
  {
    // The panel's background follows the button's state only with panelState set; otherwise
    // panelHover picks one fixed look. Being disabled overrides both.
    int backState = s.panelState ? state : s.panelHover ? MWIN_TEXSTATE_MOUSE_OVER : MWIN_TEXSTATE_NORMAL;
    if (!enabled)
      backState = MWIN_TEXSTATE_DISABLED;
    DrawBack(backState, &screenRect);
  }
  const int n = panel.perPage, c = panel.count;
  if (n < 1)
  {
    DebugError(ENG_FN, "%s: NUM PER PAGE <= 0", id);
    return;
  }
  const _MWinPanelGeometry& g = panel.geometry;
  const int first = int(panel.scroll);
  const float fraction = panel.scroll - float(first);
  const int lastWithEntry = std::min(c, first + n + 1);
  // One row more than a page is drawn, because a fractional scroll cuts the first and the last
  // row: scroll 2.5 with 10 rows shows entries 2 to 12.
  for (int i = std::max(0, first); i <= first + n; ++i)
  {
    const bool hasEntry = i < lastWithEntry;
    const bool selected = hasEntry && (panel.multi ? PanelIsSelected(i) != 0 : i == panel.selected);
    // Rows without an entry are drawn only when there is no panel background and panelState is
    // set.
    if (!hasEntry && (s.panelBackground || !s.panelState))
      continue;
    if (s.panelBackground && !enabled)
      continue;
    int rowState;
    // In a focused panel every entry is highlighted and the selected one looks pressed. Otherwise
    // the selection shows only with showSelection.
    if (s.panelState && focused)
      rowState = hasEntry ? (selected ? MWIN_TEXSTATE_PRESSED : MWIN_TEXSTATE_MOUSE_OVER) : MWIN_TEXSTATE_NORMAL;
    else
      rowState = panel.showSelection && selected ? MWIN_TEXSTATE_MOUSE_OVER : MWIN_TEXSTATE_NORMAL;
    // A selected row keeps its look when disabled, so the choice can still be read.
    if (!enabled && !selected)
      rowState = MWIN_TEXSTATE_DISABLED;
    const _Dimension row = {screenRect.x, (float(i - first) - fraction) * g.rowHeight + screenRect.y, g.textWidth,
                            g.rowHeight};
    DrawBack(rowState, &row);
    // The callback draws over the row's background. It also runs for drawn rows without an entry,
    // so it must check the entry number against the count.
    if (panel.rowCallback)
      panel.rowCallback(this, &row, rowState, i, panel.rowContext);
  }
  if (!g.hasScrollBar)
    return;
  MWinTextures* t = mwin->GetTextures();
  t->DrawTexBut(t->GetStandardTexButNum(MWIN_STD_TEX_VSCROLL_BACK), state, g.barX, g.barY, g.barWidth, g.barHeight,
                nullptr);
  t->DrawTexBut(t->GetStandardTexButNum(MWIN_STD_TEX_VSCROLL_BUTTON), MWIN_TEXSTATE_NORMAL, g.thumbX, g.thumbY,
                g.thumbWidth, g.thumbLength, nullptr);
}

void MWinButton::PanelRenderText()
{
  const int n = panel.perPage, c = panel.count;
  const _MWinLayoutSettings* layout = GetLayoutSettings();
  EngFont* font = GetFont();
  if (!layout || !font)
    return;
  if (n < 1)
  {
    DebugError(ENG_FN, "%s: NUM PER PAGE <= 0", id);
    return;
  }
  const _MWinPanelGeometry& g = panel.geometry;
  const float margin = layout->panelTextMargin;
  const bool crop = mwin->IsCropOn() != 0;
  if (crop)
  {
    // The area is narrowed by the margin on both sides but keeps the panel's full height, so text
    // in partly scrolled rows is cut at the panel's edge.
    const _Dimension area = {screenRect.x + margin, screenRect.y, g.textWidth - 2.0f * margin, screenRect.height};
    MWinCropOn(area);
  }
  // The first entry, fraction and row position must be worked out as in PanelRenderBack, or the
  // texts would slide off their rows while scrolling.
  const int first = int(panel.scroll);
  const float fraction = panel.scroll - float(first);
  const _ColourRGBA normal = TextColourForDrawing();
  for (int i = std::max(0, first); i < std::min(c, first + n + 1); ++i)
  {
    const char* text = PanelGetEntryText(i);
    if (!text[0])
      continue;
    // Entry colours count only while there is one for each entry; otherwise the button's own text
    // colour is used.
    const _ColourRGBA colour = panel.colours.size() == size_t(c) ? panel.colours[size_t(i)] : normal;
    font->SetColour(&colour);
    mwin->DrawTextInArea(fontNum, textAlign, margin, screenRect.x, (float(i - first) - fraction) * g.rowHeight + screenRect.y,
                         g.textWidth, g.rowHeight, nullptr, text, panel.textOffset, 0, 0);
  }
  // The button's own crop is what the frame ends with.
  if (crop)
    MWinCropOn(drawRect);
}
