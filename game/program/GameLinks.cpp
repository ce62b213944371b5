// GameLinks.cpp - the game's links to network play (the network game's callbacks, the return to the
// main screen from wherever the player is) and the two links outside the game: leaving to go online
// and the documents folder.
//
// Sections
//   1. Network game and its callbacks
//   2. Return to the main screen
//   3. Links outside the game
#include "Game.h"

#include "EngDebug.h"
#include "EngGoOnline.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "EngMiscSystem.h"
#include "GameNetwork.h"
#include "GamePreGame.h"
#include "MpPreGameProtocol.h"
#include "GameParts.h"
#include "GameServices.h"
#include "Main.h"
#include "MWin.h"
#include "MWinPopups.h"
#include "PlayerOptions.h"
#include "ZorvikScreenIds.h"

#include <cstring>
#include <string>

namespace
{
// Screens below an options screen: the return leaves them first.
constexpr EngUInt32 SUB_SCREENS[] = {SCREEN_SETT, SCREEN_CTRL, SCREEN_BATS, SCREEN_CAMS, SCREEN_GRAP,
                                     SCREEN_MUSC, SCREEN_TBLS, SCREEN_SOND, SCREEN_SRVS, SCREEN_mpOL};
// Screens whose own main-menu action takes the player back (the steps are the screens' own).
// The league's screens are among them: their Main Menu saves a league that has begun.
constexpr EngUInt32 MAIN_MENU_SCREENS[] = {SCREEN_DISK, SCREEN_CPLY, SCREEN_BLSC, SCREEN_MODE, SCREEN_PAUS,
                                          SCREEN_PRAC, SCREEN_SING, SCREEN_TWOP, SCREEN_lSEL, SCREEN_lPLR,
                                          SCREEN_lNEW, SCREEN_lSCH, SCREEN_lSTN, SCREEN_lUGM};
// Screens left straight for the start screen.
constexpr EngUInt32 TO_START_SCREENS[] = {SCREEN_REPL, SCREEN_mpNW, SCREEN_tUIN, SCREEN_tUST};

template <size_t N>
bool OneOf(EngUInt32 id, const EngUInt32 (&table)[N])
{
  for (EngUInt32 entry : table)
    if (entry == id)
      return true;
  return false;
}
}  // namespace

// ================================================================================================
// 1. Network game and its callbacks
// ================================================================================================

void Game::CreateNetworkGame()
{
  mp = nullptr;
  networkHost = new GameNetwork(this);
  // The lobby client, its worker and its overlay, the port mapping, the network control and the two
  // process-wide finders write their information lines; the session, the peer layer and the chat do not.
  const char sessionLogs[13] = {0, 0, 1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1};
  networkGame = new NetworkGame(networkHost, 0, "ZorvikR3", 3.0f, 2, 2, 0, MpLogSwitches::FromBytes(sessionLogs));
}

void Game::DeleteNetworkGame()
{
  if (networkGame)
    networkGame->DeleteMp();
  delete networkGame;
  networkGame = nullptr;
  delete networkHost;
  networkHost = nullptr;
  mp = nullptr;
}

void Game::SetMpCB(char cleared) { mp = cleared || !networkGame ? nullptr : networkGame->GetMp(1); }

char Game::IsNetworkMatchRunning()
{
  if (match.gameType != GAME_TYPE_NETWORK)
    return 0;
  if (match.gameState == GAME_STATE_NETWORK_MATCH)
    return 1;
  // A paused network match shows its paused screen over the intro and goes on after the resume
  // countdown; on the match-over screen it has ended.
  return match.gameState == GAME_STATE_INTRO && parts->ScreensOn() && parts->CurrentScreen() == SCREEN_tmPU;
}

char Game::MpPunishIfQuitsCB()
{
  DebugErrorCode(ENG_FN, NIMP);
  return 0;
}

void Game::GoToScreenCB(EngUInt32 screen)
{
  ReturnToMainScreenCB();
  parts->ScreensGoToScreen(screen);
}

void Game::GoToScreenAfterNetworkCB(EngUInt32 screen)
{
  if (!(parts->ScreensOn() && parts->CurrentScreen() == SCREEN_mpNW))
    ReturnToMainScreenCB();
  parts->ScreensGoToScreen(screen);
}

void Game::NetworkOptionsScreenDoneCB()
{
  if (!parts->ScreensOn())
  {
    DebugGameError(logId, ENG_FN, "Screens should have been on.");
    return;
  }
  ResetInputState(20, 2);
  parts->ScreensGoBackInterface();
}

