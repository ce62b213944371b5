// NetworkPopupsTest.cpp - the network session's popups on the toolkit: what each thing the session says
// shows (title and text), the lobby screen's own help texts, and the answers handed back to the session.
#include "NetworkPopups.h"

#include "../../Engine/MWin/MWinTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Drives NetworkPopups against a live test toolkit and reads back what the player would see, with
// no session behind it. The fixture builds the toolkit, then the popups on top of it, and its
// helpers reach the popup window that is open at the moment. One test runs a table of calls and
// compares each popup's title and text, then checks which popups give way to others. The other
// presses buttons and checks what arrives in the callbacks handed over with the popup. Both lean
// on there being one current popup, so a popup left open affects the call that follows.
class NetworkPopupsTest : public MWinTest
{
protected:
  // The base class goes first because the lines after it already use mwin. The popups come last,
  // on a toolkit that has its font and has been started.
  void SetUp() override
  {
    MWinTest::SetUp();
    AddTestFont(mwin.get(), &font);
    mwin->Startup();
    popups = std::make_unique<NetworkPopups>(mwin.get());
  }
  // Reverse order of SetUp: the popups were given a plain pointer to the toolkit, so they go while
  // it still exists.
  void TearDown() override
  {
    popups.reset();
    MWinTest::TearDown();
  }
  // With no popup open this gives "(none)", so a failed comparison prints something readable
  // instead of following a null pointer.
  std::string Title() { return mwin->GetPopupWindow() ? mwin->GetPopupWindow()->GetTitle() : "(none)"; }
  // The message as written: the line breaks the toolkit put in to wrap it are spaces again.
  std::string Text()
  {
    // Both the window and its "MSG" button may be absent; either case ends as "(none)".
    MWinWindow* w = mwin->GetPopupWindow();
    MWinButton* message = w ? w->GetButtonFromID("MSG", 0) : nullptr;
    std::string text = message ? message->GetTextP(0) : "(none)";
    // Only a line break standing alone becomes a space; a pair is a paragraph break and stays. So
    // "back:\nyou" reads "back: you", while "lost.\n\nThe" is unchanged: the first of the pair
    // sees a break after it, the second still sees one before it. A lone break at the very start
    // or end also becomes a space.
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n' && (i == 0 || text[i - 1] != '\n') && (i + 1 == text.size() || text[i + 1] != '\n'))
        text[i] = ' ';
    return text;
  }
  // The player presses the popup's button (OK or CANCEL).
  void Press(const char* button)
  {
    // The press is only queued here and takes effect in the Tick below, so a caller can check the
    // answer as soon as Press returns. A failed assertion leaves this helper only, not the test
    // that called it.
    ASSERT_TRUE(mwin->AddMessageToQueue("MWIN_POPUP", "MWIN_POPUP_WIN", button, MWIN_MSG_CALL_CALLBACKS));
    mwin->Tick();
  }

  // The toolkit is given this font's address. As a member it outlives TearDown, where the toolkit
  // is taken down.
  EngFont font;
  std::unique_ptr<NetworkPopups> popups;
};

