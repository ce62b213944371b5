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

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::string Env(const char* name)
{
  const char* v = getenv(name);
  return v ? v : "";
}

// The score lines "Points> a-b games c-d" of a log, in order, each as "a-b c-d".
std::vector<std::string> PointLines(const std::string& log, bool mirrored)
{
  std::vector<std::string> out;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);)
  {
    const size_t at = line.find("Points> ");
    int p[4] = {};
    if (at == std::string::npos || std::sscanf(line.c_str() + at, "Points> %d-%d games %d-%d", &p[0], &p[1], &p[2], &p[3]) != 4)
      continue;
    if (mirrored)
      std::swap(p[0], p[1]), std::swap(p[2], p[3]);
    out.push_back(std::to_string(p[0]) + "-" + std::to_string(p[1]) + " " + std::to_string(p[2]) + "-" +
                  std::to_string(p[3]));
  }
  return out;
}

// The steps both games share from the start screen to the lobby, logged in (and its lists come: a click
// in the lobby before them was seen to go unanswered): a match of the shortest game
// (two points ahead: 2-0 at the least) without replays, in a room of known light, on the given control mode. A bat
// moved for the player returns what it meets even with the stroke left to the player (mode 1), and a
// bat standing still returns the balls sent back to it, so two games can rally for minutes on a loaded
// machine: the guest plays on mode 2 (the bat is the player's to move) and its script serves and holds
// the bat aside in the rallies, so it misses every return; the host (mode 0) wins the rallies or misses a
// serve, each point still crossing the network.
std::string ToTheLobbySteps(int controlMode)
{
  return GameContinueAsPlayerScript() + "option RoomChoice 11\noption ControlMode " + std::to_string(controlMode) +
         "\noption PointsPerGame 2\noption InstantReplay 0\n"
         "wait 0.5\nclick 555 125\nscreen mpSL\nwait 0.3\nclick 300 212\n"
         "screen mpNW\nuntil LobbyLoggedIn above 0\nuntil LobbyPlayers above 0\nwait 3\nlog loggedin\n";
}

// From the pre-game screen: both ready, Start pressed, the match played to its end; the match-over screen
// kept, the last score logged. The game stays a while so the other game's last messages are answered.
std::string MatchSteps(const std::string& side, const std::string& play = "play tmGO")
{
  return "screen tmPG\nlog pregame\nuntil NetState above 5\nuntil PreGameReady above 0\nwait 0.5\n"
         "pointer 320 451\nwait 0.3\nclick 320 451\nlog pressed start\nstate 3\nlog match\n"
         "timeout 400\n" + play + "\nlog over\ntimeout 60\nwait 1\nshot " + side + "-over\nscore\nwait 4\nquit\n";
}

TEST(NetMatchRun, TwoGamesBehindTwoRoutersPlayAMatchThroughTheLobby)
{
  const std::string homeA = Env("ZORVIK_NETMATCH_HOME_A"), homeB = Env("ZORVIK_NETMATCH_HOME_B");
  const std::string server = Env("ZORVIK_NETMATCH_SERVER"), stunAlt = Env("ZORVIK_NETMATCH_STUN_ALT");
  const std::string tag = Env("ZORVIK_NETMATCH_TAG").empty() ? "NetMatch" : Env("ZORVIK_NETMATCH_TAG");
  if (homeA.empty() || homeB.empty() || server.empty())
    GTEST_SKIP() << "run by tests/netns/net_match_test.sh (needs the test network)";
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";

  GameRun host((tag + "Host").c_str()), guest((tag + "Guest").c_str());
  host.wrapper = {"ip", "netns", "exec", homeA};
  guest.wrapper = {"ip", "netns", "exec", homeB};
  // Only the wide-area side's servers: the lobby (and its facilitator), STUN at two addresses; no port
  // mapping, and the address service's closed port there.
  const std::string settings = "LobbyServerAddress=" + server + "\nLobbyServerPort=2994\nNatPunchthroughPort=61122\n"
                               "LobbyUseStun=1\nLobbySkipNatPunchthrough=0\nLobbyUsePortMapping=0\n"
                               "StunServer=" + server + "\nStunServerAlternative=" + stunAlt + "\n"
                               "WebServiceAddress=http://" + server + ":9\n";
  {
    int made[2] = {-3, -3};
    std::thread a([&] { made[0] = host.Run(GameNewPlayerScript("Hosting") + "quit\n", "player"); });
    std::thread b([&] { made[1] = guest.Run(GameNewPlayerScript("Joining") + "quit\n", "player"); });
    a.join();
    b.join();
    ASSERT_EQ(made[0], 0);
    ASSERT_EQ(made[1], 0);
  }
  ASSERT_TRUE(GameWriteAccount(host.home, "Hosting"));
  ASSERT_TRUE(GameWriteAccount(guest.home, "Joining"));
  // One settings file serves both (the games take it from the environment they inherit).
  const std::string settingsFile = host.home + "/Zorvik.cfg";
  TestWriteFile(settingsFile, settings);
  setenv("ZORVIK_SETTINGS", settingsFile.c_str(), 1);

  // The host creates a lobby game, accepts the guest's request on the overlay's popup (Accept, the
  // popup's left button at the bottom right) and starts the game once the guest is connected.
  const std::string hostScript = "timeout 120\n" + ToTheLobbySteps(0) +
                                 "until LobbyCanCreate above 0\npointer 56 150\nwait 0.5\nclick 56 150\nuntil LobbyGames above 0\nlog created\n"
                                 "until LobbyRequest above 0\npointer 490 431\nwait 0.5\nshot host-request\nclick 490 431\nlog accepted\n"
                                 "until LobbyGameConnected above 1\nlog connected\npointer 247 240\nwait 0.5\nclick 247 240\nlog started\n" +
                                 MatchSteps("host");
  // The guest joins the one game listed, once its host is among the players listed and the Join button
  // takes a press (the games table can catch up after the list came: a click before it goes unanswered).
  const std::string guestScript = "timeout 120\n" + ToTheLobbySteps(2) +
                                  "until LobbyGames above 0\nuntil LobbyPlayers above 1\nuntil LobbyCanJoin above 0\nlog listed\nwait 1\npointer 246 150\nwait 0.5\nclick 246 150\nlog joining\n" +
                                  MatchSteps("guest", "play tmGO aside");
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
  // The same points in the same order, the guest's mirrored; the last one a won game.
  const std::vector<std::string> hostPoints = PointLines(host.log, false), guestPoints = PointLines(guest.log, true);
  EXPECT_EQ(hostPoints, guestPoints);
  ASSERT_FALSE(hostPoints.empty());
  int ours = 0, theirs = 0, gamesOurs = 0, gamesTheirs = 0;
  ASSERT_EQ(std::sscanf(hostPoints.back().c_str(), "%d-%d %d-%d", &ours, &theirs, &gamesOurs, &gamesTheirs), 4);
  EXPECT_EQ(gamesOurs + gamesTheirs, 1) << hostPoints.back();
  EXPECT_GE(std::max(ours, theirs), 2) << hostPoints.back();
  host.ExpectShots({"host-request", "host-over"});
  guest.ExpectShots({"guest-over"});
}
}  // namespace
