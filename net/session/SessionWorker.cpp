// SessionWorker.cpp - the life of a session's worker thread.
#include "SessionWorker.h"
#include "NetworkControl.h"

#include "EngDebug.h"
#include "MpSystem.h"
#include "NetworkControlThread.h"

#include <cstdio>

namespace
{
constexpr double kWorkerTickSeconds = 0.01;
constexpr double kWorkerMaxHoldSeconds = 6.0;
}  // namespace

SessionWorker::SessionWorker(NetworkControl* owner, NetworkControlHost* gameHost, char oldNetworkSystem,
                             const NetworkControlLogSwitches& logSwitches)
    : control(owner), game(gameHost), oldNetworkSystemFlag(oldNetworkSystem), log(logSwitches)
{
}

// Defined here, where NetworkControlThread and MpSystemClock are complete types, which the
// unique_ptr members need in order to delete them.
SessionWorker::~SessionWorker() = default;

bool SessionWorker::Start(const char* caller)
{
  // Longer names are cut to 31 characters by snprintf; a missing or empty caller leaves off the
  // last part.
  char name[32];
  if (caller && caller[0])
    std::snprintf(name, sizeof(name), "%s:NCT:%s", game->GameName(), caller);
  else
    std::snprintf(name, sizeof(name), "%s:NCT", game->GameName());
  thread = std::make_unique<NetworkControlThread>(control, name, game->GameName(), oldNetworkSystemFlag, log.thread,
                                                  log.threadEngine, log.lobbyClient, log.lobbyLog, log.peer,
                                                  lobbyClientClock ? *lobbyClientClock : MpSystemRealClock());
  // Set beside the thread and cleared with it on failure, so the two still agree when
  // AgreesBeforeEnd compares them.
  created = 1;
  // Both settings are made before Create, so the thread has them from its first tick.
  thread->SetMaxMutexHoldTime(kWorkerMaxHoldSeconds);
  thread->SetTickInterval(kWorkerTickSeconds);
  if (!thread->Create())
  {
    DebugError(ENG_FN, "Create thread failed (%s)", caller);
    created = 0;
    thread.reset();
    return false;
  }
  return true;
}

void SessionWorker::Retire(bool logout)
{
  created = 0;
  // The worker's forwards read this object (the thread's state): none may run while the thread is
  // taken from it.
  if (thread)
    thread->Detach();
  // The main thread never waits on the worker: a login under way ends at its next look at the clock,
  // and the logout (the server's LOGOUT, the peer's goodbye) runs on the retired thread's finisher.
  NetworkControlThread::Retire(std::move(thread), logout);
  // Cleared after the thread is detached: a change left by the retired thread must not be taken
  // for one of the next thread.
  stateChanged = 0;
}

bool SessionWorker::AgreesBeforeEnd(const char* what)
{
  // A record of 1 without a thread logs the number 1, a thread without the record logs 0.
  if ((created != 0) != (thread != nullptr))
    DebugError(ENG_FN, "Internal Error%s (%d)", what, int(created));
  if (!thread)
    return false;
  created = 1;
  return true;
}

void SessionWorker::CheckHealth(char logOwn)
{
  if (!thread)
    return;
  const int state = thread->GetState();
  // In these two states a thread that is not running yet counts as still starting, so it is noted
  // and not logged out.
  if (!thread->IsRunning() && (state == NCT_STATE_NEED_LOGIN || state == NCT_STATE_LOGGED_IN))
    DebugNote(2, "NC> Thread not initialised yet.");
  else if (!thread->IsThreadRunning() && state != NCT_STATE_LOGGED_OUT && !stateChanged)
  {
    // Reached only when no state change is waiting. With one pending, the main thread deals with
    // that first, since it may already be the logout.
    NetworkControlLogOwn(logOwn, "NC> Thread not running anymore.");
    thread->Logout();
  }
}

bool SessionWorker::TakeStateChanged()
{
  // The acquire pairs with the release in MarkStateChanged, so what the worker wrote before
  // setting the flag is visible once the flag is seen.
  if (!stateChanged.load(std::memory_order_acquire))
    return false;
  stateChanged.store(0, std::memory_order_release);
  return true;
}

MpSystem* SessionWorker::GetMpSystem() { return thread ? thread->GetMpSystem() : nullptr; }

void SessionWorker::Post(std::function<void(MpSystem*)> work)
{
  // An empty function is dropped too, so the worker never has to call one.
  if (thread && work)
    thread->Post(std::move(work));
}

char SessionWorker::IsLoggedIn() { return thread && thread->IsLoggedIn() ? 1 : 0; }

_NetworkControlThreadState SessionWorker::GetState() { return thread ? thread->GetState() : NCT_STATE_LOGGED_OUT; }

double SessionWorker::GetTickInterval() const { return thread ? thread->GetTickInterval() : 0.0; }

void SessionWorker::SetTickInterval(double seconds)
{
  // The interval is not remembered: a thread started later begins again at the 10 ms that Start
  // sets.
  if (thread)
    thread->SetTickInterval(seconds);
}

void SessionWorker::SetLobbyClientClock(const MpSystemClock& clock)
{
  lobbyClientClock = std::make_unique<MpSystemClock>(clock);
}
