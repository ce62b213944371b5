// Language files: the line format, the English fallback, string builders, language changes, the
// translation check, and the generated English files.
#include "EngLanguages.h"
#include "EngMemory.h"
#include "EngTranslationCheck.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// Too long for a token: the line using this key in the English file must be skipped.
const std::string kLongKey(64, 'K');

// Czech sorts before English: the fallback and the default must still be the English file.
class Languages : public testing::Test
{
protected:
  // Each test gets freshly written files, so a test may overwrite them without affecting the
  // others.
  void SetUp() override
  {
    root = TestMakeTempDir("languages");
    texts = root + "/Texts";
    common = root + "/Common";
    fs::create_directories(texts);
    fs::create_directories(common);
    // Each line is one case of the format. Most are checked in LineFormat; COUNT and LONGTEXT
    // serve the string builders, and MISSING, PART and SHORT the translation check.
    TestWriteFile(texts + "/English.txt",
                  "; comment\n"
                  "Language=English\n"
                  "FlagCountryCode=GB\n"
                  "[Section]\n"
                  "  A = x\n"
                  "KEY1=a#b\n"
                  "KEY2=a##b\n"
                  "KEY3=\n"
                  "=skipped\n" +
                    kLongKey +
                    "=skipped\n"
                    "KEY4=a##b#cd\r\n"
                    "KEY5=a##b##c\n"
                    "KEY6=Line1\\nLine2\n"
                    ";KEY7=commented\n"
                    "[KEY8=section\n"
                    "COUNT=%1 of %2 (%1)\n"
                    "MISSING=Eng#Two\\nLines\n"
                    "PART=One#Two\n"
                    "SHORT=One#Two#Three\n"
                    "LONGTEXT=12345678\n");
    // Leaves out many English tokens on purpose, to exercise the fallback and the check. ACCENT is
    // UTF-8 while RAW is a single narrow byte, so both encodings occur in one file.
    TestWriteFile(texts + "/German.txt",
                  "Language=Deutsch\n"
                  "FlagCountryCode=DE\n"
                  "\n"
                  "KEY1=ga#gb\n"
                  "PART=Eins#^Zwei\n"
                  "SHORT=Eins\n"
                  "ACCENT=caf\xc3\xa9 \xe2\x82\xac\n"
                  "RAW=caf\xe9\n"
                  "GERMAN_ONLY=nur#hier\n"
                  "DUP=1\n"
                  "DUP=2\n");
    // The literal is split after \x8c because a hex escape takes in every hex digit that follows,
    // and the next letter is an e.
    TestWriteFile(texts + "/Czech.txt", "Language=\xc4\x8c" "e\xc5\xa1tina\nFlagCountryCode=CZE \nKEY1=c#c\n");
    TestWriteFile(common + "/English.txt", "COMMON=shared\n");
    TestWriteFile(common + "/German.txt", "COMMON=gemeinsam\n");
    TestWriteFile(common + "/Czech.txt", "COMMON=spolecne\n");
    TestClearLog();
  }
  // The language tables outlive a test object, so they are released here for the next test to
  // start from nothing.
  void TearDown() override { EngLanguagesExit(); }

  // The order matters: the main folder first, then the extra folder, then the call that finishes
  // the set-up. The first step that fails stops the rest.
  bool Start(const char* language)
  {
    return EngLanguagesInit(texts.c_str(), language, 0) && EngLanguagesInitAddExtraTextsPath(common.c_str()) &&
           EngLanguagesInitFinished();
  }

  std::string root, texts, common;
};
}  // namespace

