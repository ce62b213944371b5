// DesignFiles.cpp - the key-and-value text format of the design files, the key tables of the table and
// bat sets, and the sanitising of design records read from outside (see DesignFiles.h).
//
// Contents
//   1. Numbers in the C locale
//   2. String values
//   3. Key tables of the table and bat sets
//   4. Writer and reader
//   5. Sanitising records read from outside
#include "DesignFiles.h"

#include "BatSet.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "TableSet.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

// =====================================================================================================
// 1. Numbers in the C locale
// =====================================================================================================
namespace
{
// The converters skip blanks first, as scanf's conversions do, and accept a leading plus sign.
size_t SkipBlanks(std::string_view text, size_t at)
{
  // Newline is missing from this set, but DesignReadKeys cuts its text at newlines before any
  // value is scanned, so none can reach here.
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\v' ||
                              text[at] == '\f'))
    ++at;
  return at;
}

// Reads one integer and moves *at just past it, so repeated calls walk along a line: on "12 7" the
// first call gives 12 and stops at the blank, the second skips the blank and gives 7. On failure
// both *at and *out keep their old values.
bool ScanInt(std::string_view text, size_t* at, long long* out)
{
  size_t i = SkipBlanks(text, *at);
  // from_chars takes a minus sign but not a plus, so the plus has to be stepped over by hand.
  if (i < text.size() && text[i] == '+')
    ++i;
  const char* first = text.data() + i;
  const auto result = std::from_chars(first, text.data() + text.size(), *out);
  // A number too large for long long also ends here: from_chars reports it as out of range and the
  // value is refused, not wrapped.
  if (result.ec != std::errc())
    return false;
  *at = size_t(result.ptr - text.data());
  return true;
}

// Infinities and NaN are refused: no design value means them, and they would poison the painting.
bool ScanFloat(std::string_view text, size_t* at, float* out)
{
  size_t i = SkipBlanks(text, *at);
  if (i < text.size() && text[i] == '+')
    ++i;
  const char* first = text.data() + i;
  float value = 0;
  // The general format takes both "0.5" and "5e-1", and it also parses "inf" and "nan" without an
  // error, hence the separate finite test. The result goes to a local first, so the caller's float
  // changes only once the value is accepted.
  const auto result = std::from_chars(first, text.data() + text.size(), value, std::chars_format::general);
  if (result.ec != std::errc() || !std::isfinite(value))
    return false;
  *out = value;
  *at = size_t(result.ptr - text.data());
  return true;
}

void AppendInt(std::string& out, long long value)
{
  // The longest long long, -9223372036854775808, takes 20 characters, so the conversion cannot run
  // out of room. No terminator is needed because the append takes an explicit end.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  out.append(buffer, result.ptr);
}

// "%.3f" of printf, without the locale.
void AppendFloat(std::string& out, float value)
{
  // The largest float needs 39 digits before the point; with a sign, the point and three decimals
  // that is 44 characters. Three decimals also mean that saving rounds: one third is written as
  // 0.333 and reads back as that.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 3);
  if (result.ec != std::errc())
    out += "0.000";
  else
    out.append(buffer, result.ptr);
}

std::string_view WithoutLineEnd(std::string_view line)
{
  // The order matters: a line ending in "\r\n" only shows its '\r' at the back once the '\n' is
  // gone. At most one of each is removed.
  if (!line.empty() && line.back() == '\n')
    line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r')
    line.remove_suffix(1);
  return line;
}

// A line for the log: at most 120 characters, so a damaged file cannot flood it.
std::string ForLog(std::string_view line)
{
  // The copy also supplies the terminator that "%s" needs, which a string_view into the middle of
  // a file does not have.
  std::string text(line.substr(0, 120));
  for (char& c : text)
    if ((unsigned char)c < 32)
      c = '?';
  return text;
}
}  // namespace

// The factor is pi / 180, so 180 degrees gives about 3.14159.
float DesignDegreesToRadians(int degrees) { return float(degrees) * 0.017453292f; }

