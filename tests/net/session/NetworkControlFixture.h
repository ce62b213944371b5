// NetworkControlFixture.h - what the network control's tests share: the lobby server on loopback, views,
// a lobby screen and the player's prompts that record what the control asks of them, the game's side of
// the control's seams, and a fixture whose frames drive one game link (or two, for a lobby game between
// them).
//
// The game's side is a screen manager of one number and a player who reads what the session tells
// (no toolkit: the screens own the popups). The main
// thread's frames are timed while it waits: the longest is kept (the control must never wait on the
// network). The lobby client of every thread the control makes reads the fixture's clock, which a test
// may run faster (a reconnect against a stopped server tries for about twenty seconds).
#pragma once

#include "Account.h"
#include "AccountWeb.h"
#include "EngDevice.h"
#include "EngMain.h"
#include "EngMiscSystem.h"
#include "EngProgram.h"
#include "EngSettings.h"
#include "EngWindow.h"
#include "LobbyServerHost.h"
#include "MpBase.h"
#include "MpConnectedGame.h"
#include "MpLobbyGames.h"
#include "MpSystem.h"
#include "MpSystemFixtures.h"
#include "NetworkControl.h"
#include "NetworkControlThread.h"
#include "NetworkGame.h"
#include "TestSupport.h"
#include "TestWebService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// A namespace of its own: the fixture is one class in every test file that includes it.
namespace network_control_test
{
constexpr EngUInt32 kLobby = EngFourCC("mpNW");
constexpr EngUInt32 kStart = EngFourCC("STAR");

// The lobby server on 127.0.0.1 (a free port), polled on a thread of its own.
class LoopbackLobby
{
public:
  // port 0: any free port (a server started again takes the port of the one before).
  explicit LoopbackLobby(const LobbyServerSettings& settings, uint16_t port = 0)
      : host(settings, [](const char*) {})
  {
    running = host.Start("127.0.0.1", port);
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
  // The server is gone without a word (killed, or its network gone): its players hear only silence.
  void Vanish()
  {
    stop = true;
    if (poller.joinable())
      poller.join();
    host.Vanish();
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

// What the session told the player, one record a prompt; a prompt leaves its popup shown until the test
// (or the session) closes it. The answers' callbacks are kept for the test to give.
struct TestPrompts : NetworkPrompts
{
  struct Told
  {
    std::string what, text;
  };
  std::vector<Told> told;
  bool shown = false;  // a popup is up (the session's or one of the game's own)
  bool editing = false;
  std::function<std::string(char)> customMessageClosed;
  std::function<void()> portsCancelled;
  std::function<void(char, int)> reasonChosen;
  std::string reportReason;  // the reason the last report outcome named

  bool InterfaceOn() override { return true; }
  bool PopupShown() override { return shown; }
  void ClosePopup() override { shown = false; }
  bool TextEditActive() override { return editing; }
  void LoggedInAgain(NetworkGameAgain game) override
  {
    static const char* const kGame[] = {"", "game listed", "game closed"};
    Tell("LoggedInAgain", kGame[int(game)]);
  }
  void LoginFailed(const char* message) override { Tell("LoginFailed", message); }
  void LobbyServerLost() override { Tell("LobbyServerLost"); }
  void CustomMessage(int number, const char* title, const char* text, bool withLink,
                     std::function<std::string(char)> closed) override
  {
    customMessageClosed = std::move(closed);
    Tell("CustomMessage", std::to_string(number) + " " + title + ": " + text + (withLink ? " (link)" : ""));
  }
  void OpeningPorts(std::function<void()> cancelled) override
  {
    portsCancelled = std::move(cancelled);
    Tell("OpeningPorts");
  }
  void PortNotOpened(int port) override { Tell("PortNotOpened", std::to_string(port)); }
  void AskReportReason(int rows, const char* (*rowText)(int), std::function<void(char, int)> chosen) override
  {
    reasonChosen = std::move(chosen);
    std::string list;
    for (int row = 0; row < rows; ++row)
      list += std::string(row ? "|" : "") + rowText(row);
    Tell("AskReportReason", list);
  }
  void ReportOutcome(NetworkReportOutcome outcome, const char* reason, const char* detail) override
  {
    static const char* const names[] = {"AlreadyReported", "NoChatToReport", "NoImage",      "ImageNotLoaded",
                                        "TooLarge",        "NotSent",        "NoAnswer",     "SignInRefused",
                                        "ServerBusy",      "Refused",        "ServerMessage", "Reported",
                                        "NotCompleted"};
    Tell("ReportOutcome", std::string(names[int(outcome)]) + (detail ? std::string(" ") + detail : ""));
    reportReason = reason ? reason : "";
  }
  void Tell(const char* what, std::string text = {})
  {
    told.push_back({what, std::move(text)});
    shown = true;
  }
  // The last prompt is what, with text (any text when null), and its popup is still shown.
  bool Showing(const char* what, const char* text = nullptr) const
  {
    return shown && !told.empty() && told.back().what == what && (!text || told.back().text == text);
  }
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
  TestGame(TestPrompts* playerPrompts, EngUInt16 userId, const char* name)
      : account(nullptr, "Zorvik"), userId(userId), name(name), prompts(playerPrompts)
  {
    MpOptionsSetDefaults(settings.server_ip);
  }
  // NetworkGameHost
  Account* GetAccount() override { return &account; }
  NetworkPlayer GetPlayer() override
  {
    return {&settings, userId, name.c_str(), "DE", 0};
  }
  void SaveUser() override {}
  void SessionChanged(char) override {}
  NetworkControlHost* GetControlHost() override { return this; }
  NetworkPrompts* GetPrompts() override { return prompts; }
  NetworkControlCallbacks GetControlCallbacks() override
  {
    NetworkControlCallbacks c;
    c.goToScreen = [](char toLobby, char toOptions, void* data) {
      auto* g = static_cast<TestGame*>(data);
      g->current = toLobby ? kLobby : toOptions ? EngFourCC("mpOL") : g->current;
    };
    // The game refuses a login while one of its popups is up (when the test says so).
    c.canUseLoginNow = [](void* data) -> char {
      auto* g = static_cast<TestGame*>(data);
      return g->popupRefusesLogin && g->prompts->PopupShown() ? 0 : 1;
    };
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
  bool InNetworkGame() override { return inNetworkGame; }
  void PreGameSuspended(char value) override { suspended.push_back(value); }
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
  MpNetworkSettings* Settings() { return &settings; }

  Account account;
  MpNetworkSettings settings{};  // the player's, as the profile keeps them
  EngUInt16 userId;
  std::string name;
  TestPrompts* prompts;
  EngUInt32 current = kLobby;
  int oldVersion = 0;
  bool popupRefusesLogin = false;
  std::vector<int> sounds;
  std::vector<NetworkChatLine> chat;
  ViewsRecord views;
  _MpSystemConnectedGame* connected = nullptr;
  bool inNetworkGame = false;
  std::vector<int> suspended;  // what the pre-game was told of the computer's sleep
};

// The program without a device (a test that sleeps makes its window); no toolkit.
class NetworkControlTest : public testing::Test
{
protected:
  void SetUp() override
  {
    EngProgram::SetMainDeviceType(ENG_DEVICE_NONE);
    EngMainComputeScreenMetrics(640, 480);
    program = std::make_unique<EngProgram>();
    TestClearLog();
    EngMiscSetMessageBoxHandler([](int, const char*, const char*) { return 0; });
    MpBaseInit(false);
    EngSettingsSet(MP_SETTING_USE_STUN, "0");
    EngSettingsSet(MP_SETTING_SKIP_NATPT, "1");
    EngSettingsSet("LobbyUsePortMapping", "0");
    SessionNews::ResetOncePerRunMessages();
    web = std::make_unique<TestWebService>();
    game = std::make_unique<TestGame>(&prompts, 77, "Bob");
    ASSERT_TRUE(game->account.SetupFromNetworkAccount(ACCOUNT_TYPE_OWN, "Bob", "HASH", nullptr, "b@example.com", "DE", 1));
    // The game's port and the next (its STUN query opens both), reserved: a port of its own per test, as
    // a STUN query left to finish on its own may still hold the last test's.
    game->Settings()->local_port = uint16_t(TestReservePorts(TestPortKind::Udp, 2));
    ASSERT_NE(game->Settings()->local_port, 0);
    link = std::make_unique<NetworkGame>(game.get(), 0, "ZorvikR3", 3.0f, 2, 2, 1);
  }
  void TearDown() override
  {
    if (HasFailure() || getenv("NC_TEST_LOG"))
      for (const std::string& line : TestLogLines())
        printf("log: %s\n", line.c_str());
    guestLink.reset();
    guest.reset();
    link.reset();
    game.reset();
    // The sessions' retired lobby threads end (bounded) before what they may still use goes.
    EXPECT_TRUE(NetworkControlThread::FinishRetired(15));
    web.reset();
    // The address lookups a login left to themselves end with the web service: none runs into the next
    // test.
    EXPECT_EQ(EngThreadReapWaitThreads(15), 0);
    MpBaseExit();
    program.reset();
  }

  void UseLobby(const LoopbackLobby& lobby)
  {
    EngSettingsSet(MP_SETTING_LOBBY_SERVER, "127.0.0.1");
    EngSettingsSet(MP_SETTING_LOBBY_PORT, std::to_string(lobby.Port()).c_str());
  }
  // A private-room session whose lobby threads read the fixture's clock.
  bool StartSession(NetworkGame& gameLink)
  {
    if (!gameLink.Setup(MP_GAME_TYPE_PRIVATE, "Room", 1))
      return false;
    gameLink.GetMp(0)->GetNetworkControl(0)->worker.SetLobbyClientClock(clock.Clock());
    return true;
  }
  // Sleep mode needs a window: the session of a small one, on the lobby server given.
  void StartSessionInAWindow(const LoopbackLobby& lobby)
  {
    ASSERT_TRUE(lobby.IsRunning());
    UseLobby(lobby);
    _EngCreateWindowParms parms;
    parms.width = 320;
    parms.height = 240;
    ASSERT_TRUE(program->CreateMainWindow("NetworkControlTest", "NetworkControlTest", &parms));
    ASSERT_TRUE(StartSession(*link));
  }
  NetworkControl* Control() { return link->GetMp(0)->GetNetworkControl(0); }
  bool HasControl() { return link->GetMp(1) && link->GetMp(1)->GetNetworkControl(1); }

  // Frames of the game (and the guest's) until done() or the seconds have passed; the longest frame of
  // each is kept.
  bool RunUntil(const std::function<bool()>& done, double seconds)
  {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end)
    {
      // Each game's frame is timed on its own (in the field they are two programs).
      auto start = std::chrono::steady_clock::now();
      EngMainUpdateTime();
      link->Tick();
      longestFrame = std::max(longestFrame, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      if (guestLink)
      {
        start = std::chrono::steady_clock::now();
        guestLink->Tick();
        longestGuestFrame =
          std::max(longestGuestFrame, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      }
      if (done())
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }
  // Asks the control's worker (the lobby client's own thread) check() until it answers true, frames
  // going on meanwhile; the lobby games' state is read there, never from this thread.
  bool WorkerSees(NetworkControl* control, std::function<bool(MpSystem*)> check, double seconds)
  {
    auto answer = std::make_shared<std::atomic<int>>(0);  // -1 asked, 0 no, 1 yes
    return RunUntil([&] {
      const int now = answer->load();
      if (now == 1)
        return true;
      if (now == 0)
      {
        *answer = -1;
        control->worker.Post([check, answer](MpSystem* lobby) { *answer = check(lobby) ? 1 : 0; });
      }
      return false;
    }, seconds);
  }
  bool LoggedIn() { return HasControl() && Control()->worker.IsLoggedIn(); }
  bool Login(NetworkLobbyScreen* screen)
  {
    Control()->StartingCB(screen);
    return RunUntil([&] { return !HasControl() || (LoggedIn() && Control()->worker.GetState() == NCT_STATE_LOGGED_IN); }, 20) &&
           HasControl();
  }


  // ---- A second game in this process (on ports of its own), and a lobby game between the two -------
  NetworkControl* GuestControl() { return guestLink->GetMp(0)->GetNetworkControl(0); }
  // The guest "Carol" logged in to the same private room as the host (which must be logged in).
  bool GuestLogsIn()
  {
    guest = std::make_unique<TestGame>(&prompts, 78, "Carol");
    if (!guest->account.SetupFromNetworkAccount(ACCOUNT_TYPE_OWN, "Bob", "HASH", nullptr, "b@example.com", "DE", 1))
      return false;
    guest->Settings()->local_port = uint16_t(TestReservePorts(TestPortKind::Udp, 2));
    guestLink = std::make_unique<NetworkGame>(guest.get(), 0, "ZorvikR3", 3.0f, 2, 2, 1);
    if (!StartSession(*guestLink))
      return false;
    GuestControl()->StartingCB(&guestScreen);
    return RunUntil([&] { return GuestControl()->worker.IsLoggedIn(); }, 30);
  }
  // The host creates a lobby game and the guest sees it listed (the guest joins it with RequestJoin(0)).
  bool GuestSeesTheHostsGame()
  {
    MpLobbySetLoopbackTargetsAllowed(true);
    Control()->worker.GetMpSystem()->GetLobbyGames()->RequestCreate();
    // The guest asks for the games list every second until the host's game is in it.
    auto nextAsk = std::make_shared<double>(0.0);
    return WorkerSees(GuestControl(), [nextAsk](MpSystem* lobby) {
          MpLobbyGames* games = lobby->GetLobbyGames();
          if (!games->GamesList().empty())
            return true;
          if (EngMainGetTime() >= *nextAsk)
          {
            *nextAsk = EngMainGetTime() + 1.0;
            games->RequestGamesList(0);
          }
          return false;
        }, 30);
  }

  std::unique_ptr<EngProgram> program;
  TestPrompts prompts;  // the player's (the guest's too); outlive the links
  RecordingScreen screen, guestScreen;  // outlive the links, which may still point at them
  TestClock clock;
  std::unique_ptr<TestWebService> web;  // the web service's address lookups stay on loopback
  std::unique_ptr<TestGame> game, guest;
  std::unique_ptr<NetworkGame> link, guestLink;
  double longestFrame = 0, longestGuestFrame = 0;
};
}  // namespace network_control_test
