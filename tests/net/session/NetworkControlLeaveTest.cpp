// NetworkControlLeaveTest.cpp - the player leaves the lobby at each step of a login, and the main
// thread never waits: the address lookup (a web service that never answers), the STUN step (a STUN
// server that never answers), the UPnP search (nobody answers the search on loopback) and the connection
// to the lobby server (a UDP socket that swallows the attempts). Each case asserts the longest frame
// from the logout on, and that the session's threads end by themselves.
//
// Only the outside world is faked, all on 127.0.0.1; the game's own code runs as in the field.
#include "NetworkControlFixture.h"

#include "MpStun.h"
#include "MpStunLogin.h"
#include "PortMappingThreaded.h"
#include "UPnPObject.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace network_control_test;

namespace
{
// A frame that waited on the step would take the step's seconds; a loaded machine's scheduling alone
// stays far below one.
constexpr double kLeaveLongestFrame = 1.0;

// A UDP socket on a free loopback port that reads nothing and answers nothing.
class LeaveSilentUdp
{
public:
  LeaveSilentUdp()
  {
    fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      port = ntohs(address.sin_port);
  }
  ~LeaveSilentUdp()
  {
    if (fd >= 0)
      close(fd);
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port); }
  bool HeardSomething() const
  {
    char byte;
    return fd >= 0 && recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) >= 0;
  }
  int fd = -1;
  int port = 0;
};

enum class LeaveStep
{
  AddressLookup,
  Stun,
  UpnpSearch,
  Connect,
};

struct LeaveStepCase
{
  const char* name;
  LeaveStep step;
};

class NetworkControlLeaveTest : public NetworkControlTest, public ::testing::WithParamInterface<LeaveStepCase>
{
protected:
  void TearDown() override
  {
    // What the session left behind ends by itself (bounded); nothing may outlive the fixture.
    EXPECT_TRUE(NetworkControlThread::FinishRetired(15)) << "a retired lobby thread still at work";
    PortMappingThreadedExit();
    PortMappingThreadedFinalExit(false);
    EXPECT_TRUE(PortMappingThreadedWaitForBackground(10));
    EngSettingsSet(STUN_SETTING_SERVER, nullptr);
    EngSettingsSet(STUN_SETTING_SERVER_ALTERNATIVE, nullptr);
    EngSettingsSet(UPNP_SETTING_MULTICAST_INTERFACE, nullptr);
    NetworkControlTest::TearDown();
  }
};

TEST_P(NetworkControlLeaveTest, LeavingTheLobbyDuringTheStepNeverHoldsTheMainThread)
{
  const LeaveStepCase& c = GetParam();
  // The lobby server: a socket that swallows the connection attempts (the login never gets past its
  // connect step unless the step under test ends first).
  LeaveSilentUdp lobby, stun;
  ASSERT_NE(lobby.port, 0);
  ASSERT_NE(stun.port, 0);
  EngSettingsSet(MP_SETTING_LOBBY_SERVER, "127.0.0.1");
  EngSettingsSet(MP_SETTING_LOBBY_PORT, std::to_string(lobby.port).c_str());
  // Addresses found before are not asked again: every case starts with none.
  MpSystemClearIpCaches();
  std::function<bool()> underWay;
  switch (c.step)
  {
    case LeaveStep::AddressLookup:
      web->SetReply(MP_SCRIPT_EXTERNAL_IP, [] {
        TestHttpReply never;
        never.neverAnswer = true;
        return never;
      }());
      underWay = [] { return MpSystemIsGettingIps(); };
      break;
    case LeaveStep::Stun:
      EngSettingsSet(MP_SETTING_USE_STUN, "1");
      EngSettingsSet(STUN_SETTING_SERVER, stun.Address().c_str());
      EngSettingsSet(STUN_SETTING_SERVER_ALTERNATIVE, stun.Address().c_str());
      MpSystemClearStunResult();
      underWay = [] { return MpSystemIsStunRunning(); };
      break;
    case LeaveStep::UpnpSearch:
      EngSettingsSet("LobbyUsePortMapping", "1");
      EngSettingsSet(UPNP_SETTING_MULTICAST_INTERFACE, "127.0.0.1");
      underWay = [] {
        PortMappingThreadedClass* pm = PortMappingThreadedGetObject();
        return pm && pm->IsThreadRunning();
      };
      break;
    case LeaveStep::Connect:
      underWay = [&lobby] { return lobby.HeardSomething(); };  // the connection attempts arrive
      break;
  }

  TestClearLog();
  ASSERT_TRUE(StartSession(*link));
  Control()->StartingCB(&screen);
  ASSERT_TRUE(RunUntil(underWay, 20)) << c.name << ": the step never began";
  RunUntil([] { return false; }, 0.1);  // well into the step's wait
  ASSERT_TRUE(underWay()) << c.name << ": the step ended by itself";

  longestFrame = 0;
  Control()->RequestLogout();
  const bool ended = RunUntil([&] {
    return !NetworkControlThread::RetiredCount() && !(HasControl() && Control()->worker.IsCreated()) &&
           !PortMappingThreadedGetObject();
  }, 20);
  EXPECT_LT(longestFrame, kLeaveLongestFrame) << c.name << ": a frame of " << longestFrame * 1000 << " ms";
  EXPECT_TRUE(ended) << c.name << ": the session's threads did not end";
  EXPECT_FALSE(HasControl() && Control()->worker.IsLoggedIn());
  // A left login goes no further: it never tries the port a step it left may still hold.
  EXPECT_FALSE(TestLogContains("Could not create host")) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Steps, NetworkControlLeaveTest,
                         ::testing::Values(LeaveStepCase{"AddressLookup", LeaveStep::AddressLookup},
                                           LeaveStepCase{"Stun", LeaveStep::Stun},
                                           LeaveStepCase{"UpnpSearch", LeaveStep::UpnpSearch},
                                           LeaveStepCase{"Connect", LeaveStep::Connect}),
                         [](const ::testing::TestParamInfo<LeaveStepCase>& info) { return std::string(info.param.name); });
}  // namespace
