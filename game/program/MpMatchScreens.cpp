// MpMatchScreens.cpp - the network match's paused and match-over screens (MpMatchScreens.h).
//
// Sections: helpers | match over | paused | what the network match tells the screens
#include "MpMatchScreens.h"

#include "Bats.h"
#include "CommonCC.h"
#include "EngDebug.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "EngMemory.h"
#include "MWinWindow.h"
#include "Game.h"
#include "GamePreGame.h"
#include "GameServices.h"
#include "Intro.h"
#include "MpControl.h"
#include "MpPreGameControl.h"
#include "MpWorkings.h"
#include "Replay.h"
#include "Sounds.h"
#include "TUser.h"
#include "ZorvikScreens.h"

#include <cstdio>
#include <cstring>
#include <string>

// ================================================================================================
// Helpers
// ================================================================================================
namespace
{
// The token is both the key and the fallback, so a text without a translation appears as its own
// token instead of nothing.
const char* Text(const char* token) { return EngLanguagesGetStringOrDefault(token, 0, token); }
// The cast is unchecked: the controllers here must be created with a ZorvikScreens.
CommonCC* Frame(MWinScreens* screens) { return static_cast<ZorvikScreens*>(screens)->GetCommonCC(); }
MpControl* Control() { return main_game ? main_game->GetMpControl() : nullptr; }
int State()
{
  // Without a game or its control the state reads as MPC_UN_INIT, so callers may compare states
  // without testing for null first.
  MpControl* control = Control();
  return control ? int(control->vars.state) : int(MPC_UN_INIT);
}
// The engine clock counts seconds as a floating value; 2.5 becomes 2500. The resume countdown uses
// only the difference of two such readings.
EngUInt32 NowMs() { return EngUInt32(EngMainGetTime() * 1000.0); }
EngUInt32 CurrentScreen(MWinScreens* screens) { return screens ? screens->GetCurrentScreen() : 0; }

void SetStatus(MWinButton* status, const char* token)
{
  if (status)
    status->SetText(Text(token));
}

// Names and points of both players into a screen's four labels.
void ShowScore(MWinButton* name1, MWinButton* name2, MWinButton* score1, MWinButton* score2)
{
  if (!main_game)
    return;
  const MatchContext& match = main_game->match;
  char text[16];
  if (name1)
    name1->SetText(match.info.player1Name);
  if (name2)
    name2->SetText(match.info.player2Name);
  // A 32-bit int needs at most 12 bytes here, sign and terminator included, so the 16 are enough
  // for either count.
  std::snprintf(text, sizeof text, "%d", match.vars.points[0]);
  if (score1)
    score1->SetText(text);
  std::snprintf(text, sizeof text, "%d", match.vars.points[1]);
  if (score2)
    score2->SetText(text);
}

// The Chat and Report buttons of both screens: the session's chat line opens, or its opponent is
// reported (the session says why when it cannot).
void SessionButton(bool chat)
{
  // Both buttons need a running session; without one the press is dropped silently, though the
  // callers still report it as handled.
  GamePreGame* session = main_game ? main_game->GetPreGame() : nullptr;
  if (!session || !session->HasSession())
    return;
  if (chat)
    session->OpenChatEntry();
  else
    session->ReportOpponent();
}

int AwardGameIfDue() { return MpMatchAwardAbandonedGame(main_game); }

void Alert()
{
  if (main_game && main_game->GetSounds())
    main_game->GetSounds()->PlayAlertSound();
}
}  // namespace

// The result is worked out once and kept in awardResult, where a negative value means not yet
// decided. Both screens can therefore ask on a connection loss, and only the first call writes to
// the statistics; later ones get the same 0, 1 or 2 back.
int MpMatchAwardAbandonedGame(Game* game)
{
  MpWorkings* workings = game ? game->GetMpWorkings() : nullptr;
  // Nothing is stored on this path, so a later call can still decide once gameAwarded is set.
  if (!workings || !workings->gameAwarded)
    return 0;
  if (workings->awardResult >= 0)
    return workings->awardResult;
  const GameVariables& v = game->match.vars;
  // Set before the counting test, so a game that does not count is remembered as 0 and is not
  // examined again.
  workings->awardResult = 0;
  if (!IntroCountsGame(GAME_TYPE_NETWORK, false, v.points[0], v.points[1], true))
    return 0;
  TUserGameResult result{};
  result.gameType = GAME_TYPE_NETWORK;
  result.controlMode = game->GetServices()->options.ControlMode(0);
  result.points[0] = v.points[0];
  result.points[1] = v.points[1];
  result.gameSpeed = game->GetServices()->options.GameSpeedOption();
  TUser* tuser = game->GetTUser();
  // The && binds before the ?:, so 2 needs both a user record and a true return from
  // AddGameToStats. In the other cases the game still counts as awarded, with 1.
  workings->awardResult = tuser && tuser->AddGameToStats(result) ? 2 : 1;
  game->SaveUser(0);  // the profile keeps the game at once
  return workings->awardResult;
}

