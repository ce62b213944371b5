// MWinButtonTest.cpp - the button core every kind shares: the press path (pointer, keys, controller
// route against the button's own callback, sounds, a callback removing its own button), texts, fonts and
// colours, the drawing of the plain kinds, attached pictures and the frame button.
#include "MWinButtonTestSupport.h"

#include "EngLanguages.h"
#include "EngTexture.h"
#include "MWinFrameButton.h"

namespace
{
// Kept at namespace scope because the sound hook is a plain function without access to a fixture.
// It is shared by whatever test installs the hook, so each click that counts sounds clears it
// first.
std::vector<int> g_sounds;
void RecordSound(_MWinSoundEvent event, int, void*) { g_sounds.push_back(event); }

// A screen controller answering presses with a set result.
class AnsweringController : public MWinCollectionController
{
public:
  char CreateCollection(MWin*) override { return 1; }
  void RemoveVars() override {}
  void StartingCB(void*) override {}
  void TickCB() override {}
  void RenderCB(int) override {}
  char ButtonsCallback(MWinButton* button, _MWinButtonCallbackInfo* info) override
  {
    // The id is recorded before the answer goes back, so a press the controller declines (answer
    // 0) still shows up here.
    pressed.push_back(info->buttonId);
    return answer;
  }
  // Returned for each press. The test switches it from 1 to 0 to see the press sound follow it.
  char answer = 1;
  std::vector<std::string> pressed;
};

// A small language with a two-line token.
class LanguageScope
{
public:
  LanguageScope()
  {
    const std::string dir = TestMakeTempDir("ButtonTexts");
    // The # splits a token's text into sub-texts: TWO becomes "Top" and "Bottom", while ONE stays
    // a single line.
    TestWriteFile(dir + "/English.txt", "Language=English\nFlagCountryCode=GB\nTWO=Top#Bottom\nONE=Single\n");
    ok = EngLanguagesInit(dir.c_str(), "English", 0) && EngLanguagesInitFinished();
  }
  // Runs also when ok is false, because a failed ASSERT_TRUE returns from the test and still
  // destroys the scope.
  ~LanguageScope() { EngLanguagesExit(); }
  bool ok = false;
};
}  // namespace

// ================================================================================================
// Press path
// ================================================================================================
TEST_F(MWinButtonTest, APushButtonPressesOnlyWhenPressedAndReleasedOverIt)
{
  // The rectangle covers x 100 to 180 and y 100 to 120, so (120, 110) used below lies inside it
  // and (300, 300) outside.
  MWinButton* ok = Add(MWIN_BUTTON_PUSH, "Ok", 100, 100, 80, 20);
  Listen(ok);
  struct Case
  {
    const char* name;
    std::function<void()> input;
    size_t presses;
  } cases[] = {
    {"press and release inside", [&] { ClickAt(120, 110); }, 1},
    {"press inside, release outside", [&] { MoveTo(120, 110); Press(); MoveTo(300, 300); Release(); }, 0},
    {"press outside, release inside", [&] { MoveTo(300, 300); Press(); MoveTo(120, 110); Release(); }, 0},
    {"another pointer button", [&] { MoveTo(120, 110); Press(1); Release(1); }, 0},
    {"Enter over it", [&] { MoveTo(120, 110); Key(MWIN_KEY_ENTER); }, 1},
    {"Space over it", [&] { MoveTo(120, 110); Key(MWIN_KEY_SPACE); }, 1},
    {"Enter elsewhere", [&] { MoveTo(300, 300); Key(MWIN_KEY_ENTER); }, 0},
  };
  for (const Case& c : cases)
  {
    // Each case counts only its own presses.
    infos.clear();
    c.input();
    EXPECT_EQ(infos.size(), c.presses) << c.name;
    // Takes the pointer off the button, so the next case does not start with the hover the last
    // one left behind.
    MoveTo(300, 300);
  }
  ASSERT_FALSE(infos.size() > 1);

  // Disabled: nothing; pressed on down: once, at the press.
  ok->Disable();
  infos.clear();
  ClickAt(120, 110);
  EXPECT_TRUE(infos.empty());
  ok->Enable();
  // The report moves from the release to the press. The count is checked after both steps, since a
  // release that reported again would make it 2.
  ok->SetPressOnDown(1);
  MoveTo(120, 110);
  Press();
  EXPECT_EQ(infos.size(), 1u);
  Release();
  EXPECT_EQ(infos.size(), 1u);
  EXPECT_STREQ(infos.front().buttonId, "Ok");
  EXPECT_STREQ(infos.front().windowId, "W");
  EXPECT_EQ(infos.front().button, ok);
}

