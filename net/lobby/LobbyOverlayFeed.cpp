// LobbyOverlayFeed.cpp - what the lobby client tells the overlay: the notifications (flags, texts,
// players' comings and goings), the last error, and the lobby view the network control thread
// publishes after each tick. Written on that thread, read and cleared on the main thread, always under
// the client's interface lock.
#include "LobbyOverlayFeed.h"
#include "MpSystem.h"
#include "MpSystemText.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

// Gathers changes as flags, texts and a short queue of player events, so the overlay can poll for
// them instead of being called. The setters fill one notifications record, which
// UiGetNotifications copies out and, if asked, clears. The lobby view goes separately:
// PublishLobbyView builds a fresh one, stores it only if it differs and raises a version, and
// readers compare that version with the last they saw. Several setters do nothing while there is
// no user info.
void LobbyOverlayFeed::Reset()
{
  std::lock_guard<std::mutex> lock(m_sys.m_uiLock);
  m_lastError[0] = 0;
  m_notify = MpSystemNotifications();
  m_notify.initialRefresh = 1;
}

void LobbyOverlayFeed::FlagSetupDone()
{
  std::lock_guard<std::mutex> lock(m_sys.m_uiLock);
  m_notify.setupDone = 1;
}

void LobbyOverlayFeed::SetLastError(const char* text)
{
  std::lock_guard<std::mutex> lock(m_sys.m_uiLock);
  MpSystemCopyText(m_lastError, text);
}

void LobbyOverlayFeed::SetHeadline(const char* title, const char* text)
{
  // One lock covers both texts and the flags, so a reader can't get a new title with the old text.
  std::lock_guard<std::mutex> lock(m_sys.m_uiLock);
  MpSystemCopyText(m_notify.headlineTitle, title);
  MpSystemCopyText(m_notify.headlineText, text);
  m_notify.headlineChanged = 1;
  m_notify.changed = 1;
}

void LobbyOverlayFeed::SetHeadlineTitle(const char* title) { SetHeadline(title, ""); }

void LobbyOverlayFeed::SetStatusText(const char* text)
{
  if (!m_sys.m_userInfo)
    return;
  std::lock_guard<std::mutex> lock(m_sys.m_uiLock);
  MpSystemCopyText(m_notify.statusText, text);
  m_notify.statusTextChanged = 1;
  m_notify.changed = 1;
}

void LobbyOverlayFeed::FlagPlayersListChanged()
{
  if (!m_sys.m_userInfo)
    return;
  std::lock_guard<std::mutex> lock(m_sys.m_uiLock);
  m_notify.playersList = 1;
  m_notify.changed = 1;
}

void LobbyOverlayFeed::FlagGamesListChanged()
{
  if (!m_sys.m_userInfo)
    return;
  std::lock_guard<std::mutex> lock(m_sys.m_uiLock);
  m_notify.gamesList = 1;
  m_notify.changed = 1;
}

void LobbyOverlayFeed::FlagGameDetailsChanged()
{
  if (!m_sys.m_userInfo)
    return;
  {
    // The block ends the lock before the details go out to the clients, so the main thread doesn't
    // wait for the sending.
    std::lock_guard<std::mutex> lock(m_sys.m_uiLock);
    m_notify.gameDetails = 1;
    m_notify.changed = 1;
  }
  if (m_sys.LobbyIsHosting())
    m_sys.LobbySendGameDetailsToAllClients();
}

void LobbyOverlayFeed::FlagLobbyEvent(int value)
{
  if (!m_sys.m_userInfo)
    return;
  std::lock_guard<std::mutex> lock(m_sys.m_uiLock);
  m_notify.lobbyEvent = 1;
  m_notify.lobbyEventValue = value;
  m_notify.changed = 1;
}

void LobbyOverlayFeed::FlagListsReset()
{
  std::lock_guard<std::mutex> lock(m_sys.m_uiLock);
  m_notify.listsReset = 1;
  m_notify.changed = 1;
}

void LobbyOverlayFeed::FlagExit()
{
  std::lock_guard<std::mutex> lock(m_sys.m_uiLock);
  m_notify.exit = 1;
  m_notify.changed = 1;
}

