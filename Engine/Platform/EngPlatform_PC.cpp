// EngPlatform_PC.cpp - SDL and POSIX services behind EngPlatform.h.
#include "EngPlatform.h"

#include "EngDebug.h"
#include "EngMain.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>
#include <thread>

bool EngPlatformInitVideo()
{
  // The mode list or the desktop's size may have started the video side already, without the driver.
  static bool driverLoaded = false;
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
  {
    DebugError(ENG_FN, "SDL video: %s", SDL_GetError());
    return false;
  }
  if (driverLoaded)
    return true;
  driverLoaded = true;
  // Loaded once for the whole process: re-creating the window must not unload and reload the driver
  // (SDL unloads a driver its window loaded when that window goes). The worker's loading is over first.
  EngPlatformPreloadGLDriverWait();
  if (SDL_GL_LoadLibrary(nullptr) != 0)
    DebugError(ENG_FN, "SDL_GL_LoadLibrary: %s", SDL_GetError());
  return true;
}

namespace
{
// What the worker loaded: opened on the worker, let go by the main thread after the join.
struct GLPreload
{
  std::thread worker;
  void* display = nullptr;
  void* x11 = nullptr;
  void* gl = nullptr;
  void* vendor = nullptr;  // Mesa's GLX library and its software driver, when that is what will draw
  void* driver = nullptr;
  int (*closeDisplay)(void*) = nullptr;
} g_glPreload;

bool EnvironmentSaysYes(const char* name)
{
  const char* value = getenv(name);
  return value && value[0] && strcmp(value, "0") != 0 && strcasecmp(value, "false") != 0;
}

// Mesa draws in software when asked to, or when the X server offers no direct rendering (no DRI3 or
// DRI2, as under Xvfb); a server with NVIDIA's own GLX has its vendor library instead.
bool MesaWillDrawInSoftware(void* display, void* x11)
{
  if (EnvironmentSaysYes("LIBGL_ALWAYS_SOFTWARE"))
    return true;
  auto queryExtension = reinterpret_cast<int (*)(void*, const char*, int*, int*, int*)>(dlsym(x11, "XQueryExtension"));
  if (!queryExtension)
    return false;
  int opcode = 0, event = 0, error = 0;
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"})
    if (queryExtension(display, extension, &opcode, &event, &error))
      return false;
  return true;
}

// Loads Mesa's GLX library and its software driver (with LLVM) the way Mesa's own loader opens them,
// so their relocation and constructors run here; the driver's screen is left for SDL's connection to
// make (a screen made here would be one more, thrown away). False when they are not where Mesa looks.
bool PreloadMesaSoftwareDriver()
{
  g_glPreload.vendor = dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_GLOBAL);
  if (!g_glPreload.vendor)
    return false;
  std::string folder;
  if (const char* paths = getenv("LIBGL_DRIVERS_PATH"); paths && paths[0])
    folder = std::string(paths, strcspn(paths, ":"));
  else
  {
    char origin[4096] = {};
    if (dlinfo(g_glPreload.vendor, RTLD_DI_ORIGIN, origin) != 0)
      return false;
    folder = std::string(origin) + "/dri";
  }
  g_glPreload.driver = dlopen((folder + "/swrast_dri.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
  return g_glPreload.driver != nullptr;
}

void PreloadGLDriver()
{
  // The libraries SDL loads itself (by these names); dlopen keeps one copy of each in the process.
  g_glPreload.x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
  g_glPreload.gl = dlopen("libGL.so.1", RTLD_LAZY | RTLD_GLOBAL);
  if (!g_glPreload.x11 || !g_glPreload.gl)
    return;
  auto openDisplay = reinterpret_cast<void* (*)(const char*)>(dlsym(g_glPreload.x11, "XOpenDisplay"));
  auto chooseVisual = reinterpret_cast<void* (*)(void*, int, int*)>(dlsym(g_glPreload.gl, "glXChooseVisual"));
  auto freeData = reinterpret_cast<int (*)(void*)>(dlsym(g_glPreload.x11, "XFree"));
  g_glPreload.closeDisplay = reinterpret_cast<int (*)(void*)>(dlsym(g_glPreload.x11, "XCloseDisplay"));
  if (!openDisplay || !chooseVisual || !freeData || !g_glPreload.closeDisplay)
    return;
  g_glPreload.display = openDisplay(nullptr);
  if (!g_glPreload.display)
    return;
  if (MesaWillDrawInSoftware(g_glPreload.display, g_glPreload.x11) && PreloadMesaSoftwareDriver())
    return;
  // Any other driver is found by GLX itself: a double-buffered RGBA visual with depth, as the window
  // asks for, makes the driver's screen answer.
  constexpr int kRgba = 4, kDoubleBuffer = 5, kDepthSize = 12, kEnd = 0;  // GLX's attribute names
  int attributes[] = {kRgba, kDoubleBuffer, kDepthSize, 16, kEnd};
  if (void* visual = chooseVisual(g_glPreload.display, 0, attributes))
    freeData(visual);
}
}  // namespace

void EngPlatformPreloadGLDriverStart()
{
  // Only X11 is loaded ahead (Xlib makes itself safe for threads from 1.8 on); SDL picks X11 when a
  // display is named and no other driver is asked for.
  const char* display = getenv("DISPLAY");
  const char* driver = getenv("SDL_VIDEODRIVER");
  if (g_glPreload.worker.joinable() || !display || !display[0] || (driver && strcmp(driver, "x11") != 0))
    return;
  g_glPreload.worker = std::thread(PreloadGLDriver);
}

void EngPlatformPreloadGLDriverWait()
{
  if (g_glPreload.worker.joinable())
    g_glPreload.worker.join();
}

void EngPlatformPreloadGLDriverRelease()
{
  EngPlatformPreloadGLDriverWait();
  if (g_glPreload.display && g_glPreload.closeDisplay)
    g_glPreload.closeDisplay(g_glPreload.display);
  g_glPreload.display = nullptr;
  // By now GL's own loader holds what it uses; what it did not use is unloaded.
  for (void** library : {&g_glPreload.driver, &g_glPreload.vendor})
  {
    if (*library)
      dlclose(*library);
    *library = nullptr;
  }
  if (g_glPreload.gl)
    dlclose(g_glPreload.gl);
  if (g_glPreload.x11)
    dlclose(g_glPreload.x11);
  g_glPreload.gl = g_glPreload.x11 = nullptr;
}

void* EngPlatformGLCreateContext(void* window)
{
  // A robust context reports a lost device (glGetGraphicsResetStatus) instead of failing silently;
  // a driver without robustness gets a plain context.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_ROBUST_ACCESS_FLAG);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION, SDL_GL_CONTEXT_RESET_LOSE_CONTEXT);
  SDL_GLContext context = SDL_GL_CreateContext(static_cast<SDL_Window*>(window));
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION, SDL_GL_CONTEXT_RESET_NO_NOTIFICATION);
  if (!context)
    context = SDL_GL_CreateContext(static_cast<SDL_Window*>(window));
  if (!context)
  {
    DebugError(ENG_FN, "SDL_GL_CreateContext: %s", SDL_GetError());
    return nullptr;
  }
  SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window), context);
  return context;
}

