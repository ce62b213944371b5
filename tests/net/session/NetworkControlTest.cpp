// NetworkControlTest.cpp - the network control's sleep mode (against the real lobby server on loopback:
// the worker's slower pace, the window's events, a join request from another game waking the sleeping
// host) and player reports to the test web service. The login, logout and hand-over tests, which also
// run under ThreadSanitizer, are in NetworkControlThreadTest.cpp.
#include "NetworkControlFixture.h"

#include "EngCompression.h"
#include "EngJson.h"
#include "EngMemory.h"

#include <cstdlib>

using namespace network_control_test;

namespace
{
TEST_F(NetworkControlTest, SleepSlowsTheWorkerAndAWakeRequestFromTheWorkerEndsIt)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  LoopbackLobby lobby(LobbyServerSettings{});
  ASSERT_NO_FATAL_FAILURE(StartSessionInAWindow(lobby));
  // Not logged in: the Sleep button is refused (the screen says why) and nothing sleeps.
  EXPECT_EQ(Control()->sleep.WhyNotSleep(), SessionSleep::Refusal::NotLoggedIn);
  EXPECT_FALSE(Control()->sleep.IsAsleepFlag());
  ASSERT_TRUE(Login(&screen));
  NetworkControl* control = Control();

  // Minimising the window while logged in puts the game to sleep, without a popup; minimising again
  // changes nothing; restoring it asks for the wake-up, which the next sleeping tick carries out. The
  // window's events come as the game passes them on, through its link.
  EXPECT_EQ(control->sleep.WhyNotSleep(), SessionSleep::Refusal::None);
  link->WindowWasMinimized(1);
  EXPECT_TRUE(control->sleep.IsAsleepFlag());
  EXPECT_FALSE(prompts.shown);
  link->WindowWasMinimized(1);
  EXPECT_TRUE(control->sleep.IsAsleepFlag());
  link->WindowWasMinimized(0);
  EXPECT_TRUE(RunUntil([&] { return !control->sleep.IsAsleepFlag(); }, 2));
  EXPECT_DOUBLE_EQ(control->worker.GetTickInterval(), 0.01);

  ASSERT_TRUE(control->sleep.GoToSleep());
  EXPECT_TRUE(control->sleep.IsAsleepFlag());
  EXPECT_TRUE(control->sleep.IsAsleep());
  EXPECT_FALSE(control->sleep.GoToSleep());
  EXPECT_TRUE(TestLogContains("Already asleep"));
  // The lobby client ticks every 50 ms while the game sleeps.
  EXPECT_DOUBLE_EQ(control->worker.GetTickInterval(), 0.05);
  control->sleep.HandleWindowWasMinimized(0);
  EXPECT_TRUE(RunUntil([&] { return !control->sleep.IsAsleepFlag(); }, 2));
  EXPECT_FALSE(control->sleep.DoWakeUp());
  EXPECT_TRUE(TestLogContains("Not asleep"));
}

// The host of a lobby game cannot sleep through the Sleep button, but minimising its window puts it to
// sleep all the same; the join request of another game then wakes it, and the request is shown.
TEST_F(NetworkControlTest, AJoinRequestFromAnotherGameWakesTheSleepingHost)
{
  if (!TestHaveDisplay())
    GTEST_SKIP() << "needs a display";
  LoopbackLobby lobby(LobbyServerSettings{});
  ASSERT_NO_FATAL_FAILURE(StartSessionInAWindow(lobby));
  ASSERT_TRUE(Login(&screen));
  ASSERT_TRUE(GuestLogsIn());
  ASSERT_TRUE(GuestSeesTheHostsGame()) << "no game listed";
  ASSERT_TRUE(WorkerSees(Control(), [](MpSystem* s) { return s->LobbyIsHosting(); }, 10));

  EXPECT_EQ(Control()->sleep.WhyNotSleep(), SessionSleep::Refusal::SettingUpGame);
  EXPECT_FALSE(Control()->sleep.IsAsleepFlag());

  Control()->sleep.HandleWindowWasMinimized(1);
  ASSERT_TRUE(Control()->sleep.IsAsleepFlag());
  EXPECT_DOUBLE_EQ(Control()->worker.GetTickInterval(), 0.05);
  RunUntil([] { return false; }, 1.0);  // a few sleeping frames: nothing wakes the host by itself
  ASSERT_TRUE(Control()->sleep.IsAsleepFlag());

  GuestControl()->worker.GetMpSystem()->GetLobbyGames()->RequestJoin(0);
  ASSERT_TRUE(RunUntil([&] { return !Control()->sleep.IsAsleepFlag(); }, 60)) << "the join request did not wake the host";
  EXPECT_DOUBLE_EQ(Control()->worker.GetTickInterval(), 0.01);
  EXPECT_TRUE(WorkerSees(Control(), [](MpSystem* s) { return s->GetLobbyGames()->ConnectionRequest().type == 2; }, 10))
      << "the request is not shown";
}


