// TestSlowHeads.cpp - slow request heads held against the web service.
#include "TestSlowHeads.h"

#include "WebServiceCore.h"

#include <arpa/inet.h>
#include <poll.h>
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
  auto drip = std::chrono::steady_clock::now();
  while (!end)
  {
    std::vector<pollfd> polls;
    for (size_t i = 0; i < fds.size(); i++)
    {
      if (fds[i] < 0)
        fds[i] = open(i);
      polls.push_back({fds[i], POLLIN, 0});
    }
    poll(polls.data(), polls.size(), 50);
    for (size_t i = 0; i < fds.size(); i++)
      if (fds[i] >= 0 && polls[i].revents)
      {
        close(fds[i]);
        fds[i] = -1;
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
  for (int fd : fds)
    if (fd >= 0)
      close(fd);
}
