// PortMappingThreaded.cpp - the port-mapping thread, its polling front and the removal at exit.
//
// Sections:
//   1. PortMappingThreadedClass: the thread and its state
//   2. The opening (on the thread)
//   3. The front functions (owner's thread) and the removal
#include "PortMappingThreaded.h"

#include "EngDebug.h"
#include "EngJobQueue.h"
#include "EngList.h"
#include "EngMain.h"
#include "EngMemory.h"
#include "EngMiscSystem.h"
#include "UPnPObject.h"

#include <cstring>
#include <new>
#include <vector>

namespace
{
// The one thread object, the ports whose mappings this program added, the verbosity of the last request.
// Owner's thread only.
PortMappingThreadedClass* g_portMapping = nullptr;
// Entries are EngUInt16 port numbers, without duplicates. Null until a poll first reports a
// mapping this program added, and null again once PortMappingThreadedFinalExit has taken the ports
// over.
EngIndexedList* g_openedPorts = nullptr;
// Saved along with a remembered port, because the removal at exit has no caller to pass a
// verbosity.
char g_lastVerbosity = 0;

const char* const PROTOCOL_UDP = "UDP";
const char* const PROTOCOL_TCP = "TCP";
// Not a protocol a router knows: PortMappingThreadedRemoveMapping splits it into a UDP and a TCP
// removal before any request goes out.
const char* const PROTOCOL_BOTH = "BOT";

// The entry of port/protocol as the router reports it.
struct MappingEntry
{
  // Also false when the router answered but named no client, so an existing entry has a client to
  // compare.
  bool exists = false;
  char client[UPNP_LAN_ADDRESS_SIZE] = {};
  // 0 when the router's port text is not a number from 1 to 65535.
  EngUInt16 internalPort = 0;
};

// False when the router did not answer; entry.exists tells whether the mapping exists.
bool ReadMapping(UPnPObject& upnp, EngUInt16 port, const char* protocol, MappingEntry& entry)
{
  // Two questions: whether there is an entry, then what it holds. A failure of either returns
  // false, which callers treat as "ask again later" and not as "no mapping".
  char exists = 0;
  if (!upnp.DoesSpecificPortMappingEntryExist(port, protocol, &exists))
    return false;
  // Reset only after the router has answered, so a reused entry carries no old client or port into
  // a "no mapping" result.
  entry = MappingEntry();
  if (!exists)
    return true;
  char enabled = 0;
  if (!upnp.GetSpecificPortMappingEntry(port, protocol, entry.client, &entry.internalPort, nullptr, &enabled))
    return false;
  // The mapping can vanish between the two questions; the second then may succeed with an empty
  // client, which counts as no mapping. The enabled flag is read but not used: a disabled mapping
  // still occupies the port.
  entry.exists = entry.client[0] != 0;
  return true;
}

// The work that must not hold its caller: ending the thread object and removing the mappings at exit.
// Started with the first thread object; at the program's end it gets PORT_MAPPING_EXIT_FINISH_SECONDS.
EngJobQueue& Background()
{
  // A function-local static, so the queue is built on first use and lives until the program's
  // static objects are destroyed.
  static EngJobQueue jobs(PORT_MAPPING_EXIT_FINISH_SECONDS);
  return jobs;
}

// Ownership is judged by the forwarding address alone. An empty LAN address matches nothing: while
// our own address is unknown, an existing entry counts as another computer's and is left alone.
bool IsOurs(const MappingEntry& entry, const char* lanAddress)
{
  return entry.exists && lanAddress[0] && std::strcmp(entry.client, lanAddress) == 0;
}
}  // namespace

// ================================================================================================
// 1. PortMappingThreadedClass
// ================================================================================================
PortMappingThreadedClass::PortMappingThreadedClass(const char* name, char verbosity)
    : EngThread(name, verbosity)
{
}

PortMappingThreadedClass::~PortMappingThreadedClass()
{
  // The thread must be gone before the members it reads are.
  Destroy(1);
  // Resets the state only; mappings on the router are removed by PortMappingThreadedFinalExit.
  Exit(false);
}

