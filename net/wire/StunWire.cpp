// StunWire.cpp - the STUN messages: building, encoding and the strict parser. Sections as in StunWire.h.
#include "StunWire.h"

#include "EngDebug.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <random>

namespace
{
// Turns STUN messages into bytes and bytes back into records. Encoding runs through a StunWriter,
// which checks the room on each write and remembers the first failure, so stunEncodeMessage tests
// for overflow once, at the end. Parsing goes the other way: stunParseMessage checks the header's
// length, cuts out one attribute at a time and hands exactly its bytes to a parser that accepts or
// refuses them. A request starts in stunBuildReqSimple, whose transaction id comes from a
// generator kept per thread. The diagnostics switch is the only state that threads share, hence
// the atomic.
std::atomic<bool> g_stunDiagnostics{true};
// ---- Big-endian reading and writing, bounded ----------------------------------------------------
struct StunWriter
{
  char* buf;
  unsigned int size;
  unsigned int pos = 0;
  // Once false it stays false: later writes do nothing, so the encoders need no checks of their
  // own.
  bool ok = true;

  // The other writers end up here, so this is the single bounds check. A piece that does not fit
  // is dropped whole.
  void Bytes(const void* data, unsigned int n)
  {
    // pos never passes size, so the subtraction cannot wrap; pos + n > size could overflow for a
    // huge n.
    if (!ok || n > size - pos)
    {
      ok = false;
      return;
    }
    std::memcpy(buf + pos, data, n);
    pos += n;
  }
  void U8(EngUInt8 v) { Bytes(&v, 1); }
  void U16(EngUInt16 v)
  {
    // High byte first whatever the machine's own order: 0x1234 goes out as 12 34.
    EngUInt8 b[2] = {EngUInt8(v >> 8), EngUInt8(v)};
    Bytes(b, 2);
  }
  void U32(EngUInt32 v)
  {
    EngUInt8 b[4] = {EngUInt8(v >> 24), EngUInt8(v >> 16), EngUInt8(v >> 8), EngUInt8(v)};
    Bytes(b, 4);
  }
  void AtrHeader(EngUInt16 type, EngUInt16 length)
  {
    U16(type);
    U16(length);
  }
};

EngUInt16 ReadU16(const char* p)
{
  // Read through unsigned bytes: a plain char may be signed, and a byte from 0x80 up would then
  // spread its sign over the higher bits.
  auto* b = reinterpret_cast<const EngUInt8*>(p);
  return EngUInt16((b[0] << 8) | b[1]);
}

EngUInt32 ReadU32(const char* p)
{
  auto* b = reinterpret_cast<const EngUInt8*>(p);
  return (EngUInt32(b[0]) << 24) | (EngUInt32(b[1]) << 16) | (EngUInt32(b[2]) << 8) | EngUInt32(b[3]);
}

// ---- Attribute encoders --------------------------------------------------------------------------
void stunEncodeAtrAddress4(StunWriter& w, EngUInt16 type, const StunAtrAddress4& atr)
{
  // The 8 bytes are pad 1, family 1, port 2 and address 4, the same size stunParseAtrAddress
  // insists on.
  w.AtrHeader(type, 8);
  w.U8(atr.pad);
  w.U8(atr.family);
  w.U16(atr.ipv4.port);
  w.U32(atr.ipv4.addr);
}

void stunEncodeAtrChangeRequest(StunWriter& w, const StunAtrChangeRequest& atr)
{
  w.AtrHeader(ChangeRequest, 4);
  w.U32(atr.value);
}

void stunEncodeAtrError(StunWriter& w, const StunAtrError& atr)
{
  // The length covers the four fixed bytes and the reason without its terminator: a reason of 12
  // bytes gives 16.
  w.AtrHeader(ErrorCode, EngUInt16(4 + atr.sizeReason));
  w.U16(atr.pad);
  w.U8(atr.errorClass);
  w.U8(atr.number);
  w.Bytes(atr.reason, atr.sizeReason);
}

void stunEncodeAtrUnknown(StunWriter& w, const StunAtrUnknown& atr)
{
  // The count is cut to the array's size, so a record with too large a count cannot make the loop
  // read past attrType. The length is taken from the cut count, so header and body agree.
  int n = atr.numAttributes < STUN_MAX_UNKNOWN_ATTRIBUTES ? atr.numAttributes : STUN_MAX_UNKNOWN_ATTRIBUTES;
  w.AtrHeader(UnknownAttribute, EngUInt16(2 * n));
  for (int i = 0; i < n; ++i)
    w.U16(atr.attrType[i]);
}

// Two bytes in all, with no length field; stunParseMessage steps over it in the same way.
void stunEncodeXorOnly(StunWriter& w) { w.U16(XorOnly); }

void stunEncodeAtrString(StunWriter& w, EngUInt16 type, const StunAtrString& atr)
{
  // No padding is written after a string, so its size must already be a multiple of 4 to keep the
  // next attribute aligned.
  DebugAssert(atr.sizeValue % 4 == 0 && atr.sizeValue < STUN_MAX_STRING, ENG_FN, "Internal Error");
  w.AtrHeader(type, atr.sizeValue);
  w.Bytes(atr.value, atr.sizeValue);
}

void stunEncodeAtrIntegrity(StunWriter& w, const StunAtrIntegrity& atr)
{
  w.AtrHeader(MessageIntegrity, 20);
  w.Bytes(atr.hash, sizeof(atr.hash));
}

// ---- Attribute parsers: each is handed exactly the attribute's bytes ----------------------------
bool stunParseAtrAddress(const char* body, unsigned int hdrLen, StunAtrAddress4& result, bool verbose)
{
  // The exact size is what makes the fixed offsets below valid: nothing here checks the bounds
  // again.
  if (hdrLen != 8)
  {
    StunDiag("hdrLen wrong for Address");
    return false;
  }
  result.pad = EngUInt8(body[0]);
  result.family = EngUInt8(body[1]);
  if (result.family == 1)
  {
    result.ipv4.port = ReadU16(body + 2);
    result.ipv4.addr = ReadU32(body + 4);
    return true;
  }
  if (result.family == 2)
    StunDiag("ipv6 not supported");
  else
    StunDiag("bad address family: %d", result.family);
  return false;
}

bool stunParseAtrChangeRequest(const char* body, unsigned int hdrLen, StunAtrChangeRequest& result)
{
  if (hdrLen != 4)
  {
    StunDiag("Incorrect size for ChangeRequest");
    return false;
  }
  // The value is kept as received; bits other than the two change flags are not refused.
  result.value = ReadU32(body);
  return true;
}

bool stunParseAtrError(const char* body, unsigned int hdrLen, StunAtrError& result)
{
  // Class, number and a reason; the reason buffer holds the longest one the size rule lets through.
  if (hdrLen > 261)
  {
    StunDiag("head on Error too large");
    return false;
  }
  // Must come before the subtraction below: with fewer than 4 bytes, hdrLen - 4 would wrap to a
  // huge size.
  if (hdrLen < 4)
  {
    StunDiag("Error attribute too short");
    return false;
  }
  result.pad = ReadU16(body);
  result.errorClass = EngUInt8(body[2]);
  result.number = EngUInt8(body[3]);
  result.sizeReason = EngUInt16(hdrLen - 4);
  std::memcpy(result.reason, body + 4, result.sizeReason);
  // At the longest, 261 bytes, the reason takes 257 and the terminator goes to index 257, the last
  // of the 258 in the buffer.
  result.reason[result.sizeReason] = 0;
  return true;
}

bool stunParseAtrUnknown(const char* body, unsigned int hdrLen, StunAtrUnknown& result)
{
  // Lengths of 0, 4, 8, 12 and 16 pass. The longest holds 16 / 2 = 8 types, exactly the size of
  // attrType, so the loop below stays inside it.
  if (hdrLen > 17 || hdrLen % 4 != 0)
  {
    StunDiag("Bad length for UnknownAttributes");
    return false;
  }
  result.numAttributes = EngUInt16(hdrLen / 2);
  for (int i = 0; i < result.numAttributes; ++i)
    result.attrType[i] = ReadU16(body + 2 * i);
  return true;
}

bool stunParseAtrString(const char* body, unsigned int hdrLen, StunAtrString& result)
{
  // Leaves room for the terminator: with the multiple-of-4 rule below, the longest text is 252
  // bytes. A length of 0 is accepted and gives an empty string.
  if (hdrLen >= STUN_MAX_STRING)
  {
    StunDiag("String is too large");
    return false;
  }
  if (hdrLen % 4 != 0)
  {
    StunDiag("Bad length string %u", hdrLen);
    return false;
  }
  result.sizeValue = EngUInt16(hdrLen);
  std::memcpy(result.value, body, hdrLen);
  result.value[hdrLen] = 0;
  return true;
}

bool stunParseAtrIntegrity(const char* body, unsigned int hdrLen, StunAtrIntegrity& result)
{
  if (hdrLen != 20)
  {
    StunDiag("MessageIntegrity must be 20 bytes");
    return false;
  }
  // The hash is stored only; nothing here compares it with the message.
  std::memcpy(result.hash, body, 20);
  return true;
}


// The generator of transaction ids and random ports: one per thread, seeded from the system's source.
// Not the engine's EngMiscRand: that one is the game's, shared with the main thread and seeded for
// repeatable tests, while a transaction id must not be guessable by a host that would answer in the
// server's place.
std::mt19937& StunGenerator()
{
  // Being thread_local, the generator needs no lock; each thread seeds its own on first use.
  thread_local std::mt19937 generator(std::random_device{}());
  return generator;
}

}  // namespace