// The stored form was the truncated degrees, which loses a degree for some angles (31 degrees read
// back as 30.99999...); rounding keeps every whole degree.
int DesignRadiansToDegrees(float radians)
{
  // This has to come before the clamp, which would let a NaN through to the integer conversion.
  if (!std::isfinite(radians))
    return 0;
  // Working in double keeps the product close enough to the whole degree for lround to find it,
  // and the clamp keeps the result well inside int.
  const double degrees = double(radians) * 57.29578;
  return int(std::lround(std::clamp(degrees, -1.0e6, 1.0e6)));
}

// =====================================================================================================
// 2. String values
// =====================================================================================================
bool DesignExtractString(std::string_view line, std::string_view key, char* out, int size, bool exactPath)
{
  // The return value says whether the line belongs to the key, not whether a value was taken.
  // False leaves out untouched; a refused or missing value still returns true, with out set to the
  // empty string.
  if (size < 1 || line.substr(0, key.size()) != key)
    return false;
  out[0] = 0;
  const std::string_view text = WithoutLineEnd(line);
  const size_t length = text.size();
  // Two characters, normally ": ", are skipped after the key without being checked. "Name: " has
  // length 6, which is 4 + 2, so it counts as an empty value and is no error.
  if (length <= key.size() + 2)
    return true;
  // Room is kept for the terminator: with size 8 and the key "Name" a line of 14 characters is
  // refused, while 13 leaves a value of 7 that just fits. An oversized value is dropped whole,
  // never cut short.
  if (length >= size_t(size) + key.size() + 2)
  {
    DebugError(ENG_FN, "Incoming string too large <%s>", ForLog(text).c_str());
    return true;
  }
  const std::string_view value = text.substr(key.size() + 2);
  if (value.size() >= size_t(size))
  {
    DebugError(ENG_FN, "Incoming string too large <%s> [2]", ForLog(text).c_str());
    return true;
  }
  // The first character must be printable (a signed byte of 32 or more); control characters are
  // refused anywhere, since the value becomes a file name or a text drawn on screen. A path the file
  // chooser gave may begin with its exact-path mark, read back as it was written (a design of a picture
  // from the player's disk lost its picture at the next load).
  const bool marked = exactPath && EngFileIsExactPath(std::string(value.substr(0, 1)).c_str());
  // The mark is left out of the character checks only; the copy below still stores it. A mark with
  // nothing behind it leaves an empty view and is refused.
  const std::string_view checked = value.substr(marked ? 1 : 0);
  const bool badFirst = checked.empty() || (signed char)checked[0] < 32;
  const bool control = std::any_of(checked.begin(), checked.end(), [](char c) { return (unsigned char)c < 32; });
  if (badFirst || control)
  {
    DebugError(ENG_FN, "Invalid Characters in str <%s>", ForLog(text).c_str());
    return true;
  }
  // The length checks above guarantee at most size - 1 characters here, so the terminator stays
  // inside the buffer.
  memcpy(out, value.data(), value.size());
  out[value.size()] = 0;
  return true;
}

bool TablesExtractStringFromLine(const char* line, const char* key, char* out, int size)
{
  // A string_view cannot be built from a null pointer, so the nulls are caught before the
  // conversion.
  if (!line || !key || !out)
    return false;
  return DesignExtractString(line, key, out, size);
}

// =====================================================================================================
// 3. Key tables of the table and bat sets
// =====================================================================================================
const char* const g_batPartNames[BAT_NUM_PARTS] = {"Face", "Sides", "HFront", "HSides", "Join", "Base"};

