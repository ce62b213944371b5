// EngBrowserModule.h - the seam between the engine and the web view's module (libzorvik_browser.so).
//
// WebKitGTK and what it pulls in (its JavaScript engine, its network library, ICU) cost a process
// about 14 MiB once mapped, and most games never show a page. So the web view is a module of its own,
// loaded by EngBrowser_PC.cpp the first time a page is opened and kept for the rest of the run. The
// module links nothing of the engine: the engine hands it the few services it needs in a table.
#pragma once

#include <string>

struct EngBrowserView;

// What the engine lends the module. Main thread only, as the browser itself.
struct EngBrowserModuleHost
{
  bool (*gtkStart)();                                  // EngGtkStart
  void (*gtkPump)();                                   // EngGtkPump
  void (*logError)(const char* fn, const char* text);  // DebugError(fn, "%s", text)
};

// The back end's four calls, as EngBrowser.h describes EngBrowserOpen_PC and its siblings.
struct EngBrowserModule
{
  EngBrowserView* (*open)(const char* url);
  bool (*show)(EngBrowserView* view, int x, int y, int width, int height);
  const char* (*read)(EngBrowserView* view, int what, std::string* utf8);
  void (*close)(EngBrowserView* view);
};

// The module's file name (beside the program) and its one exported function, which keeps host (it must
// outlive the module's use) and answers the module's calls.
#define ENG_BROWSER_MODULE_FILE "libzorvik_browser.so"
#define ENG_BROWSER_MODULE_ENTRY "EngBrowserModuleGet"
extern "C" typedef const EngBrowserModule* (*EngBrowserModuleGetFn)(const EngBrowserModuleHost* host);
