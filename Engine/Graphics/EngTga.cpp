// EngTga.cpp - the TGA pixel buffer (see EngTga.h).
#include "EngTga.h"

#include "EngDebug.h"
#include "EngFile.h"
#include "EngMain.h"
#include "EngMath.h"
#include "EngMemory.h"
#include "EngTextureGL.h"
#include "EngUtilsGL.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

namespace
{
// A colour channel 0..1 as a byte; values outside are held at the ends rather than wrapped.
unsigned char ChannelByte(float value) { return (unsigned char)EngMathClamp(int(value * 255.0f), 0, 255); }

// Turns the colour into four bytes once, then writes that pixel across each row. There are no
// bounds checks here, so callers must pass a rectangle that lies inside the buffer.
void FillRect(unsigned char* data, int bufferWidth, int x, int y, int w, int h, float red, float green, float blue,
              float alpha)
{
  // Memory order is blue, green, red, alpha. ChannelByte cuts off the fraction, so 0.5 becomes
  // 127.
  const unsigned char pixel[4] = {ChannelByte(blue), ChannelByte(green), ChannelByte(red), ChannelByte(alpha)};
  for (int row = y; row < y + h; ++row)
  {
    // The row is widened to size_t before the multiplication, so the offset is not computed in
    // int. In a buffer 100 pixels wide, x 3 and y 2 start at byte (2 * 100 + 3) * 4 = 812.
    unsigned char* p = data + (size_t(row) * bufferWidth + x) * 4;
    for (int col = 0; col < w; ++col, p += 4)
      memcpy(p, pixel, 4);
  }
}

// The back end of a texture that holds an image; null (logged under fn) otherwise.
EngTextureGL* CreatedBackEnd(const char* fn, EngTexture* texture, const char* invalidText)
{
  EngTextureGL* tex = texture->GetBackEnd();
  if (!tex)
  {
    DebugError(fn, "No tex (gl)");
    return nullptr;
  }
  // The size test also keeps callers from sampling an empty image, where the last column or row
  // would be -1.
  if (!tex->IsCreated() || tex->GetWidth() == 0 || tex->GetHeight() == 0)
  {
    DebugError(fn, "%s", invalidText);
    return nullptr;
  }
  return tex;
}
}  // namespace

void EngTga::Destroy()
{
  // Clearing the pointer and the sizes together lets CreateWithColour accept the object again,
  // since it refuses while data is set.
  EngFree(data, 0, ENG_FN);
  data = nullptr;
  width = height = bits = dataSize = 0;
}

bool EngTga::CreateWithColour(int w, int h, int newBits, float red, float green, float blue, float alpha)
{
  // The sign tests come first, so no negative side reaches the size_t product. The limit is
  // INT_MAX because dataSize is an int: 23170 x 23170 takes 2147395600 bytes and passes, 23171 x
  // 23171 would take 2147580964 and is refused.
  if (w <= 0 || h <= 0 || newBits != 32 || size_t(w) * size_t(h) * 4 > size_t(INT_MAX))
  {
    DebugError(ENG_FN, "Invalid parameters");
    return false;
  }
  if (data)
  {
    DebugError(ENG_FN, "Data already created");
    return false;
  }
  data = static_cast<unsigned char*>(EngMalloc(unsigned(w) * unsigned(h) * 4, "EngTga::CreateWithColour", 0));
  if (!data)
  {
    DebugErrorCode(ENG_FN, OMEM);
    return false;
  }
  // The sizes are set only once the memory exists, so a failed allocation leaves the buffer empty
  // and ready for another attempt.
  width = w;
  height = h;
  bits = 32;
  dataSize = w * h * 4;
  // One negative channel is enough to skip the fill. Create relies on this by passing -1 for all
  // four.
  if (red >= 0 && green >= 0 && blue >= 0 && alpha >= 0)
    FillRect(data, width, 0, 0, width, height, red, green, blue, alpha);
  return true;
}

bool EngTga::SetDataPartColour(int x, int y, int w, int h, float red, float green, float blue, float alpha)
{
  // Without pixels w stays negative and the range check below refuses it.
  if (w < 0 && data)
    w = width;
  if (h < 0)
  {
    if (!data)
    {
      DebugError(ENG_FN, "Invalid parameters");
      return false;
    }
    h = height;
  }
  // Sizes are compared with the space left instead of adding x + w, which could overflow. A
  // defaulted width fits only from x 0: with width 64, x 8 and w -1, 64 is more than the 56 left
  // and the call is refused. A size of 0 passes and colours nothing.
  if (!data || x < 0 || x >= width || y < 0 || y >= height || w < 0 || w > width - x || h < 0 || h > height - y)
  {
    DebugError(ENG_FN, "Invalid parameters");
    return false;
  }
  // Negative channels do not skip the fill here as they do on creation; they are clamped to 0.
  FillRect(data, width, x, y, w, h, red, green, blue, alpha);
  return true;
}

