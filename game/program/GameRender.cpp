// GameRender.cpp - what the game draws and where input goes: the frame's order of screens, scene and
// interface, the models bound to the objects on show with the ball's shadow, the scene set-up between
// matches (random scene, replay viewing, refresh after a device reset), and the routing of pointer,
// keyboard and controller input.
//
// Sections
//   1. Render
//   2. Models and shadow
//   3. Scene set-up
//   4. Input routing
#include "Game.h"

#include "BallCollisions.h"
#include "DesignServices.h"
#include "Disks.h"
#include "EngControllers.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngRandom.h"
#include "EngProgram.h"
#include "EngWindow.h"
#include "GameParts.h"
#include "GameServices.h"
#include "Input.h"
#include "Intro.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinTypes.h"
#include "GamePreGame.h"
#include "Models.h"
#include "NetworkGame.h"
#include "PlayerOptions.h"
#include "Replay.h"
#include "ReplayScreens.h"
#include "Tables.h"
#include "ZorvikScreenIds.h"

#include <cmath>

namespace
{
// Screens that cover the whole screen: no 3-D scene is drawn behind them.
constexpr EngUInt32 SCENELESS_SCREENS[] = {SCREEN_MTUT, SCREEN_CTRL, SCREEN_BATS,
                                           SCREEN_CAMS, SCREEN_HSHT, SCREEN_SETT,
                                           SCREEN_SRVS, SCREEN_TBLS};
// The shadow's height over the table, and where an unseen shadow is put.
constexpr float SHADOW_Z = 0.001f;
constexpr float SHADOW_HIDDEN_Z = 10000.0f;
// A pointer move further than this from the screen's centre stops the idle demo.
constexpr int DEMO_POINTER_SLACK = 5;
// Metres (camera units) per pixel of a Shift-drag.
constexpr float CAMERA_DRAG_SCALE = 0.01f;
// Start types of the intro scene when replay viewing ends, by game type 8..11.
constexpr int REPLAY_END_INTRO_START[4] = {INTRO_START_REPLAYS, INTRO_START_REPLAY_GAME_OVER,
                                           INTRO_START_TOURNAMENT_MATCH, INTRO_START_LEAGUE_MATCH};
// Controller actions that act as Start (screens on) or Escape (screens off).
constexpr int ACTION_START = 18;
constexpr int ACTION_BACK = 19;
constexpr int SOUND_CLICK = 0;

bool SceneHidden(EngUInt32 screen)
{
  for (EngUInt32 id : SCENELESS_SCREENS)
    if (screen == id)
      return true;
  return false;
}
}  // namespace

// ================================================================================================
// 1. Render
// ================================================================================================

void Game::Render()
{
  EngDevice* device = EngDeviceGetCurrent();
  if (!device || !device->BeginRendering())
    return;
  if (mwin && mwin->IsOn())
  {
    parts->SceneClear();
    if (match.gameState == GAME_STATE_REPLAY)
      parts->ModelsDrawAll();
    parts->ScreensRender(0);
    if (!SceneHidden(parts->CurrentScreen()))
    {
      parts->SceneRender();
      parts->SceneBehindInterface();
    }
    mwin->RenderMain();
    parts->ScreensRender(1);
    parts->ModelsDrawCups();
    if (device->IsDimOn())
      device->RedoDimScreen();
    if (mwin->IsPopupOn())
      mwin->RenderPopups();
    else
    {
      parts->NetworkRender();
      if (preGame)
        preGame->Render();
    }
    parts->ScreensRender(2);
  }
  else
  {
    parts->SceneClear();
    parts->SceneRender();
    if (device->IsDimOn())
      device->RedoDimScreen();
    parts->NetworkRender();
    if (preGame)
      preGame->Render();
  }
  device->EndRendering();
}

