// MpSystem.h - the game's lobby client: the local player's identity, the peer that talks to the lobby
// server, login and logout, the players list with their details, chat, keep-alives and the lobby tick.
//
// One MpSystem is owned by the network control thread and every operation runs on that thread, except
// the Ui* members below, which the main thread (the lobby overlay, the network control) may call at any
// time: they take only the short interface lock, never the peers' mutex that a login holds through its
// waits, so the main thread never waits on the network. On the network thread, whatever the Ui*
// members read (the notifications, the players list, the last error) is changed only under UiLock();
// code of this thread reads it without the lock.
//
// The peer layer must be set up (MpBaseInit) before a login.
//
// Messages are built and read by LobbyProtocol; this file decides who may send what. Codes only the
// server sends are taken only from the server's connection; external messages (player to player) only
// from a listed player's connection; everything else is dropped with a log line and changes nothing.
//
// The lobby games, joining and starting (MpSystemLobby.h, MpSystemLobby*.cpp) plug in through the
// Lobby* members: the tick calls them where their messages and events arrive.
//
// Waits and times read the object's clock (MpSystemClock): tests give it one whose time they can move.
#pragma once

#include "EngSettings.h"
#include "EngThread.h"
#include "LobbyProtocol.h"
#include "MpBase.h"
#include "MpNatPunchthrough.h"
#include "MpSoundTypes.h"
#include "MpSystemLobby.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct _MpSystemConnectedGame;
struct _MpSystemPlayerQuittingGameVars;

// ================================================================================================
// Settings (EngSettings keys; tests point them at loopback)
// ================================================================================================
// The lobby server used when the player's settings hold none, and after a failed connection.
// The addresses themselves come from EngServerResolve (EngSettings.h: the player's Server field, these
// keys overriding it).
constexpr const char* MP_SETTING_LOBBY_SERVER = ENG_SETTING_LOBBY_SERVER;
constexpr const char* MP_SETTING_LOBBY_PORT = ENG_SETTING_LOBBY_PORT;
constexpr int MP_LOBBY_PORT_DEFAULT = ENG_SERVER_LOBBY_PORT_DEFAULT;
// The punch-through facilitator, on the lobby server's host.
constexpr const char* MP_SETTING_NATPT_PORT = ENG_SETTING_NATPT_PORT;
constexpr int MP_NATPT_PORT_DEFAULT = ENG_SERVER_NATPT_PORT_DEFAULT;
// Login steps that can be switched off (tests; a lobby without a facilitator).
constexpr const char* MP_SETTING_USE_STUN = "LobbyUseStun";
constexpr const char* MP_SETTING_SKIP_NATPT = "LobbySkipNatPunchthrough";
// The web service's address-discovery scripts (added to the web service address, ENG_SETTING_WEB_SERVICE).
constexpr const char* MP_SCRIPT_EXTERNAL_IP = "/cgi-bin/common/GetIPAddress.cgi";
constexpr const char* MP_SCRIPT_SERVER_IP = "/cgi-bin/mpsystem/V2/GetServerIP.cgi";

// ================================================================================================
// Values
// ================================================================================================
enum _MpSystemState
{
  MPS_STATE_UNSET = 0,
  MPS_STATE_DISCONNECTED = 1,
  MPS_STATE_LOGGING_IN = 2,
  MPS_STATE_IDLE = 3,
  MPS_STATE_GETTING_PLAYERS_LIST = 4,
  MPS_STATE_DONE_GETTING_PLAYERS_LIST = 5,
};

// The result of handling one message, and of MpSystem::DoMessagesTick.
enum _MpSystemTickReturnValue
{
  MPS_TICK_LOGGED_OUT = -2,
  MPS_TICK_NOT_CONNECTED = -1,
  MPS_TICK_NOTHING = 0,
  MPS_TICK_PLAYER_ADDED = 1,
  MPS_TICK_PLAYER_REMOVED = 2,
  MPS_TICK_RELOAD_LIST = 3,
  MPS_TICK_UNEXPECTED = 4,
  MPS_TICK_KEEP_MESSAGE = 5,
};

// Login status: 0 logged out, 1 logging in, 2 logged in, 3 logged in with a connection request shown.
constexpr int MPS_LOGIN_STATUS_OUT = 0;
constexpr int MPS_LOGIN_STATUS_LOGGING_IN = 1;
constexpr int MPS_LOGIN_STATUS_IN = 2;
constexpr int MPS_LOGIN_STATUS_REQUEST_SHOWN = 3;

