// SimulatedMatch.h - a game between two computer persons played off screen, as fast as the processor
// allows, with the full match step, ball paths, computer opponents and rules; and the random play
// multipliers that make its outcome vary.
//
// Leagues and tournaments play the matches between computer persons that the player does not watch.
// The live match (for example a paused league match of the player) is put aside and comes back
// exactly as it was. While a simulation runs the game's simulating flag is set: no sounds, no replay
// recording, the rules report progress here, the computer's accuracies and speeds take the
// multipliers. One game on a context runs inside the caller's call; a round's games run side by side
// on worker threads, each on a match context of its own (SimulateComputerGames).
#pragma once

#include "ComputerServices.h"

#include <atomic>

struct MatchContext;
class MWinButton;

// A simulated game ends after this many ticks (about 5.5 hours of play at 100 ticks a second) if it has
// not ended by itself: a stuck state (a serve that never comes) must not freeze the program.
constexpr unsigned SIMULATE_MAX_TICKS = 2000000;
// The tick rate of a simulated match.
constexpr float SIMULATE_TICK_RATE = 100.0f;

// Plays one game between persons A (bat 0) and B (bat 1) on the game's context (which needs its Play,
// computer state and ComputerServices) and returns the points; bWon = B's points >= A's. progress (may
// be null) shows the running score after every point. maxTicks bounds the game (a capped game logs and
// returns the score so far). stop (may be null), read every tick, ends the game at once when another
// thread sets it (the score so far is returned). Everything the match holds is restored afterwards.
void SimulateComputerMatch(MatchContext* game, char personA, char personB, int* pointsA, int* pointsB, char* bWon,
                           MWinButton* progress, unsigned maxTicks = SIMULATE_MAX_TICKS,
                           const std::atomic<bool>* stop = nullptr);
// All four multipliers 1.
void SimulateResetPlayMults();
// Accuracy multipliers random in 0.666..1.5, speed multipliers in 0.75..1.333 (accuracy 0, accuracy 1,
// speed 0, speed 1).
void SimulateSetRandomPlayMults();
// While simulating, a value 0..1 scaled by a random factor between the bat's accuracy multiplier and
// 1, clamped to 0..1 (a value outside 0..1 is reported and kept).
void SimulateGetCompPlayMult(const MatchContext* game, char bat, float* value);
// While simulating, the speed times the bat's speed multiplier.
void SimulateApplySpeedMult(const MatchContext* game, char bat, float* speed);
// The rules: a simulated game has been won / a point has been played (the progress text).
void SimulateGameWon();
void SimulateShowProgress(MatchContext* game);

// ---- A round's games side by side ------------------------------------------------------------------
// One game of a round: the persons and the game's own seed in; the points and the winner out.
struct SimulatedGame
{
  char personA = 0, personB = 0;
  unsigned seed = 0;
  int pointsA = 0, pointsB = 0;
  char bWon = 0;
};

// What a simulated game asks of the rest of the game, answered as the game answered it when the round
// began (the players' options, the loaded bats, the game length), so that worker threads never reach
// into the running game. Presentation, replay and network hooks do nothing.
class SimulationOptions : public MatchOptions
{
public:
  int ForceField(char player) override { return forceField[Index(player)]; }
  int PointsPerGame() override { return pointsPerGame; }
  bool AdvancedServesOn(char player) override { return advancedServes[Index(player)]; }
  void AdvancedServe(char player, int shotType, float out[ADVANCED_SERVE_VALUES]) override;
  bool SpinControlsOn(char player) override { return spinControls[Index(player)]; }
  float Sensitivity(char player, int which) override;
  bool SeparatePowerControls(char player) override { return separatePower[Index(player)]; }
  bool SeparateSpinControls(char player) override { return separateSpin[Index(player)]; }
  int BatSurfaceType(char player) override { return batSurface[Index(player)]; }
  float LoadedBatAngle(char player) override { return batAngle[Index(player)]; }
  int ControlMode(char player) override { return controlMode[Index(player)]; }

private:
  friend class SimulationServices;
  static int Index(char player) { return player == 1 ? 1 : 0; }
  int forceField[2] = {0, 0}, pointsPerGame = 11, batSurface[2] = {0, 0}, controlMode[2] = {2, 2};
  bool advancedServes[2] = {false, false}, spinControls[2] = {false, false};
  bool separatePower[2] = {false, false}, separateSpin[2] = {false, false};
  float advancedServe[2][4][ADVANCED_SERVE_VALUES] = {};
  float sensitivity[2][NUM_SENSITIVITIES] = {};
  float batAngle[2] = {0.0f, 0.0f};
};

// The computer role of a simulated game, with the options role it answers from the snapshot.
class SimulationServices : public ComputerServices
{
public:
  SimulationServices() = default;
  // The answers of live's services while a game is simulated on it (its game type then the demo's).
  explicit SimulationServices(MatchContext* live);
  // Serves game with the two roles (the others stay at their defaults).
  void InstallOn(MatchContext* context);

  int CompetitionSpeedSetting() override { return competitionSpeed; }

  SimulationOptions options;

private:
  int competitionSpeed = 2;
};

// The worker threads a round uses: ZORVIK_SIMULATION_THREADS when set (1..64), else one a CPU the
// process may run on (EngMiscAllowedCpus, at most 64).
int SimulateThreadCount();

// Which of a batch's games are still worth playing, asked as the workers take them. SimulateComputerGames
// calls it under a lock of its own, never from two workers at once; each call must be short (the other
// workers wait on it).
class SimulatedGamesGate
{
public:
  virtual ~SimulatedGamesGate() = default;
  // Before game n (its index in the batch) starts: false skips it, leaving its results untouched. Asked
  // again while game n runs, after each other game of the batch is played: false then stops it, its
  // results untouched and never reported.
  virtual bool Wanted(int n) = 0;
  // Game n has been played: its points and winner are filled in and may be read.
  virtual void Played(int n) = 0;
};

// Plays count games side by side on up to threads worker threads (0: SimulateThreadCount()), each on
// a match context of its own made from live (its settings, time base and physics) with the answers of
// live's services (SimulationServices). The workers take the games in index order; with a gate (may be
// null) each game is asked for before it starts and while it runs, and reported once played (a game
// stopped or skipped keeps its results as they were). Each game draws from a random
// source seeded with its own seed, and its play multipliers are drawn from it first: the results are the
// same bit for bit whatever the number of threads and the order the games are taken in. Called on the
// main thread, which waits for the games; live is not changed.
void SimulateComputerGames(MatchContext* live, SimulatedGame* games, int count, int threads = 0,
                           SimulatedGamesGate* gate = nullptr);
// The seed of a round's game: a mix of the round's seed and the game's place in the round.
unsigned SimulateGameSeed(unsigned roundSeed, int match, int game);
