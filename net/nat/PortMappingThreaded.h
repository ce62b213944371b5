// PortMappingThreaded.h - opening the player's port on the home router through UPnP, on a worker thread
// the network control polls, and removing at exit the mappings this program added.
//
// The opening asks for a UDP and a TCP mapping from the port to the same port of this computer's LAN
// address, on the "PortMappingThreaded" thread (a try every 0.3 s, at most 10). The network control
// calls PortMappingThreadedHasLocalPortBeenOpened2 from its own (main) thread until it answers 1 or -1;
// the free functions below are for that one thread only. The worker publishes its results before it sets
// the state to done (release / acquire), so the polling side never reads a half-written result.
//
// A mapping of the port that forwards to another computer of the LAN is never taken as ours, never
// deleted and never replaced: the opening then fails at once and says why. Only the ports whose mappings
// this program added are removed at exit, and only while they still forward to this computer.
#pragma once

#include "EngThread.h"
#include "EngTypes.h"

#include <atomic>

constexpr double PORT_MAPPING_TICK_SECONDS = 0.3;
constexpr int PORT_MAPPING_MAX_TRIES = 10;
constexpr int PORT_MAPPING_REMOVE_TRIES = 5;
constexpr double PORT_MAPPING_REMOVE_RETRY_SECONDS = 0.2;
constexpr int PORT_MAPPING_DESCRIPTION_SIZE = 40;
// The removals at exit get this long after the program's end (a port: a search and up to five tries).
constexpr double PORT_MAPPING_EXIT_FINISH_SECONDS = 10.0;

enum _PortMappingState : char
{
  PORT_MAPPING_IDLE = 0,
  PORT_MAPPING_REQUESTED = 1,
  PORT_MAPPING_DONE = 2,
};

class PortMappingThreadedClass : public EngThread
{
public:
  PortMappingThreadedClass(const char* name, char verbosity);
  ~PortMappingThreadedClass() override;

  bool InitCB() override;
  bool TickCB() override;
  void ExitCB(char destroyedByOwner) override;

  // Owner side. 1 the port is open (outputs filled), 0 not yet or failed, -1 no UPnP device.
  // lanAddress: 16 chars.
  signed char HasLocalPortBeenOpened2(EngUInt16 port, EngUInt16* externalPort, char* lanAddress,
                                      const char* description);
  // On the thread: one try at opening the port. True when it is open (state done).
  bool DoOpenLocalPort();
  // Clears the results and the state (the mappings themselves stay).
  void Exit(bool doNotRemoveMappings);

  char GetState() const { return m_state.load(std::memory_order_acquire); }
  bool WasOpenedByUs() const { return m_openedByUs.load(std::memory_order_acquire) != 0; }
  bool HasNoDevices() const { return m_noDevices.load() != 0; }
  // The port is mapped to another computer of the LAN: no try can succeed.
  bool HasConflict() const { return m_conflict.load() != 0; }

  // Owner side: whether this object's thread was started for the current request (an ended thread
  // that was started has given up; one never started is started by the next poll).
  bool WasThreadStarted() const { return m_threadStarted; }
  void SetThreadStarted(bool started) { m_threadStarted = started; }

private:
  void Publish(EngUInt16 externalPort, const char* lanAddress, bool openedByUs);

  bool m_threadStarted = false;  // owner only
  std::atomic<char> m_openedByUs{0};
  std::atomic<char> m_alreadyOpened{0};
  std::atomic<char> m_noDevices{0};
  std::atomic<char> m_conflict{0};
  EngUInt16 m_externalPort = 0;  // written by the thread before the state becomes done
  char m_lanAddress[16] = {};    // likewise
  std::atomic<char> m_state{PORT_MAPPING_IDLE};
  EngUInt16 m_failedTries = 0;  // thread only
  EngUInt16 m_port = 0;         // written by the owner before the state becomes requested
  char m_description[PORT_MAPPING_DESCRIPTION_SIZE] = {};
  double m_nextTickLog = 0;
};

// 1 the port is open (outputs filled), 0 not yet or failed, -1 no UPnP device. Polled by the network
// control until it answers 1 or -1. lanAddress: 16 chars.
signed char PortMappingThreadedHasLocalPortBeenOpened2(EngUInt16 port, EngUInt16* externalPort, char* lanAddress,
                                                       const char* description, char verbosity);
// Ends and deletes the thread object, if any, on the background thread: the caller never waits for a
// search or a router's answer in progress.
void PortMappingThreadedExit();
// With removeMappings, removes the mappings of every remembered port above 1024 on the background thread
// (after the thread object's end); forgets them at once. Does nothing while the thread object exists.
// The background work gets up to PORT_MAPPING_EXIT_FINISH_SECONDS at the program's end.
void PortMappingThreadedFinalExit(bool removeMappings);
// Waits up to seconds for the background work (the thread object's end, the removals); true when done.
bool PortMappingThreadedWaitForBackground(double seconds);
// Removes the mapping of port ("UDP", "TCP", or "BOT" for both) when it forwards to this computer. True
// when it is gone. Blocks for up to about a second on the calling thread.
bool PortMappingThreadedRemoveMapping(EngUInt16 port, const char* protocol, char verbosity);

// For tests: the ports remembered for removal at exit, and the thread object (or null).
int PortMappingThreadedGetNumRememberedPorts();
PortMappingThreadedClass* PortMappingThreadedGetObject();
