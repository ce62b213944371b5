// LobbyNews.cpp - the news and the custom message a login brought, as the network control takes them.
#include "LobbyNews.h"
#include "MpSystem.h"

#include "EngDebug.h"

#include <mutex>

// Keeps one login's news and custom message until the interface asks for them. SetFromLogin
// empties both and refills them, UiTakeNews hands the news over once by swapping it out, and
// UiGetCustomMessage copies the message and leaves it in place.
bool LobbyNews::UiTakeNews(std::string* news)
{
  std::lock_guard<std::mutex> hold(m_sys.m_uiLock);
  if (m_news.empty())
    return false;
  news->swap(m_news);
  m_news.clear();
  return true;
}

bool LobbyNews::UiGetCustomMessage(int* number, std::string texts[3])
{
  std::lock_guard<std::mutex> hold(m_sys.m_uiLock);
  if (m_customNumber == 0 || m_custom[0].empty())
    return false;
  *number = m_customNumber;
  for (int i = 0; i < 3; ++i)
    texts[i] = m_custom[i];
  return true;
}

void LobbyNews::ClearNewsAndCustomMessage()
{
  std::lock_guard<std::mutex> hold(m_sys.m_uiLock);
  // FreeTexts takes no lock itself; a std::mutex locked twice by one thread would hang.
  FreeTexts();
}

void LobbyNews::SetFromLogin(const KRsLoginAcceptedMsg& accepted)
{
  FreeTexts();
  if (accepted.newsOk)
    m_news = accepted.news;
  else
    DebugError(ENG_FN, "Problem in news.");
  // Otherwise the number stays 0 from FreeTexts, which UiGetCustomMessage reports as no message.
  if (accepted.customNumber > 0 && !accepted.custom1.empty())
  {
    m_customNumber = accepted.customNumber;
    m_custom[0] = accepted.custom1;
    m_custom[1] = accepted.custom2;
    m_custom[2] = accepted.custom3;
  }
}

void LobbyNews::FreeTexts()
{
  m_news.clear();
  m_customNumber = 0;
  for (std::string& text : m_custom)
    text.clear();
}
