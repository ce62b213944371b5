// SessionSleep.cpp - sleep mode (SessionSleep.h).
#include "SessionSleep.h"
#include "SessionInbox.h"
#include "SessionViews.h"
#include "SessionWorker.h"

#include "EngDebug.h"
#include "EngMain.h"
#include "EngMiscSystem.h"
#include "EngProgram.h"
#include "EngWindow.h"
#include "MpSystem.h"

namespace
{
// While asleep the worker ticks about 20 times a second instead of about 100, so the lobby client
// keeps running at a lower cost.
constexpr double kAsleepTickSeconds = 0.05;
constexpr double kAwakeTickSeconds = 0.01;
// The main thread's pause in each sleeping frame. It also bounds how late a wake request is
// noticed: about 200 ms after it was recorded.
constexpr unsigned kSleepingFrameMs = 200;
}  // namespace

SessionSleep::SessionSleep(SessionWorker& sessionWorker, SessionInbox& sessionInbox, SessionViews& sessionViews,
                           char logOwnSwitch)
    : worker(sessionWorker), inbox(sessionInbox), views(sessionViews), logOwn(logOwnSwitch)
{
}

void SessionSleep::End()
{
  // Goes first because it only clears the flag. The window, the worker's tick interval and full
  // screen are left as they are; only DoWakeUp restores those.
  CheckNotAsleep();
  // The program's minimised hook points at this object: it must not outlive it.
  if (minimisedHookSet)
    if (EngProgram* program = EngMainGetProgram())
      program->SetMinimisedHook(nullptr, nullptr);
  minimisedHookSet = 0;
  sleepTransition = 0;
}

void SessionSleep::CheckNotAsleep()
{
  if (asleep)
  {
    DebugError(ENG_FN, "Called while asleep");
    asleep = 0;
  }
}

SessionSleep::Refusal SessionSleep::WhyNotSleep()
{
  // Null without a worker thread, so it is tested together with the login before the client is
  // asked anything.
  MpSystem* client = worker.GetMpSystem();
  if (!worker.IsLoggedIn() || !client)
    return Refusal::NotLoggedIn;
  // Its own game as the worker last published it: a game that already holds another player is being
  // set up too.
  if (client->LobbyIsHosting() || client->LobbyIsJoined() || client->feed.UiGetLobbyView().current.numPlayers > 1)
    return Refusal::SettingUpGame;
  NetworkLobbyViews* lobbyViews = views.Get();
  if (lobbyViews && lobbyViews->OverlayIsJoinRequestShown())
    return Refusal::JoinRequestShown;
  return Refusal::None;
}

char SessionSleep::GoToSleep()
{
  // Set while GoToSleep or DoWakeUp is changing the window. HandleWindowWasMinimized ignores
  // window events meanwhile, so a minimise caused here cannot start a second sleep.
  if (sleepTransition)
    return 0;
  if (asleep)
  {
    DebugError(ENG_FN, "Already asleep");
    return 0;
  }
  if (!worker.GetMpSystem())
  {
    DebugError(ENG_FN, "Not logged in");
    return 0;
  }
  EngProgram* program = EngMainGetProgram();
  EngWindow* window = program ? program->GetMainWindow() : nullptr;
  if (!window)
  {
    DebugError(ENG_FN, "No main window");
    return 0;
  }
  sleepTransition = 1;
  // The hook is what drives DoSleepingTick, and so the waking. It is taken before the window is
  // touched: if it is refused, nothing but the transition flag needs undoing, and a flag left set
  // would block every later sleep and wake.
  if (!program->SetMinimisedHook(&MinimizedTickAndRenderCB_Static, this))
  {
    DebugError(ENG_FN, "Minimized callback already set");
    sleepTransition = 0;
    return 0;
  }
  minimisedHookSet = 1;
  NetworkControlLogOwn(logOwn, "NC> Going to sleep.");
  if (!EngScreenWindowed)
  {
    // Remembered for DoWakeUp, which returns to full screen only when this sleep left it.
    restoreFullScreen = 1;
    window->ToggleFullscreenMode(1);
    if (!program->GetMainWindow())
    {
      // Nothing to minimise: undo what was set up, so that later sleeps and window events still work.
      program->SetMinimisedHook(nullptr, nullptr);
      minimisedHookSet = 0;
      restoreFullScreen = 0;
      sleepTransition = 0;
      return 0;
    }
    // Leaving full screen may have replaced the main window, so the pointer taken before the
    // switch is not used again.
    window = program->GetMainWindow();
  }
  else
    restoreFullScreen = 0;
  // The window is already minimised when the sleep was started by the player minimising it
  // (HandleWindowWasMinimized).
  if (!window->IsMinimised())
    window->Minimize(1);
  worker.SetTickInterval(kAsleepTickSeconds);
  // Posted, not called, because the client is worked on by the worker thread; it runs at the start
  // of the worker's next tick.
  worker.Post([](MpSystem* lobby) { lobby->SetAsleep(1); });
  sleepTransition = 0;
  // Set last: until here RequestWakeUp records nothing and the sleeping tick refuses to run.
  asleep = 1;
  return 1;
}

