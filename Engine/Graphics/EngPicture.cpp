// EngPicture.cpp - layered pictures: reading .ttx files, ticking their sets and drawing them.
//
//   1. Records and small helpers
//   2. Loading a .ttx file
//   3. Graphics
//   4. Tick
//   5. Drawing
//
// Stage keys of a .ttx file, in the order they are read (required ones raise the JSON library's
// exception when missing or of the wrong type):
//   "TexNum" number, required, rounded half away from zero; outside -1 .. textures - 1 it becomes -1
//   "Locks" up to 5 numbers (sets only): lock bytes position, rotation, timing and alpha, coordinates
//   "Main Area" [x, y, w, h], default [0, 0, 1, 1]      "Trans Type" 0..4 (others: 0, logged)
//   "Trans Speeds" [speed, multiplier]                 "Trans End Area", "Trans Random Area" [x, y, w, h]
//   "RotFlags" [on, mode]                              "RotValues" [start, end, speed, multiplier] degrees
//   "Show" number (0: hidden, its texture not loaded)  "Alpha Level" number, required
//   "Alpha Blend Type" number (table below)            "Alpha Times" [in, out, hold, hidden] (sets only)
//   "Alpha Throb On", "Alpha Throb Min Level", "Alpha Throb Speed", "Alpha Throb Mult" numbers, required
//   "TC Default" number   "TC TC" [l, t, r, b]   "TC Tile" [x, y]   "TC Move" number   "TC Speed" [x, y]
#include "EngPicture.h"

#include "EngBlend.h"
#include "EngCharset.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngFile.h"
#include "EngJson.h"
#include "EngMain.h"
#include "EngMath.h"
#include "EngMemory.h"
#include "EngRandom.h"
#include "EngWindow.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

