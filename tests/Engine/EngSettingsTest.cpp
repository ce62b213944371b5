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
  // GoogleTest runs this even after a failed assertion, so a test that stops between setenv and
  // unsetenv cannot pass its file on to the next one. The settings and the server field are shared
  // by the whole program, not held by the fixture.
  void TearDown() override
  {
    unsetenv(ENG_SETTINGS_ENV);
    EngSettingsSetServerField(nullptr);
    EngSettingsLoad((TestTempRoot() + "/no-such-settings.cfg").c_str());
  }
};
}  // namespace

// The typed getters return the fallback their caller passes, while the web service address has a
// default of its own. Asking with a fallback does not store the key: PassPhrase is still absent at
// the end.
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

  // The name is that of a folder, so the path exists but has no text to read. The load returns
  // false just as for an absent file, which leaves the log line as the difference between the two
  // cases.
  const std::string folder = TestMakeTempDir("Zorvik.cfg");
  EXPECT_FALSE(EngSettingsLoad(folder.c_str()));
  EXPECT_TRUE(TestLogContains(("Settings file <" + folder + "> cannot be read (a folder): every setting takes its "
                               "built-in default").c_str()));
  EXPECT_EQ(EngSettingsGetWebServiceAddress(), ENG_SETTING_WEB_SERVICE_DEFAULT);

  // A file named by ZORVIK_SETTINGS that is not there is a slip of the operator's: told.
  TestClearLog();
  const std::string named = TestTempRoot() + "/typo.cfg";
  setenv(ENG_SETTINGS_ENV, named.c_str(), 1);
  // A null path makes the loader take the name from the environment. The same kind of absence
  // stayed silent above, where the path was passed as an argument.
  EXPECT_FALSE(EngSettingsLoad(nullptr));
  unsetenv(ENG_SETTINGS_ENV);
  EXPECT_TRUE(TestLogContains(("Settings file <" + named + "> named by ZORVIK_SETTINGS is missing").c_str()));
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
  // Blanks around the key and the value are dropped, and so is the carriage return of a Windows
  // line ending; the space inside the value stays.
  EXPECT_EQ(EngSettingsGetString("PassPhrase", "x"), "Secret Words");
  EXPECT_EQ(EngSettingsGetInt("Port", 0), 9090);  // the later line wins
  EXPECT_DOUBLE_EQ(EngSettingsGetDouble("Ratio", 1), 0.25);
  EXPECT_FALSE(EngSettingsGetBool("Flag", true));
  // A key with nothing after the equals sign counts as set, so the empty text is returned and not
  // the fallback.
  EXPECT_EQ(EngSettingsGetString("Empty", "x"), "");
  EXPECT_TRUE(EngSettingsHasKey("Empty"));
  EXPECT_EQ(EngSettingsGetWebServiceAddress(), "http://127.0.0.1:1234");

  // Emptying the log here shows that a bad value is reported when a getter converts it, not while
  // the file loads.
  TestClearLog();
  EXPECT_EQ(EngSettingsGetInt("BadInt", 7), 7);
  EXPECT_TRUE(TestLogContains("Bad value for <BadInt>"));
  // 99999999999 is above 2147483647, the largest 32-bit int, and must give the fallback, not a
  // truncated number.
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
  // Null removes the key altogether: the value read from the file does not come back from under
  // the override, so the caller's default answers.
  EngSettingsSet("Key", nullptr);
  EXPECT_EQ(EngSettingsGetString("Key", "default"), "default");
}

