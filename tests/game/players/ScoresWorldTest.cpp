// The world list against the tests' web service on 127.0.0.1: the request, the replies, the cache and
// its freshness, and slow or cut replies that fail cleanly while the caller keeps polling.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "EngDate.h"
#include "EngFile.h"
#include "EngInternetThread.h"
#include "EngMain.h"
#include "EngPrefFolder.h"
#include "Scores.h"
#include "TestSupport.h"
#include "TestWebService.h"

namespace
{
const char* const kPath = "/cgi-bin/common/scores/Scores.fcgi";

// Polls like a screen's tick until the download ends; the loop itself never blocks.
int PollUntilDone(ScoresMain& list, int* result, const char** message, double seconds = 10)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;)
  {
    const int finished = list.IsUpdateFinished(result, message);
    if (finished != 0 || std::chrono::steady_clock::now() > end)
      return finished;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

struct WorldList : ::testing::Test
{
  void SetUp() override
  {
    PrefFolderSetFolderName("ScoresTests");
    EngMainTime = 1000.0;
    std::lock_guard<std::mutex> lock(mutex);
    reply = "Y \n9000 0 0 0 12 Al GB ab 2024-03-05 W\n8000 0 0 0 13 Bo FR cd 2024-03-06 W\n";
    service.AddRoute(kPath, [this](const TestHttpRequest& req) {
      std::lock_guard<std::mutex> lock(mutex);
      queries.push_back(req.query);
      TestHttpReply r;
      r.body = reply;
      return r;
    });
    // A fresh set per test keeps the cache files apart.
    static unsigned nextSet = 500;
    set = nextSet++;
    ASSERT_TRUE(list.Setup(SCORES_PROGRAM_ZORVIK, 300, 100, set, SCORES_RANGE_MONTH, nullptr, 1, 60));
  }
  void SetReplyText(const std::string& text)
  {
    std::lock_guard<std::mutex> lock(mutex);
    reply = text;
  }
  std::string CachePath()
  {
    char buf[512];
    ScoresMain_GetFileName(SCORES_PROGRAM_ZORVIK, set, SCORES_RANGE_MONTH, buf, sizeof buf);
    return buf;
  }

  TestWebService service;
  std::mutex mutex;
  std::string reply;
  std::vector<std::string> queries;
  unsigned set = 0;
  ScoresMain list;
};
}  // namespace

TEST_F(WorldList, DownloadsParsesAndCaches)
{
  // The first look only schedules; the next one, once due, downloads.
  EXPECT_EQ(list.UpdateIfNeeded(0), 0);
  EngMainTime += 0.3;
  EXPECT_EQ(list.UpdateIfNeeded(0), 1);
  EXPECT_EQ(list.UpdateIfNeeded(0), 1);  // already running
  int result = 0;
  ASSERT_EQ(PollUntilDone(list, &result, nullptr), 1);
  EXPECT_EQ(result, 2);
  ASSERT_EQ(list.GetNumScores(), 2);
  EXPECT_EQ(list.GetScore(1)->v1, 8000);
  EXPECT_EQ(list.GetScore(2), nullptr);
  ASSERT_EQ(queries.size(), 1u);
  EXPECT_EQ(queries[0], "zz=1&gv=300&pr=41&st=" + std::to_string(set) + "&ra=2&sp=1&ep=99");

  // The cache: version, the download time, the count, the records.
  const std::string bytes = TestReadFile(CachePath());
  ASSERT_EQ(bytes.size(), 22u + 2u * 88u);
  int count;
  std::memcpy(&count, bytes.data() + 18, 4);
  EXPECT_EQ(count, 2);

  // A second list of the same set and period takes the fresh cache without a download.
  ScoresMain again;
  ASSERT_TRUE(again.Setup(SCORES_PROGRAM_ZORVIK, 300, 100, set, SCORES_RANGE_MONTH, nullptr, 1, 60));
  EXPECT_EQ(again.UpdateIfNeeded(1), 2);
  EXPECT_EQ(again.GetNumScores(), 2);
  EXPECT_EQ(queries.size(), 1u);
}

