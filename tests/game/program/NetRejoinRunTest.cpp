// NetRejoinRunTest.cpp - two games behind two home routers meet in the lobby again after a network match,
// live through a lobby server outage and play a second match: run by tests/netns/net_match_test.sh with
// "rejoin", which builds the test network and the servers as for NetMatchRun (NetMatchRunTest.cpp) and
// stops the lobby server for 60 s when the file ZORVIK_NETMATCH_OUTAGE appears; elsewhere the test skips.
//
// The road: lobby, join, pre-game, a short match to the match-over screen; the host leaves with
// "Main Menu (Disconnect)" and the guest is told (its match-over screen shows the connection lost) and
// leaves too; both go back to the lobby without a restart (the session's port freed: a new login
// works) and see each other there. The host opens a game, and the lobby server vanishes (killed, no
// goodbye): both games say so with the popup (the guest leaves it open, the host answers it late and
// presses Network Game while the server is away), log in again once it is back and say so, the host's
// game listed again; they see each other and
// the game again, and the second match is played in that game. A second lobby match, left from the
// guest's side this time; back in the lobby, both log out through the indicator's menu. A screenshot of
// every screen on the way; neither game's log holds an error.
#include "GameAccount.h"
#include "GameProcess.h"
#include "NetRoadSteps.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// From the pre-game screen to the match-over screen of match n: both ready, Start pressed, the match
// played to its end, the last score logged (screenshots of the pre-game, the match and its end).
std::string MatchToTheEnd(const std::string& side, const std::string& play, int n)
{
  const std::string s = side + "-", m = std::to_string(n);
  return "timeout 120\nscreen tmPG\nlog pregame " + m + "\nuntil NetState above 5\nuntil PreGameReady above 0\nwait 0.5\n"
         "shot " + s + "pregame" + m + "\npointer 320 451\nwait 0.3\nclick 320 451\nlog pressed start\nstate 3\n"
         "log match " + m + "\nwait 1\nshot " + s + "match" + m + "\ntimeout 400\n" + play + "\nlog over " + m +
         "\ntimeout 120\nwait 1\nshot " + s + "over" + m + "\nscore\n";
}

// The side that leaves the match-over screen: "Main Menu (Disconnect)" once the other game has had time to
// show its own, on to the main menu.
std::string LeaveFirst(const std::string& side, int n)
{
  return "wait 3\npointer 85 451\nwait 0.3\nclick 85 451\nscreen STAR\nlog left " + std::to_string(n) +
         "\nwait 1\nshot " + side + "-left" + std::to_string(n) + "\n";
}

// The side that is left: it is told (the session's state drops below the bats' exchange, the pre-game
// screen shows the connection lost with the popup "Your opponent has left.", which goes by itself), then
// it leaves as well with Quit.
std::string LeaveAfterTold(const std::string& side, int n)
{
  const std::string m = std::to_string(n);
  return "until NetState below 2\ntext popup MSG Your opponent has left.\nlog told " + m + "\nwait 0.5\nshot " + side +
         "-told" + m + "\nwait 5\npointer 85 451\nwait 0.3\nclick 85 451\nscreen STAR\nlog left " + m + "\nwait 1\nshot " +
         side + "-left" + m + "\n";
}

// From the main menu to the lobby, logged in, the other player listed (a screenshot named name): through
// the choice of network play, or straight back to the lobby for a player logged in already.
std::string BackToTheLobby(const std::string& side, const std::string& name, bool loggedIn = false)
{
  return std::string("timeout 120\nclick 555 125\n") + (loggedIn ? "" : "screen mpSL\nwait 0.3\nclick 300 212\n") +
         "screen mpNW\nuntil LobbyLoggedIn above 0\nuntil LobbyPlayers above 1\nwait 1\nlog " + name + "\nshot " + side + "-" +
         name + "\n";
}

// The host opens a game in the lobby again; the guest sees it listed.
const char* const kHostOpensAGame =
    "until LobbyCanCreate above 0\npointer 56 150\nwait 0.5\nclick 56 150\nuntil LobbyGames above 0\nlog hosting\n";
const char* const kGuestSeesTheGame = "until LobbyGames above 0\nlog sees the game\n";