// ================================================================================================
// 1. Records and small helpers
// ================================================================================================
namespace
{
// One callback serves all EngPicture objects. CreateGraphics reads it for each texture it is about
// to load, so it must be set before that call. While it is null, file names are joined from the
// texture's folder or the picture's path.
EngPictureFilenameCallback g_filenameCallback = nullptr;

// Alpha blend types 1..19 as (source, destination); 20 is refused and 21 and above are one pair.
struct BlendPair
{
  const int* source;
  const int* destination;
};
// Indexed directly by the stage's blend type: 1 to 10 have source alpha as the source, 11 to 19
// inverse destination alpha. Entry 0 holds null pointers and must not be dereferenced, which is
// why DrawSet tests for a type above 0 first. The entries are addresses, so the factor values are
// read at draw time.
const BlendPair kBlendTypes[20] = {
  {nullptr, nullptr},
  {&EngBlendSrcAlpha, &EngBlendInvSrcAlpha},     {&EngBlendSrcAlpha, &EngBlendSrcAlpha},
  {&EngBlendSrcAlpha, &EngBlendOne},             {&EngBlendSrcAlpha, &EngBlendSrcColour},
  {&EngBlendSrcAlpha, &EngBlendInvSrcColour},    {&EngBlendSrcAlpha, &EngBlendDestColour},
  {&EngBlendSrcAlpha, &EngBlendInvDestColour},   {&EngBlendSrcAlpha, &EngBlendDestAlpha},
  {&EngBlendSrcAlpha, &EngBlendInvDestAlpha},    {&EngBlendSrcAlpha, &EngBlendSrcAlphaSat},
  {&EngBlendInvDestAlpha, &EngBlendInvSrcAlpha}, {&EngBlendInvDestAlpha, &EngBlendSrcAlpha},
  {&EngBlendInvDestAlpha, &EngBlendOne},         {&EngBlendInvDestAlpha, &EngBlendSrcColour},
  {&EngBlendInvDestAlpha, &EngBlendInvSrcColour}, {&EngBlendInvDestAlpha, &EngBlendDestColour},
  {&EngBlendInvDestAlpha, &EngBlendInvDestColour}, {&EngBlendInvDestAlpha, &EngBlendDestAlpha},
  {&EngBlendInvDestAlpha, &EngBlendInvDestAlpha},
};

// The eased progress: 0 and 1 at the ends, slow near both.
float Eased(float p)
{
  // Two quarter sine waves meet at 0.5. For example 0.25 gives 0.5 - 0.5 * sin(45 degrees), about
  // 0.146, and 0.75 gives about 0.854, so the middle of the range passes fastest.
  if (p < 0.5f)
    return 0.5f - 0.5f * sinf((1.0f - 2.0f * p) * ENG_MATH_HALF_PI);
  return 0.5f + 0.5f * sinf((2.0f * p - 1.0f) * ENG_MATH_HALF_PI);
}

// A required number kept in a byte or an int: truncated (a value outside int gives 0).
int RequiredInt(const json::Object& object, const char* key)
{
  // Truncates toward zero, so 2.9 gives 2 and -2.9 gives -2. The range is tested on the double
  // because converting an out-of-range or non-finite double to int is undefined.
  const double d = std::trunc(object.at(key).get<double>());
  return (std::isfinite(d) && d >= double(INT_MIN) && d <= double(INT_MAX)) ? int(d) : 0;
}

float RequiredFloat(const json::Object& object, const char* key)
{
  // The limit lies just under the largest float, so the narrowing cannot overflow: 1.0e39 gives 0
  // rather than an undefined conversion.
  const double d = object.at(key).get<double>();
  return std::isfinite(d) && std::fabs(d) <= 3.0e38 ? float(d) : 0.0f;
}

// A required string in the engine's narrow text, cut to size - 1 characters.
void RequiredString(const json::Object& object, const char* key, char* out, unsigned size)
{
  // The conversion comes before the cut. The engine's text has one byte per character, so cutting
  // it to size cannot split a multi-byte UTF-8 sequence.
  EngSafeStrcpy(out, EngCharsetUtf8ToCp1252(object.at(key).get_ref<const std::string&>()).c_str(), size);
}

// The result refers into the JSON object and holds no copy, so the object must outlive the loop
// over it. A missing key or a value that is not an array throws, and LoadFromFile catches that.
const json::Object::array_t& RequiredArray(const json::Object& object, const char* key)
{
  return object.at(key).get_ref<const json::Object::array_t&>();
}

void OptionalChar(const json::Object& object, const char* key, char* out) { EngJsonGetCharFromObject(object, key, out); }

// Reads one stage's keys (withTimes: the set-only "Locks" and "Alpha Times" too).
void ReadStage(const json::Object& o, _EngPictureStage* s, int textureCount, bool withTimes)
{
  // The index is checked against the number of textures already read, so the "Textures" array has
  // to be loaded before any stage. With 3 textures, 2.4 becomes 2, while 2.6 rounds to 3 and so
  // becomes -1. A stage with -1 still ticks but is not drawn.
  const double texture = std::round(o.at("TexNum").get<double>());
  s->texture = (std::isfinite(texture) && texture >= -1.0 && texture < double(textureCount)) ? int(texture) : -1;
  if (withTimes)
    EngJsonReadNumbersFromObject(o, "Locks", &s->lockPos, &s->lockRot, &s->lockTime, &s->lockTex, nullptr);
  s->pos.mainArea = {0, 0, 1, 1};
  EngJsonGetDimensionFromObject(o, "Main Area", &s->pos.mainArea);
  OptionalChar(o, "Trans Type", &s->pos.transType);
  // TickSet and GetSetDrawAlpha compare this value with the still type and treat anything greater
  // as moving, so an unknown type must not get past this point.
  if (s->pos.transType < ENG_PICTURE_TRANS_STILL || s->pos.transType > ENG_PICTURE_TRANS_THROB)
  {
    DebugError(ENG_FN, "Invalid trans type %d.", int(s->pos.transType));
    s->pos.transType = ENG_PICTURE_TRANS_STILL;
  }
  EngJsonReadNumbersFromObject(o, "Trans Speeds", &s->pos.transSpeed, &s->pos.transSpeedMult, nullptr, nullptr);
  EngJsonGetDimensionFromObject(o, "Trans End Area", &s->pos.transEndArea);
  if (EngJsonDoesElementExistInObject(o, "Trans Random Area", 0))
    EngJsonGetDimensionFromObject(o, "Trans Random Area", &s->pos.transRandomArea);
  EngJsonReadNumbersFromObject(o, "RotFlags", &s->pos.rotOn, &s->pos.rotMode, nullptr, nullptr, nullptr);
  EngJsonReadNumbersFromObject(o, "RotValues", &s->pos.rotStart, &s->pos.rotEnd, &s->pos.rotSpeed,
                               &s->pos.rotSpeedMult);
  OptionalChar(o, "Show", &s->alpha.show);
  s->alpha.level = RequiredFloat(o, "Alpha Level");
  // Read into a plain char and then made unsigned, because DrawSet compares it as 0 to 255. A char
  // of -1 becomes 255 and so falls in the range of 21 and above.
  char blend = 0;
  if (EngJsonGetCharFromObject(o, "Alpha Blend Type", &blend))
    s->alpha.blendType = static_cast<unsigned char>(blend);
  if (withTimes)
    EngJsonReadNumbersFromObject(o, "Alpha Times", &s->alpha.fadeIn, &s->alpha.fadeOut, &s->alpha.hold,
                                 &s->alpha.hidden);
  s->alpha.throbOn = char(RequiredInt(o, "Alpha Throb On"));
  s->alpha.throbMin = RequiredFloat(o, "Alpha Throb Min Level");
  s->alpha.throbSpeed = RequiredFloat(o, "Alpha Throb Speed");
  s->alpha.throbMult = RequiredFloat(o, "Alpha Throb Mult");
  OptionalChar(o, "TC Default", &s->tcDefault);
  EngJsonReadNumbersFromObject(o, "TC TC", &s->tc[0], &s->tc[1], &s->tc[2], &s->tc[3]);
  EngJsonGetVector2dFromObject(o, "TC Tile", &s->tile);
  OptionalChar(o, "TC Move", &s->tcMove);
  EngJsonGetVector2dFromObject(o, "TC Speed", &s->tcSpeed);
}
}  // namespace

void EngPictureSetFilenameCallback(EngPictureFilenameCallback callback) { g_filenameCallback = callback; }