TEST_F(WorldList, CacheFreshness)
{
  // A cache exactly as old as the refresh time loads once and is then thrown away; one minute older
  // starts a download at once.
  const auto writeCache = [&](int minutesOld) {
    _ScoresScore s;
    std::memset(&s, 0, sizeof s);
    s.v1 = 77;
    s.userId = 3;
    std::strcpy(s.name, "Cy");
    s.date = {2024, 3, 5};
    s.platform = 'W';
    _EngMiscDateAndTime when;
    std::memset(&when, 0, sizeof when);
    EngMiscGetCurrentDateAndTime(&when);
    // Step back whole minutes through midnight as needed.
    int minutes = when.hour * 60 + when.minute - minutesOld;
    while (minutes < 0)
    {
      EngMiscGetPreviousDay(&when.date);
      minutes += 1440;
    }
    when.hour = minutes / 60;
    when.minute = char(minutes % 60);
    std::string bytes(22, '\0');
    const unsigned short version = 300;
    const int count = 1;
    std::memcpy(&bytes[0], &version, 2);
    std::memcpy(&bytes[2], &when, 16);
    std::memcpy(&bytes[18], &count, 4);
    bytes.append(reinterpret_cast<const char*>(&s), sizeof s);
    TestWriteFile(CachePath(), bytes);
  };
  writeCache(60);
  EXPECT_EQ(list.UpdateIfNeeded(1), 2);
  EXPECT_EQ(list.GetNumScores(), 1);
  EXPECT_FALSE(EngFilePathExists(CachePath().c_str()));
  EXPECT_TRUE(queries.empty());

  writeCache(61);
  EXPECT_EQ(list.UpdateIfNeeded(1), 1);
  int result = 0;
  EXPECT_EQ(PollUntilDone(list, &result, nullptr), 1);

  // A damaged cache (count beyond its bytes) is not trusted.
  writeCache(0);
  std::string bytes = TestReadFile(CachePath());
  bytes.resize(60);
  TestWriteFile(CachePath(), bytes);
  EXPECT_EQ(list.UpdateIfNeeded(1), 1);
  EXPECT_EQ(PollUntilDone(list, &result, nullptr), 1);
}

TEST_F(WorldList, RepliesOtherThanAList)
{
  ASSERT_EQ(list.UpdateIfNeeded(1), 1);
  ASSERT_EQ(PollUntilDone(list, nullptr, nullptr), 1);
  ASSERT_EQ(list.GetNumScores(), 2);
  const struct
  {
    const char* reply;
    int finished, result;
    const char* message;
    const char* log;
  } cases[] = {
      {" M Servers down tonight", -1, 2, "Servers down tonight", "Main scores message received"},
      {" X NOPE", -1, SCORES_READ_BAD_REPLY, nullptr, "Error received: < X NOPE>"},
      {" V 300 301 0", -1, SCORES_READ_NEWER_GAME, nullptr, nullptr},
      {" V 299 301 0", -1, SCORES_READ_BAD_REPLY, nullptr, "Version problem"},
      {"<html>oops</html>", -1, SCORES_READ_BAD_REPLY, nullptr, "Invalid data received: <<html>oops</html>>"},
      {"Y", -2, ENG_INTERNET_READ_ERROR, nullptr, "No data received"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.reply);
    SetReplyText(c.reply);
    TestClearLog();
    ASSERT_TRUE(list.Update());
    int result = 0;
    const char* message = nullptr;
    EXPECT_EQ(PollUntilDone(list, &result, &message), c.finished);
    EXPECT_EQ(result, c.result);
    if (c.message)
    {
      EXPECT_STREQ(message, c.message);
    }
    if (c.log)
    {
      EXPECT_TRUE(TestLogContains(c.log));
    }
    EXPECT_EQ(list.GetNumScores(), 2);  // the old entries stay
    EXPECT_FALSE(list.IsUpdating());
  }
}

TEST_F(WorldList, SlowCutAndMissingServiceFailCleanly)
{
  // The service's time-out is short while it runs; a slow reply times out, a cut one fails.
  TestHttpReply slow;
  slow.neverAnswer = true;
  service.SetReply(kPath, slow);
  ASSERT_TRUE(list.Update());
  int polls = 0, result = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  int finished = 0;
  const char* why = nullptr;
  while ((finished = list.IsUpdateFinished(&result, &why)) == 0 && std::chrono::steady_clock::now() < end)
  {
    polls++;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(finished, -1);
  EXPECT_LT(result, 0);
  // The screen shows why the list stays empty.
  ASSERT_NE(why, nullptr);
  EXPECT_NE(std::string(why).find("could not be reached"), std::string::npos);
  EXPECT_GT(polls, 10);  // the caller kept running while the reader waited
  EXPECT_FALSE(list.IsUpdating());

  TestHttpReply cut;
  cut.body = "Y \n9000 0 0 0 12 Al GB ab 2024-03-05 W\n";
  cut.cutAfterBytes = 10;
  service.SetReply(kPath, cut);
  ASSERT_TRUE(list.Update());
  EXPECT_NE(PollUntilDone(list, &result, nullptr), 1);
  EXPECT_EQ(list.GetNumScores(), 0);
  EXPECT_FALSE(EngFilePathExists(CachePath().c_str()));
}
