// LobbyLogin.h - the lobby client's way into the lobby and out of it (MpSystem::login): the server's
// address and its fallbacks, the computer's addresses and the STUN result, the lobby peer and the
// punch-through facilitator, the connection, INIT and LOGIN, logging out, being logged out and
// reconnecting. Network control thread.
#pragma once

#include "LobbyTicket.h"
#include "MpNetSeal.h"
#include "MpSystemRecords.h"

class MpSystem;

// The game's side of a sealed login, for every client of the lobby server (the game, the lobby bench):
// a fresh salt of the game's into *salt (the LOGIN carries it), and the connection's keys from the
// ticket's connection key (the web service gave it with the ticket) and both salts.
MpNetSealKeys LobbyLoginSealKeys(const LobbyTicketKey& connectionKey, const LobbySalt& serverSalt, LobbySalt* salt);
// The server's address sealed with them before the LOGIN leaves: the game takes the server's answers
// plain or sealed until the first sealed one opens, then seals too (the login's resends as well) and takes
// only sealed ones; the keys go a moment after the connection.
void LobbySealLogin(MpNetPeer* peer, const MpNetSystemAddress& server, const MpNetSealKeys& keys);

class LobbyLogin
{
public:
  explicit LobbyLogin(MpSystem& system) : m_sys(system) {}
  LobbyLogin(const LobbyLogin&) = delete;
  LobbyLogin& operator=(const LobbyLogin&) = delete;

  bool ControlLoginUser(bool sendDetails);
  uint16_t LoginAtKorrinServer();
  signed char ConnectToKRServer(const MpBaseAddress* address, const char* label);
  bool GetLocalIPAddress(bool lanOnly);
  void Disconnect(bool disconnect, bool destroy);
  void Logout();
  void LogoutWithOptions(bool destroyPeer, bool silent);
  bool LogoutAtKorrinServer(bool disconnect, bool destroy);
  bool LogoutAtKorrinServer();
  // The login is over after the server was lost: the lists emptied, the headline says the game is
  // reconnecting, and the owner hears of a logout (the loggedInOrOut callback, login status out); the
  // owner logs in again. ServerLost logs out at the server first when logOutFirst: the one way every
  // loss goes (the server's LOGOUT, its connection closed or lost, its silence).
  void Reconnect();
  void ServerLost(bool logOutFirst);
  // Whether the player hosted an open lobby game when the server was last lost.
  bool WasHostingWhenLost() const { return m_hostedWhenLost; }
  _MpSystemTickReturnValue ProcessLogoutMessage(bool logOutFirst, int code, const uint8_t* message, uint32_t length);

  // The state a new session starts with (the client's InitVars, ResetVars).
  void ClearResult();
  void ResetVars();
  // The punch-through client goes before the peer it works in.
  void DropNatPunchthrough();

  // The table id the last login was given (0: none yet).
  uint16_t GetLoginResult() const { return m_loginResult; }
  uint8_t IsVersionTooOld() const { return m_versionTooOld; }
  int GetLoginAttemptCounter() const { return m_loginAttempts; }
  // The address the last login used (after the fallbacks), and whether it differs from the one the
  // settings held (the caller saves the player's profile then).
  const char* GetServerAddress() const { return m_serverAddress; }
  bool TakeServerAddressChanged();
  MpNatPunchthroughClient* LobbyGetNatPunchthrough() const { return m_natPunchthrough; }
  MpSystemNPCDebugInterface* LobbyGetNatDebug() const { return m_natDebug; }

private:
  bool WaitForMessage(int wanted, const char* label, double deadline, LobbyBytes* out);

  MpSystem& m_sys;
  double m_connectionStateLogTime = 0;
  LobbyBytes m_loginMessage;
  int m_loginAttempts = 0;
  MpNatPunchthroughClient* m_natPunchthrough = nullptr;
  MpSystemNPCDebugInterface* m_natDebug = nullptr;
  uint16_t m_loginResult = 0;
  char m_serverAddress[16] = "";          // the address this login uses
  uint8_t m_serverAddressChanged = 0;
  char m_scriptAnswer[1024] = "";
  uint8_t m_versionTooOld = 0;
  bool m_hostedWhenLost = false;
};
