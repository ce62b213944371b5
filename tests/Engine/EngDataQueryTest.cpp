// Data queries against a loopback web service that answers with payloads made by our own encoder.
#include "EngDataQuery.h"

#include "CurlInterface.h"
#include "EngCompression.h"
#include "EngDebug.h"
#include "EngMemory.h"
#include "TestHttpServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Each test sends a query over HTTP to a local server whose handler picks the answer by request
// path, so the path names the scenario. Good answers are JSON text packed by the engine's own
// encoder behind a status letter, and the tests check the parsed rows, columns and result code.
// Bad answers must give a null result and a matching log line. All tests share one server and one
// key, so they look at the last recorded request only.
const char* kQueryKey = "VTZ_DOMBLERS_64";

// "Y " and the payload of a JSON text (its terminating zero included, as the game sends them).
std::string PayloadAnswer(const std::string& jsonText)
{
  // The length is one more than the string's size, so the terminating zero travels inside the
  // payload and the decoded block can be read as a C string.
  char* text = EngZlibEncryptCompressAndEncodeToBase64Data(kQueryKey, jsonText.c_str(), unsigned(jsonText.size()) + 1, 0,
                                                           0, nullptr);
  // The newline in front makes these answers also check that white space before the status letter
  // is accepted.
  std::string s = std::string("\nY ") + text;
  EngFree(text, 0, "test");
  return s;
}

// An unlisted path falls through to a default reply. The "/nothing" case relies on this to get its
// "No data." line.
TestHttpReply QueryAnswer(const TestHttpRequest& r)
{
  TestHttpReply reply;
  if (r.path == "/table")
    reply.body = PayloadAnswer(R"({"rc": 0, "num_cols": 2, "rows": [{"_0": "a", "_1": "b"}, {"_0": "Ren\u00e9", "_1": "d"}]})");
  else if (r.path == "/refused")
    reply.body = "X refused by the service";
  else if (r.path == "/odd")
    reply.body = "Xrefused";
  else if (r.path == "/rcOnly")
    reply.body = PayloadAnswer(R"({"rc": 7})");
  else if (r.path == "/missingCell")
    reply.body = PayloadAnswer(R"({"rc": 1, "num_cols": 2, "rows": [{"_0": "only"}]})");
  else if (r.path == "/hugeCols")
    reply.body = PayloadAnswer(R"({"rc": 1, "num_cols": 4294967295, "rows": [{"_0": "x"}]})");
  else if (r.path == "/negativeRc")
    reply.body = PayloadAnswer(R"({"rc": -1})");
  else if (r.path == "/numberCell")
    reply.body = PayloadAnswer(R"({"rc": 1, "num_cols": 1, "rows": [{"_0": 5}]})");
  else if (r.path == "/rowNotObject")
    reply.body = PayloadAnswer(R"({"rc": 1, "num_cols": 1, "rows": [3]})");
  else if (r.path == "/notJson")
    reply.body = PayloadAnswer("not json");
  else if (r.path == "/garbage")
    reply.body = "Y QUJDREVGR0g_";
  else if (r.path == "/echoJson")
  {
    // The service's side: decode the posted payload with the key and answer with what it held.
    unsigned length = 0;
    // The encoder's inverse: a null result becomes an empty text here, so a failed decode shows up
    // as a wrong cell and not as a crash in the server's handler.
    char* decoded = EngZlibDecodeDataFromBase64UncompressItAndDecrpytIt(kQueryKey, r.body.c_str(), &length);
    std::string text = decoded ? std::string(decoded) : "";
    EngFree(decoded, 0, "test");
    // dump() turns the text into a quoted JSON string with its inner quotes escaped. Without that
    // the cell would be an object, and the parser is expected to refuse cells that are not
    // strings, as "/numberCell" shows.
    reply.body = PayloadAnswer(R"({"rc": 0, "num_cols": 1, "rows": [{"_0": )" + json::Object(text).dump() + "}]}");
  }
  return reply;
}

struct DataQueryFixture : testing::Test
{
  static void SetUpTestSuite()
  {
    // Curl is set up once for the suite, ahead of any query.
    CurlInterface_InitCurl();
    server = new TestHttpServer(QueryAnswer);
  }
  static void TearDownTestSuite()
  {
    delete server;
    server = nullptr;
  }
  static TestHttpServer* server;
};
TestHttpServer* DataQueryFixture::server = nullptr;
}  // namespace

