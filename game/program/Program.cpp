// Program.cpp - the game's program object.
//
//   1. Start-up (InitCB)
//   2. Window, device and graphics objects
//   3. Input and the game controllers
//   4. Tick and shut-down
//   5. Callbacks installed into other modules
#include "Account.h"
#include "AccountWeb.h"
#include "Countries.h"
#include "User.h"
#include "Program.h"
#include "ScriptedInput.h"

#include "ComputerData.h"
#include "Config.h"
#include "CurlInterface.h"
#include "EngControllers.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngFile.h"
#include "EngFont.h"
#include "EngInput.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "EngBlend.h"
#include "EngRandom.h"
#include "EngPictureChooser.h"
#include "EngPrefFolder.h"
#include "Game.h"
#include "MWin.h"
#include "GetFileWin.h"
#include "Main.h"
#include "Resolution.h"
#include "SaveNotices.h"
#include "StartupDialogView.h"
#include "ZorvikScreenIds.h"
#include "ZorvikScreens.h"
#include "ZorvikSkin.h"
#include "Sounds.h"

#include <cstdio>
#include <cstring>
#include <new>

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
  main_game = nullptr;
  // A save that fails from now on is told to the player; saves killed before their rename last time
  // left temporaries beside the files they were to replace.
  SaveNoticesInstall();
  EngFileRemoveLeftoverTemporaries(PrefFolderGetMainFolder(0));
  ScriptedInputStartFromEnvironment();

  ResolutionSettings* settings = ResolutionGetSettings();
  if (!EngLanguagesInit("Data/Texts", settings->languageName, 0) || !EngLanguagesInitAddCommonTextsPath() ||
      !EngLanguagesInitFinished())
  {
    DebugError(ENG_FN, "Could not load the language files");
    return 0;
  }
  // Player files are encrypted; files of the older version are converted when first loaded.
  ModulesSettings modules{};
  modules.Encryption = 1;
  modules.Convert = UserConvertUserFile_V2;
  ModulesSetup(&modules, Program_GetModulesItemFilenameCB);
  // The 1024 flags picture; the country screen keeps it when it continues.
  CountrySetup(1, 0, nullptr, nullptr, 0, 0);
  // The online account's program-wide options (a profile makes its account when it loads), the
  // players' name rules for names chosen online, and the country names for the account's code.
  Account_SetupGlobalVariables(1, 0, 0, 0, 2);
  Account_SetLocalNameCheck(UserCheckNameIsAcceptable);
  Account_SetCountryNameLookup([](const char* code, char* name, int size) {
    int number = code && *code ? CountryGetCountryNumFromCode(code, true) : -1;
    snprintf(name, size_t(size), "%s", number >= 0 ? CountryGetCountryNameFromNum(number) : "");
  });
  // Pictures (the account's photo) are chosen through the game's own file chooser.
  EngPictureChooserSetFileChooserMaker([]() -> EngPictureFileChooser* { return new GetFileWin(); });

  EngProgram::SetMainDeviceType(ENG_DEVICE_MAIN);
  // The session's draws (rooms, tables, the umpire, the demo's players) repeat with this seed given as
  // ZORVIK_RANDOM_SEED.
  DebugInfo("Random seed %u", EngMiscSessionSeed());

  bool forceDialog = ProgramIsConfigurationCommand(commandLine);
  // The weekly check saves the settings with this program's version, so whether they were last saved
  // by another version is read before it: settings of another version always show the dialog.
  bool otherVersion = ResolutionLoadSettings() && !EngMiscFloatsAlmostEqual(settings->programVersion, MainGetVersion());
  MainSetupOnlineServices();
  if (ResolutionDoWeeklyVersionCheck())
  {
    DebugInfo("A newer version is being fetched: not starting");
    return -1;
  }
  bool skipDialog = !forceDialog && !otherVersion && ResolutionLoadSettings() && !settings->showDialog &&
                    EngMiscFloatsAlmostEqual(settings->programVersion, MainGetVersion());
  if (!skipDialog)
  {
    settings->showDialog = 1;
    char result = ResolutionDoDialog();
    if (result < 0)
      DebugInfo("Start-up settings closed: not starting");
    else if (result == 0)
      DebugError(ENG_FN, "Start-up settings failed");
    if (result <= 0)
      return result;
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

  // Without the computer players' data nothing can be played: refuse to start (a failing exit) before
  // a window opens.
  if (!ComputerDataInit())
    return 0;

  main_game = new (std::nothrow) Game(this, nullptr, 0);
  DebugAssert(main_game != nullptr, ENG_FN, "No game");
  // The country screen's Continue, when the start screen sent a player without a country there.
  CountrySetContinueCallback(Program_CountryChangedCB, nullptr);
  return 1;
}

