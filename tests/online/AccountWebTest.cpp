// The account requests against the loopback web service: what the service receives, and how each of its
// answers comes out in the game.
#include "AccountWeb.h"

#include "CurlInterface.h"
#include "EngCompression.h"
#include "EngDataQuery.h"
#include "EngFile.h"
#include "EngMemory.h"
#include "EngPrefFolder.h"
#include "EngSettings.h"
#include "TestSupport.h"
#include "TestWebService.h"
#include "WebService.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <chrono>
#include <map>
#include <string>

namespace
{
using Fields = std::map<std::string, std::string>;
// Initialised before main runs, so it has to work without the set-up in SetUpTestSuite. Sign-in,
// registration, renaming and the availability questions go to this one script, so a fixed answer
// set for it replaces the answers to all of them.
const std::string kAccounts = WebServiceScript(WEB_SCRIPT_ACCOUNTS).path;

// GoogleTest builds a new fixture for each test, so accounts, fixed replies and recorded calls
// never carry over. The session and the last problem live in the game's own code, outside the
// fixture, and have to be cleared by hand.
struct AccountWebTest : testing::Test
{
  static void SetUpTestSuite() { CurlInterface_InitCurl(); }
  void SetUp() override
  {
    // A token left by an earlier test would be attached to this test's requests, and those that
    // expect "not signed in" would then get a different answer.
    Account_EndSession(nullptr);
    Account_ClearLastProblem();
    service.AddAccount("Bob", "s3cret!", "bob@example.com", "DE", 1);
  }
  void TearDown() override { Account_EndSession(nullptr); }

  TestWebCall LastCall()
  {
    // This is a local copy of the recorded calls, so the returned call stays valid while later
    // requests add to the service's list. With nothing recorded an empty call comes back, and the
    // comparison fails instead of reading past an empty list.
    auto calls = service.Calls();
    return calls.empty() ? TestWebCall{} : calls.back();
  }
  // Suits requests sent as a form. The tests of the other scripts compare LastCall().text
  // directly, since those bodies are marked-up text or JSON.
  Fields LastForm() { return TestWebService::DecodeForm(LastCall().text); }
  // The fixed answer stays for that path until it is replaced or ClearReply is called, and the
  // service's own logic for the path is out of play meanwhile. A test that needs both kinds of
  // answer must clear it in between.
  void Reply(const std::string& path, const std::string& body)
  {
    TestHttpReply reply;
    reply.body = body;
    service.SetReply(path, reply);
  }
  // Every answer of the service so far holds neither a password proof nor a stored password digest.
  void ExpectNoSecretsInReplies()
  {
    // Looks only at Bob's digest and only at calls still recorded, so a ClearCalls earlier in a
    // test narrows what this covers.
    std::string stored = service.Account("Bob").passwordKey;
    for (const TestWebCall& call : service.Calls())
    {
      // Searching for an empty string always succeeds at position 0, so without this test an
      // account with no stored digest would fail on each reply.
      if (!stored.empty())
      {
        EXPECT_EQ(call.reply.find(stored), std::string::npos) << call.reply;
      }
      Fields sent = TestWebService::DecodeForm(call.text);
      // The count comes first because sent["ph"] would insert an empty value for a request without
      // a proof, and an empty value is found in any reply.
      if (sent.count("ph"))
      {
        EXPECT_EQ(call.reply.find(sent["ph"]), std::string::npos) << call.reply;
      }
    }
  }

