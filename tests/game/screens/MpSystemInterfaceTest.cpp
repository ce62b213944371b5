// The lobby overlay on the lobby screen's real widgets (device type 0): which widgets each lobby state
// enables and what the info label says, the games and game-players tables' texts, the invite and join
// picks, and the indicator's count, player events and messages.
#include "LayoutTestSupport.h"
#include "MpSystemInterface.h"
#include "NetworkLayouts.h"

#include "EngControllers.h"
#include "EngLanguages.h"
#include "EngMain.h"
#include "MpSystem.h"
#include "MWinTabPanel.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
MpLobbyPlayer Player(int userId, const char* name, bool us = false)
{
  MpLobbyPlayer p;
  p.tableId = userId;
  p.userId = userId;
  p.name = name;
  p.isOurself = us;
  p.details = MP_DETAILS_RECEIVED;
  p.status = MP_PLAYER_FREE;
  p.inLobby = true;
  return p;
}
MpLobbyGamePlayer GamePlayer(int userId, uint8_t status = 8)
{
  MpLobbyGamePlayer p;
  p.tableId = p.userId = userId;
  p.status = status;
  return p;
}

class LobbyOverlay : public LayoutTest
{
protected:
  void SetUp() override
  {
    LayoutTest::SetUp();
    lobby = std::make_unique<Concrete<NetworkCollectionController>>(screens.get());
    ASSERT_EQ(lobby->CreateCollection(mwin.get()), 1);
    overlay = std::make_unique<MpSystemInterface>(nullptr, "MPSI", 0);
    auto* w = lobby.get();
    overlay->SetLobbyWidgets({w->Get(NetworkW::Players), w->Get(NetworkW::Games), w->Get(NetworkW::CreateGame),
                              w->Get(NetworkW::JoinGame), w->Get(NetworkW::Status), w->Get(NetworkW::Info),
                              w->GetWindowP()->GetHideButton(), w->Get(NetworkW::GamePlayers),
                              w->Get(NetworkW::GameInvite), w->Get(NetworkW::GameStart), w->Get(NetworkW::GameEnd)});
    MpLobbyState& s = overlay->State();
    s.sessionOk = true;
    s.loginStatus = 2;
    s.haveUserInfo = true;
    s.ourTableId = s.ourUserId = 1;
    s.players = {Player(1, "Alice", true)};
  }
  void TearDown() override
  {
    overlay.reset();
    lobby.reset();
    LayoutTest::TearDown();
  }
  // The enabled widgets among the game widgets and Back, as a word each.
  std::string Enabled()
  {
    const std::pair<const char*, MWinButton*> all[] = {
      {"players", lobby->Get(NetworkW::Players)}, {"games", lobby->Get(NetworkW::Games)},
      {"create", lobby->Get(NetworkW::CreateGame)}, {"join", lobby->Get(NetworkW::JoinGame)},
      {"back", lobby->GetWindowP()->GetHideButton()}, {"gamePlayers", lobby->Get(NetworkW::GamePlayers)},
      {"invite", lobby->Get(NetworkW::GameInvite)}, {"start", lobby->Get(NetworkW::GameStart)},
      {"end", lobby->Get(NetworkW::GameEnd)}};
    std::string out;
    for (const auto& [name, b] : all)
      if (b && b->IsEnabled())
        out += std::string(out.empty() ? "" : " ") + name;
    return out;
  }
  std::string Info() { return lobby->Get(NetworkW::Info)->GetTextP(0); }
  MWinTabPanel* Table(NetworkW w) { return lobby->Get<MWinTabPanel>(w); }

  std::unique_ptr<Concrete<NetworkCollectionController>> lobby;
  std::unique_ptr<MpSystemInterface> overlay;
};
}  // namespace

