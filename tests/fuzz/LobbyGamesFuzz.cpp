// LobbyGamesFuzz.cpp - libFuzzer target for the lobby games' handling of outside messages: the games
// list, create results, join requests and results, PEER_JOIN, join forwards and the external messages
// (handshake, busy, game details, START_GAME), from the server or from listed and unlisted peers, with
// ticks of a clock in between. The lobby games sit on an owner without a peer (nothing is sent); the
// first input byte picks the role they start in: free, host of a game, or guest of the listed host's.
//
// Script: chunks of [control, length, bytes...]. control bits 0-1 choose the sender (0 the server, 1
// the listed host, 2 the listed third player, 3 an unlisted peer), bit 2 a tick of length/8 seconds
// instead of a message; for a message, bits 3-7 replace its first byte by one of the lobby's codes.
#include "FuzzCheck.h"
#include "MpLobbyGames.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{
constexpr uint8_t kCodes[] = {
  KRS_LOBBY_GET_GAMES_LIST, KRS_LOBBY_GAMES_LIST,   KRS_LOBBY_CREATE_GAME,     KRS_LOBBY_CREATE_GAME_RESULT,
  KRS_LOBBY_GAMES_UPDATED,  KRS_LOBBY_JOIN_REQUEST, KRS_LOBBY_JOIN_RESULT,     KRS_LOBBY_JOIN_FORWARD_V6,
  KRS_PEER_JOIN_V6,         KRS_EXTERNAL_MESSAGE,
};
constexpr MpNetGuid kServer{1001, 0}, kHost{2002, 1}, kThird{3003, 2}, kStranger{4004, 3};

struct Player
{
  uint16_t tableId;
  MpNetGuid guid;
  const char* name;
  const char* netIp;
};
constexpr Player kPlayers[] = {
  {7, {5005, 4}, "Me", "203.0.113.9"},
  {8, kHost, "Host", "203.0.113.1"},
  {9, kThird, "Third", "203.0.113.2"},
};

class FakeOwner : public MpLobbyGamesOwner
{
public:
  double now = 1000;
  int loginStatus = 2;
  _MpSystemConnectedGame record;
  MpBasePeer lobby, game;

  double LobbyNow() override { return now; }
  const char* LobbyName() override { return "Fuzz"; }
  bool LobbyHasUserInfo() override { return true; }
  bool LobbyIsLoggedIn() override { return true; }
  int LobbyState() override { return 0; }
  uint16_t LobbyOwnTableId() override { return 7; }
  uint16_t LobbyOwnUserId() override { return 30090; }
  int LobbyMinPlayers() override { return 2; }
  int LobbyMaxPlayers() override { return 4; }
  MpBasePeer* LobbyPeerSlot() override { return &lobby; }
  MpBasePeer* LobbyGamePeerSlot() override { return &game; }
  bool LobbyIsServer(const MpNetGuid& g) override { return g == kServer; }
  MpNetSystemAddress LobbyServerAddress() override { return MP_NET_UNASSIGNED_SYSTEM_ADDRESS; }
  bool LobbySendToServer(const LobbyBytes& m) override { return !m.empty(); }
  int LobbyNumPlayers() override { return 3; }
  MpLobbyPlayerView LobbyPlayer(int i) override
  {
    const Player& p = kPlayers[i];
    MpLobbyPlayerView v;
    v.tableId = p.tableId;
    v.userId = 30090;
    v.guid = p.guid;
    v.isOurself = i == 0;
    v.name = p.name;
    v.country = "GBR";  // three letters, no terminator inside the field's width
    v.netIp = p.netIp;
    v.lanIp = "10.0.0.2";
    v.playerPort = v.netPort = 43710;
    return v;
  }
  MpNatPunchthroughClient* LobbyNatClient() override { return nullptr; }
  MpNatPunchthroughDebugInterface* LobbyNatDebug() override { return nullptr; }
  int LobbyLoginStatus() override { return loginStatus; }
  void LobbySetLoginStatus(int s) override { loginStatus = s; }
  void LobbySendPlayersDetails() override {}
  void LobbyPlaySound(_MpSystemSoundType) override {}
  void LobbyFlagEvent(int) override {}
  void LobbyFlagGamesListChanged() override {}
  void LobbyFlagGameDetailsChanged() override
  {
    if (games && games->Created())
      games->SendGameDetailsToAllClients();
  }
  void LobbySetStatusText(const char*) override {}
  void LobbyFlagPlayersListChanged() override {}
  void LobbyGoToListScreen() override {}
  void LobbyWakeUp() override {}
  _MpSystemConnectedGame* LobbyGetConnectedGame(_MpConnectedGameOp op) override
  {
    return op == MP_CONNECTED_GAME_GET ? &record : nullptr;
  }
  void LobbyConnectionComplete() override {}
  void LobbyAnswerKeepAlive(const uint8_t*, uint32_t) override {}
  void LobbyLogoutKeepingPeer() override {}
  MpLobbyGames* games = nullptr;
};

void Feed(MpLobbyGames& g, const MpNetGuid& from, const LobbyBytes& m)
{
  g.ProcessIncomingMessage(from, m.data(), uint32_t(m.size()));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  FakeOwner owner;
  MpLobbyGames games(&owner);
  owner.games = &games;
  const int role = data[0] % 3;
  if (role == 1)
    Feed(games, kServer, LobbyBuildCreateGameResult({1}));
  else if (role == 2)
  {
    KRsLobbyGame listed;
    listed.name = "Standard";
    listed.players = {{8, 30090, 1, 0}};
    Feed(games, kServer, LobbyBuildGamesList({listed}));
    games.JoinGame(0);
  }
  FuzzCheck(role != 1 || games.Created());
  FuzzCheck(role != 2 || games.Joined());

  const MpNetGuid senders[] = {kServer, kHost, kThird, kStranger};
  size_t at = 1;
  while (at + 2 <= size)
  {
    const uint8_t control = data[at];
    const size_t length = data[at + 1];
    at += 2;
    if (control & 4)
    {
      owner.now += length / 8.0;
      games.Tick();
      continue;
    }
    const size_t n = std::min(length, size - at);
    std::vector<uint8_t> m(data + at, data + at + n);
    at += n;
    if (m.empty())
      continue;
    const int pick = control >> 3;
    if (pick < int(sizeof(kCodes)))
      m[0] = kCodes[pick];
    games.ProcessIncomingMessage(senders[control & 3], m.data(), uint32_t(m.size()));

    // What must hold after any message.
    const _MpSystemLobbyGame& g = games.CurrentGame();
    FuzzCheck(g.numPlayers >= 0 && g.numPlayers <= LOBBY_MAX_GAME_PLAYERS);
    FuzzCheck(!(games.Created() && games.Joined()));
    FuzzCheck(games.NumJoinClients() >= 0 && games.NumJoinClients() <= MP_LOBBY_MAX_JOIN_CLIENTS);
    FuzzCheck(!games.Starting());  // nothing here can start a game: no peer, and START_GAME needs the host's
    for (const _MpSystemLobbyGame& listed : games.GamesList())
      FuzzCheck(listed.numPlayers >= 1 && listed.numPlayers <= LOBBY_MAX_LISTED_GAME_PLAYERS);
  }
  return 0;
}
