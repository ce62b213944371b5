// MpStun.h - the classic STUN client (RFC 3489): the public address and port of a UDP port and the
// kind of NAT in front of it, asked of a STUN server before the lobby login.
//
// Sections:
//   1. Records: addresses, attributes, the message, the NAT type
//   2. Messages: building, encoding and the strict parser
//   3. UDP sockets
//   4. The NAT type test
//   5. The lobby client's front functions and the "StunThread" step
//
// Everything here touches only its own sockets, its stack and the process-wide STUN result (under the
// STUN mutex); it never throws and never blocks for long (a test with no answers ends after three silent
// waits of at most 150 ms). The servers' names are settings (STUN_SETTING_SERVER, _ALTERNATIVE): tests
// point them at loopback. The client's diagnostics (all but the "STUN>" and "MPS>" lines, which go to
// the game's log) are written to standard error.
//
// A response counts only when all 16 bytes of its transaction id are those of the request it answers
// and it comes from where that test expects it (the server itself for tests I and I(2), one of the
// server's two addresses for tests II and III): a host on the path cannot hand the lobby a false public
// address by guessing the test number.
#pragma once

#include "EngSettings.h"
#include "EngTypes.h"

// ================================================================================================
// 1. Records
// ================================================================================================
constexpr EngUInt16 STUN_PORT = 3478;
constexpr int STUN_MAX_STRING = 256;
constexpr int STUN_MAX_UNKNOWN_ATTRIBUTES = 8;
constexpr int STUN_MAX_MESSAGE_SIZE = 2048;
constexpr unsigned int STUN_HEADER_SIZE = 20;
constexpr const char* STUN_CLIENT_VERSION = "0.96";
// The longest a NAT type test runs, whatever arrives (the login gives its thread 7 s).
constexpr int STUN_TEST_MAX_MS = 5000;

// Settings: the default and the alternative STUN server, "name" or "name:port". The built-in names are
// reserved ones that never resolve until the settings file names real servers.
constexpr const char* STUN_SETTING_SERVER = ENG_SETTING_STUN_SERVER;  // resolved by EngServerResolve
constexpr const char* STUN_SETTING_SERVER_ALTERNATIVE = "StunServerAlternative";
constexpr const char* STUN_SERVER_DEFAULT = ENG_SERVER_STUN_DEFAULT;
constexpr const char* STUN_SERVER_ALTERNATIVE_DEFAULT = "stun2.zorvik.example";

enum StunMsgType : EngUInt16
{
  BindRequestMsg = 0x0001,
  BindResponseMsg = 0x0101,
  BindErrorResponseMsg = 0x0111,
  SharedSecretRequestMsg = 0x0002,
  SharedSecretResponseMsg = 0x0102,
  SharedSecretErrorResponseMsg = 0x0112,
};

enum StunAttributeType : EngUInt16
{
  MappedAddress = 0x0001,
  ResponseAddress = 0x0002,
  ChangeRequest = 0x0003,
  SourceAddress = 0x0004,
  ChangedAddress = 0x0005,
  Username = 0x0006,
  Password = 0x0007,
  MessageIntegrity = 0x0008,
  ErrorCode = 0x0009,
  UnknownAttribute = 0x000A,
  ReflectedFrom = 0x000B,
  XorMappedAddress2 = 0x0020,  // the number later STUN gave XOR-MAPPED-ADDRESS; Debian's stund sends it
  XorOnly = 0x0021,
  XorMappedAddress = 0x8020,
  ServerName = 0x8022,
  SecondaryAddress = 0x8050,
};

// CHANGE-REQUEST flags.
constexpr EngUInt32 STUN_CHANGE_IP_FLAG = 4;
constexpr EngUInt32 STUN_CHANGE_PORT_FLAG = 2;

// Host byte order.
struct StunAddress4
{
  EngUInt16 port;
  EngUInt32 addr;
};

struct StunAtrAddress4
{
  EngUInt8 pad;
  EngUInt8 family;  // 1 = IPv4
  StunAddress4 ipv4;
};

struct StunAtrChangeRequest
{
  EngUInt32 value;
};

struct StunAtrError
{
  EngUInt16 pad;
  EngUInt8 errorClass;
  EngUInt8 number;
  char reason[STUN_MAX_STRING + 2];  // up to 257 bytes of text (an attribute of 261 bytes), terminated
  EngUInt16 sizeReason;
};

struct StunAtrUnknown
{
  EngUInt16 attrType[STUN_MAX_UNKNOWN_ATTRIBUTES];
  EngUInt16 numAttributes;
};