// Expected texts are written unwrapped, as Text() returns them. For the report outcomes the second
// argument is the reason and the third a detail: NotCompleted with "Cheats" and "X WHAT" must give
// "Reason: Cheats" and then the server's answer in quotes.
TEST_F(NetworkPopupsTest, EachThingTheSessionSaysShowsItsTitleAndText)
{
  struct Case
  {
    const char* name;
    // The entries capture nothing and receive the popups as an argument, so the table only
    // describes the calls; each is made in the loop below.
    std::function<void(NetworkPopups&)> say;
    const char* title;  // null: not looked at (the toolkit's own error title)
    const char* text;
  } cases[] = {
      {"logged in again", [](NetworkPopups& p) { p.LoggedInAgain(NetworkGameAgain::None); }, "Lobby Server",
       "The lobby server is back: you are logged in again."},
      {"logged in again, the game listed", [](NetworkPopups& p) { p.LoggedInAgain(NetworkGameAgain::Listed); },
       "Lobby Server", "The lobby server is back: you are logged in again.\n\nYour game is listed again."},
      {"logged in again, the game closed", [](NetworkPopups& p) { p.LoggedInAgain(NetworkGameAgain::Closed); },
       "Lobby Server",
       "The lobby server is back: you are logged in again.\n\nYour game was closed when the server was lost: create it "
       "again to play."},
      {"login failed", [](NetworkPopups& p) { p.LoginFailed("Your version is too old."); }, "Login Failed",
       "Your version is too old."},
      {"server lost", [](NetworkPopups& p) { p.LobbyServerLost(); }, "Lobby Server Lost",
       "The connection to the lobby server was lost.\n\nThe game logs in again by itself as soon as the server is back."},
      {"opening ports", [](NetworkPopups& p) { p.OpeningPorts([] {}); }, "", "Opening Ports..."},
      {"port not opened", [](NetworkPopups& p) { p.PortNotOpened(43710); }, "Error opening port 43710",
       "You may have problems connecting.\n\nSee the game's forums for more information."},
      {"custom message", [](NetworkPopups& p) { p.CustomMessage(2, "Notice", "Tournament tonight", false, nullptr); },
       "Notice", "Tournament tonight"},
      {"already reported", [](NetworkPopups& p) { p.ReportOutcome(NetworkReportOutcome::AlreadyReported, nullptr, nullptr); },
       nullptr, "You have already reported this player."},
      {"no chat", [](NetworkPopups& p) { p.ReportOutcome(NetworkReportOutcome::NoChatToReport, nullptr, nullptr); }, nullptr,
       "There are no chat texts to report."},
      {"no image", [](NetworkPopups& p) { p.ReportOutcome(NetworkReportOutcome::NoImage, nullptr, nullptr); }, nullptr,
       "No image is available."},
      {"image not loaded", [](NetworkPopups& p) { p.ReportOutcome(NetworkReportOutcome::ImageNotLoaded, nullptr, nullptr); },
       nullptr, "The image could not be loaded."},
      {"no answer", [](NetworkPopups& p) { p.ReportOutcome(NetworkReportOutcome::NoAnswer, nullptr, nullptr); }, nullptr,
       "Your report did not complete.\n\nNo communication was received from the server."},
      {"server's words", [](NetworkPopups& p) { p.ReportOutcome(NetworkReportOutcome::ServerMessage, nullptr, "Thanks."); }, "",
       "Thanks."},
      {"reported", [](NetworkPopups& p) { p.ReportOutcome(NetworkReportOutcome::Reported, nullptr, nullptr); }, "",
       "Your report was successful."},
      // A report that did not go through names its reason and says why.
      {"not completed",
       [](NetworkPopups& p) { p.ReportOutcome(NetworkReportOutcome::NotCompleted, "Cheats", "X WHAT"); }, nullptr,
       "Your report did not complete.\n\nReason: Cheats\n\nThe server answered \"X WHAT\"."},
      {"refused",
       [](NetworkPopups& p) { p.ReportOutcome(NetworkReportOutcome::Refused, "Has an offensive bat image", "41 KB"); },
       nullptr,
       "Your report did not complete.\n\nReason: Has an offensive bat image\n\nThe server refused it: it could not "
       "read it, or it takes no report as large as this one (41 KB). Please tell the server's operator."},
      {"too large",
       [](NetworkPopups& p) { p.ReportOutcome(NetworkReportOutcome::TooLarge, "Has an offensive bat image", "900 KB"); },
       nullptr,
       "Your report did not complete.\n\nReason: Has an offensive bat image\n\nIt is larger than any report the "
       "game sends (900 KB), so it was not sent."},
      {"not sent", [](NetworkPopups& p) { p.ReportOutcome(NetworkReportOutcome::NotSent, "Quits games", nullptr); },
       nullptr,
       "Your report did not complete.\n\nReason: Quits games\n\nThe server could not be reached. Check your "
       "connection, then report again."},
      {"sign-in refused",
       [](NetworkPopups& p) { p.ReportOutcome(NetworkReportOutcome::SignInRefused, "Cheats", nullptr); }, nullptr,
       "Your report did not complete.\n\nReason: Cheats\n\nThe server no longer accepts your sign-in (the "
       "account's password may have changed). Sign in again (Network Game offers it), then report again."},
      {"server busy", [](NetworkPopups& p) { p.ReportOutcome(NetworkReportOutcome::ServerBusy, "Cheats", nullptr); },
       nullptr,
       "Your report did not complete.\n\nReason: Cheats\n\nThe server could not store it just now. Please report "
       "again later."},
      {"sleep help", [](NetworkPopups& p) { p.ShowSleepHelp(); }, "",
       "Pressing \"Sleep\" puts the game in sleep mode.\n\nThis minimizes the program and stops it using your "
       "computer's resources.\n\nIf someone wants you to play a game, the game will wake from sleep.\n\nYou can "
       "click the program's icon on the taskbar any time to wake the game."},
      {"players help", [](NetworkPopups& p) { p.ShowPlayersHelp(); }, "",
       "Information about the \"Level\" (ranking) column is shown in your profile page.\n\nPlayers who's names are "
       "shown darker have not verified their account yet."},
      {"chat help", [](NetworkPopups& p) { p.ShowChatHelp(); }, "",
       "As well as typing in the field provided, you can also press the Spacebar key to start a chat, and the Enter "
       "key to send it.\n\nOnly players that are listed as \"In Lobby\", \"Hosting\" and \"Joining\" can see and reply "
       "to chat texts."},
  };
  // One popup per entry, each starting from a closed one.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Without this, the previous entry's popup would still be up, and calls that wait for an open
    // popup would leave its text in place.
    mwin->PopupCloseIfOn();
    c.say(*popups);
    // Stops the whole test here, since the comparisons after it would only read "(none)".
    ASSERT_TRUE(popups->PopupShown());
    // Only a null title skips the check; an empty one is still compared.
    if (c.title)
    {
      EXPECT_EQ(Title(), c.title);
    }
    EXPECT_EQ(Text(), c.text);
  }
  // The words of the lobby server's return and the help texts wait for a popup already shown.
  mwin->PopupCloseIfOn();
  // A popup that isn't one of the session's own, to stand in the way of the next two calls.
  mwin->PopupMessageNoTitle("Another");
  popups->LoggedInAgain(NetworkGameAgain::None);
  popups->ShowChatHelp();
  EXPECT_EQ(Text(), "Another");
  // But the news of the loss, left open, gives way to the news of the return.
  mwin->PopupCloseIfOn();
  popups->LobbyServerLost();
  // The same call that had to wait above; the only difference is which popup is open, and nothing
  // closes it in between.
  popups->LoggedInAgain(NetworkGameAgain::None);
  EXPECT_EQ(Title(), "Lobby Server");
  EXPECT_EQ(Text(), "The lobby server is back: you are logged in again.");
}