  // Built before SetUp and destroyed after TearDown, so it is there for the whole of both.
  TestWebService service;
};

TEST_F(AccountWebTest, PasswordProofHidesTheDigestBehindRandomLetters)
{
  // Hashing does not apply the password rule: this text holds a blank, which sign-in turns down
  // before it sends anything. Two proofs are made so that each can be checked against the password
  // on its own.
  char* a = Account_GetPasswordHashFromPassword("pass word?");
  char* b = Account_GetPasswordHashFromPassword("pass word?");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(strlen(a), ACCOUNT_HASH_LENGTH);
  EXPECT_TRUE(Account_IsPasswordCorrect("pass word?", a));
  EXPECT_TRUE(Account_IsPasswordCorrect("pass word?", b));
  EXPECT_FALSE(Account_IsPasswordCorrect("pass word!", a));
  // A newline after the proof (as a server line would end) changes nothing.
  EXPECT_TRUE(Account_IsPasswordCorrect("pass word?", (std::string(a) + "\r\n").c_str()));
  // Something far shorter than a proof must come out as a plain mismatch.
  EXPECT_FALSE(Account_IsPasswordCorrect("pass word?", "QUJD"));
  EXPECT_FALSE(Account_IsPasswordCorrect("", a));
  // An empty password yields null instead of a proof of nothing, so callers have to check the
  // result before using it.
  EXPECT_EQ(Account_GetPasswordHashFromPassword(""), nullptr);
  // The proofs are heap buffers owned by the caller and go back through EngFree.
  EngFree(a, 0, "test");
  EngFree(b, 0, "test");
}

TEST_F(AccountWebTest, NameAndPasswordRules)
{
  // The two rules differ both ways. "Bob  Smith" is a good name, but blanks are barred from
  // passwords; "a@b" is a good password but no name, which keeps names apart from e-mail addresses
  // at sign-in. Outer blanks, control characters and bytes above ASCII fail both.
  struct
  {
    const char* text;
    char name, password;
  } cases[] = {
      {"Bob", 1, 1},          {"Bob  Smith", 1, 0},   {" Bob", 0, 0},       {"Bob ", 0, 0},
      {"", 0, 0},             {"a@b", 0, 1},          {"p4ss~!{}", 0, 1},   {"caf\xE9", 0, 0},
      {"tab\there", 0, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Account_IsUserNameValid(c.text), c.name);
    EXPECT_EQ(Account_IsPasswordValid(c.text), c.password);
  }
  // One character over the maximum is enough to fail.
  EXPECT_FALSE(Account_IsPasswordValid(std::string(ACCOUNT_PASSWORD_MAX + 1, 'x').c_str()));
  EXPECT_TRUE(Account_IsEmailValid("bob@example.com"));
  // The address is 100 + 4 = 104 characters long. The tests read addresses back into a buffer of
  // 100, so a length check matters here as much as the form of the address.
  EXPECT_FALSE(Account_IsEmailValid((std::string(100, 'a') + "@b.c").c_str()));
}

TEST_F(AccountWebTest, SignInHandsOutATokenAndNeverAHash)
{
  int status = -1;
  // ASSERT rather than EXPECT: without a session the token checks further down would only add
  // misleading failures.
  ASSERT_EQ(Account_CheckUserAndPassword(nullptr, "Bob", "s3cret!", &status, 0), 1);
  EXPECT_EQ(status, 1);
  TestWebCall call = LastCall();
  EXPECT_EQ(call.method, "POST");  // the proof travels in the body, never in an address
  Fields sent = LastForm();
  EXPECT_EQ(sent["ac"], "2");
  EXPECT_EQ(sent["un"], "Bob");
  EXPECT_EQ(sent["ph"].size(), ACCOUNT_HASH_LENGTH);
  EXPECT_TRUE(Account_IsPasswordCorrect("s3cret!", sent["ph"].c_str()));
  std::string token = Account_GetSessionToken("Bob");
  EXPECT_EQ(token.size(), ACCOUNT_TOKEN_LENGTH);
  // Known by e-mail as well, since the reply named the account.
  EXPECT_EQ(Account_GetSessionToken("bob@example.com"), token);
  EXPECT_FALSE(TestLogContains(token.c_str()));

  // By e-mail the name goes as "em".
  Account_EndSession(nullptr);
  // The status output is optional, and null is passed here. The "@" decides the field, since no
  // valid user name can hold one.
  ASSERT_EQ(Account_CheckUserAndPassword(nullptr, "bob@example.com", "s3cret!", nullptr, 0), 1);
  EXPECT_EQ(LastForm()["em"], "bob@example.com");
  EXPECT_EQ(LastForm().count("un"), 0u);
  // Bob's name was never typed in this sign-in. The session can be found by it because the
  // answer's JSON carries both the name and the address.
  EXPECT_EQ(Account_GetSessionToken("Bob").size(), ACCOUNT_TOKEN_LENGTH);

  // The wrong password is refused by the service and no session is kept.
  Account_EndSession(nullptr);
  // The wrong password still obeys the password rule, so the request really goes out and it is the
  // service that refuses it. A password with a blank would be stopped earlier, with another
  // message.
  EXPECT_EQ(Account_CheckUserAndPassword(nullptr, "Bob", "s3cret?", nullptr, 0), 0);
  EXPECT_STREQ(Account_GetLastProblem(), "The password entered was not correct.");
  EXPECT_EQ(Account_GetSessionToken("Bob"), "");
  ExpectNoSecretsInReplies();
}

TEST_F(AccountWebTest, SignInAnswersMapToTheirMessages)
{
  service.AddProviderAccount("Fay", "F_1234", "fay@example.com");
  // Exactly the length the client expects, so that the good answer below differs from the bad ones
  // in its token alone. The "short" and "tooo...!!" rows show that a "Y" is not enough without a
  // well-formed token.
  const std::string token(ACCOUNT_TOKEN_LENGTH, 'k');
  struct
  {
    const char* name;
    const char* password;
    const char* fixedReply;  // null: the service answers itself
    char result;
    const char* message;
  } cases[] = {
      {"Nobody", "x1", nullptr, 0, "The name or email entered is not associated with an account."},
      {"Fay", "x1", nullptr, 0, "This account needs to connected using Google+ or Facebook."},
      {"Bob", "x1", "X NODB", 0, ACCOUNT_TEXT_SERVER_BUSY},  // after its few attempts
      {"Bob", "x1", "X WHAT", 0, "Problem reading data from the server."},
      {"Bob", "x1", "Y 1 short", 0, "Incorrect data returned from the server."},
      {"Bob", "x1", "Y 1 tooooooooooooooooooooooooooooooooooooooooooo!!", 0, "Incorrect data returned from the server."},
      {"Bob", "x1", "Y 1 kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk {bad json", 0,
       "Incorrect data returned from the server."},
      {"Bob", "x1", "\n", 0, "No data received from server."},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.fixedReply ? c.fixedReply : c.name);
    Account_ClearLastProblem();
    // Rows without a fixed reply go to the service's own logic, which is why "Fay" had to be added
    // as a provider account with no password.
    if (c.fixedReply)
      Reply(kAccounts, c.fixedReply);
    EXPECT_EQ(Account_CheckUserAndPassword(nullptr, c.name, c.password, nullptr, 0), c.result);
    EXPECT_STREQ(Account_GetLastProblem(), c.message);
    // Cleared per row so that a reply cannot leak into the next one, which may want the service
    // itself.
    service.ClearReply(kAccounts);
  }
  // A good answer followed by a line end still signs in.
  Reply(kAccounts, "Y 0 " + token + "\r\n");
  int status = -1;
  // This answer has no JSON after the token, so the session is filed under the name that was
  // typed. The 0 after the "Y" is the account's status and does not make the sign-in fail.
  EXPECT_EQ(Account_CheckUserAndPassword(nullptr, "Bob", "x1", &status, 0), 1);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Account_GetSessionToken("Bob"), token);

  // Passwords that break the rule, and empty fields, never reach the service.
  service.ClearCalls();
  EXPECT_EQ(Account_CheckUserAndPassword(nullptr, "Bob", "two words", nullptr, 0), 0);
  EXPECT_STREQ(Account_GetLastProblem(), "Invalid password entered.");
  EXPECT_EQ(Account_CheckUserAndPassword(nullptr, "", "x", nullptr, 0), 0);
  EXPECT_STREQ(Account_GetLastProblem(), "The name, email or password entered was not valid.");
  EXPECT_TRUE(service.Calls().empty());
}

// The service's refusals that have a meaning of their own get the game's words for it, asked of the
// service itself: ten wrong passwords from this address close the account's sign-ins from here for
// some minutes, the right password included; an e-mail address another account has; a name the
// service does not take for a rename.
TEST_F(AccountWebTest, TheServicesRefusalsAreToldInTheGamesWords)
{
  service.AddAccount("Ann", "an0ther!", "ann@example.com", "GB", 1);
  // This sign-in also supplies the session token. Without it the two changes below would be
  // refused for the missing token and never reach the refusals under test.
  ASSERT_EQ(Account_CheckUserAndPassword(nullptr, "Bob", "s3cret!", nullptr, 0), 1);  // this address is known: no delays
  EXPECT_EQ(Account_ChangeEmailAddress(nullptr, "Bob", "bob@example.com", "ann@example.com"), 0);
  EXPECT_STREQ(Account_GetLastProblem(), "That e-mail address is already associated with another account.");
  EXPECT_EQ(Account_UpdateUserNameOnServer(nullptr, "Bob", "Admin"), 0);
  EXPECT_STREQ(Account_GetLastProblem(), "That user name is not acceptable.");

  // All ten attempts still get the ordinary wrong-password message; the limit shows only from the
  // eleventh request on. That one carries the right password, which proves that the limit is
  // applied regardless of it.
  for (int i = 0; i < 10; i++)
    EXPECT_EQ(Account_CheckUserAndPassword(nullptr, "Bob", "wrong!!", nullptr, 0), 0);
  EXPECT_STREQ(Account_GetLastProblem(), "The password entered was not correct.");
  EXPECT_EQ(Account_CheckUserAndPassword(nullptr, "Bob", "s3cret!", nullptr, 0), 0);
  // Checks the raw answer too, so that the message is known to come from the service's limit and
  // not from a check inside the game.
  EXPECT_EQ(LastCall().reply, "X LIMT");
  EXPECT_STREQ(Account_GetLastProblem(), ACCOUNT_TEXT_SIGN_IN_LIMIT);
  // Another account from here still signs in.
  EXPECT_EQ(Account_CheckUserAndPassword(nullptr, "Ann", "an0ther!", nullptr, 0), 1);
}

