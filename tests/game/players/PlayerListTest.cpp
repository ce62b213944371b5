// PlayerListTest.cpp - what the player screens stand on: the stored players' list, the last player, the
// names that may name files, the account set-up's refusals, and the running game's options being the
// loaded player's.
#include "Account.h"
#include "AccountWeb.h"
#include "DesignServices.h"
#include "EngEncryption.h"
#include "EngFile.h"
#include "EngPrefFolder.h"
#include "EngProgram.h"
#include "Game.h"
#include "League.h"
#include "Program.h"
#include "Resolution.h"
#include "TUser.h"
#include "Tournament.h"
#include "PlayerFilesTest.h"
#include "TestSupport.h"
#include "User.h"
#include "UserScreens.h"
#include "ZorvikScreenIds.h"
#include "ZorvikScreens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <chrono>
#include <lodepng.h>
#include <vector>

namespace fs = std::filesystem;

class PlayerListTest : public PlayerFilesTest
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(SetUpPlayerFiles("PlayerListTest", "PlayerListKey", true));
    folder = UserGetUsersFolder(1);
    ResolutionGetSettings()->lastPlayerName[0] = 0;
    TestClearLog();
  }

  void MakePlayer(const char* name, const char* country)
  {
    UserClass u(nullptr, "Zorvik", 0);
    ASSERT_TRUE(u.CreateNewUser(name, country, 0, nullptr));
    ASSERT_TRUE(u.Save(1));
  }
  void WriteFile(const std::string& file, const std::string& bytes)
  {
    std::ofstream(folder + "/" + file, std::ios::binary) << bytes;
  }

  std::string folder;
};

TEST_F(PlayerListTest, ListsExactlyThePlayersFilesWithTheirCountries)
{
  EXPECT_TRUE(UserBuildPlayerList(nullptr).empty());
  EXPECT_EQ(UserScreensFirstScreen(), SCREEN_uNEW);

  MakePlayer("Zoe", "DE");
  MakePlayer("abc", "FR");  // a three-letter name is a player
  MakePlayer("Ann.B", "GB");
  WriteFile("_ST_Test.usr", "hidden");
  WriteFile("Ann.usr", std::string(100, 'x'));  // damaged: listed without a country, left in place
  WriteFile("Zoe_League.dat", "league");
  WriteFile("Zoe.usr.bak", "backup");
  WriteFile("Zoe.png", "photo");
  WriteFile(".usr", "no name");

  const std::vector<UserListEntry> list = UserBuildPlayerList(nullptr);
  ASSERT_EQ(list.size(), 4u);
  const char* names[] = {"Ann", "Ann.B", "Zoe", "abc"};
  const char* countries[] = {"", "GB", "DE", "FR"};
  for (size_t i = 0; i < list.size(); ++i)
  {
    EXPECT_STREQ(list[i].name, names[i]);
    EXPECT_STREQ(list[i].country, countries[i]) << names[i];
  }
  EXPECT_EQ(fs::file_size(folder + "/Ann.usr"), 100u);
  EXPECT_EQ(UserScreensFirstScreen(), SCREEN_uUSR);
}

TEST_F(PlayerListTest, TheLastPlayerIsOfferedOnlyWhenItsFileReads)
{
  char always = 9, country[3] = {};
  EXPECT_FALSE(UserIsLastUserLoadedOk(nullptr, &always, country));

  UserClass main(nullptr, "Zorvik", 1);  // the main profile names the last player when it saves
  ASSERT_TRUE(main.CreateNewUser("Quinn", "NZ", 0, nullptr));
  ASSERT_TRUE(main.AlwaysLoadThisUser(1));
  ASSERT_TRUE(main.Save(1));
  ASSERT_STREQ(ResolutionGetSettings()->lastPlayerName, "Quinn");
  EXPECT_TRUE(UserIsLastUserLoadedOk(nullptr, &always, country));
  EXPECT_EQ(always, 1);
  EXPECT_STREQ(country, "NZ");

  // A name longer than any player's (from a settings file written elsewhere) is not the player its first
  // 19 characters name.
  fs::copy_file(folder + "/Quinn.usr", folder + "/QuinnQuinnQuinnQuin.usr");
  strcpy(ResolutionGetSettings()->lastPlayerName, "QuinnQuinnQuinnQuin");
  EXPECT_TRUE(UserIsLastUserLoadedOk(nullptr, nullptr, nullptr));
  strcpy(ResolutionGetSettings()->lastPlayerName, "QuinnQuinnQuinnQuinnQuinn");
  EXPECT_FALSE(UserIsLastUserLoadedOk(nullptr, nullptr, nullptr));

  // A last player's name that could leave the folder is never looked up.
  strcpy(ResolutionGetSettings()->lastPlayerName, "../Quinn");
  EXPECT_FALSE(UserIsLastUserLoadedOk(nullptr, nullptr, nullptr));
  strcpy(ResolutionGetSettings()->lastPlayerName, "Quinn");
  fs::resize_file(folder + "/Quinn.usr", 1000);
  EXPECT_FALSE(UserIsLastUserLoadedOk(nullptr, nullptr, nullptr));
}

