// Submitting a score to the tests' web service: the body decoded with the key, and the reply codes.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>

#include "AccountWeb.h"
#include "Scores.h"
#include "TestSupport.h"
#include "TestWebService.h"

namespace
{
// Sends scores through ScoresSubmitScore to a route on the tests' web service, and also hands
// reply texts straight to ScoresJudgeSubmitReply without a service. Score builds the valid score
// both tests start from; its zeroed fields turn up as zeros in the decoded body, and the quotes in
// its name make the body's escaping show. The first test's route stores the body it gets and
// answers with the current reply, so changing that string picks the result of the next submission.
_ScoresScore Score()
{
  _ScoresScore s;
  std::memset(&s, 0, sizeof s);
  s.v1 = 4321;
  s.userId = 77;
  std::strcpy(s.name, "Ann \"Ace\"");
  std::strcpy(s.cc, "GB");
  std::strcpy(s.fb, "fb123");
  s.date = {2024, 3, 5};
  s.platform = 'W';
  return s;
}
}  // namespace

TEST(ScoresSubmit, BodyAndReplyCodes)
{
  TestWebService service;
  // Guards reply and body, which the route's handler and the test share by reference once the
  // route is added.
  std::mutex mutex;
  std::string reply = " A OK", body;
  service.AddRoute("/cgi-bin/common/scores/Scores.fcgi", [&](const TestHttpRequest& req) {
    std::lock_guard<std::mutex> lock(mutex);
    body = req.body;
    TestHttpReply r;
    r.body = reply;
    return r;
  });
  const _ScoresScore s = Score();
  int minimum = -1;
  ASSERT_EQ(ScoresSubmitScore(SCORES_PROGRAM_ZORVIK, 300, 1003, &s, nullptr, &minimum), SCORES_SUBMIT_SUBMITTED);
  {
    std::lock_guard<std::mutex> lock(mutex);
    // Must stop the test here: back() and size() - 1 below need at least one byte.
    ASSERT_FALSE(body.empty());
    EXPECT_EQ(body.back(), '\0');  // posted with its terminating zero
    // The last byte is cut off before decoding because the zero is not part of the encoded text.
    // With no session set yet, tk is empty.
    EXPECT_EQ(TestWebService::DecodePayload("MATCHK_R73", body.substr(0, body.size() - 1)),
              "{\"ac\":\"Sub\",\"ver\":1,\"prog\":41,\"gver\":300,\"set\":1003,\"uid\":77,\"name\":\"Ann \\\"Ace\\\"\","
              "\"cc\":\"GB\",\"fb\":\"fb123\",\"v1\":4321,\"v2\":0,\"v3\":0,\"v4\":0,\"f1\":0,\"f2\":0,\"f3\":0,"
              "\"f4\":0,\"date\":1518155,\"plat\":\"W\",\"tk\":\"\"}");
  }
  // Signed in, the score carries the session of the player's account.
  const std::string token(ACCOUNT_TOKEN_LENGTH, 'T');
  // The session is set under the score's own name, which is how the submission finds it.
  ASSERT_TRUE(Account_SetSession(s.name, nullptr, token.c_str()));
  ASSERT_EQ(ScoresSubmitScore(SCORES_PROGRAM_ZORVIK, 300, 1003, &s, nullptr, &minimum), SCORES_SUBMIT_SUBMITTED);
  {
    std::lock_guard<std::mutex> lock(mutex);
    const std::string text = TestWebService::DecodePayload("MATCHK_R73", body.substr(0, body.size() - 1));
    EXPECT_NE(text.find("\"plat\":\"W\",\"tk\":\"" + token + "\"}"), std::string::npos) << text;
  }
  Account_EndSession(nullptr);
  // The V rows are judged against game version 300: 300 301 names this version and a newer one, so
  // the game is out of date; 300 300 offers nothing newer, and 299 301 answers for another
  // version, so both just fail.
  const struct
  {
    const char* reply;
    _ScoresSubmitResult result;
  } cases[] = {
      {" B 1200", SCORES_SUBMIT_TOO_LOW},   {" D ", SCORES_SUBMIT_BETTER_EXISTS},
      {" V 300 301", SCORES_SUBMIT_OUT_OF_DATE}, {" V 300 300", SCORES_SUBMIT_FAILED},
      {" V 299 301", SCORES_SUBMIT_FAILED}, {" X REFUSED", SCORES_SUBMIT_FAILED},
      {"A", SCORES_SUBMIT_COMMS},           {"??? what", SCORES_SUBMIT_FAILED},
  };
  for (const auto& c : cases)
  {
    {
      // The lock ends with this block, before the submission: the handler takes the same mutex,
      // and would wait for it while the test waits for the reply.
      std::lock_guard<std::mutex> lock(mutex);
      reply = c.reply;
    }
    EXPECT_EQ(ScoresSubmitScore(SCORES_PROGRAM_ZORVIK, 300, 1003, &s, nullptr, &minimum), c.result) << c.reply;
  }
}

