// EngGtk.h - GTK 3 for the engine's windows outside the game's own (the native window, the browser).
//
// GTK is started once, lazily, by the first such window, and never without a display. It is started
// with gtk_disable_setlocale(): the process keeps the C locale, so numbers written to files and read
// back keep their decimal point. Once started, the main window's message processing pumps GTK's main
// context every pass (EngPlatformAddIdlePump). Main thread only.
#pragma once

// True when GTK runs (started now or before). False without a display, when the GTK library cannot be
// loaded (it is loaded here, not at the program's start) or when GTK cannot open the display; each is
// logged, and a later call tries again.
bool EngGtkStart();
bool EngGtkIsStarted();
// Dispatches what is ready in GTK's main context without waiting (at most a bounded batch, so a busy
// web page cannot hold the game's frame). Nothing before EngGtkStart.
void EngGtkPump();
// GTK's top-level windows that exist now, hidden ones included, GTK's own tooltip and menu pop-ups
// not (tests check that closing leaves none).
int EngGtkCountWindows();
