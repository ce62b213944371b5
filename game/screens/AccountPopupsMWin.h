// AccountPopupsMWin.h - the account's popups (online/AccountPopups.h) on the window system: the account
// screens hand one to each request they make and to their provider sign-ins.
#pragma once

#include "AccountPopups.h"
#include "EngMiscSystem.h"
#include "MWin.h"

class AccountPopupsMWin final : public AccountPopups
{
public:
  explicit AccountPopupsMWin(MWin* mwin) : mwin(mwin) {}
  bool IsOn() override { return mwin && mwin->IsOn(); }
  bool CanShow() override { return IsOn() && !mwin->IsPopupOn(); }
  void Error(const char* title, const char* text) override { mwin->PopupErrorWithTitle(title, text); }
  void Message(const char* title, const char* text) override { mwin->PopupMessage(title, text); }
  void TimedMessage(const char* title, const char* text, double seconds, bool error) override
  {
    if (error)
      mwin->PopupSetNextAsError();
    mwin->PopupMessageForTime(title, text, seconds, 0);
  }
  void Flash(const char* text) override { mwin->PopupFlashMessage(nullptr, text); }
  void Working(const char* text) override
  {
    mwin->PopupMessageNoButtons(nullptr, text);
    // Two frames, so that the note is on screen before the work blocks the main thread.
    EngMiscRenderFrameNow(1, 0, 0);
    EngMiscRenderFrameNow(1, 0, 0);
  }
  void Close() override
  {
    if (mwin && mwin->IsPopupOn())
      mwin->PopupCloseIfOn();
  }

private:
  MWin* mwin;
};
