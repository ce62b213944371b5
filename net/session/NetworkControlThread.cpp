// NetworkControlThread.cpp - the lobby's worker thread.
//
// Sections
//   1. Construction and the engine thread's callbacks
//   2. State, login and logout
//   3. Lobby client callbacks
#include "NetworkControlThread.h"

#include "AccountWeb.h"
#include "EngDebug.h"
#include "EngJobQueue.h"
#include "EngMain.h"
#include "MpSystem.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
const char* const kStateNames[] = {"LOGGED OUT", "NEED LOGIN", "LOGGED IN", "LOGIN FAILED", "AWAIT EXIT"};

// Threads the owner let go of, finished (stopped, logged out, deleted) in order on a thread of their
// own, started with the first worker. At the program's end they get two seconds.
EngJobQueue& Retired()
{
  static EngJobQueue retired(2.0);
  return retired;
}

NetworkControlThread* Self(void* data, const char* fn)
{
  DebugAssert(data != nullptr, fn, "No user data");
  return static_cast<NetworkControlThread*>(data);
}
}  // namespace

// ================================================================================================
// 1. Construction and the engine thread's callbacks
// ================================================================================================

NetworkControlThread::NetworkControlThread(NetworkControl* owner, const char* name, const char* gameName,
                                           char oldNetworkSystemFlag, char verboseSwitch, char engineVerbosity,
                                           char lobbyClientVerbosity, char lobbyLog, char peerSwitch,
                                           const MpSystemClock& base)
    : EngThread(name, engineVerbosity), control(owner), userInfo(std::make_unique<_MpSystemUserInfo>()),
      baseClock(base), verbose(verboseSwitch)
{
  DebugAssert(control != nullptr, ENG_FN, "No nc");
  char clientName[32];
  std::snprintf(clientName, sizeof(clientName), "%s:NCT", gameName ? gameName : "");
  lobbyClient = std::make_unique<MpSystem>(clientName, oldNetworkSystemFlag, lobbyClientVerbosity, lobbyLog, peerSwitch);
  MpSystemCallbacks callbacks;
  callbacks.loggedInOrOut = &UserLoggedInOrOutCB_Static;
  callbacks.loggedInOrOutData = this;
  callbacks.goToListScreen = &GotoListScreenCB_Static;
  callbacks.goToListScreenData = this;
  callbacks.incomingChat = &IncomingChatTextCB_Static;
  callbacks.incomingChatData = this;
  callbacks.playSound = &PlaySoundCB_Static;
  callbacks.playSoundData = this;
  callbacks.wakeUp = &WakeUpIfAsleepCB_Static;
  callbacks.wakeUpData = this;
  callbacks.getConnectedGame = &GetConnectedGameForStartingCB_Static;
  callbacks.getConnectedGameData = this;
  callbacks.connectionComplete = &ConnectionCompleteCB_Static;
  callbacks.connectionCompleteData = this;
  lobbyClient->SetCallbacks(callbacks);

  // The client's waits (a login waits tens of seconds for the server) read this clock. Once the owner
  // stops the thread, its time runs a day ahead and a sleep only moves it on: a wait in progress ends
  // at its next look at the clock and a new one after its own steps, so destroying the thread never
  // holds the main thread for a login.
  // Once stopped the owner's clock is not read again: the thread may outlive whoever gave it.
  MpSystemClock clock;
  clock.now = [this, base] { return stopping.load() ? stoppedAt.load() + 86400.0 + skipped.load() : base.now(); };
  clock.sleepMs = [this, base](unsigned ms) {
    if (stopping.load())
      skipped = skipped.load() + ms / 1000.0;  // this thread's own clock: no other writer
    else
      base.sleepMs(ms);
  };
  clock.stopped = [this] { return stopping.load(); };
  lobbyClient->SetClock(clock);
  Retired().Start();
}

NetworkControlThread::~NetworkControlThread()
{
  // The engine thread must be gone before the client it ticks.
  Destroy(1);
  lobbyClient.reset();
}

bool NetworkControlThread::InitCB()
{
  if (verbose)
    DebugInfo("NCT> Init");
  processing = 1;
  return true;
}

