// EngCompression.cpp - zlib, base64, the encrypted web payload and LZ4 blocks.
//
//   1. zlib streams
//   2. Base64 coder and its URL-safe variant
//   3. base64 texts of data and strings
//   4. The encrypted web payload
//   5. LZ4 blocks
#include "EngCompression.h"

#include "EngDebug.h"
#include "EngEncryption.h"
#include "EngMemory.h"

#include <lz4.h>
#include <zlib.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <new>

// ================================================================================================
// 1. zlib streams
// ================================================================================================
namespace
{
// Inflated output may be at most this many times the input: a stream from the web that expands
// further is refused rather than allowed to fill memory.
constexpr unsigned kMaxInflateRatio = 100;
constexpr unsigned kInflateFirstBlock = 1024;

// A library of another major version is refused; a different minor version from the one compiled
// against is reported once.
bool CheckZlibVersion(const char* fn, const char* refusal)
{
  // Only the first character, the major version, decides a refusal. The refusal text must hold two
  // %s, filled with the running library's version and then the compiled one.
  const char* have = zlibVersion();
  if (have[0] != ZLIB_VERSION[0])
  {
    DebugError(fn, refusal, have, ZLIB_VERSION);
    return false;
  }
  // The flag is shared by all callers, and exchange lets just one of several threads report the
  // difference.
  static std::atomic<bool> warned{false};
  if (strcmp(have, ZLIB_VERSION) != 0 && !warned.exchange(true))
    DebugError(fn, "warning: different zlib version (%s vs %s)", have, ZLIB_VERSION);
  return true;
}

// Room for deflate of length bytes in any case (zlib's own bound, plus the gzip header's extra).
unsigned long DeflateBound(unsigned length) { return compressBound(length) + 32; }

// Compresses at level 9 into a zlib stream. *outSize goes in as the room and comes back as the
// compressed length, so it is meaningful only when this returns true.
bool DeflateInto(const char* fn, const void* data, unsigned length, char* out, unsigned* outSize, unsigned room)
{
  *outSize = room;
  if (!EngZlibDeflateData(static_cast<const char*>(data), length, out, outSize, 9, 0))
  {
    DebugError(fn, "Could not delfate data.");
    return false;
  }
  return true;
}
}  // namespace

// Compresses the whole input in one call. *outputSize holds the room of output on entry and the
// bytes written on success; a failure leaves it unchanged. A negative level means 9.
char EngZlibDeflateData(const char* data, unsigned length, char* output, unsigned* outputSize, int level, char gzip)
{
  if (!data || !output || !outputSize)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  if (!CheckZlibVersion(ENG_FN, "incopatible zlib versions (%s vs %s)"))
    return 0;
  z_stream s;
  // Zeroed allocator fields make zlib use its own default allocation functions.
  memset(&s, 0, sizeof(s));
  // 15 asks for the largest window in a zlib wrapper; adding 16 selects a gzip wrapper instead.
  // The reader must be given the same gzip choice.
  int err = deflateInit2(&s, level < 0 ? 9 : level, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY);
  if (err != Z_OK)
  {
    DebugError(ENG_FN, "deflateInit() error %d", err);
    return 0;
  }
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
  s.avail_in = length;
  s.next_out = reinterpret_cast<Bytef*>(output);
  s.avail_out = *outputSize;
  // With Z_FINISH only Z_STREAM_END means the stream is complete. Z_OK or Z_BUF_ERROR means that
  // the output room ran out, since there is no second call with more room.
  err = deflate(&s, Z_FINISH);
  unsigned long total = s.total_out;
  unsigned inputLeft = s.avail_in;
  int endErr = deflateEnd(&s);
  if (err == Z_STREAM_END)
  {
    if (inputLeft != 0)
      DebugError(ENG_FN, "deflate() internal error 1");
    else if (endErr != Z_OK)
      DebugError(ENG_FN, "deflateEnd() error: %d", endErr);
    else if (total > *outputSize)
      DebugError(ENG_FN, "deflate() internal error 2");
    else
    {
      *outputSize = unsigned(total);
      return 1;
    }
  }
  else if (err == Z_OK || err == Z_BUF_ERROR)
    DebugError(ENG_FN, "out buffer not big enough");
  else
    DebugError(ENG_FN, "deflate() error %d", err);
  return 0;
}

