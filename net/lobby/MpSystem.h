// MpSystem.h - the game's lobby client: the local player's identity, the peer that talks to the lobby
// server, the connection's state, keep-alives, the notifications for the overlay and the lobby tick,
// which routes each received message to the part it belongs to. The parts hold the state of their
// concern: the login and logout (login, LobbyLogin.h), the players list with their details (players,
// LobbyPlayersList.h), the chat (chat, LobbyChat.h), the news of the last login (news, LobbyNews.h)
// and what the overlay is told (feed, LobbyOverlayFeed.h). Settings, values and records: MpSystemRecords.h.
//
// One MpSystem is owned by the network control thread and every operation runs on that thread, except
// the Ui* members (here and in the parts: feed, players, news), which the main thread (the lobby
// overlay, the network control) may call at any time: they take only the short interface lock, never
// the peers' mutex that a login holds through its waits, so the main thread never waits on the
// network. On the network thread, whatever the Ui* members read (the notifications, the players list,
// the last error) is changed only under UiLock(); code of this thread reads it without the lock. The
// news is written by the login before its state changes (LobbyNews.h).
//
// The peer layer must be set up (MpBaseInit) before a login.
//
// Messages are built and read by LobbyProtocol; the tick decides who may send what. Codes only the
// server sends are taken only from the server's connection; external messages (player to player) only
// from a listed player's connection; everything else is dropped with a log line and changes nothing.
//
// The lobby games, joining and starting (MpSystemLobby.h, MpSystemLobby*.cpp) plug in through the
// Lobby* members: the tick calls them where their messages and events arrive.
//
// Waits and times read the object's clock (MpSystemClock): tests give it one whose time they can move.
#pragma once

#include "EngThread.h"
#include "LobbyChat.h"
#include "LobbyLogin.h"
#include "LobbyNews.h"
#include "LobbyOverlayFeed.h"
#include "LobbyPlayersList.h"
#include "MpSystemRecords.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// ================================================================================================
// MpSystem
// ================================================================================================
class MpSystem
{
public:
  MpSystem(const char* name, char oldNetworkSystem, char verbosity, char lobbyLog, char lobbyOption);
  ~MpSystem();
  MpSystem(const MpSystem&) = delete;
  MpSystem& operator=(const MpSystem&) = delete;

  // ---- Life cycle ------------------------------------------------------------------------------
  void SetClock(const MpSystemClock& clock);
  void SetCallbacks(const MpSystemCallbacks& callbacks);
  void Exit(bool flagExit);
  void InitVars();
  void Shutdown();
  void ResetVars();
  void ResetLists(bool resetLogin, bool resetPlayers);

  // ---- Set-up and queries ----------------------------------------------------------------------
  // Checks and attaches the caller's record (which must outlive the attachment).
  bool ControlSetup(_MpSystemUserInfo*& userInfo);
  _MpSystemUserInfo* GetUserInfo(bool reportMissing);
  bool IsGameTypeCasual();
  bool IsGameTypeCompetitiveOrCasualOrTest();
  bool IsServerSetup() const;
  bool IsServerSessionOk() const;
  bool IsLoggedIn() const;
  MpBasePeer* GetServerPeer();
  const char* GetStateName() const;
  _MpSystemState GetState() const { return m_state.load(); }
  int GetLoginStatus() const { return m_loginStatus.load(); }
  uint16_t GetTableId() const { return m_tableId; }
  const MpNetGuid& GetServerGuid() const { return m_serverGuid; }
  uint8_t IsAsleep() const { return m_asleep; }
  uint8_t IsInLobbyScreen() const { return m_inLobbyScreen.load(); }
  double GetLastKeepAliveTime() const { return m_lastKeepAliveTime; }
  double Now() const;
  // The owner has stopped this client (its clock says so): what is under way ends without a word.
  bool Stopped() const;
  char GetVerbosity() const { return m_verbosity; }
  const char* GetName() const { return m_name; }
  void SetInLobbyScreen(uint8_t inLobby);
  void UpdateLastKeepAliveTime();
  void PlaySound(_MpSystemSoundType sound);

  // ---- Main thread (interface lock only; the overlay's notifications and view: feed) -----------
  int UiGetLoginStatus() const { return m_loginStatus.load(); }
  std::mutex& UiLock() { return m_uiLock; }

  // ---- Protocol --------------------------------------------------------------------------------
  bool SendMessageToPeer(MpBasePeer* peer, uint8_t* message, uint32_t length);
  bool SendMessageToServer(uint8_t* message, uint32_t length);
  bool SendMessageToServer(LobbyBytes message);
  bool SendMessageToIP(uint8_t* message, uint32_t length, const char* ip, uint16_t port);

  // ---- Tick: one received message routed, the server's keep-alives -----------------------------
  uint8_t Tick();
  _MpSystemTickReturnValue DoMessagesTick();
  _MpSystemTickReturnValue TickProcessEvent(MpBaseEvent* event, uint8_t mayLogout);
  void TickProcessReturnValue(_MpSystemTickReturnValue result);
  bool ProcessIncomingKeepAliveMessage(const uint8_t* message, uint32_t length);
  void SetAsleep(uint8_t asleep);

