// MpLobbyGames.cpp - lobby games: the games list, the current game, the lobby tick, game details, and
// the addresses the join search and the hole punching may use (see MpLobbyGames.h). Joining is in
// MpLobbyGamesJoin.cpp, starting in MpLobbyGamesStart.cpp.
//
// Index
//   1. Addresses and search kinds
//   2. Construction, resets, requests
//   3. The lobby tick
//   4. Games list, create, end, update
//   5. Game details
//   6. Lookups and sending
#include "MpLobbyGames.h"

#include "EngDebug.h"
#include "MpNatPunchthrough.h"
#include "MpNetWire.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <cstring>

// Uses m_owner, so it works only inside the members of MpLobbyGames, and fmt must be a string
// literal because it is joined to the prefix.
#define LOBBY_LOG(fmt, ...) DebugInfo("%s:Lobby > " fmt, m_owner->LobbyName(), ##__VA_ARGS__)

namespace
{
// One switch for the whole process, off until MpLobbySetLoopbackTargetsAllowed turns it on;
// atomic, so it can be changed from another thread than the one testing addresses.
std::atomic<bool> g_loopbackAllowed{false};

void CopyText(char* dst, size_t size, const std::string& src)
{
  // Cuts a text that is too long at size - 1 characters and always ends it with a zero.
  snprintf(dst, size, "%s", src.c_str());
}
}  // namespace

// ================================================================================================
// 1. Addresses and search kinds

bool MpSystemIsValidIPv4Address(const char* text, uint16_t port)
{
  if (!text || port == 0 || strcmp(text, "0.0.0.0") == 0)
    return false;
  const size_t n = strlen(text);
  if (n < 7 || n > 15 || text[0] == '.' || text[n - 1] == '.')
    return false;
  int dots = 0;
  for (size_t i = 0; i < n; ++i)
  {
    if (text[i] == '.')
      ++dots;
    else if (text[i] < '0' || text[i] > '9')
      return false;
  }
  int a, b, c, d;
  // Only digits and dots get this far, so no number can be negative. "1..2.34" has three dots but
  // fails, as sscanf stops at the second one. The length limit leaves at most 9 digits to one
  // number, which fits an int.
  return dots == 3 && sscanf(text, "%d.%d.%d.%d", &a, &b, &c, &d) == 4 && a <= 255 && b <= 255 && c <= 255 &&
         d <= 255;
}

bool MpLobbyIsTargetAllowed(const char* text, uint16_t port)
{
  if (!MpSystemIsValidIPv4Address(text, port))
    return false;
  in_addr a;
  if (inet_pton(AF_INET, text, &a) != 1)
    return false;
  // Brought into host byte order first, so that the shift yields the first number of the address
  // on every machine.
  const uint32_t ip = ntohl(a.s_addr);
  const uint32_t first = ip >> 24;
  if (first == 127)
    return g_loopbackAllowed.load();
  // This network (0/8), multicast (224/4) and the broadcast address: a peer's socket may broadcast, so a
  // listed "address" must never turn the join into traffic for many hosts.
  return first != 0 && first < 224;
}

void MpLobbySetLoopbackTargetsAllowed(bool allowed) { g_loopbackAllowed.store(allowed); }

MpLobbyCandidates MpLobbyCandidatesFromPlayer(const MpLobbyPlayerView& p)
{
  MpLobbyCandidates c;
  // The position in this array is the address class, so the order has to agree with the MP_ADDR_
  // values. Position 0 has no address text, and the loop starts at 1.
  const char* const texts[MP_ADDR_NUM] = {"", p.lanIp, p.localPublicIp, p.externalIp, p.netIp, p.stunIp};
  for (int i = 1; i < MP_ADDR_NUM; ++i)
    snprintf(c.address[i], sizeof(c.address[i]), "%s", texts[i] ? texts[i] : "");
  // The port that belongs to each class by itself. The three general ports are stored as well,
  // because the search kinds combine addresses with ports of other classes.
  c.port[MP_ADDR_LAN] = c.port[MP_ADDR_LOCAL_PUBLIC] = c.port[MP_ADDR_EXTERNAL_PUBLIC] = p.playerPort;
  c.port[MP_ADDR_NET] = p.netPort;
  c.port[MP_ADDR_STUN] = p.stunPort;
  c.netPort = p.netPort;
  c.stunPort = p.stunPort;
  c.playerPort = p.playerPort;
  return c;
}

namespace
{
// The search kinds 2 to 14: name, address class, and which port (P player, N net, S STUN).
struct SearchKind
{
  const char* name;
  int addressClass;
  char port;
};
// The position is the kind's number, so a row inserted in the middle renumbers those after it. The
// A rows pair an address with its own port, B and C with the other ports. Order matters also for
// MpLobbySearchKindIsDuplicate, which keeps the earliest of equal targets.
constexpr SearchKind kKinds[MP_LOBBY_NUM_SEARCH_KINDS + 1] = {
  {"", 0, 0},
  {"NatPT", MP_ADDR_NATPT, 0},
  {"LAN", MP_ADDR_LAN, 'P'},
  {"LPub A", MP_ADDR_LOCAL_PUBLIC, 'P'},
  {"EPub A", MP_ADDR_EXTERNAL_PUBLIC, 'P'},
  {"Net A", MP_ADDR_NET, 'N'},
  {"Stun A", MP_ADDR_STUN, 'S'},
  {"LPub B", MP_ADDR_LOCAL_PUBLIC, 'N'},
  {"EPub B", MP_ADDR_EXTERNAL_PUBLIC, 'N'},
  {"Net B", MP_ADDR_NET, 'P'},
  {"Stun B", MP_ADDR_STUN, 'N'},
  {"LPub C", MP_ADDR_LOCAL_PUBLIC, 'S'},
  {"EPub C", MP_ADDR_EXTERNAL_PUBLIC, 'S'},
  {"Net C", MP_ADDR_NET, 'S'},
  {"Stun C", MP_ADDR_STUN, 'P'},
};
}  // namespace

