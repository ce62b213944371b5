// MpLobbyGames.h - lobby games, joining them and starting them: the lobby client's side of a match
// between players who meet in the lobby.
//
// `MpLobbyGames` holds the lobby variables of the lobby client (the games list, the current game, the
// join clients and their address search, the connection request, the NAT punch-through entries and the
// overlay's requests) and runs them on the network control thread. It works through the lobby client
// core, which owns the login, the lobby peer and the players list: the core implements
// `MpLobbyGamesOwner` and forwards to this object
//   - every tick: Tick() first (a true result means the start owns the tick: skip the rest of it);
//   - lobby codes 80 to 98 from its event routing: ProcessIncomingMessage();
//   - NAT punch-through results (identifiers 62 to 67): ProcessNatPTMessage();
//   - disconnection notices and lost connections (21, 22): ProcessDisconnect();
//   - a popup answer from the overlay: AnswerConnectionRequest(); the other requests: the Request*
//     setters (any thread).
//
// Sender checks made here whatever the core checks: messages of the server (games list, create result,
// games updated, PEER_JOIN, a host's LOBBY_JOIN_REQUEST) only from the server's identity; external
// messages only from players of the players list; START_GAME only from the host of the joined game.
// Hole-punch datagrams and connection attempts go only to unicast IPv4 addresses outside 0/8, 127/8
// (unless MpLobbySetLoopbackTargetsAllowed), 224/4 and 255.255.255.255.
//
// Starting hands the game over through the owner's GetConnectedGame (MpConnectedGame.h): get, fill,
// then release (success) or clear (failure, with the peer given back to the lobby slot first).
#pragma once

#include "LobbyProtocol.h"
#include "MpBase.h"
#include "MpConnectedGame.h"
#include "MpSounds.h"

#include <atomic>
#include <mutex>
#include <cstdint>
#include <string>
#include <vector>

class MpNatPunchthroughClient;
class MpNatPunchthroughDebugInterface;

// ================================================================================================
// Records

constexpr int MP_LOBBY_MAX_JOIN_CLIENTS = 16;
constexpr int MP_LOBBY_NUM_SEARCH_KINDS = 14;
constexpr uint16_t MP_NATPT_SERVER_PORT = 61122;

// Status of a game player.
enum _MpSystemLobbyGamePlayerStatus
{
  MP_GP_NONE = 0,
  MP_GP_HOST = 1,
  MP_GP_JOIN_INIT = 2,        // NAT traversal done or skipped: the join request is due
  MP_GP_CONNECTING_1 = 3,     // join requested, waiting for the connection (16 s)
  MP_GP_CONNECTING_2 = 4,
  MP_GP_REFUSED = 5,          // the searching side's handshake went through; answer awaited
  MP_GP_FAILED = 7,           // removed 3 s after its failure time
  MP_GP_CONNECTED = 8,
  MP_GP_NEW = 9,              // NAT traversal due
  MP_GP_NAT_PT = 10,          // NAT punch-through under way (16 s)
};

struct _MpSystemLobbyGamePlayer
{
  uint16_t tableId = 0;
  uint16_t userId = 0;
  int status = 0;
  int result = 0;          // KRsLobbyJoinResultValue of the last join step
  int connectionType = 0;  // address class that carried the connection (0 NatPT .. 5 STUN)
  double deadline = 0;
  double failureTime = 0;
  MpBasePeerID peerId;
  bool operator==(const _MpSystemLobbyGamePlayer&) const = default;
};

struct _MpSystemLobbyGame
{
  uint8_t hosted = 0;
  char name[32] = "";
  uint8_t kind = 0;
  int numPlayers = 0;
  _MpSystemLobbyGamePlayer players[LOBBY_MAX_GAME_PLAYERS];  // entry 0 is the host
  char hostAddress[16] = "";
  uint16_t hostPort = 0;
  bool operator==(const _MpSystemLobbyGame&) const = default;
};

