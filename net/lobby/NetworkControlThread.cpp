// NetworkControlThread.cpp - the lobby's worker thread.
//
// Sections
//   1. Construction and the engine thread's callbacks
//   2. State, login and logout
//   3. Lobby client callbacks
#include "NetworkControlThread.h"

#include "EngDebug.h"
#include "EngMain.h"
#include "MpSystem.h"

#include <cstdio>

namespace
{
const char* const kStateNames[] = {"LOGGED OUT", "NEED LOGIN", "LOGGED IN", "LOGIN FAILED", "AWAIT EXIT"};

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
      verbose(verboseSwitch)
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
  MpSystemClock clock;
  clock.now = [this, base] { return base.now() + (stopping.load() ? 86400.0 + skipped.load() : 0.0); };
  clock.sleepMs = [this, base](unsigned ms) {
    if (stopping.load())
      skipped = skipped.load() + ms / 1000.0;  // this thread's own clock: no other writer
    else
      base.sleepMs(ms);
  };
  lobbyClient->SetClock(clock);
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
  // Logged out by the server and the client's own attempt to log in again failed (it told the player
  // through its logged-in-or-out callback): this thread's lobby session is over.
  if (state.load() == NCT_STATE_LOGGED_IN && lobbyClient->UiGetLoginStatus() == MPS_LOGIN_STATUS_OUT)
  {
    if (verbose)
      DebugInfo("NCT> Logged out by the server.");
    loggedOutByServer = true;
    SetState(NCT_STATE_LOGGED_OUT);
    return true;
  }

  // The automatic login. The player's auto_login and whether the game allows a login now are read on
  // the main thread and published to the control; this thread never looks at the player or screens.
  const double due = loginTime.load();
  if (due > 0 && EngMainGetTime() >= due && control->AutoLoginWantedForThread() && !lobbyClient->IsLoggedIn())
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
    }
    else if (lobbyClient->ControlLoginUser(true))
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
  control->ThreadStateChanged();
}

bool NetworkControlThread::SetupMpSystem()
{
  _MpSystemUserInfo* info = userInfo.get();
  // Only before a login is asked for, when a tick holds the client for a few statements at most.
  std::lock_guard<std::mutex> hold(clientLock);
  if (!lobbyClient->ControlSetup(info))
  {
    DebugError(ENG_FN, "MpSystemControlSetup() failed");
    return false;
  }
  if (verbose)
    DebugInfo("NCT> Setup MPS");
  return true;
}

bool NetworkControlThread::RequestLogin()
{
  if (!control->LoginAllowedForThread())
    return false;
  loggedOutByServer = false;
  SetState(NCT_STATE_NEED_LOGIN);
  return true;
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
    lobbyClient->Logout();
  }
  SetState(NCT_STATE_LOGGED_OUT);
}

void NetworkControlThread::StopProcessing()
{
  processing = 0;
  stopping = true;
  // Waits for a tick in progress: once the lock is ours, no tick will touch the client again.
  std::lock_guard<std::mutex> hold(clientLock);
}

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
  Self(data, ENG_FN)->control->UserLoggedInOrOutFromThread(loggedOut);
}

void NetworkControlThread::GotoListScreenCB_Static(void* data) { Self(data, ENG_FN)->control->GotoListScreenFromThread(); }

void NetworkControlThread::IncomingChatTextCB_Static(const char* name, const char* text, void* data)
{
  Self(data, ENG_FN)->control->IncomingChatTextFromThread(name, text);
}

void NetworkControlThread::PlaySoundCB_Static(_MpSystemSoundType sound, void* data)
{
  Self(data, ENG_FN)->control->QueueSoundFromThread(sound);
}

void NetworkControlThread::WakeUpIfAsleepCB_Static(void* data) { Self(data, ENG_FN)->control->WakeUpIfAsleepFromThread(); }

_MpSystemConnectedGame* NetworkControlThread::GetConnectedGameForStartingCB_Static(char get, char release, char clear,
                                                                                   void* data)
{
  return Self(data, ENG_FN)->control->GetConnectedGameForStartingFromThread(get, release, clear);
}

void NetworkControlThread::ConnectionCompleteCB_Static(void* data)
{
  Self(data, ENG_FN)->control->ConnectionCompleteFromThread();
}
