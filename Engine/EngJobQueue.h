// EngJobQueue.h - work that must not hold its caller, run in order on one thread of its own.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Work that must not hold its caller (ending a thread that may be inside a blocking call, a goodbye to a
// server), run in order on one thread of its own. Start it early (its thread is made then), so that
// handing it a job never starts a thread. At its end (a static object: the program's end) the jobs
// get up to finishSeconds; a job still at work then is left to the process's exit.
class EngJobQueue
{
public:
  explicit EngJobQueue(double finishSeconds) : m_finishSeconds(finishSeconds) {}
  ~EngJobQueue();
  EngJobQueue(const EngJobQueue&) = delete;
  EngJobQueue& operator=(const EngJobQueue&) = delete;

  void Start();
  void Run(std::function<void()> job);
  // True when every job is done within seconds.
  bool WaitIdle(double seconds);
  // The jobs waiting or at work.
  int Count();

private:
  void Work();

  double m_finishSeconds;
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::deque<std::function<void()>> m_jobs;  // under m_lock
  bool m_busy = false;                        // under m_lock
  bool m_stop = false;                        // under m_lock
  std::thread m_thread;
};
