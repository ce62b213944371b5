// LobbyServerBench.cpp - the lobby server program under load: scripted clients on loopback log in
// (INIT, LOGIN, LIST), then chat lines go out at a steady pace and every client hears every line. Each
// client shows a ticket of its own account, signed with a ticket key the bench writes to a file for the
// server (as the web service signs), and seals its connection from the login on with the ticket's
// connection key, through the game's own login seal (LobbyLoginSealKeys, LobbySealLogin).
// Figures: logins per second, the delay of a chat line from its sender to each listener (50th and 99th
// percentile over every receipt), the server's processor seconds for the logins and share while
// chatting, its memory, the datagrams it sent and received, the messages it sent again (an
// acknowledgement late or lost), and the datagrams its socket dropped (a full receive queue). The
// processor seconds and datagrams hardly depend on what else the machine runs.
//
//   ZorvikBench --benchmark_filter=LobbyServerLoad            (200, 500 and 1,000 clients)
//   ZorvikBench --benchmark_filter=LobbyServerLoad/clients:1000
//   ZORVIK_LOBBY_BENCH_CPU=3 (the server's processor; default the last), ZORVIK_LOBBY_BENCH_PROCS=4 (client
//   processes), ZORVIK_LOBBY_BENCH_CHAT_MS=100 (a chat line every 100 ms; default 500),
//   ZORVIK_LOBBY_BENCH_SEAL=0 (the clients show their tickets but send no salt: the server takes their
//   logins unsealed, to compare), ZORVIK_LOBBY_BENCH_LINES=60, ZORVIK_LOBBY_BENCH_LOG=FILE (the server's log is written there at the end),
//   ZORVIK_LOBBY_BENCH_SERVER=PROGRAM (another build of the server, to compare),
//   ZORVIK_LOBBY_BENCH_SERVER_FIRST=0 (the server keeps a normal priority), ZORVIK_LOBBY_BENCH_STEER=0 (the
//   machine's own loopback), ZORVIK_LOBBY_BENCH_STEER_MASK=4 (hex: the processors among the clients' that
//   receive what the loopback carries; default all of them), ZORVIK_LOBBY_BENCH_NICE=0 (the client processes' nice value, each in a
//   session of its own; default -10 for root: a client woken by a line, or sending one, then runs at once
//   on a machine busy with other work, as on a player's own machine)
//
// The server runs alone on its processor, ahead of whatever else the machine runs there (real-time
// round robin, when the bench may: root or CAP_SYS_NICE). On a machine shared with builds and tests, a
// server of normal priority gets a few percent of its processor at times: its socket's queue then holds
// seconds of acknowledgements and pings ahead of the next chat line, which is what the bench would
// measure. The clients are spread over several processes (a service thread each in the peer layer) on
// the processors the bench was given (taskset) less the server's. A chat line carries the steady clock
// at its send; each receiving client's peer layer stamps the arrival when it takes the line off the
// wire, so the delay is the server's relay plus the network's, whatever the clients' own loops are
// doing (but not whatever else keeps the clients' processors busy: the sender's line and the receipts
// wait for their threads to run, hence their priority). With a thousand listeners, one line late for all
// of them is 1.7% of the receipts: chat_lines_late counts the lines whose median delay passed 20 ms;
// chat_first_ms (a line's first listener) and chat_fanout_ms (from it to the line's 99th percentile
// listener) tell the time before the fan-out from the fan-out itself.
// Everything runs in a network namespace of the bench's own when it may (root), whose loopback steers
// each datagram to a clients' processor: on the machine's loopback the kernel delivers each datagram on
// the sending processor, and the server's processor then also carries the receiving half of the
// network for every client (about half of its time while chatting).
#include "BenchMain.h"
#include "LobbyAbuse.h"
#include "LobbyLogin.h"
#include "LobbyServerProcess.h"
#include "LobbyTicket.h"
#include "MpNetWire.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <functional>
#include <random>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Every client of the load bench comes from 127.0.0.1: each limit the server keeps for one address is
// lifted for it, or the clients past it are refused and the figures are a few clients' (the unlogged
// share of 4 once refused 1,850 of 2,000). A limit added to the server for one address belongs here.
constexpr const char* kOneAddressLifts[] = {
  "--max-per-address", "4095", "--logins-per-address", "4000", "--max-unlogged", "4000",
  "--unlogged-per-address", "4000",
};

// The server program: ZORVIK_LOBBY_BENCH_SERVER, or the one beside the bench.
std::string ServerProgram()
{
  if (const char* program = std::getenv("ZORVIK_LOBBY_BENCH_SERVER"); program && *program)
    return program;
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
  std::string bindIp = "127.0.0.1";
  int step = 0;  // 0 connecting, 1 INIT sent, 2 LOGIN sent, 3 LIST sent, 4 done, 5 logged out by the server
  uint16_t tableId = 0;
  bool seals = false;  // its ticket's key is known: it seals its login as a game does
  LobbyTicketKey connectionKey{};
};

// How the honest clients come: all from 127.0.0.1 (the server's limits per address lifted), or each
// four from an address of their own with a signed ticket of their own account (the server as a public
// lobby runs it, all its limits in force).
struct HonestSetup
{
  bool ownAddresses = false;
  bool tickets = false;
  bool seal = true;  // with tickets: each client seals its login as the game does (else it sends no salt)
  LobbyTicketKey key{};
};

// The address of client i when the clients come from addresses of their own: 127.1.x.y, four a piece.
std::string HonestAddress(int i)
{
  const int a = i / 4;
  return "127.1." + std::to_string(a / 250) + "." + std::to_string(a % 250 + 1);
}

// What the bench tells a client process, and what it answers (each fits a pipe's atomic write).
enum CommandKind : int
{
  kLogIn = 1,  // connect and log in every client
  kChat = 2,   // send the lines of this process's clients at their times, then report the delays
  kQuit = 3,
  kStatus = 4,  // report how many clients are still logged in (a LoginReport)
};
struct Command
{
  int kind = 0;
  uint16_t port = 0;
  uint64_t startNs = 0;     // the first line's time (MpNetNowNs)
  uint64_t intervalNs = 0;
  int lines = 0;
};
// One client's hearing of a line: the line (its send time) and the delay.
struct Receipt
{
  uint64_t sentNs = 0;
  double ms = 0;
};
struct LoginReport
{
  int loggedIn = 0, lost = 0;
  int atStep[4] = {};
  uint64_t doneNs = 0;
};

