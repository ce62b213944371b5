// MWinTest.cpp - the toolkit root: input routing, the queued button message, controller mode and its
// anchor, sticks, the focus highlight, layouts and settings, background, sounds; the font table.
#include "MWinTestSupport.h"

#include "EngControllers.h"

#include <cmath>

namespace
{
// A push button that counts its ticks (to see which ticks reach the collections).
class TickCounter : public MWinButton
{
public:
  using MWinButton::MWinButton;
  char Tick() override
  {
    ++ticks;
    return MWinButton::Tick();
  }
  int ticks = 0;
};

class MWinRootTest : public MWinStartedTest
{
protected:
  void SetUp() override
  {
    MWinStartedTest::SetUp();
    window = AddWindow(collection, "W", 0, 0, 640, 480);
    ok = AddPush(window, "Ok", 100, 100);
    counter = new TickCounter(mwin.get(), "Counter", window->GetCurrentGroup(), MWIN_BUTTON_PUSH,
                              MWIN_TEXBUT_DEFAULT, "", 300, 300, 60, 20);
    window->GetCurrentGroup()->CompleteAddButton(counter);
    counter->SetPlainCallback([](void* log) { static_cast<std::vector<std::string>*>(log)->push_back("counter"); },
                              &presses);
    TestClearLog();
  }
  MWinWindow* window = nullptr;
  MWinButton* ok = nullptr;
  TickCounter* counter = nullptr;
};
}  // namespace

TEST_F(MWinRootTest, TheQueuedMessageIsRefusedDeliveredAndDropped)
{
  EXPECT_FALSE(mwin->AddMessageToQueue("", "W", "Ok", 0));
  EXPECT_TRUE(TestLogContains("ID(s) invalid"));

  // Enter queues the default button's press; a second Enter before the tick is refused.
  ok->SetDefaultButtonForParentWindow();
  EngKeyStates[MWIN_KEY_ENTER] = 2;
  EXPECT_TRUE(Key(MWIN_KEY_ENTER));
  EXPECT_EQ(EngKeyStates[MWIN_KEY_ENTER], 0);
  EXPECT_TRUE(mwin->HasQueuedMessage());
  Key(MWIN_KEY_ENTER);
  EXPECT_TRUE(TestLogContains("Queue not empty"));
  EXPECT_TRUE(presses.empty());

  // Delivered in the next tick, which ticks nothing else; the tick after it ticks the collections.
  EXPECT_TRUE(mwin->Tick());
  EXPECT_EQ(presses, std::vector<std::string>{"plain"});
  EXPECT_EQ(counter->ticks, 0);
  EXPECT_FALSE(mwin->HasQueuedMessage());
  mwin->Tick();
  EXPECT_EQ(counter->ticks, 1);
  EXPECT_EQ(presses.size(), 1u);

  // A button removed before the tick is never called; the message is dropped.
  ASSERT_TRUE(mwin->AddMessageToQueue("C", "W", "Ok", 0));
  ASSERT_TRUE(window->GetCurrentGroup()->RemoveButton(ok));
  TestClearLog();
  mwin->Tick();
  EXPECT_TRUE(TestLogContains("mwinp->GetButtonFromIDs() failed [C, W, Ok]"));
  EXPECT_FALSE(mwin->HasQueuedMessage());
  EXPECT_EQ(presses.size(), 1u);
}

TEST_F(MWinRootTest, ProcessInputTakesOnlyTheProgramsKindsWhileOnAndAllowed)
{
  EXPECT_FALSE(mwin->ProcessInput(0, 1, 1));
  EXPECT_FALSE(mwin->ProcessInput(8, 1, 1));
  mwin->AllowInput(0);
  EXPECT_FALSE(MoveTo(110, 110));
  mwin->AllowInput(0);
  EXPECT_TRUE(TestLogContains("Already disallowed."));
  mwin->AllowInput(1);
  // The pointer in window pixels becomes 640 x 480 units (here the screen is 1280 x 960).
  EngMainComputeScreenMetrics(1280, 960);
  mwin->ProcessInput(ENG_INPUT_POINTER_MOVE, 220, 220);
  EXPECT_FLOAT_EQ(mwin->GetPointerX(), 110);
  EXPECT_TRUE(ok->IsFocused());
  mwin->AllowKeyInput(0);
  ok->SetDefaultButtonForParentWindow();
  EXPECT_FALSE(Key(MWIN_KEY_ENTER));
  mwin->Shutdown();
  EXPECT_FALSE(mwin->ProcessInput(ENG_INPUT_POINTER_MOVE, 10, 10));
}

