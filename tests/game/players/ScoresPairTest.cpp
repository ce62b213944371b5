// A mini-game's pair of lists: a new score offered for submission under the first period it leads,
// another player's score refused, and the settings block of the blocks game.
#include <gtest/gtest.h>

#include <cstring>

#include "AccountWeb.h"
#include "EngDate.h"
#include "ScoresPair.h"
#include "TestSupport.h"
#include "TestWebService.h"

namespace
{
std::string PairFileWith(const std::vector<_ScoresScore>& scores)
{
  std::string bytes(6, '\0');
  const unsigned short version = 300;
  const int count = int(scores.size());
  std::memcpy(&bytes[0], &version, 2);
  std::memcpy(&bytes[2], &count, 4);
  for (const auto& s : scores)
    bytes.append(reinterpret_cast<const char*>(&s), sizeof s);
  return bytes;
}

_ScoresScore AnnScore(int v1, int year)
{
  _ScoresScore s;
  std::memset(&s, 0, sizeof s);
  s.v1 = v1;
  s.userId = 5;
  std::strcpy(s.name, "Ann");
  std::strcpy(s.cc, "GB");
  s.date = {year, 6, 1};
  s.platform = 'W';
  return s;
}
}  // namespace

TEST(ScoresPair, OffersTheFirstPeriodTheNewScoreLeads)
{
  const std::string path = TestMakeTempDir("pair") + "/LocalScores_1005.sco";
  _EngMiscDate today;
  EngMiscGetTodaysDate(&today);
  // Ann's all-time best is from an earlier year.
  TestWriteFile(path, PairFileWith({AnnScore(5000, today.year - 2)}));
  const ScoresPlayer ann{"Ann", 5, "GB", ""};
  DisksScores pair;
  ASSERT_TRUE(pair.CheckInstances(1005, SCORES_RANGE_ALL, ann, path.c_str()));
  ASSERT_GE(pair.AddLocalScore(1200), 0);
  const int range = pair.FindNewRecordRange(ann);
  EXPECT_EQ(range, SCORES_RANGE_YEAR);
  EXPECT_EQ(ScoresPair::MakeRecordOffer(range, 1200), "You have a new yearly high score of 1200!\n\nSubmit it online?");
  // The look-up leaves the shown list as it was.
  EXPECT_EQ(pair.GetNumLocalScores(), 2);

  ASSERT_GE(pair.AddLocalScore(6000), 0);
  EXPECT_EQ(pair.FindNewRecordRange(ann), SCORES_RANGE_ALL);
  ASSERT_GE(pair.AddLocalScore(10), 0);
  EXPECT_EQ(pair.FindNewRecordRange(ann), -1);

  // A last score that is not the current player's is never offered.
  ASSERT_GE(pair.AddLocalScore(9000), 0);
  TestClearLog();
  EXPECT_EQ(pair.FindNewRecordRange(ScoresPlayer{"Bob", 6, "GB", ""}), -1);
  EXPECT_TRUE(TestLogContains("Internal error"));
}

// A score waiting for submission (the scores screens' Submit button) waits until it is sent: a
// submission the service refuses because the operator ended the player's sign-in, and leaving the scores
// screen (its lists thrown away), keep it; signed in again, the player sends it. Another score set is
// another list, with nothing waiting.
TEST(ScoresPair, AScoreWaitsForItsSubmissionUntilItIsSent)
{
  TestWebService service;
  service.AddAccount("Ann", "s3cret!", "ann@example.com", "GB", 1);
  ASSERT_EQ(Account_CheckUserAndPassword(nullptr, "Ann", "s3cret!", nullptr, 0), 1);
  service.RevokeRenewals("Ann");  // the operator's new password: the sessions end
  const std::string path = TestMakeTempDir("waiting") + "/LocalScores_3.sco";
  const ScoresPlayer ann{"Ann", 5, "GB", ""};
  BlocksScores pair;
  ASSERT_TRUE(pair.CheckInstances(3, SCORES_RANGE_ALL, ann, path.c_str()));
  ASSERT_GE(pair.AddLocalScore(1075), 0);
  EXPECT_EQ(pair.SubmitLastAddedLocalScore(nullptr), SCORES_SUBMIT_SIGN_IN_ENDED);
  EXPECT_TRUE(Account_IsSignInEnded("Ann"));  // Network Game offers the sign-in
  pair.Destroy();
  ASSERT_TRUE(pair.CheckInstances(3, SCORES_RANGE_ALL, ann, path.c_str()));
  EXPECT_GE(pair.GetLocal()->GetLastAddedScoreIndex(), 0);

  ASSERT_EQ(Account_CheckUserAndPassword(nullptr, "Ann", "s3cret!", nullptr, 0), 1);
  EXPECT_FALSE(Account_IsSignInEnded("Ann"));
  EXPECT_EQ(pair.SubmitLastAddedLocalScore(nullptr), SCORES_SUBMIT_SUBMITTED);
  const std::vector<TestWebCall> calls = service.Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_NE(calls.back().path.find("Scores.fcgi"), std::string::npos);
  EXPECT_EQ(calls.back().reply.compare(0, 2, " A"), 0) << calls.back().reply;  // taken into the world list

  pair.Destroy();
  ASSERT_TRUE(pair.CheckInstances(4, SCORES_RANGE_ALL, ann, (TestMakeTempDir("waiting4") + "/LocalScores_4.sco").c_str()));
  EXPECT_EQ(pair.GetLocal()->GetLastAddedScoreForUser(), nullptr);
  Account_EndSession(nullptr);
}

TEST(ScoresPair, BlocksSettingsBlock)
{
  BlocksScores pair;
  unsigned char block[BlocksScores::kSettingsSize];
  pair.GetSettings(block);
  EXPECT_EQ(block[0], 0);
  EXPECT_EQ(block[1], 1);
  block[0] = 1;
  block[1] = 3;
  pair.SetSettings(block);
  unsigned char back[BlocksScores::kSettingsSize];
  pair.GetSettings(back);
  EXPECT_EQ(std::memcmp(block, back, sizeof back), 0);
}
