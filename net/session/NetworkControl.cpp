// NetworkControl.cpp - the main-thread half of the lobby: the owner that wires the session's parts
// (NetworkControl.h) and the steps that span several of them.
//
// Sections
//   1. Construction and exit
//   2. The tick
//   3. Thread: creation, destruction, login
//   4. Events from the worker thread
//   5. Requests, screens and chat
#include "NetworkControl.h"
#include "MpSystemText.h"

#include "AccountWeb.h"
#include "EngDebug.h"
#include "EngMain.h"
#include "EngText.h"
#include "MpBase.h"
#include "MpScreenIds.h"
#include "MpSystem.h"
#include "NetworkControlThread.h"
#include "NetworkGame.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace
{
constexpr EngUInt32 kLobbyScreen = EngFourCC("mpNW");
constexpr EngUInt32 kOptionsScreen = EngFourCC("mpOL");
constexpr EngUInt32 kSelectScreen = EngFourCC("mpSL");


const char* const kThreadStateNames[] = {"LOGGED OUT", "NEED LOGIN", "LOGGED IN", "LOGIN FAILED", "AWAIT EXIT"};

}  // namespace

// ================================================================================================
// 1. Construction and exit
// ================================================================================================

NetworkControl::NetworkControl(NetworkControlHost* gameHost, Mp* session, NetworkPrompts* playerPrompts,
                               const NetworkControlCallbacks& gameCallbacks, EngUInt32 startScreen,
                               EngUInt32 optionsScreen, unsigned char* showNumOnline, unsigned char* autoLogin,
                               char oldNetworkSystem, EngUInt16 port, const char* imagePath,
                               void (*draw)(_Dimension*, const char*, short, void*), void* drawData,
                               void (*playSound)(_MpSystemSoundType, void*), void* playSoundData,
                               const NetworkControlLogSwitches& logSwitches)
    : startScreenId(startScreen), optionsScreenId(optionsScreen),
      log(logSwitches), game(gameHost), mp(session), prompts(playerPrompts), callbacks(gameCallbacks),
      playSoundCB(playSound), playSoundCBData(playSoundData), worker(this, gameHost, oldNetworkSystem, logSwitches),
      views(gameHost, playerPrompts, showNumOnline, imagePath, draw, drawData),
      reports(gameHost, session, playerPrompts, logSwitches.own), ports(gameHost, session, playerPrompts, port, logSwitches),
      sleep(worker, inbox, views, logSwitches.own),
      handOver(session, inbox, worker, views, logSwitches.own,
               [this](const char* caller) { DestroyThread(caller, 0); }),
      news(gameHost, playerPrompts, worker, views),
      login(playerPrompts, autoLogin, worker, ports, sleep, logSwitches.own,
            [this](const char* caller, char automatic) { return DoLogin(caller, automatic); })
{
  DebugAssert(game != nullptr, ENG_FN, "No game_p");
  DebugAssert(prompts != nullptr, ENG_FN, "No prompts_p");
}

NetworkControl::~NetworkControl() { Exit(); }

void NetworkControlLogOwn(char on, const char* format, ...)
{
  if (!on)
    return;
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  DebugInfo("%s", line);
}

void NetworkControl::Exit()
{
  sleep.End();
  views.RemoveLobbyWindows();
  inbox.Clear();
  news.ClearLines();
  const bool retire = worker.AgreesBeforeEnd("");
  login.CancelAutoLogin();
  if (retire)
    DestroyThread("NC:Exit", 1);
  views.Delete();
}

void NetworkControl::FinalExit()
{
  sleep.CheckNotAsleep();
  ports.Forget();
}

// ================================================================================================
// 2. The tick
// ================================================================================================

bool NetworkOnLobbyScreen(NetworkControlHost* game)
{
  return game->ScreensOn() && game->CurrentScreenId() == kLobbyScreen;
}

bool NetworkControl::OnLobbyScreen() { return NetworkOnLobbyScreen(game); }

bool NetworkControl::OnAnyLobbyScreen()
{
  const EngUInt32 current = game->CurrentScreenId();
  return current == kLobbyScreen || current == kOptionsScreen || current == kSelectScreen;
}

