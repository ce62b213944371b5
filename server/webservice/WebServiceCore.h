// WebServiceCore.h - the web service's answers to the game's scripts, independent of the transport.
//
// The program (ZorvikWebService.cpp) serves it over HTTP or HTTPS; the tests serve the same object on
// their loopback server with their fault switches around it. Each request is answered from the store
// alone, so several processes may share one PostgreSQL store.
//
// The scripts (paths from the service's root):
//   /cgi-bin/network/AccountsLogin.cgi   form requests "ac=N&..." (query or body): 0 availability,
//       1 registration, 2 sign-in, 3 activation mail, 5 details, 6 status, 7 product, 8 rename,
//       10 name check, 12 provider sign-in, 13 session from a renewal token, 14 renewal token,
//       15 revoke a renewal token.
//   ChangeEmail.cgi, UpdateStatsIG.cgi (quitter report), UpdateStats2IG.cgi (player report),
//   GetRatings.cgi, GetGames.cgi, GetRatingsIG.fcgi (rankings), Scores.fcgi (POST: a submission;
//   GET: a world list): encrypted JSON; UpdateDetailsIG.cgi: "b=" and an encrypted details text;
//   UploadAvatarIG.cgi: enciphered, compressed bytes; /network/avatars/NAME.EXT: the avatars;
//   CheckVersionV2.cgi: the version text; /network/forgot.html, /network, HelpIG.cgi: pages;
//   /cgi-bin/common/GetIPAddress.cgi: the caller's address, as plain text.
// Every changing request needs the session token of its account ("X NOTK" otherwise). Sign-in answers
// end with the lobby ticket when the service has a ticket key.
#pragma once

#include "WebStore.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct WebRequest
{
  std::string method;  // "GET", "POST"
  std::string path;    // without the query, percent-encoding kept
  std::string query;
  std::string body;
  std::string remoteAddress;
};

struct WebReply
{
  int status = 200;
  std::string body;
  std::string contentType = "text/plain";
  // How long the transport holds the answer before it sends it: the growing delay of sign-ins to an
  // account others are guessing the password of (0: at once).
  int delayMilliseconds = 0;
};

enum WebScriptId
{
  WS_ACCOUNTS,
  WS_CHANGE_EMAIL,
  WS_UPDATE_STATS,
  WS_UPDATE_DETAILS,
  WS_UPLOAD_AVATAR,
  WS_GET_RATINGS,
  WS_GET_GAMES,
  WS_AVATARS,
  WS_GET_RATINGS_IG,
  WS_SCORES,
  WS_CHECK_VERSION,
  WS_FORGOT_PAGE,
  WS_NETWORK_PAGE,
  WS_REPORT_PLAYER,
  WS_NETWORK_HELP,
  WS_COUNT
};
// The script's path and its payload key (empty for none): the game's table, which a test compares.
const char* WebScriptPath(WebScriptId script);
const char* WebScriptKey(WebScriptId script);
// The largest decoded payload the script takes (0 for a script without one): the game's own payloads
// with room to spare, so that no request stores more than it needs.
size_t WebScriptPayloadBytes(WebScriptId script);
// The sender a request's address counts as: an IPv4 address (also in its IPv6-mapped form) as it is,
// an IPv6 address by its /64 ("2001:db8:1:2::/64"), anything else as it came.
std::string WebSenderOf(const std::string& address);

