// SimulatedRound.cpp - a round's computer matches simulated ahead, in waves of the games still needed.
#include "SimulatedRound.h"

#include <algorithm>

void SimulatedRound::Plan(const std::vector<RoundMatch>& matches, int gamesToWin, unsigned roundSeed,
                          const RoundGamesSimulator& simulate)
{
  kept.clear();
  std::vector<RoundMatch> open;
  for (const RoundMatch& m : matches)
    if (m.gamesA < gamesToWin && m.gamesB < gamesToWin)
      open.push_back(m);
  std::vector<SimulatedGame> wave;
  std::vector<int> owner;
  while (!open.empty())
  {
    // Each open match surely plays as many more games as its leader still needs: none of them can
    // decide it before the last.
    wave.clear();
    owner.clear();
    for (int n = 0; n < int(open.size()); ++n)
    {
      const RoundMatch& m = open[n];
      const int needed = gamesToWin - std::max(m.gamesA, m.gamesB);
      for (int g = 0; g < needed; ++g)
      {
        SimulatedGame game;
        game.personA = m.personA;
        game.personB = m.personB;
        game.seed = SimulateGameSeed(roundSeed, m.key, m.gamesA + m.gamesB + g);
        wave.push_back(game);
        owner.push_back(n);
      }
    }
    simulate(wave.data(), int(wave.size()));
    // In each match's order: the score before each game is its key.
    for (size_t w = 0; w < wave.size(); ++w)
    {
      RoundMatch& m = open[size_t(owner[w])];
      kept.push_back({m.key, m.gamesA, m.gamesB, wave[w]});
      ++(wave[w].bWon ? m.gamesB : m.gamesA);
    }
    std::erase_if(open, [&](const RoundMatch& m) { return m.gamesA >= gamesToWin || m.gamesB >= gamesToWin; });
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
