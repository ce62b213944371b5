// UPnPObject.cpp - discovery, the valid IGD and the port-mapping calls, with their log lines.
#include "UPnPObject.h"

#include "EngDebug.h"
#include "EngMemory.h"
#include "EngSettings.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Null selects the miniupnpc backend. Atomic because objects are constructed on the port-mapping
// thread and on the background thread, while the factory may be set from another.
std::atomic<UPnPBackendFactory> g_factory{nullptr};

// UPnP answers that mean "no such mapping": 402 invalid args, 501 action failed, 714 no such entry, and
// miniupnpc's -3 (invalid arguments).
bool MeansNoSuchEntry(int r) { return r == 402 || r == 501 || r == 714 || r == -3; }

// Writes up to 6 bytes: the longest text, "65535", is five digits and the terminator. The buffer
// passed in must be at least that large.
void PortText(EngUInt16 port, char* out) { std::snprintf(out, 6, "%hu", port); }

// One entry as the router reports it, in the library's buffer sizes.
struct RouterEntry
{
  // Fits the longest dotted IPv4 address, 15 characters, and its terminator.
  char client[16] = "";
  char port[6] = "";
  char description[UPNP_DESCRIPTION_SIZE] = "";
  char enabled[4] = "";
  char lease[16] = "";
};

// UPNP_GetSpecificPortMappingEntry; the router's texts are outside input, terminated before they are read.
int QueryEntry(UPnPBackend& backend, EngUInt16 externalPort, const char* protocol, RouterEntry& e)
{
  char ext[6];
  PortText(externalPort, ext);
  int r = backend.GetSpecificPortMappingEntry(ext, protocol, e.client, e.port, e.description, e.enabled, e.lease);
  e.client[sizeof(e.client) - 1] = 0;
  e.port[sizeof(e.port) - 1] = 0;
  e.description[sizeof(e.description) - 1] = 0;
  e.enabled[sizeof(e.enabled) - 1] = 0;
  e.lease[sizeof(e.lease) - 1] = 0;
  return r;
}
}  // namespace

void UPnPSetBackendFactory(UPnPBackendFactory factory) { g_factory = factory; }

UPnPObject::UPnPObject(char verbosity) : m_verbosity(verbosity)
{
  // Loaded once, so the test and the call use the same pointer. A factory set later affects new
  // objects only.
  UPnPBackendFactory factory = g_factory.load();
  m_backend = factory ? factory() : UPnPMakeMiniupnpcBackend();
}

UPnPObject::~UPnPObject() = default;

// The gate in front of the mapping calls: it passes only after a successful GetValidIGD. The
// caller hands in its own name so that the log shows which call came too early.
bool UPnPObject::CheckSetup(const char* fn) const
{
  if (!m_igdOk || !m_backend)
  {
    DebugError(fn, "Not setup ok");
    return false;
  }
  return true;
}

// Returns the device count, or 0. The optional noDevices separates the two kinds of 0: it becomes
// 1 when the search ran without an error and found nothing, and stays 0 when the search failed or
// there is no backend.
int UPnPObject::DiscoverDevices(char* noDevices)
{
  if (noDevices)
    *noDevices = 0;
  // A new search invalidates the old gateway, so GetValidIGD has to be called again before any
  // mapping call.
  m_devicesFound = false;
  m_igdOk = false;
  if (!m_backend)
    return 0;
  int error = 0;
  std::string interfaceName = EngSettingsGetString(UPNP_SETTING_MULTICAST_INTERFACE, "");
  // An empty setting is passed as null, not as an interface with an empty name. The string has to
  // outlive the call, which reads its characters.
  int count = m_backend->Discover(m_delayMs, interfaceName.empty() ? nullptr : interfaceName.c_str(), &error);
  if (count > 0)
  {
    if (m_verbosity)
      DebugInfo("UPnP> %d device(s) found.", count);
    m_devicesFound = true;
    return count;
  }
  if (error != 0)
  {
    DebugError(ENG_FN, "No devices found [error:%d]", error);
    return 0;
  }
  if (noDevices)
    *noDevices = 1;
  if (m_verbosity)
    DebugInfo("UPnP> No devices found.");
  return 0;
}

// Needs a DiscoverDevices that found something. On success the LAN address is filled and the
// mapping calls are unlocked; on failure both are reset.
bool UPnPObject::GetValidIGD()
{
  m_igdOk = false;
  m_lanAddress[0] = 0;
  if (!m_backend || !m_devicesFound)
  {
    DebugError(ENG_FN, "No UPnP device discovered");
    return false;
  }
  int r = m_backend->GetValidIGD(m_lanAddress, sizeof(m_lanAddress));
  m_lanAddress[sizeof(m_lanAddress) - 1] = 0;
  // 1 a connected IGD, 2 an IGD whose outside link is down (its mappings still work once it is up);
  // 3 is a UPnP device that is no gateway: every mapping request to it would fail.
  if (r != 1 && r != 2)
  {
    DebugError(ENG_FN, "No UPnP device discovered");
    if (r == 3 && m_verbosity)
      DebugInfo("UPnP> The UPnP device found is no Internet gateway.");
    // The backend may have written an address for the device just rejected.
    m_lanAddress[0] = 0;
    return false;
  }
  m_igdOk = true;
  return true;
}

