// Game.cpp - the game object: construction and destruction, the program's callbacks, the main player,
// the match records' set-up, and the getters.
//
// Sections
//   1. Construction
//   2. Program callbacks
//   3. Players
//   4. Match records
//   5. Getters and free forms
#include "TUser.h"
#include "User.h"
#include "Game.h"

#include "Bats.h"
#include "Disks.h"
#include "Camera.h"
#include "ComputerData.h"
#include "Config.h"
#include "GameDesignServices.h"
#include "GamePlayersServices.h"
#include "GameMpMatch.h"
#include "GamePreGame.h"
#include "NetworkGame.h"
#include "MpControl.h"
#include "MpWorkings.h"
#include "ZorvikMpGame.h"
#include "ControlIndicators.h"
#include "ComputerPowerSearch.h"
#include "EngDebug.h"
#include "EngInput.h"
#include "EngMain.h"
#include "EngProgram.h"
#include "EngMemory.h"
#include "EngXfile.h"
#include "GameParts.h"
#include "Intro.h"
#include "GameScene.h"
#include "GameServices.h"
#include "Logo.h"
#include "Input.h"
#include "MWin.h"
#include "MatchStep.h"
#include "MatchTexts.h"
#include "Meshes.h"
#include "Models.h"
#include "OptionScreenKit.h"
#include "Play.h"
#include "PlayerOptions.h"
#include "Program.h"
#include "Resolution.h"
#include "Practice.h"
#include "Replay.h"
#include "SavedMatchState.h"
#include "Sounds.h"
#include "Sprites.h"
#include "TournamentScreens.h"
#include "Trail.h"
#include "ZorvikScreens.h"
#include "ZorvikSkin.h"

#include <cstdlib>
#include <cstring>

Game* main_game = nullptr;

namespace
{
// Bat 1's person after the physics set-up: a computer person of the first ladder.
constexpr int DEFAULT_OPPONENT = 3;

// The one check of the getters: a missing part is fatal unless the caller allows it.
template <typename T>
T* CheckPart(T* part, char mayBeMissing, const char* fn)
{
  if (!part && !mayBeMissing)
    DebugAssert(false, fn, "Missing part");
  return part;
}

Game* TheGame(const char* fn)
{
  if (!main_game)
    DebugAssert(false, fn, "No game");
  return main_game;
}
}  // namespace

// ================================================================================================
// 1. Construction
// ================================================================================================

Game::Game(Program* program_, const char* name_, int logId_)
{
  ResetFields();
  for (EngXfile*& file : modelFiles)
    file = new EngXfile();
  DebugAssert(program_ != nullptr, ENG_FN, "no program");
  program = program_;
  EngSafeStrcpy(name, name_ ? name_ : "Game", GAME_NAME_SIZE);
  logId = logId_;
  // First made and last gone: the players' parts ask their game through it while they are made and
  // deleted.
  playersServices = new GamePlayersServices(this);
  PlayersSceneInstall(playersServices);

  ownParts = new GameParts(this);
  parts = ownParts;
  services = new GameServices(this);
  match.computer = &computerState;
  match.logId = logId;
  services->Install(&match);

  user = new UserClass(this, "Zorvik", 1);
  tuser = new TUser(this);
  mwin = new MWin(this);
  screens = new ZorvikScreens(this, mwin);
  screens->SetupAllScreens();
  bats = new Bats(this);
  designServices = new GameDesignServices(this);
  DesignServicesInstall(designServices);
  DesignSceneInstall(designServices);
  input = new Input(&match);
  sprites = new Sprites(&match);
  play = new Play(&match);
  match.play = play;
  scene = new GameScene(this);
  meshes = new Meshes(scene);
  models = new Models(scene);
  camera = new Camera(scene);
  sounds = new Sounds(this);
  CamerasSetDefaultSettings(camera, nullptr, nullptr, 1, 0, 0, 0);
  replay = new ReplayClass(&match);
  trail = new Trail(&match);
  indicators = new ControlIndicators(&match);
  intro = new Intro(this);
  disks = new Disks(this);
  // The network match's objects live as long as the game; they act only while a network match runs.
  mpMatchGame = new GameMpMatch(this);
  mpWorkings = new MpWorkings(mpMatchGame);
  mpControl = new MpControl(mpMatchGame, mpWorkings);
  mpGame = new ZorvikMpGame(mpMatchGame, mpControl, mpWorkings);
  mpWorkings->Attach(mpControl, mpGame);
  mpControl->Attach(mpGame);
  services->network.mpControl = mpControl;
  services->network.mpWorkings = mpWorkings;
  services->network.mpGame = mpGame;
  preGame = new GamePreGame(this);
  CreateNetworkGame();
}

