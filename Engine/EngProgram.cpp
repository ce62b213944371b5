// EngProgram.cpp - the program object and the main loop.
//
//   1. The one program, construction, Init, signals
//   2. Window and device creation
//   3. Ways out: quit, shut-down, forced exit, suspend
//   4. Loop building blocks: events, tick, render, frame timing
//   5. The five loop kinds
//   6. Publish_Test
#include "EngProgram.h"
#include "EngRandom.h"

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngMain.h"
#include "EngMiscSystem.h"
#include "EngPlatform.h"
#include "EngWindow.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

// ================================================================================================
// 1. The one program
// ================================================================================================
namespace
{
// Keeps the one current program: sets it up, owns its window, and turns one of five loops until
// quit is set. A loop pass updates the clock, lets ProcessEvents turn signals, the publish timer,
// device requests and a window message into state, then reaches the game's TickCB and RenderCB
// through wrappers that skip while the program is quitting, suspended or minimised. Some ways out
// only raise quit, while Shutdown and ForceExitNow also destroy the window and clear g_program, so
// the loops compare g_program with this after running game code. The order is construct, Init,
// window, graphics device, RunMainLoop.
EngProgram* g_program = nullptr;
_EngDeviceType g_mainDeviceType = ENG_DEVICE_MAIN;

// A signal only raises this flag: shutting down inside a handler is not async-signal-safe, so the
// loop sees the flag and quits through the normal shut-down (which also saves what ExitCB saves). Loops
// of their own that run before the main loop (the start-up dialog) read it through EngMainQuitSignalled.
volatile sig_atomic_t g_signalQuit = 0;

void SignalHandler(int sig)
{
  if (sig == SIGINT || sig == SIGTERM)
    g_signalQuit = 1;
}

void InstallSignalHandlers()
{
  // With sa_flags zero there is no SA_RESTART, so a blocking system call interrupted by one of
  // these signals can return early with EINTR.
  struct sigaction sa;
  memset(&sa, 0, sizeof(sa));
  sa.sa_handler = SignalHandler;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  // The handler raises no flag for SIGABRT; abort() still ends the process once the handler
  // returns.
  sigaction(SIGABRT, &sa, nullptr);
}

// Kept outside the program object so that the result can still be read after the program is gone;
// Init clears it.
char g_publishShotWritten = 0;
char g_userDataFolder[512] = "";
}  // namespace

EngProgram* EngMainGetProgram() { return g_program; }
_EngDeviceType EngMainGetDeviceType() { return g_mainDeviceType; }
bool EngMainPublishTestSucceeded() { return g_publishShotWritten != 0; }
bool EngMainQuitSignalled() { return g_signalQuit != 0; }
// Null is stored as an empty text, and a folder longer than 511 characters is cut.
void EngMainSetUserDataFolder(const char* folder) { snprintf(g_userDataFolder, sizeof(g_userDataFolder), "%s", folder ? folder : ""); }
const char* EngMainGetUserDataFolder() { return g_userDataFolder; }

EngProgram::EngProgram()
{
  // The main thread is the one that makes the program (tests make several programs one after another).
  EngMainRecordMainThread();
  EngMiscSeedRandForSession();
  // A signal meant for an earlier program must not make this one quit on its first pass.
  g_signalQuit = 0;
  // Gives code that runs before the first timed frame a usable, non-zero frame time.
  EngMainFrameTime = 1.0f / 60.0f;
  EngMainFramesPerSecond = 60.0f;
  // The newest program becomes the current one; from here on Shutdown of an older one returns
  // without doing anything.
  g_program = this;
}

// After an explicit Shutdown g_program no longer points here, so the call below does not run
// ExitCB a second time.
EngProgram::~EngProgram()
{
  Shutdown();
  // Shutdown acts only for the current program; a program that is no longer current (another was made
  // after it) still owns its window and device.
  DestroyWindowAndDevice();
  if (g_program == this)
    g_program = nullptr;
}

