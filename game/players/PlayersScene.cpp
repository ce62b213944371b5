// PlayersScene.cpp - the default scene (no game) and the installed scene.
#include "PlayersScene.h"

#include "MatchContext.h"

namespace
{
PlayersScene g_defaultScene;
PlayersScene* g_scene = nullptr;
}  // namespace

PlayersScene& PlayersOf(const Game* game)
{
  // A game that does not own the installed scene gets the default one. Null is ruled out first,
  // since a scene built without an owner would otherwise match it.
  return game && g_scene && g_scene->Owner() == game ? *g_scene : g_defaultScene;
}

Game* RunningGame() { return g_scene ? g_scene->Running() : nullptr; }
PlayersScene& RunningPlayers() { return PlayersOf(RunningGame()); }

float RunningTickTime()
{
  const MatchContext* match = RunningPlayers().Match();
  // Without match records the tick is 1/60 s, about 0.0167.
  return match ? match->tickTime : 1.0f / 60.0f;
}
void PlayersSceneInstall(PlayersScene* scene) { g_scene = scene; }
