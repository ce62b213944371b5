// GameOverCollectionController.h - the layout "GameOver" (screen 'GOVR'): 14 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class GameOverW : int
{
  FinalScoreText, ScoreBox, Games1, BestOfText, Games2, Name1, Score1, Score2, Name2, Replay, GoStart, GoOptions,
  GoHelp, GoBack, Count,
};

class GameOverCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(GameOver, 14)
  ZORVIK_LAYOUT_SINGLETON(GameOver)
  ZORVIK_LAYOUT_SLOTS
};

void CreateGameOverCollectionController(MWin* mwin, char keep);
void GameOverCollectionControllerRemoveVars();