// Turns a kind into a concrete target. Kind 8, "EPub B", gives the external address with the net
// port. The returned address points into c, so c must live as long as it is used.
bool MpLobbySearchKind(int kind, const MpLobbyCandidates& c, const char** name, int* addressClass,
                       const char** address, uint16_t* port)
{
  // Kind 1 is refused along with numbers out of range, because it has no port letter and so no
  // target to return; the outputs stay unset then.
  if (kind < 2 || kind > MP_LOBBY_NUM_SEARCH_KINDS)
    return false;
  const SearchKind& k = kKinds[kind];
  *name = k.name;
  *addressClass = k.addressClass;
  *address = c.address[k.addressClass];
  *port = k.port == 'P' ? c.playerPort : k.port == 'N' ? c.netPort : c.stunPort;
  return true;
}

int MpLobbySearchKindClass(int kind)
{
  // Starts at 1, unlike MpLobbySearchKind, since the class of kind 1 is known even though it has
  // no target.
  return kind >= 1 && kind <= MP_LOBBY_NUM_SEARCH_KINDS ? kKinds[kind].addressClass : -1;
}

// Tells whether an earlier kind already leads to the same address and port. If playerPort and
// netPort are both 6112, kind 7 repeats kind 3; kind 3 itself is not a duplicate, so the target is
// still tried once.
bool MpLobbySearchKindIsDuplicate(int kind, const MpLobbyCandidates& c)
{
  const char *name, *address;
  int cls;
  uint16_t port;
  if (!MpLobbySearchKind(kind, c, &name, &cls, &address, &port))
    return false;
  for (int earlier = 2; earlier < kind; ++earlier)
  {
    const char* a;
    uint16_t p;
    // The result needs no test, as every number from 2 up to a valid kind is valid. name and cls
    // are overwritten, but the address and port under test are kept in variables of their own.
    MpLobbySearchKind(earlier, c, &name, &cls, &a, &p);
    if (p == port && strcmp(a, address) == 0)
      return true;
  }
  return false;
}

// Limits for peers on the game port before they have proven themselves. The 30000 ms leave 14 s of
// room over the longest join of 16 s; whoever lengthens the join's steps must raise it too.
MpNetLimits MpLobbyGamePortLimits()
{
  MpNetLimits l;
  l.expectedOnly = true;
  l.strangersPerAddress = 1;
  // A join's handshake, hole punching and external messages before the proof are a few dozen datagrams
  // and a handful of small messages a second.
  l.strangerDatagramsPerSecond = 200;
  l.strangerMessagesPerSecond = 20;
  l.strangerBytesPerSecond = 8192;
  // A join's steps take 16 s at most (the address search, then the connection).
  l.strangerMs = 30000;
  return l;
}

std::vector<MpNetSystemAddress> MpLobbyPeerJoinTargets(const KRsPeerJoinMsg& m, bool asSources)
{
  // Addresses cleaned of repeats, as the join's bursts send them.
  std::string epub = m.externalIp == m.netIp ? "" : m.externalIp;
  // A repeated address becomes an empty text, which the address test below refuses, so each public
  // address is used under one name only.
  std::string lpub = (m.localPublicIp == m.netIp || m.localPublicIp == m.externalIp) ? "" : m.localPublicIp;
  std::string stun =
    (m.stunIp == m.netIp || m.stunIp == m.externalIp || m.stunIp == m.localPublicIp) ? "" : m.stunIp;
  // The LAN address is a second try of the server's choosing (both sides behind one public address);
  // one that is not a private address is never punched at, whoever sent it.
  const std::string lan = LobbyIsPrivateAddress(m.lanIp) ? m.lanIp : "";
  const uint16_t a = m.playerPort;
  // Repeated ports become 0 and are skipped below. With player port 6112, net port 6112 and STUN
  // port 7000, a is 6112, b is 0 and c is 7000, so all pairs with b fall away.
  const uint16_t b = m.netPort != a ? m.netPort : 0;
  const uint16_t c = (m.stunPort != a && m.stunPort != b) ? m.stunPort : 0;
  // The order is the order of the result. The LAN address is used with the player port only, and
  // the net and STUN addresses begin with the port seen together with them.
  const std::pair<const std::string*, uint16_t> order[] = {
    {&lan, a}, {&epub, a}, {&epub, b}, {&epub, c}, {&lpub, a}, {&lpub, b}, {&lpub, c},
    {&m.netIp, b}, {&m.netIp, a}, {&m.netIp, c}, {&stun, c}, {&stun, b}, {&stun, a},
  };
  std::vector<MpNetSystemAddress> out;
  for (const auto& [ip, port] : order)
  {
    MpNetSystemAddress sa;
    // With asSources, a 127 address is let through even while the loopback switch is off. Without
    // it the same address needs the switch.
    const bool allowed = MpLobbyIsTargetAllowed(ip->c_str(), port) ||
                         (asSources && ip->rfind("127.", 0) == 0 && MpSystemIsValidIPv4Address(ip->c_str(), port));
    if (port && allowed && MpNetAddressFromText(ip->c_str(), port, &sa))
      out.push_back(sa);
  }
  return out;
}

std::vector<uint8_t> MpLobbyMakePunchDatagram(LobbySpan message)
{
  std::vector<uint8_t> d(MP_WIRE_LOBBY_PUNCH_MAGIC, MP_WIRE_LOBBY_PUNCH_MAGIC + 4);
  d.insert(d.end(), message.begin(), message.end());
  // The limit counts the four leading magic bytes. A longer message is cut at its end and not
  // refused.
  if (d.size() > MP_WIRE_LOBBY_PUNCH_MAX_SIZE)
    d.resize(MP_WIRE_LOBBY_PUNCH_MAX_SIZE);
  return d;
}