// Both kinds of slash are refused on every platform, and ".." is refused anywhere in the name:
// "final1" passes, while "a/b", "a\b" and "a..b" do not. Null and empty names fail first, before
// the searches read the string.
bool MpMatchReplayNameIsSafe(const char* name)
{
  return name && *name && !std::strchr(name, '/') && !std::strchr(name, '\\') && !std::strstr(name, "..");
}

// ================================================================================================
// Match over
// ================================================================================================
void ZorvikMpGameOverCC::StartingCB(void*)
{
  CommonCC* frame = Frame(screens);
  frame->SetupMenuButtonsAndTitle(Text("Network_NetworkGameOver"), 0, 0);
  // The lambda captures nothing, so it can serve as a plain callback; the controller travels as
  // the context pointer and is cast back inside.
  frame->AddMainMenuButton(Text("MAIN_MENU"), [](void* self) { static_cast<ZorvikMpGameOverCC*>(self)->MainMenuCB(); },
                           this, 1);
  frame->AddStartButton(Text("PLAY_AGAIN"), [](void* self) { static_cast<ZorvikMpGameOverCC*>(self)->PlayAgainCB(); },
                        this);
  frame->SetMainMenuCaption(Text("MAIN_MENU"), Text("_DISCONNECT_"));
  // Only a match still in MPC_OK turns into a finished one. After a lost connection the state
  // stays as it is, and DoUpdate below shows the loss instead of offering another game.
  if (MpControl* control = Control(); control && control->vars.state == MPC_OK)
  {
    // Must come before DoUpdate, which enables Play Again only in MPC_GAME_OVER.
    control->SetState(MPC_GAME_OVER);
    // Played to its end: leaving from here on does not count against the player.
    GamePreGame* session = main_game ? main_game->GetPreGame() : nullptr;
    if (MpPreGameControl* pregame = session ? session->Control() : nullptr)
      pregame->MatchFinished();
  }
  // 200 characters and the terminator fill replayName exactly, so the two sizes must change
  // together.
  if (MWinButton* name = Get(W::SaveReplayName))
    name->TextEditSetMaxLength(200);
  // A new visit starts with nobody having asked. connectionLossShown is not reset here; the
  // agreement in TickCB and MainMenuCB clear it on the way out.
  panelOpen = localAsked = opponentAsked = 0;
  DoUpdate();
}

void ZorvikMpGameOverCC::TickCB()
{
  // Button and network handlers mostly just raise flags, and the work is done here. The order
  // matters: the agreement check comes last because it may leave this screen, after the alert and
  // the redraw are done.
  if (alertPending)
  {
    Alert();
    alertPending = 0;
  }
  if (updatePending)
  {
    DoUpdate();
    updatePending = 0;
  }
  if (agreementCheckPending)
  {
    agreementCheckPending = 0;
    // Whoever asks first fails this test, and the check rests until the other request raises it
    // again. With localAsked 1 and opponentAsked 0 nothing happens; when the opponent's request
    // arrives both are 1 and the screen changes.
    if (localAsked && opponentAsked)
    {
      if (MpControl* control = Control())
      {
        // The control leaves MPC_GAME_OVER before the pre-game screen opens, so that screen starts
        // with a live connection state and a waiting play state.
        control->SetState(MPC_OK);
        control->SetPlayState(MPP_WAITING);
      }
      connectionLossShown = 0;
      static_cast<ZorvikScreens*>(screens)->GoToScreen(EngFourCC("tmPG"));
    }
  }
}

char ZorvikMpGameOverCC::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  if (button == Get(W::SaveReplay))
    SaveReplayCB();
  else if (button == Get(W::SaveReplayOk))
    SaveReplayOkCB();
  else if (button == Get(W::SaveReplayCancel))
    SaveReplayCancelCB();
  else if (button == Get(W::ChatInfo) || button == Get(W::ReportOpp))
    SessionButton(button == Get(W::ChatInfo));
  else
    return Frame(screens)->ButtonsCallback(button, info);
  return 1;
}

