// EngImageDecode.cpp - picture bytes to RGBA through stb_image, sizes checked first (see the header).
#include "EngImageDecode.h"

#include <climits>
#include <stb_image.h>

namespace
{
// The decoder's own reason, which it does not always give.
const char* DecoderReason()
{
  const char* reason = stbi_failure_reason();
  return reason && reason[0] ? reason : "damaged picture";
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