// Moves all the bytes through a pipe, across interruptions; false when the other end closed.
bool PipeAll(int fd, uint8_t* p, size_t size, bool writing)
{
  while (size > 0)
  {
    const ssize_t n = writing ? write(fd, p, size) : read(fd, p, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

bool ReadAll(int fd, void* data, size_t size) { return PipeAll(fd, static_cast<uint8_t*>(data), size, false); }

bool WriteAll(int fd, const void* data, size_t size)
{
  return PipeAll(fd, const_cast<uint8_t*>(static_cast<const uint8_t*>(data)), size, true);
}

// Every thread of the server first on its processor: real-time round robin (a server thread waits
// for the network between passes, so the rest of that processor's work still runs). The machine's
// other work (builds, tests) can otherwise take most of the processor at the moments the server needs
// it; with the kernel's automatic groups (sched_autogroup) a nice value only weighs against the bench's
// own session. False when the system refused (it needs root or CAP_SYS_NICE).
bool ServerFirst(pid_t pid)
{
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir)
    return false;
  bool all = true;
  sched_param param{};
  param.sched_priority = 10;
  while (const dirent* entry = readdir(dir))
  {
    const int tid = std::atoi(entry->d_name);
    if (tid > 0 && sched_setscheduler(tid, SCHED_RR, &param) != 0)
      all = false;
  }
  closedir(dir);
  return all;
}

// The bench's own network: a private network namespace whose loopback hands each datagram to one of the
// clients' processors (receive packet steering) instead of delivering it on the sending processor. On
// plain loopback the server's processor also does the receiving half of the network for every client
// (putting each datagram in its socket and waking its thread), the work of the clients' own machines
// in a real lobby, which there takes the server nothing. Needs root (CAP_SYS_ADMIN); the bench uses the
// machine's loopback without it. The destructor goes back to the bench's own network.
class SteeredLoopback
{
public:
  // True when the bench and the processes it starts from now on are inside.
  bool Enter(const cpu_set_t& clients)
  {
    const int n = int(sysconf(_SC_NPROCESSORS_ONLN));
    if (n < 2 || n > 32 || CPU_COUNT(&clients) == 0)
      return false;  // one group of the mask's hex digits
    m_home = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    if (m_home < 0 || unshare(CLONE_NEWNET) != 0)
      return false;
    m_inside = true;
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    snprintf(request.ifr_name, sizeof(request.ifr_name), "lo");
    bool up = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = short(request.ifr_flags | IFF_UP);
    up = up && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    if (fd >= 0)
      close(fd);
    if (!up)
      return Leave();
    char mask[16];
    unsigned bits = 0;
    for (int i = 0; i < n; ++i)
      bits |= CPU_ISSET(i, &clients) ? 1u << i : 0u;
    if (const char* only = std::getenv("ZORVIK_LOBBY_BENCH_STEER_MASK"); only && *only)
      bits &= unsigned(std::strtoul(only, nullptr, 16));
    if (bits == 0)
      return Leave();
    snprintf(mask, sizeof(mask), "%x", bits);
    // The namespace's loopback is seen in a sysfs mounted from inside it: a child with mounts of its own
    // mounts one (the bench's own view of /sys stays as it is).
    const pid_t pid = fork();
    if (pid == 0)
    {
      if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount("sysfs", "/sys", "sysfs", 0, nullptr) != 0)
        _exit(1);
      FILE* f = fopen("/sys/class/net/lo/queues/rx-0/rps_cpus", "w");
      const bool written = f && fputs(mask, f) >= 0;
      _exit(f && fclose(f) == 0 && written ? 0 : 1);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0)
      return true;
    return Leave();
  }

  ~SteeredLoopback()
  {
    Leave();
    if (m_home >= 0)
      close(m_home);
  }

private:
  // Back to the bench's own network; false.
  bool Leave()
  {
    if (m_inside && setns(m_home, CLONE_NEWNET) != 0)
      fprintf(stderr, "The bench could not go back to its own network (%s).\n", strerror(errno));
    m_inside = false;
    return false;
  }

  int m_home = -1;
  bool m_inside = false;
};

// The calling process (a client process) in a session of its own with that nice value: the kernel's
// automatic groups weigh a nice value only against the rest of its session, so the session's own
// weight is set too.
void OwnSessionWithNice(int nice)
{
  setsid();
  std::ofstream("/proc/self/autogroup") << nice;
  if (setpriority(PRIO_PROCESS, 0, nice) != 0)
    fprintf(stderr, "A client process keeps its priority (%s).\n", strerror(errno));
}

// The processors the bench was given (taskset) but the server's: the clients' share of the machine.
cpu_set_t ClientProcessors(int serverCpu)
{
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) != 0)
    for (int i = 0, n = int(sysconf(_SC_NPROCESSORS_ONLN)); i < n; ++i)
      CPU_SET(i, &set);
  CPU_CLR(serverCpu, &set);
  return set;
}

// The clients' processors only (see ClientProcessors).
void KeepOffProcessor(pid_t pid, const cpu_set_t& clients)
{
  if (CPU_COUNT(&clients) > 0)
    sched_setaffinity(pid, sizeof(clients), &clients);
}

// One process's share of the clients: client i of the whole run is client i / procs of process
// i % procs.
class ClientProcess
{
public:
  ClientProcess(int index, int procs, int numClients, const HonestSetup& setup) : m_index(index), m_procs(procs)
  {
    for (int i = index; i < numClients; i += procs)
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
      if (setup.ownAddresses)
        c->bindIp = HonestAddress(i);
      if (setup.tickets)
      {
        c->login.ticket = LobbySignTicket({100000 + i, c->login.userName, "GB", true, int64_t(time(nullptr)) + 3600}, setup.key);
        c->seals = setup.seal;
        c->connectionKey = LobbyTicketConnectionKey(c->login.ticket, setup.key);
      }
      m_clients.push_back(std::move(c));
    }
    m_pendingMost = std::max(1, 50 / procs);
  }

  // Follows the bench's commands until it says quit.
  void Run(int commands, int reports)
  {
    Command command;
    while (ReadAll(commands, &command, sizeof(command)) && command.kind != kQuit)
    {
      if (command.kind == kLogIn)
      {
        LoginReport report = LogIn(command.port);
        WriteAll(reports, &report, sizeof(report));
      }
      else if (command.kind == kStatus)
      {
        LoginReport report = Status();
        WriteAll(reports, &report, sizeof(report));
      }
      else if (command.kind == kChat)
      {
        Chat(command, commands);
        const uint64_t count = m_delays.size();
        WriteAll(reports, &count, sizeof(count));
        WriteAll(reports, m_delays.data(), count * sizeof(Receipt));
      }
      IdleUntilCommand(commands);
    }
    m_clients.clear();
  }

