// CommonCCTest.cpp - the menu frame: its buttons on a screen, what a screen turns on, and where presses
// of Start, Back, Help, Options and Main Menu lead.
#include "ScreensTestSupport.h"

#include <functional>

namespace
{
// A screen whose StartingCB sets up the frame as the test says and passes presses on to the frame.
class FrameScreen : public MWinCollectionController
{
public:
  // Both pointers are kept, not copied: the screens object and the name's text have to outlive
  // this screen. The tests pass string literals as names.
  FrameScreen(ZorvikScreens* owner_, const char* name_) : owner(owner_), name(name_) { SetScreens(owner_); }
  char CreateCollection(MWin* root) override
  {
    MWinCollection* c = root->GetDesktop()->AddCollection(name);
    // The window covers the same 640 by 480 space in which the expected button rectangles are
    // given, so a bar of width 640 spans it from edge to edge.
    _MWinWindowCreateInfo info = WindowInfo(0, 0, 640, 480);
    MWinWindow* w = c->AddWindow("MainWin", &info);
    // Presses in this window come to ButtonsCallback below, which hands them to the frame. A frame
    // that takes presses itself removes this controller again.
    w->SetController(this);
    return 1;
  }
  void RemoveVars() override {}
  void StartingCB(void*) override
  {
    // Screen A is entered without a setup, and calling an empty std::function would throw.
    if (setup)
      setup(owner->GetCommonCC());
  }
  void TickCB() override {}
  void RenderCB(int) override {}
  char ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info) override
  {
    // The frame's answer goes back unchanged: nonzero for a press it handled, zero for a button
    // that is not one of its actions, such as the top bar.
    return owner->GetCommonCC()->ButtonsCallback(button, info);
  }
  std::function<void(CommonCC*)> setup;

private:
  ZorvikScreens* owner;
  const char* name;
};

constexpr EngUInt32 kScreenA = EngFourCC("TSTA"), kScreenB = EngFourCC("TSTB");
// Calls are recorded here in the order they happen. It is a global because PlainF gets no argument
// through which a test could pass its own list; SetUp empties it for each test.
std::vector<std::string> g_calls;
void PlainF() { g_calls.push_back("plain"); }
// The user value is read as a C string, so it must not be null: a tag of "B" is recorded as "value
// B".
void ValueF(void* v) { g_calls.push_back(std::string("value ") + static_cast<const char*>(v)); }

class CommonCCTest : public ScreensTest
{
protected:
  void SetUp() override
  {
    ScreensTest::SetUp();
    g_calls.clear();
    a = std::make_unique<FrameScreen>(screens.get(), "A");
    b = std::make_unique<FrameScreen>(screens.get(), "B");
    AddOwnersScreen(kScreenA, a.get());
    AddOwnersScreen(kScreenB, b.get());
    // A is entered first so that B, entered later, has a screen for Back to return to.
    screens->GoToScreen(kScreenA);
    TestClearLog();
  }
  void TearDown() override
  {
    // The screens were given raw pointers to a and b, so they end here while both still live; the
    // members are destroyed only after TearDown. One test has already ended the screens itself,
    // which makes this a second call there.
    screens->End(1);
    ScreensTest::TearDown();
  }
  // Enters screen B (from A) with the frame set up as given.
  void EnterB(std::function<void(CommonCC*)> setup)
  {
    // The setup has to be in place before the change of screen, since entering B runs it from
    // StartingCB. Some tests call this while B is already showing and count on StartingCB running
    // again. A failed ASSERT leaves only this helper, not the test that called it.
    b->setup = std::move(setup);
    screens->GoToScreen(kScreenB);
    ASSERT_EQ(screens->GetCurrentScreen(), kScreenB);
  }
  void Escape()
  {
    Key(MWIN_KEY_ESCAPE);
    mwin->Tick();
  }
  // A null button counts as not shown, so a false result covers both a button that was never made
  // and one that is hidden.
  bool Shown(MWinButton* button) { return button && button->IsVisible(); }

  std::unique_ptr<FrameScreen> a, b;
};
}  // namespace

