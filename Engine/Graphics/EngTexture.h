// EngTexture.h - the texture handle every drawing subsystem holds, and the pixel helpers that need no
// device.
//
// A handle owns one back-end object (EngTextureGL, made when first needed) holding the image, its quad
// and a copy of the pixels in memory. Every member acts only while the main back end is selected
// (device type 1) and the back-end object exists; otherwise it does nothing and answers false or 0, so
// logic tests run with device type 0.
//
// Positions come in three kinds, named by the operation:
// - Ratioed: 640 by 480 units, the interface's virtual screen (x from the left, y from the top);
// - Pure: the quad's own units, stored unchanged (clip space for a 3-D quad, pixels for a 2-D quad);
// - 3-D: two corners in world space on an axis plane (Position3d).
// Pixels of 32-bit textures and buffers lie in memory as blue, green, red, alpha.
#pragma once

#include "EngTypes.h"

class EngTextureGL;
class EngTga;

// Texture coordinates of a quad: left, top, right, bottom.
struct _TexCoords
{
  float u0, v0, u1, v1;
};

// Image file kinds by extension: the ENG_IMAGE_* values of EngDevice.h (1 bmp, 2 tga, 3 jpg, 4 png,
// 5 gif, 6 dds), 0 none.
typedef int _EngTextureFileExt;

// How alpha is made from a pixel's brightness (EngTexture_GetPixelAlphaFromBrightness), 0..9; EngTga's
// FillFromTexture also takes its own rules 0..3, 10 and 11 (EngTga.h).
typedef int _EngTgaAlphaType;

// A pixel array handed to the halving helpers; data is EngMalloc'd, owned by the caller, and replaced
// (the old block freed) by each halving step.
struct _EngTextureReduceTextureDataSizeParms
{
  int width, height;
  void* data;
};

// One 24-bit pixel.
struct _EngTextureRGBPixel
{
  unsigned char red, green, blue;
};

// The record of a texture opened for pixel access (PrepareToGetPixelData): format (_EngFormat), bytes
// from one row to the next, the first byte of the top row (null while not open), and the size in pixels
// so that every access is checked against it.
struct _EngTextureGetPixelDataInfo
{
  int format;
  int pitch;
  unsigned char* data;
  int width, height;
};

// Blend modes of CopyPartFromAnotherTexture: 0 alpha blend, 1 darkest-channel cover, 2 colour copy,
// 3 source darkened by the destination, 4 destination darkened by the source.
struct _EngTextureCopyPartSettings
{
  int blendMode;
};

// One 16-bit pixel, low byte first as it lies in memory.
struct _EngTextureBit16
{
  unsigned char low, high;
};

class EngTexture
{
public:
  // deferred 0 constructs at once (Construct); deferred with a name is refused with a log line.
  explicit EngTexture(const char* name = nullptr, char deferred = 0);
  // Destroy, then the back-end object.
  ~EngTexture();
  EngTexture(const EngTexture&) = delete;
  EngTexture& operator=(const EngTexture&) = delete;

  // ---- Creation and loading ---------------------------------------------------------------------
  // Makes a fresh back-end object; refused once a texture is created. The name is not kept.
  bool Construct(const char* name);
  // An empty texture (contents zero) with a 3-D quad; alpha asks for a format with alpha. The pointer
  // forms write back the size made.
  bool CreateEmpty(int width, int height, char alpha);
  bool CreateEmpty(int* width, int* height, char alpha);
  // The same with a 2-D quad in pixels (font sheets).
  bool CreateEmpty2D(int* width, int* height, char alpha);
  // Loads an image file (BMP, TGA, JPEG, PNG; the kind is read from the content) with a 3-D quad. With
  // alpha the texture keeps an alpha channel, filled from the brightness unless alphaType is 2 (the
  // file's alpha) or 9 (opaque). flag has no effect.
  bool LoadFromFile(const char* path, char alpha, char alphaType, char flag);
  // LoadFromFile when the extension names BMP, TGA, JPEG or PNG ("dat" stands for datType); any other
  // kind logs "Unknown extension in file <%s>" and fails.
  bool LoadFromFileUsingExt(const char* path, char alpha, char alphaType, _EngTextureFileExt datType, char flag);
  // Loads the file as a texture that can be drawn into (render target) with a 2-D quad.
  bool LoadFromFileRenderTarget_GL(const char* path);
  // Asynchronous loading does not exist here: NIMP and false (IsAsyncLoadAvailable says so first).
  bool LoadFromFileToMemory(const char* path, char alpha, char alphaType, char flag, EngTga* tga);
  bool LoadFromTextureInMemory(_TexCoords* coords);
  bool IsTextureLoadedToMemory();
  bool IsAsyncLoadAvailable() { return false; }
  bool IsCreated() const;
  // Releases the image and the quad; the handle can load again.
  void Destroy();