TEST_F(DataQueryFixture, TablesParseIntoCells)
{
  _DataQueryResult* r = DataDoQueryURL(server->Url("/table").c_str(), "a=1", kQueryKey, 0, 0);
  ASSERT_NE(r, nullptr);
  // The result code is independent of the row count: here it is 0 while two rows arrive, so
  // numRows must come from the "rows" array.
  EXPECT_EQ(r->rc, 0u);
  ASSERT_EQ(r->numRows, 2u);
  ASSERT_EQ(r->numCols, 2u);
  EXPECT_STREQ(r->rows[0][0], "a");
  EXPECT_STREQ(r->rows[0][1], "b");
  EXPECT_STREQ(r->rows[1][0], "Ren\xE9");  // narrow text
  DataFreeQueryResult(r);
  EXPECT_EQ(server->Requests().back().query, "a=1");

  r = DataDoQueryURL(server->Url("/rcOnly").c_str(), nullptr, kQueryKey, 1, 0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->rc, 7u);
  EXPECT_EQ(r->numRows, 0u);
  // An answer with only a code is still a valid result, but its rows pointer is null, so callers
  // must look at numRows before indexing.
  EXPECT_EQ(r->rows, nullptr);
  DataFreeQueryResult(r);

  TestClearLog();
  r = DataDoQueryURL(server->Url("/missingCell").c_str(), nullptr, kQueryKey, 0, 0);
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->rows[0][0], "only");
  // A missing cell is a null pointer, not an empty string, and the rest of the row survives.
  EXPECT_EQ(r->rows[0][1], nullptr);
  EXPECT_TRUE(TestLogContains("No data for [0,1]"));
  DataFreeQueryResult(r);
  DataFreeQueryResult(nullptr);
}

TEST_F(DataQueryFixture, MalformedAnswersAreRefused)
{
  struct Case
  {
    const char* path;
    const char* line;
  } cases[] = {
    {"/refused", "refused by the service"},
    {"/odd", "Unexpected result: [Xrefused]"},
    {"/hugeCols", "Bad data (size)."},
    {"/negativeRc", "Bad data (rc)."},
    {"/numberCell", "Internal error"},
    {"/rowNotObject", "json::Exception <"},
    {"/notJson", "json::Exception <"},
    {"/garbage", "Could not inflate data."},
    {"/nothing", "No data."},
  };
  // 4294967295 columns is the largest 32-bit unsigned value, where a size computed in 32 bits
  // would wrap; the answer must be refused on its size instead.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.path);
    TestClearLog();
    EXPECT_EQ(DataDoQueryURL(server->Url(c.path).c_str(), nullptr, kQueryKey, 0, 0), nullptr);
    EXPECT_TRUE(TestLogContains(c.line));
  }
  // The wrong key makes the payload unreadable.
  EXPECT_EQ(DataDoQueryURL(server->Url("/table").c_str(), nullptr, "WRONG_KEY_99", 0, 0), nullptr);
  TestClearLog();
  EXPECT_EQ(DataDoQueryURL("", nullptr, kQueryKey, 0, 0), nullptr);
  EXPECT_EQ(DataDoQueryURL(server->Url("/table").c_str(), nullptr, "", 0, 0), nullptr);
  EXPECT_TRUE(TestLogContains("Bad parameters."));
}

TEST_F(DataQueryFixture, JsonObjectsArePostedAsPayloads)
{
  json::Object request;
  EngJsonAddStringToObject(request, "user", "someone");
  EngJsonAddInt32ToObject(request, "game", 3);
  _DataQueryResult* r = DataQueryURLWithJsonObject(server->Url("/echoJson").c_str(), &request, kQueryKey, 0);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->numRows, 1u);
  // The members keep the order in which they were added, and the text has no spaces.
  EXPECT_STREQ(r->rows[0][0], R"({"user":"someone","game":3})");
  EXPECT_EQ(server->Requests().back().method, "POST");
  DataFreeQueryResult(r);

  r = DataQueryURLWithJsonObject(server->Url("/rcOnly").c_str(), nullptr, kQueryKey, 0);
  ASSERT_NE(r, nullptr);
  // Without an object there is nothing to post, so the same function falls back to GET.
  EXPECT_EQ(server->Requests().back().method, "GET");
  DataFreeQueryResult(r);
}