// Address classes of a player (and the connection type of a join).
enum _MpLobbyAddressClass
{
  MP_ADDR_NATPT = 0,
  MP_ADDR_LAN = 1,
  MP_ADDR_LOCAL_PUBLIC = 2,
  MP_ADDR_EXTERNAL_PUBLIC = 3,
  MP_ADDR_NET = 4,
  MP_ADDR_STUN = 5,
  MP_ADDR_NUM = 6,
};

// A player's candidate addresses: a join client's copy, or one built from a players-list entry.
struct MpLobbyCandidates
{
  char address[MP_ADDR_NUM][16] = {};
  uint16_t port[MP_ADDR_NUM] = {};  // LAN, local public and external public hold the player port
  uint16_t netPort = 0;
  uint16_t stunPort = 0;
  uint16_t playerPort = 0;
};

struct _MpSystemLobbyJoinClient
{
  MpBasePeerID peerId;
  uint8_t kind = 0;   // 1 to 14, 0 when done
  uint8_t state = 0;  // 0 unset, 1 new, 2 choose, 3 connecting, 4 timed out, 5 connected, 6 next, 7 finished
  double deadline = 0;
  MpLobbyCandidates candidates;
  int connectionType = -1;
  uint8_t invited = 0;
  uint16_t tableId = 0, userId = 0;
  double nextPunch = 0;  // hole punching (B)
  MpNetSystemAddress attempt;  // the address of the connection attempt under way
  // The handshake once connected: JOIN_CONNECT_1 with this side's proof goes when the join's secret is
  // known, again each second until the other side's proof comes back (answered), until the deadline.
  double nextHello = 0;
  bool answered = false;
};

struct _MpSystemConnectionRequest
{
  uint8_t type = 0;  // 0 none, 1 invitation to this player, 2 join request to this host
  char name[64] = "";
  char country[4] = "";
  char platform = 0;
  int joinClient = -1;
  MpBasePeerID peerId;
  uint16_t tableId = 0, userId = 0;
  double deadline = 0;
  bool operator==(const _MpSystemConnectionRequest&) const = default;
};

// The join's secret the lobby server gave for the join with one player (its PEER_JOIN).
struct MpLobbyJoinSecretEntry
{
  uint16_t tableId = 0, userId = 0;
  LobbyJoinSecret secret{};
};

// A connection whose handshake proved the join's secret of that listed player: only such a connection
// speaks for the player in the join's later steps.
struct MpLobbyProvenPeer
{
  MpNetGuid guid;
  uint16_t tableId = 0, userId = 0;
};

struct MpLobbyNatPTEntry
{
  MpNetGuid guid;
  MpNetSystemAddress address;
};

// ================================================================================================
// Addresses (free functions: the join search and the hole punching use them, tests check them)

// The IPv4 text rule of the lobby: port above 0, not "0.0.0.0", 7 characters or more, no leading or
// trailing dot, digits and exactly three dots, four parts of at most 255.
bool MpSystemIsValidIPv4Address(const char* text, uint16_t port);
// Whether datagrams and connection attempts may go there: a valid address (above) that is unicast and
// outside 0/8, 127/8 (allowed only by the switch below, for loopback tests), 224/4 and
// 255.255.255.255.
bool MpLobbyIsTargetAllowed(const char* text, uint16_t port);
void MpLobbySetLoopbackTargetsAllowed(bool allowed);

// The candidates of a players-list entry.
struct MpLobbyPlayerView;
MpLobbyCandidates MpLobbyCandidatesFromPlayer(const MpLobbyPlayerView& player);
// Search kind 2..14: its name as logged, address class and port of the candidates; false for another
// kind. Kind 1 (NatPT) is looked up among the punch-through entries by the caller.
bool MpLobbySearchKind(int kind, const MpLobbyCandidates& c, const char** name, int* addressClass, const char** address,
                       uint16_t* port);
