// EngTextureGLPixels.cpp - pixel work on a texture's image in memory: opening it, single pixels,
// filling from a caller's buffer, alpha from brightness, transforms, copies between textures, and the
// 16-bit pixel formats. None of it touches GL: closing the image marks the GL copy stale.
//
// Index
//   1. Opening the image
//   2. Single pixels and whole buffers
//   3. Alpha from brightness
//   4. Transforms
//   5. Copying part of another texture
//   6. 16-bit pixels
#include "EngTextureGL.h"

#include "EngDebug.h"
#include "EngUtilsGL.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The two 32-bit formats lay out colour identically and differ only in whether the fourth byte
// means alpha, which is why much of the code below treats them as one case.
bool Is32Bit(int format) { return format == ENG_FMT_A8R8G8B8 || format == ENG_FMT_X8R8G8B8; }

// Byte offsets of one 32-bit pixel as it lies in memory.
enum
{
  // These offsets also index the four-channel scratch arrays of the 16-bit paths, so unpacked
  // pixels keep the order blue, green, red, alpha.
  B = 0,
  G = 1,
  R = 2,
  A = 3,
};

// The fraction is cut off, not rounded, so 127.5 becomes 127. Values of 255 and above or 0 and
// below are caught before the cast, which would be undefined outside the byte range.
unsigned char ClampByte(float value) { return value >= 255.0f ? 255 : value <= 0.0f ? 0 : (unsigned char)value; }

// Largest coordinate or size of a copy's rectangles (textures are at most ENG_TEXTURE_MAX_SIDE).
constexpr float kMaxCopyCoordinate = 1.0e6f;

// Log budgets of the whole run.
int g_formatLines = 0;          // "Format %d not supported" of single-pixel access
bool g_reversedWarned = false;  // "Check call, prob. bits need to be reversed."
int g_copyLines = 0;            // every message of the copy

// Asking spends one of the 16 messages that the copies share for the whole run. Call it last in a
// condition, once the message is known to be due, or the budget drains without any output.
bool CopyBudget()
{
  if (g_copyLines >= 16)
    return false;
  ++g_copyLines;
  return true;
}

// Checks a record and a pixel of it for single-pixel access; the pixel's first byte, or null.
unsigned char* PixelOf(const char* fn, const _EngTextureGetPixelDataInfo* info, int x, int y)
{
  // A record whose data is null was refused by PrepareToGetPixelData or has already been released,
  // so it is turned away without a message.
  if (!info || !info->data)
    return nullptr;
  if (!Is32Bit(info->format))
  {
    // Per-pixel access can hit the same problem thousands of times in one loop, so only the first
    // ten reports are logged. The pixel is refused whether or not a line is written.
    if (g_formatLines < 10)
    {
      ++g_formatLines;
      DebugError(fn, "Format %d not supported", info->format);
    }
    return nullptr;
  }
  // The caller's coordinates are checked: a pixel outside the image is refused, never read or written.
  if (x < 0 || y < 0 || x >= info->width || y >= info->height)
  {
    DebugError(fn, "Pixel (%d, %d) outside %dx%d", x, y, info->width, info->height);
    return nullptr;
  }
  // Rows are stepped by pitch and columns by four bytes: with a pitch of 256, pixel (3, 2) starts
  // at 2 x 256 + 3 x 4 = 524. The casts make the products size_t rather than int.
  return info->data + size_t(y) * info->pitch + size_t(x) * 4;
}
}  // namespace

// =====================================================================================================
// 1. Opening the image
// =====================================================================================================
bool EngTextureGL::LockSurface(_EngLockedRect* out)
{
  // HasImage is also true for an image whose pixels were let go but can be had again, so passing
  // this test does not yet mean that there are bytes to point at.
  if (!HasImage() || !out)
    return false;
  // One lock at a time, as a surface can be locked only once.
  if (locked)
    return EngUtilsGL_ErrorCheck(ENG_FN, "LockRect", ENG_GL_ERR_INVALIDCALL);
  // The pixels must be back in memory, and staying there, before their address is handed out
  // below. The lock flag is set only after this succeeds, so a failed call needs no UnlockSurface.
  if (!KeepImage())
    return false;
  locked = 1;
  out->pitch = pitch;
  out->bits = pixels.data();
  return true;
}

