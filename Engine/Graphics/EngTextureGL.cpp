// EngTextureGL.cpp - the GL back end of a texture: creation and loading into memory, the GL copy, the
// quad, positioning, drawing, render targets and the table of format names. Pixel work is in
// EngTextureGLPixels.cpp.
//
// Index
//   1. Process-wide state, the texture resolver, test hooks
//   2. Creation and loading
//   3. The GL copy
//   4. Quad, coordinates, colour
//   5. Position and drawing
//   6. Render target
//   7. Format names
#include "EngTextureGL.h"

#include "EngCompression.h"
#include "EngDebug.h"
#include "EngDeviceGL.h"
#include "EngFile.h"
#include "EngImageDecode.h"
#include "EngMemory.h"
#include "EngUtilsGL.h"
#include "EngVertexBufferGL.h"
#include "EngWindow.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

// =====================================================================================================
// 1. Process-wide state, the texture resolver, test hooks
// =====================================================================================================
namespace
{
bool g_memoryOnly = false;
int g_forceFormat = 0;
int g_ratioedSizeLines = 0;  // "Invalid sizes" of PositionRatioed: ten lines a run
// Images from files under this folder may let their copy in memory go after upload: the game's data,
// which nothing writes while the game runs (players' pictures and designs live elsewhere and may change).
std::string g_reloadableFolder = "Data/";

bool IsReloadable(const char* path)
{
  const size_t n = g_reloadableFolder.size();
  if (n == 0 || strlen(path) <= n)
    return false;
  for (size_t i = 0; i < n; ++i)
  {
    const char a = path[i] == '\\' ? '/' : path[i];
    if (std::tolower((unsigned char)a) != std::tolower((unsigned char)g_reloadableFolder[i]))
      return false;
  }
  return true;
}

// The drawing objects ask for a texture's GL name through the device; the name is made or refreshed
// from memory at that moment.
unsigned ResolveTexture(const EngTexture* texture)
{
  EngTextureGL* backEnd = texture ? texture->GetBackEnd() : nullptr;
  return backEnd ? backEnd->GetGLTexture() : 0;
}

// Bits per pixel and alpha of the texture formats: the device's surface formats plus the luminance one.
int BitsOfFormat(int format, char* hasAlpha)
{
  if (format == ENG_FMT_L8)
  {
    *hasAlpha = 1;
    return 8;
  }
  return EngUtilsGL_GetBitdepthFromFormat(format, hasAlpha, 1);
}

int BytesOfFormat(int format)
{
  char alpha = 0;
  return format == ENG_FMT_L8 ? 1 : EngUtilsGL_GetBitdepthFromFormat(format, &alpha, 0) / 8;
}

// Decoded pixels (R, G, B, A) in a texture's format, for L8, A8R8G8B8 and X8R8G8B8; out may be rgba
// itself (no pixel is written before it is read).
void PixelsFromRgba(const unsigned char* rgba, size_t count, int format, unsigned char* out)
{
  for (size_t i = 0; i < count; ++i, rgba += 4)
  {
    const unsigned char r = rgba[0], g = rgba[1], b = rgba[2], a = rgba[3];
    if (format == ENG_FMT_L8)
    {
      // Luminance with the weights of the classic loader.
      out[i] = (unsigned char)(0.2125f * r + 0.7154f * g + 0.0721f * b + 0.5f);
      continue;
    }
    unsigned char* d = out + i * 4;
    d[0] = b;
    d[1] = g;
    d[2] = r;
    d[3] = format == ENG_FMT_A8R8G8B8 ? a : 255;
  }
}

// A data image's strip of rows on its way from the file to the GPU: 64 rows of a 1024-pixel picture.
constexpr size_t kStreamStripBytes = 256 * 1024;

// Texture unit 0 bound to a texture for an upload of rows of 4-byte pixels; the unit and the binding
// before are put back at the end. Quads collected before are drawn first, with the old pixels.
class UploadBinding
{
public:
  explicit UploadBinding(unsigned texture)
  {
    EngDeviceGLFlushQuads();
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  }
  ~UploadBinding()
  {
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    glActiveTexture(GLenum(unit));
  }
  UploadBinding(const UploadBinding&) = delete;
  UploadBinding& operator=(const UploadBinding&) = delete;

private:
  GLint unit = 0, bound = 0;
};

// The bound texture's one level: width x height of the format, from rows of blue, green, red, alpha
// bytes (null: the store alone, filled later), sampled linearly.
void DefineTextureLevel(int format, int width, int height, const void* bgra)
{
  // X8R8G8B8 keeps no alpha on the GPU either, so it samples (and blends) as opaque.
  const GLint internal = format == ENG_FMT_X8R8G8B8 ? GL_RGB8 : GL_RGBA8;
  glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}
}  // namespace

