// EngBrowserTest.cpp - the browser window: refusals, reading back a loopback page, showing it from the
// game's loop, and the idle pumps that turn it.
#include "EngBrowser.h"

#include "EngDebug.h"
#include "EngGtk.h"
#include "EngMain.h"
#include "EngMiscSystem.h"
#include "EngPlatform.h"
#include "EngProgram.h"
#include "EngWindow.h"
#include "StubGame.h"
#include "TestHttpServer.h"
#include "TestSupport.h"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <clocale>
#include <dlfcn.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
const char kPage[] =
  "<!DOCTYPE html><html><head><title>Zorvik \xc3\xa9 Page</title></head>"
  "<body><p id=\"m\">marker-3141</p><a href=\"/next\">next</a></body></html>";

TestHttpReply Serve(const TestHttpRequest& request)
{
  TestHttpReply reply;
  reply.contentType = "text/html; charset=utf-8";
  reply.body = request.path == "/untitled" ? "<html><body>untitled-2718</body></html>" : kPage;
  return reply;
}

// A read as the caller sees it: the text (or "<null>") and the allocated flag, freeing the copy.
struct Read
{
  std::string text;
  char allocated = 9;
};

Read Take(char* text, char allocated)
{
  Read r{text ? text : "<null>", allocated};
  if (allocated)
    free(text);
  return r;
}

Read Title(EngBrowser& b)
{
  char a = 9;
  char* t = b.GetTitle(&a);
  return Take(t, a);
}

Read Url(EngBrowser& b)
{
  char a = 9;
  char* t = b.GetURL(&a);
  return Take(t, a);
}

Read Html(EngBrowser& b)
{
  char a = 9;
  char* t = b.GetHtml(&a);
  return Take(t, a);
}

// Turns the loop as the game's frames do until done() or the seconds have passed.
template <typename Done>
bool PumpUntil(Done done, double seconds)
{
  double end = EngMainGetTime() + seconds;
  while (!done())
  {
    if (EngMainGetTime() > end)
      return false;
    EngPlatformRunIdlePumps();
    EngMainSleepMs(5);
  }
  return true;
}

// Whether WebKit is mapped into this process.
bool WebKitLoaded()
{
  void* library = dlopen("libwebkit2gtk-4.1.so.0", RTLD_NOW | RTLD_NOLOAD);
  if (library)
    dlclose(library);
  return library != nullptr;
}
}  // namespace

TEST(Browser, WebKitIsMappedOnlyOnceAPageIsOpened)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  // A process of its own: WebKit stays mapped once any test has opened a page.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
    {
      const bool before = WebKitLoaded();
      bool opened = false;
      bool after = false;
      {
        TestHttpServer server(Serve);
        EngBrowser b;
        opened = b.Start(0, 200, 200, server.Url("/page").c_str(), 0, nullptr, nullptr);
        after = WebKitLoaded();
        b.Close();
      }
      std::error_code ec;
      std::filesystem::remove_all(TestTempRoot(), ec);
      fprintf(stderr, "mapped before: %d, page opened: %d, mapped after: %d\n", before, opened, after);
      _exit(!before && opened && after ? 0 : 1);
    },
    testing::ExitedWithCode(0), "");
}

TEST(Browser, RefusesBadRequestsWithoutOpening)
{
  TestClearLog();
  EngBrowser b;
  char post[] = "a=1";
  struct Case
  {
    const char* url;
    char* post;
    const char* log;
  } cases[] = {
    {nullptr, nullptr, "No URL"},
    {"", nullptr, "No URL"},
    {"http://127.0.0.1/", post, "post_fields_data not implemented."},
    {"file:///etc/passwd", nullptr, "Could not navigate to page."},
    {"javascript:alert(1)", nullptr, "Only web addresses"},
  };
  for (const Case& c : cases)
  {
    TestClearLog();
    EXPECT_FALSE(b.Start(0, 100, 100, c.url, 0, nullptr, c.post)) << c.log;
    EXPECT_TRUE(TestLogContains(c.log)) << c.log;
    EXPECT_FALSE(b.IsOn());
  }
  TestClearLog();
  EXPECT_FALSE(b.ShowWindow());
  EXPECT_TRUE(TestLogContains("Browser not on"));
  Read r = Url(b);
  EXPECT_EQ(r.text, "<null>");
  EXPECT_EQ(r.allocated, 9);  // untouched: nothing was read
}