TEST_F(MWinButtonTest, AWindowControllerTakesThePressesAndThePressSoundFollowsItsAnswer)
{
  AnsweringController controller;
  // The window is given the address of a local object, so the controller has to come off the
  // window before this function returns; ClearController below does that.
  window->SetController(&controller);
  MWinButton* ok = Add(MWIN_BUTTON_PUSH, "Ok", 100, 100, 80, 20);
  // Offered with the check the callback is refused; without it, it is stored but the controller wins.
  EXPECT_FALSE(ok->SetCallback(Record, 0, 0, this, 1));
  EXPECT_TRUE(TestLogContains("Use controller"));
  // The plain form has no argument to skip the check, so it is refused for as long as the window
  // has a controller.
  EXPECT_FALSE(ok->SetPlainCallback([] {}));
  EXPECT_TRUE(ok->SetCallback(Record, 0, 0, this, 0));
  MWinSetSoundPlayCallback(RecordSound, nullptr);
  g_sounds.clear();
  ClickAt(120, 110);
  EXPECT_EQ(controller.pressed, std::vector<std::string>{"Ok"});
  EXPECT_TRUE(infos.empty());
  // Counts just the press event, so other sounds recorded while the pointer moves onto the button
  // do not disturb the result.
  EXPECT_EQ(std::count(g_sounds.begin(), g_sounds.end(), int(MWIN_SOUND_PRESS)), 1);

  // An unhandled press plays nothing.
  controller.answer = 0;
  g_sounds.clear();
  ClickAt(120, 110);
  EXPECT_EQ(std::count(g_sounds.begin(), g_sounds.end(), int(MWIN_SOUND_PRESS)), 0);

  // Without the controller the callback gets it, always with the sound.
  window->ClearController();
  g_sounds.clear();
  ClickAt(120, 110);
  // The controller took the first two clicks, so the single entry comes from this third click
  // alone.
  EXPECT_EQ(infos.size(), 1u);
  EXPECT_EQ(std::count(g_sounds.begin(), g_sounds.end(), int(MWIN_SOUND_PRESS)), 1);
  // The hook is set through a free function and not through the fixture, so it is taken out here
  // to stop later tests from recording into g_sounds.
  MWinSetSoundPlayCallback(nullptr, nullptr);
}

