// Practice.cpp - the ball machine: choosing the next ball, the machine's cycle, launching while earlier
// balls still fly, and playing those stored balls with their sounds.
#include "Practice.h"

#include "BallCollisions.h"
#include "ComputerPowerSearch.h"
#include "EngBlend.h"
#include "EngMain.h"
#include "EngRandom.h"
#include "MatchServices.h"
#include "MatchStep.h"
#include "Play.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
// The machine's sound of a launch and of a ball meeting a table end.
constexpr int SOUND_LAUNCH = 18;
constexpr int SOUND_NET_BODY = 7;
constexpr int SOUND_NET_CORD = 8;
// Where the game's ball waits while no path runs.
constexpr EngVector PARKED = {0.0f, -10000.0f, -9999.0f};

PracticeSettings settings;
BallMachine machine;
// Null before PracticeSetup and after PracticeEnd. Slot 0 holds the ball stored last, and the
// first machine.storedBalls slots are in use.
std::unique_ptr<StoredBall[]> stored;

// Linear mix of a and b: a draw of 0 gives a, a draw of RAND_MAX gives b. Equal limits give a
// fixed value.
float Between(float a, float b) { return a + (b - a) * float(EngMiscRand()) / float(RAND_MAX); }

// A larger offset.y lowers y, which brings the machine closer to the table. CalcMatrix reads the
// result, so this runs first.
void UpdatePosition()
{
  machine.position = {machine.offset.x, TABLE_HALF_LENGTH + MACHINE_BACK - machine.offset.y,
                      machine.offset.z + MACHINE_HEIGHT};
}

void CalcMatrix()
{
  EngMatrix turn, move;
  machine.matrix.SetRotationX(machine.headAngles.x);
  turn.SetRotationZ(machine.headAngles.z);
  machine.matrix.Multiply(&turn);
  move.SetTranslation(machine.position.x, machine.position.y, machine.position.z);
  machine.matrix.Multiply(&move);
}

void ResetPlayerInput(MatchContext* game)
{
  if (game->play)
    game->play->AddPower(0, 0.0f, 0.0f);
  game->shot.pressed[0] = 0;
}

// Runs for one tick in MACHINE_LAUNCH, using the ball that PracticeChooseNextBall prepared
// earlier.
void Launch(MatchContext* game)
{
  Play* play = game->play;
  // The flying ball goes on as a stored ball; the oldest of three is dropped.
  if (stored && play->BallPathInUse() && !play->HasBallPathEnded())
  {
    // With all three slots full, keep is 2: slots 0 and 1 move to 1 and 2, the old slot 2 is
    // overwritten and the count stays 3. The loop runs downwards so that no slot is overwritten
    // before it has been copied.
    const int keep = std::min(machine.storedBalls, PRACTICE_STORED_BALLS - 1);
    for (int i = keep; i > 0; --i)
    {
      stored[i].ball = stored[i - 1].ball;
      std::memcpy(static_cast<void*>(&stored[i].path), &stored[i - 1].path, sizeof(BallPath));
      stored[i].ticks = stored[i - 1].ticks;
    }
    stored[0].ball = *game->Ball();
    // The path has to be copied before BallPathSet below refills the same buffer with the new
    // flight.
    std::memcpy(static_cast<void*>(&stored[0].path), play->path, sizeof(BallPath));
    // Starting from the game's own tick lets the stored ball carry on from where it was in its
    // flight.
    stored[0].ticks = game->vars.pathTick;
    machine.storedBalls = keep + 1;
  }
  Object* ball = game->Ball();
  ball->position = machine.launchPoint;
  ball->velocity = machine.launchVelocity;
  SetBallSpin(ball, &machine.spinInput, machine.launchVelocity.y, 0, 0);
  ObjectRandomiseSpinAngles(ball);
  play->BallPathSet(ball, BALL_PATH_RALLY, 1);
  MatchServicesOf(game)->presentation->PlaySound(SOUND_LAUNCH, machine.launchPoint);
  // Replaces launchPoint and launchVelocity, so the path and the sound above must have used them
  // already. It also sets the state to MACHINE_TURNING, which is why MACHINE_PAUSE is assigned
  // after it.
  PracticeChooseNextBall(game);
  ResetPlayerInput(game);
  game->vars.pointEnd = 0;
  game->vars.lastToucher = 1;
  MatchServicesOf(game)->computer->ControlModeAutoMoveStart();
  machine.pauseEnd = EngMainTime + double(game->gameSpeed);
  machine.state = MACHINE_PAUSE;
}
}  // namespace

PracticeSettings& PracticeGetSettings() { return settings; }
const BallMachine& PracticeGetMachine() { return machine; }
// Valid only between PracticeSetup and PracticeEnd, while the array exists. An index out of range
// is clamped to the nearest slot.
const StoredBall& PracticeGetStoredBall(int index) { return stored[std::clamp(index, 0, PRACTICE_STORED_BALLS - 1)]; }

