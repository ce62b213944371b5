// WebStoreRestoreTest.cpp - the SQLite store's restore and backup under kills: a restore never loses the
// store it replaces (two in a row, each after a kill -9 of a writing process), a restore stopped between
// any two of its steps leaves a whole store or a refusal with a line, never an empty new store; a store
// refused as damaged is left byte for byte with its log; a backup an operator looked at read-only
// restores, and is never overwritten.
#include "TestSupport.h"
#include "WebStore.h"
#include "WebStoreSql.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
bool FileThere(const std::string& path)
{
  struct stat st{};
  return lstat(path.c_str(), &st) == 0;
}

std::string WholeCheck(const std::string& path)
{
  sqlite3* db = nullptr;
  std::string answer = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* out, int, char** values, char**) {
          *static_cast<std::string*>(out) = values[0] ? values[0] : "?";
          return 1;  // the first line is enough
        },
        &answer, nullptr);
  sqlite3_close(db);
  return answer;
}

void AddPaddedAccount(WebStore& store, const std::string& name)
{
  StoredAccount a;
  a.name = name;
  a.passwordHash = std::string(200, 'h');  // a few accounts to a page
  ASSERT_EQ(store.CreateAccount(&a), CreateResult::Created) << name;
}

// A service's writes killed mid-storm: a child process creates accounts named prefix0, prefix1...
// and tells each one on a pipe once its commit returned; it is killed (-9) after at least `after` of
// them. The names told, every one acknowledged.
std::set<std::string> KilledMidStorm(const std::string& folder, const std::string& prefix, int after)
{
  int pipeFds[2];
  if (pipe(pipeFds) != 0)
    return {};
  const pid_t child = fork();
  if (child == 0)
  {
    close(pipeFds[0]);
    try
    {
      auto store = OpenWebStore("sqlite", folder);
      for (int i = 0;; i++)
      {
        StoredAccount a;
        a.name = prefix + std::to_string(i);
        a.passwordHash = std::string(200, 'h');
        if (store->CreateAccount(&a) != CreateResult::Created)
          _exit(2);
        const std::string told = a.name + "\n";
        if (write(pipeFds[1], told.data(), told.size()) != ssize_t(told.size()))
          _exit(3);
      }
    }
    catch (...)
    {
      _exit(4);
    }
  }
  close(pipeFds[1]);
  std::set<std::string> acknowledged;
  std::string pending;
  char buffer[4096];
  ssize_t n = 0;
  bool killed = false;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
  {
    pending.append(buffer, size_t(n));
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
      acknowledged.insert(pending.substr(0, end));
    if (!killed && int(acknowledged.size()) >= after)
    {
      kill(child, SIGKILL);
      killed = true;  // what is already in the pipe was acknowledged too: read on to its end
    }
  }
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended by itself: " << status;
  return acknowledged;
}

// The name the restore's line gives to the store it set aside.
std::string KeptStore(const std::string& said)
{
  const std::string marker = "the store it replaced is kept as ";
  const size_t at = said.find(marker);
  if (at == std::string::npos)
    return "";
  const size_t from = at + marker.size();
  return said.substr(from, said.find(';', from) - from);
}

// How many of the names a copy of the file lacks, opened alone (no log beside it, a folder of its own).
int MissingAlone(const std::string& path, const std::set<std::string>& names)
{
  const std::string alone = TestMakeTempDir("WebStoreRestoreAlone");
  TestWriteFile(alone + "/web.sqlite", TestReadFile(path));
  auto store = OpenWebStore("sqlite", alone);
  int missing = 0;
  for (const std::string& name : names)
    missing += store->FindByName(name) ? 0 : 1;
  return missing;
}
}  // namespace

