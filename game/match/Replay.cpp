// Replay.cpp - recording, playback, the kept match state, editing, the .rep file and the instant replay.
//
//   1. Construction and small helpers
//   2. Recording
//   3. Playback
//   4. The kept match state
//   5. Editing
//   6. The .rep file
//   7. Instant replay
#include "Replay.h"

#include "BallCollisions.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngMemory.h"
#include "EngPrefFolder.h"
#include "MatchServices.h"
#include "Play.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Indexed by speedIndex 0 to 4, where entry 2 (1.0) is the recorded speed. The table is one entry
// shorter than REPLAY_NUM_SPEEDS because the last index, the instant replay's, takes its factor
// from instantFactor instead.
constexpr float SPEED_FACTORS[REPLAY_NUM_SPEEDS - 1] = {0.25f, 0.5f, 1.0f, 1.5f, 2.5f};
// The instant replay's slow motion by the game-speed option 0..9.
constexpr float INSTANT_FACTORS[10] = {0.8f, 0.75f, 0.7f, 0.65f, 0.6f, 0.55f, 0.5f, 0.45f, 0.4f, 0.35f};
// Where a hidden replay ball waits.
constexpr float HIDDEN_Z = -9999.0f;
// Samples applied at most in one tick.
constexpr int SAMPLES_PER_TICK = 4;

// Packs an angle in radians into a byte in steps of 1/30: 1.57 gives 47.1, stored as 47, and
// ApplySample's division by 30 brings back about 1.567. The range is 0 to 8.5; a value outside it
// is stored as the nearer end.
EngUInt8 RotationByte(float angle) { return EngUInt8(std::clamp(angle * 30.0f, 0.0f, 255.0f)); }

// The ball in a free segment: |v| x 100 (at most 255) and the sign (0 negative, 2 zero or positive).
void EncodeBall(const EngVector& ball, EngUInt8 extra[6])
{
  const float v[3] = {ball.x, ball.y, ball.z};
  for (int i = 0; i < 3; ++i)
  {
    // The product is truncated, so positions keep whole centimetres, up to 2.55 m from the origin
    // on an axis. For example -0.374 becomes 37 with sign byte 0.
    extra[i] = EngUInt8(std::min(std::fabs(v[i]) * 100.0f, 255.0f));
    extra[3 + i] = v[i] < 0.0f ? 0 : 2;
  }
}

// Inverse of EncodeBall: subtracting 1 turns the sign bytes 0 and 2 into the factors -1 and +1.
// Bytes 37 and 0 give (0 - 1) x 37 x 0.01 = -0.37.
EngVector DecodeBall(const EngUInt8 extra[6])
{
  float v[3];
  for (int i = 0; i < 3; ++i)
    v[i] = float(int(extra[3 + i]) - 1) * float(extra[i]) * 0.01f;
  return {v[0], v[1], v[2]};
}

EngVector Vec(const float v[3]) { return {v[0], v[1], v[2]}; }
void Put(float out[3], const EngVector& v)
{
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

// The score as a single number, which EditPoint and PointTotal use to tell points apart: shots
// recorded at 3:2 and 2:3 both give 5.
int Total(const ReplayShot& shot) { return shot.header.points[0] + shot.header.points[1]; }
}  // namespace

// ================================================================================================
// 1. Construction and small helpers
// ================================================================================================

ReplayClass::ReplayClass(MatchContext* context) : match(context) {}

// Path frames run at 500 per second of game time, so segments and ball paths share one time scale.
// Seven ticks of 1/60 s at game speed 0.5 give 29.17, returned as 29. Callers pass the whole tick
// count, not a step to add up, so truncation does not accumulate from tick to tick.
int ReplayClass::SegmentTime(int ticks) const
{
  return int(float(ticks) * 500.0f * match->tickTime * match->gameSpeed);
}

// Opens a new tail shot stamped with the current score and restarts the segment clock. For
// segments the marker REPLAY_FREE or REPLAY_SERVE_WAIT takes the place of the hitter. The returned
// pointer points into the vector, so it must not be used after another shot is appended. Null
// means the replay is full.
ReplayShot* ReplayClass::AppendShot(EngUInt8 hitter)
{
  if (Count() >= REPLAY_MAX_SHOTS)
  {
    DebugError(ENG_FN, "No memory for next shot");
    return nullptr;
  }
  data.shots.emplace_back();
  ReplayShot& shot = data.shots.back();
  shot.header.hitter = hitter;
  shot.header.points[0] = EngUInt8(std::clamp(match->vars.points[0], 0, 255));
  shot.header.points[1] = EngUInt8(std::clamp(match->vars.points[1], 0, 255));
  data.info.numShots = Count();
  recordTicks = 0;
  // Without this, a first sample equal to the last one of the shot before would be dropped, and
  // the new shot would have no sample 0 for PlayStartShot to apply.
  haveLastSample = false;
  return &shot;
}

// Sets the hold on the tick rate; releasing it also has the rate updated at once. PlayStartShot
// holds it for path shots and serve waits and releases it for free segments.
void ReplayClass::SetHold(char hold)
{
  match->holdTickRate = hold;
  if (!hold)
    MatchServicesOf(match)->input->UpdateTickRate();
}

