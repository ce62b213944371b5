// MWinList.cpp - the drop-down list: a button showing the chosen entry of a list of texts which, when
// activated, opens a column of the entries over the screen anchored at the button. The user moves a
// highlight through it with the pointer, the keys, the wheel or a controller and chooses one. While the
// column is open the desktop gives the list all input; the group draws the column after every button.
//
// Rows are the button's screen height high. When entries are hidden above or below the column, the
// column's top or bottom row becomes an arrow row; holding the highlight on an arrow row scrolls, one
// row after 0.4 s and then 70 ms faster each step down to 5 ms.
//
//   1. Entries and position
//   2. Opening, closing and the highlight
//   3. Input
//   4. Drawing
#include "MWinButton.h"

#include "EngFont.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "EngWindow.h"
#include "MWin.h"
#include "MWinDraw.h"
#include "MWinTextures.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace
{
constexpr int kStartStepDelayMs = 400;
constexpr int kStepDelayDecreaseMs = 70;
constexpr int kMinStepDelayMs = 5;
// Keeps a list that opens with its highlight on an arrow row from scrolling at once.
constexpr double kFirstStepAfter = 0.1;  // seconds after opening before any auto-scroll

// The last auto-scroll step of any list (one list can be open at a time).
double g_lastStepTime = 0.0;

// The text begins with the character of the key (letters compared without case: key codes of letters
// are the capitals).
bool BeginsWithKey(const char* text, int key)
{
  if (!text || !text[0])
    return false;
  // The unsigned conversion matters because isalpha and toupper are undefined for negative values,
  // which a plain char can hold for accented letters.
  const unsigned char c = (unsigned char)text[0];
  return c == key || (std::isalpha(c) && std::toupper(c) == key);
}
}  // namespace

// ================================================================================================
// 1. Entries and position
// ================================================================================================
bool MWinButton::ListCheck(const char* fn) const
{
  // Takes the caller's function name so that the log names the list method that was misused.
  if (type != MWIN_BUTTON_LIST)
    DebugError(fn, "button %s not a list", id);
  return type == MWIN_BUTTON_LIST;
}

// Common end of the three setters, each of which passes one source: texts, a fill callback or the
// token mode. The choice goes back to entry 0.
void MWinButton::ListSetSource(int count, MWinFillCallback fill, const char** texts_, char tokenMode)
{
  list.count = count;
  list.position = 0;
  list.texts = list.ownTexts.Copy(count, texts_);
  list.fill = fill;
  list.tokenMode = tokenMode;
  // Closes without ListClose, so no callback hears of it; the geometry of an open column belonged
  // to the old entries.
  listOpen = 0;
  SetArrows(0, 0);
  active = 1;
}

void MWinButton::ListSetStrings(int count, const char** texts_)
{
  if (!ListCheck(ENG_FN))
    return;
  if (!EntrySourceOk(ENG_FN, count, 1, false, texts_ != nullptr, "strings"))
    return;
  SetTextLanguageToken(nullptr);
  // The button's text shows the entry after the next ListSetPos.
  ListSetSource(count, nullptr, texts_, 0);
}

void MWinButton::ListSetStringsCallback(int count, MWinFillCallback fill, void* user)
{
  // Stored ahead of the checks, so it takes effect even if the call is then refused. A null user
  // keeps the earlier one.
  if (user)
    fillData = user;
  if (!ListCheck(ENG_FN))
    return;
  if (!EntrySourceOk(ENG_FN, count, 0, true, fill != nullptr, "callback entry"))
    return;
  SetTextLanguageToken(nullptr);
  ListSetSource(count, fill, nullptr, 0);
  // An empty list has no entry 0 to show.
  if (count >= 1)
    SetText(EntryText(0, list.count, list.fill, nullptr, 0));
}

void MWinButton::ListSetStringsLanguageToken(int count, const char* newToken)
{
  if (!ListCheck(ENG_FN))
    return;
  if (!EntrySourceOk(ENG_FN, count, 1, false, !MWinIsIDEmpty(newToken), "token"))
    return;
  SetTextLanguageToken(newToken);
  ListSetSource(count, nullptr, nullptr, 1);
  // The token stays bound for the entries; the button's own text shows the chosen one.
  SetText(EntryText(0, list.count, nullptr, nullptr, 1));
}

