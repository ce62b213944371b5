// LobbyTicket.cpp - the lobby ticket: base64url, a compact JSON object and its HMAC-SHA256 (see
// LobbyTicket.h).
#include "LobbyTicket.h"

#include "EngLobbyTicket.h"
#include "WireDigest.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// Signs a lobby ticket, checks one that arrives as text, and derives the keys that depend on it.
// LobbySignTicket writes the fields as JSON, encodes them and appends a MAC over the encoded text;
// LobbyVerifyTicket goes the other way and gives the payload to JsonReader after the MAC has
// matched. The ticket's exact text, hashed with the ticket key, gives the connection key, and that
// key with both sides' salts gives the connection secret. Signer and checker must hold the same
// ticket key.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string Base64Url(const uint8_t* data, size_t size)
{
  std::string out;
  for (size_t i = 0; i < size; i += 3)
  {
    const uint32_t v = uint32_t(data[i]) << 16 | (i + 1 < size ? uint32_t(data[i + 1]) << 8 : 0) |
                       (i + 2 < size ? data[i + 2] : 0);
    // Without padding, a short last group writes just the characters its bits need: 1 byte left
    // gives 4/3 = 1 plus 1 for the remainder, so 2; 2 bytes give 3; 3 or more give 4.
    const size_t chars = std::min<size_t>(4, (size - i) * 4 / 3 + ((size - i) * 4 % 3 ? 1 : 0));
    for (size_t c = 0; c < chars; ++c)
      out += kAlphabet[(v >> (18 - 6 * c)) & 63];
  }
  return out;
}

bool FromBase64Url(const std::string& text, std::vector<uint8_t>* out)
{
  // One character left over after the groups of four holds 6 bits, too few for a byte, so no
  // encoder produces it.
  if (text.size() % 4 == 1)
    return false;
  out->clear();
  uint32_t v = 0;
  int bits = 0;
  for (char ch : text)
  {
    // strchr also finds the terminating zero, so a NUL in the text would pass as index 64 without
    // the test on ch.
    const char* at = ch ? std::strchr(kAlphabet, ch) : nullptr;
    if (!at)
      return false;
    // Old bits run off the top of v harmlessly: fewer than 8 are pending between characters, and
    // only those are used again.
    v = (v << 6) | uint32_t(at - kAlphabet);
    bits += 6;
    if (bits >= 8)
    {
      bits -= 8;
      out->push_back(uint8_t(v >> bits));
    }
  }
  return (v & ((1u << bits) - 1)) == 0;  // unused low bits are zero: one text per byte string
}

void HmacSha256(const LobbyTicketKey& key, const std::string& message, uint8_t out[32])
{
  WireHmacSha256(key.data(), key.size(), reinterpret_cast<const uint8_t*>(message.data()), message.size(), out);
}

