// MWinPopupsTest.cpp - the popups: the kinds and their buttons and results, keys, settings for the next
// popup, the screen restored after one closes, timed and auto-closing popups, text entry and the list,
// the engine's browser question, and the generated texts the toolkit shows.
#include "MWinButtonTestSupport.h"

#include "EngGoOnline.h"
#include "EngLanguages.h"
#include "EngMiscSystem.h"

#include <unistd.h>

namespace
{
// Counts the frames a blocking popup renders, and the popup's alpha in each.
struct CountingProgram : EngProgram
{
  MWin* mwin = nullptr;
  std::vector<float> alphas;
  void RenderCB() override
  {
    MWinWindow* w = mwin ? mwin->GetPopupWindow() : nullptr;
    MWinButton* label = w ? w->GetButtonFromID("MSG", 0) : nullptr;
    alphas.push_back(label ? label->GetColourMultiplier().alpha : -1.0f);
  }
};

class MWinPopupsTest : public MWinButtonTest
{
protected:
  void SetUp() override
  {
    MWinButtonTest::SetUp();
    auto counting = std::make_unique<CountingProgram>();
    counting->mwin = mwin.get();
    frames = counting.get();
    program = std::move(counting);
    // A screen under the popups with two windows, the second current.
    under = AddWindow(collection, "Under", 300, 300, 100, 100);
    ASSERT_EQ(collection->GetCurrentWindow(), under);
  }
  static void Done(MWin*, char result, void* self) { static_cast<MWinPopupsTest*>(self)->results.push_back(result); }
  MWinButton* PopupButton(const char* id)
  {
    MWinWindow* w = mwin->GetPopupWindow();
    return w ? w->GetButtonFromID(id, 0) : nullptr;
  }
  std::vector<std::string> PopupButtons()
  {
    std::vector<std::string> ids;
    MWinWindow* w = mwin->GetPopupWindow();
    for (int i = 0; w && i < w->GetNumButtons(); ++i)
      if (strcmp(w->GetNthButton(i)->GetID(), "MSG") != 0)
        ids.push_back(w->GetNthButton(i)->GetID());
    return ids;
  }
  void ClickButton(const char* id)
  {
    MWinButton* b = PopupButton(id);
    ASSERT_TRUE(b) << id;
    const _Vector2d c = Centre(b);
    MoveTo(c.x, c.y);
    MoveTo(c.x, c.y);
    Press();
    Release();
  }

  // Every layout's text margin (the skin's inset of a text inside its widget).
  void SetTextMargin(float margin)
  {
    _MWinSettings settings;
    mwin->GetSettings(&settings);
    for (_MWinLayoutSettings& layout : settings.layouts)
      layout.textInset = margin;
    mwin->SetSettings(&settings);
    mwin->ScaleLayouts();
  }

  CountingProgram* frames = nullptr;
  MWinWindow* under = nullptr;
  std::vector<int> results;
};
}  // namespace