  // ---- Lobby games, joining and starting (MpSystemLobby*.cpp) --------------------------------
  // Called at construction, reset, clean-up and destruction.
  void LobbyInit();
  void LobbyExit();
  void LobbyResetVars();
  void LobbyCleanUp(int flag);
  // Every tick before the messages (one request per tick).
  void LobbyTick();
  // The lobby codes 80-83, 85, 87, 88, 93, 94 and 98, after the sender checks of the tick.
  _MpSystemTickReturnValue LobbyProcessIncomingMessage(int code, const uint8_t* message, uint32_t length,
                                                       const MpNetGuid& sender, const MpNetSystemAddress& from);
  // Punch-through results 62-67.
  void LobbyJoinProcessNatPTMessage(MpBaseEvent* event);
  // A connection other than the server's closed; true when it was one of the lobby game's.
  bool LobbyProcessDisconnect(const MpNetGuid& guid);
  void LobbyDisconnectGamePlayers(int result);
  void LobbySendGameDetailsToAllClients();
  bool LobbyGetGamesListFromKrServer();
  void LobbyAnswerConnectionRequest(bool reject, bool automatic);
  // The state of the player's lobby game as the details and the tick need it.
  bool LobbyIsHosting() const;      // created an open lobby game
  bool LobbyIsJoined() const;       // joining or joined one
  bool LobbyIsStarting() const;     // a game is being started: its code reads the messages
  bool LobbyHasConnectionRequest() const;
  double LobbyConnectionRequestDeadline() const;
  void LobbyClearConnectionRequest();
  void LobbySetStartRequest();

  MpSystemLobbyState& GetLobbyState() { return m_lobby; }
  // The lobby games (the overlay's requests, the current game, the games list); null before LobbyInit.
  MpLobbyGames* GetLobbyGames() { return m_lobby.games.get(); }
  // The network control's word after a started game's hand-over: the pre-game control took the released
  // record (ok; the lobby login ends, the peer lives on in the record) or could not (not ok: the record's
  // peer comes back to the lobby peer slot, and the lobby game ends).
  void LobbyGameHasStarted(bool ok, _MpSystemConnectedGame* record);
  // Login status 3 while a connection request is shown, back to 2 when it is gone.
  void LobbySetLoginStatus(int status);
  MpBasePeer& GetLobbyPeer() { return m_lobbyPeer; }
  MpBasePeer& GetGamePeer() { return m_gamePeer; }
  EngMutex& GetMutex() { return m_mutex; }
  char GetLobbyLogFlag() const { return m_lobbyLog; }
  char GetLobbyOptionFlag() const { return m_lobbyOption; }
  const MpSystemCallbacks& GetCallbacks() const { return m_callbacks; }

  // ---- The parts ------------------------------------------------------------------------------
  // Each holds the state of its concern and reaches the connection, the notifications and the other
  // parts through this object. Constructed with it; none acts in its constructor.
  LobbyLogin login;
  LobbyPlayersList players;
  LobbyChat chat;
  LobbyNews news;
  LobbyOverlayFeed feed;

private:
  friend class LobbyLogin;
  friend class LobbyPlayersList;
  friend class LobbyChat;
  friend class LobbyNews;
  friend class LobbyOverlayFeed;

  char m_name[32];
  char m_oldNetworkSystem;
  char m_verbosity;
  char m_lobbyLog, m_lobbyOption;
  MpSystemCallbacks m_callbacks;
  MpSystemClock m_clock;
  EngMutex m_mutex;                       // the peers (1 s)
  uint16_t m_tableId = 0;
  uint8_t m_loggedIn = 0;
  std::atomic<uint8_t> m_inLobbyScreen{0};  // also read by the main thread
  double m_lastKeepAliveTime = 0;
  uint8_t m_asleep = 0;

  std::mutex m_uiLock;                    // the overlay's feed, the players list, the news

  MpBasePeer m_lobbyPeer;
  MpBasePeer m_gamePeer;
  MpNetGuid m_serverGuid;
  std::atomic<_MpSystemState> m_state{MPS_STATE_UNSET};
  _MpSystemTickReturnValue m_lastTickResult = MPS_TICK_NOTHING;
  MpSystemLobbyState m_lobby;
  _MpSystemUserInfo* m_userInfo = nullptr;
  std::atomic<int> m_loginStatus{0};
};

// ================================================================================================
// Process-wide: competitive mode, addresses, names
// ================================================================================================
bool MpSystemIsCompetitiveModeOn();
void MpSystemSetCompetitiveModeOn(bool on);
bool MpSystemAreCasualGamesRanked();
bool MpSystemShowCompetitiveRankings();

// Addresses of this computer. Each output is a caller buffer (16 chars for addresses, 256 for the
// name) or null. The results are cached for the program's life (under a lock: the "GetLocalIP" thread
// writes them). The external address comes from the web service (over https, or plain http when the
// player's server speaks it) and is taken only when it is a dotted IPv4 address.
bool MpSystemGetIpAddresses(char* external, char* localPublic, char* localLan, char* computerName, char* errorText);
bool MpSystemGetExternalPublicIPAddress(char* out, char* errorText);
bool MpSystemGetIpGetIpAddressUsingWinsock(char* localPublic, char* localLan, char* computerName, char* errorText);
// 0 not private, 1 private, 2 loopback ("127.0.0.1", "127.0.1.1") when allowed.
int MpSystemIsLocalIPAddress(const char* ip, bool allowLoopback);
void MpSystemSetIpVerbose(bool on);
// Empties the caches (a test, or a network change).
void MpSystemClearIpCaches();
// What the caches hold, without asking anything (each output 16 chars or null).
void MpSystemGetCachedIpAddresses(char* external, char* localPublic, char* localLan);
// True while MpSystemGetIpAddresses runs.
bool MpSystemIsGettingIps();
// A strict dotted IPv4 text (inet_pton).
bool MpSystemIsIPv4Text(const char* text);
// A URL of the web service for the script path; empty (logged) when the address is neither https nor
// plain http to a loopback host.
std::string MpSystemWebScriptUrl(const char* script);

// Neutral numbers for log lines in place of addresses.
unsigned MpsGetIpAsNumber(const char* ip);
std::string MpSystemShowIP(const char* ip);
std::string MpSystemShowIPAndPort(const char* ip, unsigned port);
