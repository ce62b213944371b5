// The log: line formats, the 200-message limit, truncation, error codes, per-game files.
#include "EngDebug.h"
#include "EngMain.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Messages go both to an in-memory list, read back by index, and to a file, and these tests
// compare the two with exact expected text. The log is global state, so the fixture resets it
// before and after each test and gives it a file in a fresh folder. Message indexes therefore
// start at 0 in each test. The death test stands outside the fixture because its calls end the
// process.
class LogTest : public testing::Test
{
protected:
  void SetUp() override
  {
    dir = TestMakeTempDir("log");
    DebugResetForTests();
    EngMainTime = 0;  // the file lines' time prefix reads it
    ASSERT_TRUE(DebugSetLogFilename((dir + "/Log.txt").c_str(), true));
  }
  void TearDown() override
  {
    DebugResetForTests();
    // Moves the log off this test's folder, so later output does not land in a file that belongs
    // to a finished test.
    DebugSetLogFilename((TestTempRoot() + "/ErrorLog.txt").c_str(), false);
  }
  std::string FileText() { return TestReadFile(dir + "/Log.txt"); }
  std::string dir;
};

// Gives ENG_FN a member function to name. The expected "Lock@Mutex" shows that the enclosing
// unnamed namespace is left out.
struct Mutex
{
  void Lock() { DebugErrorCode(ENG_FN, NSTP); }
};
}  // namespace

TEST_F(LogTest, LinesCarryPrefixAndMethodAtClass)
{
  Mutex().Lock();
  DebugWarningFn(ENG_FN, "careful %d", 3);
  DebugInfo("plain %s", "info");
  DebugNote(7, "a note");
  DebugRaw("raw line");
  DebugError("DebugSetGameName", "unchanged name");
  DebugError("?Lock@EngMutex@@QAEDXZ", "decorated");

  ASSERT_EQ(DebugGetNumMessages(), 7);
  // The stored text has no time; only the file line gets the "0.0 | " in front, which is why the
  // same message is searched for in another form below.
  EXPECT_STREQ(DebugGetMessageText(0), " <ERROR>  ( Lock@Mutex )    Not setup.");
  EXPECT_STREQ(DebugGetMessageText(1), "<WARNING> ( TestBody@LogTest_LinesCarryPrefixAndMethodAtClass_Test )    careful 3");
  EXPECT_STREQ(DebugGetMessageText(2), " :  plain info");
  EXPECT_STREQ(DebugGetMessageText(3), " *  a note");
  EXPECT_STREQ(DebugGetMessageText(4), "raw line");
  EXPECT_STREQ(DebugGetMessageText(5), " <ERROR>  ( DebugSetGameName )    unchanged name");
  // In a decorated name the leading "?" goes and the text is cut at "@@", leaving method and class
  // already in the wanted order.
  EXPECT_STREQ(DebugGetMessageText(6), " <ERROR>  ( Lock@EngMutex )    decorated");

  // Every file line but the raw one starts with the time and " | ".
  std::string file = FileText();
  EXPECT_NE(file.find("0.0 |  <ERROR>  ( Lock@Mutex )    Not setup.\n"), std::string::npos);
  EXPECT_NE(file.find("\nraw line\n"), std::string::npos);
}