namespace
{
// Describes one line of the text. a and b are the addresses of the value's first and second run of
// slots (see g_kindLayouts); size matters for the string kinds only and counts the terminator.
void Add(std::vector<_DesignKey>& keys, std::string key, _DesignValueKind kind, void* a, void* b = nullptr,
         int size = 0)
{
  keys.push_back({std::move(key), kind, {a, b}, size});
}

// The prefix keeps the two regions of a table apart: "Top" gives "TopMainCol", "Sides" gives
// "SidesMainCol". These strings are the file format, so renaming one makes existing lines unknown
// to the reader.
void AddRegionKeys(std::vector<_DesignKey>& k, const std::string& p, _TableRegion& r)
{
  Add(k, p + "MainCol", DESIGN_COLOUR, r.MainCol);
  // Four floats on one line: three from the colour, then the power through the second address.
  Add(k, p + "MainShineCol", DESIGN_COLOUR_AND, r.MainShineCol, &r.MainShinePower);
  Add(k, p + "MainTrans", DESIGN_FLOAT, &r.MainTrans);
  // The strength is written before the type, whatever the key's name suggests: "0.500 3" is
  // strength 0.5 and type 3.
  Add(k, p + "GradTransType", DESIGN_FLOAT_BYTE, &r.GradStrength, &r.GradType);
  Add(k, p + "GradCol1", DESIGN_COLOUR, r.GradCol1);
  Add(k, p + "GradCol2", DESIGN_COLOUR, r.GradCol2);
  Add(k, p + "ImageType", DESIGN_BYTE, &r.ImageType);
  Add(k, p + "ImageTexture", DESIGN_STRING, r.ImageTexture, nullptr, sizeof(r.ImageTexture));
  Add(k, p + "ImageFile", DESIGN_PATH, r.ImageFile, nullptr, sizeof(r.ImageFile));
  Add(k, p + "ImageTiling", DESIGN_BYTE2, &r.ImageTileH, &r.ImageTileV);
  Add(k, p + "ImageTrans", DESIGN_FLOAT_BYTE, &r.ImageTrans, &r.ImageTransPart);
  Add(k, p + "LogoType", DESIGN_BYTE, &r.LogoType);
  Add(k, p + "LogoTexture", DESIGN_STRING, r.LogoTexture, nullptr, sizeof(r.LogoTexture));
  Add(k, p + "LogoFile", DESIGN_PATH, r.LogoFile, nullptr, sizeof(r.LogoFile));
  Add(k, p + "LogoDim", DESIGN_FLOAT4, r.LogoDim);
  Add(k, p + "LogoTrans", DESIGN_FLOAT_BYTE, &r.LogoTrans, &r.LogoTransPart);
  Add(k, p + "LinesOn", DESIGN_BYTE, &r.LinesOn);
  Add(k, p + "LinesThicknessCenter", DESIGN_FLOAT_BYTE, &r.LinesThickness, &r.LinesCentre);
  Add(k, p + "LinesCol", DESIGN_COLOUR, r.LinesCol);
  // This kind takes two consecutive bytes from its second address, so the byte directly after
  // LinesInnerBlur is read and written too. Moving fields around it in _TableRegion would change
  // what this line stores.
  Add(k, p + "LinesTransBlur", DESIGN_FLOAT_BYTE2, &r.LinesTrans, &r.LinesInnerBlur);
}
}  // namespace