TEST(ScoresSubmit, JudgesRepliesAndRefusesBadScores)
{
  // Starts at 0 so that the 1200 checked below can only come from the reply.
  int minimum = 0;
  std::string title, message;
  EXPECT_EQ(ScoresJudgeSubmitReply(" B 1200", 7, 300, &minimum, &title, &message), SCORES_SUBMIT_TOO_LOW);
  EXPECT_EQ(minimum, 1200);
  EXPECT_NE(message.find("minimum score needed is: 1200"), std::string::npos);
  EXPECT_EQ(ScoresJudgeSubmitReply(" V 300 299", 10, 300, nullptr, &title, &message), SCORES_SUBMIT_FAILED);
  EXPECT_EQ(message, "Problem reading high scores list  [V300 > V299]");
  // A long reply is judged on its first 16 bytes only.
  EXPECT_EQ(ScoresJudgeSubmitReply(" X 0123456789abcdefghijkl", 25, 300, nullptr, nullptr, nullptr),
            SCORES_SUBMIT_FAILED);
  // The 16 bytes are the 3 of " X " and 13 more, so the logged text ends at c and the d is already
  // cut off.
  EXPECT_TRUE(TestLogContains("CE: 0123456789abc"));
  EXPECT_FALSE(TestLogContains("CE: 0123456789abcd"));
  // The service's refusals say why in the game's words, and that the score can be sent later.
  const struct
  {
    const char* reply;
    _ScoresSubmitResult result;
    const char* words;
  } refusals[] = {
      {" X NOTK", SCORES_SUBMIT_SIGN_IN_ENDED, "no longer accepts your sign-in"},
      {" X NODB", SCORES_SUBMIT_FAILED, "could not store scores just now"},
      {" X LIMT", SCORES_SUBMIT_FAILED, "as many lists as the server keeps"},
      {" X BADD", SCORES_SUBMIT_FAILED, "Press Submit later"},
      {"", SCORES_SUBMIT_COMMS, "could not be reached"},
  };
  for (const auto& r : refusals)
  {
    // Emptied for each row, or words left by the row before could satisfy the search below.
    message.clear();
    EXPECT_EQ(ScoresJudgeSubmitReply(r.reply, unsigned(std::strlen(r.reply)), 300, nullptr, &title, &message), r.result)
        << r.reply;
    EXPECT_NE(message.find(r.words), std::string::npos) << r.reply << ": " << message;
  }
  // A score that is not valid never leaves the game; the service is not even asked.
  _ScoresScore bad = Score();
  // The score is otherwise the one the first test submits, so the zero v1 alone causes the
  // refusal.
  bad.v1 = 0;
  EXPECT_EQ(ScoresSubmitScore(SCORES_PROGRAM_ZORVIK, 300, 1003, &bad, nullptr, nullptr), SCORES_SUBMIT_FAILED);
  EXPECT_EQ(ScoresSubmitScore(SCORES_PROGRAM_ZORVIK, 300, 1003, nullptr, nullptr, nullptr), SCORES_SUBMIT_FAILED);
}
