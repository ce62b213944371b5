// WebStoreSql.h - the store's SQL, written once over a small connection interface each engine fills.
//
// Statements use "?1", "?2", ... for their parameters (the PostgreSQL connection writes them "$1").
// Every value is a parameter; a null cell reads as nullopt.
#pragma once

#include "WebStore.h"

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
};

std::unique_ptr<SqlConnection> OpenSqlite(const std::string& path);
std::unique_ptr<SqlConnection> OpenPostgres(const std::string& conninfo);

// The store over one connection; operations run one at a time.
class SqlWebStore final : public WebStore
{
public:
  // Brings the schema up to date (or throws StoreError).
  explicit SqlWebStore(std::unique_ptr<SqlConnection> connection);

  const char* Engine() const override { return m_db->Engine(); }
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
  void AddToken(const std::string& token, int64_t accountId, TokenKind kind, int64_t expires) override;
  std::optional<int64_t> TokenAccount(const std::string& token, TokenKind kind, int64_t now) override;
  void RemoveToken(const std::string& token) override;
  void RevokeTokens(int64_t accountId, TokenKind kind) override;
  void PurgeTokens(int64_t now) override;
  int CountEvents(SenderEvent kind, const std::string& subject, int64_t since) override;
  void AddEvents(SenderEvent kind, const std::vector<std::string>& subjects, int64_t at) override;
  bool TakeEvent(SenderEvent kind, const std::string& subject, int64_t since, int limit, int64_t at) override;
  void ForgetEvents(SenderEvent kind, int64_t before) override;
  void SetAvatar(int64_t accountId, const std::string& ext, const std::string& bytes) override;
  std::optional<std::string> Avatar(const std::string& name, const std::string& ext) override;
  bool SubmitScore(const StoredScore& score) override;
  std::vector<StoredScore> Scores(int program, int64_t set, int64_t fromDay, int first, int count) override;
  std::optional<StoredRating> Rating(int64_t accountId, const std::string& program, const std::string& room,
                                     int gameType) override;
  void SetRating(int64_t accountId, const std::string& program, const std::string& room, int gameType,
                 const StoredRating& rating) override;
  void AddReport(const std::string& kind, int64_t accountId, const std::string& text, int64_t at) override;
  void Backup(const std::string& path) override;

private:
  std::optional<StoredAccount> FindWhere(const std::string& column, const SqlParam& value);
  int VersionLocked();
  void Migrate();
  // Runs work inside a transaction, rolled back when it throws.
  template <typename F>
  auto Transaction(F work);

  std::mutex m_lock;
  std::unique_ptr<SqlConnection> m_db;
};
