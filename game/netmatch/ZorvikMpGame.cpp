// ZorvikMpGame.cpp - the network match step (ZorvikMpGame.h).
//
// Sections: set-up | step | play states | bat messages | incoming | pause
#include "ZorvikMpGame.h"

#include "BallPathFromPeer.h"
#include "EngDebug.h"
#include "EngMain.h"
#include "MatchServices.h"
#include "MpControl.h"
#include "MpWorkings.h"
#include "Play.h"

#include <algorithm>
#include <cstring>

namespace
{
// BlocksState-free timing value: Step measures it from lastRttTime, which starts at 0, so the
// first probe goes out as soon as the engine clock has passed 2 s and the control state is MPC_OK.
constexpr double kRttInterval = 2.0;  // seconds between round-trip probes

// Engine seconds as whole milliseconds, the fraction cut off: 12.3456 s gives 12345.
// IncomingBallPath stamps ffTime with it.
EngUInt32 NowMs() { return EngUInt32(EngMainGetTime() * 1000.0); }
}  // namespace

// ================================================================================================
// Set-up
// ================================================================================================
ZorvikMpGame::ZorvikMpGame(MpMatchGame* game, MpControl* control, MpWorkings* workings)
    : game(game), control(control), workings(workings)
{
}

// Puts the play state back to waiting, so the new match begins with the ready exchange. A send
// time of 0 lets the first changed bat go out without a wait once the clock is past the longest
// interval, 1 s.
void ZorvikMpGame::SetupForNewMatch()
{
  control->SetPlayState(MPP_WAITING);
  lastBatSendTime = 0.0;
  playbackRate = 1.0f;
}

// ================================================================================================
// Step
// ================================================================================================
void ZorvikMpGame::Step()
{
  // The order matters: while the 3D scene is not ready, GameStep of the control is not called at
  // all. When it returns false, nothing below runs either, neither a won game nor a probe.
  if (!game->Is3DReady() || !control->GameStep())
    return;
  MatchContext* match = game->Match();
  // The winner is stored plus one so that 0 can mean no game won: 2 stands for player 1, the
  // opponent. Clearing it after the sequence has started makes this run once, and the play states
  // are left alone in that step.
  if (gameWon)
  {
    game->PlayGameWonSequence(char(gameWon - 1));
    game->HideScoreText();
    game->IntroGameOver(1);
    gameWon = 0;
    return;
  }
  const double now = EngMainGetTime();
  if (control->vars.state == MPC_OK && now - lastRttTime >= kRttInterval)
  {
    lastRttTime = now;
    workings->SendRttCalcRequest();
  }
  // False comes from the states without live play (waiting, ready, replay) and from a corrupt
  // state. The countdown then holds its value and no bat message is sent.
  if (!StepPlayState())
    return;
  if (match->vars.countdown != 0)
    match->vars.countdown = match->vars.countdown - 1;
  SendBatIfDue();
}

