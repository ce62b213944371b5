// TournamentTest.cpp - the tournament record: the draw, the order of play, counting games, the winner,
// and the six-slot file (round trips, erasing, damaged slots and files, forged records).
#include "Account.h"
#include "DesignServices.h"
#include "EngEncryption.h"
#include "EngFile.h"
#include "EngLanguages.h"
#include "EngPrefFolder.h"
#include "EngRandom.h"
#include "MatchContext.h"
#include "PlayerOptions.h"
#include "SavedMatchDamage.h"
#include "SavedMatchState.h"
#include "SimulatedMatch.h"
#include "TestSupport.h"
#include "Tournament.h"
#include "User.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// Stands in for the running game: a simulator that lets the lower person number win unless told
// otherwise, and a record of the screens asked for.
class FakeHost : public TournamentHost
{
public:
  // UserName hands out a pointer into this string, so a test that wants another name sets it
  // before the draw copies it into the bracket.
  std::string name = "Ann";
  std::vector<EngUInt32> screens;
  // Person pairs in the order played. Games the gate turned down are left out, so the size is the
  // number of games really simulated.
  std::vector<std::pair<int, int>> simulated;
  bool paused = false;
  bool refuseRestore = false;
  // Goes up on refused calls too, so an unchanged count proves that a load stopped before it
  // reached the match.
  int restores = 0;
  int gameType = 0;
  bool higherWins = false;

  const char* UserName() override { return name.c_str(); }
  // In order on one thread, as one worker takes them: a game the gate no longer wants is not played.
  void SimulateGames(SimulatedGame* games, int count, SimulatedGamesGate* gate) override
  {
    for (int n = 0; n < count; ++n)
    {
      // Asked immediately before the game rather than once for the whole batch, because reporting
      // an earlier game as played may change the answer for a later one.
      if (!gate->Wanted(n))
        continue;
      SimulatedGame& g = games[n];
      simulated.emplace_back(g.personA, g.personB);
      // The comparison is strict: should both numbers be equal, side A takes the game whichever
      // way higherWins is set.
      const bool bWins = higherWins ? g.personB > g.personA : g.personB < g.personA;
      g.pointsA = bWins ? 7 : 11;
      g.pointsB = bWins ? 11 : 7;
      g.bWon = bWins ? 1 : 0;
      // Told last, when the points and the winner are already in place, so the gate can read a
      // finished result.
      gate->Played(n);
    }
  }
  // Writes one recognisable value and leaves the rest of the block as the caller passed it. A 4 in
  // points[0] later shows that the host was asked for the match state.
  void SaveMatchState(SavedMatchState* out) override { out->vars.points[0] = 4; }
  bool RestoreMatchState(const SavedMatchState&) override
  {
    ++restores;
    return !refuseRestore;
  }
  bool MatchPaused() override { return paused; }
  void SetMatchPaused(bool p) override { paused = p; }
  // Fixed at 0, which stands for not being in a match. TournamentSaveOnExit therefore leaves the
  // paused block alone in these tests.
  int GameState() override { return 0; }
  int GameType() override { return gameType; }
  void SetGameType(int type) override { gameType = type; }
  void ApplyGameSpeed() override {}
  void ReplayInitForNewMatch() override {}
  EngUInt32 CurrentScreen() override { return screens.empty() ? 0 : screens.back(); }
  void GoToScreen(EngUInt32 screen) override { screens.push_back(screen); }
};

// The screens a load may open: NEW for an empty slot, MAIN for a tournament between the user's
// matches, USER_MATCH for one saved while the user's match is played.
constexpr EngUInt32 NEW = EngFourCC("tNEW"), MAIN = EngFourCC("tMAN"), USER_MATCH = EngFourCC("tUMT");
}  // namespace

// Gives each test its own preferences folder, player options and fake host. The tournament record,
// the host pointer and the design options live outside the fixture, so SetUp and TearDown both put
// them back to a known state.
class TournamentTest : public testing::Test
{
protected:
  void SetUp() override
  {
    // The counter gives each test of a run its own folder. A new process counts from 1 again and
    // meets the same names, which is why leftover files are deleted further down.
    PrefFolderSetFolderName(("TournamentTest" + std::to_string(++runs)).c_str());
    ASSERT_TRUE(EngEncryptionInit("TourneyTestKey"));
    Account_SetupGlobalVariables(1, 0, 0, 0, 2);
    options = std::make_unique<PlayerOptions>();
    // Settings a test doesn't mention are 0. The speed of 6 set next is the value the draw test
    // expects to find copied into the record.
    memset(options.get(), 0, sizeof(PlayerOptions));
    options->Settings.GameSpeed = 6;
    options->Settings.GameLength = 11;
    // A borrowed pointer: the fixture keeps ownership, and TearDown clears the entry before the
    // options are destroyed.
    Design().options[0] = options.get();
    ModulesSettings s{};
    s.Encryption = 1;
    ModulesSetup(&s, nullptr);
    TournamentSetHost(&host);
    TournamentReset();
    // A fixed seed makes the draw, and so the user's place in it, the same on each run.
    EngMiscSeedRand(1234);
    UserGetUsersFolder(1);
    EngFileDeleteIfExists(File().c_str(), 0);
    EngFileDeleteIfExists((File() + ".bad").c_str(), 0);
  }
  void TearDown() override
  {
    // A failed ASSERT in the middle of the damage test can leave the file kept in a vector that is
    // already gone, so the memory copy is dropped here as well.
    TournamentKeepFileIn(nullptr);
    TournamentSetHost(nullptr);
    TournamentReset();
    Design().options[0] = nullptr;
  }

  static std::string File() { return TournamentGetFilename(); }

  // A new tournament of the players option with the given games per match.
  void NewTournament(int playersOption, int games)
  {
    // Options 0 and 1 draw 16 players, from persons 2 to 16 or 18 to 32; option 2 draws 32 players
    // from persons 2 to 32. The user fills the remaining place.
    options->NewTournamentChoice = static_cast<EngUInt8>(playersOption);
    // Goes into the record before the setup, so TournamentSetupNew has to leave this field as it
    // finds it.
    TournamentRecord().gamesPerMatch = static_cast<EngInt8>(games);
    TournamentSetupNew();
  }