Game::~Game()
{
  // The logo is this game's: a game that goes while it shows leaves no logo running for the next.
  LogoDestroyIfShowing();
  mp = nullptr;
  DeleteNetworkGame();
  // The parts provided elsewhere delete themselves here in reverse order as they land.
  if (services)
  {
    services->network.mpControl = nullptr;
    services->network.mpWorkings = nullptr;
    services->network.mpGame = nullptr;
  }
  // The session goes before the match objects its callbacks reach.
  delete preGame;
  preGame = nullptr;
  delete mpGame;
  mpGame = nullptr;
  delete mpControl;
  mpControl = nullptr;
  delete mpWorkings;
  mpWorkings = nullptr;
  delete mpMatchGame;
  mpMatchGame = nullptr;
  delete disks;
  disks = nullptr;
  delete indicators;
  indicators = nullptr;
  delete trail;
  trail = nullptr;
  delete replay;
  replay = nullptr;
  PracticeEnd();
  delete sounds;
  sounds = nullptr;
  delete tuser;
  tuser = nullptr;
  delete user;
  user = nullptr;
  delete intro;
  intro = nullptr;
  delete camera;
  camera = nullptr;
  delete models;
  models = nullptr;
  if (meshes)
    meshes->DestroyAll();
  delete meshes;
  meshes = nullptr;
  delete scene;
  scene = nullptr;
  delete play;
  play = nullptr;
  match.play = nullptr;
  delete sprites;
  sprites = nullptr;
  delete input;
  input = nullptr;
  DesignServicesInstall(nullptr);
  DesignSceneInstall(nullptr);
  delete designServices;
  designServices = nullptr;
  delete bats;
  bats = nullptr;
  // A designer's picture chooser still open at the end holds widgets of the interface deleted below.
  OptionScreenKit::PictureBrowser::CloseAll();
  delete screens;
  screens = nullptr;
  delete mwin;
  mwin = nullptr;
  MatchServicesReset(&match);
  delete services;
  services = nullptr;
  delete ownParts;
  ownParts = parts = nullptr;
  for (EngXfile*& file : modelFiles)
  {
    delete file;
    file = nullptr;
  }
  if (&PlayersOf(this) == playersServices)
    PlayersSceneInstall(nullptr);
  delete playersServices;
  playersServices = nullptr;
  if (main_game == this)
    main_game = nullptr;
}

void Game::ResetFields()
{
  std::memset(name, 0, sizeof name);
  logId = 0;
  program = nullptr;
  screens = nullptr;
  sounds = nullptr;
  user = nullptr;
  mp = nullptr;
  networkGame = nullptr;
  networkHost = nullptr;
  settleState = SETTLE_NONE;
  settleDeadline = 0.0;
  settleCallback = nullptr;
  settleCallbackData = nullptr;
  wonSequenceAngle = 0.0f;
  linkedState = 0;
  lastMouseX = lastMouseY = 0.0f;
  haveLastMouse = 0;
  keyDelay = 0;
  pressCheckCounter = 0;
  forceFieldGlow = 0.5f;
  glowDirection = 1;
  input = nullptr;
  tuser = nullptr;
  meshes = nullptr;
  models = nullptr;
  intro = nullptr;
  camera = nullptr;
  scene = nullptr;
  sprites = nullptr;
  bats = nullptr;
  play = nullptr;
  replay = nullptr;
  trail = nullptr;
  indicators = nullptr;
  disks = nullptr;
  mpWorkings = nullptr;
  mpControl = nullptr;
  mpGame = nullptr;
  mpMatchGame = nullptr;
  preGame = nullptr;
  mwin = nullptr;
  for (EngXfile*& file : modelFiles)
    file = nullptr;
  ballPosition = nullptr;
  ballVelocity = nullptr;
  modeSetupStage = 0;
  wonSequenceRunning = 0;
  secondView = 0;
  pausedFrame = 0;
  services = nullptr;
  designServices = nullptr;
  playersServices = nullptr;
  ownParts = nullptr;
  parts = nullptr;

  match.gameState = GAME_STATE_NONE;
  match.gameType = GAME_TYPE_SINGLE;
  for (Object& object : match.objects)
    object = Object();
  match.vars = GameVariables();
  match.shot = ShotState();
  match.info = MatchInfo();
  match.holdTickRate = 0;
  match.firstServers[0] = -1;
  shadowObject = &match.objects[OBJECT_SHADOW];
}