// ---- Player reports ------------------------------------------------------------------------------
class PlayerReportTest : public NetworkControlTest
{
protected:
  void SetUp() override
  {
    NetworkControlTest::SetUp();
    web->AddAccount("Bob", "secret", "b@example.com");
    ASSERT_TRUE(Account_SetSession("Bob", "b@example.com", web->IssueToken("Bob").c_str()));
    ASSERT_TRUE(link->Setup(MP_GAME_TYPE_PRIVATE, "Room", 1));
  }
  // The text of the last report the service received.
  std::string LastReport()
  {
    std::string text;
    for (const TestWebCall& call : web->Calls())
      if (call.path == "/cgi-bin/network/UpdateStats2IG.cgi")
        text = call.text;
    return text;
  }
  // Reports "Alice" for reason row, as the pre-game screen and the reason panel's answer would.
  void Report(int row)
  {
    Control()->reports.ReportPlayerExternal(7, "Alice", 2, "Alice", nullptr, nullptr);
    ASSERT_TRUE(prompts.Showing("AskReportReason"));
    prompts.ClosePopup();
    auto chosen = std::move(prompts.reasonChosen);
    ASSERT_TRUE(chosen);
    chosen(1, row);
  }
};

TEST_F(PlayerReportTest, ReportCarriesTheMembersInOrderSignedByTheReporter)
{
  game->chat = {{"Alice", "you are slow"}, {"Bob", "gg"}, {"Al~#ice", "hidden"}};
  Report(3);  // "Uses vulgar language": code 2, with the chat
  json::Object report;
  ASSERT_TRUE(EngJsonReadObjectFromString(&report, LastReport().c_str())) << LastReport();
  std::vector<std::string> members;
  for (auto it = report.begin(); it != report.end(); ++it)
    members.push_back(it.key());
  EXPECT_EQ(members, (std::vector<std::string>{"ui", "un", "pn", "rn", "gt", "np", "rp", "br", "v", "gv", "gn", "lv",
                                               "lp", "ch", "tk"}));
  EXPECT_EQ(report["ui"], 7);
  EXPECT_EQ(report["un"], "Alice");
  EXPECT_EQ(report["pn"], "Bob");
  EXPECT_EQ(report["rn"], "Room");
  EXPECT_EQ(report["gt"], 10);
  EXPECT_EQ(report["np"], 2);
  EXPECT_EQ(report["br"], 2);
  EXPECT_EQ(report["gn"], "Zorvik Lite");
  EXPECT_EQ(report["lp"], "ZorvikR3");
  EXPECT_FLOAT_EQ(report["gv"].get<float>(), 3.0f);
  // The chat: every usable line of every speaker, the "~#" line left out.
  std::string encoded = report["ch"].get<std::string>();
  EngZlibMakeBase64Standard(encoded.data());
  std::string chat(size_t(EngBase64::GetDecodedSize(int(encoded.size()))), '\0');
  int size = 0;
  EngBase64().Decode(encoded.c_str(), int(encoded.size()), chat.data(), &size);
  chat.resize(size_t(size));
  EXPECT_STREQ(chat.c_str(), "Alice~#1you are slow~#2Bob~#1gg~#2");
  EXPECT_TRUE(prompts.Showing("ReportOutcome", "Reported"));
}

