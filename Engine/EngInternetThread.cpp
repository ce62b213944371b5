// EngInternetThread.cpp - the worker that reads one address, its main-thread front, the synchronous read.
//
//   1. The worker (its own thread, except Setup, GetStatus, Cancel and RequestExit)
//   2. The main thread's reader
//   3. Synchronous reads
//
// The worker's mutex guards its flags, status, buffer, counts and deadline, and the reader pointer as
// the main thread sees it. The network read runs outside the lock into a chunk of the worker's own and
// is copied into the shared buffer under the lock. When the thread ends, the status and the bytes read
// stay with the worker until it is destroyed, so a result is never lost to a late poll.
#include "EngInternetThread.h"

#include "EngDebug.h"
#include "EngMain.h"
#include "EngMemory.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

// ================================================================================================
// 1. The worker
// ================================================================================================
EngInternetThreadWorker::EngInternetThreadWorker(const char* name, int logLevel)
  : EngThread(name, char(logLevel > 0 ? logLevel : 0)), m_mutex(1.0), m_logLevel(logLevel)
{
}

// By the time the thread has ended, ExitCB has normally taken and deleted the reader and freed the
// address, so the buffer is what usually remains here: it is kept past the thread's end for a late
// GetWorkerDataRead. The other two are released here when ExitCB did not get to them.
EngInternetThreadWorker::~EngInternetThreadWorker()
{
  Destroy(1);
  delete m_reader;
  if (m_buffer)
    EngFree(m_buffer, 0, ENG_FN);
  if (m_url)
    EngFree(m_url, 0, ENG_FN);
}

char EngInternetThreadWorker::Setup(const char* url, unsigned maxBytes, int timeoutSeconds)
{
  // 0xFFFFFFFF is refused because the allocation below asks for maxBytes + 1, which would wrap to
  // 0.
  if (!url || !url[0] || maxBytes == 0 || maxBytes == 0xFFFFFFFFu)
  {
    DebugError(ENG_FN, "Parameters Error");
    return 0;
  }
  if (!m_mutex.Lock())
    return 0;
  m_capacity = m_maxBytes = maxBytes;
  m_timeout = timeoutSeconds > 0 ? timeoutSeconds : ENG_INTERNET_DEFAULT_TIMEOUT;
  // The deadline counts from Setup, so starting the thread and connecting use up part of the same
  // time as the transfer.
  m_deadline = EngMainGetTime() + m_timeout;
  m_url = EngMallocStringFromString(url, 0, ENG_FN);
  m_buffer = static_cast<char*>(EngMalloc(maxBytes + 1, ENG_FN, 1));
  bool ok = m_url && m_buffer;
  if (ok)
  {
    // The whole request is in place before Create starts the thread, because the first TickCB
    // looks at m_start to know that it must prepare the reader.
    m_bytesRead = 0;
    m_start = 1;
    m_exitRequested = 0;
    m_status = ENG_INTERNET_READ_IN_PROGRESS;
  }
  m_mutex.Unlock();
  if (ok)
  {
    SetTickInterval(0.1);
    ok = Create();
  }
  // A failed allocation and a failed Create both end here.
  if (!ok)
  {
    if (m_mutex.Lock())
    {
      EngFree(m_url, 0, ENG_FN);
      EngFree(m_buffer, 0, ENG_FN);
      // Cleared so that the destructor does not free the same blocks again. The status goes back
      // to NONE so that no poll sees a read in progress that nobody performs.
      m_url = m_buffer = nullptr;
      m_status = ENG_INTERNET_READ_NONE;
      m_mutex.Unlock();
    }
    return 0;
  }
  return 1;
}

bool EngInternetThreadWorker::InitCB()
{
  if (m_logLevel >= 1)
    DebugInfo("ETW> InitCB()");
  EngInternetThread_PC* reader = new (std::nothrow) EngInternetThread_PC(this, GetName());
  if (!reader)
  {
    DebugErrorCode(ENG_FN, OMEM);
    return false;
  }
  // The reader is built outside the lock and published under it, because Cancel and RequestExit
  // use the pointer from the main thread. Without the lock it is deleted rather than published.
  if (!m_mutex.Lock())
  {
    delete reader;
    return false;
  }
  m_reader = reader;
  m_mutex.Unlock();
  return true;
}