// The address class of a search kind 1..14 (the connection type a join through it gets); -1 for others.
int MpLobbySearchKindClass(int kind);
// Whether an earlier kind (2 and up) gives the same address and port as this one.
bool MpLobbySearchKindIsDuplicate(int kind, const MpLobbyCandidates& c);
// The targets of a hole-punching burst answering a PEER_JOIN (addresses cleaned of repeats, ports A/B/C),
// in sending order, each allowed by MpLobbyIsTargetAllowed. asSources: the addresses the other side may
// connect from instead, which take a loopback address too (nothing is punched at it, but a peer on the
// same machine comes from it).
std::vector<MpNetSystemAddress> MpLobbyPeerJoinTargets(const KRsPeerJoinMsg& peerJoin, bool asSources = false);

// What strangers may cost the lobby peer, whose port is the game's: anyone may reach it once a join
// request opened the host's router, but only the sides of a join the lobby relayed may connect, one
// handshake at a time from an address, and until a connection proves the join's secret (MpNetPeer::Admit)
// its datagrams, messages and bytes a second are few and its time is short. The game's lobby traffic and
// ticks go on whatever arrives there.
MpNetLimits MpLobbyGamePortLimits();
// How long the addresses of a PEER_JOIN may connect to the lobby peer after it came (milliseconds).
constexpr uint32_t MP_LOBBY_EXPECT_MS = 60000;

// Hole-punching datagrams travel as raw datagrams with this prefix, so that the receiving peer knows
// them from ENet's traffic: "ZVLJ" and the lobby message (LOBBY_JOIN_FORWARD_V6, 10 bytes).
std::vector<uint8_t> MpLobbyMakePunchDatagram(LobbySpan message);

// What the joiner is told when its join request comes back refused (a LOBBY_JOIN_* result), and when no
// way through the routers reached the host (the host's game port, 0 when unknown).
const char* MpLobbyJoinRefusedText(int result);
std::string MpLobbyNoConnectionText(const char* host, uint16_t port);
// Whether a player's router changes the outside port of the game's port for every address it sends to
// (symmetric NAT): the game's port came out towards the STUN server on another port than towards the
// lobby server, from the same outside address. No punched hole reaches such a router's player.
bool MpLobbyRouterChangesPorts(const MpLobbyPlayerView& player);
// What each side of a join is told when no connection was made and this side's router (ours), the other
// player's (theirs) or both change ports for every address; other names the other player.
std::string MpLobbyPortsChangeText(const char* other, bool ours, bool theirs);

// The name of an external message type ("(unknown external message)" for others).
const char* MpSystemLobbyGetStringForExtMsgType(int type);

// ================================================================================================
// The owner: what the lobby client core gives the lobby games

// One entry of the owner's players list as the lobby games read it: the texts point into the owner's
// entry and are valid until its next players-list change (the lobby games read them at once).
struct MpLobbyPlayerView
{
  uint16_t tableId = 0, userId = 0;
  MpNetGuid guid;              // the player's lobby peer as the server saw it
  bool isOurself = false;
  const char* name = "";
  const char* country = "";    // at most 3 characters, not always terminated inside them
  char platform = 0;
  uint16_t level = 0;
  const char* lanIp = "";
  const char* localPublicIp = "";
  const char* externalIp = "";
  const char* netIp = "";
  const char* stunIp = "";
  uint16_t playerPort = 0, netPort = 0, stunPort = 0;
  MpNetSystemAddress internal;
};

