// UserTest.cpp - the player file: name check, create/save/load, refused files, rename and delete,
// conversion of files of the older version.
#include "Account.h"
#include "DesignServices.h"
#include "EngEncryption.h"
#include "EngFile.h"
#include "EngMemory.h"
#include "EngPrefFolder.h"
#include "MpOptions.h"
#include "Resolution.h"
#include "PlayerFilesTest.h"
#include "TestSupport.h"
#include "User.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

class UserTest : public PlayerFilesTest
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(SetUpPlayerFiles("UserTest", "UserTestKey", true));
    folder = UserGetUsersFolder(1);
    TestClearLog();
  }

  std::string Path(const std::string& file) const { return folder + "/" + file; }
  std::set<std::string> Files() const
  {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
      names.insert(e.path().filename().string());
    return names;
  }
  // Creates and saves a profile; its options block is marked so a reload can be recognised.
  void MakePlayer(const char* name, EngUInt32 playTime = 1234)
  {
    UserClass u(nullptr, "Zorvik", 0);
    ASSERT_TRUE(u.CreateNewUser(name, "FR", 0, nullptr));
    u.GetInfo()->PlayTime = playTime;
    u.GetInfo()->Stats.Speed[5].GamesWon = 7;
    ASSERT_TRUE(u.Save(1));
  }

  std::string folder;
};

TEST_F(UserTest, NameCheckFollowsTheRulesAndRefusesNamesThatCannotBeFiles)
{
  struct Case
  {
    const char* name;
    const char* reason;  // null: accepted
  } cases[] = {
    {"Ann", nullptr},
    {"abcdefghijklmnopqrs", nullptr},  // 19 characters
    {"abcdefghijklmnopqrst", "Name too long."},
    {"Al", "Name too short."},
    {"", "Invalid name."},
    {" Ann", "Invalid name."},
    {"Ann ", "Invalid name."},
    {"_ST_Bot", "Invalid name."},
    {"Ann/Bob", "Invalid name."},
    {"..\\Ann", "Invalid name."},
    {"Ann_B", "Invalid name."},
    {"Admin", "Invalid name."},
    {"Admins", nullptr},
    {"xadmin", "Invalid name."},
    {"Not Selected Yet", "Invalid name."},
    {"KORRIN fan", "Invalid name."},
    {"a.b.c.d", nullptr},
    {"a.b.c.d.e", "Invalid name."},
    {"a b c d e", "Invalid name."},
    {"a-b-c-d-e", "Invalid name."},
    {"Ann\x01x", "Invalid name."},
    {"...", "Invalid name."},
    {"Ann.png", "Invalid name."},  // Ann.png.usr and Ann's photo Ann.png would be mixed up
    {"Ann.usr", "Invalid name."},
  };
  for (const Case& c : cases)
  {
    const char* r = UserCheckNameIsAcceptable(c.name);
    if (c.reason)
      EXPECT_STREQ(r, c.reason) << c.name;
    else
      EXPECT_EQ(r, nullptr) << c.name;
  }
}

