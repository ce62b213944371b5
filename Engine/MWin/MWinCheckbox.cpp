// MWinCheckbox.cpp - the two small selection kinds: the checkbox (a tick box toggling between 0 and 1)
// and the choice (one of a fixed number of entries, shown side by side as segments, or one at a time
// between a left and a right arrow). Both keep a bound char or int variable equal to their state.
//
//   1. Checkbox
//   2. Choice: entries and selection
//   3. Choice: input
//   4. Choice: drawing
#include "MWinButton.h"

#include "EngFont.h"
#include "MWin.h"
#include "MWinTextures.h"

#include <algorithm>
#include <cmath>

// ================================================================================================
// 1. Checkbox
// ================================================================================================
void MWinButton::CheckboxSet(char state, char notify)
{
  if (state != 0 && state != 1)
  {
    DebugError(ENG_FN, "Invalid check parameter: %d", state);
    return;
  }
  if (leftArrow || rightArrow)
    DebugError(ENG_FN, "Arrows must be 0");
  // State and bound variable are both updated before the callback, which therefore sees them
  // agree. The callback comes last because it may remove the button.
  checkbox.state = state;
  WriteChoiceVariable(state);
  RequestRender();
  if (notify && HasCallback())
  {
    _MWinButtonCallbackInfo info;
    FillCallbackInfo(&info);
    info.checkboxState = state;
    Notify(&info);
  }
}

void MWinButton::CheckboxRegisterCharVariable(char* var, char notify)
{
  if (type != MWIN_BUTTON_CHECKBOX)
  {
    DebugError(ENG_FN, "Button %s is not a checkbox", id);
    return;
  }
  RegisterCharVariable(var);
  // The variable's value is taken into the box, not the other way round: binding one that holds 1
  // ticks the box. A value other than 0 or 1 is refused by CheckboxSet and the box stays as it
  // was.
  if (var)
    CheckboxSet(*var, notify);
}

char MWinButton::CheckboxHandleMouseButton(char down)
{
  // The box toggles on the press; the release is left unhandled.
  if (!down)
    return 0;
  CheckboxSet(char(1 - checkbox.state), 1);
  return 1;
}

char MWinButton::CheckboxHandleKeyDown(int key)
{
  if (key != MWIN_KEY_ENTER && key != MWIN_KEY_SPACE)
    return 0;
  CheckboxSet(char(!checkbox.state), 1);
  return 1;
}

void MWinButton::CheckboxRenderBox(int state)
{
  const _MWinLayoutSettings* layout = GetLayoutSettings();
  if (!layout)
    return;
  const float sx = InterfaceScaleX();
  const float bw = layout->checkboxWidth * sx, bh = layout->checkboxHeight * InterfaceScaleY();
  const float g = layout->checkboxGap * sx, m = layout->checkboxMargin * sx;
  const _Dimension& r = screenRect;
  float x;
  // Without a first text the box stands in the middle: 100 wide with a 20 wide box puts it 40 from
  // the left edge.
  if (!GetShownText(0)[0])
    x = r.x + (r.width - bw) * 0.5f;
  else if (textAlign == MWIN_ALIGN_LEFT)
    x = r.x + m;
  else if (textAlign == MWIN_ALIGN_RIGHT)
    x = r.x + r.width - bw - m;
  else
  {
    // Beside the centred text, which must have been drawn once to be measured.
    if (checkbox.textEndX == 0.0f)
      return;
    // The gap follows the text until the box would cross the right margin. In a button from 0 to
    // 200 with box 20, margin 5 and gap 4, a text ending at 150 puts the box at 154, one ending at
    // 190 at 175 instead of 194. The outer max lets the left margin win in a very narrow button.
    x = std::max(std::min(checkbox.textEndX + g, r.x + r.width - bw - m), r.x + m);
  }
  const int box = checkbox.state ? MWIN_STD_TEX_CHECK_BUTTON : MWIN_STD_TEX_UNCHECK_BUTTON;
  MWinTextures* textures = mwin->GetTextures();
  textures->DrawTexBut(textures->GetStandardTexButNum(box), state, x, r.y + (r.height - bh) * 0.5f, bw, bh,
                       multiplierMode ? &multiplier : nullptr);
}