const char* MpSystemLobbyGetStringForExtMsgType(int type)
{
  static const char* const kNames[] = {"JOIN_CONNECT_1", "JOIN_CONNECT_2",    "JOIN_CONNECT_3",
                                       "JOIN_CONNECT_INVITE", "JOIN_CONNECT_BUSY", "WANT_GAME_DETAILS",
                                       "GAME_DETAILS",   "START_GAME",        "MP_GAME_MSG"};
  // The types start at 1 and the array at 0, so the names must stay in the order of the type
  // numbers.
  if (type >= 1 && type <= 9)
    return kNames[type - 1];
  DebugError(ENG_FN, "Unknown External Message <%d>", type);
  return "(unknown external message)";
}

// ================================================================================================
// 2. Construction, resets, requests

MpLobbyGames::MpLobbyGames(MpLobbyGamesOwner* owner) : m_owner(owner) { ResetVars(); }

// Disconnects nobody and sends nothing; a game still running has to be ended with CleanUp or
// EndGameCB before.
MpLobbyGames::~MpLobbyGames() = default;

// Forgets the game, the join clients and all pending requests, but neither the punched addresses
// nor the join secrets and proofs; CleanUp adds those. The constructor calls it, and its log line
// asks the owner for its name, so the owner must be able to answer that already.
void MpLobbyGames::ResetVars()
{
  m_games.clear();
  m_creatingName[0] = 0;
  m_created = m_joined = m_starting = false;
  m_detailsRequest = false;
  m_detailsTime = 0;
  m_game = _MpSystemLobbyGame();
  for (auto& jc : m_joinClients)
    jc = _MpSystemLobbyJoinClient();
  m_numJoinClients = 0;
  // Requests not yet taken by Tick are dropped too, so a start or invite meant for the old game
  // cannot act on the next one.
  m_reqGamesList = m_reqCreate = m_reqJoin = m_reqStart = m_reqEnd = m_reqAnswer = m_reqInvite = 0;
  m_nextPunchC = m_nextPunchA = 0;
  m_peerJoinTimerOn = false;
  m_searchWatch = JoinSearchWatch();
  LOBBY_LOG("Vars reset.");
}

void MpLobbyGames::CleanUp(int result)
{
  // Has to come first: ResetVars erases the game record that says who is connected.
  DisconnectGamePlayers(result);
  ResetVars();
  m_natEntries.clear();
  m_joinSecrets.clear();
  m_proven.clear();
}

void MpLobbyGames::RequestGamesList(double at)
{
  // The time is stored before the flag, because Tick looks at the flag first and then trusts the
  // time.
  m_reqGamesListTime = at;
  m_reqGamesList = 1;
}
void MpLobbyGames::RequestCreate()
{
  LOBBY_LOG("Create game requested (state %d).", m_owner->LobbyState());
  m_reqCreate = 1;
}
void MpLobbyGames::RequestJoin(int index)
{
  // Stored before the flag for the same reason: once the flag is up, Tick may use the index.
  m_reqJoinIndex = index;
  m_reqJoin = 1;
}
void MpLobbyGames::RequestInvite(const std::vector<int>& indexes)
{
  {
    std::lock_guard<std::mutex> guard(m_inviteLock);
    // Replaces an earlier list that was not yet taken and keeps at most the first 100 indexes. The
    // lock is needed because InvitePlayersCB swaps this vector out.
    m_inviteList.assign(indexes.begin(), indexes.begin() + std::min<size_t>(indexes.size(), 100));
  }
  m_reqInvite = 1;
}
void MpLobbyGames::RequestStart() { m_reqStart = 1; }
void MpLobbyGames::RequestEnd() { m_reqEnd = 1; }
void MpLobbyGames::AnswerConnectionRequest(bool accept, bool automatic)
{
  // Both values must be in place before m_reqAnswer is raised, since the flag is what makes Tick
  // act on them.
  m_answerAccept = accept;
  m_answerAutomatic = automatic;
  m_reqAnswer = 1;
}

void MpLobbyGames::RequestGameDetails(bool later)
{
  m_detailsRequest = true;
  // With later the request waits one second; otherwise it is due at the next tick that gets that
  // far. A new call replaces the time of a pending one.
  m_detailsTime = m_owner->LobbyNow() + (later ? 1.0 : 0.0);
}

// ================================================================================================
// 3. The lobby tick

