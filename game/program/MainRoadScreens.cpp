// MainRoadScreens.cpp - the start, one-player, pause, game-over and two-player screens (see
// MainRoadScreens.h).
#include "MainRoadScreens.h"

#include "Account.h"
#include "AccountScreens.h"
#include "Bats.h"
#include "CommonCC.h"
#include "ComputerData.h"
#include "GameParts.h"
#include "DesignServices.h"
#include "EngDebug.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "EngSettings.h"
#include "Game.h"
#include "GameOverCollectionController.h"
#include "Input.h"
#include "Intro.h"
#include "Main.h"
#include "Program.h"
#include "MWinHorzScrollbar.h"
#include "OptionsControls.h"
#include "MWin.h"
#include "NetworkControl.h"
#include "MWinPopups.h"
#include "MWinWindow.h"
#include "ControlsScreen.h"
#include "Countries.h"
#include "EngMiscSystem.h"
#include "EngWindow.h"
#include "Replay.h"
#include "Resolution.h"
#include "Sprites.h"
#include "TUser.h"
#include "TwoPlayersCollectionController.h"
#include "User.h"
#include "UserScreens.h"
#include "ZorvikScreenIds.h"
#include "ZorvikScreens.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

namespace
{
const char* Text(const char* token) { return EngLanguagesGetStringOrDefault(token, 0, token); }

CommonCC* Frame(MWinScreens* screens) { return static_cast<ZorvikScreens*>(screens)->GetCommonCC(); }

Intro* TheIntro() { return main_game ? main_game->GetIntro() : nullptr; }

void GoTo(EngUInt32 id)
{
  if (main_game)
    if (ZorvikScreens* screens = main_game->GetScreens(1))
      screens->GoToScreen(id);
}

void SetLastChoice(int choice)
{
  if (PlayerOptions* options = DesignGetOptions(0))
    options->StartScreenChoice = static_cast<EngUInt8>(choice);
}

void ClearGamesWon()
{
  main_game->match.vars.games[0] = 0;
  main_game->match.vars.games[1] = 0;
}

// The start screen's buttons by last main-menu choice 1..9.
constexpr StartupW kChoiceButtons[10] = {StartupW::Count,      StartupW::OnePlayer, StartupW::TwoPlayers,
                                         StartupW::Multiplayer, StartupW::League,   StartupW::Tournament,
                                         StartupW::Disks,       StartupW::Blocks,   StartupW::Practice,
                                         StartupW::Demo};

// Where the plain buttons of the start screen go, with the last choice they store (0: none).
struct StartupRoute
{
  StartupW button;
  EngUInt32 screen;
  int choice;
};
const StartupRoute kRoutes[] = {
  {StartupW::OnePlayer, SCREEN_SING, 1},  {StartupW::TwoPlayers, SCREEN_TWOP, 2},
  {StartupW::League, SCREEN_lSEL, 0},     {StartupW::Tournament, SCREEN_tSEL, 0},
  {StartupW::Disks, SCREEN_DISK, 0},      {StartupW::Blocks, SCREEN_BLSC, 0},
  {StartupW::Practice, SCREEN_PRAC, 8},   {StartupW::ReplayView, SCREEN_REPL, 0},
  {StartupW::Demo, SCREEN_CPLY, 9},       {StartupW::Stats, SCREEN_tUIN, 0},
  {StartupW::Mode, SCREEN_MODE, 0},
};

void ExitAnswered(MWin*, char result, void*)
{
  if (result != MWIN_POPUP_RESULT_OK)
    return;
  OptionsSave();
  EngMiscCloseProgram();
}
}  // namespace

int MainRoadLastChoice()
{
  PlayerOptions* options = DesignGetOptions(0);
  return options ? options->StartScreenChoice : 0;
}

int MainRoadValidOpponent(int stored) { return stored < 2 || stored > 32 ? 4 : stored; }

// ================================================================================================
// The start screen
// ================================================================================================
MWinButton* StartupCC::ButtonOfChoice(int choice) const
{
  if (choice < 1 || choice > 9)
    return nullptr;
  return Get(kChoiceButtons[choice]);
}

void StartupCC::SetupScene()
{
  Intro* intro = TheIntro();
  if (!intro)
    return;
  intro->startOffset[0] = 0.0235f * EngScreenWidthFactor;
  intro->startOffset[1] = -0.0057f;
  intro->startOffset[2] = -0.0772f;
  intro->GetObjects()[INTRO_MEDALLION_OBJECT].position =
    EngVector{intro->startOffset[0], intro->startOffset[1], intro->startOffset[2]};
}

