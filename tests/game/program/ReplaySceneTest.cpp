// ReplaySceneTest.cpp - a replay saved in one room on one table design and watched after a match in
// another: the viewer shows it in its own room on its own table (the models the scene holds), and the
// player's own scene comes back when the viewer is left. Headless on the main back end (device type 0
// loads no meshes).
#include "../../Engine/EngInputFake.h"
#include "Account.h"
#include "DesignServices.h"
#include "EngEncryption.h"
#include "EngPrefFolder.h"
#include "GameTestFixture.h"
#include "Intro.h"
#include "Meshes.h"
#include "Replay.h"
#include "ReplayScreens.h"
#include "User.h"
#include "ZorvikScreens.h"

#include <string>

namespace
{
struct ReplaySceneGame : GameFixture
{
  PlayerOptions* options = nullptr;
  FakeInput devices;

  ReplaySceneGame()
  {
    EngProgram::SetMainDeviceType(ENG_DEVICE_MAIN);
    devices.AddDevice("Mouse", ENG_INPUT_DEVICE_MOUSE);
    EXPECT_TRUE(devices.Setup());
    static int runs = 0;
    PrefFolderSetFolderName(("ReplayScene" + std::to_string(++runs)).c_str());
    EngEncryptionInit("ReplayScene");
    Account_SetupGlobalVariables(1, 0, 0, 0, 2);
    UserClass* user = game->GetUser(0);
    EXPECT_TRUE(user->CreateNewUser("Opal", "IT", 0, nullptr));
    user->AfterLoaded(1, 0);
    options = DesignGetOptions(0);
    options->TablesOptions.RandomTable = 0;
  }

  // A match against the computer entered as the One Player screen enters it, its scene chosen as every
  // match's is: in room `room` (the player's room choice) on table design `table` (random tables off);
  // three shots recorded.
  void PlayIn(int room, int table)
  {
    options->TablesOptions.CurrentSet = EngInt8(table);
    options->Settings.RoomChoice = EngUInt8(room + 1);
    game->SetGameState(GAME_STATE_INTRO);
    ShowScreens({SCREEN_STAR, SCREEN_SING});
    game->GetIntro()->End(INTRO_END_SINGLE, 0);
    StartMatch(0, 12);
    game->UpdateModels(1);
    ReplayClass* replay = game->GetReplay();
    replay->InitForNewMatch();
    for (int shot = 0; shot < 3; ++shot)
      replay->NewPathShot(Match().objects[OBJECT_BALL], 0, char(shot & 1));
  }
};

TEST_F(ReplaySceneGame, ASavedReplayShowsItsOwnRoomAndTableAndThePlayersSceneComesBack)
{
  const int roomA = 2, tableX = 3, roomB = 5, tableY = 7;
  Meshes* meshes = game->GetMeshes();
  ASSERT_NE(meshes, nullptr);
  PlayIn(roomA, tableX);
  EXPECT_EQ(meshes->LoadedRoom(), roomA);
  std::string error;
  ASSERT_TRUE(game->GetReplay()->Save("Opal in room A", &error, 1)) << error;

  PlayIn(roomB, tableY);
  ASSERT_EQ(meshes->LoadedRoom(), roomB);
  ASSERT_EQ(meshes->LoadedTableSet(), tableY);

  // The viewer lists the saved replay and starts it.
  game->SetGameState(GAME_STATE_INTRO);
  ShowScreens({SCREEN_STAR, SCREEN_REPL});
  ASSERT_EQ(ReplayViewNames().size(), 1u);
  ReplayViewStart();
  ASSERT_EQ(game->GetGameState(), GAME_STATE_REPLAY);
  EXPECT_EQ(Match().room, roomA);
  EXPECT_EQ(meshes->LoadedRoom(), roomA);
  EXPECT_EQ(meshes->LoadedTableSet(), tableX);
  EXPECT_EQ(options->TablesOptions.CurrentSet, tableX);

  // Leaving the viewer gives the player's scene back: the options at once, the models as the scene
  // behind the viewer's screen is drawn again.
  game->SetReplayMode(0);
  EXPECT_EQ(Match().room, roomB);
  EXPECT_EQ(options->TablesOptions.CurrentSet, tableY);
  EXPECT_EQ(options->Settings.Room, roomB);
  EXPECT_EQ(meshes->LoadedRoom(), roomB);
  EXPECT_EQ(meshes->LoadedTableSet(), tableY);
}
}  // namespace
