// GameScene.cpp - the scene's host over the Game (see GameScene.h).
#include "GameScene.h"
#include "Replay.h"
#include "TablesScene.h"

#include "ControlIndicators.h"
#include "EngDevice.h"
#include "EngMain.h"
#include "Bats.h"
#include "CameraOptions.h"
#include "BlocksGame.h"
#include "Disks.h"
#include "ModeTutorialScreen.h"
#include "EngXfile.h"
#include "Game.h"
#include "GameParts.h"
#include "Intro.h"
#include "Play.h"
#include "DesignServices.h"
#include "PlayerOptions.h"
#include "Practice.h"
#include "ResolutionRecord.h"
#include "ScenePass.h"
#include "Tables.h"
#include "Trail.h"

#include <algorithm>
#include <cmath>

GameScene::GameScene(Game* owner) : game(owner), pass(this)
{
  for (int p = 0; p < 2; ++p)
    CamerasSetDefaultSettings(nullptr, playSet[p], watchSet[p], 1, 0, 0, 0);
}

MatchContext& GameScene::Match() { return game->match; }
EngXfile* GameScene::Model(int slot) { return (slot >= 0 && slot < NUM_MODEL_SLOTS) ? game->GetModel(slot) : nullptr; }
Models* GameScene::SceneModels() { return game->GetModels(); }
Meshes* GameScene::SceneMeshes() { return game->GetMeshes(); }
Camera* GameScene::SceneCamera() { return game->GetCamera(); }
float GameScene::FrameRate() { return game->match.tickRate; }
float GameScene::FrameTime() { return game->match.tickTime; }
double GameScene::ProgramTime() { return EngMainGetTime(); }
bool GameScene::InterfaceOn() { return game->GetParts()->ScreensOn(); }
int GameScene::SplitScreenMode()
{
  const int mode = Intro::splitViewMode;
  return game->GetGameType() == GAME_TYPE_TWO_PLAYERS && mode >= 0 && mode <= 2 ? mode : 0;
}
bool GameScene::CameraOverride() { return game->match.info.cameraOverride != 0; }
bool GameScene::Watching() { return game->match.vars.computer[0] && game->match.vars.computer[1]; }

bool GameScene::SnowOption()
{
  const PlayerOptions* options = game->IsUserLoaded() ? DesignGetOptions(0) : nullptr;
  return !options || options->Settings.BackRoomSnow != 0;
}

int GameScene::RoomTexturesQuality() { return ResolutionGetSettings()->roomTextureLevel; }

namespace
{
// A score-box multiplier of the first player's graphics options, held to the Graphics screen's range
// 0.5 .. 2.0; the box's own size without a player or for a damaged value (not a number).
float ScoreBoxOption(Game* game, float _GraphicsOptions::*field)
{
  const PlayerOptions* options = game->IsUserLoaded() ? DesignGetOptions(0) : nullptr;
  const float value = options ? options->GraphicsOptions.*field : 1.0f;
  return std::isnan(value) ? 1.0f : std::clamp(value, 0.5f, 2.0f);
}
}  // namespace

float GameScene::ScoreBoxWidthOption() { return ScoreBoxOption(game, &_GraphicsOptions::ScoreWidth); }
float GameScene::ScoreBoxHeightOption() { return ScoreBoxOption(game, &_GraphicsOptions::ScoreHeight); }

namespace
{
static_assert(sizeof(CameraSetting) == CAMERA_SETTING_SIZE && NUM_CAMERA_SETTINGS == CAMERA_SET_SIZE,
              "the options block holds the camera's records");

// A player's camera sets in his options (the play set, then the watch set); null without a player. A
// block that never held them (a second player's, or one saved before) gets the designed defaults.
CameraSetting* OptionSets(int player)
{
  PlayerOptions* o = DesignGetOptions(player & 1);
  if (!o)
    return nullptr;
  CameraSetting* sets = reinterpret_cast<CameraSetting*>(o->CameraSettings);
  bool made = false;
  for (int i = 0; i < 2 * CAMERA_SET_SIZE && !made; ++i)
    made = sets[i].kind != CAMERA_FIXED || sets[i].fixed.fov > 0;
  if (!made)
    CamerasSetDefaultSettings(nullptr, sets, sets + CAMERA_SET_SIZE, 1, 0, 0, 0);
  return sets;
}

// The F-key choice of a set in the player's options: A for the play set, B for the watch set.
EngInt32* OptionChoice(int player, bool watch)
{
  PlayerOptions* o = DesignGetOptions(player & 1);
  if (!o)
    return nullptr;
  EngInt32* index = watch ? &o->CameraChoiceB : &o->CameraChoiceA;
  if (*index < 0 || *index >= CAMERA_SET_SIZE)
    *index = 0;
  return index;
}
}  // namespace