// The operator's road after crashes: kill -9 mid-storm, restore a backup, serve, kill again, restore
// again. Each restore keeps the store it replaced under a name of its own, with the commits that were
// only in its log copied into it: both kept stores open alone, whole, with every acknowledged account.
TEST(WebStoreRestore, TwoRestoresInARowAfterKillsMidStormKeepEveryAcknowledgedAccount)
{
  const std::string folder = TestMakeTempDir("WebStoreRestoreTwice");
  const std::string path = folder + "/web.sqlite", backup = folder + "/backup.sqlite";
  {
    auto store = OpenWebStore("sqlite", folder);
    for (int i = 0; i < 30; i++)
      AddPaddedAccount(*store, "Before" + std::to_string(i));
    store->Backup(backup);
  }
  std::vector<std::pair<std::string, std::set<std::string>>> kept;
  for (const char* round : {"First", "Second"})
  {
    SCOPED_TRACE(round);
    const std::set<std::string> acknowledged = KilledMidStorm(folder, round, 300);
    ASSERT_GE(acknowledged.size(), 300u);
    ASSERT_TRUE(FileThere(path + "-wal"));  // the killed writer's log, with its newest commits
    const std::string said = RestoreWebStore("sqlite", folder, backup);
    const std::string keptAs = KeptStore(said);
    ASSERT_NE(keptAs, "") << said;
    EXPECT_EQ(keptAs.rfind(path + ".before-restore-", 0), 0u) << said;
    for (const auto& [earlier, names] : kept)
      EXPECT_NE(keptAs, earlier);
    kept.emplace_back(keptAs, acknowledged);
    // The restored store is the backup's, whole.
    EXPECT_EQ(WholeCheck(path), "ok");
    auto store = OpenWebStore("sqlite", folder);
    EXPECT_TRUE(store->FindByName("Before29"));
    EXPECT_FALSE(store->FindByName(*acknowledged.begin()));
  }
  for (const auto& [keptAs, names] : kept)
  {
    SCOPED_TRACE(keptAs);
    EXPECT_FALSE(FileThere(keptAs + "-wal"));
    EXPECT_EQ(WholeCheck(keptAs), "ok");
    EXPECT_EQ(MissingAlone(keptAs, names), 0) << "of " << names.size() << " acknowledged accounts";
  }
}

// A restore stopped between two of its steps (as a kill would: the hook ends the process there): the
// next start serves the old store, whole with every acknowledged account, or the restored one, or
// refuses with a line; never a new, empty store. A restore run after it ends the job.
TEST(WebStoreRestore, ARestoreStoppedAtAnyStepLeavesAWholeStoreOrARefusal)
{
  for (const char* step : {"copied", "old store whole", "old store kept", "in place"})
  {
    SCOPED_TRACE(step);
    const std::string folder = TestMakeTempDir("WebStoreRestoreStopped");
    const std::string path = folder + "/web.sqlite", backup = folder + "/backup.sqlite";
    {
      auto store = OpenWebStore("sqlite", folder);
      AddPaddedAccount(*store, "InBackup");
      store->Backup(backup);
    }
    const std::set<std::string> acknowledged = KilledMidStorm(folder, "Later", 100);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
      static const char* stopAt;
      stopAt = step;
      g_restoreStepHook = [](const char* at) {
        if (std::strcmp(at, stopAt) == 0)
          raise(SIGKILL);
      };
      try
      {
        RestoreWebStore("sqlite", folder, backup);
      }
      catch (...)
      {
      }
      _exit(0);  // the step was never reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the restore never reached the step";

    try
    {
      auto store = OpenWebStore("sqlite", folder);
      EXPECT_TRUE(store->FindByName("InBackup")) << "a new, empty store";
      if (store->FindByName(*acknowledged.begin()))
      {
        for (const std::string& name : acknowledged)
          EXPECT_TRUE(store->FindByName(name)) << name;
      }
    }
    catch (const StoreError& e)
    {
      EXPECT_NE(std::string(e.what()).find("run the restore again"), std::string::npos) << e.what();
    }
    RestoreWebStore("sqlite", folder, backup);
    auto store = OpenWebStore("sqlite", folder);
    EXPECT_TRUE(store->FindByName("InBackup"));
    EXPECT_FALSE(store->FindByName(*acknowledged.begin()));
    // Whichever kept name holds the old store, it is whole alone with every acknowledged account.
    int keptWhole = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
      const std::string name = entry.path().string();
      if (name.rfind(path + ".before-restore-", 0) == 0 && !name.ends_with("-wal") && WholeCheck(name) == "ok")
        keptWhole += MissingAlone(name, acknowledged) == 0 ? 1 : 0;
    }
    EXPECT_GE(keptWhole, 1) << "no kept store has every acknowledged account";
  }
}

