// ScriptedInput.cpp - the end-to-end tests' script of player actions (see ScriptedInput.h).
#include "ScriptedInput.h"

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngMain.h"
#include "EngProgram.h"
#include "EngWindow.h"
#include "ControlModes.h"
#include "DesignServices.h"
#include "Game.h"
#include "Input.h"
#include "GameParts.h"
#include "Program.h"

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace
{
std::unique_ptr<ScriptedInput> g_script;

SDL_Window* MainSdlWindow()
{
  EngProgram* program = main_game ? static_cast<EngProgram*>(main_game->GetProgram()) : nullptr;
  EngWindow* window = program ? program->GetMainWindow() : nullptr;
  return window ? static_cast<SDL_Window*>(window->GetPlatformHandle()) : nullptr;
}

void PushKey(SDL_Keycode key, bool down)
{
  SDL_Event e = {};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  if (SDL_Window* w = MainSdlWindow())
    e.key.windowID = SDL_GetWindowID(w);
  SDL_PushEvent(&e);
}

void PushClick(int x, int y)
{
  SDL_Window* w = MainSdlWindow();
  const Uint32 id = w ? SDL_GetWindowID(w) : 0;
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

EngUInt32 ScreenId(const std::string& s)
{
  if (s.size() != 4)
    return 0;
  return (EngUInt32(EngUInt8(s[0])) << 24) | (EngUInt32(EngUInt8(s[1])) << 16) | (EngUInt32(EngUInt8(s[2])) << 8) |
         EngUInt32(EngUInt8(s[3]));
}
}  // namespace

void ScriptedInput::VirtualToWindow(float x, float y, int width, int height, int* px, int* py)
{
  *px = static_cast<int>(x * width / 640.0f + 0.5f);
  *py = static_cast<int>(y * height / 480.0f + 0.5f);
}

bool ScriptedInput::LoadFromEnvironment()
{
  const char* path = getenv("ZORVIK_SCRIPT");
  if (!path || !*path)
    return false;
  std::ifstream in(path);
  if (!in)
  {
    DebugInfo("Script> cannot read %s", path);
    return false;
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#')
      lines.push_back(line);
  Load(lines);
  const char* shots = getenv("ZORVIK_SCRIPT_SHOTS");
  shotFolder = shots && *shots ? shots : ".";
  DebugInfo("Script> %d steps", int(lines.size()));
  return true;
}

bool ScriptedInput::Tick()
{
  if (!Running())
    return false;
  if (stepStart < 0)
    stepStart = EngMainGetTime();
  const std::string& line = steps[next];
  if (Step(line))
  {
    DebugInfo("Script> %s", line.c_str());
    ++next;
    stepStart = -1;
  }
  else if (EngMainGetTime() - stepStart > waitLimit)
  {
    DebugInfo("Script> timed out: %s", line.c_str());
    next = steps.size();
    EngMiscCloseProgram();
  }
  return Running();
}

bool ScriptedInput::Step(const std::string& line)
{
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  Game* game = main_game;
  if (verb == "wait")
  {
    double seconds = 0;
    in >> seconds;
    return EngMainGetTime() - stepStart >= seconds;
  }
  if (verb == "screen")
  {
    std::string id;
    in >> id;
    return game && game->GetGameState() == GAME_STATE_INTRO && game->GetParts()->CurrentScreen() == ScreenId(id);
  }
  if (verb == "state")
  {
    int state = -1;
    in >> state;
    return game && game->GetGameState() == state;
  }
  if (verb == "point")
    return game && game->match.vars.points[0] + game->match.vars.points[1] + game->match.vars.games[0] +
                       game->match.vars.games[1] > 0;
  if (verb == "key")
  {
    std::string name;
    in >> name;
    // The game reads its keys' states once a tick: the key stays down for a tenth of a second.
    const SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
    if (!keyDown)
    {
      PushKey(key, true);
      keyDown = true;
      return false;
    }
    if (EngMainGetTime() - stepStart < 0.1)
      return false;
    PushKey(key, false);
    keyDown = false;
    return true;
  }
  if (verb == "type")
  {
    // The text as the keyboard's text input gives it (the text edits take it, not the keys).
    std::string text;
    std::getline(in >> std::ws, text);
    SDL_Event e = {};
    e.type = SDL_TEXTINPUT;
    if (SDL_Window* w = MainSdlWindow())
      e.text.windowID = SDL_GetWindowID(w);
    snprintf(e.text.text, sizeof e.text.text, "%s", text.c_str());
    SDL_PushEvent(&e);
    return true;
  }
  if (verb == "click")
  {
    float x = 0, y = 0;
    in >> x >> y;
    int w = 640, h = 480;
    if (SDL_Window* window = MainSdlWindow())
      SDL_GetWindowSize(window, &w, &h);
    int px = 0, py = 0;
    VirtualToWindow(x, y, w, h, &px, &py);
    PushClick(px, py);
    return true;
  }
  if (verb == "shot")
  {
    std::string name;
    in >> name;
    EngDevice* device = EngDeviceGetCurrent();
    const std::string file = shotFolder + "/" + name + ".png";
    if (!device || !device->SaveScreenCaptureToFile(file.c_str(), 4, false))
      DebugInfo("Script> screenshot %s failed", file.c_str());
    return true;
  }
  if (verb == "log")
    return true;
  if (verb == "hold")
  {
    // The mouse device's events reach the game through the input layer's polling, which reads the
    // system's button state rather than the event queue: the press goes in where the poll delivers it.
    int button = 0;
    double seconds = 0;
    in >> button >> seconds;
    Input* input = game ? game->GetInput() : nullptr;
    if (!input || button < 0 || button > 2)
      return true;
    const int device = input->play[0].activeDevice;
    const int element = device >= 0 && device < INPUT_MAX_DEVICES
                          ? input->play[0].devices[device].elements[INPUT_ACTION_SHOT_LOB + button]
                          : -1;
    if (element < 0)
    {
      DebugInfo("Script> no button %d on the player's device", button);
      return true;
    }
    const bool release = keyDown && EngMainGetTime() - stepStart >= seconds;
    if (keyDown && !release)
      return false;
    _DeviceDataInfo event = {ENG_CONTROL_UNKNOWN, release ? 0.0f : 128.0f, 0, EngUInt8(release ? 0 : 1)};
    input->UserDeviceDataCB(0, device, element, &event);
    keyDown = !release;
    return release;
  }
  if (verb == "timeout")
  {
    double seconds = 0;
    if (in >> seconds && seconds > 0)
      waitLimit = seconds;
    return true;
  }
  if (verb == "option")
  {
    // The options a player sets on the option screens, for a test that plays a whole match quickly.
    std::string name;
    int value = -1;
    in >> name >> value;
    PlayerOptions* options = DesignGetOptions(0);
    if (!options)
      DebugInfo("Script> no player for: %s", line.c_str());
    else if (name == "ControlMode" && value >= 0 && value < NUM_CONTROL_MODES)
      options->ModeSettings.ControlMode = value;
    else if (name == "GameSpeed" && value >= 0 && value <= 9)
      options->Settings.GameSpeed = EngUInt8(value);
    else
      DebugInfo("Script> unknown option: %s", line.c_str());
    return true;
  }
  if (verb == "quit")
  {
    EngMiscCloseProgram();
    return true;
  }
  DebugInfo("Script> unknown step: %s", line.c_str());
  return true;
}

ScriptedInput* ScriptedInputGet() { return g_script.get(); }

void ScriptedInputStartFromEnvironment()
{
  auto script = std::make_unique<ScriptedInput>();
  if (script->LoadFromEnvironment())
    g_script = std::move(script);
}

void ScriptedInputTick()
{
  if (g_script && !g_script->Tick())
    g_script.reset();
}
