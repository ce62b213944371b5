// CurlInterface.cpp - HTTP transfers over libcurl.
//
//   1. libcurl's global state and the options every transfer shares
//   2. Object life and the running of one transfer
//   3. Downloads to memory
//   4. Downloads to a file
//   5. Uploads
//   6. Exit
//
// Ownership across threads: during a transfer (perform state not 0) only the transferring thread
// touches the answer buffer, the file and the handles; another thread may only raise m_exiting and wake
// the transfer through curl_multi_wakeup (under m_mutex, which also guards m_multi). The transfer loop
// polls in steps of at most 100 ms and stops once it sees the flag; the cleanup happens afterwards, on
// the transferring thread, under m_mutex.
#include "CurlInterface.h"

#include "CurlInterface_PC.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngLazyLibrary_PC.h"
#include "EngMemory.h"
#include "EngSettings.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <new>
#include <strings.h>
#include <thread>

// ================================================================================================
// 1. libcurl's global state and the options every transfer shares
// ================================================================================================
namespace
{
// Runs one blocking HTTP transfer at a time per object: a download to memory, a download to a
// file, or an upload checked against the server's answer. A transfer clears the last one with
// Exit, claims the object through BeginTransfer, sets its options and hands the easy handle to
// Perform, during which libcurl calls back into the object with the bytes. The transferring thread
// then sets m_performState to 0 under m_mutex, weighs the result and frees what is left. Only a
// good download to memory outlives its call, kept until the next Exit. The objects share
// g_curlSetup, which tells whether libcurl is started.
std::atomic<char> g_curlSetup{0};
constexpr int kDefaultTimeoutSeconds = 15;
constexpr long kUploadConnectTimeoutSeconds = 120;
constexpr int kPerformPollMs = 100;
// What the object keeps of an upload's answer: "Y " and a number fit many times over.
constexpr size_t kMaxUploadAnswer = 256;

// A time-out of 0 or below means the default: -5 gives 15, 40 stays 40.
int Seconds(int timeoutSeconds) { return timeoutSeconds > 0 ? timeoutSeconds : kDefaultTimeoutSeconds; }
}  // namespace

// Stops at the first option that fails and returns its code, so the caller can give up before the
// transfer starts. libcurl copies the strings set here, so url and the certificate path need not
// outlive the call.
CURLcode EngCurlSetCommonOptions(CURL* easy, const char* url, long connectTimeoutSeconds, long totalTimeoutSeconds)
{
  CURLcode rc = curl_easy_setopt(easy, CURLOPT_URL, url);
  if (rc == CURLE_OK)
    rc = curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect never leaves https for clear text: that would undo the certificate check.
  if (rc == CURLE_OK)
    rc = curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR,
                          url && strncasecmp(url, "https:", 6) == 0 ? "https" : "http,https");
  if (rc == CURLE_OK)
    rc = curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  if (rc == CURLE_OK)
    rc = curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
  // Without this, libcurl may use signals for name-lookup time-outs, which does not work reliably
  // in a program with several threads.
  if (rc == CURLE_OK)
    rc = curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  if (rc == CURLE_OK)
    rc = curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 demands that the certificate names the host; the peer check alone would accept a
  // valid certificate issued for another host.
  if (rc == CURLE_OK)
    rc = curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (rc == CURLE_OK)
  {
    std::string bundle = EngSettingsGetString(ENG_SETTING_CERTIFICATE_FILE, "");
    // With no bundle configured, libcurl keeps its default certificate store.
    if (!bundle.empty())
      rc = curl_easy_setopt(easy, CURLOPT_CAINFO, bundle.c_str());
  }
  if (rc == CURLE_OK)
    rc = curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
  if (rc == CURLE_OK)
    rc = curl_easy_setopt(easy, CURLOPT_TIMEOUT, totalTimeoutSeconds);
  // Limits name lookups to IPv4. The result is not put into rc, so a refusal of this option does
  // not stop the transfer.
  if (rc == CURLE_OK)
    curl_easy_setopt(easy, CURLOPT_IPRESOLVE, long(CURL_IPRESOLVE_V4));
  return rc;
}

