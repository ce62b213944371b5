// MWinWindowTest.cpp - windows: geometry and the title bar, look-ups, button groups, and their input:
// hover, presses, drags, Tab order, Escape and Enter, directional focus, queued presses.
#include "MWinTestSupport.h"

namespace
{
class MWinWindowTest : public MWinStartedTest
{
protected:
  // A centre of a button's screen rectangle.
  static _Vector2d Centre(MWinButton* b)
  {
    const _Dimension* d = b->GetScreenDimensionP();
    return {d->x + d->width / 2, d->y + d->height / 2};
  }
  void ExpectWarpTo(MWinButton* b)
  {
    ASSERT_FALSE(warps.empty());
    EXPECT_FLOAT_EQ(warps.back().x, Centre(b).x) << b->GetID();
    EXPECT_FLOAT_EQ(warps.back().y, Centre(b).y) << b->GetID();
  }
};
}  // namespace

TEST_F(MWinWindowTest, DescriptionsArePlacedAndChecked)
{
  _MWinWindowCreateInfo info = WindowInfo(MWIN_CENTRE, MWIN_CENTRE, 200, -5);
  MWinWindow* centred = collection->AddWindow("Centred", &info);
  EXPECT_FLOAT_EQ(centred->GetDimensionP()->x, 220.0f);
  EXPECT_FLOAT_EQ(centred->GetDimensionP()->height, 100.0f);
  EXPECT_FLOAT_EQ(centred->GetDimensionP()->y, 190.0f);
  centred->SetDimension(10, 10, 0.5f, 20);
  EXPECT_FLOAT_EQ(centred->GetDimensionP()->width, 1.0f);

  // A title bar lies above the rectangle: at y 0 the window moves down by the title height.
  info = WindowInfo(10, 0, 300, 200, true);
  info.hasHideButton = 1;
  info.hasExtraButton = 2;
  MWinWindow* titled = collection->AddWindow("Titled", &info);
  EXPECT_FLOAT_EQ(titled->GetDimensionP()->y, 30.0f);
  EXPECT_TRUE(TestLogContains("has_extra_button is 2 - setting to 0."));
  EXPECT_EQ(titled->GetExtraButton(), nullptr);
  // The hide button sits in the title bar, 5 in from the left, centred in its height.
  MWinButton* hide = titled->GetButtonFromID("STD_HIDE", 1);
  ASSERT_TRUE(hide);
  EXPECT_EQ(hide, titled->GetHideButton());
  EXPECT_EQ(hide->GetType(), MWIN_BUTTON_TITLEBAR);
  const _Dimension* h = hide->GetScreenDimensionP();
  EXPECT_FLOAT_EQ(h->x, 15.0f);
  EXPECT_FLOAT_EQ(h->y, 30.0f - 15.0f - 11.0f);
  EXPECT_FLOAT_EQ(h->width, 50.0f);

  info = WindowInfo(0, 0, 100, 100, false);
  info.hasHideButton = 1;
  MWinWindow* bare = collection->AddWindow("Bare", &info);
  EXPECT_TRUE(TestLogContains("Hide button but no title bar"));
  EXPECT_EQ(bare->GetHideButton(), nullptr);

  EXPECT_EQ(collection->AddWindow("Bare", &info), nullptr);
  EXPECT_TRUE(TestLogContains("Window with id [Bare] already exists."));
  EXPECT_TRUE(collection->AddWindow("Default", nullptr));
  EXPECT_TRUE(TestLogContains("No info passed in"));
  EXPECT_EQ(collection->GetNumWindows(), 4);
  EXPECT_EQ(collection->GetCurrentWindow(), collection->GetWindowFromID("Default", 1));
}

