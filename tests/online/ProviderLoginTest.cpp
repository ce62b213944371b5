// The Facebook and Google sign-ins against a fake provider on 127.0.0.1: a scripted browser and a fake
// clock drive the state machines headless; under a display the real browser window runs the Facebook
// sign-in through the provider's pages.
#include "FacebookLogin.h"
#include "GoogleLogin.h"

#include "AccountPopups.h"
#include "CurlInterface.h"
#include "EngBrowser.h"
#include "EngMain.h"
#include "EngPlatform.h"
#include "EngSettings.h"
#include "TestHttpServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// What the scripted browser shows; the test changes it between ticks.
struct BrowserScript
{
  bool startWorks = true;
  bool on = false;
  // IsOn() stays true when this is set; only GetURL() and GetTitle() begin to fail. That is the
  // sign by which a sign-in has to notice a closed window.
  bool closedByPlayer = false;
  // started keeps the address handed to Start(). Start() overwrites url, so a test must set the
  // page after the sign-in has begun.
  std::string started, url, title;
  int shows = 0, closes = 0;
};

// The sign-in object owns this browser, while the test keeps the script and steers through it. The
// script is borrowed, so it must outlive the sign-in; the fixture's member does, as the sign-ins
// are locals of the test body.
class ScriptedBrowser : public LoginBrowser
{
public:
  explicit ScriptedBrowser(BrowserScript* s_) : s(s_) {}
  bool Start(const char* url) override
  {
    if (!s->startWorks)
      return false;
    s->started = url;
    // Only the address is reset. title and closedByPlayer keep their values from an earlier
    // sign-in, so a test that reuses the script has to set or clear them itself.
    s->url = "about:blank";
    s->on = true;
    return true;
  }
  bool Show() override { return ++s->shows > 0; }
  bool IsOn() override { return s->on; }
  bool GetURL(std::string* out) override
  {
    *out = s->url;
    // The address is written to out even when the result is false, so only the return value tells
    // whether the page could be read.
    return s->on && !s->closedByPlayer;
  }
  bool GetTitle(std::string* out) override
  {
    *out = s->title;
    return s->on && !s->closedByPlayer;
  }
  void Close() override
  {
    s->on = false;
    ++s->closes;
  }

private:
  BrowserScript* s;
};

// The window system's popups as the player sees them: what was shown, in order, and whether a popup is
// up. A popup with an OK button or a working note stays up until closed (the player has not pressed OK);
// a timed or flashed one is gone when the call returns. Like the window system, a popup asked for while
// another is up is refused ("refused ...") unless it is a timed one, which closes what is up first.
class RecordingPopups : public AccountPopups
{
public:
  bool IsOn() override { return true; }
  bool CanShow() override { return !up; }
  void Error(const char* title, const char* text) override { Show("error", title, text, true); }
  void Message(const char* title, const char* text) override { Show("message", title, text, true); }
  void TimedMessage(const char* title, const char* text, double seconds_, bool error) override
  {
    // Closing first clears up, so a timed message cannot be recorded as refused; a popup it
    // replaces leaves a "closed" entry ahead of it.
    Close();
    Show(error ? "timed error" : "timed", title, text, false);
    seconds = seconds_;
  }
  void Flash(const char* text) override { Show("flash", nullptr, text, false); }
  void Working(const char* text) override { Show("working", nullptr, text, true); }
  void Close() override
  {
    // A close with nothing up leaves no entry, so the expected lists need not account for harmless
    // extra Close() calls.
    if (up)
      shown.push_back("closed");
    up = false;
  }

  std::vector<std::string> shown;  // "<kind>[ [title]] <text>" or "closed"
  bool up = false;
  double seconds = 0;  // of the last timed message

private:
  // Builds one entry per request. Error("Sorry", "Did not login ok at Facebook.") becomes "error
  // [Sorry] Did not login ok at Facebook."; if a popup is already up, the same text is stored with
  // "refused " in front.
  void Show(const char* kind, const char* title, const char* text, bool stays)
  {
    std::string line = std::string(up ? "refused " : "") + kind + (title ? std::string(" [") + title + "]" : "") +
                       " " + text;
    shown.push_back(line);
    // A refused request must leave the state alone: the earlier popup is still up, even if the
    // refused one was only a flash.
    if (!up)
      up = stays;
  }
};

// The provider's pages and services: answers set by the test, requests kept.
struct FakeProvider
{
  // Guards answers and seen, which are touched both by the server's handler and by the test
  // through Answer() and Seen().
  std::mutex lock;
  std::map<std::string, std::string> answers;  // by path
  std::vector<TestHttpRequest> seen;
  // Declared last on purpose of order: members are built top to bottom and destroyed in reverse,
  // so the lock, the answers and the request list exist before the handler can run and until the
  // server is gone.
  TestHttpServer server{[this](const TestHttpRequest& r) { return Serve(r); }};