bool NetworkControlThread::TickCB()
{
  std::unique_lock<std::mutex> hold(clientLock);
  if (processing.load() != 1 || IsDestroying())
  {
    if (verbose)
      DebugNote(2, "NCT> Not processing tick [%d].", int(processing.load()));
    return true;
  }
  if (verbose >= 2)
    DebugInfoTimed(&nextTickLog, 5.0, "NCT> [%d] Tick", state.load());
  std::vector<std::function<void(MpSystem*)>> work;
  {
    std::lock_guard<std::mutex> take(postLock);
    work.swap(posted);
  }
  for (auto& item : work)
    item(lobbyClient.get());
  lobbyClient->Tick();
  if (state.load() == NCT_STATE_AWAIT_EXIT)
    return true;
  // The server was lost (its logout, its connection closed or lost, its silence: the client told
  // through its logged-in-or-out callback): this thread's lobby session is over, and the control logs
  // in again.
  if (state.load() == NCT_STATE_LOGGED_IN && lobbyClient->UiGetLoginStatus() == MPS_LOGIN_STATUS_OUT)
  {
    if (verbose)
      DebugInfo("NCT> Logged out by the server.");
    hostedWhenLost = lobbyClient->login.WasHostingWhenLost();
    loggedOutByServer = true;  // after the above: a reader that sees it sees what was hosted
    SetState(NCT_STATE_LOGGED_OUT);
    return true;
  }

  // The automatic login. The player's auto_login and whether the game allows a login now are read on
  // the main thread and published to the control; this thread never looks at the player or screens.
  const double due = loginTime.load();
  if (due > 0 && EngMainGetTime() >= due && Forward(false, [](NetworkControl* c) { return c->login.AutoLoginWanted(); }) &&
      !lobbyClient->IsLoggedIn())
  {
    if (!RequestLogin())
      StartLoginShortly();
    else
      loginTime = 0.0;
    return true;
  }

  if (state.load() == NCT_STATE_NEED_LOGIN)
  {
    if (lobbyClient->IsLoggedIn())
    {
      if (verbose)
        DebugInfo("NCT> User logged in so do not need to.");
      SetState(NCT_STATE_LOGGED_IN);
      return true;
    }
    // A ticket that could not come because of the Server address: the login stops with what to enter
    // (the lobby would only refuse a player without one as not signed in).
    const std::string addressProblem = FetchTicketIfNeeded() ? Account_ServerAddressProblem() : std::string();
    if (!addressProblem.empty())
    {
      DebugError(ENG_FN, "No lobby login: %s", addressProblem.c_str());
      lobbyClient->feed.SetLastError(addressProblem.c_str());
      SetState(NCT_STATE_LOGIN_FAILED);
      lobbyClient->Exit(false);
      return false;
    }
    if (lobbyClient->login.ControlLoginUser(true))
      SetState(NCT_STATE_LOGGED_IN);
    else
    {
      SetState(NCT_STATE_LOGIN_FAILED);
      lobbyClient->Exit(false);
      return false;  // ends the thread; the network control shows the failure and tidies up
    }
  }
  return true;
}

void NetworkControlThread::ExitCB(char destroyedByOwner)
{
  if (verbose)
    DebugInfo("NCT> Exit(%d)", int(destroyedByOwner));
}

// ================================================================================================
// 2. State, login and logout
// ================================================================================================

void NetworkControlThread::SetState(int newState)
{
  if (newState < NCT_STATE_LOGGED_OUT || newState > NCT_STATE_AWAIT_EXIT)
    DebugError(ENG_FN, "Unknown state: %d", newState);
  else if (verbose)
    DebugInfo("NCT> State: %s", kStateNames[newState]);
  state = newState;
  Forward(0, [](NetworkControl* c) {
    c->ThreadStateChanged();
    return 0;
  });
}

bool NetworkControlThread::SetupMpSystem()
{
  _MpSystemUserInfo* info = userInfo.get();
  // Only before a login is asked for, when a tick holds the client for a few statements at most.
  std::lock_guard<std::mutex> hold(clientLock);
  // The login works on this thread's own copy of the player's server address: a retired thread may
  // still be in a login when the player's record is gone. A changed address goes back to the player on
  // the main thread (StoreServerAddressInPlayer).
  if (info->serverIp && info->serverIp != serverAddress)
  {
    playerServerAddress = info->serverIp;
    std::snprintf(serverAddress, sizeof(serverAddress), "%s", playerServerAddress);
    info->serverIp = serverAddress;
  }
  if (!lobbyClient->ControlSetup(info))
  {
    DebugError(ENG_FN, "MpSystemControlSetup() failed");
    return false;
  }
  if (verbose)
    DebugInfo("NCT> Setup MPS");
  return true;
}

void NetworkControlThread::StoreServerAddressInPlayer()
{
  if (playerServerAddress && std::strcmp(playerServerAddress, serverAddress) != 0)
    std::snprintf(playerServerAddress, sizeof(serverAddress), "%s", serverAddress);
}

bool NetworkControlThread::RequestLogin()
{
  if (!Forward(false, [](NetworkControl* c) { return c->login.LoginAllowed(); }))
    return false;
  loggedOutByServer = false;
  hostedWhenLost = false;
  SetState(NCT_STATE_NEED_LOGIN);
  return true;
}

void NetworkControlThread::SetTicketFetch(std::function<std::string()> fetch)
{
  std::lock_guard<std::mutex> hold(ticketLock);
  ticketFetch = std::move(fetch);
}

