// Two games on loopback: one hosts on the direct server screen, the other finds it from the direct
// client screen; then the host stops hosting and the client hears of it. Both driven by scripts.
#include "GameProcess.h"
#include "MpBase.h"

#include <gtest/gtest.h>

#include <string>
#include <chrono>
#include <thread>

namespace
{
uint16_t FreeUdpPort()
{
  MpBaseInit(false);
  MpBaseHost probe;
  if (!MpBaseSetupHost(&probe, 0, 1))
    return 0;
  uint16_t port = probe.peer->GetBoundAddress().port;
  MpBaseSafelyDestroyHost(&probe, 0);
  return port;
}

TEST(DirectConnectionRun, AHostAndAClientConnectAndStoppingTheHostIsHeard)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  const uint16_t port = FreeUdpPort();
  ASSERT_NE(port, 0);
  const std::string portText = std::to_string(port);

  // The host: hosting starts on the player's port as the screen opens; it is stopped, the port typed
  // (the edit writes the player's setting), and hosting started again. It stops hosting 40 s later.
  const std::string hostScript = "timeout 90\n" + GameContinueAsPlayerScript() +
                                 "goto mpDS\nscreen mpDS\nwait 1\nshot server-start\n"
                                 "click 320 355\nwait 0.3\nclick 320 297\n"
                                 "key BackSpace\nkey BackSpace\nkey BackSpace\nkey BackSpace\nkey BackSpace\n"
                                 "type " + portText + "\nkey Return\nwait 0.3\nclick 320 355\nlog hosting\n"
                                 "wait 40\nshot server\nclick 320 355\nlog stopped\nwait 2\nquit\n";
  // The client, started once the host listens: the address and port typed (both edits start empty),
  // then the search; it is connected well before the host stops, and hears of the stop.
  const std::string clientScript = "timeout 90\n" + GameContinueAsPlayerScript() +
                                   "goto mpDC\nscreen mpDC\nwait 1\n"
                                   "click 320 180\ntype 127.0.0.1\nkey Return\nwait 0.3\n"
                                   "click 320 262\ntype " + portText + "\nkey Return\nwait 0.3\n"
                                   "click 320 320\nlog searching\nwait 4\nshot client\nwait 30\nshot client-lost\nquit\n";

  GameRun host("DirectHost"), client("DirectClient");
  {
    int made[2] = {-3, -3};
    std::thread a([&] { made[0] = host.Run(GameNewPlayerScript("Hosting") + "quit\n", "player"); });
    std::thread b([&] { made[1] = client.Run(GameNewPlayerScript("Seeking") + "quit\n", "player"); });
    a.join();
    b.join();
    ASSERT_EQ(made[0], 0);
    ASSERT_EQ(made[1], 0);
  }
  int hostStatus = -3, clientStatus = -3;
  std::thread hostThread([&] { hostStatus = host.Run(hostScript, "1"); });
  // The host's log is written as it goes: the client starts once the host listens on the port.
  for (int i = 0; i < 1200 && TestReadFile(host.folder + "/LogFile.txt").find("Script> log hosting") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::thread clientThread([&] { clientStatus = client.Run(clientScript, "1"); });
  hostThread.join();
  clientThread.join();
  host.KeepShots("DirectConnection");
  client.KeepShots("DirectConnection");
  EXPECT_EQ(hostStatus, 0);
  EXPECT_EQ(clientStatus, 0);

  host.ExpectLog({"Script> log hosting", "Server> 1 client(s) connected.", "Script> log stopped"});
  client.ExpectLog({"Script> log searching", "Client> Connected", "Client> Lost connection"});
  host.ExpectShots({"server-start", "server"});
  client.ExpectShots({"client", "client-lost"});
}
}  // namespace
