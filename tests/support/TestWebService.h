// TestWebService.h - the web service (server/webservice) as the tests run it: on 127.0.0.1, on a free
// port, inside the test process, on an SQLite store in memory, with the tests' fault switches around it.
//
// The service itself (WebServiceCore) answers the scripts of WebService.h as the game expects them: the
// account script's form requests (availability, name check, sign-in with session tokens, registration,
// activation mail, details, status, product registration, rename), the e-mail change, the quitter
// report, the details update, the avatar upload and download, the ratings and games tables and the
// version check. Passwords are kept as salted, iterated digests of the password proof and never leave
// the service. Changing requests need the session token that sign-in or registration handed out
// ("X NOTK" otherwise); so do an account's details ("ac=5"). Every signed-in account may ask for a
// renewal token ("ac=14") that gets a new session later ("ac=13") until it is revoked ("ac=15",
// RevokeRenewals). Provider sign-in ("ac=12") and provider registration need what the provider issued:
// the service asks its fake provider (AddProviderToken) whose token it is; an extra id alone is
// refused ("X PTBD"). Avatars are stored only under the extensions the game reads ("X BADE" else).
//
// The switches fake the outside world only: a sign-in provider (AddProviderToken), download files
// (AddFile), a database that is down, tables and replies a test sets.
// Tests add routes of their own (AddRoute: high scores, rankings, download files) and make any path
// answer slowly, cut, wrongly or not at all (SetReply). While it runs, the setting WebServiceAddress
// points at it and WebServiceTimeout is short (2 s); both are restored when it stops.
#pragma once

#include "TestHttpServer.h"
#include "WebServiceCore.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

struct TestWebAccount
{
  std::string name, email, countryCode = "GB", extraId, avatarExt;
  int status = 1;          // the status digit ("ac=6", sign-in)
  bool renamed = false;    // a rename was made ("X UNCB" for a second one)
  std::string salt;        // empty for accounts made through a provider (no password)
  std::string passwordKey; // the salted, iterated digest
  std::set<std::string> products;
};

// One request as the service understood it.
struct TestWebCall
{
  std::string method, path;
  // The form (query or body) for the account script; the decoded payload text for the encrypted scripts
  // (the avatar upload: its deciphered bytes); the query otherwise.
  std::string text;
  std::string reply;  // the body sent back
};

class TestWebService
{
public:
  using Route = std::function<TestHttpReply(const TestHttpRequest&)>;

  TestWebService();
  ~TestWebService();
  TestWebService(const TestWebService&) = delete;
  TestWebService& operator=(const TestWebService&) = delete;

  // "http://127.0.0.1:<port>" followed by path.
  std::string Url(const std::string& path = "") const;
  TestHttpServer& Server() { return *m_server; }
  // The service the switches are around (its store, its options).
  WebServiceCore& Core() { return *m_core; }

  // A route of the test's own for path (replacing any, the built-in ones too).
  void AddRoute(const std::string& path, Route route);
  // Every request to path gets this reply (delay, cut, never, wrong text) until ClearReply.
  void SetReply(const std::string& path, const TestHttpReply& reply);
  void ClearReply(const std::string& path);
  // A file served at path (downloads, avatars under "/network/avatars/").
  void AddFile(const std::string& path, const std::string& bytes);
  std::string File(const std::string& path);
  // The table ({"rc", "num_cols", "rows"}) answered, encrypted, by GetRatings.cgi or GetGames.cgi.
  void SetTable(const std::string& path, const std::string& jsonText);
  // The version check's answer text.
  void SetVersionReply(const std::string& text);
  // The answer to a signed player report (UpdateStats2IG.cgi); "Y" until set.
  void SetReportReply(const std::string& text);

  // Accounts.
  void AddAccount(const std::string& name, const std::string& password, const std::string& email,
                  const std::string& countryCode = "GB", int status = 1);
  void AddProviderAccount(const std::string& name, const std::string& extraId, const std::string& email);
  bool HasAccount(const std::string& name);
  TestWebAccount Account(const std::string& name);
  // A new session token for the account, as sign-in would hand out.
  std::string IssueToken(const std::string& name);
  // The fake provider issued token to its user of extraId (with the game's prefix, "F_123").
  void AddProviderToken(const std::string& token, const std::string& extraId);
  // Revokes every renewal token of the account (as a password change would), and ends its sessions.
  void RevokeRenewals(const std::string& name);
  // The database is down: every account request answers "X NODB".
  void SetDatabaseDown(bool down);

  std::vector<TestWebCall> Calls();
  void ClearCalls();

  // The form's fields, each value decoded from the URL-safe base64 of the game except cc, ph, tk and rt.
  static std::map<std::string, std::string> DecodeForm(const std::string& form);
  // The text of an encrypted payload under key (without its terminating zero); empty when it fails.
  static std::string DecodePayload(const std::string& key, const std::string& text);
  // "Y " and the payload of text (with its terminating zero) under key.
  static std::string EncodeAnswer(const std::string& key, const std::string& text);

private:
  TestHttpReply Dispatch(const TestHttpRequest& request);
  std::optional<StoredAccount> Stored(const std::string& name);

  std::mutex m_lock;
  std::map<std::string, std::string> m_providerTokens;  // provider's token -> extra id
  std::map<std::string, Route> m_routes;
  std::map<std::string, TestHttpReply> m_replies;
  std::map<std::string, std::string> m_files;
  std::map<std::string, std::string> m_tables;
  bool m_databaseDown = false;
  std::vector<TestWebCall> m_calls;
  std::string m_oldAddress, m_oldTimeout;
  bool m_hadAddress = false, m_hadTimeout = false;
  std::unique_ptr<WebServiceCore> m_core;
  std::unique_ptr<TestHttpServer> m_server;
};
