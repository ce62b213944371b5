// GameTick.cpp - the game's tick: the state machine, the time base (tick rate, game speed, settling)
// and the game keys with the input swallowing.
//
// Sections
//   1. The tick and the state steps
//   2. Time base
//   3. Game keys
//   4. Input swallowing
#include "Game.h"

#include "BlocksGame.h"
#include "Disks.h"
#include "EngDebug.h"
#include "EngMain.h"
#include "EngWindow.h"
#include "GameParts.h"
#include "GamePreGame.h"
#include "GameServices.h"
#include "Input.h"
#include "Intro.h"
#include "MWin.h"
#include "MainRoadScreens.h"
#include "MWinTypes.h"
#include "MWinVertScrollbar.h"
#include "MatchStep.h"
#include "Play.h"
#include "Replay.h"
#include "ReplayScreens.h"
#include "ZorvikScreenIds.h"

namespace
{
// Key codes the game keys read that the toolkit does not name.
enum
{
  KEY_MOUSE_LEFT = 1,
  KEY_MOUSE_RIGHT = 2,
  KEY_MOUSE_MIDDLE = 4,
  KEY_INSERT = 45,
  KEY_F1 = 112,
  NUM_CAMERA_KEYS = 12,  // F1..F12 choose cameras 0..11
};

// The tick rate is never taken below this; the tick time so never exceeds 1/15 s.
constexpr float MIN_TICK_RATE = 15.0f;
// Seconds of engine clock that settling lasts.
constexpr double SETTLE_SECONDS = 0.5;
// Game speed by the player's option 0..9.
constexpr float GAME_SPEED_TABLE[10] = {0.24f, 0.35f, 0.46f, 0.57f, 0.68f, 0.79f, 0.90f, 1.01f, 1.12f, 1.23f};
// Replay frames a stepping key moves.
constexpr int REPLAY_KEY_STEP = 3;
// The pending-press check runs on every eleventh tick.
constexpr int PRESS_CHECK_PERIOD = 11;
// Screens of state 6 on which the held tick rate stays held (they show a moving demonstration).
constexpr EngUInt32 HOLDING_SCREENS[] = {SCREEN_CAMS, SCREEN_SRVS, SCREEN_HSHT};

// Key states 0 and 1 both count as not pressed; only a value above 1 does. Writing 0 into
// EngKeyStates therefore hides a key from every later test made through this helper.
bool Pressed(int key) { return EngKeyStates[key] > 1; }
}  // namespace

// ================================================================================================
// 1. The tick and the state steps
// ================================================================================================

void Game::TickNetworkWhileMinimised()
{
  if (preGame)
    preGame->Tick();
}

