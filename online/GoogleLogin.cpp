// GoogleLogin.cpp - the Google sign-in (see GoogleLogin.h).
#include "GoogleLogin.h"

#include "CurlInterface.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngJson.h"
#include "EngMain.h"
#include "EngMemory.h"
#include "EngMiscSystem.h"
#include "EngSettings.h"
#include "EngText.h"
#include "WebService.h"

#include <cstring>
#include <strings.h>

namespace
{
// Signs a player in with Google and reads the profile, on top of the steps in ProviderLogin. The
// authorisation page opens in the browser, and OnAddress watches the addresses until the approval
// page carries a code in its title. RequestToken trades that code for an access token, and
// ReadDetails uses it for a single profile read, after which the object is idle again. The
// callback runs only if id, display name and e-mail were all found. The picture is fetched
// separately, from the address kept with the profile. This timer is shared by the GPlus objects.
double g_nextTick = 0;

constexpr const char* kAdvice = "\n\nPlease try logging in at Google's web site from your web browser instead.";
// Google's sign-in tells the player in messages that close themselves after this long.
constexpr double kMessageSeconds = 3;
// Listed in the order of the GP_STATE values 0 to 3, which are asserted below; a new state needs
// its name at the same position.
const char* const kStateNames[] = {"IDLE", "STARTED", "LOGIN_NEEDS_USER_INPUT", "LOGGED_IN_OK"};

std::string Accounts() { return LoginSettingAddress(GP_SETTING_ACCOUNTS, GP_DEFAULT_ACCOUNTS); }

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// A text member cut to size - 1 characters (narrow text); empty when absent.
std::string Text(const json::Object& object, const char* key, unsigned size)
{
  auto it = object.find(key);
  // A number does not count as text here, so an id sent as one reads as empty and ReadDetails then
  // fails.
  if (it == object.end() || !it->is_string())
    return "";
  std::string out(size, '\0');
  if (!EngJsonGetStringFromObjectElement(object, key, out.data(), size, 0))
    return "";
  out.resize(strlen(out.c_str()));
  return out;
}
}  // namespace

static_assert(GP_STATE_IDLE == 0 && GP_STATE_STARTED == 1 && GP_STATE_LOGIN_NEEDS_USER_INPUT == 2 &&
                GP_STATE_LOGGED_IN_OK == 3,
              "Google's states are the sign-in's steps");
static_assert(GP_TICK_IDLE == 0 && GP_TICK_WORKING == 1 && GP_TICK_FAILED == 2, "and its tick results");

namespace
{
// notSetUp and stateNames are filled in here, and the timer is passed by pointer so that
// ResetTickTimer acts on the one the ticks use.
const ProviderLogin::Rules kRules = {
  .logTag = "GPlus",
  .tickSeconds = GP_TICK_SECONDS,
  .timeoutSeconds = GP_TIMEOUT_SECONDS,
  .nextTick = &g_nextTick,
  .stateLogVerbose = 1,
  .stateNames = kStateNames,
  .advice = kAdvice,
  .notSetUp = "User not setup.",
};
}  // namespace

GPlus::GPlus(const char* name_, std::unique_ptr<AccountPopups> popups_, int verbose_,
             std::unique_ptr<LoginBrowser> browser_)
  : ProviderLogin(kRules, name_, std::move(popups_), verbose_, std::move(browser_))
{
}

void GPlus::ResetTickTimer() { g_nextTick = 0; }

// The picture address is cleared with the rest, or it could be paired with the next player's id.
void GPlus::ClearDetails()
{
  ProviderLogin::ClearDetails();
  imageUrl.clear();
}

void GPlus::Popup(const char* title, const char* message, bool error)
{
  popups->TimedMessage(title, message, kMessageSeconds, error);
}

// Asks for a code rather than a token. The scope and state are written already encoded and
// GP_REDIRECT is inserted as it stands, so only the client id is encoded here.
std::string GPlus::AuthorisationAddress() const
{
  return Accounts() + "/o/oauth2/auth?scope=email%20profile&state=%2Fprofile&redirect_uri=" + GP_REDIRECT +
         "&response_type=code&client_id=" +
         WebServiceUrlEncode(EngSettingsGetString(GP_SETTING_CLIENT_ID, GP_DEFAULT_CLIENT_ID).c_str());
}

char GPlus::UpdateUserDetails(GPlusCallback cb, void* data)
{
  SetCallback(cb, data);
  return StartBrowserForLoggingIn(1);
}

