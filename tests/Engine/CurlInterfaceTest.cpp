// HTTP transfers against a loopback server: bounded answers, POST rules, time-outs, broken replies,
// files, uploads and an exit from another thread.
#include "CurlInterface.h"

#include "EngDebug.h"
#include "EngFile.h"
#include "EngLazyLibrary_PC.h"
#include "EngSettings.h"
#include "TestHttpServer.h"
#include "TestSpawn.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <cstdlib>
#include <map>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <string>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

// One server for the file: its answers are chosen by path.
TestHttpReply Answer(const TestHttpRequest& r)
{
  TestHttpReply reply;
  if (r.path == "/page5000")
    reply.body = std::string(5000, 'p');
  else if (r.path == "/newlines")
    reply.body = "\n\nabc";
  else if (r.path == "/echo")
    reply.body = r.method + " " + r.query + " " + r.body;
  else if (r.path == "/slow")
    reply.delaySeconds = 30;  // a transfer without its time-out would wait this long
  else if (r.path == "/never")
    reply.neverAnswer = true;
  else if (r.path == "/stall")
  {
    reply.body = std::string(1000, 's');
    reply.dripBytes = 10;
    reply.dripSeconds = 5;
  }
  else if (r.path == "/broken")
  {
    reply.body = std::string(1000, 'b');
    reply.cutAfterBytes = 400;
  }
  else if (r.path == "/upload")
    reply.body = "Y " + std::to_string(r.body.size());
  else if (r.path == "/upload99")
    reply.body = "Y 99";
  else if (r.path == "/uploadBad")
    reply.body = "Y 1oo";
  else if (r.path == "/file")
    reply.body = std::string(3000, 'f');
  else
  {
    reply.status = 404;
    reply.body = "not here";
  }
  return reply;
}

struct CurlFixture : testing::Test
{
  static void SetUpTestSuite() { server = new TestHttpServer(Answer); }
  static void TearDownTestSuite()
  {
    delete server;
    server = nullptr;
  }
  void SetUp() override
  {
    if (!CurlInterface_IsCurlSetup())
      CurlInterface_InitCurl();
  }
  static TestHttpServer* server;
};
TestHttpServer* CurlFixture::server = nullptr;
}  // namespace

TEST_F(CurlFixture, LongAnswerIsCutToMaxBytesLessOne)
{
  CurlInterface curl("Test", 1);
  ASSERT_TRUE(curl.DownloadFromUrl(server->Url("/page5000").c_str(), nullptr, 1000, 0, 5, nullptr));
  EXPECT_EQ(curl.GetDownloadedDataSize(), 999u);
  EXPECT_EQ(std::string(curl.GetDownloadedData()), std::string(999, 'p'));
  EXPECT_TRUE(TestLogContains("More data available to download is ignored."));

  ASSERT_TRUE(curl.DownloadFromUrl(server->Url("/page5000").c_str(), nullptr, 6000, 0, 5, nullptr));
  EXPECT_EQ(curl.GetDownloadedDataSize(), 5000u);
}

TEST_F(CurlFixture, LeadingNewlinesAreSkippedWithTheStripFlag)
{
  CurlInterface curl;
  ASSERT_TRUE(curl.DownloadFromUrl(server->Url("/newlines").c_str(), nullptr, 100, 1, 5, nullptr));
  EXPECT_STREQ(curl.GetDownloadedData(), "abc");
  EXPECT_EQ(curl.GetDownloadedDataSize(), 3u);
  ASSERT_TRUE(curl.DownloadFromUrl(server->Url("/newlines").c_str(), nullptr, 100, 0, 5, nullptr));
  EXPECT_EQ(curl.GetDownloadedDataSize(), 5u);
}

