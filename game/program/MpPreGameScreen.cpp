// MpPreGameScreen.cpp - the network pre-game screen 'tmPG' (MpPreGameScreen.h).
//
// Sections: set-up of a session | the screen | display | start | controls | leaving | the control's
//           callbacks. The set-up exchange is MpSetupExchange.cpp; the parts of the game both reach,
//           MpPreGameScreenParts.h.
#include "MpPreGameScreen.h"
#include "MpPreGameScreenParts.h"

#include "Bats.h"
#include "CommonCC.h"
#include "Countries.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngFile.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "EngTexture.h"
#include "Game.h"
#include "GameParts.h"
#include "GamePreGame.h"
#include "Intro.h"
#include "MWin.h"
#include "EngWindow.h"
#include "MWinButton.h"
#include "MWinHorzScrollbar.h"
#include "MWinPopups.h"
#include "MpMatchScreens.h"
#include "Meshes.h"
#include "MpControl.h"
#include "MpOptions.h"
#include "MpPreGameControl.h"
#include "MpPreGamePopups.h"
#include "MpWorkings.h"
#include "NetworkGame.h"
#include "OptionsControls.h"
#include "DesignServices.h"
#include "PlayerOptions.h"
#include "Sounds.h"
#include "Sprites.h"
#include "TUser.h"
#include "User.h"
#include "ZorvikScreenIds.h"
#include "ZorvikScreens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>


// Finds the controller under its screen id and returns null when there is no game or no set of
// screens, so callers must test the result. The cast is unchecked: whatever is registered as
// SCREEN_tmPG has to be of this class.
ZorvikMpPreGameCC* ZorvikMpPreGameCC::Of(Game* game)
{
  ZorvikScreens* screens = game ? game->GetScreens(1) : nullptr;
  return screens ? static_cast<ZorvikMpPreGameCC*>(screens->GetController(SCREEN_tmPG)) : nullptr;
}

// Both request times go back to zero, which makes them due at the next comparison with the clock.
// The exchange state and opponentTextureArrived are not touched here; RestartBatExchange resets
// those.
void ZorvikMpPreGameCC::ResetVars()
{
  active = 0;
  alertPending = 0;
  beginPending = 0;
  nextSetupRequest = 0;
  nextRtt = 0;
  ClearOpponentDetails();
}

// The Start presses go together with the details, so a press made against one opponent cannot
// count towards a match with the next. Pending display work is dropped too, as it would show data
// that is now empty.
void ZorvikMpPreGameCC::ClearOpponentDetails()
{
  localStartPressed = opponentStartPressed = updatePending = introPlayersPending = 0;
  opponentNameFromBat[0] = 0;
  opponentLevel = 0;
  haveOpponentDetails = 0;
  opponent = MpDetailsMsg{};
}

// ================================================================================================
// Set-up of a session
// ================================================================================================
bool ZorvikMpPreGameCC::SetupCallbacks(MpPreGameControl* pregame)
{
  if (!pregame)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return false;
  }
  // The callbacks are static functions, and this object travels with them as the user pointer. It
  // must therefore stay alive for as long as the control may call back.
  MpPgScreenCallbacks cb;
  cb.initAndStartScreen = &InitAndStartScreenCB;
  cb.setupButtons = &SetupButtonsCB;
  cb.updateButtons = &UpdateButtonsCB;
  cb.clearButtons = &ClearButtonsCB;
  cb.getOrFillServerVars = &GetOrFillServerVarsCB;
  cb.fillPlayerSettings = &FillPlayerSettingsCB;
  cb.startGame = &StartGameCB;
  cb.returnToScreen = &ReturnToScreenCB;
  cb.graphicsBeingCreatedOrDestroyed = &GraphicsCB;
  cb.isLocalPlayerIdle = &IsLocalPlayerIdleCB;
  cb.gameEndedFromPlayerLeaving = &GameEndedFromPlayerLeavingCB;
  cb.disconnectedFromGame = &DisconnectedFromGameCB;
  cb.gameMsg = &GameMsgCB;
  pregame->SetupScreenCallbacks(cb, this);
  pregame->avatars.SetAvatarsOn(0);
  pregame->resume.SetResumeCheckOn(0);
  // Made once and kept over later set-ups. The control receives only a plain pointer; ownership
  // stays with this object.
  if (!popups)
    popups = std::make_unique<MpPreGamePopups>(GetMWin());
  pregame->resume.SetPrompts(popups.get());
  // GetOrFillServerVarsCB fills in the values only while valid is 0, so anything kept from an
  // earlier session would otherwise be sent again in the new one.
  serverVars = _MpPgServerVars{};
  return true;
}

// Prepares the match control, the exchange and this object for a new session and only then changes
// screen. All four parts are needed; if one is absent nothing has been altered yet when the method
// returns.
void ZorvikMpPreGameCC::InitAndStartScreenCB(MpPreGameControl* pregame, void* user)
{
  auto* self = static_cast<ZorvikMpPreGameCC*>(user);
  MpControl* match = MatchControl();
  MpWorkings* workings = Workings();
  GamePreGame* session = Session();
  if (!pregame || !match || !workings || !session)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return;
  }
  match->Init();
  // The number passed here is 0 for the host and 1 for the guest, the reverse of the flag given to
  // SetHost below.
  workings->Setup(session->Link(), pregame->IsHosting() ? 0 : 1);
  self->ResetVars();
  self->RestartBatExchange();
  match->SetHost(pregame->IsHosting() ? 1 : 0);
  pregame->SetLogSwitches(1, 1, 0, 1);
  if (NetworkGame* link = TheGame()->GetNetworkGame(1))
    link->SetSettingUpOrPlayingMultiplayerGameVar(1);
  if (ZorvikScreens* screens = TheGame()->GetScreens(1))
    screens->GoToScreen(SCREEN_tmPG);
}

