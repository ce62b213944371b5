// EngFont.cpp - font creation: FreeType renders the needed characters, glyphs are packed into 512 by
// 512 sheets, blurred, and uploaded into one texture per sheet; each character gets its quad.
//
// Index
//   1. Construction, reset, effects, destruction
//   2. The builder: loading glyphs, cells, ParseLetter, the sheet texture and quad of a glyph
//   3. CreateFromFontFile
//   4. Sheet packing, copying a sheet to its texture, the blur
#include "EngFont.h"

#include "EngCharset.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngMain.h"
#include "EngTexture.h"
#include "EngTextureGL.h"
#include "EngUtilsGL.h"
#include "EngVertexBufferGL.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
// Turns a font file into glyph metrics, texture sheets and one quad per character code. Creation
// runs twice over the same codes: a measuring pass packs the cell sizes to count the sheets, then
// a rendering pass repeats that packing with real pixels. Both passes must see the same cells in
// the same order, or the sheet numbers would no longer agree. One memory buffer serves one sheet
// at a time; the packer blurs and uploads it before starting another, and the creation routine
// uploads the last. Glyph effects must be set before creation, and an existing font must be
// destroyed before it is created again.
char g_logMissingChars = 1;

// Largest bitmap side taken as a real glyph; anything else (an empty glyph such as the space) gets a
// 2 by 2 cell without pixels.
constexpr int kMaxGlyphSide = 5000;

// Must be declared before the face that uses it: locals are destroyed in reverse order, and
// closing the library also closes its faces, so a face released afterwards would be freed twice.
struct FreeTypeLibrary
{
  FT_Library library = nullptr;
  ~FreeTypeLibrary()
  {
    if (library)
      FT_Done_FreeType(library);
  }
};

struct FreeTypeFace
{
  FT_Face face = nullptr;
  ~FreeTypeFace()
  {
    if (face)
      FT_Done_Face(face);
  }
};

// Owns the copy that FT_Get_Glyph makes, which is separate from the face's slot and has to be
// freed for each character.
struct FreeTypeGlyph
{
  FT_Glyph glyph = nullptr;
  ~FreeTypeGlyph()
  {
    if (glyph)
      FT_Done_Glyph(glyph);
  }
};
}  // namespace

void EngFontSetLogMissingChars(char on) { g_logMissingChars = on; }

// =====================================================================================================
// 1. Construction, reset, effects, destruction
// =====================================================================================================
EngFont::EngFont() { Reset(); }

EngFont::~EngFont() { Destroy(); }

// Sets plain state only and frees no quads or sheets, so on a created font ReleaseCreation has to
// run first. It also clears the effects, which is why they must be set again after Destroy.
void EngFont::Reset()
{
  created = 0;
  lineHeight = 0;
  effects = {};
  charCount = 0;
  numSheets = 0;
  scaleX = scaleY = 1;
  scaling = 0;
  colour = {1, 1, 1, 1};
  colourSet = 0;
  memset(advances, 0, sizeof(advances));
  recordIndex = -1;
  recordedX = 0;
  leftClip = 0;
  leftClipX = 0;
  hasTwoChannels = 0;
  EngFontClearPreparationFlags();
}

// Null restores the default effects. The values are read while cells are sized, packed and
// blurred, so a change after creation does not alter finished sheets.
void EngFont::SetGlyphEffects(const _EngFontGlyphEffects* e) { effects = e ? *e : _EngFontGlyphEffects{}; }

// Frees what a creation built but keeps the effects, the created flag and charCount. charCount
// must still match the quad array here, as it bounds the loop. Quads go before sheets because they
// were created with pointers to the sheet textures.
void EngFont::ReleaseCreation()
{
  if (quads)
    for (int i = 0; i < charCount; ++i)
      quads[i].Destroy();
  quads.reset();
  quadGeneration = 0;
  sheets.clear();
  glyphs.clear();
  sheetData.clear();
  // clear() alone keeps the capacity, which is 512 * 512 = 262144 bytes per channel.
  sheetData.shrink_to_fit();
  numSheets = 0;
  memset(advances, 0, sizeof(advances));
}

void EngFont::Destroy()
{
  ReleaseCreation();
  Reset();
}

