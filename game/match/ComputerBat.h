// ComputerBat.h - a computer-controlled bat: the look-ahead along the ball's stored path, the bat's
// walk to where it meets the ball, its waits and ready position, the aim and spin wind-up, the hit,
// and the serve as a small state machine.
//
// The match step calls, every tick: ComputerTick; for each computer bat in the serve phase
// ComputerMoveBat and, for the server, ComputerServeTick; in the rally ComputerMoveBat and
// ComputerRallyTick. The bat test calls ComputerTakeShot when the ball meets a computer bat. The
// look-ahead and the movement also serve the automatic movement of human bats (ControlModes.h).
//
// The state is the game's MatchStateRecord (game->computer, which must be set). The look-ahead steps
// scratch copies of the ball at 500 Hz and never touches the ball path, the replay or the network.
// Units: metres, seconds; per-tick values are for the game's tick rate. Main thread only.
#pragma once

#include "EngMath.h"
#include "MatchStateRecord.h"

struct MatchContext;

// Hit-position classes (the first state along the predicted flight where ...).
enum
{
  HIT_CLASS_SHOT_HEIGHT = 0,  // the ball reaches the bat's shot height, or starts to fall
  HIT_CLASS_TOP = 1,          // the ball starts to fall (top of the bounce)
  HIT_CLASS_DEPTH2 = 2,       // the ball is beyond depth 2
  HIT_CLASS_DEPTH3 = 3,       // the ball is beyond depth 3
  HIT_CLASS_NEAREST = 4,      // nearest to the bat, beyond the end line or below the table top
  HIT_CLASS_RISING = 5,       // the ball is above 0.15 m, or starts to fall
};

// The look-ahead gives up after this many flight steps (20 s of flight): a bound that keeps results the
// same however slow the machine. As a backstop it also gives up ("Loop Got Caught") after 500 ms of its
// own thread's processor time. Wall-clock time is no measure of a caught loop: a simulated round runs
// its games on as many threads as there are cores, and on a busy machine a thread waits its turn for
// longer than that, so a look-ahead of a few hundred steps was cut short (and a simulated game's result
// came to depend on the machine's load).
constexpr int COMPUTER_LOOKAHEAD_MAX_STEPS = 10000;
constexpr double COMPUTER_LOOKAHEAD_MAX_SECONDS = 0.5;

// The game's computer state (game->computer); a shared empty record, reported, when the game has none.
MatchStateRecord& ComputerState(MatchContext* game);
const MatchStateRecord& ComputerState(const MatchContext* game);

// ---- Every tick ----------------------------------------------------------------------------------
// Prepares the look-ahead once per path, then runs it for both bats.
void ComputerTick(MatchContext* game);
// The incoming ball's state at its bounce on the receiver's half (net and edge corrections included)
// into the prepared ball; prediction state 1, or 2 when there is nothing to return.
void ComputerPrepareIncomingBall(MatchContext* game);
// Steps the prepared ball until every hit-position class is found (type < 0: all classes, else only
// that one), optionally tests which the bat can reach in time, and, for all classes, chooses the play
// type when it is automatic. False when skipped (not the bat's ball, nothing prepared, done already,
// passed, a human who moves the bat).
char CalcBallHitBatPos(MatchContext* game, char bat, char reachTest, char type);
// One tick of the bat's movement (= ComputerDoMoveBat(bat, none, 1)).
void ComputerMoveBat(MatchContext* game, char bat);
// One tick of movement towards target, or (none) towards the ball's class, the serve start or the
// ready position. real 0: a reach test's step (arrival gives movement state 2).
void ComputerDoMoveBat(MatchContext* game, char bat, const EngVector* target, char real);
// In the rally: chooses and computes the shot once, then after arriving and the reaction wait turns
// the bat and winds up the spins.
void ComputerRallyTick(MatchContext* game, char bat);
// One tick of the serve (stages 0..5 in the shot state's computer serve stage); 1 on the tick the serve
// is struck.
char ComputerServeTick(MatchContext* game, char bat);

// ---- Resets, speeds and waits --------------------------------------------------------------------
// Clears the prediction and every computer bat's per-shot state; drawMoveWait draws new move waits.
void ComputerResetForPoint(MatchContext* game, char drawMoveWait);
// The bat's play and wait steps a tick from the person's ranges and the kind of match.
void ComputerSetSpeed(MatchContext* game, char bat);
// clear: 0. Else (computer bats only) ticks before the bat leaves for the ball; quick: a quarter.
void ComputerSetMoveWait(MatchContext* game, char bat, char clear, char quick);
// Ticks after arriving before the bat starts to aim.
void ComputerSetReactionWait(MatchContext* game, char bat);
// The ready position (between the angles the opponent can play) and its countdown; clear zeroes it.
void ComputerSetReadyPosition(MatchContext* game, char bat, char clear);
// The bat's shot height and depths 2 and 3 from the person's ranges (serve: the serve's ranges).
void ComputerMoveGetShotHeight(MatchContext* game, char bat, char serve);
// |y| of a depth fraction: hl + 0.075 + f x 0.075 x (6 for a serve, else 26).
float ComputerDepthFromFraction(float fraction, char serve);
void ComputerSetPlayTypeFromPerson(MatchContext* game, char bat);
// A play type still automatic (-1) or out of range is reported ("Play Type not setup") and becomes 0.
void CompCalcsCheckPlayTypeSetupOk(MatchContext* game, char bat);

// ---- Aim, spin and the hit ---------------------------------------------------------------------
// Turning rates 40 (aim) and 0.3 (spin) a second for the larger target, in proportion for the other;
// outside serves times the person's rate factors.
void ComputerSetTurnRates(MatchContext* game, char bat, char serve);
// One tick of turning towards the aim targets (nothing once the ball has passed, in the rally).
void ComputerTurnBat(MatchContext* game, char bat, char serve);
// One tick of winding the spins up.
void ComputerRampSpins(MatchContext* game, char bat);
// The computer's return at its bat (edgeAmount > 0: a rim hit): the chosen shot as far as the bat got
// with it, or an emergency lob without one, with the hit's error; sets the path.
void ComputerTakeShot(MatchContext* game, char bat, float edgeAmount);
// The serve from the serve start with the bat's aim and spins; sets the path.
void ComputerHitServe(MatchContext* game, char bat);
// After a hit: records, the path, resets, the follow-through push and the waits.
void ComputerAfterHit(MatchContext* game, char bat, char serve);
