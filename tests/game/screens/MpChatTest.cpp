// The chat of the network screens without a screen (short mode or no widgets) on the engine's clock:
// the line limit, wrapping of typed lines, names cut to fit, speakers' shades, fading, and what needs a
// player name; and a line longer than the chat's line, as the lobby's wire carries it, shown whole over
// the next lines.
#include "MpChat.h"
#include "MpChatText.h"

#include "EngMain.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int kKeyDown = 5, kChar = 7;

class MpChatTest : public testing::Test
{
protected:
  void SetUp() override
  {
    EngMainTime = 1000;
    TestClearLog();
    chat.Setup("Alice", 0, 1);
    chat.SetSendTextCB(
      [](const char* name, const char* text, void* self) {
        static_cast<MpChatTest*>(self)->sent.push_back(std::string(name) + ": " + text);
      },
      this, 1);
  }
  void TearDown() override { TestClearLog(); }
  void Type(const std::string& text)
  {
    for (char c : text)
      chat.ProcessInput(kChar, (unsigned char)c);
  }
  std::string Input() const { return chat.GetInputLine().text; }

  MpChat chat{nullptr, nullptr, nullptr, 0};
  std::vector<std::string> sent;
};
}  // namespace

TEST_F(MpChatTest, AtFullSizeTwentyOneLinesStayAndSmallerChatsKeepAtMostTwentyNine)
{
  for (int i = 1; i <= 22; ++i)
    chat.IncomingChatText("Bob", ("line " + std::to_string(i)).c_str(), 0);
  ASSERT_EQ(chat.GetLineCount(), 21);
  EXPECT_STREQ(chat.GetChatEntryText(0), "line 2");
  EXPECT_STREQ(chat.GetChatEntryText(20), "line 22");
  EXPECT_FLOAT_EQ(chat.GetInputLine().y, 21 * 18.0f);

  chat.SetSize(0.01f);
  for (int i = 0; i < 40; ++i)
    chat.IncomingChatText("Bob", "more", 0);
  EXPECT_EQ(chat.GetLineCount(), 29);
  EXPECT_EQ(chat.GetChatEntryText(29), nullptr);
  EXPECT_TRUE(TestLogContains("Does not exist."));
}

TEST_F(MpChatTest, AFullInputLineIsSentUpToItsLastBlankAndTheLastWordGoesOn)
{
  EXPECT_EQ(chat.ProcessInput(kKeyDown, 32), 1);  // the space bar opens the chat
  ASSERT_TRUE(chat.IsTyping(0));
  const std::string line = "hello world this is a chat line abcdefg";
  ASSERT_EQ(line.size(), 39u);
  Type(line);
  EXPECT_EQ(Input(), line);
  Type("x");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], "Alice: hello world this is a chat line");
  EXPECT_EQ(Input(), "abcdefgx");
  // Echoed as the player's own line.
  ASSERT_EQ(chat.GetLineCount(), 1);
  EXPECT_EQ(chat.GetEntry(0).own, 1);

  chat.ProcessInput(kKeyDown, 13);
  EXPECT_EQ(sent.back(), "Alice: abcdefgx");
  EXPECT_FALSE(chat.IsTyping(0));
  EXPECT_TRUE(chat.IsTyping(1));  // ended less than half a second ago
}

TEST_F(MpChatTest, ALineWithoutBlanksTakesNoFortiethCharacterAndBracketsAndLeadingBlanksAreRefused)
{
  chat.TurnOn();
  Type(" (a(");
  EXPECT_EQ(Input(), "a");
  chat.ProcessInput(kKeyDown, 8);
  Type(std::string(39, 'z'));
  Type("q");
  EXPECT_EQ(Input(), std::string(39, 'z'));
  EXPECT_TRUE(sent.empty());
  chat.ProcessInput(kKeyDown, 27);  // Escape drops the line
  EXPECT_EQ(Input(), "");
  EXPECT_TRUE(sent.empty());
}

TEST_F(MpChatTest, LongNamesAreCutAndOneSpeakersLinesShareAShade)
{
  chat.IncomingChatText("ABCDEFGHIJKLM", "a", 0);
  chat.IncomingChatText("ABCDEFGHIJKL", "b", 0);
  chat.IncomingChatText("ABCDEFGHIJK", "c", 0);
  chat.IncomingChatText("Bob", "d", 0);
  chat.IncomingChatText("Bob", "e\x01", 0);
  EXPECT_STREQ(chat.GetChatEntryName(0), "...FGHIJKLM");
  EXPECT_STREQ(chat.GetChatEntryName(1), "ABCDEFGHIJK");
  // The cut 12-character name equals the next speaker's: one speaker, one shade.
  EXPECT_EQ(chat.GetEntry(2).sameSpeaker, 1);
  EXPECT_EQ(chat.GetEntry(2).shade, chat.GetEntry(1).shade);
  EXPECT_NE(chat.GetEntry(1).shade, chat.GetEntry(0).shade);
  EXPECT_NE(chat.GetEntry(3).shade, chat.GetEntry(2).shade);
  EXPECT_EQ(chat.GetEntry(4).sameSpeaker, 1);
  EXPECT_STREQ(chat.GetChatEntryText(4), "e ");  // control characters from the network become blanks
}

TEST_F(MpChatTest, LinesFadeAfterTheirLife)
{
  // Without a table the chat draws itself and lines go after 25 s and a second of fading.
  chat.SetButtons(nullptr, nullptr, nullptr);
  ASSERT_TRUE(chat.IsShortMode());
  chat.IncomingChatText("Bob", "short", 0);
  EngMainTime += 25.5;
  chat.Tick();
  ASSERT_EQ(chat.GetLineCount(), 1);
  EXPECT_NEAR(chat.GetEntry(0).alpha, 0.5f, 1e-4);
  EngMainTime += 0.6;
  chat.Tick();
  EXPECT_EQ(chat.GetLineCount(), 0);

  // With a table (none given yet) lines live 300 s.
  MpChat panelChat(nullptr, nullptr, nullptr, 0);
  panelChat.Setup("Alice", 0, 1);
  panelChat.IncomingChatText("Bob", "long", 0);
  EngMainTime += 300.5;
  panelChat.Tick();
  EXPECT_EQ(panelChat.GetLineCount(), 1);
  EngMainTime += 0.6;
  panelChat.Tick();
  EXPECT_EQ(panelChat.GetLineCount(), 0);
}

TEST_F(MpChatTest, WithoutAPlayerNameNothingCanBeTypedAndBadSizesChangeNothing)
{
  chat.ClearPlayerName();
  EXPECT_EQ(chat.ProcessInput(kKeyDown, 32), 0);
  EXPECT_EQ(chat.TurnOn(), 0);
  EXPECT_TRUE(TestLogContains("No player name set"));
  // A name kept is not replaced; a cleared one is.
  chat.Setup("Carol", 1, 0);
  EXPECT_STREQ(chat.GetPlayerName(), "Carol");
  chat.Setup("Dave", 1, 0);
  EXPECT_STREQ(chat.GetPlayerName(), "Carol");

  TestClearLog();
  chat.SetSize(0);
  chat.SetAlpha(1.5f);
  EXPECT_TRUE(TestLogContains("Bad parameters."));
  EXPECT_FLOAT_EQ(chat.GetLineHeight(), 18);
  chat.SetSize(1);
  EXPECT_FLOAT_EQ(chat.GetLineHeight(), 18 * 1.1f);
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