constexpr int MPS_MAX_PLAYERS = 100;
constexpr int MPS_MAX_PLAYER_EVENTS = 10;
constexpr double MPS_KEEP_ALIVE_TIMEOUT = 35.0;   // the server is silent this long: log out, reconnect
constexpr double MPS_CONNECT_WAIT = 6.0;          // connection accepted, INIT_RESPONSE, LOGIN answer
constexpr double MPS_LIST_WAIT = 5.0;             // LIST_RESPONSE
constexpr double MPS_DETAILS_WAIT = 5.0;          // PLAYER_DETAILS after GET_PLAYER_DETAILS
constexpr double MPS_DETAILS_SCAN = 0.5;
constexpr double MPS_LIST_RETRY = 3.0;
constexpr uint16_t MPS_LOWEST_PORT = 1024;
constexpr int MPS_LOBBY_PEER_CONNECTIONS = 64;

// Game types (LobbyProtocol's _LobbyGameType): 1 Old, 2 Competitive, 3 Casual, 4 test, 10 Private, 11 Local.
// The name ("Competitive" or " (Competitive)"); empty for 4 and unknown types ("Invalid game type %d."
// logged with reportInvalid).
const char* MpSystem_GetGameTypeAsString(int type, bool inBrackets, bool reportInvalid);

// ================================================================================================
// Records
// ================================================================================================
// The local player, filled by the network session; not owned by MpSystem.
struct _MpSystemUserInfo
{
  uint8_t setup = 0;            // set by MpSystem::ControlSetup
  uint8_t gameType = 0;
  char loginProgramName[32] = "";
  float loginVersion = 0;
  char netProgramName[32] = "";
  char roomName[64] = "";
  // The lobby server address (16 chars) the owner keeps for this record: a copy of the player's
  // MpNetworkSettings::server_ip, not the profile itself, which the main thread owns. A login works on
  // its own copy; an address it found elsewhere is written here only after it logged in through it,
  // and TakeServerAddressChanged then tells the owner to store it in the profile and save.
  char* serverIp = nullptr;
  _MpSystemPlayerQuittingGameVars* quittingGame = nullptr;
  uint16_t userId = 0;
  char userName[64] = "";
  char countryCode[3] = "";
  char extraInfo[64] = "";
  uint8_t accountVerified = 0;
  uint16_t port = 0;
  int16_t minPlayers = 0, maxPlayers = 0;
  uint8_t notifyOnPlayerJoined = 0, notifyOnPlayerLeft = 0;
  uint16_t loadCount = 0;       // capped at LOBBY_MAX_LOAD_COUNT
  // The account's lobby ticket from the web service's sign-in (empty: none), sent at the end of the
  // login. A credential: kept in memory only, never written or logged.
  char ticket[LOBBY_MAX_TICKET + 1] = "";
};

// The extra info a game gives at login: "C", then " L" and its network play level at its game speed
// (0 Beginner .. 7 Champion) when it has a player. The level as a players-list entry keeps it: the
// level + 1, 0 when the text gives none or a bad one.
std::string MpSystemExtraInfoWithPlayLevel(int playLevel);
uint8_t MpSystemPlayLevelFromExtraInfo(const char* extraInfo);

// One player online.
struct _MpSystemPlayerList
{
  uint16_t tableId = 0;
  uint16_t userId = 0;
  char name[64] = "";
  char countryCode[3] = "";
  char extraInfo[64] = "";
  uint16_t level = 0;
  // The network play level the player's game gives in its extra info (MpSystemPlayLevelFromExtraInfo):
  // 1 Beginner .. 8 Champion, 0 when it gives none.
  uint8_t playLevel = 0;
  uint8_t accountVerified = 0;
  char shortExtra[16] = "";
  char platform = 0;
  uint8_t isOurself = 0;
  char netIp[16] = "";
  uint16_t netPort = 0;
  char externalIp[16] = "";
  char localPublicIp[16] = "";
  char lanIp[16] = "";
  uint16_t playerPort = 0;
  char stunIp[16] = "";
  uint16_t stunPort = 0;
  uint8_t status = 0;           // 0 not set, 1 free, 2 hosting, 3 joining or joined, 4 request shown
  uint8_t inLobby = 0;
  uint8_t detailsState = 0;     // 0 needed, 1 requested, 2 received
  double detailsDeadline = 0;
  MpNetGuid guid;
  MpNetSystemAddress internalAddress;
};

