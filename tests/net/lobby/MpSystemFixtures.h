// MpSystemFixtures.h - what the lobby client's tests run it against: a clock the test can speed up and
// move, the real lobby server in this process, a scripted lobby that answers the login and then sends
// what the test tells it, and a client with its player record. Everything listens on loopback.
#pragma once

#include "LobbyServerHost.h"
#include "MpSystem.h"
#include "NetTestServers.h"
#include "TestHttpServer.h"
#include "TestSupport.h"

#include "EngSettings.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Real time, run faster by a factor and moved forward by jumps; sleeps are real, shortened by the factor.
class TestClock
{
public:
  double Now()
  {
    std::lock_guard<std::mutex> lock(m_lock);
    const double real = Real();
    m_fake += (real - m_lastReal) * m_scale;
    m_lastReal = real;
    return m_fake;
  }
  void Advance(double seconds)
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_fake += seconds;
  }
  void SetScale(double scale)
  {
    Now();
    std::lock_guard<std::mutex> lock(m_lock);
    m_scale = scale;
  }
  void SleepMs(unsigned ms)
  {
    double scale;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      scale = m_scale;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(int64_t(ms * 1000.0 / scale)));
  }
  MpSystemClock Clock()
  {
    return {[this] { return Now(); }, [this](unsigned ms) { SleepMs(ms); }};
  }

private:
  static double Real()
  {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  std::mutex m_lock;
  double m_lastReal = Real();
  double m_fake = 1000.0;
  double m_scale = 1.0;
};

// The settings a client test needs, taken back when it ends: the lobby at ip:port, no STUN, no
// facilitator, the web service on this computer.
class TestLobbySettings
{
public:
  TestLobbySettings(const char* builtInIp, uint16_t port, const std::string& webService)
  {
    EngSettingsSet(MP_SETTING_LOBBY_SERVER, builtInIp);
    EngSettingsSet(MP_SETTING_LOBBY_PORT, std::to_string(port).c_str());
    EngSettingsSet(MP_SETTING_USE_STUN, "0");
    EngSettingsSet(MP_SETTING_SKIP_NATPT, "1");
    EngSettingsSet(ENG_SETTING_WEB_SERVICE, webService.c_str());
    MpSystemClearIpCaches();
  }
  ~TestLobbySettings()
  {
    for (const char* key : {MP_SETTING_LOBBY_SERVER, MP_SETTING_LOBBY_PORT, MP_SETTING_USE_STUN, MP_SETTING_SKIP_NATPT,
                            ENG_SETTING_WEB_SERVICE})
      EngSettingsSet(key, nullptr);
    MpSystemClearIpCaches();
  }
};

// The web service's address script: the external address is a documentation address; the lobby's
// address is what the test sets.
class TestAddressService
{
public:
  TestAddressService()
      : m_server([this](const TestHttpRequest& request) {
          TestHttpReply reply;
          std::lock_guard<std::mutex> lock(m_lock);
          if (request.path == MP_SCRIPT_EXTERNAL_IP)
            reply.body = "198.51.100.7\n";
          else if (request.path == MP_SCRIPT_SERVER_IP)
          {
            m_serverIpAsked++;
            reply.body = m_serverIp;
            if (m_onServerIp)
              m_onServerIp();
          }
          else
            reply.status = 404;
          return reply;
        })
  {
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_server.Port()); }
  void SetServerIpAnswer(const std::string& answer, std::function<void()> onAsked = nullptr)
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_serverIp = answer;
    m_onServerIp = std::move(onAsked);
  }
  int ServerIpAsked()
  {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_serverIpAsked;
  }

private:
  std::mutex m_lock;
  std::string m_serverIp;
  std::function<void()> m_onServerIp;
  int m_serverIpAsked = 0;
  TestHttpServer m_server;  // last: its handler uses the members above
};