TEST_F(NetworkPopupsTest, TheAnswersGoBackToTheSession)
{
  // The custom message's "Go Online" (cancel, 0) and OK (1) answers reach the session, once each.
  std::vector<int> answers;
  // The answer comes as a char and is stored as an int, so it compares as a number. The string
  // returned is the address to open.
  popups->CustomMessage(3, "Notice", "See the site", true, [&](char answer) {
    answers.push_back(answer);
    return std::string();  // no address: nothing opens
  });
  Press("CANCEL");
  EXPECT_FALSE(popups->PopupShown());
  popups->CustomMessage(4, "Warning", "Be nice", false, [&](char answer) {
    answers.push_back(answer);
    return std::string();
  });
  Press("OK");
  // Comparing the whole list checks order and count together: a callback run twice would make it
  // longer than two.
  EXPECT_EQ(answers, (std::vector<int>{0, 1}));

  // The ports' Cancel ends the opening.
  int cancelled = 0;
  // Counted rather than flagged, so that a second call for one press would show.
  popups->OpeningPorts([&] { cancelled++; });
  Press("OK");  // the one button, reading "Cancel"
  EXPECT_EQ(cancelled, 1);

  // The reasons' panel: a closed panel answers 0.
  std::vector<std::pair<int, int>> chosen;
  // The panel asks for each row's words by number, with row 0 as the cancel entry. The second
  // callback receives the answer together with the row.
  popups->AskReportReason(3, [](int row) { return row == 0 ? "[ Cancel ]" : "A reason"; },
                          [&](char answer, int row) { chosen.push_back({answer, row}); });
  EXPECT_EQ(Title(), "Select a reason for reporting this player");
  // Closes the panel without picking a reason.
  Press("CANCEL");
  // Guards the chosen[0] below, and checks that closing reports exactly once.
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].first, 0);

  // The help page's question without a session left to ask: nothing happens.
  popups->AskGoToHelpPage([] { return static_cast<NetworkControl*>(nullptr); });
  // The session is asked for through a callback, which here gives null. The cast in it is needed
  // because a bare nullptr would give the lambda the wrong return type.
  EXPECT_EQ(Text(), "Go online to the network help page?");
  Press("OK");
  // Pressing OK must still close the question when there is no session to act on it.
  EXPECT_FALSE(popups->PopupShown());
}
}  // namespace