char NetworkControl::Tick()
{
  if (sleep.IsAsleepFlag())
  {
    sleep.DoSleepingTick();
    return 1;
  }
  login.Publish(CanUserLogin());
  // What the worker recorded, taken in one short hold of the mutex; a busy mutex means next frame.
  SessionInbox::Take taken;
  inbox.TakeForTick(&taken);
  PlaySounds(taken.sounds);
  views.ShowChatLines(taken.lines);
  views.Tick();
  if (taken.screenWanted == SessionInbox::PENDING_SCREEN_LOBBY)
    GotoListScreen();
  else if (taken.screenWanted == SessionInbox::PENDING_SCREEN_OPTIONS)
    GotoOptionsScreen();

  TellListedAgain();

  // At most one of the next six steps a frame (the first three are the logins).
  if (login.Tick(EngMainGetTime()))
    return 0;
  if (taken.connection == SessionInbox::CONNECTION_COMPLETE)
  {
    handOver.HandOver();
    return 0;
  }
  if (login.TakeLogoutRequest())
  {
    const bool retire = worker.AgreesBeforeEnd(" on logout");
    inbox.TrySetConnectionState(SessionInbox::CONNECTION_NONE);
    // The lobby's screens are drawn by its views, which go with the thread: a Logout pressed on one of
    // them (the indicator's menu) leaves it for the start screen first.
    if (game->ScreensOn() && OnAnyLobbyScreen())
      LeaveLobbyScreen(1);
    if (retire)
      DestroyThread("NC:Logout", 1);
    return 0;
  }
  if (taken.event && inbox.TryClearLoggedInOrOut())
  {
    UserLoggedInOrOut(char(taken.event - 1));
    return 0;
  }

  worker.CheckHealth(log.own);
  ActOnThreadState();
  return 0;
}

void NetworkControl::ActOnThreadState()
{
  MpSystem* client = worker.GetMpSystem();
  NetworkControlThread* thread = worker.Thread();
  if (!client || !thread || !worker.TakeStateChanged())
    return;
  // Cleared before the state is read: a change the worker makes from here on sets the flag again and is
  // acted on next frame (cleared after acting, a quick login's second change was lost, and the lobby's
  // chat was never set up).
  const int state = thread->GetState();
  if (state >= NCT_STATE_LOGGED_OUT && state <= NCT_STATE_AWAIT_EXIT)
    NetworkControlLogOwn(log.own, "NC> State: %s", kThreadStateNames[state]);
  else
    DebugError(ENG_FN, "Unknown state: %d", state);
  UpdateInterface();

  char failed = 0;
  char message[256] = "";
  if (!inbox.TryReadLoginFailure(&failed, message, sizeof(message)))
  {
    worker.KeepStateChanged();  // the next frame acts on the change
    return;
  }
  if (failed && login.RetryIfLoggingInAgain())
  {
    inbox.TryClearLoginFailure();
    return;
  }
  // Back: the player is told (it closes the news of the loss, but no other popup), after the game the
  // player hosted is made again (TellListedAgain).
  if (state == NCT_STATE_LOGGED_IN && login.TakeLoggedInAgain() && !login.ListGameAgain(EngMainGetTime()) &&
      prompts->InterfaceOn())
    prompts->LoggedInAgain(NetworkGameAgain::None);
  if (state == NCT_STATE_LOGGED_OUT && thread->WasLoggedOutByServer() && !login.IsWaitingToLogInAgain())
    LobbyServerLost(thread->WasHostingWhenLost());
  if (failed)
  {
    if (client->login.IsVersionTooOld() && worker.IsCreated())
    {
      DebugNote(2, "NC> Version too old.");
      if (callbacks.gotOldVersion)
        callbacks.gotOldVersion(callbacks.data);
    }
    if (prompts->InterfaceOn() && !prompts->PopupShown() && OnLobbyScreen())
      LeaveLobbyScreen(1);
    prompts->LoginFailed(message);
    inbox.TryClearLoginFailure();
    return;
  }

  NetworkLobbyViews* lobbyViews = views.Get();
  const char* lobbyImagePath = views.LobbyImagePath();
  if (lobbyImagePath[0] && lobbyViews)
  {
    if (state == NCT_STATE_LOGGED_OUT)
    {
      lobbyViews->OverlayDestroyGraphics();
      DestroyThread("NC:Tick(LoggedOut)", 0);
      return;
    }
    lobbyViews->OverlayCreateGraphics(lobbyImagePath);
  }
  if (lobbyViews && state == NCT_STATE_LOGGED_IN)
  {
    UpdateInLobbyScreenFlag();
    lobbyViews->OverlayRefresh();
  }
  if (lobbyViews && lobbyViews->HasChat())
  {
    if (state == NCT_STATE_LOGGED_IN)
    {
      _MpSystemUserInfo* info = client->GetUserInfo(false);
      if (info && views.Screen())
      {
        lobbyViews->ChatSetup(info->userName, &SendChatText_Static, this);
        lobbyViews->ChatSetButtons(OnLobbyScreen() ? views.Screen() : nullptr);
      }
      else
        lobbyViews->ChatClearPlayerName();
    }
    else if (state == NCT_STATE_LOGIN_FAILED || state == NCT_STATE_AWAIT_EXIT)
      lobbyViews->ChatClearPlayerName();
  }
  game->UpdateOnlineOptionsButtons();
  if (state == NCT_STATE_LOGGED_IN)
  {
    news.Take();
    thread->StoreServerAddressInPlayer();
  }
  UpdateInLobbyScreenFlag();
}

