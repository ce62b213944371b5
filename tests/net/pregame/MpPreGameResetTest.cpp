// MpPreGameResetTest.cpp - a started match whose connection is reset on one side alone: the guest is
// connected again within the reconnect window over a connection sealed with the join's keys (a direct game's
// over a plain one, as it had), and the match goes on. The guest reaches its host through a home router of the test's (a UDP relay on loopback) that
// can map it to a new outside port or drop everything for a while. While the guest is away, a connect
// from elsewhere that claims its identity (public in the lobby) without the match's keys is refused.
#include "MpPreGameFixture.h"

#include "MpNetSeal.h"
#include "MpNetWire.h"

#include <enet/enet.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

namespace
{
int BoundUdp()
{
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
    ADD_FAILURE() << "no UDP socket on loopback";
  return fd;
}

uint16_t PortOf(int fd)
{
  sockaddr_in a{};
  socklen_t n = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  return ntohs(a.sin_port);
}

// The guest's home router: the guest sends to its inside port, the host sees the datagrams come from its
// outside port. Remap gives the guest a new outside port (what arrives at the old one goes nowhere), as a
// router does when it restarts or its mapping lapses; Blackout drops everything both ways.
class TestRouter
{
public:
  explicit TestRouter(uint16_t hostPort) : m_inside(BoundUdp()), m_outside(BoundUdp())
  {
    m_outsidePort = PortOf(m_outside);
    m_host.sin_family = AF_INET;
    m_host.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_host.sin_port = htons(hostPort);
    m_thread = std::thread([this] { Run(); });
  }
  ~TestRouter()
  {
    m_stop = true;
    m_thread.join();
    close(m_inside);
    close(m_outside);
  }
  uint16_t InsidePort() const { return PortOf(m_inside); }
  uint16_t OutsidePort() const { return m_outsidePort; }
  // Returns once the router's thread has the new port.
  void Remap()
  {
    m_remap = true;
    while (m_remap)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void Blackout(bool on) { m_blackout = on; }

private:
  void Run()
  {
    uint8_t buf[2048];
    sockaddr_in guest{};
    while (!m_stop)
    {
      if (m_remap)
      {
        close(m_outside);
        m_outside = BoundUdp();
        m_outsidePort = PortOf(m_outside);
        m_remap = false;
      }
      pollfd fds[2] = {{m_inside, POLLIN, 0}, {m_outside, POLLIN, 0}};
      if (poll(fds, 2, 2) <= 0)
        continue;
      if (fds[0].revents & POLLIN)
      {
        socklen_t n = sizeof guest;
        const ssize_t got = recvfrom(m_inside, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&guest), &n);
        if (got > 0 && !m_blackout)
          sendto(m_outside, buf, size_t(got), 0, reinterpret_cast<const sockaddr*>(&m_host), sizeof m_host);
      }
      if (fds[1].revents & POLLIN)
      {
        const ssize_t got = recv(m_outside, buf, sizeof buf, 0);
        if (got > 0 && !m_blackout && guest.sin_port)
          sendto(m_inside, buf, size_t(got), 0, reinterpret_cast<const sockaddr*>(&guest), sizeof guest);
      }
    }
  }

