// EngMiscSystem_PC.cpp - message boxes, the desktop opener, the user's folders (XDG) and the desktop,
// on SDL and POSIX.
#include "EngMiscSystem.h"

#include "EngDataFolder_PC.h"
#include "EngDebug.h"
#include "EngPlatform.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <pwd.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
int (*g_boxHandler)(int, const char*, const char*) = nullptr;

bool HaveDisplay()
{
  const char* d = getenv("DISPLAY");
  const char* w = getenv("WAYLAND_DISPLAY");
  return (d && d[0]) || (w && w[0]);
}

std::string HomeFolder()
{
  const char* home = getenv("HOME");
  if (home && home[0])
    return home;
  passwd* pw = getpwuid(getuid());
  return pw && pw->pw_dir ? pw->pw_dir : "/tmp";
}

bool CopyOut(const char* fn, const std::string& path, char* buffer, int size)
{
  if (!EngMiscFolderBufferOk(fn, buffer, size))
    return false;
  if (path.size() + 1 > size_t(size))
    return false;
  memcpy(buffer, path.c_str(), path.size() + 1);
  return true;
}

// A folder from ~/.config/user-dirs.dirs (XDG_DOCUMENTS_DIR="$HOME/Documents"), else $HOME/fallback.
std::string UserDir(const char* key, const char* fallback)
{
  const char* config = getenv("XDG_CONFIG_HOME");
  std::string file = (config && config[0] ? std::string(config) : HomeFolder() + "/.config") + "/user-dirs.dirs";
  std::string home = HomeFolder();
  if (FILE* f = fopen(file.c_str(), "r"))
  {
    char line[1024];
    size_t keyLen = strlen(key);
    while (fgets(line, sizeof(line), f))
    {
      if (strncmp(line, key, keyLen) != 0 || line[keyLen] != '=')
        continue;
      std::string value = line + keyLen + 1;
      while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
        value.pop_back();
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
      if (value.rfind("$HOME", 0) == 0)
        value = home + value.substr(5);
      fclose(f);
      if (!value.empty() && value[0] == '/')
        return value;
      break;
    }
    fclose(f);
  }
  return home + "/" + fallback;
}
}  // namespace

void EngMiscSetMessageBoxHandler(int (*handler)(int kind, const char* caption, const char* text))
{
  g_boxHandler = handler;
}

void EngMiscShowMessageBox_PC(int kind, const char* caption, const char* text)
{
  if (g_boxHandler)
  {
    g_boxHandler(kind, caption, text);
    return;
  }
  if (EngMiscMainWindowExisted())
    EngMiscDrainMessages(2.0);
  if (!HaveDisplay())
  {
    // No one could see a box: the log and the terminal carry it instead.
    DebugError(ENG_FN, "%s: %s", caption ? caption : "", text ? text : "");
    fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    return;
  }
  Uint32 flags = kind == 3 ? SDL_MESSAGEBOX_ERROR : kind == 2 ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
  SDL_ShowCursor(SDL_ENABLE);
  SDL_ShowSimpleMessageBox(flags, caption ? caption : "", text ? text : "", nullptr);
}

int EngMiscAskYesNo_PC(const char* caption, const char* text)
{
  if (g_boxHandler)
    return g_boxHandler(4, caption, text);
  if (!HaveDisplay())
  {
    fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    return 0;
  }
  const SDL_MessageBoxButtonData buttons[] = {
    {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
    {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
  };
  SDL_MessageBoxData data = {SDL_MESSAGEBOX_ERROR, nullptr, caption, text, 2, buttons, nullptr};
  int answer = 0;
  SDL_ShowCursor(SDL_ENABLE);
  if (SDL_ShowMessageBox(&data, &answer) != 0)
    return 0;
  return answer;
}

bool EngMiscOpenWithDesktop_PC(const char* target)
{
  if (!target || !target[0])
    return false;
  // The target is one argument of xdg-open, never shell text.
  char prog[] = "xdg-open";
  char* argv[] = {prog, const_cast<char*>(target), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, prog, nullptr, nullptr, argv, environ);
  if (rc != 0)
  {
    DebugError(ENG_FN, "Could not start xdg-open: %s", strerror(rc));
    return false;
  }
  // Without a desktop of its own, xdg-open runs the browser in the foreground and returns only when
  // it is closed: never wait for it here. A thread of its own reaps it, so no zombie is left.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
  }).detach();
  return true;
}

