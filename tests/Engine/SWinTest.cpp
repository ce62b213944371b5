// SWinTest.cpp - the native window: placement rules, refusals, and (under a display) its controls,
// their texts, a button's press, Escape and the desktop's close button.
#include "SWin.h"

#include "EngGtk.h"
#include "EngLazyLibrary_PC.h"
#include "TestSupport.h"

#include <gtk/gtk.h>

#include <chrono>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{
// Zeroes the whole struct first, so a field not set here reaches SWin as 0 and not as stack
// rubbish. snprintf cuts a title longer than the field and still terminates it.
SWinCreateInfo Info(int x, int y, int width, int height, const char* title = "")
{
  SWinCreateInfo info{};
  snprintf(info.title, sizeof(info.title), "%s", title);
  info.x = x;
  info.y = y;
  info.width = width;
  info.height = height;
  info.red = info.green = info.blue = 0.94f;
  return info;
}

// Turns a control's text into one string to compare: "<failed>" when GetButtonText refuses,
// "<unread>" when it reports success but writes nothing. The buffer has to stay larger than the
// longest text a test sets, the reply of over 2000 characters in ControlsAndTheirTexts.
std::string Text(SWin& w, int index)
{
  char buffer[4096] = "<unread>";
  return w.GetButtonText(index, buffer, sizeof(buffer)) ? buffer : "<failed>";
}
}  // namespace

TEST(SWin, PlacesTheWindowOnTheDesktop)
{
  // The size is scaled and limited first, and the position follows from the result. At scale 1.5,
  // 400x300 becomes 600x450, so x is (1920 - 600) / 2 = 660 and y is (1080 - 450) / 2 = 315. At
  // 1.25 the full-desktop window would be 2400x1350; it is cut to 1920x1080 and so lands at 0,0.
  struct Case
  {
    int x, y, w, h, desktopW, desktopH;
    float scale;
    int expected[4];
  } cases[] = {
    {-1, -1, 450, 90, 1920, 1080, 1.0f, {735, 495, 450, 90}},        // centred
    {-1, 100, 3000, 90, 1920, 1080, 1.0f, {0, 100, 1920, 90}},       // narrowed to the desktop
    {1800, 1050, 400, 90, 1920, 1080, 1.0f, {1520, 990, 400, 90}},   // moved back against the edges
    {-1, -1, 400, 300, 1920, 1080, 1.5f, {660, 315, 600, 450}},      // scaled about the desktop's centre
    {1500, 0, 400, 300, 1920, 1080, 2.0f, {1120, 0, 800, 600}},      // scaled, kept on the desktop
    {-1, -1, 1920, 1080, 1920, 1080, 1.25f, {0, 0, 1920, 1080}},     // never larger than the desktop
  };
  for (const Case& c : cases)
  {
    SWinCreateInfo info = Info(c.x, c.y, c.w, c.h);
    int rect[4];
    SWin::PlaceWindow(info, c.desktopW, c.desktopH, c.scale, rect);
    // Vectors compare by content and print whole on a failure; two plain arrays would compare as
    // addresses.
    EXPECT_EQ(std::vector<int>(rect, rect + 4), std::vector<int>(c.expected, c.expected + 4))
      << c.x << "," << c.y << " " << c.w << "x" << c.h << " scale " << c.scale;
  }
}

TEST(SWin, PlacesControlsInTheClientArea)
{
  // The control's rectangle is given unscaled but the client area is already in scaled pixels. In
  // the last case 600 wide becomes 900 and is cut to 600, which forces x from 30 to 0, while y 10
  // becomes 15 and the height 20 becomes 30. Centring uses the narrowed width: 600 in a 450 area
  // gives x 0, not -75.
  struct Case
  {
    int x, y, w, h, clientW, clientH;
    float scale;
    int expected[4];
  } cases[] = {
    {10, 22, 330, 20, 450, 90, 1.0f, {10, 22, 330, 20}},
    {-1, 20, 600, 20, 450, 90, 1.0f, {0, 20, 450, 20}},    // narrowed to the client area, x -1 centres
    {-1, -1, 100, 20, 450, 90, 1.0f, {175, 35, 100, 20}},  // centred both ways
    {400, 80, 80, 20, 450, 90, 1.0f, {370, 70, 80, 20}},   // moved back inside
    {20, 10, 600, 20, 600, 135, 1.5f, {0, 15, 600, 30}},   // scaled: still inside the scaled client area
  };
  for (const Case& c : cases)
  {
    int rect[4];
    SWin::PlaceControl(c.x, c.y, c.w, c.h, c.clientW, c.clientH, c.scale, rect);
    EXPECT_EQ(std::vector<int>(rect, rect + 4), std::vector<int>(c.expected, c.expected + 4))
      << c.x << "," << c.y << " " << c.w << "x" << c.h << " scale " << c.scale;
  }
}