void StartupCC::StartingCB(void*)
{
  CommonCC* frame = Frame(screens);
  frame->SetupMenuButtonsAndTitle(MainGetTitleCapitals(), 1, 0);
  frame->AddHelpAndOptionButtons(static_cast<CommonCC::PlainCallback>(nullptr), nullptr);
  SetupScene();
  if (Intro* intro = TheIntro())
    intro->RequestSceneReset();

  PlayerOptions* options = DesignGetOptions(0);
  if (options && (options->ModeSettings.ControlMode < 0 || options->ModeSettings.ControlMode > 3))
    options->ModeSettings.ControlMode = 1;
  const int mode = options ? options->ModeSettings.ControlMode : 1;
  char text[256];
  snprintf(text, sizeof text, "%s: %s", Text("ControlMode"),
           EngLanguagesGetStringOrDefault("ControlModesList", mode, ""));
  if (MWinButton* b = Get(W::Mode))
    b->SetText(text);
  if (MWinButton* b = Get(W::NewUserMsg1))
    b->Hide();
  if (MWinButton* b = Get(W::TutArrow1))
    b->Hide();

  // The main buttons, spaced evenly from One Player down to Exit. The shorter column of nine (25 high,
  // y 95 to 335) left League, Tournament, Disks and Blocks lying under the others, so every main button
  // takes part and the column keeps the layout's span and button height.
  const StartupW spaced[] = {W::OnePlayer, W::TwoPlayers, W::Multiplayer, W::League, W::Tournament,
                             W::Disks,     W::Blocks,     W::Practice,    W::ReplayView, W::Demo,
                             W::Stats,     W::Player,     W::ExitGame};
  MWinButton* group[std::size(spaced) + 1] = {};
  int n = 0;
  for (StartupW id : spaced)
    if (MWinButton* b = Get(id))
    {
      b->SetHeight(22);
      group[n++] = b;
    }
  if (MWinButton* b = Get(W::OnePlayer))
    b->SetY(62);
  if (MWinButton* b = Get(W::ExitGame))
    b->SetY(374);
  if (n && group[0]->GetWindow())
    group[0]->GetWindow()->SpaceGroupOfButtons(group, 0, 1);

  snprintf(text, sizeof text, "%s: %s", Text("PLAYER"), Design().GetPlayerFileName());
  if (MWinButton* b = Get(W::Player))
    b->SetText(text);

  const char stage = main_game ? main_game->modeSetupStage : 0;
  if (stage == 1)
  {
    for (int i = int(W::OnePlayer); i <= int(W::Player); ++i)
      if (MWinButton* b = Get(StartupW(i)))
        b->Disable();
    if (MWinButton* b = Get(W::NewUserMsg1))
      b->Show();
    if (MWinButton* b = Get(W::TutArrow1))
      b->Show();
  }

  // A player without a country chooses one first.
  UserClass* user = main_game ? main_game->GetUser(1) : nullptr;
  needsCountry = user && user->IsLoaded() && user->GetInfo()->Country[0] == 0;

  MWinButton* focus = stage == 0 ? ButtonOfChoice(MainRoadLastChoice()) : Get(W::Mode);
  if (focus && focus->IsVisible() && focus->IsEnabled() && focus->GetWindow())
  {
    focus->GetWindow()->SetFocusButton(focus);
    if (stage == 0)
      GetMWin()->MoveMouseToFocusButton();
    else
    {
      // A new player's first step is the control mode, where the arrow points: the pointer goes to its
      // button, so Exit (the only other button enabled, under where the last screen left the pointer)
      // does not stand highlighted as if it were the way on.
      focus->GetWindow()->MoveMouseToButton(focus);
    }
  }
  if (MWinButton* b = Get(W::ControlWarning))
    b->Hide();
}

void StartupCC::TickCB()
{
  if (!needsCountry)
    return;
  needsCountry = false;
  if (GetMWin()->IsPopupOn())
  {
    DebugInfo("Popup was on.");
    GetMWin()->PopupCloseIfOn();
  }
  CountrySetContinueCallback(Program_CountryChangedCB, nullptr);
  static_cast<ZorvikScreens*>(screens)->GoToScreen(SCREEN_mCTY);
}

char StartupCC::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  for (const StartupRoute& route : kRoutes)
  {
    if (button != Get(route.button))
      continue;
    if (route.choice)
      SetLastChoice(route.choice);
    if (route.button == W::TwoPlayers && main_game)
      ClearGamesWon();
    if (route.button == W::Practice && main_game)
      main_game->SetGameType(GAME_TYPE_SINGLE);
    static_cast<ZorvikScreens*>(screens)->GoToScreen(route.screen);
    return 1;
  }
  if (button == Get(W::ExitGame))
  {
    char text[300];
    snprintf(text, sizeof text, "\n%s", Text("EXIT_ZORVIK__"));
    GetMWin()->PopupOkCancel(nullptr, text, &ExitAnswered, nullptr);
    return 1;
  }
  if (button == Get(W::Multiplayer))
  {
    MainRoadNetworkGame(GetMWin());
    return 1;
  }
  if (button == Get(W::Player))
  {
    MainRoadAskPlayerOrProfile(GetMWin());
    return 1;
  }
  return Frame(screens)->ButtonsCallback(button, info);
}