// Position, shown text and bound variable are updated before the callback, so the callback sees
// them in agreement. A position out of range is logged and changes nothing.
void MWinButton::ListSetPos(int pos, char notify)
{
  if (!ListCheck(ENG_FN))
    return;
  if (pos < 0 || pos >= list.count)
  {
    DebugError(ENG_FN, "invalid pos : %d (id: %s, entries = %d)", pos, id, list.count);
    return;
  }
  list.position = pos;
  SetText(EntryText(pos, list.count, list.fill, list.texts, list.tokenMode));
  WriteChoiceVariable(pos);
  if (notify && HasCallback())
  {
    _MWinButtonCallbackInfo info;
    FillCallbackInfo(&info);
    // Tells a change made while the column is open (1) from one on a closed list (0). ListClose
    // does not rely on this: it calls with notify off and sends its own event.
    info.listEvent = listOpen ? 1 : 0;
    info.listPos = pos;
    Notify(&info);
  }
}

int MWinButton::ListGetPos() const
{
  if (!ListCheck(ENG_FN))
    return 0;
  return list.position;
}

const char* MWinButton::ListGetStringAtPos(int pos)
{
  if (!ListCheck(ENG_FN))
    return nullptr;
  if (pos < 0 || pos >= list.count)
  {
    DebugError(ENG_FN, "Bad pos %d (%d)", pos, list.count);
    return nullptr;
  }
  // A list that has not been given entries yields null without an error.
  if (!list.fill && !list.texts && !list.tokenMode)
    return nullptr;
  return EntryText(pos, list.count, list.fill, list.texts, list.tokenMode);
}

void MWinButton::ListRegisterCharVariable(char* var)
{
  if (!ListCheck(ENG_FN))
    return;
  RegisterCharVariable(var);
  // The variable's present value becomes the choice, without a callback. If it is out of range,
  // ListSetPos logs it and the old choice stays.
  if (var)
    ListSetPos(*var, 0);
}

void MWinButton::ListRegisterIntVariable(int* var)
{
  if (!ListCheck(ENG_FN))
    return;
  RegisterIntVariable(var, 1);
  if (var)
    ListSetPos(*var, 0);
}

void MWinButton::ListSetPosFromVariable(char notify)
{
  // Other kinds of variable, or none, leave the choice alone.
  if (variable.kind == MWIN_VAR_CHAR || variable.kind == MWIN_VAR_INT)
    ListSetPos(ReadChoiceVariable(), notify);
}

// ================================================================================================
// 2. Opening, closing and the highlight
// ================================================================================================
int MWinButton::ListGetHighlighted() const { return ListIsOpen() ? list.geometry.highlighted : -1; }

// Lays the column so that the chosen entry covers the button, then works out what fits around it.
// The position is copied, because the column may have to shift away from the button.
void MWinButton::ListOpen()
{
  _MWinListGeometry& g = list.geometry;
  listOpen = 1;
  g.openX = screenRect.x;
  g.openY = screenRect.y;
  g.highlighted = g.anchor = list.position;
  g.firstShown = g.endShown = -1;
  g.scroll = 0;
  g.stepDelay = kStartStepDelayMs;
  g.openTime = EngMainTime;
  ListCalcOpenListVariables();
  // A column that would show nothing moves by a row.
  if (g.firstShown >= list.count)
  {
    g.openY += screenRect.height;
    ListCalcOpenListVariables();
  }
  else if (g.endShown <= 0)
  {
    g.openY -= screenRect.height;
    ListCalcOpenListVariables();
  }
  RequestRender();
}

