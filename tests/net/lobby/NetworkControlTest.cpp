// NetworkControlTest.cpp - the lobby's network control with its worker thread against the real lobby
// server on loopback (login, a refused login, the news lines, the custom message once a run, a forced
// logout on the lobby screen), sleep mode, and player reports to the test web service.
//
// The game's side is a toolkit root without a window, a screen manager of one number and views that
// record what the control asks of them. The main thread's frames are timed while it waits: the
// longest is printed (the control must never wait on the network).
#include "../../Engine/MWin/MWinButtonTestSupport.h"

#include "Account.h"
#include "AccountWeb.h"
#include "EngCompression.h"
#include "EngJson.h"
#include "EngSettings.h"
#include "LobbyServerHost.h"
#include "MpBase.h"
#include "MpConnectedGame.h"
#include "MpLobbyGames.h"
#include "MpSystem.h"
#include "NetworkControl.h"
#include "NetworkControlThread.h"
#include "NetworkGame.h"
#include "TestWebService.h"
#include "User.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
constexpr EngUInt32 kLobby = EngFourCC("mpNW");
constexpr EngUInt32 kStart = EngFourCC("STAR");

// The lobby server on 127.0.0.1 (a free port), polled on a thread of its own.
class LoopbackLobby
{
public:
  explicit LoopbackLobby(const LobbyServerSettings& settings)
      : host(settings, [](const char*) {})
  {
    running = host.Start("127.0.0.1", 0);
    if (running)
      poller = std::thread([this] {
        while (!stop)
        {
          host.Poll();
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
      });
  }
  ~LoopbackLobby() { Shut(); }
  // Stops the server: its players lose their connection.
  void Shut()
  {
    stop = true;
    if (poller.joinable())
      poller.join();
    if (running)
      host.Stop();
    running = false;
  }
  bool IsRunning() const { return running; }
  uint16_t Port() const { return host.GetPort(); }

private:
  LobbyServerHost host;
  std::atomic<bool> stop{false};
  bool running = false;
  std::thread poller;
};

// What the control asked of the overlay and chat (kept by the test: the views die with the thread).
struct ViewsRecord
{
  int made = 0, deleted = 0, infoReleased = 0, chatDeleted = 0;
  std::vector<std::string> chatLines;
};

class RecordingViews : public NetworkLobbyViews
{
public:
  explicit RecordingViews(ViewsRecord* r) : record(r) { record->made++; }
  ~RecordingViews() override { record->deleted++; }
  void OverlayTick() override {}
  void OverlayRender() override {}
  char OverlayProcessInput(unsigned, float, float) override { return 0; }
  char OverlayProcessControllerInput(EngControllersAction*) override { return 0; }
  void OverlayButtonAction(EngControllersAction*) override {}
  void OverlayResolutionChanged() override {}
  char OverlayCreateGraphics(const char*) override { return 1; }
  void OverlayDestroyGraphics() override {}
  void OverlaySetLobbyScreen(NetworkLobbyScreen*) override {}
  void OverlayApplySettings(const NetworkOverlaySettings&) override {}
  void OverlayUpdateRenderVariables() override {}
  void OverlayRefresh() override {}
  void OverlayReleaseInfoLabel() override { record->infoReleased++; }
  bool OverlayIsJoinRequestShown() override { return false; }
  bool HasChat() override { return chat; }
  void ChatTick() override {}
  void ChatRender() override {}
  char ChatProcessInput(unsigned, float, float) override { return 0; }
  void ChatResolutionChanged() override {}
  void ChatSetup(const char*, void (*)(const char*, const char*, void*), void*) override {}
  void ChatClearPlayerName() override {}
  void ChatSetButtons(NetworkLobbyScreen*) override {}
  void ChatIncomingText(const char* name, const char* text) override
  {
    record->chatLines.push_back(std::string(name) + ": " + text);
  }
  void DeleteChat() override
  {
    chat = false;
    record->chatDeleted++;
  }

private:
  ViewsRecord* record;
  bool chat = true;
};

struct RecordingScreen : NetworkLobbyScreen
{
  int removed = 0;
  std::string title;
  void RemoveWindows() override { removed++; }
  void SetTitle(const char* text) override { title = text; }
};

// The account options the game sets before it makes anything of the account.
struct AccountOptions
{
  AccountOptions() { Account_SetupGlobalVariables(1, 0, 0, 0, 2); }
};

// The game: its account and player, its screens (one current id) and the control's seams.
struct TestGame : AccountOptions, NetworkGameHost, NetworkControlHost
{
  TestGame(MWin* root, EngFont* interfaceFont)
      : account(nullptr, "Zorvik"), user(nullptr, "Zorvik", 0), mwin(root), font(interfaceFont)
  {
    UserOptionsSetDefaults(&user.GetInfo()->Options);
    user.GetInfo()->UserId = 77;
    std::snprintf(user.GetInfo()->Name, sizeof(user.GetInfo()->Name), "Bob");
    std::snprintf(user.GetInfo()->Country, sizeof(user.GetInfo()->Country), "DE");
  }
  // NetworkGameHost
  Account* GetAccount() override { return &account; }
  UserClass* GetUser() override { return &user; }
  void SessionChanged(char) override {}
  NetworkControlHost* GetControlHost() override { return this; }
  EngFont* GetInterfaceFont() override { return font; }
  MWin* GetMWin() override { return mwin; }
  NetworkControlCallbacks GetControlCallbacks() override
  {
    NetworkControlCallbacks c;
    c.goToScreen = [](char toLobby, char toOptions, void* data) {
      auto* g = static_cast<TestGame*>(data);
      g->current = toLobby ? kLobby : toOptions ? EngFourCC("mpOL") : g->current;
    };
    c.canUseLoginNow = [](void*) -> char { return 1; };
    c.gotOldVersion = [](void* data) { static_cast<TestGame*>(data)->oldVersion++; };
    c.data = this;
    return c;
  }
  void PlayMpSound(_MpSystemSoundType sound) override { sounds.push_back(sound); }
  std::vector<NetworkChatLine> GetPreGameChatLines() override { return chat; }
  // The pre-game takes the connected game: kept for the test, which then plays the pre-game's part.
  bool SetupPreGame(_MpSystemConnectedGame* record, void (*)(char, void*), void*) override
  {
    connected = record;
    return true;
  }
  bool GoToPreGameScreen() override
  {
    current = EngFourCC("tmPG");
    return true;
  }
  // NetworkControlHost
  const char* GameName() override { return "Zorvik"; }
  const char* GameTitle() override { return "Zorvik Lite"; }
  const char* GameShortName() override { return "ZorvikLite"; }
  float GameVersion() override { return 3.0f; }
  char PlatformLetter() override { return 'L'; }
  bool ScreensOn() override { return true; }
  EngUInt32 CurrentScreenId() override { return current; }
  void GotoScreen(EngUInt32 screen) override { current = screen; }
  void GoBackScreen() override { current = kStart; }
  EngUInt32 StartScreenId() override { return kStart; }
  void UpdateOnlineOptionsButtons() override {}
  std::unique_ptr<NetworkLobbyViews> CreateLobbyViews(NetworkControl*, MpSystem*) override
  {
    return std::make_unique<RecordingViews>(&views);
  }
  MpNetworkSettings* Settings() { return MpOptionsGet(&user.GetInfo()->Options); }

