// MpControl.cpp - the network match control (MpControl.h).
//
// Sections: names and mirroring | set-up | step and hand-shake | recovery | leaving and restarting
#include "MpControl.h"

#include "BallPathFromPeer.h"
#include "EngDebug.h"
#include "EngMain.h"
#include "MatchServices.h"
#include "MpWorkings.h"
#include "Play.h"
#include "ZorvikMpGame.h"

#include <chrono>
#include <cstddef>
#include <cstring>
#include <cmath>
#include <iterator>
#include <utility>

namespace
{
// Counted in GameStep calls. The counter is cast to int8_t at each step, so a value above 127
// would never be reached.
constexpr int kStallCheckSteps = 50;
constexpr double kStallSeconds = 30.0;
constexpr double kStallRetryBack = 10.0;   // the next stall check may fire 20 s after a resync
constexpr double kResyncGap = 5.0;         // seconds between two resyncs of ours
constexpr double kReadyRequestGap = 0.5;
constexpr float kTwoPi = 6.28318530718f;
constexpr EngUInt32 kStartScreen = EngFourCC("STAR");

// Indexed directly by the MPC_ state value, so the order here must follow that enumeration.
const char* const kStateNames[] = {"UN_INIT",
                                   "CONNECTION_LOST",
                                   "WAITING_FOR_BAT_DESIGN",
                                   "WAITING_FOR_BAT_TEXTURE",
                                   "WAITING_FOR_OPP_GET_BAT_TEXTURE",
                                   "WAITING_FOR_OPP_DETAILS",
                                   "OK",
                                   "LOCAL_PAUSED",
                                   "OPPONENT_PAUSED",
                                   "GAME_OVER",
                                   "GUEST_AWAITING_STATE_SNAPSHOT"};
}  // namespace

// ================================================================================================
// Names and mirroring
// ================================================================================================
const char* MpControlStateName(int state)
{
  if (state < 0 || state >= int(std::size(kStateNames)))
    return "???";
  return kStateNames[state];
}

// A half turn about the vertical axis, which exchanges the two ends of the table. Applying it
// twice gives the vector back.
EngVector MpMirrorVector(const EngVector& v) { return {-v.x, -v.y, v.z}; }

// Negated angles are brought back by one full turn: 1.0 becomes -1.0 and then about 5.283. One
// turn is enough only for inputs from 0 to two pi.
EngVector MpMirrorAngles(const EngVector& v)
{
  auto wrap = [](float a) { return a < 0.0f ? a + kTwoPi : a; };
  return {wrap(-v.x), wrap(-v.y), v.z};
}

void MpMirrorPathHeader(BallPathHeader* h)
{
  // The start state is changed in a local copy and written back whole, because the header is a
  // packed record. Frame numbers need no mirroring, as both sides count them alike.
  Object start = h->start;
  start.position = MpMirrorVector(start.position);
  start.velocity = MpMirrorVector(start.velocity);
  start.spin = MpMirrorVector(start.spin);
  h->start = start;
  h->serveBouncePosition = MpMirrorVector(h->serveBouncePosition);
  h->firstBouncePosition = MpMirrorVector(h->firstBouncePosition);
  h->startPosition = MpMirrorVector(h->startPosition);
  // Only 0 and 1 map onto each other. Anything else stays out of range, 2 becoming -1, so the
  // header check still refuses it afterwards.
  h->hitter = char(1 - h->hitter);
}

