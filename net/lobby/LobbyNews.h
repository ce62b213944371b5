// LobbyNews.h - the news and the custom message the last login brought, part of the lobby client
// (MpSystem::news). The login writes them on the network control thread before the login's state
// changes; the network control reads them on the main thread once it saw that change, and takes and
// clears them under the client's interface lock.
#pragma once

#include "LobbyProtocol.h"

#include <string>

class MpSystem;

class LobbyNews
{
public:
  explicit LobbyNews(MpSystem& system) : m_sys(system) {}
  LobbyNews(const LobbyNews&) = delete;
  LobbyNews& operator=(const LobbyNews&) = delete;

  // ---- Main thread (interface lock) ------------------------------------------------------------
  // The news text, handed over once (false when there is none).
  bool UiTakeNews(std::string* news);
  // The custom message's number and its three texts (text, title, link); false without one.
  bool UiGetCustomMessage(int* number, std::string texts[3]);
  void ClearNewsAndCustomMessage();

  // ---- Network thread --------------------------------------------------------------------------
  // What a LOGIN_ACCEPTED brought: the news (when the server's text was good) and the custom message.
  void SetFromLogin(const KRsLoginAcceptedMsg& accepted);
  void FreeTexts();
  // The news and the custom message of the last login (custom number 0: none).
  const std::string& GetNews() const { return m_news; }
  int GetCustomMessageNumber() const { return m_customNumber; }
  const std::string& GetCustomText(int index) const { return m_custom[index >= 0 && index < 3 ? index : 0]; }

private:
  MpSystem& m_sys;
  std::string m_news;
  int m_customNumber = 0;
  std::string m_custom[3];
};