// Up to 255 bytes of text, terminated; sizeValue is a multiple of 4.
struct StunAtrString
{
  char value[STUN_MAX_STRING];
  EngUInt16 sizeValue;
};

struct StunAtrIntegrity
{
  char hash[20];
};

struct StunMsgHdr
{
  EngUInt16 msgType;
  EngUInt16 msgLength;  // bytes of the attributes
  EngUInt8 id[16];      // transaction id; its first byte is the test number of a request of ours
};

struct StunMessage
{
  StunMsgHdr msgHdr;

  bool hasMappedAddress;
  StunAtrAddress4 mappedAddress;
  bool hasResponseAddress;
  StunAtrAddress4 responseAddress;
  bool hasChangeRequest;
  StunAtrChangeRequest changeRequest;
  bool hasSourceAddress;
  StunAtrAddress4 sourceAddress;
  bool hasChangedAddress;
  StunAtrAddress4 changedAddress;
  bool hasUsername;
  StunAtrString username;
  bool hasPassword;
  StunAtrString password;
  bool hasMessageIntegrity;
  StunAtrIntegrity messageIntegrity;
  bool hasErrorCode;
  StunAtrError errorCode;
  bool hasUnknownAttributes;
  StunAtrUnknown unknownAttributes;
  bool hasReflectedFrom;
  StunAtrAddress4 reflectedFrom;
  bool hasXorMappedAddress;
  StunAtrAddress4 xorMappedAddress;
  bool xorOnly;
  bool hasServerName;
  StunAtrString serverName;
  bool hasSecondaryAddress;
  StunAtrAddress4 secondaryAddress;
};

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

// ================================================================================================
// 2. Messages
// ================================================================================================
// A Binding Request: a random transaction id whose first byte is the test id, CHANGE-REQUEST always
// (4 change IP, 2 change port, else 0), USERNAME when one is given (its size a multiple of 4).
void stunBuildReqSimple(StunMessage* msg, const StunAtrString& username, bool changePort, bool changeIp,
                        unsigned int id = 0);
// Writes the message into buf: header, then the attributes present in the fixed order, then
// MESSAGE-INTEGRITY (a placeholder, no HMAC) when a password is given. Returns the length, or 0 when
// the buffer is too small for what is present. A buffer under 20 bytes is a programming error.
unsigned int stunEncodeMessage(const StunMessage& msg, char* buf, unsigned int bufLen,
                               const StunAtrString& password, bool verbose);
// Strict: the header's length must match the size exactly, every attribute must lie inside the message
// and have its type's size; an unknown attribute below 0x8000 refuses the message, one from 0x8000 up is
// skipped. False leaves msg partly filled and must not be used.
bool stunParseMessage(const char* buf, unsigned int bufLen, StunMessage* msg, bool verbose);

// "a.b.c.d" or a host name, optionally ":port" (ports below 1024 or above 65534 refused; a port that is
// no whole number gives the default). False when the name cannot be resolved (address 127.0.0.1).
bool stunParseHostName(const char* peerName, EngUInt32* ip, EngUInt16* portVal, EngUInt16 defaultPort);
bool stunParseServerName(const char* serverName, StunAddress4* stunServerAddr);

EngUInt32 stunRand();
// A port from 16384 to 32767.
int stunRandomPort();

// ================================================================================================
// 3. UDP sockets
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
// 4. The NAT type test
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
// 5. Front functions
// ================================================================================================
bool MpSystemGetStunVerbose();
// The client's diagnostics on standard error (on by default; the fuzz target turns them off).
void stunSetDiagnosticsOn(bool on);
void MpSystemSetStunVerbose(bool on);

// Asks the default server (or the alternative one) about localPort. address receives "%d.%d.%d.%d" (16
// chars), port the public port; 0.0.0.0 and 0 when test I had no answer. True for NAT types 2 and 4 to 8.
bool MpSystemGetNetAddressFromStunServer(EngUInt16 localPort, char* address, EngUInt16* port,
                                         bool useAlternative);

// The login's STUN step: runs MpSystemStunThreadFunction on a "StunThread" thread for up to 7 s, then
// waits up to 15 s for the STUN mutex (so a thread still at work is waited for). Nothing when a result
// is held. Call it from a worker thread, never the main thread.
void MpSystemStartStunThread(EngUInt16 port);
void MpSystemStunThreadFunction();
// The held result: true with the public address (16 chars) and port once a query succeeded.
bool MpSystemGetStunResult(char* address, EngUInt16* port);
// Forgets the held result (a new program run, or a test).
void MpSystemClearStunResult();