  int m_inside, m_outside;  // the outside one is the thread's once it runs
  sockaddr_in m_host{};
  std::atomic<uint16_t> m_outsidePort{0};
  std::atomic<bool> m_stop{false}, m_blackout{false}, m_remap{false};
  std::thread m_thread;
};

// A machine elsewhere that speaks the peer layer's handshake with an identity of its choosing: a plain
// ENet host from its own address, sealing with keys of its own when it has them.
class Impostor
{
public:
  Impostor(uint16_t hostPort, uint64_t identity, const MpNetSealKeys* keys) : m_identity(identity)
  {
    ENetAddress me{};
    enet_address_set_host_ip(&me, "127.0.0.3");
    m_host = enet_host_create(&me, 1, 2, 0, 0);
    EXPECT_NE(m_host, nullptr);
    if (!m_host)
      return;
    MpNetSystemAddress to;
    MpNetAddressFromText("127.0.0.1", hostPort, &to);
    if (keys)
    {
      m_seal.Install(to, *keys, MpNetSealMode::Always, false);
      MpNetSealRegister(m_host->socket, &m_seal);  // what it sends is sealed
      m_host->intercept = Open;
    }
    ENetAddress e{};
    e.host = to.ip;
    e.port = to.port;
    enet_host_connect(m_host, &e, 2, 0);
  }
  ~Impostor()
  {
    if (!m_host)
      return;
    MpNetSealUnregister(m_host->socket);
    enet_host_destroy(m_host);
  }
  // Its side of the handshake, for ms: once the host answers its connect, it names itself.
  void Service(int ms)
  {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    ENetEvent e;
    s_current = this;
    while (m_host && std::chrono::steady_clock::now() < until)
      while (enet_host_service(m_host, &e, 2) > 0)
        if (e.type == ENET_EVENT_TYPE_CONNECT)
        {
          m_connected = true;
          uint8_t hello[MP_WIRE_HELLO_SIZE];
          MpWireMakeHello(hello, m_identity);
          enet_peer_send(e.peer, 1, enet_packet_create(hello, sizeof hello, ENET_PACKET_FLAG_RELIABLE));
        }
        else if (e.type == ENET_EVENT_TYPE_RECEIVE)
          enet_packet_destroy(e.packet);
    s_current = nullptr;
  }
  bool Connected() const { return m_connected; }

private:
  // What comes from the host opens with its keys before ENet reads it.
  static int Open(ENetHost* host, ENetEvent*)
  {
    MpNetSeal& seal = s_current->m_seal;
    switch (seal.Open(MpNetSystemAddress{host->receivedAddress.host, host->receivedAddress.port}, host->receivedData,
                      host->receivedDataLength, MpNetNowMs()))
    {
    case MpNetSeal::Verdict::Opened:
      host->receivedData = const_cast<uint8_t*>(seal.Opened());
      host->receivedDataLength = seal.OpenedSize();
      return 0;
    case MpNetSeal::Verdict::Plain:
      return 0;
    default:
      return 1;
    }
  }