CameraSetting* GameScene::PlayerCameraSetting(int view, bool watch)
{
  const int p = view & 1;
  return (watch ? WatchSet(p) : PlaySet(p)) + *ChoiceIndex(char(p), char(watch));
}

CameraSetting* GameScene::PlaySet(int p)
{
  CameraSetting* sets = OptionSets(p);
  return sets ? sets : playSet[p & 1];
}

CameraSetting* GameScene::WatchSet(int p)
{
  CameraSetting* sets = OptionSets(p);
  return sets ? sets + CAMERA_SET_SIZE : watchSet[p & 1];
}

int* GameScene::ChoiceIndex(char player, char watching)
{
  static_assert(sizeof(EngInt32) == sizeof(int), "the choices are ints");
  if (EngInt32* index = OptionChoice(player, watching != 0))
    return reinterpret_cast<int*>(index);
  return watching ? &watchIndex[player & 1] : &playIndex[player & 1];
}

bool GameScene::EditingWatchSet() { return CameraOptionsEditedSet() == 1; }

void GameScene::StoreChoice(char player, char watching, int index)
{
  if (index < 0 || index >= CAMERA_SET_SIZE)
    return;
  *ChoiceIndex(player, watching) = index;
}

EngFont* GameScene::MainFont() { return game->GetMainFont(); }
const TableSceneDesign* GameScene::CurrentTableDesign()
{
  const TableSceneDesign* design = TablesCurrentSceneDesign();
  return design ? design : TablesDefaultDesign();
}
std::string GameScene::CurrentTableTexture() { return TablesCurrentSceneTexture(); }
void GameScene::PrepareTableTexture() { TablesEnsureSceneTexture(); }
int GameScene::TableSetIndex()
{
  const PlayerOptions* options = DesignGetOptions(0);
  return options ? options->TablesOptions.CurrentSet : 0;
}

Object* GameScene::ReplayObject(int which)
{
  Object* o = game->GetReplay() ? game->GetReplay()->Objects() : nullptr;
  return o ? &o[which] : nullptr;
}

// The players' display colours follow the bats they hold (worked out by the intro as bats load).
void GameScene::PlayerColour(int player, int rgb[3])
{
  if (Intro* intro = game->GetIntro())
    intro->GetPlayerColour(player, rgb);
  else
    SceneHost::PlayerColour(player, rgb);
}

Object* GameScene::IntroObject(int which)
{
  Object* o = game->GetParts()->IntroObjects();
  return o ? &o[which] : nullptr;
}

// A path runs from its hit until its last frame has played; its first bounce on the receiving side is
// known once the simulation found one.
bool GameScene::BallPathPoints(_Vector3d* start, _Vector3d* firstBounce)
{
  const Play* play = game->GetPlay();
  if (!play || !play->path || play->pathHitter < 0)
    return false;
  const BallPathHeader& h = play->path->header;
  if (h.frameCount <= 0 || play->bpi >= h.frameCount || h.firstBouncePosition.z < -1000.0f)
    return false;
  *start = {h.startPosition.x, h.startPosition.y, h.startPosition.z};
  *firstBounce = {h.firstBouncePosition.x, h.firstBouncePosition.y, h.firstBouncePosition.z};
  return true;
}

