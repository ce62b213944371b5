// WebStoreSql.h - the store's SQL, written once over a small connection interface each engine fills.
//
// Statements use "?1", "?2", ... for their parameters (the PostgreSQL connection writes them "$1").
// Every value is a parameter; a null cell reads as nullopt.
#pragma once

#include "WebStore.h"

#include <condition_variable>
#include <mutex>

struct SqlParam
{
  std::string value;
  bool null = false;
  bool blob = false;  // bytes, not text
  SqlParam(const std::string& text) : value(text) {}
  SqlParam(const char* text) : value(text) {}
  SqlParam(int64_t number) : value(std::to_string(number)) {}
  SqlParam(int number) : value(std::to_string(number)) {}
  static SqlParam Blob(const std::string& bytes)
  {
    SqlParam p(bytes);
    p.blob = true;
    return p;
  }
};

using SqlRow = std::vector<std::optional<std::string>>;

// A unique key refused the row.
struct StoreConflict : StoreError
{
  using StoreError::StoreError;
};
// The database refused a transaction for a concurrent one (PostgreSQL's serialisation failure or a
// deadlock): it was rolled back whole and may run again (Transaction does, a few times).
struct StoreRetry : StoreBusy
{
  using StoreBusy::StoreBusy;
};

class SqlConnection
{
public:
  virtual ~SqlConnection() = default;
  virtual const char* Engine() const = 0;
  // Runs one statement; the rows it returns (blob cells as their bytes).
  std::vector<SqlRow> Run(const std::string& sql, const std::vector<SqlParam>& params = {})
  {
    return Execute(sql, params);
  }
  virtual std::vector<SqlRow> Execute(const std::string& sql, const std::vector<SqlParam>& params) = 0;
  // A write transaction (SQLite takes the write lock at once).
  virtual void Begin() = 0;
  // The column type of an auto-numbered key and of bytes, in this engine's DDL.
  virtual std::string IdColumn() const = 0;
  virtual std::string BlobType() const = 0;
  virtual void Backup(const std::string& path) = 0;
  // Inside a transaction: waits until no other process is bringing the schema up to date.
  virtual void LockSchema() {}
  // Inside a transaction: waits until no other transaction (of any process) holds key, and holds it
  // to the transaction's end. SQLite's write transactions take turns in the whole file anyway.
  virtual void LockKey(const std::string& key) { (void)key; }
  // The column that names one row of any table ("rowid", PostgreSQL's "ctid"): rows of sender_events,
  // which may be alike in every column, are removed one at a time by it.
  virtual std::string RowId() const { return "rowid"; }
};

// Throws the store's failure for a database's SQLSTATE (PostgreSQL's codes; a driver of the tests
// raises them on command): StoreConflict for a unique key, StoreRetry for a serialisation failure or a
// deadlock, StoreBusy for what passes (a lock or statement past its time, a lost or refused connection,
// too many connections), StoreError for the rest (a full disk among them). text: the line for the log.
[[noreturn]] void ThrowForSqlState(const std::string& state, const std::string& text);

std::unique_ptr<SqlConnection> OpenSqlite(const std::string& path);
// Puts the SQLite backup in place of the store at path (see RestoreWebStore); what it did, for the log.
std::string RestoreSqlite(const std::string& backup, const std::string& path);
// Tests only: when set, called with the name of each step of RestoreSqlite as it is about to be taken
// ("copied", "old store whole", "old store kept", "old log kept", "in place"), so that a test can stop
// the process between two steps as a kill would.
extern void (*g_restoreStepHook)(const char* step);
std::unique_ptr<SqlConnection> OpenPostgres(const std::string& conninfo);

// The store's connections, each lent to one thread at a time for one operation of the store. It is
// BasicLockable: an operation holds a connection for its length with
// std::lock_guard<SqlConnectionPool>, and reaches the one it holds through Held(). A statement that
// waits (a lock, a slow query) then holds only its own connection, not every request of the process.
class SqlConnectionPool
{
public:
  // Connections are added before the pool is shared.
  void Add(std::unique_ptr<SqlConnection> connection);
  // Waits for a free connection and lends it to the calling thread (one at a time per thread);
  // StoreBusy when none is free within a few seconds.
  void lock();
  void unlock();
  // The connection lent to the calling thread (null when it holds none).
  SqlConnection* Held() const;
  SqlConnection& Any() const { return *m_all.front(); }

private:
  std::mutex m_mutex;
  std::condition_variable m_returned;
  std::vector<std::unique_ptr<SqlConnection>> m_all;
  std::vector<SqlConnection*> m_free;
};