// Closing an image that is not open does nothing. Any real close marks the GL copy stale, even if
// the caller only read, because the lock does not record whether bytes were changed.
void EngTextureGL::UnlockSurface()
{
  if (!created || !locked)
    return;
  // Both flags are set before GetGLTexture is called below, so that it finds the image closed and
  // the memory newer than the GL copy.
  locked = 0;
  glStale = 1;
  // Drawing objects keep the GL name they were given and bind it without asking again, so a GL copy
  // that exists is brought up to date at once.
  if (glTexture)
    GetGLTexture();
}

// On success the image stays locked until ReleasePixelData is called on this same texture with the
// same record. Until then a second LockSurface, and whatever here relies on one, is refused.
bool EngTextureGL::PrepareToGetPixelData(_EngTextureGetPixelDataInfo* info, char forReading, char forWriting)
{
  if (!info)
  {
    DebugError(ENG_FN, "Invalid Parameters");
    return false;
  }
  // Cleared before anything can fail, so a refused record is recognised by PixelOf,
  // GetPixelDataBuffer and ReleasePixelData, and releasing it cannot close a lock that someone
  // else holds.
  info->data = nullptr;
  if (!HasImage())
  {
    DebugError(ENG_FN, "Texture not ok");
    return false;
  }
  // Tested before the lock is taken, so this way out has nothing to undo.
  if (!Is32Bit(format))
  {
    DebugError(ENG_FN, "Unsupported format [%d]", format);
    return false;
  }
  _EngLockedRect rect;
  if (!LockSurface(&rect))
    return false;
  // The record carries all that single-pixel access needs, which lets GetPixelData and
  // SetPixelData be static and work without the texture object.
  info->format = format;
  info->pitch = rect.pitch;
  info->data = rect.bits;
  info->width = width;
  info->height = height;
  return true;
}

unsigned char* EngTextureGL::GetPixelDataBuffer(const _EngTextureGetPixelDataInfo* info)
{
  if (!info || !info->data)
  {
    DebugError(ENG_FN, "No gpdi.");
    return nullptr;
  }
  return info->data;
}

void EngTextureGL::ReleasePixelData(_EngTextureGetPixelDataInfo* info)
{
  if (!info || !info->data)
    return;
  // The null data pointer set after this marks the record as released, so a second release returns
  // early. The lock closed is the one of this object, not one looked up from the record.
  UnlockSurface();
  info->data = nullptr;
}

// =====================================================================================================
// 2. Single pixels and whole buffers
// =====================================================================================================
bool EngTextureGL::GetPixelData(const _EngTextureGetPixelDataInfo* info, int x, int y, unsigned char* red,
                                unsigned char* green, unsigned char* blue, unsigned char* alpha)
{
  const unsigned char* p = PixelOf(ENG_FN, info, x, y);
  if (!p)
    return false;
  // Each output pointer may be null when the caller does not want that channel.
  if (red)
    *red = p[R];
  if (green)
    *green = p[G];
  if (blue)
    *blue = p[B];
  // The fourth byte of X8R8G8B8 is filler, so such a pixel reads as opaque whatever that byte
  // holds.
  if (alpha)
    *alpha = info->format == ENG_FMT_A8R8G8B8 ? p[A] : 255;
  return true;
}

bool EngTextureGL::SetPixelData(const _EngTextureGetPixelDataInfo* info, int x, int y, unsigned char red,
                                unsigned char green, unsigned char blue, unsigned char alpha)
{
  unsigned char* p = PixelOf(ENG_FN, info, x, y);
  if (!p)
    return false;
  p[R] = red;
  p[G] = green;
  p[B] = blue;
  // The filler byte of X8R8G8B8 is left as it was; the alpha passed in is dropped.
  if (info->format == ENG_FMT_A8R8G8B8)
    p[A] = alpha;
  return true;
}

