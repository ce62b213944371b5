// MWinCheckboxTest.cpp - checkboxes and choices: input, bound variables, reports, checks of the
// entries handed in, arrows and segments.
#include "MWinButtonTestSupport.h"

namespace
{
const char* kThree[] = {"Low", "Mid", "High"};

// Counts the fill callback's calls and the entries it was asked for.
std::vector<int> g_asked;
const char* Fill(int entry, MWinButton*, void*)
{
  g_asked.push_back(entry);
  return kThree[entry];
}
}  // namespace

TEST_F(MWinButtonTest, ACheckboxTogglesByPointerKeysAndDoubleClickAndKeepsItsVariable)
{
  MWinButton* box = Add(MWIN_BUTTON_CHECKBOX, "Box", 100, 100, 120, 20, "Sound");
  Listen(box);
  char sound = 1;
  box->CheckboxRegisterCharVariable(&sound, 0);
  EXPECT_EQ(box->CheckboxIsChecked(), 1);
  EXPECT_TRUE(infos.empty());

  struct Case
  {
    const char* name;
    std::function<void()> input;
    char expected;
  } cases[] = {
    {"press", [&] { Hover(box); Press(); }, 0},
    {"release does nothing", [&] { Release(); }, 0},
    {"Enter", [&] { Key(MWIN_KEY_ENTER); }, 1},
    {"Space", [&] { Key(MWIN_KEY_SPACE); }, 0},
    {"double click toggles once more", [&] { DoubleClick(); }, 1},
    {"controller X", [&] {
       const _MWinControllerInputData x = {MWIN_CI_X, 1, 0};
       box->ProcessControllerInput(&x);
     }, 0},
  };
  for (const Case& c : cases)
  {
    const size_t before = infos.size();
    c.input();
    EXPECT_EQ(box->CheckboxIsChecked(), c.expected) << c.name;
    EXPECT_EQ(sound, c.expected) << c.name;
    if (infos.size() > before)
    {
      EXPECT_EQ(infos.back().checkboxState, c.expected) << c.name;
    }
  }
  EXPECT_EQ(infos.size(), 5u);

  // A state other than 0 or 1 is refused and changes nothing.
  box->CheckboxSet(2, 1);
  EXPECT_TRUE(TestLogContains("Invalid check parameter: 2"));
  EXPECT_EQ(box->CheckboxIsChecked(), 0);
  EXPECT_EQ(sound, 0);
}

TEST_F(MWinButtonTest, AChoiceStepsByKeysAndReportsOnlyRealChanges)
{
  MWinButton* choice = Add(MWIN_BUTTON_CHOICE, "Level", 100, 100, 180, 20);
  EXPECT_FALSE(choice->IsActive());  // no entries yet
  choice->ChoiceSetStrings(3, kThree);
  EXPECT_TRUE(choice->IsActive());
  Listen(choice);
  char level = 0;
  choice->ChoiceRegisterCharVariable(&level, 0);
  Hover(choice);
  struct Case
  {
    int key;
    char handled;
    int selected;
    size_t reports;
  } cases[] = {
    {MWinButton::kKeyLeft, 1, 0, 0},             // at the first: handled, nothing moves
    {MWinButton::kKeyRight, 1, 1, 1},
    {MWinButton::kKeyDown, 1, 2, 2},
    {MWinButton::kKeyRight, 1, 2, 2},            // at the last: handled, no report
    {MWIN_KEY_ENTER, 1, 0, 3},    // Enter wraps to the first
    {MWIN_KEY_ENTER, 1, 1, 4},
    {MWinButton::kKeyUp, 1, 0, 5},
    {'X', 0, 0, 5},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(Key(c.key), c.handled) << c.key;
    EXPECT_EQ(choice->ChoiceGetSel(), c.selected) << c.key;
    EXPECT_EQ(level, c.selected) << c.key;
    EXPECT_EQ(infos.size(), c.reports) << c.key;
  }
  EXPECT_EQ(infos.back().choiceEntry, 0);

  // The variable follows without a report too; an entry out of range is refused.
  choice->ChoiceSetSelNoCallback(2);
  EXPECT_EQ(level, 2);
  choice->ChoiceSetSel(3, 1);
  EXPECT_TRUE(TestLogContains("invalid sel : 3 (m_id: Level, entries = 3)"));
  EXPECT_EQ(choice->ChoiceGetSel(), 2);
  choice->ChoiceSetSel(-2, 1);
  EXPECT_EQ(choice->ChoiceGetSel(), 2);
  choice->ChoiceSetStrings(0, kThree);
  EXPECT_TRUE(TestLogContains("invalid num 0 (ID: Level)"));
  choice->ChoiceSetStrings(3, nullptr);
  EXPECT_TRUE(TestLogContains("Null strings (ID: Level)"));
  EXPECT_EQ(choice->ChoiceGetNumEntries(), 3);
}

