// The OpenGL driver stays loaded for the whole run once the video side is up, however that side was
// started: a window that goes (a mode change re-creates it) must not unload the driver and make the next
// load it again. Each case starts the video side afresh in a process of its own (a death test's child).
#include "EngPlatform.h"
#include "TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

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

TEST(EngPlatformVideo, TheDriverOutlivesTheWindowWhoeverStartedTheVideo)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(MakeAndDropAWindow(false), testing::ExitedWithCode(0), "driver still loaded");
  EXPECT_EXIT(MakeAndDropAWindow(true), testing::ExitedWithCode(0), "driver still loaded");
}
}  // namespace