TEST_F(PlayerListTest, NamesFromOutsideNameFilesOnlyWhenTheyStayInTheFolder)
{
  struct Case
  {
    const char* name;
    bool usable;
  } cases[] = {
    {"Ann", true},           {"Ann.B", true},         {"Ann Lee", true},  {"", false},
    {"../Ann", false},       {"a/b", false},          {"a\\b", false},    {"..", false},
    {"Ann_B", false},        {"Ann\x01", false},      {"Ann.usr", false}, {"Ann.PNG", false},
    {"Ann.usr.bak", false},  {"Ann.bak", false},      {"C:x", false},     {"abcdefghijklmnopqrst", false},
    {"abcdefghijklmnopqrs", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UserIsNameUsableForFiles(c.name) != 0, c.usable) << c.name;

  // A name that cannot name files is refused without stopping the program.
  UserClass u(nullptr, "Zorvik", 0);
  EXPECT_FALSE(u.CreateNewUser("../evil", "US", 0, nullptr));
  EXPECT_FALSE(u.CreateNewUser("abcdefghijklmnopqrstuvwxyz", "US", 0, nullptr));
  EXPECT_FALSE(u.IsLoaded());
}

// The running game: its option getters, the design services and the player file hold one block.
class PlayerGameTest : public PlayerListTest
{
protected:
  void SetUp() override
  {
    PlayerListTest::SetUp();
    Design().options[0] = nullptr;
    EngProgram::SetMainDeviceType(ENG_DEVICE_NONE);
    game = std::make_unique<Game>(&program, nullptr, 0);
    main_game = game.get();
  }
  void TearDown() override
  {
    game.reset();
    main_game = nullptr;
    DesignServicesInstall(nullptr);
    PlayerListTest::TearDown();
  }
  Program program;
  std::unique_ptr<Game> game;
};

TEST_F(PlayerGameTest, OptionScreensEditTheLoadedPlayersOptionsWhichAreSavedWithThePlayer)
{
  PlayerOptions* p1 = DesignGetOptions(0);
  ASSERT_NE(p1, nullptr);
  EXPECT_EQ(p1, GameGetOptions());
  EXPECT_EQ(DesignGetOptions(1), GameGetPlayer2Options());
  EXPECT_STREQ(Design().GetPlayerFileName(), "");

  UserClass* user = game->GetUser(0);
  ASSERT_TRUE(user->CreateNewUser("Mia", "IT", 0, nullptr));
  user->AfterLoaded(1, 0);
  ASSERT_TRUE(game->IsUserLoaded());
  EXPECT_STREQ(Design().GetPlayerFileName(), "Mia");
  EXPECT_STREQ(game->GetTUser()->GetUserName(0), "Mia");
  EXPECT_EQ(user->GetInfo()->Options.TimesLoaded, 1u);

  // An option screen writes player 1's block; the next save carries it into the player file.
  DesignGetOptions(0)->DisksDifficulty = 3;
  game->SaveUser(1);
  UserClass reread(nullptr, "Zorvik", 0);
  ASSERT_TRUE(reread.LoadUser("Mia", 0, nullptr, nullptr, nullptr));
  EXPECT_EQ(reread.GetInfo()->PlayerOpts.DisksDifficulty, 3);
  EXPECT_STREQ(reread.GetInfo()->Country, "IT");

  // Loading the player again gives the game the saved options.
  DesignGetOptions(0)->DisksDifficulty = 1;
  ASSERT_TRUE(user->LoadUser("Mia", 0, nullptr, nullptr, nullptr));
  user->AfterLoaded(0, 0);
  EXPECT_EQ(DesignGetOptions(0)->DisksDifficulty, 3);
}

// A name longer than the shown (cut) name: every competition file is named after the whole name, so
// "Alexandra Smithe" and "Alexandra Smith" keep apart, and deleting the player takes them all.
TEST_F(PlayerGameTest, CompetitionFilesAreNamedAfterTheWholeNameForFiles)
{
  for (const char* name : {"Alexandra Smith", "Alexandra Smithe"})
  {
    UserClass* user = game->GetUser(0);
    ASSERT_TRUE(user->CreateNewUser(name, "GB", 0, nullptr)) << name;
    user->AfterLoaded(1, 0);
    const std::string prefix = folder + "/" + name;
    EXPECT_EQ(TournamentGetFilename(), prefix + "_Tournament.dat") << name;
    EXPECT_EQ(LeagueGetFileName(), prefix + "_League.dat") << name;
    TestWriteFile(TournamentGetFilename(), name);
  }
  EXPECT_EQ(TestReadFile(folder + "/Alexandra Smith_Tournament.dat"), "Alexandra Smith");
  UserDeleteUserExtraFiles(game.get(), "Alexandra Smithe", 0);
  EXPECT_FALSE(fs::exists(folder + "/Alexandra Smithe_Tournament.dat"));
  EXPECT_TRUE(fs::exists(folder + "/Alexandra Smith_Tournament.dat"));
}

TEST_F(PlayerGameTest, AnOnlineAccountMakesOrLoadsItsPlayerAndRefusesUnsafeNames)
{
  EXPECT_FALSE(UserCreateOrUpdateUserFromNetworkAccount(game.get(), "../evil", nullptr, ACCOUNT_TYPE_OWN, "", "",
                                                        "e@x.org", "US", nullptr, 1));
  EXPECT_FALSE(UserCreateOrUpdateUserFromNetworkAccount(game.get(), "Ann_B", nullptr, ACCOUNT_TYPE_OWN, "", "",
                                                        "e@x.org", "US", nullptr, 1));
  EXPECT_TRUE(UserBuildPlayerList(nullptr).empty());

  ASSERT_TRUE(UserCreateOrUpdateUserFromNetworkAccount(game.get(), "Bob", nullptr, ACCOUNT_TYPE_OWN, "", "",
                                                       "bob@x.org", "US", nullptr, 1));
  EXPECT_TRUE(game->IsUserLoaded());
  EXPECT_TRUE(fs::exists(folder + "/Bob.usr"));

  // A profile file of that name that cannot be read is not replaced.
  std::ofstream(folder + "/Cy.usr", std::ios::binary) << std::string(64, 'z');
  EXPECT_FALSE(UserCreateOrUpdateUserFromNetworkAccount(game.get(), "Cy", nullptr, ACCOUNT_TYPE_OWN, "", "",
                                                        "cy@x.org", "US", nullptr, 1));
  EXPECT_EQ(fs::file_size(folder + "/Cy.usr"), 64u);
}

TEST_F(PlayerGameTest, ResetOfAnUnreadablePlayerRemakesOnlyItsProfile)
{
  MakePlayer("Ann", "FR");
  std::ofstream(folder + "/Ann.usr", std::ios::binary) << std::string(500, 'x');  // damaged
  std::ofstream(folder + "/Ann.png", std::ios::binary) << "photo";
  std::ofstream(folder + "/Ann_League.dat", std::ios::binary) << "league";
  MakePlayer("Ann.B", "GB");

  UserScreens* screens = game->GetScreens(0)->GetUserScreens();
  ASSERT_NE(screens, nullptr);
  UserLoadCC* load = screens->GetUserLoadCC();
  load->RebuildList();
  ASSERT_EQ(load->GetPlayers().size(), 2u);
  ASSERT_STREQ(load->GetPlayers()[0].name, "Ann");
  load->LoadPlayer(0);  // refused: the file stays as it was
  EXPECT_FALSE(game->IsUserLoaded());
  EXPECT_EQ(fs::file_size(folder + "/Ann.usr"), 500u);

  load->DeletePlayer(0, 1);
  EXPECT_FALSE(fs::exists(folder + "/Ann.usr"));
  EXPECT_TRUE(fs::exists(folder + "/Ann.png"));
  EXPECT_TRUE(fs::exists(folder + "/Ann_League.dat"));
  EXPECT_TRUE(fs::exists(folder + "/Ann.B.usr"));
  screens->GetUserNewCC()->ResetAndLoadUser("Ann");
  EXPECT_EQ(fs::file_size(folder + "/Ann.usr"), 785904u + 16u);
  EXPECT_FALSE(game->IsUserLoaded());  // a reset stays on the new-player screen

  // Deleting (not a reset) takes Ann's files and none of Ann.B's.
  load->RebuildList();
  load->DeletePlayer(0, 0);
  for (const char* gone : {"Ann.usr", "Ann.png", "Ann_League.dat"})
    EXPECT_FALSE(fs::exists(folder + "/" + gone)) << gone;
  EXPECT_TRUE(fs::exists(folder + "/Ann.B.usr"));
}

TEST_F(PlayerGameTest, ATakenOrRefusedNameIsClearedFiveTicksAfterThePopup)
{
  MakePlayer("Zoe", "DE");
  UserNewCC* fresh = game->GetScreens(0)->GetUserScreens()->GetUserNewCC();
  struct Case
  {
    const char* typed;
    const char* kept;
  } cases[] = {{"zoe", ""}, {"Al", ""}, {"Admin", ""}, {"Zed", "Zed"}};
  for (const Case& c : cases)
  {
    strcpy(fresh->name, c.typed);
    fresh->AfterNamePopup(1);
    for (int tick = 0; tick < 4; ++tick)
      fresh->TickCB();
    EXPECT_STREQ(fresh->name, c.typed) << "checked too early";
    fresh->TickCB();
    EXPECT_STREQ(fresh->name, c.kept) << c.typed;
  }
  // A cancelled popup puts the name back.
  strcpy(fresh->nameCopy, "Zed");
  fresh->name[0] = 0;
  fresh->AfterNamePopup(0);
  EXPECT_STREQ(fresh->name, "Zed");
  // Continue with a taken name makes nothing.
  strcpy(fresh->name, "ZOE");
  EXPECT_FALSE(fresh->CreateUser(0));
  EXPECT_FALSE(game->IsUserLoaded());
}

TEST_F(PlayerGameTest, AnAlwaysLoadedLastPlayerIsContinuedATenthOfASecondAfterThePlayersScreenStarts)
{
  {
    UserClass main(nullptr, "Zorvik", 1);
    ASSERT_TRUE(main.CreateNewUser("Quinn", "NZ", 0, nullptr));
    ASSERT_TRUE(main.Save(1));
  }
  UsersCC* users = game->GetScreens(0)->GetUserScreens()->GetUsersCC();
  users->StartingCB(nullptr);
  EXPECT_EQ(users->autoContinueTime, 0);  // the player is offered, not continued

  UserClass probe(nullptr, "Zorvik", 1);
  ASSERT_TRUE(probe.LoadUser("Quinn", 0, nullptr, nullptr, nullptr));
  ASSERT_TRUE(probe.AlwaysLoadThisUser(1));
  ASSERT_TRUE(probe.Save(1));
  users->StartingCB(nullptr);
  ASSERT_GT(users->autoContinueTime, 0);
  users->TickCB();
  EXPECT_FALSE(game->IsUserLoaded());
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  users->TickCB();
  EXPECT_TRUE(game->IsUserLoaded());
  EXPECT_STREQ(game->GetTUser()->GetUserName(0), "Quinn");
  EXPECT_EQ(users->autoContinueTime, 0);
}

TEST_F(PlayerGameTest, ThePhotoIsWrittenForThePlayerAndTheOtherNameAndRemovedWithoutAPicture)
{
  const std::string picture = TestMakeTempDir("photo") + "/me.png";
  std::vector<unsigned char> rgba(16 * 16 * 4, 200);
  ASSERT_EQ(lodepng::encode(picture, rgba, 16, 16), 0u);
  UserClass* user = game->GetUser(0);
  ASSERT_TRUE(user->CreateNewUser("Mia", "IT", 0, nullptr));
  ASSERT_TRUE(user->UpdatePhotoFromFile(picture.c_str(), "Mia.Old"));
  EXPECT_GT(fs::file_size(folder + "/Mia.png"), 0u);
  EXPECT_TRUE(fs::exists(folder + "/Mia.Old.png"));
  ASSERT_TRUE(user->UpdatePhotoFromFile(nullptr, "Mia.Old"));
  EXPECT_FALSE(fs::exists(folder + "/Mia.png"));
  EXPECT_FALSE(fs::exists(folder + "/Mia.Old.png"));
}
