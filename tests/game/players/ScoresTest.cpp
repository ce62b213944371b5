// The local high-score list: its file layout, round trips, a full list, damaged files; the world
// list's reply parser, request and date rules.
#include <gtest/gtest.h>

#include <filesystem>

#include <cstring>
#include <string>
#include <vector>

#include "EngDate.h"
#include "EngFile.h"
#include "ScoreOrderCases.h"
#include "Scores.h"
#include "TestSupport.h"

namespace
{
std::string LocalPath(const char* name)
{
  return TestMakeTempDir(name) + "/LocalScores_7.sco";
}

// A local list for player "Ann" (id 5, GB) on file path.
void SetupList(ScoresLocal& list, const std::string& path, int maximum = 1000, _ScoresRange range = SCORES_RANGE_ALL)
{
  ASSERT_TRUE(list.Setup(300, 1, maximum, 7, range, path.c_str()));
  ASSERT_TRUE(list.SetUsersDetails("Ann", 5, "GB", ""));
}

_ScoresScore MakeScore(int v1, int year, int month, int day, const char* name = "Bob", unsigned short uid = 9)
{
  _ScoresScore s;
  std::memset(&s, 0, sizeof s);
  s.v1 = v1;
  s.date.year = year;
  s.date.month = char(month);
  s.date.day = char(day);
  s.userId = uid;
  std::strcpy(s.name, name);
  std::strcpy(s.cc, "FR");
  s.platform = 'W';
  return s;
}

std::string FileWith(unsigned short version, int count, const std::vector<_ScoresScore>& scores)
{
  std::string bytes(6, '\0');
  std::memcpy(&bytes[0], &version, 2);
  std::memcpy(&bytes[2], &count, 4);
  for (const auto& s : scores)
    bytes.append(reinterpret_cast<const char*>(&s), sizeof s);
  return bytes;
}
}  // namespace

TEST(ScoresLocal, FileLayoutAndRoundTrip)
{
  const std::string path = LocalPath("layout");
  {
    ScoresLocal list;
    SetupList(list, path);
    EXPECT_EQ(list.AddScore(300, 0, 0, 0, 0), 0);
    EXPECT_EQ(list.AddScore(900, 0, 0, 0, 0), 0);  // sorted to the top
    EXPECT_EQ(list.AddScore(500, 0, 0, 0, 0), 1);
    ASSERT_NE(list.GetLastAddedScoreForUser(), nullptr);
    EXPECT_EQ(list.GetLastAddedScoreForUser()->v1, 500);
    EXPECT_EQ(list.GetLastAddedScoreIndex(), 1);
    ASSERT_NE(list.GetBestScoreForUser(), nullptr);
    EXPECT_EQ(list.GetBestScoreForUser()->v1, 900);
  }
  const std::string bytes = TestReadFile(path);
  ASSERT_EQ(bytes.size(), 6u + 3u * 88u);
  unsigned short version;
  int count;
  std::memcpy(&version, bytes.data(), 2);
  std::memcpy(&count, bytes.data() + 2, 4);
  EXPECT_EQ(version, 300);
  EXPECT_EQ(count, 3);
  // The first record at its offsets: v1, the date, user id, name, country, platform.
  const char* r = bytes.data() + 6;
  int v1, year;
  unsigned short uid;
  std::memcpy(&v1, r, 4);
  std::memcpy(&year, r + 16, 4);
  std::memcpy(&uid, r + 24, 2);
  _EngMiscDate today;
  EngMiscGetTodaysDate(&today);
  EXPECT_EQ(v1, 900);
  EXPECT_EQ(year, today.year);
  EXPECT_EQ(r[20], today.month);
  EXPECT_EQ(r[21], today.day);
  EXPECT_EQ(uid, 5);
  EXPECT_STREQ(r + 26, "Ann");
  EXPECT_STREQ(r + 58, "GB");
  EXPECT_EQ(r[81], 'W');

  ScoresLocal again;
  SetupList(again, path);
  ASSERT_EQ(again.GetNumScores(), 3);
  EXPECT_EQ(again.GetScoresList()[0].v1, 900);
  EXPECT_EQ(again.GetScoresList()[2].v1, 300);
  EXPECT_EQ(again.GetLastAddedScoreForUser(), nullptr);  // not stored

  // Removing the player's scores keeps the others.
  TestWriteFile(path, FileWith(300, 2, {MakeScore(800, 2020, 1, 1), MakeScore(100, today.year, 1, 1, "Ann", 5)}));
  ASSERT_TRUE(again.ReadScoresFromFile(0));
  ASSERT_TRUE(again.RemoveAllLocalScoresForUser());
  ASSERT_EQ(again.GetNumScores(), 1);
  EXPECT_STREQ(again.GetScoresList()[0].name, "Bob");
}

