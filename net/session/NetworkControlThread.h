// NetworkControlThread.h - the lobby's worker thread: owns the lobby client (MpSystem), runs its
// blocking login and then ticks it every 10 ms (50 ms while the game sleeps), so that the main thread
// never waits for the lobby server.
//
// It talks to the main thread in two ways only: its state (read by the main thread; every change sets
// the network control's changed flag last) and the seven lobby client callbacks, forwarded to the
// network control's "FromThread" operations, which only record the event.
//
// One thread uses the lobby client at a time. The tick holds the client lock around every use of it,
// a login's waits included. The main thread ends a session without taking that lock: Retire cuts the
// thread off from the control and hands it to a finisher of its own, which takes the lock once the
// login's wait has seen the stop, logs the client out and deletes everything. StopProcessing (which
// takes the lock) is only for the hand-over of a started game, when no login runs.
#pragma once

#include "EngThread.h"
#include "MpSystem.h"
#include "NetworkControl.h"

#include <atomic>
#include <functional>
#include <vector>
#include <memory>
#include <string>
#include <mutex>

struct _MpSystemUserInfo;

class NetworkControlThread : public EngThread
{
public:
  // name: the thread's name; gameName: the lobby client's name is "<gameName>:NCT". The engine flag
  // of the original constructor has no meaning here. The lobby client reads clock (the steady clock
  // in the game), moved a day on once the owner stops the thread.
  NetworkControlThread(NetworkControl* control, const char* name, const char* gameName, char oldNetworkSystemFlag,
                       char verbose, char engineVerbosity, char lobbyClientVerbosity, char lobbyLog, char peerSwitch,
                       const MpSystemClock& clock);
  // Ends the engine thread, then deletes the lobby client.
  ~NetworkControlThread() override;

  bool InitCB() override;
  bool TickCB() override;
  void ExitCB(char destroyedByOwner) override;

  // Either thread: logs the change, stores it and tells the network control (last).
  void SetState(int state);
  _NetworkControlThreadState GetState() const { return static_cast<_NetworkControlThreadState>(state.load()); }
  // Main thread, before the first login request: attaches userInfo to the lobby client.
  bool SetupMpSystem();
  // Main thread, once logged in: the server address the login settled on goes to the player's record.
  void StoreServerAddressInPlayer();
  // Main thread, before a login is asked for: the login first fetches the lobby ticket with this when
  // the record holds none (the web service may take seconds: never on the main thread). Null: none.
  void SetTicketFetch(std::function<std::string()> fetch);
  // The game may log in now (NetworkControl::CanUserLogin): state NEED LOGIN and true; else false.
  bool RequestLogin();
  // The automatic login, one second from now (if the player's auto_login is still set then).
  void StartLoginShortly();
  // Main thread, after StopProcessing or after the engine thread ended: the lobby client logs out;
  // the state becomes LOGGED OUT (notified).
  void Logout();
  // Main thread: no tick touches the lobby client once this returns. Waits for a tick in progress: only
  // for a hand-over, once the login is over (a tick is then a few statements).
  void StopProcessing();
  // Main thread: no forward reaches the control from now on (waits for one in progress: a few
  // statements). The owner detaches the thread before it lets go of it.
  void Detach();
  // Main thread, to end the session's worker without waiting on it: the control hears nothing more from
  // the thread, the lobby client's waits end at their next look at the clock, and on a thread of its own
  // the worker is stopped, the client logged out when asked (the server and the peer told goodbye) and
  // everything deleted.
  static void Retire(std::unique_ptr<NetworkControlThread> thread, bool logout);
  // Waits up to seconds for the retired threads to be finished; true when none is left.
  static bool FinishRetired(double seconds);
  // The retired threads still at work.
  static int RetiredCount();
  // On the finisher: stops the thread, logs its client out when asked and deletes it.
  static void Finish(NetworkControlThread* thread, bool logout);
  bool IsLoggedIn();
  // The server logged the player out or was lost: the session ended without being asked to. Cleared
  // by the next login request.
  bool WasLoggedOutByServer() const { return loggedOutByServer.load(); }
  // With the above: the player hosted an open lobby game then.
  bool WasHostingWhenLost() const { return loggedOutByServer.load() && hostedWhenLost.load(); }
  MpSystem* GetMpSystem() { return lobbyClient.get(); }
  // Main thread: work on the lobby client that must run on this thread (its sends), done at the start
  // of the next tick in order; dropped once processing stopped.
  void Post(std::function<void(MpSystem*)> work);
  // The login details; written by the main thread only while no login runs.
  _MpSystemUserInfo& GetUserInfo() { return *userInfo; }

  static void UserLoggedInOrOutCB_Static(char loggedOut, void* data);
  static void GotoListScreenCB_Static(void* data);
  static void IncomingChatTextCB_Static(const char* name, const char* text, void* data);
  static void PlaySoundCB_Static(_MpSystemSoundType sound, void* data);
  static void WakeUpIfAsleepCB_Static(void* data);
  static _MpSystemConnectedGame* GetConnectedGameForStartingCB_Static(char get, char release, char clear, void* data);
  static void ConnectionCompleteCB_Static(void* data);

private:
  // Calls work on the control unless the owner let go of this thread; otherwise gives none.
  template <class T, class F>
  T Forward(T none, F work)
  {
    std::lock_guard<std::recursive_mutex> hold(forwardLock);
    return control ? work(control) : none;
  }

  // Main thread: the stop's time is kept and the client's clock runs a day ahead of it from now on.
  void MarkStopping();

  NetworkControl* control;  // under forwardLock; null once retired
  std::recursive_mutex forwardLock;  // held only around one forward to the control (it records the event)
  std::unique_ptr<MpSystem> lobbyClient;
  std::unique_ptr<_MpSystemUserInfo> userInfo;
  std::atomic<char> processing{0};
  MpSystemClock baseClock;            // the owner's clock; read by the client until the stop
  std::atomic<bool> stopping{false};  // the owner stopped processing: the client's waits end
  std::atomic<double> stoppedAt{0.0};  // the owner's clock at the stop
  std::atomic<double> skipped{0.0};   // seconds the client slept after stopping (not waited)
  std::atomic<int> state{NCT_STATE_LOGGED_OUT};
  std::atomic<double> loginTime{0.0};
  std::atomic<bool> loggedOutByServer{false};
  std::atomic<bool> hostedWhenLost{false};
  char verbose;
  double nextTickLog = 0.0;
  std::mutex clientLock;  // held by the tick around every use of the lobby client
  std::mutex postLock;
  char serverAddress[16] = {};               // the login's copy of the player's server address
  char* playerServerAddress = nullptr;       // the player's (16 chars); main thread only
  std::vector<std::function<void(MpSystem*)>> posted;  // under postLock
  std::mutex ticketLock;  // held only to set or take the fetch, never while it runs
  std::function<std::string()> ticketFetch;  // under ticketLock
  // The login's ticket, fetched on this thread when the record holds none: true when it was asked for
  // and none came.
  bool FetchTicketIfNeeded();
};
