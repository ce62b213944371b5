// The lobby ticket on the game's side: a run that did not sign in (a registration's session carries
// none, and a later start has only the saved renewal) and a ticket past half its life renew the session.
#include "AccountWeb.h"

#include "CurlInterface.h"
#include "EngEncryption.h"
#include "EngFile.h"
#include "EngMain.h"
#include "TestSupport.h"
#include "TestWebService.h"
#include "WebService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
const std::string kTicket = "v1.eyJpZCI6MX0.c2lnbmF0dXJl";

TEST(AccountLobbyTicket, ARunWithoutASignInRenewsItsSessionForTheTicket)
{
  CurlInterface_InitCurl();
  Account_EndSession(nullptr);
  const std::string registered(ACCOUNT_TOKEN_LENGTH, 'r'), renewal(ACCOUNT_TOKEN_LENGTH, 'n'),
    renewed(ACCOUNT_TOKEN_LENGTH, 's');
  TestWebService service;
  std::mutex lock;
  std::string renewalAnswer = "Y " + renewed + " {\"lobby_ticket\":\"" + kTicket + "\"}";
  int renewals = 0;
  // The account script as a service that signs tickets answers it: a registration's session without
  // one, a renewal token, a renewed session with one.
  service.AddRoute(WebServiceScript(WEB_SCRIPT_ACCOUNTS).path, [&](const TestHttpRequest& request) {
    const auto form = TestWebService::DecodeForm(request.method == "POST" ? request.body : request.query);
    const std::string ac = form.count("ac") ? form.at("ac") : "";
    std::lock_guard<std::mutex> hold(lock);
    TestHttpReply reply;
    reply.body = ac == "0" || ac == "10" ? "Y" : ac == "1" ? "Y " + registered : ac == "14" ? "Y " + renewal : "X BADD";
    if (ac == "13")
    {
      ++renewals;
      reply.body = renewalAnswer;
    }
    return reply;
  });

  // Registered in this run: the session has no ticket until it is renewed.
  char inUse = 0;
  ASSERT_EQ(Account_RegisterNewUser(ACCOUNT_TYPE_OWN, "Ann", "pass1", nullptr, nullptr, "ann@example.com", "DE", &inUse,
                                    nullptr, 0),
            1);
  EXPECT_EQ(Account_GetLobbyTicket("Ann"), "");
  EXPECT_EQ(Account_ObtainLobbyTicket("Ann"), kTicket);
  EXPECT_EQ(Account_GetSessionToken("Ann"), renewed);
  EXPECT_EQ(Account_GetLobbyKey(kTicket), "") << "the service gave no key";
  // Once had, it is not asked for again.
  EXPECT_EQ(Account_ObtainLobbyTicket("Ann"), kTicket);
  EXPECT_EQ(renewals, 1);

  // A later start: only the saved renewal.
  Account_EndSession(nullptr);
  ASSERT_TRUE(Account_SetRenewal("Ann", "ann@example.com", renewal.c_str(), ""));
  EXPECT_EQ(Account_ObtainLobbyTicket("Ann"), kTicket);
  EXPECT_EQ(renewals, 2);

  // A service that seals lobby logins gives the ticket's key beside it: kept for that ticket; a
  // malformed one is not.
  const std::string key(64, 'a'), keyed = kTicket + "k";
  for (const auto& [given, kept] : {std::pair{key, key}, std::pair{std::string(63, 'a'), std::string()},
                                    std::pair{std::string(63, 'a') + "g", std::string()}})
  {
    Account_EndSession(nullptr);
    ASSERT_TRUE(Account_SetRenewal("Ann", "ann@example.com", renewal.c_str(), ""));
    {
      std::lock_guard<std::mutex> hold(lock);
      renewalAnswer = "Y " + renewed + " {\"lobby_ticket\":\"" + keyed + "\",\"lobby_key\":\"" + given + "\"}";
    }
    EXPECT_EQ(Account_ObtainLobbyTicket("Ann"), keyed);
    EXPECT_EQ(Account_GetLobbyKey(keyed), kept) << given;
  }
  {
    std::lock_guard<std::mutex> hold(lock);
    renewalAnswer = "Y " + renewed + " {\"lobby_ticket\":\"" + kTicket + "\"}";
  }

  // A service that no longer takes the renewal: no ticket, and the lobby is told none.
  Account_EndSession(nullptr);
  ASSERT_TRUE(Account_SetRenewal("Ann", "ann@example.com", renewal.c_str(), ""));
  {
    std::lock_guard<std::mutex> hold(lock);
    renewalAnswer = "X NOTK";
  }
  EXPECT_EQ(Account_ObtainLobbyTicket("Ann"), "");
  EXPECT_EQ(Account_ObtainLobbyTicket(""), "");
  Account_EndSession(nullptr);
}

