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
#include <cstdio>
#include <ctime>
#include <unordered_map>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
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

std::string FolderOf(const std::string& path)
{
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The user's login name, or "#N" (as sudo -u takes it) for a number the system has no name for.
std::string LoginName(uid_t uid)
{
  struct passwd entry{};
  struct passwd* found = nullptr;
  char buffer[1024];
  if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found)
    return found->pw_name;
  return "#" + std::to_string(uid);
}

std::string UserName(uid_t uid) { return LoginName(uid) + " (uid " + std::to_string(uid) + ")"; }

// Who owns the file and its folder, their modes, and who this process is: what an operator needs to
// see why the store cannot be opened or written.
std::string Ownership(const std::string& path)
{
  auto describe = [](const std::string& name) {
    struct stat st{};
    if (stat(name.c_str(), &st) != 0)
      return name + ": " + strerror(errno);
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
    return name + " owned by " + UserName(st.st_uid) + ", mode " + mode;
  };
  return describe(path) + "; " + describe(FolderOf(path)) + "; the service runs as " + UserName(geteuid());
}

// The first name in path's folder that a restore leaves beside the store (the store it set aside, or
// its copy not yet in place); empty when there is none.
std::string RestoreMark(const std::string& path)
{
  const std::string folder = FolderOf(path);
  const std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  std::string found;
  if (DIR* dir = opendir(folder.c_str()))
  {
    while (const dirent* entry = readdir(dir))
    {
      const std::string name = entry->d_name;
      if (name.rfind(base + ".before-restore", 0) == 0 || name == base + ".restoring")
        found = found.empty() || name < found ? name : found;
    }
    closedir(dir);
  }
  return found.empty() ? found : folder + "/" + found;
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
    // No store, but what a restore sets aside: the restore was stopped half-way (or the store was
    // deleted since). A new, empty store here would take sign-ups under the names of the kept one's
    // accounts.
    if (path != ":memory:" && access(path.c_str(), F_OK) != 0 && errno == ENOENT)
      if (const std::string mark = RestoreMark(path); !mark.empty())
        throw StoreError("SQLite database " + path + " is missing, but a restore left " + mark +
                         " beside it: refusing to start a new, empty store; run the restore again (--restore FILE), " +
                         "or put the store back (mv " + mark + " " + path + "); to start a new store anyway, move " +
                         "the restore's files out of the folder first");
    // Never creates anything but the file itself; a damaged or foreign file is refused below, untouched.
    int rc = sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    try
    {
      if (rc != SQLITE_OK)
        throw StoreError("SQLite database " + path + ": cannot open (" + sqlite3_errstr(rc) + "): " + Ownership(path));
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
    // Until the store is accepted, closing it leaves the file and its write-ahead log as they were
    // found: a store refused as damaged keeps the newest commits, in its log, for a salvage.
    const bool file = path != ":memory:";
    if (file)
      KeepFilesOnClose(true);
    sqlite3_busy_timeout(m_db, kBusyMilliseconds);
    if (int rc = sqlite3_create_collation_v2(m_db, "C", SQLITE_UTF8, nullptr, CompareBytes, nullptr); rc != SQLITE_OK)
      Fail("cannot define the collation C", rc);
    sqlite3_extended_result_codes(m_db, 1);
    // A file SQLite opened read-only (its mode, its owner, a read-only mount): the service would start
    // and answer every sign-in as down.
    if (sqlite3_db_readonly(m_db, "main") == 1)
      throw StoreError("SQLite database " + path + " cannot be written (" + Ownership(path) +
                       "): refusing to serve from it; the service's user must own it and its folder, mode 0600");
    std::string why;
    if (path != ":memory:" && (m_lock = LockStoreFile(path, LOCK_SH, &why)) < 0)
      throw StoreError("SQLite database " + path + ": " + why);
    // A write-ahead log left by a run that ended without closing the store is replayed into the file
    // now. If the file was replaced since (a backup copied over it), the log's pages are not of this
    // file, and only the whole check (every index against its table) sees it.
    off_t walSize = 0;
    const bool leftLog = path != ":memory:" && FileSize(path + "-wal", &walSize) && walSize > 0;
    // The check reads the file's header first (a file that is no database fails here), before the
    // switch to the write-ahead log, which writes to the header of a file that has none.
    const std::string check = CheckAnswer(m_db, leftLog ? "PRAGMA integrity_check" : "PRAGMA quick_check");
    if (check != "ok")
      throw StoreError("SQLite database " + path + " is damaged (" + check +
                       "): refusing to use it, and left as it was with its log; restore a backup (--restore FILE)");
    if (file)
    {
      auto mode = Run("PRAGMA journal_mode = WAL");
      if (mode.empty() || !mode[0][0] || *mode[0][0] != "wal")
        throw StoreError("SQLite database " + path + ": could not switch to the write-ahead log");
    }
    Run("PRAGMA synchronous = NORMAL");
    Run("PRAGMA foreign_keys = ON");
    if (file)
    {
      KeepFilesOnClose(false);
      m_checkpointer = std::make_unique<Checkpointer>(m_db, path);
    }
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

  // Into a new file only: an earlier backup is never overwritten. The file is a rollback-journal
  // database, whole alone: a reader (sqlite3 -readonly, as an operator looks at a backup) leaves no
  // write-ahead log beside it, and --restore takes it as it is.
  void Backup(const std::string& path) override
  {
    const int made = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (made < 0)
      throw StoreError("backup: cannot make " + path + ": " + strerror(errno) +
                       (errno == EEXIST ? " (an existing file is never overwritten: name a new one)" : ""));
    close(made);
    sqlite3* target = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &target, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK)
    {
      sqlite3_close(target);
      unlink(path.c_str());
      throw StoreError("backup: cannot open " + path);
    }
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", m_db, "main");
    if (!backup)
    {
      std::string why = sqlite3_errmsg(target);
      sqlite3_close(target);
      unlink(path.c_str());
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
    // The pages copied carry the store's mark of a write-ahead log; the backup's own is taken off.
    const std::string mode = rc == SQLITE_DONE ? CheckAnswer(target, "PRAGMA journal_mode = DELETE") : "";
    sqlite3_close(target);
    if (rc != SQLITE_DONE || mode != "delete")
    {
      unlink(path.c_str());
      throw StoreError("backup into " + path + " failed: " +
                       (rc != SQLITE_DONE ? sqlite3_errstr(rc) : "cannot leave the write-ahead log: " + mode));
    }
  }

private:
  // keep: the last close neither copies the write-ahead log into the file nor deletes it.
  void KeepFilesOnClose(bool keep)
  {
    int on = keep ? 1 : 0;
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, on, nullptr);
    sqlite3_file_control(m_db, "main", SQLITE_FCNTL_PERSIST_WAL, &on);
  }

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
void (*g_restoreStepHook)(const char* step) = nullptr;

namespace
{
void RestoreStep(const char* step)
{
  if (g_restoreStepHook)
    g_restoreStepHook(step);
}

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
  const int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0)
  {
    fsync(fd);
    close(fd);
  }
}