TEST_F(MWinPopupsTest, EachKindShowsItsButtonsAndReportsTheOnePressed)
{
  struct Case
  {
    const char* name;
    std::function<char()> open;
    std::vector<std::string> buttons;
    std::vector<std::string> texts;
    const char* press;
    int result;
  } cases[] = {
    {"message", [&] { return mwin->PopupMessageWithCB("Title", "Hello", Done, this); }, {"OK"}, {"OK"}, "OK", 1},
    {"ok cancel", [&] { return mwin->PopupOkCancel(nullptr, "Sure?", Done, this); }, {"OK", "CANCEL"},
     {"OK", "Cancel"}, "CANCEL", 0},
    {"yes no: No is the cancel button", [&] { return mwin->PopupYesNo("Q", "Sure?", Done, this); },
     {"OK", "CANCEL"}, {"Yes", "No"}, "CANCEL", 0},
    {"yes no cancel: No", [&] { return mwin->PopupYesNoCancel("Q", "Save?", Done, this); },
     {"OK", "NO", "CANCEL"}, {"Yes", "No", "Cancel"}, "NO", 2},
    {"yes no cancel: Cancel", [&] { return mwin->PopupYesNoCancel("Q", "Save?", Done, this); },
     {"OK", "NO", "CANCEL"}, {"Yes", "No", "Cancel"}, "CANCEL", 0},
    {"yes no cancel: Yes", [&] { return mwin->PopupYesNoCancel(nullptr, nullptr, Done, this); },
     {"OK", "NO", "CANCEL"}, {"Yes", "No", "Cancel"}, "OK", 1},
  };
  for (const Case& c : cases)
  {
    results.clear();
    ASSERT_TRUE(c.open()) << c.name;
    EXPECT_TRUE(mwin->IsPopupOn());
    EXPECT_EQ(PopupButtons(), c.buttons) << c.name;
    for (size_t i = 0; i < c.buttons.size(); ++i)
      EXPECT_STREQ(PopupButton(c.buttons[i].c_str())->GetShownText(0), c.texts[i].c_str()) << c.name;
    // The buttons sit side by side inside the window, their row centred.
    const _Dimension* w = mwin->GetPopupWindow()->GetDimensionP();
    const _Dimension* first = PopupButton(c.buttons.front().c_str())->GetScreenDimensionP();
    const _Dimension* last = PopupButton(c.buttons.back().c_str())->GetScreenDimensionP();
    EXPECT_NEAR(first->x - w->x, w->x + w->width - (last->x + last->width), 0.01) << c.name;
    EXPECT_LE(last->y + last->height, w->y + w->height) << c.name;
    ClickButton(c.press);
    EXPECT_FALSE(mwin->IsPopupOn()) << c.name;
    EXPECT_EQ(results, std::vector<int>{c.result}) << c.name;
  }
  // Without buttons it stays until closed; closing calls no done callback.
  results.clear();
  ASSERT_TRUE(mwin->PopupMessageNoButtons("Wait", "Working"));
  EXPECT_TRUE(PopupButtons().empty());
  EXPECT_TRUE(mwin->PopupCloseIfOn());
  EXPECT_FALSE(mwin->PopupCloseIfOn());
}

TEST_F(MWinPopupsTest, EscapeAndEnterPressThroughTheQueue)
{
  struct Case
  {
    std::function<char()> open;
    int key;
    int result;
  } cases[] = {
    {[&] { return mwin->PopupMessageWithCB(nullptr, "OK only", Done, this); }, MWIN_KEY_ESCAPE, 1},
    {[&] { return mwin->PopupMessageWithCB(nullptr, "OK only", Done, this); }, MWIN_KEY_ENTER, 1},
    {[&] { return mwin->PopupOkCancel(nullptr, "Sure?", Done, this); }, MWIN_KEY_ESCAPE, 0},
    {[&] { return mwin->PopupOkCancel(nullptr, "Sure?", Done, this); }, MWIN_KEY_ENTER, 1},
    {[&] { return mwin->PopupYesNoCancel(nullptr, "Save?", Done, this); }, MWIN_KEY_ESCAPE, 0},
  };
  for (const Case& c : cases)
  {
    results.clear();
    ASSERT_TRUE(c.open());
    EXPECT_TRUE(Key(c.key));
    EXPECT_TRUE(results.empty());  // delivered in the next tick
    mwin->Tick();
    EXPECT_EQ(results, std::vector<int>{c.result}) << c.key;
    EXPECT_FALSE(mwin->IsPopupOn());
  }
  // Yes/No has neither: the keys do nothing.
  ASSERT_TRUE(mwin->PopupYesNo(nullptr, "Sure?", Done, this));
  Key(MWIN_KEY_ESCAPE);
  mwin->Tick();
  EXPECT_TRUE(mwin->IsPopupOn());
  mwin->PopupCloseIfOn();
}

TEST_F(MWinPopupsTest, OnlyOnePopupAndTheScreenComesBackAsItWas)
{
  mwin->PopupCloseIfOn();
  ASSERT_TRUE(mwin->PopupMessage("First", "One"));
  EXPECT_FALSE(collection->IsActive());
  EXPECT_FALSE(under->IsActive());
  EXPECT_TRUE(mwin->GetDesktop()->IsDimOn());
  EXPECT_FALSE(mwin->PopupMessage("Second", "Two"));
  EXPECT_TRUE(TestLogContains("Popup already on"));
  EXPECT_STREQ(mwin->GetPopupWindow()->GetButtonFromID("MSG", 0)->GetShownText(0), "One");
  // Pointer moves do not wake the screen under it.
  MoveTo(350, 350);
  EXPECT_FALSE(collection->IsActive());
  ClickButton("OK");
  EXPECT_TRUE(collection->IsActive());
  EXPECT_EQ(collection->GetCurrentWindow(), under);
  EXPECT_FALSE(window->IsActive());
  EXPECT_FALSE(mwin->GetDesktop()->IsDimOn());
  EXPECT_EQ(mwin->GetGeneralSettings().collectionUnderPointer, 1);

  mwin->Shutdown();
  EXPECT_FALSE(mwin->PopupMessage(nullptr, "Off"));
  EXPECT_TRUE(TestLogContains("MWin is not on"));
}

