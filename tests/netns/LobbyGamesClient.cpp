// LobbyGamesClient - one game's side of a lobby game in the test network (lobby_games_test.sh).
//
//   LobbyGamesClient --server IP:PORT --name NAME --lan IP (--host | --join) [--expect-fail] [--stun IP:PORT]
//
// --stun: the address a STUN server answered for the game's port, sent with the login (the test network
// has no STUN server here; a router that changes ports for every address maps the lobby's way elsewhere).
// Logs in at the lobby server with its LAN address. A host creates a game, accepts the first join
// request and starts the game once the guest is connected; a guest waits for the game in the games
// list and joins it. After the start each side sends "hello from <name>" over the connection the join
// made and waits for the other's. Prints:
//   JOINED <seconds>          the guest's join, from the request to the host's acceptance
//   JOIN_FAILED <result> <seconds> <open join clients> <connections>
//   STATUS <text>             what the player is told, after a failed join (a host with --expect-fail
//                             waits for no connection to come and prints it then)
//   STARTED <players> <local index>
//   MESSAGE <text>
// Exits 0 when everything it expected happened (with --expect-fail: the join failed and left no join
// client and no connection but the server's).
#include "LobbyTestClient.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
using Steady = std::chrono::steady_clock;

double Since(Steady::time_point t) { return std::chrono::duration<double>(Steady::now() - t).count(); }

int Fail(const char* why)
{
  std::printf("FAILED: %s\n", why);
  std::fflush(stdout);
  return 1;
}

// Sends "hello from NAME" over the record's peer to the other player and waits for the other's.
bool Exchange(LobbyTestClient& c, const std::string& name)
{
  _MpSystemConnectedGame& r = c.Record();
  const int other = r.localPlayer == 0 ? 1 : 0;
  std::string text = "hello from " + name;
  std::vector<uint8_t> m(1, 50);
  m.insert(m.end(), text.begin(), text.end());
  if (!MpBaseSendMessageFromPeerToPeer(&r.peer, &r.players[other].id, m.data(), uint32_t(m.size()), 1, 0))
    return false;
  const auto start = Steady::now();
  while (Since(start) < 20)
  {
    MpNetPacket* p = r.peer.GetRakPeer()->Receive();
    if (!p)
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    // (the pre-game's first words, sent by the guest with its ready message, are passed over)
    if (p->length > 11 && p->data[0] == 150 && std::memcmp(p->data + 1, "hello from ", 11) == 0)
    {
      std::printf("MESSAGE %.*s\n", int(p->length - 1), reinterpret_cast<const char*>(p->data + 1));
      std::fflush(stdout);
      r.peer.GetRakPeer()->DeallocatePacket(p);
      return true;
    }
    r.peer.GetRakPeer()->DeallocatePacket(p);
  }
  return false;
}
}  // namespace

