// MWinHorzScrollbar.cpp - the horizontal slider (see the header).
//
//   1. Construction and value
//   2. Steps and geometry
//   3. Input
//   4. Drawing
#include "MWinHorzScrollbar.h"

#include "EngMain.h"
#include "EngMath.h"
#include "MWin.h"
#include "MWinDraw.h"
#include "MWinTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// ================================================================================================
// 1. Construction and value
// ================================================================================================
MWinHorzScrollbar::MWinHorzScrollbar(MWin* mwin_, const char* id_, MWinGroup* group_, const char* texButId_,
                                     const char* text, float x, float y, float w, float h)
  : MWinButton(mwin_, id_, group_, MWIN_BUTTON_HORZ_SCROLLBAR, texButId_, text, x, y, w, h)
{
  active = 1;
}

MWinHorzScrollbar::~MWinHorzScrollbar() = default;

double MWinHorzScrollbar::GetPosDouble() const { return type == MWIN_BUTTON_HORZ_SCROLLBAR ? position : -1.0; }

void MWinHorzScrollbar::SetPosDouble(double value, char drag, char force, char call)
{
  if (type != MWIN_BUTTON_HORZ_SCROLLBAR)
  {
    DebugError(ENG_FN, "Not a scrollbar [%s]", id);
    return;
  }
  // Out-of-range values stop at the nearer end: 130 in 0..100 becomes 100. This keeps the position
  // inside the range whoever calls.
  const double v = std::max(minimum, std::min(value, maximum));
  // With call set, an unchanged value is still reported, so dragging on past an end keeps calling
  // back with the same position.
  if (!force && v == position)
  {
    if (call)
      Report(drag);
    return;
  }
  // Position, text and variable are all up to date before the callbacks run. Report stays last
  // because a callback may remove the bar, and nothing here touches it afterwards.
  position = v;
  UpdateText();
  WriteVariable();
  RequestRender();
  // Set only when a drag really moved the value; EndDrag uses it to decide whether a closing
  // report is due.
  if (drag)
    finalPending = 1;
  if (call)
    Report(drag);
}

void MWinHorzScrollbar::Report(char drag) { NotifyScroll(position, drag); }

// The reverse of UpdateFromVariable. With an int multiplier of 10, a variable of 5 reads as
// position 50, and a position of 47 goes back as 4.7, rounded to 5.
void MWinHorzScrollbar::WriteVariable()
{
  const _MWinRegisteredVariable& var = variable;
  // Limited to what a char holds on either side of zero: position 180 in a range of 0..200 is
  // stored as 127.
  if (var.kind == MWIN_VAR_CHAR && var.charVar)
    *var.charVar = char(std::max(-127, std::min(EngMathRoundDoubleToInt(position), 127)));
  else if (var.kind == MWIN_VAR_INT && var.intVar)
    // In the variable's own units, as it was read (value times the multiplier).
    *var.intVar = EngMathRoundDoubleToInt(position / double(var.intMultiplier));
  else if (var.kind == MWIN_VAR_FLOAT && var.floatVar)
    *var.floatVar = var.floatMultiplier > 0.0f ? float(position / var.floatMultiplier) : float(position);
}

void MWinHorzScrollbar::SetRangeDouble(double min, double max, double big, double small)
{
  if (min > max)
    return;
  position = minimum = min;
  maximum = max;
  // A range of 0..50 without given steps gets a big step of 5 and a small one of 0.5.
  bigStep = big > 0.0 ? big : (max - min) / 10.0;
  smallStep = small > 0.0 ? small : (max - min) / 100.0;
  Relayout();
}

void MWinHorzScrollbar::SetRangeIntSteps(int min, int max, int big, int small)
{
  if (max < min)
    return;
  position = minimum = min;
  maximum = max;
  bigStep = big != 0 ? big : (max - min) / 10;
  smallStep = small != 0 ? small : (max - min) / 100;
  Relayout();
}

void MWinHorzScrollbar::RegisterCharVariable(char* var, char call)
{
  MWinButton::RegisterCharVariable(var);
  if (var)
    SetPosDouble(*var, 0, 0, call);
}

