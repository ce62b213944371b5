// PlayersScene.h - what the players' code (the player records, the league, the tournament, the
// mini-games and their screens) and the screens above it need of a running game: its match and player
// records, its screen manager and window, the game's own steps (game type, serving, saving the match
// state), the intro scene behind the menus, the scene's models and texts, and the game's parts.
//
// Each game installs its own scene while it lives (PlayersSceneInstall); the code below the program
// asks for the scene of the game it was handed (PlayersOf) or of the running one (RunningPlayers). The
// default scene answers every question with "none" (null, 0) and does nothing, as the code does without
// a game. Main thread only.
#pragma once

#include "EngTypes.h"

class Bats;
class Disks;
class EngXfile;
class Game;
class Input;
class MenuScreens;
class MWin;
class MWinButton;
class Play;
class Sprites;
class TUser;
class UserClass;
struct MatchContext;
struct MatchStateRecord;
struct Object;
struct PlayerOptions;
struct SavedMatchState;
struct UserInfo;
struct _Vector3d;

class PlayersScene
{
public:
  explicit PlayersScene(Game* owner = nullptr) : owner(owner) {}
  virtual ~PlayersScene() = default;

  // The game this scene belongs to (null: the default scene).
  Game* Owner() const { return owner; }
  // The running game of the program (null while none runs); the default scene knows none.
  virtual Game* Running() const { return nullptr; }

  // ---- The match and the players -------------------------------------------------------------------
  // The game's match records (null: the default scene), and its computer opponent's state.
  virtual MatchContext* Match() { return nullptr; }
  virtual MatchStateRecord* ComputerState() { return nullptr; }
  // The game's main player record and its file record (null without one).
  virtual UserClass* User() { return nullptr; }
  virtual UserInfo* MainUserInfo() { return nullptr; }
  // The game's players (TUser) and player 1's options (null without them).
  virtual TUser* Records() { return nullptr; }
  virtual PlayerOptions* Player1Options() { return nullptr; }
  // The main player loaded and handed to the game (created: a new player; skip: stay on the screen).
  virtual void AfterUserLoaded(char created, char skip) {}
  virtual char IsUserLoaded() { return 0; }
  virtual void SaveUser(char report) {}
  // The loaded player's pictures (flags, bats) made.
  virtual char CreateUserGraphics() { return 0; }
  // The game's number in the log.
  virtual int LogId() { return 0; }

  // ---- Screens and window -------------------------------------------------------------------------
  // The game's screen manager and interface window (null without them).
  virtual MenuScreens* Screens() { return nullptr; }
  virtual MWin* Window() { return nullptr; }

  // ---- What the game plays ------------------------------------------------------------------------
  virtual void SetGameType(int type) {}
  // Replay mode on (1) or off (0): the replay overlay and the replay's playback.
  virtual void SetReplayMode(char on) {}
  virtual void ApplyGameSpeed() {}
  virtual void SetTickRate(float rate) {}
  virtual void SetServer(char player) {}
  virtual void SetHitter(char player) {}
  // Both players' bats, persons and names set up for the match about to start.
  virtual void SetupPlayersForMatch() {}
  // The match records kept whole (a league's or tournament's paused match) and given back; false when
  // the kept state cannot be restored.
  virtual void SaveMatchState(SavedMatchState* out) {}
  virtual bool RestoreMatchState(const SavedMatchState& saved) { return false; }
  // The recorded replay started afresh for the match about to start; a replay to watch exists.
  virtual void ReplayInitForNewMatch() {}
  virtual bool ReplayIsAvailable() { return false; }
  // The game's parts the mini-games drive (null without them).
  virtual Disks* DisksGame() { return nullptr; }
  virtual Bats* GameBats() { return nullptr; }
  virtual Input* GameInput() { return nullptr; }
  virtual Play* GamePlay() { return nullptr; }
  virtual Sprites* GameSprites() { return nullptr; }
  virtual void PlaySound(int slot, float volume) {}
  // The menus are on (the scene is behind them).
  virtual bool ScreensOn() { return false; }

