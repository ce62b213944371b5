// LobbyServer.h - the rules of the lobby server that players run to meet: logins and their table ids,
// rooms, the players list and details, chat, keep-alives, lobby games and the relays of joining.
//
// This is the server's logic alone: it hears (connection, message bytes) and tells a link what to send
// to which connection and which connection to close. The program (ZorvikLobbyServer) binds it to the
// peer layer; tests drive it with scripted clients and a clock of their own.
//
// Messages in and out start with their lobby code (the peer layer's +100 is not seen here). A connection
// is named by its peer's 64-bit identity, which the server also publishes as the player's GUID text:
// the identity a client claims in its login is never passed on.
//
// Rooms: players meet only players of the same login program, game type and room name; lists, chat,
// player details, games and joins stay inside a room.
//
// Sender checks beyond the wire formats: a connection may send only the client's codes (the server's
// own codes, external messages and unknown codes are dropped); every id pair that names the sender must
// be its own login's; a join request comes only from a host and goes only to a player of its room; a
// join result goes only to a player of the room; join forwards, chat and players-list requests are
// rate-limited per login.
//
// What one sender may cost: connections that have not logged in share a budget (maxUnlogged), of which
// one address holds a small share (unloggedPerAddress) and one /24 a larger one (unloggedPerSubnet): a
// connection past its address's share is refused; when the budget is full, the oldest connection not
// logged in (of the newcomer's /24, when that holds its share) gives way, whether it said hello or not, once it is silent for a second or has not logged in two
// seconds after its hello (an honest game logs in a round trip after it), so that connections that
// stall, from however many machines, never shut the lobby; when none may give way the oldest of an
// address holding at least two more than the newcomer's does (stalled connections that came back
// together), else of a /24 holding at least two more than the newcomer's (such connections from many
// addresses of few networks), else the newcomer is refused (a crowd logging in at once after a restart
// tries again rather than pushing itself out).
// Pushing another out is paid from a small budget per address (a couple at once, then one every five
// seconds; none while the address waits after an abuse or a stalled login): however fast they reconnect, many machines replace the budget's connections slowly enough
// that most of them may give way to a newcomer at any time, and the newcomer has its time to log in. A connection says
// hello (INIT) within helloSeconds and logs in within loginSeconds of it; one closed for no login in time
// leaves its address waiting as an abuse does (below), and an address that waits holds one connection
// not logged in (enough to be told why its login is refused). A connection carries one login: the
// server closes it when that login ends (a LOGOUT too, which the games of a starting match send while
// they keep their sockets for the match), so a player's logout never leaves a stalled connection behind
// nor makes its address wait. Logins
// from one address are few (loginsPerAddress); everything the server relays or answers with more bytes
// than it received (details, games lists, game changes, join requests, results and forwards) is paid
// from one budget per login, spent by the bytes that go out (to every player of a room for a message
// to the room): past it, the message is refused. Two logins never share a name in a room. A connection
// closed for abuse (too many refused messages) leaves its address, and its account, unable to log in for
// abuseWaitSeconds, twice that after the next abuse, and so on. Refused logins are refused messages too:
// logged while few, counted, and they close a connection that goes on.
//
// Joins: a player's join forward towards the host of a game asks to join it (the host asked by opening
// the game, or by inviting the player, whose forward then answers the invitation). The pair's join then
// gets a secret of 32 random bytes, sent with each PEER_JOIN between the two and to nobody else, which
// their handshake proves (LobbyMakeJoinProof). What a join relays goes only between its two sides: a
// host's forward reaches a player only once that player has asked (an invitation alone opens nothing), a
// join result only a player with a join under way with its sender, and a host's game lists beside the
// host only players who asked to join it.
//
// Addresses: players punch holes towards the addresses the players list and PEER_JOIN name, so both name
// only what the server saw: the address it hears a player from, a claimed public address only when it is
// that one, and the claimed home addresses (LAN, bound) only to players of the same public address and
// only private ones. A claimed address that is anyone else's never gets a datagram.
//
// Joined notices: a game's list holds LOBBY_MAX_LISTED_PLAYERS (itself among them) and drops every
// PLAYER_JOINED past that. The server keeps, for each login, the table ids its list holds as the server
// told them (the last LIST_RESPONSE, the joined notices since, less those that left), and sends a
// joined notice only to a login whose list has room: in a room of thousands a login costs a notice to
// the few whose lists are not full, not one to everyone. A game empties its list when it asks for it;
// what it holds is then at least what the server counts, so a list the server counts full is full.
//
// Refused messages change nothing. They are counted per connection and reason: the first few of a
// connection are logged one by one, the rest in a summary a minute (and when the connection goes);
// a connection refused more than dropsToClose times in a minute is closed. A connection's lines of its
// logins, logouts and games have a budget too (a few, then one every few seconds), the rest counted in
// the same summary.
#pragma once

