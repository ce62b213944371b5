// TUserTest.cpp - the players of the running game: records, statistics of finished games, play time.
#include "Account.h"
#include "DesignServices.h"
#include "EngEncryption.h"
#include "EngPrefFolder.h"
#include "TUser.h"
#include "PlayerFilesTest.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

class TUserTest : public PlayerFilesTest
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(SetUpPlayerFiles("TUserTest", "TUserTestKey", false));
    users = std::make_unique<TUser>(nullptr);
    users->ResetUsersToDefaults();
    users->SetName(0, "Ann");
  }
  UserSpeedStats& Speed(int s) { return users->GetPlayerInfo(0)->Stats.Speed[s]; }
  // A stored player of that name and play time; change may set more of the record before it is saved.
  void StorePlayer(const char* name, const char* country, EngUInt32 playTime,
                   const std::function<void(UserInfo*)>& change = {})
  {
    UserClass u(nullptr, "Zorvik", 0);
    ASSERT_TRUE(u.CreateNewUser(name, country, 0, nullptr));
    u.GetInfo()->PlayTime = playTime;
    if (change)
      change(u.GetInfo());
    ASSERT_TRUE(u.Save(1));
  }

  std::unique_ptr<TUser> users;
};

TEST_F(TUserTest, ResetNamesPlayerTwoAndCutsLongNames)
{
  EXPECT_STREQ(users->GetUserName(1), "Player2");
  users->SetName(1, "ABCDEFGHIJKLMNOPQRS");
  EXPECT_STREQ(users->GetUserName(1), "ABCDEFGHIJKLMNO");
  EXPECT_STREQ(users->GetUserName(0), "Ann");
  EXPECT_EQ(*reinterpret_cast<EngInt32*>(reinterpret_cast<EngUInt8*>(&users->GetPlayerInfo(0)->Options.MpSettings) + 64), 80);
}

TEST_F(TUserTest, FinishedGamesCountOnlyInCountedModesAndRaiseLevels)
{
  TUserGameResult notCounted{0, 1, {11, 7}, 20, 0, 5};
  EXPECT_FALSE(users->AddGameToStats(notCounted));
  EXPECT_EQ(Speed(5).GamesPlayed, 0u);
  TUserGameResult practice{2, 2, {11, 7}, 20, 0, 5};
  EXPECT_FALSE(users->AddGameToStats(practice));
  EXPECT_EQ(Speed(5).GamesPlayed, 0u);

  TUserGameResult win{0, 2, {11, 7}, 20, 0, 5};  // person 20 is level 2
  EXPECT_TRUE(users->AddGameToStats(win));
  EXPECT_EQ(Speed(5).GamesPlayed, 1u);
  EXPECT_EQ(Speed(5).GamesWon, 1u);
  EXPECT_EQ(Speed(5).HighestLevel, 2);
  for (int g : {0, 1})
  {
    const UserStatsGroup& s = Speed(5).Opponent[20].Group[g];
    EXPECT_EQ(s.Won, 1u);
    EXPECT_EQ(s.PointsWon, 11u);
    EXPECT_EQ(s.PointsLost, 7u);
    EXPECT_EQ(s.MaxWinMargin, 4u);
    EXPECT_EQ(s.SumWinMargins, 4u);
  }
  EXPECT_EQ(Speed(5).Opponent[20].Group[2].Won, 0u);
  EXPECT_FALSE(users->AddGameToStats(win));  // no higher level this time

  TUserGameResult lostInLeague{3, 2, {5, 11}, 3, 0, 5};
  EXPECT_FALSE(users->AddGameToStats(lostInLeague));
  EXPECT_EQ(Speed(5).Opponent[3].Group[2].Lost, 1u);
  EXPECT_EQ(Speed(5).Opponent[3].Group[2].MaxLoseMargin, 6u);

  TUserGameResult network{1, 2, {11, 2}, 0, 3, 5};
  EXPECT_TRUE(users->AddGameToStats(network));
  EXPECT_EQ(Speed(5).MpLevel, 3);

  // A record with more games won than played is cleared with its level by the next game.
  Speed(7).GamesWon = 9;
  Speed(7).GamesPlayed = 2;
  Speed(7).HighestLevel = 6;
  EXPECT_FALSE(users->AddGameToStats(lostInLeague));
  EXPECT_EQ(Speed(7).GamesWon, 0u);
  EXPECT_EQ(Speed(7).HighestLevel, 0);
}

TEST_F(TUserTest, PersonLevelsAndLevelTexts)
{
  const int expected[][2] = {{0, 0}, {15, 7}, {16, 7}, {17, 1}, {20, 2}, {30, 7}, {31, 7}, {39, 7}};
  for (auto [person, level] : expected)
    EXPECT_EQ(PeopleGetPersonLevel(person), level) << person;
  Speed(0).HighestLevel = 8;
  EXPECT_STREQ(users->GetUserLevelString(0, 0), " ");
}

TEST_F(TUserTest, PlayTimeTextsAndTiming)
{
  PlayerInfo p{};
  char text[64];
  p.PlayTime = 59 * 60000 + 59000;
  TUser::GetPlayTimeString(text, &p);
  EXPECT_STREQ(text, "59 mins");
  p.PlayTime = 61 * 60000;
  TUser::GetPlayTimeString(text, &p);
  EXPECT_STREQ(text, "1 hrs 1 mins");

  TestFakeClock clock;
  clock.Set(10);
  users->StopTimingGame(0);  // never started: nothing
  EXPECT_EQ(users->GetPlayerInfo(0)->PlayTime, 0u);
  users->StartTimingGame(0);
  clock.Advance(2.5);
  users->StopTimingGame(0);
  EXPECT_EQ(users->GetPlayerInfo(0)->PlayTime, 2500u);
  users->StartTimingGame(1, false);  // a computer player is not timed
  clock.Advance(1);
  users->StopTimingGame(1, false);
  EXPECT_EQ(users->GetPlayerInfo(1)->PlayTime, 0u);
}