// The sign-in's lobby ticket is kept with the session, in memory, and never logged; an answer without
// one or with one that is not a ticket still signs in, without a ticket.
TEST_F(AccountWebTest, SignInKeepsTheLobbyTicketInMemoryOnly)
{
  const std::string token(ACCOUNT_TOKEN_LENGTH, 'k');
  const std::string good = "v1.eyJpZCI6MX0.c2lnbmF0dXJl";
  // The two long rows sit on either side of the limit. "v1." takes 3 characters, so
  // LOBBY_TICKET_MAX - 3 letters make a ticket of exactly the maximum, which is kept, while
  // LOBBY_TICKET_MAX letters make one 3 too long, which is dropped. The last row has a number
  // where a string belongs.
  const struct
  {
    std::string ticketJson;  // the last field of the answer's JSON (empty: none)
    std::string kept;
  } cases[] = {
      {"", ""},
      {",\"lobby_ticket\":\"" + good + "\"", good},
      {",\"lobby_ticket\":\"v2.abc.def\"", ""},
      {",\"lobby_ticket\":\"v1.with blank\"", ""},
      {",\"lobby_ticket\":\"v1." + std::string(LOBBY_TICKET_MAX, 'a') + "\"", ""},
      {",\"lobby_ticket\":\"v1." + std::string(LOBBY_TICKET_MAX - 3, 'a') + "\"",
       "v1." + std::string(LOBBY_TICKET_MAX - 3, 'a')},
      {",\"lobby_ticket\":17", ""},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.ticketJson);
    // Without this a ticket kept from the row before could stand in for one that should have been
    // dropped.
    Account_EndSession(nullptr);
    // The log is emptied so that the search below covers this sign-in alone.
    TestClearLog();
    // ticketJson brings its own leading comma, so the object is valid JSON both with the extra
    // field and without it.
    Reply(kAccounts, "Y 1 " + token + " {\"un\":\"Bob\",\"em\":\"bob@example.com\",\"cc\":\"DE\"" + c.ticketJson + "}");
    ASSERT_EQ(Account_CheckUserAndPassword(nullptr, "Bob", "x1", nullptr, 0), 1);
    EXPECT_EQ(Account_GetSessionToken("Bob"), token);
    EXPECT_EQ(Account_GetLobbyTicket("Bob"), c.kept);
    EXPECT_EQ(Account_GetLobbyTicket("bob@example.com"), c.kept);
    // Rows that keep no ticket have nothing to search for.
    if (!c.kept.empty())
    {
      EXPECT_FALSE(TestLogContains(c.kept.c_str()));
    }
    service.ClearReply(kAccounts);
  }
  // Ends the session by name rather than with null; the ticket has to go along with the token.
  Account_EndSession("Bob");
  EXPECT_EQ(Account_GetLobbyTicket("Bob"), "");
}

TEST_F(AccountWebTest, RegistrationSendsTheFormAndSignsTheNewAccountIn)
{
  // Starts at a value the call never hands back, so the 0 below shows that it was written.
  char inUse = 9;
  ASSERT_EQ(Account_RegisterNewUser(ACCOUNT_TYPE_OWN, "Ann Lee", "pw!pw", nullptr, nullptr, "ann@example.com", "FR",
                                    &inUse, nullptr, 0),
            1);
  EXPECT_EQ(inUse, 0);
  auto calls = service.Calls();
  // Registering takes two requests: action 10 asks whether the name is acceptable, then action 1
  // creates the account. The ASSERT guards the indexing that follows.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(TestWebService::DecodeForm(calls[0].text), (Fields{{"ac", "10"}, {"un", "Ann Lee"}}));
  EXPECT_EQ(calls[1].method, "POST");
  Fields sent = TestWebService::DecodeForm(calls[1].text);
  EXPECT_EQ(sent["ac"], "1");
  EXPECT_EQ(sent["un"], "Ann Lee");
  EXPECT_EQ(sent["em"], "ann@example.com");
  EXPECT_EQ(sent["cc"], "FR");
  EXPECT_TRUE(Account_IsPasswordCorrect("pw!pw", sent["ph"].c_str()));
  EXPECT_EQ(calls[1].text.find("Ann Lee"), std::string::npos);  // sent as base64, not raw
  EXPECT_EQ(Account_GetSessionToken("Ann Lee").size(), ACCOUNT_TOKEN_LENGTH);
  // The service kept a salted digest it can check: signing in works with the same password only.
  Account_EndSession(nullptr);
  // The registration already signed Ann in, so the session is dropped first and this success has
  // to come from the password.
  EXPECT_EQ(Account_CheckUserAndPassword(nullptr, "Ann Lee", "pw!pw", nullptr, 0), 1);
  EXPECT_EQ(Account_CheckUserAndPassword(nullptr, "Ann Lee", "pw!px", nullptr, 0), 0);

  // A provider account registers with what the provider issued for its user, which the service checks
  // with the provider: an extra id alone, or a token of another user, registers nothing.
  service.AddProviderToken("FbTok99", "F_99");
  for (const char* forged : {"FbTok98", "F_99"})
  {
    // For a provider account the third argument carries the provider's token where an own account
    // passes its password. "FbTok98" was never issued, and "F_99" is merely the id offered as if
    // it were a token.
    EXPECT_EQ(Account_RegisterNewUser(ACCOUNT_TYPE_FACEBOOK, "Eve", forged, "F_99", nullptr, nullptr, "GB", nullptr,
                                      nullptr, 0),
              0)
        << forged;
    EXPECT_STREQ(Account_GetLastProblem(), "The sign-in service did not confirm who you are.");
  }
  EXPECT_FALSE(service.HasAccount("Eve"));
  EXPECT_EQ(Account_RegisterNewUser(ACCOUNT_TYPE_FACEBOOK, "Fay", nullptr, "F_99", nullptr, nullptr, "GB", nullptr,
                                    nullptr, 0),
            0);  // no proof at all: not even sent
  ASSERT_EQ(Account_RegisterNewUser(ACCOUNT_TYPE_FACEBOOK, "Fay", "FbTok99", "F_99", nullptr, nullptr, "GB", nullptr,
                                    nullptr, 0),
            1);
  // The whole map is compared, so a stray field would fail as well: a provider account sends
  // neither a proof nor, with a null address, an "em" field.
  EXPECT_EQ(LastForm(), (Fields{{"ac", "1"}, {"un", "Fay"}, {"fb", "F_99"}, {"pt", "FbTok99"}, {"cc", "GB"}}));

  // The in-use flag concerns the e-mail address only: it is 1 for Bob's address and stays 0 when
  // the user name is taken. Rows with a null reply are answered by the service's own rules.
  struct
  {
    const char* name;
    const char* email;
    const char* reply;
    const char* message;
    char inUse;
  } cases[] = {
      {"Bob", "new@example.com", nullptr, "That username is already associated with an account.", 0},
      {"Cat", "bob@example.com", nullptr, "That e-mail address is already associated with an account.", 1},
      {"Cat", "cat@example.com", "X bad_email", "That e-mail address is not acceptable.", 0},
      {"Cat", "cat@example.com", "X bad_uname", "That user name is not acceptable.", 0},
      {"Cat", "cat@example.com", "X PWBD", "The name or password entered was not correct.", 0},
      {"Cat", "cat@example.com", "X NODB", ACCOUNT_TEXT_SERVER_BUSY, 0},
      {"Cat", "cat@example.com", "X LIMT", ACCOUNT_TEXT_REGISTER_LIMIT, 0},
      {"Cat", "cat@example.com", "X ???", "Problem reading data from the server.", 0},
      {"Admin", "cat@example.com", nullptr, "That name is reserved.", 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.message);
    // A plain fixed reply will not do here, because it would also answer the name check and end
    // the registration before its second request. The route tells the two apart by method: the
    // check is a GET, the registration a POST.
    if (c.reply)
    {
      // The name check passes; the registration itself gets the answer.
      service.AddRoute(kAccounts, [reply = std::string(c.reply)](const TestHttpRequest& r) {
        TestHttpReply out;
        out.body = r.method == "GET" ? "Y" : reply;
        return out;
      });
    }
    EXPECT_EQ(Account_RegisterNewUser(ACCOUNT_TYPE_OWN, c.name, "pw", nullptr, nullptr, c.email, "GB", &inUse,
                                      nullptr, 0),
              0);
    EXPECT_STREQ(Account_GetLastProblem(), c.message);
    EXPECT_EQ(inUse, c.inUse);
    // Removes the route again, so that the "Admin" row, which has no reply of its own, reaches the
    // service.
    if (c.reply)
      service.AddRoute(kAccounts, nullptr);
  }
  // Wrong argument combinations are refused before anything is sent.
  service.ClearCalls();
  // The three bad combinations are an own account with an extra id, a Google account with a token
  // but no id, and an own account without a country code.
  EXPECT_EQ(Account_RegisterNewUser(ACCOUNT_TYPE_OWN, "Dan", "pw", "F_1", nullptr, "d@x.com", "GB", nullptr,
                                    nullptr, 0),
            0);
  EXPECT_EQ(Account_RegisterNewUser(ACCOUNT_TYPE_GOOGLE, "Dan", "tok", nullptr, nullptr, nullptr, "GB", nullptr,
                                    nullptr, 0),
            0);
  EXPECT_EQ(Account_RegisterNewUser(ACCOUNT_TYPE_OWN, "Dan", "pw", nullptr, nullptr, "d@x.com", nullptr, nullptr,
                                    nullptr, 0),
            0);
  EXPECT_STREQ(Account_GetLastProblem(), "An internal error occurred.");
  EXPECT_TRUE(service.Calls().empty());
}