// ================================================================================================
// 3. Thread: creation, destruction, login
// ================================================================================================



char NetworkControl::CreateThread(const char* caller)
{
  if (sleep.IsAsleepFlag())
  {
    DebugError(ENG_FN, "Asleep (%s)", caller);
    return 0;
  }
  if (worker.IsCreated())
  {
    DebugError(ENG_FN, "Thread already created (%s)", caller);
    return 0;
  }
  if (worker.Exists())
  {
    DebugError(ENG_FN, "Thread already exists (%s)", caller);
    return 0;
  }
  if (views.Get())
  {
    NetworkControlLogOwn(log.own, "NC> Deleting MPSI pre create thread. (%s)", caller);
    views.Delete();
  }
  inbox.SetLoginMessage("");
  if (!worker.Start(caller))
    return 0;
  NetworkControlLogOwn(log.own, "NC> Thread created by (%s)", caller);
  NetworkControlLogOwn(log.own, "NC> Creaing MPSI (%s)", caller);
  if (!views.Make(this, worker.GetMpSystem()))
  {
    DebugError(ENG_FN, "MPSI created failed (%s)", caller);
    DestroyThread(caller, 0);
    return 0;
  }
  return 1;
}

char NetworkControl::CreateThreadIfNeeded(const char* caller)
{
  NetworkControlThread* thread = worker.Thread();
  if (thread && !thread->IsRunning() && thread->GetState() == NCT_STATE_LOGGED_OUT)
  {
    NetworkControlLogOwn(log.own, "NC> Deleting thread as not created");
    DestroyThread(caller, 0);
  }
  return worker.Exists() ? 1 : CreateThread(caller);
}

void NetworkControl::DestroyThread(const char* caller, char logout)
{
  if (!worker.IsCreated())
  {
    DebugError(ENG_FN, "Thread not created (%s)", caller);
    return;
  }
  if (!worker.Exists())
  {
    DebugError(ENG_FN, "Thread does not exist (%s)", caller);
    return;
  }
  if (MpSystem* client = worker.GetMpSystem())
  {
    const std::string error = client->feed.UiGetLastError();
    inbox.SetLoginMessage(error.c_str());
  }
  if (views.Get())
  {
    NetworkControlLogOwn(log.own, "NC> Deleting MPSI pre destroy thread. (%s)", caller);
    views.Delete();
  }
  if (logout)
    NetworkControlLogOwn(log.own, "NC> Logging out as destroying thread.");
  worker.Retire(logout != 0);
  NetworkControlLogOwn(log.own, "NC> Thread destroyed by (%s)", caller);
  game->UpdateOnlineOptionsButtons();
  if (logout && mp)
    mp->NetworkControlThreadHasBeenDestroyed();
}

