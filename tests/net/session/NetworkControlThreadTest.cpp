// NetworkControlThreadTest.cpp - the network control with its worker thread against the real lobby
// server on loopback: login and the news lines, a server that stops (the forced logout returns the
// lobby screen to the start), a refused login, the custom message once a run across two logins, a
// logout during a login in progress, and the hand-over of a started lobby game between two games.
//
// These run in the sanitizer build and under ThreadSanitizer (ThreadTests): the main thread and the
// worker meet only through the control, and the test reads the lobby client's games on the worker.
#include "NetworkControlFixture.h"
#include "WebService.h"

#include <algorithm>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

using namespace network_control_test;

namespace
{
TEST_F(NetworkControlTest, LoginNewsAndAStoppedServerReturnsTheLobbyScreenToTheStart)
{
  LobbyServerSettings settings;
  settings.news = "First line\nSecond line\nThird line";
  LoopbackLobby lobby(settings);
  ASSERT_TRUE(lobby.IsRunning());
  UseLobby(lobby);
  ASSERT_TRUE(StartSession(*link));
  ASSERT_TRUE(Login(&screen)) << "not logged in";
  EXPECT_EQ(screen.title, "Lobby for \"Room\"");
  // Three lines of news give four lines, the last empty; the ticker takes the Info label over.
  ASSERT_TRUE(RunUntil([&] { return Control()->news.Lines().size() == 4; }, 5));
  EXPECT_EQ(Control()->news.Lines()[0], "First line");
  EXPECT_EQ(Control()->news.Lines()[2], "Third line");
  EXPECT_EQ(Control()->news.Lines()[3], "");
  EXPECT_EQ(game->views.infoReleased, 1);
  printf("[ longest frame while logging in: %.1f ms ]\n", longestFrame * 1000);

  // A logged-out event that comes while a popup is up changes no screen.
  prompts.shown = true;
  std::thread([&] { Control()->UserLoggedInOrOutFromThread(1); }).join();
  RunUntil([] { return false; }, 0.1);
  EXPECT_EQ(game->current, kLobby);
  prompts.ClosePopup();

  // The server stops, saying goodbye: the lobby client's login ends at once; the player is logged out,
  // the lobby screen goes back to the start screen and the lobby thread ends (the client's waits run
  // twenty times faster here).
  game->sounds.clear();
  const uint16_t port = lobby.Port();
  Control()->login.SetLoginAgainDelay(1.0);
  lobby.Shut();
  clock.SetScale(20.0);
  ASSERT_TRUE(RunUntil([&] { return game->current == kStart && !Control()->worker.IsCreated(); }, 120))
      << "still on the lobby screen";
  EXPECT_GE(screen.removed, 1);
  EXPECT_FALSE(Control()->worker.IsLoggedIn());
  EXPECT_NE(std::find(game->sounds.begin(), game->sounds.end(), int(MP_SOUND_LOGOUT)), game->sounds.end());
  printf("[ longest frame: %.1f ms ]\n", longestFrame * 1000);

  // The player is told, and the game logs in again by itself once the server is back: the tries wait
  // longer each time (here from a second), and go on while the news of the loss is left open (a popup
  // the game's own login refuses to start under); while the server is away they fail without a word.
  ASSERT_TRUE(RunUntil([&] { return prompts.shown; }, 5)) << "the player was not told";
  EXPECT_TRUE(prompts.Showing("LobbyServerLost"));
  game->popupRefusesLogin = true;
  const size_t toldBefore = prompts.told.size();
  EXPECT_TRUE(Control()->login.IsWaitingToLogInAgain());
  RunUntil([] { return false; }, 4);  // its first tries fail: the server is still away
  ASSERT_TRUE(HasControl()) << "a refused try ended the session";
  EXPECT_EQ(prompts.told.size(), toldBefore) << "a failed try said something: " << prompts.told.back().what;
  EXPECT_TRUE(Control()->login.IsWaitingToLogInAgain());
  clock.SetScale(1.0);
  LoopbackLobby back(LobbyServerSettings{}, port);
  ASSERT_TRUE(back.IsRunning());
  ASSERT_TRUE(RunUntil([&] { return Control()->worker.IsLoggedIn() && !Control()->login.IsWaitingToLogInAgain(); }, 30))
      << "not logged in again";
  EXPECT_TRUE(prompts.Showing("LoggedInAgain"));
  game->popupRefusesLogin = false;
}

// The lobby server vanishes without a word (killed, or its network gone) while the host's game is listed:
// both games hear the server's connection lost from the peer layer (after its ten seconds of silence, not
// the keep-alives' 35) and go the way of a server that logged them out: the news of the loss, the lobby
// screen left, tries at growing waits that go on while that news is left open, the news of the return
// once the server is back, and the host's game made again, which the guest sees listed.
TEST_F(NetworkControlTest, AVanishedServerIsLostAsOneThatLoggedOutAndTheHostsGameIsListedAgain)
{
  LoopbackLobby lobby(LobbyServerSettings{});
  ASSERT_TRUE(lobby.IsRunning());
  UseLobby(lobby);
  ASSERT_TRUE(StartSession(*link));
  ASSERT_TRUE(Login(&screen));
  ASSERT_TRUE(GuestLogsIn());
  ASSERT_TRUE(GuestSeesTheHostsGame()) << "no game listed";
  for (NetworkControl* control : {Control(), GuestControl()})
    control->login.SetLoginAgainDelay(1.0);
  game->popupRefusesLogin = guest->popupRefusesLogin = true;
  auto told = [&](const char* what, const char* text) {
    return std::count_if(prompts.told.begin(), prompts.told.end(),
                         [&](const TestPrompts::Told& t) { return t.what == what && t.text == text; });
  };
  auto since = [](std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };

  const uint16_t port = lobby.Port();
  lobby.Vanish();
  ASSERT_TRUE(RunUntil([&] { return told("LobbyServerLost", "") == 2; }, 60)) << "not told of the loss";
  // By the connection's loss, not the keep-alives' 35 s of silence (which says so in the log).
  EXPECT_FALSE(TestLogContains("Logging out as no messages from server")) << "noticed only from the keep-alives";
  EXPECT_EQ(game->current, kStart);
  EXPECT_TRUE(Control()->login.IsWaitingToLogInAgain());
  EXPECT_TRUE(GuestControl()->login.IsWaitingToLogInAgain());

  LoopbackLobby back(LobbyServerSettings{}, port);
  ASSERT_TRUE(back.IsRunning());
  const auto returned = std::chrono::steady_clock::now();
  ASSERT_TRUE(RunUntil([&] { return told("LoggedInAgain", "game listed") == 1 && told("LoggedInAgain", "") == 1; }, 30))
      << "not both told they are back, the host's game listed";
  EXPECT_LT(since(returned), 20.0);
  EXPECT_TRUE(WorkerSees(Control(), [](MpSystem* s) { return s->LobbyIsHosting(); }, 1));
  EXPECT_TRUE(WorkerSees(GuestControl(), [](MpSystem* s) { return s->GetLobbyGames()->GamesList().size() == 1; }, 10))
      << "the guest does not see the host's game";
  game->popupRefusesLogin = guest->popupRefusesLogin = false;
}

// The host answers the news of the loss and, on the main menu, presses Network Game while the server is
// still away: her login is one more of the tries (it fails without a word while the server is away), and
// once she is in, the game she hosted is made again and she is told so.
TEST_F(NetworkControlTest, AHostWhoLogsInByHandDuringTheOutageHasHerGameListedAgain)
{
  LoopbackLobby lobby(LobbyServerSettings{});
  ASSERT_TRUE(lobby.IsRunning());
  UseLobby(lobby);
  ASSERT_TRUE(StartSession(*link));
  ASSERT_TRUE(Login(&screen));
  ASSERT_TRUE(GuestLogsIn());
  ASSERT_TRUE(GuestSeesTheHostsGame()) << "no game listed";
  for (NetworkControl* control : {Control(), GuestControl()})
    control->login.SetLoginAgainDelay(1.0);
  auto told = [&](const char* what, const char* text) {
    return std::count_if(prompts.told.begin(), prompts.told.end(),
                         [&](const TestPrompts::Told& t) { return t.what == what && t.text == text; });
  };

  const uint16_t port = lobby.Port();
  lobby.Vanish();
  // The prompts are the guest's too, whose news of the loss may come first: the host's own loss is when
  // her login waits to be tried again.
  ASSERT_TRUE(RunUntil([&] { return told("LobbyServerLost", "") >= 1 && Control()->login.IsWaitingToLogInAgain(); }, 25))
      << "not told of the loss";
  prompts.ClosePopup();
  Control()->StartingCB(&screen);  // Network Game, the server still away
  // Her login fails while the server is away (the client's waits twenty times faster here): without a
  // word, and the tries go on.
  clock.SetScale(20.0);
  bool tried = false;
  auto failedAloud = [&] {
    return std::any_of(prompts.told.begin(), prompts.told.end(),
                       [](const TestPrompts::Told& t) { return t.what == "LoginFailed"; });
  };
  const bool ended = RunUntil([&] {
    if (Control()->login.IsLoggingInAgain())
      tried = true;
    else if (tried)
      return true;  // her login was a try, and it failed as the tries do
    return failedAloud();
  }, 60);
  clock.SetScale(1.0);
  ASSERT_TRUE(ended) << "her login neither failed nor went on";
  EXPECT_FALSE(failedAloud()) << prompts.told.back().what << ": " << prompts.told.back().text;
  EXPECT_TRUE(Control()->login.IsWaitingToLogInAgain());

  LoopbackLobby back(LobbyServerSettings{}, port);
  ASSERT_TRUE(back.IsRunning());
  ASSERT_TRUE(RunUntil([&] { return told("LoggedInAgain", "game listed") + told("LoggedInAgain", "game closed") == 1; }, 40))
      << "the host was not told what became of her game";
  EXPECT_EQ(told("LoggedInAgain", "game listed"), 1);
  EXPECT_TRUE(WorkerSees(Control(), [](MpSystem* s) { return s->LobbyIsHosting(); }, 1));
}

// A login whose lobby ticket this run holds no fresh copy of (a registration's session, or a ticket
// past half its ten minutes: a login again after a long outage) renews the session for one on the lobby's
// thread: the main thread's frames go on while the web service takes its time, and the renewed session
// with its ticket is kept (on the main thread) once it came.
TEST_F(NetworkControlTest, AFreshTicketIsFetchedOnTheLobbysThreadNotTheMainThread)
{
  const std::string session(ACCOUNT_TOKEN_LENGTH, 'r'), renewal(ACCOUNT_TOKEN_LENGTH, 'n'),
      renewed(ACCOUNT_TOKEN_LENGTH, 's');
  const std::string ticket = "v1.eyJpZCI6MX0.c2lnbmF0dXJl";
  // Long enough that a frame which waited for it stands far above a busy machine's longest frame (the
  // transfer is given time for it).
  constexpr double kServiceSeconds = 4.5;
  EngSettingsSet(WEB_SETTING_TIMEOUT, "15");
  std::atomic<int> renewals{0};
  web->AddRoute(WebServiceScript(WEB_SCRIPT_ACCOUNTS).path, [&](const TestHttpRequest& request) {
    const auto form = TestWebService::DecodeForm(request.method == "POST" ? request.body : request.query);
    TestHttpReply reply;
    reply.body = "X BADD";
    if (form.count("ac") && form.at("ac") == "13" && form.count("rt") && form.at("rt") == renewal)
    {
      ++renewals;
      reply.delaySeconds = kServiceSeconds;
      reply.body = "Y " + renewed + " {\"lobby_ticket\":\"" + ticket + "\",\"lobby_ticket_seconds\":600}";
    }
    return reply;
  });
  Account_EndSession(nullptr);
  ASSERT_TRUE(Account_SetSession("Bob", "b@example.com", session.c_str()));  // no ticket with it
  ASSERT_TRUE(Account_SetRenewal("Bob", "b@example.com", renewal.c_str(), ""));

  LoopbackLobby lobby(LobbyServerSettings{});
  ASSERT_TRUE(lobby.IsRunning());
  UseLobby(lobby);
  ASSERT_TRUE(StartSession(*link));
  longestFrame = 0;
  ASSERT_TRUE(Login(&screen)) << "not logged in";
  EXPECT_EQ(renewals.load(), 1);
  EXPECT_LT(longestFrame, kServiceSeconds / 3) << "a frame waited for the web service";
  ASSERT_TRUE(RunUntil([&] { return Account_GetLobbyTicket("Bob") == ticket; }, 5)) << "the fresh ticket was not kept";
  EXPECT_EQ(Account_GetSessionToken("Bob"), renewed);
  Account_EndSession(nullptr);
}

// A signed-in player whose Server names the host of a plain-HTTP service without "http://": the lobby's
// ticket cannot come, and the login stops there with the address to enter (the words the account screens
// use), not with the lobby's refusal of a player without one ("Please sign in").
TEST_F(NetworkControlTest, ALoginWhoseServerLacksItsSchemeIsToldTheAddressToEnter)
{
  const std::string session(ACCOUNT_TOKEN_LENGTH, 'r');
  Account_EndSession(nullptr);
  ASSERT_TRUE(Account_SetSession("Bob", "b@example.com", session.c_str()));  // no ticket with it
  const std::string address = web->Url();
  const std::string hostAndPort = address.substr(7);
  EngSettingsSet(ENG_SETTING_WEB_SERVICE, nullptr);
  EngSettingsSetServerField(hostAndPort.c_str());

  LoopbackLobby lobby(LobbyServerSettings{});
  ASSERT_TRUE(lobby.IsRunning());
  UseLobby(lobby);
  ASSERT_TRUE(StartSession(*link));
  Control()->StartingCB(&screen);
  const bool told = RunUntil([&] { return prompts.Showing("LoginFailed"); }, 30);
  EngSettingsSetServerField("");
  EngSettingsSet(ENG_SETTING_WEB_SERVICE, address.c_str());
  Account_EndSession(nullptr);
  ASSERT_TRUE(told) << "the login did not fail";
  EXPECT_NE(prompts.told.back().text.find("Enter the address its operator printed, such as http://" + hostAndPort),
            std::string::npos)
      << prompts.told.back().text;
  EXPECT_FALSE(LoggedIn());
}

// The waits between the tries at logging in again: doubled with each failed try, never longer than
// the most (so a player is back soon after the server is), and a first wait above it kept.
TEST_F(NetworkControlTest, LoggingInAgainWaitsLongerEachTryUpToTheMost)
{
  ASSERT_TRUE(StartSession(*link));
  struct Case
  {
    double first;
    std::vector<double> waits;  // before tries 0, 1, 2, ...
  } cases[] = {
      {4.0, {4.0, 8.0, 15.0, 15.0, 15.0}},
      {1.0, {1.0, 2.0, 4.0, 8.0, 15.0, 15.0}},
      {20.0, {20.0, 20.0}},
  };
  for (const Case& c : cases)
  {
    Control()->login.SetLoginAgainDelay(c.first);
    for (size_t tries = 0; tries < c.waits.size(); ++tries)
      EXPECT_DOUBLE_EQ(Control()->login.LoginAgainDelay(int(tries)), c.waits[tries]) << c.first << " try " << tries;
  }
}

TEST_F(NetworkControlTest, RefusedLoginShowsTheServersReasonAndEndsTheThread)
{
  LobbyServerSettings settings;
  settings.minVersion = 4000;  // our 3.0 is too old
  LoopbackLobby lobby(settings);
  ASSERT_TRUE(lobby.IsRunning());
  UseLobby(lobby);
  ASSERT_TRUE(StartSession(*link));
  Control()->StartingCB(&screen);
  ASSERT_TRUE(RunUntil([&] { return prompts.shown; }, 20)) << "no popup";
  ASSERT_TRUE(prompts.Showing("LoginFailed"));
  const std::string text = prompts.told.back().text;
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text, Control()->inbox.LoginMessageUnlocked());
  EXPECT_EQ(game->oldVersion, 1);
  EXPECT_EQ(game->current, kStart);  // the lobby screen was left
  // The thread ended and is gone.
  prompts.ClosePopup();
  ASSERT_TRUE(RunUntil([&] { return !HasControl() || !Control()->worker.IsCreated(); }, 10));
}

