// EngTextureGL.h - the OpenGL back end of one EngTexture: the image in memory, its GL copy, its quad.
//
// A texture keeps its pixels in memory (blue, green, red, alpha for the 32-bit formats; row 0 is the
// top; pitch = width x bytes per pixel). Locks, pixel operations and file export are plain memory work.
// The GL texture is made from memory when the texture is first drawn or bound, brought up to date
// whenever the image is closed after a change, and made again after the device was re-created (a GL
// name of an older context is never used). A texture drawn into as a render target is read back into
// memory when the default target is restored.
//
// One exception saves memory: an image loaded from the game's own data folder (which nothing writes
// while the game runs) lets its copy in memory go once it is on the GPU (a PNG goes there straight from
// its file, a strip of rows at a time, and is never whole in memory), and reads its file again
// whenever the pixels are wanted: for a new device, or for a lock, a copy or a render target, after
// which it keeps them for good (whatever edits or reads pixels once is likely to do it again). An image
// made in memory that is mostly empty (a font's glyph sheet) may do the same with a packed (LZ4) copy
// of itself in place of the file (KeepPackedCopyOnly).
//
// Images keep their own size (the classic loader rounded sizes up to powers of two: author images in
// powers of two). This header names GL objects as unsigned ids and includes no GL.
#pragma once

#include "EngDevice.h"
#include "EngTexture.h"

#include <cstddef>
#include <string>
#include <vector>

class EngVertexBufferGL;

// Transforms of TransformPixels.
enum
{
  ENG_PIXELS_SET = 0,       // channel = value x 255
  ENG_PIXELS_INVERT = 1,    // channel = 255 - channel where the value is exactly 1
  ENG_PIXELS_MULTIPLY = 2,  // channel x value, at most 255
  ENG_PIXELS_POWER = 3,     // (channel / 255) ^ value x 255
};

// The pixels of an open texture: bytes from one row to the next and the top row's first byte.
struct _EngLockedRect
{
  int pitch;
  unsigned char* bits;
};

// Largest side of an image accepted from a file: bigger ones are refused before any allocation.
constexpr int ENG_TEXTURE_MAX_SIDE = 8192;

class EngTextureGL
{
public:
  explicit EngTextureGL(EngTexture* owner);
  // Destroy, then the quad.
  ~EngTextureGL();
  EngTextureGL(const EngTextureGL&) = delete;
  EngTextureGL& operator=(const EngTextureGL&) = delete;

  // ---- Creation (EngTextureGL.cpp) -------------------------------------------------------------
  // An empty texture, contents zero (the filler byte of X8R8G8B8 255); twoD gives a 2-D (pixel) quad,
  // renderTarget a texture that can be drawn into, lightOnly a one-byte luminance texture. The sizes
  // made are written back.
  bool DoCreateEmptyTexture(int* width, int* height, char alpha, char twoD, char renderTarget, char lightOnly);
  // kind 0: 3-D quad, 1: 2-D quad, 2: 2-D quad on a render target. With alpha and alphaType other than
  // 2 and 9 the alpha channel is filled from the brightness (SetupAlphaChannel).
  bool DoLoadFromFile(const char* path, char alpha, char alphaType, char kind, char lightOnly);
  bool LoadFromFile(const char* path, char alpha, char alphaType, char flag);
  bool LoadFromFileRenderTarget(const char* path);
  bool LoadFromFileUsingExt(const char* path, char alpha, char alphaType, _EngTextureFileExt datType, char flag);
  // Releases the image, its GL copy and the quad; the object can be created again.
  void Destroy();
  bool IsCreated() const { return created != 0; }
  // Whether the pixels are in memory now (false while a data-folder image lives on the GPU only).
  bool HasImageInMemory() const { return !pixels.empty(); }
  // From now on the pixels in memory are let go once they are on the GPU, a packed copy kept in their
  // place and unpacked whenever the pixels are wanted again (as a data image reads its file). For a
  // finished image that nothing reads back while it is drawn (a font's glyph sheet); a lock ends it.
  // False (the pixels simply stay) when there is no image or it could not be packed.
  bool KeepPackedCopyOnly();
  // Images from files under this folder (a path prefix, case ignored; default "Data/") may let their
  // copy in memory go after upload. For tests, which load from folders of their own.
  static void SetReloadableFolder(const char* prefix);

  // ---- Quad ------------------------------------------------------------------------------------
  bool TextureBufferCreate();
  bool TextureBufferCreate2D();
  // A 3-D quad turns coloured (and stays so) at the first colour other than opaque white, or at once
  // with force; a 2-D quad stays white.
  void TextureBufferSetColour(float red, float green, float blue, float alpha, char force);
  void SetColour(float red, float green, float blue, float alpha)
  {
    TextureBufferSetColour(red, green, blue, alpha, 0);
  }
  void SetTextureCoordinates(float u0, float v0, float u1, float v1);
  // Null: ResetTextureCoordinates.
  void SetTextureCoordinates(const _TexCoords* coords);
  // Half a texel inside each edge (pending until the next draw).
  void ResetTextureCoordinates();

