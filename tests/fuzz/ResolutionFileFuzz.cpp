// ResolutionFileFuzz.cpp - libFuzzer target for the start-up settings file Resolution.dat (424 bytes,
// read before the window exists). The input is the file. A file the reader takes must come out sound
// (texts terminated, choices in their ranges, sizes above 0), be handed to the engine, and save and
// read back the same; any other file leaves the defaults in force.
#include "GameFuzzSupport.h"
#include "Resolution.h"

namespace
{
void Setup()
{
  static const bool ready = [] {
    FuzzGameHome();
    ResolutionSetupValues values;
    values.productNumber = RESOLUTION_NO_WEEKLY_CHECK;
    values.programVersion = 3.0f;
    values.formatVersion = 2.5f;
    values.tableTextureLevels = 1;
    return ResolutionSetup(values);
  }();
  FuzzCheck(ready);
}

void CheckSound(const ResolutionSettings& r)
{
  FuzzCheck(FuzzTerminated(r.languageName) && FuzzTerminated(r.reservedText) && FuzzTerminated(r.lastPlayerName));
  FuzzCheck(r.mouseSync >= 0 && r.mouseSync <= 2 && r.cursorType <= 1 && r.windowed <= 1);
  FuzzCheck(r.soundOutputMode >= 1 && r.soundOutputMode <= 2);
  FuzzCheck(r.windowWidth > 0 && r.windowHeight > 0 && r.fullScreenWidth > 0 && r.fullScreenHeight > 0);
}
}  // namespace

// Seeds: the defaults as the game saves them, a full-screen set-up, and a windowed one with a language
// and a last player.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  if (!FuzzSeedFolder())
    return 0;
  Setup();
  ResolutionSetDefaults();
  ResolutionSaveSettings();
  FuzzWriteSeed("defaults.dat", FuzzFileBytes(ResolutionGetFileName()));
  // The defaults leave the sizes to the start-up dialog; these are what it stores.
  ResolutionSettings* r = ResolutionGetSettings();
  r->fullScreenWidth = 1280;
  r->fullScreenHeight = 1024;
  r->fullScreenBits = r->windowBits = 32;
  r->refreshRate = 60;
  ResolutionSaveSettings();
  FuzzWriteSeed("fullscreen.dat", FuzzFileBytes(ResolutionGetFileName()));
  r->windowed = 1;
  r->windowWidth = 1024;
  r->windowHeight = 768;
  snprintf(r->languageName, sizeof r->languageName, "%s", "Deutsch");
  snprintf(r->lastPlayerName, sizeof r->lastPlayerName, "%s", "Ann");
  ResolutionSaveSettings();
  FuzzWriteSeed("windowed.dat", FuzzFileBytes(ResolutionGetFileName()));
  exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  Setup();
  FuzzPutFile(ResolutionGetFileName(), data, size);
  if (!ResolutionLoadSettings())
  {
    FuzzCheck(ResolutionGetSettings()->formatVersion == 2.5f);
    return 0;
  }
  const ResolutionSettings loaded = *ResolutionGetSettings();
  CheckSound(loaded);
  ResolutionSaveSettings();
  FuzzCheck(ResolutionLoadSettings() == 1);
  ResolutionSettings again = *ResolutionGetSettings();
  again.programVersion = loaded.programVersion;
  FuzzCheck(memcmp(&again, &loaded, sizeof again) == 0);
  return 0;
}
