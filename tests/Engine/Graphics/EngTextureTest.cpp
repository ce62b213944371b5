// Textures: file kinds, alpha rules, halving, the handle's bookkeeping, pixel operations on the image in
// memory, 16-bit pixels; then drawing and render targets on the GL device.
#include "EngTexture.h"

#include "EngDebug.h"
#include "EngMain.h"
#include "EngMemory.h"
#include "EngProgram.h"
#include "EngTextureGL.h"
#include "EngUtilsGL.h"
#include "EngVertexBufferGL.h"
#include "EngWindow.h"

#include "GraphicsTestWindow.h"
#include "TextureTestSupport.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

// ---- Helpers without a device ----------------------------------------------------------------------
TEST(TextureHelpers, FileKindFromExtension)
{
  struct Case
  {
    const char* path;
    int datType, kind;
  } cases[] = {
    {"a/b.JPEG", 0, ENG_IMAGE_JPEG}, {"x.Tga", 0, ENG_IMAGE_TGA}, {"Data\\Main\\1440.dat", 4, ENG_IMAGE_PNG},
    {"1440.dat", 2, ENG_IMAGE_TGA},  {"abc", 0, 0},                {".bmp", 0, ENG_IMAGE_BMP},
    {"p.tiff", 0, 0},                {"p.gif", 0, ENG_IMAGE_GIF}, {"p.dds", 0, ENG_IMAGE_DDS},
    {"p.jpg", 0, ENG_IMAGE_JPEG},    {"png", 0, 0},                {"p.xpng", 0, 0},
    {nullptr, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EngTexture_GetFileTypeFromExtension(c.path, c.datType), c.kind) << (c.path ? c.path : "null");
}

TEST(TextureHelpers, AlphaFromBrightnessRules)
{
  struct Case
  {
    char type;
    unsigned char r, g, b, alpha;
  } cases[] = {
    {0, 0, 0, 0, 255},     {1, 255, 255, 255, 0}, {3, 10, 200, 30, 200}, {4, 31, 0, 0, 0},    {4, 40, 0, 0, 64},
    {4, 64, 0, 0, 255},    {5, 10, 0, 0, 80},     {5, 32, 0, 0, 255},    {6, 0, 255, 255, 255}, {6, 255, 255, 255, 0},
    {7, 191, 255, 255, 255}, {7, 200, 255, 255, 184}, {7, 224, 224, 224, 0}, {8, 223, 255, 255, 255},
    {8, 255, 255, 255, 0}, {8, 230, 240, 250, 200}, {9, 0, 0, 0, 255},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EngTexture_GetPixelAlphaFromBrightness(c.type, c.r, c.g, c.b), c.alpha)
      << int(c.type) << " " << int(c.r) << "," << int(c.g) << "," << int(c.b);
  TestClearLog();
  EXPECT_EQ(EngTexture_GetPixelAlphaFromBrightness(2, 255, 255, 255), 0);
  EXPECT_TRUE(TestLogContains("Alpha from file specified"));
  EXPECT_EQ(EngTexture_GetPixelAlphaFromBrightness(12, 255, 255, 255), 0);
  EXPECT_TRUE(TestLogContains("Unknown alpha type 12"));
}

TEST(TextureHelpers, AveragesAreTakenPerChannelRoundedDown)
{
  EXPECT_EQ(EngTexture_AveragePixels(0xFF00FF01u, 0x01FF0002u), 0x807F7F01u);
  _EngTextureRGBPixel a = {255, 0, 3}, b = {254, 1, 0}, out;
  EngTexture_AverageRGBPixels(&a, &b, &out);
  EXPECT_EQ(out.red, 254);
  EXPECT_EQ(out.green, 0);
  EXPECT_EQ(out.blue, 1);
}

TEST(TextureHelpers, HalvingAveragesBlocksAndDropsOddEdges)
{
  // 5 x 3 -> 2 x 1: the last column and row are dropped.
  std::vector<unsigned> in(15, 0);
  in[0] = 0x00000010, in[1] = 0x00000020, in[5] = 0x00000030, in[6] = 0x00000040;  // block (0, 0)
  in[4] = 0xFFFFFFFF, in[10] = 0xFFFFFFFF;                                          // dropped
  std::vector<unsigned> out(2, 0xDEADBEEF);
  EXPECT_TRUE(EngTexture_ReducePixelsDataSize(5, 3, in.data(), 2, 1, out.data()));
  EXPECT_EQ(out[0], 0x00000028u);  // ((16 + 32) / 2 + (48 + 64) / 2) / 2
  EXPECT_EQ(out[1], 0u);
  // Only the height halved, then only the width.
  std::vector<unsigned> column = {0x10, 0x30};
  unsigned one = 0;
  EXPECT_TRUE(EngTexture_ReducePixelsDataSize(1, 2, column.data(), 1, 1, &one));
  EXPECT_EQ(one, 0x20u);
  EXPECT_TRUE(EngTexture_ReducePixelsDataSize(2, 1, column.data(), 1, 1, &one));
  EXPECT_EQ(one, 0x20u);

  // Nothing to shrink: the image is copied and the step reports false.
  TestClearLog();
  std::vector<unsigned> copy(15, 0);
  EXPECT_FALSE(EngTexture_ReducePixelsDataSize(5, 3, in.data(), 5, 3, copy.data()));
  EXPECT_EQ(copy, in);
  EXPECT_TRUE(TestLogContains("Nothing to do."));
  // A shrinking side must halve: anything between would read past the input.
  std::vector<unsigned> big(16);
  EXPECT_FALSE(EngTexture_ReducePixelsDataSize(5, 3, in.data(), 3, 1, big.data()));
  EXPECT_FALSE(EngTexture_ReducePixelsDataSize(5, 3, in.data(), 2, 4, big.data()));
  EXPECT_FALSE(EngTexture_ReducePixelsDataSize(0, 3, in.data(), 2, 1, big.data()));
  EXPECT_FALSE(EngTexture_ReducePixelsDataSize(5, 3, nullptr, 2, 1, big.data()));

  _EngTextureRGBPixel rgb[4] = {{0, 10, 20}, {2, 12, 22}, {4, 14, 24}, {6, 16, 26}}, rgbOut;
  EXPECT_TRUE(EngTexture_ReduceRGBPixelsDataSize(2, 2, rgb, 1, 1, &rgbOut));
  EXPECT_EQ(rgbOut.red, 3);
  EXPECT_EQ(rgbOut.blue, 23);
}

TEST(TextureHelpers, ReducingUntilItFits)
{
  TestClearLog();
  _EngTextureReduceTextureDataSizeParms parms = {4096, 1024, EngMalloc(4096 * 1024 * 4, "test", 1)};
  EXPECT_TRUE(EngTexture_ReduceTextureDataSizeIfNeeded(&parms, 1024));
  EXPECT_EQ(parms.width, 1024);
  EXPECT_EQ(parms.height, 256);
  EXPECT_TRUE(TestLogContains("Reducing size to 2048x512 as 4096x1024 is too big (1024)."));
  EXPECT_TRUE(TestLogContains("Reducing size to 1024x256 as 2048x512 is too big (1024)."));
  EngFree(parms.data, 1, "test");

  // A side of 1 cannot be halved: the data stays.
  void* thin = EngMalloc(1 * 8 * 3, "test", 1);
  _EngTextureReduceTextureDataSizeParms line = {1, 8, thin};
  EXPECT_FALSE(EngTexture_Reduce24BitTextureDataSizeIfNeeded(&line, 4));
  EXPECT_EQ(line.data, thin);
  EXPECT_EQ(line.height, 8);
  EngFree(thin, 1, "test");

  TestClearLog();
  _EngTextureReduceTextureDataSizeParms none = {4, 4, nullptr};
  EXPECT_FALSE(EngTexture_ReduceTextureDataSizeIfNeeded(&none, 2));
  EXPECT_TRUE(TestLogContains(DebugGetErrorString(BAPA)));
  _EngTextureReduceTextureDataSizeParms small = {4, 4, EngMalloc(64, "test", 1)};
  EXPECT_FALSE(EngTexture_ReduceTextureDataSizeIfNeeded(&small, 0));
  EXPECT_TRUE(TestLogContains("No max texture size."));
  EXPECT_TRUE(EngTexture_ReduceTextureDataSizeIfNeeded(&small, 4));
  EngFree(small.data, 1, "test");
}

TEST(TextureHelpers, FormatNames)
{
  EXPECT_STREQ(EngTextureGL_GetFormatName(50), "D3DFMT_L8");
  EXPECT_STREQ(EngTextureGL_GetFormatName(0), "D3DFMT_UNKNOWN");
  EXPECT_STREQ(EngTextureGL_GetFormatName(21), "D3DFMT_A8R8G8B8");
  EXPECT_STREQ(EngTextureGL_GetFormatName('1' << 24 | 'T' << 16 | 'X' << 8 | 'D'), "D3DFMT_DXT1");
  EXPECT_STREQ(EngTextureGL_GetFormatName(999), "???");
}

TEST(TextureHelpers, SixteenBitPixels)
{
  unsigned char r, g, b, a;
  const _EngTextureBit16 argb4444 = {0x0F, 0xF0};  // 0xF00F
  ASSERT_TRUE(EngTextureGL_GetColPartsFromBit16(&argb4444, ENG_FMT_A4R4G4B4, &r, &g, &b, &a));
  EXPECT_EQ(a, 255);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 255);
  const _EngTextureBit16 rgb565 = {0x1F, 0xF8};  // red 31, green 0, blue 31
  ASSERT_TRUE(EngTextureGL_GetColPartsFromBit16(&rgb565, ENG_FMT_R5G6B5, &r, &g, &b, &a));
  EXPECT_EQ(r, 0xF8);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 0xF8);
  EXPECT_EQ(a, 255);

  // Channels that the format keeps exactly come back unchanged.
  struct Case
  {
    int format;
    unsigned char r, g, b, a;
  } cases[] = {
    {ENG_FMT_R5G6B5, 0xF8, 0xFC, 0x08, 255}, {ENG_FMT_R5G6B5, 0x00, 0x84, 0xF8, 255},
    {ENG_FMT_A1R5G5B5, 0x80, 0x08, 0xF8, 255}, {ENG_FMT_X1R5G5B5, 0x10, 0xF8, 0x00, 0},
    {ENG_FMT_A4R4G4B4, 0x00, 0x5F, 0xFF, 0xAF}, {ENG_FMT_X4R4G4B4, 0x3F, 0x00, 0xCF, 0x00},
  };
  for (const Case& c : cases)
  {
    _EngTextureBit16 p;
    ASSERT_TRUE(EngTextureGL_SetBit16FromColParts(c.r, c.g, c.b, c.a, c.format, &p));
    ASSERT_TRUE(EngTextureGL_GetColPartsFromBit16(&p, c.format, &r, &g, &b, &a));
    EXPECT_EQ(r, c.r) << c.format;
    EXPECT_EQ(g, c.g) << c.format;
    EXPECT_EQ(b, c.b) << c.format;
    EXPECT_EQ(a, c.a) << c.format;
  }
  TestClearLog();
  _EngTextureBit16 p;
  EXPECT_FALSE(EngTextureGL_SetBit16FromColParts(1, 2, 3, 4, ENG_FMT_A8R8G8B8, &p));
  EXPECT_FALSE(EngTextureGL_GetColPartsFromBit16(&p, ENG_FMT_L8, &r, &g, &b, &a));
  EXPECT_TRUE(TestLogContains("Format not supported: 50"));
}

