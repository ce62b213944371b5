// StunWire.h - the classic STUN messages (RFC 3489): the records, building a Binding Request, the
// encoder and the strict parser. Bytes in, checked records out; no sockets.
//
// Sections:
//   1. Records: addresses, attributes, the message
//   2. Messages: building, encoding and the strict parser
//
// The parser's diagnostics are written to standard error (stunSetDiagnosticsOn turns them off).
#pragma once

#include "EngDebug.h"
#include "EngTypes.h"

// ================================================================================================
// 1. Records
// ================================================================================================
constexpr EngUInt16 STUN_PORT = 3478;
constexpr int STUN_MAX_STRING = 256;
constexpr int STUN_MAX_UNKNOWN_ATTRIBUTES = 8;
constexpr int STUN_MAX_MESSAGE_SIZE = 2048;
constexpr unsigned int STUN_HEADER_SIZE = 20;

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

EngUInt32 stunRand();
// A port from 16384 to 32767.
int stunRandomPort();


// The client's diagnostics on standard error (on by default; the fuzz target turns them off).
void stunSetDiagnosticsOn(bool on);
// One diagnostic line on standard error, when they are on.
void StunDiag(const char* fmt, ...) ENG_PRINTF(1, 2);