bool EngTextureGL::SetTextureFromExternalPixelDataBuffer(const unsigned char* source, char fourBytes)
{
  _EngTextureGetPixelDataInfo info;
  // A null source is refused first, before the image is opened, so there is no lock to release on
  // that path.
  if (!source || !PrepareToGetPixelData(&info, 0, 1))
    return false;
  if (!Is32Bit(info.format))
  {
    ReleasePixelData(&info);
    DebugError(ENG_FN, "Unsupported format %d", info.format);
    return false;
  }
  unsigned char* target = GetPixelDataBuffer(&info);
  if (!target)
  {
    ReleasePixelData(&info);
    return false;
  }
  // The two source layouts differ in channel order as well as size. Four-byte pixels are copied
  // unchanged and so must already be blue, green, red, alpha; three-byte pixels come red first and
  // are reordered.
  if (fourBytes)
  {
    if (!g_reversedWarned)
    {
      g_reversedWarned = true;
      DebugWarningFn(ENG_FN, "Check call, prob. bits need to be reversed.");
    }
    // The source has no padding: its rows follow each other at width x 4 bytes, while the target
    // rows are placed by the pitch.
    for (int y = 0; y < height; ++y)
      memcpy(target + size_t(y) * info.pitch, source + size_t(y) * width * 4, size_t(width) * 4);
  }
  else
  {
    for (int y = 0; y < height; ++y)
    {
      const unsigned char* s = source + size_t(y) * width * 3;
      unsigned char* d = target + size_t(y) * info.pitch;
      for (int x = 0; x < width; ++x, s += 3, d += 4)
      {
        // Source bytes 10, 20, 30 (red, green, blue) are stored as 30, 20, 10, 255, which makes
        // the pixel opaque.
        d[B] = s[2];
        d[G] = s[1];
        d[R] = s[0];
        d[A] = 255;
      }
    }
  }
  // Releasing closes the lock, which marks the GL copy stale and refreshes it if one exists.
  ReleasePixelData(&info);
  return true;
}

// =====================================================================================================
// 3. Alpha from brightness
// =====================================================================================================
bool EngTextureGL::SetupAlphaChannel(char alphaType)
{
  if (!owner)
    return false;
  if (!created)
  {
    DebugError(ENG_FN, "No texture");
    return false;
  }
  if (!hasAlpha)
  {
    DebugError(ENG_FN, "Format does not have alpha channel [%d]", format);
    return false;
  }
  if (format != ENG_FMT_A8R8G8B8 && format != ENG_FMT_A1R5G5B5 && format != ENG_FMT_A4R4G4B4)
  {
    DebugError(ENG_FN, "Texture format not ok [%d]", format);
    return false;
  }
  // The rectangle itself is not used. The lock brings the pixels into memory for
  // FillAlphaFromBrightness, which walks them directly, and the matching unlock gets the new alpha
  // to the GL copy.
  _EngLockedRect rect;
  if (!LockSurface(&rect))
  {
    DebugError(ENG_FN, "Could not lock texture");
    return false;
  }
  FillAlphaFromBrightness(alphaType);
  UnlockSurface();
  return true;
}

void EngTextureGL::AlphaFromBrightness(unsigned char* p, size_t count, char alphaType)
{
  // Works on a bare run of pixels with no texture state, so it serves one row or a larger block
  // alike. Colour bytes are only read.
  for (size_t i = 0; i < count; ++i, p += 4)
    p[A] = EngTexture_GetPixelAlphaFromBrightness(alphaType, p[R], p[G], p[B]);
}

