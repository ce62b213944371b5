// WebStore.h - what the web service keeps: accounts, session and renewal tokens, avatars, scores,
// ratings and reports, behind one interface with two engines.
//
// SQLite (the default) keeps one file, "web.sqlite", in the service's data folder (write-ahead log,
// a busy wait of a few seconds); PostgreSQL ("postgresql://..." or "postgres://...") lets several
// service processes share one database. Both carry the same schema with a version number; opening a
// store brings an older schema up to date step by step in one transaction, and refuses a newer one.
//
// Every statement is parameterised: no outside text is ever part of the SQL. Tokens are kept as their
// SHA-256 digests, passwords as Argon2id digests of the game's password proof (older accounts: PBKDF2,
// replaced at their next good sign-in).
//
// Failures throw: StoreBusy when the database is locked or unreachable for now (the service answers
// that its database is down), StoreError for anything else (a damaged file, a schema from a newer
// service). Neither ever overwrites what is kept.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct StoreError : std::runtime_error
{
  using std::runtime_error::runtime_error;
};
struct StoreBusy : StoreError
{
  using StoreError::StoreError;
};

struct StoredAccount
{
  int64_t id = 0;
  std::string name, email, country = "GB", extraId, avatarExt;
  int status = 0;        // 0 not yet activated, 1 activated (the game's status digit)
  bool renamed = false;  // one rename per account
  // The password: Argon2id in libsodium's text form (its parameters and salt in it); else, in an
  // account of an older service, PBKDF2-HMAC-SHA256 (salt, key, iterations). All empty for an account
  // made through a provider (no password).
  std::string passwordHash;
  std::string salt;
  std::string passwordKey;
  int iterations = 0;
  bool HasPassword() const { return !passwordHash.empty() || !salt.empty(); }
};

enum class TokenKind
{
  Session = 0,
  Renewal = 1
};

// What became of a submitted score.
enum class ScoreSubmission
{
  Kept,          // new, or better than the account's score of its set
  NotBetter,     // the account's score of the set is as good or better
  TooManyLists,  // a set new to an account that has scores in as many sets as it may
};

struct StoredScore
{
  int program = 0;
  int64_t set = 0;
  int64_t accountId = 0;
  int userId = 1;
  std::string name, country, extraId, platform = "W";
  int64_t v1 = 0, v2 = 0, v3 = 0, v4 = 0;
  int f[4] = {0, 0, 0, 0};
  int64_t day = 0;  // days since 1970-01-01 (UTC), the service's own date of the submission
};

struct StoredRating
{
  int level = 1;
  int64_t played = 0, won = 0, lost = 0;
};

// What one sender may cost is counted in the store, so that a restart keeps the counts and every
// service process of one store shares them: events of a kind by a subject (an address, an account, the
// two together: the service's own keys) at a time (Unix seconds).
enum class SenderEvent
{
  Registration = 1,   // an account made, by the sender's address
  SignInFailure = 2,  // a wrong password or unknown name, by address, by account, by both
  SignedIn = 3,       // a good sign-in, by account and address (the account's known addresses)
  Report = 4,         // a quitter or player report filed, by account
  Avatar = 5,         // an avatar stored, by account
  AccountGuess = 6,   // a wrong password at an account from an address that never signed in to it, by account
  PictureReport = 7,  // a player report with the bat picture, by account
};

// A report as stored, with its sender's account name (empty for an account since removed).
struct StoredReport
{
  int64_t id = 0;
  std::string kind;  // "quit", "player"
  int64_t accountId = 0;
  std::string reporter, body;  // body: the game's JSON without the token
  int64_t at = 0;              // Unix seconds
};

enum class CreateResult
{
  Created,
  NameTaken,
  EmailTaken
};

class WebStore
{
public:
  virtual ~WebStore() = default;

  // "sqlite", "postgresql".
  virtual const char* Engine() const = 0;
  // The schema version the store is at.
  virtual int SchemaVersion() = 0;

  // Accounts. Find* return nullopt for no such account; FindByName finds a name in any case.
  virtual std::optional<StoredAccount> FindById(int64_t id) = 0;
  virtual std::optional<StoredAccount> FindByName(const std::string& name) = 0;
  // Whether an account other than exceptId has a name that looks like name (the same
  // EngAccountNameKey: case, I/l/1, O/0, runs of blanks): names are unique so folded.
  virtual bool NameTaken(const std::string& name, int64_t exceptId = 0) = 0;
  virtual std::optional<StoredAccount> FindByEmail(const std::string& email) = 0;
  virtual std::optional<StoredAccount> FindByExtraId(const std::string& extraId) = 0;
  // Sets account->id on success.
  virtual CreateResult CreateAccount(StoredAccount* account) = 0;
  // The account's email, country, extra id, status and password (by id).
  virtual void UpdateAccount(const StoredAccount& account) = 0;
  // False when newName is taken or the account was renamed before (nothing changes).
  virtual bool Rename(int64_t id, const std::string& newName) = 0;
  virtual void AddProduct(int64_t id, const std::string& product) = 0;
  virtual std::vector<std::string> Products(int64_t id) = 0;