  // ---- The intro scene behind the menus (each a no-op, or none, without the intro) ------------------
  virtual bool HasIntro() { return false; }
  virtual void IntroStart(int startType) {}
  // The intro left for play (settle: let the frame rate settle first).
  virtual void IntroEnd(int endType, char settle) {}
  virtual void IntroSetReturnScreen(EngUInt32 screen) {}
  // The intro's seventeen scene objects and its 60 match-choice bytes (null without the intro).
  virtual Object* IntroObjects() { return nullptr; }
  virtual EngUInt8* IntroChoices() { return nullptr; }
  // The persons of each player (0, 1 human; 2..32 computer), and the remembered computer persons.
  virtual int IntroPerson(int player) { return 0; }
  virtual void IntroSetPerson(int player, int person) {}
  virtual void IntroSetCompPerson(int player, int person) {}
  virtual void IntroEnsurePeopleOK(char human0, char human1, char force) {}
  virtual void IntroSetupPlayer(char player) {}
  virtual void IntroUpdateSceneForScreen(char force) {}
  // The computer-opponent controls of a screen: the choice list, the chosen person, the country line
  // and the four stat bars.
  virtual void IntroComputerSetChoiceInit(MWinButton* choice, char player) {}
  virtual void IntroComputerNameChange(int person, char player) {}
  virtual void IntroComputerCountryUpdate(MWinButton* button, char player) {}
  virtual void IntroDrawComputerStats(int player, MWinButton* const bars[4], MWinButton* const frames[4]) {}

  // ---- The scene's models and texts (ModelSlots.h; each a no-op, or none, without the scene) --------
  // The scene's models and meshes exist.
  virtual bool HasModels() { return false; }
  virtual EngXfile* Model(int slot) { return nullptr; }
  virtual void ShowModel(int slot) {}
  virtual void HideModel(int slot) {}
  virtual bool ModelShown(int slot) { return false; }
  // The model follows the object (through the game's parts) or follows it and its turn (directly).
  virtual void LinkModel(int slot, Object* object) {}
  virtual void LinkModelDirect(int slot, const Object* object) {}
  virtual void LinkModelRotation(int slot, const _Vector3d* angles) {}
  // Every model slot linked to something inside [begin, end) unlinked.
  virtual void UnlinkModels(const void* begin, const void* end) {}
  virtual void SetModelColour(int slot, float r, float g, float b) {}
  virtual void SetModelSpecular(int slot, float r, float g, float b, float power) {}
  virtual bool LoadTableSet(char force) { return false; }
  virtual bool LoadDisk(int disk, float size) { return false; }
  virtual void SetupPlayerModels(char player, char force) {}
  virtual void ShowCup(int slot) {}
  virtual void HideCup() {}
  // The scene for texts exists; the names-and-scores box; a centred text (640 by 480 units); a player's
  // display colour.
  virtual bool HasScene() { return false; }
  virtual void ShowNamesAndScores(const char* name1, int points1, const char* name2, int points2, char redraw) {}
  virtual void DrawCentredText(float x, float y, float width, float height, const char* text, float shadow, int r,
                               int g, int b) {}
  virtual void PlayerColour(int player, int rgb[3]) {}
  // The scene's texts set up again (force: even when unchanged); the score box's texture and texts.
  virtual void RefreshSceneTexts(char force) {}
  virtual void TextsSetupTexture() {}
  virtual void TextsUpdateScore() {}

private:
  Game* owner;
};

// The scene of that game: the installed one when it is that game's, else the default one. Never null.
PlayersScene& PlayersOf(const Game* game);
// The scene of the running game (the default one while no game runs). Never null.
PlayersScene& RunningPlayers();
// The running game itself (null while none runs).
Game* RunningGame();
// The running game's tick time in seconds (1/60 while no game runs).
float RunningTickTime();
// Installs a game's scene (null: back to the default one). The caller keeps ownership.
void PlayersSceneInstall(PlayersScene* scene);
