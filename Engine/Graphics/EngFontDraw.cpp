// EngFontDraw.cpp - drawing text with a created font: the global preparation of the device states, the
// layout of one line and of word-wrapped text, drawing, measurement and settings.
//
// Index
//   1. Preparation for drawing
//   2. Layout of one line and drawing it
//   3. Alignment and word wrap
//   4. Measurement and settings
#include "EngFont.h"

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngDeviceGL.h"
#include "EngDeviceMatrix.h"
#include "EngMain.h"
#include "EngTexture.h"
#include "EngTextureGL.h"
#include "EngVertexBufferGL.h"
#include "EngWindow.h"

#include <algorithm>
#include <cstring>
#include <string>

// =====================================================================================================
// 1. Preparation for drawing
// =====================================================================================================
namespace
{
// One per program: all fonts share the device states of a batch of text.
struct FontDrawState
{
  char prepared = 0;
  char mode = 0;  // 0 pixels, 1 640 by 480, 2 the caller's transforms
  // What the preparation changed, so the restore undoes exactly that.
  char entered2D = 0, switchedLighting = 0, switchedAlpha = 0;
  // EngFontSaveAndUnPrepareStateOrRestoreAndPrepareState.
  char saved = 0, savedPrepared = 0, savedMode = 0;
};
FontDrawState g_state;

bool DeviceReady(EngDevice** device, EngDeviceGL** gl)
{
  *device = EngDeviceGetCurrent();
  *gl = EngDeviceGLGetReady();
  return *device && *gl && EngMainGetDeviceType() == ENG_DEVICE_MAIN;
}

// The states every mode shares: glyphs take their colour through the material, lit with the texture's
// alpha modulated by the material's, blended over what is drawn.
void PrepareStates(EngDevice* device, EngDeviceGL* gl)
{
  gl->SetDiffuseMaterialSource(ENG_MCS_MATERIAL);
  g_state.switchedLighting = 0;
  if (!device->IsLightingOn())
  {
    device->TurnOnLighting();
    g_state.switchedLighting = 1;
  }
  char wasBlend = 0;
  gl->SetAlphaModulateIfNeeded(&wasBlend);
  g_state.switchedAlpha = wasBlend;
  device->SaveOrRestoreBlendingState(true);
  device->EnableBlendingType(0);
}
}  // namespace

void EngFontClearPreparationFlags()
{
  g_state.switchedLighting = 0;
  g_state.switchedAlpha = 0;
}

void EngFontPrepareForDrawingWithOrientation(int orientation, char mode)
{
  if (mode == 2)
  {
    DebugError(ENG_FN, "Call EngFontPrepareForDrawingPure2() instead");
    EngFontPrepareForDrawingPure2();
    return;
  }
  EngDevice* device;
  EngDeviceGL* gl;
  if (!DeviceReady(&device, &gl))
    return;
  g_state.entered2D = device->PrepareFor2DIfNotPrepared(false) ? 1 : 0;
  PrepareStates(device, gl);
  gl->PushAllMatrices();
  // Drawing space: y grows upwards from the bottom of the screen (or of 640 by 480). Over the whole
  // window the 640 by 480 space is the interface's centred rectangle, so the projection reaches past it
  // by the window's margins; inside a smaller viewport (a split screen's half) it fills the viewport.
  float left = 0, right = float(EngScreenWidth), bottom = 0, top = float(EngScreenHeight);
  if (mode == 1)
  {
    left = 0, right = 640, bottom = 0, top = 480;
    if (gl->IsViewportFullScreen())
    {
      left = EngPixelToInterfaceX(0);
      right = EngPixelToInterfaceX(float(EngScreenWidth));
      bottom = 480.0f - EngPixelToInterfaceY(float(EngScreenHeight));
      top = 480.0f - EngPixelToInterfaceY(0);
    }
  }
  EngMatrix projection;
  EngDeviceMatrixOrthoOffCenterLH(&projection, left, right, bottom, top, -1, 1);
  gl->SetProjectionMatrix(&projection);
  g_state.prepared = 1;
  g_state.mode = mode;
}

