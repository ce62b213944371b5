// GameDesignServices.cpp - the equipment code's services as the running game answers them.
#include "GameDesignServices.h"

#include "Camera.h"
#include "ComputerData.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngMemory.h"
#include "Game.h"
#include "GameScene.h"
#include "Intro.h"
#include "ResolutionRecord.h"
#include "MatchTexts.h"
#include "Meshes.h"
#include "MWin.h"
#include "Models.h"
#include "MpPreGameScreen.h"
#include "GameParts.h"
#include "Sounds.h"
#include "Tables.h"
#include "User.h"
#include "ZorvikScreens.h"
#include "Tournament.h"

#include <algorithm>
#include <cstring>
#include <cmath>

PlayerOptions* GameDesignServices::GetPlayerOptions(int player)
{
  // The range is checked on the full int before the narrowing to char: with an 8-bit char, 256
  // would otherwise become 0 and pass for the first player.
  if ((player != 0 && player != 1) || !owner)
    return nullptr;
  return owner->GetPlayerOptions(char(player));
}

void GameDesignServices::GetIntroChoices(EngUInt8 out[OPTIONS_INTRO_BLOCK_SIZE])
{
  Intro* intro = owner ? owner->GetIntro() : nullptr;
  // The qualified call runs the base class's own version. An unqualified one would dispatch back
  // to this override and recurse without end.
  if (!intro)
    return DesignServices::GetIntroChoices(out);
  // The build stops if the two sizes part. SetIntroChoices copies the same number of bytes without
  // an assertion of its own, so it relies on this one too.
  static_assert(INTRO_CHOICES_SIZE == OPTIONS_INTRO_BLOCK_SIZE);
  memcpy(out, intro->Choices(), OPTIONS_INTRO_BLOCK_SIZE);
}

void GameDesignServices::SetIntroChoices(const EngUInt8 in[OPTIONS_INTRO_BLOCK_SIZE])
{
  Intro* intro = owner ? owner->GetIntro() : nullptr;
  if (!intro)
    return DesignServices::SetIntroChoices(in);
  memcpy(intro->Choices(), in, OPTIONS_INTRO_BLOCK_SIZE);
}

const char* GameDesignServices::GetPlayerFileName()
{
  UserClass* user = owner ? owner->GetUser(1) : nullptr;
  // A missing record and one that is not loaded both give the empty literal, so callers get a
  // readable string in these cases, not null.
  return user && user->IsLoaded() ? user->GetNameForFiles(0) : "";
}

int GameDesignServices::GetPersonOfPlayer(int player)
{
  // Any value but 1 selects OBJECT_BAT_0, so 2 or -1 reads the first side, where GetPlayerOptions
  // would return null.
  return GameGetObjects()[player == 1 ? OBJECT_BAT_1 : OBJECT_BAT_0].kind;
}

bool GameDesignServices::GetPersonBat(int person, int* model, int* angleDegrees, int colour[3], char* textureFile,
                                      int textureFileSize)
{
  // Every check, the file name lookup included, comes before the first write to an output, so a
  // false return leaves the caller's values as they were.
  if (person < 2 || person > 32 || !model || !angleDegrees || !colour || !textureFile || textureFileSize < 20)
    return false;
  char file[32];
  if (!PeopleGetTextureFileName(char(person), file))
    return false;
  EngSafeStrcpy(textureFile, file, textureFileSize);
  // Computer persons all play the first bat shape; the record keeps their rubber's colour (0..1).
  *model = 0;
  *angleDegrees = PeopleGetBatAngle(person);
  const PersonRecord& record = PeopleGet(person);
  for (int i = 0; i < 3; ++i)
  {
    const float value = record.batColour[i];
    // The clamp keeps the result within 0..255 and the cast drops the fraction: 0.5 gives 127.5
    // and so 127, 1.2 gives 255, -0.3 gives 0. A NaN would pass through the clamp, and converting
    // it to int is undefined, so a value that is not finite becomes 255 instead.
    colour[i] = std::isfinite(value) ? int(std::clamp(value, 0.0f, 1.0f) * 255.0f) : 255;
  }
  return true;
}

