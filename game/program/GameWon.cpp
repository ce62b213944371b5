// GameWon.cpp - the scene after a won game: the scripted bats in a frame loop of their own, and the
// game-won branch of the tick that shows the names, flies the ball in and shows the winner.
//
// Sections
//   1. The sequence
//   2. The game-won branch of the tick
#include "Game.h"

#include "BallCollisions.h"
#include "EngDebug.h"
#include "EngMain.h"
#include "EngWindow.h"
#include "GameParts.h"
#include "Input.h"
#include "MWinTypes.h"
#include "Replay.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

namespace
{
constexpr float PI = std::numbers::pi_v<float>;
constexpr float TWO_PI = 2.0f * PI;

// Base lengths of the sequence (seconds): with the win jingle (or none), and with the lose jingle.
constexpr float WON_BASE_WIN = 5.86f;
constexpr float WON_BASE_LOSE = 8.75f;
// Share of the base length the four phases take, and each phase's share of that.
constexpr float WON_LENGTH_SHARE = 0.7f;
constexpr float PHASE_SHARE[4] = {0.02f, 0.4f, 0.1f, 0.75f};
// The bats stand at least this high while the sequence runs.
constexpr float BAT_MIN_Z = 0.075f;
// The winner rises over the net; the loser sinks to a quarter of the half length from the net.
constexpr float WINNER_RISE_OVER_NET = 0.15f;
constexpr float LOSER_REST_Y = TABLE_HALF_LENGTH * 0.25f;
constexpr float LOSER_REST_Z = 0.0225f;
// Spin rates (radians a second): the rising winner about x, the shown winner about z.
constexpr float RISE_SPIN = 5.0f;
constexpr float SHOW_SPIN = 2.5f;
// Seconds the winner is shown after the sequence (a demo: 4).
constexpr float SHOW_WINNER_SECONDS = 10.0f;
constexpr float SHOW_WINNER_SECONDS_DEMO = 4.0f;
// The fly-in: metres of spiral radius per tick left, radians of the circling angle per second.
constexpr float FLY_IN_RADIUS_PER_TICK = 0.005f;
constexpr float FLY_IN_ANGLE_RATE = 15.0f;
// The force fields' glow: rise and fall per second, and the turning points.
constexpr float GLOW_RISE = 2.0f;
constexpr float GLOW_FALL = 1.5f;
constexpr float GLOW_TOP = 0.6f;
constexpr float GLOW_BOTTOM = 0.1f;

unsigned Steps(float t, float share)
{
  const unsigned k = unsigned(t * share);
  return k ? k : 1;
}

float WrapAngle(float a) { return a < 0.0f ? a + TWO_PI : a; }
}  // namespace

// ================================================================================================
// 1. The sequence
// ================================================================================================

// The time a network match's sequence must end by (0: none). Its frames are counted from the frame rate
// measured before it, and its own frames can be much slower (a busy or slow computer): no tick runs
// while it plays, so the network session would go unanswered for as long (both games then judged each
// other silent). A network match's sequence therefore ends when its length has passed.
static double g_wonSequenceDeadline = 0.0;

// One frame of the sequence; false when it must stop (no program, a failed event pass, Escape, a network
// match's sequence past its length).
static bool WonSequenceFrame(Game* game)
{
  GameParts* parts = game->GetParts();
  if (game->GetGameState() != GAME_STATE_IDLE_DEMO)
    // The sequence's frames are kept as a serve-wait segment: the bats move, the ball is hidden.
    game->GetReplay()->AddCurrentFrame(1);
  game->UpdateModels(0);
  game->RenderFrameNow(1);
  game->ChooseCameraSetting(0);
  if (game->input)
    game->input->Poll();
  return EngMainGetProgram() && parts->ProcessEvents() > 0 && EngKeyStates[MWIN_KEY_ESCAPE] <= 1 &&
         (g_wonSequenceDeadline == 0.0 || EngMainGetTime() < g_wonSequenceDeadline);
}

