// MWinButton.cpp - the core every button kind shares.
//
//   1. Construction and destruction
//   2. Geometry and layout
//   3. Focus, capture and the kinds' shares of the virtual operations
//   4. The registered variable and entry texts
#include "MWinButton.h"

#include "EngLanguages.h"
#include "EngRandom.h"
#include "EngWindow.h"
#include "MWin.h"
#include "MWinCollection.h"
#include "MWinGroup.h"
#include "MWinTextures.h"
#include "MWinWindow.h"

#include <algorithm>
#include <cstring>

// ================================================================================================
// 1. Construction and destruction
// ================================================================================================
MWinButton::MWinButton(MWin* mwin_, const char* id_, MWinGroup* group_, int type_, const char* texButId_,
                       const char* text, float x, float y, float w, float h)
{
  // The root and group are checked before anything is read through them: the general settings come
  // from mwin, and the window comes from the group.
  DebugAssert(mwin_ != nullptr, ENG_FN, "No mw");
  MWinCopyID(id, id_ ? id_ : "");
  mwin = mwin_;
  DebugAssert(group_ != nullptr, ENG_FN, "No Group");
  DebugAssert(group_->GetWindow() != nullptr, ENG_FN, "No Window");
  group = group_;
  window = group->GetWindow();
  type = type_;
  enabled = visible = navigable = 1;
  shrinkToFit = mwin->GetGeneralSettings().shrinkToFit;
  // Runs after type is stored, because the default texture button depends on the kind.
  SetBackTexButToTexBut(texButId_);
  if (type != MWIN_BUTTON_TITLEBAR)
  {
    // Without a layout the constructor stops here with aliveMarker still 0, so IsAlive reports
    // false for such a button. A title bar skips this block and keeps the size it was given.
    const _MWinLayoutSettings* layout = GetLayoutSettings();
    if (!layout)
      return;
    if (w < 0.0f)
      w = layout->defaultButtonWidth;
    if (h < 0.0f)
      h = layout->defaultButtonHeight;
  }
  // A negative position centres the button in its window.
  const float areaW = window->GetVirtualWidth() > 0.0f ? window->GetVirtualWidth() : window->GetDimensionP()->width;
  // Each axis falls back on its own: a window without a virtual height is measured by its real
  // one.
  const float areaH =
    window->GetVirtualHeight() > 0.0f ? window->GetVirtualHeight() : window->GetDimensionP()->height;
  // With an area 640 wide and a button 100 wide, x becomes 320 - 50 = 270. Only the constructor
  // centres; SetDimension keeps a negative position as it is.
  if (x < 0.0f)
    x = areaW * 0.5f - w * 0.5f;
  if (y < 0.0f)
    y = areaH * 0.5f - h * 0.5f;
  // Reaches Relayout, which reads window, type and texBut, so those are set above. The
  // DimensionChanged it ends in is MWinButton's own here, because a derived part does not exist
  // yet during base construction.
  SetDimension(x, y, w, h);
  SetFont(MWIN_FONT_DEFAULT);
  // The kinds listed with active = 1 work at once. Others leave here inactive, and Tick and the
  // input handlers ignore them until active is set.
  switch (type)
  {
  case MWIN_BUTTON_TITLEBAR:
  case MWIN_BUTTON_PUSH:
  case MWIN_BUTTON_LABEL:
  case MWIN_BUTTON_CHECKBOX: active = 1; break;
  case MWIN_BUTTON_PANEL: PanelUpdateNumPerPageVar(-1); break;
  default: break;
  }
  aliveMarker = 1;
  {
    const EngMiscShowRandScope show;  // the interface's draws are the show's (EngRandom.h)
    // A non-negative draw gives a stamp of 1 to 65533, so stamp + 1 fits in 16 bits without
    // wrapping and 0 stays free for a destroyed button.
    stamp = (unsigned short)(EngMiscRand() % 65533 + 1);
  }
  stampCheck = (unsigned short)(stamp + 1);
  SetText(text);
}

