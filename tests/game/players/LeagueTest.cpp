// The league: drawing up and ordering the fixture list, results and best-of thresholds, the table order,
// simulation of the computer persons' matches, and the league file with its six slots (round trip,
// erase, a damaged slot, an unreadable file). Seeded: the draw-up repeats.
#include "DesignServices.h"
#include "EngEncryption.h"
#include "EngFile.h"
#include "EngPrefFolder.h"
#include "EngRandom.h"
#include "League.h"
#include "SavedMatchDamage.h"
#include "SimulatedMatch.h"
#include "TestSupport.h"
#include "User.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
std::vector<char> ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// A fake game between computer persons: the lower person number wins 11-7, B wins when that is B. In
// order on one thread, as one worker takes them: a game the gate no longer wants is not played.
int g_simulated = 0;
void LowerPersonWins(SimulatedGame* games, int count, SimulatedGamesGate* gate)
{
  for (int n = 0; n < count; ++n)
  {
    if (!gate->Wanted(n))
      continue;
    SimulatedGame& g = games[n];
    ++g_simulated;
    g.bWon = g.personB < g.personA;
    g.pointsA = g.bWon ? 7 : 11;
    g.pointsB = g.bWon ? 11 : 7;
    gate->Played(n);
  }
}
}  // namespace

class LeagueTest : public testing::Test
{
protected:
  void SetUp() override
  {
    PrefFolderSetFolderName(("LeagueTest" + std::to_string(++runs)).c_str());
    ASSERT_TRUE(EngEncryptionInit("LeagueTestKey"));
    options = std::make_unique<PlayerOptions>();
    memset(options.get(), 0, sizeof(PlayerOptions));
    options->Settings.GameSpeed = 2;
    options->Settings.GameLength = 11;
    Design().options[0] = options.get();
    snprintf(Design().playerName, sizeof Design().playerName, "%s", "Leaguer");
    EngMiscSeedRand(1234);
    LeagueResetVariables();
    LeagueSetSimulator(&LowerPersonWins);
    g_simulated = 0;
  }
  void TearDown() override
  {
    LeagueSetSimulator(nullptr);
    Design().options[0] = nullptr;
    Design().playerName[0] = 0;
  }

  // A new league of the candidates given (0 the player, i computer person i + 1).
  static void DrawUp(std::initializer_list<int> candidates, int legs, int bestOf)
  {
    LeagueHeader& h = League().header;
    std::fill(std::begin(h.candidates), std::end(h.candidates), EngUInt8(0));
    for (int c : candidates)
      h.candidates[c] = 1;
    h.legs = static_cast<EngInt8>(legs);
    h.gamesPerMatch = static_cast<EngInt8>(bestOf);
    LeagueInitLeague();
  }

  static std::pair<int, int> Pair(const LeagueMatch& m) { return {std::min(m.a, m.b), std::max(m.a, m.b)}; }

  static inline int runs = 0;
  std::unique_ptr<PlayerOptions> options;
};

TEST_F(LeagueTest, DrawUpMeetsEveryPairOncePerLegWithThePlayerAlwaysFirst)
{
  struct Case
  {
    std::vector<int> candidates;
    int legs;
  };
  const Case cases[] = {{{0, 1, 2}, 1}, {{0, 1, 2, 3}, 2}, {{1, 2, 3, 4, 5}, 1}, {{0, 1, 2, 3, 4, 5}, 2}};
  for (const Case& c : cases)
  {
    LeagueHeader& h = League().header;
    std::fill(std::begin(h.candidates), std::end(h.candidates), EngUInt8(0));
    for (int x : c.candidates)
      h.candidates[x] = 1;
    h.legs = static_cast<EngInt8>(c.legs);
    LeagueInitLeague();
    const int players = int(c.candidates.size());
    const int perLeg = players * (players - 1) / 2;
    ASSERT_EQ(h.players, players);
    ASSERT_EQ(h.matches, perLeg * c.legs);
    EXPECT_EQ(h.currentMatch, 0);
    for (int leg = 0; leg < c.legs; ++leg)
    {
      std::set<std::pair<int, int>> pairs;
      for (int i = leg * perLeg; i < (leg + 1) * perLeg; ++i)
      {
        const LeagueMatch& m = League().matches[i];
        EXPECT_NE(m.a, m.b);
        pairs.insert(Pair(m));
        if (League().players[m.b].person < 2)
          ADD_FAILURE() << "the player stands as player b in match " << i;
      }
      EXPECT_EQ(int(pairs.size()), perLeg) << "leg " << leg;
    }
    for (int i = 0; i < players; ++i)
    {
      EXPECT_EQ(League().players[i].played, 0);
      const int person = League().players[i].person;
      EXPECT_EQ(person, c.candidates[i] == 0 ? 0 : c.candidates[i] + 1);
    }
  }
  EXPECT_STREQ(League().players[0].name, "Leaguer");
}

