// EngEncryption.cpp - encrypted record files (AES-128 CTR through libtomcrypt) and digests.
//
//   1. Key and counter block
//   2. Encrypt and decrypt a block
//   3. Files
//   4. Digests
// Blowfish is in EngBlowfish.cpp.
#include "EngEncryption.h"

#include "EngDebug.h"
#include "EngFile.h"
#include "EngMemory.h"

#include <tomcrypt.h>

#include <cerrno>
#include <cstring>
#include <sys/random.h>

// ================================================================================================
// 1. Key and counter block
// ================================================================================================
namespace
{
// Encrypts records with AES-128 in counter mode, reads them back, and computes SHA-256 and MD5
// digests. EngEncryptionInit has to succeed first: it sets the key and cipher index that
// encryption and decryption share, and the flag both check. Writers encrypt into a new block,
// write it and free it; readers decrypt in a scratch block and copy the record out. The shared
// values have no lock, so the key must not be replaced while another thread is encrypting or
// decrypting. The digests need no set-up.
constexpr unsigned kIvSize = 16;

unsigned char g_key[16];
char g_setup = 0;
// AES's index in libtomcrypt's cipher table, which ctr_start takes; -1 until it has been found.
int g_aes = -1;

// The initial counter block comes from the system's random source: a counter reused under the one
// fixed key would repeat the keystream across files.
bool MakeCounterBlock(unsigned char* iv)
{
  size_t got = 0;
  while (got < kIvSize)
  {
    // getrandom may be interrupted by a signal or give fewer bytes than asked for, so the loop
    // carries on from what it already has.
    ssize_t n = getrandom(iv + got, kIvSize - got, 0);
    if (n < 0)
    {
      if (errno == EINTR)
        continue;
      return false;
    }
    got += size_t(n);
  }
  return true;
}
}  // namespace

char EngEncryptionInit(const char* passPhrase)
{
  size_t length = passPhrase ? strlen(passPhrase) : 0;
  if (length == 0 || length > sizeof(g_key))
  {
    DebugError(ENG_FN, "Invalid password");
    return 0;
  }
  // Cleared first, or a shorter phrase would keep the tail of the previous key: 4 characters after
  // 10 would leave 6 old bytes behind.
  memset(g_key, 0, sizeof(g_key));
  memcpy(g_key, passPhrase, length);
  // register_cipher returns the existing index for a cipher it already knows, so calling
  // EngEncryptionInit again is allowed.
  if (register_cipher(&aes_desc) == -1 || (g_aes = find_cipher("aes")) == -1)
  {
    DebugError(ENG_FN, "Error registering cipher.");
    return 0;
  }
  g_setup = 1;
  return 1;
}

// ================================================================================================
// 2. Encrypt and decrypt a block
// ================================================================================================
void* EngEncryptionEncrypt(const void* data, unsigned length)
{
  if (!g_setup)
  {
    DebugError(ENG_FN, "Encryption not setup");
    return nullptr;
  }
  // The upper limit keeps length + 16 within 32 bits: 0xFFFFFFF0 + 16 would wrap to 0 and allocate
  // far too little.
  if (!data || length == 0 || length > 0xFFFFFFFFu - kIvSize)
  {
    DebugError(ENG_FN, "Invalid data");
    return nullptr;
  }
  unsigned char* block = static_cast<unsigned char*>(EngMalloc(length + kIvSize, ENG_FN, 0));
  if (!block)
  {
    DebugErrorCode(ENG_FN, OMEM);
    return nullptr;
  }
  if (!MakeCounterBlock(block))
  {
    DebugError(ENG_FN, "No random data for the counter block");
    EngFree(block, 0, ENG_FN);
    return nullptr;
  }
  symmetric_CTR ctr;
  // ctr_start copies the counter block, so the first 16 bytes of block keep the initial value the
  // reader needs while ctr counts on. The 0 asks for the cipher's default number of rounds.
  int err = ctr_start(g_aes, block, g_key, sizeof(g_key), 0, CTR_COUNTER_LITTLE_ENDIAN, &ctr);
  if (err != CRYPT_OK)
  {
    DebugError(ENG_FN, "ctr_start error: %s", error_to_string(err));
    EngFree(block, 0, ENG_FN);
    return nullptr;
  }
  err = ctr_encrypt(static_cast<const unsigned char*>(data), block + kIvSize, length, &ctr);
  if (err != CRYPT_OK)
    DebugError(ENG_FN, "ctr_encrypt error: %s", error_to_string(err));
  // Called even after a failed ctr_encrypt, to release the cipher's state; the first error is the
  // one kept.
  int doneErr = ctr_done(&ctr);
  if (err == CRYPT_OK && doneErr != CRYPT_OK)
  {
    DebugError(ENG_FN, "ctr_done error: %s", error_to_string(doneErr));
    err = doneErr;
  }
  if (err != CRYPT_OK)
  {
    EngFree(block, 0, ENG_FN);
    return nullptr;
  }
  return block;
}

