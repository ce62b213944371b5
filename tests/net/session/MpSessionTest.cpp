// The network session's tables: the quitting record and its report dates, the game link's set-up
// failures and its removal on the third tick, the lobby sounds' gating and the login gate.
#include "MpBase.h"
#include "MpScreenIds.h"
#include "MpSounds.h"
#include "MpStun.h"
#include "NetworkGame.h"
#include "SessionLinkHost.h"

#include "Account.h"
#include "EngFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
// The casts are needed because braces refuse to narrow an int to the char month and day; the year
// stays a full int.
_EngMiscDate Date(int y, int m, int d) { return _EngMiscDate{y, char(m), char(d)}; }

// Fills a record directly instead of through MpQuittingRecordUpdate, so that the decision test can
// hold values a normal start would not write, such as started 2, check 98 or 30 February.
_MpSystemPlayerQuittingGameVars Record(int started, int type, int check, int y, int m, int d)
{
  _MpSystemPlayerQuittingGameVars r{};
  r.started = uint8_t(started);
  r.game_type = uint8_t(type);
  std::strcpy(r.room_name, "Room");
  r.check = uint8_t(check);
  // The record keeps the year in one byte: 2026 % 1000 = 26, the same form the update test expects
  // to read back.
  r.year = uint8_t(y % 1000);
  r.month = uint8_t(m);
  r.day = uint8_t(d);
  return r;
}

TEST(QuittingRecord, StartingClearingAndRefusals)
{
  TestClearLog();
  _MpSystemPlayerQuittingGameVars r{};
  // Starts from an all-zero record. The 99 expected in check below is written by the update
  // itself, and the decision test shows that a record with another value there is not acted on.
  ASSERT_TRUE(MpQuittingRecordUpdate(&r, 1, 0, MP_GAME_TYPE_CASUAL, "A room name of many letters", Date(2026, 12, 15)));
  EXPECT_EQ(r.started, 1);
  EXPECT_EQ(r.game_type, 3);
  EXPECT_STREQ(r.room_name, "A room name of ");  // 15 characters kept
  EXPECT_EQ(r.check, 99);
  EXPECT_EQ(r.year, 26);
  EXPECT_EQ(r.month, 12);
  EXPECT_EQ(r.day, 15);

  // Both refused calls below are compared with this copy byte by byte, so a refusal that had
  // already altered the room name or the date would fail too.
  _MpSystemPlayerQuittingGameVars before = r;
  EXPECT_FALSE(MpQuittingRecordUpdate(&r, 1, 0, MP_GAME_TYPE_PRIVATE, "x", Date(2026, 1, 1)));
  EXPECT_TRUE(TestLogContains("Internal error."));
  EXPECT_EQ(std::memcmp(&r, &before, sizeof(r)), 0);
  EXPECT_FALSE(MpQuittingRecordUpdate(&r, 2, 1, MP_GAME_TYPE_CASUAL, "x", Date(2026, 1, 1)));
  EXPECT_TRUE(TestLogContains("Bad value 2."));
  EXPECT_EQ(std::memcmp(&r, &before, sizeof(r)), 0);

  // Clearing ignores the type, name and date passed with it: the whole record must return to zero,
  // including the old room name's bytes, not just started.
  ASSERT_TRUE(MpQuittingRecordUpdate(&r, 0, 1, MP_GAME_TYPE_PRIVATE, "x", Date(2026, 1, 1)));
  _MpSystemPlayerQuittingGameVars zero{};
  EXPECT_EQ(std::memcmp(&r, &zero, sizeof(r)), 0);
}

