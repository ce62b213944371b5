// ServerRoadRunTest.cpp - two new players reach each other through servers of their own: run by
// tests/netns/server_road_test.sh, which builds the test network (tests/netns/netns.sh), runs Debian's
// stund on its wide-area side and names the namespaces, the bundle and its data folder in the
// environment; elsewhere the test skips.
//
// The test runs `zorvik-server` on the wide-area side and takes the Server it prints. Two fresh games,
// each in its own home behind its own router and under its own X server, are driven through their own
// screens by their scripts: a new player (Anna in Germany, Bert in Britain, from their locales); the
// Server typed into the Network options; an account made on the account screens (the service sends no
// mail: the operator's --activate activates it); Anna plays Blocks and submits her score. The bundle is
// stopped (SIGTERM) and started again; both games sign in, reach the lobby, list each other with the
// names and countries of their accounts, chat, and play a short match through it, and close on the
// match-over screen; Bert's world list of Blocks shows Anna's score. Every screen is kept in the build
// folder's TestShots/ServerRoad; neither game logs an error on the way.
#include "GameProcess.h"
#include "NetRoadSteps.h"
#include "TestSpawn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// zorvik-server inside the wide-area namespace, its output appended to one log over all its starts.
struct ServerBundle
{
  std::string ns, exe, address, data, logFile;
  pid_t pid = 0;