class MpLobbyGamesOwner
{
public:
  virtual ~MpLobbyGamesOwner() = default;
  virtual double LobbyNow() = 0;                       // engine time, seconds
  virtual const char* LobbyName() = 0;                 // log prefix
  virtual bool LobbyHasUserInfo() = 0;
  virtual bool LobbyIsLoggedIn() = 0;
  virtual int LobbyState() = 0;                        // 0 = IDLE
  virtual uint16_t LobbyOwnTableId() = 0;
  virtual uint16_t LobbyOwnUserId() = 0;
  virtual int LobbyMinPlayers() = 0;
  virtual int LobbyMaxPlayers() = 0;
  virtual MpBasePeer* LobbyPeerSlot() = 0;             // the lobby peer (owned by the core)
  virtual MpBasePeer* LobbyGamePeerSlot() = 0;         // the unsafe copy while a start runs
  virtual bool LobbyIsServer(const MpNetGuid& guid) = 0;
  virtual MpNetSystemAddress LobbyServerAddress() = 0;
  virtual bool LobbySendToServer(const LobbyBytes& message) = 0;
  virtual int LobbyNumPlayers() = 0;
  virtual MpLobbyPlayerView LobbyPlayer(int index) = 0;
  virtual MpNatPunchthroughClient* LobbyNatClient() = 0;
  virtual MpNatPunchthroughDebugInterface* LobbyNatDebug() = 0;
  virtual int LobbyLoginStatus() = 0;
  virtual void LobbySetLoginStatus(int status) = 0;
  virtual void LobbySendPlayersDetails() = 0;
  virtual void LobbyPlaySound(_MpSystemSoundType sound) = 0;
  virtual void LobbyFlagEvent(int value) = 0;            // the lobby event of the overlay (0, 1)
  virtual void LobbyFlagGamesListChanged() = 0;
  // Flags the change for the overlay and, while this player hosts, calls SendGameDetailsToAllClients.
  virtual void LobbyFlagGameDetailsChanged() = 0;
  virtual void LobbySetStatusText(const char* text) = 0;
  virtual void LobbyFlagPlayersListChanged() = 0;
  virtual void LobbyGoToListScreen() = 0;
  virtual void LobbyWakeUp() = 0;
  // Get, release or clear (MpConnectedGame.h).
  virtual _MpSystemConnectedGame* LobbyGetConnectedGame(_MpConnectedGameOp op) = 0;
  virtual void LobbyConnectionComplete() = 0;
  // A KEEP_ALIVE that arrived while the host waits for its guests (code 116 message, as received).
  virtual void LobbyAnswerKeepAlive(const uint8_t* message, uint32_t length) = 0;
  // The login ends without touching the peer (silent, no destroy).
  virtual void LobbyLogoutKeepingPeer() = 0;
};

// ================================================================================================
// The lobby games

class MpLobbyGames
{
public:
  explicit MpLobbyGames(MpLobbyGamesOwner* owner);
  ~MpLobbyGames();

  // --- hooks of the core
  // The lobby tick; true while a start owns the tick (the core's tick then ends).
  bool Tick();
  // Lobby codes 80..98 (message as received, code first, the +100 removed). False when not taken.
  bool ProcessIncomingMessage(const MpNetGuid& sender, const uint8_t* message, uint32_t length);
  void ProcessNatPTMessage(const MpNetPacket& packet);
  bool ProcessDisconnect(const MpNetGuid& guid);
  // Zeroes everything (login, logout) after disconnecting the game's peers with that result.
  void CleanUp(int result);
  void ResetVars();

  // --- requests of the overlay (any thread)
  void RequestGamesList(double at);
  void RequestCreate();
  void RequestJoin(int gamesListIndex);
  // The host invites these players (players-list indexes, at most 100).
  void RequestInvite(const std::vector<int>& playersListIndexes);
  void RequestStart();
  void RequestEnd();
  void AnswerConnectionRequest(bool accept, bool automatic);
  bool IsRequestOn() const { return m_request.type != 0; }
  // A games-list update is due or under way (the list is emptied when it is asked for).
  bool IsGamesListRequestOn() const { return m_reqGamesList != 0; }