struct _MpSystemPlayerEvent
{
  char name[20] = "";
  char countryCode[3] = "";
  char platform = 0;
  uint8_t joined = 0;           // 1 joined, 0 left
};

// What the lobby overlay shows; written on the network thread, read and cleared on the main thread,
// always under the interface lock.
struct MpSystemNotifications
{
  uint8_t changed = 0;          // set by every setter but the set-up-done flag
  uint8_t initialRefresh = 0;
  uint8_t playersList = 0;
  uint8_t gamesList = 0;
  uint8_t gameDetails = 0;
  uint8_t listsReset = 0;
  uint8_t setupDone = 0;
  uint8_t exit = 0;
  uint8_t lobbyEvent = 0;
  int lobbyEventValue = 0;
  char statusText[512] = "";
  uint8_t statusTextChanged = 0;
  char headlineTitle[30] = "";
  char headlineText[30] = "";
  uint8_t headlineChanged = 0;
  _MpSystemPlayerEvent playerEvents[MPS_MAX_PLAYER_EVENTS];
  int numPlayerEvents = 0;
};

// The lobby as the overlay shows it beyond the players list: the login, the games list, the player's
// own game and the connection request. The network control thread publishes it after each of its
// ticks (PublishLobbyView); the main thread takes a copy under the interface lock (UiGetLobbyView), so
// it never reads the lobby games' own fields while the worker changes them. Each publication that
// differs from the last counts as a new version: a reader that copies once a frame copies only what
// changed (UiGetLobbyViewIfChanged).
struct MpSystemLobbyView
{
  bool sessionOk = false;
  bool haveUserInfo = false;
  uint16_t tableId = 0, userId = 0;
  int gameType = 0, minPlayers = 2, maxPlayers = 2;
  std::vector<_MpSystemLobbyGame> games;
  _MpSystemLobbyGame current;
  bool created = false, joined = false, starting = false;
  _MpSystemConnectionRequest request;
  bool operator==(const MpSystemLobbyView&) const = default;
};

// The object's time source: seconds (steady) and sleeps.
struct MpSystemClock
{
  std::function<double()> now;
  std::function<void(unsigned ms)> sleepMs;
};
// The steady clock of the machine and real sleeps.
MpSystemClock MpSystemRealClock();

// The callbacks the network control installs (an empty one is skipped).
struct MpSystemCallbacks
{
  void (*loggedInOrOut)(char out, void* user) = nullptr;  // 0 logged in, 1 logged out
  void* loggedInOrOutData = nullptr;
  void (*goToListScreen)(void* user) = nullptr;
  void* goToListScreenData = nullptr;
  void (*incomingChat)(const char* name, const char* text, void* user) = nullptr;
  void* incomingChatData = nullptr;
  void (*playSound)(_MpSystemSoundType sound, void* user) = nullptr;
  void* playSoundData = nullptr;
  void (*wakeUp)(void* user) = nullptr;
  void* wakeUpData = nullptr;
  _MpSystemConnectedGame* (*getConnectedGame)(char get, char release, char clear, void* user) = nullptr;
  void* getConnectedGameData = nullptr;
  void (*connectionComplete)(void* user) = nullptr;
  void* connectionCompleteData = nullptr;
};