float ReplayClass::SpeedFactor() const
{
  if (speedIndex == REPLAY_SPEED_INSTANT)
    return instantFactor;
  return SPEED_FACTORS[std::clamp(speedIndex, 0, REPLAY_MAX_USER_SPEED)];
}

// ================================================================================================
// 2. Recording
// ================================================================================================

void ReplayClass::InitForNewMatch()
{
  // The order matters from here on: the info is reset before it is filled, and the bat owners must
  // be in place before TakeBats, which reads them to decide whose model, surface and angle to
  // store.
  Clear();
  fromFile = false;
  haveLastSample = false;
  recordTicks = 0;
  ReplayInfo& info = data.info;
  info = ReplayInfo{};
  info.gameType = match->gameType;
  const MatchServices* services = MatchServicesOf(match);
  for (int p = 0; p < 2; ++p)
  {
    const int owner = std::clamp(match->objects[p].kind, 0, 255);
    info.batOwner[p] = EngUInt8(owner);
    // Owners 0 and 1 are the users, with name, bat surface and angle from the options; higher
    // numbers are computer players, of whom the name alone is taken here. The angle goes from
    // radians to whole degrees, so 1.5708 is stored as 90.
    if (owner < 2)
    {
      services->options->GetUserName(char(owner), info.name[p], REPLAY_NAME_SIZE);
      info.batSurface[p] = EngUInt8(std::clamp(services->options->BatSurfaceType(char(p)), 0, 255));
      info.batAngle[p] = EngInt32(std::lround(services->options->LoadedBatAngle(char(p)) * 180.0f / ENG_MATH_PI));
    }
    else
      services->computer->GetPersonName(owner, info.name[p], REPLAY_NAME_SIZE);
    info.name[p][REPLAY_NAME_SIZE - 1] = 0;
  }
  UpdateInfoScene();
  for (int b = 0; b < 2; ++b)
    objects[b].kind = match->objects[b].kind;
  TakeBats();
  lastShotNoted = false;
  anchorIndex[0] = anchorIndex[1] = -1;
}

// Design and texture file are taken for both bats, but model, surface and angle just for users
// (owner below 2), replacing what InitForNewMatch read from the options. A bat the service cannot
// supply is skipped and keeps its earlier values.
void ReplayClass::TakeBats()
{
  const MatchServices* services = MatchServicesOf(match);
  for (int b = 0; b < 2; ++b)
  {
    ReplayBat bat;
    if (!services->replay->ReplayBatOf(b, &bat))
      continue;
    if (bat.haveDesign)
      std::memcpy(data.batDesign[b], bat.design, REPLAY_BAT_DESIGN_SIZE);
    SetBatTextureFile(b, bat.textureFile.c_str());
    if (data.info.batOwner[b] < 2)
    {
      data.info.batModel[b] = EngUInt8(std::clamp(bat.model, 0, 255));
      data.info.batSurface[b] = EngUInt8(std::clamp(bat.surface, 0, 255));
      data.info.batAngle[b] = EngInt32(std::lround(bat.angle * 180.0f / ENG_MATH_PI));
    }
  }
}

void ReplayClass::UpdateInfoScene()
{
  data.info.tableDesign = EngUInt8(std::clamp(MatchServicesOf(match)->scene->SceneTableDesign(), 0, 255));
  data.info.room = EngUInt8(std::clamp(match->room, 0, 255));
  data.info.zero = 0;
  data.info.gameSpeed = match->gameSpeed;
}

// The state test keeps playback from recording itself: paths set in the replay states add no shot.
// The call must come while bpi still holds the frame reached on the old path, since that frame
// becomes the closed shot's length.
void ReplayClass::NewPathShot(const Object& start, char kind, char hitter)
{
  if (match->gameState != GAME_STATE_MATCH && match->gameState != GAME_STATE_NETWORK_MATCH)
    return;
  if (ReplayShot* tail = Tail())
  {
    // A path shot's length is the path frame at which the next shot took over, while a segment's
    // is its tick count converted to frames. PlayTick compares both with a time on the same scale.
    if (tail->IsPath())
      tail->header.length = match->play ? match->play->bpi : 0;
    else
      tail->header.length = SegmentTime(recordTicks);
  }
  ReplayShot* shot = AppendShot(EngUInt8(hitter));
  if (!shot)
    return;
  shot->header.kind = EngUInt8(kind);
  Put(shot->header.startPosition, start.position);
  Put(shot->header.startVelocity, start.velocity);
  Put(shot->header.startSpin, start.spin);
}

// The six extra bytes have two meanings. A free segment has no path to simulate, so they hold the
// ball; in path shots and serve waits they hold both bats' rotations. ApplySample must make the
// same choice to read them back.
void ReplayClass::MakeSample(const ReplayShot& shot, ReplaySample* out) const
{
  const Object& b0 = match->objects[OBJECT_BAT_0];
  const Object& b1 = match->objects[OBJECT_BAT_1];
  Put(out->bat0, b0.position);
  Put(out->bat1, b1.position);
  if (shot.IsFree())
    EncodeBall(match->objects[OBJECT_BALL].position, out->extra);
  else
  {
    const float r[6] = {b0.rotation.x, b0.rotation.y, b0.rotation.z, b1.rotation.x, b1.rotation.y, b1.rotation.z};
    for (int i = 0; i < 6; ++i)
      out->extra[i] = RotationByte(r[i]);
  }
}

