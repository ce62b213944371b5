// IntroTest.cpp - the intro scene's switchboard: the start and end types, the counting of games, the
// end of a match, force fields, the start counters and the computer-opponent arithmetic; then the
// operations on a headless game (no screens shown, no device).
#include "Game.h"
#include "GameParts.h"
#include "GameScene.h"
#include "MatchTexts.h"
#include "Intro.h"
#include "Models.h"
#include "Program.h"
#include "Bats.h"
#include "ComputerData.h"
#include "MpWorkings.h"
#include "EngMain.h"
#include "EngRandom.h"
#include "Sprites.h"
#include "ZorvikScreens.h"
#include "PlayerOptions.h"

#include "../../Engine/MWin/MWinTestSupport.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

TEST(IntroRules, StartTypesShowTheirScreenAndFlags)
{
  const struct
  {
    int type;
    const char* screen;  // null: the return screen or the player screens
    int progress, human0, human1;
  } rows[] = {
    {1, "PAUS", 1, 1, -1},  {2, "tmPU", 1, 1, 1},   {5, "GOVR", 0, 1, 0},  {6, "GOVR", 0, 1, 1},
    {10, "CPLY", 0, 0, 0},  {12, nullptr, -1, 1, 0}, {13, "REPL", 0, 1, 0}, {14, "GOVR", 0, 1, -1},
    {15, "tUMT", -1, 1, 0}, {20, "STAR", -1, 1, 0},  {21, "STAR", -1, 1, 0}, {-3, "STAR", -1, 1, 0},
  };
  for (const auto& r : rows)
  {
    const IntroStartRow row = IntroStartRowFor(r.type);
    if (r.screen)
    {
      EXPECT_EQ(row.screen, EngFourCC(*reinterpret_cast<const char(*)[5]>(r.screen))) << r.type;
    }
    EXPECT_EQ(row.progress, r.progress) << r.type;
    EXPECT_EQ(row.human0, r.human0) << r.type;
    EXPECT_EQ(row.human1, r.human1) << r.type;
  }
}

TEST(IntroRules, EndTypesLeadToTheirGameStateAndKeepTheSceneOnlyForReplays)
{
  const int states[20] = {0, 2, 2, 3, 2, 2, 2, 2, 2, 2, 7, 2, 3, 2, 2, 2, 2, 2, 8, 9};
  for (int t = 1; t <= 19; ++t)
  {
    EXPECT_EQ(IntroGameStateForEnd(t), states[t]) << t;
    EXPECT_EQ(IntroEndKeepsScene(t), t >= 13 && t <= 17) << t;
  }
}

TEST(IntroRules, RoomChoiceOverridesThePickAndTheBlackRoomIsNeverPicked)
{
  EXPECT_EQ(IntroRoomFromChoice(3, 7), 2);
  EXPECT_EQ(IntroRoomFromChoice(0, 7), 7);
  for (int r = 0; r < 100; ++r)
    EXPECT_LT(IntroPickRoom(12, r), 11);
  EXPECT_EQ(IntroPickRoom(12, 10), 10);
  EXPECT_EQ(IntroPickRoom(12, 11), 0);
  EXPECT_EQ(IntroPickRoom(1, 5), 0);  // no division by zero with one room
}

