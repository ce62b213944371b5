// EngText.cpp - text checks and pieces: line reading, numbers, names, e-mail addresses, upper case,
// markers and URL encoding (see EngText.h).
#include "EngText.h"

#include "EngDebug.h"
#include "EngMemory.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

// The source needs len readable bytes but no terminator of its own, which lets
// EngMiscGetStringInBetweenStrings copy a piece out of the middle of a longer text. A len of 0
// gives an empty string in its own block, not null.
char* EngMiscNewTextBlock(const char* text, size_t len, const char* tag)
{
  char* block = (char*)EngMalloc(unsigned(len + 1), tag, 0);
  if (!block)
    return nullptr;
  memcpy(block, text, len);
  block[len] = 0;
  return block;
}

char EngMiscGetLineFromData(_EngMiscGetLineFromDataInfo* info, char* buffer, unsigned size)
{
  if (!info || !info->data)
  {
    DebugError(ENG_FN, "Invalid parameters");
    return 0;
  }
  if (!buffer || size == 0)
  {
    DebugError(ENG_FN, "No line.");
    return 0;
  }
  const char* start = info->data + info->position;
  buffer[0] = 0;
  // The terminator of the data marks the end. The buffer has already been emptied, so a caller
  // that ignores the 0 sees an empty line rather than the previous one.
  if (!start[0])
    return 0;
  const char* lf = strchr(start, '\n');
  if (!lf)
  {
    EngSafeStrcpy(buffer, start, size);
    // Without a line feed the position moves only by what was copied, so a tail longer than the
    // buffer continues with the next call.
    info->position += int(strlen(buffer));
    return 1;
  }
  // A line longer than the buffer is cut; the rest of it is skipped with its line feed.
  size_t len = size_t(lf - start);
  // With size 4 and the line "abcdef", len drops from 6 to 3: "abc" is delivered and "def" is
  // passed over, because the position is set from lf and not from len.
  if (len > size - 1)
    len = size - 1;
  memcpy(buffer, start, len);
  buffer[len] = 0;
  info->position = int(lf + 1 - info->data);
  // Looking one character past the line feed tells whether more follows: "a\nb\n" answers 1 for
  // "a" and 2 for "b".
  return lf[1] ? 1 : 2;
}

bool EngMiscGetLongFromString(const char* text, long* value)
{
  if (!text || !value)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  // The scan comes first because strtol alone would also accept leading blanks and a "+".
  for (const char* p = text[0] == '-' ? text + 1 : text; *p; ++p)
  {
    if (*p < '0' || *p > '9')
    {
      DebugError(ENG_FN, "String is not valid.");
      return false;
    }
  }
  // strtol rather than "%ld": a number beyond the range of long is refused, not undefined.
  errno = 0;
  char* end = nullptr;
  long v = strtol(text, &end, 10);
  // An empty text and a lone "-" pass the scan above; strtol converts nothing there and leaves end
  // at text. ERANGE is meaningful only because errno was cleared before the call.
  if (end == text || *end || errno == ERANGE)
  {
    DebugError(ENG_FN, "Could not parse string.");
    return false;
  }
  *value = v;
  return true;
}

// Checks the form only, not the range: a digit string too long for a long is true here, yet
// EngMiscGetLongFromString refuses it.
bool EngMiscIsStringANumber(const char* text, char allowMinus)
{
  if (!text || !text[0])
    return false;
  if (text[0] == '-')
  {
    if (!allowMinus || !text[1])
      return false;
    text++;
  }
  for (; *text; ++text)
    if (*text < '0' || *text > '9')
      return false;
  return true;
}

static bool IsAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool EngMiscIsStringValid(const char* text, char blank, char dot, char comma, char minus)
{
  if (!text || !text[0])
    return false;
  for (; *text; ++text)
  {
    char c = *text;
    if (IsAsciiAlnum(c) || (blank && c == ' ') || (dot && c == '.') || (comma && c == ',') || (minus && c == '-'))
      continue;
    return false;
  }
  return true;
}

