// A busy web service as the game meets it: the real service (its HTTP transport and its answers) on
// loopback, its queue of password checks shrunk by its options to one place and its one password worker
// held, so that the game's sign-in or registration is answered "X NODB" until the worker is let go.
#include "AccountWeb.h"

#include "CurlInterface.h"
#include "EngCompression.h"
#include "EngMemory.h"
#include "EngSettings.h"
#include "TestSupport.h"
#include "WebHttpServer.h"
#include "WebSender.h"
#include "WebService.h"
#include "WebServiceCore.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The service with three workers, one of which may check passwords, and one place in the password queue.
// A sign-in of the account "Crowd" from 127.0.0.2 is held in the password worker's hands (as a slow hash
// would hold it) until Release; one from 127.0.0.3 then waits in the queue. Everyone else's password
// request is refused busy meanwhile. The game's own (from 127.0.0.1) are counted as they arrive whole.
class BusyWebService
{
public:
  BusyWebService()
  {
    WebServiceOptions options;
    options.passwordPasses = 1;  // the least cost Argon2id takes: the hold, not the hash, is the wait here
    options.passwordMemoryBytes = 8192;
    m_core = std::make_unique<WebServiceCore>(OpenWebStore(":memory:", ""), options);
    m_core->AddAccount("Bob", "s3cret!", "bob@example.com", "DE", 1);
    m_core->AddAccount("Crowd", "s3cret!", "crowd@example.com", "DE", 1);
    WebHttpOptions http;
    http.address = "127.0.0.1";
    http.port = 0;
    http.workers = 3;
    http.passwordQueue = 1;
    http.costly = [this](const WebRequest& request) {
      bool costly = WebRequestHashes(request);
      if (costly && request.remoteAddress == "127.0.0.1")
        m_gameAsked++;
      // Asked under the queue's lock, just before the request takes its place there.
      if (costly && request.remoteAddress == "127.0.0.3")
        m_crowdQueued = true;
      return costly;
    };
    auto handle = [this](const WebRequest& request) {
      if (request.remoteAddress == "127.0.0.2")
      {
        std::unique_lock<std::mutex> hold(m_lock);
        m_held = true;
        m_wake.notify_all();
        m_wake.wait(hold, [this] { return m_released; });
      }
      return m_core->Handle(request);
    };
    auto log = [this](const std::string& line) {
      if (line.find("answered busy") == std::string::npos)
        return;
      std::lock_guard<std::mutex> hold(m_lock);
      m_released = m_released || m_releaseAtBusy;
      m_wake.notify_all();
    };
    m_server = std::make_unique<WebHttpServer>(http, handle, log);
    std::string why;
    EXPECT_TRUE(m_server->Start(&why)) << why;
    m_hadAddress = EngSettingsHasKey(ENG_SETTING_WEB_SERVICE);
    m_oldAddress = EngSettingsGetString(ENG_SETTING_WEB_SERVICE, "");
    m_hadTimeout = EngSettingsHasKey(WEB_SETTING_TIMEOUT);
    m_oldTimeout = EngSettingsGetString(WEB_SETTING_TIMEOUT, "");
    EngSettingsSet(ENG_SETTING_WEB_SERVICE, ("http://127.0.0.1:" + std::to_string(m_server->Port())).c_str());
    EngSettingsSet(WEB_SETTING_TIMEOUT, "10");
  }
  ~BusyWebService()
  {
    Release();
    for (std::thread& t : m_crowd)
      t.join();
    m_server.reset();
    EngSettingsSet(ENG_SETTING_WEB_SERVICE, m_hadAddress ? m_oldAddress.c_str() : nullptr);
    EngSettingsSet(WEB_SETTING_TIMEOUT, m_hadTimeout ? m_oldTimeout.c_str() : nullptr);
  }

