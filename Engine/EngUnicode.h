// EngUnicode.h - one text held as narrow text and as wide text.
//
// From narrow text (Windows-1252) the wide copy holds the same characters. From wide text the narrow
// copy is UTF-8 (for the web and the system, which take UTF-8). Wide text is the platform's wchar_t:
// one code point per unit here.
#pragma once

class EngUnicode
{
public:
  // The text is borrowed, not copied; noConversion keeps only the narrow text.
  EngUnicode(const char* text, char noConversion);
  EngUnicode(const wchar_t* text, char flag);
  ~EngUnicode();
  EngUnicode(const EngUnicode&) = delete;
  EngUnicode& operator=(const EngUnicode&) = delete;

  // The narrow text: the source when narrow, else the UTF-8 copy. On failure (logged only with
  // report) an empty text; with allowAbsent a missing text may come back as null.
  const char* GetAsciiString(char allowAbsent, char report);
  const char* GetAsciiString() { return GetAsciiString(0, 0); }
  // The wide copy (an empty text on failure).
  const wchar_t* GetUnicodeString(char allowAbsent, char report);

private:
  char ownsWide = 0;
  char ownsNarrow = 0;
  wchar_t* wideCopy = nullptr;
  char* narrowCopy = nullptr;
  char noConversion = 0;
  const wchar_t* wideSource = nullptr;
  const char* narrowSource = nullptr;
};

// text in UTF-8 into output (size bytes, terminator included). False, with "%d > %d." (needed, size) when
// it does not fit, or for absent arguments or a size of 0.
bool EngUnicodeConvertUnicodeStrToAnsi(const wchar_t* text, char* output, unsigned size);
