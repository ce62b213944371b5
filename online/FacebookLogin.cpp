// FacebookLogin.cpp - the Facebook sign-in (see FacebookLogin.h).
#include "FacebookLogin.h"

#include "CurlInterface.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngJson.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "EngMemory.h"
#include "EngSettings.h"
#include "EngWindow.h"
#include "WebService.h"

#include <cstring>
#include <strings.h>

namespace
{
// The tick timer every Facebook object shares.
double g_nextTick = 0;

// Has no leading slash, because DialogAddress and IsFbUrl both put one between host and path.
constexpr const char* kSuccessPath = "connect/login_success.html";
constexpr const char* kAdvice = "\n\nPlease try logging in at Facebook's web site from your web browser instead.";
constexpr const char* kLoggedInAdvice =
  "\n\nPlease make sure you are logged in at Facebook's web site in your web browser.";

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The address with its scheme swapped between https and http (the same host over the other scheme).
std::string OtherScheme(const std::string& address)
{
  // Searching backwards from position 0 can match only at the very start. The 8 and 7 are the
  // lengths of the two schemes; an address with neither is returned unchanged.
  if (address.rfind("https://", 0) == 0)
    return "http://" + address.substr(8);
  if (address.rfind("http://", 0) == 0)
    return "https://" + address.substr(7);
  return address;
}

// A text member of the object, or a number written as text; empty when absent.
std::string Member(const json::Object& object, const char* key, unsigned size)
{
  auto it = object.find(key);
  if (it == object.end())
    return "";
  // An id may arrive as a JSON number, so 1234 becomes "1234". Fractions, booleans and null fall
  // through to the empty string.
  if (it->is_number_integer() || it->is_number_unsigned())
    return it->dump();
  if (!it->is_string())
    return "";
  std::string out(size, '\0');
  if (!EngJsonGetStringFromObjectElement(object, key, out.data(), size, 0))
    return "";
  // The buffer was made at full size, so the unused zero bytes are cut off; otherwise comparing
  // two ids would also compare their padding.
  out.resize(strlen(out.c_str()));
  return out;
}
}  // namespace

// Tick casts the base class's int straight to _FbTickResult, and the state is compared in the same
// way, so neither list may be renumbered on its own.
static_assert(FB_STATE_IDLE == 0 && FB_STATE_STARTED == 1 && FB_STATE_INTERACTING == 2 && FB_STATE_TOKEN == 3,
              "Facebook's states are the sign-in's steps");
static_assert(FB_TICK_IDLE == 0 && FB_TICK_WORKING == 1 && FB_TICK_FAILED == 2, "and its tick results");

namespace
{
// What ProviderLogin needs to know about this provider. nextTick points at the one timer above, so
// several Facebook objects together keep to a single tick rhythm.
const ProviderLogin::Rules kRules = {
  .logTag = "Facebook",
  .tickSeconds = FB_TICK_SECONDS,
  .timeoutSeconds = FB_TIMEOUT_SECONDS,
  .nextTick = &g_nextTick,
  .stateLogVerbose = 2,
  .stateNames = nullptr,
  .advice = kAdvice,
  .notSetUp = nullptr,
};
}  // namespace

Facebook::Facebook(const char* name_, std::unique_ptr<AccountPopups> popups_, int verbose_,
                   std::unique_ptr<LoginBrowser> browser_)
  : ProviderLogin(kRules, name_, std::move(popups_), verbose_, std::move(browser_))
{
}

void Facebook::ResetTickTimer() { g_nextTick = 0; }

// Uses popups without a test, so it may be called only when the object was given some.
void Facebook::Popup(const char* title, const char* message, bool error)
{
  if (error)
    popups->Error(title, message);
  else
    popups->Message(title, message);
}

