// MpPreGameControl.h - one connected network game from the moment the games are connected until the
// match starts, and under the match its connection keeper: the player table (up to 11 players), every
// player's details and settings fetched through the host, the host's server variables, chat relayed by
// the host, the votes to end the game or to let a player leave, the start, and the watch over the
// connection (pings, silence, reconnection, players leaving) with the warnings drawn over the screen.
//
// One player is the host ("server"); every player, the host included, is a client of the host, and
// what the host sends its own player is handed to its handlers at once. The wire format and the checks
// every received message passes are MpPreGameProtocol.h. The control knows nothing of the sport: the
// pre-game screen registers a table of callbacks (MpPgScreenCallbacks) and the control calls them.
//
// Received messages are bound to their sender: the host takes messages to the server (direction 10)
// only from the known GUID of a client, or from its own player; a client takes messages to the players
// (direction 11) only from the host's GUID. Every player number a message names is checked against the
// number of players, and a message about a player (its details, settings, leaving, a vote answer)
// must come from that player. A refused message changes nothing.
//
// Hand-over to the match: when the match is to start the control calls the screen's StartGame
// callback from StartGame (the one place where the pre-game ends and the match begins); from then on
// the match's messages travel inside FROM_GAME ('c') through SendGameMessage and arrive at the GameMsg
// callback, while this control goes on watching the connection.
//
// Resuming a saved match (MpPreGameResume.cpp) runs only with the resume check on and the
// application's MpPgResumeCallbacks installed; this game's pre-game screen switches it off, so its
// sessions end the round at once in state OFF and never offer one.
//
// Main thread only: everything runs inside TickExternal and the screen's OnTickCB. No lock is taken
// (the host's messages to itself re-enter the handlers at once).
#pragma once

#include "MpPreGameProtocol.h"

#include <memory>
#include <string>
#include <vector>

class MpPreGameControl;
class MWin;

// The chat panel as the control needs it. The lobby's chat panel fills this role; MpPgChatLines keeps
// the lines in memory where no panel is shown.
class MpPgChatPanel
{
public:
  virtual ~MpPgChatPanel() = default;
  // One line; an empty name is a system line.
  virtual void IncomingChatText(const char* name, const char* text) = 0;
  virtual bool LastLineIs(const char* name, const char* text) const = 0;
  virtual void Tick() {}
};

class MpPgChatLines : public MpPgChatPanel
{
public:
  struct Line
  {
    std::string name, text;
  };
  void IncomingChatText(const char* name, const char* text) override { lines.push_back({name, text}); }
  bool LastLineIs(const char* name, const char* text) const override
  {
    return !lines.empty() && lines.back().name == name && lines.back().text == text;
  }
  std::vector<Line> lines;
};

// One player slot of the connected-game record.
struct _MpSystemConnectedGamePlayer
{
  MpBasePeerID id;
  uint32_t playerId = 0;  // at least 1001
  uint16_t userId = 0;
  uint16_t level = 0;
  char name[64] = "";
  char country[3] = "";
  char platform = 'L';
};

// What the lobby's hand-over or the direct connection gives the pre-game control: the peer (moved in),
// who hosts, the host's identity and every player's slot.
struct _MpSystemConnectedGame
{
  char hosting = 0;
  MpBasePeer peer;
  MpBasePeerID serverId;
  short localPlayer = -1;
  short numPlayers = 0;  // the host's count; a client learns it from INITIAL_MSG_C
  _MpSystemConnectedGamePlayer players[MP_PG_MAX_PLAYERS];
};