// The pixels must already be in memory, since this neither restores nor locks them. Any format
// other than A8R8G8B8 and A1R5G5B5 is handled as 4-4-4-4, so callers have to check the format
// first.
void EngTextureGL::FillAlphaFromBrightness(char alphaType)
{
  for (int y = 0; y < height; ++y)
  {
    unsigned char* p = pixels.data() + size_t(y) * pitch;
    if (format == ENG_FMT_A8R8G8B8)
    {
      AlphaFromBrightness(p, size_t(width), alphaType);
      continue;
    }
    for (int x = 0; x < width; ++x, p += 2)
    {
      // A 16-bit pixel lies low byte first; here it is joined into one number so that channels
      // crossing the byte border can be shifted out.
      const unsigned v = p[0] | (p[1] << 8);
      if (format == ENG_FMT_A1R5G5B5)
      {
        // Five-bit channels are scaled by 8, so the brightest value, 31, reaches the brightness
        // rule as 248 and not 255.
        const unsigned char a = EngTexture_GetPixelAlphaFromBrightness(
          alphaType, (unsigned char)(((v >> 10) & 31) * 8), (unsigned char)(((v >> 5) & 31) * 8),
          (unsigned char)((v & 31) * 8));
        // Only the top bit of the result is kept: an alpha of 128 or more sets the pixel's alpha
        // bit, a lower one clears it. The other seven bits are red and green and must survive.
        p[1] = (unsigned char)((p[1] & 0x7F) | (a & 0x80));
      }
      else
      {
        // Nibbles are scaled by 16, so the brightest value, 15, reaches the rule as 240.
        const unsigned char a = EngTexture_GetPixelAlphaFromBrightness(
          alphaType, (unsigned char)(((v >> 8) & 15) * 16), (unsigned char)(((v >> 4) & 15) * 16),
          (unsigned char)((v & 15) * 16));
        // The top nibble of the result replaces the alpha nibble: 200 (0xC8) is stored as 0xC. The
        // low nibble of this byte is red and is kept.
        p[1] = (unsigned char)((p[1] & 0x0F) | (a & 0xF0));
      }
    }
  }
}

// =====================================================================================================
// 4. Transforms
// =====================================================================================================
namespace
{
// One channel by one transform; value below 0 leaves it.
unsigned char TransformChannel(int type, unsigned char channel, float value)
{
  // Tested ahead of the transform type, so a caller can change one channel alone by passing a
  // negative value for the others.
  if (value < 0.0f)
    return channel;
  switch (type)
  {
  case ENG_PIXELS_SET:
    return ClampByte(value * 255.0f);
  case ENG_PIXELS_INVERT:
    return value == 1.0f ? (unsigned char)(255 - channel) : channel;
  case ENG_PIXELS_MULTIPLY:
    // Channel 200 with value 1.5 gives 300, which is held at 255.
    return ClampByte(float(channel) * value);
  case ENG_PIXELS_POWER:
    // Channel 128 with value 2 gives (128 / 255) squared x 255 = 64.25, stored as 64. A value of 0
    // turns every channel it is applied to into 255, since anything to the power 0 is 1.
    return ClampByte(std::pow(float(channel) / 255.0f, value) * 255.0f);
  default:
    return channel;
  }
}

// 16-bit pixels for the transforms: unpacked by shifting (no rounding up), packed by keeping top bits.
// Formats 24 / 25 are 1-5-5-5 and 26 / 30 are 4-4-4-4, the top bit or nibble read as alpha.
void Unpack16(int format, unsigned v, unsigned char c[4])
{
  // Scaling by 8 or 16 is undone exactly by the shifts of EngTextureGL_SetBit16FromColParts: 31
  // becomes 248, and 248 >> 3 is 31 again. A channel that the transform leaves alone therefore
  // keeps its stored bits.
  if (format == ENG_FMT_X1R5G5B5 || format == ENG_FMT_A1R5G5B5)
  {
    c[A] = (v & 0x8000) ? 255 : 0;
    c[R] = (unsigned char)(((v >> 10) & 31) * 8);
    c[G] = (unsigned char)(((v >> 5) & 31) * 8);
    c[B] = (unsigned char)((v & 31) * 8);
  }
  else
  {
    c[A] = (unsigned char)(((v >> 12) & 15) * 16);
    c[R] = (unsigned char)(((v >> 8) & 15) * 16);
    c[G] = (unsigned char)(((v >> 4) & 15) * 16);
    c[B] = (unsigned char)((v & 15) * 16);
  }
}
}  // namespace

