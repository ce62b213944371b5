// The league screens' behaviour on the game's screen manager (no device): the players' choice and its
// OK button, the settings' remembered values and speed limit, the fixture list's pages and play
// button, the player's match screen for best of 1 and a finished match, and the slots screen's erase
// and damaged slots.
#include "../program/ScreensTestSupport.h"

#include "DesignServices.h"
#include "EngEncryption.h"
#include "EngFile.h"
#include "EngLanguages.h"
#include "EngPrefFolder.h"
#include "Layouts.h"
#include "League.h"
#include "SimulatedMatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace
{
std::string Text(const char* token) { return EngLanguagesGetStringOrDefault(token, 0, token); }

void PlayerWinsOrLowerPerson(SimulatedGame* games, int count, SimulatedGamesGate*)
{
  for (SimulatedGame& g : std::span(games, size_t(count)))
  {
    g.bWon = g.personB < g.personA;
    g.pointsA = g.bWon ? 4 : 11;
    g.pointsB = g.bWon ? 11 : 4;
  }
}
}  // namespace

class LeagueScreenTest : public ScreensTest
{
protected:
  void SetUp() override
  {
    ScreensTest::SetUp();
    PrefFolderSetFolderName(("LeagueScreenTest" + std::to_string(++runs)).c_str());
    ASSERT_TRUE(EngEncryptionInit("LeagueScreenKey"));
    options = std::make_unique<PlayerOptions>();
    memset(options.get(), 0, sizeof(PlayerOptions));
    options->Settings.GameSpeed = 2;
    options->Settings.GameLength = 11;
    Design().options[0] = options.get();
    snprintf(Design().playerName, sizeof Design().playerName, "%s", "Screener");
    LeagueResetVariables();
    LeagueSetSimulator(&PlayerWinsOrLowerPerson);
  }
  void TearDown() override
  {
    LeagueNoteScreens(nullptr);
    LeagueSetSimulator(nullptr);
    Design().options[0] = nullptr;
    Design().playerName[0] = 0;
    ScreensTest::TearDown();
  }
  static void DrawUp(std::initializer_list<int> candidates, int bestOf)
  {
    LeagueHeader& h = League().header;
    std::fill(std::begin(h.candidates), std::end(h.candidates), EngUInt8(0));
    for (int c : candidates)
      h.candidates[c] = 1;
    h.legs = 1;
    h.gamesPerMatch = static_cast<EngInt8>(bestOf);
    LeagueInitLeague();
  }
  MWinButton* StartButton() { return Frame()->GetStartButton(); }
  static std::string Shown(MWinButton* b) { return b ? b->GetShownText(0) : "<none>"; }

  static inline int runs = 0;
  std::unique_ptr<PlayerOptions> options;
};

TEST_F(LeagueScreenTest, PlayersChoiceNeedsThreePlayersForItsOkButton)
{
  screens->GoToScreen(SCREEN_lPLR);
  auto* c = LeaguePlayersCollectionController::singleton;
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(StartButton()->IsVisible());  // every entry chosen at first: six players
  c->ButtonsCallback(c->Get(LeaguePlayersW::SelectNone), nullptr);
  EXPECT_FALSE(StartButton()->IsVisible());
  MWinButton* panel = c->Get(LeaguePlayersW::Multisel);
  panel->PanelSetSelected(0, 1);
  panel->PanelSetSelected(3, 1);
  c->ButtonsCallback(panel, nullptr);
  EXPECT_FALSE(StartButton()->IsVisible());
  EXPECT_EQ(Shown(c->Get(LeaguePlayersW::NumPlayers)), "2 " + Text("PLAYERS_SELECTED"));
  panel->PanelSetSelected(5, 1);
  c->ButtonsCallback(panel, nullptr);
  EXPECT_TRUE(StartButton()->IsVisible());
  const LeagueHeader& h = League().header;
  EXPECT_EQ(std::vector<int>(h.candidates, h.candidates + 8), (std::vector<int>{1, 0, 0, 1, 0, 1, 0, 0}));
  EXPECT_STREQ(panel->PanelGetEntryText(0), "Screener");
}

