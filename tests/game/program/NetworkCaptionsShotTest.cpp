// NetworkCaptionsShotTest.cpp - under a display, in the game's skin and font: the two-line
// "(Disconnect)" captions of the network match screens stay inside their buttons, and the pre-game
// chat's speaker names read as clearly as their lines over the chat's dark box. Screenshots kept in the
// build folder (ScreenShots/).
#include "ScreensShotFixture.h"

#include "CommonCC.h"
#include "MWinButton.h"
#include "MpChat.h"

#include <algorithm>

namespace
{
class NetworkCaptionsShot : public ScreensShotFixture
{
protected:
  void SetUp() override { SetUpScreens("ProgramTests"); }

  // The brightest pixel (the sum of its channels) inside a rectangle of units.
  int Brightest(const std::vector<unsigned char>& frame, float x0, float y0, float w, float h) const
  {
    int best = 0;
    for (float y = y0; y < y0 + h; y += 0.8f)
      for (float x = x0; x < x0 + w; x += 0.8f)
      {
        const auto p = Pixel(frame, x, y);
        best = std::max(best, p[0] + p[1] + p[2]);
      }
    return best;
  }
};
}  // namespace

TEST_F(NetworkCaptionsShot, DisconnectCaptionsStayInsideTheirButtons)
{
  // The match-over screen's own caption, and the pre-game's "Quit" over "(Disconnect)" on the frame the
  // pre-game shares (set here on the paused screen's frame, as the pre-game sets it).
  for (const auto& [id, name] : {std::pair{SCREEN_tmGO, "NetworkGameOverCaption"}, std::pair{SCREEN_tmPU, "QuitDisconnectCaption"}})
  {
    SCOPED_TRACE(name);
    screens->GoToScreen(id);
    ASSERT_EQ(screens->GetCurrentScreen(), id);
    CommonCC* frame = screens->GetCommonCC();
    MWinButton* button = frame->GetMainMenuButton();
    ASSERT_NE(button, nullptr);
    if (id == SCREEN_tmPU)
    {
      frame->SetMainMenuCaption("QUIT", "(Disconnect)");
      frame->SetMainMenuCaption("QUIT", "(Disconnect)");  // the pre-game sets it on every update
      button->Show();
    }
    const auto shot = Render();
    Save(name);
    _Dimension r{};
    button->GetScreenDimension(&r);
    // Text inside the button, clear of its edges: none in its top and bottom 2 units or beyond them.
    EXPECT_GT(LightPixels(shot, r.x, r.y, r.width, r.height), 30);
    EXPECT_EQ(LightPixels(shot, r.x, r.y - 8, r.width, 10), 0);
    EXPECT_EQ(LightPixels(shot, r.x, r.y + r.height - 2, r.width, 10), 0);
  }
}

TEST_F(NetworkCaptionsShot, PreGameChatNamesAreAsReadableAsTheirLines)
{
  // The chat as the pre-game screen draws it: its short form over a dark box in the main font.
  MpChat chat(nullptr, &font, mwin, 0);
  chat.Setup("Anna", 0, 1);
  chat.SetButtons(nullptr, nullptr, nullptr);
  chat.SetSize(0.75f);
  chat.SetAlpha(1);
  constexpr float box[4] = {145, 278, 350, 102};
  chat.SetArea(box[0] + 5, box[1] + 4, box[1] + box[3] - 22, box[1] + box[3] - 20);
  chat.IncomingChatText("Anna", "Ready when you are", 1);
  chat.IncomingChatText("Bert", "Go on then", 0);
  program->overlay = [&] {
    MWinTextures* textures = mwin->GetTextures();
    const _ColourRGBA backdrop = {0.02f, 0.04f, 0.12f, 1};
    textures->DrawTexBut(textures->GetTexButNum("White"), 0, box[0], box[1], box[2], box[3], &backdrop);
    chat.Render();
  };
  screens->GoToScreen(SCREEN_tmPU);
  const auto frame = Render();
  Save("PreGameChat");
  program->overlay = nullptr;
  // Each name at the left of its line, each text after it: the name's brightest stroke at least three
  // quarters as bright as its text's, and clearly above the box (a green name drawn at 60 % read dark).
  const float lineHeight = chat.GetLineHeight();
  for (int i = 0; i < 2; ++i)
  {
    SCOPED_TRACE(i);
    const float y = chat.GetEntry(i).y;
    const int nameLight = Brightest(frame, box[0], y, 45, lineHeight);
    const int textLight = Brightest(frame, box[0] + 50, y, 150, lineHeight);
    EXPECT_GT(nameLight, 3 * 130);
    EXPECT_GE(nameLight * 4, textLight * 3);
  }
}