TEST_F(LobbyOverlay, EachLobbyStateEnablesItsWidgetsAndSaysWhatToDo)
{
  struct Case
  {
    const char* what;
    std::function<void(MpLobbyState&)> set;
    const char* enabled;
    const char* info;
  };
  const MpLobbyPlayer bob = Player(2, "Bob"), cy = Player(3, "Cy");
  const Case cases[] = {
    {"offline", [](MpLobbyState& s) { s.sessionOk = false; }, "back", "You are offline."},
    {"alone in the lobby", [](MpLobbyState&) {}, "create back", "Nobody else online at the moment."},
    // Logged out after a login (the server went): the lists are emptied while the client logs in again.
    {"reconnecting", [](MpLobbyState& s) { s.loginStatus = 0; s.players.clear(); }, "back",
     "Reconnecting to the lobby server..."},
    {"lobby without games", [&](MpLobbyState& s) { s.players.push_back(bob); }, "create back",
     "Create a game for someone to join."},
    {"lobby with one game", [&](MpLobbyState& s) { s.players.push_back(bob); s.games = {MpLobbyGame{{GamePlayer(2)}}}; },
     "games create join back", "Create or join a game"},
    {"not in the lobby ourselves", [&](MpLobbyState& s) { s.players[0].inLobby = false; s.players.push_back(bob); },
     "back", "Create a game for someone to join."},
    {"hosting alone", [](MpLobbyState& s) { s.created = true; s.current.players = {GamePlayer(1, 1)}; },
     "gamePlayers end", "Nobody else online yet to join your game."},
    {"hosting, room and someone online", [&](MpLobbyState& s) {
       s.created = true; s.players.push_back(bob); s.current.players = {GamePlayer(1, 1)}; },
     "players gamePlayers invite end", "Invite some players to join your game."},
    {"hosting a full game, all connected", [&](MpLobbyState& s) {
       s.created = true; s.players.push_back(bob); s.current.players = {GamePlayer(1, 1), GamePlayer(2, 8)}; },
     "gamePlayers start end", "Press \"Start\" to begin the game."},
    {"hosting a full game, one connecting", [&](MpLobbyState& s) {
       s.created = true; s.players.push_back(bob); s.current.players = {GamePlayer(1, 1), GamePlayer(2, 3)}; },
     "gamePlayers end", "Waiting for players to connect..."},
    {"hosting with room for a third", [&](MpLobbyState& s) {
       s.maxPlayers = 3; s.created = true; s.players = {Player(1, "Alice", true), bob, cy};
       s.current.players = {GamePlayer(1, 1), GamePlayer(2, 8)}; },
     "players gamePlayers invite start end", "Press \"Start\" to play or wait for more players."},
    {"joined, connecting", [&](MpLobbyState& s) {
       s.joined = true; s.players.push_back(bob); s.current.players = {GamePlayer(2, 1), GamePlayer(1, 4)}; },
     "gamePlayers end", "Waiting for players to connect..."},
    {"joined a full game", [&](MpLobbyState& s) {
       s.joined = true; s.players.push_back(bob); s.current.players = {GamePlayer(2, 1), GamePlayer(1, 8)}; },
     "gamePlayers end", "Waiting for host to start game..."},
    {"starting", [&](MpLobbyState& s) { s.starting = true; s.created = true; s.players.push_back(bob); }, "",
     "Starting the game..."},
  };
  for (const Case& c : cases)
  {
    MpLobbyState& s = overlay->State();
    MpLobbyState fresh = s;
    c.set(s);
    overlay->UpdateButtons(0, 1);
    EXPECT_EQ(Enabled(), c.enabled) << c.what;
    EXPECT_EQ(Info(), c.info) << c.what;
    s = fresh;
    s.sessionOk = true;
  }
}

// Offline (the lobby entered while its server is away), the tables are empty but keep their headings.
TEST_F(LobbyOverlay, OfflineEmptiesTheTablesAndHidesTheStatusLabel)
{
  MpLobbyState& s = overlay->State();
  s.players.push_back(Player(2, "Bob"));
  s.games = {MpLobbyGame{{GamePlayer(2)}}};
  overlay->UpdateButtons(0, 1);
  overlay->SetStausButtonText("Hello");
  EXPECT_TRUE(lobby->Get(NetworkW::Status)->IsVisible());
  EXPECT_EQ(Table(NetworkW::Games)->GetNumRows(), 1);
  s.sessionOk = false;
  overlay->UpdateButtons(0, 0);
  for (NetworkW table : {NetworkW::Players, NetworkW::Games, NetworkW::GamePlayers})
    EXPECT_EQ(Table(table)->GetNumRows(), 0);
  EXPECT_EQ(Table(NetworkW::Players)->GetNumColumns(), 5);
  EXPECT_EQ(Table(NetworkW::Games)->GetNumColumns(), 2);
  EXPECT_EQ(Table(NetworkW::GamePlayers)->GetNumColumns(), 2);
  EXPECT_FALSE(lobby->Get(NetworkW::Status)->IsVisible());
}