void Game::DrawSceneBehindButtons(MWinButton* b1, MWinButton* b2, MWinButton* b3, MWinButton* b4)
{
  EngDevice* device = EngDeviceGetCurrent();
  if (!device || !b1 || !b2 || !b3 || !b4)
    return;
  const _Dimension* d1 = b1->GetDimensionP();
  const _Dimension* d2 = b2->GetDimensionP();
  const float r = d1->x + d1->width;
  const float t = d2->y + d2->height;
  device->SetViewportRatioed(float(int(r) - 2), float(int(t) - 2), float(int(b3->GetDimensionP()->x - r) + 4),
                             float(int(b4->GetDimensionP()->y - t) + 4));
  parts->SceneRender();
  parts->SceneBehindInterface();
  device->SetViewportFullScreen();
}

// ================================================================================================
// 2. Models and shadow
// ================================================================================================

Object* Game::GetDisplayedObjects()
{
  Object* shown = nullptr;
  if (match.gameState == GAME_STATE_REPLAY || match.gameState == GAME_STATE_LAST_SHOT_REPLAY)
    shown = replay->Objects();
  else if (match.gameState == GAME_STATE_INTRO)
    shown = parts->IntroObjects();
  return shown ? shown : match.objects;
}

void Game::UpdateModels(char force)
{
  if (force || linkedState != match.gameState)
  {
    linkedState = match.gameState;
    Object* o = GetDisplayedObjects();
    for (int slot : {MODEL_SLOT_BALL, MODEL_SLOT_SHADOW, MODEL_SLOT_BAT_0, MODEL_SLOT_BAT_1})
      parts->ModelsSetLinkedObject(slot, &o[slot]);
    // The ball and the bats turn with their objects; the shadow lies flat.
    for (int slot : {MODEL_SLOT_BALL, MODEL_SLOT_BAT_0, MODEL_SLOT_BAT_1})
      parts->ModelsSetLinkedRotation(slot, &o[slot].rotation);
    shadowObject = &o[OBJECT_SHADOW];
    ballPosition = &o[OBJECT_BALL].position;
    ballVelocity = &o[OBJECT_BALL].velocity;
    if (match.gameType == GAME_TYPE_DISKS)
      disks->UpdateDiskModel();
  }
  if (services && services->options.ballShadow && ballPosition && shadowObject)
  {
    EngVector point;
    ComputeShadowPoint(*ballPosition, &point);
    shadowObject->position = point;
  }
}

EngVector* Game::ComputeShadowPoint(EngVector p, EngVector* out)
{
  out->x = p.x;
  out->y = p.y;
  const bool overTable = p.z >= BALL_RADIUS && std::fabs(p.y) <= TABLE_HALF_LENGTH && std::fabs(p.x) <= TABLE_HALF_WIDTH;
  out->z = overTable ? SHADOW_Z : SHADOW_HIDDEN_Z;
  return out;
}

void Game::RefreshScene(char render)
{
  UpdateModels(1);
  if (render)
    RenderFrameNow(0);
}

void Game::RenderFrameNow(char present) { parts->RenderFrameNow(present, present ? 0 : 1); }

void Game::RefreshAfterReset()
{
  parts->TextsSetupTexture();
  RefreshSceneTexts(1);
  RefreshScene(0);
  if (EngDevice* device = EngDeviceGetCurrent())
    device->SetAlphaModulate();
  if (IsUserLoaded())
  {
    ChooseCameraSetting(0);
    UpdateRoomLights();
  }
  NeedToSettleFrameRate(nullptr, nullptr);
}

void Game::UpdateRoomLights()
{
  if (parts->ScreensOn())
    parts->ScreensApplyLights();
  else
    parts->RoomLights();
}

void Game::ChooseCameraSetting(int view) { parts->CameraChooseSetting(view); }
void Game::RefreshSceneTexts(char force) { parts->TextsRefresh(force); }
void Game::ForceFullClears() { parts->ForceFullClears(); }

// ================================================================================================
// 3. Scene set-up
// ================================================================================================