// Turns the sender's view of the match into ours: player numbers are flipped, per-player pairs
// trade places, and ball positions and spins are mirrored as well.
void MpMirrorVariables(GameVariables* v)
{
  auto other = [](char& p) { p = char(1 - p); };
  other(v->server);
  other(v->nextHitter);
  other(v->lastHitter);
  other(v->lastToucher);
  // Packed fields are swapped as bytes (no references into a packed record).
  uint8_t* raw = reinterpret_cast<uint8_t*>(v);
  auto swapPair = [raw](size_t offset, size_t half) {
    // The buffer bounds the size of one player's half: a paired field may hold at most 12 bytes a
    // player.
    uint8_t a[12];
    std::memcpy(a, raw + offset, half);
    std::memmove(raw + offset, raw + offset + half, half);
    std::memcpy(raw + offset + half, a, half);
  };
// Half the field's size is taken as one player's share, so it fits only fields laid out as player
// 0's part followed by player 1's. Points of 3 and 7 become 7 and 3.
#define MP_SWAP_PAIR(field) swapPair(offsetof(GameVariables, field), sizeof(GameVariables::field) / 2)
  MP_SWAP_PAIR(points);
  MP_SWAP_PAIR(games);
  MP_SWAP_PAIR(computer);
  MP_SWAP_PAIR(shotType);
  MP_SWAP_PAIR(shotTypeTime);
  MP_SWAP_PAIR(lastShotTypeOf);
  MP_SWAP_PAIR(ffAmount);
  MP_SWAP_PAIR(edgeAmount);
  MP_SWAP_PAIR(ffUsed);
  MP_SWAP_PAIR(ffTime);
  // Each player's own inputs (aim and spin in the player's frame): swapped only.
  MP_SWAP_PAIR(shotInput);
  MP_SWAP_PAIR(spinInput);
  MP_SWAP_PAIR(hitInput);
#undef MP_SWAP_PAIR
  // Places and spins of the ball in the table's frame: mirrored, pairs swapped.
  auto mirrorPair = [](PackedVector (&pair)[2]) {
    // Both are copied before either is written, since each result lands in the other's slot. The
    // pair (1,2,3), (4,5,6) becomes (-4,-5,6), (-1,-2,3).
    const EngVector a = pair[0], b = pair[1];
    pair[0] = MpMirrorVector(b);
    pair[1] = MpMirrorVector(a);
  };
  mirrorPair(v->lastBounceSide);
  mirrorPair(v->reserved);
  mirrorPair(v->hitPosition);
  v->lastBounce = MpMirrorVector(v->lastBounce);
  v->hitSpin = MpMirrorVector(v->hitSpin);
  v->hitSpin2 = MpMirrorVector(v->hitSpin2);
}

// ================================================================================================
// Set-up
// ================================================================================================
MpControl::MpControl(MpMatchGame* game, MpWorkings* workings)
    : game(game), workings(workings),
      random(unsigned(std::chrono::steady_clock::now().time_since_epoch().count()))
{
  Init();
}

int MpControl::Random01() { return int(random() % 2); }

void MpControl::Init()
{
  // The value -1 marks host and start server as not yet set. A last message time of 0 keeps the
  // stall check off, and the far past resync time lets the first resync through.
  vars = MpControlBlock{};
  vars.host = -1;
  vars.startServer = -1;
  lastPlayMessageTime = lastReadyRequestTime = 0.0;
  lastResyncTime = -1e9;
  stepCounter = 0;
}

// The host draws the first server by chance. A guest's start server stays unset until SetServer
// passes on the host's choice.
void MpControl::SetHost(char host)
{
  vars.host = int8_t(host ? 1 : 0);
  if (host)
    vars.startServer = int8_t(Random01());
}

void MpControl::SetServer(int s)
{
  if (s < 0)
  {
    DebugError(ENG_FN, "Serve < 0");
    s = Random01();
  }
  // The argument is in the host's numbering, where the host is player 0. Here the numbers are
  // exchanged, so the host's 0 is stored as 1.
  vars.startServer = int8_t(1 - (s ? 1 : 0));
}

char MpControl::IsHost() const
{
  if (vars.host == -1)
  {
    DebugError(ENG_FN, "Host not set");
    return 0;
  }
  return char(vars.host);
}

char MpControl::GetStartServer() const
{
  if (vars.startServer == -1)
  {
    DebugError(ENG_FN, "Start server not set");
    return 0;
  }
  return char(vars.startServer);
}

