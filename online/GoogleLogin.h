// GoogleLogin.h - signing a player in with a Google account so that a Google account of the game can be
// made or used.
//
// Google's authorisation page opens hidden in the browser window and is shown once its first page has
// arrived. After the player approves, the approval page carries the authorisation code in its title
// ("Success ... code=<code>"); the code is exchanged for an access token at the token endpoint, and the
// token reads the player's profile (id, display name, e-mail, first and last name, picture address).
// The sign-in screen owns one GPlus, calls Tick every frame while it is shown and reads the details when
// the object calls back (once per sign-in: the object returns to idle after reading them).
//
// The addresses, the client id and the client secret are settings (below), so tests point them at a
// fake provider on 127.0.0.1. Neither the secret nor a token is ever logged; no refresh token is asked
// for (the game has no use for one). Main thread only; each web read blocks at most
// GP_READ_TIMEOUT_SECONDS.
#pragma once

#include "ProviderLogin.h"

#include <memory>
#include <string>

constexpr const char* GP_SETTING_ACCOUNTS = "GoogleAccountsAddress";
constexpr const char* GP_DEFAULT_ACCOUNTS = "https://accounts.google.com";
constexpr const char* GP_SETTING_API = "GoogleApiAddress";
constexpr const char* GP_DEFAULT_API = "https://www.googleapis.com";
constexpr const char* GP_SETTING_CLIENT_ID = "GoogleClientId";
constexpr const char* GP_DEFAULT_CLIENT_ID = "zorvik-google-client.apps.googleusercontent.com";
constexpr const char* GP_SETTING_CLIENT_SECRET = "GoogleClientSecret";
constexpr const char* GP_DEFAULT_CLIENT_SECRET = "QRZbNMkwptey4HuJoKLs7wB-";
constexpr const char* GP_REDIRECT = "urn%3Aietf%3Awg%3Aoauth%3A2.0%3Aoob";

constexpr double GP_TICK_SECONDS = 0.5;
constexpr double GP_TIMEOUT_SECONDS = 20.0;
constexpr int GP_READ_TIMEOUT_SECONDS = 15;

enum _GpTickResult
{
  GP_TICK_IDLE = 0,
  GP_TICK_WORKING = 1,
  GP_TICK_FAILED = 2,  // back to idle, the player was told
  GP_TICK_DETAILS_READ = 4,
};

enum _GpState
{
  GP_STATE_IDLE = 0,
  GP_STATE_STARTED = 1,
  GP_STATE_LOGIN_NEEDS_USER_INPUT = 2,
  GP_STATE_LOGGED_IN_OK = 3,
};

typedef ProviderLoginCallback GPlusCallback;

class GPlus : public ProviderLogin
{
public:
  // As Facebook's: popups may be null (only logged); browser null uses the game's browser window.
  GPlus(const char* name, std::unique_ptr<AccountPopups> popups, int verbose,
        std::unique_ptr<LoginBrowser> browser = nullptr);

  // Starts a sign-in that reads the profile and then calls cb(data) once.
  char UpdateUserDetails(GPlusCallback cb, void* data);
  char StartBrowserForLoggingIn(int mode);
  _GpTickResult Tick() { return _GpTickResult(TickSteps()); }

  // The picture's address once the id is known, else null ("User not setup." logged with report); the
  // other details as every sign-in gives them (ProviderLogin).
  const char* GetUserImageUrl(char report);
  // The profile picture at size (pixels a side) into a new ".jpg" file at path.
  char DownloadUsersPictureToFile(const char* path, short size);

  std::string AuthorisationAddress() const;
  static void ResetTickTimer();

  // The provider's replies (outside input): the token reply's "access_token" (true when one was taken);
  // the profile's id, names, first valid e-mail and picture address (a web address only, its query
  // dropped), each cut to its size. Anything unreadable leaves the details as they were.
  bool TakeTokenReply(const char* reply);
  void TakeProfile(const char* reply);

private:
  int OnAddress(const std::string& address) override;
  int ReadDetails() override;
  void Popup(const char* title, const char* message, bool error) override;
  void ClearDetails() override;
  bool RequestToken(const std::string& code);

  std::string imageUrl;
};

// Fetches the picture at address (with "size=<size>" asked for) into a new ".jpg" file at path; ALEX
// when the file exists. 1 when written.
char GPlus_DownloadUsersPictureToFile(const char* address, const char* path, short size);
