// LobbyServerBench.cpp - the lobby server program under load: 1,000 scripted clients on loopback log in
// (INIT, LOGIN, LIST), then chat lines go out at a steady pace and every client hears every line.
// Figures: logins per second, the delay of a chat line from its sender to each listener (50th and 99th
// percentile), the server's memory and the datagrams its socket dropped (a full receive queue). The
// server is kept on one processor.
//
//   ZorvikBench --benchmark_filter=LobbyServerLoad
//   ZORVIK_LOBBY_BENCH_CLIENTS=200 (fewer clients), ZORVIK_LOBBY_BENCH_CPU=3 (the server's processor),
//   ZORVIK_LOBBY_BENCH_CHAT_MS=100 (a chat line every 100 ms; default 500), ZORVIK_LOBBY_BENCH_LINES=60,
//   ZORVIK_LOBBY_BENCH_LOG=FILE (the server's log is written there at the end)
//
// Every line goes to every client: 1,000 datagrams a line. On loopback the kernel delivers each of them
// on the sending processor, so the server's processor also carries the receiving half of the network.
// The delay is measured in this process, which also runs the 1,000 clients (a service thread each in
// the peer layer): an upper bound of the server's own relay time.
#include "LobbyServerProcess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
double NowMs()
{
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

std::string ProgramBesideMe()
{
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  std::string path(self, n > 0 ? size_t(n) : 0);
  return path.substr(0, path.rfind('/') + 1) + "ZorvikLobbyServer";
}

// "VmHWM" or "VmRSS" of a process, in MiB.
double MemoryMiB(pid_t pid, const char* field)
{
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0)
      return std::atof(line.c_str() + strlen(field) + 1) / 1024.0;
  return 0;
}

// User and system processor seconds a process has used.
double CpuSeconds(pid_t pid)
{
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');  // the name may hold blanks
  if (close == std::string::npos)
    return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i == 14 || i == 15)
      ticks += std::atof(field.c_str());
  return ticks / double(sysconf(_SC_CLK_TCK));
}

// Datagrams the system dropped because the socket bound to 127.0.0.1:port had a full receive queue.
double SocketDrops(uint16_t port)
{
  std::ifstream table("/proc/net/udp");
  char local[32];
  snprintf(local, sizeof(local), "0100007F:%04X", unsigned(port));
  std::string line;
  while (std::getline(table, line))
  {
    std::istringstream fields(line);
    std::string slot, address, field;
    if (!(fields >> slot >> address) || address != local)
      continue;
    while (fields >> field)
      ;  // the last column
    return std::atof(field.c_str());
  }
  return 0;
}