void EngPlatformGLDestroyContext(void* context)
{
  if (context)
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
}

void EngPlatformGLSwap(void* window) { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window)); }

bool EngPlatformGLSetSwapInterval(int interval) { return SDL_GL_SetSwapInterval(interval) == 0; }

void EngPlatformGLDrawableSize(void* window, int* width, int* height)
{
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window), width, height);
}

void EngPlatformClearPendingInput()
{
  if (!SDL_WasInit(SDL_INIT_EVENTS))
    return;
  SDL_PumpEvents();
  SDL_Event e;
  // Input is dropped; a quit ends the clearing; everything else is kept for the window to handle.
  if (SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0)
  {
    SDL_FlushEvent(SDL_QUIT);
    return;
  }
  SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
  SDL_FlushEvents(SDL_MOUSEBUTTONDOWN, SDL_MOUSEWHEEL);
}

void EngPlatformDrainEvents(double seconds)
{
  if (!SDL_WasInit(SDL_INIT_EVENTS))
    return;
  double end = EngMainGetTime() + seconds;
  SDL_Event e;
  do
  {
    SDL_PumpEvents();
    if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0)
      return;
  } while (EngMainGetTime() < end);
}

void EngPlatformPauseResponsive(double seconds)
{
  const Uint32 end = SDL_GetTicks() + Uint32(seconds * 1000.0);
  while (SDL_GetTicks() < end)
  {
    SDL_PumpEvents();
    SDL_Delay(10);
  }
}

