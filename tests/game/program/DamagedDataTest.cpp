// The game started on damaged copies of the numbered data files it reads at start-up: each truncated,
// emptied or with flipped bytes. It must refuse to start with a clear log line and a failing exit
// code, or start and close normally where it can do without the file, and never crash or trip a
// sanitizer. The game runs from a private install folder: a link to the built program beside a Data/
// folder of links to the built data, with the one file under test replaced by its damaged copy.
#include "GameProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr int kSanitizerExit = 86;
constexpr int kAtErrorBox = 250;

enum class Damage
{
  Truncated,
  Empty,
  Flipped,
};

const char* DamageName(Damage d)
{
  static const char* const kNames[] = {"truncated", "zero-length", "flipped bytes"};
  return kNames[int(d)];
}

std::string Damaged(const std::string& bytes, Damage d)
{
  if (d == Damage::Empty)
    return {};
  if (d == Damage::Truncated)
    return bytes.substr(0, bytes.size() / 2);
  // Bytes flipped through the body (the header, counts and sizes included), the length kept.
  std::string out = bytes;
  for (size_t i = 0; i < out.size(); i += 1 + out.size() / 64)
    out[i] = char(~out[i]);
  return out;
}

struct DataCase
{
  const char* file;     // under Data/
  bool required;        // true: the game must refuse to start without it (before any window opens)
};

// The numbered files read on the way to the first frame. The computer players' data is required (no
// match can be played without it); the interface atlas, the text texture and the logo frames are drawn
// from, so a damaged one must refuse or be replaced, never read out of bounds.
const DataCase kFiles[] = {
    {"Main/1220.dat", true},  {"Main/1221.dat", true},  {"Main/1222.dat", true},
    {"Main/1210.dat", false}, {"Main/3250.dat", false}, {"Main/1233.dat", false},
};

struct Outcome
{
  int exitCode = 0;
  std::string log;
};

class DamagedData : public testing::Test
{
protected:
  void SetUp() override
  {
    if (!TestHaveDisplay())
      GTEST_SKIP() << "needs a display";
    install = TestMakeTempDir("install");
    const fs::path built = fs::path(ZORVIK_BUILD_DIR);
    std::error_code ec;
    fs::create_hard_link(built / "Zorvik", fs::path(install) / "Zorvik", ec);
    if (ec)
      fs::copy_file(built / "Zorvik", fs::path(install) / "Zorvik");
    // Data/ as links to the built files, so only the one under test needs a real copy.
    for (const auto& e : fs::recursive_directory_iterator(built / "Data"))
    {
      const fs::path to = fs::path(install) / "Data" / fs::relative(e.path(), built / "Data");
      if (e.is_directory())
        fs::create_directories(to);
      else
        fs::create_symlink(e.path(), to);
    }
  }

  // Puts a damaged copy of file in place (the link is replaced; RestoreFile puts it back).
  void DamageFile(const char* file, Damage d)
  {
    const fs::path target = fs::path(install) / "Data" / file;
    const std::string bytes = TestReadFile((fs::path(ZORVIK_BUILD_DIR) / "Data" / file).string());
    ASSERT_FALSE(bytes.empty()) << file;
    fs::remove(target);
    TestWriteFile(target.string(), Damaged(bytes, d));
  }
  void RestoreFile(const char* file)
  {
    const fs::path target = fs::path(install) / "Data" / file;
    fs::remove(target);
    fs::create_symlink(fs::path(ZORVIK_BUILD_DIR) / "Data" / file, target);
  }

  // Starts the game, lets it reach its first frames (or stop by itself), then asks it to close.
  // Without a display the game stops before its window; a refusal after the window is up waits at the
  // error box, which is taken as the refusal (the log is what the player is pointed to).
  Outcome Run(bool withDisplay)
  {
    const std::string home = TestMakeTempDir("damaged_home");
    const std::string logPath = home + "/data/Korrin/ZorvikLite/LogFile.txt";
    GameProcess game;
    Outcome out;
    if (!game.Start(home, "",
                    {"ZORVIK_STARTUP_DIALOG=auto",
                     "ASAN_OPTIONS=detect_leaks=0:exitcode=" + std::to_string(kSanitizerExit)},
                    withDisplay, install + "/Zorvik"))
    {
      out.exitCode = -2;
      return out;
    }
    bool exited = false;
    int framesFor = -1;
    int atBox = 0;
    for (int i = 0; i < 900 && !exited; ++i)
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      int status = 0;
      if (waitpid(game.pid, &status, WNOHANG) == game.pid)
      {
        game.pid = 0;
        exited = true;
        out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        break;
      }
      // Running some frames past the device's start means the start-up files have all been read.
      const std::string log = TestReadFile(logPath);
      if (log.find("Exiting main program") != std::string::npos && ++atBox > 50)
      {
        kill(game.pid, SIGKILL);
        game.Wait();
        out.exitCode = kAtErrorBox;
        out.log = log;
        return out;
      }
      if (framesFor < 0 && log.find("OpenGL device:") != std::string::npos)
        framesFor = 0;
      if (framesFor >= 0 && ++framesFor > 30)
        break;
    }
    if (!exited)
    {
      kill(game.pid, SIGTERM);
      out.exitCode = game.Wait();
    }
    out.log = TestReadFile(logPath);
    return out;
  }

  std::string install;
};

TEST_F(DamagedData, EachStartUpFileDamagedIsRefusedOrDoneWithoutNeverCrashes)
{
  for (const DataCase& c : kFiles)
    for (Damage d : {Damage::Truncated, Damage::Empty, Damage::Flipped})
    {
      SCOPED_TRACE(std::string(c.file) + ", " + DamageName(d));
      DamageFile(c.file, d);
      const Outcome o = Run(!c.required);
      RestoreFile(c.file);
      ASSERT_NE(o.exitCode, -2) << "the game could not be started";
      EXPECT_NE(o.exitCode, -1) << "killed by a signal\n" << o.log;
      EXPECT_NE(o.exitCode, kSanitizerExit) << "a sanitizer stopped the game\n" << o.log;
      const std::string name = fs::path(c.file).filename().string();
      if (o.exitCode != 0)
        EXPECT_NE(o.log.find(name), std::string::npos) << "the refusal does not name the file\n" << o.log;
      else
        // Flipped bytes keep the length: the computer players' values are then checked one by one and
        // brought into range (logged), which is allowed; a short or empty file never passes.
        EXPECT_TRUE(!c.required || d == Damage::Flipped) << "started without a file it needs\n" << o.log;
    }
}

// The same install with nothing damaged starts and closes cleanly, so the refusals above are the
// damaged files' doing.
TEST_F(DamagedData, TheUndamagedInstallStartsAndClosesCleanly)
{
  const Outcome o = Run(true);
  EXPECT_EQ(o.exitCode, 0) << o.log;
  EXPECT_NE(o.log.find("Game Exited Ok"), std::string::npos) << o.log;
}
}  // namespace
