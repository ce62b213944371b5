// UPnPObject_Miniupnpc.cpp - the UPnP back end over miniupnpc (Debian's 2.2.4, API 17): the only file
// that includes the library, so a change of its calls between versions stays here.
#include "UPnPObject.h"

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>

#include <cstring>

namespace
{
// Keeps one conversation with miniupnpc in order: a search stores the device list, the gateway
// choice reads that list and fills the URL and service records, and the mapping calls take their
// control URL and service type from those records. Until a choice has given a nonzero answer, the
// mapping calls return UPNPCOMMAND_INVALID_ARGS without asking the router. The object owns the
// list and the URL strings.
class MiniupnpcBackend : public UPnPBackend
{
public:
  ~MiniupnpcBackend() override
  {
    FreeIGD();
    if (m_devices)
      freeUPNPDevlist(m_devices);
  }

  int Discover(int delayMs, const char* multicastInterface, int* error) override
  {
    if (m_devices)
      freeUPNPDevlist(m_devices);
    // No MiniSSDPd socket, no fixed source port, IPv4, the library's TTL of 2.
    *error = 0;
    m_devices = upnpDiscover(delayMs, multicastInterface, nullptr, 0, 0, 2, error);
    int count = 0;
    // The list carries no length, so it is walked; a null list counts as 0.
    for (UPNPDev* d = m_devices; d; d = d->pNext)
      ++count;
    return count;
  }

  int GetValidIGD(char* lanAddress, int lanAddressSize) override
  {
    FreeIGD();
    if (!m_devices)
      return 0;
    int r = UPNP_GetValidIGD(m_devices, &m_urls, &m_data, lanAddress, lanAddressSize);
    // Any nonzero answer opens the mapping calls, even one for a device that is no IGD; refusing
    // that device is left to the caller.
    m_haveUrls = r != 0;
    if (!m_haveUrls)
      FreeIGD();
    return r;
  }

  int AddPortMapping(const char* externalPort, const char* internalPort, const char* internalClient,
                     const char* description, const char* protocol) override
  {
    if (!m_haveUrls)
      return UPNPCOMMAND_INVALID_ARGS;
    return UPNP_AddPortMapping(m_urls.controlURL, m_data.first.servicetype, externalPort, internalPort,
                               internalClient, description, protocol, nullptr, nullptr);
  }

  int DeletePortMapping(const char* externalPort, const char* protocol) override
  {
    if (!m_haveUrls)
      return UPNPCOMMAND_INVALID_ARGS;
    return UPNP_DeletePortMapping(m_urls.controlURL, m_data.first.servicetype, externalPort, protocol, nullptr);
  }

  int GetSpecificPortMappingEntry(const char* externalPort, const char* protocol, char* internalClient,
                                  char* internalPort, char* description, char* enabled, char* lease) override
  {
    if (!m_haveUrls)
      return UPNPCOMMAND_INVALID_ARGS;
    return UPNP_GetSpecificPortMappingEntry(m_urls.controlURL, m_data.first.servicetype, externalPort, protocol,
                                            nullptr, internalClient, internalPort, description, enabled, lease);
  }

private:
  // Runs before each new choice, after a failed one and at destruction, so it must cope with
  // records that are already empty. Clearing the flag closes the mapping calls again.
  void FreeIGD()
  {
    FreeUPNPUrls(&m_urls);  // safe on the zeroed record
    std::memset(&m_urls, 0, sizeof(m_urls));
    std::memset(&m_data, 0, sizeof(m_data));
    m_haveUrls = false;
  }

  UPNPDev* m_devices = nullptr;
  UPNPUrls m_urls{};
  IGDdatas m_data{};
  bool m_haveUrls = false;
};
}  // namespace

std::unique_ptr<UPnPBackend> UPnPMakeMiniupnpcBackend() { return std::make_unique<MiniupnpcBackend>(); }
