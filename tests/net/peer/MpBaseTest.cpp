// The peer layer on loopback: two real peers in one process. Also run under ThreadSanitizer.
#include "EngDebug.h"
#include "MpBase.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// A received packet, copied.
struct Got
{
  std::vector<uint8_t> bytes;
  MpNetGuid guid;
  MpNetSystemAddress address;
};

// Everything received within seconds until a packet with that first byte; true when it came.
bool WaitForPacket(MpBasePeer& peer, uint8_t first, double seconds, Got* got = nullptr,
                   std::vector<Got>* before = nullptr)
{
  auto start = Clock::now();
  while (TestSecondsSince(start) < seconds)
  {
    MpBaseEvent* p = peer.GetRakPeer()->Receive();
    if (!p)
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    Got g{std::vector<uint8_t>(p->data, p->data + p->length), p->guid, p->systemAddress};
    peer.GetRakPeer()->DeallocatePacket(p);
    if (g.bytes[0] == first)
    {
      if (got)
        *got = g;
      return true;
    }
    if (before)
      before->push_back(g);
  }
  return false;
}

MpNetTimes ShortTimes()
{
  MpNetTimes t;
  t.connectAttempts = 6;
  t.connectIntervalMs = 250;
  t.lostConnectionMs = 1500;
  return t;
}

MpBaseAddress Loopback(uint16_t port)
{
  MpBaseAddress a;
  MpBaseFillClientAddress(&a, "127.0.0.1", port, 0);
  return a;
}

uint16_t PortOf(const MpBasePeer& peer) { return peer.GetRakPeer()->GetBoundAddress().port; }

class PeerLayer : public ::testing::Test
{
protected:
  void SetUp() override
  {
    MpBaseInit(true);
    TestClearLog();
  }
  void TearDown() override
  {
    for (MpBasePeer* p : {&server, &client})
      if (p->peer)
        MpBaseSafelyDestroyPeer(p);
  }
  // Starts both peers (short times) and connects the client to the server: 16 on one side, 19 on the
  // other, each knowing the other's identity.
  void Connect(MpNetTimes times = ShortTimes())
  {
    ASSERT_TRUE(MpBaseSetupPeer(&server, 0, 4));
    ASSERT_TRUE(MpBaseSetupPeer(&client, 0, 4));
    server.peer->SetTimes(times);
    client.peer->SetTimes(times);
    MpBaseAddress to = Loopback(PortOf(server));
    ASSERT_TRUE(MpBaseConnectPeer(&client, &to));
    Got accepted, incoming;
    ASSERT_TRUE(WaitForPacket(client, MP_ID_CONNECTION_REQUEST_ACCEPTED, 10.0, &accepted));
    ASSERT_TRUE(WaitForPacket(server, MP_ID_NEW_INCOMING_CONNECTION, 10.0, &incoming));
    EXPECT_EQ(accepted.guid.g, server.peer->GetMyGUID().g);
    EXPECT_EQ(incoming.guid.g, client.peer->GetMyGUID().g);
    MpBaseSetPeerIDFromGuid(&serverID, accepted.guid);
    MpBaseSetPeerIDFromGuid(&clientID, incoming.guid);
  }

  MpBasePeer server, client;
  MpBasePeerID serverID, clientID;
};