TEST_F(UserTest, CreatedPlayerSavesLoadsAndNamesTheLastPlayerOnDiskAtOnce)
{
  UserClass main(nullptr, "Zorvik", 1);
  ASSERT_TRUE(main.CreateNewUser("Ann", "FR", 0, nullptr));
  EXPECT_GE(main.GetInfo()->UserId, 1);
  EXPECT_LE(main.GetInfo()->UserId, 30000);
  EXPECT_EQ(main.GetInfo()->Options.Network[16], 43710 & 0xFF);  // the port, at offset 18 of the block
  main.GetInfo()->PlayTime = 99;
  ASSERT_TRUE(main.Save(1));
  EXPECT_EQ(fs::file_size(Path("Ann.usr")), 785904u + 16u);
  EXPECT_STREQ(main.GetInfo()->GameVersion, "3000");
  EXPECT_STREQ(ResolutionGetSettings()->lastPlayerName, "Ann");

  UserClass again(nullptr, "Zorvik", 1);
  char always = 5, country[3] = {};
  ResolutionGetSettings()->lastPlayerName[0] = 0;
  ASSERT_TRUE(again.LoadUser("Ann", 1, &always, country, nullptr));  // a probe leaves the object alone
  EXPECT_FALSE(again.IsLoaded());
  EXPECT_EQ(always, 0);
  EXPECT_STREQ(country, "FR");
  ASSERT_TRUE(again.LoadUser("Ann", 0, nullptr, nullptr, nullptr));
  EXPECT_TRUE(again.IsLoaded());
  EXPECT_EQ(again.GetInfo()->PlayTime, 99u);
  EXPECT_EQ(again.GetInfo()->UserId, main.GetInfo()->UserId);
  EXPECT_STREQ(again.GetNameForFiles(1), "Ann");
  // The load's own save names the player in the start-up settings (which it saves): a kill at any
  // moment after the load still offers to continue with this player.
  EXPECT_STREQ(ResolutionGetSettings()->lastPlayerName, "Ann");
}

TEST_F(UserTest, DamagedForeignOrUnknownVersionFilesAreRefusedAndLeftInPlace)
{
  MakePlayer("Good");
  const std::string good = TestReadFile(Path("Good.usr"));
  std::vector<char> plain(785904, 0);
  const float v3 = 3.0f, v25 = 2.5f;
  memcpy(plain.data(), &v3, 4);
  std::vector<char> plain25 = plain;
  memcpy(plain25.data(), &v25, 4);
  void* enc25 = EngEncryptionEncrypt(plain25.data(), unsigned(plain25.size()));
  std::string wrongVersion(static_cast<char*>(enc25), plain25.size() + 16);
  EngFree(enc25, 0, "test");
  struct Case
  {
    const char* name;
    std::string bytes;
    const char* logged;
  } cases[] = {
    {"Cut", good.substr(0, good.size() - 1), "Could not load user file"},
    {"Long", good + "x", "Could not load user file"},
    {"Foreign", std::string(good.size(), 'z'), "Invalid version in user file"},  // decrypts to noise
    {"Plain", std::string(plain.begin(), plain.end()), "Could not load user file"},  // refused in mode 1
    {"Twofive", wrongVersion, "Invalid version in user file"},
  };
  for (const Case& c : cases)
  {
    TestWriteFile(Path(std::string(c.name) + ".usr"), c.bytes);
    TestClearLog();
    UserClass u(nullptr, "Zorvik", 0);
    EXPECT_FALSE(u.LoadUser(c.name, 0, nullptr, nullptr, nullptr)) << c.name;
    EXPECT_FALSE(u.IsLoaded());
    EXPECT_TRUE(TestLogContains(c.logged)) << c.name;
    EXPECT_EQ(TestReadFile(Path(std::string(c.name) + ".usr")), c.bytes) << c.name;
    EXPECT_FALSE(fs::exists(Path(std::string(c.name) + ".usr.bak"))) << c.name;
  }
  // Mode 2 accepts the plain file of the right size and version.
  ModulesSettings s = ModulesGetSettings();
  s.Encryption = 2;
  ModulesSetup(&s, nullptr);
  UserClass u(nullptr, "Zorvik", 0);
  EXPECT_TRUE(u.LoadUser("Plain", 1, nullptr, nullptr, nullptr));
  EXPECT_TRUE(u.LoadUser("Good", 0, nullptr, nullptr, nullptr));
}

// A folder in place of a profile: one clear line naming it, however often the players' list looks at it
// and the player is tried, and nothing made or moved in its place.
TEST_F(UserTest, AFolderInPlaceOfAProfileIsToldInOneLine)
{
  fs::create_directories(Path("Dora.usr"));
  TestClearLog();
  UserClass u(nullptr, "Zorvik", 0);
  char country[3] = "";
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(u.LoadUser("Dora", 1, nullptr, country, nullptr));
  EXPECT_FALSE(u.LoadUser("Dora", 0, nullptr, nullptr, nullptr));
  EXPECT_FALSE(u.IsLoaded());
  int lines = 0;
  for (const std::string& line : TestLogLines())
    lines += line.find(Path("Dora.usr")) != std::string::npos;
  EXPECT_EQ(lines, 1);
  EXPECT_TRUE(TestLogContains(("Player file <" + Path("Dora.usr") + "> cannot be read").c_str()));
  EXPECT_TRUE(fs::is_directory(Path("Dora.usr")));
  EXPECT_FALSE(fs::exists(Path("Dora.usr.bak")));
}