TEST_F(MWinWindowTest, ButtonsAreFoundByIdAndPlacedInTheWindow)
{
  MWinWindow* w = AddWindow(collection, "W", 100, 50, 400, 300);
  MWinButton* a = AddPush(w, "A", 10, 10);
  MWinButton* centred = w->AddButton("Centred", MWIN_BUTTON_PUSH, MWIN_TEXBUT_DEFAULT, "", -1, 200, 100, -1);
  // x -1 centres in the 400-wide window; a negative height takes the layout default (20).
  EXPECT_FLOAT_EQ(centred->GetDimensionP()->x, 150.0f);
  EXPECT_FLOAT_EQ(centred->GetScreenDimensionP()->x, 250.0f);
  EXPECT_FLOAT_EQ(centred->GetDimensionP()->height, 20.0f);
  MWinButton* tiny = w->AddButton("Tiny", MWIN_BUTTON_LABEL, MWIN_TEXBUT_NONE, "", 0, 0, 1, 1);
  EXPECT_FLOAT_EQ(tiny->GetScreenDimensionP()->width, 2.0f);
  // A button moved below the screen is not on it.
  tiny->SetPos(0, 500);
  EXPECT_FALSE(tiny->IsOnScreen());

  EXPECT_EQ(w->GetButtonFromID("A", 1), a);
  EXPECT_EQ(w->GetButtonFromID("", 1), nullptr);
  EXPECT_TRUE(TestLogContains("No Button ID"));
  EXPECT_EQ(w->GetButtonFromID("Nope", 1), nullptr);
  EXPECT_TRUE(TestLogContains("Button <Nope> not found in window <W> of collection <C>"));
  EXPECT_EQ(w->GetNthButton(1), centred);
  EXPECT_EQ(w->GetNumButtons(), 3);
  EXPECT_EQ(MWinGetNextButton(a, 2), tiny);
  EXPECT_EQ(MWinGetNextButton(a, 3), nullptr);
  EXPECT_TRUE(TestLogContains("Next button not found"));

  // A disabled pressed button shows its disabled state.
  MoveTo(115, 65);
  Press();
  EXPECT_TRUE(a->IsPressed());
  a->Disable();
  EXPECT_EQ(a->GetTextureState(), MWIN_TEXSTATE_DISABLED);
}

TEST_F(MWinWindowTest, GroupsOfButtonsAreCentredAndSpaced)
{
  MWinWindow* w = AddWindow(collection, "W", 0, 0, 600, 400);
  MWinButton* left = AddPush(w, "L", 100, 50, 50, 20);
  MWinButton* right = AddPush(w, "R", 250, 50, 50, 20);
  MWinButton* off = AddPush(w, "Off", 0, 0, 20, 20);
  off->Disable();
  MWinButton* list[] = {left, right, off, nullptr};
  w->CenterGroupOfButtons(list, 1, 0);
  EXPECT_FLOAT_EQ(left->GetDimensionP()->x, 200.0f);
  EXPECT_FLOAT_EQ(right->GetDimensionP()->x + right->GetDimensionP()->width, 400.0f);
  EXPECT_FLOAT_EQ(off->GetDimensionP()->x, 0.0f);  // disabled: neither measured nor moved
  w->CenterGroupOfButtons(nullptr, 1, 1);
  EXPECT_TRUE(TestLogContains("No buttons"));

  // Spacing needs three buttons; then the gaps become their mean.
  MWinButton* two[] = {left, right, nullptr};
  w->SpaceGroupOfButtons(two, 1, 0);
  EXPECT_FLOAT_EQ(right->GetDimensionP()->x, 350.0f);
  MWinButton* third = AddPush(w, "T", 420, 50, 50, 20);
  MWinButton* three[] = {left, right, third, nullptr};
  w->SpaceGroupOfButtons(three, 1, 0);  // gaps 100 and 20: 60 each
  EXPECT_FLOAT_EQ(right->GetDimensionP()->x, 310.0f);
  EXPECT_FLOAT_EQ(third->GetDimensionP()->x, 420.0f);
}

