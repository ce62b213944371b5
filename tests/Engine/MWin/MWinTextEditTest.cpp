// MWinTextEditTest.cpp - the text edit: what each input kind accepts, the maximum length, the
// clipboard (a password is never copied), how editing starts and ends, and the bound variables.
#include "MWinButtonTestSupport.h"

#include "EngMemory.h"

namespace
{
std::string g_clipboard;
bool Copy(const char* text)
{
  g_clipboard = text;
  return true;
}
bool Paste(char* buffer, int size)
{
  if (g_clipboard.empty())
    return false;
  EngSafeStrcpy(buffer, g_clipboard.c_str(), unsigned(size));
  return true;
}

class MWinTextEditTest : public MWinButtonTest
{
protected:
  void SetUp() override
  {
    MWinButtonTest::SetUp();
    MWinSetClipboardFunctions(Copy, Paste);
    g_clipboard.clear();
    edit = Add(MWIN_BUTTON_TEXTEDIT, "Edit", 100, 100, 200, 20);
    edit->TextEditSetLength(20);
    Listen(edit);
  }
  void TearDown() override
  {
    MWinSetClipboardFunctions(nullptr, nullptr);
    EngKeyStates[MWIN_KEY_CONTROL] = 0;
    MWinButtonTest::TearDown();
  }
  // Starts editing by a click, as the user does.
  void StartEditing()
  {
    ClickAt(Centre(edit).x, Centre(edit).y);
    ASSERT_TRUE(edit->TextEditIsEditing());
  }
  MWinButton* edit = nullptr;
};
}  // namespace

TEST_F(MWinTextEditTest, EachInputKindTakesOnlyItsCharacters)
{
  struct Case
  {
    int kind;
    int length;
    const char* typed;
    const char* expected;
  } cases[] = {
    {MWIN_TEXTEDIT_NUMBER, 20, "-1.5", "-1.5"},
    {MWIN_TEXTEDIT_NUMBER, 20, "-1.5.-2", "-1.52"},  // a second '.' or '-' is refused
    {MWIN_TEXTEDIT_NUMBER, 20, "1-2a3", "123"},
    {MWIN_TEXTEDIT_ADDRESS, 20, "1921", "192"},      // at most three digits in a part
    {MWIN_TEXTEDIT_ADDRESS, 20, ".1..2.34", "1.2.34"},  // no leading '.', no '.' after '.'
    {MWIN_TEXTEDIT_ADDRESS, 20, "192.168.0.1", "192.168.0.1"},
    {MWIN_TEXTEDIT_NO_SPACES, 20, "a b\tc", "abc"},
    {MWIN_TEXTEDIT_ANY, 20, "a b#$", "a b#$"},
    {MWIN_TEXTEDIT_ANY, 5, "abcdefg", "abcde"},       // the maximum length
    {MWIN_TEXTEDIT_ANY, 20, "a\x01\x7f" "b", "ab"},   // control characters never go in
  };
  for (const Case& c : cases)
  {
    edit->TextEditSetText("");
    edit->TextEditSetLength(c.length);
    edit->TextEditSetInputKind(c.kind);
    StartEditing();
    Type(c.typed);
    EXPECT_STREQ(edit->TextEditGetTextP(), c.expected) << c.typed;
    Key(MWIN_KEY_ENTER);
    EXPECT_FALSE(edit->TextEditIsEditing());
    EXPECT_STREQ(edit->GetShownText(0), c.expected) << c.typed;
  }
}

