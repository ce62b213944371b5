// The file object, the path layer, whole-file helpers and the atomic save.
#include "EngFile.h"
#include "EngMemory.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <climits>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
class FileTest : public testing::Test
{
protected:
  void SetUp() override
  {
    dir = TestMakeTempDir("files");
    TestClearLog();
  }
  std::string Path(const char* name) const { return dir + "/" + name; }
  std::string dir;
};

// Runs body in a child process whose files may not grow past bytes, so a write past the limit fails
// as on a full disk without touching this process's own limits. Answers 1 when body answered true
// and the log holds expectLine, 0 when it answered false and the log holds expectLine, -1 otherwise.
int InChildWithSizeLimit(rlim_t bytes, const char* expectLine, const std::function<bool()>& body)
{
  pid_t pid = fork();
  if (pid == 0)
  {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
    TestClearLog();
    bool result = body();
    _exit(TestLogContains(expectLine) ? (result ? 1 : 0) : 2);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status) == 2 ? -1 : WEXITSTATUS(status);
}
}  // namespace

TEST_F(FileTest, ReadsAndWritesExactly)
{
  TestWriteFile(Path("four.bin"), "abcd");
  EngFile f;
  ASSERT_TRUE(f.OpenForReading(Path("four.bin").c_str(), 0, 1));
  EXPECT_EQ(f.GetSize(), 4u);
  char buf[10];
  EXPECT_FALSE(f.Read(buf, 10, 1));
  EXPECT_TRUE(TestLogContains("Problem reading from file [ read 4 not 10 ]"));
  TestClearLog();
  EXPECT_FALSE(f.Read(buf, 1, 0));  // at the end, without report: no line
  EXPECT_EQ(TestLogLines().size(), 0u);
  EXPECT_FALSE(f.Write("x", 1));
  EXPECT_TRUE(TestLogContains("File is not open for writing"));
  EXPECT_TRUE(f.Rewind());
  EXPECT_TRUE(f.Read(buf, 4, 1));
  f.Close();
  f.Close();

  EngFile w;
  ASSERT_TRUE(w.CreateForWriting(Path("text.txt").c_str(), 1));
  EXPECT_TRUE(w.Write("line one\nline two\n", 18));
  EXPECT_TRUE(w.Printf("%s", ""));
  EXPECT_TRUE(w.Printf("%d-%s", 7, "x"));
  w.Close();
  EXPECT_EQ(TestReadFile(Path("text.txt")), "line one\nline two\n7-x");

  EngFile a;
  ASSERT_TRUE(a.OpenForAppending(Path("text.txt").c_str(), 1));
  EXPECT_TRUE(a.Write("!", 1));
  a.Close();
  EXPECT_EQ(TestReadFile(Path("text.txt")), "line one\nline two\n7-x!");

  EngFile lines(Path("text.txt").c_str(), 0, 1);
  char line[32];
  ASSERT_TRUE(lines.ReadLine(line, sizeof(line)));
  EXPECT_STREQ(line, "line one\n");
}

TEST_F(FileTest, PathLayerTakesBackslashesAndAnyCase)
{
  fs::create_directories(Path("Data/Main"));
  TestWriteFile(Path("Data/Main/Table.X"), "mesh");
  std::string windowsStyle = dir + "\\data\\MAIN\\table.x";
  EXPECT_EQ(EngFileNativePath(windowsStyle.c_str()), Path("Data/Main/Table.X"));
  EXPECT_TRUE(EngFileExists(windowsStyle.c_str(), 0));
  EXPECT_EQ(EngFileGetFileSize(windowsStyle.c_str(), 0), 4u);
  EXPECT_TRUE(EngFileDirectoryExists((dir + "\\DATA").c_str()));

  // A new file in an existing folder of another case lands in that folder.
  EXPECT_TRUE(EngFileOpenWriteAndClose((dir + "\\data\\main\\new.dat").c_str(), 0, "n", 1));
  EXPECT_EQ(TestReadFile(Path("Data/Main/new.dat")), "n");

  // Narrow (Windows-1252) names are UTF-8 on disk.
  EXPECT_TRUE(EngFileOpenWriteAndClose(Path("Zo\xe9.usr").c_str(), 0, "z", 1));
  EXPECT_TRUE(fs::exists(fs::path(Path("Zo\xc3\xa9.usr"))));
  EXPECT_TRUE(EngFileExists(Path("ZO\xe9.usr").c_str(), 0));

  struct Name
  {
    const char* name;
    bool safe;
  } names[] = {{"Bob", true}, {"Zo\xe9 2", true}, {"..", false}, {".", false}, {"a/b", false},
               {"a\\b", false}, {"", false}, {"c:x", false}, {"tab\t", false}};
  for (const Name& n : names)
    EXPECT_EQ(EngFileIsNameSafe(n.name), n.safe) << n.name;
}

