// MpSystemLobbyGamesTest.cpp - lobby games through the lobby client itself (MpSystem and its Lobby*
// hooks): two clients log in at the real lobby server, one hosts, the other joins, the host accepts and
// starts, and both hand over the connection. The players publish the addresses their computer has, so
// this runs only inside a network namespace of its own with loopback alone (private_net.sh, the
// NetnsLobbyClientGames entry): there no join attempt or hole-punching datagram can reach anything else.
#include "MpSystemFixtures.h"
#include "LobbyTestLog.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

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
    ASSERT_TRUE(alice.Login()) << alice.sys.feed.GetLastError();
    ASSERT_TRUE(bob.Login()) << bob.sys.feed.GetLastError();
    MpLobbyGames& host = *alice.sys.GetLobbyGames();
    MpLobbyGames& guest = *bob.sys.GetLobbyGames();
    const auto both = [&](const std::function<bool()>& done) {
      return alice.TickUntil([&] {
        bob.sys.Tick();
        return done();
      }, 40);
    };
    ASSERT_TRUE(both([&] { return alice.Find("Bob") && bob.Find("Alice"); }));

    host.RequestCreate();
    ASSERT_TRUE(both([&] { return host.Created() && alice.sys.LobbyIsHosting(); })) << LobbyTestLogTail();
    ASSERT_TRUE(both([&] {
      if (guest.GamesList().size() != 1 || guest.IsGamesListRequestOn())
        return false;
      guest.RequestJoin(0);
      return true;
    })) << LobbyTestLogTail();
    ASSERT_TRUE(both([&] { return alice.sys.LobbyHasConnectionRequest(); })) << LobbyTestLogTail();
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
}  // namespace
