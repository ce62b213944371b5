// EngTexture.cpp - the texture handle (forwarding to EngTextureGL) and the pixel helpers that need no
// device.
//
// Index
//   1. Handle: construction, creation, loading
//   2. Handle: drawing, position, colour, pixel access
//   3. File kinds and alpha from brightness
//   4. Halving pixel data
//   5. Four textures as one picture
#include "EngTexture.h"

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngMain.h"
#include "EngMemory.h"
#include "EngTextureGL.h"
#include "EngWindow.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <new>

// =====================================================================================================
// 1. Handle: construction, creation, loading
// =====================================================================================================
EngTexture::EngTexture(const char* name, char deferred)
{
  // A non-zero deferred leaves backEnd null; the first create or load call then makes the object
  // through Create.
  if (!deferred)
    Construct(name);
  else if (name)
    DebugError(ENG_FN, "Cannot set name if not contstructing.");
}

// Destroy acts only while the main device type is selected, but the delete runs in either case, so
// the back-end object goes with the handle even after the device type has changed.
EngTexture::~EngTexture()
{
  Destroy();
  delete backEnd;
}

// A true result means only that no created texture stood in the way. With another device type
// Create makes nothing, and the handle is left without a back end until a later create or load
// call.
bool EngTexture::Construct(const char* name)
{
  if (IsCreated())
  {
    DebugError(ENG_FN, "Must be called before loading textures.");
    return false;
  }
  delete backEnd;
  // Create takes a non-null pointer as an object already made, so without this reset it would keep
  // the pointer just deleted.
  backEnd = nullptr;
  Create();
  return true;
}

// Makes the back end on first need. It also answers true when there is nothing to make, either
// because another device type is selected or because the object exists, so callers must still ask
// Ready before using backEnd.
bool EngTexture::Create()
{
  if (EngMainGetDeviceType() != ENG_DEVICE_MAIN || backEnd)
    return true;
  backEnd = new (std::nothrow) EngTextureGL(this);
  if (!backEnd)
  {
    DebugError(ENG_FN, "No memory (GL)");
    return false;
  }
  return true;
}

// Both halves are needed: the device type can change after the back end was made, and the main
// device type can be selected before one exists.
bool EngTexture::Ready() const { return backEnd && EngMainGetDeviceType() == ENG_DEVICE_MAIN; }

// Passes the addresses of its own parameter copies, so a size adjusted by the back end is not seen
// by the caller; GetWidth and GetHeight tell the size made.
bool EngTexture::CreateEmpty(int width, int height, char alpha) { return CreateEmpty(&width, &height, alpha); }

bool EngTexture::CreateEmpty(int* width, int* height, char alpha)
{
  // The order matters. Create makes the object, Ready then turns down the case where Create had
  // nothing to make, and the short circuit keeps a null backEnd from being followed. The other
  // load calls use the same chain.
  return Create() && Ready() && backEnd->DoCreateEmptyTexture(width, height, alpha, 0, 0, 0);
}

bool EngTexture::CreateEmpty2D(int* width, int* height, char alpha)
{
  // Differs from CreateEmpty only in the fourth argument: 1 asks for the 2-D quad, 0 for the 3-D
  // one.
  return Create() && Ready() && backEnd->DoCreateEmptyTexture(width, height, alpha, 1, 0, 0);
}

bool EngTexture::LoadFromFile(const char* path, char alpha, char alphaType, char flag)
{
  return Create() && Ready() && backEnd->LoadFromFile(path, alpha, alphaType, flag);
}

bool EngTexture::LoadFromFileUsingExt(const char* path, char alpha, char alphaType, _EngTextureFileExt datType,
                                      char flag)
{
  return Create() && Ready() && backEnd->LoadFromFileUsingExt(path, alpha, alphaType, datType, flag);
}

bool EngTexture::LoadFromFileRenderTarget_GL(const char* path)
{
  // The same two tests as in the other loaders, but a refusal here is logged instead of passing
  // silently.
  if (!Create() || !Ready())
  {
    DebugErrorCode(ENG_FN, NSTP);
    return false;
  }
  return backEnd->LoadFromFileRenderTarget(path);
}