TEST_F(MWinWindowTest, PressesNeedTheReleaseOverTheSameButton)
{
  MWinWindow* w = AddWindow(collection, "W", 0, 0, 640, 480);
  AddPush(w, "A", 100, 100);
  MWinButton* b = AddPush(w, "B", 300, 100);
  EXPECT_TRUE(Click(110, 110));
  EXPECT_EQ(presses.size(), 1u);
  // Pressed, then moved away before the release: nothing.
  MoveTo(110, 110);
  Press();
  MoveTo(310, 110);
  Release();
  EXPECT_EQ(presses.size(), 1u);
  EXPECT_TRUE(b->IsFocused());
  // The right button reaches the button's operation, which takes only the primary one.
  EXPECT_FALSE(mwin->ProcessInput(ENG_INPUT_BUTTON, 1, 1));
  EXPECT_FALSE(b->IsPressed());
  // A label under the pointer takes no focus sound and no press.
  w->AddButton("Label", MWIN_BUTTON_LABEL, MWIN_TEXBUT_NONE, "Text", 100, 300, 100, 20);
  Click(110, 310);
  EXPECT_EQ(presses.size(), 1u);
}

TEST_F(MWinWindowTest, DraggingStopsAtTheScreenEdges)
{
  _MWinWindowCreateInfo info = WindowInfo(100, 100, 200, 100);
  info.dragMode = 2;
  MWinWindow* w = collection->AddWindow("Drag", &info);
  static int backPresses = 0;
  backPresses = 0;
  w->SetBackPressCallback([](MWinWindow*, int) -> char { return ++backPresses, 1; });
  // A right press on the empty area neither drags nor calls the background callback.
  MoveTo(150, 150);
  EXPECT_FALSE(mwin->ProcessInput(ENG_INPUT_BUTTON, 1, 1));
  EXPECT_FALSE(w->IsMovingOrScrolling());
  EXPECT_EQ(backPresses, 0);

  EXPECT_TRUE(Press());
  EXPECT_TRUE(w->IsMovingOrScrolling());
  MoveTo(900, 160);
  EXPECT_FLOAT_EQ(w->GetDimensionP()->x, 440.0f);
  EXPECT_FLOAT_EQ(w->GetDimensionP()->y, 110.0f);
  MoveTo(-300, -300);
  EXPECT_FLOAT_EQ(w->GetDimensionP()->x, 0.0f);
  EXPECT_FLOAT_EQ(w->GetDimensionP()->y, 0.0f);
  Release();
  EXPECT_FALSE(w->IsMovingOrScrolling());
  // Without a drag mode the background callback gets the press.
  _MWinWindowCreateInfo still = WindowInfo(300, 300, 100, 100);
  MWinWindow* fixed = collection->AddWindow("Fixed", &still);
  fixed->SetBackPressCallback([](MWinWindow*, int) -> char { return ++backPresses, 1; });
  MoveTo(350, 350);
  EXPECT_TRUE(Press());
  EXPECT_EQ(backPresses, 1);
}

TEST_F(MWinWindowTest, TabWalksTheButtonsAndWraps)
{
  MWinWindow* w = AddWindow(collection, "W", 0, 0, 640, 480);
  MWinButton* first = AddPush(w, "First", 100, 100);
  w->AddButton("Label", MWIN_BUTTON_LABEL, MWIN_TEXBUT_NONE, "", 200, 100, 60, 20);  // cannot take the focus
  MWinButton* second = AddPush(w, "Second", 300, 100);
  MWinButton* last = AddPush(w, "Last", 400, 100);
  // No focus: Tab goes to the first, Shift+Tab to the last.
  EXPECT_TRUE(Key(MWIN_KEY_TAB));
  ExpectWarpTo(first);
  EngKeyStates[MWIN_KEY_SHIFT] = 2;
  Key(MWIN_KEY_TAB);
  ExpectWarpTo(last);
  EngKeyStates[MWIN_KEY_SHIFT] = 0;

  FollowWarp();
  ASSERT_TRUE(last->IsFocused());
  Key(MWIN_KEY_TAB);
  ExpectWarpTo(first);
  FollowWarp();
  Key(MWIN_KEY_TAB);
  ExpectWarpTo(second);  // the label is passed over
  MoveTo(Centre(first).x, Centre(first).y);
  EngKeyStates[MWIN_KEY_SHIFT] = 2;
  Key(MWIN_KEY_TAB);
  ExpectWarpTo(last);
  EngKeyStates[MWIN_KEY_SHIFT] = 0;

  // Nothing can take the focus: the walk gives up after 1000 steps.
  first->Disable();
  second->Disable();
  last->Disable();
  EXPECT_FALSE(Key(MWIN_KEY_TAB));
  EXPECT_TRUE(TestLogContains("Could not get next button"));
}

