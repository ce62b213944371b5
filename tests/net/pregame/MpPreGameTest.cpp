// The pre-game: its wire format byte for byte, and real controls (a host and its guests) connected over
// the peer layer on loopback, with the engine clock in the test's hand.
#include "MpClientServer.h"
#include "MpPreGameFixture.h"
#include "NetworkGame.h"

#include "EngMain.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::vector<uint8_t> Wire(uint8_t code, uint8_t direction, const std::vector<uint8_t>& payload, uint8_t compressed = 0)
{
  std::vector<uint8_t> m = MpPgBuildMessage(code, direction, compressed, payload.data(), payload.size());
  m[0] = uint8_t(m[0] + MP_BASE_MSG_OFFSET);  // what the peer layer puts on the wire
  return m;
}

// ---- Codec -------------------------------------------------------------------------------------------

TEST(PreGameProtocol, ExampleMessagesEncodeToTheirBytes)
{
  EXPECT_EQ(Wire(MP_PG_INITIAL_MSG_C, MP_PG_TO_PLAYERS, {2}), (std::vector<uint8_t>{0xC6, 0x64, 0x0B, 0x00, 0x02}));
  EXPECT_EQ(Wire(MP_PG_WANT_SERVER_VARS_S, MP_PG_TO_SERVER, {}), (std::vector<uint8_t>{0xC6, 0x50, 0x0A, 0x00}));
  uint8_t options[2] = {0x21, 0x07};
  EXPECT_EQ(Wire(MP_PG_PLAYER_SETTINGS_S, MP_PG_TO_SERVER, MpPgBuildSettings(1, options, 2)),
            (std::vector<uint8_t>{0xC6, 0x52, 0x0A, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0x02, 0x21, 0x07}));
  EXPECT_EQ(Wire(MP_PG_PING_C, MP_PG_TO_PLAYERS, {1}), (std::vector<uint8_t>{0xC6, 0x77, 0x0B, 0x00, 0x01}));
  EXPECT_EQ(Wire(MP_PG_PING_S, MP_PG_TO_SERVER, {1}), (std::vector<uint8_t>{0xC6, 0x59, 0x0A, 0x00, 0x01}));
  EXPECT_EQ(MpPgBuildChat(-99, -1, 1, "hi"), (std::vector<uint8_t>{0x9D, 0xFF, 0x01, 0x00, 0x00, 0x02, 'h', 'i', 0x00}));
  uint8_t vars[3] = {1, 2, 3};
  EXPECT_EQ(MpPgBuildServerVars(vars, 3), (std::vector<uint8_t>{0, 0, 0, 3, 1, 2, 3}));
}

TEST(PreGameProtocol, DetailsKeepTheirOffsetsAndComeBackTerminated)
{
  _MpPgPlayerDetails d;
  d.playerId = 1002;
  d.userId = 30090;
  strcpy(d.name, "Bob");
  strcpy(d.country, "GB");
  d.platform = 'L';
  d.level = d.level2 = 7;
  strcpy(d.address.ip, "127.0.0.1");
  d.address.port = 0x1234;
  strcpy(d.guid, "123456789");
  uint8_t m[MP_PG_DETAILS_MSG_SIZE];
  MpPgEncodeDetails(1, d, m);
  EXPECT_EQ(m[0], 1);
  EXPECT_EQ(MpPgReadU32(m + 8), 1002u);         // record offset 4
  EXPECT_EQ(m[12] << 8 | m[13], 30090);          // record offset 8
  EXPECT_STREQ(reinterpret_cast<char*>(m + 14), "Bob");
  EXPECT_STREQ(reinterpret_cast<char*>(m + 78), "GB");
  EXPECT_EQ(m[81], 'L');
  EXPECT_EQ(m[82] << 8 | m[83], 7);
  EXPECT_EQ(m[152] << 8 | m[153], 0x1234);        // port at record offset 148
  EXPECT_STREQ(reinterpret_cast<char*>(m + 154), "123456789");

  // A peer that fills every text to its end: every field still comes back terminated.
  memset(m + 4, 'A', MP_PG_DETAILS_SIZE);
  int8_t p;
  _MpPgPlayerDetails back;
  ASSERT_TRUE(MpPgDecodeDetails(m, sizeof(m), &p, &back));
  EXPECT_EQ(strlen(back.name), 63u);
  EXPECT_EQ(strlen(back.country), 2u);
  EXPECT_EQ(strlen(back.address.ip), 63u);
  EXPECT_EQ(strlen(back.guid), 31u);
  EXPECT_FALSE(MpPgDecodeDetails(m, 191, &p, &back));
}

TEST(PreGameProtocol, ServerVarsKeepTheirLayoutAndRefuseWhatDoesNotFit)
{
  _MpPgServerVars vars;
  vars.valid = 1;
  strcpy(vars.names[0], "Alice");
  strcpy(vars.names[1], "Bob");
  vars.startServer = 1;
  std::vector<uint8_t> bytes = MpPgEncodeServerVars(vars);
  ASSERT_EQ(bytes.size(), 88u);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 1), "Alice");
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 21), "Bob");
  EXPECT_EQ(bytes[41], 1);
  EXPECT_EQ(bytes[42], 255);
  _MpPgServerVars back;
  ASSERT_TRUE(MpPgDecodeServerVars(bytes.data(), bytes.size(), &back));
  EXPECT_STREQ(back.names[1], "Bob");
  EXPECT_EQ(back.startServer, 1);
  // Full names come back cut and terminated; a wrong size or start server is refused.
  memset(bytes.data() + 1, 'x', 40);
  ASSERT_TRUE(MpPgDecodeServerVars(bytes.data(), bytes.size(), &back));
  EXPECT_EQ(strlen(back.names[0]), 19u);
  EXPECT_FALSE(MpPgDecodeServerVars(bytes.data(), 87, &back));
  bytes[41] = 7;
  EXPECT_FALSE(MpPgDecodeServerVars(bytes.data(), bytes.size(), &back));
}