// Picks the segment this tick belongs to, opening one if the tail is of another sort, then stores
// a sample stamped with the segment's time. While a ball path runs (pathTick 0 or more) on a path
// tail, the stamp is the path frame; otherwise it comes from recordTicks.
void ReplayClass::AddCurrentFrame(char serveWait)
{
  if (match->gameState != GAME_STATE_MATCH && match->gameState != GAME_STATE_NETWORK_MATCH)
    return;
  if (match->gameType == GAME_TYPE_DISKS || match->simulating || MatchServicesOf(match)->input->IsHoldingInput())
    return;

  ReplayShot* shot = Tail();
  int time = 0;
  if (serveWait)
  {
    // A new segment's first sample has time 0, because AppendShot clears recordTicks. Later ticks
    // count even when their sample is then dropped as unchanged, so the next stored sample still
    // carries the right time.
    if (shot && shot->IsServeWait())
      ++recordTicks;
    else if (!(shot = AppendShot(REPLAY_SERVE_WAIT)))
      return;
    time = SegmentTime(recordTicks);
  }
  else if (match->vars.pathTick >= 0 && shot && shot->IsPath())
    time = match->play ? match->play->bpi : 0;
  else
  {
    if (shot && shot->IsFree())
      ++recordTicks;
    else if (!(shot = AppendShot(REPLAY_FREE)))
      return;
    time = SegmentTime(recordTicks);
  }

  ReplaySample sample{};
  MakeSample(*shot, &sample);
  // The comparison below covers 30 bytes: two positions of three floats (24) and the six extra
  // bytes. The time is left out of it, as it would differ on nearly every tick and defeat the
  // test.
  sample.time = time;
  // A tick in which nothing moved adds nothing.
  if (!shot->samples.empty() && haveLastSample && std::memcmp(sample.bat0, lastSample.bat0, 30) == 0)
    return;
  if (int(shot->samples.size()) >= REPLAY_MAX_SAMPLES)
  {
    // Thin what was recorded so far: samples 0, 2, 4 ... stay.
    size_t kept = 0;
    // Halves a full shot in place: of samples 0 to 6, numbers 0, 2, 4 and 6 remain. Playback goes
    // by the samples' times and not by their count, so the gaps merely make the earlier motion
    // coarser, and sample 0 survives as the starting pose.
    for (size_t i = 0; i < shot->samples.size(); i += 2)
      shot->samples[kept++] = shot->samples[i];
    shot->samples.resize(kept);
  }
  shot->samples.push_back(sample);
  shot->header.numSamples = EngInt32(shot->samples.size());
  lastSample = sample;
  haveLastSample = true;
}

void ReplayClass::AddSoundEvent(int slot)
{
  if (match->gameState != GAME_STATE_MATCH && match->gameState != GAME_STATE_NETWORK_MATCH)
    return;
  if (match->gameType == GAME_TYPE_DISKS || slot < 0 || slot >= REPLAY_RECORDED_SOUND_SLOTS)
    return;
  ReplayShot* shot = Tail();
  if (!shot || shot->header.numEvents >= REPLAY_MAX_SOUND_EVENTS)
    return;
  // Events are appended as the shot goes on, and playback relies on that order: it walks them with
  // the single index nextSound.
  ReplaySoundEvent& e = shot->header.events[shot->header.numEvents++];
  e.frame = match->play ? match->play->bpi : 0;
  e.slot = EngUInt8(slot);
}

// Shifts the newer anchor and its positions to the older place and notes the tail shot as the
// newer one. The shot must therefore already have been appended, or Count() - 1 would name the one
// before it. The playback position moves along with it.
void ReplayClass::NoteLastShot(const EngVector& ball, const EngVector& bounce)
{
  hitPosition[0] = hitPosition[1];
  bouncePosition[0] = bouncePosition[1];
  hitPosition[1] = ball;
  bouncePosition[1] = bounce;
  anchorIndex[0] = anchorIndex[1];
  anchorIndex[1] = Count() - 1;
  current = anchorIndex[1];
  lastShotNoted = true;
}

void ReplayClass::Clear()
{
  data.shots.clear();
  data.info.numShots = 0;
  current = -1;
  lastShotNoted = false;
  haveLastSample = false;
  recordTicks = 0;
}

// ================================================================================================
// 3. Playback
// ================================================================================================