// Runs one frame in a fixed order: network, interface, settling, keys, tick rate, then one step
// for the current state. It returns 0 when the match information is not ready, either before the
// state step or after the intro's, and 1 otherwise, even when a step was cut short.
char Game::Tick()
{
  // The network session's messages arrive every frame, whatever the screen or state.
  if (preGame)
    preGame->Tick();
  // Network Game's check of a saved sign-in: the service answers on another thread.
  MainRoadSignInCheckTick(mwin);
  // A nonzero result ends the tick here, so neither the interface nor the match advances in this
  // frame.
  if (parts->NetworkTick())
    return 1;
  // Read once, before the screens run. An interface that ScreensTick switches on is therefore
  // first ticked on the next frame.
  const bool interfaceOn = mwin && mwin->IsOn();
  if (interfaceOn)
    parts->ControlInterfaceWithSticks();
  if (!parts->ScreensTick() && interfaceOn)
    mwin->Tick();
  // Tested after the interface has had its tick, so the menus keep working while no match is
  // ready.
  if (!match.info.ready)
    return 0;

  // While settling, only the tick rate is updated: no keys are read and no state step runs, so the
  // game stands still until the deadline passes.
  if (settleState != SETTLE_NONE)
  {
    UpdateTickRate();
    if (settleState == SETTLE_REQUESTED)
    {
      // The clock starts on the first tick after the request, not at the request itself, so time
      // spent in between does not eat into the half second.
      settleState = SETTLE_RUNNING;
      settleDeadline = EngMainGetTime() + SETTLE_SECONDS;
    }
    else if (EngMainGetTime() >= settleDeadline)
    {
      // State, callback and data are all cleared before the call. The callback may then request
      // settling again, and its new request is not wiped out when it returns.
      settleState = SETTLE_NONE;
      settleDeadline = 0.0;
      if (GameSettleCallback cb = settleCallback)
      {
        void* data = settleCallbackData;
        settleCallback = nullptr;
        settleCallbackData = nullptr;
        cb(data);
      }
    }
    return 1;
  }

  ChooseCameraSetting(0);
  ProcessGameKeys();
  // Comes after the keys because they can change the game state, and the choice of rate depends on
  // that state.
  UpdateTickRate();
  if (IsModelShown(MODEL_SLOT_BALL))
    parts->TrailUpdate();

  // The won scene takes the place of the state step. Escape in ProcessGameKeys may just have
  // zeroed the counter, in which case the normal step already runs in this tick.
  if (match.info.wonSequenceCounter != 0)
    return WonSequenceTick();

  // A copy taken after the keys. The steps below can change match.gameState while the switch still
  // follows the old value, which is why several cases test the live state again.
  const int state = match.gameState;
  switch (state)
  {
    case GAME_STATE_LOGO:
      parts->LogoTick();
      break;
    case GAME_STATE_MATCH:
    case GAME_STATE_IDLE_DEMO:
      MatchStep();
      // MatchStep can end the match or move to another state. Leaving here keeps the disks, the
      // snow and the replay recording from running on for a match that is over.
      if (!match.info.ready || (match.gameState != GAME_STATE_MATCH && match.gameState != GAME_STATE_IDLE_DEMO))
        return 1;
      if (match.gameType == GAME_TYPE_DISKS)
        disks->Tick();
      parts->SnowTick();
      // The won sequence records its own frames.
      if (match.info.wonSequenceCounter == 0)
        replay->AddCurrentFrame(0);
      break;
    case GAME_STATE_NETWORK_MATCH:
      if (!match.info.ready)
        return 1;
      parts->NetworkMatchStep();
      if (!match.info.ready || match.gameState != GAME_STATE_NETWORK_MATCH)
        return 1;
      parts->SnowTick();
      replay->AddCurrentFrame(0);
      break;
    case GAME_STATE_REPLAY:
      replay->PlayTick();
      ReplayOverlayTick();
      parts->SnowTick();
      break;
    case GAME_STATE_LAST_SHOT_REPLAY:
      replay->LastShotTick();
      parts->SnowTick();
      break;
    case GAME_STATE_INTRO:
      parts->IntroTick();
      parts->DemoIdleTick();
      if (!match.info.ready)
        return 0;
      break;
    case GAME_STATE_BLOCKS:
      ::BlocksTick(this);
      SinglePlayerStep();
      // The step can end in the intro; the snow and the model update are then skipped for this
      // frame.
      if (match.gameState == GAME_STATE_INTRO)
        return 1;
      parts->SnowTick();
      break;
    case GAME_STATE_PRACTICE:
      parts->PracticeTick();
      SinglePlayerStep();
      parts->SnowTick();
      break;
    case GAME_STATE_TUTORIAL:
      parts->TutorialTick();
      SinglePlayerStep();
      parts->SnowTick();
      break;
    default:
      DebugGameError(logId, ENG_FN, "Internal Error (m_game_state:%d)", state);
      break;
  }
  if (match.info.ready)
    UpdateModels(0);
  return 1;
}

void Game::SetGameState(int state) { match.gameState = state; }
void Game::SetGameType(int type) { match.gameType = type; }

// ================================================================================================
// 2. Time base
// ================================================================================================

