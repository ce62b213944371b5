// LobbyServerTest.cpp - the lobby server's rules driven by scripted clients in one process, on a clock
// the test turns: login with news and the own record in the list, keep-alives and the drop of a silent
// login, joined and left, chat, games, join requests, results and forwards, rooms, limits and the
// sender checks.
#include "LobbySamples.h"
#include "LobbyServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
// The network as the server sees it: what it sent to each connection and which it closed.
struct FakeNet : LobbyServerLink
{
  std::map<LobbyConnId, std::vector<LobbyBytes>> inbox;
  std::set<LobbyConnId> closed;
  void Send(LobbyConnId to, LobbySpan m) override { inbox[to].emplace_back(m.begin(), m.end()); }
  void Close(LobbyConnId id) override { closed.insert(id); }
};

struct Fixture
{
  FakeNet net;
  double now = 1000.0;
  std::vector<std::string> log;
  LobbyServerSettings settings;
  std::unique_ptr<LobbyServer> server;

  explicit Fixture(LobbyServerSettings s = {}) : settings(std::move(s))
  {
    settings.loginsPerAddress = 4000;  // every scripted client comes from 127.0.0.1
    settings.unloggedPerAddress = 4000;
    settings.unloggedPerSubnet = 4000;
    Use(settings);
  }
  // A server of exactly these settings (the shares of addresses and /24s kept).
  void Use(const LobbyServerSettings& s)
  {
    settings = s;
    server = std::make_unique<LobbyServer>(
      settings, &net, [this] { return now; }, [this](const char* line) { log.push_back(line); });
  }
  bool Logged(const std::string& part) const
  {
    for (const std::string& line : log)
      if (line.find(part) != std::string::npos)
        return true;
    return false;
  }
};

// A login with a STUN address (the server passes it on in PEER_JOIN).
KRsLoginMsg Login(const std::string& name, const std::string& room = "Main")
{
  KRsLoginMsg m = SampleLogin(name, room);
  m.stunIp = "203.0.113.7";
  m.stunPort = 50123;
  return m;
}

// One game's side of the lobby, scripted: it sends what the test says and keeps what the server sent,
// with the players list it would keep.
struct Client
{
  Fixture& f;
  LobbyConnId id;
  KRsLoginMsg login;
  uint16_t tableId = 0;
  std::map<uint16_t, std::string> names;  // table id -> listed name
  size_t read = 0;

  Client(Fixture& f, LobbyConnId id, KRsLoginMsg l, const char* ip = "127.0.0.1") : f(f), id(id), login(std::move(l))
  {
    f.server->OnConnect(id, ip, uint16_t(40000 + id % 1000));
  }
  void Send(const LobbyBytes& m) { f.server->OnMessage(id, m); }
  // Messages that arrived since the last call.
  std::vector<LobbyBytes> Take()
  {
    const std::vector<LobbyBytes>& all = f.net.inbox[id];
    std::vector<LobbyBytes> fresh(all.begin() + long(read), all.end());
    read = all.size();
    for (const LobbyBytes& m : fresh)
      Keep(m);
    return fresh;
  }
  std::vector<LobbyBytes> TakeCode(uint8_t code)
  {
    std::vector<LobbyBytes> out;
    for (LobbyBytes& m : Take())
      if (m[0] == code)
        out.push_back(std::move(m));
    return out;
  }
  void Keep(const LobbyBytes& m)
  {
    KRsPlayerRecord joined;
    std::vector<KRsPlayerRecord> list;
    KRsHeaderMsg left;
    if (m[0] == KRS_LIST_RESPONSE_V3to6 && LobbyParseListResponse(m, &list))
      for (const KRsPlayerRecord& r : list)
        names[r.tableId] = r.name;
    else if (m[0] == KRS_PLAYER_JOINED && LobbyParsePlayerJoined(m, &joined))
      names[joined.tableId] = joined.name;
    else if (m[0] == KRS_PLAYER_LEFT && LobbyParsePlayerLeft(m, &left))
      names.erase(left.tableId);
  }
  // INIT, LOGIN and the list, as the game logs in; the table id it was given.
  uint16_t LogIn()
  {
    Send(LobbyBuildInitRequest({login.userId}));
    Send(LobbyBuildLogin(login));
    for (const LobbyBytes& m : Take())
    {
      KRsLoginAcceptedMsg accepted;
      if (m[0] == KRS_LOGIN_ACCEPTED && LobbyParseLoginAccepted(m, &accepted))
        tableId = accepted.tableId;
    }
    Send(LobbyBuildList({login.loginProgram, login.room, login.gameType}));
    Take();
    return tableId;
  }
  KRsHeaderMsg Ids() const { return {tableId, login.userId}; }
  KRsLobbyGameNameMsg GameName(const char* name = "Standard") const { return {login.userId, tableId, name}; }
  std::vector<KRsLobbyGame> Games()
  {
    Send(LobbyBuildGetGamesList(Ids()));
    std::vector<KRsLobbyGame> games;
    for (const LobbyBytes& m : TakeCode(KRS_LOBBY_GAMES_LIST))
      EXPECT_TRUE(LobbyParseGamesList(m, &games));
    return games;
  }
  // Answers every KEEP_ALIVE that came; how many there were.
  int AnswerKeepAlives()
  {
    int n = 0;
    for (const LobbyBytes& m : TakeCode(KRS_KEEP_ALIVE))
    {
      KRsKeepAliveMsg ka;
      if (LobbyParseKeepAlive(m, &ka) && ka.userId == login.userId)
      {
        Send(LobbyBuildKeepAlive(ka));
        ++n;
      }
    }
    return n;
  }
};

// ================================================================================================