TEST_F(LobbyOverlay, TheGamesTableCutsLongNamesSaysYouAndListsFivePlayersOfAFullGame)
{
  MpLobbyState& s = overlay->State();
  s.players = {Player(1, "Alice", true), Player(2, "Bartholomew"), Player(3, "Christabel"), Player(4, "Di"),
               Player(5, "Ed"), Player(6, "Flo"), Player(7, "Gus")};
  MpLobbyGame seven;
  for (int id : {2, 1, 3, 4, 5, 6, 7})
    seven.players.push_back(GamePlayer(id));
  s.games = {seven, MpLobbyGame{{GamePlayer(1), GamePlayer(99)}}, MpLobbyGame{{GamePlayer(3)}}, MpLobbyGame{}};
  overlay->UpdateLobbyGamesList();
  MWinTabPanel* games = Table(NetworkW::Games);
  ASSERT_EQ(games->GetNumRows(), 4);
  auto cell = [&](int row, int column) {
    const char* t = MpSystemInterface::FillLobbyGamesTabPanelCB(row, column, games);
    return std::string(t ? t : "(none)");
  };
  EXPECT_EQ(cell(-1, 0), "Host");
  EXPECT_EQ(cell(-1, 1), "Other Players");
  EXPECT_EQ(cell(0, 0), "Bartholo..");                       // 11 characters: 8 and ".."
  EXPECT_EQ(cell(0, 1), "You, Christabel, Di, Ed, Flo, ");    // 10 characters whole; a seventh left out
  EXPECT_EQ(cell(1, 0), "You");
  EXPECT_EQ(cell(1, 1), "?");                                  // not in the players list
  EXPECT_EQ(cell(2, 1), "");                                   // a game of one
  EXPECT_EQ(cell(3, 0), "?");                                  // a game without players
  EXPECT_EQ(cell(9, 0), "");                                   // beyond the list
}

TEST_F(LobbyOverlay, TheGamePlayersTableShowsStatusesAndTheLevelColumnFollowsTheGameType)
{
  const std::map<std::pair<int, int>, std::string> statuses = {
    {{0, 0}, "(not set)"}, {{1, 0}, "Hosting."},          {{8, 0}, "Connected."},
    {{9, 0}, "Perparing..."}, {{7, 4}, "Does not want to play."}, {{7, 8}, ""},
    {{7, 1}, "Unknown Error."}, {{11, 0}, "Unknown"}};
  for (const auto& [key, text] : statuses)
    EXPECT_EQ(MpSystemInterface::GamePlayerStatusText(key.first, key.second), text);

  MpLobbyState& s = overlay->State();
  s.players.push_back(Player(2, "Bob"));
  s.created = true;
  s.current.players = {GamePlayer(1, 1), GamePlayer(2, 3), GamePlayer(42, 5)};
  overlay->UpdateLobbyGameDetails();
  MWinTabPanel* table = Table(NetworkW::GamePlayers);
  ASSERT_EQ(table->GetNumRows(), 3);
  EXPECT_STREQ(MpSystemInterface::FillLobbyGamePlayersTabPanelCB(0, 0, table), "You");
  EXPECT_STREQ(MpSystemInterface::FillLobbyGamePlayersTabPanelCB(1, 0, table), "Bob");
  EXPECT_STREQ(MpSystemInterface::FillLobbyGamePlayersTabPanelCB(1, 1, table), "Connecting...");
  EXPECT_STREQ(MpSystemInterface::FillLobbyGamePlayersTabPanelCB(2, 0, table), "");
  EXPECT_STREQ(MpSystemInterface::FillLobbyGamePlayersTabPanelCB(2, 1, table), "?");

  const struct
  {
    int type;
    bool ranked;
    bool shown;
  } levels[] = {{MP_LOBBY_TYPE_COMPETITIVE, false, true}, {MP_LOBBY_TYPE_CASUAL, false, false},
                {MP_LOBBY_TYPE_CASUAL, true, true},       {10, true, false}};
  for (const auto& l : levels)
  {
    s.gameType = l.type;
    s.casualGamesRanked = l.ranked;
    overlay->UpdatePlayersList();
    EXPECT_EQ(Table(NetworkW::Players)->GetColumn(1)->hidden == 0, l.shown) << l.type << " " << l.ranked;
  }
  // The level, once the details came and when it is not 0; Country and Device are drawn, not written.
  s.players[1].level = 1520;
  s.players[0].level = 0;
  MWinTabPanel* players = Table(NetworkW::Players);
  EXPECT_STREQ(MpSystemInterface::FillPlayersTabPanelCB(1, 1, players), "1520");
  EXPECT_EQ(MpSystemInterface::FillPlayersTabPanelCB(0, 1, players), nullptr);
  s.players[1].details = 1;
  EXPECT_EQ(MpSystemInterface::FillPlayersTabPanelCB(1, 1, players), nullptr);
  EXPECT_STREQ(MpSystemInterface::FillPlayersTabPanelCB(1, 4, players), "Unknown");
  EXPECT_STREQ(MpSystemInterface::FillPlayersTabPanelCB(-1, 3, players), "Device");
  EXPECT_EQ(MpSystemInterface::FillPlayersTabPanelCB(0, 3, players), nullptr);
}

