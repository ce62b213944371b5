// WebStoreSqlite.cpp - the store's SQLite connection: one file, write-ahead log copied back beside the
// requests, a busy wait.
#include "WebStoreSql.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int kBusyMilliseconds = 3000;
// Prepared statements kept by a connection.
constexpr size_t kPreparedKept = 256;
// Pages added to the write-ahead log between two copies of it back into the store (SQLite's own
// default), and the log's length at which a commit copies it itself all the same.
constexpr int kCheckpointPages = 1000;
constexpr int kCheckpointPagesMost = 16 * kCheckpointPages;

// The "C" collation PostgreSQL has built in: bytes, a beginning before what goes on (the scores'
// rank order names it, EngScoreOrder.h).
int CompareBytes(void*, int lengthA, const void* a, int lengthB, const void* b)
{
  const int same = memcmp(a, b, size_t(lengthA < lengthB ? lengthA : lengthB));
  return same != 0 ? same : lengthA - lengthB;
}

bool FileSize(const std::string& path, off_t* size)
{
  struct stat st{};
  if (stat(path.c_str(), &st) != 0)
    return false;
  *size = st.st_size;
  return true;
}

// The first line of a check's answer ("ok" when whole); the text of a failed check for the log.
std::string CheckAnswer(sqlite3* db, const char* pragma)
{
  sqlite3_stmt* statement = nullptr;
  std::string answer = "?";
  if (sqlite3_prepare_v2(db, pragma, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
    if (const unsigned char* text = sqlite3_column_text(statement, 0))
      answer = reinterpret_cast<const char*>(text);
  if (answer == "?")
    answer = sqlite3_errmsg(db);
  sqlite3_finalize(statement);
  return answer;
}

// A lock that every process using the store holds shared for as long as it has it open, and a restore
// exclusive: a restore under a running service is refused. It is a file of its own beside the store
// ("web.sqlite.lock", empty): closing a descriptor of the store's own file would drop the locks SQLite
// holds on it. -1 when the lock is held the other way, or the file cannot be made.
int LockStoreFile(const std::string& path, int how, std::string* why)
{
  const std::string lockPath = path + ".lock";
  const int fd = open(lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0)
  {
    *why = "cannot open its lock " + lockPath + ": " + strerror(errno);
    return -1;
  }
  if (flock(fd, how | LOCK_NB) != 0)
  {
    *why = how == LOCK_EX ? "a service (or another command of it) has it open: stop it first"
                          : "it is being restored: try again when the restore has ended";
    close(fd);
    return -1;
  }
  return fd;
}

// Copies the write-ahead log back into the store beside the requests. SQLite would do it inside the
// commit that filled the log, with the two flushes to the disk a copy takes (the log's 4 MB and the
// store's, at synchronous = NORMAL the only ones), and every request of the process waits behind that
// commit's connection meanwhile. Here a thread of its own copies the log on a connection of its own,
// woken each kCheckpointPages the commits add; it never stops a writer (a "passive" checkpoint). The
// log starts again from its beginning only after a copy that left no commit behind (SQLite flushes the
// store only then), which a copy beside commits every few milliseconds never does: so the first commit
// after each copy copies the few pages committed meanwhile itself, with small flushes (a few ms where
// the whole copy's took 15-20), and the next commit starts the log again.
// Should the copies fall behind anyway (a disk slower than the commits), a commit that finds the log
// kCheckpointPagesMost long copies it itself. The last close of the store copies whatever is left.
class Checkpointer
{
public:
  // Takes over the checkpoints of db, the store at path; SQLite's own stay when it cannot.
  Checkpointer(sqlite3* db, const std::string& path)
  {
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(m_db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK)
    {
      sqlite3_close_v2(m_db);
      m_db = nullptr;
      return;
    }
    m_served = db;
    sqlite3_wal_hook(db, &Checkpointer::Committed, this);
    m_thread = std::thread([this] { Run(); });
  }
  // Before the store's connection closes.
  ~Checkpointer()
  {
    if (!m_db)
      return;
    sqlite3_wal_hook(m_served, nullptr, nullptr);
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      m_end = true;
    }
    m_wake.notify_one();
    m_thread.join();
    sqlite3_close_v2(m_db);
  }
  Checkpointer(const Checkpointer&) = delete;
  Checkpointer& operator=(const Checkpointer&) = delete;

private:
  // After each commit of the store's connection (on the committing thread, which holds it), with the
  // log's length in pages.
  static int Committed(void* self, sqlite3* db, const char* name, int pages)
  {
    auto* c = static_cast<Checkpointer*>(self);
    if (pages < c->m_lastPages)  // the log started again
      c->m_dueAt = kCheckpointPages;
    c->m_lastPages = pages;
    if (c->m_copied.exchange(false) || pages >= kCheckpointPagesMost)
      sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    else if (pages >= c->m_dueAt)
    {
      c->m_dueAt = pages + kCheckpointPages;
      {
        std::lock_guard<std::mutex> hold(c->m_mutex);
        c->m_due = true;
      }
      c->m_wake.notify_one();
    }
    return SQLITE_OK;
  }

  void Run()
  {
    std::unique_lock<std::mutex> hold(m_mutex);
    for (;;)
    {
      m_wake.wait(hold, [this] { return m_due || m_end; });
      if (m_end)
        return;
      m_due = false;
      hold.unlock();
      sqlite3_wal_checkpoint_v2(m_db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
      m_copied = true;
      hold.lock();
    }
  }

  sqlite3* m_db = nullptr;      // the copies' own connection
  sqlite3* m_served = nullptr;  // the store's connection, whose commits call Committed
  // The committing threads' (one at a time: the store's connection is lent to one).
  int m_lastPages = 0, m_dueAt = kCheckpointPages;
  std::atomic<bool> m_copied{false};  // a copy ended since the last commit
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_due = false, m_end = false;
  std::thread m_thread;
};

class SqliteConnection final : public SqlConnection
{
public:
  explicit SqliteConnection(const std::string& path) : m_path(path)
  {
    // A file that exists and is empty is not a store: a failed copy or restore, or a slip of the
    // shell. Taken as a new store it would lose every account, and let anyone take their names.
    off_t size = 0;
    if (path != ":memory:" && FileSize(path, &size) && size == 0)
      throw StoreError("SQLite database " + path + " is empty (0 bytes): refusing to start a new store in it; " +
                       "restore a backup (--restore FILE), or delete it to start a new store");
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
      Close();
      throw;
    }
  }
  ~SqliteConnection() override { Close(); }

  void Close()
  {
    m_checkpointer.reset();
    for (const auto& [sql, statement] : m_prepared)
      sqlite3_finalize(statement);
    m_prepared.clear();
    sqlite3_close_v2(m_db);
    if (m_lock >= 0)
      close(m_lock);
  }

  void Setup(const std::string& path)
  {
    sqlite3_busy_timeout(m_db, kBusyMilliseconds);
    if (int rc = sqlite3_create_collation_v2(m_db, "C", SQLITE_UTF8, nullptr, CompareBytes, nullptr); rc != SQLITE_OK)
      Fail("cannot define the collation C", rc);
    sqlite3_extended_result_codes(m_db, 1);
    // A file SQLite opened read-only (its mode, its owner, a read-only mount): the service would start
    // and answer every sign-in as down.
    if (sqlite3_db_readonly(m_db, "main") == 1)
      throw StoreError("SQLite database " + path + " cannot be written (its mode or owner, or its folder's): " +
                       "refusing to serve from it; the service's user must own it with mode 0600");
    std::string why;
    if (path != ":memory:" && (m_lock = LockStoreFile(path, LOCK_SH, &why)) < 0)
      throw StoreError("SQLite database " + path + ": " + why);
    // A write-ahead log left by a run that ended without closing the store is replayed into the file
    // now. If the file was replaced since (a backup copied over it), the log's pages are not of this
    // file, and only the whole check (every index against its table) sees it.
    off_t walSize = 0;
    const bool leftLog = path != ":memory:" && FileSize(path + "-wal", &walSize) && walSize > 0;
    // The first statement reads the file's header: a file that is no database fails here.
    if (path != ":memory:")
    {
      auto mode = Run("PRAGMA journal_mode = WAL");
      if (mode.empty() || !mode[0][0] || *mode[0][0] != "wal")
        throw StoreError("SQLite database " + path + ": could not switch to the write-ahead log");
    }
    Run("PRAGMA synchronous = NORMAL");
    Run("PRAGMA foreign_keys = ON");
    const std::string check = CheckAnswer(m_db, leftLog ? "PRAGMA integrity_check" : "PRAGMA quick_check");
    if (check != "ok")
      throw StoreError("SQLite database " + path + " is damaged (" + check +
                       "): refusing to use it; restore a backup (--restore FILE)");    if (path != ":memory:")
      m_checkpointer = std::make_unique<Checkpointer>(m_db, path);
  }

  const char* Engine() const override { return "sqlite"; }
  std::string IdColumn() const override { return "INTEGER PRIMARY KEY AUTOINCREMENT"; }
  std::string BlobType() const override { return "BLOB"; }

  void Begin() override { Run("BEGIN IMMEDIATE"); }

  std::vector<SqlRow> Execute(const std::string& sql, const std::vector<SqlParam>& params) override
  {
    sqlite3_stmt* statement = Prepared(sql);
    // Made ready for its next use however this one ends (its read of the file ends with it).
    struct Reset
    {
      sqlite3_stmt* s;
      ~Reset()
      {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
      }
    } reset{statement};
    int rc = SQLITE_OK;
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
  // The statement of sql, prepared at its first use and kept: the store runs a few dozen texts of its
  // own over and over (never a value in them), and preparing one costs as much as running it.
  sqlite3_stmt* Prepared(const std::string& sql)
  {
    auto kept = m_prepared.find(sql);
    if (kept != m_prepared.end())
      return kept->second;
    sqlite3_stmt* statement = nullptr;
    const unsigned flags = m_prepared.size() < kPreparedKept ? SQLITE_PREPARE_PERSISTENT : 0;
    int rc = sqlite3_prepare_v3(m_db, sql.c_str(), int(sql.size()), flags, &statement, nullptr);
    if (rc != SQLITE_OK)
    {
      sqlite3_finalize(statement);
      Fail("cannot prepare a statement", rc);
    }
    if (m_prepared.size() >= kPreparedKept)  // never reached by the store's own texts; a bound all the same
    {
      sqlite3_finalize(m_prepared.begin()->second);
      m_prepared.erase(m_prepared.begin());
    }
    return m_prepared.emplace(sql, statement).first->second;
  }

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
  std::unordered_map<std::string, sqlite3_stmt*> m_prepared;
  std::unique_ptr<Checkpointer> m_checkpointer;
  int m_lock = -1;  // LockStoreFile's descriptor
};
}  // namespace

std::unique_ptr<SqlConnection> OpenSqlite(const std::string& path)
{
  return std::make_unique<SqliteConnection>(path);
}

// ---- Restore -------------------------------------------------------------------------------------
namespace
{
// Copies from into a new file to (mode 0600), flushed to the disk.
void CopyFile(const std::string& from, const std::string& to)
{
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0)
    throw StoreError("restore: cannot read " + from + ": " + strerror(errno));
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (out < 0)
  {
    const int error = errno;
    close(in);
    throw StoreError("restore: cannot make " + to + ": " + strerror(error));
  }
  char buffer[65536];
  ssize_t n = 0;
  bool ok = true;
  while (ok && (n = read(in, buffer, sizeof buffer)) > 0)
    for (ssize_t done = 0; ok && done < n;)
    {
      const ssize_t wrote = write(out, buffer + done, size_t(n - done));
      ok = wrote > 0;
      done += wrote > 0 ? wrote : 0;
    }
  ok = ok && n == 0 && fsync(out) == 0;
  const int error = errno;
  close(in);
  close(out);
  if (!ok)
  {
    unlink(to.c_str());
    throw StoreError("restore: cannot copy " + from + " to " + to + ": " + strerror(error));
  }
}

// Throws unless the file is a whole database of this service's (every page and index checked).
void CheckWholeStore(const std::string& path, const std::string& shownAs)
{
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  std::string check = rc == SQLITE_OK ? CheckAnswer(db, "PRAGMA integrity_check") : sqlite3_errstr(rc);
  const bool ours = check == "ok" && CheckAnswer(db, "SELECT count(*) FROM schema_version") == "1";
  sqlite3_close(db);
  if (check != "ok")
    throw StoreError("restore: " + shownAs + " is not a whole database (" + check + "): nothing was changed");
  if (!ours)
    throw StoreError("restore: " + shownAs + " is not a store of this service: nothing was changed");
}

void SyncFolder(const std::string& path)
{
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0)
  {
    fsync(fd);
    close(fd);
  }
}
}  // namespace

