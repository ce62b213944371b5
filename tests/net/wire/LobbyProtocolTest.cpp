// LobbyProtocolTest.cpp - every lobby message through its builder and its strict parser: the layout at
// the offsets the wire fixes, a good message read back whole, and short, long, unterminated, too-large
// counts and out-of-range numbers dropped with a log line.
#include "LobbyProtocol.h"
#include "LobbySamples.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace
{
uint16_t U16At(const LobbyBytes& b, size_t at) { return uint16_t(b.at(at) << 8 | b.at(at + 1)); }
std::string TextAt(const LobbyBytes& b, size_t at) { return std::string(reinterpret_cast<const char*>(&b.at(at))); }

KRsPlayerRecord SamplePlayer(uint16_t tableId, const char* name)
{
  KRsPlayerRecord p;
  p.tableId = tableId;
  p.userId = 30090;
  p.name = name;
  p.country = "GB";
  p.extraInfo = "C";
  p.platform = 'W';
  p.netIp = "203.0.113.7";
  p.netPort = 43710;
  p.externalIp = "203.0.113.7";
  p.localPublicIp = "198.51.100.2";
  p.lanIp = "192.168.1.20";
  p.playerPort = 43710;
  p.stunIp = "203.0.113.7";
  p.stunPort = 50123;
  p.level = 12;
  p.accountVerified = 1;
  p.guid = "18446744073709551615";
  p.internalAddress = "192.168.1.20|43710";
  p.internalPort = 43710;
  return p;
}

KRsLobbyGame SampleGame(int players)
{
  KRsLobbyGame g;
  g.name = "Standard";
  g.kind = 0;
  for (int i = 0; i < players; ++i)
    g.players.push_back({uint16_t(10 + i), 30090, uint8_t(i == 0 ? 1 : 8), uint8_t(i == 0 ? 0 : 1)});
  return g;
}

// Parses bytes and, when they are accepted, builds the message again from what was read.
using RoundTrip = std::function<std::optional<LobbyBytes>(LobbySpan)>;

template <class Msg>
RoundTrip Through(bool (*parse)(LobbySpan, Msg*), LobbyBytes (*build)(const Msg&))
{
  return [=](LobbySpan bytes) -> std::optional<LobbyBytes> {
    Msg m;
    if (!parse(bytes, &m))
      return std::nullopt;
    return build(m);
  };
}

// Bytes written over a good message, which must then be dropped.
struct Poke
{
  size_t at;
  std::vector<uint8_t> bytes;
  const char* what;
};

struct Row
{
  const char* name;
  LobbyBytes good;
  RoundTrip roundTrip;
  size_t textAt = 0;      // a text field (0: none) ...
  size_t textWidth = 0;   // ... of this width, filled without its zero
  bool shortOk = false;   // the message one byte shorter is a form of its own
  std::vector<Poke> bad;  // counts too big, numbers out of range, junk in checked texts
};

std::vector<uint8_t> Be16(uint16_t v) { return {uint8_t(v >> 8), uint8_t(v)}; }

std::vector<Row> Rows()
{
  KRsLoginAcceptedMsg accepted;
  accepted.tableId = 7;
  accepted.userId = 30090;
  accepted.news = "Welcome to the lobby";
  accepted.customNumber = 2;
  accepted.custom1 = "Tournament tonight";
  accepted.custom3 = "Third";
  KRsLoginRejectedMsg rejected = {30090, 3, "Closed for the night"};
  const KRsLobbyGameNameMsg gameName = {30090, 7, "Standard"};
  const KRsLobbyJoinRequestMsg joinRequest = {1, 30090, 7, 30090, 9};
  const KRsLobbyJoinResultMsg joinResult = {30090, 9, 30090, 7, LOBBY_JOIN_ACCEPTED};
  const KRsLobbyJoinForwardMsg joinForward = {7, 30090, 9, 30090};
  KRsPeerJoinMsg peerJoin = {7, 30090, "203.0.113.7", 43710, "203.0.113.7", "198.51.100.2", "192.168.1.20", 43710, "", 0};
  const std::vector<KRsPlayerRecord> players = {SamplePlayer(7, "Dr. Pong"), SamplePlayer(9, "Ann")};
  const std::vector<KRsLobbyGame> games = {SampleGame(2), SampleGame(10)};
  const RoundTrip gameDetails = [](LobbySpan b) -> std::optional<LobbyBytes> {
    KRsExternalMsg h;
    KRsLobbyGame g;
    if (!LobbyParseGameDetails(b, &h, &g))
      return std::nullopt;
    return LobbyBuildGameDetails(h.tableId, h.userId, g);
  };
  const RoundTrip gamesUpdated = [](LobbySpan b) -> std::optional<LobbyBytes> {
    if (!LobbyParseGamesUpdated(b))
      return std::nullopt;
    return LobbyBuildGamesUpdated();
  };
  const size_t lastGame = 4 + 36 + 6 * 2;  // the second game of the list
  return {
    {"INIT_REQUEST", LobbyBuildInitRequest({30090}), Through(LobbyParseInitRequest, LobbyBuildInitRequest)},
    {"INIT_RESPONSE", LobbyBuildInitResponse({30090}), Through(LobbyParseInitResponse, LobbyBuildInitResponse)},
    {"LOGIN_V6", LobbyBuildLogin(SampleLogin()), Through(LobbyParseLogin, LobbyBuildLogin), 72, 64, false,
     {{1, {5}, "unknown game type"},
      {136, {0}, "ranked flag against a casual game"},
      {336, {2}, "verified flag"},
      {432, Be16(10001), "load count"},
      {206, {'1', '.', '2', 0}, "address text"},
      {353, {'1', '2', 'x', 0}, "GUID text"}}},
    {"LOGIN_ACCEPTED", LobbyBuildLoginAccepted(accepted), Through(LobbyParseLoginAccepted, LobbyBuildLoginAccepted), 0,
     0, false,
     {{2, Be16(0), "table id 0"},
      {70, Be16(0xFFFF), "news length beyond the message"},
      {74, Be16(0xFFFF), "custom text 1 beyond the message"}}},
    {"LOGIN_REJECTED", LobbyBuildLoginRejected(rejected), Through(LobbyParseLoginRejected, LobbyBuildLoginRejected), 5,
     137},
    {"LOGOUT_V3_TO_V6", LobbyBuildLogout({7, 30090}), Through(LobbyParseLogout, LobbyBuildLogout)},
    {"KEEP_ALIVE", LobbyBuildKeepAlive({7, 30090}), Through(LobbyParseKeepAlive, LobbyBuildKeepAlive)},
    {"PLAYER_LEFT", LobbyBuildPlayerLeft({7, 30090}), Through(LobbyParsePlayerLeft, LobbyBuildPlayerLeft)},
    {"LOBBY_GET_GAMES_LIST", LobbyBuildGetGamesList({7, 30090}), Through(LobbyParseGetGamesList, LobbyBuildGetGamesList)},
    {"CHAT_TEXT", LobbyBuildChatText({7, 30090, "Hello"}), Through(LobbyParseChatText, LobbyBuildChatText), 6, 128},
    {"LIST_V6", LobbyBuildList({"ZorvikR3", "Main", LOBBY_GAME_CASUAL}), Through(LobbyParseList, LobbyBuildList), 33, 64,
     false, {{97, {0}, "game type"}}},
    {"PLAYER_JOINED", LobbyBuildPlayerJoined(players[0]), Through(LobbyParsePlayerJoined, LobbyBuildPlayerJoined), 6, 64,
     false,
     {{2, Be16(0), "table id 0"},
      {138, {'9', '9', '9', '.', '1', '.', '1', '.', '1', 0}, "address text"},
      {275, {'1', '.', '2', '.', '3', '.', '4', '|', 'x', 0}, "internal address"},
      {243, {'-', '1', 0}, "GUID text"}}},
    {"LIST_RESPONSE_V3to6", LobbyBuildListResponse(players), Through(LobbyParseListResponse, LobbyBuildListResponse),
     8 + 386 + 6, 64, false,
     {{4, {0, 0, 0, 3}, "one player more than the bytes"}, {4, {0xFF, 0xFF, 0xFF, 0xFF}, "count far too big"}}},
    {"GET_PLAYER_DETAILS", LobbyBuildGetPlayerDetails({7, 30090, 9, 30090}),
     Through(LobbyParseGetPlayerDetails, LobbyBuildGetPlayerDetails)},
    {"PLAYER_DETAILS", LobbyBuildPlayerDetails({7, 30090, 7, 30090, 2, 1}),
     Through(LobbyParsePlayerDetails, LobbyBuildPlayerDetails), 0, 0, true,
     {{10, Be16(3), "payload size 3"}, {12, {5}, "status"}, {13, {2}, "in-lobby flag"}}},
    {"LOBBY_GAMES_LIST", LobbyBuildGamesList(games), Through(LobbyParseGamesList, LobbyBuildGamesList), 5, 32, false,
     {{2, Be16(3), "one game more than the bytes"},
      {2, Be16(0xFFFF), "game count far too big"},
      {4 + 34, Be16(3), "one player more than the bytes"},
      {lastGame + 34, Be16(11), "eleven players in a listed game"},
      {lastGame + 34, Be16(0), "no players"}}},
    {"LOBBY_CREATE_GAME", LobbyBuildCreateGame(gameName), Through(LobbyParseCreateGame, LobbyBuildCreateGame), 6, 32},
    {"LOBBY_CREATE_GAME_RESULT", LobbyBuildCreateGameResult({1}),
     Through(LobbyParseCreateGameResult, LobbyBuildCreateGameResult)},
    {"LOBBY_UPDATE_GAME", LobbyBuildUpdateGame(SampleGame(11)), Through(LobbyParseUpdateGame, LobbyBuildUpdateGame), 1,
     32, false, {{34, Be16(12), "twelve players"}, {34, Be16(0), "no players"}}},
    {"LOBBY_GAMES_UPDATED", LobbyBuildGamesUpdated(), gamesUpdated},
    {"LOBBY_END_GAME", LobbyBuildEndGame(gameName), Through(LobbyParseEndGame, LobbyBuildEndGame), 6, 32},
    {"LOBBY_JOIN_REQUEST", LobbyBuildJoinRequest(joinRequest), Through(LobbyParseJoinRequest, LobbyBuildJoinRequest), 0,
     0, false, {{1, {2}, "from-host flag"}}},
    {"LOBBY_JOIN_RESULT", LobbyBuildJoinResult(joinResult), Through(LobbyParseJoinResult, LobbyBuildJoinResult), 0, 0,
     false, {{10, {5}, "result 5"}, {10, {0}, "result 0"}}},
    {"LOBBY_JOIN_FORWARD_V6", LobbyBuildJoinForward(joinForward), Through(LobbyParseJoinForward, LobbyBuildJoinForward)},
    {"PEER_JOIN_V6", LobbyBuildPeerJoin(peerJoin), Through(LobbyParsePeerJoin, LobbyBuildPeerJoin), 10, 16, false,
     {{60, {'l', 'a', 'n', 0}, "address text"}}},
    {"GAME_DETAILS", LobbyBuildGameDetails(7, 30090, SampleGame(11)), gameDetails, 6, 32, false,
     {{1, {LOBBY_EXT_START_GAME}, "another external type"}, {40, Be16(12), "twelve players"}, {40, Be16(0), "no players"}}},
  };
}
}  // namespace

