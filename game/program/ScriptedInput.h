// ScriptedInput.h - a script of player actions for end-to-end tests: key presses and mouse clicks at
// positions of the interface's 640 by 480 space go through the platform layer (the same SDL events a
// player makes), the script waits for screens, game states or a scored point, and saves screenshots.
//
// The program runs the script named by the environment variable ZORVIK_SCRIPT; one step a line:
//   wait <seconds>            waits (engine clock)
//   screen <ID>               waits until the current screen is ID (four characters)
//   state <n>                 waits until the game state is n
//   point                     waits until a point has been scored in the current game
//   key <SDL key name>        presses and releases a key ("Escape", "Return", "Space", "A", ...)
//   click <x> <y>             moves the pointer there and clicks the left button
//   type <text>               types the text (the rest of the line) into the text edit in use
//   shot <name>               saves the last frame as <ZORVIK_SCRIPT_SHOTS>/<name>.png
//   log <text>                writes "Script> <text>" to the log
//   hold <button> <seconds>   holds the player's mouse button 0..2 (a shot button) for that long
//   timeout <seconds>         the limit of the waits that follow (20 s until set)
//   option <name> <value>     sets player 1's option: ControlMode 0..3, GameSpeed 0..9
//   quit                      closes the program
// Every wait gives up after its limit with "Script> timed out: <line>" in the log and the program closes
// (a failing run is then plain in the log). Each step done logs "Script> <line>". Main thread only.
#pragma once

#include <string>
#include <vector>

class ScriptedInput
{
public:
  // The script of ZORVIK_SCRIPT; false (nothing to run) without one or when it cannot be read.
  bool LoadFromEnvironment();
  void Load(const std::vector<std::string>& lines) { steps = lines; next = 0; stepStart = -1; }
  // One step of the script, from the program's tick; true while steps remain.
  bool Tick();
  bool Running() const { return next < steps.size(); }

  // A virtual-space position in window pixels for a window of width by height.
  static void VirtualToWindow(float x, float y, int width, int height, int* px, int* py);

private:
  bool Step(const std::string& line);
  std::vector<std::string> steps;
  size_t next = 0;
  double stepStart = -1;
  std::string shotFolder;
  bool keyDown = false;
  double waitLimit = 20.0;
};

// The program's script (null when none runs).
ScriptedInput* ScriptedInputGet();
void ScriptedInputStartFromEnvironment();
void ScriptedInputTick();
