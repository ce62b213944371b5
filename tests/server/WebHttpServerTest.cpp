// What a connection counts against in the web service's transport: one address, an IPv6 /64.
#include "WebHttpServer.h"

#include <gtest/gtest.h>

TEST(WebHttpServer, SendersAreCountedByAddressAndIpv6ByItsSlash64)
{
  const struct
  {
    const char* peer;
    const char* key;
  } cases[] = {
      {"203.0.113.7", "203.0.113.7"},
      {"::ffff:198.51.100.7", "198.51.100.7"},  // an IPv4 peer of a dual-stack socket
      {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
      {"2001:0db8:0001:0002::1", "2001:db8:1:2::/64"},  // one network, however it is spelt
      {"::1", "::/64"},
      {"not an address", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WebHttpServer::AddressKey(c.peer), c.key) << c.peer;
}