TEST_F(MWinRootTest, ControllerModeKeepsItsAnchorUntilThePointerMovesAway)
{
  Controller(MWIN_CI_RIGHT);
  EXPECT_TRUE(mwin->IsControllerMode());
  EXPECT_TRUE(mwin->IsControllerInUse());
  EXPECT_FLOAT_EQ(mwin->GetControllerAnchor().x, -1.0f);
  MoveTo(100, 100);  // the first position seen is the anchor
  MoveTo(110, 110);  // 14.1 pixels away: kept
  EXPECT_TRUE(mwin->IsControllerMode());
  MoveTo(120, 116);  // 25.6 pixels from the anchor: the mouse took over
  EXPECT_FALSE(mwin->IsControllerMode());
  EXPECT_FALSE(mwin->IsControllerInUse());

  // Pointer moves made by the program never end it.
  Controller(MWIN_CI_DOWN);
  MoveTo(100, 100);
  mwin->MovePointerTo(400, 300);
  FollowWarp();
  EXPECT_TRUE(mwin->IsControllerMode());
  EXPECT_FLOAT_EQ(mwin->GetControllerAnchor().x, 400.0f);
}

TEST_F(MWinRootTest, AAndXArePointerButtonsOnlyOutsideControllerMode)
{
  MoveTo(110, 110);
  Controller(MWIN_CI_A, 1);
  EXPECT_TRUE(ok->IsPressed());
  Controller(MWIN_CI_A, 0);
  EXPECT_EQ(presses.size(), 1u);

  // In controller mode A goes to the focused button, which presses at once.
  Controller(MWIN_CI_UP);
  mwin->MovePointerTo(130, 110);
  FollowWarp();
  ASSERT_TRUE(ok->IsFocused());
  Controller(MWIN_CI_A, 1);
  EXPECT_EQ(presses.size(), 2u);
  EXPECT_FALSE(ok->IsPressed());
}

TEST_F(MWinRootTest, ControllerActionsArriveThroughTheEngineHooks)
{
  EngControllersAction right = {ENG_ACTION_DPAD_RIGHT, ENG_ACTION_PRESSED, 0};
  EngControllers_PassActionToMWin(&right, mwin.get());
  EXPECT_TRUE(mwin->IsControllerMode());
  mwin->Shutdown();
  EngControllers_PassActionToMWin(&right, mwin.get());
  EXPECT_TRUE(TestLogContains("MWin is not on."));
}

TEST_F(MWinRootTest, TheLeftStickMovesThePointerByWholePixels)
{
  Controller(MWIN_CI_LEFT);
  MoveTo(200, 200);
  warps.clear();
  const _Vector2d small = {0.2f, 0.1f}, big = {0.5f, 0};
  mwin->ProcessControllerSticks(&small, nullptr, 4.0f);  // 0.8 pixels: ignored
  EXPECT_TRUE(warps.empty());
  EXPECT_TRUE(mwin->IsControllerMode());
  mwin->ProcessControllerSticks(&big, nullptr, 4.0f);
  ASSERT_EQ(warps.size(), 1u);
  EXPECT_FLOAT_EQ(warps[0].x, 202.0f);
  EXPECT_FLOAT_EQ(warps[0].y, 200.0f);
  EXPECT_FALSE(mwin->IsControllerMode());
  EXPECT_TRUE(mwin->IsControllerInUse());
}

TEST_F(MWinRootTest, TheHighlightFollowsTheFocusedButtonOneTickAtATime)
{
  Controller(MWIN_CI_UP);
  mwin->MovePointerTo(130, 110);
  FollowWarp();
  mwin->Tick();
  EXPECT_TRUE(mwin->IsHighlightActive());
  EXPECT_EQ(mwin->GetHighlightButton(), ok);
  recorder.Reset();
  mwin->RenderControllerHighlight();
  ASSERT_EQ(recorder.quads.size(), 1u);
  EXPECT_EQ(recorder.quads[0].texBut, mwin->GetTextures()->GetStandardTexButNum(MWIN_STD_TEX_OUTLINE));
  EXPECT_NEAR(recorder.quads[0].colour.alpha, 0.9f, 0.1f);
  EXPECT_FLOAT_EQ(recorder.quads[0].rect.x, 100.0f);

  // No button asked in the last tick: the highlight goes.
  MoveTo(500, 450);
  mwin->Tick();
  mwin->RenderControllerHighlight();
  EXPECT_FALSE(mwin->IsHighlightActive());
}