#include "LobbyProtocol.h"
#include "LobbyTicket.h"
#include "MpNetSeal.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <string>
#include <utility>
#include <vector>

// A connection: the peer's 64-bit identity.
using LobbyConnId = uint64_t;

// Where the server's decisions go.
class LobbyServerLink
{
public:
  virtual ~LobbyServerLink() = default;
  // One message to one connection, reliable and ordered (bytes start with the lobby code).
  virtual void Send(LobbyConnId to, LobbySpan message) = 0;
  // The same message to many connections (a room), in that order: a link that can share one copy of the
  // bytes among them does so; this one sends to each in turn.
  virtual void SendToMany(const LobbyConnId* to, size_t count, LobbySpan message)
  {
    for (size_t i = 0; i < count; ++i)
      Send(to[i], message);
  }
  // Ends that connection; the server has already forgotten it.
  virtual void Close(LobbyConnId id) = 0;
  // From now on every datagram to and from that connection is sealed with these keys (its login was
  // accepted); what is sent after this call, the login's answer first, leaves sealed.
  virtual void Seal(LobbyConnId id, const MpNetSealKeys& keys) {}
};

struct LobbyServerSettings
{
  int maxPlayers = 1024;            // logins held at once (all rooms)
  int maxGames = 256;               // lobby games at once (all rooms)
  int maxListed = LOBBY_MAX_LISTED_PLAYERS;  // players in one LIST_RESPONSE: the client keeps no more
  double keepAliveSeconds = 10.0;   // a KEEP_ALIVE to every login this often (the client needs one in 35 s)
  double dropSeconds = 35.0;        // a login that answered no KEEP_ALIVE this long is dropped
  double helloSeconds = 5.0;        // a connection that has not said hello (INIT) by then is closed
  // ... and one that has not logged in this long after its hello (the game has its addresses before it
  // connects and logs in as soon as the hello is answered)
  double loginSeconds = 5.0;
  double forwardsPerSecond = 20.0;  // join forwards a login may send (a join tries every 0.1 s)
  double chatPerSecond = 4.0;       // chat lines a login may send (bursts of up to 8)
  int maxUnlogged = 64;             // connections that have not logged in, at once
  int unloggedPerAddress = 4;       // ... of them from one IPv4 address
  int unloggedPerSubnet = 16;       // ... of them from one /24 once the budget is full (a home or office
                                    // network, a small host)
  double abuseWaitSeconds = 30;     // an address or account closed for abuse waits this long (doubling)
  int maxPerAddress = 16;           // connections from one IPv4 address (the peer layer keeps it)
  int loginsPerAddress = 8;         // logins from one IPv4 address at once
  double budgetBytesPerSecond = 65536;  // what a login's relays and answers may send, in bytes
  double budgetBurstBytes = 262144;
  int loggedDrops = 5;              // refused messages of one connection logged one by one
  int dropsToClose = 100;           // refused messages of one connection in a minute that close it
  std::string loginProgram = "ZorvikR3";  // the only program this lobby admits
  uint16_t minVersion = 3000;       // LOGIN_V6 versions below are "too old"
  std::string news = "Welcome to the Zorvik lobby.";
  // The operator's message shown to each player at login (number 0: none): 1 a notice for 5 s, 2 a
  // message, 3 a message shown once a program run, 4 a warning, 5 a warning shown once a run. Title and
  // link (a web address) may be empty.
  int customNumber = 0;
  std::string customText, customTitle, customLink;
  // With a ticket key, every login must carry a good ticket of the web service: the server lists the
  // account's name, country and verified flag the ticket says, and a second login of an account ends
  // the first. Without one (open mode: tests, LAN parties) logins are taken as they come.
  bool ticketsRequired = false;
  LobbyTicketKey ticketKey{};
};

// The limits the settings must keep; false with the reason in *why.
bool LobbyServerSettingsValid(const LobbyServerSettings& settings, std::string* why);

class LobbyServer
{
public:
  using Clock = std::function<double()>;           // seconds, steady
  using Log = std::function<void(const char* line)>;

  using UnixClock = std::function<int64_t()>;      // seconds since 1970 (the tickets' expiry)

