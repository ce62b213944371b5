// Launcher.h - the small program a player starts first: it checks that this machine can create the
// graphics context the game draws with, explains what to do when it cannot, and starts the game that
// lies beside it.
//
// The launcher takes nothing from the game and gives it nothing: the game is started without
// arguments, in the folder of its data (installed, or beside the programs in a build; found as the game
// finds it, EngDataFolder_PC.h), and the launcher ends after its one action.
#pragma once

#include <string>

// The launcher's exit codes: the game was started directly, or a box was shown (whatever was chosen
// in it, including starting the game anyway).
constexpr int LAUNCHER_EXIT_STARTED = 1;
constexpr int LAUNCHER_EXIT_DIALOG = 0;

// The choices of the box shown when the graphics check fails.
enum _LauncherAnswer
{
  LAUNCHER_ANSWER_OK = 1,         // close the box; the game is not started (also the close box)
  LAUNCHER_ANSWER_DRIVERS = 1204, // open the drivers page in the browser; the game is not started
  LAUNCHER_ANSWER_IGNORE = 1205,  // start the game anyway
};

// The game program's file name, looked for beside the launcher.
constexpr const char* LAUNCHER_GAME_PROGRAM = "Zorvik";
// Where a player learns how to get graphics drivers with OpenGL 3.3 (shown in the box and opened by
// its "Get drivers" button).
constexpr const char* LAUNCHER_DRIVERS_PAGE = "https://wiki.debian.org/GraphicsCard";

// The whole program: the check, then the game or the box. Returns the exit code.
int LauncherMain();

// True when an OpenGL 3.3 core context (what the game's device asks for) can be created on this
// display. False without a display.
bool LauncherIsOpenGLInstalled();

// Shows the box that explains the failed check and returns the player's choice.
_LauncherAnswer LauncherShowDialog();

// Shows an error box with one "Ok" button (text on standard error as well).
void LauncherShowError(const char* text);

// Starts the game beside the launcher, without arguments, with the folder of the game's data as its
// working directory (standard error says which); does not wait for it. On failure (no data found, no
// game) *error says why.
bool LauncherStartGame(std::string* error);

// Opens the drivers page with the desktop's opener. False when the opener could not be started.
bool LauncherOpenDriversPage();
