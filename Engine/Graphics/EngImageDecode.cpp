// EngImageDecode.cpp - picture bytes to RGBA through stb_image, sizes checked first, and a PNG's rows a
// few at a time through libpng (see the header).
#include "EngImageDecode.h"

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>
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

// libpng reports a fault by calling its error function, which must not return: it keeps the message and
// jumps back to the setjmp of the call under way (Header, Rows), whose frames hold no C++ objects.
struct EngPngRows::Decoder
{
  png_structp png = nullptr;
  png_infop info = nullptr;
  const unsigned char* bytes = nullptr;
  size_t size = 0, at = 0;
  char reason[128] = "unreadable file";

  ~Decoder() { png_destroy_read_struct(&png, &info, nullptr); }

  static void Error(png_structp png, png_const_charp message)
  {
    auto* d = static_cast<Decoder*>(png_get_error_ptr(png));
    std::snprintf(d->reason, sizeof d->reason, "damaged picture (%s)", message ? message : "");
    png_longjmp(png, 1);
  }
  // Warnings (an odd colour profile, data after the picture) change no pixel.
  static void Warning(png_structp, png_const_charp) {}
  static void Read(png_structp png, png_bytep out, size_t n)
  {
    auto* d = static_cast<Decoder*>(png_get_io_ptr(png));
    if (n > d->size - d->at)
      png_error(png, "the file ends early");
    std::memcpy(out, d->bytes + d->at, n);
    d->at += n;
  }

  // The header up to the picture's data, and the conversions that give the whole-picture decoder's
  // pixels: palettes, grey below 8 bits and a transparent colour expanded, 16 bits cut to their high byte,
  // grey made red = green = blue, opaque alpha where the file has none.
  EngPngRows::Opened Header(int maxSide, int* width, int* height)
  {
    if (setjmp(png_jmpbuf(png)))
      return ROWS_REFUSED;
    png_set_read_fn(png, this, Read);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    if (interlace != PNG_INTERLACE_NONE)
      return ROWS_NOT_HERE;
    if (w == 0 || h == 0 || w > png_uint_32(maxSide) || h > png_uint_32(maxSide))
    {
      std::snprintf(reason, sizeof reason, "image too large");
      return ROWS_REFUSED;
    }
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * 4)
    {
      std::snprintf(reason, sizeof reason, "damaged picture (rows of %zu bytes)", size_t(png_get_rowbytes(png, info)));
      return ROWS_REFUSED;
    }
    *width = int(w);
    *height = int(h);
    return ROWS_READY;
  }

  bool Rows(unsigned char* rgba, int count, size_t stride)
  {
    if (setjmp(png_jmpbuf(png)))
      return false;
    for (int i = 0; i < count; ++i)
      png_read_row(png, rgba + size_t(i) * stride, nullptr);
    return true;
  }
};

EngPngRows::EngPngRows() = default;
EngPngRows::~EngPngRows() = default;

EngPngRows::Opened EngPngRows::Open(const void* bytes, unsigned size, int maxSide)
{
  decoder.reset();
  width = height = rowsLeft = 0;
  const auto* in = static_cast<const unsigned char*>(bytes);
  if (!in || size < 8 || png_sig_cmp(in, 0, 8) != 0)
    return ROWS_NOT_HERE;
  decoder = std::make_unique<Decoder>();
  decoder->bytes = in;
  decoder->size = size;
  if (!PngChunksFit(in, size))
  {
    std::snprintf(decoder->reason, sizeof decoder->reason, "damaged picture (a part runs past the end of the file)");
    return ROWS_REFUSED;
  }
  decoder->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, decoder.get(), Decoder::Error, Decoder::Warning);
  if (decoder->png)
    decoder->info = png_create_info_struct(decoder->png);
  if (!decoder->info)
  {
    std::snprintf(decoder->reason, sizeof decoder->reason, "out of memory");
    return ROWS_REFUSED;
  }
  const Opened opened = decoder->Header(maxSide, &width, &height);
  if (opened != ROWS_READY)
    width = height = 0;
  rowsLeft = opened == ROWS_READY ? height : -1;
  return opened;
}

bool EngPngRows::ReadRows(unsigned char* rgba, int count)
{
  if (!decoder || !rgba || count < 0 || count > rowsLeft)
  {
    // rowsLeft -1: a fault was met, whose reason stays.
    if (decoder && rowsLeft >= 0)
      std::snprintf(decoder->reason, sizeof decoder->reason, "no rows left");
    return false;
  }
  if (!decoder->Rows(rgba, count, size_t(width) * 4))
  {
    rowsLeft = -1;
    return false;
  }
  rowsLeft -= count;
  return true;
}

const char* EngPngRows::Reason() const { return decoder ? decoder->reason : "unreadable file"; }