  // Ticks until the user's match is next (or the tournament is over); the number of ticks.
  int TickToUserMatch(int limit = 100000)
  {
    int ticks = 0;
    // Returns 0 at once if the user's match is already next. Reaching the limit is not reported as
    // a failure here; the caller's next check has to notice it.
    while (!TournamentIsFinished() && !TournamentCanStartMatch() && ticks < limit)
    {
      TournamentGamesTick();
      ++ticks;
    }
    return ticks;
  }

  // The user plays the current match and wins (or loses) every game, then settles it.
  void PlayUserMatch(bool userWins)
  {
    TournamentData& r = TournamentRecord();
    // These references stay on the two places of this match. They don't follow currentPlace, which
    // moves on when the match is settled.
    TournamentEntry& a = r.bracket[r.currentLevel][r.currentPlace];
    TournamentEntry& b = r.bracket[r.currentLevel][r.currentPlace + 1];
    // Games are credited by person number. The user is person 0, so the opponent is whichever
    // place of the pair doesn't carry the user flag.
    const int opponent = a.user ? b.person : a.person;
    // Counts from the games already in the record, so a match begun earlier is played on. In a
    // best of 5 the loop ends when one side reaches 3.
    while (std::max(a.games, b.games) < TournamentGamesToWin(r.gamesPerMatch))
    {
      TournamentGamesStart();  // the match screen's Start: both states 2
      // Inside a helper a failed ASSERT returns only from the helper; the test that called it
      // carries on.
      ASSERT_EQ(a.state, TOURNAMENT_PLAYING);
      // With false the game is only counted. The pair stays current until the call with true after
      // the loop, which moves the winner up.
      TournamentGameOver(userWins ? 0 : opponent, false);
    }
    TournamentGameOver(userWins ? 0 : opponent, true);
  }

  std::string ReadBytes() { return TestReadFile(EngFileNativePath(File().c_str())); }

  // Static because googletest builds a new fixture object for each test; an ordinary member would
  // be 1 every time.
  static inline int runs = 0;
  std::unique_ptr<PlayerOptions> options;
  // A member, so each test starts with no screens visited and no games simulated.
  FakeHost host;
};

TEST_F(TournamentTest, DrawFillsTheFirstRoundOnceWithTheRightPersons)
{
  struct Case
  {
    int option, levels, places, firstPerson, lastPerson, pages, positions;
  };
  // With 16 players, the 15 persons 2 to 16 plus the user fill level 4. With 32, the 31 persons 2
  // to 32 plus the user fill level 5.
  for (const Case& c : {Case{0, 5, 16, 2, 16, 2, 2}, Case{1, 5, 16, 18, 32, 2, 2}, Case{2, 6, 32, 2, 32, 4, 3}})
  {
    SCOPED_TRACE(c.option);
    NewTournament(c.option, 5);
    const TournamentData& r = TournamentRecord();
    EXPECT_EQ(r.levels, c.levels);
    EXPECT_EQ(r.firstRoundPlaces, c.places);
    EXPECT_EQ(r.pages, c.pages);
    EXPECT_EQ(r.viewPositions, c.positions);
    // The view opens at its lowest position, where the first round is visible: position 1 of 0 to
    // 1 for 16 players, 2 of 0 to 2 for 32.
    EXPECT_EQ(r.viewTop, c.positions - 1);
    // Levels count down: the first round has the highest index, and level 0 holds the winner
    // alone.
    EXPECT_EQ(r.currentLevel, c.levels - 1);
    EXPECT_EQ(r.currentPlace, 0);
    EXPECT_EQ(r.gameSpeed, 6);
    // A multiset, so that a person drawn twice makes the comparison fail; a set would drop the
    // duplicate and show only the missing person.
    std::multiset<int> persons;
    int users = 0;
    for (int i = 0; i < c.places; ++i)
    {
      const TournamentEntry& e = r.bracket[c.levels - 1][i];
      EXPECT_EQ(e.occupied, 1);
      EXPECT_EQ(e.state, 0);
      if (e.user)
      {
        ++users;
        EXPECT_EQ(e.person, 0);
        EXPECT_STREQ(e.name, "Ann");
      }
      else
        persons.insert(e.person);
    }
    EXPECT_EQ(users, 1);
    std::multiset<int> expected;
    for (int p = c.firstPerson; p <= c.lastPerson; ++p)
      expected.insert(p);
    EXPECT_EQ(persons, expected);
    // Later rounds stay unoccupied until winners move up, so an occupied place there would be a
    // result nobody played for.
    for (int level = 0; level < c.levels - 1; ++level)
      for (int i = 0; i < TOURNAMENT_PLACES_MAX; ++i)
        EXPECT_EQ(r.bracket[level][i].occupied, 0);
    EXPECT_TRUE(TournamentRecordIsValid(r, "test"));
  }
  // The draw shuffles: the user is not always in place 0.
  std::set<int> userPlaces;
  // The eight seeds are fixed, so the check gives the same answer on each run. It fails only if
  // the user lands in the same place for all eight.
  for (int seed = 1; seed <= 8; ++seed)
  {
    EngMiscSeedRand(seed);
    NewTournament(0, 5);
    for (int i = 0; i < 16; ++i)
      if (TournamentRecord().bracket[4][i].user)
        userPlaces.insert(i);
  }
  EXPECT_GT(userPlaces.size(), 1u);
}

TEST_F(TournamentTest, LongNamesAreCutToFourteenCharacters)
{
  // Twenty characters, of which the first fourteen, \"Bartholomew Lo\", are to remain. Set before
  // the draw, because that is when the name enters the record.
  host.name = "Bartholomew Longname";
  NewTournament(0, 3);
  const TournamentEntry* user = nullptr;
  for (const TournamentEntry& e : TournamentRecord().bracket[4])
    if (e.user)
      user = &e;
  // Stops the test here if the draw lost the user, since the next line reads through the pointer.
  ASSERT_NE(user, nullptr);
  EXPECT_STREQ(user->name, "Bartholomew Lo");
}