TEST_F(UserTest, RenameMovesExactlyThatPlayersFiles)
{
  MakePlayer("Ann");
  MakePlayer("Ann.B");
  for (const char* f : {"Ann.acc", "Ann.png", "Ann.jpg", "Ann_League.dat", "Ann.B.png", "Annie.png"})
    TestWriteFile(Path(f), f);
  ASSERT_TRUE(UserRenameUser("Ann", "Bob"));
  EXPECT_EQ(Files(), (std::set<std::string>{"Bob.usr", "Bob.acc", "Bob.png", "Bob.jpg", "Ann_League.dat",
                                            "Ann.B.usr", "Ann.B.png", "Annie.png"}));
  EXPECT_EQ(TestReadFile(Path("Bob.acc")), "Ann.acc");

  struct Case
  {
    const char* from;
    const char* to;
    const char* logged;
  } refused[] = {
    {"Bob", "Bob", "Names are the same."},
    {"Nobody", "Carl", "Old user <Nobody> does not exist."},
    {"Bob", "Ann.B", "New user <Ann.B> exists."},
    {"Bob", "ann.b", "New user <ann.b> exists."},  // the file layer would find Ann.B's file for it
    {"Bob", "../Bob", "Invlalid name parameter"},
  };
  for (const Case& c : refused)
  {
    TestClearLog();
    EXPECT_FALSE(UserRenameUser(c.from, c.to)) << c.to;
    EXPECT_TRUE(TestLogContains(c.logged)) << c.to;
  }
  EXPECT_TRUE(fs::exists(Path("Bob.usr")));
}

TEST_F(UserTest, DeleteRemovesExactlyThatPlayersFiles)
{
  MakePlayer("Ann");
  MakePlayer("Ann.B");
  for (const char* f : {"Ann.acc", "Ann.acr", "Ann.png", "Ann.jpg", "Ann.tga", "Ann_League.dat", "Ann.B.png",
                        "Ann.B_Cup.dat"})
    TestWriteFile(Path(f), f);

  ASSERT_TRUE(UserDeleteUser("Ann", 1));  // reset: the profile only
  EXPECT_FALSE(fs::exists(Path("Ann.usr")));
  EXPECT_TRUE(fs::exists(Path("Ann.acc")));
  EXPECT_FALSE(UserDeleteUser("Ann", 0));  // no profile any more
  EXPECT_TRUE(TestLogContains("User <Ann> does not exist."));

  MakePlayer("Ann");
  // The player's bat and table designs and the textures painted for them go too; other players' stay
  // (a new player of the same name read the old player's table designs).
  const std::string bats = PrefFolderGetSubFolder("Bats", 1), texOut = PrefFolderGetSubFolder("TexOut", 1),
                    tables = PrefFolderGetSubFolder("Tables", 1);
  for (const std::string& f : {bats + "/Ann_Bat_02.ttb", bats + "/Ann.B_Bat_01.ttb", bats + "/Anna_Bat_01.ttb",
                               texOut + "/Ann_LoadedUserBat0.tga", texOut + "/Ann_Table_01_Top.tga",
                               texOut + "/Ann_LoadedReplayBat1.bmp", texOut + "/Ann.B_LoadedUserBat0.tga",
                               tables + "/Ann_Table_02.ttt", tables + "/Ann.B_Table_01.ttt",
                               tables + "/Anna_Table_03.ttt"})
    TestWriteFile(f, f);
  UserDeleteUserExtraFiles(nullptr, "Ann", 0);
  ASSERT_TRUE(UserDeleteUser("Ann", 0));
  EXPECT_EQ(Files(), (std::set<std::string>{"Ann.B.usr", "Ann.B.png", "Ann.B_Cup.dat"}));
  std::set<std::string> left;
  for (const std::string& folder : {bats, texOut, tables})
    for (const auto& e : fs::directory_iterator(folder))
      left.insert(e.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"Ann.B_Bat_01.ttb", "Anna_Bat_01.ttb", "Ann.B_LoadedUserBat0.tga",
                                         "Ann.B_Table_01.ttt", "Anna_Table_03.ttt"}));
  EXPECT_FALSE(UserDeleteUser("../Users/Ann.B", 0));
  EXPECT_TRUE(fs::exists(Path("Ann.B.usr")));
}