void PracticeSetup(MatchContext* game)
{
  if (!stored)
    stored = std::make_unique<StoredBall[]>(PRACTICE_STORED_BALLS);
  machine = BallMachine{};
  machine.offset.z = MACHINE_HEIGHT;
  UpdatePosition();
  CalcMatrix();
  PracticeChooseNextBall(game);
}

// Draws place, spin, target and shot type at random within the settings, then has the computer's
// shot search find the launch velocity that fits them. The machine turns and moves towards the
// result before it launches.
void PracticeChooseNextBall(MatchContext* game)
{
  GameVariables& v = game->vars;
  v.phase = MATCH_PHASE_RALLY;
  v.server = 0;
  v.nextHitter = 0;
  v.lastHitter = 1;
  v.bounceCounter = 0;
  v.pointEnd = 0;

  const PracticeSettings& s = settings;
  machine.targetOffset = {Between(s.placeMin.x, s.placeMax.x), Between(s.placeMin.y, s.placeMax.y),
                          Between(s.placeMin.z, s.placeMax.z)};
  // The same sum as in UpdatePosition, so the machine stands exactly at the launch point once its
  // offset reaches targetOffset.
  machine.launchPoint = {machine.targetOffset.x, TABLE_HALF_LENGTH + MACHINE_BACK - machine.targetOffset.y,
                         MACHINE_HEIGHT + machine.targetOffset.z};
  const PhysicsSettings& ph = game->physics;
  const float r = Between(s.spinMin, s.spinMax);
  machine.spinInput = {Between(s.sideMin, s.sideMax) * ph.shotInputLimitX, 0.0f,
                       r * (r < 0.0f ? ph.shotInputLimitYNegative : ph.shotInputLimitYPositive)};
  // The target lies at negative y, across the net from the machine; its height is that of a ball's
  // centre when the ball touches z = 0.
  const EngVector target = {Between(s.targetMinX, s.targetMaxX), -Between(s.targetMinY, s.targetMaxY), BALL_RADIUS};

  const bool any = s.allowType[0] || s.allowType[1] || s.allowType[2];
  int type = 1 + EngMiscRand() % 3;
  // Redraws until an allowed type comes up. With no type allowed, the any flag prevents an endless
  // loop and the first draw stands.
  while (any && !s.allowType[type - 1])
    type = 1 + EngMiscRand() % 3;
  machine.shotType = type;

  EngVector spins = {machine.spinInput.x, 0.0f, machine.spinInput.z}, velocity{}, endVelocity{}, endSpins{};
  float peak = 0.0f;
  ComputerCalcShotPowerUsingZdir(game, 0, char(type), 0.0f, &machine.launchPoint, &target, &spins, &velocity,
                                 &endVelocity, &endSpins, &peak, 0);
  machine.launchVelocity = velocity;
  const float vx = velocity.x, vy = velocity.y, vz = velocity.z;
  float yaw = 0.0f;
  // Yaw is measured from the negative y direction: velocity (1, -1) gives -45 + 90 = 45 degrees
  // and (-1, -1) gives 45 - 90 = -45. Straight flight keeps 0, which also avoids dividing by zero.
  if (vx > 0.0f)
    yaw = std::atan(vy / vx) + ENG_MATH_HALF_PI;
  else if (vx < 0.0f)
    yaw = std::atan(vy / vx) - ENG_MATH_HALF_PI;
  machine.aimAngles = {vy != 0.0f ? std::atan(vz / vy) : 0.0f, 0.0f, yaw};
  machine.state = MACHINE_TURNING;
}

void PracticeTurnMachine(MatchContext*)
{
  // Both moves are made before the test, so turning and sliding advance in the same tick; the
  // machine waits only when both have arrived.
  const bool turned = EngMiscMovePointTowards(&machine.headAngles, &machine.aimAngles, EngMainFrameTime * 0.5f, nullptr);
  const bool placed = EngMiscMovePointTowards(&machine.offset, &machine.targetOffset, EngMainFrameTime, nullptr);
  UpdatePosition();
  if (turned && placed)
  {
    machine.state = MACHINE_WAITING;
    // Zero means that no launch time has been set yet; the waiting state checks for it.
    machine.launchTime = 0.0;
  }
}

