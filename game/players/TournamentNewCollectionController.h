// TournamentNewCollectionController.h - the layout "TournamentNew" (screen 'tNEW'): 12 widgets.
// The family, the forms and how to give the screen its behaviour: LayoutFamily.h.
#pragma once

#include "LayoutFamily.h"

// The widgets in creation order.
enum class TournamentNewW : int
{
  Border, SettingsText, PlayersSetText, PlayersSet, NumberGameText, NumberGames, DifficultyText, Difficulty,
  GameSpeedText, GameSpeed, GameLengthText, GameLength, Count,
};

class TournamentNewCollectionController : public LayoutController
{
  ZORVIK_LAYOUT_BODY(TournamentNew, 12)
  ZORVIK_LAYOUT_SINGLETON(TournamentNew)
  ZORVIK_LAYOUT_SLOTS
};

void CreateTournamentNewCollectionController(MWin* mwin, char keep);
void TournamentNewCollectionControllerRemoveVars();