TEST_F(Languages, LineFormat)
{
  ASSERT_TRUE(Start("English"));
  EXPECT_EQ(EngLanguagesGetCurrentLanguageNumber(), EngLanguagesGetEnglishLanguageNumber());
  struct Case
  {
    const char* token;
    // Counts from 0. A single # separates sub texts and ## stands for a literal #, so KEY4=a##b#cd
    // gives "a#b" as number 0 and "cd" as number 1, without the carriage return that ends its
    // line. In KEY5 the first ## becomes # and the second stays doubled.
    int subText;
    const char* text;
  } cases[] = {{"  A", 0, "x"},      {"KEY1", 0, "a"},     {"KEY1", 1, "b"},          {"KEY2", 0, "a#b"},
               {"KEY3", 0, ""},      {"KEY4", 0, "a#b"},   {"KEY4", 1, "cd"},         {"KEY5", 0, "a#b##c"},
               {"KEY6", 0, "Line1\nLine2"}, {"COMMON", 0, "shared"}, {"Language", 0, "English"}};
  for (const Case& c : cases)
    EXPECT_STREQ(EngLanguagesGetString(c.token, c.subText), c.text) << c.token << ":" << c.subText;

  int subTexts = 0;
  // The ## in KEY2 doesn't separate anything, so it counts one sub text. The empty KEY3 counts one
  // as well, which keeps it apart from a token that doesn't exist.
  EXPECT_GE(EngLanguagesGetTokenNumAndNumSubTextsForToken("KEY2", &subTexts), 0);
  EXPECT_EQ(subTexts, 1);
  EXPECT_GE(EngLanguagesGetTokenNumAndNumSubTextsForToken("KEY3", &subTexts), 0);
  EXPECT_EQ(subTexts, 1);
  TestClearLog();
  // Comment lines, section lines, an empty key and the overlong key leave no token behind, whether
  // asked for with their leading mark or without it.
  for (const char* skipped : {"", "KEY7", ";KEY7", "KEY8", "[KEY8", kLongKey.c_str()})
    EXPECT_FALSE(EngLangTokenExists(skipped)) << skipped;
  // KEY1 has sub texts 0 and 1, so number 2 is logged and gives an empty string, not a null
  // pointer.
  EXPECT_STREQ(EngLanguagesGetString("KEY1", 2), "");
  EXPECT_TRUE(TestLogContains("Invalid sub text num 2 for token <KEY1>"));
  EXPECT_STREQ(EngLanguagesGetStringOrDefault("NOPE", "dflt"), "dflt");
  EXPECT_STREQ(EngLanguagesGetStringOrDefault("KEY1", 1, "dflt"), "b");
}

TEST_F(Languages, ListingHeadersAndTheEnglishFile)
{
  // The name is matched without regard to case, here against German.txt.
  ASSERT_TRUE(Start("german"));
  // Three languages, not six: the files in the extra folder add texts to a language and are not
  // listed again.
  ASSERT_EQ(EngLanguagesGetNumLanguages(), 3);
  EXPECT_EQ(EngLanguagesGetEnglishLanguageNumber(), 1);  // Czech, English, German
  EXPECT_EQ(EngLanguagesGetCurrentLanguageNumber(), 2);
  // "Deutsch" comes from the Language= line of the file, while the English name matches the file's
  // own name.
  EXPECT_STREQ(EngLanguagesGetCurrentLanguageName(), "Deutsch");
  EXPECT_STREQ(EngLanguagesGetCurrentLanguageEnglishName(), "German");
  EXPECT_STREQ(EngLanguagesGetCurrentLanguageFlagCountryCode(), "DE");
  // The s with caron, C5 A1 in the file, does have a narrow form and becomes 9A.
  EXPECT_STREQ(EngLanguagesGetLanguageName(0), "?e\x9atina");  // C with caron has no narrow form
  EXPECT_STREQ(EngLanguagesGetLanguageFlagCountryCode(0), "CZ");  // "CZE " cut to two characters
  // A number outside the list gives an empty string.
  EXPECT_STREQ(EngLanguagesGetLanguageName(7), "");

  // UTF-8 in a translation becomes narrow text; narrow text stays as it is.
  EXPECT_STREQ(EngLanguagesGetString("ACCENT"), "caf\xe9 \x80");
  EXPECT_STREQ(EngLanguagesGetString("RAW"), "caf\xe9");
  EXPECT_STREQ(EngLanguagesGetString("COMMON"), "gemeinsam");

  // An unknown default takes the English file, not the first of the listing.
  EngLanguagesExit();
  TestClearLog();
  ASSERT_TRUE(Start("Klingon"));
  EXPECT_EQ(EngLanguagesGetCurrentLanguageNumber(), 1);
  EXPECT_TRUE(TestLogContains("Could not find default language <Klingon> - using language 1 <English>"));
  EXPECT_TRUE(EngLangCheckIfCurrentLangEnglish());

  EngLanguagesExit();
  // With 1 as the last argument just the named language is listed, although the folder still holds
  // three files.
  ASSERT_TRUE(EngLanguagesInit(texts.c_str(), "German", 1));
  EXPECT_EQ(EngLanguagesGetNumLanguages(), 1);
}

