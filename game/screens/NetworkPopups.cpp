// NetworkPopups.cpp - the network session's popups and their texts (NetworkPopups.h).
#include "NetworkPopups.h"

#include "EngGoOnline.h"
#include "EngMiscSystem.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinWindow.h"
#include "NetworkControl.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

// ================================================================================================
// The interface's state
// ================================================================================================

bool NetworkPopups::InterfaceOn() { return mwin->IsOn(); }

// The answer comes from the toolkit and not from a flag kept here, so it does not tell which popup
// is shown.
bool NetworkPopups::PopupShown() { return mwin->IsPopupOn(); }

// Touches none of the stored callbacks. Each stays in its member until its popup's answer takes it
// or the next question of the same kind overwrites it.
void NetworkPopups::ClosePopup() { mwin->PopupCloseIfOn(); }

bool NetworkPopups::TextEditActive() { return mwin->IsTextEditActive(); }

// ================================================================================================
// The lobby server
// ================================================================================================

namespace
{
// Also serves as the mark by which ShowsServerLost recognises the popup, so LobbyServerLost has to
// pass exactly this text.
constexpr const char* kServerLostText =
    "The connection to the lobby server was lost.\n\nThe game logs in again by itself as soon as the server is back.";

// The popup shown now is the news of the loss.
bool ShowsServerLost(MWin* mwin)
{
  // Each step may yield null: no popup, no "MSG" button in it, or a button without text. All of
  // these count as "not the news of the loss", and strcmp is reached only with a real string.
  MWinWindow* popup = mwin->IsPopupOn() ? mwin->GetPopupWindow() : nullptr;
  MWinButton* message = popup ? popup->GetButtonFromID("MSG", 0) : nullptr;
  return message && message->GetTextP() && std::strcmp(message->GetTextP(), kServerLostText) == 0;
}
}  // namespace

// Replaces the news of the loss by the news of the return. With another popup open, or the
// interface off, the message is dropped and not kept for later.
void NetworkPopups::LoggedInAgain(NetworkGameAgain game)
{
  // Indexed by the value of NetworkGameAgain, so the order must follow that enum, and a new
  // enumerator needs a text here or the index runs past the end.
  static const char* const kTexts[] = {
      "The lobby server is back: you are logged in again.",
      "The lobby server is back: you are logged in again.\n\nYour game is listed again.",
      "The lobby server is back: you are logged in again.\n\nYour game was closed when the server was lost: create it "
      "again to play.",
  };
  // The news of the loss, still open, gives way to the news of the return; any other popup is left.
  if (ShowsServerLost(mwin))
    mwin->PopupCloseIfOn();
  // Asked afresh after the close above: if the loss was showing, the way is now free; if some
  // other popup was, it still is.
  if (mwin->IsOn() && !mwin->IsPopupOn())
    mwin->PopupMessage("Lobby Server", kTexts[int(game)]);
}

void NetworkPopups::LoginFailed(const char* message) { mwin->PopupMessage("Login Failed", message); }

void NetworkPopups::LobbyServerLost() { mwin->PopupMessage("Lobby Server Lost", kServerLostText); }

// The number picks the kind of popup and withLink adds the second button "Go Online". The caller's
// function gets the player's answer and returns the address to open, or an empty string for none,
// so the decision to go online lies with the caller.
void NetworkPopups::CustomMessage(int number, const char* title, const char* text, bool withLink,
                                  std::function<std::string(char answer)> closed)
{
  // Kept in a member because the toolkit's callback captures nothing and gets just a void pointer,
  // through which it finds its way back to this object.
  customMessageClosed = std::move(closed);
  MWinPopupDoneCallback done = [](MWin* root, char answer, void* self) {
    // Moved into a local before it is called, so that a callback which opens another custom
    // message can store a new function without destroying the one still running.
    auto callback = std::move(static_cast<NetworkPopups*>(self)->customMessageClosed);
    const std::string address = callback ? callback(answer) : std::string();
    if (!address.empty())
      VariousGoOnline(root, nullptr, address.c_str(), 0, 0, 1, 1);
  };
  // The texts are set ahead of the call that opens the popup, as in OpeningPorts and
  // PortNotOpened.
  if (withLink)
    mwin->PopupSetButtonTexts("Ok", "Go Online");
  switch (number)
  {
    case 1:
      mwin->PopupMessageForTime(title, text, 5.0, 1);
      break;
    case 2:
    case 3:
      if (withLink)
        mwin->PopupOkCancel(title, text, done, this);
      else
        mwin->PopupMessageWithCB(title, text, done, this);
      break;
    // Takes every number outside 1 to 3, zero and negatives included. Without a link it is shown
    // as an error; with one it looks the same as 2 and 3.
    default:
      if (withLink)
        mwin->PopupOkCancel(title, text, done, this);
      else
        mwin->PopupErrorWithCB(title, text, done, this);
      break;
  }
}