// Every message: the good one reads back to the same bytes; one byte short or long, a text without its
// zero, a count beyond the bytes and a number out of its range are dropped with a log line each.
TEST(LobbyProtocol, EveryMessageStrict)
{
  for (const Row& row : Rows())
  {
    SCOPED_TRACE(row.name);
    const std::optional<LobbyBytes> back = row.roundTrip(row.good);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, row.good);

    const auto expectDropped = [&](const LobbyBytes& bytes, const char* what) {
      SCOPED_TRACE(what);
      TestClearLog();
      EXPECT_FALSE(row.roundTrip(bytes).has_value());
      EXPECT_TRUE(TestLogContains("Dropped ")) << "no log line";
    };
    LobbyBytes shorter(row.good.begin(), row.good.end() - 1);
    if (row.shortOk)
      EXPECT_TRUE(row.roundTrip(shorter).has_value());
    else
      expectDropped(shorter, "short");
    LobbyBytes longer = row.good;
    longer.push_back(0);
    expectDropped(longer, "long");
    expectDropped({}, "empty");
    LobbyBytes otherCode = row.good;
    otherCode[0] = uint8_t(otherCode[0] + 1);
    expectDropped(otherCode, "another code");
    if (row.textWidth)
    {
      LobbyBytes open = row.good;
      memset(&open[row.textAt], 'x', row.textWidth);
      expectDropped(open, "unterminated");
    }
    for (const Poke& poke : row.bad)
    {
      LobbyBytes bad = row.good;
      std::copy(poke.bytes.begin(), poke.bytes.end(), bad.begin() + long(poke.at));
      expectDropped(bad, poke.what);
    }
  }
}

