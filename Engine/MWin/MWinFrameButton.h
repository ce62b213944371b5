// MWinFrameButton.h - a button of kind 17 drawn as a framed panel: a heading strip with a title over a
// body that may hold a longer word-wrapped text, or, without text, a plain button background. Screens
// frame groups of buttons and information panels with it. It never takes a click. Made by
// MWinWindow::AddFrameButton / MWinGroup's.
#pragma once

#include "MWinButton.h"

class MWinFrameButton : public MWinButton
{
public:
  MWinFrameButton(MWin* mwin, const char* id, MWinGroup* group, const char* texButId, const char* text, float x,
                  float y, float w, float h);

  // With a title (text 0, or a token with a sub-text): "StdBackHeading" over the heading strip with the
  // title, "StdBackMain" below with text 1 (or sub-text 1) word-wrapped; else "StdButtonBack".
  void Render() override;
  // Never handled: the click stays with the window.
  char HandleMouseButton(int button, char down, int unused) override { return 0; }
  void CancelPress() override {}
  char HandleMouseMove() override { return IsAlive() && visible; }
  // Every key goes to the key callback.
  char HandleKeyDown(int key) override;
  char IsCapturingInput() override { return 0; }
  // The heading strip's height: layout field 63 times the vertical interface scale.
  float GetHeadingHeight() const;
};
