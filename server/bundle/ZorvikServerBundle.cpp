// zorvik-server - the three servers a network game needs, together on one machine: the web service
// (accounts, scores, ratings, avatars), the lobby server and the punch-through facilitator.
//
// It keeps their data in one folder, makes the key with which the web service signs the lobby tickets
// (and the lobby server checks them) on the first start, starts the three programs found beside its
// own binary (else on the PATH), prints the one address players enter as their Server, and stops all
// three on SIGTERM or Ctrl+C. When one of them ends on its own, the others are stopped too and the
// bundle exits with an error, so that a service manager restarts the whole set. When the bundle itself
// is killed (kill -9, the OOM killer), the kernel stops the three servers: none is left running.
//
//   zorvik-server [--address ADDR] [--name HOST] [--data DIR] [--web-port N] [--lobby-port N]
//                 [--facilitator-port N] [--tls-cert FILE --tls-key FILE] [--store URL]
//                 [--trusted-proxy ADDR]
#include "EngServerLog.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <string>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kWebPort = 2995;           // TCP; the game's Server field names this port when it differs
constexpr int kLobbyPort = 2994;         // UDP
constexpr int kFacilitatorPort = 61122;  // UDP
constexpr int kStopSeconds = 10;         // how long a server may take to stop before it is killed
constexpr size_t kKeyBytes = 32;

struct Options
{
  std::string address = "0.0.0.0";
  std::string name;  // the name players reach this machine by; default: its host name
  std::string data;
  int webPort = kWebPort, lobbyPort = kLobbyPort, facilitatorPort = kFacilitatorPort;
  std::string tlsCert, tlsKey, store;
  std::string trustedProxy;  // passed on to the web service
};

struct Server
{
  const char* program;
  std::vector<std::string> args;
  pid_t pid = -1;
};

void Log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  ServerLogV(stdout, "zorvik-server: ", fmt, args);
  va_end(args);
}

void Usage()
{
  std::puts("zorvik-server [--address ADDR] [--name HOST] [--data DIR] [--web-port N] [--lobby-port N]\n"
            "              [--facilitator-port N] [--tls-cert FILE --tls-key FILE] [--store URL]\n"
            "              [--trusted-proxy ADDR]\n"
            "Starts the web service, the lobby server and the punch-through facilitator; Ctrl+C stops them.\n"
            "  --address ADDR   the address the servers listen on (default 0.0.0.0: all)\n"
            "  --name HOST      the name or address players reach this machine by (default: its host name)\n"
            "  --data DIR       where the servers keep their data (default $XDG_DATA_HOME/Korrin/ZorvikServer)\n"
            "  --tls-cert, --tls-key   the web service's certificate and key (HTTPS; without them plain HTTP)\n"
            "  --store URL      the web service's store: postgresql://... (default: SQLite in the data folder)\n"
            "  --trusted-proxy ADDR   the reverse proxy in front of the web service (numeric): its\n"
            "                   X-Forwarded-For names the client (server/webservice/README.md)");
}

bool ParsePort(const char* text, int* port)
{
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno || !end || *end || value < 0 || value > 65535)
    return false;
  *port = int(value);
  return true;
}

// False (after saying why) on a bad command line.
bool ParseOptions(int argc, char** argv, Options* o)
{
  for (int i = 1; i < argc; i++)
  {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h")
    {
      Usage();
      std::exit(0);
    }
    if (i + 1 >= argc)
    {
      Log("%s needs a value (--help lists the options)", arg.c_str());
      return false;
    }
    const char* value = argv[++i];
    bool ok = true;
    if (arg == "--address")
      o->address = value;
    else if (arg == "--name")
      o->name = value;
    else if (arg == "--data")
      o->data = value;
    else if (arg == "--web-port")
      ok = ParsePort(value, &o->webPort);
    else if (arg == "--lobby-port")
      ok = ParsePort(value, &o->lobbyPort);
    else if (arg == "--facilitator-port")
      ok = ParsePort(value, &o->facilitatorPort);
    else if (arg == "--tls-cert")
      o->tlsCert = value;
    else if (arg == "--tls-key")
      o->tlsKey = value;
    else if (arg == "--store")
      o->store = value;
    else if (arg == "--trusted-proxy")
      o->trustedProxy = value;
    else
    {
      Log("unknown option %s (--help lists the options)", arg.c_str());
      return false;
    }
    if (!ok)
    {
      Log("%s takes a port from 0 (any free one: tests) to 65535, not \"%s\"", arg.c_str(), value);
      return false;
    }
  }
  if (o->tlsCert.empty() != o->tlsKey.empty())
  {
    Log("--tls-cert and --tls-key go together");
    return false;
  }
  if (o->data.empty())
  {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (xdg && xdg[0] == '/')
      o->data = std::string(xdg) + "/Korrin/ZorvikServer";
    else if (home && home[0] == '/')
      o->data = std::string(home) + "/.local/share/Korrin/ZorvikServer";
    else
    {
      Log("no data folder: give --data DIR (neither XDG_DATA_HOME nor HOME is set)");
      return false;
    }
  }
  if (o->name.empty())
  {
    char host[HOST_NAME_MAX + 1] = "";
    o->name = gethostname(host, sizeof(host)) == 0 && host[0] ? host : "localhost";
  }
  return true;
}

