// LobbyServer.cpp - the lobby server's rules (see LobbyServer.h).
//
// Index
//   1. Records (connections, logins, rooms, games) and the rate limit
//   2. Settings
//   3. Connections and routing
//   4. Login, logout, keep-alive
//   5. Players list, details, chat
//   6. Lobby games
//   7. Joining
//   8. Sending and the log
#include "LobbyServer.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cerrno>
#include <random>
#include <sys/random.h>

// ================================================================================================
// 1. Records

namespace
{
// A bucket of tokens: perSecond come back each second, at most burst are kept.
// Names that read alike (case aside) are one name: chat shows names only.
bool SameName(const std::string& a, const std::string& b)
{
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A join's secret: 32 bytes of the system's random source.
LobbyJoinSecret NewJoinSecret()
{
  LobbyJoinSecret s{};
  size_t got = 0;
  while (got < s.size())
  {
    const ssize_t n = getrandom(s.data() + got, s.size() - got, 0);
    if (n > 0)
      got += size_t(n);
    else if (errno != EINTR)
      break;
  }
  if (got < s.size())
  {
    std::random_device device;  // the same source by another road
    for (uint8_t& b : s)
      b = uint8_t(device());
  }
  return s;
}

// What a message costs beside its bytes: the UDP, IP and ENet headers of its datagram (a small message
// is mostly these).
constexpr size_t kMessageOverhead = 48;
// A listed internal address that is not given.
constexpr const char* kNoAddress = "UNASSIGNED_SYSTEM_ADDRESS";
// A join is under way while its sides' forwards (or the host's invitation) are this fresh: a joining
// client forwards every 0.1 s while it searches, and a join that went quiet this long starts again.
constexpr double kJoinSeconds = 60;
// The lines of a connection's logins, logouts and games: a few at once, then one every few seconds (a
// client that creates and ends games, or logs in and out, again and again must not fill the log).
constexpr double kLinesBurst = 20;
constexpr double kLinesPerSecond = 0.2;
// An address or account closed for abuse again within this long after its wait waits twice as long.
constexpr double kPenaltyMemorySeconds = 3600;
constexpr double kLongestPenaltySeconds = 3600;
// The penalties kept at most (the oldest go first): a flood of addresses must not grow them for ever.
constexpr size_t kMostPenalties = 4096;
// A connection not logged in that may give way to a newcomer: one silent this long after its connection
// (a game says hello at once), or this long after its hello without a login (a game logs in a round
// trip after it). Younger ones are on their way in: a crowd logging in at once (after a restart) is
// refused past the budget, and tries again, rather than made to push itself out.
constexpr double kSilentSeconds = 1;
constexpr double kStalledSeconds = 2;
// A game refused in such a crowd tries again after pauses that reach past it.
static_assert([] {
  double paused = 0;
  for (int attempt = 2; attempt <= LOBBY_LOGIN_TRIES; ++attempt)
    paused += LobbyLoginPauseSeconds(attempt);
  return paused > kStalledSeconds;
}());
// What one address may push out of the budget of connections not logged in: a couple at once (a game
// that gave way and tries again), then one every five seconds. The addresses remembered are bounded
// like penalties.
constexpr double kPushesBurst = 2;
constexpr double kPushesPerSecond = 0.2;
constexpr size_t kMostPushers = 4096;

// An IPv4 address's /24, as its text up to the last dot (a home, an office, a small host's network).
std::string SubnetOf(const std::string& ip) { return ip.substr(0, ip.rfind('.')); }

// A game player's status "connected" in a host's game update.
constexpr uint8_t kGamePlayerConnected = 8;

const char* GameTypeName(int type)
{
  switch (type)
  {
  case LOBBY_GAME_OLD: return "Old";
  case LOBBY_GAME_COMPETITIVE: return "Competitive";
  case LOBBY_GAME_CASUAL: return "Casual";
  case LOBBY_GAME_TEST: return "Test";
  case LOBBY_GAME_PRIVATE: return "Private";
  case LOBBY_GAME_LOCAL: return "Local";
  default: return "?";
  }
}
}  // namespace

// The other side of a host's join, as the host's record keeps it.
struct LobbyServer::JoinSide
{
  LobbyConnId conn = 0;      // that player's connection (a table id may come back with another login)
  double at = 0;             // its last forward towards the host, or the host's invitation
  bool asked = false;        // it has asked itself (a forward towards the host), not only been invited
  LobbyJoinSecret secret{};  // made when it first asks
};

struct LobbyServer::Player
{
  Conn* conn = nullptr;
  Room* room = nullptr;
  KRsPlayerRecord record;         // as listed to the room: the server's name, addresses and identity
  // What the login claimed of its home network, listed only to players of its own public address
  // (ListedFor): its LAN address and the address its peer is bound to.
  std::string lanIp, internalIp;
  uint8_t status = 0;             // the last PLAYER_DETAILS
  uint8_t inLobby = 0;
  bool detailsKnown = false;
  int64_t accountId = -1;         // the ticket's account (-1: open mode)
  double lastAnswer = 0;          // the last KEEP_ALIVE answer (or the login)
  double nextKeepAlive = 0;
  Rate forwards, chat, lists;
  Rate budget;                    // bytes of relays and answers (LobbyServer::Spend)
  // The table ids this login's list holds as the server told them, in order (LobbyServer.h, joined
  // notices): its last LIST_RESPONSE and the joined notices since, less the players who left.
  std::vector<uint16_t> listed;
  bool ListHasRoom() const { return listed.size() < size_t(LOBBY_MAX_LISTED_PLAYERS); }
  void Listed(uint16_t tableId)
  {
    const auto at = std::lower_bound(listed.begin(), listed.end(), tableId);
    if (at == listed.end() || *at != tableId)
      listed.insert(at, tableId);
  }
  void Unlisted(uint16_t tableId)
  {
    const auto at = std::lower_bound(listed.begin(), listed.end(), tableId);
    if (at != listed.end() && *at == tableId)
      listed.erase(at);
  }
  Rate relayLines;                // log lines of its join relays (LobbyServer::LogRelay)
  uint64_t relaysUnlogged = 0;
  // Players who asked to join this one's game (a forward to it) or were invited to it, by table id: the
  // host's forwards go only to them, and the join's secret goes to the two sides alone.
  std::map<uint16_t, JoinSide> askedBy;
  std::unique_ptr<Game> game;     // the lobby game this player hosts
  uint16_t TableId() const { return record.tableId; }
  uint16_t UserId() const { return record.userId; }
};

struct LobbyServer::Game
{
  KRsLobbyGame game;  // player 0 is the host
  // The host listed a guest as connected: a host who then logs out has gone into the match with it
  // (a game starts by both sides logging out of the lobby).
  bool guestConnected = false;
};

struct LobbyServer::Room
{
  std::string key;  // of m_rooms
  std::string name;
  uint8_t gameType = 0;
  std::vector<Player*> players;  // in order of arrival
};

struct LobbyServer::Conn
{
  LobbyConnId id = 0;
  std::string ip;
  std::string subnet;              // its /24 (SubnetOf)
  bool addressWaits = false;       // it came while its address waited after an abuse: it gives way at once
  uint16_t port = 0;
  double connectedAt = 0;
  bool saidHello = false;          // its INIT came
  bool hasSalt = false;            // the server's salt for its seal, sent in the INIT answer
  LobbySalt salt{};
  double loginDeadline = 0;
  double scheduled = HUGE_VAL;     // the time of its entry in m_due (none: HUGE_VAL)
  std::unique_ptr<Player> player;  // the login on this connection, if any
  // Refused messages: by reason, those not yet logged; in the current minute; logged one by one.
  std::map<std::string, uint64_t> dropsUnlogged;
  double dropMinute = 0;
  int dropsInMinute = 0;
  int dropsLogged = 0;
  bool closeAsked = false;  // too many refusals: closed once its message is handled
  Rate lines;               // its lines of logins, logouts and games (LobbyServer::ConnLogf)
  uint64_t linesUnlogged = 0;
  double linesSummaryAt = 0;
};

// ================================================================================================
// 2. Settings

bool LobbyServerSettingsValid(const LobbyServerSettings& s, std::string* why)
{
  const auto fail = [why](const char* text) {
    if (why)
      *why = text;
    return false;
  };
  // The peer layer holds at most 4095 connections; the client drops a login after 35 s without a
  // keep-alive, so one must come well inside that.
  if (s.maxPlayers < 1 || s.maxPlayers > 4000)
    return fail("the maximum of players must be 1 to 4000");
  if (s.maxGames < 1 || s.maxGames > 4000)
    return fail("the maximum of games must be 1 to 4000");
  if (s.maxListed < 1 || s.maxListed > LOBBY_MAX_LISTED_PLAYERS)
    return fail("a players list holds 1 to 100 players");
  if (!(s.keepAliveSeconds >= 0.01 && s.keepAliveSeconds <= 30))
    return fail("keep-alives must go out every 0.01 to 30 seconds");
  if (!(s.dropSeconds > s.keepAliveSeconds))
    return fail("the drop time must be longer than the keep-alive interval");
  if (s.maxUnlogged < 1 || s.unloggedPerAddress < 1 || s.unloggedPerSubnet < 1 || s.maxPerAddress < 1 ||
      s.loginsPerAddress < 1 ||
      s.loggedDrops < 0 || s.dropsToClose < 1)
    return fail("the limits of connections, logins and refused messages must be at least 1");
  if (!(s.helloSeconds > 0) || !(s.abuseWaitSeconds >= 0))
    return fail("the hello time must be above 0 and the abuse wait at least 0");
  if (!(s.budgetBytesPerSecond >= 1024) || !(s.budgetBurstBytes >= 4096))
    return fail("the budget must be at least 1024 bytes a second, with bursts of at least 4096");
  if (!(s.loginSeconds > 0) || !(s.forwardsPerSecond > 0) || !(s.chatPerSecond > 0))
    return fail("times and rates must be above 0");
  if (s.loginProgram.empty() || s.loginProgram.size() > 31)
    return fail("the program name must have 1 to 31 characters");
  if (s.news.empty() || s.news.size() > 1000)
    return fail("the news must have 1 to 1000 characters");
  if (s.customNumber < 0 || s.customNumber > 5 || s.customText.size() > 500 || s.customTitle.size() > 100 ||
      s.customLink.size() > 200)
    return fail("the custom message must have a number 0 to 5 and texts of at most 500, 100 and 200 characters");
  return true;
}

// ================================================================================================
// 3. Connections and routing

LobbyServer::LobbyServer(const LobbyServerSettings& settings, LobbyServerLink* link, Clock clock, Log log,
                         UnixClock unixClock)
  : m_settings(settings), m_link(link), m_clock(std::move(clock)), m_log(std::move(log)),
    m_unixClock(unixClock ? std::move(unixClock) : [] { return int64_t(std::time(nullptr)); })
{
}

LobbyServer::~LobbyServer() = default;

int LobbyServer::NumGames() const { return m_numGames; }

LobbyServer::Conn* LobbyServer::FindConn(LobbyConnId id)
{
  auto it = m_conns.find(id);
  return it == m_conns.end() ? nullptr : it->second.get();
}

LobbyServer::Player* LobbyServer::FindPlayer(const Room& room, uint16_t tableId, uint16_t userId)
{
  auto it = m_tables.find(tableId);
  if (it == m_tables.end() || it->second->room != &room || it->second->UserId() != userId)
    return nullptr;
  return it->second;
}

void LobbyServer::OnConnect(LobbyConnId id, const std::string& ip, uint16_t port)
{
  if (FindConn(id))
  {
    Logf("Connection %" PRIu64 " opened again; its old login ends.", id);
    OnDisconnect(id);
  }
  // Connections not logged in yet: an address past its share is refused (its own connections hold it;
  // an address that waits after an abuse holds one); when the budget is full, room is made by closing
  // the oldest connection that is silent or stalled after its hello, of the newcomer's /24 when that
  // holds its share (none: the newcomer is refused), paid from the newcomer's address's budget of pushes (none while it waits). A game that gave way in a crowd (a restart of the server)
  // tries again; one that stalls on purpose holds its place only until the newcomers behind it have
  // pushed it to the front.
  const double now = m_clock();
  const Unlogged unlogged = CountUnlogged(ip);
  const bool waits = PenaltyLeft("ip:" + ip) > 0;
  const int share = waits ? 1 : m_settings.unloggedPerAddress;
  if (unlogged.fromIp >= share)
  {
    // Counted, and logged at most once a minute: a flood of connections must not flood the log.
    if (m_refusedConnections.Due(now))
    {
      const uint64_t count = m_refusedConnections.Take(now);
      Logf("Refused %" PRIu64 " connection(s): %d are not logged in, at most %d from one address; the most from %s.",
           count, unlogged.all, m_settings.unloggedPerAddress, UnloggedHolders().c_str());
    }
    m_link->Close(id);
    return;
  }
  // The /24's share matters once the budget is full: a crowd from one network logs in while there is room.
  const bool full = unlogged.all >= m_settings.maxUnlogged;
  Conn* givesWay = unlogged.fromSubnet >= m_settings.unloggedPerSubnet ? unlogged.oldestOfSubnet : unlogged.oldest;
  // Every holder on its way in: stalled connections that came back together when the login time closed
  // their forerunners, or that pushed out one another's forerunners together, would refuse every
  // newcomer for as long as they count as young. An address holding several then gives way to one
  // holding fewer by two, and so does a /24 (a flood from many addresses of a few networks, one
  // connection each): the group that gives way never ends up holding fewer than the newcomer's, so a
  // lone game is never pushed out for a crowd. A crowd of one address and one /24 each (a restart)
  // still refuses its late members, whose next try comes after a pause (LobbyLoginPauseSeconds).
  if (!givesWay && unlogged.fromSubnet < m_settings.unloggedPerSubnet)
  {
    if (unlogged.heaviest >= 2 && unlogged.heaviest >= unlogged.fromIp + 2)
      givesWay = unlogged.oldestOfHeaviest;
    else if (unlogged.heaviestSubnet >= unlogged.fromSubnet + 2)
      givesWay = unlogged.oldestOfHeaviestSubnet;
  }
  if (full && !givesWay)
  {
    if (m_refusedConnections.Due(now))
      Logf("Refused %" PRIu64 " connection(s): %d are not logged in, all of them on their way in; the most from %s.",
           m_refusedConnections.Take(now), unlogged.all, UnloggedHolders().c_str());
    m_link->Close(id);
    return;
  }
  if (!full)
    givesWay = nullptr;
  // An address that waits after an abuse (or a connection that stalled) pushes nobody out.
  if (givesWay && (waits || !TakePush(ip, now)))
  {
    if (m_refusedConnections.Due(now))
      Logf("Refused %" PRIu64 " connection(s): %d are not logged in, and the address pushed out others a moment "
           "ago; the most from %s.",
           m_refusedConnections.Take(now), unlogged.all, UnloggedHolders().c_str());
    m_link->Close(id);
    return;
  }
  if (givesWay)
  {
    if (m_gaveWay.Due(now))
    {
      const std::string holders = UnloggedHolders();
      Logf("%" PRIu64 " connection(s) not logged in gave way to newer ones (%d not logged in; the most from %s).",
           m_gaveWay.Take(now), unlogged.all, holders.c_str());
    }
    const LobbyConnId oldest = givesWay->id;
    LogDropSummary(*givesWay);
    m_conns.erase(oldest);
    m_link->Close(oldest);
  }
  auto c = std::make_unique<Conn>();
  c->id = id;
  c->ip = ip;
  c->subnet = SubnetOf(ip);
  c->addressWaits = waits;
  c->port = port;
  c->connectedAt = now;
  c->loginDeadline = now + m_settings.helloSeconds;
  Schedule(*c, c->loginDeadline);
  m_conns[id] = std::move(c);
  Logf("Connection %" PRIu64 " from %s:%u (%d open).", id, ip.c_str(), unsigned(port), NumConnections());
}

bool LobbyServer::TakePush(const std::string& ip, double now)
{
  auto it = m_pushes.find(ip);
  if (it == m_pushes.end())
  {
    if (m_pushes.size() >= kMostPushers)
    {
      // Those whose budget is whole again are forgotten; none such: the newcomer pushes nobody out.
      const double whole = kPushesBurst / kPushesPerSecond;
      std::erase_if(m_pushes, [now, whole](const auto& entry) { return now - entry.second.at >= whole; });
      if (m_pushes.size() >= kMostPushers)
        return false;
    }
    it = m_pushes.emplace(ip, Rate{}).first;
  }
  return it->second.Take(now, kPushesPerSecond, kPushesBurst);
}

LobbyServer::Unlogged LobbyServer::CountUnlogged(const std::string& ip) const
{
  Unlogged u;
  const std::string subnet = SubnetOf(ip);
  const double now = m_clock();
  const auto older = [](const Conn* a, const Conn* b) { return !b || a->connectedAt < b->connectedAt; };
  std::map<std::string, std::pair<int, Conn*>> byIp;  // held, and the oldest
  for (const auto& [id, c] : m_conns)
  {
    if (c->player)
      continue;
    ++u.all;
    auto& [held, first] = byIp[c->ip];
    ++held;
    if (older(c.get(), first))
      first = c.get();
    u.fromIp += c->ip == ip ? 1 : 0;
    const bool sameSubnet = c->subnet == subnet;
    u.fromSubnet += sameSubnet ? 1 : 0;
    // The hello's time: its login deadline less the login time.
    const bool mayGiveWay = c->addressWaits ||
                            (c->saidHello ? c->loginDeadline - m_settings.loginSeconds <= now - kStalledSeconds
                                          : c->connectedAt <= now - kSilentSeconds);
    if (!mayGiveWay)
      continue;
    if (older(c.get(), u.oldest))
      u.oldest = c.get();
    if (sameSubnet && older(c.get(), u.oldestOfSubnet))
      u.oldestOfSubnet = c.get();
  }
  std::map<std::string, int> bySubnet;
  for (const auto& [holder, entry] : byIp)
  {
    bySubnet[entry.second->subnet] += entry.first;
    if (entry.first > u.heaviest)
    {
      u.heaviest = entry.first;
      u.oldestOfHeaviest = entry.second;
    }
  }
  const std::string* heaviestSubnet = nullptr;
  for (const auto& [net, held] : bySubnet)
    if (held > u.heaviestSubnet)
    {
      u.heaviestSubnet = held;
      heaviestSubnet = &net;
    }
  // Inside that /24, its address holding the most gives way first (of those holding as many, the one
  // whose oldest came first): a lone game sharing a network with a crowd is the last of it to go.
  int mostThere = 0;
  for (const auto& [holder, entry] : byIp)
    if (heaviestSubnet && entry.second->subnet == *heaviestSubnet &&
        (entry.first > mostThere || (entry.first == mostThere && older(entry.second, u.oldestOfHeaviestSubnet))))
    {
      mostThere = entry.first;
      u.oldestOfHeaviestSubnet = entry.second;
    }
  return u;
}

std::string LobbyServer::UnloggedHolders() const
{
  std::map<std::string, int> byIp;
  for (const auto& [id, c] : m_conns)
    if (!c->player)
      ++byIp[c->ip];
  std::vector<std::pair<int, std::string>> most;
  for (const auto& [ip, n] : byIp)
    most.emplace_back(-n, ip);
  std::sort(most.begin(), most.end());
  std::string text;
  for (size_t i = 0; i < most.size() && i < 3; ++i)
    text += (i ? ", " : "") + most[i].second + " (" + std::to_string(-most[i].first) + ")";
  return text.empty() ? "nobody" : text;
}

void LobbyServer::OnDisconnect(LobbyConnId id)
{
  Conn* c = FindConn(id);
  if (!c)
    return;
  if (c->player)
    EndLogin(*c, "connection closed");
  LogDropSummary(*c);
  m_conns.erase(id);
  Logf("Connection %" PRIu64 " closed (%d open).", id, NumConnections());
}

void LobbyServer::CloseConn(LobbyConnId id, const char* why, bool abuse)
{
  Conn* c = FindConn(id);
  if (!c)
    return;
  if (abuse)
  {
    Penalise("ip:" + c->ip);
    if (c->player && c->player->accountId >= 0)
      Penalise("account:" + std::to_string(c->player->accountId));
  }
  if (c->player)
    EndLogin(*c, why);
  LogDropSummary(*c);
  Logf("Connection %" PRIu64 " closed: %s.", id, why);
  m_conns.erase(id);
  m_link->Close(id);
}

void LobbyServer::Drop(Conn& c, int code, const char* why)
{
  const double now = m_clock();
  if (now - c.dropMinute >= 60)
  {
    LogDropSummary(c);
    c.dropMinute = now;
    c.dropsInMinute = 0;
  }
  if (++c.dropsInMinute > m_settings.dropsToClose)
    c.closeAsked = true;
  if (c.dropsLogged >= m_settings.loggedDrops)
  {
    char key[96];
    snprintf(key, sizeof(key), "%s: %s", MpSystemGetMessageName(code), why);
    ++c.dropsUnlogged[key];
    return;
  }
  // The first few of each connection, while the server's log has room for them: connections opened
  // again and again must not bring a few lines each.
  if (!m_dropLines.Take(now, 2.0, 50.0))
  {
    char key[96];
    snprintf(key, sizeof(key), "%s: %s", MpSystemGetMessageName(code), why);
    ++c.dropsUnlogged[key];
    return;
  }
  ++c.dropsLogged;
  const bool last = c.dropsLogged == m_settings.loggedDrops;
  if (c.player)
    Logf("Dropped %s (%d) from player %u '%s': %s.%s", MpSystemGetMessageName(code), code,
         unsigned(c.player->TableId()), c.player->record.name.c_str(), why, last ? " More are counted." : "");
  else
    Logf("Dropped %s (%d) from connection %" PRIu64 ": %s.%s", MpSystemGetMessageName(code), code, c.id, why,
         last ? " More are counted." : "");
}

void LobbyServer::LogDropSummary(Conn& c)
{
  if (c.linesUnlogged)
  {
    Logf("Connection %" PRIu64 ": %" PRIu64 " more lines of its logins and games went unlogged.", c.id,
         c.linesUnlogged);
    c.linesUnlogged = 0;
    c.linesSummaryAt = m_clock();
  }
  if (c.dropsUnlogged.empty())
    return;
  std::string parts;
  uint64_t total = 0;
  for (const auto& [reason, count] : c.dropsUnlogged)
  {
    if (parts.size() < 300)
      parts += (parts.empty() ? "" : "; ") + std::to_string(count) + " " + reason;
    total += count;
  }
  Logf("Connection %" PRIu64 ": %" PRIu64 " more messages dropped (%s).", c.id, total, parts.c_str());
  c.dropsUnlogged.clear();
}

void LobbyServer::ConnLogf(Conn& c, const char* fmt, ...)
{
  const double now = m_clock();
  if (!c.lines.Take(now, kLinesPerSecond, kLinesBurst))
  {
    ++c.linesUnlogged;
    if (now - c.linesSummaryAt >= 60)
      LogDropSummary(c);
    return;
  }
  va_list args;
  va_start(args, fmt);
  LogV(fmt, args);
  va_end(args);
}

double LobbyServer::Penalise(const std::string& key, bool quiet)
{
  const double now = m_clock();
  if (m_penalties.size() >= kMostPenalties && !m_penalties.count(key))
  {
    // The one whose wait ended first goes.
    auto first = std::min_element(m_penalties.begin(), m_penalties.end(),
                                  [](const auto& a, const auto& b) { return a.second.until < b.second.until; });
    m_penalties.erase(first);
  }
  Penalty& p = m_penalties[key];
  p.strikes = now - p.until > kPenaltyMemorySeconds ? 1 : p.strikes + 1;
  const double wait = std::min(kLongestPenaltySeconds, m_settings.abuseWaitSeconds * std::ldexp(1.0, std::min(p.strikes - 1, 16)));
  p.until = now + wait;
  if (!quiet)
    Logf("%s waits %.0f s before it may log in again (closed for abuse %d time(s)).", key.c_str(), wait, p.strikes);
  return wait;
}

void LobbyServer::CloseLate(Conn& c)
{
  const double now = m_clock();
  const std::string key = "ip:" + c.ip;
  const double wait = PenaltyLeft(key) > 0 ? 0 : Penalise(key, true);
  LogDropSummary(c);
  if (m_lateLines.Take(now, kLinesPerSecond, kLinesBurst))
  {
    char what[64];
    if (c.saidHello)
      snprintf(what, sizeof(what), "no login within %.0f s of its hello", m_settings.loginSeconds);
    else
      snprintf(what, sizeof(what), "no hello within %.0f s", m_settings.helloSeconds);
    if (wait > 0)
      Logf("Connection %" PRIu64 " closed: %s; %s waits %.0f s before it may log in again.", c.id, what,
           key.c_str(), wait);
    else
      Logf("Connection %" PRIu64 " closed: %s.", c.id, what);
  }
  else if (m_lateUnlogged.Due(now))
    Logf("Closed %" PRIu64 " more connection(s) without a login in time (the last from %s).",
         m_lateUnlogged.Take(now), c.ip.c_str());
  const LobbyConnId id = c.id;
  m_conns.erase(id);
  m_link->Close(id);
}

double LobbyServer::PenaltyLeft(const std::string& key) const
{
  const auto it = m_penalties.find(key);
  return it == m_penalties.end() ? 0 : std::max(0.0, it->second.until - m_clock());
}

bool LobbyServer::JoinUnderWay(const Player& host, const Player& player, bool invitedToo) const
{
  const auto it = host.askedBy.find(player.TableId());
  return host.game && it != host.askedBy.end() && it->second.conn == player.conn->id &&
         (it->second.asked || invitedToo) && m_clock() - it->second.at <= kJoinSeconds;
}

bool LobbyServer::Spend(Player& p, int code, size_t bytes)
{
  if (p.budget.Take(m_clock(), m_settings.budgetBytesPerSecond, m_settings.budgetBurstBytes, double(bytes)))
    return true;
  Drop(*p.conn, code, "past its budget of relays and answers");
  return false;
}

void LobbyServer::OnMessage(LobbyConnId from, LobbySpan m)
{
  Conn* c = FindConn(from);
  if (!c)
  {
    // What a closed connection still had on its way: a flood's tail, counted.
    if (m_unknownMessages.Due(m_clock()))
      Logf("Dropped %" PRIu64 " message(s) from connections already closed (the last from %" PRIu64 ").",
           m_unknownMessages.Take(m_clock()), from);
    return;
  }
  Route(*c, m);
  c = FindConn(from);
  if (c && c->closeAsked)
    CloseConn(from, "too many refused messages", true);
}

void LobbyServer::Route(Conn& conn, LobbySpan m)
{
  Conn* c = &conn;
  if (m.empty())
    return Drop(*c, 0, "empty");
  const int code = m[0];
  switch (code)
  {
  case KRS_INIT_REQUEST:
    return HandleInit(*c, m);
  case KRS_LOGIN_V6:
    return HandleLogin(*c, m);
  default:
    break;
  }
  const uint8_t senders = LobbyCodeSenders(code);
  if (!(senders & LOBBY_FROM_CLIENT) && (senders & LOBBY_FROM_SERVER))
    return Drop(*c, code, "only the server sends this");
  if (!(senders & LOBBY_FROM_CLIENT) && (senders & LOBBY_FROM_PEER))
    return Drop(*c, code, "external messages go from player to player");
  if (!c->player)
    return Drop(*c, code, "not logged in");
  HandlePlayerMessage(*c->player, code, m);
}

void LobbyServer::HandlePlayerMessage(Player& p, int code, LobbySpan m)
{
  struct Route
  {
    uint8_t code;
    void (LobbyServer::*handle)(Player&, LobbySpan);
  };
  static constexpr Route kRoutes[] = {
    {KRS_LOGOUT_V3_TO_V6, &LobbyServer::HandleLogout},
    {KRS_KEEP_ALIVE, &LobbyServer::HandleKeepAlive},
    {KRS_CHAT_TEXT, &LobbyServer::HandleChat},
    {KRS_LIST_V6, &LobbyServer::HandleList},
    {KRS_GET_PLAYER_DETAILS, &LobbyServer::HandleGetDetails},
    {KRS_PLAYER_DETAILS, &LobbyServer::HandleDetails},
    {KRS_LOBBY_GET_GAMES_LIST, &LobbyServer::HandleGetGames},
    {KRS_LOBBY_CREATE_GAME, &LobbyServer::HandleCreateGame},
    {KRS_LOBBY_UPDATE_GAME, &LobbyServer::HandleUpdateGame},
    {KRS_LOBBY_END_GAME, &LobbyServer::HandleEndGame},
    {KRS_LOBBY_JOIN_REQUEST, &LobbyServer::HandleJoinRequest},
    {KRS_LOBBY_JOIN_RESULT, &LobbyServer::HandleJoinResult},
    {KRS_LOBBY_JOIN_FORWARD_V6, &LobbyServer::HandleJoinForward},
  };
  for (const Route& r : kRoutes)
    if (r.code == code)
      return (this->*r.handle)(p, m);
  Drop(*p.conn, code, "not a message the server takes");
}

// Whether an id pair that names the sender is its own login's (logged when not).
bool LobbyServer::IsSender(const Player& p, uint16_t tableId, uint16_t userId, int code)
{
  if (tableId == p.TableId() && userId == p.UserId())
    return true;
  char why[64];
  snprintf(why, sizeof(why), "it names %u>%u as its sender", unsigned(tableId), unsigned(userId));
  Drop(*p.conn, code, why);
  return false;
}

// ================================================================================================
// 4. Login, logout, keep-alive

void LobbyServer::HandleInit(Conn& c, LobbySpan m)
{
  KRsInitMsg init;
  if (!LobbyParseInitRequest(m, &init))
    return Drop(c, KRS_INIT_REQUEST, "malformed");
  if (!c.saidHello && !c.player)
  {
    // The hello: the login has its own time from here (the game looks up its addresses in between).
    c.saidHello = true;
    c.loginDeadline = m_clock() + m_settings.loginSeconds;
    Schedule(c, c.loginDeadline);
  }
  if (m_settings.ticketsRequired)
  {
    // Logins with a ticket are sealed: the game mixes this salt and its own into the ticket's key.
    if (!c.hasSalt && sodium_init() >= 0)
      randombytes_buf(c.salt.data(), c.salt.size());
    c.hasSalt = true;
    init.hasSalt = true;
    init.salt = c.salt;
  }
  SendToConn(c.id, LobbyBuildInitResponse(init));
}

void LobbyServer::Reject(Conn& c, uint16_t userId, uint8_t reason, const std::string& text)
{
  // A refused message like any other: a few lines, then counted, and a connection that goes on is closed.
  char why[128];
  snprintf(why, sizeof(why), "login refused (user %u): reason %u%s%s", unsigned(userId), unsigned(reason),
           text.empty() ? "" : ", ", text.c_str());
  Drop(c, KRS_LOGIN_V6, why);
  SendToConn(c.id, LobbyBuildLoginRejected({userId, reason, text}));
}

void LobbyServer::HandleLogin(Conn& c, LobbySpan m)
{
  KRsLoginMsg login;
  if (!LobbyParseLogin(m, &login))
    return Drop(c, KRS_LOGIN_V6, "malformed");
  if (c.player)
    return Reject(c, login.userId, 4, "");
  if (login.loginProgram != m_settings.loginProgram)
    return Reject(c, login.userId, 1, "");
  if (login.version < m_settings.minVersion)
    return Reject(c, login.userId, 2, "");
  std::string name = MpSytemFormatName(login.userName);
  if (name.empty() && !m_settings.ticketsRequired)
    return Reject(c, login.userId, 3, "A player name is needed.");
  if (login.userId == 0 || login.userId == LOBBY_SYSTEM_USER_ID)
    return Reject(c, login.userId, 3, "This user id cannot log in.");
  // An earlier login of the same player (another machine, or a game that lost its connection and
  // logs in again before the server saw it go) ends; its game is told it was logged out.
  auto endEarlierLogin = [this](Conn& other, const char* why) {
    const LobbyConnId oldId = other.id;
    const KRsHeaderMsg ids = {other.player->TableId(), other.player->UserId()};
    EndLogin(other, why);
    SendToConn(oldId, LobbyBuildLogout(ids));
    CloseConn(oldId, why);
  };
  LobbyTicket ticket;
  if (m_settings.ticketsRequired)
  {
    // The ticket is a credential: its text is never logged.
    if (login.ticket.empty())
      return Reject(c, login.userId, 3, "Please sign in to your account to play in this lobby.");
    const LobbyTicketCheck check = LobbyVerifyTicket(login.ticket, m_settings.ticketKey, m_unixClock(), &ticket);
    if (check != LobbyTicketCheck::Ok)
    {
      Logf("Login refused on connection %" PRIu64 ": its ticket is %s.", c.id, LobbyTicketCheckName(check));
      return Reject(c, login.userId, 3,
                    check == LobbyTicketCheck::Expired ? "Your sign-in has expired. Please sign in again."
                                                       : "Your sign-in could not be checked. Please sign in again.");
    }
    name = MpSytemFormatName(ticket.name);
    if (name.empty())
      return Reject(c, login.userId, 3, "A player name is needed.");
    // The account's earlier login (another machine, or a game that lost its connection) ends.
    for (auto& [id, other] : m_conns)
      if (other.get() != &c && other->player && other->player->accountId == ticket.id)
      {
        endEarlierLogin(*other, "its account logged in again");
        break;
      }
  }
  // An address or account closed for abuse waits.
  const double wait = std::max(PenaltyLeft("ip:" + c.ip),
                               m_settings.ticketsRequired ? PenaltyLeft("account:" + std::to_string(ticket.id)) : 0.0);
  if (wait > 0)
  {
    if (m_waitingLogins.Due(m_clock()))
      Logf("Refused %" PRIu64 " login(s) waiting after an abuse (the last from %s, %.0f s to wait).",
           m_waitingLogins.Take(m_clock()), c.ip.c_str(), wait);
    char text[128];
    snprintf(text, sizeof(text), "Connections from here were closed for abuse. Please try again in %.0f seconds.",
             std::ceil(wait));
    Drop(c, KRS_LOGIN_V6, "its address or account waits after an abuse");
    SendToConn(c.id, LobbyBuildLoginRejected({login.userId, 3, text}));
    return;
  }
  if (m_numPlayers >= m_settings.maxPlayers)
    return Reject(c, login.userId, 3, "The lobby is full. Please try again later.");
  int fromAddress = 0;
  for (const auto& [id, other] : m_conns)
    fromAddress += (other->player && other->ip == c.ip) ? 1 : 0;
  if (fromAddress >= m_settings.loginsPerAddress)
    return Reject(c, login.userId, 3, "Too many players from your address are logged in.");

  const std::string key = m_settings.loginProgram + '\n' + std::to_string(login.gameType) + '\n' + login.room;
  if (auto it = m_rooms.find(key); it != m_rooms.end())
    for (Player* other : it->second->players)
      if (SameName(other->record.name, name))
      {
        // Without tickets a name proves nothing: the same name from the same address is taken as that
        // player logging in again; from anywhere else it is refused.
        if (m_settings.ticketsRequired || other->conn->ip != c.ip || other->record.userId != login.userId)
          return Reject(c, login.userId, 3, "A player of that name is in this room.");
        endEarlierLogin(*other->conn, "its player logged in again");
        break;
      }
  std::unique_ptr<Room>& room = m_rooms[key];
  if (!room)
  {
    room = std::make_unique<Room>();
    room->key = key;
    room->name = login.room;
    room->gameType = login.gameType;
  }

  auto p = std::make_unique<Player>();
  p->conn = &c;
  p->room = room.get();
  KRsPlayerRecord& r = p->record;
  r.tableId = NewTableId();
  r.userId = login.userId;
  r.name = name;
  r.country = login.country;
  r.extraInfo = login.extraInfo;
  r.platform = login.platform;
  // Players punch holes towards the addresses listed: a claimed public address is listed only when it is
  // the one the server sees (the ports claimed on it are the player's own business).
  const auto seen = [&c](const std::string& claimed) { return claimed == c.ip ? claimed : std::string(); };
  r.netIp = c.ip;
  r.netPort = c.port;
  r.externalIp = seen(login.externalIp);
  r.localPublicIp = seen(login.localPublicIp);
  r.playerPort = login.playerPort;
  r.stunIp = seen(login.stunIp);
  r.stunPort = login.stunPort;
  p->lanIp = login.lanIp;
  p->internalIp = login.internalIp;
  r.accountVerified = login.accountVerified;
  if (m_settings.ticketsRequired)
  {
    // What the web service signed, never what the login claims.
    p->accountId = ticket.id;
    r.country = ticket.country;
    r.accountVerified = ticket.verified ? 1 : 0;
  }
  r.guid = std::to_string(c.id);  // the identity the server sees, never the one claimed
  r.internalAddress = kNoAddress;
  r.internalPort = login.internalPort;
  if (!login.guid.empty() && login.guid != r.guid)
    Logf("Player '%s' claims the identity %s; its connection's (%s) is listed.", name.c_str(), login.guid.c_str(),
         r.guid.c_str());
  const double now = m_clock();
  p->lastAnswer = now;
  p->nextKeepAlive = now + m_settings.keepAliveSeconds;

  Player& player = *p;
  c.player = std::move(p);
  Schedule(c, DueTime(c));
  m_tables[r.tableId] = &player;
  room->players.push_back(&player);
  ++m_numPlayers;
  // Who logged in: the account the ticket names (every account player sends the same user id); without
  // tickets, the user id the login claims.
  const std::string who = m_settings.ticketsRequired ? "account " + std::to_string(player.accountId)
                                                     : "user " + std::to_string(r.userId);
  ConnLogf(c, "Login %u '%s' (%s, %s) from %s:%u in room '%s' (%s): %zu in the room, %d in all.", unsigned(r.tableId),
       name.c_str(), who.c_str(), r.country.c_str(), c.ip.c_str(), unsigned(c.port), room->name.c_str(),
       GameTypeName(room->gameType), room->players.size(), m_numPlayers);

  KRsLoginAcceptedMsg accepted;
  accepted.tableId = r.tableId;
  accepted.userId = r.userId;
  accepted.news = m_settings.news;
  if (m_settings.customNumber > 0 && !m_settings.customText.empty())
  {
    accepted.customNumber = int8_t(m_settings.customNumber);
    accepted.custom1 = m_settings.customText;
    accepted.custom2 = m_settings.customTitle;
    accepted.custom3 = m_settings.customLink;
  }
  // From the answer on, the connection is sealed with keys of the ticket's connection key (which only the
  // web service, this server and the ticket's game know) and both sides' salts: a datagram that claims
  // this player's address and port proves nothing without them. A game that sent no salt (no key with its
  // ticket) stays plain.
  const LobbySalt none{};
  if (m_settings.ticketsRequired && c.hasSalt && login.salt != none)
  {
    const LobbyTicketKey k = LobbyTicketConnectionKey(login.ticket, m_settings.ticketKey);
    m_link->Seal(c.id, MpNetSealKeysFrom(LobbyConnectionSecret(k, login.salt, c.salt), nullptr, 0, LOBBY_SEAL_CONTEXT, false));
  }
  else if (m_settings.ticketsRequired)
    ConnLogf(c, "Login %u is not sealed: its game sent no salt.", unsigned(r.tableId));
  SendTo(player, LobbyBuildLoginAccepted(accepted));
  SendJoined(*room, player);
}

// The joined notice goes to the players whose lists have room for it; the others would drop it. The room
// at large gets one copy of the record; the few players of the newcomer's own public address
// (loginsPerAddress) one with its home addresses.
void LobbyServer::SendJoined(const Room& room, const Player& joined)
{
  m_fanOut.clear();
  m_fanOutHome.clear();
  for (Player* p : room.players)
    if (p != &joined && p->ListHasRoom())
    {
      p->Listed(joined.TableId());
      (p->record.netIp == joined.record.netIp ? m_fanOutHome : m_fanOut).push_back(p->conn->id);
    }
  if (!m_fanOut.empty())
    m_link->SendToMany(m_fanOut.data(), m_fanOut.size(), LobbyBuildPlayerJoined(joined.record));
  if (!m_fanOutHome.empty())  // the viewers of the joined one's own address see it as it sees itself
    m_link->SendToMany(m_fanOutHome.data(), m_fanOutHome.size(), LobbyBuildPlayerJoined(ListedFor(joined, joined)));
}

// A player as the viewer sees it listed. The LAN address, and the address its peer is bound to, are what
// two machines behind one public address (one home, where that address may not loop back) connect by;
// to anyone else they are claims that would aim hole punching at someone else's machine. Each only when
// it is a private address (or the public one the server sees).
KRsPlayerRecord LobbyServer::ListedFor(const Player& shown, const Player& viewer) const
{
  KRsPlayerRecord r = shown.record;
  if (shown.record.netIp != viewer.record.netIp)
    return r;
  const auto home = [&r](const std::string& claimed) { return LobbyIsPrivateAddress(claimed) || claimed == r.netIp; };
  if (home(shown.lanIp))
    r.lanIp = shown.lanIp;
  if (home(shown.internalIp))
    r.internalAddress = shown.internalIp;
  return r;
}

void LobbyServer::EndLogin(Conn& c, const char* why, bool loggedOut)
{
  Player& p = *c.player;
  Room& room = *p.room;
  room.players.erase(std::find(room.players.begin(), room.players.end(), &p));
  m_tables.erase(p.TableId());
  --m_numPlayers;
  ConnLogf(c, "Logout %u '%s': %s; %zu in the room, %d in all.", unsigned(p.TableId()), p.record.name.c_str(), why,
       room.players.size(), m_numPlayers);
  // Everyone hears it: a list may hold the player without the server knowing (a notice that reached a
  // list emptied for a new one).
  for (Player* other : room.players)
    other->Unlisted(p.TableId());
  SendToRoom(room, LobbyBuildPlayerLeft({p.TableId(), p.UserId()}));
  if (p.game)
    EndGame(room, p, loggedOut && p.game->guestConnected ? "started, its players went into their match" : "its host left");
  // A guest who leaves leaves every game of the room that lists it.
  bool gamesChanged = false;
  for (Player* host : room.players)
  {
    if (!host->game)
      continue;
    auto& players = host->game->game.players;
    const auto gone = std::remove_if(players.begin() + 1, players.end(), [&p](const KRsLobbyGamePlayer& g) {
      return g.tableId == p.TableId() && g.userId == p.UserId();
    });
    gamesChanged |= gone != players.end();
    players.erase(gone, players.end());
  }
  if (gamesChanged)
    SendToRoom(room, LobbyBuildGamesUpdated());
  c.player.reset();
  if (room.players.empty())
    m_rooms.erase(room.key);
}

void LobbyServer::HandleLogout(Player& p, LobbySpan m)
{
  KRsHeaderMsg msg;
  if (!LobbyParseLogout(m, &msg))
    return Drop(*p.conn, KRS_LOGOUT_V3_TO_V6, "malformed");
  if (!IsSender(p, msg.tableId, msg.userId, KRS_LOGOUT_V3_TO_V6))
    return;
  // The game is done with this connection: it logs in again on a new one, and at a match's start it
  // keeps its socket for the match and never closes this connection itself. Left open, it would stall
  // as a hello without a login and make the player's address wait as an abuse does.
  const LobbyConnId id = p.conn->id;
  EndLogin(*p.conn, "logged out", true);
  CloseConn(id, "logged out");
}

void LobbyServer::HandleKeepAlive(Player& p, LobbySpan m)
{
  KRsKeepAliveMsg msg;
  if (!LobbyParseKeepAlive(m, &msg))
    return Drop(*p.conn, KRS_KEEP_ALIVE, "malformed");
  if (IsSender(p, msg.tableId, msg.userId, KRS_KEEP_ALIVE))
    p.lastAnswer = m_clock();
}

double LobbyServer::DueTime(const Conn& c) const
{
  if (!c.player)
    return c.loginDeadline;
  const Player& p = *c.player;
  // A little early for the drop, so that rounding never lets the tick look too late; an early look
  // finds nothing and comes back at the next tick.
  return std::min(p.nextKeepAlive, p.lastAnswer + m_settings.dropSeconds - 1e-6);
}

void LobbyServer::Schedule(Conn& c, double due)
{
  // Only ever earlier: a later time is found when the entry comes up and the connection is looked at.
  if (!(due < c.scheduled))
    return;
  c.scheduled = due;
  m_due.push({due, c.id});
}

double LobbyServer::SecondsUntilDue() const
{
  if (m_due.empty())
    return 3600;
  return std::max(0.0, m_due.top().at - m_clock());
}

void LobbyServer::Tick()
{
  const double now = m_clock();
  // The connections that have something due, in the order of their ids.
  std::vector<LobbyConnId> due;
  while (!m_due.empty() && m_due.top().at <= now)
  {
    const Due entry = m_due.top();
    m_due.pop();
    Conn* c = FindConn(entry.id);
    if (!c || c->scheduled != entry.at)
      continue;  // gone, or rescheduled
    c->scheduled = HUGE_VAL;
    due.push_back(entry.id);
  }
  if (due.empty())
    return;
  std::sort(due.begin(), due.end());
  std::vector<LobbyConnId> late, silent;
  for (LobbyConnId id : due)
  {
    Conn* c = FindConn(id);
    if (!c->player)
    {
      if (now >= c->loginDeadline)
        late.push_back(id);
      continue;
    }
    Player& p = *c->player;
    if (now - p.lastAnswer > m_settings.dropSeconds)
      silent.push_back(id);
    else if (now >= p.nextKeepAlive)
    {
      SendTo(p, LobbyBuildKeepAlive({p.TableId(), p.UserId()}));
      p.nextKeepAlive = now + m_settings.keepAliveSeconds;
    }
  }
  for (LobbyConnId id : silent)
  {
    Conn& c = *FindConn(id);
    const KRsHeaderMsg ids = {c.player->TableId(), c.player->UserId()};
    char why[64];
    snprintf(why, sizeof(why), "no keep-alive answered for %.0f s", m_settings.dropSeconds);
    EndLogin(c, why);
    SendToConn(id, LobbyBuildLogout(ids));  // the client logs in again when it hears it
    m_conns.erase(id);
    m_link->Close(id);
  }
  for (LobbyConnId id : late)
    CloseLate(*FindConn(id));
  for (LobbyConnId id : due)
    if (Conn* c = FindConn(id))
      Schedule(*c, DueTime(*c));
}

uint16_t LobbyServer::NewTableId()
{
  // At most 4000 logins: a free id is always found.
  do
    m_lastTableId = uint16_t(m_lastTableId + 1);
  while (m_lastTableId == 0 || m_tables.count(m_lastTableId));
  return m_lastTableId;
}

// ================================================================================================
// 5. Players list, details, chat

void LobbyServer::HandleList(Player& p, LobbySpan m)
{
  KRsListMsg list;
  if (!LobbyParseList(m, &list))
    return Drop(*p.conn, KRS_LIST_V6, "malformed");
  // The game empties its list when it asks for one, answered or not.
  p.listed.clear();
  // A list is up to 38 KB for 98 bytes asked: a client asks once at login and every 3 s until one comes.
  if (!p.lists.Take(m_clock(), 1.0, 4.0))
    return Drop(*p.conn, KRS_LIST_V6, "too many list requests");
  if (list.room != p.room->name || list.gameType != p.room->gameType || list.loginProgram != m_settings.loginProgram)
    Logf("Player %u '%s' asked for the list of room '%s' (%s); it gets its own room's.", unsigned(p.TableId()),
         p.record.name.c_str(), list.room.c_str(), GameTypeName(list.gameType));
  // The asker first, so that it always finds itself; then the room in order of arrival.
  std::vector<KRsPlayerRecord> records = {ListedFor(p, p)};
  for (const Player* other : p.room->players)
    if (other != &p && int(records.size()) < m_settings.maxListed)
      records.push_back(ListedFor(*other, p));
  for (const KRsPlayerRecord& listed : records)
    p.Listed(listed.tableId);
  SendTo(p, LobbyBuildListResponse(records));
}

void LobbyServer::HandleGetDetails(Player& p, LobbySpan m)
{
  KRsGetPlayerDetailsMsg msg;
  if (!LobbyParseGetPlayerDetails(m, &msg))
    return Drop(*p.conn, KRS_GET_PLAYER_DETAILS, "malformed");
  if (!IsSender(p, msg.askerTableId, msg.askerUserId, KRS_GET_PLAYER_DETAILS))
    return;
  Player* asked = FindPlayer(*p.room, msg.askedTableId, msg.askedUserId);
  if (!asked)
    return Drop(*p.conn, KRS_GET_PLAYER_DETAILS, "no such player in the room");
  const LobbyBytes out =
    asked->detailsKnown
      ? LobbyBuildPlayerDetails(
          {asked->TableId(), asked->UserId(), asked->TableId(), asked->UserId(), asked->status, asked->inLobby})
      : LobbyBuildGetPlayerDetails(msg);  // the asked answers with its details, which go to the room
  if (!Spend(p, KRS_GET_PLAYER_DETAILS, out.size() + kMessageOverhead))
    return;
  SendTo(asked->detailsKnown ? p : *asked, out);
}

void LobbyServer::HandleDetails(Player& p, LobbySpan m)
{
  KRsPlayerDetailsMsg msg;
  if (!LobbyParsePlayerDetails(m, &msg))
    return Drop(*p.conn, KRS_PLAYER_DETAILS, "malformed");
  if (!IsSender(p, msg.tableId, msg.userId, KRS_PLAYER_DETAILS))
    return;
  const LobbyBytes out = LobbyBuildPlayerDetails({p.TableId(), p.UserId(), p.TableId(), p.UserId(), msg.status, msg.inLobby});
  if (!Spend(p, KRS_PLAYER_DETAILS, RoomCost(*p.room, out)))
    return;
  p.status = msg.status;
  p.inLobby = msg.inLobby;
  p.detailsKnown = true;
  SendToRoom(*p.room, out);
}

void LobbyServer::HandleChat(Player& p, LobbySpan m)
{
  KRsChatTextMsg chat;
  if (!LobbyParseChatText(m, &chat))
    return Drop(*p.conn, KRS_CHAT_TEXT, "malformed");
  if (!IsSender(p, chat.tableId, chat.userId, KRS_CHAT_TEXT))
    return;
  if (chat.text.empty())
    return Drop(*p.conn, KRS_CHAT_TEXT, "no text");
  if (!p.chat.Take(m_clock(), m_settings.chatPerSecond, 2 * m_settings.chatPerSecond))
    return Drop(*p.conn, KRS_CHAT_TEXT, "too many chat lines");
  // The sender hears its own line too: that is how its chat panel shows it.
  SendToRoom(*p.room, LobbyBuildChatText(chat));
}

// ================================================================================================
// 6. Lobby games

void LobbyServer::HandleGetGames(Player& p, LobbySpan m)
{
  KRsHeaderMsg msg;
  if (!LobbyParseGetGamesList(m, &msg))
    return Drop(*p.conn, KRS_LOBBY_GET_GAMES_LIST, "malformed");
  if (!IsSender(p, msg.tableId, msg.userId, KRS_LOBBY_GET_GAMES_LIST))
    return;
  std::vector<KRsLobbyGame> games;
  for (const Player* host : p.room->players)
    if (host->game)
    {
      games.push_back(host->game->game);
      // The list carries at most 10 players a game (a current game may hold 11).
      if (games.back().players.size() > size_t(LOBBY_MAX_LISTED_GAME_PLAYERS))
        games.back().players.resize(LOBBY_MAX_LISTED_GAME_PLAYERS);
    }
  const LobbyBytes out = LobbyBuildGamesList(games);
  if (Spend(p, KRS_LOBBY_GET_GAMES_LIST, out.size() + kMessageOverhead))
    SendTo(p, out);
}

void LobbyServer::HandleCreateGame(Player& p, LobbySpan m)
{
  KRsLobbyGameNameMsg msg;
  if (!LobbyParseCreateGame(m, &msg))
    return Drop(*p.conn, KRS_LOBBY_CREATE_GAME, "malformed");
  if (!IsSender(p, msg.tableId, msg.userId, KRS_LOBBY_CREATE_GAME) ||
      !Spend(p, KRS_LOBBY_CREATE_GAME, RoomCost(*p.room, LobbyBuildGamesUpdated())))
    return;
  const char* refused = p.game                         ? "it already hosts a game"
                        : msg.name.empty()             ? "no game name"
                        : m_numGames >= m_settings.maxGames ? "the lobby holds its most games"
                                                            : nullptr;
  if (refused)
  {
    ConnLogf(*p.conn, "Game of player %u '%s' refused: %s.", unsigned(p.TableId()), p.record.name.c_str(), refused);
    return SendTo(p, LobbyBuildCreateGameResult({4}));
  }
  p.game = std::make_unique<Game>();
  p.game->game.name = msg.name;
  p.game->game.players.push_back({p.TableId(), p.UserId(), 1, 0});
  ++m_numGames;
  ConnLogf(*p.conn, "Game '%s' created by player %u '%s' (%d games).", msg.name.c_str(), unsigned(p.TableId()),
       p.record.name.c_str(), m_numGames);
  SendTo(p, LobbyBuildCreateGameResult({1}));
  SendToRoom(*p.room, LobbyBuildGamesUpdated());
}

void LobbyServer::HandleUpdateGame(Player& p, LobbySpan m)
{
  KRsLobbyGame update;
  if (!LobbyParseUpdateGame(m, &update))
    return Drop(*p.conn, KRS_LOBBY_UPDATE_GAME, "malformed");
  if (!p.game)
    return Drop(*p.conn, KRS_LOBBY_UPDATE_GAME, "it hosts no game");
  if (!IsSender(p, update.players[0].tableId, update.players[0].userId, KRS_LOBBY_UPDATE_GAME) ||
      !Spend(p, KRS_LOBBY_UPDATE_GAME, RoomCost(*p.room, LobbyBuildGamesUpdated())))
    return;
  // Only players of the room, each once, are listed: a client drops a listed game with an unknown player.
  std::vector<KRsLobbyGamePlayer> kept = {update.players[0]};
  for (size_t i = 1; i < update.players.size(); ++i)
  {
    const KRsLobbyGamePlayer& g = update.players[i];
    const bool twice = std::any_of(kept.begin(), kept.end(), [&g](const KRsLobbyGamePlayer& k) {
      return k.tableId == g.tableId && k.userId == g.userId;
    });
    // A guest is one the game lists already, or one who asked to join it: a host cannot put a player
    // into its game, for everyone to see, who never asked.
    const Player* guest = twice ? nullptr : FindPlayer(*p.room, g.tableId, g.userId);
    const bool listed = guest && std::any_of(p.game->game.players.begin() + 1, p.game->game.players.end(),
                                             [&g](const KRsLobbyGamePlayer& k) {
                                               return k.tableId == g.tableId && k.userId == g.userId;
                                             });
    if (guest && (listed || JoinUnderWay(p, *guest, false)))
      kept.push_back(g);
    else
      ConnLogf(*p.conn, "Game of player %u: player %u>%u left out (%s).", unsigned(p.TableId()), unsigned(g.tableId),
               unsigned(g.userId), twice ? "listed twice" : !guest ? "not in the room" : "it did not ask to join");
  }
  update.players = std::move(kept);
  for (size_t i = 1; i < update.players.size(); ++i)
    p.game->guestConnected |= update.players[i].status == kGamePlayerConnected;
  p.game->game = std::move(update);
  SendToRoom(*p.room, LobbyBuildGamesUpdated());
}

void LobbyServer::HandleEndGame(Player& p, LobbySpan m)
{
  KRsLobbyGameNameMsg msg;
  if (!LobbyParseEndGame(m, &msg))
    return Drop(*p.conn, KRS_LOBBY_END_GAME, "malformed");
  if (!IsSender(p, msg.tableId, msg.userId, KRS_LOBBY_END_GAME))
    return;
  if (!p.game)
    return Drop(*p.conn, KRS_LOBBY_END_GAME, "it hosts no game");
  if (!Spend(p, KRS_LOBBY_END_GAME, RoomCost(*p.room, LobbyBuildGamesUpdated())))
    return;
  EndGame(*p.room, p, "ended by its host");
}

void LobbyServer::EndGame(Room& room, Player& host, const char* why)
{
  ConnLogf(*host.conn, "Game '%s' of player %u '%s' ended: %s (%d games).", host.game->game.name.c_str(),
           unsigned(host.TableId()), host.record.name.c_str(), why, m_numGames - 1);
  host.game.reset();
  --m_numGames;
  SendToRoom(room, LobbyBuildGamesUpdated());
}

// ================================================================================================
// 7. Joining

void LobbyServer::HandleJoinRequest(Player& p, LobbySpan m)
{
  KRsLobbyJoinRequestMsg msg;
  if (!LobbyParseJoinRequest(m, &msg))
    return Drop(*p.conn, KRS_LOBBY_JOIN_REQUEST, "malformed");
  if (!IsSender(p, msg.senderTableId, msg.senderUserId, KRS_LOBBY_JOIN_REQUEST))
    return;
  if (msg.fromHost != 1 || !p.game)
    return Drop(*p.conn, KRS_LOBBY_JOIN_REQUEST, "only a host's invitation goes through the server");
  Player* target = FindPlayer(*p.room, msg.targetTableId, msg.targetUserId);
  if (!target || target == &p)
    return Drop(*p.conn, KRS_LOBBY_JOIN_REQUEST, "the target is not another player of the room");
  const LobbyBytes out = LobbyBuildJoinRequest(msg);
  if (!Spend(p, KRS_LOBBY_JOIN_REQUEST, out.size() + kMessageOverhead))
    return;
  JoinSide& side = p.askedBy[target->TableId()];
  if (side.conn != target->conn->id)
    side = JoinSide{target->conn->id};
  side.at = m_clock();
  LogRelay(p, "request", *target);
  SendTo(*target, out);
}

void LobbyServer::HandleJoinResult(Player& p, LobbySpan m)
{
  KRsLobbyJoinResultMsg msg;
  if (!LobbyParseJoinResult(m, &msg))
    return Drop(*p.conn, KRS_LOBBY_JOIN_RESULT, "malformed");
  if (!IsSender(p, msg.senderTableId, msg.senderUserId, KRS_LOBBY_JOIN_RESULT))
    return;
  Player* to = FindPlayer(*p.room, msg.addresseeTableId, msg.addresseeUserId);
  if (!to || to == &p)
    return Drop(*p.conn, KRS_LOBBY_JOIN_RESULT, "the addressee is not another player of the room");
  // A result answers a join between the two: the addressee asked to join the sender's game, or the
  // addressee's game asked the sender (an invitation, or the sender's own forwards).
  if (!JoinUnderWay(p, *to, false) && !JoinUnderWay(*to, p, true))
    return Drop(*p.conn, KRS_LOBBY_JOIN_RESULT, "the addressee has no join under way with the sender");
  const LobbyBytes out = LobbyBuildJoinResult(msg);
  if (!Spend(p, KRS_LOBBY_JOIN_RESULT, out.size() + kMessageOverhead))
    return;
  char what[24];
  snprintf(what, sizeof(what), "result %u", unsigned(msg.result));
  LogRelay(p, what, *to);
  SendTo(*to, out);
}

void LobbyServer::HandleJoinForward(Player& p, LobbySpan m)
{
  KRsLobbyJoinForwardMsg msg;
  if (!LobbyParseJoinForward(m, &msg))
    return Drop(*p.conn, KRS_LOBBY_JOIN_FORWARD_V6, "malformed");
  if (!IsSender(p, msg.senderTableId, msg.senderUserId, KRS_LOBBY_JOIN_FORWARD_V6))
    return;
  Player* target = FindPlayer(*p.room, msg.targetTableId, msg.targetUserId);
  if (!target || target == &p)
    return Drop(*p.conn, KRS_LOBBY_JOIN_FORWARD_V6, "the target is not another player of the room");
  // Hole punching goes only between the two sides of a join: towards a host (its game is open to
  // everyone), or from a host towards a player who asked to join it or whom it invited, lately. A
  // player's forward towards a host asks to join: the two sides' join then has a secret, which goes
  // with every PEER_JOIN between them while the join is fresh, and to nobody else.
  const double now = m_clock();
  JoinSide* side = nullptr;
  if (!target->game)
  {
    if (!JoinUnderWay(p, *target, true))
      return Drop(*p.conn, KRS_LOBBY_JOIN_FORWARD_V6, "the target neither hosts a game nor asked to join the sender's");
    // A host punches towards a player it invited once the player has answered (its own forward); until
    // then the host's forwards, which its game sends from the invitation on, go nowhere, uncounted.
    if (!JoinUnderWay(p, *target, false))
      return;
    side = &p.askedBy.find(target->TableId())->second;
  }
  // A joining client sends one every 0.1 s per search: more than that only makes the target fire more
  // datagrams at the sender.
  if (!p.forwards.Take(now, m_settings.forwardsPerSecond, m_settings.forwardsPerSecond))
    return;
  if (target->game)
  {
    side = &target->askedBy[p.TableId()];
    if (side->conn != p.conn->id || !side->asked || now - side->at > kJoinSeconds)
      *side = JoinSide{p.conn->id, now, true, NewJoinSecret()};
    side->at = now;
  }
  const LobbyBytes out = LobbyBuildPeerJoin(PeerJoinFor(p, *target, *side));
  if (Spend(p, KRS_LOBBY_JOIN_FORWARD_V6, out.size() + kMessageOverhead))
    SendTo(*target, out);
}

// The target fires its hole-punching datagrams at what the PEER_JOIN names: the sender's addresses as the
// target sees it listed (ListedFor), so a claimed address that is anyone else's never gets a datagram.
KRsPeerJoinMsg LobbyServer::PeerJoinFor(const Player& from, const Player& to, const JoinSide& side) const
{
  const KRsPlayerRecord r = ListedFor(from, to);
  KRsPeerJoinMsg m;
  m.tableId = r.tableId;
  m.userId = r.userId;
  m.netIp = r.netIp;
  m.netPort = r.netPort;
  m.externalIp = r.externalIp;
  m.localPublicIp = r.localPublicIp;
  m.lanIp = r.lanIp;
  m.playerPort = r.playerPort;
  m.stunIp = r.stunIp;
  m.stunPort = r.stunPort;
  m.hasSecret = side.asked;
  m.secret = side.secret;
  return m;
}

// ================================================================================================
// 8. Sending and the log

// A login may relay a join message every few milliseconds within its budget: its lines are a few a
// second at most, each telling how many went unlogged before it.
void LobbyServer::LogRelay(Player& p, const char* what, const Player& to)
{
  if (!p.relayLines.Take(m_clock(), 1.0, 10.0))
  {
    ++p.relaysUnlogged;
    return;
  }
  if (p.relaysUnlogged)
    Logf("Join %s from player %u to player %u relayed; %" PRIu64 " more of its relays went unlogged.", what,
         unsigned(p.TableId()), unsigned(to.TableId()), p.relaysUnlogged);
  else
    Logf("Join %s from player %u to player %u relayed.", what, unsigned(p.TableId()), unsigned(to.TableId()));
  p.relaysUnlogged = 0;
}

void LobbyServer::SendToConn(LobbyConnId id, const LobbyBytes& m) { m_link->Send(id, m); }

size_t LobbyServer::RoomCost(const Room& room, const LobbyBytes& m) const
{
  return (m.size() + kMessageOverhead) * room.players.size();
}

void LobbyServer::SendTo(const Player& p, const LobbyBytes& m) { m_link->Send(p.conn->id, m); }

void LobbyServer::SendToRoom(const Room& room, const LobbyBytes& m, const Player* except)
{
  m_fanOut.clear();
  for (const Player* p : room.players)
    if (p != except)
      m_fanOut.push_back(p->conn->id);
  if (!m_fanOut.empty())
    m_link->SendToMany(m_fanOut.data(), m_fanOut.size(), m);
}

void LobbyServer::Logf(const char* fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  LogV(fmt, args);
  va_end(args);
}

void LobbyServer::LogV(const char* fmt, va_list args)
{
  if (!m_log)
    return;
  char line[512];
  vsnprintf(line, sizeof(line), fmt, args);
  m_log(line);
}
