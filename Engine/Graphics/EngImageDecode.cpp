// EngImageDecode.cpp - picture bytes to RGBA, kind and sizes checked first: PNG through libpng (whole, or
// a few rows at a time), JPEG through libjpeg-turbo, BMP through stb_image (see the header).
#include "EngImageDecode.h"

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <jpeglib.h>
#include <png.h>

// stb_image compiled here with its BMP and TGA readers alone, its functions private to this file (the game also
// links Debian's libstb, whose decoders stay out of reach): its other readers take any bytes; its PNM
// reader overflowed a signed count on 16 bytes, and its JPEG reader wrote past a table on a Huffman
// table of more than 256 codes. This file is compiled on its own, not in a batch, so these switches
// reach no other source.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace
{
// The kinds read, told by their first bytes: the game's data pictures are PNG (tools/datagen writes
// them, whatever their names say); players' photos, design pictures and screenshots are PNG, JPEG or
// BMP; the textures the game paints for designs and bats (TexOut) are TGA. Anything else is refused
// before a decoder sees a byte.
struct PictureSignature
{
  unsigned char bytes[8];
  unsigned length;
};
constexpr PictureSignature kPictureKinds[] = {
    {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, 8},  // PNG
    {{0xff, 0xd8, 0xff}, 3},                             // JPEG: start of image, then a marker
    {{'B', 'M'}, 2},                                     // BMP
};
constexpr const char* kUnknownKind = "not a picture the game reads (only PNG, JPEG, BMP and TGA)";
enum PictureKindIndex
{
  KIND_PNG,
  KIND_JPEG,
  KIND_BMP,
  KIND_TGA,
  KIND_UNKNOWN
};

// TGA has no signature: its 18-byte header is checked instead (a colour map only for the mapped
// types, a known type and depth, both sides set). No other kind's first bytes pass it.
bool LooksLikeTga(const unsigned char* in, unsigned size)
{
  if (size < 18)
    return false;
  const unsigned map = in[1], type = in[2], bits = in[16];
  const bool mapped = type == 1 || type == 9;
  const bool typeOk = mapped || type == 2 || type == 3 || type == 10 || type == 11;
  const bool bitsOk = bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
  const unsigned w = in[12] | unsigned(in[13]) << 8, h = in[14] | unsigned(in[15]) << 8;
  return typeOk && map == (mapped ? 1u : 0u) && bitsOk && w > 0 && h > 0;
}

PictureKindIndex KindOf(const unsigned char* in, unsigned size)
{
  for (int kind = KIND_PNG; kind <= KIND_BMP; kind++)
    if (size >= kPictureKinds[kind].length && std::memcmp(in, kPictureKinds[kind].bytes, kPictureKinds[kind].length) == 0)
      return PictureKindIndex(kind);
  return LooksLikeTga(in, size) ? KIND_TGA : KIND_UNKNOWN;
}

// Progressive JPEGs are decoded over every scan: a small file of thousands of scans would cost minutes.
// Real pictures have a dozen or so.
constexpr int kJpegMostScans = 256;

// libjpeg reports a fault by calling error_exit, which must not return: the message is kept and the
// decode jumps back to its setjmp, whose frame holds no C++ objects.
struct JpegFault
{
  jpeg_error_mgr manager;
  jpeg_progress_mgr progress;
  jmp_buf jump;
  char* reason;
  size_t reasonSize;

  static void Exit(j_common_ptr c)
  {
    auto* fault = reinterpret_cast<JpegFault*>(c->err);
    char message[JMSG_LENGTH_MAX];
    (*c->err->format_message)(c, message);
    std::snprintf(fault->reason, fault->reasonSize, "damaged picture (%s)", message);
    std::longjmp(fault->jump, 1);
  }
  // Warnings (a few bytes after the end, a marker out of place) are what a camera's file may have.
  static void Message(j_common_ptr, int) {}
  static void Progress(j_common_ptr c)
  {
    auto* fault = reinterpret_cast<JpegFault*>(c->err);
    if (reinterpret_cast<j_decompress_ptr>(c)->input_scan_number > kJpegMostScans)
    {
      std::snprintf(fault->reason, fault->reasonSize, "damaged picture (more than %d scans)", kJpegMostScans);
      std::longjmp(fault->jump, 1);
    }
  }
};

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
  std::free(rgba);
  rgba = nullptr;
  width = height = 0;
}