EngXfile* GameDesignServices::GetBatMesh(int player)
{
  if (player != 0 && player != 1)
    return nullptr;
  return GameGetModel(player == 1 ? MODEL_SLOT_BAT_1 : MODEL_SLOT_BAT_0);
}

void GameDesignServices::BatLoaded(int player, const _BatDesignMain*)
{
  // The player is masked here, not refused as in GetBatMesh: 2 counts as 0 and 3 as 1. Without an
  // intro there is nothing to recolour.
  if (Intro* intro = owner ? owner->GetIntro() : nullptr)
    intro->SetPlayerColourFromBat(char(player & 1));
}

void GameDesignServices::TournamentResume()
{
  // Only a tournament left for Help or Options comes back; the help screen asks after every visit.
  if (TournamentResumePending())
    ::TournamentResume();
}

void GameDesignServices::ApplyGameSpeed()
{
  if (owner)
    owner->ApplyGameSpeed();
}

int GameDesignServices::NumRooms() { return NUM_ROOMS; }

const char* GameDesignServices::RoomName(int room)
{
  Meshes* meshes = owner ? owner->GetMeshes() : nullptr;
  return meshes && room >= 0 && room < NUM_ROOMS ? meshes->GetRoomName(room) : "---";
}

void GameDesignServices::ShowScorePreviewText()
{
  GameScene* scene = owner ? owner->GetScene() : nullptr;
  constexpr const char* TEST_TEXT = "Test Display";
  // Set (and its texture rendered) once, not every tick.
  if (!scene || (TextsLineCount() == 1 && TextsTextureMade() && strcmp(TextsGetText(0, 0), TEST_TEXT) == 0))
    return;
  TextsSet(scene, TEST_TEXT, nullptr, nullptr, nullptr, 1);
}

void GameDesignServices::DrawScorePreview(float x, float y)
{
  GameScene* scene = owner ? owner->GetScene() : nullptr;
  EngDevice* device = EngDeviceGetCurrent();
  // Draws whatever text is current, so ShowScorePreviewText has to come first. All early returns
  // lie before PrepareFor2D, which keeps it paired with RestoreAfter2D.
  if (!scene || !device || !TextsTextureMade())
    return;
  device->PrepareFor2D(true);
  TextsDrawAt(scene, x, y);
  device->RestoreAfter2D();
}

// A loaded replay is watched: its bats are the replay's own.
bool GameDesignServices::ViewingReplay() { return owner->match.gameType == GAME_TYPE_REPLAY_FILE; }

bool GameDesignServices::UseNetworkOpponentBat()
{
  // A network match in play, or the intro scene behind a network screen (the pre-game shows both bats).
  if (owner->GetGameState() == GAME_STATE_NETWORK_MATCH)
    return true;
  // The intro state alone does not tell a network screen from another menu, so the screens must
  // also be on and the current one a multiplayer screen.
  ZorvikScreens* screens = owner->GetScreens(1);
  return owner->GetGameState() == GAME_STATE_INTRO && screens && screens->IsOn() &&
         screens->IsCurrentScreenAMultiplayerScreen();
}

bool GameDesignServices::NetworkOpponentBatArrived()
{
  ZorvikMpPreGameCC* screen = ZorvikMpPreGameCC::Of(owner);
  return screen && screen->HasOpponentBatTexture();
}

// ================================================================================================
// The scene behind the option and designer screens: the running game's (main_game), nothing without it
// ================================================================================================
MatchContext* GameDesignServices::Match() { return main_game ? &main_game->match : nullptr; }

Object* GameDesignServices::Objects()
{
  if (!main_game)
    return nullptr;
  Object* objects = main_game->GetParts()->IntroObjects();
  // A null from IntroObjects() is what selects the match's objects. The answer can change with the
  // scene, so ask again after a change and don't keep the pointer.
  return objects ? objects : GameGetObjects();
}