namespace
{
// Loads libcurl and starts its global state unless done; a repeat says "Already setup." when asked.
char StartCurl(const char* fn, bool sayRepeat)
{
  // Transfer objects on several threads may ask at once; libcurl's global start is not thread-safe.
  static std::mutex startLock;
  std::lock_guard<std::mutex> lock(startLock);
  // Tested under the lock because CurlInterface_EnsureCurl looks at the flag without it: two
  // threads can both arrive here, and the second must find the work done.
  if (g_curlSetup)
  {
    if (sayRepeat)
      DebugError(fn, "Already setup.");
    return 1;
  }
  // The library is loaded here, by its first user, not at the program's start (the loader logs why it
  // could not be).
  if (!EngLazyLibraryLoad(&g_engLazyCurl))
    return 0;
  if (curl_global_init(CURL_GLOBAL_ALL) != CURLE_OK)
  {
    DebugError(fn, "curl_global_init() failed.");
    return 0;
  }
  // Set last, so a thread that reads 1 without taking the lock finds the library loaded and
  // started.
  g_curlSetup = 1;
  return 1;
}
}  // namespace

char CurlInterface_InitCurl() { return StartCurl(ENG_FN, true); }

char CurlInterface_EnsureCurl() { return g_curlSetup ? 1 : StartCurl(ENG_FN, false); }

void CurlInterface_CleanupCurl()
{
  // The exchange lets only one of several callers see the 1, so the global cleanup runs once for
  // each start.
  if (g_curlSetup.exchange(0))
    curl_global_cleanup();
}

char CurlInterface_IsCurlSetup() { return g_curlSetup.load(); }
char CurlInterface_IsInitialised() { return g_curlSetup.load(); }

void* CurlInterface_CallCurlEasyInit()
{
  if (!CurlInterface_EnsureCurl())
    return nullptr;
  CURL* easy = curl_easy_init();
  if (!easy)
    DebugError(ENG_FN, "curl_easy_init() failed.");
  return easy;
}

// ================================================================================================
// 2. Object life and the running of one transfer
// ================================================================================================
CurlInterface::CurlInterface(const char* name, char verbose) : m_name{}, m_verbose(verbose), m_self(this), m_mutex(2.0)
{
  EngSafeStrcpy(m_name, name && name[0] ? name : "CurlI", sizeof(m_name));
}

CurlInterface::~CurlInterface()
{
  // This must come before m_self is cleared, because Exit and ExitWithWait refuse to work once
  // m_self differs from the object.
  ExitWithWait();
  m_self = nullptr;
  m_check = 0;
  // libcurl's global state belongs to the program (ended at its exit), never to one transfer object:
  // another object or the internet worker may be mid-transfer.
}

// Claims the object for one transfer; kind becomes the perform state, 1 for a download and 2 for
// an upload. Test and claim happen under one lock, so of two threads only one gets the object.
// After true, the caller must bring the state back to 0, through EndTransferEarly or its own
// closing steps, or later transfers are refused.
bool CurlInterface::BeginTransfer(const char* fn, char kind)
{
  // Lock can return without the mutex, so it is repeated until it succeeds; the steps below must
  // not run unguarded.
  while (!m_mutex.Lock())
  {
  }
  bool ok = false;
  if (m_performState != 0)
    DebugError(fn, "m_doing_perform = %d,  m_exiting = %d", int(m_performState.load()), int(m_exiting.load()));
  else if (m_curl)
    DebugError(fn, "m_curl_e already exists.");
  else if (!(m_curl = curl_easy_init()))
    DebugError(fn, "curl_easy_init() failed");
  else
  {
    // From here on the object belongs to this transfer: Exit from elsewhere only flags it.
    m_performState = kind;
    // A flag left from an earlier Exit would end the new transfer at once.
    m_exiting = 0;
    m_lastResult = 0;
    ok = true;
  }
  m_mutex.Unlock();
  return ok;
}

// Gives up a claimed transfer before it reaches Perform. The state goes to 0 first, because
// CleanupHandles, which ResetLocked calls, keeps the easy handle while the state is not 0.
void CurlInterface::EndTransferEarly()
{
  while (!m_mutex.Lock())
  {
  }
  m_performState = 0;
  ResetLocked();
  m_mutex.Unlock();
}

