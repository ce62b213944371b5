// The online-account screens in the game's screen manager against the test web service: registering,
// signing in, the provider set-up, the rankings and the profile, driven as the player's presses drive
// them.
#include "AccountScreens.h"

#include "Account.h"
#include "AccountPopupsMWin.h"
#include "AccountScreensShared.h"
#include "Countries.h"
#include "CurlInterface.h"
#include "DesignServices.h"
#include "EngCompression.h"
#include "EngEncryption.h"
#include "EngFile.h"
#include "EngFont.h"
#include "EngMain.h"
#include "EngPrefFolder.h"
#include "EngProgram.h"
#include "EngWindow.h"
#include "EngSettings.h"
#include "FacebookLogin.h"
#include "GoogleLogin.h"
#include "Game.h"
#include "Main.h"
#include "MainRoadScreens.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinFonts.h"
#include "MWinPopups.h"
#include "MWinWindow.h"
#include "MWinTabPanel.h"
#include "Program.h"
#include "TestSupport.h"
#include "TestWebService.h"
#include "User.h"
#include "WebService.h"
#include "ZorvikScreenIds.h"
#include "ZorvikScreens.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

// Waits until the account layer's thread has done every request handed to it before (below).
void DrainAccountThread();

namespace
{
// A scripted browser for the provider screens: it lands on the address the test sets.
struct ScriptedPages : LoginBrowser
{
  std::string* url;
  bool on = false;
  explicit ScriptedPages(std::string* url_) : url(url_) {}
  bool Start(const char*) override { return on = true; }
  bool Show() override { return true; }
  bool IsOn() override { return on; }
  bool GetURL(std::string* out) override
  {
    *out = *url;
    return on;
  }
  bool GetTitle(std::string* out) override
  {
    out->clear();
    return on;
  }
  void Close() override { on = false; }
};

std::string Png(int w, int h)
{
  std::vector<unsigned char> rgba(size_t(w) * h * 4, 200);
  std::vector<unsigned char> out;
  lodepng::encode(out, rgba, unsigned(w), unsigned(h));
  return std::string(out.begin(), out.end());
}

// A sign-in provider's web service on 127.0.0.1 (reply answers each request, given the service's own
// address) with the two settings that name the provider's addresses pointed at it while it runs; page is
// where the scripted browser stands.
struct ProviderService
{
  using Reply = std::function<TestHttpReply(const TestHttpRequest&, const std::string& base)>;
  ProviderService(const char* setting1, const char* setting2, Reply reply)
    : server([this, reply](const TestHttpRequest& r) { return reply(r, base); }), base(server.Url("")),
      settings{setting1, setting2}
  {
    for (const char* setting : settings)
      EngSettingsSet(setting, base.c_str());
  }
  ~ProviderService()
  {
    for (const char* setting : settings)
      EngSettingsSet(setting, nullptr);
  }
  TestHttpServer server;
  const std::string base;
  const char* settings[2];
  std::string page = "about:blank";
};

// A provider screen's ticks, each a tick's time after the last, until done() or after at most rounds.
template <class Screen, class Done>
void TickUntil(Screen* screen, double seconds, int rounds, Done done)
{
  for (int i = 0; i < rounds && !done(); ++i)
  {
    EngMainTime += seconds;
    screen->TickCB();
  }
}

int g_runs = 0;

struct AccountScreensTest : testing::Test
{
  static void SetUpTestSuite() { CurlInterface_InitCurl(); }
  void SetUp() override
  {
    EngProgram::SetMainDeviceType(ENG_DEVICE_NONE);
    PrefFolderSetFolderName(("AccountScreensTest" + std::to_string(++g_runs)).c_str());
    ASSERT_TRUE(EngEncryptionInit("AccScreensKey"));
    Account_SetupGlobalVariables(1, 0, 0, 0, 2);
    Account_EndSession(nullptr);
    ModulesSettings modules{};
    modules.Encryption = 1;
    ModulesSetup(&modules, nullptr);
    game = new Game(&program, nullptr, 0);
    main_game = game;
    mwin = game->GetMWin(0);
    mwin->GetFonts()->AddUserFontPointer("Main", &font);
    mwin->Startup();
    Account_SetCountryNameLookup([](const char* code, char* name, int size) {
      int number = code && *code ? CountryGetCountryNumFromCode(code, true) : -1;
      snprintf(name, size_t(size), "%s", number >= 0 ? CountryGetCountryNameFromNum(number) : "");
    });
    screens = game->GetScreens(0);
    screens->Start(0, 0);
    AccountScreensClearLastMessage();
    TestClearLog();
  }
  void TearDown() override
  {
    delete game;
    main_game = nullptr;
    Account_EndSession(nullptr);
    Account_SetupGlobalVariables(1, 0, 0, 0, 2);
  }

  template <class C>
  C* Screen(EngUInt32 id)
  {
    EXPECT_EQ(screens->GetCurrentScreen(), id);
    return dynamic_cast<C*>(AccountScreensGetController(id));
  }
  // A press as the toolkit delivers it (editing ended for an edit).
  void Press(MWinCollectionController* c, MWinButton* b)
  {
    ASSERT_NE(b, nullptr);
    _MWinButtonCallbackInfo info{};
    b->FillCallbackInfo(&info);
    info.textEditEvent = 1;
    c->ButtonsCallback(b, &info);
  }
  // The player's typing: what an edit holds once its editing has ended.
  void Type(MWinButton* b, const char* text)
  {
    ASSERT_NE(b, nullptr);
    b->TextEditTurnOffEditing(0);
    b->TextEditSetText(text);
  }
  UserClass* User() { return game->GetUser(1); }
  // The game's frames until busy() is over (a request of a screen answered), at most about 30 s.
  template <class Busy>
  void FramesWhile(Busy busy)
  {
    for (int i = 0; i < 6000 && busy(); ++i)
    {
      game->Tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(busy()) << "no answer after 30 s";
  }
  // Frames while the service holds an answer, press() at the middle one (a second press of what sent the
  // request): the test then sees whether any frame waited for the answer.
  template <class Press>
  void FramesWithAPress(Press press)
  {
    constexpr int kFrames = 40;
    for (int frame = 0; frame < kFrames; ++frame)
    {
      game->Tick();
      if (frame == kFrames / 2)
        press();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // Back (the window's hide button) on screen while the service holds its request, then the answer let
  // go and the game's frames after it, the account layer's thread done with it: the caller then sees
  // that nothing came of it.
  template <class Screen, class Held>
  void LeaveWhileHeld(Screen* screen, Held& held)
  {
    AccountScreensClearLastMessage();
    ASSERT_EQ(screen->ButtonsCallback(screen->GetWindowP()->GetHideButton(), nullptr), 1);
    held.Release();
    ASSERT_NO_FATAL_FAILURE(DrainAccountThread());
    for (int i = 0; i < 10; ++i)
      game->Tick();
  }
  // Create on the provider choice: the registration screen, its first tick done (editing the e-mail).
  AccRegCC* OpenCreateAccount()
  {
    AccountScreensGoTo(screens, SCREEN_aNSL, "");
    auto* choice = Screen<AccNewSelCC>(SCREEN_aNSL);
    Press(choice, choice->Get(AccNewSelW::Create));
    auto* reg = Screen<AccRegCC>(SCREEN_aARG);
    if (reg)
      reg->TickCB();
    return reg;
  }
  // The service's own account "Bob" (password "s3cret!", DE) with an avatar; nobody signed in after.
  void AddBobWithAnAvatar()
  {
    service.AddAccount("Bob", "s3cret!", "bob@example.com", "DE", 1);
    std::string photo = TestMakeTempDir("bobphoto") + "/bob.png";
    TestWriteFile(photo, Png(32, 32));
    ASSERT_TRUE(Account_SetSession("Bob", "bob@example.com", service.IssueToken("Bob").c_str()));
    ASSERT_TRUE(Account_UploadAvatarToServer("Bob", photo.c_str()));
    Account_EndSession(nullptr);
  }
  // Player 1 made from an own account "Bob" (bob@example.com) of the country given.
  bool MakeBob(const char* country)
  {
    return UserCreateOrUpdateUserFromNetworkAccount(game, "Bob", "", ACCOUNT_TYPE_OWN, nullptr, "", "bob@example.com",
                                                    country, nullptr, 1);
  }
  // The Facebook screen opened with the scripted browser on the provider's pages; its first tick (at
  // time start) opens the login page.
  AccFacebookCC* OpenFacebook(ProviderService& provider, double start)
  {
    AccountScreensGoTo(screens, SCREEN_aFBK, "");
    auto* fb = Screen<AccFacebookCC>(SCREEN_aFBK);
    if (!fb)
      return nullptr;
    fb->SetFacebook(std::make_unique<Facebook>("Accounts", std::make_unique<AccountPopupsMWin>(mwin), 0,
                                               std::make_unique<ScriptedPages>(&provider.page)));
    Facebook::ResetTickTimer();
    EngMainTime = start;
    return fb;
  }

  Program program;
  Game* game = nullptr;
  MWin* mwin = nullptr;
  ZorvikScreens* screens = nullptr;
  EngFont font;
  TestWebService service;
};
}  // namespace

TEST_F(AccountScreensTest, ProviderChoiceLeadsToEachWayOfConnecting)
{
  AccountScreensGoTo(screens, SCREEN_aNSL, "");
  auto* choice = Screen<AccNewSelCC>(SCREEN_aNSL);
  ASSERT_NE(choice, nullptr);
  // Google and Apple are not offered; the four others stand evenly spaced from 170 down to 370.
  EXPECT_FALSE(choice->Get(AccNewSelW::LoginGoogle)->IsEnabled());
  EXPECT_FALSE(choice->Get(AccNewSelW::LoginApple)->IsEnabled());
  const float tops[] = {170, 236.67f, 303.33f, 370};
  const AccNewSelW spaced[] = {AccNewSelW::Create, AccNewSelW::Login, AccNewSelW::LoginFacebook, AccNewSelW::CreateLocal};
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(choice->Get(spaced[i])->GetDimensionP()->y, tops[i], 0.01f) << i;
  EXPECT_TRUE(choice->Get(AccNewSelW::CreateLocal)->IsEnabled());

  Press(choice, choice->Get(AccNewSelW::Login));
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_aLGN);
  screens->GoBack();
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_aNSL);
  choice = Screen<AccNewSelCC>(SCREEN_aNSL);
  Press(choice, choice->Get(AccNewSelW::Create));
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_aARG);

  // Connecting an existing player: no offline player can be made from here.
  AccountScreensGoTo(screens, SCREEN_aNSL, "Ann");
  choice = Screen<AccNewSelCC>(SCREEN_aNSL);
  EXPECT_STREQ(choice->GetPlayerName(), "Ann");
  EXPECT_FALSE(choice->Get(AccNewSelW::CreateLocal)->IsEnabled());
}

