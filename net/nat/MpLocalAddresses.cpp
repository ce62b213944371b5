// MpLocalAddresses.cpp - the computer's own addresses from its interfaces.
#include "MpLocalAddresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstring>

namespace
{
constexpr int kAddressChars = 16;
}

bool MpIsPrivateAddress(const char* ip)
{
  in_addr a{};
  if (!ip || inet_pton(AF_INET, ip, &a) != 1)
    return false;
  uint32_t v = ntohl(a.s_addr);
  return (v >> 24) == 10 || (v >> 20) == ((172u << 4) | 1) || (v >> 16) == ((192u << 8) | 168);
}

void MpGetLocalAddresses(char* localPublic, char* lan)
{
  if (localPublic)
    localPublic[0] = 0;
  if (lan)
    lan[0] = 0;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0)
    return;
  for (ifaddrs* i = list; i; i = i->ifa_next)
  {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK))
      continue;
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof(text));
    char* into = MpIsPrivateAddress(text) ? lan : localPublic;
    // The first address of a kind stays, since a filled buffer is not written again. A null buffer
    // just skips its kind.
    if (into && !into[0])
      std::snprintf(into, kAddressChars, "%s", text);
  }
  freeifaddrs(list);
}

bool MpHasRouteTo(const char* ip)
{
  sockaddr_in to{};
  to.sin_family = AF_INET;
  // Connecting a UDP socket needs some port; no datagram goes to it.
  to.sin_port = htons(9);
  if (!ip || inet_pton(AF_INET, ip, &to.sin_addr) != 1)
    return true;
  const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0)
    return true;
  // errno must be read before close, which may change it. Errors other than these three say
  // nothing about the route and count as routed.
  const bool routed = connect(s, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0 ||
                      (errno != ENETUNREACH && errno != EHOSTUNREACH && errno != ENETDOWN);
  close(s);
  return routed;
}