TEST_F(MWinWindowTest, EscapeAndEnterQueueTheirButtons)
{
  _MWinWindowCreateInfo info = WindowInfo(100, 100, 300, 200, true);
  info.hasHideButton = 1;
  MWinWindow* w = collection->AddWindow("W", &info);
  MWinButton* ok = AddPush(w, "Ok", 10, 10);
  ok->SetDefaultButtonForParentWindow();

  // Enter with Shift held does nothing through the default button.
  EngKeyStates[MWIN_KEY_SHIFT] = 2;
  EXPECT_FALSE(Key(MWIN_KEY_ENTER));
  EXPECT_FALSE(mwin->HasQueuedMessage());
  EngKeyStates[MWIN_KEY_SHIFT] = 0;
  EXPECT_TRUE(Key(MWIN_KEY_ENTER));
  mwin->Tick();
  EXPECT_EQ(presses.size(), 1u);

  // Escape without an escape button presses the hide button (whose window callback runs).
  static int hidden = 0;
  hidden = 0;
  w->SetHideCallback([](void*) { ++hidden; }, nullptr);
  EngKeyStates[MWIN_KEY_ESCAPE] = 2;
  EXPECT_TRUE(Key(MWIN_KEY_ESCAPE));
  EXPECT_EQ(EngKeyStates[MWIN_KEY_ESCAPE], 0);
  mwin->Tick();
  EXPECT_EQ(hidden, 1);
  // Pressed by the pointer, the same: queued and delivered in the tick.
  MWinButton* hide = w->GetHideButton();
  Click(Centre(hide).x, Centre(hide).y);
  EXPECT_EQ(hidden, 1);
  mwin->Tick();
  EXPECT_EQ(hidden, 2);

  // The escape button, when there is one, takes Escape.
  MWinButton* cancel = AddPush(w, "Cancel", 100, 10);
  cancel->SetEscapeButtonForParentWindow();
  EXPECT_EQ(collection->GetEscapeWindow(), w);
  Key(MWIN_KEY_ESCAPE);
  mwin->Tick();
  EXPECT_EQ(presses.size(), 2u);
}

TEST_F(MWinWindowTest, DirectionsPreferButtonsLevelWithTheFocus)
{
  MWinWindow* w = AddWindow(collection, "W", 0, 0, 640, 480);
  MWinButton* from = AddPush(w, "From", 100, 100);
  MWinButton* level = AddPush(w, "Level", 500, 105);
  MWinButton* near = AddPush(w, "Near", 200, 150);
  MoveTo(Centre(from).x, Centre(from).y);
  Controller(MWIN_CI_RIGHT);
  ExpectWarpTo(level);

  // Without a level button, the nearest wins with the distance across the move weighted 100 times: the
  // close lower one beats one far across.
  level->Hide();
  MWinButton* across = AddPush(w, "Across", 260, 300);
  MoveTo(Centre(from).x, Centre(from).y);
  Controller(MWIN_CI_RIGHT);
  ExpectWarpTo(near);
  near->Hide();
  MoveTo(Centre(from).x, Centre(from).y);
  Controller(MWIN_CI_RIGHT);
  ExpectWarpTo(across);
  // Nothing to the left: the focus stays, the action is still taken.
  warps.clear();
  EXPECT_TRUE(Controller(MWIN_CI_LEFT));
  EXPECT_TRUE(warps.empty());
  EXPECT_FALSE(w->MoveToButtonNearCursor(from, 0, 0));
  EXPECT_TRUE(TestLogContains("Bad parameters."));
}

