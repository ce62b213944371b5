// Launcher.cpp - the launcher's flow and the starting of programs (see Launcher.h).
//
// Index
//   1. Starting the game and the drivers page
//   2. Main flow and entry point
#include "Launcher.h"

#include "EngDataFolder_PC.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace
{
// ================================================================================================
// 1. Starting the game and the drivers page

// Starts path with argv (no shell, no search unless search is set); the child is not waited for:
// the launcher ends at once and the child lives on without it.
int Spawn(const char* path, char* const argv[], bool search)
{
  pid_t pid = 0;
  return search ? posix_spawnp(&pid, path, nullptr, nullptr, argv, environ)
                : posix_spawn(&pid, path, nullptr, nullptr, argv, environ);
}
}  // namespace

bool LauncherStartGame(std::string* error)
{
  // The game is the one beside the launcher, never a program of that name in whatever folder the
  // launcher was started from; it runs in the folder of its data, found as the game finds it.
  const std::string folder = EngProgramFolder_PC();
  if (folder.empty())
  {
    *error = "the launcher's own folder is unknown";
    return false;
  }
  const EngDataFolder data = EngDataFolderFind_PC(folder);
  const std::string where = EngDataFolderDescribe_PC(data);
  fprintf(stderr, "ZorvikLauncher: game data: %s\n", where.c_str());
  if (data.folder.empty())
  {
    *error = "its data was " + where;
    return false;
  }
  if (chdir(data.folder.c_str()) != 0)
  {
    *error = data.folder + ": " + strerror(errno);
    return false;
  }
  std::string game = (folder == "/" ? "" : folder) + "/" + LAUNCHER_GAME_PROGRAM;
  char* argv[] = {game.data(), nullptr};
  const int rc = Spawn(game.c_str(), argv, false);
  if (rc != 0)
  {
    *error = game + ": " + strerror(rc);
    return false;
  }
  return true;
}

bool LauncherOpenDriversPage()
{
  // The address is one argument of the opener, never shell text.
  char opener[] = "xdg-open";
  std::string url = LAUNCHER_DRIVERS_PAGE;
  char* argv[] = {opener, url.data(), nullptr};
  const int rc = Spawn(opener, argv, true);
  if (rc != 0)
    fprintf(stderr, "ZorvikLauncher: could not start xdg-open: %s\n", strerror(rc));
  return rc == 0;
}

// ================================================================================================
// 2. Main flow and entry point

int LauncherMain()
{
  _LauncherAnswer answer = LAUNCHER_ANSWER_IGNORE;
  const bool installed = LauncherIsOpenGLInstalled();
  if (!installed)
  {
    answer = LauncherShowDialog();
    if (answer == LAUNCHER_ANSWER_DRIVERS)
      LauncherOpenDriversPage();
    if (answer != LAUNCHER_ANSWER_IGNORE)
      return LAUNCHER_EXIT_DIALOG;
  }
  std::string error;
  if (!LauncherStartGame(&error))
  {
    // A game that did not start is said so (with the reason), never passed over in silence.
    LauncherShowError(("Could not start the game: " + error).c_str());
    return LAUNCHER_EXIT_DIALOG;
  }
  return installed ? LAUNCHER_EXIT_STARTED : LAUNCHER_EXIT_DIALOG;
}

int main()
{
  return LauncherMain();
}