TEST_F(AccountWebTest, QuestionsToTheAccountScript)
{
  // The availability calls have three results: 1 for free, 0 for taken and -1 when there is no
  // usable answer. Treating the result as a plain yes or no would turn a failure into "free".
  EXPECT_EQ(Account_IsUserNameAvaliable("Bob"), 0);
  EXPECT_EQ(LastForm(), (Fields{{"ac", "0"}, {"un", "Bob"}}));
  EXPECT_EQ(LastCall().method, "GET");
  EXPECT_EQ(Account_IsUserNameAvaliable("Zed"), 1);
  EXPECT_EQ(Account_IsEmailAvaliable("bob@example.com"), 0);
  EXPECT_EQ(LastForm(), (Fields{{"ac", "0"}, {"em", "bob@example.com"}}));
  EXPECT_EQ(Account_IsExtraIdAvaliable("G_42"), 1);
  EXPECT_EQ(LastForm(), (Fields{{"ac", "0"}, {"fb", "G_42"}}));
  // Fails the address rule before any request is made, hence -1 and not "taken".
  EXPECT_EQ(Account_IsEmailAvaliable("not an email"), -1);

  // The result is null for an acceptable name, otherwise the message to show, in a buffer the
  // caller frees.
  char* message = Account_CheckUserNameIsAcceptableOnline("Admin Al");
  ASSERT_NE(message, nullptr);
  EXPECT_STREQ(message, "That name is reserved.");
  EngFree(message, 0, "test");
  EXPECT_EQ(Account_CheckUserNameIsAcceptableOnline("Alf"), nullptr);
  message = Account_CheckUserNameIsAcceptableOnline("Al");  // under the game's 3 characters
  ASSERT_NE(message, nullptr);
  EXPECT_STREQ(message, "That name is not allowed.");
  EngFree(message, 0, "test");

  int status = -1;
  EXPECT_EQ(Account_GetStatusOnServerAndSendEmailIfNotVerified("bob@example.com", &status), 1);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(LastForm(), (Fields{{"ac", "6"}, {"em", "bob@example.com"}}));

  // An account's details (its e-mail) go to its own session only.
  char un[20], em[100], cc[3], ave[5];
  EXPECT_EQ(Account_GetUserInfoFromServer("Bob", nullptr, un, em, cc, ave, 1), 0);
  EXPECT_EQ(LastCall().reply, "X NOTK");
  EXPECT_EQ(Account_GetUserInfoFromServer(nullptr, "F_1", un, em, cc, ave, 1), 0);
  // From here on the same question succeeds, because the request now carries Bob's token. That
  // token is also why it is sent as a POST while the availability questions are GETs.
  ASSERT_EQ(Account_CheckUserAndPassword(nullptr, "Bob", "s3cret!", nullptr, 0), 1);
  EXPECT_EQ(Account_GetUserInfoFromServer("Bob", nullptr, un, em, cc, ave, 1), 1);
  EXPECT_EQ(LastForm(), (Fields{{"ac", "5"}, {"un", "Bob"}, {"tk", Account_GetSessionToken("Bob")}}));
  EXPECT_EQ(LastCall().method, "POST");
  EXPECT_STREQ(un, "Bob");
  EXPECT_STREQ(em, "bob@example.com");
  EXPECT_STREQ(cc, "DE");
  // An account without an avatar gives an empty extension and still counts as success; the reply
  // further down that leaves "ave" out altogether is refused.
  EXPECT_STREQ(ave, "");
  EXPECT_EQ(Account_GetUserInfoFromServer("Nobody", nullptr, un, em, cc, ave, 1), 0);
  EXPECT_EQ(Account_GetUserInfoFromServer("Bob", "F_1", un, em, cc, ave, 1), 0);  // one of the two only

  // Answers that would put a path into a local file name are refused.
  Reply(kAccounts, R"(Y {"un":"../x","em":"a@b.c","cc":"GB","ave":"png"})");
  EXPECT_EQ(Account_GetUserInfoFromServer("Bob", nullptr, un, em, cc, ave, 1), 0);
  Reply(kAccounts, R"(Y {"un":"Bob","em":"a@b.c","cc":"GB","ave":"p/ng"})");
  EXPECT_EQ(Account_GetUserInfoFromServer("Bob", nullptr, un, em, cc, ave, 1), 0);
  Reply(kAccounts, R"(Y {"un":"Bob","em":"a@b.c"})");
  EXPECT_EQ(Account_GetUserInfoFromServer("Bob", nullptr, un, em, cc, ave, 1), 0);

  // Availability errors.
  for (const char* reply : {"X NODB", "Maybe", "\n"})
  {
    Reply(kAccounts, reply);
    EXPECT_EQ(Account_IsUserNameAvaliable("Bob"), -1) << reply;
  }
}