// A started record is reported up to three days after its date and expires on the fourth.
// Malformed or future records give MP_QUIT_NOTHING with a log line naming the bad value, while an
// unstarted or expired one leaves no line.
TEST(QuittingRecord, ReportDecisionByAgeAndDamage)
{
  const _EngMiscDate today = Date(2026, 3, 5);
  struct Case
  {
    _MpSystemPlayerQuittingGameVars record;
    // Each row has its own today, since the row across the year's end needs another date than the
    // rest.
    _EngMiscDate today;
    MpQuitDecision want;
    const char* log;  // expected line, or null for none
  } cases[] = {
      {Record(0, 3, 99, 2026, 3, 5), today, MP_QUIT_NOTHING, nullptr},
      {Record(1, 3, 99, 2026, 3, 2), today, MP_QUIT_REPORT, nullptr},   // three days ago
      {Record(1, 2, 99, 2026, 3, 1), today, MP_QUIT_EXPIRED, nullptr},  // four days ago: dropped silently
      {Record(1, 3, 99, 2026, 3, 5), today, MP_QUIT_REPORT, nullptr},
      {Record(1, 3, 99, 2026, 3, 6), today, MP_QUIT_NOTHING, "Date later [6/3/2026]."},
      {Record(1, 3, 99, 2026, 2, 30), today, MP_QUIT_NOTHING, "Date invalid."},
      {Record(2, 3, 99, 2026, 3, 5), today, MP_QUIT_NOTHING, "Started: 2."},
      {Record(1, 3, 98, 2026, 3, 5), today, MP_QUIT_NOTHING, "extra: 98."},
      {Record(1, 10, 99, 2026, 3, 5), today, MP_QUIT_NOTHING, "GameType: 10."},
      // Across a year's end (every year counts 366 days): three days.
      {Record(1, 3, 99, 2025, 12, 31), Date(2026, 1, 2), MP_QUIT_REPORT, nullptr},
  };
  for (const Case& c : cases)
  {
    // Without this, a line logged by an earlier row could satisfy a later one or break a row that
    // expects silence.
    TestClearLog();
    // Month and day are single bytes and would print as characters in a failure message, hence the
    // int casts.
    EXPECT_EQ(MpQuittingRecordDecide(c.record, c.today), c.want) << int(c.record.month) << "/" << int(c.record.day);
    if (c.log)
      EXPECT_TRUE(TestLogContains(c.log)) << c.log;
    else
      EXPECT_FALSE(TestLogContains("MP_PLPQ"));
  }
}

// For the sounds tried here, connection_sounds 0 silences login and game start, 1 lets incoming
// requests and game start through, and 2 adds login and forced logout. Chat goes its own way: it
// needs chat_sounds and a shown chat, and plays even with connection_sounds 0.
TEST(LobbySounds, GatingBySettingsAndChat)
{
  MpNetworkSettings s{};
  struct Case
  {
    int connection, chat, sound;
    bool chatShown, plays;
  } cases[] = {
      {0, 1, MP_SOUND_LOGIN, false, false},          {0, 1, MP_SOUND_GAME_START, false, false},
      {1, 1, MP_SOUND_LOGIN, false, false},          {1, 1, MP_SOUND_INCOMING_REQUEST, false, true},
      {1, 1, MP_SOUND_GAME_START, false, true},      {1, 1, MP_SOUND_FORCED_LOGOUT, false, false},
      {2, 1, MP_SOUND_LOGIN, false, true},           {2, 1, MP_SOUND_FORCED_LOGOUT, false, true},
      {2, 1, MP_SOUND_CHAT, false, false},           {2, 1, MP_SOUND_CHAT, true, true},
      {2, 0, MP_SOUND_CHAT, true, false},            {0, 1, MP_SOUND_CHAT, true, true},
  };
  for (const Case& c : cases)
  {
    s.connection_sounds = uint8_t(c.connection);
    s.chat_sounds = uint8_t(c.chat);
    EXPECT_EQ(MpSoundsMayPlay(&s, c.sound, c.chatShown), c.plays) << c.connection << " " << c.chat << " " << c.sound;
  }
  // Missing settings lift the settings' limits but not the chat's own condition: with the chat
  // hidden its sound is still refused.
  EXPECT_TRUE(MpSoundsMayPlay(nullptr, MP_SOUND_LOGIN, false));  // no player: plays
  EXPECT_FALSE(MpSoundsMayPlay(nullptr, MP_SOUND_CHAT, false));
}