// Games against the computer and network games are counted when finished, and when abandoned only as
// the rules say; a game of two players on this computer, a mini-game, the demo or a replay never is.
TEST(IntroRules, AbandonedGamesCountOnlyWhenThePartWasPlayedOut)
{
  const struct
  {
    int type;
    bool finished;
    int p0, p1;
    bool net;
    bool counted;
  } rows[] = {
    {GAME_TYPE_SINGLE, false, 5, 6, false, true},   {GAME_TYPE_SINGLE, false, 6, 5, false, false},
    {GAME_TYPE_SINGLE, false, 4, 6, false, false},  {GAME_TYPE_LEAGUE, false, 2, 9, false, true},
    {GAME_TYPE_NETWORK, false, 5, 3, true, true},   {GAME_TYPE_NETWORK, false, 4, 2, true, false},
    {GAME_TYPE_NETWORK, false, 5, 3, false, false}, {GAME_TYPE_TWO_PLAYERS, false, 3, 9, false, false},
    {GAME_TYPE_TWO_PLAYERS, true, 11, 3, false, false}, {GAME_TYPE_TWO_PLAYERS, false, 5, 7, false, false},
    {GAME_TYPE_SINGLE, true, 11, 2, false, true},    {GAME_TYPE_SINGLE, true, 2, 11, false, true},
    {GAME_TYPE_TOURNAMENT, false, 5, 6, false, true}, {GAME_TYPE_TOURNAMENT, true, 11, 0, false, true},
    {GAME_TYPE_NETWORK, true, 3, 11, false, true},   {GAME_TYPE_DISKS, true, 11, 0, false, false},
    {GAME_TYPE_DEMO, true, 11, 9, false, false},     {GAME_TYPE_REPLAY_LAST_MATCH, true, 11, 9, false, false},
  };
  for (const auto& r : rows)
    EXPECT_EQ(IntroCountsGame(r.type, r.finished, r.p0, r.p1, r.net), r.counted)
      << r.type << " " << r.p0 << "-" << r.p1;
}

TEST(IntroRules, AMatchIsOverOnceAPlayerHasMoreThanHalfItsGames)
{
  EXPECT_FALSE(IntroMatchOver(1, 1, 3));
  EXPECT_TRUE(IntroMatchOver(2, 0, 3));
  EXPECT_TRUE(IntroMatchOver(1, 2, 3));
  EXPECT_FALSE(IntroMatchOver(2, 2, 5));
  EXPECT_TRUE(IntroMatchOver(3, 1, 5));
  EXPECT_TRUE(IntroMatchOver(1, 0, 1));
  EXPECT_FALSE(IntroMatchOver(0, 0, 1));
}

TEST(IntroRules, ForceFieldsByEndTypeAndTheStartCounters)
{
  EXPECT_EQ(IntroForceFieldPlayers(11, false, false), 0);  // two humans
  EXPECT_EQ(IntroForceFieldPlayers(11, false, true), 1);
  EXPECT_EQ(IntroForceFieldPlayers(2, false, false), 3);
  EXPECT_EQ(IntroForceFieldPlayers(9, false, true), 0);
  EXPECT_EQ(IntroForceFieldPlayers(1, false, true), 1);
  EXPECT_EQ(IntroForceFieldPlayers(20, false, true), -1);

  EXPECT_EQ(IntroWonSequenceTicks(0.5f, 1.0f), 2);
  EXPECT_EQ(IntroWonSequenceTicks(60.0f, 1.0f), 60);
  EXPECT_EQ(IntroWonSequenceTicks(60.0f, 10.0f), 600);
}

TEST(IntroRules, OpponentChoiceArithmetic)
{
  // person, level, place, level count
  const int places[][4] = {{2, 0, 0, 5}, {6, 0, 4, 5}, {7, 1, 0, 5}, {16, 2, 4, 5},
                           {17, 0, 0, 5}, {26, 1, 4, 5}, {27, 2, 0, 6}, {32, 2, 5, 6}};
  for (const auto& p : places)
  {
    EXPECT_EQ(IntroLevelOf(p[0]), p[1]) << p[0];
    EXPECT_EQ(IntroPanelPosOf(p[0]), p[2]) << p[0];
    EXPECT_EQ(IntroLevelCount(p[0]), p[3]) << p[0];
  }
  EXPECT_EQ(IntroLevelChange(32, 1), 26);
  EXPECT_EQ(IntroLevelChange(31, 0), 21);
  EXPECT_EQ(IntroLevelChange(2, 2), 12);
  EXPECT_EQ(IntroLadderChange(32, 0), 16);
  EXPECT_EQ(IntroLadderChange(16, 1), 31);
  EXPECT_EQ(IntroLadderChange(5, 0), 5);
  EXPECT_EQ(IntroLadderChange(20, 1), 20);
  EXPECT_EQ(IntroBestOfFromEntry(-1), 1);
  EXPECT_EQ(IntroBestOfFromEntry(4), 9);
  EXPECT_EQ(IntroEntryFromBestOf(7), 3);
  EXPECT_EQ(IntroEntryFromBestOf(11), -1);  // not offered: nothing selected
}