void ZorvikMpGameOverCC::PlayAgain(char local)
{
  // A request is valid only while this screen is up. At any other time it is handed to the control
  // as corruption, and no flag changes.
  if (CurrentScreen(screens) != EngFourCC("tmGO"))
  {
    if (MpControl* control = Control())
      control->MuiCorruption();
    return;
  }
  if (local)
    localAsked = 1;
  else
  {
    // Only the opponent's request sounds the alert; the local player has just pressed the button.
    alertPending = 1;
    opponentAsked = 1;
  }
  updatePending = 1;
  agreementCheckPending = 1;
}

void ZorvikMpGameOverCC::PlayAgainCB()
{
  // One request per visit: further presses must not send the message again.
  if (localAsked)
    return;
  // The open panel would hide the message about waiting for the opponent, so it is closed first.
  panelOpen = 0;
  if (MpWorkings* workings = main_game ? main_game->GetMpWorkings() : nullptr)
    workings->SendPlayAgain();
  PlayAgain(1);
}

void ZorvikMpGameOverCC::MainMenuCB()
{
  panelOpen = 0;
  // Cleared so that a connection loss in a later match is announced again.
  connectionLossShown = 0;
  if (MpControl* control = Control())
    control->LeaveToStartScreen();
}

void ZorvikMpGameOverCC::SaveReplayCB()
{
  if (MWinButton* name = Get(W::SaveReplayName))
    name->SetTexts("", "");
  // The panel appears at the next TickCB, when DoUpdate reads this flag.
  panelOpen = 1;
  updatePending = 1;
}

void ZorvikMpGameOverCC::SaveReplayCancelCB()
{
  panelOpen = 0;
  updatePending = 1;
}

void ZorvikMpGameOverCC::SaveReplayOkCB()
{
  MWinButton* status = Get(W::Status);
  const MWinButton* edit = Get(W::SaveReplayName);
  // A missing edit field or a null text becomes the empty name, which the next test turns into a
  // request for a filename.
  EngSafeStrcpy(replayName, edit && edit->GetTextP() ? edit->GetTextP() : "", sizeof replayName);
  if (!*replayName)
  {
    SetStatus(status, "STATUS___PLEASE_ENTER_A_FILENAME");
    return;
  }
  // This is the reason logged when the name is refused before Save is called; Save gets the same
  // string for its own reason.
  std::string error = "the name may not hold a folder";
  bool saved = false;
  if (MpMatchReplayNameIsSafe(replayName) && main_game && main_game->GetReplay())
  {
    // The replay's bats are taken from the current game, so this has to happen before the file is
    // written.
    if (Bats* bats = main_game->GetBats())
      bats->SetupReplayBatsFromCurrentGame();
    saved = main_game->GetReplay()->Save(replayName, &error, 1);
  }
  if (saved)
  {
    SetStatus(status, "STATUS___REPLAY_SAVED_OK");
    // Only success closes the panel. After a failure it stays open with the typed name, so the
    // player can correct it and try again.
    panelOpen = 0;
    updatePending = 1;
    return;
  }
  DebugError(ENG_FN, "Could not save the replay \"%s\": %s", replayName, error.c_str());
  if (status)
  {
    const std::string text = std::string(Text("STATUS___PROBLEM_SAVING_FILE")) + " - \"" + replayName + "\"";
    status->SetText(text.c_str());
  }
}

