// GameFuzzSupport.h - what the fuzz targets of the game's own files share: a private user-data folder
// (a fresh temporary folder, which the stand-ins of the folder functions answer), writing the input
// where the reader looks, the encryption set up, and a check that stops the run as a crash would.
#pragma once

#include "EngEncryption.h"
#include "FuzzCheck.h"
#include "EngFile.h"
#include "EngMemory.h"
#include "EngPrefFolder.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>


// Once per process: a fresh user-data folder, the encryption ready. Returns the main folder.
inline const std::string& FuzzGameHome()
{
  static const std::string home = [] {
    // Under TMPDIR when set (run_fuzz.sh points it into the build folder).
    const char* tmp = getenv("TMPDIR");
    static std::string made = std::string(tmp && *tmp ? tmp : "/tmp") + "/zorvik-fuzz-XXXXXX";
    FuzzCheck(mkdtemp(made.data()) != nullptr);
    const char* folder = made.c_str();
    atexit([] { std::filesystem::remove_all(made); });
    PrefFolderSetFolderName(folder);
    FuzzCheck(EngEncryptionInit("fuzz phrase") != 0);
    return std::string(folder);
  }();
  return home;
}

// Writes bytes to path whole (replacing it), or removes it when bytes is null. A plain write: the
// atomic helper's syncs would slow every run down to the disk's pace.
inline void FuzzPutFile(const std::string& path, const uint8_t* bytes, size_t size)
{
  unlink(path.c_str());
  if (!bytes)
    return;
  FILE* file = fopen(path.c_str(), "wb");
  FuzzCheck(file != nullptr);
  FuzzCheck(fwrite(bytes, 1, size, file) == size || size == 0);
  FuzzCheck(fclose(file) == 0);
}

// Writes bytes over the file at path in place: the same file is kept (created when missing), so its
// pages are reused rather than allocated again for every input, which is what sets the pace for
// records of hundreds of kilobytes. A plain write, like FuzzPutFile.
inline void FuzzOverwriteFile(const std::string& path, const uint8_t* bytes, size_t size)
{
  FILE* file = fopen(path.c_str(), "r+b");
  if (!file)
    file = fopen(path.c_str(), "wb");
  FuzzCheck(file != nullptr);
  FuzzCheck(fwrite(bytes, 1, size, file) == size || size == 0);
  FuzzCheck(fflush(file) == 0 && ftruncate(fileno(file), off_t(size)) == 0);
  FuzzCheck(fclose(file) == 0);
}

// Whether this input also takes the slow road: the whole round trip through the files on disk, saved
// and read back. Most inputs are checked on the reader's own content in memory; one in oneIn, chosen by
// the input's bytes (so a crash reproduces), goes the way the game goes from the disk.
inline bool FuzzFullRoundTrip(const uint8_t* data, size_t size, uint32_t oneIn)
{
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < size; ++i)
    hash = (hash ^ data[i]) * 16777619u;
  return (hash >> 7) % oneIn == 0;
}

// A string terminated inside its array.
template <size_t N>
bool FuzzTerminated(const char (&text)[N])
{
  return memchr(text, 0, N) != nullptr;
}

// Seeds: run a target with ZORVIK_FUZZ_WRITE_SEEDS=<folder> and its LLVMFuzzerInitialize writes its
// seed inputs there with the game's own writers, then the program ends. The seeds in seeds/<target>/
// were made so; a change of a format writes them again.
inline const char* FuzzSeedFolder() { return getenv("ZORVIK_FUZZ_WRITE_SEEDS"); }

// Writes one seed as it is, or after a chooser byte (for targets whose first byte picks the reader).
inline void FuzzWriteSeed(const char* name, const std::string& bytes)
{
  const std::string path = std::string(FuzzSeedFolder()) + "/" + name;
  FuzzCheck(EngFileSaveAtomically(path.c_str(), bytes.data(), unsigned(bytes.size())) != 0);
}
inline void FuzzWriteSeed(const char* name, uint8_t chooser, const std::string& bytes)
{
  FuzzWriteSeed(name, std::string(1, char(chooser)) + bytes);
}