TEST(LobbyServer, LoginAcceptedWithNewsOwnRecordListedAndKeepAliveInTime)
{
  Fixture f;
  Client a(f, 7001, Login("Dr. [Pong]"));
  a.Send(LobbyBuildInitRequest({30090}));
  std::vector<LobbyBytes> got = a.Take();
  ASSERT_EQ(got.size(), 1u);
  KRsInitMsg init;
  ASSERT_TRUE(LobbyParseInitResponse(got[0], &init));
  EXPECT_EQ(init.userId, 30090);

  a.Send(LobbyBuildLogin(a.login));
  got = a.Take();
  ASSERT_EQ(got.size(), 1u);
  KRsLoginAcceptedMsg accepted;
  ASSERT_TRUE(LobbyParseLoginAccepted(got[0], &accepted));
  EXPECT_NE(accepted.tableId, 0);
  EXPECT_EQ(accepted.userId, 30090);
  EXPECT_EQ(accepted.news, f.settings.news);
  a.tableId = accepted.tableId;

  a.Send(LobbyBuildList({"ZorvikR3", "Main", LOBBY_GAME_CASUAL}));
  got = a.Take();
  ASSERT_EQ(got.size(), 1u);
  std::vector<KRsPlayerRecord> list;
  ASSERT_TRUE(LobbyParseListResponse(got[0], &list));
  ASSERT_EQ(list.size(), 1u);
  const KRsPlayerRecord& own = list[0];
  EXPECT_EQ(own.tableId, a.tableId);
  EXPECT_EQ(own.name, "Dr. Pong");  // formatted: what the client compares its own name with
  EXPECT_EQ(own.name, MpSytemFormatName(a.login.userName));
  EXPECT_EQ(own.guid, "7001");      // the connection's identity, not a claimed one
  EXPECT_EQ(own.netIp, "127.0.0.1");
  EXPECT_EQ(own.netPort, 40001);
  EXPECT_EQ(own.lanIp, "192.168.1.20");
  EXPECT_EQ(own.stunPort, 50123);
  EXPECT_EQ(own.internalAddress, "192.168.1.20");
  EXPECT_TRUE(f.Logged("Login 1 'Dr. Pong'"));
  EXPECT_TRUE(f.Logged("claims the identity 1234567890123"));

  // Keep-alives come well inside the client's 35 s, and carry its own ids.
  int keepAlives = 0;
  for (int step = 0; step < 70; ++step)
  {
    f.now += 0.5;
    f.server->Tick();
    for (const LobbyBytes& m : a.TakeCode(KRS_KEEP_ALIVE))
    {
      KRsKeepAliveMsg ka;
      ASSERT_TRUE(LobbyParseKeepAlive(m, &ka));
      EXPECT_EQ(ka.tableId, a.tableId);
      EXPECT_EQ(ka.userId, 30090);
      a.Send(LobbyBuildKeepAlive(ka));
      ++keepAlives;
    }
  }
  EXPECT_GE(keepAlives, 3);  // 35 s: one every 10 s
  EXPECT_EQ(f.server->NumPlayers(), 1);
}

TEST(LobbyServer, SecondClientSeesJoinedAndLeftWithUniqueTableIds)
{
  Fixture f;
  Client a(f, 1, Login("Alice")), b(f, 2, Login("Bob")), c(f, 3, Login("Carol"));
  a.LogIn();
  b.LogIn();
  EXPECT_NE(a.tableId, b.tableId);  // same user id, different logins
  a.Take();
  EXPECT_EQ(a.names.at(b.tableId), "Bob");
  EXPECT_EQ(b.names.size(), 2u);
  c.LogIn();
  b.Take();
  EXPECT_EQ(b.names.at(c.tableId), "Carol");

  b.Send(LobbyBuildLogout(b.Ids()));  // logs out
  std::vector<LobbyBytes> left = a.TakeCode(KRS_PLAYER_LEFT);
  ASSERT_EQ(left.size(), 1u);
  KRsHeaderMsg msg;
  ASSERT_TRUE(LobbyParsePlayerLeft(left[0], &msg));
  EXPECT_EQ(msg.tableId, b.tableId);
  EXPECT_EQ(c.TakeCode(KRS_PLAYER_LEFT).size(), 1u);

  f.server->OnDisconnect(c.id);  // the connection goes
  a.Take();
  EXPECT_EQ(a.names.size(), 1u);
  EXPECT_EQ(f.server->NumPlayers(), 1);
  EXPECT_EQ(f.server->NumConnections(), 1);  // b's connection ended with its logout
}

TEST(LobbyServer, ChatRelaysToTheRoomWithTheSendersIdsOnly)
{
  Fixture f;
  Client a(f, 1, Login("Dr. Pong")), b(f, 2, Login("Bob")), other(f, 3, Login("Olga", "Elsewhere"));
  a.LogIn();
  b.LogIn();
  other.LogIn();
  a.Take();
  EXPECT_EQ(a.names.size(), 2u);  // rooms do not mix
  EXPECT_TRUE(b.names.count(a.tableId));

  a.Send(LobbyBuildChatText({a.tableId, 30090, "Hello, who plays?"}));
  for (Client* to : {&a, &b})
  {
    std::vector<LobbyBytes> chat = to->TakeCode(KRS_CHAT_TEXT);
    ASSERT_EQ(chat.size(), 1u);
    KRsChatTextMsg m;
    ASSERT_TRUE(LobbyParseChatText(chat[0], &m));
    EXPECT_EQ(m.text, "Hello, who plays?");
    EXPECT_EQ(to->names.at(m.tableId), "Dr. Pong");  // the sender's name, as the receiver lists it
  }
  EXPECT_TRUE(other.TakeCode(KRS_CHAT_TEXT).empty());

  // Lines that claim another sender (the server's "System", another player) or carry no text go nowhere.
  a.Send(LobbyBuildChatText({a.tableId, LOBBY_SYSTEM_USER_ID, "I am the server"}));
  a.Send(LobbyBuildChatText({b.tableId, 30090, "I am Bob"}));
  a.Send(LobbyBuildChatText({a.tableId, 30090, ""}));
  EXPECT_TRUE(b.TakeCode(KRS_CHAT_TEXT).empty());
  EXPECT_TRUE(f.Logged("it names"));

  // A flood is cut to the burst; a second later lines go through again.
  for (int i = 0; i < 30; ++i)
    a.Send(LobbyBuildChatText({a.tableId, 30090, "spam"}));
  const size_t relayed = b.TakeCode(KRS_CHAT_TEXT).size();
  EXPECT_LT(relayed, 10u);
  EXPECT_GE(relayed, 6u);
  f.now += 1.0;
  a.Send(LobbyBuildChatText({a.tableId, 30090, "later"}));
  EXPECT_EQ(b.TakeCode(KRS_CHAT_TEXT).size(), 1u);
}

