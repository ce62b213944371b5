// LoginBrowser.h - the browser window a provider sign-in (Facebook, Google) drives: open an address
// hidden, show it, read its current address and page title, close it.
//
// The game's implementation wraps the engine's EngBrowser window (WebKitGTK); tests hand the sign-ins a
// scripted one. Main thread only.
#pragma once

#include <memory>
#include <string>

class LoginBrowser
{
public:
  virtual ~LoginBrowser() = default;
  // Opens the window hidden at url; false on failure (logged).
  virtual bool Start(const char* url) = 0;
  // Shows the open window over the desktop.
  virtual bool Show() = 0;
  // True from a successful Start until Close (also after the player closed the window).
  virtual bool IsOn() = 0;
  // The current address or page title into *out (empty for a page without one). False when there is
  // none to read: the player closed the window, or the browser is off.
  virtual bool GetURL(std::string* out) = 0;
  virtual bool GetTitle(std::string* out) = 0;
  virtual void Close() = 0;
};

// The game's browser window (EngBrowser).
std::unique_ptr<LoginBrowser> LoginBrowserMakeWindow();
