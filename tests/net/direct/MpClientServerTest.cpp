// The direct connection on loopback: a real host and real clients in one process.
#include "MpClientServer.h"

#include "EngMain.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Pumps the objects until the condition holds or seconds pass.
bool PumpUntil(const std::function<bool()>& done, const std::vector<MpClientServer*>& objects, double seconds = 20)
{
  // The limit is measured in real time on steady_clock, apart from the engine clock, which a test
  // may replace.
  auto start = std::chrono::steady_clock::now();
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds)
  {
    // Messages are taken in before the condition is checked, so each check sees the result of this
    // pass.
    for (MpClientServer* o : objects)
      o->GetAnyMessages(nullptr, 0);
    if (done())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// gtest builds a new fixture for every test, so the host, its port and its client list never carry
// over from one test to the next.
class DirectConnection : public ::testing::Test
{
protected:
  void SetUp() override
  {
    MpBaseInit(false);
    TestClearLog();
    port = uint16_t(TestReservePorts(TestPortKind::Udp));
    // When this ASSERT fails, gtest skips the test body, so the tests can count on a running host.
    ASSERT_TRUE(server.CreateServer(1, port));
  }

  // logLevel 0 keeps the log (at most 200 lines) for the host's lines when many clients come.
  std::unique_ptr<MpClientServer> Client(int logLevel = 1)
  {
    auto client = std::make_unique<MpClientServer>("DirectClient", 0, logLevel);
    // EXPECT is used because ASSERT returns without a value, which a function returning a pointer
    // does not allow. The connection is only begun here: the caller has to pump the host and the
    // client to complete it.
    EXPECT_TRUE(client->CreateClient(1));
    EXPECT_TRUE(client->ClientStartSearchForHost("127.0.0.1", port, 1, nullptr));
    return client;
  }

  uint16_t port = 0;
  MpClientServer server{"DirectServer", 0, 1};
};

TEST_F(DirectConnection, ThreeClientsAndADepartureCompactTheHostsList)
{
  std::vector<std::unique_ptr<MpClientServer>> clients;
  // These plain pointers stay valid while clients grows, since the vector moves its unique_ptrs
  // and not the objects they own.
  std::vector<MpClientServer*> all{&server};
  for (int i = 0; i < 3; ++i)
  {
    clients.push_back(Client());
    all.push_back(clients.back().get());
    // One at a time, so that entry i is client i.
    ASSERT_TRUE(PumpUntil([&] { return server.ServerGetNumOpponentsConnected() == i + 1; }, all));
  }
  // The host's count can reach three before the clients have read their own acceptance, so their
  // side is waited for separately.
  ASSERT_TRUE(PumpUntil([&] { return clients[0]->ClientDidSearchFindHost() == 1 && clients[2]->IsConnectedToHost(); }, all));
  // The ids are copied before anyone leaves, because the departure shifts the entries they are
  // read from.
  MpBasePeerID second = server.GetClientID(1), third = server.GetClientID(2);

  clients[0]->ClientStopSearchForHost();  // shuts its peer down: the host hears a goodbye
  ASSERT_TRUE(PumpUntil([&] { return server.ServerGetNumOpponentsConnected() == 2; }, all));
  // The entries held clients 0, 1 and 2. With client 0 gone, entry 0 must hold the former entry 1,
  // entry 1 the former entry 2, and entry 2 no valid id.
  EXPECT_TRUE(MpBaseArePeerIDsTheSame(&server.GetClientID(0), &second));
  EXPECT_TRUE(MpBaseArePeerIDsTheSame(&server.GetClientID(1), &third));
  EXPECT_FALSE(MpBaseIsPeerIDOk(&server.GetClientID(2)));
  EXPECT_TRUE(TestLogContains("MPCS (DirectServer) > [S] Client 0 has disconnected."));
  EXPECT_TRUE(TestLogContains("MPCS (DirectServer) > Clients left connected: 2"));

  // Stopping the host tells every client: their connected flag clears.
  server.Exit();
  ASSERT_TRUE(PumpUntil([&] { return !clients[1]->IsConnectedToHost() && !clients[2]->IsConnectedToHost(); },
                        {clients[1].get(), clients[2].get()}));
  EXPECT_TRUE(TestLogContains("MPCS (DirectClient) > [C] We have been disconnected."));
}

TEST_F(DirectConnection, AnEleventhOpponentIsSentAwayNotKeptUntracked)
{
  std::vector<std::unique_ptr<MpClientServer>> clients;
  std::vector<MpClientServer*> all{&server};
  // The clients all come at once, so which one is turned away is not fixed. The checks below count
  // clients instead of naming one.
  for (int i = 0; i < MPCS_MAX_CLIENTS + 1; ++i)
  {
    clients.push_back(Client(0));
    all.push_back(clients.back().get());
  }
  ASSERT_TRUE(PumpUntil([&] { return TestLogContains("MPCS (DirectServer) > Ignoring connection From Opponent"); }, all));
  EXPECT_EQ(server.ServerGetNumOpponentsConnected(), MPCS_MAX_CLIENTS);
  // The one left over was accepted by the peer and then closed by the host: ten stay connected.
  auto connected = [&] {
    int n = 0;
    for (auto& c : clients)
      n += c->IsConnectedToHost();
    return n;
  };
  // The goodbye may be logged while other clients are still waiting for their acceptance, so the
  // number connected has to settle as well.
  ASSERT_TRUE(PumpUntil([&] { return TestLogContains("We have been disconnected.") && connected() == MPCS_MAX_CLIENTS; },
                        all));
  int goodbyes = 0;
  // TestLogContains shows only that there was a goodbye; counting the lines shows that no second
  // client got one.
  for (const std::string& line : TestLogLines())
    goodbyes += line.find("We have been disconnected.") != std::string::npos;
  EXPECT_EQ(goodbyes, 1);
  EXPECT_EQ(server.ServerGetNumOpponentsConnected(), MPCS_MAX_CLIENTS);
}

TEST_F(DirectConnection, AnApplicationMessageIsOnlyLogged)
{
  // A bare peer, not an MpClientServer, lets the test send a message of its own choice.
  MpBasePeer raw;
  ASSERT_TRUE(MpBaseSetupPeer(&raw, 0, 1));
  MpBaseAddress address;
  MpBaseFillClientAddress(&address, "127.0.0.1", port, 0);
  ASSERT_TRUE(MpBaseConnectPeer(&raw, &address));
  ASSERT_TRUE(PumpUntil([&] { return server.ServerGetNumOpponentsConnected() == 1; }, {&server}));
  // The raw peer's own queue holds the acceptance, which names the host.
  MpBaseEvent* accepted = nullptr;
  // Up to 200 tries 5 ms apart, so about one second at least before giving up.
  for (int i = 0; i < 200 && !accepted; ++i)
  {
    accepted = raw.GetRakPeer()->Receive();
    if (!accepted)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_NE(accepted, nullptr);
  EXPECT_EQ(accepted->data[0], MP_ID_CONNECTION_REQUEST_ACCEPTED);
  MpBasePeerID host;
  // The guid is taken out before the packet is given back to the peer, after which its memory must
  // not be read.
  MpBaseSetPeerIDFromGuid(&host, accepted->guid);
  raw.GetRakPeer()->DeallocatePacket(accepted);
  // The first byte is the message number. The peer layer adds 100 to it on the wire, so 60 shows
  // up in the host's log as 160.
  uint8_t message[4] = {60, 1, 2, 3};
  ASSERT_TRUE(MpBaseSendMessageFromPeerToPeer(&raw, &host, message, sizeof(message), 1, 0));
  ASSERT_TRUE(PumpUntil([&] { return TestLogContains("MPCS (DirectServer) > [S] Recieved unexpected message 160."); },
                        {&server}));
  EXPECT_EQ(server.ServerGetNumOpponentsConnected(), 1);
  MpBaseSafelyDestroyPeer(&raw);
}

// The engine clock moved by hand.
double g_fakeNow = 0;
double FakeNow() { return g_fakeNow; }
// A sleep returns at once and only moves the clock: 250 ms adds 0.25 s.
void FakeSleep(unsigned ms) { g_fakeNow += ms / 1000.0; }

TEST(DirectClient, AnUnansweredSearchRestartsEveryTenSecondsAndLongAddressesAreRefused)
{
  MpBaseInit(false);
  TestClearLog();
  EngClockSource fake{&FakeNow, &FakeSleep};
  EngMainSetClockSource(&fake);
  MpClientServer client("DirectClient", 0, 1);
  ASSERT_TRUE(client.CreateClient(1));

  EXPECT_FALSE(client.ClientStartSearchForHost(std::string(64, '1').c_str(), 40000, 1, nullptr));
  EXPECT_TRUE(TestLogContains("Invalid Ip Address"));
  EXPECT_FALSE(client.ClientStartSearchForHost("127.0.0.1", 40000, 2, nullptr));

  const uint16_t port = uint16_t(TestReservePorts(TestPortKind::Udp));  // nobody listens there
  ASSERT_TRUE(client.ClientStartSearchForHost("127.0.0.1", port, 1, nullptr));
  // 9.5 s into the search is still under the ten seconds; the next step makes it 10.5 s and brings
  // the restart.
  g_fakeNow += 9.5;
  EXPECT_EQ(client.ClientDidSearchFindHost(), 0);
  EXPECT_FALSE(TestLogContains("Client restarting Search"));
  g_fakeNow += 1;
  EXPECT_EQ(client.ClientDidSearchFindHost(), 0);
  EXPECT_TRUE(TestLogContains("MPCS (DirectClient) > Client restarting Search"));
  // Without clearing the log, the first restart's line would answer the checks below.
  TestClearLog();
  // The restart begins a new count: 5 s after it nothing happens, although 15.5 s have passed
  // since the search began, and 11 s after it the search restarts again.
  g_fakeNow += 5;
  EXPECT_EQ(client.ClientDidSearchFindHost(), 0);
  EXPECT_FALSE(TestLogContains("Client restarting Search"));
  g_fakeNow += 6;
  EXPECT_EQ(client.ClientDidSearchFindHost(), 0);
  EXPECT_TRUE(TestLogContains("Client restarting Search"));

  client.ClientStopSearchForHost();
  EXPECT_FALSE(client.IsPeerOk());
  // A stopped search gives -1, distinct from the 0 of one still waiting for its host.
  EXPECT_EQ(client.ClientDidSearchFindHost(), -1);
  EngMainSetClockSource(nullptr);
}
}  // namespace
