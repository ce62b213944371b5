// TablePaintingTest.cpp - the table and bat textures painted headless: base colours and their alpha,
// gradients, tiled pictures and their flips, logos, lines and the centre line, the average-colour row,
// the written TGA file, and the picture caches.
#include "TablePainting.h"

#include "BatSet.h"
#include "Bats.h"
#include "DesignTestFixture.h"
#include "EngFile.h"

#include <filesystem>

namespace
{
using Colour = std::array<unsigned char, 4>;
const Colour kRed = {255, 0, 0, 255}, kGreen = {0, 255, 0, 255}, kBlue = {0, 0, 255, 255},
             kWhite = {255, 255, 255, 255};

// A 2 x 2 picture: red, green on the first row; blue, white on the second.
std::string Quads(const std::string& path, int w = 2, int h = 2)
{
  return WritePng(path, w, h, [w, h](int x, int y) {
    const bool right = x >= w / 2, low = y >= h / 2;
    return low ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
  });
}

std::array<int, 4> Rgba(const Colour& c) { return {c[0], c[1], c[2], c[3]}; }
}  // namespace

class TablePainting : public DesignTest
{
protected:
  void SetUp() override
  {
    DesignTest::SetUp();
    set = &P1().TablesOptions.Sets[0];
    _TableDesign& d = set->Design;
    for (_TableRegion* r : {&d.Top, &d.Sides})
    {
      r->MainTrans = 1.0f;
      r->ImageTrans = 1.0f;
      r->LogoTrans = 1.0f;
      r->LinesCol[0] = r->LinesCol[1] = r->LinesCol[2] = 1.0f;
      r->LinesTrans = 1.0f;
      r->LinesThickness = 0.02f;
    }
    d.Top.MainCol[0] = 0.1f, d.Top.MainCol[1] = 0.2f, d.Top.MainCol[2] = 0.4f;
    d.Sides.MainCol[0] = 0.3f, d.Sides.MainCol[1] = 0.3f, d.Sides.MainCol[2] = 0.3f;
    folder = TestMakeTempDir("paint");
  }
  EngTga& Paint(int quality = 0, bool blocks = false)
  {
    EXPECT_TRUE(TablePaintTableTexture(set, quality, blocks, &tga));
    return tga;
  }
  _TableSet* set = nullptr;
  EngTga tga;
  std::string folder;
};

TEST_F(TablePainting, SizesBaseColoursAndTheirAlpha)
{
  struct Size
  {
    int quality, w, h;
  } sizes[] = {{0, 256, 256}, {1, 512, 1024}, {2, 1024, 2048}, {3, 256, 256}};
  for (const Size& s : sizes)
  {
    Paint(s.quality);
    EXPECT_EQ(tga.GetWidth(), s.w);
    EXPECT_EQ(tga.GetHeight(), s.h);
    // Components truncated to bytes: 0.1 x 255 = 25.5 -> 25. The top takes 3/4 of the rows.
    EXPECT_EQ(Px(tga, 0, 3 * s.h / 4 - 1), (std::array<int, 4>{25, 51, 102, 255}));
    EXPECT_EQ(Px(tga, s.w - 1, 3 * s.h / 4), (std::array<int, 4>{76, 76, 76, 255}));
    EXPECT_EQ(Px(tga, 0, s.h - 1), (std::array<int, 4>{76, 76, 76, 255}));
  }
  EXPECT_TRUE(TestLogContains("Bad resolution"));

  // Base colours carry MainTrans as alpha only with a blend type.
  set->Design.Top.MainTrans = 0.5f;
  set->Design.Sides.MainTrans = 0.25f;
  Paint();
  EXPECT_EQ(Px(tga, 5, 5)[3], 255);
  for (EngUInt8 blend = 1; blend <= 5; ++blend)
  {
    set->Design.BlendType = blend;
    Paint();
    EXPECT_EQ(Px(tga, 5, 5)[3], 127) << int(blend);
    EXPECT_EQ(Px(tga, 5, 250)[3], 63) << int(blend);
  }
}

