// FacebookLogin.h - signing a player in through Facebook so that a Facebook account of the game can be
// made or used.
//
// Facebook's sign-in dialog opens hidden in the browser window; once its first page has arrived the
// window is shown and its address watched until Facebook sends it to the login-success page with an
// access token in the fragment. The token then reads the player's id, name, first and last name and
// e-mail from the Graph service. The sign-in screen owns one Facebook object, calls Tick every frame
// while it is shown and reads the details when the object calls back.
//
// The addresses and the application id are settings (below), so tests point them at a fake provider on
// 127.0.0.1. The access token is never logged, and neither are the details read.
//
// Only the player's own details are asked for (scope "email"): nothing in the game uses a friends list.
// Main thread only; each web read blocks for at most FB_READ_TIMEOUT_SECONDS.
#pragma once

#include "ProviderLogin.h"

#include <memory>
#include <string>

// Settings and their defaults.
constexpr const char* FB_SETTING_APP_ID = "FacebookAppId";
constexpr const char* FB_DEFAULT_APP_ID = "zorvik-facebook-app";
// The dialog's host (its path "/oauth/authorize" is added) and the Graph service.
constexpr const char* FB_SETTING_GRAPH = "FacebookGraphAddress";
constexpr const char* FB_DEFAULT_GRAPH = "https://graph.facebook.com";
// Facebook's desktop and mobile web hosts; the login-success page is on them.
constexpr const char* FB_SETTING_WEB = "FacebookWebAddress";
constexpr const char* FB_DEFAULT_WEB = "https://www.facebook.com";
constexpr const char* FB_SETTING_MOBILE = "FacebookMobileAddress";
constexpr const char* FB_DEFAULT_MOBILE = "https://m.facebook.com";

constexpr double FB_TICK_SECONDS = 2.0;      // the state machine runs at most this often
constexpr double FB_TIMEOUT_SECONDS = 30.0;  // without progress the sign-in ends
constexpr int FB_READ_TIMEOUT_SECONDS = 15;
constexpr int FB_MAX_RETRIES = 10;           // replies without a user id accepted in a row

enum _FbTickResult
{
  FB_TICK_IDLE = 0,
  FB_TICK_WORKING = 1,
  FB_TICK_FAILED = 2,         // back to idle, the player was told
  FB_TICK_DETAILS_READ = 3,
  FB_TICK_OTHER_ACCOUNT = 4,  // the Facebook account signed in differs from the one read before
};

enum _FbState
{
  FB_STATE_IDLE = 0,
  FB_STATE_STARTED = 1,      // browser started, first address not yet seen
  FB_STATE_INTERACTING = 2,  // the player works in Facebook's pages
  FB_STATE_TOKEN = 3,        // access token received
};

typedef ProviderLoginCallback FacebookCallback;

class Facebook : public ProviderLogin
{
public:
  // name: for log lines (7 characters kept). popups may be null (only logged). browser: null uses the
  // game's browser window.
  Facebook(const char* name, std::unique_ptr<AccountPopups> popups, int verbose,
           std::unique_ptr<LoginBrowser> browser = nullptr);

  // Starts a sign-in that reads the player's details and then calls cb(data) once, with a working note
  // ("Connecting to Facebook...") while the browser starts. Refused while a sign-in is under way, or (a
  // line logged) while popups were given and cannot be shown now.
  char UpdateFriendsList(FacebookCallback cb, void* data);
  // Opens the dialog hidden; state 1. Failures are told to the player.
  char StartBrowserForLoggingIn(int mode);
  _FbTickResult Tick() { return _FbTickResult(TickSteps()); }

  // True when address starts with one of Facebook's web hosts (desktop, then mobile; https and http of
  // each) followed directly by "/" and path; *end then is the position after the path (-1 otherwise).
  static char IsFbUrl(const char* address, const char* path, int* end);
  _FbTickResult ProcessLoginSuccessUrl(const char* address);
  _FbTickResult ProcessUpdatingHtml(const char* reply);

  bool HasAccessToken() const { return !accessToken.empty(); }
  // The dialog's address as StartBrowserForLoggingIn opens it.
  std::string DialogAddress() const;
  // The tick timer is shared by every Facebook object; tests start it afresh.
  static void ResetTickTimer();

private:
  int OnAddress(const std::string& address) override;
  int ReadDetails() override;
  void Popup(const char* title, const char* message, bool error) override;
  _FbTickResult Fail(const char* title, const char* message, bool error)
  {
    return _FbTickResult(ProviderLogin::Fail(title, message, error));
  }

  int retries = 0;
};

// Fetches the profile picture of a Facebook id (a leading "F_" is dropped) into a new ".jpg" file at
// path; ALEX when the file exists. 1 when written.
char FacebookDownloadUsersPictureToFile(const char* id, short width, short height, const char* path);