void Game::ShowModel(int slot)
{
  if (models)
    models->Show(slot);
}

void Game::HideModel(int slot)
{
  if (models)
    models->Hide(slot);
}

bool Game::IsModelShown(int slot) const { return models && models->IsShown(slot); }

void Game::SetParts(GameParts* replacement) { parts = replacement ? replacement : ownParts; }

// ================================================================================================
// 2. Program callbacks
// ================================================================================================

char Game::PreCreateWindow()
{
  EngProgram* engineProgram = EngMainGetProgram();
  if (!engineProgram)
    return 0;
  // A constant frame rate whose target adapts to the machine.
  engineProgram->SetMainLoopType(ENG_LOOP_CONSTANT_FRAME_RATE);
  engineProgram->ConstantFrameRateLoopSetAdaptive();
  // ZORVIK_MAX_FRAME_RATE caps that target: the end-to-end tests run games side by side on few cores,
  // where each would otherwise draw as often as its share of the processors allows.
  if (const char* cap = getenv("ZORVIK_MAX_FRAME_RATE"))
  {
    const float fps = float(atof(cap));
    if (fps >= 15 && fps <= 240)
      engineProgram->ConstantFrameRateLoopSetCeiling(fps);
    else
      DebugError(ENG_FN, "ZORVIK_MAX_FRAME_RATE=%s is not 15..240: not capped", cap);
  }
  if (!ConfigLoadSettings())
    ConfigSetDefaults();
  // The network game's Server reaches every service through the settings' resolver.
  ConfigSetServer(ConfigGetSettings()->server);
  return 1;
}

char Game::PreDeviceInit()
{
  InitPhysicsSettings();
  // The interface's look: the pointer picture (unless the start-up settings ask for the system's),
  // atlas, texture buttons, font, metrics and the game's interface habits.
  ZorvikSkinApply(mwin, GetMainFont(), ResolutionGetSettings()->cursorType == 0);
  return 1;
}

char Game::Post3dInit()
{
  // The program has set input up (Program::SetupInput); once is enough, and without it nothing plays.
  if (!EngInputIsSetup(1))
  {
    DebugGameError(logId, ENG_FN, "Could not init input");
    return 0;
  }
  // The computer's data and shot grids: without them nothing can be played. The start-up fails with
  // a logged error (exit code -1) rather than stopping quietly as if all was well.
  if ((!ComputerGridGet() || !ComputerGrid2Get()) && !ComputerDataInit())
  {
    DebugGameError(logId, ENG_FN, "Could not load the computer players' data");
    return 0;
  }
  intro->Reset();
  parts->LeagueReset();
  SetupNewMatch();
  match.vars.phase = MATCH_PHASE_NONE;
  match.info.ready = 1;
  RefreshAfterReset();
  // The logo's first frames go on screen before the sounds are read (nothing before them plays one).
  LogoStart();
  if (sounds)
    sounds->LoadAll();
  return 1;
}

char Game::CreateGraphicsObjects()
{
  if (mwin)
    mwin->CreateGraphicsObjects();
  if (networkGame)
    networkGame->CreateGraphics();
  if (screens)
    screens->CreateGraphics();
  if (match.gameState == GAME_STATE_LOGO)
    LogoLoadTextures();
  if (IsUserLoaded() && !CreateUserGraphics())
    return 0;
  if (match.gameState == GAME_STATE_PRACTICE)
    parts->PracticeSetup();
  TournamentGraphicsCreated();
  return 1;
}

void Game::DestroyGraphicsObjects()
{
  LogoDestroyTextures();
  parts->LeagueGraphicsDestroyed();
  TournamentCupEffectDestroy();
  if (screens)
    screens->DestroyGraphics();
  DestroyUserGraphics();
  if (networkGame)
    networkGame->DestroyGraphics();
  if (mwin)
    mwin->DestroyGraphicsObjects();
}

