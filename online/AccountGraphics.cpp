// AccountGraphics.cpp - the account's avatar as the game draws it: its texture, loaded from the
// player's picture with the chosen blend, and the frame put around it (see Account.h).
#include "Account.h"

#include "EngBlend.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngFile.h"
#include "EngPrefFolder.h"
#include "EngTexture.h"

#include <cstring>
#include <string>
#include <vector>

// Turns the account's picture file into the texture that is drawn, with a frame painted into its
// pixels. CreateGraphics finds the file and loads it with the alpha mode of the blend type; the
// pixels then go to an RGBA buffer, where the frame is drawn if a side is solid enough, and are
// copied back only if they changed. Destroying the graphics keeps the texture object, which the
// next load fills again.
void Account::DestroyGraphics()
{
  if (avatarTexture)
    avatarTexture->Destroy();
}

char Account::RecreateGraphics(_AccountAvatarBlendType blend)
{
  // Needed although CreateGraphics destroys too: without an avatar name it returns earlier, and
  // the former picture would stay.
  DestroyGraphics();
  return CreateGraphics(blend);
}

char Account::CreateGraphics(_AccountAvatarBlendType blend)
{
  const char* name = IsSetup() ? GetAvatarFilename() : nullptr;
  if (!name)
    return 1;
  std::string path = Account_GetUsersFolder() + "/" + name;
  DestroyGraphics();
  if (!EngFileExists(path.c_str(), 0))
  {
    // A picture found only in the Avatars folder is moved to the users' folder; the second
    // existence check catches a failed move.
    std::string old = PrefFolderGetSubFolderWithFileAppended("Avatars", name, 0);
    if (EngFileExists(old.c_str(), 0))
      EngFileMoveFile(old.c_str(), path.c_str());
  }
  if (!EngFileExists(path.c_str(), 0))
  {
    DebugError(ENG_FN, "File does not exist [%s].", path.c_str());
    return 0;
  }
  if (!avatarTexture)
  {
    DebugError(ENG_FN, "No tex");
    return 0;
  }
  return Account_LoadAvatarTextureToTexture(path.c_str(), blend, avatarTexture);
}

char Account_LoadAvatarTextureToTexture(const char* path, _AccountAvatarBlendType blend, EngTexture* texture)
{
  if (!path || !path[0])
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  if (!texture)
  {
    DebugError(ENG_FN, "No tex.");
    return 0;
  }
  if (blend < 0 || blend > 6)
  {
    DebugWarningFn(ENG_FN, "Warning: Bad blend type %d.", blend);
    blend = 0;
  }
  if (texture->IsCreated())
  {
    DebugWarningFn(ENG_FN, "Warning: Texture was already created.");
    texture->Destroy();
  }
  // The loader's alpha mode per blend type; a plain JPEG or BMP photo is loaded as it is.
  static const char kBlendModes[7] = {9, 3, 4, 5, 6, 7, 8};
  _EngTextureFileExt kind = EngTexture_GetFileTypeFromExtension(path, 0);
  // For example, a JPEG with blend 0 skips the table, with blend 2 it gets mode 4, and a PNG with
  // blend 0 gets mode 9.
  bool photo = blend == 0 && (kind == ENG_IMAGE_JPEG || kind == ENG_IMAGE_BMP);
  if (!(photo ? texture->LoadFromFile(path, 1, 0, 0) : texture->LoadFromFile(path, 1, kBlendModes[blend], 1)))
  {
    DebugError(ENG_FN, "Could not load texture.");
    return 0;
  }
  Account_AddFrameToTextureIfNeeded(texture);
  return 1;
}

char Account_AddFrameToTextureIfNeeded(EngTexture* texture)
{
  if (!texture)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  if (!texture->IsCreated())
  {
    DebugErrorCode(ENG_FN, NSTP);
    return 0;
  }
  if (texture->GetNumBytesPerPixel() != 4)
  {
    DebugError(ENG_FN, "No alpha channel.");
    return 0;
  }
  _EngTextureGetPixelDataInfo info{};
  if (!texture->PrepareToGetPixelData(&info, 1, 1))
    return 0;
  const int W = info.width, H = info.height;
  std::vector<unsigned char> pixels(size_t(W) * size_t(H) * 4);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
    {
      unsigned char* p = &pixels[(size_t(y) * size_t(W) + size_t(x)) * 4];
      texture->GetPixelData(&info, x, y, p, p + 1, p + 2, p + 3);
    }
  if (Account_AddFrameToTexDataIfNeeded(pixels.data(), W, H, 4))
  {
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++)
      {
        const unsigned char* p = &pixels[(size_t(y) * size_t(W) + size_t(x)) * 4];
        texture->SetPixelData(&info, x, y, p[0], p[1], p[2], p[3]);
      }
    texture->UpdateTextureFromPixelData(&info, 0);
  }
  texture->ReleasePixelData(&info);
  return 1;
}

