// Fonts: the layout of one line and of wrapped text on a fake advance table, measurements, creation
// from the interface font (in memory, then on the GL device) and drawing.
#include "EngFont.h"

#include "EngDebug.h"
#include "EngDeviceGL.h"
#include "EngProgram.h"
#include "EngUtilsGL.h"
#include "EngWindow.h"

#include "GraphicsTestWindow.h"
#include "TextureTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const std::string& InterfaceFont()
{
  static const std::string path = TestDataDir() + "/Main/VeraBd.ttf";
  return path;
}

// A font whose letters a..e advance 6 and whose blank advances 2; line height 10.
class FakeFont : public testing::Test
{
protected:
  void SetUp() override
  {
    float advances[256] = {};
    for (int c = 'a'; c <= 'e'; ++c)
      advances[c] = 6;
    advances[' '] = 2;
    advances['W'] = 30;
    ASSERT_TRUE(font.TestCreateFromAdvances(advances, 10));
  }
  EngFont font;
};

struct DrawnGlyphs
{
  std::vector<std::pair<char, float>> glyphs;
  static void Visit(void* data, unsigned char code, float pen)
  {
    static_cast<DrawnGlyphs*>(data)->glyphs.emplace_back(char(code), pen);
  }
};

struct Lines
{
  std::vector<std::pair<std::string, float>> lines;
  static void Visit(void* data, std::string_view line, float y)
  {
    static_cast<Lines*>(data)->lines.emplace_back(std::string(line), y);
  }
};
}  // namespace

// ---- One line ---------------------------------------------------------------------------------------
TEST_F(FakeFont, CountMaximumWidthAndLeftClip)
{
  DrawnGlyphs d;
  EXPECT_FLOAT_EQ(font.LayoutStringPart(100, "abcde", 3, 0, DrawnGlyphs::Visit, &d), 118);
  ASSERT_EQ(d.glyphs.size(), 3u);
  EXPECT_EQ(d.glyphs[2], std::make_pair('c', 12.0f));

  // Pens 0 and 6 lie below 10; the rest are skipped and the pen stays.
  d = {};
  EXPECT_FLOAT_EQ(font.LayoutStringPart(0, "abcde", 0, 10, DrawnGlyphs::Visit, &d), 12);
  EXPECT_EQ(d.glyphs.size(), 2u);

  // Left of the clip a character advances without being drawn.
  d = {};
  font.SetLeftClip(1, 5);
  EXPECT_FLOAT_EQ(font.LayoutStringPart(0, "ab", 0, 0, DrawnGlyphs::Visit, &d), 12);
  ASSERT_EQ(d.glyphs.size(), 1u);
  EXPECT_EQ(d.glyphs[0], std::make_pair('b', 6.0f));
  font.SetLeftClip(0, 0);

  // Characters the font lacks (and bytes above its range) are skipped without moving the pen.
  d = {};
  EXPECT_FLOAT_EQ(font.LayoutStringPart(0, "a\xE9z b", 0, 0, DrawnGlyphs::Visit, &d), 14);
  EXPECT_EQ(d.glyphs.size(), 3u);
  EXPECT_FLOAT_EQ(font.LayoutStringPart(0, nullptr, 0, 0, nullptr, nullptr), 0);
}

TEST_F(FakeFont, ScaleAndTheRecordedCaret)
{
  font.SetScale(2, 1);
  DrawnGlyphs d;
  EXPECT_FLOAT_EQ(font.LayoutStringPart(10, "abc", 0, 0, DrawnGlyphs::Visit, &d), 10 + 2 * 18);
  // Pens are in unscaled units; the maximum width compares scaled pens.
  EXPECT_EQ(d.glyphs[1].second, 6.0f);
  EXPECT_FLOAT_EQ(font.LayoutStringPart(0, "abc", 0, 12, nullptr, nullptr), 12);
  font.SetScale(nullptr);

  // The caret: asked before a draw, recorded by it, returned by the next call.
  font.LocateCharPos(2);
  font.LayoutStringPart(50, "abc", 0, 0, nullptr, nullptr);
  EXPECT_FLOAT_EQ(font.LocateCharPos(3), 62);
  font.LayoutStringPart(50, "abc", 0, 0, nullptr, nullptr);
  EXPECT_FLOAT_EQ(font.LocateCharPos(-1), 68);  // the text's length records its end
}