// Each tick does one step: leave when asked to, prepare the reader on the first pass, or check
// status and deadline and read one slice. Returning false ends the thread, after which ExitCB
// settles the status.
bool EngInternetThreadWorker::TickCB()
{
  if (m_logLevel >= 2)
    DebugInfo("ETW> TickCB()");
  if (!m_reader)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return false;
  }
  // Nothing has been changed yet, so a lock that fails here just leaves the work to the next tick.
  if (!m_mutex.Lock())
    return true;
  if (m_exitRequested)
  {
    if (m_logLevel >= 1)
      DebugInfo("ETW> Exiting thread...");
    m_mutex.Unlock();
    return false;
  }
  if (m_start)
  {
    if (m_logLevel >= 1)
      DebugInfo("ETW> Starting reading...");
    // The reader never takes more than the buffer keeps plus one byte that tells the answer went on.
    bool ok = m_reader->PrepareForReading(m_url, m_timeout, m_capacity);
    if (ok)
    {
      // m_start is cleared only on success. A failed preparation sets the error status and returns
      // false, so it is not tried again.
      m_start = 0;
      m_status = ENG_INTERNET_READ_IN_PROGRESS;
      if (m_logLevel >= 1)
        DebugInfo("ETW> Started reading.");
    }
    else
    {
      DebugError(ENG_FN, "Could not prepare for reading.");
      m_status = ENG_INTERNET_READ_ERROR;
    }
    m_mutex.Unlock();
    return ok;
  }
  if (m_status != ENG_INTERNET_READ_IN_PROGRESS)
  {
    if (m_logLevel >= 1)
      DebugInfo("ETW> status is %d so returning 0.", int(m_status));
    m_mutex.Unlock();
    return false;
  }
  if (EngMainGetTime() >= m_deadline)
  {
    if (m_logLevel >= 1)
      DebugInfo("ETW> Timeout reading data (B)");
    m_status = ENG_INTERNET_READ_TIMEOUT;
    m_mutex.Unlock();
    return false;
  }
  // Released before the slice is read, since a slice can wait on the network and GetStatus or
  // Cancel on the main thread would have to wait with it.
  m_mutex.Unlock();

  if (m_logLevel >= 1)
    DebugInfoTimed(&m_nextChunkLog, 1.0, "ETW> Reading data chunk...");
  _EngInternetThreadReadResult result = ReadDataChunk();
  // Failing here ends the thread with the slice's result unrecorded; a status still in progress is
  // then turned into cancelled by ExitCB.
  if (!m_mutex.Lock())
    return false;
  // A cancel that came in meanwhile keeps its status.
  if (m_status == ENG_INTERNET_READ_IN_PROGRESS)
    m_status = result;
  _EngInternetThreadReadResult status = m_status;
  m_mutex.Unlock();
  if (status != ENG_INTERNET_READ_IN_PROGRESS && m_logLevel >= 1)
    DebugInfo("ETW> status is not in progress or done (%d) so returning 0.", int(status));
  return status == ENG_INTERNET_READ_IN_PROGRESS;
}

// Reads one slice in three steps: note the free room under the lock, read into a local chunk
// without it, then take the lock again to copy. The result is returned, and TickCB stores it in
// m_status.
_EngInternetThreadReadResult EngInternetThreadWorker::ReadDataChunk()
{
  if (!m_reader || !m_mutex.Lock())
  {
    DebugError(ENG_FN, "Not setup properly");
    return ENG_INTERNET_READ_ERROR;
  }
  if (!m_buffer || !m_url)
  {
    m_mutex.Unlock();
    DebugError(ENG_FN, "Not setup properly");
    return ENG_INTERNET_READ_ERROR;
  }
  unsigned n = m_bytesRead, c = m_capacity;
  m_mutex.Unlock();
  if (m_logLevel >= 2)
    DebugInfo("ETW> Reading Data Chunk...");
  // With one byte left there is room for the terminator only. A capacity of 1 is therefore done at
  // once with an empty text, without touching the network.
  if (c - n <= 1)
    return ENG_INTERNET_READ_DONE;

  // Sized to the room left less the terminator: with a capacity of 100 and 40 bytes read, the
  // chunk holds 59, so the total cannot pass 99.
  std::vector<char> chunk(c - n - 1);
  unsigned count = 0;
  _EngInternetThreadReadResult result = m_reader->ReadFromOpenStream(chunk.data(), unsigned(chunk.size()), &count);
  if (m_logLevel >= 2)
    DebugInfo("ETW>     Read [%d] [%u]", int(result), count);

  if (!m_mutex.Lock())
    return ENG_INTERNET_READ_ERROR;
  // Checked again because the lock was released during the read.
  if (!m_buffer)
  {
    m_mutex.Unlock();
    DebugError(ENG_FN, "No buffer anymore");
    return ENG_INTERNET_READ_ERROR;
  }
  // A slice that is still in progress past the deadline is dropped and becomes a time-out; one
  // that reports the end of the answer still counts, even if late.
  if (result == ENG_INTERNET_READ_IN_PROGRESS && EngMainGetTime() >= m_deadline)
    result = ENG_INTERNET_READ_TIMEOUT;
  else if (result == ENG_INTERNET_READ_IN_PROGRESS || result == ENG_INTERNET_READ_DONE)
  {
    // Added in 64 bits so the sum cannot wrap. As the chunk is limited to the free room, this
    // holds only if the reader reports more bytes than it was offered space for.
    if (m_bytesRead + (unsigned long long)count >= m_capacity)
    {
      DebugErrorCode(ENG_FN, IERR);
      result = ENG_INTERNET_READ_ERROR;
    }
    else
    {
      memcpy(m_buffer + m_bytesRead, chunk.data(), count);
      m_bytesRead += count;
      // Terminated after each slice, so the buffer is a valid string at whatever point the read
      // stops.
      m_buffer[m_bytesRead] = 0;
      // A full buffer ends the read: at most capacity - 1 bytes are kept.
      if (m_bytesRead == m_capacity - 1)
        result = ENG_INTERNET_READ_DONE;
    }
  }
  m_mutex.Unlock();
  return result;
}

