// TestSupport.cpp - shared test helpers and the test programs' main.
#include "TestSupport.h"

#include "EngDebug.h"
#include "EngMain.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
std::string g_root;
double g_fakeNow = 0;

double FakeNow() { return g_fakeNow; }
void FakeSleep(unsigned ms) { g_fakeNow += ms / 1000.0; }
}  // namespace

const std::string& TestTempRoot() { return g_root; }

std::string TestMakeTempDir(const char* name)
{
  static int counter = 0;
  fs::path p = fs::path(g_root) / (std::string(name) + "_" + std::to_string(++counter));
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}

std::string TestDataDir() { return std::string(ZORVIK_BUILD_DIR) + "/Data"; }
std::string TestSourceDir() { return ZORVIK_SOURCE_DIR; }

bool TestHaveDisplay()
{
  const char* d = getenv("DISPLAY");
  return d && d[0];
}

std::vector<std::string> TestLogLines()
{
  std::vector<std::string> lines;
  for (int i = 0; i < DebugGetNumMessages(); ++i)
    lines.emplace_back(DebugGetMessageText(i));
  return lines;
}

bool TestLogContains(const char* text)
{
  for (const std::string& l : TestLogLines())
    if (l.find(text) != std::string::npos)
      return true;
  return false;
}

void TestClearLog() { DebugClearLog(); }

std::string TestReadFile(const std::string& path)
{
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void TestWriteFile(const std::string& path, const std::string& bytes)
{
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), std::streamsize(bytes.size()));
}

TestFakeClock::TestFakeClock()
{
  static const EngClockSource source = {FakeNow, FakeSleep};
  g_fakeNow = 0;
  EngMainSetClockSource(&source);
  EngMainStartClock();
}

TestFakeClock::~TestFakeClock() { EngMainSetClockSource(nullptr); }
void TestFakeClock::Set(double seconds) { g_fakeNow = seconds; }
void TestFakeClock::Advance(double seconds) { g_fakeNow += seconds; }
double TestFakeClock::Now() const { return g_fakeNow; }

int main(int argc, char** argv)
{
  char templ[] = "/tmp/zorvik-test-XXXXXX";
  const char* root = mkdtemp(templ);
  if (!root)
  {
    perror("mkdtemp");
    return 1;
  }
  g_root = root;
  // Nothing a test does may touch the real user's files.
  setenv("HOME", root, 1);
  setenv("XDG_DATA_HOME", (g_root + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (g_root + "/config").c_str(), 1);
  fs::create_directories(g_root + "/data");
  fs::create_directories(g_root + "/config");
  DebugSetLogFilename((g_root + "/ErrorLog.txt").c_str(), true);

  // The software GL driver is unloaded when its last context goes, before the leak check runs, which
  // then cannot name (or suppress) the driver's own leaks. Pinned here, they stay nameable.
  if (TestHaveDisplay())
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);

  testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  std::error_code ec;
  if (rc == 0 && !getenv("ZORVIK_KEEP_TEST_FILES"))
    fs::remove_all(g_root, ec);
  return rc;
}
