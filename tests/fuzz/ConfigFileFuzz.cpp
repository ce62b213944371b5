// ConfigFileFuzz.cpp - libFuzzer target for the game-wide files read at start-up before any player:
// Config.dat, the check of the options file Settings.dat, and the settings file Zorvik.cfg. The first
// byte chooses: 0 the rest is Config.dat; 1 the rest is Settings.dat as it lies on disk; 2 the rest
// starts a whole options record (zeros after it) that the target encrypts with the game's key, so the
// check reaches the record's version; 3 the rest is Zorvik.cfg. Whatever the bytes, a Config.dat is
// taken only when whole and of its version, an options file is either kept (its version right) or put
// aside as Settings.dat.bad, never lost, and every settings getter answers.
#include "Config.h"
#include "EngSettings.h"
#include "GameFuzzSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
void ReadConfig(const uint8_t* data, size_t size)
{
  FuzzPutFile(FuzzGameHome() + "/Config.dat", data, size);
  if (ConfigLoadSettings())
  {
    FuzzCheck(size == sizeof(ConfigSettings) && ConfigGetSettings()->version == CONFIG_VERSION);
    return;
  }
  ConfigSetDefaults();
  ConfigSaveSettings();
  FuzzCheck(ConfigLoadSettings() == 1);
}

void CheckOptions(const uint8_t* data, size_t size, bool encrypt)
{
  const std::string path = ConfigGetOptionsFileName();
  const std::string aside = path + ".bad";
  EngFileDeleteIfExists(aside.c_str(), 0);
  if (encrypt)
  {
    std::vector<uint8_t> record(CONFIG_OPTIONS_RECORD_SIZE, 0);
    memcpy(record.data(), data, std::min(size, record.size()));
    EngFileDeleteIfExists(path.c_str(), 0);
    FuzzCheck(EngEncryptionEncryptAndWriteToFile(path.c_str(), record.data(), int(record.size())) != 0);
  }
  else
    FuzzPutFile(path, data, size);
  ConfigCheckSettingsFile();
  // Kept or set aside, never both and never neither.
  FuzzCheck(EngFileExists(path.c_str(), 0) != EngFileExists(aside.c_str(), 0));
  if (encrypt)
  {
    float version;
    std::vector<uint8_t> head(4, 0);
    memcpy(head.data(), data, std::min<size_t>(size, 4));
    memcpy(&version, head.data(), 4);
    FuzzCheck(EngFileExists(path.c_str(), 0) == (ConfigIsSettingsVersionOk(version) != 0));
  }
}

void ReadSettings(const uint8_t* data, size_t size)
{
  const std::string path = FuzzGameHome() + "/Zorvik.cfg";
  FuzzPutFile(path, data, size);
  EngSettingsLoad(path.c_str());
  // Every key the text might name is asked for in every form.
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t from = 0;
  while (from < text.size())
  {
    size_t end = text.find('\n', from);
    if (end == std::string::npos)
      end = text.size();
    const std::string line = text.substr(from, end - from);
    const std::string key = line.substr(0, line.find('='));
    if (EngSettingsHasKey(key.c_str()))
    {
      (void)EngSettingsGetString(key.c_str(), "");
      (void)EngSettingsGetInt(key.c_str(), 0);
      (void)EngSettingsGetDouble(key.c_str(), 0);
      (void)EngSettingsGetBool(key.c_str(), false);
    }
    from = end + 1;
  }
  FuzzCheck(EngSettingsGetWebServiceAddress().empty() || EngSettingsGetWebServiceAddress().back() != '/');
}
}  // namespace

// Seeds: Config.dat and the head of an options record as the game writes them, and a settings file.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  if (!FuzzSeedFolder())
    return 0;
  FuzzGameHome();
  ConfigSetDefaults();
  ConfigSaveSettings();
  FuzzWriteSeed("config.dat", 0, FuzzFileBytes(ConfigGetFileName()));
  const float version = CONFIG_OPTIONS_VERSION;
  std::string head(64, '\0');
  memcpy(&head[0], &version, sizeof version);
  FuzzWriteSeed("options.dat", 2, head);
  FuzzWriteSeed("options-raw.dat", 1, head);
  FuzzWriteSeed("zorvik.cfg", 3,
                "# test service\nWebServiceAddress = http://127.0.0.1:8080/\nFilePassPhrase=abc\n"
                "ReadTimeout=12\nFlag = yes\n; note\nRatio=0.5\n");
  exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzGameHome();
  if (size == 0)
    return 0;
  switch (data[0] % 4)
  {
    case 0: ReadConfig(data + 1, size - 1); break;
    case 1: CheckOptions(data + 1, size - 1, false); break;
    case 2: CheckOptions(data + 1, size - 1, true); break;
    default: ReadSettings(data + 1, size - 1); break;
  }
  return 0;
}
