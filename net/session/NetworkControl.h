// NetworkControl.h - the main-thread half of the lobby: one object per network session (Mp).
//
// The lobby client (MpSystem) lives on a worker thread (NetworkControlThread); this object creates
// and destroys that thread, asks it to log in and out, and receives its events through the
// "FromThread" operations, which only record them. Each main-thread tick then acts on what was
// recorded: port opening before a login, the login itself, failures and the server's notices, the
// thread's state, and the hand-over of a joined lobby game to the pre-game negotiation.
//
// It is the one object the game talks to, and it owns the session's parts, each with its own state and
// reached as a member (control->sleep, control->views, ...): the screens hold the part they use.
//   SessionInbox     what the worker records for the main thread, under one mutex
//   SessionWorker    the worker thread's life: start, state-changed flag, health, retirement
//   SessionLogin     the requests to log in and out (automatic login, logging in again)
//   SessionPorts     the ports a login needs and the router's mapping
//   SessionHandOver  a connected lobby game handed to the pre-game
//   SessionViews     the lobby screen and the lobby's views (overlay and chat panel)
//   SessionNews      the lobby server's news lines and custom message
//   SessionSleep     sleep mode
//   SessionReports   player reports (and the help page's address)
// What spans several parts stays here: the tick's order of steps, acting on the worker's state,
// creating and destroying the thread with its views, and the lobby screen's requests.
// What the session tells the player goes through the game's prompts (NetworkPrompts): the screens
// open the popups.
//
// Threads. Everything here runs on the main thread except the operations that end in "FromThread"
// and ThreadStateChanged, which the worker calls. The main thread never waits on the network: the
// worker publishes into the inbox under a short lock; the main thread's tick only try-locks and retries
// on the next frame. The mutex is held for a few statements at a time by either side, never across a
// network wait. Ending a session never waits either: the worker is retired
// (NetworkControlThread::Retire) and finished on a thread of its own, the port mapping's thread ends on
// the port mapping's background thread, and a peer's goodbye runs on a thread of its own.
//
// The seams (the lobby screen, the lobby views, the game) are in NetworkControlSeams.h.
#pragma once

#include "EngThread.h"
#include "EngTypes.h"
#include "MpSounds.h"
#include "NetworkControlSeams.h"
#include "SessionHandOver.h"
#include "SessionInbox.h"
#include "SessionLogin.h"
#include "SessionNews.h"
#include "SessionPorts.h"
#include "SessionReports.h"
#include "SessionSleep.h"
#include "SessionViews.h"
#include "SessionWorker.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Mp;
class MpSystem;
class NetworkControl;
class NetworkControlThread;
struct EngControllersAction;
struct MpSystemClock;
struct _Dimension;
struct _MpSystemConnectedGame;

class NetworkControl
{
public:
  // GetConnectionState's values (kept by the inbox).
  enum
  {
    CONNECTION_NONE = SessionInbox::CONNECTION_NONE,
    CONNECTION_COMPLETE = SessionInbox::CONNECTION_COMPLETE,  // the worker finished a lobby game connection
    CONNECTION_HANDED_OVER = SessionInbox::CONNECTION_HANDED_OVER,
    CONNECTION_STARTED = SessionInbox::CONNECTION_STARTED,
  };

  // Fatal checks: a game host ("No game_p") and the player's prompts ("No prompts_p"). showNumOnline and
  // autoLogin point into the player's network settings and outlive this object.
  NetworkControl(NetworkControlHost* game, Mp* mp, NetworkPrompts* prompts, const NetworkControlCallbacks& callbacks,
                 EngUInt32 startScreenId, EngUInt32 optionsScreenId, unsigned char* showNumOnlineOption,
                 unsigned char* autoLoginOption, char oldNetworkSystemFlag, EngUInt16 localPort,
                 const char* lobbyImagePath, void (*drawCB)(_Dimension*, const char*, short, void*), void* drawCBData,
                 void (*playSoundCB)(_MpSystemSoundType, void*), void* playSoundCBData,
                 const NetworkControlLogSwitches& logSwitches);
  // Exit.
  ~NetworkControl();
  NetworkControl(const NetworkControl&) = delete;
  NetworkControl& operator=(const NetworkControl&) = delete;