// Inflates a stream of unknown size into a growing block that the caller frees with EngFree. The
// block carries a zero after the data that *outputLength does not count. A stream that inflates to
// nothing still gives a block, with length 0, so success is judged by the pointer.
char* EngZlibInflateData(const char* data, unsigned length, unsigned* outputLength, char gzip)
{
  if (outputLength)
    *outputLength = 0;
  if (!data || !outputLength)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return nullptr;
  }
  if (!CheckZlibVersion(ENG_FN, "innormalatible zlib versions (%s vs %s)"))
    return nullptr;
  z_stream s;
  memset(&s, 0, sizeof(s));
  int err = inflateInit2(&s, gzip ? 15 + 16 : 15);
  if (err != Z_OK)
  {
    DebugError(ENG_FN, "inflateInit() error %d", err);
    return nullptr;
  }
  // Computed in 64 bits, as a large length times 100 would wrap in 32.
  const unsigned long long limit = (unsigned long long)length * kMaxInflateRatio;
  unsigned capacity = kInflateFirstBlock;
  // The extra byte, kept through every growth, is the room for the final zero.
  char* out = static_cast<char*>(EngMalloc(capacity + 1, "EngZlibInflateData", 0));
  if (!out)
  {
    inflateEnd(&s);
    DebugErrorCode(ENG_FN, OMEM);
    return nullptr;
  }
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
  s.avail_in = length;
  bool overrun = false;
  for (;;)
  {
    // Set anew on each round because growing may have moved the block; total_out says how much is
    // already written.
    s.next_out = reinterpret_cast<Bytef*>(out + s.total_out);
    s.avail_out = capacity - unsigned(s.total_out);
    err = inflate(&s, Z_FINISH);
    // Room left over without Z_STREAM_END means the input ended early, and more room would not
    // help. Only a completely filled block goes on to grow.
    if (err == Z_STREAM_END || (err != Z_BUF_ERROR && err != Z_OK) || s.avail_out != 0)
      break;
    // Out of room with more to come: grow by doubling, up to the ratio limit.
    if (capacity >= limit)
    {
      overrun = true;
      break;
    }
    unsigned long long grown = (unsigned long long)capacity * 2;
    if (grown > limit)
      grown = limit;
    // One more byte is allocated than grown, and that sum must still fit in an unsigned.
    if (grown > UINT_MAX - 1)
    {
      overrun = true;
      break;
    }
    char* bigger = static_cast<char*>(EngRealloc(out, unsigned(grown) + 1, "EngZlibInflateData"));
    // The old block is still held after a failed growth, so it is freed here along with the
    // stream's state.
    if (!bigger)
    {
      inflateEnd(&s);
      EngFree(out, 0, ENG_FN);
      DebugErrorCode(ENG_FN, OMEM);
      return nullptr;
    }
    out = bigger;
    capacity = unsigned(grown);
  }
  unsigned long total = s.total_out;
  unsigned inputLeft = s.avail_in;
  int endErr = inflateEnd(&s);
  bool ok = false;
  if (overrun)
    DebugError(ENG_FN, "buffer overrun");
  else if (err != Z_STREAM_END)
  {
    if (err == Z_OK)
      DebugError(ENG_FN, "out buffer not big enough");
    else
      DebugError(ENG_FN, "inflate() error %d [%s]", err, s.msg ? s.msg : "");
  }
  else if (inputLeft != 0)
    DebugError(ENG_FN, "inflate() internal error 1");
  else if (endErr != Z_OK)
    DebugError(ENG_FN, "inflateEnd() error: %d", endErr);
  else
    ok = true;
  if (!ok)
  {
    EngFree(out, 0, ENG_FN);
    return nullptr;
  }
  out[total] = 0;
  *outputLength = unsigned(total);
  return out;
}