// The punch-through client's lines into the log, with the object's name before them.
class MpSystemNPCDebugInterface : public MpNatPunchthroughDebugInterface
{
public:
  explicit MpSystemNPCDebugInterface(const char* name);
  void OnClientMessage(const char* text) override;

private:
  std::string m_prefix;
};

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
  uint8_t IsVersionTooOld() const { return m_versionTooOld; }
  uint8_t IsAsleep() const { return m_asleep; }
  uint8_t IsInLobbyScreen() const { return m_inLobbyScreen.load(); }
  double GetLastKeepAliveTime() const { return m_lastKeepAliveTime; }
  int GetLoginAttemptCounter() const { return m_loginAttempts; }
  double Now() const;
  char GetVerbosity() const { return m_verbosity; }
  const char* GetName() const { return m_name; }
  void SetInLobbyScreen(uint8_t inLobby);
  void UpdateLastKeepAliveTime();
  void PlaySound(_MpSystemSoundType sound);

  // ---- Interface notifications (network thread) ------------------------------------------------
  void SetHeadline(const char* title, const char* text);
  void SetHeadlineTitle(const char* title);
  void SetStatusText(const char* text);
  void FlagPlayersListChanged();
  void FlagGamesListChanged();
  void FlagGameDetailsChanged();
  void FlagLobbyEvent(int value);
  void FlagListsReset();
  void FlagExit();
  void AddPlayerEvent(const char* name, const char* country, char platform, uint8_t joined);

  // ---- Main thread (interface lock only) -------------------------------------------------------
  // A copy of the notifications; with clear, the flags, texts' changed flags and events are cleared.
  MpSystemNotifications UiGetNotifications(bool clear);
  std::vector<_MpSystemPlayerList> UiGetPlayers();
  std::string UiGetLastError();
  MpSystemLobbyView UiGetLobbyView();
  // The view when its version differs from *seen (which then becomes the current one); false and
  // nothing copied when the reader has it already. A reader starts with *seen 0 (never a version).
  bool UiGetLobbyViewIfChanged(uint64_t* seen, MpSystemLobbyView* out);
  // The network control thread's copy of the lobby for the main thread (see MpSystemLobbyView).
  void PublishLobbyView();
  int UiGetLoginStatus() const { return m_loginStatus.load(); }
  std::mutex& UiLock() { return m_uiLock; }

  // ---- News and the custom message of the last login (MpSystemNews.cpp) ------------------------
  // Read by the network control on the main thread once it saw the login's state change (the login
  // writes them before that change); taken and cleared under the interface lock.
  // The news text, handed over once (false when there is none).
  bool UiTakeNews(std::string* news);
  // The custom message's number and its three texts (text, title, link); false without one.
  bool UiGetCustomMessage(int* number, std::string texts[3]);
  void ClearNewsAndCustomMessage();

  // ---- Protocol --------------------------------------------------------------------------------
  bool SendMessageToPeer(MpBasePeer* peer, uint8_t* message, uint32_t length);
  bool SendMessageToServer(uint8_t* message, uint32_t length);
  bool SendMessageToServer(LobbyBytes message);
  bool SendMessageToIP(uint8_t* message, uint32_t length, const char* ip, uint16_t port);
  bool SendChatText(const char* text);
  bool ProcessIncomingChatTextMsg(const uint8_t* message, uint32_t length);

  // ---- Login and logout ------------------------------------------------------------------------
  bool ControlLoginUser(bool sendDetails);
  uint16_t LoginAtKorrinServer();
  signed char ConnectToKRServer(const MpBaseAddress* address, const char* label);
  bool GetLocalIPAddress(bool lanOnly);
  void Disconnect(bool disconnect, bool destroy);
  void Logout();
  void LogoutWithOptions(bool destroyPeer, bool silent);
  bool LogoutAtKorrinServer(bool disconnect, bool destroy);
  bool LogoutAtKorrinServer();
  void Reconnect();
  _MpSystemTickReturnValue ProcessLogoutMessage(bool logOutFirst, int code, const uint8_t* message, uint32_t length);
  const char* GetLastError() const { return m_lastError; }
  // The news and the custom message of the last login (custom number 0: none).
  const std::string& GetNews() const { return m_news; }
  int GetCustomMessageNumber() const { return m_customNumber; }
  const std::string& GetCustomText(int index) const { return m_custom[index >= 0 && index < 3 ? index : 0]; }
  // The address the last login used (after the fallbacks), and whether it differs from the one the
  // settings held (the caller saves the player's profile then).
  const char* GetServerAddress() const { return m_serverAddress; }
  bool TakeServerAddressChanged();

  // ---- Players list and tick -------------------------------------------------------------------
  uint8_t Tick();
  _MpSystemTickReturnValue DoMessagesTick();
  _MpSystemTickReturnValue TickProcessEvent(MpBaseEvent* event, uint8_t mayLogout);
  void TickProcessReturnValue(_MpSystemTickReturnValue result);
  void PlayerListTick();
  bool GetListOfPlayersOnline();
  _MpSystemTickReturnValue PlayerListProcessIncomingMessage(int code, const uint8_t* message, uint32_t length);
  bool ProcessIncomingKeepAliveMessage(const uint8_t* message, uint32_t length);
  bool SendPlayersDetails();
  bool SendPlayersDetailsMessageToServer(uint16_t tableId, uint16_t userId, const uint8_t* payload, uint16_t size);
  void SetAsleep(uint8_t asleep);
  void RequestListsRefresh(double seconds);
  int GetNumPlayersInList() const { return m_numPlayers; }
  void PlayerListReset();
  _MpSystemPlayerList* GetPlayerFromIDs(uint16_t tableId, uint16_t userId, int which, bool report);
  int GetPlayerNumberFromIDs(uint16_t tableId, uint16_t userId, int which, bool report);
  // The entry of a listed player's lobby peer, or -1.
  int GetPlayerNumberFromGuid(const MpNetGuid& guid) const;
  const _MpSystemPlayerList* GetPlayer(int index) const;
  std::string GetPlayerName(int index, int which);
  bool IsPlayerOurself(uint16_t tableId, uint16_t userId);
  void PlayerListPlayerUserExtraInfoSet(_MpSystemPlayerList* entry);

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
  MpNatPunchthroughClient* LobbyGetNatPunchthrough() const { return m_natPunchthrough; }
  MpSystemNPCDebugInterface* LobbyGetNatDebug() const { return m_natDebug; }
  MpBasePeer& GetLobbyPeer() { return m_lobbyPeer; }
  MpBasePeer& GetGamePeer() { return m_gamePeer; }
  EngMutex& GetMutex() { return m_mutex; }
  char GetLobbyLogFlag() const { return m_lobbyLog; }
  char GetLobbyOptionFlag() const { return m_lobbyOption; }
  const MpSystemCallbacks& GetCallbacks() const { return m_callbacks; }

