// On-screen keyboard: typing rules per input kind, Shift and capitals, Delete, the password mask, and
// the popup with its keys.
#include "MWinKeyboard.h"
#include "MWinKeyboardLayout.h"
#include "MWinTestSupport.h"

namespace
{
constexpr int S = MWIN_KEYBOARD_SHIFT, D = MWIN_KEYBOARD_DELETE;

std::string Type(int kind, char capitals, const std::vector<int>& keys, int maxLength = 20)
{
  char buffer[32] = "";
  MWinKeyboard keyboard(buffer, maxLength, kind, 0, capitals);
  for (int k : keys)
    keyboard.Press(k);
  return buffer;
}
}  // namespace

TEST(MWinKeyboard, TypingRulesPerKind)
{
  const struct
  {
    int kind;
    char capitals;
    std::vector<int> keys;
    const char* expected;
  } cases[] = {
    // Numbers: one leading minus, one point.
    {1, 0, {'-', '1', '.', '5', '.', '-'}, "-1.5"},
    {1, 0, {'1', '-', 'A'}, "1"},
    // Addresses: groups of at most three digits, no leading or doubled point.
    {2, 0, {'.', '1', '9', '2', '1', '.', '.', '1', '6', '8', '.', '0', '.', '1'}, "192.168.0.1"},
    // Text with capitals: upper after the start, a full stop or a blank.
    {0, 1, {'H', 'I', ' ', 'T', 'O', '.', 'A'}, "Hi To.A"},
    {0, 0, {'A', S, 'B', 'C'}, "aBc"},  // Shift is one-shot
    {3, 0, {'A', S, 'B', 'C'}, "aBC"},  // without spaces Shift stays on
    // Delete: nothing on an empty text; a deleted last character brings the capital back.
    {0, 1, {D, 'A', D, 'B'}, "B"},
    {0, 1, {'A', 'B', D, 'C'}, "Ac"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Type(c.kind, c.capitals, c.keys), c.expected) << c.kind << " " << c.expected;
  EXPECT_EQ(Type(0, 0, {'A', 'B', 'C', 'D'}, 3), "abc");  // the maximum length holds
}

TEST(MWinKeyboard, PasswordShowsStarsAndShiftFollowsCapitals)
{
  char buffer[8] = "";
  MWinKeyboard keyboard(buffer, 7, 0, 1, 1);
  EXPECT_TRUE(keyboard.IsShiftOn());
  keyboard.Press('A');
  EXPECT_FALSE(keyboard.IsShiftOn());
  keyboard.Press('B');
  keyboard.Press('C');
  EXPECT_STREQ(buffer, "Abc");
  EXPECT_EQ(keyboard.Shown(), "***");
  EXPECT_FALSE(keyboard.Press(MWIN_KEYBOARD_DELETE) && keyboard.IsShiftOn());
  int count = 0;
  EXPECT_EQ(MWinKeyboard::Rows(9, &count), nullptr);
}

class MWinKeyboardPopupTest : public MWinStartedTest
{
protected:
  static void Done(char result, void* self) { static_cast<MWinKeyboardPopupTest*>(self)->result = result; }
  MWinButton* Key(const char* id)
  {
    MWinCollection* popup = mwin->GetPopupCollection();
    MWinWindow* w = popup ? popup->GetWindowFromID("MainWin", 0) : nullptr;
    return w ? w->GetButtonFromID(id, 0) : nullptr;
  }
  int result = -1;
};

TEST_F(MWinKeyboardPopupTest, KeysTypeIntoTheBufferAndDoneCloses)
{
  char buffer[16] = "";
  MWinPopupGetTextSetOptions(0, 0, 1);
  ASSERT_TRUE(MWinPopupGetText_Mobile(mwin.get(), "Name", nullptr, buffer, 15, Done, this));
  ASSERT_NE(Key("KEY_Q"), nullptr);
  ASSERT_NE(Key("KEY_ "), nullptr);
  EXPECT_EQ(Key("KEY_ ")->GetDimensionP()->width,
            4 * Key("KEY_Q")->GetDimensionP()->width + 3 * 6);  // four keys and their gaps
  EXPECT_STREQ(Key("KEY_A")->GetTextP(), "A");                 // capitals: Shift starts on
  EXPECT_FALSE(Key("Message")->IsVisible());
  EXPECT_FALSE(Key("KeysBack")->IsVisible());
  for (const char* id : {"KEY_B", "KEY_O", "KEY_B"})
    Key(id)->CallCallbacks(nullptr);
  EXPECT_STREQ(buffer, "Bob");
  EXPECT_STREQ(Key("Text")->GetTextP(), "Bob");
  EXPECT_STREQ(Key("KEY_A")->GetTextP(), "a");
  Key("Del")->CallCallbacks(nullptr);
  EXPECT_STREQ(buffer, "Bo");
  Key("Done")->CallCallbacks(nullptr);
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(mwin->IsPopupOn());
  EXPECT_EQ(MWinKeyboardGetCurrent(), nullptr);
}

// The keys take the key area's looks (texture button, font, text colour) and the popup opens with a
// clean log.
TEST_F(MWinKeyboardPopupTest, KeysTakeTheKeyAreasLooks)
{
  // The layout's key area uses the skin's "Back1".
  ASSERT_TRUE(mwin->GetTextures()->AddTextureButton("Back1", "Atlas", 0.5f, 0.5f, 1, 1, "", 0, 0, 0, 0, "", 0, 0, 0,
                                                    0, "", 0, 0, 0, 0));
  char buffer[16] = "";
  TestClearLog();
  ASSERT_TRUE(MWinPopupGetText_Mobile(mwin.get(), "Name", nullptr, buffer, 15, Done, this));
  MWinButton* area = Key("KeysBack");
  ASSERT_NE(area, nullptr);
  ASSERT_GE(area->GetTexButIndex(), 0);
  for (const char* id : {"KEY_Q", "KEY_1", "KEY_ "})
  {
    MWinButton* key = Key(id);
    ASSERT_NE(key, nullptr) << id;
    EXPECT_EQ(key->GetTexButIndex(), area->GetTexButIndex()) << id;
    EXPECT_STREQ(key->GetFontID(), area->GetFontID()) << id;
    EXPECT_FLOAT_EQ(key->GetTextColour().red, area->GetTextColour().red) << id;
    EXPECT_FLOAT_EQ(key->GetTextColour().blue, area->GetTextColour().blue) << id;
  }
  EXPECT_FALSE(TestLogContains("No id"));
  mwin->PopupCloseIfOn();
}

TEST_F(MWinKeyboardPopupTest, NumberKeyboardHasNoShiftAndLayoutIsBuilt)
{
  char buffer[8] = "";
  MWinPopupGetTextSetOptions(1, 0, 0);
  ASSERT_TRUE(MWinPopupGetText_Mobile(mwin.get(), nullptr, nullptr, buffer, 7, Done, this));
  EXPECT_FALSE(Key("Shift")->IsVisible());
  EXPECT_NE(Key("KEY_-"), nullptr);
  EXPECT_EQ(Key("KEY_Q"), nullptr);
  EXPECT_FLOAT_EQ(Key("Text")->GetDimensionP()->y, 10);  // no labels: the text field takes the title's place
  mwin->PopupCloseIfOn();

  KeyInputCollectionController layout;
  EXPECT_FALSE(layout.CreateCollection(nullptr));
  EXPECT_TRUE(TestLogContains("No mwinp"));
  ASSERT_TRUE(layout.CreateCollection(mwin.get()));
  ASSERT_NE(layout.window, nullptr);
  EXPECT_STREQ(layout.Del->GetTextP(), "Delete");
  EXPECT_FLOAT_EQ(layout.KeysBack->GetDimensionP()->y, 137.5f);
}

TEST_F(MWinKeyboardPopupTest, TheTextPopupUsesTheKeyboardWhileAControllerIsInUse)
{
  static int reported = -1;
  static MWin* root = nullptr;
  char buffer[16] = "";
  Controller(MWIN_CI_DOWN);
  ASSERT_TRUE(mwin->IsControllerInUse());
  ASSERT_TRUE(mwin->PopupGetText("Name", nullptr, buffer, 15, [](MWin* m, char r, void*) { root = m, reported = r; },
                                 nullptr));
  ASSERT_NE(Key("KEY_B"), nullptr);  // the keyboard, not a text edit
  Key("KEY_B")->CallCallbacks(nullptr);
  Key("Done")->CallCallbacks(nullptr);
  EXPECT_STREQ(buffer, "b");
  EXPECT_EQ(reported, 1);
  EXPECT_EQ(root, mwin.get());
  EXPECT_FALSE(mwin->IsPopupOn());
}

// Text typed on the keyboard reaches the field and its variable on a window with an escape, default
// or focus button too: the pointer moving there as the popup closes must not end the edit first.
TEST_F(MWinKeyboardPopupTest, TypedTextReachesTheFieldWhateverButtonsItsWindowHas)
{
  for (int kind = 0; kind < 3; ++kind)
  {
    SCOPED_TRACE(kind);
    MWinWindow* window = AddWindow(collection, ("W" + std::to_string(kind)).c_str(), 0, 0, 640, 480);
    MWinButton* back = AddPush(window, "Back", 10, 400);
    MWinButton* edit = window->AddButton("Edit", MWIN_BUTTON_TEXTEDIT, MWIN_TEXBUT_DEFAULT, "old", 100, 100, 200, 20);
    char name[16] = "old";
    edit->TextEditSetLength(15);
    edit->TextEditRegisterCharVariable(name, sizeof(name));
    if (kind == 0)
      window->SetEscapeButton(back);
    else if (kind == 1)
      window->SetDefaultButton(back);
    else
      window->SetFocusButton(back);
    Controller(MWIN_CI_DOWN);
    ASSERT_TRUE(mwin->IsControllerInUse());
    edit->TextEditHandleMousePress();
    ASSERT_NE(Key("KEY_B"), nullptr);
    for (int n = 0; n < 3; ++n)
      Key("Del")->CallCallbacks(nullptr);
    for (const char* id : {"KEY_N", "KEY_E", "KEY_W"})
      Key(id)->CallCallbacks(nullptr);
    Key("Done")->CallCallbacks(nullptr);
    EXPECT_FALSE(mwin->IsPopupOn());
    EXPECT_STREQ(edit->GetTextP(), "new");
    EXPECT_STREQ(name, "new");
    EXPECT_FALSE(edit->TextEditIsOn());
    collection->RemoveAllWindows();
  }
}

// A field removed while the keyboard edits its text closes the keyboard: nothing writes into the
// field's copy of the text afterwards.
TEST_F(MWinKeyboardPopupTest, RemovingTheFieldClosesItsKeyboard)
{
  MWinWindow* window = AddWindow(collection, "W", 0, 0, 640, 480);
  MWinButton* edit = window->AddButton("Edit", MWIN_BUTTON_TEXTEDIT, MWIN_TEXBUT_DEFAULT, "", 100, 100, 200, 20);
  edit->TextEditSetLength(15);
  Controller(MWIN_CI_DOWN);
  edit->TextEditHandleMousePress();
  ASSERT_TRUE(mwin->IsPopupOn());
  collection->RemoveAllWindows();
  mwin->Tick();
  EXPECT_FALSE(mwin->IsPopupOn());
  EXPECT_EQ(MWinKeyboardGetCurrent(), nullptr);
}
