// SessionLogin.cpp - the session's requests to log in and out (SessionLogin.h).
#include "SessionLogin.h"
#include "SessionPorts.h"
#include "SessionSleep.h"
#include "SessionWorker.h"

#include "AccountWeb.h"
#include "EngDebug.h"
#include "EngMain.h"
#include "MpLobbyGames.h"
#include "MpSystem.h"
#include "NetworkControlThread.h"

#include <algorithm>
#include <utility>

namespace
{
constexpr double kAutoLoginDelay = 0.5;

// On the worker: the game is asked for once the login has settled (its players list in): the server's
// answer to a game asked for while the list is being fetched is dropped. Until then it waits a tick
// (the thread outlives the ticks that run its work).
struct ListAgainWhenSettled
{
  NetworkControlThread* thread;
  void operator()(MpSystem* lobby) const
  {
    MpLobbyGames* games = lobby->GetLobbyGames();
    if (!games || !lobby->IsLoggedIn())
      return;
    if (lobby->GetState() != MPS_STATE_IDLE || lobby->players.GetNumPlayersInList() == 0)
      thread->Post(*this);
    else
      games->RequestCreate();
  }
};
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
  // While the lost server is tried again, the player's own login is the next try, now: like the others
  // it fails without a word while the server is away, and once in, the game she hosted when the server
  // was lost is made again and she is told what became of it.
  if (loginAgainPending || loggingInAgain)
  {
    loginAgainTime = 0.0;
    return;
  }
  loginRequested = 1;
}

void SessionLogin::RequestLogout()
{
  loginAgainPending = loggingInAgain = 0;
  gameToListAgain = false;
  listAgainUntil = 0.0;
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
  if (ticketFetch && ticketFetch->Fetched())
  {
    ticketFetch->Keep();
    ticketFetch.reset();
  }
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

void SessionLogin::ServerLost(bool hosted)
{
  // A game still being made again when the server was lost once more waits for the next login too.
  gameToListAgain = hosted || gameToListAgain || listAgainUntil > 0;
  listAgainUntil = 0.0;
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

bool SessionLogin::TakeLoggedInAgain() { return std::exchange(loggingInAgain, char(0)) != 0 || gameToListAgain; }

bool SessionLogin::ListGameAgain(double now)
{
  if (!std::exchange(gameToListAgain, false))
    return false;
  NetworkControlLogOwn(logOwn, "NC> Making the game hosted before the lobby server was lost again.");
  if (NetworkControlThread* thread = worker.Thread())
    thread->Post(ListAgainWhenSettled{thread});
  listAgainUntil = now + kListAgainWait;
  return true;
}

bool SessionLogin::TakeListedAgain(double now, NetworkGameAgain* game)
{
  if (listAgainUntil <= 0)
    return false;
  MpSystem* client = worker.GetMpSystem();
  if (client && client->LobbyIsHosting())
    *game = NetworkGameAgain::Listed;
  else if (now >= listAgainUntil)
    *game = NetworkGameAgain::Closed;
  else
    return false;
  listAgainUntil = 0.0;
  NetworkControlLogOwn(logOwn, "NC> The game hosted before the lobby server was lost is %s.",
                       *game == NetworkGameAgain::Listed ? "listed again" : "closed: it could not be made again");
  return true;
}