bool EngTextureGL::TransformPixels(int type, int x, int y, int w, int h, float red, float green, float blue,
                                   float alpha)
{
  if (!HasImage())
  {
    DebugError(ENG_FN, "Texture not ok");
    return false;
  }
  static const int kFormats[] = {ENG_FMT_A8R8G8B8, ENG_FMT_X8R8G8B8, ENG_FMT_X1R5G5B5,
                                 ENG_FMT_A1R5G5B5, ENG_FMT_A4R4G4B4, ENG_FMT_X4R4G4B4};
  // R5G6B5 is not in the list and is refused, since Unpack16 would read it as 4-4-4-4.
  if (std::find(std::begin(kFormats), std::end(kFormats), format) == std::end(kFormats))
  {
    DebugError(ENG_FN, "Unsupported format [%d]", format);
    return false;
  }
  // Only a negative size stands for the full side; 0 is refused by the test below. A full side
  // fits only from coordinate 0, because with x above 0 the width exceeds width - x.
  if (w < 0)
    w = width;
  if (h < 0)
    h = height;
  // Comparing w with width - x avoids the sum x + w, which could overflow for a huge w. At width
  // 64 and x 60, a w of 4 passes and 5 is refused.
  if (x < 0 || w < 1 || w > width - x || y < 0 || h < 1 || h > height - y)
  {
    DebugError(ENG_FN, "Invalid sizes");
    return false;
  }
  _EngLockedRect rect;
  if (!LockSurface(&rect))
    return false;
  // For 32-bit images this protects the filler byte of X8R8G8B8. The 16-bit path below does not
  // consult it and transforms the top bits even in the X formats.
  const bool alphaTouched = format != ENG_FMT_X8R8G8B8;
  for (int row = y; row < y + h; ++row)
  {
    unsigned char* p = rect.bits + size_t(row) * rect.pitch;
    for (int col = x; col < x + w; ++col)
    {
      if (Is32Bit(format))
      {
        unsigned char* c = p + size_t(col) * 4;
        c[R] = TransformChannel(type, c[R], red);
        c[G] = TransformChannel(type, c[G], green);
        c[B] = TransformChannel(type, c[B], blue);
        if (alphaTouched)
          c[A] = TransformChannel(type, c[A], alpha);
        continue;
      }
      unsigned char* q = p + size_t(col) * 2;
      unsigned char c[4];
      // A 16-bit pixel is unpacked, transformed by channel and packed again, because its channels
      // share bytes and cannot be changed in place.
      Unpack16(format, q[0] | (q[1] << 8), c);
      _EngTextureBit16 packed;
      // The format was checked against the list above, and each entry that is not 32-bit is one
      // that this function can pack, so packed is filled in.
      EngTextureGL_SetBit16FromColParts(TransformChannel(type, c[R], red), TransformChannel(type, c[G], green),
                                        TransformChannel(type, c[B], blue), TransformChannel(type, c[A], alpha),
                                        format, &packed);
      q[0] = packed.low;
      q[1] = packed.high;
    }
  }
  UnlockSurface();
  return true;
}

