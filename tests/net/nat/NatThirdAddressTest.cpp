// NatThirdAddressTest.cpp - the punch client against the real facilitator program on loopback: a
// third machine (127.0.0.3) that knows the attempt's number and the other side's identity answers the
// punches, and is ignored; the same answer from the address the facilitator named is taken.
#include "../lobby/LobbyServerProcess.h"
#include "MpBase.h"
#include "MpNatPunchthrough.h"
#include "MpNetWire.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <string>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// The other side of the attempt: it hears the facilitator's introduction and never punches itself.
struct Introduced : MpNetPlugin
{
  std::atomic<uint32_t> attempt{0};
  std::atomic<bool> heard{false};
  bool OnLayerMessage(MpNetPeer&, const MpNetGuid&, const uint8_t* data, size_t size) override
  {
    MpWireNatConnect connect;
    if (!MpWireReadNatConnect(data, size, &connect))
      return false;
    attempt = connect.attempt;
    heard = true;
    return true;
  }
  bool OnRawDatagram(MpNetPeer&, const MpNetSystemAddress&, const uint8_t*, size_t) override { return true; }
  void OnUpdate(MpNetPeer&) override {}
};

// A UDP socket on a loopback address of its own.
int SocketAt(const char* ip)
{
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  inet_pton(AF_INET, ip, &at.sin_addr);
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof(at)) != 0)
  {
    close(fd);
    return -1;
  }
  return fd;
}

// A result (62..67) as the peer's owner finds it.
struct Result
{
  uint8_t id = 0;
  uint64_t other = 0;
  MpNetSystemAddress at;
};
std::vector<Result> Results(MpNetPeer* peer, double seconds)
{
  std::vector<Result> out;
  for (auto start = std::chrono::steady_clock::now(); TestSecondsSince(start) < seconds;)
  {
    while (MpNetPacket* p = peer->Receive())
    {
      if (p->length >= 1 && p->data[0] >= MP_ID_NAT_TARGET_NOT_CONNECTED && p->data[0] <= MP_ID_NAT_PUNCHTHROUGH_SUCCEEDED)
        out.push_back({p->data[0], p->guid.g, p->systemAddress});
      peer->DeallocatePacket(p);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return out;
}

struct ClientLog : MpNatPunchthroughDebugInterface
{
  std::mutex lock;
  std::string text;
  void OnClientMessage(const char* line) override
  {
    std::lock_guard<std::mutex> guard(lock);
    text += line;
    text += '\n';
  }
  bool Contains(const char* part)
  {
    std::lock_guard<std::mutex> guard(lock);
    return text.find(part) != std::string::npos;
  }
};
}  // namespace

// The facilitator program and two peers connected to it. Taken down in TearDown, which also runs after a
// failed assertion: the peers' network threads must be gone before the plug-ins they call.
class PunchthroughProgram : public ::testing::Test
{
protected:
  void SetUp() override
  {
    MpBaseInit(false);
    ASSERT_TRUE(facilitator.Start(ZORVIK_BUILD_DIR "/ZorvikFacilitator", {})) << facilitator.Output();
    MpNetAddressFromText("127.0.0.1", facilitator.Port(), &facilitatorAt);
    for (MpBasePeer* p : {&a, &b})
    {
      ASSERT_TRUE(MpBaseSetupPeer(p, 0, 4));
      ASSERT_EQ(p->peer->Connect("127.0.0.1", facilitator.Port()), MP_NET_CONNECTION_ATTEMPT_STARTED);
    }
    client.SetDebugInterface(&log);
    b.peer->AttachPlugin(&other);
    client.Attach(a.peer);
    client.FindRouterPortStride(facilitatorAt);
  }
  void TearDown() override
  {
    client.Detach();
    if (b.peer)
      b.peer->DetachPlugin(&other);
    for (MpBasePeer* p : {&a, &b})
      if (p->peer)
        MpBaseSafelyDestroyPeer(p);
    int exitCode = -1;
    if (facilitator.Pid() > 0)
    {
      EXPECT_TRUE(facilitator.Stop(&exitCode));
      EXPECT_EQ(exitCode, 0);
    }
  }

  LobbyServerProcess facilitator;
  MpNetSystemAddress facilitatorAt;
  MpBasePeer a, b;
  MpNatPunchthroughClient client{3000, 50};
  ClientLog log;
  Introduced other;
};

TEST_F(PunchthroughProgram, AnAnswerFromAThirdAddressIsIgnored)
{
  // The two peers' connections finish in either order: while the facilitator does not yet have B it
  // answers "not connected", and A asks again.
  bool asked = false;
  for (auto start = std::chrono::steady_clock::now(); !other.heard && TestSecondsSince(start) < 5;)
  {
    if (!asked)
      asked = client.OpenNAT(b.peer->GetMyGUID(), facilitatorAt);  // false until A is connected
    for (const Result& r : Results(a.peer, 0.02))
    {
      EXPECT_EQ(r.id, MP_ID_NAT_TARGET_NOT_CONNECTED);
      asked = false;
    }
  }
  ASSERT_TRUE(other.heard) << facilitator.Output();
  const int third = SocketAt("127.0.0.3"), named = SocketAt("127.0.0.1");
  ASSERT_GE(third, 0);
  ASSERT_GE(named, 0);

  // B's answer, right in identity and attempt, as a punch and as an answer.
  sockaddr_in to{};
  to.sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  to.sin_port = htons(a.peer->GetBoundAddress().port);
  const auto answer = [&](int fd) {
    for (uint8_t kind : {MP_WIRE_PUNCH_ANSWER, MP_WIRE_PUNCH})
    {
      uint8_t d[MP_WIRE_PUNCH_SIZE];
      MpWireMakePunch(d, MpWirePunch{kind, b.peer->GetMyGUID().g, other.attempt});
      sendto(fd, d, sizeof(d), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    }
  };
  for (int i = 0; i < 10; ++i)
  {
    answer(third);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  EXPECT_TRUE(Results(a.peer, 0.3).empty()) << "a punch answer from a third address was taken";
  EXPECT_TRUE(log.Contains("Ignored a punch for attempt"));

  // From the address the facilitator named (any port: routers change ports), it is taken.
  answer(named);
  const std::vector<Result> got = Results(a.peer, 1.0);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].id, MP_ID_NAT_PUNCHTHROUGH_SUCCEEDED);
  EXPECT_EQ(got[0].other, b.peer->GetMyGUID().g);
  char where[32];
  MpNetAddressToText(got[0].at, false, where, sizeof(where));
  EXPECT_STREQ(where, "127.0.0.1");

  close(third);
  close(named);
}
