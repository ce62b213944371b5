// LayoutFamilyTest.cpp - the steps every layout takes: the collection and its window, the build step's
// toolkit calls per row, the failure paths with their log lines, the singletons and their free
// functions, and language tokens, second texts and the welcome script on the widgets.
#include "LayoutTestSupport.h"

#include <cstring>

namespace
{
// Cuts paragraph n out of the script's first shown text, from its start offset up to but not
// including its end. An n past the last paragraph throws from at().
std::string ParagraphText(MWinScriptButton* script, int n)
{
  const _MWinScriptParagraph& p = script->GetParagraphs().at(size_t(n));
  return std::string(script->GetShownText(0)).substr(size_t(p.start), size_t(p.end - p.start));
}

using Concrete_Startup = Concrete<StartupCollectionController>;
}  // namespace

// ================================================================================================
// Collection and window
// ================================================================================================
TEST_F(LayoutTest, TheCollectionHoldsOneControlledWindowOverTheWholeSpaceInLayoutZero)
{
  // Another layout is made current first, so the 0 expected below has to come from the controller
  // and not from whatever layout happened to be active.
  mwin->SetScreenLayout(3);
  auto startup = std::make_unique<Concrete_Startup>(screens.get());
  ASSERT_EQ(startup->CreateCollection(mwin.get()), 1);

  MWinCollection* collection = startup->GetCollectionP();
  ASSERT_NE(collection, nullptr);
  EXPECT_STREQ(collection->GetID(), "Startup");
  EXPECT_EQ(collection->GetScreenLayoutNum(), 0);
  MWinWindow* window = startup->GetWindowP();
  ASSERT_NE(window, nullptr);
  EXPECT_STREQ(window->GetID(), "MainWin");
  EXPECT_FALSE(window->HasTitleBar());
  EXPECT_EQ(window->GetHideButton(), nullptr);
  EXPECT_EQ(window->GetExtraButton(), nullptr);
  EXPECT_EQ(window->GetVirtualWidth(), 0);
  EXPECT_EQ(window->GetController(0), startup.get());
  // The 17 buttons sit in the window in the order of the widget enum, at 0 to 16. The lookups by
  // enum, by typed enum and by ID string must all lead to those same objects.
  EXPECT_EQ(window->GetNumButtons(), 17);
  EXPECT_EQ(startup->Get(StartupW::OnePlayer), window->GetNthButton(0));
  EXPECT_EQ(startup->Get<MWinScriptButton>(StartupW::NewUserMsg1), window->GetNthButton(14));
  EXPECT_EQ(startup->Widget("ControlWarning"), window->GetNthButton(16));
  EXPECT_EQ(startup->Widget("NoSuchWidget"), nullptr);
  // Layout 0 is the one the collection was built for, so it is made current again before the
  // window's dimensions are read.
  mwin->SetScreenLayout(0);
  const _Dimension* d = window->GetDimensionP();
  EXPECT_EQ(d->x, 0);
  EXPECT_EQ(d->y, 0);
  EXPECT_EQ(d->width, 640);
  EXPECT_EQ(d->height, 480);
  EXPECT_FALSE(TestLogContains("Could not"));
}

TEST_F(LayoutTest, TheMenuFrameBuiltOnAScreensWindowFollowsTheScreensOwnWidgets)
{
  auto singles = FindLayout("Singles").make(screens.get());
  ASSERT_EQ(singles->CreateCollection(mwin.get()), 1);
  Concrete<CommonCollectionController> common(screens.get());
  // The frame's build step is handed another controller's window and appends to it. The screen's
  // own 37 widgets keep 0 to 36 and the frame's 10 take 37 to 46, with MainMenu last.
  ASSERT_EQ(common.AddMainWinWindowButtonsToWindowNormal(singles->GetWindowP()), 1);

  MWinWindow* window = singles->GetWindowP();
  ASSERT_EQ(window->GetNumButtons(), 37 + 10);
  EXPECT_STREQ(window->GetNthButton(36)->GetID(), "BestOfGamesText");
  EXPECT_STREQ(window->GetNthButton(37)->GetID(), "MenuTopBar");
  EXPECT_EQ(common.Get(CommonW::MainMenu), window->GetNthButton(46));
  // The frame's own collection and window pointers are not touched by its build step.
  EXPECT_EQ(common.GetCollectionP(), nullptr);
  EXPECT_EQ(common.GetWindowP(), nullptr);
}

