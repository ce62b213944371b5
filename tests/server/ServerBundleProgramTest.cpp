// ServerBundleProgramTest.cpp - zorvik-server itself on loopback: the three servers it starts end with
// it, also when it is killed with no chance to stop them (kill -9, the OOM killer), and get its options.
#include "TestSpawn.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>

namespace
{
const std::string kBundle = ZORVIK_BUILD_DIR "/zorvik-server";

// The servers the bundle's log says it started ("started NAME (process PID)"), by name.
std::map<std::string, pid_t> StartedServers(const std::string& log)
{
  std::map<std::string, pid_t> servers;
  const std::string mark = "zorvik-server: started ";
  for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1))
  {
    const size_t name = at + mark.size();
    const size_t process = log.find(" (process ", name);
    if (process == std::string::npos || process > log.find('\n', name))
      continue;
    servers[log.substr(name, process - name)] = pid_t(std::atoi(log.c_str() + process + std::strlen(" (process ")));
  }
  return servers;
}

size_t Count(const std::string& text, const std::string& part)
{
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

// True once the process has ended: gone, or a zombie that its new parent has not reaped yet.
bool Ended(pid_t pid)
{
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line))
    return true;
  const size_t close = line.rfind(')');  // the command's name may hold spaces and brackets
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z' || line[close + 2] == 'X';
}
}  // namespace

// Killed, the bundle could stop nothing: its servers ran on with no parent and held their ports, and the
// next start failed on them. Each now ends with it.
TEST(ServerBundleProgram, ItsServersEndWhenItIsKilled)
{
  const std::string data = TestMakeTempDir("bundle");
  const std::string log = data + "/bundle.log";
  TestSpawnOptions output;
  output.outPath = log;
  output.errorsToo = true;
  const pid_t bundle = TestSpawn({kBundle, "--address", "127.0.0.1", "--name", "127.0.0.1", "--data", data, "--web-port",
                                  "0", "--lobby-port", "0", "--facilitator-port", "0", "--trusted-proxy", "127.0.0.1"},
                                 output);
  ASSERT_GT(bundle, 0) << kBundle << ": " << std::strerror(errno);
  // Serving once all three say they listen (the web service "listening on", the others "Listening on").
  std::map<std::string, pid_t> servers;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < until)
  {
    const std::string text = TestReadFile(log);
    servers = StartedServers(text);
    if ((servers.size() == 3 && Count(text, "istening on") >= 3) || waitpid(bundle, nullptr, WNOHANG) == bundle)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The bundle's own options for the web service reach it.
  std::string command = servers.count("ZorvikWebService")
                            ? TestReadFile("/proc/" + std::to_string(servers["ZorvikWebService"]) + "/cmdline")
                            : "";
  kill(bundle, SIGKILL);
  waitpid(bundle, nullptr, 0);
  ASSERT_EQ(servers.size(), 3u) << TestReadFile(log);
  for (const char* name : {"ZorvikWebService", "ZorvikLobbyServer", "ZorvikFacilitator"})
    EXPECT_EQ(servers.count(name), 1u) << name << " was not started:\n" << TestReadFile(log);
  EXPECT_NE(command.find(std::string("--trusted-proxy") + '\0' + "127.0.0.1"), std::string::npos);

  // Each stops as on a SIGTERM: the sanitized build's leak check at exit takes a few seconds.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (const auto& [name, pid] : servers)
  {
    while (!Ended(pid) && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(Ended(pid)) << name << " (process " << pid << ") runs on after the bundle was killed";
    if (!Ended(pid))
      kill(pid, SIGKILL);  // what this test started is stopped by it, also when it fails
  }
}