TEST(LobbyServer, CreateUpdateAndEndGameUpdateTheListForEveryone)
{
  LobbyServerSettings s;
  s.maxGames = 2;
  Fixture f(s);
  Client a(f, 1, Login("Alice")), b(f, 2, Login("Bob")), c(f, 3, Login("Carol")), d(f, 4, Login("Dan"));
  a.LogIn();
  b.LogIn();
  c.LogIn();
  d.LogIn();
  for (Client* x : {&a, &b, &c, &d})
    x->Take();

  a.Send(LobbyBuildCreateGame(a.GameName()));
  std::vector<LobbyBytes> result = a.TakeCode(KRS_LOBBY_CREATE_GAME_RESULT);
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0], LobbyBuildCreateGameResult({1}));
  EXPECT_EQ(b.TakeCode(KRS_LOBBY_GAMES_UPDATED).size(), 1u);
  std::vector<KRsLobbyGame> games = b.Games();
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].name, "Standard");
  ASSERT_EQ(games[0].players.size(), 1u);
  EXPECT_EQ(games[0].players[0].tableId, a.tableId);
  EXPECT_EQ(games[0].players[0].status, 1);

  // A second game of the same host, and a game past the limit, are refused.
  a.Send(LobbyBuildCreateGame(a.GameName()));
  EXPECT_EQ(a.TakeCode(KRS_LOBBY_CREATE_GAME_RESULT)[0], LobbyBuildCreateGameResult({4}));
  b.Send(LobbyBuildCreateGame(b.GameName("Bob's")));
  EXPECT_EQ(b.TakeCode(KRS_LOBBY_CREATE_GAME_RESULT)[0], LobbyBuildCreateGameResult({1}));
  c.Send(LobbyBuildCreateGame(c.GameName()));
  EXPECT_EQ(c.TakeCode(KRS_LOBBY_CREATE_GAME_RESULT)[0], LobbyBuildCreateGameResult({4}));
  EXPECT_EQ(f.server->NumGames(), 2);

  // The host's update: Carol joined (she asked, with her forward); a player of no room, a second Carol and
  // Dan, who never asked, are left out.
  c.Send(LobbyBuildJoinForward({c.tableId, 30090, a.tableId, 30090}));
  a.Take();
  KRsLobbyGame update{"Standard", 0, {{a.tableId, 30090, 1, 0}, {c.tableId, 30090, 8, 0}, {999, 30090, 8, 0},
                                      {c.tableId, 30090, 8, 0}, {d.tableId, 30090, 8, 0}}};
  d.Take();
  a.Send(LobbyBuildUpdateGame(update));
  EXPECT_EQ(d.TakeCode(KRS_LOBBY_GAMES_UPDATED).size(), 1u);
  games = d.Games();
  ASSERT_EQ(games.size(), 2u);
  ASSERT_EQ(games[0].players.size(), 2u);
  EXPECT_EQ(games[0].players[1].tableId, c.tableId);
  EXPECT_EQ(games[0].players[1].status, 8);

  // Only the host updates its game: Bob cannot rewrite Alice's.
  b.Send(LobbyBuildUpdateGame(update));
  EXPECT_EQ(d.Games()[0].players.size(), 2u);

  // A guest who leaves the lobby leaves the game; the host who ends it takes it off the list.
  c.Send(LobbyBuildLogout(c.Ids()));
  EXPECT_EQ(d.Games()[0].players.size(), 1u);
  d.Take();
  a.Send(LobbyBuildEndGame(a.GameName()));
  EXPECT_EQ(d.TakeCode(KRS_LOBBY_GAMES_UPDATED).size(), 1u);
  games = d.Games();
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].name, "Bob's");
  // A host who goes ends its game.
  f.server->OnDisconnect(b.id);
  EXPECT_EQ(d.TakeCode(KRS_LOBBY_GAMES_UPDATED).size(), 1u);
  EXPECT_TRUE(d.Games().empty());
  EXPECT_EQ(f.server->NumGames(), 0);
}

TEST(LobbyServer, JoinRequestsAndResultsRelayedOnlyBetweenPlayersOfTheRoom)
{
  Fixture f;
  Client host(f, 1, Login("Host")), guest(f, 2, Login("Guest")), idle(f, 3, Login("Idle")),
    far(f, 4, Login("Far", "Elsewhere"));
  host.LogIn();
  guest.LogIn();
  idle.LogIn();
  far.LogIn();
  host.Send(LobbyBuildCreateGame(host.GameName()));
  for (Client* x : {&host, &guest, &idle, &far})
    x->Take();

  const KRsLobbyJoinRequestMsg invite{1, 30090, host.tableId, 30090, guest.tableId};
  host.Send(LobbyBuildJoinRequest(invite));
  std::vector<LobbyBytes> got = guest.TakeCode(KRS_LOBBY_JOIN_REQUEST);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], LobbyBuildJoinRequest(invite));

  const KRsLobbyJoinResultMsg answer{30090, host.tableId, 30090, guest.tableId, LOBBY_JOIN_REJECTED};
  guest.Send(LobbyBuildJoinResult(answer));
  got = host.TakeCode(KRS_LOBBY_JOIN_RESULT);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], LobbyBuildJoinResult(answer));

  // Not relayed: a request from a player who hosts nothing, a guest's own request (flag 0), one to a
  // player of another room or to nobody, one naming another sender; a result naming another sender.
  const std::vector<std::pair<Client*, LobbyBytes>> refused = {
    {&idle, LobbyBuildJoinRequest({1, 30090, idle.tableId, 30090, guest.tableId})},
    {&host, LobbyBuildJoinRequest({0, 30090, host.tableId, 30090, guest.tableId})},
    {&host, LobbyBuildJoinRequest({1, 30090, host.tableId, 30090, far.tableId})},
    {&host, LobbyBuildJoinRequest({1, 30090, host.tableId, 30090, 999})},
    {&idle, LobbyBuildJoinRequest({1, 30090, host.tableId, 30090, guest.tableId})},
    {&idle, LobbyBuildJoinResult({30090, host.tableId, 30090, guest.tableId, LOBBY_JOIN_ACCEPTED})},
    {&guest, LobbyBuildJoinResult({30090, far.tableId, 30090, guest.tableId, LOBBY_JOIN_ACCEPTED})},
    // A result to a player of the room with no join under way with the sender.
    {&host, LobbyBuildJoinResult({30090, idle.tableId, 30090, host.tableId, LOBBY_JOIN_ACCEPTED})},
  };
  for (const auto& [from, m] : refused)
    from->Send(m);
  for (Client* x : {&host, &guest, &idle, &far})
  {
    EXPECT_TRUE(x->TakeCode(KRS_LOBBY_JOIN_REQUEST).empty());
    EXPECT_TRUE(x->TakeCode(KRS_LOBBY_JOIN_RESULT).empty());
  }
}

TEST(LobbyServer, JoinForwardBecomesPeerJoinForItsTargetRateLimited)
{
  Fixture f;
  Client host(f, 1, Login("Host")), guest(f, 2, Login("Guest")), third(f, 3, Login("Third"));
  host.LogIn();
  guest.LogIn();
  third.LogIn();
  // Hole punching goes only between the sides of a join: no game, no forward.
  guest.Send(LobbyBuildJoinForward({guest.tableId, 30090, host.tableId, 30090}));
  EXPECT_TRUE(host.TakeCode(KRS_PEER_JOIN_V6).empty());
  host.Send(LobbyBuildCreateGame(host.GameName()));
  host.Take();
  // The host punches back only towards the player who asked (or whom it invited).
  host.Send(LobbyBuildJoinForward({host.tableId, 30090, third.tableId, 30090}));
  EXPECT_TRUE(third.TakeCode(KRS_PEER_JOIN_V6).empty());

  guest.Send(LobbyBuildJoinForward({guest.tableId, 30090, host.tableId, 30090}));
  std::vector<LobbyBytes> got = host.TakeCode(KRS_PEER_JOIN_V6);
  ASSERT_EQ(got.size(), 1u);
  KRsPeerJoinMsg pj;
  ASSERT_TRUE(LobbyParsePeerJoin(got[0], &pj));
  EXPECT_EQ(pj.tableId, guest.tableId);
  EXPECT_EQ(pj.userId, 30090);
  EXPECT_EQ(pj.netIp, "127.0.0.1");  // as the server sees the guest
  EXPECT_EQ(pj.netPort, 40002);
  // Addresses the guest only claims, which are not where the server hears it, are not passed on: the
  // host's punches go to the guest alone. The LAN address goes to a host of the same public address.
  EXPECT_EQ(pj.externalIp, "");
  EXPECT_EQ(pj.localPublicIp, "");
  EXPECT_EQ(pj.lanIp, "192.168.1.20");
  EXPECT_EQ(pj.playerPort, 43710);
  EXPECT_EQ(pj.stunIp, "");
  EXPECT_EQ(pj.stunPort, 50123);
  EXPECT_TRUE(guest.TakeCode(KRS_PEER_JOIN_V6).empty());
  host.Send(LobbyBuildJoinForward({host.tableId, 30090, guest.tableId, 30090}));
  EXPECT_EQ(guest.TakeCode(KRS_PEER_JOIN_V6).size(), 1u);

  // To itself, or naming another sender: nothing.
  guest.Send(LobbyBuildJoinForward({guest.tableId, 30090, guest.tableId, 30090}));
  guest.Send(LobbyBuildJoinForward({host.tableId, 30090, guest.tableId, 30090}));
  EXPECT_TRUE(guest.TakeCode(KRS_PEER_JOIN_V6).empty());

  // A flood gives the target at most the rate's burst; the next second brings more.
  for (int i = 0; i < 200; ++i)
    guest.Send(LobbyBuildJoinForward({guest.tableId, 30090, host.tableId, 30090}));
  EXPECT_LE(host.TakeCode(KRS_PEER_JOIN_V6).size(), size_t(f.settings.forwardsPerSecond));
  f.now += 1.0;
  guest.Send(LobbyBuildJoinForward({guest.tableId, 30090, host.tableId, 30090}));
  EXPECT_EQ(host.TakeCode(KRS_PEER_JOIN_V6).size(), 1u);
}