// Puts the exchange back to its first step, from which TickCB asks for the opponent's bat design
// again. The name and texture flag must go as well, or the display would show the former
// opponent's name and bat while the new ones are awaited.
void ZorvikMpPreGameCC::RestartBatExchange()
{
  SetState(MPC_WAITING_FOR_BAT_DESIGN);
  opponentNameFromBat[0] = 0;
  opponentTextureArrived = 0;
  if (MpWorkings* workings = Workings())
    workings->ResetBatExchange();
  localStartPressed = opponentStartPressed = 0;
}

void ZorvikMpPreGameCC::LocalPlayerQuittingCB()
{
  if (GamePreGame* session = Session())
    session->End();
  ResetVars();
}

void ZorvikMpPreGameCC::LocalPlayerSuspendedCB(char suspended)
{
  if (MpPreGameControl* control = Pregame())
    control->watch.LocalPlayerSuspended(suspended);
}

// ================================================================================================
// The screen
// ================================================================================================
void ZorvikMpPreGameCC::StartingCB(void*)
{
  // Builds the screen in layers: the menu frame first, then the player's own settings from the
  // options, then blanks for the opponent, and last DoUpdate for whatever the state allows.
  // Positions are set without callbacks, so filling the lists does not count as a change by the
  // player and sends nothing.
  Game* game = TheGame();
  MWin* mwin = GetMWin();
  CommonCC* frame = Frame(screens);
  frame->SetupMenuButtonsAndTitle(Text("Network_NetworkGame"), 0, 0);
  frame->AddMainMenuButton(Text("QUIT"), [](void* self) { static_cast<ZorvikMpPreGameCC*>(self)->QuitCB(); }, this, 1);
  frame->AddStartButton(Text("START_GAME"), [](void* self) { static_cast<ZorvikMpPreGameCC*>(self)->StartCB(); }, this);
  if (!game)
  {
    DebugErrorCode(ENG_FN, NSTP);  // the layout alone: there is no game to show
    return;
  }
  game->SetGameType(GAME_TYPE_NETWORK);

  PlayerOptions* local = Options(0);
  SettingsSetupGameSpeedButtons(nullptr, Get(W::GameSpeed1), nullptr, 1, true, -1, true);
  // List position 0 stands for 21 points and position 1 for 11. A stored length other than 21, or
  // absent options, shows as 11, in line with StatusToken. ButtonsCallback relies on the same
  // order when it turns the position back into a length.
  if (MWinButton* length = Get(W::GameLength1))
  {
    static const char* kLengths[] = {"21", "11"};
    length->ListSetStrings(2, kLengths);
    length->ListSetPosNoCallback(local && local->Settings.GameLength == 21 ? 0 : 1);
  }
  if (MWinButton* replay = Get(W::InstantReplay1))
  {
    replay->ListSetStringsLanguageToken(6, "instant_replay_strs");
    replay->ListSetPosNoCallback(local ? local->Settings.InstantReplay : 0);
  }
  if (MWinButton* ff = Get(W::ForceField1))
  {
    ff->ListSetStringsLanguageToken(3, "off_small_big_block");
    ff->ListSetPosNoCallback(SettingsGetForceField(0));
  }
  // The list below has three entries, 0 to 2, so a higher stored mode has no entry to show. The
  // limit is written into the options themselves: a stored 4 becomes 2 and stays 2 after this
  // screen.
  if (local && local->ModeSettings.ControlMode > 2)
    local->ModeSettings.ControlMode = 2;
  if (MWinButton* mode = Get(W::ControlMethod1))
  {
    mode->ListSetStringsLanguageToken(3, "ControlModesList");
    mode->ListSetPosNoCallback(local ? local->ModeSettings.ControlMode : 0);
  }
  char controllerLabel[64];
  std::snprintf(controllerLabel, sizeof controllerLabel, "%s:", Text("Misc_Controller"));
  SetText(Get(W::Controller1Text), controllerLabel);
  SetText(Get(W::Controller2Text), controllerLabel);
  SetText(Get(W::Controller1), ControllerText(UsesGamepad(mwin)));
  ShowIf(Get(W::ControllerInfo), false);
  if (MWinButton* arrows = Get(W::Indicators1))
  {
    arrows->ListSetStringsLanguageToken(2, "off_on_block");
    arrows->ListSetPosNoCallback(local ? (local->MpSettings.Option63 ? 1 : 0) : 1);
  }
  // Blank until the exchange supplies values; otherwise text from an earlier visit to the screen
  // could stand beside the new player's settings.
  for (W w : {W::Name1, W::Level1, W::MpLevel1, W::Name2, W::Level2, W::MpLevel2, W::GameSpeed2, W::GameLength2,
              W::InstantReplay2, W::ForceField2, W::ControlMethod2, W::Controller2, W::Indicators2})
    SetText(Get(w), "");

  // Must be set before DoUpdate below, which returns without drawing while active is 0.
  active = 1;
  PlatformCreateGraphics();
  game->ShowModel(MODEL_SLOT_BAT_0);
  // The texture may already be here when the screen is entered again during a session, in which
  // case the opponent's bat can be shown at once.
  if (opponentTextureArrived)
    game->ShowModel(MODEL_SLOT_BAT_1);
  else
    game->HideModel(MODEL_SLOT_BAT_1);
  DoUpdate();
  nextSetupRequest = EngMainGetTime() + kNextRequestSoon;
  RttTick();
  MpPreGameControl* control = Pregame();
  if (!control)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return;
  }
  control->negotiation.StartingScreen();
}

