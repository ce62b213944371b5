// LobbyServerFanOutTest.cpp - the lobby server's joined notices in a room larger than a game's list:
// each goes to exactly the players whose lists would take it, through logins, players leaving and
// lists asked again (answered or refused).
#include "LobbySamples.h"
#include "LobbyServer.h"
#include "MpSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

static_assert(MPS_MAX_PLAYERS == LOBBY_MAX_LISTED_PLAYERS, "the server counts the lists the game keeps");

namespace
{
struct FanOutNet : LobbyServerLink
{
  std::map<LobbyConnId, std::vector<LobbyBytes>> inbox;
  void Send(LobbyConnId to, LobbySpan m) override { inbox[to].emplace_back(m.begin(), m.end()); }
  void Close(LobbyConnId) override {}
};

// A game's players list as the game keeps it: emptied when it asks for the list, filled by the answer,
// a joined notice taken while there is room, a player who left taken out.
struct ListedGame
{
  LobbyConnId id = 0;
  uint16_t tableId = 0;
  std::string name;
  std::set<uint16_t> list;
  size_t read = 0;
  int joinedHeard = 0, joinedDropped = 0;
};

struct FanOutLobby
{
  FanOutNet net;
  double now = 1000;
  LobbyServerSettings settings;
  std::unique_ptr<LobbyServer> server;
  std::map<LobbyConnId, ListedGame> games;
  LobbyConnId nextId = 1;

  FanOutLobby()
  {
    settings.maxPlayers = 400;
    settings.loginsPerAddress = 4000;
    settings.maxUnlogged = 4000;
    server = std::make_unique<LobbyServer>(settings, &net, [this] { return now; }, nullptr);
  }
  // Every game reads what came to it.
  void Deliver()
  {
    for (auto& [id, g] : games)
    {
      const std::vector<LobbyBytes>& all = net.inbox[id];
      for (; g.read < all.size(); ++g.read)
      {
        const LobbyBytes& m = all[g.read];
        std::vector<KRsPlayerRecord> records;
        KRsPlayerRecord joined;
        KRsHeaderMsg left;
        KRsLoginAcceptedMsg accepted;
        if (m[0] == KRS_LOGIN_ACCEPTED && LobbyParseLoginAccepted(m, &accepted))
          g.tableId = accepted.tableId;
        else if (m[0] == KRS_LIST_RESPONSE_V3to6 && LobbyParseListResponse(m, &records))
        {
          for (const KRsPlayerRecord& r : records)
            if (g.list.size() < size_t(MPS_MAX_PLAYERS))
              g.list.insert(r.tableId);
        }
        else if (m[0] == KRS_PLAYER_JOINED && LobbyParsePlayerJoined(m, &joined))
        {
          ++g.joinedHeard;
          if (g.list.size() < size_t(MPS_MAX_PLAYERS))
            g.list.insert(joined.tableId);
          else
            ++g.joinedDropped;
        }
        else if (m[0] == KRS_PLAYER_LEFT && LobbyParsePlayerLeft(m, &left))
          g.list.erase(left.tableId);
      }
    }
  }
  void AskList(ListedGame& g)
  {
    g.list.clear();
    server->OnMessage(g.id, LobbyBuildList({"ZorvikR3", "Main", LOBBY_GAME_CASUAL}));
    Deliver();
  }
  // A login as the game makes it (INIT, LOGIN, then the list); every game whose list had room before
  // hears it, no other.
  ListedGame& LogIn()
  {
    std::map<LobbyConnId, bool> hadRoom;
    for (auto& [id, g] : games)
      hadRoom[id] = g.list.size() < size_t(MPS_MAX_PLAYERS);
    std::map<LobbyConnId, int> heardBefore;
    for (auto& [id, g] : games)
      heardBefore[id] = g.joinedHeard;
    const LobbyConnId id = nextId++;
    ListedGame& g = games[id];
    g.id = id;
    g.name = "Player " + std::to_string(id);
    server->OnConnect(id, "127.0.0.1", uint16_t(20000 + id));
    server->OnMessage(id, LobbyBuildLogin(SampleLogin(g.name)));
    Deliver();
    EXPECT_NE(g.tableId, 0) << g.name;
    for (auto& [other, og] : games)
      if (other != id)
      {
        EXPECT_EQ(og.joinedHeard - heardBefore[other], hadRoom[other] ? 1 : 0)
          << og.name << " (" << og.list.size() << " listed) on the login of " << g.name;
      }
    AskList(g);
    return g;
  }
  void Leave(LobbyConnId id)
  {
    server->OnDisconnect(id);
    games.erase(id);
    Deliver();
  }
  // No game lists a player who is gone.
  void ExpectNoGhosts()
  {
    std::set<uint16_t> present;
    for (const auto& [id, g] : games)
      present.insert(g.tableId);
    for (const auto& [id, g] : games)
      for (uint16_t t : g.list)
        EXPECT_TRUE(present.count(t)) << g.name << " lists " << t << ", who left";
  }
};

TEST(LobbyServerFanOut, JoinedNoticesGoOnlyToListsWithRoom)
{
  FanOutLobby lobby;
  // A room past the lists' size: the first hundred lists fill; later logins reach only the games whose
  // lists still have room (none, once all are full).
  for (int i = 0; i < 130; ++i)
    lobby.LogIn();
  int dropped = 0;
  for (const auto& [id, g] : lobby.games)
  {
    EXPECT_EQ(g.list.size(), size_t(MPS_MAX_PLAYERS)) << g.name;
    dropped += g.joinedDropped;
  }
  EXPECT_EQ(dropped, 0) << "joined notices sent to full lists";

  // Players leave: the lists that held them have room for the next logins, the others stay full.
  for (LobbyConnId id : {3, 40, 77, 101, 120, 129})
    lobby.Leave(id);
  lobby.ExpectNoGhosts();
  for (int i = 0; i < 8; ++i)
    lobby.LogIn();
  lobby.ExpectNoGhosts();

  // A list asked again is empty until its answer comes; a request refused for asking too often leaves
  // it empty, and the next logins reach it.
  ListedGame& asker = lobby.games.at(50);
  for (int i = 0; i < 6; ++i)
    lobby.AskList(asker);
  EXPECT_TRUE(asker.list.empty()) << "the sixth request in a moment is refused";
  for (int i = 0; i < 3; ++i)
    lobby.LogIn();
  EXPECT_EQ(asker.list.size(), 3u);
  lobby.now += 5;
  lobby.AskList(asker);
  EXPECT_EQ(asker.list.size(), size_t(MPS_MAX_PLAYERS));
  lobby.LogIn();
  lobby.ExpectNoGhosts();
  for (const auto& [id, g] : lobby.games)
    EXPECT_EQ(g.joinedDropped, 0) << g.name;
}

// In a room smaller than a list everyone hears every login, and the lists hold the whole room.
TEST(LobbyServerFanOut, ASmallRoomHearsEveryLogin)
{
  FanOutLobby lobby;
  for (int i = 0; i < 30; ++i)
    lobby.LogIn();
  lobby.Leave(7);
  lobby.LogIn();
  for (const auto& [id, g] : lobby.games)
    EXPECT_EQ(g.list.size(), lobby.games.size()) << g.name;
}
}  // namespace