TEST(PreGameProtocol, NamesAndInflationLimits)
{
  char buf[16];
  EXPECT_STREQ(MpPgMessageName(127, buf), "NOT_IN_GAME");
  EXPECT_STREQ(MpPgMessageName('|', buf), "?_124");
  EXPECT_STREQ(MpPgMessageName(30, buf), "Game_30");

  // A small stream that would inflate to a megabyte is refused at the part's size.
  std::vector<uint8_t> zeros(1 << 20, 0), bomb, out;
  ASSERT_TRUE(MpPgDeflate(zeros.data(), zeros.size(), &bomb));
  EXPECT_LT(bomb.size(), 2000u);
  EXPECT_FALSE(MpPgInflate(bomb.data(), bomb.size(), MpPgMaxInflatedSize(MP_PG_AVATAR_PART_S), &out));
  EXPECT_TRUE(out.empty());
  // An exact fit passes; every other code inflates to nothing.
  std::vector<uint8_t> part(8 + MP_PG_AVATAR_PART_BYTES, 5), packed;
  ASSERT_TRUE(MpPgDeflate(part.data(), part.size(), &packed));
  EXPECT_TRUE(MpPgInflate(packed.data(), packed.size(), MpPgMaxInflatedSize(MP_PG_AVATAR_PART_S), &out));
  EXPECT_EQ(out, part);
  EXPECT_EQ(MpPgMaxInflatedSize(MP_PG_CHAT_S), 0u);
}

TEST_F(PreGameSession, TwoGamesExchangeDetailsServerVarsAndSettings)
{
  ConnectAndNegotiate(2);
  EXPECT_EQ(sides[1]->setupDone, 1);  // the guest got the initial message
  EXPECT_EQ(sides[0]->setupDone, 1);
  EXPECT_EQ(C(1).GetNumPlayers(), 2);
  for (int i = 0; i < 2; ++i)
  {
    EXPECT_STREQ(C(i).negotiation.GetPlayerDetails(0)->name, "Alice");
    EXPECT_STREQ(C(i).negotiation.GetPlayerDetails(1)->name, "Bob");
    EXPECT_EQ(C(i).negotiation.GetPlayerDetails(1)->playerId, 1002u);
    EXPECT_EQ(C(i).negotiation.GetPlayerDetails(1)->level, 1);  // filled by the host from its record
    ASSERT_NE(C(i).negotiation.GetPlayerSettings(0), nullptr);
    EXPECT_EQ(*C(i).negotiation.GetPlayerSettings(0), *C(i).negotiation.GetPlayerSettings(1));
    EXPECT_STREQ(C(i).negotiation.GetStatusText(), "Press the \"Start\" button to play.");
  }
  _MpPgServerVars vars;
  ASSERT_TRUE(MpPgDecodeServerVars(sides[1]->serverVars.data(), sides[1]->serverVars.size(), &vars));
  EXPECT_STREQ(vars.names[0], "Alice");
  EXPECT_STREQ(vars.names[1], "Bob");
  EXPECT_EQ(vars.startServer, 0);

  // A different game length: both see the disagreement and Start is off; agreeing again turns it on.
  sides[1]->settings = {3, 21};
  C(1).negotiation.LocalPlayerSettingsUpdated(1);
  ASSERT_TRUE(Pump([&] { return !strcmp(C(0).negotiation.GetStatusText(), "Please agree on the game settings."); }));
  ASSERT_TRUE(Pump([&] { return !strcmp(C(1).negotiation.GetStatusText(), "Please agree on the game settings."); }));
  EXPECT_FALSE(C(0).negotiation.IsStartEnabled());
  // A block of another size is still "waiting".
  sides[1]->settings = {3};
  C(1).negotiation.LocalPlayerSettingsUpdated(1);
  ASSERT_TRUE(Pump([&] { return !strcmp(C(0).negotiation.GetStatusText(), "Waiting for players' settings..."); }));
  sides[1]->settings = {3, 11};
  C(1).negotiation.LocalPlayerSettingsUpdated(1);
  ASSERT_TRUE(Pump([&] { return Negotiated(); }));

  // After a match everything is fetched again before Start comes back.
  for (int i = 0; i < 2; ++i)
    C(i).ResetForRestartingAfterGameEnd();
  C(0).negotiation.UpdateButtons();
  EXPECT_FALSE(C(0).negotiation.IsStartEnabled());
  ASSERT_TRUE(Pump([&] { return Negotiated(); }));
}

// The host sends the players' details as soon as it has them, which may be before a guest's initial
// message arrives: the guest, not knowing the number of players yet, lets them pass (its own request
// brings them again later) rather than refusing them as malformed.
TEST_F(PreGameSession, DetailsBeforeTheInitialMessageAreLetPassNotRefused)
{
  Connect(2);
  _MpPgPlayerDetails d;
  d.playerId = 1001;
  strcpy(d.name, "Alice");
  uint8_t details[MP_PG_DETAILS_MSG_SIZE];
  MpPgEncodeDetails(0, d, details);
  const std::vector<uint8_t> early = Wire(MP_PG_PLAYER_DETAILS_C, MP_PG_TO_PLAYERS, {details, details + sizeof details});
  ASSERT_LT(C(1).GetNumPlayers(), 0);  // no initial message yet
  EXPECT_TRUE(C(1).IncomingPacket(Guid(0), early.data(), uint32_t(early.size())));
  EXPECT_LT(C(1).GetNumPlayers(), 0);
  ASSERT_TRUE(Pump([&] { return Negotiated(); })) << C(0).negotiation.GetStatusText() << " / " << C(1).negotiation.GetStatusText();
  EXPECT_STREQ(C(1).negotiation.GetPlayerDetails(0)->name, "Alice");
}

