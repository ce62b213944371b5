// MpPreGameResume.h - resuming a saved network match (MpPreGameResume.cpp says how the round runs). It
// runs only with the resume check on and the application's MpPgResumeCallbacks installed; this game's
// pre-game screen switches it off, so its sessions end the round at once in state OFF and never offer
// one.
//
// Main thread only, like its owner (MpPreGameControl.h).
#pragma once

#include "MpPreGameProtocol.h"

#include <vector>

class MpPgPrompts;
class MpPreGameControl;

// Where a resume of a saved network match stands (GetResumeGameStateString gives its text).
enum _ResumeGameState
{
  RESUME_GAME_STATE_UNSET = 0,                  // after the control's full reset
  RESUME_GAME_STATE_NOT_CHECKED = 1,            // ready to take part
  RESUME_GAME_STATE_WAITING_FOR_TURN = 2,       // waiting for the server's turn message
  RESUME_GAME_STATE_GOT_TURN = 3,               // our turn: decide
  RESUME_GAME_STATE_WAITING_FOR_SERVER = 4,     // answered; waiting for the server
  RESUME_GAME_STATE_SHOWING_RESUME_POPUP = 5,   // asking the local player about its own saved match
  RESUME_GAME_STATE_SHOWING_REQUEST_POPUP = 6,  // asking the local player about another player's request
  RESUME_GAME_STATE_AWAITING_READY_MSG = 7,     // saved match received and taken; waiting for RESUME_GAME_READY
  RESUME_GAME_STATE_READY_TO_RESUME = 8,        // the match can be started from the saved match
  RESUME_GAME_STATE_OFF = 9,                    // the negotiation is over for this session
};

// Answers of a player's turn (RESUME_GAME_TURN_RESPONSE_S).
enum _ResumeGameAnswer : int8_t
{
  RESUME_ANSWER_NO_SAVED_GAME = -1,
  RESUME_ANSWER_DOES_NOT_WANT = 0,
  RESUME_ANSWER_WANTS_OWN = 1,
  RESUME_ANSWER_DECLINES_REQUEST = 10,
  RESUME_ANSWER_ACCEPTS_REQUEST = 11,
  RESUME_ANSWER_READY = 20,
};

// The host application's side of resuming a saved match; every one gets the control first and the
// user data last. This game installs none of them (its sessions never resume).
struct MpPgResumeCallbacks
{
  // The local saved match: true and its bytes in out when one exists. flag 0 only asks whether one
  // exists, 1 wants the bytes to send.
  bool (*getSavedGame)(MpPreGameControl*, char flag, std::vector<uint8_t>* out, void*) = nullptr;
  // A received saved match (flag 1): true when the application can take it.
  bool (*takeSavedGame)(MpPreGameControl*, const uint8_t* data, uint32_t size, char flag, void*) = nullptr;
  // Starts the match from the received saved match (flag 1): success.
  bool (*startSavedGame)(MpPreGameControl*, const uint8_t* data, uint32_t size, char flag, void*) = nullptr;
  // The local player declined to resume (its own saved match or another player's).
  void (*declined)(MpPreGameControl*, void*) = nullptr;
};

class MpPgResume
{
public:
  explicit MpPgResume(MpPreGameControl& owner) : m_pg(owner) {}

  // Before SetupFromConnectedGame: on, the negotiation starts NOT_CHECKED, off, it is OFF at once (and
  // resume messages that still arrive are refused as an internal error).
  void SetResumeCheckOn(char on) { m_resumeCheckOn = on; }
  bool IsCheckOn() const { return m_resumeCheckOn != 0; }
  void SetResumeCallbacks(const MpPgResumeCallbacks& callbacks, void* user);
  // What asks the player the resume questions (not owned; none: nothing can be asked).
  void SetPrompts(MpPgPrompts* prompts) { m_prompts = prompts; }

  int GetResumeGameState() const { return m_resumeState; }
  static const char* GetResumeGameStateString(int state);
  // The received saved match (its bytes, without the 8-byte header), or none.
  bool GetResumeGameData(const uint8_t** data, uint32_t* size) const;
  bool ResumeSavedGameTick();
  void ResumeSavedGameServerTick();
  bool ResumeSavedGameClientTick();
  // Sends the local player's answer; the state becomes nextState (before the send: the host's own
  // answer is handled at once), and goes back when the answer cannot be sent.
  bool SendResumeGameTurnResponse(int8_t answer, int nextState = RESUME_GAME_STATE_WAITING_FOR_SERVER);
  bool SendCancelResumeGame(int8_t player, uint8_t doesNotWant, uint8_t error);
  bool SendSavedGame();
  // A RESUME_GAME_DATA block (header of 8 bytes, then the zlib stream): inflated, checked against its
  // stated size and kept; false (and nothing kept) for a block that does not hold what it states.
  bool SetResumeGameDataFromIncomingMessage(const uint8_t* data, uint32_t length);
  void SetResumeGameState(int state);
  void StopResumingGame(bool again);
  void AfterSaveGameResumePopupCB(char answer);
  void AfterSaveGameRequestPopupCB(char answer);

  // ---- For the owner ----------------------------------------------------------------------------
  void SetLogSwitch(char resume) { m_logResume = resume; }
  // The control's full reset (the switch and the callbacks stay): UNSET.
  void ResumeFullReset();
  // A session begins: NOT_CHECKED with the check on, else OFF.
  void BeginSession();
  // After a match: the round is over (OFF).
  void EndRound();
  // The callbacks go (the control leaves the game).
  void ClearCallbacks();
  // The start from the received saved match (the resume state is READY_TO_RESUME): success. The round
  // ends either way.
  bool StartSavedGame();
  bool ResumeHandleServer(int sender, uint8_t code, const uint8_t* d, uint32_t length);
  bool ResumeHandleClient(int sender, uint8_t code, const uint8_t* d, uint32_t length);

private:
  void ResumePartialReset(bool serverSide);
  void ResumeServerNextPlayer();
  bool ResumeValidPlayer(int p) const;
  void ResumeClosePopup();

  MpPreGameControl& m_pg;
  char m_resumeCheckOn = 1;
  MpPgResumeCallbacks m_resumeCb;
  void* m_resumeUser = nullptr;
  MpPgPrompts* m_prompts = nullptr;
  char m_logResume = 0;
  int m_resumeState = RESUME_GAME_STATE_UNSET;
  // Server side: the round of turns.
  int8_t m_rsTurnPlayer = -1;           // -1 none yet; the number of players: no more turns
  double m_rsServerTimer = 0;
  int8_t m_rsResponseSender = -1, m_rsResponseAnswer = -1;
  int8_t m_rsSource = -1;               // whose saved match is used; -2 after an answer of 0
  uint8_t m_rsWants = 0xFF;
  uint8_t m_rsReady[MP_PG_MAX_PLAYERS] = {};
  uint8_t m_rsAllReady = 0;
  // Client side: what was received, and where it stands.
  double m_rsClientTimer = 0;
  int8_t m_rsTurnReceived = -1, m_rsTurnRequester = -1;
  int8_t m_rsRequester = -1;            // the request being asked about (states 3 and 6)
  char m_rsDataWanted = 0;
  // The received saved match: byte 0 the sender, bytes 4..7 its size in host order, the data from 8.
  std::vector<uint8_t> m_resumeData;
  char m_rsReadyReceived = 0;
  int8_t m_rsCancelPlayer = -1;
  uint8_t m_rsCancelNotWant = 0, m_rsCancelError = 0;
};
