// EngFont.h - TrueType fonts rendered once into glyph sheets, and text drawn from them.
//
// Creation (EngFont.cpp): FreeType renders every needed character of 32..255 at a large size (150 dpi),
// with an optional drop shadow, margin and blur, packs the glyphs into sheets of 512 by 512 pixels (one
// texture each) and gives each character its own quad scaled down to drawing units. Characters are
// the engine's narrow text: Windows-1252 bytes (0x80 is the euro sign), looked up in the face through
// their Unicode code points.
//
// Drawing (EngFontDraw.cpp): one quad per character, placed by a world transform, between a global
// preparation (EngFontPrepareForDrawing...) and EngFontRestoreAfterDrawing. Modes: 0 pixels, 1 the
// 640 by 480 interface space, 2 the caller's own transforms. y is the top of the line; y grows down in
// modes 0 and 1. The layout (pen positions, maximum width, left clip, caret, word wrap) is computed by
// LayoutStringPart / LayoutMultilineText, which need no device.
#pragma once

#include "EngTypes.h"

#include <memory>
#include <string_view>
#include <vector>

class EngTexture;
class EngVertexBufferGL;

// Effects applied to every glyph at creation (64 bytes; nine fields are kept but not read).
struct _EngFontGlyphEffects
{
  int margin;           // pixels added on every side of a glyph's cell; the gap between cells is margin + 2
  int shadowOffsetX;    // shadow offset to the right, pixels
  int shadowOffsetY;    // shadow offset downwards, pixels
  float shadowColour;   // coverage multiplier of the shadow in the colour channel (one channel: its strength)
  float shadowAlpha;    // coverage multiplier of the shadow in the alpha channel (two channels only)
  int blurPassesColour; // binomial 3 x 3 blur passes over the colour channel (one channel: the only one)
  int blurPassesAlpha;  // the same over the alpha channel (two channels only)
  int unused[9];
};
static_assert(sizeof(_EngFontGlyphEffects) == 64, "the effects record is 64 bytes");

// Where one character lies: offsets and advance in drawing units, its cell on its sheet in pixels and
// the texture coordinates of its quad.
struct _EngFontGlyph
{
  float xOffset, yOffset, advance;
  int sheet;  // -1: no glyph
  int cellX, cellY, cellW, cellH;
  float u0, v0, u1, v1;
};

// Size of every glyph sheet (pixels on a side).
constexpr int ENG_FONT_SHEET_SIZE = 512;

class EngFont
{
public:
  EngFont();
  ~EngFont();
  EngFont(const EngFont&) = delete;
  EngFont& operator=(const EngFont&) = delete;

  // ---- Creation (EngFont.cpp) --------------------------------------------------------------------
  // Effects for the next creation; null clears them.
  void SetGlyphEffects(const _EngFontGlyphEffects* effects);
  // Renders the characters minChar..maxChar (32..255) of the font file at maxBitmapSize points (8..512)
  // into sheets. hasTwoChannels keeps grey and alpha apart (for coloured shadows). neededChars (null:
  // all) marks needed codes below neededCharsCount by non-zero entries; codes from neededCharsCount on
  // are all needed. Advances and offsets are scaled by scaleX / scaleY; offsetY moves every glyph down,
  // lineGap adds to the line height. The four unnamed floats are not used; buildQuads must be 1.
  bool CreateFromFontFile(const char* fontFile, char hasTwoChannels, int notUsed, int maxBitmapSize, int minChar,
                          int maxChar, const char* neededChars, int neededCharsCount, float scaleX, float scaleY,
                          float offsetY, float lineGap, float, float, float, float, char buildQuads);
  // Releases sheets, quads and tables; the font can be created again.
  void Destroy();
  bool IsCreated() const { return created != 0; }