TEST_F(TUserTest, SecondPlayerComesFromTheirFile)
{
  ASSERT_NO_FATAL_FAILURE(StorePlayer("Bea", "DE", 777));
  EXPECT_FALSE(users->LoadUser2FromFile("Nobody"));
  ASSERT_TRUE(users->LoadUser2FromFile("Bea"));
  EXPECT_STREQ(users->GetUserName(1), "Bea");
  EXPECT_EQ(users->GetPlayerInfo(1)->PlayTime, 777u);
}

// A profile copied in from elsewhere may hold design texts without their ends: they are cut as it loads.
TEST_F(TUserTest, AStoredPlayersOptionsAreRepairedAsTheyLoad)
{
  ASSERT_NO_FATAL_FAILURE(StorePlayer("Dee", "IT", 0, [](UserInfo* info) {
    _TablesOptions& tables = info->PlayerOpts.TablesOptions;
    memset(tables.Sets[2].Name, 'x', sizeof tables.Sets[2].Name);
    memset(tables.BrowseFolder, 'y', sizeof tables.BrowseFolder);
    memset(info->PlayerOpts.BatsOptions.Sets[1].Name, 'z', sizeof info->PlayerOpts.BatsOptions.Sets[1].Name);
  }));
  ASSERT_TRUE(users->LoadUser2FromFile("Dee"));
  const PlayerOptions& o = users->GetPlayerInfo(1)->Options;
  EXPECT_LT(strnlen(o.TablesOptions.Sets[2].Name, sizeof o.TablesOptions.Sets[2].Name), sizeof o.TablesOptions.Sets[2].Name);
  EXPECT_LT(strnlen(o.TablesOptions.BrowseFolder, sizeof o.TablesOptions.BrowseFolder), sizeof o.TablesOptions.BrowseFolder);
  EXPECT_LT(strnlen(o.BatsOptions.Sets[1].Name, sizeof o.BatsOptions.Sets[1].Name), sizeof o.BatsOptions.Sets[1].Name);
}

// After a two-player match player 2's play time and statistics go back into their own file (written
// whole), player 1's file untouched; without a stored player 2 nothing is written.
TEST_F(TUserTest, SecondPlayersTimeAndStatisticsAreSavedToTheirFile)
{
  EXPECT_FALSE(users->User2FileSave());  // no player 2 loaded
  ASSERT_NO_FATAL_FAILURE(StorePlayer("Bea", "DE", 777));
  ASSERT_TRUE(users->LoadUser2FromFile("Bea"));
  users->GetPlayerInfo(1)->PlayTime += 60000;
  users->GetPlayerInfo(1)->Stats.Speed[3].GamesPlayed = 4;
  users->GetPlayerInfo(1)->Options.Settings.GameSpeed = 6;
  users->GetPlayerInfo(0)->PlayTime = 5;  // player 1's record stays out of it
  ASSERT_TRUE(users->User2FileSave());

  UserClass reread(nullptr, "Zorvik", 0);
  ASSERT_TRUE(reread.LoadUser("Bea", 0, nullptr, nullptr, nullptr));
  EXPECT_EQ(reread.GetInfo()->PlayTime, 777u + 60000u);
  EXPECT_EQ(reread.GetInfo()->Stats.Speed[3].GamesPlayed, 4u);
  EXPECT_EQ(reread.GetInfo()->PlayerOpts.Settings.GameSpeed, 6);
  EXPECT_STREQ(reread.GetInfo()->Name, "Bea");

  // Unloaded again: nothing more is written.
  users->UnloadUser2();
  EXPECT_FALSE(users->User2FileSave());
}

// When the main player leaves, a stored player 2 keeps the time they were playing in their file and is
// let go; player 2's record is empty again (the next main player's guest starts from nothing of theirs),
// player 1's stays until the next player is loaded over it.
TEST_F(TUserTest, ForgettingThePlayersSavesAndLetsGoOfPlayerTwo)
{
  ASSERT_NO_FATAL_FAILURE(StorePlayer("Cid", "FR", 1000));
  ASSERT_TRUE(users->LoadUser2FromFile("Cid"));
  users->GetPlayerInfo(1)->Options.BatsOptions.CurrentSet = 4;
  users->StartTimingGame(1);
  users->ForgetPlayers();
  EXPECT_EQ(users->GetUser2(), nullptr);
  EXPECT_EQ(users->GetPlayerInfo(1)->Name[0], 0);
  EXPECT_EQ(users->GetPlayerInfo(1)->Options.BatsOptions.CurrentSet, 0);
  EXPECT_STREQ(users->GetUserName(0), "Ann");

  UserClass reread(nullptr, "Zorvik", 0);
  ASSERT_TRUE(reread.LoadUser("Cid", 0, nullptr, nullptr, nullptr));
  EXPECT_GE(reread.GetInfo()->PlayTime, 1000u);
  EXPECT_EQ(reread.GetInfo()->PlayerOpts.BatsOptions.CurrentSet, 4);

  // Without a stored player 2 nothing is written and the record is still emptied.
  strcpy(users->GetPlayerInfo(1)->Name, "Guest");
  users->ForgetPlayers();
  EXPECT_EQ(users->GetPlayerInfo(1)->Name[0], 0);
}
