// Game.h - the running game: the one object that owns every part of the match and of its presentation,
// holds the match records and the time base, and answers every callback the program passes on.
//
// One Game exists, made by the program's InitCB (`new Game(program, nullptr, 0)`) and kept in
// `main_game`; everything else reaches it through that pointer, through the free `Game...` one-liners
// at the end of this header, or through the getters. Getters that take a char "may be missing" return
// null quietly when it is non-zero and end the program with the fatal error box (exit code -1) when it
// is 0 and the part does not exist.
//
// The match records (the seventeen objects, game variables, shot state, match info, physics settings,
// the first-servers table, the hold flag) and the time base live in the game's MatchContext (`match`),
// which is what the match core (Play, the computer, the rules) is handed. The Game fills each role of
// the match core's services (MatchServices.h) with its own (GameServices.h), which read the players'
// options, the devices, the camera and the other parts when they exist.
//
// The parts the game owns (screen manager, sounds, players, scene, intro, replay, network match, ...) are
// forward-declared pointers, made by the constructor in their order and deleted in reverse by the
// destructor; the network game's link (NetworkGame) stays null until network play makes it. Most calls
// into the parts go through GameParts (GameParts.h).
//
// Files: Game.cpp (construction, program callbacks, players, getters), GameTick.cpp (tick, time base,
// game keys, input swallowing), GameRender.cpp (render, models, shadow, scene set-up, input routing),
// GameWon.cpp (the game-won sequence), GameLinks.cpp (network callbacks, the return to the main screen,
// links outside the game). Main thread only.
#pragma once

#include "EngMath.h"
#include "EngTypes.h"
#include "MatchContext.h"
#include "MatchStateRecord.h"
#include "ModelSlots.h"
#include "ZorvikScreenIds.h"

class Bats;
class Camera;
class ControlIndicators;
class Disks;
class EngFont;
class EngXfile;
class GameParts;
class GameScene;
class GameDesignServices;
class GamePlayersServices;
class GameServices;
class Input;
class Intro;
class Meshes;
class Models;
class Mp;
class MpControl;
class MpWorkings;
class MWin;
class MWinButton;
class NetworkControl;
class NetworkGame;
class GameNetwork;
class Play;
class Program;
class ReplayClass;
class Sounds;
class Sprites;
class TUser;
class Trail;
class UserClass;
class ZorvikMpGame;
class GameMpMatch;
class GamePreGame;
class ZorvikScreens;
struct EngControllersAction;
struct SavedMatchState;
struct UserInfo;
struct UserOptions;
struct PlayerOptions;
struct PlayerInfo;


// Settle states of the frame-rate settling (Game::NeedToSettleFrameRate).
enum
{
  SETTLE_NONE = 0,
  SETTLE_RUNNING = 1,
  SETTLE_REQUESTED = 2,
};

// The game's name: 7 characters and the terminator.
constexpr int GAME_NAME_SIZE = 8;
// Ticks the game keys rest after a key acted.
constexpr int GAME_KEY_DELAY = 10;

typedef void (*GameSettleCallback)(void* data);

