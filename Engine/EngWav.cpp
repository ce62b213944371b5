// EngWav.cpp - the RIFF WAVE reader.
#include "EngWav.h"

#include <cstring>

namespace
{
EngUInt16 Le16(const EngUInt8* p) { return EngUInt16(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift, so a top byte of 0x80 or more does not run into the sign
// bit of an int. Reading byte by byte also works at odd addresses and on either byte order.
EngUInt32 Le32(const EngUInt8* p)
{
  return EngUInt32(p[0]) | (EngUInt32(p[1]) << 8) | (EngUInt32(p[2]) << 16) | (EngUInt32(p[3]) << 24);
}
bool IsId(const EngUInt8* p, const char (&id)[5]) { return std::memcmp(p, id, 4) == 0; }

constexpr size_t kRiffHeader = 12;   // "RIFF", size, "WAVE"
constexpr size_t kChunkHeader = 8;   // id, size
constexpr EngUInt32 kMinFormatSize = 16;
constexpr EngUInt32 kFullFormatSize = 18;
}  // namespace

_EngWavResult EngWavParse(const void* bytes, size_t size, bool needData, EngWavInfo* out)
{
  // Cleared first, so every early return leaves a null data pointer and zero sizes. out itself
  // must not be null.
  std::memset(out, 0, sizeof *out);
  const EngUInt8* file = static_cast<const EngUInt8*>(bytes);
  if (!file || size < kRiffHeader || !IsId(file, "RIFF") || !IsId(file + 8, "WAVE"))
    return ENG_WAV_NOT_RIFF;
  // Sizes are compared as "what is left", so a huge value never wraps an addition.
  size_t end = size;
  // The RIFF size counts the bytes after its own field, hence the 8: a value of 36 puts the end at
  // 44.
  EngUInt32 riffSize = Le32(file + 4);
  if (riffSize < size - 8)
    end = 8 + size_t(riffSize);
  // A RIFF size below 4 would put the end before pos, and the unsigned end - pos in the loop would
  // wrap to a huge number.
  if (end < kRiffHeader)
    end = kRiffHeader;

  bool haveFormat = false, haveData = false;
  size_t pos = kRiffHeader;
  // Stops as soon as both chunks are found, so whatever follows them is not checked. Of repeated
  // chunks the first one counts.
  while (end - pos >= kChunkHeader && !(haveFormat && haveData))
  {
    const EngUInt8* chunk = file + pos;
    EngUInt32 chunkSize = Le32(chunk + 4);
    size_t body = pos + kChunkHeader;
    if (chunkSize > end - body)
      return IsId(chunk, "data") ? ENG_WAV_DATA_TRUNCATED : ENG_WAV_BAD_CHUNK;
    if (IsId(chunk, "fmt ") && !haveFormat)
    {
      if (chunkSize < kMinFormatSize)
        return ENG_WAV_BAD_FORMAT_CHUNK;
      const EngUInt8* f = file + body;
      _EngWaveFormat& w = out->format;
      w.formatTag = Le16(f);
      w.channels = Le16(f + 2);
      w.samplesPerSec = Le32(f + 4);
      w.avgBytesPerSec = Le32(f + 8);
      w.blockAlign = Le16(f + 12);
      w.bitsPerSample = Le16(f + 14);
      // The two bytes are read only when the chunk is long enough to hold them; its end was
      // checked against the file above.
      w.extraSize = chunkSize >= kFullFormatSize ? Le16(f + 16) : 0;
      haveFormat = true;
    }
    else if (IsId(chunk, "data") && !haveData)
    {
      // Points into the caller's buffer, which must stay alive as long as the data is used.
      out->data = file + body;
      out->dataSize = chunkSize;
      haveData = true;
    }
    // Chunks are padded to an even size; a missing pad at the very end is harmless.
    size_t next = size_t(chunkSize) + (chunkSize & 1);
    // A chunk of 5 bytes takes 6. Leaving here when nothing remains keeps pos below end for the
    // loop's subtraction.
    if (next >= end - body)
      break;
    pos = body + next;
  }
  if (!haveFormat)
    return ENG_WAV_NO_FORMAT;
  if (needData && !haveData)
    return ENG_WAV_NO_DATA;
  return ENG_WAV_OK;
}

const char* EngWavResultText(_EngWavResult result)
{
  switch (result)
  {
  case ENG_WAV_OK: return "OK";
  case ENG_WAV_NOT_RIFF: return "not a RIFF WAVE file";
  case ENG_WAV_NO_FORMAT: return "no format chunk";
  case ENG_WAV_BAD_FORMAT_CHUNK: return "format chunk too short";
  case ENG_WAV_NO_DATA: return "no data chunk";
  case ENG_WAV_DATA_TRUNCATED: return "data chunk runs past the end of the file";
  case ENG_WAV_BAD_CHUNK: return "a chunk runs past the end of the file";
  }
  // Reached only by a value outside the enumeration.
  return "?";
}