TEST(TextureHandle, WithoutTheMainBackEndEveryCallAnswersItsDefault)
{
  if (!EngProgram::SetMainDeviceType(ENG_DEVICE_NONE))
    GTEST_SKIP() << "a window of this process fixes the device type";
  {
    EngTextureGL::TestSetMemoryOnly(true);
    EngTexture texture;
    EXPECT_EQ(texture.GetBackEnd(), nullptr);
    EXPECT_FALSE(texture.CreateEmpty(4, 4, 1));
    EXPECT_FALSE(texture.LoadFromFile("x.png", 1, 2, 0));
    EXPECT_FALSE(texture.IsCreated());
    EXPECT_EQ(texture.GetWidth(), 0);
    EXPECT_EQ(texture.GetNumBytesPerPixel(), 0);
    _EngTextureGetPixelDataInfo info = {};
    EXPECT_FALSE(texture.PrepareToGetPixelData(&info, 1, 0));
    EXPECT_FALSE(texture.MultiplyPixels(0, 0, -1, -1, 1, 1, 1, 1));
    EXPECT_FALSE(texture.SetGLDeviceTextureToTexture());
    TestClearLog();
    EXPECT_FALSE(texture.LoadFromFileRenderTarget_GL("x.png"));
    EXPECT_TRUE(TestLogContains(DebugGetErrorString(NSTP)));
    texture.Draw();
    texture.PositionRatioed(nullptr);
    EngTextureGL::TestSetMemoryOnly(false);
  }
  EngProgram::SetMainDeviceType(ENG_DEVICE_MAIN);
}

// ---- The handle and its back end in memory ---------------------------------------------------------
TEST_F(TextureMemory, ConstructionAndAsynchronousLoadsThatDoNotExist)
{
  EngTexture deferred("named", 1);
  EXPECT_TRUE(TestLogContains("Cannot set name if not contstructing."));
  EXPECT_EQ(deferred.GetBackEnd(), nullptr);
  EXPECT_TRUE(deferred.Construct("later"));
  EXPECT_NE(deferred.GetBackEnd(), nullptr);

  auto texture = MakeTexture(8, 8, 1);
  EXPECT_FALSE(texture->Construct("again"));
  EXPECT_TRUE(TestLogContains("Must be called before loading textures."));
  EXPECT_FALSE(texture->IsAsyncLoadAvailable());
  TestClearLog();
  EXPECT_FALSE(texture->LoadFromTextureInMemory(nullptr));
  EXPECT_TRUE(TestLogContains(DebugGetErrorString(NIMP)));
}

