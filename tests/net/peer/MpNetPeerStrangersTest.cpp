// MpNetPeerStrangersTest.cpp - a port anyone may reach but only a few may use (a game's): connects only
// from expected addresses, one stranger at a time from an address, a stranger's messages a second
// bounded until its owner admits it, and a stranger that never proves itself closed.
#include "MpNetPeer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{
bool StrangersWait(const std::function<bool()>& done, int ms)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done())
  {
    if (std::chrono::steady_clock::now() >= end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

uint32_t StrangerIp(const char* text)
{
  in_addr a{};
  inet_pton(AF_INET, text, &a);
  return a.s_addr;
}

// A peer and what it heard: its connections (identifiers 16 and 19), their ends, application messages.
struct StrangerSide
{
  MpNetPeer* peer = MpNetPeer::Create();
  std::vector<MpNetGuid> connected, lost;
  size_t messages = 0;
  ~StrangerSide() { MpNetPeer::Destroy(peer); }
  void Poll()
  {
    while (MpNetPacket* p = peer->Receive())
    {
      if (p->fromLayer && (p->data[0] == MP_ID_CONNECTION_REQUEST_ACCEPTED || p->data[0] == MP_ID_NEW_INCOMING_CONNECTION))
        connected.push_back(p->guid);
      else if (p->fromLayer && (p->data[0] == MP_ID_CONNECTION_LOST || p->data[0] == MP_ID_DISCONNECTION_NOTIFICATION ||
                                p->data[0] == MP_ID_CONNECTION_ATTEMPT_FAILED))
        lost.push_back(p->guid);
      else if (!p->fromLayer)
        ++messages;
      peer->DeallocatePacket(p);
    }
  }
};

struct StrangersPort
{
  StrangerSide host;
  std::vector<std::unique_ptr<StrangerSide>> askers;
  explicit StrangersPort(const MpNetLimits& limits)
  {
    MpNetTimes times;
    times.connectAttempts = 4;
    times.connectIntervalMs = 250;  // an attempt the host drops fails within a second
    host.peer->SetTimes(times);
    host.peer->SetLimits(limits);
    EXPECT_EQ(host.peer->Startup(8, 0, "127.0.0.1"), MP_NET_STARTED);
  }
  // An asker on bindIp connects; whether the connection was made.
  bool Ask(const char* bindIp)
  {
    askers.push_back(std::make_unique<StrangerSide>());
    StrangerSide& a = *askers.back();
    MpNetTimes times;
    times.connectAttempts = 4;
    times.connectIntervalMs = 250;
    a.peer->SetTimes(times);
    if (a.peer->Startup(2, 0, bindIp) != MP_NET_STARTED ||
        a.peer->Connect("127.0.0.1", host.peer->GetBoundAddress().port) != MP_NET_CONNECTION_ATTEMPT_STARTED)
      return false;
    StrangersWait([&] { return a.Poll(), host.Poll(), !a.connected.empty() || !a.lost.empty(); }, 3000);
    return !a.connected.empty();
  }
};

TEST(MpNetPeerStrangers, OnlyExpectedAddressesConnectAndOneStrangerAtATimeFromEach)
{
  MpNetLimits limits;
  limits.expectedOnly = true;
  limits.strangersPerAddress = 1;
  StrangersPort port(limits);
  EXPECT_FALSE(port.Ask("127.0.0.2"));  // nobody expects it
  EXPECT_GT(port.host.peer->GetRefusals().strangerConnects, 0u);
  port.host.peer->Expect(StrangerIp("127.0.0.2"), 10000);
  ASSERT_TRUE(port.Ask("127.0.0.2"));
  EXPECT_FALSE(port.Ask("127.0.0.2"));  // the first has not proved itself yet
  ASSERT_TRUE(StrangersWait([&] { return port.host.Poll(), port.host.connected.size() == 1; }, 3000));
  port.host.peer->Admit(port.host.connected[0]);
  EXPECT_TRUE(port.Ask("127.0.0.2"));   // the first is no stranger now
}

TEST(MpNetPeerStrangers, AStrangersFloodReachesTheOwnerAtItsRateUntilItIsAdmitted)
{
  MpNetLimits limits;
  limits.strangerMessagesPerSecond = 20;
  limits.strangerBytesPerSecond = 8192;
  limits.strangerDatagramsPerSecond = 200;
  StrangersPort port(limits);
  ASSERT_TRUE(port.Ask("127.0.0.3"));
  StrangerSide& asker = *port.askers.back();
  ASSERT_TRUE(StrangersWait([&] { return port.host.Poll(), port.host.connected.size() == 1; }, 3000));
  // The flood goes on until the host has refused 10,000 of it: how much of what is sent reaches the
  // host depends on the machine (a busy one drops datagrams in its socket buffers), what the host lets
  // through to its owner must not.
  const auto refusedSoFar = [&] {
    const MpNetRefusals r = port.host.peer->GetRefusals();
    return r.strangerMessages + r.strangerDatagrams;
  };
  const uint8_t junk[3] = {MP_ID_USER_PACKET_ENUM, 1, 2};
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::seconds(60);
  while (refusedSoFar() <= 10000u && std::chrono::steady_clock::now() < deadline)
  {
    for (int i = 0; i < 300; ++i)
      asker.peer->Send(junk, sizeof(junk), false, asker.connected[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    port.host.Poll();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  port.host.Poll();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_GT(refusedSoFar(), 10000u) << "the flood never reached the host";
  // What reached the owner's queue: the burst and the rate for the time the flood took.
  EXPECT_LE(double(port.host.messages), 40 + 20 * seconds + 5) << seconds << " s";
  // Admitted, it speaks freely.
  port.host.peer->Admit(port.host.connected[0]);
  port.host.messages = 0;
  const uint8_t hello[3] = {MP_ID_USER_PACKET_ENUM, 3, 4};
  for (int i = 0; i < 500; ++i)
    asker.peer->Send(hello, sizeof(hello), true, asker.connected[0]);
  EXPECT_TRUE(StrangersWait([&] { return port.host.Poll(), port.host.messages == 500; }, 30000)) << port.host.messages;
}

TEST(MpNetPeerStrangers, AStrangerThatNeverProvesItselfIsClosed)
{
  MpNetLimits limits;
  limits.strangerMs = 300;
  StrangersPort port(limits);
  ASSERT_TRUE(port.Ask("127.0.0.4"));
  ASSERT_TRUE(port.Ask("127.0.0.5"));
  ASSERT_TRUE(StrangersWait([&] { return port.host.Poll(), port.host.connected.size() == 2; }, 3000));
  port.host.peer->Admit(port.host.connected[1]);
  ASSERT_TRUE(StrangersWait([&] { return port.host.Poll(), !port.host.lost.empty(); }, 3000));
  EXPECT_EQ(port.host.lost[0], port.host.connected[0]);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  port.host.Poll();
  EXPECT_EQ(port.host.lost.size(), 1u);  // the admitted one stays
  EXPECT_EQ(port.host.peer->GetRefusals().strangersClosed, 1u);
}
}  // namespace
