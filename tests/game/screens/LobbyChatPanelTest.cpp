// The lobby screen's chat in panel mode on the screen's real widgets (device type 0), with the input
// routed as the network control routes it (the chat first while no text edit is being typed in, then
// the toolkit): a line typed into the chat's field and sent with Return goes out once, the field is
// ready for the next line, and the next click on a lobby button is that button's press.
#include "LayoutTestSupport.h"
#include "MpChat.h"
#include "NetworkLayouts.h"

#include "EngProgram.h"
#include "MWinTabPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The lobby layout whose presses go where the lobby screen sends them: the chat's widgets to the chat,
// every other button recorded.
class ChatLobby : public Concrete<NetworkCollectionController>
{
public:
  using Concrete::Concrete;
  char ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info) override
  {
    if (chat && chat->ButtonsCallback(button, info))
      return 1;
    return Concrete::ButtonsCallback(button, info);
  }
  MpChat* chat = nullptr;
};

class LobbyChatPanel : public LayoutTest
{
protected:
  void SetUp() override
  {
    LayoutTest::SetUp();
    lobby = std::make_unique<ChatLobby>(screens.get());
    ASSERT_EQ(lobby->CreateCollection(mwin.get()), 1);
    chat.Setup("Tester", 0, 1);
    chat.SetSendTextCB([](const char*, const char* text, void* self) { static_cast<LobbyChatPanel*>(self)->sent.push_back(text); },
                       this, 0);
    chat.SetButtons(lobby->Get<MWinTabPanel>(NetworkW::ChatTexts), lobby->Get(NetworkW::ChatEntry),
                    lobby->Get(NetworkW::ChatSend));
    lobby->chat = &chat;
  }
  void TearDown() override
  {
    chat.SetButtons(nullptr, nullptr, nullptr);
    lobby.reset();
    LayoutTest::TearDown();
  }
  // One input as the network control hands it on: the chat while no text edit is active, then the toolkit.
  char Input(unsigned kind, float a, float b = 0)
  {
    if (!mwin->IsTextEditActive() && chat.ProcessInput(int(kind), int(a)))
      return 1;
    return mwin->ProcessInput(kind, a, b);
  }
  void ClickAt(float x, float y)
  {
    pointer = {x, y};
    Input(ENG_INPUT_POINTER_MOVE, x, y);
    Input(ENG_INPUT_BUTTON, 0, 1);
    Input(ENG_INPUT_BUTTON, 0, 0);
  }
  // The middle of a widget in the 640 by 480 space.
  _Vector2d Middle(NetworkW w)
  {
    _Dimension d{};
    lobby->Get(w)->GetScreenDimension(&d);
    return {d.x + d.width / 2, d.y + d.height / 2};
  }

  std::unique_ptr<ChatLobby> lobby;
  MpChat chat{nullptr, nullptr, nullptr, 0};
  std::vector<std::string> sent;
};
}  // namespace

TEST_F(LobbyChatPanel, AfterALineSentWithReturnTheFieldTakesTheNextLineAndTheButtonsAnswerClicks)
{
  MWinButton* entry = lobby->Get(NetworkW::ChatEntry);
  const _Vector2d field = Middle(NetworkW::ChatEntry);
  ClickAt(field.x, field.y);
  ASSERT_TRUE(entry->TextEditIsEditing());
  for (char c : std::string("Hello Ingrid"))
    Input(ENG_INPUT_CHARACTER, (unsigned char)c);
  EXPECT_STREQ(chat.GetInputLine().text, "Hello Ingrid");
  Input(ENG_INPUT_KEY_DOWN, 13);
  // Sent once; the field is empty and being typed in again, for the next line.
  ASSERT_EQ(sent, std::vector<std::string>{"Hello Ingrid"});
  EXPECT_STREQ(entry->TextEditGetTextOrEmpty(), "");
  EXPECT_TRUE(entry->TextEditIsEditing());
  EXPECT_TRUE(chat.IsTyping(0));
  FollowWarp();

  // A click on a lobby button presses it (the typing ends, nothing more is sent).
  const _Vector2d create = Middle(NetworkW::CreateGame);
  ClickAt(create.x, create.y);
  ASSERT_EQ(lobby->pressed, std::vector<std::string>{"CreateGame"});
  EXPECT_FALSE(entry->TextEditIsEditing());
  EXPECT_EQ(sent.size(), 1u);
  const _Vector2d join = Middle(NetworkW::JoinGame);
  ClickAt(join.x, join.y);
  EXPECT_EQ(lobby->pressed, (std::vector<std::string>{"CreateGame", "JoinGame"}));
}

// The first line of a lobby visit lost its first word ("Hi Bert" arrived as "Bert"): the click on the
// field had started no typing (with the game's pointer habits a click that makes the lobby's window
// current is not passed on), so the first word reached nothing and the blank opened the chat. Here the
// field is not being typed in and nothing has the focus; keys come as the window hands them on: each
// key down, its character, its key up.
TEST_F(LobbyChatPanel, AFirstWordTypedWhileTheFieldIsIdleStartsTheLine)
{
  _MWinSettings settings;
  mwin->GetSettings(&settings);
  settings.general.collectionUnderPointer = 0;
  settings.general.windowUnderPointer = 0;
  mwin->SetSettings(&settings);
  ClickAt(297, 250);  // between the lobby's tables
  ASSERT_FALSE(lobby->Get(NetworkW::ChatEntry)->TextEditIsEditing());
  for (const std::string line : {"Hi Bert, fancy a game?", "OK creating"})
  {
    for (char c : line)
    {
      const int vk = c == ' ' ? 32 : std::toupper((unsigned char)c);
      Input(ENG_INPUT_KEY_DOWN, vk);
      Input(ENG_INPUT_CHARACTER, (unsigned char)c);
      Input(ENG_INPUT_KEY_UP, vk);
    }
    Input(ENG_INPUT_KEY_DOWN, 13);
    Input(ENG_INPUT_CHARACTER, 13);
    Input(ENG_INPUT_KEY_UP, 13);
  }
  EXPECT_EQ(sent, (std::vector<std::string>{"Hi Bert, fancy a game?", "OK creating"}));
}