// The keys hold addresses inside *set, used for both reading and writing, so the set must stay
// alive and in place as long as the vector is used. The order here is the order of the lines in a
// written file; the reader accepts any order.
std::vector<_DesignKey> TablesBuildSetKeys(_TableSet* set)
{
  std::vector<_DesignKey> k;
  _TableDesign& d = set->Design;
  Add(k, "Name", DESIGN_STRING, set->Name, nullptr, sizeof(set->Name));
  Add(k, "Active", DESIGN_BYTE, &set->Active);
  Add(k, "Model", DESIGN_BYTE, &d.Model);
  Add(k, "BlendType", DESIGN_BYTE, &d.BlendType);
  AddRegionKeys(k, "Top", d.Top);
  AddRegionKeys(k, "Sides", d.Sides);
  Add(k, "NetTopCol", DESIGN_COLOUR, d.NetTopCol);
  Add(k, "NetNettingCol", DESIGN_COLOUR, d.NetNettingCol);
  Add(k, "NetPostsCol", DESIGN_COLOUR, d.NetPostsCol);
  Add(k, "NetNettingType", DESIGN_BYTE, &d.NetNettingType);
  Add(k, "NetNettingTrans", DESIGN_FLOAT, &d.NetNettingTrans);
  Add(k, "NetSpec", DESIGN_COLOUR_AND, d.NetSpec, &d.NetSpecPower);
  Add(k, "StandModel", DESIGN_BYTE, &d.StandModel);
  Add(k, "StandCol1", DESIGN_COLOUR, d.StandCol1);
  Add(k, "StandSpec1", DESIGN_COLOUR_AND, d.StandSpec1, &d.StandSpec1Power);
  Add(k, "StandCol2", DESIGN_COLOUR, d.StandCol2);
  Add(k, "StandSpec2", DESIGN_COLOUR_AND, d.StandSpec2, &d.StandSpec2Power);
  Add(k, "StandTrans", DESIGN_FLOAT_BYTE, &d.StandTrans, &d.StandTransType);
  Add(k, "StandImageTypes", DESIGN_BYTE2, &d.StandImageType1, &d.StandImageType2);
  Add(k, "StandImageTexture1", DESIGN_STRING, d.StandImageTexture1, nullptr, sizeof(d.StandImageTexture1));
  Add(k, "StandImageFile1", DESIGN_PATH, d.StandImageFile1, nullptr, sizeof(d.StandImageFile1));
  Add(k, "StandImageTexture2", DESIGN_STRING, d.StandImageTexture2, nullptr, sizeof(d.StandImageTexture2));
  Add(k, "StandImageFile2", DESIGN_PATH, d.StandImageFile2, nullptr, sizeof(d.StandImageFile2));
  return k;
}

std::vector<_DesignKey> BatsBuildSetKeys(_BatSet* set)
{
  std::vector<_DesignKey> k;
  _BatDesignMain& d = set->Design;
  Add(k, "Name", DESIGN_STRING, set->Name, nullptr, sizeof(set->Name));
  Add(k, "Active", DESIGN_BYTE, &set->Active);
  Add(k, "ModelNum", DESIGN_BYTE, &d.ModelNum);
  // The field is a float in radians, but the file holds whole degrees, so a fraction of a degree
  // is lost on saving.
  Add(k, "Rotation", DESIGN_DEGREES, &d.Rotation);
  Add(k, "SurfaceType", DESIGN_BYTE, &d.SurfaceType);
  Add(k, "ModelCol", DESIGN_COLOUR, d.ModelCol);
  // The power is the fourth element of the same array, so the second run simply starts at index 3.
  Add(k, "ModelShine", DESIGN_COLOUR_AND, d.ModelShine, &d.ModelShine[3]);
  for (int i = 0; i < BAT_NUM_PARTS; ++i)
  {
    // The name at index i labels Parts[i], so g_batPartNames must keep the order of that array.
    // Index 2 gives "HFrontCol", "HFrontTrans" and so on.
    const std::string p = g_batPartNames[i];
    _BatPart& b = set->Parts[i];
    Add(k, p + "Col", DESIGN_COLOUR, b.Col);
    Add(k, p + "Trans", DESIGN_FLOAT, &b.Trans);
    Add(k, p + "GradTransType", DESIGN_FLOAT_BYTE, &b.GradStrength, &b.GradType);
    Add(k, p + "GradCol1", DESIGN_COLOUR, b.GradCol1);
    Add(k, p + "GradCol2", DESIGN_COLOUR, b.GradCol2);
    Add(k, p + "ImageType", DESIGN_BYTE, &b.ImageType);
    Add(k, p + "ImageTexture", DESIGN_STRING, b.ImageTexture, nullptr, sizeof(b.ImageTexture));
    Add(k, p + "ImageFile", DESIGN_PATH, b.ImageFile, nullptr, sizeof(b.ImageFile));
    Add(k, p + "ImageTrans", DESIGN_FLOAT_BYTE, &b.ImageTrans, &b.ImageTransPart);
    Add(k, p + "LogoType", DESIGN_BYTE, &b.LogoType);
    Add(k, p + "LogoTexture", DESIGN_STRING, b.LogoTexture, nullptr, sizeof(b.LogoTexture));
    Add(k, p + "LogoFile", DESIGN_PATH, b.LogoFile, nullptr, sizeof(b.LogoFile));
    Add(k, p + "LogoDim", DESIGN_FLOAT4, b.LogoDim);
    Add(k, p + "LogoTrans", DESIGN_FLOAT_BYTE, &b.LogoTrans, &b.LogoTransPart);
  }
  return k;
}