TEST_F(MWinWindowTest, QueuedPressesNeedAShownEnabledButtonOfTheWindow)
{
  MWinWindow* w = AddWindow(collection, "W", 0, 0, 300, 300);
  MWinWindow* other = AddWindow(collection, "Other", 320, 0, 300, 300);
  MWinButton* mine = AddPush(w, "Mine", 10, 10);
  MWinButton* theirs = AddPush(other, "Theirs", 10, 10);
  EXPECT_FALSE(w->SendButtonCallCallbackMessage(theirs, 1));
  EXPECT_TRUE(TestLogContains("Invalid button"));
  mine->Hide();
  EXPECT_FALSE(w->SendButtonCallCallbackMessage(mine, 1));
  EXPECT_TRUE(TestLogContains("Button [Mine] is not shown."));
  mine->Show();
  mine->Disable();
  EXPECT_FALSE(w->SendButtonCallCallbackMessage(mine, 1));
  mine->Enable();
  EXPECT_TRUE(w->SendButtonCallCallbackMessage(mine, 1));
  // A press queued for a button that is then removed is dropped at the tick.
  w->RemoveAllButtons();
  EXPECT_EQ(w->GetNumButtons(), 0);
  mwin->Tick();
  EXPECT_TRUE(presses.empty());
  EXPECT_FALSE(mwin->HasQueuedMessage());
}

TEST_F(MWinWindowTest, ControllerButtonsPressTheFocusedTitleBarButton)
{
  _MWinWindowCreateInfo info = WindowInfo(100, 100, 300, 200, true);
  info.hasHideButton = 1;
  MWinWindow* w = collection->AddWindow("W", &info);
  static int hidden = 0;
  hidden = 0;
  w->GetHideButton()->SetPlainCallback([](void*) { ++hidden; }, nullptr);
  MWinButton* hide = w->GetHideButton();
  MoveTo(Centre(hide).x, Centre(hide).y);
  ASSERT_TRUE(hide->IsFocused());
  Controller(MWIN_CI_DOWN);  // controller mode: A and X now go to the window
  ASSERT_TRUE(mwin->IsControllerMode());
  EXPECT_TRUE(Controller(MWIN_CI_A));
  EXPECT_EQ(hidden, 1);
  // Y is Escape: the hide button's press is queued.
  EXPECT_TRUE(Controller(MWIN_CI_Y));
  mwin->Tick();
  EXPECT_EQ(hidden, 2);
}

TEST_F(MWinWindowTest, TheWobbleWalksTheFocusableButtons)
{
  MWinWindow* w = AddWindow(collection, "W", 0, 0, 640, 480);
  MWinButton* first = AddPush(w, "First", 100, 100);
  w->AddButton("Label", MWIN_BUTTON_LABEL, MWIN_TEXBUT_NONE, "", 200, 100, 60, 20);
  MWinButton* second = AddPush(w, "Second", 300, 100);
  EngMainFrameTime = 0.1f;
  mwin->Tick();  // no current button: the first focusable one starts at 0
  EXPECT_FLOAT_EQ(first->GetWobble(), 0.0f);
  mwin->Tick();
  EXPECT_FLOAT_EQ(first->GetWobble(), 0.15f);
  for (int i = 0; i < 6; ++i)
    mwin->Tick();  // 1.5 x 0.1 a tick: at 1 the next focusable button takes over
  EXPECT_FLOAT_EQ(first->GetWobble(), 0.0f);
  EXPECT_FLOAT_EQ(second->GetWobble(), 0.0f);
  mwin->Tick();
  EXPECT_FLOAT_EQ(second->GetWobble(), 0.15f);
  // Removing the button forgets it; the walk starts again from the first.
  w->GetCurrentGroup()->RemoveButton(second);
  mwin->Tick();
  EXPECT_FLOAT_EQ(first->GetWobble(), 0.0f);
}