TEST_F(CommonCCTest, FrameButtonsJoinTheScreensWindowWhereTheyBelong)
{
  EnterB([](CommonCC* f) { f->SetupMenuButtonsAndTitle("Options", 0, 0); });
  // The rows stand in the order the buttons have in the window, as row i is compared with
  // GetNthButton(i). Back covers x from 520 to 592 and so crosses both Help (480 to 552) and
  // Options (558 to 630), which is why the frame reports a screen that turns on both.
  const struct
  {
    const char* id;
    const char* texBut;
    _Dimension rect;
  } frame[] = {
    {"MenuTopBar", "MenuTopBar", {0, 0, 640, 40}},
    {"MenuTopKrLogo", "MenuTopKrLogo", {480, 6, 150, 28}},
    {"MenuBottomStripe", "MenuBottomStripe", {0, 415, 640, 8}},
    {"Debug", "Go", {409.93f, 439, 52.95f, 22}},
    {"Title", MWIN_TEXBUT_NONE, {3, 9, 415, 23}},
    {"Start", "Start", {245, 435, 150, 32}},
    {"Help", MWIN_TEXBUT_DEFAULT, {480, 435, 72, 32}},
    {"Options", MWIN_TEXBUT_DEFAULT, {558, 435, 72, 32}},
    {"Back", MWIN_TEXBUT_DEFAULT, {520, 435, 72, 32}},
    {"MainMenu", MWIN_TEXBUT_DEFAULT, {10, 435, 150, 32}},
  };
  MWinWindow* w = Frame()->GetMainWindow();
  ASSERT_NE(w, nullptr);
  // A fatal check, so the loop below never asks for a button beyond the window's last.
  ASSERT_EQ(w->GetNumButtons(), int(std::size(frame)));
  for (int i = 0; i < int(std::size(frame)); ++i)
  {
    MWinButton* button = w->GetNthButton(i);
    SCOPED_TRACE(frame[i].id);
    EXPECT_STREQ(button->GetID(), frame[i].id);
    EXPECT_STREQ(button->GetTexButID(), frame[i].texBut);
    const _Dimension* r = button->GetDimensionP();
    EXPECT_FLOAT_EQ(r->x, frame[i].rect.x);
    EXPECT_FLOAT_EQ(r->y, frame[i].rect.y);
    EXPECT_FLOAT_EQ(r->width, frame[i].rect.width);
    EXPECT_FLOAT_EQ(r->height, frame[i].rect.height);
  }
  // The title was given as "Options"; the frame turns titles into capitals.
  EXPECT_STREQ(Frame()->GetTitleButton()->GetTextP(), "OPTIONS");
  EXPECT_TRUE(Shown(Frame()->GetTopBar()));
  EXPECT_TRUE(Shown(Frame()->GetBottomStripe()));
  EXPECT_FALSE(Frame()->GetLogo()->IsEnabled());  // drawn, but takes no presses
}

TEST_F(CommonCCTest, ATitleAloneTurnsEveryActionOff)
{
  EnterB([](CommonCC* f) { f->SetupMenuButtonsAndTitle("x", 0, 0); });
  EXPECT_STREQ(Frame()->GetTitle(), "X");
  for (MWinButton* button : {Frame()->GetStartButton(), Frame()->GetHelpButton(), Frame()->GetOptionsButton(),
                             Frame()->GetBackButton(), Frame()->GetMainMenuButton(), Frame()->GetDebugButton()})
    EXPECT_FALSE(Shown(button)) << button->GetID();
  // With no Back or Main Menu button on, Escape has nothing to press and the screen stays.
  Escape();
  EXPECT_EQ(screens->GetCurrentScreen(), kScreenB);
  EXPECT_FALSE(Frame()->HasStartCallback());
}

TEST_F(CommonCCTest, TitlesMustBeShorterThan255Characters)
{
  EnterB([](CommonCC* f) { f->SetupMenuButtonsAndTitle("first", 0, 0); });
  // The two lengths stand on either side of the limit: 254 characters are taken, 255 are refused
  // with a log line.
  const std::string ok(254, 'a'), tooLong(255, 'b');
  Frame()->AddTitleButtonOnly(ok.c_str());
  EXPECT_EQ(std::string(Frame()->GetTitle()), std::string(254, 'A'));
  Frame()->AddTitleButtonOnly(tooLong.c_str());
  EXPECT_TRUE(TestLogContains("Invalid title"));
  // A null title changes nothing either: the 254 capitals from the first call are still there
  // after both refused ones.
  Frame()->AddTitleButtonOnly(nullptr);
  EXPECT_EQ(std::string(Frame()->GetTitle()), std::string(254, 'A'));
}