TEST_F(AccountScreensTest, NameAndPasswordChecksShareTheAccountsPasswordRule)
{
  const auto name = AccountScreensCheckNameOrEmail, password = AccountScreensCheckPassword;
  const struct
  {
    const char* (*check)(const char*);
    const char* text;
    const char* reason;  // null: accepted
  } cases[] = {
    {name, "Bob", nullptr},
    {name, "Bo", "Username is too short."},
    {name, "Ann Lee", nullptr},
    {name, " Ann", "Invalid username."},
    {name, "Ann ", "Invalid username."},
    {name, "a@b", "The email entered is not valid."},
    {name, "ann@example.com", nullptr},
    {password, "abcd", nullptr},
    {password, "abc", "Password too short."},
    {password, "ab!d", nullptr},
    {password, "ab cd", "Invalid password."},
    {password, "", "Invalid password."},
  };
  for (const auto& c : cases)
  {
    const char* got = c.check(c.text);
    EXPECT_STREQ(got ? got : "(ok)", c.reason ? c.reason : "(ok)") << c.text;
    // A password takes the same rule as the sign-in request itself.
    if (c.check == password && !c.reason)
    {
      EXPECT_TRUE(Account_IsPasswordValid(c.text)) << c.text;
    }
  }
}

TEST_F(AccountScreensTest, SignInScreenSignsAPlayerInWithNameAndPassword)
{
  ASSERT_NO_FATAL_FAILURE(AddBobWithAnAvatar());
  AccountScreensGoTo(screens, SCREEN_aLGN, "");
  auto* login = Screen<AccLoginCC>(SCREEN_aLGN);
  ASSERT_NE(login, nullptr);
  // Nothing typed: the password and the button wait for a name.
  EXPECT_EQ(login->GetStep(), 1u);
  EXPECT_FALSE(login->Get(AccLoginW::Password)->IsVisible());
  EXPECT_FALSE(login->Get(AccLoginW::Login)->IsVisible());
  Type(login->Get(AccLoginW::NameOrEmail), "Bob");
  Press(login, login->Get(AccLoginW::NameOrEmail));
  EXPECT_TRUE(login->Get(AccLoginW::Password)->IsVisible());
  Type(login->Get(AccLoginW::Password), "wrong!!");
  Press(login, login->Get(AccLoginW::Password));
  ASSERT_TRUE(login->Get(AccLoginW::Login)->IsVisible());

  // A wrong password leaves the player as it was.
  Press(login, login->Get(AccLoginW::Login));
  FramesWhile([&] { return login->IsSigningIn(); });
  EXPECT_FALSE(User()->IsLoaded());
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_aLGN);
  mwin->PopupCloseIfOn();

  Type(login->Get(AccLoginW::Password), "s3cret!");
  Press(login, login->Get(AccLoginW::Password));
  Press(login, login->Get(AccLoginW::Login));
  FramesWhile([&] { return login->IsSigningIn(); });
  ASSERT_TRUE(User()->IsLoaded()) << AccountScreensLastMessage();
  EXPECT_STREQ(User()->GetDisplayName(0), "Bob");
  Account* account = User()->GetAccount();
  ASSERT_TRUE(account && account->IsSetup());
  EXPECT_STREQ(account->GetUserNameA(), "Bob");
  EXPECT_STREQ(account->GetRecord().email, "bob@example.com");
  EXPECT_STREQ(account->GetRecord().countryCode, "DE");
  EXPECT_EQ(account->GetRecord().accountType, ACCOUNT_TYPE_OWN);
  // The avatar came down beside the player's files; the game went on to its start screen.
  EXPECT_TRUE(EngFileExists(account->GetAvatarFullFilename().c_str(), 0));
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_STAR);
  for (const std::string& line : TestLogLines())
    EXPECT_EQ(line.find("s3cret!"), std::string::npos) << line;
}

// The service holds its answers to the account script's requests of the forms given (their "ac") and to
// every request of the paths given until Release, as a far or busy server does: the requests reach it and
// wait there. Other requests are answered at once, and so is every request once released (the routes
// outlive this object).
class HeldAnswers
{
public:
  HeldAnswers(TestWebService& service, std::set<std::string> forms, std::vector<std::string> paths = {})
    : state(std::make_shared<State>())
  {
    paths.push_back(WebServiceScript(WEB_SCRIPT_ACCOUNTS).path);
    for (const std::string& path : paths)
      service.AddRoute(path, [state = state, &service, forms, path](const TestHttpRequest& r) {
        const auto form = TestWebService::DecodeForm(r.method == "POST" ? r.body : r.query);
        const bool account = path == WebServiceScript(WEB_SCRIPT_ACCOUNTS).path;
        const bool held = !account || (form.count("ac") && forms.count(form.at("ac")));
        if (held)
        {
          std::unique_lock<std::mutex> hold(state->lock);
          ++state->held;
          // Bounded, so that a game that waits for the answer on its main thread is not held for ever.
          state->changed.wait_for(hold, std::chrono::seconds(20), [&] { return state->released; });
        }
        const WebReply answer = service.Core().Handle(WebRequest{r.method, r.path, r.query, r.body, "127.0.0.1"});
        if (held)
        {
          std::lock_guard<std::mutex> hold(state->lock);
          ++state->answered;
        }
        TestHttpReply reply;
        reply.status = answer.status;
        reply.body = answer.body;
        reply.contentType = answer.contentType;
        return reply;
      });
  }
  ~HeldAnswers() { Release(); }
  // The next requests held again, until Release.
  void HoldAgain()
  {
    std::lock_guard<std::mutex> hold(state->lock);
    state->released = false;
  }
  void Release()
  {
    std::lock_guard<std::mutex> hold(state->lock);
    state->released = true;
    state->changed.notify_all();
  }
  int Held()
  {
    std::lock_guard<std::mutex> hold(state->lock);
    return state->held;
  }
  int Answered()
  {
    std::lock_guard<std::mutex> hold(state->lock);
    return state->answered;
  }

private:
  struct State
  {
    std::mutex lock;
    std::condition_variable changed;
    int held = 0, answered = 0;
    bool released = false;
  };
  std::shared_ptr<State> state;
};

// Sign-ins ("ac=2") and registrations ("ac=1") held.
struct HeldPasswordAnswers : HeldAnswers
{
  explicit HeldPasswordAnswers(TestWebService& service) : HeldAnswers(service, {"1", "2"}) {}
};

// Waits until the account layer's thread has done every request handed to it before: a sign-in of its
// own, which it takes after them, is answered.
void DrainAccountThread()
{
  std::shared_ptr<AccountPasswordRequest> marker = AccountPasswordRequest::StartSignIn(nullptr, "Bob", "s3cret!", 0);
  ASSERT_NE(marker, nullptr);
  AccountPasswordRequest::SendInBackground(marker);
  for (int i = 0; i < 6000 && !marker->Done(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(marker->Done());
}

// A sign-in the service is slow to answer, at each of its requests: the password ("ac=2"), the account's
// details ("ac=5") and the avatar's download. The game's frames go on while the service holds the
// answer, the screen shows the sign-in under way and takes no second press; the answer, when it comes,
// signs the player in as before, the avatar with it.
struct HeldSignIn
{
  const char* name;
  std::set<std::string> forms;
  std::vector<std::string> paths;
};

void PrintTo(const HeldSignIn& held, std::ostream* out) { *out << held.name; }

struct AccountScreensHeldSignInTest : AccountScreensTest, testing::WithParamInterface<HeldSignIn>
{
};

INSTANTIATE_TEST_SUITE_P(
    Requests, AccountScreensHeldSignInTest,
    testing::Values(HeldSignIn{"Password", {"2"}, {}}, HeldSignIn{"Details", {"5"}, {}},
                    HeldSignIn{"Avatar", {}, {std::string(WebServiceScript(WEB_SCRIPT_AVATARS).path) + "/Bob.png"}}),
    [](const testing::TestParamInfo<HeldSignIn>& info) { return std::string(info.param.name); });

TEST_P(AccountScreensHeldSignInTest, TheFramesGoOnWhileTheServiceHoldsASignIn)
{
  ASSERT_NO_FATAL_FAILURE(AddBobWithAnAvatar());
  EngSettingsSet(WEB_SETTING_TIMEOUT, "15");
  HeldAnswers held(service, GetParam().forms, GetParam().paths);
  AccountScreensGoTo(screens, SCREEN_aLGN, "");
  auto* login = Screen<AccLoginCC>(SCREEN_aLGN);
  ASSERT_NE(login, nullptr);
  Type(login->Get(AccLoginW::NameOrEmail), "Bob");
  Press(login, login->Get(AccLoginW::NameOrEmail));
  Type(login->Get(AccLoginW::Password), "s3cret!");
  Press(login, login->Get(AccLoginW::Password));
  Press(login, login->Get(AccLoginW::Login));
  ASSERT_TRUE(login->IsSigningIn());
  FramesWhile([&] { return held.Held() == 0; });

  FramesWithAPress([&] { Press(login, login->Get(AccLoginW::Login)); });
  EXPECT_EQ(held.Answered(), 0) << "the frames waited for the answer";
  ASSERT_TRUE(login->IsSigningIn());
  EXPECT_FALSE(login->Get(AccLoginW::Login)->IsEnabled());
  EXPECT_STREQ(login->Get(AccLoginW::Login)->GetTextP(), "Signing in...");
  EXPECT_FALSE(login->Get(AccLoginW::Password)->IsEnabled());
  EXPECT_FALSE(User()->IsLoaded());
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_aLGN);

  held.Release();
  FramesWhile([&] { return login->IsSigningIn(); });
  ASSERT_TRUE(User()->IsLoaded()) << AccountScreensLastMessage();
  EXPECT_STREQ(User()->GetDisplayName(0), "Bob");
  Account* account = User()->GetAccount();
  ASSERT_NE(account, nullptr);
  EXPECT_STREQ(account->GetRecord().email, "bob@example.com");
  EXPECT_TRUE(EngFileExists(account->GetAvatarFullFilename().c_str(), 0));
  EXPECT_FALSE(EngFileExists(PrefFolderGetMainFolderWithFileAppended("AvatarDownload.png"), 0));
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_STAR);
  EXPECT_EQ(held.Held(), 1) << "the second press asked again";
}

// A new account's photo the service is slow to take: the frames go on while it holds the upload, the
// screen shows the registration under way and takes no press; once it answers, the player is made with
// the photo and told so.
TEST_F(AccountScreensTest, TheFramesGoOnWhileTheServiceHoldsANewAccountsPhoto)
{
  EngSettingsSet(WEB_SETTING_TIMEOUT, "15");
  HeldAnswers held(service, {}, {WebServiceScript(WEB_SCRIPT_UPLOAD_AVATAR).path});
  std::string photo = TestMakeTempDir("heldphoto") + "/me.png";
  TestWriteFile(photo, Png(40, 30));
  auto* reg = OpenCreateAccount();
  ASSERT_NE(reg, nullptr);
  Type(reg->Get(AccRegW::Email), "newbie@example.com");
  Type(reg->Get(AccRegW::UserName), "Newbie");
  Type(reg->Get(AccRegW::Password), "pass!word");
  reg->UpdateVisibility();
  reg->SetPhotoPath(photo.c_str());
  Press(reg, reg->Get(AccRegW::Create));
  FramesWhile([&] { return held.Held() == 0; });

  FramesWithAPress([&] { Press(reg, reg->Get(AccRegW::Create)); });
  EXPECT_EQ(held.Answered(), 0) << "the frames waited for the answer";
  ASSERT_TRUE(reg->IsRegistering());
  EXPECT_FALSE(reg->Get(AccRegW::Create)->IsEnabled());
  EXPECT_STREQ(reg->Get(AccRegW::Create)->GetTextP(), "Registering...");
  EXPECT_FALSE(User()->IsLoaded());

  held.Release();
  FramesWhile([&] { return reg->IsRegistering(); });
  ASSERT_TRUE(User()->IsLoaded()) << AccountScreensLastMessage();
  EXPECT_STREQ(AccountScreensLastMessage(), "Your account \"Newbie\" is made, and you are signed in with it.");
  EXPECT_EQ(service.Account("Newbie").avatarExt, "png");
  EXPECT_EQ(held.Held(), 1) << "the second press asked again";
}