char NetworkControl::DoLogin(const char* caller, char automatic)
{
  if (sleep.IsAsleepFlag())
  {
    DebugError(ENG_FN, "Asleep.");
    return 0;
  }
  if (worker.IsLoggedIn())
  {
    NetworkControlLogOwn(log.own, "NC> Already logged in.");
    return 1;
  }
  if (!MpBaseIsInitialised())
  {
    NetworkControlLogOwn(log.own, "NC> Initialising MpBase");
    if (!MpBaseInit(log.peer != 0))
      return 0;
  }
  if (!CreateThreadIfNeeded(caller))
    return 0;
  NetworkControlThread* thread = worker.Thread();
  // A try at logging in again that cannot start ends its thread without a logout, so that the session
  // (and its next try) stays; any other login that cannot start ends the session.
  const char endSession = login.IsLoggingInAgain() ? 0 : 1;
  // A login asked for before is under way on the worker (or the client is logging in again by itself):
  // its client and details are not touched.
  if (thread->GetState() != NCT_STATE_LOGGED_OUT)
  {
    NetworkControlLogOwn(log.own, "NC> Login under way.");
    return 1;
  }
  if (NetworkLobbyViews* lobbyViews = views.Get())
  {
    lobbyViews->OverlaySetLobbyScreen(nullptr);
    UpdateInterface();
  }
  if (!UpdateThreadsDetails())
  {
    DestroyThread(caller, endSession);
    return 0;
  }
  if (!thread->SetupMpSystem())
  {
    DebugError(ENG_FN, "Could not setup mps (%s)", caller);
    DestroyThread(caller, endSession);
    return 0;
  }
  UpdateInterface();
  SetLobbyTitle();
  if (automatic)
  {
    thread->StartLoginShortly();
    return 1;
  }
  login.Publish(CanUserLogin());
  if (!thread->RequestLogin())
  {
    DebugError(ENG_FN, "Could not login (%s)", caller);
    DestroyThread(caller, endSession);
    return 0;
  }
  UpdateInterface();
  return 1;
}

char NetworkControl::UpdateThreadsDetails()
{
  NetworkControlThread* thread = worker.Thread();
  if (!thread)
  {
    DebugError(ENG_FN, "No thread");
    return 0;
  }
  if (!mp)
  {
    DebugError(ENG_FN, "No mp.");
    return 0;
  }
  // The lobby client reads the record on its own thread from the moment it checked and attached it
  // (SetupMpSystem): only a record not attached yet gets new details.
  _MpSystemUserInfo& info = thread->GetUserInfo();
  if (info.setup || thread->GetState() != NCT_STATE_LOGGED_OUT)
    return 1;
  std::shared_ptr<AccountLobbyTicketFetch> ticketFetch;
  if (!mp->GetDetails(&info, &ticketFetch))
    return 0;
  info.port = ports.LocalPort();
  // A ticket this run holds no fresh copy of is fetched by the worker before its login (the web service
  // may take seconds); what the renewal brought is kept here, on the main thread, once it came.
  thread->SetTicketFetch(ticketFetch ? std::function<std::string()>([ticketFetch] { return ticketFetch->Fetch(); })
                                     : std::function<std::string()>());
  login.KeepTicketOnceFetched(std::move(ticketFetch));
  return 1;
}

// ================================================================================================
// 4. Events from the worker thread (each only records the event)
// ================================================================================================

void NetworkControl::UserLoggedInOrOutFromThread(char loggedOut)
{
  // During the hand-over the main thread holds the mutex and may come here itself.
  inbox.RecordLoggedInOrOut(loggedOut, handOver.Active() && inbox.HeldByThisThread());
}

void NetworkControl::GotoListScreenFromThread()
{
  inbox.SetPendingScreen(SessionInbox::PENDING_SCREEN_LOBBY);
}

void NetworkControl::IncomingChatTextFromThread(const char* name, const char* text)
{
  inbox.QueueChatLine(name, text);
}

void NetworkControl::QueueSoundFromThread(_MpSystemSoundType sound)
{
  if (sleep.IsAsleepFlag())
    return;
  inbox.QueueSound(int(sound));
}

void NetworkControl::ConnectionCompleteFromThread()
{
  inbox.SetConnectionState(SessionInbox::CONNECTION_COMPLETE);
  NetworkControlLogOwn(log.own, "NC> Connection Complete.");
}