// =====================================================================================================
// 4. Writer and reader
// =====================================================================================================
namespace
{
// The value slots of each syntax, in their written order: 'f' a float, 'd' an integer. Slot i lives
// at dest[0] + i floats for consecutive runs; the mixed kinds say where their second run starts.
struct _KindLayout
{
  // The string kinds have no slots, which makes the writer's number loop do nothing for them.
  const char* slots;
  int firstRun;  // slots taken from dest[0] (the rest from dest[1], consecutively)
};
// Indexed directly by the key's kind, so the rows must stay in the order of the _DesignValueKind
// values, and a new kind needs its row at the matching place.
const _KindLayout g_kindLayouts[] = {
  /* DESIGN_BYTE        */ {"d", 1},
  /* DESIGN_INT         */ {"d", 1},
  /* DESIGN_BYTE2       */ {"dd", 1},
  /* DESIGN_FLOAT       */ {"f", 1},
  /* DESIGN_FLOAT_BYTE  */ {"fd", 1},
  /* DESIGN_FLOAT_BYTE2 */ {"fdd", 1},
  /* DESIGN_COLOUR      */ {"fff", 3},
  /* DESIGN_COLOUR_AND  */ {"ffff", 3},
  /* DESIGN_FLOAT4      */ {"ffff", 4},
  /* DESIGN_STRING      */ {"", 0},
  /* DESIGN_PATH        */ {"", 0},
  /* DESIGN_DEGREES     */ {"d", 1},
};

// Address of slot i of a key. Integers other than DESIGN_INT are bytes.
void* SlotAddress(const _DesignKey& key, int slot)
{
  // For DESIGN_COLOUR_AND, slot 2 is the third float at dest[0], while slot 3 is past the first
  // run of 3 and becomes index 0 at dest[1]. For DESIGN_FLOAT_BYTE2, slot 2 becomes index 1, the
  // second byte at dest[1].
  const _KindLayout& layout = g_kindLayouts[key.kind];
  const bool first = slot < layout.firstRun;
  const int index = first ? slot : slot - layout.firstRun;
  unsigned char* base = static_cast<unsigned char*>(first ? key.dest[0] : key.dest[1]);
  // DESIGN_DEGREES gets a step of 1 although it stores a float; that does no harm, since its
  // single slot has index 0.
  const size_t step = layout.slots[slot] == 'f' ? sizeof(float) : (key.kind == DESIGN_INT ? 4 : 1);
  return base + size_t(index) * step;
}

// Out-of-range input is treated by kind: degrees and 32-bit integers stop at their limits, whereas
// a byte wraps, so 300 is stored as 44 and -1 as 255.
void StoreInt(const _DesignKey& key, int slot, long long value)
{
  void* at = SlotAddress(key, slot);
  if (key.kind == DESIGN_DEGREES)
  {
    // The clamp comes before the cast so that a huge number in the file cannot overflow int.
    const float radians = DesignDegreesToRadians(int(std::clamp(value, -100000LL, 100000LL)));
    memcpy(at, &radians, sizeof radians);
  }
  else if (key.kind == DESIGN_INT)
  {
    const EngInt32 v = EngInt32(std::clamp(value, (long long)INT32_MIN, (long long)INT32_MAX));
    memcpy(at, &v, sizeof v);
  }
  else
    *static_cast<unsigned char*>(at) = (unsigned char)(value & 0xFF);  // the low 8 bits, as "%d" into a byte
}

// The inverse of StoreInt. Degrees are rounded on the way out, so a whole angle that was read is
// written back as the same number.
long long LoadInt(const _DesignKey& key, int slot)
{
  const void* at = SlotAddress(key, slot);
  if (key.kind == DESIGN_DEGREES)
  {
    float radians;
    memcpy(&radians, at, sizeof radians);
    return DesignRadiansToDegrees(radians);
  }
  if (key.kind == DESIGN_INT)
  {
    EngInt32 v;
    memcpy(&v, at, sizeof v);
    return v;
  }
  return *static_cast<const unsigned char*>(at);
}
}  // namespace