TEST_F(FileTest, ExistenceDirectoriesAndDeletion)
{
  // Something is there: a folder exists, but it is no file that reads.
  EXPECT_TRUE(EngFileExists(dir.c_str(), 1));
  EXPECT_EQ(EngFileGetState(dir.c_str()), ENG_FILE_UNREADABLE);
  EXPECT_FALSE(EngFileExists(Path("none").c_str(), 1));
  EXPECT_EQ(EngFileGetState(Path("none").c_str()), ENG_FILE_MISSING);
  EXPECT_EQ(EngFileGetState(Path("none/deeper").c_str()), ENG_FILE_MISSING);
  EXPECT_TRUE(TestLogContains("File not found"));
  EXPECT_TRUE(EngFileDirectoryExists(dir.c_str()));

  std::string sub = Path("sub");
  EXPECT_TRUE(EngFileCreateDirectory(sub.c_str(), 1));
  TestClearLog();
  EXPECT_FALSE(EngFileCreateDirectory(sub.c_str(), 0));
  EXPECT_EQ(TestLogLines().size(), 0u);
  EXPECT_FALSE(EngFileCreateDirectory(sub.c_str(), 1));
  EXPECT_TRUE(TestLogContains("Failed to create directory"));

  TestWriteFile(Path("sub/f"), "x");
  EXPECT_FALSE(EngFileDeleteDirectory(sub.c_str()));  // not empty
  EXPECT_TRUE(EngFileDeleteIfExists(Path("sub/f").c_str(), 1));
  EXPECT_TRUE(EngFileDeleteIfExists(Path("sub/f").c_str(), 1));
  EXPECT_FALSE(EngFileDelete(Path("sub/f").c_str(), 1));
  EXPECT_TRUE(TestLogContains("Deletion failed."));
  EXPECT_TRUE(EngFileDeleteDirectory(sub.c_str()));
  EXPECT_FALSE(EngFileDirectoryExists(sub.c_str()));
}

TEST_F(FileTest, CopyAndMove)
{
  TestWriteFile(Path("a"), "alpha");
  EXPECT_FALSE(EngFileCopyFile(Path("a").c_str(), Path("a").c_str(), 0));
  EXPECT_TRUE(TestLogContains("Files are the same"));
  EXPECT_TRUE(EngFileCopyFile(Path("a").c_str(), Path("b").c_str(), 1));
  EXPECT_FALSE(EngFileCopyFile(Path("a").c_str(), Path("b").c_str(), 1));
  EXPECT_TRUE(TestLogContains("exists"));
  TestWriteFile(Path("c"), "old target text");
  EXPECT_TRUE(EngFileCopyFile(Path("a").c_str(), Path("c").c_str(), 0));
  EXPECT_EQ(TestReadFile(Path("c")), "alpha");
  EXPECT_FALSE(EngFileCopyFile(Path("none").c_str(), Path("d").c_str(), 0));
  EXPECT_TRUE(TestLogContains("does not exist"));

  EXPECT_FALSE(EngFileMoveFile(Path("a").c_str(), Path("b").c_str()));  // target exists
  EXPECT_TRUE(EngFileMoveFile(Path("a").c_str(), Path("moved").c_str()));
  EXPECT_FALSE(fs::exists(Path("a")));
  EXPECT_EQ(TestReadFile(Path("moved")), "alpha");
}