TEST_F(FakeFont, MeasurementsAndSettings)
{
  EXPECT_FLOAT_EQ(font.GetCharWidth('a'), 6);
  EXPECT_FLOAT_EQ(font.GetCharWidth('\xE9'), 0);
  EXPECT_FLOAT_EQ(font.GetStringWidth("ab a"), 20);
  EXPECT_FLOAT_EQ(font.GetStringWidth(nullptr), 0);
  EXPECT_FLOAT_EQ(font.GetHeight(1), 10);
  font.SetScale(0.5f, 2);
  EXPECT_FLOAT_EQ(font.GetStringWidth("ab"), 6);
  EXPECT_FLOAT_EQ(font.GetHeight(1), 20);
  EXPECT_FLOAT_EQ(font.GetHeight(0), 10);
  // A zero scale turns scaling off.
  font.SetScale(0, 2);
  EXPECT_FLOAT_EQ(font.GetStringWidth("ab"), 12);
  font.SetScaleRatioed(1, 1);
  float x, y;
  font.GetScale(&x, &y);
  EXPECT_FLOAT_EQ(x, EngInterfaceScaleX);

  _ColourRGBA c;
  font.GetColour(&c);
  EXPECT_FLOAT_EQ(c.red, 1);
  font.SetColour(0.5f, -1, 0.25f, -1);
  font.GetColour(&c);
  EXPECT_FLOAT_EQ(c.red, 0.5f);
  EXPECT_FLOAT_EQ(c.green, 1);
  EXPECT_FLOAT_EQ(c.blue, 0.25f);
  EXPECT_TRUE(EngFont::IsBlank('\t'));
  EXPECT_FALSE(EngFont::IsBlank('\n'));

  EngFont none;
  EXPECT_FLOAT_EQ(none.GetCharWidth('a'), 0);
  EXPECT_FLOAT_EQ(none.GetStringWidth("a"), 0);
  EXPECT_FLOAT_EQ(none.GetAlignedY(5, 2), 0);
}

