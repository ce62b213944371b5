// EngJson.cpp - JSON helpers over nlohmann::ordered_json, every library exception caught here.
//
//   1. Guards and number conversion
//   2. Adders
//   3. Getters
//   4. Arrays of numbers
//   5. Whole objects
#include "EngJson.h"

#include "EngCharset.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngMemory.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

// ================================================================================================
// 1. Guards and number conversion
// ================================================================================================
namespace
{
// Our own refusals travel as library exceptions so that one guard logs them all the same way.
struct RangeError : nlohmann::json::exception
{
  explicit RangeError(const char* what) : nlohmann::json::exception(0, what) {}
};

bool NameOk(const char* fn, const char* name)
{
  if (!name || !name[0])
  {
    DebugErrorCode(fn, BAPA);
    return false;
  }
  return true;
}

// How a caught exception is logged: the plain form ("json::Exception <name> <what>") or the report
// form ("Exception <what> for element <name>", only when report is set).
enum class LogStyle
{
  Plain,
  Report,
};

template <class F>
char Guard(const char* fn, const char* name, LogStyle style, char report, F&& body)
{
  // A body that returns false gives 0 without a line from here, as it has logged its own reason.
  // Other standard exceptions, such as running out of memory, are logged even when report is 0.
  try
  {
    return body() ? 1 : 0;
  }
  catch (const nlohmann::json::exception& e)
  {
    if (style == LogStyle::Plain)
      DebugError(fn, "json::Exception <%s> <%s>", name, e.what());
    else if (report)
      DebugError(fn, "Exception <%s> for element <%s>", e.what(), name);
  }
  catch (const std::exception& e)
  {
    DebugError(fn, "json::Exception <%s> <%s>", name, e.what());
  }
  return 0;
}

double Number(const json::Object& value)
{
  // Strings and booleans are refused, so "12" in quotes is not a number here. Each 32-bit integer
  // fits a double exactly, so the detour through double loses nothing for them.
  if (!value.is_number())
    throw RangeError("not a number");
  double d = value.get<double>();
  if (!std::isfinite(d))
    throw RangeError("number out of range");
  return d;
}

int ToInt(const json::Object& value)
{
  // Cut toward zero before the range check, so -3.7 gives -3 and 2147483647.9 is still accepted as
  // 2147483647. The check must come before the cast, which is undefined for a value outside int.
  double d = std::trunc(Number(value));
  if (d < double(INT_MIN) || d > double(INT_MAX))
    throw RangeError("number out of range");
  return int(d);
}

float ToFloat(const json::Object& value)
{
  double d = Number(value);
  // Compared as a double before narrowing: 1e39 is a valid double but too large for a float, so it
  // is refused.
  if (std::fabs(d) > double(FLT_MAX))
    throw RangeError("number out of range");
  return float(d);
}

const json::Object::array_t& ArrayMember(const json::Object& object, const char* name)
{
  // A missing member and a member that is not an array both throw, so this may only be called
  // inside a Guard body.
  return object.at(name).get_ref<const json::Object::array_t&>();
}
}  // namespace

// ================================================================================================
// 2. Adders
// ================================================================================================
namespace
{
template <class T>
char Add(const char* fn, json::Object& object, const char* name, T value)
{
  if (!NameOk(fn, name))
    return 0;
  return Guard(fn, name, LogStyle::Plain, 1, [&] {
    // Replaces an existing member of that name. A null JSON value becomes an object here, while an
    // array or a number throws and is logged by Guard.
    object[name] = value;
    return true;
  });
}
}  // namespace

char EngJsonAddCharToObject(json::Object& object, const char* name, char value)
{
  // Held as a number, not as text: 'A' is stored as 65, which EngJsonGetCharFromObject turns back
  // into 'A'.
  return Add(ENG_FN, object, name, int(value));
}

char EngJsonAddFloatToObject(json::Object& object, const char* name, float value)
{
  // Widening is exact, so the written text shows the float's real value: 0.1f appears as about
  // 0.10000000149.
  return Add(ENG_FN, object, name, double(value));
}

char EngJsonAddInt32ToObject(json::Object& object, const char* name, int value)
{
  return Add(ENG_FN, object, name, value);
}

char EngJsonAddUInt32ToObject(json::Object& object, const char* name, unsigned value)
{
  return Add(ENG_FN, object, name, value);
}

char EngJsonAddStringToObject(json::Object& object, const char* name, const char* text)
{
  if (!text)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  // JSON text is UTF-8, so the string is converted on the way in; the getter that fills a caller's
  // buffer converts it back.
  return Add(ENG_FN, object, name, EngCharsetCp1252ToUtf8(text));
}