void LobbyOverlayFeed::AddPlayerEvent(const char* name, const char* country, char platform, uint8_t joined)
{
  if (!m_sys.m_userInfo)
    return;
  std::lock_guard<std::mutex> lock(m_sys.m_uiLock);
  MpSystemNotifications& n = m_notify;
  // A full queue drops its oldest event: the rest move down one place and the new one takes the
  // last, so the order stays oldest first.
  if (n.numPlayerEvents >= MPS_MAX_PLAYER_EVENTS)
  {
    for (int i = 1; i < MPS_MAX_PLAYER_EVENTS; i++)
      n.playerEvents[i - 1] = n.playerEvents[i];
    n.numPlayerEvents = MPS_MAX_PLAYER_EVENTS - 1;
  }
  _MpSystemPlayerEvent& e = n.playerEvents[n.numPlayerEvents++];
  // The slot may still hold an earlier event, so it is emptied before it is filled.
  e = _MpSystemPlayerEvent();
  // A name that doesn't fit is cut to its first 16 characters and three dots, so the overlay shows
  // that it was shortened.
  if (name && std::strlen(name) >= sizeof(e.name))
    std::snprintf(e.name, sizeof(e.name), "%.16s...", name);
  else
    MpSystemCopyText(e.name, name);
  std::snprintf(e.countryCode, sizeof(e.countryCode), "%.2s", country ? country : "");
  e.platform = platform;
  e.joined = joined;
  n.changed = 1;
}

MpSystemNotifications LobbyOverlayFeed::UiGetNotifications(bool clear)
{
  std::lock_guard<std::mutex> lock(m_sys.m_uiLock);
  MpSystemNotifications copy = m_notify;
  if (clear)
  {
    // The texts carry over because they are the current state, while the flags and player events
    // go back to their defaults. The caller's copy was made before this and still has them.
    MpSystemNotifications cleared;
    MpSystemCopyText(cleared.statusText, m_notify.statusText);
    MpSystemCopyText(cleared.headlineTitle, m_notify.headlineTitle);
    MpSystemCopyText(cleared.headlineText, m_notify.headlineText);
    m_notify = cleared;
  }
  return copy;
}

MpSystemLobbyView LobbyOverlayFeed::UiGetLobbyView()
{
  std::lock_guard<std::mutex> lock(m_sys.m_uiLock);
  return m_lobbyView;
}

void LobbyOverlayFeed::PublishLobbyView()
{
  // Made outside the lock: the lock is held only for the swap.
  MpSystemLobbyView view;
  view.sessionOk = m_sys.IsServerSessionOk();
  if (const _MpSystemUserInfo* info = m_sys.m_userInfo)
  {
    view.haveUserInfo = true;
    view.userId = info->userId;
    view.gameType = info->gameType;
    view.minPlayers = info->minPlayers;
    view.maxPlayers = info->maxPlayers;
  }
  view.tableId = m_sys.m_tableId;
  // Without a games object the view keeps its default lists and flags.
  if (const MpLobbyGames* games = m_sys.m_lobby.games.get())
  {
    view.games = games->GamesList();
    view.current = games->CurrentGame();
    view.created = games->Created();
    view.joined = games->Joined();
    view.starting = games->Starting();
    view.request = games->ConnectionRequest();
  }
  std::lock_guard<std::mutex> lock(m_sys.m_uiLock);
  // An unchanged view keeps its version, so readers don't copy it again after every publish.
  if (view == m_lobbyView)
    return;
  // The old view lands in the local one, which was declared before the lock and so is destroyed
  // after the lock is released.
  std::swap(m_lobbyView, view);
  ++m_lobbyViewVersion;
}

bool LobbyOverlayFeed::UiGetLobbyViewIfChanged(uint64_t* seen, MpSystemLobbyView* out)
{
  if (!seen || !out)
    return false;
  std::lock_guard<std::mutex> lock(m_sys.m_uiLock);
  // A reader starting at 0 meets version 1 and gets a view at once; asking again gives false until
  // a publish makes it 2. Changes between two calls are not queued: only the latest view is
  // copied.
  if (*seen == m_lobbyViewVersion)
    return false;
  *seen = m_lobbyViewVersion;
  *out = m_lobbyView;
  return true;
}

std::string LobbyOverlayFeed::UiGetLastError()
{
  std::lock_guard<std::mutex> lock(m_sys.m_uiLock);
  // The returned string is built from the buffer before the lock is released.
  return m_lastError;
}
