// TournamentUserMatchCollectionController.h - the layout "TournamentUserMatch" (screen 'tUMT'): 26 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class TournamentUserMatchW : int
{
  OpponentNameBack, OpponentNameText, OpponentName, OpponentBorder, StatsSpeedText, StatsReactionText,
  StatsAccuracyText, StatsSpinText, BestOfText, Name1, Name2, Score1, Score2, ViewReplay, VsText, StatsSpeedFrame,
  StatsSpeed, StatsReactionFrame, StatsReaction, StatsAccuracyFrame, StatsAccuracy, StatsSpinFrame, StatsSpin,
  OpponentCountryFrame, OpponentCountryName, OpponentCountryFlag, Count,
};

class TournamentUserMatchCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(TournamentUserMatch, 26)
  ZORVIK_LAYOUT_SINGLETON(TournamentUserMatch)
  ZORVIK_LAYOUT_SLOTS
};

void CreateTournamentUserMatchCollectionController(MWin* mwin, char keep);
void TournamentUserMatchCollectionControllerRemoveVars();
