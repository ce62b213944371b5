// LobbyServerProcess.h - the lobby server program as the tests and the bench run it, and a scripted
// client on the real peer layer. Header only: the bench includes it too.
//
// LobbyServerProcess starts ZorvikLobbyServer on 127.0.0.1 with port 0, reads its log from a pipe on a
// thread of its own (so the server never blocks on a full pipe) and learns the port from its
// "Listening on" line; Stop sends SIGTERM and waits for the exit code. The server ends with the test
// program however that ends (TestSpawn).
#pragma once

#include "LobbyProtocol.h"
#include "MpBase.h"
#include "MpNetPeer.h"
#include "TestSpawn.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <mutex>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

class LobbyServerProcess
{
public:
  ~LobbyServerProcess() { Stop(nullptr); }

  // Starts the program with the arguments (after --address 127.0.0.1 --port 0) and waits up to 20 s
  // for it to listen. cpu >= 0 keeps it on that processor.
  bool Start(const std::string& program, const std::vector<std::string>& args, int cpu = -1)
  {
    // The pipe's ends are closed in every child this program starts (its server's output end becomes
    // that one's standard output): a copy held by another child would keep the reader from its end.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
      return false;
    std::vector<std::string> all = {program, "--address", "127.0.0.1", "--port", "0"};
    all.insert(all.end(), args.begin(), args.end());
    TestSpawnOptions output;
    output.outFd = fds[1];
    m_pid = TestSpawn(all, output);
    close(fds[1]);
    if (m_pid < 0)
    {
      close(fds[0]);
      return false;
    }
    if (cpu >= 0)
    {
      cpu_set_t set;
      CPU_ZERO(&set);
      CPU_SET(cpu, &set);
      sched_setaffinity(m_pid, sizeof(set), &set);
    }
    m_reader = std::thread([this, fd = fds[0]] {
      char buf[4096];
      ssize_t n;
      while ((n = read(fd, buf, sizeof(buf))) > 0)
      {
        std::lock_guard<std::mutex> guard(m_lock);
        m_output.append(buf, size_t(n));
      }
      close(fd);
    });
    for (int i = 0; i < 2000 && !m_port && !m_exited; ++i)
    {
      m_exited = waitpid(m_pid, &m_status, WNOHANG) == m_pid;
      const std::string out = Output();
      const size_t at = out.find("Listening on 127.0.0.1:");
      if (at != std::string::npos)
        m_port = uint16_t(std::atoi(out.c_str() + at + strlen("Listening on 127.0.0.1:")));
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return m_port != 0;
  }

  uint16_t Port() const { return m_port; }
  pid_t Pid() const { return m_pid; }
  std::string Output()
  {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_output;
  }
  bool Logged(const std::string& part) { return Output().find(part) != std::string::npos; }

  // SIGTERM, then up to 10 s for the exit (SIGKILL after); the exit code, or -1 when it had to be killed.
  bool Stop(int* exitCode)
  {
    if (m_pid <= 0)
      return false;
    int status = m_status;
    bool exited = m_exited;
    if (!exited)
      kill(m_pid, SIGTERM);
    for (int i = 0; i < 1000 && !exited; ++i)
    {
      exited = waitpid(m_pid, &status, WNOHANG) == m_pid;
      if (!exited)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!exited)
    {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, &status, 0);
    }
    if (m_reader.joinable())
      m_reader.join();
    if (exitCode)
      *exitCode = exited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m_pid = -1;
    return true;
  }

private:
  pid_t m_pid = -1;
  bool m_exited = false;  // the program ended by itself (status in m_status)
  int m_status = 0;
  uint16_t m_port = 0;
  std::thread m_reader;
  std::mutex m_lock;
  std::string m_output;
};