void Game::NeedToSettleFrameRate(GameSettleCallback cb, void* data)
{
  // A request without a callback keeps the pending one: it is called once, when settling ends. Only a
  // different callback displaces it, and the displaced one is called at once so it is never lost.
  if (cb && settleState != SETTLE_NONE && settleCallback && settleCallback != cb)
  {
    DebugGameError(logId, ENG_FN, "Already have a cb for settling the frame rate.");
    GameSettleCallback old = settleCallback;
    void* oldData = settleCallbackData;
    settleCallback = nullptr;
    old(oldData);
  }
  if (cb)
  {
    settleCallback = cb;
    settleCallbackData = data;
  }
  // Also applies while settling is already running: the next tick sets a fresh deadline, so the
  // half second starts over.
  settleState = SETTLE_REQUESTED;
}

// Derives the whole time base from one rate. At 60 ticks a second and a game speed of 1.01,
// tickTime is about 0.01667 s and scaledTickDt about 0.01683 s. The three values must change
// together, so set the rate through here.
void Game::SetTickRate(float rate)
{
  // The time base stays fixed for as long as a simulation runs.
  if (match.simulating)
    return;
  // Written as a negated test so that a NaN rate, which fails every comparison, also ends up at
  // the minimum. A measured 10 becomes 15, with a tick time of about 0.0667 s.
  if (!(rate >= MIN_TICK_RATE))
  {
    match.tickRate = MIN_TICK_RATE;
    match.tickTime = 1.0f / MIN_TICK_RATE;
    match.scaledTickDt = match.gameSpeed / MIN_TICK_RATE;
    return;
  }
  match.tickRate = rate;
  match.tickTime = 1.0f / rate;
  match.scaledTickDt = match.gameSpeed * match.tickTime;
  if (play)
    play->SetBatHeightSteps();
}

// Passes the measured frame rate to SetTickRate only at moments when a change is allowed; at other
// times the last rate stays in force. The intro and the won scene have rules of their own, handled
// first.
void Game::UpdateTickRate()
{
  const float measured = EngMainFramesPerSecond;
  const int state = match.gameState;
  if (state == GAME_STATE_INTRO)
  {
    // In the intro a held rate survives only on the listed screens. Elsewhere the measured rate is
    // taken, but the hold flag itself stays set.
    if (match.holdTickRate)
    {
      const EngUInt32 screen = parts->ScreensOn() ? parts->CurrentScreen() : 0;
      for (EngUInt32 holding : HOLDING_SCREENS)
        if (screen == holding)
          return;
    }
    SetTickRate(measured);
    return;
  }
  if (match.info.wonSequenceCounter != 0)
  {
    SetTickRate(measured);
    return;
  }
  // Practice decides for itself when the rate may change; the other states share the general test
  // on the match.
  const bool mayMeasure = state == GAME_STATE_PRACTICE ? parts->PracticeCanSettle() : CanSettleTickRate() != 0;
  if (match.holdTickRate)
  {
    switch (state)
    {
      case GAME_STATE_MATCH:
      case GAME_STATE_NETWORK_MATCH:
      case GAME_STATE_IDLE_DEMO:
      case GAME_STATE_BLOCKS:
      case GAME_STATE_PRACTICE:
        // The first permitted moment releases the hold and takes the measured rate. From the next
        // tick on, the unheld path at the end applies. States not listed here keep the hold.
        if (mayMeasure)
        {
          match.holdTickRate = 0;
          SetTickRate(measured);
        }
        break;
      default:
        break;
    }
    return;
  }
  if (mayMeasure)
    SetTickRate(measured);
}

void Game::ApplyGameSpeed()
{
  if (match.gameState == GAME_STATE_TUTORIAL)
    match.gameSpeed = parts->TutorialGameSpeed();
  else
  {
    // Option 7, a speed of 1.01, stands in both when there are no services and when the stored
    // option is outside 0 to 9, so the table index stays in range.
    int option = services ? services->options.GameSpeedOption() : 7;
    if (option < 0 || option > 9)
      option = 7;
    match.gameSpeed = GAME_SPEED_TABLE[option];
  }
  parts->TrailNewGameSpeedSet();
  // The rate itself is unchanged; the call is needed because scaledTickDt contains the game speed
  // and would otherwise keep the old one.
  SetTickRate(match.tickRate);
}