void NetworkControl::ThreadStateChanged()
{
  if (worker.Exists() && worker.GetState() == NCT_STATE_LOGIN_FAILED)
  {
    MpSystem* client = worker.GetMpSystem();
    inbox.RecordLoginFailure(client ? client->feed.UiGetLastError() : std::string());
  }
  worker.MarkStateChanged();
}

void NetworkControl::PlaySounds(const std::deque<int>& sounds)
{
  for (int sound : sounds)
    if (playSoundCB)
      playSoundCB(static_cast<_MpSystemSoundType>(sound), playSoundCBData);
}

// ================================================================================================
// 5. Requests, screens and chat
// ================================================================================================

void NetworkControl::RequestLogin()
{
  inbox.SetConnectionState(SessionInbox::CONNECTION_NONE);
  news.NewLogin();
  login.Request();
}

void NetworkControl::LobbyServerLost(bool hosted)
{
  NetworkControlLogOwn(log.own, "NC> The lobby server was lost: logging in again in %.0f s, then less often (at most "
                       "every %.0f s)%s.", login.LoginAgainDelay(0), SessionLogin::kLoginAgainMostDelay,
                       hosted ? "; the hosted game is made again then" : "");
  if (prompts->InterfaceOn() && OnLobbyScreen())
    LeaveLobbyScreen(1);
  prompts->LobbyServerLost();
  login.ServerLost(hosted);
}

void NetworkControl::TellListedAgain()
{
  NetworkGameAgain game = NetworkGameAgain::None;
  if (login.TakeListedAgain(EngMainGetTime(), &game) && prompts->InterfaceOn())
    prompts->LoggedInAgain(game);
}

void NetworkControl::RequestLogout()
{
  ports.StopForLogout();
  login.RequestLogout();
  inbox.SetConnectionState(SessionInbox::CONNECTION_NONE);
}

void NetworkControl::UpdateInterface()
{
  if (!views.Get())
    return;
  views.ApplySettings();
  if (worker.Exists())
    UpdateThreadsDetails();
  views.RefreshOverlay();
}

void NetworkControl::OnlineOptionsDone()
{
  if (callbacks.onlineOptionsDone)
    callbacks.onlineOptionsDone(callbacks.data);
  else
    DebugErrorCode(ENG_FN, NSTP);
}

char NetworkControl::CanUserLogin()
{
  // Logging in again after the server was lost does not wait for the player: a popup left open (the
  // news of the loss itself) or any screen.
  if (login.IsLoggingInAgain())
    return 1;
  if (!callbacks.canUseLoginNow)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return 1;
  }
  return callbacks.canUseLoginNow(callbacks.data);
}

void NetworkControl::GotoOptionsScreenCB()
{
  inbox.SetPendingScreen(SessionInbox::PENDING_SCREEN_OPTIONS);
}

void NetworkControl::GotoListScreen()
{
  if (OnLobbyScreen())
    return;
  views.RemoveLobbyWindows();
  if (!prompts->PopupShown() && callbacks.goToScreen)
    callbacks.goToScreen(1, 0, callbacks.data);
  UpdateInLobbyScreenFlag();
}

void NetworkControl::GotoOptionsScreen()
{
  if (prompts->PopupShown())
    return;
  views.RemoveLobbyWindows();
  if (callbacks.goToScreen)
    callbacks.goToScreen(0, 1, callbacks.data);
  UpdateInLobbyScreenFlag();
}

void NetworkControl::StartingCB(NetworkLobbyScreen* lobbyScreen)
{
  DebugAssert(lobbyScreen != nullptr, ENG_FN, "No cc");
  views.Attach(lobbyScreen);
  // A lobby screen made anew while logged in (back from the main menu): its tables are filled from the
  // lists as they stand, which may change no more by themselves (a game listed before the player came).
  if (worker.IsLoggedIn())
    worker.Post([](MpSystem* lobby) {
      lobby->feed.FlagPlayersListChanged();
      lobby->feed.FlagGamesListChanged();
    });
  UpdateInterface();
  RefreshAndRequestLogin();
  SetLobbyTitle();
  views.SetChatButtons(views.Screen());
  UpdateInLobbyScreenFlag();
}

void NetworkControl::RefreshAndRequestLogin()
{
  UpdateInterface();
  RequestLogin();
}