// The builders put every field where the wire has it.
TEST(LobbyProtocol, LayoutAtTheWiresOffsets)
{
  const LobbyBytes login = LobbyBuildLogin(SampleLogin());
  ASSERT_EQ(login.size(), LOBBY_LOGIN_SIZE);
  EXPECT_EQ(login[0], 91);
  EXPECT_EQ(login[1], LOBBY_GAME_CASUAL);
  EXPECT_EQ(TextAt(login, 2), "ZorvikR3");
  EXPECT_EQ(TextAt(login, 34), "ZorvikNet");
  EXPECT_EQ(login[66], 'W');
  EXPECT_EQ(U16At(login, 68), 3000);
  EXPECT_EQ(U16At(login, 70), 30090);
  EXPECT_EQ(TextAt(login, 72), "Dr. Pong");
  EXPECT_EQ(login[136], 1);
  EXPECT_EQ(TextAt(login, 137), "Main");
  EXPECT_EQ(TextAt(login, 201), "GB");
  EXPECT_EQ(U16At(login, 204), 43710);
  EXPECT_EQ(TextAt(login, 206), "203.0.113.7");
  EXPECT_EQ(TextAt(login, 222), "198.51.100.2");
  EXPECT_EQ(TextAt(login, 238), "192.168.1.20");
  EXPECT_EQ(TextAt(login, 272), "C");
  EXPECT_EQ(login[336], 1);
  EXPECT_EQ(TextAt(login, 353), "1234567890123");
  EXPECT_EQ(TextAt(login, 385), "192.168.1.20");
  EXPECT_EQ(U16At(login, 430), 43710);
  EXPECT_EQ(U16At(login, 432), 10000);

  const LobbyBytes joined = LobbyBuildPlayerJoined(SamplePlayer(7, "Dr. Pong"));
  ASSERT_EQ(joined.size(), LOBBY_PLAYER_RECORD_SIZE);
  EXPECT_EQ(U16At(joined, 2), 7);
  EXPECT_EQ(TextAt(joined, 6), "Dr. Pong");
  EXPECT_EQ(TextAt(joined, 70), "GB");
  EXPECT_EQ(joined[137], 'W');
  EXPECT_EQ(TextAt(joined, 138), "203.0.113.7");
  EXPECT_EQ(U16At(joined, 222), 50123);
  EXPECT_EQ(U16At(joined, 224), 12);
  EXPECT_EQ(TextAt(joined, 243), "18446744073709551615");
  EXPECT_EQ(TextAt(joined, 275), "192.168.1.20|43710");
  EXPECT_EQ(U16At(joined, 320), 43710);

  const LobbyBytes list = LobbyBuildListResponse({SamplePlayer(7, "A"), SamplePlayer(9, "B")});
  ASSERT_EQ(list.size(), 8 + 2 * LOBBY_PLAYER_RECORD_SIZE);
  EXPECT_EQ(list[7], 2);
  EXPECT_EQ(TextAt(list, 8 + 386 + 6), "B");

  const LobbyBytes gamesList = LobbyBuildGamesList({SampleGame(2)});
  ASSERT_EQ(gamesList.size(), 4 + 36 + 2 * 6u);
  EXPECT_EQ(U16At(gamesList, 2), 1);
  EXPECT_EQ(TextAt(gamesList, 5), "Standard");
  EXPECT_EQ(U16At(gamesList, 4 + 34), 2);
  EXPECT_EQ(U16At(gamesList, 4 + 36 + 6), 11);  // player 1's table id
  EXPECT_EQ(gamesList[4 + 36 + 6 + 4], 8);      // and status

  const LobbyBytes details = LobbyBuildGameDetails(7, 30090, SampleGame(2));
  ASSERT_EQ(details.size(), LOBBY_GAME_DETAILS_SIZE);
  EXPECT_EQ(details[1], LOBBY_EXT_GAME_DETAILS);
  EXPECT_EQ(U16At(details, 6 + 34), 2);
  EXPECT_EQ(details[6 + 36 + 6 + 5], 1);  // player 1's result
  EXPECT_EQ(details[6 + 36 + 2 * 6], 0);  // entries beyond the players are zero

  // The id orders differ between messages.
  const LobbyBytes create = LobbyBuildCreateGame({30090, 7, "Standard"});
  EXPECT_EQ(create.size(), LOBBY_CREATE_GAME_SIZE);
  EXPECT_EQ(U16At(create, 2), 30090);
  EXPECT_EQ(U16At(create, 4), 7);
  const LobbyBytes forward = LobbyBuildJoinForward({7, 30090, 9, 30091});
  EXPECT_EQ(U16At(forward, 2), 7);
  EXPECT_EQ(U16At(forward, 8), 30091);
  const LobbyBytes request = LobbyBuildJoinRequest({1, 30090, 7, 30091, 9});
  EXPECT_EQ(request[1], 1);
  EXPECT_EQ(U16At(request, 2), 30090);
  EXPECT_EQ(U16At(request, 8), 9);
  const LobbyBytes result = LobbyBuildJoinResult({30091, 9, 30090, 7, LOBBY_JOIN_REJECTED});
  EXPECT_EQ(result.size(), LOBBY_JOIN_RESULT_SIZE);
  EXPECT_EQ(result[10], LOBBY_JOIN_REJECTED);
  KRsPeerJoinMsg peer;
  peer.tableId = 7;
  peer.netPort = 1234;
  peer.stunPort = 4321;
  peer.lanIp = "10.0.0.2";
  const LobbyBytes peerJoin = LobbyBuildPeerJoin(peer);
  ASSERT_EQ(peerJoin.size(), LOBBY_PEER_JOIN_SIZE);
  EXPECT_EQ(U16At(peerJoin, 26), 1234);
  EXPECT_EQ(TextAt(peerJoin, 60), "10.0.0.2");
  EXPECT_EQ(U16At(peerJoin, 94), 4321);
  const LobbyBytes detailsMsg = LobbyBuildPlayerDetails({7, 30090, 7, 30090, 2, 1});
  EXPECT_EQ(detailsMsg.size(), LOBBY_PLAYER_DETAILS_SIZE);
  EXPECT_EQ(U16At(detailsMsg, 10), 2);
  EXPECT_EQ(detailsMsg[12], 2);
  EXPECT_EQ(detailsMsg[13], 1);
  EXPECT_EQ(LobbyBuildChatText({7, LOBBY_SYSTEM_USER_ID, "x"}).size(), LOBBY_CHAT_SIZE);
  EXPECT_EQ(LobbyBuildLoginRejected({30090, 2, "ignored"}).size(), LOBBY_LOGIN_REJECTED_SIZE);
  EXPECT_EQ(LobbyBuildKeepAlive({7, 30090}).size(), LOBBY_HEADER_SIZE);
  EXPECT_EQ(LobbyBuildInitRequest({30090}).size(), LOBBY_INIT_SIZE);
}