char GPlus::StartBrowserForLoggingIn(int mode_) { return StartBrowser(AuthorisationAddress(), mode_); }

// Each address counts as progress and restarts the timeout. The first one only brings up the
// window; after that just the two approval pages lead on, and other pages leave the player to go
// on.
int GPlus::OnAddress(const std::string& address)
{
  ResetTimeout();
  if (state == GP_STATE_STARTED)
    return ShowBrowser();
  std::string accounts = Accounts();
  bool approval = StartsWith(address, accounts + "/o/oauth2/approval?") ||
                  StartsWith(address, accounts + "/o/oauth2/approval/v2/approvalnativeapp?");
  if (!approval)
  {
    if (verbose > 0 && StartsWith(address, accounts + "/o/oauth2/auth?"))
      DebugInfoFn(ENG_FN, "User is authorizing...");
    return GP_TICK_WORKING;
  }
  std::string title;
  // The address can change before the page has a title. The state is kept, so a later call can try
  // again.
  if (!browser->GetTitle(&title) || title.empty())
  {
    DebugError(ENG_FN, "Could not get title.");
    return GP_TICK_WORKING;
  }
  accessToken.clear();
  size_t success = title.find("Success");
  // The search starts at "Success", so a "code=" earlier in the title is ignored. The title
  // "Success code=4/abc" gives the code "4/abc", 5 being the length of "code=".
  size_t codeAt = success == std::string::npos ? std::string::npos : title.find("code=", success);
  std::string code = codeAt == std::string::npos ? "" : title.substr(codeAt + 5);
  // Trailing blanks and line ends would otherwise be encoded into the request as part of the code.
  while (!code.empty() && (code.back() == ' ' || code.back() == '\n' || code.back() == '\r'))
    code.pop_back();
  // An empty code stops here without a web request.
  if (code.empty() || !RequestToken(code))
  {
    Fail("Sorry", "Did not login ok at Google.", true);
    return GP_TICK_WORKING;
  }
  // The token request above blocks, so the time it took is not charged to the next step.
  ResetTimeout();
  CloseBrowser();
  state = GP_STATE_LOGGED_IN_OK;
  return GP_TICK_WORKING;
}

// Trades the code for a token in one blocking post. OAuth requires the same client id and redirect
// as in AuthorisationAddress, so the two must be changed together.
bool GPlus::RequestToken(const std::string& code)
{
  std::string body = "code=" + WebServiceUrlEncode(code.c_str()) + "&client_id=" +
                     WebServiceUrlEncode(EngSettingsGetString(GP_SETTING_CLIENT_ID, GP_DEFAULT_CLIENT_ID).c_str()) +
                     "&client_secret=" +
                     WebServiceUrlEncode(EngSettingsGetString(GP_SETTING_CLIENT_SECRET, GP_DEFAULT_CLIENT_SECRET).c_str()) +
                     "&redirect_uri=" + GP_REDIRECT + "&grant_type=authorization_code";
  std::string url = Accounts() + "/o/oauth2/token";
  CurlInterface transfer("GpGetT");
  if (!transfer.DownloadFromUrlWithPost(url.c_str(), nullptr, 4096, body.data(), unsigned(body.size()), 0,
                                        GP_READ_TIMEOUT_SECONDS, nullptr) ||
      !transfer.GetDownloadedData())
    return false;
  return TakeTokenReply(transfer.GetDownloadedData());
}

// Stores the token only if the reply is an object with a non-empty text member; otherwise it
// returns false and leaves both token fields alone.
bool GPlus::TakeTokenReply(const char* text)
{
  json::Object reply;
  if (!text || !EngJsonReadObjectFromString(&reply, text) || !reply.is_object())
    return false;
  auto it = reply.find("access_token");
  if (it == reply.end() || !it->is_string() || it->get<std::string>().empty())
    return false;
  accessToken = issuedToken = it->get<std::string>();
  return true;
}