TEST_F(TournamentTest, ComputerRoundIsSimulatedTogetherAndShownAGameAtATimeTenTicksApart)
{
  NewTournament(0, 5);
  TournamentData& r = TournamentRecord();
  // Put the user away from the first pair so that it is a computer pair.
  for (int i = 0; i < 16; ++i)
    if (r.bracket[4][i].user)
      std::swap(r.bracket[4][i], r.bracket[4][15]);
  // Copies, not references: the places change while the games are shown, and the winner is worked
  // out from the persons as drawn.
  const TournamentEntry a = r.bracket[4][0], b = r.bracket[4][1];
  const int winner = std::min(a.person, b.person);
  // Adds up both sides, so the number of games shown doesn't depend on which of the two is
  // winning.
  auto shown = [&] { return r.bracket[4][0].games + r.bracket[4][1].games; };
  TournamentGamesTick();
  // The round's seven computer pairs at once, the three games each best of 5 surely needs (the lower
  // person wins every game here, so none needs more).
  EXPECT_EQ(host.simulated.size(), 7u * 3);
  // All 21 games are simulated by now, yet the bracket shows one. Simulating and showing run
  // apart, and only showing follows the ticks.
  EXPECT_EQ(shown(), 1);
  EXPECT_EQ(r.bracket[4][0].state, TOURNAMENT_UNDER_WAY);
  // With a pause of ten, the first game appears on tick 1, ticks 2 to 11 show nothing new, and
  // tick 12 brings the second.
  for (int i = 0; i < TOURNAMENT_SIMULATION_PAUSE; ++i)
    TournamentGamesTick();
  EXPECT_EQ(shown(), 1);
  TournamentGamesTick();
  EXPECT_EQ(shown(), 2);
  // One tick more than the pause: ticks 13 to 22 wait, and tick 23 shows the third game.
  for (int i = 0; i <= TOURNAMENT_SIMULATION_PAUSE; ++i)
    TournamentGamesTick();
  // Best of 5: the third game decides it; the winner moves up with no games and state 0.
  EXPECT_EQ(host.simulated.size(), 7u * 3);
  EXPECT_EQ(r.bracket[4][0].state, TOURNAMENT_DECIDED);
  EXPECT_EQ(r.bracket[4][1].state, TOURNAMENT_DECIDED);
  EXPECT_EQ(std::max(r.bracket[4][0].games, r.bracket[4][1].games), 3);
  // The winner of places 0 and 1 goes to place 0 of the level above, which is half the pair's
  // first place.
  EXPECT_EQ(r.bracket[3][0].person, winner);
  EXPECT_EQ(r.bracket[3][0].games, 0);
  EXPECT_EQ(r.bracket[3][0].state, 0);
  EXPECT_EQ(r.currentPlace, 2);
}

TEST_F(TournamentTest, GamesToWinFollowTheMatchLength)
{
  // More than half of the games: 11 / 2 + 1 = 6, because at 5 to 5 one game is still left to
  // decide it.
  for (auto [games, win] : {std::pair{3, 2}, {5, 3}, {7, 4}, {9, 5}, {11, 6}})
    EXPECT_EQ(TournamentGamesToWin(games), win);
  EXPECT_FLOAT_EQ(TournamentDifficultyFactor(0), 0.70f);
  EXPECT_FLOAT_EQ(TournamentDifficultyFactor(1), 0.85f);
  EXPECT_FLOAT_EQ(TournamentDifficultyFactor(2), 1.00f);
}

TEST_F(TournamentTest, UserGamesMoveNobodyUpUntilTheMatchIsSettled)
{
  NewTournament(0, 3);
  TickToUserMatch();
  ASSERT_TRUE(TournamentCanStartMatch());
  TournamentData& r = TournamentRecord();
  // Kept aside because settling the match moves both fields to the next pair.
  const int level = r.currentLevel, place = r.currentPlace;
  // A game is started before it is reported over; starting puts both places into the playing
  // state.
  TournamentGamesStart();
  TournamentGameOver(0, false);
  TournamentGamesStart();
  TournamentGameOver(0, false);
  // The draw may put the user in either place of the pair.
  const TournamentEntry& user = r.bracket[level][place].user ? r.bracket[level][place] : r.bracket[level][place + 1];
  EXPECT_EQ(user.games, 2);  // decides the best of 3, but the match waits for the user
  EXPECT_EQ(r.currentPlace, place);
  EXPECT_EQ(r.bracket[level - 1][place / 2].occupied, 0);
  EXPECT_FALSE(TournamentCanStartMatch());  // state 2 while the user's match is played

  TournamentGameOver(0, true);
  EXPECT_EQ(r.bracket[level - 1][place / 2].person, 0);
  EXPECT_EQ(r.bracket[level][place].state, TOURNAMENT_DECIDED);
  // Either field may be the one that changes: after the last pair of a round the level goes down
  // and the place returns to 0, otherwise only the place moves on.
  EXPECT_NE(r.currentPlace == place && r.currentLevel == level, true);
}

TEST_F(TournamentTest, ThirtyTwoPlayersPlayedToTheFinalCrownTheUser)
{
  NewTournament(2, 5);
  int userMatches = 0;
  while (!TournamentIsFinished())
  {
    TickToUserMatch();
    // The ticks themselves can end the tournament if the user is out, and then there is no match
    // left for PlayUserMatch.
    if (TournamentIsFinished())
      break;
    PlayUserMatch(true);
    ++userMatches;
    // From 32 players the rounds go 32, 16, 8, 4, 2, so the user plays at most five matches. A
    // sixth means that the rounds don't advance, and the loop is stopped.
    ASSERT_LT(userMatches, 6);
  }
  const TournamentData& r = TournamentRecord();
  EXPECT_EQ(userMatches, 5);
  EXPECT_TRUE(TournamentUserWon());
  EXPECT_EQ(r.bracket[0][0].person, 0);
  EXPECT_EQ(r.currentLevel, 0);
  EXPECT_EQ(r.currentPlace, 0);
  // 31 matches: 26 of them between computer persons, each 3 to 5 games.
  EXPECT_GE(host.simulated.size(), 26u * 3);
  EXPECT_LE(host.simulated.size(), 26u * 5);
  // Level n has 2 to the power n places, so this visits both sides of all 31 matches. Level 0 is
  // left out because the winner's place has no match of its own.
  for (int level = 1; level < 6; ++level)
    for (int i = 0; i < (1 << level); ++i)
      EXPECT_EQ(r.bracket[level][i].state, TOURNAMENT_DECIDED) << level << " " << i;
  EXPECT_TRUE(TournamentRecordIsValid(r, "test"));
  // Nothing more happens once it is over.
  const size_t games = host.simulated.size();
  TournamentGamesTick();
  EXPECT_EQ(host.simulated.size(), games);
  EXPECT_FALSE(TournamentCanStartMatch());
}