void MWinButton::CheckboxRenderText()
{
  const _MWinLayoutSettings* layout = GetLayoutSettings();
  if (!layout)
    return;
  const float sx = InterfaceScaleX();
  // The room the box takes from its edge up to the text: margin, box and gap.
  const float o = (layout->checkboxMargin + layout->checkboxWidth + layout->checkboxGap) * sx;
  _Dimension r = screenRect;
  if (textAlign == MWIN_ALIGN_LEFT)
  {
    r.x += o;
    r.width -= o;
  }
  else if (textAlign == MWIN_ALIGN_RIGHT)
    r.width -= o;
  else
  {
    // The room is taken from both sides so the text stays centred on the button: 200 wide with 30
    // taken leaves 30 to 170, whose middle is still 100.
    r.x += o;
    r.width -= 2.0f * o;
    // Where the longer line ends: the box goes beside it at the next draw.
    float longest = 0.0f;
    if (EngFont* font = GetFont())
      for (int n = 0; n < 2; ++n)
        longest = std::max(longest, font->GetStringWidth(GetShownText(n)));
    longest = std::min(longest, r.width);
    // A screen position, read by CheckboxRenderBox; 0 means not measured. An area starting at 30
    // and 140 wide with a longest line of 80 gives 30 + 70 + 40 = 140.
    checkbox.textEndX = GetShownText(0)[0] ? r.x + r.width * 0.5f + longest * 0.5f : 0.0f;
  }
  DrawTextLines(&r);
}

// ================================================================================================
// 2. Choice: entries and selection
// ================================================================================================
const char* MWinButton::ChoiceGetEntryText(int entry)
{
  // The setters pass exactly one source to ChoiceSetSource: a callback, an array of strings, or
  // token mode. These fields tell EntryText which one it is.
  return EntryText(entry, choice.count, choice.fill, choice.texts, choice.tokenMode);
}

void MWinButton::ChoiceSetSource(int count, MWinFillCallback fill, const char** texts_, char tokenMode)
{
  // All source fields must be stored before the text and the arrows are refreshed below, since
  // both are worked out from them. A new source selects the first entry without notifying.
  choice.count = count;
  choice.selected = 0;
  choice.fill = fill;
  choice.texts = choice.ownTexts.Copy(count, texts_);
  choice.tokenMode = tokenMode;
  active = 1;
  if (choice.arrowMode)
    SetText(ChoiceGetEntryText(0));
  ChoiceUpdateArrows();
  RequestRender();
}

void MWinButton::ChoiceSetStrings(int count, const char** texts_)
{
  // Checked before anything changes, so a refused call leaves the old entries in place.
  if (!EntrySourceOk(ENG_FN, count, 1, false, texts_ != nullptr, "strings"))
    return;
  // Drops any earlier token, so a language reload does not bring it back over these strings.
  SetTextLanguageToken(nullptr);
  ChoiceSetSource(count, nullptr, texts_, 0);
}

void MWinButton::ChoiceSetStringsCallback(int count, MWinFillCallback fill, void* user)
{
  // Null keeps the data set before. It is stored ahead of the source because arrow mode asks for
  // the first entry's text as soon as the source is set.
  if (user)
    fillData = user;
  if (!EntrySourceOk(ENG_FN, count, 1, true, fill != nullptr, "callback entry"))
    return;
  SetTextLanguageToken(nullptr);
  ChoiceSetSource(count, fill, nullptr, 0);
}

void MWinButton::ChoiceSetStringsLanguageToken(int count, const char* newToken)
{
  if (!EntrySourceOk(ENG_FN, count, 1, false, !MWinIsIDEmpty(newToken), "token"))
    return;
  // The token has to be in place before ChoiceSetSource, which in arrow mode asks for entry 0 at
  // once.
  SetTextLanguageToken(newToken);
  // The token holds the entries; the button's own text shows the chosen one.
  textFromToken = 0;
  ChoiceSetSource(count, nullptr, nullptr, 1);
}

void MWinButton::ChoiceSetSel(int entry, char notify)
{
  // -1 is valid and means nothing is selected, even with no entries.
  if (entry < -1 || entry >= choice.count)
  {
    DebugError(ENG_FN, "invalid sel : %d (m_id: %s, entries = %d)", entry, id, choice.count);
    return;
  }
  const int old = choice.selected;
  choice.selected = entry;
  if (choice.arrowMode)
  {
    // -1 shows nothing: no source is asked for an entry that does not exist.
    SetText(ChoiceGetEntryText(entry));
    // The arrows depend on the new selection, so they are updated after it is stored.
    ChoiceUpdateArrows();
  }
  WriteChoiceVariable(entry);
  RequestRender();
  // notify 0 is silent, 2 reports only a change, and 1 reports even when the same entry is set
  // again. With a single entry, Enter selects 0 again and sends nothing, as input uses 2.
  if (notify == 0 || (notify == 2 && entry == old) || !HasCallback())
    return;
  _MWinButtonCallbackInfo info;
  FillCallbackInfo(&info);
  info.choiceEntry = entry;
  info.choiceEvent = 0;
  Notify(&info);
}