// The panel lists the reasons, the first cancelling; a cancelled panel or the cancel row sends nothing.
TEST_F(PlayerReportTest, ThePanelOfReasonsAndItsCancels)
{
  Control()->reports.ReportPlayerExternal(7, "Alice", 2, "Alice", nullptr, nullptr);
  EXPECT_TRUE(prompts.Showing("AskReportReason", "[ Cancel ]|Quits games|Is abusive to players|Uses vulgar language|"
                                                 "Has an offensive bat image|Cheats|Behaves inappropriately|"
                                                 "Disconnecting during play"));
  prompts.ClosePopup();
  prompts.reasonChosen(0, 1);  // the panel closed without a choice
  prompts.reasonChosen(1, 0);  // "[ Cancel ]" chosen
  EXPECT_TRUE(LastReport().empty());
  // The report was dropped: the same player may be reported again.
  Control()->reports.ReportPlayerExternal(7, "Alice", 2, "Alice", nullptr, nullptr);
  EXPECT_TRUE(prompts.Showing("AskReportReason"));
}

TEST_F(PlayerReportTest, TheThreeRepliesGiveTheirPopupsAndAFailureAllowsAnotherReport)
{
  struct Case
  {
    const char* reply;
    const char* text;
    bool kept;  // the report stays stored (the same player cannot be reported again)
  } cases[] = {
      {"Y", "Reported", true},
      {"M Thank you, we will look into it.", "ServerMessage Thank you, we will look into it.", true},
      {"N", "NotCompleted N", false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.reply);
    web->SetReportReply(c.reply);
    Control()->reports.ClearExternalReport();
    Control()->reports.ReportPlayerExternal(7, "Alice", 2, "Alice", nullptr, nullptr);
    prompts.ClosePopup();
    const char ok = Control()->reports.DoReportPlayer(7);
    EXPECT_EQ(ok != 0, c.kept);
    EXPECT_TRUE(prompts.Showing("ReportOutcome", c.text)) << prompts.told.back().text;
    prompts.ClosePopup();
  }
  // Reported successfully: the same player a second time is refused.
  web->SetReportReply("Y");
  Control()->reports.ClearExternalReport();
  Control()->reports.ReportPlayerExternal(7, "Alice", 2, "Alice", nullptr, nullptr);
  prompts.ClosePopup();
  ASSERT_TRUE(Control()->reports.DoReportPlayer(7));
  prompts.ClosePopup();
  Control()->reports.ReportPlayerExternal(7, "Alice", 2, "Alice", nullptr, nullptr);
  EXPECT_TRUE(prompts.Showing("ReportOutcome", "AlreadyReported"));
}

TEST_F(PlayerReportTest, ChecksBeforeAnythingIsSent)
{
  // Abusive language without a line of the reported player: nothing is sent.
  game->chat = {{"Bob", "hello"}};
  Control()->reports.ReportPlayerExternal(7, "Alice", 2, "Alice", nullptr, nullptr);
  prompts.ClosePopup();
  EXPECT_FALSE(Control()->reports.DoReportPlayer(3));
  EXPECT_TRUE(prompts.Showing("ReportOutcome", "NoChatToReport"));
  EXPECT_TRUE(LastReport().empty());
  // A speaker that agrees with the reported name in its first 12 characters counts.
  game->chat = {{"Alexandrinas1", "rude"}};
  Control()->reports.ClearExternalReport();
  Control()->reports.ReportPlayerExternal(7, "Alexandrinas2", 2, "Alexandrinas2", nullptr, nullptr);
  prompts.ClosePopup();
  EXPECT_TRUE(Control()->reports.DoReportPlayer(2));
  prompts.ClosePopup();

  const std::string longName(65, 'n');
  struct Case
  {
    EngUInt16 id;
    const char* name;
    signed char players;
    const char* reported;
    const char* log;
  } cases[] = {
      {7, "", 2, "A", "No user name"},
      {7, longName.c_str(), 2, "A", "Name too long."},
      {0, "A", 2, "A", "No user id."},
      {7, "A", 0, "A", "Bad num players."},
      {7, "A", 2, "", "No player to report name"},
  };
  for (const Case& c : cases)
  {
    TestClearLog();
    Control()->reports.ClearExternalReport();
    Control()->reports.ReportPlayerExternal(c.id, c.name, c.players, c.reported, nullptr, nullptr);
    EXPECT_TRUE(TestLogContains(c.log)) << c.log;
    EXPECT_FALSE(prompts.shown);
  }
  TestClearLog();
  Control()->reports.ReportPlayerExternal(7, "A", 2, std::string(65, 'r').c_str(), nullptr, nullptr);
  EXPECT_TRUE(TestLogContains("Player to report name too long."));
}