std::string DesignWriteKeys(const std::vector<_DesignKey>& keys)
{
  std::string out;
  // 40 characters a key is only an estimate that saves reallocations; longer lines still fit, as
  // the string grows.
  out.reserve(keys.size() * 40);
  for (const _DesignKey& key : keys)
  {
    out += key.key;
    out += ": ";
    if (key.kind == DESIGN_STRING || key.kind == DESIGN_PATH)
    {
      const char* text = static_cast<const char*>(key.dest[0]);
      // The bound keeps the scan inside the field even when its terminator is missing; the text
      // then ends at size - 1 characters, the most the reader would accept.
      out.append(text, strnlen(text, size_t(key.size) - 1));
    }
    const char* slots = g_kindLayouts[key.kind].slots;
    for (int i = 0; slots[i]; ++i)
    {
      if (i)
        out += ' ';
      if (slots[i] == 'f')
      {
        float value;
        memcpy(&value, SlotAddress(key, i), sizeof value);
        AppendFloat(out, value);
      }
      else
        AppendInt(out, LoadInt(key, i));
    }
    out += '\n';
  }
  return out;
}

// Returns how many lines matched a key, counting repeated ones and those whose value was bad, so
// it is not a count of fields set. No ranges are applied here; clamping is left to the sanitising
// functions below.
int DesignReadKeys(std::string_view text, const std::vector<_DesignKey>& keys, int maxLine, const char* name)
{
  if (!name)
    name = "";
  int logLines = 0;
  // The counter keeps rising past the limit while the output stops. The summary of missing keys
  // does not go through here, so it appears even after the limit is reached.
  auto logLine = [&](const char* what, std::string_view line) {
    if (++logLines <= DESIGN_FILE_MAX_LOG_LINES)
      DebugError(ENG_FN, "%s in <%s>: <%s>", what, name, ForLog(line).c_str());
  };
  std::vector<char> seen(keys.size(), 0);
  int taken = 0;
  size_t start = 0;
  while (start < text.size())
  {
    // The last line may lack its newline; start then lands one past the end of the text, which
    // ends the loop.
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
      end = text.size();
    const std::string_view line = WithoutLineEnd(text.substr(start, end - start));
    start = end + 1;
    if (line.empty())
      continue;
    // A line longer than the format allows is refused whole rather than read in pieces.
    if (line.size() > size_t(maxLine))
    {
      logLine("Line too long", line);
      continue;
    }
    // The first key that the line starts with wins, so no key may be the beginning of a later one:
    // a bat key "Model" placed before "ModelNum" would swallow the lines of the latter.
    const auto match = std::find_if(keys.begin(), keys.end(), [&](const _DesignKey& key) {
      return line.substr(0, key.key.size()) == key.key;
    });
    if (match == keys.end())
    {
      logLine("Unknown line", line);
      continue;
    }
    const _DesignKey& key = *match;
    const size_t index = size_t(match - keys.begin());
    if (seen[index])
      logLine("Repeated key", line);
    // A repeated key is logged but still read, so the last valid value in the file stands. The key
    // counts as seen even if its value turns out bad.
    seen[index] = 1;
    ++taken;
    if (key.kind == DESIGN_STRING || key.kind == DESIGN_PATH)
    {
      DesignExtractString(line, key.key, static_cast<char*>(key.dest[0]), key.size, key.kind == DESIGN_PATH);
      continue;
    }
    // "Key: values": the colon must follow the key; each value is stored as it converts, so a value
    // that does not convert leaves itself and the ones after it unchanged.
    size_t at = key.key.size();
    bool ok = at < line.size() && line[at] == ':';
    ++at;
    const char* slots = g_kindLayouts[key.kind].slots;
    for (int i = 0; ok && slots[i]; ++i)
    {
      // For "TopMainCol: 0.5 x 1" the first float is stored, the scan fails at "x", and the second
      // and third keep what they had. A line with too few values ends the same way, because
      // scanning an empty rest fails.
      if (slots[i] == 'f')
      {
        float value;
        ok = ScanFloat(line, &at, &value);
        if (ok)
          memcpy(SlotAddress(key, i), &value, sizeof value);
      }
      else
      {
        long long value;
        ok = ScanInt(line, &at, &value);
        if (ok)
          StoreInt(key, i, value);
      }
    }
    if (!ok)
      logLine("Bad value", line);
  }
  const int missing = int(std::count(seen.begin(), seen.end(), 0));
  if (missing > 0)
    DebugError(ENG_FN, "%d of %d keys missing in <%s>; those fields keep their values", missing, int(keys.size()),
               name);
  return taken;
}

