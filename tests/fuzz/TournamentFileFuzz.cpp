// TournamentFileFuzz.cpp - libFuzzer target for the tournament file (<player>_Tournament.dat). The
// input is a list of patches (GameFuzzSupport.h) over the file's plain content, which starts with the
// right version. Every slot the check accepts must load and be played on to its end (the draw's games,
// the player's matches) and save and read back accepted; a slot it calls damaged must not load. Most
// inputs keep the file in memory (TournamentKeepFileIn: each load and save would otherwise encrypt or
// decrypt 68,260 bytes); on the slow road (FuzzFullRoundTrip) the content is encrypted with the game's
// key and written where the player's files are kept, and every read and save goes through the disk.
#include "DesignServices.h"
#include "GameFuzzSupport.h"
#include "PlayerOptions.h"
#include "SimulatedMatch.h"
#include "Tournament.h"

#include <memory>

namespace
{
// The running game as far as the tournament asks: the lower person wins a simulated game.
class Host : public TournamentHost
{
public:
  const char* UserName() override { return "Fuzz"; }
  // Every game played: the round keeps those that decide each match.
  void SimulateGames(SimulatedGame* games, int count, SimulatedGamesGate*) override
  {
    for (int n = 0; n < count; ++n)
    {
      SimulatedGame& g = games[n];
      g.bWon = g.personB < g.personA;
      g.pointsA = g.bWon ? 7 : 11;
      g.pointsB = g.bWon ? 11 : 7;
    }
  }
  void SaveMatchState(SavedMatchState*) override {}
  bool RestoreMatchState(const SavedMatchState&) override { return true; }
  bool MatchPaused() override { return paused; }
  void SetMatchPaused(bool p) override { paused = p; }
  int GameState() override { return 0; }
  int GameType() override { return type; }
  void SetGameType(int t) override { type = t; }
  void ApplyGameSpeed() override {}
  void ReplayInitForNewMatch() override {}
  EngUInt32 CurrentScreen() override { return screen; }
  void GoToScreen(EngUInt32 s) override { screen = s; }

  bool paused = false;
  int type = 0;
  EngUInt32 screen = 0;
};

Host g_host;

void Setup()
{
  static const bool ready = [] {
    FuzzGameHome();
    static std::unique_ptr<PlayerOptions> options(new PlayerOptions());
    options->Settings.GameSpeed = 6;
    options->Settings.GameLength = 11;
    Design().options[0] = options.get();
    TournamentSetHost(&g_host);
    return true;
  }();
  FuzzCheck(ready);
}

void PlaySlot(int slot)
{
  FuzzCheck(TournamentLoad(slot, true));
  (void)TournamentGetDifficultyMult();
  // The games go on until the player's match or the end; the player's match is then won by the player.
  for (int round = 0; round < 64 && !TournamentIsFinished(); ++round)
  {
    for (int tick = 0; tick < 4096 && !TournamentIsFinished() && !TournamentCanStartMatch(); ++tick)
      TournamentGamesTick();
    if (TournamentCanStartMatch())
    {
      TournamentGamesStart();
      TournamentGameOver(0, true);
    }
  }
  (void)TournamentUserWon();
  FuzzCheck(TournamentSave(false));
  TournamentFileCheckSlots();
  FuzzCheck(TournamentSlot(slot).holds && !TournamentSlot(slot).damaged);
}
}  // namespace

// Seeds: the file of two tournaments set up and played on by the tournament itself, as patches.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  if (!FuzzSeedFolder())
    return 0;
  Setup();
  for (int slot : {0, 4})
  {
    TournamentReset();
    DesignGetOptions(0)->NewTournamentChoice = EngUInt8(slot ? 2 : 0);
    TournamentRecord().gamesPerMatch = EngInt8(slot ? 5 : 3);
    TournamentSetCurrentSlot(slot);
    TournamentSetupNew();
    for (int tick = 0; tick < 40; ++tick)
      TournamentGamesTick();
    FuzzCheck(TournamentSave(false));
  }
  FuzzWriteRecordSeed("two-tournaments.pat", TournamentGetFilename(), TOURNAMENT_FILE_SIZE);
  exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  Setup();
  std::vector<uint8_t>& plain = FuzzPatchedRecord(data, size, TOURNAMENT_FILE_SIZE, 3.0f);
  TournamentReset();
  if (FuzzFullRoundTrip(data, size, 64))
  {
    TournamentKeepFileIn(nullptr);
    FuzzWriteEncrypted(TournamentGetFilename(), plain);
  }
  else
    TournamentKeepFileIn(plain.data());
  TournamentFileCheckSlots();
  for (int slot = 0; slot < TOURNAMENT_SLOTS; ++slot)
  {
    const TournamentSlotInfo info = TournamentSlot(slot);
    if (info.damaged)
      FuzzCheck(!TournamentLoad(slot, false));
    else if (info.holds)
    {
      PlaySlot(slot);
      TournamentReset();
    }
  }
  return 0;
}
