// NetTestServers.h - real servers the network tests start and stop: Debian's classic STUN server on
// loopback addresses (its ports and the client's: TestReservePorts, a pair each).
#pragma once

#include "EngTypes.h"

#include <string>
#include <sys/types.h>
#include <vector>

// Polls PortMappingThreadedHasLocalPortBeenOpened2 for port as the network control does (every 10 ms,
// description "Zorvik") until it answers 1 or -1, its thread has given up, or the seconds have passed.
signed char TestPollPortMapping(int port, double seconds, EngUInt16* externalPort = nullptr,
                                std::string* lanAddress = nullptr);

// A program started with its arguments and stopped (SIGTERM, then SIGKILL) when the object goes, or
// when the test program ends without its destructors (TestSpawn).
class TestChildProcess
{
public:
  TestChildProcess() = default;
  ~TestChildProcess();
  TestChildProcess(const TestChildProcess&) = delete;
  TestChildProcess& operator=(const TestChildProcess&) = delete;

  // False when the program could not be started. Its output goes to outputPath ("" = /dev/null).
  bool Start(const std::vector<std::string>& args, const std::string& outputPath = "");
  void Stop();
  bool IsRunning();

private:
  pid_t m_pid = -1;
};

// Debian's stund (package stun-server) on primary:port and alternate:port + 1 (and the other port on
// each address), as the classic NAT test needs. Start waits until it answers.
class TestStunServer
{
public:
  static bool IsInstalled();
  bool Start(const char* primary, const char* alternate, int port);
  int GetPort() const { return m_port; }

private:
  TestChildProcess m_process;
  int m_port = 0;
};