// =====================================================================================================
// 5. Copying part of another texture
// =====================================================================================================
bool EngTextureGL::CopyPartFromAnotherTextureWithColour(EngTexture* from, float fromX, float fromY, float fromW,
                                                        float fromH, float toX, float toY, float toW, float toH,
                                                        char useAlpha, float mulRed, float mulGreen, float mulBlue,
                                                        const _EngTextureCopyPartSettings* settings)
{
  EngTextureGL* src = from ? from->GetBackEnd() : nullptr;
  if (!src)
  {
    DebugError(ENG_FN, "From texture not ok");
    return false;
  }
  // Both images are brought into memory for good before sizes and formats are compared, as the
  // loops below read and write plain memory.
  if (!src->created || !src->KeepImage())
  {
    DebugError(ENG_FN, "From texture not ok (2)");
    return false;
  }
  if (!created || !KeepImage())
  {
    DebugError(ENG_FN, "To texture not ok");
    return false;
  }
  // The two 32-bit formats may be mixed because their bytes line up. 16-bit images must match
  // exactly, since their pixels are moved as raw bytes or repacked in one shared format.
  if (src->format != format && !(Is32Bit(src->format) && Is32Bit(format)))
  {
    DebugError(ENG_FN, "Formats are not the same [%d,%d]", src->format, format);
    return false;
  }
  // A negative size means the full side of the texture it belongs to. This comes before the range
  // tests, which would otherwise refuse it.
  if (fromW < 0)
    fromW = float(src->width);
  if (fromH < 0)
    fromH = float(src->height);
  if (toW < 0)
    toW = float(width);
  if (toH < 0)
    toH = float(height);
  // Rectangles far beyond any texture are refused whole: their corners could not even be turned into
  // pixel numbers.
  auto sane = [](float a, float b) { return std::fabs(a) < kMaxCopyCoordinate && std::fabs(b) < kMaxCopyCoordinate; };
  // The comparisons inside sane are false for a NaN, so such a coordinate or size is refused here
  // as well.
  if (fromW <= 0 || fromH <= 0 || !sane(fromX, fromY) || !sane(fromW, fromH))
  {
    DebugError(ENG_FN, "Invalid from sizes");
    return false;
  }
  if (toW <= 0 || toH <= 0 || !sane(toX, toY) || !sane(toW, toH))
  {
    DebugError(ENG_FN, "Invalid to sizes");
    return false;
  }
  _EngLockedRect in, out;
  if (!src->LockSurface(&in))
    return false;
  // When source and target are the same texture, the lock just taken makes this one fail, so
  // copying within one texture returns false. The source lock has to be given back on this path.
  if (!LockSurface(&out))
  {
    src->UnlockSurface();
    return false;
  }

  // The sign of mulRed alone switches multiplication on; mulGreen and mulBlue are then used as
  // they come.
  const bool multiply = mulRed >= 0.0f;
  const int mode = settings ? settings->blendMode : 0;
  const float mul[3] = {mulBlue, mulGreen, mulRed};  // in memory order B, G, R
  const int sf = src->format;
  // One pixel size serves both images, because the format test above lets through only two 32-bit
  // formats or two equal ones.
  const int bytes = Is32Bit(sf) ? 4 : 2;
  bool ok = true;

  // Rows run while they are below rowStart + toH, and columns stop before int(toX + toW). From
  // position 0, a size of 2.5 therefore covers rows 0, 1 and 2 but columns 0 and 1.
  const int rowStart = int(toY), colStart = int(toX), colEnd = int(toX + toW);
  const int srcRowMin = int(fromY), srcRowMax = int(fromY + fromH);
  const int srcColMin = int(fromX), srcColMax = int(fromX + fromW);
  for (int i = rowStart; ok && float(i) < float(rowStart) + toH; ++i)
  {
    if (i < 0 || i >= height)
      continue;
    // The target row is mapped back to a source row: with toY 10, toH 20, fromY 0 and fromH 10,
    // row 15 gives 5 x 10 / 20 = 2.5, so row 2. A fractional toY can put the first row slightly
    // before the rectangle, which the clamp pulls back.
    const int sr = std::clamp(int((float(i) - toY) * fromH / toH + fromY), srcRowMin, srcRowMax);
    if (sr < 0 || sr >= src->height)
      continue;
    for (int j = colStart; j < colEnd; ++j)
    {
      // Parts outside either image are skipped pixel by pixel, so a rectangle hanging over an edge
      // is cropped and the scale of the rest does not change.
      if (j < 0 || j >= width)
        continue;
      const int sc = std::clamp(int((float(j) - toX) * fromW / toW + fromX), srcColMin, srcColMax);
      if (sc < 0 || sc >= src->width)
        continue;
      const unsigned char* s = in.bits + size_t(sr) * in.pitch + size_t(sc) * bytes;
      unsigned char* d = out.bits + size_t(i) * out.pitch + size_t(j) * bytes;

      if (Is32Bit(sf))
      {
        bool copy = false;
        // Blend modes apply only to an A8R8G8B8 source with useAlpha on. Otherwise mode 0 is a
        // plain copy, and any other mode leaves the pixel alone and reports it within the budget,
        // without making the call return false.
        if (sf == ENG_FMT_A8R8G8B8 && useAlpha)
        {
          if (mode == 0)
          {
            const int sa = s[A];
            if (sa == 0)
              continue;
            // Fully opaque pixels go to the copy step below, which gives the same colours as
            // blending at full weight without the divisions.
            if (sa == 255)
              copy = true;
            else
            {
              for (int k = 0; k < 3; ++k)
              {
                // The multiplier is applied to the source before blending. With target 100, source
                // 200 and alpha 128 the parts are 100 x 127 / 255 = 49 and 200 x 128 / 255 = 100,
                // giving 149. The limit of 255 matters when a multiplier is above 1.
                const int sv = multiply ? int(float(s[k]) * mul[k]) : s[k];
                d[k] = (unsigned char)std::min(255, d[k] * (255 - sa) / 255 + sv * sa / 255);
              }
              // The larger alpha wins, so drawing a faint pixel over a solid one does not make the
              // target more transparent.
              d[A] = std::max(d[A], s[A]);
            }
          }
          else if (mode == 1)
          {
            // The darkest source channel decides how much of the target stays: white source leaves
            // the target colour, black replaces it. Source grey 50 over target 100 gives 100 x 50
            // / 255 + 50 x 205 / 255 = 19 + 40 = 59. Source alpha is not a weight here.
            const int dark = std::min({s[R], s[G], s[B]});
            for (int k = 0; k < 3; ++k)
              d[k] = (unsigned char)std::min(255, d[k] * dark / 255 + s[k] * (255 - dark) / 255);
            d[A] = std::max(d[A], s[A]);
          }
          else if (mode == 2)
          {
            // Colour is replaced and the target keeps its own alpha. As in the other modes above
            // 0, the multipliers are not applied.
            d[R] = s[R];
            d[G] = s[G];
            d[B] = s[B];
          }
          else if (mode == 3)
          {
            // The source colour is scaled by the target's darkest channel. That value must be
            // taken before the loop, which overwrites the very channels it comes from.
            const int dark = std::min({d[R], d[G], d[B]});
            for (int k = 0; k < 3; ++k)
              d[k] = (unsigned char)(s[k] * dark / 255);
          }
          else if (mode == 4)
          {
            // The reverse of mode 3: the target is darkened by the source's darkest channel, so
            // white leaves it unchanged and black turns it black.
            const int dark = std::min({s[R], s[G], s[B]});
            for (int k = 0; k < 3; ++k)
              d[k] = (unsigned char)(d[k] * dark / 255);
          }
        }
        else if (mode != 0)
        {
          if (CopyBudget())
            DebugError(ENG_FN, sf == ENG_FMT_A8R8G8B8 ? "Blend type with non-alpha not implemented yet"
                                                      : "Blend type not implemented for D3DFMT_X8R8G8B8 format.");
        }
        else
          copy = true;
        if (copy)
        {
          if (multiply)
          {
            // Callers pass multipliers of 0..1; a larger product is held at 255.
            for (int k = 0; k < 3; ++k)
              d[k] = ClampByte(float(s[k]) * mul[k]);
            // Multipliers cover the three colours only; the fourth byte is taken over as it is,
            // just as in the plain copy.
            d[A] = s[A];
          }
          else
            memcpy(d, s, 4);
        }
        continue;
      }

      switch (sf)
      {
      case ENG_FMT_R5G6B5:
      case ENG_FMT_X1R5G5B5:
      case ENG_FMT_X4R4G4B4:
        // The multiplier is reported as unsupported and the raw pixel is copied without it. The
        // budget is asked only when there is something to report.
        if (multiply && CopyBudget())
          DebugError(ENG_FN, "Colour multiplication not supported on 16 bit textures (2)");
        d[0] = s[0];
        d[1] = s[1];
        break;
      case ENG_FMT_A1R5G5B5:
      case ENG_FMT_A4R4G4B4:
      {
        if (multiply && CopyBudget())
          DebugError(ENG_FN, "Colour multiplication not supported on 16 bit textures");
        unsigned char sc4[4], dc4[4];
        const _EngTextureBit16 sp = {s[0], s[1]}, dp = {d[0], d[1]};
        EngTextureGL_GetColPartsFromBit16(&sp, sf, &sc4[R], &sc4[G], &sc4[B], &sc4[A]);
        // One-bit alpha unpacks to 0 or 255, so an A1R5G5B5 pixel is either copied whole or left
        // alone when useAlpha is on. Values in between arise only for A4R4G4B4.
        if (!useAlpha || sc4[A] == 255)
        {
          d[0] = s[0];
          d[1] = s[1];
        }
        else if (sc4[A] != 0)
        {
          EngTextureGL_GetColPartsFromBit16(&dp, sf, &dc4[R], &dc4[G], &dc4[B], &dc4[A]);
          _EngTextureBit16 packed;
          EngTextureGL_SetBit16FromColParts(dc4[R], dc4[G], dc4[B], std::max(dc4[A], sc4[A]), sf, &packed);
          d[0] = packed.low;
          d[1] = packed.high;
        }
        break;
      }
      default:
        if (CopyBudget())
          DebugError(ENG_FN, "Unsupported format 0x%x", unsigned(sf));
        // This stops the row loop, while the current row still runs to its end. Control then falls
        // through to the unlocks below, so neither image stays locked.
        ok = false;
        break;
      }
    }
  }
  // Both locks are released whether or not the copy worked. The source is marked stale too,
  // although it was only read.
  src->UnlockSurface();
  UnlockSurface();
  return ok;
}

