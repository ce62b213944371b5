// SessionInbox.cpp - what the lobby's worker records for the main thread.
#include "SessionInbox.h"
#include "MpSystemText.h"

#include "EngDebug.h"

SessionInbox::SessionInbox() { mutex.Setup(3.0); }

char SessionInbox::Lock()
{
  if (HeldByThisThread())
  {
    DebugError(ENG_FN, "Already locked");
    return 0;
  }
  if (!mutex.Lock())
    return 0;  // "Could not lock mutex." logged by the mutex
  mutexHolder = pthread_self();
  mutexHeld = 1;
  return 1;
}

// The main thread's tick never waits for the worker: a busy mutex means "next frame".
char SessionInbox::TryLock()
{
  if (HeldByThisThread())
    return 0;
  if (!mutex.TryLock())
    return 0;
  mutexHolder = pthread_self();
  mutexHeld = 1;
  return 1;
}

void SessionInbox::Unlock()
{
  if (!HeldByThisThread())
  {
    DebugError(ENG_FN, "Mutex not locked.");
    return;
  }
  mutexHeld = 0;
  mutexHolder = pthread_t{};
  mutex.Unlock();
}

bool SessionInbox::HeldByThisThread() const { return mutexHeld && pthread_equal(mutexHolder.load(), pthread_self()); }

bool SessionInbox::TakeForTick(Take* take)
{
  if (!TryLock())
    return false;
  take->sounds.swap(soundQueue);
  take->lines.swap(chatQueue);
  take->screenWanted = pendingScreen;
  pendingScreen = PENDING_SCREEN_NONE;
  take->connection = connectionState;
  take->event = loggedInOrOutEvent;
  Unlock();
  return true;
}

bool SessionInbox::TakeForSleep(char* wake, ChatLines* lines)
{
  if (!TryLock())
    return false;
  *wake = wakeRequested;
  wakeRequested = 0;
  lines->swap(chatQueue);
  Unlock();
  return true;
}

void SessionInbox::Clear()
{
  if (!Lock())
    return;
  soundQueue.clear();
  chatQueue.clear();
  connectionState = CONNECTION_NONE;
  pendingScreen = PENDING_SCREEN_NONE;
  Unlock();
}

void SessionInbox::SetConnectionState(int state)
{
  if (!Lock())
    return;
  connectionState = state;
  Unlock();
}

void SessionInbox::TrySetConnectionState(int state)
{
  if (!TryLock())
    return;
  connectionState = state;
  Unlock();
}

int SessionInbox::TryGetConnectionState()
{
  if (!TryLock())
    return -1;
  const int state = connectionState;
  Unlock();
  return state;
}

void SessionInbox::SetPendingScreen(char screen)
{
  if (!Lock())
    return;
  pendingScreen = screen;
  Unlock();
}

void SessionInbox::QueueSound(int sound)
{
  if (!Lock())
    return;
  soundQueue.push_back(sound);
  Unlock();
}

void SessionInbox::QueueChatLine(const char* name, const char* text)
{
  if (!Lock())
    return;
  chatQueue.emplace_back(name ? name : "", text ? text : "");
  Unlock();
}

void SessionInbox::RecordLoggedInOrOut(char loggedOut, bool lockHeld)
{
  if (lockHeld)
  {
    loggedInOrOutEvent = char(loggedOut + 1);
    return;
  }
  if (!Lock())
    return;
  loggedInOrOutEvent = char(loggedOut + 1);
  Unlock();
}

bool SessionInbox::TryClearLoggedInOrOut()
{
  if (!TryLock())
    return false;
  loggedInOrOutEvent = 0;
  Unlock();
  return true;
}

void SessionInbox::RecordLoginFailure(const std::string& message)
{
  if (!Lock())
    return;
  MpSystemCopyText(loginMessage, sizeof(loginMessage), message.c_str());
  loginFailed = 1;
  Unlock();
}

void SessionInbox::SetLoginMessage(const char* message)
{
  if (!Lock())
    return;
  MpSystemCopyText(loginMessage, sizeof(loginMessage), message);
  Unlock();
}

bool SessionInbox::TryReadLoginFailure(char* failed, char* message, size_t size)
{
  if (!TryLock())
    return false;
  *failed = loginFailed;
  MpSystemCopyText(message, size, loginMessage);
  Unlock();
  return true;
}

void SessionInbox::TryClearLoginFailure()
{
  if (!TryLock())
    return;
  loginFailed = 0;
  Unlock();
}

void SessionInbox::RequestWake(char windowRestored)
{
  if (!Lock())
    return;
  wakeRequested = 1;
  wakeWindowRestored = windowRestored;
  Unlock();
}

char SessionInbox::WakeWindowRestored()
{
  char restored = 0;
  if (Lock())
  {
    restored = wakeWindowRestored;
    Unlock();
  }
  return restored;
}
