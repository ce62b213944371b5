// EngImageDecode.cpp - picture bytes to RGBA through stb_image, sizes checked first (see the header).
#include "EngImageDecode.h"

#include <climits>
#include <cstring>
#include <stb_image.h>

namespace
{
// The decoder's own reason, which it does not always give.
const char* DecoderReason()
{
  const char* reason = stbi_failure_reason();
  return reason && reason[0] ? reason : "damaged picture";
}

// A PNG's chunks each within the bytes given: the decoder sizes its buffer by a chunk's stated length
// before it reads the chunk, so an 80-byte file naming a 2 GB chunk had it allocate 2 GB.
bool PngChunksFit(const unsigned char* in, unsigned size)
{
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (size < 8 || std::memcmp(in, kSignature, 8) != 0)
    return true;  // not a PNG: the decoder's own checks serve
  for (unsigned at = 8; at + 8 <= size;)
  {
    const unsigned length = unsigned(in[at]) << 24 | unsigned(in[at + 1]) << 16 | unsigned(in[at + 2]) << 8 | in[at + 3];
    if (length > size - at - 8)
      return false;
    if (std::memcmp(in + at + 4, "IEND", 4) == 0)
      return true;
    at += 8 + length + 4;  // length and type, the data, the check sum
  }
  return true;
}
}  // namespace

EngDecodedImage::~EngDecodedImage() { Free(); }

void EngDecodedImage::Free()
{
  stbi_image_free(rgba);
  rgba = nullptr;
  width = height = 0;
}

bool EngDecodedImage::Decode(const void* bytes, unsigned size, int maxSide)
{
  Free();
  reason = "unreadable file";
  const auto* in = static_cast<const unsigned char*>(bytes);
  int w = 0, h = 0, channels = 0;
  if (in && size && size <= unsigned(INT_MAX) && !PngChunksFit(in, size))
  {
    reason = "damaged picture (a part runs past the end of the file)";
    return false;
  }
  if (!in || size == 0 || size > unsigned(INT_MAX) || !stbi_info_from_memory(in, int(size), &w, &h, &channels))
  {
    if (in && size)
      reason = DecoderReason();
    return false;
  }
  if (w <= 0 || h <= 0 || w > maxSide || h > maxSide)
  {
    reason = "image too large";
    return false;
  }
  rgba = stbi_load_from_memory(in, int(size), &w, &h, &channels, 4);
  // The decoder reads the header again: what it decoded must be what was checked.
  if (!rgba || w <= 0 || h <= 0 || w > maxSide || h > maxSide)
  {
    reason = rgba ? "image too large" : DecoderReason();
    Free();
    return false;
  }
  width = w;
  height = h;
  return true;
}