bool MpLobbyGames::Tick()
{
  if (!m_owner->LobbyHasUserInfo())
    return false;
  // True means that a game is starting. Nothing else may be handled then, so this comes before all
  // requests.
  if (m_starting)
    return true;
  if (JoinTick1())
    return false;
  // Requests stay pending while the client is busy, for instance fetching the players list, and
  // are taken once the state is 0 again.
  if (m_owner->LobbyState() != 0)
    return false;
  const double now = m_owner->LobbyNow();
  WatchJoinSearchTick(now);

  // An unanswered request is refused automatically when its time is up.
  if (m_request.type && now > m_request.deadline && !m_reqAnswer)
    AnswerConnectionRequest(false, true);

  // From here on a tick handles one request at most, in the order of the code: games list, create,
  // join, invite, start, end, answer. Each can change the game, so the next one is checked against
  // fresh values a tick later.
  if (m_reqGamesList && now >= m_reqGamesListTime)
  {
    LOBBY_LOG("Updating games list...");
    if (GetGamesListFromKrServer())
    {
      // Cleared once the question is sent; the answer comes later through ProcessGamesList. The
      // change is flagged already now because sending has emptied m_games.
      m_reqGamesList = 0;
      m_owner->LobbyFlagGamesListChanged();
    }
    else if (m_reqGamesList)
      m_reqGamesListTime = now + 1.0;
    return m_starting;
  }
  // exchange takes the request and clears it in one step. It is used up even if the action fails,
  // while one raised during the action survives for the next tick.
  if (m_reqCreate.exchange(0))
  {
    if (!CreateNewGame(nullptr))
      m_owner->LobbySetStatusText("Could not create new game.");
    return m_starting;
  }
  if (m_reqJoin.exchange(0))
  {
    // The failure text is left out while a connection request is open.
    if (!JoinGame(m_reqJoinIndex) && !m_request.type)
      m_owner->LobbySetStatusText("Could not join game.");
    return m_starting;
  }
  if (m_reqInvite.exchange(0))
  {
    if (!InvitePlayersCB())
      m_owner->LobbySetStatusText("Could not invite players.");
    return m_starting;
  }
  if (m_reqStart.exchange(0))
  {
    if (!StartGameCB())
      m_owner->LobbySetStatusText("Could not start game.");
    return m_starting;
  }
  if (m_reqEnd.exchange(0))
  {
    if (!EndGameCB())
      m_owner->LobbySetStatusText("Could not end game.");
    return m_starting;
  }
  if (m_reqAnswer.exchange(0))
  {
    DoAcceptOrRejectCurrentConnectionRequest();
    return m_starting;
  }
  if (JoinTick2())
    return m_starting;
  // Only a guest asks, and the one asked is slot 0, the host. The request is cleared before the
  // sending, so a failure is logged once and not repeated every tick.
  if (m_joined && !m_created && m_detailsRequest && now >= m_detailsTime)
  {
    LOBBY_LOG("Requesting game details.");
    m_detailsRequest = false;
    m_detailsTime = 0;
    if (m_game.numPlayers < 1 || !MpBaseIsPeerIDOk(&m_game.players[0].peerId))
      DebugError(ENG_FN, "(%s) Problem sending WANT_GAME_DETAILS [%d]", m_owner->LobbyName(), m_game.numPlayers);
    else if (!SendExternal(m_game.players[0].peerId, LOBBY_EXT_WANT_GAME_DETAILS))
      DebugError(ENG_FN, "(%s) Could not WANT_GAME_DETAILS message to host.", m_owner->LobbyName());
  }
  return m_starting;
}

// The common condition for talking to the server about games: user info, a login and state 0. fn
// is the caller's name, so the log shows which action was refused.
bool MpLobbyGames::Ready(const char* fn)
{
  if (!m_owner->LobbyHasUserInfo())
  {
    DebugError(fn, "Not setup ok");
    return false;
  }
  if (!m_owner->LobbyIsLoggedIn())
  {
    DebugError(fn, "Not logged in");
    return false;
  }
  if (m_owner->LobbyState() != 0)
  {
    DebugError(fn, "State is %d", m_owner->LobbyState());
    return false;
  }
  return true;
}

// ================================================================================================
// 4. Games list, create, end, update

bool MpLobbyGames::GetGamesListFromKrServer()
{
  if (!m_owner->LobbyHasUserInfo() || !m_owner->LobbyIsLoggedIn())
  {
    DebugError(ENG_FN, m_owner->LobbyHasUserInfo() ? "Not logged in" : "Not setup ok");
    // Without a session a retry is pointless, so the pending request is withdrawn. When only the
    // state is wrong, Ready refuses below, the request stays and Tick tries again a second later.
    m_reqGamesList = 0;
    return false;
  }
  if (!Ready(ENG_FN))
    return false;
  // Emptied before the question goes out, because ProcessGamesList only appends. If sending fails
  // the list stays empty until a later attempt.
  m_games.clear();
  LOBBY_LOG("Sending LOBBY_GET_GAMES_LIST message to KRS (%d:%d)", m_owner->LobbyOwnTableId(),
            m_owner->LobbyOwnUserId());
  if (!m_owner->LobbySendToServer(LobbyBuildGetGamesList({m_owner->LobbyOwnTableId(), m_owner->LobbyOwnUserId()})))
  {
    DebugError(ENG_FN, "Could not send message to KRS.");
    return false;
  }
  return true;
}

void MpLobbyGames::ProcessGamesList(const uint8_t* m, uint32_t len)
{
  std::vector<KRsLobbyGame> games;
  if (!LobbyParseGamesList(LobbySpan(m, len), &games))
  {
    DebugError(ENG_FN, "Bad size in games list message");
    // The current game is checked even after a bad message, against whatever m_games holds at that
    // moment.
    CheckCurrentGameStillOk();
    return;
  }
  int kept = 0;
  for (size_t gi = 0; gi < games.size(); ++gi)
  {
    const KRsLobbyGame& g = games[gi];
    _MpSystemLobbyGame record;
    CopyText(record.name, sizeof(record.name), g.name);
    record.kind = g.kind;
    record.numPlayers = int(g.players.size());
    // One unknown player is enough to leave the whole game out, since there would be no identity
    // to reach that player by. The loop still runs to its end so that each unknown one is logged.
    bool allKnown = true;
    for (size_t k = 0; k < g.players.size(); ++k)
    {
      _MpSystemLobbyGamePlayer& p = record.players[k];
      p.tableId = g.players[k].tableId;
      p.userId = g.players[k].userId;
      p.status = g.players[k].status;
      // Tested before the lookup because our own entry may be missing from the players list; our
      // identity is taken from the lobby peer instead.
      if (IsOurself(p.tableId, p.userId))
      {
        MpBaseSetPeerIDFromPeer(&p.peerId, m_owner->LobbyPeerSlot());
        continue;
      }
      const int index = FindPlayer(p.tableId, p.userId);
      if (index < 0)
      {
        LOBBY_LOG("Game %d has unknown player %d: %u:%u", int(gi), int(k), unsigned(p.tableId), unsigned(p.userId));
        allKnown = false;
        continue;
      }
      MpBaseSetPeerIDFromGuid(&p.peerId, m_owner->LobbyPlayer(index).guid);
    }
    if (!allKnown)
      continue;
    LOBBY_LOG("Lobby game %d [%s, %d, %d]:", kept, record.name, int(record.kind), record.numPlayers);
    m_games.push_back(record);
    ++kept;
  }
  LOBBY_LOG("Got %d (of %d) games in games list.", kept, int(games.size()));
  m_owner->LobbyFlagGamesListChanged();
  // Comes after the loop, as the check searches the finished list.
  CheckCurrentGameStillOk();
}

