// Resolution.cpp - the start-up settings module.
//
//   1. Module state and set-up
//   2. Defaults, loading and saving Resolution.dat
//   3. The record and the engine's display settings
//   4. The weekly version check
//   5. The dialog and the internet test
#include "Resolution.h"

#include "EngDate.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "EngMemory.h"
#include "EngMiscSystem.h"
#include "EngPrefFolder.h"
#include "EngProgram.h"
#include "EngResModes.h"
#include "EngWindow.h"
#include "Main.h"
#include "StartupDialog.h"
#include "StartupDialogView.h"
#include "User.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <memory>
#include <string>

// ================================================================================================
// 1. Module state and set-up
// ================================================================================================
namespace
{
ResolutionSetupValues g_setup;
ResolutionSettings& g_record = *ResolutionGetSettings();
ResolutionOnlineServices g_services;
void (*g_today)(_EngMiscDate*) = nullptr;
void WriteSettings();
char g_fileName[PREF_FOLDER_MAX_PATH];

bool IsSetup(const char* fn)
{
  if (g_setup.productNumber != RESOLUTION_NOT_SETUP)
    return true;
  DebugError(fn, "Module not setup");
  return false;
}

// The engine has no vertical-sync global of its own: the window-creation record carries it, and the
// main window keeps a copy of that record once it exists.
int CurrentVSync()
{
  if (EngWindow* window = EngMainGetMainWindow())
    return window->GetParms().presentationChoice;
  return MainGetCreateWindowParms()->presentationChoice;
}

// Text fields come from the disk: make sure each is terminated within its field, and that the values
// with a fixed range are in it, so nothing downstream reads past a field or indexes past a list.
void Sanitise(ResolutionSettings* r)
{
  r->languageName[sizeof(r->languageName) - 1] = 0;
  r->reservedText[sizeof(r->reservedText) - 1] = 0;
  r->lastPlayerName[sizeof(r->lastPlayerName) - 1] = 0;
  if (r->mouseSync < 0 || r->mouseSync > 2)
    r->mouseSync = 2;
  if (r->cursorType > 1)
    r->cursorType = 1;
  if (r->soundOutputMode < 1 || r->soundOutputMode > 2)
    r->soundOutputMode = 2;
  r->windowed = r->windowed ? 1 : 0;
}
}  // namespace

static void UpdateSettingsFromCurrent();

bool ResolutionSetup(const ResolutionSetupValues& values)
{
  g_setup = values;
  ResolutionRecordSetWriter(&WriteSettings);
  ResolutionRecordSetUpdater(&UpdateSettingsFromCurrent);
  return true;
}

const ResolutionSetupValues& ResolutionGetSetup() { return g_setup; }
void ResolutionSetOnlineServices(const ResolutionOnlineServices& services) { g_services = services; }
void ResolutionSetDateSource(void (*today)(_EngMiscDate*)) { g_today = today; }

// ================================================================================================
// 2. Defaults, loading and saving
// ================================================================================================
const char* ResolutionGetFileName()
{
  EngSafeStrcpy(g_fileName, PrefFolderGetMainFolderWithFileAppended("Resolution.dat"), sizeof(g_fileName));
  return g_fileName;
}

void ResolutionSetDefaults()
{
  ResolutionSettings& r = g_record;
  memset(&r, 0, sizeof(r));
  r.formatVersion = g_setup.formatVersion;
  r.programVersion = g_setup.programVersion;
  r.showDialog = 1;
  r.windowed = 0;
  r.windowX = r.windowY = -1;
  int left = 0, top = 0, width = 0, height = 0;
  EngMiscGetDesktopDimensions(&left, &top, &width, &height, 1, 1);
  r.windowWidth = width;
  r.windowHeight = height;
  r.windowBits = 32;
  EngMiscGetDesktopDimensions(&left, &top, &width, &height, 0, 1);
  r.fullScreenWidth = width;
  r.fullScreenHeight = height;
  r.fullScreenBits = 32;
  r.refreshRate = 60;
  r.tableTextureLevel = 1;
  r.roomTextureLevel = 1;
  EngLanguagesSetLangNameStringToEnglish(r.languageName, 0, 0);
  r.languageChosen = 1;
  r.mouseSync = 2;
  r.cursorType = 1;
  r.soundOn = 1;
  r.extraBoxValue = 1;
  r.internetTest[0] = r.internetTest[1] = RESOLUTION_TEST_NOT_DONE;
  r.reserved356[1] = 1;
  r.soundOutputMode = 2;
}

