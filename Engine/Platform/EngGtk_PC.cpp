// EngGtk_PC.cpp - starting and pumping GTK 3.
#include "EngGtk.h"

#include "EngDebug.h"
#include "EngLazyLibrary_PC.h"
#include "EngPlatform.h"

#include <gtk/gtk.h>

namespace
{
bool g_started = false;
// Events handled per pump: plenty for a page's loading and drawing, bounded for the game's frame rate.
constexpr int kMaxDispatchesPerPump = 64;
}  // namespace

bool EngGtkStart()
{
  if (g_started)
    return true;
  if (!EngPlatformHaveDisplay())
  {
    DebugError(ENG_FN, "No display: GTK windows cannot be shown");
    return false;
  }
  // GTK is loaded by its first window (the loader logs why it could not be).
  if (!EngLazyLibraryLoad(&g_engLazyGtk))
  {
    DebugError(ENG_FN, "GTK windows cannot be shown without GTK");
    return false;
  }
  gtk_disable_setlocale();
  if (!gtk_init_check(nullptr, nullptr))
  {
    DebugError(ENG_FN, "gtk_init_check() failed: the display cannot be opened");
    return false;
  }
  g_started = true;
  EngPlatformAddIdlePump(EngGtkPump);
  return true;
}

bool EngGtkIsStarted() { return g_started; }

void EngGtkPump()
{
  if (!g_started)
    return;
  for (int i = 0; i < kMaxDispatchesPerPump && g_main_context_iteration(nullptr, FALSE); ++i)
  {
  }
}

int EngGtkCountWindows()
{
  if (!g_started)
    return 0;
  GList* windows = gtk_window_list_toplevels();
  int n = 0;
  // Tooltip and menu pop-ups are GTK's own, kept for reuse: not windows of ours.
  for (GList* w = windows; w; w = w->next)
    n += gtk_window_get_window_type(GTK_WINDOW(w->data)) == GTK_WINDOW_TOPLEVEL;
  g_list_free(windows);
  return n;
}