// ---- Wrapped text -------------------------------------------------------------------------------------
TEST_F(FakeFont, WordWrap)
{
  struct Case
  {
    const char* text;
    float width, height;
    int firstLine;
    std::vector<std::string> lines;
    int lineCount;
    char allShown;
  } cases[] = {
    // Wide enough for "aaa" (18) but not "aaa b": the second line starts at the blank.
    {"aaa bbb", 25, 100, 0, {"aaa", " bbb"}, 2, 1},
    // One line high: one line, and not all shown.
    {"aaa bbb", 25, 10, 0, {"aaa"}, 1, 0},
    // The blanks between the words take their width: the words alone (36) would fit, with the blanks
    // (40) they do not.
    {"aa aa aa", 39, 100, 0, {"aa aa", " aa"}, 2, 1},
    // Newlines end lines; an empty line between counts but is not drawn.
    {"ab\n\ncd", 100, 100, 0, {"ab", "cd"}, 3, 1},
    {"\nab", 100, 100, 0, {"ab"}, 2, 1},
    // A word longer than the box is cut; a character wider than the box goes alone.
    {"abcdeabcde", 25, 100, 0, {"abc", "dea", "bcde"}, 3, 1},  // the end takes no width in the test
    {"WWa", 25, 100, 0, {"W", "W", "a"}, 3, 1},
    // Lines before firstLine are neither drawn nor counted.
    {"aaa bbb ccc", 25, 100, 1, {" bbb", " ccc"}, 2, 1},
    {"", 25, 100, 0, {}, 1, 1},
    {" ", 25, 100, 0, {}, 1, 1},
  };
  for (const Case& c : cases)
  {
    Lines l;
    float widest = -1, used = -1;
    int count = -1;
    char all = -1;
    font.LayoutMultilineText(40, c.width, c.height, c.text, 1, c.firstLine, &widest, &used, &count, &all, Lines::Visit,
                             &l);
    std::vector<std::string> got;
    for (const auto& line : l.lines)
      got.push_back(line.first);
    EXPECT_EQ(got, c.lines) << c.text;
    EXPECT_EQ(count, c.lineCount) << c.text;
    EXPECT_EQ(all, c.allShown) << c.text;
    EXPECT_FLOAT_EQ(used, 10.0f * count) << c.text;
  }
  // Lines go down by the line height from the box's top; measuring alone draws nothing.
  Lines l;
  font.LayoutMultilineText(40, 25, 100, "aaa bbb", 1, 0, nullptr, nullptr, nullptr, nullptr, Lines::Visit, &l);
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_FLOAT_EQ(l.lines[1].second, 50);
  Lines none;
  float widest = 0;
  font.LayoutMultilineText(40, 100, 100, "ab cd", 0, 0, &widest, nullptr, nullptr, nullptr, Lines::Visit, &none);
  EXPECT_TRUE(none.lines.empty());
  EXPECT_FLOAT_EQ(widest, 26);  // the blank between the words counts, as it is drawn
  // No font: no lines, all shown.
  EngFont empty;
  int count = -1;
  char all = 0;
  empty.LayoutMultilineText(0, 100, 100, "ab", 1, 0, nullptr, nullptr, &count, &all, nullptr, nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(all, 1);
}

// ---- Creation ---------------------------------------------------------------------------------------
TEST(FontCreation, ArgumentsAreChecked)
{
  struct Case
  {
    const char* file;
    char twoChannels;
    int size, minChar, maxChar;
    const char* line;
  } cases[] = {
    {"", 0, 32, 32, 126, "No font file name specified"},
    {"x.ttf", 0, 32, 32, 31, "Bad min_char_needed [32]"},
    {"x.ttf", 0, 32, 32, 256, "Bad max_char_needed [256]"},
    {"x.ttf", 0, 32, 0, 31, "Bad max_char_needed [31]"},
    {"x.ttf", 0, 7, 32, 126, "Bad max bitmap size [7]"},
    {"x.ttf", 0, 513, 32, 126, "Bad max bitmap size [513]"},
    {"x.ttf", 2, 32, 32, 126, "Bad has_two_channels [2]"},
  };
  for (const Case& c : cases)
  {
    EngFont font;
    TestClearLog();
    EXPECT_FALSE(font.CreateFromFontFile(c.file, c.twoChannels, 0, c.size, c.minChar, c.maxChar, nullptr, 0, 1, 1, 0,
                                         0, 0, 0, 0, 0, 1));
    EXPECT_TRUE(TestLogContains(c.line)) << c.line;
    EXPECT_FALSE(font.IsCreated());
  }
}

TEST(FontCreation, WithoutTheMainBackEndAFontOnlyMeasures)
{
  if (!EngProgram::SetMainDeviceType(ENG_DEVICE_NONE))
    GTEST_SKIP() << "a window of this process fixes the device type";
  {
    EngFont font;
    EXPECT_TRUE(font.CreateFromFontFile(InterfaceFont().c_str(), 0, 0, 16, 32, 126, nullptr, 0, 1, 1, 0, 0, 0, 0, 0,
                                        0, 1));
    EXPECT_GT(font.GetCharWidth('A'), 0);
    EXPECT_FLOAT_EQ(font.GetStringWidth("AA"), 2 * font.GetCharWidth('A'));
    EXPECT_EQ(font.GetSheetTexture(0), nullptr);
    EXPECT_FLOAT_EQ(font.GetAlignedY(10, 2), 0);
  }
  EngProgram::SetMainDeviceType(ENG_DEVICE_MAIN);
}

TEST_F(TextureMemory, FontSheetsFromTheInterfaceFont)
{
  EngFont font;
  _EngFontGlyphEffects effects = {};
  effects.margin = 2;
  font.SetGlyphEffects(&effects);
  TestClearLog();
  EXPECT_FALSE(font.CreateFromFontFile("Data/Main/NoSuchFont.ttf", 0, 0, 32, 32, 126, nullptr, 0, 1, 1, 0, 0, 0, 0, 0,
                                       0, 1));
  EXPECT_TRUE(TestLogContains("Could not find file <"));
  ASSERT_TRUE(font.CreateFromFontFile(InterfaceFont().c_str(), 0, 0, 32, 32, 126, nullptr, 0, 0.5f, 0.5f, 1, 2, 0, 0,
                                      0, 0, 1));
  EXPECT_GE(font.GetSheetCount(), 1);
  EXPECT_FLOAT_EQ(font.GetHeight(0), 32 * 0.5f + 2);
  // The gap is margin + 2 = 4: the space (a 2 x 2 cell) sits at (4, 4), the next cell 2 + 4 further.
  const _EngFontGlyph* space = font.GetGlyph(' ');
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(space->sheet, 0);
  EXPECT_EQ(space->cellX, 4);
  EXPECT_EQ(space->cellY, 4);
  EXPECT_EQ(space->cellW, 2);
  EXPECT_GT(font.GetCharWidth(' '), 0);
  EXPECT_EQ(font.GetGlyph('!')->cellX, 10);
  // A glyph's cell is its bitmap plus the margin on each side; the sheet holds its coverage as alpha.
  const _EngFontGlyph* a = font.GetGlyph('A');
  EXPECT_GT(a->cellW, 2 * effects.margin);
  EXPECT_FLOAT_EQ(font.GetStringWidth("AA"), 2 * font.GetCharWidth('A'));
  EngTexture* sheet = font.GetSheetTexture(0);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->GetWidth(), ENG_FONT_SHEET_SIZE);
  int covered = 0, outside = 0;
  for (int y = a->cellY - 2; y < a->cellY + a->cellH + 2; ++y)
    for (int x = a->cellX - 2; x < a->cellX + a->cellW + 2; ++x)
    {
      const Bgra p = GetPx(*sheet, x, y);
      const bool inside = x >= a->cellX && x < a->cellX + a->cellW && y >= a->cellY && y < a->cellY + a->cellH;
      (inside ? covered : outside) += p[3] > 128;
      EXPECT_EQ(p[2], 255);  // one channel: the colour is white everywhere
    }
  EXPECT_GT(covered, 50);
  EXPECT_EQ(outside, 0);
  // Texture coordinates reach half a margin beyond the cell.
  EXPECT_FLOAT_EQ(a->u0, float(a->cellX) / 512 - 1.0f / 512);
  // Created once only; Destroy allows again.
  TestClearLog();
  EXPECT_FALSE(font.CreateFromFontFile(InterfaceFont().c_str(), 0, 0, 32, 32, 126, nullptr, 0, 1, 1, 0, 0, 0, 0, 0, 0,
                                       1));
  EXPECT_TRUE(TestLogContains("FD already setup"));
  font.Destroy();
  EXPECT_FALSE(font.IsCreated());
  EXPECT_EQ(font.GetSheetTexture(0), nullptr);
}