// ================================================================================================
// Play states
// ================================================================================================
bool ZorvikMpGame::StepPlayState()
{
  MatchContext* match = game->Match();
  Play* play = match->play;
  const MatchServices* services = MatchServicesOf(match);
  GameVariables& v = match->vars;
  // Copied once per step: the switch works on this value, and ballFrame compares it with the
  // current one to see whether moving the ball changed the play state.
  const int state = control->vars.playState;
  // Logs the mismatch, hands it to the control and gives false, so that a case can return the
  // result directly and Step ends there.
  auto corrupt = [&](const char* text) {
    DebugError(ENG_FN, "%s", text);
    control->PlayStateCorruption();
    return false;
  };
  // Puts the ball on its path; true when that ended the point (the play state changed).
  auto ballFrame = [&] {
    play->BallPathSetCurrentFrame(0, 1);
    return control->vars.playState != state;
  };

  switch (state)
  {
  case MPP_WAITING:
    // Asked for in each waiting step; the control decides whether a request is due. Meanwhile the
    // local bat is moved towards its ready position.
    control->SendReadyRequestIfDue();
    services->computer->ControlModeAutoMoveToReadyPos(0);
    play->UpdateBatHeight(0);
    return false;
  case MPP_READY:
    // This state lasts a single step: it only picks the side. Server 0 is the local player, who
    // goes on to serve, and otherwise we wait for the opponent's toss and serve.
    if (v.phase != MATCH_PHASE_SERVE)
      return corrupt("MP play state READY but not serving");
    control->SetPlayState(v.server == 0 ? MPP_SERVING : MPP_AWAIT_SERVE);
    return false;
  case MPP_SERVING:
    if (v.server != 0)
      return corrupt("Mp State is serving but player not server");
    if (v.phase != MATCH_PHASE_SERVE)
      return corrupt("Mp State is serving, but game state is not");
    // The ball moves first. If that ended the point, the play state has already been changed, and
    // the serve code below must not overwrite it with MPP_AWAIT_SHOT.
    if (!ballFrame())
    {
      services->computer->ControlModeAutoMoveToReadyPos(0);
      // A nonzero result means the serve was struck. Phase and play state change together, because
      // the checks at the top of each case compare the two and report a mismatch as corruption.
      if (play->ServeTick(0))
      {
        v.phase = MATCH_PHASE_RALLY;
        control->SetPlayState(MPP_AWAIT_SHOT);
      }
    }
    return true;
  case MPP_TO_HIT:
    if (v.nextHitter != 0)
      return corrupt("Mp State is playing but player not playing");
    if (v.phase != MATCH_PHASE_RALLY)
      return corrupt("Mp State is playing, but game state is not");
    if (!ballFrame())
    {
      services->computer->ControlModeAutoMoveUpdate(0, 1, 1.0f);
      play->UpdateBatHeight(0);
      match->holdTickRate = 1;
      play->BallBatCollision(0);
      // The collision call reports a hit through nextHitter: it was 0 at the check above, so any
      // other value means our shot is on its way and the opponent is to play.
      if (v.nextHitter != 0)
        control->SetPlayState(MPP_AWAIT_SHOT);
    }
    return true;
  case MPP_AWAIT_SERVE:
    if (v.phase != MATCH_PHASE_SERVE)
      return corrupt("Mp State is awaiting a serve, but game state is playing");
    if (v.server != 1)
      return corrupt("Mp State is awaiting a serve but opponent is not server");
    // A negative path tick means that no path is running yet, so the ball is kept at the
    // opponent's bat until the toss arrives.
    if (v.pathTick < 0)
      ObjectPlaceForServe(match->Ball(), &match->objects[OBJECT_BAT_1]);
    else if (play->path && play->path->header.kind == BALL_PATH_TOSS)
    {
      // The opponent's toss is theirs to strike: its serve may come after our copy of the toss has
      // fallen (their game slower than ours, a resent packet), and must not find the point over.
      play->BallPathSetCurrentFrame(0, 0);
    }
    else if (ballFrame())
      return true;
    services->computer->ControlModeAutoMoveUpdate(0, 1, 1.0f);
    play->UpdateBatHeight(0);
    return true;
  case MPP_AWAIT_SHOT:
    match->holdTickRate = 1;
    // The result is not used: no later line of this case sets the play state, so a point that
    // ended here keeps the state it was given while the bat goes on moving.
    ballFrame();
    services->computer->ControlModeAutoMoveUpdate(0, 1, 1.0f);
    play->UpdateBatHeight(0);
    return true;
  case MPP_REPLAY:
    // The replay is ticked until it no longer runs. The following step then goes to waiting, where
    // the ready request starts the next point.
    if (game->LastShotReplayRunning())
      game->LastShotReplayTick();
    else
      control->SetPlayState(MPP_WAITING);
    return false;
  default:
    DebugError(ENG_FN, "Unexpected MP play state %d", state);
    control->SetPlayState(MPP_WAITING);
    return false;
  }
}

