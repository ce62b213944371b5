// ZorvikFacilitator - the punch-through facilitator: registers the games that connect to it and
// introduces two of them so that they can reach each other through their home routers.
//
//   ZorvikFacilitator [--address IPV4] [--port PORT] [--max-clients N] [--ticket-key FILE]
//
// Listens on 127.0.0.1:61122 by default; give --address 0.0.0.0 (or one address of the machine) to
// serve other machines. Stops cleanly on SIGINT or SIGTERM. Log lines go to standard output.
// --max-clients: the places (1024; one address holds 4, and when all are taken the longest idle gives
// way). --ticket-key: the key file the web service signs lobby tickets with (as the lobby server takes
// it): only games that showed their ticket are introduced, to each other, and the connection of a game
// that holds its ticket's key is sealed from the ticket on. Without it every game is introduced and
// nothing is sealed (tests, LAN parties), and it says so at start.
#include "EngServerLog.h"
#include "MpNatPunchthrough.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace
{
constexpr uint16_t kDefaultPort = 61122;
constexpr unsigned kDefaultMaxClients = 1024;

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

void LogLine(const char* line, void*) { ServerLogText(stdout, "Facilitator> ", line); }

int Usage(const char* why)
{
  std::fprintf(stderr, "ZorvikFacilitator: %s\nusage: ZorvikFacilitator [--address IPV4] [--port PORT] "
               "[--max-clients N] [--ticket-key FILE]\n", why);
  return 2;
}

bool ParseNumber(const char* text, unsigned long low, unsigned long high, unsigned long* out)
{
  char* end = nullptr;
  errno = 0;
  unsigned long v = std::strtoul(text, &end, 10);
  if (errno || !end || *end || end == text || v < low || v > high)
    return false;
  *out = v;
  return true;
}
}  // namespace

int main(int argc, char** argv)
{
  std::string address = "127.0.0.1";
  unsigned long port = kDefaultPort, maxClients = kDefaultMaxClients;
  std::string ticketKey;
  for (int i = 1; i < argc; ++i)
  {
    const char* arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h"))
      return Usage("the punch-through facilitator"), 0;
    if (!value)
      return Usage("a value is missing");
    if (!std::strcmp(arg, "--address"))
      address = value;
    else if (!std::strcmp(arg, "--port"))
    {
      if (!ParseNumber(value, 0, 65535, &port))
        return Usage("the port must be a number from 0 to 65535");
    }
    else if (!std::strcmp(arg, "--ticket-key"))
      ticketKey = value;
    else if (!std::strcmp(arg, "--max-clients"))
    {
      if (!ParseNumber(value, 1, 4095, &maxClients))
        return Usage("the maximum of clients must be 1 to 4095");
    }
    else
      return Usage("unknown argument");
    ++i;
  }
  MpNetSystemAddress check;
  if (!MpNetAddressFromText(address.c_str(), 0, &check))
    return Usage("the address must be a dotted IPv4 address");

  struct sigaction action{};
  action.sa_handler = OnSignal;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  MpNatFacilitator facilitator(LogLine, nullptr);
  if (!ticketKey.empty())
  {
    LobbyTicketKey key;
    std::string why;
    if (!LobbyReadTicketKey(ticketKey.c_str(), &key, &why))
    {
      ServerLog(stderr, "ZorvikFacilitator: ", "the ticket key %s: %s", ticketKey.c_str(), why.c_str());
      return 1;
    }
    facilitator.RequireTickets(key);
  }
  else
    LogLine("Warning: no --ticket-key: every game that registers is introduced (for tests and LAN parties).", nullptr);
  if (!facilitator.Start(address.c_str(), uint16_t(port), unsigned(maxClients)))
    return 1;
  while (!g_stop)
  {
    facilitator.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  LogLine("Stopping on a signal.", nullptr);
  facilitator.Stop();
  return 0;
}