// Compares the current game with the server's list. It survives only if it is listed and its host
// is ourselves or a known player; otherwise it is cleared and the server is told our new status.
// Returns false also when there is no current game.
bool MpLobbyGames::CheckCurrentGameStillOk()
{
  if (!m_created && !m_joined)
    return false;
  for (const _MpSystemLobbyGame& g : m_games)
  {
    // An invited player's game has no name until the host's details come: its host tells it.
    const bool same = m_game.name[0] ? strcmp(g.name, m_game.name) == 0
                                     : g.numPlayers > 0 && g.players[0].tableId == m_game.players[0].tableId &&
                                         g.players[0].userId == m_game.players[0].userId;
    // A name that matches is not enough: if the host is unknown the search goes on, and without a
    // better match the game is dropped.
    if (!same || g.numPlayers < 1)
      continue;
    if (IsOurself(g.players[0].tableId, g.players[0].userId) || FindPlayer(g.players[0].tableId, g.players[0].userId) >= 0)
      return true;
    LOBBY_LOG("Current game host [%u:%u] is not in player list.", unsigned(g.players[0].tableId),
              unsigned(g.players[0].userId));
  }
  LOBBY_LOG("Current game is not ok anymore");
  ClearCurrentGame();
  m_owner->LobbySendPlayersDetails();
  return false;
}

// Only sends the question. The game exists once ProcessCreateGameResult gets a 1 back, and until
// then m_creatingName holds the name; a null name becomes "Standard".
bool MpLobbyGames::CreateNewGame(const char* name)
{
  if (!Ready(ENG_FN))
    return false;
  const char* refused = m_joined ? "Already joining a game" : m_created ? "Already created a game"
                        : m_starting ? "Already starting a game"
                                     : nullptr;
  if (refused)
  {
    DebugError(ENG_FN, "%s", refused);
    return false;
  }
  snprintf(m_creatingName, sizeof(m_creatingName), "%s", name ? name : "Standard");
  LOBBY_LOG("Sending LOBBY_CREATE_GAME message to KRS (game: %s)", m_creatingName);
  if (!m_owner->LobbySendToServer(
        LobbyBuildCreateGame({m_owner->LobbyOwnUserId(), m_owner->LobbyOwnTableId(), m_creatingName})))
  {
    DebugError(ENG_FN, "Could not send message to KRS.");
    return false;
  }
  return true;
}

// Result 1 creates the game, 4 is the server's error and any other number a refusal.
void MpLobbyGames::ProcessCreateGameResult(const uint8_t* m, uint32_t len)
{
  KrsLobbyCreateGameResultMsg msg;
  if (!LobbyParseCreateGameResult(LobbySpan(m, len), &msg))
    return;
  if (m_owner->LobbyState() != 0)
  {
    DebugError(ENG_FN, "State is %d", m_owner->LobbyState());
    return;
  }
  if (msg.result == 4)
  {
    m_owner->LobbySetStatusText("Error creating game");
    DebugError(ENG_FN, "Error returned trying to create the game.");
    return;
  }
  if (msg.result != 1)
  {
    m_owner->LobbySetStatusText("Could not create a new game");
    DebugError(ENG_FN, "Got return value %d trying to create the game.", int(msg.result));
    return;
  }
  // Checked again because time has passed since the question: the player may have joined another
  // game before the answer came, and that one must not be overwritten.
  if (!m_owner->LobbyIsLoggedIn() || m_joined || m_created || m_starting)
  {
    DebugError(ENG_FN, "Create result while not free to create (joined %d, created %d, starting %d)",
               int(m_joined.load()), int(m_created.load()), int(m_starting));
    return;
  }
  // Must precede the next line, since it sets m_created back to false and empties m_game.
  ClearCurrentGame();
  m_created = true;
  snprintf(m_game.name, sizeof(m_game.name), "%s", m_creatingName);
  m_game.hosted = 1;
  m_game.numPlayers = 1;
  // The creator takes slot 0 with status MP_GP_HOST. Other methods rely on that place: the guests
  // are counted from 1, and OurGamePlayerIndex refuses a creator found elsewhere.
  m_game.players[0].tableId = m_owner->LobbyOwnTableId();
  m_game.players[0].userId = m_owner->LobbyOwnUserId();
  m_game.players[0].status = MP_GP_HOST;
  MpBaseSetPeerIDFromPeer(&m_game.players[0].peerId, m_owner->LobbyPeerSlot());
  m_owner->LobbyFlagEvent(0);
  FlagGameDetailsChanged();
  m_owner->LobbySendPlayersDetails();
  LOBBY_LOG("Created game ok.");
}