  // Fills the password worker and the queue; releaseAtBusy lets the worker go at the first busy answer.
  void Fill(bool releaseAtBusy)
  {
    m_releaseAtBusy = releaseAtBusy;
    m_crowd.emplace_back([this] { m_crowdAnswers[0] = CrowdSignIn("127.0.0.2"); });
    {
      std::unique_lock<std::mutex> hold(m_lock);
      ASSERT_TRUE(m_wake.wait_for(hold, std::chrono::seconds(20), [this] { return m_held; }));
    }
    m_crowd.emplace_back([this] { m_crowdAnswers[1] = CrowdSignIn("127.0.0.3"); });
    for (int i = 0; i < 2000 && !m_crowdQueued; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(m_crowdQueued);
  }
  void Release()
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_released = true;
    m_wake.notify_all();
  }
  int GameAsked() const { return m_gameAsked.load(); }
  std::string CrowdAnswer(int i)
  {
    for (std::thread& t : m_crowd)
      t.join();
    m_crowd.clear();
    return m_crowdAnswers[i];
  }

private:
  // A sign-in of "Crowd" from the loopback address from; the answer's body.
  std::string CrowdSignIn(const std::string& from)
  {
    char* name = EngZlibGetBase64StringForString("Crowd");
    char* proof = Account_GetPasswordHashFromPassword("s3cret!");
    std::string body = std::string("ac=2&un=") + name + "&ph=" + proof;
    EngFree(name, 0, "test");
    EngFree(proof, 0, "test");
    std::string request = std::string("POST ") + WebServiceScript(WEB_SCRIPT_ACCOUNTS).path +
                          " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: "
                          "application/x-www-form-urlencoded\r\nContent-Length: " +
                          std::to_string(body.size()) + "\r\n\r\n" + body;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    timeval patience{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &addr.sin_addr);
    std::string answer;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
    {
      addr.sin_port = htons(uint16_t(m_server->Port()));
      addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
      {
        send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[4096];
        for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
          answer.append(buffer, size_t(n));
      }
    }
    close(fd);
    size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? "" : answer.substr(end + 4);
  }

  std::unique_ptr<WebServiceCore> m_core;
  std::unique_ptr<WebHttpServer> m_server;
  std::mutex m_lock;
  std::condition_variable m_wake;
  bool m_held = false, m_released = false, m_releaseAtBusy = false;
  std::atomic<int> m_gameAsked{0};
  std::atomic<bool> m_crowdQueued{false};
  std::vector<std::thread> m_crowd;
  std::string m_crowdAnswers[2];
  std::string m_oldAddress, m_oldTimeout;
  bool m_hadAddress = false, m_hadTimeout = false;
};

struct AccountBusyTest : testing::Test
{
  static void SetUpTestSuite() { CurlInterface_InitCurl(); }
  void SetUp() override
  {
    Account_EndSession(nullptr);
    Account_ClearLastProblem();
  }
  void TearDown() override { Account_EndSession(nullptr); }
};

// The queue frees while the game waits to ask again: the sign-in goes through on a later attempt, and
// the crowd's two are answered too.
TEST_F(AccountBusyTest, ASignInRefusedBusyIsAskedAgainAndGoesThrough)
{
  BusyWebService service;
  service.Fill(true);
  int status = -1;
  EXPECT_EQ(Account_CheckUserAndPassword(nullptr, "Bob", "s3cret!", &status, 0), 1) << Account_GetLastProblem();
  EXPECT_EQ(status, 1);
  EXPECT_GE(service.GameAsked(), 2);  // refused busy at least once, then taken
  EXPECT_EQ(Account_GetSessionToken("Bob").size(), ACCOUNT_TOKEN_LENGTH);
  EXPECT_EQ(service.CrowdAnswer(0).compare(0, 4, "Y 1 "), 0);
  EXPECT_EQ(service.CrowdAnswer(1).compare(0, 4, "Y 1 "), 0);
}

// The queue stays full: a registration (and a sign-in) is asked a bounded number of times, then the
// player reads the one busy text; nothing was made.
TEST_F(AccountBusyTest, AServiceBusyThroughoutIsAskedAFewTimesThenToldBusy)
{
  BusyWebService service;
  service.Fill(false);
  char inUse = 0;
  EXPECT_EQ(Account_RegisterNewUser(ACCOUNT_TYPE_OWN, "Cat", "s3cret!", nullptr, nullptr, "cat@example.com", "GB", &inUse,
                                    nullptr, 0),
            0);
  EXPECT_STREQ(Account_GetLastProblem(), ACCOUNT_TEXT_SERVER_BUSY);
  EXPECT_EQ(service.GameAsked(), 4);
  Account_ClearLastProblem();
  EXPECT_EQ(Account_CheckUserAndPassword(nullptr, "Bob", "s3cret!", nullptr, 0), 0);
  EXPECT_STREQ(Account_GetLastProblem(), ACCOUNT_TEXT_SERVER_BUSY);
  EXPECT_EQ(service.GameAsked(), 8);
  EXPECT_TRUE(Account_GetSessionToken("Bob").empty());
  service.Release();
  EXPECT_EQ(service.CrowdAnswer(1).compare(0, 4, "Y 1 "), 0);  // the one that waited is answered
}
}  // namespace