// The join's secret goes to the two sides of a join they both asked for, the same to both, and to nobody
// else; the LAN address only to a side of the same public address, and only a private one.
TEST(LobbyServer, AJoinsSecretGoesToItsTwoSidesAlone)
{
  Fixture f;
  KRsLoginMsg away = Login("Away");
  away.lanIp = "192.168.1.30";
  KRsLoginMsg claims = Login("Claims");
  claims.lanIp = "203.0.113.99";  // a public address given as the LAN's
  Client host(f, 1, Login("Host")), guest(f, 2, Login("Guest")), other(f, 3, away, "198.51.100.9"),
    invited(f, 4, Login("Invited")), liar(f, 5, claims);
  for (Client* c : {&host, &guest, &other, &invited, &liar})
    c->LogIn();
  host.Send(LobbyBuildCreateGame(host.GameName()));
  host.Take();
  const auto peerJoins = [](Client& c) {
    std::vector<KRsPeerJoinMsg> out;
    for (const LobbyBytes& m : c.TakeCode(KRS_PEER_JOIN_V6))
    {
      KRsPeerJoinMsg pj;
      EXPECT_TRUE(LobbyParsePeerJoin(m, &pj));
      out.push_back(pj);
    }
    return out;
  };

  // The guest asks (its forward towards the host); the host answers: one secret, on both sides.
  guest.Send(LobbyBuildJoinForward({guest.tableId, 30090, host.tableId, 30090}));
  std::vector<KRsPeerJoinMsg> toHost = peerJoins(host);
  ASSERT_EQ(toHost.size(), 1u);
  ASSERT_TRUE(toHost[0].hasSecret);
  host.Send(LobbyBuildJoinForward({host.tableId, 30090, guest.tableId, 30090}));
  std::vector<KRsPeerJoinMsg> toGuest = peerJoins(guest);
  ASSERT_EQ(toGuest.size(), 1u);
  ASSERT_TRUE(toGuest[0].hasSecret);
  EXPECT_EQ(toGuest[0].secret, toHost[0].secret);
  const LobbyJoinSecret secret = toHost[0].secret;
  f.now += 1.0;
  guest.Send(LobbyBuildJoinForward({guest.tableId, 30090, host.tableId, 30090}));
  toHost = peerJoins(host);
  ASSERT_EQ(toHost.size(), 1u);
  EXPECT_EQ(toHost[0].secret, secret);  // the same join, the same secret

  // Another player's join with the host has its own secret, and it never sees the guest's. It comes from
  // another public address: no LAN address either way.
  f.now += 1.0;
  other.Send(LobbyBuildJoinForward({other.tableId, 30090, host.tableId, 30090}));
  toHost = peerJoins(host);
  ASSERT_EQ(toHost.size(), 1u);
  EXPECT_TRUE(toHost[0].hasSecret);
  EXPECT_NE(toHost[0].secret, secret);
  EXPECT_EQ(toHost[0].netIp, "198.51.100.9");
  EXPECT_EQ(toHost[0].lanIp, "");
  host.Send(LobbyBuildJoinForward({host.tableId, 30090, other.tableId, 30090}));
  toGuest = peerJoins(other);
  ASSERT_EQ(toGuest.size(), 1u);
  EXPECT_EQ(toGuest[0].lanIp, "");
  for (Client* c : {&guest, &invited, &liar})
    for (const KRsPeerJoinMsg& pj : peerJoins(*c))
      EXPECT_NE(pj.secret, toHost[0].secret);

  // A player the host invited hears of its forwards, with the secret, only once it answers (its own
  // forward): an invitation alone opens nothing.
  host.Send(LobbyBuildJoinRequest({1, 30090, host.tableId, 30090, invited.tableId}));
  f.now += 1.0;
  host.Send(LobbyBuildJoinForward({host.tableId, 30090, invited.tableId, 30090}));
  std::vector<KRsPeerJoinMsg> toInvited = peerJoins(invited);
  EXPECT_TRUE(toInvited.empty());
  invited.Send(LobbyBuildJoinForward({invited.tableId, 30090, host.tableId, 30090}));
  toHost = peerJoins(host);
  ASSERT_EQ(toHost.size(), 1u);
  ASSERT_TRUE(toHost[0].hasSecret);
  f.now += 1.0;
  host.Send(LobbyBuildJoinForward({host.tableId, 30090, invited.tableId, 30090}));
  toInvited = peerJoins(invited);
  ASSERT_EQ(toInvited.size(), 1u);
  EXPECT_EQ(toInvited[0].secret, toHost[0].secret);

  // A LAN address that is not a private one is not passed on.
  liar.Send(LobbyBuildJoinForward({liar.tableId, 30090, host.tableId, 30090}));
  toHost = peerJoins(host);
  ASSERT_EQ(toHost.size(), 1u);
  EXPECT_EQ(toHost[0].lanIp, "");

  // A join that went quiet for a minute starts again with a new secret.
  f.now += 61.0;
  guest.Send(LobbyBuildJoinForward({guest.tableId, 30090, host.tableId, 30090}));
  toHost = peerJoins(host);
  ASSERT_EQ(toHost.size(), 1u);
  EXPECT_NE(toHost[0].secret, secret);
}

