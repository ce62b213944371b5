// GamePartsTutorial.cpp - the game's calls into the intro scene's match start and person check, the
// control-mode tutorial, and the screens' own actions when the player returns to the main menu.
#include "GameParts.h"

#include "Game.h"
#include "HelpScreens.h"
#include "Intro.h"
#include "ModeScreen.h"
#include "ModeTutorial.h"
#include "ModeTutorialScreen.h"
#include "ZorvikScreenIds.h"

void GameParts::IntroEndAs(int endType)
{
  if (Intro* intro = game->GetIntro())
    intro->End(endType, 1);
}

void GameParts::IntroEnsurePeopleOK(char a, char b, char c)
{
  if (Intro* intro = game->GetIntro())
    intro->EnsurePeopleOK(a, b, c);
}

void GameParts::TutorialTick() { ModeTutStep(); }
void GameParts::TutorialStop() { ModeTutStop(); }
void GameParts::TutorialEndIfRunning() { ModeTutEndIfRunning(); }
float GameParts::TutorialGameSpeed() { return ModeTutGetState().speedMultiplier; }

namespace
{
// The screens whose own leaving action the return to the main menu runs.
struct MenuAction
{
  EngUInt32 screen;
  void (*action)();
};
const MenuAction kMenuActions[] = {
  {SCREEN_MTUT, &ModeTutLeave},
  {SCREEN_MODE, &ModeScreenBack},
  {SCREEN_HSHT, &HelpShotsBack},
  {SCREEN_HELP, &HelpBack},
};
}  // namespace

void GameParts::ScreenMainMenuAction(EngUInt32 screen)
{
  for (const MenuAction& a : kMenuActions)
    if (a.screen == screen)
    {
      a.action();
      return;
    }
}
