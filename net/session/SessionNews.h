// SessionNews.h - what the lobby server tells a logged-in player beside the lobby: the news lines the
// lobby screen shows one after another on its Info label (with the ticker's state the screen advances),
// and the server's custom message, shown once per login as a popup (numbers 3 and 5 once per run).
//
// Main thread only; the texts are taken from what the lobby client published.
#pragma once

#include "NetworkControlSeams.h"

#include <string>
#include <vector>

class SessionViews;
class SessionWorker;

class SessionNews
{
public:
  // The news ticker's state, kept here and advanced by the lobby screen (TickMessageLines).
  struct Ticker
  {
    char shown = 0;  // the line at index is on the label
    int index = 0;
    float phase = 0.0f;
  };

  SessionNews(NetworkControlHost* game, NetworkPrompts* prompts, SessionWorker& worker, SessionViews& views);
  SessionNews(const SessionNews&) = delete;
  SessionNews& operator=(const SessionNews&) = delete;

  // Once logged in (each change of the worker's state): new news replace the lines (a text of more than
  // one line ends with an empty line) and the overlay lets the Info label go; the custom message pops
  // up when the lobby screen is current and free.
  void Take();
  // A new login may show its custom message again.
  void NewLogin() { customMessageShown = 0; }
  const std::vector<std::string>& Lines() const { return lines; }
  void ClearLines() { lines.clear(); }
  Ticker& GetTicker() { return ticker; }
  // The custom message numbers 3 and 5 are shown once in the program's run (tests start a new run).
  static void ResetOncePerRunMessages();

private:
  // The custom message closed: the address to open (the "Go Online" answer, 0, with a web address while
  // still logged in), empty for none; the message is done with.
  std::string CustomMessageClosed(char answer);

  NetworkControlHost* game;
  NetworkPrompts* prompts;
  SessionWorker& worker;
  SessionViews& views;
  std::vector<std::string> lines;
  Ticker ticker;
  char customMessageShown = 0;  // once per login
};
