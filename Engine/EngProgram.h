// EngProgram.h - the program object: the callbacks through which the engine tells the game what happens,
// the quit flag, the main loop and its settings.
//
// One program exists at a time (EngMainGetProgram). Char results of start-up callbacks: > 0 go on,
// 0 failure (logged, the program stops), < 0 stop quietly.
#pragma once

#include "EngTypes.h"

#include <atomic>

class EngWindow;
struct _EngCreateWindowParms;

// Input events given to InputCB.
enum _EngDesktopInputType
{
  ENG_INPUT_POINTER_MOVE = 1,  // p1, p2: client position in pixels
  ENG_INPUT_BUTTON = 2,        // p1: 0 left, 1 right, 2 middle; p2: 1 pressed, 0 released
  ENG_INPUT_DOUBLE_CLICK = 3,  // p1: button
  ENG_INPUT_WHEEL = 4,         // p1: notches x lines per notch
  ENG_INPUT_KEY_DOWN = 5,      // p1: Windows virtual-key code
  ENG_INPUT_KEY_UP = 6,
  ENG_INPUT_CHARACTER = 7,     // p1: Windows-1252 character (control characters included)
};
typedef float EngInputParm1;
typedef float EngInputParm2;

// Main-loop kinds.
enum
{
  ENG_LOOP_CONSTANT_FRAME_RATE = 0,
  ENG_LOOP_FULL_RENDER = 1,
  ENG_LOOP_EVENT_DRIVEN = 2,
  ENG_LOOP_FULL = 3,
  ENG_LOOP_RENDER_WHEN_NEEDED = 4,
};

class EngProgram
{
public:
  EngProgram();
  virtual ~EngProgram();

  // ---- Callbacks, in slot order ----------------------------------------------------------------
  virtual char InitCB(char* commandLine) { return 1; }
  virtual char PreCreateWindowCB(EngWindow* window, _EngCreateWindowParms* parms) { return 1; }
  virtual char PreDeviceInitCB() { return 1; }
  virtual char PostDeviceInitCB() { return 1; }
  // The program's graphics objects, made once the device is and destroyed before it goes.
  virtual bool CreateGraphicsObjectsCB() { return true; }
  virtual void DestroyGraphicsObjectsCB() {}
  // Once per tick; in the "full" loop kind the result says whether to render.
  virtual bool TickCB() { return true; }
  // Clears to red 0.2, green 0.4, blue 0.3 and draws the texture cursor.
  virtual void RenderCB();
  virtual bool InputCB(_EngDesktopInputType kind, EngInputParm1 p1, EngInputParm2 p2) { return false; }
  virtual void OrientationChangedCB(int orientation) {}
  virtual void ComputerSleepingCB(bool sleeping) {}
  virtual void ActivatedCB(bool active) {}
  virtual void MinimisedCB(bool minimised) {}
  // Each skipped tick while the main window is minimised (before the minimised hook): what must go on.
  virtual void MinimisedTickCB() {}
  virtual void DisplayChangedCB() {}
  // Before the device and the program's graphics objects go (not for a mode change, which keeps them).
  virtual void PreDestroyDeviceCB() {}
  virtual void ExitCB() {}

  // ---- Start and end ---------------------------------------------------------------------------
  char Init(void* instance, const char* commandLine);
  char CreateMainWindow(const char* title, const char* className, _EngCreateWindowParms* parms);
  EngWindow* DoCreateMainWindow(const char* title, _EngCreateWindowParms* parms, char* result);
  bool CreateMainGraphicsDevice();
  void QuitMainLoop();
  void SetQuitFlag() { quit = 1; }
  void ClearQuitFlag() { quit = 0; }
  bool IsQuitting() const { return quit != 0; }
  bool IsSuspended() const { return suspended != 0; }
  void Shutdown();
  void ForceExitNow(const char* caption, const char* text, bool quiet);
  void ShowPopupAfterExiting();
  void SetAfterExitCallback(void (*callback)()) { afterExitCallback = callback; }
  static bool SetMainDeviceType(_EngDeviceType type);
  void SetGPUSyncMethod(bool enabled, int method, bool tryOther);
  int GetGPUSyncMethod() const { return gpuSyncMethod; }
  bool GetGPUSyncTryOther() const { return gpuSyncTryOther != 0; }
  void SetGPUSyncMethodValue(int method) { gpuSyncMethod = method; }
  void ComputerSleeping(bool sleeping);
  void CallActivated(bool active);
  void CallDisplayChanged();
  EngWindow* GetMainWindow() const { return mainWindow; }
  void SetPauseWhenMinimised(bool on) { pauseWhenMinimised = on ? 1 : 0; }
  // Refused (false) when a hook is already set and a new one is given.
  bool SetMinimisedHook(void (*hook)(char isTick, char isRender, void* data), void* data);