// Drives the easy handle through a multi handle, because another thread can wake a multi handle's
// wait, and returns a CURLcode. A stallSeconds of 0 turns the stall watch off and leaves time
// limits to the handle's options. The final result is also kept in m_lastResult.
int CurlInterface::Perform(long stallSeconds)
{
  CURL* easy = static_cast<CURL*>(m_curl);
  CURLM* multi = curl_multi_init();
  if (!multi)
    return CURLE_OUT_OF_MEMORY;
  if (curl_multi_add_handle(multi, easy) != CURLM_OK)
  {
    curl_multi_cleanup(multi);
    return CURLE_OUT_OF_MEMORY;
  }
  // Without the lock m_multi stays null and the transfer still runs: an Exit then cannot wake the
  // wait, but the flag is seen after the current poll step.
  if (m_mutex.Lock())
  {
    m_multi = multi;
    m_mutex.Unlock();
  }
  int result = CURLE_OK;
  int running = 1;
  // Stall watch: once connected, the byte counts must move at least every stallSeconds.
  curl_off_t lastBytes = -1;
  auto lastMove = std::chrono::steady_clock::now();
  while (running)
  {
    if (IsExiting())
    {
      result = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    if (curl_multi_perform(multi, &running) != CURLM_OK)
    {
      result = CURLE_FAILED_INIT;
      break;
    }
    if (!running)
      break;
    if (stallSeconds > 0)
    {
      curl_off_t up = 0, down = 0, connected = 0;
      curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &up);
      curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &down);
      curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connected);
      auto now = std::chrono::steady_clock::now();
      // Until the connection stands the clock is set anew on each pass, so only the connect
      // time-out limits that phase. lastBytes starts at -1 so that the first count differs from
      // it. With stallSeconds 30, a count of 5000 last seen to change at second 40 ends the
      // transfer soon after second 70.
      if (connected == 0 || up + down != lastBytes)
      {
        lastBytes = up + down;
        lastMove = now;
      }
      else if (now - lastMove > std::chrono::seconds(stallSeconds))
      {
        result = CURLE_OPERATION_TIMEDOUT;
        break;
      }
    }
    curl_multi_poll(multi, nullptr, 0, kPerformPollMs, nullptr);
  }
  // When libcurl ended the transfer itself, its verdict waits in the message queue. When the loop
  // was left with running still set, the result chosen at the break stands.
  if (running == 0)
  {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left))
      if (msg->msg == CURLMSG_DONE)
        result = msg->data.result;
  }
  // Nobody may wake a multi handle that is about to go: clear it under the lock first.
  while (!m_mutex.Lock())
  {
  }
  m_multi = nullptr;
  m_mutex.Unlock();
  // The easy handle is only detached here; m_curl still owns it and CleanupHandles frees it.
  curl_multi_remove_handle(multi, easy);
  curl_multi_cleanup(multi);
  m_lastResult = result;
  return result;
}

// Frees the easy handle only when no transfer runs. During one it makes sure the exit flag is up
// and leaves the handle to the transferring thread. The callers hold m_mutex.
void CurlInterface::CleanupHandles()
{
  if (m_performState != 0)
  {
    if (!m_exiting.exchange(1))
      DebugError(ENG_FN, "Exiting not on.");
    if (m_verbose)
      DebugInfoFn(ENG_FN, "Will exit when finished performing.");
    return;
  }
  if (m_curl)
  {
    curl_easy_cleanup(static_cast<CURL*>(m_curl));
    m_curl = nullptr;
  }
}

// Returns the object to its idle state. The caller holds m_mutex and has set m_performState to 0:
// the buffer and the file are released without a look at the state, while CleanupHandles would
// keep the handle. m_lastResult is left alone, so the reason for a failure can still be asked for.
void CurlInterface::ResetLocked()
{
  CleanupHandles();
  if (m_buffer)
    EngFree(m_buffer, 0, ENG_FN);
  m_buffer = nullptr;
  m_received = 0;
  m_bufferSize = 0;
  m_uploadAnswer.clear();
  if (m_file)
  {
    m_file->Close();  // a download not finished: the temporary file is thrown away
    delete m_file;
    m_file = nullptr;
  }
  m_filePath.clear();
  m_strip = 0;
  m_exiting = 0;
}

// ================================================================================================
// 3. Downloads to memory
// ================================================================================================
char CurlInterface::DownloadFromUrl(const char* url, const char* query, unsigned maxBytes, char stripNewlines,
                                    int timeoutSeconds, char* exited)
{
  return DoDownloadFromUrl(url, query, maxBytes, nullptr, 0, stripNewlines, timeoutSeconds, exited);
}

