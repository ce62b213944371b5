// LobbyRunTest.cpp - the game in the lobby: the lobby server program runs on loopback, two more players
// (lobby clients in this process) log in, and the game, driven by its script, goes from the start screen
// through Network Games to the lobby screen, logs in with the settings' lobby address, lists the others,
// shows the line one of them says, says one of its own (typed into the chat's field and sent with
// Return, after which the lobby's buttons answer at once), creates a game that the others see listed
// beside the one the third player made, opens the indicator's menu and the network options from it,
// and comes back; then Logout on the indicator's menu while the lobby shows leads to the start screen,
// from which Network Game logs in again; each of these screens is saved to be looked at.
#include "GameAccount.h"
#include "GameProcess.h"
#include "../../net/lobby/LobbyServerProcess.h"

#include "EngSettings.h"
#include "MpBase.h"
#include "MpLobbyGames.h"
#include "MpSystem.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>

namespace
{
const std::string kLobbyServer = ZORVIK_BUILD_DIR "/ZorvikLobbyServer";

// The other player: a lobby client of the game's own kind, logged in and ticked by the test.
struct OtherPlayer
{
  OtherPlayer(const char* name, uint16_t userId) : sys("Other", 0, 0, 0, 0)
  {
    MpBaseInit(false);
    info.gameType = LOBBY_GAME_COMPETITIVE;  // the lobby the game's "Network Game" enters
    std::strcpy(info.loginProgramName, "ZorvikR3");
    std::strcpy(info.netProgramName, "Zorvik");
    info.loginVersion = 3.0f;
    info.serverIp = serverIp;
    info.userId = userId;
    std::snprintf(info.userName, sizeof(info.userName), "%s", name);
    std::snprintf(info.countryCode, sizeof(info.countryCode), "%s", userId == 30090 ? "DE" : "FR");
    std::strcpy(info.extraInfo, "C");
    info.port = uint16_t(TestReservePorts(TestPortKind::Udp, 2));  // its lobby port and the next
    info.notifyOnPlayerJoined = info.notifyOnPlayerLeft = 1;
    MpSystemCallbacks callbacks;
    callbacks.incomingChat = [](const char* from, const char* text, void* user) {
      static_cast<OtherPlayer*>(user)->chats.push_back(std::string(from) + ": " + text);
    };
    callbacks.incomingChatData = this;
    sys.SetCallbacks(callbacks);
  }
  bool Login()
  {
    _MpSystemUserInfo* record = &info;
    return info.port && sys.ControlSetup(record) && sys.login.ControlLoginUser(true);
  }
  // The other's games list has a game hosted by someone else than this player.
  bool SeesGameOfAnother()
  {
    for (const _MpSystemLobbyGame& g : sys.GetLobbyGames()->GamesList())
      if (g.numPlayers >= 1 && g.players[0].tableId != sys.GetTableId())
        return true;
    return false;
  }
  // The index in this player's games list of the game hosted by the named player; -1 when none.
  int IndexOfGameHostedBy(const char* name)
  {
    int tableId = -1;
    for (const _MpSystemPlayerList& p : sys.players.UiGetPlayers())
      if (!std::strcmp(p.name, name))
        tableId = p.tableId;
    const std::vector<_MpSystemLobbyGame>& games = sys.GetLobbyGames()->GamesList();
    for (size_t i = 0; i < games.size(); ++i)
      if (games[i].numPlayers >= 1 && games[i].players[0].tableId == tableId)
        return int(i);
    return -1;
  }
  bool Lists(const char* name)
  {
    for (const _MpSystemPlayerList& p : sys.players.UiGetPlayers())
      if (!std::strcmp(p.name, name) && p.detailsState == 2)
        return true;
    return false;
  }
  _MpSystemUserInfo info;
  char serverIp[16] = "";
  MpSystem sys;
  std::vector<std::string> chats;
};

TEST(LobbyRun, TheGameListsTheOthersChatsCreatesAGameAndShowsTheLobbysScreens)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  LobbyServerProcess server;
  ASSERT_TRUE(server.Start(kLobbyServer, {})) << server.Output();
  const std::string port = std::to_string(server.Port());

  GameRun run("lobbyrun");
  ASSERT_EQ(run.MakePlayer(), 0);
  ASSERT_TRUE(GameWriteAccount(run.home, GameRun::kPlayer));
  // The lobby on loopback; no address service, STUN, punch-through or port mapping (nothing leaves
  // this computer): the web service's address is a closed port of loopback.
  const std::string settings = run.home + "/Zorvik.cfg";
  TestWriteFile(settings, "LobbyServerAddress=127.0.0.1\nLobbyServerPort=" + port +
                            "\nLobbyUseStun=0\nLobbySkipNatPunchthrough=1\nLobbyUsePortMapping=0\n"
                            "WebServiceAddress=http://127.0.0.1:9\n");

