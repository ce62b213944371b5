// SessionLogin.cpp - the session's requests to log in and out (SessionLogin.h).
#include "SessionLogin.h"
#include "SessionPorts.h"
#include "SessionSleep.h"
#include "SessionWorker.h"

#include "EngDebug.h"
#include "EngMain.h"

#include <algorithm>
#include <utility>

namespace
{
constexpr double kAutoLoginDelay = 0.5;
}  // namespace

SessionLogin::SessionLogin(NetworkPrompts* playerPrompts, unsigned char* autoLogin, SessionWorker& sessionWorker,
                           SessionPorts& sessionPorts, SessionSleep& sessionSleep, char logOwnSwitch,
                           std::function<char(const char*, char)> startLogin)
    : prompts(playerPrompts), autoLoginOption(autoLogin), worker(sessionWorker), ports(sessionPorts), sleep(sessionSleep),
      logOwn(logOwnSwitch), login(std::move(startLogin))
{
}

void SessionLogin::Request()
{
  loginAgainPending = loggingInAgain = 0;  // the player's own login takes over
  loginRequested = 1;
}

void SessionLogin::RequestLogout()
{
  loginAgainPending = loggingInAgain = 0;
  loginRequested = 0;
  logoutRequested = 1;
  autoLoginPending = 0;
}

void SessionLogin::StartAutoLoginShortly()
{
  if (!autoLoginOption)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return;
  }
  if (*autoLoginOption)
  {
    autoLoginPending = 1;
    autoLoginTime = EngMainGetTime() + kAutoLoginDelay;
  }
}

void SessionLogin::Publish(char canLogin)
{
  autoLoginWanted = autoLoginOption && *autoLoginOption != 0;
  loginAllowed = canLogin != 0;
}

bool SessionLogin::Tick(double now)
{
  // (A failed try's thread is gone first: its end is acted on in the owner's later steps.)
  if (loginAgainPending && now >= loginAgainTime && !sleep.IsAsleepFlag() && worker.GetState() == NCT_STATE_LOGGED_OUT)
  {
    if (ports.Opened())
    {
      NetworkControlLogOwn(logOwn, "NC> Logging in again after the lobby server was lost.");
      loginAgainPending = 0;
      loggingInAgain = 1;
      if (!login("LoginAgain", 0))
      {
        loggingInAgain = 0;
        loginAgainPending = 1;
        loginAgainTime = now + LoginAgainDelay(++loginAgainTries);
      }
    }
    return true;
  }
  if (autoLoginPending && now >= autoLoginTime)
  {
    if (prompts->PopupShown())
      autoLoginTime = now + kAutoLoginDelay;
    else if (ports.Opened())
    {
      login("ALogin", 1);
      autoLoginPending = 0;
      autoLoginTime = 0.0;
      loginRequested = 0;
    }
    return true;
  }
  if (loginRequested)
  {
    if (ports.Opened())
    {
      login("Login", 0);
      loginRequested = 0;
      autoLoginPending = 0;
    }
    return true;
  }
  return false;
}

bool SessionLogin::TakeLogoutRequest() { return std::exchange(logoutRequested, char(0)) != 0; }

void SessionLogin::ServerLost()
{
  loginAgainPending = 1;
  loginAgainTries = 0;
  loginAgainTime = EngMainGetTime() + LoginAgainDelay(0);
}

double SessionLogin::LoginAgainDelay(int tries) const
{
  double delay = loginAgainDelay;
  for (int i = 0; i < tries && delay < kLoginAgainMostDelay; ++i)
    delay *= 2.0;
  return std::min(delay, std::max(loginAgainDelay, kLoginAgainMostDelay));
}

bool SessionLogin::RetryIfLoggingInAgain()
{
  if (!loggingInAgain)
    return false;
  // The server is not back yet: the next try later, without a word (the player was told once).
  NetworkControlLogOwn(logOwn, "NC> The lobby server is not back yet.");
  loggingInAgain = 0;
  loginAgainPending = 1;
  loginAgainTime = EngMainGetTime() + LoginAgainDelay(++loginAgainTries);
  return true;
}

bool SessionLogin::TakeLoggedInAgain() { return std::exchange(loggingInAgain, char(0)) != 0; }