TEST_F(TextureMemory, EmptyTexturesAndTheirBookkeeping)
{
  int w = 256, h = 128;
  EngTexture texture;
  ASSERT_TRUE(texture.CreateEmpty(&w, &h, 1));
  EngTextureGL* back = texture.GetBackEnd();
  EXPECT_EQ(texture.GetWidth(), 256);
  EXPECT_EQ(texture.GetHeight(), 128);
  EXPECT_EQ(texture.GetNumBytesPerPixel(), 4);
  EXPECT_EQ(back->GetFormat(), ENG_FMT_A8R8G8B8);
  EXPECT_TRUE(back->HasAlpha());
  // Half a texel inside every edge, written at the next draw.
  const _TexCoords c = back->GetTextureCoordinates();
  EXPECT_FLOAT_EQ(c.u0, 0.5f / 256);
  EXPECT_FLOAT_EQ(c.v0, 0.5f / 128);
  EXPECT_FLOAT_EQ(c.u1, 1 - 0.5f / 256);
  EXPECT_FLOAT_EQ(c.v1, 1 - 0.5f / 128);
  EXPECT_TRUE(back->AreCoordinatesPending());
  texture.SetTextureCoordinates(0, 0, 0.5f, 0.5f);
  EXPECT_FALSE(back->AreCoordinatesPending());
  texture.SetTextureCoordinates(nullptr);
  EXPECT_TRUE(back->AreCoordinatesPending());

  // Without alpha: X8R8G8B8, whose filler byte reads as opaque.
  auto opaque = MakeTexture(2, 2, 0);
  EXPECT_EQ(opaque->GetBackEnd()->GetFormat(), ENG_FMT_X8R8G8B8);
  EXPECT_EQ(GetPx(*opaque, 1, 1)[3], 255);

  // A second creation replaces the first.
  TestClearLog();
  EXPECT_TRUE(texture.CreateEmpty(16, 16, 0));
  EXPECT_TRUE(TestLogContains("Texture already exists"));
  EXPECT_EQ(texture.GetWidth(), 16);
  EXPECT_FALSE(texture.CreateEmpty(0, 16, 0));
  EXPECT_FALSE(texture.CreateEmpty(ENG_TEXTURE_MAX_SIDE + 1, 16, 0));
  // Light-only textures cannot be 2-D or render targets.
  int side = 4;
  TestClearLog();
  EXPECT_FALSE(back->DoCreateEmptyTexture(&side, &side, 0, 1, 0, 1));
  EXPECT_TRUE(TestLogContains("Parameter error"));
  EXPECT_TRUE(back->DoCreateEmptyTexture(&side, &side, 0, 0, 0, 1));
  EXPECT_EQ(texture.GetNumBytesPerPixel(), 1);

  texture.Destroy();
  EXPECT_FALSE(texture.IsCreated());
  EXPECT_EQ(texture.GetWidth(), 0);
  EXPECT_TRUE(texture.CreateEmpty(4, 4, 1));
}

TEST_F(TextureMemory, PositionsInTheirUnits)
{
  auto quad3d = MakeTexture(4, 4, 1);
  quad3d->PositionRatioed(0, 0, 640, 480);
  _Dimension r = quad3d->GetBackEnd()->GetRect();
  EXPECT_FLOAT_EQ(r.x, -1);
  EXPECT_FLOAT_EQ(r.y, -1);
  EXPECT_FLOAT_EQ(r.width, 2);
  EXPECT_FLOAT_EQ(r.height, 2);
  // Width 0 changes nothing; a null rectangle neither.
  quad3d->PositionRatioed(320.0f, 240.0f, 0.0f, 10.0f);
  quad3d->PositionRatioed(nullptr);
  EXPECT_FLOAT_EQ(quad3d->GetBackEnd()->GetRect().x, -1);
  EXPECT_TRUE(TestLogContains("Invalid sizes"));
  TestClearLog();
  quad3d->PositionPure(1, 2, 3, -4);
  EXPECT_TRUE(TestLogContains("Invalid sizes"));
  quad3d->PositionPure(1, 2, 3, 4);
  EXPECT_FLOAT_EQ(quad3d->GetBackEnd()->GetRect().height, 4);

  // A pixel quad takes the screen's ratios.
  EngMainComputeScreenMetrics(1280, 960);
  int w = 4, h = 4;
  EngTexture quad2d;
  ASSERT_TRUE(quad2d.CreateEmpty2D(&w, &h, 1));
  EXPECT_TRUE(quad2d.GetBackEnd()->Is2D());
  quad2d.PositionRatioed(0, 0, 640, 480);
  r = quad2d.GetBackEnd()->GetRect();
  EXPECT_FLOAT_EQ(r.width, 1280);
  EXPECT_FLOAT_EQ(r.height, 960);
  // Four quarters of one picture: w = 101 gives quarters 50 wide at x and x + 50.
  auto t1 = MakeTexture(2, 2, 0), t2 = MakeTexture(2, 2, 0), t3 = MakeTexture(2, 2, 0);
  EngMainComputeScreenMetrics(640, 480);
  TestClearLog();
  EngTexture_SetPositionsToDrawFourTexturesAsOneRatioed(t1.get(), t2.get(), t3.get(), nullptr, 100, 40, 101, 60, 1);
  EXPECT_FLOAT_EQ(t1->GetBackEnd()->GetRect().x, 100 / 320.0f - 1);
  EXPECT_FLOAT_EQ(t2->GetBackEnd()->GetRect().x, 150 / 320.0f - 1);
  EXPECT_FLOAT_EQ(t2->GetBackEnd()->GetRect().width, 50 / 320.0f);
  EXPECT_FLOAT_EQ(t3->GetBackEnd()->GetRect().y, 70 / 240.0f - 1);
  EXPECT_TRUE(TestLogContains("No texture 4."));
  // On a 16:9 screen the picture keeps its size in units, in the interface's rectangle centred in the
  // window (240 pixels in, 2.25 pixels a unit, of 1920).
  EngMainComputeScreenMetrics(1920, 1080);
  EngTexture_SetPositionsToDrawFourTexturesAsOneRatioed(t1.get(), t2.get(), t3.get(), nullptr, 100, 40, 101, 60, 1);
  EXPECT_FLOAT_EQ(t1->GetBackEnd()->GetRect().x, (240 + 100 * 2.25f) / 960 - 1);
  EXPECT_FLOAT_EQ(t2->GetBackEnd()->GetRect().x, (240 + 150 * 2.25f) / 960 - 1);
  EXPECT_FLOAT_EQ(t2->GetBackEnd()->GetRect().width, 50 * 2.25f / 960);
  EngMainComputeScreenMetrics(640, 480);
}

