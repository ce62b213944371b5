// LobbyServerAbuseTest.cpp - the lobby server program against hostile clients on loopback: what one
// sender may cost it. Each case holds a slot, memory, the log or other players' bandwidth the way a
// script would, and checks that the server bounds it while honest players (from other loopback
// addresses) go on logging in.
#include "../lobby/LobbyServerPlayer.h"
#include "ForgedDatagrams.h"
#include "LobbyAbuse.h"
#include "LobbyTicket.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <thread>
#include <fstream>
#include <sstream>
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

// A connection the server closes is heard closed at once; one it only dropped would be noticed after the
// client's own loss time (10 s). A loaded machine still closes within this.
constexpr int kClosedMs = 8000;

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
    EXPECT_TRUE(Eventually([&] { return hostile.Poll(&m), hostile.Lost(); }, kClosedMs));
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
  ASSERT_TRUE(server.Start(kProgram, {"--unlogged-per-address", "3"})) << server.Output();
  LobbyPeerClient hostile;
  ASSERT_TRUE(hostile.Connect(server.Port()));
  for (int i = 0; i < 3000 && !hostile.Lost(); ++i)
  {
    LobbyAbuseSendRaw(hostile, {uint8_t(KRS_CHAT_TEXT + MP_BASE_MSG_OFFSET), 1, 2, 3}, false);
    LobbyBytes m;
    hostile.Poll(&m);
  }
  LobbyBytes m;
  EXPECT_TRUE(Eventually([&] { return hostile.Poll(&m), hostile.Lost(); }, kClosedMs));
  EXPECT_TRUE(Eventually([&] { return server.Logged("too many refused messages"); }, 20000)) << server.Output();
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

// 64 connections that never say a word, 8 from each of 8 addresses, used to fill the budget of
// connections not logged in and shut the lobby for everyone: now each address holds a small share, the
// oldest silent one gives way when the budget is full, and the refusal names the addresses that hold it.
TEST(LobbyServerAbuse, SilentConnectionsFromFewAddressesLeaveRoomForAnHonestLogin)
{
  LobbyServerProcess server;
  ASSERT_TRUE(server.Start(kProgram, {})) << server.Output();
  std::vector<std::unique_ptr<LobbyPeerClient>> silent;
  for (int address = 0; address < 8; ++address)
  {
    const std::string ip = "127.0.0." + std::to_string(10 + address);
    for (int i = 0; i < 8; ++i)
    {
      silent.push_back(std::make_unique<LobbyPeerClient>());
      ASSERT_TRUE(silent.back()->StartConnect(server.Port(), ip.c_str()));
    }
  }
  PollFor(silent, 1500);
  ServerPlayer honest("Honest");
  honest.LogIn(server.Port(), kNews, "127.0.0.2");
  EXPECT_TRUE(Eventually([&] { return server.Logged("Refused"); }, 20000)) << server.Output();
  const std::string log = server.Output();
  const size_t refusal = log.find("Refused");
  ASSERT_NE(refusal, std::string::npos);
  const std::string line = log.substr(refusal, log.find('\n', refusal) - refusal);
  EXPECT_NE(line.find("the most from 127.0.0.1"), std::string::npos) << line;  // one of the holders
  EXPECT_EQ(line.find("127.0.0.2"), std::string::npos) << line;               // not the honest player
}