bool ReplayClass::Start(char anchor)
{
  // A replay whose user sits in the second slot against a computer player is refused here, before
  // SaveState, so a failed start leaves the match and its saved state untouched.
  if (data.info.batOwner[0] >= 2 && data.info.batOwner[1] < 2)
  {
    DebugError(ENG_FN, "User in slot 2 only");
    return false;
  }
  // Has to precede the changes to game type, room and game speed below, which RestoreState later
  // undoes from this copy.
  SaveState();
  fromAnchor = anchor;
  if (anchor == 1 || anchor == 2)
    current = anchorIndex[anchor - 1];
  else
  {
    match->gameType = data.info.gameType;
    // A replay watched from its own match is already in its scene; a loaded one brings its own table
    // and room, and the player's come back when it stops.
    MatchScene* scene = MatchServicesOf(match)->scene;
    if (fromFile && (data.info.tableDesign != scene->SceneTableDesign() || data.info.room != match->room))
    {
      saved.sceneTaken = true;
      saved.tableDesign = scene->SceneTableDesign();
      saved.room = match->room;
      match->room = data.info.room;  // the ball bounces off the replay's walls
      scene->ShowSceneDesign(data.info.tableDesign, data.info.room, true);
    }
  }
  for (int b = 0; b < 2; ++b)
    objects[b].kind = data.info.batOwner[b];
  ApplySpeed();
  // Recorded scores are bytes, 0 to 255, so -1 matches none of them and PlayStartShot is bound to
  // show the score box.
  shownPoints[0] = shownPoints[1] = -1;  // the score is shown again
  const int index = current;
  // SeekToIndex does nothing when the index is already current. It clamps its argument to 0 or
  // more, so -2 can equal no target and the shot is started even at the same position.
  current = -2;  // forces the shot to be started
  SeekToIndex(index < 0 ? 0 : index);
  return true;
}

void ReplayClass::Stop()
{
  current = Count() - 1;
  if (match->play)
    match->play->BallPathStop();
  // Read before RestoreState, which clears stateSaved. The table design and room stay readable in
  // saved afterwards, and are used to load the player's scene once the match state is back.
  const bool sceneTaken = stateSaved && saved.sceneTaken;
  RestoreState();
  const MatchServices* services = MatchServicesOf(match);
  if (sceneTaken)
    services->scene->ShowSceneDesign(saved.tableDesign, saved.room, true);
  services->presentation->HideMatchTexts();
  services->input->ApplyGameSpeed();
}

void ReplayClass::ApplySpeed()
{
  // A replay without a usable recorded game speed plays as if it had been 1. With a recorded speed
  // of 1.2 and the slow setting (0.5), the game runs at 0.6, and scaledTickDt has to follow
  // because it is derived from that speed.
  const float base = data.info.gameSpeed > 0.0f ? data.info.gameSpeed : 1.0f;
  match->gameSpeed = base * SpeedFactor();
  match->scaledTickDt = match->gameSpeed * match->tickTime;
  MatchServicesOf(match)->input->SetTickRate(match->tickRate);
}

void ReplayClass::SetSpeedIndex(int index)
{
  speedIndex = std::clamp(index, 0, REPLAY_NUM_SPEEDS - 1);
  ApplySpeed();
}

void ReplayClass::SeekToIndex(int index)
{
  if (data.shots.empty())
  {
    current = -1;
    return;
  }
  index = std::clamp(index, 0, Count() - 1);
  if (index == current)
    return;
  current = index;
  PlayStartShot();
}

// Sets the pose of the replay's own objects, not the match's. In path shots the ball is left
// alone, since the re-simulated path moves it.
void ReplayClass::ApplySample(const ReplayShot& shot, const ReplaySample& s)
{
  objects[OBJECT_BAT_0].position = Vec(s.bat0);
  objects[OBJECT_BAT_1].position = Vec(s.bat1);
  if (shot.IsFree())
  {
    objects[OBJECT_BALL].position = DecodeBall(s.extra);
    // The stored bat angle is never used in a free segment: the bats stand upright.
    objects[OBJECT_BAT_0].rotation = objects[OBJECT_BAT_1].rotation = EngVector{0.0f, 0.0f, 0.0f};
    return;
  }
  objects[OBJECT_BAT_0].rotation = {s.extra[0] / 30.0f, s.extra[1] / 30.0f, s.extra[2] / 30.0f};
  objects[OBJECT_BAT_1].rotation = {s.extra[3] / 30.0f, s.extra[4] / 30.0f, s.extra[5] / 30.0f};
}