void EngFontPrepareForDrawing(char mode) { EngFontPrepareForDrawingWithOrientation(0, mode); }

void EngFontPrepareForDrawingWithCurrentOrientation(char mode)
{
  EngFontPrepareForDrawingWithOrientation(EngMainGetOrientation(), mode);
}

void EngFontPrepareForDrawingPure2()
{
  EngDevice* device;
  EngDeviceGL* gl;
  if (!DeviceReady(&device, &gl))
    return;
  g_state.entered2D = 0;
  PrepareStates(device, gl);
  g_state.prepared = 1;
  g_state.mode = 2;
}

char EngFontPrepareForDrawingWithOrientationIfNeeded(char ratioed, char* didPrepare)
{
  if (g_state.prepared)
  {
    const bool compatible = ratioed ? g_state.mode != 0 : g_state.mode == 0;
    if (compatible)
    {
      if (didPrepare)
        *didPrepare = 0;
      return 1;
    }
    DebugError(ENG_FN, "Ratio mix problem");
    EngFontRestoreAfterDrawing();
  }
  EngFontPrepareForDrawingWithCurrentOrientation(ratioed ? 1 : 0);
  if (didPrepare)
    *didPrepare = 1;
  return 0;
}

void EngFontRestoreAfterDrawing()
{
  EngDevice* device;
  EngDeviceGL* gl;
  if (!DeviceReady(&device, &gl))
    return;
  if (!g_state.prepared)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return;
  }
  if (g_state.mode != 2)
    gl->PopAllMatrices();
  if (g_state.switchedAlpha)
    gl->SetTextureBlendModeAlpha();
  device->SaveOrRestoreBlendingState(false);
  if (g_state.entered2D)
    device->RestoreAfter2D();
  gl->SetDiffuseMaterialSource(ENG_MCS_COLOR1);
  gl->SetMaterialToDefault();
  if (g_state.switchedLighting)
    device->TurnOffLighting();
  g_state.prepared = 0;
}

void EngFontSaveAndUnPrepareStateOrRestoreAndPrepareState(char save)
{
  if (save)
  {
    if (g_state.saved)
    {
      DebugError(ENG_FN, "Already saved");
      return;
    }
    g_state.savedPrepared = g_state.prepared;
    g_state.savedMode = g_state.mode;
    if (g_state.prepared)
      EngFontRestoreAfterDrawing();
    g_state.saved = 1;
    return;
  }
  if (!g_state.saved)
  {
    DebugError(ENG_FN, "Not saved");
    return;
  }
  if (g_state.savedPrepared)
  {
    if (g_state.savedMode == 2)
      EngFontPrepareForDrawingPure2();
    else
      EngFontPrepareForDrawing(g_state.savedMode);
  }
  g_state.saved = 0;
}

char EngFontIsPreparedForDrawing() { return g_state.prepared; }

char EngFontGetPreparedMode() { return g_state.mode; }

// =====================================================================================================
// 2. Layout of one line and drawing it
// =====================================================================================================
float EngFont::LayoutStringPart(float x, const char* text, int count, float maxWidth, GlyphVisitor visit, void* data)
{
  if (!created || !text)
    return 0;
  int n = int(strlen(text));
  if (count > 0 && count < n)
    n = count;
  const float sx = scaling ? scaleX : 1.0f;
  float pen = 0;
  for (int i = 0; i < n; ++i)
  {
    const unsigned char c = (unsigned char)text[i];
    if (i == recordIndex)
      recordedX = x + sx * pen;
    if (c == 0 || c >= charCount || glyphs[c].sheet < 0)
      continue;
    if (maxWidth > 0 && sx * pen >= maxWidth)
      continue;
    if (!(leftClip && sx * pen < leftClipX) && visit)
      visit(data, c, pen);
    pen += advances[c];
  }
  const float end = x + sx * pen;
  if (recordIndex == n)
    recordedX = end;
  return end;
}

bool EngFont::RefreshSheets()
{
  // The glyph quads bind their sheet's GL texture by name: bring each up to date with memory first.
  for (const auto& sheet : sheets)
    if (sheet && sheet->GetBackEnd() && !sheet->GetBackEnd()->GetGLTexture())
      return false;
  return true;
}