TEST_F(TournamentTest, UserWhoLosesWatchesTheRestAndAComputerPersonWins)
{
  NewTournament(0, 3);
  TickToUserMatch();
  PlayUserMatch(false);
  EXPECT_FALSE(TournamentCanStartMatch());
  // With the user out, no match can be started by hand, so the same helper now runs through to the
  // end of the tournament.
  TickToUserMatch();
  ASSERT_TRUE(TournamentIsFinished());
  EXPECT_FALSE(TournamentUserWon());
  // Computer persons start at 2 and the user is 0, so this also shows that the winner is not the
  // user.
  EXPECT_GE(TournamentRecord().bracket[0][0].person, 2);
}

TEST_F(TournamentTest, InconsistentPairsAreLoggedAndNotAdvanced)
{
  NewTournament(0, 3);
  TournamentData& r = TournamentRecord();
  // A settled user match with equal games (possible only in a damaged record) moves nobody.
  TickToUserMatch();
  TournamentEntry& a = r.bracket[r.currentLevel][r.currentPlace];
  TournamentEntry& b = r.bracket[r.currentLevel][r.currentPlace + 1];
  // Two games each can't come out of play in a best of 3, which ends as soon as one side has two.
  a.games = b.games = 2;
  a.state = b.state = TOURNAMENT_PLAYING;
  const int level = r.currentLevel, place = r.currentPlace;
  TestClearLog();
  TournamentGameOver(0, true);
  EXPECT_TRUE(TestLogContains("Draw ["));
  EXPECT_EQ(r.currentLevel, level);
  EXPECT_EQ(r.currentPlace, place);
  EXPECT_EQ(r.bracket[level - 1][place / 2].occupied, 0);

  // A winner who is in neither place is logged.
  a.games = b.games = 0;
  TestClearLog();
  // Person 31 isn't part of this draw, which holds the user and persons 2 to 16.
  TournamentGameOver(31, false);
  EXPECT_TRUE(TestLogContains("No winner"));

  // Far beyond the deepest level, which is 5 with 32 players. The broken record ends with this
  // test, as TearDown resets it.
  r.currentLevel = 9;
  TestClearLog();
  EXPECT_FALSE(TournamentCheckPlaying("Caller"));
  EXPECT_TRUE(TestLogContains("Invalid level 9 or entry"));
}

TEST_F(TournamentTest, SlotsRoundTripByteForByteAndEraseKeepsTheOthers)
{
  // Three tournaments in slots 0, 2 and 5, each played a little.
  const int used[3] = {0, 2, 5};
  std::vector<std::vector<EngUInt8>> records;
  for (int k = 0; k < 3; ++k)
  {
    // Gives the three records different sizes and lengths: 16 players with best of 3, 16 with best
    // of 5, 32 with best of 7. A mix-up of slots can't pass unnoticed.
    NewTournament(k, 3 + 2 * k);
    TournamentRecord().difficulty = static_cast<EngUInt8>(k);
    for (int t = 0; t < 15 * (k + 1); ++t)
      TournamentGamesTick();
    // Chosen before saving, since a save without an open slot is refused.
    TournamentSetCurrentSlot(used[k]);
    ASSERT_TRUE(TournamentSave(false));
    // The whole record is compared as raw bytes, so a field the load fails to bring back shows up
    // without a check of its own.
    const EngUInt8* bytes = reinterpret_cast<const EngUInt8*>(&TournamentRecord());
    records.emplace_back(bytes, bytes + sizeof(TournamentData));
  }
  // On disk the file is 16 bytes longer than its plain content.
  EXPECT_EQ(EngFileGetFileSize(File().c_str(), 0), TOURNAMENT_FILE_SIZE + 16);
  TournamentFileCheckSlots();
  for (int s = 0; s < TOURNAMENT_SLOTS; ++s)
  {
    const bool holds = s == 0 || s == 2 || s == 5;
    EXPECT_EQ(TournamentSlot(s).holds, holds) << s;
    EXPECT_FALSE(TournamentSlot(s).damaged);
    EXPECT_FALSE(TournamentSlot(s).finished);
  }
  for (int k = 0; k < 3; ++k)
  {
    // Empties the record first, so that matching bytes can only have come from the file and not
    // from the record loaded before.
    TournamentReset();
    TournamentFileCheckSlots();
    ASSERT_TRUE(TournamentLoad(used[k], false));
    const EngUInt8* bytes = reinterpret_cast<const EngUInt8*>(&TournamentRecord());
    EXPECT_EQ(std::vector<EngUInt8>(bytes, bytes + sizeof(TournamentData)), records[k]) << k;
    EXPECT_EQ(TournamentCurrentSlot(), used[k]);
  }

  // Save and reload: the file's plain content is the same.
  std::vector<EngUInt8> before(TOURNAMENT_FILE_SIZE), after(TOURNAMENT_FILE_SIZE);
  // The comparison is made on the decrypted content, which is what a save has to preserve.
  ASSERT_TRUE(EngEncryptionReadFromFileAndDecrypt(File().c_str(), before.data(), TOURNAMENT_FILE_SIZE));
  TournamentFileCheckSlots();
  ASSERT_TRUE(TournamentLoad(2, false));
  ASSERT_TRUE(TournamentSave(false));
  ASSERT_TRUE(EngEncryptionReadFromFileAndDecrypt(File().c_str(), after.data(), TOURNAMENT_FILE_SIZE));
  EXPECT_EQ(before, after);

  // Erasing slot 2 zeroes it and leaves the others as they were.
  ASSERT_TRUE(TournamentEraseSlot(2));
  ASSERT_TRUE(EngEncryptionReadFromFileAndDecrypt(File().c_str(), after.data(), TOURNAMENT_FILE_SIZE));
  const size_t slotSize = sizeof(TournamentData);
  for (int s = 0; s < TOURNAMENT_SLOTS; ++s)
  {
    // The slots follow a version number of 4 bytes, so slot 2 starts at 4 plus twice the record
    // size.
    const size_t at = 4 + s * slotSize;
    if (s == 2)
      EXPECT_EQ(std::vector<EngUInt8>(after.begin() + at, after.begin() + at + slotSize),
                std::vector<EngUInt8>(slotSize, 0));
    else
      EXPECT_TRUE(std::equal(before.begin() + at, before.begin() + at + slotSize, after.begin() + at)) << s;
  }
  TournamentFileCheckSlots();
  EXPECT_FALSE(TournamentSlot(2).holds);
  EXPECT_TRUE(TournamentSlot(0).holds);
}

