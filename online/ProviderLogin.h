// ProviderLogin.h - what the provider sign-ins (Facebook, Google) share: the browser window they drive,
// the steps of a sign-in, its time-out, the player's details read at its end and the callback that
// hands them over.
//
// A sign-in opens the provider's page hidden in the browser window (STARTED). Tick, called every frame,
// works at most once per tick period of the provider: it ends the sign-in when nothing moved for the
// provider's time-out ("No response received."), ends it without a word when the player closed the
// window, and hands every address the window shows to the provider (OnAddress), which shows the window
// (INTERACTING) and watches for the page that carries the access token (TOKEN). With the token, a
// sign-in that reads the details (mode 1) does so (ReadDetails) and calls back once. A failure closes
// the window, tells the player, forgets the token and goes back to IDLE.
//
// Neither a token nor the details read are ever logged. Main thread only.
#pragma once

#include "AccountPopups.h"
#include "LoginBrowser.h"

#include <memory>
#include <string>

typedef void (*ProviderLoginCallback)(void* data);

// Reads a setting that holds an address: the value without a trailing '/', or def.
std::string LoginSettingAddress(const char* key, const char* def);

class ProviderLogin
{
public:
  // What tells one provider's sign-in from the other's.
  struct Rules
  {
    const char* logTag;  // starts the verbose log lines ("Facebook> ...")
    double tickSeconds;  // Tick works at most this often
    double timeoutSeconds;  // without progress the sign-in ends
    double* nextTick;  // the tick timer, shared by every object of the provider
    int stateLogVerbose;  // the verbosity from which every working tick logs the state
    const char* const* stateNames;  // the states' names for that line (null: their numbers)
    const char* advice;  // added to the time-out's message: where else the player may sign in
    const char* notSetUp;  // logged for a detail asked before it is known (null: the NSTP code)
  };

  virtual ~ProviderLogin();
  ProviderLogin(const ProviderLogin&) = delete;
  ProviderLogin& operator=(const ProviderLogin&) = delete;

  // The player's display name, id and e-mail once the id and the name are known (the e-mail: once the id
  // is), else null; a missing one is logged for the id always, for the others when report is set.
  const char* GetUserNameA(char report);
  const char* GetUserId();
  const char* GetUserEmail(char report);
  const char* GetFirstName() const { return firstName.c_str(); }
  const char* GetLastName() const { return lastName.c_str(); }

  // Forgets the token and the details.
  void Clear();
  // The time-out starts again from now.
  void ResetTimeout();

  // What a tick returns (each provider names the values in its own enumeration and adds its own "details
  // read" value).
  enum : int
  {
    TICK_IDLE = 0,
    TICK_WORKING = 1,
    TICK_FAILED = 2,  // back to idle, the player was told
  };
  // One frame of the sign-in (see the top of this file); the providers' Tick give it their own type.
  int TickSteps();

  int GetState() const { return state; }
  // What the provider issued at the sign-in (its access token), kept after the details were read
  // until Clear: the game's web service checks it with the provider to know who signs in. Empty before
  // a sign-in.
  const std::string& GetIssuedToken() const { return issuedToken; }
  // The last message shown to the player (also without a window system).
  const std::string& GetLastMessage() const { return lastMessage; }

protected:
  // The steps of a sign-in (likewise named by each provider).
  enum : int
  {
    STATE_IDLE = 0,
    STATE_STARTED = 1,      // window opened hidden, no page seen yet
    STATE_INTERACTING = 2,  // the window is shown, the player works in the provider's pages
    STATE_TOKEN = 3,        // access token received
  };


  // name: for log lines (7 characters kept). popups may be null (what the player is told is only
  // logged). browser: null uses the game's browser window.
  ProviderLogin(const Rules& rules, const char* name, std::unique_ptr<AccountPopups> popups, int verbose,
                std::unique_ptr<LoginBrowser> browser);

  // Opens address hidden in the browser: STATE_STARTED in the mode given. A failure is told ("Could not
  // load in-game browser") and nothing is under way.
  char StartBrowser(const std::string& address, int mode);
  // Shows the window: STATE_INTERACTING; TICK_WORKING.
  int ShowBrowser();

  // The address the window shows, neither empty nor blank, in STATE_STARTED or STATE_INTERACTING.
  virtual int OnAddress(const std::string& address) = 0;
  // Reads the details with the token; calls back once they are read.
  virtual int ReadDetails() = 0;
  // Shows message in the provider's kind of popup (popups given and on, no popup open).
  virtual void Popup(const char* title, const char* message, bool error) = 0;
  // Forgets the details read (not the token).
  virtual void ClearDetails();

  // Records, logs and shows message (when popups were given and are on).
  void Tell(const char* title, const char* message, bool error);
  // Closes the window, tells message, forgets the token; STATE_IDLE and TICK_FAILED.
  int Fail(const char* title, const char* message, bool error);
  void ClosePopup();
  void CloseBrowser();
  void SetCallback(ProviderLoginCallback cb, void* data);
  // Calls the callback set by the sign-in, once: it is forgotten first.
  void RunCallback();

  const Rules& rules;
  char name[8];
  std::unique_ptr<AccountPopups> popups;
  int verbose;
  int state = STATE_IDLE;
  int mode = 0;
  std::string accessToken;  // while the sign-in reads the details
  std::string issuedToken;  // the same, kept for the proof of the sign-in (GetIssuedToken)
  std::string userName, userId, firstName, lastName, email;
  double deadline = 0;
  std::unique_ptr<LoginBrowser> browser;

private:
  void ReportNotSetUp(const char* function) const;

  ProviderLoginCallback callback = nullptr;
  void* callbackData = nullptr;
  std::string lastMessage;
};