void Game::ChooseRandomScene(char which)
{
  parts->PickRandomTableAndBat();
  // EngMiscRand() % (rooms - 1) leaves out the last room (the one without walls to bounce off); a table of
  // one room would divide by zero, so it always gives room 0.
  const int rooms = parts->NumberOfRooms();
  const int randomRoom = rooms > 1 ? EngMiscRand() % (rooms - 1) : 0;
  const int randomBallColour = EngMiscRand() % 2;
  const int roomChoice = services ? services->options.roomChoice[which ? 1 : 0] : 0;
  const int ballChoice = services ? services->options.ballColourChoice[which ? 1 : 0] : 0;
  match.room = roomChoice != 0 ? roomChoice - 1 : randomRoom;
  if (services)
    services->options.ballColourInUse = ballChoice != 0 ? ballChoice - 1 : randomBallColour;
  DebugGameInfo(logId, "MRT: %d  RT: %d  RRT: %d", roomChoice, match.room, randomRoom);
  LoadRoomModels();
  replay->UpdateInfoScene();
  parts->IntroUpdateSceneForScreen();
  parts->IntroUpdateCameraAndLights();
  RefreshSceneTexts(1);
}

void Game::LoadRoomModels()
{
  if (parts->RoomHasModel(match.room))
  {
    parts->LoadRoomModel(match.room);
    ShowModel(MODEL_SLOT_ROOM_EXTRA);
  }
  else
    HideModel(MODEL_SLOT_ROOM_EXTRA);
}

void Game::ShowSceneDesign(int tableDesign, int room, char load)
{
  if (PlayerOptions* options = DesignGetOptions(0))
  {
    if (tableDesign >= 0 && tableDesign < TABLES_NUM_SETS)
      options->TablesOptions.CurrentSet = static_cast<EngInt8>(tableDesign);
    options->Settings.Room = static_cast<EngUInt8>(room);
  }
  match.room = room;
  if (!load)
    return;
  LoadRoomModels();
  parts->IntroUpdateSceneForScreen();
  parts->IntroUpdateCameraAndLights();
  RefreshSceneTexts(1);
}

void Game::SetReplayMode(char on)
{
  if (on)
  {
    if (match.gameState != GAME_STATE_MATCH || !replay->IsReplayAvailable())
      return;
    SetGameState(GAME_STATE_REPLAY);
    if (input)
      input->ReleaseDevices();
    replay->Start(0);
    if (mwin)
      mwin->Startup();
    ReplayOverlaySetup();
    parts->TextsUpdateScore();
    parts->IntroUpdateCameraAndLights();
    RefreshSceneTexts(1);
  }
  else
  {
    if (mwin && mwin->IsOn())
      mwin->Shutdown();
    ReplayOverlayRemoved();
    replay->Stop();
    ResetInputState(20, 5);
    SetGameState(GAME_STATE_MATCH);
    parts->TextsUpdateScore();
    const int type = match.gameType;
    if (type >= GAME_TYPE_REPLAY_FILE && type <= GAME_TYPE_REPLAY_LEAGUE)
      parts->IntroStart(REPLAY_END_INTRO_START[type - GAME_TYPE_REPLAY_FILE]);
    else if (input)
      input->SetupDevicesForPlay();
    if (!mwin || !mwin->IsOn())
      parts->IntroUpdateCameraAndLights();
    RefreshSceneTexts(1);
    if (EngDevice* device = EngDeviceGetCurrent())
      device->SetClearColour(0.0f, 0.0f, 0.0f);
  }
  NeedToSettleFrameRate(nullptr, nullptr);
}

// ================================================================================================
// 4. Input routing
// ================================================================================================

// A network control exists and sleeps (sleep mode): the game takes no input.
bool Game::NetworkAsleep()
{
  NetworkControl* control = GetNetworkControl(1);
  return control && control->sleep.IsAsleep();
}

char Game::ProcessInput(int kind, float x, float y)
{
  // A key, a click or the wheel shows the player as much as the pointer does: over the menus the idle
  // demo waits its full delay again, and a running idle demo ends (the press acts on nothing else).
  const bool press = kind == ENG_INPUT_KEY_DOWN || kind == ENG_INPUT_DOUBLE_CLICK || kind == ENG_INPUT_WHEEL ||
                     (kind == ENG_INPUT_BUTTON && y != 0.0f);
  if (press && match.gameState == GAME_STATE_INTRO)
    parts->DemoIdleResetTimer(1);
  else if (press && match.gameState == GAME_STATE_IDLE_DEMO)
  {
    parts->DemoIdleStop();
    return 1;
  }
  if (!EngMainGetMainWindow() || NetworkAsleep())
    return 0;
  // The lobby's overlay and chat see the input before the interface, then the network session's chat
  // (Space opens it, Return sends).
  if (mp && mp->ProcessInput(unsigned(kind), x, y))
    return 1;
  if (preGame && preGame->ProcessInput(kind, x, y))
    return 1;
  if (mwin && mwin->ProcessInput(unsigned(kind), x, y))
    return 1;
  if (kind == 1)
    ProcessMouseMove(x, y);
  return 0;
}