void EngInternetThreadWorker::ExitCB(char destroyedByOwner)
{
  if (m_logLevel >= 1)
    DebugInfo("ETW> Exiting...");
  // Tried until it succeeds, because the steps below must not be skipped: the main thread may be
  // about to use the reader pointer.
  while (!m_mutex.Lock())
  {
  }
  EngInternetThread_PC* reader = m_reader;
  // Cleared under the lock, so Cancel and RequestExit can no longer reach the reader. The delete
  // itself waits until after the unlock, so that ending the transfer does not hold up the main
  // thread.
  m_reader = nullptr;
  if (m_url)
    EngFree(m_url, 0, ENG_FN);
  m_url = nullptr;
  m_start = 0;
  // A read still in progress here was stopped before its end, for example by RequestExit. Done,
  // time-out and error are left as they are.
  if (m_status == ENG_INTERNET_READ_IN_PROGRESS)
    m_status = ENG_INTERNET_READ_CANCELLED;
  m_mutex.Unlock();
  if (reader)
  {
    if (m_logLevel >= 1)
      DebugInfo("ETW> Destroying worker...");
    delete reader;
    if (m_logLevel >= 1)
      DebugInfo("ETW> Worker destroyed.");
  }
  if (m_logLevel >= 1)
    DebugInfo("ETW> Exited.");
}

// Copies whatever has arrived so far without looking at the status;
// EngInternetThread::GetDataReadFreeWhenDone makes sure the read is done before calling this. On
// failure the size stays 0.
char* EngInternetThreadWorker::GetWorkerDataRead(unsigned* size)
{
  if (size)
    *size = 0;
  if (!m_mutex.Lock())
    return nullptr;
  char* copy = nullptr;
  if (!m_buffer)
    DebugError(ENG_FN, "Not reading data");
  else
  {
    unsigned n = m_bytesRead < m_capacity ? m_bytesRead : m_capacity - 1;
    copy = static_cast<char*>(EngMalloc(n + 1, ENG_FN, 0));
    if (copy)
    {
      memcpy(copy, m_buffer, n);
      copy[n] = 0;
      if (size)
        *size = n;
    }
    else
      DebugErrorCode(ENG_FN, OMEM);
  }
  m_mutex.Unlock();
  return copy;
}

// The deadline is also checked here so that the main thread learns of a time-out while the worker
// is still inside a slice. This is only reported, not stored: the worker sets m_status itself.
_EngInternetThreadReadResult EngInternetThreadWorker::GetStatus()
{
  if (!m_mutex.Lock())
    return ENG_INTERNET_READ_ERROR;
  _EngInternetThreadReadResult status = m_status;
  double deadline = m_deadline;
  m_mutex.Unlock();
  if (status == ENG_INTERNET_READ_IN_PROGRESS && EngMainGetTime() >= deadline)
  {
    if (m_logLevel >= 1)
      DebugInfo("ETW> Timeout reading data");
    status = ENG_INTERNET_READ_TIMEOUT;
  }
  return status;
}