TEST_F(MWinButtonTest, NoSelectionInArrowModeShowsNothingAndAsksNoEntry)
{
  MWinButton* choice = Add(MWIN_BUTTON_CHOICE, "C", 100, 100, 180, 20);
  choice->ChoiceSetStringsCallback(3, Fill, nullptr);
  choice->ChoiceSetArrowMode(1);
  EXPECT_STREQ(choice->GetShownText(0), "Low");
  EXPECT_FALSE(choice->HasLeftArrow());
  EXPECT_TRUE(choice->HasRightArrow());
  g_asked.clear();
  choice->ChoiceSetSel(-1, 0);
  EXPECT_EQ(choice->ChoiceGetSel(), -1);
  EXPECT_STREQ(choice->GetShownText(0), "");
  EXPECT_TRUE(g_asked.empty());
  choice->ChoiceSetSel(2, 0);
  EXPECT_TRUE(choice->HasLeftArrow());
  EXPECT_FALSE(choice->HasRightArrow());
  EXPECT_STREQ(choice->GetShownText(0), "High");
}

TEST_F(MWinButtonTest, ChoiceArrowsAndSegmentsTakeThePointer)
{
  MWinSetSoundPlayCallback(nullptr, nullptr);
  MWinButton* choice = Add(MWIN_BUTTON_CHOICE, "C", 100, 100, 180, 20);
  choice->ChoiceSetStrings(3, kThree);
  Listen(choice);
  // Segments: three of 60 units.
  ClickAt(100 + 150, 110);
  EXPECT_EQ(choice->ChoiceGetSel(), 2);
  ClickAt(100 + 150, 110);  // the same segment: no second report
  EXPECT_EQ(infos.size(), 1u);
  ClickAt(101, 110);
  EXPECT_EQ(choice->ChoiceGetSel(), 0);

  // Arrow mode: the zones at the ends (margin 3 + arrow 12 units, the arrow's height centred).
  choice->ChoiceSetArrowMode(1);
  ClickAt(100 + 180 - 5, 110);
  EXPECT_EQ(choice->ChoiceGetSel(), 1);
  ClickAt(100 + 5, 110);
  EXPECT_EQ(choice->ChoiceGetSel(), 0);
  ClickAt(100 + 5, 110);  // no left arrow at the first entry
  EXPECT_EQ(choice->ChoiceGetSel(), 0);
  ClickAt(100 + 90, 110);  // the middle
  EXPECT_EQ(choice->ChoiceGetSel(), 0);

  // Disabled: no arrows, the pointer is ignored.
  choice->Disable();
  EXPECT_FALSE(choice->HasRightArrow());
  ClickAt(100 + 180 - 5, 110);
  EXPECT_EQ(choice->ChoiceGetSel(), 0);
  recorder.Reset();
  mwin->RenderMain();
  for (const auto& q : recorder.quads)
    EXPECT_EQ(q.state, MWIN_TEXSTATE_DISABLED);
}

TEST_F(MWinButtonTest, TheRightStickStepsAChoiceOnceEvery0_4Seconds)
{
  TestFakeClock clock;
  MWinButton* choice = Add(MWIN_BUTTON_CHOICE, "C", 100, 100, 180, 20);
  static const char* kTen[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  choice->ChoiceSetStrings(10, kTen);
  Hover(choice);
  const _Vector2d right = {1.0f, 0.0f}, weak = {0.3f, 0.0f}, none = {0.05f, 0.0f};
  // A time well after any step of another test (the interval is shared by every button).
  for (int tick = 0; tick <= 100; ++tick)
  {
    At(clock, 1000.0 + tick * 0.01);
    EXPECT_TRUE(choice->HandleControllerRightStickInput(&right));
  }
  // 1 s: steps at 0, 0.4 and 0.8 s.
  EXPECT_EQ(choice->ChoiceGetSel(), 3);
  At(clock, 1002.0);
  EXPECT_TRUE(choice->HandleControllerRightStickInput(&weak));  // counts, but takes no step
  EXPECT_FALSE(choice->HandleControllerRightStickInput(&none));
  EXPECT_EQ(choice->ChoiceGetSel(), 3);
}
