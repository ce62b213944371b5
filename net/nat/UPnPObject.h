// UPnPObject.h - one conversation with the home router's UPnP Internet Gateway Device: discovery, the
// valid IGD, and adding, querying and deleting port mappings.
//
// UPnPObject holds the logic and the log lines; the calls into the UPnP library go through a
// UPnPBackend, made by the process-wide backend factory. The factory's default is the miniupnpc back end
// (UPnPObject_Miniupnpc.cpp, the only file that includes miniupnpc); tests install a fake router.
// One object serves one operation on the stack of its user and may be used on any single thread.
#pragma once

#include "EngTypes.h"

#include <memory>

// ================================================================================================
// The library's calls, one a line (miniupnpc's names and answers)
// ================================================================================================
class UPnPBackend
{
public:
  virtual ~UPnPBackend() = default;
  // upnpDiscover: the number of devices found (their list kept), 0 with *error the library's code.
  // multicastInterface: the interface (name or address) to search on, null for the system's choice.
  virtual int Discover(int delayMs, const char* multicastInterface, int* error) = 0;
  // UPNP_GetValidIGD over the discovered devices: 0 none, 1 connected IGD, 2 IGD not connected,
  // 3 a UPnP device that is no IGD. lanAddress (16 chars) receives our address towards it.
  virtual int GetValidIGD(char* lanAddress, int lanAddressSize) = 0;
  // UPNP_AddPortMapping with no remote host and no lease duration: 0 or the UPnP error code.
  virtual int AddPortMapping(const char* externalPort, const char* internalPort, const char* internalClient,
                             const char* description, const char* protocol) = 0;
  // UPNP_DeletePortMapping with no remote host.
  virtual int DeletePortMapping(const char* externalPort, const char* protocol) = 0;
  // UPNP_GetSpecificPortMappingEntry. Buffers: client 16, port 6, description 80, enabled 4, lease 16.
  virtual int GetSpecificPortMappingEntry(const char* externalPort, const char* protocol, char* internalClient,
                                          char* internalPort, char* description, char* enabled, char* lease) = 0;
};

using UPnPBackendFactory = std::unique_ptr<UPnPBackend> (*)();
// The miniupnpc back end.
std::unique_ptr<UPnPBackend> UPnPMakeMiniupnpcBackend();
// Installs the factory every later UPnPObject uses; null restores the miniupnpc one.
void UPnPSetBackendFactory(UPnPBackendFactory factory);

// ================================================================================================
// UPnPObject
// ================================================================================================
constexpr int UPNP_DISCOVERY_DELAY_MS = 500;
// Setting: the interface (name or IPv4 address) the router is searched on; empty: the system's choice.
constexpr const char* UPNP_SETTING_MULTICAST_INTERFACE = "UPnPMulticastInterface";
constexpr int UPNP_LAN_ADDRESS_SIZE = 16;
constexpr int UPNP_DESCRIPTION_SIZE = 80;

class UPnPObject
{
public:
  explicit UPnPObject(char verbosity);
  ~UPnPObject();
  UPnPObject(const UPnPObject&) = delete;
  UPnPObject& operator=(const UPnPObject&) = delete;

  // Discovery (500 ms). The number of devices found; noDevices (may be null) is set when none answered
  // and the library reported no error.
  int DiscoverDevices(char* noDevices);
  // True when a connected IGD (or an IGD whose link is down) was found among the discovered devices. A
  // UPnP device that is no IGD is refused: asking it for mappings only fails.
  bool GetValidIGD();
  bool AddPortMapping(EngUInt16 externalPort, EngUInt16 internalPort, const char* internalClient,
                      const char* protocol, const char* description);
  bool DeletePortMapping(EngUInt16 externalPort, const char* protocol);
  // True when the router answered; *exists tells whether a mapping of the port and protocol exists.
  bool DoesSpecificPortMappingEntryExist(EngUInt16 externalPort, const char* protocol, char* exists);
  // True when the router answered. A missing entry gives true with the outputs zeroed (empty client).
  // internalClient: 16 chars; description (may be null): UPNP_DESCRIPTION_SIZE chars.
  bool GetSpecificPortMappingEntry(EngUInt16 externalPort, const char* protocol, char* internalClient,
                                   EngUInt16* internalPort, char* description, char* enabled);

  // Our LAN address as the library saw it with the valid IGD ("" before).
  const char* GetLanAddress() const { return m_lanAddress; }
  bool IsSetupOk() const { return m_igdOk; }

private:
  bool CheckSetup(const char* fn) const;

  char m_verbosity;
  std::unique_ptr<UPnPBackend> m_backend;
  bool m_devicesFound = false;
  bool m_igdOk = false;
  int m_delayMs = UPNP_DISCOVERY_DELAY_MS;
  char m_lanAddress[UPNP_LAN_ADDRESS_SIZE] = {};
};