// ================================================================================================
// The player question and the network game
// ================================================================================================
namespace
{
UserClass* MainUser()
{
  UserClass* user = main_game ? main_game->GetUser(1) : nullptr;
  return user && user->IsLoaded() ? user : nullptr;
}

bool HasOnlineAccount()
{
  UserClass* user = MainUser();
  return user && user->GetAccount() && user->GetAccount()->IsSetup();
}

bool ScreenExists(EngUInt32 id)
{
  ZorvikScreens* screens = main_game ? main_game->GetScreens(1) : nullptr;
  int index = -1;
  return screens && screens->GetScreenDataFromID(id, &index) != nullptr;
}

void AccountAnswered(MWin*, char result, void*)
{
  if (result != MWIN_POPUP_RESULT_OK)
    return;
  if (UserClass* user = MainUser())
    user->ConnectToOnlineAccount();
  else
    DebugError(ENG_FN, "No player to connect to an online account.");
}

void AskForOnlineAccount(MWin* mwin)
{
  mwin->PopupOkCancel(nullptr, Text("MainRoad_ConnectAccount"), &AccountAnswered, nullptr);
}

// The main player's online account name; empty when none.
std::string AccountName()
{
  UserClass* user = MainUser();
  Account* account = user ? user->GetAccount() : nullptr;
  const char* name = account ? account->GetUserNameA() : nullptr;
  return name ? name : "";
}

// The service ended the account's sign-in (an operator's password change): every lobby login would be
// refused, so the player is offered the sign-in, on the sign-in screen with the account's name filled
// (a provider's account: the choice of ways to connect).
bool SignInEnded()
{
  const std::string name = AccountName();
  return !name.empty() && Account_IsSignInEnded(name.c_str());
}

void SignInAgainAnswered(MWin*, char result, void*)
{
  UserClass* user = MainUser();
  Account* account = user ? user->GetAccount() : nullptr;
  if (result != MWIN_POPUP_RESULT_OK || !account)
    return;
  const std::string name = account->GetUserNameA();
  const bool own = account->GetRecord().accountType == ACCOUNT_TYPE_OWN;
  // The player is saved and unloaded as for any connection; the sign-in loads it again.
  if (!user->ConnectToOnlineAccount() || !own)
    return;
  // Signed in, the player goes on where Network Game leads (the lobby, or the choice of network play before
  // it), as a signed-in player's press does: they came from that press.
  if (ZorvikScreens* screens = main_game ? main_game->GetScreens(1) : nullptr)
    AccountScreensSignInAgain(screens, name.c_str(), &MainRoadNetworkGame);
}

// Another player: the current one is saved (no longer loaded by itself at the next start) and unloaded,
// the scene lets go of what was made for them (their room, table and bats with their textures, the trail,
// the indicators and the sprites; the next player's are made when they are loaded) and the player screens
// choose who plays.
void ChangePlayer()
{
  if (!main_game)
    return;
  main_game->modeSetupStage = 99;
  if (UserClass* user = MainUser())
    user->GetInfo()->Options.AlwaysLoad = 0;
  main_game->match.info.inProgress = 0;
  main_game->UserIsBeingUnloaded();
  main_game->DestroyUserGraphics();
  GoTo(SCREEN_uUSR);
}

void PlayerOrProfileAnswered(MWin* mwin, char result, void*)
{
  if (result == MWIN_POPUP_RESULT_OK)
    ChangePlayer();
  else if (result == MWIN_POPUP_RESULT_NO)
  {
    if (HasOnlineAccount())
      GoTo(SCREEN_aPRO);
    else
      AskForOnlineAccount(mwin);
  }
}
}  // namespace

void MainRoadAskPlayerOrProfile(MWin* mwin)
{
  if (!mwin)
    return;
  mwin->PopupSetButtonTexts3(Text("ChangePlayer"), Text("ViewProfile"),
                             EngLanguagesGetStringOrDefault("Popup_Cancel", 0, "Cancel"));
  mwin->PopupYesNoCancel(nullptr, Text("PlayerOrProfileMsg"), &PlayerOrProfileAnswered, nullptr);
}

