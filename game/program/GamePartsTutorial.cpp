// GamePartsTutorial.cpp - the game's calls into the intro scene's match start and person check, the
// control-mode tutorial, and the screens' own actions when the player returns to the main menu.
#include "GameParts.h"

#include "CommonCC.h"
#include "EngDebug.h"
#include "Game.h"
#include "HelpScreens.h"
#include "Intro.h"
#include "ModeScreen.h"
#include "ModeTutorial.h"
#include "ModeTutorialScreen.h"
#include "ZorvikScreenIds.h"
#include "ZorvikScreens.h"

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
// How a screen is left when the player returns to the main menu from it: by a routine of its own, or by
// what the screen put on the menu frame's Back or Main Menu button (the action the player's own click
// runs, so nothing is done twice in two places).
enum class MenuWay
{
  Own,
  FrameBack,
  FrameMainMenu,
};
struct MenuAction
{
  EngUInt32 screen;
  MenuWay way;
  void (*action)();
};
const MenuAction kMenuActions[] = {
  {SCREEN_MTUT, MenuWay::Own, &ModeTutLeave},
  {SCREEN_MODE, MenuWay::Own, &ModeScreenBack},
  {SCREEN_HSHT, MenuWay::Own, &HelpShotsBack},
  {SCREEN_HELP, MenuWay::Own, &HelpBack},
  // The options menu's close: the options saved, a paused tournament resumed, back a screen.
  {SCREEN_OPTS, MenuWay::FrameBack, nullptr},
  // The screens under the options menu, by their own Back (the camera and serve screens put back the
  // ball path and hold flag they saved).
  {SCREEN_SETT, MenuWay::FrameBack, nullptr},
  {SCREEN_CTRL, MenuWay::FrameBack, nullptr},
  {SCREEN_BATS, MenuWay::FrameBack, nullptr},
  {SCREEN_CAMS, MenuWay::FrameBack, nullptr},
  {SCREEN_GRAP, MenuWay::FrameBack, nullptr},
  {SCREEN_MUSC, MenuWay::FrameBack, nullptr},
  {SCREEN_TBLS, MenuWay::FrameBack, nullptr},
  {SCREEN_SOND, MenuWay::FrameBack, nullptr},
  {SCREEN_SRVS, MenuWay::FrameBack, nullptr},
  {SCREEN_mpOL, MenuWay::FrameBack, nullptr},
  {SCREEN_DISK, MenuWay::FrameMainMenu, nullptr},
  {SCREEN_CPLY, MenuWay::FrameMainMenu, nullptr},
  {SCREEN_BLSC, MenuWay::FrameMainMenu, nullptr},
  {SCREEN_PAUS, MenuWay::FrameMainMenu, nullptr},
  {SCREEN_PRAC, MenuWay::FrameMainMenu, nullptr},
  {SCREEN_SING, MenuWay::FrameMainMenu, nullptr},
  {SCREEN_TWOP, MenuWay::FrameMainMenu, nullptr},
  // The league's screens: their Main Menu saves a league that has begun.
  {SCREEN_lSEL, MenuWay::FrameMainMenu, nullptr},
  {SCREEN_lPLR, MenuWay::FrameMainMenu, nullptr},
  {SCREEN_lNEW, MenuWay::FrameMainMenu, nullptr},
  {SCREEN_lSCH, MenuWay::FrameMainMenu, nullptr},
  {SCREEN_lSTN, MenuWay::FrameMainMenu, nullptr},
  {SCREEN_lUGM, MenuWay::FrameMainMenu, nullptr},
};
}  // namespace

void GameParts::ScreenMainMenuAction(EngUInt32 screen)
{
  for (const MenuAction& a : kMenuActions)
  {
    if (a.screen != screen)
      continue;
    if (a.way == MenuWay::Own)
    {
      a.action();
      return;
    }
    // The frame holds the buttons of the screen showing now, and of no other.
    ZorvikScreens* screens = game->GetScreens(1);
    if (!screens || screens->GetCurrentScreen() != screen)
    {
      DebugError(ENG_FN, "Screen %s is not showing.", ZorvikScreenIdText(screen).text);
      return;
    }
    if (a.way == MenuWay::FrameBack)
      screens->GetCommonCC()->BackCB();
    else
      screens->GetCommonCC()->MainMenuCB();
    return;
  }
}
