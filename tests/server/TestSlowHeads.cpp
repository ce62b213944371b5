// TestSlowHeads.cpp - slow request heads held against the web service.
#include "TestSlowHeads.h"

#include "WebServiceCore.h"

#include <arpa/inet.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

void TestHoldSlowHeads(int port, const std::function<std::string(int)>& sender, int senders, int each,
                       const std::atomic<bool>& end, std::atomic<int>* reopened)
{
  const std::string head = "POST " + std::string(WebScriptPath(WS_ACCOUNTS)) + " HTTP/1.1\r\nHost: x\r\n";
  std::vector<int> fds(size_t(senders * each), -1);
  auto open = [&](size_t i) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    bool ok = fd >= 0 && inet_pton(AF_INET, sender(int(i) / each).c_str(), &addr.sin_addr) == 1 &&
              bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (!ok || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    {
      if (fd >= 0)
        close(fd);
      return -1;
    }
    send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    return fd;
  };
  // Each connection's end is noticed by epoll, so a round of the loop costs what was cut, not what is
  // held: the holder takes little of the processors it shares with the clients a bench measures.
  int events = epoll_create1(EPOLL_CLOEXEC);
  std::vector<size_t> closed, refused;  // to open on the next round; refused outright on this one
  for (size_t i = 0; i < fds.size(); i++)
    closed.push_back(i);
  auto drip = std::chrono::steady_clock::now();
  std::vector<epoll_event> ready(256);
  while (!end)
  {
    for (size_t i : closed)
    {
      if ((fds[i] = open(i)) < 0)
      {
        refused.push_back(i);
        continue;
      }
      epoll_event watch{};
      watch.events = EPOLLIN | EPOLLRDHUP;
      watch.data.u64 = i;
      epoll_ctl(events, EPOLL_CTL_ADD, fds[i], &watch);
    }
    closed.swap(refused);
    refused.clear();
    int n = epoll_wait(events, ready.data(), int(ready.size()), 50);
    for (int k = 0; k < n; k++)
    {
      size_t i = ready[size_t(k)].data.u64;
      close(fds[i]);  // also takes it out of the epoll set
      fds[i] = -1;
      closed.push_back(i);
      (*reopened)++;
    }
    if (std::chrono::steady_clock::now() - drip > std::chrono::milliseconds(500))
    {
      drip = std::chrono::steady_clock::now();
      for (int fd : fds)
        if (fd >= 0)
          send(fd, "X-Drip: 1\r\n", 11, MSG_NOSIGNAL);
    }
  }
  close(events);
  for (int fd : fds)
    if (fd >= 0)
      close(fd);
}
