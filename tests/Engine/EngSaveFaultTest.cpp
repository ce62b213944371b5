// Saves interrupted at each step: a failing write, flush, fsync, close or rename (and a write that
// comes up short, as on a full disk) must leave the previous file whole and readable, report the
// failure, and leave no temporary behind. The C library calls are interposed here: this program's own
// definitions take the place of the library's, pass every call through, and fail one chosen call.
#include "EngEncryption.h"
#include "EngFile.h"
#include "EngTextFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
enum class Fault
{
  None,
  WriteNothing,  // fwrite accepts no byte
  WriteShort,    // fwrite accepts half the bytes (the disk filled up during the write)
  Flush,         // fflush fails: the buffered tail never reached the disk
  Fsync,         // fsync fails
  Close,         // fclose reports a failure after closing
  Rename,        // the rename over the old file fails
};

// Only calls on the stream or path under test fail: the log and the test framework write on.
Fault g_fault = Fault::None;
FILE* g_faultStream = nullptr;   // the stream of the save under test, once seen
std::string g_faultFolder;       // the folder of the save under test
int g_faultsFired = 0;

template <class F>
F Next(const char* name)
{
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool InFaultFolder(const char* path)
{
  return !g_faultFolder.empty() && path && std::string(path).starts_with(g_faultFolder);
}

// The save's stream is the one whose descriptor names a file in the folder under test.
bool IsFaultStream(FILE* stream)
{
  if (g_fault == Fault::None || !stream || g_faultFolder.empty())
    return false;
  if (stream == g_faultStream)
    return true;
  char link[64], target[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fileno(stream));
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0)
    return false;
  target[n] = 0;
  if (!InFaultFolder(target))
    return false;
  g_faultStream = stream;
  return true;
}
}  // namespace

extern "C" size_t fwrite(const void* data, size_t size, size_t count, FILE* stream)
{
  static auto real = Next<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite");
  if (size != 0 && IsFaultStream(stream))
  {
    if (g_fault == Fault::WriteNothing)
    {
      ++g_faultsFired;
      errno = ENOSPC;
      return 0;
    }
    if (g_fault == Fault::WriteShort && count * size > 1)
    {
      ++g_faultsFired;
      size_t wrote = real(data, 1, count * size / 2, stream);
      errno = ENOSPC;
      return wrote / size;
    }
  }
  return real(data, size, count, stream);
}

extern "C" int fflush(FILE* stream)
{
  static auto real = Next<int (*)(FILE*)>("fflush");
  if (g_fault == Fault::Flush && IsFaultStream(stream))
  {
    ++g_faultsFired;
    errno = ENOSPC;
    return EOF;
  }
  return real(stream);
}

extern "C" int fsync(int fd)
{
  static auto real = Next<int (*)(int)>("fsync");
  if (g_fault == Fault::Fsync && g_faultStream && fd == fileno(g_faultStream))
  {
    ++g_faultsFired;
    errno = EIO;
    return -1;
  }
  return real(fd);
}

extern "C" int fclose(FILE* stream)
{
  static auto real = Next<int (*)(FILE*)>("fclose");
  const bool fail = g_fault == Fault::Close && IsFaultStream(stream);
  if (stream == g_faultStream)
    g_faultStream = nullptr;
  int result = real(stream);
  if (fail)
  {
    ++g_faultsFired;
    errno = EIO;
    return EOF;
  }
  return result;
}

extern "C" int rename(const char* from, const char* to)
{
  static auto real = Next<int (*)(const char*, const char*)>("rename");
  if (g_fault == Fault::Rename && InFaultFolder(to))
  {
    ++g_faultsFired;
    errno = EIO;
    return -1;
  }
  return real(from, to);
}