  TestHttpReply Serve(const TestHttpRequest& r)
  {
    std::lock_guard<std::mutex> hold(lock);
    // Kept before the path is looked at, so requests that end in a 404 show up in Seen() too.
    seen.push_back(r);
    TestHttpReply reply;
    if (r.path == "/oauth/authorize")
    {
      // The dialog: a login page that sends the browser on to the success page with a token.
      reply.contentType = "text/html";
      // After one second the page sends the browser on. The token sits behind "#", a part browsers
      // do not send to the server, so the sign-in can only get it by reading the browser's
      // address.
      reply.body = "<html><head><title>Log in</title><meta http-equiv=\"refresh\" content=\"1;url=" +
                   server.Url("/connect/login_success.html") +
                   "#access_token=W3bT0ken&expires_in=5183\"></head><body>Log in</body></html>";
      return reply;
    }
    if (r.path == "/connect/login_success.html")
    {
      reply.contentType = "text/html";
      reply.body = "<html><head><title>Success</title></head><body>ok</body></html>";
      return reply;
    }
    // The lookup uses the path alone; tests answer "/me" whatever query comes with it and check
    // the query separately in the kept request.
    auto it = answers.find(r.path);
    if (it == answers.end())
    {
      reply.status = 404;
      reply.body = "not here";
      return reply;
    }
    reply.body = it->second;
    return reply;
  }
  void Answer(const std::string& path, const std::string& body)
  {
    std::lock_guard<std::mutex> hold(lock);
    answers[path] = body;
  }
  // Returns copies in order of arrival, so the caller can examine them after the lock is released
  // while further requests are being added.
  std::vector<TestHttpRequest> Seen(const std::string& path)
  {
    std::lock_guard<std::mutex> hold(lock);
    std::vector<TestHttpRequest> out;
    for (const TestHttpRequest& r : seen)
      if (r.path == path)
        out.push_back(r);
    return out;
  }
};

// Settings pointed at the fake provider for one test, restored after it.
struct ProviderLoginTest : testing::Test
{
  static void SetUpTestSuite() { CurlInterface_InitCurl(); }
  void SetUp() override
  {
    base = provider.server.Url("");
    // All keys are cleared before any is set. FB_SETTING_MOBILE gets no test value below, and the
    // address test relies on m.facebook.com being accepted as the mobile host.
    for (const char* key : kKeys)
      EngSettingsSet(key, nullptr);
    EngSettingsSet(FB_SETTING_GRAPH, base.c_str());
    EngSettingsSet(FB_SETTING_WEB, base.c_str());
    EngSettingsSet(FB_SETTING_APP_ID, "app-77");
    EngSettingsSet(GP_SETTING_ACCOUNTS, base.c_str());
    EngSettingsSet(GP_SETTING_API, base.c_str());
    EngSettingsSet(GP_SETTING_CLIENT_ID, "client-9");
    EngSettingsSet(GP_SETTING_CLIENT_SECRET, "S3cr3t-Value");
    // The clock goes back to 1000 for each test, while the tick timers are not tied to one sign-in
    // object. Without the reset a time remembered from an earlier test could lie ahead of the
    // clock and hold ticks back.
    Facebook::ResetTickTimer();
    GPlus::ResetTickTimer();
    EngMainTime = 1000;
    // LogHas() and TestLogContains() should see only what the current test logged.
    TestClearLog();
  }
  void TearDown() override
  {
    for (const char* key : kKeys)
      EngSettingsSet(key, nullptr);
  }
  // One tick a tick-interval later on the fake clock.
  _FbTickResult FbTick(Facebook& fb)
  {
    // The clock moves before the tick, so each call through this helper is due. Calling Tick()
    // directly leaves the clock still, which is how a test checks that an early tick does nothing.
    EngMainTime += FB_TICK_SECONDS;
    return fb.Tick();
  }
  _GpTickResult GpTick(GPlus& gp)
  {
    EngMainTime += GP_TICK_SECONDS;
    return gp.Tick();
  }
  bool LogHas(const std::string& text)
  {
    for (const std::string& line : TestLogLines())
      if (line.find(text) != std::string::npos)
        return true;
    return false;
  }
  // Fresh popups for a new sign-in object, watched through popups.
  std::unique_ptr<AccountPopups> Popups()
  {
    auto made = std::make_unique<RecordingPopups>();
    // The raw pointer is taken before ownership passes to the sign-in object. It dangles once that
    // object is destroyed and points to the newest popups after the next call.
    popups = made.get();
    return made;
  }
  // Returns a sign-in that has already started, with the browser on about:blank. The counter
  // travels as the callback's void* argument, so the caller's int must live as long as the sign-in
  // may call back. A test that expects the start to fail has to build the object itself.
  std::unique_ptr<Facebook> MakeFacebook(int* calls)
  {
    auto fb = std::make_unique<Facebook>("Accounts", Popups(), 1, std::make_unique<ScriptedBrowser>(&browser));
    EXPECT_TRUE(fb->UpdateFriendsList([](void* d) { ++*static_cast<int*>(d); }, calls));
    return fb;
  }
  // The fragment brings its own leading "#" or "?", since a token arrives behind the first and a
  // refusal behind the second.
  std::string Success(const char* fragment) { return base + "/connect/login_success.html" + fragment; }

