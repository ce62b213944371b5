// MWinVertScrollbar.cpp - position, steps, dragging and drawing of the vertical scroll bar.
#include "MWinVertScrollbar.h"

#include "EngMain.h"
#include "MWin.h"
#include "MWinTextures.h"
#include "MWinWindow.h"

#include <algorithm>
#include <cmath>

MWinVertScrollbar::MWinVertScrollbar(MWin* mwin_, const char* id_, MWinGroup* group_, const char* texButId_,
                                     const char* text, float x, float y, float w, float h)
  : MWinButton(mwin_, id_, group_, MWIN_BUTTON_VERT_SCROLLBAR, texButId_, text, x, y, w, h)
{
  active = 1;
}

// ================================================================================================
// Position and range
// ================================================================================================
void MWinVertScrollbar::Report(char draggingFlag) { NotifyScroll(position, draggingFlag); }

void MWinVertScrollbar::SetPosDouble(double pos, char draggingFlag, char force, char call)
{
  if (type != MWIN_BUTTON_VERT_SCROLLBAR)
  {
    DebugError(ENG_FN, "Not a scrollbar [%s]", id);
    return;
  }
  pos = std::clamp(pos, minimum, maximum);
  if (pos == position && !force)
  {
    if (call)
      Report(draggingFlag);
    return;
  }
  position = ApplySnap(pos);
  WriteVariable();
  RequestRender();
  if (draggingFlag)
    movedWhileDragging = 1;
  if (call)
    Report(draggingFlag);
}

void MWinVertScrollbar::SetRangeDouble(double minimum_, double maximum_, double bigStep_, double smallStep_)
{
  if (minimum_ > maximum_)
    return;
  minimum = position = minimum_;
  maximum = maximum_;
  bigStep = bigStep_ > 0.0 ? bigStep_ : (maximum - minimum) / 10.0;
  smallStep = smallStep_ > 0.0 ? smallStep_ : (maximum - minimum) / 100.0;
  setUp = 1;
}

void MWinVertScrollbar::WriteVariable()
{
  const double rounded = std::round(position);
  switch (variable.kind)
  {
  case MWIN_VAR_CHAR:
    if (variable.charVar)
      *variable.charVar = char(std::clamp(rounded, -127.0, 127.0));
    break;
  case MWIN_VAR_INT:
    // In the variable's own units, as it was read (value times the multiplier), like the horizontal bar.
    if (variable.intVar)
      *variable.intVar =
        int(std::round(position / double(variable.intMultiplier != 0 ? variable.intMultiplier : 1)));
    break;
  case MWIN_VAR_FLOAT:
    if (variable.floatVar)
      *variable.floatVar =
        variable.floatMultiplier > 0.0f ? float(position / variable.floatMultiplier) : float(position);
    break;
  default: break;
  }
}

void MWinVertScrollbar::RegisterFloatVariable(float* floatVar, float multiplier, char call)
{
  variable = _MWinRegisteredVariable();
  if (!floatVar)
    return;
  variable.kind = MWIN_VAR_FLOAT;
  variable.floatVar = floatVar;
  variable.floatMultiplier = multiplier;
  SetPosFloat(*floatVar * multiplier, call);
}

void MWinVertScrollbar::UpdateFromVariable(char call)
{
  switch (variable.kind)
  {
  case MWIN_VAR_CHAR:
    if (variable.charVar)
      SetPosInt(*variable.charVar, call);
    break;
  case MWIN_VAR_INT:
    if (variable.intVar)
      SetPosInt(*variable.intVar * variable.intMultiplier, call);
    break;
  case MWIN_VAR_FLOAT:
    if (variable.floatVar)
      SetPosFloat(*variable.floatVar * variable.floatMultiplier, call);
    break;
  default: break;
  }
}

double MWinVertScrollbar::ApplySnap(double value)
{
  if (snap <= 0.0f)
    return value;
  static const struct
  {
    float snap;
    double scale;
  } kSnaps[] = {{1.0f, 1.0}, {0.1f, 10.0}, {0.01f, 100.0}, {0.001f, 1000.0}};
  for (const auto& s : kSnaps)
    if (snap == s.snap)
      return std::round(value * s.scale) / s.scale;
  DebugError(ENG_FN, "Unsupported snap value %f", double(snap));
  snap = 0;
  return value;
}

// ================================================================================================
// Steps
// ================================================================================================
void MWinVertScrollbar::SmallStepUp()
{
  if (position - smallStep >= minimum)
    SetPosDouble(position - smallStep, 0, 0, 1);
}

void MWinVertScrollbar::SmallStepDown()
{
  if (position + smallStep <= maximum)
    SetPosDouble(position + smallStep, 0, 0, 1);
}

void MWinVertScrollbar::BigStep(char down)
{
  SetPosDouble(std::clamp(down ? position + bigStep : position - bigStep, minimum, maximum), 0, 0, 1);
}

void MWinVertScrollbar::MoveBy(double x, char relative)
{
  const double target = std::clamp(position + (relative ? x * (maximum - minimum) : x), minimum, maximum);
  if (target != position)
    SetPosDouble(target, 0, 0, 1);
}

// ================================================================================================
// Geometry
// ================================================================================================
float MWinVertScrollbar::TrackMargin() const
{
  const _MWinLayoutSettings* layout = GetLayoutSettings();
  return layout ? layout->vScrollTrackInset : 0.0f;
}

float MWinVertScrollbar::GetThumbHeight() const
{
  const _MWinLayoutSettings* layout = GetLayoutSettings();
  return layout ? layout->vScrollThumbLength : 0.0f;
}