void ZorvikMpPreGameCC::TickCB()
{
  // Tested before active on purpose. DoUpdate clears active in the same step that sets
  // beginPending, so with the tests the other way round the tick would return early and the match
  // would not begin.
  if (beginPending)
  {
    // Both pressed Start: the match begins outside the display's own update.
    beginPending = 0;
    BeginMatch();
    return;
  }
  if (!active)
    return;
  MpPreGameControl* control = Pregame();
  if (!control)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return;
  }
  control->OnTickCB();
  // The control's tick can call back into this object: a disconnection, for example, runs
  // ResetVars and clears active. The second test keeps the rest of the tick from working on a
  // session that has just ended.
  if (!active)
    return;

  // The bats shown in the scene: this game's on the left, the opponent's on the right.
  if (Intro* intro = TheGame()->GetIntro())
  {
    // Only the sideways position follows the screen width. With a factor of 1.5 the bats stand at
    // -0.9675 and 0.9675 instead of -0.645 and 0.645; the other two coordinates stay fixed.
    const float aspect = EngScreenWidthFactor;
    intro->previewPosition[0] = {-0.645f * aspect, -12.794f, 9.17f};
    intro->previewPosition[1] = {0.645f * aspect, -12.794f, 9.17f};
    for (int p = 0; p < 2; ++p)
      intro->GetObjects()[p].position = intro->previewPosition[p];
  }
  RttTick();
  // The flag is taken down before the work is done, so a request raised during DoUpdate survives
  // until the next tick instead of being lost.
  if (updatePending)
  {
    updatePending = 0;
    DoUpdate();
  }
  if (introPlayersPending)
  {
    introPlayersPending = 0;
    SetupIntroPlayers();
  }
  if (alertPending)
  {
    alertPending = 0;
    if (Sounds* sounds = TheGame()->GetSounds())
      sounds->PlayAlertSound();
  }

  const double now = EngMainGetTime();
  MpWorkings* workings = Workings();
  // Requests are repeated while the state stays the same, so a lost message is made good by the
  // next one. Nothing here moves the state on. In states without a case the time is left alone, so
  // a return to a waiting state with the time already past sends its request at once.
  if (workings && now >= nextSetupRequest)
  {
    switch (State())
    {
    case MPC_WAITING_FOR_BAT_DESIGN:
      workings->SendBatDesignRequest();
      nextSetupRequest = now + kRequestRepeat;
      break;
    case MPC_WAITING_FOR_BAT_TEXTURE:
      workings->SendBatTextureRequest();
      nextSetupRequest = now + kRequestRepeat;
      break;
    // Nothing is sent in this state, as it is the opponent who is loading. Only the time moves on,
    // so the next step's first request may have to wait out the rest of this gap.
    case MPC_WAITING_FOR_OPP_GET_BAT_TEXTURE:
      nextSetupRequest = now + kWaitWhileOpponentLoads;
      break;
    case MPC_WAITING_FOR_OPP_DETAILS:
      workings->SendDetailsRequest();
      nextSetupRequest = now + kRequestRepeat;
      break;
    default:
      break;
    }
  }
  // The measured time is in milliseconds and a negative value means there is none: 250 is shown as
  // 0.250 secs, -1 as a dash. The flag limits the text change to ticks with a new result.
  if (workings && workings->rttNew)
  {
    workings->rttNew = 0;
    char text[64];
    if (workings->rtt < 0)
      std::snprintf(text, sizeof text, "Round Trip Time: -");
    else
      std::snprintf(text, sizeof text, "Round Trip Time: %.3f secs", workings->rtt / 1000.0);
    SetText(Get(W::RoundTripTime), text);
  }
}

// The next time is set before the state is looked at, so the gap runs on even when nothing is
// sent. After the exchange reaches MPC_OK the first measurement can therefore be up to kRttGap
// late.
void ZorvikMpPreGameCC::RttTick()
{
  const double now = EngMainGetTime();
  if (now < nextRtt)
    return;
  nextRtt = now + kRttGap;
  if (State() == MPC_OK)
    if (MpWorkings* workings = Workings())
      workings->SendRttCalcRequest();
}

// ================================================================================================
// Display
// ================================================================================================
void ZorvikMpPreGameCC::RequestUpdate()
{
  // Only raises a flag, and TickCB does the drawing, so several requests within one tick cost a
  // single update and callers are not drawn into display code. A request made on another screen or
  // outside the intro is dropped, not kept; StartingCB draws afresh on entry.
  if (!TheGame() || TheGame()->GetGameState() != GAME_STATE_INTRO)
    return;
  if (Current(screens) == SCREEN_tmPG)
    updatePending = 1;
}

// Known governs the levels and the settings. The level strings are asked for with the game speed,
// so they have to be fetched again when the speed changes.
void ZorvikMpPreGameCC::ShowLocalColumn(bool known)
{
  Game* game = TheGame();
  PlayerOptions* o = Options(0);
  TUser* players = game->GetTUser();
  const int speed = o ? o->Settings.GameSpeed : 0;
  // The player's own name stays whatever happened to the exchange (the survivor of a lost connection
  // sees who they are).
  SetText(Get(W::Name1), players && players->GetUserName(0) ? players->GetUserName(0) : " ");
  SetText(Get(W::Level1), known && players ? players->GetUserLevelString(0, speed) : " ");
  SetText(Get(W::MpLevel1), known && players ? players->GetUserMpLevelString(0, speed) : " ");
  // The lists keep their current positions here, so the player's choices stay visible while the
  // exchange is still running.
  if (!known || !o)
    return;
  if (MWinButton* b = Get(W::ForceField1))
    b->ListSetPosNoCallback(SettingsGetForceField(0));
  if (MWinButton* b = Get(W::ControlMethod1))
    b->ListSetPosNoCallback(o->ModeSettings.ControlMode);
  if (MWinButton* b = Get(W::Indicators1))
    b->ListSetPosNoCallback(o->MpSettings.Option63 ? 1 : 0);
  SetText(Get(W::Controller1), ControllerText(UsesGamepad(GetMWin())));
}

