// ZorvikWebService.cpp - the web service as a program: accounts, sign-in, scores, ratings and avatars
// for the game's players, over HTTPS (or plain HTTP with a warning).
//
//   ZorvikWebService [--address ADDR] [--port N] [--data DIR] [--store SPEC] [--tls-cert FILE --tls-key FILE]
//                    [--ticket-key FILE] [--backup FILE] [--restore FILE] [--activate NAME] [--set-password NAME]
//
// --store: "sqlite" (the default: DIR/web.sqlite) or "postgresql://..." (several processes may share
// it). --backup FILE copies the SQLite store into FILE while other processes keep using it, and exits;
// --restore FILE puts such a copy in place of the store, with the service stopped (RestoreWebStore).
// --activate NAME marks the account as activated (this service sends no mail); --set-password NAME
// gives it the password read from the first line of the standard input and ends its sign-ins; both exit.
// --ticket-key: the lobby ticket key (64 hex characters in a file of mode 0600). Prints
// "ZorvikWebService: listening on <url>" once it serves; SIGTERM or SIGINT stop it cleanly.
#include "LobbyTicket.h"
#include "WebCodec.h"
#include "WebServiceCore.h"

#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace
{
int Usage(const char* why)
{
  fprintf(stderr, "ZorvikWebService: %s\n", why);
  fprintf(stderr,
          "usage: ZorvikWebService [--address ADDR] [--port N] [--data DIR] [--store sqlite|postgresql://...]\n"
          "                        [--tls-cert FILE --tls-key FILE] [--ticket-key FILE] [--backup FILE]\n"
          "                        [--restore FILE]\n"
          "                        [--activate NAME] [--set-password NAME]\n");
  return 2;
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

}  // namespace

int main(int argc, char** argv)
{
  umask(077);  // the store, its log and backups are the operator's alone
  std::string address = "0.0.0.0", data, store = "sqlite", cert, keyFile, ticketKeyFile, backup, restore, activate,
      newPassword;
  int port = 8080;
  for (int i = 1; i < argc; i++)
  {
    std::string option = argv[i];
    if (i + 1 >= argc)
      return Usage(("missing value of " + option).c_str());
    std::string value = argv[++i];
    if (option == "--address")
      address = value;
    else if (option == "--port")
    {
      char* end = nullptr;
      long p = strtol(value.c_str(), &end, 10);
      if (*end || p < 0 || p > 65535)
        return Usage("--port wants a number from 0 to 65535");
      port = int(p);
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
    fprintf(stderr, "ZorvikWebService: cannot make the data folder %s: %s\n", data.c_str(), strerror(errno));
    return 1;
  }

  // Stop signals go to the waiting thread below only (blocked before any other thread starts).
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
      fprintf(stderr, "ZorvikWebService: %s\n", RestoreWebStore(store, data, restore).c_str());
      return 0;
    }
    opened = OpenWebStore(store, data);
  }
  catch (const StoreError& e)
  {
    fprintf(stderr, "ZorvikWebService: %s%s\n", restore.empty() ? "cannot use the store: " : "", e.what());
    return 1;
  }
  fprintf(stderr, "ZorvikWebService: store %s, schema version %d\n", opened->Engine(), opened->SchemaVersion());
  if (!backup.empty())
  {
    try
    {
      opened->Backup(backup);
    }
    catch (const StoreError& e)
    {
      fprintf(stderr, "ZorvikWebService: backup failed: %s\n", e.what());
      return 1;
    }
    fprintf(stderr, "ZorvikWebService: backup written to %s\n", backup.c_str());
    return 0;
  }

  WebServiceOptions options;
  if (!activate.empty() || !newPassword.empty())
  {
    // An operator's change to one account, beside running services (the store serialises the writes).
    WebServiceCore admin(std::move(opened), options);
    std::string name = activate.empty() ? newPassword : activate, password;
    if (!newPassword.empty() && (!std::getline(std::cin, password) || password.empty()))
    {
      fprintf(stderr, "ZorvikWebService: --set-password reads the new password from the standard input\n");
      return 1;
    }
    if (!newPassword.empty() && !WebPasswordProblem(password).empty())
    {
      fprintf(stderr, "ZorvikWebService: refused: %s\n", WebPasswordProblem(password).c_str());
      return 1;
    }
    try
    {
      if (!(activate.empty() ? admin.SetPassword(name, password) : admin.Activate(name)))
      {
        fprintf(stderr, "ZorvikWebService: no account <%s>\n", name.c_str());
        return 1;
      }
    }
    catch (const StoreError& e)
    {
      fprintf(stderr, "ZorvikWebService: %s\n", e.what());
      return 1;
    }
    fprintf(stderr, "ZorvikWebService: account <%s> %s\n", name.c_str(),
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
      fprintf(stderr, "ZorvikWebService: cannot use the ticket key %s: %s\n", ticketKeyFile.c_str(), why.c_str());
      return 1;
    }
    options.ticketKey.assign(key.begin(), key.end());
  }
  else
    fprintf(stderr, "ZorvikWebService: no --ticket-key: sign-in answers carry no lobby ticket\n");
  WebServiceCore core(std::move(opened), options);

  std::unique_ptr<httplib::Server> server;
  if (!cert.empty())
  {
    auto secure = std::make_unique<httplib::SSLServer>(cert.c_str(), keyFile.c_str());
    if (!secure->is_valid())
    {
      fprintf(stderr, "ZorvikWebService: cannot use the certificate %s with the key %s\n", cert.c_str(), keyFile.c_str());
      return 1;
    }
    server = std::move(secure);
  }
  else
  {
    fprintf(stderr, "ZorvikWebService: WARNING: plain HTTP (no --tls-cert and --tls-key): passwords' proofs and "
                    "session tokens cross the network readable; use HTTPS on any network but your own\n");
    server = std::make_unique<httplib::Server>();
  }
  server->set_payload_max_length(options.maxBodyBytes + 1);
  server->set_read_timeout(10, 0);
  server->set_write_timeout(10, 0);
  server->set_keep_alive_max_count(20);
  auto handle = [&core](const httplib::Request& in, httplib::Response& out) {
    WebRequest request;
    request.method = in.method;
    request.path = in.path;
    request.body = in.body;
    request.remoteAddress = in.remote_addr;
    // The query as sent (httplib has split it up; the service reads its own order and encoding).
    size_t q = in.target.find('?');
    request.query = q == std::string::npos ? "" : in.target.substr(q + 1);
    WebReply reply = core.Handle(request);
    // The growing delay of sign-ins to an account others are guessing at (this worker waits with it).
    if (reply.delayMilliseconds > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMilliseconds));
    out.status = reply.status;
    out.set_content(reply.body, reply.contentType.c_str());
  };
  server->Get(".*", handle);
  server->Post(".*", handle);
  server->set_logger([](const httplib::Request& in, const httplib::Response& out) {
    // The path only: a query may hold a token.
    fprintf(stderr, "ZorvikWebService: %s %s %s -> %d (%zu bytes)\n", in.remote_addr.c_str(), in.method.c_str(),
            in.path.c_str(), out.status, out.body.size());
  });
  server->set_error_handler([](const httplib::Request&, httplib::Response& out) {
    if (out.status == 413)
      out.set_content("X BIG", "text/plain");
  });

  int bound = port == 0 ? server->bind_to_any_port(address.c_str()) : (server->bind_to_port(address.c_str(), port) ? port : -1);
  if (bound <= 0)
  {
    fprintf(stderr, "ZorvikWebService: cannot listen on %s port %d: %s\n", address.c_str(), port, strerror(errno));
    return 1;
  }
  std::thread waiter([&] {
    int signal = 0;
    sigwait(&stop, &signal);
    fprintf(stderr, "ZorvikWebService: %s: stopping\n", signal == SIGTERM ? "SIGTERM" : "SIGINT");
    server->stop();
  });
  fprintf(stderr, "ZorvikWebService: listening on %s://%s:%d\n", cert.empty() ? "http" : "https",
          address.c_str(), bound);
  bool ok = server->listen_after_bind();
  if (waiter.joinable())
  {
    // listen ended on its own (not through a signal): wake the waiter.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
  }
  fprintf(stderr, "ZorvikWebService: stopped\n");
  return ok ? 0 : 1;
}
