// EngThread.cpp - worker threads, wait threads and the engine's mutex on POSIX threads.
//
//   1. Timed locking shared by both mutex kinds
//   2. EngThread: set-up, the thread body, the shared mutex, destruction
//   3. EngWaitThread and EngThreadFunctionWithTimeout
//   4. EngMutex
//
// Waits here are in real time, never the engine's injectable clock: a thread waits on other threads.
#include "EngThread.h"

#include "EngDebug.h"
#include "EngMain.h"
#include "EngMemory.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

// ================================================================================================
// 1. Timed locking
// ================================================================================================
namespace
{
double Now()
{
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void SleepSeconds(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// An error-checking mutex: a second lock by its holder is refused instead of deadlocking, and an unlock
// by a thread that does not hold it is refused instead of being undefined.
bool InitErrorCheckMutex(pthread_mutex_t* m)
{
  pthread_mutexattr_t attr;
  if (pthread_mutexattr_init(&attr) != 0)
    return false;
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ERRORCHECK);
  int rc = pthread_mutex_init(m, &attr);
  pthread_mutexattr_destroy(&attr);
  return rc == 0;
}

// 0 when locked within the seconds, else the error (ETIMEDOUT, or EDEADLK for the holder itself).
// Try-locks 1 ms apart against the monotonic clock: immune to changes of the wall clock.
int LockWithin(pthread_mutex_t* m, double seconds)
{
  const double deadline = Now() + (seconds > 0 ? seconds : 0);
  for (;;)
  {
    int rc = pthread_mutex_trylock(m);
    if (rc != EBUSY)
      return rc;
    if (Now() >= deadline)
      return ETIMEDOUT;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}
}  // namespace

// ================================================================================================
// 2. EngThread
// ================================================================================================
EngThread::EngThread(const char* name, char verbosity)
  : m_verbosity(verbosity),
    m_name{},
    m_tickIntervalMs(1),
    m_tickCallback(nullptr),
    m_tickCallbackData(0),
    m_exitCallback(nullptr),
    m_exitCallbackData(0),
    m_maxMutexHoldTime(30.0),
    m_maxMutexWaitTime(30.0),
    m_state(0),
    m_hasMutex(0),
    m_mutexHolder(pthread_t()),
    m_initRequested(0),
    m_exitRequested(0),
    m_exited(0),
    m_destroyedByOwner(0),
    m_threadCreated(0),
    m_thread(),
    m_mutex(),
    m_mutexInitialised(0)
{
  EngSafeStrcpy(m_name, name ? name : "", sizeof(m_name));
}

EngThread::~EngThread()
{
  Destroy(1);
  if (m_mutexInitialised)
    pthread_mutex_destroy(&m_mutex);
}

bool EngThread::InitCB() { return true; }

bool EngThread::TickCB() { return m_tickCallback ? m_tickCallback(m_tickCallbackData) != 0 : true; }

void EngThread::ExitCB(char destroyedByOwner)
{
  if (m_exitCallback)
    m_exitCallback(m_exitCallbackData);
}

void EngThread::ResetVars()
{
  m_state = 0;
  m_hasMutex = 0;
  m_mutexHolder = pthread_t();
  m_initRequested = 0;
  m_exitRequested = 0;
  m_exited = 0;
  m_destroyedByOwner = 0;
  m_threadCreated = 0;
  m_thread = pthread_t();
}

void EngThread::SetTickInterval(double seconds)
{
  if (seconds < 0)
    seconds = 0;
  m_tickIntervalMs = EngUInt32(seconds * 1000.0);
}

void EngThread::SetTickCallback(char (*callback)(int), int data)
{
  m_tickCallback = callback;
  m_tickCallbackData = data;
}

void EngThread::SetExitCallback(void (*callback)(int), int data)
{
  m_exitCallback = callback;
  m_exitCallbackData = data;
}

void EngThread::SetMaxMutexHoldTime(double seconds) { m_maxMutexHoldTime = seconds < 0 ? 0 : seconds; }
void EngThread::SetMaxMutexWaitTime(double seconds) { m_maxMutexWaitTime = seconds < 0 ? 0 : seconds; }

char EngThread::Create(const char* name)
{
  if (name)
    EngSafeStrcpy(m_name, name, sizeof(m_name));
  if (m_state != 0)
  {
    DebugError(ENG_FN, "Already Initialsed [%d]", int(m_state.load()));
    Destroy(1);
  }
  if (!m_mutexInitialised)
  {
    if (!InitErrorCheckMutex(&m_mutex))
    {
      DebugError(ENG_FN, "pthread_mutex_init() failed");
      return 0;
    }
    m_mutexInitialised = 1;
  }
  // The requests are in place before the thread exists, so its first look finds InitCB to run.
  m_exited = 0;
  m_exitRequested = 0;
  m_destroyedByOwner = 0;
  m_initRequested = 1;
  m_state = 1;
  if (pthread_create(&m_thread, nullptr, ThreadEntry, this) != 0)
  {
    DebugError(ENG_FN, "pthread_create() failed");
    ResetVars();
    return 0;
  }
  m_threadCreated = 1;
  pthread_setname_np(m_thread, m_name);
  m_state = 2;
  DebugInfoQuickAlt(ENG_FN, "Thread <%s> created.", m_name);
  return 1;
}

void* EngThread::ThreadEntry(void* self)
{
  static_cast<EngThread*>(self)->DoThreadMain();
  return nullptr;
}

void EngThread::SetExitRequest()
{
  bool locked = WaitForMutex();
  m_exitRequested = 1;
  if (locked)
    DoneWithMutex();
}

void EngThread::DoThreadMain()
{
  const pthread_t self = pthread_self();
  for (;;)
  {
    const char state = m_state.load();
    if (state != 1 && state != 2)
      return;

    // While the owner is inside its shared section the thread does not tick. Holding it too long is
    // reported once; the mutex is never taken from its holder.
    if (m_hasMutex && !pthread_equal(m_mutexHolder.load(), self))
    {
      double start = Now();
      bool reported = false;
      while (m_hasMutex && !pthread_equal(m_mutexHolder.load(), self))
      {
        if (!reported && Now() - start > m_maxMutexHoldTime)
        {
          DebugError(ENG_FN, "Mutex - mutex locked for longer than max time allowed <%s>", m_name);
          reported = true;
        }
        SleepSeconds(0.01);
      }
    }

    if (m_initRequested || m_exitRequested)
    {
      if (!WaitForMutex())
        continue;
      if (m_initRequested)
      {
        m_initRequested = 0;
        DoneWithMutex();
        if (!InitCB() || EngMainThreadHadFatalError())
          SetExitRequest();
        continue;
      }
      m_exitRequested = 0;
      DoneWithMutex();
      ExitCB(m_destroyedByOwner);
      bool locked = WaitForMutex();
      m_exited = 1;
      if (locked)
        DoneWithMutex();
      return;
    }

    if (state == 2)
    {
      // A fatal error reported on this thread ends it through its normal exit, like a false tick.
      if (!TickCB() || EngMainThreadHadFatalError())
        SetExitRequest();
      else if (EngUInt32 ms = m_tickIntervalMs.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    else
      SleepSeconds(0.001);
  }
}

bool EngThread::WaitForMutex()
{
  if (m_state == 0 || !m_mutexInitialised)
  {
    DebugError(ENG_FN, "Thread not setup");
    return false;
  }
  const pthread_t self = pthread_self();
  if (m_hasMutex && pthread_equal(m_mutexHolder.load(), self))
  {
    DebugError(ENG_FN, "Already have mutex");
    return false;
  }
  int rc = LockWithin(&m_mutex, m_maxMutexWaitTime);
  if (rc != 0)
  {
    DebugError(ENG_FN, "Wait timed-out");
    return false;
  }
  m_mutexHolder = self;
  m_hasMutex = 1;
  return true;
}

void EngThread::DoneWithMutex()
{
  if (m_state == 0 || !m_mutexInitialised || !m_hasMutex || !pthread_equal(m_mutexHolder.load(), pthread_self()))
    return;
  m_hasMutex = 0;
  m_mutexHolder = pthread_t();
  pthread_mutex_unlock(&m_mutex);
}

bool EngThread::IsThreadRunning()
{
  if (m_state == 0)
    return false;
  if (m_exited)
  {
    Destroy(1);
    return false;
  }
  return true;
}

void EngThread::Destroy(char byOwner)
{
  if (m_state == 0 || !m_threadCreated)
    return;
  if (pthread_equal(pthread_self(), m_thread))
  {
    DebugError(ENG_FN, "Called from its own thread <%s>", m_name);
    return;
  }
  DoneWithMutex();
  bool locked = WaitForMutex();
  m_exitRequested = 1;
  m_destroyedByOwner = byOwner ? 1 : 0;
  if (locked)
    DoneWithMutex();

  // A tick stuck in a blocking call keeps us here: giving up would leave the thread running on an
  // object that is about to go away. Say so once, then go on waiting.
  double start = Now();
  bool reported = false;
  bool joined = false;
  while (!m_exited)
  {
    // A thread that ended some other way never sets m_exited: notice it rather than wait for ever.
    if (pthread_tryjoin_np(m_thread, nullptr) == 0)
    {
      joined = true;
      break;
    }
    if (!reported && Now() - start > 10.0)
    {
      DebugError(ENG_FN, "Still waiting for thread <%s> to end", m_name);
      reported = true;
    }
    SleepSeconds(0.001);
  }
  if (!joined)
    pthread_join(m_thread, nullptr);
  ResetVars();
  DebugInfoQuickAlt(ENG_FN, "Thread <%s> destroyed.", m_name);
}

// ================================================================================================
// 3. EngWaitThread and EngThreadFunctionWithTimeout
// ================================================================================================
EngWaitThread::EngWaitThread(std::function<void()> function, const char* name, char verbosity)
  : EngThread(name, verbosity), m_function(std::move(function)), m_callState(0), m_waitName{}, m_waitVerbosity(verbosity)
{
  EngSafeStrcpy(m_waitName, name ? name : "", sizeof(m_waitName));
}

EngWaitThread::~EngWaitThread() { Destroy(1); }

bool EngWaitThread::InitCB()
{
  if (m_waitVerbosity > 0)
    DebugInfo("EWT %s> InitCB().", m_waitName);
  return true;
}

bool EngWaitThread::TickCB()
{
  m_callState = 1;
  if (m_function)
  {
    if (m_waitVerbosity > 0)
      DebugInfo("EWT %s> Calling function...", m_waitName);
    m_function();
    if (m_waitVerbosity > 0)
      DebugInfo("EWT %s> Done calling function.", m_waitName);
  }
  else
    DebugError(ENG_FN, "EWT %s> No function to call.", m_waitName);
  m_callState = 2;
  return false;
}

void EngWaitThread::ExitCB(char destroyedByOwner)
{
  if (m_waitVerbosity > 0)
    DebugInfo("EWT %s> ExitCB(%d).", m_waitName, int(destroyedByOwner));
  m_callState = 3;
}

namespace
{
// Wait threads whose function outlived its time-out; whoever holds the lock owns them.
std::mutex g_orphansLock;
std::vector<EngWaitThread*> g_orphans;

// At the program's end the wait threads that have finished since the last reaping are let go, after a
// short grace for one still finishing (an address lookup the login stopped waiting for).
struct OrphansAtExit
{
  ~OrphansAtExit();
} g_orphansAtExit;
}  // namespace

int EngThreadReapWaitThreads(double waitSeconds)
{
  std::lock_guard<std::mutex> lock(g_orphansLock);
  double deadline = Now() + waitSeconds;
  for (;;)
  {
    for (size_t i = 0; i < g_orphans.size();)
    {
      if (!g_orphans[i]->IsThreadRunning())
      {
        delete g_orphans[i];
        g_orphans.erase(g_orphans.begin() + long(i));
      }
      else
        ++i;
    }
    if (g_orphans.empty() || Now() >= deadline)
      return int(g_orphans.size());
    SleepSeconds(0.005);
  }
}

OrphansAtExit::~OrphansAtExit() { EngThreadReapWaitThreads(0.25); }

char EngThreadFunctionWithTimeout(std::function<void()> function, double seconds, const char* name,
                                  char verbosity)
{
  EngThreadReapWaitThreads(0);
  char label[16];
  EngSafeStrcpy(label, name ? name : "", sizeof(label));
  if (verbosity > 0)
    DebugInfo("ETCFWT %s> Starting WaitThread...", label);
  char inner = verbosity > 0 ? char(verbosity - 1) : 0;
  EngWaitThread* thread = new (std::nothrow) EngWaitThread(std::move(function), label, inner);
  if (!thread)
  {
    DebugErrorCode(ENG_FN, OMEM);
    return 1;
  }
  if (!thread->Create())
  {
    DebugError(ENG_FN, "Could not create thread");
    delete thread;
    return 1;
  }
  if (verbosity > 0)
    DebugInfo("ETCFWT %s> Waiting for thread to finish...", label);
  double start = Now();
  while (Now() - start < seconds && thread->IsThreadRunning())
    SleepSeconds(0.025);
  if (!thread->IsThreadRunning())
  {
    if (verbosity > 0)
      DebugInfo("ETCFWT %s> Thread finished ok.", label);
    delete thread;
    return 1;
  }
  if (verbosity > 0)
    DebugInfo("ETCFWT %s> Timeout => Leaving thread running and returning.", label);
  std::lock_guard<std::mutex> lock(g_orphansLock);
  g_orphans.push_back(thread);
  return 1;
}

char EngThreadFunctionWithTimeout(void (*function)(void*), void* data, double seconds, const char* name,
                                  char verbosity)
{
  std::function<void()> call;
  if (function)
    call = [function, data] { function(data); };
  return EngThreadFunctionWithTimeout(std::move(call), seconds, name, verbosity);
}

// ================================================================================================
// 4. EngMutex
// ================================================================================================
EngMutex::EngMutex(double seconds) : m_mutex(), m_owner(pthread_t()), m_setup(0), m_timeoutMs(1000)
{
  if (seconds > 0)
    Setup(seconds);
}

EngMutex::~EngMutex()
{
  if (m_setup)
    pthread_mutex_destroy(&m_mutex);
}

void EngMutex::SetTimeout(double seconds) { m_timeoutMs = seconds > 0 ? int(seconds * 1000.0) : 1000; }

bool EngMutex::Setup(double seconds)
{
  if (m_setup)
  {
    DebugError(ENG_FN, "Already setup.");
    return false;
  }
  if (seconds > 0)
    SetTimeout(seconds);
  if (!InitErrorCheckMutex(&m_mutex))
  {
    DebugError(ENG_FN, "No mutex.");
    return false;
  }
  m_setup = 1;
  return true;
}

char EngMutex::SetupIfNeeded(double seconds) { return m_setup ? 1 : char(Setup(seconds)); }

bool EngMutex::Lock()
{
  if (!m_setup)
  {
    DebugError(ENG_FN, "Mutex not setup.");
    return false;
  }
  // A second lock by the holder could only time out: it is refused at once.
  const pthread_t self = pthread_self();
  if (pthread_equal(m_owner.load(), self) || LockWithin(&m_mutex, m_timeoutMs / 1000.0) != 0)
  {
    DebugError(ENG_FN, "Could not lock mutex.");
    return false;
  }
  m_owner = self;
  return true;
}

bool EngMutex::TryLock()
{
  const pthread_t self = pthread_self();
  if (!m_setup || pthread_equal(m_owner.load(), self) || pthread_mutex_trylock(&m_mutex) != 0)
    return false;
  m_owner = self;
  return true;
}

bool EngMutex::Unlock()
{
  if (!m_setup || !pthread_equal(m_owner.load(), pthread_self()))
    return false;
  m_owner = pthread_t();
  return pthread_mutex_unlock(&m_mutex) == 0;
}