// ================================================================================================
// Diagnostics
// ================================================================================================
void stunSetDiagnosticsOn(bool on) { g_stunDiagnostics = on; }

// The newline is added here, so formats come without one. A relaxed load is enough, because the
// switch guards no other data: a thread may at worst print or skip a line around the moment it
// changes.
void StunDiag(const char* fmt, ...)
{
  if (!g_stunDiagnostics.load(std::memory_order_relaxed))
    return;
  va_list args;
  va_start(args, fmt);
  std::vfprintf(stderr, fmt, args);
  va_end(args);
  std::fputc('\n', stderr);
}

// ================================================================================================
// 2. Messages
// ================================================================================================
void stunBuildReqSimple(StunMessage* msg, const StunAtrString& username, bool changePort, bool changeIp,
                        unsigned int id)
{
  DebugAssert(msg != nullptr, ENG_FN, "Internal Error");
  // Clears every has-flag, so only what is set below gets encoded.
  std::memset(msg, 0, sizeof(*msg));
  msg->msgHdr.msgType = BindRequestMsg;
  // Four random 32-bit values, each in little-endian byte order, then the test id in the first byte.
  for (int i = 0; i < 16; i += 4)
  {
    EngUInt32 r = stunRand();
    msg->msgHdr.id[i + 0] = EngUInt8(r);
    msg->msgHdr.id[i + 1] = EngUInt8(r >> 8);
    msg->msgHdr.id[i + 2] = EngUInt8(r >> 16);
    msg->msgHdr.id[i + 3] = EngUInt8(r >> 24);
  }
  // Runs after the random fill, or it would be overwritten. Only the low byte of id is kept, and 0
  // means no test number: the first byte then stays random.
  if (id != 0)
    msg->msgHdr.id[0] = EngUInt8(id);

  msg->hasChangeRequest = true;
  // Both flags together give 4 | 2 = 6. With neither, the attribute is still sent, with the value
  // 0.
  msg->changeRequest.value = (changeIp ? STUN_CHANGE_IP_FLAG : 0) | (changePort ? STUN_CHANGE_PORT_FLAG : 0);

  if (username.sizeValue > 0)
  {
    msg->hasUsername = true;
    msg->username = username;
  }
}