namespace
{
class IntroGameTest : public testing::Test
{
protected:
  void SetUp() override
  {
    game = new Game(&program, nullptr, 0);
    main_game = game;
    intro = game->GetIntro();
    ASSERT_NE(intro, nullptr);
    intro->Reset();
    TestClearLog();
  }
  void TearDown() override
  {
    delete game;
    main_game = nullptr;
  }
  Program program;
  Game* game = nullptr;
  Intro* intro = nullptr;
};
}  // namespace

TEST_F(IntroGameTest, ResetGivesTheChoiceDefaults)
{
  EXPECT_EQ(intro->GetPerson(0), 0);
  EXPECT_EQ(intro->GetCompPerson(0), 6);
  EXPECT_EQ(intro->GetCompPerson(1), 4);
  EXPECT_EQ(intro->BestOfSingle(), 1);
  EXPECT_EQ(intro->GetReturnScreen(), EngFourCC("STAR"));
}

TEST_F(IntroGameTest, ABadStartTypeLogsAndShowsTheScene)
{
  TextsSet(game->GetScene(), "Left", "Right", nullptr, nullptr, 0);
  ASSERT_EQ(TextsLineCount(), 1);
  intro->Start(21);
  EXPECT_TRUE(TestLogContains("Bad start type 21"));
  EXPECT_EQ(game->GetGameState(), GAME_STATE_INTRO);
  EXPECT_EQ(TextsLineCount(), 0);  // the match's score box is hidden
}

TEST_F(IntroGameTest, AMatchAgainstTheComputerStartsPausesAndIsAbandoned)
{
  intro->SetPerson(1, 20);
  game->SetGameType(GAME_TYPE_SINGLE);
  intro->End(INTRO_END_SINGLE, 0);
  EXPECT_EQ(game->GetGameState(), GAME_STATE_MATCH);
  EXPECT_EQ(game->match.objects[1].kind, 20);
  EXPECT_EQ(game->match.objects[0].kind, 0);
  EXPECT_EQ(game->match.vars.computer[0], 0);
  EXPECT_EQ(game->match.vars.computer[1], 1);
  EXPECT_EQ(game->match.info.inProgress, 1);
  EXPECT_EQ(intro->GetLastEndType(), INTRO_END_SINGLE);
  EXPECT_GT(game->match.info.showVsCounter, 0);  // a new match shows the players' names first

  intro->PauseMatch();
  EXPECT_EQ(game->GetGameState(), GAME_STATE_INTRO);
  EXPECT_EQ(game->match.info.inProgress, 1);

  intro->End(INTRO_END_RESUME, 0);  // back to the match: the persons come from the bats
  EXPECT_EQ(game->GetGameState(), GAME_STATE_MATCH);
  EXPECT_EQ(intro->GetPerson(1), 20);
  EXPECT_EQ(game->match.info.showVsCounter, 0);

  game->match.vars.points[0] = 6;
  game->match.vars.points[1] = 5;
  intro->PauseMatch();
  intro->GameOver(0);  // End Game on the pause screen
  EXPECT_EQ(intro->GetReturnScreen(), EngFourCC("SING"));
  if (ZorvikScreens* screens = game->GetScreens(1))
  {
    EXPECT_EQ(screens->GetCurrentScreen(), EngFourCC("SING"));
  }
  EXPECT_EQ(game->match.info.inProgress, 0);
  EXPECT_EQ(game->GetGameState(), GAME_STATE_INTRO);
  EXPECT_FALSE(TestLogContains("Game counted"));
}