// Gives a zlib stream that EngZlibUncompressData reads back. The block keeps its worst-case size,
// ends in a zero that is not counted, and is freed by the caller with EngFree.
char* EngZlibCompressData(const void* data, unsigned length, unsigned* compressedLength, char flag)
{
  if (!data || length == 0)
  {
    DebugError(ENG_FN, "No data.");
    return nullptr;
  }
  if (!compressedLength)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return nullptr;
  }
  *compressedLength = 0;
  unsigned long room = DeflateBound(length);
  // room + 1 is allocated as an unsigned, so a bound that reaches UINT_MAX is refused before the
  // cast can cut it.
  if (room >= UINT_MAX)
  {
    DebugError(ENG_FN, "No data.");
    return nullptr;
  }
  char* out = static_cast<char*>(EngMalloc(unsigned(room) + 1, ENG_FN, 0));
  if (!out)
  {
    DebugErrorCode(ENG_FN, OMEM);
    return nullptr;
  }
  unsigned size = 0;
  if (!DeflateInto(ENG_FN, data, length, out, &size, unsigned(room)))
  {
    EngFree(out, 0, ENG_FN);
    return nullptr;
  }
  out[size] = 0;
  *compressedLength = size;
  return out;
}

char* EngZlibUncompressData(const void* data, unsigned length, unsigned* uncompressedLength)
{
  if (uncompressedLength)
    *uncompressedLength = 0;
  if (!data || length == 0)
  {
    DebugError(ENG_FN, "No data.");
    return nullptr;
  }
  // A null uncompressedLength is refused inside this call, which logs it and returns null.
  char* out = EngZlibInflateData(static_cast<const char*>(data), length, uncompressedLength, 0);
  if (!out)
    DebugError(ENG_FN, "Could not inflate data.");
  return out;
}

// ================================================================================================
// 2. Base64 coder and its URL-safe variant
// ================================================================================================
namespace
{
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";

struct DecodeTable
{
  // '=' is entry 64 of the alphabet; its low six bits are zero, so it adds nothing to the byte
  // before the padding.
  EngUInt8 value[256];
  constexpr DecodeTable() : value{}
  {
    for (int i = 0; i < 65; ++i)
      value[EngUInt8(kAlphabet[i])] = EngUInt8(i);
  }
};
constexpr DecodeTable kDecode;
}  // namespace

// Size without a terminator, a started group counting as a full one: 5 bytes give 4 * 1 + 4 = 8
// characters.
int EngBase64::GetEncodedSize(int length) { return 4 * (length / 3) + (length % 3 ? 4 : 0); }
// An upper bound, since padding is counted as data: "TQ==" gives 3 although Decode writes one
// byte. The product is formed in 64 bits because length * 3 can exceed an int.
int EngBase64::GetDecodedSize(int length) { return int((long long)length * 3 / 4); }
int EngBase64::GetPaddingCount(int length) { return (3 - length % 3) % 3; }

// Writes exactly GetEncodedSize(length) characters and no terminator, so the caller must provide
// the room and add the zero.
void EngBase64::Encode(const char* data, int length, char* output) const
{
  const EngUInt8* in = reinterpret_cast<const EngUInt8*>(data);
  int o = 0;
  int i = 0;
  for (; i + 3 <= length; i += 3)
  {
    output[o++] = kAlphabet[in[i] >> 2];
    output[o++] = kAlphabet[((in[i] & 3) << 4) | (in[i + 1] >> 4)];
    output[o++] = kAlphabet[((in[i + 1] & 15) << 2) | (in[i + 2] >> 6)];
    output[o++] = kAlphabet[in[i + 2] & 63];
  }
  // One byte left: 'M' (0x4D) gives 0x4D >> 2 = 19, 'T', and (0x4D & 3) << 4 = 16, 'Q', hence
  // "TQ==".
  if (length - i == 1)
  {
    output[o++] = kAlphabet[in[i] >> 2];
    output[o++] = kAlphabet[(in[i] & 3) << 4];
    output[o++] = '=';
    output[o++] = '=';
  }
  else if (length - i == 2)
  {
    output[o++] = kAlphabet[in[i] >> 2];
    output[o++] = kAlphabet[((in[i] & 3) << 4) | (in[i + 1] >> 4)];
    output[o++] = kAlphabet[(in[i + 1] & 15) << 2];
    output[o++] = '=';
  }
}

