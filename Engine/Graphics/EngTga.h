// EngTga.h - a 32-bit pixel buffer written as an uncompressed true-colour TGA file.
//
// The buffer holds width x height pixels, top row first, each four bytes in memory: blue, green, red,
// alpha. It can be filled with a colour, have rectangles coloured, take scaled copies of texture
// rectangles under several alpha rules, and be saved; a texture's own pixels can be saved directly.
// The equipment designers build their design textures with it.
//
// File written: an 18-byte header (no id, no colour map, type 2, origin 0, width, height, 32 bits,
// descriptor 0 = origin at the lower left) and the pixels, bottom row first. Saving is atomic: a failed
// save leaves the old file as it was.
#pragma once

#include "EngTexture.h"

// Size of the file header.
constexpr int ENG_TGA_HEADER_SIZE = 18;

class EngTga
{
public:
  EngTga() = default;
  ~EngTga() { Destroy(); }
  EngTga(const EngTga&) = delete;
  EngTga& operator=(const EngTga&) = delete;

  // Frees the pixels; the buffer can be created again.
  void Destroy();
  // CreateWithColour without a colour: the pixels are left as allocated.
  bool Create(int width, int height, int bits) { return CreateWithColour(width, height, bits, -1, -1, -1, -1); }
  // bits must be 32; refused when the buffer exists. Channels 0..1 (clamped); any below 0: no fill.
  bool CreateWithColour(int width, int height, int bits, float red, float green, float blue, float alpha);
  // Colours a rectangle; width / height below 0 mean the whole buffer; the rectangle must lie inside.
  bool SetDataPartColour(int x, int y, int width, int height, float red, float green, float blue, float alpha);
  // Copies the texture rectangle (fromW / fromH -1: the texture's size) scaled by nearest pixel onto the
  // buffer rectangle (toW / toH below 0: the buffer's size); mirror turns it left to right, flip upside
  // down. alphaType: 0, 1 source colour, buffer alpha; 2 source colour and alpha; 3 source colour,
  // inverted source alpha; 10 / 11 blend by the brightest / the darkest channel; others blend by the
  // source alpha (x alphaFactor when it lies in 0..1, inverted when it is -1). Every check is made
  // before the first pixel changes.
  bool FillFromTexture(int fromX, int fromY, int fromW, int fromH, EngTexture* texture, int toX, int toY, int toW,
                       int toH, char mirror, char flip, _EngTgaAlphaType alphaType, float alphaFactor);
  // Saves the buffer.
  bool SaveToFile(const char* filename) { return DoSaveToFile(filename, nullptr); }
  // With a texture (the buffer must then be empty) saves the texture's pixels instead; X8R8G8B8 textures
  // are saved opaque.
  bool DoSaveToFile(const char* filename, EngTexture* texture);

  const unsigned char* GetData() const { return data; }
  // The pixels for painters that work on them in place (null while empty).
  unsigned char* GetData() { return data; }
  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  int GetBits() const { return bits; }
  int GetDataSize() const { return dataSize; }

private:
  bool FillFromTexture_GL(int fromX, int fromY, int fromW, int fromH, EngTexture* texture, int toX, int toY, int toW,
                          int toH, char mirror, char flip, _EngTgaAlphaType alphaType, float alphaFactor);
  bool UpdateTexCharBufferFromTexture_GL(EngTexture* texture, unsigned char* buffer, unsigned size);

  unsigned char* data = nullptr;
  int width = 0, height = 0;
  int bits = 0;
  int dataSize = 0;
};
