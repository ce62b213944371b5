// TestSupport.cpp - shared test helpers and the test programs' main.
#include "TestSupport.h"
#include "TestTimeScale.h"

#include "EngDebug.h"
#include "EngMain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <random>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
std::string g_root;
double g_fakeNow = 0;

double FakeNow() { return g_fakeNow; }
void FakeSleep(unsigned ms) { g_fakeNow += ms / 1000.0; }
// A test that never ends (a game that hangs for good, a wait nothing answers) would hold its CTest entry
// until the entry's time-out, which says nothing of where. Instead, once one test has run for the limit,
// this program's threads and those of every process it started (the games) are shown with gdb, the
// processes are killed and the program ends with a failure naming the test.
class HangWatch : public testing::EmptyTestEventListener
{
public:
  // The watch's state lives as long as the process (the watching thread is never joined).
  explicit HangWatch(double limitSeconds) : state(new State{limitSeconds})
  {
    std::thread([watched = state] { Watch(watched); }).detach();
  }
  void OnTestStart(const testing::TestInfo& info) override
  {
    std::lock_guard<std::mutex> hold(state->lock);
    state->name = std::string(info.test_suite_name()) + "." + info.name();
    state->started = std::chrono::steady_clock::now();
    state->running = true;
  }
  void OnTestEnd(const testing::TestInfo&) override
  {
    std::lock_guard<std::mutex> hold(state->lock);
    state->running = false;
  }

private:
  struct State
  {
    const double limit;
    std::mutex lock;
    std::string name;
    std::chrono::steady_clock::time_point started;
    bool running = false;
  };
  static void Watch(State* state)
  {
    for (;;)
    {
      std::this_thread::sleep_for(std::chrono::seconds(5));
      std::string test;
      double seconds = 0;
      {
        std::lock_guard<std::mutex> hold(state->lock);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - state->started).count();
        if (!state->running || seconds < state->limit)
          continue;
        test = state->name;
      }
      Report(test, seconds);
    }
  }
  // The processes this one started, and theirs.
  static void Descendants(pid_t parent, std::vector<pid_t>* out)
  {
    DIR* proc = opendir("/proc");
    if (!proc)
      return;
    std::vector<pid_t> children;
    while (dirent* entry = readdir(proc))
    {
      const pid_t pid = pid_t(std::atoi(entry->d_name));
      if (pid <= 0)
        continue;
      std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
      std::string line;
      std::getline(stat, line);
      const size_t close = line.rfind(')');  // the command's name may hold spaces and brackets
      if (close == std::string::npos)
        continue;
      std::istringstream rest(line.substr(close + 1));
      std::string processState;
      pid_t ppid = 0;
      if (rest >> processState >> ppid && ppid == parent)
        children.push_back(pid);
    }
    closedir(proc);
    for (pid_t child : children)
    {
      out->push_back(child);
      Descendants(child, out);
    }
  }
  static void ShowStacks(pid_t pid)
  {
    std::string command = TestReadFile("/proc/" + std::to_string(pid) + "/cmdline");
    for (char& c : command)
      c = c ? c : ' ';
    fprintf(stdout, "HangWatch: ---- process %d: %.300s\n", int(pid), command.c_str());
    fflush(stdout);
    const std::string gdb = "timeout 120 gdb -nx -batch -p " + std::to_string(pid) +
                            " -ex 'set print frame-arguments none' -ex 'thread apply all bt 16' 2>&1 |"
                            " grep -E '^(Thread|#)'";
    if (std::system(gdb.c_str()) != 0)
      fprintf(stdout, "HangWatch: gdb could not show its threads\n");
    fflush(stdout);
  }
  static void Report(const std::string& test, double seconds)
  {
    fprintf(stdout, "\nHangWatch: %s has run for %.0f s: the threads of this program and of what it started\n",
            test.c_str(), seconds);
    fflush(stdout);
    std::vector<pid_t> started;
    Descendants(getpid(), &started);
    ShowStacks(getpid());
    for (pid_t pid : started)
      ShowStacks(pid);
    for (pid_t pid : started)
      kill(pid, SIGKILL);
    fprintf(stdout, "HangWatch: %s did not end within %.0f s: stopped\n", test.c_str(), seconds);
    fflush(stdout);
    std::_Exit(3);
  }

  State* const state;
};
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
    if (const char* text = DebugGetMessageText(i))  // (another thread may clear the log meanwhile)
      lines.emplace_back(text);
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

TestKeptCpusAndVariable::TestKeptCpusAndVariable(const char* name) : variable(name)
{
  CPU_ZERO(&given);
  if (sched_getaffinity(0, sizeof given, &given) == 0)
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &given))
        cpus.push_back(cpu);
  const char* value = getenv(name);
  wasSet = value != nullptr;
  saved = wasSet ? value : "";
}

TestKeptCpusAndVariable::~TestKeptCpusAndVariable()
{
  if (!cpus.empty())
    sched_setaffinity(0, sizeof given, &given);
  if (wasSet)
    setenv(variable.c_str(), saved.c_str(), 1);
  else
    unsetenv(variable.c_str());
}