EngPicture::EngPicture() = default;

EngPicture::~EngPicture() { Destroy(); }

// Appends an entry, and its position in the list is the number that "TexNum" refers to. Entries
// therefore have to stay in file order, and none may be dropped, even one whose name was refused.
_EngPictureTexture* EngPicture::AllocTexture()
{
  textures.emplace_back();
  _EngPictureTexture& t = textures.back();
  t.folder[0] = 0;
  t.filename[0] = 0;
  return &t;
}

// The new set starts at stage 0 with its clock at the current engine time, but has no stages yet.
// IsSetOk and GetSet refuse it until AllocStage has added one.
_EngPictureSet* EngPicture::AllocSet()
{
  sets.emplace_back();
  _EngPictureSet& s = sets.back();
  s.check = ENG_PICTURE_SET_CHECK;
  s.name[0] = 0;
  s.stage = 0;
  s.stageStart = EngMainTime;
  return &s;
}

_EngPictureStage* EngPicture::AllocStage(_EngPictureSet* set)
{
  _EngPictureStage stage;
  // The zeros are the starting values for fields ReadStage may not touch, such as the locks and
  // alpha times of a layer. Clearing by memset needs the stage to stay plain data, so a member
  // with its own constructor would break it.
  memset(&stage, 0, sizeof(stage));
  stage.check = ENG_PICTURE_STAGE_CHECK;
  stage.texture = -1;
  set->stages.push_back(stage);
  return &set->stages.back();
}

// The quiet test, used by GetSetDrawAlpha, which simply returns 0 for a bad set. GetSet also
// refuses a bad number or an empty set, but logs it.
bool EngPicture::IsSetOk(int set) const
{
  return set >= 0 && set < int(sets.size()) && sets[size_t(set)].check == ENG_PICTURE_SET_CHECK &&
         !sets[size_t(set)].stages.empty();
}

_EngPictureSet* EngPicture::GetSet(int set)
{
  if (set < 0 || set >= int(sets.size()))
  {
    DebugError(ENG_FN, "Invalid set num %d (%d)", set, int(sets.size()));
    return nullptr;
  }
  if (sets[size_t(set)].stages.empty())
  {
    DebugError(ENG_FN, "Set num %d has no stages [%d]", set, int(sets.size()));
    return nullptr;
  }
  return &sets[size_t(set)];
}

_EngPictureTexture* EngPicture::GetTexture(int texture)
{
  if (textures.empty())
  {
    DebugError(ENG_FN, "No textures");
    return nullptr;
  }
  if (texture < 0 || texture >= int(textures.size()))
  {
    DebugError(ENG_FN, "Invalid tex num %d (%d)", texture, int(textures.size()));
    return nullptr;
  }
  return &textures[size_t(texture)];
}

// Restarts the set's stage sequence from now. The stages' own progress, angle, throb and texture
// coordinates are left as they are; ResetStageVars handles those.
void EngPicture::ResetSetVars(int set)
{
  if (set < 0 || set >= int(sets.size()))
  {
    DebugError(ENG_FN, "Invalid set num %d (%d)", set, int(sets.size()));
    return;
  }
  sets[size_t(set)].stage = 0;
  sets[size_t(set)].stageStart = EngMainTime;
}

// Copies the starting state out of the values read from the file, so it must run after ReadStage.
// The throb value starts at 0 and stays there until TickSet works out the first one.
void EngPicture::ResetStageVars(_EngPictureStage* s)
{
  s->posVars.progress = 0;
  s->posVars.direction = 1;
  s->posVars.area = s->pos.mainArea;
  s->posVars.angle = s->pos.rotStart;
  s->posVars.rotDirection = 1;
  s->alphaVars.throbAlpha = 0;
  s->alphaVars.throbPhase = 0;
  ResetStageTimeVars(s);
  ResetTextureCoordinates(s);
  MoveToNextRandomPosition(s);
}

void EngPicture::ResetStageTimeVars(_EngPictureStage* s)
{
  s->alphaVars.fadeIn = s->alpha.fadeIn;
  s->alphaVars.fadeOut = s->alpha.fadeOut;
  s->alphaVars.hold = s->alpha.hold;
  s->alphaVars.hidden = s->alpha.hidden;
  // The time a stage lasts, hidden part included. In 1, out 1, hold 3 and hidden 0.5 give 5.5.
  // TickSet switches stages on it, and GetSetDrawAlpha counts back from its end to find the
  // fade-out.
  s->alphaVars.duration = s->alpha.fadeIn + s->alpha.fadeOut + s->alpha.hold + s->alpha.hidden;
}

void EngPicture::ResetTextureCoordinates(_EngPictureStage* s)
{
  // With default coordinates the texture runs from 0 to the tile counts, so a tile of 2 by 3 gives
  // 0, 0, 2, 3. Otherwise the rectangle from the file is used as it stands.
  if (s->tcDefault)
  {
    s->currentTc[0] = s->currentTc[1] = 0;
    s->currentTc[2] = s->tile.x;
    s->currentTc[3] = s->tile.y;
  }
  else
    memcpy(s->currentTc, s->tc, sizeof(s->currentTc));
}