TEST_F(LeagueTest, ThirtyTwoPlayersTwoLegsFitTheTable)
{
  LeagueHeader& h = League().header;
  std::fill(std::begin(h.candidates), std::end(h.candidates), EngUInt8(1));
  h.legs = 2;
  TestClearLog();
  LeagueInitLeague();
  EXPECT_EQ(h.players, 32);
  EXPECT_EQ(h.matches, 992);
  EXPECT_FALSE(TestLogContains("Too many matches"));
  EXPECT_FALSE(TestLogContains("Game ordering problem"));
  std::map<std::pair<int, int>, int> met;
  for (int i = 0; i < h.matches; ++i)
    ++met[Pair(League().matches[i])];
  EXPECT_EQ(met.size(), 496u);
  for (const auto& [pair, times] : met)
    EXPECT_EQ(times, 2);
}

TEST_F(LeagueTest, OrderingLetsThePlayersWithFewestMatchesPlayFirst)
{
  const auto order = [](std::vector<std::pair<int, int>> rows, int players) {
    LeagueState& l = League();
    l.header.players = players;
    l.header.matches = int(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
      l.matches[i] = LeagueMatch{};
      l.matches[i].a = static_cast<EngInt8>(rows[i].first);
      l.matches[i].b = static_cast<EngInt8>(rows[i].second);
    }
    LeagueOrderGames();
    std::vector<std::pair<int, int>> out;
    for (size_t i = 0; i < rows.size(); ++i)
    {
      out.push_back({l.matches[i].a, l.matches[i].b});
      EXPECT_EQ(l.matches[i].mark, 0);
    }
    return out;
  };
  using P = std::vector<std::pair<int, int>>;
  EXPECT_EQ(order({{0, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}, {2, 3}}, 4),
            (P{{0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3}, {1, 2}}));
  EXPECT_EQ(order({{1, 2}, {0, 2}, {0, 1}}, 3), (P{{1, 2}, {0, 2}, {0, 1}}));
}