bool EngTga::FillFromTexture(int fromX, int fromY, int fromW, int fromH, EngTexture* texture, int toX, int toY,
                             int toW, int toH, char mirror, char flip, _EngTgaAlphaType alphaType, float alphaFactor)
{
  // Only exactly -1 stands for the texture's size. Other negative values go through unchanged and
  // are refused by the GL method, whereas any negative toW or toH is replaced.
  if (texture && fromW == -1)
    fromW = texture->GetWidth();
  if (texture && fromH == -1)
    fromH = texture->GetHeight();
  if (toW < 0)
    toW = width;
  if (toH < 0)
    toH = height;
  if (EngMainGetDeviceType() != ENG_DEVICE_MAIN)
    return false;
  return FillFromTexture_GL(fromX, fromY, fromW, fromH, texture, toX, toY, toW, toH, mirror, flip, alphaType,
                            alphaFactor);
}

// Walks the target rectangle and finds a source pixel for each target pixel, so enlarging repeats
// pixels and shrinking skips some. All refusals come before the pixel loop, so false means the
// buffer is unchanged.
bool EngTga::FillFromTexture_GL(int fromX, int fromY, int fromW, int fromH, EngTexture* texture, int toX, int toY,
                                int toW, int toH, char mirror, char flip, _EngTgaAlphaType alphaType,
                                float alphaFactor)
{
  if (!EngTextureGL::IsAvailable())
    return false;
  // The source corner is checked too: a negative one would read before the texture's first pixel.
  if (!texture || toW <= 0 || toH <= 0 || fromW <= 0 || fromH <= 0 || toX < 0 || toY < 0 || fromX < 0 || fromY < 0)
  {
    DebugError(ENG_FN, "Invalid parameters");
    return false;
  }
  EngTextureGL* tex = CreatedBackEnd(ENG_FN, texture, "Invalid texture");
  if (!tex)
    return false;
  const int texW = tex->GetWidth(), texH = tex->GetHeight();
  if (bits != 32 || !dataSize || !data)
  {
    DebugError(ENG_FN, "Invalid data");
    return false;
  }
  // The corners are known to be non-negative and the sizes positive here. A corner beyond the edge
  // makes the remaining space negative, so it fails the same test: fromX 70 in a texture 64 wide
  // leaves -6.
  if (fromW > texW - fromX || fromH > texH - fromY || toW > width - toX || toH > height - toY)
  {
    DebugError(ENG_FN, "Invalid sizes");
    return false;
  }
  const int format = tex->GetFormat();
  if (!EngUtilsGL_FindFormat(format, nullptr, nullptr))
  {
    DebugError(ENG_FN, "Unsupported texture format <%d>", format);
    return false;
  }
  // The loop below reads pixels of either four or two bytes, and this format fits neither.
  if (format == ENG_FMT_R8G8B8)
  {
    DebugError(ENG_FN, "Unsupported format: %d", format);
    return false;
  }
  _EngLockedRect rect;
  // The lock is taken after the last check, so the loop has no early return and the one
  // UnlockSurface at the end is enough.
  if (!tex->LockSurface(&rect))
    return false;
  // Every format that is not one of these two is read as 16-bit pixels below.
  const bool is32 = format == ENG_FMT_A8R8G8B8 || format == ENG_FMT_X8R8G8B8;
  for (int y = toY; y < toY + toH; ++y)
  {
    // Truncation picks the nearest lower source row. With fromY 0, fromH 4 and toH 8, the sixth
    // target row gives 5 * 4 / 8 = 2.5 and reads row 2. The limit holds the result inside the
    // texture should float rounding carry it past the last row.
    int row = std::min(fromY + int(float(y - toY) * float(fromH) / float(toH)), texH - 1);
    if (flip)
      row = texH - 1 - row;
    // Source rows are pitch bytes apart, which need not equal the width times the pixel size. Rows
    // of the buffer have no padding.
    const unsigned char* srcRow = rect.bits + size_t(row) * rect.pitch;
    unsigned char* dst = data + (size_t(y) * width + toX) * 4;
    for (int x = toX; x < toX + toW; ++x, dst += 4)
    {
      int col = std::min(fromX + int(float(x - toX) * float(fromW) / float(toW)), texW - 1);
      if (mirror)
        col = texW - 1 - col;
      unsigned char s[4];  // blue, green, red, alpha
      if (is32)
      {
        memcpy(s, srcRow + size_t(col) * 4, 4);
        // The filler byte must not act as alpha, so these pixels count as opaque in all the modes
        // below.
        if (format == ENG_FMT_X8R8G8B8)
          s[3] = 255;
      }
      else
      {
        const _EngTextureBit16 p = {srcRow[size_t(col) * 2], srcRow[size_t(col) * 2 + 1]};
        // The results go to s in the same blue, green, red, alpha order as the 32-bit case, so the
        // code below needs no further format test.
        EngTextureGL_GetColPartsFromBit16(&p, format, &s[2], &s[1], &s[0], &s[3]);
      }
      // Types 0 to 3 replace the colour without blending and ignore alphaFactor. Types 0 and 1
      // leave dst[3] as it was.
      if (alphaType >= 0 && alphaType <= 3)
      {
        dst[0] = s[0], dst[1] = s[1], dst[2] = s[2];
        if (alphaType == 2)
          dst[3] = s[3];
        else if (alphaType == 3)
          dst[3] = (unsigned char)(255 - s[3]);
        continue;
      }
      // Fully transparent source pixels are dropped before the weight is worked out, so the
      // inversion for a factor of -1 only sees alpha 1 to 255.
      if (s[3] == 0)
        continue;
      // c is the weight of the source colour, from 0 (keep the buffer) to 255 (take the source).
      // Types 10 and 11 always multiply by alphaFactor; the others do so only strictly between 0
      // and 1.
      int c;
      // For blue 10, green 200, red 50, alpha 128 and factor 1, type 10 gives 128 * 200 / 255 =
      // 100 and type 11 gives 128 * 245 / 255 = 122. So black adds nothing under type 10 and white
      // adds nothing under type 11.
      if (alphaType == 10)
        c = int(float(s[3]) * alphaFactor * float(std::max({s[0], s[1], s[2]})) / 255.0f);
      else if (alphaType == 11)
        c = int(float(s[3]) * alphaFactor * float(255 - std::min({s[0], s[1], s[2]})) / 255.0f);
      else if (alphaFactor > 0.0f && alphaFactor < 1.0f)
        c = EngMathRoundFloatToInt(float(s[3]) * alphaFactor);
      else if (alphaFactor == -1.0f)
        c = 255 - s[3];
      else
        c = s[3];
      // Types 10 and 11 put no limit on alphaFactor, so the weight can leave the byte range and
      // would make 255 - c negative.
      c = EngMathClamp(c, 0, 255);
      // Both shares are truncated separately: buffer 100, source 200 and c 128 give 49 + 100 =
      // 149.
      for (int k = 0; k < 3; ++k)
        dst[k] = (unsigned char)std::min(255, dst[k] * (255 - c) / 255 + s[k] * c / 255);
      // The buffer's alpha grows by the coverage share of itself: a x (1 + c / 255), so a transparent
      // pixel stays transparent and an opaque one stays opaque.
      dst[3] = (unsigned char)std::min(255, dst[3] + dst[3] * c / 255);
    }
  }
  tex->UnlockSurface();
  return true;
}