TEST_F(TextureMemory, FontCharactersAreNarrowTextAndMayBeSkipped)
{
  // Only 'A' marked below 128: every code from 128 on is still needed.
  std::vector<char> needed(128, 0);
  needed['A'] = 1;
  EngFont font;
  EngFontSetLogMissingChars(1);
  TestClearLog();
  ASSERT_TRUE(font.CreateFromFontFile(InterfaceFont().c_str(), 1, 0, 16, 32, 255, needed.data(), 128, 1, 1, 0, 0, 0,
                                      0, 0, 0, 1));
  EXPECT_GE(font.GetGlyph('A')->sheet, 0);
  EXPECT_EQ(font.GetGlyph('B')->sheet, -1);
  // 0x80 is the euro sign of the narrow text; 0x81 has no character at all.
  EXPECT_GE(font.GetGlyph(0x80)->sheet, 0);
  EXPECT_GE(font.GetGlyph(0xE9)->sheet, 0);
  EXPECT_EQ(font.GetGlyph(0x81)->sheet, -1);
  EXPECT_TRUE(TestLogContains("EngFont::ParseLetter - No char at 129"));
  // Two channels: grey and alpha kept apart.
  const _EngFontGlyph* e = font.GetGlyph(0xE9);
  int opaque = 0;
  for (int y = e->cellY; y < e->cellY + e->cellH; ++y)
    for (int x = e->cellX; x < e->cellX + e->cellW; ++x)
      opaque += GetPx(*font.GetSheetTexture(e->sheet), x, y)[3] == 255;
  EXPECT_GT(opaque, 10);
  // The game turns the missing-character lines off.
  EngFontSetLogMissingChars(0);
  font.Destroy();
  TestClearLog();
  ASSERT_TRUE(font.CreateFromFontFile(InterfaceFont().c_str(), 0, 0, 16, 120, 129, nullptr, 0, 1, 1, 0, 0, 0, 0, 0, 0,
                                      1));
  EXPECT_FALSE(TestLogContains("No char at"));
  EngFontSetLogMissingChars(1);
  // No character of the range in the face: no sheets, no font.
  EngFont nothing;
  EXPECT_FALSE(nothing.CreateFromFontFile(InterfaceFont().c_str(), 0, 0, 16, 129, 129, nullptr, 0, 1, 1, 0, 0, 0, 0, 0,
                                          0, 1));
  EXPECT_TRUE(TestLogContains("No sheets"));
}