// The registration form's checks at the service as each field is finished (the e-mail, then the name):
// the frames go on while the service holds the answer, the field checked takes no typing and the form
// no press; the answer moves the form on. Back while one is held drops it.
TEST_F(AccountScreensTest, TheFramesGoOnWhileTheServiceHoldsAFieldsCheck)
{
  EngSettingsSet(WEB_SETTING_TIMEOUT, "15");
  HeldAnswers held(service, {"0"});
  auto* reg = OpenCreateAccount();
  ASSERT_NE(reg, nullptr);
  Type(reg->Get(AccRegW::Email), "newbie@example.com");
  Press(reg, reg->Get(AccRegW::Email));
  // Each check held: frames with a press among them, then the field's state.
  auto frames = [&](AccRegW field) {
    const int before = held.Held();
    reg->TickCB();
    ASSERT_TRUE(reg->IsChecking());
    FramesWhile([&] { return held.Held() == before; });
    FramesWithAPress([&] { Press(reg, reg->Get(AccRegW::Create)); });
    EXPECT_EQ(held.Answered(), before) << "the frames waited for the answer";
    ASSERT_TRUE(reg->IsChecking());
    EXPECT_FALSE(reg->Get(field)->IsEnabled());
  };
  ASSERT_NO_FATAL_FAILURE(frames(AccRegW::Email));
  held.Release();
  FramesWhile([&] { return reg->IsChecking(); });
  EXPECT_TRUE(reg->Get(AccRegW::Email)->IsEnabled());
  EXPECT_EQ(reg->GetStep(), 4u);  // on to the name
  EXPECT_FALSE(mwin->IsPopupOn()) << AccountScreensLastMessage();

  // The name's check held, and Back meanwhile: the answer comes to no screen.
  held.HoldAgain();
  reg->TickCB();
  Type(reg->Get(AccRegW::UserName), "Newbie");
  Press(reg, reg->Get(AccRegW::UserName));
  ASSERT_NO_FATAL_FAILURE(frames(AccRegW::UserName));
  ASSERT_NO_FATAL_FAILURE(LeaveWhileHeld(reg, held));
  EXPECT_FALSE(reg->IsChecking());
  EXPECT_EQ(held.Answered(), 2);
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_aNSL);
  EXPECT_STREQ(AccountScreensLastMessage(), "");
}

// The edit mode's changes the service is slow to answer: the photo (its upload), the country (the
// details script), the e-mail (its script), and the name (the service's test of names, "ac=10", then the
// rename, "ac=8"). The frames go on while the service holds the answer, the Update button says so and the
// form takes no press; the answer, when it comes, makes the change as before. A second change left with
// Back while it is held is dropped (nothing told, nothing changed here), and the screen entered again
// takes presses.
struct HeldChange
{
  const char* name;
  std::set<std::string> forms;
  std::vector<std::string> paths;
  // The player's presses that send the change (round 0, then another change in round 1).
  void (*send)(AccountScreensTest& t, AccRegCC* reg, int round);
  // What the game shows of the change made in round 0 (the account, the player, the last message).
  bool (*made)(Account* account);
};

void PrintTo(const HeldChange& held, std::ostream* out) { *out << held.name; }

struct AccountScreensHeldChangeTest : AccountScreensTest, testing::WithParamInterface<HeldChange>
{
  // The popup's text entry filled and taken (the warning before a rename, shown once a run, passed first).
  void Enter(const char* text)
  {
    if (mwin->IsPopupOn() && !mwin->GetPopupWindow()->GetButtonFromID("TEXTEDIT", 0))
      mwin->PopupButtonPressed(MWIN_POPUP_RESULT_OK);
    ASSERT_TRUE(mwin->IsPopupOn());
    MWinButton* edit = mwin->GetPopupWindow()->GetButtonFromID("TEXTEDIT", 0);
    ASSERT_NE(edit, nullptr);
    // Typed: the text the edit holds when OK takes it.
    edit->TextEditTurnOffEditing(0);
    edit->TextEditSetText(text);
    edit->TextEditTurnOnEditing(0);
    mwin->PopupButtonPressed(MWIN_POPUP_RESULT_OK);
  }
};

void SendPhoto(AccountScreensTest& t, AccRegCC* reg, int round)
{
  const std::string photo = TestMakeTempDir("changephoto") + "/new" + std::to_string(round) + ".png";
  TestWriteFile(photo, Png(40 + round, 30));
  reg->SetPhotoPath(photo.c_str());
  t.Press(reg, reg->Get(AccRegW::Create));
}

void SendCountry(AccountScreensTest& t, AccRegCC* reg, int round)
{
  reg->Get(AccRegW::Country)->ListSetPosNoCallback(CountryGetCountryNumFromCode(round ? "IT" : "FR", true));
  t.Press(reg, reg->Get(AccRegW::Create));
}

void SendEmail(AccountScreensTest& t, AccRegCC* reg, int round)
{
  t.Press(reg, reg->Get(AccRegW::EmailChange));
  static_cast<AccountScreensHeldChangeTest&>(t).Enter(round ? "b3@example.com" : "b2@example.com");
}

void SendName(AccountScreensTest& t, AccRegCC* reg, int round)
{
  t.Press(reg, reg->Get(AccRegW::UserNameChange));
  static_cast<AccountScreensHeldChangeTest&>(t).Enter(round ? "Robby" : "Robert");
}

INSTANTIATE_TEST_SUITE_P(
    Changes, AccountScreensHeldChangeTest,
    testing::Values(
        HeldChange{"Photo", {}, {WebServiceScript(WEB_SCRIPT_UPLOAD_AVATAR).path}, SendPhoto,
                   [](Account* a) { return std::string(a->GetRecord().avatarExt) == "png"; }},
        HeldChange{"Country", {}, {WebServiceScript(WEB_SCRIPT_UPDATE_DETAILS).path}, SendCountry,
                   [](Account* a) { return std::string(a->GetRecord().countryCode) == "FR"; }},
        HeldChange{"Email", {}, {WebServiceScript(WEB_SCRIPT_CHANGE_EMAIL).path}, SendEmail,
                   [](Account*) {
                     return std::string(AccountScreensLastMessage()).find("An email has been sent") == 0;
                   }},
        HeldChange{"NameCheck", {"10"}, {}, SendName,
                   [](Account* a) { return std::string(a->GetUserNameA()) == "Robert"; }},
        HeldChange{"Rename", {"8"}, {}, SendName,
                   [](Account* a) { return std::string(a->GetUserNameA()) == "Robert"; }}),
    [](const testing::TestParamInfo<HeldChange>& info) { return std::string(info.param.name); });

TEST_P(AccountScreensHeldChangeTest, TheFramesGoOnWhileTheServiceHoldsAChange)
{
  service.AddAccount("Bob", "s3cret!", "bob@example.com", "DE", 1);
  ASSERT_TRUE(MakeBob("DE"));
  ASSERT_TRUE(Account_SetSession("Bob", "bob@example.com", service.IssueToken("Bob").c_str()));
  Account* account = User()->GetAccount();
  ASSERT_TRUE(account && account->IsSetup());
  EngSettingsSet(WEB_SETTING_TIMEOUT, "15");
  HeldAnswers held(service, GetParam().forms, GetParam().paths);
  auto enter = [&] {
    AccountScreensGoTo(screens, SCREEN_aARG, ACCOUNT_SCREENS_CHANGE);
    return Screen<AccRegCC>(SCREEN_aARG);
  };
  auto* reg = enter();
  ASSERT_TRUE(reg && reg->IsUpdateMode());
  ASSERT_NO_FATAL_FAILURE(GetParam().send(*this, reg, 0));
  ASSERT_TRUE(reg->IsChanging()) << AccountScreensLastMessage();
  FramesWhile([&] { return held.Held() == 0; });
  FramesWithAPress([&] { Press(reg, reg->Get(AccRegW::Create)); });
  EXPECT_EQ(held.Answered(), 0) << "the frames waited for the answer";
  ASSERT_TRUE(reg->IsChanging());
  EXPECT_TRUE(reg->Get(AccRegW::Create)->IsVisible());
  EXPECT_FALSE(reg->Get(AccRegW::Create)->IsEnabled());
  EXPECT_STREQ(reg->Get(AccRegW::Create)->GetTextP(), "Updating...");
  for (AccRegW id : {AccRegW::EmailChange, AccRegW::UserNameChange, AccRegW::Country, AccRegW::Photo})
    EXPECT_FALSE(reg->Get(id)->IsEnabled()) << int(id);
  EXPECT_FALSE(GetParam().made(account));

  held.Release();
  FramesWhile([&] { return reg->IsChanging(); });
  EXPECT_TRUE(GetParam().made(account)) << AccountScreensLastMessage();
  EXPECT_EQ(held.Held(), 1) << "the second press asked again";
  mwin->PopupCloseIfOn();

  // Another change, left with Back while it is held: the answer comes to no screen.
  const _AccountRecord before = account->GetRecord();
  held.HoldAgain();
  reg = enter();
  ASSERT_NE(reg, nullptr);
  ASSERT_NO_FATAL_FAILURE(GetParam().send(*this, reg, 1));
  FramesWhile([&] { return held.Held() == 1; });
  ASSERT_TRUE(reg->IsChanging());
  ASSERT_NO_FATAL_FAILURE(LeaveWhileHeld(reg, held));
  EXPECT_FALSE(reg->IsChanging());
  EXPECT_EQ(held.Answered(), 2);
  EXPECT_STREQ(AccountScreensLastMessage(), "");
  EXPECT_FALSE(mwin->IsPopupOn());
  EXPECT_EQ(memcmp(&before, &account->GetRecord(), sizeof before), 0) << "the dropped answer changed the account";

  // Entered again, the form shows no change under way and takes presses.
  reg = enter();
  ASSERT_NE(reg, nullptr);
  EXPECT_FALSE(reg->IsChanging());
  EXPECT_TRUE(reg->Get(AccRegW::EmailChange)->IsEnabled());
  EXPECT_TRUE(reg->Get(AccRegW::Country)->IsEnabled());
  EXPECT_STREQ(reg->Get(AccRegW::Create)->GetTextP(), "Update");
}