void EngPicture::MoveToNextRandomPosition(_EngPictureStage* s)
{
  if (s->pos.transType != ENG_PICTURE_TRANS_THROB)
    return;
  // The main area's size is taken off the range so that a picture of that size stays inside the
  // random area. With x 0.1, width 0.8 and a main width of 0.2, the left edge lands between 0.1
  // and 0.7 and the right edge ends at 0.9 at most.
  const _Dimension& r = s->pos.transRandomArea;
  const EngMiscShowRandScope show;
  s->posVars.nextX = EngMiscRandFloatBetween(r.x, r.x + r.width - s->pos.mainArea.width, 0);
  s->posVars.nextY = EngMiscRandFloatBetween(r.y, r.y + r.height - s->pos.mainArea.height, 0);
}

void EngPicture::SetDrawArea(float x, float y, float width, float height) { drawArea = {x, y, width, height}; }

void EngPicture::SetDrawArea(const _Dimension* area)
{
  if (area)
    drawArea = *area;
}

// ================================================================================================
// 2. Loading a .ttx file
// ================================================================================================
char EngPicture::SetPath(const char* folder)
{
  // A null folder clears the path. One over 512 characters is refused and the earlier path stays
  // in force.
  if (folder && strlen(folder) > 512)
  {
    DebugError(ENG_FN, "Path too long");
    return 0;
  }
  path = folder ? folder : "";
  return 1;
}

// Empties the picture but keeps the path, unlike Destroy. A later load without a folder can
// therefore still find its textures through a path set earlier.
void EngPicture::Reset()
{
  DestroyGraphics();
  sets.clear();
  textures.clear();
  graphicsCreated = 0;
  drawArea = {0, 0, 640, 480};
}

char EngPicture::LoadFromFile(const char* folder, const char* file, char addExtension, char quietIfMissing)
{
  // The old content goes before the new name is even looked at, so a failed load leaves an empty
  // picture, not the previous one. On success the textures are only named; CreateGraphics has to
  // be called to load their images.
  DestroyGraphics();
  Reset();
  if (!file || !file[0])
  {
    DebugError(ENG_FN, "No filename");
    return 0;
  }
  std::string name;
  if (folder)
  {
    SetPath(folder);
    name = std::string(folder) + "/" + file;
  }
  else
    name = file;
  if (addExtension)
    name += ".ttx";
  if (name.size() > 1023)
  {
    DebugError(ENG_FN, "Invalid filename <%.64s...>", name.c_str());
    return 0;
  }
  if (!EngFileExists(name.c_str(), 0))
  {
    // The quiet flag silences this message alone; the call still returns 0.
    if (!quietIfMissing)
      DebugError(ENG_FN, "File not found <%s>", name.c_str());
    Reset();
    return 0;
  }
  if (EngFileGetFileSize(name.c_str(), 0) > ENG_PICTURE_MAX_FILE_SIZE)
  {
    DebugError(ENG_FN, "File too large <%s>", name.c_str());
    Reset();
    return 0;
  }
  json::Object root;
  if (!EngJsonReadObjectFromFile(&root, name.c_str()))
  {
    Reset();
    return 0;
  }
  try
  {
    // When a file has both keys, "Sets" wins and the layers are ignored. A layer is loaded as a
    // set with a single stage, so ticking and drawing need no separate path for it.
    const bool haveSets = root.contains("Sets"), haveLayers = root.contains("Layers");
    if (!haveSets && !haveLayers)
    {
      DebugError(ENG_FN, "Needed elements not found file [%s]", file);
      Reset();
      return 0;
    }
    // Reset has already put the 640 by 480 default in place, so this read must stay after it.
    EngJsonGetDimensionFromObject(root, "Draw Area", &drawArea);
    for (const json::Object& t : RequiredArray(root, "Textures"))
    {
      _EngPictureTexture* texture = AllocTexture();
      RequiredString(t, "Path", texture->folder, sizeof(texture->folder));
      RequiredString(t, "Filename", texture->filename, sizeof(texture->filename));
      // Names from the file may not lead out of the folders they are joined to.
      if ((texture->folder[0] && !EngFileIsRelativePathSafe(texture->folder)) ||
          (texture->filename[0] && !EngFileIsRelativePathSafe(texture->filename)))
      {
        DebugError(ENG_FN, "Unsafe texture name <%s> <%s>", texture->folder, texture->filename);
        // Both names are blanked, but the entry is kept so that the numbers of later textures do
        // not shift. CreateGraphics then logs the empty filename, skips the entry and returns 0.
        texture->folder[0] = texture->filename[0] = 0;
      }
    }
    const int textureCount = int(textures.size());
    const char* group = haveSets ? "Sets" : "Layers";
    int number = 0;
    for (const json::Object& s : RequiredArray(root, group))
    {
      _EngPictureSet* set = AllocSet();
      RequiredString(s, "Name", set->name, sizeof(set->name));
      if (!set->name[0])
        snprintf(set->name, sizeof(set->name), haveSets ? "Set %d" : "Layer %d", number);
      if (haveSets)
      {
        for (const json::Object& st : RequiredArray(s, "Stages"))
          ReadStage(st, AllocStage(set), textureCount, true);
      }
      else
        ReadStage(s, AllocStage(set), textureCount, false);
      // Done once the set's stages are all read, because the running values are copied from them
      // and the random position depends on both the main and the random area.
      for (_EngPictureStage& stage : set->stages)
        ResetStageVars(&stage);
      ++number;
    }
  }
  catch (const nlohmann::json::exception& e)
  {
    // The required readers throw from deep inside the loops, by which time some textures and sets
    // already exist. Reset drops them, so callers do not see a half-read picture.
    DebugError(ENG_FN, "json::Exception <%s>", e.what());
    Reset();
    return 0;
  }
  // Gives the first stage of each set its area and throb value, so a picture drawn before the
  // caller's first Tick does not use the bare reset values.
  Tick(1);
  return 1;
}

