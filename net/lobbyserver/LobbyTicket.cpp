// LobbyTicket.cpp - the lobby ticket: base64url, a compact JSON object and HMAC-SHA256 (see
// LobbyTicket.h).
#include "LobbyTicket.h"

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
// Longest ticket text that is read. "v1.", the second dot and the 43 characters of the MAC leave
// 353 for the payload; 353 is no possible base64url length, so the JSON has at most 352
// characters, which is 264 bytes.
constexpr size_t kMaxTicket = 400;
// A character's position is its 6-bit value, so the order is part of the ticket format: '-' is 62
// and '_' is 63. Encoder and decoder share this table.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Encodes without '=' padding, as the length of the last group tells how many bytes it holds: 1
// byte gives 2 characters, 2 give 3 and 3 give 4. A 32-byte MAC thus takes 43 characters.
std::string Base64Url(const uint8_t* data, size_t size)
{
  std::string out;
  for (size_t i = 0; i < size; i += 3)
  {
    // Bytes past the end count as zero, which gives the zero spare bits that FromBase64Url insists
    // on.
    const uint32_t v = uint32_t(data[i]) << 16 | (i + 1 < size ? uint32_t(data[i + 1]) << 8 : 0) |
                       (i + 2 < size ? data[i + 2] : 0);
    // Rounds up the characters this group needs: with 1 byte left, 4 / 3 is 1 and the remainder
    // adds one; with 2 left, 8 / 3 is 2 and again one more. With 3 or more left the min holds it
    // at 4.
    const size_t chars = std::min<size_t>(4, (size - i) * 4 / 3 + ((size - i) * 4 % 3 ? 1 : 0));
    for (size_t c = 0; c < chars; ++c)
      out += kAlphabet[(v >> (18 - 6 * c)) & 63];
  }
  return out;
}

