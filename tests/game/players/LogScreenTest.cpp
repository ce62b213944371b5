// The log screen's lines and copied text: truncation of a long log, the bar shown as '>', the header
// and the chosen lines.
#include <gtest/gtest.h>

#include "LogScreen.h"
#include "TestSupport.h"

TEST(LogScreen, LongLogIsTruncated)
{
  const std::string path = TestMakeTempDir("log") + "/LogFile.txt";
  std::string text;
  for (int i = 1; i <= 20500; i++)
  {
    text += "line " + std::to_string(i) + (i == 20500 ? " a|b|c" : "") + "\n";
    if (i % 1000 == 0)
      text += "\r\n\n";  // empty lines do not count
  }
  TestWriteFile(path, text);
  LogScreenLines log;
  log.Load(path.c_str());
  ASSERT_EQ(log.GetNumLines(), 20001);
  EXPECT_STREQ(log.GetLine(0), "(Entries Truncated)");
  EXPECT_STREQ(log.GetLine(1), "line 501");
  EXPECT_STREQ(log.GetLine(20000), "line 20500 a>b>c");
  EXPECT_STREQ(log.GetLine(20001), "");

  // A short log has no truncation line; a missing one has no lines.
  TestWriteFile(path, "one\ntwo|three\n");
  log.Load(path.c_str());
  ASSERT_EQ(log.GetNumLines(), 2);
  EXPECT_STREQ(log.GetLine(1), "two>three");
  log.Load((path + ".none").c_str());
  EXPECT_EQ(log.GetNumLines(), 0);
  EXPECT_EQ(log.MakeCopyText(nullptr, "Zorvik", 3.0f), "");
}

TEST(LogScreen, CopyTextAndClipboard)
{
  const std::string path = TestMakeTempDir("copy") + "/LogFile.txt";
  TestWriteFile(path, "first\nsecond\nthird\n");
  LogScreenLines log;
  log.Load(path.c_str());
  const std::string all = log.MakeCopyText(nullptr, "Zorvik Lite", 3.0f);
  ASSERT_EQ(all.rfind("Log entries for Zorvik Lite version 3.000 [Linux, ", 0), 0u) << all;
  EXPECT_NE(all.find("]\n\nfirst\nsecond\nthird\n"), std::string::npos);
  const std::vector<int> chosen = {0, 2};
  const std::string some = log.MakeCopyText(&chosen, "Zorvik Lite", 3.0f);
  EXPECT_EQ(some.rfind("Selected log entries for", 0), 0u);
  EXPECT_EQ(some.substr(some.find("\n\n") + 2), "first\nthird\n");
  const std::vector<int> none;
  EXPECT_EQ(log.MakeCopyText(&none, "Zorvik Lite", 3.0f), "");

}
