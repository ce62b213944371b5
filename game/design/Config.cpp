// Config.cpp - Config.dat and the options file check.
#include "Config.h"

#include "EngDebug.h"
#include "EngEncryption.h"
#include "EngFile.h"
#include "EngMemory.h"
#include "EngPrefFolder.h"
#include "EngSettings.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace
{
// Static storage starts zeroed, so until a load or ConfigSetDefaults the record reads as version 0
// with music off and no Server.
ConfigSettings g_config;
char g_fileName[PREF_FOLDER_MAX_PATH];
char g_optionsFileName[PREF_FOLDER_MAX_PATH];

// The options the player saved are never destroyed for being unreadable: the file is moved aside, so
// it can still be recovered, and the options start from defaults.
void PutAside(const char* path, const char* why) { EngFileSetAside(path, why); }
}  // namespace

ConfigSettings* ConfigGetSettings() { return &g_config; }

void ConfigBuildFileName()
{
  EngSafeStrcpy(g_fileName, PrefFolderGetMainFolderWithFileAppended("Config.dat"), sizeof(g_fileName));
}

// Empty until ConfigBuildFileName has run; loading and saving both run it first.
const char* ConfigGetFileName() { return g_fileName; }

const char* ConfigGetOptionsFileName()
{
  // Each call rebuilds the path in the same buffer, so a pointer from an earlier call stays valid
  // and sees the new text.
  EngSafeStrcpy(g_optionsFileName, PrefFolderGetMainFolderWithFileAppended("Settings.dat"), sizeof(g_optionsFileName));
  return g_optionsFileName;
}

char ConfigLoadSettings()
{
  ConfigBuildFileName();
  const EngFileState state = EngFileGetState(g_fileName);
  if (state == ENG_FILE_MISSING)
    return 0;
  EngFile file;
  // A missing file returned silently above; one that exists but cannot be opened is logged and
  // left where it is.
  if (state == ENG_FILE_UNREADABLE || !file.OpenForReading(g_fileName, 0))
  {
    DebugError(ENG_FN, "Settings file <%s> cannot be read: defaults used, the file is kept", g_fileName);
    return 0;
  }
  const unsigned size = file.GetSize();
  // The size is tested first, so a file of 311 or 313 bytes never touches the record.
  if (size != sizeof(ConfigSettings) || !file.Read(&g_config, sizeof(g_config), 0))
  {
    // Closed before PutAside, because the file is about to be moved.
    file.Close();
    PutAside(g_fileName, ("Settings file of the wrong size (" + std::to_string(size) + " bytes): defaults used").c_str());
    return 0;
  }
  if (g_config.version != CONFIG_VERSION)
  {
    file.Close();
    char why[80];
    snprintf(why, sizeof why, "Settings file of version %g, not %g: defaults used", double(g_config.version),
             double(CONFIG_VERSION));
    PutAside(g_fileName, why);
    return 0;
  }
  // The bytes come from disk and may lack a terminator; forcing index 191 to zero bounds later
  // string reads.
  g_config.server[sizeof(g_config.server) - 1] = 0;
  return 1;
}

void ConfigSetDefaults()
{
  // Clears the reserved bytes and the Server too, so only the non-zero defaults are set below.
  memset(&g_config, 0, sizeof(g_config));
  g_config.version = CONFIG_VERSION;
  g_config.musicOn = 1;
  g_config.musicVolume = 80;
  g_config.batTexture[0] = g_config.batTexture[1] = 255;
  g_config.tableTextureSet = 255;
}

void ConfigSetServer(const char* text)
{
  // The text may be the settings' own (the start-up hands the loaded Server on): copied first.
  const std::string copy = text ? text : "";
  EngSafeStrcpy(g_config.server, copy.c_str(), sizeof(g_config.server));
  // Hands on the stored text, not the argument, so both sides hold the same string after a cut to
  // 191 characters.
  EngSettingsSetServerField(g_config.server);
}

void ConfigSaveSettings()
{
  ConfigBuildFileName();
  g_config.version = CONFIG_VERSION;
  if (!EngFileSaveAtomically(g_fileName, &g_config, sizeof(g_config)))
    DebugError(ENG_FN, "Could not create file");
}

char ConfigIsSettingsVersionOk(float version) { return version == CONFIG_OPTIONS_VERSION ? 1 : 0; }

void ConfigCheckSettingsFile()
{
  const char* path = ConfigGetOptionsFileName();
  const EngFileState state = EngFileGetState(path);
  if (state == ENG_FILE_MISSING)
    return;
  // Options that cannot be read now may be good: they stay where they are (no save goes over them).
  if (state == ENG_FILE_UNREADABLE)
  {
    DebugError(ENG_FN, "Options file <%s> cannot be read: kept as it is", path);
    return;
  }
  // Checked before the buffer is allocated and anything is decrypted.
  if (!EngEncryptionIsFileSizeOk(path, int(CONFIG_OPTIONS_RECORD_SIZE)))
  {
    PutAside(path, "Settings.dat of an invalid size");
    return;
  }
  // The 736100 bytes go on the heap and are freed on every return; a failed allocation gives null
  // and leaves the file alone.
  std::unique_ptr<unsigned char[]> scratch(new (std::nothrow) unsigned char[CONFIG_OPTIONS_RECORD_SIZE]);
  if (!scratch)
  {
    DebugErrorCode(ENG_FN, OMEM);
    return;
  }
  if (!EngEncryptionReadFromFileAndDecrypt(path, scratch.get(), CONFIG_OPTIONS_RECORD_SIZE))
  {
    DebugError(ENG_FN, "Options file <%s> could not be read: kept as it is", path);
    return;
  }
  float version;
  // The version is the first four decrypted bytes; memcpy reads them as a float without alignment
  // or aliasing trouble.
  memcpy(&version, scratch.get(), sizeof(version));
  if (!ConfigIsSettingsVersionOk(version))
    PutAside(path, "Settings.dat of an incompatible version");
}
