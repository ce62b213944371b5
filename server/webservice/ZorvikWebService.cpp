// ZorvikWebService.cpp - the web service as a program: accounts, sign-in, scores, ratings and avatars
// for the game's players, over HTTPS (or plain HTTP with a warning).
//
//   ZorvikWebService [--address ADDR] [--port N] [--data DIR] [--store SPEC] [--tls-cert FILE --tls-key FILE]
//                    [--ticket-key FILE] [--trusted-proxy ADDR] [--max-per-address N] [--request-seconds N]
//                    [--max-connections N] [--requests-per-second N] [--workers N] [--password-queue N]
//                    [--backup FILE] [--restore FILE] [--activate NAME] [--set-password NAME] [--reports]
//                    [--report-picture ID FILE] [--help]
//
// --store: "sqlite" (the default: DIR/web.sqlite) or "postgresql://..." (several processes may share
// it). --backup FILE copies the SQLite store into FILE while other processes keep using it, and exits;
// --restore FILE puts such a copy in place of the store, with the service stopped (RestoreWebStore).
// --activate NAME marks the account as activated (this service sends no mail); --set-password NAME
// gives it the password read from the first line of the standard input and ends its sign-ins; both exit.
// --reports prints the reports players sent that were not read yet, newest first, marks them read and
// exits; while some wait, the service says so at start. --report-picture ID FILE writes the bat picture
// of report ID into the new file FILE, as the game sent it (a TGA), and exits.
// --ticket-key: the lobby ticket key (64 hex characters in a file of mode 0600). --trusted-proxy: the
// reverse proxy whose X-Forwarded-For names the client. --max-per-address and --max-connections: the
// connections one address (an IPv6 /64) and all together may hold; --requests-per-second: what one
// address may ask (0: no bound). --workers: the threads that answer (a small server's
// figure; at least 2), --password-queue: the sign-ins that may wait for a password check. The transport
// and its bounds: WebHttpServer.h.
// Prints "ZorvikWebService: listening on <url>" once it serves; SIGTERM or SIGINT stop it cleanly.
#include "EngServerLog.h"
#include "LobbyTicket.h"
#include "WebCodec.h"
#include "WebHttpServer.h"
#include "WebSender.h"
#include "WebServiceCore.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char kWho[] = "ZorvikWebService: ";
// The port the game and zorvik-server use for the web service.
constexpr int kDefaultPort = 2995;

void PrintUsage(FILE* out)
{
  fprintf(out,
          "usage: ZorvikWebService [--address ADDR] [--port N] [--data DIR] [--store sqlite|postgresql://...]\n"
          "                        [--tls-cert FILE --tls-key FILE] [--ticket-key FILE] [--trusted-proxy ADDR]\n"
          "                        [--max-per-address N] [--max-connections N] [--request-seconds N]\n"
          "                        [--requests-per-second N]\n"
          "                        [--workers N] [--password-queue N]\n"
          "                        [--backup FILE] [--restore FILE] [--activate NAME] [--set-password NAME]\n"
          "                        [--reports] [--report-picture ID FILE] [--help]\n"
          "Serves on port %d of every address by default; see server/webservice/README.md.\n",
          kDefaultPort);
}

int Usage(const char* why)
{
  ServerLog(stderr, kWho, "%s", why);
  PrintUsage(stderr);
  return 2;
}

// A whole number from low to high, or false.
bool ParseCount(const std::string& text, long low, long high, int* out)
{
  char* end = nullptr;
  long value = strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || value < low || value > high)
    return false;
  *out = int(value);
  return true;
}

// The whole file in *text; false (after a log line) when it cannot be read.
bool ReadWhole(const std::string& path, const char* what, std::string* text)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  *text = bytes.str();
  if (!in || text->empty())
  {
    ServerLog(stderr, kWho, "cannot read the %s %s: %s", what, path.c_str(), in ? "it is empty" : strerror(errno));
    return false;
  }
  return true;
}

