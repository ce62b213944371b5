// MpSystemLobbyGamesTest.cpp - lobby games through the lobby client itself (MpSystem and its Lobby*
// hooks): two clients log in at the real lobby server, one hosts, the other joins, the host accepts and
// starts, and both hand over the connection. The players publish the addresses their computer has, so
// this runs only inside a network namespace of its own with loopback alone (private_net.sh, the
// NetnsLobbyClientGames entry): there no join attempt or hole-punching datagram can reach anything else.
#include "MpSystemFixtures.h"
#include "ForgedDatagrams.h"
#include "LobbyTestLog.h"
#include "MpNetSeal.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace
{
// The network control's part in a start: a record to fill, and (as the pre-game control on a guest
// would) the first pre-game message to the host once the record is handed over.
struct HandOver
{
  _MpSystemConnectedGame record;
  int releases = 0, clears = 0;
  static _MpSystemConnectedGame* Get(char get, char release, char clear, void* user)
  {
    HandOver& h = *static_cast<HandOver*>(user);
    h.releases += release;
    h.clears += clear;
    return get ? &h.record : nullptr;
  }
  static void Complete(void* user)
  {
    HandOver& h = *static_cast<HandOver*>(user);
    if (!h.record.hosting)
    {
      uint8_t want[6] = {KRS_EXTERNAL_MESSAGE, 'G', 0, 0, 0, 0};
      MpBaseSendMessageFromPeerToPeer(&h.record.peer, &h.record.serverId, want, sizeof(want), 1, 0);
    }
  }
  void Install(MpSystem& sys)
  {
    MpSystemCallbacks callbacks = sys.GetCallbacks();
    callbacks.getConnectedGame = &HandOver::Get;
    callbacks.getConnectedGameData = this;
    callbacks.connectionComplete = &HandOver::Complete;
    callbacks.connectionCompleteData = this;
    sys.SetCallbacks(callbacks);
  }
  ~HandOver()
  {
    if (record.peer.peer)
      MpBaseSafelyDestroyPeer(&record.peer);
  }
};

// Ticks both clients every 5 ms until done() or the real seconds have passed.
bool TickBoth(TestLobbyClient& a, TestLobbyClient& b, const std::function<bool()>& done, double seconds = 40)
{
  return a.TickUntil([&] {
    b.sys.Tick();
    return done();
  }, seconds);
}

// Both log in and see each other, the host creates a game, the guest asks to join it, and the host has
// the request (its popup).
void UpToTheJoinRequest(TestLobbyClient& host, TestLobbyClient& guest)
{
  ASSERT_TRUE(host.Login()) << host.sys.feed.GetLastError();
  ASSERT_TRUE(guest.Login()) << guest.sys.feed.GetLastError();
  MpLobbyGames& hosting = *host.sys.GetLobbyGames();
  MpLobbyGames& joining = *guest.sys.GetLobbyGames();
  ASSERT_TRUE(TickBoth(host, guest, [&] { return host.Find(guest.info.userName) && guest.Find(host.info.userName); }));
  hosting.RequestCreate();
  ASSERT_TRUE(TickBoth(host, guest, [&] { return hosting.Created() && host.sys.LobbyIsHosting(); }))
    << LobbyTestLogTail();
  ASSERT_TRUE(TickBoth(host, guest, [&] {
    if (joining.GamesList().size() != 1 || joining.IsGamesListRequestOn())
      return false;
    joining.RequestJoin(0);
    return true;
  })) << LobbyTestLogTail();
  ASSERT_TRUE(TickBoth(host, guest, [&] { return host.sys.LobbyHasConnectionRequest(); })) << LobbyTestLogTail();
}

TEST(MpSystemLobbyGames, TwoLobbyClientsJoinStartAndHandOverTheConnection)
{
  if (!std::getenv("ZORVIK_PRIVATE_NETNS"))
    GTEST_SKIP() << "runs inside a network namespace of its own (tests/netns/private_net.sh)";
  if (!MpBaseIsInitialised())
    MpBaseInit(false);
  MpLobbySetLoopbackTargetsAllowed(true);
  InProcessLobby lobby(LobbyServerSettings{});
  ASSERT_TRUE(lobby.Start());
  TestAddressService web;
  TestLobbySettings use("127.0.0.1", lobby.Port(), web.Base());
  TestClock clock;
  HandOver aliceGame, bobGame;
  {
    TestLobbyClient alice("Alice", "Alice", &clock), bob("Bob", "Bob", &clock);
    aliceGame.Install(alice.sys);
    bobGame.Install(bob.sys);
    ASSERT_NO_FATAL_FAILURE(UpToTheJoinRequest(alice, bob));
    MpLobbyGames& host = *alice.sys.GetLobbyGames();
    MpLobbyGames& guest = *bob.sys.GetLobbyGames();
    const auto both = [&](const std::function<bool()>& done) { return TickBoth(alice, bob, done); };
    EXPECT_EQ(alice.sys.GetLoginStatus(), MPS_LOGIN_STATUS_REQUEST_SHOWN);
    alice.sys.LobbyAnswerConnectionRequest(false, false);  // not a refusal: accepted
    ASSERT_TRUE(both([&] {
      return guest.CurrentGame().numPlayers == 2 && guest.CurrentGame().players[1].status == MP_GP_CONNECTED &&
             host.CurrentGame().numPlayers == 2 && host.CurrentGame().players[1].status == MP_GP_CONNECTED;
    })) << LobbyTestLogTail();
    EXPECT_TRUE(bob.sys.LobbyIsJoined());
    EXPECT_EQ(alice.sys.GetLoginStatus(), MPS_LOGIN_STATUS_IN);

    // The host's start waits for the guest's pre-game: the guest ticks on a thread of its own meanwhile.
    std::atomic<bool> stop{false};
    std::thread guestThread([&] {
      while (!stop)
      {
        bob.sys.Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    alice.sys.LobbySetStartRequest();
    const bool started = alice.TickUntil([&] { return aliceGame.releases == 1; }, 40);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (bobGame.releases == 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop = true;
    guestThread.join();
    ASSERT_TRUE(started);
    ASSERT_EQ(bobGame.releases, 1);
    EXPECT_EQ(aliceGame.clears + bobGame.clears, 0);
    EXPECT_EQ(aliceGame.record.hosting, 1);
    EXPECT_EQ(aliceGame.record.localPlayer, 0);
    EXPECT_EQ(bobGame.record.localPlayer, 1);
    EXPECT_EQ(aliceGame.record.players[0].playerId, alice.sys.GetTableId() + 1000u);
    EXPECT_EQ(aliceGame.record.players[1].playerId, bob.sys.GetTableId() + 1000u);
    EXPECT_TRUE(aliceGame.record.players[1].id.guid == bobGame.record.peer.GetRakPeer()->GetMyGUID());
    EXPECT_TRUE(bobGame.record.serverId.guid == aliceGame.record.peer.GetRakPeer()->GetMyGUID());

    alice.sys.LobbyGameHasStarted(true, &aliceGame.record);
    bob.sys.LobbyGameHasStarted(true, &bobGame.record);
    EXPECT_EQ(alice.sys.GetLobbyPeer().peer, nullptr);
    EXPECT_FALSE(alice.sys.LobbyIsStarting());
    EXPECT_FALSE(alice.sys.IsLoggedIn());

    // The games speak over the connection the join made.
    uint8_t hello[] = {50, 'h', 'i'};
    ASSERT_TRUE(MpBaseSendMessageFromPeerToPeer(&aliceGame.record.peer, &aliceGame.record.players[1].id, hello, 3, 1, 0));
    bool heard = false;
    const auto listen = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!heard && std::chrono::steady_clock::now() < listen)
    {
      MpNetPacket* p = bobGame.record.peer.GetRakPeer()->Receive();
      if (!p)
      {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      heard = p->length == 3 && p->data[0] == 150;
      bobGame.record.peer.GetRakPeer()->DeallocatePacket(p);
    }
    EXPECT_TRUE(heard);
  }
  MpLobbySetLoopbackTargetsAllowed(false);
}

// The connection a join makes is sealed from its first datagram with keys from the join's secret: a third
// machine that sends ENet's DISCONNECT and other commands from the guest's address and port (every peer
// index and session) to the host ends nothing, and the join goes on over the same connection.
TEST(MpSystemLobbyGames, ForgedEnetCommandsWithTheGuestsAddressLeaveTheJoinUp)
{
  if (!std::getenv("ZORVIK_PRIVATE_NETNS"))
    GTEST_SKIP() << "runs inside a network namespace of its own (tests/netns/private_net.sh)";
  ForgedDatagrams forger;
  if (!forger.Ok())
    GTEST_SKIP() << "raw sockets need CAP_NET_RAW";
  if (!MpBaseIsInitialised())
    MpBaseInit(false);
  MpLobbySetLoopbackTargetsAllowed(true);
  InProcessLobby lobby(LobbyServerSettings{});
  ASSERT_TRUE(lobby.Start());
  TestAddressService web;
  TestLobbySettings use("127.0.0.1", lobby.Port(), web.Base());
  TestClock clock;
  {
    TestLobbyClient alice("Alice", "Alice", &clock), bob("Bob", "Bob", &clock);
    ASSERT_NO_FATAL_FAILURE(UpToTheJoinRequest(alice, bob));
    MpLobbyGames& host = *alice.sys.GetLobbyGames();
    MpLobbyGames& guest = *bob.sys.GetLobbyGames();
    alice.sys.LobbyAnswerConnectionRequest(false, false);
    const auto joined = [&] {
      return guest.CurrentGame().numPlayers == 2 && guest.CurrentGame().players[1].status == MP_GP_CONNECTED &&
             host.CurrentGame().numPlayers == 2 && host.CurrentGame().players[1].status == MP_GP_CONNECTED;
    };
    ASSERT_TRUE(TickBoth(alice, bob, joined)) << LobbyTestLogTail();

    MpNetPeer* hostPeer = alice.sys.GetLobbyPeer().GetRakPeer();
    MpNetPeer* guestPeer = bob.sys.GetLobbyPeer().GetRakPeer();
    const MpNetGuid guestGuid = guestPeer->GetMyGUID();
    const MpNetSystemAddress guestAt = hostPeer->GetSystemAddressFromGuid(guestGuid);
    const MpNetSystemAddress hostAt = guestPeer->GetSystemAddressFromGuid(hostPeer->GetMyGUID());
    ASSERT_NE(guestAt.port, 0);
    ASSERT_NE(hostAt.port, 0);
    EXPECT_TRUE(hostPeer->IsSealed(guestAt));
    EXPECT_TRUE(guestPeer->IsSealed(hostAt));
    MpNetSealCounts before;
    hostPeer->GetSealCounts(&before);

    for (const std::vector<uint8_t>& d : ForgedEnetCommands())
      forger.Send(guestAt, hostAt, d);
    // Three seconds of ticks: a DISCONNECT that ENet took would have closed the connection at once.
    TickBoth(alice, bob, [] { return false; }, 3.0);
    MpNetSealCounts after;
    hostPeer->GetSealCounts(&after);
    EXPECT_GE(after.failed, before.failed + 64) << "the forged datagrams were not dropped by the seal";
    EXPECT_EQ(hostPeer->GetConnectionState(guestGuid), MP_NET_IS_CONNECTED) << LobbyTestLogTail();
    EXPECT_TRUE(joined()) << LobbyTestLogTail();
    EXPECT_TRUE(bob.sys.LobbyIsJoined());
  }
  MpLobbySetLoopbackTargetsAllowed(false);
}

// A join request opens the host's game port (its router) towards the asker; the asker then floods that
// port: 20,000 small messages in 1.3 s. The host took them one a tick for half a minute, its answers to
// the lobby's keep-alives waited behind them, and the lobby logged it out and ended its game. The host
// stays logged in, its game listed.
TEST(MpSystemLobbyGames, AnAskersFloodAtTheHostsPortLeavesTheHostLoggedInAndItsGameListed)
{
  if (!std::getenv("ZORVIK_PRIVATE_NETNS"))
    GTEST_SKIP() << "runs inside a network namespace of its own (tests/netns/private_net.sh)";
  if (!MpBaseIsInitialised())
    MpBaseInit(false);
  MpLobbySetLoopbackTargetsAllowed(true);
  // A login whose keep-alives go unanswered for 4 s is dropped (35 s in a real lobby, where the flood
  // of the road test kept the host from answering for 31 s).
  LobbyServerSettings settings;
  settings.keepAliveSeconds = 0.5;
  settings.dropSeconds = 4;
  InProcessLobby lobby(settings);
  ASSERT_TRUE(lobby.Start());
  TestAddressService web;
  TestLobbySettings use("127.0.0.1", lobby.Port(), web.Base());
  TestClock clock;
  {
    TestLobbyClient alice("Alice", "Alice", &clock), bob("Bob", "Bob", &clock);
    // The request reached the host: its router lets the asker's address through now.
    ASSERT_NO_FATAL_FAILURE(UpToTheJoinRequest(alice, bob));
    MpLobbyGames& guest = *bob.sys.GetLobbyGames();
    const auto both = [&](const std::function<bool()>& done, double seconds = 40) {
      return TickBoth(alice, bob, done, seconds);
    };

    const uint16_t hostPort = alice.sys.GetLobbyPeer().GetRakPeer()->GetBoundAddress().port;
    MpNetPeer* flooder = MpNetPeer::Create();
    ASSERT_EQ(flooder->Startup(1, 0, "127.0.0.1"), MP_NET_STARTED);
    ASSERT_EQ(flooder->Connect("127.0.0.1", hostPort), MP_NET_CONNECTION_ATTEMPT_STARTED);
    MpNetGuid target = MP_NET_UNASSIGNED_GUID;
    const auto connected = [&] {
      while (MpNetPacket* p = flooder->Receive())
      {
        if (p->length == 1 && p->data[0] == MP_ID_CONNECTION_REQUEST_ACCEPTED)
          target = p->guid;
        flooder->DeallocatePacket(p);
      }
      return MpBaseIsGuidOk(&target);
    };
    ASSERT_TRUE(both(connected, 10)) << LobbyTestLogTail();
    std::atomic<int> sent{0};
    std::thread flood([&] {
      // 20,000 messages of 3 bytes in 65 bursts 20 ms apart.
      const uint8_t junk[3] = {uint8_t(KRS_CHAT_TEXT + MP_BASE_MSG_OFFSET), 1, 2};
      for (int burst = 0; burst < 65; ++burst)
      {
        for (int i = 0; i < 308; ++i)
          sent += flooder->Send(junk, sizeof(junk), false, target) ? 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
    // The host ticks as the game does (every 5 ms) through the flood and a drop time and a half after it.
    both([] { return false; }, 1.3 + 1.5 * settings.dropSeconds);
    flood.join();
    MpNetPeer::Destroy(flooder);
    EXPECT_GT(sent.load(), 15000);
    EXPECT_TRUE(alice.sys.IsLoggedIn()) << LobbyTestLogTail();
    EXPECT_TRUE(alice.sys.LobbyIsHosting());
    guest.RequestGamesList(0);
    EXPECT_TRUE(both([&] { return !guest.IsGamesListRequestOn() && guest.GamesList().size() == 1; }, 10))
      << LobbyTestLogTail();
    const MpNetRefusals refused = alice.sys.GetLobbyPeer().GetRakPeer()->GetRefusals();
    EXPECT_GT(refused.strangerMessages + refused.strangerDatagrams, 0u);
  }
  MpLobbySetLoopbackTargetsAllowed(false);
}
}  // namespace