// Accepts just what Base64Url would produce; on false, out may hold the bytes decoded so far. "QQ"
// is 16 and 16: v becomes 1040 with 12 bits, 1040 >> 4 gives the byte 65, and the 4 spare bits are
// zero. "QR" leaves 0001 there and is refused.
bool FromBase64Url(const std::string& text, std::vector<uint8_t>* out)
{
  // One character beyond whole groups of four carries 6 bits, too few for a byte.
  if (text.size() % 4 == 1)
    return false;
  out->clear();
  uint32_t v = 0;
  int bits = 0;
  for (char ch : text)
  {
    // strchr also finds the terminating zero of the table, so a zero character has to be turned
    // away before the search or it would count as value 64.
    const char* at = ch ? std::strchr(kAlphabet, ch) : nullptr;
    if (!at)
      return false;
    // v is not cleared between bytes: old bits shift out at the top, and the cast to uint8_t below
    // cuts off those still above the wanted byte.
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

// SHA-256 (FIPS 180-4); the lobby server links no crypto library.
void Sha256(const uint8_t* data, size_t size, uint8_t out[32])
{
  static const uint32_t k[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5, 0xd807aa98,
    0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786,
    0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8,
    0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13,
    0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819,
    0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a,
    0x5b9cca4f, 0x682e6ff3, 0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
    0xc67178f2};
  uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::vector<uint8_t> m(data, data + size);
  m.push_back(0x80);
  // Pads to 8 bytes short of a full block, the room for the bit length. A 55-byte message still
  // fits one block of 64; one of 56 bytes needs a second.
  while (m.size() % 64 != 56)
    m.push_back(0);
  // The length of the message before padding, appended with its high byte first.
  const uint64_t bits = uint64_t(size) * 8;
  for (int i = 7; i >= 0; --i)
    m.push_back(uint8_t(bits >> (8 * i)));
  const auto rotr = [](uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };
  for (size_t block = 0; block < m.size(); block += 64)
  {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
      w[i] = uint32_t(m[block + 4 * i]) << 24 | uint32_t(m[block + 4 * i + 1]) << 16 |
             uint32_t(m[block + 4 * i + 2]) << 8 | m[block + 4 * i + 3];
    for (int i = 16; i < 64; ++i)
    {
      const uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
    for (int i = 0; i < 64; ++i)
    {
      const uint32_t t1 = hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
      const uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      hh = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += hh;
  }
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 4; ++j)
      out[4 * i + j] = uint8_t(h[i] >> (24 - 8 * j));
}

// The key is used as it is, filled up with zeros to the 64-byte block of SHA-256, so it must not
// be longer than that.
void HmacSha256(const LobbyTicketKey& key, const std::string& message, uint8_t out[32])
{
  std::vector<uint8_t> inner(64 + message.size()), outer(64 + 32);
  for (size_t i = 0; i < 64; ++i)
  {
    const uint8_t k = i < key.size() ? key[i] : 0;
    inner[i] = k ^ 0x36;
    outer[i] = k ^ 0x5c;
  }
  std::memcpy(inner.data() + 64, message.data(), message.size());
  // The inner digest goes straight into the last 32 bytes of outer, so it must be computed before
  // the second hash.
  Sha256(inner.data(), inner.size(), outer.data() + 64);
  Sha256(outer.data(), outer.size(), out);
}

// A compact JSON object of strings and integers, read strictly (no spaces, no repeated key).
class JsonReader
{
public:
  explicit JsonReader(const std::string& text) : s(text) {}
  // Members may come in any order, but each of the five must be there once: a repeated or unknown
  // key matches no branch and leaves ok false. t is filled while reading, so after false it can be
  // half written; LobbyVerifyTicket therefore passes a local ticket.
  bool Object(LobbyTicket* t)
  {
    bool haveId = false, haveName = false, haveCountry = false, haveVerified = false, haveExp = false;
    if (!Take('{'))
      return false;
    for (bool first = true; !Peek('}'); first = false)
    {
      std::string key;
      // A comma is demanded before each member but the first, and a key after it, so {"id":1,}
      // fails at the closing brace.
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
    // Text after the closing brace fails, and so does a missing member, so a default value of
    // LobbyTicket cannot pass for one that was read.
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
    // Stops at 18 digits, which fit an int64_t without overflow. A 19th digit is still in the text
    // then, and the check below refuses the number.
    for (; at < s.size() && s[at] >= '0' && s[at] <= '9' && digits < 18; ++at, ++digits)
      v = v * 10 + (s[at] - '0');
    if (digits == 0 || (at < s.size() && s[at] >= '0' && s[at] <= '9'))
      return false;
    *out = s[start] == '-' ? -v : v;
    return true;
  }
  // Reads a quoted string and turns its escapes into UTF-8 bytes. Bytes from 0x20 up that are
  // neither quote nor backslash are copied as they stand.
  bool String(std::string* out)
  {
    out->clear();
    if (!Take('"'))
      return false;
    while (at < s.size() && s[at] != '"')
    {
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

  // A reference, not a copy: the text must outlive the reader. The temporary string in
  // LobbyVerifyTicket does, as it lives until the end of that whole expression.
  const std::string& s;
  size_t at = 0;
};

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

// Checks in the order shape, signature, content, expiry, so the JSON reader sees a payload only
// after its MAC has matched. out may be null and is written on Ok alone.
LobbyTicketCheck LobbyVerifyTicket(const std::string& text, const LobbyTicketKey& key, int64_t nowUnix,
                                   LobbyTicket* out)
{
  if (text.size() > kMaxTicket || text.compare(0, 3, "v1.") != 0)
    return LobbyTicketCheck::Malformed;
  const size_t dot = text.find('.', 3);
  if (dot == std::string::npos || text.find('.', dot + 1) != std::string::npos)
    return LobbyTicketCheck::Malformed;
  std::vector<uint8_t> mac, payload;
  // Both parts must decode before the key is used, so a ticket with a broken payload is Malformed
  // even if its MAC is wrong too.
  if (!FromBase64Url(text.substr(dot + 1), &mac) || mac.size() != 32 ||
      !FromBase64Url(text.substr(3, dot - 3), &payload))
    return LobbyTicketCheck::Malformed;
  uint8_t expected[32];
  // The MAC covers the encoded text with its "v1." prefix, not the decoded JSON, exactly as
  // LobbySignTicket made it.
  HmacSha256(key, text.substr(0, dot), expected);
  // Gathers the differences of all 32 bytes rather than stopping at the first, so the time taken
  // does not tell how many leading bytes matched.
  uint8_t diff = 0;
  for (size_t i = 0; i < 32; ++i)
    diff |= uint8_t(expected[i] ^ mac[i]);
  if (diff != 0)
    return LobbyTicketCheck::Forged;
  LobbyTicket t;
  if (!JsonReader(std::string(payload.begin(), payload.end())).Object(&t) || t.name.empty())
    return LobbyTicketCheck::Malformed;
  // The ticket still passes in the very second expiry + LOBBY_TICKET_SKEW and is expired one
  // second later.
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

// Writes the five members JsonReader::Object demands, without spaces. It checks no limits: an
// empty name or a result over kMaxTicket is signed here, but LobbyVerifyTicket answers Malformed
// to it.
std::string LobbySignTicket(const LobbyTicket& t, const LobbyTicketKey& key)
{
  const std::string json = "{\"id\":" + std::to_string(t.id) + ",\"name\":" + JsonString(t.name) +
                           ",\"country\":" + JsonString(t.country) + ",\"verified\":" + (t.verified ? "1" : "0") +
                           ",\"exp\":" + std::to_string(t.expiry) + "}";
  const std::string signedPart =
    "v1." + Base64Url(reinterpret_cast<const uint8_t*>(json.data()), json.size());
  uint8_t mac[32];
  HmacSha256(key, signedPart, mac);
  return signedPart + "." + Base64Url(mac, sizeof(mac));
}

// Reads 64 hex characters, with line ends allowed after them, into the 32-byte key. On false, why
// (which may be null) holds the reason, and key may already be partly overwritten if a bad
// character came late.
bool LobbyReadTicketKey(const char* path, LobbyTicketKey* key, std::string* why)
{
  const auto fail = [why](const std::string& text) {
    if (why)
      *why = text;
    return false;
  };
  // O_NOFOLLOW makes the open fail if the last part of the path is a symbolic link. The type and
  // mode are then taken from the open descriptor, so they belong to the very file that is read.
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0)
    return fail(std::string("cannot open it: ") + std::strerror(errno));
  struct stat st{};
  char text[80] = {};
  const bool statted = fstat(fd, &st) == 0;
  // Reads at most 79 bytes, which leaves the zero that ends the text for sscanf. A longer file
  // cannot pass the length check unnoticed, as 79 bytes leave room for the key and 15 line ends.
  const ssize_t n = statted && S_ISREG(st.st_mode) ? read(fd, text, sizeof(text) - 1) : -1;
  close(fd);
  if (!statted || !S_ISREG(st.st_mode) || n < 0)
    return fail("not a readable file");
  if (st.st_mode & (S_IRWXG | S_IRWXO))
    return fail("others may read it (it must have mode 0600)");
  size_t length = size_t(n);
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r'))
    --length;
  if (length != 64)
    return fail("it must hold 64 hex characters");
  for (size_t i = 0; i < 32; ++i)
  {
    unsigned byte = 0;
    // Both characters are tested first because sscanf's %2x would also take a leading space or
    // sign.
    if (!std::isxdigit(static_cast<unsigned char>(text[2 * i])) ||
        !std::isxdigit(static_cast<unsigned char>(text[2 * i + 1])) || std::sscanf(text + 2 * i, "%2x", &byte) != 1)
      return fail("it must hold 64 hex characters");
    (*key)[i] = uint8_t(byte);
  }
  return true;
}
