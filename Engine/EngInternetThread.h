// EngInternetThread.h - reading one web address on a worker thread, or synchronously with a time-out.
//
// EngInternetThread (main thread) owns at most one EngInternetThreadWorker, an EngThread that reads the
// address into a bounded buffer while the main thread polls GetReadingStatus; the online score lists
// read this way so the screen keeps running. EngInternetConnectAndReadURL reads an address on the
// calling thread into the caller's buffer, for short answers. Both are plain HTTP(S) GETs that always
// fetch a fresh copy, directly (no proxy). Cancelling or destroying a reader ends its transfer within a
// fraction of a second.
#pragma once

#include "EngThread.h"
#include "EngTypes.h"

#include <atomic>
#include <string>

// The outcome of a read. Users may report further codes of their own below -3.
enum _EngInternetThreadReadResult : int
{
  ENG_INTERNET_READ_NONE = 0,         // nothing read (no read started, or a worker that never started)
  ENG_INTERNET_READ_IN_PROGRESS = 1,
  ENG_INTERNET_READ_DONE = 2,
  ENG_INTERNET_READ_TIMEOUT = -1,
  ENG_INTERNET_READ_ERROR = -2,
  ENG_INTERNET_READ_CANCELLED = -3,
};

constexpr int ENG_INTERNET_DEFAULT_TIMEOUT = 15;       // seconds, for a time-out of 0 or less
constexpr double ENG_INTERNET_EXIT_WAIT = 180.0;       // seconds Destroy waits for the worker

class EngInternetThreadWorker;

// ================================================================================================
// The transfer behind a reader (one HTTP GET, read in slices)
// ================================================================================================
class EngInternetThread_PC
{
public:
  // owner may be null (the synchronous reader); name is used in log lines.
  EngInternetThread_PC(EngInternetThreadWorker* owner, const char* name);
  ~EngInternetThread_PC();
  EngInternetThread_PC(const EngInternetThread_PC&) = delete;
  EngInternetThread_PC& operator=(const EngInternetThread_PC&) = delete;

  // Prepares a read of url: connecting and every stall may take timeoutSeconds. At most maxBytes bytes
  // of the answer are ever taken from the network (the rest is not read). "No URL" when empty.
  char PrepareForReading(const char* url, int timeoutSeconds, unsigned maxBytes = 0xFFFFFFFFu);
  // Starts the transfer of the prepared address ("No session exists", "No URL specified").
  char OpenConnectionToUrl(const char* url);
  // One slice of the read, at most about 100 ms: the first call opens the connection. Writes up to size
  // bytes and their count; 1 more to come, 2 finished (count 0), -2 failure, -3 closed meanwhile.
  _EngInternetThreadReadResult ReadFromOpenStream(char* buffer, unsigned size, unsigned* count);
  // Ends the transfer and frees everything.
  void Close();
  // Logs "Error code: %d => Message: %s" for a libcurl result code under name.
  void CheckError(const char* name, unsigned code);
  // Any thread: ends the current wait of ReadFromOpenStream at once.
  void Wake();
  // Any thread: makes the transfer stop; ReadFromOpenStream then answers -3.
  void SetClosing() { m_closing = 1; }
  // libcurl's result code once the transfer has finished (0 before).
  int GetResultCode() const { return m_result; }

  // libcurl's write callback.
  static size_t WriteCB_Static(char* data, size_t size, size_t count, void* self);

private:
  size_t WriteCB(const char* data, size_t n);

  EngInternetThreadWorker* m_owner;
  char m_name[16];
  void* m_session = nullptr;  // CURLM*, made with the object so Wake may use it from any thread
  void* m_url = nullptr;      // CURL*
  int m_timeoutMs = 0;
  std::string m_urlText;
  char m_state = 0;     // 0 idle, 1 prepared, 2 open
  char m_subState = 0;  // 0 first call, 1 reading, 2 finished
  std::atomic<char> m_closing{0};
  std::string m_pending;  // received and not yet handed out
  unsigned long long m_taken = 0;
  unsigned m_maxBytes = 0xFFFFFFFFu;
  int m_result = 0;  // libcurl's result once finished
  char m_finished = 0;
  char m_limitReached = 0;
};