// Players punch holes at what the players list names, so it names only what the server saw: the address
// it hears each player from, a claimed public address only when it is that one, and the claimed home
// addresses (LAN, bound) only to players of the same public address. Both ways a record reaches a
// player: the list it asks for, and the notice of a login after its own.
TEST(LobbyServer, ThePlayersListNamesOnlyAddressesTheServerSaw)
{
  Fixture f;
  KRsLoginMsg claims = Login("Claims");  // external 203.0.113.7, STUN 203.0.113.7, LAN and bound 192.168.1.20
  claims.localPublicIp = "198.51.100.2";  // the address the server hears it from
  Client home(f, 1, Login("Home"), "198.51.100.2"), away(f, 2, Login("Away"), "203.0.113.50");
  home.LogIn();
  away.LogIn();
  Client player(f, 3, claims, "198.51.100.2");
  player.LogIn();
  const auto records = [&player](Client& viewer) {
    std::vector<KRsPlayerRecord> out(2);
    for (const LobbyBytes& m : viewer.TakeCode(KRS_PLAYER_JOINED))
    {
      KRsPlayerRecord r;
      EXPECT_TRUE(LobbyParsePlayerJoined(m, &r));
      if (r.tableId == player.tableId)
        out[0] = r;
    }
    viewer.Send(LobbyBuildList({"ZorvikR3", "Main", LOBBY_GAME_CASUAL}));
    std::vector<KRsPlayerRecord> list;
    for (const LobbyBytes& m : viewer.TakeCode(KRS_LIST_RESPONSE_V3to6))
      EXPECT_TRUE(LobbyParseListResponse(m, &list));
    for (const KRsPlayerRecord& r : list)
      if (r.tableId == player.tableId)
        out[1] = r;
    return out;
  };
  struct Viewer
  {
    const char* what;
    Client* client;
    const char* home;  // the LAN and bound address it is shown
  };
  f.now += 10.0;  // list requests are rate-limited per login
  for (const Viewer& v : {Viewer{"another public address", &away, ""}, Viewer{"the same public address", &home, "192.168.1.20"}})
  {
    SCOPED_TRACE(v.what);
    const std::vector<KRsPlayerRecord> seen = records(*v.client);
    for (size_t i = 0; i < seen.size(); ++i)
    {
      SCOPED_TRACE(i == 0 ? "joined" : "list");
      const KRsPlayerRecord& r = seen[i];
      EXPECT_EQ(r.tableId, player.tableId);
      EXPECT_EQ(r.netIp, "198.51.100.2");
      EXPECT_EQ(r.localPublicIp, "198.51.100.2");
      EXPECT_EQ(r.externalIp, "");
      EXPECT_EQ(r.stunIp, "");
      EXPECT_EQ(r.playerPort, claims.playerPort);
      EXPECT_EQ(r.lanIp, v.home);
      EXPECT_EQ(r.internalAddress, *v.home ? v.home : "UNASSIGNED_SYSTEM_ADDRESS");
    }
  }
  // A home address that is a public one is listed to nobody.
  KRsLoginMsg liar = Login("Liar");
  liar.lanIp = liar.internalIp = "203.0.113.99";
  Client other(f, 4, liar, "198.51.100.2");
  other.LogIn();
  KRsPlayerRecord joined;
  const std::vector<LobbyBytes> notices = home.TakeCode(KRS_PLAYER_JOINED);
  ASSERT_EQ(notices.size(), 1u);
  ASSERT_TRUE(LobbyParsePlayerJoined(notices[0], &joined));
  EXPECT_EQ(joined.lanIp, "");
  EXPECT_EQ(joined.internalAddress, "UNASSIGNED_SYSTEM_ADDRESS");
}

// What one sender does again and again leaves a few log lines, each telling how many more there were:
// the tail of a closed connection's flood, join relays within the sender's budget, and the refusals of
// many connections opened one after another.
TEST(LobbyServer, FloodsLeaveAFewLogLines)
{
  const auto count = [](const Fixture& f, const std::string& part) {
    size_t n = 0;
    for (const std::string& line : f.log)
      n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
  };
  {
    SCOPED_TRACE("a closed connection's messages");
    Fixture f;
    for (int i = 0; i < 1000; ++i)
      f.server->OnMessage(99, LobbyBuildChatText({1, 30090, "late"}));
    EXPECT_EQ(count(f, "already closed"), 1u);
    f.now += 61.0;
    f.server->OnMessage(99, LobbyBuildChatText({1, 30090, "late"}));
    EXPECT_TRUE(f.Logged("Dropped 1000 message(s) from connections already closed"));
  }
  {
    SCOPED_TRACE("join relays");
    Fixture f;
    Client host(f, 1, Login("Host")), guest(f, 2, Login("Guest"));
    host.LogIn();
    guest.LogIn();
    host.Send(LobbyBuildCreateGame(host.GameName()));
    for (int i = 0; i < 500; ++i)
    {
      host.Send(LobbyBuildJoinRequest({1, 30090, host.tableId, 30090, guest.tableId}));
      guest.Send(LobbyBuildJoinResult({30090, host.tableId, 30090, guest.tableId, LOBBY_JOIN_ACCEPTED}));
    }
    EXPECT_EQ(guest.TakeCode(KRS_LOBBY_JOIN_REQUEST).size(), 500u);  // all within the budget
    EXPECT_LE(count(f, "Join request from"), 10u);
    EXPECT_LE(count(f, "Join result 1 from"), 10u);
    f.now += 5.0;
    host.Send(LobbyBuildJoinRequest({1, 30090, host.tableId, 30090, guest.tableId}));
    EXPECT_TRUE(f.Logged("relayed; 490 more of its relays went unlogged"));
  }
  {
    SCOPED_TRACE("refused logins");
    Fixture f;
    Client c(f, 1, Login("Old"));
    c.login.version = 1;
    c.Send(LobbyBuildInitRequest({30090}));
    for (int i = 0; i <= f.settings.dropsToClose && !f.net.closed.count(c.id); ++i)
      c.Send(LobbyBuildLogin(c.login));
    EXPECT_TRUE(f.net.closed.count(c.id));
    EXPECT_EQ(count(f, "Dropped LOGIN_V6"), size_t(f.settings.loggedDrops));
    EXPECT_TRUE(f.Logged("more messages dropped (96 LOGIN_V6: login refused (user 30090): reason 2)"));
    EXPECT_TRUE(f.Logged("ip:127.0.0.1 waits 30 s"));
  }
  {
    SCOPED_TRACE("refusals of many connections");
    LobbyServerSettings s;
    s.maxUnlogged = 4000;
    Fixture f(s);
    for (LobbyConnId id = 1; id <= 300; ++id)
    {
      f.server->OnConnect(id, "127.0.0.1", uint16_t(id));
      for (int i = 0; i < 3; ++i)
        f.server->OnMessage(id, LobbyBuildChatText({1, 30090, "not logged in"}));
      f.server->OnDisconnect(id);
    }
    EXPECT_LE(count(f, "Dropped CHAT_TEXT"), 50u);
    EXPECT_TRUE(f.Logged("more messages dropped (3 CHAT_TEXT: not logged in)"));
  }
}