  Account account;
  UserClass user;
  MWin* mwin;
  EngFont* font;
  EngUInt32 current = kLobby;
  int oldVersion = 0;
  std::vector<int> sounds;
  std::vector<NetworkChatLine> chat;
  ViewsRecord views;
  _MpSystemConnectedGame* connected = nullptr;
};

class NetworkControlTest : public MWinButtonTest
{
protected:
  void SetUp() override
  {
    MWinButtonTest::SetUp();
    EngMiscSetMessageBoxHandler([](int, const char*, const char*) { return 0; });
    MpBaseInit(false);
    EngSettingsSet(MP_SETTING_USE_STUN, "0");
    EngSettingsSet(MP_SETTING_SKIP_NATPT, "1");
    EngSettingsSet("LobbyUsePortMapping", "0");
    NetworkControl::ResetOncePerRunMessages();
    web = std::make_unique<TestWebService>();
    game = std::make_unique<TestGame>(mwin.get(), &font);
    ASSERT_TRUE(game->account.SetupFromNetworkAccount(ACCOUNT_TYPE_OWN, "Bob", "HASH", nullptr, "b@example.com", "DE", 1));
    game->Settings()->local_port = uint16_t(20000 + (getpid() % 20000));
    link = std::make_unique<NetworkGame>(game.get(), 0, "ZorvikR3", 3.0f, 2, 2, 1);
  }
  void TearDown() override
  {
    if (HasFailure() || getenv("NC_TEST_LOG"))
      for (const std::string& line : TestLogLines())
        printf("log: %s\n", line.c_str());
    link.reset();
    game.reset();
    web.reset();
    MpBaseExit();
    MWinButtonTest::TearDown();
  }

