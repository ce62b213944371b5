// ZorvikMpGame.h - the match step of a network match: the game runs ZorvikMpGame::Step in game state 3
// instead of the ordinary match step. It drives the local player's side of each point through the play
// states of MpControl, sends the local bat at the bat-sync rate, installs the opponent's ball paths and
// bat positions mirrored into the local frame, and hands a won game to the game-over handling.
//
// Network cost on the main thread per tick: one comparison of the bat with the previous tick and, at
// most every (100 - sync) x 10 ms, one 71-byte message; a hit sends one 558-byte message. Nothing here
// waits on the network.
//
// One ZorvikMpGame per game, created with it. Main thread only.
#pragma once

#include "MpMatchGame.h"
#include "MpMatchWire.h"

class MpControl;
class MpWorkings;

class ZorvikMpGame
{
public:
  ZorvikMpGame(MpMatchGame* game, MpControl* control, MpWorkings* workings);
  ZorvikMpGame(const ZorvikMpGame&) = delete;
  ZorvikMpGame& operator=(const ZorvikMpGame&) = delete;

  // Play state 1, bat send time 0 (Game::SetupNewMatch in a network match).
  void SetupForNewMatch();
  void Step();
  // Checked messages from the dispatch (MpWorkings), in the sender's frame.
  void IncomingObjPosAndRot(const MpPosRotMsg& msg);
  void IncomingBallPath(const BallPathHeader& header, const GameVariables& vars);
  void OpponentPaused();
  // The pause key: only in the serve phase.
  void LocalPause();

  char gameWon = 0;  // the local winner of a game + 1, from a received POINT_OVER
  // The factor that slows the playback of the local player's own shot, so that the opponent's copy of
  // the path starts in time (the ball path sets it from the round-trip time); 1 at a new match.
  float playbackRate = 1.0f;
  double lastBatSendTime = 0.0;
  double lastRttTime = 0.0;
  EngVector previousPosition{0.0f, 0.0f, -9999.0f};
  EngVector previousRotation{0.0f, 0.0f, -9999.0f};
  float previousIndicators[MPM_INDICATORS]{};
  int batMessagesSent = 0;  // tests and the bench read it

private:
  // Steps of the play states; false when the step stops here (no countdown, no bat message).
  bool StepPlayState();
  void SendBatIfDue();

  MpMatchGame* game;
  MpControl* control;
  MpWorkings* workings;
};