  // Tokens (the text handed out; the store keeps its digest). expires: Unix seconds. With keep above 0
  // the account holds at most keep live tokens of the kind: the new one stays and those expiring first
  // go, in the same transaction (of two processes adding at once, each sees the other's).
  virtual void AddToken(const std::string& token, int64_t accountId, TokenKind kind, int64_t expires,
                        int keep = 0) = 0;
  // How many tokens of the kind the account holds (live or not yet purged).
  virtual int CountTokens(int64_t accountId, TokenKind kind) = 0;
  // The account of a token that has not expired at now.
  virtual std::optional<int64_t> TokenAccount(const std::string& token, TokenKind kind, int64_t now) = 0;
  // The account of a session token that has not expired at now, in one look-up.
  virtual std::optional<StoredAccount> SessionAccount(const std::string& token, int64_t now) = 0;
  virtual void RemoveToken(const std::string& token) = 0;
  // Removes the token and gives its account, in one step, when it is of the kind and has not expired at
  // now: of two requests with one token, one gets the account and the other nullopt.
  virtual std::optional<int64_t> TakeToken(const std::string& token, TokenKind kind, int64_t now) = 0;
  // Every token of the kind of the account.
  virtual void RevokeTokens(int64_t accountId, TokenKind kind) = 0;
  // Removes every token expired at now, a few thousand rows a statement (no statement holds the store
  // for long, whatever piled up); how many it removed.
  virtual int64_t PurgeTokens(int64_t now) = 0;

  // Sender events (SenderEvent). How many of the kind by subject happened after since (a window of W
  // seconds is "after now - W").
  virtual int CountEvents(SenderEvent kind, const std::string& subject, int64_t since) = 0;
  // One event of the kind at at by each of subjects, together.
  virtual void AddEvents(SenderEvent kind, const std::vector<std::string>& subjects, int64_t at) = 0;
  // The event, when fewer than limit of the kind by subject happened after since (checked and
  // added in one transaction, so that processes sharing the store cannot both take the last one);
  // false, adding nothing, when the limit is reached.
  virtual bool TakeEvent(SenderEvent kind, const std::string& subject, int64_t since, int limit, int64_t at) = 0;
  // Gives back one event TakeEvent took (kind, subject and at as taken) for work that turned out not to
  // count against the bound (a name found taken, a password that was right).
  virtual void GiveBackEvent(SenderEvent kind, const std::string& subject, int64_t at) = 0;
  // Removes the events of the kind at or before before (older than any count asks about), in batches
  // as PurgeTokens; how many it removed.
  virtual int64_t ForgetEvents(SenderEvent kind, int64_t before) = 0;

  // The account's avatar (its extension becomes the account's avatarExt).
  virtual void SetAvatar(int64_t accountId, const std::string& ext, const std::string& bytes) = 0;
  // The avatar file of an account by name and extension ("<name>.<ext>").
  virtual std::optional<std::string> Avatar(const std::string& name, const std::string& ext) = 0;

  // Keeps the account's best score of the program and set. A set the account has no score in yet is
  // taken only while it has scores in fewer than maxLists sets.
  virtual ScoreSubmission SubmitScore(const StoredScore& score, int maxLists) = 0;
  // The best scores of the program and set on or after fromDay, best first, from position first (0-based).
  virtual std::vector<StoredScore> Scores(int program, int64_t set, int64_t fromDay, int first, int count) = 0;

  virtual std::optional<StoredRating> Rating(int64_t accountId, const std::string& program, const std::string& room,
                                             int gameType) = 0;
  virtual void SetRating(int64_t accountId, const std::string& program, const std::string& room, int gameType,
                         const StoredRating& rating) = 0;

  // A quitter or player report as received (kind "quit", "player").
  virtual void AddReport(const std::string& kind, int64_t accountId, const std::string& text, int64_t at) = 0;
  // The reports no operator has read yet, newest first, and how many there are.
  virtual std::vector<StoredReport> UnreadReports() = 0;
  virtual int64_t CountUnreadReports() = 0;
  // The report of that id, read or not.
  virtual std::optional<StoredReport> Report(int64_t id) = 0;
  // Marks read the reports up to throughId (those listed; one arriving since stays unread).
  virtual void MarkReportsRead(int64_t throughId) = 0;

  // An online copy of the whole database into path (SQLite; PostgreSQL refuses: use pg_dump).
  virtual void Backup(const std::string& path) = 0;
};

// The store named by spec: empty or "sqlite" for the file in dataFolder, ":memory:" for a database in
// memory (tests), "sqlite:PATH" for that file, "postgresql://..." for a server. Throws StoreError (with
// a text for the log) when it cannot be opened or brought up to date.
std::unique_ptr<WebStore> OpenWebStore(const std::string& spec, const std::string& dataFolder);

// Puts a backup (--backup's file) in place of the SQLite store named by spec and dataFolder, with the
// service stopped: the backup is copied beside the store and checked whole (integrity_check) before it
// replaces it; the old store and its write-ahead log are kept beside it (".before-restore"), never
// replayed into the copy. The restored store is then opened once (brought up to date). Throws
// StoreError, with nothing changed, for a running service, a damaged or foreign file, or a PostgreSQL
// store (restored with pg_restore). Returns what it did, for the log.
std::string RestoreWebStore(const std::string& spec, const std::string& dataFolder, const std::string& backup);

// The store's schema version this service writes.
constexpr int WEB_STORE_SCHEMA_VERSION = 6;
