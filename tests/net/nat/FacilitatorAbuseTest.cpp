// FacilitatorAbuseTest.cpp - the facilitator program against connections that hold its places from many
// loopback addresses and never ask for anything, reopened as soon as they are closed: games that show
// their lobby ticket still register and are introduced, and a stranger without one is not. And the seal
// of a facilitator connection from the ticket on.
#include "../lobby/LobbyServerProcess.h"
#include "ForgedDatagrams.h"
#include "LobbyTicket.h"
#include "MpBase.h"
#include "MpNatPunchthrough.h"
#include "MpNetSeal.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
struct GameLog : MpNatPunchthroughDebugInterface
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

// A game's side: its peer on a loopback address of its own, connected to the facilitator, with the
// punch client showing its ticket (none: empty).
struct RegisteredGame
{
  MpNetPeer* peer = MpNetPeer::Create();
  MpNatPunchthroughClient client{1500, 50};
  GameLog log;
  bool attached = false;
  ~RegisteredGame()
  {
    if (attached)
      client.Detach();
    MpNetPeer::Destroy(peer);
  }
  // True once connected (within seconds) and the ticket sent (sealed when its connection key is given).
  bool Register(const char* ip, uint16_t port, const std::string& ticket, double seconds,
                const LobbyTicketKey* connectionKey = nullptr)
  {
    // Attached before it connects, as the game does: the facilitator's salt may follow the connection at
    // once.
    client.SetDebugInterface(&log);
    client.SetTicket(ticket, connectionKey);
    client.Attach(peer);
    attached = true;
    if (peer->Startup(4, 0, ip) != MP_NET_STARTED || peer->Connect("127.0.0.1", port) != MP_NET_CONNECTION_ATTEMPT_STARTED)
      return false;
    bool connected = false;
    for (auto start = std::chrono::steady_clock::now(); !connected && TestSecondsSince(start) < seconds;)
    {
      MpNetPacket* p = peer->Receive();
      if (!p)
      {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      connected = p->length && p->data[0] == MP_ID_CONNECTION_REQUEST_ACCEPTED;
      peer->DeallocatePacket(p);
    }
    if (!connected)
      return false;
    MpNetSystemAddress at;
    MpNetAddressFromText("127.0.0.1", port, &at);
    client.FindRouterPortStride(at);
    return true;
  }
  // The first result 62..67 within seconds (0: none).
  uint8_t Result(double seconds)
  {
    for (auto start = std::chrono::steady_clock::now(); TestSecondsSince(start) < seconds;)
    {
      MpNetPacket* p = peer->Receive();
      if (!p)
      {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      const uint8_t id = p->length ? p->data[0] : 0;
      peer->DeallocatePacket(p);
      if (id >= MP_ID_NAT_TARGET_NOT_CONNECTED && id <= MP_ID_NAT_PUNCHTHROUGH_SUCCEEDED)
        return id;
    }
    return 0;
  }
};
}  // namespace

// 16 addresses (in 4 /24s) with 4 connections each hold twice the facilitator's places and never ask
// for an introduction: they used to keep every newcomer out (and anyone was introduced to anyone).
TEST(FacilitatorAbuse, IdlePlacesFromManyAddressesLeaveRoomForGamesWithTickets)
{
  MpBaseInit(false);
  const std::string keyFile = ZORVIK_BUILD_DIR "/facilitator_abuse_ticket.key";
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
  LobbyServerProcess facilitator;
  ASSERT_TRUE(facilitator.Start(ZORVIK_BUILD_DIR "/ZorvikFacilitator", {"--max-clients", "32", "--ticket-key", keyFile}))
    << facilitator.Output();

  constexpr int kAddresses = 16, kEach = 4;
  std::atomic<bool> stop{false};
  std::atomic<int> opened{0};
  std::thread idlers([&] {
    std::vector<std::pair<std::string, std::unique_ptr<LobbyPeerClient>>> all;
    for (int i = 0; i < kAddresses * kEach; ++i)
      all.emplace_back("127.2." + std::to_string(i / kEach / 4) + "." + std::to_string(1 + i / kEach % 4), nullptr);
    LobbyBytes m;
    while (!stop)
    {
      for (auto& [ip, peer] : all)
      {
        if (!peer || peer->Lost())
        {
          peer = std::make_unique<LobbyPeerClient>();
          peer->StartConnect(facilitator.Port(), ip.c_str());
          ++opened;
        }
        while (peer->Poll(&m))
        {
        }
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
  } join{stop, idlers};
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));

  const int64_t now = int64_t(std::time(nullptr));
  MpNetSystemAddress at;
  MpNetAddressFromText("127.0.0.1", facilitator.Port(), &at);
  RegisteredGame host, guest, stranger;
  // The host holds its ticket's connection key (its connection is sealed), the guest not (plain).
  const std::string hostTicket = LobbySignTicket({7, "Kim", "SE", true, now + 3600}, key);
  const LobbyTicketKey hostKey = LobbyTicketConnectionKey(hostTicket, key);
  ASSERT_TRUE(host.Register("127.0.0.2", facilitator.Port(), hostTicket, 2, &hostKey)) << facilitator.Output();
  ASSERT_TRUE(guest.Register("127.0.0.3", facilitator.Port(), LobbySignTicket({8, "Lee", "GB", true, now + 3600}, key), 2))
    << facilitator.Output();
  ASSERT_TRUE(stranger.Register("127.0.0.4", facilitator.Port(), "", 2)) << facilitator.Output();

  // The stranger without a ticket is introduced to nobody.
  ASSERT_TRUE(stranger.client.OpenNAT(host.peer->GetMyGUID(), at));
  EXPECT_EQ(stranger.Result(3), MP_ID_NAT_TARGET_NOT_CONNECTED);
  EXPECT_FALSE(host.log.Contains("Punching towards")) << host.log.text;

  // The guest asks for the host: both are introduced within 2 s, and the punches meet.
  ASSERT_TRUE(guest.client.OpenNAT(host.peer->GetMyGUID(), at));
  bool introduced = false;
  for (auto asked = std::chrono::steady_clock::now(); !introduced && TestSecondsSince(asked) < 2;)
  {
    introduced = host.log.Contains("Punching towards") && guest.log.Contains("Punching towards");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(introduced) << guest.log.text << facilitator.Output();
  EXPECT_EQ(guest.Result(10), MP_ID_NAT_PUNCHTHROUGH_SUCCEEDED) << guest.log.text;
  EXPECT_FALSE(stranger.log.Contains("Punching towards"));
  MpNetSealCounts hostSeal;
  host.peer->GetSealCounts(&hostSeal);
  EXPECT_TRUE(host.peer->IsSealed(at));
  EXPECT_GT(hostSeal.opened, 0u) << "the program never answered the host sealed";
  EXPECT_GT(opened.load(), kAddresses * kEach) << "the idle ones were never closed";
}

namespace
{
// The facilitator in this process (its peer's seal is seen), polled as the program polls it.
struct FacilitatorInProcess
{
  MpNatFacilitator facilitator{nullptr, nullptr};
  std::atomic<bool> stop{false};
  std::thread poller;
  MpNetSystemAddress at;
  // key null: an open facilitator (it sends no salt, as an older one does not).
  bool Start(const LobbyTicketKey* key)
  {
    if (key)
      facilitator.RequireTickets(*key);
    if (!facilitator.Start("127.0.0.1", 0, 16))
      return false;
    MpNetAddressFromText("127.0.0.1", facilitator.GetPort(), &at);
    poller = std::thread([this] {
      while (!stop)
      {
        facilitator.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    return true;
  }
  ~FacilitatorInProcess()
  {
    stop = true;
    if (poller.joinable())
      poller.join();
    facilitator.Stop();
  }
  MpNetSystemAddress AddressOf(const MpNetPeer* game) { return facilitator.GetPeer()->GetSystemAddressFromGuid(game->GetMyGUID()); }
  bool Registered(const MpNetPeer* game)
  {
    return facilitator.GetPeer()->GetConnectionState(game->GetMyGUID()) == MP_NET_IS_CONNECTED;
  }
};

MpNetSealCounts SealCounts(const MpNetPeer* peer)
{
  MpNetSealCounts counts;
  peer->GetSealCounts(&counts);
  return counts;
}
}  // namespace

// A game with its ticket's connection key: from the facilitator's answer to the ticket on, every datagram
// both ways is sealed, and ENet commands forged with either side's address (every peer index and session)
// end nothing. A game without the key (an older one) stays plain and is still introduced to it.
TEST(FacilitatorSeal, TicketSealsTheConnectionAndForgedCommandsEndNothing)
{
  MpBaseInit(false);
  LobbyTicketKey key{};
  for (size_t i = 0; i < key.size(); ++i)
    key[i] = uint8_t(i * 7 + 3);
  FacilitatorInProcess fac;
  ASSERT_TRUE(fac.Start(&key));
  const int64_t now = int64_t(std::time(nullptr));
  const std::string hostTicket = LobbySignTicket({21, "Ada", "SE", true, now + 3600}, key);
  const LobbyTicketKey hostKey = LobbyTicketConnectionKey(hostTicket, key);
  RegisteredGame host, old;
  ASSERT_TRUE(host.Register("127.0.0.5", fac.facilitator.GetPort(), hostTicket, 2, &hostKey));
  ASSERT_TRUE(old.Register("127.0.0.6", fac.facilitator.GetPort(), LobbySignTicket({22, "Bo", "GB", true, now + 3600}, key), 2));

  ASSERT_TRUE(ForgedWait([&] { return host.log.Contains("The facilitator checked the ticket"); }, 5000)) << host.log.text;
  const MpNetSystemAddress hostAt = fac.AddressOf(host.peer);
  EXPECT_TRUE(fac.facilitator.GetPeer()->IsSealed(hostAt));
  EXPECT_TRUE(host.peer->IsSealed(fac.at));
  // Both sides sealed and opened: the game took the facilitator's sealed answer and seals since.
  ASSERT_TRUE(ForgedWait([&] { return SealCounts(fac.facilitator.GetPeer()).opened > 0; }, 3000));
  EXPECT_GT(SealCounts(host.peer).opened, 0u);
  EXPECT_GT(SealCounts(host.peer).sealed, 0u);
  EXPECT_GT(SealCounts(fac.facilitator.GetPeer()).sealed, 0u);
  // The older game shows its ticket plain and its connection stays plain.
  EXPECT_TRUE(old.log.Contains("not sealed")) << old.log.text;
  EXPECT_FALSE(fac.facilitator.GetPeer()->IsSealed(fac.AddressOf(old.peer)));
  EXPECT_FALSE(old.peer->IsSealed(fac.at));

  // The plain game asks for the sealed one: both are introduced over their connections.
  ASSERT_TRUE(old.client.OpenNAT(host.peer->GetMyGUID(), fac.at));
  EXPECT_TRUE(ForgedWait([&] { return host.log.Contains("Punching towards") && old.log.Contains("Punching towards"); }, 3000))
      << host.log.text << old.log.text;

  ForgedDatagrams forger;
  if (!forger.Ok())
    GTEST_SKIP() << "raw sockets need CAP_NET_RAW (errno " << errno << "): the forged commands were not sent";
  const uint64_t failedBefore = SealCounts(fac.facilitator.GetPeer()).failed;
  const auto commands = ForgedEnetCommands();
  const MpNetSystemAddress oldAt = fac.AddressOf(old.peer);
  for (const auto& command : commands)
  {
    forger.Send(hostAt, fac.at, command);
    forger.Send(fac.at, hostAt, command);
    forger.Send(oldAt, fac.at, command);
  }
  // The plain connection ends (the forged commands reach ENet); each one claiming the sealed game is
  // dropped by the seal, and a second later both ends still hold its registration.
  EXPECT_TRUE(ForgedWait([&] { return !fac.Registered(old.peer); }, 3000));
  EXPECT_TRUE(ForgedWait([&] { return SealCounts(fac.facilitator.GetPeer()).failed >= failedBefore + commands.size(); }, 3000))
      << SealCounts(fac.facilitator.GetPeer()).failed;
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  EXPECT_TRUE(fac.Registered(host.peer));
  EXPECT_EQ(host.peer->GetConnectionState(host.peer->GetGuidFromSystemAddress(fac.at)), MP_NET_IS_CONNECTED);
}

// A game with the ticket's key whose facilitator sends no salt waits a little, then shows its ticket
// plain; an introduction it asked for meanwhile follows the ticket.
TEST(FacilitatorSeal, WithoutTheFacilitatorsSaltTheTicketGoesPlainAfterAWait)
{
  MpBaseInit(false);
  LobbyTicketKey key{};
  FacilitatorInProcess fac;
  ASSERT_TRUE(fac.Start(nullptr));
  const std::string ticket = LobbySignTicket({31, "Cy", "SE", true, int64_t(std::time(nullptr)) + 3600}, key);
  const LobbyTicketKey connectionKey = LobbyTicketConnectionKey(ticket, key);
  RegisteredGame game, other;
  ASSERT_TRUE(other.Register("127.0.0.8", fac.facilitator.GetPort(), "", 2));
  ASSERT_TRUE(game.Register("127.0.0.7", fac.facilitator.GetPort(), ticket, 2, &connectionKey));
  ASSERT_TRUE(game.client.OpenNAT(other.peer->GetMyGUID(), fac.at));
  EXPECT_TRUE(game.log.Contains("once it has the ticket")) << game.log.text;
  EXPECT_TRUE(ForgedWait([&] { return game.log.Contains("the facilitator sent no salt"); },
                         int(MpNatPunchthroughClient::kSaltWaitMs) + 3000)) << game.log.text;
  EXPECT_TRUE(ForgedWait([&] { return game.log.Contains("Punching towards") && other.log.Contains("Punching towards"); }, 3000))
      << game.log.text;
  EXPECT_FALSE(game.peer->IsSealed(fac.at));
  EXPECT_FALSE(fac.facilitator.GetPeer()->IsSealed(fac.AddressOf(game.peer)));
}
