// MpStun.h - the classic STUN client (RFC 3489): the public address and port of a UDP port and the
// kind of NAT in front of it, asked of a STUN server before the lobby login. The messages are in
// StunWire.h; the login's step that runs this on a thread of its own is in MpStunLogin.h.
//
// Sections:
//   1. Server names and the NAT type
//   2. UDP sockets
//   3. The NAT type test
//   4. The front functions
//
// Everything here touches only its own sockets and its stack; it never throws and never blocks for
// long (a test with no answers ends after three silent waits of at most 150 ms). The servers' names are
// settings (STUN_SETTING_SERVER, _ALTERNATIVE): tests point them at loopback. The client's diagnostics
// (all but the "STUN>" and "MPS>" lines, which go to the game's log) are written to standard error.
//
// A response counts only when all 16 bytes of its transaction id are those of the request it answers
// and it comes from where that test expects it (the server itself for tests I and I(2), one of the
// server's two addresses for tests II and III): a host on the path cannot hand the lobby a false public
// address by guessing the test number.
#pragma once

#include "StunWire.h"

#include "EngSettings.h"
#include "EngTypes.h"

// ================================================================================================
// 1. Server names and the NAT type
// ================================================================================================
constexpr const char* STUN_CLIENT_VERSION = "0.96";
// The longest a NAT type test runs, whatever arrives (the login gives its thread 7 s).
constexpr int STUN_TEST_MAX_MS = 5000;

// Settings: the default and the alternative STUN server, "name" or "name:port". The built-in names are
// reserved ones that never resolve until the settings file names real servers.
constexpr const char* STUN_SETTING_SERVER = ENG_SETTING_STUN_SERVER;  // resolved by EngServerResolve
constexpr const char* STUN_SETTING_SERVER_ALTERNATIVE = "StunServerAlternative";
constexpr const char* STUN_SERVER_DEFAULT = ENG_SERVER_STUN_DEFAULT;
constexpr const char* STUN_SERVER_ALTERNATIVE_DEFAULT = "stun2.zorvik.example";

enum NatType
{
  StunTypeUnknown = 0,
  StunTypeFailure = 1,
  StunTypeOpen = 2,
  StunTypeBlocked = 3,
  StunTypeIndependentFilter = 4,    // independent mapping, independent filter (full cone)
  StunTypeDependentFilter = 5,      // independent mapping, address-dependent filter
  StunTypePortDependedFilter = 6,   // independent mapping, port-dependent filter
  StunTypeDependentMapping = 7,     // mapping changes with the destination (symmetric)
  StunTypeFirewall = 8,
};

// "a.b.c.d" or a host name, optionally ":port" (ports below 1024 or above 65534 refused; a port that is
// no whole number gives the default). False when the name cannot be resolved (address 127.0.0.1).
bool stunParseHostName(const char* peerName, EngUInt32* ip, EngUInt16* portVal, EngUInt16 defaultPort);
bool stunParseServerName(const char* serverName, StunAddress4* stunServerAddr);

// ================================================================================================
// 2. UDP sockets
// ================================================================================================
constexpr int STUN_INVALID_SOCKET = -1;

// A UDP socket bound to port on interfaceIp (0 = any). STUN_INVALID_SOCKET on failure.
int openPort(EngUInt16 port, EngUInt32 interfaceIp, bool verbose);
// One datagram into buf (size *len in, bytes out, terminated with a zero byte); its source in host order.
// A datagram that fills the whole buffer is refused.
bool getMessage(int fd, char* buf, int* len, EngUInt32* srcIp, EngUInt16* srcPort, bool verbose);
// Sends len bytes to dstIp:dstPort (host order); with dstIp 0 through a connected socket. True only
// when every byte went out.
bool sendMessage(int fd, const char* msg, int len, EngUInt32 dstIp, EngUInt16 dstPort, bool verbose);
void closeSocket(int fd);

// ================================================================================================
// 3. The NAT type test
// ================================================================================================
// Sends Binding Request test testNum (1, 2, 3, 4, 5, 10 or 11) to dest. transactionId (16 bytes, may be
// null) is reused when its first byte is not 0 (a retransmission), otherwise it receives the new id.
void stunSendTest(int myFd, const StunAddress4& dest, const StunAtrString& username,
                  const StunAtrString& password, int testNum, bool verbose, EngUInt8* transactionId = nullptr);

// The RFC 3489 decision flow from sockets on port and port + 1 (port 0: a random port), bound to
// sAddr's address when it is non-zero. sAddr (may be null) receives the mapped address of test I.
NatType stunNatType(const StunAddress4& dest, bool verbose, bool* preservePort, bool* hairpin, int port,
                    StunAddress4* sAddr);

// The texts of a NAT type as the front function logs them ("STUN> Open", ...).
const char* stunNatTypeText(NatType type);

// ================================================================================================
// 4. Front functions
// ================================================================================================
bool MpSystemGetStunVerbose();
void MpSystemSetStunVerbose(bool on);

// Asks the default server (or the alternative one) about localPort. address receives "%d.%d.%d.%d" (16
// chars), port the public port; 0.0.0.0 and 0 when test I had no answer. True for NAT types 2 and 4 to 8.
bool MpSystemGetNetAddressFromStunServer(EngUInt16 localPort, char* address, EngUInt16* port,
                                         bool useAlternative);