// The screen's callbacks; every one gets the control first and the user data last.
struct MpPgScreenCallbacks
{
  void (*initAndStartScreen)(MpPreGameControl*, void*) = nullptr;
  void (*setupButtons)(MpPreGameControl*, void*) = nullptr;
  void (*updateButtons)(MpPreGameControl*, void*) = nullptr;
  void (*clearButtons)(MpPreGameControl*, void*) = nullptr;
  // get 1: fills data with the host's record; get 0: data is a received record to take.
  bool (*getOrFillServerVars)(MpPreGameControl*, char get, std::vector<uint8_t>* data, void*) = nullptr;
  // The local player's settings block in network format.
  void (*fillPlayerSettings)(MpPreGameControl*, std::vector<uint8_t>* out, void*) = nullptr;
  bool (*startGame)(MpPreGameControl*, void*) = nullptr;
  void (*returnToScreen)(MpPreGameControl*, void*) = nullptr;
  void (*graphicsBeingCreatedOrDestroyed)(MpPreGameControl*, char created, void*) = nullptr;
  // reset 0 asks whether the local player is idle; 1 starts its idle time again.
  char (*isLocalPlayerIdle)(MpPreGameControl*, char reset, void*) = nullptr;
  void (*gameEndedFromPlayerLeaving)(MpPreGameControl*, int player, int reason, void*) = nullptr;
  // Never registered by this game: a player who leaves is never taken over, the game ends.
  char (*takeOverPlayer)(MpPreGameControl*, int player, int reason, char ask, void*) = nullptr;
  void (*disconnectedFromGame)(MpPreGameControl*, int reason, const char* message, void*) = nullptr;
  bool (*gameMsg)(MpPreGameControl*, char forServer, int sender, const uint8_t* data, uint32_t length, void*) = nullptr;
};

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

// The internet probe of the connection watch: true when this computer reaches the internet. It is
// called on the main thread and must answer at once (a slow probe belongs on a worker that publishes
// its last answer).
typedef bool (*MpPgInternetProbe)(void* user);

class MpPreGameControl
{
public:
  MpPreGameControl();
  ~MpPreGameControl();
  MpPreGameControl(const MpPreGameControl&) = delete;
  MpPreGameControl& operator=(const MpPreGameControl&) = delete;

  // ---- Set-up ---------------------------------------------------------------------------------
  void SetupScreenCallbacks(const MpPgScreenCallbacks& callbacks, void* user);
  void SetAvatarsOn(char on) { m_avatarsOn = on; }
  // Before SetupFromConnectedGame: on, the negotiation starts NOT_CHECKED, off, it is OFF at once (and
  // resume messages that still arrive are refused as an internal error).
  void SetResumeCheckOn(char on) { m_resumeCheckOn = on; }
  void SetResumeCallbacks(const MpPgResumeCallbacks& callbacks, void* user);
  // The toolkit that shows the resume questions (not owned; none: nothing can be asked).
  void SetPopupRoot(MWin* mwin) { m_mwin = mwin; }
  // general: the "MPPG> " lines; messages: one line per message; resume: the "RSG> " lines.
  void SetLogSwitches(char general, char messages, char other, char resume);
  // The chat panel (not owned; it must outlive the control or be unset). Without one a line is dropped.
  void SetChat(MpPgChatPanel* chat) { m_chat = chat; }
  MpPgChatPanel* GetChat() const { return m_chat; }
  void SetInternetProbe(MpPgInternetProbe probe, void* user);
  bool HasInternetProbe() const { return m_probe != nullptr; }
  // A player's address as this side knows it (the host's for a guest); empty for a bad number.
  MpBaseAddress GetPlayerAddress(int player) const
  {
    return player >= 0 && player < MP_PG_MAX_PLAYERS ? m_addresses[player] : MpBaseAddress();
  }
  // The session's record of an unfinished competitive or casual match (value 1 sets it, 0 clears it):
  // set when a match starts, cleared when it ends or the local player leaves for a reason that does not
  // count against them. Only competitive and casual games touch it; none: nothing is recorded.
  void SetQuittingRecordCB(void (*update)(int value, void* user), void* user)
  {
    m_quittingRecord = update;
    m_quittingRecordUser = user;
  }
  // Takes the record's peer over; a client then asks for the initial message. gameType: 2 competitive,
  // 3 casual, 4 test, 10 private/direct. The set-up callback gets 1 once the host answered.
  bool SetupFromConnectedGame(int gameType, _MpSystemConnectedGame* game, void (*setupDone)(char ok, void*),
                              void* setupUser);
  // Leaves the game's part: graphics destroyed, player data freed, the peer closed.
  void Exit();
  bool IsSetup() const;