struct WebServiceOptions
{
  std::string versionReply = "Zorvik is up to date.";
  std::string reportReply = "Y";
  // 32 bytes; empty: sign-in answers carry no lobby ticket.
  std::string ticketKey;
  // The Argon2id cost of new and changed passwords (libsodium's crypto_pwhash): passes over its memory,
  // and the memory in bytes. Two passes over 19 MiB is the usual choice for a server that answers
  // many sign-ins: each costs a guesser of a stolen store as much memory as it costs us, while 19 MiB
  // for each sign-in under way keeps a burst of them within a small server's memory.
  unsigned long long passwordPasses = 2;
  size_t passwordMemoryBytes = 19 * 1024 * 1024;
  int64_t sessionSeconds = 7 * 24 * 3600;
  int64_t renewalSeconds = 180 * 24 * 3600;
  // A lobby ticket is good for minutes: the game gets a new one with its session (the renewal) before
  // each lobby login, and an account whose sign-ins were ended gets none, so no ticket of it outlives
  // this (and the lobby's allowance for clocks that differ).
  int64_t ticketSeconds = 10 * 60;
  // What one sender may cost, counted in the store (a restart and every process of one store keep the
  // counts). A sender is an address, an IPv6 address by its /64. Failed sign-ins within the window:
  // from one address (any names) and at one account from one address they refuse ("X LIMT") the rest
  // of the window; at one account from everywhere they only slow its sign-ins from addresses that have
  // not signed in to it within knownAddressSeconds, by a delay that doubles with each failure past
  // failuresBeforeDelay up to maxSignInDelayMilliseconds; nobody can lock a player out.
  int failuresPerAddress = 20;
  int failuresPerAccountAddress = 10;
  int failureWindowSeconds = 600;
  int failuresBeforeDelay = 5;
  int maxSignInDelayMilliseconds = 8000;
  int64_t knownAddressSeconds = 30 * 24 * 3600;
  // Wrong passwords at one account from all the addresses that have not signed in to it, within
  // accountDaySeconds: past it those addresses are refused for the account ("X LIMT") until the day is
  // over, while its known addresses still sign in. Against the game's 4-character minimum this keeps a
  // crowd of guessers to a few hundred tries a week; a player on a new machine rarely needs more than a
  // few.
  int accountGuessesPerDay = 50;
  // Live tokens one account holds; a new one replaces the one expiring first. The game keeps one
  // renewal token a machine (a player's few machines fit); a session is made at each sign-in and each
  // renewal, so sessions get more room: a renewal on one machine never ends another's session in play.
  int renewalsPerAccount = 5;
  int sessionsPerAccount = 16;
  // Accounts made per address, and reports filed and avatars stored per account, within their windows.
  int registrationsPerAddress = 5;
  int64_t registrationWindowSeconds = 3600;
  int reportsPerAccount = 20;
  // Of the day's reports, those with the bat picture (up to 384 KiB each; the others a few KiB): an
  // account adds at most about 1.5 MiB of pictures a day.
  int pictureReportsPerAccount = 4;
  int avatarsPerAccount = 10;
  // The score lists (program and set) one account may have a score in: the game's mini-games keep
  // 130 (Disks one a control, option and speed, Blocks one a speed).
  int scoreListsPerAccount = 1000;
  int64_t accountDaySeconds = 24 * 3600;
  // How often expired tokens and old counts are removed (by a thread of the service's own, at its start
  // and then so often; off: only Tend removes them), and refusals summed up in the log.
  int64_t purgeSeconds = 3600;
  bool upkeepThread = true;
  int64_t refusalLogSeconds = 60;
  // Largest request body and form field (each script's payload has its bound: WebScriptPayloadBytes).
  size_t maxBodyBytes = 2 * 1024 * 1024;
  size_t maxFieldBytes = 512;
  // Seconds since 1970 (UTC); unset: WebServiceNow (a test sets its own clock).
  std::function<int64_t()> clock;
  // Whether a sign-in provider issued token to its user of extraId; unset: no provider is trusted, and
  // provider sign-in and registration are refused ("X PTBD").
  std::function<bool(const std::string& token, const std::string& extraId)> providerVouches;
};

class WebServiceCore
{
public:
  WebServiceCore(std::unique_ptr<WebStore> store, WebServiceOptions options);
  // Stops the upkeep thread; logs the refusals not yet summed up.
  ~WebServiceCore();

  // The answer to one request. decoded (may be null) receives what the request said: the form, the
  // decoded payload text, or the deciphered avatar upload.
  WebReply Handle(const WebRequest& request, std::string* decoded = nullptr);

  WebStore& Store() { return *m_store; }
  void SetVersionReply(const std::string& text);
  void SetReportReply(const std::string& text);