// The order matters: the popup and the queued messages are dealt with while the button still
// passes IsAlive and its window is known. The highlight and the window's references go next, and
// the stamp is cleared last.
MWinButton::~MWinButton()
{
  if (type == MWIN_BUTTON_TEXTEDIT)
    TextEditForgetPopup();
  MWinCollection* collection = window ? window->GetCollection() : nullptr;
  if (mwin->IsOn() && collection && IsAlive() && active)
    mwin->RemoveAnyQueuedMessagesForButton(this, window, collection);
  if (mwin->GetHighlightButton() == this)
    mwin->ClearHighlightButton();
  if (window)
    window->ForgetButton(this);
  // Inside the destructor this runs MWinButton's own empty version, never an override, so a
  // derived class has to release its graphics in its own destructor.
  DestroyGraphics();
  aliveMarker = 0;
  // Two zeros break the rule stampCheck == stamp + 1, so the stamp test fails as well as the
  // marker test.
  stamp = stampCheck = 0;
}

// A stamp of 500 needs a stampCheck of 501. The cast brings the int sum back to 16 bits so that it
// compares the same way it was stored.
char MWinButton::IsAlive() const { return aliveMarker == 1 && stampCheck == (unsigned short)(stamp + 1); }

// ================================================================================================
// 2. Geometry and layout
// ================================================================================================
const _MWinLayoutSettings* MWinButton::GetLayoutSettings() const
{
  if (!mwin)
    return nullptr;
  return window ? window->GetScreenLayout() : mwin->GetScreenLayout();
}

float MWinButton::InterfaceScaleX() const
{
  // Both virtual sizes must be set for either scale to apply, unlike Relayout, which decides for
  // each axis separately.
  return window && window->GetVirtualWidth() > 0.0f && window->GetVirtualHeight() > 0.0f ? EngInterfaceScaleX : 1.0f;
}

float MWinButton::InterfaceScaleY() const
{
  return window && window->GetVirtualWidth() > 0.0f && window->GetVirtualHeight() > 0.0f ? EngInterfaceScaleY : 1.0f;
}

void MWinButton::SetArrows(char left, char right)
{
  // Unchanged arrows return early, so setting them repeatedly asks for no redraw.
  if (leftArrow == left && rightArrow == right)
    return;
  leftArrow = left;
  rightArrow = right;
  RequestRender();
}

void MWinButton::SetDimension(float x, float y, float w, float h)
{
  // A negative size means the layout's default, here at least 2 units. A title bar keeps a
  // negative size, and so does a button with no layout.
  if (const _MWinLayoutSettings* layout = GetLayoutSettings(); layout && type != MWIN_BUTTON_TITLEBAR)
  {
    if (w < 0.0f)
      w = std::max(2.0f, layout->defaultButtonWidth);
    if (h < 0.0f)
      h = std::max(2.0f, layout->defaultButtonHeight);
  }
  layoutRect = {x, y, w, h};
  Relayout();
}

void MWinButton::SetDimensionP(const _Dimension* rect)
{
  if (rect)
    SetDimension(rect->x, rect->y, rect->width, rect->height);
}

void MWinButton::SetPos(float x, float y) { SetDimension(x, y, layoutRect.width, layoutRect.height); }
void MWinButton::SetY(float y) { SetDimension(layoutRect.x, y, layoutRect.width, layoutRect.height); }
void MWinButton::SetHeight(float h) { SetDimension(layoutRect.x, layoutRect.y, layoutRect.width, h); }

