// GameParts.h - every call the game makes into a part that another file provides: the screen manager,
// the logo, the intro scene and the idle demo, the replay overlay, the scene (camera, models, texts, snow,
// trail), the sound bank, the mini-games, practice, the tutorial and the network match.
//
// The game makes these calls through the one GameParts it holds (Game::GetParts). Each call, written in
// GameParts.cpp and the GameParts*.cpp files beside it, reaches its part through the game and does
// nothing, or gives the safe answer, once that part is gone (`if (Intro* i = game->GetIntro())
// i->Tick();`); the few written inline below have nothing to do in the game as it is. The calls are
// plain functions: tests drive the game's own parts headless (device type 0 draws nothing) and look at
// their state. The virtual ones are those a test still replaces (tests/game/program/GameTestFixture.h):
// the engine's event pump and frame (ProcessEvents, RenderFrameNow: the device), and the steps whose
// parts need more than a headless game to show their work: the network match's step (it needs a peer)
// and the scene's and screens' passes of the render test.
// Main thread only.
#pragma once

#include "EngMath.h"
#include "EngTypes.h"

class Game;
struct Object;
struct EngControllersAction;

// Jingles of the game-won sequence.
enum
{
  GAME_JINGLE_WIN = 0,
  GAME_JINGLE_LOSE = 1,
};

class GameParts
{
public:
  explicit GameParts(Game* game_) : game(game_) {}
  virtual ~GameParts() = default;

  Game* game;

  // ---- Program loop ---------------------------------------------------------------------------
  // The network game's tick (the game link's); true ends the game's tick.
  bool NetworkTick();
  // The controllers drive the interface pointer with the sticks.
  void ControlInterfaceWithSticks();
  // The screen manager's tick; false lets the interface tick.
  bool ScreensTick();
  // One pass of the engine's events (the game-won sequence's own frame loop); positive to go on.
  virtual char ProcessEvents();
  // The engine renders one frame at once through the program's render callback (EngMiscRenderFrameNow
  // with its frame timing and no-swap flags).
  virtual void RenderFrameNow(char timing, char noSwap);

  // ---- State steps ----------------------------------------------------------------------------
  void LogoTick();
  void LogoSkip();
  void SnowTick();
  virtual void NetworkMatchStep();
  void IntroTick();
  void PracticeTick();
  void TutorialTick();

  // ---- Intro scene, idle demo, mini-games, practice, tutorial --------------------------------------
  void IntroPauseMatch();
  // A game has ended (finished) or was abandoned: the intro scene counts it and decides where it goes.
  void IntroGameOver(char finished);
  void IntroCompleteGameOver();
  void IntroStart(int startType);
  // The intro scene ends into a match of the given end type (10: the idle demo in game state 7).
  void IntroEndAs(int endType);
  // The intro scene makes its person choices valid for the current computer set.
  void IntroEnsurePeopleOK(char a, char b, char c);
  // Player 2 of a two-player game has a view of their own here (the split screen): their camera keys are
  // Control with the F-keys.
  bool IntroSecondPlayerHere();
  // The intro scene's seventeen objects, shown in state 6 (the bats and ball the screens place); null
  // without an intro scene: the game's own.
  Object* IntroObjects();
  // Where the ball rests in the intro scene.
  EngVector IntroBallPosition();
  void IntroUpdateSceneForScreen();
  // The camera moves to its setting and the room's lights follow the scene.
  void IntroUpdateCameraAndLights();
  void DemoIdleTick();
  void DemoIdleStop();
  void DemoIdleEnd();
  // Saves the player with their own values, never those a running demo put in their place.
  void DemoSaveUser();
  void DemoIdleResetTimer(char moved);
  bool BlocksIsSetUp();
  // The Blocks wall's drawing; the Disks game's banner and floating texts in the scene.
  void BlocksRender();
  void DisksRenderTexts();
  // The ball machine is not playing back a ball: the tick rate may be measured.
  bool PracticeCanSettle();
  void PracticeEnd();
  void PracticeSetup();
  void TutorialStop();
  void TutorialEndIfRunning();
  float TutorialGameSpeed();

  // ---- Screens --------------------------------------------------------------------------------
  bool ScreensOn();
  // The current screen's identifier; 0 none.
  EngUInt32 CurrentScreen();
  void ScreensGoBack();
  void ScreensGoToScreen(EngUInt32 screen);
  virtual void ScreensRender(int pass);
  void ScreensApplyLights();
  // At program end: the bat or table design being edited is saved when changed.
  void DesignersSaveOnExit();
  // The screen's own action that leaves it for the main menu, the one the player's own click runs: the
  // close action of the options and help screens, the Back of the screens under the options menu, the
  // Main Menu of the others; see Game::ReturnToMainScreenCB.
  void ScreenMainMenuAction(EngUInt32 screen);
  // The shared controls' Start callback.
  bool HasStartCallback();
  void RunStartCallback();
  void ScreensGoBackInterface();

  // ---- Scene: camera, models, texts, trail, lights -------------------------------------------------
  void CameraChooseSetting(int view);
  // Stores a camera choice (0..11) of a player: watching or playing.
  void CameraStoreChoice(char player, char watching, int camera);
  void CameraSetDragMode(int view, int mode);
  void CameraMoveByMouse(int view, float dx, float dy);
  // The camera's override setting of the game-won sequence (behind the winner's bat).
  void CameraSetWonOverride();
  void ModelsSetLinkedObject(int slot, Object* object);
  // The slot takes its angles from these (the object's own rotation for the ball and the bats).
  void ModelsSetLinkedRotation(int slot, const _Vector3d* angles);
  void ModelsSetColour(int slot, float r, float g, float b);
  void ModelsDrawAll();
  void ModelsDrawCups();
  void TrailUpdate();
  void TrailNewGameSpeedSet();
  void TextsHide();
  void TextsUpdateScore();
  void TextsRefresh(char force);
  void TextsSetupTexture();
  char TextsDraw();
  char SpritesEnabled();
  void SpritesDraw(const _Dimension* scoreBox = nullptr);
  void LogoRender();
  virtual void SceneClear();
  virtual void SceneRender();
  void SceneBehindInterface();
  void RoomLights();
  void ForceFullClears();
  // The scene's random choices of a new scene: number of rooms, a random table and bat.
  int NumberOfRooms() { return 12; }
  void PickRandomTableAndBat();
  bool RoomHasModel(int room);
  void LoadRoomModel(int room);

  // ---- Sounds ---------------------------------------------------------------------------------
  // A match sound at the ball with a volume factor (the sound bank).
  void PlaySound(int slot, float volume);
  void PlayJingle(int jingle);
  // Where the replay player places its sounds (its own ball, states 4 and 5); false while no replay plays.
  bool ReplaySoundPosition(EngVector* out);

  // ---- Competitions: the league ----------------------------------------------------------------
  // Start-up values of the league (once, with the game's set-up).
  void LeagueReset();
  // A game of the player's league match ended.
  void LeagueGameOver(int winnerPerson, int winnerPoints, int loserPoints);
  // The league's speed setting 0..2 for the computer opponent.
  int LeagueDifficultySetting();
  // The running league match is put aside (the pause of a league match).
  void LeagueSaveMatchState();
  void LeagueSaveOnExit();
  // The graphics objects go: the trophy's effect stops.
  void LeagueGraphicsDestroyed();

  // ---- Network match --------------------------------------------------------------------------
  void NetworkMatchPause();
  // The network game's drawing over the screens (the lobby's overlay and chat).
  void NetworkRender();
};