TEST(LobbyServer, ClientThatStopsAnsweringKeepAlivesIsDropped)
{
  Fixture f;
  Client a(f, 1, Login("Awake")), b(f, 2, Login("Asleep"));
  a.LogIn();
  b.LogIn();
  b.Send(LobbyBuildCreateGame(b.GameName()));
  a.Take();
  const double start = f.now;
  // Bob answers the keep-alives for a while, then falls silent; Alice answers all.
  while (f.now < start + 80)
  {
    f.now += 0.25;
    f.server->Tick();
    a.AnswerKeepAlives();
    if (f.now < start + 20)
      b.AnswerKeepAlives();
    if (f.net.closed.count(b.id))
      break;
  }
  ASSERT_TRUE(f.net.closed.count(b.id));
  EXPECT_GT(f.now, start + 20 + f.settings.dropSeconds - f.settings.keepAliveSeconds);
  EXPECT_LE(f.now, start + 20 + f.settings.dropSeconds + 0.5);
  // Bob hears that its login ended; Alice sees it leave and its game go; Alice stays.
  EXPECT_EQ(f.net.inbox[b.id].back(), LobbyBuildLogout(b.Ids()));
  EXPECT_EQ(a.TakeCode(KRS_PLAYER_LEFT).size(), 0u);  // taken into a.names already by Take
  EXPECT_FALSE(a.names.count(b.tableId));
  EXPECT_TRUE(a.Games().empty());
  EXPECT_FALSE(f.net.closed.count(a.id));
  EXPECT_EQ(f.server->NumPlayers(), 1);
  EXPECT_EQ(f.server->NumConnections(), 1);
  EXPECT_TRUE(f.Logged("no keep-alive answered for 35 s"));
  // A keep-alive answer with another player's ids keeps nobody alive.
  Client c(f, 3, Login("Carol"));
  c.LogIn();
  for (int i = 0; i < 200 && !f.net.closed.count(c.id); ++i)
  {
    f.now += 0.5;
    f.server->Tick();
    a.AnswerKeepAlives();
    c.Send(LobbyBuildKeepAlive(a.Ids()));
  }
  EXPECT_TRUE(f.net.closed.count(c.id));
}

TEST(LobbyServer, LoginRefusalsAndLateConnections)
{
  LobbyServerSettings s;
  s.maxPlayers = 2;
  Fixture f(s);
  struct Case
  {
    const char* what;
    KRsLoginMsg login;
    uint8_t reason;
  };
  KRsLoginMsg otherProgram = Login("Eve"), old = Login("Eve"), unnamed = Login("[]()");
  otherProgram.loginProgram = "OtherGame";
  old.version = 2999;
  const Case cases[] = {
    {"another program", otherProgram, 1},
    {"too old", old, 2},
    {"a name of stripped characters only", unnamed, 3},
  };
  LobbyConnId id = 100;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Client x(f, ++id, c.login);
    x.Send(LobbyBuildLogin(c.login));
    std::vector<LobbyBytes> got = x.Take();
    ASSERT_EQ(got.size(), 1u);
    KRsLoginRejectedMsg r;
    ASSERT_TRUE(LobbyParseLoginRejected(got[0], &r));
    EXPECT_EQ(r.reason, c.reason);
    EXPECT_EQ(r.userId, 30090);
  }
  EXPECT_EQ(f.server->NumPlayers(), 0);

  Client a(f, 1, Login("Alice")), b(f, 2, Login("Bob")), c(f, 3, Login("Carol"));
  a.LogIn();
  // A second login on the same connection: "already logged in".
  a.Send(LobbyBuildLogin(a.login));
  KRsLoginRejectedMsg r;
  ASSERT_TRUE(LobbyParseLoginRejected(a.TakeCode(KRS_LOGIN_REJECTED).at(0), &r));
  EXPECT_EQ(r.reason, 4);
  b.LogIn();
  c.Send(LobbyBuildLogin(c.login));  // the lobby is full
  ASSERT_TRUE(LobbyParseLoginRejected(c.TakeCode(KRS_LOGIN_REJECTED).at(0), &r));
  EXPECT_EQ(r.reason, 3);
  EXPECT_EQ(r.text, "The lobby is full. Please try again later.");

  // A malformed login gets no answer; a connection that never logs in is closed after the login time.
  LobbyBytes broken = LobbyBuildLogin(Login("Mallory"));
  broken.pop_back();
  c.Send(broken);
  EXPECT_TRUE(c.Take().empty());
  f.now += f.settings.loginSeconds + 0.1;
  f.server->Tick();
  EXPECT_TRUE(f.net.closed.count(c.id));
  EXPECT_FALSE(f.net.closed.count(a.id));
  EXPECT_TRUE(f.Logged("no hello within 5 s"));
}