// Starts the current shot from its beginning: the old path is stopped, the new one set from the
// recorded start state, and the first sample applied. The clock and both cursors are reset, so
// calling it again on the same shot simply replays it.
void ReplayClass::PlayStartShot()
{
  Play* play = match->play;
  if (play)
  {
    play->BallPathStop();
    play->bpi = 0;
  }
  playTicks = 0;
  const ReplayShot* shot = CurrentShot();
  if (!shot)
  {
    DebugInfoFn(ENG_FN, "End of Point");
    NextShot();
    return;
  }
  if (shot->IsPath() && play)
  {
    // Copying the replay ball first supplies the object's other fields; position, velocity and
    // spin are then replaced by the recorded start.
    Object start = objects[OBJECT_BALL];
    start.position = Vec(shot->header.startPosition);
    start.velocity = Vec(shot->header.startVelocity);
    start.spin = Vec(shot->header.startSpin);
    play->BallPathSet(&start, char(shot->header.kind), char(shot->header.hitter));
    play->BallPathSetCurrentFrame(1, 0);
  }
  if (shot->samples.empty())
    DebugError(ENG_FN, "0 bat states");
  else
    ApplySample(*shot, shot->samples[0]);
  // Sample 0 has just been applied, so AdvanceSamples continues with the second.
  nextSample = 1;
  nextSound = 0;
  if (shot->IsServeWait())
  {
    objects[OBJECT_BALL].position = {0.0f, 0.0f, HIDDEN_Z};
    objects[OBJECT_SHADOW].position = {0.0f, 0.0f, HIDDEN_Z};
  }
  // The score box shows the shot's score, the second player over the first.
  if (shownPoints[0] != shot->header.points[0] || shownPoints[1] != shot->header.points[1])
  {
    shownPoints[0] = shot->header.points[0];
    shownPoints[1] = shot->header.points[1];
    MatchServicesOf(match)->presentation->ShowNamesAndScores(ReplayInfoName(data.info, 1).c_str(), shownPoints[1],
                                               ReplayInfoName(data.info, 0).c_str(), shownPoints[0]);
  }
  SetHold(shot->IsFree() ? 0 : 1);
}

// Applies the samples that have come due, the latest one winning. At the recording's tick rate the
// fastest setting, 2.5, makes two or three samples due per tick, so the limit of four keeps up; a
// larger backlog is worked off over the next ticks. At most one sound plays per call, from the
// ball's updated position.
void ReplayClass::AdvanceSamples(const ReplayShot& shot, int time, bool sounds)
{
  for (int n = 0; n < SAMPLES_PER_TICK && nextSample < int(shot.samples.size()) &&
                  shot.samples[size_t(nextSample)].time <= time;
       ++n)
    ApplySample(shot, shot.samples[size_t(nextSample++)]);
  if (sounds && nextSound < shot.header.numEvents && shot.header.events[nextSound].frame <= time)
    MatchServicesOf(match)->presentation->PlaySound(shot.header.events[nextSound++].slot, objects[OBJECT_BALL].position);
}

bool ReplayClass::PlayTick()
{
  const ReplayShot* shot = CurrentShot();
  if (!shot)
    return false;
  if (paused)
    return true;
  int time = 0;
  if (!shot->IsPath())
  {
    // The count is raised after use, so the first tick of a segment has time 0, matching the first
    // recorded sample.
    time = SegmentTime(playTicks++);
    // This test has no condition on the length, unlike the one further down: a last segment of
    // length 0 ends as soon as its time passes 0, instead of running on with no shot to follow.
    if (current == Count() - 1 && time > shot->header.length)
      return false;
  }
  else
  {
    Play* play = match->play;
    // The simulated flight may be over before the recorded length is reached; the next shot then
    // starts at once.
    if (!play || !play->IsBallPathActive())
      return AdvanceShot();
    play->BallPathSetCurrentFrame(1, 0);
    time = play->bpi;
  }
  // A path shot is cut at the frame where the next shot took over, although its simulated flight
  // could go on beyond it. A length of 0 sets no limit here.
  if (shot->header.length > 0 && time >= shot->header.length)
    return AdvanceShot();
  AdvanceSamples(*shot, time, true);
  return true;
}

// Moves to the next shot and starts it. At the end of the list it stays on the last shot and
// returns false, which PlayTick passes on to its caller as the end of playback.
bool ReplayClass::AdvanceShot()
{
  if (current + 1 < Count())
  {
    ++current;
    // The instant replay ends where free play between points begins.
    if (lastShotPlaying && data.shots[size_t(current)].IsFree())
      return false;
    PlayStartShot();
    return true;
  }
  GoToLastShot();
  return false;
}

void ReplayClass::NextShot() { AdvanceShot(); }

// On the first shot it restarts that shot instead of moving, and an empty replay gets index -1.
void ReplayClass::PreviousShot()
{
  if (current > 0)
    --current;
  else
    current = data.shots.empty() ? -1 : 0;
  if (current >= 0)
    PlayStartShot();
}

void ReplayClass::GoToLastShot() { current = Count() - 1; }

void ReplayClass::SkipIntoShot()
{
  const ReplayShot* shot = CurrentShot();
  if (!shot || shot->header.length <= 0 || match->gameSpeed == 0.0f || match->tickTime == 0.0f)
    return;
  // SegmentTime solved for ticks. With length 300, game speed 0.5 and a tick of 0.01 s: 300 x 0.6
  // = 180 frames, / 0.5 / 0.01 / 500 = 72 ticks. The test above keeps both divisors from being
  // zero.
  const int ticks = int(float(shot->header.length) * 0.6f / match->gameSpeed / match->tickTime / 500.0f);
  int time = 0;
  if (shot->IsPath() && match->play)
  {
    // A path's position follows from its tick counter, so setting the counter and asking for the
    // current frame jumps straight there; bpi then gives the frame reached.
    match->vars.pathTick = ticks;
    match->play->BallPathSetCurrentFrame(1, 0);
    time = match->play->bpi;
  }
  else
  {
    playTicks = ticks;
    time = SegmentTime(ticks);
  }
  // Unlike AdvanceSamples this loop has no limit per call, because the bats must be in the pose of
  // the new time at once. Sound events that were jumped over are passed without playing.
  while (nextSample < int(shot->samples.size()) && shot->samples[size_t(nextSample)].time <= time)
    ApplySample(*shot, shot->samples[size_t(nextSample++)]);
  while (nextSound < shot->header.numEvents && shot->header.events[nextSound].frame <= time)
    ++nextSound;
}