unsigned int stunEncodeMessage(const StunMessage& msg, char* buf, unsigned int bufLen,
                               const StunAtrString& password, bool verbose)
{
  // The header must fit because the length is patched into buf[2] and buf[3] at the end and
  // STUN_HEADER_SIZE is subtracted from the position.
  DebugAssert(bufLen >= STUN_HEADER_SIZE, ENG_FN, "Internal Error");
  StunWriter w{buf, bufLen};
  w.U16(msg.msgHdr.msgType);
  w.U16(0);  // length, written at the end
  w.Bytes(msg.msgHdr.id, sizeof(msg.msgHdr.id));

  if (msg.hasMappedAddress)
    stunEncodeAtrAddress4(w, MappedAddress, msg.mappedAddress);
  if (msg.hasResponseAddress)
    stunEncodeAtrAddress4(w, ResponseAddress, msg.responseAddress);
  if (msg.hasChangeRequest)
    stunEncodeAtrChangeRequest(w, msg.changeRequest);
  if (msg.hasSourceAddress)
    stunEncodeAtrAddress4(w, SourceAddress, msg.sourceAddress);
  if (msg.hasChangedAddress)
    stunEncodeAtrAddress4(w, ChangedAddress, msg.changedAddress);
  if (msg.hasUsername)
    stunEncodeAtrString(w, Username, msg.username);
  if (msg.hasPassword)
    stunEncodeAtrString(w, Password, msg.password);
  if (msg.hasErrorCode)
    stunEncodeAtrError(w, msg.errorCode);
  if (msg.hasUnknownAttributes)
    stunEncodeAtrUnknown(w, msg.unknownAttributes);
  if (msg.hasReflectedFrom)
    stunEncodeAtrAddress4(w, ReflectedFrom, msg.reflectedFrom);
  if (msg.hasXorMappedAddress)
    stunEncodeAtrAddress4(w, XorMappedAddress, msg.xorMappedAddress);
  if (msg.xorOnly)
    stunEncodeXorOnly(w);
  if (msg.hasServerName)
    stunEncodeAtrString(w, ServerName, msg.serverName);
  if (msg.hasSecondaryAddress)
    stunEncodeAtrAddress4(w, SecondaryAddress, msg.secondaryAddress);
  if (password.sizeValue > 0)
  {
    // This client never passes a password; the value is a placeholder, no HMAC is computed.
    StunAtrIntegrity integrity;
    // Copies exactly the text's 20 characters without its terminator, which fills the hash
    // completely.
    std::memcpy(integrity.hash, "hmac-not-implemented", 20);
    stunEncodeAtrIntegrity(w, integrity);
  }
  // One check for all the writes above. On failure buf may hold the start of a message with length
  // 0, so the caller must go by the returned 0.
  if (!w.ok)
  {
    if (verbose)
      StunDiag("Message does not fit in %u bytes", bufLen);
    return 0;
  }
  // The header's length leaves out the header itself. A request without a user name has one
  // attribute of 4 + 4 bytes, so the length is 8 and 28 is returned.
  EngUInt16 length = EngUInt16(w.pos - STUN_HEADER_SIZE);
  buf[2] = char(length >> 8);
  buf[3] = char(length);
  return w.pos;
}

