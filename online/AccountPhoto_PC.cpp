// AccountPhoto_PC.cpp - a picture file turned into the avatar's PNG: decoded (EngImageDecode), halved until
// neither side exceeds ACCOUNT_AVATAR_MAX_SIDE, encoded as 32-bit PNG in memory (LodePNG).
//
// This runs without a graphics device (the registration screen may call it before its textures exist),
// so it decodes the file itself rather than through EngTexture; the sizes in the file's header are
// checked before anything is decoded.
#include "AccountWeb.h"

#include "EngDebug.h"
#include "EngFile.h"
#include "EngFileName.h"
#include "EngMemory.h"
#include "EngTexture.h"

#include "EngImageDecode.h"

#include <lodepng.h>

#include <cstdlib>
#include <cstring>

namespace
{
constexpr int kMaxDecodedSide = 8192;
}

unsigned char* Account_GetPngDataFromPhoto(const char* path, unsigned* sizeOut)
{
  if (!path || !path[0] || !sizeOut)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return nullptr;
  }
  *sizeOut = 0;
  if (!EngMiscGetExtensionFromFilename(path))
  {
    DebugError(ENG_FN, "No extension in file.");
    return nullptr;
  }
  unsigned fileSize = 0;
  unsigned char* file = static_cast<unsigned char*>(EngFileReadFileContentsToMemory(path, 0, 0, &fileSize));
  EngDecodedImage image;
  const bool decoded = image.Decode(file, fileSize, kMaxDecodedSide);
  EngFree(file, 0, ENG_FN);
  if (!decoded)
  {
    DebugError(ENG_FN, "Could not load picture <%s>.", path);
    return nullptr;
  }
  const int w = image.Width(), h = image.Height();
  _EngTextureReduceTextureDataSizeParms parms{w, h, EngMalloc(unsigned(w) * unsigned(h) * 4, ENG_FN, 0)};
  if (parms.data)
    memcpy(parms.data, image.Rgba(), size_t(w) * size_t(h) * 4);
  if (!parms.data)
    return nullptr;
  if (w > int(ACCOUNT_AVATAR_MAX_SIDE) || h > int(ACCOUNT_AVATAR_MAX_SIDE))
    EngTexture_ReduceTextureDataSizeIfNeeded(&parms, ACCOUNT_AVATAR_MAX_SIDE);
  unsigned char* png = nullptr;
  size_t pngSize = 0;
  unsigned error = lodepng_encode32(&png, &pngSize, static_cast<unsigned char*>(parms.data), unsigned(parms.width),
                                    unsigned(parms.height));
  EngFree(parms.data, 0, ENG_FN);
  if (error || !png || pngSize == 0)
  {
    DebugInfoFn(ENG_FN, "error %u: %s", error, lodepng_error_text(error));
    free(png);
    return nullptr;
  }
  unsigned char* out = static_cast<unsigned char*>(EngMalloc(unsigned(pngSize), ENG_FN, 0));
  if (out)
  {
    memcpy(out, png, pngSize);
    *sizeOut = unsigned(pngSize);
  }
  free(png);
  return out;
}
