// GamePlayersServices.cpp - the players' and the screens' scene as the game answers it.
#include "GamePlayersServices.h"

#include "Game.h"
#include "ZorvikScreens.h"

Game* GamePlayersServices::Running() const { return main_game; }

// ================================================================================================
// The player, the screens and what the game plays
// ================================================================================================
UserClass* GamePlayersServices::User() { return Owner()->GetUser(1); }
UserInfo* GamePlayersServices::MainUserInfo() { return Owner()->GetUserInfo(1); }
MenuScreens* GamePlayersServices::Screens() { return Owner()->GetScreens(1); }
MWin* GamePlayersServices::Window() { return Owner()->GetMWin(1); }
void GamePlayersServices::SetGameType(int type) { Owner()->SetGameType(type); }
void GamePlayersServices::SetReplayMode(char on) { Owner()->SetReplayMode(on); }

// ================================================================================================
// The network screens
// ================================================================================================
NetworkControl* GamePlayersServices::Control() { return Owner()->GetNetworkControl(1); }
NetworkGame* GamePlayersServices::Link() { return Owner()->GetNetworkGame(0); }
