// MpSystemThreadTest.cpp - the lobby client on a thread of its own, as the network control runs it,
// while the main thread keeps drawing frames that read what the overlay shows: the main thread never
// waits on the network, also while a login waits on a lobby that never answers. Also built into the
// ThreadSanitizer program.
#include "MpSystemFixtures.h"

#include "EngThread.h"
#include "TestSupport.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// A UDP port on 127.0.0.1 that takes every datagram and answers none.
class SilentServer
{
public:
  SilentServer()
  {
    m_fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(a);
    if (m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &size) == 0)
      m_port = ntohs(a.sin_port);
  }
  ~SilentServer()
  {
    if (m_fd >= 0)
      close(m_fd);
  }
  uint16_t Port() const { return m_port; }

private:
  int m_fd = -1;
  uint16_t m_port = 0;
};

// The network control's thread in small: one login, then the lobby tick every 10 ms.
class LobbyThread : public EngThread
{
public:
  explicit LobbyThread(TestLobbyClient* client) : EngThread("LobbyTest", 0), m_client(client) {}
  ~LobbyThread() override { Destroy(1); }
  bool InitCB() override { return m_client->Setup(); }
  bool TickCB() override
  {
    if (!m_loginDone)
    {
      m_loggedIn = m_client->sys.login.ControlLoginUser(true);
      m_loginDone = true;
    }
    else
      m_client->sys.Tick();
    return true;
  }
  std::atomic<bool> m_loginDone{false};
  std::atomic<bool> m_loggedIn{false};

private:
  TestLobbyClient* m_client;
};

TEST(MpSystemThread, MainThreadFramesStayShortWhileALoginWaitsOnASilentServer)
{
  if (!MpBaseIsInitialised())
    MpBaseInit(false);
  SilentServer silent;
  ASSERT_NE(silent.Port(), 0);
  TestAddressService web;
  TestLobbySettings use("127.0.0.1", silent.Port(), web.Base());
  TestClock clock;
  clock.SetScale(5);  // three attempts of 6-s waits in about four seconds
  TestLobbyClient ann("Ann", "Ann", &clock);
  LobbyThread thread(&ann);
  thread.SetTickInterval(0.01);
  ASSERT_TRUE(thread.Create());

  double longest = 0;
  int frames = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!thread.m_loginDone && std::chrono::steady_clock::now() < end)
  {
    const auto start = std::chrono::steady_clock::now();
    // What the overlay reads each frame.
    MpSystemNotifications n = ann.sys.feed.UiGetNotifications(true);
    std::vector<_MpSystemPlayerList> players = ann.sys.players.UiGetPlayers();
    std::string error = ann.sys.feed.UiGetLastError();
    (void)n, (void)players, (void)error, (void)ann.sys.UiGetLoginStatus();
    longest = std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    frames++;
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  ASSERT_TRUE(thread.m_loginDone);
  EXPECT_FALSE(thread.m_loggedIn);
  thread.Destroy(1);
  EXPECT_EQ(ann.sys.feed.UiGetLastError(), "No connection to the server.");
  std::printf("Longest main-thread frame while the login waited on a silent lobby: %.3f ms (%d frames)\n",
              longest * 1000.0, frames);
  RecordProperty("LongestFrameMs", std::to_string(longest * 1000.0));
  // Not a timing target (a loaded machine stretches any frame): a frame that waited on the login's
  // lock or its 6-s waits would take a second or more.
  EXPECT_LT(longest, 1.0);
  EngThreadReapWaitThreads(10.0);
}

// Logged in, the lobby thread fills the players list and their details while the main thread reads
// them as the overlay does.
TEST(MpSystemThread, MainThreadReadsTheListTheLobbyThreadFills)
{
  if (!MpBaseIsInitialised())
    MpBaseInit(false);
  ScriptedLobby script;
  ASSERT_TRUE(script.Start("127.0.0.1"));
  KRsPlayerRecord bob;
  bob.tableId = 7;
  bob.userId = 30090;
  bob.name = "Bob";
  bob.country = "FR";
  script.AddListedPlayer(bob);
  TestAddressService web;
  TestLobbySettings use("127.0.0.1", script.Port(), web.Base());
  TestClock clock;
  TestLobbyClient ann("Ann", "Ann", &clock);
  LobbyThread thread(&ann);
  thread.SetTickInterval(0.01);
  ASSERT_TRUE(thread.Create());
  bool seen = false;
  int notifications = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!seen && std::chrono::steady_clock::now() < end)
  {
    notifications += ann.sys.feed.UiGetNotifications(true).playersList;
    std::vector<_MpSystemPlayerList> players = ann.sys.players.UiGetPlayers();
    seen = players.size() == 2 && players[1].tableId == 7 && players[1].detailsState == 2 &&
           ann.sys.UiGetLoginStatus() == MPS_LOGIN_STATUS_IN;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(seen);
  EXPECT_GT(notifications, 0);
  EXPECT_TRUE(thread.m_loggedIn);
  thread.Destroy(1);
  ann.sys.login.Logout();
  EngThreadReapWaitThreads(10.0);
}
}  // namespace