void ZorvikMpPreGameCC::ShowOpponentColumn(bool known)
{
  W texts[] = {W::Name2, W::Level2, W::MpLevel2, W::ForceField2, W::ControlMethod2, W::Controller2, W::Indicators2};
  if (!known)
  {
    for (W w : texts)
      SetText(Get(w), "");
    ShowIf(Get(W::ControllerInfo), false);
    // The name that came with the bat stands in until the full details arrive, so the opponent can
    // be named early in the exchange.
    if (opponentNameFromBat[0])
      SetText(Get(W::Name2), opponentNameFromBat);
    return;
  }
  PlayerOptions* o = Options(0);
  SetText(Get(W::Name2), opponent.name);
  // Levels 0 to 7 are looked up in the list; from 8 on the field stays blank, as the number comes
  // from the other machine and may lie outside the table.
  SetText(Get(W::Level2), opponent.level > 7 ? " " : ListEntry("user_level_strs", opponent.level).c_str());
  SetText(Get(W::MpLevel2), opponent.networkLevel > 7 ? " " : ListEntry("user_level_strs", opponent.networkLevel).c_str());
  SetText(Get(W::ForceField2), ListEntry("off_small_big_block", opponent.forceField).c_str());
  SetText(Get(W::ControlMethod2), ListEntry("ControlModesList", opponent.controlMode).c_str());
  SetText(Get(W::Controller2), ControllerText(opponent.inputKind != 0));
  SetText(Get(W::Indicators2), ListEntry("off_on_block", opponent.showIndicators ? 1 : 0).c_str());
  // These four settings may differ between the players: a difference changes the colour only.
  // Speed, length and instant replay are the ones that hold back Start, in StatusToken. Without
  // local options the control mode and indicators count as different.
  const bool localGamepad = UsesGamepad(GetMWin());
  auto compare = [&](W w, bool same) { SetColour(Get(w), same ? kSameSetting : kOtherSetting); };
  compare(W::ForceField2, opponent.forceField == SettingsGetForceField(0));
  compare(W::ControlMethod2, o && opponent.controlMode == o->ModeSettings.ControlMode);
  compare(W::Controller2, (opponent.inputKind != 0) == localGamepad);
  compare(W::Indicators2, o && (opponent.showIndicators != 0) == (o->MpSettings.Option63 != 0));
  // The information button appears only when one player uses a gamepad and the other does not, the
  // case its message is about.
  ShowIf(Get(W::ControllerInfo), (opponent.inputKind != 0) != localGamepad);
}

// The "Status" token of state 6 and whether Start may be pressed; beginNow when both pressed and agree.
const char* ZorvikMpPreGameCC::StatusToken(bool* startEnabled, bool* beginNow)
{
  // The three shared settings are compared in a fixed order and only the first difference is
  // reported. With equal speeds but 21 points against 11, the status asks for agreement on length,
  // even if the replay settings differ too. Without options speedSame is false, so Start stays
  // disabled.
  PlayerOptions* o = Options(0);
  const int length = o && o->Settings.GameLength == 21 ? 21 : 11;
  const bool speedSame = o && opponent.gameSpeed == o->Settings.GameSpeed;
  const bool lengthSame = opponent.pointsPerGame == length;
  const bool replaySame = o && opponent.instantReplay == o->Settings.InstantReplay;
  *startEnabled = false;
  *beginNow = false;
  if (!(speedSame && lengthSame && replaySame))
    return !speedSame    ? "STATUS___PLEASE_AGREE_ON_GAME_SPEED_SETTING"
           : !lengthSame ? "STATUS___PLEASE_AGREE_ON_GAME_LENGTH_SETTING"
                         : "STATUS___PLEASE_AGREE_ON_INSTANT_REPLAY_SETTING";
  // Reached only when the settings agree. The presses are not cleared above on a disagreement, so
  // a setting changed after a press holds the match back, and agreement on it again lets the match
  // begin without a new press.
  if (localStartPressed && opponentStartPressed)
  {
    *beginNow = true;
    return "";
  }
  *startEnabled = !localStartPressed;
  // A player who has pressed Start cannot press again, so this text goes with a disabled button.
  // The other two texts go with an enabled one.
  if (localStartPressed)
    return "STATUS___WAITING_FOR_OPPONENT_TO_PRESS_START";
  return opponentStartPressed ? "STATUS___WAITING_FOR_YOU_TO_PRESS_START" : "STATUS___OK";
}

