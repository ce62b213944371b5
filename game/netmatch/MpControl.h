// MpControl.h - the match-level state that holds two games in one network match: host flag, control
// state, play state of the point and first server (the 4-byte control block every message carries),
// the stall watch and the recovery by state snapshot; and the mirroring between the two games' frames.
//
// Mirroring: each game is player 0 in its own frame, the table turned half a turn about the vertical
// axis. A received position, velocity or spin (x, y, z) becomes (-x, -y, z); rotation angles become
// (-x, -y, z) kept in [0, 2 pi); a player number p becomes 1 - p; per-player pairs are swapped. One
// function (MpMirrorVariables) brings a received match state into the local frame for the ball path,
// the point over and the snapshot alike.
//
// Division of the work: each game simulates its own player's hits and sends their path headers; the
// other rebuilds the flight mirrored. Only the host scores and sends POINT_OVER. Between points both
// meet in a ready hand-shake.
//
// One MpControl per game, created with it. Main thread only.
#pragma once

#include "MpMatchGame.h"
#include "MpMatchWire.h"

#include <cstdint>
#include <random>

class MpWorkings;
class ZorvikMpGame;

enum MpControlState : int8_t
{
  MPC_UN_INIT = 0,
  MPC_CONNECTION_LOST = 1,
  MPC_WAITING_FOR_BAT_DESIGN = 2,
  MPC_WAITING_FOR_BAT_TEXTURE = 3,
  MPC_WAITING_FOR_OPP_GET_BAT_TEXTURE = 4,
  MPC_WAITING_FOR_OPP_DETAILS = 5,
  MPC_OK = 6,
  MPC_LOCAL_PAUSED = 7,
  MPC_OPPONENT_PAUSED = 8,
  MPC_GAME_OVER = 9,
  MPC_GUEST_AWAITING_STATE_SNAPSHOT = 10,
};

enum MpPlayState : int8_t
{
  MPP_NONE = 0,
  MPP_WAITING = 1,        // sending READY_REQUEST until the opponent answers
  MPP_READY = 2,          // the opponent answered; the next step starts the point
  MPP_SERVING = 3,
  MPP_TO_HIT = 4,         // the ball comes to the local player in a rally
  MPP_AWAIT_SERVE = 5,
  MPP_AWAIT_SHOT = 6,
  MPP_REPLAY = 7,         // instant replay of the last shot on the guest
};

// The state's log name ("???" outside the table).
const char* MpControlStateName(int state);

// ---- Mirroring -----------------------------------------------------------------------------------
EngVector MpMirrorVector(const EngVector& v);
// Angles: x and y negated and raised into [0, 2 pi); z kept.
EngVector MpMirrorAngles(const EngVector& v);
// The ball's start state and the header's positions mirrored, the hitter 1 - p; rotation, spin angles
// and matrix unchanged.
void MpMirrorPathHeader(BallPathHeader* header);
// The whole match state into the other frame: player numbers 1 - p, per-player pairs swapped, the
// positions and vectors mirrored (the bat-relative inputs are swapped only).
void MpMirrorVariables(GameVariables* vars);

class MpControl
{
public:
  MpControl(MpMatchGame* game, MpWorkings* workings);
  MpControl(const MpControl&) = delete;
  MpControl& operator=(const MpControl&) = delete;
  void Attach(ZorvikMpGame* step) { this->step = step; }

  void Init();
  // Host: draws the start server (0 or 1).
  void SetHost(char host);
  // Guest: the host's start server s from its START_PRESS; ours is 1 - s (negative: drawn here).
  void SetServer(int s);
  char IsHost() const;
  char GetStartServer() const;
  // Logged with the serve's owner and the phase: the two games' logs show where a point stands.
  void SetPlayState(int playState);
  void SetState(int state) { vars.state = int8_t(state); }

  // First thing in every network match step; true when the match may step.
  bool GameStep();
  void GotPlayMessage();
  void GotReady();
  void GotReadyRequest();
  void SendReadyRequestIfDue();
  // Host: sends its snapshot; guest: state 10 and asks for one. At most once every 5 s.
  void Resync();
  void MuiCorruption();
  void PlayStateCorruption();
  // The snapshot of this game (info; the path is the match's own buffer).
  void GetStateSnapshot(MpStateSnapshotInfo* info);
  // A checked snapshot from the opponent with its (unmirrored) path header; false when refused.
  bool IncomingStateSnapshot(const MpStateSnapshotInfo& info, const BallPathHeader& header);
  void ConnectionLost();
  void LeaveToStartScreen();
  // Both pressed Start: a new match in game state 3 (through the intro), play state 1.
  void RestartMatch();

  MpControlBlock vars;  // host flag, state, play state, start server: sent raw as the control block
  double lastPlayMessageTime = 0.0;
  double lastReadyRequestTime = 0.0;
  double lastResyncTime = -1e9;
  int8_t stepCounter = 0;
  int resyncs = 0;  // tests read it

private:
  int Random01();

  MpMatchGame* game;
  MpWorkings* workings;
  ZorvikMpGame* step = nullptr;
  std::minstd_rand random;
};

// The match starts (the pre-game's hand-over when both pressed Start): binds the session, sets host,
// start server and state 6, and restarts the match. The set-up exchange of bats and details
// (states 2..5) is the pre-game screen's and has happened before.
void MpMatchBegin(MpWorkings& workings, MpControl& control, const MpMatchStart& start);