// In a network match the second player holds the opponent's bat that came over the network; a game
// the opponent abandoned while the player led is counted once, by the match's own award.
TEST_F(IntroGameTest, TheNetworkOpponentsBatAndTheAbandonedNetworkGame)
{
  game->SetGameType(GAME_TYPE_NETWORK);
  intro->SetPerson(1, 1);
  intro->SetupPlayer(1);
  EXPECT_EQ(game->GetBats()->GetLoadedType(1), LLBT_NETWORK);

  MpWorkings* workings = game->GetMpWorkings();
  ASSERT_NE(workings, nullptr);
  game->SetGameState(GAME_STATE_NETWORK_MATCH);
  game->match.vars.points[0] = 5;
  game->match.vars.points[1] = 3;
  workings->gameAwarded = 1;
  workings->awardResult = -1;
  intro->GameOver(0);
  EXPECT_EQ(workings->awardResult, 1);  // awarded (no player is loaded to raise a level)
  game->match.vars.points[0] = 4;       // asked again later: the award stands, nothing is counted anew
  intro->GameOver(0);
  EXPECT_EQ(workings->awardResult, 1);

  workings->awardResult = -1;  // a departure at 4 to 2 is not awarded
  game->match.vars.points[1] = 2;
  intro->GameOver(0);
  EXPECT_EQ(workings->awardResult, 0);
}

TEST_F(IntroGameTest, AFinishedGameRunsTheWonSequenceThenTheGameOverScreen)
{
  game->SetGameType(GAME_TYPE_SINGLE);
  intro->End(INTRO_END_SINGLE, 0);
  game->match.tickRate = 50.0f;
  intro->GameOver(1);
  EXPECT_EQ(game->match.info.wonSequenceDuration, 500);
  EXPECT_EQ(game->match.info.wonSequenceCounter, 500);
  EXPECT_EQ(game->GetGameState(), GAME_STATE_MATCH);  // the sequence runs in play
  intro->CompleteGameOver();
  EXPECT_EQ(game->GetGameState(), GAME_STATE_INTRO);
  EXPECT_EQ(game->match.info.inProgress, 0);

  game->SetGameType(GAME_TYPE_BLOCKS);
  TestClearLog();
  intro->CompleteGameOver();
  EXPECT_TRUE(TestLogContains("Unexpected game type: 6"));
}

