// SessionWorker.h - the life of a session's worker thread (NetworkControlThread) as the network control
// holds it: starting it, the flag its state changes set, its health, and its retirement.
//
// Main thread, except MarkStateChanged and the reads the worker's own callbacks make (GetMpSystem,
// GetState), which NetworkControl::ThreadStateChanged does on the worker. Retiring never waits: the
// thread is handed to a finisher of its own (NetworkControlThread::Retire).
#pragma once

#include "NetworkControlSeams.h"

#include <atomic>
#include <functional>
#include <memory>

class NetworkControlThread;
struct MpSystemClock;

class SessionWorker
{
public:
  // control: the owner the thread's callbacks reach (until it is retired).
  SessionWorker(NetworkControl* control, NetworkControlHost* game, char oldNetworkSystemFlag,
                const NetworkControlLogSwitches& log);
  ~SessionWorker();
  SessionWorker(const SessionWorker&) = delete;
  SessionWorker& operator=(const SessionWorker&) = delete;

  // ---- The thread --------------------------------------------------------------------------------
  NetworkControlThread* Thread() { return thread.get(); }
  bool Exists() const { return thread != nullptr; }
  // The owner's record that a thread was made (kept beside the thread itself, checked against it).
  char IsCreated() const { return created; }
  // Makes and starts the thread ("<game>:NCT:<caller>"), ticking every 10 ms; false (logged) when it
  // could not start, and then no thread is left.
  bool Start(const char* caller);
  // Hands the thread to its finisher without waiting; with logout the lobby client logs out there.
  // The state-changed flag is cleared.
  void Retire(bool logout);
  // Before the session ends: the record and the thread must agree (else "Internal Error<what> (n)"
  // is logged); the record then follows the thread. True when there is a thread to retire.
  bool AgreesBeforeEnd(const char* what);
  // The frame's look at the thread: a thread that stopped by itself while logged in is logged out.
  void CheckHealth(char logOwn);

  // ---- The flag its state changes set -------------------------------------------------------------
  // Worker: set last by every change of the thread's state.
  void MarkStateChanged() { stateChanged.store(1, std::memory_order_release); }
  // Main: cleared before the state is read (a change made from then on sets it again).
  bool TakeStateChanged();
  // Main: the change is acted on next frame.
  void KeepStateChanged() { stateChanged.store(1, std::memory_order_release); }

  // ---- The lobby client and the thread's details -----------------------------------------------------
  MpSystem* GetMpSystem();
  // Work on the lobby client, done at the start of the worker's next tick (dropped without a thread).
  void Post(std::function<void(MpSystem*)> work);
  char IsLoggedIn();
  _NetworkControlThreadState GetState();
  // Seconds between the worker's ticks (0 without a thread).
  double GetTickInterval() const;
  void SetTickInterval(double seconds);
  // The clock of the lobby clients of threads started from now on; the machine's steady clock by default.
  void SetLobbyClientClock(const MpSystemClock& clock);

private:
  NetworkControl* control;
  NetworkControlHost* game;
  char oldNetworkSystemFlag;
  NetworkControlLogSwitches log;
  std::unique_ptr<NetworkControlThread> thread;
  char created = 0;
  std::atomic<char> stateChanged{0};
  std::unique_ptr<MpSystemClock> lobbyClientClock;  // null: the steady clock
};
