// ScriptedInput.h - a script of player actions for end-to-end tests: key presses and mouse clicks at
// positions of the interface's 640 by 480 space go through the platform layer (the same SDL events a
// player makes), the script waits for screens, game states or a scored point, and saves screenshots.
//
// The program runs the script named by the environment variable ZORVIK_SCRIPT; one step a line:
//   wait <seconds>            waits (engine clock)
//   screen <ID>               waits until the current screen is ID (four characters)
//   state <n>                 waits until the game state is n
//   goto <ID>                 switches the screens to ID (four characters), also to a screen no other
//                             screen opens (the direct-connection screens)
//   point                     waits until a point has been scored in the current game
//   key <SDL key name>        presses and releases a key ("Escape", "Return", "Space", "A", ...): an
//                             SDL key event of the game's window, as the keyboard sends, so the game's
//                             window, its toolkit and (while the keyboard is hooked for play) Input's
//                             keyboard device take it; in play the press waits until the game takes
//                             keys (not in its swallowing ticks after a match start or a point), and
//                             the key stays down for 0.1 s and at least two frames
//   key <SDL key name> <n>    the same, pressed only while the game state is n (a step done without a
//                             press once the game has left it)
//   click <x> <y>             moves the pointer there and clicks the left button
//   clickpixel <x> <y>        the same at a pixel of the window (a place measured in a screenshot)
//   pointer <x> <y>           moves the system pointer there, as the player's hand does (what the
//                             window answers when the toolkit asks where the pointer is; a click's
//                             events alone leave it where it was), without clicking
//   type <text>               types the text (the rest of the line) into the text edit in use
//   shot <name>               saves the last frame as <ZORVIK_SCRIPT_SHOTS>/<name>.png
//   log <text>                writes "Script> <text>" to the log
//   hold <button> <seconds>   holds the player's mouse button 0..2 (a shot button) for that long
//   play <until>              serves for the first player whenever the ball waits on the bat (the
//                             rallies are the control mode's; in a network match too, where each game
//                             serves for its own player, and in a Blocks game) until: "rally" a rally runs, "point" a
//                             point has been scored, "winner" a won game shows its winner, or <ID>
//                             the current screen is ID; each change of the score on the way is
//                             logged as "Points> <ours>-<theirs> games <ours>-<theirs>";
//   play <until> aside        the same, the first player's bat held aside in the rallies (it misses
//                             every return: a player that only serves, so that points end)
//   timeout <seconds>         the limit of the waits that follow (60 s until set)
//   option <name> <value>     sets player 1's option ControlMode 0..3, GameSpeed 0..9, BatSet 0..19 (the
//                             bat set played, not drawn at random), ForceField 0..2, InstantReplay 0..5
//                             (0 Off, 1 Rarely .. 5 Always), RoomChoice 0..12 (0 random, n the room n - 1)
//                             or GamesPlayed (games against the computer at the current game speed), the game's
//                             SetupStage 0..99 (a new player's first-start stage: 2 the tutorial done), or the
//                             game's PointsPerGame 1..21 (a short game for a test, in place of the
//                             player's game length)
//   expect <name> <value>     checks an option of those: "Script> expected <name> <value>, found <x>"
//                             in the log when it differs (the script goes on); "expect <name> above
//                             <value>" wants more than the value. Two more can be checked, not set:
//                             TrailPoints (the ball trail's points), ForceFieldsShown (0 to 2) and
//                             Player2Device (player 2's kind of device: 1 mouse, 2 keyboard, 3 controller);
//                             of a network session NetState (the match control's state, 6 both set up),
//                             ChatLines (the session chat's lines) and PreGameReady (1 when the
//                             session lets the player press Start)
//                             Of the lobby: LobbyLoggedIn, LobbyPlayers, LobbyGames, LobbyChatLines,
//                             LobbyCanJoin and LobbyCanCreate (1 while the Join or Create button
//                             takes a press),
//                             LobbyRequest (1 while a connection request's popup is up) and
//                             LobbyGameConnected (the connected players of the player's own lobby game)
//   text <coll> <id> <text>   waits until the button id of the main window of collection coll shows
//                             the text (the rest of the line); "text popup MSG <text>" waits until the
//                             popup shown has a message that holds the text
//   handover <0|1>            the direct-connection screens hand a made connection on to the network
//                             session (1, as the game starts) or only make and count connections (0)
//   score                     logs "Score> <ours>-<theirs>", the match's points as this game sees them
//   until <name> above <n>    waits until an option of those (or TrailPoints, ForceFieldsShown) is
//                             above n; "until <name> below <n>" until it is below n
//   lobby                     logs what the lobby shows: "Lobby> players: [<name> <country>[ verified]] ..."
//                             and each chat line as "Lobby> chat: <name>> <text>"
//   mainmenu                  returns to the main menu from wherever the player is, as the game does
//                             when called away (Game::ReturnToMainScreenCB)
//   measure <name> <seconds>  the frame benchmark: over that many seconds, the whole process's CPU time a
//                             frame (every thread's) and the draw calls a frame, all and the interface's,
//                             logged as "Bench> <name>: <n> frames, <ms> ms CPU a frame, <d> draws a frame,
//                             <i> interface draws a frame, <g> ms on the game's thread" (g: the part of
//                             the CPU time spent by the thread that runs the game and hands the draws to
//                             the driver; the rest is the driver's and the other threads')
//   measure <name> <seconds> moving
//                             the same over the frames in which the camera moved (its eye, look-at or
//                             field of view changed since the frame before) until they add up to that
//                             many seconds: what a moving view costs, where the scene cannot be kept
//   batch <0|1>               the interface's quads drawn one by one (0) or batched (1, the default), to
//                             compare pictures and costs
//   demo                      starts the idle demo at once (as if the menus had sat untouched)
//   draws                     waits until a rally runs (a match or the idle demo), then logs the match's draws: "Script>
//                             draws: room <r> table <t> persons <a> <b> speed <s> server <n> serve <a b c d>"
//                             (the computer server's serve-grid entry), to compare runs of one seed
//   quit                      closes the program (as the window's close button does)
// Every wait gives up after its limit with "Script> timed out: <line>" in the log and the program closes
// (a failing run is then plain in the log). A wait's limit is counted in seconds and in the game's ticks
// (at least SCRIPT_MIN_TIMEOUT_TICKS of them), so a loaded machine's long frames do not end it early.
// Each step done logs "Script> <line>". Main thread only, except the watch: a thread of its own that
// ends the run ("Script> timed out: <line> ..." then the quit signal) when the game stops running the
// script for longer than the step's limit, or does not close within the limit after its script ended
// with "quit" or a time-out; a game that still runs 30 s after that is stopped at once.
#pragma once