TEST_F(LeagueScreenTest, NewLeagueSettingsKeepTheirChoicesAndLimitTheSpeed)
{
  options->Settings.GameSpeed = 7;
  League().header.gamesPerMatch = 5;
  screens->GoToScreen(SCREEN_lNEW);
  auto* c = LeagueNewCollectionController::singleton;
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(options->Settings.GameSpeed, 2);
  // The lists' positions are stored at once: one leg, best of 1, the hardest difficulty.
  EXPECT_EQ(League().header.legs, 1);
  EXPECT_EQ(League().header.gamesPerMatch, 1);
  EXPECT_EQ(League().header.difficulty, 2);
  c->Get(LeagueNewW::NumberGames)->ListSetPosNoCallback(1);
  _MWinButtonCallbackInfo chosen{};
  chosen.listEvent = 1;
  c->ButtonsCallback(c->Get(LeagueNewW::NumberGames), &chosen);
  EXPECT_EQ(League().header.gamesPerMatch, 3);
  // Another visit shows the last choice again.
  screens->GoToScreen(SCREEN_STAR);
  screens->GoToScreen(SCREEN_lNEW);
  EXPECT_EQ(LeagueNewCollectionController::singleton->Get(LeagueNewW::NumberGames)->ListGetPos(), 1);
  EXPECT_EQ(League().header.gamesPerMatch, 3);
}

TEST_F(LeagueScreenTest, FixtureListPagesAndTheComputerLeagueWithoutPlayButton)
{
  // 16 matches: two pages.
  LeagueState& l = League();
  DrawUp({1, 2, 3, 4}, 1);
  l.header.matches = 16;
  for (int i = 6; i < 16; ++i)
    l.matches[i] = l.matches[i % 6];
  screens->GoToScreen(SCREEN_lSCH);
  auto* c = LeagueScheduleCollectionController::singleton;
  ASSERT_NE(c, nullptr);
  MWinButton *prev = c->Get(LeagueScheduleW::PrevScreen), *next = c->Get(LeagueScheduleW::NextScreen);
  EXPECT_TRUE(next->IsVisible() && next->IsEnabled());
  EXPECT_FALSE(prev->IsVisible());
  EXPECT_FALSE(StartButton()->IsVisible());  // nobody human plays
  c->ButtonsCallback(next, nullptr);
  EXPECT_EQ(l.header.pageStart, 15);
  EXPECT_TRUE(prev->IsVisible());
  EXPECT_FALSE(next->IsVisible());
  EXPECT_EQ(Shown(c->Get(LeagueScheduleW::Player1Name2)), " ");  // row 17 does not exist

  // Six matches: one page, both buttons off; the league plays itself out while the list is shown.
  DrawUp({1, 2, 3, 4}, 3);
  screens->GoToScreen(SCREEN_lSTN);
  screens->GoToScreen(SCREEN_lSCH);
  c = LeagueScheduleCollectionController::singleton;
  EXPECT_FALSE(c->Get(LeagueScheduleW::PrevScreen)->IsEnabled());
  EXPECT_FALSE(c->Get(LeagueScheduleW::NextScreen)->IsEnabled());
  for (int tick = 0; tick < 6 * 2 * 2 + 2 && !LeagueIsFinished(); ++tick)
    c->TickCB();
  ASSERT_TRUE(LeagueIsFinished());
  c->TickCB();  // the rest after the last game
  c->TickCB();
  EXPECT_EQ(Shown(c->Get(LeagueScheduleW::Status)), Text("LEAGUE_FINISHED"));
  EXPECT_STREQ(c->Get(LeagueScheduleW::Status)->GetShownText(1), "");  // no last simulated score under it
  EXPECT_EQ(Shown(c->Get(LeagueScheduleW::Player1Games1)), std::to_string(l.matches[0].gamesA));
  EXPECT_FALSE(StartButton()->IsVisible());
}