  // A key set in SetUp() must also be listed here, otherwise TearDown() would leave it pointing at
  // a server that no longer exists.
  static constexpr const char* kKeys[] = {FB_SETTING_GRAPH, FB_SETTING_WEB, FB_SETTING_MOBILE, FB_SETTING_APP_ID,
                                          GP_SETTING_ACCOUNTS, GP_SETTING_API, GP_SETTING_CLIENT_ID,
                                          GP_SETTING_CLIENT_SECRET};
  FakeProvider provider;
  BrowserScript browser;
  RecordingPopups* popups = nullptr;  // owned by the last sign-in object made
  std::string base;
};

const char kMe[] = R"({"id":"1234567","name":"Ren\u00e9 Kowalski","first_name":"Ren\u00e9","last_name":"Kowalski",)"
                   R"("email":"rene@example.com"})";
}  // namespace

// ---- Facebook ------------------------------------------------------------------------------------

TEST_F(ProviderLoginTest, FacebookSequenceEndsWithTheDetailsAndOneCallback)
{
  provider.Answer("/me", kMe);
  int calls = 0;
  auto fb = MakeFacebook(&calls);
  EXPECT_EQ(fb->GetState(), FB_STATE_STARTED);
  // rfind with position 0 can match only at the start, so a result of 0 means the address begins
  // with this text. The same idiom checks the messages further down.
  EXPECT_EQ(browser.started.rfind(base + "/oauth/authorize?client_id=app-77&scope=email&redirect_uri=", 0), 0u)
    << browser.started;
  EXPECT_NE(browser.started.find("display=page"), std::string::npos);

  // Between two tick intervals nothing runs.
  EXPECT_EQ(fb->Tick(), FB_TICK_WORKING);
  EXPECT_EQ(fb->Tick(), FB_TICK_WORKING);
  EXPECT_EQ(FbTick(*fb), FB_TICK_WORKING);  // about:blank
  EXPECT_EQ(fb->GetState(), FB_STATE_STARTED);
  browser.url = "https://www.facebook.com/login.php?next=1";
  EXPECT_EQ(FbTick(*fb), FB_TICK_WORKING);
  EXPECT_EQ(fb->GetState(), FB_STATE_INTERACTING);
  EXPECT_EQ(browser.shows, 1);

  // Reading the token and reading the details take two ticks: the first closes the browser and
  // keeps the token, the second asks /me and only then runs the callback.
  browser.url = Success("#access_token=AbC123&expires_in=5183");
  EXPECT_EQ(FbTick(*fb), FB_TICK_WORKING);
  EXPECT_EQ(fb->GetState(), FB_STATE_TOKEN);
  EXPECT_FALSE(browser.on);
  EXPECT_EQ(calls, 0);

  EXPECT_EQ(FbTick(*fb), FB_TICK_DETAILS_READ);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(fb->GetState(), FB_STATE_IDLE);
  ASSERT_NE(fb->GetUserId(), nullptr);
  EXPECT_STREQ(fb->GetUserId(), "1234567");
  EXPECT_STREQ(fb->GetUserNameA(1), "Ren\xe9 Kowalski");  // one byte for the accented letter
  EXPECT_STREQ(fb->GetFirstName(), "Ren\xe9");
  EXPECT_STREQ(fb->GetUserEmail(1), "rene@example.com");
  auto reads = provider.Seen("/me");
  ASSERT_EQ(reads.size(), 1u);
  // The token must stop at the "&" of the address: from "#access_token=AbC123&expires_in=5183"
  // just AbC123 may be sent on.
  EXPECT_NE(reads[0].query.find("access_token=AbC123&fields=id,name,first_name,last_name,email"), std::string::npos)
    << reads[0].query;
  // Neither the token nor the player's e-mail address may reach the log.
  EXPECT_FALSE(LogHas("AbC123"));
  EXPECT_FALSE(LogHas("rene@example.com"));
  EXPECT_EQ(FbTick(*fb), FB_TICK_IDLE);

  fb->Clear();
  EXPECT_EQ(fb->GetUserId(), nullptr);
  EXPECT_EQ(fb->GetUserNameA(0), nullptr);
}