void EngFont::EnsureGlyphQuads()
{
  // Quads made on an older device (or none, for a font made in memory) are made on this one.
  const unsigned generation = EngDeviceGLGetGeneration();
  if (!quads || quadGeneration == generation || !EngDeviceGLGetReady())
    return;
  for (int c = 0; c < charCount; ++c)
  {
    const _EngFontGlyph& g = glyphs[size_t(c)];
    EngTexture* sheet = GetSheetTexture(g.sheet);
    if (!sheet || !quads[c].Create(EVBT_POS_COL_TEX, sheet))
      continue;
    quads[c].SetPositions(0, 0, float(g.cellW) * quadScaleX, float(g.cellH) * quadScaleY);
    quads[c].SetTextureCoordinates(g.u0, g.v0, g.u1, g.v1);
  }
  quadGeneration = generation;
}

namespace
{
struct GlyphDraw
{
  EngDeviceGL* gl;
  const EngMatrix* base;      // scaling and translation of the whole string
  const EngMatrix* previous;  // the world transform in force before the string
  const _EngFontGlyph* glyphs;
  EngVertexBufferGL* quads;
};

void DrawGlyph(void* data, unsigned char code, float pen)
{
  GlyphDraw* d = static_cast<GlyphDraw*>(data);
  EngVertexBufferGL& quad = d->quads[code];
  if (!quad.IsCreated())
    return;
  const _EngFontGlyph& g = d->glyphs[code];
  EngMatrix world;
  world.SetTranslation(pen + g.xOffset, g.yOffset, 0);
  world.Multiply(d->base);
  world.Multiply(d->previous);
  d->gl->SetTransformMatrix(&world);
  quad.Draw();
}
}  // namespace

float EngFont::DrawStringPart(float x, float y, const char* text, int count, float maxWidth)
{
  EngDevice* device;
  EngDeviceGL* gl;
  if (!DeviceReady(&device, &gl) || !created || !text || glyphs.empty() || !quads)
    return 0;
  if (!gl->IsRendering())
  {
    DebugError(ENG_FN, "Scene not on");
    return 0;
  }
  if (g_state.mode != 2 && !gl->IsPreparedFor2D())
  {
    DebugError(ENG_FN, "2D Not setup");
    return 0;
  }
  if (!g_state.prepared)
  {
    DebugError(ENG_FN, "Not ready for drawings");
    return 0;
  }
  RefreshSheets();
  EnsureGlyphQuads();
  const float top = g_state.mode == 1 ? 480.0f - y : g_state.mode == 2 ? -y : float(EngScreenHeight) - y;
  EngMatrix base, previous;
  base.SetTranslation(x, top, 0);
  if (scaling)
  {
    EngMatrix scale;
    scale.SetScale(scaleX, scaleY, 1);
    base.MultiplyLeft(&scale);
  }
  if (colourSet)
  {
    const _EngMaterial material = {{0, 0, 0, colour.alpha}, {0, 0, 0, colour.alpha}, {0, 0, 0, colour.alpha},
                                   colour, 0};
    gl->SetMaterial(&material);
  }
  gl->GetTransformMatrix(&previous);
  GlyphDraw draw = {gl, &base, &previous, glyphs.data(), quads.get()};
  const float end = LayoutStringPart(x, text, count, maxWidth, DrawGlyph, &draw);
  gl->SetTransformMatrix(&previous);
  if (colourSet)
    gl->SetMaterialToDefault();
  return end;
}

// =====================================================================================================
// 3. Alignment and word wrap
// =====================================================================================================
float EngFont::GetAlignedY(float y, char vAlign)
{
  if (!created || EngMainGetDeviceType() != ENG_DEVICE_MAIN)
    return 0;
  const float h = lineHeight * (scaling ? scaleY : 1.0f);
  return vAlign == 2 ? y - h : vAlign == 1 ? y - h / 2 : y;
}