  // ---- Drawing (with the device states the caller set) -------------------------------------------
  void Draw();
  // Colour then draw (null colour: opaque white).
  void DrawWithColour(float red, float green, float blue, float alpha);
  void DrawWithColour(const _ColourRGBA* colour);
  // Coordinates (null: the defaults) then draw; the coordinates stay set.
  void DrawPart(float u0, float v0, float u1, float v1);
  void DrawPart(const _TexCoords* coords);
  void DrawPartWithColour(float u0, float v0, float u1, float v1, float red, float green, float blue, float alpha);
  void DrawPartWithColour(float u0, float v0, float u1, float v1, const _ColourRGBA* colour);
  // PositionRatioed then draw (a null rectangle draws at the current position).
  void DrawRatioed(int x, int y, int width, int height);
  void DrawRatioed(float x, float y, float width, float height);
  void DrawRatioed(const _Dimension* rect);
  // Nine-part box over the ratioed rectangle of a 3-D quad: corners of cornerWidth x cornerHeight units
  // taking the texture's edges inset by insetU / insetV; the centre only with drawMiddle.
  void DrawBox(float cornerWidth, float cornerHeight, float insetU, float insetV, char drawMiddle);

  // ---- Position, colour, coordinates -------------------------------------------------------------
  void PositionRatioed(int x, int y, int width, int height);
  void PositionRatioed(float x, float y, float width, float height);
  void PositionRatioed(const _Dimension* rect);
  void PositionPure(float x, float y, float width, float height);
  // plane 0: z = corner1.z, 1: y = corner1.y, 2: x = corner1.x; nothing for a 2-D quad.
  void Position3d(char plane, const _Vector3d* corner1, const _Vector3d* corner2);
  // Components 0..1; null: opaque white. A 2-D quad stays white.
  void SetColour(float red, float green, float blue, float alpha);
  void SetColour(const _ColourRGBA* colour);
  void SetAlpha(float alpha) { SetColour(1, 1, 1, alpha); }
  // Null: the defaults (half a texel inside each edge).
  void SetTextureCoordinates(float u0, float v0, float u1, float v1);
  void SetTextureCoordinates(const _TexCoords* coords);
  // Binds the texture to texture stage 0 for code drawing its own vertices; false when not created.
  bool SetGLDeviceTextureToTexture();

