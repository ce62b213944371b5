// NetTestServers.cpp - starting and stopping the real servers of the network tests.
#include "NetTestServers.h"

#include "PortMappingThreaded.h"
#include "TestSpawn.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <chrono>
#include <thread>
#include <unistd.h>

namespace
{
// Probes by binding a throwaway socket, closed again before returning. The bind fails while
// another socket holds the address and port; a socket that cannot be created also gives false.
bool UdpPortFree(const char* address, int port)
{
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0)
    return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(EngUInt16(port));
  inet_pton(AF_INET, address, &a.sin_addr);
  bool ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
  close(fd);
  return ok;
}
}  // namespace

// The loop tests the time after the poll, so even zero seconds asks once. Both outputs are written
// whatever the answer, starting from 0 and "", and either pointer may be null.
signed char TestPollPortMapping(int port, double seconds, EngUInt16* externalPort, std::string* lanAddress)
{
  EngUInt16 ext = 0;
  char address[16] = "";
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  signed char r = 0;
  do
  {
    r = PortMappingThreadedHasLocalPortBeenOpened2(EngUInt16(port), &ext, address, "Zorvik", 1);
    // A thread that gave up leaves the answer at 0 for good. (Asked of the object, not the log: the
    // log's table is not read while a worker may write it.)
    PortMappingThreadedClass* pm = PortMappingThreadedGetObject();
    if (r != 0 || (pm && pm->WasThreadStarted() && !pm->IsRunning() && pm->GetState() < PORT_MAPPING_DONE))
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < end);
  if (externalPort)
    *externalPort = ext;
  if (lanAddress)
    *lanAddress = address;
  return r;
}

TestChildProcess::~TestChildProcess() { Stop(); }

// Stopping first means one object never holds two children; a second Start ends the earlier
// program.
bool TestChildProcess::Start(const std::vector<std::string>& args, const std::string& outputPath)
{
  Stop();
  TestSpawnOptions output;
  output.outPath = outputPath.empty() ? "/dev/null" : outputPath;
  output.errorsToo = true;
  m_pid = TestSpawn(args, output);
  return m_pid > 0;
}

bool TestChildProcess::IsRunning()
{
  if (m_pid <= 0)
    return false;
  int status = 0;
  // WNOHANG returns 0 at once while the child lives. Once it has ended, this call reaps it, so the
  // pid is forgotten: the system may reuse the number, and a later Stop must not signal a
  // stranger.
  if (waitpid(m_pid, &status, WNOHANG) == m_pid)
  {
    m_pid = -1;
    return false;
  }
  return true;
}

void TestChildProcess::Stop()
{
  if (m_pid <= 0)
    return;
  kill(m_pid, SIGTERM);
  // Up to 100 checks 20 ms apart give the program about 2 s to end by itself before SIGKILL.
  for (int i = 0; i < 100; ++i)
  {
    if (waitpid(m_pid, nullptr, WNOHANG) == m_pid)
    {
      m_pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(m_pid, SIGKILL);
  // SIGKILL cannot be caught, so this wait can block; it leaves no zombie behind.
  waitpid(m_pid, nullptr, 0);
  m_pid = -1;
}

bool TestStunServer::IsInstalled() { return access("/usr/sbin/stund", X_OK) == 0; }

bool TestStunServer::Start(const char* primary, const char* alternate, int port)
{
  m_port = port;
  if (!m_process.Start({"/usr/sbin/stund", "-h", primary, "-a", alternate, "-p", std::to_string(port), "-o",
                        std::to_string(port + 1)}))
    return false;
  // Ready once it holds its primary port.
  for (int i = 0; i < 250; ++i)
  {
    if (!UdpPortFree(primary, port))
      return true;
    if (!m_process.IsRunning())
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // After about 5 s (250 waits of 20 ms) the child is still running; the destructor of m_process
  // or its next Start ends it.
  return false;
}