TEST_F(TournamentTest, LoadOpensTheScreenOfTheTournamentsState)
{
  // An empty slot opens the new-tournament screen without reading the file.
  TournamentFileCheckSlots();
  // The result is false because nothing was loaded, but slot 3 becomes the current one. The save
  // further down relies on that and goes into slot 3.
  EXPECT_FALSE(TournamentLoad(3, true));
  ASSERT_EQ(host.screens.size(), 1u);
  EXPECT_EQ(host.screens.back(), NEW);
  EXPECT_EQ(TournamentCurrentSlot(), 3);

  NewTournament(0, 3);
  ASSERT_TRUE(TournamentSave(false));
  // The slot information comes from the last check of the file, so it is read again after the
  // save; before that slot 3 was known as empty.
  TournamentFileCheckSlots();
  ASSERT_TRUE(TournamentLoad(3, true));
  EXPECT_EQ(host.screens.back(), MAIN);

  // Saved during the user's match: the match screen.
  TickToUserMatch();
  // Starting the game puts the pair into the playing state, and that saved state is what sends the
  // next load to the match screen.
  TournamentGamesStart();
  ASSERT_TRUE(TournamentSave(false));
  TournamentReset();
  TournamentFileCheckSlots();
  ASSERT_TRUE(TournamentLoad(3, true));
  EXPECT_EQ(host.screens.back(), USER_MATCH);
}

TEST_F(TournamentTest, SavingWithNoSlotOpenWritesNothing)
{
  NewTournament(0, 3);
  TestClearLog();
  EXPECT_FALSE(TournamentSave(false));
  EXPECT_TRUE(TestLogContains("Invalid slot -1"));
  // The refusal comes before the file is touched: not even an empty one is created.
  EXPECT_FALSE(EngFileExists(File().c_str(), 0));
}

TEST_F(TournamentTest, ForgedRecordsAreRefusedAndMarkedDamaged)
{
  NewTournament(0, 3);
  // The same record goes into both slots. Slot 1 is forged below, and slot 0 shows that one bad
  // record doesn't spoil its neighbour.
  TournamentSetCurrentSlot(0);
  ASSERT_TRUE(TournamentSave(false));
  TournamentSetCurrentSlot(1);
  ASSERT_TRUE(TournamentSave(false));
  std::vector<EngUInt8> plain(TOURNAMENT_FILE_SIZE);
  ASSERT_TRUE(EngEncryptionReadFromFileAndDecrypt(File().c_str(), plain.data(), TOURNAMENT_FILE_SIZE));

  struct Forgery
  {
    const char* what;
    void (*forge)(TournamentData&);
  };
  // Each entry breaks one rule. Pairs begin at even places, so a current place of 3 is impossible;
  // a match length of 4 has no deciding game; the name is filled to its last byte and so has no
  // terminator; person 40 lies beyond the 32 there are.
  const Forgery forgeries[] = {
    {"levels", [](TournamentData& r) { r.levels = 7; }},
    {"current level", [](TournamentData& r) { r.currentLevel = 40; }},
    {"current place", [](TournamentData& r) { r.currentPlace = 3; }},
    {"places", [](TournamentData& r) { r.places[4] = 1000; }},
    {"games per match", [](TournamentData& r) { r.gamesPerMatch = 4; }},
    {"person", [](TournamentData& r) { r.bracket[4][3].person = r.bracket[4][3].user ? 5 : 40; }},
    {"name", [](TournamentData& r) { memset(r.bracket[4][2].name, 'x', sizeof r.bracket[4][2].name); }},
    {"view top", [](TournamentData& r) { r.viewTop = -1; }},
    {"view page", [](TournamentData& r) { r.viewPage = 9; }},
    {"state", [](TournamentData& r) { r.bracket[4][0].state = 7; }},
    {"exists", [](TournamentData& r) { r.exists = 2; }},
    {"points", [](TournamentData& r) { r.pointsPerGame = 0; }},
  };
  for (const Forgery& f : forgeries)
  {
    SCOPED_TRACE(f.what);
    // Starts again from the intact content, so that a refusal can be put down to this one forgery.
    std::vector<EngUInt8> forged = plain;
    TournamentData slot1;
    memcpy(&slot1, forged.data() + 4 + sizeof(TournamentData), sizeof slot1);
    f.forge(slot1);
    memcpy(forged.data() + 4 + sizeof(TournamentData), &slot1, sizeof slot1);
    // Written with the proper encryption and version, so the file as a whole is accepted and the
    // record's own check has to find the fault.
    ASSERT_TRUE(EngEncryptionEncryptAndWriteToFile(File().c_str(), forged.data(), TOURNAMENT_FILE_SIZE));

    TournamentReset();
    TournamentFileCheckSlots();
    EXPECT_TRUE(TournamentSlot(0).holds);
    EXPECT_FALSE(TournamentSlot(0).damaged);
    // A damaged slot still counts as holding something. It is not treated as empty, and its bytes
    // are kept.
    EXPECT_TRUE(TournamentSlot(1).holds);
    EXPECT_TRUE(TournamentSlot(1).damaged);
    // Taken after the reset. The refused load must leave the record exactly like this, with no
    // part of the forged one copied in.
    const TournamentData untouched = TournamentRecord();
    EXPECT_FALSE(TournamentLoad(1, true));
    EXPECT_EQ(memcmp(&untouched, &TournamentRecord(), sizeof untouched), 0);
    EXPECT_EQ(TournamentCurrentSlot(), -1);

    // Saving another slot keeps the damaged one as it was.
    ASSERT_TRUE(TournamentLoad(0, false));
    ASSERT_TRUE(TournamentSave(false));
    std::vector<EngUInt8> now(TOURNAMENT_FILE_SIZE);
    ASSERT_TRUE(EngEncryptionReadFromFileAndDecrypt(File().c_str(), now.data(), TOURNAMENT_FILE_SIZE));
    // Compares slot 1 alone, from 4 plus one record size up to 4 plus two. Slot 0 was saved again
    // and is not part of this check.
    EXPECT_TRUE(std::equal(forged.begin() + 4 + sizeof(TournamentData), forged.begin() + 4 + 2 * sizeof(TournamentData),
                           now.begin() + 4 + sizeof(TournamentData)));
  }
  // A saved game out of range is refused too.
  ASSERT_TRUE(EngEncryptionEncryptAndWriteToFile(File().c_str(), plain.data(), TOURNAMENT_FILE_SIZE));
  TournamentReset();
  TournamentFileCheckSlots();
  // The record itself is intact this time and the refusal comes from the host, so the slot is
  // marked damaged by the load.
  host.refuseRestore = true;
  EXPECT_FALSE(TournamentLoad(1, false));
  EXPECT_TRUE(TournamentSlot(1).damaged);
  EXPECT_EQ(TournamentCurrentSlot(), -1);
}

