// MpPreGameAvatars.h - the exchange of the players' pictures through the host (MpPreGameAvatars.cpp
// says how it runs). This game's sessions switch it off (SetAvatarsOn (0)).
//
// Main thread only, like its owner (MpPreGameControl.h).
#pragma once

#include "MpPreGameProtocol.h"

#include <string>
#include <vector>

class MpPreGameControl;

class MpPgAvatars
{
public:
  explicit MpPgAvatars(MpPreGameControl& owner) : m_pg(owner) {}

  // On (the default after a reset): pictures are exchanged before the start; off: never.
  void SetAvatarsOn(char on) { m_avatarsOn = on; }
  bool IsOn() const { return m_avatarsOn != 0; }
  // The local player's picture (its file's bytes), its extension and blend type; none: no avatar.
  void SetLocalAvatar(const std::vector<uint8_t>& picture, const char* extension, int8_t blendType);
  // Where received pictures are kept between sessions; empty: in memory only. A file is named by a
  // digest of the owner's name (or by the profile and player number), never by text from the network.
  void SetAvatarCacheFolder(const std::string& folder) { m_avatarFolder = folder; }
  // A player's complete picture, or none.
  const std::vector<uint8_t>* GetAvatar(int player) const;
  std::string GetAvatarFile(int player) const;
  bool AreAvatarsDone() const { return m_avatarsAllDone != 0; }

  // ---- For the owner ----------------------------------------------------------------------------
  void AvatarsReset();
  // The host has every picture (what a client was told); every client confirmed it has them all.
  bool ServerHasAll() const { return m_serverHasAll != 0; }
  bool ClientsConfirmed() const { return m_clientsConfirmed != 0; }
  // The avatar version the local player's details announce: 2 with a picture, 0 without.
  uint8_t LocalAvatarVersion() const;
  // One step of the exchange: true while it is not done (the start waits).
  bool AvatarsTick();
  bool AvatarsHandleServer(int sender, uint8_t code, const uint8_t* d, uint32_t length);
  bool AvatarsHandleClient(int sender, uint8_t code, const uint8_t* d, uint32_t length);

private:
  struct Avatar
  {
    uint8_t state = 0;           // 0 nothing asked, 1 to ask, 2 asked, 10 done
    int8_t detailsState = 0;     // 0 unknown, 1 known (or own loaded), -1 none
    std::string file;            // the cache file of a complete picture
    char complete = 0;
    char extension[5] = "";
    int8_t blend = 0;
    std::vector<uint8_t> data;
    uint32_t size = 0;
    int parts = 0, nextPart = 0;
    uint8_t md5[16] = {};
    char haveMd5 = 0;
    double awaitUntil = 0;
  };
  bool AvatarsSendToPlayer(const uint8_t* request, uint32_t length);
  bool AvatarsIncomingDetails(const uint8_t* d, uint32_t length);
  bool AvatarsIncomingPart(const uint8_t* d, uint32_t length);
  std::string AvatarCacheName(int player, const char* extension) const;
  void AvatarsAsk(int player, double now);

  MpPreGameControl& m_pg;
  char m_avatarsOn = 1;
  Avatar m_avatars[MP_PG_MAX_PLAYERS];
  std::string m_avatarFolder;
  int m_serverAvatarVersion = 0;
  char m_serverHasAll = 0, m_avatarsAllDone = 0, m_clientsConfirmed = 0;
  char m_confirmed[MP_PG_MAX_PLAYERS] = {};
  double m_nextAvatarAsk = 0, m_nextConfirmAsk = 0;
};
