// EngJobQueue.cpp - the job queue's thread.
#include "EngJobQueue.h"

#include <chrono>

EngJobQueue::~EngJobQueue()
{
  // Waits before m_stop is set and without holding m_lock, which the thread needs to finish its
  // jobs.
  const bool idle = WaitIdle(m_finishSeconds);
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_stop = true;
    m_changed.notify_all();
  }
  if (!m_thread.joinable())
    return;
  if (idle)
    m_thread.join();
  else
    m_thread.detach();
}

void EngJobQueue::Start()
{
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_thread.joinable())
    m_thread = std::thread([this] { Work(); });
}

void EngJobQueue::Run(std::function<void()> job)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_jobs.push_back(std::move(job));
  if (!m_thread.joinable())
    m_thread = std::thread([this] { Work(); });
  m_changed.notify_all();
}

bool EngJobQueue::WaitIdle(double seconds)
{
  std::unique_lock<std::mutex> hold(m_lock);
  // An empty queue is not enough: Work removes a job before running it, and m_busy covers that
  // time.
  return m_changed.wait_for(hold, std::chrono::duration<double>(seconds), [this] { return m_jobs.empty() && !m_busy; });
}

int EngJobQueue::Count()
{
  std::lock_guard<std::mutex> hold(m_lock);
  return int(m_jobs.size()) + (m_busy ? 1 : 0);
}

void EngJobQueue::Work()
{
  std::unique_lock<std::mutex> hold(m_lock);
  for (;;)
  {
    m_changed.wait(hold, [this] { return m_stop || !m_jobs.empty(); });
    // Woken with no jobs means m_stop is set. Jobs still queued at a stop are run first.
    if (m_jobs.empty())
      return;
    std::function<void()> job = std::move(m_jobs.front());
    m_jobs.pop_front();
    m_busy = true;
    // Run without the lock, so that Run and Count do not wait for the job, and a job may queue
    // another.
    hold.unlock();
    job();
    hold.lock();
    m_busy = false;
    m_changed.notify_all();
  }
}

