// NetworkControlThread.h - the lobby's worker thread: owns the lobby client (MpSystem), runs its
// blocking login and then ticks it every 10 ms (50 ms while the game sleeps), so that the main thread
// never waits for the lobby server.
//
// It talks to the main thread in two ways only: its state (read by the main thread; every change sets
// the network control's changed flag last) and the seven lobby client callbacks, forwarded to the
// network control's "FromThread" operations, which only record the event.
//
// One thread uses the lobby client at a time. The tick holds the client lock around every use of it;
// StopProcessing clears the processing flag and then takes that lock once, so that when it returns no
// tick touches the client any more and the main thread may log it out.
#pragma once

#include "EngThread.h"
#include "NetworkControl.h"

#include <atomic>
#include <functional>
#include <vector>
#include <memory>
#include <mutex>

struct MpSystemClock;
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
  // The game may log in now (NetworkControl::CanUserLogin): state NEED LOGIN and true; else false.
  bool RequestLogin();
  // The automatic login, one second from now (if the player's auto_login is still set then).
  void StartLoginShortly();
  // Main thread, after StopProcessing or after the engine thread ended: the lobby client logs out;
  // the state becomes LOGGED OUT (notified).
  void Logout();
  // Main thread: no tick touches the lobby client once this returns.
  void StopProcessing();
  bool IsLoggedIn();
  // The server logged the player out (or was lost) and the client's own attempt to log in again
  // failed: the session ended without being asked to. Cleared by the next login request.
  bool WasLoggedOutByServer() const { return loggedOutByServer.load(); }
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
  NetworkControl* control;
  std::unique_ptr<MpSystem> lobbyClient;
  std::unique_ptr<_MpSystemUserInfo> userInfo;
  std::atomic<char> processing{0};
  std::atomic<bool> stopping{false};  // the owner stopped processing: the client's waits end
  std::atomic<double> skipped{0.0};   // seconds the client slept after stopping (not waited)
  std::atomic<int> state{NCT_STATE_LOGGED_OUT};
  std::atomic<double> loginTime{0.0};
  std::atomic<bool> loggedOutByServer{false};
  char verbose;
  double nextTickLog = 0.0;
  std::mutex clientLock;  // held by the tick around every use of the lobby client
  std::mutex postLock;
  std::vector<std::function<void(MpSystem*)>> posted;  // under postLock
};