  // ---- Position --------------------------------------------------------------------------------
  void PositionPure(float x, float y, float width, float height);
  void PositionRatioed(float x, float y, float width, float height);
  void PositionRatioed(int x, int y, int width, int height);
  void PositionRatioed(const _Dimension* rect);
  void Position3d(char plane, const _Vector3d* corner1, const _Vector3d* corner2);

  // ---- Drawing ---------------------------------------------------------------------------------
  void Draw();
  void DrawPart(float u0, float v0, float u1, float v1);
  void DrawPartWithColour(float u0, float v0, float u1, float v1, float red, float green, float blue, float alpha);
  void DrawWithColour(float red, float green, float blue, float alpha);
  void DrawBox(float cornerWidth, float cornerHeight, float insetU, float insetV, char drawMiddle);
  // Binds the GL texture to stage 0 of the device; false when not created or without a device.
  bool SetDeviceTexture();

  // ---- Render target ---------------------------------------------------------------------------
  // Takes level 0 as the surface to draw into ("No texture", "Surface not NULL").
  bool GetInternalSurface();
  void ReleaseInternalSurface();
  // Draws go into this texture (its whole size is the viewport) until RestoreDefaultRenderTarget.
  bool SetRenderTargetToTexture();
  // Back to the device's frame and viewport; the drawn pixels are read into memory.
  bool RestoreDefaultRenderTarget();
  bool IsHoldingSurface() const { return holdingSurface != 0; }

  // ---- Information -----------------------------------------------------------------------------
  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  int GetBits() const { return bits; }
  int GetFormat() const { return format; }
  bool HasAlpha() const { return hasAlpha != 0; }
  bool Is2D() const { return twoD != 0; }
  bool IsColoured() const { return coloured != 0; }
  // The quad's rectangle in its own units (clip space or pixels).
  _Dimension GetRect() const { return {rectX, rectY, rectW, rectH}; }
  _TexCoords GetTextureCoordinates() const { return coords; }
  bool AreCoordinatesPending() const { return coordsPending != 0; }
  EngVertexBufferGL* GetQuad() const { return quad; }
  // The GL texture, made or refreshed from memory as needed; 0 when not created or without a device.
  unsigned GetGLTexture();

  // ---- Pixels (EngTextureGLPixels.cpp) -----------------------------------------------------------
  // Opens the whole image: pitch and first byte. Refused while already open. UnlockSurface closes it
  // and marks the GL copy stale.
  bool LockSurface(_EngLockedRect* out);
  void UnlockSurface();
  bool IsLocked() const { return locked != 0; }
  bool PrepareToGetPixelData(_EngTextureGetPixelDataInfo* info, char forReading, char forWriting);
  // The record's first byte ("No gpdi." and null without one).
  static unsigned char* GetPixelDataBuffer(const _EngTextureGetPixelDataInfo* info);
  void ReleasePixelData(_EngTextureGetPixelDataInfo* info);
  static bool GetPixelData(const _EngTextureGetPixelDataInfo* info, int x, int y, unsigned char* red,
                           unsigned char* green, unsigned char* blue, unsigned char* alpha);
  static bool SetPixelData(const _EngTextureGetPixelDataInfo* info, int x, int y, unsigned char red,
                           unsigned char green, unsigned char blue, unsigned char alpha);
  bool SetTextureFromExternalPixelDataBuffer(const unsigned char* pixels, char fourBytes);
  bool SetupAlphaChannel(char alphaType);
  // ENG_PIXELS_* on a rectangle (width / height below 0: the whole texture); a negative value leaves
  // its channel.
  bool TransformPixels(int type, int x, int y, int width, int height, float red, float green, float blue,
                       float alpha);
  bool MultiplyPixels(int x, int y, int width, int height, float red, float green, float blue, float alpha)
  {
    return TransformPixels(ENG_PIXELS_MULTIPLY, x, y, width, height, red, green, blue, alpha);
  }
  // Nearest-pixel copy of a scaled part of another texture; mulRed 0 or above multiplies the colour.
  bool CopyPartFromAnotherTextureWithColour(EngTexture* from, float fromX, float fromY, float fromW, float fromH,
                                            float toX, float toY, float toW, float toH, char useAlpha, float mulRed,
                                            float mulGreen, float mulBlue,
                                            const _EngTextureCopyPartSettings* settings);
  bool CopyPartOfAnotherTexture(EngTexture* from, float fromX, float fromY, float fromW, float fromH, float toX,
                                float toY, float toW, float toH, char useAlpha,
                                const _EngTextureCopyPartSettings* settings)
  {
    return CopyPartFromAnotherTextureWithColour(from, fromX, fromY, fromW, fromH, toX, toY, toW, toH, useAlpha, -1,
                                                -1, -1, settings);
  }