char Game::CreateUserGraphics()
{
  // What was made for a player before goes first: a player loaded again without being unloaded (Continue
  // after the account screens, an account made for the player) would have it all loaded over itself.
  DestroyUserGraphics();
  // The scene's meshes of the player's room and table, the snow of the back room and the score box;
  // the sprites (the game cannot show its replays and fades without them).
  if (meshes)
    meshes->LoadAll();
  if (scene)
    scene->Pass()->LoadSnowTexture();
  parts->TextsSetupTexture();
  if (indicators && !indicators->CreateGraphics())
    return 0;
  if (trail)
    trail->CreateGraphics();
  return !sprites || sprites->Init();
}

void Game::DestroyUserGraphics()
{
  if (trail)
    trail->DestroyGraphics();
  if (indicators)
    indicators->DestroyGraphics();
  if (sprites)
    sprites->Destroy();
  if (scene)
    scene->Pass()->DestroySnowTexture();
  if (meshes)
    meshes->DestroyAll();
  TextsDestroyTexture();
}

void Game::ComputerSleepingCB(char sleeping)
{
  DebugGameInfoFn(logId, ENG_FN, "Sleeping: %d", int(sleeping));
  if (IsUserLoaded() && networkGame)
    networkGame->ComputerSleepingCB(sleeping);
  if (IsUserLoaded() && sleeping)
    parts->DemoSaveUser();
}

void Game::Activated(char active)
{
  parts->DemoIdleStop();
  if (input)
    input->Activate(active != 0);
}

void Game::Minimised(char minimised)
{
  if (networkGame)
    networkGame->WindowWasMinimized(minimised);
}

void Game::GraphicsRecreated()
{
  RefreshAfterReset();
  if (networkGame)
    networkGame->WindowResolutionChanged();
}

void Game::SaveAllOnExit()
{
  // A network game still going is left as the player leaving it (the others are told, its record kept).
  if (networkGame)
    networkGame->LocalPlayerQuittingMpGame();
  replay->RestoreStateIfSaved();
  parts->DesignersSaveOnExit();
  parts->TutorialEndIfRunning();
  parts->DemoIdleEnd();
  if (match.gameState == GAME_STATE_INTRO && play)
    play->BallPathRestore(1);
  parts->LeagueSaveOnExit();
  TournamentSaveOnExit();
  // Every way out saves the options (the window's close and the menu logo too, not only the Exit
  // popup). Saved while the player is still loaded: their options are part of the file.
  OptionsSave();
  UserIsBeingUnloaded();
}

void Game::Exit()
{
  LogoDestroyIfShowing();
  if (intro)
    intro->RemoveAllScreens();
  // A replay still playing stops (its saved match state was put back before the device went).
  if (match.gameState == GAME_STATE_REPLAY)
    replay->Stop();
  static const char line[] = "---------------------------------------------------------------------------";
  static_assert(sizeof line == 76, "a line of 75 '-'");
  DebugGameInfo(logId, "%s", line);
  DebugGameInfo(logId, "Game Exited Ok");
  DebugGameInfo(logId, "%s", line);
}

// ================================================================================================
// 3. Players
// ================================================================================================
// The main player's profile (UserClass) and the players of the game (TUser).

// The profile has been loaded or created (the player screens' common end): hand it to the players of
// the game, count the hand-over in the profile and go to the start screen. skip keeps the screen.
void Game::AfterUserLoaded(char created, char skip)
{
  if (!user || !user->IsLoaded() || !tuser)
  {
    DebugGameError(logId, ENG_FN, "User is not loaded [%d, %d].", int(created), int(skip));
    return;
  }
  if (skip)
    return;
  if (created)
    tuser->NewMainUserCreated(user->GetDisplayName(0), user->GetInfo(), nullptr);
  else
    tuser->NewMainUserLoaded(user->GetInfo(), nullptr);
  user->GetInfo()->Options.TimesLoaded++;
  modeSetupStage = created ? 1 : 0;
  parts->ScreensGoToScreen(GAME_START_SCREEN);
}

void Game::SaveUser(char report)
{
  if (!user)
  {
    if (report)
      DebugGameNote(DEBUG_MSG_NOTE, logId, ENG_FN, "No user.");
    return;
  }
  if (!IsUserLoaded())
  {
    if (report)
      DebugGameNote(DEBUG_MSG_NOTE, logId, ENG_FN, "User is not loaded.");
    return;
  }
  tuser->SaveMainUser();
}

