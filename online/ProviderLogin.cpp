// ProviderLogin.cpp - the steps every provider sign-in shares (see ProviderLogin.h).
#include "ProviderLogin.h"

#include "EngDebug.h"
#include "EngMain.h"
#include "EngMemory.h"
#include "EngMiscSystem.h"
#include "EngSettings.h"

// Keeps only a reference to the rules, so the provider's Rules must outlive the object. A null
// name becomes an empty one.
ProviderLogin::ProviderLogin(const Rules& rules_, const char* name_, std::unique_ptr<AccountPopups> popups_,
                             int verbose_, std::unique_ptr<LoginBrowser> browser_)
  : rules(rules_), popups(std::move(popups_)), verbose(verbose_), browser(std::move(browser_))
{
  EngSafeStrcpy(name, name_ ? name_ : "", sizeof(name));
  if (!browser)
    browser = LoginBrowserMakeWindow();
}

ProviderLogin::~ProviderLogin() { CloseBrowser(); }

std::string LoginSettingAddress(const char* key, const char* def)
{
  std::string value = EngSettingsGetString(key, def);
  // Callers can then append a path that starts with '/': "host//" becomes "host", and a value of
  // slashes alone becomes empty.
  while (!value.empty() && value.back() == '/')
    value.pop_back();
  return value;
}

void ProviderLogin::ResetTimeout() { deadline = EngMainTime + rules.timeoutSeconds; }

void ProviderLogin::Clear()
{
  accessToken.clear();
  issuedToken.clear();
  ClearDetails();
}

void ProviderLogin::ClearDetails()
{
  userName.clear();
  userId.clear();
  firstName.clear();
  lastName.clear();
  email.clear();
}

void ProviderLogin::ClosePopup()
{
  if (popups)
    popups->Close();
}

void ProviderLogin::CloseBrowser()
{
  if (browser && browser->IsOn())
    browser->Close();
}

// The message is recorded and logged before the popup check, so GetLastMessage also works without
// popups. An open popup is closed first because Popup expects none to be open.
void ProviderLogin::Tell(const char* title, const char* message, bool error)
{
  lastMessage = message;
  DebugInfoFn(ENG_FN, "[%s] %s", name, message);
  if (!popups || !popups->IsOn())
    return;
  ClosePopup();
  Popup(title, message, error);
}

// Both copies of the token go before the player is told, so GetIssuedToken is empty after a failed
// sign-in. Details already read are left alone; Clear removes those.
int ProviderLogin::Fail(const char* title, const char* message, bool error)
{
  accessToken.clear();
  issuedToken.clear();
  CloseBrowser();
  Tell(title, message, error);
  state = STATE_IDLE;
  return TICK_FAILED;
}

void ProviderLogin::SetCallback(ProviderLoginCallback cb, void* data)
{
  callback = cb;
  callbackData = data;
}

void ProviderLogin::RunCallback()
{
  // Copied and forgotten before the call, so a callback that starts another sign-in can set its
  // own callback without it being wiped afterwards.
  ProviderLoginCallback cb = callback;
  void* data = callbackData;
  SetCallback(nullptr, nullptr);
  if (cb)
    cb(data);
}

char ProviderLogin::StartBrowser(const std::string& address, int mode_)
{
  if (!browser || !browser->Start(address.c_str()))
  {
    ClosePopup();
    Tell("Sorry", "Could not load in-game browser", true);
    return 0;
  }
  state = STATE_STARTED;
  mode = mode_;
  ResetTimeout();
  if (verbose > 0)
    DebugInfoFn(ENG_FN, "%s> Browser started.", rules.logTag);
  return 1;
}

int ProviderLogin::ShowBrowser()
{
  if (!browser->Show())
    DebugInfoFn(ENG_FN, "[%s] The browser window could not be shown.", name);
  state = STATE_INTERACTING;
  return TICK_WORKING;
}

// The order of the checks matters: idle costs nothing, the shared timer limits the rate, and the
// time-out comes before any browser work, so it also ends a sign-in whose window still answers.
int ProviderLogin::TickSteps()
{
  if (state == STATE_IDLE)
    return TICK_IDLE;
  if (!EngMiscHasTimeElapsed(rules.nextTick, rules.tickSeconds))
    return TICK_WORKING;
  if (verbose >= rules.stateLogVerbose)
  {
    // The four states are 0 to 3, so the mask keeps the index inside a table of four names.
    if (rules.stateNames)
      DebugInfoFn(ENG_FN, "%s> %s", rules.logTag, rules.stateNames[state & 3]);
    else
      DebugInfoFn(ENG_FN, "%s> state %d", rules.logTag, state);
  }
  if (EngMainTime >= deadline)
  {
    // Tell leaves an open popup alone when popups are off, so it is closed here in either case.
    ClosePopup();
    const int result = Fail(nullptr, (std::string("No response received.") + rules.advice).c_str(), false);
    ResetTimeout();
    return result;
  }
  if (state == STATE_STARTED || state == STATE_INTERACTING)
  {
    std::string address;
    if (!browser->IsOn() || !browser->GetURL(&address))
    {
      // The player closed the window: the sign-in ends without a word.
      if (verbose > 0)
        DebugInfoFn(ENG_FN, "%s> Browser closed.", rules.logTag);
      // IsOn stays true after the player closes the window, so the browser still has to be closed
      // here. This tick returns TICK_WORKING; the next call finds STATE_IDLE and returns
      // TICK_IDLE.
      CloseBrowser();
      state = STATE_IDLE;
      return TICK_WORKING;
    }
    // No page has arrived yet. The deadline is not moved, so a page that never loads ends in the
    // time-out.
    if (address.empty() || address == "about:blank")
      return TICK_WORKING;
    return OnAddress(address);
  }
  // Only mode 1 reads details. A token state in another mode falls through to the error below and
  // ends the sign-in.
  if (state == STATE_TOKEN && mode == 1)
    return ReadDetails();
  DebugErrorCode(ENG_FN, IERR);
  state = STATE_IDLE;
  return TICK_FAILED;
}

void ProviderLogin::ReportNotSetUp(const char* function) const
{
  if (rules.notSetUp)
    DebugError(function, "%s", rules.notSetUp);
  else
    DebugErrorCode(function, NSTP);
}

const char* ProviderLogin::GetUserNameA(char report)
{
  if (!userName.empty() && !userId.empty())
    return userName.c_str();
  if (report)
    ReportNotSetUp(ENG_FN);
  return nullptr;
}

// Needs the name as well as the id, so a half-read profile counts as not set up. The pointer
// refers to the member string and is good only until the details change.
const char* ProviderLogin::GetUserId()
{
  if (!userName.empty() && !userId.empty())
    return userId.c_str();
  ReportNotSetUp(ENG_FN);
  return nullptr;
}

const char* ProviderLogin::GetUserEmail(char report)
{
  if (!email.empty() && !userId.empty())
    return email.c_str();
  if (report)
    ReportNotSetUp(ENG_FN);
  return nullptr;
}