TEST_F(PeerLayer, MessageNumbersTravelWithTheirOffsetAndTheCallersByteIsKept)
{
  Connect();
  struct Case
  {
    uint8_t number;
    char reliable;
    bool sent;
  };
  const Case cases[] = {{33, 1, false}, {155, 1, false}, {34, 1, true}, {154, 1, true}, {34, 0, true}, {0, 1, false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(int(c.number));
    TestClearLog();
    uint8_t buffer[3] = {c.number, 7, 9};
    EXPECT_EQ(MpBaseSendMessageFromPeerToPeer(&client, &serverID, buffer, sizeof(buffer), c.reliable, 1), c.sent);
    EXPECT_EQ(buffer[0], c.number);
    if (!c.sent)
    {
      EXPECT_TRUE(TestLogContains(("Bad msg num " + std::to_string(c.number) + ".").c_str()));
      continue;
    }
    Got got;
    ASSERT_TRUE(WaitForPacket(server, uint8_t(c.number + 100), 10.0, &got));
    EXPECT_EQ(got.bytes, (std::vector<uint8_t>{uint8_t(c.number + 100), 7, 9}));
    EXPECT_EQ(got.guid.g, client.peer->GetMyGUID().g);
    EXPECT_EQ(MpBaseGetMessageNumber(got.bytes[0]), c.number);
  }
  // A send the peer refuses (nobody with that identity) gives the byte back too.
  MpBasePeerID stranger;
  stranger.guid.g = 12345;
  uint8_t buffer[2] = {40, 1};
  EXPECT_FALSE(MpBaseSendMessageFromPeerToPeer(&client, &stranger, buffer, sizeof(buffer), 1, 0));
  EXPECT_EQ(buffer[0], 40);
  EXPECT_TRUE(TestLogContains("Could not send message: <"));
}

// The log's error lines since it was last emptied.
std::vector<std::string> ErrorLines()
{
  std::vector<std::string> errors;
  for (int i = 0; i < DebugGetNumMessages(); ++i)
    if (DebugGetMessageCode(i) == DEBUG_MSG_ERROR)
      errors.emplace_back(DebugGetMessageText(i));
  return errors;
}

// A message to a system that has just left (its goodbye came before the owner heard of it, as when the
// other game closes on the match-over screen) is not sent and says so in an info line, not an error.
TEST_F(PeerLayer, AMessageToASystemThatLeftIsNotAnError)
{
  Connect();
  ASSERT_TRUE(MpBaseDisconnectPeer(&client, &serverID.guid));
  // The server's layer drops the connection when the goodbye comes; its owner has not read the news.
  const auto start = Clock::now();
  while (server.peer->GetConnectionState(clientID.guid) == MP_NET_IS_CONNECTED && TestSecondsSince(start) < 10.0)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_NE(server.peer->GetConnectionState(clientID.guid), MP_NET_IS_CONNECTED);
  TestClearLog();
  uint8_t buffer[2] = {40, 1};
  EXPECT_FALSE(MpBaseSendMessageFromPeerToPeer(&server, &clientID, buffer, sizeof(buffer), 1, 0));
  EXPECT_EQ(buffer[0], 40);
  EXPECT_TRUE(TestLogContains("is not connected.")) << testing::PrintToString(TestLogLines());
  EXPECT_EQ(ErrorLines(), std::vector<std::string>{});
}

TEST_F(PeerLayer, MessagesToManyGoToEachConnectedPeerOnceInOrderAndAWaitingOwnerHearsThem)
{
  // The batches below keep the service threads busy: on a loaded machine (under ThreadSanitizer) a
  // connection with the short times' 1.5-s loss was lost meanwhile.
  MpNetTimes times = ShortTimes();
  times.lostConnectionMs = 30000;
  Connect(times);
  MpBasePeer other;
  ASSERT_TRUE(MpBaseSetupPeer(&other, 0, 4));
  MpBaseAddress to = Loopback(PortOf(server));
  ASSERT_TRUE(MpBaseConnectPeer(&other, &to));
  Got incoming;
  ASSERT_TRUE(WaitForPacket(server, MP_ID_NEW_INCOMING_CONNECTION, 10.0, &incoming));
  ASSERT_TRUE(WaitForPacket(other, MP_ID_CONNECTION_REQUEST_ACCEPTED, 10.0));

  // A stranger is left out.
  const uint64_t ids[] = {clientID.guid.g, 12345, incoming.guid.g};
  uint8_t bad[2] = {33, 1};
  EXPECT_EQ(MpBaseSendMessageFromPeerToMany(&server, ids, 3, bad, sizeof(bad), 1), 0u);
  EXPECT_TRUE(TestLogContains("Bad msg num 33."));
  uint8_t line[3] = {50, 1, 2};
  EXPECT_EQ(MpBaseSendMessageFromPeerToMany(&server, ids, 3, line, sizeof(line), 1), 2u);
  EXPECT_EQ(line[0], 50);
  for (MpBasePeer* p : {&client, &other})
  {
    Got got;
    ASSERT_TRUE(WaitForPacket(*p, 150, 10.0, &got));
    EXPECT_EQ(got.bytes, (std::vector<uint8_t>{150, 1, 2}));
    EXPECT_EQ(got.guid.g, server.peer->GetMyGUID().g);
    EXPECT_FALSE(WaitForPacket(*p, 150, 0.2));  // once only
  }

  // A batch larger than one round of the service thread: every message to each peer once and in its
  // order, a bad number left out, the caller's bytes given back unchanged.
  const uint64_t both[] = {clientID.guid.g, incoming.guid.g};
  constexpr int kLines = 2500;
  std::vector<std::vector<uint8_t>> lines;
  for (int i = 0; i < kLines; ++i)
    lines.push_back({uint8_t(i + 1 == kLines ? 61 : 60), uint8_t(i >> 8), uint8_t(i)});
  lines[7][0] = 33;
  std::vector<MpNetOutgoing> batch;
  for (auto& l : lines)
    batch.push_back({l.data(), uint32_t(l.size()), both, 2});
  EXPECT_EQ(MpBaseSendMessagesFromPeerToMany(&server, batch.data(), batch.size(), 1), size_t(2 * (kLines - 1)));
  EXPECT_EQ(lines[7][0], 33);
  EXPECT_EQ(lines[8][0], 60);
  for (MpBasePeer* p : {&client, &other})
  {
    std::vector<Got> heard;
    ASSERT_TRUE(WaitForPacket(*p, 161, 10.0, nullptr, &heard));
    ASSERT_EQ(heard.size(), size_t(kLines - 2));
    for (size_t k = 0; k < heard.size(); ++k)
    {
      const int i = int(k < 7 ? k : k + 1);
      ASSERT_EQ(heard[k].bytes, (std::vector<uint8_t>{160, uint8_t(i >> 8), uint8_t(i)})) << k;
    }
  }

  // An owner that waits for a packet hears it when it comes, and nothing else.
  EXPECT_FALSE(server.peer->WaitForPacket(20));
  uint8_t answer[2] = {51, 3};
  ASSERT_TRUE(MpBaseSendMessageFromPeerToPeer(&other, &serverID, answer, sizeof(answer), 1, 0));
  EXPECT_TRUE(server.peer->WaitForPacket(2000));
  Got got;
  ASSERT_TRUE(WaitForPacket(server, 151, 10.0, &got));
  EXPECT_EQ(got.guid.g, incoming.guid.g);
  MpBaseSafelyDestroyPeer(&other);
}

TEST_F(PeerLayer, PortZeroAndAPortInUse)
{
  ASSERT_TRUE(MpBaseSetupPeer(&server, 0, 2));
  EXPECT_NE(PortOf(server), 0);
  EXPECT_TRUE(MpBaseIsPeerOk(&server));

  TestClearLog();
  EXPECT_FALSE(MpBaseSetupPeer(&client, PortOf(server), 2));
  EXPECT_TRUE(TestLogContains("Could not start peer [SOCKET_PORT_ALREADY_IN_USE]."));
  EXPECT_TRUE(TestLogContains("Could not start peer."));
  EXPECT_EQ(client.peer, nullptr);
  EXPECT_EQ(client.setupValue, 0);

  EXPECT_FALSE(MpBaseSetupPeer(&server, 0, 2));  // already set up
  EXPECT_FALSE(MpBaseSetupPeer(&client, 0, 0));
  EXPECT_TRUE(TestLogContains("Need at least 1 incoming connection."));

  MpBaseHost host;
  EXPECT_TRUE(MpBaseSetupHost(&host, 0, 2));
  EXPECT_TRUE(MpBaseIsHostOk(&host));
  EXPECT_TRUE(MpBaseSafelyDestroyHost(&host, 0));
  EXPECT_FALSE(MpBaseIsHostOk(&host));
}

TEST_F(PeerLayer, GracefulCloseGives21AndAKilledPeerGives22WithinTheTimeOut)
{
  Connect();
  EXPECT_TRUE(MpBaseDisconnectPeerFromPeer(&client, &serverID, 1));
  auto start = Clock::now();
  // 21 itself is the proof: a close that was not graceful is noticed only from the silence, as 22.
  EXPECT_TRUE(WaitForPacket(server, MP_ID_DISCONNECTION_NOTIFICATION, 10.0));
  EXPECT_EQ(server.peer->GetNumberOfConnections(), 0u);

  // Connected again, then the client's program dies: no notification, the server notices the silence.
  MpBaseAddress to = Loopback(PortOf(server));
  ASSERT_TRUE(MpBaseConnectPeer(&client, &to));
  ASSERT_TRUE(WaitForPacket(client, MP_ID_CONNECTION_REQUEST_ACCEPTED, 10.0));
  ASSERT_TRUE(WaitForPacket(server, MP_ID_NEW_INCOMING_CONNECTION, 10.0));
  client.peer->Shutdown(0);
  start = Clock::now();
  std::vector<Got> before;
  EXPECT_TRUE(WaitForPacket(server, MP_ID_CONNECTION_LOST, 5.0, nullptr, &before));
  double lost = TestSecondsSince(start);
  EXPECT_GT(lost, 0.5);
  EXPECT_LT(lost, 1.5 + 2.0);  // the time-out, counted from the first unanswered keep-alive
  for (const Got& g : before)
    EXPECT_NE(g.bytes[0], MP_ID_DISCONNECTION_NOTIFICATION);
}

TEST_F(PeerLayer, AClosedPortGives17AfterTwelveAttemptsHalfASecondApart)
{
  // The real times: 12 attempts 500 ms apart.
  ASSERT_TRUE(MpBaseSetupPeer(&client, 0, 2));
  MpBasePeer closed;
  ASSERT_TRUE(MpBaseSetupPeer(&closed, 0, 2));
  uint16_t port = PortOf(closed);
  MpBaseSafelyDestroyPeer(&closed);
  MpBaseAddress to = Loopback(port);
  auto start = Clock::now();
  ASSERT_TRUE(MpBaseConnectPeer(&client, &to));
  TestClearLog();
  EXPECT_FALSE(MpBaseConnectPeer(&client, &to));  // already trying
  EXPECT_TRUE(TestLogContains("CONNECTION_ATTEMPT_ALREADY_IN_PROGRESS"));
  Got failed;
  ASSERT_TRUE(WaitForPacket(client, MP_ID_CONNECTION_ATTEMPT_FAILED, 9.0, &failed));
  double seconds = TestSecondsSince(start);
  EXPECT_GT(seconds, 5.0);
  EXPECT_LT(seconds, 7.5);
  EXPECT_EQ(failed.address.port, port);
}

// One side resets its end alone (a host that dropped the guest): the guest hears nothing, and when it
// finds the connection dead and connects again, its stale end gives way to a new connection at once
// instead of the connect being refused as one to a system already connected.
TEST_F(PeerLayer, AReconnectAfterTheOtherSideResetItsEndAloneMakesANewConnection)
{
  Connect();
  server.peer->CloseConnection(clientID.guid, false);
  MpBaseAddress to = Loopback(PortOf(server));
  ASSERT_TRUE(MpBaseConnectPeer(&client, &to));
  Got accepted, incoming;
  ASSERT_TRUE(WaitForPacket(client, MP_ID_CONNECTION_REQUEST_ACCEPTED, 3.0, &accepted));
  ASSERT_TRUE(WaitForPacket(server, MP_ID_NEW_INCOMING_CONNECTION, 3.0, &incoming));
  EXPECT_EQ(client.peer->GetNumberOfConnections(), 1u);
  MpBaseSetPeerIDFromGuid(&clientID, incoming.guid);
  uint8_t message[1] = {60};
  ASSERT_TRUE(MpBaseSendMessageFromPeerToPeer(&server, &clientID, message, 1, 1, 0));
  EXPECT_TRUE(WaitForPacket(client, uint8_t(60 + 100), 3.0, nullptr));
}

TEST_F(PeerLayer, APushedBackPacketComesFirstAgain)
{
  Connect();
  for (uint8_t n : {50, 51})
  {
    uint8_t buffer[1] = {n};
    ASSERT_TRUE(MpBaseSendMessageFromPeerToPeer(&client, &serverID, buffer, 1, 1, 0));
  }
  MpNetPeer* rak = server.GetRakPeer();
  auto start = Clock::now();
  while (TestSecondsSince(start) < 10.0 && rak->GetNumberOfConnections() == 1)
  {
    // Both messages are queued once the second has arrived.
    MpBaseEvent* first = rak->Receive();
    if (!first)
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    ASSERT_EQ(first->data[0], 150);
    rak->PushBackPacket(first, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(rak->Receive(), first);
    rak->DeallocatePacket(first);
    EXPECT_TRUE(WaitForPacket(server, 151, 10.0));
    return;
  }
  FAIL() << "nothing arrived";
}

TEST_F(PeerLayer, AnOwnerThatStallsKeepsItsConnection)
{
  // The service thread answers for the owner: a stall of twice the time-out loses nothing.
  Connect();
  for (uint8_t n = 34; n < 44; ++n)
  {
    uint8_t buffer[2] = {n, n};
    ASSERT_TRUE(MpBaseSendMessageFromPeerToPeer(&client, &serverID, buffer, 2, 1, 0));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));  // neither owner polls
  EXPECT_EQ(server.peer->GetConnectionState(clientID.guid), MP_NET_IS_CONNECTED);
  EXPECT_STREQ(MpBaseGetConnectionStateName(client.peer->GetConnectionState(serverID.guid)), "CONNECTED");
  for (uint8_t n = 34; n < 44; ++n)
  {
    Got got;
    std::vector<Got> before;
    ASSERT_TRUE(WaitForPacket(server, uint8_t(n + 100), 10.0, &got, &before));
    EXPECT_TRUE(before.empty());
  }
  EXPECT_FALSE(WaitForPacket(client, MP_ID_CONNECTION_LOST, 0.2));
}

TEST_F(PeerLayer, AMinimumResendTimeHoldsBackResendsToASilentPeerAndResendsAreCounted)
{
  // Loopback's round trips make ENet resend after a few milliseconds; a host with a minimum resend time
  // (a lobby server) waits that long for an acknowledgement first. A loaded machine's round trips, and so
  // its resend times, are longer: without a minimum the resends are waited for, and with one none may come
  // in the time that brought two without it. That minimum is half a minute, which no wait here reaches,
  // and neither connection is lost meanwhile.
  MpNetTimes times = ShortTimes();
  times.lostConnectionMs = 60000;
  double twoResendsSeconds = 0;
  for (const uint32_t minimumMs : {0u, 30000u})
  {
    SCOPED_TRACE(minimumMs);
    Connect(times);
    server.peer->SetMinimumResendMs(minimumMs);
    for (uint8_t n = 0; n < 60; ++n)  // acknowledged round trips bring ENet's estimate down to loopback's
    {
      uint8_t buffer[2] = {40, n};
      ASSERT_TRUE(MpBaseSendMessageFromPeerToPeer(&server, &clientID, buffer, 2, 1, 0));
      ASSERT_TRUE(WaitForPacket(client, 140, 10.0));
    }
    uint64_t sent = 0, received = 0, resentBefore = 0, resent = 0;
    server.peer->GetDatagramCounts(&sent, &received, &resentBefore);
    const auto resends = [&] {
      server.peer->GetDatagramCounts(&sent, &received, &resent);
      return resent - resentBefore;
    };
    client.peer->Shutdown(0);  // silent from now on
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    uint8_t buffer[2] = {41, 0};
    const auto start = Clock::now();
    ASSERT_TRUE(MpBaseSendMessageFromPeerToPeer(&server, &clientID, buffer, 2, 1, 0));
    const double watch = minimumMs == 0 ? 20.0 : std::max(0.8, twoResendsSeconds);
    while ((minimumMs != 0 || resends() < 2) && TestSecondsSince(start) < watch)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (minimumMs == 0)
    {
      twoResendsSeconds = TestSecondsSince(start);
      EXPECT_GE(resends(), 2u);
    }
    else
      EXPECT_EQ(resends(), 0u) << "within " << watch << " s";
    TearDown();
  }
}

TEST_F(PeerLayer, MessagesFromTwoThreadsOfTwoPeersArriveWholeInOrderWithTheirSendersIdentity)
{
  // Sends only queue their packet and wake the network thread, which puts them on the wire: what two
  // threads of each of two peers send arrives complete, in each thread's order, under the identity of
  // the peer that sent it.
  Connect();
  MpBasePeer second;
  ASSERT_TRUE(MpBaseSetupPeer(&second, 0, 4));
  second.peer->SetTimes(ShortTimes());
  MpBaseAddress to = Loopback(PortOf(server));
  ASSERT_TRUE(MpBaseConnectPeer(&second, &to));
  Got accepted;
  ASSERT_TRUE(WaitForPacket(second, MP_ID_CONNECTION_REQUEST_ACCEPTED, 10.0, &accepted));
  ASSERT_TRUE(WaitForPacket(server, MP_ID_NEW_INCOMING_CONNECTION, 10.0));
  MpBasePeerID serverFromSecond;
  MpBaseSetPeerIDFromGuid(&serverFromSecond, accepted.guid);

  constexpr int kSenders = 4, kPerSender = 1500;
  MpBasePeer* const peers[2] = {&client, &second};
  const MpBasePeerID* const targets[2] = {&serverID, &serverFromSecond};
  const uint64_t identities[2] = {client.peer->GetMyGUID().g, second.peer->GetMyGUID().g};
  std::atomic<int> refused{0};
  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; ++s)
    senders.emplace_back([&, s] {
      for (int n = 0; n < kPerSender; ++n)
      {
        uint8_t m[5] = {60, uint8_t(s), uint8_t(n >> 8), uint8_t(n), uint8_t(n * 7 + s)};
        if (!MpBaseSendMessageFromPeerToPeer(peers[s / 2], targets[s / 2], m, sizeof(m), 1, 0))
          ++refused;
      }
    });

  int next[kSenders] = {};
  int received = 0, outOfOrder = 0, wrongIdentity = 0, damaged = 0;
  const auto start = Clock::now();
  while (received < kSenders * kPerSender && TestSecondsSince(start) < 20.0)
  {
    MpBaseEvent* p = server.GetRakPeer()->Receive();
    if (!p)
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    if (p->length == 5 && p->data[0] == 160 && p->data[1] < kSenders)
    {
      const int s = p->data[1], n = p->data[2] << 8 | p->data[3];
      ++received;
      outOfOrder += n == next[s] ? 0 : 1;
      next[s] = n + 1;
      wrongIdentity += p->guid.g == identities[s / 2] ? 0 : 1;
      damaged += p->data[4] == uint8_t(n * 7 + s) ? 0 : 1;
    }
    server.GetRakPeer()->DeallocatePacket(p);
  }
  for (std::thread& t : senders)
    t.join();
  MpBaseSafelyDestroyPeer(&second);
  EXPECT_EQ(refused.load(), 0);
  EXPECT_EQ(received, kSenders * kPerSender);
  EXPECT_EQ(outOfOrder, 0);
  EXPECT_EQ(wrongIdentity, 0);
  EXPECT_EQ(damaged, 0);
}

