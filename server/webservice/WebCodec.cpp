// WebCodec.cpp - the game's web encodings on OpenSSL and zlib.
#define OPENSSL_SUPPRESS_DEPRECATED  // Blowfish: the game's payloads use it, nothing else here does
#include "WebCodec.h"

#include <openssl/blowfish.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <zlib.h>

#include <cstring>
#include <map>
#include <set>
#include <stdexcept>

namespace webcodec
{
namespace
{
// The alphabet must hold 65 characters: 64 digits and, at index 64, the padding character. Whole
// groups of three bytes become four digits; a remainder of one or two bytes becomes two or three
// digits, filled up to four only when pad is set.
std::string Encode64(const std::string& bytes, const char* alphabet, bool pad)
{
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3)
  {
    // Each byte goes through uint8_t first, since a plain char of 128 or more may be negative and
    // would smear its sign over the other bits.
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6)
      out += alphabet[(v >> s) & 63];
  }
  size_t rest = bytes.size() - i;
  if (rest > 0)
  {
    // Missing bytes count as zero bits. The single byte "M" (0x4D) gives v = 0x4D0000, so the
    // digits are 19 and 16, "TQ", and two padding characters follow when asked for: "TQ__" in the
    // game's alphabet.
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | (rest > 1 ? uint32_t(uint8_t(bytes[i + 1])) << 8 : 0);
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    if (rest > 1)
      out += alphabet[(v >> 6) & 63];
    if (pad)
      out.append(3 - rest, alphabet[64]);
  }
  return out;
}

// Knows the game's spellings of 62 and 63 only; Base64Decode turns '+' and '/' into them before it
// asks. Padding is not a digit and gives -1, so the caller has to handle it first.
int Value64(char c)
{
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 26;
  if (c >= '0' && c <= '9')
    return c - '0' + 52;
  if (c == '-')
    return 62;
  if (c == '.')
    return 63;
  return -1;
}

bool Blowfish(const std::string& key, std::string* data, int direction)
{
  if (key.size() < 8 || data->size() < 8)
    return false;
  // The keys are the game's few script keys, the same in every copy of it: each thread keeps their
  // schedules, whose making costs as much as a few kilobytes of payload.
  thread_local std::map<std::string, BF_KEY> schedules;
  auto kept = schedules.find(key);
  if (kept == schedules.end())
  {
    // Bounds the memory a thread spends on schedules. Clearing here invalidates no iterator in
    // use, because kept is set again by the emplace below.
    if (schedules.size() >= 32)
      schedules.clear();
    kept = schedules.emplace(key, BF_KEY{}).first;
    // Blowfish takes at most 72 bytes of key, so what lies beyond them does not change the
    // schedule.
    BF_set_key(&kept->second, int(std::min<size_t>(key.size(), 72)), reinterpret_cast<const unsigned char*>(key.data()));
  }
  // For 20 bytes the blocks at 0 and 8 are converted and the last 4 bytes stay as they are. Both
  // directions leave the same tail, which is why decryption restores the data exactly.
  for (size_t at = 0; at + 8 <= data->size(); at += 8)
  {
    unsigned char* block = reinterpret_cast<unsigned char*>(data->data() + at);
    BF_ecb_encrypt(block, block, &kept->second, direction);
  }
  return true;
}
}  // namespace