TEST_F(TextureMemory, LoadingFilesByContent)
{
  const std::string dir = TestMakeTempDir("textures");
  // A PNG stored under a numbered data name loads by what it holds.
  const std::string dat = WritePng(dir + "/1440.dat", 4, 4, QuadrantImage());
  EngTexture texture;
  ASSERT_TRUE(texture.LoadFromFileUsingExt(dat.c_str(), 1, 2, ENG_IMAGE_PNG, 0));
  EXPECT_EQ(texture.GetWidth(), 4);
  EXPECT_EQ(texture.GetBackEnd()->GetFormat(), ENG_FMT_A8R8G8B8);
  EXPECT_EQ(GetPx(texture, 0, 0), (Bgra{0, 0, 255, 255}));    // red, top left
  EXPECT_EQ(GetPx(texture, 3, 0), (Bgra{0, 255, 0, 255}));    // green, top right
  EXPECT_EQ(GetPx(texture, 0, 3), (Bgra{255, 0, 0, 255}));    // blue, bottom left
  EXPECT_EQ(GetPx(texture, 3, 3), (Bgra{255, 255, 255, 255}));

  // Alpha type 3: black is transparent, white opaque, a colour as bright as its brightest channel.
  std::vector<unsigned char> grey = {0, 0, 0, 255, 255, 255, 255, 255, 40, 90, 20, 255, 0, 0, 0, 0};
  const std::string png = WritePng(dir + "/grey.png", 2, 2, grey);
  ASSERT_TRUE(texture.LoadFromFile(png.c_str(), 1, 3, 0));
  EXPECT_TRUE(TestLogContains("Texture already exists <"));
  EXPECT_EQ(GetPx(texture, 0, 0)[3], 0);
  EXPECT_EQ(GetPx(texture, 1, 0)[3], 255);
  EXPECT_EQ(GetPx(texture, 0, 1)[3], 90);
  // Alpha type 2 keeps the file's alpha; no alpha asked: opaque X8R8G8B8.
  ASSERT_TRUE(texture.LoadFromFile(png.c_str(), 1, 2, 0));
  EXPECT_EQ(GetPx(texture, 1, 1)[3], 0);
  ASSERT_TRUE(texture.LoadFromFile(png.c_str(), 0, 2, 0));
  EXPECT_EQ(texture.GetBackEnd()->GetFormat(), ENG_FMT_X8R8G8B8);
  EXPECT_EQ(GetPx(texture, 1, 1)[3], 255);

  struct Bad
  {
    std::string path;
    const char* line;
  } bad[] = {
    {"", "Unknown extension in file <"},
    {dir + "/missing.png", "File does not exist <"},
    {dir + "/x.gif", "Unknown extension in file <"},
  };
  for (const Bad& b : bad)
  {
    TestClearLog();
    EXPECT_FALSE(texture.LoadFromFileUsingExt(b.path.c_str(), 1, 2, 0, 0)) << b.path;
    EXPECT_TRUE(TestLogContains(b.line)) << b.line;
  }
  TestClearLog();
  EXPECT_FALSE(texture.LoadFromFile("", 1, 2, 0));
  EXPECT_TRUE(TestLogContains("No file specified"));
  // A damaged file, and a header claiming a huge image, are refused before anything is made.
  TestWriteFile(dir + "/broken.png", "\x89PNG\r\n\x1a\n broken");
  std::string huge = TestReadFile(png);
  huge[16] = 0x7F;  // width 0x7F000002 in the IHDR chunk
  TestWriteFile(dir + "/huge.png", huge);
  for (const char* name : {"/broken.png", "/huge.png"})
  {
    TestClearLog();
    EXPECT_FALSE(texture.LoadFromFile((dir + name).c_str(), 1, 2, 0)) << name;
    EXPECT_TRUE(TestLogContains("Could not load <")) << name;
    EXPECT_FALSE(texture.IsCreated());
  }
  TestClearLog();
  EXPECT_FALSE(texture.GetBackEnd()->DoLoadFromFile(png.c_str(), 0, 0, 1, 1));
  EXPECT_TRUE(TestLogContains("Cannot specify both 2d and light only flags"));
  // Light only: one luminance byte per pixel.
  ASSERT_TRUE(texture.GetBackEnd()->DoLoadFromFile(png.c_str(), 0, 0, 0, 1));
  EXPECT_EQ(texture.GetBackEnd()->GetFormat(), ENG_FMT_L8);
  EXPECT_EQ(texture.GetNumBytesPerPixel(), 1);
}

// ---- Pixel access and operations ---------------------------------------------------------------------
TEST_F(TextureMemory, PixelAccessThroughARecord)
{
  auto texture = MakeTexture(4, 4, 1);
  _EngTextureGetPixelDataInfo info;
  ASSERT_TRUE(texture->PrepareToGetPixelData(&info, 0, 1));
  EXPECT_EQ(info.pitch, 16);
  EXPECT_TRUE(texture->SetPixelData(&info, 2, 3, 10, 20, 30, 40));
  unsigned char r, g, b, a;
  EXPECT_TRUE(texture->GetPixelData(&info, 2, 3, &r, &g, &b, &a));
  EXPECT_EQ(r, 10);
  EXPECT_EQ(a, 40);
  EXPECT_TRUE(texture->GetPixelData(&info, 2, 3, nullptr, nullptr, nullptr, nullptr));
  // Pixels outside the image are refused, not read or written.
  TestClearLog();
  EXPECT_FALSE(texture->SetPixelData(&info, 4, 0, 1, 1, 1, 1));
  EXPECT_FALSE(texture->GetPixelData(&info, 0, -1, &r, &g, &b, &a));
  EXPECT_TRUE(TestLogContains("Pixel (4, 0) outside 4x4"));
  // The image opens once at a time.
  _EngTextureGetPixelDataInfo second;
  EXPECT_FALSE(texture->PrepareToGetPixelData(&second, 1, 0));
  EXPECT_TRUE(texture->UpdateTextureFromPixelData(&info, 0));
  texture->ReleasePixelData(&info);
  EXPECT_EQ(info.data, nullptr);
  EXPECT_FALSE(texture->GetPixelData(&info, 0, 0, &r, &g, &b, &a));
  EXPECT_EQ(GetPx(*texture, 2, 3), (Bgra{30, 20, 10, 40}));

  // X8R8G8B8: alpha reads 255 and is not written.
  auto opaque = MakeTexture(2, 2, 0);
  ASSERT_TRUE(opaque->PrepareToGetPixelData(&info, 1, 0));
  EXPECT_TRUE(opaque->SetPixelData(&info, 0, 0, 1, 2, 3, 4));
  EXPECT_TRUE(opaque->GetPixelData(&info, 0, 0, &r, &g, &b, &a));
  EXPECT_EQ(a, 255);
  opaque->ReleasePixelData(&info);
  // Other formats are not opened; a record claiming one is refused.
  auto sixteen = MakeTexture(2, 2, 1, ENG_FMT_A4R4G4B4);
  TestClearLog();
  EXPECT_FALSE(sixteen->PrepareToGetPixelData(&info, 1, 0));
  EXPECT_TRUE(TestLogContains("Unsupported format [26]"));
  unsigned char fake[16] = {};
  _EngTextureGetPixelDataInfo other = {ENG_FMT_A4R4G4B4, 8, fake, 2, 2};
  EXPECT_FALSE(texture->GetPixelData(&other, 0, 0, &r, &g, &b, &a));
  EXPECT_TRUE(TestLogContains("Format 26 not supported"));
}

