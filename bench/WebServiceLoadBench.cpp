// WebServiceLoadBench.cpp - the web service as players meet it: the real ZorvikWebService on loopback,
// sign-ins and score submissions from 1, 10 and 100 clients at once, on SQLite and on PostgreSQL.
//
//   ZorvikBench --benchmark_filter=WebServiceLoad        (store 0 SQLite, 1 PostgreSQL; clients; slow)
//   slow: addresses (127.0.3.x) that hold 16 slow request heads each all the while, each reopened as soon
//   as the service cuts it: with 125 the service is at its cap in all. Such a row measures the score
//   submissions in turns without the slow heads and with them (ZORVIK_WEB_BENCH_TURNS=n pairs, default 4)
//   on the same service, so that both meet the same load of the machine: score_p99_ms (with) must stay
//   within 1.5 times score_p99_without_ms (score_p99_ratio), none failed
//   ZORVIK_WEB_BENCH_ROUNDS=n  sign-ins each client makes (default 20; three times as many submissions
//                              and version checks)
//   ZORVIK_WEB_BENCH_SERVICE=  another ZorvikWebService to compare (default: the one beside the bench)
//   ZORVIK_WEB_BENCH_CROWD=n   clients signing in beside the submissions (default a quarter, 1 at least)
//   ZORVIK_WEB_BENCH_LOG=file  the service's log kept in file
//   ZORVIK_WEB_BENCH_SERVICE_CPUS=n  the bench's processors the service (and PostgreSQL) runs on (default
//                              two in three; the clients run on the others)
//
// Each client has an account of its own and its own loopback address (127.0.1.x), and makes each
// request on a new connection, as the game does after a pause: first every client's sign-ins, then,
// when all are done, every client's score submissions with the session token of its last sign-in
// while a crowd of a quarter as many others (accounts of their own) signs in without pause (the
// password hashes take the cores, as when many players come back at once), and last as many version
// checks (the transport alone, no store). The service (and PostgreSQL) and the clients run on processors of their own
// (SplitProcessors), and a request's time ends when the kernel received its answer's last bytes, not
// when its client thread got a processor to read them. Reported: p50 and p99 of each kind in ms, the
// sign-ins made alongside the submissions, the requests that failed (no answer or a refusal; what they
// were answered goes to the standard error with the service's log), and the kernel's count of
// connections dropped from full listen queues (TcpExt ListenOverflows) while it ran, which must stay 0.
// PostgreSQL runs on a cluster of the bench's own (tests/server/TestPostgres.h), skipped when its
// programs are missing. ZORVIK_WEB_BENCH_TIMES=file writes every request's start (ms of the realtime
// clock), time in ms, script and client to file, to see when the slowest ones waited.
#include "BenchMain.h"
#include "TestPostgres.h"
#include "TestSlowHeads.h"
#include "WebCodec.h"
#include "WebServiceCore.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace
{
int Rounds(int fallback)
{
  const char* text = std::getenv("ZORVIK_WEB_BENCH_ROUNDS");
  return text && atoi(text) > 0 ? atoi(text) : fallback;
}

// The system's count of connections dropped because a listen queue was full.
long ListenOverflows()
{
  std::ifstream netstat("/proc/net/netstat");
  std::string names, values;
  while (std::getline(netstat, names) && std::getline(netstat, values))
    if (names.rfind("TcpExt:", 0) == 0)
    {
      std::istringstream n(names), v(values);
      for (std::string name, value; n >> name && v >> value;)
        if (name == "ListenOverflows")
          return atol(value.c_str());
    }
  return -1;
}

// The value at fraction p of the sorted times.
double At(std::vector<double> times, double p)
{
  if (times.empty())
    return 0;
  size_t k = std::min(times.size() - 1, size_t(p * double(times.size())));
  std::nth_element(times.begin(), times.begin() + long(k), times.end());
  return times[k];
}

// Every request's start (ms of the realtime clock), time, script and client, kept when
// ZORVIK_WEB_BENCH_TIMES names a file to write them to.
struct Timed
{
  double start, ms;
  std::string kind;  // the script's name
  std::string from;
};
std::mutex g_timesLock;
std::vector<Timed> g_times;
// The status line of the last answer this thread's Ask read ("" when none came): a failure with no
// body is told apart from a connection closed unanswered.
thread_local std::string t_lastStatus;

// One request on a new connection from the address from; the answer's body, "" when none came.
// *ms is what the request waited: from the connection's opening to the arrival of its answer's last
// bytes, as the kernel stamped them on arrival, so the client thread's own wait for a processor after
// its answer came (a hundred of them share a few) is not counted as the service's.
std::string Ask(int port, const std::string& from, const std::string& path, const std::string& body,
                double* ms = nullptr)
{
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  timeval patience{30, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  inet_pton(AF_INET, from.c_str(), &addr.sin_addr);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  addr.sin_port = htons(uint16_t(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  timespec start{}, arrived{};
  clock_gettime(CLOCK_REALTIME, &start);  // the clock of the kernel's stamps
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
  {
    std::string request = "POST " + path + " HTTP/1.1\r\nHost: bench\r\nConnection: close\r\nContent-Type: " +
                           "application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
                           "\r\n\r\n" + body;
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[4096];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    for (;;)
    {
      iovec part{buffer, sizeof buffer};
      msghdr message{};
      message.msg_iov = &part;
      message.msg_iovlen = 1;
      message.msg_control = control;
      message.msg_controllen = sizeof control;
      ssize_t n = recvmsg(fd, &message, 0);
      if (n <= 0)
        break;
      answer.append(buffer, size_t(n));
      for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS)
          memcpy(&arrived, CMSG_DATA(c), sizeof arrived);
    }
  }
  close(fd);
  if (ms)
  {
    if (arrived.tv_sec == 0)  // no stamp: the time the answer was read
      clock_gettime(CLOCK_REALTIME, &arrived);
    *ms = double(arrived.tv_sec - start.tv_sec) * 1e3 + double(arrived.tv_nsec - start.tv_nsec) * 1e-6;
    if (std::getenv("ZORVIK_WEB_BENCH_TIMES"))
    {
      std::lock_guard<std::mutex> hold(g_timesLock);
      const double startMs = double(start.tv_sec) * 1e3 + double(start.tv_nsec) * 1e-6;
      g_times.push_back({startMs, *ms, path.substr(path.rfind('/') + 1), from});
    }
  }
  t_lastStatus = answer.substr(0, std::min(answer.find("\r\n"), answer.size()));
  size_t end = answer.find("\r\n\r\n");
  return end == std::string::npos ? "" : answer.substr(end + 4);
}

// The processors the bench was given (taskset), split in two: the service's (the first two in three:
// its event loops, workers and password hashes, and PostgreSQL) and the clients' (the rest). Players
// are on machines of their own; a hundred client threads on the service's processors would take
// them from the service they measure, and a client waiting for one would count as the service's
// wait. ZORVIK_WEB_BENCH_SERVICE_CPUS=n gives the service n of them; with one processor both share it.
struct Processors
{
  cpu_set_t all, service, clients;
};

Processors SplitProcessors()
{
  Processors p;
  CPU_ZERO(&p.all);
  if (sched_getaffinity(0, sizeof p.all, &p.all) != 0)
    for (int i = 0, n = int(sysconf(_SC_NPROCESSORS_ONLN)); i < n && i < CPU_SETSIZE; i++)
      CPU_SET(i, &p.all);
  const int count = CPU_COUNT(&p.all);
  const char* chosen = std::getenv("ZORVIK_WEB_BENCH_SERVICE_CPUS");
  int forService = chosen && atoi(chosen) > 0 ? atoi(chosen) : count - count / 3;
  forService = std::clamp(forService, 1, std::max(1, count - 1));
  CPU_ZERO(&p.service);
  CPU_ZERO(&p.clients);
  for (int i = 0, taken = 0; i < CPU_SETSIZE; i++)
    if (CPU_ISSET(i, &p.all))
      CPU_SET(i, taken++ < forService || count == 1 ? &p.service : &p.clients);
  if (count == 1)
    p.clients = p.service;
  return p;
}

// The service beside the bench on a free port, its log in a file; stopped with SIGTERM at the end.
struct Service
{
  Service(const std::string& store, const std::string& folder)
  {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string program = std::string(self, size_t(std::max<ssize_t>(n, 0)));
    program = program.substr(0, program.rfind('/') + 1) + "ZorvikWebService";
    if (const char* other = std::getenv("ZORVIK_WEB_BENCH_SERVICE"); other && *other)
      program = other;
    log = folder + "/service.log";
    pid = fork();
    if (pid == 0)
    {
      int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, 1);
      dup2(out, 2);
      execl(program.c_str(), program.c_str(), "--address", "127.0.0.1", "--port", "0", "--data", folder.c_str(),
            "--store", store.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 200 && port == 0; i++)
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::ifstream in(log);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      size_t at = text.find("listening on http://127.0.0.1:");
      if (at != std::string::npos)
        port = atoi(text.c_str() + at + 30);
    }
  }
  ~Service()
  {
    if (pid > 0)
    {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  pid_t pid = -1;
  int port = 0;
  std::string log;
};

void BM_WebServiceLoad(benchmark::State& state)
{
  const bool postgres = state.range(0) == 1;
  const int clients = int(state.range(1));
  // PostgreSQL and the service, started below, keep the processors this thread has then.
  const Processors processors = SplitProcessors();
  sched_setaffinity(0, sizeof processors.service, &processors.service);
  struct Restore
  {
    const cpu_set_t& all;
    ~Restore() { sched_setaffinity(0, sizeof all, &all); }
  } restore{processors.all};
  char dir[] = "/tmp/zorvik-webload-XXXXXX";
  std::string folder = mkdtemp(dir);
  std::string store = "sqlite";
  if (postgres)
  {
    if (!TestPostgres::Shared().Available())
    {
      state.SkipWithError(("no PostgreSQL: " + TestPostgres::Shared().Why()).c_str());
      return;
    }
    store = TestPostgres::Shared().NewDatabase();
  }
  // The crowd signing in beside the score submissions: a client in four, one at least.
  const char* crowdText = std::getenv("ZORVIK_WEB_BENCH_CROWD");
  const int crowd = crowdText && *crowdText ? atoi(crowdText) : std::max(1, clients / 4);
  // The accounts, made in the store before the service starts (registrations are bounded per address):
  // the clients' and the crowd's own (an account holds a bound of sessions: the crowd's sign-ins with the
  // clients' accounts would end the sessions the clients submit with).
  std::vector<int64_t> ids;
  {
    WebServiceOptions options;
    WebServiceCore core(OpenWebStore(store, folder), options);
    for (int c = 0; c < clients; c++)
    {
      core.AddAccount("Player" + std::to_string(c), "secret", "p" + std::to_string(c) + "@example.com", "GB", 1);
      ids.push_back(core.Store().FindByName("Player" + std::to_string(c))->id);
    }
    for (int k = 0; k < crowd; k++)
      core.AddAccount("Crowd" + std::to_string(k), "secret", "c" + std::to_string(k) + "@example.com", "GB", 1);
  }
  auto service = std::make_unique<Service>(store, folder);
  if (service->port == 0)
  {
    state.SkipWithError("the service did not start");
    return;
  }
  const int port = service->port;
  sched_setaffinity(0, sizeof processors.clients, &processors.clients);  // the client threads' from here
  const int signIns = Rounds(20), submissions = Rounds(20) * 3;
  std::vector<std::vector<double>> signInTimes(static_cast<size_t>(clients)), scoreTimes(static_cast<size_t>(clients)),
      versionTimes(static_cast<size_t>(clients));
  std::atomic<int> failed{0};
  std::mutex failuresLock;
  std::map<std::string, int> failures;  // what the failed requests were answered, by kind
  auto fail = [&](const char* kind, const std::string& answer) {
    failed++;
    std::lock_guard<std::mutex> hold(failuresLock);
    failures[std::string(kind) + ": \"" + answer.substr(0, 40) + "\" (" +
             (t_lastStatus.empty() ? std::string("closed unanswered") : t_lastStatus) + ")"]++;
  };
  auto signInForm = [](const std::string& name) {
    return "ac=2&un=" + webcodec::Base64Encode(name) + "&ph=" +
           webcodec::Base64Encode("ab" + webcodec::Sha256("secret") + "cd");
  };
  std::atomic<int> signInsAlongside{0};
  // The slow heads: held by a thread of their own while holding is set, from 127.0.3.x.
  const int slowAddresses = int(state.range(2));
  std::atomic<int> reopened{0};
  std::atomic<bool> holdEnd{true};
  std::thread holder;
  auto hold = [&](bool on) {
    if (on == !holdEnd.load() || slowAddresses == 0)
      return;
    if (!on)
    {
      holdEnd = true;
      holder.join();
      std::this_thread::sleep_for(std::chrono::seconds(1));  // their closes have reached the service
      return;
    }
    holdEnd = false;
    holder = std::thread([&] {
      TestHoldSlowHeads(port, [](int i) { return "127.0.3." + std::to_string(1 + i); }, slowAddresses, 16, holdEnd,
                        &reopened);
    });
    std::this_thread::sleep_for(std::chrono::seconds(2));  // every place the slow heads may take is theirs
  };
  if (slowAddresses > 0)
  {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0)
    {
      files.rlim_cur = files.rlim_max;
      setrlimit(RLIMIT_NOFILE, &files);
    }
  }
  // Runs client(c) on a thread for every client, and while they run (withCrowd) the crowd signing in
  // without pause from addresses of their own (the password hashes take the cores, as when many players
  // come back at once).
  auto together = [&](const std::function<void(int)>& client, bool withCrowd) {
    std::atomic<int> running{clients};
    std::vector<std::thread> threads;
    for (int k = 0; withCrowd && k < crowd; k++)
      threads.emplace_back([&, k] {
        std::string from = "127.0.2." + std::to_string(1 + k), form = signInForm("Crowd" + std::to_string(k));
        while (running.load() > 0)
        {
          std::string answer = Ask(port, from, WebScriptPath(WS_ACCOUNTS), form);
          if (answer.compare(0, 4, "Y 1 ") != 0)
            fail("sign-in alongside", answer);
          else
            signInsAlongside++;
        }
      });
    for (int c = 0; c < clients; c++)
      threads.emplace_back([&, c] {
        client(c);
        running--;
      });
    for (std::thread& t : threads)
      t.join();
  };
  std::vector<std::string> tokens(static_cast<size_t>(clients));
  // One client's score submissions with its session token, their times into times; each a better
  // score than the last (the phases' after each other), so that each is stored.
  std::atomic<int> phases{0};
  auto submit = [&](std::vector<std::vector<double>>& times) {
    const int first = 1000 + submissions * phases++;
    return [&, first](int c) {
      std::string from = "127.0.1." + std::to_string(1 + c), name = "Player" + std::to_string(c);
      for (int i = 0; i < submissions; i++)
      {
        nlohmann::ordered_json o = {{"ac", "Sub"}, {"prog", 41}, {"gver", 300}, {"set", 1003},
                                    {"uid", ids[size_t(c)]}, {"name", name}, {"v1", first + i}, {"v2", 0},
                                    {"v3", 0}, {"v4", 0}, {"f1", 0}, {"f2", 0}, {"f3", 0}, {"f4", 0},
                                    {"plat", "W"}, {"tk", tokens[size_t(c)]}};
        std::string body = *webcodec::EncodePayload(WebScriptKey(WS_SCORES), o.dump() + std::string(1, '\0'));
        double ms = 0;
        std::string answer = Ask(port, from, WebScriptPath(WS_SCORES), body, &ms);
        times[size_t(c)].push_back(ms);
        if (answer != " A OK")
          fail("score", answer);
      }
    };
  };
  // With slow heads the score submissions are measured in turns without them and with them on the same
  // service, so that both figures meet the same load of the machine.
  const char* turnsText = std::getenv("ZORVIK_WEB_BENCH_TURNS");
  const int turns = slowAddresses == 0 ? 1 : turnsText && atoi(turnsText) > 0 ? atoi(turnsText) : 4;
  std::vector<std::vector<double>> scoreTimesWithout(static_cast<size_t>(clients));
  long overflowsBefore = ListenOverflows();
  for (auto _ : state)
  {
    hold(true);
    together(
        [&](int c) {
          std::string from = "127.0.1." + std::to_string(1 + c), form = signInForm("Player" + std::to_string(c));
          for (int i = 0; i < signIns; i++)
          {
            double ms = 0;
            std::string answer = Ask(port, from, WebScriptPath(WS_ACCOUNTS), form, &ms);
            signInTimes[size_t(c)].push_back(ms);
            if (answer.compare(0, 4, "Y 1 ") != 0)
              fail("sign-in", answer);
            else
              tokens[size_t(c)] = answer.substr(4, answer.find_first_of(" \n", 4) - 4);
          }
        },
        false);
    for (int turn = 0; turn < turns; turn++)
    {
      if (slowAddresses > 0)
      {
        hold(false);
        together(submit(scoreTimesWithout), true);
        hold(true);
      }
      together(submit(scoreTimes), true);
    }
    // The transport alone: the version check touches no store.
    together(
        [&](int c) {
          std::string from = "127.0.1." + std::to_string(1 + c);
          for (int i = 0; i < submissions; i++)
          {
            double ms = 0;
            std::string answer = Ask(port, from, WebScriptPath(WS_CHECK_VERSION), "", &ms);
            versionTimes[size_t(c)].push_back(ms);
            if (answer.empty())
              fail("version", answer);
          }
        },
        false);
  }
  hold(false);
  state.counters["slow_heads_reopened"] = reopened.load();
  std::vector<double> signIn, score, version;
  for (int c = 0; c < clients; c++)
  {
    signIn.insert(signIn.end(), signInTimes[size_t(c)].begin(), signInTimes[size_t(c)].end());
    score.insert(score.end(), scoreTimes[size_t(c)].begin(), scoreTimes[size_t(c)].end());
    version.insert(version.end(), versionTimes[size_t(c)].begin(), versionTimes[size_t(c)].end());
  }
  state.counters["version_p50_ms"] = At(version, 0.50);
  state.counters["version_p99_ms"] = At(version, 0.99);
  state.counters["signin_p50_ms"] = At(signIn, 0.50);
  state.counters["signin_p99_ms"] = At(signIn, 0.99);
  state.counters["score_p50_ms"] = At(score, 0.50);
  state.counters["score_p99_ms"] = At(score, 0.99);
  if (slowAddresses > 0)
  {
    std::vector<double> without;
    for (const std::vector<double>& times : scoreTimesWithout)
      without.insert(without.end(), times.begin(), times.end());
    state.counters["score_p50_without_ms"] = At(without, 0.50);
    state.counters["score_p99_without_ms"] = At(without, 0.99);
    state.counters["score_p99_ratio"] = At(score, 0.99) / std::max(1e-3, At(without, 0.99));
    // Also on the standard error: a row that lost work shows no counters.
    fprintf(stderr, "WebServiceLoad: score p50 / p99 %.1f / %.1f ms with the slow heads, %.1f / %.1f ms without\n",
            At(score, 0.50), At(score, 0.99), At(without, 0.50), At(without, 0.99));
  }
  state.counters["signins_alongside"] = signInsAlongside.load();
  size_t requests = signIn.size() + score.size() + version.size() + size_t(signInsAlongside.load());
  for (const std::vector<double>& times : scoreTimesWithout)
    requests += times.size();
  state.counters["requests"] = double(requests);
  state.counters["failed"] = failed.load();
  state.counters["service_cpus"] = CPU_COUNT(&processors.service);
  state.counters["listen_overflows"] = double(ListenOverflows() - overflowsBefore);
  if (const char* path = std::getenv("ZORVIK_WEB_BENCH_TIMES"))
  {
    std::ofstream out(path);
    for (const Timed& t : g_times)
      out << std::fixed << t.start << ' ' << t.ms << ' ' << t.kind << ' ' << t.from << '\n';
    g_times.clear();
  }
  const std::string log = service->log;
  service.reset();
  // What the failed requests were answered, and the service's lines while it ran (a few of each).
  for (const auto& [what, count] : failures)
    fprintf(stderr, "WebServiceLoad: %d failed, %s\n", count, what.c_str());
  if (failed > 0)
  {
    std::ifstream in(log);
    std::map<std::string, int> shown;
    for (std::string line; std::getline(in, line);)
    {
      std::string text = line.substr(std::min(line.size(), line.find(": ") + 2));
      bool answered = text.find(" -> ") != std::string::npos && text.back() == ')';  // a request's own line
      if (!answered && shown[text.substr(0, 60)]++ < 3)
        fprintf(stderr, "WebServiceLoad: service: %s\n", line.c_str());
    }
  }
  std::error_code ignored;  // a folder left behind costs a bench run nothing
  if (const char* path = std::getenv("ZORVIK_WEB_BENCH_LOG"); path && *path)
    std::filesystem::copy_file(log, path, std::filesystem::copy_options::overwrite_existing, ignored);
  std::filesystem::remove_all(folder, ignored);
  if (failed > 0)
    BenchLostWork(state, std::to_string(failed.load()) + " requests failed");
}
BENCHMARK(BM_WebServiceLoad)
    ->Name("WebServiceLoad")
    ->ArgNames({"store", "clients", "slow"})
    ->ArgsProduct({{0, 1}, {1, 10, 100}, {0}})
    ->Args({0, 100, 125})
    ->Args({1, 100, 125})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
}  // namespace