bool MpLobbyGames::InvitePlayersCB()
{
  if (!Ready(ENG_FN))
    return false;
  // The first reason that applies is the one logged. The game must be hosted here, have a free
  // place, and there must be players online to invite.
  const char* refused = m_joined                                  ? "Already joining a game"
                        : m_starting                              ? "Already starting a game"
                        : !m_created || !m_game.hosted || m_game.numPlayers < 1 ? "Did not create a game"
                        : m_game.numPlayers >= m_owner->LobbyMaxPlayers()         ? "Already have max players allowed"
                        : m_owner->LobbyNumPlayers() == 0                          ? "Nobody online"
                                                                                   : nullptr;
  if (refused)
  {
    DebugError(ENG_FN, "%s", refused);
    return false;
  }
  std::vector<int> indexes;
  {
    std::lock_guard<std::mutex> guard(m_inviteLock);
    // The swap takes the list and leaves the member empty, so the lock is held only briefly and
    // the same list is not invited twice.
    indexes.swap(m_inviteList);
  }
  for (int index : indexes)
  {
    // The indexes were chosen earlier and the players list may have become shorter since.
    if (index < 0 || index >= m_owner->LobbyNumPlayers())
      continue;
    const MpLobbyPlayerView p = m_owner->LobbyPlayer(index);
    if (p.isOurself || GamePlayerIndex(p.tableId, p.userId) >= 0)
    {
      LOBBY_LOG("Ignoring player %d (%s) as have already", index, p.name);
      continue;
    }
    // The limit is tested for each player. With a maximum of 4 and 2 in the game, five invitations
    // add the first two that qualify and drop the rest.
    if (m_game.numPlayers >= m_owner->LobbyMaxPlayers())
      break;
    _MpSystemLobbyGamePlayer& gp = m_game.players[m_game.numPlayers++];
    // The slot may still hold a former player's values, so it is reset before the new ones go in.
    gp = _MpSystemLobbyGamePlayer();
    gp.tableId = p.tableId;
    gp.userId = p.userId;
    MpBaseSetPeerIDFromGuid(&gp.peerId, p.guid);
    gp.status = MP_GP_NEW;
    LOBBY_LOG("Inviting player %d (%s %u:%u)", index, p.name, unsigned(p.tableId), unsigned(p.userId));
  }
  FlagGameDetailsChanged();
  return true;
}

bool MpLobbyGames::EndGameCB()
{
  if (!m_owner->LobbyIsLoggedIn() || m_owner->LobbyState() != 0)
  {
    DebugError(ENG_FN, "Not logged in or state is %d", m_owner->LobbyState());
    return false;
  }
  if (!m_created && !m_joined)
  {
    DebugError(ENG_FN, "Have not created or joined a game");
    return false;
  }
  LOBBY_LOG("Ending game.");
  // Join clients get the reason that the game has ended before the count is cleared; afterwards
  // nothing would lead to them.
  for (int i = 0; i < m_numJoinClients; ++i)
    RemoveJoinClient(i, LOBBY_JOIN_GAME_ENDED);
  m_numJoinClients = 0;
  if (m_created)
  {
    LOBBY_LOG("Sending LOBBY_END_GAME message to KRS (game: %s)", m_game.name);
    // Sent before CleanUp, which erases the name. The result is not looked at: the game ends here
    // whether or not the server could be told.
    m_owner->LobbySendToServer(LobbyBuildEndGame({m_owner->LobbyOwnUserId(), m_owner->LobbyOwnTableId(), m_game.name}));
    // A copy, because CleanUp clears m_natEntries along with the rest.
    const std::vector<MpLobbyNatPTEntry> entries = m_natEntries;
    CleanUp(LOBBY_JOIN_GAME_ENDED);
    m_natEntries = entries;  // punched addresses stay useful for the next game
  }
  else
  {
    // Called here with the proper reason first, as ClearCurrentGame would disconnect the players
    // with result 0.
    DisconnectGamePlayers(LOBBY_JOIN_GAME_ENDED);
    ClearCurrentGame();
    m_joined = false;
  }
  m_owner->LobbyFlagEvent(0);
  m_owner->LobbyFlagGamesListChanged();
  m_owner->LobbySendPlayersDetails();
  return true;
}

// Leaves the join clients, the punched addresses and the other requests alone. The pending start
// goes, so a start meant for this game cannot launch the next one.
void MpLobbyGames::ClearCurrentGame()
{
  DisconnectGamePlayers(0);
  m_game = _MpSystemLobbyGame();
  m_created = m_joined = m_starting = false;
  m_reqStart = 0;
}

bool MpLobbyGames::TellKrServerOurGameHasBeenUpdated()
{
  if (!m_created || m_game.numPlayers < 1)
  {
    DebugError(ENG_FN, "(%s) We have not created a game or it has no players.", m_owner->LobbyName());
    return false;
  }
  KRsLobbyGame g;
  g.name = m_game.name;
  g.kind = m_game.kind;
  // The last value, the player's result, is sent as 0 here; only the details for the guests carry
  // the real one.
  for (int i = 0; i < m_game.numPlayers; ++i)
    g.players.push_back({m_game.players[i].tableId, m_game.players[i].userId, uint8_t(m_game.players[i].status), 0});
  m_owner->LobbySendToServer(LobbyBuildUpdateGame(g));
  // True says that the update was built and passed on. The result of the sending is not part of
  // it.
  return true;
}

// ================================================================================================
// 5. Game details

// The owner flags the change for the overlay and, while this player hosts, has the details sent to the
// connected players (SendGameDetailsToAllClients).
void MpLobbyGames::FlagGameDetailsChanged() { m_owner->LobbyFlagGameDetailsChanged(); }

