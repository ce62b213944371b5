// BlocksTextures.cpp - composing the block textures from regions of the blocks picture.
#include "BlocksTextures.h"

#include "EngDebug.h"
#include "EngTexture.h"

namespace
{
enum
{
  kPlain = 0,
  kColourByDarkest = 3,  // the target takes the source's colour, scaled by its own darkest channel
  kDarkenBySource = 4,   // the target is darkened by the source's darkest channel
};

struct Region
{
  float x, y, w, h;
};

// What each type adds on the coloured block: a darkening, or a sign and a tint.
struct TypeLook
{
  bool darken;
  Region from;
  Region to;
  float tint[4];  // channel factors; negative leaves the channel
};

constexpr TypeLook kLooks[BLOCKS_NUM_TYPES] = {
    {false, {0, 0, 0, 0}, {0, 0, 0, 0}, {-1, -1, -1, -1}},
    {true, {256, 384, 256, 128}, {0, 0, 256, 128}, {-1, -1, -1, -1}},
    {true, {256, 256, 256, 128}, {0, 0, 256, 128}, {-1, -1, -1, -1}},
    {false, {256, 128, 128, 128}, {64, 0, 128, 128}, {3, -1, -1, -1}},
    {false, {448, 128, 64, 128}, {84, 10, 88, 108}, {0.7f, 1.5f, 0.75f, -1}},
    {false, {384, 128, 64, 128}, {84, 10, 88, 108}, {0.6f, 1.5f, 3, -1}},
};

bool Copy(EngTexture* to, EngTexture* from, const Region& src, const Region& dst, int mode)
{
  const _EngTextureCopyPartSettings settings{mode};
  return to->CopyPartFromAnotherTexture(from, src.x, src.y, src.w, src.h, dst.x, dst.y, dst.w, dst.h, 1, &settings);
}
}  // namespace

BlocksTextures::BlocksTextures() = default;

BlocksTextures::~BlocksTextures()
{
  Destroy();
}

bool BlocksTextures::Create(const char* picturePath)
{
  const char* fn = "BlocksTextures::Create";
  Destroy();
  EngTexture picture;
  if (!picture.LoadFromFile(picturePath, 1, 0, 0))
  {
    DebugError(fn, "Could not load the blocks picture <%s>.", picturePath);
    return false;
  }
  const Region whole{0, 0, BLOCKS_TEXTURE_WIDTH, BLOCKS_TEXTURE_HEIGHT};
  for (int type = 0; type < BLOCKS_NUM_TYPES; type++)
    for (int variant = 0; variant < BLOCKS_NUM_VARIANTS; variant++)
    {
      auto* t = new EngTexture();
      const TypeLook& look = kLooks[type];
      // Created clear: the block's shape gives it its alpha.
      bool ok = t->CreateEmpty(BLOCKS_TEXTURE_WIDTH, BLOCKS_TEXTURE_HEIGHT, 1) &&
                t->MultiplyPixels(0, 0, -1, -1, -1, -1, -1, 0) &&
                Copy(t, &picture, {256, 0, 256, 128}, whole, kPlain) &&
                Copy(t, &picture, {0, float(128 * variant), 256, 128}, whole, kColourByDarkest);
      if (ok && look.from.w > 0)
        ok = Copy(t, &picture, look.from, look.to, look.darken ? kDarkenBySource : kPlain);
      if (ok && (look.tint[0] >= 0 || look.tint[1] >= 0 || look.tint[2] >= 0))
        ok = t->MultiplyPixels(0, 0, -1, -1, look.tint[0], look.tint[1], look.tint[2], look.tint[3]);
      if (!ok)
      {
        DebugError(fn, "Block texture %d/%d could not be made.", type, variant);
        delete t;
        t = nullptr;
      }
      textures[type * BLOCKS_NUM_VARIANTS + variant] = t;
    }
  return true;
}

void BlocksTextures::Destroy()
{
  for (auto*& t : textures)
  {
    delete t;
    t = nullptr;
  }
}

EngTexture* BlocksTextures::Get(int type, int variant)
{
  if (type < 0 || type >= BLOCKS_NUM_TYPES || variant < 0 || variant >= BLOCKS_NUM_VARIANTS)
    return nullptr;
  return textures[type * BLOCKS_NUM_VARIANTS + variant];
}
