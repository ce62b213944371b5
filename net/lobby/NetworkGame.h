// NetworkGame.h - the network session (Mp) and the game link (NetworkGame): the one object through
// which the game reaches network play. The game creates one NetworkGame and fills its seam
// (NetworkGameHost); NetworkGame::Setup makes a session when the player picks a kind of network play,
// NetworkGame::Tick ticks it and removes it when asked to (RemoveOnNextTick: in the third tick).
//
// The session owns the lobby controller (NetworkControl); until that controller exists in this program
// a session is built without one, and the game link discards it as a failed set-up.
#pragma once

#include "MpOptions.h"

#include <memory>
#include <string>

class Account;
class NetworkControl;

// What the game link needs of the game.
class NetworkGameHost
{
public:
  virtual ~NetworkGameHost() = default;
  virtual Account* GetAccount() = 0;
  // The loaded player's profile; null without one.
  virtual UserClass* GetUser() = 0;
  // Called with 1 before the session is removed or replaced, with 0 after a new one is ready.
  virtual void SessionChanged(char removing) = 0;
};

// One network session of the local player.
class Mp
{
public:
  // For game types 2 and 3 the identity comes from the account, which must be set up ("Internal
  // error." otherwise, and no network control is made).
  Mp(NetworkGameHost* host, int gameType, const char* programName, float version, const char* roomName,
     int userId, const char* userName, const char* country, _MpSystemPlayerQuittingGameVars* quittingGame);
  ~Mp();
  Mp(const Mp&) = delete;
  Mp& operator=(const Mp&) = delete;

  NetworkControl* GetNetworkControl(char noAssert);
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
  NetworkControl* networkControl = nullptr;
};

class NetworkGame
{
public:
  NetworkGame(NetworkGameHost* host, char reserved, const char* programName, float version, short minPlayers,
              short maxPlayers, char log);
  ~NetworkGame();
  NetworkGame(const NetworkGame&) = delete;
  NetworkGame& operator=(const NetworkGame&) = delete;

  // Game type 2 competitive, 3 casual, 10 private (room name). False with its reason in the log.
  bool Setup(int gameType, const char* roomName, char goToLobby);
  // True when the network layer consumed the game's tick.
  char Tick();
  void RemoveNow();
  // The session goes in the third following tick.
  void RemoveOnNextTick();
  void DeleteMp();
  Mp* GetMp(char noAssert);
  int GetPendingRemoval() const { return pendingRemoval; }
  short GetMinPlayers() const { return minPlayers; }

private:
  NetworkGameHost* host;
  std::unique_ptr<Mp> session;
  char reserved;
  std::string programName;
  float version;
  short minPlayers, maxPlayers;
  char log;
  signed char pendingRemoval = 0;
};