// ================================================================================================
// Step and hand-shake
// ================================================================================================
bool MpControl::GameStep()
{
  // The clock is read only once every 50 steps, and not before a first play message or
  // RestartMatch has set the time.
  if (lastPlayMessageTime != 0.0 && stepCounter >= kStallCheckSteps)
  {
    const double now = EngMainGetTime();
    if (now - lastPlayMessageTime > kStallSeconds)
    {
      DebugInfo("MpControl::GameStep - No Play Messages Coming In - Fixing");
      Resync();
      // Without moving the time on, each later check during the same silence would ask for another
      // resync.
      lastPlayMessageTime = now - kStallRetryBack;
    }
    stepCounter = 0;
  }
  stepCounter = int8_t(stepCounter + 1);

  // Only MPC_OK lets the match step go on. Pauses and the snapshot wait hold it, while the
  // remaining states end the game, including the bat and details waits, which are not expected
  // once play runs.
  switch (vars.state)
  {
  case MPC_OK:
    return true;
  case MPC_LOCAL_PAUSED:
  case MPC_OPPONENT_PAUSED:
    DebugInfo("Mp Game Still Paused");
    return false;
  case MPC_GUEST_AWAITING_STATE_SNAPSHOT:
    return false;
  case MPC_CONNECTION_LOST:
    game->IntroGameOver(0);
    return false;
  case MPC_GAME_OVER:
    DebugInfo("Got game over state");
    game->IntroGameOver(0);
    return false;
  default:
    DebugError(ENG_FN, "Unexpected m_vars.state: %d", vars.state);
    game->IntroGameOver(0);
    return false;
  }
}

void MpControl::GotPlayMessage() { lastPlayMessageTime = EngMainGetTime(); }

void MpControl::SetPlayState(int playState)
{
  if (playState != vars.playState)
  {
    const GameVariables& v = game->Match()->vars;
    DebugInfo("MP play state %d -> %d (server %d, next %d, phase %d)", vars.playState, playState, v.server,
              v.nextHitter, v.phase);
  }
  vars.playState = int8_t(playState);
}

void MpControl::GotReady()
{
  // A ready counts only while waiting. A late or repeated one must not throw a serve or rally back
  // to the ready state.
  if (vars.playState == MPP_WAITING)
    SetPlayState(MPP_READY);
}

void MpControl::GotReadyRequest()
{
  // Answered only between points, with no replay running and no game-over delay left. Otherwise
  // the request is dropped without a reply, and a peer still waiting can ask again.
  if (!game->LastShotReplayRunning() && (vars.playState == MPP_WAITING || vars.playState == MPP_READY) &&
      game->GameOverDelay() == 0)
    workings->SendReady();
}

void MpControl::SendReadyRequestIfDue()
{
  const double now = EngMainGetTime();
  // The gap lets this be called at every step while sending at most two requests a second.
  if (now - lastReadyRequestTime >= kReadyRequestGap)
  {
    workings->SendReadyRequest();
    lastReadyRequestTime = now;
  }
}

// ================================================================================================
// Recovery
// ================================================================================================
void MpControl::Resync()
{
  const double now = EngMainGetTime();
  // A refused call changes nothing, not even the state, so a burst of corruption reports leads to
  // a single exchange of snapshots.
  if (now - lastResyncTime < kResyncGap)
  {
    DebugError(ENG_FN, "Resync skipped: the last was %.2f s ago", now - lastResyncTime);
    return;
  }
  lastResyncTime = now;
  ++resyncs;
  // The host's state is the one that counts, so it sends its own. Any other side, also one whose
  // role is not set, stops stepping and asks; it stays held until an incoming snapshot replaces
  // the waiting state.
  if (vars.host == 1)
    workings->SendStateSnapshot();
  else
  {
    vars.state = MPC_GUEST_AWAITING_STATE_SNAPSHOT;
    workings->SendStateSnapshotRequest();
  }
}

void MpControl::MuiCorruption()
{
  DebugError(ENG_FN, "MuiCorruption: %s", "");
  Resync();
}

void MpControl::PlayStateCorruption()
{
  DebugError(ENG_FN, "PlayStateCorruption: %s", "");
  Resync();
}