// A busy service ("X NODB") is asked again after its waits (about 3.5 s in all) on the account layer's
// thread: the frames go on through them, and the last answer signs the player in.
TEST_F(AccountScreensTest, ABusyServiceIsAskedAgainWhileTheFramesGoOn)
{
  ASSERT_NO_FATAL_FAILURE(AddBobWithAnAvatar());
  EngSettingsSet(WEB_SETTING_TIMEOUT, "15");
  std::atomic<int> signIns{0};
  service.AddRoute(WebServiceScript(WEB_SCRIPT_ACCOUNTS).path, [&](const TestHttpRequest& request) {
    const auto form = TestWebService::DecodeForm(request.method == "POST" ? request.body : request.query);
    TestHttpReply reply;
    if (form.count("ac") && form.at("ac") == "2" && ++signIns < 4)
    {
      reply.body = "X NODB";
      return reply;
    }
    const WebReply answer =
        service.Core().Handle(WebRequest{request.method, request.path, request.query, request.body, "127.0.0.1"});
    reply.status = answer.status;
    reply.body = answer.body;
    reply.contentType = answer.contentType;
    return reply;
  });
  AccountScreensGoTo(screens, SCREEN_aLGN, "");
  auto* login = Screen<AccLoginCC>(SCREEN_aLGN);
  ASSERT_NE(login, nullptr);
  Type(login->Get(AccLoginW::NameOrEmail), "Bob");
  Type(login->Get(AccLoginW::Password), "s3cret!");
  login->UpdateVisibility();
  ASSERT_TRUE(login->SignIn());
  int frames = 0;
  FramesWhile([&] { return login->IsSigningIn() && ++frames; });
  // A frame takes milliseconds here: the waits hold hundreds of them.
  EXPECT_GT(frames, 50);
  EXPECT_EQ(signIns, 4);
  ASSERT_TRUE(User()->IsLoaded()) << AccountScreensLastMessage();
  EXPECT_STREQ(User()->GetDisplayName(0), "Bob");
}

// Leaving the screens while the service holds the answer: Back from a registration, Back from a
// sign-in, and the game's end. Each way drops the answer alike: no player is made, nothing is told, and
// the screens entered afterwards work as before.
TEST_F(AccountScreensTest, LeavingWhileTheServiceHoldsTheAnswerDropsIt)
{
  service.AddAccount("Bob", "s3cret!", "bob@example.com", "DE", 1);
  EngSettingsSet(WEB_SETTING_TIMEOUT, "15");
  {
    HeldPasswordAnswers held(service);
    auto* reg = OpenCreateAccount();
    ASSERT_NE(reg, nullptr);
    Type(reg->Get(AccRegW::Email), "newbie@example.com");
    Type(reg->Get(AccRegW::UserName), "Newbie");
    Type(reg->Get(AccRegW::Password), "pass!word");
    reg->UpdateVisibility();
    Press(reg, reg->Get(AccRegW::Create));
    ASSERT_TRUE(reg->IsRegistering());
    EXPECT_STREQ(reg->Get(AccRegW::Create)->GetTextP(), "Registering...");
    FramesWhile([&] { return held.Held() == 0; });
    AccountScreensClearLastMessage();
    ASSERT_EQ(reg->ButtonsCallback(reg->GetWindowP()->GetHideButton(), nullptr), 1);
    EXPECT_FALSE(reg->IsRegistering());
    EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_aNSL);

    // The sign-in screen, left the same way.
    AccountScreensGoTo(screens, SCREEN_aLGN, "");
    auto* login = Screen<AccLoginCC>(SCREEN_aLGN);
    ASSERT_NE(login, nullptr);
    Type(login->Get(AccLoginW::NameOrEmail), "Bob");
    Type(login->Get(AccLoginW::Password), "s3cret!");
    login->UpdateVisibility();
    ASSERT_TRUE(login->SignIn());
    ASSERT_EQ(login->ButtonsCallback(login->GetWindowP()->GetHideButton(), nullptr), 1);
    EXPECT_FALSE(login->IsSigningIn());

    held.Release();
    ASSERT_NO_FATAL_FAILURE(DrainAccountThread());
    for (int i = 0; i < 10; ++i)
      game->Tick();
  }
  // The service made the account; the game dropped the answers.
  EXPECT_TRUE(service.HasAccount("Newbie"));
  EXPECT_FALSE(User()->IsLoaded());
  EXPECT_STREQ(AccountScreensLastMessage(), "");
  EXPECT_FALSE(mwin->IsPopupOn());

  // Past the password, left alike: Back while the service holds a new account's photo, and Back while it
  // holds the account's details after a sign-in. (The account layer's thread takes one request at a
  // time: each is released before the next, which would otherwise wait for it.)
  {
    HeldAnswers held(service, {}, {WebServiceScript(WEB_SCRIPT_UPLOAD_AVATAR).path});
    std::string photo = TestMakeTempDir("leavephoto") + "/me.png";
    TestWriteFile(photo, Png(40, 30));
    auto* reg = OpenCreateAccount();
    ASSERT_NE(reg, nullptr);
    Type(reg->Get(AccRegW::Email), "photo@example.com");
    Type(reg->Get(AccRegW::UserName), "Photo");
    Type(reg->Get(AccRegW::Password), "pass!word");
    reg->UpdateVisibility();
    reg->SetPhotoPath(photo.c_str());
    Press(reg, reg->Get(AccRegW::Create));
    FramesWhile([&] { return held.Held() == 0; });
    EXPECT_TRUE(service.HasAccount("Photo"));
    EXPECT_TRUE(reg->IsRegistering());
    EXPECT_STREQ(reg->Get(AccRegW::Create)->GetTextP(), "Registering...");
    AccountScreensClearLastMessage();
    ASSERT_EQ(reg->ButtonsCallback(reg->GetWindowP()->GetHideButton(), nullptr), 1);
    EXPECT_FALSE(reg->IsRegistering());
    held.Release();
    ASSERT_NO_FATAL_FAILURE(DrainAccountThread());
    for (int i = 0; i < 10; ++i)
      game->Tick();
    EXPECT_EQ(held.Answered(), 1);
  }
  {
    HeldAnswers held(service, {"5"});
    AccountScreensGoTo(screens, SCREEN_aLGN, "");
    auto* login = Screen<AccLoginCC>(SCREEN_aLGN);
    ASSERT_NE(login, nullptr);
    Type(login->Get(AccLoginW::NameOrEmail), "Bob");
    Type(login->Get(AccLoginW::Password), "s3cret!");
    login->UpdateVisibility();
    ASSERT_TRUE(login->SignIn());
    FramesWhile([&] { return held.Held() == 0; });
    EXPECT_TRUE(login->IsSigningIn());
    ASSERT_EQ(login->ButtonsCallback(login->GetWindowP()->GetHideButton(), nullptr), 1);
    EXPECT_FALSE(login->IsSigningIn());

    held.Release();
    ASSERT_NO_FATAL_FAILURE(DrainAccountThread());
    for (int i = 0; i < 10; ++i)
      game->Tick();
    EXPECT_EQ(held.Answered(), 1);
  }
  EXPECT_FALSE(User()->IsLoaded());
  EXPECT_STREQ(AccountScreensLastMessage(), "");
  EXPECT_FALSE(mwin->IsPopupOn());
  EXPECT_FALSE(EngFileExists(PrefFolderGetMainFolderWithFileAppended("AvatarDownload.png"), 0));

  // Entered again, the screen shows no sign-in under way and signs in.
  AccountScreensGoTo(screens, SCREEN_aLGN, "");
  auto* login = Screen<AccLoginCC>(SCREEN_aLGN);
  ASSERT_NE(login, nullptr);
  EXPECT_STREQ(login->Get(AccLoginW::Login)->GetTextP(), "Sign in");
  Type(login->Get(AccLoginW::NameOrEmail), "Bob");
  Type(login->Get(AccLoginW::Password), "s3cret!");
  login->UpdateVisibility();
  ASSERT_TRUE(login->SignIn());
  FramesWhile([&] { return login->IsSigningIn(); });
  ASSERT_TRUE(User()->IsLoaded()) << AccountScreensLastMessage();

  // The game ends while a sign-in is held: the answer comes to no screen.
  HeldPasswordAnswers held(service);
  AccountScreensGoTo(screens, SCREEN_aLGN, "");
  login = Screen<AccLoginCC>(SCREEN_aLGN);
  ASSERT_NE(login, nullptr);
  Type(login->Get(AccLoginW::NameOrEmail), "Bob");
  Type(login->Get(AccLoginW::Password), "s3cret!");
  login->UpdateVisibility();
  ASSERT_TRUE(login->SignIn());
  for (int i = 0; i < 6000 && held.Held() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  delete std::exchange(game, nullptr);
  main_game = nullptr;
  held.Release();
  ASSERT_NO_FATAL_FAILURE(DrainAccountThread());
}

// The operator's password change ends the account's sign-in. At the next start (only the saved renewal
// left) Network Game asks the service, which answers slowly: the frames go on under "Contacting the
// server..." (the window neither freezes nor goes silent), then it says the sign-in has ended, before any
// lobby refuses the player, and offers the sign-in with the account's name filled. Signed in again, the
// player is where Network Game leads (not back on the main menu to press it again). A
// later start's check that the player cancels is still kept (the service took the saved renewal token
// once), and Network Game then goes on to the network screens without asking again.
TEST_F(AccountScreensTest, AnEndedSignInIsOfferedAgainByNetworkGameWhileTheFramesGoOn)
{
  ASSERT_NO_FATAL_FAILURE(AddBobWithAnAvatar());
  // The real service, taking 4.5 s over each renewal (a far or busy server): a frame that waited for it
  // stands far above a busy machine's longest frame (the transfer is given time for it).
  constexpr double kRenewalSeconds = 4.5;
  EngSettingsSet(WEB_SETTING_TIMEOUT, "15");
  std::atomic<int> renewals{0};
  service.AddRoute(WebServiceScript(WEB_SCRIPT_ACCOUNTS).path, [&](const TestHttpRequest& request) {
    const auto form = TestWebService::DecodeForm(request.method == "POST" ? request.body : request.query);
    if (form.count("ac") && form.at("ac") == "13")
    {
      ++renewals;
      std::this_thread::sleep_for(std::chrono::duration<double>(kRenewalSeconds));
    }
    const WebReply answer =
        service.Core().Handle(WebRequest{request.method, request.path, request.query, request.body, "127.0.0.1"});
    TestHttpReply reply;
    reply.status = answer.status;
    reply.body = answer.body;
    reply.contentType = answer.contentType;
    return reply;
  });
  using Clock = std::chrono::steady_clock;
  auto seconds = [](Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); };
  auto message = [&] {
    MWinWindow* window = mwin->IsPopupOn() ? mwin->GetPopupWindow() : nullptr;
    MWinButton* label = window ? window->GetButtonFromID("MSG", 0) : nullptr;
    return std::string(label && label->GetTextP() ? label->GetTextP() : "");
  };
  // The press and then the game's frames while the note shows: the longest of them.
  auto pressNetworkGame = [&] {
    Clock::time_point start = Clock::now();
    MainRoadNetworkGame(mwin);
    double longest = seconds(start);
    EXPECT_NE(message().find("MainRoad_ContactingServer"), std::string::npos) << message();
    for (const Clock::time_point wait = Clock::now();
         message().find("MainRoad_ContactingServer") != std::string::npos && seconds(wait) < 10;)
    {
      start = Clock::now();
      game->Tick();
      longest = std::max(longest, seconds(start));
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return longest;
  };
  auto signIn = [&](AccLoginCC* login) {
    Type(login->Get(AccLoginW::Password), "s3cret!");
    Press(login, login->Get(AccLoginW::Password));
    Press(login, login->Get(AccLoginW::Login));
    FramesWhile([&] { return login->IsSigningIn(); });
  };
  AccountScreensGoTo(screens, SCREEN_aLGN, "");
  auto* login = Screen<AccLoginCC>(SCREEN_aLGN);
  ASSERT_NE(login, nullptr);
  Type(login->Get(AccLoginW::NameOrEmail), "Bob");
  Press(login, login->Get(AccLoginW::NameOrEmail));
  signIn(login);
  ASSERT_TRUE(User()->IsLoaded()) << AccountScreensLastMessage();
  ASSERT_FALSE(Account_GetRenewalToken("Bob").empty());
  Account_EndSession("Bob");
  service.RevokeRenewals("Bob");

  const char savedWindowed = EngScreenWindowed;
  EngScreenWindowed = 1;
  EXPECT_LT(pressNetworkGame(), kRenewalSeconds / 3) << "a frame waited for the service";
  EXPECT_EQ(renewals, 1);
  ASSERT_TRUE(mwin->IsPopupOn());
  EXPECT_NE(message().find("MainRoad_SignInAgain"), std::string::npos) << message();
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_STAR);
  mwin->PopupButtonPressed(MWIN_POPUP_RESULT_OK);
  auto* again = Screen<AccLoginCC>(SCREEN_aLGN);
  ASSERT_NE(again, nullptr);
  EXPECT_STREQ(again->Get(AccLoginW::NameOrEmail)->TextEditGetTextOrEmpty(), "Bob");
  EXPECT_TRUE(again->Get(AccLoginW::Password)->IsVisible());
  again->TickCB();
  EXPECT_EQ(again->GetStep(), 5u);  // typing the password
  signIn(again);
  ASSERT_TRUE(User()->IsLoaded()) << AccountScreensLastMessage();
  EXPECT_STREQ(User()->GetDisplayName(0), "Bob");
  // On where the press of Network Game that offered the sign-in leads, not back on the main menu.
  EXPECT_FALSE(mwin->IsPopupOn()) << message();
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_mpSL);
  EXPECT_EQ(renewals, 1);
  screens->GoToScreen(SCREEN_STAR);

  // A later start whose sign-in holds: the player cancels the wait; the answer is kept all the same.
  Account_EndSession("Bob");
  renewals = 0;
  MainRoadNetworkGame(mwin);
  ASSERT_NE(message().find("MainRoad_ContactingServer"), std::string::npos) << message();
  mwin->PopupButtonPressed(MWIN_POPUP_RESULT_CANCEL);
  EXPECT_FALSE(mwin->IsPopupOn());
  for (const Clock::time_point wait = Clock::now(); Account_IsSignInUnchecked("Bob") && seconds(wait) < 10;)
  {
    game->Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(Account_IsSignInUnchecked("Bob"));
  EXPECT_FALSE(Account_IsSignInEnded("Bob"));
  EXPECT_FALSE(mwin->IsPopupOn());
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_STAR);
  MainRoadNetworkGame(mwin);
  EXPECT_FALSE(mwin->IsPopupOn());
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_mpSL);
  EXPECT_EQ(renewals, 1);
  EngScreenWindowed = savedWindowed;
}