bool EngTexture::LoadFromFileToMemory(const char* path, char alpha, char alphaType, char flag, EngTga* tga)
{
  DebugErrorCode(ENG_FN, NIMP);
  return false;
}

bool EngTexture::LoadFromTextureInMemory(_TexCoords* coords)
{
  DebugErrorCode(ENG_FN, NIMP);
  return false;
}

bool EngTexture::IsTextureLoadedToMemory()
{
  DebugErrorCode(ENG_FN, NIMP);
  return false;
}

// A back end may exist without holding a texture, so Ready alone is not enough. With another
// device type the answer is false even if an image was loaded earlier.
bool EngTexture::IsCreated() const { return Ready() && backEnd->IsCreated(); }

// Keeps the back-end object and clears only what it holds; the pointer itself is deleted in
// Construct and the destructor alone.
void EngTexture::Destroy()
{
  if (Ready())
    backEnd->Destroy();
}

// =====================================================================================================
// 2. Handle: drawing, position, colour, pixel access
// =====================================================================================================
void EngTexture::Draw()
{
  if (Ready())
    backEnd->Draw();
}

void EngTexture::DrawWithColour(float red, float green, float blue, float alpha)
{
  if (Ready())
    backEnd->DrawWithColour(red, green, blue, alpha);
}

void EngTexture::DrawWithColour(const _ColourRGBA* c)
{
  if (c)
    DrawWithColour(c->red, c->green, c->blue, c->alpha);
  else
    DrawWithColour(1, 1, 1, 1);
}

void EngTexture::DrawPart(float u0, float v0, float u1, float v1)
{
  if (Ready())
    backEnd->DrawPart(u0, v0, u1, v1);
}

void EngTexture::DrawPart(const _TexCoords* coords)
{
  if (!Ready())
    return;
  // The coordinates must be set before the draw that is to use them. They go to the back end even
  // when null, which selects its defaults.
  backEnd->SetTextureCoordinates(coords);
  backEnd->Draw();
}

void EngTexture::DrawPartWithColour(float u0, float v0, float u1, float v1, float red, float green, float blue,
                                    float alpha)
{
  if (Ready())
    backEnd->DrawPartWithColour(u0, v0, u1, v1, red, green, blue, alpha);
}

void EngTexture::DrawPartWithColour(float u0, float v0, float u1, float v1, const _ColourRGBA* c)
{
  if (c)
    DrawPartWithColour(u0, v0, u1, v1, c->red, c->green, c->blue, c->alpha);
  else
    DrawPartWithColour(u0, v0, u1, v1, 1, 1, 1, 1);
}

// No Ready test is needed here, as both calls make their own and do nothing without a back end.
void EngTexture::DrawRatioed(int x, int y, int width, int height)
{
  PositionRatioed(x, y, width, height);
  Draw();
}

void EngTexture::DrawRatioed(float x, float y, float width, float height)
{
  PositionRatioed(x, y, width, height);
  Draw();
}

void EngTexture::DrawRatioed(const _Dimension* rect)
{
  PositionRatioed(rect);
  Draw();
}

void EngTexture::DrawBox(float cornerWidth, float cornerHeight, float insetU, float insetV, char drawMiddle)
{
  if (Ready())
    backEnd->DrawBox(cornerWidth, cornerHeight, insetU, insetV, drawMiddle);
}

// Converts and hands over to the float form, so whole-number and fractional positions reach the
// back end by one path.
void EngTexture::PositionRatioed(int x, int y, int width, int height)
{
  PositionRatioed(float(x), float(y), float(width), float(height));
}

void EngTexture::PositionRatioed(float x, float y, float width, float height)
{
  if (Ready())
    backEnd->PositionRatioed(x, y, width, height);
}

void EngTexture::PositionRatioed(const _Dimension* rect)
{
  if (rect)
    PositionRatioed(rect->x, rect->y, rect->width, rect->height);
}

void EngTexture::PositionPure(float x, float y, float width, float height)
{
  if (Ready())
    backEnd->PositionPure(x, y, width, height);
}

void EngTexture::Position3d(char plane, const _Vector3d* corner1, const _Vector3d* corner2)
{
  if (Ready())
    backEnd->Position3d(plane, corner1, corner2);
}