TEST_F(PeerLayer, MessagesSentRightBeforeAShutDownArriveBeforeTheGoodbye)
{
  // A game's last words (a LOGOUT) are sent just before its peer is destroyed: the shut-down puts them on
  // the wire before it says goodbye, even when the network thread has not yet had its turn.
  Connect();
  for (uint8_t n = 34; n < 40; ++n)
  {
    uint8_t buffer[2] = {n, n};
    ASSERT_TRUE(MpBaseSendMessageFromPeerToPeer(&client, &serverID, buffer, 2, 1, 0));
  }
  EXPECT_TRUE(MpBaseSafelyDestroyPeer(&client));
  std::vector<Got> before;
  ASSERT_TRUE(WaitForPacket(server, MP_ID_DISCONNECTION_NOTIFICATION, 10.0, nullptr, &before));
  ASSERT_EQ(before.size(), 6u);
  for (uint8_t n = 34; n < 40; ++n)
    EXPECT_EQ(before[n - 34].bytes, (std::vector<uint8_t>{uint8_t(n + 100), n}));
}

TEST_F(PeerLayer, DestroyingPeersAndCheckingRecords)
{
  TestClearLog();
  EXPECT_FALSE(MpBaseSafelyDestroyPeer(&server));
  EXPECT_TRUE(TestLogContains("No host"));
  EXPECT_EQ(server.peer, nullptr);

  MpBasePeer broken;
  broken.setupValue = 1;
  TestClearLog();
  EXPECT_FALSE(broken.IsOk());
  EXPECT_TRUE(TestLogContains("Peer setup value should not be set."));

  // A transfer moves the instance; the source is empty afterwards.
  ASSERT_TRUE(MpBaseSetupPeer(&client, 0, 1));
  MpNetPeer* instance = client.peer;
  EXPECT_TRUE(MpBaseTransferPeer(&server, &client));
  EXPECT_EQ(server.peer, instance);
  EXPECT_EQ(server.setupValue, 1);
  EXPECT_EQ(client.peer, nullptr);
  EXPECT_EQ(client.setupValue, 0);
  MpBasePeerID own;
  EXPECT_TRUE(MpBaseSetPeerIDFromPeer(&own, &server));
  EXPECT_TRUE(MpBaseIsPeerIDOk(&own));
  EXPECT_FALSE(MpBaseSetPeerIDFromPeer(&own, &client));
  EXPECT_FALSE(MpBaseIsPeerIDOk(&own));
}

