// NetworkGame.h - the network session (Mp) and the game link (NetworkGame): the one object through
// which the game reaches network play. The game creates one NetworkGame and fills its seam
// (NetworkGameHost); NetworkGame::Setup makes a session when the player picks a kind of network play,
// NetworkGame::Tick ticks it and removes it when asked to (RemoveOnNextTick: in the third tick).
//
// The session owns the lobby controller (NetworkControl), made as soon as the session is, and the
// record of a lobby game that has just connected (_MpSystemConnectedGame, filled on the lobby's worker
// thread under the controller's mutex). A session whose controller could not be made is discarded by
// the game link as a failed set-up.
#pragma once

#include "MpOptions.h"
#include "NetworkControl.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Account;
class AccountLobbyTicketFetch;
class MpPreGameControl;
struct _MpSystemUserInfo;

// The loaded player as the session needs them. The settings live in the player's profile, so what the
// session changes there is saved with it (SaveUser).
struct NetworkPlayer
{
  MpNetworkSettings* settings = nullptr;  // null: no player is loaded
  int userId = 0;
  const char* name = "";
  const char* country = "";
  unsigned timesLoaded = 0;  // how often the profile has been loaded
  int playLevel = -1;        // network play level at the player's game speed (0..7), -1 unknown
};

// What the game link needs of the game.
class NetworkGameHost
{
public:
  virtual ~NetworkGameHost() = default;
  virtual Account* GetAccount() = 0;
  // The loaded player; settings null without one.
  virtual NetworkPlayer GetPlayer() = 0;
  // Writes the loaded player's profile (its quitting record changed).
  virtual void SaveUser() = 0;
  // Called with 1 before the session is removed or replaced, with 0 after a new one is ready.
  virtual void SessionChanged(char removing) = 0;
  // What the lobby controller needs of the game: without these two no controller is made.
  virtual NetworkControlHost* GetControlHost() { return nullptr; }
  virtual NetworkPrompts* GetPrompts() { return nullptr; }
  // The game link's four callbacks of the controller (screens, old version, login now, options done).
  virtual NetworkControlCallbacks GetControlCallbacks() { return {}; }
  // Plays a lobby sound; the game's MpSounds.
  virtual void PlayMpSound(_MpSystemSoundType) {}
  // The pre-game hand-over: prepares the pre-game screen for the connected game (false: refused), and
  // switches to it (false: could not). Until the pre-game exists in this program both answer false.
  virtual bool SetupPreGame(_MpSystemConnectedGame*, void (*)(char ok, void*), void*) { return false; }
  virtual bool GoToPreGameScreen() { return false; }
  // The pre-game chat's lines, oldest first (player reports); empty without a pre-game.
  virtual std::vector<NetworkChatLine> GetPreGameChatLines() { return {}; }
  // A network game is in play or being set up (its pre-game, paused or match screens are up).
  virtual bool InNetworkGame() { return false; }
  // The computer sleeps (1) or wakes (0) during a network game: the pre-game tells the other players.
  virtual void PreGameSuspended(char) {}
  // The connected game's pre-game control (set up or not); null without a connected game.
  virtual MpPreGameControl* GetPreGameControl() { return nullptr; }
  // The game's test whether a network match is being played: 1 yes, 0 no, -1 the game has no such test.
  virtual int IsNetworkMatchRunning() { return -1; }
  // The pre-game screen's own handling after the local player was made to leave: its session ends.
  virtual void LocalPlayerQuitting() {}
};

// The session's log switches: one byte each for the information lines of a part (errors are always
// written). In the order the game gives them: the session itself ("MP> " lines), then the network
// control's ten (the seventh of all, the chat's, also goes to the pre-game control), then the two that
// hold for the whole process: the local-address finder's and the STUN client's.
struct MpLogSwitches
{
  char session = 0;
  NetworkControlLogSwitches control;
  char localAddresses = 0;
  char stun = 0;

  // From the thirteen bytes in the order above.
  static MpLogSwitches FromBytes(const char (&bytes)[13]);
};

// One network session of the local player.
class Mp
{
public:
  // For game types 2 and 3 the identity comes from the account, which must be set up ("Internal
  // error." otherwise, and no network control is made).
  Mp(NetworkGameHost* host, int gameType, const char* programName, float version, const char* roomName,
     int userId, const char* userName, const char* country, _MpSystemPlayerQuittingGameVars* quittingGame,
     const MpLogSwitches& logSwitches = {});
  ~Mp();
  Mp(const Mp&) = delete;
  Mp& operator=(const Mp&) = delete;

  NetworkControl* GetNetworkControl(char noAssert);
  // Makes the lobby controller with the player's settings (whose pointers it keeps; they live in the
  // loaded profile) and the session's control log switches; an existing one is replaced ("Already
  // setup."). False without the game's screens or prompts, or without settings.
  bool SetupNetworkControl(MpNetworkSettings* settings, short minPlayers, short maxPlayers);
  const MpLogSwitches& GetLogSwitches() const { return logs; }
  // The lobby login identity; false (NSTP) when a part of it is missing. The lobby ticket is the one this
  // run holds fresh; without one, *ticketFetch is what fetches a fresh one (on the lobby's thread;
  // null when nothing can be asked), else null.
  bool GetDetails(_MpSystemUserInfo* info, std::shared_ptr<AccountLobbyTicketFetch>* ticketFetch);
  const char* GetLoginProgramName() const { return programName; }
  float GetLoginVersion() const { return version; }