// Redraws the whole screen from the exchange state, and is also where the decision to begin the
// match falls. It may be called while another screen is up, so it first checks where the game is
// before it touches the controls.
void ZorvikMpPreGameCC::DoUpdate()
{
  Game* game = TheGame();
  if (!game || game->GetGameState() != GAME_STATE_INTRO)
    return;
  const EngUInt32 screen = Current(screens);
  // On these two screens the match screens show the lost connection themselves; the controls of
  // the pre-game screen are not on display and are left alone.
  if (screen == SCREEN_tmPU || screen == SCREEN_tmGO)
  {
    MpMatchScreensConnectionLost(game, screen);
    return;
  }
  if (screen != SCREEN_tmPG)
  {
    DebugError(ENG_FN, "Unexpected screen: %u", unsigned(screen));
    if (MpControl* c = MatchControl())
      c->MuiCorruption();
    return;
  }
  if (!active)
    return;
  MpWorkings* workings = Workings();
  const int state = State();
  // The player's own column is theirs whatever became of the connection: the survivor of a lost
  // connection (the opponent's ready flag and ours are cleared as the opponent goes) still sees it.
  ShowLocalColumn((workings && workings->localReadyLogged) || state == MPC_CONNECTION_LOST);
  // All three conditions are needed, since the opponent may be marked ready before the details are
  // in. The comparison relies on the order of the MPC_ values: MPC_OK must stay above the waiting
  // states and the lost connection.
  ShowOpponentColumn(workings && workings->opponentReadyLogged && state >= MPC_OK && haveOpponentDetails);

  if (MWinHorzScrollbar* sync = Get<MWinHorzScrollbar>(W::Messaging))
  {
    PlayerOptions* o = Options(0);
    sync->SetRangeInt(0, 100, 10, 10);
    // Without options the slider stands at 80 of its 0 to 100 range.
    sync->SetPosInt(o ? o->MpSettings.PreGameSlider : 80, 0);
  }

  bool startEnabled = false, beginNow = false;
  const char* status = "";
  switch (state)
  {
  case MPC_UN_INIT: status = "STATUS___WAITING_FOR_AN_OPPONENT"; break;
  case MPC_CONNECTION_LOST: status = "STATUS___CONNECTION_LOST"; break;
  case MPC_WAITING_FOR_BAT_DESIGN: status = "Status - Waiting for Opponent's Bat"; break;
  case MPC_WAITING_FOR_BAT_TEXTURE: status = "Status - Waiting for Opponent's Bat Texture"; break;
  case MPC_WAITING_FOR_OPP_GET_BAT_TEXTURE: status = "Status - Waiting for Opponent to Get Your Bat Texture"; break;
  case MPC_WAITING_FOR_OPP_DETAILS: status = "STATUS___WAITING_FOR_OPPONENT_S_DETAILS"; break;
  case MPC_OK: status = StatusToken(&startEnabled, &beginNow); break;
  default:
    status = "Internal Error";
    if (MpControl* c = MatchControl())
      c->MuiCorruption();
    break;
  }
  // With active at 0 no further update can run before the match begins, and the rest of this
  // display is skipped. TickCB picks up beginPending.
  if (beginNow)
  {
    // Both pressed and agree: the match starts (in the next tick, outside this update).
    active = 0;
    beginPending = 1;
    return;
  }
  // The statuses that begin with "Status - " are finished English text and are shown as they are.
  // The others are tokens that Text looks up, so a new plain status must keep that exact
  // nine-character beginning.
  SetText(Get(W::Status), std::strncmp(status, "Status - ", 9) == 0 ? status : Text(status));
  if (state == MPC_OK)
  {
    SetupIntroPlayers();
    game->ShowModel(MODEL_SLOT_BAT_1);
  }

  CommonCC* frame = Frame(screens);
  if (state == MPC_CONNECTION_LOST)
    frame->SetMainMenuCaption(Text("QUIT"));
  else
    frame->SetMainMenuCaption(Text("QUIT"), Text("_DISCONNECT_"));
  frame->AddTitleButtonOnly(Text(state == MPC_CONNECTION_LOST ? "Network_ConnectionLost" : "Network_NetworkGame"));

  // Speed, length and replay need MPC_OK itself, where the opponent's column above also accepts
  // later states.
  const bool known = state == MPC_OK && haveOpponentDetails;
  if (known)
  {
    SettingsSetGameSpeedText(Get(W::GameSpeed2), opponent.gameSpeed, false);
    SetText(Get(W::GameLength2), opponent.pointsPerGame == 21 ? "21" : "11");
    SetText(Get(W::InstantReplay2), ListEntry("instant_replay_strs", opponent.instantReplay).c_str());
  }
  else
    for (W w : {W::GameSpeed2, W::GameLength2, W::InstantReplay2})
      SetText(Get(w), " ");

  // After the session's own rule for the same button (its update ends in this display): both must allow.
  MpPreGameControl* control = Pregame();
  // StatusToken knows this screen's settings and presses, the negotiation its own conditions. If
  // there is no control, the first alone decides.
  if (MWinButton* start = frame->GetStartButton())
    EnableIf(start, startEnabled && (!control || control->negotiation.IsStartEnabled()));
  ShowIf(Get(W::Status2), state == MPC_OK);
  if (control && state == MPC_OK)
    SetText(Get(W::Status2), control->negotiation.GetStatusText());
}

// ================================================================================================
// Start
// ================================================================================================
void ZorvikMpPreGameCC::StartCB()
{
  // A second press must do nothing: for the host it would turn the starting server back again, and
  // the press would be sent twice.
  if (localStartPressed)
    return;
  MpControl* c = MatchControl();
  // Only the host alternates the server, 0 to 1 and 1 to 0, so each match agreed in a session
  // starts with the other player. It has to happen before the press is sent and before StartGameCB
  // reads the value.
  if (c && c->vars.host == 1)
  {
    if (c->vars.startServer > 1)
      DebugError(ENG_FN, "Invalid start server: %d", c->vars.startServer);
    else
      c->vars.startServer = int8_t(1 - c->vars.startServer);
  }
  if (MpWorkings* workings = Workings())
    workings->SendStartPress();
  StartPressed(1);
}

// Records a press by this player (local nonzero) or by the opponent. It starts nothing itself: the
// update it asks for runs StatusToken, which finds out whether both have pressed and the settings
// agree.
void ZorvikMpPreGameCC::StartPressed(char local)
{
  if (Current(screens) != SCREEN_tmPG)
  {
    if (MpControl* c = MatchControl())
      c->MuiCorruption();
    return;
  }
  if (local)
    localStartPressed = 1;
  else
  {
    opponentStartPressed = 1;
    // The sound is for a player who has pressed and is waiting; an opponent who presses first is
    // shown by the status text only.
    if (localStartPressed)
      alertPending = 1;
  }
  RequestUpdate();
}

void ZorvikMpPreGameCC::BeginMatch()
{
  PlatformDestroyGraphics();
  // TickCB returns straight after this method and active is already 0, so an alert raised by the
  // opponent's press would not be played by the normal path. It is played here instead.
  if (alertPending)
  {
    alertPending = 0;
    if (Sounds* sounds = TheGame()->GetSounds())
      sounds->PlayAlertSound();
  }
  SetupIntroPlayers();
  // Cleared before the hand-over, or the return to this screen after the match would find both
  // pressed and could begin another at once.
  localStartPressed = opponentStartPressed = 0;
  MpPreGameControl* control = Pregame();
  if (!control)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return;
  }
  // The session hands over: its start-game callback begins the match (StartGameCB).
  control->negotiation.StartGame();
}

bool ZorvikMpPreGameCC::StartGameCB(MpPreGameControl* pregame, void*)
{
  MpControl* match = MatchControl();
  MpWorkings* workings = Workings();
  GamePreGame* session = Session();
  if (!match || !workings || !session || !pregame)
    return false;
  // A tick passes between the decision to begin and this call, and the state can change in it, for
  // instance when the connection is lost. The match is then refused by returning false.
  if (match->vars.state != MPC_OK)
  {
    DebugNote(2, "Cannot start now as state is %s.", StateName());
    return false;
  }
  MpMatchStart start;
  start.link = session->Link();
  // Each side passes the server as seen from its own end: with 1 stored, the host passes 1 and the
  // guest passes 0.
  start.host = pregame->IsHosting() ? 1 : 0;
  // The host keeps the server it alternated at Start; the guest gives back the host's as it arrived.
  start.startServer = start.host ? match->vars.startServer : char(1 - match->vars.startServer);
  MpMatchBegin(*workings, *match, start);
  return true;
}