TEST_F(Languages, FallbackToEnglishOncePerToken)
{
  ASSERT_TRUE(Start("German"));
  EXPECT_STREQ(EngLanguagesGetString("KEY1", 1), "gb");
  TestClearLog();
  // The German file has no KEY6, so the English text is returned and the log says so. The same
  // request again gives the same text silently, which keeps a text drawn over and over from
  // flooding the log.
  EXPECT_STREQ(EngLanguagesGetString("KEY6"), "Line1\nLine2");
  EXPECT_TRUE(TestLogContains("Token <KEY6:0> not translated"));
  TestClearLog();
  EXPECT_STREQ(EngLanguagesGetString("KEY6"), "Line1\nLine2");
  EXPECT_FALSE(TestLogContains("not translated"));

  // With no English text either, the result is an empty string and a different log entry.
  EXPECT_STREQ(EngLanguagesGetString("NOWHERE"), "");
  EXPECT_TRUE(TestLogContains("Token <NOWHERE:0> not found"));
  // Without the fallback a missing token is just absent.
  EXPECT_FALSE(EngLangTokenExists("KEY2"));

  // A text handed out keeps its address while later fallbacks grow the table.
  const char* kept = EngLanguagesGetString("KEY1");
  // None of these tokens is in the German file, so each request brings in an English text. If that
  // moved the texts already loaded, the pointer taken before the loop would no longer read "ga".
  for (const char* t : {"KEY2", "KEY3", "KEY4", "KEY5", "COUNT", "MISSING", "LONGTEXT"})
    EngLanguagesGetString(t);
  EXPECT_STREQ(kept, "ga");
}

TEST_F(Languages, StringBuildersAndLanguageChanges)
{
  ASSERT_TRUE(Start("English"));
  // Each argument replaces the first occurrence of its placeholder, so the second %1 stays. The
  // last argument may be null, but a null first argument, tried below, gives no text at all.
  char* text = EngLanguagesAllocAndSetStringFromTokenWith3Args("COUNT", "3", "5", nullptr);
  EXPECT_STREQ(text, "3 of 5 (%1)");
  EngFree(text, 0, nullptr);
  text = EngLanguagesAllocAndSetStringFromTokenWithArg("COUNT", "9");
  EXPECT_STREQ(text, "9 of %2 (%1)");
  EngFree(text, 0, nullptr);
  EXPECT_EQ(EngLanguagesAllocAndSetStringFromTokenWith3Args("COUNT", nullptr, "5", nullptr), nullptr);

  char out[10];
  TestClearLog();
  // The 8 characters of the text and the 2 of the argument fill all 10 bytes and leave none for
  // the terminator. The lengths are simply added, so the call is refused even though LONGTEXT has
  // no %1 to replace.
  EXPECT_FALSE(EngLanguagesSetStringFromTokenWithArg("LONGTEXT", "ab", out, sizeof(out)));
  EXPECT_TRUE(TestLogContains("Lengths not ok (8 > 10 - 2 - 0)"));
  char wide[32];
  EXPECT_TRUE(EngLanguagesSetStringFromTokenWith2Args("COUNT", "1", "2", wide, sizeof(wide)));
  EXPECT_STREQ(wide, "1 of 2 (%1)");

  // Changing to the current language does not reload (the file's new text is not seen).
  TestWriteFile(texts + "/English.txt", "Language=English\nFlagCountryCode=GB\nKEY1=changed\n");
  // The old text "a" proves that the changed file was not read.
  EXPECT_TRUE(EngLanguagesSetCurrentLanguage(EngLanguagesGetCurrentLanguageNumber()));
  EXPECT_STREQ(EngLanguagesGetString("KEY1"), "a");
  // Changing by name also ignores case, and here the German texts really are loaded.
  EXPECT_TRUE(EngLanguagesSetCurrentLanguage("GERMAN"));
  EXPECT_STREQ(EngLanguagesGetString("KEY1"), "ga");
  EXPECT_STREQ(EngLanguagesGetCurrentLanguageName(), "Deutsch");
  TestClearLog();
  EXPECT_FALSE(EngLanguagesSetCurrentLanguage("Klingon"));
  EXPECT_TRUE(TestLogContains("Language does not exist: <Klingon>"));
  // Valid numbers are 0 to 2 with three files.
  EXPECT_FALSE(EngLanguagesSetCurrentLanguage(5));
  EXPECT_TRUE(TestLogContains("Bad lang num 5."));

  char name[64] = "";
  // The call that finds name empty fills it in and returns true. By the next call it already holds
  // "English", and a text holding "German" isn't replaced either, so both return false.
  EXPECT_TRUE(EngLanguagesSetLangNameStringToEnglish(name, 1, 0));
  EXPECT_STREQ(name, "English");
  EXPECT_FALSE(EngLanguagesSetLangNameStringToEnglish(name, 0, 0));
  char german[64] = "German";
  EXPECT_FALSE(EngLanguagesSetLangNameStringToEnglish(german, 1, 0));
}