void PracticeTick(MatchContext* game, bool (*launchAllowed)())
{
  Play* play = game->play;
  if (!play)
    return;
  if (!play->BallPathInUse())
  {
    game->Ball()->position = PARKED;
    game->vars.phase = MATCH_PHASE_RALLY;
  }
  // The machine's lamps throb at two rates (drawn by the scene).
  machine.lights[0] = EngMiscThrobUpdate(&machine.throb[0], float(EngMainFrameTime) * 0.8f, nullptr);
  machine.lights[1] = EngMiscThrobUpdate(&machine.throb[1], float(EngMainFrameTime) * 0.6f, nullptr);

  switch (machine.state)
  {
    case MACHINE_TURNING:
      PracticeTurnMachine(game);
      break;
    case MACHINE_WAITING:
      // Waiting has two stages: first the current ball must be finished with, which sets
      // launchTime, then that time must come. If launchAllowed refuses, launchTime stays and the
      // question is asked again next tick.
      if (machine.launchTime != 0.0)
      {
        if (EngMainTime >= machine.launchTime && (!launchAllowed || launchAllowed()))
        {
          // The launch itself happens on the next tick, so PracticeIsLaunching is true in between.
          machine.state = MACHINE_LAUNCH;
          machine.launchTime = 0.0;
        }
      }
      else
      {
        const Object& ball = *game->Ball();
        // The ball is done with when it flies away from player 0, has passed a ball's diameter
        // behind that bat, or has no path.
        const bool away = ball.velocity.y >= 0.0f;
        const bool behind = ball.position.y < game->objects[OBJECT_BAT_0].position.y - BALL_DIAMETER;
        if (away || behind || !play->BallPathInUse())
        {
          // A launchDelay of 0.5 gives a wait of 1.1.
          machine.launchTime = EngMainTime + 0.1 + 2.0 * double(settings.launchDelay);
          ResetPlayerInput(game);
        }
      }
      break;
    case MACHINE_LAUNCH:
      Launch(game);
      break;
    case MACHINE_PAUSE:
      if (machine.pauseEnd != 0.0)
      {
        if (EngMainTime >= machine.pauseEnd)
          machine.pauseEnd = 0.0;
      }
      else
        machine.state = MACHINE_TURNING;
      break;
    default:
      machine.state = MACHINE_TURNING;
      break;
  }

  // The index advances only past a ball that is still flying; after a removal the next ball has
  // moved into slot i and must be played too.
  for (int i = 0; i < machine.storedBalls;)
  {
    if (PracticePlayStoredBall(game, &stored[i]))
    {
      ++stored[i].ticks;
      ++i;
      continue;
    }
    for (int j = i; j + 1 < machine.storedBalls; ++j)
    {
      stored[j].ball = stored[j + 1].ball;
      std::memcpy(static_cast<void*>(&stored[j].path), &stored[j + 1].path, sizeof(BallPath));
      stored[j].ticks = stored[j + 1].ticks;
    }
    --machine.storedBalls;
  }
  // Comes last so that the matrix includes this tick's turn and move.
  CalcMatrix();
}

bool PracticePlayStoredBall(MatchContext* game, StoredBall* s)
{
  const int t = s->ticks;
  // Paths hold 500 frames per unit of scaled time. With scaledTickDt 1/60, tick 4 gives f = 33 and
  // n = 41, and tick 5 starts at 41, so at a steady rate an event frame falls in just one tick.
  const int f = int(game->scaledTickDt * float(t) * 500.0f);
  const int n = int(game->scaledTickDt * float(t + 1) * 500.0f);
  const BallPathHeader& h = s->path.header;
  // Checked before any frame is read; false tells PracticeTick to remove the ball.
  if (t < 0 || f >= h.frameCount || f >= BALL_PATH_MAX_FRAMES)
    return false;
  const Object& frame = s->path.frames[f];
  s->ball.position = frame.position;
  s->ball.rotation = frame.rotation;
  s->ball.velocity = frame.velocity;
  s->ball.spin = frame.spin;
  s->ball.spinAngles = frame.spinAngles;
  s->ball.matrix = frame.matrix;
  auto due = [&](int event) { return event != BALL_PATH_NO_FRAME && event >= f && event < n; };
  if (due(h.endFaceFrame))
    MatchServicesOf(game)->presentation->PlaySound(SOUND_LAUNCH, s->ball.position);
  if (due(h.bounceFrame[0]))
    GamePlayRandomBallSound(game);
  if (due(h.netFrame) && h.netResult != NET_RESULT_CLEAR)
    MatchServicesOf(game)->presentation->PlaySound(h.netResult == NET_RESULT_BODY ? SOUND_NET_BODY : SOUND_NET_CORD, s->ball.position);
  return true;
}

void PracticeEnd()
{
  stored.reset();
  // Keeps the loop in PracticeTick from reaching into the released array.
  machine.storedBalls = 0;
}

bool PracticeIsLaunching() { return machine.state == MACHINE_LAUNCH; }

bool PracticeCanSettleTickRate(const MatchContext* game) { return !game->play || !game->play->BallPathInUse(); }