// ================================================================================================
// Controls
// ================================================================================================
void ZorvikMpPreGameCC::SettingChanged(bool updateDisplay)
{
  // Until the opponent is marked ready a change is not sent from here; the exchange has yet to run
  // its course. Callers must store the new value first, since the details are sent within this
  // call.
  MpWorkings* workings = Workings();
  if (workings && workings->opponentReadyLogged)
    workings->SendDetails();
  if (updateDisplay)
    RequestUpdate();
}

void ZorvikMpPreGameCC::ChatCB()
{
  MWin* mwin = GetMWin();
  if (!mwin || !mwin->IsOn() || mwin->IsPopupOn())
  {
    DebugErrorCode(ENG_FN, CACN);
    return;
  }
  GamePreGame* session = Session();
  if (!session || !session->OpenChatEntry())
    DebugErrorCode(ENG_FN, NSTP);
}

ZorvikMpPreGameCC::ShownIdentity ZorvikMpPreGameCC::Identity(const MpPreGameControl* control, int column)
{
  // Column 0 is the local player and column 1 the opponent, whatever their numbers in the session.
  // For a guest with local number 1, column 1 therefore shows player 0. An empty result makes
  // RenderCB draw nothing in that column.
  if (!control || !control->IsSetup() || (column != 0 && column != 1))
    return {};
  const int local = control->GetLocalPlayer();
  if (column == 0)
  {
    // The player's own, from the session's start: the exchange's copy is emptied after a match and
    // when the opponent leaves, and the survivor still sees who they are.
    const _MpSystemConnectedGamePlayer& own = control->GetLocalSlot();
    // The length is bounded by the array, as the text may fill it without a closing zero.
    return {std::string(own.country, strnlen(own.country, sizeof own.country)), own.platform};
  }
  const int opponent = local == 0 ? 1 : 0;
  // A player alone in the session, as number 0 of 1, would look for opponent 1, who does not exist
  // yet.
  if (opponent >= control->GetNumPlayers())
    return {};
  const _MpPgPlayerDetails* details = control->negotiation.GetPlayerDetails(opponent);
  if (!details || details->state == 0)
    return {};
  return {std::string(details->country, strnlen(details->country, sizeof details->country)), details->platform};
}

// Over the buttons: each player's flag and platform in the boxes beside YOU and Opponent (the
// opponent's from the details the session holds, nothing until they have arrived).
void ZorvikMpPreGameCC::RenderCB(int pass)
{
  MpPreGameControl* control = Pregame();
  if (pass != 1 || !control || !control->IsSetup() || iconsFailed)
    return;
  // Shared pictures other screens let go when they end: made again when needed.
  if (!CountryCreateGraphics() || !PlatformCreateGraphics())
  {
    // Remembered so that a failed load is not tried again at each drawing of the screen. ResetVars
    // does not clear it.
    iconsFailed = 1;
    return;
  }
  EngDevice* device = EngMainGetDeviceType() == ENG_DEVICE_MAIN ? EngDeviceGetCurrent() : nullptr;
  if (!device)
    return;
  // Remembers whether this call did the preparing, so the device is restored only then and a 2D
  // state set up by the caller is left in place.
  const bool prepared = device->PrepareFor2DIfNeeded(true);
  device->EnableBlendingType(0);
  const W boxes[2][2] = {{W::Country1, W::Platform1}, {W::Country2, W::Platform2}};
  for (int column = 0; column < 2; ++column)
  {
    const ShownIdentity shown = Identity(control, column);
    const MWinButton* countryBox = Get(boxes[column][0]);
    const MWinButton* platformBox = Get(boxes[column][1]);
    // An empty country gives -1, which skips the flag; a platform of 0 likewise skips the icon.
    const int flag = shown.country.empty() ? -1 : CountryGetCountryNumFromCode(shown.country.c_str(), true);
    if (countryBox && flag >= 0)
      CountryDrawFlag(flag, countryBox->GetDimensionP());
    if (platformBox && shown.platform)
      PlatformDrawIcon(shown.platform, platformBox->GetDimensionP(), 1);
  }
  device->DisableBlending();
  if (prepared)
    device->RestoreAfter2D();
}

// Stores the player's change in the options and then calls SettingChanged, in that order, so that
// what is sent and compared is the new value. A result of 1 means handled; buttons not known here
// go to the menu frame.
char ZorvikMpPreGameCC::ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info)
{
  PlayerOptions* o = Options(0);
  // A list reports while it is open too; only its closing (on an entry or not) is a change.
  const bool listEvent = info && info->listEvent != 0;
  if (button == Get(W::GameSpeed1) || button == Get(W::InstantReplay1))
  {
    if (!listEvent)
      return 1;
    if (o && button == Get(W::InstantReplay1))
      o->Settings.InstantReplay = EngUInt8(button->ListGetPos());
    SettingChanged(true);
  }
  else if (button == Get(W::GameLength1))
  {
    if (!listEvent)
      return 1;
    if (o)
      o->Settings.GameLength = button->ListGetPos() == 1 ? 11 : 21;
    SettingChanged(true);
  }
  else if (button == Get(W::ForceField1))
  {
    if (!listEvent)
      return 1;
    SettingsSetForceField(0, button->ListGetPos());
    SettingChanged(true);
  }
  else if (button == Get(W::ControlMethod1))
  {
    if (o)
      o->ModeSettings.ControlMode = button->ListGetPos();
    SettingChanged(true);
  }
  else if (button == Get(W::Indicators1))
  {
    if (o)
      o->MpSettings.Option63 = EngUInt8(button->ListGetPos() ? 1 : 0);
    SettingChanged(true);
  }
  else if (button == Get(W::Messaging))
  {
    // Reports during a drag are ignored, so the value is stored and sent once the slider is let go
    // and not for each movement.
    if (info && info->dragging != 0)
      return 1;
    if (MWinHorzScrollbar* sync = Get<MWinHorzScrollbar>(W::Messaging); sync && o)
      o->MpSettings.PreGameSlider = int(std::lround(sync->GetPosDouble()));
    // The slider plays no part in the comparison with the opponent, so no redraw is needed.
    SettingChanged(false);
  }
  else if (button == Get(W::ControllerInfo))
  {
    if (MWin* mwin = GetMWin())
      mwin->PopupMessageNoTitle(Text("MpPreGame_MouseVsGamepadMsg"));
  }
  else if (button == Get(W::MessagingInfo))
  {
    if (MWin* mwin = GetMWin())
      mwin->PopupMessage(Text("SYNCHRONIZATION"), Text("MSG_SYNC_SCROLLBAR_INFO"));
  }
  else if (button == Get(W::ChatInfo))
    ChatCB();
  else if (button == Get(W::ReportOpp))
  {
    if (GamePreGame* session = Session())
      session->ReportOpponent();
  }
  else
    return Frame(screens)->ButtonsCallback(button, info);
  return 1;
}