  // ---- Main loop -------------------------------------------------------------------------------
  bool RunMainLoop();
  void SetMainLoopType(int kind);
  int GetMainLoopType() const { return loopKind; }
  void ConstantFrameRateLoopSetConstantFrameRate(float fps);
  void ConstantFrameRateLoopSetAdaptive() { adaptive = 1; }
  // The highest target the constant frame rate takes, adaptive or not (at most 240).
  void ConstantFrameRateLoopSetCeiling(float fps);
  float GetConstantFrameRateTarget() const { return constantTarget; }
  void SetMinimumWaitIterations(int n) { minWaitIterations = n; }
  void SetCoarseWait(bool coarse) { coarseWait = coarse ? 1 : 0; }
  void SetProcessEventsWhileWaiting(bool on) { processEventsWhileWaiting = on ? 1 : 0; }
  void SetSleepAfterPass(unsigned ms) { sleepAfterPass = ms; }
  void SetFrameTimeSmoothing(bool on) { smoothing = on ? 1 : 0; }
  void SetIdleSleep(int ms) { idleSleep = ms < 0 ? 0 : unsigned(ms); }
  void RenderWhenNeededSetSleeps(int afterRender, int idle);
  void SetEventDrivenOptions(bool tick, bool render, bool mouseMoveRenders, float fps, float holdTime);
  void SetIdleCallback(void (*callback)()) { idleCallback = callback; }
  void SetRenderWhenNeededOptions(float fps, bool tickWhenIdle);
  void RequestRender();
  void RequestRenderTwice();
  void InputArrived(bool isPointerMove);
  void KeepRendering();
  char ProcessEvents();
  void Tick();
  void Render();
  void DoFullFrame();
  bool DoConstantFrameRateTick();
  // One adaptation of the constant-frame-rate target from the 1 ms waits of the last four frames: a
  // machine that waits a lot has time to spare. Steps of 3 between 60 and 240 (120 for middling waits).
  static float AdaptConstantFrameRate(float target, int waitSum);
  bool ClearPendingMessages();
  // Full-loop frame timing (kind 3); also used by EngMiscRenderFrameNow.
  void FullLoopFrameTiming();

  // Publish_Test: the timer that saves a screenshot and quits.
  void SetPublishTestDelay(double seconds) { publishTestDelay = seconds; }

private:
  bool MinimisedSkip(char isTick, char isRender);
  void CheckPublishTestTimer();
  void PublishTestFire();
  void DestroyWindowAndDevice();
  bool DeviceReady() const;

  std::atomic<char> quit{0};
  std::atomic<char> suspended{0};
  std::atomic<char> popupAfterExit{0};
  EngWindow* mainWindow = nullptr;
  char pauseWhenMinimised = 1;
  void (*minimisedHook)(char, char, void*) = nullptr;
  void* minimisedHookData = nullptr;
  void (*afterExitCallback)() = nullptr;

  // Main loop settings.
  int loopKind = ENG_LOOP_CONSTANT_FRAME_RATE;
  float constantTarget = 60.0f;
  int minWaitIterations = 0;
  char coarseWait = 0;
  char processEventsWhileWaiting = 1;
  char adaptive = 0;
  float constantCeiling = 240.0f;
  std::atomic<char> wakeRequest{0};
  unsigned sleepAfterPass = 0;
  char smoothing = 0;
  float smoothHistory[4] = {0, 0, 0, 0};
  unsigned idleSleep = 3;
  int renderRequests = 1;
  double keepRenderingUntil = 0;
  char edTick = 1, edRender = 1, edMouseMoveRenders = 1;
  float edFrameRate = 60.0f;
  float edHoldTime = 0.5f;
  void (*idleCallback)() = nullptr;
  float rwnFrameRate = 60.0f;
  unsigned rwnSleepAfterRender = 0, rwnSleepIdle = 3;
  char rwnTickWhenIdle = 1;
  char rwnRenderRequested = 1;
  int previousWaits[3] = {0, 0, 0};
  double nextAdaptation = 0;
  double lastFrameTime = 0;

  int gpuSyncMethod = -1;
  char gpuSyncTryOther = 0;

  double publishTestDelay = 15.0;
  double publishTestAt = -1;  // engine time at which the timer fires; < 0: not running

  friend void EngMainTestResetTiming();
};

// Tests only: the adaptation state as it is at program start.
void EngMainTestResetTiming();