  // ---- Every frame ----------------------------------------------------------------------------
  // The network's tick (the game's session calls it): the watch, then every received packet.
  void TickExternal();
  // The screen's tick: the negotiation (details, server variables, settings, start).
  void OnTickCB();
  void StartingScreen();
  void RequestUpdateButtons(char now);
  void UpdateButtons();
  void ClearButtons();
  // After a match: details, server variables and settings are fetched again.
  void ResetForRestartingAfterGameEnd();

  // ---- Players ---------------------------------------------------------------------------------
  const _MpPgPlayerDetails* GetPlayerDetails(int player) const;
  const std::vector<uint8_t>* GetPlayerSettings(int player) const;
  int GetLocalPlayer() const { return m_localPlayer; }
  int GetNumPlayers() const { return m_numPlayers; }
  bool IsHosting() const { return m_hosting != 0; }
  bool AreAllDetailsComplete() const { return m_allDetails != 0; }
  bool HaveServerVars() const { return m_serverVarsReceived != 0; }
  bool HasPlayerLeft(int player) const;
  bool HasAnyPlayerLeft() const;
  bool AreOtherPlayersPresent() const;
  bool IsHostPresent() const;
  bool IsPlayerDisconnected(int player) const;
  bool IsLocalDisconnected() const { return m_localDisconnected != 0; }
  int GetLocalLeaveState() const { return m_localLeaveState; }

  // ---- What the screen shows -----------------------------------------------------------------
  const char* GetStatusText() const { return m_statusText; }
  bool IsStartEnabled() const { return m_startEnabled; }
  const char* GetStartText() const { return m_resumeState == RESUME_GAME_STATE_READY_TO_RESUME ? "Resume" : "Start"; }
  // The warning drawn over the screen this frame: the first of no internet, host lost, player(s) lost,
  // player(s) away, idle. False when none applies; light: drawn with the light dimming.
  bool GetWarning(std::string* line1, std::string* line2, bool* light) const;

  // ---- Settings, server variables, chat, votes -----------------------------------------------
  void LocalPlayerSettingsUpdated(char sendNow);
  bool SendServerVarsToPlayer(int player);
  bool SendChatTextToAllPlayers(char fromServer, int onlyFor, int except, const char* text);
  void LocalPlayerRequestingGameEnd(char answering, char agree);
  void LocalPlayerRequestingToLeaveGame(char answering, char agree);
  bool IsGameEndRequestActive() const { return m_endVote.active != 0; }
  bool IsLeaveRequestActive() const { return m_leaveVote.active != 0; }

  // ---- Leaving and the watch ------------------------------------------------------------------
  void LocalPlayerLeft(int reason);
  // The local player leaves for good, now (the session ends right after): the others are told (the
  // host's word to its players, a guest's to the host) without the leave steps or this side's own
  // callbacks. Nothing when the word went out already or there is no session.
  void LeaveNow(int reason);
  void PlayerLeft(int player, int reason, char isMessage);
  void GameEnded(int player, char isMessage);
  // The match was played to its end (the match-over screen): the record of an unfinished match goes.
  void MatchFinished();
  // The computer goes to sleep (1) or wakes (0); waking is ignored while other players remain (the
  // first valid message from this game lifts its suspension on the others).
  void LocalPlayerSuspended(char suspended);
  // The disconnect window: seconds x 0.5, or x 0.25 once a player has left.
  double GetDisconnectTimeout(double seconds) const;

  // ---- Avatars (switched off for this game's sessions) -------------------------------------------
  // The local player's picture (its file's bytes), its extension and blend type; none: no avatar.
  void SetLocalAvatar(const std::vector<uint8_t>& picture, const char* extension, int8_t blendType);
  // Where received pictures are kept between sessions; empty: in memory only. A file is named by a
  // digest of the owner's name (or by the profile and player number), never by text from the network.
  void SetAvatarCacheFolder(const std::string& folder) { m_avatarFolder = folder; }
  // A player's complete picture, or none.
  const std::vector<uint8_t>* GetAvatar(int player) const;
  std::string GetAvatarFile(int player) const;
  bool AreAvatarsDone() const { return m_avatarsAllDone != 0; }

