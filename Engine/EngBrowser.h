// EngBrowser.h - a separate web browser window: open one address, show it over the desktop, read back
// the current address, the page title and the page body while the player works in it.
//
// The sign-in flows open it hidden, show it once the first page arrived, poll the address or the title
// until the provider's answer appears, then close it. The window turns with the game's loop (its events
// are pumped by the main window's message processing). Without a display it refuses to start (logged).
// Its back end is WebKitGTK in a module of its own (Platform/BrowserModule/EngBrowser_WebKit.cpp), which
// EngBrowser_PC.cpp loads the first time a page is opened. Main thread only.
#pragma once

#include <string>

struct EngBrowserView;

class EngBrowser
{
public:
  // Everything off and cleared.
  EngBrowser();
  // Close.
  ~EngBrowser();
  EngBrowser(const EngBrowser&) = delete;
  EngBrowser& operator=(const EngBrowser&) = delete;

  // Opens the browser hidden and navigates to url (http or https), then shows it when show is set.
  // A running browser is closed first ("Warning: Already on"). Width or height negative: both become
  // the usable desktop area's size. spare and spare2 are ignored; post data is refused. False on
  // failure (logged), the browser then off.
  char Start(char show, int width, int height, const char* url, char spare, const char* spare2,
             char* postFieldsData);
  // Shows the open browser centred over the usable desktop area, above other windows; the game leaves
  // full screen first. Once per start ("Already shown"); needs the main window. A failure closes it.
  char ShowWindow();
  // The current address, page title and body's outer HTML as UTF-8 copies. *allocated is 1 when the
  // copy was made with the C library's malloc (the caller frees it with free); it is 0 for the shared
  // empty text (an empty value) and for null (a failure, logged: browser off, window closed by the
  // player, no page).
  char* GetURL(char* allocated);
  char* GetTitle(char* allocated);
  char* GetHtml(char* allocated);
  // True from a successful Start until Close (also after the player closed the window).
  char IsOn() const { return on; }
  // Closes the window; the game window comes back to the front (and to full screen when it left it).
  void Close();

  // Engine time (seconds) of the showing, 0 while not shown.
  double GetTimeShown() const { return timeShown; }

private:
  char* ReadBack(const char* fn, char* allocated, int what);

  char on = 0;
  char shown = 0;
  double timeShown = 0;
  int width = 0, height = 0;  // pixels
  EngBrowserView* view = nullptr;  // owned
  char leftFullScreen = 0;
};

// ---- Back end (EngBrowser_PC.cpp, answered by the web view's module) ------------------------------
// A hidden browser window navigating to url; null on failure (logged).
EngBrowserView* EngBrowserOpen_PC(const char* url);
// Sizes, places and shows the window above others; false when it could not be realised.
bool EngBrowserShow_PC(EngBrowserView* view, int x, int y, int width, int height);
// Which text EngBrowserRead_PC reads.
enum _EngBrowserText
{
  ENG_BROWSER_URL = 0,
  ENG_BROWSER_TITLE = 1,
  ENG_BROWSER_HTML = 2,
};
// Reads the text as UTF-8 into *utf8 (empty when the page has none). Null on success; otherwise the
// log text of why it cannot be read (the player closed the window, no page, the page did not answer).
const char* EngBrowserRead_PC(EngBrowserView* view, int what, std::string* utf8);
// Destroys the window (when the player has not) and frees the view.
void EngBrowserClose_PC(EngBrowserView* view);
