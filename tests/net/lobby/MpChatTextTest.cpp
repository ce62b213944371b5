// The lobby chat's texts: UTF-8 on the wire cut on a character to what CHAT_TEXT carries, and the
// game's narrow text on the screen (the chat panel's long lines: tests/game/screens/MpChatTest.cpp).
#include "MpChatText.h"

#include "LobbyProtocol.h"

#include <gtest/gtest.h>

#include <string>

TEST(MpChatText, ToTheWireAsUtf8CutOnACharacterAndBack)
{
  const std::string e = "\xE9", euro = "\x80";  // narrow (Windows-1252) e-acute and euro sign
  const struct
  {
    const char* what;
    std::string narrow, wire;
  } cases[] = {
    {"plain text", "Hi Bert, fancy a game?", "Hi Bert, fancy a game?"},
    {"two-byte character", "caf" + e, "caf\xC3\xA9"},
    {"three-byte character", "5 " + euro, "5 \xE2\x82\xAC"},
    {"127 bytes fit whole", std::string(127, 'a'), std::string(127, 'a')},
    {"longer is cut", std::string(200, 'a'), std::string(127, 'a')},
    {"a character across the end is left out", std::string(126, 'a') + e, std::string(126, 'a')},
    {"a euro across the end is left out", std::string(125, 'a') + euro, std::string(125, 'a')},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    const std::string wire = MpChatTextToWire(c.narrow);
    EXPECT_EQ(wire, c.wire);
    EXPECT_LE(wire.size(), MP_CHAT_WIRE_BYTES);
    EXPECT_EQ(MpChatTextFromWire(wire), c.narrow.substr(0, MpChatTextFromWire(wire).size()));
    // What the message carries arrives whole.
    KRsChatTextMsg read;
    ASSERT_TRUE(LobbyParseChatText(LobbyBuildChatText({1, 2, wire}), &read));
    EXPECT_EQ(read.text, wire);
  }
  // A sender that cut inside a character: the piece is dropped. Narrow bytes of an older game stay.
  EXPECT_EQ(MpChatTextFromWire("caf\xC3\xA9 ol\xC3"), "caf" + e + " ol");
  EXPECT_EQ(MpChatTextFromWire("5 \xE2\x82\xAC \xE2\x82"), "5 " + euro + " ");
  EXPECT_EQ(MpChatTextFromWire("caf" + e), "caf" + e);
}
