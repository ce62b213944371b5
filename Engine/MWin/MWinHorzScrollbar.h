// MWinHorzScrollbar.h - the horizontal slider: a button of kind 4 holding a value between a minimum and a
// maximum, shown as a thumb on a track with optional arrows at both ends (the button's arrow flags) and
// optionally the value as its text. Made only by MWinWindow::AddHorzScrollbar / MWinGroup's (MWinGroup's
// AddButton refuses kind 4). Option screens use it for volumes and speeds; the colour chooser builds its
// three bars from it.
//
// Its value follows the pointer (press on the arrows for small steps, on the track for big steps toward
// the pointer, drag the thumb), the keys (Page Up / Up big down, Page Down / Down big up, Left / Right
// small), the wheel, the controller's buttons and the right stick. Every change writes the bound
// variable and, with a callback, reports the value (info.scrollPos) and whether the thumb is being
// dragged (info.dragging); a drag reports once more, not dragging, when it ends.
#pragma once

#include "MWinButton.h"

#include <string>

class MWinHorzScrollbar : public MWinButton
{
public:
  // Position 0 in 0..100, big step 10, small step 1.
  MWinHorzScrollbar(MWin* mwin, const char* id, MWinGroup* group, const char* texButId, const char* text, float x,
                    float y, float w, float h);
  ~MWinHorzScrollbar() override;

  // ---- Virtual operations ------------------------------------------------------------------------
  void Render() override;
  char HandleMouseButton(int button, char down, int unused) override;
  char HandleDoubleClick(int button) override;
  void CancelPress() override;
  char HandleMouseMove() override;
  char HandleMouseWheel(int steps) override;
  char HandleKeyDown(int key) override;
  char ProcessControllerInput(const _MWinControllerInputData* data) override;
  // The position moves by the range times x times the frame time: full deflection crosses it in 1 s.
  char HandleControllerRightStickInput(const _Vector2d* stick) override;
  char IsCapturingInput() override;
  void LoseFocus() override;

  // ---- Value -------------------------------------------------------------------------------------
  // value is limited to the range. Unchanged without force: only the callbacks run (with call). Changed:
  // the value text and the bound variable follow, then the callbacks (with call).
  void SetPosDouble(double value, char dragging, char force, char call);
  void SetPosInt(int value, char call) { SetPosDouble(value, 0, 0, call); }
  void SetPosFloat(float value, char call) { SetPosDouble(value, 0, 0, call); }
  double GetPosDouble() const;
  // Truncated toward zero.
  int GetPosInt() const { return int(GetPosDouble()); }
  float GetPosFloat() const { return float(GetPosDouble()); }
  double GetMin() const { return minimum; }
  double GetMax() const { return maximum; }
  double GetBigStep() const { return bigStep; }
  double GetSmallStep() const { return smallStep; }
  // Nothing when min > max; position = min; a step of 0 or less takes a tenth (a hundredth) of the range.
  // The position is neither clamped nor reported.
  void SetRangeDouble(double min, double max, double big, double small);
  void SetRangeFloat(float min, float max, float big, float small) { SetRangeDouble(min, max, big, small); }
  void SetRangeInt(int min, int max, int big, int small) { SetRangeDouble(min, max, big, small); }
  // The same in whole numbers: steps of 0 take the range / 10 and / 100 in integer division (a range under
  // 100 has a small step of 0, so the small steps never move).
  void SetRangeIntSteps(int min, int max, int big, int small);
  // Bind the variable, then take the position from it (char: its value; int and float: value times the
  // multiplier). The variable receives the position (divided by the multiplier) at every change.
  void RegisterCharVariable(char* variable, char call);
  void RegisterIntVariable(int* variable, int multiplier, char call);
  void RegisterFloatVariable(float* variable, float multiplier, char call);
  void UpdateFromVariable(char call);
  // The text shows multiplier (0: 1) times the position with 0..4 decimals, after the button's current
  // text when keepText, in brackets when brackets.
  void SetAutoTextFloat(char on, char decimals, char keepText, float multiplier, char brackets);

  // ---- Steps -------------------------------------------------------------------------------------
  // A small step moves only when a whole step fits (no snapping to the end).
  void StepSmall(int direction);
  void StepBig(int direction);
  // By amount, or by amount of the range when relative; set only when it changes.
  void MoveBy(double amount, char relative);

  // ---- Geometry (640 by 480 units) -------------------------------------------------------------------
  // The thumb travels the whole bar (less its insets and arrows). A text (a caption, the value or both)
  // is drawn on the bar in the free part beside the thumb: left of it while the thumb is in the bar's
  // right half, right of it otherwise, centred there and shrunk to fit, so the thumb never covers a
  // letter at any value.
  struct Geometry
  {
    float thumbWidth, thumbHeight, arrowWidth, trackStart, trackLength, thumbX, top;
  };
  Geometry GetGeometry() const;
  // The part of the bar that holds the text at the current value (width 0 without a text).
  _Dimension GetTextArea() const;
  // The pointer lies within the bar's height and the thumb's span.
  char IsPointerOverThumb() const;
  bool IsDragging() const { return dragging != 0; }
  // Arrows, thumb and value text (the colour chooser draws its own track under them).
  void RenderParts(int state);

private:
  // The value under a pointer x.
  double ValueAt(float x) const;
  void EndDrag();
  // The callbacks with the position and whether a drag runs.
  void Report(char dragging);
  void UpdateText();
  void WriteVariable();

  double position = 0, minimum = 0, maximum = 100;
  double bigStep = 10, smallStep = 1;
  char dragging = 0;
  float dragOffset = 0;
  char finalPending = 0;  // a drag changed the value: report it once more when the drag ends
  int textMode = 0;       // 0 no value text, else decimals + 1
  float textMultiplier = 1.0f;
  std::string prefix;
  char brackets = 0;
};
