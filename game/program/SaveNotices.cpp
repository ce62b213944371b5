// SaveNotices.cpp - telling the player about files the game could not save (see SaveNotices.h).
#include "SaveNotices.h"

#include "EngDebug.h"
#include "EngFile.h"
#include "EngLanguages.h"
#include "MWin.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>

namespace
{
// Saves happen on worker threads too (texture caches): the queue is shared.
std::mutex g_mutex;
std::set<std::string> g_told;
std::deque<std::string> g_waiting;

const char* Text(const char* token, const char* english) { return EngLanguagesGetStringOrDefault(token, 0, english); }

void Reported(const char* path) { SaveNoticesReport(path); }
}  // namespace

void SaveNoticesInstall() { EngFileSetSaveFailedHandler(Reported); }

void SaveNoticesReport(const char* path)
{
  if (!path || !path[0])
    return;
  // The file's name alone: the folder is the same for all, and the popup is narrow.
  const char* slash = strrchr(path, '/');
  char text[600];
  snprintf(text, sizeof text,
           Text("Common_CouldNotSave", "Could not save %s. The disk may be full, or the file or its folder "
                                       "cannot be written. The file that was there is kept."),
           slash ? slash + 1 : path);
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_told.insert(EngFileNativePath(path)).second)
    return;
  g_waiting.push_back(text);
}

std::string SaveNoticesTake()
{
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_waiting.empty())
    return std::string();
  std::string text = g_waiting.front();
  g_waiting.pop_front();
  return text;
}

void SaveNoticesShow(MWin* mwin, bool unattended)
{
  std::string text;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_waiting.empty())
      return;
    text = g_waiting.front();
  }
  if (unattended)
    DebugInfo("Not shown (no one to answer): %s", text.c_str());
  else if (!mwin || !mwin->PopupError(text.c_str()))
    return;  // another popup is on: shown later
  SaveNoticesTake();
}

void SaveNoticesReset()
{
  std::lock_guard<std::mutex> lock(g_mutex);
  g_told.clear();
  g_waiting.clear();
}
