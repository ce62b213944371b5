// LeagueFileFuzz.cpp - libFuzzer target for the league file (<player>_League.dat). The input is a list
// of patches (GameFuzzSupport.h) over the file's plain content, which starts with the right version.
// Every slot the reader accepts must then load, be played on (standings, a game over, the player's
// match) and save and read back accepted; a slot it refuses stays damaged and cannot be loaded.
// Most inputs go through the reader's plain content in memory (the file is 266,884 bytes, and
// encrypting, writing and reading it several times an input made a few runs a second); on the slow road
// (FuzzFullRoundTrip) the content is encrypted with the game's key and written where the player's
// leagues are kept, and every load and save goes through the file.
#include "DesignServices.h"
#include "GameFuzzSupport.h"
#include "League.h"
#include "PlayerOptions.h"
#include "SimulatedMatch.h"

#include <memory>

namespace
{
void Simulate(SimulatedGame* games, int count, SimulatedGamesGate*)
{
  for (int n = 0; n < count; ++n)
  {
    SimulatedGame& g = games[n];
    g.bWon = g.personB < g.personA;
    g.pointsA = g.bWon ? 5 : 11;
    g.pointsB = g.bWon ? 11 : 5;
  }
}

void Setup()
{
  static const bool ready = [] {
    FuzzGameHome();
    static std::unique_ptr<PlayerOptions> options(new PlayerOptions());
    options->Settings.GameSpeed = 6;
    options->Settings.GameLength = 11;
    Design().options[0] = options.get();
    LeagueSetSimulator(&Simulate);
    return true;
  }();
  FuzzCheck(ready);
}

// Loads the slot, plays on and saves it; it must read back accepted.
void PlaySlot(int slot, bool full)
{
  LeagueState& l = League();
  if (full)
    FuzzCheck(LeagueLoad(slot));
  else
  {
    FuzzCheck(LeagueRetrieveFromLeagueData(slot));
    l.currentSlot = slot;
  }
  (void)LeagueCurrentMatchHasHuman();
  (void)LeagueGetDifficulty();
  LeagueSortPlayers();
  LeagueScheduleShowCurrentPage();
  if (!LeagueIsFinished())
  {
    const LeagueMatch& m = l.matches[l.header.currentMatch];
    LeagueGameOver(l.players[m.a].person, 11, 7);
  }
  LeagueTick();
  LeagueTick();
  LeagueCheckUserWon(false);
  l.currentSlot = slot;
  if (full)
  {
    LeagueSave();
    LeagueResetVariables();
    FuzzCheck(LeagueLoadFile());
  }
  else
  {
    FuzzCheck(LeagueStoreCurrentSlot());
    static std::vector<uint8_t> plain(LEAGUE_FILE_SIZE);
    LeagueMakeFileContent(plain.data());
    LeagueResetVariables();
    FuzzCheck(LeagueTakeFileContent(plain.data(), "saved"));
  }
  FuzzCheck(!LeagueSlotIsDamaged(slot) && l.slots[slot].used == LEAGUE_SLOT_USED);
}
}  // namespace

// Seeds: the file of two leagues drawn up and played on by the league itself, as patches.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  if (!FuzzSeedFolder())
    return 0;
  Setup();
  snprintf(Design().playerName, sizeof Design().playerName, "%s", "Fuzz");
  LeagueResetVariables();
  for (int slot : {0, 3})
  {
    LeagueHeader& h = League().header;
    std::fill(std::begin(h.candidates), std::end(h.candidates), EngUInt8(0));
    for (int c : {0, 1, 2, 3})
      h.candidates[c] = 1;
    h.legs = EngInt8(1 + slot % 2);
    h.gamesPerMatch = 3;
    LeagueInitLeague();
    LeagueGameOver(League().players[League().matches[0].a].person, 11, 4);
    League().currentSlot = slot;
    LeagueSave();
  }
  FuzzWriteRecordSeed("two-leagues.pat", LeagueGetFileName(), LEAGUE_FILE_SIZE);
  exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  Setup();
  const bool full = FuzzFullRoundTrip(data, size, 128);
  // Without a player the league has no file: the saves the league makes by itself on the quick road
  // (a finished match of the player's) are refused at once.
  snprintf(Design().playerName, sizeof Design().playerName, "%s", full ? "Fuzz" : "");
  const std::vector<uint8_t>& plain = FuzzPatchedRecord(data, size, LEAGUE_FILE_SIZE, LEAGUE_FILE_VERSION);
  LeagueResetVariables();
  if (full)
  {
    FuzzWriteEncrypted(LeagueGetFileName(), plain);
    if (!LeagueLoadFile())
      return 0;
  }
  else if (!LeagueTakeFileContent(plain.data(), "input"))
    return 0;
  for (int slot = 0; slot < LEAGUE_SLOTS; ++slot)
  {
    if (LeagueSlotIsDamaged(slot))
      FuzzCheck(full ? !LeagueLoad(slot) : !LeagueRetrieveFromLeagueData(slot));
    else if (League().slots[slot].used == LEAGUE_SLOT_USED)
      PlaySlot(slot, full);
  }
  return 0;
}