TEST(ScoresLocal, FullListReplacesTheOldestLowest)
{
  const std::string path = LocalPath("full");
  TestWriteFile(path, FileWith(300, 3,
                               {MakeScore(700, 2021, 1, 1), MakeScore(200, 2022, 6, 1, "Cy"),
                                MakeScore(200, 2021, 6, 1, "Di")}));
  ScoresLocal list;
  SetupList(list, path, 3);
  ASSERT_EQ(list.GetNumScores(), 3);
  // A score below all others still takes the place of the lowest, the older of the two 200s.
  EXPECT_EQ(list.AddScore(50, 0, 0, 0, 0), 2);
  ASSERT_EQ(list.GetNumScores(), 3);
  EXPECT_EQ(list.GetScoresList()[0].v1, 700);
  EXPECT_STREQ(list.GetScoresList()[1].name, "Cy");
  EXPECT_EQ(list.GetScoresList()[2].v1, 50);
}

TEST(ScoresLocal, SortOrder)
{
  _ScoresScore a = MakeScore(100, 2024, 1, 1, "abe"), b = a;
  EXPECT_TRUE(ScoresLocal::SortsBefore(MakeScore(101, 2024, 1, 1), a));
  b.v2 = 1;
  EXPECT_TRUE(ScoresLocal::SortsBefore(a, b));  // v2 ascending
  b = a;
  b.v3 = 1;
  EXPECT_TRUE(ScoresLocal::SortsBefore(b, a));  // v3 descending
  b = a;
  std::strcpy(b.name, "Bea");
  EXPECT_TRUE(ScoresLocal::SortsBefore(a, b));  // name without case
  EXPECT_FALSE(ScoresLocal::SortsBefore(b, a));
}

// The local list sorts the table of ranked scores back into its order from the reverse, when a new
// score makes it sort (the web service's stores are held to the same table).
TEST(ScoresLocal, SortsTiesInTheOneRankOrder)
{
  const std::string path = LocalPath("rank_order");
  std::vector<_ScoresScore> reversed;
  for (const ScoreOrderCase& c : kScoreOrderCases)
  {
    _ScoresScore s = MakeScore(int(c.v1), 2024, 1, 1, c.name);
    s.v2 = int(c.v2);
    s.v3 = unsigned(c.v3);
    s.v4 = unsigned(c.v4);
    reversed.insert(reversed.begin(), s);
  }
  TestWriteFile(path, FileWith(300, int(reversed.size()), reversed));
  ScoresLocal list;
  SetupList(list, path);
  ASSERT_EQ(list.GetNumScores(), int(reversed.size()));
  list.AddScore(1, 0, 0, 0, 0);
  const int n = int(std::size(kScoreOrderCases));
  ASSERT_EQ(list.GetNumScores(), n + 1);
  for (int i = 0; i < n; i++)
    EXPECT_STREQ(list.GetScoresList()[i].name, kScoreOrderCases[i].name) << i;
}

TEST(ScoresLocal, PeriodsHideEarlierYears)
{
  const std::string path = LocalPath("periods");
  _EngMiscDate today;
  EngMiscGetTodaysDate(&today);
  TestWriteFile(path, FileWith(300, 2, {MakeScore(900, today.year - 1, 6, 15),
                                        MakeScore(100, today.year, today.month, today.day)}));
  ScoresLocal all, year;
  SetupList(all, path, 1000, SCORES_RANGE_ALL);
  SetupList(year, path, 1000, SCORES_RANGE_YEAR);
  EXPECT_EQ(all.GetNumScores(), 2);
  ASSERT_EQ(year.GetNumScores(), 1);
  EXPECT_EQ(year.GetScoresList()[0].v1, 100);
}

