// TablePainting.cpp - the table texture painter and the helpers the bat painter shares (see
// TablePainting.h).
//
// Contents
//   1. Pixels, sizes and file names
//   2. Picture loading and its cache
//   3. Gradients
//   4. Lines
//   5. The table texture
#include "TablePainting.h"

#include "BatSet.h"
#include "Bats.h"
#include "DesignServices.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngMath.h"
#include "EngMemory.h"
#include "EngTexture.h"
#include "EngTga.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{
// The table's half width over its half length: the top's lines and the short-edge logo keep the
// table's proportions on a texture that is not.
constexpr float TABLE_HALF_WIDTH_M = 0.7625f;
constexpr float TABLE_HALF_LENGTH_M = 1.37f;

_TableSet* g_tableSetBeingPainted = nullptr;
_BatSet* g_batSetBeingPainted = nullptr;
char g_tgaFileName[DESIGN_PATH_SIZE];

EngUInt32* Pixels(EngTga* tga) { return reinterpret_cast<EngUInt32*>(tga->GetData()); }

bool TgaOk(const char* fn, EngTga* tga)
{
  if (!tga || !tga->GetData() || tga->GetBits() != 32 || tga->GetWidth() <= 0 || tga->GetHeight() <= 0)
  {
    DebugError(fn, "Bad Tga Data");
    return false;
  }
  return true;
}

// The table set whose regions parts 0..2 paint from: the one being painted, else the current one.
_TableSet* TableSetForParts()
{
  if (g_tableSetBeingPainted)
    return g_tableSetBeingPainted;
  _TableSet* set = nullptr;
  return TablesGetCurrentSet(&set) ? set : nullptr;
}

// The first row and the height of a table part in a texture H rows high: the top 3H/4 rows, then the
// two side strips of H/8.
void PartRows(int part, int H, int* first, int* height)
{
  *first = part == CUSTOM_TEX_TABLE_TOP ? 0 : part == CUSTOM_TEX_TABLE_SIDES_1 ? 3 * H / 4 : 7 * H / 8;
  *height = part == CUSTOM_TEX_TABLE_TOP ? 3 * H / 4 : H / 8;
}

_TableRegion* RegionOfPart(int part)
{
  _TableSet* set = TableSetForParts();
  if (!set)
    return nullptr;
  return part == CUSTOM_TEX_TABLE_TOP ? &set->Design.Top : &set->Design.Sides;
}
}  // namespace

void TableSetBatSetBeingPainted(_BatSet* set) { g_batSetBeingPainted = set; }

// =====================================================================================================
// 1. Pixels, sizes and file names
// =====================================================================================================
EngUInt32 TablePackColour(int red, int green, int blue, int alpha)
{
  return (EngUInt32(alpha & 0xFF) << 24) | (EngUInt32(red & 0xFF) << 16) | (EngUInt32(green & 0xFF) << 8) |
         EngUInt32(blue & 0xFF);
}

void TableUnpackColour(EngUInt32 pixel, int* red, int* green, int* blue, int* alpha)
{
  if (alpha)
    *alpha = int(pixel >> 24);
  if (red)
    *red = int((pixel >> 16) & 0xFF);
  if (green)
    *green = int((pixel >> 8) & 0xFF);
  if (blue)
    *blue = int(pixel & 0xFF);
}

void TableGetTextureSize(int quality, int* width, int* height)
{
  static const int sizes[3][2] = {{256, 256}, {512, 1024}, {1024, 2048}};
  if (quality < 0 || quality > 2)
  {
    DebugError(ENG_FN, "Bad resolution");
    quality = 0;
  }
  *width = sizes[quality][0];
  *height = sizes[quality][1];
}

