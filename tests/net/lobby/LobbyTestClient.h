// LobbyTestClient.h - a game's lobby login for the lobby-games tests: it stands in for the lobby
// client core (login, players list, keep-alives, event routing) around a real MpSystemLobby, on a real
// lobby peer talking to a real lobby server. Everything it sends goes to the server it was given
// (loopback, or the test network's wide-area side) and to the players that server lists.
//
// A client runs its tick on its own thread (as the network control thread would); tests read and set
// its state only inside With(), which holds the client's lock between ticks.
#pragma once

#include "EngDebug.h"
#include "LobbyProtocol.h"
#include "LobbySamples.h"
#include "MpBase.h"
#include "MpLobbyGames.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Engine time of the tests: the steady clock plus a jump the test may add (for the lobby's long waits).
struct LobbyTestClock
{
  std::atomic<double> offset{0};
  double Now() const
  {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count() + offset.load();
  }
};

class LobbyTestClient : public MpLobbyGamesOwner
{
public:
  LobbyTestClient(std::string name, LobbyTestClock* clock) : m_name(std::move(name)), m_clock(clock), m_lobby(this) {}
  ~LobbyTestClient() override
  {
    Stop();
    Shutdown();
  }

  // Binds the lobby peer (port 0: any) on bindIp, connects to the server and logs in; false after
  // `seconds` without LOGIN_ACCEPTED and the players list.
  bool Login(const char* serverIp, uint16_t serverPort, uint16_t port = 0, double seconds = 20, const char* bindIp = nullptr)
  {
    MpNetPeer* rak = MpNetPeer::Create();
    if (rak->Startup(8, port, bindIp) != MP_NET_STARTED)
    {
      MpNetPeer::Destroy(rak);
      return false;
    }
    m_peer.peer = rak;
    m_peer.setupValue = 1;
    m_port = rak->GetBoundAddress().port;
    m_guid = rak->GetMyGUID();
    MpNetAddressFromText(serverIp, serverPort, &m_serverAddress);
    if (rak->Connect(serverIp, serverPort) != MP_NET_CONNECTION_ATTEMPT_STARTED)
      return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    bool sentLogin = false, sentList = false;
    while (std::chrono::steady_clock::now() < until)
    {
      {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!MpBaseIsGuidOk(&m_serverGuid.guid))
        {
          const MpNetGuid g = rak->GetGuidFromSystemAddress(m_serverAddress);
          if (MpBaseIsGuidOk(&g) && rak->GetConnectionState(g) == MP_NET_IS_CONNECTED)
          {
            m_serverGuid.guid = g;
            SendToServer(LobbyBuildInitRequest({30090}));
          }
        }
        PumpOne();
        if (m_initOk && !sentLogin)
        {
          // Only the addresses the test gives: every datagram of the join stays on the test's network.
          KRsLoginMsg login = SampleLogin(m_name);
          login.playerPort = m_port;
          login.lanIp = m_lanIp;
          login.externalIp = login.localPublicIp = login.stunIp = login.guid = login.internalIp = "";
          login.internalPort = 0;
          login.stunIp = m_stunIp;
          login.stunPort = m_stunPort;
          sentLogin = SendToServer(LobbyBuildLogin(login));
        }
        if (m_tableId && !sentList)
          sentList = SendToServer(LobbyBuildList({"ZorvikR3", "Main", LOBBY_GAME_CASUAL}));
        if (m_listOk)
          return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  // The lobby tick on a thread of its own every 5 ms.
  void Run()
  {
    m_stop = false;
    m_thread = std::thread([this] {
      while (!m_stop)
      {
        {
          std::lock_guard<std::mutex> guard(m_lock);
          Tick();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
  }
  void Stop()
  {
    m_stop = true;
    if (m_thread.joinable())
      m_thread.join();
  }
  // One tick: the lobby tick, then every packet that waits.
  void Tick()
  {
    if (m_lobby.Tick())
      return;
    for (int i = 0; i < 64 && PumpOne(); ++i)
    {
    }
  }
  void With(const std::function<void(LobbyTestClient&)>& fn)
  {
    std::lock_guard<std::mutex> guard(m_lock);
    fn(*this);
  }
  // Waits (tick thread running) until the test holds, checked under the lock.
  bool WaitFor(const std::function<bool(LobbyTestClient&)>& test, double seconds = 30)
  {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until)
    {
      bool ok = false;
      With([&](LobbyTestClient& c) { ok = test(c); });
      if (ok)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // Frees the lobby peer and whatever the record still holds.
  void Shutdown()
  {
    if (m_peer.peer)
      MpBaseSafelyDestroyPeer(&m_peer);
    if (m_record.peer.peer)
      MpBaseSafelyDestroyPeer(&m_record.peer);
    m_gameSlot.Clear();
  }

  MpLobbyGames& Lobby() { return m_lobby; }
  _MpSystemConnectedGame& Record() { return m_record; }
  MpBasePeer& Peer() { return m_peer; }
  uint16_t Port() const { return m_port; }
  MpNetGuid Guid() const { return m_guid; }
  MpNetGuid ServerGuid() const { return m_serverGuid.guid; }
  std::vector<KRsPlayerRecord>& Players() { return m_players; }
  int gets = 0, releases = 0, clears = 0, completes = 0;
  int loginStatus = 2;
  std::string lanIp() const { return m_lanIp; }
  void SetLanIp(const std::string& ip) { m_lanIp = ip; }
  // The address a STUN server answered for the game's port, sent with the login (none by default).
  void SetStunAnswer(const std::string& ip, uint16_t port)
  {
    m_stunIp = ip;
    m_stunPort = port;
  }
  bool loggedIn = false;

  // --- MpLobbyGamesOwner
  double LobbyNow() override { return m_clock->Now(); }
  const char* LobbyName() override { return m_name.c_str(); }
  bool LobbyHasUserInfo() override { return true; }
  bool LobbyIsLoggedIn() override { return loggedIn; }
  int LobbyState() override { return 0; }
  uint16_t LobbyOwnTableId() override { return m_tableId; }
  uint16_t LobbyOwnUserId() override { return 30090; }
  int LobbyMinPlayers() override { return 2; }
  int LobbyMaxPlayers() override { return 2; }
  MpBasePeer* LobbyPeerSlot() override { return &m_peer; }
  MpBasePeer* LobbyGamePeerSlot() override { return &m_gameSlot; }
  bool LobbyIsServer(const MpNetGuid& g) override { return MpBaseIsGuidOk(&m_serverGuid.guid) && g == m_serverGuid.guid; }
  MpNetSystemAddress LobbyServerAddress() override { return m_serverAddress; }
  bool LobbySendToServer(const LobbyBytes& m) override { return SendToServer(m); }
  int LobbyNumPlayers() override { return int(m_players.size()); }
  MpLobbyPlayerView LobbyPlayer(int i) override
  {
    const KRsPlayerRecord& r = m_players[size_t(i)];
    MpLobbyPlayerView v;
    v.tableId = r.tableId;
    v.userId = r.userId;
    MpNetGuidFromText(r.guid.c_str(), &v.guid);
    v.isOurself = r.tableId == m_tableId;
    v.name = r.name.c_str();
    v.country = r.country.c_str();
    v.platform = r.platform;
    v.level = r.level;
    v.lanIp = r.lanIp.c_str();
    v.localPublicIp = r.localPublicIp.c_str();
    v.externalIp = r.externalIp.c_str();
    v.netIp = r.netIp.c_str();
    v.stunIp = r.stunIp.c_str();
    v.playerPort = r.playerPort;
    v.netPort = r.netPort;
    v.stunPort = r.stunPort;
    return v;
  }
  MpNatPunchthroughClient* LobbyNatClient() override { return nullptr; }
  MpNatPunchthroughDebugInterface* LobbyNatDebug() override { return nullptr; }
  int LobbyLoginStatus() override { return loginStatus; }
  void LobbySetLoginStatus(int s) override { loginStatus = s; }
  void LobbySendPlayersDetails() override
  {
    const uint8_t status = m_lobby.Created() ? 2 : m_lobby.Joined() ? 3 : 1;
    SendToServer(LobbyBuildPlayerDetails({m_tableId, 30090, m_tableId, 30090, status, 1}));
  }
  void LobbyPlaySound(_MpSystemSoundType) override {}
  void LobbyFlagEvent(int) override {}
  void LobbyFlagGamesListChanged() override {}
  void LobbyFlagGameDetailsChanged() override
  {
    if (m_lobby.Created())
      m_lobby.SendGameDetailsToAllClients();
  }
  void LobbySetStatusText(const char* text) override { statusText = text; }
  void LobbyFlagPlayersListChanged() override {}
  void LobbyGoToListScreen() override {}
  void LobbyWakeUp() override {}
  _MpSystemConnectedGame* LobbyGetConnectedGame(_MpConnectedGameOp op) override
  {
    (op == MP_CONNECTED_GAME_GET ? gets : op == MP_CONNECTED_GAME_RELEASE ? releases : clears)++;
    return op == MP_CONNECTED_GAME_GET ? &m_record : nullptr;
  }
  // The pre-game control's first message, as a guest's negotiation sends it to the host.
  void LobbyConnectionComplete() override
  {
    ++completes;
    if (!m_record.hosting)
    {
      uint8_t want[6] = {KRS_EXTERNAL_MESSAGE, 'G', 0, 0, 0, 0};
      MpBaseSendMessageFromPeerToPeer(&m_record.peer, &m_record.serverId, want, sizeof(want), 1, 0);
      // The pre-game's next word follows at once: the host's start must leave it for the pre-game.
      uint8_t next[3] = {50, 'p', 'g'};
      MpBaseSendMessageFromPeerToPeer(&m_record.peer, &m_record.serverId, next, sizeof(next), 1, 0);
    }
  }
  void LobbyAnswerKeepAlive(const uint8_t* m, uint32_t len) override { SendToServer(LobbyBytes(m, m + len)); }
  void LobbyLogoutKeepingPeer() override
  {
    SendToServer(LobbyBuildLogout({m_tableId, 30090}));
    loggedIn = false;
  }
  std::string statusText;

private:
  // Messages to the server go through the lobby peer, or its copy in the game slot while a start runs.
  bool SendToServer(const LobbyBytes& m)
  {
    MpBasePeer* via = m_peer.peer ? &m_peer : &m_gameSlot;
    if (!via->peer || !MpBaseIsGuidOk(&m_serverGuid.guid))
      return false;
    LobbyBytes copy = m;
    return MpBaseSendMessageFromPeerToPeer(via, &m_serverGuid, copy.data(), uint32_t(copy.size()), 1, 0);
  }

  // One packet of the lobby peer, routed as the core routes it; false when none waited.
  bool PumpOne()
  {
    MpNetPeer* rak = m_peer.GetRakPeer();
    if (!rak)
      return false;
    MpNetPacket* p = rak->Receive();
    if (!p)
      return false;
    const uint8_t id = p->length ? p->data[0] : 0;
    const int code = MpBaseGetMessageNumber(id);
    if (code < 0)
    {
      if (id == MP_ID_DISCONNECTION_NOTIFICATION || id == MP_ID_CONNECTION_LOST)
        m_lobby.ProcessDisconnect(p->guid);
      else if (id >= MP_ID_NAT_TARGET_NOT_CONNECTED && id <= MP_ID_NAT_PUNCHTHROUGH_SUCCEEDED)
        m_lobby.ProcessNatPTMessage(*p);
      rak->DeallocatePacket(p);
      return true;
    }
    std::vector<uint8_t> m(p->data, p->data + p->length);
    m[0] = uint8_t(code);
    const bool fromServer = LobbyIsServer(p->guid);
    const MpNetGuid sender = p->guid;
    // The packet goes back to the peer it came from: a start may move the lobby peer while it is handled.
    rak->DeallocatePacket(p);
    const LobbySpan span(m.data(), m.size());
    if (fromServer && code == KRS_INIT_RESPONSE)
      m_initOk = true;
    else if (fromServer && code == KRS_LOGIN_ACCEPTED)
    {
      KRsLoginAcceptedMsg a;
      if (LobbyParseLoginAccepted(span, &a))
      {
        m_tableId = a.tableId;
        loggedIn = true;
      }
    }
    else if (fromServer && code == KRS_LIST_RESPONSE_V3to6)
    {
      if (LobbyParseListResponse(span, &m_players))
        m_listOk = true;
    }
    else if (fromServer && code == KRS_PLAYER_JOINED)
    {
      KRsPlayerRecord r;
      if (LobbyParsePlayerJoined(span, &r))
        m_players.push_back(r);
    }
    else if (fromServer && code == KRS_PLAYER_LEFT)
    {
      KRsHeaderMsg h;
      if (LobbyParsePlayerLeft(span, &h))
        std::erase_if(m_players, [&](const KRsPlayerRecord& r) { return r.tableId == h.tableId; });
    }
    else if (fromServer && code == KRS_KEEP_ALIVE)
      SendToServer(m);
    else if (code >= KRS_LOBBY_GET_GAMES_LIST && code <= KRS_EXTERNAL_MESSAGE)
      m_lobby.ProcessIncomingMessage(sender, m.data(), uint32_t(m.size()));
    return true;
  }

  std::string m_name;
  LobbyTestClock* m_clock;
  MpLobbyGames m_lobby;
  MpBasePeer m_peer, m_gameSlot;
  MpBasePeerID m_serverGuid;
  MpNetSystemAddress m_serverAddress;
  MpNetGuid m_guid;
  uint16_t m_port = 0;
  uint16_t m_tableId = 0;
  bool m_initOk = false, m_listOk = false;
  std::vector<KRsPlayerRecord> m_players;
  _MpSystemConnectedGame m_record;
  std::string m_lanIp;
  std::string m_stunIp;
  uint16_t m_stunPort = 0;
  std::mutex m_lock;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
};