int EngBase64::Decode(const char* text, int length, char* output, int* outputLength) const
{
  // An incomplete last group is answered with the remainder, and neither output nor *outputLength
  // is written.
  if (length % 4 != 0)
    return length % 4;
  const EngUInt8* in = reinterpret_cast<const EngUInt8*>(text);
  int o = 0;
  for (int i = 0; i < length; i += 4)
  {
    unsigned a = kDecode.value[in[i]], b = kDecode.value[in[i + 1]];
    unsigned c = kDecode.value[in[i + 2]], d = kDecode.value[in[i + 3]];
    output[o++] = char(EngUInt8((a << 2) | (b >> 4)));
    // '=' shortens the output only in the last group. For "TQ==" the values 19 and 16 give (19 <<
    // 2) | (16 >> 4) = 77, 'M', and the other two bytes are left out.
    bool last = i + 4 == length;
    if (!last || in[i + 2] != '=')
      output[o++] = char(EngUInt8((b << 4) | (c >> 2)));
    if (!last || in[i + 3] != '=')
      output[o++] = char(EngUInt8((c << 6) | d));
  }
  if (outputLength)
    *outputLength = o;
  return o;
}

EngBase64* EngBase64Create() { return new (std::nothrow) EngBase64(); }

// Works in place, one character for one, so the length stays the same. '/' becomes '.' and '_'
// stands for the padding, unlike the RFC 4648 URL alphabet, where '_' stands for '/'.
void EngZlibMakeBase64UrlSafe(char* text)
{
  for (; text && *text; ++text)
    *text = *text == '+' ? '-' : *text == '/' ? '.' : *text == '=' ? '_' : *text;
}

// The inverse of EngZlibMakeBase64UrlSafe. '+', '/' and '=' pass unchanged, so a text already in
// the standard alphabet stays valid.
void EngZlibMakeBase64Standard(char* text)
{
  for (; text && *text; ++text)
    *text = *text == '-' ? '+' : *text == '.' ? '/' : *text == '_' ? '=' : *text;
}

// ================================================================================================
// 3. base64 texts of data and strings
// ================================================================================================
namespace
{
// prefix (prefixLength characters, may be 0) then the URL-safe base64 of the bytes, terminated.
char* EncodeUrlSafe(const char* fn, const void* data, unsigned length, const char* prefix, unsigned prefixLength)
{
  // Keeps the encoded size within an int: the largest length let through, 1610612730, encodes to
  // 2147483640 characters.
  if (length > unsigned(INT_MAX / 4 * 3 - 3))
  {
    DebugError(fn, "No encoded data.");
    return nullptr;
  }
  EngBase64 coder;
  int encoded = EngBase64::GetEncodedSize(int(length));
  if (encoded <= 0)
  {
    DebugError(fn, "No encoded data.");
    return nullptr;
  }
  // Keeps the sum of prefix, text and terminator from wrapping round to a block that is too small.
  if (prefixLength > UINT_MAX - unsigned(encoded) - 1)
  {
    DebugErrorCode(fn, BAPA);
    return nullptr;
  }
  char* out = static_cast<char*>(EngMalloc(prefixLength + unsigned(encoded) + 1, fn, 0));
  if (!out)
  {
    DebugErrorCode(fn, OMEM);
    return nullptr;
  }
  if (prefixLength)
    memcpy(out, prefix, prefixLength);
  coder.Encode(static_cast<const char*>(data), int(length), out + prefixLength);
  // Encode adds no terminator, and the URL-safe pass below stops at a zero, so it must be set
  // first.
  out[prefixLength + unsigned(encoded)] = 0;
  // Starts behind the prefix, so a '/' or '=' in the prefix is kept.
  EngZlibMakeBase64UrlSafe(out + prefixLength);
  return out;
}

// Deflates into a new block of the worst-case size; *size receives the compressed length.
char* DeflateToBlock(const char* fn, const void* data, unsigned length, unsigned* size)
{
  unsigned long room = DeflateBound(length);
  if (room >= UINT_MAX)
  {
    DebugError(fn, "Could not delfate data.");
    return nullptr;
  }
  char* out = static_cast<char*>(EngMalloc(unsigned(room) + 1, fn, 0));
  if (!out)
  {
    DebugErrorCode(fn, OMEM);
    return nullptr;
  }
  if (!DeflateInto(fn, data, length, out, size, unsigned(room)))
  {
    EngFree(out, 0, fn);
    return nullptr;
  }
  out[*size] = 0;
  return out;
}
}  // namespace