bool GameScene::BlocksSetUp() { return game->GetParts()->BlocksIsSetUp(); }
long GameScene::BlocksScore() { return BlocksGetScore(); }
int GameScene::DisksScore() { return game->GetDisks() ? game->GetDisks()->GetScore() : 0; }
// The Blocks wall in its game; practice and the tutorial: the ball machine and the earlier balls still
// flying (each with its shadow when shadows are on).
void GameScene::DrawModeModels()
{
  const int state = game->match.gameState;
  if (state == GAME_STATE_BLOCKS)
    game->GetParts()->BlocksRender();
  if (state != GAME_STATE_PRACTICE && state != GAME_STATE_TUTORIAL)
    return;
  EngDevice* device = EngDeviceGetCurrent();
  if (!device)
    return;
  // The tutorial's target on the floor (its ball machine is drawn as in practice).
  if (state == GAME_STATE_TUTORIAL)
    ModeTutDrawTarget();
  const BallMachine& m = PracticeGetMachine();
  EngXfile* machine = game->GetModel(MODEL_SLOT_BALL_MACHINE);
  if (machine && machine->IsLoaded())
  {
    const float a = m.lights[0], b = m.lights[1];
    machine->SetMaterialColour(BALL_MACHINE_LAMPS_MATERIAL, 0.3f * a, 0.15f * (a + b), 0.5f * b);
    device->SetTransformMatrix(&m.matrix);
    machine->Draw();
  }
  EngXfile* ball = game->GetModel(MODEL_SLOT_BALL);
  if (!ball || !ball->IsLoaded())
    return;
  EngXfile* shadow = SettingsGetBallShadow() ? game->GetModel(MODEL_SLOT_SHADOW) : nullptr;
  if (shadow && !shadow->IsLoaded())
    shadow = nullptr;
  for (int i = 0; i < m.storedBalls; ++i)
  {
    const Object& stored = PracticeGetStoredBall(i).ball;
    if (shadow)
    {
      EngVector point;
      game->ComputeShadowPoint(stored.position, &point);
      EngMatrix at;
      at.SetTranslation(&point);
      device->SetTransformMatrix(&at);
      device->EnableBlendingType(BLEND_ALPHA);
      shadow->Draw();
      device->DisableBlending();
    }
    EngMatrix world;
    world.SetRotationYXZ(&stored.rotation);
    EngMatrix move;
    move.SetTranslation(&stored.position);
    world.Multiply(&move);
    device->SetTransformMatrix(&world);
    ball->Draw();
  }
}

void GameScene::DrawBallTrail()
{
  if (Trail* trail = game->GetTrail())
    trail->Render();
}

// The guides draw both players' at once (the network match's peer guide with them).
void GameScene::DrawAimIndicator(int player)
{
  if (player == 0 && game->indicators)
    game->indicators->Render();
}

_Vector3d GameScene::BallMachinePosition() { return PracticeGetMachine().position; }
bool GameScene::SceneSpritesOn() { return game->GetParts()->SpritesEnabled() != 0; }
void GameScene::DrawLogo() { game->GetParts()->LogoRender(); }
// The Disks game's banner and floating text go over the scene with the sprites.
void GameScene::DrawSprites(const _Dimension* scoreBox)
{
  game->GetParts()->SpritesDraw(scoreBox);
  game->GetParts()->DisksRenderTexts();
}

bool GameScene::LoadPlayerModel(int player, bool force)
{
  Bats* bats = game->GetBats();
  if (!bats || (player != 0 && player != 1))
    return false;
  Object& bat = GameGetObjects()[player == 1 ? OBJECT_BAT_1 : OBJECT_BAT_0];
  if (bat.kind > 32)
    bat.kind = 16;
  if (game->GetGameState() == GAME_STATE_REPLAY || game->GetGameType() == GAME_TYPE_REPLAY_FILE)
    bats->SetReplayBatLoaded(player);
  else if (player == 1 && game->GetGameType() == GAME_TYPE_NETWORK)
    bats->SetMpOppBatLoaded();
  else if (bat.kind < 2 && !game->IsUserLoaded())
    return false;  // the player screens before a player is loaded: no player's bat to paint yet
  else if (bat.kind < 2)
    bats->UpdateLoadedBatFromUserBat(player, force);
  else
    bats->UpdateLoadedBatFromCompBat(player);
  return bats->LoadBatModelFromCurrentlyLoadedBat(player, force);
}