// ================================================================================================
// Leaving
// ================================================================================================
void ZorvikMpPreGameCC::QuitCB()
{
  MpPreGameControl* control = Pregame();
  if (!control)
  {
    DebugErrorCode(ENG_FN, NSTP);
    // Nothing to leave: the way home is open all the same.
    if (Game* game = TheGame())
      game->SetGameType(GAME_TYPE_SINGLE);
    if (screens)
      static_cast<ZorvikScreens*>(screens)->GoToScreen(SCREEN_STAR);
    return;
  }
  // The control is looked up again when the answer comes, not kept from above: the session can end
  // while the question is still open, and an old pointer would then be invalid.
  auto after = [](MWin*, char result, void* self) {
    (void)self;
    if (result == MWIN_POPUP_RESULT_OK)
      if (MpPreGameControl* pregame = Pregame())
        pregame->watch.LocalPlayerLeft(MP_PG_LEFT_LEFT_SCREEN);
  };
  MWin* mwin = GetMWin();
  // The question is asked only if someone else would be cut off. Otherwise, or with no window to
  // ask in, the same function is called directly with OK.
  if (control->watch.AreOtherPlayersPresent() && mwin)
    mwin->PopupOkCancel("", "Are you sure you want to quit the game?\n\nThe network connection will be terminated if "
                            "you continue.",
                        after, this);
  else
    after(mwin, MWIN_POPUP_RESULT_OK, this);
}

void ZorvikMpPreGameCC::DisconnectedFromGameCB(MpPreGameControl* pregame, int reason, const char* message, void* user)
{
  auto* self = static_cast<ZorvikMpPreGameCC*>(user);
  if (!pregame)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  if (message && message[0])
    DebugInfo("Disconnected [r:%d] [%s]", reason, message);
  else
    DebugInfo("Disconnected [r:%d]", reason);
  // Copied before the session ends, because the message belongs to the caller and is shown only
  // after everything has been taken down. The popup comes last, since a change of screen closes
  // one.
  const std::string text = message ? message : "";
  // The session goes (its control is deleted at the next tick, not inside this callback).
  if (GamePreGame* session = Session())
    session->End();
  if (MpWorkings* workings = Workings())
    workings->OpponentGone();
  if (MpControl* c = MatchControl())
    c->LeaveToStartScreen();
  self->ResetVars();
  TheGame()->EndNetworkSession();
  if (!text.empty())
    if (MWin* mwin = self->GetMWin())
      mwin->PopupMessageNoTitle(text.c_str());
}

// Treats two cases. If the opponent leaves on the pre-game screen, the survivor stays there with
// the connection shown as lost. If anyone leaves elsewhere, such as during a match, the exchange
// is told and the game goes back to the pre-game screen.
void ZorvikMpPreGameCC::GameEndedFromPlayerLeavingCB(MpPreGameControl* pregame, int player, int reason, void* user)
{
  auto* self = static_cast<ZorvikMpPreGameCC*>(user);
  DebugInfo("%d %d.", player, reason);
  if (!pregame || !pregame->IsSetup())
  {
    DebugErrorCode(ENG_FN, NSTP);
    return;
  }
  Game* game = TheGame();
  const bool screensOn = game->GetParts()->ScreensOn();
  if (screensOn && Current(self->screens) == SCREEN_tmPG)
  {
    DebugInfo("Player %d left in pre game screen.", player);
    if (player >= 0 && player != pregame->GetLocalPlayer())
    {
      // The state comes first, as DoUpdate picks its texts from it.
      SetState(MPC_CONNECTION_LOST);
      self->DoUpdate();
      // Told as after a match: the screen's "Connection lost." alone does not say the opponent chose to go.
      MpPreGamePopups::ShowForTime(self->GetMWin(), "Your opponent has left.", 4.0);
    }
    return;
  }
  const int local = pregame->GetLocalPlayer();
  // Only noted here and shown at the end, after the change of screen.
  bool tellOpponentLeft = false;
  if (local != 0 && local != 1)
    DebugError(ENG_FN, "Bad local player num %d.", local);
  else
  {
    if (MpWorkings* workings = Workings())
      workings->PlayerLeft(player == local);
    if (!game->IsNetworkMatchRunning())
      DebugNote(2, "Left, but no mp game setup.");
    if (player == local)
      DebugInfo("Our own player left: the session ends.");  // the host hears its own word
    else if (reason == MP_PG_LEFT_FROM_AGREEMENT)
      DebugError(ENG_FN, "Left from agreement.");
    else
      tellOpponentLeft = true;
  }
  ReturnToScreenCB(pregame, user);
  // Shown on the pre-game screen (a change of screen closes a popup) and closed by the toolkit's tick:
  // this runs inside the network's tick, and a popup that waits out its time would stop both games.
  if (tellOpponentLeft)
    MpPreGamePopups::ShowForTime(self->GetMWin(), "Your opponent has left.", 4.0);
}