// True means the router accepted the request, not that the entry was seen; DoOpenLocalPort reads
// it back for that. The description may be null.
bool UPnPObject::AddPortMapping(EngUInt16 externalPort, EngUInt16 internalPort, const char* internalClient,
                                const char* protocol, const char* description)
{
  if (!CheckSetup(ENG_FN))
    return false;
  if (!internalClient || std::strlen(internalClient) < 3 || !protocol || !protocol[0])
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  char ext[6];
  char in[6];
  PortText(externalPort, ext);
  PortText(internalPort, in);
  int r = m_backend->AddPortMapping(ext, in, internalClient, description, protocol);
  if (r != 0)
  {
    DebugWarningFn(ENG_FN, "Error: %d", r);
    return false;
  }
  if (m_verbosity)
  {
    if (description && description[0])
      DebugInfo("UPnP> Added port mapping [%s,%s,%s,%s,\"%s\"].", ext, in, internalClient, protocol, description);
    else
      DebugInfo("UPnP> Added port mapping [%s,%s,%s,%s].", ext, in, internalClient, protocol);
  }
  return true;
}

// A nonzero answer is a failure here, even one that means there was no such mapping. A caller that
// needs to know whether the mapping is gone asks DoesSpecificPortMappingEntryExist afterwards.
bool UPnPObject::DeletePortMapping(EngUInt16 externalPort, const char* protocol)
{
  if (!CheckSetup(ENG_FN))
    return false;
  if (!protocol || !protocol[0])
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  char ext[6];
  PortText(externalPort, ext);
  int r = m_backend->DeletePortMapping(ext, protocol);
  if (r != 0)
  {
    DebugError(ENG_FN, "Error: %d", r);
    return false;
  }
  if (m_verbosity)
    DebugInfo("UPnP> Removed port mapping [%d,%s].", externalPort, protocol);
  return true;
}

// The return value says whether the question was answered, and *exists holds the answer. Code 714
// gives true with 0, code 0 with a client gives true with 1, and an unlisted error gives false.
// With a failed setup or bad arguments *exists is not written.
bool UPnPObject::DoesSpecificPortMappingEntryExist(EngUInt16 externalPort, const char* protocol, char* exists)
{
  if (!CheckSetup(ENG_FN))
    return false;
  if (externalPort == 0 || !protocol || !protocol[0] || !exists)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  *exists = 0;
  RouterEntry entry;
  int r = QueryEntry(*m_backend, externalPort, protocol, entry);
  if (r == 0)
  {
    // An entry without a client is treated as a failed answer, not as a missing mapping.
    if (!entry.client[0])
    {
      DebugError(ENG_FN, "Did not get client");
      return false;
    }
    *exists = 1;
    return true;
  }
  if (MeansNoSuchEntry(r))
    return true;
  DebugError(ENG_FN, "Error: %d", r);
  return false;
}

// The client buffer must hold UPNP_LAN_ADDRESS_SIZE chars and the optional description
// UPNP_DESCRIPTION_SIZE. Unlike the existence test, a "no such entry" code returns false here.
bool UPnPObject::GetSpecificPortMappingEntry(EngUInt16 externalPort, const char* protocol, char* internalClient,
                                             EngUInt16* internalPort, char* description, char* enabled)
{
  if (!CheckSetup(ENG_FN))
    return false;
  if (externalPort == 0 || !protocol || !protocol[0] || !internalClient || !internalPort)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  RouterEntry entry;
  int r = QueryEntry(*m_backend, externalPort, protocol, entry);
  const char* client = entry.client;
  const char* port = entry.port;
  const char* desc = entry.description;
  const char* enabledText = entry.enabled;

  // Cleared before the result is examined, so a failed query leaves empty outputs and not the
  // caller's old values.
  internalClient[0] = 0;
  *internalPort = 0;
  if (description)
    description[0] = 0;
  if (enabled)
    *enabled = 0;
  if (r != 0)
  {
    DebugError(ENG_FN, "Error: %d", r);
    return false;
  }
  if (!client[0])
  {
    if (m_verbosity)
      DebugInfo("UPnP> Not found");
    // True with an empty client: the caller has to test the client, as ReadMapping does.
    return true;
  }
  // The range check follows in a long, before narrowing: "5000" gives 5000, while "70000" or a
  // text without digits gives 0 and not a wrapped port.
  long portValue = std::strtol(port, nullptr, 10);
  EngSafeStrcpy(internalClient, client, UPNP_LAN_ADDRESS_SIZE);
  *internalPort = portValue > 0 && portValue <= 65535 ? EngUInt16(portValue) : 0;
  if (description)
    EngSafeStrcpy(description, desc, UPNP_DESCRIPTION_SIZE);
  if (enabled)
    *enabled = char(std::atoi(enabledText) != 0);
  if (m_verbosity)
    DebugInfo("UPnP> Entry: [%s,%s,%s,%s].", client, port, desc, enabledText);
  return true;
}