void EngTextureGL::TestSetMemoryOnly(bool on) { g_memoryOnly = on; }
bool EngTextureGL::IsAvailable() { return EngDeviceGLGetReady() || g_memoryOnly; }
void EngTextureGL::TestForceFormat(int newFormat) { g_forceFormat = newFormat; }
void EngTextureGL::SetReloadableFolder(const char* prefix) { g_reloadableFolder = prefix ? prefix : ""; }

EngTextureGL::EngTextureGL(EngTexture* owner) : owner(owner) { EngDeviceGLSetTextureResolver(ResolveTexture); }

EngTextureGL::~EngTextureGL()
{
  Destroy();
  delete quad;
}

// =====================================================================================================
// 2. Creation and loading
// =====================================================================================================
bool EngTextureGL::MakeImage(int w, int h, int newFormat, char newTwoD, char newRenderTarget)
{
  const int bytes = BytesOfFormat(newFormat);
  if (w <= 0 || h <= 0 || w > ENG_TEXTURE_MAX_SIDE || h > ENG_TEXTURE_MAX_SIDE || bytes <= 0)
    return false;
  try
  {
    pixels.assign(size_t(w) * h * bytes, 0);
  }
  catch (const std::bad_alloc&)
  {
    return false;
  }
  // The filler byte of X8R8G8B8 reads as opaque wherever it ends up (files, GL).
  if (newFormat == ENG_FMT_X8R8G8B8)
    for (size_t i = 3; i < pixels.size(); i += 4)
      pixels[i] = 255;
  pitch = w * bytes;
  renderTarget = newRenderTarget;
  twoD = newTwoD;
  return true;
}

bool EngTextureGL::DoCreateEmptyTexture(int* w, int* h, char alpha, char newTwoD, char newRenderTarget,
                                        char lightOnly)
{
  if (!IsAvailable() || !w || !h || *w == 0 || *h == 0)
    return false;
  if ((newTwoD || newRenderTarget) && lightOnly)
  {
    DebugError(ENG_FN, "Parameter error");
    return false;
  }
  if (created)
  {
    DebugError(ENG_FN, "Texture already exists");
    Destroy();
  }
  Destroy();
  int newFormat = ENG_FMT_X8R8G8B8;
  if (lightOnly)
    newFormat = ENG_FMT_L8;
  else if (newRenderTarget)
    newFormat = ENG_FMT_X8R8G8B8;  // the frame's own format: no alpha
  else if (g_forceFormat)
    newFormat = g_forceFormat;
  else if (!EngUtilsGL_GetSupportedSurfaceFormat(&newFormat, alpha))
    newFormat = alpha ? ENG_FMT_A8R8G8B8 : ENG_FMT_X8R8G8B8;
  if (!MakeImage(*w, *h, newFormat, newTwoD, newRenderTarget))
  {
    DebugError(ENG_FN, "Could not create texture");
    return false;
  }
  if (!DoFinaliseTextureCreation(*w, *h, 0, newFormat, newTwoD))
    return false;
  ResetTextureCoordinates();
  return true;
}

bool EngTextureGL::LoadFromFile(const char* path, char alpha, char alphaType, char flag)
{
  return DoLoadFromFile(path, alpha, alphaType, 0, 0);
}

bool EngTextureGL::LoadFromFileRenderTarget(const char* path) { return DoLoadFromFile(path, 0, 0, 2, 0); }

bool EngTextureGL::LoadFromFileUsingExt(const char* path, char alpha, char alphaType, _EngTextureFileExt datType,
                                        char flag)
{
  if (!owner)
    return false;
  const int kind = EngTexture_GetFileTypeFromExtension(path, datType);
  if (kind >= ENG_IMAGE_BMP && kind <= ENG_IMAGE_PNG)
    return LoadFromFile(path, alpha, alphaType, flag);
  DebugError(ENG_FN, "Unknown extension in file <%s>", EngStringOrNone(path));
  return false;
}