char* EngZlibCompressAndEncodeToBase64Data(const void* data, unsigned length, char flag)
{
  if (!data || length == 0)
  {
    DebugError(ENG_FN, "No data.");
    return nullptr;
  }
  unsigned size = 0;
  char* deflated = DeflateToBlock(ENG_FN, data, length, &size);
  if (!deflated)
    return nullptr;
  char* text = EncodeUrlSafe(ENG_FN, deflated, size, nullptr, 0);
  // The deflated block is freed whether or not encoding worked; a null text goes on to the caller,
  // already logged.
  EngFree(deflated, 0, ENG_FN);
  return text;
}

char* EngZlibEncodeDataToBase64(const void* data, unsigned length)
{
  if (!data || length == 0)
  {
    DebugError(ENG_FN, "No data.");
    return nullptr;
  }
  return EncodeUrlSafe(ENG_FN, data, length, nullptr, 0);
}

char* EngZlibEncodeStringToBase64(const char* text)
{
  if (!text || !text[0])
  {
    DebugErrorCode(ENG_FN, BAPA);
    return nullptr;
  }
  // The + 1 encodes the terminator too, so the decoded bytes are a complete C string: "M" becomes
  // "TQA_".
  return EncodeUrlSafe(ENG_FN, text, unsigned(strlen(text)) + 1, nullptr, 0);
}

char* EngZlibGetBase64StringForString(const char* text)
{
  if (!text)
  {
    DebugError(ENG_FN, "No string.");
    return nullptr;
  }
  if (!text[0])
  {
    DebugError(ENG_FN, "No data.");
    return nullptr;
  }
  // Here the terminator is not encoded: "M" becomes "TQ__", and whoever decodes it must add the
  // zero.
  return EncodeUrlSafe(ENG_FN, text, unsigned(strlen(text)), nullptr, 0);
}

// ================================================================================================
// 4. The encrypted web payload
// ================================================================================================
namespace
{
// Blowfish covers the whole 8-byte blocks; a payload shorter than one block passes in clear, as the
// tail of any payload does. The key must be usable in every case.
bool PayloadCipher(const char* fn, const char* key, char* data, unsigned length, bool encrypt)
{
  bool ok = strlen(key) >= 8;
  if (ok && length >= 8)
    ok = encrypt ? EngEncryptionEncryptDataUsingBlowfishEncryption(key, data, length)
                 : EngEncryptionDecryptDataUsingBlowfishEncryption(key, data, length);
  if (!ok)
    DebugError(fn, encrypt ? "Could not encrpyt data." : "Could not decrpyt data.");
  return ok;
}

// Copies the data, enciphers the copy and deflates it into a new block.
char* EncryptAndDeflate(const char* fn, const char* key, const void* data, unsigned length, unsigned* size)
{
  // The cipher works in place, so a copy keeps the caller's data unchanged. It is freed on both
  // outcomes.
  char* copy = static_cast<char*>(EngMalloc(length, fn, 0));
  if (!copy)
  {
    DebugErrorCode(fn, OMEM);
    return nullptr;
  }
  memcpy(copy, data, length);
  char* deflated = nullptr;
  // The order is part of the format: the reader inflates first and deciphers afterwards, so both
  // sides must change together.
  if (PayloadCipher(fn, key, copy, length, true))
    deflated = DeflateToBlock(fn, copy, length, size);
  EngFree(copy, 0, fn);
  return deflated;
}
}  // namespace