void MWinHorzScrollbar::RegisterIntVariable(int* var, int multiplier, char call)
{
  if (!MWinButton::RegisterIntVariable(var, multiplier))
    return;
  // The product is formed in double, so a large variable times a large multiplier does not
  // overflow an int.
  if (var)
    SetPosDouble(double(*var) * multiplier, 0, 0, call);
}

void MWinHorzScrollbar::RegisterFloatVariable(float* var, float multiplier, char call)
{
  MWinButton::RegisterFloatVariable(var, multiplier);
  if (var)
    SetPosDouble(double(*var) * multiplier, 0, 0, call);
}

// SetPosDouble limits the value read and writes the result back when the position changes: an int
// variable of 150 with multiplier 1 in 0..100 becomes 100 itself. Set the range before taking a
// value from a variable, as setting it later also puts the position back to the minimum.
void MWinHorzScrollbar::UpdateFromVariable(char call)
{
  const _MWinRegisteredVariable& var = variable;
  if (var.kind == MWIN_VAR_CHAR && var.charVar)
    SetPosDouble(*var.charVar, 0, 0, call);
  else if (var.kind == MWIN_VAR_INT && var.intVar)
    SetPosDouble(double(*var.intVar) * var.intMultiplier, 0, 0, call);
  else if (var.kind == MWIN_VAR_FLOAT && var.floatVar)
    SetPosDouble(double(*var.floatVar) * var.floatMultiplier, 0, 0, call);
}

void MWinHorzScrollbar::SetAutoTextFloat(char on, char decimals, char keepText, float multiplier, char brackets_)
{
  if (decimals < 0 || decimals > 4)
  {
    DebugError(ENG_FN, "Decimal places=%d not supported", decimals);
    return;
  }
  if (!on)
  {
    textMode = 0;
    SetText(prefix.c_str());
    return;
  }
  // The kept text is taken once: later calls would otherwise take the value text in as well.
  if (!keepText)
    prefix.clear();
  else if (textMode == 0)
    prefix = GetShownText(0);
  // The added 1 keeps a value text without decimals (mode 1) apart from no value text (mode 0).
  textMode = decimals + 1;
  textMultiplier = multiplier == 0.0f ? 1.0f : multiplier;
  brackets = brackets_;
  UpdateText();
}

void MWinHorzScrollbar::UpdateText()
{
  if (textMode == 0)
    return;
  char number[64];
  // Position 47 with multiplier 0.5 and one decimal gives 23.5. After the prefix Volume the text
  // is Volume [23.5] with brackets, Volume 23.5 without, and just 23.5 when there is no prefix.
  snprintf(number, sizeof(number), "%.*f", textMode - 1, double(textMultiplier) * position);
  std::string text = prefix;
  if (!prefix.empty())
    text += brackets ? std::string(" [") + number + "]" : std::string(" ") + number;
  else
    text = number;
  SetText(text.c_str());
}

// ================================================================================================
// 2. Steps and geometry
// ================================================================================================
void MWinHorzScrollbar::StepSmall(int direction)
{
  if (smallStep == 0.0)
    return;
  // In 0..100 with a step of 30, position 90 stays put going up, since it lies above 70. Nothing
  // is reported then.
  if (direction < 0 && position >= minimum + smallStep)
    SetPosDouble(position - smallStep, 0, 0, 1);
  else if (direction > 0 && position <= maximum - smallStep)
    SetPosDouble(position + smallStep, 0, 0, 1);
}

void MWinHorzScrollbar::StepBig(int direction)
{
  // Unlike the small step this one is cut at the ends: 95 plus 10 gives 100. At the end it still
  // reports, because SetPosDouble is called even without a change.
  SetPosDouble(std::max(minimum, std::min(position + direction * bigStep, maximum)), 0, 0, 1);
}

void MWinHorzScrollbar::MoveBy(double amount, char relative)
{
  const double v = std::max(minimum, std::min(position + (relative ? (maximum - minimum) * amount : amount), maximum));
  if (v != position)
    SetPosDouble(v, 0, 0, 1);
}