// Damaged files are refused with a log line, the list starts empty, the bytes are kept aside, and the
// next score saves a sound file.
TEST(ScoresLocal, DamagedFilesAreRefused)
{
  const _ScoresScore good = MakeScore(400, 2024, 3, 5);
  const struct
  {
    const char* name;
    std::string bytes;
    const char* log;
  } cases[] = {
      {"version", FileWith(299, 1, {good}), "Bad version 299"},
      {"negative", FileWith(300, -1, {good}), "Bad num scores (-1)"},
      {"huge count", FileWith(300, 0x7fffffff, {good}), "does not match its count"},
      {"cut record", FileWith(300, 1, {good}).substr(0, 50), "does not match its count"},
      {"short header", std::string("\x2c\x01\x00", 3), "too short"},
      {"empty", std::string(), "Scores file empty"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string path = LocalPath("damaged");
    std::remove((path + ".bad").c_str());
    TestWriteFile(path, c.bytes);
    TestClearLog();
    ScoresLocal list;
    SetupList(list, path);
    EXPECT_EQ(list.GetNumScores(), 0);
    EXPECT_TRUE(TestLogContains(c.log));
    EXPECT_EQ(TestReadFile(path + ".bad"), c.bytes);
    EXPECT_EQ(list.AddScore(10, 0, 0, 0, 0), 0);
    EXPECT_EQ(TestReadFile(path).size(), 6u + 88u);
  }
  // A file there that cannot be read (a folder in its place) is no damaged file: it stays where it is.
  const std::string folder = LocalPath("folder");
  std::filesystem::create_directories(folder);
  {
    TestClearLog();
    ScoresLocal list;
    EXPECT_FALSE(list.Setup(300, 1, 1000, 7, SCORES_RANGE_ALL, folder.c_str()));
    EXPECT_TRUE(TestLogContains("cannot be read: kept as it is"));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_FALSE(std::filesystem::exists(folder + ".bad"));
  }
  std::filesystem::remove(folder);

  // A missing file is an empty list and no error; invalid records are dropped on load.
  const std::string path = LocalPath("missing");
  ScoresLocal list;
  SetupList(list, path);
  EXPECT_EQ(list.GetNumScores(), 0);
  _ScoresScore bad = good;
  bad.f[2] = 10;
  TestWriteFile(path, FileWith(300, 2, {good, bad}));
  ASSERT_TRUE(list.ReadScoresFromFile(0));
  EXPECT_EQ(list.GetNumScores(), 1);
}

TEST(ScoresLocal, RefusesWithoutSetupOrUser)
{
  ScoresLocal list;
  EXPECT_EQ(list.AddScore(10, 0, 0, 0, 0), -1);
  EXPECT_FALSE(list.Setup(300, 1, 0, 7, SCORES_RANGE_ALL, nullptr));
  ASSERT_TRUE(list.Setup(300, 1, 10, 7, SCORES_RANGE_ALL, LocalPath("nouser").c_str()));
  EXPECT_EQ(list.AddScore(10, 0, 0, 0, 0), -1);
  EXPECT_TRUE(TestLogContains("User not setup."));
  ASSERT_TRUE(list.SetUsersDetails("Ann", 5, "GB", ""));
  EXPECT_EQ(list.AddScore(0, 0, 0, 0, 0), -1);
  // A change of player clears the last added score.
  ASSERT_EQ(list.AddScore(10, 0, 0, 0, 0), 0);
  ASSERT_TRUE(list.SetUsersDetails("Ben", 6, "GB", ""));
  EXPECT_EQ(list.GetLastAddedScoreForUser(), nullptr);
}

TEST(ScoresDates, RangesAndNumbers)
{
  const _EngMiscDate d1{2024, 3, 5}, sameWeek{2024, 3, 7}, nextMonth{2024, 4, 1}, newYear{2025, 1, 1},
      lastDay{2024, 12, 30}, old{1900, 1, 1};
  EXPECT_TRUE(ScoresMainIsDateInRange(&d1, &sameWeek, SCORES_RANGE_WEEK));
  EXPECT_FALSE(ScoresMainIsDateInRange(&d1, &nextMonth, SCORES_RANGE_MONTH));
  EXPECT_TRUE(ScoresMainIsDateInRange(&d1, &nextMonth, SCORES_RANGE_YEAR));
  EXPECT_TRUE(ScoresMainIsDateInRange(&d1, &old, SCORES_RANGE_ALL));
  // The same ISO week across a new year shares nothing.
  EXPECT_FALSE(ScoresMainIsDateInRange(&newYear, &lastDay, SCORES_RANGE_WEEK));
  ScoresMainDateRanges r;
  EXPECT_FALSE(ScoresMainGetRangesFromDate(&d1, &old, &r));
  EXPECT_EQ(ScoresDateAsNumber(&d1), 1518155u);
}

TEST(ScoresMain, RequestAndFileNames)
{
  char buf[512];
  ASSERT_TRUE(ScoresMainBuildRequest("http://127.0.0.1:80", 300, SCORES_PROGRAM_ZORVIK, 1003, SCORES_RANGE_MONTH, 100,
                                     buf, sizeof buf));
  EXPECT_STREQ(buf,
               "http://127.0.0.1:80/cgi-bin/common/scores/Scores.fcgi?zz=1&gv=300&pr=41&st=1003&ra=2&sp=1&ep=99");
  ASSERT_TRUE(ScoresMain_GetFileName(SCORES_PROGRAM_ZORVIK, 1003, SCORES_RANGE_WEEK, buf, sizeof buf));
  EXPECT_NE(std::string(buf).find("/Scores/Scores_41_1003_W.sco"), std::string::npos) << buf;
  ASSERT_TRUE(ScoresMain_GetFileName(SCORES_PROGRAM_TEST, 1003, SCORES_RANGE_WEEK, buf, sizeof buf));
  EXPECT_NE(std::string(buf).find("ScoresMainTest.sco"), std::string::npos);
  EXPECT_FALSE(ScoresMain_GetFileName(SCORES_PROGRAM_ZORVIK, 1, SCORES_RANGE_ALL, buf, 1));
}

TEST(ScoresMain, ReplyKinds)
{
  const struct
  {
    const char* text;
    ScoresReplyKind kind;
  } cases[] = {
      {"Y \n", SCORES_REPLY_LIST}, {" X bad", SCORES_REPLY_ERROR}, {" M hello", SCORES_REPLY_MESSAGE},
      {" V 300 301 0", SCORES_REPLY_VERSION}, {"Y", SCORES_REPLY_INVALID}, {"Y x", SCORES_REPLY_INVALID},
      {"<html>", SCORES_REPLY_INVALID}, {" Q x", SCORES_REPLY_INVALID},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScoresMainGetReplyKind(c.text, unsigned(std::strlen(c.text))), c.kind) << c.text;
}

TEST(ScoresMain, ParsesListLines)
{
  const std::string reply =
      "Y \n"
      "5000 0 0 0 12 Big_Al GB ab 2024-03-05 W\n"
      "4000 0 0 0 13 Short GB ab 2024-03-05\n"         // a field missing: logged, skipped
      "3900 0 0 0 14 Old GB ab 1999-03-05 W\n"         // before 2000: skipped silently
      "3800 0 0 0 0 NoId GB ab 2024-03-05 W\n"         // user id 0
      "3700 0 0 0 15 Bad gb ab 2024-03-05 W\n"         // not a country code
      "3600 0 0 0 16 Month GB ab 2024-13-05 W\n"       // month 13
      "3500 0 0 0 17 Long_name_of_more_than_31_chars_ GB ab 2024-03-05 W\n"
      "3000 1 2 3 18 Eve DE xyz 2023/12/31 Lx\n"
      "*\n"
      "2000 0 0 0 19 After GB ab 2024-03-05 W\n";
  _ScoresScore out[10];
  TestClearLog();
  const int n = ScoresMainParseList(reply.data(), unsigned(reply.size()), out, 10);
  ASSERT_EQ(n, 2);
  EXPECT_STREQ(out[0].name, "Big Al");
  EXPECT_EQ(out[0].v1, 5000);
  EXPECT_EQ(out[0].userId, 12);
  EXPECT_EQ(out[0].date.month, 3);
  EXPECT_EQ(out[1].v4, 3u);
  EXPECT_STREQ(out[1].cc, "DE");
  EXPECT_EQ(out[1].platform, 'L');
  EXPECT_EQ(out[1].date.year, 2023);
  EXPECT_TRUE(TestLogContains("Invalid line received: <4000 0 0 0 13 Short GB ab 2024-03-05>"));
  EXPECT_FALSE(TestLogContains("Old"));
  // The maximum and a last line without a line feed both end the list.
  EXPECT_EQ(ScoresMainParseList(reply.data(), unsigned(reply.size()), out, 1), 1);
  const std::string cut = "Y \n5000 0 0 0 12 Al GB ab 2024-03-05 W";
  EXPECT_EQ(ScoresMainParseList(cut.data(), unsigned(cut.size()), out, 10), 0);
}