// ================================================================================================
// 3. Graphics
// ================================================================================================
char EngPicture::CreateGraphics()
{
  if (textures.empty())
    return 1;
  if (graphicsCreated)
    DebugError(ENG_FN, "Graphics already created (continuing...)");
  // One failure does not stop the loop: the remaining textures are still tried, and the result is
  // 0 if any went wrong. The created flag is set at the end in either case.
  char result = 1;
  for (size_t i = 0; i < textures.size(); ++i)
  {
    _EngPictureTexture& t = textures[i];
    if (!t.filename[0])
    {
      DebugError(ENG_FN, "No texture filename");
      result = 0;
      continue;
    }
    // Only textures that some shown stage uses (a locked stage's show byte is its first stage's).
    bool needed = false;
    for (const _EngPictureSet& set : sets)
      for (size_t s = 0; s < set.stages.size() && !needed; ++s)
      {
        const _EngPictureStage& stage = set.stages[s];
        const _EngPictureStage& timing = (s > 0 && stage.lockTime) ? set.stages[0] : stage;
        needed = stage.texture == int(i) && timing.alpha.show;
      }
    // Skipping a texture nobody shows is not a failure, so the result is unchanged. Its pointer
    // stays null, and DrawSet quietly returns for it.
    if (!needed)
      continue;

    const size_t length = strlen(t.filename);
    // Needs at least one character before the extension: "a.png" qualifies, a bare ".png" does
    // not. The comparison ignores case, so "A.PNG" also gets the alpha flag.
    const char* extension = length > 4 ? t.filename + length - 4 : "";
    const char alpha = (strcasecmp(extension, ".png") == 0 || strcasecmp(extension, ".tga") == 0) ? 1 : 0;
    std::string full;
    if (g_filenameCallback)
    {
      char buffer[1024] = "";
      // The callback gets the texture's own folder if it has one, otherwise the picture's path.
      // Both a zero return and an empty buffer count as no file.
      if (!g_filenameCallback(t.folder[0] ? t.folder : path.c_str(), t.filename, buffer, sizeof(buffer)) || !buffer[0])
      {
        DebugError(ENG_FN, "No file returned for <%s>", t.filename);
        result = 0;
        continue;
      }
      // Ends the text even if the callback filled the buffer to its last byte, since the next line
      // reads up to the terminator.
      buffer[sizeof(buffer) - 1] = 0;
      full = buffer;
    }
    else if (t.folder[0])
      full = std::string(t.folder) + "/" + t.filename;
    else if (!path.empty())
      full = path + "/" + t.filename;
    else
      full = t.filename;
    if (!EngFileExists(full.c_str(), 0))
    {
      DebugError(ENG_FN, "File not found: <%s>", full.c_str());
      result = 0;
      continue;
    }
    // On a repeated call the existing texture object is kept and loaded again instead of being
    // replaced.
    if (!t.texture)
    {
      t.texture.reset(new (std::nothrow) EngTexture("EngPicture"));
      if (!t.texture)
      {
        DebugErrorCode(ENG_FN, OMEM);
        result = 0;
        continue;
      }
    }
    t.texture->LoadFromFile(full.c_str(), alpha, 2, 0);
    if (!t.texture->IsCreated())
      result = 0;
  }
  graphicsCreated = 1;
  return result;
}

void EngPicture::DestroyGraphics()
{
  for (_EngPictureTexture& t : textures)
    t.texture.reset();
  graphicsCreated = 0;
}

void EngPicture::Destroy()
{
  DestroyGraphics();
  sets.clear();
  textures.clear();
  path.clear();
}

// ================================================================================================
// 4. Tick
// ================================================================================================
void EngPicture::Tick(float speed)
{
  // The speed scales movement, rotation, throb and texture scrolling. Stage switching reads the
  // engine time directly, so at speed 0 the motion stands still while the stages go on changing.
  const float step = EngMainFrameTime * speed;
  for (_EngPictureSet& set : sets)
    if (set.stage >= 0 && set.stage < int(set.stages.size()))
      TickSet(&set, step);
}

