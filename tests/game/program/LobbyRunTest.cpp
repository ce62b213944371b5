// LobbyRunTest.cpp - the game in the lobby: the lobby server program runs on loopback, a second player
// (a lobby client in this process) logs in, and the game, driven by its script, goes from the start
// screen through Network Games to the lobby screen, logs in with the settings' lobby address, stays
// there, lists the other player, shows a line the other player says, says one of its own, and creates
// a game that the other player sees listed.
#include "GameAccount.h"
#include "GameProcess.h"
#include "../../net/lobby/LobbyServerProcess.h"

#include "EngSettings.h"
#include "MpSystem.h"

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

// A UDP port nobody holds now (and the one after it, which a lobby login opens as well).
uint16_t FreeUdpPortPair()
{
  MpBaseInit(false);
  for (int attempt = 0; attempt < 20; ++attempt)
  {
    MpBaseHost first, second;
    if (!MpBaseSetupHost(&first, 0, 1))
      return 0;
    const uint16_t port = first.peer->GetBoundAddress().port;
    const bool pair = port < 65535 && MpBaseSetupHost(&second, uint16_t(port + 1), 1);
    MpBaseSafelyDestroyHost(&first, 0);
    if (pair)
      MpBaseSafelyDestroyHost(&second, 0);
    if (pair)
      return port;
  }
  return 0;
}

// The other player: a lobby client of the game's own kind, logged in and ticked by the test.
struct OtherPlayer
{
  explicit OtherPlayer(const char* name) : sys("Other", 0, 0, 0, 0)
  {
    info.gameType = LOBBY_GAME_COMPETITIVE;  // the lobby the game's "Network Game" enters
    std::strcpy(info.loginProgramName, "ZorvikR3");
    std::strcpy(info.netProgramName, "Zorvik");
    info.loginVersion = 3.0f;
    info.serverIp = serverIp;
    info.userId = 30090;
    std::snprintf(info.userName, sizeof(info.userName), "%s", name);
    std::strcpy(info.countryCode, "DE");
    std::strcpy(info.extraInfo, "C");
    info.port = FreeUdpPortPair();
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
    return info.port && sys.ControlSetup(record) && sys.ControlLoginUser(true);
  }
  bool Lists(const char* name)
  {
    for (const _MpSystemPlayerList& p : sys.UiGetPlayers())
      if (!std::strcmp(p.name, name) && p.detailsState == 2)
        return true;
    return false;
  }
  _MpSystemUserInfo info;
  char serverIp[16] = "";
  MpSystem sys;
  std::vector<std::string> chats;
};