std::string RestoreSqlite(const std::string& backup, const std::string& path)
{
  struct stat from{}, to{};
  if (stat(backup.c_str(), &from) != 0 || !S_ISREG(from.st_mode))
    throw StoreError("restore: " + backup + " is not a file");
  if (stat(path.c_str(), &to) == 0 && from.st_dev == to.st_dev && from.st_ino == to.st_ino)
    throw StoreError("restore: " + backup + " is the store itself");
  off_t walSize = 0;
  if (FileSize(backup + "-wal", &walSize))
    throw StoreError("restore: " + backup + " has a write-ahead log beside it (" + backup +
                     "-wal): it is a store in use or a copy of one, not a backup; make one with --backup");
  // The service is stopped: nothing else holds the store while it is replaced.
  std::string why;
  const int held = LockStoreFile(path, LOCK_EX, &why);
  if (held < 0)
    throw StoreError("restore: the store " + path + ": " + why);
  const std::string copy = path + ".restoring";
  const std::string kept = path + ".before-restore", keptLog = path + "-wal.before-restore";
  try
  {
    unlink(copy.c_str());  // a restore that ended half-way
    CopyFile(backup, copy);
    CheckWholeStore(copy, backup);
    // The old store's log goes with it: replayed into the restored file it would write pages of the
    // old store over it.
    bool hadLog = FileSize(path + "-wal", &walSize);
    if (hadLog && rename((path + "-wal").c_str(), keptLog.c_str()) != 0)
      throw StoreError("restore: cannot set the write-ahead log " + path + "-wal aside: " + strerror(errno));
    unlink((path + "-shm").c_str());
    const bool hadStore = stat(path.c_str(), &to) == 0;
    if (hadStore && rename(path.c_str(), kept.c_str()) != 0)
      throw StoreError("restore: cannot set the store " + path + " aside: " + strerror(errno));
    if (rename(copy.c_str(), path.c_str()) != 0)
      throw StoreError("restore: cannot put the copy in place as " + path + ": " + strerror(errno));
    SyncFolder(path);
    close(held);
    return "restored " + backup + " into " + path +
           (hadStore ? "; the store it replaced is kept as " + kept : std::string()) +
           (hadLog ? ", its write-ahead log as " + keptLog : std::string());
  }
  catch (...)
  {
    unlink(copy.c_str());
    close(held);
    throw;
  }
}