void Game::ProcessMouseMove(float x, float y)
{
  if (settleState != SETTLE_NONE)
    return;
  const int state = match.gameState;
  if (state == GAME_STATE_INTRO)
  {
    parts->DemoIdleResetTimer(1);
    return;
  }
  if (state == GAME_STATE_IDLE_DEMO)
  {
    if (std::fabs(x - float(EngScreenWidth / 2)) > DEMO_POINTER_SLACK ||
        std::fabs(y - float(EngScreenHeight / 2)) > DEMO_POINTER_SLACK)
      parts->DemoIdleStop();
    return;
  }
  if (state != GAME_STATE_REPLAY && !(state == GAME_STATE_MATCH && match.gameType == GAME_TYPE_DEMO))
    return;
  const bool left = EngKeyStates[1] > 1;
  const bool right = EngKeyStates[2] > 1;
  parts->CameraSetDragMode(0, left && right ? 1 : left ? 3 : right ? 2 : 0);
  if (EngKeyStates[MWIN_KEY_SHIFT] > 1)
  {
    if (haveLastMouse)
    {
      parts->CameraMoveByMouse(0, (x - lastMouseX) * CAMERA_DRAG_SCALE, (y - lastMouseY) * CAMERA_DRAG_SCALE);
      ForceFullClears();
    }
    haveLastMouse = 1;
    lastMouseX = x;
    lastMouseY = y;
  }
  else
    haveLastMouse = 0;
}

void Game::ProcessControllerInput(EngControllersAction* action)
{
  if (!action || !EngMainGetMainWindow() || NetworkAsleep())
    return;
  if (mp && mp->ProcessControllerInput(action))
    return;
  const bool startOrBack = action->action == ACTION_START || action->action == ACTION_BACK;
  if (parts->ScreensOn())
  {
    if (!startOrBack)
      EngControllers_PassActionToMWin(action, mwin);
    else if (action->value == 0 && parts->HasStartCallback())
    {
      parts->PlaySound(SOUND_CLICK, 1.0f);
      parts->RunStartCallback();
    }
    return;
  }
  if (startOrBack && action->value == 0)
  {
    parts->PlaySound(SOUND_CLICK, 1.0f);
    EngKeyStates[MWIN_KEY_ESCAPE] = 2;
  }
}

void GameRenderPausedFrame()
{
  Game* game = main_game;
  if (!game)
    return;
  game->pausedFrame = 1;
  game->GetParts()->RenderFrameNow(0, 0);
  game->pausedFrame = 0;
}

char GameDrawSprites()
{
  Game* game = main_game;
  if (!game || !game->GetParts()->SpritesEnabled() || game->GetGameState() == GAME_STATE_INTRO)
    return 0;
  game->GetParts()->SpritesDraw();
  return 1;
}

char GameDrawMatchTexts()
{
  Game* game = main_game;
  if (!game || !game->GetParts()->SpritesEnabled() || game->GetGameState() == GAME_STATE_INTRO)
    return 0;
  if (game->GetGameState() == GAME_STATE_LOGO)
    game->GetParts()->LogoRender();
  return game->GetParts()->TextsDraw();
}

void IntroPlaceModelAtObject(int index)
{
  Game* game = main_game;
  if (!game || index < 0 || index >= NUM_OBJECTS)
    return;
  Object* objects = game->GetParts()->IntroObjects();
  Models* models = game->GetModels();
  if (!objects || !models)
    return;
  const Object& o = objects[index];
  models->SetRotation(index, o.rotation.x, o.rotation.y, o.rotation.z);
  models->SetPosition(index, o.position.x, o.position.y, o.position.z);
  models->SetScale(index, EngScreenWidthFactor, 1.0f, 1.0f);
}