unsigned Game::GetTicksForHalfSeconds(int n) { return GameGetTicksForHalfSeconds(&match, n); }

// Uses the tick rate alone, without the game speed, and drops the fraction: 3 half seconds at 61
// ticks a second give 91.5, so 91.
unsigned Game::GetRealTicksForHalfSeconds(int n) { return unsigned(float(n) * match.tickRate * 0.5f); }

char Game::CanSettleTickRate() { return GameCanSettleTickRate(&match) ? 1 : 0; }

// ================================================================================================
// 3. Game keys
// ================================================================================================

void Game::ProcessGameKeys()
{
  if (settleState != SETTLE_NONE || !match.info.ready)
    return;
  MatchInfo& info = match.info;
  // Counted down once per call, before any early return below. The ResetInputState call among the
  // common keys swallows only while the count is still above zero.
  if (info.inputSwallowCount > 0)
    --info.inputSwallowCount;
  const int state = match.gameState;
  if (state == GAME_STATE_INTRO)
  {
    if (input)
      input->Poll();
    return;
  }

  if (info.wonSequenceCounter != 0)
  {
    if (input)
      input->Poll();
    const char* pressed = match.shot.pressed;
    if (info.showWinnerCountdown > 0)
    {
      // The range test comes first because winner is used as an index. With two players only the
      // winner's press closes the scene; in other game types either press does.
      const bool winnerPressed = info.winner >= 0 && info.winner <= 1 && pressed[int(info.winner)];
      const bool anyPressed = pressed[0] || pressed[1];
      if (Pressed(MWIN_KEY_ESCAPE) || (match.gameType == GAME_TYPE_TWO_PLAYERS ? winnerPressed : anyPressed))
      {
        info.wonSequenceCounter = info.wonSequenceDuration = info.showWinnerCountdown = 0;
        parts->IntroCompleteGameOver();
      }
      return;
    }
    // Set to 1 rather than 0 so that WonSequenceTick still makes its last pass for the names,
    // which forces the full clears, and brings the counter to 0 itself.
    if (info.showVsCounter > 0 && (pressed[0] || pressed[1] || Pressed(KEY_MOUSE_LEFT) || Pressed(KEY_MOUSE_RIGHT)))
      info.showVsCounter = 1;
    if (!Pressed(MWIN_KEY_ESCAPE))
      return;
    // Zeroing the counter stops WonSequenceTick, which would have hidden the force fields at its
    // end, so they are hidden here. There is no return: the same Escape can still reach the
    // handling further down.
    info.wonSequenceCounter = info.wonSequenceDuration = info.showVsCounter = info.showWinnerCountdown = 0;
    HideModel(MODEL_SLOT_FORCE_FIELD_0);
    HideModel(MODEL_SLOT_FORCE_FIELD_1);
  }

  // After a key has acted, this many calls are skipped entirely, including the polling below. A
  // key held down thus repeats at a slow, even pace.
  if (keyDelay > 0)
  {
    --keyDelay;
    return;
  }

  bool changed = false;
  switch (state)
  {
    case GAME_STATE_LOGO:
      if (Pressed(MWIN_KEY_ESCAPE) || Pressed(KEY_MOUSE_LEFT) || Pressed(KEY_MOUSE_RIGHT))
        parts->LogoSkip();
      return;
    case GAME_STATE_REPLAY:
      if (!ReplayOverlayShowing())
      {
        if (Pressed(MWIN_KEY_LEFT))
        {
          replay->SeekToIndex(replay->CurrentIndex() - REPLAY_KEY_STEP);
          changed = true;
        }
        if (Pressed(MWIN_KEY_RIGHT))
        {
          replay->SeekToIndex(replay->CurrentIndex() + REPLAY_KEY_STEP);
          changed = true;
        }
        // Up and Down act every tick while held: no key delay.
        if (Pressed(MWIN_KEY_UP))
          replay->SeekToIndex(replay->CurrentIndex() - REPLAY_KEY_STEP);
        if (Pressed(MWIN_KEY_DOWN))
          replay->SeekToIndex(replay->CurrentIndex() + REPLAY_KEY_STEP);
      }
      break;
    case GAME_STATE_LAST_SHOT_REPLAY:
      return;
    case GAME_STATE_IDLE_DEMO:
      if (Pressed(MWIN_KEY_ESCAPE))
        parts->DemoIdleStop();
      return;
    case GAME_STATE_TUTORIAL:
      if (Pressed(MWIN_KEY_ESCAPE))
      {
        parts->TutorialStop();
        return;
      }
      break;
    default:
      break;
  }

  // ---- Common keys ----
  if (input)
    input->Poll();
  if (play)
    play->TickAxes();
  // With zero ticks and mode no new swallowing begins; the call applies one that is still running,
  // before the keys below are read.
  ResetInputState(0, 0);

  if (++pressCheckCounter >= PRESS_CHECK_PERIOD)
  {
    pressCheckCounter = 0;
    GameVariables& v = match.vars;
    for (char p = 0; p < 2; ++p)
    {
      // Skips computer players, the player who is serving, and moments when the bounce counter is
      // negative, so a server's press is never discarded here.
      if (v.computer[int(p)] || (v.phase == MATCH_PHASE_SERVE && v.server == p) || v.bounceCounter < 0 || !play)
        continue;
      // The ball is already past this bat, so a press or shot still waiting is dropped and the
      // power is set going with zeros.
      if (play->HasBallPassedBat(p) && (match.shot.pressed[int(p)] || v.shotType[int(p)]))
      {
        match.shot.pressed[int(p)] = 0;
        play->AddPower(p, 0.0f, 0.0f);
      }
    }
  }
  // The tutorial takes part in the polling and the press check, but none of the match keys below
  // apply to it.
  if (state == GAME_STATE_TUTORIAL)
    return;

  const GameVariables& v = match.vars;
  // Needs the serve phase and at least one point on the board: at 0-0 there is no finished rally
  // to show.
  if (state == GAME_STATE_MATCH && Pressed(MWIN_KEY_SPACE) && v.phase == MATCH_PHASE_SERVE &&
      (v.points[0] > 0 || v.points[1] > 0))
  {
    replay->LastShotBegin();
    changed = true;
  }

  if (Pressed(MWIN_KEY_ESCAPE))
  {
    // Mode 2 swallows Escape alone, starting at once and lasting 20 counts, so one press does not
    // carry over into what opens next.
    ResetInputState(20, 2);
    GameRenderPausedFrame();
    switch (state)
    {
      case GAME_STATE_MATCH:
        parts->IntroPauseMatch();
        return;
      case GAME_STATE_NETWORK_MATCH:
        // Breaks instead of returning, unlike the other cases: the remaining keys are still
        // handled in this tick.
        parts->NetworkMatchPause();
        break;
      case GAME_STATE_BLOCKS:
      case GAME_STATE_PRACTICE:
        LeaveBlocksOrPractice(state);
        return;
      default:
        break;
    }
  }

  const bool secondPlayer = Pressed(MWIN_KEY_CONTROL) && match.gameType == GAME_TYPE_TWO_PLAYERS &&
                            parts->IntroSecondPlayerHere();
  int cameraChoice = -1;
  // The loop does not stop at the first hit, so the highest key wins: F1 and F5 together choose
  // camera 4.
  for (int i = 0; i < NUM_CAMERA_KEYS; ++i)
    if (Pressed(KEY_F1 + i))
      cameraChoice = i;
  if (cameraChoice >= 0)
  {
    switch (state)
    {
      case GAME_STATE_MATCH:
        // Someone only watching stores the choice with the same arguments as a replay does, apart
        // from the players' own choices.
        if (IsWatchingOnly())
          parts->CameraStoreChoice(0, 1, cameraChoice);
        else
          parts->CameraStoreChoice(secondPlayer ? 1 : 0, 0, cameraChoice);
        break;
      case GAME_STATE_NETWORK_MATCH:
      case GAME_STATE_BLOCKS:
      case GAME_STATE_PRACTICE:
        parts->CameraStoreChoice(0, 0, cameraChoice);
        break;
      case GAME_STATE_REPLAY:
        parts->CameraStoreChoice(0, 1, cameraChoice);
        break;
      default:
        break;
    }
    RefreshSceneTexts(1);
    changed = true;
  }

  if (Pressed(MWIN_KEY_BACKSPACE))
  {
    // In a match the scene may change only while player 0 is about to serve, never during play or
    // the opponent's serve.
    const bool ownServe = v.phase == MATCH_PHASE_SERVE && v.server == 0;
    if (state == GAME_STATE_IDLE_DEMO || state == GAME_STATE_BLOCKS || state == GAME_STATE_PRACTICE ||
        match.gameType == GAME_TYPE_DEMO ||
        ((state == GAME_STATE_MATCH || state == GAME_STATE_NETWORK_MATCH) && ownServe))
      ChooseRandomScene(0);
    EngKeyStates[MWIN_KEY_BACKSPACE] = 0;
  }

  if (Pressed(KEY_INSERT))
  {
    // Consumed here, so that later readers of the key table do not act on the same press.
    EngKeyStates[KEY_INSERT] = 0;
    if (state == GAME_STATE_REPLAY)
      SetReplayMode(0);
    else if (state == GAME_STATE_MATCH)
      SetReplayMode(1);
    changed = true;
  }

  if (changed)
    keyDelay = GAME_KEY_DELAY;
}

