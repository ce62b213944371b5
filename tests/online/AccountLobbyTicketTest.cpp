// The lobby ticket of a run that did not sign in: a registration's session carries none, and a later
// start has only the saved renewal; Account_ObtainLobbyTicket renews the session for one.
#include "AccountWeb.h"

#include "CurlInterface.h"
#include "TestWebService.h"
#include "WebService.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>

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
  // Once had, it is not asked for again.
  EXPECT_EQ(Account_ObtainLobbyTicket("Ann"), kTicket);
  EXPECT_EQ(renewals, 1);

  // A later start: only the saved renewal.
  Account_EndSession(nullptr);
  ASSERT_TRUE(Account_SetRenewal("Ann", "ann@example.com", renewal.c_str(), ""));
  EXPECT_EQ(Account_ObtainLobbyTicket("Ann"), kTicket);
  EXPECT_EQ(renewals, 2);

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
}  // namespace