TEST_F(MWinRootTest, FocusForControllersGoesToTheWindowsFocusButtonFirst)
{
  mwin->MoveMouseToFocusButton();
  EXPECT_TRUE(warps.empty());  // not in controller mode
  Controller(MWIN_CI_LEFT);
  warps.clear();
  counter->SetFocusButtonForParentWindow();
  mwin->MoveMouseToFocusButton();
  ASSERT_EQ(warps.size(), 1u);
  EXPECT_FLOAT_EQ(warps[0].x, 330.0f);
  EXPECT_FLOAT_EQ(warps[0].y, 310.0f);
  window->SetFocusButton(nullptr);
  ok->SetDefaultButtonForParentWindow();
  mwin->MoveMouseToFocusButton();
  EXPECT_FLOAT_EQ(warps.back().x, 130.0f);
}

TEST_F(MWinRootTest, LayoutsKeepTheirSizesOnWideScreensAndSettingsCopyWhole)
{
  // The interface keeps its 4:3 proportions on a wide window, so no layout is narrowed.
  EngMainComputeScreenMetrics(1280, 720);
  mwin->ScaleLayouts();
  const _MWinLayoutSettings* l = mwin->GetScreenLayout();
  EXPECT_FLOAT_EQ(l->titleHeight, 30.0f);
  EXPECT_FLOAT_EQ(l->titleTextValue, 7.0f);
  EXPECT_FLOAT_EQ(l->defaultButtonWidth, 60.0f);
  EXPECT_FLOAT_EQ(l->arrowWidth, 12.0f);
  EXPECT_EQ(l->colourBorderColumns, 2);
  EXPECT_EQ(mwin->GetScreenLayout(MWIN_LAYOUT_IPHONE_PORTRAIT)->stdButtonWidth, 140.0f);

  // The skin's edits: the block out, changed by name, back in.
  _MWinSettings settings;
  mwin->GetSettings(&settings);
  EXPECT_EQ(settings.general.collectionUnderPointer, 1);
  EXPECT_FLOAT_EQ(settings.general.disabledTextAlpha, 1.0f);
  EXPECT_EQ(settings.general.flag255, 255);
  settings.general.disabledTextAlpha = 0.3f;
  settings.layouts[MWIN_LAYOUT_NORMAL].choiceTextMargin = 7.0f;
  mwin->SetSettings(&settings);
  mwin->ScaleLayouts();
  EXPECT_FLOAT_EQ(mwin->GetGeneralSettings().disabledTextAlpha, 0.3f);
  EXPECT_FLOAT_EQ(mwin->GetScreenLayout()->choiceTextMargin, 7.0f);
  EngMainComputeScreenMetrics(640, 480);
}

TEST_F(MWinRootTest, AMissingBackgroundImageFallsBackToClearing)
{
  _MWinSettings settings;
  mwin->GetSettings(&settings);
  settings.general.backgroundMode = 3;
  strcpy(settings.general.backgroundFile, "missing.png");
  mwin->SetSettings(&settings);
  EXPECT_FALSE(mwin->CreateBgClearImage());
  EXPECT_TRUE(TestLogContains("Could not load background image <missing.png>"));
  EXPECT_EQ(mwin->GetGeneralSettings().backgroundMode, 1);
  recorder.Reset();
  EXPECT_TRUE(mwin->RenderMain());
  ASSERT_FALSE(recorder.events.empty());
  EXPECT_EQ(recorder.events.front(), "clear 1");
}