TEST_F(LeagueTest, BestOfThresholdsAndGameResults)
{
  struct Case
  {
    int bestOf, games, over;
  };
  for (const Case& c : {Case{1, 1, 1}, Case{3, 1, 0}, Case{3, 2, 1}, Case{5, 2, 0}, Case{5, 3, 1}})
  {
    LeagueMatch m{};
    m.gamesB = c.games;
    EXPECT_EQ(LeagueMatchIsOver(m, c.bestOf), c.over != 0) << c.bestOf << " " << c.games;
  }
  // Best of 3 between persons 2 and 3: A, B, A.
  DrawUp({1, 2, 3}, 1, 3);
  LeagueState& l = League();
  const LeagueMatch& m = l.matches[0];
  LeaguePlayer& a = l.players[m.a];
  LeaguePlayer& b = l.players[m.b];
  LeagueGameOver(a.person, 11, 5);
  LeagueGameOver(b.person, 11, 9);
  EXPECT_EQ(l.header.currentMatch, 0);
  EXPECT_EQ(a.played + b.played, 0);
  LeagueGameOver(a.person, 12, 10);
  EXPECT_EQ(l.header.currentMatch, 1);
  EXPECT_EQ(m.gamesA, 2);
  EXPECT_EQ(m.gamesB, 1);
  EXPECT_EQ(m.lastPointsA, 12);
  EXPECT_EQ(m.lastPointsB, 10);
  EXPECT_EQ(a.pointsFor, 11 + 9 + 12);
  EXPECT_EQ(a.pointsAgainst, 5 + 11 + 10);
  EXPECT_EQ(b.pointsFor, a.pointsAgainst);
  EXPECT_EQ(a.won, 1);
  EXPECT_EQ(b.lost, 1);
  EXPECT_EQ(a.played, 1);
  EXPECT_EQ(b.played, 1);
  EXPECT_EQ(a.position, 0);
  // A winner who is in neither side counts nothing.
  LeagueGameOver(31, 11, 0);
  EXPECT_EQ(l.matches[1].gamesA + l.matches[1].gamesB, 0);
}

TEST_F(LeagueTest, ThePlayersDecidedMatchCountsNoMoreGames)
{
  // The player's match waits, decided, until the player goes on: a game more (a resumed file, a second
  // press) must not count the result twice.
  DrawUp({0, 1, 2}, 1, 1);
  LeagueState& l = League();
  const LeagueMatch& m = l.matches[0];
  ASSERT_EQ(l.players[m.a].person, 0);
  LeagueGameOver(0, 11, 3);
  ASSERT_EQ(l.header.currentMatch, 0);
  ASSERT_EQ(m.gamesA, 1);
  const LeagueMatch matchBefore = m;
  const std::vector<LeaguePlayer> playersBefore(std::begin(l.players), std::end(l.players));
  TestClearLog();
  LeagueGameOver(0, 11, 3);
  LeagueGameOver(l.players[m.b].person, 11, 3);
  EXPECT_TRUE(TestLogContains("game not counted"));
  EXPECT_EQ(memcmp(&m, &matchBefore, sizeof matchBefore), 0);
  EXPECT_EQ(memcmp(l.players, playersBefore.data(), sizeof l.players), 0);
}

TEST_F(LeagueTest, TableOrderWithTiesAndEqualNames)
{
  LeagueState& l = League();
  l.header.players = 5;
  struct Row
  {
    int won, lost, pf, pa, person;
    const char* name;
  };
  const Row rows[] = {
    {2, 1, 30, 30, 3, "Zed"},    // 2 won, diff 0
    {2, 1, 33, 30, 4, "Yan"},    // 2 won, diff +3: above Zed
    {2, 0, 10, 30, 5, "Xia"},    // 2 won, fewer lost: first
    {2, 1, 30, 30, 0, "Zed"},    // the player, named as person 3, equal in every count
    {1, 2, 50, 10, 6, "Abe"},    // fewer won: last
  };
  for (int i = 0; i < 5; ++i)
  {
    LeaguePlayer& p = l.players[i];
    p = LeaguePlayer{};
    p.won = rows[i].won;
    p.lost = rows[i].lost;
    p.pointsFor = rows[i].pf;
    p.pointsAgainst = rows[i].pa;
    p.person = rows[i].person;
    snprintf(p.name, sizeof p.name, "%s", rows[i].name);
  }
  LeagueSortPlayers();
  EXPECT_EQ(l.players[2].position, 0);
  EXPECT_EQ(l.players[1].position, 1);
  // The two of equal name and counts take places 2 and 3, one each.
  std::set<int> places = {l.players[0].position, l.players[3].position};
  EXPECT_EQ(places, (std::set<int>{2, 3}));
  EXPECT_EQ(l.players[4].position, 4);
  // Names decide only when every count is equal.
  l.players[0].won = l.players[1].won = l.players[2].won = l.players[3].won = l.players[4].won = 0;
  for (int i = 0; i < 5; ++i)
    l.players[i].lost = l.players[i].pointsFor = l.players[i].pointsAgainst = 0;
  LeagueSortPlayers();
  EXPECT_EQ(l.players[4].position, 0);  // Abe
  EXPECT_EQ(l.players[2].position, 1);  // Xia
}

