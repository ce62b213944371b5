// Resolution.h - the start-up settings: the display, sound and interface choices that must be known
// before the window and the graphics device exist, their file Resolution.dat, the start-up settings
// dialog with its one-time internet test, and the weekly check for a newer version.
//
// The record is one per process (ResolutionGetSettings); the option screens, the player files and the
// sound bank read and write single fields of it and save it with ResolutionSaveSettings. Every
// operation but ResolutionSetup refuses ("Module not setup") until the module is set up. Main thread.
#pragma once

#include "EngTypes.h"
#include "ResolutionRecord.h"

#include <cstddef>
#include <cstdint>

constexpr int RESOLUTION_NOT_SETUP = 0;        // product number of a module not set up
constexpr int RESOLUTION_NO_WEEKLY_CHECK = 19; // product number without the weekly check
constexpr uint8_t RESOLUTION_TEST_NOT_DONE = 255;

// ---- Set-up ---------------------------------------------------------------------------------------
// Address of a web page by type (1 home page, 2 forum); null when there is none.
typedef const char* (*ResolutionWebPageFn)(int type);
// A further check the internet test must pass (asked with 0).
typedef bool (*ResolutionExtraInternetTestFn)(int value);

struct ResolutionSetupValues
{
  int productNumber = RESOLUTION_NOT_SETUP;  // identifies the program to the version check
  int variant = 0;                           // version check variant; picks the internet-test byte
  float programVersion = 0;
  float formatVersion = 0;
  ResolutionWebPageFn webPage = nullptr;
  char useStoredLanguage = 0;
  char extraBox = 0;                         // an on/off box the dialog does not show
  char soundBox = 0, tableTextureBox = 0, roomTextureBox = 0;
  ResolutionExtraInternetTestFn extraInternetTest = nullptr;
  int tableTextureLevels = 0, roomTextureLevels = 0;  // 0: Low, High; 1: + Medium; 2+: + High Blurred
};

bool ResolutionSetup(const ResolutionSetupValues& values);
const ResolutionSetupValues& ResolutionGetSetup();
// The one record of the process: ResolutionGetSettings (ResolutionRecord.h).

// ---- The file ---------------------------------------------------------------------------------------
// 1 when the file was read, is 424 bytes of the set-up format version and its sizes applied; otherwise
// the defaults (which show the dialog) and 0. A program version that changed resets the internet test.
char ResolutionLoadSettings();
// ResolutionSaveSettings (ResolutionRecord.h) writes the record, the program version set to the current
// one, atomically; a failure shows a warning box.
void ResolutionSetDefaults();
// The file's path: Resolution.dat in the main user-data folder (created when missing). Shared buffer.
const char* ResolutionGetFileName();

// ---- The engine's display settings ------------------------------------------------------------------
// Hands the record to the engine (current display settings, GPU synchronisation, window-creation record).
// 0 with "Bad resolution values" when a width, height or depth is 0 or less.
char ResolutionSetSettings();
// ResolutionUpdateSettingsFromCurrent (ResolutionRecord.h) copies the engine's current settings into
// the record.
// Gives the main window both display modes (when it exists).
void ResolutionPassModesToWindow();
// In a window, limits the engine's current size to the desktop work area.
void ResolutionClampWindowToDesktop();

// ---- Dialog, internet test, version check -------------------------------------------------------------
// The dialog followed by the internet test: 1 play (settings applied and saved), -1 closed, 0 failure.
char ResolutionDoDialog();
// The dialog itself and the internet test, without applying or saving.
char ResolutionRunDialog();
// The dialog's store: applies the record and writes the file as a save does (same messages), keeping
// the record's program version in memory.
void ResolutionStoreFromDialog();
// The version check now (the dialog's button): true when an update is being fetched.
bool ResolutionRunVersionCheck();
// True when the program must close because an update is being fetched. Checks at most once in 7 days.
bool ResolutionDoWeeklyVersionCheck();

// The online services the module relies on. Until they are given, the version check finds no update
// and the internet test does not apply (no request, no boxes, the result stays "not done").
enum ResolutionInternetTestResult
{
  RESOLUTION_INTERNET_FAILED = 0,
  RESOLUTION_INTERNET_PASSED = 1,
  RESOLUTION_INTERNET_NOT_APPLICABLE = 2,
};
struct ResolutionOnlineServices
{
  // True when the program must close for an update.
  bool (*versionCheck)(int productNumber, float programVersion, int variant) = nullptr;
  // Writes a message (at most limit characters) into message, which holds 256.
  ResolutionInternetTestResult (*internetTest)(char* message, int limit) = nullptr;
};
void ResolutionSetOnlineServices(const ResolutionOnlineServices& services);
// Today's date for the weekly check (null: the system's date).
void ResolutionSetDateSource(void (*today)(_EngMiscDate* date));