TEST_F(TournamentTest, SavedGameOrPausedMatchOutOfRangeMarksTheSlotDamaged)
{
  NewTournament(0, 3);
  for (int slot : {0, 1})
  {
    TournamentSetCurrentSlot(slot);
    ASSERT_TRUE(TournamentSave(false));
  }
  std::vector<EngUInt8> plain(TOURNAMENT_FILE_SIZE);
  ASSERT_TRUE(EngEncryptionReadFromFileAndDecrypt(File().c_str(), plain.data(), TOURNAMENT_FILE_SIZE));
  // Start of slot 1: the 4 bytes of version and the whole of slot 0 come before it.
  const size_t at = 4 + sizeof(TournamentData);
  bool throughTheFile[2] = {true, true};  // the first row of each kind goes through the file on disk
  for (const SavedMatchDamage& d : SavedMatchDamages())
    for (bool paused : {false, true})
    {
      SCOPED_TRACE(std::string(d.what) + (paused ? " (paused match)" : " (saved game)"));
      std::vector<EngUInt8> forged = plain;
      TournamentData slot1;
      memcpy(&slot1, forged.data() + at, sizeof slot1);
      // A record carries two match states, the saved game and the paused match. The same damage is
      // tried in each, because each is checked on its own.
      EngUInt8* image = paused ? slot1.pausedMatch : slot1.savedState;
      SavedMatchState state;
      // The block is plain bytes inside the record, so it is copied into a real SavedMatchState,
      // changed there and copied back.
      memcpy(&state, image, sizeof state);
      d.apply(state);
      memcpy(image, &state, sizeof state);
      memcpy(forged.data() + at, &slot1, sizeof slot1);
      // The other rows keep the file in memory.
      TournamentKeepFileIn(throughTheFile[paused] ? nullptr : forged.data());
      if (throughTheFile[paused])
      {
        ASSERT_TRUE(EngEncryptionEncryptAndWriteToFile(File().c_str(), forged.data(), TOURNAMENT_FILE_SIZE));
      }

      TournamentReset();
      TestClearLog();
      TournamentFileCheckSlots();
      EXPECT_TRUE(TournamentSlot(1).holds);
      EXPECT_TRUE(TournamentSlot(1).damaged);
      // The log has to name the right one of the two blocks, which shows which check refused the
      // record.
      EXPECT_TRUE(TestLogContains(paused ? "paused match out of range" : "saved game out of range"));
      EXPECT_FALSE(TournamentSlot(0).damaged);
      const int restores = host.restores;
      EXPECT_FALSE(TournamentLoad(1, true));
      EXPECT_EQ(host.restores, restores);  // refused before any of it reaches the match
      EXPECT_EQ(TournamentCurrentSlot(), -1);

      // The other slot loads and saves; the damaged one keeps its bytes.
      const std::vector<EngUInt8> before = forged;
      ASSERT_TRUE(TournamentLoad(0, false));
      ASSERT_TRUE(TournamentSave(false));
      // In memory mode forged already holds the saved result. In file mode this only supplies the
      // size, and the read below replaces the content.
      std::vector<EngUInt8> now = forged;
      if (throughTheFile[paused])
      {
        ASSERT_TRUE(EngEncryptionReadFromFileAndDecrypt(File().c_str(), now.data(), TOURNAMENT_FILE_SIZE));
      }
      EXPECT_TRUE(std::equal(before.begin() + at, before.begin() + at + sizeof(TournamentData), now.begin() + at));
      // Must come before the end of this pass, where forged is destroyed while the tournament code
      // would still point at it.
      TournamentKeepFileIn(nullptr);
      throughTheFile[paused] = false;
    }
}

TEST_F(TournamentTest, DamagedFileIsSetAsideNotLost)
{
  NewTournament(0, 3);
  TournamentSetCurrentSlot(4);
  ASSERT_TRUE(TournamentSave(false));
  // The helpers that read and write raw bytes take a path of the operating system, not the
  // engine's file name.
  const std::string native = EngFileNativePath(File().c_str());
  std::string bytes = TestReadFile(native);
  bytes.resize(bytes.size() - 5);  // cut short
  TestWriteFile(native, bytes);

  TournamentFileCheckSlots();
  for (int s = 0; s < TOURNAMENT_SLOTS; ++s)
    EXPECT_FALSE(TournamentSlot(s).holds);
  // The check itself moves the damaged file aside, byte for byte, which clears the way for a new
  // one.
  EXPECT_FALSE(EngFileExists(File().c_str(), 0));
  EXPECT_EQ(TestReadFile(native + ".bad"), bytes);

  // The next save starts a new file.
  ASSERT_TRUE(TournamentSave(false));
  TournamentFileCheckSlots();
  EXPECT_TRUE(TournamentSlot(4).holds);

  // A file of the right size that decrypts to another version is damaged as well.
  std::vector<EngUInt8> plain(TOURNAMENT_FILE_SIZE, 0);
  const float version = 2.0f;
  memcpy(plain.data(), &version, 4);
  ASSERT_TRUE(EngEncryptionEncryptAndWriteToFile(File().c_str(), plain.data(), TOURNAMENT_FILE_SIZE));
  TournamentFileCheckSlots();
  EXPECT_FALSE(TournamentSlot(4).holds);
  EXPECT_EQ(TestReadFile(native + ".bad"), bytes);  // the first copy set aside is kept
  EXPECT_TRUE(EngFileExists((File() + ".bad2").c_str(), 0));
  // SetUp deletes the tournament file and its first copy but not this second one, so the test
  // removes it itself.
  std::filesystem::remove(native + ".bad2");
}

