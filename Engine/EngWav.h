// EngWav.h - our reader of RIFF WAVE files: the format record and the sample data.
//
// The whole file is parsed from memory. Every chunk is bounded by the bytes actually there: a chunk
// whose size runs past the end of the file is refused, never read past. A RIFF size larger than the
// file (left so by streaming writers) is bounded by the file; chunks past a smaller RIFF size are not
// looked at. Chunks may come in any order; unknown chunks are skipped (with their pad byte).
#pragma once

#include "EngTypes.h"

#include <cstddef>

// The format record as the "fmt " chunk starts (18 bytes; a 16-byte chunk leaves extraSize 0).
struct _EngWaveFormat
{
  EngUInt16 formatTag;  // 1 = PCM
  EngUInt16 channels;
  EngUInt32 samplesPerSec;
  EngUInt32 avgBytesPerSec;
  EngUInt16 blockAlign;  // bytes of one sample frame (all channels)
  EngUInt16 bitsPerSample;
  EngUInt16 extraSize;
};

constexpr EngUInt16 ENG_WAVE_FORMAT_PCM = 1;

enum _EngWavResult
{
  ENG_WAV_OK = 0,
  ENG_WAV_NOT_RIFF,          // no "RIFF" ... "WAVE" header
  ENG_WAV_NO_FORMAT,         // no "fmt " chunk
  ENG_WAV_BAD_FORMAT_CHUNK,  // a "fmt " chunk shorter than 16 bytes
  ENG_WAV_NO_DATA,           // no "data" chunk
  ENG_WAV_DATA_TRUNCATED,    // the "data" chunk claims more bytes than the file holds
  ENG_WAV_BAD_CHUNK,         // another chunk claims more bytes than the file holds
};

struct EngWavInfo
{
  _EngWaveFormat format;
  const EngUInt8* data;  // points into the parsed bytes; null without a data chunk
  EngUInt32 dataSize;
};

// Parses a file held in memory. With needData false a file without a data chunk is fine (only its
// format is wanted). out is filled as far as the file went.
_EngWavResult EngWavParse(const void* bytes, size_t size, bool needData, EngWavInfo* out);
// A short English description of a result, for log lines.
const char* EngWavResultText(_EngWavResult result);