TEST_F(TextureMemory, FillingFromACallersBuffer)
{
  auto texture = MakeTexture(2, 1, 1);
  const unsigned char rgb[6] = {10, 20, 30, 40, 50, 60};
  ASSERT_TRUE(texture->SetTextureFromExternalPixelDataBuffer(rgb, 0));
  EXPECT_EQ(GetPx(*texture, 0, 0), (Bgra{30, 20, 10, 255}));
  EXPECT_EQ(GetPx(*texture, 1, 0), (Bgra{60, 50, 40, 255}));
  const unsigned char bgra[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_TRUE(texture->SetTextureFromExternalPixelDataBuffer(bgra, 1));
  EXPECT_EQ(GetPx(*texture, 1, 0), (Bgra{5, 6, 7, 8}));
  EXPECT_FALSE(texture->SetTextureFromExternalPixelDataBuffer(nullptr, 1));
}

TEST_F(TextureMemory, TransformingARectangle)
{
  auto texture = MakeTexture(4, 4, 1);
  FillPx(*texture, {100, 50, 128, 200});
  // Set: red to 255 and alpha to 0.5 x 255 = 127, green and blue kept.
  ASSERT_TRUE(texture->GetBackEnd()->TransformPixels(ENG_PIXELS_SET, 0, 0, -1, -1, 1, -1, -1, 0.5f));
  EXPECT_EQ(GetPx(*texture, 3, 3), (Bgra{100, 50, 255, 127}));
  // Multiply holds at 255; invert acts only where the value is exactly 1; power.
  ASSERT_TRUE(texture->MultiplyPixels(1, 1, 2, 2, -1, 3, 0.5f, -1));
  EXPECT_EQ(GetPx(*texture, 1, 1), (Bgra{50, 150, 255, 127}));
  EXPECT_EQ(GetPx(*texture, 0, 0), (Bgra{100, 50, 255, 127}));
  ASSERT_TRUE(texture->GetBackEnd()->TransformPixels(ENG_PIXELS_INVERT, 0, 0, 1, 1, 1, 0.5f, -1, 1));
  EXPECT_EQ(GetPx(*texture, 0, 0), (Bgra{100, 50, 0, 128}));
  ASSERT_TRUE(texture->GetBackEnd()->TransformPixels(ENG_PIXELS_POWER, 0, 0, 1, 1, -1, 2, -1, -1));
  EXPECT_EQ(GetPx(*texture, 0, 0)[1], 9);  // (50 / 255)^2 x 255 = 9.8
  // Unknown transform: nothing changes, still true.
  EXPECT_TRUE(texture->GetBackEnd()->TransformPixels(7, 0, 0, -1, -1, 0, 0, 0, 0));
  EXPECT_EQ(GetPx(*texture, 0, 0), (Bgra{100, 9, 0, 128}));

  struct Bad
  {
    int x, y, w, h;
  } bad[] = {{1, 0, -1, 1}, {0, 0, 0, 1}, {-1, 0, 1, 1}, {0, 3, 1, 2}, {0, 0, 5, 1}};
  for (const Bad& b : bad)
  {
    TestClearLog();
    EXPECT_FALSE(texture->MultiplyPixels(b.x, b.y, b.w, b.h, 1, 1, 1, 1)) << b.x << " " << b.w;
    EXPECT_TRUE(TestLogContains("Invalid sizes"));
  }

  // X8R8G8B8 keeps its filler; the 16-bit formats work on their unpacked channels.
  auto opaque = MakeTexture(1, 1, 0);
  ASSERT_TRUE(opaque->GetBackEnd()->TransformPixels(ENG_PIXELS_SET, 0, 0, 1, 1, 0, 0, 0, 0));
  EXPECT_EQ(GetPx(*opaque, 0, 0), (Bgra{0, 0, 0, 255}));
  auto sixteen = MakeTexture(1, 1, 1, ENG_FMT_A4R4G4B4);
  ASSERT_TRUE(sixteen->GetBackEnd()->TransformPixels(ENG_PIXELS_SET, 0, 0, 1, 1, 1, 0.5f, 0, 1));
  _EngLockedRect rect;
  ASSERT_TRUE(sixteen->GetBackEnd()->LockSurface(&rect));
  EXPECT_EQ(rect.bits[0], 0x70);  // green 127 -> nibble 7, blue 0
  EXPECT_EQ(rect.bits[1], 0xFF);  // alpha and red nibbles full
  sixteen->GetBackEnd()->UnlockSurface();
  auto r565 = MakeTexture(1, 1, 0, ENG_FMT_R5G6B5);
  TestClearLog();
  EXPECT_FALSE(r565->MultiplyPixels(0, 0, 1, 1, 1, 1, 1, 1));
  EXPECT_TRUE(TestLogContains("Unsupported format [23]"));
}

TEST_F(TextureMemory, CopyingPartsOfAnotherTexture)
{
  auto source = MakeTexture(4, 4, 1);
  auto target = MakeTexture(4, 4, 1);
  const Bgra white = {255, 255, 255, 255};

  // Mode 0 over white with alpha 128: 255 x 127 / 255 + source x 128 / 255 per channel; alpha the larger.
  FillPx(*source, {0, 100, 200, 128});
  FillPx(*target, white);
  ASSERT_TRUE(target->CopyPartFromAnotherTexture(source.get(), 0, 0, 1, 1, 0, 0, 1, 1, 1, nullptr));
  EXPECT_EQ(GetPx(*target, 0, 0), (Bgra{127, 127 + 50, 127 + 100, 255}));
  EXPECT_EQ(GetPx(*target, 1, 0), white);
  // Alpha 0 leaves the target, 255 copies it.
  SetPx(*source, 0, 0, {1, 2, 3, 0});
  SetPx(*source, 1, 0, {4, 5, 6, 255});
  ASSERT_TRUE(target->CopyPartFromAnotherTexture(source.get(), 0, 0, 2, 1, 2, 2, 2, 1, 1, nullptr));
  EXPECT_EQ(GetPx(*target, 2, 2), white);
  EXPECT_EQ(GetPx(*target, 3, 2), (Bgra{4, 5, 6, 255}));

  // A 2 x 2 part onto 4 x 4 doubles each source pixel both ways.
  SetPx(*source, 0, 0, {10, 0, 0, 255});
  SetPx(*source, 1, 0, {20, 0, 0, 255});
  SetPx(*source, 0, 1, {30, 0, 0, 255});
  SetPx(*source, 1, 1, {40, 0, 0, 255});
  ASSERT_TRUE(target->CopyPartFromAnotherTexture(source.get(), 0, 0, 2, 2, 0, 0, -1, -1, 0, nullptr));
  const int expected[4][4] = {{10, 10, 20, 20}, {10, 10, 20, 20}, {30, 30, 40, 40}, {30, 30, 40, 40}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(GetPx(*target, x, y)[0], expected[y][x]) << x << "," << y;

  // Special modes, one pixel each.
  struct Mode
  {
    int mode;
    Bgra src, dst, result;
  } modes[] = {
    {1, {0, 128, 255, 10}, {200, 200, 200, 50}, {0, 128, 255, 50}},  // darkest 0: the source covers
    {1, {255, 255, 255, 10}, {7, 8, 9, 50}, {7, 8, 9, 50}},  // white leaves the destination
    {2, {1, 2, 3, 4}, {9, 9, 9, 99}, {1, 2, 3, 99}},
    {3, {100, 200, 50, 0}, {51, 255, 255, 7}, {20, 40, 10, 7}},
    {4, {255, 255, 0, 0}, {9, 9, 9, 9}, {0, 0, 0, 9}},  // cyan blacks out
    {4, {255, 255, 255, 0}, {9, 9, 9, 9}, {9, 9, 9, 9}},
    {9, {1, 1, 1, 1}, {5, 5, 5, 5}, {5, 5, 5, 5}},  // unknown mode: skipped
  };
  for (const Mode& m : modes)
  {
    SetPx(*source, 0, 0, m.src);
    SetPx(*target, 0, 0, m.dst);
    _EngTextureCopyPartSettings settings = {m.mode};
    ASSERT_TRUE(target->CopyPartFromAnotherTexture(source.get(), 0, 0, 1, 1, 0, 0, 1, 1, 1, &settings));
    EXPECT_EQ(GetPx(*target, 0, 0), m.result) << "mode " << m.mode;
  }
  // Without alpha a blend mode is not done.
  TestClearLog();
  _EngTextureCopyPartSettings darkest = {1};
  SetPx(*target, 0, 0, {5, 5, 5, 5});
  ASSERT_TRUE(target->CopyPartFromAnotherTexture(source.get(), 0, 0, 1, 1, 0, 0, 1, 1, 0, &darkest));
  EXPECT_EQ(GetPx(*target, 0, 0), (Bgra{5, 5, 5, 5}));
  EXPECT_TRUE(TestLogContains("Blend type with non-alpha not implemented yet"));

  // Colour multipliers: products above 255 are held at 255.
  SetPx(*source, 0, 0, {100, 100, 200, 60});
  ASSERT_TRUE(target->GetBackEnd()->CopyPartFromAnotherTextureWithColour(source.get(), 0, 0, 1, 1, 0, 0, 1, 1, 0,
                                                                         2.0f, 0.5f, 0.1f, nullptr));
  EXPECT_EQ(GetPx(*target, 0, 0), (Bgra{10, 50, 255, 60}));

  // What is refused.
  auto sixteen = MakeTexture(4, 4, 1, ENG_FMT_A4R4G4B4);
  auto opaque = MakeTexture(4, 4, 0);
  EngTexture empty;
  struct Refusal
  {
    EngTexture* from;
    float fromW, toW;
    const char* line;
  } refusals[] = {
    {nullptr, 1, 1, "From texture not ok"},
    {&empty, 1, 1, "From texture not ok (2)"},
    {sixteen.get(), 1, 1, "Formats are not the same [26,21]"},
    {source.get(), 0, 1, "Invalid from sizes"},
    {source.get(), 1, 0, "Invalid to sizes"},
    {source.get(), 1e30f, 1, "Invalid from sizes"},
    {source.get(), 1, 1e30f, "Invalid to sizes"},
  };
  for (const Refusal& r : refusals)
  {
    TestClearLog();
    EXPECT_FALSE(target->CopyPartFromAnotherTexture(r.from, 0, 0, r.fromW, 1, 0, 0, r.toW, 1, 1, nullptr)) << r.line;
    EXPECT_TRUE(TestLogContains(r.line)) << r.line;
  }
  // The two 32-bit formats mix; a copy from itself cannot lock twice.
  EXPECT_TRUE(opaque->CopyPartFromAnotherTexture(source.get(), 0, 0, -1, -1, 0, 0, -1, -1, 0, nullptr));
  EXPECT_FALSE(target->CopyPartFromAnotherTexture(target.get(), 0, 0, 1, 1, 1, 1, 1, 1, 0, nullptr));
  // Parts reaching outside either texture are cut, never read or written outside.
  EXPECT_TRUE(target->CopyPartFromAnotherTexture(source.get(), 2, 2, 8, 8, -3, -3, 20, 20, 0, nullptr));
}

TEST_F(TextureMemory, RenderTargetSurfaceBookkeeping)
{
  EngTextureGL back(nullptr);
  EXPECT_FALSE(back.GetInternalSurface());
  EXPECT_TRUE(TestLogContains("No texture"));
  auto texture = MakeTexture(4, 4, 0);
  EngTextureGL* b = texture->GetBackEnd();
  EXPECT_TRUE(b->GetInternalSurface());
  TestClearLog();
  EXPECT_FALSE(b->GetInternalSurface());
  EXPECT_TRUE(TestLogContains("Surface not NULL"));
  b->ReleaseInternalSurface();
  TestClearLog();
  b->ReleaseInternalSurface();
  EXPECT_TRUE(TestLogContains("No Surface."));
  // Restoring without a held surface does nothing.
  EXPECT_FALSE(b->RestoreDefaultRenderTarget());
}

// ---- On the GL device --------------------------------------------------------------------------------
namespace
{
// Begins a frame cleared to the colour, in 2-D mode with lighting off and point sampling.
void BeginFrame(EngDevice* device, EngDeviceGL* gl, float r, float g, float b)
{
  ASSERT_TRUE(device->BeginRendering());
  device->SetClearColour(r, g, b);
  device->ClearScreen();
  device->PrepareFor2D(true);
  gl->SetTextureQuality(0);
  device->DisableBlending();
}

void EndFrame(EngDevice* device)
{
  device->RestoreAfter2D();
  device->EndRendering();
}
}  // namespace

TEST_F(GraphicsGL, APngDrawnOverAQuadrantShowsItsFourColours)
{
  const std::string png = WritePng(TestMakeTempDir("gltex") + "/quadrants.png", 4, 4, QuadrantImage());
  EngTexture texture;
  ASSERT_TRUE(texture.LoadFromFileUsingExt(png.c_str(), 1, 3, 0, 0));
  BeginFrame(device, gl, 0, 0, 0);
  // The top-left quadrant of the screen: 160 x 120 pixels of the 320 x 240 frame.
  texture.DrawRatioed(0, 0, 320, 240);
  EndFrame(device);
  const auto frame = GraphicsTestWindow::Frame();
  EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(frame, 40, 30), {255, 0, 0}, 1));
  EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(frame, 120, 30), {0, 255, 0}, 1));
  EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(frame, 40, 90), {0, 0, 255}, 1));
  EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(frame, 120, 90), {255, 255, 255}, 1));
  EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(frame, 240, 180), {0, 0, 0}, 0));
  EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(frame, 165, 30), {0, 0, 0}, 0));
}

