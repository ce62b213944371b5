// LeagueFileFuzz.cpp - libFuzzer target for the league file (<player>_League.dat). The input is a list
// of patches (GameFuzzSupport.h) over the file's plain content, which starts with the right version;
// the target encrypts it with the game's key and writes it where the player's leagues are kept. Every
// slot the reader accepts must then load, be played on (standings, a game over, the player's match)
// and save and read back accepted; a slot it refuses stays damaged and cannot be loaded.
#include "DesignServices.h"
#include "GameFuzzSupport.h"
#include "League.h"
#include "PlayerOptions.h"

#include <memory>

namespace
{
void Simulate(int personA, int personB, int* pointsA, int* pointsB, char* bWon, MWinButton*)
{
  *bWon = personB < personA;
  *pointsA = *bWon ? 5 : 11;
  *pointsB = *bWon ? 11 : 5;
}

void Setup()
{
  static const bool ready = [] {
    FuzzGameHome();
    static std::unique_ptr<PlayerOptions> options(new PlayerOptions());
    options->Settings.GameSpeed = 6;
    options->Settings.GameLength = 11;
    Design().options[0] = options.get();
    snprintf(Design().playerName, sizeof Design().playerName, "%s", "Fuzz");
    LeagueSetSimulator(&Simulate);
    return true;
  }();
  FuzzCheck(ready);
}

std::vector<uint8_t> PlainStart()
{
  std::vector<uint8_t> plain(LEAGUE_FILE_SIZE, 0);
  const float version = 3.0f;
  memcpy(plain.data(), &version, 4);
  return plain;
}

void PlaySlot(int slot)
{
  FuzzCheck(LeagueLoad(slot));
  LeagueState& l = League();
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
  LeagueSave();
  LeagueResetVariables();
  FuzzCheck(LeagueLoadFile());
  FuzzCheck(!LeagueSlotIsDamaged(slot) && l.slots[slot].used == LEAGUE_SLOT_USED);
}
}  // namespace

// Seeds: the file of two leagues drawn up and played on by the league itself, as patches.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  if (!FuzzSeedFolder())
    return 0;
  Setup();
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
  std::vector<uint8_t> plain(LEAGUE_FILE_SIZE);
  FuzzCheck(EngEncryptionReadFromFileAndDecrypt(LeagueGetFileName(), plain.data(), LEAGUE_FILE_SIZE) != 0);
  FuzzWriteSeed("two-leagues.pat", FuzzPatchesOf(plain));
  exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  Setup();
  std::vector<uint8_t> plain = PlainStart();
  FuzzApplyPatches(data, size, plain);
  const std::string path = LeagueGetFileName();
  FuzzCheck(!path.empty());
  EngFileDeleteIfExists(path.c_str(), 0);
  FuzzCheck(EngEncryptionEncryptAndWriteToFile(path.c_str(), plain.data(), int(plain.size())) != 0);
  LeagueResetVariables();
  if (!LeagueLoadFile())
    return 0;
  for (int slot = 0; slot < LEAGUE_SLOTS; ++slot)
  {
    if (LeagueSlotIsDamaged(slot))
      FuzzCheck(!LeagueLoad(slot));
    else if (League().slots[slot].used == LEAGUE_SLOT_USED)
      PlaySlot(slot);
  }
  return 0;
}