std::string Base64Encode(const std::string& bytes)
{
  static const char kGame[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._";
  return Encode64(bytes, kGame, true);
}

std::string Base64UrlEncode(const std::string& bytes)
{
  // The '=' only fills index 64; without padding it is never written.
  static const char kUrl[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_=";
  return Encode64(bytes, kUrl, false);
}

// An empty text is valid and decodes to an empty string, not to nullopt.
std::optional<std::string> Base64Decode(const std::string& text)
{
  if (text.size() % 4 != 0)
    return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4)
  {
    int pad = 0;
    uint32_t v = 0;
    for (size_t k = 0; k < 4; k++)
    {
      char c = text[i + k];
      int d = 0;
      // Both spellings of the padding are taken. It adds six zero bits to v, so the shifts below
      // are the same for each group.
      if (c == '_' || c == '=')
      {
        // Padding only at the end of the last group.
        if (i + 4 != text.size() || k < 2)
          return std::nullopt;
        pad++;
      }
      else if (pad > 0 || (d = Value64(c == '+' ? '-' : c == '/' ? '.' : c)) < 0)
        return std::nullopt;
      v = v << 6 | uint32_t(d);
    }
    // A group yields three bytes less one for each padding character: "TQ__" has pad 2 and gives
    // the one byte 0x4D.
    out += char(v >> 16);
    if (pad < 2)
      out += char((v >> 8) & 255);
    if (pad < 1)
      out += char(v & 255);
  }
  return out;
}

bool BlowfishEncrypt(const std::string& key, std::string* data) { return Blowfish(key, data, BF_ENCRYPT); }
bool BlowfishDecrypt(const std::string& key, std::string* data) { return Blowfish(key, data, BF_DECRYPT); }

std::optional<std::string> Deflate(const std::string& bytes)
{
  // compressBound gives the worst case, so one call always has room. compress2 then replaces size
  // with the length really written, and the resize cuts the rest.
  uLongf size = compressBound(uLong(bytes.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                uLong(bytes.size()), 9) != Z_OK)
    return std::nullopt;
  out.resize(size);
  return out;
}

std::optional<std::string> Inflate(const std::string& bytes, size_t maximum)
{
  z_stream z{};
  if (inflateInit(&z) != Z_OK)
    return std::nullopt;
  std::string out;
  char chunk[16384];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = uInt(bytes.size());
  int rc = Z_OK;
  // Runs until the stream ends, an error occurs, the output passes maximum or the input runs dry.
  // A full chunk means more output may be pending, so the loop goes on even when no input is left.
  while (rc == Z_OK)
  {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END)
      break;
    out.append(chunk, sizeof chunk - z.avail_out);
    // Checked after each chunk, so a small input that expands enormously costs at most one chunk
    // of 16384 bytes above maximum.
    if (out.size() > maximum)
    {
      // Any code other than Z_STREAM_END would do: it makes the check after the loop refuse the
      // result.
      rc = Z_MEM_ERROR;
      break;
    }
    if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0)
      break;  // the input ended before the stream did
  }
  // Every way out of the loop comes through here, so zlib's state is freed on failure too.
  inflateEnd(&z);
  if (rc != Z_STREAM_END)
    return std::nullopt;
  return out;
}

// Encrypts first and compresses second; DecodePayload undoes the steps in the opposite order. Data
// or a key under 8 bytes gives nullopt, as BlowfishEncrypt refuses it.
std::optional<std::string> EncodePayload(const std::string& key, const std::string& bytes)
{
  std::string data = bytes;
  if (!BlowfishEncrypt(key, &data))
    return std::nullopt;
  auto packed = Deflate(data);
  if (!packed)
    return std::nullopt;
  return Base64Encode(*packed);
}

std::optional<std::string> DecodePayload(const std::string& key, const std::string& text, size_t maximum)
{
  auto packed = Base64Decode(text);
  if (!packed)
    return std::nullopt;
  // Blowfish keeps the length, so maximum bounds the decoded payload as well as the inflated data.
  auto data = Inflate(*packed, maximum);
  if (!data || !BlowfishDecrypt(key, &*data))
    return std::nullopt;
  return data;
}