// Advances only the stage on show, plus the first stage where a later one locks a group to it.
// Other stages keep their state and resume from it when their turn comes. The caller must have
// checked that the stage index is in range.
void EngPicture::TickSet(_EngPictureSet* set, float step)
{
  // 1. Stage switching, by the engine time against the timing source's duration.
  if (set->stages.size() > 1)
  {
    const _EngPictureStage& current = set->stages[size_t(set->stage)];
    const _EngPictureStage& timing = (set->stage > 0 && current.lockTime) ? set->stages[0] : current;
    // At most one stage is passed per tick, and the new one starts now, not at the planned end. A
    // stage of 2 begun at 10.0 and ticked at 12.03 hands over at 12.03, so the overshoot is not
    // carried on.
    if (EngMainTime >= set->stageStart + double(timing.alphaVars.duration))
    {
      set->stage = (set->stage + 1) % int(set->stages.size());
      set->stageStart = EngMainTime;
    }
  }
  // 2. Each group from the current stage, or from the first one where the current stage locks it.
  _EngPictureStage* current = &set->stages[size_t(set->stage)];
  _EngPictureStage* first = &set->stages[0];
  const bool later = set->stage > 0;
  // The four groups are locked separately, so a later stage may take its position from the first
  // stage and its timing from itself. GetSetDrawAlpha and DrawSet repeat these choices and must
  // stay in step with them.
  _EngPictureStage* pos = later && current->lockPos ? first : current;
  _EngPictureStage* rot = later && current->lockRot ? first : current;
  _EngPictureStage* alpha = later && current->lockTime ? first : current;
  _EngPictureStage* coords = later && current->lockTex ? first : current;

  // 3. Position.
  _EngPictureStagePosVars& pv = pos->posVars;
  const float amount = pos->pos.transSpeed * pos->pos.transSpeedMult * step;
  switch (pos->pos.transType)
  {
  case ENG_PICTURE_TRANS_LOOP:
    // Subtracting 1 keeps the overshoot, so the speed stays even across the wrap: 0.98 + 0.05
    // becomes 0.03.
    pv.progress += amount;
    if (pv.progress >= 1.0f)
      pv.progress -= 1.0f;
    break;
  case ENG_PICTURE_TRANS_BOUNCE:
  case ENG_PICTURE_TRANS_EASED:
    // Both types share this linear progress, which is clamped at the ends and then turned round.
    // The easing is applied later to a copy, in TickCalcStageTransArea, so it does not disturb the
    // turning points.
    pv.progress += amount * pv.direction;
    if (pv.progress >= 1.0f)
    {
      pv.progress = 1.0f;
      pv.direction = -1;
    }
    else if (pv.progress <= 0.0f)
    {
      pv.progress = 0.0f;
      pv.direction = 1;
    }
    break;
  default: break;
  }
  // Runs before the throb step below, so an area that follows the throb uses the value and random
  // position left by the previous tick.
  if (pos->pos.transType > ENG_PICTURE_TRANS_STILL)
    TickCalcStageTransArea(pos, alpha);

  // 4. Rotation.
  _EngPictureStagePos& rp = rot->pos;
  _EngPictureStagePosVars& rv = rot->posVars;
  if (rp.rotOn)
  {
    const float turn = rp.rotSpeed * rp.rotSpeedMult * step;
    // The file may give start and end in either order. Modes 3 and above work between the sorted
    // limits, while mode 1 compares with the end value itself.
    const float lo = fminf(rp.rotStart, rp.rotEnd), hi = fmaxf(rp.rotStart, rp.rotEnd);
    if (rp.rotMode <= 0)
      rv.angle = rp.rotStart;
    else if (rp.rotMode == 1)
    {
      // Turns up to the end and then jumps back to the start: from 0 to 90 with a turn of 4, 88
      // goes to 92 and so to 0. The overshoot is dropped.
      rv.angle += turn;
      if (rv.angle >= rp.rotEnd)
        rv.angle = rp.rotStart;
    }
    else if (rp.rotMode == 2)
    {
      rv.angle += turn;
      if (rv.angle >= 360.0f)
        rv.angle -= 360.0f;
    }
    else if (rp.rotMode == 3)
    {
      // Swings to and fro at an even rate. Clamping the angle to the limit before reversing keeps
      // it inside the range.
      if (rv.rotDirection >= 0)
      {
        rv.angle += turn;
        if (rv.angle >= hi)
        {
          rv.angle = hi;
          rv.rotDirection = -1;
        }
      }
      else
      {
        rv.angle -= turn;
        if (rv.angle <= lo)
        {
          rv.angle = lo;
          rv.rotDirection = 1;
        }
      }
    }
    else if (hi != lo)
    {
      // The turn is made a share of the range: 4.5 degrees out of 90 adds 0.05 to the progress.
      // Easing that progress slows the swing near both limits.
      rv.rotProgress += turn / (hi - lo) * rv.rotDirection;
      if (rv.rotProgress >= 1.0f || rv.rotProgress <= 0.0f)
        rv.rotDirection = static_cast<signed char>(-rv.rotDirection);
      rv.angle = lo + (hi - lo) * Eased(rv.rotProgress);
    }
  }

  // 5. Throb.
  _EngPictureStageAlpha& a = alpha->alpha;
  if (a.throbOn)
  {
    char cycleDone = 0;
    const float value = EngMiscThrobUpdate(&alpha->alphaVars.throbPhase, a.throbSpeed * step * a.throbMult, &cycleDone);
    // Maps the wave onto the range from minimum to level: with minimum 0.2, level 0.8 and a wave
    // value of 0.5 the result is 0.5.
    alpha->alphaVars.throbAlpha = a.throbMin + (a.level - a.throbMin) * value;
    // The jump waits for a full throb cycle. It applies to the position group's stage, which may
    // differ from the one that throbs, and has no effect unless that stage has the throb movement
    // type.
    if (cycleDone)
      MoveToNextRandomPosition(pos);
  }

  // 6. Texture coordinates.
  if (coords->tcMove)
  {
    float* c = coords->currentTc;
    const float speed[2] = {coords->tcSpeed.x, coords->tcSpeed.y};
    const float tile[2] = {coords->tile.x, coords->tile.y};
    for (int axis = 0; axis < 2; ++axis)  // 0: left and right, 1: top and bottom
    {
      if (speed[axis] == 0.0f)
        continue;
      // The array holds left, top, right, bottom, so the opposite edge of an axis is two places
      // on. Both are references, and the assignments below change the stage itself.
      float& from = c[axis];
      float& to = c[axis + 2];
      from += speed[axis] * step * tile[axis];
      if (coords->tcDefault)
      {
        // The near edge is brought back by one whole texture, whichever way it scrolls, and the
        // far edge is then recomputed from it so that the tile count is kept.
        if (from >= 1.0f)
          from -= 1.0f;
        else if (from < 0.0f)
          from += 1.0f;
        to = from + tile[axis];
      }
      else
      {
        to = from + (coords->tc[axis + 2] - coords->tc[axis]) * tile[axis];
        // Once the near edge has passed the rectangle's far edge, the original rectangle is
        // restored. With 0.25 to 0.75, reaching 0.76 starts again at 0.25.
        if (from > coords->tc[axis + 2])
        {
          from = coords->tc[axis];
          to = coords->tc[axis + 2];
        }
      }
    }
  }
}