void ZorvikMpPreGameCC::ReturnToScreenCB(MpPreGameControl* pregame, void*)
{
  if (!pregame)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  DebugInfo("Returning to mp pmg screen...");
  // The session is made ready for another round before the screen is entered, because StartingCB
  // goes straight on to the negotiation.
  pregame->ResetForRestartingAfterGameEnd();
  // A match played to its end is over for the pre-game too, whoever left it: the pre-game screen knows
  // no match-over state (it took it for a fault of its screens when a game closed on the match-over
  // screen).
  if (State() == MPC_GAME_OVER)
    SetState(MPC_CONNECTION_LOST);
  Game* game = TheGame();
  // The intro is the state in which the pre-game screen is drawn: RequestUpdate and DoUpdate do
  // nothing outside it. It is started only if the game is not there already.
  if (game->GetGameState() != GAME_STATE_INTRO)
  {
    if (Intro* intro = game->GetIntro())
      intro->Start(INTRO_START_NETWORK_PAUSE);
  }
  ZorvikScreens* s = game->GetScreens(1);
  if (s && s->GetCurrentScreen() != SCREEN_tmPG)
    s->GoToScreen(SCREEN_tmPG);
}

// ================================================================================================
// The control's callbacks
// ================================================================================================
void ZorvikMpPreGameCC::SetupButtonsCB(MpPreGameControl*, void*) {}

void ZorvikMpPreGameCC::UpdateButtonsCB(MpPreGameControl*, void* user)
{
  static_cast<ZorvikMpPreGameCC*>(user)->RequestUpdate();
}

void ZorvikMpPreGameCC::ClearButtonsCB(MpPreGameControl*, void*) {}

// Works in both directions: with get at 1 the vars are encoded for sending, with 0 the received
// ones replace those held here.
bool ZorvikMpPreGameCC::GetOrFillServerVarsCB(MpPreGameControl* pregame, char get, std::vector<uint8_t>* data, void* user)
{
  auto* self = static_cast<ZorvikMpPreGameCC*>(user);
  if ((get != 0 && get != 1) || !pregame || !data)
  {
    DebugError(ENG_FN, "Bad parameters.");
    return false;
  }
  _MpPgServerVars& vars = self->serverVars;
  if (!get)
  {
    if (data->size() != 88)
    {
      DebugError(ENG_FN, "Bad size %d.", int(data->size()));
      return false;
    }
    // Decoded into a separate copy, so a message that fails the checks leaves the vars held here
    // unchanged. Both names must be present.
    _MpPgServerVars in;
    if (!MpPgDecodeServerVars(data->data(), data->size(), &in) || !in.valid || !in.names[0][0] || !in.names[1][0])
    {
      DebugError(ENG_FN, "Bad incoming vars [%d,%s,%s].", int(in.valid), in.names[0], in.names[1]);
      return false;
    }
    vars = in;
    DebugInfo("Fill SV: [%d,%s,%s] [%d %d vs %d %d]", vars.valid, vars.names[0], vars.names[1], vars.values[0][0],
              vars.values[1][0], vars.values[0][1], vars.values[1][1]);
    return true;
  }
  // Both players must have reached state 10 and have a name. On failure the data is emptied, so
  // the caller cannot send a half-filled block. Names are cut to 19 characters.
  for (int p = 0; p < 2; ++p)
  {
    const _MpPgPlayerDetails* d = pregame->negotiation.GetPlayerDetails(p);
    if (!d || d->state < 10 || !d->name[0])
    {
      DebugError(ENG_FN, "Player %d not ready.", p);
      data->clear();
      return false;
    }
    std::snprintf(vars.names[p], sizeof vars.names[p], "%.19s", d->name);
  }
  // Done once per set-up; later calls refresh the names and keep the values. 255 stands for a
  // starting server not known here, as on the guest's side or when the host has none yet.
  if (!vars.valid)
  {
    DebugInfo("Settings up server vars.");
    std::memset(vars.values, 0, sizeof vars.values);
    MpControl* c = MatchControl();
    vars.startServer = pregame->IsHosting() && c && c->vars.startServer >= 0 ? uint8_t(c->vars.startServer) : 255;
    vars.valid = 1;
  }
  *data = MpPgEncodeServerVars(vars);
  DebugInfo("Get SV: [%d,%s,%s] [%d %d vs %d %d]", vars.valid, vars.names[0], vars.names[1], vars.values[0][0],
            vars.values[1][0], vars.values[0][1], vars.values[1][1]);
  return true;
}

void ZorvikMpPreGameCC::FillPlayerSettingsCB(MpPreGameControl* pregame, std::vector<uint8_t>* out, void*)
{
  if (!pregame || !out)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  // The result has two bytes in either case, zeros if there are no settings, so the receiver can
  // count on the size.
  MpNetworkSettings* settings = NetworkSettings();
  out->assign(2, 0);
  if (settings)
  {
    (*out)[0] = settings->player_settings[0];
    (*out)[1] = settings->player_settings[1];
  }
}

void ZorvikMpPreGameCC::GraphicsCB(MpPreGameControl*, char created, void*) { DebugNote(2, "%d.", int(created)); }

// The local player is reported as not idle whatever the time without input.
char ZorvikMpPreGameCC::IsLocalPlayerIdleCB(MpPreGameControl*, char, void*) { return 0; }

bool ZorvikMpPreGameCC::GameMsgCB(MpPreGameControl*, char, int, const uint8_t* data, uint32_t length, void*)
{
  // A message that cannot be processed is logged, yet the result is still true, so the caller does
  // not learn of the failure from it.
  MpWorkings* workings = Workings();
  if (!workings || !workings->IncomingMessage(data, length))
    DebugError(ENG_FN, "Could not process message.");
  return true;
}