// Copies a whole 32-bit texture into the caller's buffer as tightly packed rows, top row first.
// The size must match the texture's own depth exactly, so the four bytes per pixel that
// DoSaveToFile allots are refused for a texture of another depth.
bool EngTga::UpdateTexCharBufferFromTexture_GL(EngTexture* texture, unsigned char* buffer, unsigned size)
{
  if (!texture || !buffer || size == 0)
  {
    DebugError(ENG_FN, "Invalid parameters");
    return false;
  }
  EngTextureGL* tex = CreatedBackEnd(ENG_FN, texture, "Invalid texure");
  if (!tex)
    return false;
  const int texW = tex->GetWidth(), texH = tex->GetHeight(), format = tex->GetFormat();
  if (size != unsigned(texW) * unsigned(texH) * unsigned(tex->GetBits()) / 8)
  {
    DebugError(ENG_FN, "Invalid data size");
    return false;
  }
  if (!EngUtilsGL_FindFormat(format, nullptr, nullptr))
  {
    DebugError(ENG_FN, "Unsupported texture format <%d>", format);
    return false;
  }
  _EngLockedRect rect;
  if (!tex->LockSurface(&rect))
    return false;
  if (format != ENG_FMT_A8R8G8B8 && format != ENG_FMT_X8R8G8B8)
  {
    // This refusal comes after the lock, so it has to unlock before returning.
    tex->UnlockSurface();
    DebugError(ENG_FN, "Unsupported format: %d", format);
    return false;
  }
  if (tex->GetBits() != 32)
    DebugError(ENG_FN, "Format %s but bpp %d", EngTextureGL_GetFormatName(format), tex->GetBits());
  for (int y = 0; y < texH; ++y)
  {
    // Rows are copied one at a time because the locked surface may have padding between them,
    // while the buffer has none.
    unsigned char* d = buffer + size_t(y) * texW * 4;
    memcpy(d, rect.bits + size_t(y) * rect.pitch, size_t(texW) * 4);
    // X8R8G8B8's fourth byte is a filler: the file gets opaque pixels, not whatever it holds.
    if (format == ENG_FMT_X8R8G8B8)
      for (int x = 0; x < texW; ++x)
        d[x * 4 + 3] = 255;
  }
  tex->UnlockSurface();
  return true;
}

