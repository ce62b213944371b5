// SavedMatchDamage.h - a table of values out of range in a saved match (one per row), for the tests of
// the files that keep one (leagues, tournaments): each row must make the record refused.
#pragma once

#include "SavedMatchState.h"

#include <cmath>
#include <vector>

// Pairs a label with a function that spoils one value of a saved match in place, and lists such
// pairs so that different test files can run the same damage against their own records. A caller
// is expected to start each row from a sound SavedMatchState, because apply doesn't undo its
// change and an earlier row's bad value would hide whether the next one is noticed. The live flag
// separates the rows on s.path, which are false, from those on vars, objects, computer and shot,
// which are true.
struct SavedMatchDamage
{
  // Names the row in a test's failure message; a string literal, so nothing has to free it.
  const char* what;
  // A plain function pointer: the rows' lambdas convert to it only as long as they capture
  // nothing.
  void (*apply)(SavedMatchState&);
  bool live;  // the value is also part of the live match a league slot keeps beside its saved match
};

// Mixes values below range, above range, not a number and infinite, since one kind of check misses
// another: NAN compares false with everything, so a test such as x < low || x > high lets it
// through.
inline const std::vector<SavedMatchDamage>& SavedMatchDamages()
{
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const std::vector<SavedMatchDamage> rows = {
    {"server", [](SavedMatchState& s) { s.vars.server = 7; }, true},
    {"next hitter", [](SavedMatchState& s) { s.vars.nextHitter = -1; }, true},
    {"phase", [](SavedMatchState& s) { s.vars.phase = 9; }, true},
    {"point end", [](SavedMatchState& s) { s.vars.pointEnd = 5; }, true},
    {"games", [](SavedMatchState& s) { s.vars.games[1] = 4000; }, true},
    {"points", [](SavedMatchState& s) { s.vars.points[0] = -3; }, true},
    {"last shot type (the bat sound)", [](SavedMatchState& s) { s.vars.lastShotType = 40; }, true},
    {"shot type", [](SavedMatchState& s) { s.vars.shotType[1] = -2; }, true},
    {"bounces", [](SavedMatchState& s) { s.vars.bounceCounter = 90; }, true},
    {"countdown", [](SavedMatchState& s) { s.vars.countdown = -5; }, true},
    {"path tick", [](SavedMatchState& s) { s.vars.pathTick = 2000000000; }, true},
    {"bounce not a number", [](SavedMatchState& s) { s.vars.lastBounce = EngVector{NAN, 0.0f, 0.0f}; }, true},
    {"bat's person", [](SavedMatchState& s) { s.objects[1].kind = 99; }, true},
    {"ball at infinity", [](SavedMatchState& s) { s.objects[2].position.x = INFINITY; }, true},
    {"computer prediction", [](SavedMatchState& s) { s.computer.predictionState = 3; }, true},
    {"computer movement", [](SavedMatchState& s) { s.computer.movementState[0] = 7; }, true},
    {"computer play type", [](SavedMatchState& s) { s.computer.playType[1] = 6; }, true},
    {"computer shot kind", [](SavedMatchState& s) { s.computer.shot[0].kind = 4; }, true},
    {"automatic movement", [](SavedMatchState& s) { s.computer.autoMoveState[1] = 8; }, true},
    {"computer value not a number", [](SavedMatchState& s) { s.computer.classHeight[1][5] = NAN; }, true},
    {"serve stage", [](SavedMatchState& s) { s.shot.serveStage[0] = 4; }, true},
    {"computer serve stage", [](SavedMatchState& s) { s.shot.computerServeStage[1] = 6; }, true},
    {"bat height not a number", [](SavedMatchState& s) { s.shot.batHeightValue = NAN; }, true},
    {"path kind", [](SavedMatchState& s) { s.path.kind = 3; }, false},
    {"path hitter", [](SavedMatchState& s) { s.path.hitter = 2; }, false},
    {"path frame", [](SavedMatchState& s) { s.path.bpi = -1; }, false},
    {"path next frame", [](SavedMatchState& s) { s.path.bpni = 50000; }, false},
    {"path start", [](SavedMatchState& s) { s.path.start.velocity.z = NAN; }, false},
  };
  return rows;
}