TEST_F(NetworkControlTest, CustomMessageThreeIsShownOnceAcrossTwoLogins)
{
  LobbyServerSettings settings;
  settings.customNumber = 3;
  settings.customText = "Tournament tonight";
  settings.customTitle = "Notice";
  LoopbackLobby lobby(settings);
  ASSERT_TRUE(lobby.IsRunning());
  UseLobby(lobby);
  ASSERT_TRUE(StartSession(*link));
  ASSERT_TRUE(Login(&screen));
  ASSERT_TRUE(RunUntil([&] { return prompts.Showing("CustomMessage", "3 Notice: Tournament tonight"); }, 5));
  prompts.ClosePopup();

  // A logout ends the session; the player comes back through a new one, in the same program run.
  Control()->RequestLogout();
  ASSERT_TRUE(RunUntil([&] { return !link->GetMp(1); }, 10));
  ASSERT_TRUE(StartSession(*link));
  ASSERT_TRUE(Login(&screen));
  EXPECT_FALSE(RunUntil([&] { return prompts.shown; }, 1.0)) << "shown twice";
}

// The player leaves while the worker is blocked in a login that cannot end by itself (a server that
// never answers and a clock that stands still): the logout destroys the thread, which ends the login.
TEST_F(NetworkControlTest, ALogoutDuringALoginInProgressEndsIt)
{
  const int silent = socket(AF_INET, SOCK_DGRAM, 0);  // swallows the connection attempts
  ASSERT_GE(silent, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  socklen_t size = sizeof(address);
  ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&address), &size), 0);
  EngSettingsSet(MP_SETTING_LOBBY_SERVER, "127.0.0.1");
  EngSettingsSet(MP_SETTING_LOBBY_PORT, std::to_string(ntohs(address.sin_port)).c_str());

  ASSERT_TRUE(StartSession(*link));
  MpSystemClock still;
  still.now = [] { return 5000.0; };
  still.sleepMs = [](unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  Control()->worker.SetLobbyClientClock(still);
  Control()->StartingCB(&screen);
  ASSERT_TRUE(RunUntil([&] {
    return Control()->worker.GetState() == NCT_STATE_NEED_LOGIN && Control()->worker.GetMpSystem() &&
           Control()->worker.GetMpSystem()->GetState() == MPS_STATE_LOGGING_IN;
  }, 20)) << "no login under way";
  RunUntil([] { return false; }, 0.3);  // well into its wait for the server
  ASSERT_EQ(Control()->worker.GetMpSystem()->GetState(), MPS_STATE_LOGGING_IN);

  longestFrame = 0;
  Control()->RequestLogout();
  ASSERT_TRUE(RunUntil([&] { return !link->GetMp(1); }, 60)) << "the session stayed";
  printf("[ the frame that ended the login: %.1f ms ]\n", longestFrame * 1000);
  close(silent);
}