namespace
{
// A start without a session of the account, only its saved renewal, does not know whether the service
// still takes the sign-in: Network Game renews the session first, on the account layer's thread (the
// service may take the web time-out to answer), while the start screen shows "Contacting the server..."
// with a Cancel. The renewed session carries the lobby ticket (a service that signs them), so the
// lobby's login asks nothing more.
// The player waits exactly while that note is shown: a Cancel, or a change of screen, closes it and ends
// the wait, not the check, whose answer is kept whenever it comes (the service took the saved renewal
// token: a dropped answer would lose the sign-in). Main thread only.
std::shared_ptr<AccountLobbyTicketFetch> g_signInCheck;

// The note's Cancel: the wait ends with the note; what identifies the note as this one.
void SignInCheckCancelled(MWin*, char, void*) {}

bool IsSignInCheckNoteShown(MWin* mwin)
{
  return mwin->IsPopupOn() && mwin->GetPopupState().done == &SignInCheckCancelled;
}

// Starts the check when the sign-in is unchecked (or shows the note of the one under way again): true
// when Network Game goes on once it is answered (MainRoadSignInCheckTick).
bool CheckSignInFirst(MWin* mwin)
{
  if (!g_signInCheck)
  {
    const std::string name = AccountName();
    if (name.empty() || !Account_IsSignInUnchecked(name.c_str()))
      return false;
    g_signInCheck = AccountLobbyTicketFetch::Prepare(name.c_str());
    if (!g_signInCheck)
      return false;
    AccountLobbyTicketFetch::FetchInBackground(g_signInCheck);
  }
  // The game's message popup with a Cancel alone (Escape too).
  if (!mwin->PopupCreateCollection())
    return true;
  if (mwin->PopupSetupDefaultButtons(nullptr, Text("MainRoad_ContactingServer"), 0, 1, 0, 0, 0, 0))
    mwin->PopupCompleteSetup(&SignInCheckCancelled, nullptr);
  else
    mwin->PopupCloseCollection();
  return true;
}

// The rest of Network Game once the sign-in is known: the sign-in offered again, or the network screens.
void NetworkGameSignedIn(MWin* mwin)
{
  if (SignInEnded())
  {
    mwin->PopupOkCancel(nullptr, Text("MainRoad_SignInAgain"), &SignInAgainAnswered, nullptr);
    return;
  }
  // Network play has no screens in this version yet: say so instead of leaving the button dead.
  if (!ScreenExists(SCREEN_mpSL))
  {
    mwin->PopupMessage(Text("MainRoad_MultiplayerMode"), Text("MainRoad_NoNetworkYet"));
    return;
  }
  SetLastChoice(3);
  // Signed in to the lobby already, or its lost server being tried again: straight back to it (the choice
  // of network play would make a new session, and the game hosted before the loss would be forgotten);
  // otherwise the choice of network play.
  NetworkControl* control = main_game ? main_game->GetNetworkControl(1) : nullptr;
  const bool lobbyKept = control && (control->worker.IsLoggedIn() || control->login.IsWaitingToLogInAgain());
  GoTo(lobbyKept ? SCREEN_mpNW : SCREEN_mpSL);
}
}  // namespace

bool MainRoadSignInCheckTick(MWin* mwin)
{
  if (!g_signInCheck || !g_signInCheck->Fetched())
    return g_signInCheck != nullptr;
  const std::shared_ptr<AccountLobbyTicketFetch> fetch = std::exchange(g_signInCheck, nullptr);
  fetch->Keep();
  if (mwin && IsSignInCheckNoteShown(mwin))
  {
    mwin->PopupCloseIfOn();
    NetworkGameSignedIn(mwin);
  }
  return false;
}

void MainRoadNetworkGame(MWin* mwin)
{
  if (!mwin)
    return;
  ResolutionSettings* settings = ResolutionGetSettings();
  if (settings && settings->internetTest[0] == 0 && !EngScreenWindowed)
  {
    // The start-up window has no button to run the test again: say what the player can do here, and
    // mark the test as not done, so the next press goes on (and, once the settings are saved, the next
    // start-up window runs the test again).
    settings->internetTest[0] = RESOLUTION_TEST_NOT_DONE;
    mwin->PopupMessage(Text("MainRoad_MultiplayerMode"), Text("MainRoad_FirewallCheck"));
    return;
  }
  // Without a server the account, the lobby and the facilitator have nowhere to go: say where to set one.
  if (!EngServerResolve().known)
  {
    mwin->PopupMessage(Text("MainRoad_MultiplayerMode"), Text("MainRoad_NoServer"));
    return;
  }
  if (!HasOnlineAccount())
  {
    AskForOnlineAccount(mwin);
    return;
  }
  if (CheckSignInFirst(mwin))
    return;
  NetworkGameSignedIn(mwin);
}

// ================================================================================================
// The one-player match screen
// ================================================================================================
namespace
{
void SinglesMainMenu()
{
  if (main_game)
    main_game->match.info.inProgress = 0;
  GoTo(GAME_START_SCREEN);
}
}  // namespace

void SinglesCC::StartingCB(void*)
{
  CommonCC* frame = Frame(screens);
  frame->SetupMenuButtonsAndTitle(Text("SINGLE_PLAYER_MATCH"), 0, 0);
  frame->AddStartButton(nullptr, &SinglesCC::StartCB);
  frame->AddHelpAndOptionButtons(static_cast<CommonCC::PlainCallback>(nullptr), nullptr);
  frame->AddMainMenuButton(nullptr, &SinglesMainMenu, 1);
  Intro* intro = TheIntro();
  if (!intro)
    return;
  PlayerOptions* options = DesignGetOptions(0);
  const int person = MainRoadValidOpponent(options ? options->SinglesChoice : intro->GetPerson(1));
  if (options)
    options->SinglesChoice = static_cast<EngUInt8>(person);
  intro->SetPerson(1, person);
  intro->EnsurePeopleOK(1, 0, 0);
  intro->ComputerSetChoiceInit(Get(W::OpponentSetChoice), 1);
  intro->ComputerLevelChoiceInit(Get(W::OpponentLevelChoice), 1);
  intro->ComputerNamePanelInit(Get(W::OpponentNamePanel), 1);
  intro->BestOfChoiceInit(Get(W::BestOfChoice), intro->BestOfSingle());
  SettingsSetupGameSpeedButtons(Get<MWinHorzScrollbar>(W::GameSpeed), nullptr, nullptr, 1, true, -1, false);
  SettingsInitRoomTypeList(Get(W::RoomList));
  UpdateOpponent();
  intro->UpdateSceneForScreen(0);
}