TEST_F(LeagueTest, ComputerLeagueIsSimulatedGameByGameToItsEnd)
{
  DrawUp({1, 2, 3, 4}, 2, 3);
  LeagueState& l = League();
  const int matches = l.header.matches;
  ASSERT_EQ(matches, 12);
  int ticks = 0;
  while (!LeagueIsFinished() && ticks < 1000)
  {
    LeagueTick();
    ++ticks;
  }
  ASSERT_TRUE(LeagueIsFinished());
  // Two games a match (the lower person wins each), one game every second tick.
  EXPECT_EQ(g_simulated, matches * 2);
  EXPECT_LE(ticks, matches * 2 * 2);
  int won = 0, lost = 0;
  for (int i = 0; i < l.header.players; ++i)
  {
    won += l.players[i].won;
    lost += l.players[i].lost;
    EXPECT_EQ(l.players[i].played, 6);
  }
  EXPECT_EQ(won, matches);
  EXPECT_EQ(lost, matches);
  // Person 2 (candidate 1) beat everyone: first; nobody human, so nobody has won the trophy.
  EXPECT_EQ(l.players[0].person, 2);
  EXPECT_EQ(l.players[0].position, 0);
  EXPECT_EQ(l.players[0].won, 6);
  LeagueCheckUserWon(false);
  EXPECT_FALSE(l.userWon);
}

TEST_F(LeagueTest, PlayerFirstInAFinishedLeagueWinsTheTrophy)
{
  DrawUp({0, 1, 2}, 1, 1);
  LeagueState& l = League();
  LeagueCheckUserWon(false);
  EXPECT_FALSE(l.userWon);  // not finished
  for (int i = 0; i < l.header.matches; ++i)
  {
    const LeagueMatch& m = l.matches[i];
    const int a = l.players[m.a].person, b = l.players[m.b].person;
    const int winner = a == 0 ? a : b == 0 ? b : std::min(a, b);
    LeagueGameOver(winner, 11, 3);
    if (a == 0 || b == 0)
      ++l.header.currentMatch;  // the player's match screen moves the league on
  }
  ASSERT_TRUE(LeagueIsFinished());
  LeagueCheckUserWon(false);
  EXPECT_TRUE(l.userWon);
  EXPECT_EQ(l.players[0].position, 0);
}

TEST_F(LeagueTest, SchedulePageOfTheCurrentMatch)
{
  LeagueHeader& h = League().header;
  for (auto [current, page] : {std::pair{0, 0}, {14, 0}, {15, 15}, {31, 30}})
  {
    h.currentMatch = current;
    LeagueScheduleShowCurrentPage();
    EXPECT_EQ(h.pageStart, page) << current;
  }
  EXPECT_FLOAT_EQ((h.difficulty = 0, LeagueGetDifficulty()), 0.7f);
  EXPECT_FLOAT_EQ((h.difficulty = 1, LeagueGetDifficulty()), 0.85f);
  EXPECT_FLOAT_EQ((h.difficulty = 2, LeagueGetDifficulty()), 1.0f);
  EXPECT_TRUE(LeagueCheckVersion(3.0f));
  EXPECT_FALSE(LeagueCheckVersion(3.0001f));
  EXPECT_FALSE(LeagueCheckVersion(2.31f));
}