// ================================================================================================
// Failure paths
// ================================================================================================
TEST_F(LayoutTest, ASecondCollectionOfTheSameNameIsRefusedAndTheWidgetPointersStay)
{
  auto startup = std::make_unique<Concrete_Startup>(screens.get());
  ASSERT_EQ(startup->CreateCollection(mwin.get()), 1);
  MWinButton* first = startup->Get(StartupW::OnePlayer);
  MWinWindow* window = startup->GetWindowP();
  TestClearLog();

  // The refusal comes at the collection step, before the window or the buttons are touched. Only
  // the collection pointer goes to null, while the window and widget pointers still lead to the
  // first build, whose collection stays on the desktop.
  EXPECT_EQ(startup->CreateCollection(mwin.get()), 0);
  EXPECT_EQ(startup->GetCollectionP(), nullptr);
  EXPECT_EQ(startup->GetWindowP(), window);
  EXPECT_EQ(startup->Get(StartupW::OnePlayer), first);
  EXPECT_TRUE(TestLogContains("Collection already exists <Startup>"));
  EXPECT_TRUE(TestLogContains("( AddCollectionToDesktop@StartupCollectionController )    Could not create "
                              "collection <Startup>"));
  EXPECT_EQ(mwin->GetDesktop()->GetCollections().size(), 1u);
}

TEST_F(LayoutTest, WithoutARootOrAWindowNothingIsBuilt)
{
  auto startup = std::make_unique<Concrete_Startup>(screens.get());
  EXPECT_EQ(startup->CreateCollection(nullptr), 0);
  EXPECT_TRUE(TestLogContains("( CreateCollection@StartupCollectionController )    No mwinp"));
  // The step is also called directly, because CreateCollection stops at its own null check and
  // would never reach this one. Each logs under its own method name.
  EXPECT_EQ(startup->AddCollectionToDesktop(nullptr, nullptr), nullptr);
  EXPECT_TRUE(TestLogContains("( AddCollectionToDesktop@StartupCollectionController )    No mwinp"));
  EXPECT_TRUE(mwin->GetDesktop()->GetCollections().empty());

  // A build step without a window clears every widget pointer of an earlier build.
  ASSERT_EQ(startup->CreateCollection(mwin.get()), 1);
  // The log is emptied so that the "No window" line can only come from the call below.
  TestClearLog();
  EXPECT_EQ(startup->AddMainWinWindowButtonsToWindowNormal(nullptr), 0);
  EXPECT_TRUE(TestLogContains("( AddMainWinWindowButtonsToWindowNormal@StartupCollectionController )    No window"));
  for (int i = 0; i < 17; ++i)
    EXPECT_EQ(startup->Widget(i), nullptr) << i;
  // The failed build step clears the widget pointers only. The window pointer still holds the
  // window made by CreateCollection.
  EXPECT_NE(startup->GetWindowP(), nullptr);
}

// The hook's return value decides whether a toolkit call succeeds. Both strcmp results are zero
// only for the "Add" call of the row "Mode", so the hook returns false there and true for every
// other call.
TEST_F(LayoutTest, AWidgetThatCannotBeMadeIsSkippedAndTheOthersAreStillMade)
{
  // The toolkit fails to make "Mode" (as when memory runs out).
  LayoutSetTrace([](void*, const char* call, const LayoutRow& row) { return strcmp(call, "Add") || strcmp(row.id, "Mode"); },
                 nullptr);
  auto startup = std::make_unique<Concrete_Startup>(screens.get());
  EXPECT_EQ(startup->CreateCollection(mwin.get()), 1);  // the screen still shows what could be made
  // The hook is taken off once the build is done, so later builds are not affected by it.
  LayoutSetTrace(nullptr, nullptr);

  EXPECT_EQ(startup->Get(StartupW::Mode), nullptr);
  ASSERT_NE(startup->Get(StartupW::ControlWarning), nullptr);
  // One of 17 buttons is missing, so those after "Mode" move down one place in the window:
  // NewUserMsg1 is at 13 instead of 14. Lookup by enum does not shift, which is why ControlWarning
  // is still found. Window positions and enum values agree only after a complete build.
  EXPECT_EQ(startup->GetWindowP()->GetNumButtons(), 16);
  EXPECT_STREQ(startup->GetWindowP()->GetNthButton(13)->GetID(), "NewUserMsg1");
  EXPECT_EQ(startup->GetWindowP()->GetController(0), startup.get());
  const std::vector<std::string> lines = TestLogLines();
  // Counts the log lines that hold the text. One failed widget must give exactly one line from the
  // build step and one from the window step above it, although CreateCollection itself still
  // returns 1.
  auto count = [&](const char* text) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != l.npos; });
  };
  EXPECT_EQ(count("( AddMainWinWindowButtonsToWindowNormal@StartupCollectionController )    Could not add button(s) "
                  "to window"),
            1);
  EXPECT_EQ(count("( AddMainWinWindowToCollectionNormal@StartupCollectionController )    Could not add buttons to "
                  "window"),
            1);
}

