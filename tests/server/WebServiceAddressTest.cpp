// The lobby's question for the caller's public address: the service answers the address the request
// came from, as plain text (an IPv4 peer of a dual-stack socket without its mapped prefix).
#include "WebServiceCore.h"

#include <gtest/gtest.h>

TEST(WebServiceAddress, TheCallerLearnsItsAddressAsTheServiceSeesIt)
{
  WebServiceCore core(OpenWebStore(":memory:", ""), WebServiceOptions{});
  const struct
  {
    const char* from;
    const char* answer;
  } cases[] = {{"203.0.113.1", "203.0.113.1"}, {"::ffff:198.51.100.7", "198.51.100.7"}, {"2001:db8::5", "2001:db8::5"}};
  for (const auto& c : cases)
  {
    const WebReply reply = core.Handle(WebRequest{"GET", "/cgi-bin/common/GetIPAddress.cgi", "", "", c.from});
    EXPECT_EQ(reply.status, 200) << c.from;
    EXPECT_EQ(reply.body, c.answer) << c.from;
  }
}