bool PortMappingThreadedClass::InitCB()
{
  if (m_verbosity)
    DebugInfo("PortMappingThreadedClass::InitCB");
  return true;
}

// Runs on the worker thread; returning false ends it. The state set by the owner selects the work:
// idle ticks wait, a requested port gets one try per tick, and a finished one ends the thread on
// the tick after the success.
bool PortMappingThreadedClass::TickCB()
{
  if (m_verbosity == 1)
  {
    // Ticks come every 0.3 s, but this line is logged at most once a second, and only at verbosity
    // 1 exactly.
    double now = EngMainGetTime();
    if (now >= m_nextTickLog)
    {
      m_nextTickLog = now + 1.0;
      DebugInfo("PortMappingThreadedClass::TickCB() %d", int(GetState()));
    }
  }
  switch (GetState())
  {
    case PORT_MAPPING_REQUESTED:
      if (m_verbosity)
        DebugInfo("PortMappingThreadedClass:: Opening port...");
      // The count is raised before the comparison, so the tenth failure ends the thread: 9 becomes
      // 10, and 10 >= PORT_MAPPING_MAX_TRIES. A conflict ends it on the first failure, with the
      // count at 1.
      if (!DoOpenLocalPort())
      {
        // A port held by another computer stays so: no further try can succeed.
        if (++m_failedTries >= PORT_MAPPING_MAX_TRIES || HasConflict())
        {
          DebugError(ENG_FN, "Giving up.");
          // The state stays at requested. The owner recognises the give-up by a thread that was
          // started and no longer runs.
          return false;
        }
      }
      return true;
    case PORT_MAPPING_DONE:
      if (m_verbosity)
        DebugInfo("PortMappingThreadedClass:: Done opening port.");
      return false;
    default:
      // The thread is created before the port is handed over, so its first ticks may find the idle
      // state and must keep it alive.
      return true;
  }
}

void PortMappingThreadedClass::ExitCB(char destroyedByOwner)
{
  if (m_verbosity)
    DebugInfo("PortMappingThreadedClass::ExitCB %d", int(destroyedByOwner));
}

// Call it only after Destroy: it resets fields the worker also writes. The argument changes
// nothing but the log. Clearing m_noDevices and m_conflict matters as much as the state, since
// either would otherwise decide the outcome of the next request.
void PortMappingThreadedClass::Exit(bool doNotRemoveMappings)
{
  if (m_verbosity)
  {
    DebugInfo("PortMappingThreadedClass::Exit(): Start...");
    if (doNotRemoveMappings)
      DebugInfo("PortMappingThreadedClass::Exit(): Do not remove mappings here.");
  }
  m_openedByUs = 0;
  m_alreadyOpened = 0;
  m_noDevices = 0;
  m_conflict = 0;
  m_failedTries = 0;
  m_state.store(PORT_MAPPING_IDLE, std::memory_order_release);
  if (m_verbosity)
    DebugInfo("PortMappingThreadedClass::Exit(): Done.");
}

// The order matters: plain fields first, then the flag, then the state. A poll that reads the done
// state with acquire therefore also sees the port, the address and which of the two flags was set.
void PortMappingThreadedClass::Publish(EngUInt16 externalPort, const char* lanAddress, bool openedByUs)
{
  m_externalPort = externalPort;
  EngSafeStrcpy(m_lanAddress, lanAddress, sizeof(m_lanAddress));
  (openedByUs ? m_openedByUs : m_alreadyOpened).store(1, std::memory_order_release);
  m_state.store(PORT_MAPPING_DONE, std::memory_order_release);
}