namespace
{
// The last player of a start-up settings file set aside in this run: the defaults that take its place
// keep the name, so "Continue" still offers that player.
char g_keptPlayer[sizeof(ResolutionSettings::lastPlayerName)] = "";

void UseDefaultsKeepingThePlayer()
{
  ResolutionSetDefaults();
  EngSafeStrcpy(g_record.lastPlayerName, g_keptPlayer, sizeof(g_record.lastPlayerName));
}

// A file that was read but cannot be used is moved aside (the next save starts a new one) and its last
// player kept; why names the file's fault.
void SetAside(const char* name, const ResolutionSettings* read, const std::string& why)
{
  // The last player's name is kept only when it is one a player could have (a damaged file's bytes
  // are no name).
  if (read)
  {
    EngSafeStrcpy(g_keptPlayer, read->lastPlayerName, sizeof(g_keptPlayer));
    g_keptPlayer[sizeof(g_keptPlayer) - 1] = 0;
    if (!UserIsNameUsableForFiles(g_keptPlayer))
      g_keptPlayer[0] = 0;
  }
  const std::string kept = g_keptPlayer[0] ? std::string(", the last player (") + g_keptPlayer + ") kept" : "";
  EngFileSetAside(name, ("Start-up settings " + why + ": defaults used" + kept).c_str());
}
}  // namespace

char ResolutionLoadSettings()
{
  if (!IsSetup(ENG_FN))
    return 0;
  const char* name = ResolutionGetFileName();
  const EngFileState state = EngFileGetState(name);
  if (state == ENG_FILE_MISSING)
  {
    UseDefaultsKeepingThePlayer();
    return 0;
  }
  EngFile file;
  if (state != ENG_FILE_READABLE || !file.OpenForReading(name, 0))
  {
    // Logged once (the settings are read more than once at start); the file stays, no save goes over it.
    static std::string logged;
    if (logged != name)
      DebugError(ENG_FN, "Start-up settings <%s> cannot be read (kept as it is): defaults used", name);
    logged = name;
    UseDefaultsKeepingThePlayer();
    return 0;
  }
  const unsigned size = file.GetSize();
  ResolutionSettings read;
  if (size != RESOLUTION_FILE_SIZE || !file.Read(&read, sizeof(read), 1))
  {
    file.Close();
    SetAside(name, nullptr, "of the wrong size (" + std::to_string(size) + " bytes)");
    UseDefaultsKeepingThePlayer();
    return 0;
  }
  file.Close();
  if (read.formatVersion != g_setup.formatVersion)
  {
    char why[96];
    snprintf(why, sizeof why, "of format version %g, not %g", double(read.formatVersion), double(g_setup.formatVersion));
    SetAside(name, &read, why);
    UseDefaultsKeepingThePlayer();
    return 0;
  }
  Sanitise(&read);
  g_record = read;
  if (!ResolutionSetSettings())
  {
    SetAside(name, &read, "with display values that cannot be used");
    UseDefaultsKeepingThePlayer();
    return 0;
  }
  if (g_record.programVersion != g_setup.programVersion)
  {
    g_record.internetTest[0] = g_record.internetTest[1] = RESOLUTION_TEST_NOT_DONE;
    g_record.reserved314[0] = g_record.reserved314[1] = 0;
  }
  return 1;
}

namespace
{
// Writes a copy of the record with the current program version: through a temporary file renamed into
// place, so a failed write leaves the old settings as they were. A failure is logged here; the file layer
// reports it to the game, which tells the player once per session (no box that waits at every save).
void WriteFile(const ResolutionSettings& record)
{
  ResolutionSettings copy = record;
  copy.programVersion = g_setup.programVersion;
  const char* name = ResolutionGetFileName();
  EngFile file;
  if (!file.OpenForSaving(name, 0))
  {
    DebugError(ENG_FN, "Could not create file  %s  . Ensure the disk is not full and has writing permission.", name);
    return;
  }
  const bool wrote = file.Write(&copy, sizeof(copy));
  if (!file.FinishSaving() || !wrote)
    DebugError(ENG_FN, "Could not write to file  %s  .", name);
}
}  // namespace