// Returns 1 for any positive answer of InitCB and passes zero or a negative answer through
// unchanged.
char EngProgram::Init(void* instance, const char* commandLine)
{
  EngMainCheckInternals();
  mainWindow = nullptr;
  // The clock has to run before the publish test's moment is worked out from EngMainTime below.
  EngMainStartClock();
  EngMainUpdateTime();
  char line[1024];
  snprintf(line, sizeof(line), "%s", commandLine ? commandLine : "");
  g_publishShotWritten = 0;
  // The whole command line must be this word; with anything added it is an ordinary start.
  EngMainSetPublishTest(strcmp(line, "Publish_Test") == 0);
  if (EngMainIsPublishTest())
  {
    DebugInfo("------------");
    DebugInfo("PUBLISH TEST");
    DebugInfo("------------");
    publishTestAt = EngMainTime + publishTestDelay;
  }
  // Installed before InitCB, not after it: the game's start-up dialog runs inside InitCB, and a
  // SIGTERM there must end the game too (before, SDL's handler only queued a quit nobody read yet).
  InstallSignalHandlers();
  char result = InitCB(line);
  if (result <= 0)
    return result;
  return 1;
}

// Looks at the current program's window rather than at a member, so the type can also be set
// before any program exists. ProcessEvents reads the stored type again when it recreates the
// device.
bool EngProgram::SetMainDeviceType(_EngDeviceType type)
{
  if (g_program && g_program->mainWindow)
  {
    DebugError(ENG_FN, "Call this before creating a window or device.");
    return false;
  }
  g_mainDeviceType = type;
  return true;
}

void EngProgram::SetGPUSyncMethod(bool enabled, int method, bool tryOther)
{
  // Off is stored as method -1, so one field holds both the switch and the method.
  gpuSyncMethod = enabled ? method : -1;
  gpuSyncTryOther = tryOther ? 1 : 0;
}

// There is one slot: while a hook is set, another (even the same one) is refused. Passing null
// empties the slot and always succeeds.
bool EngProgram::SetMinimisedHook(void (*hook)(char, char, void*), void* data)
{
  if (hook && minimisedHook)
    return false;
  minimisedHook = hook;
  minimisedHookData = data;
  return true;
}

// The stand-by picture: a plain cleared screen. The texture cursor is drawn outside the
// BeginRendering and EndRendering pair, even when rendering could not begin.
void EngProgram::RenderCB()
{
  EngDevice* device = mainWindow ? mainWindow->GetDevice() : nullptr;
  if (device && device->BeginRendering())
  {
    device->SetClearColour(0.2f, 0.4f, 0.3f);
    device->ClearScreen();
    device->EndRendering();
  }
  if (mainWindow)
    mainWindow->RenderTextureCursor();
}

// ================================================================================================
// 2. Window and device creation
// ================================================================================================
char EngProgram::CreateMainWindow(const char* title, const char* className, _EngCreateWindowParms* parms)
{
  if (!parms)
  {
    DebugError(ENG_FN, "No window parms");
    return 0;
  }
  if (mainWindow)
  {
    DebugError(ENG_FN, "Window already created.");
    return 0;
  }
  // Writes into the caller's parms, cutting the name to the size of the field.
  snprintf(parms->className, sizeof(parms->className), "%s", className ? className : "");
  char result = 0;
  mainWindow = DoCreateMainWindow(title, parms, &result);
  if (result == 0)
    DebugError(ENG_FN, "Could not create main window.");
  return result;
}

// Gives back the new window with *result 1, or null with the code from Create (0 or negative) in
// *result. The caller stores the pointer, so mainWindow is still null for code that runs while
// Create works.
EngWindow* EngProgram::DoCreateMainWindow(const char* title, _EngCreateWindowParms* parms, char* result)
{
  if (mainWindow)
  {
    DebugError(ENG_FN, "Can only have one window at a time");
    *result = 0;
    return nullptr;
  }
  EngWindow* window = new EngWindow(this, title);
  char r = window->Create(parms);
  if (r > 0)
  {
    *result = 1;
    EngMiscNoteMainWindowCreated();
    return window;
  }
  window->Destroy();
  delete window;
  *result = r;
  return nullptr;
}

bool EngProgram::CreateMainGraphicsDevice()
{
  if (!mainWindow)
  {
    DebugError(ENG_FN, "No window.");
    return false;
  }
  if (!mainWindow->CreateGraphicsDevice())
  {
    DebugError(ENG_FN, "Could not create graphics device.");
    return false;
  }
  return true;
}

// ================================================================================================
// 3. Ways out
// ================================================================================================
void EngProgram::QuitMainLoop()
{
  DebugInfo("Exiting.");
  // Only a flag: the running loop ends at its next check, and the window stays until Shutdown or
  // the destructor.
  quit = 1;
}

