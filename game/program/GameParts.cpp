// GameParts.cpp - the defaults of the calls into the game's parts that reach the engine, and the calls
// into the scene.
#include "GameParts.h"

#include "Camera.h"
#include "EngControllers.h"
#include "EngMain.h"
#include "EngMiscSystem.h"
#include "EngProgram.h"
#include "Game.h"
#include "GameScene.h"
#include "MatchTexts.h"
#include "Meshes.h"
#include "Models.h"
#include "NetworkGame.h"
#include "Practice.h"
#include "Program.h"
#include "Replay.h"
#include "Trail.h"
#include "ZorvikMpGame.h"
#include "ScenePass.h"

// Passes the game's calls on to the engine and to the parts that draw, move and connect the match:
// camera, models, texts, room meshes, replay, trail, practice and the network link. Parts are
// fetched from the game at the moment of the call, so they may come and go between calls, and a
// missing one turns the call into a no-op or a 0 or false answer. Data passes straight through,
// apart from a few calls that check a range, narrow a value or fix the order of two steps. Moving
// the camera by mouse and refreshing the texts also force full clears of the picture.
char GameParts::ProcessEvents()
{
  EngProgram* program = EngMainGetProgram();
  return program ? program->ProcessEvents() : 0;
}

void GameParts::RenderFrameNow(char timing, char noSwap) { EngMiscRenderFrameNow(1, timing, noSwap); }

// ---- Scene: camera, models, texts, lights ------------------------------------------------------------
// Each reaches the scene's part through the game and does nothing while that part is missing.
namespace
{
// Two things can be missing, the scene or the pass inside it; folding both into one null leaves
// callers a single test.
ScenePass* PassOf(Game* game) { return game->GetScene() ? game->GetScene()->Pass() : nullptr; }
}  // namespace

void GameParts::ControlInterfaceWithSticks()
{
  EngControllers* controllers = game->GetProgram() ? game->GetProgram()->GetControllers() : nullptr;
  if (MWin* mwin = game->GetMWin(1); controllers && mwin)
    controllers->ControlMWinWithSticks(mwin);
}

bool GameParts::NetworkTick()
{
  NetworkGame* link = game->GetNetworkGame(1);
  // False means either that there is no link or that its tick returned false; the caller cannot
  // tell the two apart.
  return link && link->Tick();
}

void GameParts::NetworkRender()
{
  if (NetworkGame* link = game->GetNetworkGame(1))
    link->Render();
}

void GameParts::NetworkMatchStep()
{
  if (ZorvikMpGame* step = game->GetMpGame())
    step->Step();
}

void GameParts::NetworkMatchPause()
{
  if (ZorvikMpGame* step = game->GetMpGame())
    step->LocalPause();
}

void GameParts::SnowTick()
{
  if (ScenePass* pass = PassOf(game))
    pass->TickSnow();
}

void GameParts::CameraChooseSetting(int view)
{
  if (Camera* camera = game->GetCamera())
    camera->ChooseSetting(char(view));
}

// Behind the winner's bat, a little above and looking down on it.
void GameParts::CameraSetWonOverride()
{
  Camera* camera = game->GetCamera();
  if (!camera)
    return;
  // A reference, so the lines below write straight into the camera's own override setting. Nothing
  // here selects a view.
  CameraSetting& s = camera->overrideSetting;
  // Starts from the defaults so that no field of an earlier override survives; fields not set
  // below keep their default values.
  s = CameraSetting{};
  s.kind = CAMERA_BEHIND_BAT;
  s.bat.height = 1.607143f;
  s.bat.distance = 1.5f;
  s.bat.elevation = -0.785714f;
  s.bat.catchUp = 100.0f;
  s.bat.followOpponent = 0;
  s.bat.fov = 25.7831f;
  s.bat.aspect = 1.29f;
}

void GameParts::CameraStoreChoice(char player, char watching, int camera)
{
  if (GameScene* scene = game->GetScene())
    scene->StoreChoice(player, watching, camera);
}

void GameParts::CameraSetDragMode(int view, int mode)
{
  if (Camera* camera = game->GetCamera())
    camera->dragMode[view & 1] = uint8_t(mode);
}

void GameParts::CameraMoveByMouse(int view, float dx, float dy)
{
  if (Camera* camera = game->GetCamera())
    camera->MoveByMouse(char(view), dx, dy);
  // Stands outside the camera test, so full clears are forced even when there was no camera to
  // move.
  ForceFullClears();
}

void GameParts::ModelsSetLinkedObject(int slot, Object* object)
{
  if (Models* models = game->GetModels())
    models->SetLinkedObject(slot, object);
}