TEST(SWin, EveryOperationNeedsTheWindow)
{
  SWin w;
  TestClearLog();
  EXPECT_FALSE(w.CreateMainWindow(nullptr));
  EXPECT_TRUE(TestLogContains("No info specified"));
  // The count of "No window" lines below starts here, so whatever the refused creation logged
  // stays out of it.
  TestClearLog();
  EXPECT_EQ(w.AddButtonToWindow(SWIN_BUTTON_TEXT, 0, 0, 10, 10, "x"), -1);
  EXPECT_EQ(w.AddPushButton(0, 0, 10, 10, "x", nullptr), -1);
  EXPECT_FALSE(w.SetButtonText(0, "x"));
  EXPECT_EQ(Text(w, 0), "<failed>");
  EXPECT_FALSE(w.SetButtonTextAlign(0, 1));
  EXPECT_FALSE(w.PushButtonSetCallback(0, nullptr));
  EXPECT_EQ(w.ProcessAnyWindowsMessages(), 0);
  EXPECT_FALSE(w.QuitWindowLoop());
  EXPECT_FALSE(w.DestroyMainWindow());
  int noWindow = 0;
  for (const std::string& line : TestLogLines())
    noWindow += line.find("No window") != std::string::npos;
  // One line for each of the nine calls since the log was cleared, the one inside Text included.
  // The count is exact, so an operation that logs twice, or not at all, fails here. Adding a call
  // above means raising it.
  EXPECT_EQ(noWindow, 9);
}

TEST(SWin, RefusesCleanlyWithoutADisplay)
{
  // A process of its own, so that GTK has not been started by an earlier test.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Expectations that fail in the child would not reach the parent, so each condition is folded
  // into the exit code: 0 only if all hold. _exit runs no destructors or atexit handlers, which is
  // why the temporary folder is removed by hand before it.
  EXPECT_EXIT(
    {
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      SWin w;
      SWinCreateInfo info = Info(-1, -1, 450, 90);
      bool created = w.CreateMainWindow(&info);
      bool logged = TestLogContains("No display") && TestLogContains("CreateWindow() Failed");
      int processed = w.ProcessAnyWindowsMessages();
      std::error_code ec;
      std::filesystem::remove_all(TestTempRoot(), ec);
      _exit(!created && !w.IsCreated() && processed == 0 && logged && !EngGtkIsStarted() ? 0 : 1);
    },
    testing::ExitedWithCode(0), "");
}

#if defined(ZORVIK_LAZY_LIBRARIES)
TEST(SWin, RefusesCleanlyWithoutTheGtkLibrary)
{
  // Without a display the refusal could come from that and say nothing about the library.
  if (!TestHaveDisplay())
    GTEST_SKIP() << "no display";
  // A process of its own, where GTK (loaded by its first window) is looked for under a missing name.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The changed library name lives only in the child process, so later tests still load the real
  // GTK.
  EXPECT_EXIT(
    {
      g_engLazyGtk.file = "libgtk-3-missing.so.0";
      SWin w;
      SWinCreateInfo info = Info(-1, -1, 450, 90);
      bool created = w.CreateMainWindow(&info);
      bool logged = TestLogContains("GTK 3 could not be loaded") && TestLogContains("libgtk-3-missing.so.0") &&
                    TestLogContains("CreateWindow() Failed");
      int processed = w.ProcessAnyWindowsMessages();
      std::error_code ec;
      std::filesystem::remove_all(TestTempRoot(), ec);
      _exit(!created && !w.IsCreated() && processed == 0 && logged && !EngGtkIsStarted() ? 0 : 1);
    },
    testing::ExitedWithCode(0), "");
}
#endif

