// LobbyOverlayFeed.h - what the lobby client tells the lobby overlay (MpSystem::feed): the
// notifications (flags, the status and headline texts, players joining and leaving), the last error,
// and the lobby as the overlay shows it beyond the players list (MpSystemLobbyView).
//
// Written on the network control thread, read and cleared on the main thread; both only under the
// client's interface lock (MpSystem::UiLock), so the main thread never waits on the network.
#pragma once

#include "MpSystemRecords.h"

#include <cstdint>
#include <string>

class MpSystem;

class LobbyOverlayFeed
{
public:
  explicit LobbyOverlayFeed(MpSystem& system) : m_sys(system) {}
  LobbyOverlayFeed(const LobbyOverlayFeed&) = delete;
  LobbyOverlayFeed& operator=(const LobbyOverlayFeed&) = delete;

  // ---- Network thread --------------------------------------------------------------------------
  // No error, the notifications as a new session's (its first refresh asked for).
  void Reset();
  void FlagSetupDone();
  void SetHeadline(const char* title, const char* text);
  void SetHeadlineTitle(const char* title);
  void SetStatusText(const char* text);
  void FlagPlayersListChanged();
  void FlagGamesListChanged();
  void FlagGameDetailsChanged();
  void FlagLobbyEvent(int value);
  void FlagListsReset();
  void FlagExit();
  void AddPlayerEvent(const char* name, const char* country, char platform, uint8_t joined);
  void SetLastError(const char* text);
  // The last login's or list request's error (this thread reads it without the lock).
  const char* GetLastError() const { return m_lastError; }
  // The network control thread's copy of the lobby for the main thread (see MpSystemLobbyView).
  void PublishLobbyView();

  // ---- Main thread (interface lock only) -------------------------------------------------------
  // A copy of the notifications; with clear, the flags, texts' changed flags and events are cleared.
  MpSystemNotifications UiGetNotifications(bool clear);
  std::string UiGetLastError();
  MpSystemLobbyView UiGetLobbyView();
  // The view when its version differs from *seen (which then becomes the current one); false and
  // nothing copied when the reader has it already. A reader starts with *seen 0 (never a version).
  bool UiGetLobbyViewIfChanged(uint64_t* seen, MpSystemLobbyView* out);

private:
  MpSystem& m_sys;
  MpSystemNotifications m_notify;
  MpSystemLobbyView m_lobbyView;
  uint64_t m_lobbyViewVersion = 1;  // one more each time the published view changes
  char m_lastError[256] = "";  // room for the Server address's problem (AccountWeb.h), which names an address
};
