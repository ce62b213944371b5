// The servers' log line: a time first, and what clients sent with its control bytes escaped.
#include "EngServerLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

TEST(EngServerLog, ControlBytesAreEscapedSoNoLineCanBeForged)
{
  const struct
  {
    std::string text, logged;
  } cases[] = {
      {"plain name", "plain name"},
      {"Eve\n2026-01-01 00:00:00 Lobby> forged", "Eve\\n2026-01-01 00:00:00 Lobby> forged"},
      {"red \x1b[31m and a bell \a", "red \\x1b[31m and a bell \\x07"},
      {"back\\slash", "back\\\\slash"},                       // so that "\n" in a line is never a real one
      {"C1 \xc2\x9b" "2J, del \x7f", "C1 \\u009b2J, del \\x7f"},  // U+009B starts a sequence on some terminals
      {"J\xc3\xb6rg \xe2\x82\xac", "J\xc3\xb6rg \xe2\x82\xac"},    // printable UTF-8 stays as it is
      {std::string("nul\0byte", 8), "nul\\x00byte"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ServerLogEscape(c.text), c.logged) << c.text;
}

TEST(EngServerLog, ALineIsStampedWrittenWholeAndEscaped)
{
  FILE* out = tmpfile();
  ASSERT_NE(out, nullptr);
  ServerLog(out, "Test> ", "player <%s> from %s", "Eve\nforged", "192.0.2.1");
  ServerLogText(out, "Test> ", std::string(1000, 'x'));  // longer than the formatting buffer
  rewind(out);
  char line[2048];
  ASSERT_TRUE(fgets(line, sizeof line, out));
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
  ASSERT_EQ(sscanf(line, "%4d-%2d-%2d %2d:%2d:%2d %n", &year, &month, &day, &hour, &minute, &second, &used), 6);
  EXPECT_STREQ(line + used, "Test> player <Eve\\nforged> from 192.0.2.1\n");
  ASSERT_TRUE(fgets(line, sizeof line, out));
  EXPECT_EQ(std::string(line).size(), 20 + 6 + 1000 + 1u);
  EXPECT_FALSE(fgets(line, sizeof line, out));
  fclose(out);
}

// A flood of one event (a refusal, a store error) writes a few lines and then one line of how many more.
TEST(EngServerLog, AFloodOfOneFormatIsHeldBackAndCounted)
{
  FILE* out = tmpfile();
  ASSERT_NE(out, nullptr);
  ServerLogFlush();  // a minute of its own
  static const char kFormat[] = "store failure: %s";
  for (int i = 0; i < 500; i++)
    ServerLog(out, "Test> ", kFormat, "database is locked");
  ServerLog(out, "Test> ", "another event %d", 1);
  ServerLogFlush();
  ServerLogTally tally(out, "Test> ", "answered");
  tally.Count("Scores.fcgi 200");
  tally.Count("Scores.fcgi 200");
  tally.Count("other 404");
  tally.Flush();
  rewind(out);
  std::string text;
  char line[2048];
  int lines = 0;
  while (fgets(line, sizeof line, out))
  {
    text += line;
    lines++;
  }
  fclose(out);
  EXPECT_EQ(lines, 20 + 1 + 1 + 1) << text;
  EXPECT_NE(text.find("Test> another event 1"), std::string::npos) << text;
  EXPECT_NE(text.find("Test> 480 more lines like \"store failure: %s\" in the last minute"), std::string::npos) << text;
  EXPECT_NE(text.find("Test> answered: 3 (Scores.fcgi 200 2, other 404 1)"), std::string::npos) << text;
}