TEST_F(CurlFixture, PostOnlyWithDataAndSize)
{
  CurlInterface curl;
  const char body[] = "payload";
  struct Case
  {
    const void* data;
    unsigned size;
    const char* expected;
  } cases[] = {{body, 7, "POST q=1 payload"}, {body, 0, "GET q=1 "}, {nullptr, 7, "GET q=1 "}};
  for (const Case& c : cases)
  {
    ASSERT_TRUE(curl.DownloadFromUrlWithPost(server->Url("/echo").c_str(), "q=1", 100, c.data, c.size, 0, 5, nullptr));
    EXPECT_STREQ(curl.GetDownloadedData(), c.expected);
  }
}

TEST_F(CurlFixture, FailuresReportAndDiscard)
{
  CurlInterface curl("Fail");
  std::string refused = "http://127.0.0.1:" + std::to_string(TestHttpServer::UnusedPort()) + "/";
  TestClearLog();
  EXPECT_FALSE(curl.DownloadFromUrl(refused.c_str(), nullptr, 100, 0, 5, nullptr));
  EXPECT_TRUE(TestLogContains("Could not connect."));
  EXPECT_EQ(curl.GetDownloadedData(), nullptr);
  EXPECT_TRUE(TestLogContains("No Data"));

  // A reply cut short of its announced length is a failure, and its part is dropped.
  TestClearLog();
  EXPECT_FALSE(curl.DownloadFromUrl(server->Url("/broken").c_str(), nullptr, 5000, 0, 5, nullptr));
  EXPECT_TRUE(TestLogContains("Problem ( from: 10  error: 18"));
  EXPECT_EQ(curl.GetDownloadedDataSize(), 0u);

  // Only web addresses are fetched.
  EXPECT_FALSE(curl.DownloadFromUrl("file:///etc/hostname", nullptr, 100, 0, 5, nullptr));
  EXPECT_EQ(curl.GetLastResultCode(), 1);  // unsupported protocol

  EXPECT_FALSE(curl.DownloadFromUrl("", nullptr, 100, 0, 5, nullptr));
  EXPECT_FALSE(curl.DownloadFromUrl(server->Url("/echo").c_str(), nullptr, 0, 0, 5, nullptr));
  EXPECT_TRUE(TestLogContains("Parameters error."));
}

TEST_F(CurlFixture, TimeOutsEndSilentAndStalledAnswers)
{
  CurlInterface curl;
  for (const char* path : {"/slow", "/stall"})
  {
    SCOPED_TRACE(path);
    auto start = Clock::now();
    EXPECT_FALSE(curl.DownloadFromUrl(server->Url(path).c_str(), nullptr, 5000, 0, 1, nullptr));
    double waited = TestSecondsSince(start);
    EXPECT_GE(waited, 0.9);
    EXPECT_LT(waited, 10.0);  // the answers take 30 s and more
    EXPECT_EQ(curl.GetLastResultCode(), 28);  // libcurl's time-out
  }
}