  // ---- Tests -----------------------------------------------------------------------------------
  // While on, textures (and font sheets) are made in memory without a device: everything but drawing
  // and the quad works, so pixel work is tested headless.
  static void TestSetMemoryOnly(bool on);
  // A live device to make textures on, or the memory-only test mode.
  static bool IsAvailable();
  // Non-zero: the next empty textures take this format (the 16-bit ones included).
  static void TestForceFormat(int format);

private:
  bool MakeImage(int width, int height, int format, char twoD, char renderTarget);
  // Decodes an image file into the image in memory as newFormat; w and h get its size. False (nothing
  // kept) when the file cannot be read or decoded.
  bool ReadImageFile(const char* path, int newFormat, char newTwoD, char newRenderTarget, int* w, int* h);
  // The GL copy made straight from a PNG file as newFormat (A8R8G8B8 or X8R8G8B8), decoded and sent a
  // strip of rows at a time, so that no whole picture is in memory outside the driver; alpha from
  // brightness by alphaType unless it is -1. w and h get its size. False (no GL copy, nothing logged
  // but a damaged file's reason) for anything else: another kind, an interlaced PNG, no device, a fault,
  // which the whole decode (ReadImageFile) then takes.
  bool StreamImageFileToGL(const char* path, int newFormat, int alphaType, int* w, int* h);
  // Alpha from brightness over the whole image in memory (no lock, no upload).
  void FillAlphaFromBrightness(char alphaType);
  // The same over count A8R8G8B8 pixels.
  static void AlphaFromBrightness(unsigned char* bgra, size_t count, char alphaType);
  // The pixels in memory again, read from the file or unpacked when they were let go; false when they
  // cannot be.
  bool RestoreImage();
  // RestoreImage, and the pixels stay in memory from now on (locks, copies, render targets).
  bool KeepImage();
  // Frees the copy in memory of a data image (or a packed one) that is up to date on the GPU.
  void LetImageGo();
  // Whether the pixels can be had again once let go: from the file or from the packed copy.
  bool CanRestoreImage() const { return !sourcePath.empty() || !packedImage.empty(); }
  // True while the pixels are in memory or can be had again.
  bool HasImage() const { return created && (!pixels.empty() || CanRestoreImage()); }
  bool DoFinaliseTextureCreation(int width, int height, int bits, int format, char twoD);
  void ReleaseGL();
  void UploadToGL();
  bool ReadBackFromGL();
  void WriteQuadPositions();
  // A plain quad, 3-D or 2-D, for a texture just made.
  bool CreateQuad(const char* fn, char twoD);
  // Makes the quad in the given layout with the rectangle, coordinates and colour kept here.
  bool RebuildQuad(int type);
  void EnsureQuad();

  // 1 Owner and state.
  EngTexture* owner;
  char created = 0;
  // 2 The quad's rectangle in its own units, and its last 3-D placement (plane -1: none).
  float rectX = 0, rectY = 0, rectW = 0, rectH = 0;
  signed char plane = -1;
  _Vector3d corner1 = {}, corner2 = {};
  // 3 Size, coordinates, format.
  int width = 0, height = 0;
  char coordsPending = 0;
  _TexCoords coords = {0, 0, 1, 1};
  int bits = 0;
  int format = 0;
  char hasAlpha = 0;
  char renderTarget = 0;
  // 4 The image in memory, and where it can be had again once let go (both empty: it is kept): the
  // file and the alpha rule applied after decoding (-1: none), or the packed copy (an LZ4 block of
  // QZCompressData).
  std::vector<unsigned char> pixels;
  int pitch = 0;
  char locked = 0;
  std::string sourcePath;
  signed char sourceAlphaType = -1;
  std::vector<char> packedImage;
  // 5 The GL copy: texture, framebuffer (render targets), the device generation they belong to, and
  // whether memory is newer.
  unsigned glTexture = 0, glFramebuffer = 0, glGeneration = 0;
  char glStale = 1;
  // 6 Render target state: the surface held, the device's viewport to put back.
  char holdingSurface = 0, drawingInto = 0;
  _EngViewport savedViewport = {};
  // 7 Quad, the device generation it was made on, its colour.
  char twoD = 0, coloured = 0;
  EngVertexBufferGL* quad = nullptr;
  unsigned quadGeneration = 0;
  _ColourRGBA colour = {1, 1, 1, 1};
};

// The classic name of a surface format ("D3DFMT_A8R8G8B8"...; "???" for an unknown value). The text is
// in a static buffer that the next call overwrites.
const char* EngTextureGL_GetFormatName(int format);
// 16-bit pixel <-> channels for R5G6B5 (23), X1R5G5B5 / A1R5G5B5 (24, 25), A4R4G4B4 / X4R4G4B4 (26,
// 30). False with "Format not supported: %d" for any other format.
char EngTextureGL_GetColPartsFromBit16(const _EngTextureBit16* pixel, int format, unsigned char* red,
                                       unsigned char* green, unsigned char* blue, unsigned char* alpha);
char EngTextureGL_SetBit16FromColParts(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha,
                                       int format, _EngTextureBit16* pixel);