// Derives screenRect, drawRect, textInset and onScreen from layoutRect, which it never changes, so
// repeated calls do not add up. It must run again after the window moves or resizes, since the
// results hold absolute positions.
void MWinButton::Relayout()
{
  if (!mwin || !mwin->GetTextures())
    return;
  // These buttons keep their height and vertical offset unscaled and escape the clipping below.
  // Their horizontal position still scales with the window.
  const bool titleButton = window && (window->GetHideButton() == this || window->GetExtraButton() == this ||
                                      type == MWIN_BUTTON_TITLEBAR);
  if (window)
  {
    const _Dimension* client = window->GetDimensionP();
    const float vw = window->GetVirtualWidth(), vh = window->GetVirtualHeight();
    const _Dimension& l = layoutRect;
    if (vw > 0.0f)
    {
      // Both edges are scaled and the width is their difference, so neighbouring buttons still
      // meet. With a client at x 100 and 320 wide, a virtual width of 640, l.x 64 and l.width 128,
      // the left edge is 132, the right edge 196 and the width 64.
      screenRect.x = client->x + l.x / vw * client->width;
      screenRect.width = (l.x + l.width) / vw * client->width + client->x - screenRect.x;
    }
    else
    {
      screenRect.x = client->x + l.x;
      screenRect.width = l.width;
    }
    if (vh > 0.0f && !titleButton)
    {
      screenRect.y = client->y + l.y / vh * client->height;
      screenRect.height = (l.y + l.height) / vh * client->height + client->y - screenRect.y;
    }
    else
    {
      screenRect.y = client->y + l.y;
      screenRect.height = l.height;
    }
  }
  else
    screenRect = layoutRect;
  const _MWinLayoutSettings* layout = GetLayoutSettings();
  if (!layout)
    return;
  if (window)
  {
    // Keeps a button at least 2 units each way, however small the window scales it.
    screenRect.width = std::max(screenRect.width, 2.0f);
    screenRect.height = std::max(screenRect.height, 2.0f);
  }
  drawRect = screenRect;
  float ex = 0, et = 0, eb = 0;
  // The texture may reach beyond the button. With ex 4, et 2 and eb 3, a button at 100, 50 sized
  // 80 by 20 is drawn at 96, 48 sized 88 by 25. screenRect stays as it was, so the pointer test
  // ignores this border.
  if (texBut >= 0 && type != MWIN_BUTTON_PANEL && type != MWIN_BUTTON_SCRIPT &&
      mwin->GetTextures()->GetTexButDrawExtra(texBut, &ex, &et, &eb))
  {
    drawRect.x -= ex;
    drawRect.width += 2.0f * ex;
    drawRect.y -= et;
    drawRect.height += et + eb;
  }
  // The title-bar buttons sit above the window's rectangle and are drawn without crop.
  if (window && !titleButton)
  {
    const _Dimension* clip = window->GetDimensionP();
    // The size is cut before the position moves, because the cut is worked out from the old
    // position. With the clip at y 100, a rectangle at y 90 and 30 high becomes y 100 and 20 high.
    if (drawRect.y < clip->y)
    {
      drawRect.height -= clip->y - drawRect.y;
      drawRect.y = clip->y;
    }
    if (drawRect.y + drawRect.height > clip->y + clip->height)
      drawRect.height = clip->y + clip->height - drawRect.y;
    if (drawRect.width > 0.0f && drawRect.x < clip->x)
    {
      drawRect.width -= clip->x - drawRect.x;
      drawRect.x = clip->x;
    }
    if (drawRect.width > 0.0f && drawRect.x + drawRect.width > clip->x + clip->width)
      drawRect.width = clip->x + clip->width - drawRect.x;
    // A rectangle wholly outside the window comes out with a zero or negative size. Both sizes are
    // zeroed so that no negative one is left.
    if (drawRect.width <= 0.0f || drawRect.height <= 0.0f)
      drawRect.width = drawRect.height = 0.0f;
  }
  textInset = layout->textInset;
  // With an inset of 4, a factor of 0.05 and a width of 200, the text is inset by 14. The width is
  // the unclipped one, so the text does not shift as the button slides out of the window.
  if ((type == MWIN_BUTTON_PUSH || type == MWIN_BUTTON_LABEL || type == MWIN_BUTTON_HORZ_SCROLLBAR) &&
      (texBut >= 0 || customTexturesOn))
    textInset = layout->textInsetFactor * screenRect.width + layout->textInset;
  const _Dimension& s = screenRect;
  // The comparisons are strict, so a button that just touches a screen edge still counts as on
  // screen.
  onScreen = !(s.y + s.height < 0.0f || s.y > MWIN_VIRTUAL_HEIGHT || s.x + s.width < 0.0f || s.x > MWIN_VIRTUAL_WIDTH);
  // Comes last, so that an override or a panel's row count sees the finished rectangles.
  DimensionChanged();
}