  void UseLobby(const LoopbackLobby& lobby)
  {
    EngSettingsSet(MP_SETTING_LOBBY_SERVER, "127.0.0.1");
    EngSettingsSet(MP_SETTING_LOBBY_PORT, std::to_string(lobby.Port()).c_str());
  }
  NetworkControl* Control() { return link->GetMp(0)->GetNetworkControl(0); }
  bool HasControl() { return link->GetMp(1) && link->GetMp(1)->GetNetworkControl(1); }

  // Frames of the game until done() or the seconds have passed; the longest frame is kept.
  bool RunUntil(const std::function<bool()>& done, double seconds)
  {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end)
    {
      const auto start = std::chrono::steady_clock::now();
      EngMainUpdateTime();
      link->Tick();
      mwin->Tick();
      longestFrame = std::max(longestFrame, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      if (done())
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }
  bool Popup(const char* title, const char* text)
  {
    MWinWindow* w = mwin->GetPopupWindow();
    MWinButton* message = w ? w->GetButtonFromID("MSG", 0) : nullptr;
    return mwin->IsPopupOn() && w && message && std::string(w->GetTitle()) == title &&
           std::string(message->GetTextP(0)) == text;
  }
  bool LoggedIn() { return HasControl() && Control()->IsLoggedIn(); }
  bool Login(NetworkLobbyScreen* screen)
  {
    Control()->StartingCB(screen);
    return RunUntil([&] { return !HasControl() || (LoggedIn() && Control()->GetThreadState() == NCT_STATE_LOGGED_IN); }, 20) &&
           HasControl();
  }

  RecordingScreen screen;  // outlives the link, which may still point at it
  std::unique_ptr<TestWebService> web;  // the web service's address lookups stay on loopback
  std::unique_ptr<TestGame> game;
  std::unique_ptr<NetworkGame> link;
  double longestFrame = 0;
};

TEST_F(NetworkControlTest, LoginNewsAndForcedLogoutOnTheLobbyScreen)
{
  LobbyServerSettings settings;
  settings.news = "First line\nSecond line\nThird line";
  LoopbackLobby lobby(settings);
  ASSERT_TRUE(lobby.IsRunning());
  UseLobby(lobby);
  ASSERT_TRUE(link->Setup(MP_GAME_TYPE_PRIVATE, "Room", 1));
  ASSERT_TRUE(Login(&screen)) << "not logged in";
  EXPECT_EQ(screen.title, "Lobby for \"Room\"");
  // Three lines of news give four lines, the last empty; the ticker takes the Info label over.
  ASSERT_TRUE(RunUntil([&] { return Control()->GetMessageLines().size() == 4; }, 5));
  EXPECT_EQ(Control()->GetMessageLines()[0], "First line");
  EXPECT_EQ(Control()->GetMessageLines()[2], "Third line");
  EXPECT_EQ(Control()->GetMessageLines()[3], "");
  EXPECT_EQ(game->views.infoReleased, 1);

  printf("[ longest frame while logging in: %.1f ms ]\n", longestFrame * 1000);

  // The lobby client reports on its thread that the server logged the player out: with a popup up
  // nothing happens; without one the lobby screen goes back to the start screen.
  mwin->PopupMessageNoTitle("A popup");
  std::thread([&] { Control()->UserLoggedInOrOutFromThread(1); }).join();
  RunUntil([] { return false; }, 0.1);
  EXPECT_EQ(game->current, kLobby);
  mwin->PopupCloseIfOn();
  std::thread([&] { Control()->UserLoggedInOrOutFromThread(1); }).join();
  ASSERT_TRUE(RunUntil([&] { return game->current == kStart; }, 2)) << "still on the lobby screen";
  EXPECT_GE(screen.removed, 1);
  EXPECT_LT(longestFrame, 1.0);  // generous: the mark is the number printed, not this bound
}

TEST_F(NetworkControlTest, RefusedLoginShowsTheServersReasonAndEndsTheThread)
{
  LobbyServerSettings settings;
  settings.minVersion = 4000;  // our 3.0 is too old
  LoopbackLobby lobby(settings);
  ASSERT_TRUE(lobby.IsRunning());
  UseLobby(lobby);
  ASSERT_TRUE(link->Setup(MP_GAME_TYPE_PRIVATE, "Room", 1));
  Control()->StartingCB(&screen);
  ASSERT_TRUE(RunUntil([&] { return mwin->IsPopupOn(); }, 20)) << "no popup";
  MWinWindow* w = mwin->GetPopupWindow();
  ASSERT_TRUE(w);
  EXPECT_STREQ(w->GetTitle(), "Login Failed");
  const std::string text = w->GetButtonFromID("MSG", 0)->GetTextP(0);
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text, Control()->GetLoginMessage());
  EXPECT_EQ(game->oldVersion, 1);
  EXPECT_EQ(game->current, kStart);  // the lobby screen was left
  // The thread ended and is gone.
  mwin->PopupCloseIfOn();
  ASSERT_TRUE(RunUntil([&] { return !HasControl() || !Control()->IsThreadCreated(); }, 10));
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
  ASSERT_TRUE(link->Setup(MP_GAME_TYPE_PRIVATE, "Room", 1));
  ASSERT_TRUE(Login(&screen));
  ASSERT_TRUE(RunUntil([&] { return Popup("Notice", "Tournament tonight"); }, 5));
  mwin->PopupCloseIfOn();

