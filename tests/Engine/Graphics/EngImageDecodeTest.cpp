// EngImageDecodeTest.cpp - pictures from outside (avatars, designs' pictures, replays' bat textures):
// a PNG that states a part longer than the file is refused at once, before anything is sized by it.
// A PNG read a few rows at a time gives the whole decode's pixels for every kind of PNG, and a damaged
// one a reason. Only PNG, JPEG, BMP and TGA reach a decoder; every other kind is refused by its first bytes.
#include "EngImageDecode.h"

#include <gtest/gtest.h>
#include <lodepng.h>
#include <stb/stb_image_write.h>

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
// A 3 x 2 picture written by stb_image_write in the kind write() makes.
template <typename Write>
std::vector<unsigned char> WrittenPicture(Write write)
{
  const unsigned char rgb[3 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128};
  std::vector<unsigned char> out;
  auto append = [](void* context, void* data, int size) {
    auto* bytes = static_cast<unsigned char*>(data);
    static_cast<std::vector<unsigned char>*>(context)->insert(static_cast<std::vector<unsigned char>*>(context)->end(),
                                                              bytes, bytes + size);
  };
  write(append, &out, rgb);
  return out;
}
}  // namespace

TEST(EngImageDecode, OnlyPngJpegBmpAndTgaReachADecoderEveryOtherKindIsRefusedByItsFirstBytes)
{
  const std::string refused = "not a picture the game reads (only PNG, JPEG, BMP and TGA)";
  const auto bytes = [](std::string text) { return std::vector<unsigned char>(text.begin(), text.end()); };
  // Whole, valid files of kinds a general decoder reads, and the 16 bytes that overflowed one's count.
  const struct
  {
    const char* kind;
    std::vector<unsigned char> file;
  } others[] = {
      {"PNM (P6)", bytes(std::string("P6\n3 2\n255\n") + std::string(18, '\x7f'))},
      {"PNM (P5)", bytes(std::string("P5 3 2 255 ") + std::string(6, '\x20'))},
      {"PNM overflowing a count", bytes("P66666666666655t")},
      {"GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255, 0x2c, 0, 0, 0, 0, 1, 0, 1,
               0, 0, 2, 2, 0x44, 1, 0, 0x3b}},
      {"PSD", bytes(std::string("8BPS\x00\x01") + std::string(20, '\0'))},
      {"HDR", bytes("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n\x80\x80\x80\x80")},
      {"PIC", bytes(std::string("\x53\x80\xF6\x34") + std::string(88, '\0') + "PICT")},
      {"a PNG's signature cut short", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a}},
      {"a BMP's first byte alone", {'B'}},
      {"text", bytes("hello")},
  };
  for (const auto& other : others)
  {
    EngDecodedImage image;
    EXPECT_FALSE(image.Decode(other.file.data(), unsigned(other.file.size()), 1024)) << other.kind;
    EXPECT_EQ(image.Rgba(), nullptr) << other.kind;
    EXPECT_EQ(image.Reason(), refused) << other.kind;
  }

  // A JPEG whose Huffman table lists more than 256 codes (a general decoder wrote past its table on it)
  // is refused as damaged.
  const std::vector<unsigned char> tooManyCodes = {
      0xff, 0xd8, 0xff, 0xff, 0xc4, 0x00, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
      0xff, 0xff, 0xff, 0xff, 0xff, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x20, 0xff, 0xd8, 0xff, 0xff, 0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x49, 0xc8, 0x44, 0x52,
      0x89, 0x50, 0xff, 0xd8, 0xff, 0xff, 0xc0, 0x00, 0x4e, 0x47, 0x0d, 0x0a, 0x00, 0x1a, 0x0a, 0x00, 0x00, 0x00,
      0x0d, 0x49, 0x48};
  EngDecodedImage damaged;
  EXPECT_FALSE(damaged.Decode(tooManyCodes.data(), unsigned(tooManyCodes.size()), 1024));
  EXPECT_NE(std::string(damaged.Reason()).find("damaged picture"), std::string::npos) << damaged.Reason();

  // The kinds read decode to the picture written (JPEG within its loss).
  const std::vector<unsigned char> read[] = {
      WrittenPicture([](auto f, void* c, const unsigned char* p) { stbi_write_bmp_to_func(f, c, 3, 2, 3, p); }),
      WrittenPicture([](auto f, void* c, const unsigned char* p) { stbi_write_jpg_to_func(f, c, 3, 2, 3, p, 100); }),
      WrittenPicture([](auto f, void* c, const unsigned char* p) { stbi_write_png_to_func(f, c, 3, 2, 3, p, 0); }),
      WrittenPicture([](auto f, void* c, const unsigned char* p) { stbi_write_tga_to_func(f, c, 3, 2, 3, p); }),
  };
  for (const auto& file : read)
  {
    EngDecodedImage image;
    ASSERT_TRUE(image.Decode(file.data(), unsigned(file.size()), 1024)) << image.Reason();
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(image.Height(), 2);
    EXPECT_NEAR(image.Rgba()[0], 255, 40);  // the top-left pixel is red
    EXPECT_NEAR(image.Rgba()[1], 0, 40);
    EXPECT_EQ(image.Rgba()[3], 255);
  }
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
    // The whole decode, interlaced or not, gives what another reader (LodePNG) gives.
    for (bool interlaced : {false, true})
    {
      const std::vector<unsigned char> file = MakePng(c.type, c.depth, c.width, c.height, c.key, interlaced);
      std::vector<unsigned char> independent;
      unsigned w = 0, h = 0;
      ASSERT_EQ(lodepng::decode(independent, w, h, file), 0u);
      ASSERT_TRUE(whole.Decode(file.data(), unsigned(file.size()), 1024)) << whole.Reason();
      EXPECT_EQ(std::vector<unsigned char>(whole.Rgba(), whole.Rgba() + size_t(w) * h * 4), independent)
          << (interlaced ? "interlaced" : "");
    }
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