// A compact JSON object of strings and integers, read strictly (no spaces, no repeated key).
class JsonReader
{
public:
  explicit JsonReader(const std::string& text) : s(text) {}
  bool Object(LobbyTicket* t)
  {
    bool haveId = false, haveName = false, haveCountry = false, haveVerified = false, haveExp = false;
    if (!Take('{'))
      return false;
    // Takes the keys in any order. An unknown or repeated key matches no branch and leaves ok
    // false, and a comma before the closing brace fails because String then finds no quote.
    for (bool first = true; !Peek('}'); first = false)
    {
      std::string key;
      if ((!first && !Take(',')) || !String(&key) || !Take(':'))
        return false;
      int64_t number = 0;
      bool ok = false;
      if (key == "id" && !haveId)
        ok = haveId = Integer(&t->id);
      else if (key == "name" && !haveName)
        ok = haveName = String(&t->name);
      else if (key == "country" && !haveCountry)
        ok = haveCountry = String(&t->country);
      else if (key == "verified" && !haveVerified)
      {
        ok = haveVerified = Integer(&number) && (number == 0 || number == 1);
        t->verified = number == 1;
      }
      else if (key == "exp" && !haveExp)
        ok = haveExp = Integer(&t->expiry);
      if (!ok)
        return false;
    }
    // Nothing may follow the closing brace, and all five keys must have been seen; an empty object
    // passes the loop but fails here.
    return Take('}') && at == s.size() && haveId && haveName && haveCountry && haveVerified && haveExp;
  }

private:
  bool Peek(char c) const { return at < s.size() && s[at] == c; }
  bool Take(char c) { return Peek(c) ? (++at, true) : false; }
  bool Integer(int64_t* out)
  {
    const size_t start = at;
    if (Peek('-'))
      ++at;
    int64_t v = 0;
    size_t digits = 0;
    // Stopping at 18 digits keeps v below 10^18, inside int64_t, so neither the sum nor the
    // negation can overflow. A 19th digit makes the number fail below instead of being cut off.
    for (; at < s.size() && s[at] >= '0' && s[at] <= '9' && digits < 18; ++at, ++digits)
      v = v * 10 + (s[at] - '0');
    if (digits == 0 || (at < s.size() && s[at] >= '0' && s[at] <= '9'))
      return false;
    *out = s[start] == '-' ? -v : v;
    return true;
  }
  bool String(std::string* out)
  {
    out->clear();
    if (!Take('"'))
      return false;
    while (at < s.size() && s[at] != '"')
    {
      // Unsigned, so that UTF-8 bytes from 0x80 up are not negative and mistaken for control
      // characters below.
      const unsigned char c = static_cast<unsigned char>(s[at++]);
      if (c < 0x20)
        return false;
      if (c != '\\')
      {
        *out += char(c);
        continue;
      }
      if (at >= s.size())
        return false;
      const char e = s[at++];
      // The position in this list picks the character at the same position in the list below, so
      // both must keep one order: 'n' is at 5, and so is the newline. A NUL would match the
      // terminator, hence the test on e.
      const char* simple = std::strchr("\"\\/bfnrt", e);
      if (e && simple)
      {
        *out += "\"\\/\b\f\n\r\t"[simple - "\"\\/bfnrt"];
        continue;
      }
      uint32_t cp = 0;
      if (e != 'u' || !Hex4(&cp))
        return false;
      if (cp >= 0xD800 && cp < 0xDC00)
      {
        uint32_t low = 0;
        if (!Take('\\') || !Take('u') || !Hex4(&low) || low < 0xDC00 || low >= 0xE000)
          return false;
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      }
      else if (cp >= 0xDC00 && cp < 0xE000)
        return false;
      if (cp == 0)
        return false;  // a name is text
      // Writes the code point as UTF-8 in one to four bytes; 0xE9 becomes C3 A9.
      if (cp < 0x80)
        *out += char(cp);
      else if (cp < 0x800)
        *out += {char(0xC0 | cp >> 6), char(0x80 | (cp & 63))};
      else if (cp < 0x10000)
        *out += {char(0xE0 | cp >> 12), char(0x80 | ((cp >> 6) & 63)), char(0x80 | (cp & 63))};
      else
        *out += {char(0xF0 | cp >> 18), char(0x80 | ((cp >> 12) & 63)), char(0x80 | ((cp >> 6) & 63)),
                 char(0x80 | (cp & 63))};
    }
    // Fails when the loop ended at the end of the text, with the string still open.
    return Take('"');
  }
  bool Hex4(uint32_t* out)
  {
    if (at + 4 > s.size())
      return false;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
    {
      const char c = s[at++];
      const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0)
        return false;
      v = v << 4 | uint32_t(d);
    }
    *out = v;
    return true;
  }

  // Only a reference: the text must outlive the reader. LobbyVerifyTicket passes a temporary,
  // which lives to the end of the expression that calls Object.
  const std::string& s;
  size_t at = 0;
};

// Escapes just what JsonReader would refuse or misread inside a string; other bytes, UTF-8
// included, pass unchanged.
std::string JsonString(const std::string& text)
{
  std::string out = "\"";
  for (unsigned char c : text)
  {
    if (c == '"' || c == '\\')
      out += {'\\', char(c)};
    else if (c < 0x20)
    {
      char esc[8];
      snprintf(esc, sizeof(esc), "\\u%04x", unsigned(c));
      out += esc;
    }
    else
      out += char(c);
  }
  return out + '"';
}
}  // namespace

LobbyTicketCheck LobbyVerifyTicket(const std::string& text, const LobbyTicketKey& key, int64_t nowUnix,
                                   LobbyTicket* out)
{
  if (text.size() > LOBBY_TICKET_MAX || text.compare(0, 3, "v1.") != 0)
    return LobbyTicketCheck::Malformed;
  // Exactly two dots are allowed, the one in the prefix and this one. Base64url has no dot, so the
  // split is unambiguous.
  const size_t dot = text.find('.', 3);
  if (dot == std::string::npos || text.find('.', dot + 1) != std::string::npos)
    return LobbyTicketCheck::Malformed;
  std::vector<uint8_t> mac, payload;
  // The length test also lets the comparison below read 32 bytes from mac.
  if (!FromBase64Url(text.substr(dot + 1), &mac) || mac.size() != 32 ||
      !FromBase64Url(text.substr(3, dot - 3), &payload))
    return LobbyTicketCheck::Malformed;
  uint8_t expected[32];
  // The MAC covers the encoded text with its prefix, not the decoded JSON, so it is checked before
  // any field is parsed.
  HmacSha256(key, text.substr(0, dot), expected);
  if (!WireEqualInConstantTime(expected, mac.data(), sizeof(expected)))
    return LobbyTicketCheck::Forged;
  LobbyTicket t;
  if (!JsonReader(std::string(payload.begin(), payload.end())).Object(&t) || t.name.empty())
    return LobbyTicketCheck::Malformed;
  // The reader's 18-digit limit keeps this sum from overflowing. With expiry 1000, a ticket still
  // passes at 1300 and is expired at 1301.
  if (nowUnix > t.expiry + LOBBY_TICKET_SKEW)
    return LobbyTicketCheck::Expired;
  if (out)
    *out = t;
  return LobbyTicketCheck::Ok;
}