  LobbyServer(const LobbyServerSettings& settings, LobbyServerLink* link, Clock clock, Log log,
              UnixClock unixClock = nullptr);
  ~LobbyServer();

  // A connection opened from that address (IPv4 text and port as the server sees them).
  void OnConnect(LobbyConnId id, const std::string& ip, uint16_t port);
  // The connection closed or was lost: its login ends as if it had logged out.
  void OnDisconnect(LobbyConnId id);
  // One message from a connection.
  void OnMessage(LobbyConnId from, LobbySpan message);
  // Keep-alives, late logins and silent players; call it often (every 10 to 100 ms). It looks only at
  // the connections that have something due.
  void Tick();
  // Seconds until the next Tick has something to do (0 when something is due now; a large number when
  // nothing is waiting).
  double SecondsUntilDue() const;

  int NumConnections() const { return int(m_conns.size()); }
  int NumPlayers() const { return m_numPlayers; }
  int NumGames() const;

private:
  struct Room;
  struct Game;
  struct Player;
  struct Conn;
  struct JoinSide;
  // A token bucket: perSecond tokens a second, up to burst.
  struct Rate
  {
    double tokens = -1;
    double at = 0;
    bool Take(double now, double perSecond, double burst, double amount = 1)
    {
      if (tokens < 0)
        tokens = burst;
      else
        tokens = std::min(burst, tokens + std::max(0.0, now - at) * perSecond);
      at = now;
      if (tokens < amount)
        return false;
      tokens -= amount;
      return true;
    }
  };