// Signing in to an online account named like another local player: the sign-in is refused, and that
// player's photo is neither overwritten nor deleted (the download had a file of its own).
TEST_F(AccountScreensTest, ASignInNeverTouchesAnotherPlayersPhoto)
{
  ASSERT_NO_FATAL_FAILURE(AddBobWithAnAvatar());
  for (const char* name : {"Bob", "Ann"})
  {
    UserClass local(nullptr, "Zorvik", 0);
    ASSERT_TRUE(local.CreateNewUser(name, "GB", 0, nullptr));
    ASSERT_TRUE(local.Save(1));
  }
  const std::string theirs = Account_GetUsersFolder() + "/Bob.png";
  TestWriteFile(theirs, "LOCAL BOB PHOTO");

  ASSERT_EQ(Account_CheckUserAndPassword(nullptr, "Bob", "s3cret!", nullptr, 0), 1);
  std::shared_ptr<AccountDetailsRequest> details =
      AccountDetailsRequest::Start("Bob", nullptr, PrefFolderGetMainFolderWithFileAppended("AvatarDownload"));
  ASSERT_NE(details, nullptr);
  details->Send();
  EXPECT_FALSE(AccLoginCC_LoginWithDetails(game, mwin, "Ann", ACCOUNT_TYPE_OWN, nullptr, nullptr, 1, details.get()));
  details.reset();  // the downloaded avatar goes with the request
  EXPECT_EQ(TestReadFile(theirs), "LOCAL BOB PHOTO");
  EXPECT_FALSE(EngFileExists(PrefFolderGetMainFolderWithFileAppended("AvatarDownload.png"), 0));
}

TEST_F(AccountScreensTest, RegistrationCreatesTheAccountAndAPlayerWithTheUploadedPhoto)
{
  std::string photo = TestMakeTempDir("regphoto") + "/me.png";
  TestWriteFile(photo, Png(40, 30));
  AccountScreensGoTo(screens, SCREEN_aARG, "");
  auto* reg = Screen<AccRegCC>(SCREEN_aARG);
  ASSERT_NE(reg, nullptr);
  EXPECT_FALSE(reg->IsUpdateMode());
  EXPECT_EQ(reg->GetStep(), 1u);
  EXPECT_FALSE(reg->Get(AccRegW::UserName)->IsVisible());
  EXPECT_FALSE(reg->Get(AccRegW::Create)->IsVisible());
  Type(reg->Get(AccRegW::Email), "newbie@example.com");
  Press(reg, reg->Get(AccRegW::Email));
  Type(reg->Get(AccRegW::UserName), "Newbie");
  Press(reg, reg->Get(AccRegW::UserName));
  Type(reg->Get(AccRegW::Password), "pass!word");
  Press(reg, reg->Get(AccRegW::Password));
  reg->UpdateVisibility();
  EXPECT_TRUE(reg->Get(AccRegW::Create)->IsVisible());
  reg->SetPhotoPath(photo.c_str());

  Press(reg, reg->Get(AccRegW::Create));
  FramesWhile([&] { return reg->IsRegistering(); });
  ASSERT_TRUE(service.HasAccount("Newbie")) << AccountScreensLastMessage();
  TestWebAccount made = service.Account("Newbie");
  EXPECT_EQ(made.email, "newbie@example.com");
  EXPECT_EQ(made.avatarExt, "png");
  EXPECT_FALSE(service.File("/network/avatars/Newbie.png").empty());
  ASSERT_TRUE(User()->IsLoaded());
  EXPECT_STREQ(User()->GetDisplayName(0), "Newbie");
  Account* account = User()->GetAccount();
  ASSERT_TRUE(account->IsSetup());
  EXPECT_STREQ(account->GetAvatarFilename(), "Newbie.png");
  EXPECT_TRUE(EngFileExists(account->GetAvatarFullFilename().c_str(), 0));
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_STAR);
  EXPECT_STREQ(AccountScreensLastMessage(), "Your account \"Newbie\" is made, and you are signed in with it.");
  mwin->PopupCloseIfOn();

  // The edit mode of the same account: nothing to send until another country is chosen.
  AccountScreensGoTo(screens, SCREEN_aARG, ACCOUNT_SCREENS_CHANGE);
  reg = Screen<AccRegCC>(SCREEN_aARG);
  ASSERT_TRUE(reg->IsUpdateMode());
  EXPECT_FALSE(reg->ChangeCB(1));
  EXPECT_FALSE(reg->Get(AccRegW::Create)->IsVisible());
  reg->Get(AccRegW::Country)->ListSetPosNoCallback(CountryGetCountryNumFromCode("FR", true));
  EXPECT_TRUE(reg->ChangeCB(1));
  EXPECT_TRUE(reg->ChangeCB(0));
  FramesWhile([&] { return reg->IsChanging(); });
  EXPECT_STREQ(AccountScreensLastMessage(), "Your country has been updated.");
  EXPECT_STREQ(account->GetRecord().countryCode, "FR");
  EXPECT_EQ(service.Account("Newbie").countryCode, "FR");
}

// A Facebook identity set up as an account and a player, each of the set-up's requests to the service
// slow in turn: the sign-in with the provider's word ("ac=12"), then for a new identity the e-mail's
// availability ("ac=0"), the name's tests and availability ("ac=10") and the registration ("ac=1"), or
// for a known one the account's details ("ac=5"). The frames go on while the service holds the answer,
// the screen saying it sets the account up, and the answer moves the set-up on. A second identity's
// set-up left with Back while the request is held is dropped (nothing told, the player as it was), and
// the screen entered again sets it up.
struct HeldProviderSetUp
{
  const char* name;
  std::set<std::string> forms;
  bool known;  // the identities have accounts already
};

void PrintTo(const HeldProviderSetUp& held, std::ostream* out) { *out << held.name; }

struct AccountScreensHeldProviderTest : AccountScreensTest, testing::WithParamInterface<HeldProviderSetUp>
{
};

INSTANTIATE_TEST_SUITE_P(Requests, AccountScreensHeldProviderTest,
                         testing::Values(HeldProviderSetUp{"SignIn", {"12"}, false},
                                         HeldProviderSetUp{"EmailCheck", {"0"}, false},
                                         HeldProviderSetUp{"NameCheck", {"10"}, false},
                                         HeldProviderSetUp{"Registration", {"1"}, false},
                                         HeldProviderSetUp{"Details", {"5"}, true}),
                         [](const testing::TestParamInfo<HeldProviderSetUp>& info) {
                           return std::string(info.param.name);
                         });