void Game::UserIsBeingUnloaded()
{
  if (!user)
  {
    DebugGameNote(DEBUG_MSG_NOTE, logId, ENG_FN, "No user.");
    return;
  }
  if (!IsUserLoaded())
  {
    DebugGameNote(DEBUG_MSG_NOTE, logId, ENG_FN, "User is not loaded.");
    return;
  }
  // The session points into the player's network settings: it goes before they do.
  if (networkGame)
    networkGame->UserIsBeingUnloaded();
  // The time of a game still in play counts up to here, so it reaches the file saved now.
  tuser->StopTimingGame(0);
  SaveUser(1);
  user->Unload();
  tuser->ForgetPlayers();
  SetGameState(GAME_STATE_INTRO);
}

char Game::IsUserLoaded() { return tuser && tuser->IsUserLoaded() && user && user->IsLoaded() ? 1 : 0; }

// ================================================================================================
// 4. Match records
// ================================================================================================

void Game::InitPhysicsSettings()
{
  ResetMatchInfo(1);
  SetGameState(GAME_STATE_NONE);
  SetGameType(GAME_TYPE_SINGLE);
  match.objects[OBJECT_BAT_0].kind = 0;
  match.objects[OBJECT_BAT_1].kind = DEFAULT_OPPONENT;
  match.tickRate = 60.0f;
  match.tickTime = 1.0f / 60.0f;
  match.physics = PhysicsSettings();
}

void Game::InitVariables() { GameInitVariables(&match); }
void Game::SetupNewMatch()
{
  GameSetupNewMatch(&match);
  if (replay)
    replay->InitForNewMatch();
}
void Game::SetupPlayersForMatch() { GameSetupPlayersForMatch(&match); }
void Game::GetPlayerName(char player, char* out) { GameGetPlayerName(&match, player, out); }
void Game::ResetMatchInfo(char names)
{
  GameResetMatchInfo(&match, names);
  HideModel(MODEL_SLOT_FORCE_FIELD_0);
  HideModel(MODEL_SLOT_FORCE_FIELD_1);
}
void Game::ResetShotState() { GameResetShotState(&match); }
void Game::SetServer(char player) { GameSetServer(&match, player); }
void Game::SetHitter(char player) { GameSetHitter(&match, player); }
char Game::IsNextHitter(char player) { return GameIsNextHitter(&match, player) ? 1 : 0; }
char Game::IsWatchingOnly() { return GameIsWatchingOnly(&match) ? 1 : 0; }
void Game::MatchStep() { GameMatchStep(&match); }
void Game::SinglePlayerStep() { GameSinglePlayerStep(&match); }
void Game::PlayBatSounds(char player) { GamePlayBatSounds(&match, player); }
void Game::PlayRandomBallSound() { GamePlayRandomBallSound(&match); }
void Game::SaveMatchState(SavedMatchState* out) { match.SaveMatchState(out); }

bool Game::RestoreMatchState(SavedMatchState saved)
{
  // A saved match comes from a league or tournament file: its players, phases and states steer the
  // match and index its tables, so a record out of range is refused rather than played.
  if (const char* problem = SavedMatchStateProblem(saved))
  {
    const GameVariables& v = saved.vars;
    DebugGameError(logId, ENG_FN, "Saved match refused (%s) [server %d, phase %d, games %d %d]", problem,
                   int(v.server), int(v.phase), v.games[0], v.games[1]);
    return false;
  }
  match.RestoreMatchState(saved);
  return true;
}

// ================================================================================================
// 5. Getters and free forms
// ================================================================================================