bool MpLobbyGames::SendGameDetailsToAllClients()
{
  if (!m_game.hosted)
  {
    DebugError(ENG_FN, "Not hosting");
    return false;
  }
  // Guests who went offline leave the game. The host is this player, and an empty players list is one
  // being fetched again (after the login, or a PLAYER_LEFT): neither says anybody left.
  for (int i = 1; i < m_game.numPlayers && m_owner->LobbyNumPlayers() > 0;)
  {
    // After a removal i stays where it is, so the guest who moves into that slot is examined next
    // and not skipped.
    if (FindPlayer(m_game.players[i].tableId, m_game.players[i].userId) < 0)
      RemoveGamePlayer(i);
    else
      ++i;
  }
  if (m_game.numPlayers == 0)
  {
    LOBBY_LOG("No game players anymore.");
    EndGameCB();
    return false;
  }
  // A host alone has nobody to tell, which counts as success.
  if (m_game.numPlayers < 2)
    return true;
  // Collects the results of all guests. The sending stands on the left of the && below, so one
  // failure does not keep the remaining guests from being told.
  bool ok = true;
  for (int i = 1; i < m_game.numPlayers; ++i)
  {
    if (m_game.players[i].status != MP_GP_CONNECTED)
      continue;
    const int index = FindPlayer(m_game.players[i].tableId, m_game.players[i].userId);
    if (index < 0)
      LOBBY_LOG("Could not get player num for GP %d", i);
    else
      ok = SendGameDetailsToClient(index) && ok;
  }
  return ok;
}

// playerIndex counts in the players list, not in the game; the slot is found through the player's
// two numbers. The player must be in both.
bool MpLobbyGames::SendGameDetailsToClient(int playerIndex)
{
  if (!m_owner->LobbyIsLoggedIn() || !m_created || m_game.numPlayers < 1 || m_game.players[0].status != MP_GP_HOST)
  {
    DebugError(ENG_FN, "Not hosting game");
    return false;
  }
  if (playerIndex < 0 || playerIndex >= m_owner->LobbyNumPlayers())
  {
    DebugError(ENG_FN, "Opp not int players list [%d,%d]", playerIndex, m_owner->LobbyNumPlayers());
    return false;
  }
  const MpLobbyPlayerView r = m_owner->LobbyPlayer(playerIndex);
  const int gp = GamePlayerIndex(r.tableId, r.userId);
  if (gp < 0)
  {
    DebugError(ENG_FN, "(%s) Player %u>%u is not in the game", m_owner->LobbyName(), unsigned(r.tableId),
               unsigned(r.userId));
    return false;
  }
  if (!MpBaseIsPeerIDOk(&m_game.players[gp].peerId))
  {
    LOBBY_LOG("Game player %d not connected anymore", gp);
    return false;
  }
  KRsLobbyGame g;
  g.name = m_game.name;
  g.kind = m_game.kind;
  for (int i = 0; i < m_game.numPlayers; ++i)
    g.players.push_back({m_game.players[i].tableId, m_game.players[i].userId, uint8_t(m_game.players[i].status),
                         uint8_t(m_game.players[i].result)});
  // Strict, so nothing is sent while one of the game's players is missing from the players list.
  if (!CheckGameCompactMessageOk(g, true))
  {
    DebugError(ENG_FN, "Game compact message to be sent is not ok.");
    return false;
  }
  LobbyBytes m = LobbyBuildGameDetails(m_owner->LobbyOwnTableId(), m_owner->LobbyOwnUserId(), g);
  if (!MpBaseSendMessageFromPeerToPeer(m_owner->LobbyPeerSlot(), &m_game.players[gp].peerId, m.data(),
                                       uint32_t(m.size()), 1, 0))
    return false;
  LOBBY_LOG("Sent game details to client");
  return true;
}

// Accepts a game of 1 to LOBBY_MAX_GAME_PLAYERS in which we appear exactly once and no listed
// player twice. strict decides about players missing from our list: refused for details we send,
// only logged for those we receive, as the host's list may be ahead of ours.
bool MpLobbyGames::CheckGameCompactMessageOk(const KRsLobbyGame& g, bool strict)
{
  const int count = int(g.players.size());
  if (count < 1 || count > LOBBY_MAX_GAME_PLAYERS)
  {
    DebugError(ENG_FN, "Invalid game details received [%s][%d][%c]", g.name.c_str(), count, g.kind ? g.kind : ' ');
    return false;
  }
  int ourselves = 0;
  // One counter for each entry of the players list. The lower bound of 0 keeps a negative count
  // from becoming a huge size.
  std::vector<int> seen(size_t(std::max(0, m_owner->LobbyNumPlayers())), 0);
  for (const KRsLobbyGamePlayer& p : g.players)
  {
    if (p.tableId == m_owner->LobbyOwnTableId() && p.userId == m_owner->LobbyOwnUserId())
    {
      ++ourselves;
      continue;
    }
    const int index = FindPlayer(p.tableId, p.userId);
    if (index < 0)
    {
      if (strict)
      {
        DebugError(ENG_FN, "(%s) Cannot find game details player %u>%u in player list", m_owner->LobbyName(),
                   unsigned(p.tableId), unsigned(p.userId));
        return false;
      }
      LOBBY_LOG("GAME_DETAILS: Player (%u:%u) not in list", unsigned(p.tableId), unsigned(p.userId));
      continue;
    }
    ++seen[size_t(index)];
  }
  if (ourselves != 1)
  {
    DebugError(ENG_FN, "We appear %d times in game details", ourselves);
    return false;
  }
  for (size_t i = 0; i < seen.size(); ++i)
    if (seen[i] > 1)
    {
      DebugError(ENG_FN, "Player %d appears %d times in game details", int(i), seen[i]);
      return false;
    }
  return true;
}