void MWinButton::ChoiceRegisterCharVariable(char* var, char notify)
{
  if (type != MWIN_BUTTON_CHOICE)
  {
    DebugError(ENG_FN, "Button %s is not a choice", id);
    return;
  }
  RegisterCharVariable(var);
  // As with the checkbox, the variable sets the selection; a value outside -1 to count - 1 is
  // refused by ChoiceSetSel.
  if (var)
    ChoiceSetSel(*var, notify);
}

void MWinButton::ChoiceSetArrowMode(char on)
{
  if (choice.arrowMode == on)
    return;
  choice.arrowMode = on;
  // Arrow mode draws the button's own text, so it must be given the chosen entry. Segments read
  // the entries themselves and need no text.
  if (on)
    SetText(ChoiceGetEntryText(choice.selected));
  ChoiceUpdateArrows();
  active = 1;
  RequestRender();
}

void MWinButton::ChoiceUpdateArrows()
{
  // These flags decide both which arrows are drawn and which accept a click. With three entries,
  // entry 0 has only the right arrow and entry 2 only the left.
  if (choice.arrowMode && enabled && visible)
    SetArrows(choice.selected > 0, choice.selected < choice.count - 1);
  else
    SetArrows(0, 0);
}

// ================================================================================================
// 3. Choice: input
// ================================================================================================
char MWinButton::ChoiceHandleKeyDown(int key)
{
  const int sel = choice.selected, count = choice.count;
  switch (key)
  {
  case MWIN_KEY_ENTER:
    // Enter goes round: with three entries, 2 is followed by 0, and -1 by 0. The count test also
    // keeps the remainder from dividing by zero.
    if (count > 0)
      ChoiceSetSel((sel + 1) % count, 2);
    return 1;
  case kKeyLeft:
  case kKeyUp:
    // The arrow keys stop at the ends, but the key still counts as handled there.
    if (sel >= 1)
      ChoiceSetSel(sel - 1, 2);
    return 1;
  case kKeyRight:
  case kKeyDown:
    if (sel < count - 1)
      ChoiceSetSel(sel + 1, 2);
    return 1;
  default: return 0;
  }
}

// Only the horizontal position is tested. With clamp, a pointer outside gives the nearest end
// entry; without it, -1.
int MWinButton::ChoiceGetItemFromMousePos(char clamp)
{
  const int count = choice.count;
  if (count <= 0)
  {
    if (clamp)
      DebugError(ENG_FN, "Empty Choice List (ID =  %s)", id);
    return -1;
  }
  const float px = mwin->GetPointerX();
  const _Dimension& r = screenRect;
  if (px < r.x)
    return clamp ? 0 : -1;
  if (px >= r.x + r.width)
    return clamp ? count - 1 : -1;
  const float segment = count == 1 ? r.width : r.width / float(count);
  // A 300 wide button with three entries has segments of 100, so a pointer 150 from the left gives
  // entry 1. The limits on the next line catch rounding at the right edge.
  const int i = int((px - r.x) / segment);
  return std::min(std::max(i, 0), count - 1);
}

char MWinButton::ChoiceHandleMouseButton(char down)
{
  if (!down)
    return 0;
  if (!choice.arrowMode)
  {
    const int item = ChoiceGetItemFromMousePos(1);
    if (item < 0)
      return 0;
    // Compared before ChoiceSetSel overwrites the selection; the sound belongs to a real change
    // only.
    const bool changed = item != choice.selected;
    ChoiceSetSel(item, 2);
    if (changed)
      MWinPlaySound(MWIN_SOUND_SELECT);
    return 1;
  }
  const _MWinLayoutSettings* layout = GetLayoutSettings();
  if (choice.count <= 0 || !layout)
    return 0;
  const _Dimension& r = screenRect;
  const float px = mwin->GetPointerX(), py = mwin->GetPointerY();
  // The click zone runs from the button's edge to the inner side of the arrow, so the inset counts
  // too: inset 4 and width 16 give 20. Vertically only the arrow's own height counts: 16 in a 40
  // high button is 12 to 28.
  const float zone = layout->arrowInset + layout->arrowWidth;
  const float top = r.y + (r.height - layout->arrowHeight) * 0.5f;
  const bool level = py >= top && py < top + layout->arrowHeight;
  // -2 stands for no arrow hit and is rejected by the range test below.
  int target = -2;
  if (level && leftArrow && px >= r.x && px < r.x + zone)
    target = choice.selected - 1;
  else if (level && rightArrow && px >= r.x + r.width - zone && px < r.x + r.width)
    target = choice.selected + 1;
  if (target < 0 || target >= choice.count)
    return 0;
  ChoiceSetSel(target, 2);
  MWinPlaySound(MWIN_SOUND_SELECT);
  return 1;
}

