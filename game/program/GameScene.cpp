// GameScene.cpp - the scene's host over the Game (see GameScene.h).
#include "GameScene.h"

#include "ControlIndicators.h"
#include "EngDevice.h"
#include "EngMain.h"
#include "Bats.h"
#include "EngXfile.h"
#include "Game.h"
#include "GameParts.h"
#include "Intro.h"
#include "Play.h"
#include "Practice.h"
#include "Tables.h"
#include "Trail.h"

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

CameraSetting* GameScene::PlayerCameraSetting(int view, bool watch)
{
  const int p = view & 1;
  return watch ? &watchSet[p][watchIndex[p]] : &playSet[p][playIndex[p]];
}

void GameScene::StoreChoice(char player, char watching, int index)
{
  if (index < 0 || index >= CAMERA_SET_SIZE)
    return;
  const int p = player & 1;
  (watching ? watchIndex : playIndex)[p] = index;
}

EngFont* GameScene::MainFont() { return game->GetMainFont(); }
const TableSceneDesign* GameScene::CurrentTableDesign() { return TablesDefaultDesign(); }

Object* GameScene::ReplayObject(int which)
{
  Object* o = game->GetParts()->ReplayObjects();
  return o ? &o[which] : nullptr;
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
// Practice: the ball machine and the earlier balls still flying (each with its shadow when shadows are on).
void GameScene::DrawModeModels()
{
  if (game->match.gameState != GAME_STATE_PRACTICE)
    return;
  EngDevice* device = EngDeviceGetCurrent();
  if (!device)
    return;
  EngXfile* machine = game->GetModel(MODEL_SLOT_BALL_MACHINE);
  if (machine && machine->IsLoaded())
  {
    device->SetTransformMatrix(&PracticeGetMachine().matrix);
    machine->Draw();
  }
  EngXfile* ball = game->GetModel(MODEL_SLOT_BALL);
  if (!ball || !ball->IsLoaded())
    return;
  for (int i = 0; i < PracticeGetMachine().storedBalls; ++i)
  {
    const Object& stored = PracticeGetStoredBall(i).ball;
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
void GameScene::DrawSprites() { game->GetParts()->SpritesDraw(); }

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
  else if (bat.kind < 2)
    bats->UpdateLoadedBatFromUserBat(player, force);
  else
    bats->UpdateLoadedBatFromCompBat(player);
  return bats->LoadBatModelFromCurrentlyLoadedBat(player, force);
}