TEST_F(ProviderLoginTest, FacebookTokenAtTheEndOfTheAddressAndOnTheFirstPage)
{
  provider.Answer("/me", kMe);
  int calls = 0;
  auto fb = MakeFacebook(&calls);
  // The very first page can already be the success page; a token without a following field is whole.
  browser.url = Success("#access_token=LastOne");
  EXPECT_EQ(FbTick(*fb), FB_TICK_WORKING);
  EXPECT_EQ(fb->GetState(), FB_STATE_TOKEN);
  EXPECT_EQ(FbTick(*fb), FB_TICK_DETAILS_READ);
  // The "&" right after the token shows that it was passed on whole, with nothing cut off or added
  // at the end of the address.
  EXPECT_NE(provider.Seen("/me").at(0).query.find("access_token=LastOne&"), std::string::npos);
  EXPECT_EQ(calls, 1);
}

TEST_F(ProviderLoginTest, FacebookFailuresEndIdleWithTheirMessage)
{
  struct Case
  {
    const char* what;
    std::string meReply;
    std::string successFragment;
    const char* message;
    // Counts the ticks that still report working, beginning with the one that sees the success
    // page. A refusal fails on that very tick (0). A Graph error gets past the token tick and
    // fails on the first read (1). A reply without an id is retried, so FB_MAX_RETRIES more
    // working ticks come before the failure.
    int ticksBeforeFailure;
  };
  const Case cases[] = {
    {"refused at Facebook", kMe, "?error=access_denied&error_reason=user_denied", "Did not login ok at Facebook.", 0},
    {"token refused by the Graph", R"({"error":{"type":"OAuthException","message":"bad"}})", "#access_token=T&x=1",
     "Could not get information from Facebook.", 1},
    {"replies without an id", "{}", "#access_token=T&x=1", "Could not get correct information from Facebook.",
     1 + FB_MAX_RETRIES},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Replaces the answer of the previous case; the provider is shared by all cases, while each
    // gets a new sign-in object.
    provider.Answer("/me", c.meReply);
    int calls = 0;
    auto fb = MakeFacebook(&calls);
    browser.url = "https://www.facebook.com/login.php";
    FbTick(*fb);
    browser.url = Success(c.successFragment.c_str());
    _FbTickResult r = FbTick(*fb);
    // For a count of 1 the loop checks the token tick and then makes one more, whose result is
    // judged below; for 0 the first result is judged directly.
    for (int i = 0; i < c.ticksBeforeFailure; ++i)
    {
      EXPECT_EQ(r, FB_TICK_WORKING) << i;
      r = FbTick(*fb);
    }
    EXPECT_EQ(r, FB_TICK_FAILED);
    EXPECT_EQ(fb->GetState(), FB_STATE_IDLE);
    EXPECT_EQ(fb->GetLastMessage().rfind(c.message, 0), 0u) << fb->GetLastMessage();
    EXPECT_EQ(fb->GetUserId(), nullptr);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(browser.on);
  }
}

TEST_F(ProviderLoginTest, FacebookTimesOutWithoutProgressAndEndsSilentlyWhenTheWindowIsClosed)
{
  int calls = 0;
  auto fb = MakeFacebook(&calls);
  browser.url = "https://www.facebook.com/login.php";
  FbTick(*fb);  // progress: the deadline is renewed
  browser.url = Success("");  // waiting on the success page is no progress
  // The deadline runs from the tick on the login page. Each pass adds one interval, so every tick
  // short of FB_TIMEOUT_SECONDS must still work and the next one, which reaches it, must fail.
  for (double waited = FB_TICK_SECONDS; waited < FB_TIMEOUT_SECONDS; waited += FB_TICK_SECONDS)
    ASSERT_EQ(FbTick(*fb), FB_TICK_WORKING) << waited;
  EXPECT_EQ(FbTick(*fb), FB_TICK_FAILED);
  EXPECT_EQ(fb->GetLastMessage().rfind("No response received.", 0), 0u);
  EXPECT_FALSE(browser.on);

  // Destroyed first because a plain assignment would build the new sign-in while the old one still
  // exists, and both use the same browser script.
  fb.reset();
  fb = MakeFacebook(&calls);
  browser.url = "https://www.facebook.com/login.php";
  FbTick(*fb);
  browser.closedByPlayer = true;
  // The tick that notices the closed window still reports working although the state is already
  // idle; the following one reports idle. No tick reports a failure, so a caller has to look for
  // idle as an ending too.
  EXPECT_EQ(FbTick(*fb), FB_TICK_WORKING);
  EXPECT_EQ(fb->GetState(), FB_STATE_IDLE);
  EXPECT_EQ(FbTick(*fb), FB_TICK_IDLE);
  EXPECT_EQ(calls, 0);

  // A browser that cannot start is told and nothing is under way.
  browser = BrowserScript{};
  browser.startWorks = false;
  Facebook refused("Accounts", Popups(), 0, std::make_unique<ScriptedBrowser>(&browser));
  EXPECT_FALSE(refused.UpdateFriendsList(nullptr, nullptr));
  EXPECT_EQ(refused.GetState(), FB_STATE_IDLE);
  EXPECT_EQ(refused.GetLastMessage(), "Error starting browser.");
}