std::string Facebook::DialogAddress() const
{
  std::string web = LoginSettingAddress(FB_SETTING_WEB, FB_DEFAULT_WEB);
  // Built from the same setting and path that IsFbUrl compares with, so the page Facebook returns
  // to is recognised. Changing one without the other would leave the sign-in waiting until it
  // times out.
  std::string redirect = web + "/" + kSuccessPath;
  // The user_agent type makes Facebook return the token in the address itself, which is where
  // ProcessLoginSuccessUrl looks. The redirect is encoded because it is an address nested inside a
  // query.
  return LoginSettingAddress(FB_SETTING_GRAPH, FB_DEFAULT_GRAPH) + "/oauth/authorize?client_id=" +
         WebServiceUrlEncode(EngSettingsGetString(FB_SETTING_APP_ID, FB_DEFAULT_APP_ID).c_str()) +
         "&scope=email&redirect_uri=" + WebServiceUrlEncode(redirect.c_str()) + "&type=user_agent&display=" +
         (EngUtilsIsMobileDevice() ? "touch" : "page");
}

char Facebook::UpdateFriendsList(FacebookCallback cb, void* data)
{
  if (popups && !popups->CanShow())
  {
    DebugError(ENG_FN, "MWin not ready");
    return 0;
  }
  // Both refusals come before SetCallback, so a second call cannot replace the callback of the
  // sign-in already running.
  if (state != FB_STATE_IDLE)
  {
    DebugError(ENG_FN, "Already signing in [%d]", state);
    return 0;
  }
  SetCallback(cb, data);
  if (popups)
    popups->Working(EngLanguagesGetStringOrDefault("Friends_ConnectingToFacebook", "Connecting to Facebook..."));
  if (!StartBrowserForLoggingIn(1))
  {
    ClosePopup();
    Tell(nullptr, "Error starting browser.", false);
    // The callback is dropped again, so a sign-in that never started cannot call back later.
    SetCallback(nullptr, nullptr);
    return 0;
  }
  return 1;
}

char Facebook::StartBrowserForLoggingIn(int mode_)
{
  // Replies without an id are counted per sign-in, so what an earlier one used up does not shorten
  // this one.
  retries = 0;
  return StartBrowser(DialogAddress(), mode_);
}

char Facebook::IsFbUrl(const char* address, const char* path, int* end)
{
  // Set before any test, so each return of 0 leaves -1 behind.
  if (end)
    *end = -1;
  if (!address || !*address)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  if (!path || !*path)
  {
    DebugErrorCode(ENG_FN, IERR);
    return 0;
  }
  std::string web = LoginSettingAddress(FB_SETTING_WEB, FB_DEFAULT_WEB);
  std::string mobile = LoginSettingAddress(FB_SETTING_MOBILE, FB_DEFAULT_MOBILE);
  // The scheme is swapped for both hosts, so a page reached over the other scheme still counts. A
  // setting without a scheme just appears twice.
  const std::string hosts[4] = {web, OtherScheme(web), mobile, OtherScheme(mobile)};
  for (const std::string& host : hosts)
  {
    // The slash directly after the host keeps a longer host name that merely begins the same from
    // matching. Anything may follow the path. With the default desktop host of 24 characters and
    // the 26-character success path, *end is 24 + 1 + 26 = 51.
    std::string prefix = host + "/" + path;
    if (strncmp(address, prefix.c_str(), prefix.size()) == 0)
    {
      if (end)
        *end = int(prefix.size());
      return 1;
    }
  }
  return 0;
}

// Handles an address seen in the browser. The first one decides whether the window is needed at
// all; later ones are watched for the success page.
int Facebook::OnAddress(const std::string& address)
{
  int end = -1;
  bool success = IsFbUrl(address.c_str(), kSuccessPath, &end) != 0;
  if (state == FB_STATE_STARTED)
  {
    // Reaching the success page first means Facebook asked the player nothing, so the token is
    // taken while the window is still hidden.
    if (success)
      return ProcessLoginSuccessUrl(address.c_str());
    ResetTimeout();
    return ShowBrowser();
  }
  if (success)
  {
    // Only what follows the path is searched, and end is valid here because success was true. An
    // error is looked for before a token, so an address with both fails.
    std::string rest = address.substr(size_t(end));
    if (Contains(rest, "error="))
    {
      ClosePopup();
      return Fail("Sorry", "Did not login ok at Facebook.", true);
    }
    if (Contains(rest, "access_token="))
      return ProcessLoginSuccessUrl(address.c_str());
    // Neither field is there yet. The timeout is not reset, so a success page that stays without a
    // token still ends the sign-in.
    return FB_TICK_WORKING;
  }
  ResetTimeout();
  return FB_TICK_WORKING;
}