void TablesSetTextureBuilt(_TableSet* set, EngUInt8 value)
{
  if (!set)
    return;
  // A texture built now is painted at the current level (see TextureLevel).
  const EngUInt8 level = value ? EngUInt8(Design().TableTexturesQuality() + 1) : 0;
  if (Design().BlocksModeWithoutInterface())
  {
    set->TextureBuiltBlocks = value;
    set->TextureLevelBlocks = level;
  }
  else
  {
    set->TextureBuilt = value;
    set->TextureLevel = level;
  }
}

const char* TablesGetTgaFilename()
{
  g_tgaFileName[0] = 0;
  const char* name = Design().GetPlayerFileName();
  PlayerOptions* o = DesignGetOptions(0);
  if (!name[0] || !o)
  {
    DebugError(ENG_FN, "User is not loaded.");
    return g_tgaFileName;
  }
  snprintf(g_tgaFileName, sizeof g_tgaFileName, "%s/%s_Table_%02d_%s.tga", GetTexOutPath(1), name,
           o->TablesOptions.CurrentSet + 1, Design().BlocksModeWithoutInterface() ? "s" : "n");
  return g_tgaFileName;
}

std::string TablesGetPartImageFileName(CustomTexPart part, bool isLogo)
{
  const char* name = Design().GetPlayerFileName();
  PlayerOptions* o = DesignGetOptions(0);
  if (!name[0] || !o)
    return "";
  const int set = part <= CUSTOM_TEX_TABLE_SIDES_2 ? o->TablesOptions.CurrentSet : o->BatsOptions.CurrentSet;
  char path[DESIGN_PATH_SIZE];
  snprintf(path, sizeof path, "%s/%s_TP_%d_%d_%d.tga", GetTexOutPath(1), name, int(part), set, isLogo ? 1 : 0);
  return path;
}

namespace
{
// The cache's note of the picture it was made from: path, size and time, one line.
std::string CacheSourceNote(const char* picture)
{
  std::error_code error;
  const std::filesystem::path native = EngFileNativePath(picture);
  const auto size = std::filesystem::file_size(native, error);
  if (error)
    return "";
  const auto time = std::filesystem::last_write_time(native, error);
  if (error)
    return "";
  return std::string(picture) + "\n" + std::to_string(size) + " " +
         std::to_string((long long)time.time_since_epoch().count()) + "\n";
}

std::string CacheNoteFile(const std::string& cache) { return cache + ".src"; }

void DeleteCache(const std::string& cache)
{
  EngFileDeleteIfExists(cache.c_str(), 0);
  EngFileDeleteIfExists(CacheNoteFile(cache).c_str(), 0);
}
}  // namespace

void TablesDeletePartImageFile(CustomTexPart part, bool isLogo)
{
  if (part == CUSTOM_TEX_TABLE_SIDES_1 || part == CUSTOM_TEX_TABLE_SIDES_2)
  {
    DeleteCache(TablesGetPartImageFileName(CUSTOM_TEX_TABLE_SIDES_1, isLogo));
    DeleteCache(TablesGetPartImageFileName(CUSTOM_TEX_TABLE_SIDES_2, isLogo));
    return;
  }
  DeleteCache(TablesGetPartImageFileName(part, isLogo));
}