MWinHorzScrollbar::Geometry MWinHorzScrollbar::GetGeometry() const
{
  Geometry g = {};
  const _MWinLayoutSettings* layout = GetLayoutSettings();
  if (!layout)
    return g;
  const _Dimension& r = screenRect;
  g.thumbWidth = InterfaceScaleX() * layout->hScrollThumbWidth;
  g.thumbHeight = InterfaceScaleY() * layout->hScrollHeight;
  g.arrowWidth = layout->arrowWidth;
  const bool arrows = leftArrow || rightArrow;
  // trackStart and trackLength describe the travel of the thumb's left edge, which is why the
  // thumb's width is taken off. A bar at x 100, 200 wide, with inset 2, thumb 16 and both arrows
  // 12 wide starts at 114 with length 156, so at the maximum the thumb spans 270 to 286, just
  // short of the right arrow.
  g.trackStart = r.x + layout->hScrollTrackInset + (leftArrow ? g.arrowWidth : 0.0f);
  g.trackLength = r.width - g.thumbWidth - 2.0f * layout->hScrollTrackInset - (arrows ? 2.0f * g.arrowWidth : 0.0f);
  const double range = maximum - minimum;
  // In that example a position of 25 in 0..100 puts the thumb at 114 + 39 = 153. An empty range
  // leaves it at the start instead of dividing by zero.
  g.thumbX = range > 0.0 ? g.trackStart + float(double(g.trackLength) * (position - minimum) / range) : g.trackStart;
  g.top = r.y + (r.height - g.thumbHeight) * 0.5f;
  return g;
}

_Dimension MWinHorzScrollbar::GetTextArea() const
{
  if (!HasText(0))
    return {screenRect.x, screenRect.y, 0.0f, screenRect.height};
  const Geometry g = GetGeometry();
  // The stretch of the track the thumb can cover, and the free part on the thumb's far side from the
  // bar's middle, kept a little apart from the thumb.
  constexpr float kGap = 2.0f;
  const float left = g.trackStart, right = g.trackStart + g.trackLength + g.thumbWidth;
  // With the track from 114 to 286 the middle is 200. At position 75 the thumb starts at 231 and
  // its centre, 239, lies right of that, so the text gets 114 to 229.
  const bool thumbRight = g.thumbX + g.thumbWidth * 0.5f > (left + right) * 0.5f;
  const float x0 = thumbRight ? left : g.thumbX + g.thumbWidth + kGap;
  const float x1 = thumbRight ? g.thumbX - kGap : right;
  return {x0, screenRect.y, std::max(0.0f, x1 - x0), screenRect.height};
}

double MWinHorzScrollbar::ValueAt(float x) const
{
  const Geometry g = GetGeometry();
  if (g.trackLength == 0.0f)
    return 0.0;
  // Inverts thumbX for a pointer on the thumb's centre: x 200 gives (200 - 8 - 114) * 100 / 156 =
  // 50.
  double v = minimum + double(x - g.thumbWidth * 0.5f - g.trackStart) * (maximum - minimum) / g.trackLength;
  // Inside the bar, points beyond the track's ends count as the ends. Beyond the bar's own edge
  // the value may leave the range on that side, which a press rejects and SetPosDouble limits
  // during a drag.
  if (x > screenRect.x)
    v = std::max(v, minimum);
  if (x < screenRect.x + screenRect.width)
    v = std::min(v, maximum);
  return v;
}

char MWinHorzScrollbar::IsPointerOverThumb() const
{
  const Geometry g = GetGeometry();
  const float px = mwin->GetPointerX(), py = mwin->GetPointerY();
  return py >= screenRect.y && py <= screenRect.y + screenRect.height && px >= g.thumbX &&
         px <= g.thumbX + g.thumbWidth;
}

// ================================================================================================
// 3. Input
// ================================================================================================
void MWinHorzScrollbar::EndDrag()
{
  // Both flags are cleared before the callbacks run, so a callback that leads back here through
  // LoseFocus or CancelPress does not cause a second closing report.
  dragging = 0;
  if (finalPending)
  {
    // The callbacks see the final value once more, not dragging.
    finalPending = 0;
    // The value is the current one, so SetPosDouble only reports and does not write the variable
    // again.
    SetPosDouble(position, 0, 0, 1);
  }
}