TEST_F(TextureMemory, FontShadowsAndCellsBiggerThanASheet)
{
  // The game's main font: two channels, shadow (7, 6), margin 2, blur.
  _EngFontGlyphEffects effects = {};
  effects.margin = 2;
  effects.shadowOffsetX = 7;
  effects.shadowOffsetY = 6;
  effects.shadowColour = 0;
  effects.shadowAlpha = 0.766f;
  effects.blurPassesColour = 3;
  effects.blurPassesAlpha = 2;
  EngFont font;
  font.SetGlyphEffects(&effects);
  ASSERT_TRUE(font.CreateFromFontFile(InterfaceFont().c_str(), 1, 144, 32, 32, 254, nullptr, 0, 0.16f, 0.205f, 1.702f,
                                      6.747f, 0, 0, 0, 0, 1));
  const _EngFontGlyph* a = font.GetGlyph('A');
  // The cell holds the shadow: 2 x margin + offset larger than the bitmap each way.
  EXPECT_FLOAT_EQ(font.GetHeight(0), 32 * 0.205f + 6.747f);
  EXPECT_GT(a->cellW, 7 + 4);
  // Bottom right of the cell is shadow: dark grey, partly opaque.
  const Bgra corner = GetPx(*font.GetSheetTexture(a->sheet), a->cellX + a->cellW - 5, a->cellY + a->cellH - 5);
  EXPECT_LT(corner[2], 128);

  // A cell larger than a sheet is refused, never written past the sheet.
  EngFont huge;
  huge.SetGlyphEffects(&effects);
  TestClearLog();
  EXPECT_FALSE(huge.CreateFromFontFile(InterfaceFont().c_str(), 0, 0, 512, 'W', 'W', nullptr, 0, 1, 1, 0, 0, 0, 0, 0,
                                       0, 1));
  EXPECT_TRUE(TestLogContains("does not fit a sheet"));
  EXPECT_TRUE(TestLogContains("No sheets"));
  // A failed creation frees what it made and keeps the effects for another try.
  EXPECT_EQ(huge.GetSheetCount(), 0);
  EXPECT_EQ(huge.GetGlyph('W'), nullptr);
  EXPECT_EQ(huge.GetGlyphEffects().shadowOffsetX, 7);
}

TEST(FontBlur, BinomialKernel)
{
  // One pass on a single bright pixel spreads it as 1 2 1 / 2 4 2 / 1 2 1 over 16.
  std::vector<unsigned char> one(25, 0);
  one[12] = 160;
  EngFontBinomColor(1, 0, 1, 5, 5, one.data(), 25);
  EXPECT_EQ(one[12], 40);
  EXPECT_EQ(one[7], 20);
  EXPECT_EQ(one[6], 10);
  // The border copies its inner neighbour of the previous pass (the old second row is zero).
  EXPECT_EQ(one[2], 0);
  // No passes: unchanged. Two channels blur each on its own.
  std::vector<unsigned char> two(50, 0);
  two[24] = 160;  // grey of the centre
  two[25] = 80;   // alpha of the centre
  std::vector<unsigned char> same = two;
  EngFontBinomColor(2, 0, 0, 5, 5, same.data(), 50);
  EXPECT_EQ(same, two);
  EngFontBinomColor(2, 1, 0, 5, 5, two.data(), 50);
  EXPECT_EQ(two[24], 160);
  EXPECT_EQ(two[25], 20);
  EXPECT_EQ(two[15], 10);  // alpha of the pixel above
  // A buffer too small for its size is left alone.
  EngFontBinomColor(2, 1, 1, 5, 5, two.data(), 49);
  EXPECT_EQ(two[24], 160);
}