void SinglesCC::SetupScene()
{
  if (Intro* intro = TheIntro())
    intro->GetObjects()[1].position = intro->previewPosition[1];
}

void SinglesCC::UpdateOpponent()
{
  Intro* intro = TheIntro();
  if (!intro)
    return;
  intro->previewPosition[1] = EngVector{preview[0] * EngScreenWidthFactor, preview[1], preview[2]};
  intro->ComputerNameTextUpdate(Get(W::OpponentName), 1);
  intro->ComputerCountryUpdate(Get(W::OpponentCountryName), 1);
  MWinButton* const bars[4] = {Get(W::StatsSpeed), Get(W::StatsReaction), Get(W::StatsAccuracy), Get(W::StatsSpin)};
  MWinButton* const frames[4] = {Get(W::StatsSpeedFrame), Get(W::StatsReactionFrame), Get(W::StatsAccuracyFrame),
                                 Get(W::StatsSpinFrame)};
  intro->DrawComputerStats(1, bars, frames);
  if (Sprites* sprites = main_game ? main_game->GetSprites() : nullptr)
    sprites->AttachToButton(Get(W::OpponentCountryFlag), 1);
}

char SinglesCC::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  Intro* intro = TheIntro();
  if (intro && (button == Get(W::OpponentSetChoice) || button == Get(W::OpponentLevelChoice) ||
                button == Get(W::OpponentNamePanel)))
  {
    if (button == Get(W::OpponentSetChoice))
      intro->ComputerSetChoiceChange(button, Get(W::OpponentNamePanel), 1);
    else if (button == Get(W::OpponentLevelChoice))
      intro->ComputerLevelChoiceChange(button, Get(W::OpponentNamePanel), 1);
    else
      intro->ComputerNamePanelChange(button, 1);
    if (PlayerOptions* options = DesignGetOptions(0))
      options->SinglesChoice = static_cast<EngUInt8>(intro->GetPerson(1));
    UpdateOpponent();
    return 1;
  }
  // The game speed's slider and the room list keep player 1's options up to date themselves.
  if (button == Get(W::GameSpeed) || button == Get(W::RoomList))
    return 1;
  return Frame(screens)->ButtonsCallback(button, info);
}

void SinglesCC::StartCB()
{
  Intro* intro = TheIntro();
  if (!main_game || !intro)
    return;
  main_game->SetGameType(GAME_TYPE_SINGLE);
  ClearGamesWon();
  SinglesCC* screen = nullptr;
  if (ZorvikScreens* screens = main_game->GetScreens(1))
    screen = dynamic_cast<SinglesCC*>(screens->GetController(SCREEN_SING));
  intro->SetBestOfNumGamesFromChoice(screen ? screen->Get(W::BestOfChoice) : nullptr, &intro->BestOfSingle());
  IntroTimeGame(main_game, true);
  intro->End(INTRO_END_SINGLE, 1);
}

// ================================================================================================
// The pause screen
// ================================================================================================
namespace
{
void PauseMainMenu()
{
  Intro::splitViewMode = 0;
  if (main_game)
    main_game->match.info.inProgress = 0;
  GoTo(GAME_START_SCREEN);
}
}  // namespace

void PauseCC::StartingCB(void*)
{
  CommonCC* frame = Frame(screens);
  frame->SetupMenuButtonsAndTitle(Text("GAME_IN_PROGRESS"), 0, 0);
  frame->AddHelpAndOptionButtons(static_cast<CommonCC::PlainCallback>(nullptr), nullptr);
  frame->AddMainMenuButton(nullptr, &PauseMainMenu, 0);
  const int type = main_game ? main_game->GetGameType() : GAME_TYPE_SINGLE;
  if (type == GAME_TYPE_DISKS)
    if (MWinButton* b = Get(W::Replay))
      b->Hide();
  if (type == GAME_TYPE_SINGLE)
    if (MWinButton* b = Get(W::EndGame))
      b->SetText(Text("END_MATCH"));
  if (main_game && !main_game->GetReplay()->IsReplayAvailable())
    if (MWinButton* b = Get(W::Replay))
      b->Disable();
}

char PauseCC::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  Intro* intro = TheIntro();
  if (intro && button == Get(W::Resume))
  {
    IntroTimeGame(main_game, true);
    intro->End(INTRO_END_RESUME, 1);
    return 1;
  }
  if (intro && button == Get(W::Replay))
  {
    intro->End(INTRO_END_REPLAY_LAST_SHOT, 1);
    main_game->SetReplayMode(1);
    return 1;
  }
  if (intro && button == Get(W::EndGame))
  {
    intro->GameOver(0);
    return 1;
  }
  return Frame(screens)->ButtonsCallback(button, info);
}