bool EngDecodedImage::Decode(const void* bytes, unsigned size, int maxSide)
{
  Free();
  reason = "unreadable file";
  const auto* in = static_cast<const unsigned char*>(bytes);
  if (!in || size == 0 || size > unsigned(INT_MAX))
    return false;
  switch (KindOf(in, size))
  {
  case KIND_PNG:
  {
    EngPngRows reader;
    const EngPngRows::Opened opened = reader.OpenFor(in, size, maxSide, true);
    if (opened == EngPngRows::ROWS_READY && (rgba = static_cast<unsigned char*>(
                                                 std::malloc(size_t(reader.Width()) * size_t(reader.Height()) * 4))) &&
        reader.ReadWhole(rgba))
    {
      width = reader.Width();
      height = reader.Height();
      return true;
    }
    std::snprintf(reasonText, sizeof reasonText, "%s", opened == EngPngRows::ROWS_READY && !rgba ? "out of memory" : reader.Reason());
    reason = reasonText;
    Free();
    return false;
  }
  case KIND_JPEG:
    return DecodeJpeg(in, size, maxSide);
  case KIND_BMP:
  case KIND_TGA:
    break;
  case KIND_UNKNOWN:
    reason = kUnknownKind;
    return false;
  }
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(in, int(size), &w, &h, &channels))
  {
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

bool EngDecodedImage::DecodeJpeg(const unsigned char* in, unsigned size, int maxSide)
{
  jpeg_decompress_struct jpeg{};
  JpegFault fault{};
  fault.reason = reasonText;
  fault.reasonSize = sizeof reasonText;
  jpeg.err = jpeg_std_error(&fault.manager);
  fault.manager.error_exit = JpegFault::Exit;
  fault.manager.emit_message = JpegFault::Message;
  fault.progress.progress_monitor = JpegFault::Progress;
  // Set after the jump's mark, so kept in memory for the jump back.
  unsigned char* volatile pixels = nullptr;
  if (setjmp(fault.jump))
  {
    jpeg_destroy_decompress(&jpeg);
    std::free(pixels);
    reason = reasonText;
    return false;
  }
  jpeg_create_decompress(&jpeg);
  jpeg.progress = &fault.progress;
  jpeg_mem_src(&jpeg, in, size);
  jpeg_read_header(&jpeg, TRUE);
  if (jpeg.image_width == 0 || jpeg.image_height == 0 || jpeg.image_width > unsigned(maxSide) ||
      jpeg.image_height > unsigned(maxSide))
  {
    jpeg_destroy_decompress(&jpeg);
    reason = "image too large";
    return false;
  }
  jpeg.out_color_space = JCS_EXT_RGBA;  // grey and colour alike; alpha 255
  jpeg_start_decompress(&jpeg);
  const size_t stride = size_t(jpeg.output_width) * 4;
  pixels = static_cast<unsigned char*>(std::malloc(stride * jpeg.output_height));
  if (!pixels || jpeg.output_components != 4)
  {
    std::snprintf(reasonText, sizeof reasonText, "%s", pixels ? "damaged picture (not 4 bytes a pixel)" : "out of memory");
    std::longjmp(fault.jump, 1);
  }
  while (jpeg.output_scanline < jpeg.output_height)
  {
    JSAMPROW row = pixels + stride * jpeg.output_scanline;
    jpeg_read_scanlines(&jpeg, &row, 1);
  }
  jpeg_finish_decompress(&jpeg);
  width = int(jpeg.output_width);
  height = int(jpeg.output_height);
  jpeg_destroy_decompress(&jpeg);
  rgba = pixels;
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
  bool whole = false;  // an interlaced picture is read too, all at once (Image)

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
    {
      if (!whole)
        return ROWS_NOT_HERE;
      png_set_interlace_handling(png);
    }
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

  bool Image(png_bytepp rows)
  {
    if (setjmp(png_jmpbuf(png)))
      return false;
    png_read_image(png, rows);
    return true;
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
  return OpenFor(bytes, size, maxSide, false);
}

EngPngRows::Opened EngPngRows::OpenFor(const void* bytes, unsigned size, int maxSide, bool whole)
{
  decoder.reset();
  width = height = rowsLeft = 0;
  const auto* in = static_cast<const unsigned char*>(bytes);
  if (!in || size < 8 || png_sig_cmp(in, 0, 8) != 0)
    return ROWS_NOT_HERE;
  decoder = std::make_unique<Decoder>();
  decoder->bytes = in;
  decoder->size = size;
  decoder->whole = whole;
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

bool EngPngRows::ReadWhole(unsigned char* rgba)
{
  if (!decoder || rowsLeft != height)
    return false;
  png_bytepp rows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * size_t(height)));
  if (!rows)
    return false;
  for (int y = 0; y < height; y++)
    rows[y] = rgba + size_t(y) * size_t(width) * 4;
  const bool read = decoder->Image(rows);
  std::free(rows);
  rowsLeft = read ? 0 : -1;
  return read;
}

const char* EngPngRows::Reason() const { return decoder ? decoder->reason : "unreadable file"; }
