// ScriptedInput.cpp - the end-to-end tests' script of player actions (see ScriptedInput.h).
#include "ScriptedInput.h"

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngMain.h"
#include "EngProgram.h"
#include "EngWindow.h"
#include "Game.h"
#include "GameParts.h"
#include "Program.h"

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace
{
constexpr double kWaitLimit = 20.0;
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
  else if (EngMainGetTime() - stepStart > kWaitLimit)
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
