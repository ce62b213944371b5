// Punch-through on loopback: a facilitator and two clients in one process (the real routers are in the
// namespace test, tests/netns/natpt_test.sh). Also run under ThreadSanitizer.
#include "MpBase.h"
#include "MpNatPunchthrough.h"
#include "MpNetWire.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// Polls the peer until a packet whose first byte lies in lowest..highest arrives, and hands it to
// the caller, who must deallocate it. Packets with other ids are freed and lost, so a result
// waited for later must not arrive during an earlier wait for something else. Null means the time
// ran out.
MpNetPacket* WaitFor(MpNetPeer* peer, uint8_t lowest, uint8_t highest, double seconds)
{
  auto start = Clock::now();
  while (TestSecondsSince(start) < seconds)
  {
    MpNetPacket* p = peer->Receive();
    if (p && p->data[0] >= lowest && p->data[0] <= highest)
      return p;
    if (p)
      peer->DeallocatePacket(p);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return nullptr;
}

class Punchthrough : public ::testing::Test
{
protected:
  void SetUp() override
  {
    MpBaseInit(false);
    // Port 0 leaves the choice of a free port to the system, so the real one has to be read back
    // with GetPort before the peers can connect.
    ASSERT_TRUE(facilitator.Start("127.0.0.1", 0, 16));
    MpNetSystemAddress at;
    MpNetAddressFromText("127.0.0.1", facilitator.GetPort(), &at);
    facilitatorAt = at;
    for (MpBasePeer* p : {&a, &b})
    {
      ASSERT_TRUE(MpBaseSetupPeer(p, 0, 8));
      ASSERT_EQ(p->peer->Connect("127.0.0.1", facilitator.GetPort()), MP_NET_CONNECTION_ATTEMPT_STARTED);
      // The connection must be accepted before the punch clients below use it:
      // FindRouterPortStride and OpenNAT both go to the facilitator over it. A failed ASSERT here
      // ends SetUp, and the test body is then not run.
      MpNetPacket* accepted = WaitFor(p->peer, MP_ID_CONNECTION_REQUEST_ACCEPTED, MP_ID_CONNECTION_REQUEST_ACCEPTED, 2);
      ASSERT_NE(accepted, nullptr);
      p->peer->DeallocatePacket(accepted);
    }
    clientA.Attach(a.peer);
    clientB.Attach(b.peer);
    clientA.FindRouterPortStride(facilitatorAt);
    clientB.FindRouterPortStride(facilitatorAt);
  }
  void TearDown() override
  {
    // The punch clients hold on to the peers they were attached to, so they let go before the
    // peers are destroyed.
    clientA.Detach();
    clientB.Detach();
    MpBaseSafelyDestroyPeer(&a);
    MpBaseSafelyDestroyPeer(&b);
    facilitator.Stop();
  }

  MpNatFacilitator facilitator{nullptr, nullptr};
  MpNetSystemAddress facilitatorAt;
  MpBasePeer a, b;
  MpNatPunchthroughClient clientA{1500, 50}, clientB{1500, 50};
};

TEST_F(Punchthrough, BothSidesGet67WithTheOthersAddressAndThenConnect)
{
  // Only A asks, yet both sides get a result. Byte 1 tells them apart: 1 on the side that asked, 0
  // on the other.
  ASSERT_TRUE(clientA.OpenNAT(b.peer->GetMyGUID(), facilitatorAt));
  MpNetPacket* onA = WaitFor(a.peer, 62, 67, 3);
  MpNetPacket* onB = WaitFor(b.peer, 62, 67, 3);
  ASSERT_NE(onA, nullptr);
  ASSERT_NE(onB, nullptr);
  EXPECT_EQ(onA->data[0], MP_ID_NAT_PUNCHTHROUGH_SUCCEEDED);
  EXPECT_EQ(onA->data[1], 1);  // A asked
  EXPECT_EQ(onA->guid.g, b.peer->GetMyGUID().g);
  // No router rewrites ports on loopback, so the punched port is the very one the other peer is
  // bound to.
  EXPECT_EQ(onA->systemAddress.port, b.peer->GetBoundAddress().port);
  EXPECT_EQ(onB->data[0], MP_ID_NAT_PUNCHTHROUGH_SUCCEEDED);
  EXPECT_EQ(onB->data[1], 0);
  EXPECT_EQ(onB->guid.g, a.peer->GetMyGUID().g);
  EXPECT_EQ(onB->systemAddress.port, a.peer->GetBoundAddress().port);

  // The asking side connects to the punched address.
  char ip[32];
  MpNetAddressToText(onA->systemAddress, false, ip, sizeof(ip));
  // A punched path is not a connection yet; the asking side opens one to the address in the
  // packet. The packet is freed only after its port has been read here.
  ASSERT_EQ(a.peer->Connect(ip, onA->systemAddress.port), MP_NET_CONNECTION_ATTEMPT_STARTED);
  a.peer->DeallocatePacket(onA);
  b.peer->DeallocatePacket(onB);
  MpNetPacket* accepted = WaitFor(a.peer, MP_ID_CONNECTION_REQUEST_ACCEPTED, MP_ID_CONNECTION_REQUEST_ACCEPTED, 2);
  ASSERT_NE(accepted, nullptr);
  EXPECT_EQ(accepted->guid.g, b.peer->GetMyGUID().g);
  a.peer->DeallocatePacket(accepted);
}

TEST_F(Punchthrough, AnUnknownTargetGives62AndASecondRequestGives65)
{
  MpNetGuid nobody;
  nobody.g = 0x1234;
  ASSERT_TRUE(clientA.OpenNAT(nobody, facilitatorAt));
  MpNetPacket* p = WaitFor(a.peer, 62, 67, 2);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->data[0], MP_ID_NAT_TARGET_NOT_CONNECTED);
  MpNetGuid target;
  EXPECT_TRUE(MpNatPunchthroughClient::ReadTargetGuid(*p, &target));
  EXPECT_EQ(target.g, 0x1234u);
  a.peer->DeallocatePacket(p);

  // Two requests between the same pair: the one that reaches the facilitator second gets 65. Which one
  // that is, the two peers' network threads decide.
  ASSERT_TRUE(clientA.OpenNAT(b.peer->GetMyGUID(), facilitatorAt));
  ASSERT_TRUE(clientB.OpenNAT(a.peer->GetMyGUID(), facilitatorAt));
  MpNetPeer* refused = nullptr;
  // Looks at each peer in turn for 10 ms, for up to 2 s in all, since the refusal can land on
  // either. WaitFor throws away the other packets meanwhile, so the result of the punch that does
  // go ahead is not checked here.
  for (auto start = Clock::now(); !refused && TestSecondsSince(start) < 2;)
    for (MpNetPeer* peer : {a.peer, b.peer})
      if (!refused && (p = WaitFor(peer, MP_ID_NAT_ALREADY_IN_PROGRESS, MP_ID_NAT_ALREADY_IN_PROGRESS, 0.01)))
      {
        refused = peer;
        peer->DeallocatePacket(p);
      }
  EXPECT_NE(refused, nullptr);

  // Without a facilitator connection there is nothing to ask.
  MpNetSystemAddress elsewhere = facilitatorAt;
  // One port further on there is no connection to a facilitator, so OpenNAT must return false at
  // once instead of reporting a result packet later.
  elsewhere.port = uint16_t(elsewhere.port + 1);
  EXPECT_FALSE(clientA.OpenNAT(b.peer->GetMyGUID(), elsewhere));
}