// The owner's half of the handshake. The first call in the idle state records the request and
// answers 0; later calls answer 0 until the worker publishes, then 1 with the outputs filled.
// Either output may be null. A bad description or port is refused before any state changes.
signed char PortMappingThreadedClass::HasLocalPortBeenOpened2(EngUInt16 port, EngUInt16* externalPort,
                                                              char* lanAddress, const char* description)
{
  if (!description)
  {
    DebugError(ENG_FN, "No description");
    return 0;
  }
  if (port < 1024)
  {
    DebugError(ENG_FN, "Invalid port number: %d", port);
    return 0;
  }
  if (GetState() == PORT_MAPPING_DONE && (m_openedByUs.load() || m_alreadyOpened.load()))
  {
    if (port == m_port)
    {
      if (m_verbosity)
        DebugInfo("Port Mapping > Ports already opened before");
      if (externalPort)
        *externalPort = m_externalPort;
      if (lanAddress)
        EngSafeStrcpy(lanAddress, m_lanAddress, 16);
      return 1;
    }
    // Another port: start again from idle with a thread of its own.
    Destroy(1);
    // After this the state is idle and the thread counts as not started, so the next poll creates
    // a new thread and then records the new port. This poll still answers 0.
    Exit(false);
    SetThreadStarted(false);
    return 0;
  }
  // Stays -1 until Exit clears the flag, so polling again does not start another search on this
  // object.
  if (HasNoDevices())
  {
    if (m_verbosity)
      DebugInfo("Port Mapping > No devices present.");
    return -1;
  }
  switch (GetState())
  {
    case PORT_MAPPING_IDLE:
      // Port and description must be in place before the release store below; the worker reads
      // them once it has seen the requested state.
      m_port = port;
      EngSafeStrcpy(m_description, description, sizeof(m_description));
      m_state.store(PORT_MAPPING_REQUESTED, std::memory_order_release);
      return 0;
    case PORT_MAPPING_REQUESTED:
      // The port passed in is not compared here: a different one is noticed once the current
      // request is done, and the restart above then takes place.
      return 0;
    case PORT_MAPPING_DONE:
      // Reached when the worker publishes between the first check of the state and this switch.
      if (externalPort)
        *externalPort = m_externalPort;
      if (lanAddress)
        EngSafeStrcpy(lanAddress, m_lanAddress, 16);
      return 1;
    default:
      DebugError(ENG_FN, "State != 1 (%d)", int(GetState()));
      return 0;
  }
}

