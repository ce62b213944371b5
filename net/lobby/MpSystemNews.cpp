// MpSystemNews.cpp - the news and the custom message a login brought, as the network control takes them.
#include "MpSystem.h"

bool MpSystem::UiTakeNews(std::string* news)
{
  std::lock_guard<std::mutex> hold(m_uiLock);
  if (m_news.empty())
    return false;
  news->swap(m_news);
  m_news.clear();
  return true;
}

bool MpSystem::UiGetCustomMessage(int* number, std::string texts[3])
{
  std::lock_guard<std::mutex> hold(m_uiLock);
  if (m_customNumber == 0 || m_custom[0].empty())
    return false;
  *number = m_customNumber;
  for (int i = 0; i < 3; ++i)
    texts[i] = m_custom[i];
  return true;
}

void MpSystem::ClearNewsAndCustomMessage()
{
  std::lock_guard<std::mutex> hold(m_uiLock);
  m_news.clear();
  m_customNumber = 0;
  for (std::string& text : m_custom)
    text.clear();
}
