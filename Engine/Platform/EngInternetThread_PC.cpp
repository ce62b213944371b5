// EngInternetThread_PC.cpp - the transfer behind the internet readers, on libcurl's multi interface so
// that a read runs in slices the worker's ticks can interleave with cancelling.
#include "EngInternetThread.h"

#include "CurlInterface.h"
#include "CurlInterface_PC.h"
#include "EngDebug.h"
#include "EngMain.h"
#include "EngMemory.h"

#include <algorithm>
#include <cstring>

namespace
{
// Downloads one URL at a time into memory and hands it out piece by piece. PrepareForReading
// stores the request, the first ReadFromOpenStream call opens the connection, and later calls
// drive libcurl for up to about 100 ms and copy out what arrived. Data goes from libcurl through
// WriteCB into m_pending and from there to the caller's buffer. m_state goes from 1 (prepared) to
// 2 (open), and Close puts it back to 0. m_closing, raised by Close and lowered by
// PrepareForReading, makes an open read end as cancelled.
constexpr int kSliceMs = 100;
}

EngInternetThread_PC::EngInternetThread_PC(EngInternetThreadWorker* owner, const char* name) : m_owner(owner), m_name{}
{
  EngSafeStrcpy(m_name, name ? name : "", sizeof(m_name));
  m_session = CurlInterface_EnsureCurl() ? curl_multi_init() : nullptr;
}

EngInternetThread_PC::~EngInternetThread_PC()
{
  Close();
  if (m_session)
    curl_multi_cleanup(static_cast<CURLM*>(m_session));
}

char EngInternetThread_PC::PrepareForReading(const char* url, int timeoutSeconds, unsigned maxBytes)
{
  if (!url || !url[0])
  {
    DebugError(ENG_FN, "No URL");
    return 0;
  }
  // Close raises m_closing and empties m_urlText, so it must run before the new request is stored;
  // after these lines it would wipe the URL and leave the reader cancelled.
  Close();
  m_urlText = url;
  m_state = 1;
  m_subState = 0;
  m_closing = 0;
  m_timeoutMs = (timeoutSeconds > 0 ? timeoutSeconds : ENG_INTERNET_DEFAULT_TIMEOUT) * 1000;
  m_maxBytes = maxBytes;
  return 1;
}

char EngInternetThread_PC::OpenConnectionToUrl(const char* url)
{
  if (!m_session)
  {
    DebugError(ENG_FN, "No session exists");
    return 0;
  }
  if (!url || !url[0])
  {
    DebugError(ENG_FN, "No URL specified");
    return 0;
  }
  CURL* easy = curl_easy_init();
  if (!easy)
  {
    DebugError(ENG_FN, "curl_easy_init() failed.");
    return 0;
  }
  // Connecting and any stall are bounded by the time-out; the whole read by the caller's deadline.
  const long seconds = std::max(1, m_timeoutMs / 1000);
  // libcurl doesn't copy a header list, so this one is built once, shared by all transfers and
  // never freed.
  static curl_slist* const kNoCache = curl_slist_append(curl_slist_append(nullptr, "Cache-Control: no-cache"),
                                                        "Pragma: no-cache");
  CURLcode rc = EngCurlSetCommonOptions(easy, url, seconds, 0);
  if (rc == CURLE_OK)
    rc = curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
  if (rc == CURLE_OK)
    rc = curl_easy_setopt(easy, CURLOPT_USERAGENT, "EngInternetThread_PC::PrepareForReading");
  if (rc == CURLE_OK)
    rc = curl_easy_setopt(easy, CURLOPT_HTTPHEADER, kNoCache);
  if (rc == CURLE_OK)
    rc = curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  if (rc == CURLE_OK)
    rc = curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, seconds);
  if (rc == CURLE_OK)
    rc = curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteCB_Static);
  if (rc == CURLE_OK)
    rc = curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  if (rc != CURLE_OK || curl_multi_add_handle(static_cast<CURLM*>(m_session), easy) != CURLM_OK)
  {
    DebugError(ENG_FN, "InternetOpenUrlA failed [0x%x].", unsigned(rc));
    curl_easy_cleanup(easy);
    return 0;
  }
  // Set only after the handle has joined the multi session, because Close removes from the session
  // whatever m_url holds.
  m_url = easy;
  m_pending.clear();
  m_taken = 0;
  m_result = 0;
  m_finished = 0;
  m_limitReached = 0;
  return 1;
}

size_t EngInternetThread_PC::WriteCB_Static(char* data, size_t size, size_t count, void* self)
{
  return static_cast<EngInternetThread_PC*>(self)->WriteCB(data, size * count);
}

