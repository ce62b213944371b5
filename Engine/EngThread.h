// EngThread.h - worker threads with a shared mutex, wait threads, and the engine's plain mutex.
//
// An EngThread runs InitCB once, then TickCB every tick interval until it returns false or the owner
// calls Destroy, then ExitCB, all on its own thread. Owner and thread share one mutex per thread
// object (WaitForMutex / DoneWithMutex) around the data they both touch. EngMutex is the plain mutex of
// the rest of the program: Lock gives up after its time-out instead of hanging.
//
// Unlike a polling design that forces a stuck mutex free, nothing here ever releases a mutex that
// another thread holds: a side that waits too long is reported and keeps waiting (thread loop) or gives
// up its own attempt (WaitForMutex, EngMutex::Lock). Destroy joins the thread, so nothing leaks and no
// callback runs after Destroy has returned.
#pragma once

#include "EngTypes.h"

#include <atomic>
#include <functional>
#include <pthread.h>

// ================================================================================================
// EngThread
// ================================================================================================
class EngThread
{
public:
  // name: at most 15 characters are kept. verbosity 0 is silent; above 0 subclasses log their steps.
  EngThread(const char* name, char verbosity);
  // Destroy(true). A subclass whose ExitCB must run calls Destroy in its own destructor: by the time
  // this one runs the subclass part is gone.
  virtual ~EngThread();

  // On the thread: false ends the thread before its first tick. Default: true.
  virtual bool InitCB();
  // On the thread, every tick interval: false ends the thread. Default: the tick callback's answer, or
  // true without one.
  virtual bool TickCB();
  // On the thread, last call. destroyedByOwner: 1 when Destroy asked the thread to end.
  virtual void ExitCB(char destroyedByOwner);

  // Starts the thread (a given name replaces the stored one); a thread already running is destroyed
  // first. True when the thread runs; InitCB follows on the thread.
  char Create(const char* name = nullptr);
  // Owner only: asks the thread to end, waits until ExitCB has run and the thread is gone, resets.
  void Destroy(char byOwner);

  // Take and release the shared mutex (owner or thread). False when it could not be had within the
  // maximum wait, when the thread is not set up, or when the calling thread already holds it.
  bool WaitForMutex();
  void DoneWithMutex();

  // Owner only: true while the thread runs; a thread that has ended is destroyed here (false).
  bool IsThreadRunning();
  bool IsRunning() const { return m_state.load() == 2; }
  // True while some side holds the shared mutex through WaitForMutex.
  char HasMutex() const { return m_state.load() != 0 && m_hasMutex.load(); }
  // True once the owner asked the thread to end; long ticks poll it to leave early.
  char IsDestroying() const { return m_state.load() != 0 && m_destroyedByOwner.load(); }

  // Seconds between ticks (negative gives 0, kept in whole milliseconds). Default 1 ms.
  void SetTickInterval(double seconds);
  double GetTickInterval() const { return m_tickIntervalMs.load() / 1000.0; }
  void SetTickCallback(char (*callback)(int data), int data);
  void SetExitCallback(void (*callback)(int data), int data);
  // How long the thread waits for the owner's hold before it reports it (negative gives 0). Default 30 s.
  void SetMaxMutexHoldTime(double seconds);
  // How long WaitForMutex tries before it gives up. Default 30 s.
  void SetMaxMutexWaitTime(double seconds);

  const char* GetName() const { return m_name; }
  char GetVerbosity() const { return m_verbosity; }

protected:
  char m_verbosity;

private:
  static void* ThreadEntry(void* self);
  void DoThreadMain();
  void ResetVars();
  void SetExitRequest();

  char m_name[16];
  std::atomic<EngUInt32> m_tickIntervalMs;
  char (*m_tickCallback)(int);
  int m_tickCallbackData;
  void (*m_exitCallback)(int);
  int m_exitCallbackData;
  std::atomic<double> m_maxMutexHoldTime;
  std::atomic<double> m_maxMutexWaitTime;

  std::atomic<char> m_state;  // 0 not set up, 1 being created, 2 running
  std::atomic<char> m_hasMutex;
  std::atomic<pthread_t> m_mutexHolder;
  std::atomic<char> m_initRequested;
  std::atomic<char> m_exitRequested;
  std::atomic<char> m_exited;
  std::atomic<char> m_destroyedByOwner;
  char m_threadCreated;  // owner side only
  pthread_t m_thread;
  pthread_mutex_t m_mutex;
  char m_mutexInitialised;
};

// ================================================================================================
// Wait threads: one function on its own thread, waited for up to a time-out
// ================================================================================================
// Calls its function once on the thread, then ends.
class EngWaitThread : public EngThread
{
public:
  EngWaitThread(std::function<void()> function, const char* name, char verbosity);
  ~EngWaitThread() override;
  bool InitCB() override;
  bool TickCB() override;
  void ExitCB(char destroyedByOwner) override;
  // 0 new, 1 calling, 2 called, 3 ended.
  char GetCallState() const { return m_callState.load(); }

private:
  std::function<void()> m_function;
  std::atomic<char> m_callState;
  char m_waitName[16];
  char m_waitVerbosity;
};

// Runs function(data) on a new thread and waits until it returns or the seconds have passed; always
// true. After a time-out the function goes on running on its own: everything data points to must
// outlive it (the closure form below owns what it captures). Its thread is reclaimed by a later call
// or by EngThreadReapWaitThreads.
char EngThreadFunctionWithTimeout(void (*function)(void* data), void* data, double seconds, const char* name,
                                  char verbosity);
char EngThreadFunctionWithTimeout(std::function<void()> function, double seconds, const char* name,
                                  char verbosity);
// Reclaims the wait threads left running by time-outs once they have finished, waiting up to the
// given seconds for them. Returns how many are still running. The program calls it at shut-down.
int EngThreadReapWaitThreads(double waitSeconds);

// ================================================================================================
// EngMutex
// ================================================================================================
class EngMutex
{
public:
  // Not set up, time-out 1000 ms; with seconds above 0 Setup(seconds) runs.
  explicit EngMutex(double seconds = 0);
  ~EngMutex();
  EngMutex(const EngMutex&) = delete;
  EngMutex& operator=(const EngMutex&) = delete;

  // "Already setup." (false) when set up; seconds above 0 set the time-out; then the mutex is made.
  bool Setup(double seconds);
  // True when set up, else Setup.
  char SetupIfNeeded(double seconds);
  // 0 or less gives 1000 ms.
  void SetTimeout(double seconds);
  // Waits up to the time-out; "Could not lock mutex." and false when it passes (or when the calling
  // thread holds the mutex already: it is not recursive).
  bool Lock();
  // One attempt, silent: false when another thread (or the caller) holds it. For a frame that must
  // not wait and will try again on the next.
  bool TryLock();
  // True when the calling thread held the mutex and released it.
  bool Unlock();
  bool IsSetup() const { return m_setup; }

private:
  pthread_mutex_t m_mutex;
  std::atomic<pthread_t> m_owner;  // the holding thread, or none
  char m_setup;
  int m_timeoutMs;
};
