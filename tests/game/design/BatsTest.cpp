// BatsTest.cpp - the players' loaded bats: current sets, designs by loaded-bat type, the user-bat
// texture and when it is rebuilt, the random bat, replay copies and model loading rules.
#include "Bats.h"

#include "DesignFiles.h"
#include "DesignTestFixture.h"
#include "EngFile.h"
#include "EngXfile.h"

#include <cstring>
#include <filesystem>

namespace
{
// Services with a bat mesh per player and a computer person on player 2's side.
struct BatServices : DesignServices
{
  EngXfile meshes[2];
  int person = 5;
  EngXfile* GetBatMesh(int player) override { return &meshes[player & 1]; }
  int GetPersonOfPlayer(int player) override { return player == 1 ? person : 0; }
  bool GetPersonBat(int p, int* model, int* degrees, int colour[3], char* texture, int size) override
  {
    *model = p % 4;
    *degrees = p == 5 ? 400 : -10;
    colour[0] = 10, colour[1] = 20, colour[2] = p;
    if (texture)
      snprintf(texture, size_t(size), "Data/Test/CubeTex.png");
    return true;
  }
};
}  // namespace

class BatsFixture : public DesignTest
{
protected:
  void SetUp() override
  {
    DesignTest::SetUp();
    services.options[0] = options[0].get();
    services.options[1] = options[1].get();
    strcpy(services.playerName, "Tester");
    DesignServicesInstall(&services);
    bats = std::make_unique<Bats>(nullptr);
    bats->SetupUserBatSets();
    Bats::SetModelFile(0, "Data/Test/DesignBat.x");
    TestClearLog();
  }
  void TearDown() override
  {
    Bats::SetModelFile(0, nullptr);
    DesignServicesInstall(nullptr);
    DesignTest::TearDown();
  }
  BatServices services;
  std::unique_ptr<Bats> bats;
};

TEST_F(BatsFixture, CurrentSetsAndDesignsByLoadedType)
{
  P1().BatsOptions.CurrentSet = 25;
  _BatSet* set = nullptr;
  ASSERT_TRUE(bats->GetCurrentSet(0, &set));
  EXPECT_EQ(set, &P1().BatsOptions.Sets[0]);
  EXPECT_EQ(P1().BatsOptions.CurrentSet, 0);
  EXPECT_TRUE(TestLogContains("Invalid bat type 25 (max: 20"));

  _BatDesignMain* design = nullptr;
  EXPECT_FALSE(bats->GetCurrentBatDesign(0, true, &design));
  EXPECT_TRUE(TestLogContains("No loaded bat setup for bat 0"));
  ASSERT_TRUE(bats->UpdateLoadedBatFromUserBat(0, false));
  ASSERT_TRUE(bats->GetCurrentBatDesign(0, false, &design));
  EXPECT_EQ(design, &P1().BatsOptions.Sets[0].Design);

  bats->SetupPeopleBats();
  ASSERT_TRUE(bats->UpdateLoadedBatFromCompBat(1));
  ASSERT_TRUE(bats->GetCurrentBatDesign(1, false, &design));
  EXPECT_EQ(design, bats->GetPersonDesign(5));
  EXPECT_EQ(design->ModelNum, 1);
  EXPECT_EQ(design->Rotation, 359 * 0.017453292f);  // 400 degrees held at 359
  EXPECT_EQ(bats->GetPersonDesign(6)->Rotation, 0.0f);
  EXPECT_FLOAT_EQ(design->LightCol[2], 5 / 255.0f);  // the person's colour, 0 to 1
  EXPECT_EQ(design->ModelShine[3], 100.0f);

  bats->SetReplayBatLoaded(1);
  EXPECT_FALSE(bats->GetCurrentBatDesign(1, false, &design));
  EXPECT_TRUE(TestLogContains("Current bat loaded setup is a replay bat [1]"));
  EXPECT_TRUE(bats->GetCurrentBatDesign(1, true, &design));
}

// The persons' designs are made on first use: a computer's bat is lit in its model colour, not black,
// and the second player without bat sets of his own plays a default design rather than a black one.
TEST_F(BatsFixture, ComputerAndSecondPlayerBatsAreNeverBlack)
{
  ASSERT_TRUE(bats->UpdateLoadedBatFromCompBat(1));
  _BatDesignMain* design = nullptr;
  ASSERT_TRUE(bats->GetCurrentBatDesign(1, false, &design));
  EXPECT_EQ(design->ModelCol[0], 1.0f);
  EXPECT_EQ(design->ModelCol[1], 1.0f);
  EXPECT_EQ(design->ModelCol[2], 1.0f);
  EXPECT_EQ(design->ModelNum, 1);

  memset(&options[1]->BatsOptions, 0, sizeof options[1]->BatsOptions);
  ASSERT_TRUE(bats->EnsureSecondPlayerBat());
  const _BatSet& set = options[1]->BatsOptions.Sets[0];
  EXPECT_NE(set.FileName[0], 0);
  EXPECT_GT(set.Parts[0].Col[0] + set.Parts[0].Col[1] + set.Parts[0].Col[2], 0.3f);
  EXPECT_GT(set.Parts[0].Trans, 0.0f);
  // A made set is the player's own: left as it is.
  options[1]->BatsOptions.Sets[0].Parts[0].Col[0] = 0.25f;
  ASSERT_TRUE(bats->EnsureSecondPlayerBat());
  EXPECT_EQ(options[1]->BatsOptions.Sets[0].Parts[0].Col[0], 0.25f);
}