// A signature loses its return type and arguments, and its last two scopes swap places: "void
// ns::Outer::Inner::Go()" gives "Go@Inner". The space inside "Foo<A, B>" must not be mistaken for
// the one that ends the return type.
TEST_F(LogTest, NamesFromSignatures)
{
  char buf[128];
  struct Case
  {
    const char* in;
    const char* out;
  } cases[] = {
    {"char EngMutex::Lock(int)", "Lock@EngMutex"},
    {"bool EngFileExists(const char*, char)", "EngFileExists"},
    {"void ns::Outer::Inner::Go()", "Go@Inner"},
    {"static std::vector<int> Foo<A, B>::Make(int)", "Make@Foo<A, B>"},
    {"?Tick@Game@@QAEXXZ", "Tick@Game"},
    {"PlainName", "PlainName"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(DebugMakeNameFromDecoratedName(c.in, buf, sizeof(buf)), c.out) << c.in;
}

TEST_F(LogTest, TwoHundredthMessageLeavesMarkerAndNewest99)
{
  for (int i = 0; i < 199; ++i)
    DebugInfo("message %d", i);
  EXPECT_EQ(DebugGetNumMessages(), 199);
  DebugInfo("message %d", 199);
  // The 200th message triggers the trimming: one marker plus the newest 99, so the first survivor
  // is 200 - 99 = 101 and index i holds message 100 + i.
  ASSERT_EQ(DebugGetNumMessages(), 100);
  EXPECT_STREQ(DebugGetMessageText(0), "--- LOGS REMOVED ---");
  EXPECT_STREQ(DebugGetMessageText(1), " :  message 101");
  EXPECT_STREQ(DebugGetMessageText(99), " :  message 199");
  // Indexes outside 0 to count - 1 give null, so a caller can walk the list until null.
  EXPECT_EQ(DebugGetMessageText(100), nullptr);
  EXPECT_EQ(DebugGetMessageText(-1), nullptr);
}

TEST_F(LogTest, LongTextIsTruncated)
{
  std::string text(600, 'x');
  DebugError("F", "%s", text.c_str());
  std::string line = DebugGetMessageText(0);
  // The formatted line "( F )    xxx..." is cut to its first 462 characters plus the marker.
  std::string body = ("( F )    " + text).substr(0, 462) + " ... (TRUNCATED)";
  // "( F )    " takes 9 of the 462 characters, so 453 of the 600 x's remain. The level prefix is
  // put on after the cut and does not count towards the limit.
  EXPECT_EQ(line, " <ERROR>  " + body);
}

TEST_F(LogTest, ErrorCodeTexts)
{
  struct Case
  {
    EngUInt32 code;
    const char* text;
  } cases[] = {{OMEM, "Out of memory."}, {BAPA, "Bad parameters."}, {NSTP, "Not setup."},
               {UPDT, "Needs updating."}, {UNKN, "(Unknown)"}, {EngFourCC("ZZZZ"), "?"}};
  for (const Case& c : cases)
    EXPECT_STREQ(DebugGetErrorString(c.code), c.text);
  // The first letter sits in the highest byte: 'O' 0x4F, 'M' 0x4D, 'E' 0x45, 'M' 0x4D.
  EXPECT_EQ(EngUInt32(OMEM), 0x4F4D454Du);
}

TEST_F(LogTest, EmptyTextIsNotStoredAndCheckReturnsCondition)
{
  DebugInfo("%s", "");
  EXPECT_EQ(DebugGetNumMessages(), 0);
  EXPECT_TRUE(DebugCheck(true, "X", "never"));
  EXPECT_FALSE(DebugCheck(false, "X", "failed %d", 1));
  // Index 0 holds the failed check, which proves that the passing check before it logged nothing.
  EXPECT_STREQ(DebugGetMessageText(0), " <ERROR>  ( X )    failed 1");
  DebugErrorSilent("X", "dropped");
  DebugInfoQuickAlt("X", "dropped");
  EXPECT_EQ(DebugGetNumMessages(), 1);
}

TEST_F(LogTest, PerGameFilesAndPrefixes)
{
  // With two games the valid numbers are 0 and 1, and their files take the base name plus "_0" or
  // "_1". Text without a game goes to the base file.
  ASSERT_TRUE(DebugInit((dir + "/Game.txt").c_str(), true, 2, true));
  ASSERT_TRUE(DebugSetGameName(1, "Right"));
  EXPECT_FALSE(DebugSetGameName(2, "Bad"));
  EXPECT_TRUE(TestLogContains("( DebugSetGameName )    Bad game num 2 (2)."));
  DebugGameInfo(1, "served");
  DebugGameError(0, "Tick@Game", "oops");
  DebugInfo("no game");
  EXPECT_NE(TestReadFile(dir + "/Game_1.txt").find("Right: served"), std::string::npos);
  // Game 0 was given no name, so its prefix falls back to its number.
  EXPECT_NE(TestReadFile(dir + "/Game_0.txt").find("Game 0: Tick@Game > oops"), std::string::npos);
  EXPECT_NE(TestReadFile(dir + "/Game.txt").find("no game"), std::string::npos);
  EXPECT_STREQ(DebugGetGamePrefix(1), "Right: ");
  // Five letters, the colon and the space.
  EXPECT_EQ(DebugGetGamePrefixLength(1), 7);
  EXPECT_STREQ(DebugGetGamePrefix(5), "");
}

// The settings file is read before the log has its place: what was said then opens the log.
TEST_F(LogTest, LinesBeforeTheLogOpensAreWrittenToIt)
{
  DebugError(ENG_FN, "Bad line 3 in <Zorvik.cfg>");
  ASSERT_TRUE(DebugInit((dir + "/LogFile.txt").c_str(), true, 0, false));
  DebugInfo("after");
  const std::string log = TestReadFile(dir + "/LogFile.txt");
  const size_t early = log.find("Bad line 3 in <Zorvik.cfg>");
  ASSERT_NE(early, std::string::npos) << log;
  // The held line must come first, so that the file reads in the order things happened.
  EXPECT_LT(early, log.find("after"));
  // Once open, a second opening does not repeat them.
  ASSERT_TRUE(DebugInit((dir + "/Second.txt").c_str(), true, 0, false));
  EXPECT_EQ(TestReadFile(dir + "/Second.txt").find("Bad line"), std::string::npos);
}

TEST_F(LogTest, TimedInfoWaitsForItsTime)
{
  TestFakeClock clock;
  double next = 0;
  // A start value of 0 is already due. The call then moves the time in next, which is what holds
  // back the second call.
  EXPECT_TRUE(DebugInfoTimed(&next, 2.0, "first"));
  EXPECT_FALSE(DebugInfoTimed(&next, 2.0, "too soon"));
  EXPECT_FALSE(DebugInfoTimed(nullptr, 2.0, "no pointer"));
  EXPECT_EQ(DebugGetNumMessages(), 1);
}

TEST_F(LogTest, TooLongFileNameFallsBack)
{
  std::string name(600, 'a');
  EXPECT_FALSE(DebugSetLogFilename(name.c_str(), false));
  EXPECT_STREQ(DebugGetLogFilename(), "ErrorLog.txt");
  // A null name asks for the default and succeeds, while the overlong name ends at the same
  // default but reports failure.
  EXPECT_TRUE(DebugSetLogFilename(nullptr, false));
  EXPECT_STREQ(DebugGetLogFilename(), "ErrorLog.txt");
}

TEST(LogDeathTest, FailedAssertionEndsTheProgram)
{
  // In this style the child runs the test program anew instead of continuing from a bare fork,
  // which matters if other threads exist.
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  // An exit status keeps only its low 8 bits, so -1 is seen as 255. The empty pattern accepts
  // whatever is printed.
  EXPECT_EXIT(DebugAssert(false, "F", "broken %d", 7), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(DebugFatal("F", "fatal before any program"), testing::ExitedWithCode(255), "");
}