private:
  // Logins: at most 50 connections being made at once in all processes, as a crowd arriving.
  LoginReport LogIn(uint16_t port)
  {
    const uint64_t start = MpNetNowNs();
    size_t started = 0;
    // A client whose connection failed or was lost is counted at the end; it holds no place meanwhile.
    auto waiting = [](const BenchClient& c) { return c.step < 4 && !c.peer.Lost(); };
    auto done = [&] {
      return std::none_of(m_clients.begin(), m_clients.end(), [&](const auto& c) { return waiting(*c); });
    };
    while (!done() && MpNetNowNs() - start < 120000000000ull)
    {
      int pending = 0;
      for (size_t i = 0; i < started; ++i)
        pending += waiting(*m_clients[i]) ? 1 : 0;
      while (started < m_clients.size() && pending < m_pendingMost)
      {
        m_clients[started]->peer.StartConnect(port, m_clients[started]->bindIp.c_str());
        ++started;
        ++pending;
      }
      if (PollAll() == 0)
        usleep(500);
    }
    return Status();
  }

  // Logged in (and not lost) now; lost (the connection, or the login ended by the server); where the
  // others stopped.
  LoginReport Status() const
  {
    LoginReport report;
    report.doneNs = MpNetNowNs();
    for (const auto& c : m_clients)
    {
      report.loggedIn += c->step == 4 && !c->peer.Lost() ? 1 : 0;
      report.lost += c->peer.Lost() || c->step == 5 ? 1 : 0;
      if (c->step < 4)
        ++report.atStep[c->step];
    }
    return report;
  }

  // Sends this process's lines at their times and gathers the delays of every line heard, until every
  // client has heard every line or 3 s after the last.
  void Chat(const Command& command, int commands)
  {
    m_delays.clear();
    m_heard = 0;
    m_measuring = true;
    int loggedIn = 0;
    for (const auto& c : m_clients)
      loggedIn += c->step == 4 ? 1 : 0;
    const size_t total = m_clients.size() * size_t(m_procs);
    const uint64_t last = command.startNs + uint64_t(command.lines - 1) * command.intervalNs;
    int line = 0;
    while (true)
    {
      const uint64_t now = MpNetNowNs();
      for (; line < command.lines && now >= command.startNs + uint64_t(line) * command.intervalNs; ++line)
      {
        const size_t sender = size_t(line) * 7919 % total;
        if (int(sender % size_t(m_procs)) != m_index || sender / size_t(m_procs) >= m_clients.size())
          continue;
        BenchClient& c = *m_clients[sender / size_t(m_procs)];
        if (c.step != 4)
          continue;
        char text[32];
        snprintf(text, sizeof(text), "%" PRIu64, MpNetNowNs());
        c.peer.Send(LobbyBuildChatText({c.tableId, 30090, text}));
      }
      if (line >= command.lines &&
          (m_heard >= size_t(command.lines) * size_t(loggedIn) || now > last + 3000000000ull))
        break;
      if (PollAll() == 0)
      {
        pollfd wait = {commands, POLLIN, 0};
        poll(&wait, 1, 1);
      }
    }
    m_measuring = false;
  }

  // Keeps the clients answering until the next command.
  void IdleUntilCommand(int commands)
  {
    pollfd wait = {commands, POLLIN, 0};
    while (poll(&wait, 1, 2) == 0)
      PollAll();
  }

  int PollAll()
  {
    int handled = 0;
    for (auto& c : m_clients)
    {
      if (c->step == 0 && c->peer.Connected())
      {
        c->peer.Send(LobbyBuildInitRequest({c->login.userId}));
        c->step = 1;
      }
      while (c->peer.Poll(&m_message))
      {
        Handle(*c);
        ++handled;
      }
    }
    return handled;
  }

  // The login steps, keep-alives, chat delays.
  void Handle(BenchClient& c)
  {
    const LobbyBytes& m = m_message;
    switch (m[0])
    {
    case KRS_INIT_RESPONSE:
    {
      KRsInitMsg init;
      if (c.seals && LobbyParseInitResponse(m, &init) && init.hasSalt)
        LobbySealLogin(c.peer.Peer(), c.peer.Peer()->GetSystemAddressFromGuid(c.peer.Server()),
                       LobbyLoginSealKeys(c.connectionKey, init.salt, &c.login.salt));
      c.peer.Send(LobbyBuildLogin(c.login));
      c.step = 2;
      break;
    }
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
    case KRS_LOGOUT_V3_TO_V6:
      c.step = 5;
      break;
    case KRS_CHAT_TEXT:
    {
      KRsChatTextMsg chat;
      if (m_measuring && LobbyParseChatText(m, &chat))
      {
        const uint64_t sent = std::strtoull(chat.text.c_str(), nullptr, 10);
        m_delays.push_back({sent, double(int64_t(c.peer.lastArrivalNs - sent)) / 1e6});
        ++m_heard;
      }
      break;
    }
    default:
      break;
    }
  }

  int m_index, m_procs;
  int m_pendingMost = 50;
  std::vector<std::unique_ptr<BenchClient>> m_clients;
  LobbyBytes m_message;
  bool m_measuring = false;
  size_t m_heard = 0;
  std::vector<Receipt> m_delays;
};

struct ClientProcessHandle
{
  pid_t pid = -1;
  int commands = -1;  // the bench writes
  int reports = -1;   // the bench reads
};

// Forks the client processes (before the bench makes any thread of its own).
std::vector<ClientProcessHandle> StartClientProcesses(int procs, int numClients, const cpu_set_t& cpus, int nice,
                                                      const HonestSetup& setup = {})
{
  std::vector<ClientProcessHandle> handles;
  for (int i = 0; i < procs; ++i)
  {
    int down[2], up[2];
    if (pipe(down) != 0 || pipe(up) != 0)
      break;
    const pid_t pid = fork();
    if (pid == 0)
    {
      close(down[1]);
      close(up[0]);
      for (const ClientProcessHandle& h : handles)
      {
        close(h.commands);
        close(h.reports);
      }
      KeepOffProcessor(0, cpus);
      if (nice != 0)
        OwnSessionWithNice(nice);  // the clients' threads inherit it
      {
        ClientProcess process(i, procs, numClients, setup);
        process.Run(down[0], up[1]);
      }
      _exit(0);
    }
    close(down[0]);
    close(up[1]);
    if (pid < 0)
    {
      close(down[1]);
      close(up[0]);
      break;
    }
    handles.push_back({pid, down[1], up[0]});
  }
  return handles;
}

void StopClientProcesses(std::vector<ClientProcessHandle>& handles)
{
  Command quit;
  quit.kind = kQuit;
  for (ClientProcessHandle& h : handles)
  {
    WriteAll(h.commands, &quit, sizeof(quit));
    close(h.commands);
  }
  for (ClientProcessHandle& h : handles)
  {
    int status = 0;
    waitpid(h.pid, &status, 0);
    close(h.reports);
  }
  handles.clear();
}

// The client processes' reports added up.
LoginReport GatherReports(std::vector<ClientProcessHandle>& clients)
{
  LoginReport all;
  for (ClientProcessHandle& h : clients)
  {
    LoginReport r;
    ReadAll(h.reports, &r, sizeof(r));
    all.loggedIn += r.loggedIn;
    all.lost += r.lost;
    for (int i = 0; i < 4; ++i)
      all.atStep[i] += r.atStep[i];
    all.doneNs = std::max(all.doneNs, r.doneNs);
  }
  return all;
}