void EngTexture::SetColour(float red, float green, float blue, float alpha)
{
  if (Ready())
    backEnd->SetColour(red, green, blue, alpha);
}

void EngTexture::SetColour(const _ColourRGBA* c)
{
  if (c)
    SetColour(c->red, c->green, c->blue, c->alpha);
  else
    SetColour(1, 1, 1, 1);
}

void EngTexture::SetTextureCoordinates(float u0, float v0, float u1, float v1)
{
  if (Ready())
    backEnd->SetTextureCoordinates(u0, v0, u1, v1);
}

void EngTexture::SetTextureCoordinates(const _TexCoords* coords)
{
  if (Ready())
    backEnd->SetTextureCoordinates(coords);
}

bool EngTexture::SetGLDeviceTextureToTexture() { return Ready() && backEnd->SetDeviceTexture(); }

int EngTexture::GetWidth() const { return Ready() ? backEnd->GetWidth() : 0; }

int EngTexture::GetHeight() const { return Ready() ? backEnd->GetHeight() : 0; }

// Whole division: 32 bits give 4, 24 give 3 and 16 give 2. The 0 without a back end must not be
// used as a divisor or a row step.
int EngTexture::GetNumBytesPerPixel() const { return Ready() ? backEnd->GetBits() / 8 : 0; }

bool EngTexture::PrepareToGetPixelData(_EngTextureGetPixelDataInfo* info, char forReading, char forWriting)
{
  return Ready() && backEnd->PrepareToGetPixelData(info, forReading, forWriting);
}

bool EngTexture::GetPixelData(const _EngTextureGetPixelDataInfo* info, int x, int y, unsigned char* red,
                              unsigned char* green, unsigned char* blue, unsigned char* alpha)
{
  // The back-end function is static and works from the record alone. The pixel read is therefore
  // that of the texture the record was opened on, whichever handle is asked; this handle adds only
  // its Ready test. SetPixelData works the same way.
  return Ready() && EngTextureGL::GetPixelData(info, x, y, red, green, blue, alpha);
}

bool EngTexture::SetPixelData(const _EngTextureGetPixelDataInfo* info, int x, int y, unsigned char red,
                              unsigned char green, unsigned char blue, unsigned char alpha)
{
  return Ready() && EngTextureGL::SetPixelData(info, x, y, red, green, blue, alpha);
}

// Moves no pixels and looks at neither parameter, so a caller that has written pixels must still
// call ReleasePixelData.
bool EngTexture::UpdateTextureFromPixelData(const _EngTextureGetPixelDataInfo* info, char flag) { return Ready(); }

void EngTexture::ReleasePixelData(_EngTextureGetPixelDataInfo* info)
{
  // The main device type must still be selected when the record is closed; otherwise this does
  // nothing and the pixels stay open.
  if (Ready())
    backEnd->ReleasePixelData(info);
}

bool EngTexture::SetTextureFromExternalPixelDataBuffer(const unsigned char* pixels, char fourBytes)
{
  return Ready() && backEnd->SetTextureFromExternalPixelDataBuffer(pixels, fourBytes);
}

bool EngTexture::MultiplyPixels(int x, int y, int width, int height, float red, float green, float blue, float alpha)
{
  return Ready() && backEnd->TransformPixels(ENG_PIXELS_MULTIPLY, x, y, width, height, red, green, blue, alpha);
}

bool EngTexture::CopyPartFromAnotherTexture(EngTexture* from, float fromX, float fromY, float fromW, float fromH,
                                            float toX, float toY, float toW, float toH, char useAlpha,
                                            const _EngTextureCopyPartSettings* settings)
{
  return Ready() && backEnd->CopyPartOfAnotherTexture(from, fromX, fromY, fromW, fromH, toX, toY, toW, toH, useAlpha,
                                                      settings);
}

