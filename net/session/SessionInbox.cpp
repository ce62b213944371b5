// SessionInbox.cpp - what the lobby's worker records for the main thread.
#include "SessionInbox.h"
#include "MpSystemText.h"

#include "EngDebug.h"

// Carries state and queued items between threads under one mutex, with each access a short piece
// of work run through Locked or TryLocked. Writers mostly wait for the mutex, while the per-tick
// takes give up when it is busy and leave their outputs untouched. The holder's thread id is kept
// beside the mutex, so a thread that already owns it is refused instead of waiting for itself.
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
  // The marks are cleared while the mutex is still held; cleared after the release, they could
  // wipe out those of the next holder.
  mutexHeld = 0;
  mutexHolder = pthread_t{};
  mutex.Unlock();
}

bool SessionInbox::HeldByThisThread() const { return mutexHeld && pthread_equal(mutexHolder.load(), pthread_self()); }

bool SessionInbox::TakeForTick(Take* take)
{
  // The swaps hand over whole queues without copying, and whatever was in take goes back into the
  // inbox, so it must arrive empty. Connection state and login event are only copied: later ticks
  // see them again until they are changed or cleared.
  return TryLocked([this, take] {
    take->sounds.swap(soundQueue);
    take->lines.swap(chatQueue);
    take->screenWanted = pendingScreen;
    pendingScreen = PENDING_SCREEN_NONE;
    take->connection = connectionState;
    take->event = loggedInOrOutEvent;
  });
}

bool SessionInbox::TakeForSleep(char* wake, ChatLines* lines)
{
  return TryLocked([this, wake, lines] {
    *wake = wakeRequested;
    wakeRequested = 0;
    lines->swap(chatQueue);
  });
}

void SessionInbox::Clear()
{
  // The login event, the login failure with its text and a wake request survive this.
  Locked([this] {
    soundQueue.clear();
    chatQueue.clear();
    connectionState = CONNECTION_NONE;
    pendingScreen = PENDING_SCREEN_NONE;
  });
}

void SessionInbox::SetConnectionState(int state)
{
  Locked([this, state] { connectionState = state; });
}

void SessionInbox::TrySetConnectionState(int state)
{
  TryLocked([this, state] { connectionState = state; });
}

int SessionInbox::TryGetConnectionState()
{
  int state = -1;
  TryLocked([this, &state] { state = connectionState; });
  return state;
}

void SessionInbox::SetPendingScreen(char screen)
{
  Locked([this, screen] { pendingScreen = screen; });
}

void SessionInbox::QueueSound(int sound)
{
  Locked([this, sound] { soundQueue.push_back(sound); });
}

void SessionInbox::QueueChatLine(const char* name, const char* text)
{
  Locked([&] { chatQueue.emplace_back(name ? name : "", text ? text : ""); });
}

void SessionInbox::RecordLoggedInOrOut(char loggedOut, bool lockHeld)
{
  // Locking again on the holding thread would be refused and the event lost. The added 1 keeps 0
  // free for "none": loggedOut 0 is stored as 1, and 1 as 2.
  if (lockHeld)
    loggedInOrOutEvent = char(loggedOut + 1);
  else
    Locked([this, loggedOut] { loggedInOrOutEvent = char(loggedOut + 1); });
}

bool SessionInbox::TryClearLoggedInOrOut()
{
  return TryLocked([this] { loggedInOrOutEvent = 0; });
}

void SessionInbox::RecordLoginFailure(const std::string& message)
{
  Locked([&] {
    MpSystemCopyText(loginMessage, sizeof(loginMessage), message.c_str());
    loginFailed = 1;
  });
}

void SessionInbox::SetLoginMessage(const char* message)
{
  Locked([&] { MpSystemCopyText(loginMessage, sizeof(loginMessage), message); });
}

bool SessionInbox::TryReadLoginFailure(char* failed, char* message, size_t size)
{
  return TryLocked([&] {
    *failed = loginFailed;
    MpSystemCopyText(message, size, loginMessage);
  });
}

void SessionInbox::TryClearLoginFailure()
{
  // Only the flag goes; the text stays readable for the popup.
  TryLocked([this] { loginFailed = 0; });
}

void SessionInbox::RequestWake(char windowRestored)
{
  Locked([this, windowRestored] {
    wakeRequested = 1;
    wakeWindowRestored = windowRestored;
  });
}

char SessionInbox::WakeWindowRestored()
{
  char restored = 0;
  // Taking the wake request leaves this value in place, so it can still be asked for afterwards; 0
  // if the lock fails.
  Locked([this, &restored] { restored = wakeWindowRestored; });
  return restored;
}
