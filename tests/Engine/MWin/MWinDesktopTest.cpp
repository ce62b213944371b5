// MWinDesktopTest.cpp - the desktop, collections and groups: capture by an open list, modal windows, the
// click that only changes the current window, key hooks that remove their screen, Escape with a text
// edit, the nearest window for controller directions, drawing order, and the group operations.
#include "MWinTestSupport.h"

namespace
{
// Logs every input operation it is given ("list key 40").
class LoggingButton : public MWinButton
{
public:
  // The constructor adds the button to its group itself, so a test just calls new and never
  // deletes it. It sets active by hand and fixes the size at 100 by 20, so a button placed at
  // (100, 100) lies under a pointer at (110, 110).
  LoggingButton(MWin* mwin, const char* id, MWinGroup* group, int type, float x, float y, std::vector<std::string>* log_)
    : MWinButton(mwin, id, group, type, MWIN_TEXBUT_NONE, "", x, y, 100, 20), log(log_)
  {
    active = 1;
    group->CompleteAddButton(this);
  }
  // Raises just the flag that marks a list as open. No entries are set up, so what the test sees
  // comes from how the input is routed and not from list handling.
  void Open() { listOpen = 1; }
  void Close() { listOpen = 0; }
  // The down flag becomes part of the entry, so a full click leaves "press 1" and then "press 0".
  char HandleMouseButton(int button, char down, int) override { return Log("press " + std::to_string(down)); }
  char HandleDoubleClick(int) override { return Log("double"); }
  char HandleMouseMove() override { return Log("move"); }
  char HandleMouseWheel(int) override { return Log("wheel"); }
  char HandleKeyDown(int key) override
  {
    // The first key ends the edit. The Escape test depends on this: its second Escape must find no
    // edit in progress and go to the escape button instead.
    textEditing = 0;
    return Log("key " + std::to_string(key));
  }
  char HandleChar(unsigned char) override { return Log("char"); }
  char HandleKeyUp(int) override { return Log("keyup"); }
  char ProcessControllerInput(const _MWinControllerInputData*) override { return Log("controller"); }
  char HandleControllerRightStickInput(const _Vector2d*) override { return Log("stick"); }

private:
  char Log(const std::string& what)
  {
    // Entries start with the button's ID, so buttons can share one log and still be told apart.
    // The result 1 tells the caller that the input was handled, which ends its search for another
    // taker.
    log->push_back(std::string(GetID()) + " " + what);
    return 1;
  }
  std::vector<std::string>* log;
};

class MWinDesktopTest : public MWinStartedTest
{
protected:
  void SetUp() override
  {
    // The base set-up has to run first, because the desktop is fetched from the mwin it starts.
    MWinStartedTest::SetUp();
    desktop = mwin->GetDesktop();
  }
  void SetPointerRules(char collectionUnderPointer, char windowUnderPointer)
  {
    // Reads the current settings, changes two fields and writes the whole struct back, so the
    // other settings keep their values.
    _MWinSettings s;
    mwin->GetSettings(&s);
    s.general.collectionUnderPointer = collectionUnderPointer;
    s.general.windowUnderPointer = windowUnderPointer;
    mwin->SetSettings(&s);
  }
  MWinDesktop* desktop = nullptr;
  std::vector<std::string> log;
};
}  // namespace

TEST_F(MWinDesktopTest, AnOpenListTakesEveryInput)
{
  MWinWindow* w = AddWindow(collection, "W", 0, 0, 640, 480);
  auto* list = new LoggingButton(mwin.get(), "List", w->GetCurrentGroup(), MWIN_BUTTON_LIST, 100, 100, &log);
  MWinButton* other = AddPush(w, "Other", 300, 300);
  // The list needs the focus before it opens. The move that gives it the focus may be logged as
  // well, so the log is cleared before the inputs under test.
  MoveTo(110, 110);
  ASSERT_TRUE(list->IsFocused());
  log.clear();
  list->Open();

  EXPECT_TRUE(Key(40));
  // This point lies on the other button, yet the click's move, press and release are expected in
  // the list's log. That is why one call accounts for three entries.
  EXPECT_TRUE(Click(310, 310));
  mwin->ProcessInput(ENG_INPUT_WHEEL, -1, 0);
  mwin->ProcessInput(ENG_INPUT_CHARACTER, 'a', 0);
  mwin->ProcessInput(ENG_INPUT_KEY_UP, 40, 0);
  mwin->ProcessInput(ENG_INPUT_DOUBLE_CLICK, 0, 0);
  Controller(MWIN_CI_DOWN);
  const _Vector2d stick = {0, 1};
  mwin->ProcessControllerSticks(nullptr, &stick, 1);
  // The comparison covers the order as well as the content: one entry for each input above, three
  // for the click, and nothing from any extra call.
  const std::vector<std::string> expected = {"List key 40", "List move",     "List press 1", "List press 0",
                                             "List wheel",  "List char",     "List keyup",   "List double",
                                             "List controller", "List stick"};
  EXPECT_EQ(log, expected);
  EXPECT_FALSE(other->IsFocused());
  EXPECT_TRUE(presses.empty());

  // Closed, the click reaches the button under the pointer again.
  list->Close();
  Click(310, 310);
  EXPECT_EQ(presses.size(), 1u);
}