namespace
{
bool DisplayValuesOk(const ResolutionSettings& r)
{
  return r.windowWidth > 0 && r.windowHeight > 0 && r.fullScreenWidth > 0 && r.fullScreenHeight > 0 &&
         r.windowBits > 0 && r.fullScreenBits > 0;
}

// The display sizes and depths as a log line shows them.
std::string DisplayValuesText(const ResolutionSettings& r)
{
  char text[128];
  snprintf(text, sizeof(text), "window %d x %d, %d bits; full screen %d x %d, %d bits", int(r.windowWidth),
           int(r.windowHeight), int(r.windowBits), int(r.fullScreenWidth), int(r.fullScreenHeight),
           int(r.fullScreenBits));
  return text;
}

// Settings without a display size are never stored (the next start would refuse the whole file): the
// desktop's sizes take the place of those missing, the rest stays.
void GiveDisplayValuesTheDesktops()
{
  if (DisplayValuesOk(g_record))
    return;
  const ResolutionSettings kept = g_record;
  DebugWarningFn("ResolutionSaveSettings", "Display settings without a size (%s): the desktop's are saved",
                 DisplayValuesText(kept).c_str());
  ResolutionSetDefaults();
  ResolutionSettings& r = g_record;
  const ResolutionSettings desktop = r;
  r = kept;
  if (r.windowWidth <= 0 || r.windowHeight <= 0 || r.windowBits <= 0)
  {
    r.windowWidth = desktop.windowWidth;
    r.windowHeight = desktop.windowHeight;
    r.windowBits = desktop.windowBits;
  }
  if (r.fullScreenWidth <= 0 || r.fullScreenHeight <= 0 || r.fullScreenBits <= 0)
  {
    r.fullScreenWidth = desktop.fullScreenWidth;
    r.fullScreenHeight = desktop.fullScreenHeight;
    r.fullScreenBits = desktop.fullScreenBits;
  }
}

// The record's writer (ResolutionSaveSettings, ResolutionRecord.h).
void WriteSettings()
{
  if (!IsSetup("ResolutionSaveSettings"))
    return;
  g_record.programVersion = g_setup.programVersion;
  ResolutionClampWindowToDesktop();
  GiveDisplayValuesTheDesktops();
  WriteFile(g_record);
  g_keptPlayer[0] = 0;  // the record saved says who the last player is from now on
}
}  // namespace

// ================================================================================================
// 3. The record and the engine's display settings
// ================================================================================================
char ResolutionSetSettings()
{
  if (!IsSetup(ENG_FN))
    return 0;
  const ResolutionSettings& r = g_record;
  if (!DisplayValuesOk(r))
  {
    DebugError(ENG_FN, "Bad resolution values (%s)", DisplayValuesText(r).c_str());
    return 0;
  }
  EngScreenWindowed = r.windowed;
  int width, height, vsync;
  if (r.windowed)
  {
    width = r.windowWidth;
    height = r.windowHeight;
    EngScreenBits = r.windowBits;
    EngMainAntiAliasingType = r.windowAAType;
    EngMainAntiAliasingQuality = r.windowAAQuality;
    vsync = r.windowVSync;
  }
  else
  {
    width = r.fullScreenWidth;
    height = r.fullScreenHeight;
    EngScreenBits = r.fullScreenBits;
    EngScreenRefresh = r.refreshRate;
    EngMainAntiAliasingType = r.fullScreenAAType;
    EngMainAntiAliasingQuality = r.fullScreenAAQuality;
    vsync = r.fullScreenVSync;
  }
  // With a window the size is the window's own; before it, the engine's size is the request.
  if (!EngMainGetMainWindow())
    EngMainComputeScreenMetrics(width, height);
  ResolutionClampWindowToDesktop();

  // Off, method 1 and method 2 become none (-1), 0 and 1.
  if (EngProgram* program = EngMainGetProgram())
    program->SetGPUSyncMethod(r.mouseSync != 0, r.mouseSync - 1, true);

  _EngCreateWindowParms* parms = MainGetCreateWindowParms();
  parms->windowed = EngScreenWindowed;
  if (EngScreenWindowed)
  {
    parms->x = r.windowX;
    parms->y = r.windowY;
  }
  parms->width = EngScreenWidth;
  parms->height = EngScreenHeight;
  parms->bitsPerPixel = EngScreenBits;
  parms->refreshRate = EngScreenRefresh;
  parms->presentationChoice = vsync;
  parms->antiAliasingType = EngMainAntiAliasingType;
  parms->antiAliasingQuality = EngMainAntiAliasingQuality;
  return 1;
}