TEST_F(LayoutTest, RemoveVarsClearsEveryPointerAndEnteringAgainBuildsNewWidgets)
{
  auto startup = std::make_unique<Concrete_Startup>(screens.get());
  ASSERT_EQ(startup->CreateCollection(mwin.get()), 1);
  startup->RemoveVars();
  EXPECT_EQ(startup->GetCollectionP(), nullptr);
  EXPECT_EQ(startup->GetWindowP(), nullptr);
  for (int i = 0; i < 17; ++i)
    EXPECT_EQ(startup->Widget(i), nullptr) << i;
  // The widgets still belong to the desktop until the collections go.
  RemoveAll();
  // This succeeds only because RemoveAll has taken the old collection off the desktop. With it
  // still there, the second "Startup" would be refused as a duplicate.
  ASSERT_EQ(startup->CreateCollection(mwin.get()), 1);
  EXPECT_EQ(startup->GetWindowP()->GetNthButton(0), startup->Get(StartupW::OnePlayer));
  EXPECT_FALSE(TestLogContains("Could not"));
}

// ================================================================================================
// Singletons and free functions
// ================================================================================================
TEST_F(LayoutTest, CreatingASingletonAgainReplacesItOnlyWithoutKeep)
{
  // The free functions are tried first while no singleton exists. Each must log "Not setup." under
  // its own name, and those with a result return 0, instead of going through the null pointer.
  ASSERT_EQ(TwoPlayersCollectionController::singleton, nullptr);
  TwoPlayersCollectionControllerRemoveVars();
  EXPECT_TRUE(TestLogContains("( TwoPlayersCollectionControllerRemoveVars )    Not setup."));
  EXPECT_EQ(Bats1CollectionControllerAddMainWinWindowButtonsToWindowNormal(nullptr), 0);
  EXPECT_TRUE(TestLogContains("( Bats1CollectionControllerAddMainWinWindowButtonsToWindowNormal )    Not setup."));
  EXPECT_EQ(ReplayCollectionControllerCreateCollection(mwin.get()), 0);
  EXPECT_TRUE(TestLogContains("( ReplayCollectionControllerCreateCollection )    Not setup."));
  TestClearLog();

  CreateTwoPlayersCollectionController(mwin.get(), 0);
  TwoPlayersCollectionController* first = TwoPlayersCollectionController::singleton;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetScreens(), screens.get());
  EXPECT_EQ(first->GetMWin(), mwin.get());
  ASSERT_EQ(first->CreateCollection(mwin.get()), 1);

  // The second argument is the keep flag. With 1 the existing controller stays, together with the
  // widget pointers from its build, and nothing is logged.
  CreateTwoPlayersCollectionController(mwin.get(), 1);
  EXPECT_EQ(TwoPlayersCollectionController::singleton, first);
  EXPECT_NE(first->Get(TwoPlayersW::NewUser), nullptr);
  EXPECT_FALSE(TestLogContains("Already exists."));

  // RemoveVars clears the pointers inside the controller but does not delete it, so the singleton
  // is still the same object and can build again.
  TwoPlayersCollectionControllerRemoveVars();
  EXPECT_EQ(TwoPlayersCollectionController::singleton, first);
  EXPECT_EQ(first->Get(TwoPlayersW::NewUser), nullptr);
  EXPECT_EQ(first->GetCollectionP(), nullptr);

  // The earlier collection is still on the desktop after RemoveVars, so it has to go before the
  // same name can be created again.
  RemoveAll();
  ASSERT_EQ(first->CreateCollection(mwin.get()), 1);
  // Without keep, the existing singleton is reported and replaced. The build just before had
  // filled the pointers, so finding the collection and all 18 widgets null shows that this is a
  // fresh controller.
  CreateTwoPlayersCollectionController(mwin.get(), 0);
  EXPECT_TRUE(TestLogContains("( CreateTwoPlayersCollectionController )    Already exists."));
  TwoPlayersCollectionController* second = TwoPlayersCollectionController::singleton;
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetCollectionP(), nullptr);
  for (int i = 0; i < 18; ++i)
    EXPECT_EQ(second->Widget(i), nullptr);

  // The panels and the overlay through their free functions.
  CreateBats1CollectionController(mwin.get(), 0);
  CreateReplayCollectionController(mwin.get(), 0);
  EXPECT_EQ(ReplayCollectionControllerCreateCollection(mwin.get()), 1);
  EXPECT_STREQ(ReplayCollectionController::singleton->GetCollectionP()->GetID(), "Replay");
  // The second controller has built nothing, so its window is null. The log line now names the
  // member function and not the free one, which shows that the call got past the singleton check.
  EXPECT_EQ(Bats1CollectionControllerAddMainWinWindowButtonsToWindowNormal(second->GetWindowP()), 0);
  EXPECT_TRUE(TestLogContains("( AddMainWinWindowButtonsToWindowNormal@Bats1CollectionController )    No window"));
  // A panel is never a screen of its own.
  Bats1CollectionController::singleton->StartingCB(nullptr);
  EXPECT_TRUE(TestLogContains("( StartingCB@Bats1CollectionController )    Function not present."));

  // The collections go first, because a built window refers to its controller. The singletons are
  // static and outlive the test, so they are set back to null; the assertion that opens this test
  // relies on that.
  RemoveAll();
  for (LayoutController** s : {reinterpret_cast<LayoutController**>(&TwoPlayersCollectionController::singleton),
                               reinterpret_cast<LayoutController**>(&Bats1CollectionController::singleton),
                               reinterpret_cast<LayoutController**>(&ReplayCollectionController::singleton)})
  {
    delete *s;
    *s = nullptr;
  }
}