// Where a restore set the store aside and never put the copy in place (a file system without hard
// links renames): the start refuses to make a new store, and says what to do.
TEST(WebStoreRestore, AStartWhereARestoreLeftItsMarksRefusesANewStore)
{
  const std::string folder = TestMakeTempDir("WebStoreRestoreMarks");
  const std::string path = folder + "/web.sqlite";
  {
    auto store = OpenWebStore("sqlite", folder);
    AddPaddedAccount(*store, "Kept");
  }
  const std::string kept = path + ".before-restore-20261218T020000Z";
  ASSERT_EQ(rename(path.c_str(), kept.c_str()), 0);
  try
  {
    OpenWebStore("sqlite", folder);
    ADD_FAILURE() << "made a new, empty store beside a restore's marks";
  }
  catch (const StoreError& e)
  {
    EXPECT_NE(std::string(e.what()).find("mv " + kept + " " + path), std::string::npos) << e.what();
  }
  EXPECT_FALSE(FileThere(path));
}

// A store refused at start as damaged keeps its file and its write-ahead log byte for byte: the log's
// commits are the newest, and a salvage needs them as they were.
TEST(WebStoreRestore, ARefusedDamagedStoreAndItsLogAreLeftAsFound)
{
  const std::string folder = TestMakeTempDir("WebStoreRefusedDamaged");
  const std::string path = folder + "/web.sqlite";
  {
    auto store = OpenWebStore("sqlite", folder);
    for (int i = 0; i < 200; i++)
      AddPaddedAccount(*store, "Old" + std::to_string(i));
  }
  KilledMidStorm(folder, "New", 100);
  ASSERT_TRUE(FileThere(path + "-wal"));
  // Damage every page but the first (the schema) in the file itself.
  std::string file = TestReadFile(path);
  for (size_t page = 4096; page + 4096 <= file.size(); page += 4096)
    for (size_t i = 200; i < 1200; i++)
      file[page + i] = char(i * 7);
  TestWriteFile(path, file);
  const std::string log = TestReadFile(path + "-wal");
  try
  {
    OpenWebStore("sqlite", folder);
    ADD_FAILURE() << "served a damaged store";
  }
  catch (const StoreError& e)
  {
    EXPECT_NE(std::string(e.what()).find("is damaged"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(TestReadFile(path) == file) << "the refused store was changed";
  ASSERT_TRUE(FileThere(path + "-wal")) << "the refused store's log was removed";
  EXPECT_TRUE(TestReadFile(path + "-wal") == log) << "the refused store's log was changed";
}

// A backup is one file: looked at read-only (as an operator checks one) it stays alone and restores;
// a backup made before backups left the log (an empty log beside it) restores too; a second backup
// into the same name is refused, the first untouched.
TEST(WebStoreRestore, ABackupLookedAtReadOnlyRestoresAndIsNeverOverwritten)
{
  const std::string folder = TestMakeTempDir("WebStoreBackupReadOnly");
  const std::string backup = folder + "/backup.sqlite";
  {
    auto store = OpenWebStore("sqlite", folder);
    AddPaddedAccount(*store, "Bob");
    store->Backup(backup);
    AddPaddedAccount(*store, "Later");
    const std::string first = TestReadFile(backup);
    try
    {
      store->Backup(backup);
      ADD_FAILURE() << "overwrote a backup";
    }
    catch (const StoreError& e)
    {
      EXPECT_NE(std::string(e.what()).find("never overwritten"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(TestReadFile(backup) == first);
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(backup.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  EXPECT_FALSE(FileThere(backup + "-wal"));
  EXPECT_FALSE(FileThere(backup + "-shm"));

  TestWriteFile(backup + "-wal", "");
  RestoreWebStore("sqlite", folder, backup);
  auto store = OpenWebStore("sqlite", folder);
  EXPECT_TRUE(store->FindByName("Bob"));
  EXPECT_FALSE(store->FindByName("Later"));
}