// The font keeps ownership. Null also stands for the -1 of a character without a sheet and for a
// sheet whose texture was not made.
EngTexture* EngFont::GetSheetTexture(int sheet) const
{
  return sheet >= 0 && sheet < int(sheets.size()) ? sheets[size_t(sheet)].get() : nullptr;
}

// The table runs from code 0 to the largest requested code, so a higher code gives null. A code
// inside it that has no glyph still returns an entry, marked by sheet -1.
const _EngFontGlyph* EngFont::GetGlyph(unsigned char code) const
{
  return code < glyphs.size() ? &glyphs[code] : nullptr;
}

// Makes a font that can be measured but has no textures or quads. The table must hold 256 entries;
// entry 0 is ignored, and entries that are not positive leave the character without an advance.
// The old font is destroyed even when the table is null.
bool EngFont::TestCreateFromAdvances(const float* table, float height)
{
  Destroy();
  if (!table)
    return false;
  charCount = 256;
  glyphs.assign(256, _EngFontGlyph{0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0});
  for (int c = 1; c < 256; ++c)
    if (table[c] > 0)
    {
      advances[c] = table[c];
      glyphs[size_t(c)].advance = table[c];
      // Marks the character as present although no sheet exists; GetSheetTexture(0) gives null for
      // such a font.
      glyphs[size_t(c)].sheet = 0;
    }
  lineHeight = height;
  created = 1;
  return true;
}

// =====================================================================================================
// 2. The builder
// =====================================================================================================
// One creation's FreeType face, scales and packing state.
struct EngFontBuilder
{
  // The font and the face are borrowed and must outlive the builder; CreateFromFontFile owns the
  // face.
  EngFont& font;
  FT_Face face;
  float scaleX, scaleY, offsetY;
  char buildQuads;
  // Packing state, handed to AllocSheetPart by address: sheets opened so far, the next free
  // position in the current row, and the tallest cell of that row. The sheet being filled has
  // index sheetCount - 1.
  int sheetCount = 0, x = 0, y = 0, rowHeight = 0;

  // The glyph index of a narrow-text character (through its Unicode code point); 0 for none.
  FT_UInt GlyphIndex(unsigned char code) const
  {
    return FT_Get_Char_Index(face, FT_ULong(EngCharsetCp1252ToCodePoint(code)));
  }