// The same object signs in twice. When the second read brings a different id, the tick reports the
// other account, the stored details stay as they were, and the callback count remains at 1.
TEST_F(ProviderLoginTest, FacebookSecondSignInWithAnotherUserKeepsTheFirst)
{
  provider.Answer("/me", kMe);
  int calls = 0;
  auto fb = MakeFacebook(&calls);
  browser.url = Success("#access_token=One&x=1");
  FbTick(*fb);
  ASSERT_EQ(FbTick(*fb), FB_TICK_DETAILS_READ);

  provider.Answer("/me", R"({"id":"999","name":"Somebody Else","email":"else@example.com"})");
  ASSERT_TRUE(fb->UpdateFriendsList([](void* d) { ++*static_cast<int*>(d); }, &calls));
  browser.url = Success("#access_token=Two&x=1");
  FbTick(*fb);
  EXPECT_EQ(FbTick(*fb), FB_TICK_OTHER_ACCOUNT);
  EXPECT_STREQ(fb->GetUserId(), "1234567");
  EXPECT_STREQ(fb->GetUserEmail(0), "rene@example.com");
  EXPECT_EQ(calls, 1);
}

TEST_F(ProviderLoginTest, FacebookAddressesAndPictures)
{
  int end = 0;
  EXPECT_TRUE(Facebook::IsFbUrl((base + "/connect/login_success.html#x").c_str(), "connect/login_success.html", &end));
  // end is the offset just past the matched path, where the "#x" begins, so a caller can go on
  // reading the token from there.
  EXPECT_EQ(end, int(base.size() + strlen("/connect/login_success.html")));
  // The other scheme of the same host, and the mobile host.
  std::string https = "https://" + base.substr(strlen("http://"));
  EXPECT_TRUE(Facebook::IsFbUrl((https + "/login.php").c_str(), "login.php", nullptr));
  EXPECT_TRUE(Facebook::IsFbUrl("https://m.facebook.com/login.php", "login.php", nullptr));
  EXPECT_FALSE(Facebook::IsFbUrl("https://evil.example/connect/login_success.html", "connect/login_success.html", &end));
  // A mismatch overwrites the offset left by the earlier match, so an old value cannot be taken
  // for a new one.
  EXPECT_EQ(end, -1);
  // The host has to match to its end; an address that merely begins with the configured one is a
  // different host.
  EXPECT_FALSE(Facebook::IsFbUrl((base + ".evil.example/login.php").c_str(), "login.php", nullptr));
  EXPECT_FALSE(Facebook::IsFbUrl("", "login.php", nullptr));

  // The picture takes two requests: this JSON reply names the address, which is then fetched. The
  // slashes are escaped as "\/", so the second request reaches /pics/p1.jpg only if the address is
  // unescaped first.
  provider.Answer("/1234567/picture", R"({"data":{"url":")" + base + R"(\/pics\/p1.jpg","is_silhouette":false}})");
  provider.Answer("/pics/p1.jpg", "JPEGBYTES");
  std::string dir = TestMakeTempDir("fbpics");
  std::string upper = dir + "/Face.JPG";
  // The leading "F_" must be dropped, as the answer is registered under the bare id, and the
  // ".JPG" ending shows that the check ignores case.
  EXPECT_TRUE(FacebookDownloadUsersPictureToFile("F_1234567", 256, 256, upper.c_str()));
  EXPECT_EQ(TestReadFile(upper), "JPEGBYTES");
  EXPECT_NE(provider.Seen("/1234567/picture").at(0).query.find("width=256&height=256&redirect=0&type=normal"),
            std::string::npos);
  EXPECT_FALSE(FacebookDownloadUsersPictureToFile("1234567", 256, 256, upper.c_str()));  // exists
  EXPECT_FALSE(FacebookDownloadUsersPictureToFile("1234567", 256, 256, (dir + "/Face.png").c_str()));
  EXPECT_TRUE(TestLogContains("Filename is not a jpg file."));
  // A picture address that is not a web address is not fetched.
  provider.Answer("/55555/picture", R"({"data":{"url":"file:///etc/passwd"}})");
  EXPECT_FALSE(FacebookDownloadUsersPictureToFile("55555", 256, 256, (dir + "/other.jpg").c_str()));
}

TEST_F(ProviderLoginTest, FacebookTellsItsWorkInNotesAndAFailureInAnErrorPopupThatHoldsTheNextSignIn)
{
  provider.Answer("/me", kMe);
  int calls = 0;
  auto fb = MakeFacebook(&calls);
  // The note stays while the player works in Facebook's pages and goes with the token.
  browser.url = "https://www.facebook.com/login.php";
  FbTick(*fb);
  EXPECT_TRUE(popups->up);
  browser.url = Success("#access_token=AbC&x=1");
  FbTick(*fb);
  ASSERT_EQ(FbTick(*fb), FB_TICK_DETAILS_READ);
  // The whole list is compared, so order counts: the first note must be closed before the second
  // is asked for, or the second would appear as "refused working ...".
  EXPECT_EQ(popups->shown, (std::vector<std::string>{"working Connecting to Facebook...", "closed",
                                                     "working Retrieving Information...", "closed"}));
  EXPECT_FALSE(popups->up);

  fb.reset();
  fb = MakeFacebook(&calls);
  browser.url = "https://www.facebook.com/login.php";
  FbTick(*fb);
  browser.url = Success("?error=access_denied");
  ASSERT_EQ(FbTick(*fb), FB_TICK_FAILED);
  // MakeFacebook() installed new popups, so the list starts empty again. The error is the last
  // entry and has no "closed" after it, which means it is still up.
  EXPECT_EQ(popups->shown, (std::vector<std::string>{"working Connecting to Facebook...", "closed",
                                                     "error [Sorry] Did not login ok at Facebook."}));
  // Until the player closes the error, no sign-in starts.
  EXPECT_FALSE(fb->UpdateFriendsList(nullptr, nullptr));
  EXPECT_TRUE(TestLogContains("MWin not ready"));
  EXPECT_EQ(fb->GetState(), FB_STATE_IDLE);
  // Still three entries: the blocked start must not even ask for a popup, since that would have
  // added a "refused ..." line.
  EXPECT_EQ(popups->shown.size(), 3u);
}

// ---- Google --------------------------------------------------------------------------------------

namespace
{
// The first e-mail entry is no address, so the reader has to go on to the second, and the image
// address carries a query to be dropped.
const char kProfile[] = R"({"id":"g-42","displayName":"Ana Silva","emails":[{"value":"not an address"},)"
                        R"({"value":"ana@example.com"}],"name":{"familyName":"Silva","givenName":"Ana"},)"
                        R"("image":{"url":"https://pics.example/ana.jpg?sz=50"}})";
}

// Google's code comes in the window's title, not in the address. The tick that finds it also posts
// it for a token and closes the browser; the next tick reads the profile, runs the callback and
// returns to idle.
TEST_F(ProviderLoginTest, GoogleSequencePostsTheCodeReadsTheProfileAndReturnsToIdle)
{
  provider.Answer("/o/oauth2/token", R"({"access_token":"ya29.Tok","token_type":"Bearer","expires_in":3600})");
  provider.Answer("/plus/v1/people/me", kProfile);
  int calls = 0;
  GPlus gp("Accounts", Popups(), 1, std::make_unique<ScriptedBrowser>(&browser));
  ASSERT_TRUE(gp.UpdateUserDetails([](void* d) { ++*static_cast<int*>(d); }, &calls));
  EXPECT_EQ(browser.started, base + "/o/oauth2/auth?scope=email%20profile&state=%2Fprofile&redirect_uri=" +
                               GP_REDIRECT + "&response_type=code&client_id=client-9");

  EXPECT_EQ(GpTick(gp), GP_TICK_WORKING);
  browser.url = base + "/o/oauth2/auth?scope=email";
  GpTick(gp);
  EXPECT_EQ(gp.GetState(), GP_STATE_LOGIN_NEEDS_USER_INPUT);
  EXPECT_EQ(browser.shows, 1);
  browser.url = base + "/ServiceLogin?continue=x";
  GpTick(gp);
  browser.url = base + "/o/oauth2/approval?as=1";
  // The code holds a slash, a space and a plus to exercise the encoding, and it runs to the end of
  // the title.
  browser.title = "Success state=/profile&code=4/a b+c";
  EXPECT_EQ(GpTick(gp), GP_TICK_WORKING);
  EXPECT_EQ(gp.GetState(), GP_STATE_LOGGED_IN_OK);
  EXPECT_FALSE(browser.on);
  auto posts = provider.Seen("/o/oauth2/token");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].method, "POST");
  // "4/a b+c" must be posted as "4%2fa%20b%2bc": a bare "+" in a form body would be read as a
  // space, and the code would no longer match.
  EXPECT_EQ(posts[0].body, std::string("code=4%2fa%20b%2bc&client_id=client-9&client_secret=S3cr3t-Value&redirect_uri=") +
                             GP_REDIRECT + "&grant_type=authorization_code");

  EXPECT_EQ(GpTick(gp), GP_TICK_DETAILS_READ);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(gp.GetState(), GP_STATE_IDLE);
  EXPECT_STREQ(gp.GetUserId(), "g-42");
  EXPECT_STREQ(gp.GetUserNameA(1), "Ana Silva");
  EXPECT_STREQ(gp.GetUserEmail(1), "ana@example.com");
  EXPECT_STREQ(gp.GetFirstName(), "Ana");
  EXPECT_STREQ(gp.GetLastName(), "Silva");
  EXPECT_STREQ(gp.GetUserImageUrl(1), "https://pics.example/ana.jpg");  // the query dropped, https kept
  EXPECT_NE(provider.Seen("/plus/v1/people/me").at(0).query.find("access_token=ya29.Tok"), std::string::npos);
  // Idle after the read: no second profile read, no second callback.
  EXPECT_EQ(GpTick(gp), GP_TICK_IDLE);
  EXPECT_EQ(GpTick(gp), GP_TICK_IDLE);
  EXPECT_EQ(provider.Seen("/plus/v1/people/me").size(), 1u);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(LogHas("S3cr3t-Value"));
  EXPECT_FALSE(LogHas("ya29.Tok"));
}