// ---- Under a display ----------------------------------------------------------------------------
namespace
{
// Gives each test an open window of 450x90 and checks afterwards that the test left no GTK window
// behind, whether the test destroyed it or TearDown did.
class SWinShown : public testing::Test
{
protected:
  void SetUp() override
  {
    if (!TestHaveDisplay())
      GTEST_SKIP() << "needs a display";
    // Taken before the window is created, so that TearDown can expect the same number once it is
    // gone.
    windowsBefore = EngGtkCountWindows();
    SWinCreateInfo info = Info(-1, -1, 450, 90, "Zorvik \xe9");
    ASSERT_TRUE(w.CreateMainWindow(&info));
  }
  // GoogleTest calls this even after SetUp has skipped. Then no window was created, windowsBefore
  // is still 0 and the count must be 0 too.
  void TearDown() override
  {
    if (w.IsCreated())
      w.DestroyMainWindow();
    EXPECT_EQ(EngGtkCountWindows(), windowsBefore);
  }
  // Handles what is waiting; the last answer of ProcessAnyWindowsMessages.
  int Pump()
  {
    // The answer 2 means carry on; the tests below expect 1 from an open window with nothing
    // waiting and 0 once the loop has ended. The limit of 1000 rounds keeps a queue that never
    // empties from hanging the test: 2 comes back and the caller's expectation fails.
    int r = 2;
    for (int i = 0; i < 1000 && r == 2; ++i)
      r = w.ProcessAnyWindowsMessages();
    return r;
  }
  GtkWidget* Handle(int index) { return static_cast<GtkWidget*>(w.GetControlHandle(index)); }

  SWin w;
  int windowsBefore = 0;
};

int g_presses = 0;
SWin* g_pressedWindow = nullptr;
// Starts as a non-null value so that the null the callback receives can be told from a callback
// that never ran.
void* g_pressData = reinterpret_cast<void*>(1);
// Ends the loop from inside the callback, so the next ProcessAnyWindowsMessages must answer 0
// although the window still exists.
void Pressed(SWin* window, void* data)
{
  ++g_presses;
  g_pressedWindow = window;
  g_pressData = data;
  window->QuitWindowLoop();
}
}  // namespace