TEST(PeerLayerValues, AddressesIdentitiesAndNames)
{
  MpBaseInit(true);
  MpBaseAddress a;
  TestClearLog();
  EXPECT_TRUE(MpBaseSetAddressPort(&a, 80, 0));
  EXPECT_EQ(a.port, 80);
  EXPECT_TRUE(TestLogContains("Warning: Invalid port 80."));
  TestClearLog();
  EXPECT_TRUE(MpBaseSetAddressPort(&a, 0, 0));
  EXPECT_EQ(MpBaseGetPortFromAddress(&a), 0);
  EXPECT_TRUE(TestLogContains("Warning: Port number is zero."));
  TestClearLog();
  EXPECT_TRUE(MpBaseSetAddressPort(&a, 0, 1));
  EXPECT_FALSE(TestLogContains("Warning"));

  const std::string fifty(50, '7');
  EXPECT_TRUE(MpBaseSetAddressIP(&a, fifty.c_str()));
  EXPECT_EQ(std::string(a.ip), fifty.substr(0, 44));
  EXPECT_FALSE(MpBaseSetAddressIP(&a, ""));
  char small[10];
  TestClearLog();
  EXPECT_FALSE(MpBaseGetIPFromAddress(&a, small, sizeof(small)));
  EXPECT_EQ(small[0], 0);
  EXPECT_TRUE(TestLogContains("IP too long"));

  MpNetSystemAddress sa;
  ASSERT_TRUE(MpNetAddressFromText("203.0.113.7", 4000, &sa));
  EXPECT_TRUE(MpBaseFillAddressFromSystemAddress(&a, sa));
  EXPECT_STREQ(a.ip, "203.0.113.7");
  EXPECT_EQ(a.port, 4000);
  EXPECT_TRUE(MpBaseIsSystemAddressOk(sa));
  EXPECT_FALSE(MpBaseIsSystemAddressOk(MP_NET_UNASSIGNED_SYSTEM_ADDRESS));

  MpBasePeerID x, y;
  x.guid = {77, 1};
  y.guid = {77, 2};
  EXPECT_TRUE(MpBaseArePeerIDsTheSame(&x, &y));
  y.guid.g = 78;
  EXPECT_FALSE(MpBaseArePeerIDsTheSame(&x, &y));
  MpBaseResetPeerID(&x, 0);
  EXPECT_EQ(x.guid.g, ~uint64_t(0));
  EXPECT_EQ(x.guid.systemIndex, 0xFFFF);
  EXPECT_FALSE(MpBaseIsPeerIDOk(&x));
  x.guid.g = 0;
  EXPECT_FALSE(MpBaseIsPeerIDOk(&x));

  EXPECT_STREQ(MpBaseGetMessageIDName(0), "ID_CONNECTED_PING");
  EXPECT_STREQ(MpBaseGetMessageIDName(16), "ID_CONNECTION_REQUEST_ACCEPTED");
  EXPECT_STREQ(MpBaseGetMessageIDName(19), "ID_NEW_INCOMING_CONNECTION");
  EXPECT_STREQ(MpBaseGetMessageIDName(21), "ID_DISCONNECTION_NOTIFICATION");
  EXPECT_STREQ(MpBaseGetMessageIDName(22), "ID_CONNECTION_LOST");
  EXPECT_STREQ(MpBaseGetMessageIDName(67), "ID_NAT_PUNCHTHROUGH_SUCCEEDED");
  EXPECT_STREQ(MpBaseGetMessageIDName(68), "ID_READY_EVENT_SET");
  EXPECT_STREQ(MpBaseGetMessageIDName(133), "ID_RESERVED_9");
  EXPECT_STREQ(MpBaseGetMessageIDName(134), "(user message)");
  EXPECT_EQ(MpBaseGetMessageNumber(133), -1);
  EXPECT_EQ(MpBaseGetMessageNumber(134), 34);
  EXPECT_STREQ(MpBaseGetStartupResultName(5), "SOCKET_PORT_ALREADY_IN_USE");
  EXPECT_STREQ(MpBaseGetStartupResultName(12), "?");
  EXPECT_STREQ(MpBaseGetConnectResultName(4), "CONNECTION_ATTEMPT_ALREADY_IN_PROGRESS");
  EXPECT_STREQ(MpBaseGetConnectionStateName(6), "NOT_CONNECTED");
  EXPECT_STREQ(MpBaseGetConnectionStateName(-1), "?");
}
}  // namespace
