// Internet reader threads and the synchronous reader against a loopback server.
#include "EngInternetThread.h"

#include "EngDebug.h"
#include "EngMain.h"
#include "EngMemory.h"
#include "TestHttpServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

// The path alone picks the server's behaviour, so a test chooses it through the URL it reads. A
// path not listed here gets the default-constructed reply.
TestHttpReply ReaderAnswer(const TestHttpRequest& r)
{
  TestHttpReply reply;
  if (r.path == "/page5000")
    reply.body = std::string(5000, 'p');
  else if (r.path == "/short")
    reply.body = "hello";
  else if (r.path == "/drip")
  {
    // 3000 bytes at 500 a step make six pieces, so the reader has to join a body that arrives in
    // parts. At 0.02 s a step this stays far inside the 5 s the test allows.
    reply.body = std::string(3000, 'd');
    reply.dripBytes = 500;
    reply.dripSeconds = 0.02;
  }
  else if (r.path == "/slow")
    reply.delaySeconds = 30;  // a read without its time-out would wait this long
  else if (r.path == "/never")
    reply.neverAnswer = true;
  else if (r.path == "/broken")
  {
    // The body breaks off 400 bytes into 1000. The test reads it with a limit of 5000, so the
    // error it expects comes from the cut and not from a full buffer.
    reply.body = std::string(1000, 'b');
    reply.cutAfterBytes = 400;
  }
  return reply;
}

// One server serves the whole suite, so its list of requests carries on from test to test. A test
// that looks at the list must pick out its own entry.
struct InternetFixture : testing::Test
{
  static void SetUpTestSuite()
  {
    EngMainGetTime();  // the clock starts here, not racing on a worker
    server = new TestHttpServer(ReaderAnswer);
  }
  static void TearDownTestSuite()
  {
    delete server;
    server = nullptr;
  }
  static TestHttpServer* server;
};
TestHttpServer* InternetFixture::server = nullptr;

// Polls as the scores screen does until the read leaves "in progress".
_EngInternetThreadReadResult WaitForResult(EngInternetThread& reader, double limit = 5.0)
{
  auto start = Clock::now();
  _EngInternetThreadReadResult status;
  // The time limit is looked at after a status of "in progress", so a finished read is returned
  // even if it came late. When the limit runs out, "in progress" itself is returned and the
  // caller's comparison fails instead of the test hanging.
  while ((status = reader.GetReadingStatus(0.005)) == ENG_INTERNET_READ_IN_PROGRESS && TestSecondsSince(start) < limit)
  {
  }
  return status;
}
}  // namespace

TEST_F(InternetFixture, ReadsIntoABoundedBuffer)
{
  struct Case
  {
    const char* path;
    // One byte of the limit is not available for data: 1000 against the 5000-byte page gives 999
    // characters, while 6000 gives all 5000.
    unsigned maxBytes;
    std::string expected;
  } cases[] = {{"/page5000", 1000, std::string(999, 'p')},
               {"/page5000", 6000, std::string(5000, 'p')},
               {"/short", 1000, "hello"},
               {"/drip", 10000, std::string(3000, 'd')}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.path);
    EngInternetThread reader("Reader", 1);
    ASSERT_TRUE(reader.StartReading(server->Url(c.path).c_str(), c.maxBytes, 5));
    ASSERT_EQ(WaitForResult(reader), ENG_INTERNET_READ_DONE);
    // The result stays readable after the worker's thread has ended.
    auto start = Clock::now();
    // "Done" can be reported a little before the worker has ended, so the thread gets up to 2 s to
    // go away before the check.
    while (reader.IsThreadRunning() && TestSecondsSince(start) < 2.0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(reader.IsThreadRunning());
    unsigned size = 0;
    // The caller owns the returned block and must release it with EngFree, as the end of the loop
    // does.
    char* data = reader.GetDataReadFreeWhenDone(&size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, c.expected.size());
    EXPECT_EQ(std::string(data, size), c.expected);
    EngFree(data, 0, "test");
  }
  // The last request recorded here is the one for /drip, the final case. The header is looked up
  // by its lower-case name.
  EXPECT_EQ(server->Requests().back().headers["cache-control"], "no-cache");
}