// main_game is tested before the global accessor is called, here and in the methods below, so none
// of them is reached without a running game.
Bats* GameDesignServices::GameBats() { return main_game ? GameGetBats() : nullptr; }
Input* GameDesignServices::GameInput() { return main_game ? main_game->GetInput() : nullptr; }

void GameDesignServices::DrawBehindButtons(MWinButton* left, MWinButton* top, MWinButton* right, MWinButton* bottom)
{
  if (main_game)
    GameDrawSceneBehindButtons(left, top, right, bottom);
}

void GameDesignServices::UpdateForScreen()
{
  if (main_game)
    main_game->GetParts()->IntroUpdateSceneForScreen();
}

void GameDesignServices::SetupRoomLights()
{
  if (Meshes* meshes = main_game ? GameGetMeshes() : nullptr)
    meshes->SetupRoomLights();
}

void GameDesignServices::RefreshTexts()
{
  if (main_game)
    main_game->RefreshSceneTexts(1);
}

void GameDesignServices::ShowRoomModel(bool shown)
{
  constexpr int ROOM_MODEL_SLOT = 16;
  if (Models* models = main_game ? GameGetModels() : nullptr)
  {
    if (shown)
      models->Show(ROOM_MODEL_SLOT);
    else
      models->Hide(ROOM_MODEL_SLOT);
  }
}

void GameDesignServices::SetupPlayerModels()
{
  if (Meshes* meshes = main_game ? GameGetMeshes() : nullptr)
    meshes->SetupPlayerModels(0, 1);
}

void GameDesignServices::ReloadTable(TableReload what)
{
  SceneHost* scene = main_game ? main_game->GetScene() : nullptr;
  if (!scene)
    return;
  // There is no default label, so a compiler can warn about an enumerator without a case; until it
  // has one, asking for it does nothing.
  switch (what)
  {
  case TableReload::Table: TablesLoadTableModel(scene, 1); break;
  case TableReload::Net: TablesLoadNetModel(scene); break;
  case TableReload::Stand: TablesLoadStandModel(scene); break;
  case TableReload::StandColours: TablesSetStandColours(scene); break;
  case TableReload::All: TablesLoadAll(scene, 1); break;
  }
}

void GameDesignServices::ReloadSounds()
{
  if (Sounds* sounds = main_game ? GameGetSounds() : nullptr)
    sounds->ReloadAll();
}

void GameDesignServices::SetFixedCamera(int setting, const float lookAt[3], const float eye[3])
{
  Camera* camera = main_game ? GameGetCamera() : nullptr;
  if (!camera)
    return;
  // The setting is used directly as an index, here and in SetTurningCamera, so the caller must
  // pass a valid one.
  CameraSetting& s = camera->screenSettings[setting];
  s.kind = CAMERA_FIXED;
  std::copy(lookAt, lookAt + 3, s.fixed.lookAt);
  std::copy(eye, eye + 3, s.fixed.eye);
}

// Unlike SetFixedCamera this leaves the kind alone: a setting made CAMERA_FIXED earlier stays
// fixed, and only its height and radius for turning change.
void GameDesignServices::SetTurningCamera(int setting, float height, float radius)
{
  if (main_game)
    if (Camera* camera = GameGetCamera())
    {
      camera->screenSettings[setting].rotating.height = height;
      camera->screenSettings[setting].rotating.radius = radius;
    }
}

int GameDesignServices::RoomTexturesQuality() { return ResolutionGetSettings()->roomTextureLevel; }
int GameDesignServices::TableTexturesQuality() { return ResolutionGetSettings()->tableTextureLevel; }

bool GameDesignServices::BlocksModeWithoutInterface()
{
  if (!owner || owner->GetGameState() != GAME_STATE_BLOCKS)
    return false;
  MWin* mwin = owner->GetMWin(1);
  // A missing window manager counts as the interface being off, so the answer is then true in the
  // blocks state.
  return !mwin || !mwin->IsOn();
}