// ================================================================================================
// 3. Getters
// ================================================================================================
char EngJsonDoesElementExistInObject(const json::Object& object, const char* name, char report)
{
  if (!NameOk(ENG_FN, name))
    return 0;
  return Guard(ENG_FN, name, LogStyle::Report, report, [&] {
    // A member whose value is null counts as present. Absence travels as an exception so that
    // Guard can log it, or stay silent when report is 0.
    if (!object.is_object() || !object.contains(name))
      throw RangeError("member not found");
    return true;
  });
}

char EngJsonGetCharFromObject(const json::Object& object, const char* name, char* out)
{
  if (!NameOk(ENG_FN, name))
    return 0;
  if (!out)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  // On failure *out keeps its earlier value, so a caller can set a default first.
  return Guard(ENG_FN, name, LogStyle::Plain, 1, [&] {
    *out = char(ToInt(object.at(name)));
    return true;
  });
}

char EngJsonGetEUIntFromObjectElement(const json::Object& object, const char* name, unsigned* out, char report)
{
  if (!NameOk(ENG_FN, name))
    return 0;
  if (!out)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  return Guard(ENG_FN, name, LogStyle::Report, report, [&] {
    // Cut before the sign is tested, so -0.5 becomes zero and passes, while -1 is refused.
    double d = std::trunc(Number(object.at(name)));
    if (d < 0 || d > double(UINT_MAX))
      throw RangeError("number out of range");
    *out = unsigned(d);
    return true;
  });
}

char EngJsonGetStringFromObjectElement(const json::Object& object, const char* name, char* out, unsigned size,
                                       char report)
{
  if (!out || size == 0)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  // Emptied before the name and the member are checked, so the caller holds a terminated string
  // after any failure from here on.
  out[0] = 0;
  if (!NameOk(ENG_FN, name))
    return 0;
  return Guard(ENG_FN, name, LogStyle::Report, report, [&] {
    const std::string& held = object.at(name).get_ref<const std::string&>();
    EngSafeStrcpy(out, EngCharsetUtf8ToCp1252(held).c_str(), size);
    return true;
  });
}

const char* EngJsonGetStringFromObjectElement(const json::Object& object, const char* name, char report)
{
  if (!NameOk(ENG_FN, name))
    return nullptr;
  // The pointer leads into the object's own string: it must not be freed, and it is valid only
  // while that member is unchanged and the object lives. Unlike the overload that fills a buffer,
  // this one returns the text unconverted, as UTF-8.
  const char* text = nullptr;
  // The result can be ignored because text stays null when the body throws.
  Guard(ENG_FN, name, LogStyle::Report, report, [&] {
    text = object.at(name).get_ref<const std::string&>().c_str();
    return true;
  });
  return text;
}

// Counts bytes, not characters: an accented letter takes two bytes or more in UTF-8.
unsigned EngJsonGetStringLength(const std::string& text) { return unsigned(text.size()); }

// ================================================================================================
// 4. Arrays of numbers
// ================================================================================================
namespace
{
// Stores element i through store(i, element); more than max elements fail with the given line.
template <class Store>
char ReadArray(const char* fn, const json::Object& object, const char* name, int max, bool intsLine, Store&& store)
{
  // A shorter array succeeds and leaves the remaining targets untouched. Elements are stored as
  // they are read, so after a failure the earlier ones are already written: with max 4 and five
  // elements, four are stored before the fifth makes the call fail.
  return Guard(fn, name, LogStyle::Plain, 1, [&] {
    const json::Object::array_t& array = ArrayMember(object, name);
    int i = 0;
    for (const json::Object& element : array)
    {
      if (i >= max)
      {
        if (intsLine)
          DebugError(fn, "Bad entry num %d (%d).", i, max);
        else
          DebugError(fn, "Error during parse.");
        return false;
      }
      store(i, element);
      ++i;
    }
    return true;
  });
}
}  // namespace

char EngJsonGetArrayOfIntsFromObject(const json::Object& object, const char* name, int count, int* out)
{
  if (!NameOk(ENG_FN, name))
    return 0;
  if (!out || count <= 0)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  // count is the room in out, not a required length; the caller is not told how many elements were
  // present.
  return ReadArray(ENG_FN, object, name, count, true, [&](int i, const json::Object& e) { out[i] = ToInt(e); });
}

char EngJsonGetDimensionFromObject(const json::Object& object, const char* name, _Dimension* out)
{
  if (!NameOk(ENG_FN, name))
    return 0;
  if (!out)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  // The order of the pointers fixes the order in the array: [10, 20, 300, 40] gives x 10, y 20,
  // width 300 and height 40, and [10, 20] leaves width and height as they were.
  float* fields[4] = {&out->x, &out->y, &out->width, &out->height};
  return ReadArray(ENG_FN, object, name, 4, false, [&](int i, const json::Object& e) { *fields[i] = ToFloat(e); });
}

