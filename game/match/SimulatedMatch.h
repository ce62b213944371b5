// SimulatedMatch.h - a game between two computer persons played off screen, as fast as the processor
// allows, with the full match step, ball paths, computer opponents and rules; and the random play
// multipliers that make its outcome vary.
//
// Leagues and tournaments play the matches between computer persons that the player does not watch.
// The live match (for example a paused league match of the player) is put aside and comes back
// exactly as it was. While a simulation runs the game's simulating flag is set: no sounds, no replay
// recording, the rules report progress here, the computer's accuracies and speeds take the
// multipliers. Main thread only, inside the caller's call.
#pragma once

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
// returns the score so far). Everything the match holds is restored afterwards.
void SimulateComputerMatch(MatchContext* game, char personA, char personB, int* pointsA, int* pointsB, char* bWon,
                           MWinButton* progress, unsigned maxTicks = SIMULATE_MAX_TICKS);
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