// Derives the whole column from openY, anchor and scroll, so it must run again after any of them
// changes. A y of -1 marks a part that is absent, which ListRenderOpen tests for.
char MWinButton::ListCalcOpenListVariables()
{
  _MWinListGeometry& g = list.geometry;
  g.columnTop = g.topCapY = g.bottomCapY = g.upRowY = g.downRowY = -1.0f;
  g.moreAbove = g.moreBelow = 0;
  if (!listOpen)
    return 0;
  if (list.count <= 0)
  {
    // Opening an empty list ends here. The highlight still equals the position at that point, so
    // ListClose sends no event.
    ListClose(0, 1);
    return 0;
  }
  if (type != MWIN_BUTTON_LIST)
  {
    DebugError(ENG_FN, "Open List ID %s is not a list", id);
    return 0;
  }
  const float h = screenRect.height;
  if (h <= 0.0f)
    return 0;
  const int count = list.count;
  // The entry lying on the row at openY; scrolling changes which entry that is while the row stays
  // put.
  const int a = g.anchor + g.scroll;
  // Rows that fit above the anchor row, and below it including it.
  const int ra = int(g.openY / h);
  // Partly visible rows are cut off by the conversion to int; the 1 is the anchor row itself.
  int rb = int((MWIN_VIRTUAL_HEIGHT - g.openY - h) / h) + 1;
  // No more rows above than there are entries. With 20 entries, rows 20 high, openY 100 and a =
  // 10, five rows fit above: firstShown is 5 and the column starts at y 0.
  const int sa = a - ra >= 0 ? ra : a;
  if (a + rb > count)
    rb = count - a;
  g.firstShown = a - sa;
  g.moreAbove = g.firstShown > 0;
  if (g.firstShown < 0)
    DebugError(ENG_FN, "Internal Error 1");
  g.endShown = a + rb;
  g.moreBelow = g.endShown < count;
  if (g.endShown > count)
    DebugError(ENG_FN, "Internal Error 2");
  g.columnTop = g.openY - float(sa) * h;
  g.columnHeight = float(g.endShown - g.firstShown) * h;
  // A button partly off the screen would push the column out too; the height shrinks by the same
  // amount, so the other edge does not move.
  if (g.columnTop < 0.0f)
  {
    g.columnHeight += g.columnTop;
    g.columnTop = 0.0f;
  }
  if (g.columnTop + g.columnHeight > MWIN_VIRTUAL_HEIGHT)
    g.columnHeight = MWIN_VIRTUAL_HEIGHT - g.columnTop;
  // A cap marks a real end of the list: half a row high and starting a quarter row above the
  // column. An end with hidden entries gets an arrow row instead.
  if (!g.moreAbove)
  {
    g.topCapHeight = h * 0.5f;
    g.topCapY = std::max(0.0f, g.columnTop - h * 0.25f);
  }
  if (!g.moreBelow)
  {
    g.bottomCapHeight = h * 0.5f;
    g.bottomCapY = std::min(MWIN_VIRTUAL_HEIGHT - h * 0.5f, g.columnTop + g.columnHeight - h * 0.25f);
  }
  if (g.firstShown <= g.highlighted && g.highlighted < g.endShown)
    g.highlightY = float(g.highlighted - g.scroll - g.anchor) * h + g.openY;
  // The arrow takes over the first row, hiding its entry: firstShown 5 becomes 6. From here on
  // firstShown - 1 means the up arrow row, which the highlight and scroll code relies on.
  if (g.moreAbove)
  {
    g.upRowY = g.columnTop;
    g.upRowHeight = h;
    g.columnTop += h;
    g.columnHeight -= h;
    g.firstShown += 1;
  }
  if (g.moreBelow)
  {
    // The top and height changes above cancel out at the lower edge, so this is still the column's
    // last row.
    g.downRowY = g.columnTop + g.columnHeight - h;
    g.downRowHeight = h;
    g.columnHeight -= h;
    g.endShown -= 1;
  }
  return 1;
}

// Returns 0 without a callback if the highlight does not change, which callers use to decide on
// the sound. With setAnchor the entry also becomes the anchor, so the column is laid out around
// it; without it the rows stay in place.
char MWinButton::ListSetHighlighted(int entry, char setAnchor)
{
  _MWinListGeometry& g = list.geometry;
  entry = std::max(0, std::min(entry, list.count - 1));
  if (entry == g.highlighted)
    return 0;
  g.highlighted = entry;
  if (setAnchor)
    g.anchor = entry;
  ListCalcOpenListVariables();
  RequestRender();
  if (HasCallback())
  {
    _MWinButtonCallbackInfo info;
    FillCallbackInfo(&info);
    // Event 0 reports a moved highlight while listPos remains the chosen entry; a callback gets
    // the highlight from ListGetHighlighted.
    info.listEvent = 0;
    info.listPos = list.position;
    Notify(&info);
  }
  return 1;
}

// Limits the move to the visible rows plus the arrow rows. With rows 6 to 14 shown (endShown 15)
// and the highlight on 8, a step of 10 stops at 15, the down arrow, and ListTick goes on from
// there.
void MWinButton::ListMoveHighlight(int delta)
{
  const _MWinListGeometry& g = list.geometry;
  // The arrow rows (first - 1 and end) can hold the highlight: that is what scrolls.
  const int target = std::max(g.firstShown - 1, std::min(g.highlighted + delta, g.endShown));
  ListSetHighlighted(target, 0);
}