  // ---- The connected lobby game (its record is filled on the worker under the controller's mutex) --
  _MpSystemConnectedGame* CreateConnectedGame();
  void DeleteConnectedGame();
  _MpSystemConnectedGame* GetConnectedGame() { return connectedGame.get(); }
  bool SetupConnectedGameForMpPreGame(void (*gameStarted)(char ok, void* data), void* data, char log);
  bool GotToMpPreGameScreen();
  // The controller's thread was destroyed with a logout: the next tick removes the controller.
  void NetworkControlThreadHasBeenDestroyed() { threadDestroyed = 1; }
  // The network-control-destroyed callback (the game link removes the session three ticks later).
  void SetNetworkControlDestroyedCB(void (*callback)(void*), void* data)
  {
    controlDestroyedCB = callback;
    controlDestroyedData = data;
  }
  std::vector<NetworkChatLine> GetChatLines();
  void Exit();

  // Per frame and input, forwarded to the controller.
  void Render();
  char ProcessInput(unsigned kind, float a, float b);
  char ProcessControllerInput(EngControllersAction* action);
  void WindowWasMinimized(char minimised);
  void WindowResolutionChanged();
  char CreateGraphics();
  void DestroyGraphics();
  // True when the network control consumed the game's tick.
  char Tick();
  // The lobby's chat is shown (textEditOk: also while a text is edited), or a pre-game chat exists.
  char IsChatShown(char textEditOk);

  // Value 1 records today's match (and saves the profile), 0 clears the record ("MP_LPQV").
  void UpdateLocalPlayerQuittingVar(int value, char force);
  // Reports a recorded quit younger than 4 days to the web service ("MP_PLPQ"); true when reported.
  char ReportLocalPlayerQuitting();

  int GetGameType() const { return gameType; }
  const char* GetUserName() const { return userName; }
  int GetUserId() const { return userId; }

private:
  NetworkGameHost* host;
  int gameType;
  char programName[32] = "";
  float version;
  char roomName[64] = "";
  int userId = 0;
  char userName[64] = "";
  char country[3] = "";
  _MpSystemPlayerQuittingGameVars* quittingGame;
  MpNetworkSettings* settings = nullptr;
  short minPlayers = 2, maxPlayers = 2;
  MpLogSwitches logs;
  std::unique_ptr<NetworkControl> networkControl;
  struct ConnectedGameDeleter
  {
    void operator()(_MpSystemConnectedGame* record) const;
  };
  std::unique_ptr<_MpSystemConnectedGame, ConnectedGameDeleter> connectedGame;
  char threadDestroyed = 0;
  char accountReady = 0;  // the constructor found the identity it needs
  void (*controlDestroyedCB)(void*) = nullptr;
  void* controlDestroyedData = nullptr;
};

class NetworkGame
{
public:
  NetworkGame(NetworkGameHost* host, char reserved, const char* programName, float version, short minPlayers,
              short maxPlayers, char log, const MpLogSwitches& sessionLogs = {});
  ~NetworkGame();
  NetworkGame(const NetworkGame&) = delete;
  NetworkGame& operator=(const NetworkGame&) = delete;

  // Game type 2 competitive, 3 casual, 10 private (room name). False with its reason in the log.
  bool Setup(int gameType, const char* roomName, char goToLobby);
  // True when the network layer consumed the game's tick.
  char Tick();
  // The session's drawing (the lobby's overlay and chat); nothing without a session.
  void Render();
  // The graphics of the player's account (its avatar, when the account and a loaded profile have one),
  // then the session's; the result is the avatar's (true without one). The session's result is not
  // looked at: the lobby makes what it lacks when it draws.
  char CreateGraphics();
  void DestroyGraphics();
  // The main window was minimised (1) or restored (0), or the display's size changed: passed on to the
  // session (minimising while the lobby client exists puts the lobby to sleep).
  void WindowWasMinimized(char minimised);
  void WindowResolutionChanged();
  // The local player leaves the connected game (the program closes, or the game ends the player's part):
  // a set-up pre-game tells the other players (reason 3 while a network match is played, 5 otherwise),
  // then the pre-game screen ends its session.
  void LocalPlayerQuittingMpGame();
  // The session goes at once; asked while the session's own tick runs (one of its callbacks ends the
  // network game), it goes at the start of the next tick, never under its own feet.
  void RemoveNow();
  // The session goes in the third following tick.
  void RemoveOnNextTick();
  void DeleteMp();
  Mp* GetMp(char noAssert);
  int GetPendingRemoval() const { return pendingRemoval; }
  short GetMinPlayers() const { return minPlayers; }
  // Kept for the game: a network game is being set up or played. Values above 1 are stored as 1 (IERR).
  void SetSettingUpOrPlayingMultiplayerGameVar(char value);
  char IsSettingUpOrPlayingMultiplayerGame() const { return settingUpOrPlaying; }
  // The computer goes to sleep (1) or wakes (0). Going to sleep logs the player out of the lobby (the
  // lobby screen gives way to the start screen) and, outside a network game, removes the session; in a
  // network game the others are told the player is away. Waking logs in again after such a logout,
  // or tells the others the player is back.
  void ComputerSleepingCB(char sleeping);
  // The player's profile goes: the session is removed, then the network layer's final exit, which
  // removes the router's port mappings when the player's close_ports_on_exit is set.
  void UserIsBeingUnloaded();

private:
  NetworkGameHost* host;
  std::unique_ptr<Mp> session;
  char reserved;
  std::string programName;
  float version;
  short minPlayers, maxPlayers;
  char log;
  MpLogSwitches sessionLogs;  // handed to every session
  signed char pendingRemoval = 0;
  char settingUpOrPlaying = 0;
  unsigned char sleepState = 255;  // 1: a computer sleep logged the player out of the lobby
  char ticking = 0;  // the session's tick is running
};

// The network layer's end when the player's profile goes (after the session was removed): the peer
// layer, and the port-mapping thread's final exit, removing its UPnP mappings above port 1024 when
// asked to.
void MpFinalExit(char removePortMappings);
