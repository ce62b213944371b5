// LeagueNewCollectionController.h - the layout "LeagueNew" (screen 'lNEW'): 12 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class LeagueNewW : int
{
  Border, SettingsText, NumberMatchesText, NumberMatches, NumberGamesText, NumberGames, DifficultyText, Difficulty,
  GameSpeedText, GameSpeed, GameLengthText, GameLength, Count,
};

class LeagueNewCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(LeagueNew, 12)
  ZORVIK_LAYOUT_SINGLETON(LeagueNew)
  ZORVIK_LAYOUT_SLOTS
};

void CreateLeagueNewCollectionController(MWin* mwin, char keep);
void LeagueNewCollectionControllerRemoveVars();