TEST_F(TablePainting, Gradients)
{
  struct Case
  {
    int type;
    float c1, c2, strength;
    int x, y;      // in an 11 x 11 rectangle of grey 100
    int expected;  // red byte
  } cases[] = {
    {0, 0.0f, 0.0f, 1.0f, 5, 5, 100},       // off
    {1, 0.0f, 1.0f, 1.0f, 5, 5, 0},         // colour 1 black at full strength: black
    {1, 0.0f, 1.0f, 0.0f, 5, 5, 100},       // no strength: unchanged
    {1, 0.2f, 0.0f, 1.0f, 5, 5, 102},       // g = 51: 51 x 100 x 0.02
    {1, 1.0f, 0.0f, 1.0f, 5, 5, 255},       // g = 255 scales far beyond: held at 255
    {1, 0.0f, 0.0f, 0.5f, 5, 5, 50},        // half strength of black
    {2, 0.0f, 0.2f, 1.0f, 0, 0, 0},         // B: colour 1 on the first row
    {2, 0.0f, 0.2f, 1.0f, 0, 10, 102},      // ... colour 2 on the last
    {3, 0.2f, 0.0f, 1.0f, 10, 0, 0},        // C: colour 2 in the last column
    {4, 0.0f, 0.2f, 1.0f, 3, 0, 0},         // D: colour 1 at the ends ...
    {4, 0.0f, 0.2f, 1.0f, 3, 5, 102},       // ... colour 2 in the middle row (k2 = 5 x 511 / 10 = 255)
    {8, 0.2f, 0.0f, 1.0f, 10, 10, 102},     // H: colour 1 at the far corner
    {11, 0.0f, 0.0f, 1.0f, 5, 5, 100},      // no such shape: unchanged
  };
  _TableRegion& top = set->Design.Top;
  P1().TablesOptions.CurrentSet = 0;
  for (const Case& c : cases)
  {
    top.GradType = EngUInt8(c.type);
    top.GradCol1[0] = c.c1;
    top.GradCol2[0] = c.c2;
    top.GradStrength = c.strength;
    EngTga grey;
    ASSERT_TRUE(grey.CreateWithColour(20, 20, 32, 100 / 255.0f + 0.001f, 0, 0, 1));
    ASSERT_TRUE(TableApplyGradient(CUSTOM_TEX_TABLE_TOP, &grey, 4, 4, 11, 11));
    EXPECT_EQ(Px(grey, 4 + c.x, 4 + c.y)[0], c.expected) << "type " << c.type << " at " << c.x << "," << c.y;
    EXPECT_EQ(Px(grey, 3, 3)[0], 100);  // outside the rectangle
    EXPECT_EQ(Px(grey, 4 + c.x, 4 + c.y)[3], 255);
  }
  // A rectangle one pixel wide or high has nothing to spread over, and must not divide by zero.
  top.GradType = 2;
  EngTga one;
  ASSERT_TRUE(one.CreateWithColour(1, 1, 32, 0.5f, 0.5f, 0.5f, 1));
  EXPECT_TRUE(TableApplyGradient(CUSTOM_TEX_TABLE_TOP, &one, 0, 0, 1, 1));
  EXPECT_FALSE(TableApplyGradient(CUSTOM_TEX_TABLE_TOP, &one, 0, 0, 2, 1));
  EXPECT_TRUE(TestLogContains("Bad Dimensions"));
  EngTga empty;
  EXPECT_FALSE(TableApplyGradient(CUSTOM_TEX_TABLE_TOP, &empty, 0, 0, 1, 1));
  EXPECT_TRUE(TestLogContains("Bad Tga Data"));
}