  Conn* FindConn(LobbyConnId id);
  Player* FindPlayer(const Room& room, uint16_t tableId, uint16_t userId);
  bool IsSender(const Player& p, uint16_t tableId, uint16_t userId, int code);
  void Route(Conn& c, LobbySpan m);
  void Drop(Conn& c, int code, const char* why);
  // Takes bytes from the login's budget; false (the message refused, as code) past it.
  bool Spend(Player& p, int code, size_t bytes);
  void LogDropSummary(Conn& c);
  // A line of the connection's logins, logouts and games, while its budget of such lines lasts (else
  // counted for its summary).
  void ConnLogf(Conn& c, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
  // The connections not logged in: their number, those from ip and from its /24, and the oldest of all
  // and of that /24 that may give way (silent, or stalled after its hello; none: nullptr); for a
  // refusal's or a give-way's log line, the addresses that hold the most.
  struct Unlogged
  {
    int all = 0, fromIp = 0, fromSubnet = 0;
    Conn* oldest = nullptr;
    Conn* oldestOfSubnet = nullptr;
    // The oldest connection of the address holding the most (each of them on its way in or not), and
    // how many that address holds.
    Conn* oldestOfHeaviest = nullptr;
    int heaviest = 0;
    // The same inside the /24 holding the most (its address holding the most there), and how many that
    // /24 holds.
    Conn* oldestOfHeaviestSubnet = nullptr;
    int heaviestSubnet = 0;
  };
  Unlogged CountUnlogged(const std::string& ip) const;
  std::string UnloggedHolders() const;
  // Abuse: the wait of an address or account ("ip:..." or "account:..."), in seconds from now (0: none).
  // Returns the wait; its line is logged unless quiet.
  double Penalise(const std::string& key, bool quiet = false);
  // A connection that did not log in in time is closed, and its address waits as after an abuse (a wait
  // already running is not lengthened by the address's other connections that stalled with it).
  void CloseLate(Conn& c);
  double PenaltyLeft(const std::string& key) const;
  // Whether `player` has a join under way with `host`: it asked (its forward towards the host's game),
  // or when invitedToo also the host invited it, lately, on the connection it has now.
  bool JoinUnderWay(const Player& host, const Player& player, bool invitedToo) const;
  // A join relay's log line ("Join <what> from ... to ... relayed"), while the sender's lines are few.
  void LogRelay(Player& p, const char* what, const Player& to);
  // Forgets the connection and closes it; for abuse, its address and account wait before logging in.
  void CloseConn(LobbyConnId id, const char* why, bool abuse = false);

  void HandleInit(Conn& c, LobbySpan m);
  void HandleLogin(Conn& c, LobbySpan m);
  void Reject(Conn& c, uint16_t userId, uint8_t reason, const std::string& text);
  void HandlePlayerMessage(Player& p, int code, LobbySpan m);
  void HandleLogout(Player& p, LobbySpan m);
  void HandleKeepAlive(Player& p, LobbySpan m);
  void HandleChat(Player& p, LobbySpan m);
  void HandleList(Player& p, LobbySpan m);
  void HandleGetDetails(Player& p, LobbySpan m);
  void HandleDetails(Player& p, LobbySpan m);
  void HandleGetGames(Player& p, LobbySpan m);
  void HandleCreateGame(Player& p, LobbySpan m);
  void HandleUpdateGame(Player& p, LobbySpan m);
  void HandleEndGame(Player& p, LobbySpan m);
  void HandleJoinRequest(Player& p, LobbySpan m);
  void HandleJoinResult(Player& p, LobbySpan m);
  void HandleJoinForward(Player& p, LobbySpan m);
  // A player's record as the viewer is shown it: the room's copy, with the home addresses for a viewer
  // of the same public address.
  KRsPlayerRecord ListedFor(const Player& shown, const Player& viewer) const;
  void SendJoined(const Room& room, const Player& joined);  // PLAYER_JOINED to the rest of the room
  // The PEER_JOIN that tells `to` of a forward from `from` (the host's record of their join: side).
  KRsPeerJoinMsg PeerJoinFor(const Player& from, const Player& to, const JoinSide& side) const;

  // The player leaves its room; the caller closes the connection at once (a connection carries one
  // login: none is left to stall after it). loggedOut: it said so (LOGOUT), as both sides of a game that
  // starts do.
  void EndLogin(Conn& c, const char* why, bool loggedOut = false);
  // The host's game ends (the host may already have left the room).
  void EndGame(Room& room, Player& host, const char* why);
  void SendToConn(LobbyConnId id, const LobbyBytes& m);
  size_t RoomCost(const Room& room, const LobbyBytes& m) const;  // the bytes of m to the whole room
  void SendTo(const Player& p, const LobbyBytes& m);
  void SendToRoom(const Room& room, const LobbyBytes& m, const Player* except = nullptr);
  uint16_t NewTableId();
  // When the connection next needs the tick: its login deadline, or its login's next keep-alive or drop.
  double DueTime(const Conn& c) const;
  // Makes sure the tick looks at the connection by that time.
  void Schedule(Conn& c, double due);
  void Logf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void LogV(const char* fmt, va_list args);

  LobbyServerSettings m_settings;
  LobbyServerLink* m_link;
  Clock m_clock;
  Log m_log;
  UnixClock m_unixClock;
  std::map<LobbyConnId, std::unique_ptr<Conn>> m_conns;
  std::map<std::string, std::unique_ptr<Room>> m_rooms;  // by room key; a room goes with its last player
  std::map<uint16_t, Player*> m_tables;                   // table id -> login (unique, never 0)
  // Times at which a connection needs the tick, earliest first. An entry whose time is no longer its
  // connection's (rescheduled, or gone) is skipped when it comes up.
  struct Due
  {
    double at;
    LobbyConnId id;
    bool operator>(const Due& o) const { return at > o.at; }
  };
  std::priority_queue<Due, std::vector<Due>, std::greater<Due>> m_due;
  std::vector<LobbyConnId> m_fanOut;  // the connections of one message to a room
  std::vector<LobbyConnId> m_fanOutHome;  // ... those of a joined notice that shows the home addresses
  uint16_t m_lastTableId = 0;
  // Events that come in floods: logged at most once a minute, with their count.
  struct Tally
  {
    uint64_t count = 0;
    double loggedAt = -HUGE_VAL;
    bool Due(double now) { return ++count, now - loggedAt >= 60; }  // counts one; true when its line is due
    uint64_t Take(double now)  // the count for the line
    {
      loggedAt = now;
      return std::exchange(count, 0);
    }
  };
  Tally m_refusedConnections;  // an address past its share of connections not logged in
  Tally m_gaveWay;             // connections not logged in closed for a newcomer
  Tally m_waitingLogins;       // logins refused while their address or account waits after an abuse
  Rate m_lateLines;            // lines of connections closed for no login in time, all together
  Tally m_lateUnlogged;        // ... those past them
  // Addresses and accounts closed for abuse: until when they wait, and how many times they were closed
  // (the wait doubles each time; forgotten an hour after the wait ends).
  struct Penalty
  {
    double until = 0;
    int strikes = 0;
  };
  std::map<std::string, Penalty> m_penalties;
  // Addresses that pushed a connection out lately (OnConnect): what each may still push out.
  std::map<std::string, Rate> m_pushes;
  bool TakePush(const std::string& ip, double now);
  Tally m_unknownMessages;     // messages from connections already closed
  Rate m_dropLines;            // refused messages logged one by one, all connections together
  int m_numPlayers = 0;
  int m_numGames = 0;
};
