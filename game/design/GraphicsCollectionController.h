// GraphicsCollectionController.h - the layout "Graphics" (screen 'GRAP'): 24 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class GraphicsW : int
{
  ScoreFrame, ScoreTitle, ScoreWidthText, ScoreWidth, ScoreHeightText, ScoreHeight, ScoreShow, GTestsFrame,
  GTestsTitle, GTests, HutBorder, HutTitle, HutSnowOnText, HutSnowOn, LocationBorder, LocationOptionsText,
  RoomTypeText, BallColourText, BallShadowText, RoomType, BallColour, BallShadow, BallTrailText, BallTrail, Count,
};

class GraphicsCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(Graphics, 24)
  ZORVIK_LAYOUT_SINGLETON(Graphics)
  ZORVIK_LAYOUT_SLOTS
};

void CreateGraphicsCollectionController(MWin* mwin, char keep);
void GraphicsCollectionControllerRemoveVars();