TEST_F(LayoutTest, TheReplayOverlayPointersAreClearedWithTheOtherLayouts)
{
  CreateReplayCollectionController(mwin.get(), 0);
  ASSERT_EQ(ReplayCollectionControllerCreateCollection(mwin.get()), 1);
  ASSERT_NE(ReplayCollectionController::singleton->Get(ReplayW::Hide), nullptr);
  // The controller forgets its widgets before RemoveAll takes the collections away, so it is not
  // left pointing at removed ones. The singleton itself survives both calls and is deleted by hand
  // below.
  ReplayCollectionControllerRemoveVars();
  RemoveAll();
  EXPECT_EQ(ReplayCollectionController::singleton->Get(ReplayW::Hide), nullptr);
  EXPECT_EQ(ReplayCollectionController::singleton->GetWindowP(), nullptr);
  delete ReplayCollectionController::singleton;
  ReplayCollectionController::singleton = nullptr;
}

// ================================================================================================
// The toolkit calls of each row
// ================================================================================================
namespace
{
// Trace hook that records each toolkit call as "<row id> <call>", in the order made. The user
// pointer passed to LayoutSetTrace must be a TraceLog that lives until the hook is removed.
// Returning true lets every call go ahead, so the build is not changed by being watched.
struct TraceLog
{
  std::vector<std::string> calls;
  static bool Record(void* user, const char* call, const LayoutRow& row)
  {
    static_cast<TraceLog*>(user)->calls.push_back(std::string(row.id) + " " + call);
    return true;
  }
};
}  // namespace

TEST_F(LayoutTest, EachRowFormMakesItsCallsInTheFamilysOrder)
{
  // Each case lists every call expected for one row, in order. All share the first five, from
  // "Add" to "SetTextAlign". After them come the text calls, then the language token, and for
  // script rows the text pointer last. Rows without a token, such as NewUserMsg3, leave that call
  // out.
  struct Case
  {
    const char* layout;
    const char* id;
    std::vector<std::string> calls;
  } cases[] = {
    {"Startup", "OnePlayer", {"Add", "SetFont", "SetTextColour", "SetTextScale", "SetTextAlign", "SetTextLanguageToken"}},
    {"Startup", "NewUserMsg1",
     {"Add", "SetFont", "SetTextColour", "SetTextScale", "SetTextAlign", "SetText", "SetTextLanguageToken",
      "SetTextPointerToButtonText"}},
    {"ModeTut", "NewUserMsg3",
     {"Add", "SetFont", "SetTextColour", "SetTextScale", "SetTextAlign", "SetText", "SetTextPointerToButtonText"}},
    {"TwoPlayers", "NewUser",
     {"Add", "SetFont", "SetTextColour", "SetTextScale", "SetTextAlign", "SetText2", "SetTextLanguageToken"}},
    {"LeagueSelect", "Load1", {"Add", "SetFont", "SetTextColour", "SetTextScale", "SetTextAlign", "SetText2"}},
    {"Common", "Debug", {"Add", "SetFont", "SetTextColour", "SetTextScale", "SetTextAlign", "SetColourMultiplier"}},
    {"Camera", "FastInfo", {"Add", "SetFont", "SetTextColour", "SetTextScale", "SetTextAlign", "SetText2"}},
    {"TUserStats", "Table", {"Add", "SetFont", "SetTextColour", "SetTextScale", "SetTextAlign"}},
  };
  for (const Case& c : cases)
  {
    // A new log for each case keeps the calls of one layout out of the next comparison.
    TraceLog log;
    LayoutSetTrace(&TraceLog::Record, &log);
    auto layout = Build(FindLayout(c.layout));
    LayoutSetTrace(nullptr, nullptr);
    std::vector<std::string> got;
    // The log holds the calls of all rows in the layout. The space after the ID is part of the
    // comparison, so "Load1" cannot match a longer ID that starts the same way. For "Load1 Add"
    // six characters are cut off, which leaves "Add".
    for (const std::string& s : log.calls)
      if (s.compare(0, strlen(c.id) + 1, std::string(c.id) + " ") == 0)
        got.push_back(s.substr(strlen(c.id) + 1));
    EXPECT_EQ(got, c.calls) << c.layout << " " << c.id;
    // Startup appears in two cases, and its second build would be refused if the first collection
    // were still on the desktop.
    RemoveAll();
  }
}

