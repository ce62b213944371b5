// SimulatedRound.h - the games of a round's computer matches, simulated side by side before they are
// shown.
//
// A league or tournament shows its computer persons' games one at a time, a few ticks apart. The games
// of all the round's computer matches are played at once instead (SimulateComputerGames: on worker
// threads, each game from its own seed) and kept here until shown. A match is best of n: every game
// each match may still need is handed over in one batch, the games it surely needs first, then the
// ones it may need by their number in the match; a game is skipped when it is due to start and the
// games of its match already played have decided the match, played ahead otherwise, and stopped when
// they decide it while it runs. Of each match the games up to its deciding one are kept, the rest
// dropped. A game's seed follows from the round's seed, its match's key and its number in the match, so
// a kept game is the one that would be played at its turn whatever ran before it or beside it.
#pragma once

#include "SimulatedMatch.h"

#include <functional>
#include <vector>

// A computer match of the round: its key (a place in the bracket, a fixture number), the persons and
// the games each has won so far.
struct RoundMatch
{
  int key = 0;
  char personA = 0, personB = 0;
  int gamesA = 0, gamesB = 0;
};

// Plays the games it is given (persons and seeds set) and fills in their results, asking gate before
// each game and telling it after (SimulateComputerGames). One that plays every game gives the same kept
// games, only later.
using RoundGamesSimulator = std::function<void(SimulatedGame* games, int count, SimulatedGamesGate* gate)>;

class SimulatedRound
{
public:
  // Simulates every game the matches need to be decided (gamesToWin games won) and keeps them,
  // in place of what was kept.
  void Plan(const std::vector<RoundMatch>& matches, int gamesToWin, unsigned roundSeed,
            const RoundGamesSimulator& simulate);
  // The kept game of a match at this score (the games each person has won), or null.
  const SimulatedGame* Find(int key, char personA, char personB, int gamesA, int gamesB) const;
  void Clear() { kept.clear(); }
  int Kept() const { return int(kept.size()); }

private:
  struct KeptGame
  {
    int key, gamesA, gamesB;
    SimulatedGame game;
  };
  std::vector<KeptGame> kept;
};