TEST_F(GraphicsGL, PixelsChangedInMemoryAreDrawnAndColoursTint)
{
  auto texture = MakeTexture(2, 2, 1);
  FillPx(*texture, {255, 255, 255, 255});
  BeginFrame(device, gl, 0, 0, 0);
  texture->DrawRatioed(0, 0, 640, 480);
  EndFrame(device);
  EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(160, 120), {255, 255, 255}, 1));
  // A change through the pixel operations reaches the next draw; a colour tints the quad.
  ASSERT_TRUE(texture->MultiplyPixels(0, 0, -1, -1, 0, 1, 1, 1));
  BeginFrame(device, gl, 0, 0, 0);
  texture->DrawWithColour(1, 0.5f, 1, 1);
  EndFrame(device);
  EXPECT_TRUE(texture->GetBackEnd()->IsColoured());
  EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(160, 120), {0, 128, 255}, 2));
  // The coloured quad kept its place: a part drawn in the top-left quarter only.
  BeginFrame(device, gl, 0, 0, 0);
  texture->PositionRatioed(0, 0, 320, 240);
  texture->DrawPartWithColour(0, 0, 1, 1, 1, 1, 1, 1);
  EndFrame(device);
  EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(80, 60), {0, 255, 255}, 2));
  EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(240, 180), {0, 0, 0}, 0));

  // A quad of other code binds the texture by the name it was given: it sees later changes too.
  EngVertexBufferGL quad;
  ASSERT_TRUE(quad.Create(EVBT_POS_TEX_2D, texture.get()));
  quad.SetPositions(0, 0, 320, 240);
  FillPx(*texture, {0, 0, 255, 255});
  BeginFrame(device, gl, 0, 0, 0);
  quad.Draw();
  EndFrame(device);
  EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(160, 120), {255, 0, 0}, 1));
}

