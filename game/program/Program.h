// Program.h - the game's program object: the engine's callbacks as the game answers them.
//
// Start-up (InitCB): the web library, the languages, the command line and the start-up settings (with
// their dialog when it is due), then the game itself. Results follow the engine's protocol: 1 go on,
// a negative value stop quietly (the dialog was closed, an update is being fetched), 0 a failure.
#pragma once

#include "EngProgram.h"

class EngControllers;
class EngFont;
struct EngControllersAction;

class Program : public EngProgram
{
public:
  Program() = default;
  ~Program() override = default;

  char InitCB(char* commandLine) override;
  // The game runs the constant-frame-rate loop with the adaptive target.
  char PreCreateWindowCB(EngWindow* window, _EngCreateWindowParms* parms) override;
  char PostDeviceInitCB() override;
  // The main font (and what the game makes); false when the font cannot be made.
  bool CreateGraphicsObjectsCB() override;
  void DestroyGraphicsObjectsCB() override;
  bool TickCB() override;
  void PreDestroyDeviceCB() override;
  void ExitCB() override;

  EngControllers* GetControllers() const { return controllers; }

private:
  bool CreateMainGraphics();
  bool CreateFont();
  bool SetupInput();
  void ShutdownInput();
  void ControllerInputOccurredCB(EngControllersAction* action);
  static void ControllerInputOccurredCB_Static(EngControllersAction* action, void* program);

  EngControllers* controllers = nullptr;
};

// True when the command line forces the start-up settings dialog: exactly "CONFIGURATION".
bool ProgramIsConfigurationCommand(const char* commandLine);
// The interface's main font (made with the graphics objects).
EngFont* ProgramGetMainFont();
// What the player-file module asks for by item: item 0 is the picture of the player screens.
const char* Program_GetModulesItemFilenameCB(int item);
// The game replaces no picture texture: logged and refused.
char Program_SetEngPictureTextureFileOverwriteCB(const char* name, const char* file, char* out, int size);
