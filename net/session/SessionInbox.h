// SessionInbox.h - what the lobby's worker records for the main thread, under one mutex.
//
// The worker's callbacks (NetworkControl's "FromThread" operations) only write here; the main thread's
// tick takes everything in one short try-lock (TakeForTick) and acts on its copy. The mutex is held for
// a few statements at a time by either side, never across a network wait, with one exception the
// hand-over relies on: the worker holds it while it fills the connected-game record (SessionHandOver).
// The main thread's tick never waits for it: a busy mutex means "next frame".
#pragma once

#include "EngThread.h"

#include <atomic>
#include <deque>
#include <string>
#include <utility>

class SessionInbox
{
public:
  // connectionState values.
  enum
  {
    CONNECTION_NONE = 0,
    CONNECTION_COMPLETE = 1,  // the worker finished a lobby game connection
    CONNECTION_HANDED_OVER = 2,
    CONNECTION_STARTED = 3,
  };
  // pendingScreen values.
  enum
  {
    PENDING_SCREEN_NONE = 0,
    PENDING_SCREEN_LOBBY = 1,
    PENDING_SCREEN_OPTIONS = 2,
  };

  using ChatLines = std::deque<std::pair<std::string, std::string>>;
  // What one main-thread tick takes (empty when the mutex was busy).
  struct Take
  {
    std::deque<int> sounds;
    ChatLines lines;
    char screenWanted = PENDING_SCREEN_NONE;
    int connection = CONNECTION_NONE;
    char event = 0;  // loggedInOrOutEvent
  };

  SessionInbox();

  // Waits for the mutex; refused (with an error) when this thread holds it already.
  char Lock();
  // Never waits: 0 when the mutex is busy or held by this thread.
  char TryLock();
  void Unlock();
  // This thread holds the mutex (the hand-over's own callbacks come here with it held).
  bool HeldByThisThread() const;

  // Sounds, chat lines, the wanted screen, the connection state and the login event in one try-lock;
  // the queues and the wanted screen are emptied.
  bool TakeForTick(Take* take);
  // The sleeping tick's share: a wake request (cleared) and the chat lines; false when the mutex was busy.
  bool TakeForSleep(char* wake, ChatLines* lines);
  // Everything the worker queued is dropped, the connection state and the wanted screen forgotten.
  void Clear();

  // ---- The connection state ---------------------------------------------------------------------
  // Lock, set, unlock (Set waits a few statements of the worker; TrySet gives up when busy).
  void SetConnectionState(int state);
  void TrySetConnectionState(int state);
  // The caller holds the mutex.
  void SetConnectionStateHeld(int state) { connectionState = state; }
  // -1 when the mutex is busy.
  int TryGetConnectionState();

  // ---- Records of the worker (each under the mutex) -------------------------------------------
  void SetPendingScreen(char screen);
  void QueueSound(int sound);
  void QueueChatLine(const char* name, const char* text);
  // The worker logged in or out. lockHeld: the caller (the hand-over's own callback) holds the mutex.
  void RecordLoggedInOrOut(char loggedOut, bool lockHeld);
  // The event is acted on: cleared in a try-lock (false when busy), or at once without the lock when
  // the hand-over takes the connected game over.
  bool TryClearLoggedInOrOut();
  void ForgetLoggedInOrOutUnlocked() { loggedInOrOutEvent = 0; }

  // ---- The login's failure and its text ---------------------------------------------------------
  // The worker's login failed with message (the popup's text).
  void RecordLoginFailure(const std::string& message);
  // The text a failed or ended session leaves for the next popup (set by the main thread).
  void SetLoginMessage(const char* message);
  // The failure and its text in one try-lock; false when the mutex was busy.
  bool TryReadLoginFailure(char* failed, char* message, size_t size);
  void TryClearLoginFailure();
  // The last failure's text, read without the lock (the main thread's popup).
  const char* LoginMessageUnlocked() const { return loginMessage; }

  // ---- Waking from sleep ------------------------------------------------------------------------
  void RequestWake(char windowRestored);
  char WakeWindowRestored();

private:
  // Runs work with the mutex (Lock: waits; TryLock: false without running it when busy).
  template <class F>
  bool Locked(F work)
  {
    return RunHeld(Lock(), work);
  }
  template <class F>
  bool TryLocked(F work)
  {
    return RunHeld(TryLock(), work);
  }
  template <class F>
  bool RunHeld(char held, F& work)
  {
    if (!held)
      return false;
    work();
    Unlock();
    return true;
  }

  EngMutex mutex;
  std::atomic<pthread_t> mutexHolder{};
  std::atomic<char> mutexHeld{0};
  // Under the mutex.
  char loginFailed = 0;
  int connectionState = CONNECTION_NONE;
  char pendingScreen = PENDING_SCREEN_NONE;
  char wakeRequested = 0, wakeWindowRestored = 0;
  std::deque<int> soundQueue;
  ChatLines chatQueue;
  char loginMessage[256] = "";
  char loggedInOrOutEvent = 0;  // 0 none, else the value plus 1
};
