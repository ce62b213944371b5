// TestSupport.h - what every test program shares: its private temporary home, log inspection, a
// fake engine clock.
#pragma once

#include <chrono>
#include <sched.h>
#include <string>
#include <vector>

// The process's private folder (HOME and the XDG folders point inside it); removed at exit.
const std::string& TestTempRoot();
// A fresh empty folder inside the temporary root.
std::string TestMakeTempDir(const char* name);
// The build's generated Data folder and the source tree.
std::string TestDataDir();
std::string TestSourceDir();
// True when a display is available (the window tests skip themselves otherwise).
bool TestHaveDisplay();

// Lines currently in the log's message table.
std::vector<std::string> TestLogLines();
// True when some line in the log table contains text.
bool TestLogContains(const char* text);
// Empties the log table (and starts a fresh log file).
void TestClearLog();

// Wall-clock seconds since start, for tests of real waits, time-outs and threads.
inline double TestSecondsSince(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Ports a test hands to a program that binds them later (a game's network port, a proxy's listening
// port): count consecutive ports of the kind, free now and reserved for the rest of this process, so
// that no other test program and no port-0 bind on the machine can take them in between. The first is
// returned (0 when none was found). A port probed free and let go is no such port: any program may be
// given it next (the kernel hands out its ephemeral ports to every bind of port 0 and every outgoing TCP
// connection).
enum class TestPortKind
{
  Udp,
  Tcp,
};
int TestReservePorts(TestPortKind kind, int count = 1);

std::string TestReadFile(const std::string& path);
void TestWriteFile(const std::string& path, const std::string& bytes);

// The calling thread's CPUs and one environment variable as the test found them, put back when it
// ends (also when it fails). Cpus(): the CPUs it was given, in order; LimitTo(n): the thread runs on the
// first n of them (false when the system refused).
struct TestKeptCpusAndVariable
{
  explicit TestKeptCpusAndVariable(const char* variable);
  ~TestKeptCpusAndVariable();
  const std::vector<int>& Cpus() const { return cpus; }
  bool LimitTo(int n) const;

private:
  cpu_set_t given;
  std::vector<int> cpus;
  std::string variable, saved;
  bool wasSet;
};

// A manual engine clock: now() returns the set time, sleeps advance it.
struct TestFakeClock
{
  TestFakeClock();   // installs itself, time 0
  ~TestFakeClock();  // restores the real clock
  void Set(double seconds);
  void Advance(double seconds);
  double Now() const;
};