// ---- On the GL device ------------------------------------------------------------------------------
TEST_F(GraphicsGL, FontPreparationAndItsChecks)
{
  TestClearLog();
  EngFontRestoreAfterDrawing();
  EXPECT_TRUE(TestLogContains(DebugGetErrorString(NSTP)));
  ASSERT_TRUE(device->BeginRendering());
  EngFontPrepareForDrawing(0);
  EXPECT_TRUE(EngFontIsPreparedForDrawing());
  EXPECT_TRUE(device->IsPreparedFor2D());
  EXPECT_TRUE(device->IsLightingOn());
  char did = -1;
  EXPECT_TRUE(EngFontPrepareForDrawingWithOrientationIfNeeded(0, &did));
  EXPECT_EQ(did, 0);
  TestClearLog();
  EXPECT_FALSE(EngFontPrepareForDrawingWithOrientationIfNeeded(1, &did));
  EXPECT_TRUE(TestLogContains("Ratio mix problem"));
  EXPECT_EQ(did, 1);
  EXPECT_EQ(EngFontGetPreparedMode(), 1);
  EngFontSaveAndUnPrepareStateOrRestoreAndPrepareState(1);
  EXPECT_FALSE(EngFontIsPreparedForDrawing());
  EXPECT_FALSE(device->IsPreparedFor2D());
  EngFontSaveAndUnPrepareStateOrRestoreAndPrepareState(0);
  EXPECT_EQ(EngFontGetPreparedMode(), 1);
  EngFontRestoreAfterDrawing();
  EXPECT_FALSE(device->IsPreparedFor2D());
  EXPECT_EQ(gl->GetTransformStackLevel(), 0);
  device->EndRendering();
}

namespace
{
// Draws a white "A" at (100, 100) in pixels over black; counts bright pixels inside its glyph box and
// lit pixels outside it.
void DrawLetter(EngFont& font, EngDevice* device, int* lit, int* stray)
{
  font.SetColour(1, 1, 1, 1);
  ASSERT_TRUE(device->BeginRendering());
  device->SetClearColour(0, 0, 0);
  device->ClearScreen();
  EngFontPrepareForDrawing(0);
  const float end = font.DrawStringPart(100, 100, "A", 0, 0);
  EXPECT_FLOAT_EQ(end, 100 + font.GetCharWidth('A'));
  EngFontRestoreAfterDrawing();
  device->EndRendering();

  // The glyph's box on screen (pixels, y down): its cell placed by its offsets from the line's top.
  const _EngFontGlyph* g = font.GetGlyph('A');
  const int left = int(100 + g->xOffset), top = int(100 - g->yOffset);
  const int right = left + g->cellW, bottom = top + g->cellH;
  const auto frame = GraphicsTestWindow::Frame();
  *lit = *stray = 0;
  for (int y = 0; y < GraphicsTestWindow::kHeight; ++y)
    for (int x = 0; x < GraphicsTestWindow::kWidth; ++x)
    {
      const Rgb p = GraphicsTestWindow::Pixel(frame, x, y);
      const bool inside = x >= left - 1 && x <= right && y >= top - 1 && y <= bottom;
      if (inside)
        *lit += p.r > 128 && p.g > 128 && p.b > 128;
      else
        *stray += p.r > 0 || p.g > 0 || p.b > 0;
    }
}
}  // namespace

TEST_F(GraphicsGL, AWhiteLetterLightsItsGlyphBoxOnly)
{
  EngFont font;
  ASSERT_TRUE(font.CreateFromFontFile(InterfaceFont().c_str(), 0, 0, 16, 32, 126, nullptr, 0, 1, 1, 0, 0, 0, 0, 0, 0,
                                      1));
  EXPECT_FLOAT_EQ(font.GetStringWidth("AA"), 2 * font.GetCharWidth('A'));
  // Outside a preparation nothing is drawn.
  ASSERT_TRUE(device->BeginRendering());
  TestClearLog();
  EXPECT_FLOAT_EQ(font.DrawStringPart(100, 100, "A", 0, 0), 0);
  EXPECT_TRUE(TestLogContains("2D Not setup") || TestLogContains("Not ready for drawings"));
  device->EndRendering();
  TestClearLog();
  EXPECT_FLOAT_EQ(font.DrawStringPart(100, 100, "A", 0, 0), 0);
  EXPECT_TRUE(TestLogContains("Scene not on"));
  int lit = 0, stray = 0;
  DrawLetter(font, device, &lit, &stray);
  EXPECT_GT(lit, 30);
  EXPECT_EQ(stray, 0);
}