TEST_F(IntroGameTest, AMatchStartTakesTheTableAndBatSetsThePlayerAllows)
{
  PlayerOptions* options = game->GetPlayerOptions(0);
  ASSERT_NE(options, nullptr);
  _TablesOptions& tables = options->TablesOptions;
  _BatsOptions& bats = options->BatsOptions;
  for (_TableSet& set : tables.Sets)
    set.Active = 0;
  for (_BatSet& set : bats.Sets)
    set.Active = 0;
  tables.Sets[3].Active = tables.Sets[7].Active = 1;
  bats.Sets[2].Active = bats.Sets[5].Active = 1;
  game->SetGameType(GAME_TYPE_SINGLE);
  auto picksOver = [&](int endType, int times) {
    std::set<int> table, bat;
    for (int i = 0; i < times; ++i)
    {
      intro->End(endType, 0);
      table.insert(tables.CurrentSet);
      bat.insert(bats.CurrentSet);
    }
    return std::make_pair(table, bat);
  };

  // Random choice off: the player's own sets stay, active or not.
  tables.RandomTable = bats.RandomBat = 0;
  tables.CurrentSet = 4;
  bats.CurrentSet = 9;
  EXPECT_EQ(picksOver(INTRO_END_SINGLE, 1), std::make_pair(std::set<int>{4}, std::set<int>{9}));
  // The idle demo draws a random active table all the same, and leaves the bat.
  EXPECT_EQ(picksOver(INTRO_END_IDLE_DEMO, 30), std::make_pair(std::set<int>{3, 7}, std::set<int>{9}));

  // Random choice on: only active sets, each of them in time.
  tables.RandomTable = bats.RandomBat = 1;
  EXPECT_EQ(picksOver(INTRO_END_TOURNAMENT, 30), std::make_pair(std::set<int>{3, 7}, std::set<int>{2, 5}));
  // A network match plays with the player's current bat.
  bats.CurrentSet = 9;
  EXPECT_EQ(picksOver(INTRO_END_NETWORK, 30).second, std::set<int>{9});

  // Resuming a match keeps the last picks; resuming a league match takes the options' sets.
  intro->End(INTRO_END_SINGLE, 0);
  const std::pair<std::set<int>, std::set<int>> picked = {{tables.CurrentSet}, {bats.CurrentSet}};
  tables.CurrentSet = 0;
  bats.CurrentSet = 0;
  EXPECT_EQ(picksOver(INTRO_END_RESUME, 1), picked);
  tables.CurrentSet = 12;
  bats.CurrentSet = 11;
  EXPECT_EQ(picksOver(INTRO_END_LEAGUE_RESUME, 1), std::make_pair(std::set<int>{12}, std::set<int>{11}));
  // Replays keep the scene.
  EXPECT_EQ(picksOver(INTRO_END_REPLAY_VIEWER, 1), std::make_pair(std::set<int>{12}, std::set<int>{11}));
}

TEST_F(IntroGameTest, TheMedallionStandsOnlyBehindTheStartScreen)
{
  ZorvikScreens* screens = game->GetScreens(1);
  ASSERT_NE(screens, nullptr);
  game->match.info.ready = 1;
  const EngVector& medallion = intro->GetObjects()[INTRO_MEDALLION_OBJECT].position;
  ASSERT_TRUE(screens->SetCurrentScreen(EngFourCC("SING")));
  intro->Tick();
  EXPECT_LT(medallion.y, -1000.0f);  // parked out of sight
  ASSERT_TRUE(screens->SetCurrentScreen(EngFourCC("STAR")));
  intro->Tick();
  EXPECT_FLOAT_EQ(medallion.y, -0.0057f);
  EXPECT_FLOAT_EQ(medallion.z, -0.0772f);
}

// The start screen shows its medallion alone: the table and the room go as it starts, and come back with
// the next screen that shows them.
TEST_F(IntroGameTest, TheStartScreenHoldsNeitherTableNorRoom)
{
  // Models load only with the main back end (a window made earlier in the process may have fixed another).
  if (!EngMainIsMainBackEnd())
    GTEST_SKIP() << "no models load with this process's device type";
  Models* models = game->GetModels();
  ASSERT_NE(models, nullptr);
  const auto held = [&] {
    return std::make_pair(models->IsLoaded(MODEL_SLOT_TABLE), models->IsLoaded(MODEL_SLOT_ROOM));
  };
  intro->Start(10);  // the Demo screen, the scene behind it
  EXPECT_EQ(held(), std::make_pair(true, true));
  intro->Start(20);
  EXPECT_EQ(held(), std::make_pair(false, false));
  intro->UpdateSceneForScreen(1);  // even a forced update loads neither there
  EXPECT_EQ(held(), std::make_pair(false, false));
  intro->Start(10);
  EXPECT_EQ(held(), std::make_pair(true, true));
}

// The match choices go into the options file as the program ends and come back at the next start.
TEST_F(IntroGameTest, TheMatchChoicesOfTheLastSessionComeBackAtTheStart)
{
  ASSERT_TRUE(GameFileEncryptionInit());
  intro->SetCompPerson(1, 21);
  intro->BestOfSingle() = 3;
  ASSERT_TRUE(OptionsSave());
  intro->Reset();
  EXPECT_EQ(intro->GetCompPerson(1), 21);
  EXPECT_EQ(intro->BestOfSingle(), 3);
  EXPECT_EQ(intro->GetPerson(0), 0);  // player 1 is human again
  std::remove(OptionsGetFileName());  // the other tests start without one
}

