// Text files in four encodings: byte-order marks, line ends, conversions, writers.
#include "EngTextFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct ReadResult
{
  std::vector<std::string> lines;
  // Stays -1 when the file cannot be opened, which differs from a file that opens but has no
  // lines.
  int encoding = -1;
  int usedDefault = 0;
};

// Opens with detection, so the encoding reported is the one the class worked out itself. ReadLine
// returns 0 for each line it delivers, and another value ends the loop.
ReadResult ReadAll(const std::string& path, int bufferSize = 0)
{
  ReadResult r;
  TextFile f;
  if (f.Open(path.c_str(), TEXTFILE_READ, TEXTFILE_DETECT, bufferSize) != 0)
    return r;
  r.encoding = f.GetEncoding();
  std::string line;
  int used = 0;
  while (f.ReadLine(&used, &line) == 0)
  {
    r.lines.push_back(line);
    // Collected over the whole file: one line with a replaced character is enough to set it.
    r.usedDefault |= used;
  }
  EXPECT_EQ(f.Close(), 0);
  return r;
}
}  // namespace

TEST(TextFile, ReadsEachEncodingByItsMark)
{
  const std::string dir = TestMakeTempDir("textfiles");
  using Lines = std::vector<std::string>;
  struct Case
  {
    const char* name;
    // UTF-16 text contains zero bytes, so those cases give their length; built from the bare
    // literal, the string would stop at the first zero.
    std::string bytes;
    int encoding;
    // A line end closes a line and does not open another: "x\n\n" is two lines, "x" and a blank
    // one, while an empty file has none.
    Lines lines;
    // True when a character has no Windows-1252 form and became "?", as U+4E3A does in utf16le.
    // The euro sign U+20AC does have one, 0x80. A UTF-8 sequence cut off by the end of the file
    // also counts.
    bool usedDefault;
  } cases[] = {
    {"utf8", std::string("\xef\xbb\xbf" "caf\xc3\xa9\n\xe2\x82\xac", 12), TEXTFILE_UTF8, {"caf\xe9", "\x80"}, false},
    {"broken-mark", std::string("\xef\xbb" "A\n", 4), TEXTFILE_ANSI, {"\xef\xbb" "A"}, false},
    {"empty", "", TEXTFILE_DETECT, {}, false},
    {"crlf", "abc\r\ndef", TEXTFILE_ANSI, {"abc", "def"}, false},
    {"inner-cr", "a\rb\n", TEXTFILE_ANSI, {"a\rb"}, false},
    {"blank-lines", "x\n\n", TEXTFILE_ANSI, {"x", ""}, false},
    {"utf16be", std::string("\xfe\xff\x00\x41\x00\x0a", 6), TEXTFILE_UTF16BE, {"A"}, false},
    {"utf16le", std::string("\xff\xfe\x41\x00\x0d\x00\x0a\x00\xac\x20\x0a\x00\x3a\x4e", 14), TEXTFILE_UTF16LE,
     {"A", "\x80", "?"}, true},
    {"utf8-cut", std::string("\xef\xbb\xbf" "ab\xe2", 6), TEXTFILE_UTF8, {"ab?"}, true},
  };
  for (const Case& c : cases)
  {
    const std::string path = dir + "/" + c.name + ".txt";
    TestWriteFile(path, c.bytes);
    for (int bufferSize : {0, 1, 3})  // lines and units that straddle buffer refills
    {
      // With a buffer of 1 even the byte-order mark arrives in pieces, so detection has to work
      // across refills too.
      ReadResult r = ReadAll(path, bufferSize);
      EXPECT_EQ(r.encoding, c.encoding) << c.name;
      EXPECT_EQ(r.lines, c.lines) << c.name << " buffer " << bufferSize;
      EXPECT_EQ(r.usedDefault != 0, c.usedDefault) << c.name;
    }
  }
}