// =====================================================================================================
// 2. Picture loading and its cache
// =====================================================================================================
bool TableLoadTextureWithAlpha(CustomTexPart part, bool isLogo, int transPart, const char* path, int maxWidth,
                               int maxHeight, EngTexture* texture)
{
  if (!texture)
    return false;
  if (!Design().GetPlayerFileName()[0] || !DesignGetOptions(0))
  {
    DebugError(ENG_FN, "Users not loaded.");
    return false;
  }
  if (!path || !path[0] || !EngFileExists(path, 0))
    return false;
  // Opaque without a transparent part; with one, the alpha a TGA file carries, or for other files the
  // brightness when black parts are to vanish. Brightness as alpha would hide the dark parts as well
  // when the white parts are to vanish, leaving nothing of the picture: such pictures load opaque,
  // and the white-clear blend alone clears their light parts.
  const bool isTga = EngTexture_GetFileTypeFromExtension(path, 2) == 2;
  const char alpha = transPart == 1 || (transPart == 2 && isTga) ? 1 : 0;
  const char alphaType = isTga ? 2 : 3;

  // The cache is used only when its note names this very picture as it is now: a hand-edited design
  // or a replaced file never shows a stale picture.
  const std::string cache = TablesGetPartImageFileName(part, isLogo);
  const std::string note = CacheSourceNote(path);
  if (!cache.empty() && EngFileExists(cache.c_str(), 0))
  {
    void* stored = nullptr;
    unsigned size = 0;
    const std::string noteFile = CacheNoteFile(cache);
    if (EngFileExists(noteFile.c_str(), 0))
      stored = EngFileReadFileContentsToMemory(noteFile.c_str(), 1, 0, &size);
    const bool current = stored && !note.empty() && note == std::string(static_cast<char*>(stored), size);
    EngFree(stored, 0, ENG_FN);
    if (current && texture->LoadFromFileUsingExt(cache.c_str(), alpha, 2, 2, 0))
      return true;
  }
  if (!texture->LoadFromFileUsingExt(path, alpha, alphaType, 2, 0))
    return false;
  const int w = texture->GetWidth(), h = texture->GetHeight();
  if (!cache.empty() && w > maxWidth && h > maxHeight)
  {
    EngTga copy;
    const bool saved = copy.CreateWithColour(maxWidth, maxHeight, 32, 0, 0, 0, 1) &&
                       copy.FillFromTexture(0, 0, -1, -1, texture, 0, 0, maxWidth, maxHeight, 0, 0, 2, 1.0f) &&
                       copy.SaveToFile(cache.c_str()) &&
                       EngFileSaveAtomically(CacheNoteFile(cache).c_str(), note.data(), unsigned(note.size()));
    if (!saved)
      DeleteCache(cache);
  }
  return true;
}

// =====================================================================================================
// 3. Gradients
// =====================================================================================================
namespace
{
struct _GradientSource
{
  int type;
  const float* c1;
  const float* c2;
  float strength;
};

bool GradientOfPart(int part, _GradientSource* out)
{
  if (part >= CUSTOM_TEX_TABLE_TOP && part <= CUSTOM_TEX_TABLE_SIDES_2)
  {
    _TableRegion* r = RegionOfPart(part);
    if (!r)
      return false;
    *out = {r->GradType, r->GradCol1, r->GradCol2, r->GradStrength};
    return true;
  }
  if (part >= CUSTOM_TEX_BAT_FACE && part <= CUSTOM_TEX_BAT_BASE)
  {
    if (!g_batSetBeingPainted)
      return false;
    const _BatPart& b = g_batSetBeingPainted->Parts[part - CUSTOM_TEX_BAT_FACE];
    *out = {b.GradType, b.GradCol1, b.GradCol2, b.GradStrength};
    return true;
  }
  DebugError(ENG_FN, "Unexpected tex_part: %d", part);
  return false;
}

// Weight k1 of colour 1 (k2 = 255 - k1) of a pixel at (dx, dy) of a w x h rectangle. A rectangle one
// pixel wide or high has no extent to spread over: its divisor is held at 1.
int GradientWeight1(int type, int dx, int dy, int w, int h)
{
  const float wd = float(std::max(1, w - 1)), hd = float(std::max(1, h - 1));
  const float hw = float(w) / 2.0f, hh = float(h) / 2.0f;
  auto bothEnds = [](float d, float half, float extent) {
    // colour 1 at both ends, colour 2 in the middle
    if (d < half)
      return 255.0f - float(int(d * 511.0f / extent));
    return float(int((d - half) * 511.0f / extent));
  };
  switch (type)
  {
  case 1:
    return 255;
  case 2:
    return int((hd - float(dy)) * 255.0f / hd);
  case 3:
    return int((wd - float(dx)) * 255.0f / wd);
  case 4:
    return int(bothEnds(float(dy), hh, hd));
  case 5:
    return int(bothEnds(float(dx), hw, wd));
  case 6:
    return (int(bothEnds(float(dy), hh, hd)) + int(bothEnds(float(dx), hw, wd))) / 2;
  case 7:
    return int(((wd - float(dx)) + float(dy)) * 255.0f / (wd + hd));
  case 8:
    return int((float(dx) + float(dy)) * 255.0f / (wd + hd));
  case 9:
    return int((float(dx) + (hd - float(dy))) * 255.0f / (wd + hd));
  case 10:
    return int(((wd - float(dx)) + (hd - float(dy))) * 255.0f / (wd + hd));
  }
  return -1;
}
}  // namespace