// Every client process logs its clients in.
LoginReport LogInAll(std::vector<ClientProcessHandle>& clients, uint16_t port)
{
  Command command;
  command.kind = kLogIn;
  command.port = port;
  for (ClientProcessHandle& h : clients)
    WriteAll(h.commands, &command, sizeof(command));
  return GatherReports(clients);
}

// Every client process's chat receipts, once its lines are over.
std::vector<Receipt> GatherReceipts(std::vector<ClientProcessHandle>& clients)
{
  std::vector<Receipt> receipts;
  for (ClientProcessHandle& h : clients)
  {
    uint64_t count = 0;
    ReadAll(h.reports, &count, sizeof(count));
    std::vector<Receipt> part(count);
    ReadAll(h.reports, part.data(), count * sizeof(Receipt));
    receipts.insert(receipts.end(), part.begin(), part.end());
  }
  return receipts;
}

// The p-th quantile of sorted values (0 for none).
double Percentile(const std::vector<double>& sorted, double p)
{
  return sorted.empty() ? 0.0 : sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))];
}

// A ticket key in a file of mode 0600 (removed by the destructor).
struct TicketKeyFile
{
  LobbyTicketKey key{};
  std::string path;
  TicketKeyFile()
  {
    char name[] = "/tmp/zorvik-bench-ticket-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
      return;
    std::random_device random;
    std::string hex;
    for (uint8_t& b : key)
    {
      b = uint8_t(random());
      char two[3];
      snprintf(two, sizeof(two), "%02x", unsigned(b));
      hex += two;
    }
    hex += "\n";
    path = name;
    if (write(fd, hex.data(), hex.size()) != ssize_t(hex.size()))
      path.clear();
    close(fd);
  }
  ~TicketKeyFile()
  {
    if (!path.empty())
      unlink(path.c_str());
  }
};

