// ZorvikMpGamePausedCollectionController.h - the layout "ZorvikMpGamePaused" (screen 'tmPU'): 10
// widgets. The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class ZorvikMpGamePausedW : int
{
  ScoresFrame, Name1, Score1, Name2, Score2, ChatInfo, EndGameMessage, Status, ResumeText, ReportOpp, Count,
};

// Widget members; the hand-written controller (ZorvikMpGamePausedCC) derives from this class.
class ZorvikMpGamePausedCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(ZorvikMpGamePaused, 10)
};