bool TableApplyGradient(CustomTexPart part, EngTga* tga, int x0, int y0, int w, int h)
{
  if (!TgaOk(ENG_FN, tga))
    return false;
  if (w <= 0 || h <= 0 || x0 < 0 || y0 < 0 || w > tga->GetWidth() - x0 || h > tga->GetHeight() - y0)
  {
    DebugError(ENG_FN, "Bad Dimensions");
    return false;
  }
  _GradientSource g;
  if (!GradientOfPart(part, &g))
    return false;
  // Below 1 the gradient is off; above 10 no shape is defined and the pixels stay as they are.
  if (g.type < 1 || g.type > 10)
    return true;
  const float s = g.strength;
  EngUInt32* pixels = Pixels(tga);
  const int width = tga->GetWidth();
  for (int dy = 0; dy < h; ++dy)
  {
    EngUInt32* row = pixels + size_t(y0 + dy) * width + x0;
    for (int dx = 0; dx < w; ++dx)
    {
      const int k1 = std::clamp(GradientWeight1(g.type, dx, dy, w, h), 0, 255);
      const int k2 = 255 - k1;
      int channel[4];
      TableUnpackColour(row[dx], &channel[0], &channel[1], &channel[2], &channel[3]);
      for (int c = 0; c < 3; ++c)
      {
        // The gradient value scales the pixel: 50 leaves it as it is at full strength (0.02 = 1/50).
        const int gv = int(g.c2[c] * float(k2) + g.c1[c] * float(k1)) & 0xFF;
        const float p = float(channel[c]);
        channel[c] = int(std::min(255.0f, float(gv) * p * s * 0.02f + p * (1.0f - s)));
      }
      row[dx] = TablePackColour(channel[0], channel[1], channel[2], channel[3]);
    }
  }
  return true;
}