// The sound bank and the player, faked: what loaded and what played.
struct FakeSoundHost : MpSoundHost
{
  bool SoundSystemOn() override { return true; }
  bool LoadBankSound(int slot, const char* file) override
  {
    // Recorded before the answer, so a load that fails is counted as well; the test's ten slots
    // include the chat sound's.
    loaded[slot] = file;
    return std::string(file).find("MpChat") == std::string::npos;  // the chat sound's file is missing
  }
  void PlayBankSound(int slot) override { played.push_back(slot); }
  const MpNetworkSettings* Settings() override { return &settings; }
  // The chat counts as shown, so when its sound stays silent in the test below the cause is the
  // failed load and not the gating.
  bool ChatShown() override { return true; }
  std::map<int, std::string> loaded;
  std::vector<int> played;
  MpNetworkSettings settings{};
};

TEST(LobbySounds, LoadsTenSlotsAndAMissingFileStaysSilent)
{
  TestClearLog();
  FakeSoundHost host;
  // Level 1 separates the two sounds played below: login is held back, game start is let through.
  host.settings.connection_sounds = 1;
  host.settings.chat_sounds = 1;
  MpSounds sounds(&host);
  sounds.LoadSounds();
  // The slots run from 45 to 54, so sound 9, the chat, belongs in 45 + 9 = 54. Its failed load
  // turns its slot into -1, which PlaySoundA must not pass on to the bank.
  ASSERT_EQ(host.loaded.size(), 10u);
  EXPECT_EQ(host.loaded[45], "Data\\Common\\MpSounds\\MpLogin.wav");
  EXPECT_EQ(host.loaded[54], "Data\\Common\\MpSounds\\MpChat.wav");
  EXPECT_EQ(sounds.GetSlot(MP_SOUND_CHAT), -1);
  EXPECT_TRUE(TestLogContains("Could not load sound 9."));

  // The result says that the sound number is known, not that anything was heard: login and chat
  // answer true yet leave nothing in host.played. The number 10, one past the last, answers false.
  EXPECT_TRUE(sounds.PlaySoundA(MP_SOUND_LOGIN));  // silent under connection_sounds 1
  EXPECT_TRUE(sounds.PlaySoundA(MP_SOUND_GAME_START));
  EXPECT_TRUE(sounds.PlaySoundA(MP_SOUND_CHAT));   // no bank sound: silent
  EXPECT_FALSE(sounds.PlaySoundA(10));
  EXPECT_EQ(host.played, std::vector<int>{52});
  // The static callback finds its object through the data pointer, so the MpSounds itself has to
  // be passed there.
  MpSounds::PlayMpSoundCB_Static(MP_SOUND_CONNECTION_MADE, &sounds);
  EXPECT_EQ(host.played.back(), 50);
}