TEST_F(AccountWebTest, ChangingRequestsNeedTheSessionToken)
{
  // Not signed in: the service refuses each change, and the game says why.
  EXPECT_EQ(Account_UpdateUserNameOnServer(nullptr, "Bob", "Bobby"), 0);
  EXPECT_STREQ(Account_GetLastProblem(), ACCOUNT_TEXT_SIGN_IN_AGAIN);
  EXPECT_EQ(LastCall().reply, "X NOTK");
  Account_ClearLastProblem();
  EXPECT_EQ(Account_ChangeEmailAddress(nullptr, "Bob", "bob@example.com", "b2@example.com"), 0);
  EXPECT_STREQ(Account_GetLastProblem(), ACCOUNT_TEXT_SIGN_IN_AGAIN);
  Account_ClearLastProblem();
  EXPECT_EQ(Account_UpdateCountryCodeOnServer("Bob", "FR"), 0);
  EXPECT_STREQ(Account_GetLastProblem(), ACCOUNT_TEXT_SIGN_IN_AGAIN);
  EXPECT_EQ(Account_UpdateExtraIdOnServer("bob@example.com", "F_7"), 0);
  // The last argument is the reporter, and it is the reporter's session that must supply the
  // token, not that of the player being reported.
  EXPECT_EQ(Account_ReportQuitter("Eve", "Zorvik", "R1", 2, "Bob"), 0);
  // Reads the account on the service's side, since a refusal told to the player would mean little
  // if the change had been stored anyway.
  EXPECT_EQ(service.Account("Bob").email, "bob@example.com");
  EXPECT_EQ(service.Account("Bob").countryCode, "DE");

  // A forged token is no better.
  Account_SetSession("Bob", "bob@example.com", std::string(ACCOUNT_TOKEN_LENGTH, 'Q').c_str());
  EXPECT_EQ(Account_UpdateCountryCodeOnServer("Bob", "FR"), 0);

  // Signed in, every change goes through, carrying the token.
  ASSERT_EQ(Account_CheckUserAndPassword(nullptr, "Bob", "s3cret!", nullptr, 0), 1);
  std::string token = Account_GetSessionToken("Bob");
  EXPECT_EQ(Account_UpdateCountryCodeOnServer("Bob", "FR"), 1);
  EXPECT_EQ(LastCall().text, "_UN_:Bob_CC_:FR_TK_:" + token + "_#_");
  EXPECT_EQ(LastCall().method, "POST");  // the token is never part of an address
  EXPECT_EQ(service.Account("Bob").countryCode, "FR");
  EXPECT_EQ(Account_UpdateExtraIdOnServer("bob@example.com", "F_7"), 1);
  EXPECT_EQ(LastCall().text, "_EM_:bob@example.com_FB_:F_7_TK_:" + token + "_#_");
  EXPECT_EQ(service.Account("Bob").extraId, "F_7");
  EXPECT_EQ(Account_ReportQuitter("Eve", "Zorvik", "R1", 2, "Bob"), 1);
  EXPECT_EQ(LastCall().text, R"({"version":1.0,"quitter":"Eve","program":"Zorvik","room_short":"R1","game_type":2,)"
                             R"("reporter":"Bob","tk":")" + token + R"("})");
  EXPECT_EQ(Account_ChangeEmailAddress(nullptr, "Bob", "bob@example.com", "b2@example.com"), 1);
  EXPECT_EQ(LastCall().text, R"({"v":1.0,"un":"Bob","oe":"bob@example.com","ne":"b2@example.com","tk":")" + token +
                                 R"("})");
  EXPECT_EQ(service.Account("Bob").email, "b2@example.com");

  ASSERT_EQ(Account_UpdateUserNameOnServer(nullptr, "Bob", "Bobby"), 1);
  EXPECT_EQ(LastForm(), (Fields{{"ac", "8"}, {"un", "Bob"}, {"nun", "Bobby"}, {"tk", token}}));
  EXPECT_EQ(LastCall().method, "POST");
  EXPECT_TRUE(service.HasAccount("Bobby"));
  // The session follows the rename: the same token is now found under the new name, so the player
  // does not have to sign in again.
  EXPECT_EQ(Account_GetSessionToken("Bobby"), token);
  // An account can be renamed once. The request carries a valid token under the new name, so the
  // refusal is about the earlier rename and not about the session.
  EXPECT_EQ(Account_UpdateUserNameOnServer(nullptr, "Bobby", "Robert"), 0);
  EXPECT_STREQ(Account_GetLastProblem(), "You have already changed your username.");
  ExpectNoSecretsInReplies();
}

TEST_F(AccountWebTest, RenameAnswersMapToTheirMessages)
{
  // Signs in before any fixed reply is set, because sign-ins go to the same script and would
  // receive that reply too.
  ASSERT_EQ(Account_CheckUserAndPassword(nullptr, "Bob", "s3cret!", nullptr, 0), 1);
  struct
  {
    const char* reply;
    const char* message;
  } cases[] = {
      {"X UNUN", "An error occurred.\n\nYou may need to disconnect and connect again."},
      {"X NUNE", "That username is already taken."},
      {"X UNCB", "You have already changed your username."},
      {"X NODB", ACCOUNT_TEXT_SERVER_BUSY},
      {"Yes", "An error occurred at the server."},
      {"\n", "No data was returned from the server."},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.reply);
    // Each reply replaces the one before. "Yes" shows that a word merely starting with "Y" is not
    // taken for success.
    Reply(kAccounts, c.reply);
    EXPECT_EQ(Account_UpdateUserNameOnServer(nullptr, "Bob", "Rob"), 0);
    EXPECT_STREQ(Account_GetLastProblem(), c.message);
  }
}

