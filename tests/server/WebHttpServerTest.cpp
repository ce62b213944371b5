// What a connection counts against in the web service's transport: one address, an IPv6 /64, and the
// wider network (/24, /56); what a request costs it.
#include "WebHttpServer.h"
#include "WebSender.h"

#include "WebCodec.h"

#include <gtest/gtest.h>

TEST(WebHttpServer, SendersAreCountedByAddressAndIpv6ByItsSlash64)
{
  const struct
  {
    const char* peer;
    const char* key;
    const char* network;
  } cases[] = {
      {"203.0.113.7", "203.0.113.7", "203.0.113.0/24"},
      {"::ffff:198.51.100.7", "198.51.100.7", "198.51.100.0/24"},  // an IPv4 peer of a dual-stack socket
      {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64", "2001:db8:1::/56"},
      {"2001:0db8:0001:02ff::1", "2001:db8:1:2ff::/64", "2001:db8:1:200::/56"},  // one network, however spelt
      {"::1", "::/64", "::/56"},
      {"not an address", "", ""},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(WebHttpServer::AddressKey(c.peer), c.key) << c.peer;
    EXPECT_EQ(WebSenderNetwork(c.peer), c.network) << c.peer;
  }
}

TEST(WebHttpServer, OnlyPasswordRequestsWaitForAHashAndEachPageHasItsBodyBound)
{
  const std::string accounts = WebScriptPath(WS_ACCOUNTS);
  const std::string name = "un=" + webcodec::Base64Encode("Blue");
  const struct
  {
    std::string method, path, form;
    bool hashes;
  } cases[] = {
      {"POST", accounts, "ac=2&" + name, true},   // sign-in
      {"POST", accounts, "ac=1&" + name, true},   // registration
      {"GET", accounts, "ac=2&" + name, true},    // the form in the query of a GET
      {"POST", accounts, "ac=6&" + name, false},  // status
      {"POST", accounts, "ac=0&" + name, false},  // availability
      {"POST", accounts, "ac=13&" + name, false}, // renewal
      {"POST", accounts, "ac=5&" + name, false},  // details
      {"POST", accounts, "ac=2&ac=2", false},     // refused by the core before any work
      {"POST", WebScriptPath(WS_SCORES), "ac=2", false},
  };
  for (const auto& c : cases)
  {
    WebRequest request;
    request.method = c.method;
    request.path = c.path;
    (c.method == "POST" ? request.body : request.query) = c.form;
    EXPECT_EQ(WebRequestHashes(request), c.hashes) << c.method << " " << c.form;
    if (c.hashes)
    {
      EXPECT_EQ(WebRequestAccount(request), "Blue");
    }
  }
  constexpr size_t kMost = 2 * 1024 * 1024;
  EXPECT_LT(WebRequestBodyBytes(accounts, kMost), 64u * 1024);
  EXPECT_GT(WebRequestBodyBytes(WebScriptPath(WS_UPLOAD_AVATAR), kMost), WebScriptPayloadBytes(WS_UPLOAD_AVATAR));
  EXPECT_LE(WebRequestBodyBytes(WebScriptPath(WS_UPLOAD_AVATAR), kMost), kMost);
  EXPECT_GT(WebRequestBodyBytes(WebScriptPath(WS_REPORT_PLAYER), kMost), WebScriptPayloadBytes(WS_REPORT_PLAYER) * 4 / 3);
}
