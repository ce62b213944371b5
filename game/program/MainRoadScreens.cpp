// MainRoadScreens.cpp - the start, one-player, pause, game-over and two-player screens (see
// MainRoadScreens.h).
#include "MainRoadScreens.h"

#include "Bats.h"
#include "CommonCC.h"
#include "ComputerData.h"
#include "GameParts.h"
#include "DesignServices.h"
#include "EngDebug.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "Game.h"
#include "GameOverCollectionController.h"
#include "Input.h"
#include "Intro.h"
#include "Main.h"
#include "Program.h"
#include "MWinHorzScrollbar.h"
#include "OptionsControls.h"
#include "MWin.h"
#include "MWinPopups.h"
#include "MWinWindow.h"
#include "Countries.h"
#include "EngMiscSystem.h"
#include "Resolution.h"
#include "TwoPlayersCollectionController.h"
#include "User.h"
#include "ZorvikScreenIds.h"
#include "ZorvikScreens.h"

#include <cstdio>
#include <cstring>
#include <iterator>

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
  {StartupW::OnePlayer, EngFourCC("SING"), 1},  {StartupW::TwoPlayers, EngFourCC("TWOP"), 2},
  {StartupW::League, EngFourCC("lSEL"), 0},     {StartupW::Tournament, EngFourCC("tSEL"), 0},
  {StartupW::Disks, EngFourCC("DISK"), 0},      {StartupW::Blocks, EngFourCC("BLSC"), 0},
  {StartupW::Practice, EngFourCC("PRAC"), 8},   {StartupW::ReplayView, EngFourCC("REPL"), 0},
  {StartupW::Demo, EngFourCC("CPLY"), 9},       {StartupW::Stats, EngFourCC("tUIN"), 0},
  {StartupW::Mode, EngFourCC("MODE"), 0},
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

void StartupCC::StartingCB(void*)
{
  CommonCC* frame = Frame(screens);
  frame->SetupMenuButtonsAndTitle(MainGetTitleCapitals(), 1, 0);
  frame->AddHelpAndOptionButtons(static_cast<CommonCC::PlainCallback>(nullptr), nullptr);
  if (Intro* intro = TheIntro())
  {
    intro->startOffset[0] = 0.0235f;
    intro->startOffset[1] = -0.0057f;
    intro->startOffset[2] = -0.0772f;
    intro->RequestSceneReset();
  }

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
  if (button == Get(W::Multiplayer) || button == Get(W::Player))
  {
    // Online accounts and other players join with the player profiles.
    GetMWin()->PopupOkCancel(nullptr, Text("MainRoad_NotYet"), nullptr, nullptr);
    return 1;
  }
  return Frame(screens)->ButtonsCallback(button, info);
}

// ================================================================================================
// The one-player match screen
// ================================================================================================
namespace
{
void SinglesMainMenu()
{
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

void SinglesCC::UpdateOpponent()
{
  Intro* intro = TheIntro();
  if (!intro)
    return;
  intro->previewPosition[1] = EngVector{preview[0], preview[1], preview[2]};
  intro->ComputerNameTextUpdate(Get(W::OpponentName), 1);
  intro->ComputerCountryUpdate(Get(W::OpponentCountryName), 1);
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
  if (main_game && !main_game->GetParts()->ReplayIsAvailable())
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
  if (button == Get(W::Replay) && intro)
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
    GoTo(EngFourCC("OPTS"));
    return 1;
  }
  if (button == Get(W::GoHelp))
  {
    GoTo(EngFourCC("HELP"));
    return 1;
  }
  if (button == Get(W::GoBack))
  {
    const int type = main_game ? main_game->GetGameType() : -1;
    GoTo(type == GAME_TYPE_SINGLE          ? SCREEN_SING
         : type == GAME_TYPE_TWO_PLAYERS ? EngFourCC("TWOP")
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

void TwoPlayersMainMenu()
{
  if (Input* input = main_game ? main_game->GetInput() : nullptr)
    input->NewUsers(1, 1);
  Intro::splitViewMode = 0;
  GoTo(GAME_START_SCREEN);
}
}  // namespace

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
  if (MWinButton* b = Get(W::Player1Name))
    b->SetText(Design().GetPlayerFileName());
  if (!intro)
    return;
  intro->EnsurePeopleOK(1, 1, 1);
  if (MWinButton* view = Get(W::ViewChoice))
  {
    view->ChoiceSetStringsLanguageToken(3, "split_view_strs");
    view->ChoiceSetSelNoCallback(intro->SplitViewChoice());
  }
  intro->BestOfChoiceInit(Get(W::BestOfChoice), intro->BestOfTwo());
  Intro::splitViewMode = 0;
}

void TwoPlayersCollectionController::TickCB()
{
  if (Intro* intro = TheIntro())
  {
    intro->previewPosition[0] = EngVector{-0.326f, -13.048f, 9.756f};
    intro->previewPosition[1] = EngVector{0.326f, -13.048f, 9.756f};
  }
}

void TwoPlayersCollectionController::RenderCB(int) {}

char TwoPlayersCollectionController::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  if (button == Get(W::Settings))
  {
    GoTo(EngFourCC("SETT"));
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
    GoTo(EngFourCC("CTRL"));
    return 1;
  }
  return Frame(screens)->ButtonsCallback(button, info);
}