char EngJsonGetVector2dFromObject(const json::Object& object, const char* name, _Vector2d* out)
{
  if (!NameOk(ENG_FN, name))
    return 0;
  if (!out)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  float* fields[2] = {&out->x, &out->y};
  return ReadArray(ENG_FN, object, name, 2, false, [&](int i, const json::Object& e) { *fields[i] = ToFloat(e); });
}

char EngJsonReadNumbersFromObject(const json::Object& object, const char* name, char* a, char* b, char* c, char* d,
                                  char* e)
{
  if (!NameOk(ENG_FN, name))
    return 0;
  char* fields[5] = {a, b, c, d, e};
  return ReadArray(ENG_FN, object, name, 5, false, [&](int i, const json::Object& v) {
    // Converted before the null test, so an element the caller does not want must still be a valid
    // number.
    char value = char(ToInt(v));
    if (fields[i])
      *fields[i] = value;
  });
}

char EngJsonReadNumbersFromObject(const json::Object& object, const char* name, float* a, float* b, float* c,
                                  float* d)
{
  if (!NameOk(ENG_FN, name))
    return 0;
  float* fields[4] = {a, b, c, d};
  return ReadArray(ENG_FN, object, name, 4, false, [&](int i, const json::Object& v) {
    // As in the char version, a null pointer skips the storing but not the check of the value.
    float value = ToFloat(v);
    if (fields[i])
      *fields[i] = value;
  });
}

// ================================================================================================
// 5. Whole objects
// ================================================================================================
namespace
{
// Parses text (length bytes) into *object, which must come out as a JSON object. Throws on failure.
void ParseObject(json::Object* object, const char* text, size_t length)
{
  // Parsed into a local first, so that on any failure the caller's object keeps its earlier
  // contents. Text left over after the JSON value is a parse error too.
  json::Object parsed = json::Object::parse(text, text + length);
  // An array or a bare number is valid JSON but is refused, since callers look up members by name.
  if (!parsed.is_object())
    throw RangeError("not a JSON object");
  *object = std::move(parsed);
}
}  // namespace

char EngJsonReadObjectFromFile(json::Object* object, const char* path)
{
  if (!object || !path || !path[0])
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  if (!EngFileExists(path, 0))
  {
    DebugError(ENG_FN, "File does not exist <%s>", path);
    return 0;
  }
  unsigned size = 0;
  char* text = static_cast<char*>(EngFileReadFileContentsToMemory(path, 0, 0, &size));
  if (!text)
    return 0;
  char ok = 0;
  try
  {
    // The length is passed on, so the parse does not depend on a terminator in the file's block.
    ParseObject(object, text, size);
    ok = 1;
  }
  catch (const nlohmann::json::exception& e)
  {
    DebugError(ENG_FN, "json::Exception <%s> in <%s>", e.what(), path);
  }
  // Reached after success and after a caught parse error alike; the parsed object holds copies and
  // does not need the block.
  EngFree(text, 0, ENG_FN);
  return ok;
}

char EngJsonReadObjectFromString(json::Object* object, const char* text)
{
  if (!object || !text)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return 0;
  }
  try
  {
    // An empty string is not valid JSON, so it ends in the handler below and returns 0.
    ParseObject(object, text, strlen(text));
    return 1;
  }
  catch (const nlohmann::json::exception& e)
  {
    DebugError(ENG_FN, "json::Exception <%s>", e.what());
  }
  return 0;
}

char* EngJsonWriteObjectToString(const json::Object& object)
{
  // The text is written compactly, without line breaks or indentation, then copied into an
  // EngMalloc block that the caller owns and must free with EngFree.
  std::string text;
  try
  {
    // Strings that reached the object without the adders' conversion are repaired, not thrown on.
    text = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  catch (const nlohmann::json::exception& e)
  {
    DebugError(ENG_FN, "json::Exception <%s>", e.what());
    return nullptr;
  }
  catch (const std::bad_alloc&)
  {
    DebugErrorCode(ENG_FN, OMEM);
    return nullptr;
  }
  // The size plus its terminator must fit the unsigned that EngMalloc is given; at 0xFFFFFFFF the
  // added 1 would wrap to 0.
  if (text.size() >= 0xFFFFFFFFu)
  {
    DebugErrorCode(ENG_FN, IERR);
    return nullptr;
  }
  char* out = static_cast<char*>(EngMalloc(unsigned(text.size()) + 1, ENG_FN, 0));
  if (!out)
  {
    DebugErrorCode(ENG_FN, IERR);
    return nullptr;
  }
  // The extra byte copies the terminator that c_str() provides.
  memcpy(out, text.c_str(), text.size() + 1);
  return out;
}