char MWinHorzScrollbar::HandleMouseButton(int button, char down, int)
{
  pressed = 0;
  if (!IsAlive() || !focused || !enabled || !visible)
  {
    if (down)
      dragging = 0;
    return 0;
  }
  // A release, or a press of another mouse button, ends a drag. The result is whether one was
  // running, so it is saved before EndDrag clears the flag.
  if (button != 0 || !down)
  {
    const char was = dragging;
    EndDrag();
    return was;
  }
  pressed = 1;
  if (!IsPointerOver())
    return 0;
  const _MWinLayoutSettings* layout = GetLayoutSettings();
  if (!layout)
    return 0;
  const Geometry g = GetGeometry();
  const float px = mwin->GetPointerX();
  const _Dimension& r = screenRect;
  const float inset = layout->arrowInset;
  if (leftArrow && px >= r.x + inset && px < r.x + inset + g.arrowWidth)
    StepSmall(-1);
  else if (rightArrow && px >= r.x + r.width - inset - g.arrowWidth && px < r.x + r.width - inset)
    StepSmall(1);
  else if (px >= g.thumbX && px <= g.thumbX + g.thumbWidth)
  {
    dragging = 1;
    // Keeps the grab point: a thumb from 153 to 169 has its centre at 161, so a press at 165
    // stores 4. HandleMouseMove subtracts it, and the thumb does not jump to centre itself under
    // the pointer.
    dragOffset = px - g.thumbX - g.thumbWidth * 0.5f;
  }
  else
  {
    const double v = ValueAt(px);
    if (v < minimum || v > maximum)
      return 0;
    // One press moves one big step toward the pointer, not to it: from 25 a press at 50 gives 35,
    // and from 45 it gives 55.
    StepBig(v > position ? 1 : -1);
  }
  return 1;
}

char MWinHorzScrollbar::HandleDoubleClick(int button)
{
  if (!IsAlive() || !focused || !visible || !enabled || button != 0)
    return 0;
  // Counts as one more press, so quick clicks on an arrow or the track keep stepping.
  return HandleMouseButton(0, 1, 0);
}

void MWinHorzScrollbar::CancelPress()
{
  pressed = 0;
  if (dragging)
    EndDrag();
}

char MWinHorzScrollbar::HandleMouseMove()
{
  if (!dragging || !IsAlive() || !visible)
    return 0;
  // The drag flag tells the callbacks that more changes may follow and arms the closing report in
  // EndDrag.
  SetPosDouble(ValueAt(mwin->GetPointerX() - dragOffset), 1, 0, 1);
  return 1;
}

char MWinHorzScrollbar::HandleMouseWheel(int steps)
{
  if (!focused || !IsAlive() || !visible)
    return 0;
  // A callback may remove the bar: keep it in memory to read its position afterwards.
  MWin::DispatchGuard guard(mwin);
  const double before = position;
  // Positive steps lower the value and negative ones raise it. Each step that fits reports on its
  // own.
  for (int i = 0; i < steps; ++i)
    StepSmall(-1);
  for (int i = 0; i > steps; --i)
    StepSmall(1);
  // One sound for the whole wheel movement, and none when the bar was already at its end.
  if (position != before)
    MWinPlaySound(MWIN_SOUND_KEY);
  return 1;
}

char MWinHorzScrollbar::HandleKeyDown(int key)
{
  if (!focused || !IsAlive() || !visible)
    return 0;
  switch (key)
  {
  case kKeyPageUp:
  case kKeyUp: StepBig(-1); return 1;
  case kKeyPageDown:
  case kKeyDown: StepBig(1); return 1;
  case kKeyLeft: StepSmall(-1); return 1;
  case kKeyRight: StepSmall(1); return 1;
  default: return keyCallback ? keyCallback(key, this) : 0;
  }
}

