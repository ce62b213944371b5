// ZorvikMpGameOverCollectionController.h - the layout "ZorvikMpGameOver" (screen 'tmGO'): 16 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class ZorvikMpGameOverW : int
{
  ScoreBox, FinalScoreText, Name1, Name2, Score1, Score2, ChatInfo, SaveReplay, SaveReplayBorder,
  SaveReplayTitle, SaveReplayName, SaveReplayOk, SaveReplayCancel, Message, Status, ReportOpp, Count,
};

// Widget members; the hand-written controller (ZorvikMpGameOverCC) derives from this class.
class ZorvikMpGameOverCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(ZorvikMpGameOver, 16)
};
