// EngCharset.cpp - Windows-1252, UTF-8, UTF-16 and wide text conversions.
#include "EngCharset.h"

namespace
{
// Code points of the bytes 0x80..0x9F (the rest of Windows-1252 equals Latin-1).
constexpr char16_t kCp1252High[32] = {
  0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
  0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
  0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Continuation bytes have the form 10xxxxxx, so masking with C0 and comparing with 80 accepts
// 0x80..0xBF.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Shared last step of the conversions to narrow text. *usedDefault is only ever set to true here,
// so one flag gathers the result of a whole text and the caller must clear it beforehand.
char NarrowOf(char32_t cp, char defaultChar, bool* usedDefault)
{
  unsigned char b;
  if (EngCharsetCodePointToCp1252(cp, &b))
    return char(b);
  if (usedDefault)
    *usedDefault = true;
  return defaultChar;
}

// Decodes one code point of UTF-16 at text[*pos]; a lone surrogate gives U+FFFD.
char32_t DecodeUtf16(std::u16string_view text, size_t* pos)
{
  char32_t u = text[(*pos)++];
  // A pair is consumed only when a low surrogate really follows: D83D DE00 gives 0x10000 + (0x3D
  // << 10) + 0x200 = U+1F600. Otherwise only the first unit is consumed and the next one is
  // decoded on its own.
  if (u >= 0xD800 && u <= 0xDBFF && *pos < text.size() && text[*pos] >= 0xDC00 && text[*pos] <= 0xDFFF)
    return 0x10000 + ((u - 0xD800) << 10) + (char32_t(text[(*pos)++]) - 0xDC00);
  if (u >= 0xD800 && u <= 0xDFFF)
    return ENG_CHARSET_REPLACEMENT;
  return u;
}
}  // namespace

char32_t EngCharsetCp1252ToCodePoint(unsigned char byte)
{
  return (byte >= 0x80 && byte <= 0x9F) ? char32_t(kCp1252High[byte - 0x80]) : char32_t(byte);
}

bool EngCharsetCodePointToCp1252(char32_t cp, unsigned char* byte)
{
  // 0x80..0x9F is left out of the direct path because those code points differ from the bytes. The
  // search below still finds U+0081 at its own place, while U+0080 has no byte and fails; *byte is
  // then untouched.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
  {
    *byte = (unsigned char)cp;
    return true;
  }
  for (int i = 0; i < 32; ++i)
  {
    if (kCp1252High[i] == cp)
    {
      *byte = (unsigned char)(0x80 + i);
      return true;
    }
  }
  return false;
}

char32_t EngCharsetDecodeUtf8(std::string_view text, size_t* pos)
{
  const size_t start = *pos;
  const unsigned char lead = (unsigned char)text[start];
  *pos = start + 1;
  if (lead < 0x80)
    return lead;
  int extra;
  char32_t cp;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte (no overlongs, no surrogates)
  // C0 and C1 could only begin overlong forms and F5 upwards would pass U+10FFFF, so neither is
  // accepted as a lead. They end in the last branch, which consumes just that byte.
  if (lead >= 0xC2 && lead <= 0xDF)
  {
    extra = 1;
    cp = lead & 0x1F;
  }
  else if (lead >= 0xE0 && lead <= 0xEF)
  {
    extra = 2;
    cp = lead & 0x0F;
    // After E0 a second byte below A0 would encode less than U+0800; after ED one above 9F would
    // encode a surrogate.
    if (lead == 0xE0)
      lo = 0xA0;
    else if (lead == 0xED)
      hi = 0x9F;
  }
  else if (lead >= 0xF0 && lead <= 0xF4)
  {
    extra = 3;
    cp = lead & 0x07;
    // After F0 a second byte below 90 would encode less than U+10000; after F4 one above 8F would
    // pass U+10FFFF.
    if (lead == 0xF0)
      lo = 0x90;
    else if (lead == 0xF4)
      hi = 0x8F;
  }
  else
    return ENG_CHARSET_REPLACEMENT;
  // A malformed sequence is replaced as a whole up to its first bad byte (the "maximal subpart"), so a
  // sequence cut short gives one U+FFFD and a byte that does not belong starts the next character.
  for (int i = 1; i <= extra; ++i)
  {
    if (start + size_t(i) >= text.size())
    {
      *pos = start + size_t(i);
      return ENG_CHARSET_REPLACEMENT;
    }
    unsigned char c = (unsigned char)text[start + size_t(i)];
    // The bad byte is not consumed: E2 82 41 gives one U+FFFD and leaves *pos at 41. Since i
    // starts at 1, *pos still moves by at least one byte, which the callers' loops need to end.
    if (i == 1 ? (c < lo || c > hi) : !IsContinuation(c))
    {
      *pos = start + size_t(i);
      return ENG_CHARSET_REPLACEMENT;
    }
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (c & 0x3F);
  }
  *pos = start + 1 + size_t(extra);
  return cp;
}

void EngCharsetAppendUtf8(std::string* out, char32_t cp)
{
  // Only values above the Unicode range are replaced here. Surrogates would be encoded as they
  // are, so callers replace them first.
  if (cp > 0x10FFFF)
    cp = ENG_CHARSET_REPLACEMENT;
  if (cp < 0x80)
    out->push_back(char(cp));
  else if (cp < 0x800)
  {
    out->push_back(char(0xC0 | (cp >> 6)));
    out->push_back(char(0x80 | (cp & 0x3F)));
  }
  else if (cp < 0x10000)
  {
    out->push_back(char(0xE0 | (cp >> 12)));
    out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(char(0x80 | (cp & 0x3F)));
  }
  else
  {
    out->push_back(char(0xF0 | (cp >> 18)));
    out->push_back(char(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(char(0x80 | (cp & 0x3F)));
  }
}

bool EngCharsetIsNonAsciiUtf8(std::string_view text)
{
  bool nonAscii = false;
  for (size_t pos = 0; pos < text.size();)
  {
    if ((unsigned char)text[pos] < 0x80)
    {
      ++pos;
      continue;
    }
    size_t before = pos;
    char32_t cp = EngCharsetDecodeUtf8(text, &pos);
    // The decoder returns U+FFFD both for malformed input and for a well-formed EF BF BD, so the
    // consumed bytes decide which it was.
    if (cp == ENG_CHARSET_REPLACEMENT && text.substr(before, pos - before) != "\xEF\xBF\xBD")
      return false;  // malformed, not a genuine U+FFFD
    nonAscii = true;
  }
  return nonAscii;
}

std::string EngCharsetCp1252ToUtf8(std::string_view text)
{
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    EngCharsetAppendUtf8(&out, EngCharsetCp1252ToCodePoint((unsigned char)c));
  return out;
}

// A malformed sequence decodes to U+FFFD, which has no narrow byte, so it becomes a single
// defaultChar. Each step consumes at least one byte, so the result is never longer than the input.
std::string EngCharsetUtf8ToCp1252(std::string_view text, char defaultChar, bool* usedDefault)
{
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();)
    out.push_back(NarrowOf(EngCharsetDecodeUtf8(text, &pos), defaultChar, usedDefault));
  return out;
}

std::u16string EngCharsetCp1252ToUtf16(std::string_view text)
{
  std::u16string out;
  out.reserve(text.size());
  for (char c : text)
    out.push_back(char16_t(EngCharsetCp1252ToCodePoint((unsigned char)c)));
  return out;
}

// A surrogate pair is one character and yields one defaultChar, not two.
std::string EngCharsetUtf16ToCp1252(std::u16string_view text, char defaultChar, bool* usedDefault)
{
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();)
    out.push_back(NarrowOf(DecodeUtf16(text, &pos), defaultChar, usedDefault));
  return out;
}

std::string EngCharsetUtf16ToUtf8(std::u16string_view text)
{
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();)
    EngCharsetAppendUtf8(&out, DecodeUtf16(text, &pos));
  return out;
}

std::wstring EngCharsetCp1252ToWide(std::string_view text)
{
  std::wstring out;
  out.reserve(text.size());
  for (char c : text)
    out.push_back(wchar_t(EngCharsetCp1252ToCodePoint((unsigned char)c)));
  return out;
}

std::string EngCharsetWideToCp1252(std::wstring_view text, char defaultChar, bool* usedDefault)
{
  std::string out;
  out.reserve(text.size());
  for (wchar_t c : text)
    out.push_back(NarrowOf(char32_t(c), defaultChar, usedDefault));
  return out;
}

std::string EngCharsetWideToUtf8(std::wstring_view text)
{
  std::string out;
  out.reserve(text.size());
  for (wchar_t c : text)
  {
    char32_t cp = char32_t(c);
    // A wide unit is taken as a whole code point, so surrogates are not paired here; each becomes
    // its own U+FFFD.
    EngCharsetAppendUtf8(&out, (cp >= 0xD800 && cp <= 0xDFFF) ? ENG_CHARSET_REPLACEMENT : cp);
  }
  return out;
}