char CurlInterface::DownloadFromUrlWithPost(const char* url, const char* query, unsigned maxBytes,
                                            const void* postData, unsigned postSize, char stripNewlines,
                                            int timeoutSeconds, char* exited)
{
  return DoDownloadFromUrl(url, query, maxBytes, postData, postSize, stripNewlines, timeoutSeconds, exited);
}

// Returns 1 with the answer in m_buffer, or 0 with nothing kept. *exited tells a stop by Exit from
// a failure. The HTTP status is not looked at, so the body of an error page counts as an answer
// like any other.
char CurlInterface::DoDownloadFromUrl(const char* url, const char* query, unsigned maxBytes, const void* postData,
                                      unsigned postSize, char stripNewlines, int timeoutSeconds, char* exited)
{
  if (exited)
    *exited = 0;
  if (!CurlInterface_EnsureCurl())
    return 0;
  // Drops the previous answer, so pointers from GetDownloadedData end here. If another thread is
  // still transferring with this object, Exit flags that transfer without waiting for it, and
  // BeginTransfer refuses this one unless the other has ended by then.
  Exit();
  // 0xFFFFFFFF is refused because maxBytes + 1, the size allocated below, would wrap to 0.
  if (!url || !url[0] || maxBytes == 0 || maxBytes == 0xFFFFFFFFu)
  {
    DebugError(ENG_FN, "Parameters error.");
    return 0;
  }
  if (!BeginTransfer(ENG_FN, 1))
    return 0;
  m_buffer = static_cast<char*>(EngMalloc(maxBytes + 1, ENG_FN, 1));
  if (!m_buffer)
  {
    DebugErrorCode(ENG_FN, OMEM);
    EndTransferEarly();
    return 0;
  }
  std::string request = url;
  if (query && query[0])
    request.append("?").append(query);
  m_bufferSize = maxBytes;
  m_strip = stripNewlines;

  CURL* easy = static_cast<CURL*>(m_curl);
  const long seconds = Seconds(timeoutSeconds);
  int step = 0;
  CURLcode rc = curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  // (step = 1) is an assignment and always true. It notes the option being tried; once rc is bad
  // the && stops before the next assignment, so step still points at the one that failed when the
  // error is logged.
  if (rc == CURLE_OK && (step = 1))
    rc = curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteDataFunctionCB_Static);
  if (rc == CURLE_OK && (step = 2))
    rc = EngCurlSetCommonOptions(easy, request.c_str(), seconds, seconds);
  if (rc == CURLE_OK && (step = 3))
    rc = curl_easy_setopt(easy, CURLOPT_NOPROXY, "127.0.0.1,localhost");
  if (postData && postSize)
  {
    if (rc == CURLE_OK && (step = 6))
      rc = curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, long(postSize));
    // libcurl keeps this pointer and does not copy the bytes, so postData must stay valid until
    // Perform returns.
    if (rc == CURLE_OK && (step = 7))
      rc = curl_easy_setopt(easy, CURLOPT_POSTFIELDS, postData);
    if (rc == CURLE_OK && (step = 8))
      rc = curl_easy_setopt(easy, CURLOPT_POST, 1L);
  }
  int result = rc;
  if (rc == CURLE_OK)
  {
    step = 10;
    result = Perform(0);
  }

  while (!m_mutex.Lock())
  {
  }
  // Cleared under the lock before any cleanup. An Exit from another thread that came earlier is
  // seen by the test below; one that comes later finds no transfer running and does the reset
  // itself.
  m_performState = 0;
  if (IsExiting())
  {
    if (m_verbose)
      DebugInfoFn(ENG_FN, "Done as exiting.");
    if (exited)
      *exited = 1;
    ResetLocked();
    m_mutex.Unlock();
    return 0;
  }
  // Only the handle goes; on success the buffer stays for GetDownloadedData.
  CleanupHandles();
  char ok = 0;
  // An answer too long for the buffer also counts as success. With maxBytes 100 and 250 bytes
  // sent, 99 are kept and libcurl reports a write error; m_received being 99 tells this from a
  // write that failed for another reason.
  if (result == CURLE_OK)
    ok = 1;
  else if (result == CURLE_WRITE_ERROR && m_received == m_bufferSize - 1)
  {
    if (m_verbose)
      DebugInfoFn(ENG_FN, "More data available to download is ignored.");
    ok = 1;
  }
  else if (result == CURLE_COULDNT_CONNECT)
    DebugError(ENG_FN, "Could not connect.");
  else
    DebugError(ENG_FN, "Problem ( from: %d  error: %d (%s) )", step, result, curl_easy_strerror(CURLcode(result)));
  if (!ok)
    ResetLocked();
  m_mutex.Unlock();
  return ok;
}