bool EngMiscIsEmailAddressValid(const char* text, int maximum)
{
  if (!text || !text[0])
    return false;
  size_t len = strlen(text);
  // The limit counts the terminator: with maximum 64 the longest address accepted has 63
  // characters.
  if (len < 3 || (maximum > 0 && len >= size_t(maximum)))
    return false;
  const char* at = nullptr;
  for (const char* p = text; *p; ++p)
  {
    unsigned char c = (unsigned char)*p;
    if (c <= ' ' || c >= 127)
      return false;
    if (c == '@')
    {
      if (at)
        return false;
      at = p;
    }
  }
  return at && at != text && at[1] && strchr(at + 1, '.');
}

void EngMiscMakeStringUpperCase(char* text)
{
  if (!text)
    return;
  for (; *text; ++text)
  {
    // Where char is signed, the accented letters are negative and would miss the ranges from 0xE0
    // up, hence the unsigned copy.
    unsigned char c = (unsigned char)*text;
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xF6) || (c >= 0xF9 && c <= 0xFE))
      c = (unsigned char)(c - 0x20);
    else if (c == 0xFF)
      c = 0x9F;  // y with diaeresis: its capital sits at 0x9F in Windows-1252
    *text = char(c);
  }
}

bool EngMiscRemoveTrailingNewLines(char* text)
{
  if (!text || !text[0])
    return false;
  size_t len = strlen(text);
  // The len test stops the loop on a text made only of line ends, which becomes empty. "ab\r\n\n"
  // becomes "ab".
  while (len > 0 && (text[len - 1] == '\r' || text[len - 1] == '\n'))
    text[--len] = 0;
  return true;
}

const char* EngMiscMatchStringInString(const char* text, const char* search, char after)
{
  if (!search || !search[0])
  {
    DebugErrorCode(ENG_FN, BAPA);
    return nullptr;
  }
  if (!text || !text[0])
    return nullptr;
  const char* p = strstr(text, search);
  if (!p)
    return nullptr;
  // The result points into text and is not a copy. When the occurrence closes the text, the
  // advanced pointer stands on the terminator, so it is an empty string and not null.
  return after ? p + strlen(search) : p;
}

char* EngMiscGetStringInBetweenStrings(const char* text, const char* start, const char* end)
{
  if (!text || !text[0])
    return nullptr;
  if (!start || !start[0] || !end || !end[0])
  {
    DebugErrorCode(ENG_FN, BAPA);
    return nullptr;
  }
  // For "a[bc]d" with "[" and "]", from moves to "bc]d" and to stops at "]", giving "bc". Adjacent
  // markers give an empty block; null means a marker is missing or the allocation failed.
  const char* from = strstr(text, start);
  if (!from)
    return nullptr;
  from += strlen(start);
  // An end marker that closes the text exactly counts as found.
  const char* to = strstr(from, end);
  if (!to)
    return nullptr;
  return EngMiscNewTextBlock(from, size_t(to - from), "EngMiscGetStringInBetweenStrings");
}

char EngMiscHexDigit(int value) { return "0123456789abcdef"[value & 15]; }

char* EngMiscURLEncode(const char* text)
{
  if (!text)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return nullptr;
  }
  size_t len = strlen(text);
  // The worst case is every byte escaped, three characters for one, plus the terminator.
  char* out = (char*)EngMalloc(unsigned(len * 3 + 1), "EngMiscURLEncode", 0);
  if (!out)
    return nullptr;
  char* o = out;
  for (const char* p = text; *p; ++p)
  {
    char c = *p;
    if (IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
      *o++ = c;
    else
    {
      // Unsigned, so that the shift brings in no sign bits. EngMiscHexDigit masks to the low four
      // bits, so the second call can take the whole byte: 0xE9 becomes "%e9".
      unsigned char b = (unsigned char)c;
      *o++ = '%';
      *o++ = EngMiscHexDigit(b >> 4);
      *o++ = EngMiscHexDigit(b);
    }
  }
  *o = 0;
  return out;
}