  static inline Impostor* s_current = nullptr;
  ENetHost* m_host = nullptr;
  MpNetSeal m_seal;
  uint64_t m_identity;
  bool m_connected = false;
};

enum class Reset
{
  RouterMapsTheGuestAnew,  // the host hears the guest from a new port, long after the join
  HostSideDropped,         // the host's end of the connection goes, nobody told
  GuestSideLost,           // a short outage the guest's end does not outlive but the host's does
};

struct ResetCase
{
  const char* name;
  Reset reset;
  bool sealed = true;  // false: a direct game (a typed address), which has no join and no keys
};
[[maybe_unused]] void PrintTo(const ResetCase& c, std::ostream* os) { *os << c.name; }

class PreGameResetBase : public PreGameSession
{
protected:
  // The join's keys as the lobby gives them: the guest seals for its host's address from its first
  // datagram, the host expects them from wherever the guest's router puts it, for the join's while; the
  // start keeps them expected for the whole match. Unsealed: a direct game's plain connection.
  void ConnectSealedThroughRouter(bool sealed = true)
  {
    MpBasePeer& host = unhanded[0];
    MpBasePeer& guest = unhanded[1];
    ASSERT_TRUE(MpBaseSetupPeer(&host, 0, 8));
    ASSERT_TRUE(MpBaseSetupPeer(&guest, 0, 1));
    router = std::make_unique<TestRouter>(host.peer->GetBoundAddress().port);
    MpNetSealKey secret;
    secret.fill(42);
    MpNetSystemAddress inside;
    ASSERT_TRUE(MpNetAddressFromText("127.0.0.1", router->InsidePort(), &inside));
    if (sealed)
    {
      guest.peer->SealAddress(inside, MpNetSealKeysFrom(secret, nullptr, 0, "ZvJoin__", true),
                              MpNetSealMode::Always, false);
      host.peer->ExpectSealed(MpNetSealKeysFrom(secret, nullptr, 0, "ZvJoin__", false), kJoinMs);
    }
    // The guest's end gives a silent connection up sooner than the host's (GuestSideLost), both well
    // inside the reconnect window.
    MpNetTimes times = host.peer->GetTimes();
    times.lostConnectionMs = 5000;
    host.peer->SetTimes(times);
    times.lostConnectionMs = 1500;
    guest.peer->SetTimes(times);
    hostPeer = host.peer;
    guestPeer = guest.peer;

    MpBaseAddress a;
    MpBaseFillClientAddress(&a, "127.0.0.1", router->InsidePort(), 0);
    ASSERT_TRUE(MpBaseConnectPeer(&guest, &a));
    const MpNetGuid hostId = host.peer->GetMyGUID(), guestId = guest.peer->GetMyGUID();
    bool accepted = false, seen = false;
    const auto start = std::chrono::steady_clock::now();
    while (!(accepted && seen) && std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
    {
      while (MpBaseEvent* e = guest.peer->Receive())
      {
        accepted |= e->data[0] == MP_ID_CONNECTION_REQUEST_ACCEPTED;
        guest.peer->DeallocatePacket(e);
      }
      while (MpBaseEvent* e = host.peer->Receive())
      {
        seen |= e->data[0] == MP_ID_NEW_INCOMING_CONNECTION && e->guid == guestId;
        host.peer->DeallocatePacket(e);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(accepted && seen);
    MpNetSystemAddress outside;
    ASSERT_TRUE(MpNetAddressFromText("127.0.0.1", router->OutsidePort(), &outside));
    ASSERT_EQ(host.peer->IsSealed(outside), sealed);
    if (sealed)
      host.peer->KeepExpectingSealed(MpNetSealKeysFrom(secret, nullptr, 0, "ZvJoin__", false));

    ids = {hostId, guestId};
    MakeSides(2, false);
    for (int i = 0; i < 2; ++i)
    {
      _MpSystemConnectedGame game;
      game.hosting = i == 0;
      game.peer = unhanded[i];
      unhanded[i].Clear();  // the control takes it
      game.serverId.guid = hostId;
      game.localPlayer = short(i);
      game.numPlayers = 2;
      for (int p = 0; p < 2; ++p)
      {
        game.players[p] = Slot(p);
        game.players[p].id.guid = ids[p];
      }
      SetupSide(i, &game, false);
    }
  }

  void TearDown() override
  {
    PreGameSession::TearDown();
    for (MpBasePeer& p : unhanded)
      if (p.peer)
        MpBaseSafelyDestroyPeer(&p);
  }

  // Ticks both sides with the engine clock following the real one (the peers' times are real), until
  // done or the engine seconds have passed.
  bool RunReal(const std::function<bool()>& done, double seconds)
  {
    const double end = clock.Now() + seconds;
    auto last = std::chrono::steady_clock::now();
    while (clock.Now() < end)
    {
      const auto now = std::chrono::steady_clock::now();
      clock.Advance(std::chrono::duration<double>(now - last).count());
      last = now;
      TickAll();
      if (done())
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  bool Talks(const char* line)
  {
    return C(1).chat.SendChatTextToAllPlayers(0, -1, -1, line) &&
           Pump([&] { return ChatHas(*sides[0], line) && ChatHas(*sides[1], line); });
  }

  // Negotiated, started, and well into the match: a minute and a half of its engine time, and the join's
  // own while passed.
  void StartAndPlayAWhile()
  {
    ASSERT_TRUE(Pump([&] { return Negotiated(); })) << C(0).negotiation.GetStatusText();
    for (int i = 0; i < 2; ++i)
    {
      int8_t me = int8_t(i);
      ASSERT_TRUE(C(i).MessagesSendMessageToServer(MP_PG_START_BUTTON_S, &me, 1, 0));
    }
    ASSERT_TRUE(Pump([&] { return sides[0]->started == 1 && sides[1]->started == 1; }));
    Advance(90);
    std::this_thread::sleep_for(std::chrono::milliseconds(kJoinMs + 200));
    ASSERT_TRUE(Talks("before"));
  }

  // The host has the guest again on a connection sealed from where the router puts it, the guest no longer
  // tries, and nobody is marked away.
  bool ConnectedAgain(MpNetSystemAddress* outside)
  {
    MpNetAddressFromText("127.0.0.1", router->OutsidePort(), outside);
    return hostPeer->GetConnectionState(Guid(1)) == MP_NET_IS_CONNECTED &&
           guestPeer->GetConnectionState(Guid(0)) == MP_NET_IS_CONNECTED &&
           hostPeer->GetSystemAddressFromGuid(Guid(1)) == *outside && !C(1).watch.IsLocalDisconnected() &&
           !C(0).watch.IsPlayerDisconnected(1);
  }

  void ExpectTheMatchGoesOn()
  {
    ASSERT_TRUE(Talks("after"));
    for (int i = 0; i < 2; ++i)
    {
      EXPECT_FALSE(C(i).watch.HasAnyPlayerLeft()) << i;
      EXPECT_EQ(sides[i]->endedPlayer, -1) << i;
      EXPECT_EQ(sides[i]->disconnectedCalls, 0) << i;
      EXPECT_EQ(sides[i]->started, 1) << i;
    }
  }

  static constexpr uint32_t kJoinMs = 1000;  // the join's own while, which the match outlives
  std::unique_ptr<TestRouter> router;
  MpBasePeer unhanded[2];  // host and guest until their controls take them (a failed set-up frees them)
  MpNetPeer* hostPeer = nullptr;
  MpNetPeer* guestPeer = nullptr;
};

class PreGameReset : public PreGameResetBase, public ::testing::WithParamInterface<ResetCase>
{
};

TEST_P(PreGameReset, TheGuestIsConnectedAgainWithinTheWindowAndTheMatchGoesOn)
{
  ASSERT_NO_FATAL_FAILURE(ConnectSealedThroughRouter(GetParam().sealed));
  ASSERT_NO_FATAL_FAILURE(StartAndPlayAWhile());
  const MpNetGuid guestId = Guid(1), hostId = Guid(0);
  const uint16_t outsideBefore = router->OutsidePort();

  switch (GetParam().reset)
  {
  case Reset::RouterMapsTheGuestAnew:
    router->Remap();
    break;
  case Reset::HostSideDropped:
    hostPeer->CloseConnection(guestId, false);
    break;
  case Reset::GuestSideLost:
    router->Blackout(true);
    ASSERT_TRUE(RunReal([&] { return C(1).watch.IsLocalDisconnected(); }, 8)) << "the guest's end outlived it";
    EXPECT_EQ(hostPeer->GetConnectionState(guestId), MP_NET_IS_CONNECTED) << "the host's end is still up";
    router->Blackout(false);
    break;
  }
  MpNetSystemAddress outside;
  // The reconnect window is 20 s of the engine's time from the first side that noticed.
  ASSERT_TRUE(RunReal([&] { return guestPeer->GetConnectionState(hostId) != MP_NET_IS_CONNECTED; }, 10));
  ASSERT_TRUE(RunReal([&] { return ConnectedAgain(&outside); }, 19))
    << "host: " << int(hostPeer->GetConnectionState(guestId)) << ", guest: " << int(guestPeer->GetConnectionState(hostId));
  EXPECT_EQ(hostPeer->IsSealed(outside), GetParam().sealed);
  EXPECT_EQ(hostPeer->OpenedWithKeptKeys(guestId), GetParam().sealed);
  EXPECT_EQ(router->OutsidePort() != outsideBefore, GetParam().reset == Reset::RouterMapsTheGuestAnew);
  ExpectTheMatchGoesOn();
}

INSTANTIATE_TEST_SUITE_P(OneSide, PreGameReset,
                         ::testing::Values(ResetCase{"RouterMapsTheGuestAnew", Reset::RouterMapsTheGuestAnew},
                                           ResetCase{"HostSideDropped", Reset::HostSideDropped},
                                           ResetCase{"GuestSideLost", Reset::GuestSideLost},
                                           ResetCase{"DirectGameHostSideDropped", Reset::HostSideDropped, false}),
                         [](const ::testing::TestParamInfo<ResetCase>& info) { return std::string(info.param.name); });
enum class Claim
{
  Plain,              // no keys at all
  KeysOfAnotherJoin,  // sealed, with a join's keys the host still expects (its own request to join)
};

struct ClaimCase
{
  const char* name;
  Claim claim;
};
[[maybe_unused]] void PrintTo(const ClaimCase& c, std::ostream* os) { *os << c.name; }

class PreGameImpostor : public PreGameResetBase, public ::testing::WithParamInterface<ClaimCase>
{
};

// While the guest is away (its router drops everything, the host's end is gone), a connect from another
// address claims the guest's identity: the host never takes it as the guest (a plain one is dropped
// before ENet answers it), the real guest comes back sealed, and the match goes on.
TEST_P(PreGameImpostor, AConnectClaimingTheAwayGuestWithoutTheMatchsKeysIsRefused)
{
  ASSERT_NO_FATAL_FAILURE(ConnectSealedThroughRouter());
  ASSERT_NO_FATAL_FAILURE(StartAndPlayAWhile());
  const MpNetGuid guestId = Guid(1), hostId = Guid(0);
  router->Blackout(true);
  ASSERT_TRUE(RunReal([&] { return C(1).watch.IsLocalDisconnected(); }, 8)) << "the guest's end outlived it";
  hostPeer->CloseConnection(guestId, false);

  MpNetSealKey other;
  other.fill(77);
  const MpNetSealKeys otherKeys = MpNetSealKeysFrom(other, nullptr, 0, "ZvJoin__", true);
  if (GetParam().claim == Claim::KeysOfAnotherJoin)
    hostPeer->ExpectSealed(MpNetSealKeysFrom(other, nullptr, 0, "ZvJoin__", false), 60000);
  const uint64_t plainBefore = hostPeer->GetRefusals().plainConnects;
  {
    Impostor impostor(hostPeer->GetBoundAddress().port, guestId.g,
                      GetParam().claim == Claim::KeysOfAnotherJoin ? &otherKeys : nullptr);
    // Both sides serviced for a while: the host holds no connection with the guest's identity after it.
    RunReal(
      [&] {
        impostor.Service(5);
        return false;
      },
      2);
    EXPECT_NE(hostPeer->GetConnectionState(guestId), MP_NET_IS_CONNECTED) << "the host took the impostor as the guest";
    if (GetParam().claim == Claim::Plain)
    {
      EXPECT_FALSE(impostor.Connected()) << "a plain connect was answered";
      EXPECT_GT(hostPeer->GetRefusals().plainConnects, plainBefore);
      EXPECT_TRUE(TestLogContains("takes only sealed connects while its match's keys are kept"));
    }
    else
    {
      EXPECT_TRUE(impostor.Connected()) << "the other join's keys open nothing (the case shows nothing)";
      EXPECT_TRUE(TestLogContains("A connect claims player 1 without the match's keys"));
    }
  }

  router->Blackout(false);
  MpNetSystemAddress outside;
  ASSERT_TRUE(RunReal([&] { return ConnectedAgain(&outside); }, 19))
    << "host: " << int(hostPeer->GetConnectionState(guestId)) << ", guest: " << int(guestPeer->GetConnectionState(hostId));
  EXPECT_TRUE(hostPeer->IsSealed(outside));
  EXPECT_TRUE(hostPeer->OpenedWithKeptKeys(guestId));
  ExpectTheMatchGoesOn();
}

INSTANTIATE_TEST_SUITE_P(WhileAway, PreGameImpostor,
                         ::testing::Values(ClaimCase{"Plain", Claim::Plain},
                                           ClaimCase{"KeysOfAnotherJoin", Claim::KeysOfAnotherJoin}),
                         [](const ::testing::TestParamInfo<ClaimCase>& info) { return std::string(info.param.name); });
}  // namespace