// Pointing at a name of the Demo screen's open list shows that person's bat; the choice stays.
TEST_F(IntroGameTest, ANamePointedAtShowsItsPersonsBatAndKeepsTheChoice)
{
  Bats* bats = game->GetBats();
  ASSERT_NE(bats, nullptr);
  // The bat's painted face: each computer person's own picture.
  auto shownFace = [&] { return std::string(bats->GetComputerTextureFileName(1)); };
  intro->ComputerNameChange(20, 1);
  const auto other = shownFace();
  intro->ComputerNameChange(4, 1);
  const auto chosen = shownFace();
  ASSERT_NE(chosen, other);  // two persons with bats apart

  intro->ComputerNamePreview(20, 1);
  EXPECT_EQ(shownFace(), other);
  EXPECT_EQ(intro->GetPerson(1), 4);
  EXPECT_EQ(game->match.objects[1].kind, 4);
  intro->ComputerNameChange(intro->GetPerson(1), 1);  // the list closed without a choice
  EXPECT_EQ(shownFace(), chosen);
}

TEST_F(IntroGameTest, ComputerPlayersTakeTheirRememberedPersons)
{
  intro->SetCompPerson(1, 0);
  intro->SetPerson(1, 0);
  intro->EnsurePeopleOK(1, 0, 1);
  EXPECT_TRUE(TestLogContains("comp_person_sel[1] was 0"));
  EXPECT_EQ(intro->GetPerson(1), 2);
  EXPECT_EQ(game->match.objects[1].kind, 2);
  EXPECT_EQ(game->match.vars.computer[1], 1);

  intro->ComputerNameChange(40, 1);  // clamped
  EXPECT_EQ(intro->GetPerson(1), 32);
  intro->EnsurePeopleOK(1, 1, 1);  // both human now; the computer person stays remembered
  EXPECT_EQ(intro->GetPerson(1), 1);
  EXPECT_EQ(intro->GetCompPerson(1), 32);
  EXPECT_EQ(game->match.vars.computer[1], 0);
}

TEST_F(IntroGameTest, DisplayColoursAreBrightenedBatColours)
{
  int c[3];
  intro->SetPlayerColour(0, 1, 1, 1);
  intro->GetPlayerColour(0, c);
  EXPECT_EQ(c[0], 255);
  EXPECT_EQ(c[2], 255);
  intro->SetPlayerColour(1, 0, 0, 0);
  intro->GetPlayerColour(1, c);
  EXPECT_EQ(c[0], 153);
  EXPECT_EQ(c[1], 153);
  intro->SetPlayerColour(1, 0.5f, 0.25f, 0.0f);
  intro->GetPlayerColour(1, c);
  EXPECT_EQ(c[0], 255);
  EXPECT_EQ(c[1], 191);
  EXPECT_EQ(c[2], 127);
}

