// EngScroller.cpp - drags and taps inside a rectangle.
#include "EngScroller.h"

#include "EngDebug.h"
#include "EngMain.h"

#include <algorithm>
#include <cmath>

namespace
{
// A press and release closer together than this may be a tap; taps are reported this long after the last.
constexpr double kTapPressTime = 0.2;
constexpr double kTapReportDelay = 0.3;
constexpr float kDefaultThreshold = 3.0f;
}  // namespace

EngScroller::EngScroller() = default;

void EngScroller::TurnOn(const _Dimension* area_, char oneAxis_, char xEnabled, float x, float xMin, float xMax,
                         float xScale, float xThreshold, char xUnclamped, char yEnabled, float y, float yMin, float yMax,
                         float yScale, float yThreshold, char yUnclamped, float deceleration)
{
  const _Dimension a = area_ ? *area_ : _Dimension{0, 0, 640, 480};
  if (a.width <= 0.0f || a.height <= 0.0f)
  {
    DebugError(ENG_FN, "Invalid Dimension");
    on = 0;
    return;
  }
  area = a;
  oneAxis = oneAxis_;
  // Filled by position, so the values must follow the member order of Axis. The start position is
  // brought into range by the Reset calls below, which need on to be set first or they log an
  // error.
  axes[0] = {xEnabled, x, xMin, xMax, xScale, x, 0, 0, xThreshold < 0 ? kDefaultThreshold : xThreshold, xUnclamped,
             deceleration * 60.0f};
  axes[1] = {yEnabled, y, yMin, yMax, yScale, y, 0, 0, yThreshold < 0 ? kDefaultThreshold : yThreshold, yUnclamped,
             deceleration * 60.0f};
  on = 1;
  Reset(0);
  Reset(1);
}

void EngScroller::SetTapCallback(EngScrollerTapCallback callback, void* data)
{
  tapCallback = callback;
  tapData = data;
}

void EngScroller::Reset(int axis)
{
  if (!on)
    DebugError(ENG_FN, "Not on");
  Axis& a = axes[axis & 1];
  a.state = 0;
  pressX = pressY = -9999.0f;
  // std::clamp requires an upper bound not below the lower one; when max is less than min, the
  // range shrinks to min alone.
  a.pos = std::clamp(a.pos, a.min, std::max(a.min, a.max));
}

void EngScroller::ResetAll()
{
  wasPressed = 0;
  tapTime = 0;
  tapCount = 0;
  Reset(0);
  Reset(1);
}

void EngScroller::SetPosX(float x)
{
  // Reset must come first, because it would clamp the new position. On an enabled, idle axis, a
  // value outside the range then stays only until Tick pulls it back.
  Reset(0);
  axes[0].pos = x;
}

void EngScroller::SetPosY(float y)
{
  Reset(1);
  axes[1].pos = y;
}

// With oneAxis set, a drag on one axis keeps the other from being pressed or moved until the drag
// ends.
bool EngScroller::OtherDragging(int axis) const
{
  const Axis& other = axes[1 - axis];
  return oneAxis && other.enabled && other.state == 4;
}

bool EngScroller::AxisPress(int axis)
{
  if (OtherDragging(axis))
    return false;
  Axis& a = axes[axis];
  if (a.state != 0)
    Reset(axis);
  // The left and top edges belong to the area, the right and bottom ones do not: with x 0 and
  // width 640, 639.5 is inside and 640 is outside.
  if (lastX >= area.x && lastX < area.x + area.width && lastY >= area.y && lastY < area.y + area.height)
  {
    a.state = 2;
    return true;
  }
  return false;
}

bool EngScroller::AxisRelease(int axis)
{
  Axis& a = axes[axis];
  if (a.state == 0)
  {
    Reset(axis);
    return false;
  }
  a.state = 0;
  return true;
}

