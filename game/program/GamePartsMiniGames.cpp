// GamePartsMiniGames.cpp - the scene's calls into the Disks and Blocks mini-games.
#include "BlocksGame.h"
#include "Disks.h"
#include "Game.h"
#include "GameParts.h"

bool GameParts::BlocksIsSetUp() { return ::BlocksIsSetUp(); }
void GameParts::BlocksRender() { ::BlocksRender(game); }

void GameParts::DisksRenderTexts()
{
  if (Disks* disks = game->GetDisks())
    disks->RenderTexts();
}