  // ---- Drawing (EngFontDraw.cpp) -------------------------------------------------------------------
  // Draws at most count characters (0: all) from (x, y); characters whose pen lies at or beyond
  // maxWidth (when above 0) are skipped. Returns the x just right of the last character.
  float DrawStringPart(float x, float y, const char* text, int count, float maxWidth);
  // hAlign 0 left, 1 centre, 2 right (of the whole text's width); vAlign 0 top, 1 middle, 2 bottom.
  // autoPrepare prepares for the interface space around the draw when needed.
  void DrawAligned(float x, float y, char hAlign, char vAlign, const char* text, int count, float maxWidth,
                   char autoPrepare);
  void DrawString(float x, float y, char hAlign, char vAlign, const char* text, char autoPrepare);
  void DrawString(int x, int y, char hAlign, char vAlign, const char* text, char autoPrepare);
  // Word-wrapped text in a box from (x, y); lines before firstLine are skipped. With draw 0 it only
  // measures. Every output may be null; allShown tells whether the whole text fitted.
  void DrawMultilineText(float x, float y, float width, float height, char hAlign, char vAlign, const char* text,
                         char draw, int firstLine, float* maxLineWidth, float* heightUsed, int* lineCount,
                         char* allShown);
  // y moved up by the line height (vAlign 2) or half of it (1).
  float GetAlignedY(float y, char vAlign);

  // ---- Layout without a device ----------------------------------------------------------------------
  // Called for every character that is drawn, with its pen position (drawing units, before scaling).
  typedef void (*GlyphVisitor)(void* data, unsigned char code, float pen);
  // The pen walk of DrawStringPart (skips, maximum width, left clip, recorded caret); returns the end x.
  float LayoutStringPart(float x, const char* text, int count, float maxWidth, GlyphVisitor visit, void* data);
  // Called for every line of a multi-line text that is drawn (not for lines before firstLine).
  typedef void (*LineVisitor)(void* data, std::string_view line, float y);
  // The word wrap of DrawMultilineText; visit (may be null) is called only when draw is set.
  void LayoutMultilineText(float y, float width, float height, const char* text, char draw, int firstLine,
                           float* maxLineWidth, float* heightUsed, int* lineCount, char* allShown, LineVisitor visit,
                           void* data);

  // ---- Measurement and settings ----------------------------------------------------------------------
  // Advance of c in drawing units (not scaled); 0 when not created.
  float GetCharWidth(char c) const;
  // Sum of the advances, times scale x when scaling is on.
  float GetStringWidth(const char* text) const;
  // Line height, times scale y when scaled is set and scaling is on.
  float GetHeight(char scaled) const;
  // Space or tab.
  static char IsBlank(char c) { return c == ' ' || c == '\t'; }
  // Components below 0 keep their value; marks the colour set (text is then drawn in it).
  void SetColour(float red, float green, float blue, float alpha);
  void SetColour(const _ColourRGBA* colour);
  // The colour when set, else opaque white.
  void GetColour(_ColourRGBA* out) const;
  // Scaling is on when x or y differs from 1 and neither is 0.
  void SetScale(float x, float y);
  // Null: (1, 1), scaling off.
  void SetScale(const _Vector2d* scale);
  // x narrowed by the window's 4:3 correction factor.
  void SetScaleRatioed(float x, float y);
  void GetScale(float* x, float* y) const;
  void GetScale(_Vector2d* out) const;
  // Characters whose pen lies left of x (drawing units after scaling) are not drawn but advance.
  void SetLeftClip(char on, float x);
  // Returns the x recorded by the last draw; the next draw records where character index starts (the
  // text's length: its end).
  float LocateCharPos(int index);

  // ---- Information --------------------------------------------------------------------------------------
  int GetSheetCount() const { return numSheets; }
  // The sheet texture (null beyond the sheets made).
  EngTexture* GetSheetTexture(int sheet) const;
  // A character's placement (null outside the font's characters).
  const _EngFontGlyph* GetGlyph(unsigned char code) const;
  const _EngFontGlyphEffects& GetGlyphEffects() const { return effects; }

