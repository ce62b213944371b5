// EngMain.h - process start and end, the engine clock and the timing values the whole game reads.
#pragma once

#include "EngTypes.h"

class EngProgram;
struct _EngCreateWindowParms;

// ---- Engine timing (main thread writes, everyone reads) -----------------------------------------
extern double EngMainTime;            // seconds since the clock was started; 0 until the first update
extern float EngMainFrameTime;        // seconds of the last frame; 1/60 at start
extern float EngMainFramesPerSecond;  // 60 at start

void EngMainStartClock();
// Seconds since EngMainStartClock (monotonic clock).
double EngMainGetTime();
// Reads EngMainGetTime into EngMainTime and returns it.
double EngMainUpdateTime();
// EngMainTime for code that may run on any thread (the log): on the main thread EngMainTime itself,
// elsewhere a copy the main loop publishes with each update, never the variable it is writing.
double EngMainTimeAnyThread();

// The clock and the sleeps of the engine can be replaced, so tests run waits of seconds in microseconds.
struct EngClockSource
{
  double (*now)();                  // seconds, monotonic
  void (*sleepMs)(unsigned ms);     // waits (a fake advances its clock)
};
// Null restores the real clock.
void EngMainSetClockSource(const EngClockSource* source);
void EngMainSleepMs(unsigned ms);

// ---- Start and end ------------------------------------------------------------------------------
// The process entry (WinMain): the whole command line as one text. Returns the exit code.
int EngWinMain(const char* commandLine);
// 1 go on; 0 the game stopped quietly; any other value is the exit code the game asked for.
char EngMainCreateMainProgram(void* instance, const char* commandLine);
char EngMainCreateMainWindow();
bool EngMainCreateMainGraphicsDevice();
void EngMainDestroyMainProgram();
void EngMainCheckInternals();
void EngMainRecordMainThread();
bool EngMainIsThisTheMainThread();
// On the main thread ends the process with code. On another thread it returns: the thread is marked
// (EngMainThreadHadFatalError) and an engine thread then runs its normal exit, so its owner's
// shut-down completes (ending the thread inside the engine would leave that owner waiting for ever).
void EngMainCallExit(int code);
// True on a thread that reported a fatal error.
bool EngMainThreadHadFatalError();
void EngMainForceExitNow(const char* caption, const char* text);
int EngMainShowFatalErrorBox();
bool EngMiscExitProgramNow(bool returnAfterwards);
void EngMiscCloseProgram();

EngProgram* EngMainGetProgram();
_EngDeviceType EngMainGetDeviceType();
// The main back end draws (false in logic tests, whose drawing calls answer their defaults).
inline bool EngMainIsMainBackEnd() { return EngMainGetDeviceType() == ENG_DEVICE_MAIN; }
const char* EngMainGetCommandLine();
bool EngMainIsPublishTest();
void EngMainSetPublishTest(bool on);
// Whether the test mode's screenshot was written (the exit code is 100 only then).
bool EngMainPublishTestSucceeded();
// True once SIGINT or SIGTERM asked the program to end (the main loop then quits). A loop of its own
// that runs outside the main loop (a modal dialog) checks it and ends itself. Any thread.
bool EngMainQuitSignalled();
// Where the test mode saves its screenshot: "Projects/Publish_ScreenShot.png" in the user-data folder
// the game named (EngMainSetUserDataFolder), else in the current folder.
void EngMainSetUserDataFolder(const char* folder);
const char* EngMainGetUserDataFolder();

// The game's share of creating its program: runs Init on the program it made (null: "No memory") and
// turns the result into the protocol's answer: true to go on; false with *exitCode 0 for a quiet stop
// (Init < 0) or -1 for a failure ("Init Failed").
bool EngMainInitGameProgram(EngProgram* program, void* instance, const char* commandLine, int* exitCode);

// ---- The game the engine runs ----------------------------------------------------------------------
// The engine knows the game only through this table, which the program's entry point hands over
// (EngMainSetGame) before EngWinMain: the game's own, or an engine test's stand-in.
struct EngGame
{
  // Makes the game's program and runs its Init (see EngMainInitGameProgram for the answer).
  bool (*createAndInitMainProgram)(void* instance, const char* commandLine, int* exitCode);
  void (*destroyMainProgram)();
  const char* (*getWindowClassName)();
  const char* (*getTitle)();
  _EngCreateWindowParms* (*getCreateWindowParms)();
};
// The game to run; it must outlive every EngWinMain. Null: none (EngWinMain then fails).
void EngMainSetGame(const EngGame* game);
const EngGame* EngMainGetGame();

// The game's table, defined by the program linked with the engine; read by the process entry only.
const EngGame& MainGetEngGame();
