// GamePartsMiniGames.cpp - the game's calls into the Disks and Blocks mini-games.
#include "BlocksGame.h"
#include "Disks.h"
#include "Game.h"
#include "GameParts.h"

bool GameParts::BlocksIsSetUp() { return ::BlocksIsSetUp(); }
void GameParts::BlocksDestroyGraphics() { ::BlocksDestroyGraphics(); }
void GameParts::BlocksSubmitScore() { BlocksGameOver(game); }
void GameParts::BlocksBallHitsWall() { ::BlocksBallHitsWall(game); }
void GameParts::BlocksBallLost() { ::BlocksBallLost(game); }
void GameParts::BlocksRender() { ::BlocksRender(game); }

void GameParts::DisksTick()
{
  if (Disks* disks = game->GetDisks())
    disks->Tick();
}

void GameParts::DisksLinkModel()
{
  if (Disks* disks = game->GetDisks())
    disks->UpdateDiskModel();
}

bool GameParts::DisksBallBounce(float x, float y)
{
  Disks* disks = game->GetDisks();
  return disks ? disks->BallBounce(x, y) : true;
}

void GameParts::DisksPointOver()
{
  if (Disks* disks = game->GetDisks())
    disks->PointOver();
}

void GameParts::DisksStartNewMatch()
{
  if (Disks* disks = game->GetDisks())
    disks->StartNewMatch();
}

void GameParts::DisksRenderTexts()
{
  if (Disks* disks = game->GetDisks())
    disks->RenderTexts();
}