// ================================================================================================
// The game-over screen
// ================================================================================================
namespace
{
int savedGameType = GAME_TYPE_SINGLE;

void SetNumber(MWinButton* b, const char* format, int value)
{
  if (!b)
    return;
  char text[32];
  snprintf(text, sizeof text, format, value);
  b->SetText(text);
}
}  // namespace

void GameOverStartCB()
{
  Intro* intro = TheIntro();
  const int type = main_game ? main_game->GetGameType() : -1;
  if (!intro || (type != GAME_TYPE_SINGLE && type != GAME_TYPE_TWO_PLAYERS))
  {
    DebugGameInfo(main_game ? main_game->GetLogId() : 0, "Not in singles or two players mode");
    return;
  }
  IntroTimeGame(main_game, true);
  intro->End(type == GAME_TYPE_SINGLE ? INTRO_END_SINGLE : INTRO_END_TWO_PLAYERS, 1);
}

void GameOverCollectionController::StartingCB(void*)
{
  CommonCC* frame = Frame(screens);
  frame->SetupMenuButtonsAndTitle(Text("Common_GameOver"), 0, 0);
  if (!main_game)
    return;
  if (main_game->GetGameType() == GAME_TYPE_REPLAY_LAST_MATCH)
    main_game->SetGameType(savedGameType);
  // A match played since (an idle demo's) leaves no replay of this game to view.
  if (!main_game->GetReplay()->IsReplayAvailable())
    if (MWinButton* b = Get(W::Replay))
      b->Disable();
  Intro* intro = TheIntro();
  const GameVariables& vars = main_game->match.vars;
  for (int p = 0; p < 2; ++p)
  {
    char name[101];
    if (intro && !intro->IsHumanPlayer(static_cast<char>(p)))
      snprintf(name, sizeof name, "%s", PeopleGet(main_game->match.objects[p].kind).name);
    else
      snprintf(name, sizeof name, "%s", p == 0 ? main_game->match.info.player1Name : main_game->match.info.player2Name);
    if (MWinButton* b = Get(p ? W::Name2 : W::Name1))
      b->SetText(name);
    SetNumber(Get(p ? W::Score2 : W::Score1), "%d", vars.points[p]);
  }
  const int type = main_game->GetGameType();
  if (type != GAME_TYPE_SINGLE && type != GAME_TYPE_TWO_PLAYERS)
  {
    for (W id : {W::Games1, W::BestOfText, W::Games2, W::GoStart})
      if (MWinButton* b = Get(id))
        b->Hide();
    return;
  }
  SetNumber(Get(W::Games1), "%d", vars.games[0]);
  SetNumber(Get(W::Games2), "%d", vars.games[1]);
  SetNumber(Get(W::BestOfText), "(%d)", vars.matchLength);
  if (IntroMatchOver(vars.games[0], vars.games[1], vars.matchLength))
  {
    if (MWinButton* b = Get(W::GoStart))
      b->Hide();
    frame->AddTitleButtonOnly(Text("MATCH_OVER"));
  }
  else if (MWinButton* b = Get(W::GoStart))
    b->Show();
}

void GameOverCollectionController::TickCB() {}
void GameOverCollectionController::RenderCB(int) {}

char GameOverCollectionController::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  Intro* intro = TheIntro();
  if (button == Get(W::Replay) && intro && main_game->GetReplay()->IsReplayAvailable())
  {
    savedGameType = main_game->GetGameType();
    intro->End(INTRO_END_REPLAY_GAME_OVER, 1);
    main_game->SetGameType(GAME_TYPE_REPLAY_LAST_MATCH);
    main_game->SetReplayMode(1);
    return 1;
  }
  if (button == Get(W::GoStart))
  {
    GameOverStartCB();
    return 1;
  }
  if (button == Get(W::GoOptions))
  {
    GoTo(SCREEN_OPTS);
    return 1;
  }
  if (button == Get(W::GoHelp))
  {
    GoTo(SCREEN_HELP);
    return 1;
  }
  if (button == Get(W::GoBack))
  {
    const int type = main_game ? main_game->GetGameType() : -1;
    GoTo(type == GAME_TYPE_SINGLE          ? SCREEN_SING
         : type == GAME_TYPE_TWO_PLAYERS ? SCREEN_TWOP
         : intro                         ? intro->GetReturnScreen()
                                         : GAME_START_SCREEN);
    return 1;
  }
  return Frame(screens)->ButtonsCallback(button, info);
}