void Program_CountryChangedCB(const char* code, void*)
{
  Game* game = main_game;
  if (!game)
    return;
  UserClass* user = game->GetUser(1);
  if (code && user && user->IsLoaded())
  {
    char country[3] = {};
    snprintf(country, sizeof country, "%s", code);
    user->UpdateCountryCode(country);
  }
  if (ZorvikScreens* screens = game->GetScreens(0))
    screens->GoToScreen(SCREEN_STAR);
}

// ================================================================================================
// 2. Window, device and graphics objects
// ================================================================================================
char Program::PreCreateWindowCB(EngWindow* window, _EngCreateWindowParms* parms)
{
  return main_game ? main_game->PreCreateWindow() : 0;
}

char Program::PreDeviceInitCB()
{
  ConfigCheckSettingsFile();
  SoundsSetup();
  return main_game ? main_game->PreDeviceInit() : 0;
}

char Program::PostDeviceInitCB()
{
  SetupInput();
  return main_game ? main_game->Post3dInit() : 0;
}

Game* Program::GetGame() const { return main_game; }

bool Program::CreateGraphicsObjectsCB() { return CreateMainGraphics() && main_game && main_game->CreateGraphicsObjects(); }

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
  // The interface font as the skin makes it (shadowed glyphs at the interface's size).
  if (!ZorvikMWinCreateFontApart(0, kMainFontFile, &g_mainFont, 0))
  {
    DebugError(ENG_FN, "ZorvikMWinCreateFontApart() failed");
    return false;
  }
  return true;
}

void Program::DestroyGraphicsObjectsCB()
{
  if (main_game)
    main_game->DestroyGraphicsObjects();
  g_mainFont.Destroy();
}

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
  if (!main_game)
  {
    DebugError(ENG_FN, "No game.");
    return;
  }
  main_game->ProcessControllerInput(action);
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
  if (main_game)
  {
    main_game->Tick();
    SaveNoticesShow(main_game->GetMWin(1), StartupDialogIsUnattended());
  }
  ScriptedInputTick();
  return true;
}

void Program::RenderCB()
{
  if (main_game && EngDeviceGetCurrent())
    main_game->Render();
}

bool Program::InputCB(_EngDesktopInputType kind, EngInputParm1 p1, EngInputParm2 p2)
{
  return main_game && main_game->ProcessInput(int(kind), p1, p2);
}

void Program::ComputerSleepingCB(bool sleeping)
{
  if (main_game)
    main_game->ComputerSleepingCB(sleeping ? 1 : 0);
}

void Program::ActivatedCB(bool active)
{
  if (main_game)
    main_game->Activated(active ? 1 : 0);
}

// A minimised window (also a full-screen game that lost the focus) draws nothing and plays nothing,
// but its network session goes on: the other side would otherwise lose it.
void Program::MinimisedTickCB()
{
  if (main_game)
    main_game->TickNetworkWhileMinimised();
}

void Program::MinimisedCB(bool minimised)
{
  if (main_game)
    main_game->Minimised(minimised ? 1 : 0);
}

void Program::DisplayChangedCB()
{
  if (main_game)
    main_game->GraphicsRecreated();
  ResolutionUpdateSettingsFromCurrent();
  ResolutionPassModesToWindow();
}

void Program::PreDestroyDeviceCB()
{
  if (main_game)
    main_game->SaveAllOnExit();
  ShutdownInput();
}

void Program::ExitCB()
{
  MWinSetSoundPlayCallback(nullptr, nullptr);
  if (main_game)
  {
    main_game->Exit();
    // Config.dat belongs to no player: written as the game ends.
    ConfigSaveSettings();
    delete main_game;
    main_game = nullptr;
  }
  SoundsShutdown();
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
