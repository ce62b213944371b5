// MiniGameScoresTest.cpp - every way a Blocks or a Disks run ends keeps its score in the local list's
// file, found there after a restart (a new game reading the folder): Blocks by its lost balls and by
// Escape, Disks by its lost lives and from the pause screen's End Game; scores below and above the
// list's last; and a profile copied in without a player id. Headless, the clock faked.
#include "../program/GameTestFixture.h"

#include "Account.h"
#include "BlocksGame.h"
#include "Disks.h"
#include "EngEncryption.h"
#include "EngPrefFolder.h"
#include "Intro.h"
#include "PlayerOptions.h"
#include "Scores.h"
#include "ScoresPair.h"
#include "TestSupport.h"
#include "User.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
struct MiniGameScores : GameFixture
{
  MiniGameScores()
  {
    static int runs = 0;
    PrefFolderSetFolderName(("MiniGameScores" + std::to_string(++runs)).c_str());
    EngEncryptionInit("MiniGameScores");
    Account_SetupGlobalVariables(1, 0, 0, 0, 2);
    UserClass* user = game->GetUser(0);
    EXPECT_TRUE(user->CreateNewUser("Nina Pell", "DE", 0, nullptr));
    user->AfterLoaded(1, 0);
    TestClearLog();
  }
  ~MiniGameScores() override
  {
    if (BlocksIsSetUp())
      BlocksDestroyGraphics();
    BlocksResetGame();
  }

  // The next start: a new game, the player loaded from the folder.
  void Restart()
  {
    game->SaveUser(0);
    MakeGame();
    UserClass* user = game->GetUser(0);
    ASSERT_TRUE(user->LoadUser("Nina Pell", 0, nullptr, nullptr, nullptr));
    user->AfterLoaded(0, 0);
  }

  // A Blocks run that reaches `score` and ends by losing its balls or by Escape.
  void PlayBlocks(int score, bool escape)
  {
    StartMatch(0, 2, GAME_STATE_BLOCKS);
    game->SetGameType(GAME_TYPE_BLOCKS);
    BlocksResetGame();
    BlocksCreateGraphics(game);
    BlocksGetWall().SetScore(score);
    if (escape)
    {
      EngKeyStates[MWIN_KEY_ESCAPE] = 2;
      game->ProcessGameKeys();
      EngKeyStates[MWIN_KEY_ESCAPE] = 0;
    }
    else
    {
      while (BlocksGetWall().GetLives() > 0)
        MatchServicesOf(&Match())->competitions->BlocksPointOver();
      for (int t = 0; t < 600 && BlocksIsSetUp(); ++t)
      {
        g_fakeNow += 1.0 / 60.0;
        BlocksTick(game);
      }
    }
    EXPECT_FALSE(BlocksIsSetUp()) << "the run ended";
  }

  // A Disks run that reaches `score` and ends by losing its lives or from the pause screen.
  void PlayDisks(int score, bool fromPause)
  {
    StartMatch(0, 2);
    game->SetGameType(GAME_TYPE_DISKS);
    Disks* disks = game->GetDisks();
    disks->StartNewMatch();
    disks->SetScoreForTest(score);
    if (fromPause)
      game->GetIntro()->GameOver(0);  // the pause screen's End Game
    else
      while (disks->GetLives() > 0)
        disks->NextOpponentOrLoseLife(false);
  }

  // The scores of a set as its local list file holds them, highest first.
  static std::vector<int> Kept(unsigned set)
  {
    ScoresLocal list;
    EXPECT_TRUE(list.Setup(SCORES_GAME_VERSION, 1, SCORES_LOCAL_MAXIMUM, set, SCORES_RANGE_ALL, nullptr));
    std::vector<int> values;
    for (int i = 0; i < list.GetNumScores(); ++i)
      values.push_back(list.GetScoresList()[i].v1);
    return values;
  }
};
}  // namespace

TEST_F(MiniGameScores, EveryEndingOfBlocksAndDisksKeepsItsScoreAcrossARestart)
{
  const unsigned blocksSet = BlocksScoreSet(SettingsGetGameSpeed());
  const unsigned disksSet = DisksCurrentScoreSet();
  // The first of each makes the list; then one below its last and one above it, by each ending.
  PlayBlocks(300, false);
  PlayBlocks(120, true);
  PlayBlocks(450, true);
  PlayBlocks(80, false);
  PlayDisks(200, false);
  PlayDisks(20, true);
  PlayDisks(650, false);
  PlayDisks(900, true);
  PlayDisks(0, false);  // nothing scored: nothing kept, and no complaint
  EXPECT_FALSE(TestLogContains("not kept"));
  Restart();
  EXPECT_EQ(Kept(blocksSet), (std::vector<int>{450, 300, 120, 80}));
  EXPECT_EQ(Kept(disksSet), (std::vector<int>{900, 650, 200, 20}));
}

TEST_F(MiniGameScores, AProfileCopiedInWithoutAPlayerIdGetsOneAndKeepsItsScores)
{
  UserClass* user = game->GetUser(0);
  user->GetInfo()->UserId = 0;
  ASSERT_TRUE(user->Save(0));
  Restart();
  EXPECT_NE(game->GetUser(0)->GetInfo()->UserId, 0);
  PlayBlocks(250, true);
  PlayDisks(40, false);
  Restart();
  EXPECT_EQ(Kept(BlocksScoreSet(SettingsGetGameSpeed())), std::vector<int>{250});
  EXPECT_EQ(Kept(DisksCurrentScoreSet()), std::vector<int>{40});
}

// A run without a player to keep it for says so in the log rather than losing the score silently.
TEST_F(MiniGameScores, AScoreThatCannotBeKeptIsLoggedWithItsReason)
{
  DisksScores scores;
  EXPECT_LT(scores.KeepScore(DisksCurrentScoreSet(), SCORES_RANGE_ALL, ScoresPlayer{}, 70), 0);
  EXPECT_TRUE(TestLogContains("Score 70 of set"));
  EXPECT_TRUE(TestLogContains("no player"));
}