void ZorvikMpGameOverCC::DoUpdate()
{
  // Without a game there is no network match to show (the screen manager's own tests).
  if (!Control())
    return;
  CommonCC* frame = Frame(screens);
  for (W panelPart : {W::SaveReplayBorder, W::SaveReplayTitle, W::SaveReplayName, W::SaveReplayOk, W::SaveReplayCancel})
    ShowIf(Get(panelPart), panelOpen);
  EnableIf(Get(W::SaveReplay), !panelOpen);
  ShowScore(Get(W::Name1), Get(W::Name2), Get(W::Score1), Get(W::Score2));
  MWinButton* message = Get(W::Message);
  // Hidden on each update; the branches below show it again only when they have something to say.
  ShowIf(message, false);
  const int state = State();
  if (state == MPC_GAME_OVER)
  {
    EnableIf(frame->GetStartButton(), true);
    // A message appears only while exactly one side has asked. With both requests in, neither
    // branch applies, and TickCB leaves the screen right after this update.
    if (message && opponentAsked && !localAsked)
    {
      message->SetTexts(Text("ANOTHER_GAME__"), Text("YOUR_OPPONENT_WANTS_TO_PLAY_AGAIN"));
      ShowIf(message, !panelOpen);
    }
    else if (message && localAsked && !opponentAsked)
    {
      message->SetTexts(Text("PLAY_AGAIN____"), Text("WAITING_FOR_THE_OPPONENT_TO_AGREE_TO_PLAY_AGAIN_"));
      ShowIf(message, !panelOpen);
    }
  }
  else if (state == MPC_CONNECTION_LOST)
  {
    // Updates can repeat while the connection is lost, so the status and the award text are set
    // only the first time.
    if (!connectionLossShown)
    {
      SetStatus(Get(W::Status), "STATUS___CONNECTION_LOST");
      // An award of 0 is false here and shows no message; 2 picks the text with the level gained,
      // 1 the plain one.
      if (const int award = AwardGameIfDue(); award && message)
      {
        message->SetTexts(Text("CONNECTION_LOST"), Text(award == 2 ? "THE_GAME_IS_YOURS__AND_YOU_HAVE_GONE_UP_A_LEVEL__"
                                                                   : "THE_GAME_IS_YOURS_"));
        ShowIf(message, true);
      }
      connectionLossShown = 1;
    }
    // With nobody left to disconnect from, the caption loses its second line, and Play Again is
    // disabled because no opponent can agree.
    frame->SetMainMenuCaption(Text("MAIN_MENU"));
    EnableIf(frame->GetStartButton(), false);
  }
  else
  {
    SetStatus(Get(W::Status), "STATUS___INTERNAL_PROBLEM");
    DebugError(ENG_FN, "Bat MP State : %d", state);
  }
}

// ================================================================================================
// Paused
// ================================================================================================
void ZorvikMpGamePausedCC::StartingCB(void*)
{
  CommonCC* frame = Frame(screens);
  frame->SetupMenuButtonsAndTitle(Text("Network_NetworkGamePaused"), 0, 0);
  frame->AddMainMenuButton(Text("END_GAME"), [](void* self) { static_cast<ZorvikMpGamePausedCC*>(self)->EndGameCB(); },
                           this, 1);
  frame->AddStartButton(Text("RESUME_GAME"), [](void* self) { static_cast<ZorvikMpGamePausedCC*>(self)->ResumeCB(); },
                        this);
  // Escape must not end the game by accident.
  if (MWinWindow* window = frame->GetMainWindow())
    window->SetEscapeButton(nullptr);
  // Entering the screen again during the same pause keeps the End Game presses already made. The
  // flag is cleared when the match resumes or ends by agreement, so the next pause starts without
  // them.
  if (!entered)
    localEnded = opponentEnded = 0;
  ShowIf(Get(W::EndGameMessage), false);
  DoUpdate();
  entered = 1;
}

void ZorvikMpGamePausedCC::TickCB()
{
  if (opponentResumed)
  {
    Alert();
    opponentResumed = 0;
  }
  if (updatePending)
  {
    DoUpdate();
    updatePending = 0;
    // An update takes the whole tick. DoUpdate also stops the countdown unless it is showing an
    // End Game wait, so a connection lost while counting does not resume the match.
    return;
  }
  if (!countdownRunning)
    return;
  // Whole seconds are dropped from 3: up to 999 ms shows 3, from 1000 ms 2, from 2000 ms 1, and at
  // 3000 ms the result is 0 and the match resumes below.
  const int remaining = 3 - int((NowMs() - countdownStart) / 1000);
  if (remaining > 0)
  {
    if (MWinButton* text = Get(W::ResumeText))
    {
      char line[128];
      std::snprintf(line, sizeof line, "%s %d %s", Text("RESUMING_GAME_IN_N_SECONDS_PART_1"), remaining,
                    Text("RESUMING_GAME_IN_N_SECONDS_PART_2"));
      text->SetText(line);
      text->Show();
    }
    return;
  }
  MpControl* control = Control();
  if (control)
    control->GotPlayMessage();
  if (main_game && main_game->GetTUser())
    main_game->GetTUser()->StartTimingGame(0);
  // The pause is over; the next StartingCB will clear both End Game flags.
  entered = 0;
  if (control)
    control->SetState(MPC_OK);
  countdownRunning = 0;
  connectionLossShown = 0;
  if (main_game && main_game->GetIntro())
    main_game->GetIntro()->End(12, 1);
}