bool Exists(const std::string& path)
{
  struct stat st{};
  return lstat(path.c_str(), &st) == 0;
}

// Copies the store's write-ahead log into it and removes the log, so that the file is whole alone.
// False when the log is still there (a file SQLite cannot open or copy into, a damaged one): the log
// then goes with its store.
bool CopyLogIntoStore(const std::string& path)
{
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
  {
    sqlite3_busy_timeout(db, kBusyMilliseconds);
    // A connection opens the log only once it has read the file (before, a checkpoint does nothing);
    // the last close then copies again what the checkpoint left, and deletes the log.
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) == SQLITE_OK)
      sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  }
  sqlite3_close(db);
  return !Exists(path + "-wal");
}

// "<store>.before-restore-<UTC time>", with "-2", "-3"... when a restore in the same second took it:
// a restore never replaces what an earlier one kept. Its log's name matches ("...Z-wal"), so the two
// open together.
std::string KeptName(const std::string& path)
{
  char stamp[32];
  const time_t now = time(nullptr);
  struct tm utc{};
  gmtime_r(&now, &utc);
  strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  const std::string base = path + ".before-restore-" + stamp;
  for (int n = 1;; n++)
  {
    const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
    if (!Exists(name) && !Exists(name + "-wal"))
      return name;
  }
}

