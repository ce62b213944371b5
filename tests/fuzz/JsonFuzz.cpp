// JsonFuzz.cpp - libFuzzer target for the JSON helpers that read web replies and JSON files: any text
// either is refused or gives an object whose members every getter reads without throwing or reading
// out of bounds, with every copied string terminated, and which writes out and reads back the same.
#include "EngJson.h"
#include "EngMemory.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace
{
void Check(bool condition)
{
  if (!condition)
    __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);  // terminated for the reader
  json::Object object;
  if (!EngJsonReadObjectFromString(&object, text.c_str()))
    return 0;
  if (!object.is_object())
    return 0;
  for (const auto& member : object.items())
  {
    const std::string name = member.key();
    if (name.empty() || name.find('\0') != std::string::npos)
      continue;
    const char* n = name.c_str();
    char c = 0;
    unsigned u = 0;
    EngJsonDoesElementExistInObject(object, n, 0);
    EngJsonGetCharFromObject(object, n, &c);
    EngJsonGetEUIntFromObjectElement(object, n, &u, 0);
    char small[8];
    memset(small, 'x', sizeof small);
    EngJsonGetStringFromObjectElement(object, n, small, sizeof small, 0);
    Check(memchr(small, 0, sizeof small) != nullptr);
    if (const char* s = EngJsonGetStringFromObjectElement(object, n, 0))
      Check(strlen(s) <= object[name].get_ref<const std::string&>().size());
    int ints[4] = {};
    EngJsonGetArrayOfIntsFromObject(object, n, 4, ints);
    _Dimension dim;
    EngJsonGetDimensionFromObject(object, n, &dim);
    _Vector2d v;
    EngJsonGetVector2dFromObject(object, n, &v);
    char a, b, cc, d, e;
    EngJsonReadNumbersFromObject(object, n, &a, &b, &cc, &d, &e);
    float fa, fb, fc, fd;
    EngJsonReadNumbersFromObject(object, n, &fa, &fb, &fc, &fd);
  }
  if (char* written = EngJsonWriteObjectToString(object))
  {
    // Written text reads back, and writing it again changes nothing (numbers too large for a double
    // are written as null, so the first write is the fixed point, not the input).
    json::Object again;
    Check(EngJsonReadObjectFromString(&again, written));
    char* rewritten = EngJsonWriteObjectToString(again);
    Check(rewritten && strcmp(rewritten, written) == 0);
    EngFree(rewritten, 0, "JsonFuzz");
    EngFree(written, 0, "JsonFuzz");
  }
  return 0;
}
