// Config.h - Config.dat, the few game-wide values that belong to no player (the music screen's place in
// the play list, the music used with no player loaded, the bat and table textures built last, the
// network game's Server), and the
// check of the options file Settings.dat before the graphics device starts. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

// Config.dat: 312 bytes, raw little-endian, not encrypted.
#pragma pack(push, 1)
struct ConfigSettings
{
  float version;             // 0: 3.0
  int32_t currentSong;       // 4: the music screen's play-list position
  int32_t musicValue;        // 8: the music screen's shown value
  uint8_t musicOn;           // 12: music with no player loaded
  uint8_t reserved13[3];
  int32_t musicVolume;       // 16: music volume with no player loaded
  uint8_t batTexture[2];     // 20, 21: texture of each player's bat built last (255 none)
  uint8_t tableTextureSet;   // 22: table texture set built last (255 none)
  uint8_t reserved23[81];    // its last byte (103) is cleared by the defaults
  char server[192];          // 104: the Network options' Server, NUL-terminated; empty: none
  uint8_t reserved296[16];
};
#pragma pack(pop)
static_assert(sizeof(ConfigSettings) == 312, "Config.dat is 312 bytes");
static_assert(offsetof(ConfigSettings, musicOn) == 12 && offsetof(ConfigSettings, musicVolume) == 16 &&
                offsetof(ConfigSettings, batTexture) == 20 && offsetof(ConfigSettings, tableTextureSet) == 22 &&
                offsetof(ConfigSettings, server) == 104 && offsetof(ConfigSettings, reserved296) == 296,
              "Config.dat field offsets");

constexpr float CONFIG_VERSION = 3.0f;
// The options file's record: its size before encryption and its version.
constexpr unsigned CONFIG_OPTIONS_RECORD_SIZE = 736100;
constexpr float CONFIG_OPTIONS_VERSION = 2.31f;

// The one record of the process.
ConfigSettings* ConfigGetSettings();
// Sets the module's file name: Config.dat in the main user-data folder.
void ConfigBuildFileName();
const char* ConfigGetFileName();
// 1 when the file is exactly 312 bytes and its version is 3.0. On 0 the caller sets the defaults (a
// file of another version leaves its bytes in the record until then).
char ConfigLoadSettings();
void ConfigSetDefaults();
// The Server text kept in the record (cut to fit) and handed to the settings' resolver (EngSettings.h).
void ConfigSetServer(const char* text);
// Writes the record with version 3.0 (atomically); "Could not create file" in the log on failure.
void ConfigSaveSettings();
// Puts Settings.dat aside when it cannot be used (wrong size, unreadable, another version), so the
// options start from their defaults. The unusable file is kept as Settings.dat.bad.
void ConfigCheckSettingsFile();
// Exactly 2.31.
char ConfigIsSettingsVersionOk(float version);
// The options file's path (Settings.dat in the main user-data folder). Shared buffer.
const char* ConfigGetOptionsFileName();
