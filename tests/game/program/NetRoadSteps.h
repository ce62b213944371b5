// NetRoadSteps.h - the script steps and checks the end-to-end network roads share (NetMatchRun,
// ServerRoadRun): two games, each in a home of the test network (tests/netns/netns.sh), from the start
// screen to the lobby and through a short lobby match.
#pragma once

#include "GameAccount.h"
#include "GameProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

inline std::string NetRoadEnv(const char* name)
{
  const char* v = getenv(name);
  return v ? v : "";
}

// The score lines "Points> a-b games c-d" of a log, in order, each as "a-b c-d".
inline std::vector<std::string> NetRoadPointLines(const std::string& log, bool mirrored)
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
// The two players "Hosting" and "Joining", made by their games' first start, each with its saved account;
// and the settings both games then read (ZORVIK_SETTINGS): the wide-area side's lobby, facilitator and
// STUN servers, no port mapping, and the address service's closed port there.
inline void NetRoadMakePlayers(GameRun& host, GameRun& guest, const std::string& server, const std::string& stunAlt)
{
  int made[2] = {-3, -3};
  std::thread a([&] { made[0] = host.Run(GameNewPlayerScript("Hosting") + "quit\n", "player"); });
  std::thread b([&] { made[1] = guest.Run(GameNewPlayerScript("Joining") + "quit\n", "player"); });
  a.join();
  b.join();
  ASSERT_EQ(made[0], 0);
  ASSERT_EQ(made[1], 0);
  ASSERT_TRUE(GameWriteAccount(host.home, "Hosting"));
  ASSERT_TRUE(GameWriteAccount(guest.home, "Joining"));
  const std::string settingsFile = host.home + "/Zorvik.cfg";
  TestWriteFile(settingsFile, "LobbyServerAddress=" + server + "\nLobbyServerPort=2994\nNatPunchthroughPort=61122\n"
                              "LobbyUseStun=1\nLobbySkipNatPunchthrough=0\nLobbyUsePortMapping=0\n"
                              "StunServer=" + server + "\nStunServerAlternative=" + stunAlt + "\n"
                              "WebServiceAddress=http://" + server + ":9\n");
  setenv("ZORVIK_SETTINGS", settingsFile.c_str(), 1);
}

inline std::string NetRoadToTheLobbySteps(int controlMode)
{
  return GameContinueAsPlayerScript() + "option RoomChoice 11\noption ControlMode " + std::to_string(controlMode) +
         "\noption PointsPerGame 2\noption InstantReplay 0\n"
         "wait 0.5\nclick 555 125\nscreen mpSL\nwait 0.3\nclick 300 212\n"
         "screen mpNW\nuntil LobbyLoggedIn above 0\nuntil LobbyPlayers above 0\nwait 3\nlog loggedin\n";
}

// The host creates a lobby game and accepts the guest's request on the overlay's popup (Accept, the
// popup's left button at the bottom right), then starts the game once the guest is connected
// (screenshot host-request of the popup).
inline std::string NetRoadHostGameSteps()
{
  return "until LobbyCanCreate above 0\npointer 56 150\nwait 0.5\nclick 56 150\nuntil LobbyGames above 0\nlog created\n"
         "until LobbyRequest above 0\npointer 490 431\nwait 0.5\nshot host-request\nclick 490 431\nlog accepted\n"
         "until LobbyGameConnected above 1\nlog connected\npointer 247 240\nwait 0.5\nclick 247 240\nlog started\n";
}

// The guest joins the one game listed, once its host is among the players listed and the Join button
// takes a press (the games table can catch up after the list came: a click before it goes unanswered).
inline std::string NetRoadGuestJoinSteps()
{
  return "until LobbyGames above 0\nuntil LobbyPlayers above 1\nuntil LobbyCanJoin above 0\nlog listed\nwait 1\n"
         "pointer 246 150\nwait 0.5\nclick 246 150\nlog joining\n";
}

// From the pre-game screen: both ready, Start pressed, the match played to its end; the match-over screen
// kept, the last score logged. The game stays a while so the other game's last messages are answered.
inline std::string NetRoadMatchSteps(const std::string& side, const std::string& play = "play tmGO")
{
  return "screen tmPG\nlog pregame\nuntil NetState above 5\nuntil PreGameReady above 0\nwait 0.5\n"
         "pointer 320 451\nwait 0.3\nclick 320 451\nlog pressed start\nstate 3\nlog match\n"
         "timeout 400\n" + play + "\nlog over\ntimeout 60\nwait 1\nshot " + side + "-over\nscore\nwait 4\nquit\n";
}

// The host's and the guest's logs of one match: the same points in the same order (the guest's
// mirrored), the last one a won game of at least two points.
inline void NetRoadExpectSameMatch(const std::string& hostLog, const std::string& guestLog)
{
  const std::vector<std::string> hostPoints = NetRoadPointLines(hostLog, false), guestPoints = NetRoadPointLines(guestLog, true);
  EXPECT_EQ(hostPoints, guestPoints);
  ASSERT_FALSE(hostPoints.empty());
  int ours = 0, theirs = 0, gamesOurs = 0, gamesTheirs = 0;
  ASSERT_EQ(std::sscanf(hostPoints.back().c_str(), "%d-%d %d-%d", &ours, &theirs, &gamesOurs, &gamesTheirs), 4);
  EXPECT_EQ(gamesOurs + gamesTheirs, 1) << hostPoints.back();
  EXPECT_GE(std::max(ours, theirs), 2) << hostPoints.back();
}
