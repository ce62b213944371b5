// EngMain.cpp - process start and end, the engine clock.
//
//   1. Timing values and the clock
//   2. The main thread
//   3. WinMain and its steps
//   4. Ways out: exit, forced exit, the fatal error box
#include "EngMain.h"

#include "EngDebug.h"
#include "EngMiscSystem.h"
#include "EngProgram.h"
#include "EngWindow.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

// ================================================================================================
// 1. Timing values and the clock
// ================================================================================================
double EngMainTime = 0.0;
// Start values for 60 frames a second, so code that uses or divides by them before they are first
// set does not meet a 0.
float EngMainFrameTime = 1.0f / 60.0f;
float EngMainFramesPerSecond = 60.0f;

namespace
{
double RealNow()
{
  // The monotonic clock does not jump when the system's date or time is changed. Seconds and
  // nanoseconds are joined into one value: 12 s and 500000000 ns give 12.5.
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void RealSleepMs(unsigned ms)
{
  // 1500 ms becomes 1 s and 500000000 ns, because nanosleep rejects a nanosecond part of a full
  // second or more.
  timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
  // When a signal interrupts the sleep, nanosleep stores the remaining time in ts, so the next
  // round sleeps only for the rest.
  while (nanosleep(&ts, &ts) != 0)
  {
  }
}

const EngClockSource kRealClock = {RealNow, RealSleepMs};
const EngClockSource* g_clock = &kRealClock;
double g_clockStart = 0.0;
bool g_clockStarted = false;

char g_commandLine[1024] = "";
char g_publishTest = 0;
}  // namespace

// The source is kept by pointer and must outlive its use; null returns to the real clock.
// g_clockStart still holds a reading of the previous source, so EngMainStartClock has to follow if
// time is to count from 0 on the new one.
void EngMainSetClockSource(const EngClockSource* source) { g_clock = source ? source : &kRealClock; }
void EngMainSleepMs(unsigned ms) { g_clock->sleepMs(ms); }

void EngMainStartClock()
{
  g_clockStart = g_clock->now();
  g_clockStarted = true;
}

double EngMainGetTime()
{
  if (!g_clockStarted)
    EngMainStartClock();
  return g_clock->now() - g_clockStart;
}

namespace
{
std::atomic<double> g_publishedTime{0.0};
}  // namespace

// Sets the time the main thread sees until the next call, so everything done in between works with
// one value. The atomic copy is for other threads; relaxed order is enough because it publishes no
// other data along with the number.
double EngMainUpdateTime()
{
  EngMainTime = EngMainGetTime();
  g_publishedTime.store(EngMainTime, std::memory_order_relaxed);
  return EngMainTime;
}

// Other threads must not read EngMainTime, a plain double that the main thread writes; they get
// the value last published instead.
double EngMainTimeAnyThread()
{
  return EngMainIsThisTheMainThread() ? EngMainTime : g_publishedTime.load(std::memory_order_relaxed);
}

// ================================================================================================
// 2. The main thread
// ================================================================================================
namespace
{
pthread_t g_mainThread;
// pthread_t has no portable value for "none", hence the separate flag.
bool g_mainThreadSet = false;

// Recorded before main runs, so code on static initialisers can already ask; the clock starts there
// too, so no worker thread ever finds it unstarted.
struct MainThreadRecorder
{
  MainThreadRecorder()
  {
    EngMainRecordMainThread();
    EngMainStartClock();
  }
} g_mainThreadRecorder;
}  // namespace

// Whichever thread calls this counts as the main thread from then on.
void EngMainRecordMainThread()
{
  g_mainThread = pthread_self();
  g_mainThreadSet = true;
}

bool EngMainIsThisTheMainThread()
{
  if (!g_mainThreadSet)
  {
    DebugError(ENG_FN, "Main thread var not set");
    return true;
  }
  return pthread_equal(pthread_self(), g_mainThread) != 0;
}

void EngMainCheckInternals()
{
  DebugAssert(sizeof(EngInt8) == 1, ENG_FN, "sizeof(EngInt8) == 1");
  DebugAssert(sizeof(EngUInt8) == 1, ENG_FN, "sizeof(EngUInt8) == 1");
  DebugAssert(sizeof(EngInt16) == 2, ENG_FN, "sizeof(EngInt16) == 2");
  DebugAssert(sizeof(EngUInt16) == 2, ENG_FN, "sizeof(EngUInt16) == 2");
  DebugAssert(sizeof(EngInt32) == 4, ENG_FN, "sizeof(EngInt32) == 4");
  DebugAssert(sizeof(EngUInt32) == 4, ENG_FN, "sizeof(EngUInt32) == 4");
  // Results such as -1 travel as plain char here. Were char unsigned, -1 would read as 255 and the
  // test for result <= 0 in EngWinMain would take a failure for success.
  DebugAssert(char(-1) < 0, ENG_FN, "char is not signed.");
}

// ================================================================================================
// 3. WinMain and its steps
// ================================================================================================
const char* EngMainGetCommandLine() { return g_commandLine; }
bool EngMainIsPublishTest() { return g_publishTest != 0; }

// Set by EngProgram::Init when the command line asks for the test mode.
void EngMainSetPublishTest(bool on) { g_publishTest = on ? 1 : 0; }

namespace
{
const EngGame* g_game = nullptr;
}  // namespace

void EngMainSetGame(const EngGame* game) { g_game = game; }
const EngGame* EngMainGetGame() { return g_game; }

// Returns 1 when the program exists and is initialised. When the game's function fails, exitCode
// tells the two cases apart: 0 is an intended end without an error box, anything else is an error.
char EngMainCreateMainProgram(void* instance, const char* commandLine)
{
  if (!g_game)
  {
    DebugError(ENG_FN, "No game to run");
    return -1;
  }
  int exitCode = 0;
  bool ok = g_game->createAndInitMainProgram(instance, commandLine, &exitCode);
  if (ok)
  {
    if (EngMainGetProgram())
    {
      EngMainCheckInternals();
      return 1;
    }
    DebugError(ENG_FN, "eng_main_program was not created.");
    EngMainShowFatalErrorBox();
    EngMainDestroyMainProgram();
    return -1;
  }
  if (exitCode != 0)
  {
    DebugError(ENG_FN, "Init returned %d,  Exit %d.", 0, exitCode);
    // The box must come before the destruction, since it closes the window and shuts the program
    // down through EngMainGetProgram.
    EngMainShowFatalErrorBox();
    EngMainDestroyMainProgram();
    return (signed char)exitCode;
  }
  EngMainDestroyMainProgram();
  return 0;
}

char EngMainCreateMainWindow()
{
  EngProgram* program = EngMainGetProgram();
  if (!program)
  {
    DebugError(ENG_FN, "No main program");
    return 0;
  }
  // g_game is used without a check, so this belongs after EngMainCreateMainProgram, which does not
  // succeed without a game. EngWinMain returns a negative result at once and treats 0 as a failure
  // that deserves the error box.
  return program->CreateMainWindow(g_game->getTitle(), g_game->getWindowClassName(), g_game->getCreateWindowParms());
}

bool EngMainCreateMainGraphicsDevice()
{
  EngProgram* program = EngMainGetProgram();
  if (!program)
  {
    DebugError(ENG_FN, "No main program");
    return false;
  }
  return program->CreateMainGraphicsDevice();
}

void EngMainDestroyMainProgram()
{
  if (g_game)
    g_game->destroyMainProgram();
}

bool EngMainInitGameProgram(EngProgram* program, void* instance, const char* commandLine, int* exitCode)
{
  if (!program)
  {
    DebugError(ENG_FN, "No memory");
    *exitCode = -1;
    return false;
  }
  // A negative result from Init means stop without an error, 0 means failure and a positive one
  // success. The first two reach the caller as exit codes 0 and -1; on success *exitCode is not
  // written.
  char r = program->Init(instance, commandLine);
  if (r < 0)
  {
    *exitCode = 0;
    return false;
  }
  if (r == 0)
  {
    DebugError(ENG_FN, "Init Failed");
    *exitCode = -1;
    return false;
  }
  return true;
}

int EngWinMain(const char* commandLine)
{
  if (EngMainGetProgram())
  {
    DebugError(ENG_FN, "eng_main_program already exists.");
    return -1;
  }
  // A null command line becomes an empty one, and a longer one is cut to 1023 characters plus the
  // terminator.
  snprintf(g_commandLine, sizeof(g_commandLine), "%s", commandLine ? commandLine : "");
  // Reset before the program is created, because its Init is what may turn the test mode on.
  g_publishTest = 0;

  char result = EngMainCreateMainProgram(nullptr, g_commandLine);
  if (result <= 0)
    return result;

  result = EngMainCreateMainWindow();
  if (result < 0)
    return result;
  if (result == 0)
  {
    EngMainShowFatalErrorBox();
    EngMainDestroyMainProgram();
    return -1;
  }
  if (!EngMainCreateMainGraphicsDevice())
  {
    EngMainShowFatalErrorBox();
    EngMainDestroyMainProgram();
    return -1;
  }
  EngMainGetProgram()->RunMainLoop();
  EngMainDestroyMainProgram();
  // Asked after the program has been destroyed, so the test's outcome must not be stored in the
  // program object. A successful test ends with 100, which sets it apart from the 0 of a normal
  // run.
  if (g_publishTest)
    return EngMainPublishTestSucceeded() ? 100 : -1;
  return 0;
}

// ================================================================================================
// 4. Ways out
// ================================================================================================
namespace
{
// One flag per thread: a fatal error in a worker does not mark the others.
thread_local bool g_threadFatal = false;
}  // namespace

namespace
{
// The log reaches the program through these (EngDebug.h): it sits below the engine, beside the servers.
const bool g_debugHooksInstalled = [] {
  // Runs during static initialisation, after g_mainThreadRecorder because that is defined earlier
  // in this file, so the time hook finds the main thread and the clock already set.
  DebugProgramHooks hooks;
  hooks.time = EngMainTimeAnyThread;
  hooks.running = [] { return EngMainGetProgram() != nullptr; };
  hooks.quitting = [] {
    EngProgram* program = EngMainGetProgram();
    return program && program->IsQuitting();
  };
  hooks.forceExit = EngMainForceExitNow;
  hooks.exit = EngMainCallExit;
  DebugSetProgramHooks(hooks);
  return true;
}();
}  // namespace

// Does not return on the main thread. On any other thread it only marks the thread and returns, so
// the caller must check EngMainThreadHadFatalError and leave its work itself.
void EngMainCallExit(int code)
{
  DebugInfo("Exiting.");
  if (EngMainIsThisTheMainThread())
  {
    // _exit skips static destructors and exit handlers and does not flush the C streams, so
    // unwritten output would be lost without this.
    fflush(nullptr);
    _exit(code);
  }
  DebugError(ENG_FN, "Exiting thread...");
  g_threadFatal = true;
}

bool EngMainThreadHadFatalError() { return g_threadFatal; }

void EngMainForceExitNow(const char* caption, const char* text)
{
  if (EngProgram* program = EngMainGetProgram())
    program->ForceExitNow(caption, text, false);
}

// Only sets the flag and returns, with the window and the program still in place;
// EngMiscExitProgramNow tears them down on the spot.
void EngMiscCloseProgram()
{
  if (EngProgram* program = EngMainGetProgram())
    program->SetQuitFlag();
}

// Destroys the window and then shuts the program down, but leaves the program object to
// EngMainDestroyMainProgram. With returnAfterwards false the process ends here and the call does
// not return.
bool EngMiscExitProgramNow(bool returnAfterwards)
{
  EngProgram* program = EngMainGetProgram();
  EngWindow* window = program ? program->GetMainWindow() : nullptr;
  if (window)
    window->Destroy();
  DebugInfo("Exiting main program.");
  if (program)
    program->Shutdown();
  // The window is destroyed in full screen too, so a box can always be shown afterwards (a full-screen
  // device that could not be given up would have hidden it).
  if (returnAfterwards)
    return true;
  EngMiscDrainMessages(4.0);
  fflush(nullptr);
  _exit(0);
}

int EngMainShowFatalErrorBox()
{
  // Passing true makes this come back, so that the box can appear once the window is gone.
  EngMiscExitProgramNow(true);
  const char* logName = DebugGetLogFilename();
  // Tests only that the file exists. Without one there is nothing to offer, so a plain message
  // replaces the question and the result is 0.
  bool haveLog = access(logName, F_OK) == 0;
  if (!haveLog)
  {
    EngMiscShowMessageBox_PC(3, "Error Running Program",
                             "The program had to terminate prematurely. No error logs were generated.");
    return 0;
  }
  int answer = EngMiscAskYesNo_PC("Error Running Program",
                                  "The program had to terminate prematurely.\n\nDo you wish to see the log file ?");
  if (answer == 1)
    EngMiscOpenWithDesktop_PC(logName);
  return answer;
}