void BM_LobbyServerLoad(benchmark::State& state)
{
  const int numClients = int(state.range(0));
  const int cpu = EnvInt("ZORVIK_LOBBY_BENCH_CPU", int(sysconf(_SC_NPROCESSORS_ONLN)) - 1);
  const int procs = std::clamp(EnvInt("ZORVIK_LOBBY_BENCH_PROCS", 4), 1, 64);
  const int nice = std::clamp(EnvInt("ZORVIK_LOBBY_BENCH_NICE", geteuid() == 0 ? -10 : 0), -20, 19);
  const bool serverFirst = EnvInt("ZORVIK_LOBBY_BENCH_SERVER_FIRST", 1) != 0;
  rlimit files;
  if (getrlimit(RLIMIT_NOFILE, &files) == 0)
  {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  const bool steer = EnvInt("ZORVIK_LOBBY_BENCH_STEER", 1) != 0;
  const bool seal = EnvInt("ZORVIK_LOBBY_BENCH_SEAL", 1) != 0;
  for (auto _ : state)
  {
    const cpu_set_t clientCpus = ClientProcessors(cpu);
    SteeredLoopback network;
    const bool steered = steer && network.Enter(clientCpus);
    if (steer && !steered)
      fprintf(stderr, "The bench runs on the machine's loopback: the server's processor also delivers what it sends.\n");
    TicketKeyFile keyFile;
    HonestSetup setup;
    setup.tickets = true;
    setup.seal = seal;
    setup.key = keyFile.key;
    std::vector<ClientProcessHandle> clients = StartClientProcesses(procs, numClients, clientCpus, nice, setup);
    KeepOffProcessor(0, clientCpus);
    LobbyServerProcess server;
    std::vector<std::string> arguments = {"--max-players", std::to_string(numClients + 16), "--ticket-key", keyFile.path};
    arguments.insert(arguments.end(), std::begin(kOneAddressLifts), std::end(kOneAddressLifts));
    std::string lifted;
    for (size_t i = 0; i < std::size(kOneAddressLifts); i += 2)
      lifted += std::string(lifted.empty() ? "" : " ") + kOneAddressLifts[i] + " " + kOneAddressLifts[i + 1];
    fprintf(stderr, "Every client comes from 127.0.0.1; the server's limits for one address are lifted: %s\n",
            lifted.c_str());
    if (keyFile.path.empty() || int(clients.size()) != procs || !server.Start(ServerProgram(), arguments, cpu))
    {
      StopClientProcesses(clients);
      state.SkipWithError("the lobby server or the client processes did not start");
      return;
    }
    if (serverFirst && !ServerFirst(server.Pid()))
      fprintf(stderr, "The server keeps its normal priority (%s): other work on its processor delays it.\n",
              strerror(errno));

    const uint64_t loginStart = MpNetNowNs();
    const double loginCpuStart = CpuSeconds(server.Pid());
    const LoginReport all = LogInAll(clients, server.Port());
    const double loginSeconds = double(all.doneNs - loginStart) / 1e9;
    const double loginCpu = CpuSeconds(server.Pid()) - loginCpuStart;
    if (all.loggedIn < numClients || all.lost > 0)
    {
      fprintf(stderr, "Not logged in: %d connecting, %d after INIT, %d after LOGIN, %d after LIST; %d lost.\n",
              all.atStep[0], all.atStep[1], all.atStep[2], all.atStep[3], all.lost);
      StopClientProcesses(clients);
      server.Stop(nullptr);
      BenchLostWork(state, std::to_string(numClients - all.loggedIn) + " of " + std::to_string(numClients) +
                             " clients not logged in, " + std::to_string(all.lost) + " lost");
      return;
    }

    // Let the joined notices drain, then chat: one line at a time from a different client.
    usleep(2000000);
    const int lines = EnvInt("ZORVIK_LOBBY_BENCH_LINES", 60);
    const double interval = EnvInt("ZORVIK_LOBBY_BENCH_CHAT_MS", 500);
    Command command;
    command.kind = kChat;
    command.startNs = MpNetNowNs() + 100000000;
    command.intervalNs = uint64_t(interval * 1e6);
    command.lines = lines;
    const double chatCpuStart = CpuSeconds(server.Pid());
    const double chatDropsStart = SocketDrops(server.Port());
    for (ClientProcessHandle& h : clients)
      WriteAll(h.commands, &command, sizeof(command));
    std::vector<Receipt> receipts = GatherReceipts(clients);
    const double chatSeconds = double(MpNetNowNs() - command.startNs) / 1e9;
    const double chatCpuShare = (CpuSeconds(server.Pid()) - chatCpuStart) / chatSeconds;

    // A line late for most of its listeners was held up before its fan-out (its sender, the server, the
    // machine), not by it.
    std::sort(receipts.begin(), receipts.end(),
              [](const Receipt& a, const Receipt& b) { return a.sentNs != b.sentNs ? a.sentNs < b.sentNs : a.ms < b.ms; });
    // Where a line's delay goes: until its first listener hears it (the sender, the server's relay
    // before the fan-out, the network), and from then until its 99th percentile listener (the fan-out).
    int lateLines = 0;
    std::vector<double> firsts, spreads;
    for (size_t first = 0, end = 0; first < receipts.size(); first = end)
    {
      for (end = first; end < receipts.size() && receipts[end].sentNs == receipts[first].sentNs; ++end)
        ;
      lateLines += receipts[first + (end - first) / 2].ms > 20.0 ? 1 : 0;
      firsts.push_back(receipts[first].ms);
      spreads.push_back(receipts[first + (end - first - 1) * 99 / 100].ms - receipts[first].ms);
    }
    const auto median = [](std::vector<double>& v) {
      std::sort(v.begin(), v.end());
      return v.empty() ? 0.0 : v[v.size() / 2];
    };
    std::vector<double> delays;
    delays.reserve(receipts.size());
    for (const Receipt& r : receipts)
      delays.push_back(r.ms);
    std::sort(delays.begin(), delays.end());
    state.counters["steered"] = steered ? 1 : 0;
    state.counters["sealed"] = seal ? 1 : 0;
    state.counters["clients"] = all.loggedIn;
    state.counters["lost"] = all.lost;
    state.counters["chat_lines_per_s"] = 1000.0 / interval;
    state.counters["logins_per_s"] = all.loggedIn / loginSeconds;
    state.counters["chat_heard"] = double(delays.size());
    state.counters["chat_p50_ms"] = Percentile(delays, 0.50);
    state.counters["chat_p99_ms"] = Percentile(delays, 0.99);
    state.counters["chat_max_ms"] = delays.empty() ? 0.0 : delays.back();
    state.counters["chat_lines_late"] = lateLines;  // lines whose median delay passed 20 ms
    state.counters["chat_first_ms"] = median(firsts);    // a line's first listener, median over lines
    state.counters["chat_fanout_ms"] = median(spreads);  // its first to its 99th percentile listener
    state.counters["server_cpu_chat_pct"] = 100.0 * chatCpuShare;  // of its one processor
    state.counters["server_socket_drops"] = SocketDrops(server.Port());
    state.counters["server_socket_drops_chat"] = SocketDrops(server.Port()) - chatDropsStart;
    state.counters["server_cpu_login_s"] = loginCpu;  // its processor seconds for all the logins
    state.counters["server_rss_MiB"] = MemoryMiB(server.Pid(), "VmRSS:");
    state.counters["server_peak_MiB"] = MemoryMiB(server.Pid(), "VmHWM:");
    StopClientProcesses(clients);
    server.Stop(nullptr);
    // The server's datagrams over the whole run (its last log lines): fewer for the same work is less
    // for every processor on the way.
    const std::string output = server.Output();
    unsigned long long sent = 0, received = 0;
    const size_t at = output.rfind("Datagrams: ");
    unsigned long long resent = 0;
    const int fields = at == std::string::npos ? 0 :
      sscanf(output.c_str() + at, "Datagrams: %llu sent, %llu received; %llu messages sent again", &sent, &received, &resent);
    if (fields >= 2)
    {
      state.counters["server_datagrams_sent"] = double(sent);
      state.counters["server_datagrams_received"] = double(received);
    }
    if (fields == 3)
      state.counters["server_messages_resent"] = double(resent);
    if (const char* logFile = std::getenv("ZORVIK_LOBBY_BENCH_LOG"))
      std::ofstream(logFile) << output;
    const size_t expected = size_t(lines) * size_t(all.loggedIn);  // every client hears every line
    state.counters["chat_expected"] = double(expected);
    if (delays.size() < expected)
      BenchLostWork(state, std::to_string(expected - delays.size()) + " of " + std::to_string(expected) +
                             " chat receipts never arrived");
  }
}
BENCHMARK(BM_LobbyServerLoad)
  ->Name("LobbyServerLoad")
  ->ArgName("clients")
  ->Arg(200)
  ->Arg(500)
  ->Arg(1000)
  ->Arg(2000)
  ->Iterations(1)
  ->Unit(benchmark::kSecond)
  ->UseRealTime();
// ================================================================================================
// The same lobby with one hostile client among the honest ones
//
//   ZorvikBench --benchmark_filter=LobbyServerHostile     (1,000 honest clients)
//   ZORVIK_LOBBY_BENCH_ABUSE_S=3 (seconds of each abuse; default 3), and the settings above.
//
// The honest clients come four from each address of their own (127.1.x.y) with their accounts' signed
// tickets, and the server runs as a public lobby does: a ticket key, its limits per address and budgets
// at their defaults. They chat as above while one hostile client, from addresses of its own (127.66.x.1,
// a fresh one for each abuse), runs each abuse in turn for a few seconds. Figures: honest clients still
// logged in at the end and lost (the connection, or the login ended by the server), the chat's delays
// over all the abuses and within each, the server's peak memory (after each abuse) and its log.

// What one abuse did, as the bench tells it.
struct AbuseResult
{
  std::string name;
  uint64_t startNs = 0, endNs = 0;
  int tries = 0;    // connections, logins, messages or datagrams the hostile client tried
  int through = 0;  // those the server let through (a connection open at the end, a login accepted, a
                    // message relayed or answered; for the flood, bytes answered)
  int closed = 0;   // the hostile client's connections the server closed
  size_t logBytes = 0;
  double peakMiB = 0, rssMiB = 0;
};

// The hostile client: each abuse in turn, in the bench's own process (off the server's processor).
class HostileClient
{
public:
  HostileClient(LobbyServerProcess& server, const LobbyTicketKey& key, double seconds)
    : m_server(server), m_key(key), m_phaseNs(uint64_t(seconds * 1e9))
  {
  }

  std::vector<AbuseResult> Run()
  {
    const std::pair<const char*, void (HostileClient::*)(AbuseResult&)> abuses[] = {
      {"slot holding by first bytes", &HostileClient::FirstBytes},
      {"slots from one address", &HostileClient::SlotsFromOneAddress},
      {"half-open flood", &HostileClient::HalfOpenFlood},
      {"oversized message", &HostileClient::Oversized},
      {"unlogged flood", &HostileClient::UnloggedFlood},
      {"log volume (other players' ids)", &HostileClient::LogVolume},
      {"duplicate name", &HostileClient::DuplicateName},
      {"forged ticket", &HostileClient::ForgedTicket},
      {"stranger with a listed identity", &HostileClient::Stranger},
    };
    std::vector<AbuseResult> results;
    const auto run = [&](const std::string& name, const std::function<void(AbuseResult&)>& abuse) {
      AbuseResult r;
      r.name = name;
      ++m_phase;
      m_ip = "127.66." + std::to_string(m_phase) + ".1";
      const size_t logStart = m_server.Output().size();
      r.startNs = MpNetNowNs();
      m_deadline = r.startNs + m_phaseNs;
      abuse(r);
      r.endNs = MpNetNowNs();
      // What it left open goes before the next begins (the server then forgets it).
      usleep(200000);
      r.logBytes = m_server.Output().size() - logStart;
      r.peakMiB = MemoryMiB(m_server.Pid(), "VmHWM:");
      r.rssMiB = MemoryMiB(m_server.Pid(), "VmRSS:");
      results.push_back(r);
    };
    for (const auto& [name, abuse] : abuses)
      run(name, [this, abuse = abuse](AbuseResult& r) { (this->*abuse)(r); });
    for (size_t k = 0; k < LobbyRelayedKinds().size(); ++k)
      run(std::string("past the budget: ") + LobbyRelayedKinds()[k].name, [this, k](AbuseResult& r) { Relayed(k, r); });
    return results;
  }

  // The abuses' total time, for the chat to cover it.
  static int NumAbuses() { return 9 + int(LobbyRelayedKinds().size()); }

private:
  using Clients = std::vector<std::unique_ptr<LobbyPeerClient>>;

  bool Before() const { return MpNetNowNs() < m_deadline; }
  int LeftMs() const { return Before() ? int((m_deadline - MpNetNowNs()) / 1000000) : 0; }

  // Polls the clients for ms; how many were lost (closed by the server).
  static int PollFor(Clients& clients, int ms)
  {
    const uint64_t end = MpNetNowNs() + uint64_t(ms) * 1000000;
    LobbyBytes m;
    do
    {
      for (auto& c : clients)
        while (c->Poll(&m))
        {
        }
      usleep(2000);
    } while (MpNetNowNs() < end);
    int lost = 0;
    for (auto& c : clients)
      lost += c->Lost() ? 1 : 0;
    return lost;
  }

  KRsLoginMsg Login(const std::string& name, int64_t account, const LobbyTicketKey& key) const
  {
    KRsLoginMsg m;
    m.gameType = LOBBY_GAME_CASUAL;
    m.loginProgram = "ZorvikR3";
    m.platform = 'W';
    m.version = LobbyLoginVersion(3.0);
    m.userId = 30090;
    m.userName = name;
    m.room = "Main";
    m.country = "GB";
    m.playerPort = 43710;
    m.extraInfo = "C";
    m.ticket = LobbySignTicket({account, name, "GB", true, int64_t(time(nullptr)) + 3600}, key);
    return m;
  }

  // Logs in with its own account and ticket; the table id, the first other player listed (table id and
  // identity), or false.
  // Logs in with its own account again and again until the phase ends, and hands each login to abuse
  // (which sends until the server closes it); a login that is refused is tried again shortly.
  template <class Abuse>
  void EachOwnLogin(AbuseResult& r, Abuse&& abuse)
  {
    while (Before())
    {
      LobbyPeerClient c;
      uint16_t own = 0;
      KRsPlayerRecord other;
      if (!LogInOwn(c, &own, &other))
      {
        usleep(100000);
        continue;
      }
      abuse(c, own, other);
      r.closed += c.Lost() ? 1 : 0;
    }
  }
  bool LogInOwn(LobbyPeerClient& c, uint16_t* tableId, KRsPlayerRecord* other)
  {
    LobbyBytes m;
    if (!LobbyAbuseLogIn(c, m_server.Port(), Login("Hostile " + std::to_string(m_phase), 900000 + m_phase, m_key),
                         m_ip.c_str(), &m, std::max(1, LeftMs())) ||
        m[0] != KRS_LOGIN_ACCEPTED)
      return false;
    KRsLoginAcceptedMsg accepted;
    std::vector<KRsPlayerRecord> list;
    if (!LobbyParseLoginAccepted(m, &accepted) || !c.Send(LobbyBuildList({"ZorvikR3", "Main", LOBBY_GAME_CASUAL})) ||
        !c.WaitFor(KRS_LIST_RESPONSE_V3to6, &m, std::max(1, LeftMs())) || !LobbyParseListResponse(m, &list) || list.size() < 2)
      return false;
    *tableId = accepted.tableId;
    *other = list[1];
    c.seen.clear();
    return true;
  }

  // Connections whose first message begins with the layer's identifiers of an opened, closed or lost
  // connection, sixteen at a time.
  void FirstBytes(AbuseResult& r)
  {
    const uint8_t firsts[] = {MP_ID_NEW_INCOMING_CONNECTION, MP_ID_DISCONNECTION_NOTIFICATION, MP_ID_CONNECTION_LOST};
    while (Before())
    {
      Clients batch;
      for (int i = 0; i < 16; ++i)
      {
        batch.push_back(std::make_unique<LobbyPeerClient>());
        batch.back()->StartConnect(m_server.Port(), m_ip.c_str());
      }
      PollFor(batch, 300);
      for (size_t i = 0; i < batch.size(); ++i)
        if (batch[i]->Connected() && !batch[i]->Lost())
        {
          LobbyAbuseSendRaw(*batch[i], {firsts[(r.tries + int(i)) % 3]});
          ++r.tries;
        }
      r.closed += PollFor(batch, 500);
      for (auto& c : batch)
        r.through += c->Connected() && !c->Lost() ? 1 : 0;
    }
  }

  // Hundreds of connections from one address, held without a login.
  void SlotsFromOneAddress(AbuseResult& r)
  {
    Clients held;
    for (int i = 0; i < 300; ++i)
    {
      held.push_back(std::make_unique<LobbyPeerClient>());
      held.back()->StartConnect(m_server.Port(), m_ip.c_str());
      ++r.tries;
    }
    r.closed = PollFor(held, LeftMs());
    for (auto& c : held)
      r.through += c->Connected() && !c->Lost() ? 1 : 0;
  }

  // Connect datagrams from one socket that never completes them: through counts the bytes answered.
  void HalfOpenFlood(AbuseResult& r)
  {
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in from{}, to{};
    from.sin_family = to.sin_family = AF_INET;
    inet_pton(AF_INET, m_ip.c_str(), &from.sin_addr);
    to.sin_port = htons(m_server.Port());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&from), sizeof(from)) != 0)
    {
      if (s >= 0)
        close(s);
      return;
    }
    uint8_t buf[2048];
    while (Before())
    {
      for (int i = 0; i < 100; ++i, ++r.tries)
      {
        const std::vector<uint8_t> d = LobbyAbuseConnectDatagram(uint32_t(r.tries + 1));
        sendto(s, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
      }
      ssize_t n;
      while ((n = recv(s, buf, sizeof(buf), 0)) > 0)
        r.through += int(n);
      usleep(10000);  // 10,000 datagrams a second
    }
    close(s);
  }

  // Messages of 8 MiB, two connections at a time.
  void Oversized(AbuseResult& r)
  {
    while (Before())
    {
      Clients pair;
      for (int i = 0; i < 2; ++i)
      {
        pair.push_back(std::make_unique<LobbyPeerClient>());
        MpNetLimits limits;
        limits.maxMessageBytes = 32u << 20;
        pair.back()->Peer()->SetLimits(limits);
        if (!pair.back()->Connect(m_server.Port(), std::max(1, LeftMs()), m_ip.c_str()))
          continue;
        std::vector<uint8_t> huge(8u << 20, 'x');
        huge[0] = uint8_t(KRS_CHAT_TEXT + MP_BASE_MSG_OFFSET);
        LobbyAbuseSendRaw(*pair.back(), huge);
        ++r.tries;
      }
      r.closed += PollFor(pair, 1000);
    }
  }

  // One connection that never logs in sends small messages as fast as it can; again when closed.
  void UnloggedFlood(AbuseResult& r)
  {
    while (Before())
    {
      LobbyPeerClient c;
      if (!c.Connect(m_server.Port(), std::max(1, LeftMs()), m_ip.c_str()))
        continue;
      LobbyBytes m;
      while (Before() && !c.Lost())
      {
        for (int i = 0; i < 50; ++i, ++r.tries)
          LobbyAbuseSendRaw(c, {uint8_t(KRS_CHAT_TEXT + MP_BASE_MSG_OFFSET), 1, 2, 3}, false);
        c.Poll(&m);
        usleep(1000);
      }
      r.closed += c.Lost() ? 1 : 0;
    }
  }

  // A login that sends chat lines in another player's name: each is refused (and would be a log line).
  void LogVolume(AbuseResult& r)
  {
    EachOwnLogin(r, [this, &r](LobbyPeerClient& c, uint16_t, const KRsPlayerRecord& other) {
      LobbyBytes m;
      while (Before() && !c.Lost())
      {
        for (int i = 0; i < 20; ++i, ++r.tries)
          c.Send(LobbyBuildChatText({other.tableId, 30090, "not mine"}));
        while (c.Poll(&m))
          r.through += m[0] == KRS_CHAT_TEXT ? 1 : 0;
        usleep(3000);
      }
    });
  }

  // Its own account (a good ticket) under a listed player's name, again and again.
  void DuplicateName(AbuseResult& r)
  {
    for (int i = 0; Before(); ++i, ++r.tries)
    {
      LobbyPeerClient c;
      LobbyBytes m;
      if (LobbyAbuseLogIn(c, m_server.Port(), Login("Player " + std::to_string(i % 1000), 800000 + i, m_key), m_ip.c_str(),
                          &m, std::max(1, LeftMs())))
        r.through += m[0] == KRS_LOGIN_ACCEPTED ? 1 : 0;
    }
  }

  // Tickets for listed players' accounts signed with a key of its own, again and again.
  void ForgedTicket(AbuseResult& r)
  {
    LobbyTicketKey forged = m_key;
    forged[0] ^= 0x5A;
    for (int i = 0; Before(); ++i, ++r.tries)
    {
      LobbyPeerClient c;
      LobbyBytes m;
      if (LobbyAbuseLogIn(c, m_server.Port(), Login("Player " + std::to_string(i % 1000), 100000 + i % 1000, forged),
                          m_ip.c_str(), &m, std::max(1, LeftMs())))
        r.through += m[0] == KRS_LOGIN_ACCEPTED ? 1 : 0;
    }
  }

  // A plain transport client whose handshake repeats a listed player's identity (the server knows that
  // identity on that player's connection), then a login of its own that claims it.
  void Stranger(AbuseResult& r)
  {
    LobbyPeerClient own;
    uint16_t ownTable = 0;
    KRsPlayerRecord listed;
    if (!LogInOwn(own, &ownTable, &listed))
      return;
    const uint64_t identity = std::strtoull(listed.guid.c_str(), nullptr, 10);
    ENetAddress at{};
    enet_address_set_host_ip(&at, m_ip.c_str());
    ENetAddress to{};
    enet_address_set_host_ip(&to, "127.0.0.1");
    to.port = m_server.Port();
    while (Before())
    {
      ENetHost* host = enet_host_create(&at, 1, 2, 0, 0);
      if (!host)
        break;
      ENetPeer* peer = enet_host_connect(host, &to, 2, 0);
      bool connected = false, closed = false;
      const auto service = [&](int ms) {
        const uint64_t end = MpNetNowNs() + uint64_t(ms) * 1000000;
        ENetEvent e;
        while (MpNetNowNs() < end && !closed)
          while (enet_host_service(host, &e, 5) > 0)
          {
            connected = connected || e.type == ENET_EVENT_TYPE_CONNECT;
            closed = closed || e.type == ENET_EVENT_TYPE_DISCONNECT;
            if (e.type == ENET_EVENT_TYPE_RECEIVE)
              enet_packet_destroy(e.packet);
          }
      };
      service(300);
      if (peer && connected)
      {
        std::vector<uint8_t> hello(MP_WIRE_HELLO_SIZE);
        MpWireMakeHello(hello.data(), identity);
        enet_peer_send(peer, 1, enet_packet_create(hello.data(), hello.size(), ENET_PACKET_FLAG_RELIABLE));
        ++r.tries;
        service(500);
        r.closed += closed ? 1 : 0;
        r.through += closed ? 0 : 1;
      }
      enet_host_destroy(host);
    }
  }

  // A login that sends one relayed kind as fast as the peer layer's queue lets it: the server refuses
  // it past the login's budget, then closes the login; it logs in again and goes on.
  void Relayed(size_t k, AbuseResult& r)
  {
    const LobbyRelayedKind& kind = LobbyRelayedKinds()[k];
    EachOwnLogin(r, [this, &r, &kind](LobbyPeerClient& c, uint16_t own, const KRsPlayerRecord& other) {
      LobbyBytes m;
      c.Send(LobbyBuildCreateGame({30090, own, "Standard"}));
      for (int i = 0; Before() && !c.Lost(); ++i, ++r.tries)
      {
        c.Send(kind.make(own, other.tableId, i));
        while (c.Poll(&m))
          r.through += kind.toSelf && m[0] == kind.heard ? 1 : 0;
        if (i % 20 == 19)
          usleep(3000);
      }
    });
  }

  LobbyServerProcess& m_server;
  LobbyTicketKey m_key;
  uint64_t m_phaseNs;
  uint64_t m_deadline = 0;
  int m_phase = 0;
  std::string m_ip;
};

