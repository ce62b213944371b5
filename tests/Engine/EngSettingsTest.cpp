// The settings file: defaults without it, typed values, bad lines and values, the environment override.
#include "EngSettings.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Leaves the settings as the rest of the program expects them: read from a file that does not exist.
struct SettingsFixture : testing::Test
{
  void TearDown() override
  {
    unsetenv(ENG_SETTINGS_ENV);
    EngSettingsLoad((TestTempRoot() + "/no-such-settings.cfg").c_str());
  }
};
}  // namespace

TEST_F(SettingsFixture, MissingFileMeansBuiltInValues)
{
  EXPECT_FALSE(EngSettingsLoad((TestTempRoot() + "/absent.cfg").c_str()));
  EXPECT_EQ(EngSettingsGetString("PassPhrase", "Built-in"), "Built-in");
  EXPECT_EQ(EngSettingsGetInt("Port", 61000), 61000);
  EXPECT_TRUE(EngSettingsGetBool("Flag", true));
  EXPECT_DOUBLE_EQ(EngSettingsGetDouble("Ratio", 0.5), 0.5);
  EXPECT_EQ(EngSettingsGetWebServiceAddress(), ENG_SETTING_WEB_SERVICE_DEFAULT);
  EXPECT_FALSE(EngSettingsHasKey("PassPhrase"));
}

// A missing file says nothing; one that is there but cannot be read (here a folder; permissions do not
// stop a test run as root) is told in one line naming it, and the built-in values answer.
TEST_F(SettingsFixture, AFileThatCannotBeReadIsToldNotTakenAsMissing)
{
  TestClearLog();
  EXPECT_FALSE(EngSettingsLoad((TestTempRoot() + "/absent.cfg").c_str()));
  EXPECT_TRUE(TestLogLines().empty());

  const std::string folder = TestMakeTempDir("Zorvik.cfg");
  EXPECT_FALSE(EngSettingsLoad(folder.c_str()));
  EXPECT_TRUE(TestLogContains(("Settings file <" + folder + "> cannot be read (a folder): every setting takes its "
                               "built-in default").c_str()));
  EXPECT_EQ(EngSettingsGetWebServiceAddress(), ENG_SETTING_WEB_SERVICE_DEFAULT);
}

TEST_F(SettingsFixture, FileValuesAreTypedAndBadOnesFallBack)
{
  std::string path = TestMakeTempDir("settings") + "/Zorvik.cfg";
  TestWriteFile(path,
                "# comment\n"
                "; another\n"
                "\n"
                "  PassPhrase =  Secret Words  \r\n"
                "Port=8080\n"
                "Ratio=0.25\n"
                "Flag=off\n"
                "BadInt=12x\n"
                "Huge=99999999999\n"
                "BadBool=perhaps\n"
                "no equals sign here\n"
                "=value without key\n"
                "Empty=\n"
                "Port=9090\n"
                "WebServiceAddress=http://127.0.0.1:1234//\n");
  TestClearLog();
  EXPECT_TRUE(EngSettingsLoad(path.c_str()));
  EXPECT_EQ(EngSettingsGetPath(), path);
  EXPECT_TRUE(TestLogContains("Bad line 11 in <"));
  EXPECT_TRUE(TestLogContains("Bad line 12 in <"));
  EXPECT_EQ(EngSettingsGetString("PassPhrase", "x"), "Secret Words");
  EXPECT_EQ(EngSettingsGetInt("Port", 0), 9090);  // the later line wins
  EXPECT_DOUBLE_EQ(EngSettingsGetDouble("Ratio", 1), 0.25);
  EXPECT_FALSE(EngSettingsGetBool("Flag", true));
  EXPECT_EQ(EngSettingsGetString("Empty", "x"), "");
  EXPECT_TRUE(EngSettingsHasKey("Empty"));
  EXPECT_EQ(EngSettingsGetWebServiceAddress(), "http://127.0.0.1:1234");

  TestClearLog();
  EXPECT_EQ(EngSettingsGetInt("BadInt", 7), 7);
  EXPECT_TRUE(TestLogContains("Bad value for <BadInt>"));
  EXPECT_EQ(EngSettingsGetInt("Huge", 7), 7);
  EXPECT_TRUE(EngSettingsGetBool("BadBool", true));
  EXPECT_TRUE(TestLogContains("Bad value for <BadBool>"));
}

TEST_F(SettingsFixture, EnvironmentNamesTheFileAndSetOverrides)
{
  std::string path = TestMakeTempDir("settings_env") + "/other.cfg";
  TestWriteFile(path, "Key=from env file\n");
  setenv(ENG_SETTINGS_ENV, path.c_str(), 1);
  EXPECT_TRUE(EngSettingsLoad());
  EXPECT_EQ(EngSettingsGetString("Key", "x"), "from env file");
  EngSettingsSet("Key", "set in memory");
  EXPECT_EQ(EngSettingsGetString("Key", "x"), "set in memory");
  EngSettingsSet("Key", nullptr);
  EXPECT_EQ(EngSettingsGetString("Key", "default"), "default");
}
