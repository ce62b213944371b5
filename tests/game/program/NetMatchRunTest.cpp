// NetMatchRunTest.cpp - two games play a network match through the lobby, each behind its own home
// router: run by tests/netns/net_match_test.sh, which builds the test network (tests/netns/netns.sh),
// starts the lobby server, the punch-through facilitator and a STUN server on its wide-area side and
// names the homes' namespaces in the environment; elsewhere the test skips.
//
// Each game runs in its home's namespace under an X server of its own, driven by its
// script: both log in with settings that name only the wide-area side's servers; the host creates a
// lobby game, the guest joins it (hole punching through both routers), the host accepts and starts it;
// on the pre-game screen both press Start and they play a short match on automatic control modes to the
// match-over screen. Both logs must show the same points in the same
// order and the same final score, each from its own side.
#include "GameAccount.h"
#include "GameProcess.h"
#include "NetRoadSteps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{
TEST(NetMatchRun, TwoGamesBehindTwoRoutersPlayAMatchThroughTheLobby)
{
  const std::string homeA = NetRoadEnv("ZORVIK_NETMATCH_HOME_A"), homeB = NetRoadEnv("ZORVIK_NETMATCH_HOME_B");
  const std::string server = NetRoadEnv("ZORVIK_NETMATCH_SERVER"), stunAlt = NetRoadEnv("ZORVIK_NETMATCH_STUN_ALT");
  const std::string tag = NetRoadEnv("ZORVIK_NETMATCH_TAG").empty() ? "NetMatch" : NetRoadEnv("ZORVIK_NETMATCH_TAG");
  if (homeA.empty() || homeB.empty() || server.empty())
    GTEST_SKIP() << "run by tests/netns/net_match_test.sh (needs the test network)";
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";

  GameRun host((tag + "Host").c_str()), guest((tag + "Guest").c_str());
  host.wrapper = {"ip", "netns", "exec", homeA};
  guest.wrapper = {"ip", "netns", "exec", homeB};
  // Only the wide-area side's servers: the lobby (and its facilitator), STUN at two addresses.
  NetRoadMakePlayers(host, guest, server, stunAlt);
  if (HasFatalFailure())
    return;

  // The host creates a lobby game, accepts the guest's request and starts it; the guest joins it.
  const std::string hostScript = "timeout 120\n" + NetRoadToTheLobbySteps(0) + NetRoadHostGameSteps() + NetRoadMatchSteps("host");
  const std::string guestScript =
    "timeout 120\n" + NetRoadToTheLobbySteps(2) + NetRoadGuestJoinSteps() + NetRoadMatchSteps("guest", "play tmGO aside");
  const auto start = std::chrono::steady_clock::now();
  int hostStatus = -3, guestStatus = -3;
  // Both start at once: the guest waits in the lobby until the host's game is listed.
  std::thread hostThread([&] { hostStatus = host.Run(hostScript, "1"); });
  std::thread guestThread([&] { guestStatus = guest.Run(guestScript, "1"); });
  hostThread.join();
  guestThread.join();
  unsetenv("ZORVIK_SETTINGS");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  printf("%s: the two games' run took %.1f s\n", tag.c_str(), seconds);
  host.KeepShots(tag.c_str());
  guest.KeepShots(tag.c_str());
  EXPECT_EQ(hostStatus, 0);
  EXPECT_EQ(guestStatus, 0);

  host.ExpectLog({"Script> log loggedin", "Script> log created", "Script> log accepted", "Script> log connected",
                  "Script> log started", "Script> log pregame", "Script> log pressed start", "MPPG> Started game.",
                  "Script> log match", "Script> log over"});
  guest.ExpectLog({"Script> log loggedin", "Script> log listed", "Script> log joining", "Script> log pregame",
                   "Script> log pressed start", "MPPG> Started game.", "Script> log match", "Script> log over"});
  NetRoadExpectSameMatch(host.log, guest.log);
  host.ExpectShots({"host-request", "host-over"});
  guest.ExpectShots({"guest-over"});
}
}  // namespace