// The guest's side of SendGameDetailsToClient. It needs a joined game with the host in slot 0, and
// replaces the whole record by what the host sent, apart from the connection data that only this
// side knows.
void MpLobbyGames::ProcessIncomingGameDetails(const uint8_t* m, uint32_t len)
{
  if (!m_owner->LobbyIsLoggedIn() || !m_joined || m_game.numPlayers < 1 || m_game.players[0].status != MP_GP_HOST)
  {
    DebugError(ENG_FN, "Problem in lobby game.");
    return;
  }
  KRsExternalMsg header;
  KRsLobbyGame g;
  if (len != LOBBY_GAME_DETAILS_SIZE || !LobbyParseGameDetails(LobbySpan(m, len), &header, &g))
  {
    DebugError(ENG_FN, "Invalid data size");
    return;
  }
  if (!CheckGameCompactMessageOk(g, false))
  {
    DebugError(ENG_FN, "Game compact message received is not ok.");
    // Details that do not fit, for instance without us in them, end our part in the game, and the
    // server is told the new status.
    ClearCurrentGame();
    m_owner->LobbySendPlayersDetails();
    return;
  }
  // Saved before the loop, which overwrites slot 0 on its first round.
  const MpBasePeerID hostPeer = m_game.players[0].peerId;
  const uint16_t hostTable = m_game.players[0].tableId, hostUser = m_game.players[0].userId;
  CopyText(m_game.name, sizeof(m_game.name), g.name);
  m_game.kind = g.kind;
  m_game.numPlayers = int(g.players.size());
  // Runs over all slots and not just the players sent, so those who have left are erased from the
  // end of the record.
  for (int i = 0; i < LOBBY_MAX_GAME_PLAYERS; ++i)
  {
    _MpSystemLobbyGamePlayer& p = m_game.players[i];
    const MpBasePeerID keep = p.peerId;
    const int connectionType = p.connectionType;
    p = _MpSystemLobbyGamePlayer();
    if (i >= m_game.numPlayers)
      continue;
    p.tableId = g.players[size_t(i)].tableId;
    p.userId = g.players[size_t(i)].userId;
    p.status = g.players[size_t(i)].status;
    p.result = g.players[size_t(i)].result;
    p.connectionType = connectionType;
    // The host's connection is ours: keep its live identity; the others come from the players list.
    if (p.tableId == hostTable && p.userId == hostUser)
    {
      p.peerId = hostPeer;
      continue;
    }
    (void)keep;
    const int index = FindPlayer(p.tableId, p.userId);
    // A player not in our list keeps the identity of a freshly reset slot; the next details give
    // another chance to fill it in.
    if (index >= 0)
      MpBaseSetPeerIDFromGuid(&p.peerId, m_owner->LobbyPlayer(index).guid);
  }
  m_owner->LobbyFlagGameDetailsChanged();
  LOBBY_LOG("Received GAME_DETAILS from host.");
}

// ================================================================================================
// 6. Lookups and sending

int MpLobbyGames::FindPlayer(uint16_t tableId, uint16_t userId, bool lastMatch)
{
  int found = -1;
  for (int i = 0; i < m_owner->LobbyNumPlayers(); ++i)
  {
    const MpLobbyPlayerView r = m_owner->LobbyPlayer(i);
    if (r.tableId == tableId && r.userId == userId)
    {
      found = i;
      if (!lastMatch)
        break;
    }
  }
  return found;
}

// The local player is online whatever the players list holds at the moment (it is fetched again after
// the login and after players leave, and the own entry may be missing meanwhile).
bool MpLobbyGames::IsOurself(uint16_t tableId, uint16_t userId)
{
  // Table number 0 is never ourselves, so an empty pair of numbers cannot match us while we have
  // no number of our own.
  return tableId != 0 && tableId == m_owner->LobbyOwnTableId() && userId == m_owner->LobbyOwnUserId();
}

int MpLobbyGames::FindPlayerByGuid(const MpNetGuid& guid)
{
  // An identity that is not valid may be shared by several entries, so it is not searched for.
  if (!MpBaseIsGuidOk(&guid))
    return -1;
  for (int i = 0; i < m_owner->LobbyNumPlayers(); ++i)
    if (m_owner->LobbyPlayer(i).guid == guid)
      return i;
  return -1;
}

// Gives the slot in the current game, unlike FindPlayer, whose index belongs to the players list;
// the two must not be mixed. User id 0 stands for nobody.
int MpLobbyGames::GamePlayerIndex(uint16_t tableId, uint16_t userId)
{
  if (userId == 0)
    return -1;
  for (int i = 0; i < m_game.numPlayers; ++i)
    if (m_game.players[i].tableId == tableId && m_game.players[i].userId == userId)
      return i;
  return -1;
}

// Checks our role along with the place: a creator must be in slot 0 and a guest in a later one. A
// contradiction is logged and gives -1, just like having no game.
int MpLobbyGames::OurGamePlayerIndex()
{
  if (!m_created && !m_joined)
    return -1;
  const int i = GamePlayerIndex(m_owner->LobbyOwnTableId(), m_owner->LobbyOwnUserId());
  if (i == 0 && m_joined)
  {
    DebugError(ENG_FN, "(%s) Found ourself as host", m_owner->LobbyName());
    return -1;
  }
  if (i > 0 && m_created)
  {
    DebugError(ENG_FN, "(%s) Found ourself not as host", m_owner->LobbyName());
    return -1;
  }
  return i;
}

bool MpLobbyGames::SendExternal(const MpBasePeerID& to, uint8_t type, LobbySpan payload)
{
  if (!MpBaseIsPeerIDOk(&to))
  {
    DebugError(ENG_FN, "(%s) No peer.", m_owner->LobbyName());
    return false;
  }
  LobbyBytes m = LobbyBuildExternal(type, m_owner->LobbyOwnTableId(), m_owner->LobbyOwnUserId(), payload);
  // A copy, because the sending takes a pointer to an identity it may change, while the caller's
  // is const.
  MpBasePeerID id = to;
  if (!MpBaseSendMessageFromPeerToPeer(m_owner->LobbyPeerSlot(), &id, m.data(), uint32_t(m.size()), 1, 0))
  {
    DebugError(ENG_FN, "(%s) Could not message [%s].", m_owner->LobbyName(), MpSystemLobbyGetStringForExtMsgType(type));
    return false;
  }
  LOBBY_LOG("Sent external message %s", MpSystemLobbyGetStringForExtMsgType(type));
  return true;
}