TEST(Browser, RefusesCleanlyWithoutADisplay)
{
  // A process of its own, so that GTK has not been started by an earlier test.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
    {
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      EngBrowser b;
      bool started = b.Start(1, 400, 300, "http://127.0.0.1:9/", 0, nullptr, nullptr);
      bool logged = TestLogContains("No display") && TestLogContains("Could not navigate to page.");
      std::error_code ec;
      std::filesystem::remove_all(TestTempRoot(), ec);
      _exit(!started && !b.IsOn() && logged && !EngGtkIsStarted() ? 0 : 1);
    },
    testing::ExitedWithCode(0), "");
}

TEST(Browser, IdlePumpsRunFromTheWindowsMessageProcessing)
{
  static int runs = 0;
  runs = 0;
  auto pump = [] { ++runs; };
  EngPlatformAddIdlePump(pump);
  EngPlatformAddIdlePump(pump);  // once only
  EngWindow window(nullptr, "pump");
  window.ProcessOneMessage();
  EXPECT_EQ(runs, 1);
  EngPlatformRemoveIdlePump(pump);
  window.ProcessOneMessage();
  EXPECT_EQ(runs, 1);
}

TEST(Browser, ReadsBackALoopbackPageAndLeavesNoWindow)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  TestHttpServer server(Serve);
  EngBrowser b;
  TestClearLog();
  int windowsBefore = EngGtkCountWindows();
  ASSERT_TRUE(b.Start(0, 640, 480, server.Url("/page").c_str(), 0, nullptr, nullptr));
  EXPECT_TRUE(b.IsOn());
  // GTK keeps the C locale: numbers in files keep their decimal point.
  EXPECT_STREQ(setlocale(LC_NUMERIC, nullptr), "C");

  ASSERT_TRUE(PumpUntil([&] { return Title(b).text == "Zorvik \xc3\xa9 Page"; }, 30.0));
  Read title = Title(b);
  EXPECT_EQ(title.allocated, 1);
  Read url = Url(b);
  EXPECT_EQ(url.text, server.Url("/page"));
  EXPECT_EQ(url.allocated, 1);
  Read html = Html(b);
  EXPECT_EQ(html.allocated, 1);
  EXPECT_NE(html.text.find("<body>"), std::string::npos) << html.text;
  EXPECT_NE(html.text.find("marker-3141"), std::string::npos) << html.text;

  char* none = b.GetTitle(nullptr);
  EXPECT_EQ(none, nullptr);
  EXPECT_TRUE(TestLogContains("No free variable set"));
  // Showing needs the game's window; the browser stays open for another try.
  EXPECT_FALSE(b.ShowWindow());
  EXPECT_TRUE(TestLogContains("No window"));
  EXPECT_TRUE(b.IsOn());

  // A second start closes the first browser.
  ASSERT_TRUE(b.Start(0, 200, 200, server.Url("/untitled").c_str(), 0, nullptr, nullptr));
  EXPECT_TRUE(TestLogContains("Warning: Already on"));
  ASSERT_TRUE(PumpUntil([&] { return Html(b).text.find("untitled-2718") != std::string::npos; }, 30.0));
  Read empty = Title(b);
  EXPECT_EQ(empty.text, "");
  EXPECT_EQ(empty.allocated, 0);  // the shared empty text

  b.Close();
  EXPECT_FALSE(b.IsOn());
  EXPECT_EQ(EngGtkCountWindows(), windowsBefore);

  // A start that cannot show what it was asked to show leaves nothing open.
  TestClearLog();
  EXPECT_FALSE(b.Start(1, 200, 200, server.Url("/page").c_str(), 0, nullptr, nullptr));
  EXPECT_TRUE(TestLogContains("No window"));
  EXPECT_FALSE(b.IsOn());
  EXPECT_EQ(EngGtkCountWindows(), windowsBefore);
  TestClearLog();
  EXPECT_EQ(Title(b).text, "<null>");
  EXPECT_TRUE(TestLogContains("Browser not on"));
}