TEST_F(CommonCCTest, DefaultActionsLeadToTheirScreens)
{
  // Back returns to the screen B was entered from, also by Escape.
  EnterB([](CommonCC* f) {
    f->SetupMenuButtonsAndTitle("b", 0, 0);
    // Null text and a null callback ask for the default label and action. The cast says which
    // callback form is meant, which a bare nullptr does not.
    f->AddBackButton(nullptr, CommonCC::PlainCallback(nullptr));
  });
  ClickOn(Frame()->GetBackButton());
  EXPECT_EQ(screens->GetCurrentScreen(), kScreenA);
  // EnterB takes its argument by value, so b's own setup can be passed back in: it is copied
  // before the member is assigned.
  EnterB(b->setup);
  Escape();
  EXPECT_EQ(screens->GetCurrentScreen(), kScreenA);

  const struct
  {
    MWinButton* (CommonCC::*button)() const;
    EngUInt32 to;
  } cases[] = {{&CommonCC::GetHelpButton, SCREEN_HELP},
               {&CommonCC::GetOptionsButton, SCREEN_OPTS},
               {&CommonCC::GetMainMenuButton, SCREEN_STAR}};
  for (const auto& c : cases)
  {
    // The click of the previous case left its target screen showing, so each case starts again
    // from A.
    screens->GoToScreen(kScreenA);
    EnterB([](CommonCC* f) {
      f->SetupMenuButtonsAndTitle("b", 0, 0);
      f->AddHelpAndOptionButtons(CommonCC::ValueCallback(nullptr), CommonCC::ValueCallback(nullptr), nullptr);
      f->AddMainMenuButton(nullptr, CommonCC::ValueCallback(nullptr), nullptr, 0);
    });
    ClickOn((Frame()->*c.button)());
    EXPECT_EQ(screens->GetCurrentScreen(), c.to) << ZorvikScreenIdText(c.to).text;
  }
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(CommonCCTest, OwnCallbacksReplaceTheDefaultsAndTheLastFormWins)
{
  // Static, so that the lambda can use it without a capture and it is still there when the press
  // comes. It is an array rather than a literal because the user value is a void pointer to
  // non-const data.
  static char tag[] = "B";
  EnterB([](CommonCC* f) {
    f->SetupMenuButtonsAndTitle("b", 0, 0);
    f->AddBackButton(nullptr, PlainF);
    f->AddBackButton("Return", ValueF, tag);  // the user-value form replaces the plain one
    f->AddStartButton("Play", ValueF, tag);
    f->AddStartButton(nullptr, PlainF);       // and the other way round
  });
  // Each label comes from the last call that gave a text: Back's second call names "Return", while
  // Start's second call passes null and leaves "Play".
  EXPECT_STREQ(Frame()->GetBackButton()->GetTextP(), "Return");
  EXPECT_STREQ(Frame()->GetStartButton()->GetTextP(), "Play");
  EXPECT_EQ(Frame()->GetMainWindow()->GetFocusButton(), Frame()->GetStartButton());
  ClickOn(Frame()->GetBackButton());
  ClickOn(Frame()->GetStartButton());
  // One entry for each press shows that the replaced callback is dropped and not called as well.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"value B", "plain"}));
  EXPECT_EQ(screens->GetCurrentScreen(), kScreenB);
  EXPECT_TRUE(Frame()->HasStartCallback());
}

TEST_F(CommonCCTest, StartNeedsACallback)
{
  EnterB([](CommonCC* f) {
    f->SetupMenuButtonsAndTitle("b", 0, 0);
    f->AddStartButton("Go", CommonCC::PlainCallback(nullptr));
  });
  // This has to be checked before StartCB is called below, since the message logged there also
  // begins with "No callback" and would satisfy it.
  EXPECT_TRUE(TestLogContains("No callback"));
  EXPECT_FALSE(Shown(Frame()->GetStartButton()));
  Frame()->StartCB();
  EXPECT_TRUE(TestLogContains("No callback setup"));
}

TEST_F(CommonCCTest, BackStaysTheEscapeButtonAndOverlapsAreReported)
{
  EnterB([](CommonCC* f) {
    f->SetupMenuButtonsAndTitle("b", 0, 0);
    f->AddBackButton(nullptr, PlainF);
    // The last argument asks for Main Menu to be the Escape button too, but Back, already on,
    // keeps that place.
    f->AddMainMenuButton(nullptr, PlainF, 1);
  });
  EXPECT_EQ(Frame()->GetMainWindow()->GetEscapeButton(), Frame()->GetBackButton());
  Escape();
  EXPECT_EQ(g_calls, std::vector<std::string>{"plain"});

  EnterB([](CommonCC* f) {
    f->SetupMenuButtonsAndTitle("b", 0, 0);
    f->AddMainMenuButton(nullptr, PlainF, 1);
  });
  // Entering B anew has cleared the earlier Back button, so the same request now succeeds.
  EXPECT_EQ(Frame()->GetMainWindow()->GetEscapeButton(), Frame()->GetMainMenuButton());

  TestClearLog();
  EnterB([](CommonCC* f) {
    f->SetupMenuButtonsAndTitle("b", 0, 0);
    f->AddHelpAndOptionButtons(PlainF, PlainF);
    f->AddBackButton(nullptr, PlainF);
  });
  EXPECT_TRUE(TestLogContains("Option or Help button already on"));
  EXPECT_TRUE(Shown(Frame()->GetBackButton()));
  // The same pair in the other order is reported with a different message, so the log need not be
  // cleared in between. In both orders the later button is still shown.
  EnterB([](CommonCC* f) {
    f->SetupMenuButtonsAndTitle("b", 0, 0);
    f->AddBackButton(nullptr, PlainF);
    f->AddHelpAndOptionButtons(PlainF, PlainF);
  });
  EXPECT_TRUE(TestLogContains("Back button already on"));
  EXPECT_TRUE(Shown(Frame()->GetHelpButton()));
}

TEST_F(CommonCCTest, FrameWithItsOwnCallbacksTakesPressesItself)
{
  EnterB([](CommonCC* f) {
    f->SetupMenuButtons(1, 1, 1, 1);
    f->AddBackButton(nullptr, CommonCC::PlainCallback(nullptr));
  });
  EXPECT_TRUE(Frame()->GetLogo()->IsEnabled());
  // With no controller on the window, the click below cannot pass through
  // FrameScreen::ButtonsCallback; it reaches the frame directly, and so without the "Internal
  // error." line.
  EXPECT_EQ(Frame()->GetMainWindow()->GetController(0), nullptr);
  ClickOn(Frame()->GetBackButton());
  EXPECT_EQ(screens->GetCurrentScreen(), kScreenA);
  EXPECT_FALSE(TestLogContains("Internal error."));

  // A press that still comes the controller's way is handled, and reported.
  EnterB([](CommonCC* f) {
    f->SetupMenuButtons(1, 1, 0, 1);
    f->AddBackButton(nullptr, PlainF);
  });
  _MWinButtonCallbackInfo info = {};
  // Called by hand in the controller's place: the callback still runs once, but the frame logs
  // that the press came by the wrong way.
  EXPECT_TRUE(Frame()->ButtonsCallback(Frame()->GetBackButton(), &info));
  EXPECT_TRUE(TestLogContains("Internal error."));
  EXPECT_EQ(g_calls, std::vector<std::string>{"plain"});
  EXPECT_FALSE(Frame()->ButtonsCallback(Frame()->GetTopBar(), &info));
}

TEST_F(CommonCCTest, HeaderAndBottomCanBeLeftOut)
{
  EnterB([](CommonCC* f) { f->SetupMenuButtons(0, 0, 0, 0); });
  EXPECT_FALSE(Shown(Frame()->GetTopBar()));
  EXPECT_FALSE(Shown(Frame()->GetLogo()));
  EXPECT_FALSE(Shown(Frame()->GetTitleButton()));
  EXPECT_FALSE(Shown(Frame()->GetBottomStripe()));
}

TEST_F(CommonCCTest, SetupNeedsTheInterfaceAndAWindow)
{
  // The interface is still on here but has no window left. This case must come before End below,
  // after which the missing interface is reported instead.
  mwin->GetDesktop()->RemoveAllCollections();
  Frame()->SetupMenuButtons(1, 1, 0, 0);
  EXPECT_TRUE(TestLogContains("No window"));
  screens->End(1);
  Frame()->SetupMenuButtons(1, 1, 0, 0);
  EXPECT_TRUE(TestLogContains("MWin not on"));
}