TEST_F(PlayerReportTest, HelpPageAddress)
{
  EXPECT_EQ(Control()->reports.HelpPageUrl(),
            web->Url("/cgi-bin/network/HelpIG.cgi?game=ZorvikLite&version=3000&platform=L&gt1=11"));
}

// "Has an offensive bat image", as the pre-game and match screens report their opponent: the game's
// picture callback is asked for the file (the opponent's bat texture), its bytes and extension go with
// the report, and the report's sender members are the reporter's own, never the reported player's.
TEST_F(PlayerReportTest, TheBatImageReasonSendsTheOpponentsBatFromTheReporter)
{
  const std::string file = TestMakeTempDir("reportbat") + "/Bob_LoadedMpOppBat.tga";
  TestWriteFile(file, "the bat's texture");
  struct Picture
  {
    std::string file;
    int asked = 0;
  } picture{file};
  Control()->reports.ReportPlayerExternal(
      3, "Bob", 2, "Alice",
      [](char* release, void* data) -> const char* {
        auto* p = static_cast<Picture*>(data);
        ++p->asked;
        *release = 0;
        return p->file.c_str();
      },
      &picture);
  ASSERT_TRUE(prompts.Showing("AskReportReason"));
  prompts.ClosePopup();
  int row = -1;
  for (int r = 0; r < 10; ++r)
    if (std::string(Control()->reports.GetReportReasonText(r)) == "Has an offensive bat image")
      row = r;
  ASSERT_GT(row, 0);
  auto chosen = std::move(prompts.reasonChosen);
  ASSERT_TRUE(chosen);
  chosen(1, row);
  EXPECT_EQ(picture.asked, 1);
  json::Object report;
  ASSERT_TRUE(EngJsonReadObjectFromString(&report, LastReport().c_str())) << LastReport();
  EXPECT_EQ(report["ui"], 3);
  EXPECT_EQ(report["un"], "Bob");
  EXPECT_EQ(report["pn"], "Bob");  // the signed-in reporter, whose session signs it
  EXPECT_EQ(report["rp"], "Alice");
  EXPECT_EQ(report["br"], 4);
  EXPECT_EQ(report["ife"], "tga");
  std::string encoded = report["ifd"].get<std::string>();
  EngZlibMakeBase64Standard(encoded.data());
  std::string packed(size_t(EngBase64::GetDecodedSize(int(encoded.size()))), '\0');
  int packedSize = 0;
  EngBase64().Decode(encoded.c_str(), int(encoded.size()), packed.data(), &packedSize);
  unsigned size = 0;
  char* bytes = EngZlibUncompressData(packed.data(), unsigned(packedSize), &size);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(bytes, size), "the bat's texture");
  EngFree(bytes, 0, "test");
  EXPECT_TRUE(prompts.Showing("ReportOutcome", "Reported"));
}

// A bat picture file as the pre-game writes the opponent's: a TGA header and 256 x 256 pixels of 4 bytes
// (or size bytes in all). Painted: a bat's face with a little grain and its handle on a clear ground
// (about 20 KB compressed; the stock bat about 30 KB); else noise, which compresses worst.
std::string BatPictureFile(const char* folder, bool painted, size_t size = 18 + 256 * 256 * 4)
{
  std::string bytes(size, '\0');
  uint32_t state = 12345;
  for (size_t at = 18; at + 4 <= size; at += 4)
  {
    state = state * 1664525u + 1013904223u;
    const int pixel = int((at - 18) / 4), x = pixel % 256, y = pixel / 256;
    const bool face = (x - 128) * (x - 128) + (y - 110) * (y - 110) < 100 * 100;
    const bool handle = !face && std::abs(x - 128) < 14 && y > 200;
    const char grain = char((state >> 24) & 7);
    const char noise[4] = {char(state >> 24), char(state >> 16), char(state >> 8), char(state)};
    const char faceColour[4] = {char(40 + grain), char(40 + grain), char(200), char(255)};
    const char handleColour[4] = {90, 60, 30, char(255)};
    const char* colour = !painted ? noise : face ? faceColour : handle ? handleColour : nullptr;
    if (colour)
      bytes.replace(at, 4, colour, 4);
  }
  const std::string file = TestMakeTempDir(folder) + "/Alice_LoadedMpOppBat.tga";
  TestWriteFile(file, bytes);
  return file;
}