void MWinButton::DimensionChanged()
{
  if (type == MWIN_BUTTON_PANEL)
    PanelUpdateNumPerPageVar(-99);
  RequestRender();
}

bool MWinButton::GetDimension(_Dimension* out) const
{
  if (!out)
    return false;
  *out = layoutRect;
  return true;
}

bool MWinButton::GetScreenDimension(_Dimension* out) const
{
  if (!out)
    return false;
  *out = screenRect;
  return true;
}

// A key outside 0 to 255 counts as not held instead of indexing the table, and a table value of 1
// is not enough to count as held.
bool MWinButton::IsKeyHeld(int key) { return key >= 0 && key < 256 && EngKeyStates[key] > 1; }

bool MWinButton::IsPointerOver() const
{
  return MWinPointInArea(screenRect, mwin->GetPointerX(), mwin->GetPointerY());
}

void MWinButton::MoveMouseToButton()
{
  if (window)
    window->MoveMouseToButton(this);
}

// The order of the tests is the priority: a disabled button looks disabled even when pressed, and
// a pressed one looks pressed even when focused.
int MWinButton::GetTextureState() const
{
  if (!enabled)
    return MWIN_TEXSTATE_DISABLED;
  if (pressed)
    return MWIN_TEXSTATE_PRESSED;
  return focused ? MWIN_TEXSTATE_MOUSE_OVER : MWIN_TEXSTATE_NORMAL;
}

bool MWinButton::CanTakeFocus()
{
  if (!enabled || !visible || !navigable || type == MWIN_BUTTON_LABEL || type == MWIN_BUTTON_FRAME)
    return false;
  // Only a push button needs a callback to be focusable.
  return type != MWIN_BUTTON_PUSH || HasCallback();
}

// ================================================================================================
// 3. Focus, capture and the kinds' shares of the virtual operations
// ================================================================================================
char MWinButton::CreateGraphics()
{
  CreateCustomTexBut();
  // Catches up on layout: Relayout does nothing while the root has no textures, so rectangles set
  // before then are computed here.
  Relayout();
  return 1;
}

char MWinButton::Tick()
{
  if (!active || !enabled || !visible)
    return 0;
  // Repeated on every tick while focused, so the highlight follows the button when its rectangle
  // moves.
  if (focused && CanTakeFocus())
    mwin->SetControllerHighlight(this, &screenRect);
  switch (type)
  {
  case MWIN_BUTTON_TEXTEDIT: return TextEditTick();
  case MWIN_BUTTON_LIST: return ListTick();
  case MWIN_BUTTON_PANEL: return 0;
  default: return PictureTick();
  }
}

char MWinButton::HandleDoubleClick(int button)
{
  if (!active || !focused || !visible || !enabled || button != 0)
    return 0;
  if (type == MWIN_BUTTON_CHECKBOX)
  {
    // 1 - state turns 0 into 1 and 1 into 0. The notification may remove the button, so no member
    // is touched after this call.
    CheckboxSet(char(1 - checkbox.state), 1);
    return 1;
  }
  if (type == MWIN_BUTTON_PANEL)
    return PanelHandleDoubleClick();
  return 0;
}

void MWinButton::CancelPress()
{
  if (!active)
    return;
  pressed = 0;
  captureState = 0;
}

char MWinButton::HandleMouseMove()
{
  if (!active || !visible)
    return 0;
  switch (type)
  {
  case MWIN_BUTTON_LIST: return ListHandleMouseMove();
  case MWIN_BUTTON_PANEL: return PanelHandleMouseMove();
  // Only a list and a panel act on pointer movement here; for the other kinds any capture left
  // over is dropped.
  default: captureState = 0; return 0;
  }
}

char MWinButton::HandleMouseWheel(int steps)
{
  if (!active || !focused || !visible)
    return 0;
  // A wheel callback replaces the kind's own scrolling entirely, even when it returns 0.
  if (wheelCallback)
    return wheelCallback(steps);
  if (type == MWIN_BUTTON_LIST)
    return ListHandleWheel(steps);
  if (type == MWIN_BUTTON_PANEL)
    return PanelHandleWheel(steps);
  return 0;
}

