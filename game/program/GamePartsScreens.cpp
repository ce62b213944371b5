// GamePartsScreens.cpp - the game's calls into the screen manager, the menu frame, the start-up logo
// and the sprites (GameParts.h): null-checked calls of the parts the Game owns.
#include "BatsScreen.h"
#include "CommonCC.h"
#include "Game.h"
#include "GameParts.h"
#include "Logo.h"
#include "Sprites.h"
#include "TablesScreen.h"
#include "ZorvikScreens.h"

// ---- The start-up logo --------------------------------------------------------------------------
void GameParts::LogoTick() { ::LogoTick(); }
void GameParts::LogoSkip() { LogoEnd(); }
// The :: picks the free function; without it the member would call itself without end.
void GameParts::LogoRender() { ::LogoRender(); }

// ---- The screen manager ---------------------------------------------------------------------------
bool GameParts::ScreensTick()
{
  ZorvikScreens* screens = game->GetScreens(1);
  // A missing manager gives false, the answer that lets the interface tick; the && also keeps Tick
  // from running on null.
  return screens && screens->Tick();
}

bool GameParts::ScreensOn()
{
  ZorvikScreens* screens = game->GetScreens(1);
  return screens && screens->IsOn();
}

EngUInt32 GameParts::CurrentScreen()
{
  ZorvikScreens* screens = game->GetScreens(1);
  return screens ? screens->GetCurrentScreen() : 0;
}

void GameParts::ScreensGoBack()
{
  if (ZorvikScreens* screens = game->GetScreens(1))
    screens->GoBack();
}

void GameParts::ScreensGoToScreen(EngUInt32 screen)
{
  if (ZorvikScreens* screens = game->GetScreens(1))
    screens->GoToScreen(screen);
}

void GameParts::ScreensRender(int pass)
{
  if (ZorvikScreens* screens = game->GetScreens(1))
    screens->Render(pass);
}

void GameParts::ScreensApplyLights()
{
  if (ZorvikScreens* screens = game->GetScreens(1))
    screens->ApplyScreenLights();
}

bool GameParts::HasStartCallback()
{
  ZorvikScreens* screens = game->GetScreens(1);
  // Only the manager is tested here: its shared controls are expected to exist as long as it does.
  return screens && screens->GetCommonCC()->HasStartCallback();
}

void GameParts::RunStartCallback()
{
  // Runs StartCB without asking HasStartCallback, so that question stays with the caller.
  if (ZorvikScreens* screens = game->GetScreens(1))
    screens->GetCommonCC()->StartCB();
}

void GameParts::ScreensGoBackInterface()
{
  // Naming MWinScreens calls that class's GoBack even if ZorvikScreens has its own. Dropping the
  // qualifier would make this the same call as ScreensGoBack.
  if (ZorvikScreens* screens = game->GetScreens(1))
    screens->MWinScreens::GoBack();
}

// ---- Sprites ----------------------------------------------------------------------------------------
char GameParts::SpritesEnabled() { return game->GetSprites() ? 1 : 0; }

void GameParts::SpritesDraw(const _Dimension* scoreBox)
{
  // A null scoreBox, the default, is passed on as it is.
  if (Sprites* sprites = game->GetSprites())
    sprites->Render(scoreBox);
}

void GameParts::DesignersSaveOnExit()
{
  // Both are free functions, called without testing for a screen manager, tables before bats.
  TablesDesignScreenExit();
  BatsScreenExit();
}