// ================================================================================================
// 4. The kept match state
// ================================================================================================

void ReplayClass::SaveState()
{
  // A second save while one is held would otherwise store the playback's state as the match's and
  // lose the real one. Restoring first makes the copy below the match's own again.
  RestoreStateIfSaved();
  SavedState& s = saved;
  s.gameType = match->gameType;
  std::memcpy(static_cast<void*>(s.objects), match->objects, sizeof s.objects);
  s.vars = match->vars;
  s.shot = match->shot;
  s.info = match->info;
  s.tickRate = match->tickRate;
  s.tickTime = match->tickTime;
  s.scaledTickDt = match->scaledTickDt;
  s.gameSpeed = match->gameSpeed;
  s.hold = match->holdTickRate;
  s.sceneTaken = false;
  if (Play* play = match->play)
  {
    s.pathActive = play->pathActive;
    s.pathHitter = play->pathHitter;
    s.bpi = play->bpi;
    s.bpni = play->bpni;
    play->BallPathSaveToStruct(&s.path);
  }
  stateSaved = true;
}

// The order counts. The path is rebuilt after the variables are back, and then bpi, bpni, pathTick
// and finally the objects are written over whatever the rebuilding did to them.
void ReplayClass::RestoreState()
{
  if (!stateSaved)
  {
    DebugError(ENG_FN, "State not saved");
    return;
  }
  const SavedState& s = saved;
  match->gameType = s.gameType;
  match->vars = s.vars;
  match->shot = s.shot;
  match->info = s.info;
  match->tickRate = s.tickRate;
  match->tickTime = s.tickTime;
  match->scaledTickDt = s.scaledTickDt;
  match->gameSpeed = s.gameSpeed;
  match->holdTickRate = s.hold;
  if (Play* play = match->play)
  {
    if (s.pathActive)
    {
      // Rebuilding the path must not record it as a new shot of the match.
      const int state = match->gameState;
      match->gameState = GAME_STATE_REPLAY;
      play->BallPathRestoreFromStruct(&s.path);
      match->gameState = state;
      play->pathHitter = s.pathHitter;
    }
    else
      play->BallPathStop();
    play->bpi = s.bpi;
    play->bpni = s.bpni;
  }
  match->vars.pathTick = s.vars.pathTick;
  std::memcpy(static_cast<void*>(match->objects), s.objects, sizeof s.objects);
  // The player's own scene is kept again (also when the game closes during playback, so the options
  // saved then are the player's); Stop loads it.
  if (s.sceneTaken)
  {
    match->room = s.room;
    MatchServicesOf(match)->scene->ShowSceneDesign(s.tableDesign, s.room, false);
  }
  // The instant replay's slow motion is not a speed the user can choose, so it must not stay
  // selected once the match state is back.
  if (speedIndex > REPLAY_MAX_USER_SPEED)
    speedIndex = REPLAY_SPEED_NORMAL;
  stateSaved = false;
}

void ReplayClass::RestoreStateIfSaved()
{
  if (stateSaved)
    RestoreState();
}

// ================================================================================================
// 5. Editing
// ================================================================================================

int ReplayClass::PointTotal(int which) const
{
  if (data.shots.empty())
    return -1;
  if (which < 0)
    return Total(data.shots.front());
  if (which > 0)
    return Total(data.shots.back());
  const ReplayShot* shot = CurrentShot();
  return shot ? Total(*shot) : -1;
}

bool ReplayClass::EditPoint(int which)
{
  if (!Valid(current))
    return false;
  // Finds the run of neighbouring shots with the current total. With totals 3 3 4 4 4 5 and
  // current 3, the run is 2 to 4: which 1 drops the last shot, 0 leaves 3 3 5, and -1 drops the
  // first two and moves current to 1. The search stops at the first different neighbour, so an
  // equal total elsewhere is not touched.
  const int total = Total(data.shots[size_t(current)]);
  int first = current, last = current;
  while (first > 0 && Total(data.shots[size_t(first - 1)]) == total)
    --first;
  while (last + 1 < Count() && Total(data.shots[size_t(last + 1)]) == total)
    ++last;
  auto begin = data.shots.begin();
  if (which > 0)
  {
    if (last + 1 >= Count())
      return false;
    data.shots.erase(begin + last + 1, data.shots.end());
  }
  else if (which == 0)
  {
    // A replay keeps at least one point.
    if (first == 0 && last + 1 >= Count())
      return false;
    data.shots.erase(begin + first, begin + last + 1);
    current = std::min(first, Count() - 1);
  }
  else
  {
    if (first == 0)
      return false;
    data.shots.erase(begin, begin + first);
    current -= first;
  }
  data.info.numShots = Count();
  current = std::clamp(current, 0, Count() - 1);
  // The erasure shifts indices, so the noted anchors could name the wrong shots; an instant replay
  // needs newly noted ones.
  anchorIndex[0] = anchorIndex[1] = -1;
  lastShotNoted = false;
  return true;
}

