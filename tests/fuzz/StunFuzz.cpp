// StunFuzz.cpp - libFuzzer target for the STUN client's parser: any datagram is refused or gives a
// message whose texts are terminated and whose sizes keep their rules; an accepted message encodes and
// parses back to the same fields.
#include "StunWire.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The order of the tests matters: the size is shown to be below STUN_MAX_STRING before it serves
// as an index. A size of 8 passes if value[8] is 0; a size of 6 traps because it is not a multiple
// of 4.
void CheckString(const StunAtrString& s)
{
  if (s.sizeValue >= STUN_MAX_STRING || s.sizeValue % 4 != 0 || s.value[s.sizeValue] != 0)
    __builtin_trap();
}

bool SameAddress(const StunAtrAddress4& a, const StunAtrAddress4& b)
{
  return a.family == b.family && a.ipv4.addr == b.ipv4.addr && a.ipv4.port == b.ipv4.port;
}

// Traps at the first difference. Passwords, server names and the response, source, reflected-from,
// XOR-mapped and secondary addresses are compared by presence alone, not by value.
void Compare(const StunMessage& a, const StunMessage& b)
{
  if (a.msgHdr.msgType != b.msgHdr.msgType || std::memcmp(a.msgHdr.id, b.msgHdr.id, 16) != 0)
    __builtin_trap();
  // These pairs must agree before the values are looked at, because the value tests below consult
  // only a's flags.
  const std::pair<bool, bool> flags[] = {
      {a.hasMappedAddress, b.hasMappedAddress}, {a.hasResponseAddress, b.hasResponseAddress},
      {a.hasChangeRequest, b.hasChangeRequest}, {a.hasSourceAddress, b.hasSourceAddress},
      {a.hasChangedAddress, b.hasChangedAddress}, {a.hasUsername, b.hasUsername},
      {a.hasPassword, b.hasPassword}, {a.hasErrorCode, b.hasErrorCode},
      {a.hasUnknownAttributes, b.hasUnknownAttributes}, {a.hasReflectedFrom, b.hasReflectedFrom},
      {a.hasXorMappedAddress, b.hasXorMappedAddress}, {a.xorOnly, b.xorOnly},
      {a.hasServerName, b.hasServerName}, {a.hasSecondaryAddress, b.hasSecondaryAddress}};
  for (const auto& f : flags)
    if (f.first != f.second)
      __builtin_trap();
  // The reason sizes are compared before memcmp, so a's size holds for both texts. For unknown
  // attributes only the count is compared.
  if ((a.hasMappedAddress && !SameAddress(a.mappedAddress, b.mappedAddress)) ||
      (a.hasChangedAddress && !SameAddress(a.changedAddress, b.changedAddress)) ||
      (a.hasChangeRequest && a.changeRequest.value != b.changeRequest.value) ||
      (a.hasUsername && std::strcmp(a.username.value, b.username.value) != 0) ||
      (a.hasErrorCode && (a.errorCode.sizeReason != b.errorCode.sizeReason ||
                          std::memcmp(a.errorCode.reason, b.errorCode.reason, a.errorCode.sizeReason) != 0)) ||
      (a.hasUnknownAttributes && a.unknownAttributes.numAttributes != b.unknownAttributes.numAttributes))
    __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  stunSetDiagnosticsOn(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // An exact-size copy: a read past the datagram is caught.
  std::vector<char> bytes(data, data + size);
  StunMessage msg;
  // The parity of the input's length picks the last argument, so both settings get exercised and
  // an input still reproduces: 20 bytes pass true, 21 pass false.
  if (!stunParseMessage(bytes.data(), unsigned(bytes.size()), &msg, size % 2 == 0))
    return 0;
  if (msg.hasUsername)
    CheckString(msg.username);
  if (msg.hasPassword)
    CheckString(msg.password);
  if (msg.hasServerName)
    CheckString(msg.serverName);
  // A size of 257 is still allowed, and its terminator must then stand at reason[257].
  if (msg.hasErrorCode && (msg.errorCode.sizeReason > 257 || msg.errorCode.reason[msg.errorCode.sizeReason] != 0))
    __builtin_trap();
  if (msg.hasUnknownAttributes && msg.unknownAttributes.numAttributes > STUN_MAX_UNKNOWN_ATTRIBUTES)
    __builtin_trap();

  // Static, so the 70000 bytes stay off the stack; bytes of earlier runs may remain past len.
  static char buf[70000];
  StunAtrString noPassword{};
  unsigned int len = stunEncodeMessage(msg, buf, sizeof(buf), noPassword, false);
  StunMessage back;
  // Once a message was accepted, failing to encode it (a length of 0) or to parse it again is a
  // finding, not a refusal.
  if (len == 0 || !stunParseMessage(buf, len, &back, false))
    __builtin_trap();
  Compare(msg, back);
  return 0;
}
