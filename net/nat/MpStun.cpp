// MpStun.cpp - the classic STUN client's NAT tests. Sections as in MpStun.h.
#include "MpStun.h"

#include "EngDebug.h"
#include "EngMemory.h"
#include "EngMiscSystem.h"
#include "EngSettings.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <string>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// Atomic because it may be switched on one thread while a test runs on another.
// MpSystemGetNetAddressFromStunServer reads it once at its start, so a switch during a test
// affects the next call.
std::atomic<bool> g_stunVerbose{false};

void FormatAddress(const StunAddress4& a, char* out, unsigned int size)
{
  std::snprintf(out, size, "%u.%u.%u.%u", (a.addr >> 24) & 0xff, (a.addr >> 16) & 0xff, (a.addr >> 8) & 0xff,
                a.addr & 0xff);
}
}  // namespace

// ================================================================================================
// 1. Server names
// ================================================================================================
bool stunParseHostName(const char* peerName, EngUInt32* ip, EngUInt16* portVal, EngUInt16 defaultPort)
{
  DebugAssert(peerName && peerName[0] && ip && portVal, ENG_FN, "Internal Error");
  // Worked on as a copy, because the colon is overwritten below to cut off the port and the
  // caller's string is const.
  char host[512];
  EngSafeStrcpy(host, peerName, sizeof(host));

  int portNum = defaultPort;
  if (char* sep = std::strchr(host, ':'))
  {
    *sep = 0;
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(sep + 1, &end, 10);
    // The text after the colon counts only if strtol consumed all of it without overflow. "name:"
    // and "name:80x" keep defaultPort, while "name:70000" becomes -1 and is refused by the range
    // test below.
    if (end != sep + 1 && *end == 0 && errno == 0)
      portNum = value < 0 || value > 65535 ? -1 : int(value);
  }
  // The range also applies to defaultPort, so a default below 1024 makes a name without a port
  // fail. On this path neither *ip nor *portVal has been written.
  if (portNum < 1024 || portNum >= 0xFFFF)
    return false;
  *portVal = EngUInt16(portNum);

  // A leading digit commits to the dotted form and skips the resolver, so a host name such as
  // "1stun.example" fails here instead of being looked up.
  if (host[0] >= '0' && host[0] <= '9')
  {
    in_addr a;
    if (inet_pton(AF_INET, host, &a) != 1)
      return false;
    *ip = ntohl(a.s_addr);
    return true;
  }

  // Limiting the lookup to AF_INET is what makes the cast to sockaddr_in below valid. SOCK_DGRAM
  // keeps the list from repeating an address for each socket type.
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  int err = getaddrinfo(host, nullptr, &hints, &found);
  if (err != 0 || !found)
  {
    StunDiag("error was %d (%s)", err, gai_strerror(err));
    *ip = 0x7F000001;
    return false;
  }
  *ip = ntohl(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
  // Only the first address found is used. It has been copied out by now, so the whole list can go.
  freeaddrinfo(found);
  return true;
}

bool stunParseServerName(const char* serverName, StunAddress4* stunServerAddr)
{
  DebugAssert(serverName && serverName[0] && stunServerAddr, ENG_FN, "Internal Error");
  return stunParseHostName(serverName, &stunServerAddr->addr, &stunServerAddr->port, STUN_PORT);
}

// ================================================================================================
// 2. UDP sockets
// ================================================================================================
int openPort(EngUInt16 port, EngUInt32 interfaceIp, bool verbose)
{
  // With port 0 the system picks a free port. stunNatType uses that in its last step, where only
  // the address matters.
  int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (fd < 0)
  {
    StunDiag("Could not create a UDP socket: %d", errno);
    return STUN_INVALID_SOCKET;
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = interfaceIp ? htonl(interfaceIp) : htonl(INADDR_ANY);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0)
  {
    // Saved first, since the diagnostics and close() may change errno.
    int e = errno;
    if (e == EADDRINUSE)
      StunDiag("Port %u for receiving UDP is in use", port);
    else if (e == EADDRNOTAVAIL)
    {
      // Quiet by default because stunNatType provokes this error on purpose: behind a NAT, binding
      // to the mapped address is expected to fail this way.
      if (verbose)
        StunDiag("Cannot assign requested address");
    }
    else
      StunDiag("Could not bind UDP receive port Error=%d %s", e, std::strerror(e));
    close(fd);
    return STUN_INVALID_SOCKET;
  }
  return fd;
}

// Blocks when no datagram is waiting, so stunNatType calls it only for a socket that select
// reported. *len changes only on success, but the source is also filled in for a datagram refused
// for its size.
bool getMessage(int fd, char* buf, int* len, EngUInt32* srcIp, EngUInt16* srcPort, bool verbose)
{
  DebugAssert(fd != STUN_INVALID_SOCKET && buf && len && *len > 1 && srcIp && srcPort, ENG_FN, "Internal Error");
  int originalSize = *len;
  sockaddr_in from{};
  socklen_t fromLen = sizeof(from);
  // One byte kept for the terminator.
  ssize_t got = recvfrom(fd, buf, size_t(originalSize - 1), 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
  if (got < 0)
  {
    int e = errno;
    if (e == ECONNREFUSED || e == ECONNRESET)
      StunDiag("Error connection reset - host not reachable");
    else if (e == ENOTSOCK)
      StunDiag("Error fd not a socket");
    else
      StunDiag("Socket Error=%d %s", e, std::strerror(e));
    return false;
  }
  // On a UDP socket zero means an empty datagram, which is legal but holds no message.
  if (got == 0)
  {
    StunDiag("socket closed? zero len");
    return false;
  }
  *srcPort = ntohs(from.sin_port);
  *srcIp = ntohl(from.sin_addr.s_addr);
  // recvfrom cuts a longer datagram to fit, so a full read cannot be told from a truncated one.
  // With a 100-byte buffer at most 99 are read: 98 are accepted, 99 are refused.
  if (got >= originalSize - 1)
  {
    if (verbose)
      StunDiag("Received a message that was too large");
    return false;
  }
  *len = int(got);
  buf[got] = 0;
  return true;
}

bool sendMessage(int fd, const char* msg, int len, EngUInt32 dstIp, EngUInt16 dstPort, bool verbose)
{
  DebugAssert(fd != STUN_INVALID_SOCKET && msg && len > 0, ENG_FN, "Internal Error");
  ssize_t sent;
  // dstPort is ignored here; send() uses the peer the socket was connected to and fails if there
  // is none.
  if (dstIp == 0)
    sent = send(fd, msg, size_t(len), 0);
  else
  {
    DebugAssert(dstPort != 0, ENG_FN, "Internal Error");
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(dstPort);
    to.sin_addr.s_addr = htonl(dstIp);
    sent = sendto(fd, msg, size_t(len), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
  }
  if (sent < 0)
  {
    int e = errno;
    if (e == EAFNOSUPPORT)
      StunDiag("err EAFNOSUPPORT in send");
    else
      StunDiag("err %d %s in send", e, std::strerror(e));
    return false;
  }
  if (sent == 0)
  {
    StunDiag("no data sent in send");
    return false;
  }
  if (sent != len)
  {
    if (verbose)
      StunDiag("only %zd out of %d bytes sent", sent, len);
    return false;
  }
  return true;
}

// Accepts STUN_INVALID_SOCKET, so the failure path of stunNatType can call it whether or not its
// first socket opened.
void closeSocket(int fd)
{
  if (fd != STUN_INVALID_SOCKET)
    close(fd);
}

// ================================================================================================
// 3. The NAT type test
// ================================================================================================
void stunSendTest(int myFd, const StunAddress4& dest, const StunAtrString& username,
                  const StunAtrString& password, int testNum, bool verbose, EngUInt8* transactionId)
{
  DebugAssert(dest.addr != 0 && dest.port != 0, ENG_FN, "Internal Error");
  // These flags ask the server to answer from its other address or other port. Whether such an
  // answer gets through shows how the NAT filters incoming packets.
  bool changePort = false;
  bool changeIp = false;
  switch (testNum)
  {
    // These three send the same plain request and differ in destination and in the test number,
    // which stunNatType reads back from the first byte of the transaction id.
    case 1:
    case 10:
    case 11:
      break;
    case 2:
      changeIp = true;
      break;
    case 3:
      changePort = true;
      break;
    case 4:
      changeIp = true;
      break;
    case 5:
      break;
    default:
      StunDiag("Test %d is unkown", testNum);
      return;
  }

  StunMessage req;
  stunBuildReqSimple(&req, username, changePort, changeIp, unsigned(testNum));
  if (transactionId)
  {
    // A zero first byte marks an id not yet assigned. The first send stores the new id and later
    // sends reuse it, so a late answer to an earlier copy still matches.
    if (transactionId[0] != 0)
      std::memcpy(req.msgHdr.id, transactionId, 16);  // a retransmission keeps its id
    else
      std::memcpy(transactionId, req.msgHdr.id, 16);
  }
  char buf[STUN_MAX_MESSAGE_SIZE];
  unsigned int len = stunEncodeMessage(req, buf, sizeof(buf), password, verbose);
  if (verbose)
    StunDiag("About to send msg of len %u to %u.%u.%u.%u:%u", len, (dest.addr >> 24) & 0xff,
             (dest.addr >> 16) & 0xff, (dest.addr >> 8) & 0xff, dest.addr & 0xff, dest.port);
  // The result is not needed: a request that did not go out is simply unanswered, and stunNatType
  // sends it again at its next silent wait.
  if (len > 0)
    sendMessage(myFd, buf, int(len), dest.addr, dest.port, verbose);

  // Requests spaced at least 10 ms apart, so a burst is not taken for a flood.
  EngMiscSleep(0.010);
}

namespace
{
// Dense indexes for the rows of the id table, as the test numbers on the wire jump from 3 to 10.
// TEST_COUNT is the number of rows.
enum StunTestSlot
{
  TEST_I,
  TEST_II,
  TEST_III,
  TEST_I2,
  TEST_HAIRPIN,
  TEST_COUNT
};

// Gives -1 for a number stunNatType does not send, 4 and 5 included, and the message is then
// dropped.
int SlotOfTestNumber(int testNum)
{
  switch (testNum)
  {
    case 1: return TEST_I;
    case 2: return TEST_II;
    case 3: return TEST_III;
    case 10: return TEST_I2;
    case 11: return TEST_HAIRPIN;
    default: return -1;
  }
}
}  // namespace

// Opens two sockets, then loops: a silent wait sends the unanswered tests, and arriving datagrams
// are matched to them. The type is worked out from the flags afterwards. sAddr is read for the
// interface before test I's answer overwrites it. *preservePort is written only when the loop ends
// without a select error.
NatType stunNatType(const StunAddress4& dest, bool verbose, bool* preservePort, bool* hairpin, int port,
                    StunAddress4* sAddr)
{
  DebugAssert(dest.addr != 0 && dest.port != 0, ENG_FN, "Internal Error");
  if (hairpin)
    *hairpin = false;
  if (port == 0)
    port = stunRandomPort();
  // The upper limit is 0xFFFE because port + 1 is opened too: 65534 pairs with 65535, the last
  // valid port.
  if (port < 1 || port > 0xFFFE)
  {
    StunDiag("Some problem opening port/interface to send on");
    return StunTypeFailure;
  }
  EngUInt32 interfaceIp = sAddr ? sAddr->addr : 0;

  int myFd1 = openPort(EngUInt16(port), interfaceIp, verbose);
  int myFd2 = myFd1 == STUN_INVALID_SOCKET ? STUN_INVALID_SOCKET : openPort(EngUInt16(port + 1), interfaceIp, verbose);
  if (myFd1 == STUN_INVALID_SOCKET || myFd2 == STUN_INVALID_SOCKET)
  {
    StunDiag("Some problem opening port/interface to send on");
    // Only the first socket can be open here, as the second is not tried when the first fails.
    closeSocket(myFd1);
    return StunTypeFailure;
  }

  bool respTestI = false;
  // Stays true unless the bind at the end succeeds. Likewise mappedIpSame stays true when test
  // I(2) gets no answer, so silence counts as an independent mapping.
  bool isNat = true;
  StunAddress4 testIchangedAddr{};
  StunAddress4 testImappedAddr{};
  bool respTestI2 = false;
  bool mappedIpSame = true;
  bool respTestII = false;
  bool respTestIII = false;
  bool respTestHairpin = false;
  bool respTestPreservePort = false;
  EngUInt8 ids[TEST_COUNT][16] = {};
  StunAtrString username{};
  StunAtrString password{};

  int count = 0;
  bool firstWait = true;
  bool failed = false;
  // Only silent waits count towards the end, so datagrams that keep arriving (answers to nothing, or
  // a flood) would hold the test for ever: it also ends at a fixed time, within the login's wait for it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(STUN_TEST_MAX_MS);
  while (count < 3 && std::chrono::steady_clock::now() < deadline)
  {
    // select overwrites the set, and on Linux the timeout too, so both are rebuilt each round.
    fd_set fdSet;
    FD_ZERO(&fdSet);
    FD_SET(myFd1, &fdSet);
    FD_SET(myFd2, &fdSet);
    int fdSetSize = (myFd1 > myFd2 ? myFd1 : myFd2) + 1;
    timeval tv;
    tv.tv_sec = 0;
    // The first wait is zero, so select returns at once and the first requests leave without a 150
    // ms delay.
    tv.tv_usec = firstWait ? 0 : 150 * 1000;
    firstWait = false;

    int err = select(fdSetSize, &fdSet, nullptr, nullptr, &tv);
    if (err < 0)
    {
      int e = errno;
      if (e == EINTR)
        continue;
      StunDiag("Error %d %s in select", e, std::strerror(e));
      failed = true;
      break;
    }
    if (err == 0)
    {
      // Nothing came: send every test still unanswered.
      count++;
      if (!respTestI)
        stunSendTest(myFd1, dest, username, password, 1, verbose, ids[TEST_I]);
      // Has to wait for test I, whose answer carries the server's other address.
      if (!respTestI2 && respTestI && testIchangedAddr.addr != 0 && testIchangedAddr.port != 0)
      {
        // The other address with the original port; the port comes first in StunAddress4. Sending
        // from the same local socket to a new destination shows whether the NAT keeps the same
        // mapping.
        StunAddress4 target{dest.port, testIchangedAddr.addr};
        stunSendTest(myFd1, target, username, password, 10, verbose, ids[TEST_I2]);
      }
      // Tests II and III use the second socket, which sends to dest only. The first also sends to
      // the server's other address for test I(2), which could open the NAT's filter for it and
      // falsify the result.
      if (!respTestII)
        stunSendTest(myFd2, dest, username, password, 2, verbose, ids[TEST_II]);
      if (!respTestIII)
        stunSendTest(myFd2, dest, username, password, 3, verbose, ids[TEST_III]);
      // Sent to our own public address: if the NAT loops it back, this very request arrives at the
      // first socket.
      if (respTestI && !respTestHairpin && testImappedAddr.addr != 0 && testImappedAddr.port != 0)
        stunSendTest(myFd1, testImappedAddr, username, password, 11, verbose, ids[TEST_HAIRPIN]);
      continue;
    }

    // Reads at most one datagram per socket each round. Any further ones make the next select
    // return at once.
    for (int i = 0; i < 2; i++)
    {
      int fd = i == 0 ? myFd1 : myFd2;
      if (!FD_ISSET(fd, &fdSet))
        continue;
      char msg[STUN_MAX_MESSAGE_SIZE];
      int msgLen = sizeof(msg);
      EngUInt32 fromIp = 0;
      EngUInt16 fromPort = 0;
      if (!getMessage(fd, msg, &msgLen, &fromIp, &fromPort, verbose))
        continue;
      StunMessage resp;
      if (!stunParseMessage(msg, unsigned(msgLen), &resp, verbose))
        continue;
      int slot = SlotOfTestNumber(resp.msgHdr.id[0]);
      if (slot < 0)
        continue;
      // Only the answer to a request of ours, from where that test's answer must come.
      if (ids[slot][0] == 0 || std::memcmp(resp.msgHdr.id, ids[slot], 16) != 0)
      {
        if (verbose)
          StunDiag("Ignoring a message with a transaction id of no request");
        continue;
      }
      bool fromServer = (fromIp == dest.addr && fromPort == dest.port);
      bool fromServerAddress = fromIp == dest.addr || (testIchangedAddr.addr != 0 && fromIp == testIchangedAddr.addr);
      // A hairpin success is our own request coming back, not a response. Its source depends on
      // the NAT, so sourceOk stays true for it and the transaction id decides.
      EngUInt16 expectedType = slot == TEST_HAIRPIN ? BindRequestMsg : BindResponseMsg;
      bool sourceOk = true;
      if (slot == TEST_I)
        sourceOk = fromServer;
      else if (slot == TEST_I2)
        sourceOk = fromIp == testIchangedAddr.addr && fromPort == dest.port;
      else if (slot == TEST_II || slot == TEST_III)
        sourceOk = fromServerAddress;
      if (!sourceOk || resp.msgHdr.msgType != expectedType ||
          (slot != TEST_HAIRPIN && (!resp.hasMappedAddress || (slot == TEST_I && !resp.hasChangedAddress))))
      {
        if (verbose)
          StunDiag("Ignoring a message for test %d from %u.%u.%u.%u:%u", resp.msgHdr.id[0], (fromIp >> 24) & 0xff,
                   (fromIp >> 16) & 0xff, (fromIp >> 8) & 0xff, fromIp & 0xff, fromPort);
        continue;
      }

      switch (slot)
      {
        case TEST_I:
          // Only the first answer counts; answers to retransmissions would otherwise keep
          // resetting count.
          if (!respTestI)
          {
            testIchangedAddr = resp.changedAddress.ipv4;
            testImappedAddr = resp.mappedAddress.ipv4;
            respTestPreservePort = testImappedAddr.port == port;
            if (sAddr)
              *sAddr = testImappedAddr;
            respTestI = true;
            // Starts the silent waits afresh, since test I(2) and the hairpin test can only be
            // sent from now on.
            count = 0;
          }
          break;
        case TEST_II:
          respTestII = true;
          break;
        case TEST_III:
          respTestIII = true;
          break;
        case TEST_I2:
          if (!respTestI2)
          {
            mappedIpSame = resp.mappedAddress.ipv4.addr == testImappedAddr.addr &&
                           resp.mappedAddress.ipv4.port == testImappedAddr.port;
            respTestI2 = true;
          }
          break;
        case TEST_HAIRPIN:
          respTestHairpin = true;
          if (hairpin)
            *hairpin = true;
          break;
      }
    }
  }

  closeSocket(myFd1);
  closeSocket(myFd2);
  if (failed)
    return StunTypeFailure;

  // Not behind a NAT when the mapped address is one of our own (it can be bound to).
  if (respTestI)
  {
    // Port 0 avoids a clash with ports in use.
    int s = openPort(0, testImappedAddr.addr, false);
    if (s != STUN_INVALID_SOCKET)
    {
      isNat = false;
      closeSocket(s);
    }
  }

  if (verbose)
  {
    StunDiag("test I = %d", respTestI);
    StunDiag("test II = %d", respTestII);
    StunDiag("test III = %d", respTestIII);
    StunDiag("test I(2) = %d", respTestI2);
    StunDiag("is nat  = %d", isNat);
    StunDiag("mapped IP same = %d", mappedIpSame);
    StunDiag("hairpin = %d", respTestHairpin);
    StunDiag("preserver port = %d", respTestPreservePort);
  }
  if (preservePort)
    *preservePort = respTestPreservePort;

  if (!respTestI)
    return StunTypeBlocked;
  if (!isNat)
    return respTestII ? StunTypeOpen : StunTypeFirewall;
  // Checked before the filter tests, so a changing mapping decides the type whatever tests II and
  // III showed.
  if (!mappedIpSame)
    return StunTypeDependentMapping;
  // Test II's answer comes from an address the second socket never sent to, so passing means no
  // filter by source. Test III changes only the port, so passing it alone means a filter by
  // address.
  if (respTestII)
    return StunTypeIndependentFilter;
  if (respTestIII)
    return StunTypeDependentFilter;
  return StunTypePortDependedFilter;
}

// Gives null for a value outside the enum; the front function then logs the number instead.
const char* stunNatTypeText(NatType type)
{
  switch (type)
  {
    case StunTypeUnknown: return "STUN> Some unknown type error detetecting NAT type";
    case StunTypeFailure: return "STUN> Some stun error detetecting NAT type";
    case StunTypeOpen: return "STUN> Open";
    case StunTypeBlocked: return "STUN> Blocked or could not reach STUN server";
    case StunTypeIndependentFilter: return "STUN> Independent Mapping, Independent Filter";
    case StunTypeDependentFilter: return "STUN> Independent Mapping, Address Dependendent Filter";
    case StunTypePortDependedFilter: return "STUN> Independent Mapping, Port Dependent Filter";
    case StunTypeDependentMapping: return "STUN> Dependent Mapping";
    case StunTypeFirewall: return "STUN> Firewall";
  }
  return nullptr;
}

// ================================================================================================
// 4. Front functions
// ================================================================================================
bool MpSystemGetStunVerbose() { return g_stunVerbose.load(); }
void MpSystemSetStunVerbose(bool on) { g_stunVerbose = on; }

bool MpSystemGetNetAddressFromStunServer(EngUInt16 localPort, char* address, EngUInt16* port,
                                         bool useAlternative)
{
  bool verbose = MpSystemGetStunVerbose();
  if (verbose)
    DebugInfo("STUN> Client version: %s", STUN_CLIENT_VERSION);

  std::string server = useAlternative
                           ? EngSettingsGetString(STUN_SETTING_SERVER_ALTERNATIVE, STUN_SERVER_ALTERNATIVE_DEFAULT)
                           : EngServerResolve().stun;
  StunAddress4 stunServerAddr{};
  // The zero address is refused here because stunNatType asserts a non-zero destination.
  if (server.empty() || !stunParseServerName(server.c_str(), &stunServerAddr) || stunServerAddr.addr == 0)
  {
    DebugErrorCode(ENG_FN, IERR);
    return false;
  }

  bool presPort = false;
  bool hairpin = false;
  StunAddress4 mapped{};  // any interface; receives test I's mapped address
  // Passes false whatever the flag says, so the per-test diagnostics stay off here and the flag
  // governs only the "STUN>" lines.
  NatType type = stunNatType(stunServerAddr, false, &presPort, &hairpin, localPort, &mapped);

  bool result = false;
  // A port-dependent filter hinders the punch-through most: its lines are always logged.
  bool logIt = verbose || type == StunTypePortDependedFilter;
  if (verbose)
    DebugInfo("STUN> Primary");
  switch (type)
  {
    case StunTypeFailure:
      if (logIt)
        DebugInfo("%s", stunNatTypeText(type));
      return false;
    case StunTypeUnknown:
    case StunTypeBlocked:
      break;
    case StunTypeOpen:
    case StunTypeIndependentFilter:
    case StunTypeDependentFilter:
    case StunTypePortDependedFilter:
    case StunTypeDependentMapping:
    case StunTypeFirewall:
      result = true;
      break;
  }
  if (logIt)
  {
    if (const char* text = stunNatTypeText(type))
      DebugInfo("%s", text);
    else
      DebugInfo("STUN> Unknown NAT type: %d", int(type));
    // Relies on the enum order: values 4 to 7 are the types with a NAT, the only ones for which
    // port preservation and hairpinning are of interest.
    if (type >= StunTypeIndependentFilter && type <= StunTypeDependentMapping)
    {
      DebugInfo("%s", presPort ? "STUN> preserves ports" : "STUN> random port");
      DebugInfo("%s", hairpin ? "STUN> will hairpin" : "STUN> no hairpin");
    }
  }

  if (verbose)
    DebugInfo("STUN> Got address: [ %u.%u.%u.%u : %u ]", (mapped.addr >> 24) & 0xff, (mapped.addr >> 16) & 0xff,
              (mapped.addr >> 8) & 0xff, mapped.addr & 0xff, mapped.port);
  if (address)
    FormatAddress(mapped, address, 16);
  if (port)
    *port = mapped.port;
  return result;
}
