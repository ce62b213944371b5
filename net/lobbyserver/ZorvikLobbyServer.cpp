// ZorvikLobbyServer - the lobby where players meet: logins, the players list, chat, lobby games and the
// relays that let two games find each other.
//
//   ZorvikLobbyServer [--address IPV4] [--port PORT] [--max-players N] [--max-games N]
//                     [--keep-alive SECONDS] [--drop-after SECONDS] [--news TEXT] [--detail-log FILE]
//                     [--max-per-address N] [--logins-per-address N] [--max-unlogged N]
//                     [--unlogged-per-address N] [--unlogged-per-subnet N] [--budget BYTES]
//                     [--ticket-key FILE]
//
// --max-per-address: connections from one address (16); --logins-per-address: logins from one address
// (8); --max-unlogged: connections that have not logged in yet (64; when they are all taken, the oldest
// of them that stalled gives way to a newcomer); --unlogged-per-address: how many of those one address
// may hold (4); --unlogged-per-subnet: how many one /24 may hold once they are all taken (16; past it
// that /24's own oldest gives way); --budget: the bytes a second that
// one login's relays and answers may send (65536; bursts of four times that). --ticket-key: the key
// file the web service signs lobby tickets with (64 hex characters, mode 0600): every login must then
// carry its account's ticket. Without it the lobby is open (tests, LAN parties) and says so at start.
//
// Listens on 127.0.0.1:2994 by default; give --address 0.0.0.0 (or one address of the machine) to
// serve other machines. Port 0 lets the system choose (the "Listening on" line tells which). Stops
// cleanly on SIGINT or SIGTERM. Log lines go to standard output; --detail-log keeps the reasons of
// malformed messages in a file.
#include "EngDebug.h"
#include "EngServerLog.h"
#include "LobbyServerHost.h"
#include "MpNetPeer.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr uint16_t kDefaultPort = 2994;

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

// Names and chat the players typed reach the log: ServerLogText escapes their control bytes.
void LogLine(const char* line) { ServerLogText(stdout, "Lobby> ", line); }

int Usage(const char* why)
{
  std::fprintf(stderr,
               "ZorvikLobbyServer: %s\nusage: ZorvikLobbyServer [--address IPV4] [--port PORT] [--max-players N] "
               "[--max-games N]\n         [--keep-alive SECONDS] [--drop-after SECONDS] [--news TEXT] "
               "[--detail-log FILE]\n         [--max-per-address N] [--logins-per-address N] [--max-unlogged N]\n         [--unlogged-per-address N] [--unlogged-per-subnet N] [--budget BYTES] "
               "[--ticket-key FILE]\n",
               why);
  return 2;
}

bool ParseNumber(const char* text, double low, double high, double* out)
{
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text, &end);
  if (errno || !end || *end || end == text || !(v >= low && v <= high))
    return false;
  *out = v;
  return true;
}
}  // namespace

int main(int argc, char** argv)
{
  std::string address = "127.0.0.1", detailLog = "/dev/null", ticketKey;
  double port = kDefaultPort;
  LobbyServerSettings settings;
  for (int i = 1; i < argc; ++i)
  {
    const char* arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h"))
      return Usage("the lobby server"), 0;
    if (!value)
      return Usage("a value is missing");
    double number = 0;
    const bool isNumber = ParseNumber(value, 0, !std::strcmp(arg, "--budget") ? 1e9 : 65535, &number);
    const bool whole = isNumber && number == double(long(number));
    if (!std::strcmp(arg, "--address"))
      address = value;
    else if (!std::strcmp(arg, "--port") && whole)
      port = number;
    else if (!std::strcmp(arg, "--max-players") && whole)
      settings.maxPlayers = int(number);
    else if (!std::strcmp(arg, "--max-games") && whole)
      settings.maxGames = int(number);
    else if (!std::strcmp(arg, "--keep-alive") && isNumber)
      settings.keepAliveSeconds = number;
    else if (!std::strcmp(arg, "--drop-after") && isNumber)
      settings.dropSeconds = number;
    else if (!std::strcmp(arg, "--max-per-address") && whole)
      settings.maxPerAddress = int(number);
    else if (!std::strcmp(arg, "--logins-per-address") && whole)
      settings.loginsPerAddress = int(number);
    else if (!std::strcmp(arg, "--max-unlogged") && whole)
      settings.maxUnlogged = int(number);
    else if (!std::strcmp(arg, "--unlogged-per-address") && whole)
      settings.unloggedPerAddress = int(number);
    else if (!std::strcmp(arg, "--unlogged-per-subnet") && whole)
      settings.unloggedPerSubnet = int(number);
    else if (!std::strcmp(arg, "--budget") && isNumber)
    {
      settings.budgetBytesPerSecond = number;
      settings.budgetBurstBytes = 4 * number;
    }
    else if (!std::strcmp(arg, "--ticket-key"))
      ticketKey = value;
    else if (!std::strcmp(arg, "--news"))
      settings.news = value;
    else if (!std::strcmp(arg, "--detail-log"))
      detailLog = value;
    else
      return Usage("unknown argument or a bad number");
    ++i;
  }
  MpNetSystemAddress check;
  if (!MpNetAddressFromText(address.c_str(), 0, &check))
    return Usage("the address must be a dotted IPv4 address");
  std::string why;
  if (!LobbyServerSettingsValid(settings, &why))
    return Usage(why.c_str());
  if (!ticketKey.empty())
  {
    if (!LobbyReadTicketKey(ticketKey.c_str(), &settings.ticketKey, &why))
    {
      ServerLog(stderr, "ZorvikLobbyServer: ", "the ticket key %s: %s", ticketKey.c_str(), why.c_str());
      return 1;
    }
    settings.ticketsRequired = true;
  }
  // The detail log's lines carry the wall clock too (seconds since 1970), not the engine's time of 0.
  DebugProgramHooks hooks;
  hooks.time = [] {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  };
  DebugSetProgramHooks(hooks);
  DebugSetLogFilename(detailLog.c_str(), false);

  struct sigaction action{};
  action.sa_handler = OnSignal;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  // The login policy comes before the "Listening on" line, so whoever waits for that line has read it.
  if (settings.ticketsRequired)
    LogLine("Logins must carry their account's ticket.");
  else
    LogLine("Warning: no --ticket-key: the lobby is open, names and countries are what the logins claim "
            "(for tests and LAN parties).");
  LobbyServerHost host(settings, LogLine);
  if (!host.Start(address.c_str(), uint16_t(port)))
    return 1;
  // A signal ends the wait at the latest after its 50 ms.
  while (!g_stop)
    if (host.Poll() == 0)
      host.Wait(50);
  LogLine("Stopping on a signal.");
  host.Stop();
  LogLine("Stopped.");
  return 0;
}