int EnvInt(const char* name, int fallback)
{
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

struct BenchClient
{
  LobbyPeerClient peer;
  KRsLoginMsg login;
  int step = 0;  // 0 connecting, 1 INIT sent, 2 LOGIN sent, 3 LIST sent, 4 done
  uint16_t tableId = 0;
};

// Handles what a client received: the login steps, keep-alives, chat delays.
void Handle(BenchClient& c, const LobbyBytes& m, std::vector<double>* delays)
{
  switch (m[0])
  {
  case KRS_INIT_RESPONSE:
    c.peer.Send(LobbyBuildLogin(c.login));
    c.step = 2;
    break;
  case KRS_LOGIN_ACCEPTED:
  {
    KRsLoginAcceptedMsg accepted;
    if (LobbyParseLoginAccepted(m, &accepted))
      c.tableId = accepted.tableId;
    c.peer.Send(LobbyBuildList({c.login.loginProgram, c.login.room, c.login.gameType}));
    c.step = 3;
    break;
  }
  case KRS_LIST_RESPONSE_V3to6:
    c.step = 4;
    break;
  case KRS_KEEP_ALIVE:
    c.peer.Send(m);
    break;
  case KRS_CHAT_TEXT:
  {
    KRsChatTextMsg chat;
    if (delays && LobbyParseChatText(m, &chat))
      delays->push_back(NowMs() - std::atof(chat.text.c_str()));
    break;
  }
  default:
    break;
  }
}

void PollAll(std::vector<std::unique_ptr<BenchClient>>& clients, std::vector<double>* delays)
{
  LobbyBytes m;
  for (auto& c : clients)
  {
    if (c->step == 0 && c->peer.Connected())
    {
      c->peer.Send(LobbyBuildInitRequest({c->login.userId}));
      c->step = 1;
    }
    while (c->peer.Poll(&m))
      Handle(*c, m, delays);
  }
}

void BM_LobbyServerLoad(benchmark::State& state)
{
  const int numClients = EnvInt("ZORVIK_LOBBY_BENCH_CLIENTS", 1000);
  const int cpu = EnvInt("ZORVIK_LOBBY_BENCH_CPU", int(sysconf(_SC_NPROCESSORS_ONLN)) - 1);
  rlimit files;
  if (getrlimit(RLIMIT_NOFILE, &files) == 0)
  {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  for (auto _ : state)
  {
    LobbyServerProcess server;
    if (!server.Start(ProgramBesideMe(), {"--max-players", std::to_string(numClients + 16)}, cpu))
    {
      state.SkipWithError("the lobby server did not start");
      return;
    }
    std::vector<std::unique_ptr<BenchClient>> clients;
    for (int i = 0; i < numClients; ++i)
    {
      auto c = std::make_unique<BenchClient>();
      c->login.gameType = LOBBY_GAME_CASUAL;
      c->login.loginProgram = "ZorvikR3";
      c->login.platform = 'W';
      c->login.version = LobbyLoginVersion(3.0);
      c->login.userId = 30090;
      c->login.userName = "Player " + std::to_string(i);
      c->login.room = "Main";
      c->login.country = "GB";
      c->login.playerPort = 43710;
      c->login.lanIp = "192.168.1.20";
      c->login.extraInfo = "C";
      clients.push_back(std::move(c));
    }

    // Logins: at most 50 connections being made at once, as a crowd arriving.
    const double loginStart = NowMs();
    size_t started = 0;
    auto done = [&] {
      return std::all_of(clients.begin(), clients.end(), [](const auto& c) { return c->step == 4; });
    };
    while (!done() && NowMs() - loginStart < 300000)
    {
      int pending = 0;
      for (size_t i = 0; i < started; ++i)
        pending += clients[i]->step < 4 ? 1 : 0;
      while (started < clients.size() && pending < 50)
      {
        clients[started++]->peer.StartConnect(server.Port());
        ++pending;
      }
      PollAll(clients, nullptr);
    }
    const double loginSeconds = (NowMs() - loginStart) / 1000.0;
    int loggedIn = 0, lost = 0, atStep[4] = {};
    for (const auto& c : clients)
    {
      loggedIn += c->step == 4 ? 1 : 0;
      lost += c->peer.Lost() ? 1 : 0;
      if (c->step < 4)
        ++atStep[c->step];
    }
    if (loggedIn < numClients)
      fprintf(stderr, "Not logged in: %d connecting, %d after INIT, %d after LOGIN, %d after LIST; %d lost.\n",
              atStep[0], atStep[1], atStep[2], atStep[3], lost);

    // Let the joined notices drain, then chat: one line at a time from a different client.
    for (double until = NowMs() + 2000; NowMs() < until;)
      PollAll(clients, nullptr);
    const int lines = EnvInt("ZORVIK_LOBBY_BENCH_LINES", 60);
    const double interval = EnvInt("ZORVIK_LOBBY_BENCH_CHAT_MS", 500);
    std::vector<double> delays;
    delays.reserve(size_t(numClients) * size_t(lines));
    const double chatStart = NowMs(), chatCpuStart = CpuSeconds(server.Pid());
    double next = NowMs();
    for (int line = 0; line < lines; ++line)
    {
      while (NowMs() < next)
        PollAll(clients, &delays);
      BenchClient& sender = *clients[size_t(line * 7919) % clients.size()];
      char text[32];
      snprintf(text, sizeof(text), "%.3f", NowMs());
      sender.peer.Send(LobbyBuildChatText({sender.tableId, 30090, text}));
      next += interval;
    }
    for (double until = NowMs() + 3000; NowMs() < until && delays.size() < size_t(lines) * loggedIn;)
      PollAll(clients, &delays);

    const double chatCpuShare = (CpuSeconds(server.Pid()) - chatCpuStart) / ((NowMs() - chatStart) / 1000.0);
    std::sort(delays.begin(), delays.end());
    const auto percentile = [&delays](double p) {
      return delays.empty() ? 0.0 : delays[std::min(delays.size() - 1, size_t(p * double(delays.size())))];
    };
    state.counters["clients"] = loggedIn;
    state.counters["lost"] = lost;
    state.counters["chat_lines_per_s"] = 1000.0 / interval;
    state.counters["logins_per_s"] = loggedIn / loginSeconds;
    state.counters["chat_heard"] = double(delays.size());
    state.counters["chat_p50_ms"] = percentile(0.50);
    state.counters["chat_p99_ms"] = percentile(0.99);
    state.counters["chat_max_ms"] = delays.empty() ? 0.0 : delays.back();
    state.counters["server_cpu_chat_pct"] = 100.0 * chatCpuShare;  // of its one processor
    state.counters["server_socket_drops"] = SocketDrops(server.Port());
    state.counters["server_rss_MiB"] = MemoryMiB(server.Pid(), "VmRSS:");
    state.counters["server_peak_MiB"] = MemoryMiB(server.Pid(), "VmHWM:");
    clients.clear();
    server.Stop(nullptr);
    if (const char* logFile = std::getenv("ZORVIK_LOBBY_BENCH_LOG"))
      std::ofstream(logFile) << server.Output();
  }
}
BENCHMARK(BM_LobbyServerLoad)->Name("LobbyServerLoad")->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
}  // namespace