// ================================================================================================
// Ports
// ================================================================================================

void NetworkPopups::OpeningPorts(std::function<void()> cancelled)
{
  // The popup has the single button "Cancel", so its handler ignores which answer came and just
  // runs this function. The ports themselves are opened elsewhere; this only puts up the notice.
  portsCancelled = std::move(cancelled);
  mwin->PopupSetButtonTexts("Cancel", nullptr);
  mwin->PopupMessageWithCB(nullptr, "Opening Ports...", [](MWin*, char, void* self) {
    auto callback = std::move(static_cast<NetworkPopups*>(self)->portsCancelled);
    if (callback)
      callback();
  }, this);
}

void NetworkPopups::PortNotOpened(int port)
{
  // Long enough for any int: the words take 19 characters, the longest number 11 and the
  // terminator 1, which makes 31.
  char title[64];
  std::snprintf(title, sizeof(title), "Error opening port %d", port);
  mwin->PopupSetButtonTexts("Ok", "Forums");
  mwin->PopupOkCancel(title, "You may have problems connecting.\n\nSee the game's forums for more information.",
                      [](MWin* root, char answer, void*) {
                        // "Forums" is the label of the second button, the cancel side, so answer 0
                        // is the one that opens the page and "Ok" merely closes the popup.
                        if (answer == 0)
                          VariousGoToWebsitePage(root, nullptr, "/forums", 1, 0, 1, 0);
                      },
                      this);
}

// ================================================================================================
// Player reports
// ================================================================================================

void NetworkPopups::AskReportReason(int rows, const char* (*rowText)(int row),
                                    std::function<void(char answer, int row)> chosen)
{
  // Stored because the panel asks for its row texts through a callback that knows only this
  // object; the function must stay valid while the panel is open.
  reasonText = rowText;
  reasonChosen = std::move(chosen);
  // Clears the row of an earlier report. If the player answers without picking one, the callback
  // receives -1, so it has to check the row before using it as an index.
  reasonRow = -1;
  // The panel is given the address of this pointer, so it is aimed at reasonRow again before each
  // use. It points into the object itself, one reason why a copy of the object would not work.
  reasonRowPointer = &reasonRow;
  mwin->PopupPanel("Select a reason for reporting this player", nullptr, rows, rows, 300, 300,
                   [](int row, MWinButton*, void* self) -> const char* {
                     auto* popups = static_cast<NetworkPopups*>(self);
                     return popups->reasonText ? popups->reasonText(row) : "";
                   },
                   1, &reasonRowPointer, nullptr,
                   [](MWin*, char answer, void* self) {
                     auto* popups = static_cast<NetworkPopups*>(self);
                     auto callback = std::move(popups->reasonChosen);
                     if (callback)
                       callback(answer, popups->reasonRow);
                   },
                   this);
}

void NetworkPopups::ReportOutcome(NetworkReportOutcome outcome, const char* reason, const char* detail)
{
  // A std::string must not be built from null, so a missing detail becomes an empty text.
  const std::string said = detail ? detail : "";
  // A report that did not go through says which reason it was and why, so that the player knows whether
  // to try again, sign in first, or tell the server's operator.
  auto failed = [&](const std::string& why) {
    // With the reason "Spam", the outcome NotCompleted and the detail "500", the popup reads: Your
    // report did not complete. Reason: Spam. The server answered "500". Without a reason that
    // paragraph is left out.
    std::string text = "Your report did not complete.\n\n";
    if (reason && reason[0])
      text += "Reason: " + std::string(reason) + "\n\n";
    mwin->PopupError((text + why).c_str());
  };
  // There is no default, so an outcome added to the enum shows nothing until it gets a case here.
  // Outcomes that explain themselves skip the common opening.
  switch (outcome)
  {
    case NetworkReportOutcome::AlreadyReported:
      mwin->PopupError("You have already reported this player.");
      break;
    case NetworkReportOutcome::NoChatToReport:
      mwin->PopupError("There are no chat texts to report.");
      break;
    case NetworkReportOutcome::NoImage:
      mwin->PopupError("No image is available.");
      break;
    case NetworkReportOutcome::ImageNotLoaded:
      mwin->PopupError("The image could not be loaded.");
      break;
    case NetworkReportOutcome::TooLarge:
      failed("It is larger than any report the game sends (" + said + "), so it was not sent.");
      break;
    case NetworkReportOutcome::NotSent:
      failed("The server could not be reached. Check your connection, then report again.");
      break;
    case NetworkReportOutcome::NoAnswer:
      failed("No communication was received from the server.");
      break;
    case NetworkReportOutcome::SignInRefused:
      failed("The server no longer accepts your sign-in (the account's password may have changed). Sign in again "
             "(Network Game offers it), then report again.");
      break;
    case NetworkReportOutcome::ServerBusy:
      failed("The server could not store it just now. Please report again later.");
      break;
    case NetworkReportOutcome::Refused:
      failed("The server refused it: it could not read it, or it takes no report as large as this one (" + said +
             "). Please tell the server's operator.");
      break;
    // Shows the detail alone; the reason is not mentioned.
    case NetworkReportOutcome::ServerMessage:
      mwin->PopupMessageNoTitle(said.c_str());
      break;
    case NetworkReportOutcome::Reported:
      mwin->PopupMessageNoTitle("Your report was successful.");
      break;
    case NetworkReportOutcome::NotCompleted:
      failed("The server answered \"" + said + "\".");
      break;
  }
}

