// Resolution.h - the start-up settings: the display, sound and interface choices that must be known
// before the window and the graphics device exist, their file Resolution.dat, the start-up settings
// dialog with its one-time internet test, and the weekly check for a newer version.
//
// The record is one per process (ResolutionGetSettings); the option screens, the player files and the
// sound bank read and write single fields of it and save it with ResolutionSaveSettings. Every
// operation but ResolutionSetup refuses ("Module not setup") until the module is set up. Main thread.
#pragma once

#include "EngTypes.h"

#include <cstddef>
#include <cstdint>

// ---- The record: Resolution.dat, 424 bytes, raw little-endian -----------------------------------
#pragma pack(push, 1)
struct ResolutionSettings
{
  float formatVersion;         // 0: the module's format version (2.5); another value is not loaded
  float programVersion;        // 4: program version of the last save
  uint8_t showDialog;          // 8: 1 shows the dialog at start-up
  uint8_t reserved9[3];
  _EngMiscDate lastCheckDate;  // 12: date of the last weekly version check (all 0: never)
  uint8_t windowed;            // 20: 0 full screen, 1 windowed
  uint8_t reserved21[3];
  int32_t windowX, windowY;    // 24, 28: -1 centred
  int32_t windowWidth, windowHeight, windowBits;                           // 32, 36, 40
  int32_t fullScreenWidth, fullScreenHeight, fullScreenBits, refreshRate;  // 44, 48, 52, 56
  int32_t windowAAType, windowAAQuality;          // 60, 64: multisample type, quality level
  int32_t fullScreenAAType, fullScreenAAQuality;  // 68, 72
  uint8_t tableTextureLevel;   // 76: index in the table-texture list
  uint8_t roomTextureLevel;    // 77
  char languageName[64];       // 78: zero-terminated
  uint8_t languageChosen;      // 142: set when a player picks a language
  uint8_t reserved143;
  int32_t mouseSync;           // 144: 0 off, 1 method 1, 2 method 2
  uint8_t cursorType;          // 148: 0 texture cursor, 1 system cursor
  uint8_t soundOn;             // 149
  uint8_t reserved150[42];
  char reservedText[40];       // 192
  uint8_t reserved232[79];
  uint8_t extraBoxValue;       // 311
  uint8_t internetTest[2];     // 312, 313: per variant: 255 not done, 1 passed, 0 failed and declined
  uint8_t reserved314[2];      // 314 is cleared with the internet-test results
  char lastPlayerName[36];     // 316: zero-terminated
  int32_t reserved352;
  uint8_t reserved356[2];      // 356, 357: 0, 1
  uint8_t reserved358;
  uint8_t fullScreenVSync;     // 359: 0 automatic, 1 on, 2 off
  uint8_t windowVSync;         // 360
  uint8_t reserved361;
  uint8_t soundOutputMode;     // 362: 1 or 2 (the sound system gets it less one)
  uint8_t reserved363[61];
};
#pragma pack(pop)
static_assert(sizeof(_EngMiscDate) == 8, "the check date is 8 bytes in the file");
static_assert(sizeof(ResolutionSettings) == 424, "Resolution.dat is 424 bytes");
static_assert(offsetof(ResolutionSettings, lastCheckDate) == 12 && offsetof(ResolutionSettings, windowed) == 20 &&
                offsetof(ResolutionSettings, windowX) == 24 && offsetof(ResolutionSettings, fullScreenWidth) == 44 &&
                offsetof(ResolutionSettings, windowAAType) == 60 && offsetof(ResolutionSettings, tableTextureLevel) == 76 &&
                offsetof(ResolutionSettings, languageName) == 78 && offsetof(ResolutionSettings, languageChosen) == 142 &&
                offsetof(ResolutionSettings, mouseSync) == 144 && offsetof(ResolutionSettings, cursorType) == 148 &&
                offsetof(ResolutionSettings, reservedText) == 192 && offsetof(ResolutionSettings, extraBoxValue) == 311 &&
                offsetof(ResolutionSettings, internetTest) == 312 && offsetof(ResolutionSettings, lastPlayerName) == 316 &&
                offsetof(ResolutionSettings, reserved352) == 352 && offsetof(ResolutionSettings, fullScreenVSync) == 359 &&
                offsetof(ResolutionSettings, windowVSync) == 360 && offsetof(ResolutionSettings, soundOutputMode) == 362,
              "Resolution.dat field offsets");

constexpr unsigned RESOLUTION_FILE_SIZE = sizeof(ResolutionSettings);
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
// The one record of the process.
ResolutionSettings* ResolutionGetSettings();

// ---- The file ---------------------------------------------------------------------------------------
// 1 when the file was read, is 424 bytes of the set-up format version and its sizes applied; otherwise
// the defaults (which show the dialog) and 0. A program version that changed resets the internet test.
char ResolutionLoadSettings();
// Writes the record (program version set to the current one) atomically; a failure shows a warning box.
void ResolutionSaveSettings();
void ResolutionSetDefaults();
// The file's path: Resolution.dat in the main user-data folder (created when missing). Shared buffer.
const char* ResolutionGetFileName();

// ---- The engine's display settings ------------------------------------------------------------------
// Hands the record to the engine (current display settings, GPU synchronisation, window-creation record).
// 0 with "Bad resolution values" when a width, height or depth is 0 or less.
char ResolutionSetSettings();
// Copies the engine's current settings into the record.
void ResolutionUpdateSettingsFromCurrent();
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