// =====================================================================================================
// 4. Lines
// =====================================================================================================
namespace
{
// Set-up values of one painting of lines (the per-pixel worker reads them).
struct _LinesSetup
{
  int line[3];        // red, green, blue bytes
  float t;            // opacity
  int W, P;           // part size
  int bx, by;         // band widths
  int b;              // inner blur 0..2
  int sb;             // blur to the sides 0..2
  float avg[3];       // the set's average colour x 255
  int right, bottom;
  int centre;         // 0 none, 1..3
  int c0, c1;         // centre band columns
  bool blocks;
  int d0, d1;         // blocks row band
};

// Paints one pixel (x, y inside the part) when it is a line texel.
void LinesPixel(const _LinesSetup& s, int x, int y, EngUInt32* pixel)
{
  const bool inner = s.bx < x && x < s.right && s.by < y && y < s.bottom;
  const bool inCentre = s.centre > 0 && s.c0 <= x && x <= s.c1;
  const bool inRows = s.centre > 0 && s.blocks && s.d0 <= y && y <= s.d1;
  if (inner && !inCentre && !inRows)
    return;
  int p[4];
  TableUnpackColour(*pixel, &p[0], &p[1], &p[2], &p[3]);
  float full[3];
  for (int c = 0; c < 3; ++c)
    full[c] = float(s.line[c]) * s.t + float(p[c]) * (1.0f - s.t);
  float out[3];
  float F = 1.0f;
  bool partial = false;
  if (s.sb > 0 && (x < s.sb || x >= s.W - s.sb || y < s.sb || y >= s.P - s.sb))
  {
    const bool outermost = x == 0 || x == s.W - 1 || y == 0 || y == s.P - 1;
    F = s.sb == 1 ? 0.5f : (outermost ? 0.333f : 0.666f);
    for (int c = 0; c < 3; ++c)
      out[c] = s.avg[c] * (1.0f - F) + full[c] * F;
  }
  else
  {
    if (s.b == 2)
    {
      const bool deep = x < s.bx - 1 || x > s.right + 1 || y < s.by - 1 || y > s.bottom + 1 ||
                        (s.centre > 0 && s.c0 + 1 < x && x < s.c1 - 1) ||
                        (s.centre > 0 && s.blocks && s.d0 + 1 < y && y < s.d1 - 1);
      if (!deep)
      {
        partial = true;
        const bool nextToEdge = x == s.bx - 1 || x == s.right + 1 || y == s.by - 1 || y == s.bottom + 1 ||
                                (s.centre > 0 && (x == s.c0 + 1 || x == s.c1 - 1));
        F = nextToEdge ? 0.66f : 0.33f;
      }
    }
    else if (s.b == 1)
    {
      const bool onColumn = x == s.bx || x == s.right || (s.centre > 0 && (x == s.c0 || x == s.c1));
      const bool onBlocksRow = s.centre > 0 && s.blocks && (y == s.d0 || y == s.d1);
      const bool onRow = y == s.by || y == s.bottom;
      if (onColumn || onRow || onBlocksRow)
      {
        const bool columnOutside = (onColumn || onBlocksRow) && (y < s.by || y > s.bottom);
        const bool rowOutside = onRow && (x < s.bx || x > s.right || (s.centre > 0 && s.c0 < x && x < s.c1) ||
                                          (s.centre > 0 && s.blocks && s.d0 < y && y < s.d1));
        if (!columnOutside && !rowOutside)
        {
          partial = true;
          F = 0.5f;
        }
      }
    }
    for (int c = 0; c < 3; ++c)
      out[c] = partial ? float(p[c]) + float(s.line[c] - p[c]) * F * s.t : full[c];
  }
  int result[3];
  for (int c = 0; c < 3; ++c)
    result[c] = int(std::clamp(out[c], 0.0f, 255.0f));
  const int a = int(std::min(255.0f, s.t * F * 255.0f + float(p[3])));
  *pixel = TablePackColour(result[0], result[1], result[2], a);
}
}  // namespace

