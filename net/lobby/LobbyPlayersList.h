// LobbyPlayersList.h - the players online as the lobby client knows them (MpSystem::players): the
// list the server sends after the login, the players who join and leave, their details (asked for
// each, and those that came before the list), and the player's own details sent to the server.
//
// Network control thread; the list's entries are changed only under the client's interface lock, so
// the main thread may copy them (UiGetPlayers) while this thread reads them without the lock.
#pragma once

#include "MpSystemRecords.h"

#include <string>
#include <vector>

class MpSystem;

class LobbyPlayersList
{
public:
  explicit LobbyPlayersList(MpSystem& system) : m_sys(system) {}
  LobbyPlayersList(const LobbyPlayersList&) = delete;
  LobbyPlayersList& operator=(const LobbyPlayersList&) = delete;

  // Asks for the list (and the games list) when due, and for the details of each player without them.
  void PlayerListTick();
  // Sends LIST and waits for the answer (the tick reads the messages meanwhile).
  bool GetListOfPlayersOnline();
  // LIST_RESPONSE, GET_PLAYER_DETAILS, PLAYER_DETAILS, PLAYER_JOINED and PLAYER_LEFT.
  _MpSystemTickReturnValue PlayerListProcessIncomingMessage(int code, const uint8_t* message, uint32_t length);
  bool SendPlayersDetails();
  bool SendPlayersDetailsMessageToServer(uint16_t tableId, uint16_t userId, const uint8_t* payload, uint16_t size);
  void RequestListsRefresh(double seconds);
  // The list is asked for again at the next tick (with forgetRequest, also when one was sent).
  void RequestListAgain(bool forgetRequest);
  // The list is empty (its entries as they were) and asked for again at the next tick.
  void ReloadList();

  int GetNumPlayersInList() const { return m_numPlayers; }
  void PlayerListReset();
  _MpSystemPlayerList* GetPlayerFromIDs(uint16_t tableId, uint16_t userId, int which, bool report);
  int GetPlayerNumberFromIDs(uint16_t tableId, uint16_t userId, int which, bool report);
  // The entry of a listed player's lobby peer, or -1.
  int GetPlayerNumberFromGuid(const MpNetGuid& guid) const;
  const _MpSystemPlayerList* GetPlayer(int index) const;
  std::string GetPlayerName(int index, int which);
  bool IsPlayerOurself(uint16_t tableId, uint16_t userId);
  void PlayerListPlayerUserExtraInfoSet(_MpSystemPlayerList* entry);

  // Main thread: a copy of the list (interface lock only).
  std::vector<_MpSystemPlayerList> UiGetPlayers();

private:
  bool StorePlayerRecord(_MpSystemPlayerList* entry, const KRsPlayerRecord& record);
  void KeepDetailsBeforeList(const KRsPlayerDetailsMsg& details);
  void ApplyDetailsKeptBeforeList();
  // A new entry at the end for that record; the caller holds the interface lock and saw there is room.
  _MpSystemPlayerList& AppendPlayer(const KRsPlayerRecord& record);
  // A player's status and lobby presence as the details give them (interface lock taken here).
  void SetDetails(int index, const KRsPlayerDetailsMsg& details);
  // The entry with that table number, or -1.
  int IndexOfTable(uint16_t tableId) const;
  // A player joined or left while the list was not in a state to take it (message, state for the log):
  // the list is emptied and is to be fetched again.
  _MpSystemTickReturnValue DropListToReload(const char* message, int state);
  // A player came or went: told in the overlay with its sound when the player asked for it.
  void Announce(const char* name, const char* country, char platform, bool joined);

  MpSystem& m_sys;
  uint8_t m_playersListRequested = 0;
  double m_playersListRequestTime = 0;
  double m_nextDetailsScanTime = 0;
  // Players' details that came before the players list was in, or while it was awaited (the server's
  // echoes of our own among them): applied to the list as it comes, the latest per player.
  std::vector<KRsPlayerDetailsMsg> m_detailsBeforeList;
  _MpSystemPlayerList m_players[MPS_MAX_PLAYERS];
  int m_numPlayers = 0;
};