void EngInternetThreadWorker::Cancel()
{
  while (!m_mutex.Lock())
  {
  }
  // Changed before the reader is woken, so that TickCB finds the status no longer in progress and
  // does not overwrite it. A read that had already finished keeps its status, and its data can
  // still be fetched.
  if (m_status == ENG_INTERNET_READ_IN_PROGRESS)
    m_status = ENG_INTERNET_READ_CANCELLED;
  m_exitRequested = 1;
  // The reader is null before InitCB and after ExitCB; m_exitRequested alone then stops a thread
  // that has yet to tick.
  if (m_reader)
  {
    // The flag must be set before the wake, or the woken read could find nothing changed and go on
    // waiting.
    m_reader->SetClosing();
    m_reader->Wake();
  }
  m_mutex.Unlock();
}

void EngInternetThreadWorker::RequestExit()
{
  while (!m_mutex.Lock())
  {
  }
  m_exitRequested = 1;
  if (m_reader)
  {
    m_reader->SetClosing();
    m_reader->Wake();
  }
  m_mutex.Unlock();
}

// ================================================================================================
// 2. The main thread's reader
// ================================================================================================
EngInternetThread::EngInternetThread(const char* name, int logLevel) : m_name{}, m_logLevel(logLevel)
{
  EngSafeStrcpy(m_name, name ? name : "", sizeof(m_name));
}

EngInternetThread::~EngInternetThread() { Destroy(); }

char EngInternetThread::StartReading(const char* url, unsigned maxBytes, int timeoutSeconds)
{
  if (m_logLevel >= 1)
    DebugInfo("EIT> StartReading...");
  // Done before the parameters are checked, so even a refused call ends the earlier read and
  // discards its result.
  Destroy();
  if (!url || !url[0] || maxBytes == 0)
  {
    DebugError(ENG_FN, "Parameters Error");
    return 0;
  }
  m_worker = new (std::nothrow) EngInternetThreadWorker(m_name, m_logLevel);
  if (!m_worker)
  {
    DebugErrorCode(ENG_FN, OMEM);
    return 0;
  }
  if (!m_worker->Setup(url, maxBytes, timeoutSeconds))
  {
    DebugError(ENG_FN, "Setup failed.");
    // Removes the worker that failed, so GetReadingStatus reports an error until a new read is
    // started.
    Destroy();
    return 0;
  }
  return 1;
}

_EngInternetThreadReadResult EngInternetThread::GetReadingStatus(double sleepSeconds)
{
  if (!m_worker)
  {
    DebugError(ENG_FN, "No thread.");
    return ENG_INTERNET_READ_ERROR;
  }
  _EngInternetThreadReadResult status = m_worker->GetStatus();
  // The sleep comes after the status was taken, so the answer can be sleepSeconds old when the
  // caller gets it.
  if (status == ENG_INTERNET_READ_IN_PROGRESS && sleepSeconds > 0)
    std::this_thread::sleep_for(std::chrono::duration<double>(sleepSeconds));
  return status;
}

char* EngInternetThread::GetDataReadFreeWhenDone(unsigned* size)
{
  if (size)
    *size = 0;
  if (!m_worker)
  {
    DebugError(ENG_FN, "No thread");
    return nullptr;
  }
  _EngInternetThreadReadResult status = m_worker->GetStatus();
  if (status == ENG_INTERNET_READ_IN_PROGRESS)
  {
    DebugError(ENG_FN, "Reading has not finished");
    return nullptr;
  }
  if (status != ENG_INTERNET_READ_DONE)
  {
    DebugError(ENG_FN, "Reading did not complete ok");
    return nullptr;
  }
  // Each call makes a new block that the caller must free; the worker keeps its own buffer, so the
  // data can be fetched more than once.
  return m_worker->GetWorkerDataRead(size);
}

char EngInternetThread::CancelReading()
{
  if (!m_worker)
    return 1;
  if (m_logLevel >= 1)
    DebugInfo("EIT> CancelReading().");
  // Does not wait for the thread. The worker stays until Destroy, so the cancelled status can
  // still be polled.
  m_worker->Cancel();
  return 1;
}