bool DesignWriteKeyFile(const char* path, const std::vector<_DesignKey>& keys)
{
  // The whole text is built in memory first, so the save receives one complete buffer. A null or
  // empty path fails before the save is tried.
  const std::string text = DesignWriteKeys(keys);
  if (!path || !path[0] || !EngFileSaveAtomically(path, text.data(), unsigned(text.size())))
  {
    DebugError(ENG_FN, "Could not write to <%s>", path ? path : "");
    return false;
  }
  return true;
}

// False means the file could not be opened, was too large or could not be read, and then no field
// has changed. True says nothing about the content: bad, unknown or missing lines are only logged.
bool DesignReadKeyFile(const char* path, const std::vector<_DesignKey>& keys, int maxLine)
{
  EngFile file;
  if (!path || !path[0] || !file.OpenForReading(path, 1))
  {
    DebugError(ENG_FN, "Could not read from <%s>", path ? path : "");
    return false;
  }
  const unsigned size = file.GetSize();
  // Checked before the string is allocated, so the size of a wrong file cannot force a huge
  // allocation.
  if (size > DESIGN_FILE_MAX_SIZE)
  {
    DebugError(ENG_FN, "Could not read from <%s>: %u bytes is too large for a design", path, size);
    return false;
  }
  std::string text(size, '\0');
  // An empty file skips the read and goes on as an empty text: every key is reported missing, all
  // fields keep their values and the result is true.
  if (size && !file.Read(text.data(), size, 1))
  {
    DebugError(ENG_FN, "Could not read from <%s>", path);
    return false;
  }
  DesignReadKeys(text, keys, maxLine, path);
  return true;
}

