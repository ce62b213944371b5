// LobbyServerAbuseTest.cpp - the lobby server program against hostile clients on loopback: what one
// sender may cost it. Each case holds a slot, memory, the log or other players' bandwidth the way a
// script would, and checks that the server bounds it while honest players (from other loopback
// addresses) go on logging in.
#include "../lobby/LobbyServerPlayer.h"
#include "LobbyAbuse.h"
#include "LobbyTicket.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fstream>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <ctime>

namespace
{
const std::string kProgram = ZORVIK_BUILD_DIR "/ZorvikLobbyServer";
const std::string kNews = "Welcome to the Zorvik lobby.";

// Waits up to ms for the condition, polling.
bool Eventually(const std::function<bool()>& done, int ms)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done())
  {
    if (std::chrono::steady_clock::now() >= end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Polls the clients (their identifiers update Connected and Lost) for ms.
void PollFor(std::vector<std::unique_ptr<LobbyPeerClient>>& clients, int ms)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  LobbyBytes m;
  while (std::chrono::steady_clock::now() < end)
  {
    for (auto& c : clients)
      while (c->Poll(&m))
      {
      }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

long ResidentKiB(pid_t pid)
{
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0)
      return std::atol(line.c_str() + 6);
  return -1;
}

size_t CountLines(const std::string& text, const std::string& part)
{
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

// A client's first bytes 19, 21 and 22 are the layer's identifiers of a connection opened, closed and
// lost. Taken as events, they made the server forget (or open again) a connection that stayed open:
// slots held without a trace in the log.
TEST(LobbyServerAbuse, IdentifierBytesFromAClientCloseItsConnection)
{
  LobbyServerProcess server;
  ASSERT_TRUE(server.Start(kProgram, {})) << server.Output();
  ServerPlayer alice("Alice");
  alice.LogIn(server.Port(), kNews);
  for (uint8_t first : {MP_ID_NEW_INCOMING_CONNECTION, MP_ID_DISCONNECTION_NOTIFICATION, MP_ID_CONNECTION_LOST})
  {
    SCOPED_TRACE(int(first));
    LobbyPeerClient hostile;
    ASSERT_TRUE(hostile.Connect(server.Port()));
    ASSERT_TRUE(LobbyAbuseSendRaw(hostile, {first}));
    LobbyBytes m;
    EXPECT_TRUE(Eventually([&] { return hostile.Poll(&m), hostile.Lost(); }, 3000));
  }
  EXPECT_FALSE(server.Logged("opened again"));
  // Alice's login was never touched.
  ASSERT_TRUE(alice.peer.Send(LobbyBuildChatText({alice.tableId, 30090, "still here"})));
  LobbyBytes m;
  EXPECT_TRUE(alice.peer.WaitFor(KRS_CHAT_TEXT, &m));
}

// Connections from one address are few; the address of another player is not affected.
TEST(LobbyServerAbuse, OneAddressHoldsFewConnectionsAndOthersStillLogIn)
{
  LobbyServerProcess server;
  ASSERT_TRUE(server.Start(kProgram, {"--max-players", "8", "--max-per-address", "4"})) << server.Output();
  std::vector<std::unique_ptr<LobbyPeerClient>> hostile;
  for (int i = 0; i < 12; ++i)
  {
    hostile.push_back(std::make_unique<LobbyPeerClient>());
    ASSERT_TRUE(hostile.back()->StartConnect(server.Port()));
  }
  PollFor(hostile, 1500);
  int connected = 0;
  for (auto& c : hostile)
    connected += c->Connected() ? 1 : 0;
  EXPECT_LE(connected, 4);
  EXPECT_GE(connected, 1);
  ServerPlayer bob("Bob");
  bob.LogIn(server.Port(), kNews, "127.0.0.2");
}

// Connects that are never completed: each used to take a slot for half a minute, and to be answered
// again and again. One socket's flood now gets a few answers, and a player elsewhere logs in meanwhile.
TEST(LobbyServerAbuse, AHalfOpenFloodIsNotAmplifiedAndLoginsGoOn)
{
  LobbyServerProcess server;
  ASSERT_TRUE(server.Start(kProgram, {"--max-players", "16"})) << server.Output();  // 80 connections
  const int flood = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
  ASSERT_GE(flood, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(server.Port());
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  size_t sent = 0, answered = 0;
  uint8_t buf[2048];
  const auto drain = [&] {
    ssize_t n;
    while ((n = recv(flood, buf, sizeof(buf), 0)) > 0)
      answered += size_t(n);
  };
  for (uint32_t i = 0; i < 2000; ++i)
  {
    const std::vector<uint8_t> datagram = LobbyAbuseConnectDatagram(i + 1);
    if (sendto(flood, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)) > 0)
      sent += datagram.size();
    if (i % 100 == 0)
      drain();
  }
  ServerPlayer carol("Carol");
  carol.LogIn(server.Port(), kNews, "127.0.0.3");
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < end)
  {
    drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  close(flood);
  EXPECT_GT(sent, 0u);
  EXPECT_LT(answered, sent / 20) << answered << " bytes answered to " << sent;
}

// A message far larger than any of the lobby's is refused at its first fragment, before the server
// holds it.
TEST(LobbyServerAbuse, AnOversizedMessageCostsTheServerNoMemory)
{
  LobbyServerProcess server;
  ASSERT_TRUE(server.Start(kProgram, {})) << server.Output();
  const long before = ResidentKiB(server.Pid());
  ASSERT_GT(before, 0);
  std::vector<std::unique_ptr<LobbyPeerClient>> hostile;
  for (int i = 0; i < 2; ++i)
  {
    hostile.push_back(std::make_unique<LobbyPeerClient>());
    MpNetLimits limits;
    limits.maxMessageBytes = 32u << 20;
    hostile.back()->Peer()->SetLimits(limits);
    ASSERT_TRUE(hostile.back()->Connect(server.Port()));
    std::vector<uint8_t> huge(8u << 20, 'x');
    huge[0] = uint8_t(KRS_CHAT_TEXT + MP_BASE_MSG_OFFSET);
    ASSERT_TRUE(LobbyAbuseSendRaw(*hostile.back(), huge));
  }
  PollFor(hostile, 2500);
  const long after = ResidentKiB(server.Pid());
  EXPECT_LT(after - before, 8 * 1024) << before << " KiB before, " << after << " KiB after";
}

// A connection that has not logged in and sends message after message: a few lines in the log, a
// summary, and the connection closed. Connections not logged in from one address are few.
TEST(LobbyServerAbuse, AnUnloggedFloodIsCountedThenClosed)
{
  LobbyServerProcess server;
  ASSERT_TRUE(server.Start(kProgram, {"--logins-per-address", "3"})) << server.Output();
  LobbyPeerClient hostile;
  ASSERT_TRUE(hostile.Connect(server.Port()));
  for (int i = 0; i < 3000 && !hostile.Lost(); ++i)
  {
    LobbyAbuseSendRaw(hostile, {uint8_t(KRS_CHAT_TEXT + MP_BASE_MSG_OFFSET), 1, 2, 3}, false);
    LobbyBytes m;
    hostile.Poll(&m);
  }
  LobbyBytes m;
  EXPECT_TRUE(Eventually([&] { return hostile.Poll(&m), hostile.Lost(); }, 3000));
  EXPECT_TRUE(Eventually([&] { return server.Logged("too many refused messages"); }, 2000)) << server.Output();
  const std::string log = server.Output();
  EXPECT_LE(CountLines(log, "Dropped CHAT_TEXT"), 5u) << log;
  EXPECT_TRUE(server.Logged("more messages dropped")) << log;

  // Connections from one address that do not log in: three are kept, the others closed.
  std::vector<std::unique_ptr<LobbyPeerClient>> waiting;
  for (int i = 0; i < 6; ++i)
  {
    waiting.push_back(std::make_unique<LobbyPeerClient>());
    ASSERT_TRUE(waiting.back()->StartConnect(server.Port()));
  }
  PollFor(waiting, 1500);
  int open = 0;
  for (auto& c : waiting)
    open += c->Connected() && !c->Lost() ? 1 : 0;
  EXPECT_LE(open, 3);
  ServerPlayer dave("Dave");
  dave.LogIn(server.Port(), kNews, "127.0.0.2");
}

// Everything the server relays or answers with more than it got is paid from one budget per login:
// past it the messages are refused, and a login that goes on is closed.
TEST(LobbyServerAbuse, EachRelayedKindStopsAtTheLoginsBudget)
{
  constexpr int kSends = 3000;
  for (const LobbyRelayedKind& c : LobbyRelayedKinds())
  {
    SCOPED_TRACE(c.name);
    LobbyServerProcess server;
    ASSERT_TRUE(server.Start(kProgram, {"--budget", "1024"})) << server.Output();
    ServerPlayer alice("Alice"), bob("Bob");
    alice.LogIn(server.Port(), kNews);
    bob.LogIn(server.Port(), kNews, "127.0.0.2");
    LobbyBytes m;
    ASSERT_TRUE(alice.peer.Send(LobbyBuildCreateGame({30090, alice.tableId, "Standard"})));
    ASSERT_TRUE(alice.peer.WaitFor(KRS_LOBBY_CREATE_GAME_RESULT, &m));
    ASSERT_TRUE(bob.peer.WaitFor(KRS_LOBBY_GAMES_UPDATED, &m));
    int heard = 0;
    LobbyPeerClient& listener = c.toSelf ? alice.peer : bob.peer;
    for (int i = 0; i < kSends && !alice.peer.Lost(); ++i)
    {
      alice.peer.Send(c.make(alice.tableId, bob.tableId, i));
      while (listener.Poll(&m))
        heard += m[0] == c.heard ? 1 : 0;
      if (i % 20 == 19)  // paced below the peer layer's queue limit: the budget is what stops it
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < end)
      if (listener.Poll(&m))
        heard += m[0] == c.heard ? 1 : 0;
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_LT(heard, kSends / 3);
    EXPECT_TRUE(server.Logged("past its budget")) << server.Output();
    EXPECT_TRUE(Eventually([&] { return alice.peer.Poll(&m), alice.peer.Lost(); }, 3000));
  }
}

// Two logins never share a name in a room (chat shows names only); logins from one address are few.
TEST(LobbyServerAbuse, NamesAreUniqueInARoomAndOneAddressHasFewLogins)
{
  LobbyServerProcess server;
  ASSERT_TRUE(server.Start(kProgram, {"--logins-per-address", "2"})) << server.Output();
  ServerPlayer ann("Ann");
  ann.LogIn(server.Port(), kNews);
  struct Try
  {
    const char* name;
    const char* room;
    const char* bindIp;
    bool accepted;
  };
  for (const Try& t : {Try{"ann", "Main", "127.0.0.2", false}, Try{"Ann", "Other", "127.0.0.2", true},
                       Try{"Ben", "Main", "127.0.0.1", true}, Try{"Cid", "Main", "127.0.0.1", false}})
  {
    SCOPED_TRACE(t.name);
    LobbyPeerClient c;
    ASSERT_TRUE(c.Connect(server.Port(), 10000, t.bindIp));
    LobbyBytes m;
    ASSERT_TRUE(c.Send(LobbyBuildInitRequest({30090})));
    ASSERT_TRUE(c.WaitFor(KRS_INIT_RESPONSE, &m));
    ASSERT_TRUE(c.Send(LobbyBuildLogin(SampleLogin(t.name, t.room))));
    EXPECT_TRUE(c.WaitFor(t.accepted ? KRS_LOGIN_ACCEPTED : KRS_LOGIN_REJECTED, &m));
    // A login ends here without a word (its peer goes silently): the server still counts it.
  }
}

// Without tickets, a game that lost its connection and logs in again before the server saw it go (same
// name, same address) replaces its earlier login rather than being refused as a second player.
TEST(LobbyServerAbuse, WithoutTicketsTheSamePlayerLoggingInAgainReplacesItsEarlierLogin)
{
  LobbyServerProcess server;
  ASSERT_TRUE(server.Start(kProgram, {})) << server.Output();
  ServerPlayer ann("Ann");
  ann.LogIn(server.Port(), kNews);
  LobbyPeerClient again;
  ASSERT_TRUE(again.Connect(server.Port(), 10000, "127.0.0.1"));
  LobbyBytes m;
  ASSERT_TRUE(again.Send(LobbyBuildInitRequest({30090})));
  ASSERT_TRUE(again.WaitFor(KRS_INIT_RESPONSE, &m));
  ASSERT_TRUE(again.Send(LobbyBuildLogin(SampleLogin("Ann"))));
  EXPECT_TRUE(again.WaitFor(KRS_LOGIN_ACCEPTED, &m)) << server.Output();
  EXPECT_TRUE(Eventually([&] { return ann.peer.Poll(&m), ann.peer.Lost(); }, 3000));
}

// With a ticket key every login needs its account's ticket: the server lists what the ticket says,
// never what the login claims, refuses forged, altered and expired tickets, and a second login of an
// account ends the first.
TEST(LobbyServerAbuse, TicketsDecideWhoIsListed)
{
  const std::string keyFile = ZORVIK_BUILD_DIR "/lobby_abuse_ticket.key";
  LobbyTicketKey key{}, otherKey{};
  std::string hex;
  for (size_t i = 0; i < key.size(); ++i)
  {
    key[i] = uint8_t(i * 7 + 3);
    otherKey[i] = uint8_t(i * 5 + 1);
    char two[3];
    snprintf(two, sizeof(two), "%02x", unsigned(key[i]));
    hex += two;
  }
  unlink(keyFile.c_str());
  {
    std::ofstream out(keyFile);
    out << hex << "\n";
  }
  chmod(keyFile.c_str(), 0600);
  LobbyServerProcess server;
  ASSERT_TRUE(server.Start(kProgram, {"--ticket-key", keyFile})) << server.Output();
  EXPECT_TRUE(server.Logged("Logins must carry their account's ticket."));
  EXPECT_FALSE(server.Logged("Warning: no --ticket-key"));

  const int64_t now = int64_t(std::time(nullptr));
  const LobbyTicket kim{7, "Kim", "SE", true, now + 3600};
  const std::string good = LobbySignTicket(kim, key);
  LobbyTicket other = kim;
  other.id = 8;
  other.name = "Lee";
  const std::string lees = LobbySignTicket(other, key);
  // Lee's payload under Kim's MAC: another account's ticket made from pieces.
  const std::string spliced = lees.substr(0, lees.rfind('.')) + good.substr(good.rfind('.'));
  LobbyTicket old = kim;
  old.expiry = now - LOBBY_TICKET_SKEW - 60;

  const auto login = [&](const std::string& ticket, const char* bindIp, LobbyPeerClient& c, LobbyBytes* answer) {
    KRsLoginMsg m = SampleLogin("Mallory");
    m.country = "GB";
    m.accountVerified = 0;
    m.ticket = ticket;
    return LobbyAbuseLogIn(c, server.Port(), m, bindIp, answer);
  };
  struct Refused
  {
    const char* what;
    std::string ticket;
  };
  for (const Refused& r : {Refused{"none", ""}, Refused{"forged", LobbySignTicket(kim, otherKey)},
                           Refused{"another account's payload", spliced}, Refused{"expired", LobbySignTicket(old, key)}})
  {
    SCOPED_TRACE(r.what);
    LobbyPeerClient c;
    LobbyBytes answer;
    ASSERT_TRUE(login(r.ticket, "127.0.0.2", c, &answer));
    EXPECT_EQ(answer[0], KRS_LOGIN_REJECTED);
  }
  EXPECT_EQ(server.Output().find(good.substr(3, 20)), std::string::npos);  // no ticket in the log

  LobbyPeerClient first, second;
  LobbyBytes answer;
  ASSERT_TRUE(login(good, "127.0.0.3", first, &answer));
  ASSERT_EQ(answer[0], KRS_LOGIN_ACCEPTED);
  KRsLoginAcceptedMsg accepted;
  ASSERT_TRUE(LobbyParseLoginAccepted(answer, &accepted));
  ASSERT_TRUE(first.Send(LobbyBuildList({"ZorvikR3", "Main", LOBBY_GAME_CASUAL})));
  ASSERT_TRUE(first.WaitFor(KRS_LIST_RESPONSE_V3to6, &answer));
  std::vector<KRsPlayerRecord> list;
  ASSERT_TRUE(LobbyParseListResponse(answer, &list));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "Kim");
  EXPECT_EQ(list[0].country, "SE");
  EXPECT_EQ(list[0].accountVerified, 1);
  // The same account from elsewhere: the first login ends.
  ASSERT_TRUE(login(good, "127.0.0.4", second, &answer));
  EXPECT_EQ(answer[0], KRS_LOGIN_ACCEPTED);
  EXPECT_TRUE(first.WaitFor(KRS_LOGOUT_V3_TO_V6, &answer, 3000));
  EXPECT_TRUE(Eventually([&] { return first.Poll(&answer), first.Lost(); }, 3000));
  unlink(keyFile.c_str());
}

// A ticket as another implementation signs it (Python's hmac and json.dumps, which writes non-ASCII
// letters as \u escapes): key bytes 0..31.
TEST(LobbyTicket, ReadsATicketSignedElsewhere)
{
  LobbyTicketKey key{};
  for (size_t i = 0; i < key.size(); ++i)
    key[i] = uint8_t(i);
  const std::string text =
    "v1.eyJpZCI6NywibmFtZSI6IlpvXHUwMGViIFx1ZDgzZFx1ZGUwMCIsImNvdW50cnkiOiJTRSIsInZlcmlmaWVkIjowLCJleHAiOjIwMDAwMDAwMDB9.t_Hot5B63y690Af7nwNmsK-HoqhG5P2NyuzZshKIFas";
  LobbyTicket t;
  ASSERT_EQ(LobbyVerifyTicket(text, key, 1900000000, &t), LobbyTicketCheck::Ok);
  EXPECT_EQ(t.id, 7);
  EXPECT_EQ(t.name, "Zo\xc3\xab \xf0\x9f\x98\x80");
  EXPECT_EQ(t.country, "SE");
  EXPECT_FALSE(t.verified);
  EXPECT_EQ(LobbyVerifyTicket(text, key, 2000000000 + LOBBY_TICKET_SKEW + 1, &t), LobbyTicketCheck::Expired);
  std::string altered = text;
  altered[5] = altered[5] == 'A' ? 'B' : 'A';
  EXPECT_NE(LobbyVerifyTicket(altered, key, 1900000000, &t), LobbyTicketCheck::Ok);
  EXPECT_EQ(LobbySignTicket(t, key).substr(0, 3), "v1.");
}
}  // namespace