void MpControl::GetStateSnapshot(MpStateSnapshotInfo* info)
{
  // The replay is ended before anything is read, so the copy includes whatever ending it changes.
  if (game->LastShotReplayRunning())
    game->LastShotReplayEnd();
  MatchContext* match = game->Match();
  *info = MpStateSnapshotInfo{};
  // Everything is stored in this side's own view; the receiver does the mirroring. The screen is
  // filled in only during the intro and the frame indexes only with a Play, otherwise they keep
  // their defaults.
  info->gameState = uint8_t(match->gameState);
  if (match->gameState == GAME_STATE_INTRO)
    info->screen = game->CurrentScreen();
  info->vars = match->vars;
  info->control = vars;
  if (match->play)
  {
    info->currentFrame = match->play->bpi;
    info->secondIndex = match->play->bpni;
  }
}

// Takes over the sender's match in order: game state and screen, variables, control state, play
// state, then the ball path. The path comes last because its rebuild records the server and next
// hitter from the variables set here.
bool MpControl::IncomingStateSnapshot(const MpStateSnapshotInfo& info, const BallPathHeader& header)
{
  MatchContext* match = game->Match();
  const int before = match->gameState;
  match->gameState = info.gameState;
  if (info.gameState == GAME_STATE_INTRO)
  {
    // The intro is started only if it is not already running, and the screen changes only if it
    // differs, so a matching screen is left undisturbed.
    if (before != GAME_STATE_INTRO)
      game->IntroStart(2);
    if (game->CurrentScreen() != info.screen)
      game->GoToScreen(info.screen);
  }

  GameVariables received = info.vars;
  MpMirrorVariables(&received);
  match->vars = received;
  // The roles are opposite: a snapshot from the host makes this side the guest.
  vars.host = int8_t(1 - info.control.host);

  bool answer = false;  // our own snapshot goes back: the sender's state makes no sense here
  // Shared states are copied, while the two pauses change places, since the sender's local pause
  // is the opponent's pause here.
  switch (info.control.state)
  {
  case MPC_UN_INIT:
  case MPC_CONNECTION_LOST:
  case MPC_OK:
  case MPC_GAME_OVER:
    vars.state = info.control.state;
    break;
  case MPC_WAITING_FOR_BAT_DESIGN:
    vars.state = MPC_WAITING_FOR_BAT_DESIGN;
    // The exchange runs both ways: our design is sent and the peer's is asked for, so it completes
    // whichever side was lacking it. The texture and details cases work alike.
    workings->SendBatDesign();
    workings->SendBatDesignRequest();
    break;
  case MPC_WAITING_FOR_BAT_TEXTURE:
    vars.state = MPC_WAITING_FOR_BAT_TEXTURE;
    workings->SendBatTexture();
    workings->SendBatTextureRequest();
    break;
  case MPC_WAITING_FOR_OPP_DETAILS:
    vars.state = MPC_WAITING_FOR_OPP_DETAILS;
    workings->SendDetails();
    workings->SendDetailsRequest();
    break;
  case MPC_LOCAL_PAUSED:
    vars.state = MPC_OPPONENT_PAUSED;
    break;
  case MPC_OPPONENT_PAUSED:
    vars.state = MPC_LOCAL_PAUSED;
    break;
  case MPC_GUEST_AWAITING_STATE_SNAPSHOT:
    DebugError(ENG_FN, "Host should never be awaiting state snapshot");
    vars.state = MPC_OK;
    answer = true;
    break;
  default:
    DebugError(ENG_FN, "Unknown state: %d", info.control.state);
    vars.state = MPC_OK;
    answer = true;
    break;
  }

  GameVariables& v = match->vars;
  // Serving and hitting turn into waiting for the other side, and the reverse. The phase is set
  // with them so that the match rules agree with the play state.
  switch (info.control.playState)
  {
  case MPP_NONE:
  case MPP_WAITING:
  case MPP_READY:
    vars.playState = info.control.playState;
    break;
  case MPP_SERVING:
    vars.playState = MPP_AWAIT_SERVE;
    v.phase = MATCH_PHASE_SERVE;
    break;
  case MPP_TO_HIT:
    vars.playState = MPP_AWAIT_SHOT;
    v.phase = MATCH_PHASE_RALLY;
    break;
  case MPP_AWAIT_SERVE:
    vars.playState = MPP_SERVING;
    v.phase = MATCH_PHASE_SERVE;
    break;
  case MPP_AWAIT_SHOT:
    vars.playState = MPP_TO_HIT;
    v.phase = MATCH_PHASE_RALLY;
    break;
  default:  // 7: the host's replay of the last shot; the guest waits for the next point
    vars.playState = MPP_WAITING;
    break;
  }
  // Unset must be kept apart: 1 minus -1 would give 2, which is no player.
  vars.startServer = int8_t(info.control.startServer < 0 ? -1 : 1 - info.control.startServer);

  // The path: rebuilt from the sender's header in our frame (the rebuild is exact, so the frames the
  // snapshot carries are not needed), then its playback position taken over.
  if (Play* play = match->play)
  {
    // Saved first because the rebuild sets the path tick and both frame indexes to 0. Afterwards
    // they are put to the sender's values, so playback goes on from the sender's frame. A negative
    // tick or a refused header stops the path instead.
    const int pathTick = v.pathTick;
    BallPathHeader mirrored = header;
    MpMirrorPathHeader(&mirrored);
    if (pathTick >= 0 && BallPathSetFromHeader(*play, &mirrored))
    {
      v.pathTick = pathTick;
      play->bpi = info.currentFrame;
      play->bpni = info.secondIndex;
    }
    else
      play->BallPathStop();
  }
  // The reply waits until everything above is applied, so it does not describe a half-updated
  // match.
  if (answer)
    workings->SendStateSnapshot();
  return true;
}

