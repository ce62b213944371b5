// GamePlayersServices.h - the players' and the screens' scene (PlayersScene, ScreensScene) as a game
// answers it: each question is the game's own getter or call, with the same "may be missing" choices
// the code below the program made when it called the game directly. Main thread only.
#pragma once

#include "ScreensScene.h"

class GamePlayersServices : public ScreensScene
{
public:
  explicit GamePlayersServices(Game* owner) : ScreensScene(owner) {}

  // main_game.
  Game* Running() const override;

  UserClass* User() override;
  UserInfo* MainUserInfo() override;
  MenuScreens* Screens() override;
  MWin* Window() override;
  void SetGameType(int type) override;
  void SetReplayMode(char on) override;

  NetworkControl* Control() override;
  NetworkGame* Link() override;
};