// The player's Server field points every service at one machine; each key of the file wins for its own.
TEST_F(SettingsFixture, ServerFieldAndKeysResolveEveryService)
{
  // The rows below fill these members by position, so a member added or moved here means changing
  // each row. The first two are the input, the rest what EngServerResolve must answer.
  struct Case
  {
    const char* field;
    const char* file;
    // True when the field is well formed or, with an empty field, when the file names a web
    // service or lobby address.
    bool known;
    const char* web;
    const char* lobby;
    int lobbyPort, facilitatorPort;
    const char* stun;
  };
  const Case cases[] = {
    {"", "", false, ENG_SETTING_WEB_SERVICE_DEFAULT, "127.0.0.1", 2994, 61122, "stun.zorvik.example"},
    {"play.example.org", "", true, "https://play.example.org:2995", "play.example.org", 2994, 61122,
     "play.example.org:3478"},
    {"  http://10.1.2.3:8080/ ", "", true, "http://10.1.2.3:8080", "10.1.2.3", 2994, 61122, "10.1.2.3:3478"},
    {"HTTPS://Host-1.example:443", "", true, "https://Host-1.example:443", "Host-1.example", 2994, 61122,
     "Host-1.example:3478"},
    {"play.example.org",
     "WebServiceAddress=http://127.0.0.1:9/\nLobbyServerAddress=127.0.0.2\nLobbyServerPort=3000\n"
     "NatPunchthroughPort=3001\nStunServer=127.0.0.3:3002\n",
     true, "http://127.0.0.1:9", "127.0.0.2", 3000, 3001, "127.0.0.3:3002"},
    {"play.example.org", "StunServer=127.0.0.3\n", true, "https://play.example.org:2995", "play.example.org", 2994,
     61122, "127.0.0.3"},
    {"", "LobbyServerAddress=127.0.0.2\n", true, ENG_SETTING_WEB_SERVICE_DEFAULT, "127.0.0.2", 2994, 61122,
     "stun.zorvik.example"},
    {"", "WebServiceAddress=http://127.0.0.1:9\n", true, "http://127.0.0.1:9", "127.0.0.1", 2994, 61122,
     "stun.zorvik.example"},
    // Malformed fields count as no server.
    {"ftp://play.example.org", "", false, ENG_SETTING_WEB_SERVICE_DEFAULT, "127.0.0.1", 2994, 61122,
     "stun.zorvik.example"},
    {"play.example.org:0", "", false, ENG_SETTING_WEB_SERVICE_DEFAULT, "127.0.0.1", 2994, 61122,
     "stun.zorvik.example"},
    {"play.example.org:99999", "", false, ENG_SETTING_WEB_SERVICE_DEFAULT, "127.0.0.1", 2994, 61122,
     "stun.zorvik.example"},
    {"https://", "", false, ENG_SETTING_WEB_SERVICE_DEFAULT, "127.0.0.1", 2994, 61122, "stun.zorvik.example"},
    {"play.example.org/path", "", false, ENG_SETTING_WEB_SERVICE_DEFAULT, "127.0.0.1", 2994, 61122,
     "stun.zorvik.example"},
    {"a b", "", false, ENG_SETTING_WEB_SERVICE_DEFAULT, "127.0.0.1", 2994, 61122, "stun.zorvik.example"},
  };
  const std::string dir = TestMakeTempDir("settings_server");
  int n = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.field) + " | " + c.file);
    const std::string path = dir + "/" + std::to_string(n++) + ".cfg";
    TestWriteFile(path, c.file);
    EngSettingsLoad(path.c_str());
    // Set for empty fields too, since otherwise the field of the row before would still apply.
    EngSettingsSetServerField(c.field);
    const EngServerAddresses a = EngServerResolve();
    EXPECT_EQ(a.known, c.known);
    EXPECT_EQ(a.web, c.web);
    EXPECT_EQ(EngSettingsGetWebServiceAddress(), c.web);
    EXPECT_EQ(a.lobbyHost, c.lobby);
    EXPECT_EQ(a.lobbyPort, c.lobbyPort);
    EXPECT_EQ(a.facilitatorPort, c.facilitatorPort);
    EXPECT_EQ(a.stun, c.stun);
  }
  TestClearLog();
  EngSettingsSetServerField("bad host!");
  EXPECT_TRUE(TestLogContains("Bad Server <bad host!>"));
  // A refused field is still kept as typed, so the getter returns the text and not an empty
  // string.
  EXPECT_EQ(EngSettingsGetServerField(), "bad host!");
}
