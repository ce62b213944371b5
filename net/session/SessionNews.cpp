// SessionNews.cpp - the lobby server's news lines and custom message (SessionNews.h).
#include "SessionNews.h"
#include "SessionViews.h"
#include "SessionWorker.h"

#include "EngDebug.h"
#include "EngGoOnline.h"
#include "EngText.h"
#include "MpSystem.h"

#include <atomic>

namespace
{
constexpr unsigned kNewsLineMax = 511;

// Custom messages 3 and 5 are shown once in the program's run.
std::atomic<char> g_shownOnce3{0};
std::atomic<char> g_shownOnce5{0};
}  // namespace

SessionNews::SessionNews(NetworkControlHost* gameHost, NetworkPrompts* playerPrompts, SessionWorker& sessionWorker,
                         SessionViews& sessionViews)
    : game(gameHost), prompts(playerPrompts), worker(sessionWorker), views(sessionViews)
{
}

void SessionNews::ResetOncePerRunMessages()
{
  // Clearing both flags lets messages 3 and 5 pop up again, even within the same login if no
  // custom message has been shown in it.
  g_shownOnce3 = 0;
  g_shownOnce5 = 0;
}

void SessionNews::Take()
{
  MpSystem* client = worker.GetMpSystem();
  if (!client)
    return;
  std::string news;
  if (client->news.UiTakeNews(&news))
  {
    lines.clear();
    ticker = Ticker{};
    // The reader points into the local news string, so that string has to outlive the loop. Each
    // call takes one line of at most 511 characters plus the terminator.
    _EngMiscGetLineFromDataInfo reader{news.c_str(), 0};
    char line[kNewsLineMax + 1];
    while (EngMiscGetLineFromData(&reader, line, sizeof(line)))
      lines.emplace_back(line);
    if (lines.size() > 1)
      lines.emplace_back("");
    if (NetworkLobbyViews* lobbyViews = views.Get())
      lobbyViews->OverlayReleaseInfoLabel();
  }

  int number = 0;
  std::string texts[3];
  if (customMessageShown || !client->news.UiGetCustomMessage(&number, texts) || number == 0 || texts[0].empty())
    return;
  // Leaving here does not set customMessageShown, so a message that finds the screen busy is tried
  // again at the next Take.
  if (!(game->ScreensOn() && NetworkOnLobbyScreen(game) && prompts->InterfaceOn() && !prompts->PopupShown()))
    return;
  // exchange returns the former value: the first message 3 of the run gets 0 and goes on to the
  // popup, a later one gets 1 and only counts as shown for this login.
  if ((number == 3 && g_shownOnce3.exchange(1)) || (number == 5 && g_shownOnce5.exchange(1)))
  {
    customMessageShown = 1;
    return;
  }
  customMessageShown = 1;
  const char* title = texts[1].c_str();
  bool link = !texts[2].empty();
  if (link && number == 1)
  {
    DebugError(ENG_FN, "Notice and link not supported.");
    link = false;
  }
  prompts->CustomMessage(number, title, texts[0].c_str(), link,
                         [this](char answer) { return CustomMessageClosed(answer); });
  if (number == 1)
    client->news.ClearNewsAndCustomMessage();  // a notice closes by itself
}

std::string SessionNews::CustomMessageClosed(char answer)
{
  MpSystem* client = worker.GetMpSystem();
  if (!client || !client->IsLoggedIn())
    return {};
  std::string address;
  if (answer == 0)
  {
    int number = 0;
    std::string texts[3];
    // The message is read again when the popup closes, so the link is the one published then. It
    // has to be read before the clearing below.
    client->news.UiGetCustomMessage(&number, texts);
    // The link comes from the lobby server: only a web address is opened.
    if (!texts[2].empty() && VariousIsWebAddress(texts[2].c_str()))
      address = texts[2];
    else
      DebugError(ENG_FN, "No link.");
  }
  client->news.ClearNewsAndCustomMessage();
  return address;
}