// ================================================================================================
// 6. The .rep file
// ================================================================================================

bool ReplayClass::PathForName(const char* name, std::string* out, char create)
{
  // The name is checked before the folder is asked for, so a refused name creates nothing and
  // leaves out unchanged.
  if (!name || !EngFileIsNameSafe(name) || std::strlen(name) > size_t(REPLAY_MAX_FILE_NAME))
    return false;
  *out = std::string(PrefFolderGetSubFolder(REPLAY_FOLDER, create)) + "/" + name + ".rep";
  return true;
}

// The mask keeps the index at 0 or 1. Null clears the path, and Save then uses the texture bytes
// already held in data.
void ReplayClass::SetBatTextureFile(int bat, const char* path) { batTextureFile[bat & 1] = path ? path : ""; }

// Checks and texture reading come before the write, so a failure there leaves a file of that name
// as it was. Both bats need texture bytes, freshly read or already in data.
bool ReplayClass::Save(const char* name, std::string* error, char overwrite)
{
  std::string ignored;
  std::string& err = error ? *error : ignored;
  if (Count() < 2)
  {
    err = "Empty Replay";
    return false;
  }
  if (!name || !*name)
  {
    err = "Empty Filename";
    return false;
  }
  std::string path;
  if (!PathForName(name, &path, 1))
  {
    DebugError(ENG_FN, "Refused replay name <%s>", name);
    err = "Could Not Create File";
    return false;
  }
  if (!overwrite && EngFileExists(path.c_str(), 0))
  {
    err = "File Already Exists";
    return false;
  }
  // A recorded replay takes its bats' texture files as they are now.
  for (int b = 0; b < 2; ++b)
  {
    if (batTextureFile[b].empty())
      continue;
    unsigned size = 0;
    void* bytes = EngFileReadFileContentsToMemory(batTextureFile[b].c_str(), 0, 0, &size);
    if (!bytes || size == 0 || size > REPLAY_MAX_TEXTURE_BYTES)
    {
      DebugError(ENG_FN, "Empty texture file <%s> (bat:%d)", batTextureFile[b].c_str(), b);
      if (bytes)
        EngFree(bytes, 0, ENG_FN);
      err = "Problem writing bat textures to the replay file";
      return false;
    }
    data.texture[b].assign(static_cast<EngUInt8*>(bytes), static_cast<EngUInt8*>(bytes) + size);
    EngFree(bytes, 0, ENG_FN);
  }
  for (int b = 0; b < 2; ++b)
    if (data.texture[b].empty())
    {
      DebugError(ENG_FN, "Replay texture file <%s> does not exist (bat:%d)", batTextureFile[b].c_str(), b);
      err = "Problem writing bat textures to the replay file";
      return false;
    }
  // The count in the info must agree with the list before the bytes are built from data, so a
  // difference is logged and the list's size wins.
  if (data.info.numShots != Count())
  {
    DebugError(ENG_FN, "Shots in list: %u != replay.num_shots: %u", unsigned(Count()), unsigned(data.info.numShots));
    data.info.numShots = Count();
  }
  const std::vector<EngUInt8> bytes = ReplayFileBytes(data);
  if (!EngFileSaveAtomically(path.c_str(), bytes.data(), unsigned(bytes.size())))
  {
    err = "Could Not Write Replay Data To File";
    return false;
  }
  return true;
}

bool ReplayClass::Load(const char* name, bool* oldVersion, std::string* error, ReplayInfo* info)
{
  if (!name || !*name)
  {
    if (error)
      *error = "Empty Filename";
    return false;
  }
  std::string path;
  if (!PathForName(name, &path, 0))
  {
    DebugError(ENG_FN, "Refused replay name <%s>", name);
    if (error)
      *error = "Could Not Open Replay File";
    return false;
  }
  return LoadFile(path.c_str(), oldVersion, error, info);
}

bool ReplayClass::LoadFile(const char* path, bool* oldVersion, std::string* error, ReplayInfo* info)
{
  // The replay in memory is emptied first, so a failed load leaves none behind. The file is parsed
  // into a separate object and moved into data after it was accepted. With info the function
  // returns before it uses the match, which is what lets a replay with a null context read a
  // file's info.
  Clear();
  data = ReplayContents{};
  unsigned size = 0;
  void* bytes = EngFileReadFileContentsToMemory(path, 0, 0, &size);
  if (!bytes)
  {
    if (error)
      *error = "Could Not Open Replay File";
    return false;
  }
  ReplayContents read;
  std::string reason;
  const bool ok = ReplayFileParse(static_cast<const EngUInt8*>(bytes), size, info != nullptr, &read, oldVersion, &reason);
  EngFree(bytes, 0, ENG_FN);
  if (!ok)
  {
    DebugError(ENG_FN, "Replay <%s> refused: %s", path, reason.c_str());
    if (error)
      *error = reason;
    return false;
  }
  if (info)
  {
    *info = read.info;
    return true;
  }
  data = std::move(read);
  current = Count() > 0 ? 0 : -1;
  if (!MatchServicesOf(match)->replay->ReplayBatsGive(data))
  {
    Clear();
    data = ReplayContents{};
    if (error)
      *error = "Problem reading bat textures from replay file";
    return false;
  }
  fromFile = true;
  return true;
}