char MWinButton::HandleChar(unsigned char character)
{
  if (!active || !focused || !visible || type != MWIN_BUTTON_TEXTEDIT)
    return 0;
  return TextEditHandleKeyDownUChar(character);
}

char MWinButton::HandleKeyUp(int key) { return 0; }

char MWinButton::IsCapturingInput()
{
  if (!active || !focused)
    return 0;
  switch (type)
  {
  case MWIN_BUTTON_TEXTEDIT: return textEditing;
  case MWIN_BUTTON_LIST: return listOpen;
  case MWIN_BUTTON_PANEL: return captureState != 0;
  default: return 0;
  }
}

void MWinButton::GainFocus()
{
  if (focused)
    return;
  focused = 1;
  RequestRender();
}

void MWinButton::LoseFocus()
{
  // Ending an edit or closing a list reports it, and the report may remove this button.
  IdRecord record;
  // The ids are recorded before the report, while the window and collection can still be read. The
  // guard keeps a removed button's memory valid until this function returns, which the check below
  // relies on.
  CaptureIds(&record);
  MWin::DispatchGuard guard(mwin);
  if (type == MWIN_BUTTON_TEXTEDIT && textEditing)
    TextEditTurnOffEditing(0);
  else if (type == MWIN_BUTTON_LIST && listOpen)
    ListClose(0, 1);
  if (!StillExists(record))
    return;
  CancelPress();
  // Needed besides CancelPress, which returns without clearing anything on an inactive button.
  captureState = 0;
  // Tested again because the report above may already have taken the focus away.
  if (focused)
  {
    focused = 0;
    RequestRender();
  }
}

// ================================================================================================
// 4. The registered variable and entry texts
// ================================================================================================
char MWinButton::RegisterCharVariable(char* var)
{
  // Starting from a fresh record drops any earlier binding, so a button has at most one variable.
  // A null pointer leaves the kind at MWIN_VAR_NONE.
  variable = _MWinRegisteredVariable();
  if (var)
  {
    variable.kind = MWIN_VAR_CHAR;
    variable.charVar = var;
  }
  return 1;
}

char MWinButton::RegisterIntVariable(int* var, int multiplier)
{
  // Checked before the record is reset, so a refused call leaves the earlier binding in place.
  if (multiplier == 0)
  {
    DebugError(ENG_FN, "ID: %s - 0 val passed as mult", id);
    return 0;
  }
  variable = _MWinRegisteredVariable();
  if (var)
  {
    variable.kind = MWIN_VAR_INT;
    variable.intVar = var;
    variable.intMultiplier = multiplier;
  }
  return 1;
}

char MWinButton::RegisterFloatVariable(float* var, float multiplier)
{
  variable = _MWinRegisteredVariable();
  if (var)
  {
    variable.kind = MWIN_VAR_FLOAT;
    variable.floatVar = var;
    variable.floatMultiplier = multiplier;
  }
  return 1;
}

char MWinButton::RegisterFloatTripleVariable(float* rgb)
{
  variable = _MWinRegisteredVariable();
  if (rgb)
  {
    variable.kind = MWIN_VAR_FLOAT_TRIPLE;
    variable.floatTriple = rgb;
  }
  return 1;
}

// The value is stored as it is, without intMultiplier, and ReadChoiceVariable reads it back the
// same way. Bindings of other kinds are left alone.
void MWinButton::WriteChoiceVariable(int value)
{
  if (variable.kind == MWIN_VAR_CHAR && variable.charVar)
    *variable.charVar = char(value);
  else if (variable.kind == MWIN_VAR_INT && variable.intVar)
    *variable.intVar = value;
}

int MWinButton::ReadChoiceVariable() const
{
  if (variable.kind == MWIN_VAR_CHAR && variable.charVar)
    return *variable.charVar;
  if (variable.kind == MWIN_VAR_INT && variable.intVar)
    return *variable.intVar;
  return 0;
}