TEST_F(MWinPopupsTest, SettingsForTheNextPopupAndStyles)
{
  mwin->PopupSetButtonTexts("Go", nullptr);
  mwin->PopupSetStyle("", "", "", "", "", 0.1f, 0.2f, 0.3f, 0.4f, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  ASSERT_TRUE(mwin->PopupOkCancel(nullptr, "A", Done, this));
  EXPECT_STREQ(PopupButton("OK")->GetShownText(0), "Go");
  EXPECT_STREQ(PopupButton("CANCEL")->GetShownText(0), "Cancel");
  // Colours come red, blue, green, alpha.
  const _ColourRGBA& c = PopupButton("OK")->GetTextColour();
  EXPECT_FLOAT_EQ(c.red, 0.1f);
  EXPECT_FLOAT_EQ(c.green, 0.3f);
  EXPECT_FLOAT_EQ(c.blue, 0.2f);
  EXPECT_FLOAT_EQ(c.alpha, 0.4f);
  mwin->PopupCloseIfOn();
  ASSERT_TRUE(mwin->PopupOkCancel(nullptr, "B", Done, this));
  EXPECT_STREQ(PopupButton("OK")->GetShownText(0), "OK");
  mwin->PopupCloseIfOn();

  // Errors: the error colour for that one popup, the title "Error" without a language.
  ASSERT_TRUE(mwin->PopupError("Broken"));
  const _ColourRGBA& e = mwin->GetPopupWindow()->GetButtonFromID("MSG", 0)->GetTextColour();
  EXPECT_FLOAT_EQ(e.red, 1.0f);
  EXPECT_FLOAT_EQ(e.green, 0.25f);
  mwin->PopupCloseIfOn();
  ASSERT_TRUE(mwin->PopupMessage(nullptr, "Fine"));
  EXPECT_FLOAT_EQ(mwin->GetPopupWindow()->GetButtonFromID("MSG", 0)->GetTextColour().red, 0.1f);
  mwin->PopupCloseIfOn();

  // Languages give the buttons their texts.
  const std::string dir = TestMakeTempDir("PopupTexts");
  TestWriteFile(dir + "/English.txt", "Language=English\nPopup_Yes=Ja\nPopup_No=Nein\n");
  ASSERT_TRUE(EngLanguagesInit(dir.c_str(), "English", 0) && EngLanguagesInitFinished());
  ASSERT_TRUE(mwin->PopupYesNo(nullptr, "Q", Done, this));
  EXPECT_STREQ(PopupButton("OK")->GetShownText(0), "Ja");
  EXPECT_STREQ(PopupButton("CANCEL")->GetShownText(0), "Nein");
  mwin->PopupCloseIfOn();
  EngLanguagesExit();

  // Large buttons are 1.5 times as wide; a long message is wrapped inside the largest box.
  mwin->PopupSetLargeButtons();
  std::string words;
  for (int i = 0; i < 60; ++i)
    words += "word ";
  ASSERT_TRUE(mwin->PopupMessage(nullptr, words.c_str()));
  EXPECT_GE(PopupButton("OK")->GetDimensionP()->width, 0.9f * 90.0f);
  EXPECT_LE(mwin->GetPopupWindow()->GetDimensionP()->width, 640.0f);
  mwin->PopupCloseIfOn();
}

TEST_F(MWinPopupsTest, TimedPopupsRenderTheirOwnFramesAndCloseThemselves)
{
  TestFakeClock clock;
  At(clock, 10.0);
  // 0.1 s asks for fading but is too short for it: two frames, no fade.
  ASSERT_TRUE(mwin->PopupMessageForTime(nullptr, "Saved", 0.1, 1));
  EXPECT_EQ(frames->alphas, (std::vector<float>{1.0f, 1.0f}));
  EXPECT_GE(EngMainUpdateTime(), 10.1);
  EXPECT_FALSE(mwin->IsPopupOn());

  // A second with fade: in over 0.1 s, shown, out again.
  frames->alphas.clear();
  const double start = EngMainUpdateTime();
  ASSERT_TRUE(mwin->PopupMessageForTime(nullptr, "Saved", 1.0, 1));
  EXPECT_NEAR(EngMainUpdateTime() - start, 1.0, 0.05);
  ASSERT_GE(frames->alphas.size(), 4u);
  EXPECT_LT(frames->alphas.front(), 0.5f);
  EXPECT_LT(frames->alphas.back(), 0.5f);
  EXPECT_GT(*std::max_element(frames->alphas.begin(), frames->alphas.end()), 0.5f);
  EXPECT_FALSE(mwin->IsPopupOn());

  // A flash: two frames.
  frames->alphas.clear();
  ASSERT_TRUE(mwin->PopupFlashMessage(nullptr, "Hi"));
  EXPECT_EQ(frames->alphas.size(), 2u);
  EXPECT_FALSE(mwin->IsPopupOn());

  // Auto-close: the tick after the time closes it, without the done callback.
  At(clock, 20.0);
  ASSERT_TRUE(mwin->PopupMessageWithCB(nullptr, "Soon gone", Done, this));
  mwin->PopupSetAutoClose(0.5);
  At(clock, 20.4);
  mwin->Tick();
  EXPECT_TRUE(mwin->IsPopupOn());
  At(clock, 20.6);
  mwin->Tick();
  EXPECT_FALSE(mwin->IsPopupOn());
  EXPECT_TRUE(results.empty());
}

TEST_F(MWinPopupsTest, TextEntryEditsTheBufferAndEnterPressesOk)
{
  char buffer[11] = "Bob";
  EXPECT_FALSE(mwin->PopupGetText(nullptr, nullptr, nullptr, 10, Done, this));
  EXPECT_TRUE(TestLogContains("No text var."));
  EXPECT_FALSE(mwin->PopupGetText(nullptr, nullptr, buffer, 0, Done, this));
  EXPECT_TRUE(TestLogContains("No max len."));

  ASSERT_TRUE(mwin->PopupGetText("Name", "Your name", buffer, 10, Done, this));
  MWinButton* edit = PopupButton("TEXTEDIT");
  ASSERT_TRUE(edit);
  EXPECT_TRUE(edit->TextEditIsEditing());
  EXPECT_EQ(PopupButtons(), (std::vector<std::string>{"OK", "CANCEL", "TEXTEDIT"}));
  Type("by and more");
  Key(MWIN_KEY_ENTER);
  EXPECT_STREQ(buffer, "Bobby and ");  // at most 10 characters
  mwin->Tick();
  EXPECT_EQ(results, std::vector<int>{1});
  EXPECT_FALSE(mwin->IsPopupOn());

  // Escape ends the edit first, then cancels.
  results.clear();
  ASSERT_TRUE(mwin->PopupGetText(nullptr, "Again", buffer, 10, Done, this));
  Key(MWIN_KEY_ESCAPE);
  mwin->Tick();
  EXPECT_TRUE(mwin->IsPopupOn());
  Key(MWIN_KEY_ESCAPE);
  mwin->Tick();
  EXPECT_EQ(results, std::vector<int>{0});

  // A password entry shows stars.
  mwin->PopupGetTextSetOptions(MWIN_TEXTEDIT_ANY, 1, 0);
  ASSERT_TRUE(mwin->PopupGetText(nullptr, "Password", buffer, 10, Done, this));
  recorder.Reset();
  mwin->RenderPopups();
  bool stars = false;
  for (const auto& t : recorder.texts)
    stars = stars || t.text == std::string(strlen(buffer), '*');
  EXPECT_TRUE(stars);
  mwin->PopupCloseIfOn();
}

TEST_F(MWinPopupsTest, AListPopupKeepsTheSelectionAndActivationPressesOk)
{
  static const char* kNames[] = {"Ann", "Ben", "Cid", "Dan", "Eve"};
  int chosen = 2;
  int* selection = &chosen;
  static std::vector<int> moved;
  moved.clear();
  EXPECT_FALSE(mwin->PopupPanel(nullptr, nullptr, 5, 5, 200, 100, nullptr, 1, nullptr, nullptr, Done, this));
  EXPECT_TRUE(TestLogContains("No panel sel val"));
  ASSERT_TRUE(mwin->PopupPanel(
    "Pick", nullptr, 5, 5, 200, 100, [](int e, MWinButton*, void*) -> const char* { return kNames[e]; }, 1,
    &selection, [](MWin*, int entry, void*) { moved.push_back(entry); }, Done, this));
  MWinButton* panel = PopupButton("PANEL");
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->PanelGetPos(), 2);
  // The fourth row: selected, reported to the panel callback, written to the selection.
  const _Dimension* d = panel->GetScreenDimensionP();
  MoveTo(d->x + 50, d->y + 70);
  MoveTo(d->x + 50, d->y + 70);
  Press();
  Release();
  EXPECT_EQ(chosen, 3);
  EXPECT_EQ(moved, std::vector<int>{3});
  EXPECT_TRUE(results.empty());
  DoubleClick();
  EXPECT_FALSE(mwin->IsPopupOn());
  EXPECT_EQ(results, std::vector<int>{1});
  EXPECT_EQ(chosen, 3);
}

