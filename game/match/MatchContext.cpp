// MatchContext.cpp - putting a whole match aside and back.
#include "MatchContext.h"

#include "EngDebug.h"
#include "Play.h"
#include "SavedMatchState.h"

namespace
{
// The match state that travels with a saved match: the bats, the ball and its shadow.
constexpr int SAVED_OBJECTS = 4;
}  // namespace

void MatchContext::SaveMatchState(SavedMatchState* out) const
{
  if (!out)
  {
    DebugErrorCode(ENG_FN, BAPA);
    return;
  }
  out->vars = vars;
  out->computer = computer ? *computer : MatchStateRecord{};
  out->shot = shot;
  out->inProgress = info.inProgress;
  for (int i = 0; i < SAVED_OBJECTS; ++i)
    out->objects[i] = objects[i];
  if (play)
    play->BallPathSaveToStruct(&out->path);
}

void MatchContext::RestoreMatchState(const SavedMatchState& saved)
{
  vars = saved.vars;
  if (computer)
    *computer = saved.computer;
  shot = saved.shot;
  info.inProgress = saved.inProgress;
  if (play)
    play->BallPathRestoreFromStruct(&saved.path);
  for (int i = 0; i < SAVED_OBJECTS; ++i)
    objects[i] = saved.objects[i];
}
