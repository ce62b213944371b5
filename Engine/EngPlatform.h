// EngPlatform.h - the few platform services the engine's front ends call directly (EngPlatform_PC.cpp
// implements them on SDL and POSIX). No platform types appear here: windows and contexts are void*.
#pragma once

// ---- Video ----------------------------------------------------------------------------------------
// Starts the video and event side of the platform once; false when no display can be opened.
bool EngPlatformInitVideo();
// An OpenGL 3.3 core context for the window (an SDL_Window*), made current. Null on failure.
void* EngPlatformGLCreateContext(void* window);
void EngPlatformGLDestroyContext(void* context);
void EngPlatformGLSwap(void* window);
// 0 off, 1 on, -1 adaptive; false when refused.
bool EngPlatformGLSetSwapInterval(int interval);
void EngPlatformGLDrawableSize(void* window, int* width, int* height);

// The OpenGL driver loaded ahead, on a worker thread: a connection of its own to the X display asks GLX
// for a visual, which loads the driver into the process and sets it up (Mesa's software renderer brings
// LLVM with it: a large part of the time before the window appears) while the program reads its
// settings and shows its start-up dialog. Start
// it first thing; Wait before the window is created (SDL's own first use of GLX then finds the driver
// loaded); Release once the window exists (the driver stays, held by the window's display). Each does
// nothing when there is nothing to do: no X display named, or already done.
void EngPlatformPreloadGLDriverStart();
void EngPlatformPreloadGLDriverWait();
void EngPlatformPreloadGLDriverRelease();

// ---- Events ---------------------------------------------------------------------------------------
// Drops pending key, character, button and wheel events; stops at a quit event (removed too).
void EngPlatformClearPendingInput();
// Removes pending events without handling them until none is left or the seconds have passed.
void EngPlatformDrainEvents(double seconds);
// Waits for the seconds while the window keeps answering the system; its events stay queued for the
// game to handle afterwards.
void EngPlatformPauseResponsive(double seconds);
// True when a display server is named in the environment (X11 or Wayland).
bool EngPlatformHaveDisplay();

// ---- Injected input (the end-to-end tests' scripted player) ------------------------------------------
// Events queued as if the player made them on the window (an SDL_Window*; null: no window named).
// The platform's key for a key name ("Return", "Escape", "A"); 0 for a name it does not know.
int EngPlatformKeyFromName(const char* name);
void EngPlatformInjectKey(void* window, int key, bool down);
// Text as the keyboard's text input gives it (at most 31 bytes are taken).
void EngPlatformInjectText(void* window, const char* text);
// A left click at the window's pixel (x, y): a move there, a press and a release.
void EngPlatformInjectClick(void* window, int x, int y);
// The window's size in pixels; left as they are without a window.
void EngPlatformWindowSize(void* window, int* width, int* height);

// ---- Idle pumps -----------------------------------------------------------------------------------
// Windows of other toolkits (GTK's native window and browser) need their own event loops turned while
// the game runs: the main window's message processing calls every registered pump once per pass.
// Adding a pump twice keeps one entry; at most eight pumps. Main thread only.
void EngPlatformAddIdlePump(void (*pump)());
void EngPlatformRemoveIdlePump(void (*pump)());
void EngPlatformRunIdlePumps();

// ---- Files ----------------------------------------------------------------------------------------
// Makes a folder and its missing parents; true when it exists afterwards.
bool EngPlatformMakeFolders(const char* path);