// Returning fewer bytes than offered makes libcurl end the transfer with CURLE_WRITE_ERROR. With a
// limit of 1000, 900 taken and 300 offered, room is 100, so 100 bytes are kept and m_limitReached
// lets ReadFromOpenStream report a normal end.
size_t EngInternetThread_PC::WriteCB(const char* data, size_t n)
{
  if (m_closing)
    return 0;
  // Nothing past the reader's limit is taken from the network: a short count stops the transfer.
  unsigned long long room = m_maxBytes - m_taken;
  size_t keep = n > room ? size_t(room) : n;
  m_pending.append(data, keep);
  m_taken += keep;
  if (keep < n)
    m_limitReached = 1;
  return keep;
}

_EngInternetThreadReadResult EngInternetThread_PC::ReadFromOpenStream(char* buffer, unsigned size, unsigned* count)
{
  if (m_state == 1)
  {
    if (m_url || m_urlText.empty())
    {
      DebugErrorCode(ENG_FN, IERR);
      return ENG_INTERNET_READ_ERROR;
    }
    if (!OpenConnectionToUrl(m_urlText.c_str()))
    {
      if (m_closing)
        return ENG_INTERNET_READ_CANCELLED;
      DebugError(ENG_FN, "Problem connecting to internet site");
      return ENG_INTERNET_READ_ERROR;
    }
    if (count)
      *count = 0;
    m_state = 2;
    m_subState = 1;
    return ENG_INTERNET_READ_IN_PROGRESS;
  }
  if (m_state != 2)
  {
    DebugError(ENG_FN, "Internal Error [%d]", int(m_state));
    return ENG_INTERNET_READ_ERROR;
  }
  if (!buffer || size == 0 || !count)
  {
    DebugError(ENG_FN, "Parameters error");
    return ENG_INTERNET_READ_ERROR;
  }
  *count = 0;
  if (m_closing)
    return ENG_INTERNET_READ_CANCELLED;

  // Run the transfer until it has enough for the caller, ends, or the slice is over.
  CURLM* multi = static_cast<CURLM*>(m_session);
  const double sliceEnd = EngMainGetTime() + kSliceMs / 1000.0;
  while (!m_finished && m_pending.size() < size && !m_closing)
  {
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left))
      if (msg->msg == CURLMSG_DONE)
      {
        m_finished = 1;
        m_result = msg->data.result;
      }
    if (m_finished || m_pending.size() >= size)
      break;
    double remaining = sliceEnd - EngMainGetTime();
    if (remaining <= 0)
      break;
    // The wait lasts at most the rest of the slice but at least 1 ms, since 0.4 ms left would
    // round down to 0 and spin. Wake can end it early.
    curl_multi_poll(multi, nullptr, 0, std::max(1, int(remaining * 1000.0)), nullptr);
  }
  if (m_closing)
    return ENG_INTERNET_READ_CANCELLED;
  // Buffered bytes go out before the end or an error is reported. If a finished transfer left
  // 10000 bytes and the buffer holds 4096, calls return 4096, 4096 and 1808, and only the next one
  // reports DONE.
  if (!m_pending.empty())
  {
    unsigned n = unsigned(std::min<size_t>(size, m_pending.size()));
    memcpy(buffer, m_pending.data(), n);
    m_pending.erase(0, n);
    *count = n;
    return ENG_INTERNET_READ_IN_PROGRESS;
  }
  // A slice without data is not the end of the stream: the caller sees IN_PROGRESS with a count of
  // 0 and has to call again.
  if (!m_finished)
    return ENG_INTERNET_READ_IN_PROGRESS;
  m_subState = 2;
  if (m_result == CURLE_OK || (m_result == CURLE_WRITE_ERROR && m_limitReached))
    return ENG_INTERNET_READ_DONE;
  CheckError("InternetReadFile", unsigned(m_result));
  return ENG_INTERNET_READ_ERROR;
}

void EngInternetThread_PC::Close()
{
  m_closing = 1;
  if (m_url)
  {
    curl_multi_remove_handle(static_cast<CURLM*>(m_session), static_cast<CURL*>(m_url));
    curl_easy_cleanup(static_cast<CURL*>(m_url));
    m_url = nullptr;
  }
  m_urlText.clear();
  m_pending.clear();
  m_state = 0;
  m_subState = 0;
}

// curl_multi_wakeup may be called from another thread while curl_multi_poll waits, which the other
// multi calls here may not.
void EngInternetThread_PC::Wake()
{
  if (m_session)
    curl_multi_wakeup(static_cast<CURLM*>(m_session));
}

void EngInternetThread_PC::CheckError(const char* name, unsigned code)
{
  DebugError(name, "Error code: %u => Message: %s", code, curl_easy_strerror(CURLcode(code)));
}
