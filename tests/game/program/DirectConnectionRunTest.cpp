// Two games on loopback, each in its own process and display, driven by scripts: one hosts on the
// direct server screen, the other finds it by address from the direct client screen. On their own the
// screens count the connection and show it, and the client sees the host stop. Handed on, the connection
// leads both to the pre-game screen, where they exchange bats and details and see each other, a chat
// line of each crosses, both press Start, the network match starts on both and a point is played:
// both show the same score, each from its own side. The guest then closes its program mid-match, which
// the host hears as its opponent quitting.
#include "GameProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace
{
// The last "Score> a-b" of a log; false without one.
bool LastScore(const std::string& log, int* ours, int* theirs)
{
  const size_t at = log.rfind("Score> ");
  return at != std::string::npos && std::sscanf(log.c_str() + at, "Score> %d-%d", ours, theirs) == 2;
}

// The log holds the line (the script's steps wait for states, so a line's absence is the failure).
void ExpectLine(const GameRun& run, const char* line) { EXPECT_NE(run.log.find(line), std::string::npos) << line; }

// The steps of the pre-game both scripts share: wait for the bats and details to have crossed and the
// session to allow Start; once the chat holds linesBefore lines, the chat line typed after the Chat
// button; then wait for both lines (each comes back through the host) and take the screenshot.
std::string PreGameSteps(const std::string& side, const std::string& chatLine, int linesBefore)
{
  return "screen tmPG\nlog pregame\nuntil NetState above 5\nuntil PreGameReady above 0\n"
         "until ChatLines above " + std::to_string(linesBefore - 1) + "\n"
         "click 60 400\nwait 0.3\ntype " + chatLine + "\nkey Return\n"
         "until ChatLines above 1\nwait 1\nshot " + side + "-pregame\n";
}

// Start pressed (the menu frame's Start button), the match running, one point played, the score logged;
// then the program closes with the match still going, after quitAfter seconds. Two bats moved for their
// players can rally for minutes on a loaded machine: the guest (on a control mode that leaves its bat to
// the player) holds its bat aside in the rallies, so the point ends.
std::string DirectMatchSteps(const std::string& side, const std::string& play, int quitAfter)
{
  return "click 320 451\nlog pressed start\nstate 3\nlog match\nwait 2\nshot " + side + "-match\n" + play +
         "\nwait 1\nscore\nshot " + side + "-point\nwait " + std::to_string(quitAfter) + "\nquit\n";
}

// The host's way onto the direct server screen: hosting starts on the player's port as the screen opens,
// and the test's free port is made the player's first (the default port may be another run's).
std::string HostSteps(const std::string& portText)
{
  return "option LocalPort " + portText + "\ngoto mpDS\nscreen mpDS\nwait 1\nlog hosting\n";
}

// The client's: the address and port typed (both edits start empty), then the search.
std::string ClientSteps(const std::string& portText)
{
  return "goto mpDC\nscreen mpDC\nwait 1\n"
         "click 320 180\ntype 127.0.0.1\nkey Return\nwait 0.3\n"
         "click 320 262\ntype " + portText + "\nkey Return\nwait 0.3\n"
         "click 320 320\nlog searching\n";
}

// Both games get a player first; then the host runs its script, and the client starts once the host
// listens (the host's log is written as it goes).
void RunHostAndClient(GameRun& host, GameRun& client, const std::string& hostScript, const std::string& clientScript,
                      int* hostStatus, int* clientStatus)
{
  {
    int made[2] = {-3, -3};
    std::thread a([&] { made[0] = host.Run(GameNewPlayerScript("Hosting") + "quit\n", "player"); });
    std::thread b([&] { made[1] = client.Run(GameNewPlayerScript("Seeking") + "quit\n", "player"); });
    a.join();
    b.join();
    ASSERT_EQ(made[0], 0);
    ASSERT_EQ(made[1], 0);
  }
  std::thread hostThread([&] { *hostStatus = host.Run(hostScript, "1"); });
  for (int i = 0; i < 1200 && TestReadFile(host.folder + "/LogFile.txt").find("Script> log hosting") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::thread clientThread([&] { *clientStatus = client.Run(clientScript, "1"); });
  hostThread.join();
  clientThread.join();
  host.KeepShots("DirectConnection");
  client.KeepShots("DirectConnection");
}

// The two screens on their own, as they count connections: the host shows its one client, the client
// its server; when the host stops hosting, the client hears the goodbye and says the connection is lost.
TEST(DirectConnectionRun, TheScreensCountTheirConnectionAndTheClientSeesTheHostStop)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  const uint16_t port = uint16_t(TestReservePorts(TestPortKind::Udp));
  ASSERT_NE(port, 0);
  const std::string portText = std::to_string(port);
  // The host stops hosting a while after its client came: long enough for the client to show it.
  const std::string hostScript = "timeout 60\n" + GameContinueAsPlayerScript() + "handover 0\n" + HostSteps(portText) +
                                 "text DirectServer Status Connected to 1 client.\nshot host-counted\n"
                                 "wait 4\nclick 320 355\nlog stopped\n"
                                 "text DirectServer Host Host Game\nwait 0.5\nshot host-stopped\nwait 3\nquit\n";
  const std::string clientScript = "timeout 60\n" + GameContinueAsPlayerScript() + "handover 0\n" +
                                   ClientSteps(portText) +
                                   "text DirectClient Status Connected to server.\n"
                                   "text DirectClient Search Disconnect\nshot guest-connected\n"
                                   "text DirectClient Status Connection lost.\n"
                                   "text DirectClient Search Search again\nshot guest-lost\nquit\n";
  GameRun host("DirectCountHost"), client("DirectCountClient");
  int hostStatus = -3, clientStatus = -3;
  RunHostAndClient(host, client, hostScript, clientScript, &hostStatus, &clientStatus);
  EXPECT_EQ(hostStatus, 0);
  EXPECT_EQ(clientStatus, 0);
  host.ExpectLog({"Script> log hosting", "Server> 1 client(s) connected.",
                  "Script> text DirectServer Status Connected to 1 client.", "Script> log stopped",
                  "Script> text DirectServer Host Host Game"});
  client.ExpectLog({"Script> log searching", "Client> Connected", "Script> text DirectClient Status Connected to server.",
                    "We have been disconnected.", "Client> Lost connection",
                    "Script> text DirectClient Status Connection lost.", "Script> text DirectClient Search Search again"});
  // Nothing went on to a pre-game.
  EXPECT_EQ(host.log.find("Handed over to the pre-game"), std::string::npos);
  EXPECT_EQ(client.log.find("Handed over to the pre-game"), std::string::npos);
  host.ExpectShots({"host-counted", "host-stopped"});
  client.ExpectShots({"guest-connected", "guest-lost"});
}

TEST(DirectConnectionRun, TwoGamesMeetInThePreGameChatStartAndPlayAPoint)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  const uint16_t port = uint16_t(TestReservePorts(TestPortKind::Udp));
  ASSERT_NE(port, 0);
  const std::string portText = std::to_string(port);

  const std::string hostScript = "timeout 120\n" + GameContinueAsPlayerScript() + "option RoomChoice 11\n" +
                                 "option ControlMode 0\n" + HostSteps(portText) +
                                 PreGameSteps("host", "hello from the host", 0) + DirectMatchSteps("host", "play point", 8);
  // The client answers the host's chat line with its own.
  const std::string clientScript = "timeout 120\n" + GameContinueAsPlayerScript() + "option RoomChoice 11\n" +
                                   "option ControlMode 2\n" + ClientSteps(portText) +
                                   PreGameSteps("guest", "hello from the guest", 1) +
                                   DirectMatchSteps("guest", "play point aside", 1);
  GameRun host("DirectHost"), client("DirectClient");
  int hostStatus = -3, clientStatus = -3;
  RunHostAndClient(host, client, hostScript, clientScript, &hostStatus, &clientStatus);
  EXPECT_EQ(hostStatus, 0);
  EXPECT_EQ(clientStatus, 0);

  // Each side met the other, heard both chat lines once, and started the match.
  host.ExpectLog({"Script> log hosting", "Server> 1 client(s) connected.", "Server> Handed over to the pre-game.",
                  "Script> log pregame", "Got Details", "Script> log pressed start", "MPPG> Started game.",
                  "Script> log match", "Script> play point"});
  client.ExpectLog({"Script> log searching", "Client> Connected", "Client> Handed over to the pre-game.",
                    "Script> log pregame", "Got Details", "Script> log pressed start", "MPPG> Started game.",
                    "Script> log match", "Script> play point"});
  for (const GameRun* run : {&host, &client})
  {
    ExpectLine(*run, "Client> Got chat message [0] from server: [hello from the host].");
    ExpectLine(*run, "Client> Got chat message [1] from server: [hello from the guest].");
  }
  // The same score on both, each game's own player first.
  int hostOurs = -1, hostTheirs = -1, guestOurs = -1, guestTheirs = -1;
  ASSERT_TRUE(LastScore(host.log, &hostOurs, &hostTheirs)) << host.log;
  ASSERT_TRUE(LastScore(client.log, &guestOurs, &guestTheirs)) << client.log;
  EXPECT_EQ(hostOurs + hostTheirs, 1);
  EXPECT_EQ(hostOurs, guestTheirs);
  EXPECT_EQ(hostTheirs, guestOurs);
  // The guest closes its program first, mid-match: it leaves the game as a player quitting it, and the
  // host hears why its opponent went.
  ExpectLine(client, "MPPG> Local player left [msgs - reason:FROM_EXIT].");
  ExpectLine(host, "MPPG> Player 1 left (r:FROM_EXIT");
  host.ExpectShots({"host-pregame", "host-match", "host-point"});
  client.ExpectShots({"guest-pregame", "guest-match", "guest-point"});
}
}  // namespace