const char** MWinEntryTexts::Copy(int count, const char* const* texts)
{
  // Built aside first: the texts handed in may be this list's own.
  std::vector<std::string> copies;
  std::vector<const char*> array;
  for (int i = 0; texts && i < count; ++i)
    copies.emplace_back(texts[i] ? texts[i] : "");
  // A second pass, because growing the vector can move the strings and invalidate pointers taken
  // earlier. For "A", null, "B" the strings are "A", "", "B" and the pointers A, null, B: the
  // empty placeholder keeps the indexes in step.
  for (int i = 0; texts && i < count; ++i)
    array.push_back(texts[i] ? copies[size_t(i)].c_str() : nullptr);
  // Swapping vectors leaves their elements where they are, so the new pointers stay valid. The old
  // strings are freed on return, after everything has been copied; pointers from an earlier Copy
  // are invalid from then on.
  strings.swap(copies);
  pointers.swap(array);
  return pointers.empty() ? nullptr : pointers.data();
}

const char* MWinButton::EntryText(int entry, int count, MWinFillCallback fill, const char** array, char tokenMode)
{
  // An entry of -1, meaning nothing selected, ends here as an empty text.
  if (entry < 0 || entry >= count)
    return "";
  const char* text = nullptr;
  // The first source present decides: a fill callback that returns null gives "" and does not fall
  // back to the array or the token.
  if (fill)
    text = fill(entry, this, fillData);
  else if (array)
    text = array[entry];
  else if (tokenMode && token[0] && tokenNum >= 0 && entry < subTextCount)
    text = EngLanguagesGetString(tokenNum, entry);
  return text ? text : "";
}

// Notify is here because every kind uses it; the press path itself is in MWinButtonInput.cpp.
void MWinButton::CaptureIds(IdRecord* record) const
{
  // A part of another button (a colour chooser's bar) is not in its window's lists: it lives as long as
  // the button that owns it, so that button's ids stand for it.
  const MWinButton* named = parent ? parent : this;
  // Zeroing leaves an empty string for each id not filled in below, which StillExists reads as
  // having nothing to look up.
  memset(record, 0, sizeof(*record));
  record->mwin = mwin;
  MWinCopyID(record->buttonId, named->id);
  if (window)
  {
    MWinCopyID(record->windowId, window->GetID());
    if (window->GetCollection())
      MWinCopyID(record->collectionId, window->GetCollection()->GetID());
  }
}

bool MWinButton::StillExists(const IdRecord& record) const
{
  // A button of a window outside any collection (one being built) cannot be looked up: trusted.
  if (!record.collectionId[0] || !record.windowId[0] || !record.buttonId[0])
    return record.mwin != nullptr;
  const MWinButton* named = parent ? parent : this;
  // Comparing pointers, not just ids, catches a new button created under the same ids during the
  // callback. The root must be on before it is searched, and for a part both the owner and the
  // part itself must be alive.
  return record.mwin->IsOn() &&
         record.mwin->GetButtonFromIDs(record.collectionId, record.windowId, record.buttonId, 0) == named &&
         named->IsAlive() && IsAlive();
}

void MWinButton::NotifyScroll(double position, char dragging)
{
  if (!HasCallback())
    return;
  _MWinButtonCallbackInfo info;
  // Must come before the two assignments, which put this report's values over the general ones.
  FillCallbackInfo(&info);
  info.scrollPos = position;
  info.dragging = dragging;
  Notify(&info);
}

bool MWinButton::EntrySourceOk(const char* fn, int count, int minCount, bool countNamesEntries, bool haveSource,
                                const char* what) const
{
  // The count is judged first, so a call with both a bad count and no source logs only the count.
  if (count < minCount)
  {
    DebugError(fn, "invalid num%s %d (ID: %s)", countNamesEntries ? " entries" : "", count, id);
    return false;
  }
  if (!haveSource)
  {
    DebugError(fn, "Null %s (ID: %s)", what, id);
    return false;
  }
  return true;
}

bool MWinButton::Notify(_MWinButtonCallbackInfo* info)
{
  // True means that the button still exists, not that someone took the press.
  if (!HasCallback())
    return true;
  IdRecord record;
  CaptureIds(&record);
  MWin::DispatchGuard guard(mwin);
  // The result is ignored because false could mean either that nothing took the press or that the
  // button went away. StillExists separates the two.
  CallCallbacks(info);
  return StillExists(record);
}
