// IntroScene.cpp - the intro scene: the 3-D scene behind the menus before and after a match, its models,
// colours, lights and the spin of its props (see Intro.h).
#include "Intro.h"

#include "Bats.h"
#include "Camera.h"
#include "DesignServices.h"
#include "Disks.h"
#include "EngBlend.h"
#include "EngDevice.h"
#include "EngMain.h"
#include "EngRandom.h"
#include "Game.h"
#include "GameParts.h"
#include "GameScene.h"
#include "Meshes.h"
#include "Models.h"
#include "PlayerOptions.h"
#include "ScenePass.h"
#include "Tables.h"
#include "Trail.h"
#include "ZorvikScreens.h"
#include "ZorvikScreenIds.h"

#include <cmath>

void Intro::ReleaseRoom()
{
  if (Models* models = game->GetModels())
    models->Hide(MODEL_SLOT_ROOM);
  if (Meshes* meshes = game->GetMeshes())
  {
    meshes->ReleaseRoom();
    meshes->ReleaseTable();  // nor does the table (its painted picture and the GL copy of it)
  }
  // The still scene kept behind a match is of no use to the moving medallion either.
  if (EngDevice* device = EngDeviceGetCurrent())
    device->ReleaseSceneLayer();
}

char Intro::UpdateSceneForScreen(char force)
{
  const int state = game->GetGameState();
  if (state == GAME_STATE_NONE || state == GAME_STATE_LOGO)
    return 0;
  Meshes* meshes = game->GetMeshes();
  if (!meshes)
    return 0;
  ZorvikScreens* screens = game->GetScreens(1);
  const EngUInt32 screen = screens ? screens->GetCurrentScreen() : 0;
  Models* models = game->GetModels();
  if (screen == GAME_START_SCREEN && state == GAME_STATE_INTRO)
    ReleaseRoom();  // nothing of it shows there; the next screen or match that shows it loads it again
  else
  {
    meshes->LoadTableSet(force);
    meshes->LoadRoom(force);
    // A room loaded just now is shown where it was shown before, and behind the screens that edit it.
    if (models && (models->IsShown(MODEL_SLOT_ROOM) || screen == SCREEN_SETT || screen == SCREEN_TBLS))
      models->Show(MODEL_SLOT_ROOM);
    else if (models)
      models->Hide(MODEL_SLOT_ROOM);
  }
  meshes->SetupPlayerModels(0, force);
  meshes->SetupPlayerModels(1, force);
  UpdateBallColour();
  SetPlayerColoursFromBats();
  const PlayerOptions* options = DesignGetOptions(0);
  if (models && (!options || options->Settings.BallShadow) && (!screens || screens->IsScreenShadowOn()))
    models->Show(MODEL_SLOT_SHADOW);
  else if (models)
    models->Hide(MODEL_SLOT_SHADOW);
  return 1;
}

char Intro::SetupModelsForPlay()
{
  Models* models = game->GetModels();
  if (!models)
    return 0;
  const int state = game->GetGameState();
  models->HideAll();
  UpdateSceneForScreen(0);
  models->Show(MODEL_SLOT_BAT_0);
  if (state != GAME_STATE_BLOCKS && state != GAME_STATE_PRACTICE && state != GAME_STATE_TUTORIAL)
    models->Show(MODEL_SLOT_BAT_1);
  models->Show(MODEL_SLOT_BALL);
  PlayerOptions* options = DesignGetOptions(0);
  if (!options || options->Settings.BallShadow)
    models->Show(MODEL_SLOT_SHADOW);
  models->Show(state == GAME_STATE_BLOCKS ? MODEL_SLOT_BLOCKS_TABLE : MODEL_SLOT_TABLE);
  if (state != GAME_STATE_BLOCKS)
    models->Show(MODEL_SLOT_NET);
  models->Show(MODEL_SLOT_STAND);
  if (game->GetGameType() == GAME_TYPE_DISKS)
    if (Disks* disks = game->GetDisks())
      disks->ShowDiskModel();
  Meshes* meshes = game->GetMeshes();
  if (!meshes || !meshes->RoomHasModel())
    return 0;
  models->Show(MODEL_SLOT_ROOM);
  // The back room's snow: loaded when it is that room and snow is on, let go otherwise.
  GameScene* scene = game->GetScene();
  return scene && scene->Pass() && scene->Pass()->LoadSnowTexture() ? 1 : 0;
}