// =====================================================================================================
// 3. File kinds and alpha from brightness
// =====================================================================================================
_EngTextureFileExt EngTexture_GetFileTypeFromExtension(const char* path, int datType)
{
  if (!path)
    return 0;
  size_t length = strlen(path);
  // Also protects the index below: length is unsigned, so length - 4 would wrap round for a
  // shorter path.
  if (length < 4)
    return 0;
  const char* ext;
  // Looks for the dot at the two places a known extension allows. "a.tga" has length 5 and its dot
  // at index 1, so ext starts at 2; "a.jpeg" has length 6 and fails this test, but its dot at
  // index 1 = 6 - 5 is found by the next one.
  if (path[length - 4] == '.')
    ext = path + length - 3;
  else if (length >= 5 && path[length - 5] == '.')
    ext = path + length - 4;
  else
    return 0;
  static const struct
  {
    const char* ext;
    int kind;
  } kKinds[] = {{"bmp", ENG_IMAGE_BMP}, {"tga", ENG_IMAGE_TGA}, {"jpg", ENG_IMAGE_JPEG}, {"jpeg", ENG_IMAGE_JPEG},
                {"png", ENG_IMAGE_PNG}, {"gif", ENG_IMAGE_GIF}, {"dds", ENG_IMAGE_DDS}};
  for (const auto& k : kKinds)
    if (strcasecmp(ext, k.ext) == 0)
      return k.kind;
  // The game's numbered data files hold images of a kind only the caller knows.
  if (strcasecmp(ext, "dat") == 0)
    return datType;
  return 0;
}

// Rules by alphaType (max / min: the brightest / darkest of red, green, blue):
//   0 opaque; 1 clear; 2 the file's own (callers never ask; logged); 3 max (dark is transparent);
//   4 ramp up from max 32 to 64 in steps of 8; 5 max x 8 below 32, else opaque; 6 255 - min;
//   7 opaque below min 192, ramp down to 0 at 224; 8 opaque below min 224, ramp down; 9 opaque.
unsigned char EngTexture_GetPixelAlphaFromBrightness(char alphaType, unsigned char red, unsigned char green,
                                                     unsigned char blue)
{
  // The counters last for the whole run and are shared by all textures. They limit only the log
  // lines, as this runs per pixel; the result stays 0 after the limit is reached.
  static int fileAlphaLines = 0, unknownLines = 0;
  // Held as int so that the products and differences below are worked out in full before being cut
  // to a byte.
  const int hi = std::max(red, std::max(green, blue));
  const int lo = std::min(red, std::min(green, blue));
  switch (alphaType)
  {
  case 0:
  case 9:
    return 255;
  case 1:
    return 0;
  case 2:
    if (fileAlphaLines < 20)
    {
      ++fileAlphaLines;
      DebugError(ENG_FN, "Alpha from file specified");
    }
    return 0;
  case 3:
    return (unsigned char)hi;
  case 4:
    // Worked values: 32 gives 0, 40 gives 64, 63 gives 248, and from 64 on 255.
    return hi < 32 ? 0 : hi < 64 ? (unsigned char)((hi - 32) * 8) : 255;
  case 5:
    // Brightness 31 gives 248, the last step before opaque; without the test, 32 x 8 = 256 would
    // wrap to 0 in a byte.
    return hi < 32 ? (unsigned char)(hi * 8) : 255;
  case 6:
    return (unsigned char)(255 - lo);
  case 7:
    // 192 gives 248, 200 gives 184 and 223 gives 0, so the ramp meets the clear range without a
    // jump.
    return lo < 192 ? 255 : lo < 224 ? (unsigned char)(248 - (lo - 192) * 8) : 0;
  case 8:
    // No upper test is needed: lo is at most 255, and 248 - 31 x 8 is exactly 0.
    return lo < 224 ? 255 : (unsigned char)(248 - (lo - 224) * 8);
  default:
    if (unknownLines < 5)
    {
      ++unknownLines;
      DebugError(ENG_FN, "Unknown alpha type %d", alphaType);
    }
    return 0;
  }
}

// =====================================================================================================
// 4. Halving pixel data
// =====================================================================================================
unsigned EngTexture_AveragePixels(unsigned a, unsigned b)
{
  // Per byte (a + b) / 2: the shared bits plus half the differing ones, with no carry between bytes.
  return (a & b) + (((a ^ b) & 0xFEFEFEFEu) >> 1);
}

// The sums are made as int, so 255 + 255 = 510 halves to 255 without wrapping.
void EngTexture_AverageRGBPixels(const _EngTextureRGBPixel* a, const _EngTextureRGBPixel* b, _EngTextureRGBPixel* out)
{
  out->red = (unsigned char)((a->red + b->red) / 2);
  out->green = (unsigned char)((a->green + b->green) / 2);
  out->blue = (unsigned char)((a->blue + b->blue) / 2);
}