TEST_F(SWinShown, OpensCentredWithItsClassAndTitle)
{
  EXPECT_EQ(Pump(), 1);
  GtkWidget* window = static_cast<GtkWidget*>(w.GetWindowHandle());
  ASSERT_NE(window, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Zorvik \xc3\xa9");
  // rfind with position 0 is a test for the beginning only; the rest of the name differs from
  // window to window.
  EXPECT_EQ(std::string(w.GetClassName()).rfind("SWinClass", 0), 0u);
  EXPECT_STREQ(gtk_widget_get_name(window), w.GetClassName());
  // The positions and sizes below are worked out for 450x90 unscaled pixels. The skip also leaves
  // out the second creation at the end.
  if (w.GetDisplayScale() != 1.0f)
    GTEST_SKIP() << "the desktop is scaled";
  GdkRectangle desktop;
  gdk_monitor_get_geometry(gdk_display_get_monitor(gdk_display_get_default(), 0), &desktop);
  int x = -1, y = -1;
  gdk_window_get_origin(gtk_widget_get_window(window), &x, &y);
  EXPECT_EQ(x, (desktop.width - 450) / 2);
  EXPECT_EQ(y, (desktop.height - 90) / 2);
  int cx, cy, cw, ch;
  w.GetClientArea(&cx, &cy, &cw, &ch);
  EXPECT_EQ(std::vector<int>({cx, cy, cw, ch}), std::vector<int>({0, 0, 450, 90}));

  TestClearLog();
  SWinCreateInfo again = Info(0, 0, 100, 100);
  EXPECT_FALSE(w.CreateMainWindow(&again));
  EXPECT_TRUE(TestLogContains("Window already created"));
}

TEST_F(SWinShown, ALabelAndAButtonWhoseClickRunsItsCallback)
{
  int label = w.AddButtonToWindow(SWIN_BUTTON_TEXT, 10, 22, 330, 20, "Downloading...");
  int cancel = w.AddPushButton(360, 20, 80, 20, "Cancel", Pressed);
  ASSERT_EQ(label, 0);
  ASSERT_EQ(cancel, 1);
  EXPECT_TRUE(w.SetButtonTextAlign(cancel, SWIN_ALIGN_CENTRE));
  EXPECT_EQ(Pump(), 1);
  ASSERT_TRUE(GTK_IS_LABEL(Handle(label)));
  ASSERT_TRUE(GTK_IS_BUTTON(Handle(cancel)));
  EXPECT_TRUE(gtk_widget_get_mapped(Handle(cancel)));
  EXPECT_EQ(Text(w, label), "Downloading...");
  EXPECT_EQ(Text(w, cancel), "Cancel");

  g_presses = 0;
  // Emits the clicked signal directly, so the callback has run by the time this returns and no
  // pumping is needed.
  gtk_button_clicked(GTK_BUTTON(Handle(cancel)));
  EXPECT_EQ(g_presses, 1);
  EXPECT_EQ(g_pressedWindow, &w);
  EXPECT_EQ(g_pressData, nullptr);
  EXPECT_EQ(w.ProcessAnyWindowsMessages(), 0);  // the callback ended the loop
  // Ending the loop does not destroy the window; that is left to TearDown.
  EXPECT_TRUE(w.IsCreated());

  TestClearLog();
  EXPECT_FALSE(w.PushButtonSetCallback(label, Pressed));
  EXPECT_TRUE(TestLogContains("Not a push button"));
}

TEST_F(SWinShown, ControlsAndTheirTexts)
{
  TestClearLog();
  EXPECT_EQ(w.AddButtonToWindow(SWinButtonType(5), 0, 0, 10, 10, "x"), -1);
  EXPECT_TRUE(TestLogContains("Unknown button type 5"));
  EXPECT_EQ(w.AddButtonToWindow(SWinButtonType(8), 0, 0, 10, 10, "x"), -1);
  EXPECT_TRUE(TestLogContains("Unknown button type 8"));
  // A refused type takes no index, which is why the label added next gets 0.
  EXPECT_EQ(w.GetNumControls(), 0);

  int label = w.AddButtonToWindow(SWIN_BUTTON_TEXT, -1, 0, 900, 20, "wide");
  int edit = w.AddButtonToWindow(SWIN_BUTTON_EDIT, 0, 20, 450, 60, "");
  int group = w.AddButtonToWindow(SWIN_BUTTON_GROUP_BOX, 0, 0, 100, 50, "Group");
  // Takes index 3 like a real control, so the list after it gets 4.
  int place = w.AddButtonToWindow(SWIN_BUTTON_PLACEHOLDER, 0, 0, 10, 10, "none");
  int list = w.AddButtonToWindow(SWIN_BUTTON_DROP_DOWN, 0, 0, 100, 20, "");
  ASSERT_EQ(std::vector<int>({label, edit, group, place, list}), std::vector<int>({0, 1, 2, 3, 4}));
  // Narrowed to the client area. Layout runs on the window's frame clock, not with the event queue, so
  // a busy machine may not have laid the label out when the queue is first empty.
  GtkAllocation a;
  const auto start = std::chrono::steady_clock::now();
  do
  {
    Pump();
    gtk_widget_get_allocation(Handle(label), &a);
    // A widget not yet laid out reports a width of 1. If the 20 seconds run out, the loop ends and
    // the expectations below fail.
    if (a.width > 1)
      break;
    g_usleep(10000);
  } while (std::chrono::steady_clock::now() - start < std::chrono::seconds(20));
  EXPECT_EQ(a.x, 0);
  EXPECT_EQ(a.width, 450);

  // Narrow text goes to the desktop as UTF-8 and comes back narrow.
  EXPECT_TRUE(w.SetButtonText(label, "Caf\xe9 \x80"));
  // Byte 80 becomes the euro sign, so the narrow text is read as Windows-1252; in Latin-1 it would
  // be a control character.
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(Handle(label))), "Caf\xc3\xa9 \xe2\x82\xac");
  EXPECT_EQ(Text(w, label), "Caf\xe9 \x80");
  // Room for four narrow characters and the terminator. The text is cut after conversion back: cut
  // as UTF-8, four bytes would end in the middle of the accented letter. A cut text still counts
  // as success.
  char small[5];
  EXPECT_TRUE(w.GetButtonText(label, small, sizeof(small)));
  EXPECT_STREQ(small, "Caf\xe9");
  // A long reply in the multi-line field is neither cut by setting it nor by aligning it.
  std::string reply(2000, 'v');
  reply += "\r\nis out of date.";
  EXPECT_TRUE(w.SetButtonText(edit, reply.c_str()));
  EXPECT_TRUE(w.SetButtonTextAlign(edit, SWIN_ALIGN_AS_CREATED));
  EXPECT_TRUE(w.SetButtonTextAlign(edit, SWIN_ALIGN_RIGHT));
  EXPECT_EQ(Text(w, edit), reply);
  EXPECT_FALSE(w.SetButtonTextAlign(label, 3));
  EXPECT_EQ(Text(w, group), "Group");

  // The placeholder has no control; outside the records nothing is logged.
  EXPECT_EQ(w.GetControlHandle(place), nullptr);
  EXPECT_FALSE(w.SetButtonText(place, "x"));
  TestClearLog();
  EXPECT_FALSE(w.SetButtonText(99, "x"));
  EXPECT_FALSE(w.SetButtonText(-1, "x"));
  EXPECT_EQ(TestLogLines().size(), 0u);

  // The drop-down list keeps its selection.
  GtkComboBoxText* box = GTK_COMBO_BOX_TEXT(Handle(list));
  gtk_combo_box_text_append_text(box, "one");
  gtk_combo_box_text_append_text(box, "tw\xc3\xb6");
  EXPECT_EQ(w.GetDropDownSelection(list), -1);
  gtk_combo_box_set_active(GTK_COMBO_BOX(box), 1);
  EXPECT_EQ(w.GetDropDownSelection(list), 1);
  EXPECT_EQ(Text(w, list), "tw\xf6");
}

