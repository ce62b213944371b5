// EngGoOnline.h - opening a web page in the user's browser, after an optional question and optionally
// after closing the program (the game's web links, help and version download).
//
// Only http:// and https:// addresses are opened, and only through the desktop's opener started with
// an argument vector (never a shell). Main thread only.
#pragma once

class MWin;

// The setting that names the maker's web site (VariousGoToWebsitePage) and its default.
constexpr const char* ENG_SETTING_WEB_SITE = "WebSiteAddress";
constexpr const char* ENG_SETTING_WEB_SITE_DEFAULT = "https://www.zorvik.example";

// What the interface toolkit lends the browser hand-off: its OK/Cancel question and its flash message.
// The toolkit registers them when it starts (without them the question is skipped and nothing flashes).
struct EngGoOnlineToolkit
{
  // Shows question with OK and Cancel; done(1) follows a press of OK, done(0) of Cancel.
  bool (*askOkCancel)(MWin* root, const char* question, void (*done)(int result));
  // Flashes text when the toolkit is on and shows no popup.
  void (*flashMessage)(MWin* root, const char* text);
};
void VariousSetToolkit(const EngGoOnlineToolkit* toolkit);

// Opens address (at most 506 characters). Whether to ask first and whether to close the program first
// follow the flags of the window's current mode (full screen or windowed). question: the question's
// text; null takes the language text "Misc_GoOnline" / "Misc_ExitProgramAndGoOnline".
void VariousGoOnline(MWin* root, const char* question, const char* address, char askFullScreen, char askWindowed,
                     char exitFullScreen, char exitWindowed);
// The same for a page of the maker's web site (pagePath may be null for the home page).
void VariousGoToWebsitePage(MWin* root, const char* question, const char* pagePath, char askFullScreen,
                            char askWindowed, char exitFullScreen, char exitWindowed);
// Opens address in the browser now.
void VariousGoOnlineNow(const char* address);
// True for an address the browser hand-off accepts: http:// or https://, no blanks or control characters.
bool VariousIsWebAddress(const char* address);