// ================================================================================================
// 2. The opening
// ================================================================================================
bool PortMappingThreadedClass::DoOpenLocalPort()
{
  const char verbose = m_verbosity;
  // Once a search has found a silent network, the remaining ticks fail here without searching
  // again, until the try limit ends the thread.
  if (HasNoDevices())
  {
    if (verbose)
      DebugInfo("Port Mapping > Not opening as no devices present.");
    return false;
  }
  // Built anew for each try, so a retry repeats the discovery and does not rely on a gateway found
  // earlier.
  UPnPObject upnp(verbose);
  char noDevices = 0;
  // Discovery has to come first, because GetValidIGD refuses to work without a found device. Only
  // a search that ended without an error and without devices sets noDevices; other failures leave
  // the next tick free to try again.
  if (upnp.DiscoverDevices(&noDevices) <= 0 || !upnp.GetValidIGD())
  {
    if (noDevices)
    {
      m_noDevices = 1;
      if (verbose)
        DebugInfo("Port Mapping > No devices.");
    }
    else
      DebugError(ENG_FN, "Could not setup upnp");
    return false;
  }
  // Our address as the router sees it: the address of the interface that reached the gateway.
  char lan[UPNP_LAN_ADDRESS_SIZE];
  // Needed before the entries are read, as IsOurs compares their clients with it.
  EngSafeStrcpy(lan, upnp.GetLanAddress(), sizeof(lan));

  const EngUInt16 port = m_port;
  MappingEntry udp;
  MappingEntry tcp;
  // Both protocols are read before anything is changed, so a conflict on TCP is found before the
  // UDP mapping is touched.
  if (!ReadMapping(upnp, port, PROTOCOL_UDP, udp) || !ReadMapping(upnp, port, PROTOCOL_TCP, tcp))
    return false;
  if (verbose)
  {
    DebugInfo("Port Mapping > (Exists) UDP: %d  TCP: %d  BOTH: %d", udp.exists, tcp.exists, udp.exists && tcp.exists);
    DebugInfo("Port Mapping > (B) UDP exists: %d  TCP exists: %d", udp.exists, tcp.exists);
  }
  // A mapping of the port that forwards to another computer belongs to that computer.
  for (const MappingEntry* e : {&udp, &tcp})
  {
    if (e->exists && !IsOurs(*e, lan))
    {
      DebugError(ENG_FN, "Port %u (%s) is mapped to another computer [%s]: not using it", port,
                 e == &udp ? PROTOCOL_UDP : PROTOCOL_TCP, e->client);
      m_conflict = 1;
      return false;
    }
  }

  if (udp.exists && tcp.exists)
  {
    if (udp.internalPort && tcp.internalPort && udp.internalPort != tcp.internalPort)
      DebugError(ENG_FN, "port_udp (%u) != port_tcp (%u)", udp.internalPort, tcp.internalPort);
    EngUInt16 external = udp.internalPort ? udp.internalPort : tcp.internalPort;
    if (!external)
    {
      DebugError(ENG_FN, "Could not get any external ports");
      return false;
    }
    if (verbose)
      DebugInfo("Port Mapping > Ports already opened");
    // Passing false keeps this port off the list for removal at exit: the mapping was there before
    // this request.
    Publish(external, udp.client, false);
    return true;
  }
  if (udp.exists || tcp.exists)
  {
    // One of the pair, ours: removed so both are added afresh.
    if (verbose)
      DebugInfo(udp.exists ? "Port Mapping > Removing existing UDP port mapping"
                           : "Port Mapping > Removing existing TCP port mapping");
    // It runs a discovery of its own and blocks this thread meanwhile. Its result is not tested;
    // whether the port ends up ours is decided by the reads after the adds below.
    PortMappingThreadedRemoveMapping(port, udp.exists ? PROTOCOL_UDP : PROTOCOL_TCP, verbose);
  }

  m_alreadyOpened = 0;
  if (verbose)
    DebugInfo("PortMappingThreaded > Getting Local IP Address...");
  if (!lan[0])
  {
    DebugError(ENG_FN, "Could not get local LAN ip address");
    return false;
  }
  if (verbose)
    DebugInfo("PortMappingThreaded > Got Local LAN IP: [%s]", lan);

  EngUInt16 opened[2] = {0, 0};
  const char* protocols[2] = {PROTOCOL_UDP, PROTOCOL_TCP};
  for (int i = 0; i < 2; ++i)
  {
    if (verbose)
      DebugInfo(i == 0 ? "PortMappingThreaded > Trying to open UDP port: [%s:%u]"
                       : "PortMappingThreaded > Trying to open TPC port: [%s:%u]",
                lan, port);
    // If UDP is added and TCP then fails, the UDP mapping stays on the router. The next try finds
    // that half alone, removes it and adds both again.
    if (!upnp.AddPortMapping(port, port, lan, protocols[i], m_description))
    {
      if (i == 0)
        DebugError(ENG_FN, "Could not add UDP port mapping for port %d", port);
      else
        DebugError(ENG_FN, "Could not add TCP port mapping");
      return false;
    }
    MappingEntry back;
    // The router's acceptance is not enough: the entry is read back and must forward to our
    // address with a usable port before it counts as opened.
    if (!ReadMapping(upnp, port, protocols[i], back) || !IsOurs(back, lan) || !back.internalPort)
    {
      if (i == 0)
        DebugError(ENG_FN, "Port Mapping > UDP Port %d was not opened", port);
      else
        DebugError(ENG_FN, "Port Mapping > TCP Port was not opened");
      return false;
    }
    opened[i] = back.internalPort;
    if (verbose)
      DebugInfo(i == 0 ? "Opened UDP port [%d]. External: [%d]" : "Opened TCP port [%d]. External: [%d]", port,
                back.internalPort);
  }
  if (opened[0] && opened[1] && opened[0] != opened[1])
    DebugError(ENG_FN, "udp_port (%u) != tcp_port (%u)", opened[0], opened[1]);
  Publish(opened[0] ? opened[0] : opened[1], lan, true);
  return true;
}