TEST_F(PreGameSession, TheDirectConnectionHandsOverToThePreGame)
{
  const uint16_t port = uint16_t(TestReservePorts(TestPortKind::Udp));
  ASSERT_NE(port, 0);
  MpClientServer server("DirectServer", 0, 1), client("DirectClient", 0, 1);
  ASSERT_TRUE(server.CreateServer(1, port));
  ASSERT_TRUE(client.CreateClient(1));
  ASSERT_TRUE(client.ClientStartSearchForHost("127.0.0.1", port, 1, nullptr));
  auto start = std::chrono::steady_clock::now();
  while (!(server.ServerGetNumOpponentsConnected() == 1 && client.ClientDidSearchFindHost() == 1) &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
  {
    server.GetAnyMessages(nullptr, 0);
    client.GetAnyMessages(nullptr, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(server.ServerGetNumOpponentsConnected(), 1);
  _MpSystemConnectedGame games[2];
  ASSERT_TRUE(server.HandOverToPreGame(Slot(0), &games[0]));
  ASSERT_TRUE(client.HandOverToPreGame(Slot(1), &games[1]));
  EXPECT_FALSE(server.HandOverToPreGame(Slot(0), &games[0]));  // nothing left to give
  EXPECT_EQ(games[0].numPlayers, 2);
  EXPECT_EQ(games[1].localPlayer, 1);
  MakeSides(2, false);
  for (int i = 0; i < 2; ++i)
    SetupSide(i, &games[i], false);
  ASSERT_TRUE(Pump([&] { return Negotiated(); })) << C(0).negotiation.GetStatusText() << " / " << C(1).negotiation.GetStatusText();
  EXPECT_STREQ(C(1).negotiation.GetPlayerDetails(0)->name, "Alice");
  EXPECT_STREQ(C(0).negotiation.GetPlayerDetails(1)->name, "Bob");
}

TEST_F(PreGameSession, BothStartPressesStartTheGameOnBothSides)
{
  ConnectAndNegotiate(2);
  for (int i = 0; i < 2; ++i)
  {
    int8_t me = int8_t(i);
    ASSERT_TRUE(C(i).MessagesSendMessageToServer(MP_PG_START_BUTTON_S, &me, 1, 0));
  }
  // The host's countdown (0.5 s) sends START_GAME_C; each game hands over to the match once.
  ASSERT_TRUE(Pump([&] { return sides[0]->started == 1 && sides[1]->started == 1; }));
  Advance(2);
  for (int i = 0; i < 2; ++i)
  {
    EXPECT_EQ(sides[i]->started, 1);
    EXPECT_EQ(C(i).negotiation.GetStartState(), 10);
    EXPECT_TRUE(ChatHas(*sides[i], "Alice started."));
    EXPECT_TRUE(ChatHas(*sides[i], "Bob started."));
  }
}

TEST_F(PreGameSession, AChatLineAppearsOnceOnEachSide)
{
  ConnectAndNegotiate(2);
  ASSERT_TRUE(C(1).chat.SendChatTextToAllPlayers(0, -1, -1, "good luck"));
  ASSERT_TRUE(Pump([&] { return sides[0]->chat.lines.size() == 1 && sides[1]->chat.lines.size() == 1; }));
  Advance(1);
  for (int i = 0; i < 2; ++i)
  {
    ASSERT_EQ(sides[i]->chat.lines.size(), 1u);
    EXPECT_EQ(sides[i]->chat.lines[0].name, "Bob");
    EXPECT_EQ(sides[i]->chat.lines[0].text, "good luck");
  }
  // The host's announcement comes back to the host once.
  ASSERT_TRUE(C(0).chat.SendChatTextToAllPlayers(1, -1, -1, "Welcome."));
  ASSERT_TRUE(C(0).chat.SendChatTextToAllPlayers(1, -1, -1, "Welcome."));
  ASSERT_TRUE(Pump([&] { return sides[1]->chat.lines.size() == 2; }));
  EXPECT_EQ(sides[0]->chat.lines.size(), 2u);
}

TEST_F(PreGameSession, TwoOfThreeEndTheGame)
{
  ConnectAndNegotiate(3);
  C(1).votes.LocalPlayerRequestingGameEnd(0, 1);
  // The host answers yes at once: two of three is more than half.
  auto ended = [&](int i) {
    for (auto& l : sides[i]->chat.lines)
      if (l.text == "Ending the game.")
        return true;
    return false;
  };
  ASSERT_TRUE(Pump([&] { return ended(0) && ended(1) && ended(2); }));
  EXPECT_FALSE(C(0).votes.IsGameEndRequestActive());
  bool prompted = false;
  for (auto& l : sides[2]->chat.lines)
    prompted |= l.text == "Bob wants to end the game." || l.text == "Enter  Y  into the chat to agree.";
  EXPECT_TRUE(prompted);
}

TEST_F(PreGameSession, TwoOfFourTimeOutAfterFortySeconds)
{
  ConnectAndNegotiate(4);
  sides[2]->ticking = sides[3]->ticking = false;  // two games that never answer
  C(1).votes.LocalPlayerRequestingGameEnd(0, 1);
  ASSERT_TRUE(Pump([&] { return C(0).votes.IsGameEndRequestActive() && C(1).votes.IsGameEndRequestActive(); }));
  auto denied = [&](int i) {
    for (auto& l : sides[i]->chat.lines)
      if (l.text == "End game request denied.")
        return true;
    return false;
  };
  Advance(39);
  EXPECT_TRUE(C(0).votes.IsGameEndRequestActive());
  EXPECT_FALSE(denied(0));
  Advance(1.5);
  EXPECT_TRUE(denied(0));
  EXPECT_TRUE(denied(1));
  EXPECT_FALSE(C(0).votes.IsGameEndRequestActive());
}


TEST_F(PreGameSession, AVoteAnsweredInTheChatIsNotChat)
{
  ConnectAndNegotiate(3);
  sides[2]->ticking = false;  // a leave needs every yes: with Carol silent the vote stays open
  C(0).votes.LocalPlayerRequestingToLeaveGame(0, 1);
  ASSERT_TRUE(Pump([&] { return C(1).votes.IsLeaveRequestActive() && ChatHas(*sides[1], "Bob agrees."); }));
  ASSERT_TRUE(C(1).chat.SendChatTextToAllPlayers(0, -1, -1, "y"));
  ASSERT_TRUE(C(1).chat.SendChatTextToAllPlayers(0, -1, -1, "yes"));
  ASSERT_TRUE(Pump([&] { return ChatHas(*sides[0], "yes") && ChatHas(*sides[1], "yes"); }));
  EXPECT_FALSE(ChatHas(*sides[0], "y"));
  EXPECT_FALSE(ChatHas(*sides[1], "y"));
  EXPECT_TRUE(C(0).votes.IsLeaveRequestActive());
}

TEST_F(PreGameSession, AvatarsTravelThroughTheHostAndComeFromTheCacheNextTime)
{
  // One part exactly, and three parts of which the last holds one byte.
  pictures[0].resize(MP_PG_AVATAR_PART_BYTES);
  pictures[1].resize(2 * MP_PG_AVATAR_PART_BYTES + 1);
  for (int i = 0; i < 2; ++i)
    for (size_t b = 0; b < pictures[i].size(); ++b)
      pictures[i][b] = uint8_t(b * 7 + i * 13 + b / 251);
  Connect(2, true);
  ASSERT_TRUE(Pump([&] { return Negotiated(); })) << C(0).negotiation.GetStatusText() << " / " << C(1).negotiation.GetStatusText();
  for (int i = 0; i < 2; ++i)
  {
    int other = 1 - i;
    EXPECT_EQ(C(i).negotiation.GetPlayerDetails(other)->avatarVersion, 2);
    ASSERT_NE(C(i).avatars.GetAvatar(other), nullptr);
    EXPECT_EQ(*C(i).avatars.GetAvatar(other), pictures[other]);
    // Cached under a name of digits and the picture's extension.
    std::string file = C(i).avatars.GetAvatarFile(other);
    std::string name = file.substr(file.rfind('/') + 1);
    EXPECT_EQ(name, "Avatar_" + std::to_string(10 + i) + "_" + std::to_string(other) + ".png");
    EXPECT_EQ(TestReadFile(file), std::string(pictures[other].begin(), pictures[other].end()));
  }
  // The next session finds both pictures in the caches: no part is asked for.
  for (auto& s : sides)
    s->control.Exit();
  sides.clear();
  ids.clear();
  TestClearLog();
  Connect(2, true);
  ASSERT_TRUE(Pump([&] { return Negotiated(); }));
  EXPECT_EQ(*C(0).avatars.GetAvatar(1), pictures[1]);
  EXPECT_EQ(*C(1).avatars.GetAvatar(0), pictures[0]);
  EXPECT_TRUE(TestLogContains("from before"));
  EXPECT_FALSE(TestLogContains("Requesting first part of avatar"));
}

TEST_F(PreGameSession, AvatarMessagesThatDoNotFitAreRefused)
{
  pictures[0].assign(300, 1);
  pictures[1].assign(300, 2);
  Connect(2, true);
  ASSERT_TRUE(Pump([&] { return Negotiated(); }));
  auto S = [](uint8_t code, std::vector<uint8_t> p) { return Wire(code, MP_PG_TO_SERVER, p); };
  auto P = [](uint8_t code, std::vector<uint8_t> p) { return Wire(code, MP_PG_TO_PLAYERS, p); };
  std::vector<uint8_t> bigDetails(32, 0), exeDetails(32, 0), part = MpPgBuildSettings(0, "ab", 2);
  bigDetails[0] = 0, bigDetails[1] = 1;
  MpPgWriteU32(bigDetails.data() + 4, 3000000);
  bigDetails[8] = 255;
  exeDetails[0] = 0, exeDetails[1] = 1;
  MpPgWriteU32(exeDetails.data() + 4, 10);
  exeDetails[8] = 1;
  memcpy(exeDetails.data() + 10, "exe", 3);
  part[1] = 0;  // for the host, sent to the guest
  const struct
  {
    const char* what;
    int to;
    std::vector<uint8_t> bytes;
    bool accepted;
  } cases[] = {
      {"own avatar wanted", 0, S(MP_PG_WANT_AVATAR_S, {1, 1, 1, 0, 0xFF}), false},
      {"avatar wanted in the host's name", 0, S(MP_PG_WANT_AVATAR_S, {0, 1, 1, 0, 0xFF}), false},
      {"avatar relayed to player 9", 0, S(MP_PG_AVATAR_DETAILS_S, {1, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), false},
      {"details of 3 MB", 1, P(MP_PG_AVATAR_DETAILS_C, bigDetails), false},
      {"a part for the host", 1, P(MP_PG_AVATAR_PART_C, part), false},
      {"a part stating more than it holds", 1, P(MP_PG_AVATAR_PART_C, {0, 1, 0, 0, 0, 0, 0, 9, 'a'}), false},
      {"a program for a picture", 1, P(MP_PG_AVATAR_DETAILS_C, exeDetails), true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(C(c.to).IncomingPacket(Guid(1 - c.to), c.bytes.data(), uint32_t(c.bytes.size())), c.accepted);
  }
  // The picture the guest had stays; the "program" left player 0 without one.
  EXPECT_EQ(C(0).avatars.GetAvatar(1) ? *C(0).avatars.GetAvatar(1) : std::vector<uint8_t>(), pictures[1]);
  EXPECT_EQ(C(1).avatars.GetAvatar(0), nullptr);
}

// ---- Malformed and spoofed packets ----------------------------------------------------------------------

std::string StateOf(MpPreGameControl& c, Side& s)
{
  std::string out = std::to_string(c.GetNumPlayers()) + "|" + c.negotiation.GetStatusText() + "|" + std::to_string(c.negotiation.GetStartState());
  for (int p = 0; p < c.GetNumPlayers(); ++p)
  {
    const _MpPgPlayerDetails* d = c.negotiation.GetPlayerDetails(p);
    out += "|" + std::string(d->name) + ":" + std::to_string(d->state) + ":" + std::to_string(c.watch.HasPlayerLeft(p)) +
           ":" + std::to_string(c.watch.IsPlayerDisconnected(p));
    if (const std::vector<uint8_t>* st = c.negotiation.GetPlayerSettings(p))
      out += ":" + std::string(st->begin(), st->end());
  }
  std::string l1, l2;
  bool light;
  out += "|" + std::to_string(c.watch.GetWarning(&l1, &l2, &light)) + l1;
  out += "|" + std::to_string(c.votes.IsGameEndRequestActive()) + std::to_string(c.votes.IsLeaveRequestActive()) +
         std::to_string(c.watch.GetLocalLeaveState()) + "|" + std::to_string(s.chat.lines.size()) + "|" +
         std::to_string(s.endedPlayer) + std::to_string(s.started) + "|" + std::string(s.serverVars.begin(), s.serverVars.end());
  return out;
}

TEST_F(PreGameSession, MalformedAndSpoofedPacketsChangeNothing)
{
  ConnectAndNegotiate(2);
  MpNetGuid hostId = Guid(0), guestId = Guid(1);
  ASSERT_EQ(C(0).GetPlayerNumberFromGUID(guestId, 0), 1);
  ASSERT_EQ(C(1).GetPlayerNumberFromGUID(hostId, 0), 0);

  std::vector<uint8_t> zeros(1 << 20, 0), bomb;
  ASSERT_TRUE(MpPgDeflate(zeros.data(), zeros.size(), &bomb));
  std::vector<uint8_t> details(MP_PG_DETAILS_MSG_SIZE, 0);
  details[0] = 0;  // the host's slot, claimed by the guest
  std::vector<uint8_t> shortDetails(191, 0);
  shortDetails[0] = 1;
  std::vector<uint8_t> part = MpPgBuildSettings(1, "ab", 2);
  part[1] = 0;

  struct Case
  {
    const char* what;
    int to;  // 0 the host receives from the guest, 1 the guest receives from the host
    std::vector<uint8_t> bytes;
    bool unknownSender = false;
  };
  auto S = [](uint8_t code, std::vector<uint8_t> p) { return Wire(code, MP_PG_TO_SERVER, p); };
  auto P = [](uint8_t code, std::vector<uint8_t> p) { return Wire(code, MP_PG_TO_PLAYERS, p); };
  std::vector<uint8_t> chatNoTerminator = MpPgBuildChat(1, -1, -1, "hello");
  chatNoTerminator.back() = 'x';
  std::vector<uint8_t> chatLong = MpPgBuildChat(1, -1, -1, "hello");
  chatLong[5] = 10;
  std::vector<uint8_t> chatEmbeddedZero = MpPgBuildChat(1, -1, -1, "hello");
  chatEmbeddedZero[7] = 0;
  const std::vector<Case> cases = {
      // Wrong direction: a guest speaking as the server.
      {"initial message to the host", 0, P(MP_PG_INITIAL_MSG_C, {5})},
      {"player left to the host", 0, P(MP_PG_PLAYER_LEFT_C, {1, 6})},
      {"game ended to the host", 0, P(MP_PG_GAME_ENDED_C, {0})},
      {"system chat line to the host", 0, P(MP_PG_CHAT_C, MpPgBuildChat(-99, -1, -1, "You won."))},
      {"start game to the host", 0, P(MP_PG_START_GAME_C, {})},
      {"ping to the host", 0, P(MP_PG_PING_C, {0})},
      // Sender not the player named.
      {"player left for the host", 0, S(MP_PG_PLAYER_LEFT_S, {0, 6})},
      {"game ended for the host", 0, S(MP_PG_GAME_ENDED_S, {0})},
      {"suspension of the host", 0, S(MP_PG_GAME_SUSPENDED_S, {0, 1})},
      {"vote started in the host's name", 0, S(MP_PG_GAME_END_REQUEST_S, {0, uint8_t(-1), 1})},
      {"vote answered in the host's name", 0, S(MP_PG_PLAYER_LEAVE_REQUEST_S, {1, 0, 1})},
      {"settings for the host", 0, S(MP_PG_PLAYER_SETTINGS_S, MpPgBuildSettings(0, "zz", 2))},
      {"details for the host", 0, S(MP_PG_PLAYER_DETAILS_S, details)},
      {"ping for the host", 0, S(MP_PG_PING_S, {0})},
      {"in menus for the host", 0, S(MP_PG_PLAYER_IN_MENUS_S, {0})},
      // Player numbers out of range, bad reasons and flags.
      {"player left -5", 0, S(MP_PG_PLAYER_LEFT_S, {uint8_t(-5), 6})},
      {"player left reason 9", 0, S(MP_PG_PLAYER_LEFT_S, {1, 9})},
      {"suspended flag 2", 0, S(MP_PG_GAME_SUSPENDED_S, {1, 2})},
      {"vote answerer 11", 0, S(MP_PG_GAME_END_REQUEST_S, {1, 11, 1})},
      {"vote agrees 2", 0, S(MP_PG_GAME_END_REQUEST_S, {1, uint8_t(-1), 2})},
      {"vote of 2 bytes", 0, S(MP_PG_PLAYER_LEAVE_REQUEST_S, {1, uint8_t(-1)})},
      {"settings wanted of player 7", 0, S(MP_PG_WANT_PLAYER_SETTINGS_S, {7, 0})},
      {"details wanted of player -1", 0, S(MP_PG_WANT_PLAYER_DETAILS_S, {0xFF})},
      // Lengths and counts.
      {"settings stating 10 bytes, holding 2", 0, S(MP_PG_PLAYER_SETTINGS_S, {1, 0, 0, 0, 0, 0, 0, 10, 'a', 'b'})},
      {"settings stating 4 GB", 0, S(MP_PG_PLAYER_SETTINGS_S, {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'a'})},
      {"details of 191 bytes", 0, S(MP_PG_PLAYER_DETAILS_S, shortDetails)},
      {"chat length beyond the message", 0, S(MP_PG_CHAT_S, chatLong)},
      {"chat without terminator", 0, S(MP_PG_CHAT_S, chatNoTerminator)},
      {"chat with a zero inside", 0, S(MP_PG_CHAT_S, chatEmbeddedZero)},
      {"chat of 5 bytes", 0, S(MP_PG_CHAT_S, {1, 0xFF, 0xFF, 0, 0})},
      {"server vars wanted with a byte", 0, S(MP_PG_WANT_SERVER_VARS_S, {1})},
      // Compression and avatars while avatars are off.
      {"compressed bomb", 0, Wire(MP_PG_AVATAR_PART_S, MP_PG_TO_SERVER, bomb, 1)},
      {"compressed chat", 0, Wire(MP_PG_CHAT_S, MP_PG_TO_SERVER, bomb, 1)},
      {"compressed flag 2", 0, Wire(MP_PG_WANT_SERVER_VARS_S, MP_PG_TO_SERVER, {}, 2)},
      {"avatar part while off", 0, S(MP_PG_AVATAR_PART_S, part)},
      {"avatar wanted while off", 0, S(MP_PG_WANT_AVATAR_S, {1, 0, 1, 0, 0xFF})},
      {"avatars got while off", 0, S(MP_PG_CLIENT_GOT_AVATARS_S, {1, 1})},
      {"resume data while off", 0, S(MP_PG_RESUME_GAME_DATA_S, std::vector<uint8_t>(16, 1))},
      // Unknown codes and envelopes.
      {"not in game at the server", 0, S(MP_PG_NOT_IN_GAME, {1})},
      {"named but unknown code", 0, S(MP_PG_WANT_RESUME_GAME_DATA_S, {})},
      {"code 124", 0, S('|', {})},
      {"direction 12", 0, Wire(MP_PG_WANT_SERVER_VARS_S, 12, {})},
      {"a stranger's packet", 0, S(MP_PG_CHAT_S, MpPgBuildChat(1, -1, -1, "hi")), true},
      // At the guest: only the host may speak, and only to the players.
      {"message to the server at a guest", 1, S(MP_PG_PLAYER_LEFT_S, {1, 6})},
      {"initial message counting 200", 1, P(MP_PG_INITIAL_MSG_C, {200})},
      {"player left -1", 1, P(MP_PG_PLAYER_LEFT_C, {0xFF, 6})},
      {"settings of player 5", 1, P(MP_PG_PLAYER_SETTINGS_C, MpPgBuildSettings(5, "zz", 2))},
      {"server vars stating 99 bytes", 1, P(MP_PG_SERVER_VARS_C, {0, 0, 0, 99, 1, 2})},
      {"chat from player 9", 1, P(MP_PG_CHAT_C, MpPgBuildChat(9, -1, -1, "hi"))},
      {"vote answered by player 5", 1, P(MP_PG_GAME_END_REQUEST_C, {1, 5, 1})},
      {"start pressed by player 3", 1, P(MP_PG_START_BUTTON_C, {3})},
      {"avatar wanted at a guest while off", 1, P(MP_PG_WANT_AVATAR_C, {0, 1, 1, 0, 0xFF})},
      {"compressed message to a guest", 1, Wire(MP_PG_AVATAR_PART_C, MP_PG_TO_PLAYERS, bomb, 1)},
      {"resume turn while off", 1, P(MP_PG_RESUME_GAME_TURN_C, {1, 0})},
      {"a stranger at a guest", 1, P(MP_PG_GAME_ENDED_C, {0}), true},
  };
  MpNetGuid stranger;
  stranger.g = 0x1234567890ULL;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Side& side = *sides[c.to];
    std::string before = StateOf(side.control, side);
    MpNetGuid from = c.unknownSender ? stranger : (c.to == 0 ? guestId : hostId);
    EXPECT_FALSE(side.control.IncomingPacket(from, c.bytes.data(), uint32_t(c.bytes.size())));
    side.control.OnTickCB();
    EXPECT_EQ(StateOf(side.control, side), before);
  }
  // The session is still whole: a line gets through.
  ASSERT_TRUE(C(1).chat.SendChatTextToAllPlayers(0, -1, -1, "still here"));
  ASSERT_TRUE(Pump([&] { return !sides[0]->chat.lines.empty() && sides[0]->chat.lines.back().text == "still here"; }));
}
// ---- The connection watch ---------------------------------------------------------------------------------

TEST_F(PreGameSession, ASilentGuestIsMarkedThenLeavesOnBothSides)
{
  ConnectAndNegotiate(2);
  sides[1]->ticking = false;
  Advance(20);
  EXPECT_FALSE(C(0).watch.IsPlayerDisconnected(1));
  std::string l1, l2;
  bool light;
  EXPECT_FALSE(C(0).watch.GetWarning(&l1, &l2, &light));
  Advance(8);
  ASSERT_TRUE(C(0).watch.IsPlayerDisconnected(1));
  ASSERT_TRUE(C(0).watch.GetWarning(&l1, &l2, &light));
  EXPECT_EQ(l1, "Connection to Bob lost.");
  EXPECT_EQ(l2, "Trying to reconnect...");
  EXPECT_TRUE(ChatHas(*sides[0], "Trying to connect to Bob..."));
  // No tick waits: the engine clock never moves inside one.
  double t = clock.Now();
  TickAll();
  EXPECT_EQ(clock.Now(), t);
  // Given up within the reconnect window (20 s) or at the fourth miss.
  Advance(21);
  EXPECT_TRUE(C(0).watch.HasPlayerLeft(1));
  EXPECT_EQ(sides[0]->endedPlayer, 1);
  EXPECT_EQ(sides[0]->endedReason, int(MP_PG_LEFT_FROM_DISCONNECT));
  // The guest, back, hears that it was removed.
  sides[1]->ticking = true;
  ASSERT_TRUE(Pump([&] { return sides[1]->endedPlayer == 1; }));
  EXPECT_EQ(sides[1]->endedReason, int(MP_PG_LEFT_FROM_DISCONNECT));
}

TEST_F(PreGameSession, AGuestThatLosesTheHostRetriesThenGivesUp)
{
  ConnectAndNegotiate(2);
  sides[0]->ticking = false;
  Advance(20);
  EXPECT_FALSE(C(1).watch.IsLocalDisconnected());
  Advance(8);
  ASSERT_TRUE(C(1).watch.IsLocalDisconnected());
  std::string l1, l2;
  bool light;
  ASSERT_TRUE(C(1).watch.GetWarning(&l1, &l2, &light));
  EXPECT_EQ(l1, "Connection to the host player lost.");
  TestClearLog();
  Advance(21);
  int attempts = 0;
  for (const std::string& line : TestLogLines())
    attempts += line.find("MPPG> Local player trying to reconnect.") != std::string::npos;
  EXPECT_GE(attempts, 4);
  EXPECT_LE(attempts, 6);
  EXPECT_TRUE(C(1).watch.HasPlayerLeft(0));
  EXPECT_EQ(sides[1]->endedPlayer, 0);
  EXPECT_EQ(sides[1]->endedReason, int(MP_PG_LEFT_FROM_DISCONNECT));
}

TEST_F(PreGameSession, TwoLostPlayersAreNamedTogether)
{
  ConnectAndNegotiate(3);
  sides[1]->ticking = sides[2]->ticking = false;
  Advance(28);
  std::string l1, l2;
  bool light;
  ASSERT_TRUE(C(0).watch.GetWarning(&l1, &l2, &light));
  EXPECT_EQ(l1, "Connection to some players lost.");
  EXPECT_FALSE(light);
}

TEST_F(PreGameSession, AGuestGoneToSleepIsShownAwayUntilItSpeaksAgain)
{
  ConnectAndNegotiate(2);
  C(1).watch.LocalPlayerSuspended(1);
  std::string l1, l2;
  bool light;
  ASSERT_TRUE(Pump([&] { return C(0).watch.GetWarning(&l1, &l2, &light); }));
  EXPECT_EQ(l1, "Bob has gone away.");
  EXPECT_EQ(l2, "Waiting a bit for player to come back...");
  C(1).watch.LocalPlayerSuspended(0);  // ignored: the host is still there
  // The guest's next answer to a ping lifts its suspension on the host.
  Advance(11);
  EXPECT_FALSE(C(0).watch.GetWarning(&l1, &l2, &light)) << l1;
}

TEST_F(PreGameSession, AHostWithoutInternetBlamesItselfAndLeavesAfterAMinute)
{
  ConnectAndNegotiate(2);
  g_internet = false;
  sides[1]->ticking = false;
  Advance(28);
  EXPECT_FALSE(C(0).watch.IsPlayerDisconnected(1));  // the guest is not blamed
  std::string l1, l2;
  bool light;
  ASSERT_TRUE(C(0).watch.GetWarning(&l1, &l2, &light));
  EXPECT_EQ(l1, "You have lost internet access.");
  EXPECT_EQ(l2, "Check your internet connection.");
  // The minute runs from the first failed probe, some time after 25 s of silence.
  Advance(55);
  EXPECT_EQ(sides[0]->disconnectedCalls, 0);
  Advance(10);
  EXPECT_EQ(sides[0]->disconnectedCalls, 1);
  EXPECT_EQ(sides[0]->disconnectedReason, int(MP_PG_LEFT_FROM_DISCONNECT));
  EXPECT_EQ(sides[0]->disconnectedMessage, "You got disconnected from the game.");
}

TEST_F(PreGameSession, LeavingWaitsTwoSecondsAndCallsBackOnceWithTheReasonsMessage)
{
  struct Row
  {
    int reason;
    const char* message;
  };
  const Row rows[] = {
      {MP_PG_LEFT_FROM_AGREEMENT, "(none)"},
      {MP_PG_LEFT_LEFT_SCREEN, "(none)"},
      {MP_PG_LEFT_FROM_NO_PLAY, "The game was quit as you did not play."},
      {MP_PG_LEFT_CLIENT_DISCONNECTED, "You got disconnected from the host."},
      {MP_PG_LEFT_FROM_ERROR, "An error occurred setting up the game."},
      {MP_PG_LEFT_UNSET, "An unknown error [0] occurred."},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.reason);
    for (auto& s : sides)
      s->control.Exit();
    sides.clear();
    ids.clear();
    Connect(1);
    ASSERT_TRUE(Pump([&] { return sides[0]->setupDone == 1; }));
    C(0).watch.LocalPlayerLeft(row.reason);
    C(0).watch.LocalPlayerLeft(MP_PG_LEFT_FROM_EXIT);  // a second call changes nothing
    Advance(1.5);
    EXPECT_EQ(sides[0]->disconnectedCalls, 0);
    Advance(1.5);
    EXPECT_EQ(sides[0]->disconnectedCalls, 1);
    EXPECT_EQ(sides[0]->disconnectedReason, row.reason);
    EXPECT_EQ(sides[0]->disconnectedMessage, row.message);
    Advance(3);
    EXPECT_EQ(sides[0]->disconnectedCalls, 1);
  }
}
// Leaving at once (the match-over screen's Main Menu, the window's close): the other side hears it at
// once with the reason, whoever leaves; the leaving side calls none of its own screen's callbacks (its
// session ends right after), and a second word changes nothing.
TEST_F(PreGameSession, LeavingNowTellsTheOtherSideAndCallsNothingHere)
{
  for (int leaver : {0, 1})
  {
    SCOPED_TRACE(leaver);
    for (auto& s : sides)
      s->control.Exit();
    sides.clear();
    ids.clear();
    ConnectAndNegotiate(2);
    const int other = 1 - leaver;
    C(leaver).watch.LeaveNow(MP_PG_LEFT_LEFT_SCREEN);
    C(leaver).watch.LeaveNow(MP_PG_LEFT_FROM_EXIT);
    sides[leaver]->ticking = false;
    C(leaver).Exit();  // the session ends at once: the word went out before the peer closed
    ASSERT_TRUE(Pump([&] { return sides[other]->endedPlayer == leaver; }, 10));
    EXPECT_EQ(sides[other]->endedReason, MP_PG_LEFT_LEFT_SCREEN);
    EXPECT_EQ(sides[leaver]->endedPlayer, -1);
    EXPECT_EQ(sides[leaver]->disconnectedCalls, 0);
  }
}

// ---- The quitting record and the local player leaving --------------------------------------------

class PreGameLeaving : public PreGameSession
{
protected:
  // A fresh session of count players in a game of this type, set up on every side.
  void Fresh(int type, int count)
  {
    for (auto& s : sides)
      s->control.Exit();
    sides.clear();
    ids.clear();
    gameType = type;
    Connect(count);
    ASSERT_TRUE(Pump([&] {
      for (auto& s : sides)
        if (s->setupDone != 1)
          return false;
      return true;
    }));
  }
};

// In a competitive or casual game a started match is recorded; it is cleared when the match is played
// out, or when the local player leaves after another player or for a reason that is not theirs (a lost
// connection is theirs only without internet); a private or direct game never writes it.
TEST_F(PreGameLeaving, TheQuittingRecordFollowsTheMatchAndTheReasonForLeaving)
{
  struct Row
  {
    const char* what;
    int type;
    int reason;
    bool internet, otherLeftFirst, playedOut;
    int record;        // the record afterwards: 1 kept, 0 cleared, -1 never written
    const char* gone;  // how the departure counts: "b" against the player, "g" not; empty: not asked
  };
  const Row rows[] = {
      {"exit, competitive", MP_GAME_TYPE_COMPETITIVE, MP_PG_LEFT_FROM_EXIT, true, false, false, 1, "b"},
      {"input, casual", MP_GAME_TYPE_CASUAL, MP_PG_LEFT_FROM_INPUT, true, false, false, 1, "b"},
      {"no play, casual", MP_GAME_TYPE_CASUAL, MP_PG_LEFT_FROM_NO_PLAY, true, false, false, 1, "b"},
      {"left the screen", MP_GAME_TYPE_COMPETITIVE, MP_PG_LEFT_LEFT_SCREEN, true, false, false, 0, "g"},
      {"by agreement", MP_GAME_TYPE_COMPETITIVE, MP_PG_LEFT_FROM_AGREEMENT, true, false, false, 0, "g"},
      {"disconnected, internet", MP_GAME_TYPE_CASUAL, MP_PG_LEFT_CLIENT_DISCONNECTED, true, false, false, 0, "g"},
      {"disconnected, no internet", MP_GAME_TYPE_CASUAL, MP_PG_LEFT_CLIENT_DISCONNECTED, false, false, false, 1, "b"},
      {"exit after the other left", MP_GAME_TYPE_COMPETITIVE, MP_PG_LEFT_FROM_EXIT, true, true, false, 0, "g"},
      {"exit after the match was played out", MP_GAME_TYPE_COMPETITIVE, MP_PG_LEFT_FROM_EXIT, true, false, true, 0, "b"},
      {"exit, private", MP_GAME_TYPE_PRIVATE, MP_PG_LEFT_FROM_EXIT, true, false, false, -1, ""},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.what);
    ASSERT_NO_FATAL_FAILURE(Fresh(row.type, 2));
    Side& guest = *sides[1];
    C(1).negotiation.StartGame();
    EXPECT_EQ(guest.quittingRecord, row.type == MP_GAME_TYPE_PRIVATE ? -1 : 1);
    if (row.playedOut)
      C(1).MatchFinished();
    if (row.otherLeftFirst)
    {
      C(0).watch.LocalPlayerLeft(MP_PG_LEFT_FROM_EXIT);
      ASSERT_TRUE(Pump([&] { return C(1).watch.HasPlayerLeft(0); }));
    }
    g_internet = row.internet;
    C(1).watch.LocalPlayerLeft(row.reason);
    g_internet = true;
    EXPECT_EQ(guest.quittingRecord, row.record);
    if (row.gone[0])
      EXPECT_TRUE(TestLogContains((std::string("MPPG> Local player gone (") + row.gone + ").").c_str()));
    else
      EXPECT_FALSE(TestLogContains("MPPG> Local player gone"));
    TestClearLog();
  }
  // A game ended by another game's message clears it too.
  ASSERT_NO_FATAL_FAILURE(Fresh(MP_GAME_TYPE_CASUAL, 2));
  C(1).negotiation.StartGame();
  C(0).votes.GameEnded(0, 0);
  ASSERT_TRUE(Pump([&] { return sides[1]->quittingRecord == 0; }));
}

// The game's side of the link as the local player leaves: the session's pre-game, and the game's
// test whether a network match is being played (-1: the game has none).
struct LeavingHost : NetworkGameHost
{
  Account* GetAccount() override { return nullptr; }
  NetworkPlayer GetPlayer() override { return {}; }
  void SaveUser() override {}
  void SessionChanged(char) override {}
  MpPreGameControl* GetPreGameControl() override { return control; }
  int IsNetworkMatchRunning() override { return matchRunning; }
  void LocalPlayerQuitting() override { quitting++; }
  MpPreGameControl* control = nullptr;
  int matchRunning = 0;
  int quitting = 0;
};

// The game link makes the local player leave a set-up pre-game with reason 3 while a network match is
// played and 5 otherwise (5, and an error, when the game cannot say); the other game hears that reason.
// The pre-game screen's own leaving follows in every case, also without a pre-game.
TEST_F(PreGameLeaving, TheGameLinkLeavesWithTheReasonOfWhatIsPlayed)
{
  struct Row
  {
    int matchRunning;
    int reason;
    bool error;
  };
  for (const Row& row : {Row{1, MP_PG_LEFT_FROM_EXIT, false}, Row{0, MP_PG_LEFT_LEFT_SCREEN, false},
                         Row{-1, MP_PG_LEFT_LEFT_SCREEN, true}})
  {
    SCOPED_TRACE(row.matchRunning);
    ASSERT_NO_FATAL_FAILURE(Fresh(MP_GAME_TYPE_PRIVATE, 2));
    TestClearLog();
    LeavingHost host;
    host.control = &C(1);
    host.matchRunning = row.matchRunning;
    NetworkGame link(&host, 0, "ZorvikR3", 3.0f, 2, 2, 0);
    link.LocalPlayerQuittingMpGame();
    EXPECT_EQ(host.quitting, 1);
    EXPECT_EQ(TestLogContains("Not setup"), row.error);
    ASSERT_TRUE(Pump([&] { return sides[0]->endedPlayer == 1; }));
    EXPECT_EQ(sides[0]->endedReason, row.reason);
  }
  LeavingHost alone;
  NetworkGame link(&alone, 0, "ZorvikR3", 3.0f, 2, 2, 0);
  link.LocalPlayerQuittingMpGame();
  EXPECT_EQ(alone.quitting, 1);
}
}  // namespace