TEST_F(GraphicsGL, RenderToTextureKeepsRowZeroAtTheTop)
{
  // The render target comes from a file, as the score box's does (a grey picture drawn over).
  std::vector<unsigned char> grey(64 * 32 * 4, 128);
  const std::string png = WritePng(TestMakeTempDir("glrt") + "/target.png", 64, 32, grey);
  EngTexture target;
  ASSERT_TRUE(target.LoadFromFileRenderTarget_GL(png.c_str()));
  EXPECT_TRUE(target.GetBackEnd()->Is2D());
  auto red = MakeTexture(1, 1, 0);
  FillPx(*red, {0, 0, 255, 255});

  ASSERT_TRUE(device->BeginRendering());
  _EngViewport before;
  gl->GetViewport(&before);
  ASSERT_TRUE(target.GetBackEnd()->SetRenderTargetToTexture());
  _EngViewport inside;
  gl->GetViewport(&inside);
  EXPECT_EQ(inside.width, 64u);
  EXPECT_EQ(inside.height, 32u);
  device->SetClearColour(0, 0, 1);
  device->ClearScreen();
  device->PrepareFor2D(true);
  device->DisableBlending();
  red->DrawRatioed(0, 0, 640, 240);  // the upper half of the target
  device->RestoreAfter2D();
  ASSERT_TRUE(target.GetBackEnd()->RestoreDefaultRenderTarget());
  _EngViewport after;
  gl->GetViewport(&after);
  EXPECT_EQ(after.width, before.width);
  device->EndRendering();

  // The image in memory: red on top, blue below (the rows next to the edge between them are left out:
  // which of them a quad edge covers is the device's rasterising rule, not the target's orientation).
  EXPECT_EQ(GetPx(target, 5, 2), (Bgra{0, 0, 255, 255}));
  EXPECT_EQ(GetPx(target, 60, 13), (Bgra{0, 0, 255, 255}));
  EXPECT_EQ(GetPx(target, 5, 19), (Bgra{255, 0, 0, 255}));
  EXPECT_EQ(GetPx(target, 60, 30), (Bgra{255, 0, 0, 255}));

  // Drawn over the whole frame it shows the same way up.
  BeginFrame(device, gl, 0, 0, 0);
  target.DrawRatioed(0, 0, 640, 480);
  EndFrame(device);
  const auto frame = GraphicsTestWindow::Frame();
  EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(frame, 160, 10), {255, 0, 0}, 1));
  EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(frame, 160, 230), {0, 0, 255}, 1));
}

TEST_F(GraphicsGL, NinePartBoxCoversItsRectangle)
{
  auto texture = MakeTexture(4, 4, 0);
  FillPx(*texture, {0, 255, 0, 255});
  SetPx(*texture, 1, 1, {0, 0, 255, 255});
  SetPx(*texture, 2, 2, {0, 0, 255, 255});
  texture->PositionRatioed(0, 0, 320, 240);
  BeginFrame(device, gl, 0, 0, 0);
  texture->DrawBox(40, 40, 0.25f, 0.25f, 0);
  EndFrame(device);
  const auto frame = GraphicsTestWindow::Frame();
  // Corners and edges drawn, the centre left out.
  EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(frame, 5, 5), {0, 255, 0}, 1));
  EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(frame, 155, 115), {0, 255, 0}, 1));
  EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(frame, 80, 60), {0, 0, 0}, 0));
  EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(frame, 200, 60), {0, 0, 0}, 0));
  // The texture's own rectangle and coordinates come back.
  EXPECT_FLOAT_EQ(texture->GetBackEnd()->GetRect().width, 1.0f);
  EXPECT_TRUE(texture->GetBackEnd()->AreCoordinatesPending());
}

TEST_F(GraphicsGL, TexturesSurviveANewDevice)
{
  auto texture = MakeTexture(2, 2, 0);
  FillPx(*texture, {0, 255, 255, 255});
  texture->SetColour(1, 0, 1, 1);  // yellow tinted to red
  ASSERT_NE(texture->GetBackEnd()->GetGLTexture(), 0u);
  // Without a device a texture is made in memory only (no quad), as in the logic tests.
  device->Destroy();
  EngTextureGL::TestSetMemoryOnly(true);
  auto early = MakeTexture(2, 2, 0);
  EngTextureGL::TestSetMemoryOnly(false);
  FillPx(*early, {255, 0, 0, 255});
  EXPECT_EQ(early->GetBackEnd()->GetQuad(), nullptr);

  ASSERT_TRUE(GraphicsTestWindow::Open());  // a new device, a new context
  device = GraphicsTestWindow::Device();
  gl = GraphicsTestWindow::GL();
  EXPECT_TRUE(texture->SetGLDeviceTextureToTexture());
  EXPECT_EQ(gl->GetTexture(), texture->GetBackEnd()->GetGLTexture());
  gl->SetNoTexture();
  // The image, its place and its colour come along to the new device; the early one draws now.
  BeginFrame(device, gl, 0, 0, 0);
  texture->DrawRatioed(0, 0, 640, 480);
  early->DrawRatioed(0, 0, 320, 240);
  EndFrame(device);
  EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(240, 180), {255, 0, 0}, 1));
  EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(80, 60), {0, 0, 255}, 1));
}