// ================================================================================================
// 7. Instant replay
// ================================================================================================

void ReplayClass::LastShotBegin()
{
  if (!lastShotNoted)
    return;
  if (lastShotPlaying)
  {
    DebugErrorCode(ENG_FN, ALSU);
    return;
  }
  // Anchor 1 is the older noted shot, taken when previousPointEnd is above 0; anchor 2 is the
  // newer. Start turns them into anchorIndex[0] and [1].
  const char anchor = match->vars.previousPointEnd > 0 ? 1 : 2;
  if (anchorIndex[anchor - 1] < 0)
    return;
  lastShotPlaying = true;
  keptState = match->gameState;
  keptSpeedIndex = speedIndex;
  keptPaused = paused;
  match->gameState = GAME_STATE_LAST_SHOT_REPLAY;
  speedIndex = REPLAY_SPEED_INSTANT;
  paused = 0;
  const MatchServices* services = MatchServicesOf(match);
  const int option = services->options->GameSpeedOption(7);
  if (option < 0 || option > 9)
  {
    DebugError(ENG_FN, "Bad game speed");
    instantFactor = 1.0f;
  }
  else
    instantFactor = INSTANT_FACTORS[option];
  fromAnchor = anchor;
  // The pair of the shot the replay shows: the newer for the winning shot, the older otherwise.
  const int pair = anchor == 2 ? 1 : 0;
  services->replay->InstantReplayCamera(hitPosition[pair], bouncePosition[pair]);
  if (!Start(anchor))
  {
    lastShotPlaying = false;
    match->gameState = keptState;
    speedIndex = keptSpeedIndex;
    return;
  }
  // Start stands on the noted shot. Going one shot back and skipping 60 % of it shows the last
  // part of the ball's approach before the noted stroke.
  PreviousShot();
  SkipIntoShot();
  services->scene->TrailGameSpeed(instantFactor);
  endCountdown = 0;
  HoldGameForReplay();
}

void ReplayClass::HoldGameForReplay()
{
  keptHold = match->holdTickRate;
  match->holdTickRate = 1;
}

void ReplayClass::LastShotTick()
{
  if (!lastShotPlaying)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return;
  }
  bool going = PlayTick();
  MatchServicesOf(match)->input->PollInput();
  // The player can cut it short with a shot button or by starting to move the camera (not in a
  // network match, where the peer's game goes on).
  if (match->gameType != GAME_TYPE_NETWORK &&
      (match->shot.pressed[0] || match->shot.pressed[1] || MatchServicesOf(match)->scene->IsCameraAdjustMode()))
    going = false;
  // Ticks in about one second, the unit for the delays below. At 60 ticks per second they are 20
  // after the point's end and 40 after a room hit.
  const int second = int(match->tickRate);
  const bool roomHit = match->play && match->play->path && match->play->path->header.roomHit;
  // Once a countdown runs, the other end conditions are no longer looked at, so a delay cannot be
  // restarted. It stops at 1: a start value of 20 gives 19 more ticks, and both 2 and 1 end on the
  // next tick.
  if (endCountdown > 0)
  {
    if (--endCountdown <= 1)
      going = false;
  }
  else if (fromAnchor == 1 && current >= anchorIndex[1] && match->vars.pointEndExtra)
    endCountdown = std::max(2, second / 3);
  else if (roomHit)
    endCountdown = std::max(2, second * 2 / 3);
  else if (objects[OBJECT_BALL].position.z < 1.1f * FLOOR_HEIGHT)
    endCountdown = 1;
  if (!going)
    LastShotEnd();
}

void ReplayClass::LastShotEnd()
{
  if (!lastShotPlaying)
  {
    DebugErrorCode(ENG_FN, NSTP);
    return;
  }
  match->holdTickRate = keptHold;
  Stop();
  match->gameState = keptState;
  // Set after Stop, because RestoreState replaces the instant speed with normal and would
  // otherwise lose the speed the user had chosen.
  speedIndex = keptSpeedIndex > REPLAY_MAX_USER_SPEED ? REPLAY_SPEED_NORMAL : keptSpeedIndex;
  paused = keptPaused;
  lastShotPlaying = false;
  const MatchServices* services = MatchServicesOf(match);
  services->scene->TrailGameSpeed(1.0f);
  // Stop hid the match's texts for the replay: the score box comes back with the match's state.
  services->presentation->RefreshScoreText();
  services->scene->HideTrail();
  services->input->ResetInputState(20, 5);
  services->scene->RefreshScene();
}

void ReplayClass::LastShotEndIfPlaying()
{
  if (lastShotPlaying)
    LastShotEnd();
}