bool EngPlatformHaveDisplay()
{
  const char* x11 = getenv("DISPLAY");
  const char* wayland = getenv("WAYLAND_DISPLAY");
  return (x11 && x11[0]) || (wayland && wayland[0]);
}

namespace
{
void (*g_idlePumps[8])() = {};
}  // namespace

void EngPlatformAddIdlePump(void (*pump)())
{
  void (**free)() = nullptr;
  for (auto& slot : g_idlePumps)
  {
    if (slot == pump)
      return;
    if (!slot && !free)
      free = &slot;
  }
  if (!free)
  {
    DebugError(ENG_FN, "No room for another idle pump");
    return;
  }
  *free = pump;
}

void EngPlatformRemoveIdlePump(void (*pump)())
{
  for (auto& slot : g_idlePumps)
    if (slot == pump)
      slot = nullptr;
}

void EngPlatformRunIdlePumps()
{
  // A pump may remove itself (or another) while it runs: each slot is read when its turn comes.
  for (auto& slot : g_idlePumps)
    if (void (*pump)() = slot)
      pump();
}

bool EngPlatformMakeFolders(const char* path)
{
  if (!path || !path[0])
    return false;
  std::string p(path);
  for (size_t i = 1; i <= p.size(); ++i)
  {
    if (i < p.size() && p[i] != '/')
      continue;
    std::string part = p.substr(0, i);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
    {
      DebugError(ENG_FN, "Could not create folder <%s>: %s", part.c_str(), strerror(errno));
      return false;
    }
  }
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// ---- Injected input -----------------------------------------------------------------------------------
int EngPlatformKeyFromName(const char* name)
{
  const SDL_Keycode key = SDL_GetKeyFromName(name);
  return key == SDLK_UNKNOWN ? 0 : int(key);
}

namespace
{
Uint32 WindowId(void* window) { return window ? SDL_GetWindowID(static_cast<SDL_Window*>(window)) : 0; }
}  // namespace

void EngPlatformInjectKey(void* window, int key, bool down)
{
  SDL_Event e = {};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.timestamp = SDL_GetTicks();
  e.key.keysym.sym = SDL_Keycode(key);
  e.key.keysym.scancode = SDL_GetScancodeFromKey(SDL_Keycode(key));
  e.key.keysym.mod = Uint16(SDL_GetModState());
  e.key.windowID = WindowId(window);
  SDL_PushEvent(&e);
}

void EngPlatformInjectText(void* window, const char* text)
{
  SDL_Event e = {};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = WindowId(window);
  snprintf(e.text.text, sizeof e.text.text, "%s", text);
  SDL_PushEvent(&e);
}

void EngPlatformInjectClick(void* window, int x, int y)
{
  const Uint32 id = WindowId(window);
  SDL_Event e = {};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = id;
  e.motion.x = x;
  e.motion.y = y;
  SDL_PushEvent(&e);
  for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)})
  {
    e = {};
    e.type = type;
    e.button.windowID = id;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
}

void EngPlatformWindowSize(void* window, int* width, int* height)
{
  if (window)
    SDL_GetWindowSize(static_cast<SDL_Window*>(window), width, height);
}