// ================================================================================================
// The lobby screen's own
// ================================================================================================

void NetworkPopups::ShowSleepHelp()
{
  // A request made while another popup is up is dropped, not queued. The two help texts below work
  // alike.
  if (mwin->IsOn() && !mwin->IsPopupOn())
    mwin->PopupMessageNoTitle("Pressing \"Sleep\" puts the game in sleep mode.\n\nThis minimizes the program and stops "
                              "it using your computer's resources.\n\nIf someone wants you to play a game, the game "
                              "will wake from sleep.\n\nYou can click the program's icon on the taskbar any time to "
                              "wake the game.");
}

void NetworkPopups::ShowPlayersHelp()
{
  if (mwin->IsOn() && !mwin->IsPopupOn())
    mwin->PopupMessageNoTitle("Information about the \"Level\" (ranking) column is shown in your profile page.\n\n"
                              "Players who's names are shown darker have not verified their account yet.");
}

void NetworkPopups::ShowChatHelp()
{
  if (mwin->IsOn() && !mwin->IsPopupOn())
    mwin->PopupMessageNoTitle("As well as typing in the field provided, you can also press the Spacebar key to start "
                              "a chat, and the Enter key to send it.\n\nOnly players that are listed as \"In Lobby\", "
                              "\"Hosting\" and \"Joining\" can see and reply to chat texts.");
}

// Takes a function that finds the control, not a pointer, since the control may have been replaced
// or be gone by the time the player answers.
void NetworkPopups::AskGoToHelpPage(std::function<NetworkControl*()> control)
{
  if (!control || !mwin->IsOn() || mwin->IsPopupOn())
    return;
  helpPageControl = std::move(control);
  mwin->PopupOkCancel(nullptr, "Go online to the network help page?", [](MWin* root, char answer, void* self) {
    auto current = std::move(static_cast<NetworkPopups*>(self)->helpPageControl);
    // The control is looked up only on a yes. A null result means there is no session to leave,
    // and the page is not opened.
    NetworkControl* asked = current && answer != 0 ? current() : nullptr;
    if (!asked)
      return;
    // The lobby is left first, and the address is held in a local so that the pointer handed on
    // stays valid during the call.
    const std::string url = asked->LeaveForHelpPage();
    VariousGoOnline(root, nullptr, url.c_str(), 0, 0, 1, 0);
  }, this);
}

// Uses the control during this call only and stores nothing, so a plain pointer is enough here,
// unlike for the help page.
void NetworkPopups::Sleep(NetworkControl* control)
{
  if (!control || !mwin->IsOn() || mwin->IsPopupOn())
    return;
  switch (control->sleep.WhyNotSleep())
  {
    case SessionSleep::Refusal::NotLoggedIn:
      mwin->PopupMessageNoTitle("You must be logged in to use this feature.");
      return;
    case SessionSleep::Refusal::SettingUpGame:
      mwin->PopupMessageNoTitle("You can not sleep while setting up a game.");
      return;
    // Refused without a word, because a join request is waiting for the player's attention.
    case SessionSleep::Refusal::JoinRequestShown:
      return;
    case SessionSleep::Refusal::None:
      break;
  }
  mwin->PopupMessageForTime("Sleeping", "Going to sleep...\n\nPress the program's icon on the taskbar to wake it.", 5.0,
                            0);
  mwin->PopupMessageNoButtons(nullptr, "Asleep");
  // Frames are drawn by hand because control does not return to the main loop before GoToSleep;
  // otherwise "Asleep" would not reach the screen in time.
  EngMiscRenderFrameNow(1, 0, 0);
  EngMiscRenderFrameNow(1, 0, 0);
  // Closed before sleeping, so that neither the waking player nor the error message below meets a
  // leftover "Asleep" popup.
  mwin->PopupCloseIfOn();
  if (!control->sleep.GoToSleep())
    mwin->PopupMessageNoTitle("Error trying to sleep.");
}