void NetworkControl::SetLobbyTitle()
{
  NetworkLobbyScreen* screen = views.Screen();
  if (!screen)
    return;
  const int type = mp ? mp->GetGameType() : -1;
  const bool competitive = MpSystemIsCompetitiveModeOn();
  char title[128];
  if (!mp)
    MpSystemCopyText(title, sizeof(title), "Lobby");
  else if (type == 2)
    MpSystemCopyText(title, sizeof(title), competitive ? "Competitive Games Lobby" : "Network Games Lobby");
  else if (type == 3)
    MpSystemCopyText(title, sizeof(title), competitive ? "Casual Games Lobby" : "Network Games Lobby");
  else if (type == 10)
  {
    MpSystem* client = worker.GetMpSystem();
    _MpSystemUserInfo* info = client ? client->GetUserInfo(false) : nullptr;
    if (info && info->setup)
      std::snprintf(title, sizeof(title), "Lobby for \"%s\"", info->roomName);
    else
      MpSystemCopyText(title, sizeof(title), "Private Lobby");
  }
  else if (type == 11)
    MpSystemCopyText(title, sizeof(title), "Local Network Games Lobby");
  else
    MpSystemCopyText(title, sizeof(title), "Online Lobby");
  screen->SetTitle(title);
}

void NetworkControl::UpdateInLobbyScreenFlag()
{
  MpSystem* client = worker.GetMpSystem();
  if (!client)
    return;
  const bool on = prompts->InterfaceOn() && OnLobbyScreen();
  // The lobby client belongs to the worker: SetInLobbyScreen (which may send the player's details)
  // runs on its next tick.
  const uint8_t value = on ? 1 : 0;
  if (client->IsInLobbyScreen() != value)
    worker.Post([value](MpSystem* lobby) { lobby->SetInLobbyScreen(value); });
}

void NetworkControl::LeaveLobbyScreen(char stayLoggedIn)
{
  if (!stayLoggedIn)
  {
    inbox.SetConnectionState(SessionInbox::CONNECTION_NONE);
    login.RequestLogoutOnly();
  }
  views.RemoveLobbyWindows();
  if (OnAnyLobbyScreen())
    game->GotoScreen(game->StartScreenId());
  else
    game->GoBackScreen();
  UpdateInLobbyScreenFlag();
}

void NetworkControl::BackCB()
{
  if (sleep.IsAsleepFlag())
  {
    DebugError(ENG_FN, "Should not be called while asleep");
    return;
  }
  prompts->ClosePopup();
  LeaveLobbyScreen(1);
}

void NetworkControl::UserLoggedInOrOut(char loggedOut)
{
  if (prompts->PopupShown())
    return;
  if (game->ScreensOn() && OnLobbyScreen() && loggedOut)
  {
    views.RemoveLobbyWindows();
    game->GotoScreen(startScreenId);
  }
  UpdateInLobbyScreenFlag();
}

void NetworkControl::SendChatText_Static(const char* name, const char* text, void* data)
{
  static_cast<NetworkControl*>(data)->SendChatText(name, text);
}

void NetworkControl::SendChatText(const char*, const char* text)
{
  MpSystem* client = worker.GetMpSystem();
  if (!client || !text)
    return;
  std::string line(text);
  worker.Post([line](MpSystem* lobby) {
    if (lobby->IsServerSessionOk())
      lobby->chat.SendChatText(line.c_str());
  });
}

void NetworkControl::Render()
{
  if (sleep.IsAsleepFlag())
  {
    DebugError(ENG_FN, "Should not be called while asleep");
    return;
  }
  views.Render();
}

char NetworkControl::ProcessInput(unsigned kind, float a, float b)
{
  if (sleep.IsAsleepFlag())
  {
    DebugError(ENG_FN, "Should not be called while asleep");
    return 0;
  }
  return views.ProcessInput(kind, a, b);
}

char NetworkControl::ProcessControllerInput(EngControllersAction* action)
{
  if (sleep.IsAsleepFlag())
  {
    DebugError(ENG_FN, "Should not be called while asleep");
    return 0;
  }
  return views.ProcessControllerInput(action);
}

std::string NetworkControl::LeaveForHelpPage()
{
  RequestLogout();
  LeaveLobbyScreen(1);
  const std::string url = reports.HelpPageUrl();
  DebugRaw("%s", url.c_str());
  return url;
}