void EngFont::DrawAligned(float x, float y, char hAlign, char vAlign, const char* text, int count, float maxWidth,
                          char autoPrepare)
{
  const float alignedY = GetAlignedY(y, vAlign);
  if (hAlign == 1 || hAlign == 2)
  {
    const float w = GetStringWidth(text);
    x -= hAlign == 1 ? w / 2 : w;
  }
  char didPrepare = 0;
  if (autoPrepare)
    EngFontPrepareForDrawingWithOrientationIfNeeded(1, &didPrepare);
  DrawStringPart(x, alignedY, text, count, maxWidth);
  if (didPrepare)
    EngFontRestoreAfterDrawing();
}

void EngFont::DrawString(float x, float y, char hAlign, char vAlign, const char* text, char autoPrepare)
{
  DrawAligned(x, y, hAlign, vAlign, text, 0, 0, autoPrepare);
}

void EngFont::DrawString(int x, int y, char hAlign, char vAlign, const char* text, char autoPrepare)
{
  DrawAligned(float(x), float(y), hAlign, vAlign, text, 0, 0, autoPrepare);
}

void EngFont::LayoutMultilineText(float y, float width, float height, const char* text, char draw, int firstLine,
                                  float* maxLineWidth, float* heightUsed, int* lineCount, char* allShown,
                                  LineVisitor visit, void* data)
{
  float widest = 0;
  int lines = 0;
  char finished = 1;
  const float top = y;
  const float lh = lineHeight * (scaling ? scaleY : 1.0f);
  const float sx = scaling ? scaleX : 1.0f;
  const size_t length = created && text ? strlen(text) : 0;
  auto output = [&](float used) {
    if (maxLineWidth)
      *maxLineWidth = widest;
    if (heightUsed)
      *heightUsed = used;
    if (lineCount)
      *lineCount = lines;
    if (allShown)
      *allShown = finished;
  };
  if (!created || !text)
    return output(0);
  if (length == 0 || (length == 1 && IsBlank(text[0])))
  {
    lines = 1;
    return output(lh);
  }
  // Width of a character in the measure: newlines and the end take none, nor the blank a wrapped line
  // starts with (it is drawn without it). The blanks between the words take their advance, as they do
  // when the line is drawn (measured as nothing, a line of many words came out wider than its box).
  // The look-ahead at the next character takes a blank as nothing: the line may end before it.
  auto fitWidth = [&](size_t i, size_t lineStart) {
    if (i >= length || text[i] == '\n' || (i == lineStart && IsBlank(text[i])))
      return 0.0f;
    return advances[(unsigned char)text[i]] * sx;
  };
  auto nextWidth = [&](size_t i) {
    if (i >= length || text[i] == '\n' || IsBlank(text[i]))
      return 0.0f;
    return advances[(unsigned char)text[i]] * sx;
  };
  size_t start = 0, previousEnd = 0;
  int lineIndex = 0;
  finished = 0;
  while (true)
  {
    // Scan: a character joins the line while it is no newline and it and the next one still fit.
    size_t pos = start;
    float cur = 0, lineWidth = 0;
    while (pos < length && text[pos] != '\n' && cur + fitWidth(pos, start) + nextWidth(pos + 1) < width)
    {
      cur += fitWidth(pos, start);
      lineWidth = std::max(lineWidth, cur);
      ++pos;
    }
    widest = std::max(widest, lineWidth);
    size_t end, next;
    bool last = false;
    if (pos >= length)
    {
      end = next = length;
      last = true;
    }
    else if (text[pos] == '\n' || pos == start || (pos > 0 && text[pos - 1] == '\n'))
    {
      end = pos;
      // A newline ends its line and is passed over; a character wider than the box is cut off alone.
      next = text[pos] == '\n' ? pos + 1 : (pos == start ? pos + 1 : pos);
      if (text[pos] != '\n' && pos == start)
        end = pos + 1;
    }
    else
    {
      // Back to the last blank after the previous line's end: the next line starts at that blank.
      size_t blank = pos;
      while (blank > previousEnd && blank > start && !IsBlank(text[blank]))
        --blank;
      if (blank > start && IsBlank(text[blank]))
        end = next = blank;
      else
        end = next = pos;
    }
    if (end > length || next > length)
    {
      DebugError(ENG_FN, "Internal Error - should not get here");
      break;
    }
    if (lineIndex++ >= firstLine)
    {
      std::string_view line(text + start, end - start);
      if (line.size() > 255)
        DebugError(ENG_FN, "Line part too long");
      if (draw && visit && !line.empty())
        visit(data, line, y);
      ++lines;
      y += lh;
    }
    previousEnd = end;
    start = next;
    if (last || start >= length)
    {
      finished = 1;
      break;
    }
    if (y > top + height - lh)
      break;
  }
  output(y - top);
}

