// Under a display: the account screens in the game's skin and font, drawn without a GL error, their
// texts readable; the screenshots are kept in the build folder (ScreenShots/Account*.png).
#include "AccountScreens.h"

#include "MWinButton.h"
#include "MWinTabPanel.h"
#include "ScreensShotFixture.h"

namespace
{
class AccountScreensShot : public ScreensShotFixture
{
protected:
  void SetUp() override { SetUpScreens("OnlineTests"); }
};

const char kReply[] =
  R"({"range":[100,104,102],"top":[["Ace",2100,50,40,5],["Bea",2000,70,50,10],["Cy",1900,30,20,9]],)"
  R"("values":[["Dee",1200,10,5,5],["Eve",1190,9,4,5],["Bob",1180,12,6,6],["Fin",1170,3,1,2],["Gil",1160,30,10,20]]})";
}  // namespace

TEST_F(AccountScreensShot, ChoiceSignInRegistrationAndRankingsInTheGamesSkin)
{
  AccountScreensGoTo(screens, SCREEN_aNSL, "");
  ASSERT_EQ(screens->GetCurrentScreen(), SCREEN_aNSL);
  auto frame = Render();
  Save("AccountChoice");
  // The button texts are readable: "Create account" at the top, "Create offline account" at the foot.
  EXPECT_GT(LightPixels(frame, 230, 178, 180, 20), 30);
  EXPECT_GT(LightPixels(frame, 230, 378, 180, 20), 30);

  AccountScreensGoTo(screens, SCREEN_aFBK, "");
  frame = Render();
  Save("AccountFacebook");
  EXPECT_GT(LightPixels(frame, 180, 40, 280, 30), 30);  // the heading
  EXPECT_GT(LightPixels(frame, 120, 260, 400, 25), 20);  // "Please wait..."
  screens->GoBack();

  AccountScreensGoTo(screens, SCREEN_aLGN, "");
  auto* login = dynamic_cast<AccLoginCC*>(AccountScreensGetController(SCREEN_aLGN));
  ASSERT_NE(login, nullptr);
  login->Get(AccLoginW::NameOrEmail)->TextEditSetText("Bob");
  login->Get(AccLoginW::Password)->TextEditSetText("s3cret!");
  login->UpdateVisibility();
  frame = Render();
  Save("AccountSignIn");
  // The title in its bar and the labels.
  EXPECT_GT(LightPixels(frame, 200, 5, 240, 20), 30);
  EXPECT_GT(LightPixels(frame, 150, 190, 120, 30), 20);

  AccountScreensGoTo(screens, SCREEN_aARG, "");
  frame = Render();
  Save("AccountRegistration");
  EXPECT_GT(LightPixels(frame, 145, 75, 115, 30), 10);  // "Email:"

  AccountScreensGoTo(screens, SCREEN_aRNK, nullptr);
  auto* rankings = dynamic_cast<AccRankingsCC*>(AccountScreensGetController(SCREEN_aRNK));
  ASSERT_NE(rankings, nullptr);
  ASSERT_TRUE(rankings->ReadReply(kReply));
  frame = Render();
  Save("AccountRankings");
  EXPECT_EQ(rankings->Get<MWinTabPanel>(AccRankingsW::Rankings)->GetNumRows(), 8);
  EXPECT_GT(LightPixels(frame, 140, 40, 490, 380), 200);

  // The profile without ratings or stored games draws no empty panels (each frame logged that they had
  // no rows per page, four lines a frame).
  AccountScreensGoTo(screens, SCREEN_aPRO, nullptr);
  ASSERT_EQ(screens->GetCurrentScreen(), SCREEN_aPRO);
  Render();
  frame = Render();
  Save("AccountProfile");
  EXPECT_FALSE(TestLogContains("NUM PER PAGE"));

  for (const std::string& line : TestLogLines())
    for (const char* word : {"texbut", "Texture", "Font <", "font <"})
      if (line.find(word) != std::string::npos)
        ADD_FAILURE() << line;
}