TEST_F(TablePainting, TiledPicturesAndTheirFlips)
{
  _TableRegion& top = set->Design.Top;
  top.ImageType = 1;
  strcpy(top.ImageFile, Quads(folder + "/quads.png").c_str());
  struct Case
  {
    int tileH, tileV;
    int x, y;
    Colour expected;
  } cases[] = {
    {0, 0, 0, 0, kRed},         {0, 0, 255, 191, kWhite},  // one tile over the whole top
    {15, 0, 255, 0, kGreen},                               // an unknown tiling is one tile
    {1, 0, 128, 0, kRed},       {1, 0, 127, 0, kGreen},    // two side by side
    {2, 0, 0, 0, kGreen},       {2, 0, 128, 0, kRed},      // column 0 turned left to right
    {3, 0, 0, 0, kWhite},       {3, 0, 128, 0, kRed},      // column 0 turned both ways
    {0, 2, 0, 0, kBlue},        {0, 2, 0, 96, kRed},       // row 0 turned top to bottom
    {0, 3, 0, 0, kWhite},                                  // row 0 turned both ways
    {0, 6, 0, 0, kBlue},        {0, 6, 0, 48, kRed},  {0, 6, 0, 96, kBlue}, {0, 6, 0, 144, kRed},
    {6, 0, 0, 0, kGreen},       {6, 0, 64, 0, kRed},  {6, 0, 128, 0, kGreen},
    {14, 14, 3, 2, kWhite},                                // 64 x 64 tiles of 4 x 3 pixels
  };
  for (const Case& c : cases)
  {
    top.ImageTileH = EngUInt8(c.tileH);
    top.ImageTileV = EngUInt8(c.tileV);
    Paint();
    EXPECT_EQ(Px(tga, c.x, c.y), Rgba(c.expected)) << c.tileH << "/" << c.tileV << " at " << c.x << "," << c.y;
  }
  // The sides' picture covers both strips; the top stays.
  top.ImageType = 0;
  set->Design.Sides.ImageType = 1;
  strcpy(set->Design.Sides.ImageFile, top.ImageFile);
  Paint();
  EXPECT_EQ(Px(tga, 0, 192), Rgba(kRed));
  EXPECT_EQ(Px(tga, 0, 224), Rgba(kRed));
  EXPECT_EQ(Px(tga, 0, 10), (std::array<int, 4>{25, 51, 102, 255}));
  // A picture never larger than the texture leaves no cache.
  EXPECT_FALSE(EngFileExists(TablesGetPartImageFileName(CUSTOM_TEX_TABLE_SIDES_1, false).c_str(), 0));
}

TEST_F(TablePainting, PictureBlendsByItsTransparentPart)
{
  _TableRegion& top = set->Design.Top;
  top.ImageType = 1;
  // Black and white halves, painted at 60 % over the base colour.
  strcpy(top.ImageFile, WritePng(folder + "/bw.png", 2, 1, [](int x, int) {
                          return x ? kWhite : Colour{0, 0, 0, 255};
                        }).c_str());
  top.ImageTrans = 0.6f;
  top.ImageTransPart = 0;  // the picture replaces the texture; its strength is not used
  Paint();
  EXPECT_EQ(Px(tga, 0, 0), (std::array<int, 4>{0, 0, 0, 255}));
  top.ImageTransPart = 1;  // black clear: the base shows; white at 60 %
  Paint();
  EXPECT_EQ(Px(tga, 0, 0), (std::array<int, 4>{25, 51, 102, 255}));
  EXPECT_EQ(Px(tga, 200, 0)[0], 25 * (255 - 153) / 255 + 255 * 153 / 255);
  top.ImageTransPart = 2;  // white clear
  Paint();
  EXPECT_EQ(Px(tga, 200, 0), (std::array<int, 4>{25, 51, 102, 255}));
  EXPECT_EQ(Px(tga, 0, 0)[2], 102 * (255 - 153) / 255);
}

