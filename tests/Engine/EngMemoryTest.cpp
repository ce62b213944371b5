// Memory and string helpers: the edge cases callers rely on.
#include "EngMemory.h"

#include "EngDebug.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

// Pins down how the allocation, string and small memory helpers treat null, empty and zero-size
// input. Results are checked directly, and complaints through the debug log, whose lines carry the
// caller's name passed to the helper. Where silence matters, the number of messages is checked as
// well.
TEST(Memory, AllocationEdgeCases)
{
  TestClearLog();
  EXPECT_EQ(EngMalloc(0, "Tester::Make", 0), nullptr);
  EXPECT_TRUE(TestLogContains("( Tester::Make )    EngMalloc: Zero size"));

  char* block = static_cast<char*>(EngMalloc(16, "Tester::Make", 1));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(block[i], 0);
  // The null result is not stored in block, because the next call still needs the old pointer.
  EXPECT_EQ(EngRealloc(block, 0, "X"), nullptr);  // the old block stays valid
  block = static_cast<char*>(EngRealloc(block, 64, "X"));
  ASSERT_NE(block, nullptr);
  EngFree(block, 1, "X");

  // Unlike the standard realloc, a null old pointer is refused and does not allocate.
  EXPECT_EQ(EngRealloc(nullptr, 8, "X"), nullptr);
  EXPECT_TRUE(TestLogContains("( X )    EngRealloc: No old memory pointer"));

  TestClearLog();
  // With 0 as the second argument a null pointer is accepted silently; with 1 it is logged.
  EngFree(nullptr, 0, "X");
  EXPECT_EQ(DebugGetNumMessages(), 0);
  EngFree(nullptr, 1, "X");
  EXPECT_TRUE(TestLogContains("( X )    EngFree: Zero size"));
}

TEST(Memory, StringCopies)
{
  EXPECT_EQ(EngMallocStringFromString(nullptr, 0, "X"), nullptr);
  // The second argument decides about empty text: 1 refuses it, 0 returns an empty copy that has
  // to be freed.
  EXPECT_EQ(EngMallocStringFromString("", 1, "X"), nullptr);
  char* empty = EngMallocStringFromString("", 0, "X");
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  EngFree(empty, 1, "X");
  char* copy = EngMallocStringFromString("serve", 1, "X");
  EXPECT_STREQ(copy, "serve");
  EngFree(copy, 1, "X");

  char dest[12];
  memset(dest, 'z', sizeof(dest));
  // The size includes the terminator, so 8 leaves room for seven characters.
  EXPECT_STREQ(EngSafeStrcpy(dest, "0123456789", 8), "0123456");
  EXPECT_EQ(dest[7], 0);
  EXPECT_EQ(dest[8], 'z');  // nothing past size is touched
  EXPECT_STREQ(EngSafeStrcpy(dest, nullptr, 8), "");
  EXPECT_EQ(EngSafeStrcpy(nullptr, "a", 8), nullptr);
  // A size of 0 must write nothing, not even a terminator.
  dest[0] = 'q';
  EngSafeStrcpy(dest, "abc", 0);
  EXPECT_EQ(dest[0], 'q');
}

TEST(Memory, SubstringSearchTestsOnlyTheEndOfAWord)
{
  // In "cleft" the match at 1 counts as whole because only its end is tested. In "lefts left" the
  // match at 0 fails that test and the search goes on to 6.
  struct Case
  {
    const char* text;
    const char* search;
    char whole;
    int at;  // -1: not found
  } cases[] = {
    {"left foot", "left", 1, 0}, {"lefts", "left", 1, -1}, {"cleft", "left", 1, 1},
    {"lefts left", "left", 1, 6}, {"lefts", "left", 0, 0}, {"", "left", 0, -1}, {"le", "left", 0, -1},
  };
  for (const Case& c : cases)
  {
    const char* r = EngStrStr(c.text, c.search, c.whole);
    EXPECT_EQ(r ? int(r - c.text) : -1, c.at) << c.text << " / " << c.search;
  }
  const char* text = "Left Foot";
  EXPECT_EQ(EngStrIStr(text, "foot", 1), text + 5);
  EXPECT_EQ(EngStrStr(text, "foot", 1), nullptr);
  TestClearLog();
  // Empty search text is refused, where the standard strstr would return the start of the text.
  EXPECT_EQ(EngStrStr(text, "", 0), nullptr);
  EXPECT_TRUE(TestLogContains("Invalid parameters"));
}

TEST(Memory, SmallHelpers)
{
  const char* first = EngIDToString(EngFourCC("STAR"));
  EXPECT_STREQ(first, "STAR");
  EngIDToString('PAUS');
  EXPECT_STREQ(first, "PAUS");  // one static buffer, overwritten by each call
  EXPECT_STREQ(EngStringOrNone(nullptr), "(none)");
  // The terminating zero counts too, which lets a word at the very end of a text match as whole.
  for (char c : {'\0', '\t', '\n', '\r', ' '})
    EXPECT_TRUE(EngIsWordEnd(c));
  EXPECT_FALSE(EngIsWordEnd('-'));
  _ColourRGBA colour;
  EngSetColourRGBA(&colour, 0.1f, 0.2f, 0.3f, 0.4f);
  EXPECT_FLOAT_EQ(colour.alpha, 0.4f);
  TestClearLog();
  EngCopyMemory(nullptr, "x", 1);
  EngZeroMemory(&colour, 0);
  // One message for the null destination and one for the zero size.
  EXPECT_EQ(DebugGetNumMessages(), 2);
}