// May be called repeatedly, as Shutdown and the destructor do; the cleared pointer makes later
// calls do nothing.
void EngProgram::DestroyWindowAndDevice()
{
  if (!mainWindow)
    return;
  mainWindow->Destroy();
  delete mainWindow;
  mainWindow = nullptr;
}

// The order matters: the window goes first, ExitCB then runs while EngMainGetProgram still answers
// this program, and only afterwards is the program cleared. The after-exit callback or the popup
// comes last, when no game window is left. With both set, only the callback runs.
void EngProgram::Shutdown()
{
  if (g_program != this)
    return;
  quit = 1;
  DestroyWindowAndDevice();
  ExitCB();
  g_program = nullptr;
  if (afterExitCallback)
  {
    EngMiscDrainMessages(1.0);
    afterExitCallback();
  }
  else if (popupAfterExit)
  {
    EngMiscDrainMessages(1.0);
    popupAfterExit = 0;
    EngMiscShowPopupMessage(0, nullptr, nullptr);
  }
}

// Ends the program without calling ExitCB. On another thread it only raises quit and leaves the
// popup to Shutdown, since the window is destroyed on the main thread. With caption or text given,
// that popup is shown even if quiet is set; quiet only holds back the general fatal error box.
void EngProgram::ForceExitNow(const char* caption, const char* text, bool quiet)
{
  bool haveTexts = caption || text;
  if (haveTexts)
    EngMiscSetPopupMessage(ENG_POPUP_ERROR, caption, text);
  if (!EngMainIsThisTheMainThread())
  {
    DebugError(ENG_FN, "Not closing down as not the main thread");
    quit = 1;
    ShowPopupAfterExiting();
    return;
  }
  quit = 1;
  DestroyWindowAndDevice();
  if (haveTexts)
    EngMiscShowPopupMessage(0, nullptr, nullptr);
  else if (!quiet)
    EngMainShowFatalErrorBox();
  if (g_program == this)
    g_program = nullptr;
}

void EngProgram::ShowPopupAfterExiting()
{
  if (!EngMiscIsPopupMessageSet())
    DebugError(ENG_FN, "Popup texts are not set.");
  popupAfterExit = 1;
}

// Going to sleep, the device is destroyed before the game is told, and the calling thread then
// waits three seconds before suspended stops ticks and frames. Waking, the device is created again
// before the callback, so the game can use it there.
void EngProgram::ComputerSleeping(bool sleeping)
{
  if (sleeping)
  {
    if (mainWindow)
      mainWindow->DoDestroyGraphicsDevice(0);
    ComputerSleepingCB(true);
    EngMainSleepMs(3000);
    suspended = 1;
    return;
  }
  suspended = 0;
  if (mainWindow && mainWindow->GetDevice())
    mainWindow->DoCreateGraphicsDevice(0);
  ComputerSleepingCB(false);
}

void EngProgram::CallActivated(bool active)
{
  ActivatedCB(active);
  KeepRendering();
}

void EngProgram::CallDisplayChanged()
{
  DisplayChangedCB();
  KeepRendering();
}

// ================================================================================================
// 4. Loop building blocks
// ================================================================================================
bool EngProgram::DeviceReady() const
{
  return mainWindow && mainWindow->GetDevice() && mainWindow->GetDevice()->IsCreated();
}

// Returns 0, 1 or 2 for a negative, zero or positive answer of ProcessOneMessage, and 1 when
// quitting or without a window. At most one message is handled in a call.
char EngProgram::ProcessEvents()
{
  if (g_signalQuit)
    quit = 1;
  CheckPublishTestTimer();
  if (quit || !mainWindow)
    return 1;
  if (mainWindow->IsRecreateRequested())
  {
    // Cleared before the work, so a request raised while the device is being recreated is kept for
    // the next call.
    mainWindow->ClearRecreateRequest();
    mainWindow->DoRecreateDevice(EngMainGetDeviceType());
  }
  else if (mainWindow->IsResChangeRequested())
  {
    mainWindow->DoChangeResolution();
    // The window is looked up again, because code run by the resolution change may have destroyed
    // it.
    if (mainWindow)
      mainWindow->CallResChangeDone();
  }
  if (!mainWindow)
    return 1;
  char r = mainWindow->ProcessOneMessage();
  return r < 0 ? 0 : (r == 0 ? 1 : 2);
}