TEST_F(LobbyOverlay, InviteAndJoinPickTheOnlyChoiceOrAskForOne)
{
  MpLobbyState& s = overlay->State();
  s.players.push_back(Player(2, "Bob"));
  s.created = true;
  s.current.players = {GamePlayer(1, 1)};
  overlay->UpdateButtons(0, 1);
  ASSERT_TRUE(overlay->InvitePressed());
  EXPECT_EQ(overlay->Requests().inviteList, std::vector<int>{1});  // the row that is not ours
  EXPECT_EQ(Table(NetworkW::Players)->GetNumSelectedRows(), 0);

  s.players.push_back(Player(3, "Cy"));
  overlay->UpdatePlayersList();
  overlay->Requests() = MpLobbyRequests();
  EXPECT_FALSE(overlay->InvitePressed());
  EXPECT_FALSE(overlay->Requests().invite);
  EXPECT_EQ(std::string(lobby->Get(NetworkW::Status)->GetTextP(0)), "Select some players first to invite.");

  s.created = false;
  s.current.players.clear();
  s.games = {MpLobbyGame{{GamePlayer(2)}}};
  overlay->UpdateButtons(0, 1);
  ASSERT_TRUE(overlay->JoinGamePressed());
  EXPECT_EQ(overlay->Requests().joinIndex, 0);
  s.games.push_back(MpLobbyGame{{GamePlayer(3)}});
  overlay->UpdateLobbyGamesList();
  EXPECT_FALSE(overlay->JoinGamePressed());
  EXPECT_EQ(std::string(lobby->Get(NetworkW::Status)->GetTextP(0)), "Select a game first to join.");
}

TEST_F(LobbyOverlay, TheIndicatorCountsHoldsTenEventsAndSplitsLongTitles)
{
  NetworkOverlaySettings settings;
  settings.textureFile = "Data/Common/Online.png";
  settings.showCount = 1;
  overlay->ApplySettings(settings, &font, mwin.get());

  overlay->State().players.resize(150);
  EXPECT_STREQ(overlay->CountText(), "99");
  settings.showCount = 0;
  overlay->ApplySettings(settings, &font, mwin.get());
  EXPECT_STREQ(overlay->CountText(), "");
  overlay->UpdateRenderVariables();
  EXPECT_FLOAT_EQ(overlay->GetStatusBoxRect().width, 37 * EngInterfaceScaleX);

  // Events before the display values exist are dropped; then ten at most, the oldest going first.
  MpSystemInterface fresh(nullptr, nullptr, 0);
  fresh.AddListText("Early", "GB", 'W', 1);
  EXPECT_EQ(fresh.GetNumEvents(), 0);
  for (int i = 0; i < 11; ++i)
    overlay->AddListText(("Player" + std::to_string(i)).c_str(), "GB", 'W', 1);
  ASSERT_EQ(overlay->GetNumEvents(), 10);
  EXPECT_STREQ(overlay->GetEvent(0).name, "Player1");
  overlay->AddListText("AVeryLongPlayerNameIndeed", "GB", 'W', 0);
  EXPECT_STREQ(overlay->GetEvent(9).name, "AVeryLongPlayerN...");

  // A 40-character title is split at the first blank from position 15 when it lies within 30.
  overlay->ShowMessage("Connection to the lobby was lost just now", nullptr);
  EXPECT_STREQ(overlay->GetMessageLine(0), "Connection to the");
  EXPECT_STREQ(overlay->GetMessageLine(1), "lobby was lost just now");
  overlay->ShowMessage("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJ KLMN", nullptr);
  EXPECT_STREQ(overlay->GetMessageLine(0), "ABCDEFGHIJKLMNOPQRSTUVWXYZABC");
  EXPECT_STREQ(overlay->GetMessageLine(1), "");
  overlay->ShowMessage("Title", "Text");
  EXPECT_STREQ(overlay->GetMessageLine(1), "Text");
  // The message goes after 4 s.
  EngMainTime += 4.5;
  overlay->TickListTexts();
  EXPECT_FALSE(overlay->IsMessageShown());
}