// The whole file at path as bytes (empty when it cannot be read).
inline std::string FuzzFileBytes(const std::string& path)
{
  unsigned size = 0;
  void* data = EngFileReadFileContentsToMemory(path.c_str(), 0, 0, &size);
  if (!data)
    return std::string();
  std::string bytes(static_cast<const char*>(data), size);
  EngFree(data, 0, "FuzzFileBytes");
  return bytes;
}

// The record files of leagues, tournaments and older profiles: the plain content of a record of
// recordSize bytes that starts with its version, with the input's patches (below) laid over it. One
// buffer, kept from input to input.
inline std::vector<uint8_t>& FuzzPatchedRecord(const uint8_t* data, size_t size, size_t recordSize, float version);

// The slow road's file: the plain record encrypted with the game's key and written whole at path.
inline void FuzzWriteEncrypted(const std::string& path, const std::vector<uint8_t>& record)
{
  FuzzCheck(!path.empty());
  EngFileDeleteIfExists(path.c_str(), 0);
  FuzzCheck(EngEncryptionEncryptAndWriteToFile(path.c_str(), record.data(), int(record.size())) != 0);
}

// Records larger than an input: the input is a list of patches laid over a plain record, each a 4-byte
// offset (taken modulo the record's size), a 2-byte length and that many bytes (cut at the input's and
// the record's end). FuzzPatchesOf writes a record's non-zero runs as such a list (the seeds).

inline void FuzzApplyPatches(const uint8_t* data, size_t size, std::vector<uint8_t>& record)
{
  size_t at = 0;
  while (at + 6 <= size && !record.empty())
  {
    uint32_t offset;
    uint16_t length;
    memcpy(&offset, data + at, 4);
    memcpy(&length, data + at + 4, 2);
    at += 6;
    offset %= uint32_t(record.size());
    const size_t n = std::min({size_t(length), size - at, record.size() - offset});
    memcpy(record.data() + offset, data + at, n);
    at += n;
  }
}

inline std::string FuzzPatchesOf(const std::vector<uint8_t>& record)
{
  std::string out;
  size_t i = 0;
  while (i < record.size())
  {
    if (record[i] == 0)
    {
      ++i;
      continue;
    }
    size_t end = i;
    // A run goes on over short gaps of zeros, up to the largest length a patch holds.
    while (end < record.size() && end - i < 0xFFF0)
    {
      size_t zeros = 0;
      while (end + zeros < record.size() && record[end + zeros] == 0 && zeros < 8)
        ++zeros;
      if (zeros == 8 || end + zeros == record.size())
        break;
      end += zeros + 1;
    }
    const uint32_t offset = uint32_t(i);
    const uint16_t length = uint16_t(end - i);
    out.append(reinterpret_cast<const char*>(&offset), 4);
    out.append(reinterpret_cast<const char*>(&length), 2);
    out.append(reinterpret_cast<const char*>(record.data() + i), length);
    i = end;
  }
  return out;
}

inline std::vector<uint8_t>& FuzzPatchedRecord(const uint8_t* data, size_t size, size_t recordSize, float version)
{
  static std::vector<uint8_t> record;
  record.assign(recordSize, 0);
  memcpy(record.data(), &version, sizeof version);
  FuzzApplyPatches(data, size, record);
  return record;
}

// A seed of a record-file target: the encrypted file at path (a record of recordSize bytes) as patches
// over the zeros the target starts from.
inline void FuzzWriteRecordSeed(const char* name, const char* path, size_t recordSize)
{
  std::vector<uint8_t> plain(recordSize);
  FuzzCheck(EngEncryptionReadFromFileAndDecrypt(path, plain.data(), unsigned(recordSize)) != 0);
  FuzzWriteSeed(name, FuzzPatchesOf(plain));
}