TEST_F(LeagueScreenTest, PlayersMatchScreenFromStartToContinue)
{
  LeagueState& l = League();
  DrawUp({0, 1, 2}, 1);
  screens->GoToScreen(SCREEN_lSCH);
  auto* schedule = LeagueScheduleCollectionController::singleton;
  // The computer persons' match (if it comes first) is played; then the player's is awaited.
  for (int tick = 0; tick < 8 && !LeagueCurrentMatchHasHuman(); ++tick)
    schedule->TickCB();
  ASSERT_TRUE(LeagueCurrentMatchHasHuman());
  schedule->TickCB();
  schedule->TickCB();
  EXPECT_EQ(Shown(schedule->Get(LeagueScheduleW::Status)), Text("AWAITING_USER"));
  ASSERT_TRUE(StartButton()->IsVisible());
  const int current = l.header.currentMatch;
  Frame()->StartCB();  // Play Game
  ASSERT_EQ(screens->GetCurrentScreen(), SCREEN_lUGM);
  auto* c = LeagueUsergameCollectionController::singleton;
  EXPECT_EQ(Shown(StartButton()), Text("START_GAME"));
  EXPECT_EQ(Shown(c->Get(LeagueUsergameW::BestOfText)), Text("BEST_OF_1_GAME"));
  EXPECT_EQ(Shown(c->Get(LeagueUsergameW::Name1)), "Screener");

  // The player wins the game: the match is over and the league saved; the screen offers to go on.
  LeagueGameOver(0, 11, 6);
  EXPECT_TRUE(EngFileExists(LeagueGetFileName(), 0));
  screens->GoToScreen(SCREEN_lUGM);
  c = LeagueUsergameCollectionController::singleton;
  EXPECT_EQ(Shown(StartButton()), Text("CONTINUE_LEAGUE"));
  EXPECT_EQ(std::string(Frame()->GetTitle()), [] {
    std::string t = Text("LEAGUE_MATCH_OVER");
    for (char& ch : t)
      ch = char(toupper(static_cast<unsigned char>(ch)));
    return t;
  }());
  EXPECT_FALSE(c->Get(LeagueUsergameW::Schedule)->IsEnabled());
  EXPECT_FALSE(c->Get(LeagueUsergameW::Standings)->IsEnabled());
  Frame()->StartCB();  // Continue League: back to the fixture list it came from
  EXPECT_EQ(l.header.currentMatch, current + 1);
  EXPECT_EQ(screens->GetCurrentScreen(), SCREEN_lSCH);
}

TEST_F(LeagueScreenTest, SlotsScreenErasesAtOnceAndKeepsDamagedSlotsOut)
{
  LeagueState& l = League();
  for (int s : {0, 2})
  {
    DrawUp({1, 2, 3}, 1);
    l.currentSlot = s;
    LeagueSave();
  }
  // Slot 3 damaged: its used byte is neither 0 nor 1.
  std::vector<EngUInt8> plain(LEAGUE_FILE_SIZE);
  ASSERT_TRUE(EngEncryptionReadFromFileAndDecrypt(LeagueGetFileName(), plain.data(), LEAGUE_FILE_SIZE));
  plain[4 + 2 * sizeof(LeagueData)] = 7;
  ASSERT_TRUE(EngEncryptionEncryptAndWriteToFile(LeagueGetFileName(), plain.data(), int(plain.size())));

  screens->GoToScreen(SCREEN_lSEL);
  auto* c = LeagueSelectCollectionController::singleton;
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(Shown(c->Get(LeagueSelectW::Load1)), Text("CONTINUE_LEAGUE"));
  EXPECT_TRUE(c->Get(LeagueSelectW::Erase1)->IsVisible());
  EXPECT_EQ(Shown(c->Get(LeagueSelectW::Load2)), Text("START_NEW_LEAGUE"));
  EXPECT_FALSE(c->Get(LeagueSelectW::Erase2)->IsVisible());
  EXPECT_FALSE(c->Get(LeagueSelectW::Load3)->IsVisible());
  EXPECT_FALSE(c->Get(LeagueSelectW::Erase3)->IsVisible());
  EXPECT_EQ(Shown(c->Get(LeagueSelectW::Load3)), "---");

  c->ButtonsCallback(c->Get(LeagueSelectW::Erase1), nullptr);
  EXPECT_EQ(Shown(c->Get(LeagueSelectW::Load1)), Text("START_NEW_LEAGUE"));
  std::vector<EngUInt8> after(LEAGUE_FILE_SIZE);
  ASSERT_TRUE(EngEncryptionReadFromFileAndDecrypt(LeagueGetFileName(), after.data(), LEAGUE_FILE_SIZE));
  EXPECT_EQ(after[4], LEAGUE_SLOT_EMPTY);
  EXPECT_TRUE(std::equal(after.begin() + 4 + 2 * sizeof(LeagueData), after.begin() + 4 + 3 * sizeof(LeagueData),
                         plain.begin() + 4 + 2 * sizeof(LeagueData)));
  // A press on the damaged slot's hidden Load does nothing.
  EXPECT_FALSE(LeagueLoad(2));
}