void EngPicture::TickCalcStageTransArea(_EngPictureStage* s, const _EngPictureStage* alphaSource)
{
  // Picks how far the area lies between the main and end areas: the plain progress, its eased
  // form, or the throb value of the stage that supplies the timing.
  float t = s->posVars.progress;
  if (s->pos.transType == ENG_PICTURE_TRANS_EASED)
    t = Eased(t);
  else if (s->pos.transType == ENG_PICTURE_TRANS_THROB)
    t = alphaSource->alphaVars.throbAlpha;
  EngMathInterpolateDimension(&s->pos.mainArea, &s->pos.transEndArea, t, &s->posVars.area);
  if (s->pos.transType == ENG_PICTURE_TRANS_THROB)
  {
    // Must follow the interpolation, which also writes x and y. A throbbing area takes only its
    // width and height from there and its corner from the random position.
    s->posVars.area.x = s->posVars.nextX;
    s->posVars.area.y = s->posVars.nextY;
  }
}

// ================================================================================================
// 5. Drawing
// ================================================================================================
float EngPicture::GetSetDrawAlpha(int setNumber, float alpha, _Dimension* areaOut)
{
  // A return of 0 can mean a bad set, a hidden or textureless stage, or a finished fade. The area
  // is written only when these first checks pass, so callers must not rely on it after an early
  // return.
  if (!IsSetOk(setNumber))
    return 0;
  const _EngPictureSet& set = sets[size_t(setNumber)];
  if (set.stage < 0 || set.stage >= int(set.stages.size()))
    return 0;
  const _EngPictureStage& current = set.stages[size_t(set.stage)];
  const _EngPictureStage& first = set.stages[0];
  const bool later = set.stage > 0;
  const _EngPictureStage& pos = later && current.lockPos ? first : current;
  const _EngPictureStage& timing = later && current.lockTime ? first : current;
  if (current.texture < 0 || !timing.alpha.show)
    return 0;
  // TickSet does not compute an area for a still stage, so its main area is read directly.
  if (areaOut)
    *areaOut = pos.pos.transType > ENG_PICTURE_TRANS_STILL ? pos.posVars.area : pos.pos.mainArea;

  float a = alpha;
  // A set with one stage is not switched and so does not fade either; only the level and the throb
  // apply to it.
  if (set.stages.size() > 1)
  {
    // The stage's own fade: in, hold, out, hidden. A fade of 0 seconds is a step, never a division.
    const _EngPictureStageAlphaVars& v = timing.alphaVars;
    const double now = EngMainTime, start = set.stageStart;
    const double elapsed = now - start;
    if (v.fadeIn > 0.0f && elapsed < double(v.fadeIn))
      a = alpha * float(fmax(elapsed, 0.0) / double(v.fadeIn));
    // Counted back from the end of the stage. With in 1, hold 3, out 1, hidden 0.5 and a start at
    // 10, the fade-out begins at 14, is halfway at 14.5, and the hidden part runs from 15 to 15.5.
    const double fadeOutFrom = start + double(v.duration) - double(v.hidden) - double(v.fadeOut);
    if (v.fadeOut > 0.0f && now >= fadeOutFrom)
      a *= float(1.0 - (now - fadeOutFrom) / double(v.fadeOut));
    // Must come after the fade-out, whose factor drops below 0 once its time is over; this
    // replaces it with 0 for the hidden part.
    if (now >= start + double(v.duration) - double(v.hidden))
      a = 0;
  }
  a *= timing.alpha.level;
  // The level has already been applied, so the two multiply: alpha 1, level 0.8 and a throb value
  // of 0.5 give 0.4.
  if (timing.alpha.throbOn)
    a *= timing.alphaVars.throbAlpha;
  return a;
}