void EngInternetThread::WaitForThreadToExit()
{
  if (!m_worker)
    return;
  m_worker->RequestExit();
  double start = EngMainGetTime();
  double nextLog = start;
  // Polls every 2 ms and gives up after ENG_INTERNET_EXIT_WAIT. The caller is blocked meanwhile,
  // so the wake in RequestExit is what keeps this short.
  while (m_worker->IsThreadRunning() && EngMainGetTime() - start < ENG_INTERNET_EXIT_WAIT)
  {
    if (m_logLevel >= 1)
      DebugInfoTimed(&nextLog, 1.0, "EIT> Waiting for worker to finish [%.1f] ...", EngMainGetTime());
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (m_worker->IsThreadRunning())
    DebugError(ENG_FN, "Worker did not finish.");
}

void EngInternetThread::Destroy()
{
  if (!m_worker)
    return;
  if (m_logLevel >= 1)
    DebugInfo("EIT> Destroy() ...");
  WaitForThreadToExit();
  delete m_worker;
  m_worker = nullptr;
  if (m_logLevel >= 1)
    DebugInfo("EIT> Destroy() done.");
}

char EngInternetThread::IsThreadRunning() { return m_worker ? m_worker->IsThreadRunning() : 0; }

// ================================================================================================
// 3. Synchronous reads
// ================================================================================================
namespace
{
void AppendError(char* errorText, const char* message)
{
  if (errorText)
  {
    // errorText must already be a terminated string. A prefix of 9 characters leaves 247 bytes for
    // message and terminator, and snprintf cuts what does not fit.
    size_t used = strlen(errorText);
    snprintf(errorText + used, ENG_INTERNET_ERROR_TEXT_SIZE - used, "%s", message);
  }
}
}  // namespace

char EngInternetIsConnected() { return 1; }

char EngInternetConnectAndReadURL(const char* url, char* buffer, unsigned bufferSize, unsigned* size, char* errorText,
                                  const char* errorPrefix, int timeoutSeconds)
{
  if (errorText)
  {
    // The cap on the prefix keeps room for the reason: 200 characters and the 3 of " - " leave 53
    // bytes, enough for each message used below.
    if (errorPrefix && errorPrefix[0])
      snprintf(errorText, ENG_INTERNET_ERROR_TEXT_SIZE, "%.200s - ", errorPrefix);
    else
      errorText[0] = 0;
  }
  if (size)
    *size = 0;
  if (!url || !url[0])
  {
    DebugError(ENG_FN, "No URL specified");
    AppendError(errorText, "No URL specified");
    return 0;
  }
  if (!buffer || bufferSize == 0)
  {
    DebugError(ENG_FN, "Internal Error");
    AppendError(errorText, "Internal Error");
    return 0;
  }
  buffer[0] = 0;
  const int seconds = timeoutSeconds > 0 ? timeoutSeconds : 10;
  // Has no owner, and its destructor ends the transfer on each way out. The first read call below
  // passes no buffer, as its task is to open the connection.
  EngInternetThread_PC reader(nullptr, "EngInternetConnectAndReadURL");
  // One byte more than the buffer keeps tells whether the answer went on.
  if (!reader.PrepareForReading(url, seconds, bufferSize) ||
      reader.ReadFromOpenStream(nullptr, 0, nullptr) != ENG_INTERNET_READ_IN_PROGRESS)
  {
    DebugError(ENG_FN, "Problem connecting to internet site");
    AppendError(errorText, "Problem connecting to internet site");
    return 0;
  }

  const double deadline = EngMainGetTime() + seconds;
  unsigned total = 0;
  char chunk[4096];
  for (;;)
  {
    unsigned count = 0;
    _EngInternetThreadReadResult r = reader.ReadFromOpenStream(chunk, sizeof(chunk), &count);
    // The bytes are stored before the result is looked at, so data that arrives together with a
    // failure is kept as well.
    if (count)
    {
      unsigned keep = count;
      // With a bufferSize of 10, 6 bytes held and 5 new ones, 11 exceeds 9, so 3 are kept. The
      // loop then ends as a success with a shortened text.
      if (total + (unsigned long long)count > bufferSize - 1)
        keep = bufferSize - 1 - total;
      memcpy(buffer + total, chunk, keep);
      total += keep;
      if (keep < count)
      {
        DebugError(ENG_FN, "Warning: Buffer too small to read all data.");
        break;
      }
    }
    if (r == ENG_INTERNET_READ_DONE)
      break;
    if (r != ENG_INTERNET_READ_IN_PROGRESS)
    {
      int code = reader.GetResultCode();
      bool connecting = total == 0 && (code == 6 || code == 7);  // could not resolve / connect
      const char* message = connecting ? "Problem connecting to internet site" : "Problem communicating with internet site";
      DebugError(ENG_FN, "%s", message);
      AppendError(errorText, message);
      // What was read so far stays in the buffer as a terminated string, but *size remains 0.
      buffer[total] = 0;
      return 0;
    }
    // Looked at between slices, so the call can outlast its time by about one slice.
    if (EngMainGetTime() >= deadline)
    {
      char line[64];
      snprintf(line, sizeof(line), "Timeout after %d seconds", seconds);
      DebugError(ENG_FN, "%s", line);
      AppendError(errorText, line);
      buffer[total] = 0;
      return 0;
    }
  }
  buffer[total] = 0;
  if (size)
    *size = total;
  if (errorText)
    errorText[0] = 0;
  return 1;
}