TEST_F(GraphicsGL, DataImagesLiveOnTheGpuAndAreReadFromTheirFileWhenWanted)
{
  // The test's own folder stands for the game's data folder.
  const std::string dir = TestMakeTempDir("gldata");
  EngTextureGL::SetReloadableFolder((dir + "/").c_str());
  struct Reset
  {
    ~Reset() { EngTextureGL::SetReloadableFolder("Data/"); }
  } reset;
  const std::string quadrants = WritePng(dir + "/quadrants.png", 4, 4, QuadrantImage());
  const std::string gone = WritePng(dir + "/gone.png", 4, 4, QuadrantImage());
  const std::vector<unsigned char> grey = {0, 0, 0, 255, 255, 255, 255, 255, 40, 90, 20, 255, 0, 0, 0, 0};
  const std::string shadedPng = WritePng(dir + "/grey.png", 2, 2, grey);
  const std::string ownPng = WritePng(TestMakeTempDir("glown") + "/own.png", 4, 4, QuadrantImage());

  EngTexture data, shaded, lost, own;
  ASSERT_TRUE(data.LoadFromFile(quadrants.c_str(), 1, 2, 0));
  ASSERT_TRUE(shaded.LoadFromFile(shadedPng.c_str(), 1, 3, 0));  // alpha from brightness
  ASSERT_TRUE(lost.LoadFromFile(gone.c_str(), 0, 0, 0));
  ASSERT_TRUE(own.LoadFromFile(ownPng.c_str(), 1, 2, 0));
  // Data images let their copy in memory go once uploaded; a picture from elsewhere keeps it.
  EXPECT_FALSE(data.GetBackEnd()->HasImageInMemory());
  EXPECT_FALSE(shaded.GetBackEnd()->HasImageInMemory());
  EXPECT_TRUE(own.GetBackEnd()->HasImageInMemory());

  auto drawQuadrants = [&](EngTexture& texture, bool shown) {
    BeginFrame(device, gl, 0, 0, 0);
    texture.DrawRatioed(0, 0, 320, 240);
    EndFrame(device);
    const auto frame = GraphicsTestWindow::Frame();
    const Rgb black = {0, 0, 0};
    EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(frame, 40, 30), shown ? Rgb{255, 0, 0} : black, 1));
    EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(frame, 120, 30), shown ? Rgb{0, 255, 0} : black, 1));
    EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(frame, 40, 90), shown ? Rgb{0, 0, 255} : black, 1));
    EXPECT_TRUE(Near(GraphicsTestWindow::Pixel(frame, 120, 90), shown ? Rgb{255, 255, 255} : black, 1));
  };
  drawQuadrants(data, true);
  drawQuadrants(lost, true);

  // A new device (a new context) reads the files again for its upload and lets the copies go again;
  // a file gone by then is said once and its texture draws nothing.
  std::filesystem::remove(gone);
  ASSERT_TRUE(GraphicsTestWindow::Open());
  device = GraphicsTestWindow::Device();
  gl = GraphicsTestWindow::GL();
  drawQuadrants(data, true);
  EXPECT_FALSE(data.GetBackEnd()->HasImageInMemory());
  drawQuadrants(lost, false);
  EXPECT_TRUE(TestLogContains("Could not read the image again <"));
  TestClearLog();
  drawQuadrants(lost, false);
  EXPECT_FALSE(TestLogContains("Could not read the image again <"));

  // Pixels asked for come back from the file with the load's alpha rule, and stay in memory from then on.
  EXPECT_EQ(GetPx(shaded, 0, 1), (Bgra{20, 90, 40, 90}));
  EXPECT_EQ(GetPx(shaded, 0, 0)[3], 0);
  EXPECT_TRUE(shaded.GetBackEnd()->HasImageInMemory());
  drawQuadrants(data, true);
  // A copy out of a data image reads its file as well.
  auto target = MakeTexture(4, 4, 1);
  ASSERT_TRUE(target->CopyPartFromAnotherTexture(&data, 0, 0, -1, -1, 0, 0, -1, -1, 0, nullptr));
  EXPECT_EQ(GetPx(*target, 0, 0), (Bgra{0, 0, 255, 255}));
  EXPECT_EQ(GetPx(*target, 3, 3), (Bgra{255, 255, 255, 255}));
  EXPECT_TRUE(data.GetBackEnd()->HasImageInMemory());
}

namespace
{
// What the GPU holds of a texture's image: blue, green, red, alpha bytes, top row first.
std::vector<unsigned char> GpuPixels(EngTexture& texture)
{
  std::vector<unsigned char> bgra(size_t(texture.GetWidth()) * texture.GetHeight() * 4);
  const unsigned name = texture.GetBackEnd()->GetGLTexture();
  EXPECT_NE(name, 0u);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
  glBindTexture(GL_TEXTURE_2D, GLuint(bound));
  return bgra;
}
}  // namespace

TEST_F(GraphicsGL, DataPngsGoToTheGpuByStripsWithTheWholeDecodesPixels)
{
  const std::string dir = TestMakeTempDir("glstrips"), elsewhere = TestMakeTempDir("glwhole");
  EngTextureGL::SetReloadableFolder((dir + "/").c_str());
  struct Reset
  {
    ~Reset() { EngTextureGL::SetReloadableFolder("Data/"); }
  } reset;
  // Odd sides, and rows enough for three strips (217 rows of 301 pixels fit a strip).
  const int width = 301, height = 517;
  std::vector<unsigned char> rgba(size_t(width) * height * 4);
  for (size_t i = 0; i < rgba.size(); ++i)
    rgba[i] = (unsigned char)(i * 7 + i / 1204 * 13);
  const std::string data = WritePng(dir + "/strips.png", width, height, rgba);
  const std::string own = WritePng(elsewhere + "/strips.png", width, height, rgba);

  // The file's alpha, no alpha (opaque), alpha from brightness.
  const struct
  {
    char alpha, alphaType;
  } loads[] = {{1, 2}, {0, 0}, {1, 3}};
  for (const auto& load : loads)
  {
    SCOPED_TRACE(testing::Message() << "alpha " << int(load.alpha) << ", rule " << int(load.alphaType));
    EngTexture streamed, whole;
    ASSERT_TRUE(streamed.LoadFromFile(data.c_str(), load.alpha, load.alphaType, 0));
    ASSERT_TRUE(whole.LoadFromFile(own.c_str(), load.alpha, load.alphaType, 0));
    EXPECT_EQ(streamed.GetWidth(), width);
    EXPECT_EQ(streamed.GetHeight(), height);
    EXPECT_FALSE(streamed.GetBackEnd()->HasImageInMemory());
    EXPECT_TRUE(GpuPixels(streamed) == GpuPixels(whole));
    // Pixels asked for come from the whole decode of the same file: the same again.
    _EngLockedRect rect;
    ASSERT_TRUE(streamed.GetBackEnd()->LockSurface(&rect));
    streamed.GetBackEnd()->UnlockSurface();
    EXPECT_TRUE(GpuPixels(streamed) == GpuPixels(whole));
  }

  // A data PNG damaged in the middle of its picture data fails its rows there, is said, and is left to
  // the whole decode, which refuses it too; nothing of it is kept. One cut short is refused at once.
  std::vector<unsigned char> png;
  ASSERT_EQ(lodepng::load_file(png, data), 0u);
  for (size_t i = png.size() / 2; i < png.size() * 3 / 4; i += 5)
    png[i] ^= 0x5a;
  const std::string garbled = dir + "/garbled.png";
  ASSERT_EQ(lodepng::save_file(png, garbled), 0u);
  png.resize(png.size() / 2);
  const std::string cut = dir + "/cut.png";
  ASSERT_EQ(lodepng::save_file(png, cut), 0u);
  for (const std::string& file : {garbled, cut})
  {
    SCOPED_TRACE(file);
    TestClearLog();
    EngTexture broken;
    EXPECT_FALSE(broken.LoadFromFile(file.c_str(), 1, 2, 0));
    EXPECT_FALSE(broken.IsCreated());
    EXPECT_TRUE(TestLogContains(("Could not load <" + file + ">").c_str()));
    EXPECT_EQ(TestLogContains("by rows: damaged picture ("), file == garbled);
  }
}