// ================================================================================================
// The two-player set-up screen
// ================================================================================================
namespace
{
void TwoPlayersStart()
{
  Intro* intro = TheIntro();
  TwoPlayersCollectionController* screen = TwoPlayersCollectionController::singleton;
  if (!intro || !main_game)
    return;
  if (screen)
    if (MWinButton* view = screen->Get(TwoPlayersW::ViewChoice))
      intro->SplitViewChoice() = static_cast<EngUInt8>(view->ChoiceGetSel() < 0 ? 0 : view->ChoiceGetSel());
  Intro::splitViewMode = static_cast<char>(intro->SplitViewChoice());
  main_game->SetGameType(GAME_TYPE_TWO_PLAYERS);
  ClearGamesWon();
  intro->SetBestOfNumGamesFromChoice(screen ? screen->Get(TwoPlayersW::BestOfChoice) : nullptr,
                                     &intro->BestOfTwo());
  IntroTimeGame(main_game, true);
  intro->End(INTRO_END_TWO_PLAYERS, 1);
  Intro::twoPlayerMatchStarted = 1;
}

// The stored players of the two-player screen's list, and whether the next press of the list reads the
// players' folder again first.
std::vector<UserListEntry> player2List;
bool player2ListRefresh = false;

const char* Player2RowText(int entry, MWinButton*, void*)
{
  return entry >= 0 && entry < int(player2List.size()) ? player2List[size_t(entry)].name : "";
}

MWinButton* Player2ListButton()
{
  TwoPlayersCollectionController* screen = TwoPlayersCollectionController::singleton;
  return screen ? screen->Get(TwoPlayersW::Player2List) : nullptr;
}

void ShowPlayer2List(int selected)
{
  MWinButton* list = Player2ListButton();
  if (!list || player2List.empty())
    return;
  list->ListSetStringsCallback(int(player2List.size()), &Player2RowText, nullptr);
  if (selected >= 0 && selected < int(player2List.size()))
    list->ListSetPosNoCallback(selected);
}

// The remembered name of player 2 (kept in the match choices without an end mark when 15 long).
std::string RememberedPlayer2(Intro* intro)
{
  return std::string(intro->Player2Name(), strnlen(intro->Player2Name(), INTRO_NAME_MAX));
}

void RememberPlayer2(Intro* intro, const char* name)
{
  memset(intro->Player2Name(), 0, INTRO_NAME_MAX);
  memcpy(intro->Player2Name(), name, strnlen(name, INTRO_NAME_MAX));
}

const char* Player1Name()
{
  TUser* tuser = main_game ? main_game->GetTUser() : nullptr;
  return tuser && tuser->IsUserLoaded() ? tuser->GetPlayerInfo(0)->Name : "";
}

const char* LoadedPlayer2Name()
{
  TUser* tuser = main_game ? main_game->GetTUser() : nullptr;
  return tuser && tuser->GetUser2() && tuser->GetUser2()->IsLoaded() ? tuser->GetPlayerInfo(1)->Name : "";
}

void TwoPlayersMainMenu()
{
  if (Input* input = main_game ? main_game->GetInput() : nullptr)
    input->NewUsers(1, 1);
  Intro::splitViewMode = 0;
  GoTo(GAME_START_SCREEN);
}
}  // namespace

int MainRoadPlayer2Entry(const std::vector<std::string>& names, const char* remembered, const char* player1)
{
  if (names.empty())
    return -1;
  const size_t length = remembered ? strnlen(remembered, INTRO_NAME_MAX) : 0;
  if (length)
  {
    int prefix = -1;
    for (int i = 0; i < int(names.size()); ++i)
    {
      if (names[size_t(i)].size() == length && names[size_t(i)].compare(0, length, remembered, length) == 0)
        return i;
      if (names[size_t(i)].compare(0, length, remembered, length) == 0)
        prefix = i;
    }
    if (prefix >= 0)
      return prefix;
  }
  for (int i = int(names.size()) - 1; i >= 0; --i)
    if (names[size_t(i)] != (player1 ? player1 : ""))
      return i;
  return 0;
}

bool TwoPlayersLoadPlayer2(const char* name)
{
  Intro* intro = TheIntro();
  TUser* tuser = main_game ? main_game->GetTUser() : nullptr;
  if (!intro || !tuser || !name || !name[0])
    return false;
  if (strcmp(name, Player1Name()) == 0)
  {
    // The same profile on both bats would share one controls file (both bats on the same keys): the
    // second bat stays the guest's.
    DebugGameInfo(main_game->GetLogId(), "Player 2 is player 1 (%s): the second bat keeps the guest's controls.", name);
    tuser->SetSecondBatToPlayerOne();
    RememberPlayer2(intro, name);
    if (Input* input = main_game->GetInput())
      input->NewUsers(2, 1);
    return true;
  }
  if (!tuser->LoadUser2FromFile(name))
  {
    DebugGameInfo(main_game->GetLogId(), "Player 2 (%s) could not be loaded.", name);
    return false;
  }
  RememberPlayer2(intro, name);
  DebugGameInfo(main_game->GetLogId(), "Player 2: %s", name);
  if (Input* input = main_game->GetInput())
    input->NewUsers(2, 1);
  if (Bats* bats = main_game->GetBats())
    bats->UpdateLoadedBatFromUserBat(1, true);
  intro->SetupPlayer(1);
  return true;
}

