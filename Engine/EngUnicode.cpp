// EngUnicode.cpp - narrow and wide copies of one text.
#include "EngUnicode.h"

#include "EngCharset.h"
#include "EngDebug.h"
#include "EngMemory.h"

#include <cstring>
#include <cwchar>

// Only the pointer to text is kept, so the caller's text must outlive this object. A null or empty
// text makes no copy, and the getters then fall back to their empty or null result.
EngUnicode::EngUnicode(const char* text, char noConvert)
{
  narrowSource = text;
  if (!text || !text[0])
    return;
  if (noConvert)
  {
    noConversion = 1;
    return;
  }
  std::wstring wide = EngCharsetCp1252ToWide(text);
  wideCopy = (wchar_t*)EngMalloc(unsigned((wide.size() + 1) * sizeof(wchar_t)), "EngUnicode::EngUnicode", 0);
  if (!wideCopy)
  {
    DebugError(ENG_FN, "No memory (A2U)");
    return;
  }
  wmemcpy(wideCopy, wide.c_str(), wide.size() + 1);
  ownsWide = 1;
}

EngUnicode::EngUnicode(const wchar_t* text, char flag)
{
  if (flag)
    DebugError(ENG_FN, "Should never be called with only flag set");
  wideSource = text;
  if (!text || !text[0])
    return;
  const size_t len = wcslen(text);
  // Room for two UTF-8 bytes per character and some spare, which is enough for most Latin text but
  // not for scripts that need three. Four three-byte characters need 13 bytes with the terminator
  // while size is 11, so the cut below applies.
  const unsigned size = unsigned(2 * len + 3);
  narrowCopy = (char*)EngMalloc(size + 1, "EngUnicode::EngUnicode", 1);
  if (!narrowCopy)
  {
    DebugError(ENG_FN, "No memory (U2A)");
    return;
  }
  ownsNarrow = 1;
  if (!EngUnicodeConvertUnicodeStrToAnsi(text, narrowCopy, size))
  {
    DebugError(ENG_FN, "Could not convert string to ascii");
    // Keep what fits, cut at a character boundary so the copy stays well-formed UTF-8.
    std::string utf8 = EngCharsetWideToUtf8(text);
    // In that example cut starts at 10, inside the fourth character, and steps back to its first
    // byte at 9, leaving three whole characters. The conversion failed because utf8 has at least
    // size bytes, so this index is in range.
    size_t cut = size - 1;
    while (cut > 0 && (utf8[cut] & 0xC0) == 0x80)
      --cut;
    memcpy(narrowCopy, utf8.data(), cut);
    narrowCopy[cut] = 0;
  }
}

EngUnicode::~EngUnicode()
{
  if (ownsWide)
    EngFree(wideCopy, 0, ENG_FN);
  if (ownsNarrow)
    EngFree(narrowCopy, 0, ENG_FN);
}

// The returned pointer belongs to the caller's source text or to this object, so it must not be
// freed or kept beyond either.
const char* EngUnicode::GetAsciiString(char allowAbsent, char report)
{
  if (noConversion)
  {
    if (narrowSource || allowAbsent)
      return narrowSource;
    if (report)
      DebugError(ENG_FN, "No string (NCN)");
    return "";
  }
  if (narrowSource && narrowSource[0])
    return narrowSource;
  if (narrowCopy || allowAbsent)
    return narrowCopy;
  if (report)
    DebugError(ENG_FN, "No string");
  return "";
}

const wchar_t* EngUnicode::GetUnicodeString(char allowAbsent, char report)
{
  if (wideSource && wideSource[0])
    return wideSource;
  if (wideCopy || allowAbsent)
    return wideCopy;
  if (report)
    DebugError(ENG_FN, "No string");
  return L"";
}

// The length is checked before anything is written, so output is untouched when the result is
// false.
bool EngUnicodeConvertUnicodeStrToAnsi(const wchar_t* text, char* output, unsigned size)
{
  if (!text || !output || size == 0)
    return false;
  std::string utf8 = EngCharsetWideToUtf8(text);
  const size_t needed = utf8.size() + 1;
  if (needed > size)
  {
    DebugError(ENG_FN, "%d > %d.", int(needed), int(size));
    return false;
  }
  memcpy(output, utf8.c_str(), needed);
  return true;
}