TEST_F(TablePainting, LogosTwiceOnTheTopAndNarrowerOnTheShortEdges)
{
  _TableRegion& top = set->Design.Top;
  top.LogoType = 1;
  strcpy(top.LogoFile, Quads(folder + "/logo.png").c_str());
  top.LogoDim[0] = 0, top.LogoDim[1] = 0, top.LogoDim[2] = 0.25f, top.LogoDim[3] = 0.25f;
  Paint();
  // 64 x 48 texels; the first measured from the top's far edge: rows 144..191 from the left.
  EXPECT_EQ(Px(tga, 0, 144), Rgba(kRed));
  EXPECT_EQ(Px(tga, 63, 191), Rgba(kWhite));
  EXPECT_EQ(Px(tga, 64, 191), (std::array<int, 4>{25, 51, 102, 255}));
  EXPECT_EQ(Px(tga, 0, 143), (std::array<int, 4>{25, 51, 102, 255}));
  // The second turned half a turn at the point-mirrored place.
  EXPECT_EQ(Px(tga, 192, 0), Rgba(kWhite));
  EXPECT_EQ(Px(tga, 255, 47), Rgba(kRed));

  top.LogoType = 0;
  _TableRegion& sides = set->Design.Sides;
  sides.LogoType = 1;
  strcpy(sides.LogoFile, top.LogoFile);
  sides.LogoDim[0] = 0, sides.LogoDim[1] = 0, sides.LogoDim[2] = 1, sides.LogoDim[3] = 1;
  Paint();
  // Short edges: 256 x 0.7625 / 1.37 = 142.5 -> 142 texels wide; long edges: the full width.
  EXPECT_EQ(Px(tga, 141, 192)[3], 255);
  EXPECT_EQ(Px(tga, 141, 192), Rgba(kGreen));
  EXPECT_EQ(Px(tga, 142, 192), (std::array<int, 4>{76, 76, 76, 255}));
  EXPECT_EQ(Px(tga, 255, 224), Rgba(kGreen));
  EXPECT_EQ(Px(tga, 0, 255), Rgba(kBlue));

  // A logo that cannot be loaded is dropped from the design; the rest is painted.
  strcpy(sides.LogoFile, (folder + "/missing.png").c_str());
  Paint();
  EXPECT_EQ(sides.LogoFile[0], 0);
  EXPECT_TRUE(TestLogContains("/missing.png>; it is left out of the design"));
  EXPECT_EQ(Px(tga, 0, 255), (std::array<int, 4>{76, 76, 76, 255}));
}

TEST_F(TablePainting, LinesAndTheCentreLine)
{
  _TableRegion& top = set->Design.Top;
  top.LinesOn = 1;
  top.LinesCentre = 1;
  const std::array<int, 4> base = {25, 51, 102, 255}, white = {255, 255, 255, 255};
  Paint();
  // Bands: bx = int(0.02 x 256 / 0.7625) = 6, by = int(0.02 x 192 / 1.37) = 2; the thin centre band
  // is bx / 3 = 2 texels either side of column 128.
  struct Probe
  {
    int x, y;
    bool line;
  } probes[] = {
    {6, 100, true},  {7, 100, false},  {249, 100, true}, {248, 100, false}, {50, 2, true},
    {50, 3, false},  {50, 189, true},  {50, 188, false}, {126, 100, true},  {125, 100, false},
    {130, 100, true}, {131, 100, false},
  };
  for (const Probe& p : probes)
    EXPECT_EQ(Px(tga, p.x, p.y), p.line ? white : base) << p.x << "," << p.y;
  // The average colour comes from row H/8 - 1 before the top's lines: the base colour alone.
  EXPECT_EQ(set->AverageRed, 25 / 255.0f);
  EXPECT_EQ(set->AverageBlue, 102 / 255.0f);

  // The blocks mini-game adds a band of rows across the middle.
  Paint(0, true);
  EXPECT_EQ(Px(tga, 50, 96), white);
  EXPECT_EQ(Px(tga, 50, 95), base);

  // A weak inner blur widens the bands by one and softens their inner edge by half.
  top.LinesInnerBlur = 1;
  Paint();
  EXPECT_EQ(Px(tga, 6, 100), white);
  const std::array<int, 4> half = {25 + (255 - 25) / 2, 51 + (255 - 51) / 2, 102 + (255 - 102) / 2, 255};
  EXPECT_EQ(Px(tga, 7, 100), half);
  EXPECT_EQ(Px(tga, 8, 100), base);
  // Half-transparent lines mix with what is below; their alpha adds to the texel's.
  top.LinesInnerBlur = 0;
  top.LinesTrans = 0.5f;
  set->Design.BlendType = 1;
  set->Design.Top.MainTrans = 0.2f;
  Paint();
  EXPECT_EQ(Px(tga, 0, 100), (std::array<int, 4>{140, 153, 178, 51 + 127}));

  // Lines off: nothing, centre line or not.
  top.LinesOn = 0;
  Paint();
  EXPECT_EQ(Px(tga, 0, 100)[0], 25);
  EXPECT_EQ(Px(tga, 128, 100)[0], 25);
  EXPECT_FALSE(TableApplyLines(CUSTOM_TEX_BAT_FACE, &tga, false));
}

