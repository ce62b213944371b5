// The lobby's screens without a session (device type 0): the network options store what the player
// picks and types into the profile's settings (the Server into Config.dat), and the lobby's news line
// fades as its phase runs.
#include "LayoutTestSupport.h"
#include "Config.h"
#include "EngSettings.h"
#include "MpOptions.h"
#include "User.h"
#include "NetworkScreens.h"
#include "MpSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

TEST_F(LayoutTest, NetworkOptionsStoreTheLimitedPortAndTheChoicesInTheSettings)
{
  MpOptionsCC options(screens.get());
  ASSERT_EQ(options.CreateCollection(mwin.get()), 1);
  UserOptions record = {};
  MpNetworkSettings* s = MpOptionsGet(&record);
  MpOptionsSetDefaults(s->server_ip);
  options.FillControls(s);
  MWinButton* port = options.Get(MpOptionsW::Port);
  EXPECT_STREQ(options.Get(MpOptionsW::PortsText2)->GetTextP(0), "43710 and 43711.");

  const struct
  {
    const char* typed;
    int port;
  } cases[] = {{"2994", 2996}, {"", 1024}, {"70000", 65535}, {"5000", 5000}};
  for (const auto& c : cases)
  {
    port->TextEditSetText(c.typed);
    EXPECT_EQ(options.ButtonsCallback(port, nullptr), 1);
    EXPECT_EQ(s->local_port, c.port) << c.typed;
    EXPECT_EQ(port->TextEditGetNumber(), c.port) << c.typed;
  }
  EXPECT_STREQ(options.Get(MpOptionsW::PortsText2)->GetTextP(0), "5000 and 5001.");

  MWinButton* autoLogin = options.Get(MpOptionsW::AutoLogin);
  autoLogin->ChoiceSetSelNoCallback(1);
  EXPECT_EQ(options.ButtonsCallback(autoLogin, nullptr), 1);
  EXPECT_EQ(s->auto_login, 1);
  // A bound choice writes its byte itself; its press is not the screen's.
  options.Get(MpOptionsW::ChatSounds)->ChoiceSetSel(0, 1);
  EXPECT_EQ(s->chat_sounds, 0);
  EXPECT_EQ(options.ButtonsCallback(options.Get(MpOptionsW::ChatSounds), nullptr), 0);
  mwin->GetDesktop()->RemoveAllCollections();
}

// The Server field: a good or empty address is kept in Config.dat and handed to the resolver (the lobby's
// remembered address goes with the old server); a malformed one is refused with an explanation, kept
// nowhere, and keeps the screen open.
TEST_F(LayoutTest, NetworkOptionsServerIsSavedAndResolvedAndABadOneRefused)
{
  ConfigSetDefaults();
  EngSettingsSetServerField(nullptr);
  MpOptionsCC options(screens.get());
  ASSERT_EQ(options.CreateCollection(mwin.get()), 1);
  UserOptions record = {};
  MpNetworkSettings* s = MpOptionsGet(&record);
  MpOptionsSetDefaults(s->server_ip);
  options.FillControls(s);
  MWinButton* server = options.Get(MpOptionsW::Server);
  ASSERT_NE(server, nullptr);
  EXPECT_STREQ(server->TextEditGetTextOrEmpty(), "");

  const struct
  {
    const char* typed;
    const char* kept;  // in Config.dat and the resolver
    bool popup;
  } cases[] = {
      {"play.example.org", "play.example.org", false},
      {"http://play.example.org:8080", "http://play.example.org:8080", false},
      {"ftp://play.example.org", "http://play.example.org:8080", true},
      {"play.example.org:http", "http://play.example.org:8080", true},
      {"", "", false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.typed);
    snprintf(s->server_ip, sizeof(s->server_ip), "10.0.0.9");
    server->TextEditSetText(c.typed);
    EXPECT_EQ(options.ButtonsCallback(server, nullptr), 1);
    EXPECT_EQ(mwin->IsPopupOn() != 0, c.popup);
    mwin->PopupCloseIfOn();
    EXPECT_STREQ(ConfigGetSettings()->server, c.kept);
    EXPECT_EQ(EngSettingsGetServerField(), c.kept);
    EXPECT_STREQ(s->server_ip, c.popup ? "10.0.0.9" : "");
    ConfigSettings saved{};
    ASSERT_EQ(TestReadFile(ConfigGetFileName()).size(), sizeof(saved));
    memcpy(&saved, TestReadFile(ConfigGetFileName()).data(), sizeof(saved));
    EXPECT_STREQ(saved.server, c.kept);
  }
  server->TextEditSetText("play.example.org");
  EXPECT_EQ(options.ButtonsCallback(server, nullptr), 1);
  EXPECT_EQ(EngServerResolve().web, "https://play.example.org:2995");
  EXPECT_EQ(EngServerResolve().stun, "play.example.org:3478");
  // Going back with a malformed Server stays on the screen with the explanation.
  server->TextEditSetText("bad host");
  EXPECT_EQ(options.ButtonsCallback(options.GetWindowP()->GetHideButton(), nullptr), 1);
  EXPECT_TRUE(mwin->IsPopupOn());
  mwin->PopupCloseIfOn();
  EXPECT_STREQ(ConfigGetSettings()->server, "play.example.org");
  EngSettingsSetServerField(nullptr);
  ConfigSetDefaults();
  mwin->GetDesktop()->RemoveAllCollections();
}

TEST(NetworkNews, ALineFadesInHoldsThenDropsToAQuarterAndFadesOut)
{
  const struct
  {
    float phase, alpha;
  } cases[] = {{0, 0}, {1.49f, 0}, {1.75f, 0.5f}, {2.0f, 1}, {7.49f, 1}, {7.5f, 0.25f}, {7.9f, 0.05f}, {8.0f, 0}};
  for (const auto& c : cases)
    EXPECT_NEAR(NetworkCC::NewsAlpha(c.phase), c.alpha, 1e-4) << c.phase;
}

// The select screen's "Network Game" button and the lobby's title read the one mode: out of the box a
// network games lobby (its title once said "Competitive" after a "Network Game" button).
TEST(NetworkSelect, TheSelectScreenAndTheLobbyShareTheCompetitiveMode)
{
  EXPECT_FALSE(MpSelectCC::IsCompetitiveModeOn());
  EXPECT_FALSE(MpSystemIsCompetitiveModeOn());
  MpSelectCC::SetCompetitiveModeOn(true);
  EXPECT_TRUE(MpSystemIsCompetitiveModeOn());
  MpSelectCC::SetCompetitiveModeOn(false);
  EXPECT_FALSE(MpSystemIsCompetitiveModeOn());
}