char ZorvikMpGamePausedCC::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  if (button == Get(W::ChatInfo) || button == Get(W::ReportOpp))
  {
    SessionButton(button == Get(W::ChatInfo));
    return 1;
  }
  return Frame(screens)->ButtonsCallback(button, info);
}

void ZorvikMpGamePausedCC::ResumeCB()
{
  // DoUpdate shows the button only in this state, but the callback checks again because the state
  // may have changed since the last update.
  if (State() != MPC_LOCAL_PAUSED)
  {
    DebugError(ENG_FN, "Bad m_game_p->m_mp_control->m_vars.state: %d", State());
    return;
  }
  if (MpWorkings* workings = main_game ? main_game->GetMpWorkings() : nullptr)
    workings->SendResume();
  StartResumeCountdown(1);
}

void ZorvikMpGamePausedCC::StartResumeCountdown(char local)
{
  // As on the match-over screen, a RESUME that arrives while another screen is up counts as
  // corruption and starts nothing.
  if (CurrentScreen(screens) != EngFourCC("tmPU"))
  {
    if (MpControl* control = Control())
      control->MuiCorruption();
    return;
  }
  // Makes the next TickCB sound the alert; a local resume needs none.
  if (!local)
    opponentResumed = 1;
  countdownRunning = 1;
  countdownStart = NowMs();
}

void ZorvikMpGamePausedCC::EndGameCB()
{
  // After a loss DoUpdate has turned this button into the main menu button, so it leaves at once
  // without asking the opponent.
  if (State() == MPC_CONNECTION_LOST)
  {
    if (MpControl* control = Control())
      control->LeaveToStartScreen();
    return;
  }
  localEnded = 1;
  if (MpWorkings* workings = main_game ? main_game->GetMpWorkings() : nullptr)
    workings->SendPauseEndGame();
  // Whichever press comes second ends the game: here when the opponent was first, in
  // OpponentEndedGame when the local player was. Until then DoUpdate shows who is being waited
  // for.
  if (opponentEnded)
    EndGameNow();
  else
    DoUpdate();
}

void ZorvikMpGamePausedCC::OpponentEndedGame()
{
  opponentEnded = 1;
  if (CurrentScreen(screens) != EngFourCC("tmPU"))
  {
    if (MpControl* control = Control())
      control->MuiCorruption();
    return;
  }
  if (localEnded)
    EndGameNow();
  else
    DoUpdate();
}

void ZorvikMpGamePausedCC::EndGameNow()
{
  MpControl* control = Control();
  // A lost connection must stay recorded for the next screen; any other state returns to MPC_OK.
  if (control && control->vars.state != MPC_CONNECTION_LOST)
    control->SetState(MPC_OK);
  if (MpWorkings* workings = main_game ? main_game->GetMpWorkings() : nullptr)
    workings->GameEnding();
  static_cast<ZorvikScreens*>(screens)->GoToScreen(EngFourCC("tmPG"));
  connectionLossShown = 0;
  entered = 0;
}

