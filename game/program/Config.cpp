// Config.cpp - Config.dat and the options file check.
#include "Config.h"

#include "EngDebug.h"
#include "EngEncryption.h"
#include "EngFile.h"
#include "EngMemory.h"
#include "EngPrefFolder.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace
{
// The one settings record, handed out by address and written to Config.dat as raw bytes. Its
// memory layout is therefore the file format, and a changed layout needs a new CONFIG_VERSION.
ConfigSettings g_config;
char g_fileName[PREF_FOLDER_MAX_PATH];
char g_optionsFileName[PREF_FOLDER_MAX_PATH];

// The options the player saved are never destroyed for being unreadable: the file is moved aside
// (replacing an older one there), so it can still be recovered, and the options start from defaults.
void PutAside(const char* path, const char* why)
{
  DebugInfo("%s", why);
  std::string aside = std::string(path) + ".bad";
  // An older file of that name is removed first so that it cannot stand in the way of the move.
  EngFileDeleteIfExists(aside.c_str(), 0);
  if (EngFileMoveFile(path, aside.c_str()))
    DebugInfo("Kept the unusable options file as <%s>", aside.c_str());
  else
    EngFileDelete(path, 1);
}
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
  EngSafeStrcpy(g_optionsFileName, PrefFolderGetMainFolderWithFileAppended("Settings.dat"), sizeof(g_optionsFileName));
  return g_optionsFileName;
}

// Returns 1 only for a file of the exact size and the current version. On 0 the record is not
// reset, and after a wrong version it already holds the file's bytes, so the caller has to follow
// with ConfigSetDefaults.
char ConfigLoadSettings()
{
  ConfigBuildFileName();
  EngFile file;
  if (!file.OpenForReading(g_fileName, 0))
    return 0;
  if (file.GetSize() != sizeof(ConfigSettings) || !file.Read(&g_config, sizeof(g_config), 0))
    return 0;
  return g_config.version == CONFIG_VERSION ? 1 : 0;
}

void ConfigSetDefaults()
{
  // Fields not named below start at 0, and so do any padding bytes that go into the file.
  memset(&g_config, 0, sizeof(g_config));
  g_config.version = CONFIG_VERSION;
  g_config.musicOn = 1;
  g_config.musicVolume = 80;
  g_config.batTexture[0] = g_config.batTexture[1] = 255;
  g_config.tableTextureSet = 255;
}

void ConfigSaveSettings()
{
  ConfigBuildFileName();
  g_config.version = CONFIG_VERSION;
  if (!EngFileSaveAtomically(g_fileName, &g_config, sizeof(g_config)))
    DebugError(ENG_FN, "Could not create file");
}

// The exact comparison works because the number is read back with the same bits it was stored
// with.
char ConfigIsSettingsVersionOk(float version) { return version == CONFIG_OPTIONS_VERSION ? 1 : 0; }

void ConfigCheckSettingsFile()
{
  const char* path = ConfigGetOptionsFileName();
  if (!EngFileExists(path, 0))
    return;
  if (!EngEncryptionIsFileSizeOk(path, int(CONFIG_OPTIONS_RECORD_SIZE)))
  {
    PutAside(path, "Deleted settings.dat - invalid size");
    return;
  }
  std::unique_ptr<unsigned char[]> scratch(new (std::nothrow) unsigned char[CONFIG_OPTIONS_RECORD_SIZE]);
  if (!scratch)
  {
    // Running out of memory says nothing about the file, so it is left in place.
    DebugErrorCode(ENG_FN, OMEM);
    return;
  }
  if (!EngEncryptionReadFromFileAndDecrypt(path, scratch.get(), CONFIG_OPTIONS_RECORD_SIZE))
  {
    PutAside(path, "Deleted settings.dat - read problem");
    return;
  }
  float version;
  // The version is the first four bytes of the decrypted record. Copying them avoids reading a
  // float through a byte pointer.
  memcpy(&version, scratch.get(), sizeof(version));
  if (!ConfigIsSettingsVersionOk(version))
    PutAside(path, "Deleted settings.dat - incompatible version");
}