// The lobby server vanishes while the game sits in the lobby (the test kills it once the host's game is
// listed on both): the popup says so and the game lands on the main menu. The guest leaves the popup
// open, and the news of the return takes its place. The host answers it late and, on the main menu,
// presses Network Game while the server is still away: straight to her lobby, which waits for its server. Each logs in
// again once the server is back, the host's popup (over her lobby) saying her game is listed again; the
// other player and the game are listed again.
std::string ThroughTheOutage(const std::string& side)
{
  const bool host = side == "host";
  const std::string hostPressesNetworkGame =
      "wait 20\nkey Return\nscreen STAR\nwait 1\nclick 555 125\nscreen mpNW\n"
      "log lobby in the outage\nwait 2\nshot host-lobby-outage\n";
  return "timeout 150\ntext popup MSG connection to the lobby server was lost\nlog server lost\nwait 0.5\n"
         "shot " + side + "-server-lost\n" + (host ? hostPressesNetworkGame : "screen STAR\n") +
         "text popup MSG " + (host ? "Your game is listed again." : "you are logged in again") +
         "\nlog server back\nwait 0.5\nshot " + side + "-server-back\nkey Return\n"
         "until LobbyPlayers above 1\nlog sees the other\nuntil LobbyGames above 0\nlog sees the game again\n";
}

// Back from the lobby to the main menu, then Logout on the online indicator's menu (its box at the
// bottom, just left of the menu's Help button, the menu over it); the lobby's players go.
std::string LogOut(const std::string& side)
{
  return "pointer 30 15\nwait 0.3\nclick 30 15\nscreen STAR\nwait 1\nshot " + side + "-menu-online\n"
         "pointer 455 468\nwait 0.3\nclick 455 468\nwait 0.5\nshot " + side + "-indicator-menu\npointer 455 393\n"
         "wait 0.3\nclick 455 393\nuntil LobbyLoggedIn below 1\nlog logged out\nwait 1\nshot " + side + "-logged-out\n";
}

// The lines of a log that report an error, but those of the address service at each login (and the
// web reads that ask it): the test network has none (its settings name a closed port), so neither the
// web service nor the computer's outside addresses are found.
std::vector<std::string> ErrorLines(const std::string& log)
{
  std::vector<std::string> errors;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);)
    if (line.find("<ERROR>") != std::string::npos && line.find("( MpSystemWebScriptUrl )") == std::string::npos &&
        line.find("( GetLocalIPAddress@LobbyLogin )    Could not get local IPs") == std::string::npos &&
        line.find("Could not connect to get IP script") == std::string::npos &&
        line.find("( InternetReadFile )    Error code: 7 => Message: Couldn't connect to server") == std::string::npos &&
        line.find("( EngInternetConnectAndReadURL )    Problem connecting to internet site") == std::string::npos)
      errors.push_back(line);
  return errors;
}