  // ---- The match -------------------------------------------------------------------------------
  // The hand-over: the start-game callback runs (the screen starts the match); success moves the start
  // state to "started" and frees nothing the match needs.
  void StartGame();
  int GetStartState() const { return m_startState; }
  // One message of the match to the other games (host: to every other player; client: to the host).
  bool SendGameMessage(const uint8_t* data, uint32_t length);

  // ---- Resuming a saved match (MpPreGameResume.cpp; switched off for this game's sessions) -----------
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
  static void AfterSaveGameResumePopupCB_Static(MWin* mwin, char answer, void* control);
  static void AfterSaveGameRequestPopupCB_Static(MWin* mwin, char answer, void* control);

  // ---- Messages (the wire) ---------------------------------------------------------------------
  bool MessagesSendMessageToServer(uint8_t code, const void* data, uint32_t length, char compress);
  bool MessagesDoSendMessageFromServerToPlayers(int to, int except, uint8_t code, const void* data, uint32_t length);
  bool MessagesSendMessageFromServerToAllPlayers(uint8_t code, const void* data, uint32_t length)
  {
    return MessagesDoSendMessageFromServerToPlayers(-1, -1, code, data, length);
  }
  bool MessagesSendMessageFromServerToPlayer(int to, uint8_t code, const void* data, uint32_t length)
  {
    return MessagesDoSendMessageFromServerToPlayers(to, -1, code, data, length);
  }
  // One envelope as it arrived from the network (byte 0 already the message number 98) from that
  // identity; what the receive loop calls for each pre-game packet. True when a handler took it.
  bool IncomingPacket(const MpNetGuid& from, const uint8_t* data, uint32_t length);
  int GetPlayerNumberFromGUID(const MpNetGuid& guid, char ownAllowed) const;

private:
  struct Vote
  {
    char active = 0;
    int player = -1;
    double deadline = 0;
    uint8_t answers[MP_PG_MAX_PLAYERS] = {};
  };
  struct Settings
  {
    uint8_t state = 0;
    std::vector<uint8_t> data;
  };
  struct Watch  // per player
  {
    double disconnectedAt = 0, retry = 0, reconnectedAt = 0, nextPing = 0, lastHeard = 0;
    int missed = 0;
    char suspended = 0;
  };

  void Reset();
  // One step of asking the host for a player's record (details or settings): state 0 asks (or, for a
  // player who has left, counts as complete), 1 waits and asks again after the deadline, 2 (a handler
  // stored it) becomes complete (10).
  void FetchStep(uint8_t* state, double* deadline, int p, uint8_t code, const uint8_t* ask, uint32_t askLength,
                 double retry, const char* what);
  void SetupDoneOnce();
  // The quitting record's update, in competitive and casual games only.
  void UpdateQuittingRecord(int value);
  void DeliverGameMessage(char forServer, int sender, const uint8_t* data, uint32_t length);
  void MessagesResetVars();
  int MessagesGetMessages();
  void HandlePeerEvent(MpBaseEvent* packet);
  bool IncomingMessage(int sender, bool forServer, uint8_t code, const uint8_t* data, uint32_t length, char compressed);
  bool IncomingMessageForServer(int sender, uint8_t code, const uint8_t* data, uint32_t length);
  bool IncomingMessageForClient(int sender, uint8_t code, const uint8_t* data, uint32_t length);
  bool ProcessIncomingPlayerDetails(const uint8_t* data, uint32_t length, bool atServer, int sender);
  bool ProcessClientIncomingChatMessage(const uint8_t* data, uint32_t length);
  bool SendLocalPlayerDetailsToServer();
  void SendLocalPlayerSettingsToServer();
  void IncomingServerVars(const uint8_t* data, uint32_t size);
  void UpdateExtraPlayerDetailsOnServer(int player);
  void VoteRequest(Vote& vote, bool end, int requester, int answerer, int agrees);
  void LocalPlayerVote(bool end, char answering, char agree);
  void ResolveVotes();
  bool RecoverFromPlayerLeft(int player, int reason);
  void LocalLeaveSteps();
  void RecordLocalLeaving(int reason);
  const char* Name(uint8_t code);

