// LeagueUsergameCollectionController.h - the layout "LeagueUsergame" (screen 'lUGM'): 28 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class LeagueUsergameW : int
{
  BestOfText, Name1, Score1, VsText, Score2, Name2, OpponentNameBack, OpponentBorder, StatsSpeedText,
  StatsReactionText, StatsAccuracyText, StatsSpinText, Standings, Schedule, ViewReplay, OpponentNameText,
  OpponentName, StatsSpeedFrame, StatsSpeed, StatsReactionFrame, StatsReaction, StatsAccuracyFrame, StatsAccuracy,
  StatsSpinFrame, StatsSpin, OpponentCountryFrame, OpponentCountryName, OpponentCountryFlag, Count,
};

class LeagueUsergameCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(LeagueUsergame, 28)
  ZORVIK_LAYOUT_SINGLETON(LeagueUsergame)
  ZORVIK_LAYOUT_SLOTS
};

void CreateLeagueUsergameCollectionController(MWin* mwin, char keep);
void LeagueUsergameCollectionControllerRemoveVars();