void MWinButton::ListClose(char choose, char notify)
{
  if (!listOpen)
    return;
  // Cleared before the callbacks run, so a callback that closes the list again returns at once.
  listOpen = 0;
  RequestRender();
  const int highlighted = list.geometry.highlighted;
  if (choose)
  {
    // Notify is off here so that the choice is reported once, as event 1 below.
    ListSetPos(highlighted, 0);
    if (notify && HasCallback())
    {
      _MWinButtonCallbackInfo info;
      FillCallbackInfo(&info);
      info.listEvent = 1;
      info.listPos = list.position;
      Notify(&info);
    }
  }
  else if (notify && HasCallback() && highlighted != list.position)
  {
    // Event 2 tells a caller that followed the highlight to go back to listPos. It is sent only if
    // the highlight had left the chosen entry.
    _MWinButtonCallbackInfo info;
    FillCallbackInfo(&info);
    info.listEvent = 2;
    info.listPos = list.position;
    Notify(&info);
  }
}

// ================================================================================================
// 3. Input
// ================================================================================================
char MWinButton::ListHandleMouseButton(char down)
{
  // The press does the work; a release is not handled.
  if (!down)
    return 0;
  if (!listOpen)
  {
    ListOpen();
    return 1;
  }
  ListCalcOpenListVariables();
  const _MWinListGeometry& g = list.geometry;
  const float px = mwin->GetPointerX(), py = mwin->GetPointerY();
  // The column's rectangle leaves out the arrow rows, so a press on an arrow closes the list
  // without choosing. Inside, the highlighted entry is taken, which pointer moves keep under the
  // pointer.
  const bool inside = px >= g.openX && px <= g.openX + screenRect.width && py >= g.columnTop &&
                      py <= g.columnTop + g.columnHeight;
  ListClose(inside ? 1 : 0, 1);
  return 1;
}

char MWinButton::ListHandleMouseMove()
{
  if (!listOpen)
    return 0;
  const _MWinListGeometry& g = list.geometry;
  const float px = mwin->GetPointerX(), py = mwin->GetPointerY();
  // Leaving the column sideways cancels. Moving above or below it does not, since the row is
  // limited to the list's entries.
  if (px < g.openX || px > g.openX + screenRect.width)
  {
    ListClose(0, 1);
    return 1;
  }
  const float h = screenRect.height;
  if (h <= 0.0f)
    return 1;
  // Rounds to the nearest row centre. Floor is needed above the anchor row: with openY 100, rows
  // 20 high and the pointer at 95, the value is -0.25 and gives row -1, where a plain int
  // conversion would give 0.
  const int row = int(std::floor((py - (g.openY + h * 0.5f)) / h + 0.5f)) + g.anchor + g.scroll;
  if (ListSetHighlighted(row, 0))
    MWinPlaySound(MWIN_SOUND_SELECT);
  return 1;
}

char MWinButton::ListHandleWheel(int steps)
{
  if (!EngUtilsIsDesktop())
    return 0;
  if (listOpen)
  {
    // A positive wheel step moves towards the start of the list, hence the sign.
    ListMoveHighlight(-steps);
    return 1;
  }
  if (steps == 0)
    return 1;
  if ((steps > 0 && list.position > 0) || (steps < 0 && list.position < list.count - 1))
  {
    // On a closed list the wheel changes the value directly, through the same open, move and
    // choose path as a user, so the callback receives the same events. At either end of the list
    // nothing is opened.
    ListOpen();
    ListMoveHighlight(-steps);
    ListClose(1, 1);
  }
  return 1;
}

