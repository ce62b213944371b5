// GameServicesTest.cpp - what the running game answers the match core's replay through MatchServices:
// the players' bats taken into a recording and a loaded replay's bats handed back to the scene, and the
// instant replay's camera.
#include "Bats.h"
#include "Camera.h"
#include "EngFile.h"
#include "EngPrefFolder.h"
#include "GameTestFixture.h"
#include "Replay.h"
#include "TestSupport.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace
{
TEST_F(GameFixture, TheReplayTakesThePlayersBatsAndALoadedReplayHandsThemToTheScene)
{
  PrefFolderSetFolderName("GameServicesTests");
  StartMatch(4, 12);
  Bats* bats = game->GetBats();
  // The two computer persons' bats, as the scene loads them for the match.
  _BatDesignMain played[2];
  for (int b = 0; b < 2; ++b)
  {
    ASSERT_TRUE(bats->UpdateLoadedBatFromCompBat(b));
    _BatDesignMain* design = nullptr;
    ASSERT_TRUE(bats->GetCurrentBatDesign(b, false, &design));
    played[b] = *design;
  }
  ReplayClass* replay = game->GetReplay();
  replay->InitForNewMatch();
  ReplayContents& recorded = replay->Contents();
  for (int b = 0; b < 2; ++b)
  {
    EXPECT_EQ(std::memcmp(recorded.batDesign[b], &played[b], REPLAY_BAT_DESIGN_SIZE), 0) << b;
    // Taking a bat leaves it as it is: the persons keep theirs, not the first player's bat.
    EXPECT_EQ(bats->GetLoadedType(b), LLBT_COMPUTER) << b;
  }
  for (int shot = 0; shot < 3; ++shot)
    replay->NewPathShot(Match().objects[OBJECT_BALL], 0, char(shot & 1));
  // Saved as recorded, each bat's texture is the one it was played with.
  std::string error;
  ASSERT_TRUE(replay->Save("as played", &error, 1)) << error;
  for (int b = 0; b < 2; ++b)
    EXPECT_TRUE(std::string(recorded.texture[b].begin(), recorded.texture[b].end()) ==
                TestReadFile(bats->GetComputerTextureFileName(b)))
      << "bat " << b << " saved another texture than " << bats->GetComputerTextureFileName(b);
  std::string asPlayed;
  ASSERT_TRUE(ReplayClass::PathForName("as played", &asPlayed, 0));
  std::remove(asPlayed.c_str());

  // Saved and loaded again: each bat is the replay's, its texture written out with the recorded bytes.
  recorded.batDesign[1][0] ^= 1;  // the loaded design is the file's, not the one the bat had
  _BatDesignMain expected[2];
  for (int b = 0; b < 2; ++b)
  {
    std::memcpy(&expected[b], recorded.batDesign[b], REPLAY_BAT_DESIGN_SIZE);
    replay->SetBatTextureFile(b, nullptr);
    recorded.texture[b] = {'B', 'M', EngUInt8(b), 7};
  }
  ASSERT_TRUE(replay->Save("handed back", &error, 1)) << error;
  ASSERT_TRUE(replay->Load("handed back", nullptr, &error, nullptr)) << error;
  for (int b = 0; b < 2; ++b)
  {
    SCOPED_TRACE(b);
    EXPECT_EQ(bats->GetLoadedType(b), LLBT_REPLAY);
    _BatDesignMain* design = nullptr;
    ASSERT_TRUE(bats->GetCurrentBatDesign(b, true, &design));
    EXPECT_EQ(std::memcmp(design, &expected[b], sizeof expected[b]), 0);
    // A computer person's texture is a BMP, under the first player's name.
    std::string texture;
    for (const auto& entry : std::filesystem::directory_iterator(GetTexOutPath(0)))
      if (entry.path().filename().string().ends_with("_LoadedReplayBat" + std::to_string(b) + ".bmp"))
        texture = entry.path().string();
    ASSERT_FALSE(texture.empty());
    EXPECT_EQ(TestReadFile(texture), std::string({'B', 'M', char(b), 7}));
    std::remove(texture.c_str());
  }
  std::string path;
  ASSERT_TRUE(ReplayClass::PathForName("handed back", &path, 0));
  std::remove(path.c_str());
}

TEST_F(GameFixture, TheInstantReplayFramesTheNotedShotWithTheCamera)
{
  ReplayClass* replay = StartMatchWithShots(3);
  Vars().previousPointEnd = 0;
  replay->SeekToIndex(1);
  replay->NoteLastShot({0.4f, -1.3f, 0.3f}, {-0.2f, 0.9f, 0.0f});
  Camera* camera = game->GetCamera();
  camera->lastShotSetting = CameraSetting{};
  replay->LastShotBegin();
  ASSERT_TRUE(replay->IsLastShotPlaying());
  const CameraSetting& s = camera->lastShotSetting;
  ASSERT_TRUE(s.kind == CAMERA_FIXED || s.kind == CAMERA_FROM_BEHIND_BALL) << s.kind;
  EXPECT_GT(s.kind == CAMERA_FIXED ? s.fixed.fov : s.fromBehind.fov, 0.0f) << "a set-up was chosen";
  replay->LastShotEndIfPlaying();
  EXPECT_EQ(Match().gameState, GAME_STATE_MATCH);
}
}  // namespace