// True tells the caller to skip its work. Where Tick and Render are called separately, a minimised
// pass can come here twice, (1,0) and then (0,1): MinimisedTickCB runs once, and without a hook
// the pass sleeps 2 x 50 = 100 ms. With a hook there is no sleep here, so the hook decides the
// pace.
bool EngProgram::MinimisedSkip(char isTick, char isRender)
{
  if (!pauseWhenMinimised || !mainWindow || !mainWindow->IsMinimised())
    return false;
  if (isTick)
    MinimisedTickCB();
  if (minimisedHook)
    minimisedHook(isTick, isRender, minimisedHookData);
  else
    EngMainSleepMs(50);
  return true;
}

void EngProgram::Tick()
{
  // The minimised test stands before the device test, so MinimisedTickCB runs even when there is
  // no device. Render tests the other way round.
  if (quit || suspended || MinimisedSkip(1, 0) || !DeviceReady())
    return;
  TickCB();
  EngKeyTickDone();
  if (mainWindow)
    mainWindow->PollPointer();
}

void EngProgram::Render()
{
  if (!DeviceReady() || suspended || quit || MinimisedSkip(0, 1))
    return;
  RenderCB();
  // RenderCB may have closed the window, for example through ForceExitNow.
  if (!mainWindow)
    return;
  if (EngDevice* device = mainWindow->GetDevice())
  {
    device->SyncWithGPU();
    device->SwapBuffers();
  }
  FullLoopFrameTiming();
}

// The full loop's frame. Unlike Tick and Render it does not ask for a ready device before calling
// the game. When TickCB returns false only the drawing is left out: the buffers are still swapped
// and the frame is still timed.
void EngProgram::DoFullFrame()
{
  if (quit || suspended || MinimisedSkip(1, 1))
    return;
  if (TickCB())
  {
    RenderCB();
    if (mainWindow)
      mainWindow->PollPointer();
  }
  if (mainWindow && mainWindow->GetDevice())
  {
    mainWindow->GetDevice()->SyncWithGPU();
    mainWindow->GetDevice()->SwapBuffers();
    FullLoopFrameTiming();
  }
}

// Sets the frame time from the clock's advance since the last counted frame. With smoothing, the
// new time is averaged with up to four stored ones: four of 0.016 and a new 0.036 give 0.100 / 5 =
// 0.020 s, or 50 frames per second.
void EngProgram::FullLoopFrameTiming()
{
  if (loopKind != ENG_LOOP_FULL)
    return;
  // The first frame has nothing to measure against, so it only notes the time.
  if (lastFrameTime == 0)
  {
    lastFrameTime = EngMainTime;
    return;
  }
  float d = float(EngMainTime - lastFrameTime);
  if (d == 0)
    return;
  float ft = d;
  float* h = smoothHistory;
  if (smoothing)
  {
    // The history fills from h[3], the newest, down to h[0], so a filled slot means the ones after
    // it are filled too.
    if (h[0] > 0)
      ft = (h[3] + d + h[2] + h[1] + h[0]) / 5;
    else if (h[1] > 0)
      ft = (h[3] + d + h[2] + h[1]) * 0.25f;
    else if (h[2] > 0)
      ft = (h[3] + d + h[2]) / 3;
    else if (h[3] > 0)
      ft = (h[3] + d) * 0.5f;
  }
  EngMainFrameTime = ft;
  // A frame of 0.1 ms or less enters neither the history nor lastFrameTime, so its time is counted
  // with the next frame. The history stores the smoothed value, not the raw one.
  if (d > 0.0001f)
  {
    h[0] = h[1];
    h[1] = h[2];
    h[2] = h[3];
    h[3] = ft;
    lastFrameTime = EngMainTime;
  }
  EngMainFramesPerSecond = ft != 0 ? 1.0f / ft : 1000.0f;
}

bool EngProgram::ClearPendingMessages()
{
  EngPlatformClearPendingInput();
  return false;
}

// ================================================================================================
// 5. The loop kinds
// ================================================================================================
void EngProgram::SetMainLoopType(int kind)
{
  loopKind = kind;
  // Zero keeps the current target and only publishes it to the global frame time and rate.
  // loopKind must be set first, as the setter refuses other kinds.
  if (kind == ENG_LOOP_CONSTANT_FRAME_RATE || kind == ENG_LOOP_FULL_RENDER)
    ConstantFrameRateLoopSetConstantFrameRate(0);
}

