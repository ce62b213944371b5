// PortMappingTest.cpp - the port-mapping thread and its state against a fake router (the UPnP library's
// calls answered from a table of mappings): opening, mappings found already, mappings of another
// computer, a refusing or silent router, and the removal at exit.
#include "PortMappingThreaded.h"
#include "UPnPObject.h"

#include "NetTestServers.h"
#include "TestSupport.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace
{
constexpr const char* OUR_LAN = "192.168.7.20";
constexpr const char* OTHER_LAN = "192.168.7.99";

struct FakeMapping
{
  std::string client;
  int internalPort;
  std::string description;
};

// The router: its mappings by "port/protocol", what it answers, and what was asked of it. Shared by the
// test and the port-mapping thread, so every access holds the lock.
struct FakeRouter
{
  std::mutex lock;
  int devices = 1;
  int discoverError = 0;
  int igd = 1;
  int addError = 0;
  int readBackPortTcp = 0;  // non-zero: TCP entries report this internal port
  std::map<std::string, FakeMapping> mappings;
  int adds = 0;
  int deletes = 0;
  // While held, a search waits (a router that takes its time); searching counts the searches begun.
  bool holdDiscovery = false;
  int searching = 0;
  std::condition_variable released;

  static std::string Key(const char* port, const char* protocol) { return std::string(port) + "/" + protocol; }
  void Put(int port, const char* protocol, const char* client, int internalPort = 0)
  {
    std::lock_guard<std::mutex> g(lock);
    mappings[std::to_string(port) + "/" + protocol] = {client, internalPort ? internalPort : port, "other"};
  }
  int Adds()
  {
    std::lock_guard<std::mutex> g(lock);
    return adds;
  }
  int Deletes()
  {
    std::lock_guard<std::mutex> g(lock);
    return deletes;
  }
  void Clear()
  {
    std::lock_guard<std::mutex> g(lock);
    mappings.clear();
  }
  bool Has(int port, const char* protocol, std::string* client = nullptr)
  {
    std::lock_guard<std::mutex> g(lock);
    auto it = mappings.find(std::to_string(port) + "/" + protocol);
    if (it != mappings.end() && client)
      *client = it->second.client;
    return it != mappings.end();
  }
};
FakeRouter* g_router = nullptr;

class FakeBackend : public UPnPBackend
{
public:
  int Discover(int delayMs, const char* multicastInterface, int* error) override
  {
    std::unique_lock<std::mutex> g(g_router->lock);
    g_router->searching++;
    g_router->released.wait(g, [] { return !g_router->holdDiscovery; });
    *error = g_router->discoverError;
    return g_router->devices;
  }
  int GetValidIGD(char* lanAddress, int size) override
  {
    std::lock_guard<std::mutex> g(g_router->lock);
    std::snprintf(lanAddress, size_t(size), "%s", OUR_LAN);
    return g_router->igd;
  }
  int AddPortMapping(const char* ext, const char* in, const char* client, const char* desc, const char* proto) override
  {
    std::lock_guard<std::mutex> g(g_router->lock);
    g_router->adds++;
    if (g_router->addError)
      return g_router->addError;
    auto key = FakeRouter::Key(ext, proto);
    auto it = g_router->mappings.find(key);
    if (it != g_router->mappings.end() && it->second.client != client)
      return 718;  // ConflictInMappingEntry
    g_router->mappings[key] = {client, std::atoi(in), desc ? desc : ""};
    return 0;
  }
  int DeletePortMapping(const char* ext, const char* proto) override
  {
    std::lock_guard<std::mutex> g(g_router->lock);
    g_router->deletes++;
    return g_router->mappings.erase(FakeRouter::Key(ext, proto)) ? 0 : 714;
  }
  int GetSpecificPortMappingEntry(const char* ext, const char* proto, char* client, char* port, char* desc,
                                  char* enabled, char* lease) override
  {
    std::lock_guard<std::mutex> g(g_router->lock);
    auto it = g_router->mappings.find(FakeRouter::Key(ext, proto));
    if (it == g_router->mappings.end())
      return 714;
    int reported = std::strcmp(proto, "TCP") == 0 && g_router->readBackPortTcp ? g_router->readBackPortTcp
                                                                                : it->second.internalPort;
    std::snprintf(client, 16, "%s", it->second.client.c_str());
    std::snprintf(port, 6, "%d", reported);
    std::snprintf(desc, 80, "%s", it->second.description.c_str());
    std::snprintf(enabled, 4, "1");
    std::snprintf(lease, 16, "0");
    return 0;
  }
};

std::unique_ptr<UPnPBackend> MakeFake() { return std::make_unique<FakeBackend>(); }

class PortMappingTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    g_router = &m_router;
    UPnPSetBackendFactory(MakeFake);
    TestClearLog();
  }
  void TearDown() override
  {
    {
      std::lock_guard<std::mutex> g(m_router.lock);
      m_router.holdDiscovery = false;
    }
    m_router.released.notify_all();
    PortMappingThreadedExit();
    PortMappingThreadedFinalExit(false);
    EXPECT_TRUE(PortMappingThreadedWaitForBackground(10));
    UPnPSetBackendFactory(nullptr);
    g_router = nullptr;
  }

  signed char Poll(int port, double seconds, EngUInt16* external = nullptr, char* lan = nullptr)
  {
    std::string address;
    signed char r = TestPollPortMapping(port, seconds, external, &address);
    if (lan)
      std::strcpy(lan, address.c_str());
    return r;
  }

  FakeRouter m_router;
};
}  // namespace