TEST_F(NetworkControlTest, AStartedLobbyGameIsHandedOverAndTheLobbyThreadsEndWithoutALogout)
{
  LoopbackLobby lobby(LobbyServerSettings{});
  ASSERT_TRUE(lobby.IsRunning());
  UseLobby(lobby);
  ASSERT_TRUE(StartSession(*link));
  ASSERT_TRUE(Login(&screen));
  ASSERT_TRUE(GuestLogsIn());
  ASSERT_TRUE(GuestSeesTheHostsGame()) << "no game listed";
  GuestControl()->worker.GetMpSystem()->GetLobbyGames()->RequestJoin(0);
  NetworkControl* guestControl = GuestControl();
  MpLobbyGames* hostGames = Control()->worker.GetMpSystem()->GetLobbyGames();
  ASSERT_TRUE(WorkerSees(Control(), [](MpSystem* s) { return s->GetLobbyGames()->ConnectionRequest().type == 2; }, 60))
      << "no join request";
  hostGames->AnswerConnectionRequest(true, false);
  ASSERT_TRUE(WorkerSees(Control(), [](MpSystem* s) {
    const _MpSystemLobbyGame& game = s->GetLobbyGames()->CurrentGame();
    return game.numPlayers == 2 && game.players[1].status == MP_GP_CONNECTED;
  }, 30)) << "the guest did not become a player";
  RunUntil([] { return false; }, 1.5);  // the guest's details cross before the start
  longestFrame = longestGuestFrame = 0;
  hostGames->RequestStart();

  // Both sides reach the pre-game with the record, the lobby thread of each ends without a logout.
  ASSERT_TRUE(RunUntil([&] { return game->connected && guest->connected; }, 40)) << "not handed over";
  printf("[ longest frame during the host's start: host %.1f ms, guest %.1f ms ]\n", longestFrame * 1000,
         longestGuestFrame * 1000);
  EXPECT_EQ(game->current, EngFourCC("tmPG"));
  EXPECT_EQ(guest->current, EngFourCC("tmPG"));
  EXPECT_EQ(Control()->inbox.TryGetConnectionState(), NetworkControl::CONNECTION_HANDED_OVER);
  Control()->handOver.GameHasStarted(1);
  guestControl->handOver.GameHasStarted(1);
  EXPECT_EQ(Control()->inbox.TryGetConnectionState(), NetworkControl::CONNECTION_STARTED);
  EXPECT_FALSE(Control()->worker.IsCreated());
  EXPECT_FALSE(guestControl->worker.IsCreated());
  EXPECT_EQ(game->views.deleted, 1);  // the overlay and the chat went with the thread
  RunUntil([] { return false; }, 0.2);
  EXPECT_TRUE(link->GetMp(1)) << "the session went: the thread was destroyed with a logout";
  EXPECT_TRUE(guestLink->GetMp(1));

  // The first message over the moved connection, host to guest.
  _MpSystemConnectedGame& h = *game->connected;
  _MpSystemConnectedGame& g = *guest->connected;
  EXPECT_EQ(h.hosting, 1);
  EXPECT_EQ(g.hosting, 0);
  const uint8_t hello[] = {50, 'h', 'i'};
  ASSERT_TRUE(MpBaseSendMessageFromPeerToPeer(&h.peer, &h.players[h.localPlayer == 0 ? 1 : 0].id,
                                              const_cast<uint8_t*>(hello), sizeof(hello), 1, 0));
  bool arrived = false;
  for (int i = 0; i < 400 && !arrived; ++i)
  {
    while (MpNetPacket* p = g.peer.GetRakPeer()->Receive())
    {
      arrived |= p->length == 3 && p->data[0] == 150 && p->data[1] == 'h';
      g.peer.GetRakPeer()->DeallocatePacket(p);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(arrived);
  // The pre-game would close the connections at its end; here the test plays its part.
  MpBaseSafelyDestroyPeer(&h.peer);
  MpBaseSafelyDestroyPeer(&g.peer);
  guestLink->RemoveNow();
}
}  // namespace