size_t CurlInterface::WriteDataFunctionCB_Static(char* data, size_t size, size_t count, void* self)
{
  if (!self)
  {
    DebugErrorCode(ENG_FN, IERR);
    return 0;
  }
  return static_cast<CurlInterface*>(self)->WriteDataFunctionCB(data, size * count);
}

// Returning less than n makes libcurl end the transfer with a write error. That is how an exit, a
// missing buffer and a full buffer all stop it.
size_t CurlInterface::WriteDataFunctionCB(const char* data, size_t n)
{
  if (m_check != 123)
  {
    DebugError(ENG_FN, "Class not setup. [%d] ...", int(m_check));
    DebugError(ENG_FN, "                 [%s] .", m_name);
    return 0;
  }
  if (n == 0 || IsExiting())
    return 0;
  if (!m_buffer)
  {
    DebugError(ENG_FN, "No data");
    return 0;
  }
  // At most bufferSize - 1 bytes are kept; a cut block makes libcurl stop with its write error, which
  // the download turns into success.
  unsigned received = m_received;
  size_t room = m_bufferSize - 1 - received;
  if (room == 0)
  {
    if (m_verbose)
      DebugInfoFn(ENG_FN, "Nothing left to write");
    return 0;
  }
  // With m_bufferSize 100 and 90 bytes received, room is 9: of a block of 50, 9 bytes are copied
  // and the terminator goes into byte 99, still inside the maxBytes + 1 allocated.
  if (n > room)
    n = room;
  memcpy(m_buffer + received, data, n);
  m_buffer[received + n] = 0;
  m_received = received + unsigned(n);
  return n;
}

// Can be asked after a failed transfer, since the reset keeps m_lastResult. Perform's own stall
// time-out counts as well. BeginTransfer sets the value to 0, so an older failure does not show
// through.
bool CurlInterface::LastFailedInTlsOrTime() const
{
  return m_lastResult.load() == CURLE_SSL_CONNECT_ERROR || m_lastResult.load() == CURLE_OPERATION_TIMEDOUT;
}

// The pointer stays the object's and is valid until the next Exit or transfer. Nothing is handed
// out while a transfer runs, because the write callback may still be filling the buffer. The text
// is terminated.
char* CurlInterface::GetDownloadedData()
{
  unsigned n = m_received;
  if (!m_buffer || n == 0 || m_performState != 0)
  {
    DebugError(ENG_FN, "No Data");
    return nullptr;
  }
  unsigned skip = 0;
  // At most two leading line feeds are skipped: "\n\nabc" gives "abc", and "\n\n\nabc" still
  // starts with one. GetDownloadedDataSize must use the same rule, or pointer and size disagree.
  if (m_strip && m_buffer[0] == '\n')
    skip = n >= 2 && m_buffer[1] == '\n' ? 2 : 1;
  return m_buffer + skip;
}

unsigned CurlInterface::GetDownloadedDataSize()
{
  unsigned n = m_received;
  if (!m_buffer || n == 0)
    return 0;
  unsigned skip = 0;
  if (m_strip && m_buffer[0] == '\n')
    skip = n >= 2 && m_buffer[1] == '\n' ? 2 : 1;
  // Cannot go below 0, as skip is 2 only when n is at least 2. An answer of a single line feed
  // gives 0.
  return n - skip;
}