_FbTickResult Facebook::ProcessLoginSuccessUrl(const char* address)
{
  ResetTimeout();
  int end = -1;
  // The address is tested again because this method is public and can be called without OnAddress.
  if (!address || !IsFbUrl(address, kSuccessPath, &end))
  {
    DebugErrorCode(ENG_FN, IERR);
    state = FB_STATE_IDLE;
    return FB_TICK_FAILED;
  }
  std::string rest = address + end;
  size_t at = rest.find("access_token=");
  if (at == std::string::npos)
    return FB_TICK_WORKING;
  // From "#access_token=abc&expires_in=60" this leaves "abc&expires_in=60", and the cut at '&'
  // leaves "abc".
  std::string token = rest.substr(at + strlen("access_token="));
  // The token runs to the next field of the fragment, or to the end of the address.
  size_t amp = token.find('&');
  if (amp != std::string::npos)
    token.resize(amp);
  if (token.size() > 512)
    token.resize(512);
  // An empty value changes neither the state nor the stored token, so a later address can still
  // supply one.
  if (token.empty())
    return FB_TICK_WORKING;
  accessToken = issuedToken = token;
  CloseBrowser();
  ClosePopup();
  state = FB_STATE_TOKEN;
  if (verbose > 0)
    DebugInfoFn(ENG_FN, "Facebook> Access token received.");
  return FB_TICK_WORKING;
}

// Makes one blocking request for the player's details with the token. When ProcessUpdatingHtml
// answers FB_TICK_WORKING, token and state are kept, so the same read can be made again on a later
// tick.
int Facebook::ReadDetails()
{
  ResetTimeout();
  ClosePopup();
  if (popups && popups->IsOn())
    popups->Working("Retrieving Information...");
  if (accessToken.empty())
  {
    DebugError(ENG_FN, "No access token");
    ClosePopup();
    return Fail(nullptr, (std::string("An error occurred while connecting.") + kAdvice).c_str(), false);
  }
  CloseBrowser();
  std::string url = LoginSettingAddress(FB_SETTING_GRAPH, FB_DEFAULT_GRAPH) + "/me";
  std::string query = "method=get&access_token=" + WebServiceUrlEncode(accessToken.c_str()) +
                      "&fields=id,name,first_name,last_name,email";
  CurlInterface transfer("FbTick");
  if (!transfer.DownloadFromUrl(url.c_str(), query.c_str(), 4096, 0, FB_READ_TIMEOUT_SECONDS, nullptr) ||
      !transfer.GetDownloadedData())
  {
    ClosePopup();
    return Fail("Sorry", "Could not get data from Facebook", true);
  }
  _FbTickResult result = ProcessUpdatingHtml(transfer.GetDownloadedData());
  // By now the details are filled in and the state is idle, so the callback sees a finished
  // sign-in. The other results do not call back.
  if (result == FB_TICK_DETAILS_READ)
  {
    if (verbose > 0)
      DebugInfoFn(ENG_FN, "Calling after update cb.");
    RunCallback();
  }
  return result;
}