// The store over its connections: SQLite's one (its writers take turns in the file anyway), or a few
// of PostgreSQL, each operation on one of them.
class SqlWebStore final : public WebStore
{
public:
  // Brings the schema up to date (or throws StoreError). connections: one or more of one database.
  explicit SqlWebStore(std::vector<std::unique_ptr<SqlConnection>> connections);

  const char* Engine() const override { return m_lock.Any().Engine(); }
  int SchemaVersion() override;
  std::optional<StoredAccount> FindById(int64_t id) override;
  std::optional<StoredAccount> FindByName(const std::string& name) override;
  bool NameTaken(const std::string& name, int64_t exceptId) override;
  std::optional<StoredAccount> FindByEmail(const std::string& email) override;
  std::optional<StoredAccount> FindByExtraId(const std::string& extraId) override;
  CreateResult CreateAccount(StoredAccount* account) override;
  void UpdateAccount(const StoredAccount& account) override;
  bool Rename(int64_t id, const std::string& newName) override;
  void AddProduct(int64_t id, const std::string& product) override;
  std::vector<std::string> Products(int64_t id) override;
  void AddToken(const std::string& token, int64_t accountId, TokenKind kind, int64_t expires, int keep) override;
  int CountTokens(int64_t accountId, TokenKind kind) override;
  std::optional<int64_t> TokenAccount(const std::string& token, TokenKind kind, int64_t now) override;
  std::optional<StoredAccount> SessionAccount(const std::string& token, int64_t now) override;
  void RemoveToken(const std::string& token) override;
  std::optional<int64_t> TakeToken(const std::string& token, TokenKind kind, int64_t now) override;
  void RevokeTokens(int64_t accountId, TokenKind kind) override;
  int64_t PurgeTokens(int64_t now) override;
  int CountEvents(SenderEvent kind, const std::string& subject, int64_t since) override;
  void AddEvents(SenderEvent kind, const std::vector<std::string>& subjects, int64_t at) override;
  bool TakeEvent(SenderEvent kind, const std::string& subject, int64_t since, int limit, int64_t at) override;
  void GiveBackEvent(SenderEvent kind, const std::string& subject, int64_t at) override;
  int64_t ForgetEvents(SenderEvent kind, int64_t before) override;
  void SetAvatar(int64_t accountId, const std::string& ext, const std::string& bytes) override;
  std::optional<std::string> Avatar(const std::string& name, const std::string& ext) override;
  ScoreSubmission SubmitScore(const StoredScore& score, int maxLists) override;
  std::vector<StoredScore> Scores(int program, int64_t set, int64_t fromDay, int first, int count) override;
  std::optional<StoredRating> Rating(int64_t accountId, const std::string& program, const std::string& room,
                                     int gameType) override;
  void SetRating(int64_t accountId, const std::string& program, const std::string& room, int gameType,
                 const StoredRating& rating) override;
  void AddReport(const std::string& kind, int64_t accountId, const std::string& text, int64_t at) override;
  std::vector<StoredReport> UnreadReports() override;
  int64_t CountUnreadReports() override;
  std::optional<StoredReport> Report(int64_t id) override;
  void MarkReportsRead(int64_t throughId) override;
  void Backup(const std::string& path) override;

private:
  std::optional<StoredAccount> FindWhere(const std::string& column, const SqlParam& value);
  int VersionLocked();
  void Migrate();
  // The migration's step that gives every account its name's key (see kMigrations).
  void FillNameKeys();
  // Runs work inside a transaction, rolled back when it throws; run again (after a short, jittered
  // wait) when the database refused it for a concurrent one (StoreRetry), a few times at most.
  template <typename F>
  auto Transaction(F work);
  template <typename F>
  auto TransactionOnce(F& work);

  // Runs statement (its last parameter the batch size) until a run removes fewer rows than a batch,
  // each run an operation of its own so that requests go on between them; the rows removed.
  int64_t InBatches(const std::string& statement, std::vector<SqlParam> params);

  // An operation holds a connection: std::lock_guard<SqlConnectionPool> hold(m_lock), then m_db->...
  mutable SqlConnectionPool m_lock;
  struct HeldConnection
  {
    SqlConnectionPool* pool;
    SqlConnection* operator->() const { return pool->Held(); }
  } m_db{&m_lock};
};