char* EngZlibEncryptAndCompressData(const char* key, const void* data, unsigned length, unsigned* compressedLength,
                                    char flag)
{
  if (!key)
  {
    DebugError(ENG_FN, "No cipher");
    return nullptr;
  }
  if (!data || length == 0)
  {
    DebugError(ENG_FN, "No data.");
    return nullptr;
  }
  if (!compressedLength)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return nullptr;
  }
  *compressedLength = 0;
  return EncryptAndDeflate(ENG_FN, key, data, length, compressedLength);
}

char* EngZlibEncryptCompressAndEncodeToBase64Data(const char* key, const void* data, unsigned length, char flag,
                                                  unsigned prefixLength, const char* prefix)
{
  if (!key)
  {
    DebugError(ENG_FN, "No cipher");
    return nullptr;
  }
  if (!data || length == 0)
  {
    DebugError(ENG_FN, "No data.");
    return nullptr;
  }
  // The prefix and its length must be given together or not at all. The decoding function knows no
  // prefix, so a reader has to skip it before decoding.
  if ((prefixLength == 0) != (prefix == nullptr))
  {
    DebugErrorCode(ENG_FN, BAPA);
    return nullptr;
  }
  unsigned size = 0;
  char* deflated = EncryptAndDeflate(ENG_FN, key, data, length, &size);
  if (!deflated)
    return nullptr;
  char* text = EncodeUrlSafe(ENG_FN, deflated, size, prefix, prefixLength);
  EngFree(deflated, 0, ENG_FN);
  return text;
}

// Undoes the encoding step by step: standard alphabet, base64, inflate, decipher. *length stays 0
// until everything has succeeded, and the caller frees the result with EngFree.
char* EngZlibDecodeDataFromBase64UncompressItAndDecrpytIt(const char* key, const char* text, unsigned* length)
{
  if (length)
    *length = 0;
  if (!key)
  {
    DebugError(ENG_FN, "No cipher");
    return nullptr;
  }
  if (!text || !text[0] || EngUInt8(text[0]) >= 128)
  {
    DebugError(ENG_FN, "No data.");
    return nullptr;
  }
  size_t textLength = strlen(text);
  if (textLength > size_t(INT_MAX) || !length)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return nullptr;
  }
  // A text that is not whole groups of four decodes to nothing (and says nothing, as Decode does).
  if (textLength % 4 != 0)
    return nullptr;
  // The alphabet is changed back in place, so this is done on a copy and the caller's text stays
  // as it was.
  char* standard = EngMallocStringFromString(text, 0, ENG_FN);
  if (!standard)
  {
    DebugErrorCode(ENG_FN, OMEM);
    return nullptr;
  }
  EngZlibMakeBase64Standard(standard);
  int estimate = EngBase64::GetDecodedSize(int(textLength));
  if (estimate <= 0)
  {
    EngFree(standard, 0, ENG_FN);
    DebugError(ENG_FN, "No decoded data.");
    return nullptr;
  }
  char* decoded = static_cast<char*>(EngMalloc(unsigned(estimate) + 1, ENG_FN, 0));
  if (!decoded)
  {
    EngFree(standard, 0, ENG_FN);
    DebugErrorCode(ENG_FN, OMEM);
    return nullptr;
  }
  int decodedLength = 0;
  // decodedLength is the true size without padding. Inflating with the estimate instead would
  // leave extra bytes after the stream, which EngZlibInflateData refuses.
  EngBase64().Decode(standard, int(textLength), decoded, &decodedLength);
  EngFree(standard, 0, ENG_FN);

  unsigned inflatedLength = 0;
  char* inflated = EngZlibInflateData(decoded, unsigned(decodedLength), &inflatedLength, 0);
  EngFree(decoded, 0, ENG_FN);
  if (!inflated)
  {
    DebugError(ENG_FN, "Could not inflate data.");
    return nullptr;
  }
  // Deciphers the inflated block itself, which is then returned; its uncounted final zero lies
  // beyond inflatedLength.
  if (!PayloadCipher(ENG_FN, key, inflated, inflatedLength, false))
  {
    EngFree(inflated, 0, ENG_FN);
    return nullptr;
  }
  *length = inflatedLength;
  return inflated;
}