// ================================================================================================
// 4. Downloads to a file
// ================================================================================================
char CurlInterface::DownloadFromUrlToFile(const char* url, const char* query, unsigned spare, char textMode,
                                          const char* path, int timeoutSeconds, char* exited)
{
  if (exited)
    *exited = 0;
  if (!CurlInterface_EnsureCurl())
    return 0;
  Exit();
  if (!url || !url[0] || !path || !path[0])
  {
    DebugError(ENG_FN, "Parameters error.");
    return 0;
  }
  if (!BeginTransfer(ENG_FN, 1))
    return 0;
  std::string request = url;
  if (query && query[0])
    request.append("?").append(query);

  // The old file goes before the transfer starts, so a failed download does not leave earlier
  // content that could pass for the new one.
  EngFileDeleteIfExists(path, 0);
  m_file = new (std::nothrow) EngFile();
  if (!m_file)
  {
    DebugErrorCode(ENG_FN, OMEM);
    EndTransferEarly();
    return 0;
  }
  // The answer goes to a temporary file that takes the path's place only when the download is whole.
  if (!m_file->OpenForSaving(path, textMode))
  {
    DebugError(ENG_FN, "Could not create file for downloading <%s>", path);
    EndTransferEarly();
    return 0;
  }
  m_filePath = path;

  CURL* easy = static_cast<CURL*>(m_curl);
  const long seconds = Seconds(timeoutSeconds);
  int step = 0;
  CURLcode rc = curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  // As in DoDownloadFromUrl, step records the option being set for the error message; 10 stands
  // for the transfer itself.
  if (rc == CURLE_OK && (step = 1))
    rc = curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteFileFunctionCB_Static);
  if (rc == CURLE_OK && (step = 2))
    rc = EngCurlSetCommonOptions(easy, request.c_str(), seconds, seconds);
  if (rc == CURLE_OK && (step = 3))
    rc = curl_easy_setopt(easy, CURLOPT_NOPROXY, "127.0.0.1,localhost");
  if (rc == CURLE_OK && (step = 4))
    rc = curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(ENG_CURL_MAX_FILE_SIZE));
  // An error page (status 400 and above) is no file: the transfer fails and nothing is saved.
  if (rc == CURLE_OK && (step = 5))
    rc = curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
  int result = rc;
  if (rc == CURLE_OK)
  {
    step = 10;
    result = Perform(0);
  }

  while (!m_mutex.Lock())
  {
  }
  m_performState = 0;
  char ok = 0;
  if (IsExiting())
  {
    if (m_verbose)
      DebugInfoFn(ENG_FN, "Done as exiting.");
    if (exited)
      *exited = 1;
  }
  else if (result == CURLE_OK)
  {
    // Must run before ResetLocked, whose Close throws away a file that has not been finished. The
    // other branches leave it unfinished for that reason.
    ok = m_file->FinishSaving();
    if (!ok)
      DebugError(ENG_FN, "Could not create file for downloading <%s>", path);
  }
  else if (result == CURLE_ABORTED_BY_CALLBACK)
  {
  }
  else if (result == CURLE_COULDNT_CONNECT)
    DebugError(ENG_FN, "Could not connect.");
  else
    DebugError(ENG_FN, "Problem (from: %d  error: %d)", step, result);
  // Runs on success too: the result is on disk, so the object keeps nothing.
  ResetLocked();
  m_mutex.Unlock();
  return ok;
}

size_t CurlInterface::WriteFileFunctionCB_Static(char* data, size_t size, size_t count, void* self)
{
  if (!self)
  {
    DebugErrorCode(ENG_FN, IERR);
    return 0;
  }
  return static_cast<CurlInterface*>(self)->WriteFileFunctionCB(data, size * count);
}

// A return of 0 for a block that was not written makes libcurl end the transfer with a write
// error, so a failed write cannot end as a finished file.
size_t CurlInterface::WriteFileFunctionCB(const char* data, size_t n)
{
  if (IsExiting())
    return 0;
  if (!m_file)
  {
    DebugError(ENG_FN, "No fp.");
    return 0;
  }
  // Write is given a 32-bit size, so a larger block is refused, not cut by the cast.
  if (n > 0xFFFFFFFFu || !m_file->Write(data, unsigned(n)))
    return 0;
  m_received = unsigned(m_received + n);
  return n;
}

