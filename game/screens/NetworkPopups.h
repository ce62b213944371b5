// NetworkPopups.h - the popups of the network session: what the session tells or asks the player
// (NetworkPrompts, net/session) shown on the toolkit, with their texts; and the lobby screen's own popups
// (its help texts, the help page's question, going to sleep).
//
// Main thread only. The toolkit shows one popup at a time: each kind of question keeps its answer's
// callback until the player answered.
#pragma once

#include "NetworkControlSeams.h"

#include <functional>
#include <string>

class MWin;
class NetworkControl;

class NetworkPopups : public NetworkPrompts
{
public:
  explicit NetworkPopups(MWin* mwin) : mwin(mwin) {}
  NetworkPopups(const NetworkPopups&) = delete;
  NetworkPopups& operator=(const NetworkPopups&) = delete;
  MWin* Root() const { return mwin; }

  // NetworkPrompts
  bool InterfaceOn() override;
  bool PopupShown() override;
  void ClosePopup() override;
  bool TextEditActive() override;
  void LoggedInAgain(NetworkGameAgain game) override;
  void LoginFailed(const char* message) override;
  void LobbyServerLost() override;
  void CustomMessage(int number, const char* title, const char* text, bool withLink,
                     std::function<std::string(char answer)> closed) override;
  void OpeningPorts(std::function<void()> cancelled) override;
  void PortNotOpened(int port) override;
  void AskReportReason(int rows, const char* (*rowText)(int row),
                       std::function<void(char answer, int row)> chosen) override;
  void ReportOutcome(NetworkReportOutcome outcome, const char* reason, const char* detail) override;

  // ---- The lobby screen's own (each only when the interface is on and no popup is shown) ----------
  void ShowSleepHelp();
  void ShowPlayersHelp();
  void ShowChatHelp();
  // "Go online to the network help page?": yes leaves the lobby of the control current then for the page.
  void AskGoToHelpPage(std::function<NetworkControl*()> control);
  // The Sleep button: the session's refusal told, or the game put to sleep after a word.
  void Sleep(NetworkControl* control);

private:
  MWin* mwin;
  std::function<std::string(char)> customMessageClosed;
  std::function<void()> portsCancelled;
  const char* (*reasonText)(int) = nullptr;
  std::function<void(char, int)> reasonChosen;
  int reasonRow = -1;
  int* reasonRowPointer = &reasonRow;  // the reason panel writes through it
  std::function<NetworkControl*()> helpPageControl;
};