bool TableApplyLines(CustomTexPart part, EngTga* tga, bool blocksMode)
{
  if (part < CUSTOM_TEX_TABLE_TOP || part > CUSTOM_TEX_TABLE_SIDES_2)
    return false;
  if (!TgaOk(ENG_FN, tga))
    return false;
  _TableSet* set = TableSetForParts();
  _TableRegion* r = RegionOfPart(part);
  if (!set || !r)
    return false;
  if (!r->LinesOn)
    return true;
  const int W = tga->GetWidth(), H = tga->GetHeight();
  int T, P;
  PartRows(part, H, &T, &P);
  _LinesSetup s = {};
  for (int c = 0; c < 3; ++c)
    s.line[c] = std::clamp(int(r->LinesCol[c] * 255.0f), 0, 255);
  s.t = r->LinesTrans;
  s.W = W;
  s.P = P;
  if (part == CUSTOM_TEX_TABLE_TOP)
  {
    if (W <= 0 || P <= 0)
    {
      DebugError(ENG_FN, "Table dimensions not set");
      return false;
    }
    s.bx = int(r->LinesThickness * float(W) / TABLE_HALF_WIDTH_M);
    s.by = int(r->LinesThickness * float(P) / TABLE_HALF_LENGTH_M);
  }
  else
  {
    if (W < 1 || P < 1)
    {
      DebugError(ENG_FN, "Invalid width ored height");
      return false;
    }
    s.bx = int(r->LinesThickness * float(W) * 0.5f);
    s.by = int(r->LinesThickness * float(W) * 4.0f);
  }
  s.b = r->LinesInnerBlur;
  s.bx += s.b;
  s.by += s.b;
  s.sb = part == CUSTOM_TEX_TABLE_TOP ? r->LinesSidesBlur : 0;
  s.avg[0] = set->AverageRed * 255.0f;
  s.avg[1] = set->AverageGreen * 255.0f;
  s.avg[2] = set->AverageBlue * 255.0f;
  s.right = W - s.bx - 1;
  s.bottom = P - s.by - 1;
  s.centre = r->LinesCentre;
  s.blocks = blocksMode;
  if (s.centre > 0)
  {
    const int half = W / 2;
    const int cw = s.centre == 1 ? s.bx / 3 : s.centre == 2 ? s.bx / 2 : 2 * s.bx / 3;
    s.c0 = half - cw;
    s.c1 = half + cw;
    const int ch = s.centre == 1 ? s.by / 3 : s.centre == 2 ? s.by / 2 : 2 * s.by / 3;
    s.d0 = P / 2 - ch;
    s.d1 = P / 2 + ch;
  }
  EngUInt32* pixels = Pixels(tga);
  for (int y = 0; y < P; ++y)
  {
    EngUInt32* row = pixels + size_t(T + y) * W;
    const bool innerRow = s.by < y && y < s.bottom && !(s.centre > 0 && s.blocks && s.d0 <= y && y <= s.d1);
    if (!innerRow)
    {
      for (int x = 0; x < W; ++x)
        LinesPixel(s, x, y, &row[x]);
      continue;
    }
    // Inside the edge bands only the side bands and the centre band can be line texels: the columns
    // between are skipped rather than tested one by one (most of a large texture).
    for (int x = 0; x <= std::min(s.bx, W - 1); ++x)
      LinesPixel(s, x, y, &row[x]);
    for (int x = std::max(s.right, s.bx + 1); x < W; ++x)
      LinesPixel(s, x, y, &row[x]);
    if (s.centre > 0)
      for (int x = std::max(s.c0, s.bx + 1); x <= std::min(s.c1, s.right - 1); ++x)
        LinesPixel(s, x, y, &row[x]);
  }
  return true;
}