// ResolutionUpdateSettingsFromCurrent (ResolutionRecord.h) once the module is set up.
static void UpdateSettingsFromCurrent()
{
  if (!IsSetup(ENG_FN))
    return;
  ResolutionClampWindowToDesktop();
  // A display without a size (not made yet, or going away) is no setting: the stored one stays, so the
  // file never holds sizes its own reader refuses.
  if (EngScreenWidth <= 0 || EngScreenHeight <= 0 || EngScreenBits <= 0)
  {
    DebugInfo("Display size not known (%d x %d, %d bits): the stored display settings stay", EngScreenWidth,
              EngScreenHeight, EngScreenBits);
    return;
  }
  ResolutionSettings& r = g_record;
  r.windowed = EngScreenWindowed ? 1 : 0;
  if (r.windowed)
  {
    if (EngWindow* window = EngMainGetMainWindow())
    {
      int x = 0, y = 0;
      if (window->GetWindowPos(&x, &y))
      {
        r.windowX = x;
        r.windowY = y;
      }
    }
    r.windowWidth = EngScreenWidth;
    r.windowHeight = EngScreenHeight;
    r.windowBits = EngScreenBits;
    r.windowVSync = uint8_t(CurrentVSync());
    r.windowAAType = EngMainAntiAliasingType;
    r.windowAAQuality = EngMainAntiAliasingQuality;
  }
  else
  {
    r.fullScreenWidth = EngScreenWidth;
    r.fullScreenHeight = EngScreenHeight;
    r.fullScreenBits = EngScreenBits;
    r.refreshRate = EngScreenRefresh;
    r.fullScreenVSync = uint8_t(CurrentVSync());
    r.fullScreenAAType = EngMainAntiAliasingType;
    r.fullScreenAAQuality = EngMainAntiAliasingQuality;
  }
  if (EngProgram* program = EngMainGetProgram())
    r.mouseSync = program->GetGPUSyncMethod() + 1;
  else
    DebugError(ENG_FN, "No main program");
  // The sound output here has one mode, so the stored sound output mode stays as the player left it.
}

void ResolutionPassModesToWindow()
{
  EngWindow* window = EngMainGetMainWindow();
  if (!window)
    return;
  const ResolutionSettings& r = g_record;
  window->SetModeSwitchSizes(r.windowWidth, r.windowHeight, r.windowBits, -1, r.windowX, r.windowY, r.fullScreenWidth,
                             r.fullScreenHeight, r.fullScreenBits, r.refreshRate);
}

void ResolutionClampWindowToDesktop()
{
  // A window that exists was already placed within the desktop by the window layer.
  if (!EngScreenWindowed || EngMainGetMainWindow())
    return;
  int left = 0, top = 0, width = 0, height = 0;
  EngMiscGetDesktopDimensions(&left, &top, &width, &height, 1, 1);
  if (width > 0 && height > 0 && (EngScreenWidth > width || EngScreenHeight > height))
    EngMainComputeScreenMetrics(EngScreenWidth > width ? width : EngScreenWidth,
                                EngScreenHeight > height ? height : EngScreenHeight);
}

// ================================================================================================
// 4. The weekly version check
// ================================================================================================
bool ResolutionRunVersionCheck()
{
  return g_services.versionCheck && g_services.versionCheck(g_setup.productNumber, g_setup.programVersion, g_setup.variant);
}