// =====================================================================================================
// 6. 16-bit pixels
// =====================================================================================================
char EngTextureGL_GetColPartsFromBit16(const _EngTextureBit16* pixel, int format, unsigned char* red,
                                       unsigned char* green, unsigned char* blue, unsigned char* alpha)
{
  // The joined value serves channels that cross the byte border, such as green; the others are
  // taken straight from one byte.
  const unsigned lo = pixel->low, hi = pixel->high, v = lo | (hi << 8);
  unsigned r, g, b, a;
  switch (format)
  {
  case ENG_FMT_R5G6B5:
    a = 255;
    r = hi & 0xF8;
    // Six bits of green scale by 4, so full green reads as 252, while full red and blue read as
    // 248.
    g = ((v >> 5) & 63) * 4;
    // Multiplying the low byte by 8 pushes its three green bits past bit 7, where the mask drops
    // them, leaving blue x 8.
    b = (lo * 8) & 0xFF;
    break;
  case ENG_FMT_X1R5G5B5:
  case ENG_FMT_A1R5G5B5:
    a = (hi & 0x80) ? 255 : 0;
    r = ((v >> 10) & 31) * 8;
    g = ((v >> 5) & 31) * 8;
    b = (v & 31) * 8;
    break;
  case ENG_FMT_A4R4G4B4:
  case ENG_FMT_X4R4G4B4:
  {
    // A nibble n becomes n x 16, plus 15 when not zero, so 0xF reads as 255.
    auto expand = [](unsigned n) { return n * 16 + (n ? 15 : 0); };
    a = expand(hi >> 4);
    r = expand(hi & 15);
    g = expand(lo >> 4);
    b = expand(lo & 15);
    break;
  }
  default:
    // On this path none of the four outputs is written, so a caller has to test the result before
    // using them.
    DebugError(ENG_FN, "Format not supported: %d", format);
    return 0;
  }
  *red = (unsigned char)r;
  *green = (unsigned char)g;
  *blue = (unsigned char)b;
  *alpha = (unsigned char)a;
  return 1;
}

