// EngMemory.cpp - allocation and string helpers.
#include "EngMemory.h"

#include "EngDebug.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

// Wraps the C heap, raw memory operations and byte-string searches with argument checks that
// report through the debug log and return. Blocks come straight from malloc, calloc or realloc and
// EngFree hands them to free, so they carry no header of their own and the functions share no
// bookkeeping. The allocating functions log under the caller's name when one is given and under
// ENG_FN otherwise. The four search functions differ in constness and case handling and share one
// template, which gets ENG_FN from them so that an error names the function called.
void* EngMalloc(unsigned size, const char* caller, char zeroFill)
{
  if (size == 0)
  {
    if (caller)
      DebugError(caller, "EngMalloc: Zero size");
    else
      DebugError(ENG_FN, "Zero size");
    return nullptr;
  }
  // calloc clears the block; with malloc its bytes are undefined until the caller writes them.
  void* p = zeroFill ? calloc(1, size) : malloc(size);
  if (!p)
  {
    if (caller)
      DebugError(caller, "EngMalloc: No memory");
    else
      DebugErrorCode(ENG_FN, OMEM);
  }
  return p;
}

void EngFree(void* block, char complain, const char* caller)
{
  if (block)
  {
    free(block);
    return;
  }
  if (!complain)
    return;
  if (caller)
    DebugError(caller, "EngFree: Zero size");
  else
    DebugError(ENG_FN, "Zero size");
}

void* EngRealloc(void* block, unsigned size, const char* caller)
{
  const char* problem = nullptr;
  if (size == 0)
    problem = "Zero size";
  else if (!block)
    problem = "No old memory pointer";
  if (problem)
  {
    if (caller)
      DebugError(caller, "EngRealloc: %s", problem);
    else
      DebugError(ENG_FN, "%s", problem);
    return nullptr;
  }
  // realloc may move the block. On success the old pointer is dead, on failure it still owns the
  // memory, so the caller must keep it until the result is known not to be null.
  void* p = realloc(block, size);
  if (!p)
  {
    if (caller)
      DebugError(caller, "EngRealloc: No memory");
    else
      DebugErrorCode(ENG_FN, OMEM);
  }
  return p;
}

char* EngMallocStringFromString(const char* text, char complain, const char* caller)
{
  if (!text)
  {
    if (complain)
      DebugErrorCode(caller ? caller : ENG_FN, DNEX);
    return nullptr;
  }
  if (!text[0] && complain)
  {
    DebugErrorCode(caller ? caller : ENG_FN, NVAL);
    return nullptr;
  }
  unsigned n = unsigned(strlen(text)) + 1;
  char* copy = static_cast<char*>(malloc(n));
  if (!copy)
  {
    DebugErrorCode(caller ? caller : ENG_FN, OMEM);
    return nullptr;
  }
  memcpy(copy, text, n);
  return copy;
}

void EngCopyMemory(void* dest, const void* src, unsigned size)
{
  if (!dest || !src || size == 0)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  // memmove, not memcpy, so the two ranges may overlap.
  memmove(dest, src, size);
}

void EngZeroMemory(void* dest, unsigned size)
{
  if (!dest || size == 0)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  memset(dest, 0, size);
}

char* EngSafeStrcpy(char* dest, const char* src, unsigned size)
{
  if (!dest)
  {
    DebugError(ENG_FN, "No string");
    return nullptr;
  }
  if (size == 0)
    return dest;
  if (!src || !src[0])
  {
    dest[0] = 0;
    return dest;
  }
  strncpy(dest, src, size);
  // strncpy writes no terminator when src fills all size bytes: size 4 and "abcdef" give "abcd",
  // which this line cuts to "abc".
  dest[size - 1] = 0;
  return dest;
}

bool EngIsWordEnd(char c)
{
  return c == 0 || c == 9 || c == 10 || c == 13 || c == 32;
}

namespace
{
template <bool IgnoreCase>
const char* FindSubstring(const char* fn, const char* text, const char* search, char wholeWord)
{
  if (!text || !search || !search[0])
  {
    DebugError(fn, "Invalid parameters");
    return nullptr;
  }
  size_t tl = strlen(text), sl = strlen(search);
  if (tl == 0 || tl < sl)
    return nullptr;
  for (size_t i = 0; i + sl <= tl; ++i)
  {
    bool match = IgnoreCase ? strncasecmp(text + i, search, sl) == 0 : strncmp(text + i, search, sl) == 0;
    // text[i + sl] is at most the terminating NUL, which counts as a word end. A failed end test
    // only moves the search on: "cat" as a whole word in "cats cat" is found at 5.
    if (match && (!wholeWord || EngIsWordEnd(text[i + sl])))
      return text + i;
  }
  return nullptr;
}
}  // namespace

const char* EngStrStr(const char* text, const char* search, char wholeWord)
{
  return FindSubstring<false>(ENG_FN, text, search, wholeWord);
}

char* EngStrStr(char* text, const char* search, char wholeWord)
{
  return const_cast<char*>(FindSubstring<false>(ENG_FN, text, search, wholeWord));
}

const char* EngStrIStr(const char* text, const char* search, char wholeWord)
{
  return FindSubstring<true>(ENG_FN, text, search, wholeWord);
}

char* EngStrIStr(char* text, const char* search, char wholeWord)
{
  return const_cast<char*>(FindSubstring<true>(ENG_FN, text, search, wholeWord));
}

const char* EngIDToString(EngUInt32 id)
{
  static char buf[5] = "XXXX";
  // Each cast keeps the low 8 bits of the shifted value: 0x53544152 gives "STAR".
  buf[0] = char(id >> 24);
  buf[1] = char(id >> 16);
  buf[2] = char(id >> 8);
  buf[3] = char(id);
  buf[4] = 0;
  return buf;
}

const char* EngStringOrNone(const char* text)
{
  return text ? text : "(none)";
}

void EngSetColourRGBA(_ColourRGBA* colour, float red, float green, float blue, float alpha)
{
  if (!colour)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  *colour = {red, green, blue, alpha};
}