std::optional<std::map<std::string, std::string>> DecodeForm(const std::string& form)
{
  static const std::set<std::string> kRaw = {"ac", "cc", "ph", "tk", "rt"};
  std::map<std::string, std::string> fields;
  size_t at = 0;
  while (at < form.size())
  {
    size_t end = form.find('&', at);
    if (end == std::string::npos)
      end = form.size();
    std::string pair = form.substr(at, end - at);
    // After the last pair this lies past the end of the form, which ends the loop. Empty pairs, as
    // in "a=1&&b=2", are skipped.
    at = end + 1;
    if (pair.empty())
      continue;
    // Only the first '=' separates, so a value may itself contain '=' as padding.
    size_t eq = pair.find('=');
    if (eq == std::string::npos)
      return std::nullopt;
    std::string key = pair.substr(0, eq), value = pair.substr(eq + 1);
    // A repeated key is refused rather than letting one value silently win over the other.
    if (fields.count(key))
      return std::nullopt;
    if (kRaw.count(key))
      fields[key] = value;
    else
    {
      auto decoded = Base64Decode(value);
      if (!decoded)
        return std::nullopt;
      fields[key] = *decoded;
    }
  }
  return fields;
}

std::optional<std::string> ProofDigest(const std::string& proof)
{
  if (proof.size() != 48)
    return std::nullopt;
  auto bytes = Base64Decode(proof);
  // 48 characters decode to 36 bytes only without padding; a padded proof gives 35 or 34 and is
  // refused here. The substr then drops two bytes at each end without looking at them.
  if (!bytes || bytes->size() != 36)
    return std::nullopt;
  return bytes->substr(2, 32);
}

// Returns the 32 raw bytes, which may include zeros; use Hex for a printable form.
std::string Sha256(const std::string& bytes)
{
  unsigned char out[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out);
  return std::string(reinterpret_cast<char*>(out), sizeof out);
}

std::string HmacSha256(const std::string& key, const std::string& bytes)
{
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
       out, &length);
  return std::string(reinterpret_cast<char*>(out), length);
}

std::string Pbkdf2(const std::string& secret, const std::string& salt, int iterations)
{
  unsigned char out[32];
  PKCS5_PBKDF2_HMAC(secret.data(), int(secret.size()), reinterpret_cast<const unsigned char*>(salt.data()),
                    int(salt.size()), iterations, EVP_sha256(), sizeof out, out);
  return std::string(reinterpret_cast<char*>(out), sizeof out);
}

std::string RandomBytes(size_t count)
{
  std::string out(count, '\0');
  // Throws instead of returning the zero-filled string, so no caller can take predictable bytes
  // for a secret.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), int(count)) != 1)
    throw std::runtime_error("the system's random source failed");
  return out;
}

std::string RandomText(size_t length)
{
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string text;
  // About 3 in 100 bytes are dropped, so one draw may fall short; another batch is then drawn
  // until the text is full.
  while (text.size() < length)
    for (unsigned char b : RandomBytes(length))
      if (b < 248 && text.size() < length)  // 248 = 4 x 62: no letter drawn more often than another
        text += kChars[b % 62];
  return text;
}

std::string Hex(const std::string& bytes)
{
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  // The unsigned type keeps b >> 4 within 0 to 15, a valid index for every byte.
  for (unsigned char b : bytes)
  {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// Takes digits of either case, so it reads more than Hex writes: "4D" and "4d" both give 4 * 16 +
// 13 = 77. An empty text gives an empty string.
std::optional<std::string> FromHex(const std::string& text)
{
  if (text.size() % 2 != 0)
    return std::nullopt;
  auto digit = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  std::string out;
  for (size_t i = 0; i < text.size(); i += 2)
  {
    int hi = digit(text[i]), lo = digit(text[i + 1]);
    if (hi < 0 || lo < 0)
      return std::nullopt;
    out += char(hi << 4 | lo);
  }
  return out;
}

bool SameSecret(const std::string& a, const std::string& b)
{
  // The sizes are compared first because CRYPTO_memcmp reads a.size() bytes from both texts.
  // Unlike ==, it does not stop at the first difference; only a difference in length returns
  // early.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}
}  // namespace webcodec