// The real lobby server on 127.0.0.1, polled on a thread of its own.
class InProcessLobby
{
public:
  explicit InProcessLobby(const LobbyServerSettings& settings) : m_host(settings, [](const char*) {}) {}
  ~InProcessLobby() { Stop(); }
  bool Start()
  {
    if (!m_host.Start("127.0.0.1", 0))
      return false;
    m_thread = std::thread([this] {
      while (!m_stop)
      {
        m_host.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    return true;
  }
  void Stop()
  {
    m_stop = true;
    if (m_thread.joinable())
      m_thread.join();
    m_host.Stop();
  }
  uint16_t Port() const { return m_host.GetPort(); }

private:
  LobbyServerHost m_host;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

// A lobby that answers INIT, LOGIN (accepted or rejected), LIST (the client itself and the players the
// test gives) and GET_PLAYER_DETAILS on its own thread, and sends what the test tells it.
class ScriptedLobby
{
public:
  ScriptedLobby() : m_peer(MpNetPeer::Create()) {}
  ~ScriptedLobby()
  {
    m_stop = true;
    if (m_thread.joinable())
      m_thread.join();
    MpNetPeer::Destroy(m_peer);
  }
  bool Start(const char* ip)
  {
    if (m_peer->Startup(8, 0, ip) != MP_NET_STARTED)
      return false;
    m_peer->SetMaximumIncomingConnections(8);
    m_thread = std::thread([this] { Run(); });
    return true;
  }
  uint16_t Port() const { return m_peer->GetBoundAddress().port; }
  void SetRejection(uint8_t reason, const std::string& text)
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_rejectReason = reason;
    m_rejectText = text;
  }
  void AddListedPlayer(const KRsPlayerRecord& record)
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_others.push_back(record);
  }
  // The next LIST_RESPONSE comes after this message (a player joining or leaving meanwhile).
  void SetBeforeNextList(const LobbyBytes& message)
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_beforeList = message;
  }
  int ListsAsked()
  {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_listsAsked;
  }
  // The news of LOGIN_ACCEPTED lose their terminating zero.
  void SetUnterminatedNews()
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_badNews = true;
  }
  // GET_PLAYER_DETAILS about that table id go unanswered; the number asked is counted.
  void SetSilentDetails(uint16_t tableId)
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_silentDetails = tableId;
  }
  int SilentDetailsAsked()
  {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_silentDetailsAsked;
  }
  // Closes the client's connection (the client hears a disconnection).
  void CloseClient()
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_peer->CloseConnection(m_client, true);
  }
  bool Send(const LobbyBytes& message)
  {
    std::vector<uint8_t> out = message;
    out[0] = uint8_t(out[0] + MP_BASE_MSG_OFFSET);
    std::lock_guard<std::mutex> lock(m_lock);
    return m_peer->Send(out.data(), uint32_t(out.size()), true, m_client);
  }
  int Logins()
  {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_logins;
  }
  int KeepAliveAnswers()
  {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_keepAliveAnswers;
  }
  uint16_t ClientTableId()
  {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_clientTableId;
  }
  KRsLoginMsg LastLogin()
  {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_login;
  }