TEST_P(AccountScreensHeldProviderTest, FacebookScreenSetsUpAnAccountAndPlayerWhileTheFramesGoOn)
{
  if (GetParam().known)
    for (auto [name, id, email] : {std::tuple{"Fay Book", "F_1234567", "fay@example.com"},
                                   std::tuple{"Gil Bert", "F_555", "gil@example.com"}})
      service.AddProviderAccount(name, id, email);
  std::string me = R"({"id":"1234567","name":"Fay Book","email":"fay@example.com"})";
  ProviderService provider(FB_SETTING_GRAPH, FB_SETTING_WEB, [&me](const TestHttpRequest& r, const std::string&) {
    TestHttpReply reply;
    if (r.path == "/me")
      reply.body = me;
    else
      reply.status = 404;
    return reply;
  });
  EngSettingsSet(WEB_SETTING_TIMEOUT, "15");
  HeldAnswers held(service, GetParam().forms);
  // The screen from its start to the set-up's checks (step 3), the provider having issued token.
  auto toSetUp = [&](double start, const char* token) {
    auto* fb = OpenFacebook(provider, start);
    if (!fb)
      return fb;
    EXPECT_STREQ(fb->Get(AccFacebookW::Status)->GetTextP(), "Please wait...");
    fb->TickCB();
    EXPECT_EQ(fb->GetStep(), 1);
    mwin->PopupCloseIfOn();
    EXPECT_STREQ(fb->Get(AccFacebookW::Status)->GetTextP(), "Connecting to Facebook...");
    provider.page = provider.base + "/connect/login_success.html#access_token=" + token + "&expires_in=9";
    // The token, then the details; the screen starts the account's set-up in the same tick.
    TickUntil(fb, FB_TICK_SECONDS, 4, [&] { return fb->GetStep() == 3; });
    return fb;
  };
  service.AddProviderToken("Tk1", "F_1234567");  // the provider issued it to that user
  auto* fb = toSetUp(500, "Tk1");
  ASSERT_NE(fb, nullptr);
  ASSERT_EQ(fb->GetStep(), 3);
  FramesWhile([&] { return held.Held() == 0; });
  FramesWithAPress([] {});
  EXPECT_EQ(held.Answered(), 0) << "the frames waited for the answer";
  ASSERT_EQ(screens->GetCurrentScreen(), SCREEN_aFBK) << "the set-up ended while the service held its request";
  EXPECT_STREQ(fb->Get(AccFacebookW::Status)->GetTextP(), "Setting up account...");
  EXPECT_FALSE(User()->IsLoaded());
  held.Release();
  FramesWhile([&] { return !User()->IsLoaded(); });
  ASSERT_TRUE(service.HasAccount("Fay Book")) << AccountScreensLastMessage();
  EXPECT_EQ(service.Account("Fay Book").extraId, "F_1234567");
  EXPECT_EQ(service.Account("Fay Book").email, "fay@example.com");
  ASSERT_TRUE(User()->IsLoaded());
  EXPECT_STREQ(User()->GetAccount()->GetRecord().extraId, "F_1234567");
  EXPECT_EQ(User()->GetAccount()->GetRecord().accountType, ACCOUNT_TYPE_FACEBOOK);
  mwin->PopupCloseIfOn();

  // Another identity, left with Back while its request is held.
  me = R"({"id":"555","name":"Gil Bert","email":"gil@example.com"})";
  service.AddProviderToken("Tk2", "F_555");
  held.HoldAgain();
  const int before = held.Held();
  fb = toSetUp(900, "Tk2");
  ASSERT_NE(fb, nullptr);
  ASSERT_EQ(fb->GetStep(), 3);
  FramesWhile([&] { return held.Held() == before; });
  AccountScreensClearLastMessage();
  Press(fb, fb->Get(AccFacebookW::Back));
  EXPECT_NE(screens->GetCurrentScreen(), SCREEN_aFBK);
  held.Release();
  ASSERT_NO_FATAL_FAILURE(DrainAccountThread());
  for (int i = 0; i < 10; ++i)
    game->Tick();
  EXPECT_EQ(held.Answered(), before + 1);
  // (A held registration reaches the service: the account is made there, the answer dropped here.)
  if (!GetParam().known && !GetParam().forms.count("1"))
  {
    EXPECT_FALSE(service.HasAccount("Gil Bert"));
  }
  EXPECT_STREQ(AccountScreensLastMessage(), "");
  EXPECT_FALSE(mwin->IsPopupOn());
  EXPECT_STREQ(User()->GetAccount()->GetUserNameA(), "Fay Book");

  // Entered again, the screen sets the identity up.
  fb = toSetUp(1300, "Tk2");
  ASSERT_NE(fb, nullptr);
  FramesWhile([&] { return !service.HasAccount("Gil Bert") || fb->GetStep() == 3; });
  ASSERT_TRUE(service.HasAccount("Gil Bert")) << AccountScreensLastMessage();
  EXPECT_STREQ(User()->GetAccount()->GetUserNameA(), "Gil Bert");
}