// The second bat of a player's own profile: its controls are the player's ("Ann_2_Controllers.csc", and
// the "Ann (2)_Controllers.csc" of earlier versions) unless "Ann (2)" is a real player, whose own file
// that is. A copied profile's files in another case are still the player's.
TEST_F(UserTest, DeleteTakesTheSecondBatsControlsAndLeavesARealPlayersOwn)
{
  struct Case
  {
    bool realSecond;  // a player named "Ann (2)" exists
    std::set<std::string> left;
  };
  const Case cases[] = {
    {false, {"Bob.usr"}},
    {true, {"Bob.usr", "Ann (2).usr", "Ann (2)_Controllers.csc", "Ann (2)_League.lgs"}},
  };
  for (const Case& c : cases)
  {
    for (const std::string& f : Files())
      fs::remove(Path(f));
    MakePlayer("Ann");
    MakePlayer("Bob");
    if (c.realSecond)
    {
      MakePlayer("Ann (2)");
      TestWriteFile(Path("Ann (2)_League.lgs"), "theirs");
    }
    for (const char* f : {"Ann_Controllers.csc", "Ann_2_Controllers.csc", "Ann (2)_Controllers.csc", "ann_League.lgs"})
      TestWriteFile(Path(f), f);
    UserDeleteUserExtraFiles(nullptr, "Ann", 0);
    ASSERT_TRUE(UserDeleteUser("Ann", 0));
    EXPECT_EQ(Files(), c.left) << "with a player Ann (2): " << c.realSecond;
  }
}

// ---- Files of the older version ----------------------------------------------------------------
namespace
{
// A scrambled older file: version, name, play time, statistics and the options sections marked.
std::string OldFile(float version)
{
  std::vector<unsigned char> b(USER_V2_FILE_SIZE, 0);
  memcpy(b.data(), &version, 4);
  strcpy(reinterpret_cast<char*>(b.data() + 4), "Oldie");
  const EngUInt32 playTime = 3600000;
  memcpy(b.data() + 20, &playTime, 4);
  b[24 + 5 * 5144] = 9;             // games won at speed 5
  b[51488] = 0x42;                  // first byte of the music options
  b[499124 + 10] = 0x77;            // inside the bat designs
  const float robot[3] = {1.5f, 2.5f, 3.5f};
  memcpy(b.data() + 786424, robot, 12);
  const EngInt32 camera[3] = {4, 5, 6};
  memcpy(b.data() + 786488, camera, 12);
  b[786436] = 0xEE;                 // not taken over
  UserUnscrambleData_V2(b.data(), unsigned(b.size()));  // the transform is its own inverse
  return std::string(b.begin(), b.end());
}
}  // namespace