TEST_F(PortMappingTest, OpensUdpAndTcpAndRemovesThemAtTheFinalExit)
{
  EngUInt16 external = 0;
  char lan[16] = "";
  ASSERT_EQ(Poll(43710, 10, &external, lan), 1);
  EXPECT_EQ(external, 43710);
  EXPECT_STREQ(lan, OUR_LAN);
  std::string client;
  EXPECT_TRUE(m_router.Has(43710, "UDP", &client));
  EXPECT_EQ(client, OUR_LAN);
  EXPECT_TRUE(m_router.Has(43710, "TCP"));
  EXPECT_EQ(PortMappingThreadedGetNumRememberedPorts(), 1);
  // Asked again: at once, from what was found.
  EXPECT_EQ(PortMappingThreadedHasLocalPortBeenOpened2(43710, &external, lan, "Zorvik", 1), 1);
  EXPECT_TRUE(TestLogContains("Port Mapping > Ports already opened before"));

  // Nothing is removed while the thread object exists.
  PortMappingThreadedFinalExit(true);
  EXPECT_TRUE(PortMappingThreadedWaitForBackground(10));
  EXPECT_TRUE(TestLogContains("Thread exists."));
  EXPECT_TRUE(m_router.Has(43710, "UDP"));

  PortMappingThreadedExit();
  PortMappingThreadedFinalExit(true);
  EXPECT_TRUE(PortMappingThreadedWaitForBackground(10));
  EXPECT_FALSE(m_router.Has(43710, "UDP"));
  EXPECT_FALSE(m_router.Has(43710, "TCP"));
  EXPECT_EQ(PortMappingThreadedGetNumRememberedPorts(), 0);
}

