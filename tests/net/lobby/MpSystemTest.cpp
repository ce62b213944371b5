// MpSystemTest.cpp - the lobby client: its set-up checks, names and address helpers; then on loopback
// against the real lobby server (two players list each other with their details and chat) and against a
// scripted lobby (rejections, the keep-alive watch, forced logout, the server-address fallbacks, and a
// table of malformed and spoofed messages that must change nothing).
#include "MpSystemFixtures.h"
#include "LobbyServerProcess.h"
#include "MpStun.h"
#include "MpStunLogin.h"

#include "EngDebug.h"
#include "EngSettings.h"
#include "TestSupport.h"
#include "AccountTransport.h"
#include "EngJson.h"
#include "ForgedDatagrams.h"
#include "LobbyTicket.h"
#include "MpNetSeal.h"

#include <gtest/gtest.h>

namespace
{
class MpSystemTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!MpBaseIsInitialised())
      MpBaseInit(false);
  }
};

// ---- Set-up, names and helpers -------------------------------------------------------------------

namespace
{
// A user info that ControlSetup takes.
_MpSystemUserInfo AnnsInfo()
{
  _MpSystemUserInfo info;
  std::strcpy(info.loginProgramName, "ZorvikR3");
  std::strcpy(info.netProgramName, "ZorvikR3");
  info.loginVersion = 3.0f;
  std::strcpy(info.userName, "Ann");
  info.userId = 30090;
  std::strcpy(info.countryCode, "GB");
  info.port = 43710;
  return info;
}
}  // namespace

TEST(MpSystemCore, ControlSetupChecksTheRecord)
{
  MpSystem sys("T", 0, 0, 0, 0);
  const _MpSystemUserInfo base = AnnsInfo();
  struct Case
  {
    const char* what;
    std::function<void(_MpSystemUserInfo&)> change;
    bool ok;
    const char* log;
  } cases[] = {
      {"no program", [](_MpSystemUserInfo& i) { i.loginProgramName[0] = 0; }, false, "No login program name"},
      {"no version", [](_MpSystemUserInfo& i) { i.loginVersion = 0; }, false, "No login version"},
      {"no user id", [](_MpSystemUserInfo& i) { i.userId = 0; }, false, "No user id"},
      {"no port", [](_MpSystemUserInfo& i) { i.port = 0; }, false, "No login port num"},
      {"3 and 2 players", [](_MpSystemUserInfo& i) { i.minPlayers = 3, i.maxPlayers = 2; }, false,
       "Bad num players specified: [3,2]"},
      {"0 and 0 players", [](_MpSystemUserInfo&) {}, true, nullptr},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    TestClearLog();
    _MpSystemUserInfo info = base;
    c.change(info);
    _MpSystemUserInfo* record = &info;
    EXPECT_EQ(sys.ControlSetup(record), c.ok);
    if (c.log)
    {
      EXPECT_TRUE(TestLogContains(c.log));
    }
    if (c.ok)
    {
      EXPECT_EQ(info.minPlayers, 2);
      EXPECT_EQ(info.maxPlayers, 2);
      EXPECT_EQ(info.setup, 1);
      EXPECT_EQ(sys.feed.UiGetNotifications(true).setupDone, 1);
    }
  }
}

// The overlay copies the lobby view once a frame: only a publication that changed it gives a copy.
TEST(MpSystemCore, TheLobbyViewIsCopiedOnlyWhenAPublicationChangedIt)
{
  MpSystem sys("T", 0, 0, 0, 0);
  uint64_t seen = 0;
  MpSystemLobbyView view;
  ASSERT_TRUE(sys.feed.UiGetLobbyViewIfChanged(&seen, &view));  // a new reader has none yet
  EXPECT_FALSE(view.haveUserInfo);
  EXPECT_FALSE(sys.feed.UiGetLobbyViewIfChanged(&seen, &view));
  sys.feed.PublishLobbyView();
  sys.feed.PublishLobbyView();
  EXPECT_FALSE(sys.feed.UiGetLobbyViewIfChanged(&seen, &view));  // published, but nothing changed

  _MpSystemUserInfo info = AnnsInfo();
  _MpSystemUserInfo* record = &info;
  ASSERT_TRUE(sys.ControlSetup(record));
  sys.feed.PublishLobbyView();
  ASSERT_TRUE(sys.feed.UiGetLobbyViewIfChanged(&seen, &view));
  EXPECT_TRUE(view.haveUserInfo);
  EXPECT_EQ(view.userId, 30090);
  sys.feed.PublishLobbyView();
  EXPECT_FALSE(sys.feed.UiGetLobbyViewIfChanged(&seen, &view));
}

TEST(MpSystemCore, NamesNumbersAndPlayerEvents)
{
  EXPECT_STREQ(MpSystem_GetGameTypeAsString(2, false, false), "Competitive");
  EXPECT_STREQ(MpSystem_GetGameTypeAsString(10, true, false), " (Private)");
  EXPECT_STREQ(MpSystem_GetGameTypeAsString(4, false, true), "");
  EXPECT_EQ(MpsGetIpAsNumber("1.2.3.4"), 300010u);
  EXPECT_EQ(MpSystemShowIP("1.2.3.4"), "[493EA]");
  EXPECT_EQ(MpsGetIpAsNumber(""), 0u);
  TestClearLog();
  EXPECT_EQ(MpsGetIpAsNumber("12345"), MpsGetIpAsNumber("1234"));
  EXPECT_TRUE(TestLogContains("Bad div_i: 4"));
  EXPECT_EQ(MpSystemShowIP("1.2.3.4|80"), "[493EA:80]");
  EXPECT_TRUE(MpSystemShowCompetitiveRankings());

  MpSystem sys("T", 0, 0, 0, 0);
  _MpSystemUserInfo info;
  std::strcpy(info.loginProgramName, "ZorvikR3");
  std::strcpy(info.netProgramName, "ZorvikR3");
  info.loginVersion = 3.0f;
  std::strcpy(info.userName, "Ann");
  info.userId = 30090;
  std::strcpy(info.countryCode, "GB");
  info.port = 43710;
  _MpSystemUserInfo* record = &info;
  ASSERT_TRUE(sys.ControlSetup(record));
  for (int i = 0; i < 11; i++)
    sys.feed.AddPlayerEvent(i == 10 ? "Twenty-five characters!!!" : ("P" + std::to_string(i)).c_str(), "GBR", 'W', 1);
  MpSystemNotifications n = sys.feed.UiGetNotifications(true);
  ASSERT_EQ(n.numPlayerEvents, 10);
  EXPECT_STREQ(n.playerEvents[0].name, "P1");  // the oldest went
  EXPECT_STREQ(n.playerEvents[9].name, "Twenty-five char...");
  EXPECT_STREQ(n.playerEvents[9].countryCode, "GB");
  EXPECT_EQ(sys.feed.UiGetNotifications(false).numPlayerEvents, 0);
  EXPECT_EQ(sys.players.GetPlayerName(0, 1), "(logged out)");
  EXPECT_EQ(sys.players.GetPlayerName(-1, 1), "(invalid player number)");
}