// Turns a bat's angles to target in k steps, each a frame (angles above pi count from -pi, so the
// turn takes the short way). False when the sequence stopped.
static bool TurnBat(Game* game, Object* bat, EngVector target, unsigned k)
{
  EngVector start = bat->rotation;
  for (float* a : {&start.x, &start.y, &start.z})
    if (*a > PI)
      *a -= TWO_PI;
  EngVector current = start;
  for (unsigned i = 0; i < k; ++i)
  {
    current.x += (target.x - start.x) / float(k);
    current.y += (target.y - start.y) / float(k);
    current.z += (target.z - start.z) / float(k);
    bat->rotation = {WrapAngle(current.x), WrapAngle(current.y), WrapAngle(current.z)};
    if (!WonSequenceFrame(game))
      return false;
  }
  return true;
}

void Game::PlayGameWonSequence(EngInt8 w)
{
  if (w < 0 || w > 1)
  {
    DebugGameError(logId, ENG_FN, "Bad winner %d", int(w));
    return;
  }
  if (match.gameState == GAME_STATE_LAST_SHOT_REPLAY)
    replay->LastShotEndIfPlaying();
  const int loser = 1 - w;
  Object* winnerBat = &match.objects[int(w)];
  Object* loserBat = &match.objects[loser];

  wonSequenceRunning = 1;
  for (Object* bat : {winnerBat, loserBat})
    if (bat->position.z < BAT_MIN_Z)
      bat->position.z = BAT_MIN_Z;
  HideModel(MODEL_SLOT_BALL);
  HideModel(MODEL_SLOT_SHADOW);

  parts->CameraSetWonOverride();
  match.info.cameraOverride = 1;
  ChooseCameraSetting(0);
  ChooseCameraSetting(1);
  RefreshSceneTexts(1);
  HideModel(MODEL_SLOT_BALL);
  HideModel(MODEL_SLOT_SHADOW);
  match.info.winner = w;

  float base = WON_BASE_WIN;
  const GameVariables& v = match.vars;
  if (match.gameType == GAME_TYPE_DISKS)
  {
    base = w ? WON_BASE_LOSE : WON_BASE_WIN;
    parts->PlayJingle(w ? GAME_JINGLE_LOSE : GAME_JINGLE_WIN);
  }
  else if (v.computer[0] && v.computer[1])
    base = WON_BASE_WIN;
  else if (v.computer[int(w)] || (match.gameState == GAME_STATE_NETWORK_MATCH && w == 1))
  {
    base = WON_BASE_LOSE;
    parts->PlayJingle(GAME_JINGLE_LOSE);
  }
  else
    parts->PlayJingle(GAME_JINGLE_WIN);
  const float fps = EngMainFramesPerSecond;
  const float t = base * WON_LENGTH_SHARE * fps;
  g_wonSequenceDeadline = match.gameType == GAME_TYPE_NETWORK ? EngMainGetTime() + base * WON_LENGTH_SHARE : 0.0;

  // Phase 1: the loser's bat lies down.
  if (!TurnBat(this, loserBat, {PI / 2.0f, 0.0f, 0.0f}, Steps(t, PHASE_SHARE[0])))
  {
    wonSequenceRunning = 0;
    return;
  }

  parts->TextsHide();
  RenderFrameNow(1);
  const float shown = match.gameType == GAME_TYPE_DEMO ? SHOW_WINNER_SECONDS_DEMO : SHOW_WINNER_SECONDS;
  match.info.showWinnerCountdown = int(unsigned(fps * shown));

  // Phase 2: the winner rises over the net spinning, the loser sinks towards the net.
  const unsigned k2 = Steps(t, PHASE_SHARE[1]);
  const EngVector winnerStart = winnerBat->position;
  const EngVector winnerTarget = {0.0f, 0.0f, NET_HEIGHT + WINNER_RISE_OVER_NET};
  const EngVector loserStart = loserBat->position;
  const float side = loserStart.y < 0.0f ? -1.0f : 1.0f;
  const EngVector loserTarget = {0.0f, side * LOSER_REST_Y, LOSER_REST_Z};
  const float loserSteps = float(k2) * 0.5f;
  for (unsigned i = 0; i < k2; ++i)
  {
    winnerBat->position.x += (winnerTarget.x - winnerStart.x) / float(k2);
    winnerBat->position.y += (winnerTarget.y - winnerStart.y) / float(k2);
    winnerBat->position.z += (winnerTarget.z - winnerStart.z) / float(k2);
    if (i < k2 / 2)
    {
      loserBat->position.x += (loserTarget.x - loserStart.x) / loserSteps;
      loserBat->position.y += (loserTarget.y - loserStart.y) / loserSteps;
      loserBat->position.z += (loserTarget.z - loserStart.z) / loserSteps;
    }
    ObjectRotateByRatesByIndex(&match, w, RISE_SPIN, 0.0f, 0.0f);
    if (!WonSequenceFrame(this))
    {
      wonSequenceRunning = 0;
      return;
    }
  }

  // Phase 3: the winner turns upright. Phase 4: it spins.
  if (TurnBat(this, winnerBat, {0.0f, 0.0f, 0.0f}, Steps(t, PHASE_SHARE[2])))
  {
    const unsigned k4 = Steps(t, PHASE_SHARE[3]);
    for (unsigned i = 0; i < k4; ++i)
    {
      ObjectRotateByRatesByIndex(&match, w, 0.0f, 0.0f, SHOW_SPIN);
      if (!WonSequenceFrame(this))
        break;
    }
  }
  wonSequenceRunning = 0;
}