// Returning 1 means only that the cipher ran: another key would also give 1 with different bytes,
// so the caller has to check the record's contents.
char EngEncryptionDecrypt(void* block, unsigned length)
{
  if (!g_setup)
  {
    DebugError(ENG_FN, "Encryption not setup");
    return 0;
  }
  if (!block || length == 0)
  {
    DebugError(ENG_FN, "Invalid data");
    return 0;
  }
  unsigned char* bytes = static_cast<unsigned char*>(block);
  unsigned char iv[kIvSize];
  memcpy(iv, bytes, kIvSize);
  symmetric_CTR ctr;
  int err = ctr_start(g_aes, iv, g_key, sizeof(g_key), 0, CTR_COUNTER_LITTLE_ENDIAN, &ctr);
  if (err != CRYPT_OK)
  {
    DebugError(ENG_FN, "ctr_start error: %s", error_to_string(err));
    return 0;
  }
  // CTR runs forwards over the cipher text at offset 16 while writing the record at offset 0: each
  // output byte lands 16 bytes before the input byte it comes from, which has already been read.
  err = ctr_decrypt(bytes + kIvSize, bytes, length, &ctr);
  if (err != CRYPT_OK)
    DebugError(ENG_FN, "ctr_decrypt error: %s", error_to_string(err));
  int doneErr = ctr_done(&ctr);
  if (err == CRYPT_OK && doneErr != CRYPT_OK)
  {
    DebugError(ENG_FN, "ctr_done error: %s", error_to_string(doneErr));
    err = doneErr;
  }
  if (err != CRYPT_OK)
    return 0;
  // This lands inside the 16 bytes the record has moved away from: a 100-byte record in a 116-byte
  // block gets its zero at offset 100.
  bytes[length] = 0;
  return 1;
}

// ================================================================================================
// 3. Files
// ================================================================================================
char EngEncryptionEncryptAndWriteToFile(const char* path, const void* data, int length, unsigned mode)
{
  // A negative length must be stopped before the casts below, where -1 would become 4294967295.
  if (!path || !path[0] || length <= 0)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  void* block = EngEncryptionEncrypt(data, unsigned(length));
  if (!block)
    return 0;
  bool ok = EngFileSaveAtomically(path, block, unsigned(length) + kIvSize, mode);
  EngFree(block, 0, ENG_FN);
  return ok;
}

char EngEncryptionEncryptAndWriteToOpenFile(EngFile* file, const void* data, int length)
{
  if (!file || length <= 0)
    return 0;
  // If this fails, nothing is written and the file is not marked as failed, so a caller that is
  // saving must look at the result before FinishSaving.
  void* block = EngEncryptionEncrypt(data, unsigned(length));
  if (!block)
    return 0;
  bool ok = file->Write(block, unsigned(length) + kIvSize);
  EngFree(block, 0, ENG_FN);
  return ok;
}

namespace
{
// Reads length + 16 bytes at the file's position and decrypts them; buffer is written only on success.
bool ReadAndDecrypt(const char* fn, EngFile* file, void* buffer, unsigned length)
{
  if (length > 0xFFFFFFFFu - kIvSize - 1)
    return false;
  unsigned char* block = static_cast<unsigned char*>(EngMalloc(length + kIvSize + 1, fn, 0));
  if (!block)
  {
    DebugErrorCode(fn, OMEM);
    return false;
  }
  // Read fails on a short count, so a partly filled block is never decrypted. The file's position
  // may have moved even when this fails.
  bool ok = file->Read(block, length + kIvSize, 1) && EngEncryptionDecrypt(block, length);
  // The ending zero is not copied, so buffer needs room for length bytes only.
  if (ok)
    memcpy(buffer, block, length);
  EngFree(block, 0, fn);
  return ok;
}
}  // namespace

char EngEncryptionReadFromFileAndDecrypt(const char* path, void* buffer, unsigned length)
{
  if (!path || !path[0] || !buffer || length == 0)
    return 0;
  // Added in 64 bits: in 32, a length of 0xFFFFFFF0 would wrap to 0 and match the 0 that
  // EngFileGetFileSize returns on failure. As it stands, a file that cannot be opened is refused
  // here too.
  if ((unsigned long long)EngFileGetFileSize(path, 0) != (unsigned long long)length + kIvSize)
  {
    DebugError("EERFD", "Bad size in file <%s>", path);
    return 0;
  }
  EngFile file;
  if (!file.OpenForReading(path, 0, 1))
    return 0;
  bool ok = ReadAndDecrypt(ENG_FN, &file, buffer, length);
  file.Close();
  return ok;
}

char EngEncryptionReadFromOpenFileAndDecrypt(EngFile* file, void* buffer, unsigned length)
{
  if (!file || !buffer || length == 0)
    return 0;
  return ReadAndDecrypt(ENG_FN, file, buffer, length);
}

char EngEncryptionIsFileSizeOk(const char* path, int length)
{
  EngFile file;
  if (!file.OpenForReading(path, 0, 1))
    return 0;
  // The sign is tested first because -1 widened to 64 bits, plus 16, is 15 and would accept a
  // 15-byte file.
  bool ok = length >= 0 && (unsigned long long)file.GetSize() == (unsigned long long)length + kIvSize;
  file.Close();
  return ok;
}

char EngEncryptionIsOpenFileSizeOk(EngFile* file, int length)
{
  if (!file)
    return 0;
  // GetSize measures the whole file, not what remains, and puts the position back, so a read can
  // follow directly.
  return length >= 0 && (unsigned long long)file->GetSize() == (unsigned long long)length + kIvSize;
}

// ================================================================================================
// 4. Digests
// ================================================================================================
char EngEncryptionSha256(const void* data, unsigned size, EngUInt8 out[ENG_SHA256_SIZE])
{
  // Null data with size 0 is valid and gives the digest of empty input. The array size in the
  // parameter is not enforced by the language, so the caller must provide all 32 bytes.
  if (!out || (!data && size))
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  hash_state md;
  sha256_init(&md);
  if (size)
    sha256_process(&md, static_cast<const unsigned char*>(data), size);
  return sha256_done(&md, out) == CRYPT_OK;
}

char EngEncryptionMd5(const void* data, unsigned size, EngUInt8 out[ENG_MD5_SIZE])
{
  if (!out || (!data && size))
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  hash_state md;
  md5_init(&md);
  // Skipped for empty input, so a null data pointer never reaches md5_process.
  if (size)
    md5_process(&md, static_cast<const unsigned char*>(data), size);
  return md5_done(&md, out) == CRYPT_OK;
}