// ================================================================================================
// The worker thread
// ================================================================================================
class EngInternetThreadWorker : public EngThread
{
public:
  EngInternetThreadWorker(const char* name, int logLevel);
  ~EngInternetThreadWorker() override;

  // Main thread, before the thread runs: stores the request, allocates the buffer and starts the thread.
  char Setup(const char* url, unsigned maxBytes, int timeoutSeconds);
  bool InitCB() override;
  bool TickCB() override;
  void ExitCB(char destroyedByOwner) override;

  // A copy (EngMalloc) of the bytes read, terminated; "Not reading data" without a buffer.
  char* GetWorkerDataRead(unsigned* size);
  _EngInternetThreadReadResult ReadDataChunk();

  // Main thread: the status, an in-progress read past its deadline reported as a time-out.
  _EngInternetThreadReadResult GetStatus();
  // Main thread: an in-progress read becomes cancelled; the thread is asked to end.
  void Cancel();
  // Main thread: asks the thread to end (and its transfer to stop) without changing the status.
  void RequestExit();
  int GetLogLevel() const { return m_logLevel; }

private:
  EngInternetThread_PC* m_reader = nullptr;
  EngMutex m_mutex;
  // Guarded by m_mutex:
  char m_start = 0;
  char m_exitRequested = 0;
  _EngInternetThreadReadResult m_status = ENG_INTERNET_READ_NONE;
  char* m_url = nullptr;
  char* m_buffer = nullptr;
  unsigned m_bytesRead = 0;
  unsigned m_maxBytes = 0;
  unsigned m_capacity = 0;
  double m_deadline = 0;
  int m_timeout = 0;
  // Worker thread only:
  int m_logLevel;
  double m_nextChunkLog = 0;
};

// ================================================================================================
// The main thread's reader
// ================================================================================================
class EngInternetThread
{
public:
  // name: at most 15 characters. logLevel 0 silent, 1 progress lines, 2 also per-chunk lines.
  EngInternetThread(const char* name, int logLevel);
  ~EngInternetThread();
  EngInternetThread(const EngInternetThread&) = delete;
  EngInternetThread& operator=(const EngInternetThread&) = delete;

  // Destroys any earlier worker and starts reading url into at most maxBytes - 1 bytes.
  // timeoutSeconds of 0 or less: 15.
  char StartReading(const char* url, unsigned maxBytes, int timeoutSeconds);
  // The worker's status ("No thread." and -2 without one). While in progress, sleeps sleepSeconds.
  _EngInternetThreadReadResult GetReadingStatus(double sleepSeconds);
  // After status 2 only: a new block (EngMalloc; free with EngFree) with the bytes read, terminated.
  char* GetDataReadFreeWhenDone(unsigned* size);
  // True without a worker; a read in progress becomes cancelled (-3).
  char CancelReading();
  // Stops the worker (its transfer ends at once), waits for it and deletes it.
  void Destroy();
  char IsThreadRunning();

private:
  void WaitForThreadToExit();

  char m_name[16];
  int m_logLevel;
  EngInternetThreadWorker* m_worker = nullptr;
};

// ================================================================================================
// Synchronous reads
// ================================================================================================
// errorText (when given) must hold ENG_INTERNET_ERROR_TEXT_SIZE bytes.
constexpr unsigned ENG_INTERNET_ERROR_TEXT_SIZE = 256;

// Reads url into buffer (at most bufferSize - 1 bytes, terminated; a longer answer is cut with
// "Warning: Buffer too small to read all data." and succeeds); *size receives the count. errorText,
// when given, starts as errorPrefix and " - " and receives the reason of a failure; it is emptied on
// success. timeoutSeconds bounds connecting, each stall and the whole read (0 or less: 10 s).
char EngInternetConnectAndReadURL(const char* url, char* buffer, unsigned bufferSize, unsigned* size, char* errorText,
                                  const char* errorPrefix, int timeoutSeconds);
// Always true on this platform.
char EngInternetIsConnected();