// =====================================================================================================
// 5. The table texture
// =====================================================================================================
namespace
{
// Tiles of each tiling choice ("One" .. "Sixty Four").
const int g_tiles[15] = {1, 2, 2, 2, 3, 4, 4, 5, 6, 7, 8, 12, 16, 32, 64};
int Tiles(int index) { return index >= 0 && index < 15 ? g_tiles[index] : 1; }

// EngTga alpha rule of a transparent-part choice: the picture as it is, dark parts clear, light parts clear.
const _EngTgaAlphaType g_transPartAlpha[3] = {2, 10, 11};

// The picture (or logo) of a region: its path by type; empty when there is none.
std::string PicturePath(EngUInt8 type, const char* file, const char* listName, bool logoList)
{
  if (type == 1)
    return file;
  if (type == 2)
    return TablesGetDesignTextureFile(logoList, listName);
  return "";
}

// Loads a region's picture or logo; on failure the name is emptied in the design (with a log line when
// there was one).
bool LoadPicture(CustomTexPart part, bool isLogo, EngUInt8 type, char* file, char* listName, EngUInt8 transPart,
                 int maxW, int maxH, EngTexture* texture)
{
  if (type != 1 && type != 2)
    return false;
  const std::string path = PicturePath(type, file, listName, isLogo);
  if (TableLoadTextureWithAlpha(part, isLogo, transPart, path.c_str(), maxW, maxH, texture))
    return true;
  char* name = type == 1 ? file : listName;
  if (name[0])
    DebugError(ENG_FN, "Could not load %s <%s>; it is left out of the design", isLogo ? "logo" : "picture", name);
  name[0] = 0;
  return false;
}

void PaintPart(_TableSet* set, CustomTexPart part, EngTga* tga)
{
  _TableRegion& r = part == CUSTOM_TEX_TABLE_TOP ? set->Design.Top : set->Design.Sides;
  const int W = tga->GetWidth(), H = tga->GetHeight();
  int T, P;
  PartRows(part, H, &T, &P);

  EngTexture picture;
  if (LoadPicture(part, false, r.ImageType, r.ImageFile, r.ImageTexture, r.ImageTransPart, W, H, &picture))
  {
    const int nx = Tiles(r.ImageTileH), ny = Tiles(r.ImageTileV);
    const int tileW = std::max(1, EngMathRoundFloatToInt(float(W) / float(nx)));
    const int tileH = std::max(1, EngMathRoundFloatToInt(float(P) / float(ny)));
    const _EngTgaAlphaType alphaType = g_transPartAlpha[std::min<int>(r.ImageTransPart, 2)];
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i)
      {
        const int x = EngMathRoundFloatToInt(float(i * W) / float(nx));
        const int y = EngMathRoundFloatToInt(float(j * P) / float(ny));
        // Rounding may push the last tile past the part by a pixel; it is cut at the part's edge.
        const int w = std::min(tileW, W - x), h = std::min(tileH, P - y);
        if (w <= 0 || h <= 0)
          continue;
        const int tH = r.ImageTileH, tV = r.ImageTileV;
        const bool mirror = ((tH == 2 || tH == 3 || tH == 6) && i == 0) || (tH == 6 && i == 2) || (tV == 3 && j == 0);
        const bool flip = ((tV == 2 || tV == 3 || tV == 6) && j == 0) || (tV == 6 && j == 2) || (tH == 3 && i == 0);
        tga->FillFromTexture(0, 0, -1, -1, &picture, x, T + y, w, h, mirror, flip, alphaType, r.ImageTrans);
      }
  }

  TableApplyGradient(part, tga, 0, T, W, P);

  EngTexture logo;
  if (LoadPicture(part, true, r.LogoType, r.LogoFile, r.LogoTexture, r.LogoTransPart, W, H, &logo))
  {
    float width = r.LogoDim[2] * float(W);
    if (part == CUSTOM_TEX_TABLE_SIDES_1)
      width *= TABLE_HALF_WIDTH_M / TABLE_HALF_LENGTH_M;
    int lw = EngMathRoundFloatToInt(width);
    int lh = EngMathRoundFloatToInt(float(P) * r.LogoDim[3]);
    int x = EngMathRoundFloatToInt(float(W - lw) * r.LogoDim[0]);
    int y = EngMathRoundFloatToInt(float(P - lh) * r.LogoDim[1]);
    if (part == CUSTOM_TEX_TABLE_TOP)
      y = P - y - lh;
    x = std::clamp(x, 0, W - 1);
    y = std::clamp(y, 0, P - 1);
    lw = std::clamp(lw, 1, W - x);
    lh = std::clamp(lh, 1, P - y);
    const _EngTgaAlphaType alphaType = g_transPartAlpha[std::min<int>(r.LogoTransPart, 2)];
    tga->FillFromTexture(0, 0, -1, -1, &logo, x, T + y, lw, lh, 0, 0, alphaType, r.LogoTrans);
    // The top shows the logo once more, turned half a turn at the point-mirrored place, so each half
    // of the table shows it towards its player.
    if (part == CUSTOM_TEX_TABLE_TOP)
      tga->FillFromTexture(0, 0, -1, -1, &logo, W - x - lw, P - y - lh, lw, lh, 1, 1, alphaType, r.LogoTrans);
  }
}