TEST(MpSystemCore, PrivateAddressesAndAddressAnswers)
{
  struct
  {
    const char* ip;
    bool loopback;
    int expected;
  } cases[] = {{"172.31.0.5", false, 1}, {"172.16.0.1", false, 1}, {"172.15.0.1", false, 0},
               {"172.32.0.1", false, 0}, {"10.1.2.3", false, 1},   {"192.168.0.9", false, 1},
               {"127.0.0.1", true, 2},   {"127.0.0.1", false, 0},  {"", true, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(MpSystemIsLocalIPAddress(c.ip, c.loopback), c.expected) << c.ip;
  EXPECT_TRUE(MpSystemIsIPv4Text("1.2.3.4"));
  EXPECT_FALSE(MpSystemIsIPv4Text("1.2.3"));
  EXPECT_FALSE(MpSystemIsIPv4Text("1.2.3.4x"));
  EXPECT_FALSE(MpSystemIsIPv4Text("01.2.3.4.5"));

  // The external address: a dotted IPv4 answer only, asked once and then cached; never over plain
  // http to another host.
  std::string answer;
  int asked = 0;
  std::mutex lock;
  TestHttpServer web([&](const TestHttpRequest&) {
    std::lock_guard<std::mutex> g(lock);
    asked++;
    TestHttpReply r;
    r.body = answer;
    return r;
  });
  EngSettingsSet(ENG_SETTING_WEB_SERVICE, ("http://127.0.0.1:" + std::to_string(web.Port())).c_str());
  for (const char* bad : {"1.2.34", "198.51.100.7777", "1.2.3.a5", "<html>1.2.3.4</html>"})
  {
    {
      std::lock_guard<std::mutex> g(lock);
      answer = bad;
    }
    MpSystemClearIpCaches();
    char ext[16] = "x";
    EXPECT_FALSE(MpSystemGetIpAddresses(ext, nullptr, nullptr, nullptr, nullptr)) << bad;
    EXPECT_STREQ(ext, "") << bad;
  }
  {
    std::lock_guard<std::mutex> g(lock);
    answer = "198.51.100.7\n";
    asked = 0;
  }
  MpSystemClearIpCaches();
  char ext[16] = "";
  EXPECT_TRUE(MpSystemGetIpAddresses(ext, nullptr, nullptr, nullptr, nullptr));
  EXPECT_STREQ(ext, "198.51.100.7");
  EXPECT_TRUE(MpSystemGetIpAddresses(ext, nullptr, nullptr, nullptr, nullptr));
  EXPECT_STREQ(ext, "198.51.100.7");
  {
    std::lock_guard<std::mutex> g(lock);
    EXPECT_EQ(asked, 1);
  }
  EngSettingsSet(ENG_SETTING_WEB_SERVICE, "http://www.zorvik.example");
  EXPECT_EQ(MpSystemWebScriptUrl(MP_SCRIPT_SERVER_IP), "");
  EngSettingsSet(ENG_SETTING_WEB_SERVICE, "https://www.zorvik.example");
  EXPECT_EQ(MpSystemWebScriptUrl(MP_SCRIPT_SERVER_IP), "https://www.zorvik.example/cgi-bin/mpsystem/V2/GetServerIP.cgi");
  EngSettingsSet(ENG_SETTING_WEB_SERVICE, nullptr);
  MpSystemClearIpCaches();
}

// ---- Against the real lobby server ---------------------------------------------------------------

TEST_F(MpSystemTest, TwoPlayersListEachOtherWithDetailsAndChatOnce)
{
  LobbyServerSettings settings;
  settings.keepAliveSeconds = 1.0;
  InProcessLobby lobby(settings);
  ASSERT_TRUE(lobby.Start());
  TestAddressService web;
  TestLobbySettings use("127.0.0.1", lobby.Port(), web.Base());
  TestClock clock;
  TestLobbyClient alice("Alice", "Alice", &clock), bob("Bob", "Bob", &clock);
  ASSERT_TRUE(alice.Login()) << alice.sys.feed.GetLastError();
  // The built-in address served: it is now the player's, to be saved.
  EXPECT_STREQ(alice.serverIp, "127.0.0.1");
  EXPECT_TRUE(alice.sys.login.TakeServerAddressChanged());
  EXPECT_EQ(alice.sys.GetLoginStatus(), MPS_LOGIN_STATUS_IN);
  ASSERT_TRUE(bob.Login()) << bob.sys.feed.GetLastError();
  EXPECT_NE(alice.sys.GetTableId(), bob.sys.GetTableId());

  // Each has fetched the list (itself in it) and knows the other's details.
  auto listsOther = [](TestLobbyClient& c, const char* other) {
    const _MpSystemPlayerList* p = c.Find(other);
    return p && p->detailsState == 2 && c.Find(c.info.userName);
  };
  auto both = [&] {
    bob.sys.Tick();
    return listsOther(alice, "Bob") && listsOther(bob, "Alice");
  };
  ASSERT_TRUE(alice.TickUntil(both)) << alice.sys.players.GetNumPlayersInList() << " "
                                     << bob.sys.players.GetNumPlayersInList();
  const _MpSystemPlayerList* self = alice.Find("Alice");
  ASSERT_TRUE(self);
  EXPECT_EQ(self->isOurself, 1);
  EXPECT_EQ(alice.Find("Bob")->isOurself, 0);
  EXPECT_EQ(alice.Find("Bob")->status, 1);
  EXPECT_EQ(alice.Find("Bob")->tableId, bob.sys.GetTableId());
  EXPECT_TRUE(MpBaseIsGuidOk(&alice.Find("Bob")->guid));
  EXPECT_EQ(alice.sys.players.UiGetPlayers().size(), 2u);

  ASSERT_TRUE(alice.sys.chat.SendChatText("Anyone for a game?"));
  ASSERT_TRUE(bob.TickUntil([&] {
    alice.sys.Tick();
    return !bob.chats.empty();
  }));
  // Half a second more: the line came once.
  bob.TickUntil([] { return false; }, 0.5);
  ASSERT_EQ(bob.chats.size(), 1u);
  EXPECT_EQ(bob.chats[0].first, "Alice");
  EXPECT_EQ(bob.chats[0].second, "Anyone for a game?");

  // Bob leaves: Alice's list loses him.
  bob.sys.login.Logout();
  EXPECT_EQ(bob.sys.GetUserInfo(false), nullptr);
  EXPECT_FALSE(bob.sys.login.ControlLoginUser(true));  // "MPSC is not setup"
  ASSERT_TRUE(alice.TickUntil([&] { return !alice.Find("Bob"); }));
  EXPECT_EQ(alice.sys.players.GetNumPlayersInList(), 1);
}

// A game whose ticket came with its key (lobby_key) seals its lobby connection from the login on: a third
// machine that sends ENet's DISCONNECT and other commands from the player's address and port to the
// lobby logs nobody out, and the players keep listing each other and chatting.
TEST_F(MpSystemTest, ASealedLoginOutlivesForgedDatagramsFromItsAddress)
{
  ForgedDatagrams forger;
  if (!forger.Ok())
    GTEST_SKIP() << "raw sockets need CAP_NET_RAW";
  LobbyServerSettings settings;
  settings.keepAliveSeconds = 1.0;
  settings.ticketsRequired = true;
  for (size_t i = 0; i < settings.ticketKey.size(); ++i)
    settings.ticketKey[i] = uint8_t(3 * i + 1);
  InProcessLobby lobby(settings);
  ASSERT_TRUE(lobby.Start());
  TestAddressService web;
  TestLobbySettings use("127.0.0.1", lobby.Port(), web.Base());
  TestClock clock;
  TestLobbyClient alice("Alice", "Alice", &clock), bob("Bob", "Bob", &clock);
  int64_t account = 40;
  for (TestLobbyClient* c : {&alice, &bob})
  {
    // The web service's answer as the account code reads it: the ticket and its key.
    const std::string ticket =
      LobbySignTicket({++account, c->info.userName, "GB", true, int64_t(std::time(nullptr)) + 3600}, settings.ticketKey);
    const std::string answer = "{\"lobby_ticket\":\"" + ticket + "\",\"lobby_key\":\"" +
                               LobbyTicketConnectionKeyText(LobbyTicketConnectionKey(ticket, settings.ticketKey)) + "\"}";
    json::Object data;
    ASSERT_TRUE(EngJsonReadObjectFromString(&data, answer.c_str()));
    int seconds = 0;
    ASSERT_EQ(account_web::ReadLobbyTicket(data, &seconds), ticket);
    std::snprintf(c->info.ticket, sizeof(c->info.ticket), "%s", ticket.c_str());
  }
  ASSERT_TRUE(alice.Login()) << alice.sys.feed.GetLastError();
  ASSERT_TRUE(bob.Login()) << bob.sys.feed.GetLastError();
  auto lists = [&] {
    bob.sys.Tick();
    return alice.Find("Bob") && bob.Find("Alice");
  };
  ASSERT_TRUE(alice.TickUntil(lists));
  MpNetPeer* peer = alice.sys.GetLobbyPeer().peer;
  const MpNetSystemAddress server = peer->GetSystemAddressFromGuid(alice.sys.GetServerGuid());
  MpNetSealCounts counts;
  ASSERT_TRUE(alice.TickUntil([&] {
    bob.sys.Tick();
    peer->GetSealCounts(&counts);
    return counts.sealed > 0 && counts.opened > 0;
  })) << "the login is not sealed both ways";
  EXPECT_TRUE(peer->IsSealed(server));

  MpNetSystemAddress player = peer->GetBoundAddress();
  player.ip = htonl(INADDR_LOOPBACK);
  for (const std::vector<uint8_t>& d : ForgedEnetCommands(64))
    forger.Send(player, MpNetSystemAddress{htonl(INADDR_LOOPBACK), lobby.Port()}, d);
  // Two seconds of ticks (two keep-alives): nobody is logged out and the list keeps both.
  alice.TickUntil([&] { return bob.sys.Tick(), false; }, 2.0);
  EXPECT_EQ(alice.sys.GetLoginStatus(), MPS_LOGIN_STATUS_IN);
  EXPECT_TRUE(bob.Find("Alice"));
  ASSERT_TRUE(alice.sys.chat.SendChatText("Still here."));
  EXPECT_TRUE(bob.TickUntil([&] {
    alice.sys.Tick();
    return !bob.chats.empty();
  }));
  EXPECT_TRUE(std::find(alice.loggedInOrOut.begin(), alice.loggedInOrOut.end(), 1) == alice.loggedInOrOut.end());
}

// The player's own details cross its players-list request: the server's echoes of the details sent at
// login and on coming to the lobby screen arrive before the list is in (ahead of the request, or while
// it is awaited). They are kept and go to the list as it comes, so the tick that brings the list also
// gives the player's own entry its details with the in-lobby flag (the overlay's Create and Join
// buttons wait for it), before any request for them could be answered; the same for another player's.
TEST_F(MpSystemTest, DetailsArrivingWhileTheListIsAwaitedAreNotLost)
{
  LobbyServerSettings settings;
  InProcessLobby lobby(settings);
  ASSERT_TRUE(lobby.Start());
  TestAddressService web;
  TestLobbySettings use("127.0.0.1", lobby.Port(), web.Base());
  TestClock clock;
  TestLobbyClient joining("Joining", "Joining", &clock), hosting("Hosting", "Hosting", &clock);
  auto details = [](TestLobbyClient& c, const char* name) {
    const _MpSystemPlayerList* p = c.Find(name);
    return p ? std::to_string(p->detailsState) + "/" + std::to_string(p->inLobby) : std::string("none");
  };
  // Logged in (details sent with the in-lobby flag clear) and on the lobby screen (sent again, set),
  // before the first tick asks for the list: both echoes are queued ahead of its answer.
  ASSERT_TRUE(joining.Login()) << joining.sys.feed.GetLastError();
  joining.sys.SetInLobbyScreen(1);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  TestClearLog();
  // No tick between the one that brought the list and the checks: nothing asked has been answered.
  ASSERT_TRUE(joining.TickUntil([&] { return joining.sys.players.GetNumPlayersInList() == 1; }));
  EXPECT_TRUE(TestLogContains("Keeping PLAYER_DETAILS"));
  ASSERT_TRUE(joining.Find("Joining"));
  EXPECT_EQ(joining.Find("Joining")->isOurself, 1);
  EXPECT_EQ(details(joining, "Joining"), "2/1");

  // A second player logs in while the first one leaves the lobby screen: the first one's new details
  // (their echo back to it shows the server has sent them to the room) cross the second one's list.
  ASSERT_TRUE(hosting.Login()) << hosting.sys.feed.GetLastError();
  hosting.sys.SetInLobbyScreen(1);
  joining.sys.SetInLobbyScreen(0);
  ASSERT_TRUE(joining.TickUntil([&] { return details(joining, "Joining") == "2/0"; }, 5.0));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(hosting.TickUntil([&] { return hosting.sys.players.GetNumPlayersInList() == 2; }));
  EXPECT_EQ(details(hosting, "Hosting"), "2/1");
  EXPECT_EQ(details(hosting, "Joining"), "2/0");
  // And the first one hears of the second as usual, in its idle state.
  EXPECT_TRUE(joining.TickUntil([&] { return details(joining, "Hosting") == "2/1"; }, 5.0))
      << details(joining, "Hosting");
}

// ---- Against a scripted lobby --------------------------------------------------------------------

class ScriptedLobbyTest : public MpSystemTest
{
protected:
  void SetUp() override
  {
    MpSystemTest::SetUp();
    ASSERT_TRUE(script.Start("127.0.0.1"));
    use = std::make_unique<TestLobbySettings>("127.0.0.1", script.Port(), web.Base());
  }
  void TearDown() override { use.reset(); }
  // Logs in and waits until the players list (with Bob, table 7) and its details are in.
  void LogInWithBob(TestLobbyClient& c)
  {
    KRsPlayerRecord bob;
    bob.tableId = 7;
    bob.userId = 30090;
    bob.name = "Bob";
    bob.country = "FR";
    bob.platform = 'W';
    script.AddListedPlayer(bob);
    ASSERT_TRUE(c.Login()) << c.sys.feed.GetLastError();
    ASSERT_TRUE(c.TickUntil([&] {
      const _MpSystemPlayerList* b = c.Find("Bob");
      return c.sys.players.GetNumPlayersInList() == 2 && b && b->detailsState == 2 && c.Find("Ann")->detailsState == 2;
    }));
  }

  ScriptedLobby script;
  TestAddressService web;
  std::unique_ptr<TestLobbySettings> use;
  TestClock clock;
};

TEST_F(ScriptedLobbyTest, LoginRejectedGivesTheReasonsText)
{
  struct
  {
    uint8_t reason;
    const char* text;
    const char* expected;
  } cases[] = {{1, "", "Unknown game specified."},
               {2, "", "Your version of the game is too old."},
               {3, "Closed for the night.", "Closed for the night."},
               {4, "", "You are already logged in."},
               {9, "", "The server refused your login request."}};
  int logins = 0;
  for (const auto& c : cases)
  {
    SCOPED_TRACE(int(c.reason));
    script.SetRejection(c.reason, c.text);
    TestLobbyClient ann("Ann", "Ann", &clock);
    EXPECT_FALSE(ann.Login());
    EXPECT_STREQ(ann.sys.feed.GetLastError(), c.expected);
    EXPECT_EQ(ann.sys.feed.UiGetNotifications(false).headlineText, std::string(c.expected).substr(0, 29));
    EXPECT_EQ(ann.sys.login.IsVersionTooOld(), c.reason == 2 ? 1 : 0);
    EXPECT_EQ(ann.sys.GetState(), MPS_STATE_DISCONNECTED);
    EXPECT_FALSE(ann.sys.GetLobbyPeer().peer);  // the peer went with the attempt
    // A rejection ends the login: no second attempt.
    EXPECT_EQ(script.Logins(), ++logins);
  }
}

// News without their terminating zero are dropped alone: the login stands.
TEST_F(ScriptedLobbyTest, BadNewsDoNotStopTheLogin)
{
  script.SetUnterminatedNews();
  TestLobbyClient ann("Ann", "Ann", &clock);
  TestClearLog();
  EXPECT_TRUE(ann.Login()) << ann.sys.feed.GetLastError();
  EXPECT_TRUE(TestLogContains("Problem in news."));
  EXPECT_EQ(ann.sys.news.GetNews(), "");
}

// A port below 1024 stops the login before anything is made.
TEST_F(ScriptedLobbyTest, LowPortStopsTheLoginFirst)
{
  TestLobbyClient ann("Ann", "Ann", &clock);
  ann.info.port = 1023;
  EXPECT_FALSE(ann.Login());
  EXPECT_STREQ(ann.sys.feed.GetLastError(), "Internal Error (BP)");
  EXPECT_FALSE(ann.sys.GetLobbyPeer().peer);
  EXPECT_EQ(ann.sys.login.GetLoginAttemptCounter(), 0);
  EXPECT_EQ(script.Logins(), 0);
}

// After the server was lost the login is over: the lists are empty, the headline says the game is
// reconnecting, and the owner is told of a logout (it logs in again, at its own pace).
void ExpectLoggedOutForTheOwner(TestLobbyClient& ann)
{
  EXPECT_FALSE(ann.sys.IsLoggedIn());
  EXPECT_EQ(ann.sys.UiGetLoginStatus(), MPS_LOGIN_STATUS_OUT);
  EXPECT_EQ(ann.sys.GetState(), MPS_STATE_DISCONNECTED);
  ASSERT_FALSE(ann.loggedInOrOut.empty());
  EXPECT_EQ(ann.loggedInOrOut.back(), 1);
  EXPECT_EQ(ann.sys.players.GetNumPlayersInList(), 0);
}

TEST_F(ScriptedLobbyTest, SilentServerLogsOutAfterThirtyFiveSecondsForTheOwnerToLogInAgain)
{
  TestLobbyClient ann("Ann", "Ann", &clock);
  LogInWithBob(ann);
  const uint16_t first = ann.sys.GetTableId();
  EXPECT_EQ(script.ClientTableId(), first);
  const KRsLoginMsg login = script.LastLogin();
  EXPECT_EQ(login.externalIp, "198.51.100.7");
  EXPECT_EQ(login.version, 3000);
  EXPECT_EQ(login.playerPort, ann.info.port);

  // A keep-alive is answered with the ids it came with (a foreign table id too) and moves the watch.
  ASSERT_TRUE(script.Send(LobbyBuildKeepAlive({999, 30090})));
  ASSERT_TRUE(ann.TickUntil([&] { return script.KeepAliveAnswers() == 1; }));
  clock.Advance(34.0);
  EXPECT_EQ(ann.sys.Tick(), 1);
  EXPECT_TRUE(ann.sys.IsLoggedIn());
  clock.Advance(1.5);
  EXPECT_EQ(ann.sys.Tick(), 0xFE);
  ExpectLoggedOutForTheOwner(ann);
  EXPECT_EQ(script.Logins(), 1);
  // The owner's login again: under a new table id.
  ASSERT_TRUE(ann.sys.login.ControlLoginUser(true)) << ann.sys.feed.GetLastError();
  EXPECT_EQ(script.Logins(), 2);
  EXPECT_NE(ann.sys.GetTableId(), first);
}

// Ann's lobby peer takes a connection from loopback, as after a PEER_JOIN from there (a player who asked
// to join her game).
void ExpectAJoinFromLoopback(TestLobbyClient& ann)
{
  MpNetSystemAddress loopback;
  ASSERT_TRUE(MpNetAddressFromText("127.0.0.1", 1, &loopback));
  ann.sys.GetLobbyPeer().GetRakPeer()->Expect(loopback.ip, MP_LOBBY_EXPECT_MS);
}

TEST_F(ScriptedLobbyTest, ForcedLogoutEndsTheLoginAtOnceAndOnlyTheServerMayForceIt)
{
  TestLobbyClient ann("Ann", "Ann", &clock);
  LogInWithBob(ann);
  const uint16_t first = ann.sys.GetTableId();

  // A player connected to Ann's lobby peer sends her LOGOUT: ignored. (Ann's port takes connections
  // from the sides of a join the lobby relayed: Mallory asked to join.)
  ExpectAJoinFromLoopback(ann);
  LobbyPeerClient mallory;
  ASSERT_TRUE(mallory.Connect(ann.info.port));
  TestClearLog();
  ASSERT_TRUE(mallory.Send(LobbyBuildLogout({first, 30090})));
  ASSERT_TRUE(ann.TickUntil([] { return TestLogContains("only the server sends it"); }));
  EXPECT_TRUE(ann.sys.IsLoggedIn());
  EXPECT_EQ(ann.sys.GetTableId(), first);
  EXPECT_EQ(script.Logins(), 1);

  // The server's LOGOUT for another user id changes nothing; for Ann's login it ends it at once, as a
  // silent server's does.
  ASSERT_TRUE(script.Send(LobbyBuildLogout({first, 30091})));
  ASSERT_TRUE(ann.TickUntil([] { return TestLogContains("Got LOGOUT for Player"); }));
  EXPECT_EQ(ann.sys.GetTableId(), first);
  // Nor does one for an earlier login of hers (another table id: the server ending a login it had not
  // yet seen go, when her game logged in again from the same port).
  ASSERT_TRUE(script.Send(LobbyBuildLogout({uint16_t(first + 1), 30090})));
  ASSERT_TRUE(ann.TickUntil([] { return TestLogContains("Ignoring the LOGOUT of an earlier login"); }));
  EXPECT_TRUE(ann.sys.IsLoggedIn());
  EXPECT_TRUE(ann.loggedInOrOut.empty() || ann.loggedInOrOut.back() == 0);
  ASSERT_TRUE(script.Send(LobbyBuildLogout({first, 30090})));
  ASSERT_TRUE(ann.TickUntil([&] { return !ann.sys.IsLoggedIn(); }));
  ExpectLoggedOutForTheOwner(ann);
  EXPECT_EQ(script.Logins(), 1);
}

KRsPlayerRecord Listed(uint16_t tableId, const std::string& name, const char* country = "FR")
{
  KRsPlayerRecord r;
  r.tableId = tableId;
  r.userId = 30090;
  r.name = name;
  r.country = country;
  r.platform = 'W';
  return r;
}

// The list as fetched and as kept up to date: a second record of a table id is dropped, details
// unanswered are asked again, a player logged in again keeps its place under its new number, a
// PLAYER_JOINED for a listed player fetches the whole list again, PLAYER_LEFT removes.
TEST_F(ScriptedLobbyTest, PlayersListIsFetchedAndKeptUpToDate)
{
  script.AddListedPlayer(Listed(7, "Bob"));
  script.AddListedPlayer(Listed(7, "Bobby"));
  script.AddListedPlayer(Listed(8, "Carl", "SE"));
  script.SetSilentDetails(8);
  TestLobbyClient ann("Ann", "Ann", &clock);
  ASSERT_TRUE(ann.Login()) << ann.sys.feed.GetLastError();
  ASSERT_TRUE(
      ann.TickUntil([&] { return ann.sys.players.GetNumPlayersInList() == 3 && script.SilentDetailsAsked() == 1; }));
  EXPECT_TRUE(ann.Find("Bob"));
  EXPECT_FALSE(ann.Find("Bobby"));
  EXPECT_EQ(ann.sys.players.GetPlayerName(3, 1), "(bad player number)");
  EXPECT_EQ(ann.sys.players.GetPlayerName(1, 2), "(error-nop)");
  EXPECT_EQ(ann.Find("Carl")->detailsState, 1);

  // Carl's details never come: asked again after 5 s.
  clock.Advance(5.1);
  ASSERT_TRUE(ann.TickUntil([&] { return script.SilentDetailsAsked() == 2; }));

  // Bob logs in again as table 17: same place, new number, details asked anew.
  ASSERT_TRUE(script.Send(LobbyBuildPlayerJoined(Listed(17, "Bob"))));
  ASSERT_TRUE(ann.TickUntil([&] { return ann.sys.players.GetPlayer(1)->tableId == 17 && ann.sys.players.GetPlayer(1)->detailsState == 2; }));
  EXPECT_STREQ(ann.sys.players.GetPlayer(1)->name, "Bob");
  EXPECT_EQ(ann.sys.players.GetNumPlayersInList(), 3);

  // A PLAYER_JOINED for a listed player: the list is fetched again (the script lists Bob as 7).
  ASSERT_TRUE(script.Send(LobbyBuildPlayerJoined(Listed(17, "Bob"))));
  ASSERT_TRUE(ann.TickUntil([&] { return ann.Find("Bob") && ann.Find("Bob")->tableId == 7; }));

  // Carl leaves: removed, and the overlay hears of it.
  ann.sys.feed.UiGetNotifications(true);
  ASSERT_TRUE(script.Send(LobbyBuildPlayerLeft({8, 30090})));
  ASSERT_TRUE(ann.TickUntil([&] { return !ann.Find("Carl"); }));
  MpSystemNotifications n = ann.sys.feed.UiGetNotifications(true);
  ASSERT_EQ(n.numPlayerEvents, 1);
  EXPECT_STREQ(n.playerEvents[0].name, "Carl");
  EXPECT_EQ(n.playerEvents[0].joined, 0);
  EXPECT_EQ(n.playersList, 1);
  EXPECT_EQ(script.Logins(), 1);
}

// A PLAYER_LEFT while the list is being fetched spoils that fetch: the list is asked for again.
TEST_F(ScriptedLobbyTest, PlayerLeftDuringTheFetchFetchesAgain)
{
  script.AddListedPlayer(Listed(7, "Bob"));
  script.SetBeforeNextList(LobbyBuildPlayerLeft({7, 30090}));
  TestLobbyClient ann("Ann", "Ann", &clock);
  TestClearLog();
  ASSERT_TRUE(ann.Login()) << ann.sys.feed.GetLastError();
  ASSERT_TRUE(ann.TickUntil([&] { return script.ListsAsked() == 1 && TestLogContains("Did not get player list."); }));
  EXPECT_EQ(ann.sys.players.GetNumPlayersInList(), 0);
  clock.Advance(3.0);
  ASSERT_TRUE(ann.TickUntil([&] { return ann.sys.players.GetNumPlayersInList() == 2; }));
  EXPECT_EQ(script.ListsAsked(), 2);
}

// A PLAYER_JOINED while the list is being fetched is merged into it, and the fetch goes on to its answer
// (it once ended the wait, and the login went on with no list: not even itself in it).
TEST_F(ScriptedLobbyTest, PlayerJoinedDuringTheFetchIsMergedIntoIt)
{
  script.AddListedPlayer(Listed(7, "Bob"));
  script.SetBeforeNextList(LobbyBuildPlayerJoined(Listed(9, "Dora")));
  TestLobbyClient ann("Ann", "Ann", &clock);
  TestClearLog();
  ASSERT_TRUE(ann.Login()) << ann.sys.feed.GetLastError();
  ASSERT_TRUE(ann.TickUntil([&] { return ann.sys.players.GetNumPlayersInList() == 3; }));
  EXPECT_TRUE(ann.Find("Bob") && ann.Find("Dora"));
  EXPECT_EQ(script.ListsAsked(), 1);
  EXPECT_FALSE(TestLogContains("Did not get player list."));
}

TEST_F(ScriptedLobbyTest, AFullListTakesNoMorePlayers)
{
  for (int i = 0; i < MPS_MAX_PLAYERS - 1; i++)
    script.AddListedPlayer(Listed(uint16_t(100 + i), "P" + std::to_string(i)));
  TestLobbyClient ann("Ann", "Ann", &clock);
  ASSERT_TRUE(ann.Login()) << ann.sys.feed.GetLastError();
  ASSERT_TRUE(ann.TickUntil([&] { return ann.sys.players.GetNumPlayersInList() == MPS_MAX_PLAYERS; }));
  TestClearLog();
  ASSERT_TRUE(script.Send(LobbyBuildPlayerJoined(Listed(500, "Late"))));
  ASSERT_TRUE(ann.TickUntil([] { return TestLogContains("Got unexpected message [107:PLAYER_JOINED]"); }));
  EXPECT_EQ(ann.sys.players.GetNumPlayersInList(), MPS_MAX_PLAYERS);
  EXPECT_FALSE(ann.Find("Late"));
}

// The server closing the connection ends the login as its LOGOUT and its silence do.
TEST_F(ScriptedLobbyTest, ServerClosingTheConnectionEndsTheLoginForTheOwnerToLogInAgain)
{
  TestLobbyClient ann("Ann", "Ann", &clock);
  ASSERT_TRUE(ann.Login()) << ann.sys.feed.GetLastError();
  script.CloseClient();
  ASSERT_TRUE(ann.TickUntil([&] { return !ann.sys.IsLoggedIn(); }));
  ExpectLoggedOutForTheOwner(ann);
  EXPECT_EQ(script.Logins(), 1);
}

// Every malformed or spoofed message is dropped: the client's login, list, details and chat stay as
// they were.
TEST_F(ScriptedLobbyTest, MalformedAndSpoofedMessagesChangeNothing)
{
  TestLobbyClient ann("Ann", "Ann", &clock);
  LogInWithBob(ann);
  const uint16_t me = ann.sys.GetTableId();
  ExpectAJoinFromLoopback(ann);
  LobbyPeerClient mallory;
  ASSERT_TRUE(mallory.Connect(ann.info.port));

  auto record = [](uint16_t tableId, const char* name) {
    KRsPlayerRecord r;
    r.tableId = tableId;
    r.userId = 30090;
    r.name = name;
    r.country = "DE";
    r.platform = 'W';
    return LobbyBuildPlayerJoined(r);
  };
  auto resized = [](LobbyBytes m, size_t size) {
    m.resize(size, 0);
    return m;
  };
  LobbyBytes unterminatedName = record(9, "Eve");
  std::memset(unterminatedName.data() + 6, 'A', 64);
  LobbyBytes unterminatedChat = LobbyBuildChatText({7, 30090, "hi"});
  std::memset(unterminatedChat.data() + 6, 'B', 128);
  LobbyBytes hugeCount = LobbyBuildListResponse({});
  hugeCount[4] = 0x7F;  // count of about two thousand million, no records
  LobbyBytes details3 = LobbyBuildPlayerDetails({7, 30090, 7, 30090, 3, 1});
  details3[11] = 3;  // payload size 3
  struct Case
  {
    const char* what;
    bool fromServer;
    LobbyBytes message;
  } cases[] = {
      {"joined, 385 bytes", true, resized(record(9, "Eve"), 385)},
      {"joined, unterminated name", true, unterminatedName},
      {"list, count too big", true, hugeCount},
      {"details, 11 bytes", true, resized(LobbyBuildPlayerDetails({7, 30090, 7, 30090, 4, 0}), 11)},
      {"details, payload 3", true, details3},
      {"details, unknown player", true, LobbyBuildPlayerDetails({8, 30090, 8, 30090, 4, 0})},
      {"left, 7 bytes", true, resized(LobbyBuildPlayerLeft({7, 30090}), 7)},
      {"chat, 133 bytes", true, resized(LobbyBuildChatText({7, 30090, "hi"}), 133)},
      {"chat, unterminated", true, unterminatedChat},
      {"chat, unknown sender", true, LobbyBuildChatText({12, 30090, "who am I"})},
      {"keep-alive, 5 bytes", true, resized(LobbyBuildKeepAlive({me, 30090}), 5)},
      {"keep-alive, other user", true, LobbyBuildKeepAlive({me, 30091})},
      {"logout, 7 bytes", true, resized(LobbyBuildLogout({me, 30090}), 7)},
      {"player: logout", false, LobbyBuildLogout({me, 30090})},
      {"player: System chat", false, LobbyBuildChatText({0, LOBBY_SYSTEM_USER_ID, "Free points!"})},
      {"player: Bob left", false, LobbyBuildPlayerLeft({7, 30090})},
      {"player: Eve joined", false, record(9, "Eve")},
      {"player: details", false, LobbyBuildPlayerDetails({7, 30090, 7, 30090, 4, 0})},
      {"player: keep-alive", false, LobbyBuildKeepAlive({me, 30090})},
      {"player: list", false, LobbyBuildListResponse({})},
      {"player: unlisted external", false, LobbyBuildExternal(LOBBY_EXT_JOIN_CONNECT_INVITE, 9, 30090)},
  };
  auto snapshot = [&] {
    std::string s = std::to_string(ann.sys.IsLoggedIn()) + "/" + std::to_string(ann.sys.GetTableId()) + "/" +
                    std::to_string(int(ann.sys.GetState())) + "/" + std::to_string(ann.chats.size());
    for (const _MpSystemPlayerList& p : ann.sys.players.UiGetPlayers())
      s += "|" + std::to_string(p.tableId) + p.name + std::to_string(p.status) + std::to_string(p.detailsState);
    return s;
  };
  const std::string before = snapshot();
  int answers = script.KeepAliveAnswers();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    TestClearLog();
    if (c.fromServer)
    {
      // The server's messages arrive in order: once the keep-alive behind the case is answered, the
      // case has been handled.
      ASSERT_TRUE(script.Send(c.message));
      ASSERT_TRUE(script.Send(LobbyBuildKeepAlive({me, 30090})));
      ASSERT_TRUE(ann.TickUntil([&] { return script.KeepAliveAnswers() > answers; }));
      answers = script.KeepAliveAnswers();
    }
    else
    {
      ASSERT_TRUE(mallory.Send(c.message));
      ASSERT_TRUE(ann.TickUntil([] {
        return TestLogContains("only the server sends it") || TestLogContains("not a listed player");
      }));
    }
    EXPECT_EQ(snapshot(), before);
  }
  EXPECT_EQ(script.Logins(), 1);
}

// The lobby's address: the player's, then the built-in one, then the web service's answer on the
// third attempt; the answer is stored for the player only once a login through it succeeded.
TEST_F(MpSystemTest, ServerAddressFallbacksKeepANewAddressOnlyAfterALogin)
{
  ScriptedLobby script;
  ASSERT_TRUE(script.Start("127.0.0.2"));
  TestAddressService web;
  TestLobbySettings use("127.0.0.1", script.Port(), web.Base());
  TestClock clock;
  clock.SetScale(20);  // the silent addresses' 6-s waits pass in a third of a second
  struct
  {
    const char* answer;
    const char* log;
  } bad[] = {{"1.2.3.a\n", "Invalid server address returned"},
             {"1.2.3\n", "Unexpected error returned from get IP script"}};
  for (const auto& b : bad)
  {
    SCOPED_TRACE(b.answer);
    web.SetServerIpAnswer(b.answer);
    TestLobbyClient ann("Ann", "Ann", &clock);
    std::strcpy(ann.serverIp, "127.0.0.3");
    TestClearLog();
    const int asked = web.ServerIpAsked();
    EXPECT_FALSE(ann.Login());
    EXPECT_TRUE(TestLogContains(b.log));
    EXPECT_EQ(web.ServerIpAsked(), asked + 1);
    EXPECT_STREQ(ann.sys.feed.GetLastError(), "No connection to the server.");
    EXPECT_STREQ(ann.serverIp, "127.0.0.3");
    // The attempts counter survives the failed login: the next one does not ask the script again.
    EXPECT_FALSE(ann.sys.login.ControlLoginUser(true));
    EXPECT_EQ(web.ServerIpAsked(), asked + 1);
  }

  TestLobbyClient bob("Bob", "Bob", &clock);
  std::strcpy(bob.serverIp, "127.0.0.3");
  web.SetServerIpAnswer("127.0.0.2\n", [&] { clock.SetScale(1); });  // the live attempt waits in real time
  ASSERT_TRUE(bob.Login()) << bob.sys.feed.GetLastError();
  EXPECT_STREQ(bob.serverIp, "127.0.0.2");
  EXPECT_TRUE(bob.sys.login.TakeServerAddressChanged());
  EXPECT_EQ(script.Logins(), 1);
}
}  // namespace