// ================================================================================================
// Bat messages
// ================================================================================================
void ZorvikMpGame::SendBatIfDue()
{
  MatchContext* match = game->Match();
  const Object& bat = match->objects[OBJECT_BAT_0];
  float indicators[MPM_INDICATORS]{};
  game->GetIndicators(indicators);
  // An exact comparison, without tolerance: the smallest change of position, rotation or
  // indicators counts. The previous position and rotation start with z at -9999, so the first bat
  // differs from them.
  const bool same = bat.position.x == previousPosition.x && bat.position.y == previousPosition.y &&
                    bat.position.z == previousPosition.z && bat.rotation.x == previousRotation.x &&
                    bat.rotation.y == previousRotation.y && bat.rotation.z == previousRotation.z &&
                    std::memcmp(indicators, previousIndicators, sizeof indicators) == 0;
  if (same)
    return;
  // The option is the local player's own; anything outside 0..100 is taken as its nearest end.
  const int sync = std::clamp(game->BatSync(), 0, 100);
  const double now = EngMainGetTime();
  bool send = true;
  // The interval is (100 - sync) x 10 ms: a sync of 75 gives 25 x 10 = 250 ms, and 0 gives one
  // second. At 100 every changed bat is sent and the send time is not touched.
  if (sync < 100)
  {
    send = now - lastBatSendTime >= double(100 - sync) * 10.0 / 1000.0;
    if (send)
      lastBatSendTime = now;
  }
  // The counter goes up only when the message was really sent. Without a play object the frame
  // number is 0.
  if (send && workings->SendObjPosAndRot(bat.position, bat.rotation, match->play ? match->play->bpi : 0))
    ++batMessagesSent;
  previousPosition = bat.position;
  previousRotation = bat.rotation;
  std::memcpy(previousIndicators, indicators, sizeof indicators);
}

// ================================================================================================
// Incoming
// ================================================================================================
void ZorvikMpGame::IncomingObjPosAndRot(const MpPosRotMsg& msg)
{
  MatchContext* match = game->Match();
  // The sender's bat is always on its own side (y below 0).
  if (match->gameState == GAME_STATE_REPLAY || game->LastShotReplayRunning() || msg.position.y >= 0.0f)
    return;
  Object& bat = match->objects[OBJECT_BAT_1];
  // The sender describes its own bat in its own frame, where it stands at negative y. Mirroring
  // turns that into the far side of our table, as bat 1.
  bat.position = MpMirrorVector(msg.position);
  bat.rotation = MpMirrorAngles(msg.rotation);
  // Uses the rotation just mirrored and stored, not the received one, so it has to follow the
  // assignment above.
  game->SetOpponentBatAngle(-bat.rotation.y);
  game->SetOpponentIndicators(msg.indicators);
}

