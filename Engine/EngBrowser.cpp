// EngBrowser.cpp - the browser window's life cycle, placement and read-back; the window itself is the
// back end's (EngBrowser_WebKit.cpp).
#include "EngBrowser.h"

#include "EngDebug.h"
#include "EngMain.h"
#include "EngMiscSystem.h"
#include "EngWindow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
// What an empty value reads as: shared, never freed (the allocated flag stays 0).
char g_emptyText[1] = "";

EngWindow* MainWindow()
{
  EngWindow* window = EngMainGetMainWindow();
  return window && window->PlatformWindowExists() ? window : nullptr;
}

void UsableDesktop(int* left, int* top, int* width, int* height)
{
  EngMiscGetDesktopDimensions(left, top, width, height, 1, 1);
}
}  // namespace

EngBrowser::EngBrowser() = default;

EngBrowser::~EngBrowser() { Close(); }

char EngBrowser::Start(char show, int w, int h, const char* url, char spare, const char* spare2, char* postFieldsData)
{
  if (on)
  {
    DebugWarningFn(ENG_FN, "Warning: Already on");
    Close();
  }
  if (!url || !url[0])
  {
    DebugError(ENG_FN, "No URL");
    return 0;
  }
  if (postFieldsData)
  {
    DebugError(ENG_FN, "post_fields_data not implemented.");
    return 0;
  }
  width = w;
  height = h;
  if (width < 0 || height < 0)
    UsableDesktop(nullptr, nullptr, &width, &height);

  view = EngBrowserOpen_PC(url);
  if (!view)
  {
    DebugError(ENG_FN, "Could not navigate to page.");
    return 0;
  }
  on = 1;
  shown = 0;
  timeShown = 0;
  leftFullScreen = 0;
  if (show && !ShowWindow())
  {
    Close();  // a failed start leaves nothing open
    return 0;
  }
  return 1;
}

char EngBrowser::ShowWindow()
{
  if (!on)
  {
    DebugError(ENG_FN, "Browser not on");
    return 0;
  }
  if (shown)
  {
    DebugError(ENG_FN, "Already shown");
    return 0;
  }
  EngWindow* window = MainWindow();
  if (!window)
  {
    DebugError(ENG_FN, "No window");
    return 0;
  }
  if (!EngScreenWindowed)
  {
    // A full-screen game would cover the browser.
    window->ToggleFullscreenMode(1);
    leftFullScreen = 1;
    if (!MainWindow())
    {
      DebugError(ENG_FN, "No window (2)");
      return 0;
    }
  }
  int left = 0, top = 0, areaW = 0, areaH = 0;
  UsableDesktop(&left, &top, &areaW, &areaH);
  int x = left + std::max(0, areaW / 2 - width / 2);
  int y = top + std::max(0, areaH / 2 - height / 2);
  if (!EngBrowserShow_PC(view, x, y, width, height))
  {
    DebugError(ENG_FN, "Warning: Could not get browser HWND.");
    Close();
    return 0;
  }
  shown = 1;
  timeShown = EngMainTime;
  return 1;
}

char* EngBrowser::ReadBack(const char* fn, char* allocated, int what)
{
  if (!on)
  {
    DebugError(fn, "Browser not on");
    return nullptr;
  }
  if (!view)
  {
    DebugError(fn, "No browser");
    return nullptr;
  }
  if (!allocated)
  {
    DebugError(fn, "No free variable set");
    return nullptr;
  }
  *allocated = 0;
  std::string text;
  if (const char* failure = EngBrowserRead_PC(view, what, &text))
  {
    DebugError(fn, "%s", failure);
    return nullptr;
  }
  if (text.empty())
    return g_emptyText;
  // The caller frees with the C library: the copy is made by it, not by EngMalloc.
  char* copy = static_cast<char*>(malloc(text.size() + 1));
  if (!copy)
  {
    DebugErrorCode(fn, OMEM);
    return nullptr;
  }
  memcpy(copy, text.c_str(), text.size() + 1);
  *allocated = 1;
  return copy;
}

char* EngBrowser::GetURL(char* allocated) { return ReadBack(ENG_FN, allocated, ENG_BROWSER_URL); }
char* EngBrowser::GetTitle(char* allocated) { return ReadBack(ENG_FN, allocated, ENG_BROWSER_TITLE); }
char* EngBrowser::GetHtml(char* allocated) { return ReadBack(ENG_FN, allocated, ENG_BROWSER_HTML); }

void EngBrowser::Close()
{
  if (view)
  {
    EngBrowserClose_PC(view);
    view = nullptr;
  }
  // A show that failed after leaving full screen still returns the game to it.
  if (shown || leftFullScreen)
  {
    if (EngWindow* window = MainWindow())
    {
      window->ShowWindow(1);
      if (leftFullScreen)
      {
        window->ToggleFullscreenMode(0);
        leftFullScreen = 0;
      }
    }
  }
  on = 0;
  shown = 0;
  timeShown = 0;
  leftFullScreen = 0;
}
