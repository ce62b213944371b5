// ComputerPowerSearch.h - the launch velocity that carries the ball with given spins from a point to a
// target on the table, found by running the match's own flight step on a scratch ball.
//
// The flight's three axes are independent between bounces (BallPath.h), so the search solves them one
// at a time: the flight time from the height alone, then the forward speed that covers the forward
// distance in that time, then the side speed, then a check that the ball clears the net. Used by the
// computer opponent for every return and serve, by the practice ball machine and by option screens'
// demonstration balls. Nothing here touches the ball path, the replay or the network: the searches step
// scratch values only.
//
// Spins are in spin-input units (as a human player's spin input: x side, z top); every stepping routine
// multiplies them by the tick rate (500) first. The remembered speeds and kept flights are the calling
// thread's own, so simulated games run side by side on workers.
#pragma once

#include "EngMath.h"

struct MatchContext;

// While it lives, the game's time base is the flight's: 500 ticks a second, 0.002 s, game speed 1
// (and, with hold, the hold flag set). The destructor restores the rate, a tick time of 1 / rate, the
// speed, the scaled tick time and the hold flag, on every way out.
class ComputerTimeBase
{
public:
  ComputerTimeBase(MatchContext* game, bool hold);
  ~ComputerTimeBase();
  ComputerTimeBase(const ComputerTimeBase&) = delete;
  ComputerTimeBase& operator=(const ComputerTimeBase&) = delete;

private:
  MatchContext* game;
  float rate, speed, scaled;
  char holdFlag;
  bool hold;
};

// Finds the launch velocity from `from` to `to`. kind 0..3 takes that shot kind's vertical speed from
// the physics settings (a non-zero zdir is then reported); kind -1 uses zdir. spins: x side, z top; the
// search sets y (the forward spin, signed with the direction of travel). velocity receives the launch
// velocity, after a failure the speeds tried last. endVelocity: x, y at the end of the axis searches, z
// at the table; endSpins the spins after the flight (cleared first). peak: a serve's height at the top
// of its bounce on the server's half. netMargin raises the net clearance asked for by netMargin x r / 2.
// A serve (serve 1) must bounce on the server's half first, at least r inside its end line.
// True when the ball lands within r of the target and clears the net. Every pointer must be valid.
char ComputerCalcShotPowerUsingZdir(MatchContext* game, char serve, char kind, float zdir, const EngVector* from,
                                    const EngVector* to, EngVector* spins, EngVector* velocity, EngVector* endVelocity,
                                    EngVector* endSpins, float* peak, char netMargin);

// Flight steps (0.002 s each, under the flight's time base) until the ball starting at height z with
// vertical speed vz and top spin comes down to the table: a return stops at its last step above the
// table, a serve bounces once on its own half (bounceStep: the 0-based step of that bounce) and counts
// up to its second landing. endVz: the vertical speed there. 0 when it never comes down.
int ComputerFlightToTable(MatchContext* game, char serve, float vz, float z, float topSpin, int* bounceStep,
                          float* endVz, float* peak);

// Simulates the flights to the table of returns struck from height z with the vertical speeds and top
// spins given (count of each), side by side, and keeps them for the searches that follow: a shot's
// velocities search a few flights, known before its first search. Only an optimisation: a search finds
// the same velocities without it.
void ComputerPlanReturnFlights(MatchContext* game, float z, const float* vz, const float* topSpin, int count);

// One axis's speed (axis 0 side, 1 forward) that covers destination - start in steps flight steps,
// starting from the axis's remembered speed. A serve's ball bounces at bounceStep (its spin then acts
// on the speed). netStep: found by the forward search (the last step at which the position reached or
// crossed 0, -1 none), given to the side search; beforeNet and atNet the positions before and at it.
// speed receives the result (the last speed tried on failure), endSpeed and endSpins the state after
// the last trial. The forward search fails for a zero distance without spin; a serve's forward search
// fails when its bounce is not on the server's half at least r inside the end line.
bool ComputerSearchAxisPower(MatchContext* game, int axis, char serve, float start, float destination,
                             const EngVector& spins, int steps, int bounceStep, float* speed, float* endSpeed,
                             EngVector* endSpins, int* netStep, float* beforeNet, float* atNet);

// Forgets the speeds each axis's search remembers (the next searches start from 100 m/s). Results
// depend on the searches made before; tests call this for order-independent results.
void ComputerPowerSearchReset();