void ZorvikMpGamePausedCC::DoUpdate()
{
  if (!Control())
    return;
  CommonCC* frame = Frame(screens);
  // Optional parts are hidden first, and each state then shows its own. A running countdown brings
  // its text back at the next TickCB.
  ShowIf(frame->GetStartButton(), false);
  ShowIf(Get(W::ResumeText), false);
  ShowIf(Get(W::EndGameMessage), false);
  MWinButton* status = Get(W::Status);
  const int state = State();
  // A pending End Game outranks the pause state and returns early, leaving a running countdown
  // alone. A lost connection outranks both, since no answer can come any more.
  if (state != MPC_CONNECTION_LOST)
  {
    if (localEnded)
    {
      ShowIf(frame->GetMainMenuButton(), false);
      SetStatus(status, "STATUS___WAITING_FOR_OPPONENT");
      return;
    }
    if (opponentEnded)
    {
      ShowIf(Get(W::EndGameMessage), true);
      SetStatus(status, "STATUS___WAITING_FOR_YOU_TO_PRESS__END_GAME_");
      return;
    }
  }
  // Reached when no End Game is pending or the connection is lost; any countdown stops here.
  countdownRunning = 0;
  ShowScore(Get(W::Name1), Get(W::Name2), Get(W::Score1), Get(W::Score2));
  switch (state)
  {
  case MPC_LOCAL_PAUSED:
    frame->AddTitleButtonOnly(Text("Network_NetworkGamePaused"));
    ShowIf(frame->GetStartButton(), true);
    SetStatus(status, "STATUS___WAITING_FOR_YOU_TO_RESUME_THE_GAME");
    break;
  case MPC_OPPONENT_PAUSED:
    frame->AddTitleButtonOnly(Text("OPPONENT_PAUSED_GAME"));
    SetStatus(status, "STATUS___WAITING_FOR_OPPONENT_TO_RESUME_THE_GAME");
    break;
  case MPC_CONNECTION_LOST:
    frame->AddTitleButtonOnly(Text("CONNECTION_LOST"));
    // The first update after the loss settles the award and shows it; later ones say only that the
    // game is over.
    if (!connectionLossShown)
    {
      const int award = AwardGameIfDue();
      SetStatus(status, award == 2   ? "STATUS___CONNECTION_LOST__GAME_AWARDED___LEVEL_UP__"
                        : award == 1 ? "STATUS___CONNECTION_LOST__GAME_AWARDED"
                                     : "STATUS___CONNECTION_LOST");
      connectionLossShown = 1;
    }
    else
      SetStatus(status, "STATUS___CONNECTION_LOST__GAME_OVER");
    frame->SetMainMenuCaption(Text("MAIN_MENU"));
    // The wait for the opponent hides this button. It has to come back here, or a player who had
    // pressed End Game could not leave after the loss.
    if (MWinButton* mainMenu = frame->GetMainMenuButton())
      mainMenu->Show();
    break;
  case MPC_GAME_OVER:
    DebugInfo("got a game over state");
    static_cast<ZorvikScreens*>(screens)->GoToScreen(EngFourCC("tmGO"));
    break;
  default:
    DebugError(ENG_FN, "unexpected m_game_p->m_mp_control->m_vars.state: %s", MpControlStateName(state));
    SetStatus(status, "STATUS___INTERNAL_PROBLEM");
    break;
  }
}

// ================================================================================================
// What the network match tells the screens
// ================================================================================================
namespace
{
// The cast is unchecked, so CC and id must name the same screen, such as ZorvikMpGameOverCC with
// 'tmGO'. The result is null without a game, its screens or the controller.
template <class CC>
CC* Screen(Game* game, EngUInt32 id)
{
  ZorvikScreens* screens = game ? game->GetScreens(1) : nullptr;
  return screens ? static_cast<CC*>(screens->GetController(id)) : nullptr;
}
}  // namespace

// Only requests an update; the screen reads the new state at its next TickCB. The result tells
// whether the screen belongs to the network match, even if its controller was not found.
bool MpMatchScreensConnectionLost(Game* game, EngUInt32 screen)
{
  if (screen == EngFourCC("tmGO"))
  {
    if (auto* cc = Screen<ZorvikMpGameOverCC>(game, EngFourCC("tmGO")))
      cc->RequestUpdate();
    return true;
  }
  if (screen == EngFourCC("tmPU"))
  {
    if (auto* cc = Screen<ZorvikMpGamePausedCC>(game, EngFourCC("tmPU")))
      cc->RequestUpdate();
    return true;
  }
  // The pre-game screen draws the connection's state itself.
  return screen == EngFourCC("tmPG");
}

// The current screen is not tested here; StartResumeCountdown does that and reports a message that
// does not fit.
void MpMatchScreensOpponentResume(Game* game)
{
  if (auto* cc = Screen<ZorvikMpGamePausedCC>(game, EngFourCC("tmPU")))
    cc->StartResumeCountdown(0);
}

void MpMatchScreensOpponentPlayAgain(Game* game)
{
  if (auto* cc = Screen<ZorvikMpGameOverCC>(game, EngFourCC("tmGO")))
    cc->PlayAgain(0);
}

// Unlike a connection loss this acts at once: if the local player has already pressed End Game,
// the screen changes within this call.
void MpMatchScreensOpponentEndedGame(Game* game)
{
  if (auto* cc = Screen<ZorvikMpGamePausedCC>(game, EngFourCC("tmPU")))
    cc->OpponentEndedGame();
}