// The address rules hold wherever the cursor stands: both neighbours of a '.', and the whole run of
// digits around the cursor.
TEST_F(MWinTextEditTest, AddressRulesHoldInsideTheText)
{
  struct Case
  {
    const char* text;
    int cursor;
    char typed;
    const char* expected;
  } cases[] = {
    {"1.2", 1, '.', "1.2"},      // no '.' before a '.'
    {"1.2", 2, '.', "1.2"},      // nor after one
    {"123", 0, '9', "123"},      // a fourth digit in front
    {"12.3", 1, '9', "192.3"},   // a third digit in the middle
    {"123.4", 4, '5', "123.54"}, // the next part has room
    {"12.34", 2, '.', "12.34"},
    {"1234", 2, '.', "12.34"},
  };
  for (const Case& c : cases)
  {
    edit->TextEditSetInputKind(MWIN_TEXTEDIT_ADDRESS);
    edit->TextEditSetText(c.text);
    StartEditing();
    Key(MWinButton::kKeyHome);
    for (int n = 0; n < c.cursor; ++n)
      Key(MWinButton::kKeyRight);
    Char(c.typed);
    EXPECT_STREQ(edit->TextEditGetTextP(), c.expected) << c.text << " at " << c.cursor << " + " << c.typed;
    Key(MWIN_KEY_ENTER);
  }
}

TEST_F(MWinTextEditTest, KeysMoveTheCursorAndEdit)
{
  edit->TextEditSetText("abcd");
  StartEditing();
  EXPECT_EQ(edit->TextEditGetCursor(), 4);
  Key(MWinButton::kKeyHome);
  Char('X');
  EXPECT_STREQ(edit->TextEditGetTextP(), "Xabcd");
  Key(MWinButton::kKeyRight);
  Key(MWinButton::kKeyDelete);
  EXPECT_STREQ(edit->TextEditGetTextP(), "Xacd");
  Key(MWinButton::kKeyEnd);
  Key(MWIN_KEY_BACKSPACE);
  EXPECT_STREQ(edit->TextEditGetTextP(), "Xac");
  Key(MWinButton::kKeyHome);
  EXPECT_TRUE(Key(MWIN_KEY_BACKSPACE));  // nothing before the cursor: taken, nothing changes
  EXPECT_STREQ(edit->TextEditGetTextP(), "Xac");
  EXPECT_TRUE(Key(MWinButton::kKeyUp));
  EXPECT_FALSE(Key('Q'));  // keys that type come as characters
  // Typing, with changes reported while editing.
  edit->TextEditSetReportChanges();
  infos.clear();
  Char('z');
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos.back().textEditEvent, 255);
}

TEST_F(MWinTextEditTest, PasteFillsOnlyTheRoomLeftAndAPasswordIsNeverCopied)
{
  edit->TextEditSetLength(5);
  edit->TextEditSetText("xyz");
  StartEditing();
  g_clipboard = "abc";
  EngKeyStates[MWIN_KEY_CONTROL] = 2;
  EXPECT_TRUE(Char('v'));
  EngKeyStates[MWIN_KEY_CONTROL] = 0;  // the paste clears it itself; this is for the test's own state
  EXPECT_STREQ(edit->TextEditGetTextP(), "xyzab");
  // Ctrl+V as a character (22); pasted text is checked as typed: no control characters.
  edit->TextEditSetText("");
  Key(MWIN_KEY_ESCAPE);
  edit->TextEditSetText("");
  StartEditing();
  g_clipboard = "1\n2";
  Char(22);
  EXPECT_STREQ(edit->TextEditGetTextP(), "12");

  // Copy: the edited text reaches the clipboard; a password field never puts its text there.
  Char(3);
  EXPECT_EQ(g_clipboard, "12");
  edit->TextEditSetPassword();
  g_clipboard = "before";
  EXPECT_TRUE(Char(3));
  EngKeyStates[MWIN_KEY_CONTROL] = 2;
  EXPECT_TRUE(Char('c'));
  EngKeyStates[MWIN_KEY_CONTROL] = 0;
  EXPECT_EQ(g_clipboard, "before");
  // The password shows as stars.
  recorder.Reset();
  mwin->RenderMain();
  bool stars = false;
  for (const auto& t : recorder.texts)
    stars = stars || t.text == "**";
  EXPECT_TRUE(stars);
}