// A file there that cannot be read (a folder in its place here) is kept: every slot shows damaged and
// no tournament is saved over it.
TEST_F(TournamentTest, AFileThatCannotBeReadIsKeptAndNeverSavedOver)
{
  const std::string native = EngFileNativePath(File().c_str());
  std::filesystem::create_directories(native);
  TestClearLog();
  TournamentFileCheckSlots();
  EXPECT_TRUE(TestLogContains("cannot be read: kept as it is"));
  for (int s = 0; s < TOURNAMENT_SLOTS; ++s)
    EXPECT_TRUE(TournamentSlot(s).damaged) << s;
  NewTournament(0, 3);
  TournamentSetCurrentSlot(2);
  // No slot was read as damaged content here; the save is refused because writing would replace
  // something whose content is unknown.
  EXPECT_FALSE(TournamentSave(false));
  EXPECT_TRUE(std::filesystem::is_directory(native));
  EXPECT_FALSE(std::filesystem::exists(native + ".bad"));
  // Removed at the end so that a later run using the same folder name doesn't find a folder where
  // its file belongs.
  std::filesystem::remove(native);
}

TEST_F(TournamentTest, ResumeReloadsTheSlotAndKeepsTheOptionsOfTheOptionsScreen)
{
  NewTournament(0, 3);
  TournamentSetCurrentSlot(1);
  TickToUserMatch();
  // The test doesn't save by itself, so going to the options has to write slot 1; otherwise the
  // resume would have nothing to reload.
  TournamentGoToOptions();
  EXPECT_TRUE(TournamentResumePending());
  EXPECT_EQ(host.screens.back(), EngFourCC("OPTS"));
  const TournamentData saved = TournamentRecord();
  TournamentRecord().currentPlace = 6;  // anything changed meanwhile comes back from the file
  options->Settings.GameSpeed = 2;      // the options screen's changes stay
  TournamentResume();
  EXPECT_FALSE(TournamentResumePending());
  EXPECT_EQ(TournamentRecord().currentPlace, saved.currentPlace);
  EXPECT_EQ(options->Settings.GameSpeed, 2);

  // Leaving for the main menu closes the slot and resets the game type, so a later save can't land
  // in this tournament by accident.
  TournamentGoToMainMenu();
  EXPECT_EQ(TournamentCurrentSlot(), -1);
  EXPECT_EQ(host.gameType, 0);
  EXPECT_EQ(host.screens.back(), EngFourCC("STAR"));
}

TEST_F(TournamentTest, ExitDuringAPausedUserMatchKeepsThePausedGame)
{
  NewTournament(0, 3);
  TournamentSetCurrentSlot(0);
  host.gameType = 4;
  host.paused = true;
  TournamentSaveOnExit();  // not in a match (game state 0): the paused block stays as it was
  TournamentFileCheckSlots();
  EXPECT_TRUE(TournamentSlot(0).holds);
  SavedMatchState paused;
  memcpy(&paused, TournamentRecord().pausedMatch, sizeof paused);
  // A new tournament has an empty paused block, so 0 here means that the exit didn't write to it,
  // although the host reports a paused match.
  EXPECT_EQ(paused.vars.points[0], 0);
  // Called directly, it asks the host for the match state whatever the game state is, and the
  // host's mark of 4 arrives in the record.
  TournamentSaveUserMatchState();
  memcpy(&paused, TournamentRecord().pausedMatch, sizeof paused);
  EXPECT_EQ(paused.vars.points[0], 4);
}

// ---- The bracket view -------------------------------------------------------------------------
#include "TournamentScreens.h"

TEST_F(TournamentTest, SixteenPlayersOpenOnTheFirstRoundWithUpOnly)
{
  NewTournament(0, 3);
  TournamentData& r = TournamentRecord();
  const TournamentView v = TournamentViewCompute(r);
  // The view top is the level in the top row. Four rows are shown, so level 1 at the top puts the
  // first round, level 4, at the bottom.
  EXPECT_EQ(r.viewTop, 1);
  EXPECT_EQ(r.viewPage, 0);
  EXPECT_TRUE(v.up);
  EXPECT_FALSE(v.down);
  EXPECT_FALSE(v.left);
  EXPECT_TRUE(v.right);
  // Box1 is level 1 place 0; the bottom row is places 0 to 7 of the first round.
  EXPECT_EQ(v.boxLevel[0], 1);
  EXPECT_EQ(v.boxPlace[0], 0);
  for (int k = 0; k < 8; ++k)
  {
    // The rows hold 1, 2, 4 and 8 boxes, so the bottom row begins at index 1 + 2 + 4 = 7.
    EXPECT_EQ(v.boxLevel[7 + k], 4);
    EXPECT_EQ(v.boxPlace[7 + k], k);
  }
  EXPECT_TRUE(TournamentViewShowsCurrentPair(r));
}

