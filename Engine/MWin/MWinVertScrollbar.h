// MWinVertScrollbar.h - the vertical scroll bar (button kind 5) the tab panel and the script button own.
//
// It holds a position between a minimum and a maximum, moved by dragging its thumb, clicking its track,
// the wheel, keys and controllers. Its owner creates, places, draws, feeds and deletes it, and binds it
// to its own scroll position through a float variable that every position change writes.
#pragma once

#include "MWinButton.h"

// Windows virtual-key codes for paging and the arrows (the platform layer delivers these codes).
enum _MWinNavKey
{
  MWIN_KEY_PAGE_UP = 33,
  MWIN_KEY_PAGE_DOWN = 34,
  MWIN_KEY_LEFT = 37,
  MWIN_KEY_UP = 38,
  MWIN_KEY_RIGHT = 39,
  MWIN_KEY_DOWN = 40,
};

class MWinVertScrollbar : public MWinButton
{
public:
  // Not linked into the group: the owner keeps it. Range 0..100, steps 10 and 1, position 0.
  MWinVertScrollbar(MWin* mwin, const char* id, MWinGroup* group, const char* texButId, const char* text, float x,
                    float y, float w, float h);

  // ---- Position and range ------------------------------------------------------------------------
  // Clamps, snaps, stores, writes the bound variable and (call) reports through the callbacks. The same
  // position without force changes nothing but is still reported when call is set.
  void SetPosDouble(double pos, char dragging, char force, char call);
  void SetPosInt(int pos, char call) { SetPosDouble(pos, 0, 0, call); }
  void SetPosUInt(unsigned int pos, char call) { SetPosDouble(pos, 0, 0, call); }
  void SetPosFloat(float pos, char call) { SetPosDouble(pos, 0, 0, call); }
  // -1 for a button that is not a scroll bar.
  double GetPosDouble() const { return type == MWIN_BUTTON_VERT_SCROLLBAR ? position : -1.0; }
  float GetPosFloat() const { return float(GetPosDouble()); }
  // Ignored when minimum > maximum; puts the position to the minimum silently; steps of 0 or less become
  // a tenth and a hundredth of the range.
  void SetRangeDouble(double minimum, double maximum, double bigStep, double smallStep);
  void SetRangeInt(int minimum, int maximum, int bigStep, int smallStep)
  {
    SetRangeDouble(minimum, maximum, bigStep, smallStep);
  }
  void SetRangeFloat(float minimum, float maximum, float bigStep, float smallStep)
  {
    SetRangeDouble(minimum, maximum, bigStep, smallStep);
  }
  double GetMin() const { return minimum; }
  double GetMax() const { return maximum; }
  double GetBigStep() const { return bigStep; }
  double GetSmallStep() const { return smallStep; }
  bool IsSetUp() const { return setUp != 0; }
  // Binds a float (may be null to unbind) as the button's registered variable: the position is
  // variable * multiplier.
  void RegisterFloatVariable(float* variable, float multiplier, char call);
  // Reads any registered kind (char, int times multiplier, float times multiplier).
  void UpdateFromVariable(char call);
  // Snap 0 off; 1, 0.1, 0.01, 0.001 round to 0..3 decimals; others log and switch snapping off.
  void SetSnap(float value) { snap = value; }
  double ApplySnap(double value);

  // ---- Steps -----------------------------------------------------------------------------------------
  void SmallStepUp();
  void SmallStepDown();
  // down: towards the maximum.
  void BigStep(char down);
  // relative: x is a share of the range.
  void MoveBy(double x, char relative);

  // ---- Geometry (640 by 480 units) -------------------------------------------------------------------
  float GetThumbTop() const;
  float GetThumbHeight() const;
  // The position under a pointer y.
  double PositionAtY(float y) const;
  bool IsDragging() const { return captureState != 0; }

  // ---- Virtual operations ------------------------------------------------------------------------------
  void Render() override;
  char HandleMouseButton(int button, char down, int unused) override;
  char HandleDoubleClick(int button) override { return HandleMouseButton(button, 1, 0); }
  void CancelPress() override;
  char HandleMouseMove() override;
  char HandleMouseWheel(int steps) override;
  char HandleKeyDown(int key) override;
  char ProcessControllerInput(const _MWinControllerInputData* data) override;
  char HandleControllerRightStickInput(const _Vector2d* stick) override;
  char IsCapturingInput() override { return captureState; }
  void LoseFocus() override;

  // Whether the owner's keys and wheel reach it: set up and shown (the owner holds the highlight).
  bool TakesInput() const { return setUp && visible; }

private:
  void Report(char draggingFlag);
  void EndDrag();
  // Writes the position into the registered variable (rounded for the char and int kinds).
  void WriteVariable();
  float TrackMargin() const;

  double position = 0, minimum = 0, maximum = 100, bigStep = 10, smallStep = 1;
  float snap = 0;
  char movedWhileDragging = 0;
  char setUp = 0;
};