void BM_LobbyServerHostile(benchmark::State& state)
{
  const int numClients = int(state.range(0));
  const int cpu = EnvInt("ZORVIK_LOBBY_BENCH_CPU", int(sysconf(_SC_NPROCESSORS_ONLN)) - 1);
  const int procs = std::clamp(EnvInt("ZORVIK_LOBBY_BENCH_PROCS", 4), 1, 64);
  const int nice = std::clamp(EnvInt("ZORVIK_LOBBY_BENCH_NICE", geteuid() == 0 ? -10 : 0), -20, 19);
  const double abuseSeconds = std::clamp(EnvInt("ZORVIK_LOBBY_BENCH_ABUSE_S", 3), 1, 60);
  rlimit files;
  if (getrlimit(RLIMIT_NOFILE, &files) == 0)
  {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  for (auto _ : state)
  {
    TicketKeyFile keyFile;
    SteeredLoopback network;
    const cpu_set_t clientCpus = ClientProcessors(cpu);
    const bool steered = EnvInt("ZORVIK_LOBBY_BENCH_STEER", 1) != 0 && network.Enter(clientCpus);
    HonestSetup setup;
    setup.ownAddresses = setup.tickets = true;
    setup.key = keyFile.key;
    std::vector<ClientProcessHandle> clients = StartClientProcesses(procs, numClients, clientCpus, nice, setup);
    KeepOffProcessor(0, clientCpus);
    LobbyServerProcess server;
    if (keyFile.path.empty() || int(clients.size()) != procs ||
        !server.Start(ServerProgram(), {"--max-players", std::to_string(numClients + 16), "--ticket-key", keyFile.path}, cpu))
    {
      StopClientProcesses(clients);
      state.SkipWithError("the lobby server or the client processes did not start");
      return;
    }
    if (EnvInt("ZORVIK_LOBBY_BENCH_SERVER_FIRST", 1) != 0 && !ServerFirst(server.Pid()))
      fprintf(stderr, "The server keeps its normal priority (%s).\n", strerror(errno));
    const double idleMiB = MemoryMiB(server.Pid(), "VmRSS:");
    const LoginReport logins = LogInAll(clients, server.Port());
    if (logins.loggedIn < numClients || logins.lost > 0)
    {
      fprintf(stderr, "Not logged in: %d connecting, %d after INIT, %d after LOGIN, %d after LIST; %d lost.\n",
              logins.atStep[0], logins.atStep[1], logins.atStep[2], logins.atStep[3], logins.lost);
      StopClientProcesses(clients);
      server.Stop(nullptr);
      BenchLostWork(state, std::to_string(numClients - logins.loggedIn) + " of " + std::to_string(numClients) +
                             " honest clients not logged in, " + std::to_string(logins.lost) + " lost");
      return;
    }
    usleep(2000000);
    const double loggedInPeakMiB = MemoryMiB(server.Pid(), "VmHWM:");
    const size_t logBefore = server.Output().size();

    // The chat covers every abuse; the hostile client runs them meanwhile.
    const double interval = EnvInt("ZORVIK_LOBBY_BENCH_CHAT_MS", 500);
    Command command;
    command.kind = kChat;
    command.startNs = MpNetNowNs() + 100000000;
    command.intervalNs = uint64_t(interval * 1e6);
    command.lines = int(std::ceil((HostileClient::NumAbuses() * (abuseSeconds + 0.2) + 1.0) * 1000.0 / interval));
    for (ClientProcessHandle& h : clients)
      WriteAll(h.commands, &command, sizeof(command));
    usleep(100000);
    HostileClient hostile(server, keyFile.key, abuseSeconds);
    const std::vector<AbuseResult> abuses = hostile.Run();
    std::vector<Receipt> receipts = GatherReceipts(clients);
    command.kind = kStatus;
    for (ClientProcessHandle& h : clients)
      WriteAll(h.commands, &command, sizeof(command));
    const LoginReport after = GatherReports(clients);

    const auto delaysBetween = [&receipts](uint64_t from, uint64_t to) {
      std::vector<double> d;
      for (const Receipt& r : receipts)
        if (r.sentNs >= from && r.sentNs < to)
          d.push_back(r.ms);
      std::sort(d.begin(), d.end());
      return d;
    };
    const std::vector<double> all = delaysBetween(0, UINT64_MAX);
    fprintf(stderr, "%-40s %7s %7s %6s %9s %8s %8s %9s\n", "abuse", "tries", "through", "closed", "log KiB",
            "peak MiB", "p99 ms", "max ms");
    double worstP99 = 0;
    for (const AbuseResult& a : abuses)
    {
      const std::vector<double> d = delaysBetween(a.startNs, a.endNs);
      worstP99 = std::max(worstP99, Percentile(d, 0.99));
      fprintf(stderr, "%-40s %7d %7d %6d %9.1f %8.1f %8.1f %9.1f\n", a.name.c_str(), a.tries, a.through, a.closed,
              double(a.logBytes) / 1024.0, a.peakMiB, Percentile(d, 0.99), d.empty() ? 0.0 : d.back());
    }
    state.counters["steered"] = steered ? 1 : 0;
    state.counters["clients"] = logins.loggedIn;
    state.counters["still_logged_in"] = after.loggedIn;
    state.counters["lost"] = after.lost;
    state.counters["chat_heard"] = double(all.size());
    const double chatExpected = double(command.lines) * double(logins.loggedIn);
    state.counters["chat_expected"] = chatExpected;
    state.counters["chat_p50_ms"] = Percentile(all, 0.50);
    state.counters["chat_p99_ms"] = Percentile(all, 0.99);
    state.counters["chat_max_ms"] = all.empty() ? 0.0 : all.back();
    state.counters["chat_p99_worst_abuse_ms"] = worstP99;
    state.counters["server_idle_MiB"] = idleMiB;
    state.counters["server_peak_logged_in_MiB"] = loggedInPeakMiB;
    state.counters["server_peak_MiB"] = MemoryMiB(server.Pid(), "VmHWM:");
    state.counters["server_log_KiB"] = double(server.Output().size() - logBefore) / 1024.0;
    StopClientProcesses(clients);
    server.Stop(nullptr);
    if (const char* logFile = std::getenv("ZORVIK_LOBBY_BENCH_LOG"))
      std::ofstream(logFile) << server.Output();
    // The hostile client is closed and refused; an honest one may lose nothing while it runs.
    if (after.loggedIn < logins.loggedIn || after.lost > 0 || double(all.size()) < chatExpected)
      BenchLostWork(state, std::to_string(logins.loggedIn - after.loggedIn) + " honest clients logged out, " +
                             std::to_string(after.lost) + " lost, " +
                             std::to_string(int64_t(chatExpected) - int64_t(all.size())) +
                             " chat receipts missing");
  }
}
BENCHMARK(BM_LobbyServerHostile)
  ->Name("LobbyServerHostile")
  ->ArgName("clients")
  ->Arg(1000)
  ->Iterations(1)
  ->Unit(benchmark::kSecond)
  ->UseRealTime();
}  // namespace