bool EngTextureGL::DoLoadFromFile(const char* path, char alpha, char alphaType, char kind, char lightOnly)
{
  if (!IsAvailable())
    return false;
  if (!path || !path[0])
  {
    DebugError(ENG_FN, "No file specified");
    return false;
  }
  if (!EngFileExists(path, 0))
  {
    DebugError(ENG_FN, "File does not exist <%s>", path);
    return false;
  }
  if (kind && lightOnly)
  {
    DebugError(ENG_FN, "Cannot specify both 2d and light only flags");
    return false;
  }
  if (created)
  {
    DebugError(ENG_FN, "Texture already exists <%s>", path);
    Destroy();
  }
  Destroy();
  const int newFormat = lightOnly ? ENG_FMT_L8 : (alpha && kind != 2) ? ENG_FMT_A8R8G8B8 : ENG_FMT_X8R8G8B8;

  const bool alphaFromBrightness = alpha && alphaType != 2 && alphaType != 9;
  int w = 0, h = 0;
  // A data image goes from its file to the GPU a strip at a time, never whole in memory.
  if (kind != 2 && !lightOnly && IsReloadable(path) &&
      StreamImageFileToGL(path, newFormat, alphaFromBrightness ? alphaType : -1, &w, &h))
  {
    pitch = w * 4;
    renderTarget = 0;
    if (!DoFinaliseTextureCreation(w, h, 0, newFormat, kind != 0))
      return false;
    sourcePath = path;
    sourceAlphaType = alphaFromBrightness ? alphaType : -1;
    return true;
  }
  if (!ReadImageFile(path, newFormat, kind != 0, kind == 2, &w, &h))
    return false;
  if (!DoFinaliseTextureCreation(w, h, 0, newFormat, kind != 0))
    return false;
  bool alphaMade = true;
  if (alphaFromBrightness && !SetupAlphaChannel(alphaType))
  {
    DebugWarningFn(ENG_FN, "Warning - could not setup alpha channel");
    alphaMade = false;
  }
  ResetTextureCoordinates();
  // A data image drawn as loaded can be read again: its copy in memory goes once it is on the GPU.
  if (kind != 2 && alphaMade && IsReloadable(path))
  {
    sourcePath = path;
    sourceAlphaType = alphaFromBrightness ? alphaType : -1;
    if (GetGLTexture())
      LetImageGo();
  }
  return true;
}

bool EngTextureGL::ReadImageFile(const char* path, int newFormat, char newTwoD, char newRenderTarget, int* w, int* h)
{
  // The file's bytes decide its kind (numbered data files carry no telling extension). Sizes are checked
  // before decoding, so a damaged or hostile header cannot ask for a huge allocation.
  unsigned size = 0;
  unsigned char* file = static_cast<unsigned char*>(EngFileReadFileContentsToMemory(path, 0, 0, &size));
  EngDecodedImage image;
  const bool decoded = image.Decode(file, size, ENG_TEXTURE_MAX_SIDE);
  EngFree(file, 0, ENG_FN);
  *w = image.Width(), *h = image.Height();
  if (!decoded || !MakeImage(*w, *h, newFormat, newTwoD, newRenderTarget))
  {
    DebugError(ENG_FN, "Could not load <%s>", path);
    DebugInfoFn(ENG_FN, "Image <%s>: %s", path, decoded ? "out of memory" : image.Reason());
    pixels.clear();
    return false;
  }
  PixelsFromRgba(image.Rgba(), size_t(*w) * *h, newFormat, pixels.data());
  return true;
}

bool EngTextureGL::StreamImageFileToGL(const char* path, int newFormat, int alphaType, int* w, int* h)
{
  if (!EngDeviceGLGetReady() || (newFormat != ENG_FMT_A8R8G8B8 && newFormat != ENG_FMT_X8R8G8B8))
    return false;
  unsigned size = 0;
  unsigned char* file = static_cast<unsigned char*>(EngFileReadFileContentsToMemory(path, 0, 0, &size));
  EngPngRows rows;
  // Anything but a PNG read by rows (other kinds, interlaced or refused PNGs) is left to the whole
  // decode, which says why a file cannot be read.
  std::vector<unsigned char> strip;
  if (!file || rows.Open(file, size, ENG_TEXTURE_MAX_SIDE) != EngPngRows::ROWS_READY)
  {
    EngFree(file, 0, ENG_FN);
    return false;
  }
  const int width = rows.Width(), height = rows.Height();
  const int stripRows = std::clamp(int(kStreamStripBytes / (size_t(width) * 4)), 1, height);
  try
  {
    strip.resize(size_t(stripRows) * width * 4);
  }
  catch (const std::bad_alloc&)
  {
    EngFree(file, 0, ENG_FN);
    return false;
  }
  if (!glTexture)
    glGenTextures(1, &glTexture);
  glGeneration = EngDeviceGLGetGeneration();
  bool decoded = true;
  {
    UploadBinding binding(glTexture);
    EngUtilsGL_ClearPendingErrors(ENG_FN);
    DefineTextureLevel(newFormat, width, height, nullptr);
    for (int y = 0, n = 0; decoded && y < height; y += n)
    {
      n = std::min(stripRows, height - y);
      decoded = rows.ReadRows(strip.data(), n);
      if (!decoded)
        break;
      const size_t count = size_t(n) * width;
      PixelsFromRgba(strip.data(), count, newFormat, strip.data());
      if (alphaType >= 0)
        AlphaFromBrightness(strip.data(), count, char(alphaType));
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width, n, GL_BGRA, GL_UNSIGNED_BYTE, strip.data());
    }
  }
  EngFree(file, 0, ENG_FN);
  const bool uploaded = EngUtilsGL_CheckGL(ENG_FN, "glTexSubImage2D");
  if (!decoded || !uploaded)
  {
    // The whole decode tries the file next, and says why it fails.
    if (!decoded)
      DebugInfoFn(ENG_FN, "Image <%s> by rows: %s", path, rows.Reason());
    glDeleteTextures(1, &glTexture);
    glTexture = 0;
    glStale = 1;
    return false;
  }
  glStale = 0;
  EngDeviceGLTexturesChanged();
  *w = width;
  *h = height;
  return true;
}

