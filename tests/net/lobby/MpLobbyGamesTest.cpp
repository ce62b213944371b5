// MpLobbyGamesTest.cpp - lobby games between two games on loopback, with the lobby server between
// them: create, join through the address search and the handshake, the host's answer (accepted,
// refused, not answered on a clock the test moves on), the start and the hand-over of the connected
// game, a failed start that gives the port back, and messages that must change nothing. Then the
// address rules of the join search and the hole punching.
#include "LobbyServerHost.h"
#include "LobbyTestClient.h"
#include "LobbyTestLog.h"
#include "MpNetWire.h"
#include "TestSupport.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
class LobbyGames : public ::testing::Test
{
protected:
  void SetUp() override
  {
    MpBaseInit(false);
    TestClearLog();
    MpLobbySetLoopbackTargetsAllowed(true);
    server = std::make_unique<LobbyServerHost>(LobbyServerSettings{}, [](const char* line) { DebugInfo("Lobby server: %s", line); });
    ASSERT_TRUE(server->Start("127.0.0.1", 0));
    serverThread = std::thread([this] {
      while (!stopServer)
      {
        server->Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    alice = std::make_unique<LobbyTestClient>("Alice", &clock);
    bob = std::make_unique<LobbyTestClient>("Bob", &clock);
    ASSERT_TRUE(alice->Login("127.0.0.1", server->GetPort()));
    ASSERT_TRUE(bob->Login("127.0.0.1", server->GetPort()));
    alice->Run();
    bob->Run();
    ASSERT_TRUE(alice->WaitFor([](LobbyTestClient& c) { return c.Players().size() == 2; }));
  }
  void TearDown() override
  {
    alice.reset();
    bob.reset();
    stopServer = true;
    if (serverThread.joinable())
      serverThread.join();
    server->Stop();
    server.reset();
    MpLobbySetLoopbackTargetsAllowed(false);
  }

  uint16_t TableOf(LobbyTestClient& c)
  {
    uint16_t t = 0;
    c.With([&](LobbyTestClient& x) { t = x.LobbyOwnTableId(); });
    return t;
  }

  // Alice hosts a game; Bob finds it in the games list and asks to join; Alice shows the request.
  void CreateAndAskToJoin()
  {
    alice->With([](LobbyTestClient& c) { c.Lobby().RequestCreate(); });
    ASSERT_TRUE(alice->WaitFor([](LobbyTestClient& c) { return c.Lobby().Created(); }));
    // The server's notice of the new game brings the list; the join is asked for while no other list
    // request is due (one would empty the list before the join runs).
    ASSERT_TRUE(bob->WaitFor([](LobbyTestClient& c) {
      if (c.Lobby().GamesList().size() != 1 || c.Lobby().IsGamesListRequestOn())
        return false;
      c.Lobby().RequestJoin(0);
      return true;
    }));
    ASSERT_TRUE(alice->WaitFor([](LobbyTestClient& c) { return c.Lobby().ConnectionRequest().type == 2; }))
      << LobbyTestLogTail();
  }

  void AcceptJoin()
  {
    alice->With([](LobbyTestClient& c) { c.Lobby().AnswerConnectionRequest(true, false); });
    const MpNetGuid a = alice->Guid(), b = bob->Guid();
    ASSERT_TRUE(bob->WaitFor([&](LobbyTestClient& c) {
      const _MpSystemLobbyGame& g = c.Lobby().CurrentGame();
      return g.numPlayers == 2 && g.players[0].status == MP_GP_HOST && g.players[1].status == MP_GP_CONNECTED &&
             g.players[0].peerId.guid == a;
    })) << LobbyTestLogTail();
    ASSERT_TRUE(alice->WaitFor([&](LobbyTestClient& c) {
      const _MpSystemLobbyGame& g = c.Lobby().CurrentGame();
      return g.numPlayers == 2 && g.players[1].status == MP_GP_CONNECTED && g.players[1].peerId.guid == b;
    })) << LobbyTestLogTail();
  }

  LobbyTestClock clock;
  std::unique_ptr<LobbyServerHost> server;
  std::thread serverThread;
  std::atomic<bool> stopServer{false};
  std::unique_ptr<LobbyTestClient> alice, bob;
};

TEST_F(LobbyGames, JoinAcceptedThenStartedHandsOverTheConnection)
{
  // A join request on a connection that is not the listed player's opens nothing.
  alice->With([](LobbyTestClient& c) { c.Lobby().RequestCreate(); });
  ASSERT_TRUE(alice->WaitFor([](LobbyTestClient& c) { return c.Lobby().Created(); }));
  const uint16_t bobTable = TableOf(*bob), aliceTable = TableOf(*alice);
  alice->With([&](LobbyTestClient& c) {
    const LobbyBytes jc3 = LobbyBuildExternal(LOBBY_EXT_JOIN_CONNECT_3, bobTable, 30090);
    c.Lobby().ProcessIncomingMessage(MpNetGuid{4242, 0}, jc3.data(), uint32_t(jc3.size()));
    EXPECT_EQ(c.Lobby().ConnectionRequest().type, 0);
  });

  ASSERT_NO_FATAL_FAILURE(CreateAndAskToJoin());
  alice->With([&](LobbyTestClient& c) {
    EXPECT_STREQ(c.Lobby().ConnectionRequest().name, "Bob");
    EXPECT_EQ(c.Lobby().ConnectionRequest().tableId, bobTable);
    EXPECT_EQ(c.loginStatus, 3);
  });
  ASSERT_NO_FATAL_FAILURE(AcceptJoin());
  alice->With([](LobbyTestClient& c) {
    EXPECT_EQ(c.Lobby().ConnectionRequest().type, 0);
    EXPECT_EQ(c.loginStatus, 2);
  });
  bob->With([&](LobbyTestClient& c) {
    EXPECT_EQ(c.Lobby().CurrentGame().players[1].connectionType, MP_ADDR_NET);  // Net A: the address the server saw
    EXPECT_STREQ(c.Lobby().CurrentGame().hostAddress, "127.0.0.1");
  });

  // Messages that must change nothing on the guest.
  const MpNetGuid aliceGuid = alice->Guid();
  bob->With([&](LobbyTestClient& c) {
    MpLobbyGames& l = c.Lobby();
    // START_GAME from a peer that is not the host.
    const LobbyBytes start = LobbyBuildExternal(LOBBY_EXT_START_GAME, aliceTable, 30090);
    l.ProcessIncomingMessage(MpNetGuid{777, 0}, start.data(), uint32_t(start.size()));
    EXPECT_FALSE(l.Starting());
    EXPECT_EQ(c.gets, 0);
    // PEER_JOIN from a player rather than the server.
    KRsPeerJoinMsg pj;
    pj.tableId = aliceTable;
    pj.userId = 30090;
    pj.netIp = "127.0.0.1";
    pj.netPort = alice->Port();
    const LobbyBytes peerJoin = LobbyBuildPeerJoin(pj);
    const int punches = l.PunchDatagramsSent();
    for (int i = 0; i < 3; ++i)
      l.ProcessIncomingMessage(aliceGuid, peerJoin.data(), uint32_t(peerJoin.size()));
    EXPECT_EQ(l.PunchDatagramsSent(), punches);
    // GAME_DETAILS from the host with twelve players.
    KRsLobbyGame g;
    g.name = "Forged";
    g.players.assign(11, {aliceTable, 30090, 1, 1});
    LobbyBytes details = LobbyBuildGameDetails(aliceTable, 30090, g);
    details[6 + 35] = 12;
    l.ProcessIncomingMessage(aliceGuid, details.data(), uint32_t(details.size()));
    EXPECT_STREQ(l.CurrentGame().name, "Standard");
    EXPECT_EQ(l.CurrentGame().numPlayers, 2);
    // GAME_DETAILS from a listed player who is not the host: Bob's own id pair on another connection.
    g.players = {{aliceTable, 30090, 1, 1}, {c.LobbyOwnTableId(), 30090, 8, 1}};
    g.name = "Forged";
    const LobbyBytes other = LobbyBuildGameDetails(c.LobbyOwnTableId(), 30090, g);
    l.ProcessIncomingMessage(MpNetGuid{999, 0}, other.data(), uint32_t(other.size()));
    EXPECT_STREQ(l.CurrentGame().name, "Standard");
  });
  EXPECT_TRUE(TestLogContains("Dropped START_GAME"));
  EXPECT_TRUE(TestLogContains("Dropped PEER_JOIN_V6 from a player"));
  EXPECT_TRUE(TestLogContains("Joined host's game (A)"));

  alice->With([](LobbyTestClient& c) { c.Lobby().RequestStart(); });
  ASSERT_TRUE(bob->WaitFor([](LobbyTestClient& c) { return c.releases == 1; }));
  ASSERT_TRUE(alice->WaitFor([](LobbyTestClient& c) { return c.releases == 1; }));
  const MpNetGuid bobGuid = bob->Guid();
  alice->With([&](LobbyTestClient& c) {
    const _MpSystemConnectedGame& r = c.Record();
    EXPECT_EQ(r.hosting, 1);
    EXPECT_EQ(r.numPlayers, 2);
    EXPECT_EQ(r.localPlayer, 0);
    EXPECT_EQ(r.players[0].playerId, aliceTable + 1000u);
    EXPECT_TRUE(r.players[1].id.guid == bobGuid);
    EXPECT_EQ(r.players[1].playerId, bobTable + 1000u);
    EXPECT_STREQ(r.players[1].name, "Bob");
    EXPECT_EQ(c.clears, 0);
    EXPECT_EQ(c.completes, 1);
    EXPECT_TRUE(TestLogContains("All players are ready."));
    EXPECT_FALSE(TestLogContains("All players are not ready."));
    // A reconnect from a new address at any time of the match is taken (MpPreGameResetTest).
    EXPECT_TRUE(TestLogContains("The join's keys of 1 guest(s) are taken from any address for the whole match."));
    c.Lobby().GameHasStarted(true);
    EXPECT_EQ(c.Peer().peer, nullptr);  // the record owns the peer now
    EXPECT_NE(c.Record().peer.peer, nullptr);
  });
  bob->With([&](LobbyTestClient& c) {
    const _MpSystemConnectedGame& r = c.Record();
    EXPECT_EQ(r.hosting, 0);
    EXPECT_EQ(r.localPlayer, 1);
    EXPECT_TRUE(r.serverId.guid == aliceGuid);
    EXPECT_TRUE(r.players[0].id.guid == aliceGuid);
    c.Lobby().GameHasStarted(true);
    EXPECT_FALSE(c.Lobby().Starting());
  });

  // The guest's pre-game message that followed its ready message waits for the host's pre-game.
  ASSERT_TRUE(alice->WaitFor([](LobbyTestClient& c) {
    bool got = false;
    while (MpNetPacket* p = c.Record().peer.GetRakPeer()->Receive())
    {
      got = got || (p->length == 3 && p->data[0] == 150 && p->data[1] == 'p');
      c.Record().peer.GetRakPeer()->DeallocatePacket(p);
    }
    return got;
  }, 10));

  // The two games speak over the connection the join made.
  uint8_t hello[] = {50, 'h', 'i'};
  alice->With([&](LobbyTestClient& c) {
    ASSERT_TRUE(MpBaseSendMessageFromPeerToPeer(&c.Record().peer, &c.Record().players[1].id, hello, 3, 1, 0));
  });
  ASSERT_TRUE(bob->WaitFor([](LobbyTestClient& c) {
    MpNetPacket* p = c.Record().peer.GetRakPeer()->Receive();
    bool got = false;
    while (p)
    {
      got = got || (p->length == 3 && p->data[0] == 150 && p->data[1] == 'h');
      c.Record().peer.GetRakPeer()->DeallocatePacket(p);
      p = c.Record().peer.GetRakPeer()->Receive();
    }
    return got;
  }));
}

TEST_F(LobbyGames, RefusedJoinGivesRejectedAndTheGuestsGameEnds)
{
  ASSERT_NO_FATAL_FAILURE(CreateAndAskToJoin());
  alice->With([](LobbyTestClient& c) { c.Lobby().AnswerConnectionRequest(false, false); });
  ASSERT_TRUE(bob->WaitFor([](LobbyTestClient& c) {
    const _MpSystemLobbyGame& g = c.Lobby().CurrentGame();
    return g.players[0].status == MP_GP_FAILED && g.players[0].result == LOBBY_JOIN_REJECTED &&
           g.players[1].result == LOBBY_JOIN_HOST_GONE;
  }));
  // The joiner is told why its game goes.
  ASSERT_TRUE(bob->WaitFor([](LobbyTestClient& c) { return c.statusText == "The host turned your join request down."; }));
  clock.offset = clock.offset + 3.5;
  ASSERT_TRUE(bob->WaitFor([](LobbyTestClient& c) { return !c.Lobby().Joined() && c.Lobby().CurrentGame().numPlayers == 0; }));
  alice->With([](LobbyTestClient& c) {
    EXPECT_TRUE(c.Lobby().Created());
    EXPECT_EQ(c.Lobby().CurrentGame().numPlayers, 1);
  });
}

TEST_F(LobbyGames, UnansweredRequestTimesOutAndTheGameGoesAfterThreeSeconds)
{
  ASSERT_NO_FATAL_FAILURE(CreateAndAskToJoin());
  clock.offset = clock.offset + 15.5;
  ASSERT_TRUE(bob->WaitFor([](LobbyTestClient& c) {
    const _MpSystemLobbyGame& g = c.Lobby().CurrentGame();
    return g.players[0].status == MP_GP_FAILED && g.players[0].result == LOBBY_JOIN_NOT_ANSWERED;
  }));
  ASSERT_TRUE(bob->WaitFor([](LobbyTestClient& c) {
    return c.statusText == "The host did not answer your join request within 15 seconds.";
  }));
  alice->With([](LobbyTestClient& c) {
    EXPECT_EQ(c.Lobby().ConnectionRequest().type, 0);
    EXPECT_EQ(c.loginStatus, 2);
  });
  bob->With([](LobbyTestClient& c) { EXPECT_TRUE(c.Lobby().Joined()); });
  clock.offset = clock.offset + 3.5;
  ASSERT_TRUE(bob->WaitFor([](LobbyTestClient& c) { return !c.Lobby().Joined() && c.Lobby().CurrentGame().numPlayers == 0; }));
}

TEST_F(LobbyGames, FailedStartGivesThePeerBackAndALoginBindsThePortAgain)
{
  ASSERT_NO_FATAL_FAILURE(CreateAndAskToJoin());
  ASSERT_NO_FATAL_FAILURE(AcceptJoin());
  MpNetPeer* lobbyPeer = nullptr;
  const uint16_t port = alice->Port();
  const uint16_t bobTable = TableOf(*bob);
  // The guest's entry vanishes from the host's players list just before the start.
  alice->With([&](LobbyTestClient& c) {
    lobbyPeer = c.Peer().peer;
    std::erase_if(c.Players(), [&](const KRsPlayerRecord& r) { return r.tableId == bobTable; });
    EXPECT_FALSE(c.Lobby().StartGameCB());
    EXPECT_TRUE(TestLogContains("Cannot find player 1 in player list"));
    EXPECT_EQ(c.gets, 1);
    EXPECT_EQ(c.clears, 1);
    EXPECT_EQ(c.releases, 0);
    EXPECT_EQ(c.Peer().peer, lobbyPeer);  // back in the lobby slot
    EXPECT_EQ(c.Record().peer.peer, nullptr);
    EXPECT_EQ(c.LobbyGamePeerSlot()->peer, nullptr);
    EXPECT_FALSE(c.Lobby().Created());
    EXPECT_FALSE(c.Lobby().Starting());
  });
  // Logging out frees the socket: a new login binds the player's port.
  alice->Stop();
  alice->Shutdown();
  LobbyTestClient again("Alice", &clock);
  EXPECT_TRUE(again.Login("127.0.0.1", server->GetPort(), port));
  EXPECT_EQ(again.Port(), port);
}

TEST_F(LobbyGames, GamesListKeepsGamesOfKnownPlayersAndDropsMalformedLists)
{
  const uint16_t a = TableOf(*alice), b = TableOf(*bob);
  alice->With([&](LobbyTestClient& c) {
    MpLobbyGames& l = c.Lobby();
    const auto feed = [&](const LobbyBytes& m) { l.ProcessIncomingMessage(c.ServerGuid(), m.data(), uint32_t(m.size())); };
    KRsLobbyGame known{"Known", 0, {{b, 30090, 1, 0}, {a, 30090, 8, 0}}};
    KRsLobbyGame stranger{"Stranger", 0, {{b, 30090, 1, 0}, {999, 30090, 8, 0}}};
    KRsLobbyGame other{"Other", 0, {{a, 30090, 1, 0}}};
    feed(LobbyBuildGamesList({known, stranger, other}));
    ASSERT_EQ(l.GamesList().size(), 2u);  // the game with a player the list does not hold is dropped
    EXPECT_STREQ(l.GamesList()[0].name, "Known");
    EXPECT_STREQ(l.GamesList()[1].name, "Other");
    EXPECT_TRUE(l.GamesList()[0].players[0].peerId.guid == bob->Guid());

    // The last game claims one player more than the message holds: nothing of it is taken.
    l.GetGamesListFromKrServer();  // empties the list, as before every request
    LobbyBytes cut = LobbyBuildGamesList({known, other});
    cut.resize(cut.size() - LOBBY_GAME_PLAYER_SIZE);
    feed(cut);
    EXPECT_TRUE(l.GamesList().empty());
    EXPECT_TRUE(TestLogContains("Bad size in games list message"));

    // Eleven players fit the game details but not the games list.
    KRsLobbyGame eleven{"Eleven", 0, {}};
    eleven.players.assign(11, {b, 30090, 1, 0});
    feed(LobbyBuildGamesList({eleven}));
    EXPECT_TRUE(l.GamesList().empty());

    // The same list from a player rather than the server changes nothing.
    const LobbyBytes good = LobbyBuildGamesList({known});
    l.ProcessIncomingMessage(bob->Guid(), good.data(), uint32_t(good.size()));
    EXPECT_TRUE(l.GamesList().empty());
  });

  // Creating twice: the second request is refused with its status text.
  alice->With([](LobbyTestClient& c) { c.Lobby().RequestCreate(); });
  ASSERT_TRUE(alice->WaitFor([](LobbyTestClient& c) { return c.Lobby().Created(); }));
  alice->With([](LobbyTestClient& c) { c.Lobby().RequestCreate(); });
  ASSERT_TRUE(alice->WaitFor([](LobbyTestClient& c) { return c.statusText == "Could not create new game."; }));
  EXPECT_TRUE(TestLogContains("Already created a game"));
}

TEST_F(LobbyGames, GameDetailsListingTheGuestTwiceClearTheGuestsGame)
{
  ASSERT_NO_FATAL_FAILURE(CreateAndAskToJoin());
  ASSERT_NO_FATAL_FAILURE(AcceptJoin());
  const uint16_t a = TableOf(*alice), b = TableOf(*bob);
  bob->With([&](LobbyTestClient& c) {
    KRsLobbyGame twice{"Standard", 0, {{a, 30090, 1, 1}, {b, 30090, 8, 1}, {b, 30090, 8, 1}}};
    const LobbyBytes m = LobbyBuildGameDetails(a, 30090, twice);
    c.Lobby().ProcessIncomingMessage(alice->Guid(), m.data(), uint32_t(m.size()));
    EXPECT_TRUE(TestLogContains("We appear 2 times in game details"));
    EXPECT_EQ(c.Lobby().CurrentGame().numPlayers, 0);
    EXPECT_FALSE(c.Lobby().Joined());
  });
}

TEST_F(LobbyGames, InvitedPlayerAcceptsAndBecomesTheGuest)
{
  alice->With([](LobbyTestClient& c) { c.Lobby().RequestCreate(); });
  ASSERT_TRUE(alice->WaitFor([](LobbyTestClient& c) { return c.Lobby().Created(); }));
  const uint16_t bobTable = TableOf(*bob);
  alice->With([&](LobbyTestClient& c) {
    int bobIndex = -1;
    for (size_t i = 0; i < c.Players().size(); ++i)
      if (c.Players()[i].tableId == bobTable)
        bobIndex = int(i);
    c.Lobby().RequestInvite({bobIndex, bobIndex, 99});  // twice, and one outside the list
  });
  ASSERT_TRUE(bob->WaitFor([](LobbyTestClient& c) { return c.Lobby().ConnectionRequest().type == 1; }))
    << LobbyTestLogTail();
  alice->With([](LobbyTestClient& c) { EXPECT_EQ(c.Lobby().CurrentGame().numPlayers, 2); });
  bob->With([](LobbyTestClient& c) {
    EXPECT_STREQ(c.Lobby().ConnectionRequest().name, "Alice");
    c.Lobby().AnswerConnectionRequest(true, false);
  });
  const MpNetGuid a = alice->Guid(), b = bob->Guid();
  ASSERT_TRUE(alice->WaitFor([&](LobbyTestClient& c) {
    const _MpSystemLobbyGame& g = c.Lobby().CurrentGame();
    return g.numPlayers == 2 && g.players[1].status == MP_GP_CONNECTED && g.players[1].peerId.guid == b;
  }));
  // The guest's game takes its name from the host's details.
  ASSERT_TRUE(bob->WaitFor([&](LobbyTestClient& c) {
    const _MpSystemLobbyGame& g = c.Lobby().CurrentGame();
    return c.Lobby().Joined() && g.numPlayers == 2 && g.players[0].status == MP_GP_HOST && g.players[0].peerId.guid == a &&
           std::string(g.name) == "Standard";
  }));
}

// A stranger that repeats a listed player's identity: a plain ENet client that speaks the peer layer's
// handshake with Bob's identity (Bob is listed, and not connected to Alice) and then the join's steps
// from Bob's ids. Without the join's secret it gets no answer and opens nothing; Bob's own join then
// goes through.
TEST_F(LobbyGames, AStrangerWithAListedIdentityIsRefused)
{
  alice->With([](LobbyTestClient& c) { c.Lobby().RequestCreate(); });
  ASSERT_TRUE(alice->WaitFor([](LobbyTestClient& c) { return c.Lobby().Created(); }));
  const uint16_t bobTable = TableOf(*bob);
  const uint64_t bobIdentity = bob->Guid().g, aliceIdentity = alice->Guid().g;

  ENetHost* stranger = enet_host_create(nullptr, 1, 2, 0, 0);
  ASSERT_NE(stranger, nullptr);
  ENetAddress to{};
  enet_address_set_host_ip(&to, "127.0.0.1");
  to.port = alice->Port();
  ENetPeer* peer = enet_host_connect(stranger, &to, 2, 0);
  ASSERT_NE(peer, nullptr);
  const auto send = [&](uint8_t channel, std::vector<uint8_t> bytes) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    ASSERT_EQ(enet_peer_send(peer, channel, packet), 0);
  };
  // Services the stranger's host for ms; the lobby messages (first bytes) it received.
  std::vector<uint8_t> heard;
  bool connected = false, closed = false;
  const auto service = [&](int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    ENetEvent e;
    while (std::chrono::steady_clock::now() < until)
      while (enet_host_service(stranger, &e, 5) > 0)
      {
        connected = connected || e.type == ENET_EVENT_TYPE_CONNECT;
        closed = closed || e.type == ENET_EVENT_TYPE_DISCONNECT;
        if (e.type == ENET_EVENT_TYPE_RECEIVE)
        {
          if (e.channelID == 0 && e.packet->dataLength > 1)
            heard.push_back(uint8_t(e.packet->data[0] - MP_BASE_MSG_OFFSET));
          enet_packet_destroy(e.packet);
        }
      }
  };
  service(500);
  ASSERT_TRUE(connected);
  std::vector<uint8_t> hello(MP_WIRE_HELLO_SIZE);
  MpWireMakeHello(hello.data(), bobIdentity);
  send(1, hello);
  const auto external = [&](uint8_t type, LobbySpan payload = {}) {
    LobbyBytes m = LobbyBuildExternal(type, bobTable, 30090, payload);
    m[0] = uint8_t(m[0] + MP_BASE_MSG_OFFSET);
    send(0, m);
  };
  LobbyJoinSecret guessed{};
  guessed.fill(7);
  external(LOBBY_EXT_JOIN_CONNECT_1);  // no proof
  external(LOBBY_EXT_JOIN_CONNECT_1, LobbyMakeJoinProof(guessed, LOBBY_EXT_JOIN_CONNECT_1, bobIdentity, aliceIdentity));
  external(LOBBY_EXT_JOIN_CONNECT_3);
  service(1000);
  EXPECT_TRUE(std::find(heard.begin(), heard.end(), KRS_EXTERNAL_MESSAGE) == heard.end())
    << "Alice answered the stranger as Bob";
  alice->With([](LobbyTestClient& c) { EXPECT_EQ(c.Lobby().ConnectionRequest().type, 0); });
  EXPECT_TRUE(TestLogContains("Refused JOIN_CONNECT_1"));
  EXPECT_TRUE(TestLogContains("Refused JOIN_CONNECT_3"));
  enet_peer_disconnect(peer, 0);
  service(500);
  EXPECT_TRUE(closed);
  enet_host_destroy(stranger);

  // Bob himself: his join proves the secret the server gave both sides.
  ASSERT_TRUE(bob->WaitFor([](LobbyTestClient& c) {
    if (c.Lobby().GamesList().size() != 1 || c.Lobby().IsGamesListRequestOn())
      return false;
    c.Lobby().RequestJoin(0);
    return true;
  }));
  ASSERT_TRUE(alice->WaitFor([](LobbyTestClient& c) { return c.Lobby().ConnectionRequest().type == 2; }))
    << LobbyTestLogTail();
  ASSERT_NO_FATAL_FAILURE(AcceptJoin());
}

// ================================================================================================
// Addresses of the join search and the hole punching

// A join that no way through the routers reached says why and what the host can do, naming the host and
// its game port when the players list has them.
TEST(LobbyJoinTexts, NoConnectionNamesTheHostAndThePortToForward)
{
  EXPECT_EQ(MpLobbyNoConnectionText("Anna", 43710),
            "No connection to Anna through the routers. Anna can forward UDP port 43710 to their computer.");
  EXPECT_EQ(MpLobbyNoConnectionText("Anna", 0),
            "No connection to Anna through the routers. Anna can forward the game's UDP port.");
}

// A router that changes ports for every address (symmetric NAT) shows in a player's record as the game's
// port answered by STUN from the lobby's outside address but another port; what each side is told names
// whose router it is and what may help.
TEST(LobbyJoinTexts, RoutersThatChangePortsAreNamedOnBothSides)
{
  struct Case
  {
    const char *stunIp, *netIp;
    uint16_t stunPort, netPort;
    bool changes;
  };
  const Case cases[] = {
    {"203.0.113.2", "203.0.113.2", 3, 41234, true},       // another port from the same address
    {"203.0.113.2", "203.0.113.2", 41234, 41234, false},  // the same mapping for both
    {"", "203.0.113.2", 0, 41234, false},                 // no STUN answer
    {"203.0.113.2", "203.0.113.2", 3, 0, false},          // the lobby's port unknown
    {"198.51.100.7", "203.0.113.2", 3, 41234, false},     // another address: not this router's ports
  };
  for (const Case& c : cases)
  {
    MpLobbyPlayerView v;
    v.stunIp = c.stunIp;
    v.netIp = c.netIp;
    v.stunPort = c.stunPort;
    v.netPort = c.netPort;
    EXPECT_EQ(MpLobbyRouterChangesPorts(v), c.changes) << c.stunIp << ":" << c.stunPort << " " << c.netPort;
  }
  EXPECT_EQ(MpLobbyPortsChangeText("Erin", true, false),
            "No connection to Erin: your router changes its ports for every address (symmetric NAT), so no way "
            "through it was found. Port forwarding or UPnP on your router may help.");
  EXPECT_EQ(MpLobbyPortsChangeText("Frank", false, true),
            "No connection to Frank: Frank's router changes its ports for every address (symmetric NAT), so no "
            "way through it was found. Port forwarding or UPnP on Frank's router may help.");
  EXPECT_EQ(MpLobbyPortsChangeText("Frank", true, true),
            "No connection to Frank: both routers change their ports for every address (symmetric NAT), so no "
            "way through them was found. Port forwarding or UPnP on either router may help.");
}

TEST(LobbyAddresses, ValidityAndAllowedTargets)
{
  struct Case
  {
    const char* ip;
    uint16_t port;
    bool valid, allowed;
  };
  const Case cases[] = {
    {"203.0.113.7", 43710, true, true},  {"10.1.0.2", 1, true, true},        {"203.0.113.7", 0, false, false},
    {"0.0.0.0", 43710, false, false},    {"1.2.3", 43710, false, false},      {".1.2.3.4", 43710, false, false},
    {"1.2.3.4.", 43710, false, false},   {"1.2.3.256", 43710, false, false}, {"1.2.3.a", 43710, false, false},
    {"1..2.3", 43710, false, false},     {"127.0.0.1", 43710, true, false},   {"0.1.2.3", 43710, true, false},
    {"224.0.0.1", 43710, true, false},   {"239.255.255.250", 1900, true, false}, {"255.255.255.255", 43710, true, false},
    {"", 43710, false, false},
  };
  MpLobbySetLoopbackTargetsAllowed(false);
  for (const Case& c : cases)
  {
    EXPECT_EQ(MpSystemIsValidIPv4Address(c.ip, c.port), c.valid) << c.ip;
    EXPECT_EQ(MpLobbyIsTargetAllowed(c.ip, c.port), c.allowed) << c.ip;
  }
  MpLobbySetLoopbackTargetsAllowed(true);
  EXPECT_TRUE(MpLobbyIsTargetAllowed("127.0.0.1", 43710));
  MpLobbySetLoopbackTargetsAllowed(false);
}

TEST(LobbyAddresses, SearchKindsSkipRepeatsOfEarlierKinds)
{
  MpLobbyPlayerView p;
  p.lanIp = "10.1.0.2";
  p.localPublicIp = "";
  p.externalIp = "203.0.113.1";
  p.netIp = "203.0.113.1";  // the same as the external address
  p.playerPort = 43710;
  p.netPort = 43710;        // and the same port
  p.stunIp = "203.0.113.1";
  p.stunPort = 50000;
  const MpLobbyCandidates c = MpLobbyCandidatesFromPlayer(p);
  const char *name, *address;
  int cls;
  uint16_t port;
  ASSERT_TRUE(MpLobbySearchKind(5, c, &name, &cls, &address, &port));
  EXPECT_STREQ(name, "Net A");
  EXPECT_STREQ(address, "203.0.113.1");
  EXPECT_EQ(cls, MP_ADDR_NET);
  EXPECT_EQ(MpLobbySearchKindClass(1), MP_ADDR_NATPT);
  EXPECT_EQ(MpLobbySearchKindClass(14), MP_ADDR_STUN);
  EXPECT_EQ(MpLobbySearchKindClass(15), -1);
  EXPECT_FALSE(MpLobbySearchKindIsDuplicate(2, c));  // LAN
  EXPECT_FALSE(MpLobbySearchKindIsDuplicate(4, c));  // EPub A: first time for 203.0.113.1:43710
  EXPECT_TRUE(MpLobbySearchKindIsDuplicate(5, c));   // Net A: the same pair
  EXPECT_FALSE(MpLobbySearchKindIsDuplicate(6, c));  // Stun A: port 50000
  EXPECT_TRUE(MpLobbySearchKindIsDuplicate(8, c));   // EPub B: net port = player port
  EXPECT_TRUE(MpLobbySearchKindIsDuplicate(12, c));  // EPub C: same as Stun A
  EXPECT_FALSE(MpLobbySearchKind(15, c, &name, &cls, &address, &port));
}

TEST(LobbyAddresses, PeerJoinBurstTargetsAreCleanedAndFiltered)
{
  KRsPeerJoinMsg m;
  m.lanIp = "10.2.0.2";
  m.externalIp = "203.0.113.2";
  m.netIp = "203.0.113.2";         // dropped as the external address
  m.localPublicIp = "127.0.0.1";   // never a target outside tests
  m.stunIp = "224.0.0.5";          // multicast: never
  m.playerPort = 43710;
  m.netPort = 40000;
  m.stunPort = 43710;              // C = A: no C port
  MpLobbySetLoopbackTargetsAllowed(false);
  std::vector<std::string> got;
  for (const MpNetSystemAddress& a : MpLobbyPeerJoinTargets(m))
  {
    char text[32];
    MpNetAddressToText(a, true, text, sizeof(text));
    got.push_back(text);
  }
  const std::vector<std::string> want = {"10.2.0.2|43710", "203.0.113.2|40000", "203.0.113.2|43710"};
  EXPECT_EQ(got, want);
  // Where the other side may connect from: every valid address named, the loopback one too (a peer on
  // the same machine comes from it though nothing is punched at it); multicast still never.
  bool loopbackSource = false, multicastSource = false;
  for (const MpNetSystemAddress& a : MpLobbyPeerJoinTargets(m, true))
  {
    char text[32];
    MpNetAddressToText(a, true, text, sizeof(text));
    loopbackSource = loopbackSource || std::string(text).rfind("127.0.0.1|", 0) == 0;
    multicastSource = multicastSource || std::string(text).rfind("224.", 0) == 0;
  }
  EXPECT_TRUE(loopbackSource);
  EXPECT_FALSE(multicastSource);
  // A LAN address that is someone's public address is never punched at.
  m.lanIp = "198.51.100.4";
  EXPECT_EQ(MpLobbyPeerJoinTargets(m).size(), 2u);
  const std::vector<uint8_t> d = MpLobbyMakePunchDatagram(LobbyBuildJoinForward({1, 2, 3, 4}));
  EXPECT_EQ(d.size(), 14u);
  EXPECT_TRUE(MpWireIsLobbyPunch(d.data(), d.size()));
}
}  // namespace