// 64 addresses (in 16 /24s) with 4 connections each that say hello and never log in, each opened again
// as soon as it is closed, used to hold the whole budget of connections not logged in: 0 of 10 honest
// logins. Now the oldest that stalled gives way to each newcomer, at a pace the addresses pay for, and
// those that stall are closed and their addresses wait. An honest login tries as the game does (three
// connections at most) and must be in within 4 s.
TEST(LobbyServerAbuse, StallingConnectionsFromManyAddressesLeaveRoomForHonestLogins)
{
  LobbyServerProcess server;
  ASSERT_TRUE(server.Start(kProgram, {})) << server.Output();
  constexpr int kAddresses = 64, kEach = 4;
  std::atomic<bool> stop{false};
  std::atomic<int> opened{0};
  std::thread stallers([&] {
    struct Staller
    {
      std::string ip;
      std::unique_ptr<LobbyPeerClient> peer;
      bool hello = false;
    };
    std::vector<Staller> all;
    for (int i = 0; i < kAddresses * kEach; ++i)
      all.push_back({"127.1." + std::to_string(i / kEach / 4) + "." + std::to_string(1 + i / kEach % 4), nullptr});
    LobbyBytes m;
    while (!stop)
    {
      for (Staller& s : all)
      {
        if (!s.peer || s.peer->Lost())
        {
          s.peer = std::make_unique<LobbyPeerClient>();
          s.hello = false;
          s.peer->StartConnect(server.Port(), s.ip.c_str());
          ++opened;
        }
        while (s.peer->Poll(&m))
        {
        }
        if (s.peer->Connected() && !s.hello)
          s.hello = s.peer->Send(LobbyBuildInitRequest({30090}));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  struct Join
  {
    std::atomic<bool>& stop;
    std::thread& thread;
    ~Join()
    {
      stop = true;
      thread.join();
    }
  } join{stop, stallers};
  ASSERT_TRUE(Eventually([&] { return server.Logged("gave way to newer ones") || server.Logged("Refused"); }, 10000))
    << server.Output();
  // Past the stallers' first login deadline. They push out one another's forerunners together, so all 64
  // places are often held by connections under a second old, one an address: their /24s give way.
  std::this_thread::sleep_for(std::chrono::seconds(7));
  // An honest login is in before a stalled holder's own login time (5 s) could have made room for it:
  // on a loaded machine one try took 2.06 s, and a try cut short costs a second push.
  constexpr int kInSeconds = 4;
  int loggedIn = 0;
  std::string failures;
  for (int i = 0; i < 10; ++i)
  {
    const auto start = std::chrono::steady_clock::now();
    LobbyBytes answer;
    const std::string ip = "127.0.0." + std::to_string(2 + i);
    bool answered = false;
    std::string attempts;  // how each try ended and when: a refusal at once differs from a slow answer
    for (int attempt = 1; attempt <= LOBBY_LOGIN_TRIES && !answered; ++attempt)
    {
      std::this_thread::sleep_for(std::chrono::duration<double>(LobbyLoginPauseSeconds(attempt)));  // as a game
      LobbyPeerClient honest;
      answered = LobbyAbuseLogIn(honest, server.Port(), SampleLogin("Honest" + std::to_string(i)), ip.c_str(),
                                 &answer, 1000 * kInSeconds);
      if (answered && answer[0] == KRS_LOGIN_ACCEPTED)
        honest.Peer()->CloseConnection(honest.Server(), true);
      char line[96];
      snprintf(line, sizeof(line), " %s at %.3f s", answered ? "answered" : honest.Lost() ? "closed" : "no answer",
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      attempts += line;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool accepted = answered && answer[0] == KRS_LOGIN_ACCEPTED;
    if (accepted && seconds < kInSeconds)
      ++loggedIn;
    else
    {
      KRsLoginRejectedMsg rejected;
      const bool why = answered && !accepted && LobbyParseLoginRejected(answer, &rejected);
      failures += " " + ip + (accepted ? " in, but late" : why ? " refused (" + rejected.text + ")" : " not in") +
                  " after " + std::to_string(seconds) + " s (tries:" + attempts + ");";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::string summary;  // the server's lines beside those of each connection opened
  std::istringstream lines(server.Output());
  for (std::string line; std::getline(lines, line);)
    if (line.find(" from 127.1.") == std::string::npos || line.find("gave way") != std::string::npos ||
        line.find("Refused") != std::string::npos)
      summary += line + "\n";
  EXPECT_EQ(loggedIn, 10) << failures << "\n" << summary.substr(0, 8000);
  EXPECT_GT(opened.load(), kAddresses * kEach);  // they were closed and came again
}

// A client that creates and ends games on one connection as fast as the server answers: its lines are a
// few, then counted (54,197 lines in 40 s before, with logins and logouts between them; a logout now
// ends its connection). The summary comes when the connection goes.
TEST(LobbyServerAbuse, CreateEndAndLoginFloodsLeaveAFewLines)
{
  LobbyServerProcess server;
  ASSERT_TRUE(server.Start(kProgram, {})) << server.Output();
  ServerPlayer mallory("Mallory");
  mallory.LogIn(server.Port(), kNews);
  const uint16_t tableId = mallory.tableId;
  constexpr int kRounds = 300;
  for (int i = 0; i < kRounds; ++i)
  {
    ASSERT_TRUE(mallory.peer.Send(LobbyBuildCreateGame({30090, tableId, "Standard"})));
    ASSERT_TRUE(mallory.peer.Send(LobbyBuildEndGame({30090, tableId, "Standard"})));
    LobbyBytes m;
    ASSERT_TRUE(mallory.peer.WaitFor(KRS_LOBBY_CREATE_GAME_RESULT, &m)) << server.Output();
  }
  ASSERT_TRUE(mallory.peer.Send(LobbyBuildLogout({tableId, 30090})));
  EXPECT_TRUE(Eventually([&] { return server.Logged("went unlogged"); }, 20000)) << server.Output();
  const std::string log = server.Output();
  const size_t lines = CountLines(log, "Game 'Standard'") + CountLines(log, "Login ") + CountLines(log, "Logout ");
  EXPECT_LE(lines, 30u) << log;
}

// A game logs out when its match starts and keeps its socket, and with it the connection, for the
// match. The server kept that connection, closed it 5 s later as a hello without a login and made the
// address wait 30 s: a player back from a short match could not log in. A logout now ends its
// connection and leaves its address free, while a connection that says hello and never logs in still
// makes its address wait.
TEST(LobbyServerAbuse, ALogoutEndsItsConnectionAndOnlyAStalledHelloMakesItsAddressWait)
{
  LobbyServerProcess server;
  ASSERT_TRUE(server.Start(kProgram, {})) << server.Output();
  struct Case
  {
    const char* what;
    const char* ip;
    bool logsIn;   // else it says hello only
    bool welcome;  // its address logs in again as soon as the connection is gone
  };
  const Case cases[] = {
    {"logs in, then out as a match starts", "127.0.0.3", true, true},
    {"says hello and stalls", "127.0.0.4", false, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const KRsLoginMsg login = SampleLogin(std::string("Returner") + c.ip[8]);
    LobbyPeerClient first;
    LobbyBytes m;
    if (c.logsIn)
    {
      ASSERT_TRUE(LobbyAbuseLogIn(first, server.Port(), login, c.ip, &m)) << server.Output();
      KRsLoginAcceptedMsg accepted;
      ASSERT_TRUE(LobbyParseLoginAccepted(m, &accepted)) << server.Output();
      ASSERT_TRUE(first.Send(LobbyBuildLogout({accepted.tableId, login.userId})));
    }
    else
    {
      ASSERT_TRUE(first.Connect(server.Port(), 5000, c.ip));
      ASSERT_TRUE(first.Send(LobbyBuildInitRequest({login.userId})));
      ASSERT_TRUE(first.WaitFor(KRS_INIT_RESPONSE, &m));
    }
    // The client never closes it: the server does, after the logout or past the login time.
    ASSERT_TRUE(Eventually([&] {
      while (first.Poll(&m))
      {
      }
      return first.Lost();
    }, 15000)) << server.Output();
    LobbyPeerClient again;
    ASSERT_TRUE(LobbyAbuseLogIn(again, server.Port(), login, c.ip, &m)) << server.Output();
    EXPECT_EQ(m[0] == KRS_LOGIN_ACCEPTED, c.welcome) << server.Output();
    EXPECT_EQ(server.Logged(std::string("ip:") + c.ip + " waits"), !c.welcome) << server.Output();
  }
  EXPECT_TRUE(server.Logged("closed: logged out.")) << server.Output();
}

// A connection closed for abuse used to log in again at once: its address now waits, the first time
// 30 s, and says so; another address logs in meanwhile.
TEST(LobbyServerAbuse, AnAddressClosedForAbuseWaitsBeforeLoggingInAgain)
{
  LobbyServerProcess server;
  ASSERT_TRUE(server.Start(kProgram, {})) << server.Output();
  {
    ServerPlayer mallory("Mallory");
    mallory.LogIn(server.Port(), kNews);
    // Chat naming another sender: refused, every one. Half as many again as the refusals that close a
    // connection, and fewer than the owner's queue holds for one (256): however slowly a loaded server
    // reads them, the refusals are what close it, never its queue.
    for (int i = 0; i < 150 && !mallory.peer.Lost(); ++i)
    {
      mallory.peer.Send(LobbyBuildChatText({uint16_t(mallory.tableId + 1), 30090, "not mine"}));
      LobbyBytes m;
      mallory.peer.Poll(&m);
    }
    LobbyBytes m;
    ASSERT_TRUE(Eventually([&] { return mallory.peer.Poll(&m), mallory.peer.Lost(); }, kClosedMs)) << server.Output();
  }
  LobbyPeerClient again;
  LobbyBytes answer;
  ASSERT_TRUE(LobbyAbuseLogIn(again, server.Port(), SampleLogin("Mallory"), "127.0.0.1", &answer));
  ASSERT_EQ(answer[0], KRS_LOGIN_REJECTED) << server.Output();
  KRsLoginRejectedMsg rejected;
  ASSERT_TRUE(LobbyParseLoginRejected(answer, &rejected));
  EXPECT_NE(rejected.text.find("try again in "), std::string::npos) << rejected.text;
  EXPECT_TRUE(server.Logged("ip:127.0.0.1 waits 30 s")) << server.Output();
  ServerPlayer other("Other");
  other.LogIn(server.Port(), kNews, "127.0.0.2");
}

// What a join relays goes between its two sides only: a host lists only players who asked to join its
// game, a join result reaches only a player with a join under way with its sender, and an invitation
// nobody answered opens no hole punching towards the invited. Each was relayed before.
TEST(LobbyServerAbuse, JoinRelaysGoOnlyBetweenTheSidesOfAJoin)
{
  LobbyServerProcess server;
  ASSERT_TRUE(server.Start(kProgram, {})) << server.Output();
  ServerPlayer host("Host"), bob("Bob"), carol("Carol");
  host.LogIn(server.Port(), kNews);
  bob.LogIn(server.Port(), kNews, "127.0.0.2");
  carol.LogIn(server.Port(), kNews, "127.0.0.3");
  LobbyBytes m;
  ASSERT_TRUE(host.peer.Send(LobbyBuildCreateGame({30090, host.tableId, "Standard"})));
  ASSERT_TRUE(host.peer.WaitFor(KRS_LOBBY_CREATE_GAME_RESULT, &m));
  const auto gamePlayers = [&](ServerPlayer& viewer) {
    std::vector<KRsLobbyGame> games;
    EXPECT_TRUE(viewer.peer.Send(LobbyBuildGetGamesList({viewer.tableId, 30090})));
    LobbyBytes list;
    if (!viewer.peer.WaitFor(KRS_LOBBY_GAMES_LIST, &list) || !LobbyParseGamesList(list, &games) || games.size() != 1)
      return size_t(0);
    return games[0].players.size();
  };
  // Each refused relay is followed by a chat line of the sender, which the listener hears after it: the
  // relay did not come when the chat line comes first.
  const auto heardBefore = [&](ServerPlayer& listener, uint8_t code, const std::string& mark) {
    EXPECT_TRUE(host.peer.Send(LobbyBuildChatText({host.tableId, 30090, mark})));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    LobbyBytes got;
    while (std::chrono::steady_clock::now() < end)
      if (!listener.peer.Poll(&got))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      else if (got[0] == code)
        return true;
      else if (got[0] == KRS_CHAT_TEXT)
      {
        KRsChatTextMsg chat;
        if (LobbyParseChatText(got, &chat) && chat.text == mark)
          return false;
      }
    ADD_FAILURE() << "the mark never came";
    return true;
  };

  // The host lists Bob, who never asked to join.
  KRsLobbyGame update{"Standard", 0, {{host.tableId, 30090, 1, 0}, {bob.tableId, 30090, 8, 0}}};
  ASSERT_TRUE(host.peer.Send(LobbyBuildUpdateGame(update)));
  EXPECT_FALSE(heardBefore(carol, 0xFF, "listed"));
  EXPECT_EQ(gamePlayers(carol), 1u);
  // A join result to Carol, who has no join under way with the host.
  ASSERT_TRUE(host.peer.Send(LobbyBuildJoinResult({30090, carol.tableId, 30090, host.tableId, LOBBY_JOIN_ACCEPTED})));
  EXPECT_FALSE(heardBefore(carol, KRS_LOBBY_JOIN_RESULT, "result"));
  // An invitation Bob never answers, then the host's hole punching towards him.
  ASSERT_TRUE(host.peer.Send(LobbyBuildJoinRequest({1, 30090, host.tableId, 30090, bob.tableId})));
  ASSERT_TRUE(bob.peer.WaitFor(KRS_LOBBY_JOIN_REQUEST, &m));
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(host.peer.Send(LobbyBuildJoinForward({host.tableId, 30090, bob.tableId, 30090})));
  EXPECT_FALSE(heardBefore(bob, KRS_PEER_JOIN_V6, "forwards"));

  // Once Bob asks (his forward towards the host's game), all three go through.
  ASSERT_TRUE(bob.peer.Send(LobbyBuildJoinForward({bob.tableId, 30090, host.tableId, 30090})));
  ASSERT_TRUE(host.peer.WaitFor(KRS_PEER_JOIN_V6, &m));
  ASSERT_TRUE(host.peer.Send(LobbyBuildJoinForward({host.tableId, 30090, bob.tableId, 30090})));
  EXPECT_TRUE(bob.peer.WaitFor(KRS_PEER_JOIN_V6, &m));
  ASSERT_TRUE(host.peer.Send(LobbyBuildJoinResult({30090, bob.tableId, 30090, host.tableId, LOBBY_JOIN_ACCEPTED})));
  EXPECT_TRUE(bob.peer.WaitFor(KRS_LOBBY_JOIN_RESULT, &m));
  ASSERT_TRUE(host.peer.Send(LobbyBuildUpdateGame(update)));
  EXPECT_TRUE(Eventually([&] { return gamePlayers(carol) == 2; }, 20000));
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
    // Bob asks to join (a join result goes only to a player with a join under way with its sender).
    ASSERT_TRUE(bob.peer.Send(LobbyBuildJoinForward({bob.tableId, 30090, alice.tableId, 30090})));
    ASSERT_TRUE(alice.peer.WaitFor(KRS_PEER_JOIN_V6, &m));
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
    EXPECT_TRUE(Eventually([&] { return alice.peer.Poll(&m), alice.peer.Lost(); }, kClosedMs));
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
  EXPECT_TRUE(Eventually([&] { return ann.peer.Poll(&m), ann.peer.Lost(); }, kClosedMs));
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
  EXPECT_TRUE(Eventually([&] { return first.Poll(&answer), first.Lost(); }, kClosedMs));
  unlink(keyFile.c_str());
}

// A player's address and port claimed by a third machine: ENet's DISCONNECT and other commands for every
// peer index and session. A login the game sealed (its lobby_key) stays logged in and listed, and its
// connection carries on; a login that did not seal (a game without the key) is logged out by the same
// datagrams, which shows they reach the server's ENet.
TEST(LobbyServerAbuse, ForgedDatagramsFromAPlayersAddressEndOnlyAnUnsealedLogin)
{
  ForgedDatagrams forger;
  if (!forger.Ok())
    GTEST_SKIP() << "raw sockets need CAP_NET_RAW";
  const std::string keyFile = ZORVIK_BUILD_DIR "/lobby_abuse_seal_ticket.key";
  LobbyTicketKey key{};
  std::string hex;
  for (size_t i = 0; i < key.size(); ++i)
  {
    key[i] = uint8_t(i * 11 + 5);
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
  const int64_t now = int64_t(std::time(nullptr));
  struct Case
  {
    const char* what;
    bool sealed;
    const char* bindIp;
    int64_t account;
  };
  for (const Case& k : {Case{"unsealed", false, "127.0.0.5", 21}, Case{"sealed", true, "127.0.0.6", 22}})
  {
    SCOPED_TRACE(k.what);
    const std::string name = std::string("Seal") + k.what;
    const std::string ticket = LobbySignTicket({k.account, name, "SE", true, now + 3600}, key);
    const LobbyTicketKey connectionKey = LobbyTicketConnectionKey(ticket, key);
    KRsLoginMsg m = SampleLogin(name.c_str());
    m.ticket = ticket;
    LobbyPeerClient c;
    LobbyBytes answer;
    ASSERT_TRUE(LobbyAbuseLogIn(c, server.Port(), m, k.bindIp, &answer, 5000, k.sealed ? &connectionKey : nullptr));
    ASSERT_EQ(answer[0], KRS_LOGIN_ACCEPTED);
    ASSERT_TRUE(c.Send(LobbyBuildList({"ZorvikR3", "Main", LOBBY_GAME_CASUAL})));
    ASSERT_TRUE(c.WaitFor(KRS_LIST_RESPONSE_V3to6, &answer));
    const MpNetSystemAddress player = c.Peer()->GetBoundAddress();
    const MpNetSystemAddress lobby{htonl(INADDR_LOOPBACK), server.Port()};
    EXPECT_EQ(c.Peer()->IsSealed(c.Peer()->GetSystemAddressFromGuid(c.Server())), k.sealed);
    for (const std::vector<uint8_t>& d : ForgedEnetCommands(64))
      forger.Send(player, lobby, d);
    const auto out = [&] { return server.Logged("'" + name + "': connection closed"); };
    if (!k.sealed)
    {
      EXPECT_TRUE(Eventually(out, 5000)) << server.Output();
      continue;
    }
    EXPECT_FALSE(Eventually(out, 1500)) << server.Output();
    ASSERT_TRUE(c.Send(LobbyBuildList({"ZorvikR3", "Main", LOBBY_GAME_CASUAL})));
    ASSERT_TRUE(c.WaitFor(KRS_LIST_RESPONSE_V3to6, &answer));
    std::vector<KRsPlayerRecord> list;
    ASSERT_TRUE(LobbyParseListResponse(answer, &list));
    bool listed = false;
    for (const KRsPlayerRecord& r : list)
      listed = listed || r.name == name;
    EXPECT_TRUE(listed);
    EXPECT_FALSE(c.Lost());
    MpNetSealCounts counts;
    c.Peer()->GetSealCounts(&counts);
    EXPECT_GT(counts.opened, 0u);
    EXPECT_GT(counts.sealed, 0u) << "the game seals once the server's first sealed answer opened";
  }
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

