// GamePartsLeague.cpp - the game's calls into the league (GameParts.h).
#include "GameParts.h"
#include "League.h"

// Hands league events to free functions and the shared League() record, without using the game
// pointer.
void GameParts::LeagueReset() { LeagueResetVariables(); }

void GameParts::LeagueGameOver(int winnerPerson, int winnerPoints, int loserPoints)
{
  ::LeagueGameOver(winnerPerson, winnerPoints, loserPoints);
}

int GameParts::LeagueDifficultySetting() { return League().header.difficulty; }

// Without the leading :: this would call itself without end.
void GameParts::LeagueSaveMatchState() { ::LeagueSaveMatchState(); }

void GameParts::LeagueSaveOnExit() { ::LeagueSaveOnExit(); }

void GameParts::LeagueGraphicsDestroyed() { LeagueCupEffectStop(); }
