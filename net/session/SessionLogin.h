// SessionLogin.h - the session's requests to log in and out: the player's login and logout, the
// automatic login shortly after the lobby opens (the player's auto_login), and logging in again every
// so often after the lobby server was lost. Each main-thread frame runs at most one login step (Tick),
// once the ports are known; the login itself is the owner's (it starts the worker).
//
// Main thread, except the two published values the worker reads for its own automatic login.
#pragma once

#include "NetworkControlSeams.h"

#include <atomic>
#include <functional>
#include <memory>

class AccountLobbyTicketFetch;
class SessionPorts;
class SessionSleep;
class SessionWorker;

class SessionLogin
{
public:
  // autoLoginOption points into the player's network settings and outlives this object. login starts a
  // login (caller name, automatic); false when it could not.
  SessionLogin(NetworkPrompts* prompts, unsigned char* autoLoginOption, SessionWorker& worker, SessionPorts& ports,
               SessionSleep& sleep, char logOwn, std::function<char(const char* caller, char automatic)> login);
  SessionLogin(const SessionLogin&) = delete;
  SessionLogin& operator=(const SessionLogin&) = delete;

  // ---- Requests ----------------------------------------------------------------------------------
  // The player's own login; while the lost server is tried again, the next try at once.
  void Request();
  // A logout: every login asked for is dropped.
  void RequestLogout();
  // Leaving the lobby without staying logged in.
  void RequestLogoutOnly() { logoutRequested = 1; }
  void StartAutoLoginShortly();
  void CancelAutoLogin() { autoLoginPending = 0; }
  // Published each frame for the worker's automatic login: the player's auto_login and whether the
  // game lets a login happen now.
  void Publish(char canLogin);
  bool AutoLoginWanted() const { return autoLoginWanted.load(); }
  bool LoginAllowed() const { return loginAllowed.load(); }

  // A lobby ticket the worker fetches: what the renewal brought is kept (the account's sessions are the
  // main thread's) by the first Tick after it came. Replaces one not fetched yet, whose answer is dropped.
  void KeepTicketOnceFetched(std::shared_ptr<AccountLobbyTicketFetch> fetch) { ticketFetch = std::move(fetch); }

  // ---- The frame -----------------------------------------------------------------------------------
  // The login steps, at most one a frame: logging in again, the automatic login, the player's login.
  // True when one of them had the frame (also while it waits for the ports).
  bool Tick(double now);
  // A logout was asked for (cleared).
  bool TakeLogoutRequest();

  // ---- Logging in again after the lobby server was lost ----------------------------------------------
  // The player is told by the owner; from now on a login after a wait that grows with each failed try
  // (LoginAgainDelay), until the server answers or the player logs out (her own login is one more try).
  // hosted: the player hosted an open lobby game then, which is made again once logged in again.
  void ServerLost(bool hosted);
  // The wait before try number tries (0: the first after the loss): the first wait, doubled with each
  // try, at most kLoginAgainMostDelay.
  double LoginAgainDelay(int tries) const;
  void SetLoginAgainDelay(double firstSeconds) { loginAgainDelay = firstSeconds; }
  static constexpr double kLoginAgainMostDelay = 15.0;
  bool IsWaitingToLogInAgain() const { return loginAgainPending || loggingInAgain; }
  // A login of those tries is under way: it goes ahead whatever the screen shows (a popup included),
  // and a try that cannot start keeps the session for the next.
  bool IsLoggingInAgain() const { return loggingInAgain != 0; }
  // A failed login while logging in again: the next try later, without a word (true).
  bool RetryIfLoggingInAgain();
  // Logged in while logging in again, or by any login while the game hosted when the server was lost is
  // still to be made again: true once (the player is told the server is back).
  bool TakeLoggedInAgain();
  // Logged in again: the game the player hosted when the server was lost is asked for again (true), or
  // there is none (false: the player is told the server is back at once).
  bool ListGameAgain(double now);
  // While that game is being made again: true once its outcome is known (listed, or not within
  // kListAgainWait), with the outcome; the player is then told the server is back.
  bool TakeListedAgain(double now, NetworkGameAgain* game);
  // The server answers a new game at once; a loaded machine's may take a few seconds.
  static constexpr double kListAgainWait = 10.0;

private:
  NetworkPrompts* prompts;
  unsigned char* autoLoginOption;
  SessionWorker& worker;
  SessionPorts& ports;
  SessionSleep& sleep;
  char logOwn;
  std::function<char(const char*, char)> login;
  char autoLoginPending = 0;
  double autoLoginTime = 0.0;
  char loginRequested = 0, logoutRequested = 0;
  char loginAgainPending = 0;  // the lobby server was lost: a login at loginAgainTime
  char loggingInAgain = 0;     // that login is under way (a failure waits for the next, without a popup)
  double loginAgainTime = 0.0;
  double loginAgainDelay = 4.0;  // the first wait
  int loginAgainTries = 0;       // failed tries since the loss
  bool gameToListAgain = false;  // the player hosted an open game when the server was lost
  double listAgainUntil = 0.0;   // that game is being made again until then (0: it is not)
  std::shared_ptr<AccountLobbyTicketFetch> ticketFetch;
  std::atomic<bool> autoLoginWanted{false};
  std::atomic<bool> loginAllowed{false};
};
