// AccountTransport.cpp - the reporting of the account requests' problems and the two transports to the
// account scripts: form requests and encrypted requests (see AccountTransport.h).
//
// Index
//   1. Reporting
//   2. Form requests
//   3. Encrypted requests
#include "AccountTransport.h"

#include "CurlInterface.h"
#include "EngCompression.h"
#include "EngDebug.h"
#include "AccountPopups.h"
#include "EngMemory.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

// ================================================================================================
// 1. Reporting
// ================================================================================================
namespace
{
std::string g_lastProblem;
// What the last request to the account script found wrong with the Server address: written by any
// thread that asks the service (the lobby's ticket is fetched on its own).
std::mutex g_addressLock;
std::string g_addressProblem;
std::string g_addressProblemUrl;  // the address it was found at: a Server changed since has not been tried

bool CanShowPopup(AccountPopups* popups)
{
  return popups && popups->CanShow();
}
}  // namespace

namespace account_web
{
// The popups of the requests that take the screens' popups (rename, e-mail change): shown when possible,
// logged otherwise.
void PopupOrLog(AccountPopups* popups, const char* fn, const char* text)
{
  g_lastProblem = text;
  if (CanShowPopup(popups))
    popups->Error(nullptr, text);
  else
    DebugError(fn, "[%s]", text);
}

void FlashContacting(AccountPopups* popups, const char* text)
{
  if (CanShowPopup(popups))
    popups->Flash(text);
}

void WaitShowing(AccountPopups* popups, const char* text, double seconds)
{
  if (CanShowPopup(popups))
    popups->TimedMessage(nullptr, text, seconds, false);
  else
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// showPopups is kept only when popups can be shown ("Cannot show popups" otherwise).
char CheckPopups(const char* fn, AccountPopups* popups, char showPopups)
{
  if (showPopups && !CanShowPopup(popups))
  {
    DebugError(fn, "Cannot show popups");
    return 0;
  }
  return showPopups;
}
}  // namespace account_web

void Account_ReportProblem(AccountPopups* popups, char showPopups, const char* text)
{
  g_lastProblem = text ? text : "";
  if (showPopups && CanShowPopup(popups))
    popups->Error(nullptr, g_lastProblem.c_str());
  else
    DebugError("Account", "[%s]", g_lastProblem.c_str());
}

const char* Account_GetLastProblem()
{
  return g_lastProblem.c_str();
}

void Account_ClearLastProblem()
{
  g_lastProblem.clear();
}

std::string Account_ServerAddressProblem()
{
  const std::string url = WebServiceUrl(WEB_SCRIPT_ACCOUNTS);
  std::lock_guard<std::mutex> hold(g_addressLock);
  return url == g_addressProblemUrl ? g_addressProblem : std::string();
}

// ================================================================================================
// 2. Form requests
// ================================================================================================
namespace account_web
{
// The URL-safe base64 of the text's bytes; empty for an empty text.
std::string FormValue(const char* text)
{
  if (!text || !text[0])
    return "";
  char* encoded = EngZlibGetBase64StringForString(text);
  std::string value = encoded ? encoded : "";
  EngFree(encoded, 0, ENG_FN);
  return value;
}

// Sends the form to the account script (POST as the body when post, else as the GET query). Forms that
// do not fit the form buffer are refused rather than cut: a cut form would change what is asked.
namespace
{
FormAnswer SendFormOnce(const char* fn, const char* tag, const std::string& form, bool post)
{
  constexpr int kPlainProbeSeconds = 3;
  static const char kNoConnection[] = "Problem connecting to server.";
  if (form.size() >= ACCOUNT_FORM_SIZE)
  {
    DebugError(fn, "Form too long (%u bytes).", unsigned(form.size()));
    return {FORM_REFUSED, "", kNoConnection};
  }
  CurlInterface transfer(tag);
  std::string url = WebServiceUrl(WEB_SCRIPT_ACCOUNTS);
  int timeout = WebServiceTimeoutSeconds();
  char ok = post ? transfer.DownloadFromUrlWithPost(url.c_str(), nullptr, ACCOUNT_REPLY_MAX + 1, form.data(),
                                                    unsigned(form.size()), 1, timeout, nullptr)
                 : transfer.DownloadFromUrl(url.c_str(), form.c_str(), ACCOUNT_REPLY_MAX + 1, 1, timeout, nullptr);
  if (!ok && transfer.LastFailedInTlsOrTime() && url.rfind("https://", 0) == 0)
  {
    // A bare host in the Server field means https; a service run without a certificate speaks plain
    // HTTP, and its operator printed the address to enter (zorvik-server: "players enter this ...").
    // One short look at the same place in plain HTTP tells the two apart.
    std::string plain = "http://" + url.substr(8, url.find('/', 8) - 8);
    CurlInterface probe("AccPlain");
    std::string version = plain + WebServiceScript(WEB_SCRIPT_CHECK_VERSION).path;
    if (probe.DownloadFromUrl(version.c_str(), nullptr, 256, 1, kPlainProbeSeconds, nullptr))
    {
      DebugError(fn, "The server answers in plain HTTP only, at %s.", plain.c_str());
      return {FORM_NOT_HTTPS, "",
            "The server does not answer securely (https). Enter the address its operator printed, such as " + plain +
                  ", as your Server (Options, Network)."};
    }
  }
  if (!ok)
    return {FORM_TRANSFER_FAILED, "", kNoConnection};
  const char* data = transfer.GetDownloadedDataSize() ? transfer.GetDownloadedData() : nullptr;
  std::string reply(data ? data : "", data ? transfer.GetDownloadedDataSize() : 0);
  while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r'))
    reply.pop_back();
  return {reply.empty() ? FORM_NO_REPLY : FORM_REPLY, reply, reply.empty() ? "No data received from server." : ""};
}
}  // namespace

FormAnswer SendForm(const char* fn, const char* tag, const std::string& form, bool post)
{
  FormAnswer answer = SendFormOnce(fn, tag, form, post);
  // An answer of the service clears what the address was found to lack; a failed transfer says nothing
  // about the address either way.
  if (answer.outcome == FORM_NOT_HTTPS || answer.outcome == FORM_REPLY || answer.outcome == FORM_NO_REPLY)
  {
    std::lock_guard<std::mutex> hold(g_addressLock);
    g_addressProblem = answer.outcome == FORM_NOT_HTTPS ? answer.problem : std::string();
    g_addressProblemUrl = WebServiceUrl(WEB_SCRIPT_ACCOUNTS);
  }
  return answer;
}
}  // namespace account_web

// ================================================================================================
// 3. Encrypted requests
// ================================================================================================
namespace account_web
{
// The payload text of data under the script's key; empty when the encoder failed.
std::string Encode(WebScript script, const void* data, unsigned size)
{
  std::string key = WebServiceKey(script);
  char* text = EngZlibEncryptCompressAndEncodeToBase64Data(key.c_str(), data, size, 0, 0, nullptr);
  std::string encoded = text ? text : "";
  EngFree(text, 0, ENG_FN);
  return encoded;
}

// POSTs the JSON object (its text and terminating zero, encrypted) to the script and reads a short reply.
ShortOutcome PostJson(const char* fn, WebScript script, const char* tag, const json::Object& object,
                      std::string* reply)
{
  char* text = EngJsonWriteObjectToString(object);
  if (!text)
    return SHORT_TRANSFER_FAILED;
  std::string body = Encode(script, text, unsigned(strlen(text)) + 1);
  EngFree(text, 0, fn);
  if (body.empty())
    return SHORT_TRANSFER_FAILED;
  CurlInterface transfer(tag);
  std::string url = WebServiceUrl(script);
  if (!transfer.DownloadFromUrlWithPost(url.c_str(), nullptr, ACCOUNT_SHORT_REPLY_MAX + 1, body.c_str(),
                                        unsigned(body.size()) + 1, 1, WebServiceTimeoutSeconds(), nullptr))
    return SHORT_TRANSFER_FAILED;
  const char* data = transfer.GetDownloadedDataSize() ? transfer.GetDownloadedData() : nullptr;
  *reply = data ? data : "";
  return reply->compare(0, 2, "Y ") == 0 ? SHORT_YES : SHORT_OTHER;
}

// The details script: "b=" and the encrypted text (with its terminator) POSTed as the body: the text
// carries the session token, which must never stand in an address (access and proxy logs keep those).
ShortOutcome PostDetails(const char* fn, const char* tag, const std::string& text, std::string* reply)
{
  std::string encoded = Encode(WEB_SCRIPT_UPDATE_DETAILS, text.c_str(), unsigned(text.size()) + 1);
  if (encoded.empty())
  {
    DebugErrorCode(fn, IERR);
    return SHORT_TRANSFER_FAILED;
  }
  std::string body = "b=" + encoded;
  CurlInterface transfer(tag);
  std::string url = WebServiceUrl(WEB_SCRIPT_UPDATE_DETAILS);
  if (!transfer.DownloadFromUrlWithPost(url.c_str(), nullptr, ACCOUNT_SHORT_REPLY_MAX + 1, body.c_str(),
                                        unsigned(body.size()), 1, WebServiceTimeoutSeconds(), nullptr))
    return SHORT_TRANSFER_FAILED;
  const char* data = transfer.GetDownloadedDataSize() ? transfer.GetDownloadedData() : nullptr;
  *reply = data ? data : "";
  return reply->compare(0, 2, "Y ") == 0 ? SHORT_YES : SHORT_OTHER;
}

bool IsTokenRefusal(const std::string& reply)
{
  return reply.compare(0, 6, "X NOTK") == 0;
}
}  // namespace account_web