bool NetworkControlThread::FetchTicketIfNeeded()
{
  std::function<std::string()> fetch;
  {
    std::lock_guard<std::mutex> hold(ticketLock);
    fetch.swap(ticketFetch);
  }
  if (!fetch || userInfo->ticket[0])
    return false;
  // The record is the client's once attached: only this thread writes it now.
  if (verbose)
    DebugInfo("NCT> Fetching a fresh lobby ticket.");
  const std::string ticket = fetch();
  std::snprintf(userInfo->ticket, sizeof(userInfo->ticket), "%s", ticket.c_str());
  if (verbose)
    DebugInfo("NCT> %s", ticket.empty() ? "No lobby ticket came." : "A fresh lobby ticket came.");
  return ticket.empty();
}

void NetworkControlThread::StartLoginShortly()
{
  loginTime = EngMainGetTime() + 1.0;
  if (verbose)
    DebugInfo("NCT> Starting login shortly...");
}

void NetworkControlThread::Logout()
{
  const int now = state.load();
  if (now == NCT_STATE_NEED_LOGIN || now == NCT_STATE_LOGIN_FAILED)
    state = NCT_STATE_LOGGED_OUT;  // without notification
  {
    std::lock_guard<std::mutex> hold(clientLock);
    if (verbose && !lobbyClient->IsLoggedIn())
      DebugInfo("NCT> Logout: User not logged in.");
    lobbyClient->login.Logout();
  }
  SetState(NCT_STATE_LOGGED_OUT);
}

void NetworkControlThread::StopProcessing()
{
  processing = 0;
  MarkStopping();
  // Waits for a tick in progress: once the lock is ours, no tick will touch the client again.
  std::lock_guard<std::mutex> hold(clientLock);
}

void NetworkControlThread::MarkStopping()
{
  if (stopping.load())
    return;
  stoppedAt = baseClock.now();  // before the flag: a reader that sees the flag sees the time
  stopping = true;
}

void NetworkControlThread::Retire(std::unique_ptr<NetworkControlThread> thread, bool logout)
{
  if (!thread)
    return;
  // Without waiting: the client's waits end at their next look at the clock, and the control hears
  // nothing more from this thread (a forward in progress is a few statements).
  thread->processing = 0;
  thread->MarkStopping();
  thread->Detach();
  NetworkControlThread* raw = thread.release();
  Retired().Run([raw, logout] { Finish(raw, logout); });
}

void NetworkControlThread::Detach()
{
  std::lock_guard<std::recursive_mutex> hold(forwardLock);
  control = nullptr;
}

void NetworkControlThread::Finish(NetworkControlThread* thread, bool logout)
{
  thread->StopProcessing();
  if (logout)
    thread->Logout();
  delete thread;
}

bool NetworkControlThread::FinishRetired(double seconds) { return Retired().WaitIdle(seconds); }

int NetworkControlThread::RetiredCount() { return Retired().Count(); }

void NetworkControlThread::Post(std::function<void(MpSystem*)> work)
{
  std::lock_guard<std::mutex> hold(postLock);
  posted.push_back(std::move(work));
}

// Read from the main thread: the login status is the one value of the client published for it.
bool NetworkControlThread::IsLoggedIn() { return lobbyClient && lobbyClient->UiGetLoginStatus() >= MPS_LOGIN_STATUS_IN; }

// ================================================================================================
// 3. Lobby client callbacks (on this thread; each forwards to the network control)
// ================================================================================================

void NetworkControlThread::UserLoggedInOrOutCB_Static(char loggedOut, void* data)
{
  Self(data, ENG_FN)->Forward(0, [loggedOut](NetworkControl* c) {
    c->UserLoggedInOrOutFromThread(loggedOut);
    return 0;
  });
}

void NetworkControlThread::GotoListScreenCB_Static(void* data)
{
  Self(data, ENG_FN)->Forward(0, [](NetworkControl* c) {
    c->GotoListScreenFromThread();
    return 0;
  });
}

void NetworkControlThread::IncomingChatTextCB_Static(const char* name, const char* text, void* data)
{
  Self(data, ENG_FN)->Forward(0, [name, text](NetworkControl* c) {
    c->IncomingChatTextFromThread(name, text);
    return 0;
  });
}

void NetworkControlThread::PlaySoundCB_Static(_MpSystemSoundType sound, void* data)
{
  Self(data, ENG_FN)->Forward(0, [sound](NetworkControl* c) {
    c->QueueSoundFromThread(sound);
    return 0;
  });
}

void NetworkControlThread::WakeUpIfAsleepCB_Static(void* data)
{
  Self(data, ENG_FN)->Forward(0, [](NetworkControl* c) {
    c->sleep.RequestWakeUp(0);
    return 0;
  });
}

_MpSystemConnectedGame* NetworkControlThread::GetConnectedGameForStartingCB_Static(char get, char release, char clear,
                                                                                   void* data)
{
  return Self(data, ENG_FN)->Forward(static_cast<_MpSystemConnectedGame*>(nullptr), [=](NetworkControl* c) {
    return c->handOver.ConnectedGameForStarting(get, release, clear);
  });
}

void NetworkControlThread::ConnectionCompleteCB_Static(void* data)
{
  Self(data, ENG_FN)->Forward(0, [](NetworkControl* c) {
    c->ConnectionCompleteFromThread();
    return 0;
  });
}
