// BlocksTextures.h - the 24 block textures of the blocks mini-game (6 types x 4 colour variants),
// composed from the picture "Data/Main/1440.png" (see tools/datagen/BlocksAtlas.cpp for its regions).
#pragma once

#include "BlocksWall.h"

class EngTexture;

constexpr int BLOCKS_NUM_TEXTURES = BLOCKS_NUM_TYPES * BLOCKS_NUM_VARIANTS;
constexpr int BLOCKS_TEXTURE_WIDTH = 256;
constexpr int BLOCKS_TEXTURE_HEIGHT = 128;

class BlocksTextures
{
public:
  BlocksTextures();
  ~BlocksTextures();
  BlocksTextures(const BlocksTextures&) = delete;
  BlocksTextures& operator=(const BlocksTextures&) = delete;

  // Builds every texture; a texture that cannot be made leaves its block type without a picture.
  // False when the picture cannot be loaded.
  bool Create(const char* picturePath = "Data\\Main\\1440.png");
  void Destroy();
  // Null for a type or variant out of range.
  EngTexture* Get(int type, int variant);

private:
  EngTexture* textures[BLOCKS_NUM_TEXTURES] = {};
};
