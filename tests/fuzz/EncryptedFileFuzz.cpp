// EncryptedFileFuzz.cpp - libFuzzer target for the encrypted-file reader: any file, read as a record
// of any length, is refused or decrypts into the caller's buffer without touching a byte past it; the
// block decryptor likewise takes any bytes.
#include "EngEncryption.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
void Check(bool condition)
{
  if (!condition)
    __builtin_trap();
}

const std::string& Folder()
{
  static const std::string folder = []
  {
    // Under TMPDIR when set (run_fuzz.sh keeps it in memory).
    const char* tmp = getenv("TMPDIR");
    std::string made = std::string(tmp && *tmp ? tmp : "/tmp") + "/zorvik-cryptfuzz-XXXXXX";
    Check(mkdtemp(made.data()) != nullptr);
    const char* name = made.c_str();
    Check(EngEncryptionInit("fuzz phrase") != 0);
    return std::string(name);
  }();
  return folder;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string path = Folder() + "/input.dat";
  FILE* f = fopen(path.c_str(), "wb");
  Check(f && fwrite(data, 1, size, f) == size && fclose(f) == 0);

  // The length the caller expects: the file's own, a little less and a little more.
  for (long length : {long(size), long(size) - 17, long(size) - 16, long(size) + 8, 1L})
  {
    if (length <= 0)
      continue;
    std::vector<uint8_t> buffer(static_cast<size_t>(length));
    EngEncryptionIsFileSizeOk(path.c_str(), int(length));
    EngEncryptionReadFromFileAndDecrypt(path.c_str(), buffer.data(), unsigned(length));
  }
  // A block holds its 16-byte counter block before the cipher bytes.
  std::vector<uint8_t> block(data, data + size);
  if (block.size() > 16)
    EngEncryptionDecrypt(block.data(), unsigned(block.size() - 16));
  block.assign(data, data + size);
  if (!block.empty())
    EngEncryptionDecryptDataUsingBlowfishEncryption("fuzz key", block.data(), unsigned(block.size()));
  return 0;
}