TEST_F(MWinDesktopTest, AModalWindowKeepsTheInputToItself)
{
  MWinWindow* back = AddWindow(collection, "Back", 0, 0, 640, 480);
  MWinButton* under = AddPush(back, "Under", 100, 100);
  _MWinWindowCreateInfo info = WindowInfo(200, 200, 200, 100);
  // The modal flag travels in the create info, so the window is already modal when AddWindow makes
  // it current.
  info.userValue = MWIN_WINDOW_MODAL;
  MWinWindow* modal = collection->AddWindow("Modal", &info);
  AddPush(modal, "Ok", 10, 10);
  EXPECT_TRUE(collection->HasModal());
  EXPECT_EQ(collection->GetCurrentWindow(), modal);

  // (110, 110) is on the button of the back window and outside the modal one, which starts at
  // (200, 200). The click must neither focus nor press that button, nor change the current window.
  Click(110, 110);
  EXPECT_FALSE(under->IsFocused());
  EXPECT_TRUE(presses.empty());
  EXPECT_EQ(collection->GetCurrentWindow(), modal);
  // Button positions are relative to their window: 200 + 10 puts the Ok button at (210, 210), so
  // (215, 215) hits it.
  Click(215, 215);
  EXPECT_EQ(presses.size(), 1u);

  // Hidden, the modal window lets the window under the pointer become current again.
  modal->Hide();
  EXPECT_FALSE(collection->HasModal());
  EXPECT_EQ(collection->GetCurrentWindow(), back);
}

TEST_F(MWinDesktopTest, AClickOnAnotherWindowOnlyMakesItCurrent)
{
  SetPointerRules(0, 0);  // the game's skin: pointer moves change neither collection nor window
  MWinWindow* a = AddWindow(collection, "A", 0, 0, 300, 480);
  AddPush(a, "A1", 10, 10);
  MWinWindow* b = AddWindow(collection, "B", 320, 0, 320, 480);
  AddPush(b, "B1", 10, 10);
  // The window added last is the current one, so the click below really has to switch from B to A.
  ASSERT_EQ(collection->GetCurrentWindow(), b);
  // The first click is reported as handled although it presses nothing. It is spent on making A
  // current, and the same click repeated then reaches the button.
  EXPECT_TRUE(Click(15, 15));
  EXPECT_EQ(collection->GetCurrentWindow(), a);
  EXPECT_TRUE(presses.empty());
  Click(15, 15);
  EXPECT_EQ(presses.size(), 1u);
}

TEST_F(MWinDesktopTest, AKeyHookThatRemovesItsScreenEndsTheWalk)
{
  MWinWindow* w = AddWindow(collection, "W", 0, 0, 640, 480);
  AddPush(w, "Ok", 100, 100);
  MoveTo(110, 110);
  collection->SetKeyDownHook(
    [](int, void* root) -> char {
      static_cast<MWin*>(root)->GetDesktop()->RemoveAllCollections();
      // The hook returns 0, meaning not handled, so the walk would normally go on to the window
      // and its button. The removal has to be noticed before either is used.
      return 0;
    },
    mwin.get());
  // The collection and its window are gone while their handlers still run: handled, nothing touched.
  EXPECT_TRUE(Key('A'));
  EXPECT_TRUE(desktop->GetCollections().empty());
  // With no collection left there is nothing to take the key, so the same key now comes back as
  // unhandled.
  EXPECT_FALSE(Key('A'));
}

TEST_F(MWinDesktopTest, EscapeGoesToATextEditBeingEdited)
{
  MWinWindow* w = AddWindow(collection, "W", 0, 0, 640, 480);
  auto* edit = new LoggingButton(mwin.get(), "Edit", w->GetCurrentGroup(), MWIN_BUTTON_TEXTEDIT, 100, 100, &log);
  AddPush(w, "Cancel", 300, 300)->SetEscapeButtonForParentWindow();
  // The base press starts editing a text edit (the logging button keeps the base press for this).
  MoveTo(110, 110);
  // Naming the base class bypasses the logging override, so the real press and release code runs
  // and switches editing on.
  edit->MWinButton::HandleMouseButton(0, 1, 0);
  edit->MWinButton::HandleMouseButton(0, 0, 0);
  ASSERT_TRUE(edit->TextEditIsOn());
  ASSERT_TRUE(mwin->IsTextEditActive());
  EXPECT_TRUE(Key(MWIN_KEY_ESCAPE));
  EXPECT_EQ(log.back(), "Edit key 27");
  // Pressing a button queues a message, so an empty queue shows that the escape button was not
  // pressed by the first Escape.
  EXPECT_FALSE(mwin->HasQueuedMessage());
  // Not editing: Escape presses the escape button.
  EXPECT_TRUE(Key(MWIN_KEY_ESCAPE));
  EXPECT_TRUE(mwin->HasQueuedMessage());
}

