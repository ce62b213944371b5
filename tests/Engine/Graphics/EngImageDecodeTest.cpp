// EngImageDecodeTest.cpp - pictures from outside (avatars, designs' pictures, replays' bat textures):
// a PNG that states a part longer than the file is refused at once, before anything is sized by it.
// A PNG read a few rows at a time gives the whole decode's pixels for every kind of PNG, and a damaged
// one a reason.
#include "EngImageDecode.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

TEST(EngImageDecode, APngWhosePartRunsPastTheFileIsRefusedWithoutSizingAnything)
{
  // A 2 x 2 picture's header, then an IDAT stating 0x72b60012 bytes (about 1.9 GB) in a file of 80.
  const std::vector<unsigned char> png = {
      0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 2, 0, 0, 0, 2, 8, 6, 0, 0, 0,
      0x0d, 0x26, 0x00, 0x00, 0x72, 0xb6, 0x00, 0x12, 'I', 'D', 'A', 'T', 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xda, 0x7e, 0, 0,
      0x30, 0x60, 0, 0, 0, 0x40, 0x57, 0x06, 0xfb, 0xac, 0x0e, 0x17, 0x5a, 0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
  EngDecodedImage image;
  EXPECT_FALSE(image.Decode(png.data(), unsigned(png.size()), 1024));
  EXPECT_EQ(image.Rgba(), nullptr);
  EXPECT_NE(std::string(image.Reason()).find("past the end"), std::string::npos) << image.Reason();
  EngPngRows rows;
  EXPECT_EQ(rows.Open(png.data(), unsigned(png.size()), 1024), EngPngRows::ROWS_REFUSED);
  EXPECT_NE(std::string(rows.Reason()).find("past the end"), std::string::npos) << rows.Reason();
}

namespace
{
// A PNG of the kind and bit depth, its pixels drawn at random (every palette entry used, a palette of
// all 2^depth entries with some see-through), optionally with a transparent colour or interlaced.
std::vector<unsigned char> MakePng(LodePNGColorType type, unsigned depth, int width, int height, bool key,
                                   bool interlaced = false)
{
  lodepng::State state;
  state.encoder.auto_convert = 0;
  state.info_png.interlace_method = interlaced ? 1 : 0;
  for (LodePNGColorMode* mode : {&state.info_raw, &state.info_png.color})
  {
    mode->colortype = type;
    mode->bitdepth = depth;
    if (type == LCT_PALETTE)
      for (unsigned i = 0; i < (1u << depth); ++i)
        lodepng_palette_add(mode, (unsigned char)(i * 37), (unsigned char)(255 - i * 11), (unsigned char)(i * 73),
                            (unsigned char)(i % 3 == 0 ? 255 : i * 29));
    // The key's channels are 16-bit values; with 8 bits only their low byte can match.
    mode->key_defined = key ? 1 : 0;
    mode->key_r = mode->key_g = mode->key_b = depth == 16 ? 0x2a2a : 0x2a;
  }
  std::srand(unsigned(type * 100 + depth + width));
  std::vector<unsigned char> raw(size_t(width) * height * lodepng_get_bpp(&state.info_raw) / 8 + 1);
  for (size_t i = 0; i < raw.size(); ++i)
    raw[i] = (unsigned char)(std::rand() % 4 == 0 ? 0x2a : std::rand());  // the key colour now and then
  std::vector<unsigned char> png;
  EXPECT_EQ(lodepng::encode(png, raw.data(), unsigned(width), unsigned(height), state), 0u);
  return png;
}

// The picture read by rows, stripRows at a time (the last strip what is left); empty on a failure.
std::vector<unsigned char> ReadByRows(const std::vector<unsigned char>& png, int stripRows)
{
  EngPngRows rows;
  if (rows.Open(png.data(), unsigned(png.size()), 1024) != EngPngRows::ROWS_READY)
    return {};
  std::vector<unsigned char> rgba(size_t(rows.Width()) * rows.Height() * 4);
  for (int y = 0; y < rows.Height(); y += stripRows)
  {
    const int n = std::min(stripRows, rows.Height() - y);
    if (!rows.ReadRows(&rgba[size_t(y) * rows.Width() * 4], n))
      return {};
  }
  return rgba;
}

// The same PNG with its picture data cut to its first half (the parts' lengths and checks made good).
std::vector<unsigned char> CutPictureData(const std::vector<unsigned char>& png)
{
  unsigned char* out = nullptr;
  size_t size = 0;
  const unsigned char* end = png.data() + png.size();
  for (const unsigned char* chunk = png.data() + 8; chunk + 12 <= end; chunk = lodepng_chunk_next_const(chunk, end))
  {
    char type[5] = {};
    lodepng_chunk_type(type, chunk);
    const unsigned length = lodepng_chunk_length(chunk);
    lodepng_chunk_create(&out, &size, std::string(type) == "IDAT" ? length / 2 : length, type,
                         lodepng_chunk_data_const(chunk));
  }
  std::vector<unsigned char> cut(png.begin(), png.begin() + 8);
  cut.insert(cut.end(), out, out + size);
  std::free(out);
  return cut;
}
}  // namespace

TEST(EngPngRows, EveryKindOfPngGivesTheWholeDecodesPixelsWhateverTheStrip)
{
  struct Case
  {
    LodePNGColorType type;
    unsigned depth;
    bool key;
    int width, height;
  };
  const Case cases[] = {
      {LCT_GREY, 1, false, 13, 7},   {LCT_GREY, 2, false, 7, 5},       {LCT_GREY, 4, false, 9, 11},
      {LCT_GREY, 8, false, 1, 1},    {LCT_GREY, 8, true, 17, 3},       {LCT_GREY, 16, true, 5, 9},
      {LCT_RGB, 8, false, 33, 9},    {LCT_RGB, 8, true, 10, 10},       {LCT_RGB, 16, false, 3, 17},
      {LCT_GREY_ALPHA, 8, false, 11, 6}, {LCT_GREY_ALPHA, 16, false, 6, 11}, {LCT_RGBA, 8, false, 31, 29},
      {LCT_RGBA, 16, false, 7, 8},   {LCT_PALETTE, 1, false, 19, 4},   {LCT_PALETTE, 2, false, 5, 5},
      {LCT_PALETTE, 4, false, 15, 13}, {LCT_PALETTE, 8, false, 64, 33},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "colour type " << c.type << ", " << c.depth << " bits" << (c.key ? ", key" : "")
                                    << ", " << c.width << " x " << c.height);
    const std::vector<unsigned char> png = MakePng(c.type, c.depth, c.width, c.height, c.key);
    EngDecodedImage whole;
    ASSERT_TRUE(whole.Decode(png.data(), unsigned(png.size()), 1024)) << whole.Reason();
    const std::vector<unsigned char> expected(whole.Rgba(), whole.Rgba() + size_t(c.width) * c.height * 4);
    for (int strip : {1, 4, c.height})
      EXPECT_EQ(ReadByRows(png, strip), expected) << "strips of " << strip << " rows";
  }
}