// Makes DIR and its parents (mode 0700 for the ones it makes).
bool MakeFolders(const std::string& dir)
{
  for (size_t at = 1; at <= dir.size(); at++)
    if (at == dir.size() || dir[at] == '/')
    {
      const std::string part = dir.substr(0, at);
      if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
      {
        Log("cannot make the data folder %s: %s", part.c_str(), std::strerror(errno));
        return false;
      }
    }
  return true;
}

// The lobby tickets' key: 32 random bytes as 64 hex digits, made once and readable by the owner alone.
// An existing file is kept as it is (the tickets already handed out stay valid) if it holds a key.
bool EnsureTicketKey(const std::string& path)
{
  const int existing = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (existing >= 0)
  {
    char text[2 * kKeyBytes + 2] = {};
    const ssize_t got = read(existing, text, sizeof(text) - 1);
    struct stat st{};
    fstat(existing, &st);
    close(existing);
    size_t digits = 0;
    while (digits < size_t(got > 0 ? got : 0) && std::isxdigit(static_cast<unsigned char>(text[digits])))
      digits++;
    if (digits != 2 * kKeyBytes)
    {
      Log("%s holds no key (64 hex digits); move it away to have a new one made", path.c_str());
      return false;
    }
    if (st.st_mode & 077)
      Log("warning: %s can be read by others than its owner (chmod 600 it)", path.c_str());
    return true;
  }
  unsigned char key[kKeyBytes];
  if (getrandom(key, sizeof(key), 0) != ssize_t(sizeof(key)))
  {
    Log("no random bytes for the ticket key: %s", std::strerror(errno));
    return false;
  }
  char text[2 * kKeyBytes + 2];
  for (size_t i = 0; i < kKeyBytes; i++)
    std::snprintf(text + 2 * i, 3, "%02x", key[i]);
  text[2 * kKeyBytes] = '\n';
  // Written whole to a file of its own, then renamed into place: a crash half-way leaves no empty key
  // that every later start would refuse.
  std::string temporary = path + ".new-XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);  // mode 0600
  const bool written = fd >= 0 && write(fd, text, 2 * kKeyBytes + 1) == ssize_t(2 * kKeyBytes + 1) && fsync(fd) == 0 &&
                       rename(temporary.c_str(), path.c_str()) == 0;
  const int error = errno;
  if (fd >= 0)
    close(fd);
  if (!written)
  {
    Log("cannot write the ticket key %s: %s", path.c_str(), std::strerror(error));
    if (fd >= 0)
      unlink(temporary.c_str());
    return false;
  }
  Log("made the lobby tickets' key %s", path.c_str());
  return true;
}

// The program beside this one, else its bare name (found on the PATH).
std::string ProgramPath(const char* name)
{
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (n > 0)
  {
    self[n] = 0;
    std::string beside(self);
    beside = beside.substr(0, beside.rfind('/') + 1) + name;
    if (access(beside.c_str(), X_OK) == 0)
      return beside;
  }
  return name;
}

// Starts the server as a child that ends with this program. A kill -9 or the OOM killer gives this
// program no chance to stop its servers, which would run on as orphans holding their ports (and the
// next start would fail on them): the kernel itself sends each child SIGTERM when this program ends
// (PR_SET_PDEATHSIG), and each then stops as cleanly as on a service manager's stop. A process group
// would not do: a group is ended by whoever signals it, and nothing is left to do that when this
// program is killed. The child's first check closes the race of this program ending before the
// death signal was asked for. Whether the program could be run at all is told back through a pipe
// that its exec closes.
bool Start(Server* server, const sigset_t& oldMask)
{
  const std::string path = ProgramPath(server->program);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (std::string& a : server->args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0)
  {
    Log("cannot start %s: %s", path.c_str(), std::strerror(errno));
    return false;
  }
  const pid_t parent = getpid();
  server->pid = fork();
  if (server->pid == 0)
  {
    // The child: only calls that are safe between fork and exec.
    close(report[0]);
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent)
      _exit(127);  // this program has already ended: no server may start without it
    // The child gets the signal mask this program had before it blocked the stop signals.
    sigprocmask(SIG_SETMASK, &oldMask, nullptr);
    execvp(path.c_str(), argv.data());
    const int error = errno;
    (void)!write(report[1], &error, sizeof(error));
    _exit(127);
  }
  const int forkError = errno;
  close(report[1]);
  if (server->pid < 0)
  {
    Log("cannot start %s: %s", path.c_str(), std::strerror(forkError));
    close(report[0]);
    return false;
  }
  int error = 0;
  ssize_t got;
  while ((got = read(report[0], &error, sizeof(error))) < 0 && errno == EINTR)
  {
  }
  close(report[0]);
  if (got == ssize_t(sizeof(error)))
  {
    Log("cannot start %s: %s", path.c_str(), std::strerror(error));
    waitpid(server->pid, nullptr, 0);
    server->pid = -1;
    return false;
  }
  Log("started %s (process %d)", server->program, int(server->pid));
  return true;
}