// The opponent's statistics bars: each fills its frame's inner width by its value (a bar of no value is
// hidden), inside a thin or a tall frame, green for low values through yellow to red for high ones; the
// country line also sets the opponent's flag. A missing frame draws nothing; no player hides the bars.
TEST_F(IntroGameTest, StatisticsBarsAndTheOpponentsCountry)
{
  EngFont font;
  MWin* mwin = game->GetMWin(0);
  mwin->GetFonts()->AddUserFontPointer("Main", &font);
  mwin->Startup();
  _MWinWindowCreateInfo info = WindowInfo(0, 0, 640, 480);
  MWinWindow* window = mwin->GetDesktop()->AddCollection("C")->AddWindow("W", &info);
  ASSERT_NE(window, nullptr);
  const float frameHeights[4] = {18, 18, 30, 18};  // the third frame is a tall one
  MWinButton* bars[4];
  MWinButton* frames[4];
  for (int i = 0; i < 4; ++i)
  {
    const std::string id = std::to_string(i);
    frames[i] = window->AddButton(("F" + id).c_str(), MWIN_BUTTON_LABEL, MWIN_TEXBUT_NONE, "", 320, 180 + 40.0f * i,
                                  105, frameHeights[i]);
    bars[i] = window->AddButton(("B" + id).c_str(), MWIN_BUTTON_LABEL, MWIN_TEXBUT_NONE, "", 0, 0, 10, 10);
  }
  // Person 9 gets known values: a speed of one half, no reaction, the strongest spin.
  const PersonRecord saved = PeopleGet(9);
  PersonRecord record = saved;
  record.playSpeed[0] = 0.4f;
  record.playSpeed[1] = 0.6f;
  record.moveDelay[0] = record.moveDelay[1] = 0.0f;
  record.spinMultiplier = 1.0f;
  PeopleSetRecord(9, record);
  intro->SetPerson(1, 9);
  intro->DrawComputerStats(1, bars, frames);
  PeopleSetRecord(9, saved);
  EXPECT_TRUE(bars[0]->IsVisible());
  EXPECT_FLOAT_EQ(bars[0]->GetDimensionP()->width, 50.5f);
  EXPECT_FLOAT_EQ(bars[0]->GetColourMultiplier().red, 1.0f);  // yellow
  EXPECT_FLOAT_EQ(bars[0]->GetColourMultiplier().green, 1.0f);
  EXPECT_FALSE(bars[1]->IsVisible());
  EXPECT_TRUE(bars[3]->IsVisible());
  EXPECT_FLOAT_EQ(bars[3]->GetDimensionP()->width, 101.0f);
  EXPECT_FLOAT_EQ(bars[3]->GetColourMultiplier().red, 1.0f);  // red
  EXPECT_FLOAT_EQ(bars[3]->GetColourMultiplier().green, 0.0f);

  for (int person : {2, 9, 17, 32})
  {
    SCOPED_TRACE(person);
    intro->SetPerson(1, person);
    intro->DrawComputerStats(1, bars, frames);
    for (int i = 0; i < 4; ++i)
    {
      const _Dimension* f = frames[i]->GetDimensionP();
      const _Dimension* b = bars[i]->GetDimensionP();
      if (!bars[i]->IsVisible())
        continue;
      const bool tall = f->height > 22;
      EXPECT_FLOAT_EQ(b->x, f->x + 2) << i;
      EXPECT_FLOAT_EQ(b->y, f->y + (tall ? 2.0f : 1.5f)) << i;
      EXPECT_FLOAT_EQ(b->height, f->height - (tall ? 3.5f : 2.4f)) << i;
      const float v = b->width / (f->width - 4);
      EXPECT_GT(v, 0.0f) << i;
      EXPECT_LE(v, 1.0f) << i;
      // Green to yellow to red: the larger of the two channels is full.
      const _ColourRGBA& c = bars[i]->GetColourMultiplier();
      EXPECT_NEAR(std::max(c.red, c.green), 1.0f, 1e-5f) << i;
      EXPECT_NEAR(c.red / std::max(c.green, 1e-6f), v / std::max(1.0f - v, 1e-6f), 1e-3f) << i;
      EXPECT_FLOAT_EQ(c.blue, 0.0f) << i;
    }
    intro->ComputerCountryUpdate(frames[0], 1);
    EXPECT_EQ(game->GetSprites()->GetFlag(1), SpritesGetFlagNumForPerson(person));
  }

  intro->DrawComputerStats(-1, bars, frames);
  for (MWinButton* bar : bars)
    EXPECT_FALSE(bar->IsVisible());

  MWinButton* missing[4] = {frames[0], nullptr, frames[2], frames[3]};
  bars[0]->Show();
  TestClearLog();
  intro->DrawComputerStats(1, bars, missing);
  EXPECT_TRUE(TestLogContains("No prev button(s)"));
  EXPECT_TRUE(bars[0]->IsVisible());  // untouched
}