bool ResolutionDoWeeklyVersionCheck()
{
  if (!IsSetup(ENG_FN))
    return false;
  if (g_setup.productNumber == RESOLUTION_NO_WEEKLY_CHECK)
    return false;
  ResolutionLoadSettings();
  _EngMiscDate today;
  if (g_today)
    g_today(&today);
  else
    EngMiscGetTodaysDate(&today);
  _EngMiscDate limit = today;
  for (int i = 0; i < 7; ++i)
    EngMiscGetPreviousDay(&limit);
  bool mustClose = false;
  // A stored date after today (a clock that was wrong, a damaged file) would hold the check off for
  // good: it counts as due.
  bool due = !EngMiscIsDateAfterDate(&g_record.lastCheckDate, &limit) ||
             EngMiscIsDateAfterDate(&g_record.lastCheckDate, &today);
  if (due)
  {
    g_record.lastCheckDate = today;
    mustClose = ResolutionRunVersionCheck();
  }
  ResolutionSaveSettings();
  return mustClose;
}

// ================================================================================================
// 5. The dialog and the internet test
// ================================================================================================
char ResolutionDoDialog()
{
  if (!IsSetup(ENG_FN))
    return 0;
  ResolutionGetFileName();
  ResolutionLoadSettings();
  if (g_setup.useStoredLanguage)
    EngLanguagesSetCurrentLanguage(g_record.languageName);
  char result = ResolutionRunDialog();
  if (result > 0)
  {
    ResolutionSetSettings();
    ResolutionSaveSettings();
  }
  return result;
}

namespace
{
// Runs the internet test until it passes or the player declines another try; the result byte of the
// set-up variant records the outcome. A test that does not apply leaves it "not done", silently.
void RunInternetTest()
{
  uint8_t& result = g_record.internetTest[g_setup.variant == 1 ? 1 : 0];
  if (!g_services.internetTest)
    return;
  EngMiscShowMessageBox_PC(ENG_POPUP_PLAIN, "Internet Test",
                           "Performing a test needed for the game's online features.\n\nIf your firewall system pops up a "
                           "message, be sure to choose   ALLOW   or   UNBLOCK   to give the program access to the "
                           "internet.");
  for (;;)
  {
    char message[256] = "";
    ResolutionInternetTestResult outcome = g_services.internetTest(message, 200);
    message[sizeof(message) - 1] = 0;
    if (outcome == RESOLUTION_INTERNET_NOT_APPLICABLE)
      return;
    bool passed = outcome == RESOLUTION_INTERNET_PASSED &&
                  (!g_setup.extraInternetTest || g_setup.extraInternetTest(0));
    if (passed)
    {
      EngMiscShowMessageBox_PC(ENG_POPUP_PLAIN, "Internet Test", "Connection to the internet okay.");
      result = 1;
      return;
    }
    // What failed, and what the player can still do: the test's own reason stays as the detail.
    const std::string text = std::string("The game could not reach its web service on the internet") +
                             (message[0] ? std::string(" (") + message + ")" : std::string()) +
                             ".\n\nWithout it the game goes on offline: everything works but the online features "
                             "(network games, world scores and the version check).";
    DebugInfo("Internet test failed: %s", message[0] ? message : "no reason given");
    EngMiscShowMessageBox_PC(ENG_POPUP_ERROR, "Internet Test Failed", text.c_str());
    if (EngMiscAskYesNo_PC("Internet Test Failed",
                           "Try Again ?\n\nIf you select no, you may have problems using the internet features of the "
                           "game.") != 1)
    {
      result = 0;
      return;
    }
  }
}
}  // namespace

char ResolutionRunDialog()
{
  if (!EngMainGetProgram())
    return 0;
  std::unique_ptr<EngResModes> modes(new EngResModes());
  if (!modes->IsSetup())
    modes.reset();
  char result;
  {
    StartupDialogModel model(&g_record, &g_setup, modes.get());
    result = char(StartupDialogRun(&model));
  }
  modes.reset();
  if (result < 1)
    return result;

  if (g_record.programVersion != g_setup.programVersion)
  {
    g_record.internetTest[0] = g_record.internetTest[1] = RESOLUTION_TEST_NOT_DONE;
    g_record.reserved314[0] = 0;
  }
  if (g_record.internetTest[g_setup.variant == 1 ? 1 : 0] != RESOLUTION_TEST_NOT_DONE)
    return 1;
  RunInternetTest();
  return 1;
}

// Used by the dialog: store its choices and write the file as a save does, keeping the record's own
// program version in memory (the internet test after the dialog compares it).
void ResolutionStoreFromDialog()
{
  GiveDisplayValuesTheDesktops();
  ResolutionSetSettings();
  ResolutionClampWindowToDesktop();
  WriteFile(g_record);
}
