// EngJson.h - JSON members read and written without exceptions.
//
// json::Object is an ordered JSON value (members keep the order they were added in). Each helper adds
// or reads one member inside one exception guard: a library exception is logged with the member's name
// and becomes a false or null result; nothing throws past these functions. Numbers are read from any
// JSON number (integer or not) and refused when they do not fit the requested type, so input from the
// web or a file cannot cause an undefined conversion.
//
// Text: the engine's narrow text is Windows-1252 and JSON text is UTF-8. The adders and the copying
// getter convert; the pointer getter hands out the UTF-8 text as the object holds it.
//
// Every function returns 1 on success and 0 on failure unless said otherwise. An empty or null member
// name or a null output logs BAPA and fails.
#pragma once

#include "EngTypes.h"

#include <nlohmann/json.hpp>

namespace json
{
using Object = nlohmann::ordered_json;
}

// ---- Adders (a member of the same name is replaced) ---------------------------------------------
char EngJsonAddCharToObject(json::Object& object, const char* name, char value);
char EngJsonAddFloatToObject(json::Object& object, const char* name, float value);
char EngJsonAddInt32ToObject(json::Object& object, const char* name, int value);
char EngJsonAddUInt32ToObject(json::Object& object, const char* name, unsigned value);
// A null text logs BAPA.
char EngJsonAddStringToObject(json::Object& object, const char* name, const char* text);

// ---- Getters (the member must exist with the named type) ----------------------------------------
// A missing member is logged ("Exception <%s> for element <%s>") only with report.
char EngJsonDoesElementExistInObject(const json::Object& object, const char* name, char report);
// The number truncated towards zero; refused outside the range of int.
char EngJsonGetCharFromObject(const json::Object& object, const char* name, char* out);
// Refused when negative, fractional parts are dropped, refused above 4294967295.
char EngJsonGetEUIntFromObjectElement(const json::Object& object, const char* name, unsigned* out, char report);
// Copies the string (converted to narrow text) into out, cut to size - 1 characters and terminated; out
// is emptied first, also when the name is bad.
char EngJsonGetStringFromObjectElement(const json::Object& object, const char* name, char* out, unsigned size,
                                       char report);
// The UTF-8 string held inside the object, valid while the object is unchanged; null on failure.
const char* EngJsonGetStringFromObjectElement(const json::Object& object, const char* name, char report);
// The length in bytes of a text held by the library.
unsigned EngJsonGetStringLength(const std::string& text);

// ---- Arrays of numbers --------------------------------------------------------------------------
// An array longer than the outputs fails ("Bad entry num %d (%d)." for ints, "Error during parse." for
// the others) keeping the values already stored; a shorter one succeeds and leaves the rest unchanged.
char EngJsonGetArrayOfIntsFromObject(const json::Object& object, const char* name, int count, int* out);
// [x, y, width, height].
char EngJsonGetDimensionFromObject(const json::Object& object, const char* name, _Dimension* out);
// [x, y].
char EngJsonGetVector2dFromObject(const json::Object& object, const char* name, _Vector2d* out);
// Up to five chars / four floats by position; a null pointer skips its element.
char EngJsonReadNumbersFromObject(const json::Object& object, const char* name, char* a, char* b, char* c, char* d,
                                  char* e);
char EngJsonReadNumbersFromObject(const json::Object& object, const char* name, float* a, float* b, float* c,
                                  float* d);

// ---- Whole objects ------------------------------------------------------------------------------
// The text must hold one JSON object. "File does not exist <%s>" for a missing file.
char EngJsonReadObjectFromFile(json::Object* object, const char* path);
char EngJsonReadObjectFromString(json::Object* object, const char* text);
// The object as compact JSON text in a new block (EngMalloc; free with EngFree); null on failure.
char* EngJsonWriteObjectToString(const json::Object& object);