TEST_F(MWinTextEditTest, EditingEndsByEnterEscapeOrAClickOutsideAndFillsTheVariables)
{
  char name[8] = "Old";
  edit->TextEditRegisterCharVariable(name, sizeof(name));
  EXPECT_EQ(edit->TextEditGetMaxLength(), 7);
  EXPECT_STREQ(edit->GetShownText(0), "Old");
  // Escape keeps what was typed (it does not restore) and writes the variable.
  StartEditing();
  Type("er");
  Key(MWIN_KEY_ESCAPE);
  EXPECT_FALSE(edit->TextEditIsEditing());
  EXPECT_STREQ(name, "Older");
  ASSERT_FALSE(infos.empty());
  EXPECT_EQ(infos.back().textEditEvent, 0);
  // Enter reports 1; the buffer never takes more than it holds.
  StartEditing();
  Type("Longer");
  Key(MWIN_KEY_ENTER);
  EXPECT_STREQ(name, "OlderLo");
  EXPECT_EQ(infos.back().textEditEvent, 1);
  // A click outside ends editing without confirmation.
  StartEditing();
  ClickAt(500, 400);
  EXPECT_FALSE(edit->TextEditIsEditing());
  EXPECT_EQ(infos.back().textEditEvent, 0);

  // Numbers: an int bound to the field.
  MWinButton* number = Add(MWIN_BUTTON_TEXTEDIT, "Number", 100, 200, 200, 20);
  int value = 7;
  number->TextEditRegisterIntVariable(&value, 6);
  EXPECT_STREQ(number->GetShownText(0), "7");
  ClickAt(Centre(number).x, Centre(number).y);
  Key(MWIN_KEY_BACKSPACE);
  Type("42");
  Key(MWIN_KEY_ENTER);
  EXPECT_EQ(value, 42);
  number->TextEditSetInputKind(MWIN_TEXTEDIT_ANY);
  ClickAt(Centre(number).x, Centre(number).y);
  Key(MWIN_KEY_BACKSPACE);
  Key(MWIN_KEY_BACKSPACE);
  Char('x');
  Key(MWIN_KEY_ENTER);
  EXPECT_EQ(value, 0);
}

// A click on a button while typing ends the typing with the text kept and presses that button at
// once: the Ok beside a name field takes its first click.
TEST_F(MWinTextEditTest, AClickOnAButtonWhileTypingEndsTheTypingAndPressesTheButton)
{
  MWinButton* ok = Add(MWIN_BUTTON_PUSH, "Ok", 100, 200, 80, 20, "Ok");
  Listen(ok);
  StartEditing();
  Type("name");
  ClickAt(Centre(ok).x, Centre(ok).y);
  EXPECT_FALSE(edit->TextEditIsEditing());
  EXPECT_STREQ(edit->TextEditGetTextP(), "name");
  ASSERT_FALSE(infos.empty());
  EXPECT_EQ(infos.back().button, ok);
}

TEST_F(MWinTextEditTest, TheCursorBlinksWhileEditing)
{
  TestFakeClock clock;
  At(clock, 3000.0);
  StartEditing();
  int shown = 0;
  for (int tick = 0; tick < 100; ++tick)
  {
    At(clock, 3000.0 + tick * 0.01);
    mwin->Tick();
    recorder.Reset();
    mwin->RenderMain();
    for (const auto& t : recorder.texts)
      if (t.text == "I")
        ++shown;
  }
  // One second at 0.3 s a phase: the cursor is drawn for about half the frames.
  EXPECT_GT(shown, 30);
  EXPECT_LT(shown, 70);
  EXPECT_TRUE(edit->IsPressed());  // the pressed look while editing
  Key(MWIN_KEY_ENTER);
  mwin->Tick();
  recorder.Reset();
  mwin->RenderMain();
  for (const auto& t : recorder.texts)
    EXPECT_NE(t.text, "I");
}