// ================================================================================================
// 5. Uploads
// ================================================================================================
char CurlInterface::UploadToUrl(const char* url, const void* data, unsigned size, int responseTimeoutSeconds,
                                char* exited)
{
  if (exited)
    *exited = 0;
  if (!url || !url[0] || !data || size == 0)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  if (!CurlInterface_EnsureCurl())
    return 0;
  Exit();
  if (!BeginTransfer(ENG_FN, 2))
    return 0;
  // These are reset for each upload, because ResetLocked does not touch them and a count confirmed
  // earlier could otherwise pass for this upload's.
  m_uploadSize = size;
  m_uploadConfirmed = 0;
  m_progress = 0;
  m_uploadAnswer.clear();
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: text/xml");

  // After connecting, a transfer that stalls for the response time-out ends (libcurl's own time-out
  // for it covers other protocols only), and the whole upload is bounded as well.
  CURL* easy = static_cast<CURL*>(m_curl);
  const long seconds = Seconds(responseTimeoutSeconds);
  int step = 0;
  CURLcode rc = headers ? CURLE_OK : CURLE_OUT_OF_MEMORY;
  if (rc == CURLE_OK)
    rc = curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  if (rc == CURLE_OK && (step = 1))
    rc = curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, UploadWriteDataFunctionCB_Static);
  if (rc == CURLE_OK && (step = 2))
    rc = EngCurlSetCommonOptions(easy, url, kUploadConnectTimeoutSeconds, kUploadConnectTimeoutSeconds + seconds);
  if (rc == CURLE_OK && (step = 3))
    rc = curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, long(size));
  // data is not copied: the caller's block must stay unchanged until this call returns.
  if (rc == CURLE_OK && (step = 4))
    rc = curl_easy_setopt(easy, CURLOPT_POSTFIELDS, data);
  if (rc == CURLE_OK && (step = 5))
    rc = curl_easy_setopt(easy, CURLOPT_POST, 1L);
  if (rc == CURLE_OK && (step = 6))
    rc = curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
  if (rc == CURLE_OK && (step = 7))
    rc = curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, UploadProgressCB_Static);
  if (rc == CURLE_OK && (step = 8))
    rc = curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  if (rc == CURLE_OK && (step = 11))
    rc = curl_easy_setopt(easy, CURLOPT_NOPROXY, "127.0.0.1,localhost");
  if (rc == CURLE_OK && (step = 12))
    rc = curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  int result = rc;
  if (rc == CURLE_OK)
  {
    step = 100;
    // With a response time-out of 30, the stall limit is 30 seconds and the whole upload may take
    // 120 + 30 = 150.
    result = Perform(seconds);
  }
  // The handle still refers to the list, so it is detached before the list is freed; the handle
  // itself lives until ResetLocked.
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
  curl_slist_free_all(headers);

  while (!m_mutex.Lock())
  {
  }
  m_performState = 0;
  char ok = 0;
  if (IsExiting())
  {
    if (m_verbose)
      DebugInfoFn(ENG_FN, "Done as exiting.");
    if (exited)
      *exited = 1;
  }
  else if (result == CURLE_OK)
  {
    // The answer must be "Y " followed by the number of bytes the server stored, nothing else.
    const std::string& a = m_uploadAnswer;
    unsigned long long count = 0;
    // The length limit leaves 1 to 10 digits, so count cannot overflow 64 bits; the 32-bit range
    // is tested afterwards. "Y 1234" passes with 1234, while "Y " and "Y 12\n" fail.
    bool wellFormed = a.size() > 2 && a.size() <= 12 && a[0] == 'Y' && a[1] == ' ';
    for (size_t i = 2; wellFormed && i < a.size(); ++i)
    {
      wellFormed = a[i] >= '0' && a[i] <= '9';
      // A character that is not a digit spoils count, but wellFormed is false by then, so the
      // value is not used.
      count = count * 10 + unsigned(a[i] - '0');
    }
    if (a.empty())
      DebugError(ENG_FN, "No buffer.");
    else if (!wellFormed || count > 0xFFFFFFFFull)
      DebugError(ENG_FN, "Problem: [%.100s].", a.c_str());
    else
      m_uploadConfirmed = unsigned(count);
    // Still 0 after an empty or malformed answer as well as after "Y 0", so the first two log a
    // second message here.
    if (m_uploadConfirmed == 0)
      DebugError(ENG_FN, "Nothing uploaded.");
    else if (m_uploadConfirmed != m_uploadSize)
      DebugError(ENG_FN, "Uploaded %u not %u.", m_uploadConfirmed, m_uploadSize);
    else
    {
      if (m_verbose)
        DebugInfo("CI_DUTF: Uploaded ok.");
      ok = 1;
    }
  }
  else if (result == CURLE_ABORTED_BY_CALLBACK)
  {
    if (m_verbose)
      DebugInfoFn(ENG_FN, "Upload aborted.");
  }
  else if (result == CURLE_WRITE_ERROR)
    DebugError(ENG_FN, "Write error.");
  else if (result == CURLE_COULDNT_CONNECT)
    DebugError(ENG_FN, "Could not connect.");
  else
    DebugError(ENG_FN, "Problem (from: %d  error: %d)", step, result);
  ResetLocked();
  m_mutex.Unlock();
  return ok;
}