// Zero or less keeps the target; a higher rate than the ceiling is cut to it, so 100 with a
// ceiling of 60 gives 60 and a frame time of 1/60 s.
void EngProgram::ConstantFrameRateLoopSetConstantFrameRate(float fps)
{
  if (loopKind != ENG_LOOP_CONSTANT_FRAME_RATE && loopKind != ENG_LOOP_FULL_RENDER)
  {
    DebugError(ENG_FN, "Constant frame rates not setup");
    return;
  }
  if (fps > 0)
    constantTarget = std::min(fps, constantCeiling);
  EngMainFramesPerSecond = constantTarget;
  EngMainFrameTime = 1.0f / constantTarget;
}

void EngProgram::ConstantFrameRateLoopSetCeiling(float fps)
{
  // Written as a negation so that NaN is refused as well.
  if (!(fps > 0))
    return;
  constantCeiling = std::min(fps, 240.0f);
  // A lower ceiling pulls the target down with it; a higher one leaves the target as it is.
  if (constantTarget > constantCeiling)
    ConstantFrameRateLoopSetConstantFrameRate(constantCeiling);
}

void EngProgram::RenderWhenNeededSetSleeps(int afterRender, int idle)
{
  rwnSleepAfterRender = afterRender < 0 ? 0 : unsigned(afterRender);
  rwnSleepIdle = idle < 0 ? 0 : unsigned(idle);
}

void EngProgram::SetEventDrivenOptions(bool tick, bool render, bool mouseMoveRenders, float fps, float holdTime)
{
  edTick = tick;
  edRender = render;
  edMouseMoveRenders = mouseMoveRenders;
  edFrameRate = fps;
  edHoldTime = holdTime;
}

void EngProgram::SetRenderWhenNeededOptions(float fps, bool tickWhenIdle)
{
  rwnFrameRate = fps;
  rwnTickWhenIdle = tickWhenIdle;
}

// A flag, not a count: several requests before the next pass give one render.
void EngProgram::RequestRender()
{
  if (loopKind == ENG_LOOP_RENDER_WHEN_NEEDED)
    rwnRenderRequested = 1;
}

// The event-driven loop takes one off per rendered pass, so 2 gives two passes even without a hold
// time.
void EngProgram::RequestRenderTwice()
{
  if (loopKind == ENG_LOOP_EVENT_DRIVEN)
    renderRequests = 2;
}

void EngProgram::InputArrived(bool isPointerMove)
{
  if (loopKind == ENG_LOOP_EVENT_DRIVEN)
  {
    if (!isPointerMove || edMouseMoveRenders)
      renderRequests = 1;
  }
  else if (loopKind == ENG_LOOP_CONSTANT_FRAME_RATE && processEventsWhileWaiting)
    wakeRequest = 1;
}

// Restarts a ten-second stretch in which the event-driven loop renders on every pass; activation
// and display changes use it.
void EngProgram::KeepRendering()
{
  if (loopKind == ENG_LOOP_EVENT_DRIVEN)
    keepRenderingUntil = EngMainTime + 10.0;
}

// One pass: events, tick, render, then waiting until 1/target seconds after the pass began. At 60
// frames per second, 5 ms of work leaves about 11.7 ms to wait. Late time is not made up in the
// next pass. False means only that this program is no longer current; on quit it returns true and
// RunMainLoop's own test ends the loop.
bool EngProgram::DoConstantFrameRateTick()
{
  double start = EngMainUpdateTime();
  double deadline = start + 1.0 / double(constantTarget);

  auto gone = [this]() {
    if (g_program == this)
      return false;
    DebugInfo("Exiting as no eng_main_program.");
    quit = 1;
    return true;
  };
  ProcessEvents();
  if (gone())
    return false;
  if (!quit)
  {
    Tick();
    if (gone())
      return false;
    Render();
    if (gone())
      return false;
  }

  EngMainUpdateTime();
  int i = 0;
  for (;;)
  {
    if (processEventsWhileWaiting && wakeRequest)
    {
      wakeRequest = 0;
      break;
    }
    // Even after the deadline, at least minWaitIterations waits are made; a wake request or quit
    // still cuts them short.
    if (EngMainTime >= deadline && !(minWaitIterations > 0 && i < minWaitIterations))
      break;
    if (quit)
      break;
    EngMainSleepMs(coarseWait ? 10 : 1);
    if (processEventsWhileWaiting)
      ProcessEvents();
    EngMainUpdateTime();
    ++i;
  }
  // A wake request that arrived just as the deadline ended the wait must not shorten the next
  // pass.
  wakeRequest = 0;

  if (adaptive && EngMainTime >= nextAdaptation)
  {
    // The three earlier counts come from earlier adaptations, at least 0.1 s apart, not from the
    // passes just before this one.
    int sum = i + previousWaits[0] + previousWaits[1] + previousWaits[2];
    previousWaits[0] = previousWaits[1];
    previousWaits[1] = previousWaits[2];
    previousWaits[2] = i;
    constantTarget = std::min(AdaptConstantFrameRate(constantTarget, sum), constantCeiling);
    nextAdaptation = EngMainTime + 0.1;
  }

  // The measured length, waiting included, so the next tick steps by the time that really passed
  // rather than by 1/target.
  float ft = float(EngMainTime - start);
  EngMainFrameTime = ft;
  if (ft > 0)
    EngMainFramesPerSecond = 1.0f / ft;
  return true;
}