// =====================================================================================================
// 5. Sanitising records read from outside
// =====================================================================================================
namespace
{
// Taking the array by reference lets the compiler supply its true length; a plain pointer would
// not compile here.
template <size_t N>
void Terminate(char (&text)[N])
{
  text[N - 1] = 0;
}

void ClampFloat(float& value, float low, float high)
{
  // Anything not finite becomes the low bound, even plus infinity. The test must come first, since
  // clamp would return a NaN unchanged.
  value = std::isfinite(value) ? std::clamp(value, low, high) : low;
}

void ClampColour(float* colour)
{
  // Touches three floats only; where a fourth holds a power, as in ModelShine, the caller clamps
  // it with its own range.
  for (int i = 0; i < 3; ++i)
    ClampFloat(colour[i], 0.0f, 1.0f);
}

// A choice above its last value counts as its first ("off" / "none").
void ClampChoice(EngUInt8& value, int last)
{
  // With a last value of 2, a stored 7 becomes 0, not 2.
  if (value > last)
    value = 0;
}

// The fields a bat's part and a table's region share: the gradient, the picture and the logo.
template <class Surface>
void SanitiseSurface(Surface& s)
{
  // Members are reached by name, so _BatPart and _TableRegion need no common base, but a field
  // renamed in one must be renamed in the other.
  ClampChoice(s.GradType, 10);
  ClampColour(s.GradCol1);
  ClampColour(s.GradCol2);
  ClampFloat(s.GradStrength, 0, 1);
  ClampChoice(s.ImageType, 2);
  Terminate(s.ImageTexture);
  Terminate(s.ImageFile);
  ClampFloat(s.ImageTrans, 0, 1);
  ClampChoice(s.ImageTransPart, 2);
  ClampChoice(s.LogoType, 2);
  Terminate(s.LogoTexture);
  Terminate(s.LogoFile);
  ClampFloat(s.LogoDim[0], 0, 0.98f);
  ClampFloat(s.LogoDim[1], 0, 0.98f);
  ClampFloat(s.LogoDim[2], 0, 1);
  ClampFloat(s.LogoDim[3], 0, 1);
  ClampFloat(s.LogoTrans, 0, 1);
  ClampChoice(s.LogoTransPart, 2);
}

void SanitiseRegion(_TableRegion& r)
{
  ClampColour(r.MainCol);
  ClampColour(r.MainShineCol);
  ClampFloat(r.MainShinePower, 0, 128);
  ClampFloat(r.MainTrans, 0, 1);
  SanitiseSurface(r);
  // Not ClampChoice, which would turn a 2 into 0 and switch the lines off; here any non-zero value
  // stays on.
  if (r.LinesOn > 1)
    r.LinesOn = 1;
  ClampChoice(r.LinesCentre, 3);
  ClampColour(r.LinesCol);
  ClampFloat(r.LinesThickness, 0, 0.03f);
  ClampFloat(r.LinesTrans, 0, 1);
  ClampChoice(r.LinesInnerBlur, 2);
  ClampChoice(r.LinesSidesBlur, 2);
}
}  // namespace

// Corrects the record in place and can be repeated: values already in range are left as they are.
// The strings are terminated so that later code can treat them as C strings.
void TablesSanitiseSet(_TableSet* set)
{
  Terminate(set->Name);
  Terminate(set->FileName);
  _TableDesign& d = set->Design;
  ClampChoice(d.BlendType, 5);
  SanitiseRegion(d.Top);
  SanitiseRegion(d.Sides);
  ClampColour(d.NetTopCol);
  ClampColour(d.NetNettingCol);
  ClampColour(d.NetPostsCol);
  ClampFloat(d.NetNettingTrans, 0, 1);
  ClampColour(d.NetSpec);
  ClampFloat(d.NetSpecPower, 0, 128);
  ClampColour(d.StandCol1);
  ClampColour(d.StandSpec1);
  ClampFloat(d.StandSpec1Power, 0, 128);
  ClampColour(d.StandCol2);
  ClampColour(d.StandSpec2);
  ClampFloat(d.StandSpec2Power, 0, 128);
  ClampChoice(d.StandTransType, 5);
  ClampFloat(d.StandTrans, 0, 1);
  ClampChoice(d.StandImageType1, 2);
  ClampChoice(d.StandImageType2, 2);
  Terminate(d.StandImageTexture1);
  Terminate(d.StandImageFile1);
  Terminate(d.StandImageTexture2);
  Terminate(d.StandImageFile2);
  // The averages have no entry in TablesBuildSetKeys, so reading the key text never sets them;
  // what is clamped here came with the record itself.
  ClampFloat(set->AverageRed, 0, 1);
  ClampFloat(set->AverageGreen, 0, 1);
  ClampFloat(set->AverageBlue, 0, 1);
}

void BatsSanitiseSet(_BatSet* set)
{
  Terminate(set->Name);
  Terminate(set->FileName);
  _BatDesignMain& d = set->Design;
  // Every finite angle is kept, however large, because DesignRadiansToDegrees limits it when it is
  // written.
  if (!std::isfinite(d.Rotation))
    d.Rotation = 0;
  ClampColour(d.ModelCol);
  ClampColour(d.ModelShine);
  // The fourth element is a power with a range up to 128, which the colour clamp to 1 would ruin.
  ClampFloat(d.ModelShine[3], 0, 128);
  ClampColour(d.LightCol);
  for (_BatPart& b : set->Parts)
  {
    ClampColour(b.Col);
    ClampFloat(b.Trans, 0, 1);
    SanitiseSurface(b);
  }
}