TEST_F(TablePainting, TheTextureFileAndItsHeader)
{
  P1().TablesOptions.CurrentSet = 0;
  set->Design.Top.LinesOn = 1;
  ASSERT_TRUE(TableCreateTableTexture());
  EXPECT_EQ(set->TextureBuilt, 1);
  EXPECT_EQ(set->TextureBuiltBlocks, 0);
  const std::string path = TablesGetTgaFilename();
  EXPECT_NE(path.find("/TexOut/Tester_Table_01_n.tga"), std::string::npos);
  const std::string file = TestReadFile(path);
  ASSERT_EQ(file.size(), 18u + 256u * 256u * 4u);
  const unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 32, 0};
  EXPECT_EQ(memcmp(file.data(), header, 18), 0);
  // The origin is the lower left: the file begins with the last row (the long edges' strip).
  EXPECT_EQ((unsigned char)file[18 + 2], 76);
  // The last row stored is the first row of the top: its far edge line, white.
  EXPECT_EQ((unsigned char)file[file.size() - 4 + 2], 255);
  // In the blocks mini-game without the interface the texture is a file of its own, with its own flag.
  struct Blocks : DesignServices
  {
    bool BlocksModeWithoutInterface() override { return true; }
  } blocks;
  blocks.options[0] = options[0].get();
  strcpy(blocks.playerName, "Tester");
  DesignServicesInstall(&blocks);
  ASSERT_TRUE(TableCreateTableTexture());
  EXPECT_EQ(set->TextureBuiltBlocks, 1);
  EXPECT_NE(std::string(TablesGetTgaFilename()).find("/TexOut/Tester_Table_01_s.tga"), std::string::npos);
  EXPECT_TRUE(EngFileExists(TablesGetTgaFilename(), 0));
  DesignServicesInstall(nullptr);
  // Without a player there is no file to write.
  Design().options[0] = nullptr;
  EXPECT_FALSE(TableCreateTableTexture());
}

TEST_F(TablePainting, PictureCachesAreWrittenOnlyForLargePicturesAndNeverStale)
{
  P1().TablesOptions.CurrentSet = 0;
  _TableRegion& top = set->Design.Top;
  top.ImageType = 1;
  const std::string cache = TablesGetPartImageFileName(CUSTOM_TEX_TABLE_TOP, false);
  EXPECT_NE(cache.find("/TexOut/Tester_TP_0_0_0.tga"), std::string::npos);

  // Larger in one dimension only: no cache.
  strcpy(top.ImageFile, Quads(folder + "/wide.png", 300, 100).c_str());
  Paint();
  EXPECT_FALSE(EngFileExists(cache.c_str(), 0));
  // Larger in both: a texture-sized copy is kept.
  const std::string big = Quads(folder + "/big.png", 300, 300);
  strcpy(top.ImageFile, big.c_str());
  Paint();
  ASSERT_TRUE(EngFileExists(cache.c_str(), 0));
  EXPECT_EQ(TestReadFile(cache).size(), 18u + 256u * 256u * 4u);
  EXPECT_EQ(Px(tga, 0, 0), Rgba(kRed));

  // A current cache is what the painter reads: a cache painted over shows.
  {
    EngTga other;
    ASSERT_TRUE(other.CreateWithColour(256, 256, 32, 0, 1, 1, 1));
    ASSERT_TRUE(other.SaveToFile(cache.c_str()));
  }
  Paint();
  EXPECT_EQ(Px(tga, 0, 0), (std::array<int, 4>{0, 255, 255, 255}));
  // Another picture under the same name makes the cache stale: the picture itself is painted.
  std::filesystem::remove(big);
  Quads(big, 400, 400);
  Paint();
  EXPECT_EQ(Px(tga, 0, 0), Rgba(kRed));

  // Deleting the cache of either side strip deletes both.
  set->Design.Sides.ImageType = 1;
  strcpy(set->Design.Sides.ImageFile, big.c_str());
  Paint();
  const std::string side1 = TablesGetPartImageFileName(CUSTOM_TEX_TABLE_SIDES_1, false);
  const std::string side2 = TablesGetPartImageFileName(CUSTOM_TEX_TABLE_SIDES_2, false);
  ASSERT_TRUE(EngFileExists(side1.c_str(), 0));
  ASSERT_TRUE(EngFileExists(side2.c_str(), 0));
  TablesDeletePartImageFile(CUSTOM_TEX_TABLE_SIDES_1, false);
  EXPECT_FALSE(EngFileExists(side1.c_str(), 0));
  EXPECT_FALSE(EngFileExists(side2.c_str(), 0));
  EXPECT_TRUE(EngFileExists(cache.c_str(), 0));
}