MWin* Game::GetMWin(char mayBeMissing) { return CheckPart(mwin, mayBeMissing, ENG_FN); }
ZorvikScreens* Game::GetScreens(char mayBeMissing) { return CheckPart(screens, mayBeMissing, ENG_FN); }
UserClass* Game::GetUser(char mayBeMissing) { return CheckPart(user, mayBeMissing, ENG_FN); }
Mp* Game::GetMp(char mayBeMissing) { return CheckPart(mp, mayBeMissing, ENG_FN); }
NetworkGame* Game::GetNetworkGame(char mayBeMissing) { return CheckPart(networkGame, mayBeMissing, ENG_FN); }
// The network control of the connection object; with none, the connection itself is the missing part.
NetworkControl* Game::GetNetworkControl(char mayBeMissing)
{
  Mp* session = CheckPart(mp, mayBeMissing, ENG_FN);
  return session ? session->GetNetworkControl(mayBeMissing) : nullptr;
}
UserInfo* Game::GetUserInfo(char mayBeMissing)
{
  UserClass* u = CheckPart(user, mayBeMissing, ENG_FN);
  return u ? u->GetInfo() : nullptr;
}
UserOptions* Game::GetUserOptions(char mayBeMissing)
{
  UserInfo* info = GetUserInfo(mayBeMissing);
  return info ? &info->Options : nullptr;
}
EngFont* Game::GetMainFont() { return ProgramGetMainFont(); }
// The players' data blocks live in the players of the game (TUser); none while they do not exist.
PlayerInfo* Game::GetPlayer1Info() { return GetPlayerInfo(0); }
PlayerInfo* Game::GetPlayer2Info() { return GetPlayerInfo(1); }
PlayerInfo* Game::GetPlayerInfo(char second) { return tuser ? tuser->GetPlayerInfo(second) : nullptr; }
PlayerOptions* Game::GetPlayer1Options() { return GetPlayerOptions(0); }
PlayerOptions* Game::GetPlayer2Options() { return GetPlayerOptions(1); }
PlayerOptions* Game::GetPlayerOptions(char second) { return tuser ? &tuser->GetPlayerInfo(second)->Options : nullptr; }
EngXfile* Game::GetModel(int slot)
{
  if (slot < 0 || slot >= NUM_MODEL_SLOTS)
  {
    DebugGameError(logId, ENG_FN, "Bad model slot %d", slot);
    return nullptr;
  }
  return modelFiles[slot];
}

MWin* GameGetMWin() { return TheGame(ENG_FN)->GetMWin(0); }
ZorvikScreens* GameGetScreens() { return TheGame(ENG_FN)->GetScreens(0); }
int GameGetGameState() { return TheGame(ENG_FN)->GetGameState(); }
int GameGetGameType() { return TheGame(ENG_FN)->GetGameType(); }
Sounds* GameGetSounds() { return TheGame(ENG_FN)->GetSounds(); }
TUser* GameGetTUser() { return TheGame(ENG_FN)->GetTUser(); }
Intro* GameGetIntro() { return TheGame(ENG_FN)->GetIntro(); }
Meshes* GameGetMeshes() { return TheGame(ENG_FN)->GetMeshes(); }
Models* GameGetModels() { return TheGame(ENG_FN)->GetModels(); }
EngXfile* GameGetModel(int slot) { return TheGame(ENG_FN)->GetModel(slot); }
Bats* GameGetBats() { return TheGame(ENG_FN)->GetBats(); }
Camera* GameGetCamera() { return TheGame(ENG_FN)->GetCamera(); }
Disks* GameGetDisks() { return TheGame(ENG_FN)->GetDisks(); }
Input* GameGetInput() { return TheGame(ENG_FN)->GetInput(); }
Play* GameGetPlay() { return TheGame(ENG_FN)->GetPlay(); }
ReplayClass* GameGetReplay() { return TheGame(ENG_FN)->GetReplay(); }
Sprites* GameGetSprites() { return TheGame(ENG_FN)->GetSprites(); }
Trail* GameGetTrail() { return TheGame(ENG_FN)->GetTrail(); }
PlayerInfo* GameGetPlayer1Info() { return TheGame(ENG_FN)->GetPlayer1Info(); }
PlayerInfo* GameGetPlayerInfo(char second) { return TheGame(ENG_FN)->GetPlayerInfo(second); }
PlayerOptions* GameGetOptions() { return TheGame(ENG_FN)->GetPlayer1Options(); }
PlayerOptions* GameGetPlayer2Options() { return TheGame(ENG_FN)->GetPlayer2Options(); }
PlayerOptions* GameGetPlayerOptions(char second) { return TheGame(ENG_FN)->GetPlayerOptions(second); }
Object* GameGetObjects() { return TheGame(ENG_FN)->match.objects; }
GameVariables* GameGetGameVariables() { return &TheGame(ENG_FN)->match.vars; }
ShotState* GameGetShotState() { return &TheGame(ENG_FN)->match.shot; }
MatchInfo* GameGetMatchInfo() { return &TheGame(ENG_FN)->match.info; }
PhysicsSettings* GameGetPhysicsSettings() { return &TheGame(ENG_FN)->match.physics; }
float GameGetTickRate() { return TheGame(ENG_FN)->match.tickRate; }
float GameGetTickTime() { return TheGame(ENG_FN)->match.tickTime; }
float GameGetScaledTickDt() { return TheGame(ENG_FN)->match.scaledTickDt; }
float GameGetGameSpeed() { return TheGame(ENG_FN)->match.gameSpeed; }
void GameSetTickRateValue(float rate) { TheGame(ENG_FN)->match.tickRate = rate; }
void GameSetTickTime(float time) { TheGame(ENG_FN)->match.tickTime = time; }
void GameSetScaledTickDt(float dt) { TheGame(ENG_FN)->match.scaledTickDt = dt; }
void GameSetGameSpeed(float speed) { TheGame(ENG_FN)->match.gameSpeed = speed; }
char GameGetHoldFlag() { return TheGame(ENG_FN)->match.holdTickRate; }
void GameSetHoldFlag(char hold) { TheGame(ENG_FN)->match.holdTickRate = hold; }
char GameGetModeSetupStage() { return TheGame(ENG_FN)->modeSetupStage; }
void GameSetModeSetupStage(char stage) { TheGame(ENG_FN)->modeSetupStage = stage; }