TEST_F(AccountScreensTest, ProviderSetUpSignsInKnownIdentitiesAndRefusesBadOnes)
{
  // A Google identity set up as the provider's sign-in does, with what the provider issued for it: the
  // outcome it reports (-1: none yet).
  char result = -1;
  auto setUp = [&](const char* name, const char* email, const std::string& id, const char* token) {
    result = -1;
    AccLoginCC_SetupAccountFromProvider(
      ACCOUNT_TYPE_GOOGLE, game, mwin, "", name, email, id.c_str(), token, nullptr,
      [](char outcome, void* user) { *static_cast<char*>(user) = outcome; }, &result);
    // The checks of a new account's name go on as the frames do: ticked as a provider screen ticks them.
    for (int i = 0; i < 6000 && AccLoginCC_TickProviderSetup(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return int(result);
  };

  // A known extra id signs in to its account only with the provider's word for it: the id alone, or a
  // token the provider issued to someone else, signs nobody in.
  service.AddProviderAccount("Gus", "G_777", "gus@example.com");
  service.AddProviderToken("GusTok", "G_777");
  service.AddProviderToken("EveTok", "G_666");
  for (const char* forged : {"", "EveTok"})
  {
    EXPECT_EQ(setUp("Eve", "gus@example.com", "G_777", forged), ACCOUNT_SETUP_SIGN_IN_FAILED) << forged;
    EXPECT_FALSE(User()->IsLoaded());
    EXPECT_EQ(Account_GetSessionToken("Gus"), "");
    mwin->PopupCloseIfOn();
  }
  EXPECT_EQ(setUp("Gus Whatever", "gus@example.com", "G_777", "GusTok"), ACCOUNT_SETUP_DONE)
      << AccountScreensLastMessage();
  ASSERT_TRUE(User()->IsLoaded());
  EXPECT_STREQ(User()->GetAccount()->GetUserNameA(), "Gus");
  EXPECT_EQ(Account_GetSessionToken("Gus").size(), ACCOUNT_TOKEN_LENGTH);

  // An extra id of 51 characters is refused before any request; one of 50 is asked about.
  service.ClearCalls();
  const std::string id50 = "G_" + std::string(48, '4'), id51 = id50 + "5";
  service.AddProviderToken("HalTok", id50);
  EXPECT_EQ(setUp("Hal", "hal@example.com", id51, "HalTok"), ACCOUNT_SETUP_CANCELLED);
  EXPECT_STREQ(AccountScreensLastMessage(), "An internal error occurred (Extra ID too long).");
  EXPECT_TRUE(service.Calls().empty());
  mwin->PopupCloseIfOn();
  EXPECT_EQ(setUp("Hal", "hal@example.com", id50, "HalTok"), ACCOUNT_SETUP_DONE) << AccountScreensLastMessage();
  EXPECT_FALSE(service.Calls().empty());
  EXPECT_EQ(service.Account("Hal").extraId, id50);

  // An identity whose e-mail is one of the service's own accounts is not attached to it without that
  // account's password: the player is sent to the name-and-password sign-in.
  mwin->PopupCloseIfOn();
  service.AddAccount("Jo", "pass1234", "jo@example.com");
  service.AddProviderToken("JoTok", "G_555");
  EXPECT_EQ(setUp("Jo", "jo@example.com", "G_555", "JoTok"), ACCOUNT_SETUP_CANCELLED);
  EXPECT_NE(std::string(AccountScreensLastMessage()).find("Please sign in with its name and password"),
            std::string::npos);
  EXPECT_EQ(service.Account("Jo").extraId, "");

  // A user name the service refuses asks the player for another one.
  mwin->PopupCloseIfOn();
  service.AddAccount("Ivy", "pass1234", "other@example.com");
  service.AddProviderToken("IvyTok", "G_888");
  EXPECT_EQ(setUp("Ivy", "ivy@example.com", "G_888", "IvyTok"), -1);  // waiting for the player
  EXPECT_NE(std::string(AccountScreensLastMessage()).find("The username 'Ivy' cannot be used"), std::string::npos);
  EXPECT_TRUE(mwin->IsPopupOn());
  mwin->PopupButtonPressed(MWIN_POPUP_RESULT_CANCEL);
  EXPECT_EQ(result, ACCOUNT_SETUP_CANCELLED);
}

TEST_F(AccountScreensTest, FacebookScreenRefusesAMadeUpAddressWithoutAnyRequest)
{
  ProviderService provider(FB_SETTING_GRAPH, FB_SETTING_WEB, [](const TestHttpRequest& r, const std::string&) {
    TestHttpReply reply;
    reply.body = r.path == "/me" ? R"({"id":"55","name":"Pat","email":"pat@proxymail.facebook.com"})" : "";
    return reply;
  });
  auto* fb = OpenFacebook(provider, 800);
  ASSERT_NE(fb, nullptr);
  fb->TickCB();
  mwin->PopupCloseIfOn();
  provider.page = provider.base + "/connect/login_success.html#access_token=Tk&x=1";
  TickUntil(fb, FB_TICK_SECONDS, 6, [&] { return fb->GetStep() == 0; });
  EXPECT_STREQ(AccountScreensLastMessage(), "An invalid email was returned");
  EXPECT_TRUE(service.Calls().empty());
  EXPECT_FALSE(User()->IsLoaded());
}

// ---- Rankings ------------------------------------------------------------------------------------

namespace
{
const char kRankingsReply[] =
  R"({"range":[100,104,102],"top":[["Ace",2100,50,40,5],["Bea",2000,70,50,10],["Cy",1900,30,20,9]],)"
  R"("values":[["Dee",1200,10,5,5],["Eve",1190,9,4,5],["Bob",1180,12,6,6],["Fin",1170,3,1,2],["Gil",1160,30,10,20]]})";
}

TEST_F(AccountScreensTest, RankingsShowTheRowsOfTheReplyWithThePlayersOwnRowMarked)
{
  service.AddAccount("Bob", "s3cret!", "bob@example.com", "DE", 1);
  ASSERT_TRUE(MakeBob("DE"));
  Account_SetupGlobalVariables(1, 1, 0, 0, 2);
  std::string sent;
  const std::string key = WebServiceKey(WEB_SCRIPT_GET_RATINGS_IG);
  service.AddRoute(WebServiceScript(WEB_SCRIPT_GET_RATINGS_IG).path, [&](const TestHttpRequest& r) {
    sent = TestWebService::DecodePayload(key, r.body);
    TestHttpReply reply;
    reply.body = TestWebService::EncodeAnswer(key, kRankingsReply);
    return reply;
  });
  AccountScreensGoTo(screens, SCREEN_aRNK, nullptr);
  auto* rankings = Screen<AccRankingsCC>(SCREEN_aRNK);
  ASSERT_NE(rankings, nullptr);
  EngMainTime = 1000;
  rankings->TickCB();
  EXPECT_NE(sent.find(R"("user_name":"Bob")"), std::string::npos) << sent;
  EXPECT_NE(sent.find(R"("game_type":2)"), std::string::npos) << sent;
  EXPECT_NE(sent.find(R"("room_name":"")"), std::string::npos) << sent;

  MWinTabPanel* panel = rankings->Get<MWinTabPanel>(AccRankingsW::Rankings);
  ASSERT_EQ(panel->GetNumRows(), 8);
  const char* expected[8][2] = {{"1.", "Ace"},   {"2.", "Bea"},   {"3.", "Cy"},    {"101.", "Dee"},
                                {"102.", "Eve"}, {"103.", "Bob"}, {"104.", "Fin"}, {"105.", "Gil"}};
  for (int row = 0; row < 8; ++row)
  {
    EXPECT_STREQ(rankings->Cell(row, 0), expected[row][0]) << row;
    EXPECT_STREQ(rankings->Cell(row, 1), expected[row][1]) << row;
  }
  EXPECT_STREQ(rankings->Cell(5, 2), "12");
  EXPECT_STREQ(rankings->Cell(5, 5), "1180");
  EXPECT_STREQ(rankings->Cell(-1, 5), "Ranking");
  // The player's own row white and opaque, its neighbours a little faded.
  const _ColourRGBA own = *rankings->RowColour(5);
  EXPECT_FLOAT_EQ(own.red + own.green + own.blue + own.alpha, 4.0f);
  EXPECT_FLOAT_EQ(rankings->RowColour(4)->alpha, 0.8f);
  EXPECT_FLOAT_EQ(rankings->RowColour(6)->alpha, 0.8f);
  EXPECT_LE(panel->GetFirstDisplayedRow(), 5);
  EXPECT_GE(panel->GetLastDisplayedRow(), 5);
  EXPECT_FALSE(mwin->IsPopupOn());

  // Not asked again within two minutes.
  sent.clear();
  EngMainTime += 100;
  rankings->TickCB();
  EXPECT_TRUE(sent.empty());
  EngMainTime += 20;
  rankings->TickCB();
  EXPECT_FALSE(sent.empty());
}

TEST_F(AccountScreensTest, RankingsRepliesAreCheckedRowByRow)
{
  AccountScreensGoTo(screens, SCREEN_aRNK, nullptr);
  auto* rankings = Screen<AccRankingsCC>(SCREEN_aRNK);
  ASSERT_NE(rankings, nullptr);
  const struct
  {
    const char* what;
    const char* reply;
    bool result;
    int rows;
    const char* log;
  } cases[] = {
    {"empty range", R"({"range":[10,9,-1]})", true, 0, nullptr},
    {"negative range", R"({"range":[10,8,-1]})", false, 0, "Bad data: 10 8 -1"},
    {"no range", R"({"top":[]})", false, 0, "Bad data (r)."},
    {"values of the wrong length", R"({"range":[100,104,102],"values":[["a",1,1,1,1],["b",1,1,1,1],["c",1,1,1,1],["d",1,1,1,1]]})",
     false, 0, "Bad data (nr: 4 != 5)."},
    {"bad rows dropped", R"({"range":[0,2,-1],"values":[["a",1,2,1,1],["",1,1,1,1],["c",-3,1,1,1]]})", true, 1,
     "Row 1: Bad name."},
    {"short row ends the reading", R"({"range":[0,1,-1],"values":[["a",1,2,1,1],["b",1,1]]})", false, 1,
     "Row 1: Bad data (nrv: 3 != 5)."},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    TestClearLog();
    rankings->Table(0).Clear();
    EXPECT_EQ(rankings->ReadReply(c.reply), c.result);
    EXPECT_EQ(int(rankings->Table(0).rows.size()), c.rows);
    if (c.log)
    {
      EXPECT_TRUE(TestLogContains(c.log));
    }
  }
  // With the ratings off (the game's setting) nothing is asked and the player is told.
  service.ClearCalls();
  EngMainTime = 2000;
  rankings->Table(0).requested = 0;
  rankings->TickCB();
  EXPECT_TRUE(service.Calls().empty());
  EXPECT_NE(std::string(AccountScreensLastMessage()).find("Could not get the rankings."), std::string::npos);
}

TEST(AccountRankings, SortingAndColours)
{
  AccRankingsRow a{0, "Amy", 1500, 40, 20, 10}, b{5, "Ben", 1600, 40, 25, 5}, c{9, "Cal", 1400, 10, 5, 5};
  // Direction 0 is each column's natural order; equal keys fall back to the name.
  EXPECT_TRUE(AccRankingsLess(a, b, 0, 0));
  EXPECT_TRUE(AccRankingsLess(b, a, 0, 1));
  EXPECT_TRUE(AccRankingsLess(a, b, 1, 0));
  EXPECT_TRUE(AccRankingsLess(b, a, 1, 1));
  EXPECT_TRUE(AccRankingsLess(a, c, 2, 0));  // most games first
  EXPECT_TRUE(AccRankingsLess(c, a, 2, 1));
  EXPECT_TRUE(AccRankingsLess(a, b, 2, 0));  // equal played: by name
  EXPECT_TRUE(AccRankingsLess(b, a, 5, 0));
  EXPECT_TRUE(AccRankingsLess(b, a, 3, 0));
  EXPECT_TRUE(AccRankingsLess(a, b, 4, 0));

  const struct
  {
    int p, own;
    _ColourRGBA c;
  } colours[] = {
    {0, -1, {0.6941f, 1, 0.5569f, 1}},     {1, -1, {0.5553f, 0.8f, 0.4455f, 1}},
    {9, -1, {0.5553f, 0.8f, 0.4455f, 0.6f}}, {10, -1, {0.8745f, 1, 0.4431f, 1}},
    {49, -1, {0.8745f, 1, 0.4431f, 0.61f}}, {50, -1, {1, 0.9255f, 0.8902f, 0.8f}},
    {102, 102, {1, 1, 1, 1}},              {104, 102, {1, 1, 1, 0.7f}},
    {110, 102, {1, 1, 1, 0.5f}},
  };
  for (const auto& t : colours)
  {
    _ColourRGBA got = AccRankingsRowColour(t.p, t.own);
    EXPECT_NEAR(got.red, t.c.red, 1e-4) << t.p;
    EXPECT_NEAR(got.green, t.c.green, 1e-4) << t.p;
    EXPECT_NEAR(got.blue, t.c.blue, 1e-4) << t.p;
    EXPECT_NEAR(got.alpha, t.c.alpha, 1e-4) << t.p;
  }
}

// ---- Profile -------------------------------------------------------------------------------------

TEST(AccountProfile, DatesInThePlayersOrderAndEmailsCutForSmallLayouts)
{
  EXPECT_EQ(AccProfileCC::FormatDate("2026-12-25", 2026, false), "25/12");
  EXPECT_EQ(AccProfileCC::FormatDate("2026-12-25", 2026, true), "12/25");
  EXPECT_EQ(AccProfileCC::FormatDate("2009-12-25", 2026, false), "25/12/9");
  EXPECT_EQ(AccProfileCC::FormatDate("yesterday", 2026, false), "yesterday");
  const char* email = "abcdefghijkl@example.com1";  // 25 characters
  EXPECT_EQ(AccProfileCC::EmailForLayout(email, 0), email);
  EXPECT_EQ(AccProfileCC::EmailForLayout(email, 1), "abcdefghijkl@...");
  EXPECT_EQ(AccProfileCC::EmailForLayout(email, 2), "abcdefghijkl@exam...");
}

TEST_F(AccountScreensTest, ProfileShowsTheDetailsAndLeavesOutWhatTheGameDoesNotKeep)
{
  ASSERT_TRUE(MakeBob("US"));
  AccountScreensGoTo(screens, SCREEN_aPRO, nullptr);
  auto* profile = Screen<AccProfileCC>(SCREEN_aPRO);
  ASSERT_NE(profile, nullptr);
  EXPECT_STREQ(profile->InfoCell(0, 0), "Name:");
  EXPECT_STREQ(profile->InfoCell(0, 1), "Bob");
  EXPECT_STREQ(profile->InfoCell(1, 1), "bob@example.com");
  EXPECT_STREQ(profile->InfoCell(2, 1), "United States");
  EXPECT_FALSE(profile->Get(AccProfileW::Verify)->IsEnabled());  // verified
  for (AccProfileW id : {AccProfileW::RankingBg, AccProfileW::Rankings, AccProfileW::RankingsInfo,
                         AccProfileW::RankingsUpdate, AccProfileW::GamesBg, AccProfileW::Games})
  {
    // Without ratings or stored games the panels have nothing to show: not empty boxes, not there.
    EXPECT_FALSE(profile->Get(id)->IsEnabled()) << int(id);
    EXPECT_FALSE(profile->Get(id)->IsVisible()) << int(id);
  }
  EXPECT_STREQ(profile->LevelCell(0, 0), "( Not Ranked Yet )");

  // Change leads to the edit screen of the account.
  Press(profile, profile->Get(AccProfileW::Change));
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_aARG);
  auto* reg = Screen<AccRegCC>(SCREEN_aARG);
  ASSERT_NE(reg, nullptr);
  EXPECT_TRUE(reg->IsUpdateMode());
}

// Verify on the profile, once the service says the account is verified, refreshes the account's details
// and avatar from the service. The service may be slow to give them: the frames go on while it holds
// them, Verify says so and takes no press (nor do Change and Disconnect); the answer, when it comes, is
// kept. A second refresh left with Back while it is held is dropped (the account stays as it was), and
// the profile entered again takes presses.
TEST_F(AccountScreensTest, TheFramesGoOnWhileTheServiceHoldsTheProfilesRefresh)
{
  ASSERT_NO_FATAL_FAILURE(AddBobWithAnAvatar());
  ASSERT_TRUE(UserCreateOrUpdateUserFromNetworkAccount(game, "Bob", "", ACCOUNT_TYPE_OWN, nullptr, "",
                                                       "bob@example.com", "GB", nullptr, 0));
  ASSERT_TRUE(Account_SetSession("Bob", "bob@example.com", service.IssueToken("Bob").c_str()));
  Account* account = User()->GetAccount();
  ASSERT_TRUE(account && account->IsSetup());
  EngSettingsSet(WEB_SETTING_TIMEOUT, "15");
  HeldAnswers held(service, {"5"});
  auto enter = [&] {
    AccountScreensGoTo(screens, SCREEN_aPRO, nullptr);
    return Screen<AccProfileCC>(SCREEN_aPRO);
  };
  auto* profile = enter();
  ASSERT_NE(profile, nullptr);
  ASSERT_TRUE(profile->Get(AccProfileW::Verify)->IsEnabled());
  Press(profile, profile->Get(AccProfileW::Verify));
  ASSERT_TRUE(profile->IsRefreshing()) << AccountScreensLastMessage();
  FramesWhile([&] { return held.Held() == 0; });
  FramesWithAPress([&] { Press(profile, profile->Get(AccProfileW::Verify)); });
  EXPECT_EQ(held.Answered(), 0) << "the frames waited for the answer";
  ASSERT_TRUE(profile->IsRefreshing());
  EXPECT_FALSE(profile->Get(AccProfileW::Verify)->IsEnabled());
  EXPECT_STREQ(profile->Get(AccProfileW::Verify)->GetTextP(), "Updating...");
  EXPECT_FALSE(profile->Get(AccProfileW::Change)->IsEnabled());
  EXPECT_FALSE(profile->Get(AccProfileW::Disconnect)->IsEnabled());
  EXPECT_STREQ(account->GetRecord().countryCode, "GB");

  held.Release();
  FramesWhile([&] { return profile->IsRefreshing(); });
  EXPECT_STREQ(account->GetRecord().countryCode, "DE");
  EXPECT_STREQ(profile->InfoCell(2, 1), "Germany");
  EXPECT_STREQ(account->GetRecord().avatarExt, "png");
  EXPECT_TRUE(EngFileExists(account->GetAvatarFullFilename().c_str(), 0));
  EXPECT_FALSE(EngFileExists(PrefFolderGetMainFolderWithFileAppended("AvatarRefresh.png"), 0));
  EXPECT_STREQ(profile->Get(AccProfileW::Verify)->GetTextP(), "Verify");
  EXPECT_EQ(held.Held(), 1) << "the second press asked again";

  // Another refresh, left with Back while it is held: the answer comes to no screen.
  ASSERT_EQ(Account_UpdateCountryCodeOnServer("Bob", "FR"), 1);
  const _AccountRecord before = account->GetRecord();
  held.HoldAgain();
  Press(profile, profile->Get(AccProfileW::Verify));
  FramesWhile([&] { return held.Held() == 1; });
  ASSERT_TRUE(profile->IsRefreshing());
  ASSERT_NO_FATAL_FAILURE(LeaveWhileHeld(profile, held));
  EXPECT_FALSE(profile->IsRefreshing());
  EXPECT_EQ(held.Answered(), 2);
  EXPECT_STREQ(AccountScreensLastMessage(), "");
  EXPECT_EQ(memcmp(&before, &account->GetRecord(), sizeof before), 0) << "the dropped answer changed the account";
  EXPECT_FALSE(EngFileExists(PrefFolderGetMainFolderWithFileAppended("AvatarRefresh.png"), 0));

  // Entered again, the profile shows no refresh under way and takes presses.
  profile = enter();
  ASSERT_NE(profile, nullptr);
  EXPECT_FALSE(profile->IsRefreshing());
  EXPECT_TRUE(profile->Get(AccProfileW::Verify)->IsEnabled());
  EXPECT_STREQ(profile->Get(AccProfileW::Verify)->GetTextP(), "Verify");
  EXPECT_TRUE(profile->Get(AccProfileW::Change)->IsEnabled());
}

// Entering the profile registers the program with the account once ("ac=7"). The service may be slow:
// the frames go on while it holds the answer. Back meanwhile drops it (the account is not marked), and
// the profile entered again asks again and keeps the answer.
TEST_F(AccountScreensTest, TheFramesGoOnWhileTheServiceHoldsTheProgramsRegistration)
{
  service.AddAccount("Bob", "s3cret!", "bob@example.com", "DE", 1);
  ASSERT_TRUE(MakeBob("DE"));
  ASSERT_TRUE(Account_SetSession("Bob", "bob@example.com", service.IssueToken("Bob").c_str()));
  Account* account = User()->GetAccount();
  ASSERT_TRUE(account && account->IsSetup());
  ASSERT_FALSE(account->GetRecord().productAdded);
  // Longer than the service holds an answer: a screen that waited for it while being entered would have
  // it before the frames below.
  EngSettingsSet(WEB_SETTING_TIMEOUT, "30");
  HeldAnswers held(service, {"7"});
  AccountScreensGoTo(screens, SCREEN_aPRO, nullptr);
  auto* profile = Screen<AccProfileCC>(SCREEN_aPRO);
  ASSERT_NE(profile, nullptr);
  FramesWhile([&] { return held.Held() == 0; });
  FramesWithAPress([] {});
  EXPECT_EQ(held.Answered(), 0) << "the frames waited for the answer";
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_aPRO);
  ASSERT_NO_FATAL_FAILURE(LeaveWhileHeld(profile, held));
  EXPECT_EQ(held.Answered(), 1);
  EXPECT_FALSE(account->GetRecord().productAdded) << "the dropped answer was kept";

  AccountScreensGoTo(screens, SCREEN_aPRO, nullptr);
  FramesWhile([&] { return !account->GetRecord().productAdded; });
  EXPECT_EQ(held.Held(), 2);
  EXPECT_EQ(service.Account("Bob").products.count(account->GetProgramName()), 1u);
}