  // Accounts as an operator (or a test) makes them: a password account, activated when status is 1.
  bool AddAccount(const std::string& name, const std::string& password, const std::string& email,
                  const std::string& country, int status);
  // The operator's commands: the account activated; its password replaced and its sessions and renewal
  // tokens ended. False for no such account, or a password the game's rule refuses (WebPasswordProblem).
  bool Activate(const std::string& name);
  bool SetPassword(const std::string& name, const std::string& password);
  // The reports players sent that no operator has read, newest first, as text to read (each a heading
  // line: id, time, kind, reporter, reported player, reason; then its text, control bytes escaped; a
  // bat picture by its size and where it is kept), and marks them read. Empty when none wait.
  std::string ReadReports();
  // The line the service logs at start while reports wait unread ("N reports from players wait: " and
  // command, the operator's command that reads them); empty when none wait.
  std::string UnreadReportsNote(const std::string& command);
  // The bat picture of report id as the game sent it (its file's bytes, of the kind *ext names), or
  // nullopt with *why for no such report, none with a picture, or a picture that does not decode.
  std::optional<std::string> ReportPicture(int64_t id, std::string* ext, std::string* why);
  // A new session token for the account.
  std::string IssueToken(int64_t accountId);
  // The lobby ticket of the account at now (empty without a key): LobbySignTicket's, which the lobby
  // server checks with the same code.
  std::string Ticket(const StoredAccount& account, int64_t now) const;
  // The service's upkeep, which its thread runs every purgeSeconds: expired tokens and old counts
  // removed in small batches (requests go on between them), the refusals since the last summary logged.
  void Tend();

  // ---- Passwords (the game's password proof's digest, stored as Argon2id) ----
  // The account's password becomes digest (Argon2id at the options' cost; the PBKDF2 fields cleared).
  void SetPasswordOf(StoredAccount* account, const std::string& digest) const;
  // Whether digest is the account's password, in either stored form.
  bool PasswordMatches(const StoredAccount& account, const std::string& digest) const;
  // After a good sign-in: an account stored in PBKDF2, or in Argon2id of another cost, is stored again
  // at the options' cost.
  void RehashIfOld(StoredAccount* account, const std::string& digest);

private:
  std::string Accounts(const std::string& form, const std::string& address, std::string* decoded, int* delay);
  std::string SignIn(std::map<std::string, std::string>& f, const std::string& address, int* delay);
  std::string ProviderSignIn(std::map<std::string, std::string>& f);
  std::string Register(std::map<std::string, std::string>& f, const std::string& address);
  std::string Encrypted(WebScriptId script, const WebRequest& request, std::string* decoded);
  std::string Details(const std::string& text);
  std::string UploadAvatar(const std::string& body, std::string* decoded);
  WebReply ScoresList(const std::string& query);
  std::string ScoresSubmit(const std::string& body, std::string* decoded);
  std::string SignedInAnswer(const StoredAccount& a, const std::string& token);
  // A new session (and its lobby ticket) for the holder of a renewal token, which is used up: a new
  // one replaces it ("ac=13").
  std::string RenewSession(const StoredAccount& a, const std::string& renewalToken);
  // The lobby ticket and its lifetime, added to a sign-in's or renewal's answer (nothing without a key).
  void AddTicket(const StoredAccount& a, nlohmann::ordered_json* answer) const;
  std::optional<StoredAccount> Find(const std::map<std::string, std::string>& f);
  // The account of name (or e-mail) when token is its session.
  std::optional<StoredAccount> Signed(const std::string& token, const std::string& nameOrEmail);
  int64_t Now() const;
  // Sender limits (the counts are the store's; see WebServiceOptions).
  bool RegistrationsLeft(const std::string& address);
  class TakenEvents;
  bool TakeAccountEvent(SenderEvent kind, int64_t accountId, int limit, const char* refusal);
  // One refusal (or failed sign-in) more of the kind, for the next summary line.
  void Refused(const char* what);
  void Purge(int64_t now);
  void Upkeep();
  // The summary line, when refusals are waiting and a while has passed (or at once when now is due).
  void LogRefusals(int64_t now, bool due = false);

  std::unique_ptr<WebStore> m_store;
  WebServiceOptions m_options;
  std::mutex m_lock;  // the texts, the refusals and the upkeep thread's stop
  std::map<std::string, int> m_refusals;  // what was refused -> how often since m_refusalsSince
  int64_t m_refusalsSince = 0;
  std::mutex m_purgeLock;  // one purge at a time (the thread's, a test's Tend)
  bool m_stopping = false;
  std::condition_variable m_wake;
  std::thread m_upkeep;
};

// Seconds since 1970 (UTC).
int64_t WebServiceNow();
// Why the game would refuse password (its one rule, EngAccountRules.h), for the operator's line; empty
// when it takes it.
std::string WebPasswordProblem(const std::string& password);
