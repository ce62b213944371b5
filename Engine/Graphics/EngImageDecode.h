// EngImageDecode.h - a picture file's bytes decoded to 8-bit RGBA (R, G, B, A), the kind told by the
// content (PNG, JPEG, BMP, TGA and the other kinds stb_image reads): numbered data files and pictures
// from the web carry no telling extension. The sizes in the file's header are checked before anything
// is decoded, so a damaged or hostile header cannot ask for a huge block. No graphics device needed.
#pragma once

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
  // "unreadable file", "image too large" or the decoder's own reason.
  const char* Reason() const { return reason; }

private:
  void Free();
  int width = 0, height = 0;
  unsigned char* rgba = nullptr;
  const char* reason = "";
};