void Game::PulseForceFields()
{
  const float dt = match.tickTime;
  if (glowDirection == 1)
  {
    forceFieldGlow += GLOW_RISE * dt;
    if (forceFieldGlow > GLOW_TOP)
      glowDirection = -1;
  }
  else
  {
    forceFieldGlow -= GLOW_FALL * dt;
    if (forceFieldGlow < GLOW_BOTTOM)
      glowDirection = 1;
  }
  for (int bat = 0; bat < 2; ++bat)
  {
    const int slot = MODEL_SLOT_FORCE_FIELD_0 + bat;
    if (!IsModelShown(slot))
      continue;
    parts->ModelsSetColour(slot, forceFieldGlow, 0.0f, 0.0f);
    parts->ModelsSetLinkedObject(slot, &match.objects[bat]);
  }
}

// ================================================================================================
// 2. The game-won branch of the tick
// ================================================================================================

char Game::WonSequenceTick()
{
  MatchInfo& info = match.info;
  const bool network = match.gameType == GAME_TYPE_NETWORK;
  if (info.showVsCounter != 0)
  {
    info.showVsCounter = network ? 0 : info.showVsCounter - 1;
    ForceFullClears();
  }
  else if (info.showWinnerCountdown != 0)
  {
    --info.showWinnerCountdown;
    if (info.winner >= 0 && info.winner <= 1)
      ObjectRotateByRatesByIndex(&match, info.winner, 0.0f, 0.0f, SHOW_SPIN);
    if (info.showWinnerCountdown == 0)
    {
      parts->IntroCompleteGameOver();
      return 1;
    }
  }
  else
  {
    const int most = int(unsigned(float(info.wonSequenceDuration) * EngMainFramesPerSecond));
    if (info.wonSequenceCounter > most)
      info.wonSequenceCounter = most;
    Object& ball = match.objects[OBJECT_BALL];
    ball.position = parts->IntroBallPosition();
    const float r = float(info.wonSequenceCounter) * FLY_IN_RADIUS_PER_TICK;
    const float a = wonSequenceAngle;
    wonSequenceAngle = a + EngMainFrameTime * FLY_IN_ANGLE_RATE;
    if (wonSequenceAngle >= TWO_PI)
      wonSequenceAngle -= TWO_PI;
    ball.position.x += std::cos(a) * r;
    ball.position.y += std::sin(a) * r;
    PulseForceFields();
    info.wonSequenceCounter = network ? 0 : info.wonSequenceCounter - 1;
  }
  if (info.wonSequenceCounter == 0)
  {
    info.wonSequenceDuration = 0;
    match.objects[OBJECT_BALL].position = parts->IntroBallPosition();
    HideModel(MODEL_SLOT_FORCE_FIELD_0);
    HideModel(MODEL_SLOT_FORCE_FIELD_1);
  }
  if (match.info.ready)
  {
    UpdateModels(0);
    parts->SnowTick();
  }
  return 1;
}