TEST_F(MWinPopupsTest, TheBrowserQuestionIsAnOkCancelPopup)
{
  VariousGoOnline(mwin.get(), "Visit?", "https://www.zorvik.example", 1, 1, 0, 0);
  ASSERT_TRUE(mwin->IsPopupOn());
  EXPECT_STREQ(PopupButton("MSG")->GetShownText(0), "Visit?");
  ClickButton("CANCEL");
  EXPECT_FALSE(mwin->IsPopupOn());
  mwin->Shutdown();
  // Off, the toolkit lends nothing: the page would open without asking (not tried here).
}

TEST(MWinLanguageTexts, TheGeneratedTextsHoldEveryTokenTheToolkitShows)
{
  // The game reads its texts relative to its own folder, which is the build folder here.
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof(saved)), nullptr);
  const std::string data = TestDataDir();
  ASSERT_EQ(chdir(data.substr(0, data.find_last_of('/')).c_str()), 0);
  ASSERT_TRUE(EngLanguagesInit("Data/Texts", "English", 0) && EngLanguagesInitAddCommonTextsPath() &&
              EngLanguagesInitFinished());
  for (const char* token : {"Common_Error", "Common_ButtonOk", "Common_ButtonDone", "GetFile_Title", "Popup_OK",
                            "Popup_Yes", "Popup_Cancel", "Popup_No", "Misc_ShiftKey", "Boards_Delete"})
    EXPECT_TRUE(EngLangTokenExists(token)) << token;
  EXPECT_STREQ(MWinPopupErrorTitle(), "Error");
  EXPECT_STREQ(EngLanguagesGetString("GetFile_Title"), "Choose File");
  EngLanguagesExit();
  ASSERT_EQ(chdir(saved), 0);
}