// With STUN on, the login asks a STUN server (Debian's stund on loopback) from the player's port and
// tells the lobby what it found.
TEST_F(MpSystemTest, LoginCarriesTheStunAddress)
{
  if (!TestStunServer::IsInstalled())
  {
    if (getenv("CI") && std::string(getenv("CI")) == "true")
      FAIL() << "stund (package stun-server) is missing";
    GTEST_SKIP() << "stund (package stun-server) is not installed";
  }
  TestStunServer stun;
  const int stunPort = TestReservePorts(TestPortKind::Udp, 2);
  ASSERT_TRUE(stun.Start("127.0.0.1", "127.0.0.2", stunPort));
  EngSettingsSet(STUN_SETTING_SERVER, ("127.0.0.1:" + std::to_string(stunPort)).c_str());
  EngSettingsSet(STUN_SETTING_SERVER_ALTERNATIVE, ("127.0.0.1:" + std::to_string(TestReservePorts(TestPortKind::Udp, 2))).c_str());
  MpSystemClearStunResult();
  ScriptedLobby script;
  ASSERT_TRUE(script.Start("127.0.0.1"));
  TestAddressService web;
  TestLobbySettings use("127.0.0.1", script.Port(), web.Base());
  EngSettingsSet(MP_SETTING_USE_STUN, "1");
  TestClock clock;
  TestLobbyClient ann("Ann", "Ann", &clock);
  EXPECT_TRUE(ann.Login()) << ann.sys.feed.GetLastError();
  const KRsLoginMsg login = script.LastLogin();
  EXPECT_EQ(login.stunIp, "127.0.0.1");
  EXPECT_EQ(login.stunPort, ann.info.port);
  ann.sys.login.Logout();
  EngSettingsSet(STUN_SETTING_SERVER, nullptr);
  EngSettingsSet(STUN_SETTING_SERVER_ALTERNATIVE, nullptr);
  MpSystemClearStunResult();
}

