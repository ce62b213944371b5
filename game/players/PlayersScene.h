// PlayersScene.h - what the players' code (the player records, the league, the tournament, the
// mini-games and their screens) and the screens above it need of a running game: its player record,
// its screen manager and window, its game type and replay mode.
//
// Each game installs its own scene while it lives (PlayersSceneInstall); the code below the program
// asks for the scene of the game it was handed (PlayersOf) or of the running one (RunningPlayers). The
// default scene answers every question with "none" (null, 0) and does nothing, as the code does without
// a game. Main thread only.
#pragma once

class Game;
class MenuScreens;
class MWin;
class UserClass;
struct UserInfo;

class PlayersScene
{
public:
  explicit PlayersScene(Game* owner = nullptr) : owner(owner) {}
  virtual ~PlayersScene() = default;

  // The game this scene belongs to (null: the default scene).
  Game* Owner() const { return owner; }
  // The running game of the program (null while none runs); the default scene knows none.
  virtual Game* Running() const { return nullptr; }

  // ---- The player ---------------------------------------------------------------------------------
  // The game's main player record and its file record (null without one).
  virtual UserClass* User() { return nullptr; }
  virtual UserInfo* MainUserInfo() { return nullptr; }

  // ---- Screens and window -------------------------------------------------------------------------
  // The game's screen manager and interface window (null without them).
  virtual MenuScreens* Screens() { return nullptr; }
  virtual MWin* Window() { return nullptr; }

  // ---- What the game plays ------------------------------------------------------------------------
  virtual void SetGameType(int type) {}
  // Replay mode on (1) or off (0): the replay overlay and the replay's playback.
  virtual void SetReplayMode(char on) {}

private:
  Game* owner;
};

// The scene of that game: the installed one when it is that game's, else the default one. Never null.
PlayersScene& PlayersOf(const Game* game);
// The scene of the running game (the default one while no game runs). Never null.
PlayersScene& RunningPlayers();
// The running game itself (null while none runs).
Game* RunningGame();
// Installs a game's scene (null: back to the default one). The caller keeps ownership.
void PlayersSceneInstall(PlayersScene* scene);