  // Resuming.
  void ResumeFullReset();
  void ResumePartialReset(bool serverSide);
  void ResumeServerNextPlayer();
  bool ResumeHandleServer(int sender, uint8_t code, const uint8_t* d, uint32_t length);
  bool ResumeHandleClient(int sender, uint8_t code, const uint8_t* d, uint32_t length);
  bool ResumeValidPlayer(int p) const { return p >= 0 && p < m_numPlayers && p < MP_PG_MAX_PLAYERS; }
  void ResumeClosePopup();

  // Avatars.
  struct Avatar
  {
    uint8_t state = 0;           // 0 nothing asked, 1 to ask, 2 asked, 10 done
    int8_t detailsState = 0;     // 0 unknown, 1 known (or own loaded), -1 none
    std::string file;            // the cache file of a complete picture
    char complete = 0;
    char extension[5] = "";
    int8_t blend = 0;
    std::vector<uint8_t> data;
    uint32_t size = 0;
    int parts = 0, nextPart = 0;
    uint8_t md5[16] = {};
    char haveMd5 = 0;
    double awaitUntil = 0;
  };
  void AvatarsReset();
  bool AvatarsTick();
  bool AvatarsHandleServer(int sender, uint8_t code, const uint8_t* d, uint32_t length);
  bool AvatarsHandleClient(int sender, uint8_t code, const uint8_t* d, uint32_t length);
  bool AvatarsSendToPlayer(const uint8_t* request, uint32_t length);
  bool AvatarsIncomingDetails(const uint8_t* d, uint32_t length);
  bool AvatarsIncomingPart(const uint8_t* d, uint32_t length);
  std::string AvatarCacheName(int player, const char* extension) const;
  void AvatarsAsk(int player, double now);

  // The watch.
  void MessagesTick();
  bool HostSaidItLeft() const;
  void ServerGotAValidMessageFromClient(int player);
  void ClientGotAValidMessage();
  void APlayerHasBeenDisconnected(int player);
  void LocalPlayerWasDisconnected();
  void PlayerHasBeenReconnected(int player);
  bool CheckInternet();
  void GameWasSuspended(int player, int suspended, int isMessage);
  bool AnyPlayerDisconnected() const;

  // Owner and players.
  MpPgChatPanel* m_chat = nullptr;
  int m_localPlayer = -1;
  int m_numPlayers = -1;
  int m_gameType = 0;
  uint32_t m_playerId = 0;
  _MpSystemConnectedGamePlayer m_localSlot;
  _MpPgPlayerDetails m_details[MP_PG_MAX_PLAYERS];
  uint16_t m_extraLevel[MP_PG_MAX_PLAYERS] = {};
  MpBaseAddress m_extraAddress[MP_PG_MAX_PLAYERS];
  Settings m_settings[MP_PG_MAX_PLAYERS];
  MpBasePeerID m_ids[MP_PG_MAX_PLAYERS];
  MpBaseAddress m_addresses[MP_PG_MAX_PLAYERS];
  MpPgScreenCallbacks m_cb;
  void* m_cbUser = nullptr;
  void (*m_setupDone)(char, void*) = nullptr;
  void* m_setupUser = nullptr;
  MpPgInternetProbe m_probe = nullptr;
  void* m_probeUser = nullptr;
  void (*m_quittingRecord)(int, void*) = nullptr;
  void* m_quittingRecordUser = nullptr;

  char m_avatarsOn = 1, m_resumeCheckOn = 1;
  char m_logGeneral = 0, m_logMessages = 0;