bool EngTextureGL::RestoreImage()
{
  if (!pixels.empty())
    return true;
  if (!created || !CanRestoreImage())
    return false;
  if (!packedImage.empty())
  {
    unsigned size = 0;
    char* unpacked = QZDecompressData(packedImage.data(), unsigned(packedImage.size()), &size);
    if (!unpacked || size != size_t(pitch) * height)
    {
      // As for a file that cannot be read: said once, and the texture has no image from now on.
      DebugError(ENG_FN, "Could not unpack the image again (%u bytes)", size);
      EngFree(unpacked, 0, ENG_FN);
      packedImage.clear();
      packedImage.shrink_to_fit();
      return false;
    }
    pixels.assign(unpacked, unpacked + size);
    EngFree(unpacked, 0, ENG_FN);
    return true;
  }
  int w = 0, h = 0;
  if (!ReadImageFile(sourcePath.c_str(), format, twoD, renderTarget, &w, &h) || w != width || h != height)
  {
    // Said once: without a source the texture has no image from now on and draws nothing.
    DebugError(ENG_FN, "Could not read the image again <%s>", sourcePath.c_str());
    pixels.clear();
    sourcePath.clear();
    return false;
  }
  if (sourceAlphaType >= 0)
    FillAlphaFromBrightness(sourceAlphaType);
  return true;
}

bool EngTextureGL::KeepImage()
{
  if (!RestoreImage())
    return false;
  sourcePath.clear();
  packedImage.clear();
  packedImage.shrink_to_fit();
  return true;
}

bool EngTextureGL::KeepPackedCopyOnly()
{
  if (!created || pixels.empty() || locked || holdingSurface || renderTarget)
    return false;
  unsigned size = 0;
  char* packed = QZCompressData(pixels.data(), unsigned(pixels.size()), &size);
  if (!packed)
    return false;
  packedImage.assign(packed, packed + size);
  EngFree(packed, 0, ENG_FN);
  // A file to read again is no longer the image's source: the packed copy is.
  sourcePath.clear();
  LetImageGo();
  return true;
}

bool EngTextureGL::DoFinaliseTextureCreation(int w, int h, int newBits, int newFormat, char newTwoD)
{
  // The image is in memory, or already on the GPU alone (a data image sent there from its file).
  if (pixels.empty() && (!glTexture || glStale))
  {
    DebugError(ENG_FN, "Invalid texture passed in");
    created = 0;
    return false;
  }
  width = w;
  height = h;
  bits = newBits;
  format = newFormat;
  if (bits == 0 && format != 0)
    bits = BitsOfFormat(format, &hasAlpha);
  // Created before the quad: the quad asks for the texture's GL name as it is made.
  created = 1;
  twoD = newTwoD;
  if (EngDeviceGLGetReady() && !(newTwoD ? TextureBufferCreate2D() : TextureBufferCreate()))
  {
    DebugError(ENG_FN, newTwoD ? "Could not create vertex buffers [2d]" : "Could not create vertex buffers");
    Destroy();
    return false;
  }
  ResetTextureCoordinates();
  return true;
}

void EngTextureGL::Destroy()
{
  if (drawingInto)
  {
    DebugError(ENG_FN, "Destroyed while drawn into");
    EngDeviceGL* device = EngDeviceGLGetReady();
    if (device)
    {
      device->RestoreDefaultRenderTarget();
      if (savedViewport.width)
        device->SetViewportToViewportStruct(&savedViewport);
      else
        device->SetViewportFullScreen();
    }
  }
  if (quad)
    quad->Destroy();
  ReleaseGL();
  created = 0;
  twoD = coloured = renderTarget = 0;
  colour = {1, 1, 1, 1};
  holdingSurface = drawingInto = 0;
  locked = 0;
  pixels.clear();
  pixels.shrink_to_fit();
  sourcePath.clear();
  sourceAlphaType = -1;
  packedImage.clear();
  packedImage.shrink_to_fit();
  pitch = width = height = bits = format = 0;
  hasAlpha = 0;
  plane = -1;
}

// =====================================================================================================
// 3. The GL copy
// =====================================================================================================
unsigned EngTextureGL::GetGLTexture()
{
  if (!created || !EngDeviceGLGetReady())
    return 0;
  const unsigned generation = EngDeviceGLGetGeneration();
  if (glTexture && glGeneration != generation)
    glTexture = glFramebuffer = 0, glStale = 1;  // they died with the context that made them
  // A data image whose pixels were let go goes up from its file again, as it was loaded.
  if (glStale && pixels.empty() && !sourcePath.empty())
  {
    int w = 0, h = 0;
    if (StreamImageFileToGL(sourcePath.c_str(), format, sourceAlphaType, &w, &h))
    {
      if (w == width && h == height)
        return glTexture;
      glStale = 1;  // a file of another size since: the whole read below says so
    }
  }
  if ((!glTexture || glStale) && !RestoreImage())
    return 0;
  if (!glTexture)
  {
    glGenTextures(1, &glTexture);
    glGeneration = generation;
    glStale = 1;
  }
  if (glStale)
  {
    UploadToGL();
    LetImageGo();
  }
  return glTexture;
}