TEST_F(ProviderLoginTest, GoogleFailuresEndIdleWithTheirMessage)
{
  struct Case
  {
    const char* what;
    const char* title;
    const char* tokenReply;
    const char* profile;
    const char* message;
  };
  // The first three cases end on the approval page's tick, before any profile is read. The last
  // two obtain a token and fail on the profile, which needs both a display name and a valid e-mail
  // address.
  const Case cases[] = {
    {"refused approval", "Denied error=access_denied", R"({"access_token":"t"})", kProfile, "Did not login ok at Google."},
    {"no code", "Success", R"({"access_token":"t"})", kProfile, "Did not login ok at Google."},
    {"no token", "Success code=x", R"({"error":"invalid_grant"})", kProfile, "Did not login ok at Google."},
    {"no display name", "Success code=x", R"({"access_token":"t"})", R"({"id":"1","emails":[{"value":"a@b.com"}]})",
     "An error occurred while connecting."},
    {"no valid e-mail", "Success code=x", R"({"access_token":"t"})",
     R"({"id":"1","displayName":"A","emails":[{"value":"bad"}]})", "An error occurred while connecting."},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    provider.Answer("/o/oauth2/token", c.tokenReply);
    provider.Answer("/plus/v1/people/me", c.profile);
    int calls = 0;
    GPlus gp("Accounts", Popups(), 0, std::make_unique<ScriptedBrowser>(&browser));
    ASSERT_TRUE(gp.UpdateUserDetails([](void* d) { ++*static_cast<int*>(d); }, &calls));
    browser.url = base + "/o/oauth2/auth?x";
    // The title of the previous case is still in the script here, so the sign-in page must be
    // handled without acting on it.
    GpTick(gp);
    browser.url = base + "/o/oauth2/approval/v2/approvalnativeapp?x";
    browser.title = c.title;
    _GpTickResult r = GpTick(gp);
    // Only cases that got a token need the extra tick for the profile; the others are already
    // idle, and another tick would replace the result being checked.
    if (gp.GetState() == GP_STATE_LOGGED_IN_OK)
      r = GpTick(gp);
    EXPECT_EQ(gp.GetState(), GP_STATE_IDLE);
    EXPECT_NE(r, GP_TICK_DETAILS_READ);
    EXPECT_EQ(gp.GetLastMessage().rfind(c.message, 0), 0u) << gp.GetLastMessage();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(gp.GetUserId(), nullptr);
  }
}