namespace
{
struct MultilineDraw
{
  EngFont* font;
  float x;
  char hAlign, vAlign;
};

void DrawLine(void* data, std::string_view line, float y)
{
  MultilineDraw* d = static_cast<MultilineDraw*>(data);
  // A line that starts at the blank where it was wrapped drops that blank when left-aligned.
  if (d->hAlign == 0 && !line.empty() && line.front() == ' ')
    line.remove_prefix(1);
  const std::string copy(line);
  d->font->DrawString(d->x, y, d->hAlign, d->vAlign, copy.c_str(), 0);
}
}  // namespace

void EngFont::DrawMultilineText(float x, float y, float width, float height, char hAlign, char vAlign,
                                const char* text, char draw, int firstLine, float* maxLineWidth, float* heightUsed,
                                int* lineCount, char* allShown)
{
  MultilineDraw d = {this, x, hAlign, vAlign};
  LayoutMultilineText(y, width, height, text, draw, firstLine, maxLineWidth, heightUsed, lineCount, allShown, DrawLine,
                      &d);
}

// =====================================================================================================
// 4. Measurement and settings
// =====================================================================================================
float EngFont::GetCharWidth(char c) const { return created ? advances[(unsigned char)c] : 0; }

float EngFont::GetStringWidth(const char* text) const
{
  if (!created || !text)
    return 0;
  float width = 0;
  for (const char* p = text; *p; ++p)
    width += advances[(unsigned char)*p];
  return scaling ? width * scaleX : width;
}

float EngFont::GetHeight(char scaled) const
{
  if (!created)
    return 0;
  return scaled && scaling ? lineHeight * scaleY : lineHeight;
}

void EngFont::SetColour(float red, float green, float blue, float alpha)
{
  if (!created)
    return;
  if (red >= 0)
    colour.red = red;
  if (green >= 0)
    colour.green = green;
  if (blue >= 0)
    colour.blue = blue;
  if (alpha >= 0)
    colour.alpha = alpha;
  colourSet = 1;
}

void EngFont::SetColour(const _ColourRGBA* c)
{
  if (c)
    SetColour(c->red, c->green, c->blue, c->alpha);
}

void EngFont::GetColour(_ColourRGBA* out) const
{
  if (out)
    *out = colourSet ? colour : _ColourRGBA{1, 1, 1, 1};
}

void EngFont::SetScale(float x, float y)
{
  if (!created)
    return;
  scaleX = x;
  scaleY = y;
  scaling = (x != 1.0f || y != 1.0f) && x != 0.0f && y != 0.0f;
}

void EngFont::SetScale(const _Vector2d* scale)
{
  if (scale)
    SetScale(scale->x, scale->y);
  else if (created)
  {
    scaleX = scaleY = 1;
    scaling = 0;
  }
}

void EngFont::SetScaleRatioed(float x, float y) { SetScale(x * EngInterfaceScaleX, y); }

void EngFont::GetScale(float* x, float* y) const
{
  if (x)
    *x = scaleX;
  if (y)
    *y = scaleY;
}

void EngFont::GetScale(_Vector2d* out) const
{
  if (out)
    *out = {scaleX, scaleY};
}

void EngFont::SetLeftClip(char on, float x)
{
  leftClip = on;
  leftClipX = x;
}

float EngFont::LocateCharPos(int index)
{
  const float last = recordedX;
  recordIndex = index;
  return last;
}
