// ScreensScene.h - what the network screens need of a running game beyond the players' scene: its
// lobby session (NetworkControl) and its network game's link (NetworkGame).
//
// The game's players' scene is also its screens' scene (the program fills both in one object);
// ScreensOf finds it, and answers with the default one (nothing, null) for any other game. Main thread
// only.
#pragma once

#include "PlayersScene.h"

class NetworkControl;
class NetworkGame;

class ScreensScene : public PlayersScene
{
public:
  using PlayersScene::PlayersScene;

  // The game's lobby session (null without one).
  virtual NetworkControl* Control() { return nullptr; }
  // The network game's link; a game that has none ends the program with the fatal error box.
  virtual NetworkGame* Link() { return nullptr; }
};

// The screens' scene of that game (the default one for null, another game or a scene without it).
ScreensScene& ScreensOf(const Game* game);