// The polling side never waits for the router: while the thread's search hangs, every poll answers 0 at
// once; the answer becomes 1 once the router has answered.
TEST_F(PortMappingTest, PollingNeverWaitsForTheRouter)
{
  {
    std::lock_guard<std::mutex> g(m_router.lock);
    m_router.holdDiscovery = true;
  }
  EXPECT_EQ(PortMappingThreadedHasLocalPortBeenOpened2(43710, nullptr, nullptr, "Zorvik", 0), 0);
  for (int i = 0; i < 500; ++i)
  {
    {
      std::lock_guard<std::mutex> g(m_router.lock);
      if (m_router.searching > 0)
        break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(PortMappingThreadedHasLocalPortBeenOpened2(43710, nullptr, nullptr, "Zorvik", 0), 0);
  {
    std::lock_guard<std::mutex> g(m_router.lock);
    EXPECT_EQ(m_router.searching, 1);
    m_router.holdDiscovery = false;
  }
  m_router.released.notify_all();
  EXPECT_EQ(Poll(43710, 10), 1);
}

TEST_F(PortMappingTest, RefusesPortsBelow1024)
{
  EXPECT_EQ(PortMappingThreadedHasLocalPortBeenOpened2(1023, nullptr, nullptr, "Zorvik", 0), 0);
  EXPECT_TRUE(TestLogContains("Invalid port number: 1023"));
  // 65536 does not fit the port's 16 bits: it arrives as 0.
  EXPECT_EQ(PortMappingThreadedHasLocalPortBeenOpened2(EngUInt16(65536), nullptr, nullptr, "Zorvik", 0), 0);
  EXPECT_TRUE(TestLogContains("Invalid port number: 0"));
  EXPECT_EQ(m_router.Adds(), 0);
}

// Both found already, for this computer: used without adding anything, and left alone at exit (this
// program did not add them).
TEST_F(PortMappingTest, OurMappingsFoundAreUsedAndKeptAtExit)
{
  m_router.Put(43710, "UDP", OUR_LAN);
  m_router.Put(43710, "TCP", OUR_LAN);
  ASSERT_EQ(Poll(43710, 10), 1);
  EXPECT_TRUE(TestLogContains("Port Mapping > Ports already opened"));
  EXPECT_EQ(m_router.Adds(), 0);
  EXPECT_EQ(PortMappingThreadedGetNumRememberedPorts(), 0);
  PortMappingThreadedExit();
  PortMappingThreadedFinalExit(true);
  EXPECT_TRUE(PortMappingThreadedWaitForBackground(10));
  EXPECT_TRUE(m_router.Has(43710, "UDP"));
  EXPECT_TRUE(m_router.Has(43710, "TCP"));
}

TEST_F(PortMappingTest, HalfAPairOfOursIsRemovedThenBothAdded)
{
  m_router.Put(43710, "UDP", OUR_LAN);
  ASSERT_EQ(Poll(43710, 10), 1);
  EXPECT_TRUE(TestLogContains("Port Mapping > Removing existing UDP port mapping"));
  EXPECT_GE(m_router.Deletes(), 1);
  EXPECT_EQ(m_router.Adds(), 2);
  EXPECT_TRUE(m_router.Has(43710, "UDP"));
  EXPECT_TRUE(m_router.Has(43710, "TCP"));
}

// A mapping that forwards the port to another computer is neither used, nor deleted, nor replaced; the
// opening gives up at once.
TEST_F(PortMappingTest, AnotherComputersMappingIsNeitherUsedNorDeleted)
{
  for (const char* protocol : {"UDP", "TCP"})
  {
    SCOPED_TRACE(protocol);
    m_router.Clear();
    TestClearLog();
    m_router.Put(43710, protocol, OTHER_LAN);
    EXPECT_EQ(Poll(43710, 3), 0);
    EXPECT_TRUE(TestLogContains("is mapped to another computer [192.168.7.99]"));
    std::string client;
    EXPECT_TRUE(m_router.Has(43710, protocol, &client));
    EXPECT_EQ(client, OTHER_LAN);
    EXPECT_EQ(m_router.Deletes(), 0);
    EXPECT_EQ(m_router.Adds(), 0);
    // Removing it by hand is refused too.
    EXPECT_FALSE(PortMappingThreadedRemoveMapping(43710, protocol, 0));
    EXPECT_TRUE(m_router.Has(43710, protocol));
    PortMappingThreadedExit();
    EXPECT_TRUE(PortMappingThreadedWaitForBackground(10));
  }
}

TEST_F(PortMappingTest, DifferentReadBackPortsTakeTheUdpOne)
{
  m_router.readBackPortTcp = 43999;
  EngUInt16 external = 0;
  ASSERT_EQ(Poll(43710, 10, &external), 1);
  EXPECT_EQ(external, 43710);
  EXPECT_TRUE(TestLogContains("udp_port (43710) != tcp_port (43999)"));
}

TEST_F(PortMappingTest, NoDeviceAnswersMinusOne)
{
  m_router.devices = 0;
  EXPECT_EQ(Poll(43710, 10), -1);
  // A UPnP device that is no gateway is refused too (the tries then fail).
  EXPECT_EQ(m_router.Adds(), 0);
}

// A router that refuses every mapping: ten tries 0.3 s apart, then the thread ends and the answer
// stays 0 with "Thread is not running".
TEST_F(PortMappingTest, RefusingRouterGivesUpAfterTenTries)
{
  m_router.addError = 501;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Poll(43710, 6), 0);
  EXPECT_EQ(m_router.Adds(), PORT_MAPPING_MAX_TRIES);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
  EXPECT_TRUE(TestLogContains("Giving up."));
  EXPECT_TRUE(TestLogContains("Thread is not running"));
}

TEST_F(PortMappingTest, NonGatewayDeviceIsRefused)
{
  m_router.igd = 3;
  UPnPObject upnp(0);
  EXPECT_EQ(upnp.DiscoverDevices(nullptr), 1);
  EXPECT_FALSE(upnp.GetValidIGD());
  char exists = 0;
  EXPECT_FALSE(upnp.DoesSpecificPortMappingEntryExist(43710, "UDP", &exists));
  EXPECT_TRUE(TestLogContains("Not setup ok"));
}

// Port 1024 is never removed at exit, 1025 is; a second port after success starts a new opening.
TEST_F(PortMappingTest, FinalExitRemovesPortsAbove1024Only)
{
  ASSERT_EQ(Poll(1024, 10), 1);
  ASSERT_EQ(Poll(1025, 10), 1);
  EXPECT_EQ(PortMappingThreadedGetNumRememberedPorts(), 2);
  PortMappingThreadedExit();
  PortMappingThreadedFinalExit(true);
  EXPECT_TRUE(PortMappingThreadedWaitForBackground(10));
  EXPECT_TRUE(m_router.Has(1024, "UDP"));
  EXPECT_TRUE(m_router.Has(1024, "TCP"));
  EXPECT_FALSE(m_router.Has(1025, "UDP"));
  EXPECT_FALSE(m_router.Has(1025, "TCP"));
}

TEST_F(PortMappingTest, RemovingAMissingMappingFailsAfterFiveTries)
{
  EXPECT_FALSE(PortMappingThreadedRemoveMapping(43710, "UDP", 1));
  EXPECT_TRUE(TestLogContains("Could not remove mapping [UDP 43710]"));
  m_router.Put(43710, "UDP", OUR_LAN);
  m_router.Put(43710, "TCP", OUR_LAN);
  EXPECT_TRUE(PortMappingThreadedRemoveMapping(43710, "BOT", 0));
  EXPECT_FALSE(m_router.Has(43710, "UDP"));
  EXPECT_FALSE(m_router.Has(43710, "TCP"));
}

// The caller of the exits never waits for the router: ending the thread object while its search hangs,
// and the removal at exit while the router takes its time, both return at once; their work is done on
// the background thread once the router answers (the mapping is still removed). Without the background
// thread each call would sit in the search (held here until the call has returned).
TEST_F(PortMappingTest, TheExitsNeverWaitForTheRouter)
{
  auto hold = [this](bool on) {
    {
      std::lock_guard<std::mutex> g(m_router.lock);
      m_router.holdDiscovery = on;
    }
    m_router.released.notify_all();
  };
  auto searches = [this] {
    std::lock_guard<std::mutex> g(m_router.lock);
    return m_router.searching;
  };
  auto waitForSearch = [&](int count) {
    for (int i = 0; i < 500 && searches() < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return searches() >= count;
  };
  auto held = [this] {
    std::lock_guard<std::mutex> g(m_router.lock);
    return m_router.holdDiscovery;
  };
  // A search that the test lets go once the exit has returned, or after half a minute whatever the code
  // under test does meanwhile (an exit that waits for it then ends, and fails the check).
  std::atomic<bool> letGo{false};
  auto releaseLater = [&] {
    letGo = false;
    return std::thread([&] {
      for (int i = 0; i < 3000 && !letGo; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      hold(false);
    });
  };

  ASSERT_EQ(Poll(43710, 10), 1);  // a mapping this program added, removed at exit
  PortMappingThreadedExit();
  EXPECT_TRUE(PortMappingThreadedWaitForBackground(10));

  // The port mapping thread's exit, during its search for the router.
  hold(true);
  int before = searches();
  EXPECT_EQ(PortMappingThreadedHasLocalPortBeenOpened2(43711, nullptr, nullptr, "Zorvik", 0), 0);
  ASSERT_TRUE(waitForSearch(before + 1));
  std::thread release = releaseLater();
  PortMappingThreadedExit();
  EXPECT_TRUE(held()) << "the exit waited for the router's search";
  letGo = true;
  EXPECT_EQ(PortMappingThreadedGetObject(), nullptr);
  release.join();
  EXPECT_TRUE(PortMappingThreadedWaitForBackground(10));

  // The removal at exit, while the router's search takes its time.
  hold(true);
  before = searches();
  release = releaseLater();
  PortMappingThreadedFinalExit(true);
  EXPECT_TRUE(held()) << "the removal at exit waited for the router's search";
  EXPECT_EQ(PortMappingThreadedGetNumRememberedPorts(), 0);
  EXPECT_TRUE(waitForSearch(before + 1));
  EXPECT_TRUE(m_router.Has(43710, "UDP")) << "removed before the router answered";
  letGo = true;
  release.join();
  EXPECT_TRUE(PortMappingThreadedWaitForBackground(10));
  EXPECT_FALSE(m_router.Has(43710, "UDP"));
  EXPECT_FALSE(m_router.Has(43710, "TCP"));
}