void GameParts::ModelsSetLinkedRotation(int slot, const _Vector3d* angles)
{
  if (Models* models = game->GetModels())
    models->SetLinkedRotation(slot, angles);
}

void GameParts::ModelsSetColour(int slot, float r, float g, float b)
{
  if (Models* models = game->GetModels())
    models->SetColour(slot, r, g, b);
}

void GameParts::ModelsDrawAll()
{
  if (Models* models = game->GetModels())
    models->DrawAll();
}

void GameParts::ModelsDrawCups()
{
  if (Models* models = game->GetModels())
    models->DrawCups();
}

// The leading :: picks the free function of the same name. Without it the method would call itself
// without end; the same holds for the other calls written this way below.
void GameParts::TextsHide() { ::TextsHide(); }

void GameParts::TextsUpdateScore()
{
  if (GameScene* scene = game->GetScene())
    ::TextsUpdateScore(scene);
}

void GameParts::TextsRefresh(char force)
{
  (void)force;
  // Runs the same way whatever value force has. The unqualified call after it is this class's own
  // method, which copes with a missing scene.
  ForceFullClears();
  TextsUpdateScore();
}

void GameParts::TextsSetupTexture()
{
  if (GameScene* scene = game->GetScene())
    ::TextsSetupTexture(scene);
}

char GameParts::TextsDraw()
{
  GameScene* scene = game->GetScene();
  // Drawing needs the texture to have been made already. The 0 tells the caller that nothing was
  // drawn, as opposed to the 1 after a draw.
  if (!scene || !TextsTextureMade())
    return 0;
  ::TextsDraw(scene);
  return 1;
}

void GameParts::SceneClear()
{
  if (ScenePass* pass = PassOf(game))
    pass->ClearForRender();
}

void GameParts::SceneRender()
{
  if (ScenePass* pass = PassOf(game))
    pass->RenderScene();
}

void GameParts::SceneBehindInterface()
{
  if (ScenePass* pass = PassOf(game))
    pass->DrawSceneBehindInterface();
}

void GameParts::RoomLights()
{
  if (Meshes* meshes = game->GetMeshes())
    meshes->SetupRoomLights();
}

void GameParts::ForceFullClears()
{
  if (ScenePass* pass = PassOf(game))
    pass->ForceFullClears();
}

bool GameParts::RoomHasModel(int room)
{
  Meshes* meshes = game->GetMeshes();
  // The range is tested before the room is looked up, so -1 or NUM_ROOMS gives false without
  // touching the table. A room whose model file name is empty has no model.
  return meshes && room >= 0 && room < NUM_ROOMS && meshes->Room(room).modelFile[0] != 0;
}

void GameParts::LoadRoomModel(int room)
{
  Meshes* meshes = game->GetMeshes();
  // Leaves before the match is touched, so a bad number or missing meshes keep the current room.
  if (!meshes || room < 0 || room >= NUM_ROOMS)
    return;
  // The room number is not handed to LoadRoom, whose argument is a fixed 0, so the choice has to
  // be stored in the match before the load.
  game->match.room = room;
  meshes->LoadRoom(0);
}

// ---- Replay, trail and practice --------------------------------------------------------------------
bool GameParts::ReplaySoundPosition(EngVector* out)
{
  const int state = game->GetGameState();
  ReplayClass* replay = game->GetReplay();
  // The replay's objects count only in the two replay states. In any other state the pointer stays
  // null, the result is false and the output is not written, even if a replay object exists.
  Object* objects = replay && (state == GAME_STATE_REPLAY || state == GAME_STATE_LAST_SHOT_REPLAY) ? replay->Objects() : nullptr;
  if (!objects || !out)
    return false;
  *out = objects[OBJECT_BALL].position;
  return true;
}

void GameParts::TrailUpdate()
{
  if (Trail* trail = game->GetTrail())
    trail->Tick();
}

void GameParts::TrailNewGameSpeedSet()
{
  if (Trail* trail = game->GetTrail())
    trail->NewGameSpeedSet(1.0f);
}

void GameParts::PracticeTick() { ::PracticeTick(&game->match); }
bool GameParts::PracticeCanSettle() { return PracticeCanSettleTickRate(&game->match); }
void GameParts::PracticeEnd()
{
  ::PracticeEnd();
  // The ball machine goes only after practice itself has ended, the reverse of PracticeSetup.
  if (Meshes* meshes = game->GetMeshes())
    meshes->DestroyBallMachine();
}

void GameParts::PracticeSetup()
{
  // The model is loaded before practice is set up. Without meshes only the model is left out; the
  // set-up below still runs.
  if (Meshes* meshes = game->GetMeshes())
    meshes->LoadBallMachine();
  ::PracticeSetup(&game->match);
}