const char* LobbyTicketCheckName(LobbyTicketCheck check)
{
  switch (check)
  {
  case LobbyTicketCheck::Ok: return "good";
  case LobbyTicketCheck::Malformed: return "malformed";
  case LobbyTicketCheck::Forged: return "not signed with the lobby's key";
  case LobbyTicketCheck::Expired: return "expired";
  }
  return "?";
}

std::string LobbySignTicket(const LobbyTicket& t, const LobbyTicketKey& key)
{
  // Written without spaces, and verified as 0 or 1, because JsonReader accepts no other form.
  const std::string json = "{\"id\":" + std::to_string(t.id) + ",\"name\":" + JsonString(t.name) +
                           ",\"country\":" + JsonString(t.country) + ",\"verified\":" + (t.verified ? "1" : "0") +
                           ",\"exp\":" + std::to_string(t.expiry) + "}";
  const std::string signedPart =
    "v1." + Base64Url(reinterpret_cast<const uint8_t*>(json.data()), json.size());
  uint8_t mac[32];
  HmacSha256(key, signedPart, mac);
  return signedPart + "." + Base64Url(mac, sizeof(mac));
}

bool LobbyReadTicketKey(const char* path, LobbyTicketKey* key, std::string* why)
{
  const auto fail = [why](const std::string& text) {
    if (why)
      *why = text;
    return false;
  };
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0)
    return fail(std::string("cannot open it: ") + std::strerror(errno));
  struct stat st{};
  char text[80] = {};
  // Asks the open descriptor, not the path, so the type and mode checked belong to the very file
  // that is read.
  const bool statted = fstat(fd, &st) == 0;
  // One byte of text stays zero, which ends the string for sscanf.
  const ssize_t n = statted && S_ISREG(st.st_mode) ? read(fd, text, sizeof(text) - 1) : -1;
  close(fd);
  if (!statted || !S_ISREG(st.st_mode) || n < 0)
    return fail("not a readable file");
  // Any group or other bit refuses the file, not only the read bits: 0640 fails, while 0600 and
  // 0400 pass.
  if (st.st_mode & (S_IRWXG | S_IRWXO))
  {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%03o", unsigned(st.st_mode & 0777));
    return fail(std::string("others may read it (mode ") + mode + "): run  chmod 600 " + path);
  }
  size_t length = size_t(n);
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r'))
    --length;
  if (length != 64)
    return fail("it must hold 64 hex characters");
  for (size_t i = 0; i < 32; ++i)
  {
    unsigned byte = 0;
    // sscanf alone would skip a space or take a sign, so both characters are tested first. Bytes
    // go straight into *key, whose content counts only when the result is true.
    if (!std::isxdigit(static_cast<unsigned char>(text[2 * i])) ||
        !std::isxdigit(static_cast<unsigned char>(text[2 * i + 1])) || std::sscanf(text + 2 * i, "%2x", &byte) != 1)
      return fail("it must hold 64 hex characters");
    (*key)[i] = uint8_t(byte);
  }
  return true;
}

LobbyTicketKey LobbyTicketConnectionKey(const std::string& ticket, const LobbyTicketKey& key)
{
  static_assert(crypto_generichash_BYTES == 32);
  LobbyTicketKey k{};
  // sodium_init gives 1 when the library is already set up, so only a negative result is a failure
  // and calling it each time is fine.
  if (sodium_init() < 0)
    return k;
  crypto_generichash(k.data(), k.size(), reinterpret_cast<const uint8_t*>(ticket.data()), ticket.size(), key.data(),
                     key.size());
  return k;
}

std::string LobbyTicketConnectionKeyText(const LobbyTicketKey& k)
{
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : k)
  {
    text += kHex[b >> 4];
    text += kHex[b & 15];
  }
  return text;
}

bool LobbyTicketConnectionKeyFromText(const std::string& text, LobbyTicketKey* k)
{
  if (text.size() != 2 * k->size())
    return false;
  // Filled apart from *k, which therefore keeps its old value when a character is refused.
  LobbyTicketKey out{};
  for (size_t i = 0; i < text.size(); ++i)
  {
    const char c = text[i];
    const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (v < 0)
      return false;
    // The first digit of a pair moves up as the second arrives: "a7" gives 0x0A, then 0xA7.
    out[i / 2] = uint8_t(out[i / 2] << 4 | v);
  }
  *k = out;
  return true;
}

LobbyTicketKey LobbyConnectionSecret(const LobbyTicketKey& k, const LobbySalt& client, const LobbySalt& server)
{
  // The game's salt comes first. Both ends must use this order, or they get different secrets.
  uint8_t salts[2 * LOBBY_SALT_SIZE];
  memcpy(salts, client.data(), LOBBY_SALT_SIZE);
  memcpy(salts + LOBBY_SALT_SIZE, server.data(), LOBBY_SALT_SIZE);
  LobbyTicketKey secret{};
  if (sodium_init() >= 0)
    crypto_generichash(secret.data(), secret.size(), salts, sizeof salts, k.data(), k.size());
  return secret;
}
