// ResolutionRecord.h - the record of the start-up settings (Resolution.dat), one per process: the
// display, sound and interface choices that must be known before the window and the graphics device
// exist. The program's start-up (Resolution.h) loads, checks and saves it; the option screens, the
// player files and the sound bank read and write single fields of it. Main thread.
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

// The process's record (never null; zeros until the start-up loads it or sets its defaults).
ResolutionSettings* ResolutionGetSettings();
// The record written to Resolution.dat by the start-up module (refused with "Module not setup" until
// that module is set up: it hands over its writer at its set-up).
void ResolutionSaveSettings();
void ResolutionRecordSetWriter(void (*writer)());
// The record's display fields (full screen or window, its place and sizes) taken from the display as it
// is now, by the start-up module (refused with "Module not setup" until that module hands over its
// reader of the display at its set-up).
void ResolutionUpdateSettingsFromCurrent();
void ResolutionRecordSetUpdater(void (*updater)());