  // A logout ends the session; the player comes back through a new one, in the same program run.
  Control()->RequestLogout();
  ASSERT_TRUE(RunUntil([&] { return !link->GetMp(1); }, 10));
  ASSERT_TRUE(link->Setup(MP_GAME_TYPE_PRIVATE, "Room", 1));
  ASSERT_TRUE(Login(&screen));
  EXPECT_FALSE(RunUntil([&] { return mwin->IsPopupOn(); }, 1.0)) << "shown twice";
}

TEST_F(NetworkControlTest, SleepSlowsTheWorkerAndAWakeRequestFromTheWorkerEndsIt)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  LoopbackLobby lobby(LobbyServerSettings{});
  ASSERT_TRUE(lobby.IsRunning());
  UseLobby(lobby);
  _EngCreateWindowParms parms;
  parms.width = 320;
  parms.height = 240;
  ASSERT_TRUE(program->CreateMainWindow("NetworkControlTest", "NetworkControlTest", &parms));
  ASSERT_TRUE(link->Setup(MP_GAME_TYPE_PRIVATE, "Room", 1));
  // Not logged in: the Sleep button says so and nothing sleeps.
  Control()->SleepCB();
  ASSERT_TRUE(Popup("", "You must be logged in to use this feature.") || mwin->IsPopupOn());
  EXPECT_STREQ(mwin->GetPopupWindow()->GetButtonFromID("MSG", 0)->GetTextP(0), "You must be logged in to use this feature.");
  mwin->PopupCloseIfOn();
  EXPECT_FALSE(Control()->IsAsleepFlag());
  ASSERT_TRUE(Login(&screen));
  NetworkControl* control = Control();

  // Minimising the window while logged in puts the game to sleep, without a popup; minimising again
  // changes nothing; restoring it asks for the wake-up, which the next sleeping tick carries out.
  control->HandleWindowWasMinimized(1);
  EXPECT_TRUE(control->IsAsleepFlag());
  EXPECT_FALSE(mwin->IsPopupOn());
  control->HandleWindowWasMinimized(1);
  EXPECT_TRUE(control->IsAsleepFlag());
  control->HandleWindowWasMinimized(0);
  EXPECT_TRUE(RunUntil([&] { return !control->IsAsleepFlag(); }, 2));
  EXPECT_DOUBLE_EQ(control->GetWorkerTickInterval(), 0.01);

  ASSERT_TRUE(control->GoToSleep());
  EXPECT_TRUE(control->IsAsleepFlag());
  EXPECT_TRUE(control->IsAsleep());
  EXPECT_FALSE(control->GoToSleep());
  EXPECT_TRUE(TestLogContains("Already asleep"));
  // The lobby client ticks every 50 ms while the game sleeps.
  EXPECT_DOUBLE_EQ(control->GetWorkerTickInterval(), 0.05);
  ASSERT_TRUE(control->GetMpSystem());