void Game::EndNetworkSession()
{
  SetGameType(GAME_TYPE_SINGLE);
  // Every way back from the network screens to the start screen comes here: the session goes with it
  // (a session left running would keep the port, and its watch would later pull the player back).
  if (preGame)
    preGame->Leave(MP_PG_LEFT_LEFT_SCREEN);
  if (networkGame)
  {
    networkGame->SetSettingUpOrPlayingMultiplayerGameVar(0);
    networkGame->RemoveNow();
  }
}

// ================================================================================================
// 2. Return to the main screen
// ================================================================================================

void Game::ReturnToMainScreenCB()
{
  if (!mwin)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return;
  }
  if (!parts->ScreensOn())
  {
    switch (match.gameState)
    {
      case GAME_STATE_MATCH:
        parts->IntroPauseMatch();
        break;
      case GAME_STATE_IDLE_DEMO:
        parts->DemoIdleStop();
        break;
      case GAME_STATE_TUTORIAL:
        parts->TutorialStop();
        break;
      case GAME_STATE_BLOCKS:
      case GAME_STATE_PRACTICE:
        LeaveBlocksOrPractice(match.gameState);
        break;
      default:
        DebugGameError(logId, ENG_FN, "Game state is %d.", match.gameState);
        break;
    }
    if (!parts->ScreensOn())
    {
      DebugGameError(logId, ENG_FN, "Screens are not on (A).");
      return;
    }
  }

  // A screen under the options menu is left by its own Back (which puts back what it changed).
  if (OneOf(parts->CurrentScreen(), SUB_SCREENS))
    parts->ScreenMainMenuAction(parts->CurrentScreen());

  // The options and help screens close themselves (their close actions go back a screen).
  EngUInt32 screen = parts->CurrentScreen();
  if (screen == SCREEN_OPTS || screen == SCREEN_HELP)
    parts->ScreenMainMenuAction(screen);
  else if (screen == SCREEN_HCRE)
  {
    parts->ScreensGoBack();
    parts->ScreenMainMenuAction(SCREEN_HELP);
  }
  else if (screen == SCREEN_HSHT)
  {
    parts->ScreenMainMenuAction(SCREEN_HSHT);
    parts->ScreenMainMenuAction(SCREEN_HELP);
  }

  screen = parts->CurrentScreen();
  if (screen == SCREEN_MTUT)
  {
    parts->TutorialEndIfRunning();
    parts->ScreenMainMenuAction(SCREEN_MTUT);
    parts->ScreenMainMenuAction(SCREEN_MODE);
  }
  else if (OneOf(screen, MAIN_MENU_SCREENS))
    parts->ScreenMainMenuAction(screen);
  else if (screen == GAME_START_SCREEN)
  {
  }
  else if (OneOf(screen, TO_START_SCREENS))
    parts->ScreensGoToScreen(GAME_START_SCREEN);
  else
  {
    DebugGameError(logId, ENG_FN, "Screen is %s. Game type is %d.", ZorvikScreenIdText(screen).text, match.gameType);
    parts->ScreensGoToScreen(GAME_START_SCREEN);
  }

  if (!parts->ScreensOn())
    DebugGameError(logId, ENG_FN, "Screens are not on (B).");
  else if (parts->CurrentScreen() != GAME_START_SCREEN)
    DebugGameError(logId, ENG_FN, "Screen is %s.", ZorvikScreenIdText(parts->CurrentScreen()).text);
}

// ================================================================================================
// 3. Links outside the game
// ================================================================================================

namespace
{
// The page the question of GameAskExitAndGoOnlineTo leaves for.
std::string g_goOnlineAddress;

void ExitAndGoOnlineDone(MWin*, char result, void*)
{
  if (result != MWIN_POPUP_RESULT_OK)
    return;
  OptionsSave();
  EngMiscCloseProgram();
  VariousGoOnlineNow(g_goOnlineAddress.c_str());
}
}  // namespace

void GameAskExitAndGoOnline(char unused) { GameAskExitAndGoOnlineTo(MainGetWebPageAddress(1)); }

void GameAskExitAndGoOnlineTo(const char* address)
{
  Game* game = main_game;
  MWin* mwin = game ? game->GetMWin(1) : nullptr;
  if (!mwin || !address)
    return;
  g_goOnlineAddress = address;
  mwin->PopupOkCancel("", EngLanguagesGetString("Main_ExitGoOnlineMsg"), ExitAndGoOnlineDone, nullptr);
}

void GetMyDocumentsFolder(char* out)
{
  if (!out)
    return;
  out[0] = 0;
  // The caller's buffer holds a path (at least 256 characters, as every folder buffer of the game).
  if (!EngMiscGetDocumentsDirectory(out, 256))
    out[0] = 0;
}
