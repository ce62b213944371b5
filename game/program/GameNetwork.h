// GameNetwork.h - the game's side of network play: the one object that fills the game link's seam
// (NetworkGameHost) and the network control's (NetworkControlHost) for the running Game.
//
// The Game owns one GameNetwork and, beside it, the game link (NetworkGame) made with it. Through it
// the lobby reaches the player's account and profile, the interface (the session's popups, the
// screen manager), the lobby's sounds and the game's callbacks (go to the lobby or options screen, an old
// version, may the player log in now, the network options are done); it makes the lobby's views
// (overlay and chat, game/screens' LobbyViews) for each lobby thread.
//
// The pre-game hand-over (SetupPreGame, GoToPreGameScreen, GetPreGameChatLines) lives in
// GameNetworkPreGame.cpp, beside the pre-game screen it serves. Main thread only.
#pragma once

#include "NetworkGame.h"
#include "NetworkPopups.h"

#include <memory>

class Game;
class UserClass;

class GameNetwork : public NetworkGameHost, public NetworkControlHost
{
public:
  explicit GameNetwork(Game* game) : game(game) {}

  // ---- NetworkGameHost ------------------------------------------------------------------------
  Account* GetAccount() override;
  // The loaded player's profile record, and its saving; null and nothing without a loaded player.
  NetworkPlayer GetPlayer() override;
  void SaveUser() override;
  // The game keeps its own session pointer (Game::mp) in step.
  void SessionChanged(char removing) override;
  NetworkControlHost* GetControlHost() override { return this; }
  // The session's popups on the game's toolkit (game/screens' NetworkPopups); null without a toolkit.
  NetworkPrompts* GetPrompts() override;
  NetworkControlCallbacks GetControlCallbacks() override;
  void PlayMpSound(_MpSystemSoundType sound) override;
  bool SetupPreGame(_MpSystemConnectedGame* record, void (*gameStarted)(char ok, void*), void* data) override;
  bool GoToPreGameScreen() override;
  std::vector<NetworkChatLine> GetPreGameChatLines() override;
  // A network match (game type 1), or the pre-game 'tmPG' or 'unu2' up.
  bool InNetworkGame() override;
  void PreGameSuspended(char suspended) override;
  MpPreGameControl* GetPreGameControl() override;
  int IsNetworkMatchRunning() override;
  void LocalPlayerQuitting() override;

  // ---- NetworkControlHost ---------------------------------------------------------------------
  const char* GameName() override;       // the game's short name, "ZorvikLite"
  const char* GameTitle() override;      // "Zorvik Lite"
  const char* GameShortName() override;  // "ZorvikLite"
  float GameVersion() override;
  char PlatformLetter() override { return 'W'; }  // the desktop game's letter, the one its lobby login gives
  bool ScreensOn() override;
  EngUInt32 CurrentScreenId() override;
  void GotoScreen(EngUInt32 screen) override;
  void GoBackScreen() override;
  EngUInt32 StartScreenId() override;
  void UpdateOnlineOptionsButtons() override;
  std::unique_ptr<NetworkLobbyViews> CreateLobbyViews(NetworkControl* control, MpSystem* lobbyClient) override;

  // ---- The game link's callbacks (static forms in GetControlCallbacks) -------------------------
  // Lobby byte: the game leaves what it does for the lobby screen unless it shows it; options byte:
  // the same for the network options screen (leaving nothing while the lobby screen is shown). A
  // request during a network match is reported and carried out.
  void GoToScreen(char toLobby, char toOptions);
  // The lobby refused this version: the next start shows the start-up settings and checks for a new
  // version; a popup says so.
  void GotOldVersion();
  // Not in a network game, and the interface shows a screen where a login may start.
  char CanUseLoginNow();
  void OnlineOptionsDone();

private:
  // The player's profile while one is loaded; null otherwise.
  UserClass* LoadedUser();
  Game* game;
  std::unique_ptr<NetworkPopups> popups;  // on the toolkit it was made with
};