class Game
{
public:
  // ---- Construction (Game.cpp) -------------------------------------------------------------------
  // Resets every field, creates the nineteen model files, asserts the program (fatal "no program"),
  // stores name (null: "Game"; cut to 7 characters) and log id, then creates the parts in their order
  // and the network game last.
  Game(Program* program, const char* name, int logId);
  // Clears mp, lets the network game delete its connection, then deletes the parts in reverse order.
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Every field to its reset value (pointers null, states 0, records zeroed, first servers unset, glow
  // 0.5 rising, shadow object = object 3).
  void ResetFields();

  // ---- Program callbacks (Game.cpp) ------------------------------------------------------------
  char PreCreateWindow();
  char PreDeviceInit();
  // 1 on success; 0 when the input or the computer's data cannot be set up (the start-up fails).
  char Post3dInit();
  char CreateGraphicsObjects();
  void DestroyGraphicsObjects();
  // Room meshes, indicators, trail, room texture and sprites of a loaded player; false when the sprites fail.
  char CreateUserGraphics();
  void DestroyUserGraphics();
  char Tick();                                   // GameTick.cpp
  // While the window is minimised: the network session's tick alone (its watch and messages).
  void TickNetworkWhileMinimised();
  void Render();                                 // GameRender.cpp
  char ProcessInput(int kind, float x, float y); // GameRender.cpp
  void ProcessControllerInput(EngControllersAction* action);
  void ComputerSleepingCB(char sleeping);
  void Activated(char active);
  void Minimised(char minimised);
  void GraphicsRecreated();
  void SaveAllOnExit();
  void Exit();

  // ---- Players (Game.cpp) ------------------------------------------------------------------------
  void AfterUserLoaded(char created, char skip);
  void SaveUser(char report);
  // The main player leaves (another player takes over, or the game closes): their file is saved, the
  // profile unloaded, the players of the game let the second player go, and the scene state (6) follows.
  void UserIsBeingUnloaded();
  char IsUserLoaded();

  // ---- Match records and set-up (Game.cpp) -------------------------------------------------------
  // Match info reset, game state and type 0, bat kinds 0 and 3, tick rate 60, the 24 physics values.
  void InitPhysicsSettings();
  void InitVariables();
  void SetupNewMatch();
  void SetupPlayersForMatch();
  void GetPlayerName(char player, char* out);
  void ResetMatchInfo(char names);
  void ResetShotState();
  void SetServer(char player);
  void SetHitter(char player);
  char IsNextHitter(char player);
  char IsWatchingOnly();
  void MatchStep();
  void SinglePlayerStep();
  void PlayBatSounds(char player);
  void PlayRandomBallSound();
  void SaveMatchState(SavedMatchState* out);
  // A record from a league or tournament file: refused (false, logged, nothing changed) when a field
  // is out of range.
  bool RestoreMatchState(SavedMatchState saved);

  // ---- Tick, time base and game keys (GameTick.cpp) ----------------------------------------------
  void SetGameState(int state);
  void SetGameType(int type);
  void NeedToSettleFrameRate(GameSettleCallback cb, void* data);
  char IsSettling() const { return settleState; }
  void SetTickRate(float rate);
  void UpdateTickRate();
  void ApplyGameSpeed();
  unsigned GetTicksForHalfSeconds(int n);
  unsigned GetRealTicksForHalfSeconds(int n);
  char CanSettleTickRate();
  void ProcessGameKeys();
  void ResetInputState(int ticks, char mode);

  // ---- Render, models and input routing (GameRender.cpp) -----------------------------------------
  void DrawSceneBehindButtons(MWinButton* b1, MWinButton* b2, MWinButton* b3, MWinButton* b4);
  void UpdateModels(char force);
  Object* GetDisplayedObjects();
  EngVector* ComputeShadowPoint(EngVector ball, EngVector* out);
  void RefreshScene(char render);
  void RenderFrameNow(char present);
  void RefreshAfterReset();
  void UpdateRoomLights();
  void ChooseCameraSetting(int view);
  void ChooseRandomScene(char which);
  // The scene's table design (the first player's set 0..49) and room, kept in the first player's options
  // and the match; with load their models are loaded and the camera, lights and texts follow at once.
  void ShowSceneDesign(int tableDesign, int room, char load);
  void SetReplayMode(char on);
  void ProcessMouseMove(float x, float y);
  void RefreshSceneTexts(char force);
  void ForceFullClears();

  // ---- Game-won sequence (GameWon.cpp) -----------------------------------------------------------
  void PlayGameWonSequence(EngInt8 winner);
  void PulseForceFields();
  // The game-won branch of the tick, run while the won-sequence counter is not 0.
  char WonSequenceTick();

  // ---- Network play and links (GameLinks.cpp) ----------------------------------------------------
  // The game link (and the seam it works through), made last with the parts; DeleteNetworkGame ends
  // its session and deletes both, first of all at the game's end.
  void CreateNetworkGame();
  void DeleteNetworkGame();
  // The session was removed or replaced (cleared) or is ready: mp follows the game link's session.
  void SetMpCB(char cleared);
  bool NetworkAsleep();
  char IsNetworkMatchRunning();
  char MpPunishIfQuitsCB();
  void GoToScreenCB(EngUInt32 screen);
  void GoToScreenAfterNetworkCB(EngUInt32 screen);
  void NetworkOptionsScreenDoneCB();
  void ReturnToMainScreenCB();
  void EndNetworkSession();

  // ---- Getters (Game.cpp) ------------------------------------------------------------------------
  MWin* GetMWin(char mayBeMissing);
  ZorvikScreens* GetScreens(char mayBeMissing);
  UserClass* GetUser(char mayBeMissing);
  Mp* GetMp(char mayBeMissing);
  NetworkGame* GetNetworkGame(char mayBeMissing);
  NetworkControl* GetNetworkControl(char mayBeMissing);
  UserInfo* GetUserInfo(char mayBeMissing);
  UserOptions* GetUserOptions(char mayBeMissing);
  int GetLogId() const { return logId; }
  int GetGameState() const { return match.gameState; }
  int GetGameType() const { return match.gameType; }
  EngUInt32 GetStartScreenId() const { return GAME_START_SCREEN; }
  EngFont* GetMainFont();
  Sounds* GetSounds() { return sounds; }
  TUser* GetTUser() { return tuser; }
  Intro* GetIntro() { return intro; }
  Meshes* GetMeshes() { return meshes; }
  Models* GetModels() { return models; }
  // A model slot's shown flag, which the scene's Models keep (without them nothing is shown).
  void ShowModel(int slot);
  void HideModel(int slot);
  bool IsModelShown(int slot) const;
  Bats* GetBats() { return bats; }
  Camera* GetCamera() { return camera; }
  GameScene* GetScene() { return scene; }
  Disks* GetDisks() { return disks; }
  Input* GetInput() { return input; }
  Play* GetPlay() { return play; }
  ReplayClass* GetReplay() { return replay; }
  Sprites* GetSprites() { return sprites; }
  Trail* GetTrail() { return trail; }
  MpControl* GetMpControl() { return mpControl; }
  MpWorkings* GetMpWorkings() { return mpWorkings; }
  ZorvikMpGame* GetMpGame() { return mpGame; }
  // The connected network session's pre-game (always there; it holds a session only while one runs).
  GamePreGame* GetPreGame() { return preGame; }
  PlayerInfo* GetPlayer1Info();
  PlayerInfo* GetPlayer2Info();
  PlayerInfo* GetPlayerInfo(char second);
  PlayerOptions* GetPlayer1Options();
  PlayerOptions* GetPlayer2Options();
  PlayerOptions* GetPlayerOptions(char second);
  char IsNetworkGame() const { return match.gameType == GAME_TYPE_NETWORK; }
  EngXfile* GetModel(int slot);
  const char* GetName() const { return name; }
  Program* GetProgram() const { return program; }

  // The calls into parts provided elsewhere; never null. Tests may install their own (not owned; null
  // restores the game's own).
  GameParts* GetParts() const { return parts; }
  void SetParts(GameParts* replacement);
  GameServices* GetServices() const { return services; }

  // ---- Fields ------------------------------------------------------------------------------------------
  char name[GAME_NAME_SIZE];
  int logId;
  Program* program;
  ZorvikScreens* screens;
  Sounds* sounds;
  UserClass* user;
  Mp* mp;                             // the game link's session, kept in step by SetMpCB
  NetworkGame* networkGame;
  GameNetwork* networkHost;           // what the game link and its network control need of the game
  char settleState;                    // SETTLE_*
  double settleDeadline;               // engine clock seconds
  GameSettleCallback settleCallback;
  void* settleCallbackData;
  // game state, game type and the first-servers table: match.gameState, match.gameType,
  // match.firstServers
  float wonSequenceAngle;              // radians
  int linkedState;                     // the game state the models were last linked for
  Object* shadowObject;
  float lastMouseX, lastMouseY;
  char haveLastMouse;
  int keyDelay;                        // ticks during which game keys are ignored
  int pressCheckCounter;               // 0..10, the pending-press check runs on every 11th tick
  float forceFieldGlow;
  EngInt8 glowDirection;               // 1 rising, -1 falling
  Input* input;
  TUser* tuser;
  Meshes* meshes;
  Models* models;
  Intro* intro;
  Camera* camera;
  GameScene* scene;                    // the scene's host: what Meshes, Models and Camera ask of the game
  Sprites* sprites;
  Bats* bats;
  Play* play;
  ReplayClass* replay;
  Trail* trail;
  ControlIndicators* indicators;
  Disks* disks;
  MpWorkings* mpWorkings;
  MpControl* mpControl;
  ZorvikMpGame* mpGame;
  GameMpMatch* mpMatchGame;           // the game as the network match sees it
  GamePreGame* preGame;               // the connected session's pre-game control, chat and match link
  MWin* mwin;
  // The seventeen objects, game variables, shot state, match info, physics settings, the time base
  // (tick rate, tick time, scaled tick time, game speed) and the hold flag.
  MatchContext match;
  EngXfile* modelFiles[NUM_MODEL_SLOTS];
  EngVector* ballPosition;             // of the displayed ball
  EngVector* ballVelocity;
  char modeSetupStage;                 // first-time control-mode set-up: 0 none, 1 started
  char wonSequenceRunning;             // the game-won sequence runs its own frame loop
  char secondView;                     // the render pass draws a split screen's second half

  // The computer opponent's state (saved and restored whole with a match).
  MatchStateRecord computerState;
  char pausedFrame;                    // GameRenderPausedFrame is drawing

private:
  // Leaves the Blocks mini-game (submitting its score when it ran) or practice for the intro scene;
  // false for any other state.
  bool LeaveBlocksOrPractice(int state);
  // The room's model (and its extra model) of match.room loaded and shown; hidden for a room without one.
  void LoadRoomModels();
  GameServices* services;              // owned; installed on match
  GameDesignServices* designServices;  // owned; installed for the equipment code
  GamePlayersServices* playersServices;  // owned; installed for the players' code and the screens
  GameParts* ownParts;                 // owned
  GameParts* parts;                    // ownParts or a test's
};

// The one game; null before InitCB made it and after it was deleted.
extern Game* main_game;

// ---- Free forms on main_game (a missing game is fatal) -------------------------------------------
MWin* GameGetMWin();
ZorvikScreens* GameGetScreens();
int GameGetGameState();
int GameGetGameType();
Sounds* GameGetSounds();
TUser* GameGetTUser();
Intro* GameGetIntro();
Meshes* GameGetMeshes();
Models* GameGetModels();
EngXfile* GameGetModel(int slot);
Bats* GameGetBats();
Camera* GameGetCamera();
Disks* GameGetDisks();
Input* GameGetInput();
Play* GameGetPlay();
ReplayClass* GameGetReplay();
Sprites* GameGetSprites();
Trail* GameGetTrail();
PlayerInfo* GameGetPlayer1Info();
PlayerInfo* GameGetPlayerInfo(char second);
PlayerOptions* GameGetOptions();
PlayerOptions* GameGetPlayer2Options();
PlayerOptions* GameGetPlayerOptions(char second);
Object* GameGetObjects();
GameVariables* GameGetGameVariables();
ShotState* GameGetShotState();
MatchInfo* GameGetMatchInfo();
PhysicsSettings* GameGetPhysicsSettings();
float GameGetTickRate();
float GameGetTickTime();
float GameGetScaledTickDt();
float GameGetGameSpeed();
void GameSetTickRateValue(float rate);
void GameSetTickTime(float time);
void GameSetScaledTickDt(float dt);
void GameSetGameSpeed(float speed);
char GameGetHoldFlag();
void GameSetHoldFlag(char hold);
char GameGetModeSetupStage();
void GameSetModeSetupStage(char stage);

void GameSetGameState(int state);
void GameSetGameType(int type);
void GameSetServer(char player);
void GameSetHitter(char player);
char GameIsNextHitter(char player);
void GameApplyGameSpeed();
void GameSetTickRate(float rate);
void GameUpdateTickRate();
void GameNeedToSettleFrameRate(GameSettleCallback cb, void* data);
void GameResetInputState(int ticks, char mode);
void GameRenderFrameNow(char present);
void GameRenderPausedFrame();
void GameRefreshScene(char render);
void GameDestroyUserGraphics();
void GameSaveMatchState(SavedMatchState* out);
bool GameRestoreMatchState(SavedMatchState saved);
void GameResetShotState();
void GameSetupNewMatch();
void GameSetupPlayersForMatch();
void GameSetReplayMode(char on);
// The 3-D scene inside the frame of four lines, given in the order left, top, right, bottom.
void GameDrawSceneBehindButtons(MWinButton* b1, MWinButton* b2, MWinButton* b3, MWinButton* b4);
void GamePlayGameWonSequence(EngInt8 winner);
char GameIsWatchingOnly();
unsigned GameGetRealTicksForHalfSeconds(int n);
void GameChooseCameraSetting(int view);
void GamePlayBatSounds(char player);
void GamePlayRandomBallSound();
EngVector* GameComputeShadowPoint(EngVector ball, EngVector* out);
void GameMatchStep();
char GameDrawSprites();
char GameDrawMatchTexts();
void IntroPlaceModelAtObject(int index);

// ---- Links outside the game (GameLinks.cpp) -------------------------------------------------------
// Asks (OK/Cancel) to leave the game and go online; OK saves the options, closes the program and
// opens the maker's home page (the web-site setting).
void GameAskExitAndGoOnline(char unused);
// The same for another page (copied; only http and https addresses are opened).
void GameAskExitAndGoOnlineTo(const char* address);
// The user's documents folder (XDG documents, else $HOME); empty when none is found; null does nothing.
void GetMyDocumentsFolder(char* out);