// Texts longer than their field are cut to leave the zero; a text with a zero inside ends there.
TEST(LobbyProtocol, TextsFitTheirFields)
{
  KRsChatTextMsg chat;
  ASSERT_TRUE(LobbyParseChatText(LobbyBuildChatText({7, 30090, std::string(200, 'a')}), &chat));
  EXPECT_EQ(chat.text, std::string(127, 'a'));
  ASSERT_TRUE(LobbyParseChatText(LobbyBuildChatText({7, 30090, std::string("ab\0cd", 5)}), &chat));
  EXPECT_EQ(chat.text, "ab");
  KRsLoginRejectedMsg rejected;
  ASSERT_TRUE(LobbyParseLoginRejected(LobbyBuildLoginRejected({30090, 3, std::string(200, 'r')}), &rejected));
  EXPECT_EQ(rejected.text, std::string(127, 'r'));
  // Other reasons carry no text, and whatever their bytes hold is not read.
  LobbyBytes other = LobbyBuildLoginRejected({30090, 4, ""});
  std::fill(other.begin() + 5, other.end(), 'x');
  ASSERT_TRUE(LobbyParseLoginRejected(other, &rejected));
  EXPECT_EQ(rejected.reason, 4);
  EXPECT_EQ(rejected.text, "");
}