int main(int argc, char** argv)
{
  std::string server, name = "Player", lan, stun;
  bool host = false, expectFail = false;
  for (int i = 1; i < argc; ++i)
  {
    const std::string a = argv[i];
    const char* next = i + 1 < argc ? argv[i + 1] : "";
    if (a == "--server")
      server = next, ++i;
    else if (a == "--name")
      name = next, ++i;
    else if (a == "--lan")
      lan = next, ++i;
    else if (a == "--host")
      host = true;
    else if (a == "--join")
      host = false;
    else if (a == "--expect-fail")
      expectFail = true;
    else if (a == "--stun")
      stun = next, ++i;
  }
  const size_t colon = server.find(':');
  if (colon == std::string::npos)
    return Fail("--server IP:PORT needed");
  const std::string serverIp = server.substr(0, colon);
  const uint16_t serverPort = uint16_t(std::atoi(server.c_str() + colon + 1));

  MpBaseInit(false);
  LobbyTestClock clock;
  LobbyTestClient c(name, &clock);
  c.SetLanIp(lan);
  if (const size_t at = stun.find(':'); at != std::string::npos)
    c.SetStunAnswer(stun.substr(0, at), uint16_t(std::atoi(stun.c_str() + at + 1)));
  if (!c.Login(serverIp.c_str(), serverPort, 0, 20))
    return Fail("no login");
  std::printf("LOGGED_IN port %u\n", unsigned(c.Port()));
  std::fflush(stdout);
  c.Run();

  if (host)
  {
    c.With([](LobbyTestClient& x) { x.Lobby().RequestCreate(); });
    if (expectFail)
    {
      // The guest's search finds no way through the routers: the host's player is told why.
      std::string status;
      c.WaitFor([&](LobbyTestClient& x) {
        status = x.statusText;
        return status.rfind("No connection", 0) == 0;
      }, 60);
      std::printf("STATUS %s\n", status.c_str());
      std::fflush(stdout);
      c.Stop();
      return status.rfind("No connection", 0) == 0 ? 0 : 1;
    }
    if (!c.WaitFor([](LobbyTestClient& x) { return x.Lobby().ConnectionRequest().type == 2; }, 90))
      return Fail("no join request");
    c.With([](LobbyTestClient& x) { x.Lobby().AnswerConnectionRequest(true, false); });
    if (!c.WaitFor([](LobbyTestClient& x) {
          return x.Lobby().CurrentGame().numPlayers == 2 && x.Lobby().CurrentGame().players[1].status == MP_GP_CONNECTED;
        }, 30))
      return Fail("the guest did not become a player");
    // The guest asks for the details a second after its acceptance: let them cross before the start.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    c.With([](LobbyTestClient& x) { x.Lobby().RequestStart(); });
  }
  else
  {
    double nextAsk = 0;
    if (!c.WaitFor([&](LobbyTestClient& x) {
          if (!x.Lobby().GamesList().empty() && !x.Lobby().IsGamesListRequestOn())
          {
            x.Lobby().RequestJoin(0);  // in the same tick gap: no list request can empty the list first
            return true;
          }
          if (x.Lobby().GamesList().empty() && !x.Lobby().IsGamesListRequestOn() && x.LobbyNow() >= nextAsk)
          {
            nextAsk = x.LobbyNow() + 1.0;
            x.Lobby().RequestGamesList(0);
          }
          return false;
        }, 60))
      return Fail("no game listed");
    const auto asked = Steady::now();
    int result = 0;
    const bool settled = c.WaitFor([&](LobbyTestClient& x) {
      const _MpSystemLobbyGame& g = x.Lobby().CurrentGame();
      if (g.numPlayers >= 2 && g.players[1].status == MP_GP_CONNECTED && g.players[0].status == MP_GP_HOST)
        return true;
      if (g.numPlayers >= 2 && g.players[1].status == MP_GP_FAILED)
        result = g.players[1].result == LOBBY_JOIN_HOST_GONE ? g.players[0].result : g.players[1].result;
      return result != 0;
    }, 60);
    if (!settled)
      return Fail("the join neither succeeded nor failed");
    if (result)
    {
      // The failed game leaves 3 s later; nothing of the join may stay open.
      int clients = -1;
      unsigned connections = 0;
      c.WaitFor([&](LobbyTestClient& x) {
        clients = x.Lobby().NumJoinClients();
        connections = x.Peer().GetRakPeer()->GetNumberOfConnections();
        return !x.Lobby().Joined() && clients == 0 && connections == 1;
      }, 20);
      std::string status;
      c.With([&](LobbyTestClient& x) { status = x.statusText; });
      std::printf("JOIN_FAILED %d %.1f %d %u\nSTATUS %s\n", result, Since(asked), clients, connections,
                  status.c_str());
      std::fflush(stdout);
      c.Stop();
      return expectFail && clients == 0 && connections == 1 ? 0 : 1;
    }
    std::printf("JOINED %.1f\n", Since(asked));
    std::fflush(stdout);
    if (expectFail)
      return Fail("joined through a router that should block");
  }

  if (!c.WaitFor([](LobbyTestClient& x) { return x.releases == 1; }, 40))
    return Fail("the game did not start");
  int players = 0, local = -1;
  c.With([&](LobbyTestClient& x) {
    players = x.Record().numPlayers;
    local = x.Record().localPlayer;
    x.Lobby().GameHasStarted(true);
  });
  std::printf("STARTED %d %d\n", players, local);
  std::fflush(stdout);
  c.Stop();
  if (!Exchange(c, name))
    return Fail("no message over the game's connection");
  // The other side may still wait for this side's message: give it time to arrive before closing.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  return 0;
}