void EngTextureGL::LetImageGo()
{
  // Only a data image whose GL copy is up to date, and never while its pixels are open.
  if (!CanRestoreImage() || !glTexture || glStale || locked || holdingSurface)
    return;
  pixels.clear();
  pixels.shrink_to_fit();
}

void EngTextureGL::UploadToGL()
{
  // Formats without their own GL form go up as blue, green, red, alpha bytes.
  std::vector<unsigned char> converted;
  const unsigned char* data = pixels.data();
  if (format != ENG_FMT_A8R8G8B8 && format != ENG_FMT_X8R8G8B8)
  {
    converted.resize(size_t(width) * height * 4);
    const int bytes = BytesOfFormat(format);
    for (size_t i = 0, n = size_t(width) * height; i < n; ++i)
    {
      const unsigned char* s = &pixels[i * bytes];
      unsigned char* d = &converted[i * 4];
      if (format == ENG_FMT_L8)
        d[0] = d[1] = d[2] = s[0], d[3] = 255;
      else if (format == ENG_FMT_R8G8B8)
        d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
      else
      {
        const _EngTextureBit16 p = {s[0], s[1]};
        EngTextureGL_GetColPartsFromBit16(&p, format, &d[2], &d[1], &d[0], &d[3]);
        if (!hasAlpha)
          d[3] = 255;
      }
    }
    data = converted.data();
  }
  {
    UploadBinding binding(glTexture);
    EngUtilsGL_ClearPendingErrors(ENG_FN);
    DefineTextureLevel(format, width, height, data);
  }
  glStale = EngUtilsGL_CheckGL(ENG_FN, "glTexImage2D") ? 0 : 1;
  EngDeviceGLTexturesChanged();
}

bool EngTextureGL::ReadBackFromGL()
{
  if (!glFramebuffer || (format != ENG_FMT_A8R8G8B8 && format != ENG_FMT_X8R8G8B8))
    return false;
  EngDeviceGLFlushQuads();
  EngUtilsGL_ClearPendingErrors(ENG_FN);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, glFramebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // The frame's row 0 is the top of the picture, as row 0 of the image in memory.
  glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
  if (!EngUtilsGL_CheckGL(ENG_FN, "glReadPixels"))
    return false;
  glStale = 0;
  return true;
}

void EngTextureGL::ReleaseGL()
{
  EngDeviceGL* device = EngDeviceGLGetReady();
  if (device && glGeneration == EngDeviceGLGetGeneration())
  {
    device->FlushQuads();
    if (glTexture && device->GetTexture() == glTexture)
      device->SetNoTexture();
    if (glFramebuffer)
      glDeleteFramebuffers(1, &glFramebuffer);
    if (glTexture)
      glDeleteTextures(1, &glTexture);
  }
  glTexture = glFramebuffer = glGeneration = 0;
  glStale = 1;
}

// =====================================================================================================
// 4. Quad, coordinates, colour
// =====================================================================================================
bool EngTextureGL::CreateQuad(const char* fn, char newTwoD)
{
  if (!EngDeviceGLGetReady())
    return false;
  if (quad && quad->IsCreated())
  {
    DebugError(fn, "Buffer already created");
    return false;
  }
  if (!quad)
    quad = new EngVertexBufferGL();
  coloured = 0;
  twoD = newTwoD;
  quadGeneration = EngDeviceGLGetGeneration();
  return quad->Create(newTwoD ? EVBT_POS_TEX_2D : EVBT_POS_TEX, owner) != 0;
}

bool EngTextureGL::TextureBufferCreate() { return CreateQuad(ENG_FN, 0); }

bool EngTextureGL::TextureBufferCreate2D() { return CreateQuad(ENG_FN, 1); }

bool EngTextureGL::RebuildQuad(int type)
{
  if (!quad)
    quad = new EngVertexBufferGL();
  quad->Destroy();
  if (!quad->Create(_EngVertexBufferType(type), owner))
    return false;
  quadGeneration = EngDeviceGLGetGeneration();
  if (plane == -1)
    quad->SetPositions(rectX, rectY, rectW, rectH);
  else
    quad->SetPositions3dVec3(plane, &corner1, &corner2);
  if (!coordsPending)
    quad->SetTextureCoordinates(coords.u0, coords.v0, coords.u1, coords.v1);
  if (type == EVBT_POS_COL_TEX)
    quad->SetColour(colour.red, colour.green, colour.blue, colour.alpha);
  return true;
}

