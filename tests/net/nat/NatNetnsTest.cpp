// NatNetnsTest.cpp - the STUN client and the port mapping in the test network of namespaces, run by
// tests/netns/stun_upnp.sh inside a home namespace (its environment names the servers and what to
// expect); skipped anywhere else. Behind a masquerading router the public address is the router's and
// the NAT type the one its rules make; Debian's miniupnpd as the home's router opens, lists and removes
// the game's mappings and keeps another computer's.
#include "MpStun.h"
#include "NetTestServers.h"
#include "PortMappingThreaded.h"
#include "UPnPObject.h"

#include "EngSettings.h"
#include "TestSupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{
std::string Env(const char* name)
{
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The router's port-forwarding rules as nftables lists them (the script runs miniupnpd with this chain).
std::string RouterRules()
{
  std::string cmd = "ip netns exec " + Env("ZORVIK_NETNS_UPNP_ROUTER") +
                    " nft list chain inet miniupnpd prerouting_miniupnpd 2>&1";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r"))
  {
    char buf[512];
    while (fgets(buf, sizeof(buf), p))
      out += buf;
    pclose(p);
  }
  return out;
}

// miniupnpd's rule matches the IP header's protocol byte: "@nh,72,8 0x11 th dport P dnat ip to C:P".
std::string ForwardRule(const char* protocol, int port)
{
  return std::string(std::strcmp(protocol, "udp") == 0 ? "0x11" : "0x6") + " th dport " + std::to_string(port) +
         " dnat ip to ";
}

bool RulesForward(const std::string& rules, const char* protocol, int port, const std::string& client)
{
  return rules.find(ForwardRule(protocol, port) + client + ":" + std::to_string(port)) != std::string::npos;
}

class NatNetns : public ::testing::Test
{
protected:
  void TearDown() override
  {
    PortMappingThreadedExit();
    PortMappingThreadedFinalExit(false);
    EXPECT_TRUE(PortMappingThreadedWaitForBackground(10));
    EngSettingsSet(STUN_SETTING_SERVER, nullptr);
  }
};
}  // namespace

TEST_F(NatNetns, StunGivesTheRoutersAddressAndItsNatType)
{
  std::string server = Env("ZORVIK_NETNS_STUN_SERVER");
  if (server.empty())
    GTEST_SKIP() << "run by tests/netns/stun_upnp.sh in the test network";
  EngSettingsSet(STUN_SETTING_SERVER, server.c_str());
  MpSystemSetStunVerbose(true);
  char address[16] = "";
  EngUInt16 port = 0;
  int localPort = TestReservePorts(TestPortKind::Udp, 2);
  EXPECT_TRUE(MpSystemGetNetAddressFromStunServer(EngUInt16(localPort), address, &port, false));
  EXPECT_EQ(std::string(address), Env("ZORVIK_NETNS_EXPECT_ADDRESS"));
  EXPECT_NE(port, 0);

  // Without the verbose flag only a port-dependent filter's lines are logged.
  MpSystemSetStunVerbose(false);
  TestClearLog();
  EXPECT_TRUE(MpSystemGetNetAddressFromStunServer(EngUInt16(TestReservePorts(TestPortKind::Udp, 2)), address, &port, false));
  EXPECT_FALSE(TestLogContains("STUN> Primary"));
  EXPECT_EQ(TestLogContains("STUN> Independent Mapping, Port Dependent Filter"),
            Env("ZORVIK_NETNS_EXPECT_NAT") == "6");
  EXPECT_EQ(TestLogContains("STUN> preserves ports"), Env("ZORVIK_NETNS_EXPECT_NAT") == "6");

  StunAddress4 dest{};
  ASSERT_TRUE(stunParseServerName(server.c_str(), &dest));
  bool preservePort = false;
  bool hairpin = false;
  StunAddress4 mapped{};
  NatType type = stunNatType(dest, false, &preservePort, &hairpin, TestReservePorts(TestPortKind::Udp, 2), &mapped);
  EXPECT_EQ(int(type), std::atoi(Env("ZORVIK_NETNS_EXPECT_NAT").c_str())) << stunNatTypeText(type);
  EXPECT_FALSE(hairpin);  // the routers do not reflect their own public address
}

TEST_F(NatNetns, UpnpRouterOpensListsAndRemovesTheMappings)
{
  if (Env("ZORVIK_NETNS_UPNP_ROUTER").empty())
    GTEST_SKIP() << "run by tests/netns/stun_upnp.sh in the test network";
  const std::string home = Env("ZORVIK_NETNS_HOME_IP");
  EngUInt16 external = 0;
  std::string lan;
  ASSERT_EQ(TestPollPortMapping(43710, 30, &external, &lan), 1);
  EXPECT_EQ(external, 43710);
  EXPECT_EQ(lan, home);

  std::string rules = RouterRules();
  EXPECT_TRUE(RulesForward(rules, "udp", 43710, home)) << rules;
  EXPECT_TRUE(RulesForward(rules, "tcp", 43710, home)) << rules;

  PortMappingThreadedExit();
  PortMappingThreadedFinalExit(true);
  EXPECT_TRUE(PortMappingThreadedWaitForBackground(10));
  rules = RouterRules();
  EXPECT_EQ(rules.find("dport 43710"), std::string::npos) << rules;
}

TEST_F(NatNetns, UpnpMappingOfAnotherComputerIsNeitherUsedNorDeleted)
{
  const std::string other = Env("ZORVIK_NETNS_OTHER_LAN");
  if (Env("ZORVIK_NETNS_UPNP_ROUTER").empty() || other.empty())
    GTEST_SKIP() << "run by tests/netns/stun_upnp.sh in the test network";
  UPnPObject upnp(1);
  ASSERT_GT(upnp.DiscoverDevices(nullptr), 0);
  ASSERT_TRUE(upnp.GetValidIGD());
  ASSERT_TRUE(upnp.AddPortMapping(43720, 43720, other.c_str(), "UDP", "another computer"));

  EXPECT_EQ(TestPollPortMapping(43720, 30), 0);
  EXPECT_TRUE(TestLogContains("is mapped to another computer"));
  EXPECT_FALSE(PortMappingThreadedRemoveMapping(43720, "UDP", 1));
  PortMappingThreadedExit();
  PortMappingThreadedFinalExit(true);
  EXPECT_TRUE(PortMappingThreadedWaitForBackground(10));

  std::string rules = RouterRules();
  EXPECT_TRUE(RulesForward(rules, "udp", 43720, other)) << rules;
  EXPECT_EQ(rules.find(ForwardRule("tcp", 43720)), std::string::npos) << rules;  // nothing added beside it
  EXPECT_TRUE(upnp.DeletePortMapping(43720, "UDP"));
}

// No router answers the search: "no device" (-1) well within the network control's patience.
TEST_F(NatNetns, UpnpSilentNetworkAnswersNoDevice)
{
  if (Env("ZORVIK_NETNS_UPNP_SILENT").empty())
    GTEST_SKIP() << "run by tests/netns/stun_upnp.sh in the test network";
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(TestPollPortMapping(43710, 30), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}