  // ---- Tests --------------------------------------------------------------------------------------------
  // A font without images whose characters 1..255 with an advance above 0 exist with those advances.
  bool TestCreateFromAdvances(const float* advances256, float lineHeight);

private:
  friend struct EngFontBuilder;
  void Reset();
  // Frees sheets, quads and tables (not the settings).
  void ReleaseCreation();
  char AllocSheetPart(int* sheetCount, int* x, int* y, int* rowHeight, int w, int h, int* outX, int* outY,
                      char measureOnly);
  bool CopySheetDataToTexture(int sheet);
  // Before drawing: sheets up to date on the GPU, glyph quads made on the device in use.
  bool RefreshSheets();
  void EnsureGlyphQuads();

  char created = 0;
  float lineHeight = 0;
  _EngFontGlyphEffects effects = {};
  int charCount = 0;
  int numSheets = 0;
  float scaleX = 1, scaleY = 1;
  char scaling = 0;
  _ColourRGBA colour = {1, 1, 1, 1};
  char colourSet = 0;
  float advances[256] = {};
  int recordIndex = -1;
  float recordedX = 0;
  char leftClip = 0;
  float leftClipX = 0;
  std::vector<std::unique_ptr<EngTexture>> sheets;
  std::unique_ptr<EngVertexBufferGL[]> quads;
  unsigned quadGeneration = 0;         // the device the quads were made on (0: none)
  float quadScaleX = 1, quadScaleY = 1;  // the creation's scales: quad size = cell x scale
  std::vector<_EngFontGlyph> glyphs;  // charCount entries
  char hasTwoChannels = 0;
  std::vector<unsigned char> sheetData;  // alive during creation only
};

// ---- Preparation for drawing (EngFontDraw.cpp) ---------------------------------------------------------
// Modes 0 (pixels) and 1 (640 by 480): 2-D mode, lighting on with the material's colour, texture alpha
// modulated, blending type 0 (state saved), y-up orthographic projection of the screen or of 640 by 480.
// Mode 2 is EngFontPrepareForDrawingPure2. The orientation is accepted and not used.
void EngFontPrepareForDrawingWithOrientation(int orientation, char mode);
void EngFontPrepareForDrawing(char mode);
void EngFontPrepareForDrawingWithCurrentOrientation(char mode);
// The same states without 2-D mode and matrices: text goes through the caller's transforms.
void EngFontPrepareForDrawingPure2();
// Keeps a compatible preparation (didPrepare 0, true); otherwise ("Ratio mix problem" when another
// mode was prepared) prepares for ratioed (1) or pixels (0), didPrepare 1, false.
char EngFontPrepareForDrawingWithOrientationIfNeeded(char ratioed, char* didPrepare);
// Undoes exactly what the preparation changed; NSTP when not prepared.
void EngFontRestoreAfterDrawing();
// save 1: remembers the preparation and undoes it; save 0: prepares again as remembered.
void EngFontSaveAndUnPrepareStateOrRestoreAndPrepareState(char save);
char EngFontIsPreparedForDrawing();
// The mode of the preparation in force.
char EngFontGetPreparedMode();
// Whether creation logs "EngFont::ParseLetter - No char at %d" for needed characters a face lacks (on at
// program start).
void EngFontSetLogMissingChars(char on);
// Binomial 3 x 3 blur of a sheet (weights 1 2 1 / 2 4 2 / 1 2 1, divided by 16, truncated), passes times
// per channel; border rows and columns copy their inner neighbours. channels 2: bytes alternate grey
// (passesColour) and alpha (passesAlpha); channels 1: passesColour over the only channel. size is the
// pixel buffer's length in bytes (width x height x channels).
void EngFontBinomColor(int channels, int passesAlpha, int passesColour, int width, int height, unsigned char* pixels,
                       unsigned size);
// Clears the two flags that say whether a preparation switched lighting on and the texture alpha mode.
void EngFontClearPreparationFlags();
