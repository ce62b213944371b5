// ScreensScene.cpp - the screens' scene of a game: the players' scene the game installed.
#include "ScreensScene.h"

ScreensScene& ScreensOf(const Game* game)
{
  static ScreensScene none;
  ScreensScene* scene = dynamic_cast<ScreensScene*>(&PlayersOf(game));
  return scene ? *scene : none;
}
