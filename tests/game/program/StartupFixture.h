// StartupFixture.h - what the start-up tests share: a fresh user-data folder per test, the start-up
// settings module set up as the game sets it up, and a fixed display with known modes.
#pragma once

#include "EngMain.h"
#include "EngPrefFolder.h"
#include "EngProgram.h"
#include "EngResModes.h"
#include "Main.h"
#include "Resolution.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace startup_test
{
// Two full-screen modes (kept in this order by the mode list), a 1920 x 1080 desktop, 2x, 4x and 8x
// multisampling.
inline int ListModes(_EngResMode* out, int max)
{
  const _EngResMode modes[] = {{1280, 960, 32, 0, 0, {}}, {1280, 1024, 16, 0, 0, {}}};
  int n = 0;
  for (const _EngResMode& m : modes)
    if (n < max)
      out[n++] = m;
  return n;
}
inline int NoModes(_EngResMode*, int) { return 0; }
inline bool Desktop(_EngResMode* out)
{
  *out = {1920, 1080, 32, 0, 0, {}};
  return true;
}
inline int Samples(int* out, int max)
{
  const int counts[] = {2, 4, 8};
  int n = 0;
  for (int c : counts)
    if (n < max)
      out[n++] = c;
  return n;
}
inline const EngResModeSource kTwoModes = {ListModes, Desktop, Samples};
inline const EngResModeSource kNoModes = {NoModes, Desktop, Samples};

inline ResolutionSetupValues GameSetup()
{
  ResolutionSetupValues s;
  s.productNumber = 13;
  s.programVersion = 3.0f;
  s.formatVersion = 2.5f;
  s.webPage = MainGetWebPageAddress;
  s.useStoredLanguage = 1;
  s.soundBox = s.tableTextureBox = s.roomTextureBox = 1;
  s.tableTextureLevels = 1;
  s.roomTextureLevels = 0;
  return s;
}
}  // namespace startup_test

class StartupFixture : public testing::Test
{
protected:
  void SetUp() override
  {
    home = TestMakeTempDir("startup");
    previousDataHome = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    PrefFolderSetFolderName(MainGetShortName());
    ResolutionSetup(startup_test::GameSetup());
    ResolutionSetOnlineServices(ResolutionOnlineServices());
    ResolutionSetDateSource(nullptr);
    EngResModesSetSource(&startup_test::kTwoModes);
    // The start-up chooses the graphics device before it lists the display modes; other tests of
    // this program may have left the choice either way.
    deviceType = EngMainGetDeviceType();
    EngProgram::SetMainDeviceType(ENG_DEVICE_MAIN);
    TestClearLog();
  }
  void TearDown() override
  {
    EngResModesSetSource(nullptr);
    EngProgram::SetMainDeviceType(deviceType);
    ResolutionSetDateSource(nullptr);
    ResolutionSetOnlineServices(ResolutionOnlineServices());
    setenv("XDG_DATA_HOME", previousDataHome.c_str(), 1);
  }
  _EngDeviceType deviceType = ENG_DEVICE_NONE;
  // Resolution.dat of this test's user-data folder.
  std::string ResolutionFile() const { return home + "/Korrin/ZorvikLite/Resolution.dat"; }

  std::string home;
  std::string previousDataHome;
};
