// MpChatText.cpp - the lobby chat's texts on the wire and on the screen (see MpChatText.h).
#include "MpChatText.h"

#include "EngCharset.h"

std::string MpChatTextToWire(std::string_view narrow)
{
  std::string wire;
  for (char c : narrow)
  {
    std::string one;
    EngCharsetAppendUtf8(&one, EngCharsetCp1252ToCodePoint((unsigned char)c));
    if (wire.size() + one.size() > MP_CHAT_WIRE_BYTES)
      break;
    wire += one;
  }
  return wire;
}

std::string MpChatTextFromWire(std::string_view wire)
{
  // An incomplete last character (a lead byte and fewer continuation bytes than it announces) goes.
  size_t end = wire.size(), start = end;
  while (start > 0 && end - start < 4 && ((unsigned char)wire[start - 1] & 0xC0) == 0x80)
    --start;
  if (start > 0)
  {
    const unsigned char lead = (unsigned char)wire[start - 1];
    const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (need > 1 && end - (start - 1) < need)
      end = start - 1;
  }
  const std::string_view whole = wire.substr(0, end);
  if (!EngCharsetIsNonAsciiUtf8(whole))
    return std::string(wire);  // plain ASCII, or the narrow bytes of a game that sends them
  return EngCharsetUtf8ToCp1252(whole);
}