bool TestKeptCpusAndVariable::LimitTo(int n) const
{
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int k = 0; k < n && k < int(cpus.size()); ++k)
    CPU_SET(cpus[k], &set);
  return n >= 1 && sched_setaffinity(0, sizeof set, &set) == 0;
}

namespace
{
// The reserved ports lie below the kernel's ephemeral ports (ip_local_port_range), which any bind of port
// 0 and any outgoing TCP connection may be given, and below the STUN client's own random ports (16384 and
// up): nothing takes them unasked. Test programs share them through a lock each: an abstract Unix socket
// named after the port, which the kernel frees when the process ends however it ends, and which belongs
// to the network namespace as the port does (a test in a namespace of its own reserves its own).
constexpr int kReservedPortLowest = 10000;
constexpr int kReservedPortEnd = 16384;

int EphemeralPortLowest()
{
  int low = 32768, high = 60999;
  if (FILE* f = fopen("/proc/sys/net/ipv4/ip_local_port_range", "r"))
  {
    if (fscanf(f, "%d %d", &low, &high) != 2)
      low = 32768;
    fclose(f);
  }
  return low;
}

// The lock of one port of the kind (a descriptor kept for the process's life), or -1 when another
// process holds it.
int LockPort(TestPortKind kind, int port)
{
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return -1;
  sockaddr_un name{};
  name.sun_family = AF_UNIX;
  const int length = snprintf(name.sun_path + 1, sizeof name.sun_path - 1, "zorvik-test-port/%s/%d",
                              kind == TestPortKind::Udp ? "udp" : "tcp", port);
  if (bind(fd, reinterpret_cast<sockaddr*>(&name), socklen_t(offsetof(sockaddr_un, sun_path) + 1 + length)) != 0)
  {
    close(fd);
    return -1;
  }
  return fd;
}

bool PortFree(TestPortKind kind, int port)
{
  int fd = socket(AF_INET, (kind == TestPortKind::Udp ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_ANY);  // taken on any address is taken
  const bool free = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return free;
}
}  // namespace

int TestReservePorts(TestPortKind kind, int count)
{
  static std::mutex lock;
  std::lock_guard<std::mutex> hold(lock);
  const int end = std::min(kReservedPortEnd, EphemeralPortLowest());
  const int choices = end - count - kReservedPortLowest + 1;
  if (count < 1 || choices < 1)
    return 0;
  // From a random place on, so that programs starting together seldom try the same ports first.
  static std::mt19937 random{std::random_device{}()};
  const int start = int(random() % unsigned(choices));
  for (int k = 0; k < choices; ++k)
  {
    const int first = kReservedPortLowest + (start + k) % choices;
    std::vector<int> locks;
    bool ok = true;
    for (int port = first; port < first + count && ok; ++port)
    {
      const int fd = LockPort(kind, port);
      if (fd >= 0)
        locks.push_back(fd);
      ok = fd >= 0 && PortFree(kind, port);
    }
    if (ok)
      return first;
    for (int fd : locks)
      close(fd);
  }
  return 0;
}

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
  // The scripts of the test network stretch their whole-run limits by the same factor as the games' steps.
  if (argc == 2 && std::strcmp(argv[1], "--print-time-scale") == 0)
  {
    std::printf("%.2f\n", TestTimeScale());
    return 0;
  }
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
  // No session bus: without an address the video start-up's D-Bus client (and GTK's) forks to launch
  // one, and the child of this threaded, sanitized program can hang for good on a lock another thread
  // held, before it runs anything (the games the tests start are given such an address too). An address
  // that is not there fails at once instead; an abstract one, as WebKit's sandbox binds a socket's path
  // into the pages' processes and ends the program when the path is missing.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:abstract=/nonexistent/zorvik-test-session-bus", 0);
  DebugSetLogFilename((g_root + "/ErrorLog.txt").c_str(), true);

  // The software GL driver is unloaded when its last context goes, before the leak check runs, which
  // then cannot name (or suppress) the driver's own leaks. Pinned here, they stay nameable.
  if (TestHaveDisplay())
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);

  testing::InitGoogleTest(&argc, argv);
  // Well above the longest test on a machine of two cores (a network road: about 5 minutes), stretched as
  // the games' own limits are on a loaded machine, and within a CTest entry's time-out (30 minutes).
  const char* hangLimit = getenv("ZORVIK_TEST_HANG_SECONDS");
  testing::UnitTest::GetInstance()->listeners().Append(
      new HangWatch(hangLimit ? std::atof(hangLimit) : std::min(600.0 * TestTimeScale(), 1740.0)));
  int rc = RUN_ALL_TESTS();
  std::error_code ec;
  if (rc == 0 && !getenv("ZORVIK_KEEP_TEST_FILES"))
    fs::remove_all(g_root, ec);
  return rc;
}