namespace
{
// The two overloads give both pixel kinds one name, which lets ReduceStep be written once and pick
// the right averaging by type.
unsigned Average(unsigned a, unsigned b) { return EngTexture_AveragePixels(a, b); }

_EngTextureRGBPixel Average(const _EngTextureRGBPixel& a, const _EngTextureRGBPixel& b)
{
  _EngTextureRGBPixel out;
  EngTexture_AverageRGBPixels(&a, &b, &out);
  return out;
}

// One halving step for either pixel kind. A side that shrinks must at least halve (an odd last row or
// column is dropped); a side that does not shrink must stay: anything else would read past the input.
template <typename Pixel>
char ReduceStep(const char* fn, int width, int height, const Pixel* in, int newWidth, int newHeight, Pixel* out)
{
  if (width <= 0 || height <= 0 || newWidth <= 0 || newHeight <= 0 || !in || !out)
  {
    DebugErrorCode(fn, BAPA);
    return 0;
  }
  // The copy keeps the input's size and row length, so out must hold width x height pixels here,
  // even if a larger size was asked for. The result is 0 although out has been filled.
  if (newWidth >= width && newHeight >= height)
  {
    DebugError(fn, "Nothing to do.");
    memcpy(out, in, sizeof(Pixel) * size_t(width) * size_t(height));
    return 0;
  }
  const bool halveW = newWidth < width, halveH = newHeight < height;
  // With width 5 a newWidth of 2 reads columns 0 to 3, while 3 would read column 5, outside the
  // row. The last two tests catch one side growing while the other shrinks, which the test above
  // lets through.
  if ((halveW && newWidth > width / 2) || (halveH && newHeight > height / 2) || newWidth > width ||
      newHeight > height)
  {
    DebugErrorCode(fn, BAPA);
    return 0;
  }
  for (int y = 0; y < newHeight; ++y)
  {
    // Rows are packed without padding, so one row is exactly width pixels. The size_t conversion
    // comes before the multiplication to keep large images from overflowing int.
    const Pixel* row0 = in + size_t(halveH ? 2 * y : y) * width;
    const Pixel* row1 = halveH ? row0 + width : row0;
    Pixel* dst = out + size_t(y) * newWidth;
    for (int x = 0; x < newWidth; ++x)
    {
      // Averages in pairs, each rounding down, so the result can fall below the true mean: 0, 1,
      // 1, 2 give 0 and 1, then 0, where the mean is 1.
      if (halveW && halveH)
        dst[x] = Average(Average(row0[2 * x], row0[2 * x + 1]), Average(row1[2 * x], row1[2 * x + 1]));
      else if (halveH)
        dst[x] = Average(row0[x], row1[x]);
      else
        dst[x] = Average(row0[2 * x], row0[2 * x + 1]);
    }
  }
  return 1;
}

// Each pass halves both sides, even if just one is too long, which keeps the proportions. With
// maxSize 256, 1024x256 becomes 512x128 and then 256x64. Data that already fits is left alone and
// counts as success.
template <typename Pixel>
char ReduceUntilFits(const char* fn, const char* owner, _EngTextureReduceTextureDataSizeParms* p, unsigned maxSize)
{
  if (!p || p->width <= 0 || p->height <= 0 || !p->data)
  {
    DebugErrorCode(fn, BAPA);
    return 0;
  }
  // No side can fit a limit of 0, so the loop would throw away detail down to a side of 1 and then
  // fail.
  if (maxSize == 0)
  {
    DebugError(fn, "No max texture size.");
    return 0;
  }
  while (unsigned(p->width) > maxSize || unsigned(p->height) > maxSize)
  {
    const int newWidth = p->width / 2, newHeight = p->height / 2;
    // A side of 1 cannot be halved: the data stays as it is.
    if (newWidth <= 0 || newHeight <= 0)
    {
      DebugErrorCode(fn, BAPA);
      return 0;
    }
    DebugInfoFn(fn, "Reducing size to %dx%d as %dx%d is too big (%d).", newWidth, newHeight, p->width, p->height,
                int(maxSize));
    Pixel* reduced = static_cast<Pixel*>(EngMalloc(unsigned(sizeof(Pixel) * size_t(newWidth) * newHeight), owner, 1));
    // Failure in a later pass does not undo earlier ones: p still holds the last finished size
    // with its matching block, which the caller goes on owning.
    if (!reduced)
      return 0;
    if (!ReduceStep(fn, p->width, p->height, static_cast<const Pixel*>(p->data), newWidth, newHeight, reduced))
    {
      // The new block has not been handed to p yet, so it must be freed here or it would be lost.
      EngFree(reduced, 0, owner);
      return 0;
    }
    // The old block is the source of the step and may be freed only after it succeeded. Any
    // pointer the caller copied from p->data beforehand is invalid from here on, so it must be
    // read again from the record.
    EngFree(p->data, 0, owner);
    p->data = reduced;
    p->width = newWidth;
    p->height = newHeight;
  }
  return 1;
}
}  // namespace