// Many waits mean time to spare, so the rate climbs; hardly any mean the machine is at its limit,
// so it falls. Four counts of 10 sum to 40 and raise 60 to 63. Sums of 20 to 35 raise only targets
// below 120, sums of 4 to 19 change nothing, and a target of 60 or less is not lowered.
float EngProgram::AdaptConstantFrameRate(float target, int waitSum)
{
  if (waitSum >= 36 && target < 240)
    return target + 3;
  if (waitSum >= 20 && target < 120)
    return target + 3;
  if (waitSum < 4 && target > 60)
    return target - 3;
  return target;
}

// The result depends on the loop kind, not on how the loop ended: the constant-rate and
// full-render loops return false, the other three true.
bool EngProgram::RunMainLoop()
{
  // The kind is read once, so SetMainLoopType called from inside a loop does not move to another
  // loop.
  switch (loopKind)
  {
  case ENG_LOOP_CONSTANT_FRAME_RATE:
    while (!quit && DoConstantFrameRateTick())
    {
    }
    return false;

  case ENG_LOOP_FULL_RENDER:
  {
    // The game time reached so far. Ticks of one fixed frame time catch it up with the clock
    // before each render: 40 ms behind at 1/60 s takes three ticks (40, 23.3, 6.7 ms left).
    double t = EngMainTime;
    while (!quit)
    {
      EngMainUpdateTime();
      // At most ten ticks before a render, so the picture still changes when ticks are slow. The
      // remaining lag stays in t for the next pass.
      for (int i = 0; EngMainTime > t && i < 10; ++i)
      {
        if (g_program != this || quit)
          break;
        ProcessEvents();
        if (!quit)
          Tick();
        if (g_program != this)
        {
          DebugInfo("Exiting as no eng_main_program. (FullRender)");
          quit = 1;
          break;
        }
        t += EngMainFrameTime;
        EngMainUpdateTime();
      }
      if (g_program != this)
        return false;
      Render();
      if (sleepAfterPass)
        EngMainSleepMs(sleepAfterPass);
    }
    return false;
  }

  case ENG_LOOP_EVENT_DRIVEN:
  {
    double holdUntil = 0;
    while (!quit)
    {
      double now = EngMainUpdateTime();
      ProcessEvents();
      // Three reasons to render: an open request, the hold time after the last request, or a
      // running KeepRendering stretch.
      bool due = renderRequests != 0 || holdUntil > now || (keepRenderingUntil != 0 && keepRenderingUntil > now);
      if (due)
      {
        if (edFrameRate != 0)
        {
          EngMainFramesPerSecond = edFrameRate;
          EngMainFrameTime = 1.0f / edFrameRate;
        }
        double deadline = now + EngMainFrameTime;
        if (!quit)
        {
          if (edTick)
            Tick();
          if (edRender)
            Render();
        }
        if (g_program != this)
        {
          DebugInfo("Exiting as no eng_main_program. (EventDriven)");
          quit = 1;
          break;
        }
        // During a KeepRendering stretch the passes are not held back to the frame rate here.
        if (keepRenderingUntil == 0)
          while (EngMainUpdateTime() < deadline)
            EngMainSleepMs(1);
        // Tested before the count goes down, so the pass serving the last request still starts the
        // hold time.
        if (renderRequests != 0)
          holdUntil = now + edHoldTime;
        renderRequests = renderRequests > 0 ? renderRequests - 1 : 0;
        // Zero stands for no stretch running; going back to it turns the pacing above on again.
        if (keepRenderingUntil != 0 && keepRenderingUntil <= EngMainTime)
          keepRenderingUntil = 0;
      }
      else
      {
        // Input that arrives during this sleep is noticed only afterwards, so idleSleep bounds the
        // delay it adds.
        EngMainSleepMs(idleSleep);
        if (idleCallback)
          idleCallback();
        if (g_program != this)
        {
          DebugInfo("Exiting as no eng_main_program. (EventDriven B)");
          quit = 1;
          break;
        }
      }
    }
    return true;
  }

  case ENG_LOOP_FULL:
    while (!quit)
    {
      EngMainUpdateTime();
      ProcessEvents();
      if (quit)
        break;
      DoFullFrame();
      if (g_program != this)
      {
        DebugInfo("Exiting as no eng_main_program. (Full)");
        quit = 1;
        break;
      }
      if (sleepAfterPass)
        EngMainSleepMs(sleepAfterPass);
    }
    return true;

  case ENG_LOOP_RENDER_WHEN_NEEDED:
    while (!quit)
    {
      EngMainUpdateTime();
      ProcessEvents();
      if (rwnRenderRequested)
      {
        // Cleared before the game runs, so a request made in TickCB or RenderCB brings another
        // pass.
        rwnRenderRequested = 0;
        if (rwnFrameRate != 0)
        {
          EngMainFramesPerSecond = rwnFrameRate;
          EngMainFrameTime = 1.0f / rwnFrameRate;
        }
        if (!quit)
        {
          Tick();
          Render();
          // idleSleep is only a switch in this loop: zero turns off both sleeps, while their
          // lengths come from RenderWhenNeededSetSleeps.
          if (idleSleep && rwnSleepAfterRender)
            EngMainSleepMs(rwnSleepAfterRender);
        }
        if (g_program != this)
        {
          DebugInfo("Exiting as no eng_main_program. (RenderWhenNeeded)");
          quit = 1;
          break;
        }
      }
      else
      {
        // This tick may itself call RequestRender, which the next pass then serves.
        if (rwnTickWhenIdle)
          Tick();
        if (idleCallback)
          idleCallback();
        if (idleSleep && rwnSleepIdle)
          EngMainSleepMs(rwnSleepIdle);
        if (g_program != this)
        {
          DebugInfo("Exiting as no eng_main_program. (RenderWhenNeeded B)");
          quit = 1;
          break;
        }
      }
    }
    return true;

  default:
    return false;
  }
}