TEST_F(MWinButtonTest, ACallbackRemovingItsOwnScreenLeavesTheButtonAlone)
{
  // Every way of reporting: a push by pointer, by key, a checkbox, a choice and an edit ending.
  struct Case
  {
    int type;
    std::function<void(MWinButton*)> use;
  } cases[] = {
    {MWIN_BUTTON_PUSH, [&](MWinButton* b) { ClickAt(Centre(b).x, Centre(b).y); }},
    {MWIN_BUTTON_PUSH, [&](MWinButton* b) { Hover(b); Key(MWIN_KEY_ENTER); }},
    {MWIN_BUTTON_CHECKBOX, [&](MWinButton* b) { ClickAt(Centre(b).x, Centre(b).y); }},
    {MWIN_BUTTON_CHOICE, [&](MWinButton* b) { Hover(b); Key(MWinButton::kKeyRight); }},
    {MWIN_BUTTON_TEXTEDIT, [&](MWinButton* b) { ClickAt(Centre(b).x, Centre(b).y); Key(MWIN_KEY_ENTER); }},
    {MWIN_BUTTON_PUSH, [&](MWinButton* b) { EXPECT_FALSE(b->CallCallbacks()); }},
  };
  static const char* kEntries[] = {"a", "b", "c"};
  for (const Case& c : cases)
  {
    // The same id can be used in every round because the callback of the round before has removed
    // its screen.
    MWinCollection* screen = mwin->GetDesktop()->AddCollection("Screen");
    MWinWindow* w = AddWindow(screen, "SW", 0, 0, 640, 480);
    MWinButton* b = w->AddButton("B", c.type, MWIN_TEXBUT_DEFAULT, "", 100, 100, 100, 20);
    if (c.type == MWIN_BUTTON_CHOICE)
      b->ChoiceSetStrings(3, kEntries);
    if (c.type == MWIN_BUTTON_TEXTEDIT)
      b->TextEditSetLength(10);
    // In the Enter and arrow key cases the key itself triggers the removal. A key callback called
    // after that would be handed a pointer to a button that is gone, so running it at all counts
    // as a failure.
    b->SetKeyCallback([](int, MWinButton*) -> char {
      ADD_FAILURE() << "the key callback of a removed button ran";
      return 0;
    });
    b->SetCallback([](MWin* root, _MWinButtonCallbackInfo*, int, int) { root->GetDesktop()->RemoveCollection("Screen"); },
                   0, 0, 0);
    // From here on w and b may dangle, so the check below looks the screen up by its id and
    // touches neither. In the last case CallCallbacks itself returns false, which tells its caller
    // that the button did not survive the call.
    c.use(b);
    EXPECT_FALSE(mwin->GetCollectionFromID("Screen", 0)) << c.type;
  }
}

// ================================================================================================
// Texts, fonts, colours
// ================================================================================================
TEST_F(MWinButtonTest, TextsFontsAndTokensFollowTheirRules)
{
  MWinButton* b = Add(MWIN_BUTTON_PUSH, "B", 10, 10, 100, 20, "Hi");
  // No font is a setting of its own: number -2, and the text "Hi" is not drawn. An unknown font
  // name gives -1 instead, and with -1 the text is still drawn, as the two lines at the end of
  // this test show.
  EXPECT_TRUE(b->SetFont(MWIN_FONT_NONE));
  EXPECT_EQ(b->GetFontNum(), -2);
  recorder.Reset();
  mwin->RenderMain();
  EXPECT_TRUE(recorder.texts.empty());
  EXPECT_FALSE(b->SetFont("NoSuchFont"));
  EXPECT_EQ(b->GetFontNum(), -1);
  EXPECT_TRUE(TestLogContains("User font <NoSuchFont> not found"));

  const std::string long600(600, 'x');
  b->SetText(long600.c_str());
  // SetText logs the length but keeps all 600 characters, whereas SetTextf below cuts its
  // formatted result to 510.
  EXPECT_EQ(std::string(b->GetTextP()), long600);
  EXPECT_TRUE(TestLogContains("String too long"));
  b->SetTextf("%s", long600.c_str());
  EXPECT_EQ(strlen(b->GetTextP()), 510u);
  // Asking for a second text that was never set yields null and a log line, so callers have to
  // check HasText2() first.
  EXPECT_EQ(b->GetTextP(1), nullptr);
  EXPECT_TRUE(TestLogContains("No text present. Ensure call HasText2() first."));

  LanguageScope languages;
  ASSERT_TRUE(languages.ok);
  EXPECT_TRUE(b->SetTextLanguageToken("TWO"));
  EXPECT_EQ(b->GetNumSubTexts(), 2);
  EXPECT_FALSE(b->SetTextLanguageToken(std::string(64, 'T').c_str()));
  // The refused 64-character token also drops the "TWO" set just before; a failed call does not
  // leave the old token in force.
  EXPECT_FALSE(b->IsTextFromToken());
  EXPECT_FALSE(b->SetTextLanguageToken("MISSING"));

  // A token with two sub-texts draws two lines, the first above the centre.
  b->SetTextLanguageToken("TWO");
  recorder.Reset();
  mwin->RenderMain();
  ASSERT_EQ(recorder.texts.size(), 2u);
  EXPECT_EQ(recorder.texts[0].text, "Top");
  EXPECT_EQ(recorder.texts[1].text, "Bottom");
  // Both text areas are the button's rectangle shifted, one up and one down, so with the button's
  // top at 10 the first starts below 10 and the second beyond it.
  EXPECT_LT(recorder.texts[0].area.y, b->GetScreenDimensionP()->y);
  EXPECT_GT(recorder.texts[1].area.y, b->GetScreenDimensionP()->y);
}