char MWinButton::ListHandleKeyDown(int key)
{
  if (!listOpen)
  {
    if (key == MWIN_KEY_ENTER)
    {
      ListOpen();
      return 1;
    }
    // The stepping flag also ends the recursion below: an empty list closes as soon as it opens,
    // and the nested call then arrives here with the list closed.
    if ((key != kKeyPageUp && key != kKeyPageDown && key != kKeyUp && key != kKeyDown) || list.stepping)
      return 0;
    // The value changes at once: open, step, close choosing.
    list.stepping = 1;
    IdRecord record;
    // Moving the highlight runs the button's callback, which may remove this button. The ids are
    // noted first, and no member is touched afterwards until StillExists agrees.
    CaptureIds(&record);
    MWin::DispatchGuard guard(mwin);
    ListOpen();
    ListHandleKeyDown(key);
    if (!StillExists(record))
      return 1;
    list.stepping = 0;
    // At the end of the list the highlight cannot move, and then no event is sent.
    ListClose(1, list.geometry.highlighted != list.position);
    return 1;
  }
  switch (key)
  {
  case MWIN_KEY_ENTER: ListClose(1, 1); return 1;
  case MWIN_KEY_ESCAPE: ListClose(0, 1); return 1;
  case kKeyPageUp: ListMoveHighlight(-10); return 1;
  case kKeyPageDown: ListMoveHighlight(10); return 1;
  case kKeyUp: ListMoveHighlight(-1); return 1;
  case kKeyDown: ListMoveHighlight(1); return 1;
  default: break;
  }
  // Type-ahead: the next entry after the highlighted one whose text begins with the key's character.
  const int count = list.count, from = list.geometry.highlighted;
  // Starts after the highlight and wraps, leaving out the highlighted entry: with 5 entries and
  // the highlight on 3 it tries 4, 0, 1, 2. Pressing the same key again therefore walks through
  // the matches.
  for (int step = 1; step < count; ++step)
  {
    const int entry = (from + step) % count;
    if (BeginsWithKey(EntryText(entry, count, list.fill, list.texts, list.tokenMode), key))
    {
      // The match may lie outside the visible rows, so it becomes the new anchor.
      ListSetHighlighted(entry, 1);
      return 1;
    }
  }
  return 0;
}

char MWinButton::ListTick()
{
  if (!listOpen || !MWinCanDraw())
    return 0;
  RequestRender();
  _MWinListGeometry& g = list.geometry;
  int direction = 0;
  // The highlight is on an arrow row when it lies one entry outside the shown range on a side that
  // has hidden entries.
  if (g.moreAbove && g.highlighted == g.firstShown - 1)
    direction = -1;
  else if (g.moreBelow && g.highlighted == g.endShown)
    direction = 1;
  if (direction == 0)
  {
    // Leaving the arrow row ends the acceleration.
    g.stepDelay = kStartStepDelayMs;
    return 0;
  }
  const double now = EngMainTime;
  if (now < g_lastStepTime + g.stepDelay / 1000.0)
    return 0;
  // Set before the opening test, so a step that falls due just after opening is dropped and a full
  // delay begins again.
  g_lastStepTime = now;
  if (now < g.openTime + kFirstStepAfter)
    return 0;
  // Scroll and highlight move by the same amount, so the highlight stays on the arrow row and
  // scrolling continues until that side has no hidden entries.
  g.scroll += direction;
  // The delays run 400, 330, 260, 190, 120, 50 and then 5 ms, since 50 - 70 falls below the
  // minimum.
  g.stepDelay = std::max(kMinStepDelayMs, g.stepDelay - kStepDelayDecreaseMs);
  // ListSetHighlighted recalculates the column only when the highlight changes; otherwise the new
  // scroll has to be applied here.
  if (!ListSetHighlighted(g.highlighted + direction, 0))
    ListCalcOpenListVariables();
  MWinPlaySound(MWIN_SOUND_SELECT);
  return 1;
}

// ================================================================================================
// 4. Drawing
// ================================================================================================
void MWinButton::ListRenderBack(int state)
{
  // The open column stands for the button while it is open.
  if (listOpen)
    return;
  DrawBack(state, &screenRect);
  const _MWinLayoutSettings* layout = GetLayoutSettings();
  if (!layout)
    return;
  MWinTextures* textures = mwin->GetTextures();
  const _Dimension& r = screenRect;
  // Half the height for each of the two arrows, which meet at the button's middle line.
  const float aw = layout->listArrowWidth, ah = layout->listArrowHeight * 0.5f;
  const float x = r.x + r.width - aw - layout->listArrowMargin;
  const float y = r.y + r.height * 0.5f - ah;
  const _ColourRGBA* colour = multiplierMode ? &multiplier : nullptr;
  textures->DrawTexBut(textures->GetStandardTexButNum(MWIN_STD_TEX_UP_ARROW), state, x, y, aw, ah, colour);
  textures->DrawTexBut(textures->GetStandardTexButNum(MWIN_STD_TEX_DOWN_ARROW), state, x, y + ah, aw, ah, colour);
}