// The budget of connections not logged in: when it is full, the oldest connection not logged in gives
// way to a newcomer, whether it said hello or not, once it is silent for a second or stalled two seconds
// after its hello (younger ones are on their way in: the newcomer is refused); a /24 past its
// share makes room from its own connections; an address past its share is refused, and pushing others
// out is paid for by the address. A connection closed for no login in time leaves its address waiting,
// and holding one connection not logged in meanwhile.
TEST(LobbyServer, TheOldestUnloggedConnectionGivesWayWhenTheUnloggedAreMany)
{
  Fixture f;
  LobbyServerSettings s;
  s.maxUnlogged = 8;
  s.unloggedPerSubnet = 3;
  s.unloggedPerAddress = 2;
  f.Use(s);
  const auto open = [&](LobbyConnId id, const std::string& ip) {
    f.server->OnConnect(id, ip, 40000);
    f.now += 0.01;
    return !f.net.closed.count(id);
  };
  for (LobbyConnId id = 1; id <= 8; ++id)
    ASSERT_TRUE(open(id, "10.0." + std::to_string(id) + ".1"));
  f.server->OnMessage(1, LobbyBuildInitRequest({30090}));  // a hello keeps no place for long
  EXPECT_FALSE(open(9, "10.0.9.1"));
  EXPECT_TRUE(f.Logged("Refused 1 connection(s): 8 are not logged in, all of them on their way in"));
  f.now += 2;
  EXPECT_TRUE(open(10, "10.0.10.1"));
  EXPECT_TRUE(open(11, "10.0.11.1"));
  EXPECT_TRUE(f.net.closed.count(1) && f.net.closed.count(2));
  EXPECT_TRUE(f.Logged("gave way to newer ones"));

  // Three from one /24 push out the oldest (3, 4, 5); a fourth pushes out its /24's own oldest.
  for (LobbyConnId id : {12, 13, 14})
    EXPECT_TRUE(open(id, "10.9.9." + std::to_string(id)));
  f.now += 1;
  EXPECT_TRUE(open(15, "10.9.9.15"));
  EXPECT_TRUE(f.net.closed.count(12));
  EXPECT_FALSE(f.net.closed.count(6));
  // An address past its share is refused; its own connections stay.
  EXPECT_TRUE(open(16, "10.8.8.8"));
  EXPECT_TRUE(open(17, "10.8.8.8"));
  EXPECT_FALSE(open(18, "10.8.8.8"));
  EXPECT_EQ(f.server->NumConnections(), 8);

  // Nobody logs in: all are closed, and their addresses wait, one connection each meanwhile.
  f.now += s.helloSeconds + 0.1;
  f.server->Tick();
  EXPECT_EQ(f.server->NumConnections(), 0);
  EXPECT_TRUE(f.Logged("no hello within 5 s; ip:10.8.8.8 waits 30 s"));
  Client late(f, 20, Login("Late"), "10.8.8.8");
  EXPECT_FALSE(f.net.closed.count(20));
  EXPECT_FALSE(open(21, "10.8.8.8"));
  late.Send(LobbyBuildInitRequest({30090}));
  late.Send(LobbyBuildLogin(late.login));
  KRsLoginRejectedMsg r;
  ASSERT_TRUE(LobbyParseLoginRejected(late.TakeCode(KRS_LOGIN_REJECTED).at(0), &r));
  EXPECT_EQ(r.text, "Connections from here were closed for abuse. Please try again in 30 seconds.");
  // A hello and no login in time: the same, and the wait that runs is not lengthened.
  f.now += s.loginSeconds + 0.1;
  f.server->Tick();
  EXPECT_TRUE(f.net.closed.count(20));
  EXPECT_TRUE(f.Logged("Connection 20 closed: no login within 5 s of its hello."));
  // The connection of an address that waits gives way at once when the budget is full.
  EXPECT_TRUE(open(24, "10.8.8.8"));
  for (LobbyConnId id = 25; id < 32; ++id)
    ASSERT_TRUE(open(id, "10.7." + std::to_string(id) + ".1"));
  EXPECT_TRUE(open(32, "10.7.32.1"));
  EXPECT_TRUE(f.net.closed.count(24));
  f.now += 30;
  EXPECT_TRUE(open(22, "10.8.8.8"));
  EXPECT_TRUE(open(23, "10.8.8.8"));

  // Pushing out is paid for: a couple at once, then one every few seconds.
  s.unloggedPerAddress = 4000;
  s.unloggedPerSubnet = 4000;
  f.Use(s);
  for (LobbyConnId id = 30; id < 38; ++id)
    ASSERT_TRUE(open(id, "10.4.4." + std::to_string(id)));
  f.now += 1;
  for (LobbyConnId id = 40; id < 42; ++id)
    EXPECT_TRUE(open(id, "10.5.5.5")) << id;
  EXPECT_FALSE(open(44, "10.5.5.5"));
  EXPECT_TRUE(f.Logged("the address pushed out others a moment ago"));
  EXPECT_TRUE(open(45, "10.6.6.6"));  // another address pays its own
  f.now += 5;
  EXPECT_TRUE(open(46, "10.5.5.5"));
}

// Every place of the budget held by connections on their way in (under a second old): an address or a
// /24 holding two more than the newcomer's gives way (its oldest, of its address holding the most), so
// stalled connections from many addresses of a few networks, all young at once, cannot shut out a
// game; a crowd of one address and one /24 each (a restart) refuses its late members.
TEST(LobbyServer, WhenEveryHolderIsYoungTheNetworkHoldingTheMostGivesWay)
{
  struct Case
  {
    const char* name;
    std::vector<std::string> holders;  // connection 1, 2, ... in the order they came
    std::string newcomer;
    LobbyConnId givesWay;  // 0: the newcomer is refused
  };
  const Case cases[] = {
    {"many addresses of one /24, one each",
     {"10.1.1.1", "10.1.1.2", "10.1.1.3", "10.1.1.4", "10.1.1.5", "10.1.1.6", "10.1.1.7", "10.1.1.8"}, "10.2.2.2", 1},
    {"a lone game beside the crowd of its /24 stays",
     {"10.1.1.9", "10.2.2.2", "10.1.1.1", "10.1.1.1", "10.1.1.2", "10.1.1.2", "10.1.1.3", "10.1.1.4"}, "10.2.2.2", 3},
    {"one address and one /24 each",
     {"10.1.1.1", "10.2.1.1", "10.3.1.1", "10.4.1.1", "10.5.1.1", "10.6.1.1", "10.7.1.1", "10.8.1.1"}, "10.9.1.1", 0},
    {"the newcomer's /24 holds as many",
     {"10.1.1.1", "10.1.1.2", "10.1.1.3", "10.1.1.4", "10.2.2.1", "10.2.2.2", "10.2.2.3", "10.2.2.4"}, "10.2.2.9", 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Fixture f;
    LobbyServerSettings s;
    s.maxUnlogged = 8;
    s.unloggedPerAddress = 2;
    s.unloggedPerSubnet = 8;
    f.Use(s);
    LobbyConnId id = 0;
    for (const std::string& ip : c.holders)
    {
      f.server->OnConnect(++id, ip, 40000);
      f.server->OnMessage(id, LobbyBuildInitRequest({30090}));
      f.now += 0.05;
    }
    ASSERT_TRUE(f.net.closed.empty());
    f.server->OnConnect(++id, c.newcomer, 40000);
    EXPECT_EQ(f.net.closed.count(id), c.givesWay ? 0u : 1u);
    EXPECT_EQ(f.net.closed.size(), 1u);
    EXPECT_TRUE(f.net.closed.count(c.givesWay ? c.givesWay : id));
  }
}

// A connection closed for abuse leaves its address waiting before a login: 30 s, then twice as long after
// the next abuse; other addresses log in meanwhile, and the address logs in once its wait is over.
TEST(LobbyServer, AnAddressClosedForAbuseWaitsLongerEachTime)
{
  Fixture f;
  LobbyConnId next = 1;
  const auto abuse = [&] {
    Client c(f, next++, Login("Mallory"), "198.51.100.66");
    c.LogIn();
    for (int i = 0; i <= f.settings.dropsToClose && !f.net.closed.count(c.id); ++i)
      c.Send(LobbyBuildChatText({uint16_t(c.tableId + 1), 30090, "not mine"}));
    EXPECT_TRUE(f.net.closed.count(c.id));
  };
  const auto refused = [&](const char* ip, const char* name = "Mallory") {
    Client c(f, next++, Login(name), ip);
    c.Send(LobbyBuildInitRequest({30090}));
    c.Send(LobbyBuildLogin(c.login));
    return !c.TakeCode(KRS_LOGIN_REJECTED).empty();
  };
  abuse();
  EXPECT_TRUE(f.Logged("ip:198.51.100.66 waits 30 s"));
  EXPECT_TRUE(refused("198.51.100.66"));
  EXPECT_FALSE(refused("198.51.100.67", "Other"));
  // The refused connection is closed for no login in time: the wait that runs is not lengthened.
  f.now += 6;
  f.server->Tick();
  f.now += 25;
  abuse();
  EXPECT_TRUE(f.Logged("ip:198.51.100.66 waits 60 s"));
  f.now += 59;
  EXPECT_TRUE(refused("198.51.100.66"));
  f.now += 2;
  EXPECT_FALSE(refused("198.51.100.66"));
}

TEST(LobbyServer, SenderChecksDropServerCodesAndOtherPlayersIds)
{
  Fixture f;
  Client a(f, 1, Login("Alice")), b(f, 2, Login("Bob")), stranger(f, 3, Login("Stranger"));
  a.LogIn();
  b.LogIn();
  a.Take();
  b.Take();
  // Before its login a connection is heard only for INIT and LOGIN.
  stranger.Send(LobbyBuildChatText({a.tableId, 30090, "hi"}));
  stranger.Send(LobbyBuildGetGamesList(a.Ids()));
  // The server's own codes from a player: a forged departure, a forged list, a forged peer-join; an
  // external message (players send those to each other); a forged logout and details of another player.
  const std::vector<LobbyBytes> forged = {
    LobbyBuildPlayerLeft(b.Ids()),
    LobbyBuildPlayerJoined({}),
    LobbyBuildPeerJoin({b.tableId, 30090}),
    LobbyBuildLoginAccepted({b.tableId, 30090, "news"}),
    LobbyBuildGamesUpdated(),
    LobbyBuildExternal(LOBBY_EXT_START_GAME, a.tableId, 30090),
    LobbyBuildLogout(b.Ids()),
    LobbyBuildPlayerDetails({b.tableId, 30090, b.tableId, 30090, 2, 1}),
    LobbyBuildCreateGame(b.GameName()),
    LobbyBytes{99},
    LobbyBytes{},
  };
  for (const LobbyBytes& m : forged)
    a.Send(m);
  EXPECT_TRUE(b.Take().empty());
  EXPECT_TRUE(stranger.Take().empty());
  EXPECT_EQ(f.server->NumPlayers(), 2);
  EXPECT_EQ(f.server->NumGames(), 0);
  EXPECT_TRUE(f.Logged("only the server sends this"));
  EXPECT_TRUE(f.Logged("not logged in"));
}

TEST(LobbyServer, PlayerDetailsForwardedOnceThenAnsweredFromWhatTheServerKnows)
{
  Fixture f;
  Client a(f, 1, Login("Alice")), b(f, 2, Login("Bob"));
  a.LogIn();
  b.LogIn();
  a.Take();
  // Bob asks about Alice before she told: the question goes to her.
  const KRsGetPlayerDetailsMsg ask{b.tableId, 30090, a.tableId, 30090};
  b.Send(LobbyBuildGetPlayerDetails(ask));
  std::vector<LobbyBytes> got = a.TakeCode(KRS_GET_PLAYER_DETAILS);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], LobbyBuildGetPlayerDetails(ask));
  // Her answer goes to the whole room, with her ids in both pairs.
  a.Send(LobbyBuildPlayerDetails({a.tableId, 30090, a.tableId, 30090, 2, 1}));
  const LobbyBytes expected = LobbyBuildPlayerDetails({a.tableId, 30090, a.tableId, 30090, 2, 1});
  EXPECT_EQ(b.TakeCode(KRS_PLAYER_DETAILS), std::vector<LobbyBytes>{expected});
  EXPECT_EQ(a.TakeCode(KRS_PLAYER_DETAILS), std::vector<LobbyBytes>{expected});
  // Asked again, the server answers itself.
  b.Send(LobbyBuildGetPlayerDetails(ask));
  EXPECT_EQ(b.TakeCode(KRS_PLAYER_DETAILS), std::vector<LobbyBytes>{expected});
  EXPECT_TRUE(a.Take().empty());
}

