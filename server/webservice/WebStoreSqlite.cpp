// WebStoreSqlite.cpp - the store's SQLite connection: one file, write-ahead log, a busy wait.
#include "WebStoreSql.h"

#include <sqlite3.h>

namespace
{
constexpr int kBusyMilliseconds = 3000;

class SqliteConnection final : public SqlConnection
{
public:
  explicit SqliteConnection(const std::string& path) : m_path(path)
  {
    // Never creates anything but the file itself; a damaged or foreign file is refused below, untouched.
    int rc = sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    try
    {
      if (rc != SQLITE_OK)
        Fail("cannot open", rc);
      Setup(path);
    }
    catch (...)
    {
      sqlite3_close_v2(m_db);
      throw;
    }
  }
  ~SqliteConnection() override { sqlite3_close_v2(m_db); }

  void Setup(const std::string& path)
  {
    sqlite3_busy_timeout(m_db, kBusyMilliseconds);
    sqlite3_extended_result_codes(m_db, 1);
    // The first statement reads the file's header: a file that is no database fails here.
    if (path != ":memory:")
    {
      auto mode = Run("PRAGMA journal_mode = WAL");
      if (mode.empty() || !mode[0][0] || *mode[0][0] != "wal")
        throw StoreError("SQLite database " + path + ": could not switch to the write-ahead log");
    }
    Run("PRAGMA synchronous = NORMAL");
    Run("PRAGMA foreign_keys = ON");
    auto check = Run("PRAGMA quick_check");
    if (check.empty() || !check[0][0] || *check[0][0] != "ok")
      throw StoreError("SQLite database " + path + " is damaged (" + (check.empty() || !check[0][0] ? "?" : *check[0][0]) +
                       "): refusing to use it; restore a backup");
  }

  const char* Engine() const override { return "sqlite"; }
  std::string IdColumn() const override { return "INTEGER PRIMARY KEY AUTOINCREMENT"; }
  std::string BlobType() const override { return "BLOB"; }

  void Begin() override { Run("BEGIN IMMEDIATE"); }

  std::vector<SqlRow> Execute(const std::string& sql, const std::vector<SqlParam>& params) override
  {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql.c_str(), int(sql.size()), &statement, nullptr);
    if (rc != SQLITE_OK)
      Fail("cannot prepare a statement", rc);
    struct Finish
    {
      sqlite3_stmt* s;
      ~Finish() { sqlite3_finalize(s); }
    } finish{statement};
    for (size_t i = 0; i < params.size(); i++)
    {
      const SqlParam& p = params[i];
      int at = int(i + 1);
      if (p.null)
        rc = sqlite3_bind_null(statement, at);
      else if (p.blob)
        rc = sqlite3_bind_blob64(statement, at, p.value.data(), p.value.size(), SQLITE_TRANSIENT);
      else
        rc = sqlite3_bind_text64(statement, at, p.value.data(), p.value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      if (rc != SQLITE_OK)
        Fail("cannot bind a value", rc);
    }
    std::vector<SqlRow> rows;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
    {
      SqlRow row;
      for (int c = 0, n = sqlite3_column_count(statement); c < n; c++)
      {
        if (sqlite3_column_type(statement, c) == SQLITE_NULL)
          row.emplace_back(std::nullopt);
        else
        {
          const void* data = sqlite3_column_blob(statement, c);
          int size = sqlite3_column_bytes(statement, c);
          row.emplace_back(std::string(static_cast<const char*>(data), size_t(size)));
        }
      }
      rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
      Fail("a statement failed", rc);
    return rows;
  }

  void Backup(const std::string& path) override
  {
    sqlite3* target = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK)
    {
      sqlite3_close(target);
      throw StoreError("backup: cannot open " + path);
    }
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", m_db, "main");
    if (!backup)
    {
      std::string why = sqlite3_errmsg(target);
      sqlite3_close(target);
      throw StoreError("backup into " + path + ": " + why);
    }
    // A page batch at a time: writers of other processes wait only for one batch.
    do
    {
      rc = sqlite3_backup_step(backup, 256);
      if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        sqlite3_sleep(20);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    sqlite3_close(target);
    if (rc != SQLITE_DONE)
      throw StoreError("backup into " + path + " failed: " + sqlite3_errstr(rc));
  }

private:
  [[noreturn]] void Fail(const char* what, int rc)
  {
    std::string text = "SQLite database " + m_path + ": " + what + ": " + (m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
    int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
      throw StoreBusy(text);
    if (primary == SQLITE_CONSTRAINT)
      throw StoreConflict(text);
    throw StoreError(text);
  }

  std::string m_path;
  sqlite3* m_db = nullptr;
};
}  // namespace

std::unique_ptr<SqlConnection> OpenSqlite(const std::string& path)
{
  return std::make_unique<SqliteConnection>(path);
}