// The medallion's colour wheel steps round its fifteen colours both ways.
TEST(IntroRules, PaletteStepsWrapRoundTheWheel)
{
  EXPECT_EQ(IntroPaletteStep(14, 1), 0);
  EXPECT_EQ(IntroPaletteStep(0, -1), 14);
  EXPECT_EQ(IntroPaletteStep(6, 1), 7);
  EXPECT_EQ(IntroPaletteStep(6, -1), 5);
}

// The medallion's colour eases by at most a twentieth of the frame time per channel, stays a colour, and
// only ever steps to a neighbour of the colour before it (or starts anywhere after white); a scene reset
// makes it white.
TEST_F(IntroGameTest, TheMedallionsColourEasesRoundTheWheelAndAResetMakesItWhite)
{
  EngMiscSeedRand(11);
  const float dt = 0.4f;  // at most 0.02 a channel each tick
  // The scene reset of the start screen ends the first wait (three seconds from the start).
  intro->RequestSceneReset();
  intro->TickModelSpin(dt);
  intro->TickModelSpin(dt);
  EngVector last = intro->GetLightColour();
  int lastIndex = intro->GetPaletteIndex();
  std::set<int> seen;
  const double end = EngMainGetTime() + 5.0;
  while (seen.size() < 3 && EngMainGetTime() < end)
  {
    intro->TickLightColour(dt);
    const EngVector c = intro->GetLightColour();
    for (float d : {c.x - last.x, c.y - last.y, c.z - last.z})
      ASSERT_LE(std::fabs(d), 0.02f + 1e-6f);
    for (float v : {c.x, c.y, c.z})
      ASSERT_TRUE(v >= 0.0f && v <= 1.0f);
    const int index = intro->GetPaletteIndex();
    ASSERT_TRUE(index >= -1 && index < INTRO_PALETTE_SIZE);
    if (index != lastIndex && index >= 0 && lastIndex >= 0)
    {
      EXPECT_TRUE(index == IntroPaletteStep(lastIndex, 1) || index == IntroPaletteStep(lastIndex, -1))
        << lastIndex << " -> " << index;
    }
    if (index >= 0)
      seen.insert(index);
    last = c;
    lastIndex = index;
  }
  EXPECT_GE(seen.size(), 3u);  // the wheel turns (in real time: the waits between colours are short)
  EXPECT_FALSE(last.x == 1.0f && last.y == 1.0f && last.z == 1.0f);

  intro->RequestSceneReset();
  intro->TickLightColour(dt);
  const EngVector white = intro->GetLightColour();
  EXPECT_EQ(white.x, 1.0f);
  EXPECT_EQ(white.y, 1.0f);
  EXPECT_EQ(white.z, 1.0f);
}

// A change of screen stands the preview bats face on and turns the medallion to its starting angle.
TEST_F(IntroGameTest, ASceneResetStandsTheBatsAndTurnsTheMedallion)
{
  Object* objects = intro->GetObjects();
  for (int i : {0, 1, 9})
    objects[i].rotation = EngVector{0.3f, 0.2f, 1.0f};
  intro->ResetScene();
  EXPECT_EQ(objects[0].rotation.z, 0.0f);
  EXPECT_EQ(objects[1].rotation.x, 0.0f);
  EXPECT_NEAR(objects[9].rotation.x, 2.4f, 1e-5f);
  EXPECT_NEAR(objects[9].rotation.y, 1.8f, 1e-5f);
  EXPECT_NEAR(objects[9].rotation.z, 2 * 3.14159265f - 1.8f, 1e-5f);
  EXPECT_EQ(game->GetParts()->IntroObjects(), objects);  // the scene shows these in the intro state
}