void EngTextureGL::TextureBufferSetColour(float red, float green, float blue, float alpha, char force)
{
  if (twoD || !quad || !quad->IsCreated())
    return;
  if (!coloured)
  {
    if (!force && red == 1.0f && green == 1.0f && blue == 1.0f && alpha == 1.0f)
      return;
    // The plain quad has no colour field: it is made again in the coloured layout, in the same place.
    if (quad->GetType() != EVBT_POS_TEX)
    {
      DebugErrorCode(ENG_FN, IERR);
      return;
    }
    colour = {1, 1, 1, 1};
    if (!RebuildQuad(EVBT_POS_COL_TEX))
      return;
    coloured = 1;
  }
  quad->SetColour(red, green, blue, alpha);
  // Kept as the quad keeps it (a negative channel leaves the last one), for a quad made again.
  if (red >= 0 && green >= 0 && blue >= 0)
    colour.red = red, colour.green = green, colour.blue = blue;
  colour.alpha = alpha;
}

void EngTextureGL::EnsureQuad()
{
  // A quad made on an older device binds a GL name of a dead context, and a texture made in memory has
  // none: either is made (again) before it is drawn.
  if (!EngDeviceGLGetReady() || (quad && quad->IsCreated() && quadGeneration == EngDeviceGLGetGeneration()))
    return;
  RebuildQuad(twoD ? EVBT_POS_TEX_2D : coloured ? EVBT_POS_COL_TEX : EVBT_POS_TEX);
}

void EngTextureGL::ResetTextureCoordinates()
{
  if (created && width > 0 && height > 0)
  {
    const float du = 0.5f / float(width), dv = 0.5f / float(height);
    coords = {du, dv, 1.0f - du, 1.0f - dv};
    coordsPending = 1;
  }
  else
  {
    coords = {0, 0, 1, 1};
    coordsPending = 0;
  }
}

void EngTextureGL::SetTextureCoordinates(float u0, float v0, float u1, float v1)
{
  if (!created)
    return;
  if (quad)
    quad->SetTextureCoordinates(u0, v0, u1, v1);
  coords = {u0, v0, u1, v1};
  coordsPending = 0;
}

void EngTextureGL::SetTextureCoordinates(const _TexCoords* c)
{
  if (!c)
    ResetTextureCoordinates();
  else
    SetTextureCoordinates(c->u0, c->v0, c->u1, c->v1);
}

// =====================================================================================================
// 5. Position and drawing
// =====================================================================================================
void EngTextureGL::WriteQuadPositions()
{
  plane = -1;
  if (quad)
    quad->SetPositions(rectX, rectY, rectW, rectH);
}

void EngTextureGL::PositionPure(float x, float y, float w, float h)
{
  if (!created)
    return;
  if (w <= 0 || h <= 0)
  {
    DebugError(ENG_FN, "Invalid sizes");
    return;
  }
  rectX = x, rectY = y, rectW = w, rectH = h;
  WriteQuadPositions();
}

void EngTextureGL::PositionRatioed(float x, float y, float w, float h)
{
  if (!created)
    return;
  if (w == 0 || h == 0)
  {
    if (g_ratioedSizeLines < 10)
    {
      ++g_ratioedSizeLines;
      DebugError(ENG_FN, "Invalid sizes");
    }
    return;
  }
  if (twoD)
  {
    rectX = EngInterfaceToPixelX(x), rectY = EngInterfaceToPixelY(y);
    rectW = w * EngScreenRatioX, rectH = h * EngScreenRatioY;
  }
  else
  {
    // Clip space of the window; the quad negates y, so y 0 is the top edge of the screen.
    const float toClipX = 2.0f / float(EngScreenWidth), toClipY = 2.0f / float(EngScreenHeight);
    rectX = EngInterfaceToPixelX(x) * toClipX - 1.0f, rectY = EngInterfaceToPixelY(y) * toClipY - 1.0f;
    rectW = w * EngScreenRatioX * toClipX, rectH = h * EngScreenRatioY * toClipY;
  }
  WriteQuadPositions();
}

void EngTextureGL::PositionRatioed(int x, int y, int w, int h)
{
  PositionRatioed(float(x), float(y), float(w), float(h));
}

void EngTextureGL::PositionRatioed(const _Dimension* r)
{
  if (r)
    PositionRatioed(r->x, r->y, r->width, r->height);
}

void EngTextureGL::Position3d(char newPlane, const _Vector3d* a, const _Vector3d* b)
{
  if (!created || twoD || !a || !b)
    return;
  plane = newPlane;
  corner1 = *a;
  corner2 = *b;
  if (quad)
    quad->SetPositions3dVec3(newPlane, a, b);
}