  // --- operations (network control thread)
  bool GetGamesListFromKrServer();
  bool CreateNewGame(const char* name);
  bool JoinGame(int gamesListIndex);
  bool EndGameCB();
  bool InvitePlayersCB();
  bool StartGameCB();
  // Called by the network control once the pre-game control took the released record (ok) or could
  // not (not ok: pass the record, whose peer then goes back to the lobby slot before the game ends).
  // On ok the lobby login ends without touching the peer, which lives on in the record.
  void GameHasStarted(bool ok, _MpSystemConnectedGame* record = nullptr);
  bool IsFreeToJoin(bool log);
  bool CanAcceptJoin();
  void ClearCurrentGame();
  void RequestGameDetails(bool later);
  bool CheckGameCompactMessageOk(const KRsLobbyGame& game, bool strict);
  bool SendGameDetailsToAllClients();
  // Clears the request, removes the join clients and disconnects the game's peers.
  void DisconnectGamePlayers(int result);
  // Zeroes the connection request; login status 3 becomes 2 and the player's details are sent.
  void ClearConnectionRequest();

  // --- state for the overlay and tests (network control thread, or under the owner's lock)
  const std::vector<_MpSystemLobbyGame>& GamesList() const { return m_games; }
  const _MpSystemLobbyGame& CurrentGame() const { return m_game; }
  bool Created() const { return m_created; }
  bool Joined() const { return m_joined; }
  bool Starting() const { return m_starting; }
  const _MpSystemConnectionRequest& ConnectionRequest() const { return m_request; }
  int NumJoinClients() const { return m_numJoinClients; }
  const _MpSystemLobbyJoinClient& JoinClient(int i) const { return m_joinClients[i]; }
  const std::vector<MpLobbyNatPTEntry>& NatPTEntries() const { return m_natEntries; }
  int PunchDatagramsSent() const { return m_punchesSent; }
  // Host's wait for its guests: seconds (tests shorten it).
  void SetStartWaitSeconds(double seconds) { m_startWait = seconds; }

private:
  // games (MpLobbyGames.cpp)
  void ProcessGamesList(const uint8_t* m, uint32_t len);
  void ProcessCreateGameResult(const uint8_t* m, uint32_t len);
  bool CheckCurrentGameStillOk();
  bool TellKrServerOurGameHasBeenUpdated();
  bool SendGameDetailsToClient(int playerIndex);
  void ProcessIncomingGameDetails(const uint8_t* m, uint32_t len);
  bool SendExternal(const MpBasePeerID& to, uint8_t type, LobbySpan payload = {});
  void FlagGameDetailsChanged();
  int FindPlayer(uint16_t tableId, uint16_t userId, bool lastMatch = false);
  // The joiner's status line after every way to the host failed: why, and what the host can do.
  // No connection to the other side of a join (table and user id): this side's player is told why,
  // the routers that change ports for every address when either side's does. joining: we asked to join
  // (the host's port to forward is named).
  void TellNoConnection(uint16_t tableId, uint16_t userId, bool joining = true);
  // The same for a player named other whose router does (theirs) or does not change ports; port: the
  // host's game port to forward when we joined (0: unknown).
  void TellNoConnectionTo(const char* other, bool theirs, uint16_t port, bool joining);
  int FindPlayerByGuid(const MpNetGuid& guid);
  bool IsOurself(uint16_t tableId, uint16_t userId);
  int GamePlayerIndex(uint16_t tableId, uint16_t userId);
  int OurGamePlayerIndex();
  bool Ready(const char* fn);
  // joining (MpLobbyGamesJoin.cpp)
  bool JoinTick1();
  bool JoinTick2();
  bool ProcessJoinRequest(const KRsLobbyJoinRequestMsg& msg, bool internal);
  void ProcessJoinResult(const KRsLobbyJoinResultMsg& msg);
  void ProcessPeerJoin(const KRsPeerJoinMsg& msg);
  void ProcessExternal(const MpNetGuid& sender, const uint8_t* m, uint32_t len);
  bool DoAcceptOrRejectCurrentConnectionRequest();
  bool UpdatePlayerAfterJoinResponse(bool accept, bool automatic, int joinClient);
  void OpenConnectionRequest(uint8_t type, const MpLobbyPlayerView& who, int joinClient, const MpBasePeerID& peerId);
  void RemoveJoinClient(int i, int result);
  void SetGamePlayerFailed(int gp, int result);
  void RemoveGamePlayer(int gp);
  void SendJoinForwards(uint16_t targetTableId, uint16_t targetUserId, const MpLobbyCandidates* targets, bool toServer);
  bool AddNatPTEntry(const MpNetGuid& guid, const MpNetSystemAddress& address);
  MpNetSystemAddress GetNatPTAddress(const MpNetGuid& guid) const;
  bool SendJoinResultToPeer(const MpBasePeerID& to, uint16_t toTable, uint16_t toUser, int result);
  // The join handshake's proofs (MpLobbyGamesJoin.cpp, 6).
  void KeepJoinSecret(uint16_t tableId, uint16_t userId, const LobbyJoinSecret& secret);
  const LobbyJoinSecret* JoinSecretOf(uint16_t tableId, uint16_t userId) const;
  // JOIN_CONNECT_1 or _2 with this side's proof to that player's connection; false without the secret.
  bool SendJoinHello(const MpBasePeerID& to, uint16_t tableId, uint16_t userId, uint8_t type);
  bool CheckJoinHello(const MpNetGuid& sender, const KRsExternalMsg& ext);
  bool IsProven(const MpNetGuid& guid, uint16_t tableId, uint16_t userId) const;
  void ForgetProven(const MpNetGuid& guid);
  uint64_t OwnIdentity();
  // starting (MpLobbyGamesStart.cpp)
  bool StartGameRK(_MpSystemConnectedGame* record);
  void ClearConnectedGame(_MpSystemConnectedGame* record);

