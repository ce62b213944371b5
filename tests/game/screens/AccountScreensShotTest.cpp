// Under a display: the account screens in the game's skin and font, drawn without a GL error, their
// texts readable; the screenshots are kept in the build folder (ScreenShots/Account*.png).
#include "AccountScreens.h"

#include "MWinButton.h"
#include "MWinTabPanel.h"
#include "ScreensShotFixture.h"
#include "CurlInterface.h"
#include "EngSettings.h"
#include "TestWebService.h"
#include "WebService.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace
{
class AccountScreensShot : public ScreensShotFixture
{
protected:
  // As the game does at its start, before any thread asks the service.
  static void SetUpTestSuite() { CurlInterface_InitCurl(); }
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

// A sign-in and a registration while the service holds its answer: the screen's button says so.
TEST_F(AccountScreensShot, SignInAndRegistrationUnderWay)
{
  struct Hold
  {
    std::mutex lock;
    std::condition_variable changed;
    bool released = false;
    int answered = 0;
  };
  auto hold = std::make_shared<Hold>();
  TestWebService service;
  EngSettingsSet(WEB_SETTING_TIMEOUT, "15");
  service.AddRoute(WebServiceScript(WEB_SCRIPT_ACCOUNTS).path, [hold](const TestHttpRequest& r) {
    TestHttpReply reply;
    reply.body = "Y";  // the name check of a registration
    if (TestWebService::DecodeForm(r.method == "POST" ? r.body : r.query)["ac"] == "10")
      return reply;
    std::unique_lock<std::mutex> wait(hold->lock);
    hold->changed.wait_for(wait, std::chrono::seconds(20), [&] { return hold->released; });
    ++hold->answered;
    hold->changed.notify_all();
    reply.body = "X PWBD";
    return reply;
  });
  // A disabled button's text: grey, never the white of a button that takes presses.
  auto greyText = [&](const std::vector<unsigned char>& frame, float x0, float y0) {
    const ShotFrame shot{frame, width, height};
    int n = 0;
    for (float y = y0; y < y0 + 18; y += 0.8f)
      for (float x = x0; x < x0 + 80; x += 0.8f)
      {
        const auto p = shot.Pixel(x, y);
        n += p[0] > 60 && p[0] <= 200 && p[1] > 60 && p[1] <= 200 && p[2] > 60 && p[2] <= 200;
      }
    return n;
  };
  auto release = [hold] {
    std::lock_guard<std::mutex> wait(hold->lock);
    hold->released = true;
    hold->changed.notify_all();
  };

  AccountScreensGoTo(screens, SCREEN_aLGN, "");
  auto* login = dynamic_cast<AccLoginCC*>(AccountScreensGetController(SCREEN_aLGN));
  ASSERT_NE(login, nullptr);
  login->Get(AccLoginW::NameOrEmail)->TextEditSetText("Bob");
  login->Get(AccLoginW::Password)->TextEditSetText("s3cret!");
  login->UpdateVisibility();
  ASSERT_TRUE(login->SignIn());
  Render();
  auto frame = Render();
  Save("AccountSigningIn");
  EXPECT_TRUE(login->IsSigningIn());
  EXPECT_GT(greyText(frame, 280, 322), 10);  // "Signing in..." on the disabled button
  EXPECT_EQ(LightPixels(frame, 280, 322, 80, 18), 0);
  EXPECT_FALSE(mwin->IsPopupOn());
  screens->GoBack();

  AccountScreensGoTo(screens, SCREEN_aARG, "");
  auto* reg = dynamic_cast<AccRegCC*>(AccountScreensGetController(SCREEN_aARG));
  ASSERT_NE(reg, nullptr);
  reg->Get(AccRegW::Email)->TextEditSetText("newbie@example.com");
  reg->Get(AccRegW::UserName)->TextEditSetText("Newbie");
  reg->Get(AccRegW::Password)->TextEditSetText("pass!word");
  reg->UpdateVisibility();
  ASSERT_TRUE(reg->Register());
  Render();
  frame = Render();
  Save("AccountRegistering");
  EXPECT_TRUE(reg->IsRegistering());
  EXPECT_GT(greyText(frame, 280, 412), 10);  // "Registering..." on the disabled button
  EXPECT_EQ(LightPixels(frame, 280, 412, 80, 18), 0);
  screens->GoBack();
  // The dropped requests end before the program does.
  release();
  std::unique_lock<std::mutex> wait(hold->lock);
  EXPECT_TRUE(hold->changed.wait_for(wait, std::chrono::seconds(20), [&] { return hold->answered == 2; }));
}