  // Loads a glyph as a bitmap. False (logged) when loading fails; a glyph that cannot be turned into a
  // bitmap is logged (except the blanks 32 and 160) and treated as empty.
  bool Load(FT_UInt index, unsigned char code, FreeTypeGlyph* out, FT_BitmapGlyph* bitmap)
  {
    *bitmap = nullptr;
    // FreeType returns zero on success, so a non-zero result is the failure. The default flags
    // leave outlines unrendered, hence the conversion further down.
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT))
    {
      DebugError(ENG_FN, "FT_Load_Glyph failed");
      return false;
    }
    // Copies the glyph out of the face's slot, which the next load overwrites.
    if (FT_Get_Glyph(face->glyph, &out->glyph))
    {
      DebugError(ENG_FN, "FT_Get_Glyph failed");
      return false;
    }
    // The last argument makes FreeType free the outline and put the bitmap in its place, so out
    // owns exactly one glyph afterwards. On failure it still owns the outline.
    if (out->glyph->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Glyph_To_Bitmap(&out->glyph, FT_RENDER_MODE_NORMAL, nullptr, 1))
    {
      if (code != 32 && code != 160)
        DebugError(ENG_FN, "FT_Glyph_To_Bitmap failed");
      // The bitmap stays null, which CellSize turns into an empty cell, so the character keeps its
      // advance.
      return true;
    }
    // This pointer is a view into out and is valid only while out lives.
    if (out->glyph->format == FT_GLYPH_FORMAT_BITMAP)
      *bitmap = reinterpret_cast<FT_BitmapGlyph>(out->glyph);
    return true;
  }

  // Size of a bitmap that holds pixels, or false for an empty glyph.
  static bool HasPixels(const FT_BitmapGlyph bitmap)
  {
    // The pitch must be positive because Coverage steps forward through the buffer row by row.
    return bitmap && int(bitmap->bitmap.width) >= 1 && int(bitmap->bitmap.width) <= kMaxGlyphSide &&
           int(bitmap->bitmap.rows) >= 1 && int(bitmap->bitmap.rows) <= kMaxGlyphSide && bitmap->bitmap.pitch > 0 &&
           (bitmap->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY || bitmap->bitmap.pixel_mode == FT_PIXEL_MODE_MONO);
  }

  void CellSize(const FT_BitmapGlyph bitmap, int* w, int* h) const
  {
    // The margin counts on both sides to give the blur room, the shadow offset once. A 10 by 12
    // bitmap with margin 2 and shadow offset 1,1 takes 15 by 17.
    const _EngFontGlyphEffects& e = font.effects;
    // Not zero, because AllocSheetPart refuses a cell without size and the character would then be
    // dropped.
    if (!HasPixels(bitmap))
    {
      *w = *h = 2;
      return;
    }
    *w = int(bitmap->bitmap.width) + 2 * e.margin + e.shadowOffsetX;
    *h = int(bitmap->bitmap.rows) + 2 * e.margin + e.shadowOffsetY;
  }

  // Coverage 0..255 of a bitmap pixel.
  static int Coverage(const FT_Bitmap& b, int col, int row)
  {
    // Rows are pitch bytes apart, which can be more than the width. A mono row holds eight pixels
    // per byte, highest bit first: column 10 is byte 1, mask 0x20.
    const unsigned char* line = b.buffer + size_t(row) * unsigned(b.pitch);
    if (b.pixel_mode == FT_PIXEL_MODE_MONO)
      return (line[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
    return line[col];
  }

  // 1 done, 0 no glyph, negative failure.
  int ParseLetter(unsigned char code)
  {
    const FT_UInt index = GlyphIndex(code);
    // Index 0 is FreeType's answer for a character the font lacks. Returning 0 rather than a
    // negative value lets the caller drop it without reporting a failure.
    if (!index)
    {
      if (g_logMissingChars)
        DebugInfo("EngFont::ParseLetter - No char at %d", code);
      return 0;
    }
    FreeTypeGlyph glyph;
    FT_BitmapGlyph bitmap;
    if (!Load(index, code, &glyph, &bitmap))
      return -1;
    int w, h;
    CellSize(bitmap, &w, &h);
    const int channels = font.hasTwoChannels ? 2 : 1;
    std::vector<unsigned char> cell;
    try
    {
      // Starts at zero, so the margin and uncovered pixels stay transparent.
      cell.assign(size_t(w) * size_t(h) * channels, 0);
    }
    catch (const std::bad_alloc&)
    {
      DebugErrorCode(ENG_FN, OMEM);
      return -1;
    }
    // Every write is checked against the cell, whatever offsets the effects hold.
    auto put = [&](int px, int py, int channel, int value) {
      if (px >= 0 && py >= 0 && px < w && py < h)
        cell[(size_t(py) * w + px) * channels + channel] = (unsigned char)std::clamp(value, 0, 255);
    };
    if (HasPixels(bitmap))
    {
      const FT_Bitmap& b = bitmap->bitmap;
      const _EngFontGlyphEffects& e = font.effects;
      const bool shadow = e.shadowOffsetX != 0 || e.shadowOffsetY != 0;
      const int m = e.margin;
      for (int row = 0; row < int(b.rows); ++row)
        for (int col = 0; col < int(b.width); ++col)
        {
          const int a = Coverage(b, col, row);
          if (!shadow)
          {
            for (int ch = 0; ch < channels; ++ch)
              put(m + col, m + row, ch, a);
          }
          else if (channels == 2)
          {
            // Channel 0 becomes the grey and channel 1 the alpha when the sheet is copied.
            // Coverage 200 with a shadowColour of 0.5 stores 100.
            put(e.shadowOffsetX + col, e.shadowOffsetY + row, 0, int(float(a) * e.shadowColour));
            put(e.shadowOffsetX + col, e.shadowOffsetY + row, 1, int(float(a) * e.shadowAlpha));
          }
          else
            put(m + e.shadowOffsetX + col, m + e.shadowOffsetY + row, 0, int(float(a) * e.shadowColour));
        }
      // The glyph itself goes over its shadow where it is at least half covered.
      if (shadow)
        for (int row = 0; row < int(b.rows); ++row)
          for (int col = 0; col < int(b.width); ++col)
          {
            // A second loop is needed: in a single one, shadow pixels written later would
            // overwrite glyph pixels already placed.
            const int a = Coverage(b, col, row);
            // Fainter pixels are left out so that they do not punch holes into the shadow beneath.
            if (a < 128)
              continue;
            // The origin must match the one used for the shadow above, so that the two differ by
            // exactly the shadow offset.
            const int ox = channels == 2 ? 0 : m, oy = channels == 2 ? 0 : m;
            for (int ch = 0; ch < channels; ++ch)
              put(ox + col, oy + row, ch, a);
          }
    }
    // The advance is in 64ths of a pixel and is cut to whole pixels: 650 becomes 10. It is read
    // from the face's slot, so no other glyph may be loaded in between.
    const float advance = float(glyph.glyph ? (face->glyph->advance.x >> 6) : 0);
    // Stored before the sheet work, so text can still be measured when there is no main back end
    // or the sheet step fails.
    font.advances[code] = advance * scaleX;
    const int left = bitmap ? bitmap->left : 0, top = bitmap ? bitmap->top : 0;
    // Without the main back end a font only measures: advances, no sheets or quads.
    const bool mainBackEnd = EngMainGetDeviceType() == ENG_DEVICE_MAIN;
    if (mainBackEnd && !CreateTextureFromData_GL(code, w, h, cell.data(), left, top, advance))
      return -1;
    return 1;
  }

  bool CreateTextureFromData_GL(unsigned char code, int w, int h, const unsigned char* cell, int left, int top,
                                float advance)
  {
    int cx = 0, cy = 0;
    // May upload the previous sheet and clear the buffer, so it has to come before the cell is
    // copied. Afterwards the buffer belongs to sheet sheetCount - 1.
    if (!font.AllocSheetPart(&sheetCount, &x, &y, &rowHeight, w, h, &cx, &cy, 0))
      return false;
    const int s = sheetCount - 1;
    if (s < 0)
      return false;
    if (font.sheetData.empty())
    {
      DebugError(ENG_FN, "Sheet data not created");
      return false;
    }
    const int channels = font.hasTwoChannels ? 2 : 1, S = ENG_FONT_SHEET_SIZE;
    // Copies row by row because the cell is narrower than the sheet. AllocSheetPart has made sure
    // that the whole cell lies inside.
    for (int row = 0; row < h; ++row)
      memcpy(&font.sheetData[(size_t(cy + row) * S + cx) * channels], cell + size_t(row) * w * channels,
             size_t(w) * channels);
    // The coordinates reach half a margin beyond the cell so a blurred edge is not cut.
    const float d = float(font.effects.margin) * 0.5f / float(S);
    _EngFontGlyph& g = font.glyphs[code];
    // With cx = 4, w = 15 and margin 2, d is one texel, so u runs from 3/512 to 20/512. The
    // packer's gap of margin + 2 keeps this extra strip clear of the neighbouring cell.
    g.u0 = float(cx) / S - d;
    g.v0 = float(cy) / S - d;
    g.u1 = float(cx + w) / S + d;
    g.v1 = float(cy + h) / S + d;
    g.cellX = cx, g.cellY = cy, g.cellW = w, g.cellH = h;
    g.sheet = s;
    if (font.sheets.empty())
    {
      DebugError(ENG_FN, "Internal Error (2)");
      return false;
    }
    // The list was sized by the measuring pass, so this stops a rendering pass that needs more
    // sheets than were counted.
    if (s >= int(font.sheets.size()))
    {
      DebugError(ENG_FN, "Invalid sheet num %d (%d)", s, int(font.sheets.size()));
      return false;
    }
    // The first character on a sheet makes its texture. It must exist before the sheet is full,
    // because CopySheetDataToTexture looks it up and does not create it.
    if (!font.sheets[size_t(s)])
    {
      std::unique_ptr<EngTexture> texture(new (std::nothrow) EngTexture("m_sheet_texs_gl"));
      if (!texture)
      {
        DebugErrorCode(ENG_FN, OMEM);
        return false;
      }
      int side = S, sideH = S;
      if (!texture->CreateEmpty2D(&side, &sideH, 1))
        return false;
      font.sheets[size_t(s)] = std::move(texture);
    }
    g.xOffset = float(left) * scaleX;
    // top is the height of the bitmap's upper edge above the baseline. With top 20, scale 1,
    // offsetY 0 and lineHeight 32 the result is -12; lineHeight must therefore be set before
    // rendering.
    g.yOffset = float(top) * scaleY + offsetY - font.lineHeight;
    g.advance = advance * scaleX;
    // Without a device (memory-only tests) the glyph has its place but no quad.
    if (!EngDeviceGLGetReady())
      return true;
    EngVertexBufferGL& quad = font.quads[code];
    if (!quad.Create(EVBT_POS_COL_TEX, font.sheets[size_t(s)].get()))
      return false;
    if (buildQuads)
    {
      quad.SetPositions(0, 0, float(w) * scaleX, float(h) * scaleY);
      quad.SetTextureCoordinates(g.u0, g.v0, g.u1, g.v1);
    }
    else
      DebugError(ENG_FN, "normal polygon order not finished");
    return true;
  }
};

// =====================================================================================================
// 3. CreateFromFontFile
// =====================================================================================================
bool EngFont::CreateFromFontFile(const char* fontFile, char twoChannels, int notUsed, int maxBitmapSize, int minChar,
                                 int maxChar, const char* neededChars, int neededCharsCount, float newScaleX,
                                 float newScaleY, float offsetY, float lineGap, float, float, float, float,
                                 char buildQuads)
{
  if (!fontFile || !fontFile[0])
  {
    DebugError(ENG_FN, "No font file name specified");
    return false;
  }
  if (created)
  {
    DebugError(ENG_FN, "FD already setup");
    return false;
  }
  if (minChar < 0 || minChar > maxChar)
  {
    DebugError(ENG_FN, "Bad min_char_needed [%d]", minChar);
    return false;
  }
  // Codes are handed on as unsigned char, so 255 is the limit.
  if (maxChar < 32 || maxChar > 255)
  {
    DebugError(ENG_FN, "Bad max_char_needed [%d]", maxChar);
    return false;
  }
  // Counts from code 0 even when minChar is higher, so glyphs and quads can be indexed by the code
  // itself.
  charCount = maxChar + 1;
  if (maxBitmapSize < 8 || maxBitmapSize > ENG_FONT_SHEET_SIZE)
  {
    DebugError(ENG_FN, "Bad max bitmap size [%d]", maxBitmapSize);
    return false;
  }
  if (twoChannels < 0 || twoChannels > 1)
  {
    DebugError(ENG_FN, "Bad has_two_channels [%d]", twoChannels);
    return false;
  }
  // Without the main back end the font only measures, so GL is not required.
  if (EngMainGetDeviceType() == ENG_DEVICE_MAIN && !EngTextureGL::IsAvailable())
  {
    DebugError(ENG_FN, "No GL device");
    return false;
  }
  FreeTypeLibrary library;
  if (FT_Init_FreeType(&library.library))
  {
    DebugError(ENG_FN, "FT_Init_FreeType Failed");
    return false;
  }
  if (!EngFileExists(fontFile, 0))
  {
    DebugError(ENG_FN, "Could not find file <%s>", fontFile);
    return false;
  }
  FreeTypeFace face;
  const std::string nativePath = EngFileNativePath(fontFile);
  if (FT_New_Face(library.library, nativePath.c_str(), 0, &face.face))
  {
    DebugError(ENG_FN, "Problem loading font <%s>", fontFile);
    return false;
  }
  hasTwoChannels = twoChannels;
  // A size of 32 with scale 0.5 and gap 2 gives 18.
  lineHeight = float(maxBitmapSize) * newScaleY + lineGap;
  // The size is in 64ths of a point at 150 dots per inch, so 24 means 24 * 150 / 72 = 50 pixels.
  // Glyphs can thus be larger than maxBitmapSize, and the scales bring them to their drawn size.
  FT_Set_Char_Size(face.face, maxBitmapSize * 64, maxBitmapSize * 64, 150, 150);

  // Whatever fails from here on leaves nothing behind (the effects stay for another try).
  auto fail = [this]() {
    ReleaseCreation();
    return false;
  };
  glyphs.assign(size_t(charCount), _EngFontGlyph{0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0});
  // Without a list the whole range is needed. With one, a character is dropped only by an explicit
  // zero: for a list of 128 entries, code 200 still counts as needed.
  auto needed = [&](int code) { return !neededChars || code >= neededCharsCount || neededChars[code] != 0; };

  // Measuring pass: how many sheets the glyphs take.
  EngFontBuilder builder{*this, face.face, newScaleX, newScaleY, offsetY, buildQuads};
  for (int code = minChar; code <= maxChar; ++code)
  {
    const FT_UInt index = needed(code) ? builder.GlyphIndex((unsigned char)code) : 0;
    // Skipped without a cell, just as ParseLetter gives none, which keeps the two passes in step.
    if (!index)
      continue;
    FreeTypeGlyph glyph;
    FT_BitmapGlyph bitmap;
    if (!builder.Load(index, (unsigned char)code, &glyph, &bitmap))
      return fail();
    int w, h, cx, cy;
    builder.CellSize(bitmap, &w, &h);
    // The result can be ignored: a refused cell changes no counter, and the rendering pass refuses
    // it again and drops that character.
    AllocSheetPart(&builder.sheetCount, &builder.x, &builder.y, &builder.rowHeight, w, h, &cx, &cy, 1);
  }
  if (builder.sheetCount == 0)
  {
    DebugError(ENG_FN, "No sheets");
    return fail();
  }
  // Also the upper limit in CopySheetDataToTexture, so it has to be known before rendering starts.
  numSheets = builder.sheetCount;
  sheets.clear();
  sheets.resize(size_t(numSheets));
  quads.reset(new (std::nothrow) EngVertexBufferGL[size_t(charCount)]);
  if (!quads)
  {
    DebugError(ENG_FN, "No memory for trans list");
    return fail();
  }
  try
  {
    // Room for one sheet only; the packer reuses it for the next after uploading.
    sheetData.assign(size_t(ENG_FONT_SHEET_SIZE) * ENG_FONT_SHEET_SIZE * (hasTwoChannels ? 2 : 1), 0);
  }
  catch (const std::bad_alloc&)
  {
    DebugError(ENG_FN, "Could not create sheet data");
    return fail();
  }

  // Rendering pass, with fresh packing counters.
  builder.sheetCount = builder.x = builder.y = builder.rowHeight = 0;
  for (int code = minChar; code <= maxChar; ++code)
  {
    _EngFontGlyph& g = glyphs[size_t(code)];
    int result = needed(code) ? builder.ParseLetter((unsigned char)code) : 0;
    if (result < 0)
      DebugError(ENG_FN, "EngFont::ParseLetter Failed <%d - %c>", code, code);
    // One bad character does not fail the font: it is marked as having no sheet, and a quad that
    // was already made is released.
    if (result <= 0)
    {
      g.sheet = -1;
      quads[code].Destroy();
    }
  }
  // The packer uploads a sheet only when it opens the next, so the last one is uploaded here.
  // Without the main back end no sheet was opened, and the index -1 is turned away quietly.
  CopySheetDataToTexture(builder.sheetCount - 1);
  quadGeneration = EngDeviceGLGetReady() ? EngDeviceGLGetGeneration() : 0;
  quadScaleX = newScaleX;
  quadScaleY = newScaleY;
  sheetData.clear();
  sheetData.shrink_to_fit();
  scaleX = scaleY = 1;
  scaling = 0;
  colour = {1, 1, 1, 1};
  colourSet = 0;
  // Set last, so a failed attempt leaves the font free for another call.
  created = 1;
  return true;
}

// =====================================================================================================
// 4. Sheet packing, copying a sheet to its texture, the blur
// =====================================================================================================
char EngFont::AllocSheetPart(int* sheetCount, int* x, int* y, int* rowHeight, int w, int h, int* outX, int* outY,
                             char measureOnly)
{
  // The gap around cells keeps the blur of one glyph out of the next; margin 2 gives 4.
  const int g = effects.margin + 2, S = ENG_FONT_SHEET_SIZE;
  // A cell that cannot fit even an empty sheet is refused: nothing is ever written outside a sheet.
  if (w <= 0 || h <= 0 || g + w > S || g + h > S)
  {
    DebugError(ENG_FN, "Glyph cell %dx%d does not fit a sheet", w, h);
    return 0;
  }
  if (*sheetCount > 0)
  {
    // With gap 4 and cells of 100 by 60, four cells stand at x = 4, 108, 212 and 316. The fifth
    // would end at 420 + 100 = 520, so it opens a row at y = 4 + 60 + 4 = 68.
    if (*x + w > S)
    {
      *x = g;
      *y += *rowHeight + g;
      *rowHeight = h;
      // When the new row does not fit either, control falls through to a new sheet, which
      // overwrites the position just set.
      if (*y + h <= S)
      {
        *outX = g;
        *outY = *y;
        *x = w + 2 * g;
        return 1;
      }
    }
    else if (*y + h <= S)
    {
      *outX = *x;
      *outY = *y;
      *x += w + g;
      *rowHeight = std::max(*rowHeight, h);
      // Earlier sheets are not revisited, even if they have space left; that is what lets one
      // buffer serve them in turn.
      return 1;
    }
  }
  // A new sheet: the one filled so far goes to its texture first.
  *x = w + 2 * g;
  *y = g;
  *rowHeight = h;
  // The measuring pass runs before the buffer exists and must not touch it.
  if (!measureOnly)
  {
    if (sheetData.empty())
    {
      DebugError(ENG_FN, "Sheet data not created (%d)", *sheetCount);
      return 0;
    }
    if (*sheetCount > 0)
      CopySheetDataToTexture(*sheetCount - 1);
    // Otherwise the previous sheet's pixels would show between the new cells.
    std::fill(sheetData.begin(), sheetData.end(), 0);
  }
  // Raised after the upload, which needs the old count to find the finished sheet's index.
  ++*sheetCount;
  *outX = g;
  *outY = g;
  return 1;
}

// Blurs the buffer in place and then converts it into the texture's pixel format. It must run once
// per filled sheet, since a second call would blur the same pixels again.
bool EngFont::CopySheetDataToTexture(int n)
{
  if (sheetData.empty() || n < 0)
    return false;
  if (n >= numSheets)
  {
    DebugError(ENG_FN, "Invalid sheet num %d (%d)", n, numSheets);
    return false;
  }
  const int channels = hasTwoChannels ? 2 : 1, S = ENG_FONT_SHEET_SIZE;
  EngFontBinomColor(channels, effects.blurPassesAlpha, effects.blurPassesColour, S, S, sheetData.data(),
                    unsigned(sheetData.size()));
  if (sheets.empty())
  {
    DebugError(ENG_FN, "m_sheet_texs_gl = NULL");
    return false;
  }
  EngTexture* texture = sheets[size_t(n)].get();
  if (!texture)
  {
    DebugError(ENG_FN, "Sheet tex [%d] not created", n);
    return false;
  }
  EngTextureGL* backEnd = texture->GetBackEnd();
  if (!backEnd)
  {
    DebugError(ENG_FN, "No GL tex.");
    return false;
  }
  _EngLockedRect rect;
  if (!backEnd->LockSurface(&rect))
    return false;
  const int format = backEnd->GetFormat();
  if (format != ENG_FMT_A8R8G8B8 && format != ENG_FMT_A1R5G5B5 && format != ENG_FMT_A4R4G4B4)
  {
    // The lock has to be released on this path too, before leaving.
    backEnd->UnlockSurface();
    DebugError(ENG_FN, "Unsupported format %lu", (unsigned long)format);
    return false;
  }
  // Limits the copy to what buffer and texture have in common, should the texture have another
  // size.
  const int side = std::min({S, backEnd->GetWidth(), backEnd->GetHeight()});
  for (int row = 0; row < side; ++row)
  {
    const unsigned char* s = &sheetData[size_t(row) * S * channels];
    unsigned char* d = rect.bits + size_t(row) * rect.pitch;
    for (int col = 0; col < side; ++col, s += channels)
    {
      // With one channel the coverage becomes alpha over plain white; with two, channel 0 is the
      // grey and channel 1 the alpha.
      const unsigned a = channels == 2 ? s[1] : s[0];
      const unsigned grey = channels == 2 ? s[0] : 255;
      if (format == ENG_FMT_A8R8G8B8)
      {
        d[0] = d[1] = d[2] = (unsigned char)grey;
        d[3] = (unsigned char)a;
        d += 4;
        continue;
      }
      unsigned v;
      if (format == ENG_FMT_A1R5G5B5)
      {
        const unsigned c5 = grey >> 3;
        // Alpha shrinks to its top bit. Grey 200 and alpha 130 give c5 = 25 and v = 0xE739; in the
        // 4-bit format below the same pixel gives 0x8CCC.
        v = ((a & 0x80) << 8) | (c5 << 10) | (c5 << 5) | c5;
      }
      else
      {
        const unsigned c4 = grey / 16;
        v = ((a >> 4) << 12) | (c4 << 8) | (c4 << 4) | c4;
      }
      // Low byte first, the order of a 16-bit pixel in little-endian memory.
      d[0] = (unsigned char)(v & 0xFF);
      d[1] = (unsigned char)(v >> 8);
      d += 2;
    }
  }
  backEnd->UnlockSurface();
  // The finished sheet is only drawn from: once on the GPU its 1 MiB in memory goes, a packed copy
  // kept for a new device (the interface's four sheets pack into about 0.8 MiB in all).
  backEnd->KeepPackedCopyOnly();
  return true;
}

namespace
{
// One channel (every channels-th byte from offset) blurred passes times.
bool BlurChannel(int channels, int offset, int passes, int w, int h, unsigned char* pixels)
{
  // Nothing to do counts as success, so the caller goes on to the other channel. A side below 3
  // has no inner pixel for the 3 by 3 kernel.
  if (passes <= 0 || w < 3 || h < 3)
    return true;
  std::vector<unsigned char> from, to;
  const char* fn = ENG_FN;
  auto allocate = [&](std::vector<unsigned char>& buffer, const char* failure) {
    try
    {
      buffer.resize(size_t(w) * h);
      return true;
    }
    catch (const std::bad_alloc&)
    {
      DebugError(fn, "%s", failure);
      return false;
    }
  };
  // Both buffers are obtained before pixels are changed, so running out of memory leaves the
  // channel as it was.
  if (!allocate(from, "No memory (1)") || !allocate(to, "No memory (2)"))
    return false;
  for (size_t i = 0; i < from.size(); ++i)
    from[i] = pixels[i * channels + offset];
  for (int pass = 0; pass < passes; ++pass)
  {
    for (int y = 1; y < h - 1; ++y)
      for (int x = 1; x < w - 1; ++x)
      {
        const unsigned char* a = &from[size_t(y - 1) * w + x];
        const unsigned char* b = a + w;
        const unsigned char* c = b + w;
        // The weights add up to 16, so an even area keeps its value and 255 cannot overflow: 4080
        // / 16 = 255. A lone 255 spreads to 63 in the centre, 31 at the sides and 15 in the
        // corners.
        const int sum = a[-1] + 2 * a[0] + a[1] + 2 * b[-1] + 4 * b[0] + 2 * b[1] + c[-1] + 2 * c[0] + c[1];
        to[size_t(y) * w + x] = (unsigned char)(sum / 16);
      }
    // Border rows then columns copy the previous pass's inner neighbours.
    for (int x = 0; x < w; ++x)
    {
      // The kernel loop skips the outer ring, which would otherwise keep stale values from the
      // buffer.
      to[size_t(x)] = from[size_t(w) + x];
      to[size_t(h - 1) * w + x] = from[size_t(h - 2) * w + x];
    }
    for (int y = 0; y < h; ++y)
    {
      to[size_t(y) * w] = from[size_t(y) * w + 1];
      to[size_t(y) * w + w - 1] = from[size_t(y) * w + w - 2];
    }
    // After the swap, from holds the newest result, whatever the number of passes; the copy back
    // relies on this.
    std::swap(from, to);
  }
  for (size_t i = 0; i < from.size(); ++i)
    pixels[i * channels + offset] = from[i];
  return true;
}
}  // namespace

void EngFontBinomColor(int channels, int passesAlpha, int passesColour, int width, int height, unsigned char* pixels,
                       unsigned size)
{
  if (!pixels || width <= 0 || height <= 0 || (channels != 1 && channels != 2) ||
      size < unsigned(width) * unsigned(height) * unsigned(channels))
    return;
  // A single channel is blurred by passesColour, and passesAlpha is then unused. If the first blur
  // runs out of memory, the alpha is left unblurred as well.
  if (BlurChannel(channels, 0, passesColour, width, height, pixels) && channels == 2)
    BlurChannel(channels, 1, passesAlpha, width, height, pixels);
}
