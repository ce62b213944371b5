// Worker threads, wait threads and the engine mutex. Also run under ThreadSanitizer (ZORVIK_TSAN).
#include "EngThread.h"

#include "EngDebug.h"
#include "EngMain.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

// Waits up to seconds for cond; true when it became true.
template <class F>
bool WaitFor(F cond, double seconds = 5.0)
{
  auto start = Clock::now();
  while (!cond())
  {
    if (TestSecondsSince(start) > seconds)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Records what the thread saw; ticks end the thread after tickLimit ticks (0: never).
class CountingThread : public EngThread
{
public:
  explicit CountingThread(int tickLimit, bool initResult = true)
    : EngThread("Counting", 0), m_tickLimit(tickLimit), m_initResult(initResult)
  {
  }
  ~CountingThread() override { Destroy(1); }
  bool InitCB() override
  {
    ++inits;
    return m_initResult;
  }
  bool TickCB() override
  {
    int n = ++ticks;
    return m_tickLimit == 0 || n < m_tickLimit;
  }
  // The count is the last thing written: a test that has seen it finds the flag set.
  void ExitCB(char destroyedByOwner) override
  {
    exitFlag = destroyedByOwner;
    ++exits;
  }
  std::atomic<int> inits{0}, ticks{0}, exits{0};
  std::atomic<int> exitFlag{-1};

private:
  int m_tickLimit;
  bool m_initResult;
};
}  // namespace

TEST(Thread, TickFalseEndsThreadAfterExitCB)
{
  CountingThread t(3);
  ASSERT_TRUE(t.Create());
  // The thread has ended once it says so (after its ExitCB returned); asking reclaims it.
  ASSERT_TRUE(WaitFor([&] { return !t.IsThreadRunning(); }));
  EXPECT_EQ(t.exits, 1);
  EXPECT_EQ(t.inits, 1);
  EXPECT_EQ(t.ticks, 3);
  EXPECT_EQ(t.exitFlag, 0);
  EXPECT_FALSE(t.IsRunning());
}

TEST(Thread, InitFalseEndsBeforeFirstTick)
{
  CountingThread t(0, false);
  ASSERT_TRUE(t.Create());
  ASSERT_TRUE(WaitFor([&] { return !t.IsThreadRunning(); }));
  EXPECT_EQ(t.exits, 1);
  EXPECT_EQ(t.ticks, 0);
}

TEST(Thread, DestroyRunsExitCBWithOwnerFlagAndJoins)
{
  CountingThread t(0);
  t.SetTickInterval(0.001);
  ASSERT_TRUE(t.Create("Renamed"));
  EXPECT_STREQ(t.GetName(), "Renamed");
  ASSERT_TRUE(WaitFor([&] { return t.ticks.load() > 2; }));
  EXPECT_TRUE(t.IsThreadRunning());
  t.Destroy(1);
  EXPECT_EQ(t.exits, 1);
  EXPECT_EQ(t.exitFlag, 1);
  int ticks = t.ticks;
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(t.ticks, ticks);  // nothing runs after Destroy returned
  EXPECT_FALSE(t.IsThreadRunning());
}

TEST(Thread, CreateTwiceDestroysTheFirstThread)
{
  CountingThread t(0);
  ASSERT_TRUE(t.Create());
  ASSERT_TRUE(WaitFor([&] { return t.ticks.load() > 0; }));
  TestClearLog();
  ASSERT_TRUE(t.Create());
  EXPECT_TRUE(TestLogContains("Already Initialsed [2]"));
  EXPECT_EQ(t.exits, 1);
  ASSERT_TRUE(WaitFor([&] { return t.inits.load() == 2; }));
  t.Destroy(1);
  EXPECT_EQ(t.exits, 2);
}

namespace
{
std::atomic<int> g_tickCalls{0};
std::atomic<int> g_exitCalls{0};
char TickCallback(int data)
{
  return ++g_tickCalls < data;
}
void ExitCallback(int data) { g_exitCalls += data; }
}  // namespace

TEST(Thread, DefaultCallbacksReceiveTheirData)
{
  g_tickCalls = 0;
  g_exitCalls = 0;
  EngThread t("Callbacks", 0);
  t.SetTickCallback(TickCallback, 4);
  t.SetExitCallback(ExitCallback, 7);
  t.SetTickInterval(-1);  // negative becomes 0
  ASSERT_TRUE(t.Create());
  ASSERT_TRUE(WaitFor([&] { return !t.IsThreadRunning(); }));
  EXPECT_EQ(g_exitCalls, 7);
  EXPECT_EQ(g_tickCalls, 4);
}

TEST(Thread, SharedMutexKeepsTheThreadFromTickingAndRefusesASecondLock)
{
  CountingThread t(0);
  t.SetTickInterval(0);
  EXPECT_FALSE(t.WaitForMutex());  // not set up
  ASSERT_TRUE(t.Create());
  ASSERT_TRUE(WaitFor([&] { return t.ticks.load() > 0; }));
  ASSERT_TRUE(t.WaitForMutex());
  EXPECT_TRUE(t.HasMutex());
  TestClearLog();
  EXPECT_FALSE(t.WaitForMutex());
  EXPECT_TRUE(TestLogContains("Already have mutex"));
  int ticks = t.ticks;
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_LE(t.ticks - ticks, 1);  // at most the tick that was under way
  t.DoneWithMutex();
  EXPECT_FALSE(t.HasMutex());
  ASSERT_TRUE(WaitFor([&] { return t.ticks.load() > ticks + 2; }));
  // Destroy while the owner holds the mutex releases it first.
  ASSERT_TRUE(t.WaitForMutex());
  t.Destroy(1);
  EXPECT_EQ(t.exits, 1);
}

TEST(Thread, FunctionWithTimeoutReturnsWhenTheFunctionEnds)
{
  std::atomic<int> calls{0};
  auto start = Clock::now();
  EXPECT_TRUE(EngThreadFunctionWithTimeout([&] { ++calls; }, 60.0, "Quick", 0));
  EXPECT_LT(TestSecondsSince(start), 10.0);  // not its minute
  EXPECT_EQ(calls, 1);
}

TEST(Thread, FunctionWithTimeoutLeavesALongFunctionRunning)
{
  // The function's data is owned by its closure, so it outlives the call.
  auto release = std::make_shared<std::atomic<bool>>(false);
  auto done = std::make_shared<std::atomic<bool>>(false);
  auto start = Clock::now();
  EXPECT_TRUE(EngThreadFunctionWithTimeout(
    [release, done] {
      while (!*release)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      *done = true;
    },
    0.2, "Slow", 2));
  double waited = TestSecondsSince(start);
  EXPECT_GE(waited, 0.19);
  EXPECT_LT(waited, 10.0);  // the function never ends by itself
  EXPECT_FALSE(*done);
  EXPECT_TRUE(TestLogContains("ETCFWT Slow> Timeout => Leaving thread running and returning."));
  EXPECT_EQ(EngThreadReapWaitThreads(0), 1);
  *release = true;
  EXPECT_EQ(EngThreadReapWaitThreads(5.0), 0);
  EXPECT_TRUE(*done);
}

namespace
{
void CountCall(void* data) { ++*static_cast<std::atomic<int>*>(data); }
}  // namespace

TEST(Thread, FunctionWithTimeoutPlainForm)
{
  std::atomic<int> calls{0};
  EXPECT_TRUE(EngThreadFunctionWithTimeout(CountCall, &calls, 5.0, "Plain", 0));
  EXPECT_EQ(calls, 1);
}

// ---- EngMutex ------------------------------------------------------------------------------------
TEST(Mutex, NotSetUpAndSetupTwice)
{
  EngMutex m;
  TestClearLog();
  EXPECT_FALSE(m.Lock());
  EXPECT_TRUE(TestLogContains("Mutex not setup."));
  EXPECT_FALSE(m.Unlock());
  EXPECT_TRUE(m.Setup(0));
  EXPECT_FALSE(m.Setup(0));
  EXPECT_TRUE(TestLogContains("Already setup."));
  EXPECT_TRUE(m.SetupIfNeeded(0));
  EXPECT_TRUE(m.Lock());
  EXPECT_TRUE(m.Unlock());
}

TEST(Mutex, LockGivesUpAfterItsTimeOut)
{
  EngMutex m(0.1);
  std::atomic<bool> held{false}, release{false};
  std::thread holder([&] {
    m.Lock();
    held = true;
    while (!release)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m.Unlock();
  });
  ASSERT_TRUE(WaitFor([&] { return held.load(); }));
  TestClearLog();
  auto start = Clock::now();
  EXPECT_FALSE(m.Lock());
  double waited = TestSecondsSince(start);
  EXPECT_GE(waited, 0.09);
  EXPECT_LT(waited, 10.0);  // the holder never lets go by itself
  EXPECT_TRUE(TestLogContains("Could not lock mutex."));
  EXPECT_FALSE(m.Unlock());  // not ours

  // A longer time-out outlasts the holder; a silent attempt meanwhile is refused at once, not after it.
  EngMutex patient(60.0);
  std::atomic<bool> patientHeld{false}, patientRelease{false};
  std::thread holder2([&] {
    patient.Lock();
    patientHeld = true;
    while (!patientRelease)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    patient.Unlock();
  });
  ASSERT_TRUE(WaitFor([&] { return patientHeld.load(); }));
  TestClearLog();
  start = Clock::now();
  EXPECT_FALSE(patient.TryLock());
  EXPECT_LT(TestSecondsSince(start), 10.0);  // not its minute
  EXPECT_FALSE(TestLogContains("Could not lock mutex."));
  patientRelease = true;
  EXPECT_TRUE(patient.Lock());
  EXPECT_TRUE(patient.Unlock());
  release = true;
  holder.join();
  holder2.join();
  ASSERT_TRUE(m.TryLock());  // free again
  EXPECT_FALSE(m.TryLock());  // not re-entrant
  EXPECT_TRUE(m.Unlock());
}

TEST(Mutex, SecondLockByTheHolderIsRefused)
{
  EngMutex m(0.05);
  ASSERT_TRUE(m.Lock());
  TestClearLog();
  EXPECT_FALSE(m.Lock());  // not recursive: refused instead of a deadlock
  EXPECT_TRUE(TestLogContains("Could not lock mutex."));
  EXPECT_TRUE(m.Unlock());
  EXPECT_FALSE(m.Unlock());
}

TEST(Mutex, GuardsACounterAcrossThreads)
{
  EngMutex m(5.0);
  int counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i)
      {
        ASSERT_TRUE(m.Lock());
        ++counter;
        m.Unlock();
      }
    });
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(counter, 4000);
}