TEST_F(TablePainting, BatTexture)
{
  _BatSet& bat = P1().BatsOptions.Sets[2];
  P1().BatsOptions.CurrentSet = 2;
  for (int i = 0; i < BAT_NUM_PARTS; ++i)
  {
    bat.Parts[i].Col[0] = float(i + 1) / 10.0f;
    bat.Parts[i].Col[1] = 0.5f;
    bat.Parts[i].Col[2] = 1.0f;
    bat.Parts[i].Trans = 0.5f;
  }
  bat.Design.ModelCol[0] = 1.0f, bat.Design.ModelCol[1] = 0.5f, bat.Design.ModelCol[2] = 0.0f;
  // Face: a logo placed at x 0.98 with the whole width fills the part's width.
  _BatPart& face = bat.Parts[0];
  face.LogoType = 1;
  strcpy(face.LogoFile, Quads(folder + "/batlogo.png").c_str());
  face.LogoDim[0] = 0.98f, face.LogoDim[1] = 0.0f, face.LogoDim[2] = 1.0f, face.LogoDim[3] = 0.5f;
  face.LogoTrans = 1.0f;
  // HFront: a picture that does not exist is cleared from the set.
  bat.Parts[2].ImageType = 1;
  strcpy(bat.Parts[2].ImageFile, "/no/such/picture.png");
  // Join: gradient to black at full strength.
  bat.Parts[4].GradType = 1;
  bat.Parts[4].GradStrength = 1.0f;

  ASSERT_TRUE(BatPaintBatTexture(&bat, &tga));
  ASSERT_EQ(tga.GetWidth(), 256);
  for (int i = 1; i < BAT_NUM_PARTS; ++i)
  {
    const _BatPartRect& r = g_batPartRects[i];
    const int red = i == 4 ? 0 : int(float(i + 1) / 10.0f * 0.5f * 255.0f);
    EXPECT_EQ(Px(tga, r.x + r.width / 2, r.y + r.height / 2)[0], red) << g_batPartNames[i];
  }
  EXPECT_EQ(Px(tga, 0, 0), Rgba(kRed));
  EXPECT_EQ(Px(tga, 191, 0), Rgba(kGreen));
  EXPECT_EQ(Px(tga, 0, 95), Rgba(kBlue));
  EXPECT_EQ(Px(tga, 0, 96)[1], 63);
  EXPECT_EQ(bat.Parts[2].ImageFile[0], 0);
  EXPECT_TRUE(TestLogContains("</no/such/picture.png>; it is left out of the bat"));
  // The light colour: the Face's average (the upper half logo, half of it red or white; the lower half
  // base, red 12) times the model colour.
  EXPECT_NEAR(bat.Design.LightCol[0], ((255.0f + 0 + 0 + 255.0f) / 4 / 2 + 12.0f / 2) / 255.0f, 1e-3f);
  EXPECT_EQ(bat.Design.LightCol[2], 0.0f);

  // The player's texture file.
  ASSERT_TRUE(BatCreateBatTextureFromUserBatSet(0));
  EXPECT_TRUE(EngFileExists(BatsUserBatTextureFile(0).c_str(), 0));
}