#include "EngDeviceGL.h"

#include <array>
#include <sstream>
#include <string>
#include <vector>

// The ticks a waiting step sees at the least before it times out.
constexpr int SCRIPT_MIN_TIMEOUT_TICKS = 30;

class ScriptedInput
{
public:
  // The script of ZORVIK_SCRIPT; false (nothing to run) without one or when it cannot be read.
  bool LoadFromEnvironment();
  void Load(const std::vector<std::string>& lines)
  {
    steps = lines;
    next = 0;
    stepStart = -1;
    stepTicks = 0;
  }
  // One step of the script, from the program's tick; true while steps remain.
  bool Tick();
  bool Running() const { return next < steps.size(); }
  // The script ended by asking the program to close (its "quit" or a time-out).
  bool Closing() const { return closing; }
  // The limit of the current step's waits, in seconds; the step's line ("" when none is left).
  double WaitLimit() const { return waitLimit; }
  std::string CurrentStep() const { return Running() ? steps[next] : std::string(); }

  // A virtual-space position in window pixels for a window of width by height.
  static void VirtualToWindow(float x, float y, int width, int height, int* px, int* py);

private:
  bool Step(const std::string& line);
  bool Measure(std::istringstream& in);
  // CPU seconds so far of every thread of the process (RUSAGE_SELF) or of the calling one (RUSAGE_THREAD).
  static double CpuSeconds(int who);
  std::vector<std::string> steps;
  size_t next = 0;
  double stepStart = -1;
  int stepTicks = 0;  // ticks the current step has seen
  bool closing = false;
  std::string shotFolder;
  bool keyDown = false;
  double waitLimit = 60.0;
  double pressTime = 0;
  int pressPlayer = 0;  // the player whose shot button the script holds down
  int keyFrames = 0;  // frames the scripted key has been down
  std::array<int, 4> loggedScore = {-1, -1, -1, -1};  // the points and games "play" logged last
  // The frame benchmark: the totals at the last tick of a measure step, the sums of the intervals
  // measured so far, and the camera's view at the last tick (whether the frames after it moved).
  struct MeasureSample
  {
    double cpu, threadCpu, seconds;
    EngDeviceGL::DrawCounts counts;
  };
  bool measuring = false;
  MeasureSample measureLast = {}, measureSum = {};
  std::array<float, 7> measureView = {};
  bool measureMoved = false;
};

// The program's script (null when none runs).
ScriptedInput* ScriptedInputGet();
void ScriptedInputStartFromEnvironment();
void ScriptedInputTick();