void EngMainTestResetTiming()
{
  if (!g_program)
    return;
  g_program->previousWaits[0] = g_program->previousWaits[1] = g_program->previousWaits[2] = 0;
  g_program->nextAdaptation = 0;
  g_program->lastFrameTime = 0;
}

// ================================================================================================
// 6. Publish_Test
// ================================================================================================
void EngProgram::CheckPublishTestTimer()
{
  // A negative time means no test is waiting, and the clock is then not read.
  if (publishTestAt < 0 || EngMainUpdateTime() < publishTestAt)
    return;
  // Reset before firing, so the shot is taken once.
  publishTestAt = -1;
  PublishTestFire();
}

void EngProgram::PublishTestFire()
{
  EngDevice* device = mainWindow ? mainWindow->GetDevice() : nullptr;
  if (device)
  {
    DebugInfo("PublishTest> Saving screenshot...");
    // The shot goes into the user-data folder: the root of a drive is not writable on this system.
    char folder[600];
    const char* base = EngMainGetUserDataFolder();
    // Without a user-data folder the path is plain "Projects", relative to the working folder.
    snprintf(folder, sizeof(folder), "%s%sProjects", base, base[0] ? "/" : "");
    EngPlatformMakeFolders(folder);
    char path[700];
    snprintf(path, sizeof(path), "%s/Publish_ScreenShot.png", folder);
    g_publishShotWritten = device->SaveScreenCaptureToFile(path, ENG_IMAGE_PNG, false) ? 1 : 0;
    if (!g_publishShotWritten)
      DebugError(ENG_FN, "Could not save the screenshot <%s>", path);
  }
  else
    DebugError(ENG_FN, "No graphics device: no screenshot");
  DebugInfo("PublishTest> Exiting program");
  // The program quits whether or not the shot was saved; EngMainPublishTestSucceeded tells the two
  // apart.
  quit = 1;
}
