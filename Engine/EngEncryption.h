// EngEncryption.h - encrypted record files, Blowfish buffers and digests.
//
// Encrypted file (and the block EngEncryptionEncrypt returns), for a record of N bytes:
//   offset 0, 16 bytes: initial counter block (random, from the system's random source)
//   offset 16, N bytes: the record under AES-128 in counter mode; the counter is the whole 16-byte block
//                       taken as a little-endian integer (byte 0 least significant), plus one per block.
// No magic, length or tag: the reader knows N, refuses any other file size, and the loader checks the
// record's own version and ranges. The key is the pass phrase handed to EngEncryptionInit (at most 16
// characters, zero-padded); it keeps files from casual reading and protects nothing more.
//
// Blowfish buffers: ECB over 8-byte blocks from the start of the buffer, in place, halves big-endian;
// the last size % 8 bytes stay in clear. Key: every character of the key text (8 or more).
#pragma once

#include "EngFile.h"
#include "EngTypes.h"

class EngFile;

// ---- Record encryption (AES-128 CTR) ------------------------------------------------------------
// Sets the key from a pass phrase of 1 to 16 characters ("Invalid password" otherwise). A later call
// replaces the key.
char EngEncryptionInit(const char* passPhrase);
// A new block (EngMalloc; free with EngFree) of length + 16 bytes in the file layout; null on failure.
void* EngEncryptionEncrypt(const void* data, unsigned length);
// block holds the counter block and length cipher bytes (length + 16 bytes). On success its first
// length bytes hold the record and the byte after them is zero.
char EngEncryptionDecrypt(void* block, unsigned length);
// Encrypts and writes a new file of length + 16 bytes (saved whole: a temporary file renamed over the
// old one) with mode (an ENG_FILE_MODE_* of EngFile.h).
char EngEncryptionEncryptAndWriteToFile(const char* path, const void* data, int length,
                                        unsigned mode = ENG_FILE_MODE_SHARED);
// Encrypts and writes length + 16 bytes at the open file's position.
char EngEncryptionEncryptAndWriteToOpenFile(EngFile* file, const void* data, int length);
// Reads a whole encrypted file of a length-byte record into buffer. The file must be exactly
// length + 16 bytes ("Bad size in file <%s>"); buffer is written only on success.
char EngEncryptionReadFromFileAndDecrypt(const char* path, void* buffer, unsigned length);
// Reads the next length + 16 bytes of the open file and decrypts them into buffer.
char EngEncryptionReadFromOpenFileAndDecrypt(EngFile* file, void* buffer, unsigned length);
// True when the file's size is length + 16.
char EngEncryptionIsFileSizeOk(const char* path, int length);
char EngEncryptionIsOpenFileSizeOk(EngFile* file, int length);

// ---- Blowfish (in place) ------------------------------------------------------------------------
// False with "Invalid data (must be at least 8 bytes long)." or "Invalid key." (fewer than 8 characters),
// the buffer untouched.
char EngEncryptionEncryptDataUsingBlowfishEncryption(const char* key, void* buffer, unsigned size);
char EngEncryptionDecryptDataUsingBlowfishEncryption(const char* key, void* buffer, unsigned size);

// ---- Digests ------------------------------------------------------------------------------------
constexpr unsigned ENG_SHA256_SIZE = 32;
constexpr unsigned ENG_MD5_SIZE = 16;
// The digest of size bytes into out (32 or 16 bytes). False only for a null out or null data with size.
char EngEncryptionSha256(const void* data, unsigned size, EngUInt8 out[ENG_SHA256_SIZE]);
char EngEncryptionMd5(const void* data, unsigned size, EngUInt8 out[ENG_MD5_SIZE]);