// Installs the opponent's path and derives the hitter, the phase and the play state from its kind.
// Header and variables are mirrored first, so below this player 0 is the local player and 1 the
// opponent in both. Checks come before changes: a path of another point is dropped, and a path
// that cannot be set returns before the match variables are assigned.
void ZorvikMpGame::IncomingBallPath(const BallPathHeader& received, const GameVariables& receivedVars)
{
  MatchContext* match = game->Match();
  const MatchServices* services = MatchServicesOf(match);
  BallPathHeader header = received;
  MpMirrorPathHeader(&header);
  GameVariables r = receivedVars;
  MpMirrorVariables(&r);

  GameVariables& v = match->vars;
  // A shot struck before the opponent heard our point over belongs to a point already decided here.
  if (r.points[0] != v.points[0] || r.points[1] != v.points[1] || r.games[0] != v.games[0] ||
      r.games[1] != v.games[1])
  {
    DebugInfo("ZorvikMpGame::IncomingBallPath - Dropped a ball path of an earlier point (%d-%d here, %d-%d there)",
              v.points[0], v.points[1], r.points[0], r.points[1]);
    return;
  }
  const int state = control->vars.playState;
  // Only a log entry: the path is used all the same, since the score comparison above has already
  // accepted it.
  if (state != MPP_AWAIT_SERVE && state != MPP_AWAIT_SHOT)
    DebugInfo("ZorvikMpGame::IncomingBallPath - Got ball path when not expecting path (%d)", state);
  if (header.kind == BALL_PATH_TOSS)
    game->ResetShotRecord();
  if (!match->play || !BallPathSetFromHeader(*match->play, &header))
    return;

  // Has to be read before the branches below, which overwrite nextHitter. The rally branch needs
  // the old value to tell whether the opponent was due to hit.
  const bool opponentWasNext = v.nextHitter == 1;
  auto opponentHit = [&] {
    game->PlayHitSound(1);
    // The opponent's bat back to its design angle, its aim in the match state cleared.
    match->play->AddPower(1, 0.0f, 0.0f);
    v.spinInput[1] = EngVector{0.0f, 0.0f, 0.0f};
    // The last shot's type travels with the hitter; the per-player pair arrives swapped.
    v.lastShotType = r.lastShotType;
    v.lastShotTypeOf[0] = r.lastShotTypeOf[0];
    v.lastShotTypeOf[1] = r.lastShotTypeOf[1];
  };
  if (header.kind == BALL_PATH_TOSS)
  {
    // The opponent tosses its own serve, so every role goes to player 1 and the phase stays at
    // serve. The play state chosen at the end is therefore MPP_AWAIT_SERVE.
    v.server = v.nextHitter = v.lastHitter = v.lastToucher = 1;
    v.phase = MATCH_PHASE_SERVE;
    v.bounceCounter = -1;
  }
  else if (header.kind == BALL_PATH_SERVE)
  {
    opponentHit();
    game->ClearShotRecordFlag();
    v.server = 1;
    // The serve has been struck, so the ball is now ours to hit and the end of the method selects
    // MPP_TO_HIT.
    v.nextHitter = 0;
    v.lastHitter = v.lastToucher = 1;
    v.bounceCounter = -1;
    v.phase = MATCH_PHASE_RALLY;
  }
  else
  {
    v.phase = MATCH_PHASE_RALLY;
    v.edgeAmount[1] = r.edgeAmount[1];
    opponentHit();
    v.ffUsed[0] = r.ffUsed[0];
    v.ffUsed[1] = r.ffUsed[1];
    // Stamped with our own clock, because the opponent's engine clock runs independently of ours.
    if (v.ffUsed[0])
      v.ffTime[0] = NowMs();
    if (v.ffUsed[1])
      v.ffTime[1] = NowMs();
    v.ffAmount[0] = r.ffAmount[0];
    v.ffAmount[1] = r.ffAmount[1];
    // A regular return needs both: the opponent was due, and its variables show no point end. Then
    // we are next. Otherwise the opponent stays next and we count as the last hitter, which leads
    // to MPP_AWAIT_SHOT, and the replay gets no note of the hit.
    if (opponentWasNext && r.pointEnd == 0)
    {
      v.lastHitter = v.lastToucher = 1;
      v.nextHitter = 0;
      v.bounceCounter = 0;
      const Object& ball = *match->Ball();
      services->replay->ReplayNoteHit(ball.position, header.firstBouncePosition);
    }
    else
    {
      v.nextHitter = 1;
      v.lastHitter = v.lastToucher = 0;
    }
  }
  services->computer->ControlModeAutoMoveStart();
  // Chosen last, from the variables set above, so that phase and hitter agree with what
  // StepPlayState checks in its next step.
  if (v.phase == MATCH_PHASE_SERVE)
    control->SetPlayState(v.nextHitter == 1 ? MPP_AWAIT_SERVE : MPP_SERVING);
  else
    control->SetPlayState(v.nextHitter == 1 ? MPP_AWAIT_SHOT : MPP_TO_HIT);
}

// ================================================================================================
// Pause
// ================================================================================================
void ZorvikMpGame::LocalPause()
{
  // During a rally the key does nothing: no state change, no message and no pause screen.
  if (game->Match()->vars.phase != MATCH_PHASE_SERVE)
    return;
  control->SetState(MPC_LOCAL_PAUSED);
  workings->SendPause();
  game->IntroPauseMatch();
}

void ZorvikMpGame::OpponentPaused()
{
  // Nothing is sent back, as an answer in kind would make the two sides pause each other. The
  // phase is not checked here; LocalPause does that on the side that pauses.
  control->SetState(MPC_OPPONENT_PAUSED);
  game->IntroPauseMatch();
}
