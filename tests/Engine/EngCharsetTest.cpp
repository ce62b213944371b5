// Windows-1252, UTF-8, UTF-16 and wide text, and EngUnicode.
#include "EngCharset.h"
#include "EngUnicode.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

// Each row is checked in both directions, and the narrow text also makes a trip through UTF-16, so
// a wrong table entry can't hide behind a matching error in the reverse conversion.
TEST(Charset, Windows1252AndUtf8BothWays)
{
  struct Case
  {
    const char* narrow;
    const char* utf8;
  } cases[] = {
    {"plain", "plain"},
    {"\x80", "\xe2\x82\xac"},               // euro sign
    {"\x8a\x9a\x8c\x9c", "\xc5\xa0\xc5\xa1\xc5\x92\xc5\x93"},  // S/s caron, OE/oe
    {"\x91\x92\x93\x94", "\xe2\x80\x98\xe2\x80\x99\xe2\x80\x9c\xe2\x80\x9d"},
    {"\x85\x96\x97\x99\x9f", "\xe2\x80\xa6\xe2\x80\x93\xe2\x80\x94\xe2\x84\xa2\xc5\xb8"},
    {"\x81\x8d\x8f\x90\x9d", "\xc2\x81\xc2\x8d\xc2\x8f\xc2\x90\xc2\x9d"},  // undefined: C1 controls
    {"\xa0\xe9\xff", "\xc2\xa0\xc3\xa9\xc3\xbf"},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(EngCharsetCp1252ToUtf8(c.narrow), c.utf8);
    bool lossy = false;
    EXPECT_EQ(EngCharsetUtf8ToCp1252(c.utf8, '?', &lossy), c.narrow);
    EXPECT_FALSE(lossy);
    EXPECT_EQ(EngCharsetUtf16ToCp1252(EngCharsetCp1252ToUtf16(c.narrow)), c.narrow);
  }
  // Every narrow byte survives the round trips.
  std::string all;
  // Zero is left out, so the string holds the 255 byte values 1 to 255 with no terminator among
  // them.
  for (int b = 1; b < 256; ++b)
    all.push_back(char(b));
  EXPECT_EQ(EngCharsetUtf8ToCp1252(EngCharsetCp1252ToUtf8(all)), all);
  EXPECT_EQ(EngCharsetWideToCp1252(EngCharsetCp1252ToWide(all)), all);
}

TEST(Charset, MalformedAndForeignText)
{
  struct Case
  {
    // "\xe2" "A" is split in two because a hex escape takes in every hex digit after it, and A is
    // one.
    const char* utf8;
    const char* narrow;
    bool lossy;
  } cases[] = {
    {"\xe2\x82", "?", true},            // cut short
    {"\xe2" "A", "?A", true},           // not a continuation: the next byte is kept
    {"\xc0\xaf", "??", true},           // overlong
    {"\xed\xa0\x80", "???", true},      // surrogate
    {"\xf0\x9f\x98\x80", "?", true},    // outside Windows-1252
    {"\xe4\xb8\xad!", "?!", true},
    {"ok", "ok", false},
  };
  for (const Case& c : cases)
  {
    // The flag starts false for each row, so a true result can only come from this conversion.
    bool lossy = false;
    // A sequence that is merely cut short gives one '?', while an overlong form or an encoded
    // surrogate gives one for each byte.
    EXPECT_EQ(EngCharsetUtf8ToCp1252(c.utf8, '?', &lossy), c.narrow) << c.utf8;
    EXPECT_EQ(lossy, c.lossy) << c.utf8;
  }
  EXPECT_TRUE(EngCharsetIsNonAsciiUtf8("caf\xc3\xa9"));
  EXPECT_FALSE(EngCharsetIsNonAsciiUtf8("caf\xe9"));
  EXPECT_FALSE(EngCharsetIsNonAsciiUtf8("ascii"));
  // UTF-16 holds this character as a surrogate pair, which must be joined into one four-byte
  // sequence. The lone surrogate below becomes U+FFFD, the replacement character.
  EXPECT_EQ(EngCharsetUtf16ToUtf8(u"\U0001F600"), "\xf0\x9f\x98\x80");
  EXPECT_EQ(EngCharsetUtf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xef\xbf\xbd");
}

TEST(Unicode, NarrowAndWideCopies)
{
  EngUnicode narrow("Caf\xe9 \x80", 0);
  EXPECT_STREQ(narrow.GetAsciiString(), "Caf\xe9 \x80");
  EXPECT_EQ(std::wstring(narrow.GetUnicodeString(0, 1)), L"Caf\u00e9 \u20ac");

  EngUnicode wide(L"Caf\u00e9", 0);
  EXPECT_STREQ(wide.GetAsciiString(), "Caf\xc3\xa9");  // UTF-8 for the web and the system

  // With no text, the two arguments decide the outcome: (0, 1) logs and gives an empty string, (1,
  // 0) gives null.
  EngUnicode empty("", 0);
  TestClearLog();
  EXPECT_STREQ(empty.GetAsciiString(0, 1), "");
  EXPECT_TRUE(TestLogContains("No string"));
  EXPECT_EQ(empty.GetAsciiString(1, 0), nullptr);

  EngUnicode kept("raw", 1);
  EXPECT_STREQ(kept.GetAsciiString(), "raw");

  // Four characters of three UTF-8 bytes each need 13 bytes where the copy has 11.
  TestClearLog();
  EngUnicode euros(L"\u20ac\u20ac\u20ac\u20ac", 0);
  EXPECT_TRUE(TestLogContains("13 > 11."));
  // The copy is cut between characters: three take 9 bytes plus the terminator, and no part of the
  // fourth is left behind.
  EXPECT_STREQ(euros.GetAsciiString(), "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac");

  // The size includes the terminator: "abc" fills all four bytes, "abcd" would need five.
  char out[4];
  EXPECT_FALSE(EngUnicodeConvertUnicodeStrToAnsi(L"abcd", out, sizeof(out)));
  EXPECT_TRUE(EngUnicodeConvertUnicodeStrToAnsi(L"abc", out, sizeof(out)));
  EXPECT_STREQ(out, "abc");
  EXPECT_FALSE(EngUnicodeConvertUnicodeStrToAnsi(nullptr, out, sizeof(out)));
}
