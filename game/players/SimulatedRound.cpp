// SimulatedRound.cpp - a round's computer matches simulated ahead in one batch: every game a match may
// still need, the sure ones first, the games no longer wanted skipped as the results come in.
#include "SimulatedRound.h"

#include <algorithm>

namespace
{
// A game of the batch: its match (an index into the open matches) and its number in the match (0: the
// match's first game).
struct BatchGame
{
  int match = 0, number = 0;
};

// Answers the workers from the games played so far. A game is not wanted once its match's games before
// it that have been played give one side the match: whatever the games still running bring, the match
// ended before it. Every other game is played, speculatively where games before it are still running
// (and stopped when they decide the match before it ends).
class RoundGate : public SimulatedGamesGate
{
public:
  RoundGate(const std::vector<RoundMatch>& open, const std::vector<BatchGame>& order,
            const std::vector<SimulatedGame>& games, int gamesToWin)
    : open(open), order(order), games(games), gamesToWin(gamesToWin), played(order.size(), 0),
      skipped(order.size(), 0)
  {
  }

  bool Wanted(int n) override
  {
    const BatchGame& asked = order[size_t(n)];
    int a = open[size_t(asked.match)].gamesA, b = open[size_t(asked.match)].gamesB;
    for (size_t i = 0; i < order.size(); ++i)
      if (played[i] && order[i].match == asked.match && order[i].number < asked.number)
        ++(games[i].bWon ? b : a);
    skipped[size_t(n)] = a >= gamesToWin || b >= gamesToWin;
    return !skipped[size_t(n)];
  }
  void Played(int n) override { played[size_t(n)] = 1; }
  // A simulator may ignore the gate: a game counts as played unless the gate skipped it.
  bool Skipped(size_t n) const { return skipped[n] != 0; }

private:
  const std::vector<RoundMatch>& open;
  const std::vector<BatchGame>& order;
  const std::vector<SimulatedGame>& games;
  const int gamesToWin;
  std::vector<char> played, skipped;
};
}  // namespace

void SimulatedRound::Plan(const std::vector<RoundMatch>& matches, int gamesToWin, unsigned roundSeed,
                          const RoundGamesSimulator& simulate)
{
  kept.clear();
  std::vector<RoundMatch> open;
  for (const RoundMatch& m : matches)
    if (m.gamesA < gamesToWin && m.gamesB < gamesToWin)
      open.push_back(m);
  // The games in the order the workers take them: first the games each match surely plays (as many as
  // its leader still needs: none of them can decide it before the last), then the games it may play,
  // by their number in the match (every match's 4th game before any 5th), so that the likelier ones
  // start first. A match's games stand in the order it plays them.
  std::vector<BatchGame> order;
  const auto sure = [&](const RoundMatch& m) {
    return m.gamesA + m.gamesB + gamesToWin - std::max(m.gamesA, m.gamesB);
  };
  for (int n = 0; n < int(open.size()); ++n)
    for (int number = open[size_t(n)].gamesA + open[size_t(n)].gamesB; number < sure(open[size_t(n)]); ++number)
      order.push_back({n, number});
  const int mostGames = 2 * gamesToWin - 1;
  for (int number = 0; number < mostGames; ++number)
    for (int n = 0; n < int(open.size()); ++n)
      if (number >= sure(open[size_t(n)]))
        order.push_back({n, number});
  std::vector<SimulatedGame> games(order.size());
  for (size_t i = 0; i < order.size(); ++i)
  {
    const RoundMatch& m = open[size_t(order[i].match)];
    games[i].personA = m.personA;
    games[i].personB = m.personB;
    games[i].seed = SimulateGameSeed(roundSeed, m.key, order[i].number);
  }
  RoundGate gate(open, order, games, gamesToWin);
  simulate(games.data(), int(games.size()), &gate);
  // Each match's games in its order up to the one that decides it (the score before each game is its
  // key); the games played beyond it are dropped. A game is skipped only after the games before it
  // decided its match, so the walk ends before it.
  for (int n = 0; n < int(open.size()); ++n)
  {
    RoundMatch m = open[size_t(n)];
    for (size_t i = 0; i < order.size() && m.gamesA < gamesToWin && m.gamesB < gamesToWin; ++i)
    {
      if (order[i].match != n)
        continue;
      if (gate.Skipped(i))
        break;
      kept.push_back({m.key, m.gamesA, m.gamesB, games[i]});
      ++(games[i].bWon ? m.gamesB : m.gamesA);
    }
  }
}

const SimulatedGame* SimulatedRound::Find(int key, char personA, char personB, int gamesA, int gamesB) const
{
  for (const KeptGame& k : kept)
    if (k.key == key && k.game.personA == personA && k.game.personB == personB && k.gamesA == gamesA &&
        k.gamesB == gamesB)
      return &k.game;
  return nullptr;
}