TEST(NetworkScreens, IdsAndTheLoginGate)
{
  for (EngUInt32 id : {EngFourCC("mpDC"), EngFourCC("mpDS"), EngFourCC("mpNW"), EngFourCC("mpOL"), EngFourCC("mpSL")})
    EXPECT_TRUE(MpScreensIsNetworkScreenId(id)) << id;
  EXPECT_FALSE(MpScreensIsNetworkScreenId(EngFourCC("STAR")));
  EXPECT_FALSE(MpScreensIsNetworkScreenId(EngFourCC("tmPG")));

  // With on false a login is allowed even under a popup. With it true, mpNW allows one despite a
  // popup, mpSL, mpDS and mpDC refuse one even without a popup, and the other screens tried, STAR
  // and OPTS, refuse only under a popup.
  struct Case
  {
    bool on;
    EngUInt32 screen;
    bool popup, may;
  } cases[] = {
      {false, EngFourCC("mpSL"), true, true},  {true, EngFourCC("mpNW"), true, true},
      {true, EngFourCC("STAR"), true, false},  {true, EngFourCC("STAR"), false, true},
      {true, EngFourCC("mpSL"), false, false}, {true, EngFourCC("mpDS"), false, false},
      {true, EngFourCC("mpDC"), false, false}, {true, EngFourCC("OPTS"), false, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MpScreensCanUserLoginNowFor(c.on, c.screen, c.popup), c.may) << c.screen;
}

// Each row is meant to fail at a different check of Setup, so its other values are valid and the
// log line tells which check stopped it.
TEST(GameLink, SetUpFailures)
{
  LinkHost host;
  ASSERT_TRUE(host.account.SetupFromNetworkAccount(ACCOUNT_TYPE_OWN, "Bob", "HASH", nullptr, "b@example.com", "DE", 1));

  struct Case
  {
    const char* name;
    bool account;
    uint16_t port;
    short minimum, maximum;
    const char* log;
  } cases[] = {
      {"no account", false, 43710, 2, 2, "No account."},
      {"port 1023", true, 1023, 2, 2, "Local port not ok (1023). Setting default options."},
      {"maximum 5", true, 43710, 2, 5, "Problem [0,2,5]."},
      {"minimum 0", true, 43710, 0, 2, "Problem [0,0,2]."},
      // Every check passes; a game that lends no screens, font or toolkit gets no lobby controller.
      {"no network control", true, 43710, 2, 2, "Not setup."},
  };
  for (const Case& c : cases)
  {
    TestClearLog();
    // One host serves all rows, so the account, port and auto_login are set anew each time; the
    // port row resets the settings, which would otherwise carry over.
    host.hasAccount = c.account;
    host.Settings()->local_port = c.port;
    // Set away from its default of 0, so that the reset after a bad port can be seen in more than
    // the port.
    host.Settings()->auto_login = 1;
    NetworkGame link(&host, 0, "ZorvikR3", 3.0f, c.minimum, c.maximum, 0);
    EXPECT_FALSE(link.Setup(MP_GAME_TYPE_CASUAL, "", 1)) << c.name;
    EXPECT_TRUE(TestLogContains(c.log)) << c.name;
    // A failed set-up must leave no session behind, whichever check it failed at.
    EXPECT_EQ(link.GetMp(1), nullptr) << c.name;
    // Port 1023 is just below the lowest accepted one. Setup restores the defaults, including port
    // 43710, but still fails this time instead of going on with the new port.
    if (c.port < 1024)
    {
      EXPECT_EQ(host.Settings()->local_port, 43710);  // the network settings went back to their defaults
      EXPECT_EQ(host.Settings()->auto_login, 0);
    }
  }

  TestClearLog();
  // A competitive game raises a minimum of 1 to 2 and logs it, unlike the minimum of 0 above,
  // which is an error. Setup's result is not checked, as this host still offers no lobby
  // controller, just as in the table's last row.
  NetworkGame link(&host, 0, "ZorvikR3", 3.0f, 1, 2, 0);
  link.Setup(MP_GAME_TYPE_COMPETITIVE, "", 0);
  EXPECT_TRUE(TestLogContains("MP: Changing min num players to 2."));
  EXPECT_EQ(link.GetMinPlayers(), 2);
}

TEST(GameLink, ACasualSessionWithoutAnAccountHasNoNetworkControl)
{
  TestClearLog();
  LinkHost host;
  host.hasAccount = false;
  // Makes the session directly, without NetworkGame::Setup and its account check, so the
  // constructor has to cope with the missing account: it logs the error, makes no network control
  // and still keeps the user's name.
  Mp session(&host, MP_GAME_TYPE_CASUAL, "ZorvikR3", 3.0f, "", 7, "Ann", "GB", &host.Settings()->quitting_game);
  EXPECT_TRUE(TestLogContains("Internal error."));
  EXPECT_EQ(session.GetNetworkControl(1), nullptr);
  EXPECT_STREQ(session.GetUserName(), "Ann");
}

TEST(GameLink, RemovalComesOnTheThirdTick)
{
  LinkHost host;
  NetworkGame link(&host, 0, "ZorvikR3", 3.0f, 2, 2, 0);
  // Despite its name the call starts a countdown from 3. Two ticks pass without the host hearing
  // anything, the third tells it and leaves the count at 0, and a further tick must not tell it
  // again.
  link.RemoveOnNextTick();
  EXPECT_EQ(link.GetPendingRemoval(), 3);
  link.Tick();
  link.Tick();
  EXPECT_TRUE(host.changes.empty());
  link.Tick();
  EXPECT_EQ(host.changes, std::vector<int>{1});
  EXPECT_EQ(link.GetPendingRemoval(), 0);
  link.Tick();
  EXPECT_EQ(host.changes.size(), 1u);
}

TEST(GameLink, TheThirteenLogSwitchesReachTheirPartsInOrder)
{
  // Thirteen different values, so that two switches exchanged in FromBytes would show; equal
  // values would hide it.
  const char bytes[13] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  const MpLogSwitches s = MpLogSwitches::FromBytes(bytes);
  const NetworkControlLogSwitches& c = s.control;
  EXPECT_EQ(s.session, 1);
  // Lists the control's switches in the order of their bytes. The session takes the first byte, so
  // control[i] comes from bytes[i + 1] and holds i + 2: lobbyLog, at index 2, must be 4.
  const char control[10] = {c.peer, c.lobbyClient, c.lobbyLog, c.overlay, c.unused, c.chat, c.portMapping,
                            c.threadEngine, c.thread, c.own};
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(control[i], i + 2) << i;
  EXPECT_EQ(s.localAddresses, 12);
  EXPECT_EQ(s.stun, 13);

  // The session's own lines follow its switch; the STUN client's switch is set for the whole program.
  LinkHost host;
  for (char on : {0, 1})
  {
    TestClearLog();
    // Just the first and the last byte vary, the session's and the STUN client's; the rest stay
    // off so that other parts' switches play no role.
    const char switches[13] = {on, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, on};
    Mp session(&host, MP_GAME_TYPE_PRIVATE, "ZorvikR3", 3.0f, "Room", 7, "Ann", "GB", &host.Settings()->quitting_game,
               MpLogSwitches::FromBytes(switches));
    EXPECT_EQ(MpSystemGetStunVerbose(), on != 0);
    // The connected game must be made with the switch off as well: the switch decides about the
    // log line, not about the work.
    ASSERT_NE(session.CreateConnectedGame(), nullptr);
    EXPECT_EQ(TestLogContains("MP> Creating m_connected_game."), on != 0) << int(on);
  }
  // The STUN switch outlives the session that set it, and the loop ends with it on, so it is put
  // back for the tests that follow.
  MpSystemSetStunVerbose(false);
}

TEST(GameLink, TheSettingUpFlagAndTheProfilesUnloading)
{
  TestClearLog();
  LinkHost host;
  NetworkGame link(&host, 0, "ZorvikR3", 3.0f, 2, 2, 0);
  // A value other than 0 or 1 is logged as an error, and the flag then reads 1, not 2.
  link.SetSettingUpOrPlayingMultiplayerGameVar(2);
  EXPECT_TRUE(TestLogContains("Internal error"));
  EXPECT_EQ(link.IsSettingUpOrPlayingMultiplayerGame(), 1);
  link.SetSettingUpOrPlayingMultiplayerGameVar(0);
  EXPECT_EQ(link.IsSettingUpOrPlayingMultiplayerGame(), 0);
  // The player goes: the session is removed (the game forgets it) and the peer layer ends.
  ASSERT_TRUE(MpBaseInit(false));
  // The host is told within this call, with no ticks in between, unlike RemoveOnNextTick. The peer
  // layer was started just before so that its end can be observed here.
  link.UserIsBeingUnloaded();
  EXPECT_EQ(host.changes, std::vector<int>{1});
  EXPECT_FALSE(MpBaseIsInitialised());
}
}  // namespace
