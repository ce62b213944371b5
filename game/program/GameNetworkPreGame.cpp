// GameNetworkPreGame.cpp - the hand-over of a started lobby game to the pre-game screen: the part of
// the game's network seam (GameNetwork.h) that the pre-game serves. The session's pre-game lives in
// the game (GamePreGame), which also takes the direct connections.
#include "GameNetwork.h"

#include "EngDebug.h"
#include "Game.h"
#include "GameParts.h"
#include "GamePreGame.h"
#include "MpPreGameScreen.h"
#include "NetworkGame.h"
#include "ZorvikScreenIds.h"

bool GameNetwork::SetupPreGame(_MpSystemConnectedGame* record, void (*gameStarted)(char ok, void*), void* data)
{
  GamePreGame* preGame = game->GetPreGame();
  Mp* session = game->GetMp(1);
  if (!preGame || !session)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return false;
  }
  // The session's chat switch serves the pre-game too.
  return preGame->Begin(session->GetGameType(), record, gameStarted, data, session->GetLogSwitches().control.chat);
}

bool GameNetwork::GoToPreGameScreen()
{
  GamePreGame* preGame = game->GetPreGame();
  return preGame && preGame->GoToScreen();
}

std::vector<NetworkChatLine> GameNetwork::GetPreGameChatLines()
{
  GamePreGame* preGame = game->GetPreGame();
  return preGame ? preGame->ChatLines() : std::vector<NetworkChatLine>{};
}

bool GameNetwork::InNetworkGame()
{
  if (game->IsNetworkGame())
    return true;
  GameParts* parts = game->GetParts();
  const EngUInt32 screen = parts->ScreensOn() ? parts->CurrentScreen() : 0;
  return screen == SCREEN_tmPG || screen == EngFourCC("unu2");
}

void GameNetwork::PreGameSuspended(char suspended)
{
  if (ZorvikMpPreGameCC* screen = ZorvikMpPreGameCC::Of(game))
    screen->LocalPlayerSuspendedCB(suspended);
}

MpPreGameControl* GameNetwork::GetPreGameControl()
{
  GamePreGame* preGame = game->GetPreGame();
  return preGame ? preGame->Control() : nullptr;
}

int GameNetwork::IsNetworkMatchRunning() { return game->IsNetworkMatchRunning(); }

void GameNetwork::LocalPlayerQuitting()
{
  if (ZorvikMpPreGameCC* screen = ZorvikMpPreGameCC::Of(game))
    screen->LocalPlayerQuittingCB();
  else if (GamePreGame* preGame = game->GetPreGame())
    preGame->End();
}