// A reply counts only if it yields a user id; the rest is sorted into a refused token, a retry or
// a final failure.
_FbTickResult Facebook::ProcessUpdatingHtml(const char* reply)
{
  std::string text = reply ? reply : "";
  json::Object object;
  bool read = !text.empty() && text.find('{') != std::string::npos &&
              EngJsonReadObjectFromString(&object, text.c_str()) && object.is_object();
  std::string id = read ? Member(object, "id", 48) : "";
  if (id.empty())
  {
    // The raw text is searched, so this works even when the reply is not readable JSON. There is
    // no retry, since the same token would be sent again.
    if (Contains(text, "OAuthException"))
    {
      DebugError(ENG_FN, "Exception: the access token was refused.");
      ClosePopup();
      return Fail(nullptr, (std::string("Could not get information from Facebook.") + kLoggedInAdvice).c_str(),
                  false);
    }
    // With a limit of 10, ten such replies in a row are tolerated and the eleventh fails.
    if (++retries <= FB_MAX_RETRIES)
      return FB_TICK_WORKING;
    retries = 0;
    ClosePopup();
    return Fail(nullptr, (std::string("Could not get correct information from Facebook.") + kLoggedInAdvice).c_str(),
                false);
  }
  retries = 0;
  ResetTimeout();
  CloseBrowser();
  ClosePopup();
  // Set before the accounts are compared, so the sign-in is over whichever way that goes.
  state = FB_STATE_IDLE;
  if (verbose > 0)
    DebugInfoFn(ENG_FN, "Facebook> Got information ok");
  // An object that has read no account yet accepts any id. Once it has one, a different id leaves
  // the stored details untouched.
  if (!userId.empty() && userId != id)
  {
    Tell(nullptr, "The Facebook account logged in is not yours.\n\nPress \"Change\" to login to your Facebook account.",
         false);
    return FB_TICK_OTHER_ACCOUNT;
  }
  userId = id;
  // Members missing from the reply overwrite the old values with empty text, so details of two
  // reads are not mixed.
  userName = Member(object, "name", 64);
  firstName = Member(object, "first_name", 32);
  lastName = Member(object, "last_name", 32);
  email = Member(object, "email", 100);
  return FB_TICK_DETAILS_READ;
}

// Works in two transfers: the first asks the Graph service where the picture is, the second writes
// it to path. The id needs at least three characters, counted before a leading "F_" is dropped.
char FacebookDownloadUsersPictureToFile(const char* id, short width, short height, const char* path)
{
  if (!id || strlen(id) < 3 || !path || !*path)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  if (EngFileExists(path, 0))
  {
    DebugErrorCode(ENG_FN, ALEX);
    return 0;
  }
  if (!strcasestr(path, ".jpg"))
  {
    DebugError(ENG_FN, "Filename is not a jpg file.");
    return 0;
  }
  if (strncmp(id, "F_", 2) == 0)
    id += 2;
  std::string url = LoginSettingAddress(FB_SETTING_GRAPH, FB_DEFAULT_GRAPH) + "/" + WebServiceUrlEncode(id) + "/picture";
  char query[96];
  // With redirect=0 the service answers with JSON naming the picture instead of redirecting to the
  // image. Even two values of -32768 make only 49 characters, so the buffer is large enough.
  snprintf(query, sizeof(query), "width=%d&height=%d&redirect=0&type=normal", int(width), int(height));
  std::string address;
  {
    CurlInterface transfer("FbDPic");
    if (!transfer.DownloadFromUrl(url.c_str(), query, 1024, 0, FB_READ_TIMEOUT_SECONDS, nullptr) ||
        !transfer.GetDownloadedData())
      return 0;
    json::Object object;
    if (EngJsonReadObjectFromString(&object, transfer.GetDownloadedData()) && object.is_object())
    {
      // The address is taken from a "data" object when there is one, else from the top level:
      // {"data":{"url":"x"}} and {"url":"x"} both give "x".
      const json::Object* holder = &object;
      auto data = object.find("data");
      if (data != object.end() && data->is_object())
        holder = &*data;
      auto it = holder->find("url");
      if (it != holder->end() && it->is_string())
        address = it->get<std::string>();
    }
  }
  // Only a web address is fetched: the reply comes from outside.
  if (address.empty() || (address.rfind("https://", 0) != 0 && address.rfind("http://", 0) != 0))
  {
    DebugError(ENG_FN, "No filename found.");
    return 0;
  }
  CurlInterface transfer("FbDPic2");
  return transfer.DownloadFromUrlToFile(address.c_str(), nullptr, 0, 0, path, FB_READ_TIMEOUT_SECONDS, nullptr);
}