TEST_F(MWinButtonTest, TheMultiplierTintsTheTextUntilTheTextColourIsSetAgain)
{
  MWinButton* b = Add(MWIN_BUTTON_PUSH, "B", 10, 10, 100, 20, "Hi");
  b->SetTextColour(1, 1, 1, 1);
  b->SetColourMultiplier(0.5f, 0.25f, 1, 1);
  _ColourRGBA c;
  // PrepareFont writes the button's effective colour into the font, where GetColour can read it.
  // With white text the result equals the multiplier: 1 * 0.5 red and 1 * 0.25 green.
  b->PrepareFont(&font);
  font.GetColour(&c);
  EXPECT_FLOAT_EQ(c.red, 0.5f);
  EXPECT_FLOAT_EQ(c.green, 0.25f);
  b->SetTextColour(-1, 0.75f, -1, -1);  // negative components stay
  EXPECT_EQ(b->GetColourMultiplierMode(), 2);
  b->PrepareFont(&font);
  font.GetColour(&c);
  // The multiplier no longer applies to the text: red is back at 1, and green is the plain 0.75,
  // not 0.75 * 0.25 = 0.1875.
  EXPECT_FLOAT_EQ(c.red, 1.0f);
  EXPECT_FLOAT_EQ(c.green, 0.75f);

  // A disabled button's text takes the disabled alpha.
  _MWinSettings settings;
  // The settings are read as a whole, changed in one field and written back, so the other values
  // stay as they were.
  mwin->GetSettings(&settings);
  settings.general.disabledTextAlpha = 0.3f;
  mwin->SetSettings(&settings);
  b->Disable();
  b->PrepareFont(&font);
  font.GetColour(&c);
  EXPECT_FLOAT_EQ(c.alpha, 0.3f);
}

TEST_F(MWinButtonTest, HidingAFocusedButtonTakesItsFocusFirst)
{
  MWinButton* b = Add(MWIN_BUTTON_PUSH, "B", 10, 10, 100, 20);
  Listen(b);
  Hover(b);
  ASSERT_TRUE(b->IsFocused());
  b->Hide();
  EXPECT_FALSE(b->IsFocused());
  EXPECT_FALSE(b->IsVisible());
  b->Show();
  EXPECT_TRUE(b->IsVisible());
  // Shown again under the pointer that has not moved (a new screen's Start where the last screen's
  // Start was pressed): the first click presses it.
  infos.clear();
  // Press and Release are called directly because ClickAt would move the pointer first, and this
  // case depends on it staying still.
  Press();
  Release();
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos.front().button, b);
}