TEST_F(MWinDesktopTest, DirectionsWithoutACurrentWindowMoveToTheNearestWindow)
{
  SetPointerRules(0, 0);
  AddWindow(collection, "W1", 100, 0, 100, 100);
  AddWindow(collection, "W2", 300, 200, 100, 100);
  // Adding windows makes one of them current, so the collection has to be left without a current
  // window to reach the nearest-window search.
  collection->MakeCurrent(nullptr);
  MoveTo(10, 240);
  // From (10, 240) the centre of W1 at (150, 50) is 140 across and 190 up, while that of W2 at
  // (350, 250) is 340 across and 10 down. W1 wins even with the across part weighted: 168 and 190
  // against 408 and 10.
  EXPECT_TRUE(Controller(MWIN_CI_RIGHT));
  ASSERT_EQ(warps.size(), 1u);
  EXPECT_FLOAT_EQ(warps[0].x, 150.0f);  // straight ahead counts 1.2 times: the upper window is nearer
  EXPECT_FLOAT_EQ(warps[0].y, 50.0f);
  // The next search must start from the centre of W1. From the old position it would choose W1
  // again and warp to 150 instead of 350.
  FollowWarp();
  Controller(MWIN_CI_RIGHT);
  EXPECT_FLOAT_EQ(warps.back().x, 350.0f);
  // Nothing lies entirely left of the first window's centre.
  warps.clear();
  EXPECT_FALSE(collection->MoveToWindowNearCursor(-1, 0));
  EXPECT_TRUE(warps.empty());
  // A zero direction points nowhere, so it is refused whatever windows exist.
  EXPECT_FALSE(collection->MoveToWindowNearCursor(0, 0));
}

TEST_F(MWinDesktopTest, CollectionIdsAreUniqueAndTheNewestIsActive)
{
  MWinCollection* second = desktop->AddCollection("Second");
  EXPECT_FALSE(collection->IsActive());
  EXPECT_TRUE(second->IsActive());
  // A duplicate ID gives null and a log entry, and the existing collection stays both present and
  // active.
  EXPECT_EQ(desktop->AddCollection("Second"), nullptr);
  EXPECT_TRUE(TestLogContains("Collection already exists <Second>"));
  EXPECT_TRUE(second->IsActive());
  EXPECT_FALSE(desktop->RemoveCollection("Nope"));
  EXPECT_TRUE(TestLogContains("Could not find collection"));
  EXPECT_TRUE(desktop->RemoveCollection("Second"));
  EXPECT_EQ(desktop->GetCollections().size(), 1u);
  EXPECT_EQ(mwin->GetCollectionFromID("C", 1), collection);
  EXPECT_EQ(mwin->GetWindowFromIDs("C", "", 1), nullptr);
  EXPECT_TRUE(TestLogContains("No Window ID"));
}

TEST_F(MWinDesktopTest, DrawingOrderPutsTheCurrentAndActiveOnTop)
{
  MWinTextures* t = mwin->GetTextures();
  const int blue = t->GetTexButNum("Blue"), white = t->GetTexButNum("White");
  const int winBack = t->GetStandardTexButNum(MWIN_STD_TEX_WIN_BACK);
  MWinWindow* below = AddWindow(collection, "Below", 0, 0, 100, 100);
  below->SetBackTexBut("Blue");
  MWinCollection* top = desktop->AddCollection("Top");
  MWinWindow* current = AddWindow(top, "Current", 0, 0, 100, 100);
  current->SetBackTexBut("White");
  AddWindow(top, "Other", 200, 0, 100, 100);  // the standard window back
  // Adding the other window made that one current, so this call is needed to bring the first
  // window back on top.
  top->MakeCurrent(current);
  desktop->SetDim(1, 0.5f);
  recorder.Reset();
  ASSERT_TRUE(mwin->RenderMain());
  // The inactive collection comes first, then the dim over it, then the active collection with its
  // current window last. The dim text has six decimals because std::to_string writes floats that
  // way.
  const std::vector<std::string> expected = {"quad " + std::to_string(blue), "dim 0.500000",
                                             "quad " + std::to_string(winBack), "quad " + std::to_string(white)};
  EXPECT_EQ(recorder.events, expected);
  // Window states: the current window is drawn "mouse over".
  EXPECT_EQ(recorder.quads.back().state, MWIN_TEXSTATE_MOUSE_OVER);
  EXPECT_EQ(recorder.quads.front().state, MWIN_TEXSTATE_NORMAL);

  // A popup's collection is left to the popup pass, over everything else.
  desktop->SetDim(0, 0.5f);
  MWinCollection* popup = mwin->PopupBegin("MWIN_POPUP");
  ASSERT_TRUE(popup);
  AddWindow(popup, "MWIN_POPUP_WIN", 200, 200, 100, 100)->SetBackTexBut("Yellow");
  recorder.Reset();
  mwin->RenderMain();
  // Every screen under it is inactive now: all drawn, then darkened.
  EXPECT_EQ(recorder.events.size(), 4u);
  EXPECT_EQ(recorder.events.back(), "dim 0.500000");
  recorder.Reset();
  EXPECT_TRUE(mwin->RenderPopups());
  EXPECT_EQ(recorder.events, std::vector<std::string>{"quad " + std::to_string(t->GetTexButNum("Yellow"))});
  mwin->PopupCloseIfOn();
  EXPECT_FALSE(mwin->RenderPopups());
  // Closing the popup gives the active state back to the collection that had it before.
  EXPECT_TRUE(top->IsActive());
}