TEST_F(AccountWebTest, ABareHostForAPlainHttpServiceIsToldTheAddressToEnter)
{
  // The player types the host and port of a service that speaks plain HTTP, without its scheme: the
  // game tries https and learns the address to enter instead of a bare connection failure.
  std::string web = EngSettingsGetString(ENG_SETTING_WEB_SERVICE, "");
  ASSERT_EQ(web.rfind("http://", 0), 0u) << web;
  std::string hostAndPort = web.substr(7, web.find('/', 7) - 7);
  // The web service setting is cleared so that the address comes from the Server field instead.
  // The saved value goes back at the end of the test.
  EngSettingsSet(ENG_SETTING_WEB_SERVICE, nullptr);
  EngSettingsSetServerField(hostAndPort.c_str());
  EXPECT_EQ(Account_CheckUserAndPassword(nullptr, "Bob", "s3cret!", nullptr, 0), 0);
  std::string problem = Account_GetLastProblem();
  EXPECT_NE(problem.find("Enter the address its operator printed, such as http://" + hostAndPort), std::string::npos)
      << problem;
  // The same words wherever the address is used: after a sign-up's availability check as well (its
  // own answer is only "could not ask").
  EXPECT_EQ(Account_ServerAddressProblem(), problem);
  Account_ClearLastProblem();
  EXPECT_EQ(Account_IsUserNameAvaliable("Bob"), -1);
  EXPECT_EQ(Account_ServerAddressProblem(), problem);
  // The Server mended: the address not tried yet has no problem, and one the service answers at clears it.
  EngSettingsSetServerField(("http://" + hostAndPort).c_str());
  EXPECT_EQ(Account_ServerAddressProblem(), "");
  EXPECT_NE(Account_IsUserNameAvaliable("Bob"), -1);
  // The bare host failed before, but the answer just received wiped that record. Setting the field
  // alone tries nothing, so there is no problem to report yet.
  EngSettingsSetServerField(hostAndPort.c_str());
  EXPECT_EQ(Account_ServerAddressProblem(), "");
  EngSettingsSetServerField("");
  EngSettingsSet(ENG_SETTING_WEB_SERVICE, web.c_str());
}

TEST_F(AccountWebTest, SlowCutAndMissingAnswersFailWithinTheTimeOut)
{
  TestHttpReply slow;
  slow.body = "Y";
  slow.delaySeconds = 5;  // longer than the service's 2-second time-out
  TestHttpReply never;
  never.neverAnswer = true;
  TestHttpReply cut;
  // The answer begins like a good sign-in but the connection ends before it is complete. The part
  // that did arrive must not be read as a reply.
  cut.body = "Y 1 " + std::string(ACCOUNT_TOKEN_LENGTH, 'a');
  cut.cutAfterBytes = 6;
  for (const TestHttpReply& reply : {slow, never, cut})
  {
    service.SetReply(kAccounts, reply);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Account_CheckUserAndPassword(nullptr, "Bob", "s3cret!", nullptr, 0), 0);
    EXPECT_STREQ(Account_GetLastProblem(), "Problem connecting to server.");
    EXPECT_EQ(Account_IsUserNameAvaliable("Bob"), -1);
    // The bound covers both requests of the row together, and is wide enough that a slow machine
    // does not fail the test.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(12));
  }
  EXPECT_EQ(Account_GetSessionToken("Bob"), "");

  // Nothing listening at all.
  EngSettingsSet(ENG_SETTING_WEB_SERVICE, ("http://127.0.0.1:" + std::to_string(TestHttpServer::UnusedPort())).c_str());
  EXPECT_EQ(Account_CheckUserAndPassword(nullptr, "Bob", "s3cret!", nullptr, 0), 0);
  EXPECT_STREQ(Account_GetLastProblem(), "Problem connecting to server.");
  EXPECT_EQ(Account_ReportQuitter("Eve", "Zorvik", "R1", 2, "Bob"), 0);
  EXPECT_TRUE(TestLogContains("Problem reporting."));
}

TEST_F(AccountWebTest, FormsThatDoNotFitAreRefusedNotCut)
{
  // Base64 turns each started group of 3 bytes into 4 characters: 400 bytes are 134 groups, so 536
  // characters. The 300 below make exactly 400 and fit.
  std::string longName(400, 'n');  // 400 characters become 536 of base64
  EXPECT_EQ(Account_IsUserNameAvaliable(longName.c_str()), -1);
  EXPECT_TRUE(TestLogContains("Form too long"));
  // Has to be checked before the request that fits, which is recorded. A name cut short would have
  // asked about a different user.
  EXPECT_TRUE(service.Calls().empty());
  std::string fits(300, 'n');
  EXPECT_EQ(Account_IsUserNameAvaliable(fits.c_str()), 1);
  EXPECT_EQ(LastForm()["un"], fits);
}

TEST_F(AccountWebTest, RatingsTable)
{
  const std::string path = WebServiceScript(WEB_SCRIPT_GET_RATINGS).path;
  // The 7s are markers: a player without a rating leaves them as they are, so callers must set
  // their own starting values before asking.
  unsigned played = 7, won = 7, lost = 7;
  unsigned short level = 7;
  // No rating on the service: success, outputs untouched.
  EXPECT_EQ(Account_GetRatingsFromServer("Zorvik", "Main", 2, "Bob", &played, &won, &lost, &level), 1);
  EXPECT_EQ(LastCall().text, R"({"program":"Zorvik","room_name":"Main","game_type":2,"user_name":"Bob"})");
  EXPECT_EQ(played, 7u);

  // Columns are read by position: "_1" is the level, "_2" the games played, "_3" those won and
  // "_4" those lost, while "_0" is not handed back. Numbers arrive as strings and have to be
  // converted.
  service.SetTable(path, R"({"rc":1,"num_cols":5,"rows":[{"_0":"x","_1":"12","_2":"30","_3":"20","_4":"9"}]})");
  EXPECT_EQ(Account_GetRatingsFromServer("Zorvik", "Main", 2, "Bob", &played, &won, &lost, &level), 1);
  EXPECT_EQ(level, 12);
  EXPECT_EQ(played, 30u);
  EXPECT_EQ(won, 20u);
  EXPECT_EQ(lost, 9u);

  // A result must be one row of five columns that all convert. "70000" is a proper number but does
  // not fit the level's unsigned short, which ends at 65535, so it is refused rather than wrapped
  // to 4464.
  struct
  {
    const char* table;
    const char* line;
  } bad[] = {
      {R"({"rc":1,"num_cols":5,"rows":[{"_0":"x","_1":"1","_2":"1","_3":"1","_4":"1"},{"_0":"x","_1":"1","_2":"1","_3":"1","_4":"1"}]})",
       "Rows: 2."},
      {R"({"rc":1,"num_cols":4,"rows":[{"_0":"x","_1":"1","_2":"1","_3":"1"}]})", "Cols: 4."},
      {R"({"rc":1,"num_cols":5,"rows":[{"_0":"x","_1":"1","_2":"lots","_3":"1","_4":"1"}]})", "Problem in data"},
      {R"({"rc":1,"num_cols":5,"rows":[{"_0":"x","_1":"70000","_2":"1","_3":"1","_4":"1"}]})", "Problem in data"},
  };
  for (const auto& c : bad)
  {
    SCOPED_TRACE(c.line);
    // Two rows expect the same line, so without clearing the log the second could pass on the
    // first one's message.
    TestClearLog();
    service.SetTable(path, c.table);
    EXPECT_EQ(Account_GetRatingsFromServer("Zorvik", "Main", 2, "Bob", &played, &won, &lost, &level), 0);
    EXPECT_TRUE(TestLogContains(c.line));
  }
  EXPECT_EQ(Account_GetRatingsFromServer("Zorvik", "Main", -1, "Bob", &played, &won, &lost, &level), 0);
}

