// WebHttpServer.h - the web service's HTTP and HTTPS transport, built to hold on the open internet.
//
// libmicrohttpd serves the connections from a few event-loop threads (epoll); a request that has arrived
// whole is handed to a pool of workers while its connection is suspended, so a slow answer (a sign-in's
// password hash, a store that waits on a lock) never holds the loop that reads other clients, and the
// costly ones never take every worker. What one
// sender may cost the transport is bounded:
// - connections: a cap per sending address (an IPv6 address counted by its /64) and one in all; a
//   connection past a cap is closed at once;
// - a request head: its bytes (the connection's memory) and its header lines;
// - time: a request must have arrived whole (head and body) within requestSeconds of its connection's
//   opening or of the previous answer on it, however it trickles in, and a connection idle for
//   idleSeconds is closed;
// - a body: its page's bound (WebRequestBodyBytes), never over maxBodyBytes;
// - requests: requestsPerSecond from one sender, answered 429 past it;
// - password hashes: a bounded queue, served fairly by sender and account (WebHttpOptions::passwordQueue).
// What was refused is logged: the first few of each kind at once, then one line a minute with the counts
// and the addresses that caused the most. The listening socket is the process's own (no SO_REUSEPORT:
// a second service on a taken port fails to start) with a backlog for a busy server.
#pragma once

#include "WebServiceCore.h"

#include <functional>
#include <memory>
#include <string>

struct WebHttpOptions
{
  std::string address = "0.0.0.0";  // numeric IPv4 or IPv6; "::" takes both
  int port = 2995;                   // 0: any free port (tests)
  std::string certificatePem, keyPem;  // both set: HTTPS only
  // The one reverse proxy whose X-Forwarded-For names the client (numeric; empty: none). Its own
  // connections are not held to the per-address cap.
  std::string trustedProxy;
  int connectionsPerAddress = 16;
  int connections = 2000;
  // Connects wait here while the loops are busy: slow heads coming back together and a hundred players
  // connecting at once held 650 of 1,024 places on a quiet machine, and a full queue drops connects.
  int backlog = 4096;
  int requestSeconds = 15;
  int idleSeconds = 10;
  size_t headBytes = 32 * 1024;  // the connection's memory: the head, its lines and the read buffer
  int headLines = 64;
  size_t maxBodyBytes = 2 * 1024 * 1024;
  // Requests a second one sender (WebSenderKey of the client's address) may send, ten seconds' worth at
  // once; past it answered 429 (0: no bound). A game sends a few a minute.
  int requestsPerSecond = 50;
  int workers = 0;  // 0: one per processor the service may run on (EngMiscAllowedCpus), at least four
  // Whether a request costs much work (a password hash: WebRequestHashes): such requests have workers of
  // their own, and leave two of the service's processors to the quick ones. Unset:
  // every request is quick.
  std::function<bool(const WebRequest&)> costly;
  // The costly requests that may wait (0: 64 per worker that may take them); past it the heaviest sender
  // gives way to a lighter one, or the newcomer is answered WebBusyReply.
  int passwordQueue = 0;
};

class WebHttpServer
{
public:
  // handler answers a request; it runs on the worker threads, several at once.
  using Handler = std::function<WebReply(const WebRequest&)>;
  // log receives the transport's lines (without a time; the program adds it).
  using Log = std::function<void(const std::string&)>;

  WebHttpServer(WebHttpOptions options, Handler handler, Log log);
  ~WebHttpServer();  // Stop()
  WebHttpServer(const WebHttpServer&) = delete;
  WebHttpServer& operator=(const WebHttpServer&) = delete;

  // Listens and serves; false with *why (one line for the operator) when it cannot.
  bool Start(std::string* why);
  // The port it listens on (after Start).
  int Port() const;
  // Stops taking connections, answers every queued request 503 (Connection: close) without running it,
  // gives the requests in the workers' hands 5 s and answers those still running 503 too, then closes
  // every connection, kept-alive ones included. Returns within 7 s whatever the clients do, with the
  // number of requests whose handler still runs (their workers are left to the process's end: the
  // caller then ends the process without destroying what the handler uses).
  int Stop();

  // The address a request counts against: WebSenderKey.
  static std::string AddressKey(const std::string& numeric);

private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};