// A popup whose done callback opens the next popup (a question, then its answer) leaves a clean log:
// the old buttons go after the new ones with the same ids exist, which is no internal error.
TEST_F(MWinPopupsTest, APopupOpenedFromADoneCallbackLogsNoError)
{
  static int answered = 0;
  answered = 0;
  ASSERT_TRUE(mwin->PopupYesNo(
    "Delete", "Sure?",
    [](MWin* root, char, void*) {
      ++answered;
      root->PopupMessageWithCB("Result", "Deletion Failed", nullptr, nullptr);
    },
    this));
  TestClearLog();
  ClickButton("OK");
  mwin->Tick();
  ASSERT_TRUE(mwin->IsPopupOn());
  EXPECT_EQ(answered, 1);
  EXPECT_FALSE(TestLogContains("Internal"));
  EXPECT_FALSE(TestLogContains("[b:"));
  mwin->PopupCloseIfOn();
}

// The message's label is measured with the text margins it draws inside: every line the popup measured
// stays whole (a line that fitted is not broken or cut at its ends), whatever the skin's margin.
TEST_F(MWinPopupsTest, TheMessageLabelHoldsItsMeasuredLinesInsideItsMargins)
{
  std::string words;
  for (int i = 0; i < 40; ++i)
    words += "word ";
  const struct
  {
    const char* name;
    std::string message;
    int lines;  // as measured (0: more than one, as many as the measure gives)
  } cases[] = {
    {"one short line", "Connection not setup.", 1},
    {"one line as wide as a title", "You may have registered already, sign in instead", 1},
    {"two given lines", "You may have registered already.\nDo you wish to sign-in instead?", 2},
    {"wrapped text", words, 0},
  };
  for (float margin : {0.0f, 6.0f, 14.0f})
  {
    SetTextMargin(margin);
    for (const auto& c : cases)
    {
      SCOPED_TRACE(std::string(c.name) + ", margin " + std::to_string(margin));
      ASSERT_TRUE(mwin->PopupMessage(nullptr, c.message.c_str()));
      MWinButton* label = PopupButton("MSG");
      ASSERT_NE(label, nullptr);
      // The label's own line layout, inside its margins.
      int lines = 0;
      ASSERT_TRUE(label->GetMultilineTextSize(&lines, nullptr));
      // The widest line, at the label's own text scale, fits between the margins.
      float sx = 1, sy = 1;
      label->GetTextScale(&sx, &sy);
      font.SetScale(sx * mwin->GetScreenLayout()->fontScaleX, sy * mwin->GetScreenLayout()->fontScaleY);
      const float inside = label->GetDimensionP()->width - 2.0f * mwin->GetScreenLayout()->textInset;
      float widest = 0;
      for (size_t start = 0; start <= c.message.size();)
      {
        const size_t end = std::min(c.message.find('\n', start), c.message.size());
        if (c.lines > 0)
          widest = std::max(widest, font.GetStringWidth(c.message.substr(start, end - start).c_str()));
        start = end + 1;
      }
      if (c.lines > 0)
      {
        EXPECT_EQ(lines, c.lines);
        EXPECT_GE(inside + 0.01f, widest);
      }
      else
        EXPECT_GT(lines, 1);
      EXPECT_LE(mwin->GetPopupWindow()->GetDimensionP()->width, 640.0f);
      mwin->PopupCloseIfOn();
    }
  }
}