  // ---- Called by the session (main thread) ------------------------------------------------------
  // Once per frame; true when the control consumed the game's tick (asleep).
  char Tick();
  void Exit();
  // Forgets the external ports, so that the next login maps them again.
  void FinalExit();
  void Render();
  char ProcessInput(unsigned kind, float a, float b);
  char ProcessControllerInput(EngControllersAction* action);

  // ---- Requests from screens and the game (main thread) -----------------------------------------
  void RequestLogin();
  void RequestLogout();
  void UpdateInterface();
  void OnlineOptionsDone();
  char CanUserLogin();
  void GotoOptionsScreenCB();
  void GotoListScreen();
  // The lobby screen is entered (its controller attaches itself here; not owned).
  void StartingCB(NetworkLobbyScreen* screen);
  // UpdateInterface, then RequestLogin (entering the lobby screen always asks for a login).
  void RefreshAndRequestLogin();
  void SetLobbyTitle();
  void UpdateInLobbyScreenFlag();
  // Leaves the lobby screen for the start screen (network screens) or the previous screen; without
  // stayLoggedIn a logout is requested too.
  void LeaveLobbyScreen(char stayLoggedIn);
  // The lobby screen's Back button: refused while asleep; closes a popup; leaves, staying logged in.
  void BackCB();
  // The player agreed to go to the network help page: logs out, leaves the lobby screen and answers the
  // page's address.
  std::string LeaveForHelpPage();

  // ---- Called by the worker thread (NetworkControlThread's callbacks; the parts' own too: the sleep's
  // RequestWakeUp, the hand-over's ConnectedGameForStarting, the login's AutoLoginWanted and LoginAllowed)
  void UserLoggedInOrOutFromThread(char loggedOut);
  void GotoListScreenFromThread();
  void IncomingChatTextFromThread(const char* name, const char* text);
  void QueueSoundFromThread(_MpSystemSoundType sound);
  void ConnectionCompleteFromThread();
  void ThreadStateChanged();

private:
  char CreateThread(const char* caller);
  char CreateThreadIfNeeded(const char* caller);
  void DestroyThread(const char* caller, char logout);
  char DoLogin(const char* caller, char automatic);
  char UpdateThreadsDetails();
  void GotoOptionsScreen();
  void UserLoggedInOrOut(char loggedOut);
  void PlaySounds(const std::deque<int>& sounds);
  void ActOnThreadState();
  static void SendChatText_Static(const char* name, const char* text, void* data);
  void SendChatText(const char* name, const char* text);
  bool OnLobbyScreen();
  bool OnAnyLobbyScreen();  // the lobby, its options or the choice of lobby
  // The server logged the player out or was lost (hosted: the player hosted an open game then): the
  // player is told, and the session logs in again by itself.
  void LobbyServerLost(bool hosted);
  // Once the game hosted before the loss is made again (or could not be): the player is told the server
  // is back.
  void TellListedAgain();

  EngUInt32 startScreenId, optionsScreenId;
  NetworkControlLogSwitches log;
  NetworkControlHost* game;
  Mp* mp;
  NetworkPrompts* prompts;
  NetworkControlCallbacks callbacks;
  void (*playSoundCB)(_MpSystemSoundType, void*);
  void* playSoundCBData;

public:
  // ---- The parts, each with the state it owns, reached as members (the later ones reach the earlier
  // ones). The screens and the game call the part they use: the lobby's views and the lobby screen
  // (views), the worker and its lobby client (worker: GetMpSystem, Post, IsLoggedIn, ...), the news lines
  // and their ticker (news), reports and the help page's address (reports), sleep mode (sleep), logging in
  // again (login). Main thread only, except what a part says it may be called from the worker.
  SessionInbox inbox;  // what the worker records for the main thread
  SessionWorker worker;  // the worker thread's life
  SessionViews views;  // the lobby screen and the lobby's views
  SessionReports reports;
  SessionPorts ports;
  SessionSleep sleep;
  SessionHandOver handOver;  // a connected lobby game to the pre-game
  SessionNews news;
  SessionLogin login;  // the requests to log in and out
};
