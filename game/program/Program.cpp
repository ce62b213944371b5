// Program.cpp - the game's program object.
//
//   1. Start-up (InitCB)
//   2. Window, device and graphics objects
//   3. Input and the game controllers
//   4. Tick and shut-down
//   5. Callbacks installed into other modules
#include "Program.h"

#include "ComputerData.h"
#include "CurlInterface.h"
#include "EngControllers.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngFont.h"
#include "EngInput.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "EngMisc.h"
#include "EngPictureChooser.h"
#include "GetFileWin.h"
#include "Main.h"
#include "Resolution.h"

#include <cstring>

namespace
{
EngFont g_mainFont;
constexpr const char* kMainFontFile = "Data/Main/VeraBd.ttf";
}  // namespace

bool ProgramIsConfigurationCommand(const char* commandLine)
{
  return commandLine && strcmp(commandLine, "CONFIGURATION") == 0;
}

EngFont* ProgramGetMainFont() { return &g_mainFont; }

// ================================================================================================
// 1. Start-up
// ================================================================================================
char Program::InitCB(char* commandLine)
{
  CurlInterface_InitCurl();

  ResolutionSettings* settings = ResolutionGetSettings();
  if (!EngLanguagesInit("Data/Texts", settings->languageName, 0) || !EngLanguagesInitAddCommonTextsPath() ||
      !EngLanguagesInitFinished())
  {
    DebugError(ENG_FN, "Could not load the language files");
    return 0;
  }
  // Pictures (the account's photo) are chosen through the game's own file chooser.
  EngPictureChooserSetFileChooserMaker([]() -> EngPictureFileChooser* { return new GetFileWin(); });

  EngProgram::SetMainDeviceType(ENG_DEVICE_MAIN);

  bool forceDialog = ProgramIsConfigurationCommand(commandLine);
  if (ResolutionDoWeeklyVersionCheck())
    return -1;
  bool skipDialog = !forceDialog && ResolutionLoadSettings() && !settings->showDialog &&
                    EngMiscFloatsAlmostEqual(settings->programVersion, MainGetVersion());
  if (!skipDialog)
  {
    settings->showDialog = 1;
    char result = ResolutionDoDialog();
    if (result <= 0)
    {
      DebugInfo(result < 0 ? "Start-up settings closed: not starting" : "Start-up settings failed");
      return result;
    }
  }
  if (settings->languageName[0])
    EngLanguagesSetCurrentLanguage(settings->languageName);

  // The file keeps the show-dialog flag set until the settings are next saved by the game, so a start
  // that fails before then shows the dialog again.
  uint8_t showDialog = settings->showDialog;
  settings->showDialog = 1;
  ResolutionUpdateSettingsFromCurrent();
  ResolutionSaveSettings();
  settings->showDialog = showDialog;

  // Without the computer players' data nothing can be played: refuse to start (a failing exit).
  if (!ComputerDataInit())
    return 0;
  return 1;
}

// ================================================================================================
// 2. Window, device and graphics objects
// ================================================================================================
char Program::PreCreateWindowCB(EngWindow* window, _EngCreateWindowParms* parms)
{
  SetMainLoopType(ENG_LOOP_CONSTANT_FRAME_RATE);
  ConstantFrameRateLoopSetAdaptive();
  return 1;
}

char Program::PostDeviceInitCB()
{
  SetupInput();
  return 1;
}

bool Program::CreateGraphicsObjectsCB() { return CreateMainGraphics(); }

bool Program::CreateMainGraphics()
{
  if (EngMainGetDeviceType() == ENG_DEVICE_MAIN)
    if (EngDevice* device = EngDeviceGetCurrent())
      device->TurnOnSpecular(true);
  if (!CreateFont())
  {
    DebugError(ENG_FN, "Could not create font");
    return false;
  }
  return true;
}

bool Program::CreateFont()
{
  if (g_mainFont.IsCreated())
    return true;
  EngFontSetLogMissingChars(0);
  if (!g_mainFont.CreateFromFontFile(kMainFontFile, 0, 0, 32, 32, 255, nullptr, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1))
  {
    DebugError(ENG_FN, "Main font creation failed");
    return false;
  }
  return true;
}

void Program::DestroyGraphicsObjectsCB() { g_mainFont.Destroy(); }

// ================================================================================================
// 3. Input and the game controllers
// ================================================================================================
bool Program::SetupInput()
{
  EngInputInit();
  EngInputSetDevicesToUse(1, 1, 1, 1);
  if (!EngInputSetup())
  {
    DebugError(ENG_FN, "EngInputSetup() Failed");
    return false;
  }
  EngInputCreateAllDevices();
  controllers = new EngControllers(false, ControllerInputOccurredCB_Static, this, nullptr, true, false);
  controllers->RescanControllers();
  return true;
}

void Program::ShutdownInput()
{
  if (controllers)
  {
    controllers->UnacquireControllers(1);
    delete controllers;
    controllers = nullptr;
  }
  EngInputUnacquireAllDevices(1);
  EngInputExit();
}

void Program::ControllerInputOccurredCB_Static(EngControllersAction* action, void* program)
{
  static_cast<Program*>(program)->ControllerInputOccurredCB(action);
}

void Program::ControllerInputOccurredCB(EngControllersAction* action)
{
  DebugError(ENG_FN, "No game.");
}

// ================================================================================================
// 4. Tick and shut-down
// ================================================================================================
bool Program::TickCB()
{
  if (!EngDeviceGetCurrent())
    return false;
  if (!GetMainWindow())
    return true;
  if (controllers)
    controllers->Tick();
  return true;
}

void Program::PreDestroyDeviceCB() { ShutdownInput(); }

void Program::ExitCB()
{
  CurlInterface_CleanupCurl();
  EngLanguagesExit();
}

// ================================================================================================
// 5. Callbacks installed into other modules
// ================================================================================================
const char* Program_GetModulesItemFilenameCB(int item)
{
  if (item == 0)
    return "Data/Main/1247.jpg";
  DebugError(ENG_FN, "Unexpected item %d", item);
  return "";
}

char Program_SetEngPictureTextureFileOverwriteCB(const char* name, const char* file, char* out, int size)
{
  DebugError(ENG_FN, "Unexpected file <%s>", file ? file : "");
  return 0;
}