  MpLobbyGamesOwner* m_owner;
  std::vector<_MpSystemLobbyGame> m_games;
  char m_creatingName[32] = "";
  // Created and joined are also read by the main thread (the Sleep button): atomic.
  std::atomic<bool> m_created{false}, m_joined{false};
  bool m_starting = false;
  bool m_detailsRequest = false;
  double m_detailsTime = 0;
  _MpSystemLobbyGame m_game;
  _MpSystemLobbyJoinClient m_joinClients[MP_LOBBY_MAX_JOIN_CLIENTS];
  int m_numJoinClients = 0;
  _MpSystemConnectionRequest m_request;
  std::vector<MpLobbyNatPTEntry> m_natEntries;
  std::vector<MpLobbyJoinSecretEntry> m_joinSecrets;  // the last few joins' (a login's)
  std::vector<MpLobbyProvenPeer> m_proven;
  // Requests: set by the overlay's thread, cleared here before acting.
  std::atomic<uint8_t> m_reqGamesList{0}, m_reqCreate{0}, m_reqJoin{0}, m_reqStart{0}, m_reqEnd{0}, m_reqAnswer{0};
  std::atomic<double> m_reqGamesListTime{0};
  std::atomic<int> m_reqJoinIndex{0};
  std::atomic<uint8_t> m_answerAccept{0}, m_answerAutomatic{0};
  std::atomic<uint8_t> m_reqInvite{0};
  std::mutex m_inviteLock;           // the invite list, written by the overlay's thread
  std::vector<int> m_inviteList;
  // Timers.
  double m_nextPunchC = 0, m_nextPunchA = 0, m_peerJoinTimerStarted = 0;
  bool m_peerJoinTimerOn = false;
  double m_nextNatLog = 0, m_nextPeerJoinLog = 0, m_nextJoinInitLog = 0;
  // The host's watch of a player's join search, seen in its PEER_JOINs: when they stop and no join
  // request came, no way through the routers was found, and the host's player is told why.
  struct JoinSearchWatch
  {
    uint16_t tableId = 0, userId = 0;
    double lastPeerJoin = 0;
    bool on = false;
    bool found = false;            // its join request came: later PEER_JOINs of the same search are no news
    char name[20] = "";            // the searching player, as the list had it (it may leave before the end)
    bool routerChangesPorts = false;
  };
  JoinSearchWatch m_searchWatch;
  void WatchJoinSearchTick(double now);
  int m_punchesSent = 0;
  double m_startWait = 15.0;
};
