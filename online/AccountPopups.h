// AccountPopups.h - what the account's requests tell the player while they run: a flashing "Contacting
// server..." and the text of a problem. The screens answer it with the window system's popups
// (game/screens/AccountPopupsMWin.h); a request given none (null) only logs, so online/ needs no toolkit.
#pragma once

class AccountPopups
{
public:
  virtual ~AccountPopups() = default;
  // True when a popup can be shown now (the window system is on and shows no popup).
  virtual bool CanShow() = 0;
  // A problem's text in an error popup.
  virtual void Error(const char* text) = 0;
  // A flashing message while a request runs.
  virtual void Flash(const char* text) = 0;
};
