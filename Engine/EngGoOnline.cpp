// EngGoOnline.cpp - the browser hand-off.
#include "EngGoOnline.h"

#include "EngCharset.h"
#include "EngDebug.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "EngMemory.h"
#include "EngMiscSystem.h"
#include "EngProgram.h"
#include "EngSettings.h"
#include "EngWindow.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{
// Takes a web address through up to three stages: a length check, an optional question, then
// opening it at once or after the program has shut down. The address waits in g_address, because
// neither the answer callback nor the after-exit callback carries one, and a new request replaces
// the one held there. Both callbacks end in VariousGoOnlineNow, which turns away whatever
// VariousIsWebAddress does not accept, so a wrong scheme is noticed only at the moment of opening.
constexpr size_t kAddressSize = 512;
constexpr size_t kMaxAddressLength = 506;

EngGoOnlineToolkit g_toolkit;
char g_address[kAddressSize];
// The root and the exit choice of the question on screen, kept for AnswerReceived.
MWin* g_askRoot;
char g_askExit;

void OpenAfterExit() { VariousGoOnlineNow(g_address); }

void OpenNow(MWin* root)
{
  if (root && g_toolkit.flashMessage)
    g_toolkit.flashMessage(root, "Opening browser...");
  VariousGoOnlineNow(g_address);
}

// Ends the program normally (the main loop finishes its frame) and opens the address after shut-down.
void ExitThenOpen()
{
  EngProgram* program = EngMainGetProgram();
  if (!program)
  {
    // Without a program object there is no shut-down to wait for, so the page opens right away.
    VariousGoOnlineNow(g_address);
    return;
  }
  // Registered before closing is requested, so the callback is in place when the shut-down starts.
  program->SetAfterExitCallback(OpenAfterExit);
  EngMiscCloseProgram();
}

void AnswerReceived(int result)
{
  if (result != 1)
    return;
  if (g_askExit)
  {
    ExitThenOpen();
    return;
  }
  // The window mode is read when the answer arrives, not when the question was put.
  EngWindow* window = EngMainGetMainWindow();
  if (!EngScreenWindowed && window)
    window->ToggleFullscreenMode(1);
  OpenNow(g_askRoot);
}
}  // namespace

void VariousSetToolkit(const EngGoOnlineToolkit* toolkit) { g_toolkit = toolkit ? *toolkit : EngGoOnlineToolkit{}; }

bool VariousIsWebAddress(const char* address)
{
  if (!address)
    return false;
  size_t scheme = strncasecmp(address, "https://", 8) == 0 ? 8 : strncasecmp(address, "http://", 7) == 0 ? 7 : 0;
  if (!scheme || !address[scheme])
    return false;
  // The cast keeps bytes above 127, such as 0xE9, from comparing as negative and being taken for
  // blanks.
  for (const char* p = address; *p; ++p)
    if ((unsigned char)*p <= ' ' || *p == 127)
      return false;
  return true;
}

void VariousGoOnline(MWin* root, const char* question, const char* address, char askFullScreen, char askWindowed,
                     char exitFullScreen, char exitWindowed)
{
  if (!address || !address[0])
  {
    DebugError(ENG_FN, "No url");
    return;
  }
  if (strlen(address) > kMaxAddressLength)
  {
    DebugError(ENG_FN, "Path too long");
    return;
  }
  // VariousGoToWebsitePage passes g_address itself, and a buffer must not be copied onto itself.
  if (address != g_address)
    EngSafeStrcpy(g_address, address, kAddressSize);
  const bool windowed = EngScreenWindowed != 0;
  const bool ask = windowed ? askWindowed : askFullScreen;
  const bool exit = windowed ? exitWindowed : exitFullScreen;
  // With nobody to ask, the request goes ahead as if OK had been pressed, but full screen is not
  // left.
  if (!ask || !root || !g_toolkit.askOkCancel)
  {
    if (exit)
      ExitThenOpen();
    else
      OpenNow(root);
    return;
  }
  const char* token = exit ? "Misc_ExitProgramAndGoOnline" : "Misc_GoOnline";
  const char* text = question;
  if (!text)
    text = EngLangTokenExists(token) ? EngLanguagesGetString(token)
                                     : (exit ? "Exit Program and Go Online ?" : "Go Online ?");
  g_askRoot = root;
  g_askExit = exit ? 1 : 0;
  g_toolkit.askOkCancel(root, text, AnswerReceived);
}

void VariousGoToWebsitePage(MWin* root, const char* question, const char* pagePath, char askFullScreen,
                            char askWindowed, char exitFullScreen, char exitWindowed)
{
  std::string site = EngSettingsGetString(ENG_SETTING_WEB_SITE, ENG_SETTING_WEB_SITE_DEFAULT);
  // Exactly one slash joins site and page: "help" and "/help" both end up as "/help".
  while (!site.empty() && site.back() == '/')
    site.pop_back();
  if (pagePath && pagePath[0])
  {
    site += '/';
    site += pagePath[0] == '/' ? pagePath + 1 : pagePath;
  }
  if (site.size() >= kAddressSize)
  {
    DebugError(ENG_FN, "Path too long");
    return;
  }
  EngSafeStrcpy(g_address, site.c_str(), kAddressSize);
  VariousGoOnline(root, question, g_address, askFullScreen, askWindowed, exitFullScreen, exitWindowed);
}

void VariousGoOnlineNow(const char* address)
{
  if (!address || !address[0])
  {
    DebugError(ENG_FN, "No url");
    return;
  }
  // Addresses may come from the web service (the version download): only web pages are handed on.
  if (!VariousIsWebAddress(address))
  {
    DebugError(ENG_FN, "Not a web address <%s>", address);
    return;
  }
  // The opener has handed the page to the browser when it returns, so no wait is needed before the
  // program ends (the exit-then-open case).
  EngMiscOpenWithDesktop_PC(EngCharsetCp1252ToUtf8(address).c_str());
}