TEST_F(AccountWebTest, AvatarsGoUpWithTheTokenAndComeDown)
{
  std::string dir = TestMakeTempDir("avatars");
  // Since 7 is odd, i * 7 runs through all 256 byte values, zeros included, so code that treated
  // the data as a C string would cut it short. It is no real PNG, which makes the upload send the
  // bytes unchanged.
  std::string picture(3000, '\0');
  for (size_t i = 0; i < picture.size(); i++)
    picture[i] = char(i * 7);
  TestWriteFile(dir + "/me.png", picture);

  EXPECT_EQ(Account_UploadAvatarToServer("Bob", (dir + "/me.png").c_str()), 0);  // not signed in
  ASSERT_EQ(Account_CheckUserAndPassword(nullptr, "Bob", "s3cret!", nullptr, 0), 1);
  std::string token = Account_GetSessionToken("Bob");
  ASSERT_EQ(Account_UploadAvatarToServer("Bob", (dir + "/me.png").c_str()), 1);
  // The header names the account, the extension and the token, and "_#_" ends it. What follows is
  // raw file data, which may hold any byte, so only the first "_#_" can count as the mark.
  EXPECT_EQ(LastCall().text, "UN:Bob_^_png_^_" + token + "_#_" + picture);
  EXPECT_EQ(service.Account("Bob").avatarExt, "png");

  // A picture the game cannot read, of a kind avatars cannot be, is not sent at all...
  TestWriteFile(dir + "/me.webp", picture);
  // Forgets the good upload, so that an empty list proves the .webp was stopped before sending.
  service.ClearCalls();
  EXPECT_EQ(Account_UploadAvatarToServer("Bob", (dir + "/me.webp").c_str()), 0);
  EXPECT_TRUE(service.Calls().empty());
  // ...and the service refuses one sent anyway: stored, it would make every sign-in refuse the account.
  const std::string payload = Account_MakeAvatarUploadPayload("Bob", "webp", token.c_str(), picture.data(), 100);
  unsigned sealedSize = 0;
  char* sealed = EngZlibEncryptAndCompressData(WebServiceKey(WEB_SCRIPT_UPLOAD_AVATAR).c_str(), payload.data(),
                                               unsigned(payload.size()), &sealedSize, 0);
  ASSERT_NE(sealed, nullptr);
  CurlInterface transfer("test");
  EXPECT_EQ(transfer.UploadToUrl(WebServiceUrl(WEB_SCRIPT_UPLOAD_AVATAR).c_str(), sealed, sealedSize, 2, nullptr), 0);
  EngFree(sealed, 0, "test");
  EXPECT_EQ(LastCall().reply, "X BADE");
  // Still the extension from the first upload: a refused picture must not disturb the stored one.
  EXPECT_EQ(service.Account("Bob").avatarExt, "png");

  // The download names the file URL-encoded and keeps it byte for byte.
  service.AddFile("/network/avatars/Bob%20Two.png", picture);
  ASSERT_EQ(Account_DownloadAvatarToFile("Bob Two.png", (dir + "/got.png").c_str()), 1);
  EXPECT_EQ(TestReadFile(dir + "/got.png"), picture);
  // A failed download must not leave an empty or partial file, which a later look for the avatar
  // would take for a picture.
  EXPECT_EQ(Account_DownloadAvatarToFile("Missing.png", (dir + "/none.png").c_str()), 0);
  EXPECT_FALSE(EngFileExists((dir + "/none.png").c_str(), 0));
  EXPECT_EQ(Account_DownloadAvatarToFile("Bob", (dir + "/x.png").c_str()), 0);
  EXPECT_TRUE(TestLogContains("No extension in filename2 [Bob]."));
}
}  // namespace

namespace
{
// A PNG file of w x h pixels, and the size of a PNG held in memory.
void WritePng(const std::string& path, unsigned w, unsigned h)
{
  // Four bytes per pixel. The size_t cast makes the multiplication run in size_t rather than in
  // unsigned.
  std::vector<unsigned char> rgba(size_t(w) * h * 4, 180);
  // A failed ASSERT leaves only this helper, not the test that called it; the test then goes on
  // and fails on the missing file.
  ASSERT_EQ(lodepng_encode32_file(path.c_str(), rgba.data(), w, h), 0u);
}
// Returns 0 by 0 for data that does not decode, which no expected size matches, so a broken
// picture shows up as a size mismatch.
std::pair<unsigned, unsigned> PngSize(const unsigned char* png, size_t size)
{
  unsigned char* out = nullptr;
  unsigned w = 0, h = 0;
  if (lodepng_decode32(&out, &w, &h, png, size) != 0)
    return {0, 0};
  // lodepng allocates the pixels with malloc by default, so they go back through free and not
  // EngFree.
  free(out);
  return {w, h};
}

TEST_F(AccountWebTest, PhotosBecomeSmallPngs)
{
  std::string dir = TestMakeTempDir("photos");
  // Sizes shrink by a whole divisor until the longer side is at most 256: 512 by 300 is divided by
  // 2, and 1000 by 100 by 4, giving 250 by 25 rather than a stretch to 256. A picture that already
  // fits keeps its size.
  struct
  {
    unsigned w, h, outW, outH;
  } cases[] = {{512, 300, 256, 150}, {200, 200, 200, 200}, {1000, 100, 250, 25}};
  for (const auto& c : cases)
  {
    std::string path = dir + "/p" + std::to_string(c.w) + ".png";
    WritePng(path, c.w, c.h);
    unsigned size = 0;
    unsigned char* png = Account_GetPngDataFromPhoto(path.c_str(), &size);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(PngSize(png, size), std::make_pair(c.outW, c.outH));
    EngFree(png, 0, "test");
  }
  TestWriteFile(dir + "/broken.jpg", "not a picture");
  // Set to 7 beforehand so that the 0 proves a failure resets the size along with returning null.
  unsigned size = 7;
  EXPECT_EQ(Account_GetPngDataFromPhoto((dir + "/broken.jpg").c_str(), &size), nullptr);
  EXPECT_EQ(size, 0u);

  // A picture goes up as PNG.
  ASSERT_EQ(Account_CheckUserAndPassword(nullptr, "Bob", "s3cret!", nullptr, 0), 1);
  ASSERT_EQ(Account_UploadAvatarToServer("Bob", (dir + "/p512.png").c_str()), 1);
  std::string sent = LastCall().text;
  // Skips the header and its 3-character end mark, leaving the picture itself. It decodes as 256
  // by 150, so the upload sends the reduced picture and not the 512 by 300 file.
  size_t start = sent.find("_#_") + 3;
  EXPECT_EQ(sent.substr(0, 8), "UN:Bob_^");
  EXPECT_EQ(PngSize(reinterpret_cast<const unsigned char*>(sent.data()) + start, sent.size() - start),
            std::make_pair(256u, 150u));
  EXPECT_EQ(service.Account("Bob").avatarExt, "png");
}
}  // namespace