TEST_F(SWinShown, EscapeDestroysTheWindow)
{
  int label = w.AddButtonToWindow(SWIN_BUTTON_TEXT, 0, 0, 100, 20, "x");
  Pump();
  GdkEvent* e = gdk_event_new(GDK_KEY_RELEASE);
  // gdk_event_free releases the event's window, so the event needs a reference of its own; without
  // it the window would lose one it still relies on.
  e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(static_cast<GtkWidget*>(w.GetWindowHandle()))));
  e->key.send_event = TRUE;
  e->key.keyval = GDK_KEY_Escape;
  gdk_event_set_device(e, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  // Puts a copy in the queue, so the original is freed here. Nothing happens until Pump handles
  // it.
  gdk_event_put(e);
  gdk_event_free(e);
  TestClearLog();
  EXPECT_EQ(Pump(), 0);
  EXPECT_FALSE(w.IsCreated());
  EXPECT_EQ(w.GetControlHandle(label), nullptr);
  EXPECT_EQ(w.ProcessAnyWindowsMessages(), 0);
  EXPECT_TRUE(TestLogContains("No window"));
}

TEST_F(SWinShown, TheDesktopsCloseButtonEndsTheLoop)
{
  // Only asks for the closing, which GTK carries out later from its main loop; Pump has to run
  // before the window is gone.
  gtk_window_close(GTK_WINDOW(w.GetWindowHandle()));
  EXPECT_EQ(Pump(), 0);
  EXPECT_FALSE(w.IsCreated());
  // A new window after the old one is gone: a new class, no controls.
  std::string oldClass = w.GetClassName();
  SWinCreateInfo info = Info(10, 10, 200, 100);
  ASSERT_TRUE(w.CreateMainWindow(&info));
  EXPECT_NE(oldClass, w.GetClassName());
  EXPECT_EQ(w.GetNumControls(), 0);
  // The new window's loop runs again: the end of the first one does not carry over.
  EXPECT_EQ(Pump(), 1);
}