// ================================================================================================
// 3. Front functions and removal
// ================================================================================================
signed char PortMappingThreadedHasLocalPortBeenOpened2(EngUInt16 port, EngUInt16* externalPort, char* lanAddress,
                                                       const char* description, char verbosity)
{
  // Also the way back after PortMappingThreadedExit: the next poll builds a fresh object with no
  // memory of earlier failures.
  if (!g_portMapping)
  {
    Background().Start();
    g_portMapping = new (std::nothrow) PortMappingThreadedClass("PortMappingThreaded", verbosity);
    if (!g_portMapping)
    {
      DebugError(ENG_FN, "Could not create class");
      return 0;
    }
  }
  PortMappingThreadedClass* pm = g_portMapping;
  // A finished request needs no thread; its results are answered from the object.
  if (pm->GetState() < PORT_MAPPING_DONE)
  {
    if (!pm->WasThreadStarted())
    {
      pm->SetTickInterval(PORT_MAPPING_TICK_SECONDS);
      if (verbosity)
        DebugInfo("PortMappingThreaded > Creating Thread.");
      // On failure the thread stays marked as not started, so the next poll tries to create it
      // again.
      if (!pm->Create())
      {
        DebugError(ENG_FN, "Could not create thread");
        return 0;
      }
      pm->SetThreadStarted(true);
    }
    else if (!pm->IsThreadRunning() && !pm->HasNoDevices())
    {
      // It gave up (a refusing router, or a port held by another computer); a silent network is "no
      // device" below.
      DebugError(ENG_FN, "Thread is not running");
      // The object keeps this condition, so further polls end here too until
      // PortMappingThreadedExit discards it.
      return 0;
    }
  }

  signed char result = pm->HasLocalPortBeenOpened2(port, externalPort, lanAddress, description);

  if (pm->GetState() >= PORT_MAPPING_DONE && pm->WasThreadStarted())
  {
    if (verbosity)
      DebugInfo("PortMappingThreaded > Done with thread.");
    // Only the thread ends. The object stays and keeps the port and address for later polls.
    pm->Destroy(1);
  }
  // Only mappings this program added are removed at exit: one that was there before stays.
  if (result == 1 && pm->WasOpenedByUs())
  {
    if (!g_openedPorts)
      g_openedPorts = new (std::nothrow) EngIndexedList();
    if (g_openedPorts)
    {
      // Repeated polls for an open port come through here each time; without the search the same
      // port would be added again and again.
      bool known = false;
      for (int i = 0; i < g_openedPorts->GetNumEntries() && !known; ++i)
        known = *static_cast<EngUInt16*>(g_openedPorts->GetEntryData(i, nullptr)) == port;
      if (!known)
        g_openedPorts->Add(&port, sizeof(port));
    }
    g_lastVerbosity = verbosity;
  }
  return result;
}

void PortMappingThreadedExit()
{
  PortMappingThreadedClass* pm = g_portMapping;
  // Cleared before the deletion is queued: a new poll can then build its own object, and
  // PortMappingThreadedFinalExit can go ahead, while the old thread is still ending.
  g_portMapping = nullptr;
  if (pm)
    Background().Run([pm] { delete pm; });  // its thread may be inside a search or a router's answer
}

void PortMappingThreadedFinalExit(bool removeMappings)
{
  // PortMappingThreadedExit has to be called first. It queues the object's deletion ahead of the
  // removals, so no opening of that object can still be adding a mapping while they run.
  if (g_portMapping)
  {
    DebugError(ENG_FN, "Thread exists.");
    return;
  }
  if (!g_openedPorts)
    return;
  // The ports are copied out and captured by value, since the list is deleted here while the job
  // may run much later.
  std::vector<EngUInt16> ports;
  for (int i = 0; i < g_openedPorts->GetNumEntries(); ++i)
  {
    EngUInt16 port = *static_cast<EngUInt16*>(g_openedPorts->GetEntryData(i, nullptr));
    if (port > 1024)
      ports.push_back(port);
  }
  delete g_openedPorts;
  g_openedPorts = nullptr;
  if (!removeMappings || ports.empty())
    return;
  // After the thread object's end (the jobs run in order), on the background thread.
  const char verbosity = g_lastVerbosity;
  Background().Run([ports, verbosity] {
    for (EngUInt16 port : ports)
    {
      if (verbosity)
        DebugInfo("PortMappingThreaded > Removing UDP mapping %u on exit.", port);
      PortMappingThreadedRemoveMapping(port, PROTOCOL_UDP, verbosity);
      if (verbosity)
        DebugInfo("PortMappingThreaded > Removing TCP mapping %u on exit.", port);
      PortMappingThreadedRemoveMapping(port, PROTOCOL_TCP, verbosity);
    }
  });
}

