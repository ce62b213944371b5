// WebServiceLoadBench.cpp - the web service as players meet it: the real ZorvikWebService on loopback,
// sign-ins and score submissions from 1, 10 and 100 clients at once, on SQLite and on PostgreSQL.
//
//   ZorvikBench --benchmark_filter=WebServiceLoad        (store 0 SQLite, 1 PostgreSQL; clients)
//   ZORVIK_WEB_BENCH_ROUNDS=n  sign-ins each client makes (default 20; three times as many submissions
//                              and version checks)
//   ZORVIK_WEB_BENCH_SERVICE=  another ZorvikWebService to compare (default: the one beside the bench)
//   ZORVIK_WEB_BENCH_CROWD=n   clients signing in beside the submissions (default a quarter, 1 at least)
//
// Each client has an account of its own and its own loopback address (127.0.1.x), and makes each
// request on a new connection, as the game does after a pause: first every client's sign-ins, then,
// when all are done, every client's score submissions with the session token of its last sign-in
// while a crowd of a quarter as many others signs in without pause (the password hashes take the
// cores, as when many players come back at once), and last as many version checks (the transport
// alone, no store). Reported: p50 and p99 of each kind in ms, the sign-ins made alongside the
// submissions, the requests that failed (no answer or a refusal; what they were answered goes to the
// standard error with the service's log), and the kernel's count of connections dropped from full
// listen queues (TcpExt ListenOverflows) while it ran, which must stay 0. PostgreSQL runs on a
// cluster of the bench's own (tests/server/TestPostgres.h), skipped when its programs are missing.
#include "TestPostgres.h"
#include "WebCodec.h"
#include "WebServiceCore.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdlib>
#include <fstream>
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

// One request on a new connection from the address from; the answer's body, "" when none came.
std::string Ask(int port, const std::string& from, const std::string& path, const std::string& body)
{
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  timeval patience{30, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  inet_pton(AF_INET, from.c_str(), &addr.sin_addr);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  addr.sin_port = htons(uint16_t(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
  {
    std::string request = "POST " + path + " HTTP/1.1\r\nHost: bench\r\nConnection: close\r\nContent-Type: " +
                           "application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
                           "\r\n\r\n" + body;
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[4096];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
      answer.append(buffer, size_t(n));
  }
  close(fd);
  size_t end = answer.find("\r\n\r\n");
  return end == std::string::npos ? "" : answer.substr(end + 4);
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
  // The accounts, made in the store before the service starts (registrations are bounded per address).
  std::vector<int64_t> ids;
  {
    WebServiceOptions options;
    WebServiceCore core(OpenWebStore(store, folder), options);
    for (int c = 0; c < clients; c++)
    {
      core.AddAccount("Player" + std::to_string(c), "secret", "p" + std::to_string(c) + "@example.com", "GB", 1);
      ids.push_back(core.Store().FindByName("Player" + std::to_string(c))->id);
    }
  }
  auto service = std::make_unique<Service>(store, folder);
  if (service->port == 0)
  {
    state.SkipWithError("the service did not start");
    return;
  }
  const int port = service->port;
  const int signIns = Rounds(20), submissions = Rounds(20) * 3;
  std::vector<std::vector<double>> signInTimes(static_cast<size_t>(clients)), scoreTimes(static_cast<size_t>(clients)),
      versionTimes(static_cast<size_t>(clients));
  std::atomic<int> failed{0};
  std::mutex failuresLock;
  std::map<std::string, int> failures;  // what the failed requests were answered, by kind
  auto fail = [&](const char* kind, const std::string& answer) {
    failed++;
    std::lock_guard<std::mutex> hold(failuresLock);
    failures[std::string(kind) + ": \"" + answer.substr(0, 40) + "\""]++;
  };
  auto signInForm = [](const std::string& name) {
    return "ac=2&un=" + webcodec::Base64Encode(name) + "&ph=" +
           webcodec::Base64Encode("ab" + webcodec::Sha256("secret") + "cd");
  };
  long overflowsBefore = ListenOverflows();
  std::atomic<int> signInsAlongside{0};
  for (auto _ : state)
  {
    // The clients' steps: 0 sign-ins, 1 score submissions (with the crowd signing in), 2 version checks.
    std::atomic<int> step{0};
    std::barrier between(clients, [&step]() noexcept { step++; });
    std::vector<std::thread> threads;
    // The crowd: a client in four (one at least) signing in without pause, with the same accounts from
    // addresses of their own, for as long as the score submissions last.
    const char* crowdText = std::getenv("ZORVIK_WEB_BENCH_CROWD");
    const int crowd = crowdText && *crowdText ? atoi(crowdText) : std::max(1, clients / 4);
    for (int k = 0; k < crowd; k++)
      threads.emplace_back([&, k] {
        std::string from = "127.0.2." + std::to_string(1 + k), form = signInForm("Player" + std::to_string(k));
        while (step.load() == 0)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        while (step.load() == 1)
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
        std::string from = "127.0.1." + std::to_string(1 + c);
        std::string name = "Player" + std::to_string(c), token, form = signInForm(name);
        for (int i = 0; i < signIns; i++)
        {
          auto start = std::chrono::steady_clock::now();
          std::string answer = Ask(port, from, WebScriptPath(WS_ACCOUNTS), form);
          signInTimes[size_t(c)].push_back(
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
          if (answer.compare(0, 4, "Y 1 ") != 0)
            fail("sign-in", answer);
          else
            token = answer.substr(4, answer.find_first_of(" \n", 4) - 4);
        }
        between.arrive_and_wait();
        for (int i = 0; i < submissions; i++)
        {
          nlohmann::ordered_json o = {{"ac", "Sub"}, {"prog", 41}, {"gver", 300}, {"set", 1003},
                                      {"uid", ids[size_t(c)]}, {"name", name}, {"v1", 1000 + i}, {"v2", 0},
                                      {"v3", 0}, {"v4", 0}, {"f1", 0}, {"f2", 0}, {"f3", 0}, {"f4", 0},
                                      {"plat", "W"}, {"tk", token}};
          std::string body = *webcodec::EncodePayload(WebScriptKey(WS_SCORES), o.dump() + std::string(1, '\0'));
          auto start = std::chrono::steady_clock::now();
          std::string answer = Ask(port, from, WebScriptPath(WS_SCORES), body);
          scoreTimes[size_t(c)].push_back(
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
          if (answer != " A OK")
            fail("score", answer);
        }
        // The transport alone: the version check touches no store.
        between.arrive_and_wait();
        for (int i = 0; i < submissions; i++)
        {
          auto start = std::chrono::steady_clock::now();
          std::string answer = Ask(port, from, WebScriptPath(WS_CHECK_VERSION), "");
          versionTimes[size_t(c)].push_back(
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
          if (answer.empty())
            fail("version", answer);
        }
      });
    for (std::thread& t : threads)
      t.join();
  }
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
  state.counters["signins_alongside"] = signInsAlongside.load();
  state.counters["requests"] = double(signIn.size() + score.size() + version.size() + signInsAlongside.load());
  state.counters["failed"] = failed.load();
  state.counters["listen_overflows"] = double(ListenOverflows() - overflowsBefore);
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
  (void)system(("rm -rf '" + folder + "'").c_str());
}
BENCHMARK(BM_WebServiceLoad)
    ->Name("WebServiceLoad")
    ->ArgNames({"store", "clients"})
    ->ArgsProduct({{0, 1}, {1, 10, 100}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
}  // namespace