// The GTK window (not a tooltip or menu) that is not in before.
GtkWindow* NewWindow(GList* before)
{
  GtkWindow* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next)
    if (!g_list_find(before, w->data) && gtk_window_get_window_type(GTK_WINDOW(w->data)) == GTK_WINDOW_TOPLEVEL)
      found = GTK_WINDOW(w->data);
  g_list_free(windows);
  return found;
}

TEST(Browser, PlayerClosingTheWindowEndsTheReads)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  TestHttpServer server(Serve);
  EngBrowser b;
  ASSERT_TRUE(EngGtkStart());
  GList* before = gtk_window_list_toplevels();
  ASSERT_TRUE(b.Start(0, 300, 200, server.Url("/page").c_str(), 0, nullptr, nullptr));
  GtkWindow* window = NewWindow(before);
  ASSERT_NE(window, nullptr);
  gtk_widget_show(GTK_WIDGET(window));
  gtk_window_close(window);  // as the window's close button does
  EngPlatformRunIdlePumps();
  TestClearLog();
  EXPECT_EQ(Url(b).text, "<null>");
  EXPECT_TRUE(TestLogContains("Could not get URL"));
  EXPECT_EQ(Html(b).text, "<null>");
  EXPECT_TRUE(b.IsOn());  // until the sign-in code closes it
  b.Close();
  EXPECT_FALSE(b.IsOn());
  EXPECT_EQ(NewWindow(before), nullptr);
  g_list_free(before);
}

namespace
{
// Shows the browser from the game's loop: the browser turns with the game's frames.
struct BrowsingProgram : EngProgram
{
  static inline std::string url;
  static inline bool started = false, titled = false, secondShowRefused = false, noWindowLeft = false;
  static inline int x = -1, y = -1, width = 0, height = 0;
  EngBrowser browser;
  double startTime = 0;
  GList* before = nullptr;

  bool TickCB() override
  {
    if (!started)
    {
      EngGtkStart();
      before = gtk_window_list_toplevels();
      started = browser.Start(1, -1, -1, url.c_str(), 0, nullptr, nullptr);
      startTime = EngMainTime;
      if (!started)
        SetQuitFlag();
      return true;
    }
    char allocated = 0;
    char* title = browser.GetTitle(&allocated);
    titled = title && std::string(title) == "Zorvik \xc3\xa9 Page";
    if (allocated)
      free(title);
    if (!titled && EngMainTime - startTime < 30)
      return true;
    if (GtkWindow* window = NewWindow(before))
    {
      gtk_window_get_position(window, &x, &y);
      gtk_window_get_size(window, &width, &height);
    }
    secondShowRefused = !browser.ShowWindow() && TestLogContains("Already shown");
    browser.Close();
    noWindowLeft = NewWindow(before) == nullptr;
    g_list_free(before);
    SetQuitFlag();
    return true;
  }
};
}  // namespace

TEST(Browser, ShownFromTheGamesLoopOverTheUsableDesktop)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  TestHttpServer server(Serve);
  TestClearLog();
  StubGame::Reset();
  BrowsingProgram::url = server.Url("/page");
  StubGame::factory = []() -> EngProgram* { return new BrowsingProgram(); };
  EXPECT_EQ(EngWinMain(""), 0);
  EXPECT_TRUE(BrowsingProgram::started);
  EXPECT_TRUE(BrowsingProgram::titled);
  EXPECT_TRUE(BrowsingProgram::secondShowRefused);
  EXPECT_TRUE(BrowsingProgram::noWindowLeft);
  // Width and height -1: the usable desktop area, from its top-left corner.
  int left = 0, top = 0, w = 0, h = 0;
  EngMiscGetDesktopDimensions(&left, &top, &w, &h, 1, 1);
  EXPECT_EQ(BrowsingProgram::x, left);
  EXPECT_EQ(BrowsingProgram::y, top);
  EXPECT_EQ(BrowsingProgram::width, w);
  EXPECT_EQ(BrowsingProgram::height, h);
}
