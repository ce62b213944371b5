// AccountPopupsMWin.h - the account requests' popups (online/AccountPopups.h) on the window system: the
// account screens hand one to each request they make.
#pragma once

#include "AccountPopups.h"
#include "MWin.h"

class AccountPopupsMWin final : public AccountPopups
{
public:
  explicit AccountPopupsMWin(MWin* mwin) : mwin(mwin) {}
  bool CanShow() override { return mwin && mwin->IsOn() && !mwin->IsPopupOn(); }
  void Error(const char* text) override { mwin->PopupError(text); }
  void Flash(const char* text) override { mwin->PopupFlashMessage(nullptr, text); }

private:
  MWin* mwin;
};