bool stunParseMessage(const char* buf, unsigned int bufLen, StunMessage* msg, bool verbose)
{
  DebugAssert(msg != nullptr, ENG_FN, "Internal Error");
  // Clears the has-flags left from an earlier use of the record, so they speak for this message
  // alone.
  std::memset(msg, 0, sizeof(*msg));
  if (!buf || bufLen < STUN_HEADER_SIZE)
  {
    StunDiag("Bad message");
    return false;
  }
  msg->msgHdr.msgType = ReadU16(buf);
  msg->msgHdr.msgLength = ReadU16(buf + 2);
  std::memcpy(msg->msgHdr.id, buf + 4, 16);
  // Trailing bytes are refused as well as missing ones. From here on, size counts exactly the
  // bytes left in buf.
  if (unsigned(msg->msgHdr.msgLength) + STUN_HEADER_SIZE != bufLen)
  {
    StunDiag("Message header length doesn't match message size: %u - %u", msg->msgHdr.msgLength, bufLen);
    return false;
  }

  const char* body = buf + STUN_HEADER_SIZE;
  unsigned int size = msg->msgHdr.msgLength;
  // body and size move together, so body + size is always the end of the message. Each round takes
  // at least 2 bytes, so the loop ends whatever the input.
  while (size > 0)
  {
    // XOR-ONLY is a type alone; every other attribute has a type and a length.
    if (size < 2)
    {
      StunDiag("claims attribute is larger than size of message (attribute type=?)");
      return false;
    }
    EngUInt16 atrType = ReadU16(body);
    if (atrType == XorOnly)
    {
      msg->xorOnly = true;
      body += 2;
      size -= 2;
      continue;
    }
    // The type has been read but not consumed, so these 4 bytes are the type and length together.
    if (size < 4)
    {
      StunDiag("claims attribute is larger than size of message (attribute type=%u)", atrType);
      return false;
    }
    unsigned int atrLen = ReadU16(body + 2);
    body += 4;
    size -= 4;
    // After this check a parser can read atrLen bytes from body without leaving the message.
    if (atrLen > size)
    {
      StunDiag("claims attribute is larger than size of message (attribute type=%u)", atrType);
      return false;
    }

    bool ok = true;
    // Each case stores the parser's verdict both in the has-flag and in ok. When an attribute
    // comes twice, the later one overwrites the earlier.
    switch (atrType)
    {
      case MappedAddress:
        msg->hasMappedAddress = ok = stunParseAtrAddress(body, atrLen, msg->mappedAddress, verbose);
        break;
      case ResponseAddress:
        msg->hasResponseAddress = ok = stunParseAtrAddress(body, atrLen, msg->responseAddress, verbose);
        break;
      case ChangeRequest:
        msg->hasChangeRequest = ok = stunParseAtrChangeRequest(body, atrLen, msg->changeRequest);
        break;
      case SourceAddress:
        msg->hasSourceAddress = ok = stunParseAtrAddress(body, atrLen, msg->sourceAddress, verbose);
        break;
      case ChangedAddress:
        msg->hasChangedAddress = ok = stunParseAtrAddress(body, atrLen, msg->changedAddress, verbose);
        break;
      case Username:
        msg->hasUsername = ok = stunParseAtrString(body, atrLen, msg->username);
        break;
      case Password:
        msg->hasPassword = ok = stunParseAtrString(body, atrLen, msg->password);
        break;
      case MessageIntegrity:
        msg->hasMessageIntegrity = ok = stunParseAtrIntegrity(body, atrLen, msg->messageIntegrity);
        break;
      case ErrorCode:
        msg->hasErrorCode = ok = stunParseAtrError(body, atrLen, msg->errorCode);
        break;
      case UnknownAttribute:
        msg->hasUnknownAttributes = ok = stunParseAtrUnknown(body, atrLen, msg->unknownAttributes);
        break;
      case ReflectedFrom:
        msg->hasReflectedFrom = ok = stunParseAtrAddress(body, atrLen, msg->reflectedFrom, verbose);
        break;
      case XorMappedAddress:
      case XorMappedAddress2:
        // Read as a plain address and never used. Servers send it under either number, stund 0.97 under
        // 0x0020, which must be known: an unknown attribute below 0x8000 refuses the whole answer.
        msg->hasXorMappedAddress = ok = stunParseAtrAddress(body, atrLen, msg->xorMappedAddress, verbose);
        break;
      case ServerName:
        msg->hasServerName = ok = stunParseAtrString(body, atrLen, msg->serverName);
        break;
      case SecondaryAddress:
        msg->hasSecondaryAddress = ok = stunParseAtrAddress(body, atrLen, msg->secondaryAddress, verbose);
        break;
      default:
        if (verbose)
          StunDiag("Unknown attribute: %u", atrType);
        // Attributes below 0x8000 must be understood (RFC 3489 11.1).
        if (atrType < 0x8000)
          return false;
        break;
    }
    if (!ok)
      return false;
    // Steps by the stated length with no rounding up to 4, so the next attribute is expected right
    // after the last byte of this one.
    body += atrLen;
    size -= atrLen;
  }
  return true;
}

// The generator's result type may be wider than 32 bits, but its values are not, so the cast loses
// nothing.
EngUInt32 stunRand() { return EngUInt32(StunGenerator()()); }

// The mask keeps 14 bits, 0 to 16383, and the base adds 16384. The range is a power of two, so
// masking favours no port.
int stunRandomPort() { return 0x4000 + int(stunRand() & 0x3FFF); }