  // Ingrid is in the lobby before the game comes; Hugo comes once the game lists Ingrid, and makes a game.
  EngSettingsSet(MP_SETTING_LOBBY_SERVER, "127.0.0.1");
  EngSettingsSet(MP_SETTING_LOBBY_PORT, port.c_str());
  EngSettingsSet(MP_SETTING_USE_STUN, "0");
  EngSettingsSet(MP_SETTING_SKIP_NATPT, "1");
  EngSettingsSet(ENG_SETTING_WEB_SERVICE, "http://127.0.0.1:9");
  // The lobby sees everyone here at 127.0.0.1 and lists only addresses it saw: the others reach the
  // game's game there.
  const struct LoopbackTargets
  {
    LoopbackTargets() { MpLobbySetLoopbackTargetsAllowed(true); }
    ~LoopbackTargets() { MpLobbySetLoopbackTargetsAllowed(false); }
  } loopback;
  OtherPlayer ingrid("Ingrid", 30090), hugo("Hugo", 30091);
  ASSERT_TRUE(ingrid.Login()) << ingrid.sys.feed.GetLastError();

  // The game: Network Games on the start screen, then the game type; on the lobby screen it waits for
  // its login and the two others (Hugo's coming shows in the indicator), for Ingrid's line and Hugo's
  // game, then says its line and at once presses Create Game (the pointer moved there as a hand moves
  // it: sending the line puts the pointer back on the chat's field, and ending the typing asks the
  // window where the pointer is); Ingrid asks to join the game's game: the
  // game rejects her first request and accepts her second (the request's popup, its Reject and Accept
  // clicked); then the indicator's menu (clicked on the status box), the network options from its
  // second item, and Back to the lobby.
  // The game's network port reserved (its default is among the ports the system hands out to others).
  const int gamePort = TestReservePorts(TestPortKind::Udp, 2);
  ASSERT_NE(gamePort, 0);
  const std::string script = "timeout 150\n" + GameContinueAsPlayerScript() +
                             "option LocalPort " + std::to_string(gamePort) + "\n"
                             "wait 1\nclick 555 125\nscreen mpSL\nwait 0.5\nshot select\nclick 300 212\n"
                             "screen mpNW\nuntil LobbyLoggedIn above 0\nlog loggedin\n"
                             "until LobbyPlayers above 1\nlog listed\n"
                             "until LobbyPlayers above 2\nlog three\nwait 1.2\nshot overlay\n"
                             "until LobbyChatLines above 0\nlog heard\nuntil LobbyGames above 0\nlog othergame\n"
                             "wait 0.5\nclick 120 430\ntype Hello Ingrid\nkey Return\nwait 0.3\nlog said\n"
                             "until LobbyCanCreate above 0\npointer 56 150\nwait 0.2\nclick 56 150\nuntil LobbyGames above 1\nlog created\n"
                             "until LobbyRequest above 0\nwait 0.5\nshot request\nclick 590 431\nwait 0.3\nlog rejected\nwait 1\n"
                             "until LobbyRequest above 0\nwait 0.3\nclick 500 431\nwait 0.3\nlog accepted\n"
                             "until LobbyGameConnected above 1\nwait 2\nshot lobby\n"
                             "click 625 468\nwait 0.5\nshot menu\nclick 610 418\nscreen mpOL\nwait 1\nshot options\n"
                             "click 30 15\nscreen mpNW\nwait 1\nlog stayed\n"
                             // Signed in, the start screen's Network Game leads straight back to the lobby.
                             "mainmenu\nscreen STAR\nwait 0.5\nclick 555 125\nscreen mpNW\nlog back\n"
                             // Logout on the indicator's menu while the lobby shows: the start screen, drawn,
                             // and Network Game logs in again.
                             "wait 1\nclick 625 468\nwait 0.5\nclick 615 393\nuntil LobbyLoggedIn below 1\n"
                             "screen STAR\nwait 1.5\nshot logged-out\nlog logged out\nclick 555 125\nscreen mpSL\n"
                             "wait 0.3\nclick 300 212\nscreen mpNW\nuntil LobbyLoggedIn above 0\nwait 1\n"
                             "shot lobby-again\nlog in again\nquit\n";
  setenv("ZORVIK_SETTINGS", settings.c_str(), 1);
  std::atomic<int> status{-3};
  std::atomic<bool> done{false};
  std::thread game([&] {
    status = run.Run(script, "1");
    done = true;
  });
  // The others tick their clients; once the game lists Ingrid, Hugo logs in and makes a game and Ingrid
  // says her line, once (a line from a player the game has not listed yet is dropped). The game's log
  // is written as it goes.
  bool said = false, hugoIn = false, hugoCreated = false, ingridSawGame = false, hugoSawGame = false;
  int joins = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(180);
  int polls = 0;
  while (!done && std::chrono::steady_clock::now() < end)
  {
    ingrid.sys.Tick();
    if (hugoIn)
      hugo.sys.Tick();
    const bool listed = ++polls % 20 == 0 && ingrid.Lists(GameRun::kPlayer) &&
                        TestReadFile(run.folder + "/LogFile.txt").find("Script> log listed") != std::string::npos;
    if (listed && !hugoIn)
    {
      hugoIn = hugo.Login();
      EXPECT_TRUE(hugoIn) << hugo.sys.feed.GetLastError();
    }
    if (hugoIn && !hugoCreated && hugo.Lists(GameRun::kPlayer))
    {
      hugo.sys.GetLobbyGames()->RequestCreate();
      hugoCreated = true;
    }
    if (listed && !said && hugoIn)
      said = ingrid.sys.chat.SendChatText("Hi Tester, fancy a game?");
    // Once the game has its game, Ingrid asks to join it; once the game rejected her and her join has
    // ended, she asks again.
    if (polls % 20 == 0 && joins < 2)
    {
      const std::string log = TestReadFile(run.folder + "/LogFile.txt");
      const bool ask = joins == 0 ? log.find("Script> log created") != std::string::npos
                                  : log.find("Script> log rejected") != std::string::npos &&
                                      !ingrid.sys.GetLobbyGames()->Joined();
      const int index = ask ? ingrid.IndexOfGameHostedBy(GameRun::kPlayer) : -1;
      if (index >= 0)
      {
        ingrid.sys.GetLobbyGames()->RequestJoin(index);
        ++joins;
      }
    }
    // The game's Create Game reaches the lobby: Ingrid sees two games (Hugo's and the game's), Hugo the
    // game's (each list is its own thread's: it ticks the client).
    ingridSawGame = ingridSawGame || ingrid.sys.GetLobbyGames()->GamesList().size() >= 2;
    hugoSawGame = hugoSawGame || (hugoIn && hugo.SeesGameOfAnother());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  game.join();
  unsetenv("ZORVIK_SETTINGS");
  ingrid.sys.login.Logout();
  if (hugoIn)
    hugo.sys.login.Logout();
  for (const char* key : {MP_SETTING_LOBBY_SERVER, MP_SETTING_LOBBY_PORT, MP_SETTING_USE_STUN, MP_SETTING_SKIP_NATPT,
                          ENG_SETTING_WEB_SERVICE})
    EngSettingsSet(key, nullptr);
  run.KeepShots("LobbyRun");

  EXPECT_EQ(status, 0);
  EXPECT_TRUE(said);
  EXPECT_TRUE(hugoCreated);
  run.ExpectLog({"Script> log loggedin", "Script> log listed", "Script> log three", "Script> log heard",
                 "Script> log othergame", "Script> log said", "Script> log created", "Script> log rejected",
                 "Script> log accepted", "Script> screen mpOL", "Script> log stayed", "Script> log back",
                 "Script> log logged out", "Script> log in again"});
  // The popup's buttons answered the requests: the lobby thread sent Ingrid the rejection (4), then the
  // acceptance (1) (which its thread may log just after the script's own line).
  run.ExpectLog({"Script> log created", "Sending accept/reject [4] join message", "Script> log rejected",
                 "Sending accept/reject [1] join message"});
  EXPECT_EQ(joins, 2);
  run.ExpectShots({"select", "overlay", "request", "lobby", "menu", "options", "logged-out", "lobby-again"});
  EXPECT_TRUE(ingridSawGame);
  EXPECT_TRUE(hugoSawGame);
  // The game's line reached Ingrid with the game's player's name.
  bool heard = false;
  for (const std::string& line : ingrid.chats)
    heard = heard || line == std::string(GameRun::kPlayer) + ": Hello Ingrid";
  EXPECT_TRUE(heard) << (ingrid.chats.empty() ? "no chat" : ingrid.chats.back());
  EXPECT_TRUE(server.Logged("Login 2 'Tester'")) << server.Output();
  EXPECT_TRUE(server.Logged("Login 4 'Tester'")) << server.Output();  // after the Logout
  // No error in the lobby but the address service's (nothing answers on its closed port).
  const size_t lobby = run.log.find("Script> screen mpNW");
  std::istringstream lines(lobby == std::string::npos ? "" : run.log.substr(lobby));
  for (std::string line; std::getline(lines, line);)
    if (line.find("<ERROR>") != std::string::npos)
    {
      EXPECT_TRUE(line.find("InternetReadFile") != std::string::npos ||
                  line.find("EngInternetConnectAndReadURL") != std::string::npos)
          << line;
    }
}
}  // namespace
