// LoginBrowser.cpp - the provider sign-ins' browser window on the engine's EngBrowser.
#include "LoginBrowser.h"

#include "EngBrowser.h"

#include <cstdlib>

namespace
{
// Adapts EngBrowser to the interface the sign-ins drive, so that they see plain strings and never
// handle the engine's text buffers themselves.
class WindowBrowser : public LoginBrowser
{
public:
  bool Start(const char* url) override { return browser.Start(0, -1, -1, url, 0, nullptr, nullptr) != 0; }
  bool Show() override { return browser.ShowWindow() != 0; }
  bool IsOn() override { return browser.IsOn() != 0; }
  bool GetURL(std::string* out) override { return Take(browser.GetURL(&allocated), out); }
  bool GetTitle(std::string* out) override { return Take(browser.GetTitle(&allocated), out); }
  void Close() override { browser.Close(); }

private:
  // Copies the engine's text into out and frees the buffer when the engine flagged it as
  // allocated. A null text gives false with out emptied, which the sign-in takes as a closed
  // window.
  bool Take(char* text, std::string* out)
  {
    out->clear();
    if (!text)
      return false;
    *out = text;
    if (allocated)
      free(text);
    // Reset so that the flag from this read cannot make the next one free a buffer it does not
    // own.
    allocated = 0;
    return true;
  }
  EngBrowser browser;
  char allocated = 0;
};
}  // namespace

std::unique_ptr<LoginBrowser> LoginBrowserMakeWindow() { return std::make_unique<WindowBrowser>(); }