namespace
{
struct SaveCase
{
  const char* name;
  Fault fault;
};

const SaveCase kFaults[] = {
    {"write accepts nothing", Fault::WriteNothing}, {"short write (disk full)", Fault::WriteShort},
    {"flush fails", Fault::Flush},                  {"fsync fails", Fault::Fsync},
    {"close fails", Fault::Close},                  {"rename fails", Fault::Rename},
};

// The ways the engine saves a whole file; each answers whether it reported success.
struct Saver
{
  const char* name;
  std::function<bool(const std::string& path, const std::string& bytes)> save;
};

const Saver kSavers[] = {
    {"EngFileSaveAtomically",
     [](const std::string& path, const std::string& bytes)
     { return EngFileSaveAtomically(path.c_str(), bytes.data(), unsigned(bytes.size())); }},
    {"OpenForSaving + Write + FinishSaving",
     [](const std::string& path, const std::string& bytes)
     {
       EngFile file;
       if (!file.OpenForSaving(path.c_str(), 0))
         return false;
       // In two pieces, as the game's savers write records one after another.
       const unsigned half = unsigned(bytes.size() / 2);
       bool ok = file.Write(bytes.data(), half);
       ok = file.Write(bytes.data() + half, unsigned(bytes.size() - half)) && ok;
       return file.FinishSaving() && ok;
     }},
    {"EngFileOpenWriteAndClose",
     [](const std::string& path, const std::string& bytes)
     { return EngFileOpenWriteAndClose(path.c_str(), 0, bytes.data(), unsigned(bytes.size())); }},
    {"EngEncryptionEncryptAndWriteToFile",
     [](const std::string& path, const std::string& bytes)
     { return EngEncryptionEncryptAndWriteToFile(path.c_str(), bytes.data(), int(bytes.size())) != 0; }},
};

class SaveFaultTest : public testing::Test
{
protected:
  void SetUp() override
  {
    dir = TestMakeTempDir("savefault");
    TestClearLog();
  }
  void TearDown() override
  {
    g_fault = Fault::None;
    g_faultFolder.clear();
    g_faultStream = nullptr;
  }
  std::vector<std::string> Entries() const
  {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
      names.push_back(e.path().filename().string());
    return names;
  }
  std::string dir;
};

TEST_F(SaveFaultTest, EveryFailedStepKeepsTheOldFileAndReportsFailure)
{
  ASSERT_TRUE(EngEncryptionInit("fault injection"));
  // Large enough that the stream's buffer fills and writes reach the disk before the flush.
  std::string newBytes(200000, 'n');
  for (size_t i = 0; i < newBytes.size(); i += 97)
    newBytes[i] = char('a' + i % 26);
  const std::string oldBytes = "the player's previous file\n";

  for (const Saver& saver : kSavers)
    for (const SaveCase& c : kFaults)
    {
      SCOPED_TRACE(std::string(saver.name) + ": " + c.name);
      const std::string path = dir + "/Kept.dat";
      TestWriteFile(path, oldBytes);
      TestClearLog();
      g_faultsFired = 0;
      g_faultStream = nullptr;
      g_faultFolder = dir + "/";
      g_fault = c.fault;
      const bool reported = saver.save(path, newBytes);
      g_fault = Fault::None;
      g_faultFolder.clear();

      EXPECT_GT(g_faultsFired, 0) << "the fault was never reached";
      EXPECT_FALSE(reported) << "a failed save reported success";
      EXPECT_EQ(TestReadFile(path), oldBytes) << "the old file was touched";
      EXPECT_EQ(Entries(), std::vector<std::string>{"Kept.dat"}) << "a temporary was left behind";
      EXPECT_FALSE(TestLogLines().empty()) << "the failure left no log line";
    }

  // The same savers without a fault replace the file, so the failures above are the faults' doing.
  for (const Saver& saver : kSavers)
  {
    SCOPED_TRACE(saver.name);
    const std::string path = dir + "/Kept.dat";
    TestWriteFile(path, oldBytes);
    ASSERT_TRUE(saver.save(path, newBytes));
    EXPECT_NE(TestReadFile(path), oldBytes);
    EXPECT_EQ(Entries(), std::vector<std::string>{"Kept.dat"});
  }
}

// A text file written in mode 2 goes through the same save: a failure at the end keeps the old one.
TEST_F(SaveFaultTest, TextFileWriteKeepsOldFileWhenTheRenameFails)
{
  const std::string path = dir + "/Notes.txt";
  TestWriteFile(path, "old line\n");
  for (Fault fault : {Fault::Rename, Fault::Fsync, Fault::WriteNothing})
  {
    TestClearLog();
    g_faultsFired = 0;
    g_faultFolder = dir + "/";
    g_fault = fault;
    TextFile text;
    bool ok = text.Open(path.c_str(), TEXTFILE_WRITE, TEXTFILE_UTF8, 0) == 0;
    ok = text.WriteString("new line\n") == 0 && ok;
    ok = text.Close() == 0 && ok;
    g_fault = Fault::None;
    g_faultFolder.clear();
    EXPECT_GT(g_faultsFired, 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(TestReadFile(path), "old line\n");
    EXPECT_EQ(Entries(), std::vector<std::string>{"Notes.txt"});
  }
}
}  // namespace
