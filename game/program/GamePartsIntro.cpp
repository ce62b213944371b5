// GamePartsIntro.cpp - the game's calls into the intro scene (GameParts.h): null-checked calls of the
// Intro the Game owns.
#include "Game.h"
#include "GameParts.h"
#include "GameScene.h"
#include "Intro.h"

// Forwards the game's calls to the intro scene, which is fetched through the game again on each
// call, so no pointer is kept that could outlive the scene. Without one, the void calls do
// nothing, while IntroObjects answers null and IntroBallPosition a fixed place. Only
// IntroSecondPlayerHere asks the GameScene instead.
void GameParts::IntroTick()
{
  if (Intro* intro = game->GetIntro())
    intro->Tick();
}

void GameParts::PickRandomTableAndBat()
{
  if (Intro* intro = game->GetIntro())
    intro->PickRandomTableAndBat();
}

void GameParts::IntroPauseMatch()
{
  if (Intro* intro = game->GetIntro())
    intro->PauseMatch();
}

void GameParts::IntroGameOver(char finished)
{
  if (Intro* intro = game->GetIntro())
    intro->GameOver(finished);
}

void GameParts::IntroCompleteGameOver()
{
  if (Intro* intro = game->GetIntro())
    intro->CompleteGameOver();
}

void GameParts::IntroStart(int startType)
{
  if (Intro* intro = game->GetIntro())
    intro->Start(startType);
}

EngVector GameParts::IntroBallPosition()
{
  if (Intro* intro = game->GetIntro())
    return intro->GetBallStart();
  return {0.0f, 0.0f, 0.2f};
}

void GameParts::IntroUpdateCameraAndLights()
{
  if (Intro* intro = game->GetIntro())
    intro->UpdateCameraAndLights();
}

bool GameParts::IntroSecondPlayerHere()
{
  GameScene* scene = game->GetScene();
  // Any split mode other than 0 counts; without a scene the answer is false.
  return scene && scene->SplitScreenMode() != 0;
}

void GameParts::IntroUpdateSceneForScreen()
{
  // Passes 0 for force; GamePlayersServices lets its caller choose.
  if (Intro* intro = game->GetIntro())
    intro->UpdateSceneForScreen(0);
}

Object* GameParts::IntroObjects()
{
  Intro* intro = game->GetIntro();
  return intro ? intro->GetObjects() : nullptr;
}