bool TwoPlayersGetUserForPlayer2()
{
  Intro* intro = TheIntro();
  if (!intro || !main_game)
    return false;
  const std::string previous = LoadedPlayer2Name();
  player2List = UserBuildPlayerList(main_game);
  if (player2List.empty())
    return false;
  std::vector<std::string> names;
  for (const UserListEntry& e : player2List)
    names.emplace_back(e.name);
  const std::string remembered = RememberedPlayer2(intro);
  const int entry = MainRoadPlayer2Entry(names, remembered.c_str(), Player1Name());
  if (entry < 0 || entry >= int(names.size()))
  {
    DebugErrorCode(ENG_FN, IERR);
    return false;
  }
  ShowPlayer2List(entry);
  const std::string& chosen = names[size_t(entry)];
  if (chosen == previous)
  {
    RememberPlayer2(intro, chosen.c_str());
    return true;
  }
  return TwoPlayersLoadPlayer2(chosen.c_str());
}

void TwoPlayersCollectionController::StartingCB(void*)
{
  CommonCC* frame = Frame(screens);
  frame->SetupMenuButtonsAndTitle(Text("TWO_PLAYERS"), 0, 0);
  frame->AddStartButton(nullptr, &TwoPlayersStart);
  frame->AddHelpAndOptionButtons(static_cast<CommonCC::PlainCallback>(nullptr), nullptr);
  frame->AddMainMenuButton(nullptr, &TwoPlayersMainMenu, 1);
  Intro* intro = TheIntro();
  if (main_game)
  {
    main_game->SaveUser(0);
    // Both players' controls (the second player's from the defaults until a second player is loaded).
    if (Input* input = main_game->GetInput())
      input->NewUsers(2, 0);
  }
  TwoPlayersGetUserForPlayer2();
  // Both players on one device (the mouse, until player 2 is given another): player 2's Controls
  // button says what it is for.
  if (MWinButton* controls = Get(W::Player2Controls))
  {
    Input* input = main_game ? main_game->GetInput() : nullptr;
    const bool shared = input && input->play[0].activeDevice == input->play[1].activeDevice;
    controls->SetText(Text(shared ? "TwoPlayers_GiveDevice" : "CONTROLS"));
  }
  if (MWinButton* b = Get(W::Player1Name))
    b->SetText(Design().GetPlayerFileName());
  if (!intro)
    return;
  intro->EnsurePeopleOK(1, 1, 1);
  intro->SetupPlayer(0);
  intro->SetupPlayer(1);
  if (MWinButton* view = Get(W::ViewChoice))
  {
    view->ChoiceSetStringsLanguageToken(3, "split_view_strs");
    view->ChoiceSetSelNoCallback(intro->SplitViewChoice());
  }
  intro->BestOfChoiceInit(Get(W::BestOfChoice), intro->BestOfTwo());
  Intro::splitViewMode = 0;
  player2ListRefresh = true;
}

void TwoPlayersCollectionController::TickCB()
{
  // The two players' bats turn in their frames. They hang from the head, the handle down: the head's
  // centre stands above the frame's centre (at 9.756 high the handle reached below player 1's frame).
  if (Intro* intro = TheIntro())
  {
    intro->previewPosition[0] = EngVector{-0.326f * EngScreenWidthFactor, -13.017f, 9.794f};
    intro->previewPosition[1] = EngVector{0.326f * EngScreenWidthFactor, -13.017f, 9.794f};
    for (int p = 0; p < 2; ++p)
      intro->GetObjects()[p].position = intro->previewPosition[p];
  }
}

void TwoPlayersCollectionController::RenderCB(int) {}

char TwoPlayersCollectionController::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  if (button == Get(W::Settings))
  {
    GoTo(SCREEN_SETT);
    return 1;
  }
  if (button == Get(W::ViewChoice))
  {
    if (Intro* intro = TheIntro())
      intro->SplitViewChoice() = static_cast<EngUInt8>(button->ChoiceGetSel() < 0 ? 0 : button->ChoiceGetSel());
    return 1;
  }
  if (button == Get(W::Player1Controls) || button == Get(W::Player2Controls))
  {
    ControlsCC::SetUser(button == Get(W::Player2Controls) ? 1 : 0, 1);
    GoTo(SCREEN_CTRL);
    return 1;
  }
  if (button == Get(W::NewUser))
  {
    MainRoadAskPlayerOrProfile(GetMWin());
    return 1;
  }
  if (button == Get(W::Player2List))
  {
    if (player2ListRefresh)
    {
      player2ListRefresh = false;
      const int pos = button->ListGetPos();
      const std::string current = pos >= 0 && pos < int(player2List.size()) ? player2List[size_t(pos)].name : "";
      player2List = UserBuildPlayerList(main_game);
      int keep = 0;
      for (int i = 0; i < int(player2List.size()); ++i)
        if (current == player2List[size_t(i)].name)
          keep = i;
      ShowPlayer2List(keep);
    }
    // A chosen row (not the highlight moving over the open list) loads that player.
    if (!info || info->listEvent == 1)
    {
      const int pos = button->ListGetPos();
      if (pos >= 0 && pos < int(player2List.size()) && player2List[size_t(pos)].name[0] &&
          strcmp(player2List[size_t(pos)].name, LoadedPlayer2Name()) != 0)
        TwoPlayersLoadPlayer2(player2List[size_t(pos)].name);
    }
    return 1;
  }
  return Frame(screens)->ButtonsCallback(button, info);
}