TEST(EngPngRows, WhatItLeavesToTheWholeDecodeAndWhatItRefuses)
{
  EngPngRows rows;
  // Rows of an interlaced PNG come in passes over the whole picture, and other kinds are not PNGs.
  const std::vector<unsigned char> interlaced = MakePng(LCT_RGBA, 8, 9, 9, false, true);
  EXPECT_EQ(rows.Open(interlaced.data(), unsigned(interlaced.size()), 1024), EngPngRows::ROWS_NOT_HERE);
  const std::vector<unsigned char> bmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(rows.Open(bmp.data(), unsigned(bmp.size()), 1024), EngPngRows::ROWS_NOT_HERE);
  EXPECT_EQ(rows.Open(nullptr, 0, 1024), EngPngRows::ROWS_NOT_HERE);

  // A side above the bound is refused from the header, before any row.
  const std::vector<unsigned char> wide = MakePng(LCT_RGB, 8, 40, 3, false);
  EXPECT_EQ(rows.Open(wide.data(), unsigned(wide.size()), 32), EngPngRows::ROWS_REFUSED);
  EXPECT_STREQ(rows.Reason(), "image too large");

  // Picture data that ends early, or that does not inflate, fails the rows that need it with a reason;
  // rows asked for past the last one are refused.
  const std::vector<unsigned char> png = MakePng(LCT_RGBA, 8, 20, 40, false);
  std::vector<unsigned char> strip(20 * 4 * 40);
  const std::vector<unsigned char> cut = CutPictureData(png);
  ASSERT_EQ(rows.Open(cut.data(), unsigned(cut.size()), 1024), EngPngRows::ROWS_READY);
  EXPECT_FALSE(rows.ReadRows(strip.data(), 40));
  EXPECT_NE(std::string(rows.Reason()).find("damaged picture ("), std::string::npos) << rows.Reason();
  EXPECT_FALSE(rows.ReadRows(strip.data(), 1));
  EXPECT_NE(std::string(rows.Reason()).find("damaged picture ("), std::string::npos) << rows.Reason();

  std::vector<unsigned char> garbled = png;
  for (size_t i = 60; i < garbled.size() - 20; i += 7)
    garbled[i] ^= 0x5a;
  ASSERT_EQ(rows.Open(garbled.data(), unsigned(garbled.size()), 1024), EngPngRows::ROWS_READY);
  EXPECT_FALSE(rows.ReadRows(strip.data(), 40));
  EXPECT_NE(std::string(rows.Reason()).find("damaged picture ("), std::string::npos) << rows.Reason();

  ASSERT_EQ(rows.Open(png.data(), unsigned(png.size()), 1024), EngPngRows::ROWS_READY);
  EXPECT_TRUE(rows.ReadRows(strip.data(), 39));
  EXPECT_FALSE(rows.ReadRows(strip.data(), 2));
  EXPECT_STREQ(rows.Reason(), "no rows left");
  EXPECT_TRUE(rows.ReadRows(strip.data(), 1));
}