TEST_F(MWinRootTest, StartupAndShutdownReportRepeatsAndEmptyEverything)
{
  mwin->Startup();
  EXPECT_TRUE(TestLogContains("MWin already on"));
  ASSERT_TRUE(mwin->AddMessageToQueue("C", "W", "Ok", 0));
  MoveTo(10, 10);
  mwin->Shutdown();
  EXPECT_FALSE(mwin->IsOn());
  EXPECT_FALSE(mwin->HasQueuedMessage());
  EXPECT_TRUE(mwin->GetDesktop()->GetCollections().empty());
  EXPECT_FLOAT_EQ(mwin->GetPointerX(), -1.0f);
  mwin->Shutdown();
  EXPECT_TRUE(TestLogContains("MWin not on"));
  EXPECT_FALSE(mwin->Tick());
}

TEST_F(MWinRootTest, SoundsPlayForPressesAndCountHovers)
{
  static std::vector<std::pair<int, int>> played;
  played.clear();
  MWinSetSoundPlayCallback([](_MWinSoundEvent e, int argument, void*) { played.push_back({int(e), argument}); },
                           nullptr);
  MWinSetSoundPlayCallback([](_MWinSoundEvent, int, void*) {}, nullptr);
  EXPECT_TRUE(TestLogContains("Sound callback was already set."));
  MWinSetSoundPlayCallback(nullptr, nullptr);
  MWinSetSoundPlayCallback([](_MWinSoundEvent e, int argument, void*) { played.push_back({int(e), argument}); },
                           nullptr);
  // Hovering the two buttons in turn: the focus sound counts 0..4 and round again.
  for (int i = 0; i < 6; ++i)
    MoveTo(i % 2 ? 310.0f : 110.0f, i % 2 ? 310.0f : 110.0f);
  ASSERT_EQ(played.size(), 6u);
  const int first = played[0].second;
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(played[size_t(i)], std::make_pair(int(MWIN_SOUND_FOCUS), (first + i) % 5));
  played.clear();
  Click(110, 110);
  EXPECT_EQ(played.back(), std::make_pair(int(MWIN_SOUND_PRESS), 0));
}

TEST_F(MWinRootTest, PointerAreasIncludeTheirTopLeftEdgesOnly)
{
  MoveTo(100, 100);
  const _Dimension area = {100, 100, 60, 20};
  EXPECT_TRUE(mwin->IsPointerInArea(&area, nullptr));
  MoveTo(160, 110);
  EXPECT_FALSE(mwin->IsPointerInArea(&area, nullptr));
  const float offset[2] = {10, 0};
  EXPECT_TRUE(mwin->IsPointerInArea(&area, offset));
}

TEST(MWinFontsTable, IdsNumbersAndRegistration)
{
  TestClearLog();
  MWin* fake = reinterpret_cast<MWin*>(0x10);  // the table only checks that it has a root
  MWinFonts fonts(fake);
  EngFont main, other;
  EXPECT_EQ(fonts.GetFontNumFromID(MWIN_FONT_DEFAULT), -1);
  EXPECT_EQ(fonts.GetFont(-1), nullptr);  // no default until the standard entry is filled
  EXPECT_EQ(fonts.GetFontNumFromID(MWIN_FONT_NONE), -2);
  EXPECT_EQ(fonts.GetFontNumFromID(""), -2);
  EXPECT_EQ(fonts.AddUserFontPointer("Main", &main), 0);
  EXPECT_EQ(fonts.AddUserFontPointer("Main", &other), -2);
  EXPECT_TRUE(TestLogContains("Font <Main> already created"));
  EXPECT_EQ(fonts.GetFont(0), &main);
  EXPECT_EQ(fonts.GetFontNumFromID("Unknown"), -2);
  EXPECT_TRUE(TestLogContains("Font <Unknown> does not exist"));
  EXPECT_EQ(fonts.AddUserFontPointer("", &other), -2);
  EXPECT_TRUE(TestLogContains("No id specified"));
  EXPECT_EQ(fonts.AddFontPointer("Small", nullptr), -2);
  EXPECT_TRUE(TestLogContains("No font passed in"));
  EXPECT_EQ(fonts.AddFontPointer(nullptr, &other), 1);
  EXPECT_EQ(fonts.GetFont(-1), &other);
  EXPECT_EQ(fonts.GetFont(5), nullptr);
  EXPECT_TRUE(fonts.CreateFonts());
  fonts.DestroyFonts();
  EXPECT_FALSE(fonts.AreFontsLoaded());
  EXPECT_EQ(fonts.GetFont(0), &main);  // external fonts stay
}
