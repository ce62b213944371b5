// LobbySamples.h - sample lobby messages shared by the lobby's tests.
#pragma once

#include "LobbyProtocol.h"

#include <string>

// A casual player's LOGIN_V6 as the game sends it (every account player has user id 30090).
inline KRsLoginMsg SampleLogin(const std::string& name = "Dr. Pong", const std::string& room = "Main")
{
  KRsLoginMsg m;
  m.gameType = LOBBY_GAME_CASUAL;
  m.loginProgram = "ZorvikR3";
  m.netProgram = "ZorvikNet";
  m.platform = 'W';
  m.version = LobbyLoginVersion(3.0);
  m.userId = 30090;
  m.userName = name;
  m.room = room;
  m.country = "GB";
  m.playerPort = 43710;
  m.externalIp = "203.0.113.7";
  m.localPublicIp = "198.51.100.2";
  m.lanIp = "192.168.1.20";
  m.stunIp = "";
  m.extraInfo = "C";
  m.accountVerified = 1;
  m.guid = "1234567890123";
  m.internalIp = "192.168.1.20";
  m.internalPort = 43710;
  m.loadCount = 10000;
  return m;
}