TEST_F(UserTest, OlderFileConvertsKeepsItsBackupAndReloadsWithoutConverting)
{
  const std::string old = OldFile(2.3f);
  TestWriteFile(Path("Oldie.usr"), old);
  UserClass u(nullptr, "Zorvik", 0);
  ASSERT_TRUE(u.LoadUser("Oldie", 0, nullptr, nullptr, nullptr)) << TestLogLines().back();
  EXPECT_TRUE(TestLogContains("Converted old user file for user Oldie."));
  EXPECT_EQ(TestReadFile(Path("Oldie.usr.bak")), old);
  EXPECT_EQ(fs::file_size(Path("Oldie.usr")), 785920u);
  const UserInfo& r = *u.GetInfo();
  EXPECT_FLOAT_EQ(r.Version, 2.3f);
  EXPECT_STREQ(r.Name, "Oldie");
  EXPECT_STREQ(r.Country, "");
  EXPECT_EQ(r.PlayTime, 3600000u);
  EXPECT_GE(r.UserId, 1);
  EXPECT_EQ(r.Stats.Speed[5].GamesWon, 9u);
  EXPECT_EQ(reinterpret_cast<const EngUInt8*>(&r.PlayerOpts.MusicOptions)[0], 0x42);
  EXPECT_EQ(reinterpret_cast<const EngUInt8*>(&r.PlayerOpts.BatsOptions)[10], 0x77);
  EXPECT_FLOAT_EQ(r.PlayerOpts.RobotPosMin[1], 2.5f);
  EXPECT_FLOAT_EQ(r.PlayerOpts.RobotPosMax[2], 3.5f);
  EXPECT_EQ(r.PlayerOpts.CameraChoiceB, 5);
  EXPECT_EQ(r.Options.Network[16], 43710 & 0xFF);  // default network settings

  TestClearLog();
  UserClass again(nullptr, "Zorvik", 0);
  ASSERT_TRUE(again.LoadUser("Oldie", 0, nullptr, nullptr, nullptr));
  EXPECT_FALSE(TestLogContains("Trying to convert"));
  EXPECT_EQ(again.GetInfo()->Stats.Speed[5].GamesWon, 9u);
}

TEST_F(UserTest, FailedConversionLosesNothing)
{
  struct Case
  {
    const char* name;
    std::string bytes;
    const char* logged;
  } cases[] = {
    {"Short", OldFile(2.3f).substr(1), "Convert: Size is 786499 not 786500"},
    {"Newer", OldFile(3.0f), "Convert: Incompatible version (3.000)"},
  };
  for (const Case& c : cases)
  {
    TestWriteFile(Path(std::string(c.name) + ".usr"), c.bytes);
    TestClearLog();
    UserClass u(nullptr, "Zorvik", 0);
    EXPECT_FALSE(u.LoadUser(c.name, 0, nullptr, nullptr, nullptr));
    EXPECT_TRUE(TestLogContains(c.logged)) << c.name;
    EXPECT_EQ(TestReadFile(Path(std::string(c.name) + ".usr")), c.bytes);
    EXPECT_FALSE(fs::exists(Path(std::string(c.name) + ".usr.bak")));
  }
  // A later conversion of the same name replaces the older backup.
  TestWriteFile(Path("Oldie.usr.bak"), "stale");
  TestWriteFile(Path("Oldie.usr"), OldFile(2.3f));
  UserClass u(nullptr, "Zorvik", 0);
  ASSERT_TRUE(u.LoadUser("Oldie", 0, nullptr, nullptr, nullptr));
  EXPECT_EQ(TestReadFile(Path("Oldie.usr.bak")), OldFile(2.3f));
}

// The network settings are bytes of the profile's options: their defaults leave the loading fields.
TEST(NetworkSettings, DefaultsKeepTheLoadingFields)
{
  UserOptions o;
  std::memset(&o, 0xAB, sizeof(o));
  MpNetworkSettings* s = MpOptionsGet(&o);
  MpOptionsSetDefaults(s->server_ip);
  EXPECT_EQ(o.AlwaysLoad, 0xAB);
  EXPECT_EQ(o.TimesLoaded, 0xABABABABu);
  EXPECT_EQ(s->server_ip[0], 0);
  EXPECT_EQ(s->local_port, 43710);
  EXPECT_EQ(o.Network[16] | (o.Network[17] << 8), 43710);  // byte 18 of the record
  EXPECT_EQ(s->connection_sounds, 1);
  EXPECT_EQ(s->chat_size, 75);
  EXPECT_EQ(s->quitting_game.started, 0);
}