TEST_F(TournamentTest, ViewArrowsAndThePagesOfThirtyTwoPlayers)
{
  NewTournament(2, 3);
  TournamentData& r = TournamentRecord();
  struct Step
  {
    void (*arrow)(TournamentData&);
    int top, page;
  };
  // Both down arrows are tried from the same spot, top 1 and page 1: down left leads to page 1 of
  // the lowest view, down right to page 2.
  r.viewTop = 1;
  r.viewPage = 1;
  TournamentViewDownLeft(r);
  TournamentViewCompute(r);
  EXPECT_EQ(r.viewTop, 2);
  EXPECT_EQ(r.viewPage, 1);
  r.viewTop = 1;
  r.viewPage = 1;
  TournamentViewDownRight(r);
  TournamentViewCompute(r);
  EXPECT_EQ(r.viewTop, 2);
  EXPECT_EQ(r.viewPage, 2);
  // One continuous walk in which each step starts where the last one ended, so the order matters.
  // Right stops at page 3, the last of four; up halves the page, 3 to 1 and 1 to 0; at the top, up
  // and left change nothing.
  const Step steps[] = {{&TournamentViewRight, 2, 3}, {&TournamentViewRight, 2, 3}, {&TournamentViewUp, 1, 1},
                        {&TournamentViewUp, 0, 0},    {&TournamentViewUp, 0, 0},    {&TournamentViewLeft, 0, 0}};
  for (const Step& s : steps)
  {
    s.arrow(r);
    const TournamentView v = TournamentViewCompute(r);
    EXPECT_EQ(r.viewTop, s.top);
    EXPECT_EQ(r.viewPage, s.page);
    EXPECT_EQ(v.down, r.viewTop < 2);
  }
  // At the lowest view the top row's side titles follow the half of the bracket shown.
  r.viewTop = 2;
  // Of the four pages, 0 and 1 belong to the left half of the bracket and 2 and 3 to the right
  // half.
  r.viewPage = 1;
  TournamentView v = TournamentViewCompute(r);
  EXPECT_TRUE(v.titleLeft);
  EXPECT_FALSE(v.titleRight);
  EXPECT_TRUE(v.right);
  r.viewPage = 2;
  v = TournamentViewCompute(r);
  EXPECT_FALSE(v.titleLeft);
  EXPECT_TRUE(v.left);
  // An invalid view top is logged and reset.
  r.viewTop = 7;
  TestClearLog();
  // The compute step writes its correction back into the record, so a bad value is put right once
  // and not met again on the next call.
  TournamentViewCompute(r);
  EXPECT_TRUE(TestLogContains("Invalid y view 7"));
  EXPECT_EQ(r.viewTop, 0);
}

TEST_F(TournamentTest, FollowingTheMatchKeepsBothPlacesOfThePairInView)
{
  NewTournament(0, 3);
  TournamentData& r = TournamentRecord();
  // The pair at places 4 and 5 of the top row's level: one box per page there, so the view goes up.
  r.viewTop = 1;
  // At view top 1 the top row has a single box, so only one place of this pair would fit. With the
  // view at 0, level 1 becomes the second row and shows both.
  r.currentLevel = 1;
  r.currentPlace = 0;
  TournamentViewFollow(r, false);
  EXPECT_EQ(r.viewTop, 0);
  r.viewTop = 1;
  r.currentLevel = 2;
  // Places 2 and 3 of level 2 both lie below place 1 of level 1, so page 1 shows the pair without
  // moving the view up.
  r.currentPlace = 2;
  TournamentViewFollow(r, false);
  EXPECT_EQ(r.viewTop, 1);
  EXPECT_EQ(r.viewPage, 1);
  EXPECT_TRUE(TournamentViewShowsCurrentPair(r));
  // The first round's second half.
  r.currentLevel = 4;
  // The bottom row shows eight places a page, and 10 / 8 = 1 gives the second page.
  r.currentPlace = 10;
  TournamentViewFollow(r, false);
  EXPECT_EQ(r.viewTop, 1);
  EXPECT_EQ(r.viewPage, 1);
  // A level change lifts the view by one.
  r.currentLevel = 3;
  r.currentPlace = 0;
  // True reports the change of level. The top goes from 1 to 0, the rows then cover levels 0 to 3,
  // and the new round sits at the bottom.
  TournamentViewFollow(r, true);
  EXPECT_EQ(r.viewTop, 0);
  EXPECT_EQ(r.viewPage, 0);
  EXPECT_TRUE(TournamentViewShowsCurrentPair(r));
}

TEST_F(TournamentTest, BoxColoursAndStartTexts)
{
  TournamentEntry e{};
  e.occupied = 1;
  struct Case
  {
    int level, user, state;
    float r, g, b;
  };
  // The level matters as well as the state: the user in the winner's place has a colour of its
  // own, and elsewhere the user and computer persons differ in the same state.
  for (const Case& c : {Case{0, 1, 0, 0, 1, 1}, Case{1, 1, 3, 1, 0.9255f, 0.8902f}, Case{2, 1, 2, 1, 1, 1},
                        Case{3, 0, 2, 1, 0.498f, 0.498f}, Case{3, 0, 3, 0.3984f, 0.8f, 0.3984f},
                        Case{4, 0, 1, 0.498f, 1, 0.498f}})
  {
    e.user = static_cast<EngUInt8>(c.user);
    e.state = static_cast<EngUInt8>(c.state);
    const TournamentBoxColour colour = TournamentBoxColourFor(c.level, e);
    EXPECT_FLOAT_EQ(colour.r, c.r);
    EXPECT_FLOAT_EQ(colour.g, c.g);
    EXPECT_FLOAT_EQ(colour.b, c.b);
  }
  // The start texts are looked up in the language files, so these have to be loaded completely
  // before the comparisons.
  ASSERT_TRUE(EngLanguagesInit("Data/Texts", "English", 0) && EngLanguagesInitFinished());
  // Game 10 gets the general text without a number, while game 7 gets the numbered one.
  EXPECT_STREQ(TournamentStartGameText(10), EngLanguagesGetString("START_GAME"));
  EXPECT_STREQ(TournamentStartGameText(7), EngLanguagesGetString("start_nth_game_strs", 7));
  EXPECT_STRNE(TournamentStartGameText(7), TournamentStartGameText(10));
  EngLanguagesExit();
  // The titles are checked after the language files are closed, so they don't depend on them. The
  // flag switches level 4 between one title with an empty second part and a title in two parts.
  TournamentSetLevel4Title(true);
  EXPECT_STREQ(TournamentLevelTitle(4, 0), "Last 16");
  EXPECT_STREQ(TournamentLevelTitle(4, 1), "");
  TournamentSetLevel4Title(false);
  EXPECT_STREQ(TournamentLevelTitle(4, 0), "Preliminary");
  EXPECT_STREQ(TournamentLevelTitle(4, 1), "Matches");
}
