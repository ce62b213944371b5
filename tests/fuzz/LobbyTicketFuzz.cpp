// LobbyTicketFuzz.cpp - libFuzzer target for the lobby ticket's check (LobbyVerifyTicket, net/wire/
// LobbyTicket.cpp), which the lobby server and the facilitator run on every ticket a game presents,
// before anything else of it is believed. The input's first byte picks the road:
// - any text: Malformed, Forged or Expired; Ok only for a text the key signed (the fields then sign back
//   to the same text);
// - a ticket signed with the key from fields of the input: Ok with the same fields, or refused as
//   Malformed when the signer took a field the reader does not; one byte of it changed (place and
//   value from the input) is never Ok with other fields, and never Ok once expired.
#include "FuzzCheck.h"
#include "LobbyTicket.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace
{
constexpr int64_t kNow = 1800000000;  // a fixed "now" (2027), so that a run repeats

LobbyTicketKey Key()
{
  LobbyTicketKey key{};
  for (size_t i = 0; i < key.size(); i++)
    key[i] = uint8_t(i * 37 + 11);
  return key;
}

bool SameFields(const LobbyTicket& a, const LobbyTicket& b)
{
  return a.id == b.id && a.name == b.name && a.country == b.country && a.verified == b.verified &&
         a.expiry == b.expiry;
}

bool Known(LobbyTicketCheck check)
{
  return check == LobbyTicketCheck::Ok || check == LobbyTicketCheck::Malformed ||
         check == LobbyTicketCheck::Forged || check == LobbyTicketCheck::Expired;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  static const LobbyTicketKey key = Key();
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  LobbyTicket read;
  if (data[0] % 2 == 0)
  {
    const LobbyTicketCheck check = LobbyVerifyTicket(rest, key, kNow, &read);
    FuzzCheck(Known(check) && LobbyTicketCheckName(check) != nullptr);
    if (check == LobbyTicketCheck::Ok)
      FuzzCheck(LobbySignTicket(read, key) == rest);
    return 0;
  }

  // Fields from the input: id and expiry offset from its first 10 bytes, country, name from the rest.
  if (rest.size() < 13)
    return 0;
  LobbyTicket ticket;
  int64_t id = 0;
  std::memcpy(&id, rest.data(), 8);
  ticket.id = id;
  ticket.expiry = kNow + int8_t(rest[8]) * 600;
  ticket.verified = rest[9] & 1;
  ticket.country = rest.substr(10, 2);
  const size_t at = uint8_t(rest[12]);
  ticket.name = rest.substr(13);
  const std::string text = LobbySignTicket(ticket, key);
  const LobbyTicketCheck check = LobbyVerifyTicket(text, key, kNow, &read);
  FuzzCheck(Known(check));
  if (check == LobbyTicketCheck::Ok)
    FuzzCheck(SameFields(read, ticket) && ticket.expiry > kNow - LOBBY_TICKET_SKEW);
  if (check == LobbyTicketCheck::Forged || text.empty())
    FuzzCheck(false);  // the key's own signature refused as forged, or no text signed

  // One byte changed: the MAC no longer matches (or the text no longer reads).
  std::string changed = text;
  const size_t place = at % changed.size();
  changed[place] = char(changed[place] ^ (1 + (rest.back() & 0x7f)));
  LobbyTicket other;
  if (LobbyVerifyTicket(changed, key, kNow, &other) == LobbyTicketCheck::Ok)
    FuzzCheck(SameFields(other, read) && LobbySignTicket(other, key) == changed);
  // Long after its expiry no ticket passes.
  if (check == LobbyTicketCheck::Ok)
    FuzzCheck(LobbyVerifyTicket(text, key, ticket.expiry + LOBBY_TICKET_SKEW + 1, &other) == LobbyTicketCheck::Expired);
  return 0;
}