// A report's number (1 or more), or false.
bool ParseId(const std::string& text, int64_t* out)
{
  char* end = nullptr;
  long long value = strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end || value < 1)
    return false;
  *out = value;
  return true;
}

// bytes as a new file at path (an existing file is never replaced); false after a log line.
bool WriteNew(const std::string& path, const std::string& bytes)
{
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  bool ok = fd >= 0 && write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  const int error = errno;
  if (fd >= 0 && close(fd) != 0)
    ok = false;
  if (!ok)
    ServerLog(stderr, kWho, "cannot write %s: %s", path.c_str(), strerror(error));
  if (!ok && fd >= 0)
    unlink(path.c_str());
  return ok;
}

std::string DefaultDataFolder()
{
  const char* xdg = getenv("XDG_DATA_HOME");
  const char* home = getenv("HOME");
  std::string base = xdg && *xdg ? xdg : std::string(home && *home ? home : ".") + "/.local/share";
  return base + "/Korrin/ZorvikServer/web";
}

bool MakeFolders(const std::string& path)
{
  for (size_t at = 1; at <= path.size(); at++)
    if (at == path.size() || path[at] == '/')
    {
      std::string part = path.substr(0, at);
      if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    }
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The name a path is counted under: its script's file name, "avatars", or "other" (a client's own paths
// never grow the counts).
std::string ScriptName(const std::string& path)
{
  for (int script = 0; script < WS_COUNT; script++)
  {
    std::string known = WebScriptPath(WebScriptId(script));
    if (path == known || (script == WS_AVATARS && path.rfind(known + "/", 0) == 0))
      return script == WS_AVATARS ? "avatars" : known.substr(known.rfind('/') + 1);
  }
  return path == "/cgi-bin/common/GetIPAddress.cgi" ? "GetIPAddress.cgi" : "other";
}

}  // namespace