void Intro::UpdateBallColour()
{
  PlayerOptions* options = DesignGetOptions(0);
  const bool white = !options || options->Settings.BallColour == 0;
  const float green = white ? 1.0f : 0.7035156f, blue = white ? 1.0f : 0.3583984f;
  game->GetParts()->ModelsSetColour(MODEL_SLOT_BALL, 1.0f, green, blue);
  if (Trail* trail = game->GetTrail())
    trail->SetColour(1.0f, green, blue);
}

void Intro::UpdateCameraAndLights()
{
  if (Camera* camera = game->GetCamera())
    camera->Update();
  if (Meshes* meshes = game->GetMeshes())
    meshes->SetupRoomLights();
}

void Intro::PickRandomTableAndBat()
{
  PlayerOptions* options = DesignGetOptions(0);
  if (!options)
    return;
  options->TablesOptions.CurrentSet = static_cast<EngInt8>(TablesPickRandomTable(true));
  if (Bats* bats = game->GetBats())
    options->BatsOptions.CurrentSet = static_cast<EngInt8>(bats->PickRandomBat(0, true));
}

void Intro::ResetClearColour()
{
  if (EngDevice* device = EngDeviceGetCurrent())
    device->SetClearColour(0, 0, 0);
}

void Intro::ResetScene()
{
  UpdateSceneForScreen(0);
  if (Models* models = game->GetModels())
  {
    models->SetColour(INTRO_MEDALLION_OBJECT, 1.0f, 1.0f, 0.0f);
    models->SetSpecular(INTRO_MEDALLION_OBJECT, 0.22f, 0.22f, 0.22f, 10.0f);
  }
  for (int i : {0, 1, INTRO_MEDALLION_OBJECT})
    objects[i].rotation = EngVector{0, 0, 0};
  ObjectAddRotation(&objects[INTRO_MEDALLION_OBJECT], 2.4f, 0, 0);
  ObjectAddRotation(&objects[INTRO_MEDALLION_OBJECT], 0, 1.8f, -1.8f);
}

void Intro::Tick()
{
  if (!game->match.info.ready)
    return;
  if (ZorvikScreens* screens = game->GetScreens(1))
    screens->TickScene();
  TickModelSpin(game->match.tickTime);
  TickLightColour(game->match.tickTime);
  ApplySceneObjectsToModels();
}

const EngUInt8 kIntroPalette[INTRO_PALETTE_SIZE][3] = {
  {251, 139, 19}, {250, 212, 0},  {189, 216, 96}, {62, 178, 92},  {108, 224, 165},
  {127, 233, 209}, {107, 154, 211}, {44, 96, 226},  {79, 70, 252},  {141, 107, 229},
  {215, 158, 242}, {211, 125, 161}, {190, 22, 94},  {222, 0, 21},   {240, 49, 40},
};

int IntroPaletteStep(int index, int step)
{
  const int next = index + step;
  return ((next % INTRO_PALETTE_SIZE) + INTRO_PALETTE_SIZE) % INTRO_PALETTE_SIZE;
}

void Intro::TickLightColour(float dt)
{
  // The animations draw from the show's sequence (EngRandom.h), not from the match's.
  const EngMiscShowRandScope show;
  const float step = dt * 0.05f;
  if (resetRequest == 1 || resetRequest == 2)
  {
    lightColour = EngVector{1, 1, 1};
    lightMoving = 0;
  }
  if (resetRequest == 0 && lightMoving)
  {
    if (lightColour.x == lightTarget.x && lightColour.y == lightTarget.y && lightColour.z == lightTarget.z)
    {
      // Two times in three a colour of the wheel (the next one along once a colour is showing, now and
      // then turning back the other way), else white for a while.
      if (EngMiscRandChance(2))
      {
        if (paletteIndex < 0)
          paletteIndex = EngMiscRand() % INTRO_PALETTE_SIZE;
        else
        {
          if (paletteStep == 0)
            paletteStep = EngMiscRand() % 2 ? 1 : -1;
          if (!EngMiscRandChance(5))
            paletteStep = -paletteStep;
          paletteIndex = IntroPaletteStep(paletteIndex, paletteStep);
        }
        const EngUInt8* c = kIntroPalette[paletteIndex];
        lightTarget = EngVector{c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f};
      }
      else
      {
        paletteIndex = -1;
        lightTarget = EngVector{1, 1, 1};
      }
      lightWaitStart = EngMainUpdateTime();
      lightMoving = 0;
      animationWait = (EngMiscRand() % 20) * 0.001;
    }
    EngMiscMovePointTowards(&lightColour, &lightTarget, step, nullptr);
  }
  else if (EngMainGetTime() - lightWaitStart > animationWait)
    lightMoving = 1;
  game->GetParts()->ModelsSetColour(INTRO_MEDALLION_OBJECT, lightColour.x, lightColour.y, lightColour.z);
}