TEST_F(BatsFixture, TheUserBatTextureIsBuiltOnlyWhenStale)
{
  const std::string texture = BatsUserBatTextureFile(0);
  ASSERT_TRUE(bats->UpdateLoadedBatFromUserBat(0, false));
  EXPECT_EQ(bats->GetLoadedType(0), LLBT_USER);
  ASSERT_TRUE(EngFileExists(texture.c_str(), 0));
  EXPECT_EQ(services.GetLastBuiltBatTexture(0), 0);
  // The shipped design paints without a word: its pictures and logo are all found.
  EXPECT_EQ(LogText(), "");
  EXPECT_STRNE(P1().BatsOptions.Sets[0].Parts[0].LogoTexture, "");

  // Same set, file present: not painted again.
  std::filesystem::remove(std::filesystem::path(texture));
  TestWriteFile(texture, "kept");
  ASSERT_TRUE(bats->UpdateLoadedBatFromUserBat(0, false));
  EXPECT_EQ(TestReadFile(texture), "kept");
  // Forced, or another set: painted.
  ASSERT_TRUE(bats->UpdateLoadedBatFromUserBat(0, true));
  EXPECT_EQ(TestReadFile(texture).size(), 18u + 256u * 256u * 4u);
  TestWriteFile(texture, "kept");
  P1().BatsOptions.CurrentSet = 1;
  ASSERT_TRUE(bats->UpdateLoadedBatFromUserBat(0, false));
  EXPECT_NE(TestReadFile(texture), "kept");
  EXPECT_EQ(services.GetLastBuiltBatTexture(0), 1);
  EXPECT_EQ(bats->GetBatTextureFileName(0), texture);
}

TEST_F(BatsFixture, RandomBat)
{
  _BatsOptions& b = P1().BatsOptions;
  for (_BatSet& set : b.Sets)
    set.Active = 0;
  b.CurrentSet = 7;
  b.RandomBat = 0;
  EXPECT_EQ(bats->PickRandomBat(0, true), 7);  // random choice off
  // No active set: the current one becomes active and is the choice.
  EXPECT_EQ(bats->PickRandomBat(0, false), 7);
  EXPECT_EQ(b.Sets[7].Active, 1);
  b.Sets[3].Active = 1;
  b.Sets[12].Active = 1;
  b.RandomBat = 1;
  int seen[BAT_NUM_SETS] = {};
  for (int i = 0; i < 300; ++i)
    ++seen[bats->PickRandomBat(0, true)];
  EXPECT_EQ(seen[3] + seen[7] + seen[12], 300);
  EXPECT_GT(seen[3], 50);
  EXPECT_GT(seen[7], 50);
  EXPECT_GT(seen[12], 50);
}

TEST_F(BatsFixture, ReplayCopiesAndTheMaterialCallback)
{
  ASSERT_TRUE(bats->UpdateLoadedBatFromUserBat(0, false));
  bats->SetupPeopleBats();
  ASSERT_TRUE(bats->UpdateLoadedBatFromCompBat(1));
  ASSERT_TRUE(bats->SetupReplayBatsFromCurrentGame());
  bats->SetReplayBatLoaded(0);
  _BatDesignMain* design = nullptr;
  ASSERT_TRUE(bats->GetCurrentBatDesign(0, true, &design));
  EXPECT_EQ(memcmp(design, &P1().BatsOptions.Sets[0].Design, sizeof *design), 0);

  // Only the material named exactly "BatSurface.bmp" is replaced.
  EXPECT_EQ(Bats::XfileMaterialOverwrite(nullptr, 0, nullptr, "batsurface.bmp", bats.get(), nullptr, nullptr),
            nullptr);
  EXPECT_EQ(Bats::XfileMaterialOverwrite(nullptr, 0, nullptr, "", bats.get(), nullptr, nullptr), nullptr);
  EXPECT_TRUE(TestLogContains("No file name"));
  // The network opponent's texture that does not exist yet leaves the model's own.
  bats->SetMpOppBatLoaded();
  EXPECT_EQ(bats->GetLoadedType(1), LLBT_NETWORK);
}

TEST_F(BatsFixture, ModelLoadingRules)
{
  ASSERT_TRUE(bats->UpdateLoadedBatFromUserBat(0, false));
  _BatDesignMain* design = nullptr;
  ASSERT_TRUE(bats->GetCurrentBatDesign(0, false, &design));
  design->ModelNum = 7;
  design->Rotation = DesignDegreesToRadians(400);
  ASSERT_TRUE(bats->LoadBatModel(0, design)) << LogText();
  EXPECT_TRUE(TestLogContains("Invalid model number 7"));
  EXPECT_EQ(design->ModelNum, 0);
  EXPECT_EQ(bats->GetLoadedBatAngle(0), 6.265732f);
  EXPECT_TRUE(services.meshes[0].IsLoaded());
  design->Rotation = -1.0f;
  ASSERT_TRUE(bats->LoadBatModel(0, design));
  EXPECT_EQ(bats->GetLoadedBatAngle(0), 0.0f);

  // The same design and type again: not loaded again; a changed shine: loaded.
  const int loads = bats->GetModelLoadCount();
  ASSERT_TRUE(bats->LoadBatModelFromCurrentlyLoadedBat(0, false));
  EXPECT_EQ(bats->GetModelLoadCount(), loads + 1);
  ASSERT_TRUE(bats->LoadBatModelFromCurrentlyLoadedBat(0, false));
  EXPECT_EQ(bats->GetModelLoadCount(), loads + 1);
  design->ModelShine[0] = 0.9f;
  ASSERT_TRUE(bats->LoadBatModelFromCurrentlyLoadedBat(0, false));
  EXPECT_EQ(bats->GetModelLoadCount(), loads + 2);

  EXPECT_FALSE(bats->LoadBatModel(2, design));
  EXPECT_TRUE(TestLogContains("Invalid parameters (2)"));
}