double g_now = 1000;
double FakeNow() { return g_now; }
void FakeSleep(unsigned ms) { g_now += ms / 1000.0; }

// A ticket lives minutes: one past half its life is renewed before a lobby login, so a game that stays
// on for hours still gets in. Each renewal brings a new renewal token, which replaces the saved one.
TEST(AccountLobbyTicket, AnOldTicketIsRenewedAndTheNewRenewalIsSaved)
{
  CurlInterface_InitCurl();
  Account_EndSession(nullptr);
  const EngClockSource fake{&FakeNow, &FakeSleep};
  EngMainSetClockSource(&fake);
  const std::string first(ACCOUNT_TOKEN_LENGTH, 'a'), second(ACCOUNT_TOKEN_LENGTH, 'b');
  TestWebService service;
  std::mutex lock;
  std::vector<std::string> offered;  // the renewal tokens the game offered, in order
  int renewals = 0;
  service.AddRoute(WebServiceScript(WEB_SCRIPT_ACCOUNTS).path, [&](const TestHttpRequest& request) {
    const auto form = TestWebService::DecodeForm(request.method == "POST" ? request.body : request.query);
    std::lock_guard<std::mutex> hold(lock);
    TestHttpReply reply;
    reply.body = "X BADD";
    if (form.count("ac") && form.at("ac") == "13")
    {
      offered.push_back(form.count("rt") ? form.at("rt") : "");
      ++renewals;
      const std::string next(ACCOUNT_TOKEN_LENGTH, char('k' + renewals));
      reply.body = "Y " + std::string(ACCOUNT_TOKEN_LENGTH, char('S' + renewals)) + " {\"renewal_token\":\"" + next +
                   "\",\"lobby_ticket\":\"" + kTicket + std::to_string(renewals) +
                   "\",\"lobby_ticket_seconds\":600}";
    }
    return reply;
  });
  EngEncryptionInit("TicketTests");
  const std::string file = TestMakeTempDir("AccountTicket") + "/Ann.acs";
  ASSERT_TRUE(Account_SaveRenewalFile(file.c_str(), first));
  ASSERT_TRUE(Account_SetRenewal("Ann", "", first.c_str(), file.c_str()));

  EXPECT_EQ(Account_ObtainLobbyTicket("Ann"), kTicket + "1");
  g_now += 299;  // within half its life: kept
  EXPECT_EQ(Account_ObtainLobbyTicket("Ann"), kTicket + "1");
  EXPECT_EQ(renewals, 1);
  g_now += 2;  // past it: renewed, with the renewal token the last renewal gave
  EXPECT_EQ(Account_GetLobbyTicket("Ann"), "");
  EXPECT_EQ(Account_ObtainLobbyTicket("Ann"), kTicket + "2");
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[0], first);
  EXPECT_EQ(offered[1], std::string(ACCOUNT_TOKEN_LENGTH, 'l'));
  // The saved sign-in is the newest token: the next start offers one that works.
  char block[ACCOUNT_TOKEN_LENGTH + 1] = {};
  ASSERT_TRUE(EngEncryptionReadFromFileAndDecrypt(file.c_str(), block, sizeof block));
  EXPECT_EQ(std::string(block), std::string(ACCOUNT_TOKEN_LENGTH, 'm'));
  EngMainSetClockSource(nullptr);
  Account_EndSession(nullptr);
  EngFileDeleteIfExists(file.c_str(), 0);
}