const char* PictureFile(char* release, void* file)
{
  *release = 0;
  return static_cast<std::string*>(file)->c_str();
}

// Every reason of the panel, as the match-over screen sends it to the real service: each answered
// "successful" (the service answers so only once the report is in its store), the bat picture of a whole
// painted bat texture included (a report of about 28 KB), and each report carrying its own reason code.
TEST_F(PlayerReportTest, EveryReasonIsAnsweredByTheService)
{
  std::string picture = BatPictureFile("reportall", true);
  game->chat = {{"Alice", "you play like a potato"}};
  for (int row = 1; row < 8; ++row)
  {
    SCOPED_TRACE(Control()->reports.GetReportReasonText(row));
    Control()->reports.ClearExternalReport();
    Control()->reports.ReportPlayerExternal(7, "Bob", 2, "Alice", &PictureFile, &picture);
    ASSERT_TRUE(prompts.Showing("AskReportReason"));
    prompts.ClosePopup();
    auto chosen = std::move(prompts.reasonChosen);
    ASSERT_TRUE(chosen);
    chosen(1, row);
    EXPECT_TRUE(prompts.Showing("ReportOutcome", "Reported")) << prompts.told.back().text;
    prompts.ClosePopup();
    json::Object report;
    ASSERT_TRUE(EngJsonReadObjectFromString(&report, LastReport().c_str()));
    EXPECT_EQ(report["rp"], "Alice");
    EXPECT_EQ(report["br"].get<int>() == 4, report.contains("ifd"));
  }
}

// A report the service does not take tells which reason it was and why; nothing past what any bat's
// picture can be is sent at all, and the largest picture with the longest names fits the largest report.
TEST_F(PlayerReportTest, AFailedReportNamesItsReasonAndWhy)
{
  std::string picture = BatPictureFile("reportfail", false);
  const char* path = "/cgi-bin/network/UpdateStats2IG.cgi";
  auto report = [&](int code) {
    Control()->reports.ClearExternalReport();
    Control()->reports.ReportPlayerExternal(7, "Bob", 2, "Alice", &PictureFile, &picture);
    prompts.ClosePopup();
    Control()->reports.DoReportPlayer(static_cast<signed char>(code));
  };
  struct Case
  {
    const char* reply;
    const char* outcome;
  } cases[] = {
      {"X BADD", "Refused 342 KB"},  // the service's bound below the report's size
      {"X NOTK", "SignInRefused"},
      {"X NODB", "ServerBusy"},
      {"X ZZZZ", "NotCompleted X ZZZZ"},
      {"", "NoAnswer"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.reply);
    TestHttpReply reply;
    reply.body = c.reply;
    web->SetReply(path, reply);
    report(4);
    EXPECT_TRUE(prompts.Showing("ReportOutcome", c.outcome)) << prompts.told.back().text;
    EXPECT_EQ(prompts.reportReason, "Has an offensive bat image");
  }
  web->ClearReply(path);

  // The longest names and the largest picture a bat's file can be still make a report the game sends.
  const std::string longest(64, 'w');
  picture = BatPictureFile("reportmost", false, SessionReports::kPictureMost);
  Control()->reports.ClearExternalReport();
  Control()->reports.ReportPlayerExternal(7, longest.c_str(), 2, longest.c_str(), &PictureFile, &picture);
  prompts.ClosePopup();
  web->SetReply(path, TestHttpReply{200, "Y"});
  EXPECT_TRUE(Control()->reports.DoReportPlayer(4));
  EXPECT_TRUE(prompts.Showing("ReportOutcome", "Reported")) << prompts.told.back().text;
  // (An answer the test fixed leaves the call's text as it came: the payload is read here.)
  std::string body = web->Calls().back().text;
  while (!body.empty() && body.back() == '\0')
    body.pop_back();
  const std::string sent = TestWebService::DecodePayload("VTZ_DW_QMT_85", body);
  EXPECT_GT(sent.size(), SessionReports::kPictureMost);
  EXPECT_LE(sent.size() + 1, SessionReports::kReportTextMost);
  web->ClearReply(path);

  // A file larger than any bat's is not read, nor sent.
  picture = BatPictureFile("reporthuge", false, SessionReports::kPictureMost + 1);
  const size_t calls = web->Calls().size();
  report(4);
  EXPECT_TRUE(prompts.Showing("ReportOutcome", "TooLarge 258 KB")) << prompts.told.back().text;
  EXPECT_EQ(prompts.reportReason, "Has an offensive bat image");
  EXPECT_EQ(web->Calls().size(), calls);
}
}  // namespace