TEST_F(Punchthrough, ATargetThatNeverAnswersGives66)
{
  clientB.Detach();  // B's peer drops every punch datagram unanswered
  auto start = Clock::now();
  ASSERT_TRUE(clientA.OpenNAT(b.peer->GetMyGUID(), facilitatorAt));
  MpNetPacket* p = WaitFor(a.peer, 62, 67, 4);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->data[0], MP_ID_NAT_PUNCHTHROUGH_FAILED);
  EXPECT_EQ(p->data[1], 1);
  EXPECT_EQ(p->guid.g, b.peer->GetMyGUID().g);
  // The failure has to come from punching that went on for a while, not from an immediate refusal:
  // later than 1.4 s, but within the 4 s of the wait.
  EXPECT_GT(TestSecondsSince(start), 1.4);
  a.peer->DeallocatePacket(p);
}

TEST(PunchthroughWire, MessagesReadBackAndBadOnesAreRefused)
{
  uint8_t buf[32];
  uint64_t id = 0;
  // The inner call writes the message into buf and returns its size before the reader runs, so one
  // line does the round trip.
  EXPECT_TRUE(MpWireReadHello(buf, MpWireMakeHello(buf, 0x0102030405060708ull), &id));
  EXPECT_EQ(id, 0x0102030405060708ull);
  EXPECT_FALSE(MpWireReadHello(buf, MP_WIRE_HELLO_SIZE - 1, &id));
  buf[1] = 9;
  EXPECT_FALSE(MpWireReadHello(buf, MP_WIRE_HELLO_SIZE, &id));  // unknown version
  // The ids 0 and all ones are refused even though the message around them is well formed.
  EXPECT_FALSE(MpWireReadHello(buf, MpWireMakeHello(buf, 0), &id));
  EXPECT_FALSE(MpWireReadHello(buf, MpWireMakeHello(buf, ~uint64_t(0)), &id));

  MpWireNatConnect c{55, 0x0100007f, 4000, 1, 9}, back;
  EXPECT_TRUE(MpWireReadNatConnect(buf, MpWireMakeNatConnect(buf, c), &back));
  EXPECT_EQ(back.other, 55u);
  EXPECT_EQ(back.ip, 0x0100007fu);
  EXPECT_EQ(back.port, 4000);
  EXPECT_EQ(back.initiator, 1);
  EXPECT_EQ(back.attempt, 9u);
  c.port = 0;
  EXPECT_FALSE(MpWireReadNatConnect(buf, MpWireMakeNatConnect(buf, c), &back));

  uint8_t result = 0;
  // The same layout is read twice: result 62 is accepted in a failure message, 66 is not.
  EXPECT_TRUE(MpWireReadNatFailure(buf, MpWireMakeNatFailure(buf, 62, 5), &result, &id));
  EXPECT_FALSE(MpWireReadNatFailure(buf, MpWireMakeNatFailure(buf, 66, 5), &result, &id));

  MpWirePunch punch{MP_WIRE_PUNCH, 77, 3}, p2;
  size_t n = MpWireMakePunch(buf, punch);
  EXPECT_TRUE(MpWireIsPunch(buf, n));
  EXPECT_TRUE(MpWireReadPunch(buf, n, &p2));
  // The size must match exactly; one byte too many is refused just as a short message would be.
  EXPECT_FALSE(MpWireReadPunch(buf, n + 1, &p2));
  // Byte 4 now holds a kind the reader does not know. The datagram is still recognised as a punch,
  // but its content is refused, so the two checks are not interchangeable.
  buf[4] = 3;
  EXPECT_TRUE(MpWireIsPunch(buf, n));
  EXPECT_FALSE(MpWireReadPunch(buf, n, &p2));
}
}  // namespace