TEST(TextFile, OpenFailuresAndCharacters)
{
  const std::string dir = TestMakeTempDir("textfiles");
  TestClearLog();
  TextFile missing;
  EXPECT_EQ(missing.Open((dir + "/none.txt").c_str(), TEXTFILE_READ, TEXTFILE_DETECT, 0), -2);
  EXPECT_TRUE(TestLogContains("OpenFileError ("));
  // Closing after a failed open is no error.
  EXPECT_EQ(missing.Close(), 0);

  // The literal is split before "b" because a hex escape takes in every hex digit after it:
  // "\x00b" would be one character.
  TestWriteFile(dir + "/chars.txt", std::string("\xff\xfe" "a\x00\r\x00" "b\x00", 8));
  TextFile f;
  ASSERT_EQ(f.Open((dir + "/chars.txt").c_str(), TEXTFILE_READ, TEXTFILE_DETECT, 0), 0);
  EXPECT_EQ(f.ReadChar(), 'a');
  EXPECT_EQ(f.ReadChar(), 'b');  // carriage returns are skipped
  EXPECT_EQ(f.ReadChar(), -1);
  f.Close();

  // Forced ANSI reads a marked file byte for byte.
  TestWriteFile(dir + "/forced.txt", "\xef\xbb\xbfx");
  std::string line;
  TextFile ansi;
  ASSERT_EQ(ansi.Open((dir + "/forced.txt").c_str(), TEXTFILE_READ, TEXTFILE_ANSI, 0), 0);
  int used = 0;
  ASSERT_EQ(ansi.ReadLine(&used, &line), 0);
  EXPECT_EQ(line, "\xef\xbb\xbfx");
}

TEST(TextFile, WritersRoundTripNarrowText)
{
  const std::string dir = TestMakeTempDir("textwriters");
  // Narrow text including the Windows-1252 characters 0x80..0x9F.
  const std::string text = "Caf\xe9 \x80 \x93quoted\x94 \x9f";
  struct Case
  {
    int encoding;
    // For UTF-16 this is just the mark; the text is checked by file size and by reading it back.
    std::string expected;  // the file's bytes
  } cases[] = {
    {TEXTFILE_ANSI, text + "\n"},
    {TEXTFILE_UTF8, "\xef\xbb\xbf" "Caf\xc3\xa9 \xe2\x82\xac \xe2\x80\x9cquoted\xe2\x80\x9d \xc5\xb8\n"},
    {TEXTFILE_UTF16LE, std::string("\xff\xfe", 2)},
    {TEXTFILE_UTF16BE, std::string("\xfe\xff", 2)},
  };
  for (const Case& c : cases)
  {
    const std::string path = dir + "/out" + std::to_string(c.encoding) + ".txt";
    TextFile w;
    ASSERT_EQ(w.Open(path.c_str(), TEXTFILE_WRITE, c.encoding, 0), 0);
    // Due for ANSI as well, but there WriteBOM succeeds without writing anything, as the expected
    // bytes show.
    EXPECT_TRUE(w.IsBOMDue());
    EXPECT_EQ(w.WriteBOM(), 0);
    EXPECT_EQ(w.WriteString(text.c_str()), 0);
    EXPECT_EQ(w.WriteChar('\n'), 0);
    EXPECT_EQ(w.Close(), 0);
    const std::string bytes = TestReadFile(path);
    if (c.encoding == TEXTFILE_ANSI || c.encoding == TEXTFILE_UTF8)
      EXPECT_EQ(bytes, c.expected);
    else
    {
      EXPECT_EQ(bytes.substr(0, 2), c.expected);
      // Each of these characters takes one 16-bit unit: 17 of text and the line end make 36 bytes,
      // plus 2 for the mark. It also shows that "\n" is written without a carriage return.
      EXPECT_EQ(bytes.size(), 2 + 2 * (text.size() + 1));
    }
    ReadResult r = ReadAll(path);
    ASSERT_EQ(r.lines.size(), 1u) << c.encoding;
    EXPECT_EQ(r.lines[0], text) << c.encoding;
  }

  // Appending to a file with data writes at its end and owes no mark; an empty one does.
  const std::string path = dir + "/append.txt";
  TestWriteFile(path, "one\n");
  TextFile a;
  ASSERT_EQ(a.Open(path.c_str(), TEXTFILE_APPEND, TEXTFILE_ANSI, 0), 0);
  EXPECT_FALSE(a.IsBOMDue());
  a.WriteString("two\n");
  EXPECT_EQ(a.Close(), 0);
  EXPECT_EQ(TestReadFile(path), "one\ntwo\n");
  TestWriteFile(path, "");
  // The same object is opened again after Close, so no state of the first file may remain.
  ASSERT_EQ(a.Open(path.c_str(), TEXTFILE_APPEND, TEXTFILE_ANSI, 0), 0);
  EXPECT_TRUE(a.IsBOMDue());
  a.Close();
}