// A wrapped message is laid out by its label at the label's own width: every line the label draws, blanks
// and all, stays inside the label's margins, and all its lines fit the label's height (texts with many
// blanks, where a line's blanks are most of its width, and long words). The label shows every word: its
// lines are the message broken at blanks.
TEST_F(MWinPopupsTest, AWrappedMessageIsDrawnInsideItsLabel)
{
  std::string shortWords, longWords, mixed;
  for (int i = 0; i < 60; ++i)
    shortWords += "a ";
  for (int i = 0; i < 12; ++i)
    longWords += "Unreadable profile files ";
  for (int i = 0; i < 30; ++i)
    mixed += i % 3 ? "to  " : "connection ";
  for (float margin : {0.0f, 6.0f})
  {
    SetTextMargin(margin);
    for (const std::string& message : {shortWords, longWords, mixed})
    {
      SCOPED_TRACE(message.substr(0, 24) + ", margin " + std::to_string(margin));
      ASSERT_TRUE(mwin->PopupMessage("Title", message.c_str()));
      MWinButton* label = PopupButton("MSG");
      ASSERT_NE(label, nullptr);
      float sx = 1, sy = 1;
      label->GetTextScale(&sx, &sy);
      font.SetScale(sx * mwin->GetScreenLayout()->fontScaleX, sy * mwin->GetScreenLayout()->fontScaleY);
      const float inside = label->GetDimensionP()->width - 2.0f * mwin->GetScreenLayout()->textInset;
      struct Drawn
      {
        EngFont* font;
        bool left;
        float widest;
        int lines;
      } drawn = {&font, label->GetTextAlign() == MWIN_ALIGN_LEFT, 0.0f, 0};
      const std::string shown = label->GetTextP();
      std::string joined = shown;
      std::replace(joined.begin(), joined.end(), '\n', ' ');
      EXPECT_EQ(joined, message);
      float height = 0;
      font.LayoutMultilineText(0, inside, 100000.0f, shown.c_str(), 1, 0, nullptr, &height, nullptr, nullptr,
                               [](void* data, std::string_view line, float) {
                                 auto* d = static_cast<Drawn*>(data);
                                 if (d->left && !line.empty() && line.front() == ' ')
                                   line.remove_prefix(1);
                                 d->widest = std::max(d->widest, d->font->GetStringWidth(std::string(line).c_str()));
                                 ++d->lines;
                               },
                               &drawn);
      EXPECT_GT(drawn.lines, 1);
      EXPECT_LE(drawn.widest, inside + 0.01f);
      EXPECT_LE(height, label->GetDimensionP()->height + 0.01f);
      EXPECT_LE(mwin->GetPopupWindow()->GetDimensionP()->width, 640.0f);
      mwin->PopupCloseIfOn();
    }
  }
}