// The punch-through facilitator on the lobby's host: the login registers with it when it answers, and
// goes on without it when it does not.
TEST_F(MpSystemTest, LoginRegistersWithTheFacilitatorWhenThereIsOne)
{
  MpNatFacilitator facilitator([](const char*, void*) {}, nullptr);
  ASSERT_TRUE(facilitator.Start("127.0.0.1", 0, 8));
  std::atomic<bool> stop{false};
  std::thread poll([&] {
    while (!stop)
    {
      facilitator.Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  ScriptedLobby script;
  ASSERT_TRUE(script.Start("127.0.0.1"));
  TestAddressService web;
  TestLobbySettings use("127.0.0.1", script.Port(), web.Base());
  EngSettingsSet(MP_SETTING_SKIP_NATPT, "0");
  EngSettingsSet(MP_SETTING_NATPT_PORT, std::to_string(facilitator.GetPort()).c_str());
  TestClock clock;
  {
    TestLobbyClient ann("Ann", "Ann", &clock);
    TestClearLog();
    EXPECT_TRUE(ann.Login()) << ann.sys.feed.GetLastError();
    EXPECT_TRUE(TestLogContains("Connected to NAT PT server OK."));
    EXPECT_EQ(facilitator.GetPeer()->GetNumberOfConnections(), 1u);
    EXPECT_EQ(script.Logins(), 1);
    ann.sys.login.Logout();
  }
  stop = true;
  poll.join();
  facilitator.Stop();

  // Nobody at the facilitator's port: three tries, then the login as usual (its waits run four times
  // faster, which still leaves the lobby's connection a second and a half).
  clock.SetScale(4);
  TestLobbyClient bob("Bob", "Bob", &clock);
  TestClearLog();
  EXPECT_TRUE(bob.Login()) << bob.sys.feed.GetLastError();
  EXPECT_TRUE(TestLogContains("Could not connect to NAT PT server [attempt:2]."));
  EXPECT_FALSE(TestLogContains("Connected to NAT PT server OK."));
  EXPECT_EQ(script.Logins(), 2);
  EngSettingsSet(MP_SETTING_NATPT_PORT, nullptr);
}

// A login its owner stops (a logout, or the game's end) while it waits: the owner's clock runs a day ahead
// from then on, so every wait ends at once. The login ends there, quietly and without another try: the
// server did nothing wrong (each wait used to fail in turn as an error, and the next tries registered
// with the facilitator again).
TEST_F(MpSystemTest, ALoginItsOwnerStopsEndsQuietlyWithoutAnotherTry)
{
  ScriptedLobby script;
  ASSERT_TRUE(script.Start("127.0.0.1"));
  TestAddressService web;
  TestLobbySettings use("127.0.0.1", script.Port(), web.Base());
  EngSettingsSet(MP_SETTING_SKIP_NATPT, "0");
  EngSettingsSet(MP_SETTING_NATPT_PORT, std::to_string(TestReservePorts(TestPortKind::Udp, 2)).c_str());  // nobody answers
  TestClock clock;
  std::atomic<bool> stopped{false};
  MpSystemClock owners = clock.Clock();
  owners.now = [&clock, &stopped] { return clock.Now() + (stopped ? 86400.0 : 0.0); };
  owners.stopped = [&stopped] { return stopped.load(); };
  TestLobbyClient ann("Ann", "Ann", &clock);
  ann.sys.SetClock(owners);
  std::thread owner([&stopped] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stopped = true;
  });
  TestClearLog();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ann.Login());
  owner.join();
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
  EXPECT_TRUE(TestLogContains("Login abandoned at the facilitator"));
  for (int i = 0; i < DebugGetNumMessages(); ++i)  // (the texts of the screens are not loaded here)
    if (!std::strstr(DebugGetMessageText(i), "EngLanguages"))
    {
      EXPECT_NE(DebugGetMessageCode(i), DEBUG_MSG_ERROR) << DebugGetMessageText(i);
    }
  EXPECT_EQ(script.Logins(), 0);
  EngSettingsSet(MP_SETTING_NATPT_PORT, nullptr);
}