TEST_F(CurlFixture, ExitFromAnotherThreadEndsTheTransferSafely)
{
  for (const char* path : {"/never", "/stall"})
  {
    SCOPED_TRACE(path);
    CurlInterface curl("Exiter");
    std::atomic<int> result{-1};
    char exited = 0;
    auto start = Clock::now();
    std::thread worker([&] { result = curl.DownloadFromUrl(server->Url(path).c_str(), nullptr, 5000, 0, 30, &exited); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(curl.ExitWithWait());
    worker.join();
    EXPECT_LT(TestSecondsSince(start), 10.0);  // not the transfer's 30 s time-out
    EXPECT_EQ(result, 0);
    EXPECT_EQ(exited, 1);
    EXPECT_EQ(curl.GetDownloadedData(), nullptr);
  }
}

TEST_F(CurlFixture, DownloadToFile)
{
  std::string dir = TestMakeTempDir("curl_file");
  std::string path = dir + "/download.bin";
  TestWriteFile(path, "old content");
  CurlInterface curl;
  ASSERT_TRUE(curl.DownloadFromUrlToFile(server->Url("/file").c_str(), nullptr, 0, 0, path.c_str(), 5, nullptr));
  EXPECT_EQ(TestReadFile(path), std::string(3000, 'f'));

  // A broken transfer leaves no file (and no half file) behind.
  TestClearLog();
  EXPECT_FALSE(curl.DownloadFromUrlToFile(server->Url("/broken").c_str(), nullptr, 0, 0, path.c_str(), 5, nullptr));
  EXPECT_FALSE(EngFileExists(path.c_str(), 0));

  // Every transfer starts libcurl itself (the program does not start it before it is needed). Its end
  // belongs to the program, not to the object: a transfer of another object may still be running when
  // this one goes.
  CurlInterface_CleanupCurl();
  ASSERT_TRUE(curl.DownloadFromUrlToFile(server->Url("/file").c_str(), nullptr, 0, 0, path.c_str(), 5, nullptr));
  EXPECT_TRUE(CurlInterface_IsCurlSetup());
  CurlInterface_CleanupCurl();
  {
    CurlInterface own;
    EXPECT_TRUE(own.DownloadFromUrl(server->Url("/echo").c_str(), nullptr, 100, 0, 5, nullptr));
    EXPECT_TRUE(CurlInterface_IsCurlSetup());
  }
  EXPECT_TRUE(CurlInterface_IsCurlSetup());
  EXPECT_TRUE(curl.DownloadFromUrl(server->Url("/echo").c_str(), nullptr, 100, 0, 5, nullptr));
}

TEST_F(CurlFixture, UploadsCheckTheConfirmedCount)
{
  std::string data(100, 'u');
  CurlInterface curl("Up", 1);
  EXPECT_TRUE(curl.UploadToUrl(server->Url("/upload").c_str(), data.data(), 100, 5, nullptr));
  EXPECT_FLOAT_EQ(curl.GetUploadProgress(), 100.0f);
  std::vector<TestHttpRequest> requests = server->Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().headers["content-type"], "text/xml");
  EXPECT_EQ(requests.back().body, data);

  TestClearLog();
  EXPECT_FALSE(curl.UploadToUrl(server->Url("/upload99").c_str(), data.data(), 100, 5, nullptr));
  EXPECT_TRUE(TestLogContains("Uploaded 99 not 100."));
  EXPECT_FALSE(curl.UploadToUrl(server->Url("/uploadBad").c_str(), data.data(), 100, 5, nullptr));
  EXPECT_TRUE(TestLogContains("Problem: [Y 1oo]."));
  EXPECT_FALSE(curl.UploadToUrl(server->Url("/missing").c_str(), data.data(), 100, 5, nullptr));
  EXPECT_TRUE(TestLogContains("Problem: [not here]."));

  // The response time-out bounds an upload whose server never answers.
  auto start = Clock::now();
  EXPECT_FALSE(curl.UploadToUrl(server->Url("/never").c_str(), data.data(), 100, 1, nullptr));
  EXPECT_LT(TestSecondsSince(start), 10.0);  // the server never answers
  EXPECT_EQ(curl.GetLastResultCode(), 28);

  EXPECT_FALSE(curl.UploadToUrl(server->Url("/upload").c_str(), nullptr, 100, 5, nullptr));
}

namespace
{
// A TLS server on loopback: openssl's own s_server with a certificate the test makes, serving the
// files of its folder as whole HTTP answers. Stopped (by its process id) when the object goes.
class TestTlsServer
{
public:
  explicit TestTlsServer(const std::map<std::string, std::string>& files)
  {
    dir = TestMakeTempDir("tls");
    for (const auto& [name, answer] : files)
      TestWriteFile(dir + "/" + name, answer);
    const std::string make = "cd '" + dir +
                             "' && openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 1 "
                             "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1";
    if (system(make.c_str()) != 0)
      return;
    port = TestHttpServer::UnusedPort();
    // -HTTP serves the files of the folder it runs in.
    TestSpawnOptions how;
    how.folder = dir;
    pid = TestSpawn({"openssl", "s_server", "-quiet", "-accept", "127.0.0.1:" + std::to_string(port), "-cert",
                     "cert.pem", "-key", "key.pem", "-HTTP"},
                    how);
    // Ready once it takes connections.
    for (int i = 0; i < 500 && !ready; ++i)
    {
      int s = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a = {};
      a.sin_family = AF_INET;
      a.sin_port = htons(uint16_t(port));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ready = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
      close(s);
      if (!ready)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~TestTlsServer()
  {
    if (pid > 0)
    {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port) + path; }
  std::string CertificateFile() const { return dir + "/cert.pem"; }
  bool ready = false;

private:
  std::string dir;
  int port = 0;
  pid_t pid = -1;
};
}  // namespace

// Certificates are checked: a server whose certificate the trusted authorities vouch for is reached,
// one they do not is refused, and an https address is never redirected to clear text.
TEST_F(CurlFixture, HttpsTrustsOnlyVerifiedServersAndStaysEncrypted)
{
  const std::string plain = server->Url("/page5000");
  TestTlsServer tls({{"ok", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 7\r\n\r\nsecured"},
                     {"down", "HTTP/1.0 302 Found\r\nLocation: " + plain + "\r\nContent-Length: 0\r\n\r\n"},
                     {"up", "HTTP/1.0 302 Found\r\nLocation: /ok\r\nContent-Length: 0\r\n\r\n"}});
  ASSERT_TRUE(tls.ready);
  CurlInterface curl("Tls");

  // Not trusted: the system's authorities know nothing of the test's certificate.
  EngSettingsSet(ENG_SETTING_CERTIFICATE_FILE, nullptr);
  EXPECT_FALSE(curl.DownloadFromUrl(tls.Url("/ok").c_str(), nullptr, 100, 0, 5, nullptr));
  EXPECT_EQ(curl.GetDownloadedData(), nullptr);

  // Trusted through the certificate file setting.
  EngSettingsSet(ENG_SETTING_CERTIFICATE_FILE, tls.CertificateFile().c_str());
  ASSERT_TRUE(curl.DownloadFromUrl(tls.Url("/ok").c_str(), nullptr, 100, 0, 5, nullptr));
  EXPECT_STREQ(curl.GetDownloadedData(), "secured");
  ASSERT_TRUE(curl.DownloadFromUrl(tls.Url("/up").c_str(), nullptr, 100, 0, 5, nullptr));
  EXPECT_STREQ(curl.GetDownloadedData(), "secured");
  EXPECT_FALSE(curl.DownloadFromUrl(tls.Url("/down").c_str(), nullptr, 6000, 0, 5, nullptr));
  EXPECT_EQ(curl.GetDownloadedDataSize(), 0u);
  EngSettingsSet(ENG_SETTING_CERTIFICATE_FILE, nullptr);
}

#if defined(ZORVIK_LAZY_LIBRARIES)
TEST(CurlInterfaceLibrary, AMissingLibcurlFailsTransfersWithALogLine)
{
  // A process of its own: libcurl is then not loaded yet, and is looked for under a name that is missing.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
    {
      g_engLazyCurl.file = "libcurl-missing.so.4";
      bool failed;
      {
        CurlInterface curl;
        failed = !curl.DownloadFromUrl("http://127.0.0.1:9/", nullptr, 100, 0, 1, nullptr) &&
                 !CurlInterface_CallCurlEasyInit();
      }
      bool logged = TestLogContains("libcurl could not be loaded") && TestLogContains("libcurl-missing.so.4");
      std::error_code ec;
      std::filesystem::remove_all(TestTempRoot(), ec);
      _exit(failed && logged && !CurlInterface_IsCurlSetup() ? 0 : 1);
    },
    testing::ExitedWithCode(0), "");
}
#endif