TEST_F(FileTest, WholeFiles)
{
  TestWriteFile(Path("five"), "12345");
  char buf[8] = {};
  EXPECT_TRUE(EngFileOpenReadAndClose(Path("five").c_str(), 0, buf, 5));
  EXPECT_EQ(std::string(buf, 5), "12345");
  char untouched[4] = {'x', 'x', 'x', 'x'};
  EXPECT_FALSE(EngFileOpenReadAndClose(Path("five").c_str(), 0, untouched, 4));
  EXPECT_TRUE(TestLogContains("Invalid file size in"));
  EXPECT_EQ(untouched[0], 'x');

  unsigned size = 0;
  char* block = (char*)EngFileReadFileContentsToMemory(Path("five").c_str(), 0, 3, &size);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(memcmp(block, "12345\0\0\0\0", 9), 0);
  EngFree(block, 0, nullptr);
  TestWriteFile(Path("empty"), "");
  EXPECT_EQ(EngFileReadFileContentsToMemory(Path("empty").c_str(), 0, 0, &size), nullptr);
  // The refusals name the file (a replay chosen from a list is one of many).
  EXPECT_TRUE(TestLogContains(("File is empty <" + Path("empty") + ">").c_str()));
  EXPECT_EQ(EngFileReadFileContentsToMemory(Path("missing").c_str(), 0, 0, &size), nullptr);
  EXPECT_TRUE(TestLogContains(("File does not exist <" + Path("missing") + ">").c_str()));
  EXPECT_EQ(size, 0u);

  // Sparse files at the 32-bit edge: the size sum must not wrap to a small block, and a file past
  // the limit is refused rather than taken as its low 32 bits.
  const std::pair<const char*, off_t> huge[] = {{"edge", off_t(UINT_MAX) - 2}, {"over", off_t(UINT_MAX) + 6}};
  for (const auto& [name, length] : huge)
  {
    SCOPED_TRACE(name);
    TestClearLog();
    ASSERT_EQ(truncate((TestWriteFile(Path(name), ""), Path(name)).c_str(), length), 0);
    EXPECT_EQ(EngFileReadFileContentsToMemory(Path(name).c_str(), 0, 8, &size), nullptr);
    EXPECT_TRUE(TestLogContains("File too large"));
  }
}

TEST_F(FileTest, AtomicSaveReplacesWholeOrNotAtAll)
{
  const std::string profile = Path("Player.usr");
  const std::string oldBytes(3000, 'o');
  TestWriteFile(profile, oldBytes);

  EXPECT_TRUE(EngFileSaveAtomically(profile.c_str(), "new", 3));
  EXPECT_EQ(TestReadFile(profile), "new");
  TestWriteFile(profile, oldBytes);

  // A save that runs out of room fails and leaves the old file whole, in binary and in text mode,
  // through the whole-file helpers and through a streaming save.
  std::string big(100000, 'n');
  const std::function<bool()> saves[] = {
    [&] { return EngFileSaveAtomically(profile.c_str(), big.data(), unsigned(big.size())); },
    [&] { return EngFileOpenWriteAndClose(profile.c_str(), 0, big.data(), unsigned(big.size())); },
    [&] { return EngFileOpenWriteAndClose(profile.c_str(), 1, big.data(), unsigned(big.size())); },
    [&] {
      EngFile f;
      if (!f.OpenForSaving(profile.c_str(), 1))
        return false;
      f.Write(big.data(), unsigned(big.size()));
      return f.FinishSaving();
    },
  };
  for (size_t i = 0; i < std::size(saves); i++)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(InChildWithSizeLimit(4096, "Could not write to file", saves[i]), 0);
    EXPECT_EQ(TestReadFile(profile), oldBytes);
  }

  // A streaming save that ends without FinishSaving (an early return) changes nothing either.
  {
    EngFile f;
    ASSERT_TRUE(f.OpenForSaving(profile.c_str(), 0));
    EXPECT_TRUE(f.Write("half", 4));
  }
  EXPECT_EQ(TestReadFile(profile), oldBytes);

  EngFile f;
  ASSERT_TRUE(f.OpenForSaving(profile.c_str(), 0));
  EXPECT_TRUE(f.Printf("%s", "complete"));
  EXPECT_TRUE(f.FinishSaving());
  EXPECT_EQ(TestReadFile(profile), "complete");

  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir))
    entries += e.path().filename() != "Player.usr";
  EXPECT_EQ(entries, 0);

  // A folder where the file should go is refused.
  fs::create_directories(Path("folder"));
  EXPECT_FALSE(EngFileSaveAtomically(Path("folder").c_str(), "x", 1));
}

namespace
{
std::vector<std::string> g_failedSaves;
void NoteFailedSave(const char* path) { g_failedSaves.push_back(path); }

unsigned ModeOf(const std::string& path) { return unsigned(fs::status(path).permissions()) & 0777; }
}  // namespace