int GPlus::ReadDetails()
{
  ResetTimeout();
  if (popups && popups->CanShow())
    popups->Flash("Retrieving Information...");
  // Details of an earlier sign-in must go first, or a failed read would pass the test further down
  // with the old player's data.
  ClearDetails();
  if (!accessToken.empty())
  {
    std::string url = LoginSettingAddress(GP_SETTING_API, GP_DEFAULT_API) + "/plus/v1/people/me";
    std::string query = "access_token=" + WebServiceUrlEncode(accessToken.c_str());
    CurlInterface transfer("GpGetD");
    // A failed transfer is not reported here: the details simply stay empty and the test below
    // decides.
    if (transfer.DownloadFromUrl(url.c_str(), query.c_str(), 4096, 0, GP_READ_TIMEOUT_SECONDS, nullptr))
      TakeProfile(transfer.GetDownloadedData());
  }
  CloseBrowser();
  // The sign-in is over either way: one profile read and one callback per sign-in.
  state = GP_STATE_IDLE;
  accessToken.clear();
  // First name, last name and picture may be missing; these three may not.
  if (!userId.empty() && !userName.empty() && !email.empty())
  {
    ClosePopup();
    RunCallback();
    return GP_TICK_DETAILS_READ;
  }
  DebugError(ENG_FN, "Could not get data");
  Clear();
  return Fail(nullptr, (std::string("An error occurred while connecting.") + kAdvice).c_str(), false);
}

// Fills the fields straight from the reply and returns nothing, so a reply with gaps leaves some
// of them empty. ReadDetails judges whether enough arrived.
void GPlus::TakeProfile(const char* text)
{
  json::Object profile;
  if (!text || !EngJsonReadObjectFromString(&profile, text) || !profile.is_object())
    return;
  // The JSON library reports errors by throwing. Catching here keeps them out of the tick, and the
  // fields read up to that point remain.
  try
  {
    userId = Text(profile, "id", 48);
    userName = Text(profile, "displayName", 64);
    auto emails = profile.find("emails");
    // The first valid address wins. Entries that are not objects give an empty value and are
    // passed over.
    if (emails != profile.end() && emails->is_array())
      for (const json::Object& entry : *emails)
      {
        std::string value = entry.is_object() ? Text(entry, "value", 100) : "";
        if (!value.empty() && EngMiscIsEmailAddressValid(value.c_str(), 100))
        {
          email = value;
          break;
        }
      }
    auto names = profile.find("name");
    if (names != profile.end() && names->is_object())
    {
      lastName = Text(*names, "familyName", 32);
      firstName = Text(*names, "givenName", 32);
    }
    auto image = profile.find("image");
    if (image != profile.end() && image->is_object())
    {
      imageUrl = Text(*image, "url", 512);
      // The query is cut off, so "p.jpg?sz=50" becomes "p.jpg" and the download can add a size of
      // its own.
      size_t q = imageUrl.find('?');
      if (q != std::string::npos)
        imageUrl.resize(q);
      // Only a web address is kept: it is fetched later.
      if (!StartsWith(imageUrl, "https://") && !StartsWith(imageUrl, "http://"))
        imageUrl.clear();
    }
  }
  catch (const std::exception& e)
  {
    DebugError(ENG_FN, "Exception <%s>", e.what());
  }
}

// The pointer belongs to this object and holds only until the picture address next changes.
// Without a picture or user id it returns nullptr, logged only if report is set.
const char* GPlus::GetUserImageUrl(char report)
{
  if (!imageUrl.empty() && !userId.empty())
    return imageUrl.c_str();
  if (report)
    DebugError(ENG_FN, "User not setup.");
  return nullptr;
}

char GPlus::DownloadUsersPictureToFile(const char* path, short size)
{
  if (!path || !*path)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  if (userId.empty())
  {
    DebugErrorCode(ENG_FN, NSTP);
    return 0;
  }
  // A player without a picture is an ordinary case, so nothing is logged.
  if (imageUrl.empty())
    return 0;
  return GPlus_DownloadUsersPictureToFile(imageUrl.c_str(), path, size);
}

char GPlus_DownloadUsersPictureToFile(const char* address, const char* path, short size)
{
  if (!address || !*address || !path || !*path)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  // An existing file is never replaced; the caller has to remove it first to fetch a newer
  // picture.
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
  // Tested again although TakeProfile filters its address, because this function takes one from
  // any caller.
  if (!StartsWith(address, "https://") && !StartsWith(address, "http://"))
  {
    DebugError(ENG_FN, "Not a web address.");
    return 0;
  }
  char query[32] = "";
  // A size of 0 leaves the query empty and so asks for no particular size; 64 gives "size=64".
  if (size)
    snprintf(query, sizeof(query), "size=%d", int(size));
  CurlInterface transfer("GpDPic");
  return transfer.DownloadFromUrlToFile(address, query, 0, 0, path, GP_READ_TIMEOUT_SECONDS, nullptr);
}