private:
  void Reply(const MpNetGuid& to, LobbyBytes m)
  {
    m[0] = uint8_t(m[0] + MP_BASE_MSG_OFFSET);
    m_peer->Send(m.data(), uint32_t(m.size()), true, to);
  }
  void Run()
  {
    uint16_t nextTableId = 41;
    while (!m_stop)
    {
      MpNetPacket* p = m_peer->Receive();
      if (!p)
      {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      std::lock_guard<std::mutex> lock(m_lock);
      const int code = p->length ? MpBaseGetMessageNumber(p->data[0]) : -1;
      if (p->length && p->data[0] == MP_ID_NEW_INCOMING_CONNECTION)
        m_client = p->guid;
      LobbyBytes m(p->data, p->data + p->length);
      if (code >= 0)
        m[0] = uint8_t(code);
      if (code == KRS_INIT_REQUEST)
      {
        KRsInitMsg init;
        if (LobbyParseInitRequest(m, &init))
          Reply(p->guid, LobbyBuildInitResponse(init));
      }
      else if (code == KRS_LOGIN_V6 && LobbyParseLogin(m, &m_login))
      {
        m_logins++;
        if (m_rejectReason)
          Reply(p->guid, LobbyBuildLoginRejected({m_login.userId, m_rejectReason, m_rejectText}));
        else
        {
          m_clientTableId = nextTableId++;
          KRsLoginAcceptedMsg accepted;
          accepted.tableId = m_clientTableId;
          accepted.userId = m_login.userId;
          accepted.news = "Scripted news";
          LobbyBytes reply = LobbyBuildLoginAccepted(accepted);
          if (m_badNews)
            reply[80 + accepted.news.size()] = '!';
          Reply(p->guid, reply);
        }
      }
      else if (code == KRS_LIST_V6)
      {
        m_listsAsked++;
        if (!m_beforeList.empty())
          Reply(p->guid, m_beforeList);
        m_beforeList.clear();
        KRsPlayerRecord self;
        self.tableId = m_clientTableId;
        self.userId = m_login.userId;
        self.name = MpSytemFormatName(m_login.userName);
        self.country = m_login.country;
        self.platform = 'W';
        self.guid = m_login.guid;
        std::vector<KRsPlayerRecord> list = {self};
        list.insert(list.end(), m_others.begin(), m_others.end());
        Reply(p->guid, LobbyBuildListResponse(list));
      }
      else if (code == KRS_GET_PLAYER_DETAILS)
      {
        KRsGetPlayerDetailsMsg ask;
        if (LobbyParseGetPlayerDetails(m, &ask) && ask.askedTableId == m_silentDetails)
          m_silentDetailsAsked++;
        else if (LobbyParseGetPlayerDetails(m, &ask))
          Reply(p->guid, LobbyBuildPlayerDetails({ask.askedTableId, ask.askedUserId, ask.askedTableId,
                                                  ask.askedUserId, 1, 1}));
      }
      else if (code == KRS_KEEP_ALIVE)
        m_keepAliveAnswers++;
      m_peer->DeallocatePacket(p);
    }
  }

  MpNetPeer* m_peer;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::mutex m_lock;
  MpNetGuid m_client = MP_NET_UNASSIGNED_GUID;
  KRsLoginMsg m_login;
  uint16_t m_clientTableId = 0;
  int m_logins = 0;
  int m_keepAliveAnswers = 0;
  uint8_t m_rejectReason = 0;
  std::string m_rejectText;
  std::vector<KRsPlayerRecord> m_others;
  bool m_badNews = false;
  LobbyBytes m_beforeList;
  int m_listsAsked = 0;
  uint16_t m_silentDetails = 0;
  int m_silentDetailsAsked = 0;
};

// One player's lobby client on a free port, with its record, driven by the test's thread.
class TestLobbyClient
{
public:
  TestLobbyClient(const char* name, const char* userName, TestClock* clock) : sys(name, 0, 1, 0, 0)
  {
    sys.SetClock(clock->Clock());
    info.gameType = LOBBY_GAME_CASUAL;
    std::strcpy(info.loginProgramName, "ZorvikR3");
    std::strcpy(info.netProgramName, "ZorvikR3");
    info.loginVersion = 3.0f;
    info.serverIp = serverIp;
    info.userId = 30090;  // every account player has this id: the table id is the key
    std::snprintf(info.userName, sizeof(info.userName), "%s", userName);
    std::strcpy(info.countryCode, "GB");
    std::strcpy(info.extraInfo, "C");
    info.port = uint16_t(TestReservePorts(TestPortKind::Udp, 2));
    info.notifyOnPlayerJoined = info.notifyOnPlayerLeft = 1;
    MpSystemCallbacks callbacks;
    callbacks.incomingChat = [](const char* from, const char* text, void* user) {
      static_cast<TestLobbyClient*>(user)->chats.push_back({from, text});
    };
    callbacks.incomingChatData = this;
    callbacks.loggedInOrOut = [](char loggedOut, void* user) {
      static_cast<TestLobbyClient*>(user)->loggedInOrOut.push_back(loggedOut);
    };
    callbacks.loggedInOrOutData = this;
    sys.SetCallbacks(callbacks);
  }
  bool Setup()
  {
    _MpSystemUserInfo* record = &info;
    return sys.ControlSetup(record);
  }
  bool Login() { return Setup() && sys.login.ControlLoginUser(true); }
  // Ticks every 5 ms until done() or the real seconds have passed.
  bool TickUntil(const std::function<bool()>& done, double seconds = 20.0)
  {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done())
    {
      if (std::chrono::steady_clock::now() > end)
        return false;
      sys.Tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  const _MpSystemPlayerList* Find(const char* name)
  {
    for (int i = 0; i < sys.players.GetNumPlayersInList(); i++)
      if (!std::strcmp(sys.players.GetPlayer(i)->name, name))
        return sys.players.GetPlayer(i);
    return nullptr;
  }

  _MpSystemUserInfo info;
  char serverIp[16] = "";
  std::vector<int> loggedInOrOut;  // what the client told its owner: 0 logged in, 1 logged out (it goes after sys)
  MpSystem sys;
  std::vector<std::pair<std::string, std::string>> chats;
};