// One game's lobby connection, scripted: its own peer on loopback, the server's identity, and sends and
// receives of lobby messages (codes as the lobby knows them; the wire's +100 is the peer layer's).
class LobbyPeerClient
{
public:
  LobbyPeerClient() : m_peer(MpNetPeer::Create()) {}
  ~LobbyPeerClient() { MpNetPeer::Destroy(m_peer); }
  LobbyPeerClient(const LobbyPeerClient&) = delete;
  LobbyPeerClient& operator=(const LobbyPeerClient&) = delete;

  // Starts the peer (on bindIp, a loopback address) and asks for the connection; Connected() tells when
  // it is made.
  bool StartConnect(uint16_t port, const char* bindIp = "127.0.0.1")
  {
    return m_peer->Startup(2, 0, bindIp) == MP_NET_STARTED &&
           m_peer->Connect("127.0.0.1", port) == MP_NET_CONNECTION_ATTEMPT_STARTED;
  }
  bool Connect(uint16_t port, int timeoutMs = 10000, const char* bindIp = "127.0.0.1")
  {
    if (!StartConnect(port, bindIp))
      return false;
    LobbyBytes ignored;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!m_connected && !m_lost && std::chrono::steady_clock::now() < end)
      if (!Poll(&ignored))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return m_connected;
  }
  bool Connected() const { return m_connected; }
  bool Lost() const { return m_lost; }
  // The peer itself and the server's identity, for what no game sends (bytes of the sender's choice).
  MpNetPeer* Peer() const { return m_peer; }
  MpNetGuid Server() const { return m_server; }

  bool Send(const LobbyBytes& m)
  {
    std::vector<uint8_t> out = m;
    MpBasePeer peer;
    peer.peer = m_peer;
    peer.setupValue = 1;
    MpBasePeerID to;
    to.guid = m_server;
    return MpBaseSendMessageFromPeerToPeer(&peer, &to, out.data(), uint32_t(out.size()), 1, 0);
  }

  // The next lobby message, if one is there (identifiers update Connected and Lost on the way).
  bool Poll(LobbyBytes* out)
  {
    while (MpNetPacket* p = m_peer->Receive())
    {
      const int number = p->length ? MpBaseGetMessageNumber(p->data[0]) : -1;
      if (number >= 0)
      {
        out->assign(p->data, p->data + p->length);
        (*out)[0] = uint8_t(number);
        lastArrivalNs = p->arrivalNs;
        m_peer->DeallocatePacket(p);
        return true;
      }
      if (p->length && p->data[0] == MP_ID_CONNECTION_REQUEST_ACCEPTED)
      {
        m_server = p->guid;
        m_connected = true;
      }
      else if (p->length && (p->data[0] == MP_ID_DISCONNECTION_NOTIFICATION || p->data[0] == MP_ID_CONNECTION_LOST ||
                             p->data[0] == MP_ID_CONNECTION_ATTEMPT_FAILED))
        m_lost = true;
      m_peer->DeallocatePacket(p);
    }
    return false;
  }

  // Waits for a message of that code (others are kept in Seen); KEEP_ALIVEs are answered on the way
  // when answerKeepAlives is set. The default wait is for an answer that only has to come: a loaded
  // machine's server may take seconds.
  bool WaitFor(uint8_t code, LobbyBytes* out, int timeoutMs = 20000)
  {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    LobbyBytes m;
    while (std::chrono::steady_clock::now() < end)
    {
      if (!Poll(&m))
      {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      if (m[0] == KRS_KEEP_ALIVE && answerKeepAlives)
        Send(m);
      if (m[0] == code)
      {
        *out = m;
        return true;
      }
      seen.push_back(m);
    }
    return false;
  }

  bool answerKeepAlives = true;
  std::vector<LobbyBytes> seen;
  uint64_t lastArrivalNs = 0;  // when the message Poll gave last came off the wire (MpNetNowNs)

private:
  MpNetPeer* m_peer;
  MpNetGuid m_server;
  bool m_connected = false;
  bool m_lost = false;
};