void EngTextureGL::Draw()
{
  if (!created)
    return;
  if (coordsPending)
  {
    if (quad)
      quad->SetTextureCoordinates(coords.u0, coords.v0, coords.u1, coords.v1);
    coordsPending = 0;
  }
  // The quad binds the GL name it was given; refreshing it first brings pixels changed in memory.
  if (!GetGLTexture())
    return;
  EnsureQuad();
  if (quad && quad->IsCreated())
    quad->Draw();
}

void EngTextureGL::DrawPart(float u0, float v0, float u1, float v1)
{
  if (!created)
    return;
  SetTextureCoordinates(u0, v0, u1, v1);
  Draw();
}

void EngTextureGL::DrawPartWithColour(float u0, float v0, float u1, float v1, float red, float green, float blue,
                                      float alpha)
{
  if (!created)
    return;
  SetTextureCoordinates(u0, v0, u1, v1);
  SetColour(red, green, blue, alpha);
  Draw();
}

void EngTextureGL::DrawWithColour(float red, float green, float blue, float alpha)
{
  if (!created)
    return;
  SetColour(red, green, blue, alpha);
  Draw();
}

void EngTextureGL::DrawBox(float cw, float ch, float insetU, float insetV, char drawMiddle)
{
  if (!created)
    return;
  // The box is laid out in 640 by 480 units from a clip-space rectangle; a pixel quad has none.
  if (twoD)
  {
    DebugError(ENG_FN, "Not supported for 2D textures");
    return;
  }
  const float halfW = 0.5f * float(EngScreenWidth), halfH = 0.5f * float(EngScreenHeight);
  const float X = EngPixelToInterfaceX((rectX + 1.0f) * halfW), Y = EngPixelToInterfaceY((rectY + 1.0f) * halfH);
  const float W = rectW * halfW * EngScreenInvRatioX, H = rectH * halfH * EngScreenInvRatioY;
  const _TexCoords c = coords;
  const char wasPending = coordsPending;
  const float U = c.u0 + insetU, V = c.v0 + insetV, U2 = c.u1 - insetU, V2 = c.v1 - insetV;
  auto cell = [this](float x, float y, float w, float h, float u0, float v0, float u1, float v1) {
    PositionRatioed(x, y, w, h);
    DrawPart(u0, v0, u1, v1);
  };
  // Top row, middle row (only when the box is taller than two corners), bottom row.
  cell(X, Y, cw, ch, c.u0, c.v0, U, V);
  cell(X + cw, Y, W - 2 * cw, ch, U, c.v0, U2, V);
  cell(X + W - cw, Y, cw, ch, U2, c.v0, c.u1, V);
  if (H > 2 * ch)
  {
    cell(X, Y + ch, cw, H - 2 * ch, c.u0, V, U, V2);
    if (drawMiddle)
      cell(X + cw, Y + ch, W - 2 * cw, H - 2 * ch, U, V, U2, V2);
    cell(X + W - cw, Y + ch, cw, H - 2 * ch, U2, V, c.u1, V2);
  }
  cell(X, Y + H - ch, cw, ch, c.u0, V2, U, c.v1);
  cell(X + cw, Y + H - ch, W - 2 * cw, ch, U, V2, U2, c.v1);
  cell(X + W - cw, Y + H - ch, cw, ch, U2, V2, c.u1, c.v1);
  PositionRatioed(X, Y, W, H);
  if (wasPending)
    ResetTextureCoordinates();
  else
    SetTextureCoordinates(c.u0, c.v0, c.u1, c.v1);
}

bool EngTextureGL::SetDeviceTexture()
{
  EngDeviceGL* device = EngDeviceGLGetReady();
  if (!created || !device)
    return false;
  device->SetTexture(GetGLTexture());
  return true;
}

// =====================================================================================================
// 6. Render target
// =====================================================================================================
bool EngTextureGL::GetInternalSurface()
{
  if (!created || !KeepImage())
  {
    DebugError(ENG_FN, "No texture");
    return false;
  }
  if (holdingSurface)
  {
    DebugError(ENG_FN, "Surface not NULL");
    return false;
  }
  holdingSurface = 1;
  return true;
}

void EngTextureGL::ReleaseInternalSurface()
{
  if (!HasImage())
  {
    DebugError(ENG_FN, "No texture");
    return;
  }
  if (!holdingSurface)
  {
    DebugError(ENG_FN, "No Surface.");
    return;
  }
  holdingSurface = 0;
}