// LOGIN_ACCEPTED: the length must be exactly that of its texts; news without their zero leave the login
// standing without news; the version is rounded to the nearest thousandth.
TEST(LobbyProtocol, LoginAcceptedAndVersion)
{
  KRsLoginAcceptedMsg m;
  m.tableId = 7;
  m.userId = 30090;
  m.news = "News";
  const LobbyBytes good = LobbyBuildLoginAccepted(m);
  ASSERT_EQ(good.size(), 80 + 5u);
  EXPECT_EQ(U16At(good, 70), 5);
  KRsLoginAcceptedMsg read;
  ASSERT_TRUE(LobbyParseLoginAccepted(good, &read));
  EXPECT_EQ(read.news, "News");
  EXPECT_EQ(read.newsOk, 1);
  EXPECT_FALSE(LobbyParseLoginAccepted(LobbySpan(good).first(79), &read));

  LobbyBytes openNews = good;
  openNews.back() = '!';
  TestClearLog();
  ASSERT_TRUE(LobbyParseLoginAccepted(openNews, &read));
  EXPECT_EQ(read.newsOk, 0);
  EXPECT_EQ(read.news, "");
  EXPECT_TRUE(TestLogContains("Problem in news."));

  LobbyBytes openCustom = LobbyBuildLoginAccepted({7, 30090, "News", 1, "Custom", "", "", 1});
  openCustom.back() = '!';
  EXPECT_FALSE(LobbyParseLoginAccepted(openCustom, &read));

  EXPECT_EQ(LobbyLoginVersion(2.9996), 3000);
  EXPECT_EQ(LobbyLoginVersion(3.0), 3000);
  EXPECT_EQ(LobbyLoginVersion(1.0005), 1001);  // a half goes away from zero
}