TEST(NetRejoinRun, TwoGamesMeetAgainAfterAMatchAndALobbyOutage)
{
  const std::string homeA = NetRoadEnv("ZORVIK_NETMATCH_HOME_A"), homeB = NetRoadEnv("ZORVIK_NETMATCH_HOME_B");
  const std::string server = NetRoadEnv("ZORVIK_NETMATCH_SERVER"), stunAlt = NetRoadEnv("ZORVIK_NETMATCH_STUN_ALT");
  const std::string outageFile = NetRoadEnv("ZORVIK_NETMATCH_OUTAGE");
  if (homeA.empty() || homeB.empty() || server.empty() || outageFile.empty())
    GTEST_SKIP() << "run by tests/netns/net_match_test.sh with 'rejoin' (needs the test network)";
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";

  GameRun host("NetRejoinHost"), guest("NetRejoinGuest");
  host.wrapper = {"ip", "netns", "exec", homeA};
  guest.wrapper = {"ip", "netns", "exec", homeB};
  NetRoadMakePlayers(host, guest, server, stunAlt);
  if (HasFatalFailure())
    return;

  // The second game is the one listed again after the outage: the host waits for the request.
  const std::string hostGame = NetRoadHostGameSteps();
  std::string hostSecondGame = hostGame.substr(hostGame.find("until LobbyRequest"));
  hostSecondGame.replace(hostSecondGame.find("shot host-request"), 17, "shot host-request2");
  const std::string hostScript = "timeout 120\n" + NetRoadToTheLobbySteps(0) + "shot host-lobby\n" + NetRoadHostGameSteps() +
                                 MatchToTheEnd("host", "play tmGO", 1) + LeaveFirst("host", 1) +
                                 BackToTheLobby("host", "lobby-again") + kHostOpensAGame + ThroughTheOutage("host") +
                                 "log lobby-back\nshot host-lobby-back\n" + hostSecondGame +
                                 MatchToTheEnd("host", "play tmGO", 2) + LeaveAfterTold("host", 2) +
                                 BackToTheLobby("host", "lobby-last") + LogOut("host") + "quit\n";
  const std::string guestScript = "timeout 120\n" + NetRoadToTheLobbySteps(2) + "shot guest-lobby\n" + NetRoadGuestJoinSteps() +
                                  MatchToTheEnd("guest", "play tmGO aside", 1) + LeaveAfterTold("guest", 1) +
                                  BackToTheLobby("guest", "lobby-again") + kGuestSeesTheGame + ThroughTheOutage("guest") +
                                  BackToTheLobby("guest", "lobby-back", true) + NetRoadGuestJoinSteps() +
                                  MatchToTheEnd("guest", "play tmGO aside", 2) + LeaveFirst("guest", 2) +
                                  BackToTheLobby("guest", "lobby-last") + "until LobbyPlayers below 2\n" + LogOut("guest") +
                                  "quit\n";
  const auto start = std::chrono::steady_clock::now();
  int hostStatus = -3, guestStatus = -3;
  std::atomic<int> running{2};
  std::thread hostThread([&] { hostStatus = host.Run(hostScript, "1"); --running; });
  std::thread guestThread([&] { guestStatus = guest.Run(guestScript, "1"); --running; });
  // Both games sit in the lobby again, the host's game listed: the outage is asked for.
  bool asked = false;
  while (running > 0 && !asked)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (TestReadFile(host.folder + "/LogFile.txt").find("Script> log hosting") != std::string::npos &&
        TestReadFile(guest.folder + "/LogFile.txt").find("Script> log sees the game") != std::string::npos)
    {
      TestWriteFile(outageFile, "both games in the lobby\n");
      asked = true;
    }
  }
  hostThread.join();
  guestThread.join();
  unsetenv("ZORVIK_SETTINGS");
  printf("NetRejoin: the two games' run took %.1f s\n",
         std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  host.KeepShots("NetRejoin");
  guest.KeepShots("NetRejoin");
  EXPECT_EQ(hostStatus, 0);
  EXPECT_EQ(guestStatus, 0);
  EXPECT_TRUE(asked);

  host.ExpectLog({"Script> log loggedin", "Script> log accepted", "Script> log over 1", "Script> log left 1",
                  "Script> log lobby-again", "Script> log hosting", "Script> log server lost",
                  "Script> log lobby in the outage", "Script> log server back",
                  "Script> log sees the other", "Script> log sees the game again", "Script> log lobby-back",
                  "Script> log accepted", "Script> log over 2",
                  "Script> log told 2", "Script> log lobby-last", "Script> log logged out"});
  guest.ExpectLog({"Script> log loggedin", "Script> log joining", "Script> log over 1", "Script> log told 1",
                   "Script> log lobby-again", "Script> log sees the game", "Script> log server lost",
                   "Script> log server back", "Script> log sees the other", "Script> log sees the game again",
                   "Script> log lobby-back", "Script> log joining", "Script> log over 2",
                   "Script> log left 2", "Script> log lobby-last", "Script> log logged out"});
  // Each match the same on both sides.
  for (const char* match : {"Script> log over 1", "Script> log over 2"})
  {
    SCOPED_TRACE(match);
    const size_t hostEnd = host.log.find(match), guestEnd = guest.log.find(match);
    const bool first = std::string(match).back() == '1';
    const size_t hostFrom = first ? 0 : host.log.find("Script> log over 1"), guestFrom = first ? 0 : guest.log.find("Script> log over 1");
    if (hostEnd == std::string::npos || guestEnd == std::string::npos || hostFrom == std::string::npos ||
        guestFrom == std::string::npos)
      continue;  // ExpectLog said what is missing
    NetRoadExpectSameMatch(host.log.substr(hostFrom, hostEnd - hostFrom), guest.log.substr(guestFrom, guestEnd - guestFrom));
  }
  EXPECT_EQ(ErrorLines(host.log), std::vector<std::string>{});
  EXPECT_EQ(ErrorLines(guest.log), std::vector<std::string>{});
  for (GameRun* run : {&host, &guest})
  {
    const std::string side = run == &host ? "host" : "guest";
    std::vector<std::string> shots;
    for (const char* name : {"lobby", "pregame1", "match1", "over1", "lobby-again", "server-lost", "server-back",
                             "lobby-back", "pregame2", "match2", "over2", "lobby-last", "menu-online",
                             "indicator-menu", "logged-out"})
      shots.push_back(side + "-" + name);
    run->ExpectShots(shots);
  }
  host.ExpectShots({"host-request", "host-request2", "host-left1", "host-told2", "host-left2", "host-lobby-outage"});
  guest.ExpectShots({"guest-told1", "guest-left1", "guest-left2"});
}
}  // namespace