TEST(LobbyServer, ListHoldsTheAskerFirstAndAtMostWhatTheClientKeeps)
{
  LobbyServerSettings s;
  s.maxListed = 3;
  Fixture f(s);
  std::vector<std::unique_ptr<Client>> clients;
  for (int i = 0; i < 5; ++i)
  {
    clients.push_back(std::make_unique<Client>(f, LobbyConnId(10 + i), Login("P" + std::to_string(i))));
    clients.back()->LogIn();
  }
  Client& last = *clients.back();
  last.Send(LobbyBuildList({"ZorvikR3", "Main", LOBBY_GAME_CASUAL}));
  std::vector<KRsPlayerRecord> list;
  ASSERT_TRUE(LobbyParseListResponse(last.TakeCode(KRS_LIST_RESPONSE_V3to6).at(0), &list));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].tableId, last.tableId);
  // Asking again and again gets a few lists (each up to 38 KB), then none until time passes.
  for (int i = 0; i < 10; ++i)
    last.Send(LobbyBuildList({"ZorvikR3", "Main", LOBBY_GAME_CASUAL}));
  EXPECT_LE(last.TakeCode(KRS_LIST_RESPONSE_V3to6).size(), 3u);
  f.now += 3.0;
  last.Send(LobbyBuildList({"ZorvikR3", "Main", LOBBY_GAME_CASUAL}));
  EXPECT_EQ(last.TakeCode(KRS_LIST_RESPONSE_V3to6).size(), 1u);
}

TEST(LobbyServer, SettingsLimits)
{
  std::string why;
  EXPECT_TRUE(LobbyServerSettingsValid({}, &why));
  LobbyServerSettings s;
  s.keepAliveSeconds = 40;  // the client would give up first
  EXPECT_FALSE(LobbyServerSettingsValid(s, &why));
  EXPECT_NE(why.find("keep-alive"), std::string::npos);
  s = {};
  s.maxPlayers = 5000;
  EXPECT_FALSE(LobbyServerSettingsValid(s, &why));
  s = {};
  s.maxListed = 101;
  EXPECT_FALSE(LobbyServerSettingsValid(s, &why));
}
}  // namespace

// The log tells a game that started (its host, with a guest it listed as connected, logs out as the start
// does) from one its host left (closed, or logged out before anyone connected), whichever side goes first.
TEST(LobbyServer, AGameThatStartedIsLoggedAsStartedNotAsLeftByItsHost)
{
  const struct
  {
    const char* what;
    uint8_t guestStatus;
    bool guestFirst, hostLogsOut;
    const char* logged;
  } cases[] = {
    {"started, the host logs out first", 8, false, true, "ended: started, its players went into their match"},
    {"started, the guest logs out first", 8, true, true, "ended: started, its players went into their match"},
    {"the guest never connected", 3, false, true, "ended: its host left"},
    {"the host's connection closed", 8, false, false, "ended: its host left"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    Fixture f;
    Client a(f, 1, Login("Anna")), b(f, 2, Login("Bert"));
    a.LogIn();
    b.LogIn();
    a.Send(LobbyBuildCreateGame(a.GameName()));
    b.Send(LobbyBuildJoinForward({b.tableId, 30090, a.tableId, 30090}));
    a.Send(LobbyBuildUpdateGame({"Standard", 0, {{a.tableId, 30090, 1, 0}, {b.tableId, 30090, c.guestStatus, 0}}}));
    if (c.guestFirst)
      b.Send(LobbyBuildLogout(b.Ids()));
    if (c.hostLogsOut)
      a.Send(LobbyBuildLogout(a.Ids()));
    else
      f.server->OnDisconnect(a.id);
    EXPECT_TRUE(f.Logged(c.logged));
    EXPECT_EQ(f.server->NumGames(), 0);
  }
}