// ================================================================================================
// 4. Choice: drawing
// ================================================================================================
void MWinButton::ChoiceRenderBack(int state)
{
  const _Dimension& r = screenRect;
  if (choice.arrowMode)
  {
    DrawBack(state, &r);
    const _MWinLayoutSettings* layout = GetLayoutSettings();
    if (!enabled || !layout)
      return;
    MWinTextures* textures = mwin->GetTextures();
    const float aw = layout->arrowWidth, ah = layout->arrowHeight, inset = layout->arrowInset;
    const float y = r.y + (r.height - ah) * 0.5f;
    const _ColourRGBA* colour = multiplierMode ? &multiplier : nullptr;
    if (leftArrow)
      textures->DrawTexBut(textures->GetStandardTexButNum(MWIN_STD_TEX_LEFT_ARROW), state, r.x + inset, y, aw, ah,
                           colour);
    if (rightArrow)
      textures->DrawTexBut(textures->GetStandardTexButNum(MWIN_STD_TEX_RIGHT_ARROW), state,
                           r.x + r.width - aw - inset, y, aw, ah, colour);
    return;
  }
  // An empty choice gets one undivided background, which also avoids dividing the width by zero.
  if (choice.count <= 0)
  {
    DrawBack(state, &r);
    return;
  }
  const char setting = mwin->GetGeneralSettings().choiceHighlight;
  const float w = r.width / float(choice.count);
  for (int i = 0; i < choice.count; ++i)
  {
    const bool selected = i == choice.selected;
    int s;
    // The order matters: disabled hides the selected look, and ChoiceRenderText then marks the
    // chosen entry by dimming the others. Focus highlights the unselected segments unless the
    // setting is 0 or 2. The state passed in is not used for segments.
    if (!enabled)
      s = MWIN_TEXSTATE_DISABLED;
    else if (selected)
      s = MWIN_TEXSTATE_PRESSED;
    else if (setting != 2 && focused && setting != 0)
      s = MWIN_TEXSTATE_MOUSE_OVER;
    else
      s = MWIN_TEXSTATE_NORMAL;
    const _Dimension segment = {r.x + float(i) * w, r.y, w, r.height};
    DrawBack(s, &segment);
  }
}

void MWinButton::ChoiceRenderText()
{
  const _MWinLayoutSettings* layout = GetLayoutSettings();
  if (!layout)
    return;
  const _Dimension& r = screenRect;
  if (choice.arrowMode)
  {
    // Both sides give up an arrow's room even when only one arrow shows, so the text does not
    // shift at the ends: 200 wide with 20 per side leaves 160.
    const float narrow = layout->arrowWidth + layout->arrowInset;
    const _Dimension inner = {r.x + narrow, r.y, r.width - 2.0f * narrow, r.height};
    if (inner.width > 0.0f)
      DrawTextLines(&inner);
    return;
  }
  EngFont* font = GetFont();
  if (!font || choice.count <= 0)
    return;
  _ColourRGBA colour = textColour;
  if (multiplierMode)
    colour = {colour.red * multiplier.red, colour.green * multiplier.green, colour.blue * multiplier.blue,
              colour.alpha * multiplier.alpha};
  const float w = r.width / float(choice.count);
  for (int i = 0; i < choice.count; ++i)
  {
    const char* text = ChoiceGetEntryText(i);
    if (!text[0])
      continue;
    _ColourRGBA c = colour;
    // On a disabled choice the chosen entry keeps its full alpha and the others get half, 0.8
    // becoming 0.4.
    if (!enabled && i != choice.selected)
      c.alpha *= 0.5f;
    // Set for each entry, because the font holds one colour and the entries can differ.
    font->SetColour(&c);
    mwin->DrawTextInXYWH(fontNum, MWIN_ALIGN_CENTRE, layout->choiceTextMargin, r.x + float(i) * w, r.y, w, r.height,
                         text);
  }
}
