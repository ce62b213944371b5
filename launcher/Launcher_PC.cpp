// Launcher_PC.cpp - the launcher's graphics check and its boxes, on SDL (see Launcher.h).
//
// Index
//   1. Graphics check
//   2. Boxes (shown with SDL; answered by ZORVIK_LAUNCHER_ANSWER in scripted runs)
#include "Launcher.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr const char* kCaption = "Zorvik Launcher";

// The graphics version the game's device asks for (its window's context attributes).
constexpr int kGLMajor = 3;
constexpr int kGLMinor = 3;

struct SdlVideo
{
  SdlVideo() { ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }
  ~SdlVideo()
  {
    if (ok)
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  bool ok = false;
};
}  // namespace

// ================================================================================================
// 1. Graphics check

bool LauncherIsOpenGLInstalled()
{
  // The same request as the game's window: a hidden window with an OpenGL 3.3 core context. A
  // missing driver library, a display without GLX or a driver of an older version all fail here.
  SdlVideo video;
  if (!video.ok)
  {
    fprintf(stderr, "ZorvikLauncher: no display: %s\n", SDL_GetError());
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, kGLMajor);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kGLMinor);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* window = SDL_CreateWindow(kCaption, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window)
  {
    fprintf(stderr, "ZorvikLauncher: no OpenGL window: %s\n", SDL_GetError());
    return false;
  }
  bool installed = false;
  if (SDL_GLContext context = SDL_GL_CreateContext(window))
  {
    // A driver may hand out a context other than the one asked for: check what was made.
    int major = 0, minor = 0;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, &minor);
    installed = major > kGLMajor || (major == kGLMajor && minor >= kGLMinor);
    if (!installed)
      fprintf(stderr, "ZorvikLauncher: OpenGL %d.%d only\n", major, minor);
    SDL_GL_DeleteContext(context);
  }
  else
    fprintf(stderr, "ZorvikLauncher: no OpenGL %d.%d core context: %s\n", kGLMajor, kGLMinor, SDL_GetError());
  SDL_DestroyWindow(window);
  return installed;
}

// ================================================================================================
// 2. Boxes

namespace
{
struct AnswerName
{
  const char* name;
  _LauncherAnswer answer;
};
constexpr AnswerName kAnswerNames[] = {
  {"ok", LAUNCHER_ANSWER_OK},
  {"drivers", LAUNCHER_ANSWER_DRIVERS},
  {"ignore", LAUNCHER_ANSWER_IGNORE},
};

// The box's buttons, left to right; Ok is the default for Return and Escape.
const SDL_MessageBoxButtonData kDialogButtons[] = {
  {0, LAUNCHER_ANSWER_DRIVERS, "Get drivers ..."},
  {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, LAUNCHER_ANSWER_OK, "Ok"},
  {0, LAUNCHER_ANSWER_IGNORE, "Ignore ..."},
};
const SDL_MessageBoxButtonData kErrorButtons[] = {
  {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, LAUNCHER_ANSWER_OK, "Ok"},
};

// The button of buttons with this id; Ok for an id that is none of them (the close box gives -1).
_LauncherAnswer AnswerOf(int id, const SDL_MessageBoxButtonData* buttons, int count)
{
  for (int i = 0; i < count; ++i)
    if (buttons[i].buttonid == id)
      return _LauncherAnswer(id);
  return LAUNCHER_ANSWER_OK;
}

// Shows a box and returns the id of the pressed button; Ok when the box was closed or could not be
// shown. The text always goes to standard error too, so a run without a display still says it.
// Scripted runs (the tests) answer through ZORVIK_LAUNCHER_ANSWER ("ok", "drivers" or "ignore")
// instead of showing the box.
_LauncherAnswer ShowBox(Uint32 kind, const char* text, const SDL_MessageBoxButtonData* buttons, int count)
{
  fprintf(stderr, "ZorvikLauncher: %s\n", text);
  if (const char* scripted = getenv("ZORVIK_LAUNCHER_ANSWER"))
  {
    for (const AnswerName& a : kAnswerNames)
      if (strcmp(scripted, a.name) == 0)
        return AnswerOf(a.answer, buttons, count);
    return LAUNCHER_ANSWER_OK;
  }
  const SDL_MessageBoxData data = {kind | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT, nullptr, kCaption, text, count,
                                   buttons, nullptr};
  int pressed = LAUNCHER_ANSWER_OK;
  if (SDL_ShowMessageBox(&data, &pressed) != 0)
  {
    fprintf(stderr, "ZorvikLauncher: the box could not be shown: %s\n", SDL_GetError());
    return LAUNCHER_ANSWER_OK;
  }
  return AnswerOf(pressed, buttons, count);
}
}  // namespace

_LauncherAnswer LauncherShowDialog()
{
  char text[1024];
  snprintf(text, sizeof text,
           "OpenGL version %d.%d or later is needed to run Zorvik\n\n"
           "You must install this before you will be able to run the game.\n\n"
           "Click on \"Get drivers ...\" to go online and find out how to get the latest graphics drivers:\n"
           "%s",
           kGLMajor, kGLMinor, LAUNCHER_DRIVERS_PAGE);
  return ShowBox(SDL_MESSAGEBOX_WARNING, text, kDialogButtons, int(SDL_arraysize(kDialogButtons)));
}

void LauncherShowError(const char* text)
{
  ShowBox(SDL_MESSAGEBOX_ERROR, text, kErrorButtons, int(SDL_arraysize(kErrorButtons)));
}