// A connection request waits for the player (login status 3): the controller answers its popup
// (directions move the highlight, A answers for the highlighted button, Y rejects); the answer is left
// for the lobby thread. (The mouse's Accept and Reject are clicked in the drawn popup: the screenshot
// tests, where the font measures the buttons.)
TEST_F(LobbyOverlay, TheConnectionRequestsPopupIsAnsweredByControllerAndTheMenuSteered)
{
  NetworkOverlaySettings settings;
  settings.textureFile = "Data/Common/Online.png";
  overlay->ApplySettings(settings, &font, mwin.get());
  overlay->UpdateRenderVariables();
  MpLobbyState& s = overlay->State();
  s.loginStatus = 3;
  s.request.type = 2;
  s.request.name = "Bob";
  auto pad = [&](int action, int state = ENG_ACTION_RELEASED) {
    EngControllersAction a = {action, state, 0};
    return overlay->ProcessControllerInput(&a);
  };
  const struct
  {
    const char* what;
    std::function<void()> act;
    bool accepted;
  } cases[] = {
    {"up, then A", [&] { pad(ENG_ACTION_DPAD_UP); EXPECT_EQ(overlay->GetHighlightedPopupButton(), 1); pad(ENG_ACTION_A); },
     true},
    {"right, then A", [&] { pad(ENG_ACTION_DPAD_RIGHT); EXPECT_EQ(overlay->GetHighlightedPopupButton(), 2); pad(ENG_ACTION_A); },
     false},
    {"down, right, left, then A", [&] {
       pad(ENG_ACTION_DPAD_DOWN); pad(ENG_ACTION_DPAD_RIGHT); pad(ENG_ACTION_DPAD_LEFT);
       EXPECT_EQ(overlay->GetHighlightedPopupButton(), 1);
       EXPECT_EQ(pad(ENG_ACTION_A, ENG_ACTION_PRESSED), 1);  // held, not yet answered
       EXPECT_FALSE(overlay->Requests().answer);
       pad(ENG_ACTION_A); }, true},
    {"Y", [&] { pad(ENG_ACTION_DPAD_UP); pad(ENG_ACTION_Y); }, false},
  };
  for (const auto& c : cases)
  {
    overlay->Requests() = MpLobbyRequests();
    c.act();
    EXPECT_TRUE(overlay->Requests().answer) << c.what;
    EXPECT_EQ(overlay->Requests().accept, c.accepted) << c.what;
    EXPECT_EQ(overlay->GetHighlightedPopupButton(), 0) << c.what;  // answered: nothing stays lit
  }
  EXPECT_TRUE(mwin->IsControllerMode());
  // A without a highlighted button answers nothing.
  overlay->Requests() = MpLobbyRequests();
  EXPECT_EQ(pad(ENG_ACTION_A), 1);
  EXPECT_FALSE(overlay->Requests().answer);

  // Without a waiting request the controller steers the status box's menu: up goes to the next higher
  // item, never past the top; Y closes it.
  s.loginStatus = 2;
  s.request = MpLobbyConnectionRequest();
  EXPECT_EQ(pad(ENG_ACTION_DPAD_UP), 0);  // menu closed: not the overlay's
  EXPECT_EQ(pad(ENG_ACTION_A), 0);        // nor A away from the status box
  const _Dimension box = overlay->GetStatusBoxRect();
  MoveTo(box.x + box.width / 2, box.y + box.height / 2);
  EXPECT_EQ(pad(ENG_ACTION_A, ENG_ACTION_PRESSED), 1);  // A over the box is the overlay's ...
  EXPECT_FALSE(overlay->IsMenuOpen());
  EXPECT_EQ(pad(ENG_ACTION_A), 1);                      // ... and its release opens the menu
  ASSERT_TRUE(overlay->IsMenuOpen());
  pad(ENG_ACTION_DPAD_DOWN);
  EXPECT_EQ(overlay->GetHighlightedMenuItem(), 0);
  pad(ENG_ACTION_DPAD_UP);
  pad(ENG_ACTION_DPAD_UP);
  pad(ENG_ACTION_DPAD_UP);
  EXPECT_EQ(overlay->GetHighlightedMenuItem(), 2);
  pad(ENG_ACTION_DPAD_DOWN);
  EXPECT_EQ(overlay->GetHighlightedMenuItem(), 1);
  EXPECT_EQ(pad(ENG_ACTION_Y), 1);
  EXPECT_FALSE(overlay->IsMenuOpen());
  EXPECT_FALSE(overlay->Requests().answer);
}