// Chooses the pixel source first, either this buffer or a temporary copy of the texture, and then
// writes header and rows the same way for both.
bool EngTga::DoSaveToFile(const char* filename, EngTexture* texture)
{
  if (!filename || !filename[0])
  {
    DebugError(ENG_FN, "No filename");
    return false;
  }
  // Declared at function level because pixels may point into it until the last row is written.
  std::vector<unsigned char> textureBytes;
  const unsigned char* pixels = data;
  int w = width, h = height;
  if (texture)
  {
    // With both a texture and a filled buffer it would be unclear which to save, so the call is
    // refused.
    if (data)
    {
      DebugError(ENG_FN, "Invalid parameters");
      return false;
    }
    w = texture->GetWidth();
    h = texture->GetHeight();
    if (!texture->IsCreated() || w <= 0 || h <= 0)
    {
      DebugError(ENG_FN, "Invalid texture passed in (filename=%s)", filename);
      return false;
    }
    // Running out of memory becomes an ordinary false return instead of an exception reaching the
    // caller.
    try
    {
      textureBytes.resize(size_t(w) * h * 4);
    }
    catch (const std::bad_alloc&)
    {
      DebugError(ENG_FN, "No memory creating file <%s>", filename);
      return false;
    }
    if (!UpdateTexCharBufferFromTexture_GL(texture, textureBytes.data(), unsigned(textureBytes.size())))
      return false;
    pixels = textureBytes.data();
  }
  else if (!data)
  {
    DebugError(ENG_FN, "Invalid parameters");
    return false;
  }
  else if (width <= 0 || height <= 0 || bits != 32)
  {
    DebugError(ENG_FN, "Invalid m_data passed in (filename=%s)", filename);
    return false;
  }
  // The header holds each side in 16 bits.
  if (w > 0xFFFF || h > 0xFFFF)
  {
    DebugError(ENG_FN, "Invalid m_data passed in (filename=%s)", filename);
    return false;
  }

  // Width and height are stored low byte first: 640 is 0x0280 and is written as 0x80, 0x02.
  const unsigned char header[ENG_TGA_HEADER_SIZE] = {
    0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    (unsigned char)(w & 0xFF), (unsigned char)(w >> 8), (unsigned char)(h & 0xFF), (unsigned char)(h >> 8), 32, 0};
  EngFile file;
  if (!file.OpenForSaving(filename, 0))
  {
    DebugError(ENG_FN, "Could not create file <%s>", filename);
    return false;
  }
  if (file.FWrite(header, sizeof(header)) != sizeof(header))
  {
    DebugError(ENG_FN, "Problems [0] creating file <%s>", filename);
    return false;
  }
  // The file's rows run from the bottom up; the buffer's from the top down.
  const unsigned rowBytes = unsigned(w) * 4;
  // y has to be signed, since the loop ends when it drops below 0.
  for (int y = h - 1; y >= 0; --y)
    if (file.FWrite(pixels + size_t(y) * rowBytes, rowBytes) != rowBytes)
    {
      DebugError(ENG_FN, "Problems creating data [DP] in file <%s>", filename);
      return false;
    }
  // The save counts as done only when this succeeds, so its result is checked like that of each
  // write.
  if (!file.FinishSaving())
  {
    DebugError(ENG_FN, "Problems creating data [DP] in file <%s>", filename);
    return false;
  }
  return true;
}