// External messages: any type under the header, the payload a view of what follows it.
TEST(LobbyProtocol, ExternalHeaderAndPayload)
{
  const uint8_t payload[] = {'G', 1, 2, 3};
  const LobbyBytes bytes = LobbyBuildExternal('G', 7, 30090, payload);
  KRsExternalMsg m;
  ASSERT_TRUE(LobbyParseExternal(bytes, &m));
  EXPECT_EQ(m.type, 'G');
  EXPECT_EQ(m.tableId, 7);
  EXPECT_EQ(m.userId, 30090);
  EXPECT_EQ(std::vector<uint8_t>(m.payload.begin(), m.payload.end()), std::vector<uint8_t>(payload, payload + 4));
  ASSERT_TRUE(LobbyParseExternal(LobbyBuildExternal(LOBBY_EXT_START_GAME, 7, 30090), &m));
  EXPECT_TRUE(m.payload.empty());
  EXPECT_FALSE(LobbyParseExternal(LobbySpan(bytes).first(5), &m));
  EXPECT_STREQ(MpSystemGetMessageName(KRS_EXTERNAL_MESSAGE), "EXTERNAL_MESSAGE");
  EXPECT_STREQ(MpSystemGetMessageName(126), "JOIN_COMPLETE");
  EXPECT_STREQ(MpSystemGetMessageName(100), "???");
}

TEST(LobbyProtocol, FormatNameStripsTheTwentySixCharacters)
{
  EXPECT_EQ(MpSytemFormatName("Dr. [Pong]"), "Dr. Pong");
  EXPECT_EQ(MpSytemFormatName("a\"'(){}[]\\/<>,:;!@#$%^&*~`|b-_.+=?"), "ab-_.+=?");
  const std::string tooLong = "[" + std::string(127, 'x');  // 128 characters: unchanged, logged
  EXPECT_EQ(MpSytemFormatName(tooLong), tooLong);
  EXPECT_EQ(MpSytemFormatName(""), "");
}