TEST_F(InternetFixture, TimeOutCancelAndErrors)
{
  // The same reader goes through every outcome below, which also shows that a new read can start
  // after a time-out, a cancel, a Destroy and an error.
  EngInternetThread reader("Reader", 1);
  auto start = Clock::now();
  ASSERT_TRUE(reader.StartReading(server->Url("/never").c_str(), 1000, 1));
  EXPECT_EQ(WaitForResult(reader), ENG_INTERNET_READ_TIMEOUT);
  double waited = TestSecondsSince(start);
  // The time-out is 1 s; the bound sits slightly lower to allow for small differences between
  // clocks.
  EXPECT_GE(waited, 0.95);
  EXPECT_LT(waited, 10.0);  // its own time-out, not the transfer's: generous for a loaded machine

  // A cancel during a read: cancelled at once, the thread gone long before the read's 30 s (in a
  // fraction of a second on an idle machine).
  ASSERT_TRUE(reader.StartReading(server->Url("/never").c_str(), 1000, 30));
  // Gives the worker time to get into the request, so that the cancel lands in the middle of a
  // read.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  start = Clock::now();
  EXPECT_TRUE(reader.CancelReading());
  // Asked with no waiting time and before the thread is known to have ended: the status must
  // change with the cancel itself.
  EXPECT_EQ(reader.GetReadingStatus(0), ENG_INTERNET_READ_CANCELLED);
  while (reader.IsThreadRunning() && TestSecondsSince(start) < 10.0)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_LT(TestSecondsSince(start), 5.0);
  // Starts at 5 so that the 0 expected below proves the size is written even when no data is
  // returned.
  unsigned size = 5;
  TestClearLog();
  EXPECT_EQ(reader.GetDataReadFreeWhenDone(&size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_TRUE(TestLogContains("Reading did not complete ok"));

  // Destroying a reader in the middle of a read is as quick.
  ASSERT_TRUE(reader.StartReading(server->Url("/never").c_str(), 1000, 30));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  start = Clock::now();
  reader.Destroy();
  EXPECT_LT(TestSecondsSince(start), 5.0);

  // Nothing listens on this port, so the connection itself fails, whereas /broken fails after part
  // of the body has come.
  std::string refused = "http://127.0.0.1:" + std::to_string(TestHttpServer::UnusedPort()) + "/";
  ASSERT_TRUE(reader.StartReading(refused.c_str(), 1000, 5));
  EXPECT_EQ(WaitForResult(reader), ENG_INTERNET_READ_ERROR);
  ASSERT_TRUE(reader.StartReading(server->Url("/broken").c_str(), 5000, 5));
  EXPECT_EQ(WaitForResult(reader), ENG_INTERNET_READ_ERROR);

  TestClearLog();
  EXPECT_FALSE(reader.StartReading("", 1000, 5));
  EXPECT_FALSE(reader.StartReading(server->Url("/short").c_str(), 0, 5));
  EXPECT_TRUE(TestLogContains("Parameters Error"));
  // Both refused starts leave the reader without a thread, and asking for a status then is an
  // error that gets logged.
  EXPECT_EQ(reader.GetReadingStatus(0), ENG_INTERNET_READ_ERROR);
  EXPECT_TRUE(TestLogContains("No thread."));
}

TEST_F(InternetFixture, SynchronousReads)
{
  // With 100 bytes, 99 go to the text and one to the terminator. Cutting the page counts as
  // success: the call returns true, leaves the error text empty and only logs a warning.
  char buffer[100];
  unsigned size = 0;
  char error[ENG_INTERNET_ERROR_TEXT_SIZE] = "";
  TestClearLog();
  ASSERT_TRUE(EngInternetConnectAndReadURL(server->Url("/page5000").c_str(), buffer, sizeof(buffer), &size, error,
                                           "Lookup", 5));
  EXPECT_EQ(size, 99u);
  EXPECT_EQ(std::string(buffer), std::string(99, 'p'));
  EXPECT_STREQ(error, "");
  EXPECT_TRUE(TestLogContains("Warning: Buffer too small to read all data."));

  // Both the error buffer and the caption may be null.
  ASSERT_TRUE(EngInternetConnectAndReadURL(server->Url("/short").c_str(), buffer, sizeof(buffer), &size, nullptr,
                                           nullptr, 5));
  EXPECT_STREQ(buffer, "hello");

  auto start = Clock::now();
  EXPECT_FALSE(EngInternetConnectAndReadURL(server->Url("/slow").c_str(), buffer, sizeof(buffer), &size, error,
                                            "Lookup", 1));
  EXPECT_LT(TestSecondsSince(start), 10.0);
  // rfind with position 0 matches only at the start, so this checks that the caption and " - "
  // come first, whatever message follows.
  EXPECT_EQ(std::string(error).rfind("Lookup - ", 0), 0u);

  std::string refused = "http://127.0.0.1:" + std::to_string(TestHttpServer::UnusedPort()) + "/";
  // With a null caption the message has no prefix, so the whole text can be compared.
  EXPECT_FALSE(EngInternetConnectAndReadURL(refused.c_str(), buffer, sizeof(buffer), &size, error, nullptr, 5));
  EXPECT_STREQ(error, "Problem connecting to internet site");
  EXPECT_FALSE(EngInternetConnectAndReadURL("", buffer, sizeof(buffer), &size, error, nullptr, 5));
  EXPECT_STREQ(error, "No URL specified");
  EXPECT_TRUE(EngInternetIsConnected());
}
