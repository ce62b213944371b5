// MpWorkings.h - the network match's messages: builds and sends each in-match message to the opponent
// through the link the pre-game hands over (MpMatchLink), and checks and dispatches every message that
// arrives (IncomingMessage).
//
// A received message is used only when every check passed: the envelope (to us, from the opponent),
// the length field equal to the bytes received, the id's exact payload length, and the values it
// carries (control blocks, finite floats inside the room, path headers, match states, snapshot game
// state and screen). A refused message is logged and changes nothing, not even the ready flags.
// Snapshot requests are answered at most once a second and round-trip probes at most twice a second,
// so a peer cannot make us build and send 1.28 MB at its own pace.
//
// One MpWorkings per game, created with it. Main thread only.
#pragma once

#include "MpMatchGame.h"
#include "MpMatchWire.h"

#include <cstdint>
#include <vector>

class MpControl;
class ZorvikMpGame;

class MpWorkings
{
public:
  explicit MpWorkings(MpMatchGame* game);
  MpWorkings(const MpWorkings&) = delete;
  MpWorkings& operator=(const MpWorkings&) = delete;

  // The control and the step the dispatch drives (created with the game, after this).
  void Attach(MpControl* control, ZorvikMpGame* step);
  // Binds a session: the link and our player number (0 host, 1 guest). Flags and stages start again.
  void Setup(MpMatchLink* link, int localPlayer);
  void ResetBatExchange();
  // Only reports NSTP without a session.
  void GameEnding();
  // The opponent (ourselves false) or we left: the game is awarded when the opponent left a running
  // match after it had been heard; then MpControl::ConnectionLost.
  void PlayerLeft(bool ourselves);
  void OpponentGone() { PlayerLeft(false); }

  // ---- Sending (false when nothing was sent) -----------------------------------------------------
  bool SendMessageToPlayer(int player, int id, const uint8_t* payload, uint32_t length);
  bool SendMessageToOpponent(int id, const uint8_t* payload, uint32_t length)
  {
    return SendMessageToPlayer(-1, id, payload, length);
  }
  bool SendBatDesignRequest() { return SendMessageToOpponent(MPM_BAT_DESIGN_REQUEST, nullptr, 0); }
  bool SendBatDesign();
  bool SendBatTextureRequest() { return SendMessageToOpponent(MPM_BAT_TEXTURE_REQUEST, nullptr, 0); }
  bool SendBatTexture();
  bool SendGotBatTextureOk() { return SendMessageToOpponent(MPM_GOT_BAT_TEXTURE_OK, nullptr, 0); }
  bool SendDetailsRequest() { return SendMessageToOpponent(MPM_DETAILS_REQUEST, nullptr, 0); }
  bool SendDetails();
  bool SendStartPress() { return SendControlBlock(MPM_START_PRESS); }
  bool SendPause() { return SendControlBlock(MPM_PAUSE); }
  bool SendResume() { return SendControlBlock(MPM_RESUME); }
  bool SendPlayAgain() { return SendControlBlock(MPM_PLAY_AGAIN); }
  bool SendPauseEndGame() { return SendControlBlock(MPM_PAUSE_END_GAME); }
  bool SendObjPosAndRot(const EngVector& position, const EngVector& rotation, int frame);
  bool SendCondensedBallPath(const BallPathHeader& header);
  bool SendPointOver(const GameVariables& vars, char replay, char gameWon);
  bool SendReadyRequest() { return SendControlBlock(MPM_READY_REQUEST); }
  bool SendReady() { return SendControlBlock(MPM_READY); }
  bool SendStateSnapshotRequest() { return SendMessageToOpponent(MPM_STATE_SNAPSHOT_REQUEST, nullptr, 0); }
  bool SendStateSnapshot();
  bool SendRttCalcRequest();
  bool SendRttCalcResponse(const uint8_t request[MPM_RTT_SIZE]);

  // ---- Receiving ----------------------------------------------------------------------------------
  // One whole match message as it arrived. True when it passed every check and was handled.
  bool IncomingMessage(const uint8_t* data, size_t size);
  void GotRttTimeReponseMessage(const uint8_t response[MPM_RTT_SIZE]);
  // The engine clock folded into 0..100,000 ms (wraps every 100 s).
  static uint32_t RttStamp();

  static const char* GetIdStr(int id) { return MpMatchIdName(id); }

  // ---- State (read by the control, the screens and tests) -----------------------------------------
  int LocalPlayer() const { return localPlayer; }
  bool IsSetup() const { return link && localPlayer >= 0; }
  char localReadyLogged = 0;
  char opponentReadyLogged = 0;
  char gameAwarded = 0;
  // The abandoned game's award once it went into the statistics (-1 not yet: 0 not due, 1 counted, 2
  // counted with a level gained): the game-over and the paused screen both ask, it is counted once.
  signed char awardResult = -1;
  int batExchangeStage = 0;  // 0..3: the furthest set-up request answered
  char batTextureSent = 0;
  char batDesignAskedAgain = 0;  // our bat design request repeated on the opponent's (once a session)
  int rtt = -1;              // ms, -1 unknown
  char rttValid = 0;
  char rttNew = 0;           // set by each round-trip answer; the pre-game screen clears it as it shows it
  int rttSamples[4]{};
  int rttAverage = 0;
  // Answers given to the two rate-limited requests (tests read them).
  int snapshotsSent = 0;
  int rttResponsesSent = 0;

private:
  bool SendControlBlock(int id);
  MpControlBlock ControlBlock() const;
  // Every content check of a payload of the right length; null when it may be used.
  const char* PayloadProblem(int id, const uint8_t* payload, uint32_t length);
  void Dispatch(int id, const uint8_t* payload, uint32_t length);

  MpMatchGame* game;
  MpControl* control = nullptr;
  ZorvikMpGame* step = nullptr;
  MpMatchLink* link = nullptr;
  int localPlayer = -1;
  double lastSnapshotAnswer = -1e9;  // engine seconds
  double rttWindowStart = -1e9;
  int rttWindowCount = 0;
  // The snapshot's wire form, with room for the envelope: made once, reused for every snapshot.
  std::vector<uint8_t> snapshotBuffer;
};