// A save sets its mode (private files for the player only), never copying an old file's, and a file
// that is there but cannot be read is never saved over: the failure is reported to the game instead.
TEST_F(FileTest, SavesSetTheirModeAndNeverGoOverWhatCannotBeRead)
{
  const std::string shared = Path("Settings.dat"), secret = Path("Ann.usr");
  TestWriteFile(shared, "old");
  fs::permissions(shared, fs::perms(0666));
  ASSERT_TRUE(EngFileSaveAtomically(shared.c_str(), "new", 3));
  EXPECT_EQ(ModeOf(shared), 0644u);
  ASSERT_TRUE(EngFileSaveAtomically(secret.c_str(), "me", 2, ENG_FILE_MODE_PRIVATE));
  EXPECT_EQ(ModeOf(secret), 0600u);
  ASSERT_TRUE(EngFileCopyFile(secret.c_str(), (secret + ".bak").c_str(), 0));
  EXPECT_EQ(ModeOf(secret + ".bak"), 0600u);

  g_failedSaves.clear();
  EngFileSetSaveFailedHandler(NoteFailedSave);
  // A folder in the way, for everyone.
  fs::create_directories(Path("League.dat"));
  EXPECT_FALSE(EngFileSaveAtomically(Path("League.dat").c_str(), "x", 1));
  EXPECT_TRUE(TestLogContains("a folder is in the way"));
  // A file without read permission, for a user that is not root (a child that becomes "nobody").
  const std::string locked = Path("Tournament.dat");
  TestWriteFile(locked, "precious");
  fs::permissions(locked, fs::perms(0));
  fs::permissions(dir, fs::perms(0777));
  pid_t pid = fork();
  if (pid == 0)
  {
    if (geteuid() == 0 && setresuid(65534, 65534, 65534) != 0)
      _exit(3);
    const bool unreadable = EngFileGetState(locked.c_str()) == ENG_FILE_UNREADABLE && EngFileExists(locked.c_str(), 0);
    const bool refused = !EngFileSaveAtomically(locked.c_str(), "lost", 4);
    _exit(unreadable && refused && g_failedSaves.size() == 2 ? 0 : 4);
  }
  int status = -1;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  fs::permissions(locked, fs::perms(0600));
  EXPECT_EQ(TestReadFile(locked), "precious");

  // A full disk is reported too (in a child, as above).
  const std::string big(100000, 'n');
  EXPECT_EQ(InChildWithSizeLimit(4096, "Could not write to file", [&] {
              return EngFileSaveAtomically(shared.c_str(), big.data(), unsigned(big.size())) || g_failedSaves.size() != 2;
            }),
            0);
  EngFileSetSaveFailedHandler(nullptr);
  ASSERT_EQ(g_failedSaves.size(), 1u);
  EXPECT_EQ(g_failedSaves[0], Path("League.dat"));
}

// A damaged file goes aside under a name of its own; an older one set aside is never replaced.
TEST_F(FileTest, DamagedFilesAreSetAsideWithoutReplacingEarlierOnes)
{
  const std::string file = Path("Scores.sco");
  for (const char* bytes : {"first", "second"})
  {
    TestWriteFile(file, bytes);
    EXPECT_TRUE(EngFileSetAside(file.c_str(), "Bad size"));
  }
  EXPECT_EQ(TestReadFile(file + ".bad"), "first");
  EXPECT_EQ(TestReadFile(file + ".bad2"), "second");
  EXPECT_TRUE(TestLogContains(("Bad size: <" + file + "> set aside as <" + file + ".bad2>").c_str()));
  EXPECT_FALSE(EngFileSetAside(file.c_str(), "Gone"));
  EXPECT_TRUE(TestLogContains("could not be set aside"));
}

// Temporaries of saves killed before their rename go at the next start, in the folder and the ones
// below it; those of a program that still runs stay.
TEST_F(FileTest, LeftoverTemporariesOfDeadProgramsAreRemoved)
{
  fs::create_directories(Path("Users"));
  pid_t dead = fork();
  if (dead == 0)
    _exit(0);
  waitpid(dead, nullptr, 0);
  const std::string gone[] = {Path("Settings.dat.tmp") + std::to_string(dead) + "_3",
                              Path("Users/Ann.usr.tmp") + std::to_string(dead) + "_0"};
  const std::string kept[] = {Path("Config.dat.tmp1_2"), Path("Users/Ann.usr"), Path("Users/Ann.tmp.usr"),
                              Path("Notes.tmp12x_1")};
  for (const std::string& f : gone)
    TestWriteFile(f, "half");
  for (const std::string& f : kept)
    TestWriteFile(f, "keep");
  EXPECT_EQ(EngFileRemoveLeftoverTemporaries(dir.c_str()), 2);
  for (const std::string& f : gone)
    EXPECT_FALSE(fs::exists(f)) << f;
  for (const std::string& f : kept)
    EXPECT_TRUE(fs::exists(f)) << f;
}
