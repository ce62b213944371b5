// EngCharset.h - conversions between the engine's narrow text (Windows-1252), UTF-8, UTF-16 and the
// platform's wide text (wchar_t, one code point per unit on Linux).
//
// Every boundary where text enters or leaves the engine in UTF-8 (SDL text input, the clipboard, file
// names on disk, JSON from the web, GTK) converts through here. Table-driven, no locale.
// Decoding is strict: a malformed UTF-8 sequence becomes one U+FFFD and decoding resumes at the first
// byte that does not belong to it.
#pragma once

#include <string>
#include <string_view>

constexpr char32_t ENG_CHARSET_REPLACEMENT = 0xFFFD;

// The Unicode code point of a Windows-1252 byte. The five bytes Windows-1252 leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control code points of the same value, as Windows maps them.
char32_t EngCharsetCp1252ToCodePoint(unsigned char byte);
// The Windows-1252 byte of a code point; false when it has none.
bool EngCharsetCodePointToCp1252(char32_t codePoint, unsigned char* byte);

// Decodes one UTF-8 sequence at text[*pos] and moves *pos past it. A malformed or cut sequence gives
// U+FFFD and moves past its well-formed start only. Requires *pos < text.size().
char32_t EngCharsetDecodeUtf8(std::string_view text, size_t* pos);
// Appends the UTF-8 bytes of a code point (above U+10FFFF: U+FFFD).
void EngCharsetAppendUtf8(std::string* out, char32_t codePoint);

// True when text is well-formed UTF-8 holding at least one non-ASCII character.
bool EngCharsetIsNonAsciiUtf8(std::string_view text);

// Narrow (Windows-1252) <-> UTF-8. Characters without a Windows-1252 form become defaultChar, and
// *usedDefault (when given) is set.
std::string EngCharsetCp1252ToUtf8(std::string_view text);
std::string EngCharsetUtf8ToCp1252(std::string_view text, char defaultChar = '?', bool* usedDefault = nullptr);

// Narrow <-> UTF-16 (surrogate pairs for code points above U+FFFF; a lone surrogate becomes the default).
std::u16string EngCharsetCp1252ToUtf16(std::string_view text);
std::string EngCharsetUtf16ToCp1252(std::u16string_view text, char defaultChar = '?', bool* usedDefault = nullptr);
std::string EngCharsetUtf16ToUtf8(std::u16string_view text);

// Narrow <-> the platform's wide text; wide -> UTF-8.
std::wstring EngCharsetCp1252ToWide(std::string_view text);
std::string EngCharsetWideToCp1252(std::wstring_view text, char defaultChar = '?', bool* usedDefault = nullptr);
std::string EngCharsetWideToUtf8(std::wstring_view text);
