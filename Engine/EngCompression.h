// EngCompression.h - zlib wrappers, base64, the encrypted web payload and the LZ4 block coder.
//
// Every function that returns a pointer returns a new block from EngMalloc (the caller frees it with
// EngFree), zero-terminated after its data, or null after one log line naming the failing step.
//
// Encrypted web payload of N data bytes under a key text K (8 characters or more):
//   Blowfish ECB under K over the whole 8-byte blocks (the last N % 8 bytes stay clear), then zlib
//   (level 9, zlib format), then base64 in the URL-safe variant below, behind an optional plain prefix.
// URL-safe variant: standard base64 (RFC 4648 alphabet) with '+' written '-', '/' written '.' and '='
// written '_' (not RFC 4648's URL alphabet: the web service expects these).
//
// LZ4 block (QZCompressData / QZDecompressData, the bat textures exchanged by the two computers of a
// network match): bytes 0-3 the uncompressed size and bytes 4-7 the LZ4 data's size, both little-endian
// uint32, then the LZ4 block. Sizes above QZ_MAX_DECOMPRESSED_SIZE are refused before anything is
// allocated: the block comes from the other computer.
#pragma once

#include "EngTypes.h"

// ---- zlib ---------------------------------------------------------------------------------------
// Compresses into the caller's buffer: *outputSize is the buffer's size on entry and the compressed
// length on success. A negative level means 9; gzip selects the gzip format instead of zlib's.
char EngZlibDeflateData(const char* data, unsigned length, char* output, unsigned* outputSize, int level, char gzip);
// Inflates into a new block. Output larger than 100 times the input is refused ("buffer overrun").
char* EngZlibInflateData(const char* data, unsigned length, unsigned* outputLength, char gzip);
// zlib format at level 9. flag has no effect.
char* EngZlibCompressData(const void* data, unsigned length, unsigned* compressedLength, char flag);
char* EngZlibUncompressData(const void* data, unsigned length, unsigned* uncompressedLength);

// ---- base64 texts (URL-safe variant) ------------------------------------------------------------
// zlib (level 9) then URL-safe base64. flag has no effect.
char* EngZlibCompressAndEncodeToBase64Data(const void* data, unsigned length, char flag);
char* EngZlibEncodeDataToBase64(const void* data, unsigned length);
// The text's characters and its terminating zero (length + 1 bytes).
char* EngZlibEncodeStringToBase64(const char* text);
// The text's characters without the terminating zero.
char* EngZlibGetBase64StringForString(const char* text);
// In place: '+' to '-', '/' to '.', '=' to '_', and back.
void EngZlibMakeBase64UrlSafe(char* text);
void EngZlibMakeBase64Standard(char* text);

// ---- Encrypted web payload ----------------------------------------------------------------------
// Blowfish then zlib, as bytes (the compressed length in *compressedLength). flag has no effect.
char* EngZlibEncryptAndCompressData(const char* key, const void* data, unsigned length, unsigned* compressedLength,
                                    char flag);
// The payload text: the prefix (prefixLength characters, both given or neither) then the encoded data.
char* EngZlibEncryptCompressAndEncodeToBase64Data(const char* key, const void* data, unsigned length, char flag,
                                                  unsigned prefixLength, const char* prefix);
// The inverse (text without prefix): the data bytes and a zero byte; *length receives the data length.
char* EngZlibDecodeDataFromBase64UncompressItAndDecrpytIt(const char* key, const char* text, unsigned* length);

// ---- Base64 coder (standard alphabet, '=' padding) ----------------------------------------------
class EngBase64
{
public:
  // Writes 4 characters per started group of 3 bytes; no terminator, no line breaks.
  void Encode(const char* data, int length, char* output) const;
  // For a length that is a multiple of 4: writes the bytes, stores their count in *outputLength (when
  // given) and returns it. Any other length returns length % 4 and writes nothing. Characters outside
  // the alphabet decode as 0.
  int Decode(const char* text, int length, char* output, int* outputLength = nullptr) const;
  // 4 x (length / 3), plus 4 when length is not a multiple of 3.
  static int GetEncodedSize(int length);
  // length x 3 / 4: enough room for Decode.
  static int GetDecodedSize(int length);
  // (3 - length % 3) % 3.
  static int GetPaddingCount(int length);
};
// A coder; the caller deletes it.
EngBase64* EngBase64Create();

// ---- LZ4 blocks ---------------------------------------------------------------------------------
constexpr unsigned QZ_HEADER_SIZE = 8;
// Larger than any texture the game exchanges (1024 x 1024 x 4 bytes) with room to spare.
constexpr unsigned QZ_MAX_DECOMPRESSED_SIZE = 16u * 1024u * 1024u;
char* QZCompressData(const void* data, unsigned length, unsigned* compressedLength);
char* QZDecompressData(const void* data, unsigned compressedLength, unsigned* length);