// ================================================================================================
// Drawing
// ================================================================================================
TEST_F(MWinButtonTest, DrawingFollowsCropAlphaAndState)
{
  const int push = mwin->GetTextures()->GetStandardTexButNum(MWIN_STD_TEX_PUSH_BUTTON);
  MWinButton* b = Add(MWIN_BUTTON_PUSH, "B", 10, 10, 100, 20, "Hi");
  int extra = 0;
  b->SetExtraRenderCallback([](MWinButton*, const _Dimension*, int, int, void* n) { ++*static_cast<int*>(n); }, 0,
                            &extra);
  recorder.Reset();
  mwin->RenderMain();
  // Cropped: the parts of the background, then the text.
  ASSERT_GE(recorder.events.size(), 4u);
  EXPECT_EQ(recorder.events.front(), "crop");
  EXPECT_EQ(recorder.events[1], "quad " + std::to_string(push));
  EXPECT_EQ(recorder.events[recorder.events.size() - 2], "text Hi");
  EXPECT_EQ(recorder.events.back(), "uncrop");
  EXPECT_EQ(extra, 1);

  // A multiplier alpha of 0 draws nothing at all.
  b->SetAlpha(0);
  recorder.Reset();
  mwin->RenderMain();
  EXPECT_TRUE(recorder.events.empty());
  // The extra render callback is skipped as well at alpha 0, so the count stays at 1 from the
  // first drawing.
  EXPECT_EQ(extra, 1);
  b->SetAlpha(1);

  // A label without texture button is not cut at its rectangle.
  MWinButton* label = window->AddButton("L", MWIN_BUTTON_LABEL, MWIN_TEXBUT_NONE, "Label", 10, 50, 20, 20);
  // With the push button hidden, the recorder holds the label's events alone: a text, with no crop
  // around it and no background quad.
  b->Hide();
  recorder.Reset();
  mwin->RenderMain();
  EXPECT_EQ(recorder.events, std::vector<std::string>{"text Label"});

  // Two texts of its own: two lines, the first above the centre; a disabled one draws state 3.
  b->Show();
  label->Hide();
  b->SetTexts("One", "Two");
  b->Disable();
  recorder.Reset();
  mwin->RenderMain();
  ASSERT_EQ(recorder.texts.size(), 2u);
  EXPECT_LT(recorder.texts[0].area.y, recorder.texts[1].area.y);
  EXPECT_EQ(recorder.quads.front().state, MWIN_TEXSTATE_DISABLED);
}

TEST_F(MWinButtonTest, ACustomTextureOfState0StandsForEveryState)
{
  EngTexture texture;  // never created: the recorder sees it all the same
  MWinButton* b = Add(MWIN_BUTTON_PUSH, "B", 10, 10, 100, 20);
  Listen(b);
  ASSERT_TRUE(b->SetCustomTexture(-1, &texture, 0, 0, 0, 0.5f, 0.5f, 1, 0, 0, 1));
  // A custom texture takes the place of the texture button, so the index becomes -1. The quads
  // drawn from it carry the same -1.
  EXPECT_EQ(b->GetTexButIndex(), -1);
  Hover(b);
  // The release is left out on purpose, so that the button is drawn while still held down. The
  // quad then reports the pressed state but uses the coordinates and the red colour given above.
  Press();
  recorder.Reset();
  mwin->RenderMain();
  ASSERT_FALSE(recorder.quads.empty());
  EXPECT_EQ(recorder.quads.front().texBut, -1);
  EXPECT_EQ(recorder.quads.front().state, MWIN_TEXSTATE_PRESSED);
  EXPECT_FLOAT_EQ(recorder.quads.front().uv.u1, 0.5f);
  EXPECT_FLOAT_EQ(recorder.quads.front().colour.red, 1.0f);
  EXPECT_FLOAT_EQ(recorder.quads.front().colour.green, 0.0f);
}

TEST_F(MWinButtonTest, AnAttachedTextureIsDrawnInsideItsMargins)
{
  EngTexture texture;
  EngPicture* noPicture = nullptr;
  MWinButton* b = Add(MWIN_BUTTON_PUSH, "B", 100, 100, 200, 100);
  EXPECT_FALSE(b->PictureAttachPictureToButton(noPicture, 0));
  EXPECT_TRUE(TestLogContains("No picture"));
  // An unloaded texture can be attached with only a warning, but setting its coordinates below is
  // refused.
  ASSERT_TRUE(b->PictureAttachTextureToButton(&texture, 1));
  EXPECT_TRUE(TestLogContains("Warning: texture is not loaded"));
  EXPECT_EQ(b->PictureGetKind(), 5);
  EXPECT_FALSE(b->PictureSetTextureCoordinates(0, 0, 0.5f, 0.5f));
  EXPECT_TRUE(TestLogContains("Texture Not Ok"));
  // The percentages turn into units at the present size: 10% of 200 and 20% of 100 both make 20.
  // After widening to 400 the picture starts at 100 + 20 = 120 and is 400 - 40 = 360 wide; margins
  // recomputed from the new width would give 140 and 320.
  b->PictureSetMarginsPercent(10, 20, 10, 20);
  // Margins are units fixed when set: resizing keeps them.
  b->SetDimension(100.0f, 100.0f, 400.0f, 100.0f);
  recorder.Reset();
  mwin->RenderMain();
  const RecordingDevice::QuadCall* picture = nullptr;
  // The attached picture's quad has texBut -1, which sets it apart from the background quads of
  // the default texture button.
  for (const auto& q : recorder.quads)
    if (q.texBut == -1)
      picture = &q;
  ASSERT_TRUE(picture);
  EXPECT_FLOAT_EQ(picture->rect.x, 120.0f);
  EXPECT_FLOAT_EQ(picture->rect.y, 120.0f);
  EXPECT_FLOAT_EQ(picture->rect.width, 360.0f);
  EXPECT_FLOAT_EQ(picture->rect.height, 60.0f);
  b->PictureDetach();
  recorder.Reset();
  mwin->RenderMain();
  for (const auto& q : recorder.quads)
    EXPECT_NE(q.texBut, -1);
}