char SessionSleep::DoWakeUp()
{
  if (sleepTransition)
    return 0;
  if (!asleep)
  {
    DebugError(ENG_FN, "Not asleep");
    return 0;
  }
  NetworkControlLogOwn(logOwn, "NC> Waking up.");
  sleepTransition = 1;
  EngProgram* program = EngMainGetProgram();
  if (program)
    program->SetMinimisedHook(nullptr, nullptr);
  minimisedHookSet = 0;
  worker.SetTickInterval(kAwakeTickSeconds);
  if (EngWindow* window = program ? program->GetMainWindow() : nullptr)
  {
    // Nonzero when the wake came from the player restoring the window. Otherwise, as when another
    // player asks to join, the window is still minimised and is brought back here.
    const char windowRestored = inbox.WakeWindowRestored();
    if (!windowRestored && window->IsMinimised())
      window->Minimize(0);
    if (restoreFullScreen)
      window->ToggleFullscreenMode(0);
  }
  worker.Post([](MpSystem* lobby) { lobby->SetAsleep(0); });
  sleepTransition = 0;
  asleep = 0;
  return 1;
}

void SessionSleep::DoSleepingTick()
{
  if (!asleep)
  {
    DebugError(ENG_FN, "Not sleeping");
    return;
  }
  // A request found with the mutex busy stays pending: the next frame tries again.
  char wake = 0;
  SessionInbox::ChatLines lines;
  inbox.TakeForSleep(&wake, &lines);
  if (wake)
  {
    DoWakeUp();
    return;
  }
  // The pause comes after the wake check, so a pending wake is not held up by another 200 ms.
  EngMainSleepMs(kSleepingFrameMs);
  views.ShowChatLines(lines);  // sounds queued while asleep were never kept
  views.Tick();
}

void SessionSleep::MinimizedTickAndRenderCB_Static(char tick, char render, void* data)
{
  // The data is the object GoToSleep registered with the hook; End and DoWakeUp remove the hook
  // again.
  DebugAssert(data != nullptr, ENG_FN, "No data");
  static_cast<SessionSleep*>(data)->MinimizedTickAndRenderCB(tick, render);
}

void SessionSleep::MinimizedTickAndRenderCB(char tick, char)
{
  // The render argument is ignored: nothing is drawn while minimised.
  if (tick)
    DoSleepingTick();
}

void SessionSleep::HandleWindowWasMinimized(char minimised)
{
  DebugInfo("SessionSleep::HandleWindowWasMinimized: %d (%d)", int(minimised), int(sleepTransition));
  if (sleepTransition)
    return;
  if (worker.GetMpSystem())
  {
    if (!minimised)
      RequestWakeUp(1);
    else if (!IsAsleep())
      GoToSleep();
    return;
  }
  // Called for its side effect: a game still marked asleep without a login asks to be woken.
  IsAsleep();
}

char SessionSleep::IsAsleep()
{
  if (!asleep)
    return 0;
  if (worker.IsLoggedIn())
    return 1;
  DebugError(ENG_FN, "Waking up as not logged in.");
  // Only records the request, with 0 for a window nobody restored; the next sleeping tick does the
  // waking. Until then the flag stays set although this returns 0.
  inbox.RequestWake(0);
  return 0;
}

char SessionSleep::RequestWakeUp(char windowRestored)
{
  // The flag is atomic because the worker thread reads it here while the main thread changes it.
  if (!asleep)
    return 0;
  NetworkControlLogOwn(logOwn, "NC> Going to wake up.");
  inbox.RequestWake(windowRestored);
  return 1;
}

