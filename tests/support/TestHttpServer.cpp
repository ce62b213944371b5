// TestHttpServer.cpp - the loopback HTTP server of the tests, on POSIX sockets.
#include "TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace
{
constexpr size_t kMaxHeaderBytes = 64 * 1024;

bool SendAll(int fd, const char* data, size_t size)
{
  while (size > 0)
  {
    ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0)
      return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

std::string Lower(std::string s)
{
  for (char& c : s)
    c = char(tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s)
{
  size_t b = s.find_first_not_of(" \t");
  size_t e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

int ListenOnLoopback(int* port)
{
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return -1;
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof(addr);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(fd, 64) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
  {
    close(fd);
    return -1;
  }
  *port = ntohs(addr.sin_port);
  return fd;
}
}  // namespace

TestHttpServer::TestHttpServer(Handler handler) : m_handler(std::move(handler))
{
  m_listenFd = ListenOnLoopback(&m_port);
  if (m_listenFd < 0)
  {
    perror("TestHttpServer: listen");
    return;
  }
  m_acceptThread = std::thread([this] { AcceptLoop(); });
}

TestHttpServer::~TestHttpServer()
{
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_stop = true;
    // Wake every connection blocked in a read of its own.
    for (int fd : m_openFds)
      shutdown(fd, SHUT_RDWR);
  }
  m_wake.notify_all();
  if (m_acceptThread.joinable())
    m_acceptThread.join();
  std::vector<std::thread> connections;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    connections.swap(m_connections);
  }
  for (std::thread& t : connections)
    t.join();
  if (m_listenFd >= 0)
    close(m_listenFd);
}

std::string TestHttpServer::Url(const std::string& path) const
{
  return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<TestHttpRequest> TestHttpServer::Requests()
{
  std::lock_guard<std::mutex> lock(m_lock);
  return m_requests;
}

int TestHttpServer::UnusedPort()
{
  int port = 0;
  int fd = ListenOnLoopback(&port);
  if (fd >= 0)
    close(fd);  // nothing listens there any more; the kernel hands out other ports first
  return port;
}

bool TestHttpServer::Wait(double seconds)
{
  std::unique_lock<std::mutex> lock(m_lock);
  return !m_wake.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_stop.load(); });
}

void TestHttpServer::AcceptLoop()
{
  while (!m_stop)
  {
    pollfd p{m_listenFd, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0)
      continue;
    int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
      continue;
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_stop)
    {
      close(fd);
      break;
    }
    m_openFds.push_back(fd);
    m_connections.emplace_back([this, fd] { Serve(fd); });
  }
}

void TestHttpServer::Serve(int fd)
{
  std::string data;
  char chunk[4096];
  size_t headerEnd = std::string::npos;
  while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos && data.size() < kMaxHeaderBytes)
  {
    ssize_t n = recv(fd, chunk, sizeof(chunk), 0);
    if (n <= 0)
      break;
    data.append(chunk, size_t(n));
  }
  TestHttpRequest request;
  bool ok = headerEnd != std::string::npos;
  if (ok)
  {
    std::string head = data.substr(0, headerEnd);
    size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    size_t s1 = requestLine.find(' '), s2 = requestLine.rfind(' ');
    request.method = requestLine.substr(0, s1);
    std::string target = s1 != std::string::npos && s2 > s1 ? requestLine.substr(s1 + 1, s2 - s1 - 1) : "/";
    size_t q = target.find('?');
    request.path = target.substr(0, q);
    if (q != std::string::npos)
      request.query = target.substr(q + 1);
    size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size())
    {
      size_t end = head.find("\r\n", pos);
      if (end == std::string::npos)
        end = head.size();
      std::string line = head.substr(pos, end - pos);
      size_t colon = line.find(':');
      if (colon != std::string::npos)
        request.headers[Lower(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
      pos = end + 2;
    }
    request.body = data.substr(headerEnd + 4);
    size_t wanted = 0;
    auto it = request.headers.find("content-length");
    if (it != request.headers.end())
      wanted = size_t(strtoull(it->second.c_str(), nullptr, 10));
    while (request.body.size() < wanted)
    {
      ssize_t n = recv(fd, chunk, sizeof(chunk), 0);
      if (n <= 0)
        break;
      request.body.append(chunk, size_t(n));
    }
  }
  if (ok)
  {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      m_requests.push_back(request);
    }
    TestHttpReply reply = m_handler(request);
    if (reply.neverAnswer)
      Wait(3600);
    else if (reply.delaySeconds <= 0 || Wait(reply.delaySeconds))
    {
      if (!reply.raw.empty())
        SendAll(fd, reply.raw.data(), reply.raw.size());
      else
      {
        char header[256];
        snprintf(header, sizeof(header),
                 "HTTP/1.1 %d %s\r\nContent-Type: %s\r\nContent-Length: %zu\r\nConnection: close\r\n\r\n", reply.status,
                 reply.status == 200 ? "OK" : "Status", reply.contentType.c_str(), reply.body.size());
        if (SendAll(fd, header, strlen(header)))
        {
          size_t total = std::min(reply.body.size(), reply.cutAfterBytes);
          size_t step = reply.dripBytes ? reply.dripBytes : std::max<size_t>(total, 1);
          for (size_t off = 0; off < total; off += step)
          {
            if (off > 0 && reply.dripSeconds > 0 && !Wait(reply.dripSeconds))
              break;
            if (!SendAll(fd, reply.body.data() + off, std::min(step, total - off)))
              break;
          }
        }
      }
    }
  }
  shutdown(fd, SHUT_WR);
  // Let the client read to the end before the socket goes (a reset could drop unread data).
  pollfd p{fd, POLLIN, 0};
  if (!m_stop && poll(&p, 1, 200) > 0)
    while (recv(fd, chunk, sizeof(chunk), 0) > 0)
    {
    }
  std::lock_guard<std::mutex> lock(m_lock);
  m_openFds.erase(std::remove(m_openFds.begin(), m_openFds.end(), fd), m_openFds.end());
  close(fd);
}