// ================================================================================================
// Frame button
// ================================================================================================
TEST_F(MWinButtonTest, AFrameButtonDrawsAHeadingOrAPlainBackAndNeverTakesAClick)
{
  MWinTextures* t = mwin->GetTextures();
  ASSERT_TRUE(t->AddStandardTextureButton(MWIN_STD_TEX_BUTTON_BACK, "Back", "Atlas", 0, 0, 1, 1, "", 0, 0, 0, 0, "",
                                          0, 0, 0, 0, "", 0, 0, 0, 0));
  ASSERT_TRUE(t->AddStandardTextureButton(MWIN_STD_TEX_BACK_HEADING, "Heading", "Atlas", 0, 0, 1, 1, "", 0, 0, 0, 0,
                                          "", 0, 0, 0, 0, "", 0, 0, 0, 0));
  ASSERT_TRUE(t->AddStandardTextureButton(MWIN_STD_TEX_BACK_MAIN, "Main", "Atlas", 0, 0, 1, 1, "", 0, 0, 0, 0, "", 0,
                                          0, 0, 0, "", 0, 0, 0, 0));
  MWinFrameButton* frame = window->AddFrameButton("F", MWIN_TEXBUT_DEFAULT, "", 100, 100, 200, 150);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->GetType(), MWIN_BUTTON_FRAME);
  recorder.Reset();
  mwin->RenderMain();
  // Without any text the frame is one Back quad. Once texts are set, a Heading quad and a Main
  // quad replace it.
  ASSERT_EQ(recorder.quads.size(), 1u);
  EXPECT_EQ(recorder.quads[0].texBut, t->GetTexButNum("Back"));

  frame->SetTexts("Title", "A longer body text");
  recorder.Reset();
  mwin->RenderMain();
  ASSERT_EQ(recorder.quads.size(), 2u);
  EXPECT_EQ(recorder.quads[0].texBut, t->GetTexButNum("Heading"));
  EXPECT_FLOAT_EQ(recorder.quads[0].rect.height, 30.0f);
  EXPECT_EQ(recorder.quads[1].texBut, t->GetTexButNum("Main"));
  ASSERT_EQ(recorder.texts.size(), 2u);
  EXPECT_EQ(recorder.texts[0].text, "Title");
  EXPECT_EQ(recorder.texts[1].text, "A longer body text");
  // The body text starts 1.2 heading heights below the frame's top: 100 + 36 = 136.
  EXPECT_FLOAT_EQ(recorder.texts[1].area.y, 100.0f + 1.2f * 30.0f);

  // The click stays with the window.
  Listen(frame);
  Hover(frame);
  // The frame reports the button press as not handled even with the pointer over it, and the
  // callback set by Listen is not called.
  EXPECT_FALSE(frame->HandleMouseButton(0, 1, 0));
  ClickAt(150, 150);
  EXPECT_TRUE(infos.empty());

  // A main window 600 wide and 800 high keeps the heading's height: the interface keeps its proportions.
  EngMainComputeScreenMetrics(600, 800);
  EXPECT_FLOAT_EQ(frame->GetHeadingHeight(), 30.0f);
  // The metrics are set through a free function rather than on this root, so the 640 by 480 size
  // is put back for whatever runs next.
  EngMainComputeScreenMetrics(640, 480);
}