char EngTexture_ReducePixelsDataSize(int width, int height, const unsigned* pixels, int newWidth, int newHeight,
                                     unsigned* out)
{
  // Passes its own ENG_FN so that lines logged by the shared template carry this function's tag.
  return ReduceStep(ENG_FN, width, height, pixels, newWidth, newHeight, out);
}

char EngTexture_ReduceRGBPixelsDataSize(int width, int height, const _EngTextureRGBPixel* pixels, int newWidth,
                                        int newHeight, _EngTextureRGBPixel* out)
{
  // Each pixel takes three bytes and rows follow each other directly; rows padded to a multiple of
  // four bytes would be read askew.
  return ReduceStep(ENG_FN, width, height, pixels, newWidth, newHeight, out);
}

char EngTexture_ReduceTextureDataSizeIfNeeded(_EngTextureReduceTextureDataSizeParms* parms, unsigned maxSize)
{
  // The pixel type has to be named, as data is a void pointer and nothing can be deduced from it.
  // The caller must choose the function that matches its data, since the record does not say how
  // wide a pixel is.
  return ReduceUntilFits<unsigned>(ENG_FN, "EngTexture_ReduceTextureDataSizeIfNeeded", parms, maxSize);
}

char EngTexture_Reduce24BitTextureDataSizeIfNeeded(_EngTextureReduceTextureDataSizeParms* parms, unsigned maxSize)
{
  return ReduceUntilFits<_EngTextureRGBPixel>(ENG_FN, "EngTexture_Reduce24BitTextureDataSizeIfNeeded", parms,
                                              maxSize);
}

// =====================================================================================================
// 5. Four textures as one picture
// =====================================================================================================
void EngTexture_SetPositionsToDrawFourTexturesAsOneRatioed(EngTexture* t1, EngTexture* t2, EngTexture* t3,
                                                           EngTexture* t4, int x, int y, int w, int h,
                                                           char keepAspect)
{
  // The window's 4:3 correction factor: below 1 on screens wider than 4:3.
  if (keepAspect && EngInterfaceScaleX != 1.0f)
  {
    const int newWidth = int(float(w) * EngInterfaceScaleX);
    // Centres the narrowed picture and must use the old w, so it comes before the assignment
    // below. With w 640 and a factor of 0.75, newWidth is 480 and x moves right by 80.
    x += (w - newWidth) / 2;
    w = newWidth;
  }
  // Neighbouring quarters share the edge at x + hw or y + hh, so there is no gap between them. An
  // odd size loses one unit at the right or bottom: 641 gives two halves of 320.
  const int hw = w / 2, hh = h / 2;
  EngTexture* const textures[4] = {t1, t2, t3, t4};
  const int at[4][2] = {{x, y}, {x + hw, y}, {x, y + hh}, {x + hw, y + hh}};
  for (int i = 0; i < 4; ++i)
  {
    // A missing quarter is logged, counted from 1, and the others are still placed. Only positions
    // are set; drawing is left to the caller.
    if (textures[i])
      textures[i]->PositionRatioed(at[i][0], at[i][1], hw, hh);
    else
      DebugError(ENG_FN, "No texture %d.", i + 1);
  }
}