// ---- The file -------------------------------------------------------------------------------------
class LeagueFileTest : public LeagueTest
{
protected:
  // Draws up and saves a league into each of the given slots, each a little different.
  void SaveLeagues(std::initializer_list<int> slots)
  {
    for (int s : slots)
    {
      DrawUp({1, 2, 3, 4}, 1 + s % 2, s % 2 ? 3 : 5);
      for (int g = 0; g < s; ++g)
        LeagueGameOver(League().players[League().matches[League().header.currentMatch].a].person, 11, g);
      League().currentSlot = s;
      LeagueSave();
    }
  }
  std::string Path() const { return LeagueGetFileName(); }
  std::vector<EngUInt8> Plain() const
  {
    std::vector<EngUInt8> plain(LEAGUE_FILE_SIZE);
    EXPECT_TRUE(EngEncryptionReadFromFileAndDecrypt(Path().c_str(), plain.data(), LEAGUE_FILE_SIZE));
    return plain;
  }
  static std::vector<EngUInt8> SlotBytes(const std::vector<EngUInt8>& plain, int s)
  {
    const size_t at = 4 + size_t(s) * sizeof(LeagueData);
    return std::vector<EngUInt8>(plain.begin() + at, plain.begin() + at + sizeof(LeagueData));
  }
  void WritePlain(const std::vector<EngUInt8>& plain)
  {
    ASSERT_TRUE(EngEncryptionEncryptAndWriteToFile(Path().c_str(), plain.data(), int(plain.size())));
  }
};

TEST_F(LeagueFileTest, SixSlotsRoundTripAndEraseLeavesTheOthersByteIdentical)
{
  const std::string path = Path();
  ASSERT_NE(path.find("Leaguer_League.dat"), std::string::npos);
  SaveLeagues({0, 1, 2, 3, 4, 5});
  ASSERT_EQ(ReadFile(path).size(), LEAGUE_FILE_SIZE + 16);
  const std::vector<EngUInt8> before = Plain();
  float version;
  memcpy(&version, before.data(), 4);
  EXPECT_EQ(version, 3.0f);

  // Reloading and saving again writes the same records.
  LeagueResetVariables();
  ASSERT_TRUE(LeagueLoadFile());
  for (int s = 0; s < LEAGUE_SLOTS; ++s)
    EXPECT_EQ(League().slots[s].used, LEAGUE_SLOT_USED);
  ASSERT_TRUE(LeagueSaveFile());
  EXPECT_EQ(Plain(), before);

  // A loaded slot gives back its league.
  ASSERT_TRUE(LeagueLoad(3));
  EXPECT_EQ(League().currentSlot, 3);
  EXPECT_EQ(League().header.gamesPerMatch, 3);
  EXPECT_EQ(League().header.legs, 2);
  EXPECT_EQ(League().header.matches, 12);

  LeagueErase(2);
  const std::vector<EngUInt8> after = Plain();
  for (int s = 0; s < LEAGUE_SLOTS; ++s)
    if (s != 2)
    {
      EXPECT_EQ(SlotBytes(after, s), SlotBytes(before, s)) << "slot " << s;
    }
  EXPECT_EQ(after[4 + 2 * sizeof(LeagueData)], LEAGUE_SLOT_EMPTY);
  LeagueErase(6);
  EXPECT_TRUE(TestLogContains("invalid slot 6"));
}