// ================================================================================================
// 5. LZ4 blocks
// ================================================================================================
namespace
{
// Writes the low byte first whatever the machine's byte order: 0x12345678 is stored as 78 56 34
// 12.
void PutLE32(char* p, EngUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    p[i] = char(EngUInt8(v >> (8 * i)));
}

EngUInt32 GetLE32(const char* p)
{
  EngUInt32 v = 0;
  // The cast to EngUInt8 matters where char is signed: a byte 0x80 would otherwise widen to
  // 0xFFFFFF80 and set all the higher bits.
  for (int i = 0; i < 4; ++i)
    v |= EngUInt32(EngUInt8(p[i])) << (8 * i);
  return v;
}
}  // namespace

// Packs data into one block: the original size at byte 0, the packed size at byte 4, then the LZ4
// data after the header. Unlike the zlib functions it adds no final zero. The caller frees the
// block with EngFree.
char* QZCompressData(const void* data, unsigned length, unsigned* compressedLength)
{
  if (!compressedLength)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return nullptr;
  }
  *compressedLength = 0;
  if (!data || length == 0)
  {
    DebugError(ENG_FN, "No data.");
    return nullptr;
  }
  if (length > unsigned(LZ4_MAX_INPUT_SIZE) || length > QZ_MAX_DECOMPRESSED_SIZE)
  {
    DebugError(ENG_FN, "Compress failed.");
    return nullptr;
  }
  // With this bound as room, LZ4 can store even data that does not shrink.
  int bound = LZ4_compressBound(int(length));
  char* out = static_cast<char*>(EngMalloc(QZ_HEADER_SIZE + unsigned(bound), ENG_FN, 0));
  if (!out)
  {
    DebugErrorCode(ENG_FN, OMEM);
    return nullptr;
  }
  int packed = LZ4_compress_default(static_cast<const char*>(data), out + QZ_HEADER_SIZE, int(length), bound);
  if (packed <= 0)
  {
    DebugError(ENG_FN, "Compress failed.");
    EngFree(out, 0, ENG_FN);
    return nullptr;
  }
  PutLE32(out, length);
  PutLE32(out + 4, EngUInt32(packed));
  *compressedLength = QZ_HEADER_SIZE + unsigned(packed);
  return out;
}

char* QZDecompressData(const void* data, unsigned compressedLength, unsigned* length)
{
  if (!length)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return nullptr;
  }
  *length = 0;
  if (!data || compressedLength == 0)
  {
    DebugError(ENG_FN, "No data.");
    return nullptr;
  }
  const char* in = static_cast<const char*>(data);
  if (compressedLength < QZ_HEADER_SIZE)
  {
    DebugError(ENG_FN, "Decompress failed.");
    return nullptr;
  }
  EngUInt32 size = GetLE32(in);
  EngUInt32 packed = GetLE32(in + 4);
  // The header is checked before anything is allocated, so the size it claims cannot ask for more
  // than QZ_MAX_DECOMPRESSED_SIZE. The packed size must match exactly, so a cut block or extra
  // bytes at the end are refused. The earlier length test keeps the subtraction from wrapping.
  if (size == 0 || size > QZ_MAX_DECOMPRESSED_SIZE || packed != compressedLength - QZ_HEADER_SIZE)
  {
    DebugError(ENG_FN, "Bad block header (size %u, data %u of %u).", size, packed, compressedLength);
    return nullptr;
  }
  char* out = static_cast<char*>(EngMalloc(size + 1, ENG_FN, 0));
  if (!out)
  {
    DebugErrorCode(ENG_FN, OMEM);
    return nullptr;
  }
  // size is passed as the capacity, which LZ4 does not write past. A result shorter than the
  // header promised is refused just like a decoding error, so *length is always the full original
  // size on success.
  int got = LZ4_decompress_safe(in + QZ_HEADER_SIZE, out, int(packed), int(size));
  if (got < 0 || EngUInt32(got) != size)
  {
    DebugError(ENG_FN, "Decompress failed.");
    EngFree(out, 0, ENG_FN);
    return nullptr;
  }
  out[size] = 0;
  *length = size;
  return out;
}