  // Negotiation.
  char m_allDetails = 0, m_serverVarsReceived = 0, m_updatePending = 0, m_allStarted = 0;
  double m_nextServerVars = 0, m_nextPoll = 0;
  double m_detailsDeadline[MP_PG_MAX_PLAYERS] = {}, m_settingsDeadline[MP_PG_MAX_PLAYERS] = {};
  char m_startPressed[MP_PG_MAX_PLAYERS] = {};
  double m_startTime = 0;
  int m_startState = 0;  // 0 idle, 1 start sent, 2 start now, 10 started
  char m_nameBuf[16] = "";
  char m_statusText[96] = "";
  bool m_startEnabled = false;
  bool m_buttonsUp = false;

  // Host.
  MpBasePeer m_peer;
  MpBasePeerID m_localId, m_serverId;
  MpBaseAddress m_serverAddress;
  char m_hosting = 0;
  int m_serverPlayer = -1;
  char m_waitingForInitial = 0;
  double m_nextWantInitial = 0;

  // Votes and leaving.
  Vote m_endVote, m_leaveVote;
  char m_gameEnded = 0;
  int m_gameEndedPlayer = -1;
  char m_anySuspended = 0;
  int m_localLeaveState = 0, m_localLeaveReason = 0;
  double m_localLeaveTime = 0;
  char m_left[MP_PG_MAX_PLAYERS] = {};
  int m_leftReason[MP_PG_MAX_PLAYERS] = {};
  int m_lastLeftPlayer = -1;
  double m_lastLeftTime = 0;

  // Connection watch.
  Watch m_watch[MP_PG_MAX_PLAYERS];
  char m_localDisconnected = 0;
  double m_localDisconnectedAt = 0, m_nextReconnect = 0;
  double m_serverDeadline = 0;
  int m_clientMissed = 0;
  char m_somePlayersDisconnected = 0;
  double m_pingCheck = 0, m_lastTick = 0, m_nextInactivityCheck = 0;
  char m_noInternet = 0;
  double m_internetLostAt = 0, m_lastLostAccess = 0, m_nextProbe = 0;
  int m_idleState = 0;
  double m_idleSince = 0, m_nextIdleCheck = 0;
  double m_nextNote = 0;

  // Resuming: the server's round of turns, what the client received, and where it stands.
  MpPgResumeCallbacks m_resumeCb;
  void* m_resumeUser = nullptr;
  MWin* m_mwin = nullptr;
  char m_logResume = 0;
  int m_resumeState = RESUME_GAME_STATE_UNSET;
  // Server side.
  int8_t m_rsTurnPlayer = -1;           // -1 none yet; the number of players: no more turns
  double m_rsServerTimer = 0;
  int8_t m_rsResponseSender = -1, m_rsResponseAnswer = -1;
  int8_t m_rsSource = -1;               // whose saved match is used; -2 after an answer of 0
  uint8_t m_rsWants = 0xFF;
  uint8_t m_rsReady[MP_PG_MAX_PLAYERS] = {};
  uint8_t m_rsAllReady = 0;
  // Client side.
  double m_rsClientTimer = 0;
  int8_t m_rsTurnReceived = -1, m_rsTurnRequester = -1;
  int8_t m_rsRequester = -1;            // the request being asked about (states 3 and 6)
  char m_rsDataWanted = 0;
  // The received saved match: byte 0 the sender, bytes 4..7 its size in host order, the data from 8.
  std::vector<uint8_t> m_resumeData;
  char m_rsReadyReceived = 0;
  int8_t m_rsCancelPlayer = -1;
  uint8_t m_rsCancelNotWant = 0, m_rsCancelError = 0;

  // Avatars.
  Avatar m_avatars[MP_PG_MAX_PLAYERS];
  std::string m_avatarFolder;
  int m_serverAvatarVersion = 0;
  char m_serverHasAll = 0, m_avatarsAllDone = 0, m_clientsConfirmed = 0;
  char m_confirmed[MP_PG_MAX_PLAYERS] = {};
  double m_nextAvatarAsk = 0, m_nextConfirmAsk = 0;
};