TEST(LobbyRun, TheGameLogsInToTheLobbyListsTheOtherPlayerAndChats)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  LobbyServerProcess server;
  ASSERT_TRUE(server.Start(kLobbyServer, {})) << server.Output();
  const std::string port = std::to_string(server.Port());

  GameRun run("lobbyrun");
  ASSERT_EQ(run.Run(GameNewPlayerScript(GameRun::kPlayer) + "quit\n", "player"), 0);
  ASSERT_TRUE(GameWriteAccount(run.home, GameRun::kPlayer));
  // The lobby on loopback; no address service, STUN, punch-through or port mapping (nothing leaves
  // this computer): the web service's address is a closed port of loopback.
  const std::string settings = run.home + "/Zorvik.cfg";
  TestWriteFile(settings, "LobbyServerAddress=127.0.0.1\nLobbyServerPort=" + port +
                            "\nLobbyUseStun=0\nLobbySkipNatPunchthrough=1\nLobbyUsePortMapping=0\n"
                            "WebServiceAddress=http://127.0.0.1:9\n");

  // The other player is in the lobby before the game comes.
  EngSettingsSet(MP_SETTING_LOBBY_SERVER, "127.0.0.1");
  EngSettingsSet(MP_SETTING_LOBBY_PORT, port.c_str());
  EngSettingsSet(MP_SETTING_USE_STUN, "0");
  EngSettingsSet(MP_SETTING_SKIP_NATPT, "1");
  EngSettingsSet(ENG_SETTING_WEB_SERVICE, "http://127.0.0.1:9");
  OtherPlayer other("Ingrid");
  ASSERT_TRUE(other.Login()) << other.sys.GetLastError();

  // The game: Network Games on the start screen, then the game type; on the lobby screen it waits for
  // its login and the other player, creates a game, waits for the other's line, then says its own.
  const std::string script = "timeout 120\n" + GameContinueAsPlayerScript() +
                             "wait 1\nclick 555 125\nscreen mpSL\nwait 0.5\nshot select\nclick 300 212\n"
                             "screen mpNW\nuntil LobbyLoggedIn above 0\nlog loggedin\n"
                             "until LobbyPlayers above 1\nlog listed\n"
                             "click 56 150\nuntil LobbyGames above 0\nlog created\n"
                             "until LobbyChatLines above 0\nlog heard\nwait 0.5\n"
                             "click 120 430\ntype Hello Ingrid\nkey Return\nwait 2\nshot lobby\nlog said\n"
                             "wait 1\nscreen mpNW\nlog stayed\nquit\n";
  setenv("ZORVIK_SETTINGS", settings.c_str(), 1);
  std::atomic<int> status{-3};
  std::atomic<bool> done{false};
  std::thread game([&] {
    status = run.Run(script, "1");
    done = true;
  });
  // The other player ticks its client; once both list each other it says its line, once (a line from
  // a player the game has not listed yet is dropped). The game's log is written as it goes.
  bool said = false, otherSawGame = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(150);
  int polls = 0;
  while (!done && std::chrono::steady_clock::now() < end)
  {
    other.sys.Tick();
    if (!said && ++polls % 20 == 0 && other.Lists(GameRun::kPlayer) &&
        TestReadFile(run.folder + "/LogFile.txt").find("Script> log listed") != std::string::npos)
      said = other.sys.SendChatText("Hi Tester, fancy a game?");
    // The game's Create Game reaches the lobby: the other player's games list has a game hosted by the
    // game's player (the list is this thread's: it ticks the client).
    for (const _MpSystemLobbyGame& g : other.sys.GetLobbyGames()->GamesList())
      otherSawGame = otherSawGame || (g.numPlayers >= 1 && g.players[0].tableId != other.sys.GetTableId());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  game.join();
  unsetenv("ZORVIK_SETTINGS");
  other.sys.Logout();
  for (const char* key : {MP_SETTING_LOBBY_SERVER, MP_SETTING_LOBBY_PORT, MP_SETTING_USE_STUN, MP_SETTING_SKIP_NATPT,
                          ENG_SETTING_WEB_SERVICE})
    EngSettingsSet(key, nullptr);
  run.KeepShots("LobbyRun");

  EXPECT_EQ(status, 0);
  EXPECT_TRUE(said);
  run.ExpectLog({"Script> log loggedin", "Script> log listed", "Script> log heard", "Script> log said",
                 "Script> log stayed"});
  run.ExpectLog({"Script> log listed", "Script> log created", "Script> log heard"});
  run.ExpectShots({"select", "lobby"});
  EXPECT_TRUE(otherSawGame);
  // The game's line reached the other player with the game's player's name.
  bool heard = false;
  for (const std::string& line : other.chats)
    heard = heard || line == std::string(GameRun::kPlayer) + ": Hello Ingrid";
  EXPECT_TRUE(heard) << (other.chats.empty() ? "no chat" : other.chats.back());
  EXPECT_TRUE(server.Logged("Login 2 'Tester'")) << server.Output();
  // No error in the lobby but the address service's (nothing answers on its closed port).
  const size_t lobby = run.log.find("Script> screen mpNW");
  std::istringstream lines(lobby == std::string::npos ? "" : run.log.substr(lobby));
  for (std::string line; std::getline(lines, line);)
    if (line.find("<ERROR>") != std::string::npos)
      EXPECT_TRUE(line.find("InternetReadFile") != std::string::npos ||
                  line.find("EngInternetConnectAndReadURL") != std::string::npos)
          << line;
}
}  // namespace
