// Program.h - the game's program object: the engine's callbacks as the game answers them.
//
// Start-up (InitCB): the web library, the languages, the command line and the start-up settings (with
// their dialog when it is due), then the game itself. Results follow the engine's protocol: 1 go on,
// a negative value stop quietly (the dialog was closed, an update is being fetched), 0 a failure.
#pragma once

#include "EngProgram.h"

class EngControllers;
class EngFont;
class Game;
struct EngControllersAction;

class Program : public EngProgram
{
public:
  Program() = default;
  ~Program() override = default;

  char InitCB(char* commandLine) override;
  // The game chooses the loop and loads Config.dat.
  char PreCreateWindowCB(EngWindow* window, _EngCreateWindowParms* parms) override;
  // The options file check, then the game's own step.
  char PreDeviceInitCB() override;
  // Input devices and game controllers (a failure only logs), then the game's own step.
  char PostDeviceInitCB() override;
  // The main font and the game's graphics; false when either cannot be made.
  bool CreateGraphicsObjectsCB() override;
  void DestroyGraphicsObjectsCB() override;
  // No device: false. No window: true and nothing else. Otherwise the controllers, then the game.
  bool TickCB() override;
  void RenderCB() override;
  bool InputCB(_EngDesktopInputType kind, EngInputParm1 p1, EngInputParm2 p2) override;
  void ComputerSleepingCB(bool sleeping) override;
  void ActivatedCB(bool active) override;
  void MinimisedCB(bool minimised) override;
  void MinimisedTickCB() override;
  // The device was made again (a mode change): the game refreshes, the start-up settings follow.
  void DisplayChangedCB() override;
  // The game saves what it keeps, then input and controllers end.
  void PreDestroyDeviceCB() override;
  // The game ends (Config.dat saved) and is deleted; the web library and languages end.
  void ExitCB() override;

  // The game is main_game (made in InitCB, deleted in ExitCB); tests may make their own.
  Game* GetGame() const;
  EngControllers* GetControllers() const { return controllers; }

private:
  bool CreateMainGraphics();
  bool CreateFont();
  bool SetupInput();
  void ShutdownInput();
  void ControllerInputOccurredCB(EngControllersAction* action);
  static void ControllerInputOccurredCB_Static(EngControllersAction* action, void* program);

  EngControllers* controllers = nullptr;  // from PostDeviceInitCB until the device goes
};

// True when the command line forces the start-up settings dialog: exactly "CONFIGURATION".
bool ProgramIsConfigurationCommand(const char* commandLine);
// The interface's main font (made with the graphics objects).
EngFont* ProgramGetMainFont();
// What the player-file module asks for by item: item 0 is the picture of the player screens.
const char* Program_GetModulesItemFilenameCB(int item);
// The game replaces no picture texture: logged and refused.
char Program_SetEngPictureTextureFileOverwriteCB(const char* name, const char* file, char* out, int size);

// The country screen's Continue for the start screen's country choice: player 1's country becomes code,
// then the start screen.
void Program_CountryChangedCB(const char* code, void* unused);
