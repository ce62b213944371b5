// SavedMatchState.h - a whole match put aside and resumed later: filled by
// MatchContext::SaveMatchState, read by MatchContext::RestoreMatchState; leagues and tournaments keep
// it in their files as a SavedMatchRecord.
//
// Formats (natural alignment, the gaps named): SavedMatchState 3,732 bytes, SavedMatchRecord 3,784.
#pragma once

#include "BallPath.h"
#include "GameVariables.h"
#include "MatchRecords.h"
#include "MatchStateRecord.h"
#include "Object.h"

#include <cstddef>

struct SavedMatchState
{
  Object objects[NUM_OBJECTS];  // only objects 0 to 3 are written and read
  GameVariables vars;
  char gap[2]{};
  MatchStateRecord computer;
  ShotState shot;
  char inProgress{};            // the match info's match-in-progress flag
  char gap2[3]{};
  BallPathStorage path{};
};
static_assert(sizeof(SavedMatchState) == 3732, "SavedMatchState is a 3,732-byte format");
static_assert(offsetof(SavedMatchState, vars) == 2176 && offsetof(SavedMatchState, computer) == 2440 &&
                offsetof(SavedMatchState, shot) == 3512 && offsetof(SavedMatchState, inProgress) == 3584 &&
                offsetof(SavedMatchState, path) == 3588,
              "SavedMatchState field offsets are a format");

struct SavedMatchRecord
{
  EngUInt8 owner[52]{};  // the league's or tournament's own block
  SavedMatchState state;
};
static_assert(sizeof(SavedMatchRecord) == 3784, "SavedMatchRecord is a 3,784-byte format");
static_assert(offsetof(SavedMatchRecord, state) == 52, "SavedMatchRecord field offsets are a format");

// ---- Range checks ----------------------------------------------------------------------------------
// A saved match comes back from the player's league and tournament files, which may be damaged or
// edited: its players, phases, stages and states steer the match and index its tables, so each value
// must lie in the range the match plays from, and every float must be finite. Each check returns null
// when the record is sound, else what is out of range (for the log line).
const char* GameVariablesProblem(const GameVariables& vars);
const char* MatchStateRecordProblem(const MatchStateRecord& computer);
const char* ShotStateProblem(const ShotState& shot);
// A bat's kind is the person playing it, 0..LAST_PERSON; other objects' kinds are not read back.
const char* SavedObjectProblem(const Object& object, bool bat);
const char* BallPathStorageProblem(const BallPathStorage& path);
// The whole saved match: the four objects it keeps, the match's values, the computer's and the shot's
// state and the ball's path.
const char* SavedMatchStateProblem(const SavedMatchState& saved);