namespace
{
// The downloader is a plain function pointer and cannot capture anything, so the id it was asked
// for is passed to the test through this global.
std::string g_pictureAsked;
// Stands in for the provider: writes a real 64 by 64 picture to the path it is given and returns 1
// on success, as the upload that follows needs a file it can read.
char FakeFacebookPicture(const char* id, const char* path)
{
  g_pictureAsked = id;
  std::vector<unsigned char> rgba(64 * 64 * 4, 90);
  return lodepng_encode32_file(path, rgba.data(), 64, 64) == 0 ? 1 : 0;
}

TEST_F(AccountWebTest, ProviderRegistrationTakesTheProvidersPicture)
{
  Account_SetProviderPictureDownloader(ACCOUNT_TYPE_FACEBOOK, FakeFacebookPicture);
  service.AddProviderToken("FbTok777", "F_777");
  ASSERT_EQ(Account_RegisterNewUser(ACCOUNT_TYPE_FACEBOOK, "Fay", "FbTok777", "F_777", nullptr, "fay@example.com",
                                    "GB", nullptr, nullptr, 0),
            1);
  // The downloader is registered outside the fixture and would otherwise stay in place for later
  // tests.
  Account_SetProviderPictureDownloader(ACCOUNT_TYPE_FACEBOOK, nullptr);
  // The account's id is "F_777", but the provider is asked for "777": the two-character prefix is
  // the game's own mark.
  EXPECT_EQ(g_pictureAsked, "777");
  EXPECT_EQ(service.Account("Fay").avatarExt, "png");
  // The picture passes through a file in the preferences folder, which has to be gone once it has
  // been uploaded.
  EXPECT_FALSE(EngFileExists(PrefFolderGetMainFolderWithFileAppended("Fay.jpg"), 0));
  // Without a way to fetch it, the registration stands and no avatar is made.
  EXPECT_EQ(Account_UpdateAvatarIfNeeded(ACCOUNT_TYPE_GOOGLE, "Fay", nullptr, "http://pic", nullptr, 0), 0);
  EXPECT_EQ(Account_UpdateAvatarIfNeeded(ACCOUNT_TYPE_OWN, "Fay", "1", nullptr, nullptr, 0), 0);
}
}  // namespace

namespace
{
TEST_F(AccountWebTest, EncryptedRequestsReadTheirShortReplies)
{
  ASSERT_EQ(Account_CheckUserAndPassword(nullptr, "Bob", "s3cret!", nullptr, 0), 1);
  const std::string email = WebServiceScript(WEB_SCRIPT_CHANGE_EMAIL).path;
  const std::string details = WebServiceScript(WEB_SCRIPT_UPDATE_DETAILS).path;
  const std::string stats = WebServiceScript(WEB_SCRIPT_UPDATE_STATS).path;
  // Success takes a "Y" standing on its own, as in "Y done"; "Yes" is an error. An empty answer is
  // logged as "(no data)", so the log still shows that something was asked.
  struct
  {
    const char* reply;
    char result;
    const char* emailLine;
  } cases[] = {
      {"Y done", 1, nullptr},
      {"X NODB", 0, "Error changing email [X NODB]."},
      {"Yes", 0, "Error changing email [Yes]."},
      {"", 0, "Error changing email [(no data)]."},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.reply);
    TestClearLog();
    Account_ClearLastProblem();
    // All three scripts get the same answer, so one table covers the three requests. The sign-in
    // above used the accounts script and is not affected.
    for (const std::string* path : {&email, &details, &stats})
      Reply(*path, c.reply);
    EXPECT_EQ(Account_ChangeEmailAddress(nullptr, "Bob", nullptr, "new@example.com"), c.result);
    EXPECT_EQ(Account_UpdateCountryCodeOnServer("Bob", "FR"), c.result);
    EXPECT_EQ(Account_ReportQuitter("Eve", "Zorvik", "R1", 0, "Bob"), c.result);
    // Failures are worded per request in the log, while the player sees one general message for
    // the e-mail change.
    if (c.emailLine)
    {
      EXPECT_TRUE(TestLogContains(c.emailLine));
      EXPECT_STREQ(Account_GetLastProblem(), "A problem occurred at the server.");
      EXPECT_TRUE(TestLogContains("Error uploading details."));
      EXPECT_TRUE(TestLogContains("Error reporting."));
    }
  }
  // The old address may be empty; a bad one (or a bad new one) never reaches the service.
  EXPECT_EQ(LastCall().path, stats);
  EXPECT_EQ(Account_ChangeEmailAddress(nullptr, "Bob", "not-an-address", "new@example.com"), 0);
  EXPECT_STREQ(Account_GetLastProblem(), "Your old email address is not valid.");
  EXPECT_EQ(Account_ChangeEmailAddress(nullptr, "Bob", "", "new@"), 0);
  EXPECT_STREQ(Account_GetLastProblem(), "Your new email address is not valid.");
  EXPECT_EQ(LastCall().path, stats);
}

TEST_F(AccountWebTest, InflatedTablesAreCapped)
{
  // A tiny answer that would inflate to many megabytes is refused, not allocated.
  std::string huge = R"({"rc":1,"num_cols":5,"rows":[{"_0":")" + std::string(8 << 20, 'a') + R"("}]})";
  service.SetTable(WebServiceScript(WEB_SCRIPT_GET_RATINGS).path, huge);
  unsigned played = 0;
  EXPECT_EQ(Account_GetRatingsFromServer("Zorvik", "Main", 2, "Bob", &played, nullptr, nullptr, nullptr), 0);
  // The log line shows that the inflating itself stopped at its limit, and that the failure did
  // not come from the row's missing columns.
  EXPECT_TRUE(TestLogContains("buffer overrun"));
}
}  // namespace