  bool Start()
  {
    const size_t before = TestReadFile(logFile).size();
    TestSpawnOptions output;
    output.outPath = logFile;
    output.append = true;
    output.errorsToo = true;
    pid = TestSpawn({"ip", "netns", "exec", ns, exe, "--address", address, "--name", address, "--data", data}, output);
    if (pid <= 0)
    {
      pid = 0;
      return false;
    }
    // Serving once its three servers listen: the web service (TCP 2995), the lobby (UDP 2994) and the
    // facilitator (UDP 61122).
    const std::string check = "ip netns exec " + ns + " ss -Hln '( sport = :2995 or sport = :2994 or sport = :61122 )'";
    for (int tenth = 0; tenth < 300; ++tenth)
    {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid)
      {
        pid = 0;
        ADD_FAILURE() << "zorvik-server ended at its start:\n" << TestReadFile(logFile).substr(before);
        return false;
      }
      FILE* out = popen(check.c_str(), "r");
      int lines = 0;
      char buffer[512];
      while (out && fgets(buffer, sizeof buffer, out))
        ++lines;
      if (out)
        pclose(out);
      if (lines >= 3)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ADD_FAILURE() << "zorvik-server's servers did not listen within 30 s:\n" << TestReadFile(logFile).substr(before);
    return false;
  }
  // SIGTERM, as a service manager stops it: its exit status (-1 killed, -2 not running).
  int Stop()
  {
    if (pid <= 0)
      return -2;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ~ServerBundle()
  {
    if (pid > 0)
    {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  // The one Server the bundle told its operator to give the players.
  std::string PrintedServer() const
  {
    const std::string log = TestReadFile(logFile);
    const std::string mark = "players enter this as their Server (Options, Network): ";
    const size_t at = log.find(mark);
    if (at == std::string::npos)
      return "";
    const size_t from = at + mark.size();
    return log.substr(from, log.find('\n', from) - from);
  }
};

// The operator activates an account (ZorvikWebService beside the bundle, on its data folder's store).
int Activate(const ServerBundle& bundle, const std::string& name)
{
  const std::string web = std::filesystem::path(bundle.exe).parent_path() / "ZorvikWebService";
  const std::string command = "'" + web + "' --data '" + bundle.data + "/web' --activate '" + name + "' >>'" +
                              bundle.logFile + "' 2>&1";
  return system(command.c_str());
}

// Runs both games' scripts at once; their exit statuses.
std::pair<int, int> RunBoth(GameRun& a, const std::string& scriptA, GameRun& b, const std::string& scriptB,
                            const std::string& pass)
{
  int statusA = -3, statusB = -3;
  std::thread ta([&] { statusA = a.Run(scriptA, pass); });
  std::thread tb([&] { statusB = b.Run(scriptB, pass); });
  ta.join();
  tb.join();
  return {statusA, statusB};
}

// A run's log of a game is free of errors, to its end: closing a game on the match-over screen, with
// the network session still up, is a normal end for both games.
void ExpectNoErrors(const GameRun& run, const char* what)
{
  EXPECT_EQ(run.log.find("ERROR"), std::string::npos) << what << ":\n" << run.log;
}

// From the start screen: a game of Blocks (555, 229; Start at 320, 451) whose score is offered to the
// world list and submitted. The bat, moved for the player (control mode 0), returns the balls to the
// wall for a while so that blocks break; then it is the player's (mode 2) and held aside in the rallies,
// so the balls left are lost; the game over offers the new record, and OK (Return) submits it.
std::string BlocksScoreSteps()
{
  return "timeout 120\noption ControlMode 0\nwait 0.5\nclick 555 229\nscreen BLSC\nwait 0.5\nshot blocks\n"
         "click 320 451\nstate 8\nplay rally\nwait 12\nshot blocks-game\noption ControlMode 2\nplay BLSC aside\n"
         "text popup MSG Submit it online?\nwait 0.3\nshot blocks-offer\nkey Return\nlog submitted\nwait 2\n"
         "shot blocks-submitted\n";
}

// From the start screen: the Server typed into Options > Network Games (the field at 327, 392, ended
// with Return) and kept by Back (29, 15, then the options frame's 556, 451).
std::string SetServerSteps(const std::string& server)
{
  return "click 594 451\nscreen OPTS\nwait 0.5\nclick 320 317\nscreen mpOL\nwait 0.5\nshot options-network\n"
         "click 327 392\nwait 0.3\ntype " + server + "\nkey Return\nwait 0.5\nshot options-server\n"
         "click 29 15\nscreen OPTS\nwait 0.3\nclick 556 451\nscreen STAR\nwait 0.3\n";
}

// From the start screen: Network Game (555, 125) asks for an online account; OK (Return) leads to the
// account choice, whose Create account (320, 187) opens the registration form. Its fields come one
// after the other, each being typed into as it comes and ended with Return (the service checks the
// e-mail and the name on the way); then the country (the player's own) and Create (320, 420).
std::string CreateAccountSteps(const std::string& name, const std::string& email, const std::string& password)
{
  return "click 555 125\ntext popup MSG online account\nwait 0.3\nshot ask-account\nkey Return\nscreen aNSL\nwait 0.5\n"
         "shot account-choice\nclick 320 187\nscreen aARG\nwait 1\n"
         "type " + email + "\nkey Return\nwait 2\n"
         "type " + name + "\nkey Return\nwait 2\n"
         "type " + password + "\nkey Return\nwait 1\nshot account-form\n"
         "click 320 420\nlog create pressed\nscreen STAR\ntext popup MSG is made, and you are signed in\n"
         "log account made\nwait 1\nshot account-made\nkey Return\nwait 0.3\n";
}

TEST(ServerRoadRun, NewPlayersMakeAccountsMeetChatAndPlayThroughZorvikServer)
{
  const std::string homeA = NetRoadEnv("ZORVIK_SERVERROAD_HOME_A"), homeB = NetRoadEnv("ZORVIK_SERVERROAD_HOME_B");
  ServerBundle bundle;
  bundle.ns = NetRoadEnv("ZORVIK_SERVERROAD_WAN");
  bundle.exe = NetRoadEnv("ZORVIK_SERVERROAD_BUNDLE");
  bundle.address = NetRoadEnv("ZORVIK_SERVERROAD_ADDRESS");
  bundle.data = NetRoadEnv("ZORVIK_SERVERROAD_DATA");
  bundle.logFile = NetRoadEnv("ZORVIK_SERVERROAD_LOG");
  if (homeA.empty() || homeB.empty() || bundle.ns.empty() || bundle.exe.empty() || bundle.data.empty() ||
      bundle.logFile.empty())
    GTEST_SKIP() << "run by tests/netns/server_road_test.sh (needs the test network)";
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };

  ASSERT_TRUE(bundle.Start());
  const std::string server = bundle.PrintedServer();
  ASSERT_EQ(server, "http://" + bundle.address) << TestReadFile(bundle.logFile);

  // Anna's home is in Germany, Bert's in Britain: each new player takes the country of the locale.
  GameRun anna("ServerRoadAnna"), bert("ServerRoadBert");
  anna.wrapper = {"ip", "netns", "exec", homeA};
  bert.wrapper = {"ip", "netns", "exec", homeB};
  anna.env = {"LANG=de_DE.UTF-8"};
  bert.env = {"LANG=en_GB.UTF-8"};
  const char* kPassword = "Table-Tennis-7";
  auto keep = [&] {
    anna.KeepShots("ServerRoad/Anna");
    bert.KeepShots("ServerRoad/Bert");
  };

  // 1. The first start: a new player each (the first start's menu waits for the tutorial: the next
  // start goes on from the start screen).
  auto [madeA, madeB] = RunBoth(anna, "timeout 120\n" + GameNewPlayerScript("Anna") + "quit\n", bert,
                                "timeout 120\n" + GameNewPlayerScript("Bert") + "quit\n", "1");
  ASSERT_EQ(madeA, 0) << anna.log;
  ASSERT_EQ(madeB, 0) << bert.log;
  // A step that timed out still ends the game normally: without the new players the rest has no meaning.
  anna.ExpectLog({"Script> screen STAR"});
  bert.ExpectLog({"Script> screen STAR"});
  ASSERT_FALSE(HasFailure());
  printf("ServerRoad: new players at %.1f s\n", elapsed());

  // 2. The Server and an account each; Anna, signed in with her new account, plays Blocks and submits
  // her score.
  auto [accountA, accountB] =
    RunBoth(anna, "timeout 60\n" + GameContinueAsPlayerScript() + "wait 0.5\n" + SetServerSteps(server) +
                    CreateAccountSteps("Anna", "anna@example.org", kPassword) + BlocksScoreSteps() + "quit\n",
            bert, "timeout 60\n" + GameContinueAsPlayerScript() + "wait 0.5\n" + SetServerSteps(server) +
                    CreateAccountSteps("Bert", "bert@example.org", kPassword) + "quit\n",
            "2");
  keep();
  EXPECT_EQ(accountA, 0);
  EXPECT_EQ(accountB, 0);
  anna.ExpectLog({"Script> screen mpOL", "Script> screen aARG", "Script> log create pressed", "Script> log account made",
                  "Script> screen BLSC", "Script> text popup MSG Submit it online?", "Script> log submitted"});
  bert.ExpectLog({"Script> screen mpOL", "Script> screen aARG", "Script> log create pressed", "Script> log account made"});
  ExpectNoErrors(anna, "Anna's account");
  ExpectNoErrors(bert, "Bert's account");
  ASSERT_FALSE(HasFailure());
  printf("ServerRoad: accounts and Anna's Blocks score at %.1f s\n", elapsed());
  fflush(stdout);

  // The operator activates both; the bundle is stopped and started again: the accounts and the score
  // stay.
  EXPECT_EQ(Activate(bundle, "Anna"), 0);
  EXPECT_EQ(Activate(bundle, "Bert"), 0);
  EXPECT_EQ(bundle.Stop(), 0) << TestReadFile(bundle.logFile);
  // The service counts what it answered in a line a minute and at its stop: Anna's score among it.
  EXPECT_NE(TestReadFile(bundle.logFile).find("Scores.fcgi 200 "), std::string::npos) << TestReadFile(bundle.logFile);
  ASSERT_TRUE(bundle.Start());

  // 3. Both sign in and meet in the lobby: each lists the other with the account's name and country;
  // Anna says a line, Bert answers; Anna makes a game, Bert joins it and they play a short match.
  const std::string annaLobby = "timeout 180\n" + NetRoadToTheLobbySteps(0) +
                                "until LobbyPlayers above 1\nwait 0.5\nclick 120 430\ntype Hello Bert, a game?\nkey Return\n"
                                "log said\nuntil LobbyChatLines above 1\nwait 1\nlobby\nshot anna-lobby\n" +
                                NetRoadHostGameSteps() + NetRoadMatchSteps("anna");
  const std::string bertLobby = "timeout 180\n" + NetRoadToTheLobbySteps(2) +
                                "until LobbyPlayers above 1\nuntil LobbyChatLines above 0\nwait 0.5\nclick 120 430\n"
                                "type Yes please, Anna\nkey Return\nlog said\nwait 1\nlobby\nshot bert-lobby\n" +
                                NetRoadGuestJoinSteps() + NetRoadMatchSteps("bert", "play tmGO aside");
  auto [matchA, matchB] = RunBoth(anna, annaLobby, bert, bertLobby, "3");
  keep();
  EXPECT_EQ(matchA, 0);
  EXPECT_EQ(matchB, 0);
  anna.ExpectLog({"Script> log loggedin", "Script> log said", "Lobby> players:", "Script> log created",
                  "Script> log accepted", "MPPG> Started game.", "Script> log over"});
  bert.ExpectLog({"Script> log loggedin", "Script> log said", "Lobby> players:", "Script> log joining",
                  "MPPG> Started game.", "Script> log over"});
  for (GameRun* run : {&anna, &bert})
  {
    // Both list both, with the names and countries of the accounts (the lobby's, from their tickets),
    // activated.
    EXPECT_NE(run->log.find("[Anna DE verified]"), std::string::npos) << run->log;
    EXPECT_NE(run->log.find("[Bert GB verified]"), std::string::npos) << run->log;
    // The whole lines, each with its sender's name.
    EXPECT_NE(run->log.find("Lobby> chat: Anna> Hello Bert, a game?"), std::string::npos) << run->log;
  }
  EXPECT_NE(anna.log.find("Lobby> chat: Bert> Yes please, Anna"), std::string::npos) << anna.log;
  NetRoadExpectSameMatch(anna.log, bert.log);
  ExpectNoErrors(anna, "Anna's lobby and match");
  ExpectNoErrors(bert, "Bert's lobby and match");
  const std::string lobbyLog = TestReadFile(bundle.logFile);
  EXPECT_NE(lobbyLog.find("'Anna' (account"), std::string::npos);
  EXPECT_NE(lobbyLog.find("'Bert' (account"), std::string::npos);
  printf("ServerRoad: lobby and match at %.1f s\n", elapsed());
  fflush(stdout);

  // 4. Bert's Blocks screen shows the world list (World at 200, 112) with Anna's score.
  const int bertWorld =
    bert.Run("timeout 60\n" + GameContinueAsPlayerScript() + "wait 0.5\nclick 555 229\nscreen BLSC\nwait 0.5\n"
             "shot bert-blocks\nclick 200 112\nwait 3\nshot bert-world\nquit\n",
             "5");
  keep();
  EXPECT_EQ(bertWorld, 0);
  ExpectNoErrors(bert, "Bert's world list");
  // The world list the game received, in its cache.
  bool listed = false;
  for (const auto& e : std::filesystem::recursive_directory_iterator(bert.folder))
    if (e.is_regular_file() && e.path().string().find("Scores") != std::string::npos)
      listed = listed || TestReadFile(e.path().string()).find("Anna") != std::string::npos;
  EXPECT_TRUE(listed) << bert.log;

  EXPECT_EQ(bundle.Stop(), 0) << TestReadFile(bundle.logFile);
  printf("ServerRoad: the whole road took %.1f s\n", elapsed());
}
}  // namespace
