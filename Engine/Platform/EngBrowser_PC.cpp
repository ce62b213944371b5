// EngBrowser_PC.cpp - the browser's back-end calls, answered by the web view's module (see
// EngBrowserModule.h), which is loaded the first time a page is opened: from the installed module
// folder of an installed game, else from beside the program (EngDataFolder_PC.h).
#include "EngBrowser.h"

#include "EngBrowserModule.h"
#include "EngDataFolder_PC.h"
#include "EngDebug.h"
#include "EngGtk.h"

#include <dlfcn.h>

#include <string>

namespace
{
void LogError(const char* fn, const char* text) { DebugError(fn, "%s", text); }

const EngBrowserModuleHost kHost = {EngGtkStart, EngGtkPump, LogError};

// The loaded module's calls; null until a page is first opened, and after a failed load (which a later
// opening tries again).
const EngBrowserModule* Module()
{
  static const EngBrowserModule* module = nullptr;
  if (module)
    return module;
  const std::string folder = EngProgramFolder_PC();
  if (folder.empty())
  {
    DebugError(ENG_FN, "Could not get the program's folder");
    return nullptr;
  }
  const std::string path = EngDataFolderModulePath_PC(folder, ENG_BROWSER_MODULE_FILE);
  // Kept loaded for the rest of the run: GTK keeps the module's types and handlers registered.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library)
  {
    DebugError(ENG_FN, "Could not load the web view <%s>: %s", path.c_str(), dlerror());
    return nullptr;
  }
  auto entry = reinterpret_cast<EngBrowserModuleGetFn>(dlsym(library, ENG_BROWSER_MODULE_ENTRY));
  module = entry ? entry(&kHost) : nullptr;
  if (!module)
    DebugError(ENG_FN, "The web view <%s> has no " ENG_BROWSER_MODULE_ENTRY, path.c_str());
  return module;
}
}  // namespace

EngBrowserView* EngBrowserOpen_PC(const char* url)
{
  const EngBrowserModule* module = Module();
  return module ? module->open(url) : nullptr;
}

// A view exists only when the module was loaded, so the calls below always find it.
bool EngBrowserShow_PC(EngBrowserView* view, int x, int y, int width, int height)
{
  return Module()->show(view, x, y, width, height);
}

const char* EngBrowserRead_PC(EngBrowserView* view, int what, std::string* utf8)
{
  return Module()->read(view, what, utf8);
}

void EngBrowserClose_PC(EngBrowserView* view) { Module()->close(view); }