private:
  void SetLastError(const char* text);
  void FreeTexts();
  void DropNatPunchthrough();
  bool WaitForMessage(int wanted, const char* label, double deadline, LobbyBytes* out);
  void Logf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void LogStep(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  bool StorePlayerRecord(_MpSystemPlayerList* entry, const KRsPlayerRecord& record);
  void KeepDetailsBeforeList(const KRsPlayerDetailsMsg& details);
  void ApplyDetailsKeptBeforeList();

  char m_name[32];
  char m_oldNetworkSystem;
  char m_verbosity;
  char m_lobbyLog, m_lobbyOption;
  MpSystemCallbacks m_callbacks;
  MpSystemClock m_clock;
  double m_connectionStateLogTime = 0;
  EngMutex m_mutex;                       // the peers (1 s)
  uint16_t m_tableId = 0;
  uint8_t m_loggedIn = 0;
  std::atomic<uint8_t> m_inLobbyScreen{0};  // also read by the main thread
  double m_lastKeepAliveTime = 0;
  LobbyBytes m_loginMessage;
  std::string m_news;
  int m_customNumber = 0;
  std::string m_custom[3];
  int m_loginAttempts = 0;
  uint8_t m_asleep = 0;

  std::mutex m_uiLock;                    // the notifications, the players list, the last error
  MpSystemNotifications m_notify;
  MpSystemLobbyView m_lobbyView;  // under m_uiLock
  uint64_t m_lobbyViewVersion = 1;  // under m_uiLock; one more each time the published view changes

  MpBasePeer m_lobbyPeer;
  MpBasePeer m_gamePeer;
  MpNetGuid m_serverGuid;
  MpNatPunchthroughClient* m_natPunchthrough = nullptr;
  MpSystemNPCDebugInterface* m_natDebug = nullptr;
  std::atomic<_MpSystemState> m_state{MPS_STATE_UNSET};
  uint16_t m_loginResult = 0;
  uint8_t m_playersListRequested = 0;
  double m_playersListRequestTime = 0;
  double m_nextDetailsScanTime = 0;
  // Players' details that came before the players list was in, or while it was awaited (the server's
  // echoes of our own among them): applied to the list as it comes, the latest per player.
  std::vector<KRsPlayerDetailsMsg> m_detailsBeforeList;
  _MpSystemTickReturnValue m_lastTickResult = MPS_TICK_NOTHING;
  MpSystemLobbyState m_lobby;
  _MpSystemPlayerList m_players[MPS_MAX_PLAYERS];
  int m_numPlayers = 0;
  char m_serverAddress[16] = "";          // the address this login uses
  uint8_t m_serverAddressChanged = 0;
  char m_scriptAnswer[1024] = "";
  _MpSystemUserInfo* m_userInfo = nullptr;
  std::atomic<int> m_loginStatus{0};
  char m_lastError[128] = "";
  uint8_t m_versionTooOld = 0;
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