void EngPicture::Draw(float alpha)
{
  for (int i = 0; i < int(sets.size()); ++i)
    DrawSet(i, alpha);
}

void EngPicture::DrawSet(int setNumber, float alpha)
{
  EngDevice* device = EngDeviceGetCurrent();
  if (!device)
    return;
  _EngPictureSet* set = GetSet(setNumber);
  if (!set || set->stage < 0 || set->stage >= int(set->stages.size()))
    return;
  const _EngPictureStage& current = set->stages[size_t(set->stage)];
  const _EngPictureStage& first = set->stages[0];
  const bool later = set->stage > 0;
  const _EngPictureStage& timing = later && current.lockTime ? first : current;
  const _EngPictureStage& rot = later && current.lockRot ? first : current;
  const _EngPictureStage& coords = later && current.lockTex ? first : current;
  if (current.texture < 0 || !timing.alpha.show || current.texture >= int(textures.size()))
    return;
  EngTexture* texture = textures[size_t(current.texture)].texture.get();
  // The texture is null until CreateGraphics has made it and again after DestroyGraphics, so
  // drawing at those times does nothing.
  if (!texture)
    return;
  _Dimension area;
  const float finalAlpha = GetSetDrawAlpha(setNumber, alpha, &area);
  // Written as a negated comparison so that a NaN size is refused along with zero and negative
  // ones.
  if (!(area.width > 0.0f) || !(area.height > 0.0f))
  {
    DebugError(ENG_FN, "No pos.");
    return;
  }
  texture->SetAlpha(finalAlpha);
  texture->SetTextureCoordinates(coords.currentTc[0], coords.currentTc[1], coords.currentTc[2], coords.currentTc[3]);

  // Type 0 sets no factors and leaves the device's blending as the caller had it. Type 20 is
  // logged, and the picture is then drawn with the factors already in force.
  const unsigned char blend = timing.alpha.blendType;
  if (blend >= 21)
    device->SetBlendingFactors(EngBlendInvDestAlpha, EngBlendZero);
  else if (blend == 20)
    DebugError(ENG_FN, "Invalid blend num");
  else if (blend > 0)
    device->SetBlendingFactors(*kBlendTypes[blend].source, *kBlendTypes[blend].destination);

  // The draw area becomes the viewport; inside a smaller viewport it is mapped into that one.
  const bool fullScreen = device->IsViewportFullScreen();
  _EngViewport kept = {};
  if (fullScreen)
    device->SetViewportRatioed(drawArea.x, drawArea.y, drawArea.width, drawArea.height);
  else
  {
    device->GetViewport(&kept);
    // The draw area is in units of a 640 by 480 screen. In a 320 by 240 viewport at 100, 50 both
    // scales are 0.5, so an area at 320, 240 of size 320 by 240 lands at 260, 170 with size 160 by
    // 120.
    const float scaleX = float(kept.width) / 640.0f, scaleY = float(kept.height) / 480.0f;
    device->SetViewportToSize(int(float(kept.x) + drawArea.x * scaleX), int(float(kept.y) + drawArea.y * scaleY),
                              int(drawArea.width * scaleX), int(drawArea.height * scaleY));
  }

  EngMatrix m, r;
  // The unit quad is centred on the origin, so it is scaled, turned and only then moved; that
  // order makes it spin about its own centre. Doubling fits areas given as 0 to 1 to a view that
  // runs from -1 to 1.
  m.SetScale(2.0f * area.width, 2.0f * area.height, 1.0f);
  if (rot.pos.rotOn)
    m.Multiply(r.SetRotationZ(-rot.posVars.angle * (ENG_MATH_PI / 180.0f)));
  // Moves the quad's centre into place, with y negated because areas count downwards from the top.
  // An area of 0, 0, 0.5, 0.5 gets its centre at -0.5, 0.5, the upper left quarter.
  m.Multiply(r.SetTranslation(2.0f * area.x - 1.0f + area.width, -(2.0f * area.y - 1.0f + area.height), 0.0f));
  device->PushTransformMatrix();
  device->SetTransformMatrix(&m);
  texture->PositionPure(-0.5f, -0.5f, 1.0f, 1.0f);
  texture->Draw();
  device->PopTransformMatrix();

  // Puts back the viewport found on entry, so sets drawn one after another by Draw each start from
  // the same one.
  if (fullScreen)
    device->SetViewportFullScreen();
  else
    device->SetViewportToViewportStruct(&kept);
  if (blend > 0)
    device->DisableBlending();
}