char Account_AddFrameToTexDataIfNeeded(unsigned char* pixels, int W, int H, int channels)
{
  if (!pixels || W <= 0 || H <= 0)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  if (channels != 4)
  {
    DebugError(ENG_FN, "Bad nc %d.", channels);
    return 0;
  }
  auto alpha = [&](int x, int y) { return pixels[(size_t(y) * size_t(W) + size_t(x)) * 4 + 3]; };
  // Only a picture with a solid side is framed: at 128 by 128, at least 64 pixels of the left or
  // the right column need alpha 64 or more, so a cut-out shape that barely touches the sides is
  // left untouched.
  int left = 0, right = 0;
  for (int y = 0; y < H; y++)
  {
    left += alpha(0, y) >= 64;
    right += alpha(W - 1, y) >= 64;
  }
  if (left < W / 2 && right < W / 2)
    return 0;

  // At 128 by 128 the fade fx is 2 pixels and the band bx 7, peaking at column 3 and, mirrored, at
  // 124. The steps below divide by the width plus one, so a small picture whose fade rounds to 0
  // causes no division by zero.
  const int fx = int(W * 0.02), fy = int(H * 0.02 * 0.9);
  const int bx = int(W * 0.06), by = int(H * 0.06 * 0.9);
  const int hx = bx / 2, hy = by / 2;
  const int ax = 255 / (fx + 1), ay = 255 / (fy + 1);
  const int sx = 255 / (bx + 1), sy = 255 / (by + 1);
  const int rx = W - hx - 1, ry = H - hy - 1;
  _ColourRGB frame = {0.3325f, 0.4831f, 0.8f};
  EngMiscDesaturateColour(&frame, 0.85f);
  const float colour[3] = {frame.red, frame.green, frame.blue};

  // Fade and band of one row (or column) index o along a side of length n.
  auto fade = [](int o, int n, int f) { return o < f ? o + 1 : o > n - f - 1 ? n - o : 0; };
  // Rises to the middle of the band and falls to 0 at its inner end: with b 7 and h 3, indexes 0
  // to 7 give 2, 4, 6, 8, 6, 4, 2, 0. The peak 8 times the step 31 is 248, within a byte.
  auto band = [](int o, int n, int b, int h, int r) {
    if (o <= b)
      return o < h ? 2 + 2 * o : 2 * b - 2 * o;
    if (o >= n - b - 1)
      return o <= r ? b - 2 * r + 1 + 2 * o : b + 2 * r - 2 * o;
    return 0;
  };
  for (int o = 0; o < H; o++)
  {
    int Fr = fade(o, H, fy), Br = band(o, H, by, hy, ry);
    for (int i = 0; i < W; i++)
    {
      int Fc = fade(i, W, fx), Bc = band(i, W, bx, hx, rx);
      unsigned char* p = pixels + (size_t(o) * size_t(W) + size_t(i)) * 4;
      auto paint = [&](int v) {
        for (int c = 0; c < 3; c++)
          p[c] = (unsigned char)int(float(v) * colour[c]);
      };
      // In a corner the fade nearer its edge wins. With fx 2 the alpha is 0 in the outermost
      // column and 85 in the next; further in, the band replaces the colour but keeps the
      // picture's alpha, averaging both sides where they cross.
      if (Fc != 0 && (Fr == 0 || Fr >= Fc))
      {
        p[3] = (unsigned char)(ax * (Fc - 1));
        p[0] = p[1] = p[2] = 0;
      }
      else if (Fr != 0)
      {
        p[3] = (unsigned char)(ay * (Fr - 1));
        p[0] = p[1] = p[2] = 0;
      }
      else if (Bc != 0)
        paint(Br != 0 ? (Bc * sx + Br * sy) / 2 : Bc * sx);
      else if (Br != 0)
        paint(Br * sy);
    }
  }
  return 1;
}