TEST_F(LeagueFileTest, SlotOutOfRangeIsDamagedWhileTheOthersLoadAndStayUntouched)
{
  SaveLeagues({0, 1, 4});
  std::vector<EngUInt8> plain = Plain();
  // Forged values in slot 1: a fixture row naming a player beyond the table, and a 40-player table.
  LeagueData forged;
  memcpy(&forged, plain.data() + 4 + sizeof(LeagueData), sizeof forged);
  struct Forgery
  {
    const char* what;
    void (*apply)(LeagueData&);
  };
  const Forgery forgeries[] = {
    {"players", [](LeagueData& d) { d.header.players = 40; }},
    {"match players", [](LeagueData& d) { d.matches[2].b = 9; }},
    {"current match", [](LeagueData& d) { d.header.currentMatch = d.header.matches + 1; }},
    {"person", [](LeagueData& d) { d.players[1].person = 1; }},
    {"name", [](LeagueData& d) { memset(d.players[0].name, 'x', sizeof d.players[0].name); }},
    // The matches are played in order, and a computer match moves on the moment it is decided.
    {"games of a later match", [](LeagueData& d) { d.matches[d.header.currentMatch + 1].gamesA = 1; }},
    {"computer match decided", [](LeagueData& d) { d.matches[d.header.currentMatch].gamesB = 2; }},
  };
  for (const Forgery& f : forgeries)
  {
    LeagueData bad = forged;
    f.apply(bad);
    EXPECT_NE(LeagueCheckSlot(bad), nullptr) << f.what;
    memcpy(plain.data() + 4 + sizeof(LeagueData), &bad, sizeof bad);
    WritePlain(plain);
    const std::vector<EngUInt8> written = Plain();

    LeagueResetVariables();
    TestClearLog();
    ASSERT_TRUE(LeagueLoadFile()) << f.what;
    EXPECT_TRUE(LeagueSlotIsDamaged(1)) << f.what;
    EXPECT_TRUE(TestLogContains("damaged")) << f.what;
    EXPECT_FALSE(LeagueLoad(1)) << f.what;
    LeagueErase(1);  // refused: a damaged slot is neither loaded nor erased
    EXPECT_TRUE(LeagueLoad(4)) << f.what;
    EXPECT_FALSE(LeagueSlotIsDamaged(0));
    // Saving the other league keeps the damaged slot's bytes as they were.
    LeagueSave();
    EXPECT_EQ(SlotBytes(Plain(), 1), SlotBytes(written, 1)) << f.what;
    EXPECT_EQ(SlotBytes(Plain(), 0), SlotBytes(written, 0)) << f.what;
  }
  EXPECT_EQ(LeagueCheckSlot(forged), nullptr);
}

TEST_F(LeagueFileTest, MatchOutOfRangeInASlotMarksItDamagedAndNothingElseIsLost)
{
  SaveLeagues({0, 1, 4});
  const std::vector<EngUInt8> plain = Plain();
  LeagueData sound;
  memcpy(&sound, plain.data() + 4 + sizeof(LeagueData), sizeof sound);
  ASSERT_EQ(LeagueCheckSlot(sound), nullptr);
  bool throughTheFile[2] = {true, true};  // the first row of each kind goes through the file and a save
  for (const SavedMatchDamage& d : SavedMatchDamages())
    for (bool live : {false, true})
    {
      if (live && !d.live)
        continue;
      SCOPED_TRACE(std::string(d.what) + (live ? " (live match)" : " (saved match)"));
      LeagueData bad = sound;
      if (live)
      {
        // The live match the slot keeps beside its saved match: the same records, as bytes.
        SavedMatchState s;
        memcpy(&s.vars, bad.vars, sizeof bad.vars);
        memcpy(&s.computer, bad.computer, sizeof bad.computer);
        memcpy(&s.shot, bad.shot, sizeof bad.shot);
        memcpy(s.objects, bad.objects, sizeof bad.objects);
        d.apply(s);
        memcpy(bad.vars, &s.vars, sizeof bad.vars);
        memcpy(bad.computer, &s.computer, sizeof bad.computer);
        memcpy(bad.shot, &s.shot, sizeof bad.shot);
        memcpy(bad.objects, s.objects, sizeof bad.objects);
      }
      else
        d.apply(bad.header.savedMatch);
      EXPECT_NE(LeagueCheckSlot(bad), nullptr);
      std::vector<EngUInt8> forged = plain;
      memcpy(forged.data() + 4 + sizeof(LeagueData), &bad, sizeof bad);
      LeagueResetVariables();
      TestClearLog();
      if (!throughTheFile[live])
      {
        ASSERT_TRUE(LeagueTakeFileContent(forged.data(), "forged"));
        EXPECT_TRUE(LeagueSlotIsDamaged(1));
        EXPECT_TRUE(TestLogContains("damaged"));
        EXPECT_FALSE(LeagueRetrieveFromLeagueData(1));
        EXPECT_FALSE(LeagueSlotIsDamaged(0));
        continue;
      }
      throughTheFile[live] = false;
      WritePlain(forged);
      ASSERT_TRUE(LeagueLoadFile());
      EXPECT_TRUE(LeagueSlotIsDamaged(1));
      EXPECT_TRUE(TestLogContains("damaged"));
      EXPECT_FALSE(LeagueLoad(1));
      EXPECT_FALSE(LeagueSlotIsDamaged(0));
      ASSERT_TRUE(LeagueLoad(4));
      // Saving the other league keeps the damaged slot's bytes as they were.
      LeagueSave();
      EXPECT_EQ(SlotBytes(Plain(), 1), SlotBytes(forged, 1));
      EXPECT_EQ(SlotBytes(Plain(), 0), SlotBytes(plain, 0));
    }
}

