// SessionSleep.h - sleep mode: a player logged in to the lobby minimises the game, which then stops
// rendering and running its frame while a slow lobby loop keeps the player in the lobby. The game wakes
// when the window is restored or when another player asks to join.
//
// All of it runs on the main thread except RequestWakeUp, which the worker reaches through
// the thread's wake callback (NetworkControlThread) and which only records the request in the inbox.
#pragma once

#include "NetworkControlSeams.h"

#include <atomic>

class SessionInbox;
class SessionViews;
class SessionWorker;

class SessionSleep
{
public:
  SessionSleep(SessionWorker& worker, SessionInbox& inbox, SessionViews& views, char logOwn);
  SessionSleep(const SessionSleep&) = delete;
  SessionSleep& operator=(const SessionSleep&) = delete;

  // Why the lobby screen's Sleep button may not put the game to sleep now (the screen tells the player,
  // except while a join request is shown).
  enum class Refusal
  {
    None,
    NotLoggedIn,
    SettingUpGame,  // hosting or joined, or another player is in the player's game
    JoinRequestShown,
  };
  Refusal WhyNotSleep();
  char GoToSleep();
  char DoWakeUp();
  // The frame while asleep: a wake request wakes the game, else a slow frame with the chat shown.
  void DoSleepingTick();
  static void MinimizedTickAndRenderCB_Static(char tick, char render, void* data);
  void MinimizedTickAndRenderCB(char tick, char render);
  void HandleWindowWasMinimized(char minimised);
  // Asleep and still logged in (a session that logged out asks to wake).
  char IsAsleep();
  char RequestWakeUp(char windowRestored);
  char IsAsleepFlag() const { return asleep.load(); }
  // The session ends: an error when asleep (the flag is cleared), and the program's minimised hook, which
  // points here, is removed.
  void End();
  // The ports are forgotten: only an error when asleep (the flag is cleared).
  void CheckNotAsleep();

private:
  SessionWorker& worker;
  SessionInbox& inbox;
  SessionViews& views;
  char logOwn;
  std::atomic<char> asleep{0};
  char restoreFullScreen = 0;
  char sleepTransition = 0;
  char minimisedHookSet = 0;  // the program's minimised hook is ours (removed by waking and End)
};