TEST_F(ProviderLoginTest, GoogleTimesOutAfterTwentySecondsWithoutAChangeOfPage)
{
  GPlus gp("Accounts", Popups(), 0, std::make_unique<ScriptedBrowser>(&browser));
  ASSERT_TRUE(gp.UpdateUserDetails(nullptr, nullptr));
  browser.url = "about:blank";
  int ticks = 0;
  _GpTickResult r = GP_TICK_WORKING;
  // The limit of 100 ends the loop if the timeout does not come, so the test fails instead of
  // hanging.
  while (r == GP_TICK_WORKING && ticks < 100)
  {
    r = GpTick(gp);
    ++ticks;
  }
  EXPECT_EQ(r, GP_TICK_FAILED);
  // The failing tick is counted too. After n ticks the clock is n * GP_TICK_SECONDS past the
  // start, so the failure must come on exactly the tick that reaches the timeout.
  EXPECT_EQ(ticks, int(GP_TIMEOUT_SECONDS / GP_TICK_SECONDS));
  EXPECT_EQ(gp.GetLastMessage().rfind("No response received.", 0), 0u);
  EXPECT_FALSE(browser.on);

  // Pictures: only into a new ".jpg" file, from a web address.
  provider.Answer("/pics/a.jpg", "JPG");
  std::string dir = TestMakeTempDir("gppics");
  EXPECT_TRUE(GPlus_DownloadUsersPictureToFile((base + "/pics/a.jpg").c_str(), (dir + "/a.JPG").c_str(), 256));
  EXPECT_EQ(TestReadFile(dir + "/a.JPG"), "JPG");
  // The size argument is appended to the picture address as its query.
  EXPECT_EQ(provider.Seen("/pics/a.jpg").at(0).query, "size=256");
  EXPECT_FALSE(GPlus_DownloadUsersPictureToFile((base + "/pics/a.jpg").c_str(), (dir + "/a.png").c_str(), 256));
  EXPECT_FALSE(GPlus_DownloadUsersPictureToFile("file:///etc/passwd", (dir + "/b.jpg").c_str(), 256));
}