void Intro::TickModelSpin(float dt)
{
  const EngMiscShowRandScope show;
  ZorvikScreens* screens = game->GetScreens(1);
  const EngUInt32 screen = screens ? screens->GetCurrentScreen() : 0;
  if (screen == SCREEN_MTUT || screen == SCREEN_HSHT)
    return;
  if (screen != SCREEN_BATS && screen != SCREEN_SRVS)
  {
    constexpr float kTwoPi = 6.2831853f;
    for (int i = 0; i < 2; ++i)
    {
      batSpinAngle[i] += 1.8f * dt;
      if (batSpinAngle[i] >= kTwoPi)
        batSpinAngle[i] = 0.0f;
      objects[i].rotation = EngVector{0.0f, 0.0f, batSpinAngle[i]};
    }
  }
  // The medallion behind the start screen: a reset stands it face-on at the start screen's offset and
  // still; then it waits a moment and tumbles, easing from one random spin to the next.
  Object& medallion = objects[INTRO_MEDALLION_OBJECT];
  if (resetRequest == 1)
  {
    medallion.position = EngVector{startOffset[0], startOffset[1], startOffset[2]};
    medallion.rotation = EngVector{1.5707963f, 3.1415927f, 0.0f};
    tumbleTarget = tumbleVelocity = EngVector{0, 0, 0};
    resetRequest = 2;
    return;
  }
  if (resetRequest == 2)
  {
    resetRequest = 0;
    tumbleMoving = 0;
    animationWait = 0;
    tumbleVelocity = EngVector{0, 0, 0};
    return;
  }
  if (tumbleMoving)
  {
    if (tumbleVelocity.x == tumbleTarget.x && tumbleVelocity.y == tumbleTarget.y && tumbleVelocity.z == tumbleTarget.z)
    {
      float target[3] = {0, 0, 0};
      const int a = EngMiscRand() % 3, b = EngMiscRand() % 3;
      auto draw = [] {
        const float sign = EngMiscRand() % 2 ? 1.0f : -1.0f;
        return sign * float(EngMiscRand() % 3 + 1) * 0.5f;
      };
      target[a] = draw();
      const float second = draw();
      target[b] = b == a ? second : second * 0.1f;
      tumbleTarget = EngVector{target[0], target[1], target[2]};
      tumbleMoving = 0;
      tumbleWaitStart = EngMainGetTime();
      animationWait = (EngMiscRand() % 8) * 0.001;
    }
    EngMiscMovePointTowards(&tumbleVelocity, &tumbleTarget, dt, nullptr);
  }
  else if (EngMainGetTime() - tumbleWaitStart > animationWait)
    tumbleMoving = 1;
  ObjectAddRotation(&medallion, tumbleVelocity.x * dt, 0, 0);
  ObjectAddRotation(&medallion, 0, tumbleVelocity.y * dt, 0);
  ObjectAddRotation(&medallion, 0, 0, tumbleVelocity.z * dt);
}

// The scene props follow their objects while they are shown.
void Intro::ApplySceneObjectsToModels()
{
  Models* models = game->GetModels();
  if (!models)
    return;
  for (int slot = INTRO_FIRST_PROP_OBJECT; slot <= INTRO_MEDALLION_OBJECT; ++slot)
    if (models->IsShown(slot))
    {
      const Object& o = objects[slot];
      models->SetRotation(slot, o.rotation.x, o.rotation.y, o.rotation.z);
      models->SetPosition(slot, o.position.x, o.position.y, o.position.z);
    }
}