  // The worker's wake-up (a join request or an invitation) ends sleep at the next sleeping tick.
  control->WakeUpIfAsleepFromThread();
  EXPECT_TRUE(RunUntil([&] { return !control->IsAsleepFlag(); }, 2));
  EXPECT_DOUBLE_EQ(control->GetWorkerTickInterval(), 0.01);
  EXPECT_FALSE(control->DoWakeUp());
  EXPECT_TRUE(TestLogContains("Not asleep"));
}

TEST_F(NetworkControlTest, AStartedLobbyGameIsHandedOverAndTheLobbyThreadsEndWithoutALogout)
{
  LoopbackLobby lobby(LobbyServerSettings{});
  ASSERT_TRUE(lobby.IsRunning());
  UseLobby(lobby);
  MpLobbySetLoopbackTargetsAllowed(true);
  // The guest: a second game in this process, on the next ports.
  TestGame guest(mwin.get(), &font);
  ASSERT_TRUE(guest.account.SetupFromNetworkAccount(ACCOUNT_TYPE_OWN, "Bob", "HASH", nullptr, "b@example.com", "DE", 1));
  guest.user.GetInfo()->UserId = 78;
  std::snprintf(guest.user.GetInfo()->Name, sizeof(guest.user.GetInfo()->Name), "Carol");
  guest.Settings()->local_port = uint16_t(game->Settings()->local_port + 2);
  NetworkGame guestLink(&guest, 0, "ZorvikR3", 3.0f, 2, 2, 1);
  RecordingScreen guestScreen;
  ASSERT_TRUE(link->Setup(MP_GAME_TYPE_PRIVATE, "Room", 1));
  ASSERT_TRUE(guestLink.Setup(MP_GAME_TYPE_PRIVATE, "Room", 1));
  ASSERT_TRUE(Login(&screen));
  NetworkControl* guestControl = guestLink.GetMp(0)->GetNetworkControl(0);
  guestControl->StartingCB(&guestScreen);
  auto both = [&](const std::function<bool()>& done, double seconds) {
    return RunUntil([&] {
      guestLink.Tick();
      return done();
    }, seconds);
  };
  ASSERT_TRUE(both([&] { return guestControl->IsLoggedIn(); }, 20));

  MpLobbyGames* hostGames = Control()->GetMpSystem()->GetLobbyGames();
  MpLobbyGames* guestGames = guestControl->GetMpSystem()->GetLobbyGames();
  hostGames->RequestCreate();
  double nextAsk = 0;
  ASSERT_TRUE(both([&] {
    if (!guestGames->GamesList().empty())
      return true;
    if (EngMainGetTime() >= nextAsk)
    {
      nextAsk = EngMainGetTime() + 1.0;
      guestGames->RequestGamesList(0);
    }
    return false;
  }, 30)) << "no game listed";
  guestGames->RequestJoin(0);
  ASSERT_TRUE(both([&] { return hostGames->ConnectionRequest().type == 2; }, 60)) << "no join request";
  hostGames->AnswerConnectionRequest(true, false);
  ASSERT_TRUE(both([&] {
    return hostGames->CurrentGame().numPlayers == 2 && hostGames->CurrentGame().players[1].status == MP_GP_CONNECTED;
  }, 30)) << "the guest did not become a player";
  both([] { return false; }, 1.5);  // the guest's details cross before the start
  longestFrame = 0;
  hostGames->RequestStart();

  // Both sides reach the pre-game with the record, the lobby thread of each ends without a logout.
  ASSERT_TRUE(both([&] { return game->connected && guest.connected; }, 40)) << "not handed over";
  printf("[ longest frame during the host's start: %.1f ms ]\n", longestFrame * 1000);
  EXPECT_EQ(game->current, EngFourCC("tmPG"));
  EXPECT_EQ(guest.current, EngFourCC("tmPG"));
  EXPECT_EQ(Control()->GetConnectionState(), NetworkControl::CONNECTION_HANDED_OVER);
  Control()->GameHasStartedCB(1);
  guestControl->GameHasStartedCB(1);
  EXPECT_EQ(Control()->GetConnectionState(), NetworkControl::CONNECTION_STARTED);
  EXPECT_FALSE(Control()->IsThreadCreated());
  EXPECT_FALSE(guestControl->IsThreadCreated());
  EXPECT_EQ(game->views.deleted, 1);  // the overlay and the chat went with the thread
  both([] { return false; }, 0.2);
  EXPECT_TRUE(link->GetMp(1)) << "the session went: the thread was destroyed with a logout";
  EXPECT_TRUE(guestLink.GetMp(1));

  // The first message over the moved connection, host to guest.
  _MpSystemConnectedGame& h = *game->connected;
  _MpSystemConnectedGame& g = *guest.connected;
  EXPECT_EQ(h.hosting, 1);
  EXPECT_EQ(g.hosting, 0);
  const uint8_t hello[] = {50, 'h', 'i'};
  ASSERT_TRUE(MpBaseSendMessageFromPeerToPeer(&h.peer, &h.players[h.localPlayerIndex == 0 ? 1 : 0].id,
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
  guestLink.RemoveNow();
}

// ---- Player reports ------------------------------------------------------------------------------
class PlayerReportTest : public NetworkControlTest
{
protected:
  void SetUp() override
  {
    NetworkControlTest::SetUp();
    web->AddAccount("Bob", "secret", "b@example.com");
    ASSERT_TRUE(Account_SetSession("Bob", "b@example.com", web->IssueToken("Bob").c_str()));
    ASSERT_TRUE(link->Setup(MP_GAME_TYPE_PRIVATE, "Room", 1));
  }
  // The text of the last report the service received.
  std::string LastReport()
  {
    std::string text;
    for (const TestWebCall& call : web->Calls())
      if (call.path == "/cgi-bin/network/UpdateStats2IG.cgi")
        text = call.text;
    return text;
  }
  // Reports "Alice" for reason row (the panel's choice), as the pre-game screen and the panel would.
  void Report(int row)
  {
    Control()->ReportPlayerExternal(7, "Alice", 2, "Alice", nullptr, nullptr);
    ASSERT_TRUE(mwin->IsPopupOn());  // the reason panel
    mwin->PopupCloseIfOn();
    ReportWithoutPanel(row);
  }
  void ReportWithoutPanel(int row)
  {
    static const signed char codes[] = {-1, 5, 3, 2, 4, 6, 7, 8};
    mwin->PopupCloseIfOn();
    Control()->DoReportPlayer(codes[row]);
  }
};

TEST_F(PlayerReportTest, ReportCarriesTheMembersInOrderSignedByTheReporter)
{
  game->chat = {{"Alice", "you are slow"}, {"Bob", "gg"}, {"Al~#ice", "hidden"}};
  Report(3);  // "Uses vulgar language": code 2, with the chat
  json::Object report;
  ASSERT_TRUE(EngJsonReadObjectFromString(&report, LastReport().c_str())) << LastReport();
  std::vector<std::string> members;
  for (auto it = report.begin(); it != report.end(); ++it)
    members.push_back(it.key());
  EXPECT_EQ(members, (std::vector<std::string>{"ui", "un", "pn", "rn", "gt", "np", "rp", "br", "v", "gv", "gn", "lv",
                                               "lp", "ch", "tk"}));
  EXPECT_EQ(report["ui"], 7);
  EXPECT_EQ(report["un"], "Alice");
  EXPECT_EQ(report["pn"], "Bob");
  EXPECT_EQ(report["rn"], "Room");
  EXPECT_EQ(report["gt"], 10);
  EXPECT_EQ(report["np"], 2);
  EXPECT_EQ(report["br"], 2);
  EXPECT_EQ(report["gn"], "Zorvik Lite");
  EXPECT_EQ(report["lp"], "ZorvikR3");
  EXPECT_FLOAT_EQ(report["gv"].get<float>(), 3.0f);
  // The chat: every usable line of every speaker, the "~#" line left out.
  std::string encoded = report["ch"].get<std::string>();
  EngZlibMakeBase64Standard(encoded.data());
  std::string chat(size_t(EngBase64::GetDecodedSize(int(encoded.size()))), '\0');
  int size = 0;
  EngBase64().Decode(encoded.c_str(), int(encoded.size()), chat.data(), &size);
  chat.resize(size_t(size));
  EXPECT_STREQ(chat.c_str(), "Alice~#1you are slow~#2Bob~#1gg~#2");
  EXPECT_TRUE(Popup("", "Your report was successful.") || (mwin->IsPopupOn() && mwin->GetPopupWindow()));
}

TEST_F(PlayerReportTest, TheThreeRepliesGiveTheirPopupsAndAFailureAllowsAnotherReport)
{
  struct Case
  {
    const char* reply;
    const char* text;
    bool kept;  // the report stays stored (the same player cannot be reported again)
  } cases[] = {
      {"Y", "Your report was successful.", true},
      {"M Thank you, we will look into it.", "Thank you, we will look into it.", true},
      {"N", "Your report did not complete.", false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.reply);
    web->SetReportReply(c.reply);
    Control()->ClearExternalReport();
    Control()->ReportPlayerExternal(7, "Alice", 2, "Alice", nullptr, nullptr);
    mwin->PopupCloseIfOn();
    const char ok = Control()->DoReportPlayer(7);
    EXPECT_EQ(ok != 0, c.kept);
    MWinWindow* w = mwin->GetPopupWindow();
    ASSERT_TRUE(mwin->IsPopupOn() && w);
    EXPECT_STREQ(w->GetButtonFromID("MSG", 0)->GetTextP(0), c.text);
    mwin->PopupCloseIfOn();
  }
  // Reported successfully: the same player a second time is refused.
  web->SetReportReply("Y");
  Control()->ClearExternalReport();
  Control()->ReportPlayerExternal(7, "Alice", 2, "Alice", nullptr, nullptr);
  mwin->PopupCloseIfOn();
  ASSERT_TRUE(Control()->DoReportPlayer(7));
  mwin->PopupCloseIfOn();
  Control()->ReportPlayerExternal(7, "Alice", 2, "Alice", nullptr, nullptr);
  ASSERT_TRUE(mwin->IsPopupOn());
  EXPECT_STREQ(mwin->GetPopupWindow()->GetButtonFromID("MSG", 0)->GetTextP(0), "You have already reported this player.");
}

TEST_F(PlayerReportTest, ChecksBeforeAnythingIsSent)
{
  // Abusive language without a line of the reported player: nothing is sent.
  game->chat = {{"Bob", "hello"}};
  Control()->ReportPlayerExternal(7, "Alice", 2, "Alice", nullptr, nullptr);
  mwin->PopupCloseIfOn();
  EXPECT_FALSE(Control()->DoReportPlayer(3));
  EXPECT_STREQ(mwin->GetPopupWindow()->GetButtonFromID("MSG", 0)->GetTextP(0), "There are no chat texts to report.");
  EXPECT_TRUE(LastReport().empty());
  // A speaker that agrees with the reported name in its first 12 characters counts.
  game->chat = {{"Alexandrinas1", "rude"}};
  Control()->ClearExternalReport();
  Control()->ReportPlayerExternal(7, "Alexandrinas2", 2, "Alexandrinas2", nullptr, nullptr);
  mwin->PopupCloseIfOn();
  EXPECT_TRUE(Control()->DoReportPlayer(2));
  mwin->PopupCloseIfOn();

  const std::string longName(65, 'n');
  struct Case
  {
    EngUInt16 id;
    const char* name;
    signed char players;
    const char* reported;
    const char* log;
  } cases[] = {
      {7, "", 2, "A", "No user name"},
      {7, longName.c_str(), 2, "A", "Name too long."},
      {0, "A", 2, "A", "No user id."},
      {7, "A", 0, "A", "Bad num players."},
      {7, "A", 2, "", "No player to report name"},
  };
  for (const Case& c : cases)
  {
    TestClearLog();
    Control()->ClearExternalReport();
    Control()->ReportPlayerExternal(c.id, c.name, c.players, c.reported, nullptr, nullptr);
    EXPECT_TRUE(TestLogContains(c.log)) << c.log;
    EXPECT_FALSE(mwin->IsPopupOn());
  }
  TestClearLog();
  Control()->ReportPlayerExternal(7, "A", 2, std::string(65, 'r').c_str(), nullptr, nullptr);
  EXPECT_TRUE(TestLogContains("Player to report name too long."));
}

TEST_F(PlayerReportTest, HelpPageAddress)
{
  EXPECT_EQ(Control()->HelpPageUrl(),
            web->Url("/cgi-bin/network/HelpIG.cgi?game=ZorvikLite&version=3000&platform=L&gt1=11"));
}
}  // namespace