bool PortMappingThreadedWaitForBackground(double seconds) { return Background().WaitIdle(seconds); }

// Each attempt picks up where the last one stopped: find the gateway, check whose mapping it is,
// delete, confirm. With five tries and 0.2 s between them, the pauses add up to at most 0.8 s, on
// top of the router's own answering time.
bool PortMappingThreadedRemoveMapping(EngUInt16 port, const char* protocol, char verbosity)
{
  if (!protocol)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  if (std::strcmp(protocol, PROTOCOL_BOTH) == 0)
  {
    // A sum and not &&, so that a failed UDP removal does not skip the TCP one. One success out of
    // two gives 1, which is logged and returned as false.
    int removed = int(PortMappingThreadedRemoveMapping(port, PROTOCOL_UDP, verbosity)) +
                  int(PortMappingThreadedRemoveMapping(port, PROTOCOL_TCP, verbosity));
    if (removed == 2)
      return true;
    DebugError(ENG_FN, "Removed %d mappings", removed);
    return false;
  }

  if (verbosity)
    DebugInfo("PortMappingThreaded > Removing mapping [%s %d]", protocol, port);
  UPnPObject upnp(verbosity);
  bool setupTried = false;
  bool checked = false;
  bool foundOurs = false;
  for (int attempt = 0; attempt < PORT_MAPPING_REMOVE_TRIES; ++attempt)
  {
    if (attempt > 0)
    {
      EngMiscSleep(PORT_MAPPING_REMOVE_RETRY_SECONDS);
      if (verbosity)
        DebugInfo("PortMappingThreaded > Retrying to remove mapping...");
    }
    // The search is made once per call; later attempts repeat only the questions to the router.
    if (!setupTried)
    {
      setupTried = true;
      if (upnp.DiscoverDevices(nullptr) > 0)
        upnp.GetValidIGD();
    }
    if (!upnp.IsSetupOk())
      continue;
    if (!checked)
    {
      MappingEntry entry;
      // No answer leaves checked false, so the next attempt asks again. Nothing is deleted until
      // the owner of the mapping is known.
      if (!ReadMapping(upnp, port, protocol, entry))
        continue;
      checked = true;
      if (entry.exists && !IsOurs(entry, upnp.GetLanAddress()))
      {
        // Another computer's mapping: never ours to delete.
        DebugError(ENG_FN, "Not removing mapping [%s %d]: it forwards to another computer [%s]", protocol, port,
                   entry.client);
        return false;
      }
      foundOurs = entry.exists;
    }
    if (!foundOurs)
      continue;
    // The result is not used: the entry's absence decides. A delete that reports an error but
    // leaves no entry behind still counts as removed, while one that reports success and leaves
    // the entry is tried again.
    upnp.DeletePortMapping(port, protocol);
    char exists = 1;
    // Both parts are needed: a router that does not answer has not confirmed that the mapping is
    // gone.
    if (upnp.DoesSpecificPortMappingEntryExist(port, protocol, &exists) && !exists)
    {
      if (verbosity)
        DebugInfo("PortMappingThreaded > Removed mapping [%s %d]", protocol, port);
      return true;
    }
  }
  DebugError(ENG_FN, "Could not remove mapping [%s %d]", protocol, port);
  return false;
}

int PortMappingThreadedGetNumRememberedPorts() { return g_openedPorts ? g_openedPorts->GetNumEntries() : 0; }

PortMappingThreadedClass* PortMappingThreadedGetObject() { return g_portMapping; }