TEST_F(Languages, TranslationCheckReport)
{
  ASSERT_TRUE(Start("German"));  // the check runs for every language but English
  // A token missing altogether is listed on one line with its # and \n as in the file. Otherwise
  // each sub text is listed by number: SHORT has only its first in German, so 1 and 2 appear. PART
  // has a second one, but the ^ in front marks it as still to be translated.
  for (const char* line : {"Checking translation...", "Missing texts:", "MISSING=Eng#Two\\nLines", "[PART:1]=Two",
                           "[SHORT:1]=Two", "[SHORT:2]=Three", "Texts that don't exist:", "GERMAN_ONLY=nur",
                           "Duplicate texts in translated file:", "Check complete."})
    EXPECT_TRUE(TestLogContains(line)) << line;
  for (const std::string& l : TestLogLines())
  {
    // Compares the whole line, since the word may well occur inside other log lines. The next
    // check searches within the line, because KEY1= would be followed by its text.
    EXPECT_NE(l, "Language") << "header tokens are never duplicates";
    EXPECT_EQ(l.find("KEY1="), std::string::npos) << "translated tokens are not missing: " << l;
  }
  // The check leaves the translation in place.
  EXPECT_EQ(EngLanguagesGetCurrentLanguageNumber(), 2);
  EXPECT_STREQ(EngLanguagesGetString("KEY1"), "ga");

  // The carriage return is dropped, the line feed becomes a backslash and an n, and double quotes
  // become single ones. The result is allocated and must be freed by the caller.
  char* escaped = EngLangChangeNewLinesToSlashNsInString("a\r\n\"b\"", 1);
  EXPECT_STREQ(escaped, "a\\n'b'");
  EngFree(escaped, 0, nullptr);
}

TEST_F(Languages, TranslationCheckOfEnglishListsOnlyDuplicates)
{
  // Must be written before Start, which reads the file.
  TestWriteFile(texts + "/English.txt", "Language=English\nFlagCountryCode=GB\nTWICE=1\nTWICE=2\n");
  ASSERT_TRUE(Start("English"));
  EXPECT_FALSE(TestLogContains("Checking translation..."));  // not run for English
  // Start doesn't run the check for English, so it is called directly. There is nothing to compare
  // English with, which leaves the search for duplicates.
  EngLangCheckTranslation();
  EXPECT_TRUE(TestLogContains("Current language is English."));
  EXPECT_TRUE(TestLogContains("Duplicate texts in English file:"));
  EXPECT_FALSE(TestLogContains("Missing texts:"));
}

TEST(LanguagesData, GeneratedEnglishFilesLoad)
{
  // The game reads its texts relative to its own folder, which is the build folder here.
  const std::string saved = fs::current_path().string();
  // An ASSERT is fine at this point because nothing has been changed yet that would need undoing.
  ASSERT_EQ(chdir(fs::path(TestDataDir()).parent_path().c_str()), 0);
  TestClearLog();
  // The result is kept and tested with EXPECT, so a failure still reaches the clean-up at the end.
  // Leaving early would keep the languages loaded and the process in the wrong folder for later
  // tests.
  bool ok = EngLanguagesInit("Data/Texts", "English", 0) && EngLanguagesInitAddCommonTextsPath() &&
            EngLanguagesInitFinished();
  EXPECT_TRUE(ok);
  EXPECT_STREQ(EngLanguagesGetCurrentLanguageFlagCountryCode(), "GB");
  EXPECT_STREQ(EngLanguagesGetString("Misc_GoOnline"), "Go Online ?");
  EXPECT_STREQ(EngLanguagesGetString("Misc_ExitProgramAndGoOnline"), "Exit Program and Go Online ?");
  EXPECT_STREQ(EngLanguagesGetString("Common_Error"), "Error");
  EXPECT_STREQ(EngLanguagesGetString("Popup_Cancel"), "Cancel");
  // This test doesn't use the fixture, so no TearDown releases the languages for it.
  EngLanguagesExit();
  ASSERT_EQ(chdir(saved.c_str()), 0);
}
