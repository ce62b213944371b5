// MpSystemRecords.h - the lobby client's settings, values and records, shared by MpSystem and its
// parts (the login, the players list, the chat, the news).
#pragma once

#include "EngSettings.h"
#include "LobbyProtocol.h"
#include "MpBase.h"
#include "MpNatPunchthrough.h"
#include "MpSoundTypes.h"
#include "MpSystemLobby.h"

#include <cstdint>
#include <functional>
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
  char ticket[LOBBY_TICKET_MAX + 1] = "";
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

// The object's time source: seconds (steady) and sleeps, and whether its owner has stopped it (a wait
// then ends at once, and a login under way is abandoned rather than failed; none: never stopped).
struct MpSystemClock
{
  std::function<double()> now;
  std::function<void(unsigned ms)> sleepMs;
  std::function<bool()> stopped;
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