size_t CurlInterface::UploadWriteDataFunctionCB_Static(char* data, size_t size, size_t count, void* self)
{
  if (!self)
  {
    DebugErrorCode(ENG_FN, IERR);
    return 0;
  }
  return static_cast<CurlInterface*>(self)->UploadWriteDataFunctionCB(data, size * count);
}

size_t CurlInterface::UploadWriteDataFunctionCB(const char* data, size_t n)
{
  if (IsExiting())
    return 0;
  // The whole answer is accepted; only its start is kept for the check.
  size_t keep = std::min(n, kMaxUploadAnswer - std::min(kMaxUploadAnswer, m_uploadAnswer.size()));
  // With 250 bytes held and 100 arriving, 6 are kept, yet 100 is returned: a smaller number would
  // make libcurl fail the upload. The inner min keeps the subtraction from going below 0.
  m_uploadAnswer.append(data, keep);
  return n;
}

int CurlInterface::UploadProgressCB_Static(void* self, EngInt64 total, EngInt64 now, EngInt64 upTotal,
                                           EngInt64 upNow)
{
  CurlInterface* me = static_cast<CurlInterface*>(self);
  if (!me)
  {
    DebugErrorCode(ENG_FN, IERR);
    return 0;
  }
  // The total is 0 while libcurl does not know it, and the division must wait. 50 of 200 bytes
  // give 25.
  if (upTotal > 0)
    me->m_progress = float(double(upNow) * 100.0 / double(upTotal));
  // Any value but 0 makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, the same code Perform uses
  // when it sees the flag itself.
  return me->IsExiting() ? 1 : 0;
}

// ================================================================================================
// 6. Exit
// ================================================================================================
void CurlInterface::Exit()
{
  if (m_self != this)
  {
    DebugError(ENG_FN, "Already destroyed.");
    return;
  }
  // Unlike the transfer's own steps, Exit tries the lock once and returns with nothing done if it
  // does not get it.
  if (!m_mutex.Lock())
    return;
  if (m_performState != 0)
  {
    // The transferring thread owns everything until its transfer stops: flag it and wake it.
    if (m_verbose)
      DebugInfoFn(ENG_FN, "[%s] Exiting1... [dp: %d ex: %d]", m_name, int(m_performState.load()), 0);
    // Raised before the wake-up, so the woken loop finds it. If m_multi is still null, the
    // transfer has not begun polling and meets the flag at the loop's first test.
    m_exiting = 1;
    if (m_multi)
      curl_multi_wakeup(static_cast<CURLM*>(m_multi));
    m_mutex.Unlock();
    return;
  }
  ResetLocked();
  m_mutex.Unlock();
  if (m_verbose)
    DebugInfoFn(ENG_FN, "[%s] Exiting done.", m_name);
}

// Stops a running transfer and waits until its thread has let go of the object, then releases what
// is left. It must not be called from the transferring thread, for instance in a callback: the
// state it waits for could not change. Returns 0 when the object is already destroyed or the
// transfer is still running after 60 seconds.
char CurlInterface::ExitWithWait()
{
  if (m_self != this)
  {
    DebugError(ENG_FN, "Already destroyed.");
    return 0;
  }
  if (m_performState != 0)
  {
    Exit();
    if (m_verbose)
      DebugInfoFn(ENG_FN, "Waiting for perform to complete...");
    auto start = std::chrono::steady_clock::now();
    while (m_performState != 0)
    {
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60))
      {
        DebugError(ENG_FN, "Perform did not complete.");
        return 0;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // Needed even when no transfer was running: it frees a finished download still held in the
  // buffer. After a wait it also takes m_mutex, which the transferring thread holds while it
  // finishes its cleanup.
  Exit();
  return 1;
}