void Describe(const char* program, int status)
{
  if (WIFEXITED(status))
    Log("%s ended with exit code %d", program, WEXITSTATUS(status));
  else if (WIFSIGNALED(status))
    Log("%s ended by signal %d", program, WTERMSIG(status));
}

// SIGTERM to every server still running, then waits; one that has not ended after kStopSeconds is killed.
void StopAll(std::vector<Server>& servers)
{
  for (Server& s : servers)
    if (s.pid > 0)
      kill(s.pid, SIGTERM);
  for (int tenth = 0; tenth < kStopSeconds * 10; tenth++)
  {
    bool running = false;
    for (Server& s : servers)
    {
      if (s.pid <= 0)
        continue;
      int status = 0;
      if (waitpid(s.pid, &status, WNOHANG) == s.pid)
      {
        Describe(s.program, status);
        s.pid = -1;
      }
      else
        running = true;
    }
    if (!running)
      return;
    usleep(100000);
  }
  for (Server& s : servers)
    if (s.pid > 0)
    {
      Log("%s did not stop within %d s: killed", s.program, kStopSeconds);
      kill(s.pid, SIGKILL);
      waitpid(s.pid, nullptr, 0);
      s.pid = -1;
    }
}
}  // namespace

int main(int argc, char** argv)
{
  Options o;
  if (!ParseOptions(argc, argv, &o))
    return 2;
  if (!MakeFolders(o.data) || !MakeFolders(o.data + "/web"))
    return 1;
  const std::string key = o.data + "/ticket.key";
  if (!EnsureTicketKey(key))
    return 1;

  std::vector<Server> servers;
  Server web{"ZorvikWebService", {"--address", o.address, "--port", std::to_string(o.webPort), "--data",
                                  o.data + "/web", "--ticket-key", key}};
  if (!o.tlsCert.empty())
    web.args.insert(web.args.end(), {"--tls-cert", o.tlsCert, "--tls-key", o.tlsKey});
  if (!o.store.empty())
    web.args.insert(web.args.end(), {"--store", o.store});
  if (!o.trustedProxy.empty())
    web.args.insert(web.args.end(), {"--trusted-proxy", o.trustedProxy});
  servers.push_back(web);
  servers.push_back({"ZorvikLobbyServer", {"--address", o.address, "--port", std::to_string(o.lobbyPort),
                                           "--ticket-key", key}});
  servers.push_back({"ZorvikFacilitator", {"--address", o.address, "--port", std::to_string(o.facilitatorPort),
                                           "--ticket-key", key}});

  // The stop signals and the servers' ends are taken in order by sigtimedwait below.
  sigset_t stopSignals, oldMask;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGCHLD);
  sigprocmask(SIG_BLOCK, &stopSignals, &oldMask);

  for (Server& s : servers)
    if (!Start(&s, oldMask))
    {
      StopAll(servers);
      return 1;
    }

  const bool https = !o.tlsCert.empty();
  std::string address = std::string(https ? "https://" : "http://") + o.name;
  if (o.webPort != kWebPort)
    address += ":" + std::to_string(o.webPort);
  Log("players enter this as their Server (Options, Network): %s", address.c_str());
  if (!https)
    Log("warning: the web service speaks plain HTTP; give --tls-cert and --tls-key for HTTPS");
  if (o.lobbyPort != kLobbyPort || o.facilitatorPort != kFacilitatorPort)
    Log("warning: the game finds the lobby on UDP %d and the facilitator on UDP %d; players must set "
        "LobbyServerPort and NatPunchthroughPort in Zorvik.cfg for other ports", kLobbyPort, kFacilitatorPort);
  Log("let in: TCP %d (web service), UDP %d (lobby), UDP %d (facilitator), UDP 3478 (STUN: Debian's "
      "stun-server on this machine)", o.webPort, o.lobbyPort, o.facilitatorPort);

  int exitCode = 0;
  for (;;)
  {
    siginfo_t info{};
    const int sig = sigwaitinfo(&stopSignals, &info);
    if (sig == SIGINT || sig == SIGTERM)
    {
      Log("stopping (signal %d)", sig);
      break;
    }
    if (sig != SIGCHLD)
      continue;
    bool oneEnded = false;
    for (Server& s : servers)
    {
      int status = 0;
      if (s.pid > 0 && waitpid(s.pid, &status, WNOHANG) == s.pid)
      {
        Describe(s.program, status);
        s.pid = -1;
        oneEnded = true;
      }
    }
    if (oneEnded)
    {
      Log("a server ended on its own: stopping the others");
      exitCode = 1;
      break;
    }
  }
  StopAll(servers);
  Log("stopped");
  return exitCode;
}
