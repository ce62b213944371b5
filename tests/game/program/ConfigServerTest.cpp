// The Server kept in Config.dat: a start-up hands the loaded text on to the resolver (a copy of the
// settings' own field onto itself), and a saved Server survives the next start.
#include "StartupFixture.h"

#include "Config.h"
#include "EngSettings.h"

#include <string>

using ConfigServer = StartupFixture;

TEST_F(ConfigServer, TheLoadedServerIsHandedOnAsItIs)
{
  ConfigSetDefaults();
  ConfigSetServer("http://203.0.113.10");
  ConfigSaveSettings();
  ConfigSetDefaults();
  ASSERT_EQ(ConfigLoadSettings(), 1);
  EngSettingsSetServerField(nullptr);
  // What the start-up does: the settings' own text given back to them (the same memory).
  ConfigSetServer(ConfigGetSettings()->server);
  EXPECT_STREQ(ConfigGetSettings()->server, "http://203.0.113.10");
  EXPECT_EQ(EngSettingsGetServerField(), "http://203.0.113.10");
  EXPECT_EQ(EngServerResolve().web, "http://203.0.113.10:2995");
  EngSettingsSetServerField(nullptr);
  ConfigSetDefaults();
}
