// CurlInterface.h - one blocking HTTP transfer at a time: GET or POST into a bounded memory buffer, GET
// into a file, or an upload of a memory block.
//
// The account, sign-in, score, avatar and version-check code create one object per request, call one
// operation, read the answer and delete the object. Transfers block the calling thread for at most
// their time-out. Exit and ExitWithWait may be called from another thread during a transfer: they only
// flag it, the transfer stops within a fraction of a second, and the data it was writing is released
// by the transferring thread after the transfer has ended, never under it.
//
// Only http and https addresses are fetched. Servers' certificates are verified against the system's
// certificate store (or the PEM file of the setting ENG_SETTING_CERTIFICATE_FILE when it is set).
#pragma once

#include "EngThread.h"
#include "EngTypes.h"

#include <atomic>
#include <string>

class EngFile;

// ---- libcurl's global state (started by the first transfer, ended by the program at exit) ---------
// libcurl itself is loaded then too (EngLazyLibrary_PC.h): a start that never goes online never maps it.
// "Already setup." (true) when done before; "curl_global_init() failed." (false); a library that cannot
// be loaded is logged (false).
char CurlInterface_InitCurl();
// The same, quietly true when done before: what every transfer asks first.
char CurlInterface_EnsureCurl();
void CurlInterface_CleanupCurl();
char CurlInterface_IsCurlSetup();
char CurlInterface_IsInitialised();
// A new libcurl easy handle (CURL*), or null (libcurl could not be started, "curl_easy_init() failed.").
void* CurlInterface_CallCurlEasyInit();

class CurlInterface
{
public:
  // name: at most 11 characters, "CurlI" when none is given; used in log lines.
  explicit CurlInterface(const char* name = nullptr, char verbose = 0);
  // Ends any transfer (ExitWithWait); releases libcurl when this object had to start it.
  ~CurlInterface();
  CurlInterface(const CurlInterface&) = delete;
  CurlInterface& operator=(const CurlInterface&) = delete;

  // GET of url, followed by "?" and query when one is given, into memory. At most maxBytes - 1 bytes
  // are kept: a longer answer is cut and still succeeds. stripNewlines: GetDownloadedData skips up to
  // two leading "\n". timeoutSeconds bounds the connection and the whole transfer (0 or less: 15 s).
  // *exited (when given) becomes 1 when the transfer failed because the object was being exited.
  char DownloadFromUrl(const char* url, const char* query, unsigned maxBytes, char stripNewlines, int timeoutSeconds,
                       char* exited);
  // As DownloadFromUrl, as a POST of postData when both postData and postSize are given.
  char DownloadFromUrlWithPost(const char* url, const char* query, unsigned maxBytes, const void* postData,
                               unsigned postSize, char stripNewlines, int timeoutSeconds, char* exited);
  // GET into a new file at path (any old file there is deleted first; the new one appears only once
  // complete). Starts libcurl when it is not yet. Answers larger than ENG_CURL_MAX_FILE_SIZE and answers
  // with an HTTP error status (400 and above) are refused.
  char DownloadFromUrlToFile(const char* url, const char* query, unsigned spare, char textMode, const char* path,
                             int timeoutSeconds, char* exited);
  // POST of the block with "Content-Type: text/xml"; the server answers "Y <bytes stored>", and the
  // call succeeds only when that count is size. Connecting may take 120 s; after that the transfer ends
  // when nothing moves for responseTimeoutSeconds (0 or less: 15 s), and the whole upload may take
  // 120 s plus that time at most.
  char UploadToUrl(const char* url, const void* data, unsigned size, int responseTimeoutSeconds, char* exited);

  // The answer of the last memory download (owned by the object, terminated, leading newlines skipped
  // with the strip flag); "No Data" and null when nothing was received.
  char* GetDownloadedData();
  unsigned GetDownloadedDataSize();
  // Percent of the upload sent so far.
  float GetUploadProgress() const { return m_progress.load(); }
  // libcurl's result code of the last transfer (0 success, 7 no connection, 28 time-out, ...).
  int GetLastResultCode() const { return m_lastResult.load(); }
  // The last transfer failed in the TLS handshake or ran out of time: what an https address meets at a
  // plain-HTTP server (it answers the handshake with an error, or waits for a request line that never ends).
  bool LastFailedInTlsOrTime() const;

  // Outside a transfer: frees the answer and any file and resets the object. During a transfer (from
  // another thread): flags it to stop; the transferring thread cleans up when it has stopped.
  void Exit();
  // As Exit, then waits up to 60 s for a running transfer to end ("Perform did not complete.": false).
  char ExitWithWait();

  // The transfer's callbacks (libcurl calls them on the transferring thread).
  static size_t WriteDataFunctionCB_Static(char* data, size_t size, size_t count, void* self);
  static size_t WriteFileFunctionCB_Static(char* data, size_t size, size_t count, void* self);
  static size_t UploadWriteDataFunctionCB_Static(char* data, size_t size, size_t count, void* self);
  static int UploadProgressCB_Static(void* self, EngInt64 total, EngInt64 now, EngInt64 upTotal, EngInt64 upNow);

private:
  char DoDownloadFromUrl(const char* url, const char* query, unsigned maxBytes, const void* postData,
                         unsigned postSize, char stripNewlines, int timeoutSeconds, char* exited);
  size_t WriteDataFunctionCB(const char* data, size_t n);
  size_t WriteFileFunctionCB(const char* data, size_t n);
  size_t UploadWriteDataFunctionCB(const char* data, size_t n);
  // Starts a transfer of the kind (perform state 1 or 2): the object must be idle. Creates the easy
  // handle; false when it cannot. From then on only this thread touches the transfer's data.
  bool BeginTransfer(const char* fn, char kind);
  // Ends a transfer that failed before it ran.
  void EndTransferEarly();
  // Runs the prepared easy handle to its end (or until exiting); returns libcurl's result code. With
  // stallSeconds above 0, a connected transfer whose byte counts stop moving that long times out (28).
  int Perform(long stallSeconds);
  // Frees the answer, the file and the handle; the caller holds m_mutex (or the object is idle).
  void ResetLocked();
  void CleanupHandles();
  bool IsExiting() const { return m_exiting.load() != 0; }

  char* m_buffer = nullptr;
  std::atomic<unsigned> m_received{0};
  unsigned m_bufferSize = 0;
  unsigned m_uploadSize = 0;
  unsigned m_uploadConfirmed = 0;
  std::atomic<float> m_progress{0};
  std::string m_uploadAnswer;
  char m_strip = 0;
  EngFile* m_file = nullptr;
  std::string m_filePath;
  std::atomic<char> m_performState{0};  // 0 idle, 1 downloading, 2 uploading
  char m_name[12];
  void* m_curl = nullptr;   // CURL*
  void* m_multi = nullptr;  // CURLM* while a transfer runs (guarded by m_mutex)
  char m_verbose;
  CurlInterface* m_self;
  EngMutex m_mutex;
  std::atomic<char> m_exiting{0};
  std::atomic<int> m_lastResult{0};
  char m_check = 123;
};

// Largest file DownloadFromUrlToFile accepts (the game's downloads are far smaller).
constexpr EngInt64 ENG_CURL_MAX_FILE_SIZE = 512LL * 1024 * 1024;