void GameSetGameState(int state) { TheGame(ENG_FN)->SetGameState(state); }
void GameSetGameType(int type) { TheGame(ENG_FN)->SetGameType(type); }
void GameSetServer(char player) { TheGame(ENG_FN)->SetServer(player); }
void GameSetHitter(char player) { TheGame(ENG_FN)->SetHitter(player); }
char GameIsNextHitter(char player) { return TheGame(ENG_FN)->IsNextHitter(player); }
void GameApplyGameSpeed() { TheGame(ENG_FN)->ApplyGameSpeed(); }
void GameSetTickRate(float rate) { TheGame(ENG_FN)->SetTickRate(rate); }
void GameUpdateTickRate() { TheGame(ENG_FN)->UpdateTickRate(); }
void GameNeedToSettleFrameRate(GameSettleCallback cb, void* data) { TheGame(ENG_FN)->NeedToSettleFrameRate(cb, data); }
void GameResetInputState(int ticks, char mode) { TheGame(ENG_FN)->ResetInputState(ticks, mode); }
void GameRenderFrameNow(char present) { TheGame(ENG_FN)->RenderFrameNow(present); }
void GameRefreshScene(char render) { TheGame(ENG_FN)->RefreshScene(render); }
void GameDestroyUserGraphics() { TheGame(ENG_FN)->DestroyUserGraphics(); }
void GameSaveMatchState(SavedMatchState* out) { TheGame(ENG_FN)->SaveMatchState(out); }
bool GameRestoreMatchState(SavedMatchState saved) { return TheGame(ENG_FN)->RestoreMatchState(saved); }
void GameResetShotState() { TheGame(ENG_FN)->ResetShotState(); }
void GameSetupNewMatch() { TheGame(ENG_FN)->SetupNewMatch(); }
void GameSetupPlayersForMatch() { TheGame(ENG_FN)->SetupPlayersForMatch(); }
void GameSetReplayMode(char on) { TheGame(ENG_FN)->SetReplayMode(on); }
void GameDrawSceneBehindButtons(MWinButton* b1, MWinButton* b2, MWinButton* b3, MWinButton* b4)
{
  TheGame(ENG_FN)->DrawSceneBehindButtons(b1, b2, b3, b4);
}
void GamePlayGameWonSequence(EngInt8 winner) { TheGame(ENG_FN)->PlayGameWonSequence(winner); }
char GameIsWatchingOnly() { return TheGame(ENG_FN)->IsWatchingOnly(); }
unsigned GameGetRealTicksForHalfSeconds(int n) { return TheGame(ENG_FN)->GetRealTicksForHalfSeconds(n); }
void GameChooseCameraSetting(int view) { TheGame(ENG_FN)->ChooseCameraSetting(view); }
void GamePlayBatSounds(char player) { TheGame(ENG_FN)->PlayBatSounds(player); }
void GamePlayRandomBallSound() { TheGame(ENG_FN)->PlayRandomBallSound(); }
EngVector* GameComputeShadowPoint(EngVector ball, EngVector* out) { return TheGame(ENG_FN)->ComputeShadowPoint(ball, out); }
void GameMatchStep() { TheGame(ENG_FN)->MatchStep(); }