float MWinVertScrollbar::GetThumbTop() const
{
  const float top = screenRect.y + TrackMargin();
  const float length = screenRect.height - GetThumbHeight() - 2.0f * TrackMargin();
  if (maximum == minimum)
    return top;
  return top + float(double(length) * (position - minimum) / (maximum - minimum));
}

double MWinVertScrollbar::PositionAtY(float y) const
{
  const float top = screenRect.y + TrackMargin();
  const float length = screenRect.height - GetThumbHeight() - 2.0f * TrackMargin();
  if (length == 0.0f)
    return 0.0;
  const double pos = minimum + double(y - GetThumbHeight() * 0.5f - top) * (maximum - minimum) / length;
  return std::clamp(pos, minimum, maximum);
}

// ================================================================================================
// Input
// ================================================================================================
void MWinVertScrollbar::EndDrag()
{
  const bool moved = movedWhileDragging != 0;
  movedWhileDragging = 0;
  captureState = 0;
  pressed = 0;
  if (moved)
    SetPosDouble(position, 0, 0, 1);
}

char MWinVertScrollbar::HandleMouseButton(int button, char down, int)
{
  if (button != 0 || !setUp || !enabled || !visible || !IsPointerOver())
  {
    CancelPress();
    return 0;
  }
  pressed = 0;
  if (!down)
  {
    const char wasDragging = captureState;
    EndDrag();
    return wasDragging;
  }
  pressed = 1;
  const float y = mwin->GetPointerY();
  if (y < screenRect.y || y > screenRect.y + screenRect.height)
    return 0;
  const float thumbTop = GetThumbTop(), thumbHeight = GetThumbHeight();
  if (y >= thumbTop && y <= thumbTop + thumbHeight)
  {
    captureState = 1;
    dragAnchor = y - thumbTop - thumbHeight * 0.5f;
    return 1;
  }
  const double target = PositionAtY(y);
  if (target >= minimum && target <= maximum)
    BigStep(target > position);
  return 1;
}

void MWinVertScrollbar::CancelPress()
{
  if (captureState)
    EndDrag();
  pressed = 0;
}

char MWinVertScrollbar::HandleMouseMove()
{
  if (!captureState)
    return 0;
  SetPosDouble(PositionAtY(mwin->GetPointerY() - dragAnchor), 1, 0, 1);
  RequestRender();
  return 1;
}

char MWinVertScrollbar::HandleMouseWheel(int steps)
{
  if (!TakesInput())
    return 0;
  const double before = position;
  for (int i = 0; i < steps; ++i)
    SmallStepUp();
  for (int i = 0; i > steps; --i)
    SmallStepDown();
  if (position != before)
    MWinPlaySound(MWIN_SOUND_KEY);
  return 1;
}

char MWinVertScrollbar::HandleKeyDown(int key)
{
  if (!TakesInput())
    return 0;
  switch (key)
  {
  case MWIN_KEY_PAGE_UP:
  case MWIN_KEY_LEFT: BigStep(0); return 1;
  case MWIN_KEY_PAGE_DOWN:
  case MWIN_KEY_RIGHT: BigStep(1); return 1;
  case MWIN_KEY_UP: SmallStepUp(); return 1;
  case MWIN_KEY_DOWN: SmallStepDown(); return 1;
  default: return keyCallback ? keyCallback(key, this) : 0;
  }
}

char MWinVertScrollbar::ProcessControllerInput(const _MWinControllerInputData* data)
{
  if (!data || !data->pressed)
    return 0;
  switch (data->kind)
  {
  case 0:
  case 11: SmallStepDown(); return 1;
  case 1:
  case 2:
  case 10: SmallStepUp(); return 1;
  case 8: BigStep(0); return 1;
  case 9: BigStep(1); return 1;
  default: return 0;
  }
}

char MWinVertScrollbar::HandleControllerRightStickInput(const _Vector2d* stick)
{
  if (!stick || std::fabs(stick->y) < 0.1f)
    return 0;
  MoveBy(double(stick->y) * EngMainFrameTime, 1);
  return 1;
}

void MWinVertScrollbar::LoseFocus()
{
  if (captureState)
    EndDrag();
  MWinButton::LoseFocus();
}

// ================================================================================================
// Drawing
// ================================================================================================
void MWinVertScrollbar::Render()
{
  if (!onScreen || !visible || (multiplierMode && multiplier.alpha == 0.0f))
    return;
  if (!TurnOnCrop())
    return;
  const int state = GetTextureState();
  MWinTextures* textures = mwin->GetTextures();
  const int back = texBut >= 0 ? texBut : textures->GetStandardTexButNum(MWIN_STD_TEX_VSCROLL_BACK);
  if (back >= 0)
    textures->DrawTexButArea(back, state, &screenRect, multiplierMode ? &multiplier : nullptr);
  const _MWinLayoutSettings* layout = GetLayoutSettings();
  const int thumb = textures->GetStandardTexButNum(MWIN_STD_TEX_VSCROLL_BUTTON);
  if (layout && thumb >= 0)
  {
    const float w = layout->vScrollWidth;
    textures->DrawTexBut(thumb, MWIN_TEXSTATE_NORMAL, screenRect.x + (screenRect.width - w) * 0.5f, GetThumbTop(), w,
                         GetThumbHeight(), multiplierMode ? &multiplier : nullptr);
  }
  MWinButton::RenderText(state);
  TurnOffCrop();
}