void MWinButton::ListRenderText()
{
  const _MWinLayoutSettings* layout = GetLayoutSettings();
  if (listOpen || !layout)
    return;
  _Dimension r = screenRect;
  // Keeps the text clear of the arrows at the right edge.
  r.width -= layout->listArrowWidth + layout->listArrowMargin;
  if (list.tokenMode)
  {
    // In token mode the chosen entry is looked up at each draw; the other sources draw the
    // button's own text lines.
    const char* text = EntryText(list.position, list.count, nullptr, nullptr, 1);
    mwin->DrawTextInDimension(fontNum, textAlign, layout->listTextMargin, &r, nullptr, text, 0, 0, shrinkToFit);
  }
  else
    DrawTextLines(&r);
}

void MWinButton::ListRenderOpen(int state)
{
  const _MWinLayoutSettings* layout = GetLayoutSettings();
  if (!ListIsOpen() || !layout || !MWinCanDraw())
    return;
  MWinTextures* t = mwin->GetTextures();
  const _MWinListGeometry& g = list.geometry;
  // The mouse-over look is kept for the highlighted row; without this the whole column would light
  // up.
  const int s = state == MWIN_TEXSTATE_MOUSE_OVER ? MWIN_TEXSTATE_NORMAL : state;
  const float x = g.openX, w = screenRect.width, h = screenRect.height;
  const int main = t->GetStandardTexButNum(MWIN_STD_TEX_LIST_OPEN_MAIN);
  if (g.columnTop >= 0.0f && g.columnHeight > 0.0f)
    t->DrawTexBut(main, s, x, g.columnTop, w, g.columnHeight, nullptr);
  if (g.topCapY >= 0.0f)
    t->DrawTexBut(t->GetStandardTexButNum(MWIN_STD_TEX_LIST_OPEN_TOP), s, x, g.topCapY, w, g.topCapHeight, nullptr);
  if (g.bottomCapY >= 0.0f)
    t->DrawTexBut(t->GetStandardTexButNum(MWIN_STD_TEX_LIST_OPEN_BOT), s, x, g.bottomCapY, w, g.bottomCapHeight,
                  nullptr);
  if (g.upRowY >= 0.0f)
    t->DrawTexBut(main, s, x, g.upRowY, w, g.upRowHeight, nullptr);
  if (g.downRowY >= 0.0f)
    t->DrawTexBut(main, s, x, g.downRowY, w, g.downRowHeight, nullptr);
  // One entry wider than the shown range on both sides, so that the highlight can also be drawn on
  // an arrow row. It comes after the backgrounds and before arrows and texts, which must lie on
  // top.
  if (g.highlighted >= g.firstShown - 1 && g.highlighted <= g.endShown)
  {
    const float y = float(g.highlighted - g.anchor - g.scroll) * h + g.openY;
    t->DrawTexBut(t->GetStandardTexButNum(MWIN_STD_TEX_LIST_OPEN_SEL), s < 2 ? MWIN_TEXSTATE_MOUSE_OVER : s, x, y, w,
                  h, nullptr);
  }
  const float aw = layout->listArrowWidth, ah = layout->listArrowHeight * 0.5f;
  if (g.upRowY >= 0.0f)
    t->DrawTexBut(t->GetStandardTexButNum(MWIN_STD_TEX_UP_ARROW), s, x + (w - aw) * 0.5f,
                  g.upRowY + (g.upRowHeight - ah) * 0.5f, aw, ah, nullptr);
  if (g.downRowY >= 0.0f)
    t->DrawTexBut(t->GetStandardTexButNum(MWIN_STD_TEX_DOWN_ARROW), s, x + (w - aw) * 0.5f,
                  g.downRowY + (g.downRowHeight - ah) * 0.5f, aw, ah, nullptr);
  EngFont* font = GetFont();
  if (!font)
    return;
  PrepareFont(font);
  // Arrow rows carry no text and lie outside this range. The test for 0 covers a column that was
  // not laid out, where firstShown is still -1.
  for (int entry = g.firstShown; entry >= 0 && entry < g.endShown; ++entry)
  {
    const char* text = EntryText(entry, list.count, list.fill, list.texts, list.tokenMode);
    if (!text[0])
      continue;
    const float centreY = float(entry - g.anchor - g.scroll) * h + g.openY + h * 0.5f;
    mwin->DrawTextInArea(fontNum, textAlign, layout->listTextMargin, x, centreY - h * 0.5f, w, h, nullptr, text, 0, 0,
                         shrinkToFit);
  }
}
