// MWinAllKindsTest.cpp - one screen with a button of every kind drawn on the device (under a display):
// each kind draws inside its own rectangle. The frame is kept as MWinAllKinds.png in the build folder.
#include "MWinTestSupport.h"

#include "MWinColourChooser.h"
#include "MWinFrameButton.h"
#include "MWinHorzScrollbar.h"

#include <filesystem>

namespace
{
const char* kChoices[] = {"One", "Two", "Three"};
const char* kNames[] = {"Anna", "Bert", "Carl", "Dora", "Emil", "Fritz", "Gina"};
}  // namespace

TEST_F(MWinGL, EveryKindDrawsInsideItsOwnRectangle)
{
  RegisterAtlas();
  RegisterTestStandardTextures(mwin->GetTextures());
  EngFont font;
  ASSERT_TRUE(font.CreateFromFontFile((TestDataDir() + "/Main/VeraBd.ttf").c_str(), 0, 0, 32, 32, 126, nullptr, 0, 1,
                                      1, 0, 0, 0, 0, 0, 0, 1));
  mwin->GetFonts()->AddFontPointer(nullptr, &font);
  mwin->Startup();
  MWinCollection* c = mwin->GetDesktop()->AddCollection("AllKinds");
  _MWinWindowCreateInfo info = WindowInfo(0, 0, 640, 480);
  strcpy(info.backTexBut, MWIN_TEXBUT_NONE);
  MWinWindow* w = c->AddWindow("W", &info);

  std::vector<MWinButton*> kinds;
  kinds.push_back(w->AddButton("Push", MWIN_BUTTON_PUSH, MWIN_TEXBUT_DEFAULT, "Push", 20, 20, 160, 40));
  kinds.push_back(w->AddButton("Label", MWIN_BUTTON_LABEL, MWIN_TEXBUT_DEFAULT, "Label", 220, 20, 160, 40));
  MWinButton* edit = w->AddButton("Edit", MWIN_BUTTON_TEXTEDIT, MWIN_TEXBUT_DEFAULT, "", 420, 20, 200, 40);
  edit->TextEditSetLength(20);
  edit->TextEditSetText("Text edit");
  kinds.push_back(edit);
  MWinButton* box = w->AddButton("Box", MWIN_BUTTON_CHECKBOX, MWIN_TEXBUT_DEFAULT, "Check", 20, 90, 160, 40);
  box->SetTextAlign(MWIN_ALIGN_LEFT);
  box->CheckboxSet(1, 0);
  kinds.push_back(box);
  MWinButton* choice = w->AddButton("Choice", MWIN_BUTTON_CHOICE, MWIN_TEXBUT_DEFAULT, "", 220, 90, 180, 40);
  choice->ChoiceSetStrings(3, kChoices);
  choice->ChoiceSetSel(1, 0);
  kinds.push_back(choice);
  MWinButton* list = w->AddButton("List", MWIN_BUTTON_LIST, MWIN_TEXBUT_DEFAULT, "", 420, 90, 200, 40);
  list->ListSetStrings(7, kNames);
  list->ListSetPosNoCallback(2);
  kinds.push_back(list);
  MWinButton* panel = w->AddButton("Panel", MWIN_BUTTON_PANEL, MWIN_TEXBUT_DEFAULT, "", 20, 160, 280, 120);
  panel->PanelSetStrings(7, 4, kNames);
  panel->PanelSetPos(1, 0, 0);
  kinds.push_back(panel);
  MWinHorzScrollbar* bar = w->AddHorzScrollbar("Bar", MWIN_TEXBUT_DEFAULT, "", 340, 160, 280, 30);
  bar->SetArrows(1, 1);
  bar->SetPosDouble(30, 0, 0, 0);
  kinds.push_back(bar);
  MWinColour* colour = w->AddColour("Colour", MWIN_TEXBUT_NONE, "", 340, 210, 280, 70);
  colour->Set(1, 0.5f, 0, 0);
  kinds.push_back(colour);
  MWinFrameButton* frame = w->AddFrameButton("Frame", MWIN_TEXBUT_DEFAULT, "Frame", 20, 310, 280, 150);
  frame->SetText2("A frame button with a body text.");
  kinds.push_back(frame);
  MWinFrameButton* plainFrame = w->AddFrameButton("Plain", MWIN_TEXBUT_DEFAULT, "", 340, 310, 280, 150);
  kinds.push_back(plainFrame);
  for (MWinButton* b : kinds)
  {
    ASSERT_TRUE(b);
    b->SetTextScale(0.3f, 0.3f);
  }

  // The push button carries an attached texture drawn with a blending type of its own.
  kinds[0]->PictureAttachTextureToButton(mwin->GetTextures()->GetTexture(0), 1);
  kinds[0]->PictureSetMarginsPercent(80, 20, 5, 20);
  RenderFrame();
  const auto frameData = Frame();
  const std::string shot = std::string(ZORVIK_BUILD_DIR) + "/MWinAllKinds.png";
  std::filesystem::remove(shot);
  EXPECT_TRUE(program->GetMainWindow()->GetDevice()->SaveScreenCaptureToFile(shot.c_str(), 4, false));
  EXPECT_TRUE(std::filesystem::exists(shot));

  // Every kind lights pixels inside its rectangle (2 units a pixel); the gaps between them stay black.
  auto lit = [&](float x0, float y0, float x1, float y1) {
    int count = 0;
    for (int y = int(y0 / 2); y < int(y1 / 2); ++y)
      for (int x = int(x0 / 2); x < int(x1 / 2); ++x)
      {
        const auto p = Pixel(frameData, x, y);
        if (p[0] + p[1] + p[2] > 30)
          ++count;
      }
    return count;
  };
  for (MWinButton* b : kinds)
  {
    const _Dimension* d = b->GetScreenDimensionP();
    const int area = int(d->width / 2) * int(d->height / 2);
    EXPECT_GT(lit(d->x, d->y, d->x + d->width, d->y + d->height), area / 4) << b->GetID();
  }
  EXPECT_EQ(lit(0, 0, 640, 14), 0);
  EXPECT_EQ(lit(186, 20, 214, 60), 0);
  EXPECT_EQ(lit(0, 136, 640, 154), 0);
  EXPECT_EQ(lit(304, 290, 336, 470), 0);

  // The colour chooser's bars show their pictures: the hue bar runs through blue at about a third.
  const _Dimension* hueBar = colour->GetBar(0)->GetScreenDimensionP();
  const auto blue = Pixel(frameData, int((hueBar->x + hueBar->width * 85.0f / 255.0f) / 2),
                          int((hueBar->y + 2) / 2));
  EXPECT_GT(blue[2], 150);
  EXPECT_LT(blue[0], 100);

  // Drawing an attached texture leaves the device's one saved blending state to whoever holds it.
  for (MWinButton* b : kinds)
    if (b != kinds[0])
      b->Hide();
  kinds[0]->SetText("");
  EngDevice* device = program->GetMainWindow()->GetDevice();
  ASSERT_TRUE(device->SaveOrRestoreBlendingState(true));
  RenderFrame();
  EXPECT_TRUE(device->SaveOrRestoreBlendingState(false));
  EXPECT_FALSE(TestLogContains("Already saved"));
  mwin->Shutdown();
}