int main(int argc, char** argv)
{
  umask(077);  // the store, its log and backups are the operator's alone
  std::string data, store = "sqlite", cert, keyFile, ticketKeyFile, backup, restore, activate, newPassword;
  bool reports = false;
  int64_t pictureReport = 0;
  std::string pictureFile;
  WebHttpOptions http;
  http.port = kDefaultPort;
  for (int i = 1; i < argc; i++)
  {
    std::string option = argv[i];
    if (option == "--help" || option == "-h")
    {
      PrintUsage(stdout);
      return 0;
    }
    if (option == "--reports")
    {
      reports = true;
      continue;
    }
    if (option == "--report-picture")
    {
      if (i + 2 >= argc || !ParseId(argv[i + 1], &pictureReport))
        return Usage("--report-picture wants a report's number and a file");
      pictureFile = argv[i + 2];
      i += 2;
      continue;
    }
    if (i + 1 >= argc)
      return Usage(("missing value of " + option).c_str());
    std::string value = argv[++i];
    if (option == "--address")
      http.address = value;
    else if (option == "--port")
    {
      if (!ParseCount(value, 0, 65535, &http.port))
        return Usage("--port wants a number from 0 to 65535");
    }
    else if (option == "--trusted-proxy")
      http.trustedProxy = value;
    else if (option == "--max-per-address")
    {
      if (!ParseCount(value, 1, 10000, &http.connectionsPerAddress))
        return Usage("--max-per-address wants a number from 1 to 10000");
    }
    else if (option == "--max-connections")
    {
      if (!ParseCount(value, 1, 1000000, &http.connections))
        return Usage("--max-connections wants a number from 1 to 1000000");
    }
    else if (option == "--requests-per-second")
    {
      if (!ParseCount(value, 0, 1000000, &http.requestsPerSecond))
        return Usage("--requests-per-second wants a number from 0 (no bound) to 1000000");
    }
    else if (option == "--workers")
    {
      if (!ParseCount(value, 2, 1024, &http.workers))
        return Usage("--workers wants a number from 2 to 1024");
    }
    else if (option == "--password-queue")
    {
      if (!ParseCount(value, 1, 100000, &http.passwordQueue))
        return Usage("--password-queue wants a number from 1 to 100000");
    }
    else if (option == "--request-seconds")
    {
      if (!ParseCount(value, 1, 600, &http.requestSeconds))
        return Usage("--request-seconds wants a number from 1 to 600");
      // An idle connection is closed before a request could begin late on it.
      http.idleSeconds = std::max(1, http.requestSeconds * 2 / 3);
    }
    else if (option == "--data")
      data = value;
    else if (option == "--store")
      store = value;
    else if (option == "--tls-cert")
      cert = value;
    else if (option == "--tls-key")
      keyFile = value;
    else if (option == "--ticket-key")
      ticketKeyFile = value;
    else if (option == "--backup")
      backup = value;
    else if (option == "--restore")
      restore = value;
    else if (option == "--activate")
      activate = value;
    else if (option == "--set-password")
      newPassword = value;
    else
      return Usage(("unknown option " + option).c_str());
  }
  if (cert.empty() != keyFile.empty())
    return Usage("--tls-cert and --tls-key go together");
  if (data.empty())
    data = DefaultDataFolder();
  bool sqlite = store.rfind("postgres", 0) != 0;
  if (sqlite && store.rfind("sqlite:", 0) != 0 && store != ":memory:" && !MakeFolders(data))
  {
    ServerLog(stderr, kWho, "cannot make the data folder %s: %s", data.c_str(), strerror(errno));
    return 1;
  }

  // Stop signals are blocked in every thread (before any starts) and taken by the sigwait at the end; a
  // client that goes away mid-answer is an error of the write, not a signal.
  signal(SIGPIPE, SIG_IGN);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  std::unique_ptr<WebStore> opened;
  try
  {
    if (!restore.empty())
    {
      ServerLog(stderr, kWho, "%s", RestoreWebStore(store, data, restore).c_str());
      return 0;
    }
    opened = OpenWebStore(store, data);
  }
  catch (const StoreError& e)
  {
    ServerLog(stderr, kWho, "%s%s", restore.empty() ? "cannot use the store: " : "", e.what());
    return 1;
  }
  ServerLog(stderr, kWho, "store %s, schema version %d", opened->Engine(), opened->SchemaVersion());
  if (!backup.empty())
  {
    try
    {
      opened->Backup(backup);
    }
    catch (const StoreError& e)
    {
      ServerLog(stderr, kWho, "backup failed: %s", e.what());
      return 1;
    }
    ServerLog(stderr, kWho, "backup written to %s", backup.c_str());
    return 0;
  }

  WebServiceOptions options;
  if (reports || pictureReport > 0)
  {
    WebServiceCore reader(std::move(opened), options);
    try
    {
      if (pictureReport > 0)
      {
        std::string ext, why;
        auto picture = reader.ReportPicture(pictureReport, &ext, &why);
        if (!picture)
        {
          ServerLog(stderr, kWho, "%s", why.c_str());
          return 1;
        }
        if (!WriteNew(pictureFile, *picture))
          return 1;
        ServerLog(stderr, kWho, "the picture of report %lld (%s, %zu bytes) written to %s", (long long)pictureReport,
                  ext.c_str(), picture->size(), pictureFile.c_str());
        return 0;
      }
      std::string text = reader.ReadReports();
      fputs(text.empty() ? "no unread reports\n" : text.c_str(), stdout);
      fflush(stdout);
    }
    catch (const StoreError& e)
    {
      ServerLog(stderr, kWho, "%s", e.what());
      return 1;
    }
    return 0;
  }
  if (!activate.empty() || !newPassword.empty())
  {
    // An operator's change to one account, beside running services (the store serialises the writes).
    WebServiceCore admin(std::move(opened), options);
    std::string name = activate.empty() ? newPassword : activate, password;
    if (!newPassword.empty() && (!std::getline(std::cin, password) || password.empty()))
    {
      ServerLog(stderr, kWho, "--set-password reads the new password from the standard input");
      return 1;
    }
    if (!newPassword.empty() && !WebPasswordProblem(password).empty())
    {
      ServerLog(stderr, kWho, "refused: %s", WebPasswordProblem(password).c_str());
      return 1;
    }
    try
    {
      if (!(activate.empty() ? admin.SetPassword(name, password) : admin.Activate(name)))
      {
        ServerLog(stderr, kWho, "no account <%s>", name.c_str());
        return 1;
      }
    }
    catch (const StoreError& e)
    {
      ServerLog(stderr, kWho, "%s", e.what());
      return 1;
    }
    ServerLog(stderr, kWho, "account <%s> %s", name.c_str(),
            activate.empty() ? "has a new password; its sign-ins are ended" : "is activated");
    return 0;
  }
  if (!ticketKeyFile.empty())
  {
    // The lobby server's reader: the file itself (no link followed), of the service's user alone.
    LobbyTicketKey key{};
    std::string why;
    if (!LobbyReadTicketKey(ticketKeyFile.c_str(), &key, &why))
    {
      ServerLog(stderr, kWho, "cannot use the ticket key %s: %s", ticketKeyFile.c_str(), why.c_str());
      return 1;
    }
    options.ticketKey.assign(key.begin(), key.end());
  }
  else
    ServerLog(stderr, kWho, "no --ticket-key: sign-in answers carry no lobby ticket");
  WebServiceCore core(std::move(opened), options);
  {
    // A PostgreSQL address may hold its password: the line names the option, never the address.
    std::string command =
        "ZorvikWebService --data " + data + (store == "sqlite" ? "" : " --store SPEC") + " --reports";
    std::string note = core.UnreadReportsNote(command);
    if (!note.empty())
      ServerLog(stderr, kWho, "%s", note.c_str());
  }

  if (!cert.empty())
  {
    if (!ReadWhole(cert, "certificate", &http.certificatePem) || !ReadWhole(keyFile, "key", &http.keyPem))
      return 1;
  }
  else
    ServerLog(stderr, kWho, "WARNING: plain HTTP (no --tls-cert and --tls-key): passwords' proofs and session tokens "
                            "cross the network readable; use HTTPS on any network but your own");
  http.maxBodyBytes = options.maxBodyBytes;
  http.costly = WebRequestHashes;
  // One line a minute of what was answered, by script and status: a line a request is a megabyte a
  // second from one busy client, and drowns the lines that matter.
  ServerLogTally answered(stderr, kWho, "answered in the last minute");
  auto handle = [&core, &answered](const WebRequest& request) {
    WebReply reply = core.Handle(request);
    answered.Count(ScriptName(request.path) + " " + std::to_string(reply.status));
    return reply;
  };
  WebHttpServer server(http, handle, [](const std::string& line) { ServerLogText(stderr, kWho, line); });
  std::string why;
  if (!server.Start(&why))
  {
    ServerLog(stderr, kWho, "%s", why.c_str());
    return 1;
  }
  ServerLog(stderr, kWho, "listening on %s://%s:%d", cert.empty() ? "http" : "https",
            http.address.find(':') == std::string::npos ? http.address.c_str() : ("[" + http.address + "]").c_str(),
            server.Port());
  int signal = 0;
  sigwait(&stop, &signal);
  ServerLog(stderr, kWho, "%s: stopping", signal == SIGTERM ? "SIGTERM" : "SIGINT");
  int running = server.Stop();
  answered.Flush();
  ServerLogFlush();
  if (running > 0)
  {
    // Their handlers still use the core and its store: end without destroying them.
    ServerLog(stderr, kWho, "stopped (%d requests left running)", running);
    _exit(0);
  }
  ServerLog(stderr, kWho, "stopped");
  return 0;
}