TEST_F(MWinDesktopTest, AButtonDrawsInsideItsCropAndAHiddenGroupDrawsNothing)
{
  EngFont font;  // never created: the recorder takes the text
  // The font is registered by address, so it has to stay alive while the frames below are
  // rendered.
  mwin->GetFonts()->AddFontPointer(nullptr, &font);
  MWinWindow* w = AddWindow(collection, "W", 100, 100, 200, 100);
  // Without a back picture the window adds no quad, so the recorded events belong to the button
  // alone.
  w->SetBackTexBut(MWIN_TEXBUT_NONE);
  MWinButton* ok = AddPush(w, "Ok", 10, 10, 80, 40);
  recorder.Reset();
  mwin->RenderMain();
  // Crop is event 0, the text is event 10 and uncrop is event 11, which leaves nine events for the
  // button's picture.
  ASSERT_EQ(recorder.events.size(), 12u);
  EXPECT_EQ(recorder.events.front(), "crop");
  EXPECT_EQ(recorder.events[10], "text Ok");
  EXPECT_EQ(recorder.events.back(), "uncrop");
  for (const auto& q : recorder.quads)
  {
    // The window's 100 plus the button's 10 gives a left edge of 110, and 80 more gives 190 on the
    // right. The small allowance on the right covers float rounding.
    EXPECT_GE(q.rect.x, 110.0f);
    EXPECT_LE(q.rect.x + q.rect.width, 190.0f + 1e-3f);
  }
  // The alpha-0 multiplier draws nothing at all.
  ok->SetAlpha(0);
  recorder.Reset();
  mwin->RenderMain();
  EXPECT_TRUE(recorder.events.empty());
  // The button must be drawable again, or the empty frame expected below would prove nothing about
  // the hidden group.
  ok->SetAlpha(1);
  ok->SetColourMultiplierP(nullptr);

  MoveTo(120, 120);
  ASSERT_TRUE(ok->IsFocused());
  w->GetCurrentGroup()->SetShown(0);
  recorder.Reset();
  mwin->RenderMain();
  EXPECT_TRUE(recorder.quads.empty());
  // Hiding the group stops its drawing but does not take the focus from its button.
  EXPECT_TRUE(ok->IsFocused());
}

TEST_F(MWinDesktopTest, GroupsRefuseWhatTheyDoNotHold)
{
  MWinWindow* w = AddWindow(collection, "W", 0, 0, 640, 480);
  MWinGroup* group = w->GetCurrentGroup();
  // The general AddButton logs a complaint for this type but still creates the button, with the
  // type that was asked for.
  MWinButton* panel = group->AddButton("Tab", MWIN_BUTTON_TABPANEL, MWIN_TEXBUT_DEFAULT, "", 0, 0, 100, 100);
  EXPECT_TRUE(TestLogContains("Use individual class buttons instead"));
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->GetType(), MWIN_BUTTON_TABPANEL);
  MWinButton* b = AddPush(w, "Gone", 0, 200);
  EXPECT_TRUE(group->RemoveButton(b));
  // The same pointer is passed again after its removal. The group no longer holds it, so the call
  // fails with a log entry, and the panel remains as the one button counted below.
  EXPECT_FALSE(group->RemoveButton(b));
  EXPECT_TRUE(TestLogContains("not in window <W>"));
  EXPECT_EQ(group->GetNumButtons(), 1);
  EXPECT_FALSE(group->RemoveButton(nullptr));
}