TEST_F(ProviderLoginTest, GoogleFlashesWhileReadingAndShowsAFailureForThreeSeconds)
{
  provider.Answer("/o/oauth2/token", R"({"access_token":"t"})");
  provider.Answer("/plus/v1/people/me", kProfile);
  const struct
  {
    const char* title;
    std::vector<std::string> shown;
    // Stays 0 when no timed message was shown, as in the successful case.
    double seconds;  // of the timed message
  } cases[] = {
    {"Success code=x", {"flash Retrieving Information..."}, 0},
    {"Success", {"timed error [Sorry] Did not login ok at Google."}, 3},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.title);
    GPlus gp("Accounts", Popups(), 0, std::make_unique<ScriptedBrowser>(&browser));
    ASSERT_TRUE(gp.UpdateUserDetails(nullptr, nullptr));
    browser.url = base + "/o/oauth2/auth?x";
    GpTick(gp);
    browser.url = base + "/o/oauth2/approval?x";
    browser.title = c.title;
    GpTick(gp);
    if (gp.GetState() == GP_STATE_LOGGED_IN_OK)
      GpTick(gp);
    EXPECT_EQ(gp.GetState(), GP_STATE_IDLE);
    // Comparing the full list also proves that Google shows no note while the player is still on
    // its pages.
    EXPECT_EQ(popups->shown, c.shown);
    EXPECT_EQ(popups->seconds, c.seconds);
    // Neither a flash nor a timed message stays up, so unlike Facebook's error popup they do not
    // block the next sign-in.
    EXPECT_FALSE(popups->up);
  }
}

// ---- The real browser window ---------------------------------------------------------------------

TEST_F(ProviderLoginTest, BrowserWindowFollowsTheProvidersRedirectToTheDetails)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  provider.Answer("/me", kMe);
  int calls = 0;
  // Replaces the fixed 1000 from SetUp() with the real time, because a real window loads its pages
  // at its own pace.
  EngMainUpdateTime();
  Facebook fb("Accounts", Popups(), 1);  // the game's browser window
  ASSERT_TRUE(fb.UpdateFriendsList([](void* d) { ++*static_cast<int*>(d); }, &calls));
  EngMainUpdateTime();
  Facebook::ResetTickTimer();
  _FbTickResult r = FB_TICK_WORKING;
  // A bound for the whole run, well above the one-second wait of the login page, so a window that
  // gets nowhere ends in a failed check.
  double end = EngMainGetTime() + 40;
  while (r == FB_TICK_WORKING && EngMainGetTime() < end)
  {
    EngPlatformRunIdlePumps();
    EngMainSleepMs(20);
    EngMainUpdateTime();
    // Tick() is called directly: FbTick() would push the clock a full interval ahead on each pass
    // and bring the timeout on early. Most passes therefore fall between two intervals and just
    // report working.
    r = fb.Tick();
  }
  EXPECT_EQ(r, FB_TICK_DETAILS_READ) << fb.GetLastMessage();
  EXPECT_EQ(calls, 1);
  EXPECT_STREQ(fb.GetUserId(), "1234567");
  EXPECT_FALSE(provider.Seen("/oauth/authorize").empty());
  // This token exists only in the login page's redirect, so seeing it here proves that the window
  // followed the redirect and that its address was read with the part behind "#".
  EXPECT_NE(provider.Seen("/me").at(0).query.find("access_token=W3bT0ken&"), std::string::npos);
}
