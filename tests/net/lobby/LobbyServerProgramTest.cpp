// LobbyServerProgramTest.cpp - the lobby server program on loopback with scripted clients on the real
// peer layer: login with news and the own record listed, keep-alives, joined and left, chat, games,
// join request, result and forward, the drop of a client that stops answering, and a clean stop on
// SIGTERM. Short keep-alive times (given on its command line) keep it to seconds.
#include "LobbyServerPlayer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
const std::string kProgram = ZORVIK_BUILD_DIR "/ZorvikLobbyServer";

TEST(LobbyServerProgram, PlayersMeetOnLoopbackAndASilentOneIsDropped)
{
  LobbyServerProcess server;
  ASSERT_TRUE(server.Start(kProgram, {"--keep-alive", "0.5", "--drop-after", "5", "--news", "Hello LAN"}))
    << server.Output();
  ServerPlayer alice("Dr. [Pong]"), bob("Bob");
  alice.LogIn(server.Port(), "Hello LAN");
  EXPECT_EQ(alice.names.at(alice.tableId), "Dr. Pong");
  LobbyBytes m;
  KRsKeepAliveMsg ka;
  ASSERT_TRUE(alice.peer.WaitFor(KRS_KEEP_ALIVE, &m, 2000));  // well within the client's 35 s
  ASSERT_TRUE(LobbyParseKeepAlive(m, &ka));
  EXPECT_EQ(ka.tableId, alice.tableId);

  bob.LogIn(server.Port(), "Hello LAN");
  ASSERT_TRUE(alice.peer.WaitFor(KRS_PLAYER_JOINED, &m));
  KRsPlayerRecord joined;
  ASSERT_TRUE(LobbyParsePlayerJoined(m, &joined));
  EXPECT_EQ(joined.tableId, bob.tableId);
  EXPECT_EQ(joined.name, "Bob");
  EXPECT_EQ(bob.names.size(), 2u);

  // Chat reaches Bob with Alice's ids, which his list names.
  ASSERT_TRUE(alice.peer.Send(LobbyBuildChatText({alice.tableId, 30090, "Anyone for a game?"})));
  ASSERT_TRUE(bob.peer.WaitFor(KRS_CHAT_TEXT, &m));
  KRsChatTextMsg chat;
  ASSERT_TRUE(LobbyParseChatText(m, &chat));
  EXPECT_EQ(chat.text, "Anyone for a game?");
  EXPECT_EQ(bob.names.at(chat.tableId), "Dr. Pong");

  // Alice creates a game: both hear of it, and Bob's list shows it.
  ASSERT_TRUE(alice.peer.Send(LobbyBuildCreateGame({30090, alice.tableId, "Standard"})));
  ASSERT_TRUE(alice.peer.WaitFor(KRS_LOBBY_CREATE_GAME_RESULT, &m));
  EXPECT_EQ(m, LobbyBuildCreateGameResult({1}));
  ASSERT_TRUE(bob.peer.WaitFor(KRS_LOBBY_GAMES_UPDATED, &m));
  ASSERT_TRUE(bob.peer.Send(LobbyBuildGetGamesList({bob.tableId, 30090})));
  ASSERT_TRUE(bob.peer.WaitFor(KRS_LOBBY_GAMES_LIST, &m));
  std::vector<KRsLobbyGame> games;
  ASSERT_TRUE(LobbyParseGamesList(m, &games));
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].players[0].tableId, alice.tableId);

  // The host invites Bob through the server; Bob's answer comes back the same way.
  const KRsLobbyJoinRequestMsg invite{1, 30090, alice.tableId, 30090, bob.tableId};
  ASSERT_TRUE(alice.peer.Send(LobbyBuildJoinRequest(invite)));
  ASSERT_TRUE(bob.peer.WaitFor(KRS_LOBBY_JOIN_REQUEST, &m));
  EXPECT_EQ(m, LobbyBuildJoinRequest(invite));
  const KRsLobbyJoinResultMsg answer{30090, alice.tableId, 30090, bob.tableId, LOBBY_JOIN_ACCEPTED};
  ASSERT_TRUE(bob.peer.Send(LobbyBuildJoinResult(answer)));
  ASSERT_TRUE(alice.peer.WaitFor(KRS_LOBBY_JOIN_RESULT, &m));
  EXPECT_EQ(m, LobbyBuildJoinResult(answer));

  // Bob's join forward becomes a peer-join for Alice, with the address the server sees for Bob.
  ASSERT_TRUE(bob.peer.Send(LobbyBuildJoinForward({bob.tableId, 30090, alice.tableId, 30090})));
  ASSERT_TRUE(alice.peer.WaitFor(KRS_PEER_JOIN_V6, &m));
  KRsPeerJoinMsg pj;
  ASSERT_TRUE(LobbyParsePeerJoin(m, &pj));
  EXPECT_EQ(pj.tableId, bob.tableId);
  EXPECT_EQ(pj.netIp, "127.0.0.1");
  EXPECT_NE(pj.netPort, 0);
  EXPECT_EQ(pj.lanIp, "192.168.1.20");

  // Bob stops answering keep-alives: the server ends his login and Alice sees him leave.
  // Bob's own messages are drained meanwhile; his LOGOUT may come before Alice hears that he left.
  bob.peer.answerKeepAlives = false;
  bool bobLoggedOut = false;
  LobbyBytes bobs;
  const auto silentFrom = std::chrono::steady_clock::now();
  while (!alice.peer.WaitFor(KRS_PLAYER_LEFT, &m, 10) &&
         std::chrono::steady_clock::now() - silentFrom < std::chrono::seconds(30))
    while (bob.peer.Poll(&bobs))
      bobLoggedOut |= bobs[0] == KRS_LOGOUT_V3_TO_V6;
  KRsHeaderMsg left;
  ASSERT_TRUE(LobbyParsePlayerLeft(m, &left));
  EXPECT_EQ(left.tableId, bob.tableId);
  bob.peer.answerKeepAlives = true;
  EXPECT_TRUE(bobLoggedOut || bob.peer.WaitFor(KRS_LOGOUT_V3_TO_V6, &m, 2000));
  // The server's log is written as it goes: the line may follow the messages by a moment.
  for (int i = 0; i < 200 && !server.Logged("no keep-alive answered for 5 s"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(server.Logged("no keep-alive answered for 5 s"));

  int exitCode = -1;
  ASSERT_TRUE(server.Stop(&exitCode));
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(server.Logged("Stopping on a signal."));
  EXPECT_TRUE(server.Logged("Stopped."));
}

TEST(LobbyServerProgram, TakenPortAndBadArgumentsEndWithAReason)
{
  LobbyServerProcess first, second, bad;
  ASSERT_TRUE(first.Start(kProgram, {}));
  EXPECT_FALSE(second.Start(kProgram, {"--port", std::to_string(first.Port())}));
  int exitCode = 0;
  second.Stop(&exitCode);
  EXPECT_EQ(exitCode, 1);
  EXPECT_TRUE(second.Logged("Could not listen on 127.0.0.1:"));
  EXPECT_FALSE(bad.Start(kProgram, {"--keep-alive", "40"}));  // later than the client waits
  bad.Stop(&exitCode);
  EXPECT_EQ(exitCode, 2);
  first.Stop(&exitCode);
  EXPECT_EQ(exitCode, 0);
}
}  // namespace