// A fetch on another thread touches nothing of this run's sessions: they change only when the main
// thread keeps the answer, and not at all when the account signed out meanwhile. Until it is kept, the
// saved renewal token is the fetch's: a renewal on the main thread does not spend it a second time (the
// service would refuse that one and end a sign-in that holds).
TEST(AccountLobbyTicket, AFetchOnAnotherThreadIsKeptOnlyOnTheMainThreadAndNotAfterASignOut)
{
  CurlInterface_InitCurl();
  const std::string renewal(ACCOUNT_TOKEN_LENGTH, 'n'), renewed(ACCOUNT_TOKEN_LENGTH, 's'),
      next(ACCOUNT_TOKEN_LENGTH, 't');
  TestWebService service;
  std::atomic<int> renewals{0};
  service.AddRoute(WebServiceScript(WEB_SCRIPT_ACCOUNTS).path, [&](const TestHttpRequest& request) {
    const auto form = TestWebService::DecodeForm(request.method == "POST" ? request.body : request.query);
    TestHttpReply reply;
    const bool renewing = form.count("ac") && form.at("ac") == "13";
    renewals += renewing ? 1 : 0;
    reply.body = renewing ? "Y " + renewed + " {\"renewal_token\":\"" + next + "\",\"lobby_ticket\":\"" + kTicket + "\"}"
                          : "X BADD";
    return reply;
  });
  for (const bool signedOutMeanwhile : {false, true})
  {
    SCOPED_TRACE(signedOutMeanwhile ? "signed out meanwhile" : "still signed in");
    Account_EndSession(nullptr);
    ASSERT_TRUE(Account_SetRenewal("Ann", "ann@example.com", renewal.c_str(), ""));
    std::shared_ptr<AccountLobbyTicketFetch> fetch = AccountLobbyTicketFetch::Prepare("Ann");
    ASSERT_TRUE(fetch);
    EXPECT_FALSE(fetch->Keep()) << "kept before it was fetched";
    std::string ticket;
    renewals = 0;
    std::thread([&] { ticket = fetch->Fetch(); }).join();
    EXPECT_TRUE(fetch->Fetched());
    EXPECT_EQ(ticket, kTicket);
    EXPECT_EQ(Account_GetLobbyTicket("Ann"), "") << "the worker changed the sessions";
    EXPECT_EQ(Account_GetSessionToken("Ann"), "");
    EXPECT_EQ(renewals, 1) << "the saved renewal token was offered twice";
    if (signedOutMeanwhile)
      Account_EndSession(nullptr);
    EXPECT_EQ(fetch->Keep(), !signedOutMeanwhile);
    EXPECT_EQ(Account_GetLobbyTicket("Ann"), signedOutMeanwhile ? "" : kTicket);
    EXPECT_EQ(Account_GetRenewalToken("Ann"), signedOutMeanwhile ? "" : next);
  }
  // The account layer's own thread (Network Game's check of a saved sign-in) does the same.
  Account_EndSession(nullptr);
  ASSERT_TRUE(Account_SetRenewal("Ann", "ann@example.com", renewal.c_str(), ""));
  std::shared_ptr<AccountLobbyTicketFetch> fetch = AccountLobbyTicketFetch::Prepare("Ann");
  ASSERT_TRUE(fetch);
  AccountLobbyTicketFetch::FetchInBackground(fetch);
  for (int i = 0; i < 2000 && !fetch->Fetched(); i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(fetch->Keep());
  EXPECT_EQ(Account_GetLobbyTicket("Ann"), kTicket);
  EXPECT_FALSE(AccountLobbyTicketFetch::Prepare("Nobody"));
  Account_EndSession(nullptr);
}
}  // namespace
