// EngScroller.h - pointer drags inside a rectangle turned into a scroll position on one or two axes.
//
// A press inside the area followed by a move past a small threshold drags: the position moves in
// proportion to the pointer's travel (scale = the change for a drag across the whole area), limited to
// the axis's range or, when unclamped, allowed beyond it and pulled back after the release. Short
// presses that do not become drags are taps, reported 0.3 s after the last one with the number of taps
// that followed each other. Distances are in the units of the coordinates the owner passes (640 by 480
// units in this program); times are engine time.
#pragma once

#include "EngTypes.h"

typedef void (*EngScrollerTapCallback)(char kind, int count, float x, float y, void* data);

class EngScroller
{
public:
  EngScroller();
  ~EngScroller() { TurnOff(); }

  // A null area means 0, 0, 640, 480; a width or height of 0 or less logs "Invalid Dimension" and leaves
  // the scroller off. Thresholds below 0 become 3. deceleration x 60 is the pull-back rate per second.
  void TurnOn(const _Dimension* area, char oneAxis, char xEnabled, float x, float xMin, float xMax, float xScale,
              float xThreshold, char xUnclamped, char yEnabled, float y, float yMin, float yMax, float yScale,
              float yThreshold, char yUnclamped, float deceleration);
  void TurnOff() { on = 0; }
  bool IsOn() const { return on != 0; }

  // A pointer press or release at (x, y). True when the scroller used it.
  bool PointerEvent(char ignore, char pressed, float x, float y, char reset, char tapDetection);
  bool PointerMove(float x, float y, char ignore);
  // A press and a release at (x, y) with tap detection: the release's result.
  bool ClickAt(char ignore, float x, float y);
  // Pending taps and the pull back into range; true when something changed or a tap waits.
  bool Tick();

  // Reset the axis, then set its position (not limited).
  void SetPosX(float x);
  void SetPosY(float y);
  float GetPosX() const { return axes[0].pos; }
  float GetPosY() const { return axes[1].pos; }
  // State 0 idle, 2 pressed, 3 held below the threshold, 4 dragging.
  int GetState(int axis) const { return axes[axis & 1].state; }
  void SetTapCallback(EngScrollerTapCallback callback, void* data);
  void ResetAll();
  void Reset(int axis);

private:
  struct Axis
  {
    char enabled;
    float pos, min, max, scale, startPos;
    char state;
    float pressCoordinate;
    float threshold;
    char unclamped;
    float returnRate;
  };
  bool AxisPress(int axis);
  bool AxisRelease(int axis);
  bool AxisMove(int axis, float c, float size);
  bool OtherDragging(int axis) const;

  char on = 0;
  _Dimension area = {0, 0, 640, 480};
  char oneAxis = 0;
  Axis axes[2] = {};
  float lastX = 0, lastY = 0;
  float pressX = -9999, pressY = -9999;
  double pressTime = 0;
  char wasPressed = 0;
  EngScrollerTapCallback tapCallback = nullptr;
  void* tapData = nullptr;
  double tapTime = 0;
  char tapKind = 0;
  float tapX = 0, tapY = 0;
  int tapCount = 0;
};
