// BatTexture.cpp - painting a bat set's 256 x 256 surface texture (see BatSet.h).
#include "BatSet.h"

#include "Bats.h"
#include "DesignServices.h"
#include "EngDebug.h"
#include "EngMath.h"
#include "EngTexture.h"
#include "EngTga.h"
#include "TablePainting.h"

#include <algorithm>
#include <string>

namespace
{
// Indexed by a part's ImageTransPart or LogoTransPart. The callers cap the index at 2, so a larger
// stored byte uses the last entry.
const _EngTgaAlphaType g_transPartAlpha[3] = {2, 10, 11};

// Loads a part's picture or logo; a name that cannot be loaded is cleared in the set.
bool LoadPartPicture(int part, bool isLogo, EngUInt8 type, char* file, char* listName, EngUInt8 transPart,
                     EngTexture* texture)
{
  std::string path;
  if (type == 1 && file[0])
    path = file;
  else if (type == 2 && listName[0])
    path = TablesGetDesignTextureFile(isLogo, listName);
  else
    return false;
  // The names point into the set itself, so clearing one after a failed load changes the design,
  // and the next painting skips that picture without trying again. Type 0 or an empty name
  // returned earlier, with no log line.
  if (TableLoadTextureWithAlpha(CustomTexPart(CUSTOM_TEX_BAT_FACE + part), isLogo, transPart, path.c_str(),
                                BAT_TEXTURE_SIZE, BAT_TEXTURE_SIZE, texture))
    return true;
  char* name = type == 1 ? file : listName;
  DebugError(ENG_FN, "Could not load %s <%s>; it is left out of the bat", isLogo ? "logo" : "picture", name);
  name[0] = 0;
  return false;
}
}  // namespace

bool BatPaintBatTexture(_BatSet* set, EngTga* tga)
{
  if (!set || !tga)
    return false;
  tga->Destroy();
  if (!tga->CreateWithColour(BAT_TEXTURE_SIZE, BAT_TEXTURE_SIZE, 32, 0, 0, 0, 1))
  {
    DebugError(ENG_FN, "Could not create TGA data");
    return false;
  }
  // All six backgrounds are laid down before any picture. Trans scales the colour itself: red 0.8
  // with Trans 0.5 is painted as 0.4.
  for (int i = 0; i < BAT_NUM_PARTS; ++i)
  {
    const _BatPartRect& r = g_batPartRects[i];
    const _BatPart& p = set->Parts[i];
    tga->SetDataPartColour(r.x, r.y, r.width, r.height, p.Col[0] * p.Trans, p.Col[1] * p.Trans, p.Col[2] * p.Trans,
                           1.0f);
  }
  TableSetBatSetBeingPainted(set);
  // True means the lists were built here and must be freed here. When UpdateLoadedBatFromUserBat
  // has already built them, they stay for it to free.
  const bool builtLists = TablesSetupDesignTexturesIfNeeded();
  // The order within a part matters: picture first, gradient over it, logo last, so that the
  // gradient does not tint the logo.
  for (int i = 0; i < BAT_NUM_PARTS; ++i)
  {
    const _BatPartRect& r = g_batPartRects[i];
    _BatPart& p = set->Parts[i];
    EngTexture image;
    if (LoadPartPicture(i, false, p.ImageType, p.ImageFile, p.ImageTexture, p.ImageTransPart, &image))
      tga->FillFromTexture(0, 0, -1, -1, &image, r.x, r.y, r.width, r.height, 0, 0,
                           g_transPartAlpha[std::min<int>(p.ImageTransPart, 2)], p.ImageTrans);
    TableApplyGradient(CustomTexPart(CUSTOM_TEX_BAT_FACE + i), tga, r.x, r.y, r.width, r.height);
    EngTexture logo;
    if (LoadPartPicture(i, true, p.LogoType, p.LogoFile, p.LogoTexture, p.LogoTransPart, &logo))
    {
      // The size is a share of the part and the position a share of the space left over. In Sides
      // (32 wide, x 192) a width of 0.5 gives 16 pixels, and x 0.5 gives 192 + 16 * 0.5 = 200.
      int lw = std::clamp(EngMathRoundFloatToInt(float(r.width) * p.LogoDim[2]), 1, r.width);
      int lh = std::clamp(EngMathRoundFloatToInt(float(r.height) * p.LogoDim[3]), 1, r.height);
      int x = r.x + EngMathRoundFloatToInt(float(r.width - lw) * p.LogoDim[0]);
      int y = r.y + EngMathRoundFloatToInt(float(r.height - lh) * p.LogoDim[1]);
      // A position factor above 1 would run into the neighbouring part, so the logo then takes the
      // whole width instead.
      if (x + lw > r.x + r.width)
        x = r.x, lw = r.width;
      if (y + lh > r.y + r.height)
        y = r.y, lh = r.height;
      tga->FillFromTexture(0, 0, -1, -1, &logo, x, y, lw, lh, 0, 0,
                           g_transPartAlpha[std::min<int>(p.LogoTransPart, 2)], p.LogoTrans);
    }
  }
  if (builtLists)
    TablesFreeDesignTextures();
  // The pointer is cleared before returning so that it cannot outlive the set.
  TableSetBatSetBeingPainted(nullptr);

  // The player's colour in the intro: the average of the Face (the 192 x 192 texels the bat shows most)
  // times the model colour.
  const _BatPartRect& face = g_batPartRects[0];
  const unsigned char* data = tga->GetData();
  long long sum[3] = {0, 0, 0};
  for (int y = face.y; y < face.y + face.height; ++y)
    for (int x = face.x; x < face.x + face.width; ++x)
    {
      const unsigned char* px = data + (size_t(y) * BAT_TEXTURE_SIZE + x) * 4;  // blue, green, red, alpha
      sum[0] += px[2];
      sum[1] += px[1];
      sum[2] += px[0];
    }
  // 192 * 192 = 36864 texels. An average red byte of 127.5 becomes 0.5, and with a ModelCol red of
  // 0.8 LightCol gets 0.4.
  const float count = float(face.width * face.height);
  for (int c = 0; c < 3; ++c)
    set->Design.LightCol[c] = float(sum[c]) / count / 255.0f * set->Design.ModelCol[c];
  return true;
}

bool BatCreateBatTextureFromUserBatSet(int player)
{
  PlayerOptions* o = DesignGetOptions(player);
  if (!o || o->BatsOptions.CurrentSet < 0 || o->BatsOptions.CurrentSet >= BAT_NUM_SETS)
    return false;
  // This is the live record in the options, so LightCol and any cleared picture names stay changed
  // there after painting.
  _BatSet* set = &o->BatsOptions.Sets[o->BatsOptions.CurrentSet];
  EngTga tga;
  if (!BatPaintBatTexture(set, &tga))
    return false;
  return tga.SaveToFile(BatsUserBatTextureFile(player).c_str());
}