// ================================================================================================
// Language texts on the widgets
// ================================================================================================
TEST_F(LayoutTest, ATokenTheLanguageKnowsReplacesTheDefaultTextAndGivesTheSecondLine)
{
  // The language has to be in place before the layouts are built, because the tokens are looked up
  // while the widgets are made. A "#" in a text splits it into the first and second line, so
  // "Fresh#Player" fills both lines of NewUser.
  LanguageScope language("ONE_PLAYER=Solo\nTwoPlayers_NewUser=Fresh#Player\n");
  ASSERT_TRUE(language.ok);
  auto startup = Build(FindLayout("Startup"));
  auto two = Build(FindLayout("TwoPlayers"));

  EXPECT_STREQ(startup->Widget("OnePlayer")->GetShownText(0), "Solo");
  // The token changes only what is shown. The default text stays stored in the button, as does the
  // second default "User" checked at the end.
  EXPECT_STREQ(startup->Widget("OnePlayer")->GetTextP(), "One Player");
  // A token the language lacks is dropped and the default text stays.
  EXPECT_STREQ(startup->Widget("TwoPlayers")->GetShownText(0), "Two Players");
  EXPECT_FALSE(startup->Widget("TwoPlayers")->IsTextFromToken());
  MWinButton* newUser = two->Widget("NewUser");
  EXPECT_STREQ(newUser->GetShownText(0), "Fresh");
  EXPECT_STREQ(newUser->GetShownText(1), "Player");
  EXPECT_STREQ(newUser->GetTextP2(), "User");
}

TEST_F(LayoutTest, TheWelcomeTextOpensWithItsCentredTitleWithoutTheTag)
{
  auto startup = Build(FindLayout("Startup"));
  // Build returns the general layout type, so the cast is needed to look up the widget by its enum
  // value and get it as a script button.
  auto* script = static_cast<StartupCollectionController*>(startup.get())->Get<MWinScriptButton>(StartupW::NewUserMsg1);
  ASSERT_GE(script->GetParagraphs().size(), 4u);
  // The title's markup is consumed when the script is split into paragraphs: it leaves style 1 and
  // centred alignment on paragraph 0 and does not appear in the shown text.
  EXPECT_EQ(ParagraphText(script, 0), "WELCOME TO ZORVIK V3.");
  EXPECT_EQ(script->GetParagraphs()[0].style, 1);
  EXPECT_EQ(script->GetParagraphs()[0].align, MWIN_ALIGN_CENTRE);
  EXPECT_EQ(ParagraphText(script, 1), "");
  EXPECT_EQ(ParagraphText(script, 3), "There are 4 different control modes in the game.");
  EXPECT_EQ(script->GetParagraphs()[3].align, -1);

  // The language's text replaces it when the token is known.
  RemoveAll();
  // The doubled backslash puts the two characters "\n" into the language text, where they become a
  // paragraph break. The real line end after "Second line" closes the entry. The "<1>" tag is
  // taken out of the title here too, which leaves "HELLO".
  LanguageScope language("Startup_ControlModesMessage=<1>HELLO\\nSecond line\n");
  ASSERT_TRUE(language.ok);
  // The layout is built again because the first script was made before this language was loaded.
  auto again = Build(FindLayout("Startup"));
  auto* translated = static_cast<MWinScriptButton*>(again->Widget("NewUserMsg1"));
  EXPECT_EQ(ParagraphText(translated, 0), "HELLO");
  EXPECT_EQ(ParagraphText(translated, 1), "Second line");
}
