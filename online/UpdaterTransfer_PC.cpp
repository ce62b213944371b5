// UpdaterTransfer_PC.cpp - the installer download through libcurl's easy interface, with a progress
// function that can stop it.
#include "Updater.h"

#include "CurlInterface.h"
#include "CurlInterface_PC.h"
#include "EngDebug.h"
#include "EngFile.h"

namespace
{
struct Transfer
{
  // Borrowed for the length of one call: the back end writes to this file but does not close it.
  EngFile* file;
  int (*progress)(double total, double received);
};

// libcurl takes any return value other than the byte count it passed in as a write error, so a
// failed Write returns 0 and ends the transfer.
size_t WriteData(char* data, size_t size, size_t count, void* user)
{
  Transfer* t = static_cast<Transfer*>(user);
  return t->file->Write(data, unsigned(size * count)) ? size * count : 0;
}

// A non-zero return makes curl_easy_perform end with CURLE_ABORTED_BY_CALLBACK; a null progress
// never stops the transfer.
int Progress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
  Transfer* t = static_cast<Transfer*>(user);
  return t->progress ? t->progress(double(total), double(now)) : 0;
}

// No progress for this long ends the transfer (a stalled server must not hold the start-up forever).
constexpr long kStallSeconds = 30;
constexpr long kConnectSeconds = 15;
}  // namespace

int UpdaterTransfer_PC(const char* url, EngFile* file, int (*progress)(double total, double received))
{
  // Global libcurl state is cleaned up here only if this call set it up, so one already in use
  // elsewhere survives.
  bool ownsGlobal = !CurlInterface_IsInitialised();
  if (ownsGlobal && !CurlInterface_InitCurl())
    return -1;
  CURL* easy = static_cast<CURL*>(CurlInterface_CallCurlEasyInit());
  if (!easy)
  {
    DebugError(ENG_FN, "CurlInterface_CallCurlEasyInit() failed");
    if (ownsGlobal)
      CurlInterface_CleanupCurl();
    return -1;
  }
  Transfer transfer{file, progress};
  int step = 0;
  CURLcode rc = curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
  // The assignment is non-zero, hence true, and runs only while rc is good, so step keeps the last
  // stage reached for the log. A failing XFERINFODATA, which has no number of its own, is logged
  // as 4.
  if (rc == CURLE_OK && (step = 1))
    rc = curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteData);
  if (rc == CURLE_OK && (step = 2))
    rc = EngCurlSetCommonOptions(easy, url, kConnectSeconds, 0);
  // libcurl leaves its progress callback uncalled unless NOPROGRESS is switched off.
  if (rc == CURLE_OK && (step = 3))
    rc = curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  if (rc == CURLE_OK && (step = 4))
    rc = curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, Progress);
  if (rc == CURLE_OK)
    rc = curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
  // Turns HTTP statuses of 400 and above into a failure, so that an error page is not taken for
  // the installer.
  if (rc == CURLE_OK && (step = 5))
    rc = curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
  if (rc == CURLE_OK)
    rc = curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  if (rc == CURLE_OK)
    rc = curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  if (rc == CURLE_OK && (step = 6))
    rc = curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(ENG_CURL_MAX_FILE_SIZE));
  int result = rc;
  if (rc == CURLE_OK)
  {
    step = 8;
    result = curl_easy_perform(easy);
  }
  curl_easy_cleanup(easy);
  if (ownsGlobal)
    CurlInterface_CleanupCurl();
  if (result == CURLE_ABORTED_BY_CALLBACK)
    return 1;
  if (result != CURLE_OK)
  {
    DebugError(ENG_FN, "Problem (from: %d  error: %d)", step, result);
    // libcurl's own code 1 (unsupported protocol) would read as "stopped by progress", so it is
    // passed on as -1.
    return result == 1 ? -1 : result;
  }
  return 0;
}