  // ---- Information and pixel access --------------------------------------------------------------
  int GetWidth() const;
  int GetHeight() const;
  // Bits per pixel / 8 of the texture's format.
  int GetNumBytesPerPixel() const;
  // Opens the pixels (formats A8R8G8B8 and X8R8G8B8) and fills the record; ReleasePixelData closes them.
  bool PrepareToGetPixelData(_EngTextureGetPixelDataInfo* info, char forReading, char forWriting);
  // One pixel of an open record; each output may be null. Alpha reads 255 for X8R8G8B8. False for
  // another format ("Format %d not supported", ten lines a run), no record, or a pixel outside.
  bool GetPixelData(const _EngTextureGetPixelDataInfo* info, int x, int y, unsigned char* red, unsigned char* green,
                    unsigned char* blue, unsigned char* alpha);
  // Writes one pixel; alpha only for A8R8G8B8.
  bool SetPixelData(const _EngTextureGetPixelDataInfo* info, int x, int y, unsigned char red, unsigned char green,
                    unsigned char blue, unsigned char alpha);
  // Pixels written through the record reach the drawn image when it is closed; true with a back end.
  bool UpdateTextureFromPixelData(const _EngTextureGetPixelDataInfo* info, char flag);
  void ReleasePixelData(_EngTextureGetPixelDataInfo* info);
  // Replaces every pixel: fourBytes = rows of blue, green, red, alpha; else rows of red, green, blue.
  bool SetTextureFromExternalPixelDataBuffer(const unsigned char* pixels, char fourBytes);
  // Multiplies the channels of a rectangle (width / height below 0: the whole texture); a negative
  // factor leaves its channel; results at most 255.
  bool MultiplyPixels(int x, int y, int width, int height, float red, float green, float blue, float alpha);
  // Copies a scaled part of another texture (sizes below 0: that texture's own) by nearest pixel;
  // useAlpha blends by the settings' mode (null: mode 0).
  bool CopyPartFromAnotherTexture(EngTexture* from, float fromX, float fromY, float fromW, float fromH, float toX,
                                  float toY, float toW, float toH, char useAlpha,
                                  const _EngTextureCopyPartSettings* settings);

  // The back-end object (null until first needed); for the graphics back ends.
  EngTextureGL* GetBackEnd() const { return backEnd; }

private:
  bool Create();
  bool Ready() const;

  EngTextureGL* backEnd = nullptr;
};

// ---- Pixel helpers without a device -----------------------------------------------------------------
// The kind of a path by its extension (case ignored): bmp 1, tga 2, jpg / jpeg 3, png 4, gif 5, dds 6,
// dat the caller's datType; anything else (and a path under 4 characters) 0.
_EngTextureFileExt EngTexture_GetFileTypeFromExtension(const char* path, int datType);
// Alpha of a pixel by rule alphaType (0..9, see EngTexture.cpp).
unsigned char EngTexture_GetPixelAlphaFromBrightness(char alphaType, unsigned char red, unsigned char green,
                                                     unsigned char blue);
// Halves 32-bit (24-bit) pixel data until neither side exceeds maxSize; one information line per step.
char EngTexture_ReduceTextureDataSizeIfNeeded(_EngTextureReduceTextureDataSizeParms* parms, unsigned maxSize);
char EngTexture_Reduce24BitTextureDataSizeIfNeeded(_EngTextureReduceTextureDataSizeParms* parms, unsigned maxSize);
// One halving step from width x height into newWidth x newHeight (each the same or at most half);
// false with "Nothing to do." (the image copied) when neither side shrinks.
char EngTexture_ReducePixelsDataSize(int width, int height, const unsigned* pixels, int newWidth, int newHeight,
                                     unsigned* out);
char EngTexture_ReduceRGBPixelsDataSize(int width, int height, const _EngTextureRGBPixel* pixels, int newWidth,
                                        int newHeight, _EngTextureRGBPixel* out);
// Channel by channel (a + b) / 2 rounded down.
unsigned EngTexture_AveragePixels(unsigned a, unsigned b);
void EngTexture_AverageRGBPixels(const _EngTextureRGBPixel* a, const _EngTextureRGBPixel* b,
                                 _EngTextureRGBPixel* out);
// Places four quarter textures (t1 top left, t2 top right, t3 bottom left, t4 bottom right) as one
// picture over the ratioed rectangle; keepAspect narrows it to 4:3 on wide screens.
void EngTexture_SetPositionsToDrawFourTexturesAsOneRatioed(EngTexture* t1, EngTexture* t2, EngTexture* t3,
                                                           EngTexture* t4, int x, int y, int w, int h,
                                                           char keepAspect);