char MWinHorzScrollbar::ProcessControllerInput(const _MWinControllerInputData* data)
{
  if (!data || !focused || !IsAlive() || !visible)
    return 0;
  // Only the press acts, but the release of the same button also returns 1, so it counts as
  // handled too.
  const bool down = data->pressed != 0;
  switch (data->kind)
  {
  case MWIN_CI_A:
  case MWIN_CI_RIGHT_TRIGGER:
    if (down)
      StepSmall(1);
    return 1;
  case MWIN_CI_X:
  case MWIN_CI_B:
  case MWIN_CI_LEFT_TRIGGER:
    if (down)
      StepSmall(-1);
    return 1;
  case MWIN_CI_LEFT_SHOULDER:
    if (down)
      StepBig(-1);
    return 1;
  case MWIN_CI_RIGHT_SHOULDER:
    if (down)
      StepBig(1);
    return 1;
  default: return 0;  // directions move the focus
  }
}

char MWinHorzScrollbar::HandleControllerRightStickInput(const _Vector2d* stick)
{
  if (!stick || !focused || !IsAlive() || !visible)
    return 0;
  // Small deflections are ignored and return 0, so a stick resting slightly off centre does not
  // make the value creep.
  if (std::fabs(stick->x) < 0.1f)
    return 0;
  // Half deflection for a frame of 0.02 moves a 0..100 bar by 0.5 * 0.02 * 100 = 1.
  MoveBy(double(stick->x) * EngMainFrameTime, 1);
  return 1;
}

char MWinHorzScrollbar::IsCapturingInput() { return IsAlive() && focused && dragging; }

void MWinHorzScrollbar::LoseFocus()
{
  // Ends the drag first, so its closing report goes out before the base class handles the loss of
  // focus.
  if (dragging)
    EndDrag();
  MWinButton::LoseFocus();
}

// ================================================================================================
// 4. Drawing
// ================================================================================================
void MWinHorzScrollbar::RenderParts(int state)
{
  MWinTextures* t = mwin->GetTextures();
  const _MWinLayoutSettings* layout = GetLayoutSettings();
  if (!t || !layout)
    return;
  const Geometry g = GetGeometry();
  const _Dimension& r = screenRect;
  if (leftArrow)
    t->DrawTexBut(t->GetStandardTexButNum(MWIN_STD_TEX_LEFT_ARROW), state, r.x + layout->arrowInset, g.top,
                  g.arrowWidth, g.thumbHeight, nullptr);
  if (rightArrow)
    t->DrawTexBut(t->GetStandardTexButNum(MWIN_STD_TEX_RIGHT_ARROW), state,
                  r.x + r.width - layout->arrowInset - g.arrowWidth, g.top, g.arrowWidth, g.thumbHeight, nullptr);
  // The thumb keeps the normal texture whatever the state, and it alone among these parts takes
  // the multiplier colour.
  t->DrawTexBut(t->GetStandardTexButNum(MWIN_STD_TEX_SCROLL_BUTTON), MWIN_TEXSTATE_NORMAL, g.thumbX, g.top,
                g.thumbWidth, g.thumbHeight, multiplierMode ? &multiplier : nullptr);
  // The text in the free part beside the thumb, shrunk where it is wider.
  const _Dimension area = GetTextArea();
  if (area.width <= 0.0f)
    return;
  // The text must fit the space beside the thumb, so shrinking is forced for this drawing only and
  // the button's own setting is put back.
  const char shrink = shrinkToFit;
  shrinkToFit = 1;
  if (EngFont* font = GetFont())
  {
    PrepareFont(font);
    DrawTextLines(&area);
  }
  shrinkToFit = shrink;
}

void MWinHorzScrollbar::Render()
{
  if (!onScreen || !visible || (multiplierMode && multiplier.alpha == 0.0f))
    return;
  // Comes after the visibility tests so that each successful crop is matched by TurnOffCrop; the
  // early returns in RenderParts still come back here.
  if (!TurnOnCrop())
    return;
  const int state = GetTextureState();
  DrawBack(state, &screenRect);
  RenderParts(state);
  TurnOffCrop();
}