bool EngTextureGL::SetRenderTargetToTexture()
{
  if (!GetInternalSurface())
    return false;
  EngDeviceGL* device = EngDeviceGLGetReady();
  const unsigned texture = GetGLTexture();
  if (!device || !texture)
  {
    EngUtilsGL_ErrorCheck(ENG_FN, "SetRenderTarget", ENG_GL_ERR_INVALIDCALL);
    ReleaseInternalSurface();
    return false;
  }
  device->FlushQuads();
  if (!glFramebuffer)
  {
    glGenFramebuffers(1, &glFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, glFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  }
  else
    glBindFramebuffer(GL_FRAMEBUFFER, glFramebuffer);
  device->DrawingIntoTexture();
  if (!EngUtilsGL_ErrorCheck(ENG_FN, "SetRenderTarget", glCheckFramebufferStatus(GL_FRAMEBUFFER)))
  {
    device->RestoreDefaultRenderTarget();
    ReleaseInternalSurface();
    return false;
  }
  // The whole texture is the viewport while it is drawn into, as a new render target's is.
  device->GetViewport(&savedViewport);
  if (device->IsViewportFullScreen())
    savedViewport.width = 0;  // marks "full screen" for the restore
  const _EngViewport whole = {0, 0, unsigned(width), unsigned(height), 0.0f, 1.0f};
  device->SetViewportToViewportStruct(&whole);
  drawingInto = 1;
  EngDeviceGLTexturesChanged();
  return true;
}

bool EngTextureGL::RestoreDefaultRenderTarget()
{
  if (!created || !holdingSurface)
    return false;
  EngDeviceGL* device = EngDeviceGLGetReady();
  unsigned frame = 0;
  if (!device || !EngUtilsGL_GetBackBuffer(&frame))
    return false;
  if (drawingInto)
  {
    // What was drawn becomes the image in memory, so locks, saves and a new device see it.
    ReadBackFromGL();
    device->RestoreDefaultRenderTarget();
    if (savedViewport.width)
      device->SetViewportToViewportStruct(&savedViewport);
    else
      device->SetViewportFullScreen();
    drawingInto = 0;
  }
  holdingSurface = 0;
  return true;
}

// =====================================================================================================
// 7. Format names
// =====================================================================================================
namespace
{
constexpr int FourCC(char a, char b, char c, char d)
{
  return int(unsigned(EngUInt8(a)) | (unsigned(EngUInt8(b)) << 8) | (unsigned(EngUInt8(c)) << 16) |
             (unsigned(EngUInt8(d)) << 24));
}

// The classic surface formats by value (the compressed and packed ones are four-character codes).
const struct
{
  int value;
  const char* name;
} kFormatNames[] = {
  {0, "UNKNOWN"},          {20, "R8G8B8"},         {21, "A8R8G8B8"},      {22, "X8R8G8B8"},
  {23, "R5G6B5"},          {24, "X1R5G5B5"},       {25, "A1R5G5B5"},      {26, "A4R4G4B4"},
  {27, "R3G3B2"},          {28, "A8"},             {29, "A8R3G3B2"},      {30, "X4R4G4B4"},
  {31, "A2B10G10R10"},     {32, "A8B8G8R8"},       {33, "X8B8G8R8"},      {34, "G16R16"},
  {35, "A2R10G10B10"},     {36, "A16B16G16R16"},   {40, "A8P8"},          {41, "P8"},
  {50, "L8"},              {51, "A8L8"},           {52, "A4L4"},          {60, "V8U8"},
  {61, "L6V5U5"},          {62, "X8L8V8U8"},       {63, "Q8W8V8U8"},      {64, "V16U16"},
  {67, "A2W10V10U10"},     {70, "D16_LOCKABLE"},   {71, "D32"},           {73, "D15S1"},
  {75, "D24S8"},           {77, "D24X8"},          {79, "D24X4S4"},       {80, "D16"},
  {82, "D32F_LOCKABLE"},   {83, "D24FS8"},         {81, "L16"},           {100, "VERTEXDATA"},
  {101, "INDEX16"},        {102, "INDEX32"},       {110, "Q16W16V16U16"}, {111, "R16F"},
  {112, "G16R16F"},        {113, "A16B16G16R16F"}, {114, "R32F"},         {115, "G32R32F"},
  {116, "A32B32G32R32F"},  {117, "CxV8U8"},        {FourCC('M', 'E', 'T', '1'), "MULTI2_ARGB8"},
  {FourCC('D', 'X', 'T', '2'), "DXT2"},            {FourCC('D', 'X', 'T', '1'), "DXT1"},
  {FourCC('Y', 'U', 'Y', '2'), "YUY2"},            {FourCC('D', 'X', 'T', '3'), "DXT3"},
  {FourCC('D', 'X', 'T', '4'), "DXT4"},            {FourCC('G', 'R', 'G', 'B'), "G8R8_G8B8"},
  {FourCC('D', 'X', 'T', '5'), "DXT5"},            {FourCC('R', 'G', 'B', 'G'), "R8G8_B8G8"},
  {FourCC('U', 'Y', 'V', 'Y'), "UYVY"},
};
static_assert(sizeof(kFormatNames) / sizeof(kFormatNames[0]) == 60, "sixty named formats");
}  // namespace

const char* EngTextureGL_GetFormatName(int value)
{
  static char text[40];
  snprintf(text, sizeof(text), "???");
  for (const auto& f : kFormatNames)
    if (f.value == value)
      snprintf(text, sizeof(text), "D3DFMT_%s", f.name);
  return text;
}
