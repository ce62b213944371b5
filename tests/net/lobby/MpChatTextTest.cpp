// The lobby chat's texts: UTF-8 on the wire cut on a character to what CHAT_TEXT carries, the game's
// narrow text on the screen, and a line longer than the chat's line shown whole over the next lines.
#include "MpChat.h"
#include "MpChatText.h"

#include "EngMain.h"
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

TEST(MpChatText, ALineLongerThanTheChatsLineGoesOnOverTheNextLinesNamedOnce)
{
  EngMainTime = 1000;
  MpChat chat(nullptr, nullptr, nullptr, 0);
  chat.Setup("Alice", 0, 1);
  // 127 characters of words: every word arrives, lines break at blanks, the speaker is named once.
  std::string said;
  for (int i = 0; said.size() + 8 <= MP_CHAT_WIRE_BYTES; ++i)
    said += (i ? " word" : "word") + std::to_string(10 + i % 90);
  said += std::string(MP_CHAT_WIRE_BYTES - said.size(), 'x');
  ASSERT_EQ(said.size(), 127u);
  chat.IncomingChatText("Bert", said.c_str(), 0);
  ASSERT_GE(chat.GetLineCount(), 4);
  std::string shown;
  for (int i = 0; i < chat.GetLineCount(); ++i)
  {
    const MpChatEntry& e = chat.GetEntry(i);
    EXPECT_STREQ(e.name, "Bert");
    EXPECT_EQ(e.sameSpeaker, i > 0 ? 1 : 0) << i;
    EXPECT_LE(strlen(e.text), size_t(MP_CHAT_TEXT_SIZE - 1));
    EXPECT_NE(e.text[0], ' ') << i;
    shown += (i ? " " : "") + std::string(e.text);
  }
  EXPECT_EQ(shown, said);
  // A word longer than a line is broken where the line ends; a line that fits stays one line.
  MpChat other(nullptr, nullptr, nullptr, 0);
  other.Setup("Alice", 0, 1);
  other.IncomingChatText("Bert", std::string(50, 'z').c_str(), 0);
  ASSERT_EQ(other.GetLineCount(), 2);
  EXPECT_EQ(std::string(other.GetEntry(0).text) + other.GetEntry(1).text, std::string(50, 'z'));
  other.IncomingChatText("Carl", std::string(39, 'y').c_str(), 0);
  EXPECT_EQ(other.GetLineCount(), 3);
}