// A second name for what is at from: a hard link, so that from stays in place until it is replaced by
// one rename; where the file system has none, a rename (a stop before the copy is in place then leaves
// no store, and the next start refuses with a line).
void KeepAs(const std::string& from, const std::string& to)
{
  if (link(from.c_str(), to.c_str()) != 0 && rename(from.c_str(), to.c_str()) != 0)
    throw StoreError("restore: cannot keep " + from + " as " + to + ": " + strerror(errno));
  SyncFolder(to);
}
}  // namespace

std::string RestoreSqlite(const std::string& backup, const std::string& path)
{
  struct stat from{}, to{};
  if (stat(backup.c_str(), &from) != 0 || !S_ISREG(from.st_mode))
    throw StoreError("restore: " + backup + " is not a file");
  if (stat(path.c_str(), &to) == 0 && from.st_dev == to.st_dev && from.st_ino == to.st_ino)
    throw StoreError("restore: " + backup + " is the store itself");
  // An empty log is what a reader leaves beside a backup made in write-ahead mode: it holds nothing.
  off_t walSize = 0;
  if (FileSize(backup + "-wal", &walSize) && walSize > 0)
    throw StoreError("restore: " + backup + " has a write-ahead log beside it (" + backup +
                     "-wal): it is a store in use or a copy of one, not a backup; make one with --backup");
  // The restored store must be the service's: as root it is given the data folder's owner and group;
  // as anyone else, only the folder's owner may restore (the service could not open another's file).
  const std::string folder = FolderOf(path);
  struct stat owner{};
  if (stat(folder.c_str(), &owner) != 0)
    throw StoreError("restore: cannot read the data folder " + folder + ": " + strerror(errno));
  const bool root = geteuid() == 0;
  if (!root && geteuid() != owner.st_uid)
    throw StoreError("restore: the data folder " + folder + " belongs to " + UserName(owner.st_uid) +
                     ", not to " + UserName(geteuid()) + " who runs this: run --restore as the folder's owner (sudo -u '" +
                     LoginName(owner.st_uid) + "' ...); nothing was changed");
  auto giveToOwner = [&](const std::string& file) {
    if (root && chown(file.c_str(), owner.st_uid, owner.st_gid) != 0)
      throw StoreError("restore: cannot give " + file + " to " + UserName(owner.st_uid) + ": " + strerror(errno));
  };
  // The service is stopped: nothing else holds the store while it is replaced.
  std::string why;
  const int held = LockStoreFile(path, LOCK_EX, &why);
  if (held < 0)
    throw StoreError("restore: the store " + path + ": " + why);
  const std::string copy = path + ".restoring";
  try
  {
    giveToOwner(path + ".lock");
    unlink(copy.c_str());  // a restore that ended half-way
    CopyFile(backup, copy);
    CheckWholeStore(copy, backup);
    giveToOwner(copy);
    RestoreStep("copied");
    // The store it replaces is kept whole, under a name no later restore takes. Its log is copied into
    // it first; a log that cannot be is kept beside it under the matching name. Either way the log
    // leaves the store's name: replayed into the restored file it would write the old store's pages
    // over it.
    std::string kept, keptLog;
    if (Exists(path))
    {
      const bool whole = CopyLogIntoStore(path);
      RestoreStep("old store whole");
      kept = KeptName(path);
      KeepAs(path, kept);
      RestoreStep("old store kept");
      if (!whole)
      {
        keptLog = kept + "-wal";
        KeepAs(path + "-wal", keptLog);
        RestoreStep("old log kept");
      }
    }
    else if (Exists(path + "-wal"))  // a log without its store: kept all the same
    {
      keptLog = KeptName(path) + "-wal";
      KeepAs(path + "-wal", keptLog);
    }
    if (unlink((path + "-wal").c_str()) != 0 && errno != ENOENT)
      throw StoreError("restore: cannot remove the old write-ahead log " + path + "-wal: " + strerror(errno));
    unlink((path + "-shm").c_str());
    RestoreStep("in place");
    if (rename(copy.c_str(), path.c_str()) != 0)
      throw StoreError("restore: cannot put the copy in place as " + path + ": " + strerror(errno));
    SyncFolder(path);
    close(held);
    return "restored " + backup + " into " + path +
           (kept.empty() ? std::string() : "; the store it replaced is kept as " + kept) +
           (keptLog.empty() ? std::string() : "; its write-ahead log as " + keptLog + " (open them together)");
  }
  catch (...)
  {
    unlink(copy.c_str());
    close(held);
    throw;
  }
}