// A fatal error reported on a worker ends that thread through its normal exit, so the owner's
// shut-down completes instead of waiting for ever.
TEST(Thread, FatalErrorOnAWorkerEndsItThroughItsNormalExit)
{
  struct FailingThread : CountingThread
  {
    FailingThread() : CountingThread(0) {}
    bool TickCB() override
    {
      ++ticks;
      DebugFatal("FailingThread", "worker gave up");
      return true;
    }
  } t;
  ASSERT_TRUE(t.Create());
  ASSERT_TRUE(WaitFor([&] { return t.exits.load() == 1; }));
  EXPECT_EQ(t.ticks, 1);
  t.Destroy(1);
  EXPECT_FALSE(t.IsThreadRunning());
  EXPECT_TRUE(TestLogContains("worker gave up"));
  DebugResetForTests();  // the log stops taking lines after a fatal error
}

// Lines logged by a worker carry the engine time while the main loop advances it (run under
// ThreadSanitizer: the log must not read the variable the main loop writes).
TEST(Thread, WorkersLogWhileTheMainLoopAdvancesTheClock)
{
  TestClearLog();
  std::atomic<bool> go{false};
  std::thread worker([&] {
    while (!go)
      std::this_thread::yield();
    for (int i = 0; i < 200; ++i)
      DebugInfo("worker line %d", i);
    double next = 0;
    DebugInfoTimed(&next, 1.0, "timed worker line");
  });
  go = true;
  for (int i = 0; i < 2000; ++i)
    EngMainUpdateTime();
  worker.join();
  EXPECT_TRUE(TestLogContains("worker line 199"));
  EXPECT_TRUE(TestLogContains("timed worker line"));
}
