// AccountPopups.h - what the account's requests and the provider sign-ins (Facebook, Google) tell the
// player while they run: a flashing "Contacting server...", a note that stays while the game works, the
// text of a problem, a message. The account screens (game/screens) answer it with the window system's
// popups; a request or sign-in given none (null) only logs, so online/ needs no toolkit.
#pragma once

class AccountPopups
{
public:
  virtual ~AccountPopups() = default;
  // True when the window system is on: a popup can be shown once the one on screen, if any, is closed.
  virtual bool IsOn() = 0;
  // True when a popup can be shown now (the window system is on and shows no popup).
  virtual bool CanShow() = 0;
  // A problem's text in an error popup with an OK button, under title (null: the error popup's own).
  virtual void Error(const char* title, const char* text) = 0;
  // A message with an OK button, under title (null: none).
  virtual void Message(const char* title, const char* text) = 0;
  // A message without buttons for seconds, drawn in an error's colours when error is set; the game waits
  // meanwhile and the message is gone afterwards.
  virtual void TimedMessage(const char* title, const char* text, double seconds, bool error) = 0;
  // A flashing message while a request runs.
  virtual void Flash(const char* text) = 0;
  // A note without buttons while the game works (drawn at once, before the work blocks); it stays until
  // Close.
  virtual void Working(const char* text) = 0;
  // Closes the popup on screen, if any: the working note when the work is done, or what a new message
  // replaces.
  virtual void Close() = 0;
};