void MpControl::ConnectionLost()
{
  // The state is set first, so if stepping continues after this, GameStep ends the game too.
  // During the intro the current screen handles the loss, and a screen that does not is only
  // logged.
  vars.state = MPC_CONNECTION_LOST;
  MatchContext* match = game->Match();
  if (match->gameState == GAME_STATE_INTRO)
  {
    const EngUInt32 screen = game->CurrentScreen();
    if (!game->ScreenConnectionLost(screen))
      DebugError(ENG_FN, "Got connection lost in unknown screen %u", unsigned(screen));
  }
  else
    game->IntroGameOver(0);
}

// ================================================================================================
// Leaving and restarting
// ================================================================================================
void MpControl::LeaveToStartScreen()
{
  game->LeaveNetworkMatch();
  game->GoToScreen(kStartScreen);
}

void MpControl::RestartMatch()
{
  game->SetupNewMatch();
  game->StartTimingGame();
  MatchContext* match = game->Match();
  // The fields from here on are written after SetupNewMatch, so they win over whatever it put
  // there.
  match->vars.games[0] = 0;
  match->vars.games[1] = 0;
  match->vars.matchLength = 1;
  game->IntroEnd(3);
  vars.playState = MPP_WAITING;
  // Arms the stall check from now: if the peer sends no play message at all, a resync follows
  // after about 30 seconds.
  lastPlayMessageTime = EngMainGetTime();
  match->vars.phase = MATCH_PHASE_SERVE;
  const MatchServices* services = MatchServicesOf(match);
  services->computer->ControlModeAutoMoveResetAll();
  services->computer->ControlModeAutoMoveStart();
}

void MpMatchBegin(MpWorkings& workings, MpControl& control, const MpMatchStart& start)
{
  workings.Setup(start.link, start.host ? 0 : 1);
  // Init wipes the control block, so the role, server and state must all be set after it.
  control.Init();
  control.SetHost(start.host);
  // A host with a server already chosen overrides the draw made in SetHost; with a negative value
  // the draw stands. If 0 is passed to both sides, the host stores 0 and the guest 1, which is the
  // same person in each numbering.
  if (start.host && start.startServer >= 0)
    control.vars.startServer = int8_t(start.startServer ? 1 : 0);
  else if (!start.host)
    control.SetServer(start.startServer);
  // Needed before the first GameStep: the state left by Init is not one it accepts, and it would
  // end the game at once.
  control.vars.state = MPC_OK;
  control.RestartMatch();
}