TEST_F(AccountScreensTest, RegisteringATakenEmailOffersTheSignInWithThatEmail)
{
  service.AddAccount("Bob", "s3cret!", "bob@example.com", "DE", 1);
  auto* reg = OpenCreateAccount();
  ASSERT_NE(reg, nullptr);
  EXPECT_EQ(reg->GetStep(), 2u);
  Type(reg->Get(AccRegW::Email), "bob@example.com");
  Press(reg, reg->Get(AccRegW::Email));
  EXPECT_EQ(reg->GetStep(), 3u);
  reg->TickCB();  // asks the service about the e-mail
  FramesWhile([&] { return reg->IsChecking(); });
  EXPECT_EQ(reg->GetStep(), 0u);
  ASSERT_TRUE(mwin->IsPopupOn());
  mwin->PopupCloseIfOn();
  AccRegCC::AfterEmailInUsePopupCB(mwin, MWIN_POPUP_RESULT_OK, reg);

  // Back on the provider choice and on to the sign-in, the e-mail filled in, nothing focused.
  ASSERT_EQ(screens->GetCurrentScreen(), SCREEN_aLGN);
  auto* login = Screen<AccLoginCC>(SCREEN_aLGN);
  EXPECT_STREQ(login->Get(AccLoginW::NameOrEmail)->TextEditGetTextOrEmpty(), "bob@example.com");
  EXPECT_EQ(login->GetStep(), 0u);
  EXPECT_TRUE(login->Get(AccLoginW::Password)->IsVisible());
  EXPECT_FALSE(login->Get(AccLoginW::Login)->IsVisible());
  EXPECT_FALSE(service.HasAccount(""));
}

TEST_F(AccountScreensTest, DisconnectForgetsTheAccountOnThisComputerOnlyWhenConfirmed)
{
  ASSERT_TRUE(MakeBob("GB"));
  const std::string accountFile = Account_GetUsersFolder() + "/Bob.acc";
  ASSERT_TRUE(EngFileExists(accountFile.c_str(), 0));
  AccountScreensGoTo(screens, SCREEN_aPRO, nullptr);
  auto* profile = Screen<AccProfileCC>(SCREEN_aPRO);
  ASSERT_NE(profile, nullptr);

  Press(profile, profile->Get(AccProfileW::Disconnect));
  ASSERT_TRUE(mwin->IsPopupOn());
  mwin->PopupButtonPressed(MWIN_POPUP_RESULT_CANCEL);
  EXPECT_TRUE(User()->GetAccount()->IsSetup());
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_aPRO);

  Press(profile, profile->Get(AccProfileW::Disconnect));
  ASSERT_TRUE(mwin->IsPopupOn());
  mwin->PopupButtonPressed(MWIN_POPUP_RESULT_OK);
  EXPECT_FALSE(User()->GetAccount()->IsSetup());
  EXPECT_FALSE(EngFileExists(accountFile.c_str(), 0));
  // The player stays, without its account.
  EXPECT_TRUE(User()->IsLoaded());
  EXPECT_NE(screens->GetCurrentScreen(), SCREEN_aPRO);
}

TEST_F(AccountScreensTest, GoogleScreenRegistersANewAccountWithTheProfilesPicture)
{
  std::string title;
  struct TitledPages : ScriptedPages
  {
    std::string* title;
    TitledPages(std::string* url_, std::string* title_) : ScriptedPages(url_), title(title_) {}
    bool GetTitle(std::string* out) override
    {
      *out = *title;
      return on;
    }
  };
  ProviderService google(GP_SETTING_ACCOUNTS, GP_SETTING_API, [](const TestHttpRequest& r, const std::string& base) {
    TestHttpReply reply;
    if (r.path == "/o/oauth2/token")
      reply.body = R"({"access_token":"ya29.x"})";
    else if (r.path == "/plus/v1/people/me")
      reply.body = R"({"id":"10987","displayName":"Ana Silva","emails":[{"value":"ana@example.com"}],)"
                   R"("image":{"url":")" + base + R"(/pics/ana.jpg?sz=50"}})";
    else if (r.path == "/pics/ana.jpg")
      reply.body = "\xff\xd8\xff not really a picture";
    else
      reply.status = 404;
    return reply;
  });
  service.AddProviderToken("ya29.x", "G_10987");
  AccountScreensGoTo(screens, SCREEN_aGOG, "");
  auto* gog = Screen<AccGoogleCC>(SCREEN_aGOG);
  ASSERT_NE(gog, nullptr);
  gog->SetGPlus(std::make_unique<GPlus>("Accounts", std::make_unique<AccountPopupsMWin>(mwin), 0,
                                        std::make_unique<TitledPages>(&google.page, &title)));
  GPlus::ResetTickTimer();
  EngMainTime = 3000;
  gog->TickCB();
  EXPECT_EQ(gog->GetStep(), 1);
  google.page = google.base + "/o/oauth2/auth?x";
  TickUntil(gog, GP_TICK_SECONDS, 3, [] { return false; });
  google.page = google.base + "/o/oauth2/approval?x";
  title = "Success code=4/abc";
  TickUntil(gog, GP_TICK_SECONDS, 4, [&] { return gog->GetStep() == 3; });
  // The new name's checks at the service, then the registration.
  FramesWhile([&] { return !User()->IsLoaded(); });
  ASSERT_TRUE(service.HasAccount("Ana Silva")) << AccountScreensLastMessage();
  EXPECT_EQ(service.Account("Ana Silva").extraId, "G_10987");
  ASSERT_TRUE(User()->IsLoaded());
  EXPECT_EQ(User()->GetAccount()->GetRecord().accountType, ACCOUNT_TYPE_GOOGLE);
  EXPECT_EQ(gog->GetGPlus()->GetState(), GP_STATE_IDLE);
  // The temporary picture is gone.
  EXPECT_FALSE(EngFileExists(PrefFolderGetMainFolderWithFileAppended("Temp.jpg"), 0));
}

// A new account of a loaded player starts with the player's own country, not the first of the list.
TEST_F(AccountScreensTest, ANewAccountStartsWithThePlayersCountry)
{
  ASSERT_TRUE(MakeBob("CL"));
  AccountScreensGoTo(screens, SCREEN_aARG, "");
  auto* reg = Screen<AccRegCC>(SCREEN_aARG);
  ASSERT_NE(reg, nullptr);
  ASSERT_FALSE(reg->IsUpdateMode());
  EXPECT_EQ(reg->Get(AccRegW::Country)->ListGetPos(), CountryGetCountryNumFromCode("CL", true));
}

// An offline player connects to a new account (Network Game, OK): the player is unloaded while the
// account screens run, and the new account starts with the country of their profile, not the first of
// the list nor the machine's.
TEST_F(AccountScreensTest, AnOfflinePlayersNewAccountStartsWithTheProfilesCountry)
{
  ASSERT_TRUE(User()->CreateNewUser("Alice", "AR", 0, nullptr));
  ASSERT_TRUE(User()->Save(1));
  ASSERT_TRUE(User()->ConnectToOnlineAccount());
  EXPECT_FALSE(User()->IsLoaded());
  auto* choice = Screen<AccNewSelCC>(SCREEN_aNSL);
  ASSERT_NE(choice, nullptr);
  Press(choice, choice->Get(AccNewSelW::Create));
  auto* reg = Screen<AccRegCC>(SCREEN_aARG);
  ASSERT_NE(reg, nullptr);
  ASSERT_FALSE(reg->IsUpdateMode());
  EXPECT_EQ(reg->Get(AccRegW::Country)->ListGetPos(), CountryGetCountryNumFromCode("AR", true));
}

// The e-mail check at account creation fails at the service: the problem is told in a popup that stays
// until the player closes it (it closed by itself after 3 s, before a player had read it).
TEST_F(AccountScreensTest, AFailedEmailCheckStaysOnScreen)
{
  TestHttpReply broken;
  broken.body = "X NODB";
  service.SetReply(WebServiceScript(WEB_SCRIPT_ACCOUNTS).path, broken);
  auto* reg = OpenCreateAccount();
  ASSERT_NE(reg, nullptr);
  Type(reg->Get(AccRegW::Email), "new@example.com");
  Press(reg, reg->Get(AccRegW::Email));
  reg->TickCB();  // asks the service about the e-mail
  FramesWhile([&] { return reg->IsChecking(); });
  EXPECT_STREQ(AccountScreensLastMessage(), "A problem occurred trying to connect to the server.");
  ASSERT_TRUE(mwin->IsPopupOn());
  for (int i = 0; i < 10; ++i)
  {
    EngMainTime += 1.0;
    mwin->Tick();
  }
  EXPECT_TRUE(mwin->IsPopupOn()) << "still shown ten seconds later";
  EXPECT_FALSE(service.HasAccount(""));
}