// ---- Removal ---------------------------------------------------------------------------------------
// A callback inside the session's own tick ends the network game (as the game does when a network game
// ends): the session is not deleted under its own tick but first thing in the next one.
TEST_F(NetworkControlTest, ASessionRemovedInsideItsOwnTickGoesAtTheStartOfTheNext)
{
  ASSERT_TRUE(link->Setup(MP_GAME_TYPE_PRIVATE, "Room", 0));
  Mp* session = link->GetMp(0);
  session->SetNetworkControlDestroyedCB([](void* self) { static_cast<NetworkGame*>(self)->RemoveNow(); }, link.get());
  session->NetworkControlThreadHasBeenDestroyed();
  EXPECT_EQ(link->Tick(), 0);
  EXPECT_EQ(link->GetMp(1), session);  // still there: its tick was running
  EXPECT_EQ(session->GetNetworkControl(1), nullptr);
  link->Tick();
  EXPECT_EQ(link->GetMp(1), nullptr);
  // Outside a tick it goes at once.
  ASSERT_TRUE(link->Setup(MP_GAME_TYPE_PRIVATE, "Room", 0));
  link->RemoveNow();
  EXPECT_EQ(link->GetMp(1), nullptr);
}

// ---- The computer's sleep ---------------------------------------------------------------------------
// Logged in on the lobby screen, the computer goes to sleep: the start screen comes, the player is
// logged out and, outside a network game, the session goes at once. In a network game the session
// stays for the game and the pre-game is told the player is away; the logout ends the lobby's thread
// and with it the network control, so waking tells the pre-game the player is back.
TEST_F(NetworkControlTest, TheComputersSleepLogsOutOfTheLobbyAndKeepsOnlyANetworkGamesSession)
{
  LoopbackLobby lobby(LobbyServerSettings{});
  ASSERT_TRUE(lobby.IsRunning());
  UseLobby(lobby);
  ASSERT_TRUE(StartSession(*link));
  ASSERT_TRUE(Login(&screen));
  game->current = kLobby;
  link->ComputerSleepingCB(1);
  EXPECT_EQ(game->current, kStart);
  EXPECT_EQ(link->GetMp(1), nullptr);
  link->ComputerSleepingCB(0);
  EXPECT_EQ(link->GetMp(1), nullptr);
  EXPECT_EQ(game->suspended, std::vector<int>{0});

  game->suspended.clear();
  game->inNetworkGame = true;
  game->current = EngFourCC("tmPG");
  ASSERT_TRUE(StartSession(*link));
  game->current = EngFourCC("tmPG");
  ASSERT_TRUE(Login(&screen));
  link->ComputerSleepingCB(1);
  EXPECT_NE(link->GetMp(1), nullptr);
  EXPECT_EQ(game->current, EngFourCC("tmPG"));
  EXPECT_EQ(game->suspended, std::vector<int>{1});
  EXPECT_TRUE(RunUntil([&] { return !HasControl(); }, 10)) << "the logout did not end the lobby's thread";
  link->ComputerSleepingCB(0);
  EXPECT_EQ(game->suspended, (std::vector<int>{1, 0}));
}