TEST_F(LeagueFileTest, DamagedFileIsSetAsideAndTheSlotsAreEmpty)
{
  SaveLeagues({0});
  const std::string path = Path();
  std::vector<EngUInt8> plain = Plain();
  const float other = 2.31f;
  memcpy(plain.data(), &other, 4);
  WritePlain(plain);
  const std::vector<char> bytes = ReadFile(path);
  LeagueResetVariables();
  EXPECT_FALSE(LeagueLoadFile());
  EXPECT_FALSE(EngFileExists(path.c_str(), 0));
  EXPECT_EQ(ReadFile(path + ".bad"), bytes);
  for (const LeagueData& slot : League().slots)
    EXPECT_EQ(slot.used, LEAGUE_SLOT_EMPTY);
  // The league screen is told once that the player's leagues were set aside.
  EXPECT_TRUE(LeagueTakeSetAsideNote());
  EXPECT_FALSE(LeagueTakeSetAsideNote());
  // A file of the wrong size is refused the same way, beside the first one set aside.
  std::ofstream(path, std::ios::binary) << "short";
  EXPECT_FALSE(LeagueLoadFile());
  EXPECT_EQ(ReadFile(path + ".bad2"), std::vector<char>({'s', 'h', 'o', 'r', 't'}));
  EXPECT_EQ(ReadFile(path + ".bad"), bytes);
  EXPECT_TRUE(LeagueTakeSetAsideNote());
}

// A file that is there but cannot be read (here a folder in its place; no permission or an I/O error
// the same) may hold good leagues: it is neither set aside nor emptied nor saved over, and its slots
// show as damaged.
TEST_F(LeagueFileTest, AFileThatCannotBeReadIsKeptAndNeverSavedOver)
{
  const std::string path = Path();
  std::filesystem::create_directories(path);
  LeagueResetVariables();
  TestClearLog();
  EXPECT_FALSE(LeagueLoadFile());
  EXPECT_TRUE(TestLogContains("cannot be read: kept as it is"));
  EXPECT_FALSE(LeagueTakeSetAsideNote());  // nothing was set aside
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_FALSE(std::filesystem::exists(path + ".bad"));
  for (int s = 0; s < LEAGUE_SLOTS; ++s)
    EXPECT_TRUE(LeagueSlotIsDamaged(s)) << s;
  EXPECT_FALSE(LeagueSaveFile());
  EXPECT_TRUE(std::filesystem::is_directory(path));
  std::filesystem::remove(path);
}

TEST_F(LeagueFileTest, EmptySlotStartsANewLeagueThere)
{
  SaveLeagues({0});
  LeagueResetVariables();
  ASSERT_TRUE(LeagueLoadFile());
  EXPECT_TRUE(LeagueLoad(5));  // empty: a new league in slot 5
  EXPECT_EQ(League().currentSlot, 5);
  EXPECT_EQ(League().slots[5].used, LEAGUE_SLOT_EMPTY);  // written first when saved
  EXPECT_EQ(League().slots[5].gameLength, 11);
}