TEST_F(GraphicsGL, AFontMadeBeforeTheDeviceDrawsOnIt)
{
  device->Destroy();
  EngTextureGL::TestSetMemoryOnly(true);
  EngFont font;
  const bool made = font.CreateFromFontFile(InterfaceFont().c_str(), 0, 0, 16, 32, 126, nullptr, 0, 1, 1, 0, 0, 0, 0,
                                            0, 0, 1);
  EngTextureGL::TestSetMemoryOnly(false);
  ASSERT_TRUE(made);
  ASSERT_TRUE(GraphicsTestWindow::Open());
  int lit = 0, stray = 0;
  DrawLetter(font, GraphicsTestWindow::Device(), &lit, &stray);
  EXPECT_GT(lit, 30);
  EXPECT_EQ(stray, 0);
}

TEST_F(GraphicsGL, FontSheetsLiveOnTheGpuAndAreUnpackedWhenWanted)
{
  EngFont font;
  ASSERT_TRUE(font.CreateFromFontFile(InterfaceFont().c_str(), 0, 0, 16, 32, 126, nullptr, 0, 1, 1, 0, 0, 0, 0, 0, 0,
                                      1));
  EngTexture* sheet = font.GetSheetTexture(0);
  ASSERT_NE(sheet, nullptr);
  int lit = 0, stray = 0;
  DrawLetter(font, device, &lit, &stray);
  EXPECT_GT(lit, 30);
  // Drawn once, the sheet's pixels are on the GPU only.
  EXPECT_FALSE(sheet->GetBackEnd()->HasImageInMemory());

  // A new device (a new context) gets them from the packed copy, and the copy in memory goes again.
  ASSERT_TRUE(GraphicsTestWindow::Open());
  DrawLetter(font, GraphicsTestWindow::Device(), &lit, &stray);
  EXPECT_GT(lit, 30);
  EXPECT_EQ(stray, 0);
  EXPECT_FALSE(sheet->GetBackEnd()->HasImageInMemory());

  // Pixels asked for come back as they were made (the glyph's coverage as alpha, white everywhere) and
  // stay in memory from then on.
  const _EngFontGlyph* a = font.GetGlyph('A');
  int covered = 0;
  for (int y = a->cellY; y < a->cellY + a->cellH; ++y)
    for (int x = a->cellX; x < a->cellX + a->cellW; ++x)
    {
      const Bgra p = GetPx(*sheet, x, y);
      covered += p[3] > 128;
      EXPECT_EQ(p[2], 255);
    }
  EXPECT_GT(covered, 30);
  EXPECT_TRUE(sheet->GetBackEnd()->HasImageInMemory());
}

TEST_F(GraphicsGL, TextIsPlacedInTheInterfaceSpace)
{
  // Size 32 at 150 dpi: capitals about 49 units high, inside a line of 32 + 24.
  EngFont font;
  ASSERT_TRUE(font.CreateFromFontFile(InterfaceFont().c_str(), 0, 0, 32, 32, 126, nullptr, 0, 1, 1, 0, 24, 0, 0, 0, 0,
                                      1));
  font.SetColour(1, 0, 0, 1);
  ASSERT_TRUE(device->BeginRendering());
  device->SetClearColour(0, 0, 0);
  device->ClearScreen();
  // Prepared on demand for 640 by 480; centred on x = 480 (frame pixel 240), the right half of the frame.
  font.DrawString(480.0f, 240.0f, 1, 1, "MMMM", 1);
  EXPECT_FALSE(EngFontIsPreparedForDrawing());
  EngFontPrepareForDrawing(1);
  // Wrapped text: "MM" fits a box 150 units wide, "MM M" does not: two lines at the top left.
  int lines = 0;
  char all = 0;
  font.DrawMultilineText(10, 10, 150, 400, 0, 0, "MM MM", 1, 0, nullptr, nullptr, &lines, &all);
  EngFontRestoreAfterDrawing();
  device->EndRendering();
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(all, 1);
  const auto frame = GraphicsTestWindow::Frame();
  int right = 0, leftTop = 0, elsewhere = 0;
  for (int y = 0; y < GraphicsTestWindow::kHeight; ++y)
    for (int x = 0; x < GraphicsTestWindow::kWidth; ++x)
    {
      const Rgb p = GraphicsTestWindow::Pixel(frame, x, y);
      if (p.r < 128)
        continue;
      EXPECT_LT(p.g, 64);  // red text
      if (x > 160 && y > 90 && y < 150)
        ++right;
      else if (x < 100 && y < 70)
        ++leftTop;
      else
        ++elsewhere;
    }
  EXPECT_GT(right, 20);
  EXPECT_GT(leftTop, 20);
  EXPECT_EQ(elsewhere, 0);
}