bool EngScroller::PointerEvent(char ignore, char pressed, float x, float y, char reset, char tapDetection)
{
  if (!on || ignore)
    return false;
  if (reset)
  {
    ResetAll();
    return false;
  }
  lastX = x;
  lastY = y;
  if (pressed)
  {
    pressX = x;
    pressY = y;
    pressTime = EngMainGetTime();
  }
  else if (wasPressed)
  {
    bool candidate = EngMainGetTime() - pressTime < kTapPressTime;
    // An enabled axis in state 4 has already dragged, and one in state 0 was not pressed inside
    // the area; either rules out a tap.
    for (const Axis& a : axes)
      if (a.enabled && (a.state < 1 || a.state > 3))
        candidate = false;
    if (candidate)
    {
      if (!tapDetection)
        return false;
      // A nonzero tapTime means an earlier tap is still waiting to be reported, so this one adds
      // to its count and restarts the delay.
      tapCount = tapTime != 0 ? tapCount + 1 : 1;
      tapTime = EngMainGetTime();
      axes[0].state = axes[1].state = 0;
      tapX = x;
      tapY = y;
      wasPressed = 0;
      return true;
    }
  }
  bool used = false;
  for (int i = 0; i < 2; ++i)
    if (axes[i].enabled)
      used |= pressed ? AxisPress(i) : AxisRelease(i);
  wasPressed = pressed;
  return used;
}

// The first move after a press sets the origin, and the move that passes the threshold only
// switches to state 4; the position follows from the next move on. With size 480 and scale 100,
// moving from 300 to 252 adds 48 / 480 * 100 = 10 to startPos.
bool EngScroller::AxisMove(int axis, float c, float size)
{
  if (OtherDragging(axis))
    return false;
  Axis& a = axes[axis];
  switch (a.state)
  {
  case 2:
    a.pressCoordinate = c;
    a.startPos = a.pos;
    a.state = 3;
    return true;
  case 3:
    if (std::fabs(c - a.pressCoordinate) > a.threshold)
      a.state = 4;
    return true;
  case 4:
    a.pos = a.startPos - (c - a.pressCoordinate) / size * a.scale;
    if (!a.unclamped)
      a.pos = std::clamp(a.pos, a.min, std::max(a.min, a.max));
    return true;
  default: return false;
  }
}

bool EngScroller::PointerMove(float x, float y, char ignore)
{
  if (!on || ignore)
    return false;
  lastX = x;
  lastY = y;
  if (oneAxis && axes[0].enabled && axes[1].enabled && axes[0].state != 4 && axes[1].state != 4)
  {
    // Until one axis is dragging, only the one with the longer travel since the press gets the
    // move, and a tie goes to y. Travel of 5 across and 2 down therefore reaches axis 0 alone.
    const int axis = std::fabs(x - pressX) > std::fabs(y - pressY) ? 0 : 1;
    return axis == 0 ? AxisMove(0, x, area.width) : AxisMove(1, y, area.height);
  }
  bool moved = false;
  if (axes[0].enabled)
    moved |= AxisMove(0, x, area.width);
  if (axes[1].enabled)
    moved |= AxisMove(1, y, area.height);
  return moved;
}

bool EngScroller::ClickAt(char ignore, float x, float y)
{
  PointerEvent(ignore, 1, x, y, 0, 1);
  return PointerEvent(ignore, 0, x, y, 0, 1);
}

bool EngScroller::Tick()
{
  if (!on)
    return false;
  if (tapTime != 0)
  {
    if (EngMainGetTime() - tapTime >= kTapReportDelay)
    {
      // Cleared before the callback runs, so taps fed in from inside it start a new count.
      tapTime = 0;
      const int count = tapCount;
      tapCount = 0;
      if (tapCallback)
        tapCallback(tapKind, count, tapX, tapY, tapData);
    }
    return true;
  }
  bool moved = false;
  for (Axis& a : axes)
  {
    if (!a.enabled || a.state != 0)
      continue;
    if (a.pos < a.min)
    {
      // The step shrinks with the distance, while the added 1 keeps it from fading out before the
      // edge, where std::min stops it. With min 0, pos -9, rate 6 and frame time 0.05 the step is
      // 10 * 6 * 0.05 = 3, giving -6.
      a.pos = std::min(a.min, a.pos + (a.min - a.pos + 1.0f) * a.returnRate * EngMainFrameTime);
      moved = true;
    }
    else if (a.pos > a.max)
    {
      a.pos = std::max(a.max, a.pos - (a.pos - a.max + 1.0f) * a.returnRate * EngMainFrameTime);
      moved = true;
    }
  }
  return moved;
}
