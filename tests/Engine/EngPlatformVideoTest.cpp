// The OpenGL driver stays loaded for the whole run once the video side is up, however that side was
// started: a window that goes (a mode change re-creates it) must not unload the driver and make the next
// load it again. Each case starts the video side afresh in a process of its own (a death test's child).
#include "EngPlatform.h"
#include "TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <string>

namespace
{
// In the child: the video side as the case starts it, then a window made and destroyed; exits 0 when
// the driver is still loaded after that, 2 when not, 1 when no window could be made.
[[noreturn]] void MakeAndDropAWindow(bool modeListFirst)
{
  // The start-up dialog's mode list starts SDL's video side on its own, before the window.
  if (modeListFirst && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    _exit(1);
  if (!EngPlatformInitVideo())
    _exit(1);
  SDL_Window* window = SDL_CreateWindow("driver", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window)
    _exit(1);
  SDL_DestroyWindow(window);
  const bool loaded = SDL_GL_GetProcAddress("glGetString") != nullptr;
  fprintf(stderr, "driver %s\n", loaded ? "still loaded" : SDL_GetError());
  _exit(loaded ? 0 : 2);
}

bool LibraryLoaded(const char* fileName)
{
  struct Search
  {
    const char* name;
    bool found;
  } search{fileName, false};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        const char* slash = info->dlpi_name ? strrchr(info->dlpi_name, '/') : nullptr;
        s->found = s->found || (slash && strcmp(slash + 1, s->name) == 0);
        return 0;
      },
      &search);
  return search.found;
}

// In the child: the start's preloading worker, then the window and its context as the game makes them;
// exits 0 when the worker had loaded Mesa's software driver itself and the window's context draws with
// it after the worker's hold is let go, 2 when the worker had not loaded it, 3 when no context draws.
[[noreturn]] void PreloadThenDraw()
{
  EngPlatformPreloadGLDriverStart();
  EngPlatformPreloadGLDriverWait();
  if (!LibraryLoaded("swrast_dri.so"))
  {
    fprintf(stderr, "the worker did not load the driver\n");
    _exit(2);
  }
  if (!EngPlatformInitVideo())
    _exit(1);
  SDL_Window* window = SDL_CreateWindow("preload", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  EngPlatformPreloadGLDriverRelease();
  void* context = window ? EngPlatformGLCreateContext(window) : nullptr;
  if (!context)
    _exit(1);
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* renderer = getString ? getString(0x1F01) : nullptr;  // GL_RENDERER
  const bool draws = renderer && strstr(reinterpret_cast<const char*>(renderer), "llvmpipe");
  fprintf(stderr, "renderer %s\n", renderer ? reinterpret_cast<const char*>(renderer) : "none");
  _exit(draws && LibraryLoaded("swrast_dri.so") ? 0 : 3);
}

TEST(EngPlatformVideo, TheDriverOutlivesTheWindowWhoeverStartedTheVideo)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(MakeAndDropAWindow(false), testing::ExitedWithCode(0), "driver still loaded");
  EXPECT_EXIT(MakeAndDropAWindow(true), testing::ExitedWithCode(0), "driver still loaded");
}
// Mesa drawing in software (as on every test display) is loaded by the start's worker before the video
// side starts, and the window's context draws with it once the worker's hold on it is let go.
TEST(EngPlatformVideo, TheStartsWorkerLoadsTheSoftwareDriverTheWindowDrawsWith)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(PreloadThenDraw(), testing::ExitedWithCode(0), "renderer .*llvmpipe");
}
}  // namespace