bool EngMiscGetUserApplicationDataDirectory_PC(char* buffer, int size)
{
  const char* data = getenv("XDG_DATA_HOME");
  std::string path = data && data[0] == '/' ? std::string(data) : HomeFolder() + "/.local/share";
  if (!CopyOut(ENG_FN, path, buffer, size))
  {
    DebugError(ENG_FN, "Could not get app data path");
    return false;
  }
  return true;
}

bool EngMiscGetUserLocalApplicationDataDirectory_PC(char* buffer, int size)
{
  return EngMiscGetUserApplicationDataDirectory_PC(buffer, size);
}

bool EngMiscGetDocumentsDirectory_PC(char* buffer, int size)
{
  return CopyOut(ENG_FN, UserDir("XDG_DOCUMENTS_DIR", "Documents"), buffer, size);
}

bool EngMiscGetDesktopDirectory_PC(char* buffer, int size)
{
  return CopyOut(ENG_FN, UserDir("XDG_DESKTOP_DIR", "Desktop"), buffer, size);
}

bool EngMiscGetHomeDirectory_PC(char* buffer, int size) { return CopyOut(ENG_FN, HomeFolder(), buffer, size); }

bool EngMiscGetUserPhotosFolder_PC(char* buffer, int size)
{
  return CopyOut(ENG_FN, UserDir("XDG_PICTURES_DIR", "Pictures"), buffer, size);
}

// The folder the program is installed in.
bool EngMiscGetWindowsDirectory_PC(char* buffer, int size)
{
  const std::string folder = EngProgramFolder_PC();
  if (folder.empty())
  {
    DebugError(ENG_FN, "Could not get programs directory");
    return false;
  }
  return CopyOut(ENG_FN, folder, buffer, size);
}

bool EngMiscGetDesktopDimensions(int* left, int* top, int* width, int* height, char workArea, char currentScreen)
{
  if (!currentScreen)
    DebugNote(2, "Warning: Not using the current screen is not supported on PCs.");
  const SDL_Rect none = {0, 0, 1280, 1024};  // what a desktop without a display answers
  SDL_Rect r = none;
  if (SDL_WasInit(SDL_INIT_VIDEO) || (HaveDisplay() && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0))
  {
    // A work area the window manager gives as empty (or none at all) is the whole display; a display
    // that answers no size is taken as none (a size of zero would be stored as the window's).
    if (!workArea || SDL_GetDisplayUsableBounds(0, &r) != 0 || r.w <= 0 || r.h <= 0)
      if (SDL_GetDisplayBounds(0, &r) != 0 || r.w <= 0 || r.h <= 0)
        r = none;
  }
  if (left)
    *left = r.x;
  if (top)
    *top = r.y;
  if (width)
    *width = r.w;
  if (height)
    *height = r.h;
  return true;
}

bool EngMiscGetDefaultUsersName(char* buffer, int size)
{
  if (!buffer || size <= 0)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return false;
  }
  buffer[0] = 0;
  passwd pw, *result = nullptr;
  char scratch[4096];
  if (getpwuid_r(getuid(), &pw, scratch, sizeof(scratch), &result) != 0 || !result || !pw.pw_name)
  {
    DebugError(ENG_FN, "Could not get user name.");
    return false;
  }
  snprintf(buffer, size_t(size), "%s", pw.pw_name);
  return true;
}

bool EngMiscGetCurrentDirectory(char* buffer, int size)
{
  if (!buffer || size <= 0)
    return false;
  return getcwd(buffer, size_t(size)) != nullptr;
}

double EngMiscSecondsSinceProcessStart()
{
  // The process's start in clock ticks since boot: field 22 of /proc/self/stat, counted after the
  // command name's closing parenthesis (the name itself may hold spaces).
  FILE* f = fopen("/proc/self/stat", "r");
  if (!f)
    return -1.0;
  char line[1024] = {};
  const bool read = fgets(line, sizeof line, f) != nullptr;
  fclose(f);
  const char* p = read ? strrchr(line, ')') : nullptr;
  unsigned long long startTicks = 0;
  if (!p || sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                   &startTicks) != 1)
    return -1.0;
  timespec now{};
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  if (ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
    return -1.0;
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9 - double(startTicks) / double(ticksPerSecond);
}