// ================================================================================================
// 4. Input swallowing
// ================================================================================================

void Game::ResetInputState(int ticks, char mode)
{
  if (match.simulating)
    return;
  MatchInfo& info = match.info;
  // Both arguments must be nonzero to start swallowing, and a new request replaces the count and
  // mode of a running one.
  if (ticks != 0 && mode != 0)
  {
    info.inputSwallowCount = ticks;
    info.inputSwallowMode = mode;
  }
  if (info.inputSwallowCount <= 0)
    return;
  static constexpr int MENU_KEYS[] = {MWIN_KEY_TAB, MWIN_KEY_ESCAPE, KEY_MOUSE_LEFT, KEY_MOUSE_RIGHT,
                                      KEY_MOUSE_MIDDLE, 'Q', 'R', 'W', 'E'};
  // Mode 1 clears every key and both presses, mode 2 only Escape. Modes 3 to 5 clear the menu keys
  // and the presses, and mode 5 adds Backspace. Any other mode clears nothing, though its count
  // still runs down.
  switch (info.inputSwallowMode)
  {
    case 1:
      for (unsigned char& key : EngKeyStates)
        key = 0;
      match.shot.pressed[0] = match.shot.pressed[1] = 0;
      break;
    case 2:
      EngKeyStates[MWIN_KEY_ESCAPE] = 0;
      break;
    case 3:
    case 4:
    case 5:
      for (int key : MENU_KEYS)
        EngKeyStates[key] = 0;
      if (info.inputSwallowMode == 5)
        EngKeyStates[MWIN_KEY_BACKSPACE] = 0;
      match.shot.pressed[0] = match.shot.pressed[1] = 0;
      break;
    default:
      break;
  }
}

// Returns true when the state was one of the two and has been left; any other state is untouched
// and gives false.
bool Game::LeaveBlocksOrPractice(int state)
{
  if (state == GAME_STATE_BLOCKS)
  {
    // A game that is set up ends through its own game-over path; otherwise there is nothing to
    // conclude and the intro starts directly.
    if (BlocksIsSetUp())
      BlocksGameOver(this);
    else
      parts->IntroStart(INTRO_START_BLOCKS_ENDED);
    return true;
  }
  if (state == GAME_STATE_PRACTICE)
  {
    parts->PracticeEnd();
    parts->IntroStart(INTRO_START_PRACTICE_ENDED);
    return true;
  }
  return false;
}
