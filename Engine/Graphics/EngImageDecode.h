// EngImageDecode.h - a picture file's bytes decoded to 8-bit RGBA (R, G, B, A), the kind told by the
// content's first bytes (PNG, JPEG, BMP or TGA; any other kind is refused before a decoder runs): numbered
// data files and pictures from the web carry no telling extension. The sizes in the file's header are checked before anything
// is decoded, so a damaged or hostile header cannot ask for a huge block. No graphics device needed.
//
// PNG goes through libpng, JPEG through libjpeg-turbo, BMP and TGA through stb_image (compiled with
// those two readers alone).
//
// A PNG can also be decoded a few rows at a time (EngPngRows, libpng), so that a large picture is never
// whole in memory: its rows go to their texture strip by strip. The rows are the pixels EngDecodedImage
// gives for the same bytes.
#pragma once

#include <memory>

class EngDecodedImage
{
public:
  EngDecodedImage() = default;
  ~EngDecodedImage();
  EngDecodedImage(const EngDecodedImage&) = delete;
  EngDecodedImage& operator=(const EngDecodedImage&) = delete;

  // Decodes bytes when neither side exceeds maxSide; false otherwise, with Reason() saying why (and no
  // pixels). A second call replaces the first picture.
  bool Decode(const void* bytes, unsigned size, int maxSide);
  int Width() const { return width; }
  int Height() const { return height; }
  // Width x height pixels of 4 bytes, owned by this object; null until a decode succeeded.
  const unsigned char* Rgba() const { return rgba; }
  // "unreadable file", "not a picture the game reads (...)", "image too large" or the decoder's own reason.
  const char* Reason() const { return reason; }

private:
  void Free();
  bool DecodeJpeg(const unsigned char* in, unsigned size, int maxSide);
  int width = 0, height = 0;
  unsigned char* rgba = nullptr;  // malloc'ed
  const char* reason = "";
  char reasonText[160] = "";  // a decoder's own words, which reason may point to
};

class EngPngRows
{
public:
  EngPngRows();
  ~EngPngRows();
  EngPngRows(const EngPngRows&) = delete;
  EngPngRows& operator=(const EngPngRows&) = delete;

  enum Opened
  {
    ROWS_READY,    // the header is read: ReadRows gives the picture from its top row down
    ROWS_NOT_HERE, // not a PNG, or an interlaced one (its rows come in passes): decode it whole instead
    ROWS_REFUSED,  // a damaged header, or a side above maxSide: Reason() says which
  };
  // Reads the header of bytes, which must stay alive and unchanged until the last ReadRows. A second
  // call starts over.
  Opened Open(const void* bytes, unsigned size, int maxSide);
  int Width() const { return width; }
  int Height() const { return height; }
  // The next count rows as 8-bit R, G, B, A, Width() x 4 bytes a row, into rgba. False with Reason() on
  // damaged data or past the last row; the rows after a failure are not read.
  bool ReadRows(unsigned char* rgba, int count);
  const char* Reason() const;

private:
  friend class EngDecodedImage;  // decodes a whole PNG through the same reader
  struct Decoder;
  // whole: an interlaced PNG is read too, by ReadWhole only.
  Opened OpenFor(const void* bytes, unsigned size, int maxSide, bool whole);
  // Every row at once, Width() x 4 bytes a row, into rgba.
  bool ReadWhole(unsigned char* rgba);
  std::unique_ptr<Decoder> decoder;
  int width = 0, height = 0, rowsLeft = -1;  // -1: not open, or a fault was met
};