char EngTextureGL_SetBit16FromColParts(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha,
                                       int format, _EngTextureBit16* pixel)
{
  switch (format)
  {
  case ENG_FMT_R5G6B5:
    // Green is split: its top three bits end the high byte and the next three start the low byte.
    // Red 255, green 128, blue 0 gives high 0xF8 | 4 = 0xFC and low 0.
    pixel->high = (unsigned char)((red & 0xF8) | (green >> 5));
    pixel->low = (unsigned char)((((green >> 2) & 7) << 5) | (blue >> 3));
    return 1;
  case ENG_FMT_X1R5G5B5:
  case ENG_FMT_A1R5G5B5:
    // Alpha shrinks to one bit, set from 128 upwards, and is stored for the X format as well.
    // Green gives its top two bits to this byte and its next three to the low one.
    pixel->high = (unsigned char)((alpha & 0x80) | ((red >> 3) << 2) | (green >> 6));
    pixel->low = (unsigned char)((((green >> 3) & 7) << 5) | (blue >> 3));
    return 1;
  case ENG_FMT_A4R4G4B4:
  case ENG_FMT_X4R4G4B4:
    // Keeping the top nibble exactly reverses the expansion in EngTextureGL_GetColPartsFromBit16:
    // nibble 7 reads as 127, and 127 >> 4 is 7 again.
    pixel->high = (unsigned char)((alpha & 0xF0) | (red >> 4));
    pixel->low = (unsigned char)((green & 0xF0) | (blue >> 4));
    return 1;
  default:
    // The pixel is left unwritten here, so its bytes must not be used when 0 is returned.
    DebugError(ENG_FN, "Format not supported: %d", format);
    return 0;
  }
}