// The Level column without rankings from the lobby server: the network play level each player's game
// gives (the level's name), a ranking level when the server sends one, nothing when neither is known.
TEST_F(LobbyOverlay, TheLevelColumnShowsThePlayLevelWhenTheServerSendsNoRanking)
{
  ASSERT_TRUE(EngLanguagesInit("Data/Texts", "English", 0) && EngLanguagesInitFinished());
  MpLobbyState& s = overlay->State();
  s.gameType = MP_LOBBY_TYPE_COMPETITIVE;
  s.players = {Player(1, "Alice", true), Player(2, "Bob"), Player(3, "Carl"), Player(4, "Dora")};
  s.players[0].playLevel = MpSystemPlayLevelFromExtraInfo(MpSystemExtraInfoWithPlayLevel(0).c_str());
  s.players[1].playLevel = MpSystemPlayLevelFromExtraInfo(MpSystemExtraInfoWithPlayLevel(7).c_str());
  s.players[2].playLevel = 3;
  s.players[2].level = 1520;
  overlay->UpdatePlayersList();
  MWinTabPanel* players = Table(NetworkW::Players);
  EXPECT_EQ(players->GetColumn(1)->hidden, 0);
  EXPECT_STREQ(MpSystemInterface::FillPlayersTabPanelCB(0, 1, players), "Beginner");
  EXPECT_STREQ(MpSystemInterface::FillPlayersTabPanelCB(1, 1, players), "Champion");
  EXPECT_STREQ(MpSystemInterface::FillPlayersTabPanelCB(2, 1, players), "1520");
  EXPECT_EQ(MpSystemInterface::FillPlayersTabPanelCB(3, 1, players), nullptr);
  EngLanguagesExit();
}

// A press and its release come in different frames, and the lobby updates its buttons between them
// whenever its state changes: a button that stays enabled keeps the press (Create and Join pressed while
// a player came or a games list arrived did nothing); one that goes off drops it.
TEST_F(LobbyOverlay, APressHeldWhileTheLobbyUpdatesIsKeptByAButtonThatStaysEnabled)
{
  MpLobbyState& s = overlay->State();
  s.games = {MpLobbyGame{{GamePlayer(2)}}};
  s.players.push_back(Player(2, "Bob"));
  overlay->UpdateButtons(0, 1);
  for (NetworkW id : {NetworkW::CreateGame, NetworkW::JoinGame})
  {
    MWinButton* button = lobby->Get(id);
    const _Dimension* d = button->GetScreenDimensionP();
    MoveTo(d->x + d->width / 2, d->y + d->height / 2);
    Press();
    ASSERT_TRUE(button->IsPressed()) << button->GetTextP(0);
    s.players.push_back(Player(int(s.players.size()) + 1, "Cy"));
    overlay->UpdateButtons(0, 1);
    EXPECT_TRUE(button->IsPressed()) << button->GetTextP(0);
    Release();
    EXPECT_FALSE(button->IsPressed()) << button->GetTextP(0);
  }

  MWinButton* create = lobby->Get(NetworkW::CreateGame);
  const _Dimension* d = create->GetScreenDimensionP();
  MoveTo(d->x + d->width / 2, d->y + d->height / 2);
  Press();
  ASSERT_TRUE(create->IsPressed());
  s.joined = true;  // the game we asked to join took us meanwhile: Create goes off
  s.current.players = {GamePlayer(2), GamePlayer(1, 1)};
  overlay->UpdateButtons(0, 1);
  EXPECT_FALSE(create->IsEnabled());
  EXPECT_FALSE(create->IsPressed());
}