// A plain texture when the design could not be painted: the base colours and the lines at 256 x 256.
bool PaintPlain(_TableSet* set, EngTga* tga)
{
  tga->Destroy();
  const _TableRegion& top = set->Design.Top;
  const _TableRegion& sides = set->Design.Sides;
  if (!tga->CreateWithColour(256, 256, 32, top.MainCol[0], top.MainCol[1], top.MainCol[2], 1.0f) ||
      !tga->SetDataPartColour(0, 192, 256, 64, sides.MainCol[0], sides.MainCol[1], sides.MainCol[2], 1.0f))
    return false;
  TableApplyLines(CUSTOM_TEX_TABLE_TOP, tga, false);
  return true;
}
}  // namespace

bool TablePaintTableTexture(_TableSet* set, int quality, bool blocksMode, EngTga* tga)
{
  if (!set || !tga)
    return false;
  int W, H;
  TableGetTextureSize(quality, &W, &H);
  const _TableDesign& d = set->Design;
  const float topAlpha = d.BlendType ? d.Top.MainTrans : 1.0f;
  const float sidesAlpha = d.BlendType ? d.Sides.MainTrans : 1.0f;
  tga->Destroy();
  g_tableSetBeingPainted = set;
  if (!tga->CreateWithColour(W, H, 32, d.Top.MainCol[0], d.Top.MainCol[1], d.Top.MainCol[2], topAlpha))
  {
    DebugError(ENG_FN, "Could not create TGA data");
    const bool plain = PaintPlain(set, tga);
    g_tableSetBeingPainted = nullptr;
    return plain;
  }
  tga->SetDataPartColour(0, 3 * H / 4, W, H - 3 * H / 4, d.Sides.MainCol[0], d.Sides.MainCol[1], d.Sides.MainCol[2],
                         sidesAlpha);
  const bool builtLists = TablesSetupDesignTexturesIfNeeded();
  for (CustomTexPart part : {CUSTOM_TEX_TABLE_TOP, CUSTOM_TEX_TABLE_SIDES_1, CUSTOM_TEX_TABLE_SIDES_2})
    PaintPart(set, part, tga);
  if (builtLists)
    TablesFreeDesignTextures();
  TableApplyLines(CUSTOM_TEX_TABLE_SIDES_1, tga, false);
  TableApplyLines(CUSTOM_TEX_TABLE_SIDES_2, tga, false);

  // The average colour of one texel row inside the top, before the top's lines are painted.
  const EngUInt32* row = Pixels(tga) + size_t(H / 8 - 1) * W;
  int sum[3] = {0, 0, 0};
  for (int x = 0; x < W; ++x)
  {
    int c[3];
    TableUnpackColour(row[x], &c[0], &c[1], &c[2], nullptr);
    for (int k = 0; k < 3; ++k)
      sum[k] += c[k];
  }
  set->AverageRed = float(sum[0] / W) / 255.0f;
  set->AverageGreen = float(sum[1] / W) / 255.0f;
  set->AverageBlue = float(sum[2] / W) / 255.0f;

  TableApplyLines(CUSTOM_TEX_TABLE_TOP, tga, blocksMode);
  g_tableSetBeingPainted = nullptr;
  return true;
}

bool TableCreateTableTexture()
{
  _TableSet* set = nullptr;
  if (!DesignGetOptions(0) || !TablesGetCurrentSet(&set))
    return false;
  const std::string file = TablesGetTgaFilename();
  if (file.empty())
    return false;
  const bool blocks = Design().BlocksModeWithoutInterface();
  EngTga tga;
  if (!TablePaintTableTexture(set, Design().TableTexturesQuality(), blocks, &tga))
  {
    // Without a texture the table would not be drawn at all: a plain one keeps the match playable.
    DebugError(ENG_FN, "Could not paint the table design; painting a plain table instead");
    g_tableSetBeingPainted = set;
    const bool plain = PaintPlain(set, &tga);
    g_tableSetBeingPainted = nullptr;
    if (!plain)
      return false;
  }
  if (!tga.SaveToFile(file.c_str()))
    return false;
  TablesSetTextureBuilt(set, 1);
  return true;
}
