// TestHttpServer.h - a small HTTP/1.1 server on 127.0.0.1 for tests of the web code.
//
// It listens on a free loopback port, reads each request (one per connection), asks the test's handler
// for the reply and sends it as told: whole, after a delay, slowly, cut short, or never. Destroying the
// server ends every connection at once, waits included.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <atomic>
#include <condition_variable>

struct TestHttpRequest
{
  std::string method;  // "GET", "POST"
  std::string path;    // without the query
  std::string query;   // after "?", empty without one
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

struct TestHttpReply
{
  int status = 200;
  std::string body;
  std::string contentType = "text/plain";
  // Seconds to wait before anything is sent (time-out tests).
  double delaySeconds = 0;
  // Send the body in pieces of dripBytes with dripSeconds between them (a slow answer); 0: at once.
  size_t dripBytes = 0;
  double dripSeconds = 0;
  // Close the connection after this many body bytes although the header announced the whole body.
  size_t cutAfterBytes = std::string::npos;
  // Send nothing and keep the connection open until the server stops.
  bool neverAnswer = false;
  // Send exactly these bytes instead of a formed reply (when not empty).
  std::string raw;
};

class TestHttpServer
{
public:
  using Handler = std::function<TestHttpReply(const TestHttpRequest&)>;

  // Starts listening at once; the handler runs on the connection's thread.
  explicit TestHttpServer(Handler handler);
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  int Port() const { return m_port; }
  // "http://127.0.0.1:<port>" followed by path.
  std::string Url(const std::string& path = "/") const;
  // Every request received so far, in order.
  std::vector<TestHttpRequest> Requests();

  // A loopback port on which nothing listens (for refused connections).
  static int UnusedPort();

private:
  void AcceptLoop();
  void Serve(int fd);
  // Waits up to seconds; false when the server is stopping.
  bool Wait(double seconds);

  Handler m_handler;
  int m_listenFd = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::mutex m_lock;
  std::condition_variable m_wake;
  std::vector<TestHttpRequest> m_requests;
  std::vector<std::thread> m_connections;
  std::vector<int> m_openFds;
  std::thread m_acceptThread;
};
